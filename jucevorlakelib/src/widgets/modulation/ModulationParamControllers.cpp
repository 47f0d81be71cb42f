/*
 * Reads, writes and rebinds the controllers of a view by parameter id, and computes which id
 * belongs to a modulation slot or matrix cell. A parameter with no entry of its own is reached by
 * first pointing a spare entry at it and then looking it up by id. The slot controller expands the
 * declared ids into one flat list when it is built, and later finds ids by position in that list.
 * The matrix controller stores base ids and computes each pair's id arithmetically. Throughout, -1
 * means unbound, and lookups pass it on instead of failing.
 */
#include "widgets/modulation/ModulationParamControllers.h"

#include "DeclarativeUI/Slots.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Access by id --------------------------------------------------------------------------------

IBoundParameterController* ModulationParams::Find(IViewControlled& ioView, int inParamId)
{
    // Unbound entries also carry a negative id, so without this check a search for -1 could match
    // one of them.
    if (inParamId < 0)
        return nullptr;
    // Linear search; when two entries share an id, the first one that has a controller wins.
    for (const ParamControllerEntry& entry : ioView.GetEntries())
        if (entry.mParamId == inParamId && entry.mController)
            return entry.mController.get();
    return nullptr;
}

float ModulationParams::Value(IViewControlled& ioView, int inParamId, float inDefault)
{
    const IBoundParameterController* controller = Find(ioView, inParamId);
    return controller != nullptr ? controller->GetNormalizedValue() : inDefault;
}

// An unbound id gives 0, which a caller cannot tell from a real index of 0.
int ModulationParams::DiscreteIndex(IViewControlled& ioView, int inParamId)
{
    const IBoundParameterController* controller = Find(ioView, inParamId);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

// Does nothing when no entry of the view is bound to the id; the Via variant binds one first.
void ModulationParams::Set(IViewControlled& ioView, int inParamId, float inValue)
{
    if (IBoundParameterController* controller = Find(ioView, inParamId))
        controller->SetNormalizedValue(inValue, true);
}

// Unlike RebindSpare, this passes a negative id on, so it can also be used to unbind an entry.
void ModulationParams::Rebind(IViewControlled& ioView, int inIndex, int inParamId)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= ioView.GetEntries().size())
        return;
    // The binding's slot is the one place that rebinds an entry.
    Slots slots;
    ioView.RegisterNamedSlots(slots);
    RegistryEntry entry;
    // The cast needs exactly this signature, because any_cast throws on a different one. A view
    // that registers no such slot keeps its binding.
    if (slots.GetSlot("SetParamIdForIndex", entry))
        boost::any_cast<SlotFunction<void(int, int)>>(entry.mValue)(inIndex, inParamId);
}

namespace
{
void RebindSpare(IViewControlled& ioView, int inSpareIndex, int inParamId)
{
    // Skipping an entry that already holds the id avoids a needless rebind on repeated access. A
    // negative id leaves the spare on its previous parameter.
    if (inParamId >= 0 && ioView.GetParamIdFromIdx(inSpareIndex) != inParamId)
        ModulationParams::Rebind(ioView, inSpareIndex, inParamId);
}
} // namespace

// The spare stays bound to this id afterwards, so consecutive calls for different ids move the
// same entry along. The value is then searched by id, not read from the spare index.
float ModulationParams::ValueVia(IViewControlled& ioView, int inSpareIndex, int inParamId, float inDefault)
{
    RebindSpare(ioView, inSpareIndex, inParamId);
    return Value(ioView, inParamId, inDefault);
}

int ModulationParams::DiscreteIndexVia(IViewControlled& ioView, int inSpareIndex, int inParamId)
{
    RebindSpare(ioView, inSpareIndex, inParamId);
    return DiscreteIndex(ioView, inParamId);
}

void ModulationParams::SetVia(IViewControlled& ioView, int inSpareIndex, int inParamId, float inValue)
{
    RebindSpare(ioView, inSpareIndex, inParamId);
    Set(ioView, inParamId, inValue);
}

// -- Slots ----------------------------------------------------------------------------------------

std::vector<int> ModulationSlotsParamController::GetParamAttributesWithExpectedNames(const std::vector<int>& inXmlIds,
                                                                                     std::uint32_t inDestCount,
                                                                                     std::uint32_t inSourceCount,
                                                                                     std::uint32_t inSlotCount,
                                                                                     std::vector<std::string>& outNames)
{
    const std::size_t n = inDestCount;
    const std::size_t s = inSourceCount;
    const std::size_t count = inXmlIds.size();
    // The number of ids alone selects the layout. With 2 destinations and 4 sources, 4 ids mean
    // amount and source per destination, while 10 mean 4 source switches followed by 3 ids per
    // destination.
    const bool activation = count == s + 3 * n;
    if (count != 2 * n && !activation)
        throw CException("[ModulationSlotsParamController] Must declare " + std::to_string(2 * n) + " or  " +
                             std::to_string(s + 3 * n) + " param ids",
                         "Vorlake::JuceVorlakeLib::ModulationSlotsParamController::GetParamAttributesWithExpectedNames",
                         __LINE__);
    outNames.clear();
    // Without activation the list has no source on/off positions: names and
    // ids then line up from the first amount on.
    if (activation)
        for (std::size_t i = 0; i < s; ++i)
            outNames.push_back("src" + std::to_string(i) + "-activated");
    for (std::size_t d = 0; d < n; ++d)
    {
        const std::string prefix = "dest" + std::to_string(d) + "-";
        outNames.push_back(prefix + "amount-first");
        outNames.push_back(prefix + "src-first");
        if (activation)
            outNames.push_back(prefix + "activated-first");
    }
    std::vector<int> ids = inXmlIds;
    const std::size_t offset = activation ? s : 0;
    const std::size_t stride = activation ? 3 : 2;
    // An undeclared id must stay -1 in the later slots too; plain addition would turn -1 into
    // parameter 0 for slot 1.
    const auto shifted = [](int inId, std::uint32_t inBy) { return inId < 0 ? -1 : inId + static_cast<int>(inBy); };
    // Slot 0 is the declared ids themselves, so expansion starts at 1. Slots form the outer loop
    // and destinations the inner one, an order SlotParamId relies on. The parameters of successive
    // slots must have consecutive ids: a first amount of 20 gives 21 for slot 1.
    for (std::uint32_t j = 1; j < inSlotCount; ++j)
        for (std::size_t d = 0; d < n; ++d)
        {
            const std::size_t x = offset + d * stride;
            const std::string prefix = "dest" + std::to_string(d) + "-";
            const std::string number = std::to_string(j);
            ids.push_back(shifted(inXmlIds[x], j));
            outNames.push_back(prefix + "INTERNAL-amount-" + number);
            ids.push_back(shifted(inXmlIds[x + 1], j));
            outNames.push_back(prefix + "INTERNAL-src-" + number);
            if (activation)
            {
                ids.push_back(shifted(inXmlIds[x + 2], j));
                outNames.push_back(prefix + "INTERNAL-bypass-" + number);
            }
        }
    return ids;
}

namespace
{
// Lets the constructor compute the ids inside its base initializer, before any member exists; the
// names are discarded here and built again in the body. A wrong id count therefore throws before
// the view is constructed.
std::vector<int> SlotIds(const std::vector<int>& inXmlIds, std::uint32_t inDestCount, std::uint32_t inSourceCount,
                         std::uint32_t inSlotCount)
{
    std::vector<std::string> names;
    return ModulationSlotsParamController::GetParamAttributesWithExpectedNames(inXmlIds, inDestCount, inSourceCount,
                                                                               inSlotCount, names);
}
} // namespace

ModulationSlotsParamController::ModulationSlotsParamController(IViewControllerGenerator* inGenerator,
                                                               SmartComponent* inOwner,
                                                               const std::vector<int>& inXmlIds,
                                                               std::uint32_t inDestCount, std::uint32_t inSourceCount,
                                                               std::uint32_t inSlotCount)
    : IViewControlled(inGenerator, SlotIds(inXmlIds, inDestCount, inSourceCount, inSlotCount), inOwner),
      mSlotDestCount(inDestCount), mSlotSourceCount(inSourceCount), mSlotCount(inSlotCount),
      mHasActivation(inXmlIds.size() == std::size_t{inSourceCount} + 3 * std::size_t{inDestCount})
{
    mOwner = inOwner;
    GetParamAttributesWithExpectedNames(inXmlIds, inDestCount, inSourceCount, inSlotCount, mExpectedNames);
    for (const ParamControllerEntry& entry : GetEntries())
        mParameterIds.push_back(entry.mParamId);
    const std::string name = inOwner != nullptr ? inOwner->getName().toStdString() : std::string();
    // Covers the declared ids alone; those added for later slots are derived from them.
    for (std::size_t i = 0; i < inXmlIds.size(); ++i)
        CheckRequiredParameterOf(name, i);
}

int ModulationSlotsParamController::SlotParamId(std::uint32_t inDest, std::uint32_t inSlot, Field inField) const
{
    if (inField == kOnOff && !mHasActivation)
        return -1;
    const std::size_t stride = mHasActivation ? 3 : 2;
    const std::size_t offset = mHasActivation ? mSlotSourceCount : 0;
    // With 4 sources, 2 destinations and activation, destination 1 in slot 1 starts at 4 + (1 + 1
    // * 2) * 3 = 13. The field is added as an offset, so its values must follow the list order.
    // inDest must be below the destination count, since just the end of the list is checked here.
    const std::size_t position = offset + (std::size_t{inDest} + std::size_t{inSlot} * mSlotDestCount) * stride +
                                 static_cast<std::size_t>(inField);
    return position < mParameterIds.size() ? mParameterIds[position] : -1;
}

int ModulationSlotsParamController::SourceActivatedId(std::uint32_t inSource) const
{
    // The source switches lead the list, so the source index is also the position, but they exist
    // only in the layout with activation.
    if (!mHasActivation || inSource >= mSlotSourceCount || inSource >= mParameterIds.size())
        return -1;
    return mParameterIds[inSource];
}

// Keeps the local id copy in step with the entries; SlotParamId and SourceActivatedId answer from
// it, so they report the new id after a rebind.
void ModulationSlotsParamController::OnParameterMappingChanged(int inIndex, int inParamId)
{
    if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mParameterIds.size())
        mParameterIds[static_cast<std::size_t>(inIndex)] = inParamId;
}

// -- Dense matrix ---------------------------------------------------------------------------------

const std::vector<std::string>& ModulationMatrixParamController::ExpectedNames()
{
    // The order is significant, because IdAt uses a Position directly as an index. Inserting a
    // name means changing the positions with it.
    static const std::vector<std::string> names = {
        "first-amount",    "first-activated", "first-curve",    "first-source-activated",   "first-min-range",
        "first-max-range", "dest-names",      "preset-loading", "__internal-param-getter__"};
    return names;
}

ModulationMatrixParamController::ModulationMatrixParamController(IViewControllerGenerator* inGenerator,
                                                                 SmartComponent* inOwner,
                                                                 const ParametersAttributes& inRecord,
                                                                 std::uint32_t inDestCount, std::uint32_t inSourceCount)
    : ViewControlledWithParamList(inGenerator, inOwner, ExpectedNames(), inRecord), mMatrixDestCount(inDestCount),
      mMatrixSourceCount(inSourceCount)
{
}

int ModulationMatrixParamController::IdAt(Position inPosition) const
{
    const auto index = static_cast<std::size_t>(inPosition);
    return index < mParameterIds.size() ? mParameterIds[index] : -1;
}

// Destination-major: all sources of destination 0 come first. With 4 sources and base 100, source
// 2 on destination 3 is 100 + 2 + 4 * 3 = 114. An unbound base returns -1 silently, while an index
// out of range is also logged.
int ModulationMatrixParamController::GetParamId(int inBase, std::uint32_t inSource, std::uint32_t inDest) const
{
    if (inBase == -1)
        return -1;
    if (inSource >= mMatrixSourceCount)
    {
        CLog::Write("param", kLogError, "ModulationMatrixParamController: out of range src index.");
        return -1;
    }
    if (inDest >= mMatrixDestCount)
    {
        CLog::Write("param", kLogError, "ModulationMatrixParamController: out of range dest index.");
        return -1;
    }
    return inBase + static_cast<int>(inSource + mMatrixSourceCount * inDest);
}

void ModulationMatrixParamController::UpdateViewFromModel(int inParamId)
{
    const int loading = IdAt(kPresetLoading);
    // The -1 test keeps an undeclared loading parameter from matching an update that carries -1.
    // The normalized value counts as on above 0.5, and a missing controller reads as off.
    if (loading != -1 && loading == inParamId)
        OnPresetLoading(ModulationParams::Value(*this, loading, 0.0f) > 0.5f);
}

} // namespace Vorlake::JuceVorlakeLib
