// Drag-and-drop of modulation routes: a modulation source is dragged onto a
// destination. `ModulationDragSource` is the draggable source (it shows its
// `ModulationDragSourceDisplay` child while dragging, and drop targets
// question it through `IDragSource`); `ModulationDragDest` is the drop side of
// a destination, bound to the source editor named in the GUI file.
//
// Only what the XML side needs is here: which source is dragged, where the
// drag point is, and the source editor a destination reports to. Creating the
// routes on a drop is the modulation editors' work.
#pragma once

#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
class SShared;
} // namespace DeclarativeUI

class IDragSource
{
public:
    virtual ~IDragSource() = default;
    virtual void OnDragFinished() = 0;
    virtual std::uint32_t GetSourceIndex() const = 0;
    // Whether the current drag point lies inside the component.
    virtual bool IsDragPointOver(const juce::Component& inComponent) const = 0;
};

class IModulationEditor
{
public:
    // The component a modulation editor part belongs to.
    class OwnerComp
    {
    public:
        virtual ~OwnerComp() = default;
    };
    virtual ~IModulationEditor() = default;
};

class ModulationDragSourceDisplay;

class ModulationDragSource : public DeclarativeUI::SmartComponent, public IDragSource
{
public:
    ModulationDragSource(const std::string& inTitle, std::uint32_t inSourceIndex);
    ~ModulationDragSource() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);

    // Binds the one display child (more than one is an error) and closes it.
    void UpdateAfterChildrenLoading() override;

    void OnDragFinished() override;
    std::uint32_t GetSourceIndex() const override { return mSourceIndex; }
    bool IsDragPointOver(const juce::Component& inComponent) const override;

    bool IsDragging() const { return mDragging; }
    // The drag point in this component's coordinates.
    juce::Point<int> GetLastDragPoint() const { return mLastDragPoint; }
    // Starts or moves a drag to a point of this component (the mouse does it too).
    void DragTo(juce::Point<int> inPoint);
    ModulationDragSourceDisplay* GetDisplay() const { return mDisplay; }

    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

private:
    std::uint32_t mSourceIndex;
    bool mDragging = false;
    juce::Point<int> mLastDragPoint;
    ModulationDragSourceDisplay* mDisplay = nullptr;
};

class ModulationDragSourceDisplay : public DeclarativeUI::SmartComponent, public IDragSource
{
public:
    explicit ModulationDragSourceDisplay(const std::string& inTitle);
    ~ModulationDragSourceDisplay() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const std::string& inTitle);

    void OnDragFinished() override;
    std::uint32_t GetSourceIndex() const override;
    bool IsDragPointOver(const juce::Component& inComponent) const override;

    ModulationDragSource* GetOwner() const { return mOwner; }
    void SetOwner(ModulationDragSource* inOwner) { mOwner = inOwner; }

private:
    ModulationDragSource* mOwner = nullptr;
};

// The drop side of one modulation destination.
class ModulationDragDest : public juce::DragAndDropTarget, public MouseEnterGroup, public IModulationEditor::OwnerComp
{
public:
    ModulationDragDest(juce::Component& inOwner, DeclarativeUI::SShared& ioShared);
    ~ModulationDragDest() override;

    // Finds the source editor registered under mSourceEditorName; throws
    // "[ModulationDragDest] Source Editor Component not found in the map".
    void InitSourceEditorRef();
    DeclarativeUI::SmartComponent* GetSourceEditor() const { return mSourceEditor.getComponent(); }

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;

    std::uint32_t mDestIndex = 0;
    std::string mSourceEditorName;

private:
    DeclarativeUI::SShared& mShared;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSourceEditor;
};

class ModulationDragDestComponent : public DeclarativeUI::SmartComponent, public ModulationDragDest
{
public:
    ModulationDragDestComponent(const std::string& inTitle, DeclarativeUI::SShared& ioShared);
    ~ModulationDragDestComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
};

void RegisterModulationDragWidgets();

} // namespace Vorlake::JuceVorlakeLib
