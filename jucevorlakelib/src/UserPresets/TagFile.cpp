/*
 * Reconciles one built-in tag across three places: a static table of defaults, a JSON file below
 * the database folder, and the tag's row and preset links in the database. Construction picks the
 * default by name, lays the file's values over it and writes the row, which yields the key that
 * SyncWithDatabase needs for the links. SyncWithDatabase changes the preset list in memory and the
 * database, not the file, so a caller that wants the trimmed list on disk calls SerializeJsonFile
 * afterwards.
 */
#include "UserPresets/TagFile.h"

#include "NameValidator.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

std::filesystem::path TagsFolder(const PresetBrowserModel& inModel)
{
    return std::filesystem::path(inModel.GetDatabaseFolder()) / "Shared" / "Tags";
}

// The preset path of a tag entry: below the presets root unless absolute.
std::filesystem::path EntryPath(const PresetBrowserModel& inModel, const std::string& inPath)
{
    const std::filesystem::path path(inPath);
    if (path.is_absolute())
        return path;
    std::string relative = inPath;
    // Leading separators have to go, because appending a path with a root directory discards the
    // folder on its left. On Windows "/User/a" is not absolute, so it reaches this loop and
    // becomes "User/a".
    while (!relative.empty() && (relative.front() == '/' || relative.front() == '\\'))
        relative.erase(relative.begin());
    return std::filesystem::path(inModel.GetDatabaseFolder()) / relative;
}

// Reads a tag file; false (logged) when it cannot be parsed as one.
bool ReadTagFile(const std::filesystem::path& inPath, TagData& outData)
{
    // A file that cannot be opened returns false without a log line; an empty one opens, fails to
    // parse and is logged.
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (ParseTagJson(text.str(), outData, error))
        return true;
    CLog::Write(kCategory, kLogError, "[TagFile] ", inPath.string(), " is not a tag file (", error,
                "): the tag takes its default values");
    return false;
}
} // namespace

const std::vector<TagData>& TagFile::DefaultTags()
{
    // Built once on first use, so references to its elements stay valid for later callers.
    static const std::vector<TagData> tags = [] {
        const std::vector<std::pair<std::string, std::string>> colours = {
            {"Red", "E41D1D"},  {"Orange", "F08A1C"}, {"Yellow", "F2D022"}, {"Green", "3DB54A"},
            {"Blue", "2A7DE1"}, {"Purple", "9B4DD6"}, {"Gray", "8C8C8C"}};
        std::vector<TagData> defaults;
        for (std::size_t i = 0; i < colours.size(); ++i)
        {
            TagData data;
            // The index is the position in the table: Red gets 0, Gray gets 6.
            data.mIndex = static_cast<int>(i);
            data.mName = colours[i].first;
            data.mDisplayName = colours[i].first;
            data.mColour = colours[i].second;
            defaults.push_back(std::move(data));
        }
        return defaults;
    }();
    return tags;
}

TagFile::TagFile(const std::string& inName, PresetBrowserModel& ioModel) : mModel(ioModel)
{
    const auto& defaults = DefaultTags();
    // The match is exact and case-sensitive: "red" finds nothing and throws.
    const auto found = std::find_if(defaults.begin(), defaults.end(),
                                    [&inName](const TagData& inTag) { return inTag.mName == inName; });
    if (found == defaults.end())
    {
        CLog::Write(kCategory, kLogError, " [TagFile::Init] Failed to init tag ", inName);
        throw CException("Tag " + inName + " not defined.", __FILE__, __LINE__);
    }
    // The file name is the default tag's own name.
    mPath = TagsFolder(mModel) / (found->mName + ".json");
    TagData read;
    std::error_code error;
    // The file counts as a whole or not at all. A Red.json whose name says "Blue", or whose
    // display name or colour is empty, is ignored along with its presets.
    const bool fromFile = std::filesystem::exists(mPath, error) && ReadTagFile(mPath, read) &&
                          read.mName == found->mName && !read.mDisplayName.empty() && !read.mColour.empty();
    mData = fromFile ? read : *found;
    // Version and colour are fixed whatever the file says; index, display name, menu flag and
    // presets come from an accepted file.
    mData.mVersion = 1;
    mData.mColour = found->mColour;

    mKey = mModel.GetTagKey(mData.mName);
    if (mKey.empty())
    {
        mModel.InsertTag(mData.mName, mData.mDisplayName, mData.mIndex, mData.mShowInMenu, mData.mColour);
        // The key is looked up again after the insert and can still be empty, which
        // SyncWithDatabase checks.
        mKey = mModel.GetTagKey(mData.mName);
    }
    else
        mModel.UpdateTag(mKey, mData.mName, mData.mDisplayName, mData.mIndex, mData.mShowInMenu, mData.mColour);
}

bool TagFile::SyncWithDatabase()
{
    Database& database = mModel.GetDatabase();
    std::vector<std::pair<int, std::string>> links;
    std::vector<TagPreset> kept;
    for (const TagPreset& preset : mData.mPresets)
    {
        const std::filesystem::path path = EntryPath(mModel, preset.mPath);
        std::error_code error;
        const std::string key = mModel.GetPresetKeyFromFilePath(NormalizePresetPath(path, true));
        // A preset stays only with both a database key and a regular file; lacking either one
        // drops it.
        if (key.empty() || !std::filesystem::is_regular_file(path, error))
        {
            CLog::Write(kCategory, kLogWarning, "[TagFile::CheckPresets] Couldn't find preset key or file ",
                        preset.mPath);
            continue;
        }
        links.emplace_back(std::atoi(key.c_str()), preset.mDateAdded);
        kept.push_back(preset);
    }
    // The trimmed list is stored before any database work, so it stays trimmed even when this
    // method returns false.
    mData.mPresets = std::move(kept);
    if (mKey.empty())
        return false;
    ScopedTransaction transaction(database);
    bool ok = database.execute("DELETE FROM Preset_Tags_V2 WHERE tag_key = ?", {std::atoi(mKey.c_str())}) == 0;
    // After the first failure, ok short-circuits the remaining inserts.
    for (const auto& [key, date] : links)
        ok = ok && database.execute("INSERT OR REPLACE INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES "
                                    "(?, ?, ?)",
                                    {key, std::atoi(mKey.c_str()), date}) == 0;
    if (!ok)
        return false;
    return !transaction.IsActive() || transaction.Commit();
}

bool TagFile::SerializeJsonFile() const
{
    std::error_code error;
    std::filesystem::create_directories(mPath.parent_path(), error);
    // The temporary file sits in the target's own folder, so the rename stays within one
    // directory.
    const std::filesystem::path temporary = mPath.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << TagJsonText(mData);
        // Buffered write errors may only show at the flush, so the stream is tested after it. The
        // enclosing block then closes the file before the rename.
        out.flush();
        if (!out)
        {
            CLog::Write(kCategory, kLogError, "[TagFile] ", mPath.string(), " could not be written");
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, mPath, error);
    if (error)
    {
        CLog::Write(kCategory, kLogError, "[TagFile] ", mPath.string(), " could not be replaced: ", error.message());
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
