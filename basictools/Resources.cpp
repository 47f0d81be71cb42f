#include "basictools/Resources.h"

#include "basictools/Log.h"
#include "platform/win32/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace Vorlake
{

namespace
{
constexpr const char* kCategory = "description";
constexpr char kSep = Win32Layer::kNativeSeparator;

// Module file names that share the program-data folder of another product
// name: the development build of the plug-in module uses the installed name.
struct ProductRename
{
    const char* mModuleName;
    const char* mProductName;
};
constexpr ProductRename kProductRenames[] = {
    {"kyv_vst3", "KYV V"},
};

std::string ApplyProductRename(const std::string& inName)
{
    for (const ProductRename& row : kProductRenames)
        if (inName == row.mModuleName)
            return row.mProductName;
    return inName;
}

std::string WithoutTrailingSeparators(std::string inPath)
{
    while (!inPath.empty() && Win32Layer::IsPathSeparator(inPath.back()))
        inPath.pop_back();
    return inPath;
}

std::string WithTrailingSeparator(std::string inFolder)
{
    inFolder = Win32Layer::ToNativePath(inFolder);
    if (!inFolder.empty() && inFolder.back() != kSep)
        inFolder += kSep;
    return inFolder;
}

// Both separators end a folder: paths here are native ('/') and the names kept
// in stored files may still carry backslashes, so neither may hide a folder.
std::size_t LastSeparator(const std::string& inPath)
{
    return inPath.find_last_of("/\\");
}

// The folders of the running module: F0 (its folder), F1 and F2 (the parents).
// Empty when the module's path is not absolute, so no relative candidate
// (resolved against the current directory) is ever built from them.
struct ModuleFolders
{
    std::string mF0, mF1, mF2;
};
// What RememberCurrentModule kept.
struct RememberedModule
{
    std::mutex mMutex;
    HMODULE mHandle = nullptr;
    std::string mFolder;
};
RememberedModule& Remembered()
{
    static RememberedModule remembered;
    return remembered;
}

ModuleFolders GetModuleFolders()
{
    ModuleFolders folders;
    const std::string kept = GetRememberedModuleFolder();
    if (!kept.empty())
        folders.mF0 = kept;
    else
    {
        const std::string module = GetCurrentModulePath();
        if (!Win32Layer::IsAbsolutePath(module))
            return folders;
        folders.mF0 = GetParentDirectory(module);
    }
    folders.mF1 = folders.mF0.empty() ? std::string() : GetParentDirectory(folders.mF0);
    folders.mF2 = folders.mF1.empty() ? std::string() : GetParentDirectory(folders.mF1);
    return folders;
}

// Libraries the system provides when no shared folder carries a copy.
struct SystemLibrary
{
    const char* mName;
    const char* mSystemName;
};
constexpr SystemLibrary kSystemLibraries[] = {
    {"sqlite", "libsqlite3.so.0"},
    {"libsndfile-2", "libsndfile.so.1"},
};

std::string NativeLibraryFile(const std::string& inName)
{
    return inName + std::string(Win32Layer::kSharedLibraryExtension);
}
} // namespace

// --- Resources ------------------------------------------------------------------

Resources::Resources()
{
    std::string programData;
    const bool found = GetKnownFolderPath(FOLDERID_ProgramData, programData);
    CLog::Write(kCategory, kLogInfo, "[CONF] ProgramData Path : ", programData);
    if (!found)
        CLog::Write(kCategory, kLogError, "[CONF] ProgramData not found - Path : ", programData);
    mProgramDataFolder = WithoutTrailingSeparators(Win32Layer::ToNativePath(programData));

    const std::string modulePath = GetCurrentModulePath();
    CLog::Write(kCategory, kLogNotice, "[CONF] GetDyLibFullPath filename:", modulePath);
    if (!modulePath.empty())
    {
        mProductName = ApplyProductRename(RemoveFileExtension(GetFileName(modulePath)));
        CLog::Write(kCategory, kLogNotice, "[CONF] productname:", mProductName);
    }
    else
        CLog::Write(kCategory, kLogNotice, "[CONF] DyLibFullPath not found - Path : ");
}

Resources::~Resources() = default;

void Resources::EnsureInitialized()
{
    if (mInitialised.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInitialised.load(std::memory_order_relaxed))
        return;
    InitPaths();
    mInitialised.store(true, std::memory_order_release);
}

bool Resources::InitPaths()
{
    // The current directory is never a search folder: a file planted where the
    // host happens to run must not replace the module's resources.
    const ModuleFolders folders = GetModuleFolders();
    if (!folders.mF0.empty())
    {
        const std::string binary = folders.mF0 + kSep;
        CLog::Write(kCategory, kLogNotice, "[CONF] Get Current Binary Folder absolute path:", binary);
        mSearchFolders.push_back(binary);
        mSearchFolders.push_back(folders.mF0 + kSep + "resources" + kSep);
    }
    if (!folders.mF1.empty())
    {
        // A plug-in bundle's resources (NAME.vst3/Contents/Resources) first: the
        // bundle installs its resource files there, and on a case-sensitive file
        // system the lower-case folders below would never find them, leaving
        // the plug-in without its editor files and presets. Then the older
        // lower-case folder.
        mSearchFolders.push_back(folders.mF1 + kSep + "Resources" + kSep);
        mSearchFolders.push_back(folders.mF1 + kSep + "resources" + kSep);
        mSearchFolders.push_back(folders.mF1 + kSep);
    }
    if (!folders.mF2.empty())
    {
        const std::string workingCopy = folders.mF2 + kSep + "data" + kSep + "resources" + kSep;
        CLog::Write(kCategory, kLogNotice, "[CONF] Get Working copy resources folder:", workingCopy);
        mSearchFolders.push_back(workingCopy);
    }
    // Without a program-data folder these two would be relative paths, that
    // is folders of the current directory: they are left out for the same
    // reason as the current directory itself.
    if (!mProgramDataFolder.empty())
    {
        const std::string product = mProgramDataFolder + kSep + kMakerFolderName + kSep + mProductName + kSep;
        CLog::Write(kCategory, kLogNotice, "[CONF] Get Program Data Product Absolute path:", product);
        mSearchFolders.push_back(product);
        mSearchFolders.push_back(product + kSep + "resources" + kSep);
    }
    return true;
}

namespace
{
// Initialises the search list and answers the folder as it is listed (with
// its separator), or empty for one that is not to be searched: a relative
// folder would be searched in the host's current directory, where a planted
// file would replace the module's own resources.
std::string SearchableFolder(Resources& ioResources, const char* inOperation, const std::string& inFolder)
{
    CLog::Write(kCategory, kLogInfo, inOperation, inFolder);
    ioResources.EnsureInitialized();
    if (inFolder.empty())
        return {};
    if (!Win32Layer::IsAbsolutePath(inFolder))
    {
        CLog::Write(kCategory, kLogWarning, "[CONF] Relative resources folder ignored: ", inFolder);
        return {};
    }
    return WithTrailingSeparator(inFolder);
}
} // namespace

void Resources::AddNewResourcesPath(const std::string& inFolder)
{
    const std::string folder = SearchableFolder(*this, "AddNewResourcesPath : ", inFolder);
    if (folder.empty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mSearchFolders.remove(folder);
    mSearchFolders.push_front(folder);
    mResourcesFolder = folder;
}

void Resources::AddSearchFolder(const std::string& inFolder)
{
    const std::string folder = SearchableFolder(*this, "AddSearchFolder : ", inFolder);
    if (folder.empty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (std::find(mSearchFolders.begin(), mSearchFolders.end(), folder) == mSearchFolders.end())
        mSearchFolders.push_back(folder);
}

void Resources::SetResourcesFolder(const std::string& inFolder)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mResourcesFolder = WithTrailingSeparator(inFolder);
}

std::string Resources::GetResourcesFolder()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        folder = mResourcesFolder;
    }
    if (folder.empty())
        CLog::Write(kCategory, kLogError, "Resources Folder not yet defined");
    return folder;
}

std::list<std::string> Resources::GetSearchFolders()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSearchFolders;
}

bool Resources::FindFile(const std::string& inName, std::string& outFolder, bool inWarn)
{
    const int missingLevel = inWarn ? kLogWarning : kLogInfo;
    const std::string name = Win32Layer::ToNativePath(inName);
    if (Win32Layer::IsAbsolutePath(name))
    {
        outFolder.clear();
        if (Win32Layer::PathExists(name))
            return true;
        CLog::Write(kCategory, missingLevel, "[CONF] File not found: ", inName);
        return false;
    }

    // Callers are asked to initialise first; a caller that forgot must still
    // search the standard folders.
    EnsureInitialized();
    // Search a copy: another thread may register a folder meanwhile.
    std::string current;
    std::list<std::string> folders;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        current = mResourcesFolder;
        folders = mSearchFolders;
    }
    // Without a resources folder the name alone would be tried against the
    // current directory: a log.conf or a module planted where the host runs
    // would then be read or loaded in place of the module's own.
    if (!current.empty() && Win32Layer::PathExists(current + name))
    {
        outFolder = current;
        CLog::Write(kCategory, kLogInfo, "[CONF] File found on ", current + name);
        return true;
    }
    std::string candidates;
    for (const std::string& folder : folders)
    {
        const std::string candidate = folder + name;
        if (Win32Layer::PathExists(candidate))
        {
            outFolder = folder;
            CLog::Write(kCategory, kLogInfo, "[CONF] File found on ", candidate);
            return true;
        }
        candidates += candidate + "\n";
    }
    CLog::Write(kCategory, missingLevel, "[CONF] File not found on ", candidates);
    return false;
}

std::optional<std::string> Resources::FindFile(const std::string& inName)
{
    EnsureInitialized();
    std::string folder;
    if (!FindFile(inName, folder, true))
        return std::nullopt;
    return folder + Win32Layer::ToNativePath(inName);
}

// --- Shared and library folders -------------------------------------------------

std::string GetSharedFolder()
{
    const ModuleFolders folders = GetModuleFolders();
    std::vector<std::string> candidates;
    if (!folders.mF2.empty())
        candidates.push_back(folders.mF2 + kSep + "data" + kSep + "Shared" + kSep);
    const std::string& programData = Resources::GetInstance()->GetProgramDataFolder();
    if (!programData.empty())
        candidates.push_back(programData + kSep + kMakerFolderName + kSep + "Shared" + kSep);
    for (const std::string& candidate : candidates)
        if (Win32Layer::PathExists(candidate))
            return candidate;
    throw std::runtime_error("ERROR : unable to find Shared folder");
}

std::string GetPackImagesFolder()
{
    return GetSharedFolder() + kSep + "images/brovia8_images/packs";
}

std::string GetDyLibFolder(const std::string& inLibraryName)
{
    const std::string file = "x64/" + NativeLibraryFile(inLibraryName);
    const ModuleFolders folders = GetModuleFolders();
    const std::string resources = Resources::GetInstance()->GetResourcesFolder();
    const std::string& programData = Resources::GetInstance()->GetProgramDataFolder();

    std::vector<std::string> candidates;
    if (!resources.empty())
        candidates.push_back(resources + "../Shared/" + file);
    else if (!folders.mF2.empty())
        candidates.push_back(folders.mF2 + "/data/Shared/" + file);
    // No candidate in the current directory: a library planted there would be loaded into the host.
    if (!folders.mF2.empty())
    {
        candidates.push_back(folders.mF2 + "/Shared/" + file);
        candidates.push_back(folders.mF2 + "/../../Shared/" + file);
    }
    // The resources folder is read again here, as the search always did: a
    // folder registered meanwhile counts, and an unset one logs its line again.
    if (const std::string current = Resources::GetInstance()->GetResourcesFolder(); !current.empty())
        candidates.push_back(current + "../../Shared/" + file);
    if (!programData.empty())
        candidates.push_back(programData + kSep + kMakerFolderName + "/Shared/" + file);

    for (const std::string& candidate : candidates)
        if (Win32Layer::PathExists(candidate))
            return GetParentDirectory(candidate);
    throw std::runtime_error("ERROR : unable to find " + inLibraryName + " folder");
}

std::string GetDyLibFullPath(const std::string& inLibraryName)
{
    try
    {
        return GetDyLibFolder(inLibraryName) + kSep + NativeLibraryFile(inLibraryName);
    }
    catch (const std::runtime_error&)
    {
        for (const SystemLibrary& library : kSystemLibraries)
            if (inLibraryName == library.mName)
            {
                CLog::Write(kCategory, kLogNotice, "[CONF] ", inLibraryName,
                            " not in a shared folder, using the system library ", library.mSystemName);
                return library.mSystemName;
            }
        throw;
    }
}

bool GetDataFolder(const std::string& inPath, std::string& outFolder)
{
    const std::string folder = GetParentDirectory(inPath);
    if (GetFileName(folder) == "data")
    {
        outFolder = GetParentDirectory(folder);
        return true;
    }
    outFolder = folder;
    return false;
}

// --- Module and platform paths --------------------------------------------------

namespace
{
// The handle of the module that holds this code, its reference count unchanged.
bool CurrentModuleHandle(HMODULE& outModule)
{
    outModule = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&CurrentModuleHandle), &outModule) != FALSE;
}
} // namespace

std::string GetCurrentModulePath()
{
    // The handle kept when the module was loaded, else the loader's answer.
    HMODULE module = GetRememberedModuleHandle();
    if (module == nullptr && !CurrentModuleHandle(module))
    {
        std::fprintf(stderr, "GetModuleHandle returned %d\n", static_cast<int>(GetLastError()));
        module = nullptr; // the main executable
    }
    // Paths here may be longer than the classic 260 characters: never cut them.
    std::vector<char> buffer(4096);
    DWORD length = 0;
    for (;;)
    {
        length = GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size() || buffer.size() >= (1u << 20))
            break;
        buffer.resize(buffer.size() * 2);
    }
    if (length == 0 || length >= buffer.size())
    {
        std::fprintf(stderr, "GetModuleFileNameA returned %d\n", static_cast<int>(GetLastError()));
        return {};
    }
    std::string path(buffer.data(), length);
    if (path.size() >= 3 && path[1] == ':' && Win32Layer::IsPathSeparator(path[2]))
        path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    return path;
}

void RememberCurrentModule()
{
    HMODULE module = nullptr;
    CurrentModuleHandle(module);
    const std::string path = GetCurrentModulePath();
    RememberedModule& remembered = Remembered();
    const std::lock_guard<std::mutex> lock(remembered.mMutex);
    remembered.mHandle = module;
    // Only an absolute path names a folder: a relative one would be read
    // against whatever the current directory is when a folder is asked for.
    remembered.mFolder = Win32Layer::IsAbsolutePath(path) ? GetParentDirectory(path) : std::string();
}

HMODULE GetRememberedModuleHandle()
{
    RememberedModule& remembered = Remembered();
    const std::lock_guard<std::mutex> lock(remembered.mMutex);
    return remembered.mHandle;
}

std::string GetRememberedModuleFolder()
{
    RememberedModule& remembered = Remembered();
    const std::lock_guard<std::mutex> lock(remembered.mMutex);
    return remembered.mFolder;
}

std::string GetHostFullPath()
{
    // Room for a long path: a 260-character buffer would cut a deeper
    // executable path, and the file name the host is told from with it.
    std::vector<char> buffer(4096);
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
    {
        std::fputs("GetHostFullPath failed\n", stderr);
        return {};
    }
    return std::string(buffer.data(), length);
}

bool GetKnownFolderPath(REFKNOWNFOLDERID inFolderId, std::string& outPath)
{
    PWSTR wide = nullptr;
    if (FAILED(SHGetKnownFolderPath(inFolderId, KF_FLAG_DEFAULT, nullptr, &wide)) || wide == nullptr)
    {
        CoTaskMemFree(wide);
        return false;
    }
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, &usedDefault);
    std::string converted(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    const int written =
        size > 0 ? WideCharToMultiByte(CP_ACP, 0, wide, -1, converted.data(), size, nullptr, &usedDefault) : 0;
    CoTaskMemFree(wide);
    if (written == 0 || usedDefault)
    {
        std::printf("GetLastError after WideCharToMultiByte returned %lu\n",
                    static_cast<unsigned long>(GetLastError()));
        return false;
    }
    converted.resize(static_cast<std::size_t>(written) - 1);
    outPath = converted;
    return true;
}

std::string GetKnownFolderPath(REFKNOWNFOLDERID inFolderId)
{
    std::string path;
    GetKnownFolderPath(inFolderId, path);
    return path;
}

// --- Path helpers ---------------------------------------------------------------

std::string GetParentDirectory(const std::string& inPath)
{
    const std::string path = Win32Layer::ToNativePath(WithoutTrailingSeparators(inPath));
    const std::size_t last = path.rfind(kSep);
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string GetFileName(const std::string& inPath)
{
    const std::size_t last = LastSeparator(inPath);
    return last == std::string::npos ? inPath : inPath.substr(last + 1);
}

namespace
{
// The position of the extension's dot, npos when the file name has none.
std::size_t ExtensionDot(const std::string& inPath)
{
    const std::size_t dot = inPath.rfind('.');
    const std::size_t separator = LastSeparator(inPath);
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return std::string::npos;
    return dot;
}

// The test program's name, and the name this build gives it (with an
// underscore), each with or without "lib".
bool ModuleNameIs(std::string_view inTestName, std::string_view inTargetName)
{
    const std::string name = RemoveFileExtension(GetFileName(GetCurrentModulePath()));
    for (const std::string_view candidate : {inTestName, inTargetName})
        if (name == candidate || name == "lib" + std::string(candidate))
            return true;
    return false;
}
} // namespace

std::string RemoveFileExtension(const std::string& inPath)
{
    const std::size_t dot = ExtensionDot(inPath);
    return dot == std::string::npos ? inPath : inPath.substr(0, dot);
}

std::string GetFileExtension(const std::string& inPath)
{
    const std::size_t dot = ExtensionDot(inPath);
    return dot == std::string::npos ? std::string() : inPath.substr(dot);
}

bool IsJuceLibTestBinary()
{
    return ModuleNameIs("jucevorlakelibtests", "jucevorlakelib_tests");
}

bool IsWrapperLibTestBinary()
{
    return ModuleNameIs("wrapperlibtests", "wrapperlib_tests");
}

} // namespace Vorlake
