/*
 * Turns modulation assignments into parameter values and back, for two storage layouts behind the
 * same virtual calls. GetEntries reads the parameters of one destination into a list of knobs,
 * while AddAssignment, AssignSidechain, RemoveAssignment and CleanupSidechain write them. Both
 * layouts share two conventions: an amount equal to kNoModulation means no route, and a source
 * selector at index 0 means no source, so source s sits at index s + 1. The slot layout searches
 * its slots for a free or matching one; the matrix layout computes each parameter id from source
 * and destination in Id and goes through ValueOf and Write. The bool in a returned pair tells
 * whether the id beside it is usable.
 */
#include "widgets/modulation/SourceEditorVariants.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"

#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// A main id of -1 means the node has no main parameter, and the plain list is then used as it
// stands.
std::vector<int> NodeParamIds(const ParametersAttributes& inRecord)
{
    return inRecord.mParamId != -1 ? inRecord.IdsWithMainFirst() : inRecord.mParamIds;
}

namespace
{
// Both starting amounts differ from kNoModulation (0.5), so a new route counts as assigned as soon
// as it is written. On the upper half of the range, 0.625 is a quarter of the way up and 0.75 is
// half of it.
constexpr float kNewAssignment = 0.625f;
constexpr float kNewSidechain = 0.75f;

// The normalised value of a source selector for source s (0 for no sources).
float SourceSelectorValue(std::uint32_t inSource, std::int32_t inSourceCount)
{
    // The selector has one more step than there are sources, because index 0 stands for none. With
    // 4 sources, source 0 gives 1/4 = 0.25 and source 3 gives 4/4 = 1.0.
    return inSourceCount > 0 ? static_cast<float>(inSource + 1) / static_cast<float>(inSourceCount) : 0.0f;
}
} // namespace

// -- Slots ----------------------------------------------------------------------------------------

SourceEditorWithSlots::SourceEditorWithSlots(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                             IViewControllerGenerator* inGenerator,
                                             const ParametersAttributes& inRecord)
    : SourceEditorBase(inNode, inName, ioShared),
      ModulationSlotsParamController(inGenerator, this, NodeParamIds(inRecord), static_cast<std::uint32_t>(mDestCount),
                                     static_cast<std::uint32_t>(mSourceCount), mSourceLimit)
{
}

std::unique_ptr<SmartComponent> SourceEditorWithSlots::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    return std::make_unique<SourceEditorWithSlots>(inNode, inName, shared, &ioBuilder, record);
}

// Entries come out in slot order, and a source held by two slots gives two entries. Sidechain
// fields keep their defaults, since this layout stores no sidechains.
std::vector<ModulationEntry> SourceEditorWithSlots::GetEntries(std::uint32_t inDestination)
{
    std::vector<ModulationEntry> entries;
    for (std::uint32_t j = 0; j < mSlotCount; ++j)
    {
        const int source = ModulationParams::DiscreteIndex(*this, SlotParamId(inDestination, j, kSource));
        const int amount = SlotParamId(inDestination, j, kAmount);
        // A slot needs both a source and a non-neutral amount to show up. The test for source 0
        // also keeps the subtraction below from wrapping round to 255.
        if (source == 0 || amount < 0 || ModulationParams::Value(*this, amount) == kNoModulation)
            continue;
        ModulationEntry entry;
        entry.mSource = static_cast<std::uint8_t>(source - 1);
        entry.mAmountParam = static_cast<std::uint32_t>(amount);
        entries.push_back(entry);
    }
    return entries;
}

// Takes the first usable slot of the destination and returns its amount parameter, or false when
// every slot is occupied. It does not look for a slot that already holds the same source.
std::pair<std::uint32_t, bool> SourceEditorWithSlots::AddAssignment(std::uint8_t inSource, std::uint32_t inDestination)
{
    for (std::uint32_t j = 0; j < mSlotCount; ++j)
    {
        const int source = SlotParamId(inDestination, j, kSource);
        const int amount = SlotParamId(inDestination, j, kAmount);
        if (source < 0 || amount < 0)
            continue;
        // A slot is occupied only when both halves are set, the same test GetEntries uses. One
        // with a source chosen but its amount at 0.5 is therefore reused and its source
        // overwritten.
        if (ModulationParams::DiscreteIndex(*this, source) != 0 &&
            ModulationParams::Value(*this, amount) != kNoModulation)
            continue;
        ModulationParams::Set(*this, source, SourceSelectorValue(inSource, mSourceCount));
        ModulationParams::Set(*this, amount, kNewAssignment);
        return {static_cast<std::uint32_t>(amount), true};
    }
    return {0, false};
}

// Only the amount id is known here, so every slot of every destination is searched for its owner.
// Both halves are then reset, which leaves the slot free for AddAssignment; an id that belongs to
// no slot changes nothing.
void SourceEditorWithSlots::RemoveAssignment(std::uint32_t inAmountParam)
{
    for (std::uint32_t j = 0; j < mSlotCount; ++j)
        for (std::uint32_t d = 0; d < mSlotDestCount; ++d)
            if (SlotParamId(d, j, kAmount) == static_cast<int>(inAmountParam))
            {
                ModulationParams::Set(*this, static_cast<int>(inAmountParam), kNoModulation);
                ModulationParams::Set(*this, SlotParamId(d, j, kSource), 0.0f);
                return;
            }
}

// -- Matrix ---------------------------------------------------------------------------------------

const std::vector<std::string>& SourceEditorWithMatrix::ExpectedNames()
{
    static const std::vector<std::string> names = {
        "first-amount",    "first-activated",  "first-sidechain", "first-sidechain-amount", "first-sidechain-activated",
        "current-mod-src", "current-mod-dest", "__param_getter__"};
    return names;
}

SourceEditorWithMatrix::SourceEditorWithMatrix(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                               IViewControllerGenerator* inGenerator,
                                               const ParametersAttributes& inRecord)
    : SourceEditorBase(inNode, inName, ioShared),
      ViewControlledWithParamList(inGenerator, this, ExpectedNames(), inRecord)
{
    CheckRequiredParameterOf(inName, kFirstAmount);
    // The destination selector also has a step for none, so 9 discrete values mean 8 destinations.
    // This count sets the upper bound for destinations in Id. When the selector is unbound, the
    // count set earlier stays.
    if (HasBase(kCurrentModDest))
        if (IBoundParameterController* dest = ModulationParams::Find(*this, mParameterIds[kCurrentModDest]))
            mDestCount = dest->GetDiscreteValueCount() - 1;
    ModulationParams::Rebind(*this, kParamGetter, mParameterIds[kFirstAmount]);
}

std::unique_ptr<SmartComponent> SourceEditorWithMatrix::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    return std::make_unique<SourceEditorWithMatrix>(inNode, inName, shared, &ioBuilder, record);
}

// Tests for a position missing from the list as well as one bound to -1, so optional matrices can
// be queried without a separate size check.
bool SourceEditorWithMatrix::HasBase(Position inBase) const
{
    const auto index = static_cast<std::size_t>(inBase);
    return index < mParameterIds.size() && mParameterIds[index] != -1;
}

int SourceEditorWithMatrix::Id(Position inBase, std::uint32_t inSource, std::uint32_t inDest) const
{
    // An unbound matrix is a normal setup, so it returns before the range checks and logs nothing.
    if (!HasBase(inBase))
        return -1;
    // A negative count cast to unsigned would become a huge bound and let every index through.
    // Clamped to 0, it rejects them all.
    const auto sources = static_cast<std::uint32_t>(std::max(mSourceCount, 0));
    const auto dests = static_cast<std::uint32_t>(std::max(mDestCount, 0));
    if (inSource >= sources)
    {
        CLog::Write("param", kLogError, "SourceEditorWithMatrix: out of range src index.");
        return -1;
    }
    if (inDest >= dests)
    {
        CLog::Write("param", kLogError, "SourceEditorWithMatrix: out of range dest index.");
        return -1;
    }
    // Sources run consecutively within each destination. With 4 sources, source 1 of destination 2
    // lies at base + 1 + 4 * 2 = base + 9.
    return mParameterIds[static_cast<std::size_t>(inBase)] + static_cast<int>(inSource + sources * inDest);
}

float SourceEditorWithMatrix::ValueOf(int inParamId)
{
    return ModulationParams::ValueVia(*this, kParamGetter, inParamId);
}

void SourceEditorWithMatrix::Write(int inParamId, float inValue)
{
    ModulationParams::SetVia(*this, kParamGetter, inParamId, inValue);
}

std::vector<ModulationEntry> SourceEditorWithMatrix::GetEntries(std::uint32_t inDestination)
{
    std::vector<ModulationEntry> entries;
    // Knob order follows the displayed sources, and a route from a source outside that list is not
    // shown even if its amount is set.
    for (const std::uint8_t s : mDisplayedSources)
    {
        // A displayed source past the source count has no parameters: skipped.
        const int amount = Id(kFirstAmount, s, inDestination);
        if (amount < 0 || ValueOf(amount) == kNoModulation)
            continue;
        ModulationEntry entry;
        entry.mSource = s;
        entry.mAmountParam = static_cast<std::uint32_t>(amount);
        entry.mActivationParam = static_cast<std::uint32_t>(Id(kFirstActivated, s, inDestination));
        const int sidechain = Id(kFirstSidechain, s, inDestination);
        // An unbound sidechain matrix reads as index 0, the same as no sidechain. Otherwise index
        // 3, for example, means sidechain source 2.
        const int v = sidechain < 0 ? 0 : ModulationParams::DiscreteIndexVia(*this, kParamGetter, sidechain);
        const int sidechainAmount = Id(kFirstSidechainAmount, s, inDestination);
        if (v != 0 && sidechainAmount >= 0 && ValueOf(sidechainAmount) != kNoModulation)
        {
            entry.mHasSidechain = true;
            entry.mSidechainSource = static_cast<std::uint8_t>(v - 1);
            entry.mSidechainAmountParam = static_cast<std::uint32_t>(sidechainAmount);
            // The optional stays empty when there is no such matrix, so the unbound id -1 is never
            // cast to a large unsigned id.
            if (HasBase(kFirstSidechainActivated))
                entry.mSidechainActivationParam =
                    static_cast<std::uint32_t>(Id(kFirstSidechainActivated, s, inDestination));
        }
        entries.push_back(entry);
    }
    return entries;
}

bool SourceEditorWithMatrix::IsAmountActivated(std::uint8_t inSource, std::uint32_t inDestination)
{
    // Without an activation matrix every route counts as active. With one, the value is read as a
    // switch that is on from 0.5 upwards.
    return !HasBase(kFirstActivated) || ValueOf(Id(kFirstActivated, inSource, inDestination)) >= 0.5f;
}

bool SourceEditorWithMatrix::IsSidechainActivated(std::uint8_t inSource, std::uint32_t inDestination)
{
    return !HasBase(kFirstSidechainActivated) || ValueOf(Id(kFirstSidechainActivated, inSource, inDestination)) >= 0.5f;
}

std::pair<std::uint32_t, bool> SourceEditorWithMatrix::AddAssignment(std::uint8_t inSource, std::uint32_t inDestination)
{
    const int amount = Id(kFirstAmount, inSource, inDestination);
    // An index outside the matrix (logged by Id) has no parameter: the write
    // would go nowhere, and reporting it as made would hand the caller an
    // amount parameter that does not exist to focus and edit.
    if (amount < 0)
        return {0, false};
    Write(amount, kNewAssignment);
    return {static_cast<std::uint32_t>(amount), true};
}

std::pair<std::uint32_t, bool> SourceEditorWithMatrix::AssignSidechain(std::uint8_t inSource,
                                                                       std::uint32_t inDestination,
                                                                       std::uint8_t inSidechainSource)
{
    const int sidechain = Id(kFirstSidechain, inSource, inDestination);
    const int amount = Id(kFirstSidechainAmount, inSource, inDestination);
    // Without both matrices there is nowhere to store a sidechain.
    if (sidechain < 0 || amount < 0)
        return {0, false};
    // The amount goes first, so by the time the selector names a source the amount is no longer
    // neutral. In the opposite order, a CleanupSidechain between the two writes could find a set
    // selector with a neutral amount and clear it.
    Write(amount, kNewSidechain);
    Write(sidechain, SourceSelectorValue(inSidechainSource, mSourceCount));
    if (HasBase(kFirstSidechainActivated))
        Write(Id(kFirstSidechainActivated, inSource, inDestination), 1.0f);
    // The id returned is that of the selector, not of the sidechain amount. Passing it to
    // ClearParam undoes the choice of source.
    return {static_cast<std::uint32_t>(sidechain), true};
}

void SourceEditorWithMatrix::RemoveAssignment(std::uint32_t inAmountParam)
{
    // The position in the matrix already identifies the source, so neutralising the amount is
    // enough to remove the route. The sidechain selector keeps its value until CleanupSidechain
    // clears it.
    Write(static_cast<int>(inAmountParam), kNoModulation);
}

void SourceEditorWithMatrix::ClearParam(std::uint32_t inParam)
{
    // Zero means none for a selector, but for an amount it is the bottom of the range and still
    // counts as modulation. Amounts are reset through RemoveAssignment instead.
    Write(static_cast<int>(inParam), 0.0f);
}

// Drops a sidechain selection that no longer has an effect, either because its own amount is
// neutral or because the route it belongs to has been removed.
void SourceEditorWithMatrix::CleanupSidechain(std::uint8_t inSource, std::uint32_t inDestination)
{
    const int sidechain = Id(kFirstSidechain, inSource, inDestination);
    if (sidechain < 0)
        return;
    if (ModulationParams::DiscreteIndexVia(*this, kParamGetter, sidechain) != 0 &&
        ValueOf(Id(kFirstSidechainAmount, inSource, inDestination)) == kNoModulation)
        ClearParam(static_cast<std::uint32_t>(sidechain));
    if (ValueOf(Id(kFirstAmount, inSource, inDestination)) == kNoModulation)
        ClearParam(static_cast<std::uint32_t>(sidechain));
}

void SourceEditorWithMatrix::UpdateViewFromModel(int inParamId)
{
    if (!HasBase(kCurrentModSrc) || !HasBase(kCurrentModDest))
        return;
    const int source = mParameterIds[kCurrentModSrc];
    const int dest = mParameterIds[kCurrentModDest];
    if (inParamId != source && inParamId != dest)
        return;
    // Zero on both selectors means nothing is selected. Either one above zero closes the editor
    // and keeps it suppressed, and suppression ends only once both are back at zero.
    if (ModulationParams::Value(*this, source, 0.0f) > 0.0f || ModulationParams::Value(*this, dest, 0.0f) > 0.0f)
    {
        mSuppressed = true;
        CloseComponent();
    }
    else
        mSuppressed = false;
}

} // namespace Vorlake::JuceVorlakeLib
