/*
 * Shows, in a fixed set of rows declared as child components, the destinations that one modulation
 * source currently drives, and binds each shown row's widgets to that route's parameters. Loading
 * the children collects the rows, and a later step finds the source editor by name. Refresh then
 * asks the variant for the routes of mOwnerIndex, fills the rows, places the editor under its
 * owner and opens it. The displayed routes and the rows are parallel lists: route i belongs to row
 * i, and the hover, drag and visibility handlers rely on that. The slots variant searches the
 * slots of each destination, the matrix variant one amount parameter per source and destination.
 */
#include "widgets/modulation/DestinationEditor.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/Button.h"
#include "widgets/modulation/SourceEditor.h"
#include "widgets/modulation/SourceEditorVariants.h"
#include "widgets/sliders/views/SoftBar.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <climits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Both strings go into the exceptions thrown below as the name of the throwing function, so they
// have to follow a rename of the class or of these methods.
constexpr const char* kConstructorLocation = "Vorlake::JuceVorlakeLib::DestinationEditorBase::DestinationEditorBase";
constexpr const char* kChildrenLocation = "Vorlake::JuceVorlakeLib::DestinationEditorBase::UpdateAfterChildrenLoading";
} // namespace

DestinationEditorAttributes::DestinationEditorAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    // Kept unscaled. Refresh multiplies it by the render scale when it places the editor.
    mOffsetXFromSource = XMLUtils::GetAttributeWithMax<int>("offset-x-from-source", &inNode, style, 0,
                                                            ioShared.mDoubleConstants, INT_MAX);
    mDestNames = ioShared.GetStringListAttribute("dest-names", &inNode, style, ",");
    // Only the name is kept here. InitAfterAllGUILoaded turns it into a pointer once the
    // components exist.
    mSourceEditorName =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("source-editor-name", &inNode, style, ""));
}

// -- DestinationEditorBase ------------------------------------------------------------------------

DestinationEditorBase::DestinationEditorBase(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
    : IModulationEditor(inNode, inName, ioShared), ISmartComponentListener(inName + "_Listener"),
      DestinationEditorAttributes(inNode, ioShared), mShared(ioShared)
{
    ReadGroups(inNode, ioShared);
    // The strings are the keys the signals are registered under, so their spelling is part of the
    // interface. In the first three signals the first argument is 1 for on and 0 for off, and the
    // second is a destination index or a group id. DestSwitchModId carries the amount's parameter
    // id first and the destination index second.
    RegisterSignal<void(int, int)>("AmountIsHovered", &mAmountIsHovered);
    RegisterSignal<void(int, int)>("DestIsEdited", &mDestIsEdited);
    RegisterSignal<void(int, int)>("GrouptIsEdited", &mGroupIsEdited);
    RegisterSignal<void(int, int)>("DestSwitchModId", &mDestSwitchModId);
    // A negative count is taken as 0, because converted directly to size_t it would become a huge
    // number.
    const auto count = static_cast<std::size_t>(std::max(mDestCount, 0));
    // An empty list passes, since the matrix variant fills the names from a parameter after this
    // constructor has run. With 8 destinations, 0 names pass, 5 throw here, and 10 pass here but
    // fail the exact comparison in UpdateAfterChildrenLoading.
    if (!mDestNames.empty() && mDestNames.size() < count)
        throw CException(std::string("[DestinationEditorBase] ") + "dest-names" + ": Must declare " +
                             std::to_string(count) + " destination names. Only " + std::to_string(mDestNames.size()) +
                             " destination names are declared",
                         kConstructorLocation, __LINE__);
    // Replaces a name in place and never lengthens the list, so its size still matches the
    // destination count. A row already on display keeps its old text until the next Refresh.
    RegisterSlot<void(const std::string&, int)>("SetDestName", [this](const std::string& inName, int inIndex) {
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mDestNames.size())
            mDestNames[static_cast<std::size_t>(inIndex)] = inName;
        else
            CLog::Write("gui", kLogError, "[DestinationEditorBase] Slot ", "SetDestName", "used with an invalid index ",
                        inIndex);
    });
}

DestinationEditorBase::~DestinationEditorBase() = default;

// Builds two maps from the dest-group nodes found under the content nodes: group id to name, and
// destination index to the ids of the groups it belongs to. The members of a group come from the
// dests list and from numbered ranges together, and a destination may be in several groups.
void DestinationEditorBase::ReadGroups(const XmlNode& inNode, SShared& ioShared)
{
    // The id of a group that declares none: one more than the id of the group before it. Three
    // groups with no id, id 5 and no id get 0, 5 and 6. The counter is 8 bits wide, so after 255
    // it continues at 0.
    std::uint8_t counter = 0;
    UIBuilderUtils::ExpandTemplateNodes(
        &inNode, ioShared, "content",
        [&](const XmlNode& inContent) {
            UIBuilderUtils::ExpandTemplateNodes(
                &inContent, ioShared, "dest-group",
                [&](const XmlNode& inGroup) {
                    const auto& constants = ioShared.mDoubleConstants;
                    const auto id = XMLUtils::GetAttributeWithMax<std::uint8_t>("id", &inGroup, nullptr, counter,
                                                                                constants, std::uint8_t{255});
                    const std::string name =
                        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("name", &inGroup, nullptr, ""));
                    std::vector<int> members;
                    // Each item is evaluated as an expression in which the shared constants can be
                    // used, and the result is converted to a whole number.
                    for (const std::string& item : ioShared.GetStringListAttribute("dests", &inGroup, nullptr, ","))
                        members.push_back(static_cast<int>(ArithmeticExpression::Evaluate(item, constants)));
                    int from = XMLUtils::GetAttributeWithMax<int>("dest-from", &inGroup, nullptr, -1, constants);
                    int to = XMLUtils::GetAttributeWithMax<int>("dest-to", &inGroup, nullptr, -1, constants);
                    // The first pair of attributes has no suffix, the next ones end in 2, 3 and so
                    // on. Both ends belong to the range: dest-from 0, dest-to 2, dest-from2 5 and
                    // dest-to2 6 add 0, 1, 2, 5 and 6. Reading stops at the first pair that is
                    // absent or whose end is not above its start, so the numbering must have no
                    // gaps. A single destination goes into dests.
                    for (int n = 2; from >= 0 && to > from; ++n)
                    {
                        for (int d = from; d <= to; ++d)
                            members.push_back(d);
                        const std::string suffix = std::to_string(n);
                        from =
                            XMLUtils::GetAttributeWithMax<int>("dest-from" + suffix, &inGroup, nullptr, -1, constants);
                        to = XMLUtils::GetAttributeWithMax<int>("dest-to" + suffix, &inGroup, nullptr, -1, constants);
                    }
                    // When an id is repeated, emplace keeps the first name, while the members of
                    // the later node still join the group with that id.
                    mGroupNames.emplace(id, name);
                    const int parent = XMLUtils::GetAttributeWithMax<int>("parent", &inGroup, nullptr, -1, constants);
                    for (const int member : members)
                    {
                        // A destination joins its group and that group's direct parent, but a
                        // parent of the parent is not followed. EmitGroups goes through
                        // mGroupNames, so a parent id is switched off there only if it has a
                        // dest-group node of its own.
                        std::set<int>& groups = mDestGroups[static_cast<std::uint32_t>(member)];
                        groups.insert(id);
                        if (parent >= 0)
                            groups.insert(parent);
                    }
                    counter = static_cast<std::uint8_t>(id + 1);
                },
                0);
        },
        0);
}

// Returns a shared empty set for a destination without groups, so callers can loop over the result
// without a check. Using find instead of the index operator keeps a lookup from adding entries to
// the map.
const std::set<int>& DestinationEditorBase::GetGroupsOf(std::uint32_t inDest) const
{
    static const std::set<int> none;
    const auto found = mDestGroups.find(inDest);
    return found != mDestGroups.end() ? found->second : none;
}

// An index beyond the names gives a numbered text, for instance "Dest 12" for index 12.
std::string DestinationEditorBase::DestName(std::uint32_t inDest) const
{
    return inDest < mDestNames.size() ? mDestNames[inDest] : "Dest " + std::to_string(inDest);
}

// Collects the rows by component name, counting from 1: an editor named "Mod" looks for "Mod Dest
// 1 Container", then "Mod Dest 2 Container". The first number without a container ends the search,
// so rows declared after a gap are not found.
void DestinationEditorBase::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    for (int k = 1;; ++k)
    {
        const std::string prefix = name + " Dest " + std::to_string(k) + " ";
        SmartComponent* container = FindChild(prefix + "Container", true);
        if (container == nullptr)
            break;
        DestinationRow row;
        row.mContainer = container;
        row.mText = container->FindChild(prefix + "Text", false);
        row.mAmount = dynamic_cast<SoftBar*>(container->FindChild(prefix + "Amount", false));
        // The text and the amount are required because Refresh uses them without a null check. The
        // widgets looked up below are optional, and their pointers stay null when the row lacks
        // them.
        if (row.mText == nullptr || row.mAmount == nullptr)
            throw CException("[DestinationEditorBase] must define a Text component and an Amount Slider",
                             kChildrenLocation, __LINE__);
        // The first cast accepts nothing but a button. The second moves to its parameter binding
        // interface, which is what Refresh needs for rebinding.
        if (auto* onOff =
                dynamic_cast<::Vorlake::JuceVorlakeLib::ButtonBase*>(container->FindChild(prefix + "OffOn", false)))
            row.mOnOff = dynamic_cast<IViewControlled*>(onOff);
        SmartComponent* sidechainSource = container->FindChild(prefix + "Sidechain Source", false);
        row.mSidechainSource = dynamic_cast<IViewControlled*>(sidechainSource);
        row.mSidechainAmount = dynamic_cast<SoftBar*>(container->FindChild(prefix + "Sidechain Amount", false));
        row.mSidechainAmountBorder = container->FindChild(prefix + "Sidechain Amount Border", false);
        // The editor listens to the amount for hovering and to the sidechain source for drags and
        // double clicks. Both kinds of widget report to the same handlers, which tell them apart
        // by type.
        row.mAmount->AddListener(this);
        if (sidechainSource != nullptr)
            sidechainSource->AddListener(this);
        mRows.push_back(row);
    }
    // A dynamic_cast of a null pointer gives null, so a missing component or one that is not a
    // button simply leaves this pointer null.
    mGlobalOnOff = dynamic_cast<IViewControlled*>(
        dynamic_cast<::Vorlake::JuceVorlakeLib::ButtonBase*>(FindChild(name + " OffOn", true)));
    // Gathered once, at this point. A zoomable child added later would not get the layout update
    // in Refresh.
    FindDescendantsOfType(*this, mZoomables);
    const auto count = static_cast<std::size_t>(std::max(mDestCount, 0));
    // The exact check, made here because the names now have their final source, the attribute or
    // the matrix variant's parameter. A names parameter that could not be found leaves an empty
    // list and is caught here too, unless the count is 0.
    if (mDestNames.size() != count)
        throw CException("[DestinationEditorBase] wrong number of destination names defined " +
                             std::to_string(mDestNames.size()) + " (param) vs " + std::to_string(count) +
                             " (gui attribute)",
                         kChildrenLocation, __LINE__);
    // Closed until a source handle calls it up. The component is hidden
    // below this editor's own setVisible: no destination was shown, so there
    // is no "was edited" to take back.
    IModulationEditor::setVisible(false);
}

// The source editor may be built after this one, so the lookup waits until the whole interface is
// loaded. An unknown name or a component of another type gives null, and the code that uses the
// pointer tests for that.
void DestinationEditorBase::InitAfterAllGUILoaded(SShared& ioShared)
{
    IModulationEditor::InitAfterAllGUILoaded(ioShared);
    const auto found = ioShared.mComponents.find(mSourceEditorName);
    mSourceEditor = found != ioShared.mComponents.end() ? dynamic_cast<SourceEditorBase*>(found->second) : nullptr;
}

// Rebuilds the display from the current parameter values. The rows are reused from one source to
// the next, so their bindings have to be renewed on each run. Without any rows it leaves
// everything as it is.
void DestinationEditorBase::Refresh()
{
    if (mRows.empty())
        return;
    mDisplayed = GetDisplayedDestinations(mOwnerIndex);
    // A source that drives nothing has no editor to show, so the component closes and the rows
    // keep their last bindings.
    if (mDisplayed.empty())
    {
        CloseComponent();
        return;
    }
    // Routes beyond the last row are dropped: with 8 rows and 10 routes the first 8 by destination
    // index are shown. From here on each index into mDisplayed is also valid for mRows.
    if (mDisplayed.size() > mRows.size())
        mDisplayed.resize(mRows.size());
    for (std::size_t i = 0; i < mDisplayed.size(); ++i)
    {
        const DisplayedDestination& route = mDisplayed[i];
        const DestinationRow& row = mRows[i];
        row.mContainer->OpenComponent();
        row.mText->SetText(route.mName);
        row.mText->repaint();
        ModulationParams::Rebind(*row.mAmount, 0, static_cast<int>(route.mAmountParamId));
        // An id of -1 means the route has no on/off parameter. The switch then keeps the binding
        // it had.
        if (row.mOnOff != nullptr && route.mActivatedParamId != -1)
            ModulationParams::Rebind(*row.mOnOff, 0, route.mActivatedParamId);
        if (row.mSidechainSource != nullptr && row.mSidechainAmount != nullptr)
        {
            // Neither layout has sidechain parameters (both ids are -1). A
            // slider rebound to -1 throws as it refreshes from a parameter it
            // no longer has ("does not have its IParameterController"): the
            // hover timer's refresh would stop half way, the rows after this
            // one left unbound and the editor unplaced. The widgets keep their
            // binding and are hidden instead.
            if (route.mSidechainSourceParamId >= 0 && route.mSidechainAmountParamId >= 0)
            {
                // Both rebinds come before the look is updated, because UpdateSidechainLook finds
                // the parameter through the source widget's current binding and would otherwise
                // judge by the previous one.
                ModulationParams::Rebind(*row.mSidechainSource, 0, route.mSidechainSourceParamId);
                ModulationParams::Rebind(*row.mSidechainAmount, 0, route.mSidechainAmountParamId);
                UpdateSidechainLook(row);
            }
            else
            {
                row.mSidechainAmount->CloseComponent();
                if (row.mSidechainAmountBorder != nullptr)
                    row.mSidechainAmountBorder->CloseComponent();
                if (auto* source = dynamic_cast<SmartComponent*>(row.mSidechainSource))
                    source->CloseComponent();
            }
        }
    }
    if (mGlobalOnOff != nullptr)
        if (const int id = GetSourceActivatedParamId(mOwnerIndex); id != -1)
            ModulationParams::Rebind(*mGlobalOnOff, 0, id);
    // Closes the rows left over from a source with more routes. With 8 rows and 3 routes these are
    // indices 3 to 7, the components numbered 4 to 8.
    for (std::size_t i = mDisplayed.size(); i < mRows.size(); ++i)
        mRows[i].mContainer->CloseComponent();

    // The offset follows the render scale and its fraction is cut off: an owner at x 100, an
    // offset of 15 and a scale of 1.5 give 100 + 22 = 122.
    const float scale = GetRenderScale();
    int x = mOwnerBounds.getX() + static_cast<int>(scale * static_cast<float>(mOffsetXFromSource));
    const juce::Component* parent = getParentComponent();
    // Keeps the editor from passing the left or right edge of its parent. In a parent 800 wide an
    // editor 300 wide starts at 500 at most.
    if (x < 0)
        x = 0;
    else if (parent != nullptr)
        x = std::min(x, parent->getWidth() - getWidth());
    setBounds(x, mOwnerBounds.getBottom(), getWidth(), getHeight());
    // Runs after setBounds, so the zoomable children are laid out for the editor's new position
    // before it opens.
    for (ZoomableComponent* zoomable : mZoomables)
        zoomable->UpdateLayout();
    OpenComponent();
}

// Shows the sidechain amount and its border while the sidechain source has a value above 0, and
// gives them that source's colour. The row must have both a sidechain source and a sidechain
// amount; the callers check this, and only the border may be null.
void DestinationEditorBase::UpdateSidechainLook(const DestinationRow& inRow)
{
    IBoundParameterController* source =
        ModulationParams::Find(*inRow.mSidechainSource, inRow.mSidechainSource->GetParamIdFromIdx(0));
    // A binding without a parameter counts as 0, so the amount is hidden.
    const float v = source != nullptr ? source->GetNormalizedValue() : 0.0f;
    const bool shown = v > 0.0f;
    shown ? inRow.mSidechainAmount->OpenComponent() : inRow.mSidechainAmount->CloseComponent();
    if (inRow.mSidechainAmountBorder != nullptr)
        shown ? inRow.mSidechainAmountBorder->OpenComponent() : inRow.mSidechainAmountBorder->CloseComponent();
    if (mSourceEditor == nullptr || source == nullptr)
        return;
    // Index 0 stands for no source and has no colour, so index 3 takes mSourceColours[2]. Testing
    // k below 1 first keeps a negative number out of the unsigned comparison. Without a matching
    // colour the widgets keep the one they have.
    const int k = source->GetDiscreteIndex();
    if (k < 1 || static_cast<std::size_t>(k - 1) >= mSourceEditor->mSourceColours.size())
        return;
    const juce::Colour colour = mSourceEditor->mSourceColours[static_cast<std::size_t>(k - 1)];
    if (inRow.mSidechainAmount->GetLookColour(kForegroundColour, kNormalLook) != colour)
        inRow.mSidechainAmount->SetLookColour(kForegroundColour, kNormalLook, colour);
    inRow.mSidechainAmount->repaint();
    if (inRow.mSidechainAmountBorder != nullptr)
    {
        inRow.mSidechainAmountBorder->SetLookColour(kBorderColour, kNormalLook, colour);
        inRow.mSidechainAmountBorder->repaint();
    }
}

// Sends the given state once for each group id that was declared, whether or not the group holds a
// displayed destination.
void DestinationEditorBase::EmitGroups(int inOn)
{
    for (const auto& [id, name] : mGroupNames)
        mGroupIsEdited(inOn, id);
}

// Narrows the marks to the hovered row. The groups are cleared first so that those of the
// previously hovered row do not linger, and the other displayed destinations are hidden in the
// source editor. With inOn 0 the hovered one is hidden there as well, which leaves none of them
// shown.
void DestinationEditorBase::HoverAmount(SmartComponent* inComponent, int inOn)
{
    EmitGroups(0);
    for (std::size_t i = 0; i < mDisplayed.size(); ++i)
    {
        const DisplayedDestination& route = mDisplayed[i];
        // The row is recognised by its widget, and its index then gives the route, since the two
        // lists run in parallel.
        if (i < mRows.size() && mRows[i].mAmount == inComponent)
        {
            mAmountIsHovered(inOn, static_cast<int>(route.mDestIndex));
            for (const int group : GetGroupsOf(route.mDestIndex))
                mGroupIsEdited(1, group);
            if (mSourceEditor != nullptr)
            {
                if (inOn == 1)
                    mSourceEditor->ShowSourceOnDestinations(route.mDestIndex, static_cast<std::uint8_t>(mOwnerIndex),
                                                            route.mAmountParamId);
                else
                    mSourceEditor->HideOnDestinations(route.mDestIndex);
            }
        }
        else if (mSourceEditor != nullptr)
            mSourceEditor->HideOnDestinations(route.mDestIndex);
    }
}

void DestinationEditorBase::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The sidechain sources report here too, and the type test keeps those that are not a SoftBar
    // from changing the hover marks.
    if (dynamic_cast<SoftBar*>(inComponent) != nullptr)
        HoverAmount(inComponent, 1);
}

void DestinationEditorBase::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (dynamic_cast<SoftBar*>(inComponent) != nullptr)
        HoverAmount(inComponent, 0);
}

void DestinationEditorBase::OnMouseDoubleClick(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    SidechainSourceTouched(inComponent);
}

void DestinationEditorBase::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    SidechainSourceTouched(inComponent);
}

// Drags and double clicks both lead here, so that the visibility and colour of the sidechain
// amount follow the source's value while the user works on it. A SoftBar is turned away first
// because dragging an amount does not change which source is chosen.
void DestinationEditorBase::SidechainSourceTouched(SmartComponent* inComponent)
{
    if (dynamic_cast<SoftBar*>(inComponent) != nullptr)
        return;
    // The rows store their sidechain source as this interface, so the component is cast to it
    // before the pointers are compared.
    auto* binding = dynamic_cast<IViewControlled*>(inComponent);
    if (binding == nullptr)
        return;
    for (std::size_t i = 0; i < mDisplayed.size() && i < mRows.size(); ++i)
        // A source the refresh left bound to its declared parameter (the
        // layouts have none) would show the amount for that parameter's
        // value, for a route that has no sidechain.
        if (mRows[i].mSidechainSource == binding && mRows[i].mSidechainAmount != nullptr &&
            mDisplayed[i].mSidechainSourceParamId >= 0)
            UpdateSidechainLook(mRows[i]);
}

// Tells the listeners and the source editor what is being edited, then passes the visibility on to
// the base class. It reports what mDisplayed holds at the time of the call, so the list has to be
// up to date before the editor is shown.
void DestinationEditorBase::setVisible(bool inVisible)
{
    if (inVisible)
        for (const DisplayedDestination& route : mDisplayed)
        {
            mDestIsEdited(1, static_cast<int>(route.mDestIndex));
            mDestSwitchModId(static_cast<int>(route.mAmountParamId), static_cast<int>(route.mDestIndex));
            for (const int group : GetGroupsOf(route.mDestIndex))
                mGroupIsEdited(1, group);
        }
    else
    {
        // Goes through the full destination count instead of mDisplayed, because Refresh may
        // already have emptied that list or filled it for another source, and destinations marked
        // earlier would then stay marked.
        for (int i = 0; i < mDestCount; ++i)
            mDestIsEdited(0, i);
        EmitGroups(0);
    }
    // Sent on showing and on hiding alike, so a hover mark left from before does not survive
    // either change.
    for (const DisplayedDestination& route : mDisplayed)
        mAmountIsHovered(0, static_cast<int>(route.mDestIndex));
    if (mSourceEditor != nullptr)
        for (const DisplayedDestination& route : mDisplayed)
        {
            if (inVisible)
                mSourceEditor->ShowSourceOnDestinations(route.mDestIndex, static_cast<std::uint8_t>(mOwnerIndex),
                                                        route.mAmountParamId);
            else
                mSourceEditor->HideOnDestinations(route.mDestIndex);
        }
    IModulationEditor::setVisible(inVisible);
}

void DestinationEditorBase::timerCallback(int inTimerId)
{
    IModulationEditor::timerCallback(inTimerId);
}

// -- Slots variant --------------------------------------------------------------------------------

DestinationEditorWithSlots::DestinationEditorWithSlots(const XmlNode& inNode, const std::string& inName,
                                                       SShared& ioShared, IViewControllerGenerator* inGenerator,
                                                       const std::vector<int>& inIds)
    : DestinationEditorBase(inNode, inName, ioShared),
      ModulationSlotsParamController(inGenerator, this, inIds, static_cast<std::uint32_t>(mDestCount),
                                     static_cast<std::uint32_t>(mSourceCount), mSourceLimit)
{
}

std::unique_ptr<SmartComponent> DestinationEditorWithSlots::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inName)
{
    // The node's parameters are read before construction, because the parameter controller base
    // needs the ids in the constructor. The builder itself is passed on as the generator of the
    // view controllers.
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    return std::make_unique<DestinationEditorWithSlots>(inNode, inName, shared, &ioBuilder, NodeParamIds(record));
}

// Looks through each slot of each destination, so the routes come in destination order. If two
// slots of destination 3 use the same source, the result holds two routes with the same name and
// different amount parameters, and each takes a row of its own.
std::vector<DisplayedDestination> DestinationEditorWithSlots::GetDisplayedDestinations(std::uint32_t inSource)
{
    std::vector<DisplayedDestination> routes;
    for (std::uint32_t d = 0; d < mSlotDestCount; ++d)
        for (std::uint32_t j = 0; j < mSlotCount; ++j)
        {
            const int c = ModulationParams::DiscreteIndex(*this, SlotParamId(d, j, kSource));
            const int amount = SlotParamId(d, j, kAmount);
            // The source parameter counts from 1, with 0 for an unused slot, so inSource 2 matches
            // the value 3. A missing amount id is ruled out before its value is read. An amount
            // resting exactly at kNoModulation counts as no route, so its row disappears with the
            // next Refresh.
            if (c == 0 || amount < 0 || ModulationParams::Value(*this, amount) == SourceEditorBase::kNoModulation ||
                static_cast<std::uint32_t>(c - 1) != inSource)
                continue;
            DisplayedDestination route;
            route.mAmountParamId = static_cast<std::uint32_t>(amount);
            route.mActivatedParamId = SlotParamId(d, j, kOnOff);
            route.mDestIndex = d;
            route.mName = DestName(d);
            routes.push_back(route);
        }
    return routes;
}

int DestinationEditorWithSlots::GetSourceActivatedParamId(std::uint32_t inSource)
{
    return SourceActivatedId(inSource);
}

// -- Matrix variant -------------------------------------------------------------------------------

DestinationEditorWithMatrix::DestinationEditorWithMatrix(const XmlNode& inNode, const std::string& inName,
                                                         SShared& ioShared, IViewControllerGenerator* inGenerator,
                                                         const ParametersAttributes& inRecord)
    : DestinationEditorBase(inNode, inName, ioShared),
      ModulationMatrixParamController(inGenerator, this, inRecord, static_cast<std::uint32_t>(mDestCount),
                                      static_cast<std::uint32_t>(mSourceCount))
{
    // This has to wait for the constructor body, as the lookup needs the parameter controller base
    // to be built. The size is tested before IdAt is asked for an entry that a shorter id list
    // would not have. Names from the parameter replace those of the dest-names attribute.
    if (mParameterIds.size() >= 7 && IdAt(kDestNames) != -1)
    {
        const IBoundParameterController* names = ModulationParams::Find(*this, IdAt(kDestNames));
        mDestNames = names != nullptr ? names->GetDiscreteValueNames() : std::vector<std::string>();
    }
}

std::unique_ptr<SmartComponent> DestinationEditorWithMatrix::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    return std::make_unique<DestinationEditorWithMatrix>(inNode, inName, shared, &ioBuilder, record);
}

void DestinationEditorWithMatrix::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                                                      SShared& ioShared)
{
    DestinationEditorBase::ReadExtraAttributes(inNode, inStyleNode, ioShared);
    // Without this attribute the HideDest slot does not exist and mHiddenDests stays empty, which
    // GetDisplayedDestinations reads as nothing hidden.
    if (!XMLUtils::GetBoolAttributeOrConstant("allow-hiding-dests", inNode, inStyleNode, false,
                                              ioShared.mDoubleConstants))
        return;
    mHiddenDests.assign(static_cast<std::size_t>(std::max(mDestCount, 0)), 0);
    RegisterSlot<void(int, int)>("HideDest", [this](int inDest, int inHidden) {
        // Indices outside the destinations name nothing to hide.
        if (inDest >= 0 && static_cast<std::size_t>(inDest) < mHiddenDests.size())
            mHiddenDests[static_cast<std::size_t>(inDest)] = static_cast<std::uint8_t>(inHidden & 0xFF);
    });
}

// Takes the row of the matrix that belongs to the source and keeps the destinations that are not
// hidden, have an amount parameter and are modulated. There is one amount per source and
// destination, so a destination appears at most once.
std::vector<DisplayedDestination> DestinationEditorWithMatrix::GetDisplayedDestinations(std::uint32_t inSource)
{
    std::vector<DisplayedDestination> routes;
    for (std::uint32_t d = 0; d < mMatrixDestCount; ++d)
    {
        if (!mHiddenDests.empty() && mHiddenDests[d] != 0)
            continue;
        const int amount = GetParamId(IdAt(kFirstAmount), inSource, d);
        if (amount < 0)
            continue;
        const int activated = IdAt(kFirstActivated) != -1 ? GetParamId(IdAt(kFirstActivated), inSource, d) : -1;
        const float value = ModulationParams::ValueVia(*this, kParamGetter, amount);
        // The index test protects the access to mDestNames below: a destination without a name is
        // left out, where the slots variant would give it a numbered text.
        if (value == SourceEditorBase::kNoModulation || d >= mDestNames.size())
            continue;
        // The two closing -1 values say that the route has no sidechain parameters, which makes
        // Refresh hide the sidechain widgets.
        routes.push_back({static_cast<std::uint32_t>(amount), activated, d, mDestNames[d], -1, -1});
    }
    return routes;
}

int DestinationEditorWithMatrix::GetSourceActivatedParamId(std::uint32_t inSource)
{
    // The ids of the sources' switches follow one another: with a first id of 40, source 3 has 43.
    // If there is no first id the result is -1, and Refresh leaves the global switch as it is.
    const int base = IdAt(kFirstSourceActivated);
    return base != -1 ? base + static_cast<int>(inSource) : -1;
}

} // namespace Vorlake::JuceVorlakeLib
