// Playlists in and out of the user's storage: archive import on a worker
// thread (with the legacy concert bundles it may hold), export of a playlist
// folder as a zip archive, paste of copied entries, and the playlists the
// legacy migration hands over.
#include "UserPresets/PlaylistController.h"

#include "NameValidator.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "UserPresets/PlaylistArchiveFiles.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/StringUtils.h"
#include "Json/PlaylistFile.h"

#include <juce_events/juce_events.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
namespace fs = std::filesystem;
namespace Legacy = UserPresets::PlaylistLegacyImporter;
constexpr const char* kCategory = "playlists";
constexpr const char* kIdPattern = "%%%%-%%%%-%%%%-%%%%";
constexpr const char* kImport = "[PlaylistController::Import] ";
// The located prefix of a line written inside one of an operation's lambdas,
// named by the operation (a lambda's own name tells nothing).
#define LOG_IN_OPERATION(inOperation) (::CLogLocation{__FILE__, __LINE__, inOperation})

// The playlists' temporary folder is shared by every instance of the process.
std::atomic<bool> sImporting{false};

class ImportClaim
{
public:
    ImportClaim() : mClaimed(!sImporting.exchange(true)) {}
    ~ImportClaim()
    {
        if (mClaimed)
            sImporting = false;
    }
    ImportClaim(const ImportClaim&) = delete;
    ImportClaim& operator=(const ImportClaim&) = delete;
    bool IsClaimed() const { return mClaimed; }

private:
    bool mClaimed;
};

// The worker's own connection for its whole run.
class ThreadConnection
{
public:
    explicit ThreadConnection(PresetBrowserModel* inModel)
        : mDatabase(inModel != nullptr && inModel->IsUsable() ? &inModel->GetDatabase() : nullptr)
    {
        if (mDatabase != nullptr)
            mDatabase->openThreadConnection();
    }
    ~ThreadConnection()
    {
        if (mDatabase != nullptr)
            mDatabase->closeConnection();
    }
    ThreadConnection(const ThreadConnection&) = delete;
    ThreadConnection& operator=(const ThreadConnection&) = delete;

private:
    Database* mDatabase;
};

void RemoveFolder(const fs::path& inFolder)
{
    std::error_code error;
    fs::remove_all(inFolder, error);
    if (error)
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport, "Failed to remove ", inFolder.generic_string(), " : ",
                    error.message());
}

// A name that becomes one folder of the playlists folder.
bool IsPlaylistName(const std::string& inName)
{
    return CheckNameValidity(inName) == 0;
}

// Runs the messages posted so far (the scan's hand-over of playlists among
// them) before the caller goes on.
void DeliverPostedMessages()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return;
    auto done = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([done] { *done = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!*done && std::chrono::steady_clock::now() < deadline)
        messages->runDispatchLoopUntil(10);
}
} // namespace

// -- Import, message-thread side ------------------------------------------------------------------

bool PlaylistController::ImportAndWait(const std::wstring& inPath)
{
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    if (!messages->isThisTheMessageThread())
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "[PlaylistController::ImportAndWait] refused: an import starts on the "
                    "message thread only");
        return false;
    }
    const ImportClaim claim;
    if (!claim.IsClaimed())
    {
        CLog::Write(kCategory, kLogWarning, KYV_LOG_HERE,
                    "[PlaylistController::ImportAndWait] refused: another import is running");
        return false;
    }
    const fs::path path(inPath);
    std::future<bool> task = std::async(std::launch::async, [this, path] { return ImportInNewThread(path); });
    while (task.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        messages->runDispatchLoopUntil(100);
    const bool imported = task.get();
    if (!imported)
        return false;
    DeliverPostedMessages();
    ReloadPlaylists();
    return true;
}

// -- Import, worker side --------------------------------------------------------------------------

bool PlaylistController::ImportInNewThread(const fs::path& inPath)
{
    const ThreadConnection connection(mModel);
    if (mModel == nullptr || !mModel->IsUsable())
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport, "no usable preset database for ",
                    inPath.generic_string());
        return false;
    }
    const fs::path dataFolder(mModel->GetDatabaseFolder());
    const fs::path playlists = dataFolder / mInstrumentName / "Playlists";
    std::error_code error;
    if (!fs::is_directory(playlists, error))
        fs::create_directories(playlists, error);
    std::string name = inPath.stem().generic_string();
    const fs::path tmp = playlists / kPlaylistImportFolder;
    // A temporary folder left by an interrupted import holds nothing of value,
    // and unpacked into, its files would join this archive's: the import
    // would take the other playlist's entries for this one's.
    RemoveFolder(tmp);

    std::vector<std::string> entries;
    try
    {
        entries = UserPresets::ExtractArchive(inPath, tmp);
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport, "Couldn't unzip : ", inPath.generic_string(), " to ",
                    tmp.generic_string(), " : ", failure.what());
        RemoveFolder(tmp);
        return false;
    }
    // The reader hands the names over in byte order: the first is the first
    // in that order, whatever order the archive stores them in.
    std::string top;
    if (!entries.empty())
        top = entries.front().substr(0, entries.front().find_first_of("/\\"));

    std::optional<fs::path> folder = UserPresets::JoinKeptUnder(tmp, {name});
    if (!folder || !fs::is_directory(*folder, error))
    {
        if (const std::optional<fs::path> legacy = UserPresets::JoinKeptUnder(tmp, {name + GetExportExtension()});
            legacy && fs::exists(*legacy, error))
        {
            const bool result = ImportLegacy(name, legacy->generic_string());
            RemoveFolder(tmp);
            return result;
        }
        folder = IsPlaylistName(top) ? UserPresets::JoinKeptUnder(tmp, {top}) : std::nullopt;
        if (!folder || !fs::is_directory(*folder, error))
        {
            CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport,
                        "Couldn't unzip to : ", UserPresets::QuotedPath(tmp / top));
            RemoveFolder(tmp);
            return false;
        }
        CLog::Write(kCategory, kLogWarning, KYV_LOG_HERE, kImport, "Playlist filename has been changed from ", top,
                    " to ", name);
        name = top;
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && name.substr(dot) == GetExportExtension())
        {
            const bool result = ImportLegacy(name.substr(0, dot), folder->generic_string());
            RemoveFolder(tmp);
            return result;
        }
    }
    // The name is the playlist's folder under the playlists folder: a name
    // such as ".." or one the file system cannot take would write the
    // playlist outside it.
    if (!IsPlaylistName(name))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport,
                    "The playlist name is not allowed : ", UserPresets::QuotedPath(*folder));
        RemoveFolder(tmp);
        return false;
    }

    const fs::path json = *folder / (name + ".json");
    if (!fs::is_regular_file(json, error))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport,
                    "The playlist doesn't contain any JSON file : ", UserPresets::QuotedPath(json));
        RemoveFolder(tmp);
        return false;
    }

    std::string newName = name;
    Legacy::MakeUniquePlaylistName(newName, dataFolder);
    const bool nameChanged = newName != name;
    std::map<std::string, std::map<std::string, std::string>> renames;
    if (nameChanged)
        for (fs::directory_iterator song(*folder, error); !error && song != fs::directory_iterator();
             song.increment(error))
        {
            if (!song->is_directory())
                continue;
            for (fs::directory_iterator entry(song->path(), error); !error && entry != fs::directory_iterator();
                 entry.increment(error))
                if (entry->is_directory())
                    renames[song->path().filename().string()][entry->path().filename().string()] =
                        GenerateRandomHexString(kIdPattern);
        }

    const fs::path target = playlists / newName;
    const auto renameOrFail = [&](const fs::path& inFrom, const fs::path& inTo, const fs::path& inCleanUp) {
        std::error_code failure;
        fs::rename(inFrom, inTo, failure);
        if (failure || !fs::exists(inTo))
        {
            CLog::Write(kCategory, kLogError, LOG_IN_OPERATION("ImportInNewThread"), kImport,
                        "Failed to rename  : ", inFrom.generic_string(), " to ", inTo.generic_string(),
                        failure ? " : " + failure.message() : std::string());
            RemoveFolder(inCleanUp);
            return false;
        }
        return true;
    };
    if (!renameOrFail(*folder, target, tmp))
        return false;
    RemoveFolder(tmp);
    // From here on a failure removes the playlist again, rows included.
    const auto removePlaylist = [&]() {
        RemoveImportedPlaylist(target, newName);
        return false;
    };
    const fs::path jsonFile = target / (newName + ".json");
    if (!renameOrFail(target / (name + ".json"), jsonFile, target))
        return false;

    nlohmann::json document;
    try
    {
        DataFileStream input(jsonFile, kCategory);
        document = nlohmann::json::parse(input);
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport, "Failed to load : ", jsonFile.generic_string(), " : ",
                    failure.what());
        return removePlaylist();
    }
    if (!document.is_object() || !document.contains("instrument"))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport,
                    "Invalid Json file : ", UserPresets::QuotedPath(jsonFile));
        return removePlaylist();
    }
    const nlohmann::json& instrument = document["instrument"];
    if (!instrument.is_string() || instrument.get<std::string>() != mInstrumentName)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport,
                    "Wrong instrument : ", instrument.is_string() ? instrument.get<std::string>() : instrument.dump(),
                    " | ", mInstrumentName);
        return removePlaylist();
    }

    if (nameChanged)
    {
        try
        {
            PlaylistFile file = OpenFile(newName);
            for (const auto& [song, ids] : renames)
                for (const auto& [oldId, newId] : ids)
                    if (!file.UpdateUUID(song, oldId, newId))
                        return removePlaylist();
            file.Save(false);
            // The entry folders were renamed on disk: a file left unwritten
            // names the old folders, so its entries would load nothing.
            if (!file.WasWritten())
            {
                CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport, "Failed to write the playlist ", newName);
                return removePlaylist();
            }
        }
        catch (const std::exception& failure)
        {
            CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport, "Failed to open the playlist ", newName, " : ",
                        failure.what());
            return removePlaylist();
        }
    }
    OnPlaylistImported(newName);
    if (!ProcessPresetsFromImport())
        return removePlaylist();
    return true;
}

bool PlaylistController::ProcessPresetsFromImport()
{
    try
    {
        std::uint32_t key = mInstrumentKey.empty() ? 0u : static_cast<std::uint32_t>(std::stoul(mInstrumentKey));
        if (key == 60)
            key = 105;
        PresetBrowserController::PresetStampMap known;
        mBrowserController->QueryPathsAndStamps(known, key);
        const fs::path folder = fs::path(mModel->GetDatabaseFolder()) / mInstrumentName;
        const bool wrote = mBrowserController->processPresetsFiles(folder.generic_string(), known, "", false);
        // No row written is a success when there was nothing new; a scan that
        // could not run at all is not.
        if (!wrote && (!fs::is_directory(folder) || mBrowserController->GetUsableModel() == nullptr))
        {
            CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport, "Failed to processPresetsFiles : the scan of ",
                        folder.generic_string(), " did not run");
            return false;
        }
        return true;
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, kImport, "Failed to processPresetsFiles : ", failure.what());
        return false;
    }
}

bool PlaylistController::ImportLegacy(const std::string& inName, const std::string& inFolder)
{
    const fs::path folder(inFolder);
    const fs::path concertFolder = folder / Legacy::kConcertFolder;
    const std::string concertFile = (concertFolder / Legacy::kConcertFile).string();
    std::vector<Legacy::LegacyPlaylistInfo> list;
    const fs::path dataFolder(mModel->GetDatabaseFolder());
    if (!Legacy::ParseFromFile(list, concertFile))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "[PlaylistController::ImportLegacy] Couldn't parse : ", concertFile);
        Legacy::ClearPath(folder);
        return false;
    }
    std::string uniqueName = inName;
    // The name becomes a folder, as in Import: ".." would write outside.
    if (!IsPlaylistName(uniqueName))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "[PlaylistController::ImportLegacy] The playlist name is not allowed : ", inName);
        Legacy::ClearPath(folder);
        return false;
    }
    Legacy::MakeUniquePlaylistName(uniqueName, dataFolder);
    Legacy::PresetsToMove moves{uniqueName, {}};
    if (!Legacy::UpdatePathPresetToMove(concertFolder.string(), list, moves, dataFolder))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "[PlaylistController::ImportLegacy] Couldn't UpdatePathPresetToMove : ", concertFile);
        Legacy::ClearPath(folder);
        return false;
    }
    if (!Legacy::CopyPlaylists(moves.moves))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "[PlaylistController::ImportLegacy] Couldn't CopyPlaylists : ", concertFile);
        Legacy::ClearPath(folder);
        return false;
    }
    // An unwritten playlist is no import: its copied presets would stay in
    // the playlists folder, named by no playlist, and the import would
    // report success for a playlist the user never gets.
    if (!SaveLegacyPlaylists({{uniqueName, list}}))
    {
        RemoveImportedPlaylist(dataFolder / mInstrumentName / "Playlists" / uniqueName, uniqueName);
        Legacy::ClearPath(folder);
        return false;
    }
    if (!ProcessPresetsFromImport())
    {
        Legacy::ClearPath(folder);
        return false;
    }
    // The list follows on the message thread, which keeps dispatching while
    // this import runs.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        ReloadPlaylists();
    else
    {
        auto reloaded = std::make_shared<std::promise<void>>();
        std::future<void> done = reloaded->get_future();
        std::weak_ptr<IPlaylistController*> alive = mAlive;
        juce::MessageManager::callAsync([alive, reloaded] {
            if (const auto self = alive.lock())
                (*self)->ReloadPlaylists();
            reloaded->set_value();
        });
        // Bounded: a message thread that waits on this import's thread (a
        // host closing the plug-in) would never run the refresh, and an
        // unbounded wait would hang both.
        if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            CLog::Write(kCategory, kLogWarning, LOG_IN_OPERATION("ImportLegacy"),
                        "[PlaylistController::ImportLegacy] the playlist list was not "
                        "refreshed: the message thread did not answer");
    }
    return true;
}

void PlaylistController::RemoveImportedPlaylist(const fs::path& inFolder, const std::string& inName)
{
    RemoveFolder(inFolder);
    if (const std::string key = mModel->GetPlaylistKey(inName, std::to_string(std::atoi(mInstrumentKey.c_str())));
        !key.empty())
        mModel->DeletePlaylist(key);
}

bool PlaylistController::SaveLegacyPlaylists(const Legacy::LegacyPlaylistMap& inPlaylists)
{
    bool written = true;
    for (const auto& [name, list] : inPlaylists)
    {
        try
        {
            PlaylistFile file = OpenFile(name);
            const std::string root = NormalizePresetPath(file.GetPlaylistFolder(), false) + "/";
            for (const Legacy::LegacyPlaylistInfo& playlist : list)
            {
                if (playlist.presets.empty())
                    continue;
                // A song's name is the folder of its entries: ".." or a
                // separator would put them outside the playlist's folder.
                if (!IsPlaylistName(playlist.name))
                {
                    CLog::Write(kCategory, kLogWarning, KYV_LOG_HERE,
                                "[PlaylistController::SaveLegacyPlaylists] the song name ",
                                UserPresets::QuotedPath(playlist.name), " of ", name, " is not allowed: skipped");
                    continue;
                }
                JsonData::Playlist& data = file.GetData();
                auto song =
                    std::find_if(data.songs.begin(), data.songs.end(),
                                 [&playlist](const JsonData::Song& inSong) { return inSong.name == playlist.name; });
                if (song == data.songs.end())
                {
                    file.AddSong(playlist.name, -1);
                    song = std::prev(data.songs.end());
                }
                for (const Legacy::LegacyPresetEntry& entry : playlist.presets)
                {
                    // Entries that were not copied keep their relative path
                    // and name no copy of this playlist: written, they would
                    // be rows naming files that do not exist, in a playlist
                    // whose import reported success.
                    const std::string path = NormalizePresetPath(fs::path(entry.path), false);
                    if (path.rfind(root, 0) != 0)
                        continue;
                    file.ResolvePresets(*song, {{entry.id, path}});
                }
            }
            // Save writes the "Saving playlist" line itself.
            file.Save(false);
            if (!file.WasWritten())
            {
                CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "[PlaylistController::SaveLegacyPlaylists] ", name,
                            " : the playlist file was not written");
                written = false;
            }
        }
        catch (const std::exception& failure)
        {
            CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "[PlaylistController::SaveLegacyPlaylists] ", name, " : ",
                        failure.what());
            written = false;
        }
    }
    return written;
}

// -- Export -----------------------------------------------------------------------------------------

bool PlaylistController::Export(const std::string& inName, const std::string& inFile, const std::string& inArchiveName)
{
    const fs::path zip(inFile);
    try
    {
        if (mModel == nullptr || !mModel->IsUsable())
            throw std::runtime_error("no usable preset database");
        // Opening a playlist that is not there would register it.
        const std::optional<fs::path> folder =
            SafeJoinUnder(fs::path(mModel->GetDatabaseFolder()) / mInstrumentName / "Playlists", inName);
        if (!folder || !fs::is_directory(*folder))
            throw std::runtime_error("no playlist folder " + inName);
        // The archive's top folder is the playlist's folder at its import:
        // a name such as ".." would unpack it outside the playlists folder.
        if (!IsPlaylistName(inArchiveName))
            throw std::runtime_error("the archive's folder name \"" + inArchiveName + "\" is not allowed");
        PlaylistFile file = OpenFile(inName);
        UserPresets::WriteFolderArchive(zip, fs::path(file.GetFilePath()).parent_path(), inArchiveName, false);
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "[PlaylistFile::Export] Couldn't zip : ", inFile, " : ",
                    failure.what());
        return false;
    }
    std::error_code error;
    if (!fs::exists(zip, error))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "[PlaylistFile::Export] Couldn't zip : ", inFile);
        return false;
    }
    return true;
}

// -- Paste ------------------------------------------------------------------------------------------

bool PlaylistController::PasteCopiedElements(const std::string& inPlaylist, int inAfterPosition)
{
    if (mCopiedElements.empty() || mModel == nullptr || !mModel->IsUsable())
        return false;
    std::string target = inPlaylist;
    std::vector<PlaylistSong> songs;
    std::vector<PlaylistElement> elements;
    if (!target.empty())
        LoadSongsAndElements(target, songs, elements);
    else if (mCurrentPlaylist.empty())
        return false;
    else
    {
        songs = mSongs;
        elements = mElements;
        target = mCurrentPlaylist;
    }
    // The place is checked before anything is copied: a refused paste
    // leaves no file and no row behind. Position 0 of a list that does not
    // start with a song header has no song to take the copies: the rebuilt
    // playlist would drop them while the paste reported success.
    const std::size_t count = elements.size();
    const std::size_t position =
        inAfterPosition == -2 ? count : static_cast<std::size_t>(std::max(inAfterPosition, 0)) + 1;
    if (position > count || (position == 0 && (elements.empty() || !elements.front().isSongHeader)))
        return false;
    const std::optional<fs::path> playlistFolder =
        SafeJoinUnder(fs::path(mModel->GetDatabaseFolder()) / mInstrumentName / "Playlists", target);
    if (!playlistFolder)
        return false;

    std::vector<PlaylistElement> pasted = mCopiedElements;
    std::vector<std::string> copies;
    // A failure after the first copy takes this call's copies and rows away
    // again: left behind they would be presets of no entry, hidden from the
    // browser as playlist presets, which nothing in the program would ever
    // show or remove.
    const auto undo = [&](const PlaylistFile* inFile) {
        for (std::size_t i = 0; i < copies.size(); ++i)
        {
            std::vector<std::string> places{copies[i]};
            if (inFile != nullptr)
                for (const JsonData::Song& song : inFile->GetData().songs)
                    for (const JsonData::PlaylistPreset& entry : song.presets)
                        if (entry.uuid == pasted[i].entry.uuid)
                            places.push_back(NormalizePresetPath(fs::path(mModel->GetDatabaseFolder()), false) +
                                             entry.path);
            for (const std::string& place : places)
            {
                if (const std::string key = mModel->GetPresetKeyFromFilePath(place); !key.empty())
                    mBrowserController->RemoveVanishedPreset(key, place);
                const fs::path folder = fs::path(place).parent_path();
                if (UserPresets::IsKeptUnder(*playlistFolder, folder))
                {
                    std::error_code ignored;
                    fs::remove_all(folder, ignored);
                }
            }
        }
        return false;
    };
    for (PlaylistElement& element : pasted)
    {
        PresetEntryInfo& entry = element.entry;
        const std::string id = GenerateRandomHexString(kIdPattern);
        const std::optional<fs::path> destination =
            UserPresets::JoinKeptUnder(*playlistFolder, {entry.songName, id, entry.name});
        if (!destination)
        {
            CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                        "[PlaylistController::PasteCopiedElements] refused: the entry ", entry.songName, "/",
                        entry.name, " would not stay inside ", playlistFolder->generic_string());
            return undo(nullptr);
        }
        std::error_code error;
        fs::create_directories(destination->parent_path(), error);
        if (!error)
            fs::copy_file(fs::path(entry.filePath), *destination, fs::copy_options::none, error);
        if (error)
        {
            CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                        "[PlaylistController::PasteCopiedElements] Failed to copy file : ", entry.filePath, " to ",
                        destination->generic_string(), " : ", error.message());
            std::error_code ignored;
            fs::remove_all(destination->parent_path(), ignored);
            return undo(nullptr);
        }
        entry.uuid = id;
        entry.filePath = NormalizePresetPath(*destination, false);
        copies.push_back(entry.filePath);
        PresetDataId presetId;
        if (PresetData::ReadPresetId(*destination, presetId, 3))
            mBrowserController->AddPresetToDatabase(presetId, fs::path(entry.filePath), 0, true);
    }

    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(position), pasted.begin(), pasted.end());
    std::vector<PlaylistFile::ViewRow> rows;
    rows.reserve(elements.size());
    for (const PlaylistElement& element : elements)
    {
        PlaylistFile::ViewRow row;
        row.mSongHeader = element.isSongHeader;
        row.mSongName = element.isSongHeader ? element.song.name : element.entry.songName;
        row.mEntry.mName = element.entry.name;
        row.mEntry.mFullPath = element.entry.filePath;
        row.mEntry.mUuid = element.entry.uuid;
        rows.push_back(std::move(row));
    }
    std::optional<PlaylistFile> file;
    try
    {
        file.emplace(OpenFile(target));
        file->RebuildSongs(rows);
        WritePlaylist(*file, true);
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "[PlaylistController::PasteCopiedElements] ", target, " : ",
                    failure.what());
        return undo(file ? &*file : nullptr);
    }
    if (!file->WasWritten())
        return undo(&*file);
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
