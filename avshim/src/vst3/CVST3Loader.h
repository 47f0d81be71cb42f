// Hosts one instance of the plug-in's audio effect class for the VST 3 fake
// host: creates, initialises and connects processor, component and edit
// controller, and plays the host's side towards them (host context "Vorlake
// AAX Wrapper", component handler, unit handler). It owns everything a process
// call needs and the queues that carry parameter changes between threads.
#pragma once

#include "platform/aax/AAX_IHostRunLoop.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/hostprocessing.h"
#include "platform/vst3/ivstaudioprocessor.h"
#include "platform/vst3/ivstcomponent.h"
#include "platform/vst3/ivsteditcontroller.h"
#include "platform/vst3/ivsthostapplication.h"
#include "platform/vst3/ivstmidimapping.h"
#include "platform/vst3/ivstunits.h"
#include "platform/vst3/parameterchanges.h"
#include "platform/vst3/pluginfactory.h"
#include "vst3/CRunLoopBridge.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class Avshim_Parameters;

class CVST3Loader : public Steinberg::Vst::IHostApplication,
                    public Steinberg::Vst::IComponentHandler,
                    public Steinberg::Vst::IUnitHandler
{
public:
    // The host name by which the plug-in recognises the shell.
    static constexpr const char* kHostName = "Vorlake AAX Wrapper";
    // The most samples one process call is given; longer blocks are cut in slices.
    static constexpr Steinberg::int32 kMaxSamplesPerBlock = 256;
    static constexpr int kChannels = 16;
    static constexpr int kControllerEntries = 130;

    // Takes one factory reference (released once the instance is made).
    CVST3Loader(Steinberg::IPluginFactory* inFactory, const Steinberg::TUID inClassID, Avshim_Parameters* inOwner);
    ~CVST3Loader();
    CVST3Loader(const CVST3Loader&) = delete;
    CVST3Loader& operator=(const CVST3Loader&) = delete;

    bool setupProcessing(bool inOffline);
    // The AAX channel arrays of a block (audio thread).
    void assignBuffers(float* const* inInputs, float* const* inOutputs);
    // One AAX block (audio thread): processed in slices of at most 256 samples.
    void process(Steinberg::int32 inBlockLength);
    // The output changes the plug-in reported, to its edit controller (UI thread).
    void onTimer();
    // Whether the 50 ms timer runs on the host's run loop (else the editor's timer calls onTimer).
    bool hasTimer() const { return mTimerRunning; }
    // The next block drops its queued input changes.
    void setStateRestored() { mStateRestored.store(true, std::memory_order_release); }

    // A change for the audio side from a thread other than the audio thread.
    void addInputChange(Steinberg::Vst::ParamID inID, double inValue, Steinberg::int32 inSampleOffset);
    // A change for the audio side made on the audio thread itself (MIDI program changes).
    void addAudioThreadInputChange(Steinberg::Vst::ParamID inID, double inValue, Steinberg::int32 inSampleOffset);

    Steinberg::Vst::IAudioProcessor* processor() const { return mProcessor; }
    Steinberg::Vst::IComponent* component() const { return mComponent; }
    Steinberg::Vst::IEditController* controller() const { return mController; }
    Steinberg::Vst::ProcessContext* processContext() { return mPrepared ? &mProcessContext : nullptr; }
    Steinberg::Vst::EventList* inputEvents() const { return mInputEvents.get(); }
    Steinberg::Vst::ParameterChanges& inputChanges() { return *mInputChanges; }
    // The parameter a controller number (0-127, 128 channel pressure, 129 pitch
    // bend) of a channel drives; -1 when none; false when the channel has no table.
    bool controllerTable(int inChannel, const Steinberg::int32** outTable) const;
    Steinberg::int32 programChangeParameter(int inChannel) const;
    Steinberg::int32 getChannelLayout() const { return mChannelLayout.load(std::memory_order_acquire); }
    void setChannelLayout(Steinberg::int32 inLayout) { mChannelLayout.store(inLayout, std::memory_order_release); }
    Steinberg::int32 getBypassParameterID() const { return mBypassID; }
    const std::string& getBypassParameterIDText() const { return mBypassIDText; }

    // FUnknown: not counted, the fake host owns the loader.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIID, void** outObject) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    // IHostApplication
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 outName) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID inClassID, Steinberg::TUID inIID,
                                                 void** outObject) override;
    // IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID inID) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID inID,
                                              Steinberg::Vst::ParamValue inValue) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID inID) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 inFlags) override;
    // IUnitHandler
    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID, Steinberg::int32) override
    {
        return Steinberg::kResultOk;
    }

private:
    bool initPlugin();
    void scanParameters();
    void prepareProcessing();
    void activateBuses(Steinberg::Vst::BusDirection inDirection);
    void readMidiMapping();
    void processSlice(Steinberg::int32 inOffset, Steinberg::int32 inSamples, Steinberg::int32 inBlockLength);

    // The 50 ms timer on the host's run loop.
    struct Timer final : AAX_IRunLoopTimer
    {
        CVST3Loader* mLoader = nullptr;
        void OnRunLoopTimer() override { mLoader->onTimer(); }
    };

    Avshim_Parameters* mOwner;
    // The host's run loop, offered to the plug-in as its Linux run loop (null without one).
    AAX_IHostRunLoop* mHostRunLoop = nullptr;
    std::unique_ptr<CRunLoopBridge> mRunLoop;
    Timer mTimer;
    bool mTimerRunning = false;
    std::atomic<bool> mStateRestored{false};
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
    Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
    Steinberg::IPtr<Steinberg::Vst::IEditController> mController;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> mUnitInfo;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> mMidiMapping;
    bool mComponentInitialised = false;
    bool mControllerInitialised = false;
    bool mConnected = false;
    bool mProcessing = false;
    bool mPrepared = false;
    Steinberg::int32 mProcessMode = Steinberg::Vst::kRealtime;
    Steinberg::Vst::HostProcessData mProcessData;
    Steinberg::Vst::ProcessContext mProcessContext{};
    Steinberg::IPtr<Steinberg::Vst::ParameterChanges> mInputChanges;
    Steinberg::IPtr<Steinberg::Vst::ParameterChanges> mOutputChanges;
    Steinberg::IPtr<Steinberg::Vst::EventList> mInputEvents;
    Steinberg::IPtr<Steinberg::Vst::EventList> mOutputEvents;
    // What a slice of a block longer than kMaxSamplesPerBlock is given.
    Steinberg::IPtr<Steinberg::Vst::ParameterChanges> mSliceChanges;
    Steinberg::IPtr<Steinberg::Vst::EventList> mSliceEvents;
    // Input changes, one single-writer ring per writer, drained by the audio
    // thread in this order: the thread that made the loader (the host's main
    // thread), any other control thread (the UI; its writers share a lock
    // that the audio thread never takes), the audio thread itself.
    Steinberg::Vst::ParameterChangeTransfer mMainInputQueue;
    Steinberg::Vst::ParameterChangeTransfer mOtherInputQueue;
    Steinberg::Vst::ParameterChangeTransfer mAudioInputQueue;
    std::mutex mOtherWriters;
    const std::thread::id mMainThread;
    Steinberg::Vst::ParameterChangeTransfer mOutputQueue;
    std::uint64_t mMainInputBuses = 0;
    std::uint64_t mMainOutputBuses = 0;
    std::uint64_t mAuxInputBuses = 0;
    std::unique_ptr<std::array<std::array<Steinberg::int32, kControllerEntries>, kChannels>> mControllerMap;
    std::array<Steinberg::int32, kChannels> mProgramChangeParameter{};
    Steinberg::int32 mBypassID = -1;
    std::string mBypassIDText;
    std::atomic<Steinberg::int32> mChannelLayout{1};
    // The AAX channels of the block, kept for its slices.
    float* const* mBlockInputs = nullptr;
    float* const* mBlockOutputs = nullptr;
};
