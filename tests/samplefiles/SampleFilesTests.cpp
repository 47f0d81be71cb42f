#include "SampleBrowser/SampleFiles.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;
namespace sf = Vorlake::JuceVorlakeLib::SampleFiles;

const std::vector<std::string> kExtensions = {".wav", ".aif", ".flac"};

// A fresh folder per test under the run's scratch folder; every file, link and
// decoy of a test lives inside it.
class SampleFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        const fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path() / "kyv-tests";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        static std::atomic<int> sCounter{0};
        mScratch = root / "samplefiles" / (std::string(info->name()) + "." + std::to_string(sCounter++));
        fs::remove_all(mScratch);
        fs::create_directories(mScratch);
        mScratch = fs::canonical(mScratch);
    }
    void TearDown() override
    {
        boost::system::error_code error;
        fs::remove_all(mScratch, error);
    }

    fs::path File(const fs::path& inRelative, const std::string& inBytes = "RIFF")
    {
        const fs::path path = mScratch / inRelative;
        fs::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary) << inBytes;
        return path;
    }
    fs::path Folder(const fs::path& inRelative)
    {
        fs::create_directories(mScratch / inRelative);
        return mScratch / inRelative;
    }

    fs::path mScratch;
};

TEST_F(SampleFilesTest, UniqueNamesTakeTheFirstFreeSuffix)
{
    struct Case
    {
        std::vector<std::string> existing;
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "Kick.wav", "Kick.wav"},
        {{"Kick.wav"}, "Kick.wav", "Kick(1).wav"},
        {{"Kick.wav", "Kick(1).wav"}, "Kick.wav", "Kick(2).wav"},
        // A gap is taken: the first free name wins, not the one after the highest.
        {{"Kick.wav", "Kick(2).wav"}, "Kick.wav", "Kick(1).wav"},
        // Only the last extension moves behind the suffix.
        {{"loop.take.wav"}, "loop.take.wav", "loop.take(1).wav"},
        {{"README"}, "README", "README(1)"},
        // Names compare exactly: another case is another file here.
        {{"kick.wav"}, "Kick.wav", "Kick.wav"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const fs::path folder = Folder("files" + std::to_string(index++));
        for (const std::string& name : c.existing)
            File(folder.filename() / name);
        EXPECT_EQ(sf::UniqueFilePath(folder, c.name), folder / c.expected) << c.name;
    }
}

TEST_F(SampleFilesTest, UniqueNamesCountLinksAndFoldersAsTaken)
{
    const fs::path folder = Folder("bank");
    // A dangling link: copying onto its name would write through it.
    fs::create_symlink(mScratch / "nowhere.wav", folder / "Snare.wav");
    EXPECT_EQ(sf::UniqueFilePath(folder, "Snare.wav"), folder / "Snare(1).wav");
    Folder("bank/Hat.wav");
    EXPECT_EQ(sf::UniqueFilePath(folder, "Hat.wav"), folder / "Hat(1).wav");

    Folder("User/Drums");
    File("User/Drums(1)");
    EXPECT_EQ(sf::UniqueFolderPath(mScratch / "User", "Drums"), mScratch / "User" / "Drums(2)");
    EXPECT_EQ(sf::UniqueFolderPath(mScratch / "User", "Keys"), mScratch / "User" / "Keys");
    // The whole folder name gets the suffix, dots included.
    Folder("User/v1.2");
    EXPECT_EQ(sf::UniqueFolderPath(mScratch / "User", "v1.2"), mScratch / "User" / "v1.2(1)");
}

TEST_F(SampleFilesTest, InsideRootResolvesLinksAndDotsAndNeverThrows)
{
    const fs::path root = Folder("root");
    const fs::path inside = File("root/Factory/Keys/Piano.wav");
    const fs::path outside = File("rootless/Piano.wav");
    Folder("elsewhere");
    fs::create_symlink(mScratch / "elsewhere", root / "escape");
    fs::create_symlink(root, mScratch / "rootlink");

    struct Case
    {
        fs::path path;
        fs::path root;
        bool inside;
    };
    const std::vector<Case> cases = {
        {inside, root, true},
        {root / "Factory", root, true},
        {root / "Factory" / "..", root, false}, // the root itself is not inside it
        {root, root, false},
        // A sibling whose name starts with the root's is outside.
        {outside, root, false},
        {root / "Factory" / ".." / ".." / "rootless" / "Piano.wav", root, false},
        // A link inside the root that points out of it.
        {root / "escape", root, false},
        // The root reached through a link, and a trailing separator.
        {mScratch / "rootlink" / "Factory" / "Keys" / "Piano.wav", root, true},
        {inside, mScratch / "rootlink", true},
        {inside, fs::path(root.string() + "/"), true},
        // Missing ends: false, not an exception.
        {root / "Factory" / "missing.wav", root, false},
        {inside, mScratch / "missing-root", false},
        {mScratch / "missing", mScratch / "missing-root", false},
        {fs::path(), root, false},
        {inside, fs::path(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sf::IsInsideRoot(c.path, c.root), c.inside) << c.path << " in " << c.root;
}

TEST_F(SampleFilesTest, PlainNames)
{
    for (const char* name : {"Keys", "Piano.wav", "a b", "...", ".hidden", "Drums(1)"})
        EXPECT_TRUE(sf::IsPlainName(name)) << name;
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "/", "../Factory", std::string("a\0b", 3)})
        EXPECT_FALSE(sf::IsPlainName(name)) << name;
}

TEST_F(SampleFilesTest, ConfinedDeleteRemovesOnlyAcceptedFilesInsideTheRoots)
{
    const fs::path root = Folder("samples");
    const fs::path referenced = Folder("referenced");
    // Decoys outside both roots, and the ways a path can try to reach them.
    const fs::path decoy = File("decoy/secret.wav", "keep");
    const fs::path decoyFolder = Folder("decoy/folder.wav");
    File("decoy/folder.wav/inner.wav", "keep");
    fs::create_symlink(decoy, root / "link.wav");
    Folder("samples/User");
    fs::create_symlink(mScratch / "decoy", root / "User" / "escape");
    const fs::path bankFolder = Folder("samples/User/Bank.wav");
    File("samples/User/Bank.wav/inner.wav");
    const fs::path text = File("samples/User/notes.txt");

    struct Case
    {
        fs::path path;
        bool removed;
    };
    const std::vector<Case> cases = {
        {root / "link.wav", false},                                    // a link, even inside
        {root / "User" / "escape" / "secret.wav", false},              // through a linked folder
        {root / "User" / ".." / ".." / "decoy" / "secret.wav", false}, // ".." out of the root
        {decoy, false},                                                // plainly outside
        {decoyFolder, false},                                          // a folder outside
        {bankFolder, false},                                           // a folder inside, named like a sample
        {text, false},                                                 // not a sample file
        {root / "User" / "missing.wav", false},
        {File("samples/User/Bank/Kick.WAV"), true}, // extension matches whatever its case
        {File("referenced/Loops/loop.flac"), true}, // inside the second root
    };
    for (const Case& c : cases)
    {
        std::string error;
        const bool removed = sf::RemoveConfinedFile(c.path, {root, referenced}, kExtensions, error);
        EXPECT_EQ(removed, c.removed) << c.path;
        EXPECT_EQ(error.empty(), c.removed) << c.path << ": " << error;
        if (removed)
        {
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.path))) << c.path;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(decoy));
    EXPECT_TRUE(fs::is_regular_file(decoyFolder / "inner.wav"));
    EXPECT_TRUE(fs::is_symlink(root / "link.wav"));
    EXPECT_TRUE(fs::is_regular_file(bankFolder / "inner.wav"));
    EXPECT_TRUE(fs::is_regular_file(text));

    // No roots at all: nothing may be deleted.
    const fs::path kept = File("samples/User/Bank/Snare.wav");
    std::string error;
    EXPECT_FALSE(sf::RemoveConfinedFile(kept, {}, kExtensions, error));
    EXPECT_TRUE(fs::exists(kept));
    // A missing root refuses as well.
    EXPECT_FALSE(sf::RemoveConfinedFile(kept, {mScratch / "missing"}, kExtensions, error));
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(SampleFilesTest, UserBankRemovalStaysInsideTheUserFolder)
{
    const fs::path user = Folder("samples/User");
    const fs::path factory = Folder("samples/Factory/Keys");
    File("samples/Factory/Keys/Piano.wav");
    const fs::path decoy = File("decoy/secret.wav", "keep");
    fs::create_symlink(mScratch / "decoy", user / "Linked");
    File("samples/User/Loose.wav");

    struct Case
    {
        std::string bank;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"", false},
        {".", false},
        {"..", false},
        {"../Factory", false},
        {"../Factory/Keys", false},
        {"Drums/../../Factory", false},
        {"Linked", false},    // a link to a folder outside
        {"Loose.wav", false}, // a file, not a bank
        {"Missing", false},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(sf::RemoveUserBankFolder(user, c.bank, error), c.removed) << c.bank;
        EXPECT_FALSE(error.empty()) << c.bank;
    }
    EXPECT_TRUE(fs::is_regular_file(factory / "Piano.wav"));
    EXPECT_TRUE(fs::is_regular_file(decoy));
    EXPECT_TRUE(fs::is_symlink(user / "Linked"));
    EXPECT_TRUE(fs::is_regular_file(user / "Loose.wav"));

    // A real bank goes with everything in it; a link inside it goes as a link.
    File("samples/User/Drums/Kick.wav");
    File("samples/User/Drums/Sub/Snare.wav");
    fs::create_symlink(mScratch / "decoy", user / "Drums" / "Sub" / "out");
    std::string error;
    EXPECT_TRUE(sf::RemoveUserBankFolder(user, "Drums", error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(fs::exists(user / "Drums"));
    EXPECT_TRUE(fs::is_regular_file(decoy));
    EXPECT_TRUE(fs::is_directory(user));
}

} // namespace
