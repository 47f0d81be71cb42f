// Known folders mapped to the folders of the user's session (XDG and $HOME),
// each overridable through an environment variable.
#include "platform/win32/Internal.h"
#include "platform/win32/Paths.h"

#include "basictools/RegularFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

using namespace Win32Layer;
using namespace Win32Layer::Detail;

const KNOWNFOLDERID FOLDERID_ProgramData = {
    0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};
const KNOWNFOLDERID FOLDERID_RoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
const KNOWNFOLDERID FOLDERID_LocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
const KNOWNFOLDERID FOLDERID_Desktop = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
const KNOWNFOLDERID FOLDERID_Downloads = {0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};
const KNOWNFOLDERID FOLDERID_Profile = {0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};
const KNOWNFOLDERID FOLDERID_ProgramFiles = {
    0x905E63B6, 0xC1BF, 0x494E, {0xB2, 0x9C, 0x65, 0xB7, 0x32, 0xD3, 0xD2, 0x1A}};
const KNOWNFOLDERID FOLDERID_ProgramFilesX64 = {
    0x6D809377, 0x6AF0, 0x444B, {0x89, 0x57, 0xA3, 0x77, 0x3F, 0x02, 0x20, 0x0E}};
const KNOWNFOLDERID FOLDERID_ProgramFilesX86 = {
    0x7C5A40EF, 0xA0FB, 0x4BFC, {0x87, 0x4A, 0xC0, 0xF2, 0xE0, 0xB9, 0xFA, 0x8E}};

namespace
{
// nullopt: variable unset; empty text: set but empty or not absolute.
std::optional<std::string> Environment(const char* inName)
{
    const char* value = std::getenv(inName);
    if (value == nullptr)
        return std::nullopt;
    std::string text(value);
    if (!IsAbsolutePath(text))
        text.clear();
    return text;
}

std::string HomeFolder()
{
    if (auto home = Environment("HOME"); home && !home->empty())
        return *home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && IsAbsolutePath(found->pw_dir))
        return found->pw_dir;
    return {};
}

std::string XdgBase(const char* inVariable, const char* inDefaultBelowHome)
{
    if (auto value = Environment(inVariable); value && !value->empty())
        return *value;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : JoinPath(home, inDefaultBelowHome);
}

// Far more than the few lines the file holds.
constexpr std::uintmax_t kMaxUserDirsBytes = 1u << 20;

// A folder of ~/.config/user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop").
std::string XdgUserDir(const char* inVariable, const char* inDefaultBelowHome)
{
    if (auto value = Environment(inVariable); value && !value->empty())
        return *value;
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    // Read without blocking, and only when it is a regular file: this layer
    // has no log, so anything else there counts as no file.
    std::string why;
    std::istringstream file(ReadRegularFile(ToFsPath(JoinPath(XdgBase("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs")),
                                            kMaxUserDirsBytes, why)
                                .value_or(std::string()));
    const std::string prefix = std::string(inVariable) + "=\"";
    for (std::string line; std::getline(file, line);)
    {
        if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (IsAbsolutePath(value))
            return value;
    }
    return JoinPath(home, inDefaultBelowHome);
}

struct FolderRule
{
    const KNOWNFOLDERID* mId;
    const char* mOverride;
    std::string (*mDefault)();
};

const FolderRule kFolders[] = {
    {&FOLDERID_ProgramData, "KYV_PROGRAMDATA_DIR", [] { return XdgBase("XDG_DATA_HOME", ".local/share"); }},
    {&FOLDERID_RoamingAppData, "KYV_USERDATA_DIR", [] { return XdgBase("XDG_CONFIG_HOME", ".config"); }},
    {&FOLDERID_LocalAppData, "KYV_LOCALDATA_DIR", [] { return XdgBase("XDG_DATA_HOME", ".local/share"); }},
    {&FOLDERID_Desktop, "KYV_DESKTOP_DIR", [] { return XdgUserDir("XDG_DESKTOP_DIR", "Desktop"); }},
    {&FOLDERID_Downloads, "KYV_DOWNLOADS_DIR", [] { return XdgUserDir("XDG_DOWNLOAD_DIR", "Downloads"); }},
    {&FOLDERID_Profile, "KYV_PROFILE_DIR", [] { return HomeFolder(); }},
    {&FOLDERID_ProgramFiles, "KYV_PROGRAMFILES_DIR", [] { return std::string("/usr/local/lib"); }},
    {&FOLDERID_ProgramFilesX64, "KYV_PROGRAMFILES_DIR", [] { return std::string("/usr/local/lib"); }},
    {&FOLDERID_ProgramFilesX86, "KYV_PROGRAMFILES_X86_DIR", [] { return std::string(); }},
};

std::string WithoutTrailingSeparators(std::string inPath)
{
    while (inPath.size() > 1 && IsPathSeparator(inPath.back()))
        inPath.pop_back();
    return inPath;
}
} // namespace

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID inFolderId, DWORD inFlags, HANDLE, PWSTR* outPath)
{
    if (outPath == nullptr)
        return E_INVALIDARG;
    *outPath = nullptr;
    const FolderRule* rule = nullptr;
    for (const FolderRule& candidate : kFolders)
        if (*candidate.mId == inFolderId)
            rule = &candidate;
    if (rule == nullptr)
        return E_INVALIDARG;
    std::optional<std::string> folder = Environment(rule->mOverride);
    if (!folder)
        folder = rule->mDefault();
    if (folder->empty())
        return E_FAIL;
    const std::string path = WithoutTrailingSeparators(ToNativePath(*folder));
    if ((inFlags & KF_FLAG_CREATE) != 0)
    {
        std::error_code error;
        std::filesystem::create_directories(ToFsPath(path), error);
        if (error)
            return E_FAIL;
    }
    bool invalid = false;
    *outPath = AllocateWide(Utf8ToUtf16(path, invalid));
    return *outPath != nullptr ? S_OK : E_OUTOFMEMORY;
}
