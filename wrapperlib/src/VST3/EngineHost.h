// The engine host the controller installs: loads the engine module the
// instrument description names, keeps the engine of slot 0 bound to the
// controller's parameters and renders the host's blocks through it. The
// host's process data (parameter changes, MIDI events, audio buffers) is
// converted for the engine by the ProcessDataManager.
//
// The controller renders through the mixer this host owns; the host also
// gives the engine-swap hand-shake its view of the slots' engine entries
// (current, pending = spare, old = the previous engine of a transition).
//
// Slots 1 and 2 get engines when the description lists more than one
// processor: a part's instrument plays the processor named after it.
//
// Threads: Init, BindParamsToEngines, Release and retiring an engine run on
// the user-interface thread; the entry moves and try-locks of ISwapSlots also
// run on the audio thread.
#pragma once

#include "VST3/BaseController.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/PlugInsMixer.h"
#include "VorlakeProcessor/ProcessDataManager.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace Vorlake::WrapperLib
{

class EngineHost final : public IEngineHost, public ISwapSlots
{
public:
    EngineHost();
    ~EngineHost() override;
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    bool Init(BaseController& ioController) override;
    bool DidManagerInitFail() const override { return mManagerInitFailed; }
    float GetEngineCreationMs() const override { return mEngineCreationMs; }
    bool BindParamsToEngines(BaseController& ioController, std::uint32_t inSlot) override;
    void Release() override;

    PlugInsManager* FindPlugInsManager() override { return mManager.get(); }
    ProcessDataManager* FindProcessDataManager() override { return mDataManager.get(); }
    PlugInsMixer* FindMixer() override { return mMixer.get(); }
    ISwapSlots* FindSwapSlots() override { return mManager ? this : nullptr; }
    bool IsPreloading() const override { return mManager && mManager->IsPreloading(); }
    std::int32_t GetSlotProcessor(std::uint32_t inSlot) const override;
    bool PrepareSlotEngine(BaseController& ioController, std::uint32_t inSlot, std::int32_t inProcessor,
                           std::int32_t inInstrumentId, bool inBind) override;
    bool BindPendingEngine(BaseController& ioController, std::uint32_t inSlot) override;
    // Valid between Init and Release (FindProcessDataManager answers null outside).
    ProcessDataManager& GetProcessDataManager() { return *mDataManager; }

    // -- ISwapSlots ----------------------------------------------------------------------------
    std::uint32_t GetSlotCount() const override;
    bool HasOldEngine(std::uint32_t inSlot) const override;
    bool TryLockSwap(std::uint32_t inSlot) override;
    bool TryLockProcessing(std::uint32_t inSlot) override;
    void UnlockProcessing(std::uint32_t inSlot) override;
    void UnlockSwap(std::uint32_t inSlot) override;
    void LockSwap(std::uint32_t inSlot) override;
    void LockProcessing(std::uint32_t inSlot) override;
    void MoveCurrentToOld(std::uint32_t inSlot) override;
    void ExchangePendingAndCurrent(std::uint32_t inSlot) override;
    void MoveOldToCurrent(std::uint32_t inSlot) override;
    // Points the process-data conversion at the current engines, then caches or deletes the old one.
    void RetireOldEngine(std::uint32_t inSlot) override;
    void HandOverPreProcessor(std::uint32_t inSlot) override;
    void ReleasePendingEngine(std::uint32_t inSlot) override;
    void ReadHeldNotes(std::uint32_t inSlot, std::array<std::uint64_t, 2>& outMask,
                       std::int32_t& outCount) const override;

private:
    class ControllerLink;
    class SlotsLink;
    class SlotValues;

    // Loads every engine module the description lists and puts the main engine in slot 0.
    bool LoadEngines(BaseController& ioController);
    bool BindSlot(BaseController& ioController, std::uint32_t inSlot);

    std::unique_ptr<ControllerLink> mControllerLink;
    std::unique_ptr<SlotsLink> mSlotsLink;
    std::unique_ptr<PlugInsManager> mManager;
    bool mManagerInitFailed = false;
    float mEngineCreationMs = 0.0f;
    std::unique_ptr<ProcessDataManager> mDataManager;
    // Declared after the engines and the conversion, so that it goes first.
    std::unique_ptr<PlugInsManagerSlots> mMixerSlots;
    std::unique_ptr<PlugInsMixer> mMixer;
};

} // namespace Vorlake::WrapperLib
