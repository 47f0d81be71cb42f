/*
 * Lays out and drives a pop-up of modulation knobs for one destination, its owner. Child lookup
 * fills parallel lists of amount knobs, sidechain knobs and drop zones, in which one index stands
 * for one route. Refresh rebuilds the entry list and binds entry i to knob i; the hover handlers
 * go back from a knob to its route through that same index. During a drag a drop zone assigns a
 * sidechain on entry, clears it on exit and keeps it on drop, while mDragPreview and mKeepLayout
 * decide how Refresh places things.
 */
#include "widgets/modulation/SourceEditor.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "widgets/modulation/ModulationDrag.h"
#include "widgets/modulation/ModulationParamControllers.h"
#include "widgets/sliders/views/SoftKnob.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kAttributesLocation = "Vorlake::JuceVorlakeLib::SourceEditorAttributes::SourceEditorAttributes";

// Items are arithmetic expressions over the layout's named constants, not just literals. The
// result is cut to a whole number, so an item that evaluates to 2.9 gives index 2. Range checks
// are left to the caller.
std::vector<std::uint8_t> ReadIndexList(SShared& ioShared, const char* inName, const XmlNode& inNode,
                                        const XmlNode* inStyle)
{
    std::vector<std::uint8_t> indices;
    for (const std::string& item : ioShared.GetStringListAttribute(inName, &inNode, inStyle, ","))
        indices.push_back(static_cast<std::uint8_t>(
            static_cast<int>(ArithmeticExpression::Evaluate(item, ioShared.mDoubleConstants))));
    return indices;
}

int Trunc(float inValue)
{
    return static_cast<int>(inValue);
}
} // namespace

// -- Attributes -----------------------------------------------------------------------------------

SourceEditorAttributes::SourceEditorAttributes(const XmlNode& inNode, SShared& ioShared, int inSourceCount,
                                               std::uint32_t inSourceLimit)
{
    // Entries, hover state and drop zones hold a source in 8 bits: a larger
    // count would show other sources' colours and routes, and a larger limit
    // would look for knobs that no index can reach.
    if (inSourceCount > 255 || inSourceLimit > 255)
        throw CException("[SourceEditorBase] nb-src and src-limit must be at most 255", kAttributesLocation, __LINE__);
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    const auto& constants = ioShared.mDoubleConstants;
    mKnobSize = XMLUtils::GetAttributeWithMax<int>("knob-size", &inNode, style, mKnobSize, constants, INT_MAX);
    mSidechainKnobSize =
        XMLUtils::GetAttributeWithMax<int>("sidechain-knob-size", &inNode, style, mSidechainKnobSize, constants);
    mSpaceBetweenKnobs =
        XMLUtils::GetAttributeWithMax<int>("space-between-knobs", &inNode, style, mSpaceBetweenKnobs, constants);
    mMaxKnobsPerRow = XMLUtils::GetAttributeWithMax<std::uint8_t>("max-knob-per-row", &inNode, style, mMaxKnobsPerRow,
                                                                  constants, std::uint8_t{255});
    // The knob grid has this many columns and divides by it.
    if (mMaxKnobsPerRow == 0)
        throw CException("[SourceEditorBase] max-knob-per-row must be at least 1", kAttributesLocation, __LINE__);
    mBackgroundMargin = XMLUtils::GetAttributeWithMax<int>("bg-margin", &inNode, style, mBackgroundMargin, constants);
    mMargin = XMLUtils::GetAttributeWithMax<int>("margin", &inNode, style, mMargin, constants);
    if (const XmlAttribute* zone = XMLUtils::GetAttribute("sidechain-zone-bg-color", &inNode, style))
        mSidechainZoneColour = AColour::ColourFromAttribute(zone, ioShared);

    for (const std::uint32_t argb : ioShared.GetColourListAttribute("src-colors", &inNode, style, ","))
        mSourceColours.emplace_back(argb);
    // A negative count is raised to 0 first; cast directly to std::size_t it would become a huge
    // number, and the size checks and the assign below would work with that.
    const auto count = static_cast<std::size_t>(std::max(inSourceCount, 0));
    if (mSourceColours.size() != count)
        throw CException(std::string("[SourceEditorBase] must define a color for each source through the attribute ") +
                             "src-colors",
                         kAttributesLocation, __LINE__);
    // Tooltips are optional as a whole: an empty list is accepted and makes PlaceItem leave the
    // knob tooltips alone, but a partial list throws, since it is indexed by source.
    mSourceTooltips = ioShared.GetStringListAttribute("src-tooltips", &inNode, style, ",");
    if (!mSourceTooltips.empty() && mSourceTooltips.size() != count)
        throw CException(std::string("[SourceEditorBase] if defined, ") + "src-tooltips" +
                             " must declare a tooltip text for each source",
                         kAttributesLocation, __LINE__);
    mDisplayedSources = ReadIndexList(ioShared, "src-displayed", inNode, style);
    // No list means all sources in their natural order. The cast cannot wrap: the count was
    // limited to 255 above, so the largest index is 254.
    if (mDisplayedSources.empty())
        for (std::size_t i = 0; i < count; ++i)
            mDisplayedSources.push_back(static_cast<std::uint8_t>(i));
    // One flag per source, all unipolar at first. The assign must precede the loop, which writes
    // by index, and an index equal to the count already throws: with 4 sources, 3 is the last
    // valid one.
    mBipolarSources.assign(count, false);
    for (const std::uint8_t index : ReadIndexList(ioShared, "src-bipolar", inNode, style))
    {
        if (index >= count)
            throw CException("[SourceEditorBase] source index " + std::to_string(index) + " out of range",
                             kAttributesLocation, __LINE__);
        mBipolarSources[index] = true;
    }
}

// -- SidechainDropZone ----------------------------------------------------------------------------

SidechainDropZone::SidechainDropZone(const std::string& inName, SourceEditorBase& ioEditor, int inKnobSize,
                                     juce::Colour inBackground, const std::vector<juce::Colour>& inSourceColours)
    : SmartComponent(inName), mSourceEditor(ioEditor), mKnobSize(inKnobSize), mBackgroundColour(inBackground),
      mSourceColours(inSourceColours)
{
    // Two components share the work: the outer one is the drop target and covers the knob and the
    // sidechain area below it, while this inner one draws the circle.
    auto* zone = new SmartComponent(inName + " Zone");
    zone->setVisible(true);
    addChildComponent(zone, -1);
    AddSmartChild(zone);
    mZone = zone;
}

// Showing the zone also lays out its circle and puts back the resting colours, so size and render
// scale must be set before this call, and a caller that wants another colour must set it
// afterwards. Hiding leaves the circle as it was.
void SidechainDropZone::setVisible(bool inVisible)
{
    SmartComponent::setVisible(inVisible);
    if (!inVisible)
        return;
    // The circle's diameter in rendered pixels. Half of it as corner size turns the square into a
    // circle, and the border takes a twentieth: with d = 40 the corner size is 20 and the border
    // 2.
    const float d = GetRenderScale() * static_cast<float>(mKnobSize);
    // Each property is written only when it differs, and the zone repaints
    // only then: showing the zones again during a drag costs no redraw.
    bool changed = false;
    const auto update = [&changed](bool inDiffers, auto&& inWrite) {
        if (!inDiffers)
            return;
        inWrite();
        changed = true;
    };
    update(mZone->GetBackground().GetColour() != mBackgroundColour,
           [&] { mZone->SetBackgroundColour(mBackgroundColour); });
    update(mZone->GetRoundedCorners() != 15, [&] { mZone->SetRoundedCorners(15); });
    // The corner size and the border thickness are given as rendered lengths:
    // their setters store them divided by the zone's render-context scale (1
    // without a context) and their getters give them back multiplied, so the
    // circle keeps its shape at every zoom.
    update(mZone->GetRoundedCornersSize() != d * 0.5f, [&] { mZone->SetRoundedCornersSize(d * 0.5f); });
    update(mZone->GetBorder().GetThickness() != d * 0.05f, [&] { mZone->GetBorder().SetThickness(d * 0.05f); });
    update(mZone->GetBorder().GetColour() != mBackgroundColour, [&] { mZone->SetBorderColour(mBackgroundColour); });
    update(!mZone->GetBorderEnabled(), [&] { mZone->SetBorderEnabled(true); });
    // Centred horizontally and flush with the bottom edge, where the sidechain knob would sit. In
    // a 60 x 80 component with d = 20 the circle gets x = 20, y = 60.
    mZone->setBounds(Trunc((static_cast<float>(getWidth()) - d) * 0.5f), Trunc(static_cast<float>(getHeight()) - d),
                     Trunc(d), Trunc(d));
    if (changed)
        mZone->repaint();
}

bool SidechainDropZone::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return GetDragSource(inDetails) != nullptr;
}

// Makes the assignment while the pointer is still hovering, so the user sees the result before
// dropping. An entry that already has a sidechain is not reassigned; the zone then just changes
// colour.
void SidechainDropZone::itemDragEnter(const SourceDetails& inDetails)
{
    const IDragSource* source = GetDragSource(inDetails);
    if (source == nullptr)
        return;
    const std::uint8_t dragged = source->GetSourceIndex();
    const auto& entries = mSourceEditor.GetCurrentEntries();
    // Entries carry no key of their own: a zone that has one matches none.
    const bool hasSidechain = std::any_of(entries.begin(), entries.end(), [this](const ModulationEntry& inEntry) {
        return inEntry.mSource == mZoneSource && inEntry.mHasSidechain && !mZoneKey.has_value();
    });
    if (!hasSidechain)
    {
        mSourceEditor.mDraggedSource = mZoneSource;
        const auto [id, ok] = mSourceEditor.AssignSidechain(mZoneSource, mSourceEditor.GetOwnerIndex(), dragged);
        // Remembers what was assigned for itemDragExit. The second result becomes mActive, so an
        // assignment that reports false leaves nothing to be cleared there.
        mSourceEditor.mFocusedSidechain = {id, ok};
    }
    if (dragged < mSourceColours.size())
    {
        // Alpha 0x80 is about half opaque. A source index beyond the colour list keeps the present
        // colour instead of reading past the end.
        mZone->SetBackgroundColour(mSourceColours[dragged].withAlpha(static_cast<juce::uint8>(0x80)));
        mZone->repaint();
    }
}

void SidechainDropZone::itemDragExit(const SourceDetails& /*inDetails*/)
{
    // Clears just the parameter that itemDragEnter assigned. Dropping mActive afterwards keeps a
    // second exit from clearing it again.
    if (mSourceEditor.mFocusedSidechain.mActive)
    {
        mSourceEditor.ClearParam(mSourceEditor.mFocusedSidechain.mParamId);
        mSourceEditor.mFocusedSidechain.mActive = false;
    }
    mZone->SetBackgroundColour(mBackgroundColour);
    mZone->repaint();
}

// The assignment was already made on entry, so a drop merely confirms it. Refresh comes first
// because RestoreColours paints from mEntries, which must already hold the new sidechain and its
// colour. Resetting mActive is what makes the route stay: a later drag exit would otherwise clear
// it.
void SidechainDropZone::itemDropped(const SourceDetails& /*inDetails*/)
{
    mSourceEditor.Refresh();
    mSourceEditor.mDragPreview = false;
    mSourceEditor.RestoreColours();
    mSourceEditor.mFocusedSidechain.mActive = false;
}

// -- SourceEditorBase -----------------------------------------------------------------------------

SourceEditorBase::SourceEditorBase(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
    : IModulationEditor(inNode, inName, ioShared), SourceEditorAttributes(inNode, ioShared, mSourceCount, mSourceLimit),
      ISmartComponentListener(inName + "_Listener"), mShared(ioShared)
{
    RegisterSignal<void(int, int)>("SrcAssignedToCurrentDst", &mSrcAssignedToCurrentDst);
    RegisterSignal<void(int)>("OneAmountIsHovered", &mOneAmountIsHovered);
    RegisterSignal<void(int, int)>("SrcIsEdited", &mSrcIsEdited);
    // The three slots below ignore an index outside their list. The sign is tested before the
    // cast, because -1 as std::size_t would be a very large number.
    RegisterSlot<void(int, int)>("SetSrcIsBipolar", [this](int inSource, int inOn) {
        if (inSource >= 0 && static_cast<std::size_t>(inSource) < mBipolarSources.size())
            mBipolarSources[static_cast<std::size_t>(inSource)] = inOn != 0;
    });
    RegisterSlot<void(const std::string&, int)>("SetSrcTooltip", [this](const std::string& inText, int inSource) {
        if (inSource >= 0 && static_cast<std::size_t>(inSource) < mSourceTooltips.size())
            mSourceTooltips[static_cast<std::size_t>(inSource)] = inText;
    });
    // Changes the stored colour alone. Entries hold copies taken in RebuildEntries, so the knobs
    // keep the old colour until the next Refresh.
    RegisterSlot<void(const std::string&, int)>("SetSrcColor", [this](const std::string& inText, int inSource) {
        if (inSource >= 0 && static_cast<std::size_t>(inSource) < mSourceColours.size())
            mSourceColours[static_cast<std::size_t>(inSource)] = AColour::ParseColourExpression(mShared, inText);
    });
    RegisterSignal<void(int, int)>("EditedModAmountId", &mEditedModAmountId);
    RegisterSignal<void(int, int)>("EditedModAmountDestId", &mEditedModAmountDestId);
    RegisterSignal<void(int)>("EditedModAmountSrc", &mEditedModAmountSrc);
}

SourceEditorBase::~SourceEditorBase() = default;

// Answers from mEntries, that is from the state of the last rebuild and after any surplus was cut
// off, not from the parameters themselves.
bool SourceEditorBase::IsSourceFree(std::uint8_t inSource)
{
    return std::none_of(mEntries.begin(), mEntries.end(),
                        [inSource](const ModulationEntry& inEntry) { return inEntry.mSource == inSource; });
}

std::string SourceEditorBase::GetSourceTooltip(std::uint8_t inSource) const
{
    return inSource < mSourceTooltips.size() ? mSourceTooltips[inSource] : std::string();
}

bool SourceEditorBase::IsBipolar(std::uint8_t inSource) const
{
    return inSource < mBipolarSources.size() && mBipolarSources[inSource];
}

void SourceEditorBase::ShowEntryOnOwner(const ModulationEntry& inEntry)
{
    // The cast gives null both without an owner and for an owner that cannot display a modulation,
    // so one test covers the two cases.
    if (auto* dest = dynamic_cast<ModulationDragDest*>(mOwner))
        dest->ShowModulation(inEntry.mAmountParam, inEntry.mActivationParam, inEntry.mColour,
                             IsBipolar(inEntry.mSource));
}

void SourceEditorBase::HideOnOwner()
{
    if (auto* dest = dynamic_cast<ModulationDragDest*>(mOwner))
        dest->HideModulation();
}

void SourceEditorBase::ShowSourceOnDestinations(std::uint32_t inDestination, std::uint8_t inSource,
                                                std::uint32_t inParamId)
{
    const auto found = mDestinations.find(inDestination);
    if (found == mDestinations.end())
        return;
    // A source without a colour falls back to the default juce::Colour, which is transparent
    // black.
    const juce::Colour colour = inSource < mSourceColours.size() ? mSourceColours[inSource] : juce::Colour();
    for (ModulationDragDest* dest : found->second)
        dest->ShowModulation(inParamId, inParamId, colour, IsBipolar(inSource));
}

void SourceEditorBase::HideOnDestinations(std::uint32_t inDestination)
{
    const auto found = mDestinations.find(inDestination);
    if (found == mDestinations.end())
        return;
    for (ModulationDragDest* dest : found->second)
        dest->HideModulation();
}

// Several destinations may share an index, and showing or hiding then reaches all of them. The
// pointers are stored raw and called later, so a registered destination must stay alive as long as
// the editor may use it. Registering the same one twice makes it be called twice.
void SourceEditorBase::RegisterDestination(ModulationDragDest& ioDestination, std::uint32_t inIndex)
{
    mDestinations[inIndex].push_back(&ioDestination);
}

// True when one index is valid for all three lists. Drop zones are created together with sidechain
// knobs, so in practice this compares the numbers of amount and sidechain knobs; an editor with
// amount knobs but no sidechain knobs gives false.
bool SourceEditorBase::ListsMatch() const
{
    return mSidechainKnobs.size() == mAmountKnobs.size() && mAmountKnobs.size() == mDropZones.size();
}

void SourceEditorBase::RestoreColours()
{
    // Reset ahead of the early return, so that an editor without matching lists also goes back to
    // the normal layout.
    mKeepLayout = false;
    if (!ListsMatch())
        return;
    for (SidechainDropZone* zone : mDropZones)
        Hide(zone);
    for (std::size_t i = 0; i < mEntries.size() && i < mAmountKnobs.size(); ++i)
    {
        // Full alpha undoes the dimming that SetKnobColour applies to knobs that are not
        // highlighted.
        SetKnobColour(true, mEntries[i].mColour.withAlpha(static_cast<juce::uint8>(255)), *mAmountKnobs[i]);
        SetKnobColour(true, mEntries[i].mSidechainColour.withAlpha(static_cast<juce::uint8>(255)), *mSidechainKnobs[i]);
    }
}

bool SourceEditorBase::IsFocused(const ModulationEntry& inEntry) const
{
    return mFocusedAmount.mActive && mFocusedAmount.mParamId == inEntry.mAmountParam;
}

// Reads the routes of the current owner afresh and adds what GetEntries does not supply here:
// colours from the source lists and the focus flag. Iterators and references into mEntries are
// invalid after this call.
void SourceEditorBase::RebuildEntries()
{
    mEntries.clear();
    for (ModulationEntry entry : GetEntries(mOwnerIndex))
    {
        entry.mColour = entry.mSource < mSourceColours.size() ? mSourceColours[entry.mSource] : juce::Colour();
        // Without a sidechain, or with a source that has no colour, the entry gets opaque blue
        // instead of an out-of-range read.
        entry.mSidechainColour = entry.mHasSidechain && entry.mSidechainSource < mSourceColours.size()
                                     ? mSourceColours[entry.mSidechainSource]
                                     : juce::Colour(0xFF0000FFu);
        entry.mFocused = IsFocused(entry);
        mEntries.push_back(entry);
    }
}

// Finds the children by name and fills the knob, zone and placeholder lists. The lists are
// appended to and never cleared here, so a second call would enter the same knobs twice.
void SourceEditorBase::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mBackground = FindChild(name + " Background", true);
    if (mBackground != nullptr)
    {
        float thickness = mBackground->GetBorderEnabled() ? mBackground->GetBorder().GetThickness() : 0.0f;
        // Raises a very thin border to 0.1 but leaves a missing one at 0: 0.04 becomes 0.1, 0
        // stays 0.
        if (thickness > 0.0f && thickness < 0.1f)
            thickness = 0.1f;
        mBackgroundBorderThickness = thickness;
        mBackgroundCornerSize = mBackground->GetRoundedCornersSize();
    }
    else
        mBackgroundMargin = 0;

    const float scale = GetRenderScale();
    // Names count from 1, the lists from 0: "Amount 1" becomes index 0. A number without a child
    // is skipped and leaves no hole, so if "Amount 2" is absent, "Amount 3" takes index 1.
    for (std::uint32_t j = 1; j <= mSourceLimit; ++j)
    {
        const std::string number = std::to_string(j);
        if (auto* knob = dynamic_cast<SoftKnob*>(FindChild(name + " Amount " + number, true)))
        {
            mAmountKnobs.push_back(knob);
            knob->AddListener(this);
        }
        if (auto* knob = dynamic_cast<SoftKnob*>(FindChild(name + " Sidechain " + number, true)))
        {
            mSidechainKnobs.push_back(knob);
            knob->AddListener(this);
            // The zone gets the unscaled knob size because its setVisible multiplies by the render
            // scale itself; the bounds set below are already scaled.
            auto* zone = new SidechainDropZone(name + "Drop Amount " + number, *this, mSidechainKnobSize,
                                               mSidechainZoneColour, mSourceColours);
            mDropZones.push_back(zone);
            zone->setBounds(0, 0, Trunc(scale * static_cast<float>(mKnobSize)),
                            Trunc(scale * static_cast<float>(mKnobSize + mSidechainKnobSize)));
            zone->SetRenderContext(GetRenderContext());
            zone->setVisible(true);
            // Grid positions are relative to the background, so a zone placed at the same x and y
            // as its knob needs the background as its parent where there is one.
            SmartComponent& parent = mBackground != nullptr ? *mBackground : *this;
            parent.addChildComponent(zone, -1);
            parent.AddSmartChild(zone);
        }
        if (SmartComponent* placeholder = FindChild(name + " Fixed Modulation Placeholder " + number, true))
            mPlaceholders.push_back(placeholder);
    }
    // The editor opens only when an owner calls it up.
    setVisible(false);
}

// Each size is scaled and cut to whole pixels once, and the layout then adds up these integers,
// which keeps all columns equally wide. At scale 1.5 a size of 25 becomes 37, not 37.5.
SourceEditorBase::Scaled SourceEditorBase::ScaledSizes() const
{
    const float s = GetRenderScale();
    const auto scaled = [s](int inSize) { return Trunc(s * static_cast<float>(inSize)); };
    return {scaled(mKnobSize), scaled(mSidechainKnobSize), scaled(mSpaceBetweenKnobs), scaled(mMargin),
            scaled(mBackgroundMargin)};
}

// A SmartComponent is closed through its own CloseComponent, so that an override gets to run; a
// plain JUCE component is just made invisible. Null is accepted.
void SourceEditorBase::Hide(juce::Component* inComponent)
{
    if (inComponent == nullptr)
        return;
    if (auto* smart = dynamic_cast<SmartComponent*>(inComponent))
        smart->CloseComponent();
    else
        inComponent->setVisible(false);
}

void SourceEditorBase::SetKnobColour(bool inHighlighted, juce::Colour inColour, SoftKnob& ioKnob)
{
    // Dimming sets the alpha to 51 of 255, a fifth. It replaces the alpha of the given colour,
    // whatever that was, whereas a highlighted knob uses the colour unchanged.
    const juce::Colour c = inHighlighted ? inColour : inColour.withAlpha(static_cast<juce::uint8>(51));
    if (ioKnob.GetLookColour(kForegroundColour, kNormalLook) != c)
    {
        ioKnob.SetLookColour(kForegroundColour, kNormalLook, c);
        ioKnob.repaint();
    }
    if (ioKnob.GetLookColour(kBorderColour, kNormalLook) != c)
    {
        ioKnob.SetLookColour(kBorderColour, kNormalLook, c);
        ioKnob.repaint();
    }
}

void SourceEditorBase::PlaceDropZone(const ModulationEntry& inEntry, SidechainDropZone& ioZone, int inX, int inY,
                                     const Scaled& inSizes)
{
    // A zone is offered during a drag preview and for a route without a sidechain; one that has it
    // shows its sidechain knob in the same place.
    const bool visible = mDragPreview && !inEntry.mHasSidechain;
    // The bounds must be set before setVisible, which computes the circle from the width and
    // height.
    ioZone.setBounds(inX, inY, inSizes.mKnob, inSizes.mKnob + inSizes.mSidechain);
    ioZone.mZoneSource = inEntry.mSource;
    ioZone.setVisible(visible);
    ioZone.GetZone()->setVisible(visible);
    // Must follow setVisible, which puts the border back to the resting colour; done earlier, the
    // dragged source's colour would be lost.
    if (!mSourceColours.empty() && mDraggedSource < mSourceColours.size())
        ioZone.GetZone()->SetBorderColour(mSourceColours[mDraggedSource]);
    ioZone.repaint();
}

// Places grid item inIndex: entries come first, then placeholders, so with 3 entries index 4 is
// the second placeholder. An entry index must be below the number of amount knobs, which Refresh
// ensures by cutting the surplus.
void SourceEditorBase::PlaceItem(std::size_t inIndex, int inX, int inY, const Scaled& inSizes,
                                 const std::vector<SmartComponent*>& inPlaceholders)
{
    const int k = inSizes.mKnob;
    const int s = inSizes.mSidechain;
    if (inIndex >= mEntries.size())
    {
        const std::size_t placeholder = inIndex - mEntries.size();
        if (placeholder < inPlaceholders.size())
            inPlaceholders[placeholder]->setBounds(inX, inY, k, k);
        return;
    }
    const ModulationEntry& e = mEntries[inIndex];
    const bool focused = IsFocused(e);
    // Skipped while the layout is kept, because Refresh then picks the zones itself by their old
    // index, and for the focused entry, whose zone is left untouched.
    if (ListsMatch() && !mKeepLayout && !focused)
        PlaceDropZone(e, *mDropZones[inIndex], inX, inY, inSizes);

    SoftKnob& knob = *mAmountKnobs[inIndex];
    knob.setBounds(inX, inY, k, k);
    // Knobs are reused: entry i takes knob i whichever parameter it showed before, so the binding
    // has to be renewed on each placement.
    ModulationParams::Rebind(knob, 0, static_cast<int>(e.mAmountParam));
    knob.OpenComponent();
    if (!mSourceTooltips.empty())
        knob.mTooltip = GetSourceTooltip(e.mSource) + ": @";
    // Without a focused amount, all activated routes are highlighted; with one, that route alone
    // can be. A deactivated route is dimmed in both cases.
    const bool highlighted = (!mFocusedAmount.mActive || mFocusedAmount.mParamId == e.mAmountParam) &&
                             IsAmountActivated(e.mSource, mOwnerIndex);
    SetKnobColour(highlighted, e.mColour, knob);

    if (inIndex >= mSidechainKnobs.size())
        return;
    SoftKnob& sidechain = *mSidechainKnobs[inIndex];
    if (!e.mHasSidechain)
    {
        sidechain.CloseComponent();
        return;
    }
    // Centred below the amount knob and touching it: with k = 40 and s = 20 the offset is 10 to
    // the right and 40 down.
    sidechain.setBounds(inX + (k - s) / 2, inY + k, s, s);
    ModulationParams::Rebind(sidechain, 0, static_cast<int>(e.mSidechainAmountParam));
    sidechain.OpenComponent();
    // A sidechain is never brighter than its route: it needs the amount to be highlighted and its
    // own activation as well.
    SetKnobColour(highlighted && IsSidechainActivated(e.mSource, mOwnerIndex), e.mSidechainColour, sidechain);
    if (!mSourceTooltips.empty())
        sidechain.mTooltip = GetSourceTooltip(e.mSidechainSource) + " SC: @";
}

// Brings the pop-up in line with the parameters: rebuilds the entries, then either keeps the knobs
// where they are during a drag or computes a new grid, sizes the editor around it and hides the
// unused knobs. With nothing to show, it closes the editor.
void SourceEditorBase::Refresh()
{
    // Hidden placeholders take no place in the grid, so the visible ones are gathered first and
    // numbered on their own.
    std::vector<SmartComponent*> placeholders;
    for (SmartComponent* placeholder : mPlaceholders)
        if (placeholder->isVisible())
            placeholders.push_back(placeholder);
    if ((mAmountKnobs.empty() && placeholders.empty()) || mSuppressed)
        return;
    RebuildEntries();
    // Every entry needs a knob of its own: more routes than knobs are not shown.
    if (mEntries.size() > mAmountKnobs.size())
    {
        CLog::Write("gui", kLogWarning, "[SourceEditorBase] ", getName(), ": ", mEntries.size(), " modulations for ",
                    mAmountKnobs.size(), " amount knobs; the surplus is not shown");
        mEntries.resize(mAmountKnobs.size());
    }
    if (mEntries.empty() && placeholders.empty())
    {
        // Closing has side effects, such as the signals sent by setVisible and the sidechain
        // cleanup, so an editor that is already hidden is not closed again.
        if (isVisible())
            CloseComponent();
        return;
    }
    const Scaled z = ScaledSizes();
    const int K = z.mKnob, S = z.mSidechain, G = z.mGap, M = z.mMargin, B = z.mBackgroundMargin;
    const int n = static_cast<int>(mEntries.size());
    const int t = n + static_cast<int>(placeholders.size());
    const int P = mMaxKnobsPerRow;
    // C is the number of columns in use and R the number of rows, rounded up. With P = 4, 3 items
    // give C = 3 and R = 1, 8 give R = 2 and 9 give R = 3. The return above ensures t is at least
    // 1, so C is never 0 as a divisor below.
    const int C = std::min(P, t);
    const int R = (t - 1) / P + 1;
    const int W = C * K + (C + 1) * G + 2 * M;
    std::vector<int> x(static_cast<std::size_t>(P));
    for (int c = 0; c < P; ++c)
        x[static_cast<std::size_t>(c)] = M + G + c * (K + G);
    // A lone entry while an amount is focused, or no entry while none is, gets a fresh layout and
    // no rows reserved for drop zones.
    const bool single = (n == 1 && mFocusedAmount.mActive) || (n == 0 && !mFocusedAmount.mActive);
    const bool lists = ListsMatch();

    if (mKeepLayout && lists && !single)
    {
        // Looks for the first knob whose parameter is no longer that of its entry. If the knobs
        // show A, B, C and the entries are now A, C, then u = 1, the old place of B. When all
        // agree, u stays n and nothing shifts.
        int u = n;
        for (int i = 0; i < n; ++i)
            if (mAmountKnobs[static_cast<std::size_t>(i)]->GetParamIdFromIdx(0) !=
                static_cast<int>(mEntries[static_cast<std::size_t>(i)].mAmountParam))
            {
                u = i;
                Hide(mAmountKnobs[static_cast<std::size_t>(i)]);
                Hide(mDropZones[static_cast<std::size_t>(i)]);
                break;
            }
        // After one removal, knob n still shows the last route, which the loop below moves to knob
        // n - 1; left open, it would appear twice.
        if (static_cast<std::size_t>(n) < mDropZones.size())
        {
            Hide(mAmountKnobs[static_cast<std::size_t>(n)]);
            Hide(mDropZones[static_cast<std::size_t>(n)]);
        }
        for (int i = 0; i < n; ++i)
        {
            // From u on, an entry takes the position of the next knob, so routes stay in place
            // under the pointer and the removed one leaves a gap. In the example, C is entry 1 and
            // goes to knob 1 at the coordinates of knob 2. Going upwards matters: knob i + 1 is
            // read before it is moved itself.
            const auto k = static_cast<std::size_t>(i < u ? i : i + 1);
            if (k >= mAmountKnobs.size())
                break;
            const int kx = mAmountKnobs[k]->getX();
            const int ky = mAmountKnobs[k]->getY();
            const ModulationEntry& e = mEntries[static_cast<std::size_t>(i)];
            PlaceItem(static_cast<std::size_t>(i), kx, ky, z, placeholders);
            if (!e.mHasSidechain)
                PlaceDropZone(e, *mDropZones[k], kx, ky, z);
            // Overrides the colours set by PlaceItem: routes that already have a sidechain are
            // dimmed, and those that can still take one stand out.
            SetKnobColour(!e.mHasSidechain, e.mColour, *mAmountKnobs[static_cast<std::size_t>(i)]);
            SetKnobColour(!e.mHasSidechain, e.mSidechainColour, *mSidechainKnobs[static_cast<std::size_t>(i)]);
        }
        OpenComponent();
        return;
    }

    // Marks the rows that need room for a sidechain knob. Dividing by C suits a single short row
    // too: there i is below C, so the result is 0.
    std::vector<bool> marked(static_cast<std::size_t>(R), false);
    if (lists)
        for (int i = 0; i < n; ++i)
            if (mEntries[static_cast<std::size_t>(i)].mHasSidechain)
                marked[static_cast<std::size_t>(i / C)] = true;
    // Counts the sidechain strips above each row. Rows marked yes, no, yes give 0, 1, 1, so the
    // third row is moved down by one strip. During a preview all rows may show zones, so the
    // offset is simply the row number.
    std::vector<int> offset(static_cast<std::size_t>(R), 0);
    for (int r = 1; r < R; ++r)
        offset[static_cast<std::size_t>(r)] =
            mDragPreview && lists
                ? r
                : offset[static_cast<std::size_t>(r - 1)] + (marked[static_cast<std::size_t>(r - 1)] ? 1 : 0);
    const int Rsc =
        lists && mDragPreview && !single ? R : static_cast<int>(std::count(marked.begin(), marked.end(), true));
    const int H = R * K + Rsc * S + (R + 1) * G + 2 * M;

    const juce::Component* parent = getParentComponent();
    const int width = W + 2 * B;
    const int height = H + 2 * B;
    // Centres the grid on the owner, then keeps the editor inside its parent: a negative left
    // becomes 0, otherwise the right edge is held at the parent's width.
    int left = mOwnerBounds.getX() - (W - mOwnerBounds.getWidth()) / 2 - B;
    if (left < 0)
        left = 0;
    else if (parent != nullptr)
        left = std::min(left, parent->getWidth() - width);
    // Below the owner by default, with the background overlapping the owner's last pixel row: the
    // margin B is subtracted here and added again by the background's own position. If the bottom
    // would pass the parent's, the editor moves above the owner and overlaps its top row by one
    // pixel.
    const int y0 = mOwnerBounds.getBottom() - B;
    const int top = parent != nullptr && y0 + height > parent->getHeight() ? mOwnerBounds.getY() - height + 1 : y0 - 1;
    setBounds(left, top, width, height);
    if (mBackground != nullptr)
    {
        mBackground->setBounds(B, B, W, H);
        const float s = GetRenderScale();
        mBackground->GetBorder().SetThickness(s * mBackgroundBorderThickness);
        mBackground->SetRoundedCornersSize(s * mBackgroundCornerSize);
    }

    const auto rowY = [&](int inRow) { return inRow * (K + G) + M + S * offset[static_cast<std::size_t>(inRow)] + G; };
    // q is the number of items in an incomplete last row. Fewer than P items in total give 0,
    // because C has then already narrowed the grid to fit them.
    const int q = t >= P ? t % P : 0;
    for (int i = 0; i < t - q; ++i)
        PlaceItem(static_cast<std::size_t>(i), x[static_cast<std::size_t>(i % P)], rowY(i / P), z, placeholders);
    if (q > 0)
    {
        // Centres the last row, shifted by half a column when P and q differ in parity. With P =
        // 4, one item starts at column 2 less half, thus 1.5, the middle of columns 0 to 3; two
        // items take columns 1 and 2 without a shift.
        const int shift = (P + q) % 2 == 1 ? (K + G) / 2 : 0;
        const int first = (P - q + 1) / 2;
        const int row = (t - q) / P;
        for (int j = 0; j < q; ++j)
            PlaceItem(static_cast<std::size_t>(t - q + j), x[static_cast<std::size_t>(first + j)] - shift, rowY(row), z,
                      placeholders);
    }

    // Knobs past the last entry may still be open from an earlier, longer list, so they are closed
    // here along with their zones.
    if (lists)
        for (std::size_t k = static_cast<std::size_t>(n); k < mDropZones.size(); ++k)
        {
            Hide(mAmountKnobs[k]);
            Hide(mDropZones[k]);
        }
    else
        for (std::size_t k = static_cast<std::size_t>(n); k < mAmountKnobs.size(); ++k)
            Hide(mAmountKnobs[k]);
    for (std::size_t k = static_cast<std::size_t>(n); k < mSidechainKnobs.size(); ++k)
        Hide(mSidechainKnobs[k]);
    OpenComponent();
}

void SourceEditorBase::EmitSourceHighlights()
{
    for (std::uint32_t i = 0; i < mSourceLimit; ++i)
    {
        // A source lights up if it is the hovered route's own source or its sidechain; the others
        // are sent 0, which clears earlier highlights.
        const bool on = i == mHoveredSource || (mHoveredHasSidechain && i == mHoveredSidechainSource);
        mSrcAssignedToCurrentDst(on ? 1 : 0, static_cast<int>(i));
    }
    mOneAmountIsHovered(1);
}

void SourceEditorBase::CleanupSidechains()
{
    for (const ModulationEntry& entry : mEntries)
        if (entry.mHasSidechain)
            CleanupSidechain(entry.mSource, mOwnerIndex);
}

// Tells listeners which sources the shown destination uses, and sends 0 for all of them on hiding.
// It relies on mEntries, so the entries must be rebuilt before the editor is shown.
void SourceEditorBase::setVisible(bool inVisible)
{
    for (int i = 0; i < mSourceCount; ++i)
    {
        const bool used = inVisible && std::any_of(mEntries.begin(), mEntries.end(),
                                                   [i](const ModulationEntry& e) { return e.mSource == i; });
        mSrcIsEdited(used ? 1 : 0, i);
    }
    IModulationEditor::setVisible(inVisible);
}

void SourceEditorBase::CloseComponent()
{
    setVisible(false);
    mDragPreview = false;
    // Cleanup addresses the routes by owner index, so it is skipped without an owner, and also
    // without sidechain knobs.
    if (!mSidechainKnobs.empty() && mOwner != nullptr)
        CleanupSidechains();
}

void SourceEditorBase::GroupEntered(const juce::MouseEvent& /*inEvent*/)
{
    mMouseInGroup = true;
    OpenComponent();
    StartTimer(kEnterTimer, kHoverFeedbackMs);
}

void SourceEditorBase::GroupExited(const juce::MouseEvent& inEvent)
{
    mMouseInGroup = false;
    // Moving from the pop-up back to its owner does not start the hide timer, so the editor stays
    // open while the pointer passes between the two.
    if (!ExitedOntoOwner(inEvent))
    {
        StopTimer(kShowTimer);
        StartTimer(kHideTimer, kHideDelayMs);
    }
    // Leaving before the delay is over cancels the highlight, so a quick pass across the editor
    // does not trigger it.
    StopTimer(kEnterTimer);
    StartTimer(kLeaveTimer, kHoverFeedbackMs);
    CleanupSidechains();
}

void SourceEditorBase::timerCallback(int inTimerId)
{
    Guarded("SourceEditorBase timer", [&] {
        // The feedback timers stop themselves first and so act once per start; the show and hide
        // timers are left to HandleShowHideTimer.
        switch (inTimerId)
        {
            case kShowTimer:
            case kHideTimer:
                HandleShowHideTimer(inTimerId);
                break;
            case kEnterTimer:
                StopTimer(inTimerId);
                EmitSourceHighlights();
                break;
            case kLeaveTimer:
                StopTimer(inTimerId);
                mOneAmountIsHovered(0);
                break;
            case kKnobTimer:
                StopTimer(inTimerId);
                // The entries may have been rebuilt since the timer was started, so the remembered
                // index is checked against the current size.
                if (mHoveredKnob && *mHoveredKnob < mEntries.size())
                    ShowEntryOnOwner(mEntries[*mHoveredKnob]);
                break;
            default:
                StopTimer(inTimerId);
                break;
        }
    });
}

void SourceEditorBase::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (mOwner == nullptr)
        return;
    // An amount knob and the sidechain knob below it lead to the same entry. A component that
    // belongs to no current entry ends the search at the size and is ignored.
    std::size_t i = 0;
    for (; i < mEntries.size(); ++i)
        if ((i < mAmountKnobs.size() && mAmountKnobs[i] == inComponent) ||
            (i < mSidechainKnobs.size() && mSidechainKnobs[i] == inComponent))
            break;
    if (i == mEntries.size())
        return;
    const ModulationEntry& e = mEntries[i];
    StartTimer(kKnobTimer, kHoverFeedbackMs);
    // Fits in 8 bits: there are at most src-limit knobs, thus 255, and the highest index is 254.
    mHoveredKnob = static_cast<std::uint8_t>(i);
    mHoveredSource = e.mSource;
    mHoveredHasSidechain = !mSidechainKnobs.empty() && e.mHasSidechain;
    if (mHoveredHasSidechain)
        mHoveredSidechainSource = e.mSidechainSource;
    EmitSourceHighlights();
    mEditedModAmountId(static_cast<int>(e.mAmountParam), static_cast<int>(mOwnerIndex));
    mEditedModAmountDestId(1, static_cast<int>(mOwnerIndex));
    mEditedModAmountSrc(e.mSource);
}

void SourceEditorBase::OnMouseExit(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    mEditedModAmountDestId(0, static_cast<int>(mOwnerIndex));
    HideOnOwner();
    // Stopping the timer and clearing the index keep a pending display from appearing on the owner
    // after the pointer has left.
    StopTimer(kKnobTimer);
    mHoveredKnob.reset();
    mHoveredHasSidechain = false;
}

bool SourceEditorBase::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return GetDragSource(inDetails) != nullptr;
}

void SourceEditorBase::itemDragExit(const SourceDetails& inDetails)
{
    const IDragSource* source = GetDragSource(inDetails);
    // JUCE also reports an exit when a nested target such as a drop zone takes over the drag. The
    // pointer is then still over the editor, which must stay open.
    if (source == nullptr || source->IsPointerOver(*this))
        return;
    if (mOwner != nullptr && source->IsPointerOver(mOwner->GetComponent()))
    {
        // Back on the owner, the gaps kept during the drag are no longer wanted, so the grid is
        // computed anew.
        mKeepLayout = false;
        Refresh();
    }
    else
        CloseComponent();
}

void SourceEditorBase::itemDropped(const SourceDetails& /*inDetails*/)
{
    RestoreColours();
    mDragPreview = false;
}

} // namespace Vorlake::JuceVorlakeLib
