// Look-ups of single presets and of the characteristic lists for the views,
// the save rules and the remote console.
#include "PresetBrowser/PresetBrowserController.h"

#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetTaxonomy.h"

#include <algorithm>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// The inner joins drop a preset whose instrument, type, subtype, designer or pack key has no
// catalogue row, so a look-up does not find it. The left join keeps a preset without an artist,
// with null artist columns.
constexpr const char* kInfoJoins =
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER "
    "JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = "
    "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist ";

// The catalogue indexes of the effect instruments, whose presets the
// characteristic lists leave out.
std::string EffectInstruments()
{
    std::string list;
    // The comma goes before every index but the first: 3 and 8 give "3,8". No indexes give an
    // empty text, and SQLite takes the resulting "NOT IN ()" as true for every row.
    for (const std::uint32_t index : InstrumentCatalog::GetEffectIndices())
        list += (list.empty() ? "" : ",") + std::to_string(index);
    return list;
}
} // namespace

// Types come in the map's key order, names in their list's order. A name filed under two types
// comes out twice: {A: [x, y], B: [x]} gives x, y, x.
std::vector<std::string> FlattenNameLists(const std::map<std::string, std::vector<std::string>>& inNameLists)
{
    std::vector<std::string> names;
    for (const auto& [type, list] : inNameLists)
        names.insert(names.end(), list.begin(), list.end());
    return names;
}

// Sound design mode replaces the caller's map. Otherwise names are added to it, and the query
// appends without looking for duplicates, so pass an empty map, as GetAllCharacteristicNames does.
void PresetBrowserController::GetCharacteristicsByType(NameLists& outNamesByType)
{
    const PresetListTable& taxonomy = PresetCharacteristics();
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
    {
        outNamesByType = NameLists(taxonomy.begin(), taxonomy.end());
        return;
    }
    // Only characteristics linked to a preset of a non-effect instrument come back, and DISTINCT
    // reduces their one row per preset to one per name and type. The comparison with 'Vintage
    // Factory' yields 1 or 0, so DESC puts that name first; the rest follow without regard to
    // case. With no database the taxonomy alone fills the map.
    if (Database* database = GetFilterDatabase())
        database->query(
            "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
            "c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id INNER JOIN Preset_Id "
            "pi ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = pi.instrument_key  WHERE i.key_id "
            " NOT IN (" +
                EffectInstruments() + ") ORDER BY c.name == 'Vintage Factory' DESC, LOWER(c.name) ASC",
            {}, [&outNamesByType](int inCount, char** inValues, char**) {
                if (inCount >= 2 && inValues[0] != nullptr && inValues[1] != nullptr)
                    outNamesByType[inValues[1]].emplace_back(inValues[0]);
            });
    // Taxonomy names that the query did not give go to the end of their type's list, unsorted: a
    // database list of Warm, Zap and a taxonomy list of Bright, Warm give Warm, Zap, Bright.
    for (const auto& [type, names] : taxonomy)
        for (const std::string& name : names)
        {
            // The subscript also creates the list of a type that no preset uses yet. The search
            // below compares exact text, so names differing in case both stay.
            std::vector<std::string>& list = outNamesByType[type];
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
        }
}

std::vector<std::string> PresetBrowserController::GetAllCharacteristicNames()
{
    NameLists namesByType;
    GetCharacteristicsByType(namesByType);
    return FlattenNameLists(namesByType);
}

// The condition is pasted into the statement as it stands: keep it fixed SQL with a ? for each
// value, and pass the values in the same order through inValues. An empty condition reads every
// preset and the last row wins.
PresetDataId PresetBrowserController::GetPresetInfo(const std::string& inCondition, const SqlValues& inValues)
{
    PresetDataId info;
    Database* database = GetFilterDatabase();
    if (database == nullptr)
        return info;
    std::vector<PresetDataId> rows;
    // Each row overwrites this, so it ends with the first column of the last row, the end that
    // rows.back() takes too. The select list must therefore begin with the preset's key, which the
    // two later queries need.
    std::string key;
    database->query(std::string("SELECT ") + PresetBrowserModel::kPresetSelectList + " FROM Preset_Id pi " +
                        kInfoJoins + (inCondition.empty() ? "" : " WHERE " + inCondition),
                    inValues, [&](int inCount, char** inValues, char** inNames) {
                        PresetBrowserModel::ReadPresetRow(&rows, inCount, inValues, inNames);
                        key = inCount >= 1 && inValues[0] != nullptr ? inValues[0] : "";
                    });
    if (!rows.empty())
        info = rows.back();
    // The row holds the variation's key: the identity takes its index.
    info.mVariation = database->executeInt("SELECT variation_idx FROM Variations WHERE key_id = ?", {info.mVariation});
    // Empty when no row matched or its first column was null. The return has to come before
    // std::stoll, which throws on an empty text.
    if (key.empty())
        return info;
    // Emptied first because the callback appends: the lists then hold the linked characteristics
    // and nothing that was there before.
    info.mCharacteristics.clear();
    database->query("SELECT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
                    "c.type_key  WHERE c.key_id IN (SELECT Characteristic_key FROM Preset_Characteristics WHERE "
                    "preset_key = ?)",
                    {std::stoll(key)}, [&info](int inCount, char** inValues, char**) {
                        if (inCount >= 2 && inValues[0] != nullptr && inValues[1] != nullptr)
                            info.mCharacteristics[inValues[1]].emplace_back(inValues[0]);
                    });
    info.mMetadata.clear();
    // A null value is kept as an empty text, while a row with a null name is skipped.
    database->query("SELECT name,value FROM Preset_Metadata WHERE preset_key = ?", {std::stoll(key)},
                    [&info](int inCount, char** inValues, char**) {
                        if (inCount >= 2 && inValues[0] != nullptr)
                            info.mMetadata[inValues[0]] = inValues[1] != nullptr ? inValues[1] : "";
                    });
    return info;
}

PresetDataId PresetBrowserController::GetPresetInfoByKey(int inKey)
{
    return GetPresetInfo("pi.key_id = ?", {inKey});
}

// Paths are compared as text, so the argument gets the same normalization that UpdateTimeLastOpen
// applies before it searches file_path.
PresetDataId PresetBrowserController::GetPresetInfoByPath(const std::string& inPath)
{
    return GetPresetInfo("pi.file_path = ?", {NormalizePresetPath(PresetPathFromUtf8(inPath), true)});
}

// Composes the path without checking that the file exists. The folder comes from the manager's
// controller, or from the presets root if there is none, while the instrument and preset name are
// this controller's own. With the database in /presets, instrument X and default preset Y, the
// result is /presets/X/Factory/Factory/Y, matching the two folder levels that processPresetsFiles
// walks below an instrument.
std::string PresetBrowserController::GetDefaultPresetPath()
{
    PresetBrowserController* holder =
        mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
    const std::filesystem::path base = holder != nullptr ? PresetPathFromUtf8(holder->GetDatabasePath()).parent_path()
                                                         : PresetPathFromUtf8(GetPresetsRootFolder());
    return PresetPathToUtf8(
        base / PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(mInstrumentId), true)) /
        "Factory" / "Factory" / PresetPathFromUtf8(GetDefaultPresetName()));
}

} // namespace Vorlake::JuceVorlakeLib
