// The preset rows of the stand-in browser controller: saving and import add
// rows, the unique-name rules and look-ups read them.
#include "VST3/ControllerStandIns.h"

#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace Vorlake::WrapperLib
{

namespace
{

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

bool SamePreset(const JuceVorlakeLib::PresetDataId& inRow, const JuceVorlakeLib::PresetDataId& inId, bool inSameFactory)
{
    return inRow.mName == inId.mName && inRow.mInstrumentId == inId.mInstrumentId && inRow.mPack == inId.mPack &&
           (!inSameFactory || inRow.mFactory == inId.mFactory);
}

} // namespace

PresetBrowserController::PresetBrowserController(std::string inDatabasePath, std::vector<std::string> inInstrumentNames)
    : mDatabasePath(std::move(inDatabasePath)), mInstrumentNames(std::move(inInstrumentNames))
{
    if (mDatabasePath.empty())
        return;
    // The plug-in plays without its preset database: a file that cannot be
    // opened, or an instrument the catalogue rejects, is reported here and
    // initialisation goes on.
    try
    {
        mModel = std::make_unique<JuceVorlakeLib::PresetBrowserModel>(mDatabasePath, mInstrumentNames);
    }
    catch (const std::exception& error)
    {
        CLog::Write("database", kLogError, "[PresetBrowserController] ", error.what());
    }
}

PresetBrowserController::~PresetBrowserController() = default;

std::filesystem::path PresetBrowserController::GetDatabaseFilePath() const
{
    return std::filesystem::path(std::u8string(mDatabasePath.begin(), mDatabasePath.end()));
}

JuceVorlakeLib::PresetBrowserModel* PresetBrowserController::GetUsableModel() const
{
    return mModel && mModel->IsUsable() ? mModel.get() : nullptr;
}

std::int64_t PresetBrowserController::AddPresetToDatabase(const JuceVorlakeLib::PresetDataId& inId,
                                                          const std::filesystem::path& inPath, std::int64_t inFileTime,
                                                          bool inUseTransaction)
{
    const std::int64_t fileTime = inFileTime != 0 ? inFileTime : FileTimeOf(inPath);
    std::int64_t key = 0;
    if (JuceVorlakeLib::PresetBrowserModel* model = GetUsableModel())
    {
        std::optional<JuceVorlakeLib::ScopedTransaction> transaction;
        if (inUseTransaction)
            transaction.emplace(model->GetDatabase());
        // The system's bytes of the path: names need not be valid UTF-8.
        key = model->AddOrUpdatePreset(inId, inPath.string(), static_cast<std::uint64_t>(fileTime));
        if (key != 0)
        {
            auto characteristics = model->GetCharacteristics();
            model->LinkPresetToCharacteristics(inId.mCharacteristics, static_cast<int>(key), characteristics);
        }
        if (transaction)
            transaction->Commit();
    }
    // The menus' lists still read the rows kept here, under the database's keys.
    auto row = std::find_if(mRows.begin(), mRows.end(), [&inPath, &inId](const PresetDatabaseRow& inRow) {
        return inRow.mPath == inPath || SamePreset(inRow.mId, inId, true);
    });
    if (row == mRows.end())
    {
        mRows.push_back(PresetDatabaseRow{key != 0 ? key : mNextKey++, inId, inPath, fileTime, true});
        return mRows.back().mKey;
    }
    row->mId = inId;
    row->mPath = inPath;
    row->mFileTime = fileTime;
    if (key != 0)
        row->mKey = key;
    return row->mKey;
}

bool PresetBrowserController::PackExists(const std::string& inName)
{
    if (JuceVorlakeLib::PresetBrowserModel* model = GetUsableModel())
        return model->GetDatabase().executeInt("SELECT COUNT(*) FROM Packs WHERE name = ?", {inName}) > 0;
    return std::any_of(mRows.begin(), mRows.end(),
                       [&inName](const PresetDatabaseRow& inRow) { return inRow.mId.mPack == inName; });
}

bool PresetBrowserController::PresetExistsInBank(const JuceVorlakeLib::PresetDataId& inId, bool inSameFactory)
{
    if (JuceVorlakeLib::PresetBrowserModel* model = GetUsableModel())
        return model->PresetExistsInPack(inId, inSameFactory);
    return std::any_of(mRows.begin(), mRows.end(), [&inId, inSameFactory](const PresetDatabaseRow& inRow) {
        return inRow.mVisible && SamePreset(inRow.mId, inId, inSameFactory);
    });
}

bool PresetBrowserController::PresetNameExists(const std::string& inName)
{
    if (JuceVorlakeLib::PresetBrowserModel* model = GetUsableModel())
        return model->GetDatabase().executeInt("SELECT COUNT(*) FROM Preset_Id WHERE name = ?", {inName}) > 0;
    return std::any_of(mRows.begin(), mRows.end(),
                       [&inName](const PresetDatabaseRow& inRow) { return inRow.mId.mName == inName; });
}

void PresetBrowserController::GetPresetFilePath(std::filesystem::path& outPath,
                                                const JuceVorlakeLib::PresetDataId& inId, bool inSameFactory)
{
    outPath.clear();
    if (JuceVorlakeLib::PresetBrowserModel* model = GetUsableModel())
    {
        outPath = std::filesystem::path(model->GetPresetFilePath(inId, inSameFactory));
        return;
    }
    const auto row = std::find_if(mRows.begin(), mRows.end(), [&inId, inSameFactory](const PresetDatabaseRow& inRow) {
        return SamePreset(inRow.mId, inId, inSameFactory);
    });
    if (row != mRows.end())
        outPath = row->mPath;
}

void PresetBrowserController::UpdateSmartFilledControllers(bool inForce)
{
    ++mSmartFilterUpdates;
    if (inForce)
        ++mForcedSmartFilterUpdates;
}

void PresetBrowserController::RefreshPresetList(bool /*inFlag*/, bool /*inSecondFlag*/)
{
    ++mPresetListRefreshes;
}

} // namespace Vorlake::WrapperLib
