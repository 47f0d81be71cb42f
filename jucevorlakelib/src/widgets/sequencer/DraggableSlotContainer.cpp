/*
 * Lets the user reorder slots by dragging them, and keeps the order in a data parameter whose byte
 * at each position is the index of the slot shown there. A drag starts in a slot, which asks its
 * container to begin it; each slot the pointer then enters calls back to move the dragged one, so
 * the order changes and is stored during the drag. The slot list and the byte order are two views
 * of the same state and have to change together. Optional position parameters mirror the order in
 * the other direction, from slot to position.
 */
#include "widgets/sequencer/DraggableSlotContainer.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <algorithm>
#include <set>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// Parameter ids come as the order data first, then either nothing or exactly one position
// parameter per slot. With 4 slots that means 1 or 5 ids.
DraggableSlotContainer::DraggableSlotContainer(const std::string& inName, std::uint64_t inSlotCount,
                                               IViewControllerGenerator* inGenerator,
                                               const std::vector<int>& inParamIds)
    : Flex(inName), IViewControlled(inGenerator, inParamIds, this), mSlotCount(inSlotCount)
{
    if (inParamIds.empty() || inParamIds.front() == -1)
        KYV_THROW("DraggableSlotContainer: missing mandatory parameter (processing order).");
    mDataId = inParamIds.front();
    // A data parameter whose block is still empty is a data parameter all the
    // same: the size alone would refuse it with the wrong message.
    const auto* data = dynamic_cast<const IDataParameterController*>(Envelopes::FindController(*this, mDataId));
    if (data == nullptr || !data->IsDataParameter())
        KYV_THROW("DraggableSlotContainer: the first parameter must be a data (processing order).");
    const std::size_t size = data->GetDataSize();
    if (mSlotCount < size)
        KYV_THROW("DraggableSlotContainer: data size > number of slot. Should be ", mSlotCount, " bytes.");
    if (inParamIds.size() >= 2)
    {
        if (inParamIds.size() != mSlotCount + 1)
            KYV_THROW("DraggableSlotContainer: the number of slot defined in the xml attribute (", mSlotCount,
                      ") is different than the number of parameters( ", inParamIds.size(), ").");
        for (std::size_t i = 1; i < inParamIds.size(); ++i)
        {
            IBoundParameterController* c = Envelopes::FindController(*this, inParamIds[i]);
            // Each position parameter needs one discrete value per slot, because WritePositions
            // stores a position among mSlotCount items in it.
            if (c == nullptr || !c->IsDiscrete() ||
                static_cast<std::uint64_t>(c->GetDiscreteValueCount()) != mSlotCount)
                KYV_THROW("DraggableSlotContainer: wrong discrete value nb for part size.");
        }
        mFirstPositionId = inParamIds[1];
    }
    RegisterSignal<void(int)>("DraggableItemIndexChanged", &mIndexChanged);
}

DraggableSlotContainer::~DraggableSlotContainer()
{
    // Slots test their container for null before using it, so clearing the pointer turns later
    // drag events into no-ops.
    for (DraggableSlot* slot : mSlots)
        slot->SetContainer(nullptr);
}

std::unique_ptr<SmartComponent> DraggableSlotContainer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const XmlNode* style = shared.GetStyleNode(&inNode);
    const auto count =
        XMLUtils::GetAttributeWithMax<std::uint64_t>("nb-slots", &inNode, style, 4, shared.mDoubleConstants);
    // A lone parameter may arrive in the single id field instead of the list. It is wrapped here
    // because the constructor takes a list and expects the order data first.
    const std::vector<int> ids =
        record.mParamIds.empty() && record.mParamId != -1 ? std::vector<int>{record.mParamId} : record.mParamIds;
    auto container = std::make_unique<DraggableSlotContainer>(inName, count, &ioBuilder, ids);
    container->ReadFlexAttributes(inNode, shared, style,
                                  SliderReading::Reader(inNode, shared).Bool("horizontal-container", true));
    return container;
}

// Starts with the slots in child order and a matching 0, 1, 2... byte order. This holds until
// UpdateViewFromModel loads the stored one.
void DraggableSlotContainer::UpdateAfterChildrenLoading()
{
    mSlots.clear();
    mOrder.clear();
    for (int i = 0; i < GetNumNamedChildren(); ++i)
        if (auto* slot = dynamic_cast<DraggableSlot*>(GetNamedChildAt(i)))
        {
            slot->SetContainer(this);
            mOrder.push_back(static_cast<std::uint8_t>(mSlots.size()));
            mSlots.push_back(slot);
        }
    ApplyOrder();
}

void DraggableSlotContainer::ApplyOrder()
{
    // The slots follow each other in list order; a hidden slot (the one being
    // dragged) leaves no gap. The move shows at once, not at the next timed relayout.
    for (std::size_t i = 0; i < mSlots.size(); ++i)
        mSlots[i]->mFlexItem.mOrder = static_cast<int>(i);
    // The pending timed step is the length animation: stopping only its timer
    // left it flagged as running, and every layout after it was skipped.
    StopAnimation();
    stopTimer();
    PerformLayout();
}

// Inverts the order: position i goes to the parameter of the slot shown there. Order {2, 0, 1}
// gives slot 2 position 0, slot 0 position 1 and slot 1 position 2. Only the first position id is
// kept, so the ids must be consecutive and follow the slot indices.
void DraggableSlotContainer::WritePositions()
{
    if (mFirstPositionId == -1)
        return;
    for (std::size_t i = 0; i < mOrder.size() && i < mSlotCount; ++i)
    {
        const float v = NormalisedOfItem(i, mSlotCount);
        SetParamNormalizedValue(mFirstPositionId + mOrder[i], v, false);
    }
}

void DraggableSlotContainer::UpdateViewFromModel(int inParamId)
{
    if (inParamId != mDataId || inParamId == -1)
        return;
    mOrder = Envelopes::GetParamData(*this, mDataId);
    std::set<std::uint8_t> seen;
    bool valid = true;
    // A valid order is a permutation: every byte is below the block's size and none repeats. {0,
    // 2, 2} fails on the second 2.
    for (const std::uint8_t b : mOrder)
        valid = valid && b < mOrder.size() && seen.insert(b).second;
    if (!valid)
    {
        // A broken order is replaced by the identity, so {0, 2, 2} becomes {0, 1, 2}, and is
        // written back. This call then leaves the slot list and the position parameters as they
        // were.
        for (std::size_t i = 0; i < mOrder.size(); ++i)
            mOrder[i] = static_cast<std::uint8_t>(i);
        Envelopes::SetParamData(*this, mDataId, mOrder.data(), mOrder.size(), false);
        return;
    }
    // Slots are collected again from the children rather than from mSlots, which may lack those
    // that a previous order did not name.
    std::vector<DraggableSlot*> all;
    for (int i = 0; i < GetNumNamedChildren(); ++i)
        if (auto* slot = dynamic_cast<DraggableSlot*>(GetNamedChildAt(i)))
            all.push_back(slot);
    mSlots.clear();
    for (const std::uint8_t b : mOrder)
    {
        const auto found = std::find_if(all.begin(), all.end(),
                                        [b](const DraggableSlot* inSlot) { return inSlot->GetSlotIndex() == b; });
        // An index without a slot is passed over here but stays in mOrder, so mSlots can be
        // shorter than the order. MoveSlot allows for that.
        if (found != all.end())
            mSlots.push_back(*found);
    }
    ApplyOrder();
    WritePositions();
}

// Puts the dragged slot in the target's place and stores the result. With A B C D, dragging A onto
// C gives B C A D, and dragging D onto B gives A D B C. A null slot, or one from another
// container, is not found in the list and changes nothing.
void DraggableSlotContainer::MoveSlot(DraggableSlot* inDragged, DraggableSlot* inTarget)
{
    const auto from = std::find(mSlots.begin(), mSlots.end(), inDragged);
    if (inDragged == inTarget || from == mSlots.end())
        return;
    // Has to be worked out before the erase, which shifts the later slots and invalidates the
    // iterators. It tells whether the slot moves toward the end and so must land after the target.
    const bool before = std::find(mSlots.begin(), mSlots.end(), inTarget) > from;
    mSlots.erase(from);
    const auto target = std::find(mSlots.begin(), mSlots.end(), inTarget);
    if (target == mSlots.end())
        mSlots.push_back(inDragged);
    else
        mSlots.insert(before ? target + 1 : target, inDragged);
    ApplyOrder();
    // A stored order may name elements that have no slot here: their bytes
    // keep their positions and the slots fill the others in list order, so
    // the block stays a permutation (a repeated byte would make the next
    // reading throw the whole order away).
    std::vector<bool> shown(mOrder.size(), false);
    // Example: order {3, 0, 2, 1} with no slot for 2, and slots now listed as 0, 3, 1. Position 2
    // is not shown and keeps its 2, the others are filled in turn, and the result is {0, 3, 2, 1}.
    for (std::size_t i = 0; i < mOrder.size(); ++i)
        shown[i] = std::any_of(mSlots.begin(), mSlots.end(),
                               [this, i](const DraggableSlot* inSlot) { return inSlot->GetSlotIndex() == mOrder[i]; });
    auto next = mSlots.begin();
    for (std::size_t i = 0; i < mOrder.size() && next != mSlots.end(); ++i)
        if (shown[i])
            mOrder[i] = (*next++)->GetSlotIndex();
    Envelopes::SetParamData(*this, mDataId, mOrder.data(), mOrder.size(), false);
    WritePositions();
}

void DraggableSlotContainer::SetSlotsCached(bool inCached)
{
    for (DraggableSlot* slot : mSlots)
    {
        slot->SetCachedImageInUse(inCached, true);
        // repaint takes coordinates local to the slot, hence the subtraction of its position. The
        // area includes the effects, which can reach beyond the slot's own bounds.
        slot->repaint(slot->GetBoundsWithEffects() - slot->getPosition());
    }
}

void DraggableSlotContainer::StartSlotDrag(DraggableSlot& ioSlot)
{
    // The drag style look, when there is one, is what follows the pointer.
    SmartComponent* style = ioSlot.GetDragStyle();
    if (style != nullptr)
        style->OpenComponent();
    // The picture is taken before the drag begins, because dragOperationStarted hides the slot.
    const juce::Image image = ioSlot.createComponentSnapshot(
        ioSlot.getLocalBounds(), true, juce::Component::getApproximateScaleFactorForComponent(&ioSlot));
    // The style is open only for the snapshot, so it shows in the dragged image and not in the
    // slot afterwards.
    if (style != nullptr)
        style->CloseComponent();
    startDragging({}, &ioSlot, juce::ScaledImage(image), false);
}

void DraggableSlotContainer::dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    auto* source = dynamic_cast<DraggableSlot*>(inDetails.sourceComponent.get());
    if (source == nullptr)
        return;
    // Hidden before the layout, so the remaining slots close up around it.
    source->setVisible(false);
    ApplyOrder();
    SetSlotsCached(true);
}

void DraggableSlotContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    auto* source = dynamic_cast<DraggableSlot*>(inDetails.sourceComponent.get());
    if (source == nullptr)
        return;
    source->setMouseCursor(juce::MouseCursor::NormalCursor);
    source->EndDragging();
    // Visible again before the layout, so the slot regains its space at its new place in the list.
    source->setVisible(true);
    ApplyOrder();
    const auto found = std::find(mSlots.begin(), mSlots.end(), source);
    // Reports the slot's final place in the list, not its slot index, and does so even when the
    // drag left it where it was.
    if (found != mSlots.end())
        mIndexChanged(static_cast<int>(found - mSlots.begin()));
    SetSlotsCached(false);
}

// -- Slot ----------------------------------------------------------------------------------------

DraggableSlot::DraggableSlot(const std::string& inName, UIBuilder& ioBuilder)
    : SmartComponentMouseGroup(inName), ISmartComponentListener(inName + "_Listener"), mBuilder(ioBuilder)
{
}

DraggableSlot::~DraggableSlot() = default;

std::unique_ptr<SmartComponent> DraggableSlot::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    auto slot = std::make_unique<DraggableSlot>(inName, ioBuilder);
    const auto index =
        XMLUtils::GetRequiredAttributeWithMax<double>("slot-index", &inNode, style, shared.mDoubleConstants, inName);
    // The index is compared with the bytes of the stored order, so it has to fit in one byte and
    // be unique among the container's slots.
    slot->mSlotIndex = static_cast<std::uint8_t>(static_cast<long long>(index));
    const std::string handles = XMLUtils::GetStringAttribute("drag-handles", &inNode, style, "");
    juce::StringArray names;
    names.addTokens(juce::String(handles), ",", "");
    // Spaces around names and empty entries are dropped: "a, ,b" yields a and b.
    for (const juce::String& name : names)
        if (name.trim().isNotEmpty())
            slot->mHandleNames.push_back(name.trim().toStdString());
    return slot;
}

void DraggableSlot::UpdateAfterChildrenLoading()
{
    // Handles are looked up by name through the builder, so they need not be children of the slot,
    // but they must exist by now or loading fails.
    for (const std::string& name : mHandleNames)
    {
        SmartComponent* handle = mBuilder.FindComponent(name);
        if (handle == nullptr)
            KYV_THROW("[DraggableSlot] component ", name, " not found");
        mHandles.push_back(handle);
        handle->AddListener(this);
    }
    // A child of the slot is preferred over a component found by the builder. Neither is required:
    // StartSlotDrag then takes the slot's normal look.
    mDragStyle = FindChild(getName().toStdString() + "_Drag_and_Drop_Style", true);
    if (mDragStyle == nullptr)
        mDragStyle = mBuilder.FindComponent(getName().toStdString() + "_Drag_and_Drop_Style");
}

void DraggableSlot::StartDrag(juce::Component& ioGrabbed)
{
    // Drag events keep coming while the pointer moves. The flag lets only the first one start a
    // drag, until the button is released or the drag ends.
    if (mContainer == nullptr || mDragging)
        return;
    mDragging = true;
    ioGrabbed.setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    mContainer->StartSlotDrag(*this);
}

bool DraggableSlot::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return dynamic_cast<DraggableSlot*>(inDetails.sourceComponent.get()) != nullptr;
}

void DraggableSlot::itemDragEnter(const SourceDetails& inDetails)
{
    // Entering is enough to reorder, without waiting for a drop. When the pointer enters the
    // dragged slot itself, MoveSlot does nothing.
    if (mContainer != nullptr)
        mContainer->MoveSlot(dynamic_cast<DraggableSlot*>(inDetails.sourceComponent.get()), this);
}

void DraggableSlot::mouseDrag(const juce::MouseEvent& /*inEvent*/)
{
    // Once handles are named, dragging the slot's own surface no longer starts a drag; OnMouseDrag
    // does it from a handle.
    if (mHandles.empty())
        StartDrag(*this);
}

void DraggableSlot::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mDragging = false;
}

void DraggableSlot::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (std::find(mHandles.begin(), mHandles.end(), inComponent) != mHandles.end())
        inComponent->setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DraggableSlot::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (std::find(mHandles.begin(), mHandles.end(), inComponent) != mHandles.end())
        inComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
}

// A drag started on a handle sends its release to the handle, so the flag has to be cleared here
// as well as in mouseUp.
void DraggableSlot::OnMouseUp(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mDragging = false;
}

void DraggableSlot::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (std::find(mHandles.begin(), mHandles.end(), inComponent) != mHandles.end())
        StartDrag(*inComponent);
}

} // namespace Vorlake::JuceVorlakeLib
