#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "tests/support/AnsweredWelcome.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace controllertest
{

const std::string& IsolatedHome()
{
    static const std::string home = [] {
        const std::string folder = hosttest::tempDir();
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
    }();
    return home;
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
