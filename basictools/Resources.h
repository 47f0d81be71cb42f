// Where the module's files are: resource folders searched for relative names,
// the maker's shared folder, the folders of the libraries loaded at run time,
// known folders, and small path helpers. Every decision is logged in category
// "description" with lines beginning "[CONF]".
//
// Paths are UTF-8 texts. Either separator is accepted; results use the native
// one, and folders in the search list end with it. Nothing is ever looked up
// relative to the process's current directory.
#pragma once

#include "basictools/Singleton.h"
#include "platform/win32/Win32.h"

#include <atomic>
#include <list>
#include <mutex>
#include <optional>
#include <string>

namespace Vorlake
{

class Resources : public CSingleton<Resources>
{
public:
    ~Resources() override;

    // Fills the search list once per instance (thread-safe); FindFile calls it too.
    void EnsureInitialized();
    // Appends the standard resource folders to the search list; returns true.
    bool InitPaths();
    // Makes an absolute folder the current resources folder and the first search
    // folder (an equal entry moves to the front). Empty or relative folders are ignored.
    void AddNewResourcesPath(const std::string& inFolder);
    // Appends an absolute folder to the search list, read only: it is searched
    // after the others and never becomes the current (written) folder. An
    // equal entry already listed keeps its place; empty or relative folders
    // are ignored.
    void AddSearchFolder(const std::string& inFolder);
    // Sets the current resources folder (a separator is appended); the search
    // list is unchanged.
    void SetResourcesFolder(const std::string& inFolder);
    // The current resources folder; logs "Resources Folder not yet defined" while empty.
    std::string GetResourcesFolder();
    // Resolves a resource name: an absolute name is tested as it is (outFolder
    // empty); a relative one against the current resources folder, then each
    // search folder. On success outFolder is the folder where it was found.
    // "Not found" lines are warnings when inWarn is set, else info.
    bool FindFile(const std::string& inName, std::string& outFolder, bool inWarn);
    // The form that takes a name alone: the same search (not-found lines are
    // warnings), answering the full path of the file found (its folder joined
    // with the name), or nothing.
    std::optional<std::string> FindFile(const std::string& inName);

    // The program-data known folder without trailing separators (empty when unavailable).
    const std::string& GetProgramDataFolder() const { return mProgramDataFolder; }
    // The running module's file name without extension (after the rename table).
    const std::string& GetProductName() const { return mProductName; }
    // A copy of the search list, in search order.
    std::list<std::string> GetSearchFolders();

private:
    friend class CSingleton<Resources>;
    Resources();

    std::string mProgramDataFolder;
    std::string mProductName;
    std::list<std::string> mSearchFolders;
    std::string mResourcesFolder;
    std::mutex mMutex;
    std::atomic<bool> mInitialised{false};
};

// The maker's folder name inside the program-data folder.
inline constexpr const char* kMakerFolderName = "Vorlake";

// --- Shared and library folders -------------------------------------------------
// The maker's shared data folder, ending with a separator: the working copy's
// "data/Shared" two levels above the module's folder, else "Vorlake/Shared" in
// the program-data folder. Throws std::runtime_error
// "ERROR : unable to find Shared folder" when neither exists.
std::string GetSharedFolder();
// GetSharedFolder() + "images/brovia8_images/packs".
std::string GetPackImagesFolder();
// The folder ("x64") that holds the library file name + ".so", searched in the
// shared folders beside the resources folder, the module's folders and the
// program-data folder (never the current directory). Throws std::runtime_error
// "ERROR : unable to find " + name + " folder" when none holds it.
std::string GetDyLibFolder(const std::string& inLibraryName);
// GetDyLibFolder(name) + "/" + name + ".so". When no shared folder holds the
// library and the system provides it ("sqlite", "libsndfile-2"), the system
// library's name is returned instead, for the system's library search: the
// bundle ships no copy of these two, so without it the preset database and
// every sample would fail to load on an ordinary installation.
std::string GetDyLibFullPath(const std::string& inLibraryName);
// The folder of a path; when that folder is named "data", outFolder is its
// parent and the result true, else outFolder is the folder and the result false.
bool GetDataFolder(const std::string& inPath, std::string& outFolder);

// --- Module and platform paths --------------------------------------------------
// Full path of the module (shared library or program) that contains this code.
std::string GetCurrentModulePath();
// Called by the module when it is loaded (its process-attach point): keeps the
// module's handle and the folder that holds its file. Afterwards the module's
// folders (resources, logs, libraries beside it) come from what was kept.
void RememberCurrentModule();
// The handle and the folder kept by RememberCurrentModule; null and empty
// before it ran (a program or test that is not a loaded module).
HMODULE GetRememberedModuleHandle();
std::string GetRememberedModuleFolder();
// Full path of the host's executable; empty on failure.
std::string GetHostFullPath();
// A known folder (FOLDERID_ProgramData, FOLDERID_Desktop, ...) as UTF-8 in
// outPath; false, with outPath unchanged, when the system has no such folder.
bool GetKnownFolderPath(REFKNOWNFOLDERID inFolderId, std::string& outPath);
// The same, the empty text when unavailable.
std::string GetKnownFolderPath(REFKNOWNFOLDERID inFolderId);

// --- Path helpers (either separator accepted, native separators produced) -------
// The path without its last component (trailing separators removed first);
// empty when there is no separator.
std::string GetParentDirectory(const std::string& inPath);
// The part after the last separator; the whole path when there is none.
std::string GetFileName(const std::string& inPath);
// The path without the extension of its file name (the last '.' after the last separator).
std::string RemoveFileExtension(const std::string& inPath);
// The extension of the file name, dot included; empty when it has none.
std::string GetFileExtension(const std::string& inPath);

// Whether the running module is the UI library's or the wrapper library's test program.
bool IsJuceLibTestBinary();
bool IsWrapperLibTestBinary();

} // namespace Vorlake
