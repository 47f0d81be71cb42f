/*
 * Builds a small folder tree with symlinks and checks what ResolvePathInside returns for each
 * name: a path under the root, or nullopt for names that leave the root or resolve to the root
 * itself.
 */
#include "basictools/PathInside.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// Names a peer gives, resolved inside a folder: what stays inside, what escapes
// (by .., by an absolute path, by a symlink to a decoy beside the folder).
TEST(PathInside, NamesStayInsideTheFolder)
{
    const char* base = std::getenv("KYV_TEST_TMP");
    const fs::path scratch = fs::path(base != nullptr ? base : "/tmp/kyv-test-tmp") / "path-inside";
    // create_directory_symlink throws when the name exists, so a tree left behind by an aborted
    // run has to go first.
    fs::remove_all(scratch);
    const fs::path root = scratch / "root";
    fs::create_directories(root / "User");
    fs::create_directories(scratch / "decoy");
    // rootx begins with the same letters as root, so a comparison of plain path strings would
    // wrongly accept ../rootx/x.
    fs::create_directories(scratch / "rootx");
    fs::create_directory_symlink(scratch / "decoy", root / "link");
    fs::create_directory_symlink(root / "User", root / "inner");

    struct Case
    {
        fs::path mName;
        std::optional<fs::path> mResolved;
    };
    const Case cases[] = {
        {"Extracted Preset", root / "Extracted Preset"},
        {"User/Mine/New", root / "User/Mine/New"},
        {"User/../Top", root / "Top"},
        {root / "User" / "x", root / "User" / "x"},
        {"inner/x", root / "User" / "x"},
        {"../../x", std::nullopt},
        {"../rootx/x", std::nullopt},
        {"/tmp/x", std::nullopt},
        {"link/x", std::nullopt},
        {".", std::nullopt},
        {"User/..", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName.string());
        EXPECT_EQ(ResolvePathInside(root, c.mName), c.mResolved);
    }
    fs::remove_all(scratch);
}
