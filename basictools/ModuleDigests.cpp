#include "basictools/ModuleDigests.h"

#include "basictools/RegularFile.h"
#include "platform/win32/ElfImage.h"
#include "platform/win32/Paths.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Vorlake
{

namespace fs = std::filesystem;

namespace
{

// A list is a line per module: anything larger is not one the build wrote.
constexpr std::uintmax_t kMaxListBytes = 1u << 20;

// Whether the module lies in a bundle's module folder: "Contents/<architecture>/NAME"
// or "Contents/Shared/x64/NAME".
bool InBundleModuleFolder(const fs::path& inModule)
{
    const fs::path above = inModule.parent_path().parent_path();
    return above.filename() == "Contents" ||
           (above.filename() == "Shared" && above.parent_path().filename() == "Contents");
}

// A module file that matched its digest, as the system identifies it: a copy
// put in its place is another file (inode) or a changed one (times, size).
// Each instance loads the modules again, and a plug-in module is large
// enough for its digest to take a noticeable part of a second: a file that
// matched is not read again while it stays the same.
using FileIdentity = std::tuple<std::string, dev_t, ino_t, off_t, long, long, long, long, std::string>;

std::optional<FileIdentity> IdentityOf(const fs::path& inPath, const std::string& inDigest)
{
    struct stat info;
    if (::stat(inPath.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{inPath.string(),     info.st_dev,          info.st_ino,
                        info.st_size,        info.st_mtim.tv_sec,  info.st_mtim.tv_nsec,
                        info.st_ctim.tv_sec, info.st_ctim.tv_nsec, inDigest};
}

struct MatchedFiles
{
    std::mutex mMutex;
    std::set<FileIdentity> mFiles;
};

MatchedFiles& Matched()
{
    static MatchedFiles files;
    return files;
}

// The MD5 digest of the file's bytes, as 32 lower-case hex digits, read in
// blocks (a plug-in module may be large); empty with the reason in outWhy.
std::string FileMD5(const fs::path& inPath, std::string& outWhy)
{
    const int fd = OpenRegularFileForReading(inPath, outWhy);
    if (fd < 0)
        return {};
    Poco::MD5Engine engine;
    std::vector<char> block(1u << 16);
    for (;;)
    {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            outWhy = std::strerror(errno);
            ::close(fd);
            return {};
        }
        if (got == 0)
            break;
        engine.update(block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

// Empty when the module has the digest its list gives; otherwise why not.
std::string CheckListedDigest(const fs::path& inModule)
{
    // The bundle the file truly lies in: a module installed as a link into
    // another folder is still its bundle's.
    std::error_code error;
    fs::path module = fs::canonical(inModule, error);
    if (error)
        module = inModule;
    const bool required = InBundleModuleFolder(module);
    const fs::path list = module.parent_path().parent_path() / "Resources" / kModuleDigestsName;
    const std::string named = "its bundle's digest list " + list.string();
    const fs::file_type type = fs::symlink_status(list, error).type();
    if (type == fs::file_type::not_found)
        return required ? named + " is missing" : std::string();
    if (type == fs::file_type::symlink && fs::status(list, error).type() == fs::file_type::not_found)
        return named + " is a link to nothing";
    std::string why;
    const std::optional<std::string> text = ReadRegularFile(list, kMaxListBytes, why);
    if (!text)
        return named + " cannot be read (" + why + ")";
    if (text->find_first_not_of(" \t\r\n") == std::string::npos)
        return named + " is empty";
    const std::string name = module.filename().string();
    const std::string expected = FindListedDigest(*text, name);
    if (expected.empty())
        return named + " has no digest for " + name;
    const std::optional<FileIdentity> identity = IdentityOf(module, expected);
    MatchedFiles& matched = Matched();
    if (identity)
    {
        const std::lock_guard<std::mutex> lock(matched.mMutex);
        if (matched.mFiles.count(*identity) != 0)
            return {};
    }
    const std::string actual = FileMD5(module, why);
    if (actual.empty())
        return why;
    if (actual != expected)
        return "its contents are not those the build wrote (" + list.string() + "): a damaged or partial copy";
    // Remembered as it was before it was read: a change meanwhile is a new identity.
    if (identity)
    {
        const std::lock_guard<std::mutex> lock(matched.mMutex);
        matched.mFiles.insert(*identity);
    }
    return {};
}

} // namespace

std::string CheckModuleDigest(const std::string& inPath)
{
    const std::string file = Win32Layer::ModuleFileOf(inPath);
    // A bare name is a system library the linker finds: no bundle's.
    if (!Win32Layer::IsAbsolutePath(file))
        return {};
    // Headers or segments past the file's end (or no module at all) are the
    // loader's own, more telling refusal: the digest is compared on a file
    // that passes them.
    if (!Win32Layer::CheckElfFile(file).empty())
        return {};
    return CheckListedDigest(file);
}

} // namespace Vorlake
