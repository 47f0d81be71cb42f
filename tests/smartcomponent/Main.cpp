// The toolkit is started once for every test of the program.
#include "IgnoreXErrors.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
// The product's known folders (program data, user data, local data) inside a
// folder of this run's own unless the test's environment names them: widgets
// that find the presets root or a preference file write there, never into
// the account's home.
// The folder made, removed when the tests end (empty when none was made).
std::string KeepKnownFoldersInside()
{
    // Only under ctest, which names the tests' scratch folder: a program run by
    // hand keeps the environment it is given.
    const char* base = std::getenv("KYV_TEST_TMP");
    if (base == nullptr || *base == '\0')
        return {};
    std::string folder = std::string(base) + "/widgets-XXXXXX";
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), error);
    if (::mkdtemp(folder.data()) == nullptr)
        return {};
    for (const char* name : {"KYV_PROGRAMDATA_DIR", "KYV_USERDATA_DIR", "KYV_LOCALDATA_DIR"})
        ::setenv(name, (folder + "/" + name).c_str(), 0);
    return folder;
}

// A death test's child runs the program again for one test: it works in the
// folders its parent made (their names are in its environment) and leaves
// no folder of its own behind, since it ends without returning here.
bool IsDeathTestChild(int inArgc, char** inArgv)
{
    for (int i = 1; i < inArgc; ++i)
        if (std::string(inArgv[i]).rfind("--gtest_internal_run_death_test", 0) == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string folder = IsDeathTestChild(argc, argv) ? std::string() : KeepKnownFoldersInside();
    kyvtest::IgnoreXErrors();
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI toolkit;
        result = RUN_ALL_TESTS();
    }
    if (!folder.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    return result;
}
