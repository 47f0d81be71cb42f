// Migration of the companion product's older playlist sets: a concert file
// "plugin.concert.xml" beside one folder per playlist, travelling as zip
// archives ("projects", extension ".aplst"). The importer reads a concert into
// plain records, gives the set a playlist name no instrument uses yet, copies
// every readable preset into the instrument's "Playlists" tree under a fresh
// identifier and points the records at the copies; the playlist controller
// turns the records into playlists.
//
// Stateless functions; each runs on its caller's thread. Names and paths read
// from a concert file or an archive never lead outside their folder: such an
// entry is skipped with a warning.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::UserPresets::PlaylistLegacyImporter
{

inline constexpr const char* kInstrumentFolder = "KYV V";
inline constexpr const char* kPlaylistsFolder = "Playlists";
inline constexpr const char* kProjectsFolder = "projects";
inline constexpr const char* kMarkerFile = "project_info.xml";
inline constexpr const char* kProjectExtension = ".aplst";
inline constexpr const char* kConcertExtension = ".meridoxconcert";
inline constexpr const char* kConcertFolder = "Playlist";
inline constexpr const char* kConcertFile = "plugin.concert.xml";
inline constexpr const char* kBackupFile = "ProjectsBackup.zip";
inline constexpr const char* kDemoProject = "Demo Playlist";
inline constexpr const char* kLogCategory = "init";

struct LegacyPresetEntry
{
    std::int32_t index = 0;
    // Relative to the playlist's folder as read; the copy's full path once planned.
    std::string path;
    std::string name;
    std::string id;
};

struct LegacyPlaylistInfo
{
    std::int32_t index = 0;
    std::string name;
    std::string notes;
    std::vector<LegacyPresetEntry> presets;
};

struct PresetMove
{
    std::string source;
    std::string targetFolder;
    std::string targetFile;
};

struct PresetsToMove
{
    std::string name;
    std::vector<PresetMove> moves;
};

using LegacyPlaylistMap = std::map<std::string, std::vector<LegacyPlaylistInfo>>;

// Migrates the projects of the resources folder's "projects" folder once (it
// holds "project_info.xml" while pending) into the presets root, backs the
// folder up in "ProjectsBackup.zip" and removes it. The migrated sets are
// added to ioResult. The first form takes the current resources folder and
// the presets root folder.
bool ImportLegacyMeridox(LegacyPlaylistMap& ioResult);
bool ImportLegacyMeridox(LegacyPlaylistMap& ioResult, const std::filesystem::path& inResourcesFolder,
                         const std::filesystem::path& inPresetsRoot);

// Appends the names of the folder's ".aplst" entries; true when the list
// then holds any name (names the caller put there count).
bool GetAvailableProjectsMeridox(const std::string& inFolder, std::vector<std::string>& ioNames);
// Extracts the archive (refused whole when any entry would leave the
// folder) and renames its ".aplst" or ".meridoxconcert" bundle to
// "<project>.aplst".
bool UnzipAndRenameProject(const std::string& inProject, const std::filesystem::path& inArchive,
                           const std::string& inFolder);
// Reads a concert file; true when at least one playlist was read.
bool ParseFromFile(std::vector<LegacyPlaylistInfo>& outInfo, const std::string& inFile);
// Appends " (n)" while any instrument's playlists folder holds the name.
void MakeUniquePlaylistName(std::string& ioName);
void MakeUniquePlaylistName(std::string& ioName, const std::filesystem::path& inPresetsRoot);
// Plans the copy of every readable preset of the concert and points its entry
// at the copy; true when at least one copy is planned.
bool UpdatePathPresetToMove(const std::string& inConcertFolder, std::vector<LegacyPlaylistInfo>& ioPlaylists,
                            PresetsToMove& ioDestination);
bool UpdatePathPresetToMove(const std::string& inConcertFolder, std::vector<LegacyPlaylistInfo>& ioPlaylists,
                            PresetsToMove& ioDestination, const std::filesystem::path& inPresetsRoot);
bool CopyPlaylists(const std::vector<PresetMove>& inMoves);
// True when the folder does not exist afterwards.
bool ClearPath(const std::filesystem::path& inFolder);
// Stores the folder's tree under "projects/" in the archive file. An earlier
// archive of that name is kept under a numbered name; true only once the new
// archive re-opens and lists every file of the folder.
bool BackupFolder(const std::string& inArchive, const std::string& inFolder);

} // namespace Vorlake::JuceVorlakeLib::UserPresets::PlaylistLegacyImporter
