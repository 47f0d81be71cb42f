// The engine host the controller installs: loads the engine module the
// instrument description names, keeps the engine of slot 0 bound to the
// controller's parameters and renders the host's blocks through it. The
// host's process data (parameter changes, MIDI events, audio buffers) is
// converted for the engine by the ProcessDataManager.
//
// Threads: Init, BindParamsToEngines and Release run on the user-interface
// thread; Process runs on the host's audio thread, takes the slot with a
// try-lock only (a held slot gives a silent block) and allocates nothing in
// steady state.
#pragma once

#include "VST3/BaseController.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/ProcessDataManager.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace Vorlake::WrapperLib
{

class EngineHost final : public IEngineHost
{
public:
    EngineHost();
    ~EngineHost() override;
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    bool Init(BaseController& ioController) override;
    bool BindParamsToEngines(BaseController& ioController, std::uint32_t inSlot) override;
    void Release() override;
    bool Process(Steinberg::Vst::ProcessData& ioData) override;

    PlugInsManager& GetPlugInsManager() { return *mManager; }
    ProcessDataManager& GetProcessDataManager() { return *mDataManager; }

private:
    class ControllerLink;
    class SlotsLink;

    // Loads every engine module the description lists and puts the main engine in slot 0.
    bool LoadEngines(BaseController& ioController);
    bool BindSlot(BaseController& ioController, std::uint32_t inSlot);

    // Declared first so that the modules go after every engine made from them.
    std::vector<std::unique_ptr<SharedLibrary>> mLibraries;
    std::unique_ptr<ControllerLink> mControllerLink;
    std::unique_ptr<SlotsLink> mSlotsLink;
    std::unique_ptr<PlugInsManager> mManager;
    std::unique_ptr<ProcessDataManager> mDataManager;
    std::unique_ptr<ProcessDataWithBuffers> mRecord;
    std::atomic<bool> mReady{false};
    // Slot 0's engine never changes while it plays here: no transition.
    std::int32_t mTransitionState = kTransitionNone;
};

} // namespace Vorlake::WrapperLib
