// Installing as a user would: scripts/install.sh with HOME an empty folder puts
// the bundle where hosts look, the installed kyv-host renders from there, the
// first start copies the factory bank into the user's presets root, and the
// user's presets outlive a reinstall and an uninstall. A read-only installed
// bundle saves, imports and renders without a byte written inside it, a
// changed factory bank refreshes the copy, and `cmake --install` gives the
// bundle the build makes.
#include "ControllerTestSupport.h"
#include "HostTestSupport.h"
#include "SoundMeasures.h"

#include "Preset/PresetData.h"
#include "PresetManager/PresetManager.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/host/WavFile.h"
#include "platform/vst3/hostclasses.h"
#include "tests/platform/win32/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;

namespace
{
namespace fs = std::filesystem;

const fs::path kBuildBundle = KYV_BUNDLE;
const std::string kInstallScript = std::string(KYV_SOURCE_ROOT) + "/scripts/install.sh";

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Whether two files hold the same bytes; a failure names them, not their bytes
// (a module is hundreds of megabytes).
::testing::AssertionResult SameBytes(const fs::path& inA, const fs::path& inB)
{
    if (ReadFile(inA) == ReadFile(inB))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << inA << " and " << inB << " differ";
}

// Every entry below a folder: files by their size and a hash of their bytes
// (the module is hundreds of megabytes), folders as "<dir>".
std::map<std::string, std::string> Tree(const fs::path& inFolder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
    {
        std::string content = "<dir>";
        if (!entry.is_directory())
        {
            const std::string bytes = ReadFile(entry.path());
            content = std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
        }
        entries[entry.path().lexically_relative(inFolder).generic_string()] = content;
    }
    return entries;
}

ino_t Inode(const fs::path& inPath)
{
    struct stat info
    {
    };
    return ::stat(inPath.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The entries below a folder changed since a moment (a file written, or a
// folder whose entries changed), as `find FOLDER -newer STAMP` lists them.
std::vector<std::string> NewerThan(const fs::path& inFolder, fs::file_time_type inMoment)
{
    std::vector<std::string> newer;
    if (fs::last_write_time(inFolder) > inMoment)
        newer.push_back(inFolder.string());
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
        if (fs::symlink_status(entry.path()).type() != fs::file_type::symlink && entry.last_write_time() > inMoment)
            newer.push_back(entry.path().string());
    return newer;
}

void SetWritable(const fs::path& inFolder, bool inWritable)
{
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto options = inWritable ? fs::perm_options::add : fs::perm_options::remove;
    fs::permissions(inFolder, write, options);
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), write, options);
}

class InstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mWork = hosttest::tempDir();
        // Each install test copies the whole bundle, some twice, and a
        // sanitizer build's is over 600 MB: one runs at a time, so a parallel
        // run does not fill the disk.
        mLock = ::open((fs::path(mWork).parent_path() / "install-tests.lock").c_str(), O_CREAT | O_RDWR, 0644);
        if (mLock >= 0)
            ::flock(mLock, LOCK_EX);
        mHome = fs::path(mWork) / "home";
        fs::create_directories(mHome);
    }
    void TearDown() override
    {
        std::error_code error;
        if (fs::exists(Bundle(), error))
            SetWritable(Bundle(), true);
        if (mLock >= 0)
            ::close(mLock);
    }

    fs::path Bundle() const { return mHome / ".vst3" / "KYV V.vst3"; }
    fs::path Host() const { return mHome / ".local" / "bin" / "kyv-host"; }
    fs::path Root() const { return mHome / ".local" / "share" / "Vorlake" / "Presets"; }
    fs::path FactoryCopy() const { return Root() / "KYV V" / "Factory" / "Factory"; }

    // Only what a fresh login has: the search path and the empty home.
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> env = {"-i", std::string("PATH=") + std::getenv("PATH"), "HOME=" + mHome.string()};
        for (const std::string& entry : controllertest::HostEnvironment())
            env.push_back(entry);
        return env;
    }
    hosttest::RunResult Install(std::vector<std::string> inArgs = {}) const
    {
        std::vector<std::string> env = Environment();
        env.push_back("KYV_INSTALL_NO_BUILD=1");
        env.push_back(std::string("KYV_BUILD_DIR=") + KYV_BUILD_ROOT);
        inArgs.insert(inArgs.begin(), kInstallScript);
        return hosttest::runProgram("/bin/bash", inArgs, env);
    }
    // A start of the installed plug-in: the installed kyv-host renders a note.
    void RenderNote(const std::vector<std::string>& inMore = {}) const
    {
        const std::string wav = mWork + "/note.wav";
        std::vector<std::string> args = {"render", Bundle().string(), "--out",     wav,
                                         "--note", "60:0:0.5:100",    "--seconds", "1"};
        args.insert(args.end(), inMore.begin(), inMore.end());
        const hosttest::RunResult result = hosttest::runProgram(Host().string(), args, Environment());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const kyvhost::WavData sound = kyvhost::readWav(wav);
        ASSERT_EQ(sound.channels, 2);
        EXPECT_TRUE(soundtest::AllFinite(sound));
        EXPECT_GT(soundtest::Db(soundtest::Rms(sound, 0.05, 0.5)), -40.0);
    }

    std::string mWork;
    fs::path mHome;
    int mLock = -1;
};

// The product controller over the installed bundle's resources, with the
// program's folders those of the empty home, as the installed module has them.
class InstalledController
{
public:
    explicit InstalledController(const fs::path& inHome, const fs::path& inBundle)
        : mHome("HOME", inHome.string()), mProgramData("KYV_PROGRAMDATA_DIR", std::nullopt),
          mUserData("KYV_USERDATA_DIR", std::nullopt), mLocalData("KYV_LOCALDATA_DIR", std::nullopt),
          mDataHome("XDG_DATA_HOME", std::nullopt), mConfigHome("XDG_CONFIG_HOME", std::nullopt)
    {
        Vorlake::Resources::DestroyInstance();
        Vorlake::Resources::GetInstance()->AddNewResourcesPath((inBundle / "Contents" / "Resources").string());
        mController = owned(new Controller());
        mHost = owned(new Vst::HostApplication("Install Test"));
        EXPECT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
    }
    ~InstalledController()
    {
        mController->terminate();
        mController = nullptr;
        Vorlake::Resources::DestroyInstance();
    }
    Vorlake::WrapperLib::PresetManager& Presets() { return *mController->GetPresetManager(); }

private:
    class Controller : public Vorlake::KYV::KYVController
    {
    public:
        Controller() { InitResourceFiles("KYV V"); }
    };
    Win32Test::ScopedEnv mHome, mProgramData, mUserData, mLocalData, mDataHome, mConfigHome;
    IPtr<Controller> mController;
    IPtr<Vst::HostApplication> mHost;
};

PresetData UserPreset(const std::string& inBank, const std::string& inName)
{
    PresetData preset(PresetDataId(inBank, inName, "Bass", "Me"));
    preset.mId.mInstrumentId = 25;
    return preset;
}

TEST_F(InstallTest, InstallsWhereHostsLookAndTheFirstStartCopiesTheFactoryBank)
{
    const hosttest::RunResult installed = Install();
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    EXPECT_NE(installed.out.find("Installed the plug-in to " + Bundle().string()), std::string::npos) << installed.out;
    EXPECT_NE(installed.out.find(Root().string()), std::string::npos) << installed.out;
    const fs::path binaries = Bundle() / "Contents" / "x86_64-linux";
    EXPECT_TRUE(SameBytes(binaries / "KYV V.so", kBuildBundle / "Contents/x86_64-linux/KYV V.so"));
    EXPECT_TRUE(SameBytes(binaries / "kyvProcessor.so", kBuildBundle / "Contents/x86_64-linux/kyvProcessor.so"));
    // Nothing of the staging is left beside the bundle.
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(mHome / ".vst3"))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"KYV V.vst3"});
    for (const auto& entry : fs::directory_iterator(mHome))
        EXPECT_TRUE(entry.path().filename() == ".vst3" || entry.path().filename() == ".local") << entry.path();
    EXPECT_FALSE(fs::exists(Root()));

    RenderNote();
    // After one start the root holds the bundle's 18 factory presets.
    const fs::path shipped = Bundle() / "Contents/preset/KYV V/Factory/Factory";
    std::size_t presets = 0;
    for (const auto& entry : fs::directory_iterator(shipped))
    {
        ++presets;
        EXPECT_TRUE(SameBytes(FactoryCopy() / entry.path().filename(), entry.path()));
    }
    EXPECT_EQ(presets, 18u);
    EXPECT_EQ(Tree(FactoryCopy()).size(), 18u);
    // A factory preset of the copy plays through the installed plug-in.
    RenderNote({"--state-in", (FactoryCopy() / "Glass Tine Piano").string(), "--settle", "50"});
}

// A build tree holding only what scripts/run.sh builds (the bundle and
// kyv-host), as a fresh clone has it after its first run: the install rules
// of the real tree, pointed at a folder that has only those two outputs.
// The install rules under inFolder. Other tests make and remove folders in
// the build tree meanwhile (their temporary folders): a folder that goes
// while it is read held no rules, and the walk goes on.
void FindInstallRules(const fs::path& inFolder, std::vector<fs::path>& outRules)
{
    std::error_code error;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
    {
        const fs::path path = it->path();
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind))
        {
            if (path.filename() != "testtmp")
                FindInstallRules(path, outRules);
        }
        else if (path.filename() == "cmake_install.cmake")
            outRules.push_back(path);
    }
}

fs::path RunShOnlyTree(const fs::path& inFolder)
{
    const std::string realRoot = fs::path(KYV_BUILD_ROOT).lexically_normal().generic_string();
    const fs::path out = fs::path(KYV_BUILD_ROOT) / "out";
    std::vector<fs::path> installRules;
    FindInstallRules(KYV_BUILD_ROOT, installRules);
    for (const fs::path& rulesFile : installRules)
    {
        std::string rules = ReadFile(rulesFile);
        for (std::size_t at = rules.find(realRoot); at != std::string::npos;
             at = rules.find(realRoot, at + inFolder.string().size()))
            rules.replace(at, realRoot.size(), inFolder.string());
        const fs::path copy = inFolder / rulesFile.lexically_relative(KYV_BUILD_ROOT);
        fs::create_directories(copy.parent_path());
        std::ofstream(copy, std::ios::binary) << rules;
    }
    fs::create_directories(inFolder / "out" / "bin");
    fs::create_directory_symlink(out / "KYV V.vst3", inFolder / "out" / "KYV V.vst3");
    fs::create_symlink(out / "bin" / "kyv-host", inFolder / "out" / "bin" / "kyv-host");
    return inFolder;
}

TEST_F(InstallTest, InstallsFromATreeBuiltByRunShAlone)
{
    const fs::path tree = RunShOnlyTree(fs::path(mWork) / "runsh-build");
    std::vector<std::string> env = Environment();
    env.push_back("KYV_INSTALL_NO_BUILD=1");
    env.push_back("KYV_BUILD_DIR=" + tree.string());
    const hosttest::RunResult installed = hosttest::runProgram("/bin/bash", {kInstallScript}, env);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    EXPECT_TRUE(SameBytes(Bundle() / "Contents/x86_64-linux/kyvProcessor.so",
                          kBuildBundle / "Contents/x86_64-linux/kyvProcessor.so"));
    EXPECT_TRUE(SameBytes(Host(), KYV_HOST_EXE));
    RenderNote();
}

TEST_F(InstallTest, ReadOnlyBundleSavesImportsAndRendersAndTheUsersPresetsOutliveUpdates)
{
    ASSERT_EQ(Install().exitCode, 0);
    SetWritable(Bundle(), false);
    const auto bundleBefore = Tree(Bundle());
    const fs::path stamp = fs::path(mWork) / "stamp";
    std::ofstream(stamp) << "stamp";
    const fs::file_time_type moment = fs::last_write_time(stamp);

    const fs::path saved = Root() / "KYV V" / "User" / "Mine" / "Bright Bass";
    {
        InstalledController controller(mHome, Bundle());
        ASSERT_TRUE(fs::is_directory(FactoryCopy()));
        auto& presets = controller.Presets();
        ASSERT_TRUE(presets.SavePreset(UserPreset("Mine", "Bright Bass"), 0, false));
        ASSERT_TRUE(fs::is_regular_file(saved));

        // A bank exported and imported again: its presets land in the root.
        std::vector<PresetData> bank = {UserPreset("Shared", "Deep Pad")};
        const fs::path archive = fs::path(mWork) / "bank.zip";
        const auto [exported, message] = presets.AddPresetFilesToExport(archive, bank);
        ASSERT_TRUE(exported) << message;
        std::vector<PresetData> imported;
        std::vector<PresetDataId> refused;
        ASSERT_TRUE(presets.ImportBank(archive, imported, refused));
        ASSERT_EQ(imported.size(), 1u);
        presets.AddPresetsToDataBase(imported, false);
        EXPECT_TRUE(fs::is_regular_file(Root() / "KYV V" / "User" / "Shared" / "Deep Pad"));
    }
    // Every render: plain, with a preset saved by the user, with a state saved.
    RenderNote();
    RenderNote({"--state-in", saved.string(), "--state-out", mWork + "/state.bin"});
    RenderNote({"--state-in", mWork + "/state.bin"});
    EXPECT_EQ(NewerThan(mHome / ".vst3", moment), std::vector<std::string>{});
    EXPECT_EQ(Tree(Bundle()), bundleBefore);

    // A second install (the bundle replaced whole, read-only as it is) and an
    // uninstall leave the saved preset as it was: same file, same bytes.
    const std::string bytes = ReadFile(saved);
    const ino_t identity = Inode(saved);
    const auto written = fs::last_write_time(saved);
    const hosttest::RunResult again = Install();
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_TRUE(fs::is_regular_file(Bundle() / "Contents/x86_64-linux/KYV V.so"));
    RenderNote();
    EXPECT_TRUE(ReadFile(saved) == bytes) << saved;
    EXPECT_EQ(fs::last_write_time(saved), written);
    EXPECT_EQ(Inode(saved), identity);

    const hosttest::RunResult removed = Install({"--uninstall"});
    ASSERT_EQ(removed.exitCode, 0) << removed.out << removed.err;
    EXPECT_FALSE(fs::exists(Bundle()));
    EXPECT_FALSE(fs::exists(Host()));
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(mHome / ".vst3"))
        left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_TRUE(ReadFile(saved) == bytes) << saved;
    EXPECT_EQ(fs::last_write_time(saved), written);
    EXPECT_EQ(Inode(saved), identity);
    EXPECT_NE(removed.out.find("left in:\n  " + Root().string() + "\n"), std::string::npos) << removed.out;
}

// A host may scan its plug-in folders while a newer build goes in: the
// bundle's place never stands empty, the earlier bundle giving way to the new
// one in a single rename.
TEST_F(InstallTest, AReinstallNeverLeavesTheBundlesPlaceEmpty)
{
    ASSERT_EQ(Install().exitCode, 0);
    std::atomic<bool> installed{false};
    std::atomic<long> looks{0};
    std::atomic<long> missed{0};
    std::thread scanner([&] {
        const fs::path module = Bundle() / "Contents/x86_64-linux/KYV V.so";
        while (!installed)
        {
            std::error_code error;
            if (!fs::is_regular_file(module, error))
                ++missed;
            ++looks;
        }
    });
    const hosttest::RunResult again = Install();
    installed = true;
    scanner.join();
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_GT(looks.load(), 0);
    EXPECT_EQ(missed.load(), 0) << "the plug-in was missing in " << missed << " of " << looks << " looks";
    std::vector<std::string> staged;
    for (const auto& entry : fs::directory_iterator(mHome))
        if (entry.path().filename().string().rfind(".kyv-", 0) == 0)
            staged.push_back(entry.path().string());
    EXPECT_EQ(staged, std::vector<std::string>{});
    RenderNote();
}

TEST_F(InstallTest, ChangedFactoryBankRefreshesTheCopyAtTheNextStartAndLeavesUserAlone)
{
    ASSERT_EQ(Install().exitCode, 0);
    RenderNote();
    const fs::path user = Root() / "KYV V" / "User";
    const std::map<std::string, std::string> mine = {{"Mine/Bright Bass", "my bass"}, {"Pads/Soft", "my pad"}};
    for (const auto& [name, bytes] : mine)
    {
        fs::create_directories((user / name).parent_path());
        std::ofstream(user / name, std::ios::binary) << bytes;
    }
    const auto userBefore = Tree(user);
    const auto userTime = fs::last_write_time(user / "Mine/Bright Bass");

    // The newer build: one preset edited, the bank stamped by the build's script.
    const fs::path bank = Bundle() / "Contents" / "preset";
    const fs::path edited = bank / "KYV V/Factory/Factory/Glass Tine Piano";
    const std::string newBytes = ReadFile(bank / "KYV V/Factory/Factory/Crystal Bells");
    std::ofstream(edited, std::ios::binary | std::ios::trunc) << newBytes;
    const std::string command =
        std::string("\"") + KYV_CMAKE + "\" \"-DBANK_DIR=" + bank.string() +
        "\" \"-DTREE=KYV V/Factory\" -DVERSION=1.0.0 \"-DOUT=" + (bank / "KYV V/Factory/.factory-version").string() +
        "\" -P \"" + KYV_SOURCE_ROOT + "/cmake/FactoryBankStamp.cmake\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_FALSE(SameBytes(FactoryCopy() / "Glass Tine Piano", edited));

    RenderNote();
    EXPECT_TRUE(SameBytes(FactoryCopy() / "Glass Tine Piano", edited));
    EXPECT_TRUE(SameBytes(Root() / "KYV V/Factory/.factory-version", bank / "KYV V/Factory/.factory-version"));
    EXPECT_EQ(Tree(user), userBefore);
    EXPECT_EQ(fs::last_write_time(user / "Mine/Bright Bass"), userTime);
}

// An earlier build kept saved presets inside its bundle: a reinstall or an
// uninstall moves them to the presets root first, and stops, changing nothing,
// where the root has a different file in one's place.
TEST_F(InstallTest, PresetsAnEarlierBundleHeldMoveOutBeforeItIsReplacedOrRemoved)
{
    ASSERT_EQ(Install().exitCode, 0);
    const fs::path inBundle = Bundle() / "Contents" / "preset";
    const auto write = [](const fs::path& inPath, const std::string& inBytes) {
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary | std::ios::trunc) << inBytes;
    };
    write(inBundle / "KYV V/User/Mine/Old Lead", "old lead");
    write(inBundle / "FactoryEdit/KYV V/Factory/Factory/Default.info", "favourite");
    write(inBundle / "tmp/Load/Default", "temporary");

    const hosttest::RunResult again = Install();
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("Moved your file \"KYV V/User/Mine/Old Lead\""), std::string::npos) << again.out;
    EXPECT_EQ(ReadFile(Root() / "KYV V/User/Mine/Old Lead"), "old lead");
    EXPECT_EQ(ReadFile(Root() / "FactoryEdit/KYV V/Factory/Factory/Default.info"), "favourite");
    EXPECT_FALSE(fs::exists(Root() / "tmp/Load/Default"));
    EXPECT_FALSE(fs::exists(inBundle / "KYV V/User"));

    write(inBundle / "KYV V/User/Mine/Old Lead", "another lead");
    const hosttest::RunResult refused = Install({"--uninstall"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find((inBundle / "KYV V/User/Mine/Old Lead").string()), std::string::npos) << refused.err;
    EXPECT_TRUE(fs::is_regular_file(Bundle() / "Contents/x86_64-linux/KYV V.so"));
    EXPECT_TRUE(fs::exists(Host()));
    EXPECT_EQ(ReadFile(Root() / "KYV V/User/Mine/Old Lead"), "old lead");

    fs::remove(inBundle / "KYV V/User/Mine/Old Lead");
    ASSERT_EQ(Install({"--uninstall"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(Bundle()));
    // Nothing of the staging or the removed bundles is left in the home.
    for (const auto& entry : fs::directory_iterator(mHome))
        EXPECT_TRUE(entry.path().filename() == ".vst3" || entry.path().filename() == ".local") << entry.path();
}

TEST_F(InstallTest, CmakeInstallGivesTheBundleTheBuildMakes)
{
    const fs::path prefix = fs::path(mWork) / "prefix";
    const hosttest::RunResult result =
        hosttest::runProgram(KYV_CMAKE, {"--install", KYV_BUILD_ROOT, "--prefix", prefix.string()});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const fs::path installed = prefix / "lib" / "vst3" / "KYV V.vst3";
    const auto built = Tree(kBuildBundle);
    const auto copy = Tree(installed);
    std::vector<std::string> builtNames, copyNames;
    for (const auto& [name, bytes] : built)
        builtNames.push_back(name);
    for (const auto& [name, bytes] : copy)
        copyNames.push_back(name);
    EXPECT_EQ(copyNames, builtNames);
    for (const auto& [name, bytes] : built)
        EXPECT_TRUE(copy.count(name) != 0 && copy.at(name) == bytes) << name;
    for (const char* module : {"KYV V.so", "kyvProcessor.so"})
        EXPECT_NE(fs::status(installed / "Contents/x86_64-linux" / module).permissions() & fs::perms::owner_exec,
                  fs::perms::none)
            << module;
    EXPECT_TRUE(SameBytes(prefix / "bin" / "kyv-host", KYV_HOST_EXE));
}

} // namespace
