#include "VST3/WellKnownParamIds.h"

#include "Params/ParameterDescriptors.h"
#include "Preset/InstrumentCatalog.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <utility>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr std::string_view kMidiControllerRowNames[kMidiControllerRowCount] = {
    "VST3_PitchBend",          "VST3_AfterTouch",       "VST3_CtrlSustainOnOff", "VST3_CtrlSustenutoOnOff",
    "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression",   "VST3_CtrlModWheel",     "VST3_CtrlBreath",
    "VST3_CtrlAllNotesOff",    "VST3_CtrlAllSoundsOff", "VST3_CtrlOmniModeOff",  "VST3_CtrlOmniModeOn",
    "VST3_CtrlPolyModeOnOff",  "VST3_CtrlPolyModeOn"};

constexpr std::uint32_t kCompanionCatalogueEntry = 60;
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

// The plug-in's MIDI configuration manager as a preference reader: parameter
// names of the file resolve to the part instrument's parameter indexes.
class MidiConfigManagerPreferences final : public IMidiPreferenceConfig
{
public:
    explicit MidiConfigManagerPreferences(std::uint32_t inPartInstrumentId) : mPartInstrumentId(inPartInstrumentId) {}

    bool LoadMIDIConfigs(const std::string& inPath, bool inFactory) override
    {
        const std::uint32_t instrument = mPartInstrumentId;
        return mManager.LoadMidiConfigs(inPath, inFactory, [instrument](const std::string& inName) {
            const auto [index, found] = FindParamIdByName(instrument, inName);
            return found ? static_cast<std::int32_t>(index) : std::int32_t(-1);
        });
    }
    void SelectCurrentConfigOfController() override
    {
        // The file's own default configuration gives way to the one kept for
        // the manager's controller (a fresh manager: the generic one), else
        // that controller's default; a name no list holds leaves the first.
        mManager.SelectMidiConfigForController(mManager.GetCurrentFallbackMidiConfigName());
    }
    std::int32_t FindAssignment(std::int32_t inController, std::int32_t inChannel) const override
    {
        return mManager.GetAssignedParamId(inController, inChannel);
    }

private:
    std::uint32_t mPartInstrumentId;
    MidiConfigManager mManager;
};

bool CanOpenForReading(const std::string& inPath)
{
    return IsReadableDataFile(std::filesystem::u8path(inPath), "midi");
}

std::optional<std::uint32_t> ToId(std::int64_t inEntry)
{
    if (inEntry < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(inEntry);
}

} // namespace

std::string_view GetMidiControllerRowName(std::uint32_t inRow)
{
    return inRow < kMidiControllerRowCount ? kMidiControllerRowNames[inRow] : std::string_view();
}

std::string GetMidiControllerName(std::uint32_t inRow, std::uint32_t inColumn)
{
    const std::string row(GetMidiControllerRowName(inRow));
    if (inColumn == 0)
        return row;
    return "Channel" + std::to_string(inColumn) + "_" + row;
}

MidiPreferenceSources MidiPreferenceSources::Default()
{
    MidiPreferenceSources sources;
    sources.mProgramDataFolder = Resources::GetInstance()->GetProgramDataFolder();
    sources.mCompanionFullName = JuceVorlakeLib::InstrumentCatalog::GetFullName(kCompanionCatalogueEntry, false);
    sources.mMakeConfig = [](std::uint32_t inPartInstrumentId) -> std::unique_ptr<IMidiPreferenceConfig> {
        return std::make_unique<MidiConfigManagerPreferences>(inPartInstrumentId);
    };
    return sources;
}

// -- WellKnownParamIds ---------------------------------------------------------------------------

WellKnownParamIds::WellKnownParamIds(std::int32_t inSetIndex) : mSetIndex(inSetIndex)
{
    mMidiControllerIds.fill(std::nullopt);
}

std::optional<std::int32_t>& WellKnownParamIds::MidiEntry(std::uint32_t inRow, std::uint32_t inColumn,
                                                          std::uint32_t inSlot)
{
    return mMidiControllerIds[(inSlot * kMidiControllerRowCount + inRow) * kMidiControllerColumnCount + inColumn];
}

void WellKnownParamIds::ClearMidiControllerIds(std::uint32_t inSlot)
{
    for (std::uint32_t row = 0; row < kMidiControllerRowCount; ++row)
        for (std::uint32_t column = 0; column < kMidiControllerColumnCount; ++column)
            MidiEntry(row, column, inSlot).reset();
}

void WellKnownParamIds::FillForInstrument(std::uint32_t inInstrumentId, std::uint32_t inSlot)
{
    if (inSlot >= kWellKnownSlotCount)
        return;
    FillReservedParamIds(inInstrumentId, mIds, inSlot);
    if (inSlot != 0)
        return;
    if (inInstrumentId == 0)
        ClearMidiControllerIds(inSlot);
    else
        FillMidiControllerIds(inInstrumentId, inSlot);
}

void WellKnownParamIds::FillMidiControllerIds(std::uint32_t inInstrumentId, std::uint32_t inSlot)
{
    if (inSlot >= kWellKnownSlotCount)
        return;
    for (std::uint32_t row = 0; row < kMidiControllerRowCount; ++row)
        for (std::uint32_t column = 0; column < kMidiControllerColumnCount; ++column)
        {
            const auto [id, found] = FindSlotParamIdByName(inInstrumentId, inSlot, GetMidiControllerName(row, column));
            auto& entry = MidiEntry(row, column, inSlot);
            if (found)
                entry = static_cast<std::int32_t>(id);
            else
                entry.reset();
        }
}

void WellKnownParamIds::FillMidiControllerIdsFromPreferences(std::uint32_t inMainInstrumentId,
                                                             std::uint32_t inPartInstrumentId, std::uint32_t inSlot,
                                                             const std::string& inPartFullName,
                                                             const MidiPreferenceSources& inSources)
{
    if (inSlot == 0 || inSlot >= kWellKnownSlotCount)
        return;

    // The user's own file first, then the instrument's factory file, then the
    // one shipped with the companion preset product.
    const std::string maker = inSources.mProgramDataFolder + "/Vorlake/";
    const std::pair<std::string, bool> candidates[] = {
        {maker + inPartFullName + "/tmp/plugin.prefmidi.xml", false},
        {maker + inPartFullName + "/resources/plugin.prefmidi.xml", true},
        {maker + inSources.mCompanionFullName + "/resources/" + inPartFullName + "/resources/plugin.prefmidi.xml",
         true},
    };
    std::unique_ptr<IMidiPreferenceConfig> config;
    if (inSources.mMakeConfig)
        config = inSources.mMakeConfig(inPartInstrumentId);
    if (config)
    {
        for (const auto& [path, factory] : candidates)
            if (CanOpenForReading(path))
            {
                if (!config->LoadMIDIConfigs(path, factory))
                    CLog::Write("midi", kLogWarning, "MIDI preferences not read from ", path);
                break;
            }
        config->SelectCurrentConfigOfController();
    }

    const InstrumentParamDesc* main = FindInstrumentParamDesc(inMainInstrumentId);
    for (std::uint32_t row = 0; row < kMidiControllerRowCount; ++row)
        for (std::uint32_t column = 0; column < kMidiControllerColumnCount; ++column)
        {
            auto& entry = MidiEntry(row, column, inSlot);
            entry.reset();
            const std::string name = GetMidiControllerName(row, column);
            const auto [partId, partFound] = FindSlotParamIdByName(inPartInstrumentId, inSlot, name);
            if (partFound)
            {
                entry = static_cast<std::int32_t>(partId);
                continue;
            }
            const auto [mainIndex, mainFound] = FindParamIdByName(inMainInstrumentId, name);
            if (!mainFound || main == nullptr || !config)
                continue;
            std::optional<std::int32_t> controller;
            for (const auto& [number, params] : main->mMidiControllerParams)
                if (!params.empty() && params.front().has_value() && *params.front() == mainIndex)
                {
                    controller = number;
                    break;
                }
            if (!controller)
                continue;
            const std::int32_t index = config->FindAssignment(*controller, 0);
            if (index < 0 || IsParamIndexOutOfRange(inPartInstrumentId, static_cast<std::uint32_t>(index), true))
                continue;
            entry = static_cast<std::int32_t>(ParamId::Compose(inSlot, static_cast<std::uint32_t>(index), false).Raw());
        }
}

std::optional<std::uint32_t> WellKnownParamIds::GetIdA(std::uint32_t inIndex, std::uint32_t inSlot) const
{
    return mIds.Get(ReservedGroup::kGlobal, inIndex, inSlot);
}

std::optional<std::uint32_t> WellKnownParamIds::GetIdB(std::uint32_t inIndex, std::uint32_t inSlot) const
{
    return mIds.Get(ReservedGroup::kVst, inIndex, inSlot);
}

std::optional<std::uint32_t> WellKnownParamIds::GetIdC(std::uint32_t inIndex, std::uint32_t inSlot) const
{
    return mIds.Get(ReservedGroup::kInternal, inIndex, inSlot);
}

std::optional<std::uint32_t> WellKnownParamIds::GetMidiControllerId(std::uint32_t inRow, std::uint32_t inColumn,
                                                                    std::uint32_t inSlot) const
{
    if (inSlot >= kWellKnownSlotCount || inRow >= kMidiControllerRowCount || inColumn >= kMidiControllerColumnCount)
        return std::nullopt;
    const auto& entry =
        mMidiControllerIds[(inSlot * kMidiControllerRowCount + inRow) * kMidiControllerColumnCount + inColumn];
    if (!entry)
        return std::nullopt;
    return ToId(static_cast<std::uint32_t>(*entry));
}

void WellKnownParamIds::SwapSlot(WellKnownParamIds& ioOther, std::uint32_t inSlot)
{
    if (inSlot >= kWellKnownSlotCount)
        return;
    mIds.SwapSlot(ioOther.mIds, inSlot);
    for (std::uint32_t row = 0; row < kMidiControllerRowCount; ++row)
        for (std::uint32_t column = 0; column < kMidiControllerColumnCount; ++column)
            std::swap(MidiEntry(row, column, inSlot), ioOther.MidiEntry(row, column, inSlot));
}

// -- WellKnownParamIdSets ------------------------------------------------------------------------

void WellKnownParamIdSets::SwapSlotParamIds(std::uint32_t inSlot, bool inSwap)
{
    if (inSwap)
        mParamIdSets[0].SwapSlot(mParamIdSets[1], inSlot);
}

WellKnownParamIdSets::NameResolver WellKnownParamIdSets::MakeSlotNameResolver(
    std::uint32_t inSlot, std::function<std::uint32_t(std::int32_t, std::uint32_t)> inSlotInstrument) const
{
    return [this, inSlot, slotInstrument = std::move(inSlotInstrument)](const std::string& inName) {
        const std::int32_t set = GetActiveParamIdSet() == 1 ? 1 : 0;
        const auto [id, found] = FindSlotParamIdByName(slotInstrument(set, inSlot), inSlot, inName);
        return found ? id : kNoId;
    };
}

WellKnownParamIdSets::NameResolver WellKnownParamIdSets::MakeInstrumentNameResolver(const std::uint32_t& inInstrumentId,
                                                                                    const std::uint32_t& inSlot)
{
    return [&inInstrumentId, &inSlot](const std::string& inName) {
        const auto [id, found] = FindSlotParamIdByName(inInstrumentId, inSlot, inName);
        return found ? id : kNoId;
    };
}

} // namespace Vorlake::WrapperLib
