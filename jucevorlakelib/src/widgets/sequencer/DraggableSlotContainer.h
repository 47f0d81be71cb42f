// A row (or column) of slots that the user reorders by dragging one over
// another, for example the processing order of a chain of modules. The
// order of slot identities ("slot-index") is kept in a data parameter, one
// byte per position, and optionally each element's position in its own
// discrete parameter; a new stored order reorders the slots.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Flex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class DraggableSlot;

// A flex container: its flex attributes place the slots, and it lays them out
// again when one is hidden (the dragged slot) or resized.
class DraggableSlotContainer : public DeclarativeUI::Flex,
                               public DeclarativeUI::IViewControlled,
                               public juce::DragAndDropContainer
{
public:
    DraggableSlotContainer(const std::string& inName, std::uint64_t inSlotCount,
                           DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    ~DraggableSlotContainer() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& inDetails) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& inDetails) override;

    // Moves the dragged slot next to the target and stores the new order.
    void MoveSlot(DraggableSlot* inDragged, DraggableSlot* inTarget);
    void StartSlotDrag(DraggableSlot& ioSlot);

    const std::vector<std::uint8_t>& GetOrder() const { return mOrder; }
    const std::vector<DraggableSlot*>& GetSlots() const { return mSlots; }

private:
    void ApplyOrder();
    void WritePositions();
    void SetSlotsCached(bool inCached);

    std::uint64_t mSlotCount;
    std::vector<DraggableSlot*> mSlots;
    std::vector<std::uint8_t> mOrder;
    int mDataId = -1;
    int mFirstPositionId = -1;
    DeclarativeUI::SignalOf<void(int)> mIndexChanged;
};

class DraggableSlot : public juce::DragAndDropTarget,
                      public DeclarativeUI::SmartComponentMouseGroup,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    DraggableSlot(const std::string& inName, DeclarativeUI::UIBuilder& ioBuilder);
    ~DraggableSlot() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& /*inDetails*/) override {}
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    std::uint8_t GetSlotIndex() const { return mSlotIndex; }
    void SetContainer(DraggableSlotContainer* inContainer) { mContainer = inContainer; }
    DraggableSlotContainer* GetContainer() const { return mContainer; }
    DeclarativeUI::SmartComponent* GetDragStyle() const { return mDragStyle; }
    void EndDragging() { mDragging = false; }

private:
    // The grabbed component (the slot or one of its handles) shows the dragging hand.
    void StartDrag(juce::Component& ioGrabbed);

    std::uint8_t mSlotIndex = 0;
    std::vector<std::string> mHandleNames;
    std::vector<DeclarativeUI::SmartComponent*> mHandles;
    DeclarativeUI::SmartComponent* mDragStyle = nullptr;
    DraggableSlotContainer* mContainer = nullptr;
    bool mDragging = false;
    DeclarativeUI::UIBuilder& mBuilder;
};

} // namespace Vorlake::JuceVorlakeLib
