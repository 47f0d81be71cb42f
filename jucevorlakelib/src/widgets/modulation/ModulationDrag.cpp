/*
 * Takes a modulation source from a held mouse drag to an assignment. A short timer turns the mouse
 * drag into a toolkit drag; a destination that is entered makes the assignment at once as a
 * preview, which leaving takes back and dropping keeps. Targets see the dragged component only as
 * an IDragSource, so the source itself or its display child can play that part. Links between
 * widgets are made in two stages, children first and named editors once the whole GUI is loaded,
 * and the handlers tolerate links that stayed null.
 */
#include "widgets/modulation/ModulationDrag.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/modulation/DestinationEditor.h"
#include "widgets/modulation/DraggableModulationContainer.h"
#include "widgets/modulation/ModulationParamControllers.h"
#include "widgets/modulation/SourceEditor.h"
#include "widgets/modulation/SourceEditorVariants.h"
#include "widgets/sliders/features/SliderFeatures.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// Null covers two cases: the dragged component is no drag source, or it was deleted during the
// drag, as the toolkit holds it by weak reference. Callers treat both as a drag to ignore.
IDragSource* GetDragSource(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    return dynamic_cast<IDragSource*>(inDetails.sourceComponent.get());
}

namespace
{
// An absent attribute yields an empty string, so the caller needs no separate test for it.
std::string ExpandedString(SShared& ioShared, const char* inName, const XmlNode& inNode, const XmlNode* inStyle)
{
    return ioShared.ExpandConstants(XMLUtils::GetStringAttribute(inName, &inNode, inStyle, ""));
}

// The rectangle of inComponent (in its parent's coordinates) in the
// coordinates of inTarget; unchanged without a target or a parent.
juce::Rectangle<int> BoundsIn(const juce::Component& inComponent, const juce::Component* inTarget)
{
    const juce::Component* parent = inComponent.getParentComponent();
    if (inTarget == nullptr || parent == nullptr)
        return inComponent.getBounds();
    // getBounds is relative to the parent, so the conversion starts from the parent and not from
    // the component. With plain offsets, a component at x = 10 in a parent that lies at x = 100
    // inside the target comes out at x = 110.
    return inTarget->getLocalArea(parent, inComponent.getBounds());
}
} // namespace

// -- ModulationDragSource -----------------------------------------------------------------------

ModulationDragSource::ModulationDragSource(const std::string& inName, std::uint8_t inSourceIndex, SShared& ioShared)
    : Button(inName, false), MouseEnterGroup(static_cast<juce::Component&>(*this)), mSourceIndex(inSourceIndex),
      mShared(ioShared)
{
}

// The display keeps a plain pointer back to this source. Clearing it makes the display's
// forwarding methods take their no-owner path instead of reaching a destroyed object.
ModulationDragSource::~ModulationDragSource()
{
    if (mDisplay != nullptr)
        mDisplay->SetOwner(nullptr);
}

std::unique_ptr<SmartComponent> ModulationDragSource::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    // The limit of 255 belongs to the narrowing cast below: 255 still fits into 8 bits, whereas
    // 256 would wrap to 0 and pass for another source.
    const auto index = XMLUtils::GetRequiredAttributeWithMax<unsigned>("source-index", &inNode, style,
                                                                       shared.mDoubleConstants, {}, 255u);
    auto source = std::make_unique<ModulationDragSource>(inName, static_cast<std::uint8_t>(index), shared);
    source->mDestinationEditorName = ExpandedString(shared, "destination-editor-name", inNode, style);
    source->mShowDisplayCompOnHover = XMLUtils::GetBoolAttributeOrConstant("show-display-comp-on-hover", &inNode, style,
                                                                           false, shared.mDoubleConstants);
    return source;
}

void ModulationDragSource::UpdateAfterChildrenLoading()
{
    std::vector<ModulationDragSourceDisplay*> displays;
    FindDescendantsOfType(*this, displays);
    // mDisplay can hold one display only, so a second one is rejected while loading instead of
    // being ignored.
    if (displays.size() > 1)
        throw CException("[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the "
                         "dragsource. There must be only one",
                         "Vorlake::JuceVorlakeLib::ModulationDragSource::UpdateAfterChildrenLoading", __LINE__);
    // A display is optional; without one the source itself becomes the dragged component.
    if (displays.empty())
        return;
    mDisplay = displays.front();
    // The display answers drag queries through this pointer, so it has to be set before a drag can
    // start.
    mDisplay->SetOwner(this);
    mDisplay->CloseComponent();
}

void ModulationDragSource::InitAfterAllGUILoaded(SShared& ioShared)
{
    Button::InitAfterAllGUILoaded(ioShared);
    // The editor may be declared anywhere in the layout, hence the lookup at this late stage. An
    // unknown name, or a component of another type, leaves the pointer null, and the hover code
    // then skips the editor.
    const auto found = ioShared.mComponents.find(mDestinationEditorName);
    mDestinationEditor =
        found != ioShared.mComponents.end() ? dynamic_cast<DestinationEditorBase*>(found->second) : nullptr;
}

// The editor is positioned within its parent, so an owner has to report its place in that same
// coordinate space. Without an editor the plain bounds are returned.
juce::Rectangle<int> ModulationDragSource::GetBoundsInEditorParent() const
{
    const juce::Component* target = mDestinationEditor != nullptr ? mDestinationEditor->getParentComponent() : nullptr;
    return mDestinationEditor != nullptr ? BoundsIn(*this, target) : getBounds();
}

void ModulationDragSource::mouseEnter(const juce::MouseEvent& inEvent)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    Button::mouseEnter(inEvent);
    // Ownership moves with the hover, so several sources can name the same editor and the one
    // entered last is the one it serves.
    if (mDestinationEditor != nullptr)
        mDestinationEditor->SetOwner(this);
    if (mShowDisplayCompOnHover && mDisplay != nullptr)
        mDisplay->OpenComponent();
}

void ModulationDragSource::mouseExit(const juce::MouseEvent& inEvent)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    Button::mouseExit(inEvent);
    // The editor is only told that the hover ended, not closed; the explicit close belongs to
    // StartDrag.
    if (mDestinationEditor != nullptr)
        mDestinationEditor->OwnerHoverEnded();
    if (mShowDisplayCompOnHover && mDisplay != nullptr)
        mDisplay->CloseComponent();
}

void ModulationDragSource::mouseDrag(const juce::MouseEvent& inEvent)
{
    // Mouse drag events arrive repeatedly. Testing for a running timer lets the delay count from
    // the first movement; restarting it on each event would postpone the drag for as long as the
    // mouse moves.
    if (!mDragging && !IsTimerRunning(kDragStartTimer))
        StartTimer(kDragStartTimer, kDragStartMs);
    // Stored in this component's coordinates, which is what IsPointerOver converts from.
    if (mDragging)
        mLastDragPosition = inEvent.getEventRelativeTo(this).getPosition();
    Button::mouseDrag(inEvent);
}

void ModulationDragSource::mouseUp(const juce::MouseEvent& inEvent)
{
    // Comes first so that a pending start timer is cancelled and mDragging is already false when
    // the signals go out. A release before the delay has run out therefore never becomes a drag.
    DragEnded();
    if (mIsDraggingSignal)
        (*mIsDraggingSignal)(0);
    if (mStopDraggingSignal)
        (*mStopDraggingSignal)();
    Button::mouseUp(inEvent);
    // StartDrag may have closed the display while the pointer stayed over the source. No new mouse
    // enter would follow in that case, so the display is reopened here.
    if (mHovered && mShowDisplayCompOnHover && mDisplay != nullptr)
        mDisplay->OpenComponent();
}

void ModulationDragSource::GroupEntered(const juce::MouseEvent& /*inEvent*/)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    // Read again in mouseUp to decide whether the display should come back.
    mHovered = true;
    if (mContainer != nullptr)
        mContainer->EmitFocusedSource(mSourceIndex);
}

void ModulationDragSource::GroupExited(const juce::MouseEvent& /*inEvent*/)
{
    if (mContainer != nullptr)
        mContainer->EmitFocusedSource(-1);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mHovered = false;
}

// Runs when the start timer fires, not directly from a mouse event.
void ModulationDragSource::StartDrag()
{
    juce::Component* dragged = this;
    if (mDisplay != nullptr)
    {
        if (mShowDisplayCompOnHover)
            mDisplay->CloseComponent();
        // The drag details will now name the display as source component, which works because the
        // display forwards the IDragSource calls to this source.
        dragged = mDisplay;
    }
    // The empty image makes the toolkit draw a snapshot of the dragged component, and the flag
    // after it lets the drag reach other windows of the application. Targets recognise the drag by
    // its source component.
    if (mContainer != nullptr)
        mContainer->startDragging(juce::var(juce::String()), dragged, juce::ScaledImage(), true, nullptr, nullptr);
    // Set before the signals, so a listener that asks about the drag finds it running. From here
    // on mouseDrag records positions.
    mDragging = true;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    if (mIsDraggingSignal)
        (*mIsDraggingSignal)(1);
    if (mStartDraggingSignal)
        (*mStartDraggingSignal)();
    // Takes the pop-up away for the duration of the drag.
    if (mDestinationEditor != nullptr)
        mDestinationEditor->CloseComponent();
    // The timer repeats until it is stopped; left running, it would start the drag again after
    // each interval.
    StopTimer(kDragStartTimer);
}

void ModulationDragSource::timerCallback(int inTimerId)
{
    Guarded("ModulationDragSource timer", [&] {
        if (inTimerId == kDragStartTimer)
            StartDrag();
        else if (inTimerId == kDraggedOverTimer)
        {
            if (mDraggedOverSignal)
                (*mDraggedOverSignal)();
            // Makes the signal fire once for each entry, however long the drag stays over this
            // source.
            StopTimer(kDraggedOverTimer);
        }
    });
}

// A normal drag can get here twice, from mouseUp and from the container's dragOperationEnded,
// possibly by way of the display. Whatever is added has to bear being repeated.
void ModulationDragSource::DragEnded()
{
    StopTimer(kDragStartTimer);
    // While the pointer is still over the source the focus stays, and GroupExited clears it later.
    // Elsewhere that exit is not to be counted on, so the focus is cleared here.
    if (!IsHovered() && mContainer != nullptr)
    {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        mContainer->EmitFocusedSource(-1);
    }
    mDragging = false;
}

bool ModulationDragSource::IsPointerOver(const juce::Component& inComponent) const
{
    // Outside a drag the stored position is left over from an earlier one and says nothing about
    // the pointer.
    if (!mDragging)
        return false;
    const juce::Point<int> point = inComponent.getLocalPoint(this, mLastDragPosition);
    // The far edges are excluded: with a width of 100, x = 99 is inside and x = 100 is outside.
    return point.x >= 0 && point.x < inComponent.getWidth() && point.y >= 0 && point.y < inComponent.getHeight();
}

// A source is also a drop target, but only to notice a drag that lingers over it; it makes no
// assignment.
bool ModulationDragSource::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return GetDragSource(inDetails) != nullptr;
}

void ModulationDragSource::itemDragEnter(const SourceDetails& /*inDetails*/)
{
    // Leaving before the delay is up stops the timer in itemDragExit, so a drag that merely passes
    // across emits nothing.
    StartTimer(kDraggedOverTimer, kDraggedOverMs);
}

void ModulationDragSource::itemDragExit(const SourceDetails& /*inDetails*/)
{
    StopTimer(kDraggedOverTimer);
}

// The chain stops at the first call that accepts the name, and Button comes last so that other
// names still reach the base class. A signal nobody asked for stays unset, which is why each
// emission tests its pointer first.
bool ModulationDragSource::CreateSignal(const std::string& inName)
{
    return ProvideNamedSignal<void()>(*this, inName, "IsDraggedOverByASource", mDraggedOverSignal) ||
           ProvideNamedSignal<void(int)>(*this, inName, "IsDragging", mIsDraggingSignal) ||
           ProvideNamedSignal<void()>(*this, inName, "StartDragging", mStartDraggingSignal) ||
           ProvideNamedSignal<void()>(*this, inName, "StopDragging", mStopDraggingSignal) ||
           Button::CreateSignal(inName);
}

// -- ModulationDragSourceDisplay -------------------------------------------------------------

ModulationDragSourceDisplay::ModulationDragSourceDisplay(const std::string& inName) : SmartComponent(inName) {}

// Leaves the owner's pointer alone; the display is a child of its source and the owner link is
// managed from the source's side.
ModulationDragSourceDisplay::~ModulationDragSourceDisplay() = default;

std::unique_ptr<SmartComponent> ModulationDragSourceDisplay::Create(const std::string& inName)
{
    return std::make_unique<ModulationDragSourceDisplay>(inName);
}

// Together with the next two methods this lets the display be the dragged component: the container
// and the destinations talk to it, and the owner does the work.
void ModulationDragSourceDisplay::DragEnded()
{
    if (mOwner != nullptr)
        mOwner->DragEnded();
}

std::uint8_t ModulationDragSourceDisplay::GetSourceIndex() const
{
    // A source numbered 0 reports the same value, so the result alone does not tell whether an
    // owner is set.
    return mOwner != nullptr ? mOwner->GetSourceIndex() : 0;
}

bool ModulationDragSourceDisplay::IsPointerOver(const juce::Component& inComponent) const
{
    return mOwner != nullptr && mOwner->IsPointerOver(inComponent);
}

// -- ModulationDragDest -------------------------------------------------------------------------

namespace
{
// Called in the initialiser list because the base class already needs the reference. Bases are
// initialised before members, so a null owner throws here before mOwner dereferences it.
juce::Component& RequireOwner(juce::Component* inOwner)
{
    if (inOwner == nullptr)
        throw CException("[ModulationDragDest] The owner is not allowed to be null",
                         "Vorlake::JuceVorlakeLib::ModulationDragDest::ModulationDragDest", __LINE__);
    return *inOwner;
}
} // namespace

ModulationDragDest::ModulationDragDest(juce::Component* inOwner, SShared& ioShared)
    : MouseEnterGroup(RequireOwner(inOwner)), mOwner(*inOwner), mShared(ioShared)
{
}

ModulationDragDest::~ModulationDragDest() = default;

// Needs the complete component map, so it is called from InitAfterAllGUILoaded. A missing editor
// is logged and not fatal; a component of another type gives null without a log entry.
void ModulationDragDest::InitSourceEditorRef()
{
    const auto found = mShared.mComponents.find(mSourceEditorName);
    if (found == mShared.mComponents.end() || found->second == nullptr)
        CLog::Write("gui", kLogWarning, "Vorlake::JuceVorlakeLib::ModulationDragDest::InitSourceEditorRef ",
                    "[ModulationDragDest] Source Editor Component not found in the map");
    else
        mSourceEditor = dynamic_cast<SourceEditorBase*>(found->second);
    // The sliders learn their destination also without an editor: their
    // feedback and assignment read it.
    mDisplays.clear();
    // The owner may be a plain toolkit component, in which case the list stays empty.
    if (auto* owner = dynamic_cast<SmartComponent*>(&mOwner))
        FindDescendantsOfType(*owner, mDisplays);
    for (WithModulationDisplay* display : mDisplays)
        display->SetDestinationIndex(mDestIndex);
    // Both sides are needed: without a modulation display there is nothing on which the editor
    // could show an amount.
    if (!mDisplays.empty() && mSourceEditor != nullptr)
        mSourceEditor->RegisterDestination(*this, mDestIndex);
}

// Points the sliders' modulation parameters at one route, then switches them to show it. The mode
// is turned on last, when parameters, colour and polarity are already those of the new route.
// Without a second id the on/off binding is left as it was.
void ModulationDragDest::ShowModulation(std::uint32_t inAmountId, std::optional<std::uint32_t> inSecondId,
                                        juce::Colour inColour, bool inBipolar)
{
    for (WithModulationDisplay* display : mDisplays)
    {
        ISlider& slider = display->GetSlider();
        ModulationParams::Rebind(slider, display->GetAmountParamIndex(), static_cast<int>(inAmountId));
        if (inSecondId)
            ModulationParams::Rebind(slider, display->GetActivatedParamIndex(), static_cast<int>(*inSecondId));
        display->mModColour = inColour;
        display->SetAmountBipolar(inBipolar);
        display->SetModulationMode(true);
    }
}

// Only switches the mode off. It rebinds nothing itself; the next ShowModulation sets the amount
// parameter anew.
void ModulationDragDest::HideModulation()
{
    for (WithModulationDisplay* display : mDisplays)
        display->SetModulationMode(false);
}

juce::Rectangle<int> ModulationDragDest::GetBoundsInEditorParent() const
{
    const juce::Component* target = mSourceEditor != nullptr ? mSourceEditor->getParentComponent() : nullptr;
    // No separate case for a missing editor is needed, since BoundsIn returns the plain bounds
    // when its target is null.
    return BoundsIn(mOwner, target);
}

void ModulationDragDest::GroupEntered(const juce::MouseEvent& /*inEvent*/)
{
    // Mirrors the drag source: here the hovered destination becomes the owner of the source
    // editor.
    if (mSourceEditor != nullptr)
        mSourceEditor->SetOwner(this);
    mHovered = true;
}

void ModulationDragDest::GroupExited(const juce::MouseEvent& /*inEvent*/)
{
    if (mSourceEditor != nullptr)
        mSourceEditor->OwnerHoverEnded();
    mHovered = false;
}

bool ModulationDragDest::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return GetDragSource(inDetails) != nullptr;
}

// Makes the assignment at once so that the editor can show it during the drag. For source 2 over
// destination 5, AddAssignment(2, 5) might return id 17 and true; mFocusedAmount then holds 17 as
// active, itemDragExit removes 17 again, and itemDropped keeps it.
void ModulationDragDest::itemDragEnter(const SourceDetails& inDetails)
{
    IDragSource* source = GetDragSource(inDetails);
    if (source == nullptr || mSourceEditor == nullptr)
        return;
    SourceEditorBase& editor = *mSourceEditor;
    const std::uint32_t dest = GetIndex();
    const std::uint8_t dragged = source->GetSourceIndex();
    // Owner, bounds, index and preview state are all written before the entries are rebuilt, so
    // the rebuild works from this destination and not from the previous owner.
    editor.mOwner = this;
    editor.mOwnerBounds = GetBoundsInEditorParent();
    editor.mOwnerIndex = dest;
    editor.mDragPreview = true;
    editor.mDraggedSource = dragged;
    editor.RebuildEntries();
    // A source that is not free gets no new assignment. The editor is still refreshed, and
    // mFocusedAmount stays untouched, so this entry adds nothing for the exit to remove.
    if (!editor.IsSourceFree(dragged))
    {
        editor.Refresh();
        return;
    }
    const auto [id, ok] = editor.AddAssignment(dragged, dest);
    editor.mFocusedAmount = {id, ok};
    // After a failed assignment the editor is refreshed only if its lists still match.
    if (ok || editor.ListsMatch())
        editor.Refresh();
}

void ModulationDragDest::itemDragExit(const SourceDetails& inDetails)
{
    IDragSource* source = GetDragSource(inDetails);
    if (source == nullptr || mSourceEditor == nullptr)
        return;
    SourceEditorBase& editor = *mSourceEditor;
    // Decided before the removal below, so it judges the editor as the drag left it. The editor
    // stays open only if its lists match and the pointer has moved onto the editor itself.
    const bool close = !editor.ListsMatch() || !source->IsPointerOver(editor);
    // Only an assignment made by the preview is active here; one that existed before the drag is
    // not removed.
    if (editor.mFocusedAmount.mActive)
    {
        editor.RemoveAssignment(editor.mFocusedAmount.mParamId);
        editor.mFocusedAmount.mActive = false;
    }
    // Has to be set before Refresh, which is meant to leave the layout in place while the pointer
    // is over the editor.
    editor.mKeepLayout = !close;
    editor.Refresh();
    if (close)
    {
        editor.HideOnOwner();
        editor.CloseComponent();
    }
}

// The assignment already exists since itemDragEnter, so accepting it means forgetting that it was
// provisional: once mActive is false, no later exit removes it.
void ModulationDragDest::itemDropped(const SourceDetails& inDetails)
{
    if (GetDragSource(inDetails) == nullptr || mSourceEditor == nullptr)
        return;
    SourceEditorBase& editor = *mSourceEditor;
    editor.mDragPreview = false;
    editor.mKeepLayout = false;
    editor.mFocusedAmount.mActive = false;
    // Follows the three resets so that the editor is refreshed in its settled state and no longer
    // as a preview.
    editor.Refresh();
    editor.HideOnOwner();
}

// -- ModulationDragDestComponent ---------------------------------------------------------------

ModulationDragDestComponent::ModulationDragDestComponent(const std::string& inName, SShared& ioShared)
    : SmartComponent(inName), ModulationDragDest(this, ioShared)
{
}

ModulationDragDestComponent::~ModulationDragDestComponent() = default;

std::unique_ptr<SmartComponent> ModulationDragDestComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    auto component = std::make_unique<ModulationDragDestComponent>(inName, shared);
    // Optional with a default of 0, unlike the editor name below, which must be given.
    // Destinations that omit it all share index 0.
    component->mDestIndex =
        XMLUtils::GetAttributeWithMax<unsigned>("dest-index", &inNode, style, 0u, shared.mDoubleConstants);
    component->mSourceEditorName = XMLUtils::GetRequiredAttribute(shared, "source-editor-name", &inNode, style);
    return component;
}

void ModulationDragDestComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // Comes after the base class has finished its own initialisation, and searches the children
    // for sliders as well as the map for the editor.
    InitSourceEditorRef();
}

void ModulationDragDestComponent::GroupEntered(const juce::MouseEvent& inEvent)
{
    // The base handler goes first, so the editor already has its new owner when listeners hear of
    // the hover.
    ModulationDragDest::GroupEntered(inEvent);
    if (mMouseIsOverGroup)
        (*mMouseIsOverGroup)(1);
}

void ModulationDragDestComponent::GroupExited(const juce::MouseEvent& inEvent)
{
    ModulationDragDest::GroupExited(inEvent);
    if (mMouseIsOverGroup)
        (*mMouseIsOverGroup)(0);
}

bool ModulationDragDestComponent::CreateSignal(const std::string& inName)
{
    return ProvideNamedSignal<void(int)>(*this, inName, "MouseIsOverGroup", mMouseIsOverGroup) ||
           SmartComponent::CreateSignal(inName);
}

// -- ModulationDragTarget -------------------------------------------------------------------------

std::unique_ptr<SmartComponent> ModulationDragTarget::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    // A node without the attribute becomes a button.
    const std::string view = shared.ExpandConstants(XMLUtils::GetStringAttribute("view", &inNode, style, "button"));
    const int delay = XMLUtils::GetAttributeWithMax<int>("timer-delay", &inNode, style, 300, shared.mDoubleConstants);
    // The view selects the base class of a template, so it has to be fixed at compile time: each
    // supported name needs its own branch here.
    if (view == "smartcomponent")
        return std::make_unique<ModulationDragTargetT<SmartComponent>>(delay, inName);
    if (view == "smartcomponentmousegroup")
        return std::make_unique<ModulationDragTargetT<SmartComponentMouseGroup>>(delay, inName);
    if (view == "button")
    {
        const ToggleAttribute toggle = Button::GetToggleAttribute(inNode, shared);
        // Button takes the toggle flag in its constructor, while the remaining toggle attributes
        // are applied afterwards.
        auto button = std::make_unique<ModulationDragTargetT<Button>>(delay, inName, toggle.mIsToggle);
        button->SetToggleAttributes(toggle);
        return button;
    }
    // A misspelt view stops the loading with its name in the message instead of returning a null
    // component.
    throw CException("[ModulationDragTarget] Unsupported view: " + view +
                         ". You might need to implement it in ModulationDragTarget.h file first.",
                     "Vorlake::JuceVorlakeLib::ModulationDragTarget::Create", __LINE__);
}

// -- Registration ---------------------------------------------------------------------------------

void RegisterModulationDragWidgets()
{
    // Adapts a three-argument Create to the four-argument creator the builder expects. The
    // function pointer is captured by value, because the inner lambda outlives this call; the
    // children flag is left unchanged.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inName); };
    };
    UIBuilder::RegisterWidgetCreator("modulation_drag_source", creator(&ModulationDragSource::Create));
    // This Create takes only a name, so it does not fit the adapter and gets a lambda of its own,
    // as does the container below.
    UIBuilder::RegisterWidgetCreator("modulation_drag_source_display",
                                     [](UIBuilder& /*ioBuilder*/, const XmlNode& /*inNode*/, const std::string& inName,
                                        bool& /*ioChildren*/) { return ModulationDragSourceDisplay::Create(inName); });
    UIBuilder::RegisterWidgetCreator("modulation_drag_dest", creator(&ModulationDragDestComponent::Create));
    UIBuilder::RegisterWidgetCreator("modulation-drag-target", creator(&ModulationDragTarget::Create));
    UIBuilder::RegisterWidgetCreator("draggable_modulation_container",
                                     [](UIBuilder& /*ioBuilder*/, const XmlNode& /*inNode*/, const std::string& inName,
                                        bool& /*ioChildren*/) { return DraggableModulationContainer::Create(inName); });
    // The names are matched as text, and some use hyphens where others use underscores, so a
    // layout has to spell them exactly as here. Registration must come before any layout that uses
    // them is built.
    UIBuilder::RegisterWidgetCreator("source-editor-with-slots", creator(&SourceEditorWithSlots::Create));
    UIBuilder::RegisterWidgetCreator("source-editor-with-matrix", creator(&SourceEditorWithMatrix::Create));
    UIBuilder::RegisterWidgetCreator("destination-editor-with-slots", creator(&DestinationEditorWithSlots::Create));
    UIBuilder::RegisterWidgetCreator("destination-editor-with-matrix", creator(&DestinationEditorWithMatrix::Create));
}

} // namespace Vorlake::JuceVorlakeLib
