// The samples folder table, the result texts and the path normal forms.
#include "Samples/FilePathIndexer.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Vorlake::WrapperLib;
namespace fs = std::filesystem;

namespace
{

// Goes from text to path and back, so the table below can compare plain strings with forward
// slashes.
std::string Normal(const std::string& inPath)
{
    return PathToGenericUtf8(MakeLexicallyNormal(Utf8ToPath(inPath)));
}

TEST(PathForms, LexicalNormalForm)
{
    // Each ".." cancels one named part before it: in "a/../.." the first removes a and the second
    // has nothing left to remove, so it stays. Two rows differ from the standard library's
    // lexically_normal, which gives "." for "a/.." and keeps the slash at the end of "a/b/".
    const std::pair<const char*, const char*> cases[] = {
        {"a/../..", ".."},     {"./x", "x"},           {".", "."},   {"a/b/", "a/b"}, {"a//b/./c", "a/b/c"},
        {"/s/a/../b", "/s/b"}, {"../../x", "../../x"}, {"a/..", ""}, {"", ""},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(Normal(path), normal) << path;
}

TEST(PathForms, GenericFormTurnsBackslashesIntoSlashes)
{
    // A sample path stored by a preset made on another system.
    EXPECT_EQ(PathToGenericUtf8(fs::path("C:\\Users\\x")), "C:/Users/x");
    // On POSIX a backslash is an ordinary name character for std::filesystem, so generic_string
    // alone would return this text unchanged.
    EXPECT_EQ(PathToGenericUtf8(fs::path("Drums\\kick.wav")), "Drums/kick.wav");
    EXPECT_EQ(PathToGenericUtf8(fs::path("/s/a b/c")), "/s/a b/c");
}

TEST(PathForms, AbsoluteMeansARootDirectory)
{
    EXPECT_TRUE(IsAbsolutePath("/samples/kick.wav"));
    EXPECT_FALSE(IsAbsolutePath("Factory/kick.wav"));
    // A drive with no slash after it has a root name but no root directory, so it counts as
    // relative.
    EXPECT_FALSE(IsAbsolutePath("C:kick.wav"));
    EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(PathForms, WeaklyCanonicalKeepsTheMissingRestNormalised)
{
    const fs::path folder = fs::temp_directory_path() / "kyv_weakly_canonical";
    fs::create_directories(folder / "sub");
    // canonical fails on a missing folder, so the folders are created first. The expected paths
    // start from it because the temporary folder may itself be reached through a symbolic link.
    const fs::path canonical = fs::canonical(folder);

    EXPECT_EQ(MakeWeaklyCanonical(folder / "missing.wav"), canonical / "missing.wav");
    // The existing part is resolved on disk and the missing rest is tidied as text: sub/.. falls
    // away and gone/./x.wav becomes gone/x.wav.
    EXPECT_EQ(MakeWeaklyCanonical(folder / "sub" / ".." / "gone" / "." / "x.wav"), canonical / "gone" / "x.wav");
    EXPECT_EQ(MakeWeaklyCanonical(folder / "sub"), canonical / "sub");
    // No leading part exists here, so the result is anchored at the current folder instead of
    // staying relative.
    EXPECT_EQ(MakeWeaklyCanonical("nowhere_kyv/a.wav"), fs::canonical(fs::current_path()) / "nowhere_kyv/a.wav");
    EXPECT_EQ(MakeWeaklyCanonical(""), fs::path());
    fs::remove_all(folder);
}

TEST(FilePathIndexer, SameFolderKeepsOneSlotAndNewFoldersTakeTheLowestFreeSlot)
{
    FilePathIndexer indexer;
    // 99 is no valid slot, so a 0 afterwards proves that AddPath wrote it.
    int slot = 99;
    ASSERT_TRUE(indexer.AddPath("/s/root", slot));
    EXPECT_EQ(slot, 0);
    for (const char* same : {"/s/root", "/s/./root/", "/s/x/../root"})
    {
        slot = 99;
        EXPECT_TRUE(indexer.AddPath(same, slot)) << same;
        EXPECT_EQ(slot, 0) << same;
    }
    EXPECT_EQ(indexer.GetUsedCount(), 1);
    EXPECT_EQ(indexer.GetSlot(0), "/s/root");

    ASSERT_TRUE(indexer.AddPath("/s/two", slot));
    ASSERT_TRUE(indexer.AddPath("/s/three", slot));
    EXPECT_EQ(slot, 2);
    // An empty path frees slot 1 while slots 0 and 2 stay taken, so the next folder fills the gap
    // and does not go into slot 3.
    indexer.SetSlot(1, {}, -1);
    ASSERT_TRUE(indexer.AddPath("/s/four", slot));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(indexer.GetUsedCount(), 3);
}

TEST(FilePathIndexer, RefusesTheSeventeenthFolderAndLongTexts)
{
    FilePathIndexer indexer;
    int slot = 0;
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(indexer.AddPath("/s/" + std::to_string(i), slot));
    EXPECT_EQ(slot, 15);
    EXPECT_FALSE(indexer.AddPath("/s/16", slot));
    EXPECT_EQ(slot, -1);
    // A folder already registered is refused too once the table is full.
    EXPECT_FALSE(indexer.AddPath("/s/0", slot));

    FilePathIndexer lengths;
    // base has 1 + 250 + 1 = 252 characters. Seven more make 259, which is refused; six more make
    // 258, which is accepted.
    const std::string base = "/" + std::string(250, 'a') + "/";
    EXPECT_FALSE(lengths.AddPath(base + std::string(259 - base.size(), 'b'), slot));
    EXPECT_EQ(slot, -1);
    EXPECT_TRUE(lengths.AddPath(base + std::string(258 - base.size(), 'b'), slot));
    // Slot 0 shows that the refused path before it occupied nothing.
    EXPECT_EQ(slot, 0);
    // Characters, not bytes: 258 two-byte characters still fit.
    std::string wide = "/";
    for (int i = 0; i < 257; ++i)
        wide += "\xC3\xA9";
    EXPECT_TRUE(lengths.AddPath(wide, slot));
    EXPECT_EQ(slot, 1);
}

TEST(FilePathIndexer, AFolderWithAnEmptyNormalFormTakesNoSlot)
{
    // Such a folder would get a free slot's index while the slot stays free:
    // the next folder registered there would receive its sample records.
    FilePathIndexer indexer;
    for (const char* empty : {"", "a/..", "./"})
    {
        int slot = 99;
        EXPECT_FALSE(indexer.AddPath(empty, slot)) << empty;
        EXPECT_EQ(slot, -1) << empty;
    }
    EXPECT_EQ(indexer.GetUsedCount(), 0);
    int slot = 99;
    ASSERT_TRUE(indexer.AddPath("/s/root", slot));
    EXPECT_EQ(slot, 0);
}

TEST(FilePathIndexer, ErrorTexts)
{
    EXPECT_EQ(FilePathIndexer::GetErrorText(0), "Success");
    EXPECT_EQ(FilePathIndexer::GetErrorText(6), "File not found on filesystem");
    EXPECT_EQ(FilePathIndexer::GetErrorText(10), "Path to sample file is too long");
    // Codes outside the table give an empty text on both sides, so an unknown code needs no check
    // before the call.
    EXPECT_EQ(FilePathIndexer::GetErrorText(11), "");
    EXPECT_EQ(FilePathIndexer::GetErrorText(-1), "");
}

} // namespace
