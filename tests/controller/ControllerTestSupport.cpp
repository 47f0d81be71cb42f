#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "tests/support/AnsweredWelcome.h"

#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

std::uint32_t SlotParamId(const char* inName)
{
    using Vorlake::WrapperLib::BaseController;
    const auto [id, found] = Vorlake::WrapperLib::FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, inName);
    EXPECT_TRUE(found) << inName;
    return id;
}

std::int32_t StoredMapping(Vorlake::WrapperLib::BaseController& ioController, const char* inStorageName)
{
    std::size_t size = 0;
    const std::uint8_t* data = ioController.GetParamDataView(SlotParamId(inStorageName), size);
    std::int32_t value = -2;
    if (data != nullptr && size == 4)
        std::memcpy(&value, data, 4);
    return value;
}

} // namespace controllertest
