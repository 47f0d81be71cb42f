/*
 * Runs a one-time migration in which each project archive is unpacked beside itself, its concert
 * file parsed into records, a free set name chosen, the preset copies planned and then written.
 * ImportLegacyMeridox drives the steps in that order, because the chosen name is part of each
 * target path and the records are rewritten to those paths before the copying starts. A project
 * that fails a step is logged and left out, and the loop goes on with the next one. The functions
 * share no state beyond the file system and the arguments they pass along. The projects folder is
 * removed last, and only after its backup has been read back and compared with the tree.
 */
#include "UserPresets/PlaylistLegacyImporter.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "UserPresets/PlaylistArchiveFiles.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <cerrno>
#include <set>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::UserPresets::PlaylistLegacyImporter
{
namespace
{
namespace fs = std::filesystem;
constexpr const char* kIdPattern = "%%%%-%%%%-%%%%-%%%%";

std::string ErrorCode(const std::error_code& inError)
{
    return std::string(inError.category().name()) + ":" + std::to_string(inError.value());
}

// Uses the non-throwing overload: a path whose status cannot be determined counts as absent
// instead of ending the migration with an exception.
bool Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(inPath, error);
}

// The attribute's value; a required one that is missing rejects the file.
std::string Attribute(const XmlNode* inNode, const char* inName, bool inRequired)
{
    // An optional attribute that is missing and one that is present but empty both come back as an
    // empty string, so a caller that must tell them apart has to look for the attribute itself.
    const XmlAttribute* attribute = inNode->first_attribute(inName);
    if (attribute == nullptr)
    {
        if (inRequired)
            throw CException(std::string("Attribute (") + inName + ") required not defined", __FILE__, __LINE__);
        return {};
    }
    // Built from pointer and length, so the result does not depend on a terminating zero in the
    // parsed text.
    return std::string(attribute->value(), attribute->value_size());
}

// Every entry name the backup must hold for the folder's tree (links are not stored).
std::set<std::string> ExpectedBackupNames(const fs::path& inFolder)
{
    // The names must match the archive's spelling exactly: forward slashes, the "projects/"
    // prefix, and a trailing slash for folders. The root folder is an entry too.
    std::set<std::string> names{std::string(kProjectsFolder) + "/"};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(inFolder))
    {
        // The iterator does not descend into linked folders by default, so skipping the link
        // itself leaves out everything behind it as well.
        if (entry.is_symlink())
            continue;
        // For the folder "/r/projects", the file "/r/projects/Live/a.xml" becomes
        // "projects/Live/a.xml" and the folder "/r/projects/Live" becomes "projects/Live/".
        std::string name =
            std::string(kProjectsFolder) + "/" + entry.path().lexically_relative(inFolder).generic_string();
        if (entry.is_directory())
            name += "/";
        names.insert(std::move(name));
    }
    return names;
}

// "ProjectsBackup (n).zip": the first numbered name that is free.
fs::path NumberedBackup(const fs::path& inArchive)
{
    // With "ProjectsBackup (1).zip" already there, number 1 is taken and the result is
    // "ProjectsBackup (2).zip". The loop has no upper bound and ends at the first gap.
    for (int number = 1;; ++number)
    {
        const fs::path candidate =
            inArchive.parent_path() /
            (inArchive.stem().string() + " (" + std::to_string(number) + ")" + inArchive.extension().string());
        if (!Exists(candidate))
            return candidate;
    }
}
} // namespace

bool ImportLegacyMeridox(LegacyPlaylistMap& ioResult)
{
    return ImportLegacyMeridox(ioResult, fs::path(Resources::GetInstance()->GetResourcesFolder()),
                               fs::path(GetPresetsRootFolder()));
}

// True means that nothing was pending, or that the folder was backed up and removed; it does not
// say that every project was migrated. ioResult can hold migrated sets even when the result is
// false, so callers should read it in both cases.
bool ImportLegacyMeridox(LegacyPlaylistMap& ioResult, const fs::path& inResourcesFolder, const fs::path& inPresetsRoot)
{
    // Without a resources folder "projects" would name a folder of the
    // working directory: nothing there is ours to migrate or remove.
    if (inResourcesFolder.empty())
        return true;
    const fs::path projects = inResourcesFolder / kProjectsFolder;
    // The marker lies inside the folder that is deleted at the end, so a completed migration makes
    // the next call return here.
    if (!Exists(projects / kMarkerFile))
        return true;
    std::vector<std::string> names;
    // Without a single listed project the call stops before the backup, and the folder stays with
    // its marker.
    if (!GetAvailableProjectsMeridox(projects.generic_string(), names))
        return false;

    for (const std::string& listed : names)
    {
        // The demo set is not turned into playlists, but its archive still goes into the backup
        // with the rest of the folder.
        if (listed == kDemoProject)
            continue;
        const fs::path archive = projects / (listed + kProjectExtension);
        if (!Exists(archive))
        {
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, "[ImportLegacyMeridox] Can't load project ", listed,
                        ". File not found: ", archive.generic_string());
            continue;
        }
        const fs::path extraction = projects / listed;
        // "..aplst" and "...aplst" list as "." and "..": their extraction
        // folder, cleared below, would be the projects folder or the resources
        // folder itself. Such a project stays in the backup only.
        if (!IsKeptUnder(projects, extraction))
        {
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, "[ImportLegacyMeridox] Can't load project ", listed,
                        " : the name is not a folder of ", projects.generic_string());
            continue;
        }
        // Relies on UnzipAndRenameProject having given the bundle the project's name: for "Live"
        // this is "projects/Live/Live.aplst/Playlist".
        const fs::path concertFolder = extraction / (listed + kProjectExtension) / kConcertFolder;
        // Leftovers of an interrupted run must go first: a filled "Live.aplst" folder from then
        // would mix with the newly extracted files or block the bundle's rename.
        ClearPath(extraction);
        if (!UnzipAndRenameProject(listed, archive, extraction.string()))
            continue;
        if (!Exists(concertFolder / kConcertFile))
        {
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, "[ImportLegacyMeridox] Can't find ", kConcertFile,
                        " For project: ", archive.generic_string());
            continue;
        }
        std::vector<LegacyPlaylistInfo> playlists;
        if (!ParseFromFile(playlists, (concertFolder / kConcertFile).generic_string()))
            continue;
        // The set's name may gain a number here, while the paths above keep using the listed name,
        // hence the copy.
        std::string name = listed;
        MakeUniquePlaylistName(name, inPresetsRoot);
        PresetsToMove destination{name, {}};
        // Planning has to come first, as it fills the moves that CopyPlaylists works through. The
        // records already point at the copies by then, so they are handed on only when the whole
        // copy succeeded.
        if (UpdatePathPresetToMove(concertFolder.string(), playlists, destination, inPresetsRoot) &&
            CopyPlaylists(destination.moves))
        {
            // Drops the unpacked tree before the backup, which then holds this project as its
            // archive only. The extraction of a project that failed stays and is backed up too.
            ClearPath(extraction);
            // The copies are on disk by now, so a later project asking for the same name finds its
            // folder taken and gets another.
            ioResult[name] = std::move(playlists);
        }
    }
    // Deleting depends on a verified backup. On failure the folder and its marker stay, so the
    // next call starts over.
    if (BackupFolder((inResourcesFolder / kBackupFile).generic_string(), projects.generic_string()))
        return ClearPath(projects);
    return false;
}

bool GetAvailableProjectsMeridox(const std::string& inFolder, std::vector<std::string>& ioNames)
{
    const fs::path folder(inFolder);
    std::error_code error;
    if (!Exists(folder))
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                    " [ImportLegacyMeridox::GetAvailableProjectsMeridox] Project folder does not exist.", inFolder);
    }
    else
    {
        // The error_code forms keep an unreadable folder from throwing. Names collected before an
        // error are kept and still count for the result.
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error))
        {
            const std::string file = it->path().filename().string();
            // Six is the length of ".aplst": "Live Set.aplst" has 14 characters and gives "Live
            // Set". A file named just ".aplst" has no extension for std::filesystem and is not
            // matched, so the subtraction cannot underflow.
            if (it->path().extension() == kProjectExtension)
                ioNames.push_back(file.substr(0, file.size() - 6));
        }
        if (error)
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                        " [ImportLegacyMeridox::GetAvailableProjectsMeridox] Failed to find/create project directory: ",
                        error.message());
    }
    if (!ioNames.empty())
        return true;
    CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                " [ImportLegacyMeridox::GetAvailableProjectsMeridox] No project detected ", inFolder);
    return false;
}

bool UnzipAndRenameProject(const std::string& inProject, const fs::path& inArchive, const std::string& inFolder)
{
    const fs::path folder(inFolder);
    try
    {
        ExtractArchive(inArchive, folder);
    }
    // The zip reader reports a damaged or refused archive, and the file system
    // a failed write, through std::exception: both make this project fail.
    catch (const std::exception& error)
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                    " [ImportLegacyMeridox::UnzipAndRenameProject] Failed to unzip ", inArchive.generic_string(),
                    " ERROR CODE : ", error.what());
        return false;
    }
    const std::string wanted = inProject + kProjectExtension;
    // Listed first, renamed after: a rename must not disturb the listing. A
    // bundle already named "<project>.aplst" is moved onto itself.
    std::vector<fs::path> bundles;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
    {
        const fs::path extension = it->path().extension();
        if ((extension == kProjectExtension || extension == kConcertExtension) && it->path().filename() != inProject)
            bundles.push_back(it->path());
    }
    // Every bundle aims at the same target. With two bundle folders in one archive, the second
    // rename meets a filled folder and fails, which refuses the project.
    for (const fs::path& bundle : bundles)
    {
        const fs::path target = folder / wanted;
        CLog::Write(kLogCategory, kLogNotice, KYV_LOG_HERE, " [ImportLegacyMeridox::UnzipAndRenameProject] Renaming ",
                    bundle.generic_string(), " To ", QuotedPath(target));
        fs::rename(bundle, target, error);
        if (error)
        {
            CLog::Write(kLogCategory, kLogNotice, KYV_LOG_HERE,
                        " [ImportLegacyMeridox::UnzipAndRenameProject] Cannot rename imported project folder from ",
                        bundle.generic_string(), " to ", target.generic_string(), error.message());
            return false;
        }
    }
    // An archive without any bundle also ends here with true; the caller notices it when the
    // concert file is not found.
    return true;
}

// After a false result outInfo may hold the playlists read before the failure, so it is meaningful
// only when the call returns true.
bool ParseFromFile(std::vector<LegacyPlaylistInfo>& outInfo, const std::string& inFile)
{
    outInfo.clear();
    CLog::Write(kLogCategory, kLogInfo, KYV_LOG_HERE,
                " [ImportLegacyMeridox::ParseFromFile] Opening playlist XML file : ", inFile);
    try
    {
        if (!Exists(inFile))
        {
            CLog::Write(kLogCategory, kLogInfo, KYV_LOG_HERE,
                        " [ImportLegacyMeridox::ParseFromFile] File not found : ", inFile);
            return false;
        }
        // The nodes point into the parsed text, so the document and its text must both stay alive
        // until the last attribute has been copied out.
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root =
            LoadXmlDocument(fs::path(inFile), document, text) ? document.first_node("rootnode") : nullptr;
        if (root == nullptr)
        {
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                        " [ImportLegacyMeridox::ParseFromFile] Error on opening playlist XML file : ", inFile);
            return false;
        }
        // Indices count from 0 in document order, and the entry index starts again at 0 for each
        // playlist. Sibling elements with other names are passed over and take no index.
        std::int32_t playlistIndex = 0;
        for (const XmlNode* node = root->first_node("playlist"); node != nullptr; node = node->next_sibling("playlist"))
        {
            LegacyPlaylistInfo playlist;
            playlist.index = playlistIndex++;
            playlist.name = Attribute(node, "name", true);
            playlist.notes = Attribute(node, "notes", false);
            std::int32_t entryIndex = 0;
            for (const XmlNode* preset = node->first_node("preset"); preset != nullptr;
                 preset = preset->next_sibling("preset"))
            {
                LegacyPresetEntry entry;
                entry.index = entryIndex++;
                // A preset without a path throws, and the handler below then rejects the whole
                // concert file, not just this entry.
                entry.path = Attribute(preset, "path", true);
                entry.name = Attribute(preset, "name", false);
                // Tests for the attribute itself, so that a name given as empty stays empty and
                // only a missing one is derived from the path.
                if (preset->first_attribute("name") == nullptr)
                {
                    // "Bass/Growl.x" gives "Growl.x", extension included; a path without a slash
                    // is used whole.
                    const std::size_t slash = entry.path.rfind('/');
                    entry.name = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
                }
                // The identifier becomes the entry's own folder in the copy, which keeps two
                // presets with the same file name in one playlist apart.
                entry.id = GenerateRandomHexString(kIdPattern);
                playlist.presets.push_back(std::move(entry));
            }
            outInfo.push_back(std::move(playlist));
        }
    }
    catch (const std::exception& error)
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                    "[ImportLegacyMeridox::ParseFromFile][XML] Error on parse playlist file ", inFile, " : ",
                    error.what());
        return false;
    }
    catch (...)
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                    "[ImportLegacyMeridox::ParseFromFile][XML] Error on parse playlist file ", inFile);
        return false;
    }
    // A readable file whose root holds no playlist element counts as a failure too.
    if (outInfo.empty())
    {
        CLog::Write(kLogCategory, kLogError,
                    "[ImportLegacyMeridox::ParseFromFile] Failed to parse playlist file, outInfo is empty", inFile);
        return false;
    }
    return true;
}

void MakeUniquePlaylistName(std::string& ioName)
{
    MakeUniquePlaylistName(ioName, fs::path(GetPresetsRootFolder()));
}

// Each clash is resolved within the instrument where it was found, and the whole range is then
// walked again, because the new name may exist under an instrument checked earlier. The loop ends
// after a full pass without a change.
void MakeUniquePlaylistName(std::string& ioName, const fs::path& inPresetsRoot)
{
    // The counter runs on across instruments and the number is appended to the current name, so
    // suffixes can stack: "Live" taken in one instrument becomes "Live (1)", and if a later one
    // holds that, it becomes "Live (1) (2)".
    int counter = 0;
    for (bool changed = true; changed;)
    {
        changed = false;
        // Both ends are included, which makes 105 indices.
        for (std::uint32_t index = 0; index <= 104; ++index)
        {
            // Entry 0 has no name: its playlists are the root's own "Playlists".
            const std::string instrument = InstrumentCatalog::GetFullName(index, true);
            const fs::path playlists = inPresetsRoot / instrument / kPlaylistsFolder;
            if (!Exists(playlists / ioName))
                continue;
            std::string candidate;
            do
                candidate = ioName + " (" + std::to_string(++counter) + ")";
            while (Exists(playlists / candidate));
            ioName = candidate;
            changed = true;
        }
    }
}

bool UpdatePathPresetToMove(const std::string& inConcertFolder, std::vector<LegacyPlaylistInfo>& ioPlaylists,
                            PresetsToMove& ioDestination)
{
    return UpdatePathPresetToMove(inConcertFolder, ioPlaylists, ioDestination, fs::path(GetPresetsRootFolder()));
}

// Expects ioDestination.name to be final, since it is part of every target. Skipped entries remain
// in their playlist with the path as read. When nothing can be planned, neither the records nor
// the destination are changed.
bool UpdatePathPresetToMove(const std::string& inConcertFolder, std::vector<LegacyPlaylistInfo>& ioPlaylists,
                            PresetsToMove& ioDestination, const fs::path& inPresetsRoot)
{
    std::vector<PresetMove> plan;
    const fs::path concert(inConcertFolder);
    const fs::path playlists = inPresetsRoot / kInstrumentFolder / kPlaylistsFolder;
    for (LegacyPlaylistInfo& playlist : ioPlaylists)
        for (LegacyPresetEntry& entry : playlist.presets)
        {
            // Names and paths come from the concert file: the source stays
            // inside the concert folder, the copy inside the destination.
            const std::optional<fs::path> source = JoinKeptUnder(concert, {playlist.name, entry.path});
            // Gives "Playlists/<set>/<playlist>/<id>" under the instrument's folder, with one
            // folder per entry.
            const std::optional<fs::path> folder =
                JoinKeptUnder(playlists, {ioDestination.name, playlist.name, entry.id});
            // The name must be a plain file name: CopyPlaylists creates the entry's folder but no
            // level below it. The folder is tested first because it is dereferenced in the same
            // expression.
            const std::optional<fs::path> file = folder && entry.name.find('/') == std::string::npos
                                                     ? JoinKeptUnder(*folder, {entry.name})
                                                     : std::nullopt;
            if (!source || !file)
            {
                CLog::Write(kLogCategory, kLogWarning, KYV_LOG_HERE,
                            "[ImportLegacyMeridox::UpdatePathPresetToMove] Preset ", playlist.name, "/", entry.path,
                            " named ", entry.name, " skipped: it would lead outside its folder");
                continue;
            }
            // Reading only proves that the preset loads. The result is thrown away, and
            // CopyPlaylists later transfers the file's bytes as they are.
            PresetData scratch;
            bool read = false;
            try
            {
                read = PresetData::ReadPresetFile(*source, scratch,
                                                  PresetData::kReadCheckFileSystem | PresetData::kReadUpgrade);
            }
            // A damaged preset counts as unreadable: what the reader throws
            // must not end the migration of the whole set.
            catch (const std::exception&)
            {
                read = false;
            }
            if (!read)
            {
                CLog::Write(kLogCategory, kLogWarning, KYV_LOG_HERE,
                            "[ImportLegacyMeridox::UpdatePathPresetToMove] Preset ", source->string(),
                            " could not be read");
                continue;
            }
            plan.push_back({source->string(), folder->string(), file->string()});
            // Comes last for the entry, since the source above was derived from the old relative
            // path, which is lost here.
            entry.path = file->string();
        }
    if (plan.empty())
    {
        CLog::Write(kLogCategory, kLogWarning, KYV_LOG_HERE,
                    "[ImportLegacyMeridox::UpdatePathPresetToMove] No preset to move from playlists ");
        return false;
    }
    ioDestination.moves = std::move(plan);
    return true;
}

// Stops at the first failure, and the caller then leaves the whole set out of its result.
bool CopyPlaylists(const std::vector<PresetMove>& inMoves)
{
    for (const PresetMove& move : inMoves)
    {
        std::error_code error;
        // The error stays clear when the folder already exists, so the test below reacts only to a
        // failed creation.
        if (!Exists(move.targetFolder))
            fs::create_directories(move.targetFolder, error);
        if (error)
        {
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                        "[ImportLegacyMeridox::CopyPlaylists] Couldn't create directory : ", move.targetFolder, " ",
                        ErrorCode(error));
            return false;
        }
        // Read as a regular file only (a FIFO there would hold the thread) and
        // written whole through a temporary file: an existing file at the
        // target is replaced, never cut short, and a link there is replaced
        // rather than written through.
        std::string why;
        const std::optional<std::string> bytes = ReadRegularFile(move.source, kMaxDataFileBytes, why);
        // Reset after the read, so that a code found below stems from the write. A failed read
        // skips the write, leaves errno at 0 and is therefore logged as EIO.
        errno = 0;
        if (!bytes || !WriteFileAtomically(move.targetFile, *bytes))
        {
            // The error code as the file system gave it ("generic:13" for a
            // refused write), as a copy's own error would read.
            const std::error_code code(errno != 0 ? errno : EIO, std::generic_category());
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                        "[ImportLegacyMeridox::CopyPlaylists] Couldn't copy file : \n", move.source, " to \n",
                        move.targetFile, " ", std::string(code.category().name()) + ":" + std::to_string(code.value()));
            return false;
        }
    }
    // A second pass once everything is written: true means that each target was seen on disk, not
    // merely that the writes reported success.
    for (const PresetMove& move : inMoves)
        if (!Exists(move.targetFile))
        {
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                        "[ImportLegacyMeridox::CopyPlaylists] File doesn't exist : \n", move.targetFile);
            return false;
        }
    return true;
}

// A folder that is already absent is a success, so callers can clear a path without checking it
// first.
bool ClearPath(const fs::path& inFolder)
{
    if (!Exists(inFolder))
    {
        CLog::Write(kLogCategory, kLogNotice, KYV_LOG_HERE,
                    "[ImportLegacyMeridox::ClearPath] The directory doesn't exist : ", QuotedPath(inFolder));
        return true;
    }
    try
    {
        std::error_code error;
        // Symbolic links inside the tree are removed as links; what they point to is not touched.
        fs::remove_all(inFolder, error);
        if (error)
        {
            CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                        "[ImportLegacyMeridox::ClearPath] Failed to delete old playlist directory : ",
                        inFolder.generic_string(), ": ", error.message());
            return false;
        }
    }
    catch (...)
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                    "[ImportLegacyMeridox::ClearPath] Failed to delete old playlist directory (Unknown Error) : ",
                    QuotedPath(inFolder));
        return false;
    }
    // Asks the file system once more, so the result rests on the folder being gone and not only on
    // the absence of an error.
    if (Exists(inFolder))
    {
        CLog::Write(
            kLogCategory, kLogError, KYV_LOG_HERE,
            "[ImportLegacyMeridox::ClearPath] Failed to delete old playlist directory : ", QuotedPath(inFolder));
        return false;
    }
    return true;
}

bool BackupFolder(const std::string& inArchive, const std::string& inFolder)
{
    const fs::path archive(inArchive);
    // "ProjectsBackup.zip" is first written as "ProjectsBackup.zip.new" beside it. Being in the
    // same folder, it can take the final name by a rename, and until then an earlier backup is
    // left as it is.
    const fs::path fresh = archive.parent_path() / (archive.filename().string() + ".new");
    try
    {
        WriteFolderArchive(fresh, fs::path(inFolder), kProjectsFolder, true);
        // The folder goes once the backup is known to hold all of it: the new
        // archive is read back whole and must list every file and folder.
        ArchiveLimits limits;
        // The ull suffix makes the products 64-bit: 2048 * 1024 * 1024 is 2147483648, one more
        // than a 32-bit int can hold.
        limits.mMaxEntrySize = 2048ull * 1024 * 1024;
        limits.mMaxTotalSize = 4096ull * 1024 * 1024;
        const std::vector<std::string> listed = ListArchiveEntries(fresh, limits);
        const std::set<std::string> present(listed.begin(), listed.end());
        // Only missing names fail the check; additional entries in the archive are tolerated. The
        // throw leads to the handler below, which removes the new archive.
        for (const std::string& expected : ExpectedBackupNames(fs::path(inFolder)))
            if (present.count(expected) == 0)
                throw std::runtime_error("the new backup lacks " + expected);
        // An earlier backup is the only copy of earlier projects: it stays.
        if (Exists(archive))
            fs::rename(archive, NumberedBackup(archive));
        // Must follow the move of the earlier backup, because a rename onto an existing file
        // replaces it without notice.
        fs::rename(fresh, archive);
    }
    // A backup that cannot be written is a failed backup: the projects folder
    // stays pending for the next population, and the sets migrated already
    // still reach the caller, which makes them playlists (an escaping
    // exception would leave their copies without playlists).
    catch (const std::exception& error)
    {
        std::error_code ignored;
        // The error_code form keeps the cleanup from throwing out of the handler, for example when
        // the archive was never created.
        fs::remove(fresh, ignored);
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, "[ImportLegacyMeridox::BackupFolder] Couldn't archive : \n",
                    inArchive, " : ", error.what());
        return false;
    }
    if (!Exists(archive))
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, "[ImportLegacyMeridox::BackupFolder] Couldn't archive : \n",
                    inArchive);
        return false;
    }
    return true;
}

} // namespace Vorlake::JuceVorlakeLib::UserPresets::PlaylistLegacyImporter
