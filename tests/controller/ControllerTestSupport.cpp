#include "ControllerTestSupport.h"

#include "HostTestSupport.h"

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
        setenv("HOME", folder.c_str(), 1);
        setenv("KYV_PROGRAMDATA_DIR", (folder + "/programdata").c_str(), 1);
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
