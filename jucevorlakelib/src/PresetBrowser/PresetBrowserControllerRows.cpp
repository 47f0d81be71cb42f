// The preset rows of the browser controller, in the preset database: saving
// and import add rows, the unique-name rules, the menus and look-ups read them.
#include "PresetBrowser/PresetBrowserController.h"

#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace Vorlake::JuceVorlakeLib
{

namespace
{

// Gives the last write time in whole seconds since the system clock's epoch. The file clock may
// count from another epoch, so its value is converted first. A file whose time cannot be read, for
// instance a missing one, gets the current time and not an error.
std::int64_t FileTimeOf(const std::filesystem::path& inPath)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(inPath, error);
    if (error)
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const auto system = std::chrono::file_clock::to_sys(written);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

} // namespace

void PresetBrowserController::AddInstrumentVariationRows()
{
    // Until the population of the preset folders writes them itself.
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    try
    {
        // The whole set is built before the model is called: std::stoul throws on a key that does
        // not start with a number, and then no rows are added at all and the message is logged.
        // The set also drops repeated keys.
        std::set<std::uint32_t> instruments;
        for (const std::string& key : model->GetInstrumentKeys())
            instruments.insert(static_cast<std::uint32_t>(std::stoul(key)));
        model->AddInstrumentsAndVariations(instruments);
    }
    catch (const std::exception& error)
    {
        CLog::Write("database", kLogError, "[PresetBrowserController] ", error.what());
    }
}

// Treats the bytes of mDatabasePath as UTF-8 by way of char8_t. A path made from a plain
// std::string would be read in the system's own narrow encoding, which on Windows need not be
// UTF-8.
std::filesystem::path PresetBrowserController::GetDatabaseFilePath() const
{
    return std::filesystem::path(std::u8string(mDatabasePath.begin(), mDatabasePath.end()));
}

// Writes the preset's row and then its characteristic links, and returns the row's key, or 0
// without a usable model. With inUseTransaction false no transaction is opened here, so grouping
// the writes is up to the caller.
std::int64_t PresetBrowserController::AddPresetToDatabase(const PresetDataId& inId, const std::filesystem::path& inPath,
                                                          std::int64_t inFileTime, bool inUseTransaction)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return 0;
    // An inFileTime of 0 means that the caller has no time at hand, and the file is asked instead.
    const std::int64_t fileTime = inFileTime != 0 ? inFileTime : FileTimeOf(inPath);
    // Declared outside the condition so that it lives to the end of the function and covers both
    // the row and its links.
    std::optional<ScopedTransaction> transaction;
    if (inUseTransaction)
        transaction.emplace(model->GetDatabase());
    // The system's bytes of the path: names need not be valid UTF-8.
    const int key = model->AddOrUpdatePreset(inId, inPath.string(), static_cast<std::uint64_t>(fileTime));
    // The links need the key of an existing row, so a key of 0 skips them.
    if (key != 0)
    {
        auto characteristics = model->GetCharacteristics();
        model->LinkPresetToCharacteristics(inId.mCharacteristics, key, characteristics);
    }
    if (transaction)
        transaction->Commit();
    return key;
}

// Works in two passes: the first reads one row per preset in key order, the second adds the
// characteristics to the rows already built. Without a usable model the list is empty.
std::vector<PresetDatabaseRow> PresetBrowserController::ReadPresetRows() const
{
    std::vector<PresetDatabaseRow> rows;
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return rows;
    Database& database = model->GetDatabase();
    // Outer joins: a row lacking a catalogue value is still a preset of the menus.
    std::vector<PresetDataId> ids;
    // Runs parallel to ids: the loop below pairs both by index, so each database row must add
    // exactly one entry to each of them.
    std::vector<std::pair<std::int64_t, std::string>> keysAndPaths;
    database.query(std::string("SELECT ") + PresetBrowserModel::kPresetSelectList +
                       ", pi.file_path FROM Preset_Id pi LEFT JOIN Instruments i ON i.key_id = pi.instrument_key "
                       "LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT JOIN Subtypes_V2 st ON st.key_id = "
                       "pi.subtype_v2 LEFT JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT JOIN Packs "
                       "p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist ORDER BY pi.key_id",
                   {}, [&](int inCount, char** inValues, char** inNames) {
                       PresetBrowserModel::ReadPresetRow(&ids, inCount, inValues, inNames);
                       // A NULL or absent column becomes an empty string, as building a
                       // std::string from a null pointer is not allowed.
                       const auto text = [&](int inColumn) {
                           return inColumn < inCount && inValues[inColumn] != nullptr ? std::string(inValues[inColumn])
                                                                                      : std::string();
                       };
                       // The key must be column 0 of kPresetSelectList and the path column 18,
                       // right behind the list's columns 0 to 17. Adding or removing a column
                       // there shifts the path, and this index has to change with it.
                       keysAndPaths.emplace_back(std::atoll(text(0).c_str()), text(18));
                   });
    std::map<std::int64_t, std::size_t> byKey;
    rows.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        PresetDatabaseRow row;
        row.mKey = keysAndPaths[i].first;
        // ids[i] is moved from here, so the save time and the visibility below are read from
        // row.mId.
        row.mId = std::move(ids[i]);
        row.mPath = std::filesystem::path(keysAndPaths[i].second);
        row.mFileTime = static_cast<std::int64_t>(row.mId.mSaveTime);
        row.mVisible = row.mId.mPlaylistPreset == 0;
        // The size before push_back is the index the row is about to get: the third row is stored
        // under 2. Indexes are kept so that the second query can find a row by its preset key.
        byKey[row.mKey] = rows.size();
        rows.push_back(std::move(row));
    }
    database.query(
        "SELECT pc.preset_key, ct.name, c.name FROM Preset_Characteristics pc INNER JOIN Characteristics "
        "c ON c.key_id = pc.characteristic_key LEFT JOIN Characteristics_Types ct ON ct.key_id = "
        "c.type_key ORDER BY pc.key_id",
        {}, [&](int inCount, char** inValues, char**) {
            // Links without a preset key or a characteristic name are skipped. A characteristic
            // without a type is kept under the empty type name, and links to presets that the
            // first query did not deliver are ignored.
            if (inCount < 3 || inValues[0] == nullptr || inValues[2] == nullptr)
                return;
            const auto found = byKey.find(std::atoll(inValues[0]));
            if (found != byKey.end())
                rows[found->second].mId.mCharacteristics[inValues[1] != nullptr ? inValues[1] : ""].push_back(
                    inValues[2]);
        });
    return rows;
}

// Also false when there is no usable model, so false alone does not prove that the name is free.
// The name is bound as a value, so quotes in it need no escaping.
bool PresetBrowserController::PackExists(const std::string& inName)
{
    PresetBrowserModel* model = GetUsableModel();
    return model != nullptr &&
           model->GetDatabase().executeInt("SELECT COUNT(*) FROM Packs WHERE name = ?", {inName}) > 0;
}

bool PresetBrowserController::PresetExistsInBank(const PresetDataId& inId, bool inSameFactory)
{
    PresetBrowserModel* model = GetUsableModel();
    return model != nullptr && model->PresetExistsInPack(inId, inSameFactory);
}

bool PresetBrowserController::PresetNameExists(const std::string& inName)
{
    // A name is taken when the last preset of that name has a file: a row
    // without one stands for no file the save could overwrite.
    PresetBrowserModel* model = GetUsableModel();
    return model != nullptr &&
           !model->GetDatabase().executeText("SELECT file_path FROM Preset_Id WHERE name = ?", {inName}).empty();
}

// The path is cleared first, so without a usable model the caller gets an empty path and not
// whatever the variable held before.
void PresetBrowserController::GetPresetFilePath(std::filesystem::path& outPath, const PresetDataId& inId,
                                                bool inSameFactory)
{
    outPath.clear();
    if (PresetBrowserModel* model = GetUsableModel())
        outPath = std::filesystem::path(model->GetPresetFilePath(inId, inSameFactory));
}

// Counts the request before passing it on to the overload with two arguments. A forced call raises
// both counters, so the forced ones are a part of the total.
void PresetBrowserController::UpdateSmartFilledControllers(bool inForce)
{
    ++mSmartFilterUpdates;
    if (inForce)
        ++mForcedSmartFilterUpdates;
    UpdateSmartFilledControllers(inForce, false);
}

} // namespace Vorlake::JuceVorlakeLib
