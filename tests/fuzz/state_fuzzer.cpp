// libFuzzer target of the controller's state reader: the bytes a host hands
// setState (parameters, MIDI configuration, macros, reserved keys and every
// other chunk), on one controller built once per process in a home of the
// scratch folder, its resources those of the main build's bundle. Any input
// is refused or applied; after an accepted one (one in 32, picked by their
// bytes) the controller saves a state that it accepts again.
#include "FuzzSupport.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/memorystream.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

using namespace Steinberg;

namespace
{
std::string BundleFolder()
{
    const char* bundle = std::getenv("KYV_FUZZ_BUNDLE");
    return bundle != nullptr && *bundle != '\0' ? std::string(bundle) : std::string(KYV_FUZZ_BUNDLE_DEFAULT);
}

class FuzzController : public Vorlake::KYV::KYVController
{
public:
    FuzzController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(BundleFolder() + "/Contents/Resources/");
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(BundleFolder() + "/Contents/x86_64-linux/");
        InitResourceFiles("KYV V");
    }
};

// Says which check failed before stopping, so that a crash the fuzzer reports
// explains itself in the log.
[[noreturn]] void Fail(const char* inWhat)
{
    std::fprintf(stderr, "state fuzzer: %s (last refusal: %s)\n", inWhat, CLog::TakeLastRefusal().c_str());
    std::abort();
}

FuzzController& Controller()
{
    static FuzzController* const controller = [] {
        const std::filesystem::path home = kyvfuzz::ScratchFolder();
        for (const char* folder : {"programdata", "userdata", "localdata"})
            std::filesystem::create_directories(home / folder);
        setenv("HOME", home.c_str(), 1);
        setenv("KYV_PROGRAMDATA_DIR", (home / "programdata").c_str(), 1);
        setenv("KYV_USERDATA_DIR", (home / "userdata").c_str(), 1);
        setenv("KYV_LOCALDATA_DIR", (home / "localdata").c_str(), 1);
        auto* made = new FuzzController();
        static IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Fuzz Host"));
        if (made->initialize(host->unknownCast()) != kResultOk)
            Fail("the controller did not initialise");
        // The preset database fills on a worker thread at start. Inputs begin
        // once it is done, so that an input meets the same controller however
        // busy the machine is: a crash then depends on the input, not on
        // timing (races with the population are the ThreadSanitizer runs').
        if (auto* browser = made->GetPresetBrowserController())
            for (int i = 0; i < 1200 && browser->IsPopulating(); ++i)
            {
                Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
        return made;
    }();
    return *controller;
}

tresult Restore(FuzzController& ioController, const char* inBytes, std::size_t inSize)
{
    auto stream = owned(new MemoryStream(const_cast<char*>(inBytes), static_cast<TSize>(inSize)));
    const tresult result = ioController.setState(stream);
    Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
    return result;
}

std::string Save(FuzzController& ioController)
{
    auto stream = owned(new MemoryStream);
    if (ioController.getState(stream) != kResultOk)
        Fail("the controller could not save its state");
    return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
}

// Whether an accepted input is also saved and restored again: one in 32,
// picked by their bytes so that a run of one input does what the fuzzing did.
// The round trip saves and restores the full state (every value and chunk),
// several times the cost of the partial states most inputs are: at one in
// eight it took about half of the target's time (16 workers: 350,000
// executions in 80 s against 630,000 at one in 32, with more coverage). One in
// 32 is still thousands of round trips in a run of ten minutes.
bool RoundTrips(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view bytes(reinterpret_cast<const char*>(inData), inSize);
    return std::hash<std::string_view>{}(bytes) % 32 == 0;
}

// A restore is a preset load, which the undo history records with the whole
// preset before and after it (megabytes, and the history has no length limit):
// it is emptied after every input so that inputs do not pile up there.
void CheckRestore(FuzzController& ioController, const std::uint8_t* inData, std::size_t inSize)
{
    if (Restore(ioController, reinterpret_cast<const char*>(inData), inSize) != kResultOk ||
        !RoundTrips(inData, inSize))
        return;
    const std::string saved = Save(ioController);
    if (Restore(ioController, saved.data(), saved.size()) != kResultOk)
        Fail("the controller refused the state it had just saved");
}
} // namespace

// Outside the unnamed namespace: libFuzzer finds these by their C names.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Controller();
    return 0;
}

// A restore makes some 7,000 allocations (the values' table read from the
// stream, the values read back), each 25 to 40 calls deep; the sanitizer
// records every allocation's and free's call stack, and walking 30 frames
// for each was a third of the input's time. Ten frames still name the
// reader's function in a report, and a crashing input run again with
// ASAN_OPTIONS=malloc_context_size=30 gives the whole stacks.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=10";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    FuzzController& controller = Controller();
    CheckRestore(controller, inData, inSize);
    controller.GetUndoSystem().Clear();
    return 0;
}
