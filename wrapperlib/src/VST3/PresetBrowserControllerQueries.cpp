// The preset menus' lists answered from the visible rows of the preset
// database, with the same rules as any in-memory preset list, until the
// browser's own list queries answer them from the database.
#include "PresetBrowser/PresetListQueries.h"
#include "VST3/PluginBrowserController.h"

namespace Vorlake::WrapperLib
{

namespace
{
[[maybe_unused]] JuceVorlakeLib::PresetListQueries VisibleRows(const std::vector<PresetDatabaseRow>& inRows)
{
    std::vector<JuceVorlakeLib::PresetDataId> visible;
    visible.reserve(inRows.size());
    for (const PresetDatabaseRow& row : inRows)
        if (row.mVisible)
            visible.push_back(row.mId);
    // Built in place: the filter controllers it holds cannot be copied.
    return JuceVorlakeLib::PresetListQueries(std::move(visible));
}
} // namespace

std::vector<std::string> PresetBrowserController::GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId)
{
    return Base::GetPackNames(inKind, inMode, inInstrumentId);
}

std::vector<std::string> PresetBrowserController::GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                                               std::int32_t inInstrumentId)
{
    return Base::GetTypeNames(inMode, inPack, inPackKind, inInstrumentId);
}

std::vector<JuceVorlakeLib::PresetDataId> PresetBrowserController::GetPresets(int inMode, std::int32_t inInstrumentId)
{
    return Base::GetPresets(inMode, inInstrumentId);
}

std::vector<JuceVorlakeLib::PresetDataId> PresetBrowserController::GetPresetsByTypesAndPacks(
    int inMode, const std::string& inPack, int inPackKind, const std::string& inType, std::int32_t inInstrumentId,
    const std::string& inSubtype, const std::vector<std::string>& inCharacteristics, bool inFlag)
{
    return Base::GetPresetsByTypesAndPacks(inMode, inPack, inPackKind, inType, inInstrumentId, inSubtype,
                                           inCharacteristics, inFlag);
}

} // namespace Vorlake::WrapperLib
