// Between the host's process call and the engine slots: fills each slot's
// process record from the host's block, from the queues the user interface
// feeds and from the parameter descriptors; after the engine ran, hands its
// outputs back (values and data to the user interface, feedback audio to the
// displays, MIDI to the host, notes to the on-screen keyboard, values to the
// hardware controllers).
//
// Threads: the per-block operations of slot s run on the thread that processes
// slot s (the host's audio thread for slot 0, the mixer's threads for 1 and 2);
// they take no lock, never free and allocate only for an engine output message
// that fits no arena. PushParamDataToProcessorFromUIThread, timerCallback,
// InitSlot, FreeQueues and SetSlotBufferCount run on the user-interface thread.
//
// Data blocks handed to an engine in a record's data messages stay valid until
// TearDownVorlakeProcessData of that block returns; they are freed later on the
// user-interface thread. A handler that keeps a block beyond its block (for an
// engine still inactive) must keep its own copy.
#pragma once

#include "Params/ParameterDescriptors.h"
#include "VorlakeProcessor/ProcessDataManagerQueues.h"
#include "VorlakeProcessor/ProcessDataManagerServices.h"
#include "VorlakeProcessor/ProcessDataWithBuffers.h"
#include "basics/MessageThreadTimer.h"
#include "platform/vst3/ivstaudioprocessor.h"
#include "platform/vst3/ivstevents.h"
#include "platform/vst3/ivstparameterchanges.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace juce
{
class ScopedJuceInitialiser_GUI;
}

namespace Vorlake::WrapperLib
{

namespace PDS = ProcessDataServices;

// Transition states of a slot while its engine changes.
enum TransitionState : std::int32_t
{
    kTransitionNone = 0,
    kTransitionSwitchAtNextNote = 1,
    kTransitionSwitching = 2, // events wait in the deferred MIDI queue
    kTransitionNoteOffsOnly = 4,
};

// Holds the toolkit's GUI support for the manager, made before its timer and
// released after it: a manager made without a controller (a tool, a test)
// would otherwise have no message thread, its timer start would be dropped
// and the engines' output would never be handed back.
class ProcessDataManagerInitFirst
{
protected:
    ProcessDataManagerInitFirst();
    ~ProcessDataManagerInitFirst();
    ProcessDataManagerInitFirst(const ProcessDataManagerInitFirst&) = delete;
    ProcessDataManagerInitFirst& operator=(const ProcessDataManagerInitFirst&) = delete;

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mGuiInitialiser;
};

// Its own 20 ms timer on the message thread, from construction to destruction,
// hands the engines' output back to the controller.
class ProcessDataManager : private ProcessDataManagerInitFirst, public JuceVorlakeLib::MessageThreadTimer
{
public:
    static constexpr std::uint32_t kSlotCount = kQueueSlotCount;
    static constexpr std::uint32_t kMirrorSlotCount = 3;
    static constexpr std::size_t kMaxMessagesPerTick = 512;
    static constexpr std::size_t kMaxValuesPerTick = 512;
    static constexpr std::uint32_t kMaxOutputMessagesPerBlock = 512;
    static constexpr std::size_t kMappingReserve = 100;
    static constexpr int kTimerPeriodMs = 20;

    // How MIDI is written to the host's output event list.
    struct MidiChannelSetting
    {
        std::int32_t mModeOrState;
        std::uint8_t mChannel = 0;
        bool mForceChannel = false;
    };
    struct MidiOutputSettings
    {
        bool mEnabled = true;
        MidiChannelSetting mGlobal{2};
        std::array<MidiChannelSetting, kSlotCount> mSlots{{{1}, {1}, {1}, {1}}};
    };

    // Current normalised value of every parameter of the three slots.
    class ValueMirror
    {
    public:
        void Resize(std::uint32_t inSlot, std::size_t inVstCount, std::size_t inInternalCount);
        // Whether Resize with these counts would replace the slot's arrays.
        bool WouldResize(std::uint32_t inSlot, std::size_t inVstCount, std::size_t inInternalCount) const;
        std::atomic<float>* Find(std::uint32_t inParamId) const;
        float Get(std::uint32_t inParamId) const;
        void Set(std::uint32_t inParamId, float inValue)
        {
            if (std::atomic<float>* value = Find(inParamId))
                value->store(inValue, std::memory_order_relaxed);
        }

    private:
        // Relaxed atomics: a slot's thread may set another slot's mapped targets.
        struct Values
        {
            std::unique_ptr<std::atomic<float>[]> mValues;
            std::size_t mCount = 0;
        };
        std::array<Values, kMirrorSlotCount> mVst;
        std::array<Values, kMirrorSlotCount> mInternal;
    };

    ProcessDataManager();
    virtual ~ProcessDataManager();
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    // -- Set-up (user-interface thread) -----------------------------------------------
    void SetUp(IProcessDataController* inController, IEngineSlots* inEngineHost);
    bool IsSetUp() const { return mSetUp.load(std::memory_order_acquire); }
    // When a slot gets its instrument, while that slot does not process:
    // sizes and fills the slot's value mirror and looks its reserved
    // parameters up. For slot 0 it also queues all-notes-off for the hardware
    // controllers.
    void InitSlot(std::uint32_t inSlot);
    // Whether InitSlot would replace the slot's mirrored values with arrays
    // sized for another instrument. Other slots' blocks read and write those
    // values: they must keep off while it does.
    bool InitSlotReplacesMirror(std::uint32_t inSlot) const;

    // -- Per block (processing thread of the slot) -------------------------------------
    bool SetUpVorlakeProcessData(Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                                 std::uint32_t inSlot, IEngineSlotHandler* inHandler, bool inWithParameters);
    void SetUpAudio(Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                    IEngineSlotHandler* inHandler);
    bool SetUpParams(Steinberg::Vst::IParameterChanges* inChanges, ProcessDataWithBuffers& ioRecord,
                     std::uint32_t inSlot, IEngineSlotHandler* inHandler);
    void SetUpMidi(Steinberg::Vst::ProcessData& inHost, IEngineSlotHandler* inHandler, ProcessDataWithBuffers& ioRecord,
                   std::uint32_t inSlot, std::int32_t& ioTransitionState);
    bool AddMidiPacketToEngine(std::uint32_t inSlot, IEngineSlotHandler* inHandler, ProcessDataWithBuffers& ioRecord,
                               const EngineMidiPacket& inPacket, std::int32_t& ioTransitionState, bool inDeferrable);
    static bool SteinbergToVorlakeMIDIPacket(const Steinberg::Vst::Event& inEvent, EngineMidiPacket& outPacket);
    static bool VorlakeToSteinbergMIDIEvent(const EngineMidiPacket& inPacket, const MidiChannelSetting& inSetting,
                                            Steinberg::Vst::Event& outEvent);
    bool TearDownVorlakeProcessData(ProcessDataWithBuffers& ioRecord, Steinberg::Vst::ProcessData& inHost,
                                    std::uint32_t inSlot, IEngineSlotHandler* inHandler, bool inCurrentEngine);
    bool SendParameterToEngine(ProcessDataWithBuffers& ioRecord, std::int32_t inParamId, float inValue,
                               std::int32_t inSampleOffset, std::uint32_t inSlot, IEngineSlotHandler* inHandler);
    bool AddParameterPacketOnAudioEngineQueue(ProcessDataWithBuffers& ioRecord, std::uint32_t inEngineId,
                                              std::int32_t inSampleOffset, float inEngineValue,
                                              const ParamDescriptor& inDescriptor);
    // Hands the record's data blocks back for release on the user-interface
    // thread and empties its data list (for records that reach no tear-down).
    void ReleaseRecordData(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot)
    {
        if (inSlot < kSlotCount)
            ReleaseConsumedData(ioRecord, inSlot);
        else
            ioRecord.mDataMessageCount = 0;
    }
    // Writes a value into the mirror and follows single macro mappings.
    void PropagateValueToMirror(std::int32_t inParamId, float inValue, std::uint32_t inSlot);
    // The mapping tables to map with now: none without a controller or while
    // a mapping edit is in progress.
    const Macros::SnapshotPublisher* MappingPublisher() const;

    // The same entries for the engine host's own handlers (a null handler is
    // passed on as none).
    bool SetUpVorlakeProcessData(Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                                 std::uint32_t inSlot, PlugInHandler* inHandler, bool inWithParameters)
    {
        PlugInHandlerAdapter adapter(inHandler);
        return SetUpVorlakeProcessData(inHost, ioRecord, inSlot, Adapt(adapter), inWithParameters);
    }
    void SetUpAudio(Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord, PlugInHandler* inHandler)
    {
        PlugInHandlerAdapter adapter(inHandler);
        SetUpAudio(inHost, ioRecord, Adapt(adapter));
    }
    void SetUpMidi(Steinberg::Vst::ProcessData& inHost, PlugInHandler* inHandler, ProcessDataWithBuffers& ioRecord,
                   std::uint32_t inSlot, std::int32_t& ioTransitionState)
    {
        PlugInHandlerAdapter adapter(inHandler);
        SetUpMidi(inHost, Adapt(adapter), ioRecord, inSlot, ioTransitionState);
    }
    bool AddMidiPacketToEngine(std::uint32_t inSlot, PlugInHandler* inHandler, ProcessDataWithBuffers& ioRecord,
                               const EngineMidiPacket& inPacket, std::int32_t& ioTransitionState, bool inDeferrable)
    {
        PlugInHandlerAdapter adapter(inHandler);
        return AddMidiPacketToEngine(inSlot, Adapt(adapter), ioRecord, inPacket, ioTransitionState, inDeferrable);
    }
    bool TearDownVorlakeProcessData(ProcessDataWithBuffers& ioRecord, Steinberg::Vst::ProcessData& inHost,
                                    std::uint32_t inSlot, PlugInHandler* inHandler, bool inCurrentEngine)
    {
        PlugInHandlerAdapter adapter(inHandler);
        return TearDownVorlakeProcessData(ioRecord, inHost, inSlot, Adapt(adapter), inCurrentEngine);
    }

    // -- Queues ------------------------------------------------------------------------
    // User-interface thread: one edit of an engine-side parameter or data block.
    bool PushParamDataToProcessorFromUIThread(std::int32_t inParamId, const void* inData, std::size_t inSize);
    // Processing threads: one value for the user interface.
    bool AddParameterPacketOnOutputQueue(const ParamOutputPacket& inPacket, std::uint32_t inSlot);
    // The 20 ms tick of the user-interface thread.
    void timerCallback() override;
    void FreeQueues(std::uint32_t inSlot, bool inIncludeMidi);
    void SetSlotBufferCount(std::uint32_t inSlot, std::uint32_t inCount, float inSampleRate);

    // -- State read by the mixer, the displays and tests --------------------------------
    std::int32_t GetHeldNoteCount(std::uint32_t inSlot) const
    {
        return inSlot < kSlotCount ? mHeldNotes[inSlot].mCount.load(std::memory_order_relaxed) : 0;
    }
    bool IsNoteHeld(std::uint32_t inSlot, std::uint8_t inNote) const;
    // Audio thread, between blocks: the notes held in the slot (bit n of word
    // n / 64) and their count.
    void ReadHeldNotes(std::uint32_t inSlot, std::array<std::uint64_t, 2>& outMask, std::int32_t& outCount) const;
    bool GetOutputOverflow(std::uint32_t inSlot) const
    {
        return inSlot < kSlotCount && mOutputOverflow[inSlot].load(std::memory_order_acquire) != 0;
    }
    SlotQueues& GetSlotQueues(std::uint32_t inSlot) { return mQueues->mSlots[inSlot]; }
    std::size_t GetFeedbackStreamCount(std::uint32_t inSlot) const
    {
        return mQueues->mSlots[inSlot].mFeedbackStreams.size();
    }
    FeedbackStream* GetFeedbackStream(std::uint32_t inSlot, std::size_t inIndex);
    ValueMirror& GetValueMirror() { return mMirror; }
    MidiOutputSettings& GetMidiOutputSettings() { return mMidiOutput; }
    // Set at initialize when Live is the plain VST 3 host. The shared
    // processing does not depend on it: it is there for a product's hooks
    // below, which tell that host apart by it.
    void SetLiveHost(bool inLive) { mLiveHost = inLive; }
    bool IsLiveHost() const { return mLiveHost; }

protected:
    // Hooks for products; the defaults do nothing and keep every event.
    virtual void OnHook() {}
    virtual void OnMidiInput(std::uint32_t /*inSlot*/, IEngineSlotHandler* /*inHandler*/,
                             Steinberg::Vst::ProcessData& /*inHost*/, ProcessDataWithBuffers& /*ioRecord*/,
                             std::int32_t& /*ioTransitionState*/)
    {
    }
    virtual void OnMidiOutput(std::uint32_t /*inSlot*/, ProcessDataWithBuffers& /*ioRecord*/,
                              Steinberg::Vst::ProcessData& /*inHost*/)
    {
    }
    virtual bool FilterMidi(std::uint32_t /*inSlot*/, IEngineSlotHandler* /*inHandler*/,
                            ProcessDataWithBuffers& /*ioRecord*/, std::uint32_t /*inMessageWord*/,
                            std::int32_t /*inSampleOffset*/, int /*inUnused*/)
    {
        return true;
    }

private:
    static IEngineSlotHandler* Adapt(PlugInHandlerAdapter& inAdapter)
    {
        return inAdapter.GetHandler() != nullptr ? &inAdapter : nullptr;
    }

    struct HeldNotes
    {
        std::uint64_t mMask[2] = {0, 0};
        std::atomic<std::int32_t> mCount{0};
    };
    struct KeyboardEcho
    {
        std::int32_t mParamId = -1;
        float mValue = 0.0f;
        std::int32_t mChannel = 0;
    };

    const ParamDescriptor& DescriptorInSlot(std::uint32_t inParamId, std::uint32_t inSlot,
                                            IEngineSlotHandler* inHandler) const;
    std::uint32_t InstrumentOfSlot(std::uint32_t inSlot, std::uint32_t inThisSlot, IEngineSlotHandler* inHandler) const;
    void DrainMessagesIntoRecord(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot);
    void AppendQueuedValue(ProcessDataWithBuffers& ioRecord, std::uint32_t inInstrument, std::int32_t inParamId,
                           float inValue, std::int32_t inSampleOffset, IEngineSlotHandler* inHandler);
    void DrainParamInputs(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot, IEngineSlotHandler* inHandler);
    void DrainForwardedParams(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot, IEngineSlotHandler* inHandler);
    void AppendPacketWithTwin(ProcessDataWithBuffers& ioRecord, const ParamDescriptor& inDescriptor,
                              const ParameterChange& inPacket, std::int32_t inSampleOffset);
    bool ProcessHostQueue(Steinberg::Vst::IParamValueQueue& inQueue, ProcessDataWithBuffers& ioRecord,
                          std::uint32_t inSlot, IEngineSlotHandler* inHandler,
                          const Macros::MappingSnapshot* inMapping);
    void ReleaseConsumedData(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot);
    void ForwardOutputMessages(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot, std::uint32_t inInstrument);
    void ForwardOutputValues(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot, std::uint32_t inInstrument,
                             IEngineSlotHandler* inHandler);
    void WriteFeedback(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot);
    void SendMidiToHost(ProcessDataWithBuffers& ioRecord, Steinberg::Vst::ProcessData& inHost, std::uint32_t inSlot);
    void EchoKeyboard(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot, std::uint32_t inInstrument);
    void EchoNotesToKeyboard(const EngineMidiPacket* inPackets, std::int32_t inCount, std::uint32_t inSlot,
                             std::uint32_t inInstrument);
    void SetHeldNote(std::uint32_t inSlot, std::uint8_t inNote, bool inOn);
    void DrainSlotForTimer(std::uint32_t inSlot);

    std::atomic<bool> mSetUp{false};
    IProcessDataController* mController = nullptr;
    IEngineSlots* mEngineHost = nullptr;
    std::unique_ptr<QueueBlock> mQueues;
    std::atomic<std::uint8_t> mOutputOverflow[kSlotCount] = {};
    // The mapped values per slot, so that slots processed at once never share
    // them, and the mapping snapshot each slot's thread holds during a block.
    PDS::MappedTargetList mMappingTargets[kSlotCount];
    Macros::MappedValues mMappedValues[kSlotCount];
    const Macros::MappingSnapshot* mHeldSnapshot[kSlotCount] = {};
    ValueMirror mMirror;
    struct MirrorReader final : Macros::IMappingValueReader
    {
        explicit MirrorReader(const ValueMirror& inMirror) : mMirror(inMirror) {}
        float GetMappingValue(std::int32_t inParamId) const override
        {
            return mMirror.Get(static_cast<std::uint32_t>(inParamId));
        }
        const ValueMirror& mMirror;
    } mMirrorReader{mMirror};
    std::optional<std::uint32_t> mAllSoundsOffId;
    std::optional<std::uint32_t> mAllNotesOffId;
    std::optional<std::uint32_t> mKeyboardNoteBaseSlot0;
    std::array<std::optional<std::uint32_t>, kSlotCount> mKeyboardNoteBase{};
    std::optional<std::uint32_t> mMidiChannelParamId;
    // First MIDI controller helper of slot 0's instrument (set by InitSlot).
    std::atomic<std::uint32_t> mFirstMidiHelper{kNoMidiHelper};
    MidiOutputSettings mMidiOutput;
    bool mLiveHost = false;
    // Per slot, looked up by InitSlot: the parameter bound to MIDI controller 131.
    std::array<std::optional<std::uint32_t>, kSlotCount> mPolyPressureHelperId{};
    PDS::OutputMidiManager* mOutputMidi = nullptr;
    std::array<std::array<KeyboardEcho, 128>, kSlotCount> mKeyboardEcho{};
    HeldNotes mHeldNotes[kSlotCount];
    InstrumentParamDescProxy mProxy{kSlotCount};
};

} // namespace Vorlake::WrapperLib
