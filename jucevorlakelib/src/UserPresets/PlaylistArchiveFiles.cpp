/*
 * Packs a folder tree into a zip archive and unpacks one below a chosen folder, keeping every
 * written path inside that folder. Unpacking reads the archive twice: the first pass collects the
 * entry names under the size and count limits, the second writes the contents. In both passes each
 * name is turned into a path by the same helper, which checks its parts as text and then the
 * joined path against the file system. Refused names and failed reads or writes end the operation
 * with an exception, while the path helpers answer false or an empty optional.
 */
#include "UserPresets/PlaylistArchiveFiles.h"

#include "basictools/RegularFile.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"
#include "ziptool/src/ZipFile.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::UserPresets
{
namespace
{
namespace fs = std::filesystem;

// Judges one path component, so a slash is refused as well. A backslash separates folders on
// Windows and a colon can name a drive there. The cast matters where char is signed: UTF-8 bytes
// from 0x80 up would be negative and count as control characters.
bool IsSafePart(std::string_view inPart)
{
    if (inPart.empty() || inPart == "." || inPart == "..")
        return false;
    for (const char c : inPart)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':' || c == '/')
            return false;
    return true;
}

zip::ZipFile MakeReader(const ArchiveLimits& inLimits)
{
    zip::ZipFile reader;
    reader.SetMaxEntrySize(inLimits.mMaxEntrySize);
    reader.SetMaxTotalSize(inLimits.mMaxTotalSize);
    return reader;
}

// The entry's place below the folder; a directory entry ends with '/'.
fs::path EntryTarget(const fs::path& inFolder, const std::string& inName)
{
    std::string_view name(inName);
    // JoinKeptUnder refuses empty parts, so the closing slash of "Songs/" has to go first. A name
    // made of slashes alone ends up empty and is refused below.
    while (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    const std::optional<fs::path> target =
        zip::ZipFile::IsSafeEntryName(inName) && !name.empty() ? JoinKeptUnder(inFolder, {name}) : std::nullopt;
    if (!target)
        throw std::runtime_error("the archive entry \"" + inName + "\" would not stay inside " +
                                 inFolder.generic_string());
    return *target;
}

// Every sub-folder (a directory entry) and file of the folder under the
// prefix, in name order, never the folder's own entry nor a link.
void AddTree(zip::ZipFile& ioArchive, const fs::path& inFolder, const std::string& inPrefix)
{
    // Directory iteration has no defined order; collecting and sorting the children gives the same
    // entry order for the same tree.
    std::vector<fs::directory_entry> children{fs::directory_iterator(inFolder), fs::directory_iterator()};
    std::sort(children.begin(), children.end());
    for (const fs::directory_entry& child : children)
    {
        const std::string name = inPrefix + child.path().filename().string();
        // A link could lead anywhere, or round in a loop: only what is really
        // inside the folder goes into the archive.
        if (child.is_symlink())
            continue;
        if (child.is_directory())
        {
            // The folder gets an entry of its own, so an empty one survives a round trip.
            if (!ioArchive.AddFile(name + "/", std::string_view()))
                throw std::runtime_error("cannot store the folder " + child.path().generic_string());
            AddTree(ioArchive, child.path(), name + "/");
        }
        else if (child.is_regular_file())
        {
            DataFileStream input(child.path(), "playlists");
            if (!input.is_open() || !ioArchive.AddFile(name, input))
                throw std::runtime_error("cannot store the file " + child.path().generic_string());
        }
    }
}

} // namespace

bool IsKeptUnder(const fs::path& inRoot, const fs::path& inPath)
{
    std::error_code error;
    // weakly_canonical resolves links in the part of the path that exists and accepts a missing
    // rest, so a target can be checked before it is created.
    const fs::path root = fs::weakly_canonical(inRoot, error);
    if (error)
        return false;
    const fs::path path = fs::weakly_canonical(inPath, error);
    if (error)
        return false;
    // Compared by component, not by text: against root /a/b, the path /a/bc gives ../bc and is
    // refused. The root itself gives "." and is refused too.
    const fs::path relative = path.lexically_relative(root);
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

std::optional<fs::path> JoinKeptUnder(const fs::path& inRoot, std::initializer_list<std::string_view> inPieces)
{
    fs::path result = inRoot;
    for (const std::string_view piece : inPieces)
    {
        if (piece.empty())
            return std::nullopt;
        std::size_t start = 0;
        // The <= lets a trailing slash yield a last, empty part: "a/" gives "a", then "" at start
        // 2, and is refused. "a/b" ends with start at 4, past its size of 3.
        while (start <= piece.size())
        {
            const std::size_t end = std::min(piece.find('/', start), piece.size());
            const std::string_view part = piece.substr(start, end - start);
            if (!IsSafePart(part))
                return std::nullopt;
            result /= fs::path(std::string(part));
            start = end + 1;
        }
    }
    if (!IsKeptUnder(inRoot, result))
        return std::nullopt;
    return result;
}

std::vector<std::string> ListArchiveEntries(const fs::path& inArchive, const ArchiveLimits& inLimits)
{
    std::vector<std::string> names;
    // The contents are dropped here, but reading them applies the size limits before anything is
    // extracted. Exactly mMaxEntries names are accepted; one more throws.
    MakeReader(inLimits).ReadArchiveEntries(inArchive, [&](const std::string& inName, std::string) {
        if (names.size() >= inLimits.mMaxEntries)
            throw std::runtime_error("the archive " + inArchive.generic_string() + " holds more than " +
                                     std::to_string(inLimits.mMaxEntries) + " entries");
        names.push_back(inName);
    });
    return names;
}

std::vector<std::string> ExtractArchive(const fs::path& inArchive, const fs::path& inFolder,
                                        const ArchiveLimits& inLimits)
{
    // The whole archive is read and checked, and every name placed, before
    // the first byte is written.
    const std::vector<std::string> names = ListArchiveEntries(inArchive, inLimits);
    // Called for its exception alone; the returned path is not needed yet.
    for (const std::string& name : names)
        EntryTarget(inFolder, name);
    fs::create_directories(inFolder);

    MakeReader(inLimits).ReadArchiveEntries(inArchive, [&](const std::string& inName, std::string inContents) {
        const fs::path target = EntryTarget(inFolder, inName);
        if (inName.back() == '/')
        {
            fs::create_directories(target);
            return;
        }
        // An archive need not hold an entry for each parent folder.
        fs::create_directories(target.parent_path());
        // A link planted on the way would lead the write elsewhere.
        if (!IsKeptUnder(inFolder, target))
            throw std::runtime_error("the archive entry \"" + inName + "\" would not stay inside " +
                                     inFolder.generic_string());
        if (!WriteFileAtomically(target, inContents))
            throw std::runtime_error("cannot write " + target.generic_string());
    });
    return names;
}

void WriteFolderArchive(const fs::path& inZip, const fs::path& inFolder, const std::string& inRootName,
                        bool inRootEntry)
{
    if (!fs::is_directory(inFolder))
        throw std::runtime_error("Not a directory: " + inFolder.generic_string());
    zip::ZipFile archive;
    if (inRootEntry && !archive.AddFile(inRootName + "/", std::string_view()))
        throw std::runtime_error("the folder name \"" + inRootName + "\" cannot be stored");
    AddTree(archive, inFolder, inRootName + "/");
    // Through the atomic writer: a failed write leaves no part of an archive.
    archive.WriteArchive(inZip);
}

// Doubles the escape character as well as escaping quotes, so the two stay distinguishable: A&B
// becomes "A&&B" with its surrounding quotes.
std::string QuotedPath(const fs::path& inPath)
{
    std::string quoted = "\"";
    for (const char c : inPath.string())
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace Vorlake::JuceVorlakeLib::UserPresets
