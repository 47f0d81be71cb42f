#include "Json/TagFile.h"

#include "NameValidator.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Exception.h"
#include "basictools/FileLock.h"
#include "basictools/Log.h"
#include "Json/DefaultTags.h"
#include "Json/JsonRecovery.h"
#include "Json/PresetKeys.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
PresetBrowserModel* UsableModel(PresetBrowserController& inController)
{
    PresetBrowserModel* model = inController.GetUsableModel();
    if (model == nullptr)
        throw std::runtime_error("The preset database is not usable: no tag file can be kept");
    return model;
}

// How long a save waits for another process's save of the same tag (a few
// milliseconds as a rule) before it saves without the lock.
constexpr std::chrono::milliseconds kTagLockWait{5000};

const JsonData::Tag* DefaultTagNamed(const std::string& inName)
{
    const auto& defaults = DefaultTags();
    const auto found = std::find_if(defaults.begin(), defaults.end(),
                                    [&inName](const JsonData::Tag& inTag) { return inTag.name == inName; });
    return found != defaults.end() ? &*found : nullptr;
}

// The tag's own fields as the product keeps them: the defaults where the
// file's do not fit the tag, the version and colour always the product's.
void NormaliseTag(bool inRead, const std::string& inName, const JsonData::Tag& inDefaults, JsonData::Tag& ioData)
{
    const bool keep = inRead && ioData.name == inName && !ioData.display_name.empty() && !ioData.color.empty();
    if (!keep)
        ioData = inDefaults;
    ioData.version = 1;
    ioData.color = inDefaults.color;
}

std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}
} // namespace

TagFile::TagFile(const std::string& inName, PresetBrowserController& inController)
    : JsonFile(&inController, UsableModel(inController)), mFolderText(inController.GetDatabaseFolderText())
{
    const std::filesystem::path file = std::filesystem::path(mFolderText) / "Shared" / "Tags" / (inName + ".json");
    mName = file.stem().string();
    mFilePath = NormalizeDataFilePath(file);
    // Only a default tag's name makes a file: a name with a separator or ".."
    // never reaches the file system.
    if (DefaultTagNamed(inName) == nullptr)
    {
        mName = inName;
        Init();
        return;
    }
    std::string why;
    const FileRead read = ReadJsonFile(mFilePath, mData, why);
    mRead = read == FileRead::Read;
    std::error_code error;
    if (read == FileRead::Damaged && std::filesystem::is_regular_file(file, error))
    {
        mRead = RecoverDamagedFile("tag", why, [this](std::string inText) { return TakeRecovered(std::move(inText)); });
        Init();
        if (!mLeaveFile)
            SerializeJsonFile(mFilePath, mData);
        return;
    }
    Init();
}

std::string TagFile::TakeRecovered(std::string inText)
{
    const JsonData::TagRecovery recovery = JsonData::RecoverTag(std::move(inText));
    // The entries that were read; the tag's own fields from its defaults
    // where they did not read.
    const JsonData::Tag* found = DefaultTagNamed(mName);
    mData = recovery.mTag;
    if (found != nullptr && (!recovery.mFieldsRead || mData.name != mName))
    {
        mData.name = found->name;
        mData.display_name = found->display_name;
        mData.color = found->color;
        mData.idx = found->idx;
    }
    return std::to_string(recovery.mTag.presets.size()) + " of its presets were read back, " +
           std::to_string(recovery.mLostEntries) + " could not be";
}

void TagFile::Init()
{
    const JsonData::Tag* found = DefaultTagNamed(mName);
    if (found == nullptr)
    {
        CLog::Write("init", kLogError, " [TagFile::Init] Failed to init tag ", mName);
        throw CException("Tag " + mName + " not defined.", __FILE__, __LINE__);
    }
    NormaliseTag(mRead, mName, *found, mData);

    mTagKey = mModel->GetTagKey(mData.name);
    // A file nothing could be read of leaves the row as the user last had it.
    if (!mTagKey.empty() && mKeepRows)
        return KeepOpenedRow();
    if (!mTagKey.empty())
        mModel->UpdateTag(mTagKey, mData.name, mData.display_name, mData.idx, mData.show_in_menu, mData.color);
    else
    {
        mModel->InsertTag(mData.name, mData.display_name, mData.idx, mData.show_in_menu, mData.color);
        mTagKey = mModel->GetTagKey(mData.name);
    }
    KeepOpenedRow();
}

std::string TagFile::RelativePath(const std::string& inPresetPath) const
{
    return mModel->GetRelativePresetPath(inPresetPath);
}

std::unordered_map<std::string, std::string> TagFile::CheckPresets()
{
    std::unordered_map<std::string, std::string> keys;
    keys.reserve(mData.presets.size());
    std::vector<JsonData::TagPreset> kept;
    kept.reserve(mData.presets.size());
    const auto stored = PresetKeysBelow(*mModel, mFolderText);
    JsonFileIo::GoneEntries gone;
    for (JsonData::TagPreset& preset : mData.presets)
    {
        // The browser's first version wrote the path without its leading "/":
        // joined as it stands it names no file, and every member of such a
        // tag would be dropped as gone.
        if (!preset.path.empty() && preset.path.front() != '/')
            preset.path.insert(preset.path.begin(), '/');
        const std::string full = mFolderText + preset.path;
        const auto storedKey = stored.find(full);
        std::string key = storedKey != stored.end() ? storedKey->second : std::string();
        std::error_code error;
        if (std::filesystem::exists(full, error))
        {
            keys[preset.path] = std::move(key);
            kept.push_back(std::move(preset));
            continue;
        }
        gone.Add(preset.path);
        if (!key.empty() && mController != nullptr)
            mController->RemoveVanishedPreset(key, full);
    }
    gone.Log("GUI", mFilePath, "[TagFile::CheckPresets] Couldn't find preset key or file : ");
    mData.presets = std::move(kept);
    return keys;
}

bool TagFile::SyncDatabase()
{
    const auto keys = CheckPresets();
    ScopedTransaction transaction(mModel->GetDatabase());
    return ReplaceLinks(keys) && (!transaction.IsActive() || transaction.Commit());
}

bool TagFile::ReplaceLinks(const std::unordered_map<std::string, std::string>& inKeys)
{
    // The tag's key and the presets' keys come from the database; each is
    // still checked to be a plain integer before it becomes statement text.
    if (!IsIntegerText(mTagKey))
        return false;
    Database& database = mModel->GetDatabase();
    // A refused delete is a failed sync too: the old links would stay beside
    // the new ones, and the caller would write a file the rows do not match.
    if (database.execute("DELETE FROM Preset_Tags_V2 WHERE tag_key = " + mTagKey) != 0)
        return false;
    std::string values;
    values.reserve(mData.presets.size() * 24);
    // A hand-edited file may list one preset twice: one link is made, the
    // second would break the whole insert.
    std::unordered_set<std::string> linked;
    for (const JsonData::TagPreset& preset : mData.presets)
    {
        const auto found = inKeys.find(preset.path);
        if (found == inKeys.end() || !IsIntegerText(found->second) || !linked.insert(found->second).second)
            continue;
        values += "(" + found->second + "," + mTagKey + ", '" + std::to_string(preset.date_added) + "'),";
    }
    if (values.empty())
        return true;
    values.pop_back();
    return database.execute("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES " + values) == 0;
}

void TagFile::KeepOpenedRow()
{
    if (!IsIntegerText(mTagKey))
        return;
    Database& database = mModel->GetDatabase();
    mOpenedDisplayName = database.executeText("SELECT display_name FROM Tags_V2 WHERE key_id = " + mTagKey);
    mOpenedShown = database.executeText("SELECT show_in_menu FROM Tags_V2 WHERE key_id = " + mTagKey) == "1";
}

void TagFile::RestoreOpenedRow()
{
    if (IsIntegerText(mTagKey))
        mModel->GetDatabase().execute("UPDATE Tags_V2 SET display_name = ?, show_in_menu = ? WHERE key_id = " + mTagKey,
                                      {mOpenedDisplayName, mOpenedShown});
}

void TagFile::ReloadAndApplyChanges()
{
    const JsonData::Tag* defaults = DefaultTagNamed(mName);
    if (defaults == nullptr)
        return;
    JsonData::Tag data;
    std::string why;
    const FileRead read = ReadJsonFile(mFilePath, data, why);
    if (read == FileRead::Damaged)
    {
        std::error_code error;
        const bool missing = std::filesystem::symlink_status(std::filesystem::path(mFilePath), error).type() ==
                             std::filesystem::file_type::not_found;
        // A file that is there but does not read now keeps what this object
        // read (its changes are in it already): the save writes that.
        if (!missing)
            return;
    }
    mRead = read == FileRead::Read;
    mData = std::move(data);
    NormaliseTag(mRead, mName, *defaults, mData);
    for (const Change& change : mChanges)
        Apply(change);
}

void TagFile::Save(bool inSync)
{
    FileLock lock(mFilePath + ".lock");
    if (const FileLock::State state = lock.LockMakingFolder(kTagLockWait); state != FileLock::State::Held)
        CLog::Write("preset", kLogWarning, "[TagFile] ", lock.DescribeRefusal(state), ": ", mFilePath,
                    " is saved without it");
    if (!mLeaveFile)
        ReloadAndApplyChanges();
    mWritten = false;
    const bool sync = inSync && !mKeepRows;
    const auto keys = sync ? CheckPresets() : std::unordered_map<std::string, std::string>();
    {
        // The links are replaced, then the file is written, and the links
        // kept only once the file took them: a file that cannot be written (a
        // full or read-only disk, a folder at its place) would otherwise leave
        // the browser listing presets under a tag its file lacks, and the
        // next reading of the file would drop them without a sign. Without
        // the savepoint (a locked or broken database) nothing could be
        // undone, and the save is refused as a refused statement is.
        std::optional<ScopedSavepoint> links;
        if (sync)
            links.emplace(mModel->GetDatabase(), "tag_file_save");
        const bool linked = !sync || (links->IsActive() && ReplaceLinks(keys));
        // A damaged file that could not be kept aside is never written over;
        // its rows follow what was read of it.
        if (linked && mLeaveFile)
        {
            if (links)
                links->Release();
            return;
        }
        mWritten = linked && SerializeJsonFile(mFilePath, mData) && (!links || links->Release());
    }
    // The tag's row goes back to what it was when the file was opened (its
    // name and whether it is shown): as changed, the menus would offer what
    // the file never got. After the savepoint: inside it, its undoing would
    // undo this too.
    if (!mWritten)
        RestoreOpenedRow();
}

void TagFile::Apply(const Change& inChange)
{
    auto& presets = mData.presets;
    const auto at = [&presets](const std::string& inPath) {
        return std::find_if(presets.begin(), presets.end(),
                            [&inPath](const JsonData::TagPreset& inPreset) { return inPreset.path == inPath; });
    };
    switch (inChange.mKind)
    {
        case Change::Kind::Add:
        {
            // A preset outside the library has no relative path: an entry
            // for it would tag nothing, yet offer the tag in the menus as if
            // the preset had been tagged (a failure shown as success).
            if (inChange.mPreset.path.empty() || at(inChange.mPreset.path) != presets.end())
                return;
            const bool wasEmpty = presets.empty();
            presets.push_back(inChange.mPreset);
            if (wasEmpty && !mData.show_in_menu)
            {
                mModel->SetTagShowInMenu(mTagKey, true);
                mData.show_in_menu = true;
            }
            return;
        }
        case Change::Kind::Remove:
            std::erase_if(presets, [&inChange](const JsonData::TagPreset& inPreset) {
                return inPreset.path == inChange.mPreset.path;
            });
            return;
        case Change::Kind::Move:
            if (at(inChange.mText) != presets.end())
            {
                std::erase_if(presets, [&inChange](const JsonData::TagPreset& inPreset) {
                    return inPreset.path == inChange.mPreset.path;
                });
                return;
            }
            for (JsonData::TagPreset& preset : presets)
                if (preset.path == inChange.mPreset.path)
                    preset.path = inChange.mText;
            return;
        case Change::Kind::DisplayName:
            mData.display_name = inChange.mText;
            return;
        case Change::Kind::ShowInMenu:
            mData.show_in_menu = inChange.mShown;
            return;
    }
}

void TagFile::AddPreset(const std::string& inPresetPath)
{
    Change change{Change::Kind::Add, {}, {}};
    change.mPreset.name = std::filesystem::path(inPresetPath).filename().string();
    change.mPreset.path = RelativePath(inPresetPath);
    change.mPreset.date_added = NowSeconds();
    Apply(change);
    mChanges.push_back(std::move(change));
}

void TagFile::RemovePreset(const std::string& inPresetPath)
{
    Change change{Change::Kind::Remove, {}, {}};
    change.mPreset.path = RelativePath(inPresetPath);
    Apply(change);
    mChanges.push_back(std::move(change));
}

void TagFile::MovePreset(const std::string& inOldPath, const std::string& inNewPath)
{
    Change change{Change::Kind::Move, {}, RelativePath(inNewPath)};
    change.mPreset.path = RelativePath(inOldPath);
    Apply(change);
    mChanges.push_back(std::move(change));
}

void TagFile::SetShowInMenu(bool inShown)
{
    mModel->SetTagShowInMenu(mTagKey, inShown);
    Change change{Change::Kind::ShowInMenu, {}, {}};
    change.mShown = inShown;
    Apply(change);
    mChanges.push_back(std::move(change));
}

bool TagFile::SetDisplayName(const std::string& inDisplayName)
{
    // Display names are unique: a name another tag shows is refused by the
    // row, and then the file keeps the old name as well. Taking the new name
    // into the file anyway would leave file and row apart for good: each
    // later opening of the tag offers the file's name to the row again, and
    // the row refuses it again.
    Database& database = mModel->GetDatabase();
    if (!IsIntegerText(mTagKey) ||
        database.execute("UPDATE Tags_V2 SET display_name = ? WHERE key_id = " + mTagKey, {inDisplayName}) != 0 ||
        database.executeText("SELECT display_name FROM Tags_V2 WHERE key_id = " + mTagKey) != inDisplayName)
        return false;
    Change change{Change::Kind::DisplayName, {}, inDisplayName};
    Apply(change);
    mChanges.push_back(std::move(change));
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
