#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "tests/support/AnsweredWelcome.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace controllertest
{

const std::string& IsolatedHome()
{
    // One folder per test, made when the test first asks: a program running
    // several tests in one process (a filter with a pattern, a stress run)
    // would otherwise hand a test the preferences, default preset and
    // catalogue an earlier test saved, and its controller would start from
    // them instead of from a first start.
    static std::mutex mutex;
    static std::map<std::string, std::string> homes;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // (Its start time tells the runs of a repeated test apart.)
    const std::string key = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() + "@" +
                                                  std::to_string(test->result()->start_timestamp())
                                            : std::string();
    std::lock_guard<std::mutex> lock(mutex);
    auto [entry, made] = homes.try_emplace(key);
    std::string& folder = entry->second;
    if (!made)
        return folder;
    folder = hosttest::tempDir();
    std::filesystem::create_directories(folder + "/programdata");
    std::filesystem::create_directories(folder + "/userdata");
    std::filesystem::create_directories(folder + "/localdata");
    setenv("HOME", folder.c_str(), 1);
    setenv("KYV_PROGRAMDATA_DIR", (folder + "/programdata").c_str(), 1);
    // The preference files too: test programs running side by side (and the
    // kyv-host processes they start) must not hand each other a MIDI channel
    // or any other preference.
    setenv("KYV_USERDATA_DIR", (folder + "/userdata").c_str(), 1);
    testsupport::PreAnswerWelcomePrompt(folder + "/userdata");
    setenv("KYV_LOCALDATA_DIR", (folder + "/localdata").c_str(), 1);
    return folder;
}

std::string ScratchGuiFile(const std::string& inResources)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(IsolatedHome()) / "scratch-gui";
    fs::create_directories(folder);
    for (const char* name : {"KYV V_gui.xml", "KYV V_product.json"})
        fs::copy_file(fs::path(inResources) / name, folder / name, fs::copy_options::overwrite_existing);
    return (folder / "KYV V_gui.xml").string();
}

int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

void KeepModuleLoaded()
{
    static void* const handle = dlopen(KYV_BUNDLE_MODULE, RTLD_NOW | RTLD_NODELETE);
    (void)handle;
}

std::vector<std::string> HostEnvironment()
{
    return {"ASAN_OPTIONS=detect_leaks=0"};
}

} // namespace controllertest
