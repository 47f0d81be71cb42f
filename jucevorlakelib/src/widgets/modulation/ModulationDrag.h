// Drag-and-drop of modulation routes. `ModulationDragSource` is the handle of
// one modulation source: resting on it opens its destination editor, and
// pressing and dragging it for 150 ms starts a drag through the enclosing
// `DraggableModulationContainer`. Every drop target recognises a modulation
// drag by the dragged component being an `IDragSource` (the handle or its
// `ModulationDragSourceDisplay`). `ModulationDragDest` is the drop side of a
// destination: hovering it calls up its source editor, dragging a source onto
// it previews a new route there and dropping keeps it; it also draws a
// route's modulation on the destination's sliders. `ModulationDragTargetT`
// emits a signal when a modulation drag rests on it (to switch a page while
// dragging, for example).
#pragma once

#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Button.h"
#include "widgets/modulation/ModulationEditor.h"
#include "widgets/modulation/SteppedTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
class SShared;
} // namespace DeclarativeUI

class DestinationEditorBase;
class DraggableModulationContainer;
class SourceEditorBase;
class WithModulationDisplay;

class IDragSource
{
public:
    // The drag this source started has ended.
    virtual void DragEnded() = 0;
    virtual std::uint8_t GetSourceIndex() const = 0;
    // True while a drag of this source runs and its last position lies inside
    // the component.
    virtual bool IsPointerOver(const juce::Component& inComponent) const = 0;
    virtual ~IDragSource() = default;
};

// The dragged component of a drag, as an IDragSource; null for other drags.
IDragSource* GetDragSource(const juce::DragAndDropTarget::SourceDetails& inDetails);

class ModulationDragSourceDisplay;

class ModulationDragSource : public Button,
                             public MouseEnterGroup,
                             public SteppedMultiTimer,
                             public IDragSource,
                             public IModulationEditor::OwnerComp,
                             public juce::DragAndDropTarget
{
public:
    enum TimerId
    {
        kDragStartTimer = 0,
        kDraggedOverTimer = 1,
    };
    static constexpr int kDragStartMs = 150;
    static constexpr int kDraggedOverMs = 300;

    ModulationDragSource(const std::string& inName, std::uint8_t inSourceIndex, DeclarativeUI::SShared& ioShared);
    ~ModulationDragSource() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Binds the one display child (more than one is an error) and closes it.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    // IDragSource
    void DragEnded() override;
    std::uint8_t GetSourceIndex() const override { return mSourceIndex; }
    bool IsPointerOver(const juce::Component& inComponent) const override;

    // OwnerComp
    bool IsHovered() const override { return mHovered; }
    std::uint32_t GetIndex() const override { return mSourceIndex; }
    juce::Rectangle<int> GetBoundsInEditorParent() const override;
    juce::Component& GetComponent() override { return *this; }

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;
    void timerCallback(int inTimerId) override;

    // The handle as a drop target: a modulation drag resting on it for 300 ms
    // emits "IsDraggedOverByASource".
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& /*inDetails*/) override {}
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& /*inDetails*/) override {}
    bool shouldDrawDragImageWhenOver() override { return true; }

    bool IsDragging() const { return mDragging; }
    juce::Point<int> GetLastDragPosition() const { return mLastDragPosition; }
    ModulationDragSourceDisplay* GetDisplay() const { return mDisplay; }
    DestinationEditorBase* GetDestinationEditor() const { return mDestinationEditor; }
    DraggableModulationContainer* mContainer = nullptr;
    bool mShowDisplayCompOnHover = false;
    std::string mDestinationEditorName;

protected:
    bool CreateSignal(const std::string& inName) override;

private:
    void StartDrag();

    std::uint8_t mSourceIndex;
    DeclarativeUI::SShared& mShared;
    bool mDragging = false;
    bool mHovered = false;
    juce::Point<int> mLastDragPosition;
    ModulationDragSourceDisplay* mDisplay = nullptr;
    DestinationEditorBase* mDestinationEditor = nullptr;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mDraggedOverSignal;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mIsDraggingSignal;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mStartDraggingSignal;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mStopDraggingSignal;
};

class ModulationDragSourceDisplay : public DeclarativeUI::SmartComponent, public IDragSource
{
public:
    explicit ModulationDragSourceDisplay(const std::string& inName);
    ~ModulationDragSourceDisplay() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const std::string& inName);

    void DragEnded() override;
    std::uint8_t GetSourceIndex() const override;
    bool IsPointerOver(const juce::Component& inComponent) const override;

    ModulationDragSource* GetOwner() const { return mOwner; }
    void SetOwner(ModulationDragSource* inOwner) { mOwner = inOwner; }

private:
    ModulationDragSource* mOwner = nullptr;
};

// The drop side of one modulation destination.
class ModulationDragDest : public juce::DragAndDropTarget, public MouseEnterGroup, public IModulationEditor::OwnerComp
{
public:
    // Throws "[ModulationDragDest] The owner is not allowed to be null".
    ModulationDragDest(juce::Component* inOwner, DeclarativeUI::SShared& ioShared);
    ~ModulationDragDest() override;

    // Finds the source editor (a warning when the title is unknown; the
    // destination then stays inert), collects the sliders that display
    // modulation and registers with the editor.
    void InitSourceEditorRef();
    SourceEditorBase* GetSourceEditor() const { return mSourceEditor; }
    const std::vector<WithModulationDisplay*>& GetDisplays() const { return mDisplays; }

    // Draws (or clears) a route's modulation on the destination's sliders.
    void ShowModulation(std::uint32_t inAmountId, std::optional<std::uint32_t> inSecondId, juce::Colour inColour,
                        bool inBipolar);
    void HideModulation();

    // OwnerComp
    bool IsHovered() const override { return mHovered; }
    std::uint32_t GetIndex() const override { return mDestIndex; }
    juce::Rectangle<int> GetBoundsInEditorParent() const override;
    juce::Component& GetComponent() override { return mOwner; }

    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& /*inDetails*/) override {}
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    std::uint32_t mDestIndex = 0;
    std::string mSourceEditorName;

private:
    juce::Component& mOwner;
    DeclarativeUI::SShared& mShared;
    SourceEditorBase* mSourceEditor = nullptr;
    bool mHovered = false;
    std::vector<WithModulationDisplay*> mDisplays;
};

class ModulationDragDestComponent : public DeclarativeUI::SmartComponent, public ModulationDragDest
{
public:
    ModulationDragDestComponent(const std::string& inName, DeclarativeUI::SShared& ioShared);
    ~ModulationDragDestComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    bool IsHovered() const override { return ModulationDragDest::IsHovered(); }
    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;

protected:
    bool CreateSignal(const std::string& inName) override;

private:
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mMouseIsOverGroup;
};

// A view that emits "IsDraggedOverByASource" once a modulation drag has
// rested on it for "timer-delay" ms (at once for a delay below 1).
template <class View>
class ModulationDragTargetT : public View, public juce::DragAndDropTarget, public SteppedMultiTimer
{
public:
    template <class... Args>
    ModulationDragTargetT(int inDelay, Args&&... inArgs) : View(std::forward<Args>(inArgs)...), mDelay(inDelay)
    {
        this->template RegisterSignal<void()>("IsDraggedOverByASource", &mDraggedOver);
    }
    ~ModulationDragTargetT() override = default;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override
    {
        return GetDragSource(inDetails) != nullptr;
    }
    void itemDragEnter(const SourceDetails& inDetails) override
    {
        if (GetDragSource(inDetails) == nullptr)
            return;
        if (mDelay < 1)
            mDraggedOver();
        else
            StartTimer(0, mDelay);
    }
    void itemDragMove(const SourceDetails& /*inDetails*/) override {}
    void itemDragExit(const SourceDetails& /*inDetails*/) override { StopTimer(0); }
    void itemDropped(const SourceDetails& /*inDetails*/) override {}
    bool shouldDrawDragImageWhenOver() override { return true; }
    void timerCallback(int inTimerId) override
    {
        this->Guarded("ModulationDragTarget timer", [&] {
            StopTimer(inTimerId);
            mDraggedOver();
        });
    }

    int GetDelay() const { return mDelay; }

private:
    int mDelay;
    DeclarativeUI::SignalOf<void()> mDraggedOver;
};

namespace ModulationDragTarget
{
// "view": "button" (default), "smartcomponent" or "smartcomponentmousegroup".
std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName);
} // namespace ModulationDragTarget

// The tags of the modulation widgets: drag sources, destinations and
// targets, the drag container and the source and destination editors.
void RegisterModulationDragWidgets();

} // namespace Vorlake::JuceVorlakeLib
