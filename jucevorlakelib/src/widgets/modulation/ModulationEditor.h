// The common base of the modulation editors: small pop-ups that open next to
// the widget the pointer rests on (their owner) and edit modulation amounts
// on the spot. An owner hands itself over on hover (SetOwner); 50 ms later the
// editor refreshes and opens if the owner or the editor is still hovered, and
// it closes 50 ms after neither is.
//
// Also the descendant search over the named-children tree that the editors,
// the drag sources and the drag container use to collect their parts.
#pragma once

#include "DeclarativeUI/MouseEnterGroup.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"
#include "widgets/modulation/SteppedTimers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
}

// Every T below inComponent in its named-children tree, depth first, a child
// before its own descendants, siblings in order.
template <class T>
void FindDescendantsOfType(const DeclarativeUI::SmartComponent& inComponent, std::vector<T*>& ioFound)
{
    for (const DeclarativeUI::SmartComponent::LayoutRecord& record : inComponent.GetChildRecords())
    {
        if (!record.mChild)
            continue;
        if (T* typed = dynamic_cast<T*>(record.mChild.get()))
            ioFound.push_back(typed);
        FindDescendantsOfType(*record.mChild, ioFound);
    }
}

struct ModulationEditorAttributes
{
    // Knobs an editor shows at once (slots per destination in a slot layout).
    std::uint32_t mSourceLimit = 0;
    std::int32_t mSourceCount = 0;
    std::int32_t mDestCount = 0;

    // "src-limit" (default "nb-src"), "nb-src" and "nb-dest" (both required).
    static ModulationEditorAttributes Read(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
};

class IModulationEditor : public ModulationEditorAttributes,
                          public OpenGLRenderedSmartComponent,
                          public MouseEnterGroup,
                          public SteppedMultiTimer
{
public:
    enum TimerId
    {
        kShowTimer = 0,
        kHideTimer = 1,
    };
    static constexpr int kShowDelayMs = 50;
    static constexpr int kHideDelayMs = 50;

    // A component that calls up a modulation editor: a source handle or a
    // destination.
    class OwnerComp
    {
    public:
        virtual bool IsHovered() const = 0;
        // A destination index for destinations, a source index for sources.
        virtual std::uint32_t GetIndex() const = 0;
        // The owner's bounds in the coordinates of the editor's parent.
        virtual juce::Rectangle<int> GetBoundsInEditorParent() const = 0;
        virtual ~OwnerComp() = default;
        virtual juce::Component& GetComponent() = 0;
    };

    IModulationEditor(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);
    ~IModulationEditor() override;

    // The pointer entered an owner: a new owner first closes the editor and
    // emits "OwnerChanged"; the show delay starts.
    void SetOwner(OwnerComp* inOwner);
    // The pointer left the owner: the hide delay starts.
    void OwnerHoverEnded();
    // Rebuilds the content for the current owner and opens the editor.
    virtual void Refresh() = 0;

    bool IsHovered() const override { return mMouseInGroup; }
    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;
    void timerCallback(int inTimerId) override;

    OwnerComp* GetOwner() const { return mOwner; }
    std::uint32_t GetOwnerIndex() const { return mOwnerIndex; }
    juce::Rectangle<int> GetOwnerBounds() const { return mOwnerBounds; }

    // Set directly by a drop target that takes the editor over during a drag.
    OwnerComp* mOwner = nullptr;
    juce::Rectangle<int> mOwnerBounds;
    std::uint32_t mOwnerIndex = 0;
    bool mMouseInGroup = false;

protected:
    bool CreateSignal(const std::string& inName) override;
    // Whether the exit position of a group exit lies on the owner again.
    bool ExitedOntoOwner(const juce::MouseEvent& inEvent) const;
    // The timer callbacks of this base (show and hide).
    void HandleShowHideTimer(int inTimerId);

private:
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mOwnerChanged;
};

} // namespace Vorlake::JuceVorlakeLib
