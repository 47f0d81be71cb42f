/*
 * Exercises path helpers, the known-folder lookup, the ordered folder list behind FindFile and the
 * search for shared libraries, all on real files in temporary folders. Tests of the Resources
 * singleton first build a ResourcesSandbox, which points program data at its own folder and drops
 * the old instance, so the next Get() starts fresh. Results are checked twice over, through return
 * values and through the collected log lines. Expected folders are compared as exact text, so
 * separators and entry order are part of what is pinned.
 */
#include "ResourcesTestSupport.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Vorlake;
using kyvtest::ResourcesSandbox;
using kyvtest::ScopedEnvironment;
using kyvtest::WriteFile;
namespace fs = std::filesystem;

TEST(ResourcePaths, HelpersAcceptBothSeparatorsAndProduceNativePaths)
{
    struct Case
    {
        std::string mPath, mParent, mFileName, mWithoutExtension, mExtension;
    };
    // The parent comes back with forward slashes, while removing the extension leaves the
    // separators as given. A trailing separator means an empty file name, and the last named
    // folder is then dropped from the parent: "C:/a/b/" gives "C:/a". Only the last dot of the
    // file name counts, so "c.tar.gz" yields ".gz" and the dot in "a.b" is ignored.
    const Case cases[] = {
        {"C:/a/b/", "C:/a", "", "C:/a/b/", ""},
        {"file.txt", "", "file.txt", "file", ".txt"},
        {"C:\\a\\b.txt", "C:/a", "b.txt", "C:\\a\\b", ".txt"},
        {"/opt/kyv/b.txt", "/opt/kyv", "b.txt", "/opt/kyv/b", ".txt"},
        {"C:\\a.b\\c", "C:/a.b", "c", "C:\\a.b\\c", ""},
        {"/a/c.tar.gz", "/a", "c.tar.gz", "/a/c.tar", ".gz"},
        {"\\opt\\kyv\\\\", "/opt", "", "\\opt\\kyv\\\\", ""},
    };
    for (const Case& entry : cases)
    {
        EXPECT_EQ(GetParentDirectory(entry.mPath), entry.mParent) << entry.mPath;
        EXPECT_EQ(GetFileName(entry.mPath), entry.mFileName) << entry.mPath;
        EXPECT_EQ(RemoveFileExtension(entry.mPath), entry.mWithoutExtension) << entry.mPath;
        EXPECT_EQ(GetFileExtension(entry.mPath), entry.mExtension) << entry.mPath;
    }

    std::string folder;
    // Succeeds only for a folder named exactly "data" and gives the folder above it. On failure
    // the output is still written, with the file's own parent: "/opt/metadata/presets.db" gives
    // "/opt/metadata".
    EXPECT_TRUE(GetDataFolder("/opt/kyv/data/presets.db", folder));
    EXPECT_EQ(folder, "/opt/kyv");
    EXPECT_FALSE(GetDataFolder("C:\\kyv\\database\\presets.db", folder));
    EXPECT_EQ(folder, "C:/kyv/database");
    EXPECT_FALSE(GetDataFolder("/opt/metadata/presets.db", folder));
    EXPECT_EQ(folder, "/opt/metadata");
}

TEST(ResourcePaths, ModuleAndHostPaths)
{
    const std::string module = GetCurrentModulePath();
    EXPECT_EQ(module, fs::canonical("/proc/self/exe").string());
    // The tests run as a plain executable, so the module and its host are the same file.
    EXPECT_EQ(GetHostFullPath(), module);
    EXPECT_FALSE(IsJuceLibTestBinary());
    EXPECT_FALSE(IsWrapperLibTestBinary());
}

TEST(ResourcePaths, KnownFoldersComeFromTheSandbox)
{
    const fs::path desktop = kyvtest::MakeSandboxFolder("desktop");
    {
        // The override ends in a separator to show that both overloads return the folder without
        // it.
        ScopedEnvironment env("KYV_DESKTOP_DIR", desktop.string() + "/");
        std::string path;
        ASSERT_TRUE(GetKnownFolderPath(FOLDERID_Desktop, path));
        EXPECT_EQ(path, desktop.string());
        EXPECT_EQ(GetKnownFolderPath(FOLDERID_Desktop), desktop.string());
    }
    {
        ScopedEnvironment env("KYV_DOWNLOADS_DIR", std::string());
        // A preset value shows that a failed lookup leaves the output untouched, unlike
        // GetDataFolder.
        std::string path = "unchanged";
        EXPECT_FALSE(GetKnownFolderPath(FOLDERID_Downloads, path));
        EXPECT_EQ(path, "unchanged");
    }
}

TEST(Resources, SearchListCoversModuleAndProgramDataFoldersButNotTheCurrentDirectory)
{
    ResourcesSandbox sandbox("search_list");
    Resources& resources = sandbox.Get();
    EXPECT_EQ(resources.GetProgramDataFolder(), sandbox.mProgramData.string());
    EXPECT_EQ(resources.GetProductName(), "basictools_tests");
    EXPECT_TRUE(sandbox.Logged("[CONF] ProgramData Path : " + sandbox.mProgramData.string()));
    EXPECT_TRUE(sandbox.Logged("[CONF] productname:basictools_tests"));

    // The second call must add nothing; the exact list comparison below would catch a repeated
    // entry.
    resources.EnsureInitialized();
    resources.EnsureInitialized();
    // For an executable /b/tests/bin/app these are /b/tests/bin, /b/tests and /b.
    const std::string f0 = GetParentDirectory(GetCurrentModulePath());
    const std::string f1 = GetParentDirectory(f0);
    const std::string f2 = GetParentDirectory(f1);
    const std::string product = sandbox.ProductFolder().string() + "/";
    // List equality also compares order, which decides which copy of a file wins. "Resources" and
    // "resources" are separate entries because names are case-sensitive here.
    const std::list<std::string> expected = {
        f0 + "/", f0 + "/resources/",      f1 + "/Resources/", f1 + "/resources/", f1 + "/", f2 + "/data/resources/",
        product,  product + "/resources/", // the doubled separator is the list's own text
    };
    EXPECT_EQ(resources.GetSearchFolders(), expected);
    EXPECT_TRUE(sandbox.Logged("[CONF] Get Program Data Product Absolute path:" + product));
}

TEST(Resources, FindsFilesInSandboxedProgramDataFolders)
{
    ResourcesSandbox sandbox("find");
    Resources& resources = sandbox.Get();
    resources.EnsureInitialized();
    const fs::path productResources = sandbox.ProductFolder() / "resources";
    // The files are written after the list was built, so finding them shows that the disk is
    // checked at lookup time.
    WriteFile(productResources / "log.conf");
    WriteFile(sandbox.ProductFolder() / "gui" / "main.xml");

    // The program-data resources entry keeps its doubled separator.
    const std::string productResourcesText = sandbox.ProductFolder().string() + "//resources/";
    std::string folder;
    ASSERT_TRUE(resources.FindFile("log.conf", folder, true));
    // The folder returned is the matching list entry, character for character, so a caller can
    // append the name directly.
    EXPECT_EQ(folder, productResourcesText);
    EXPECT_TRUE(sandbox.Logged("[CONF] File found on " + productResourcesText + "log.conf"));

    // A name with folders, written with either separator.
    ASSERT_TRUE(resources.FindFile("gui\\main.xml", folder, true));
    EXPECT_EQ(folder, sandbox.ProductFolder().string() + "/");

    // An absolute name is tested as it is and gives an empty folder.
    folder = "x";
    // The preset "x" proves that the folder is cleared on success and not merely left alone.
    EXPECT_TRUE(resources.FindFile((productResources / "log.conf").string(), folder, true));
    EXPECT_EQ(folder, "");
    EXPECT_FALSE(resources.FindFile((productResources / "absent.conf").string(), folder, false));
    EXPECT_TRUE(sandbox.Logged("[CONF] File not found: " + (productResources / "absent.conf").string()));

    // A missing name lists every candidate tried, one per line.
    EXPECT_FALSE(resources.FindFile("absent.xml", folder, true));
    EXPECT_TRUE(sandbox.Logged("[CONF] File not found on "));
    // Logged() looks inside one collected entry at a time, so the newline has to be part of the
    // message itself.
    EXPECT_TRUE(sandbox.Logged(productResourcesText + "absent.xml\n"));
}

TEST(Resources, NeverFindsFilesPlantedInTheCurrentDirectory)
{
    ResourcesSandbox sandbox("cwd");
    const fs::path planted = sandbox.mRoot / "cwd";
    WriteFile(planted / "log.conf");
    WriteFile(planted / "resources" / "log.conf");
    // The working directory changes before the instance is created, so a list built from it would
    // show up here too.
    kyvtest::ScopedWorkingDirectory cwd(planted);

    Resources& resources = sandbox.Get();
    resources.EnsureInitialized();
    // An empty or relative entry would resolve against the current directory and reach the planted
    // files.
    for (const std::string& folder : resources.GetSearchFolders())
        EXPECT_TRUE(!folder.empty() && folder.front() == '/') << "'" << folder << "'";
    std::string folder;
    EXPECT_FALSE(resources.FindFile("log.conf", folder, true));
    // Both names exist relative to the current directory, yet they may only be joined to the
    // listed folders.
    EXPECT_FALSE(resources.FindFile("./log.conf", folder, true));
    EXPECT_FALSE(resources.FindFile("resources/log.conf", folder, true));

    // A relative folder cannot be registered either.
    resources.AddNewResourcesPath("resources");
    EXPECT_FALSE(resources.FindFile("log.conf", folder, true));
    EXPECT_TRUE(sandbox.Logged("[CONF] Relative resources folder ignored: resources"));
}

TEST(Resources, RegisteredFoldersAreSearchedFirstAndNotRepeated)
{
    ResourcesSandbox sandbox("register");
    Resources& resources = sandbox.Get();
    const fs::path first = sandbox.mRoot / "first";
    const fs::path second = sandbox.mRoot / "second";
    WriteFile(first / "gui.xml");
    WriteFile(second / "gui.xml");
    WriteFile(sandbox.ProductFolder() / "gui.xml");

    EXPECT_EQ(resources.GetResourcesFolder(), "");
    EXPECT_TRUE(sandbox.Logged("Resources Folder not yet defined"));

    // The three calls differ in their trailing separator: none, a backslash and a slash. Each
    // folder is stored with a single "/", so the third call is recognised as a repeat of the first
    // and neither adds an entry nor moves one.
    resources.AddNewResourcesPath(first.string());
    resources.AddNewResourcesPath(second.string() + "\\");
    resources.AddNewResourcesPath(first.string() + "/");
    const auto folders = resources.GetSearchFolders();
    EXPECT_EQ(folders.front(), first.string() + "/");
    EXPECT_EQ(*std::next(folders.begin()), second.string() + "/");
    EXPECT_EQ(std::count(folders.begin(), folders.end(), first.string() + "/"), 1);
    // Registering a second folder does not replace the current one; the first registered stays.
    EXPECT_EQ(resources.GetResourcesFolder(), first.string() + "/");

    std::string folder;
    ASSERT_TRUE(resources.FindFile("gui.xml", folder, true));
    EXPECT_EQ(folder, first.string() + "/");

    // The current folder alone can be switched; it is searched before the list.
    resources.SetResourcesFolder(second.string());
    EXPECT_EQ(resources.GetResourcesFolder(), second.string() + "/");
    ASSERT_TRUE(resources.FindFile("gui.xml", folder, true));
    EXPECT_EQ(folder, second.string() + "/");
}

// A folder given only to read from (a fixture's fonts) is found last and
// never becomes the folder that the program writes into.
TEST(Resources, SearchFoldersAreReadLastAndNeverWritten)
{
    ResourcesSandbox sandbox("search_only");
    Resources& resources = sandbox.Get();
    const fs::path writable = sandbox.mRoot / "writable";
    const fs::path readOnly = sandbox.mRoot / "read_only";
    WriteFile(readOnly / "fonts" / "glyphs.ttf");
    WriteFile(readOnly / "gui.xml");
    WriteFile(writable / "gui.xml");

    resources.AddNewResourcesPath(writable.string());
    resources.AddSearchFolder(readOnly.string());
    // Same folder with a trailing separator, so it must count as a duplicate.
    resources.AddSearchFolder(readOnly.string() + "/");
    resources.AddSearchFolder("relative/fonts");
    resources.AddSearchFolder("");
    EXPECT_EQ(resources.GetResourcesFolder(), writable.string() + "/");
    const auto folders = resources.GetSearchFolders();
    EXPECT_EQ(folders.back(), readOnly.string() + "/");
    EXPECT_EQ(std::count(folders.begin(), folders.end(), readOnly.string() + "/"), 1);
    EXPECT_EQ(std::count(folders.begin(), folders.end(), "relative/fonts/"), 0);

    std::string folder;
    ASSERT_TRUE(resources.FindFile("fonts/glyphs.ttf", folder, true));
    EXPECT_EQ(folder, readOnly.string() + "/");
    // Both folders hold gui.xml, so this shows the writable one taking precedence, while the font
    // above exists only in the last entry.
    ASSERT_TRUE(resources.FindFile("gui.xml", folder, true));
    EXPECT_EQ(folder, writable.string() + "/");
}

TEST(Resources, MissingProgramDataFolderLeavesOnlyModuleFolders)
{
    ResourcesSandbox sandbox("no_programdata", false);
    Resources& resources = sandbox.Get();
    EXPECT_EQ(resources.GetProgramDataFolder(), "");
    EXPECT_TRUE(sandbox.Logged("[CONF] ProgramData not found - Path : "));
    resources.EnsureInitialized();
    // Product entries contain "/Vorlake/", so its absence means no program-data entry was added.
    // The module's own path must not contain a folder of that name for this check to hold.
    for (const std::string& folder : resources.GetSearchFolders())
        EXPECT_EQ(folder.find("/Vorlake/"), std::string::npos) << folder;
    EXPECT_THROW(GetSharedFolder(), std::runtime_error);
}

TEST(Resources, SharedAndLibraryFolders)
{
    ResourcesSandbox sandbox("shared");
    const fs::path shared = sandbox.mProgramData / "Vorlake" / "Shared";

    // A try block is used because the message text is compared as well as the type. ADD_FAILURE
    // records the missing exception without throwing, so the handler is not entered by mistake.
    try
    {
        GetSharedFolder();
        ADD_FAILURE() << "no shared folder exists yet";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "ERROR : unable to find Shared folder");
    }

    WriteFile(shared / "x64" / "kyvfixture.so");
    // Without a resources folder the search reads it twice, and says so each time.
    const int unsetLines = sandbox.CountLogged("Resources Folder not yet defined");
    EXPECT_EQ(GetDyLibFolder("kyvfixture"), (shared / "x64").string());
    EXPECT_EQ(sandbox.CountLogged("Resources Folder not yet defined"), unsetLines + 2);
    EXPECT_EQ(GetSharedFolder(), shared.string() + "/");
    // The shared folder already ends in "/" and the appended part starts with one, hence the
    // doubled separator.
    EXPECT_EQ(GetPackImagesFolder(), shared.string() + "//images/brovia8_images/packs");
    EXPECT_EQ(GetDyLibFolder("kyvfixture"), (shared / "x64").string());
    EXPECT_EQ(GetDyLibFullPath("kyvfixture"), (shared / "x64" / "kyvfixture.so").string());

    // With a resources folder set, its sibling "Shared" folder comes first.
    const fs::path install = sandbox.mRoot / "install";
    WriteFile(install / "Shared" / "x64" / "kyvfixture.so");
    // The folder must really exist: the system resolves "resources/.." on disk, and the lookup
    // below goes through it.
    fs::create_directories(install / "resources");
    sandbox.Get().AddNewResourcesPath((install / "resources").string());
    // The result keeps the "/../" unresolved, so compare it as text and not with a normalised
    // path.
    EXPECT_EQ(GetDyLibFolder("kyvfixture"), (install / "resources").string() + "/../Shared/x64");

    // A library present only in the current directory is not found.
    WriteFile(sandbox.mRoot / "cwd" / "kyvplanted.so");
    // Planted both directly and under "x64", the subfolder that matched in the shared folder.
    WriteFile(sandbox.mRoot / "cwd" / "x64" / "kyvplanted.so");
    kyvtest::ScopedWorkingDirectory cwd(sandbox.mRoot / "cwd");
    try
    {
        GetDyLibFolder("kyvplanted");
        ADD_FAILURE() << "a library in the current directory was found";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "ERROR : unable to find kyvplanted folder");
    }
    EXPECT_THROW(GetDyLibFullPath("kyvplanted"), std::runtime_error);

    // Libraries the system provides fall back to their system names.
    EXPECT_EQ(GetDyLibFullPath("sqlite"), "libsqlite3.so.0");
    EXPECT_EQ(GetDyLibFullPath("libsndfile-2"), "libsndfile.so.1");
}
