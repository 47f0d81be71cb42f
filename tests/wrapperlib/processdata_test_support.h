// Shared pieces of the ProcessDataManager tests: an instrument with a few
// descriptors, a controller, an engine host and an engine handler that record
// what reaches them, and a host block with its buses, changes and events.
#pragma once

#include "ParamsTestSupport.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/parameterchanges.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pdtest
{

using namespace Vorlake::WrapperLib;
using namespace Vorlake::WrapperLib::ProcessDataServices;
namespace Vst = Steinberg::Vst;

// Assigns a controller in the manager's current user configuration "Test"
// (a parameter of -1 removes it) and selects that configuration again, which
// publishes it to the processing side.
inline void SetMidiAssignment(MidiConfigManager& ioManager, int inController, int inChannel, std::int32_t inParamId,
                              float inMin = 0.f, float inMax = 1.f, std::int32_t inMode = 0, bool inRelative = false)
{
    // The edits below work on a local object, so the manager sees none of them until
    // AddOrReplaceMidiConfig hands the finished configuration back.
    Vorlake::JuceVorlakeLib::MidiAssignmentIndex config = ioManager.GetCurrentMidiConfig(false);
    config.SetName("Test");
    config.mFactory = false;
    // A negative id takes the removal branch, where range, takeover mode and relative flag are
    // ignored because no assignment is left to carry them.
    if (inParamId < 0)
        config.RemoveCCAssignment(inController, inChannel);
    else
    {
        // The assignment is added first because the three setters below address it by the same
        // controller and channel pair.
        config.AddCCAssignment(inController, inChannel, inParamId, false, false);
        config.SetRange(inController, inChannel, inMin, inMax);
        config.SetTakeoverMode(inController, inChannel, inMode);
        config.SetRelative(inController, inChannel, inRelative);
    }
    // The key is read after SetName, and the same key stores and then selects the configuration,
    // so the selection finds the entry just written.
    ioManager.AddOrReplaceMidiConfig(config.GetKey(), config, false);
    ioManager.SetCurrentMidiConfigName(config.GetKey());
    // This runs after a removal as well as after an assignment, so a test can reassign a
    // controller without carrying over the takeover state of the earlier assignment.
    ioManager.ResetTakeoverState(inController, inChannel);
}

inline constexpr std::uint32_t kInstrument = kMainInstrumentId;

// Mapping tables published the way the macro mapping manager publishes them:
// a source drives targets, each at base value + source value (a full upward
// range), or directly (a link without amount, the value passed on as it is).
class TestMappings
{
public:
    // Each call appends one link and rebuilds the whole snapshot. Adding the same pair twice is
    // not merged: the target then gets two entries and the source lists it twice.
    void AddMapping(std::int32_t inSourceId, std::int32_t inTargetId, float inBase, bool inDirect = false)
    {
        mLinks.push_back({inSourceId, inTargetId, inBase, inDirect});
        Publish();
    }
    void ClearMappings()
    {
        // Publishing after the clear replaces the previous tables with empty ones; without it,
        // readers would keep working from the old links.
        mLinks.clear();
        Publish();
    }
    const Macros::SnapshotPublisher& Publisher() const { return mPublisher; }

private:
    struct Link
    {
        std::int32_t mSource;
        std::int32_t mTarget;
        float mBase;
        bool mDirect;
    };
    // Turns the flat link list into the two views a snapshot needs: targets by source and links by
    // target. The ordered maps emit records in ascending id order, whatever the order of the
    // AddMapping calls. With links kMacro to kVolume and kMacro to kCutoff, this gives one source
    // record with two dependents and two target records with one entry each.
    void Publish()
    {
        auto snapshot = std::make_unique<Macros::MappingSnapshot>();
        std::map<std::int32_t, std::vector<std::int32_t>> sources;
        // The pointers refer to elements of mLinks, which stays valid because nothing changes that
        // vector before the function returns.
        std::map<std::int32_t, std::vector<const Link*>> targets;
        for (const Link& link : mLinks)
        {
            sources[link.mSource].push_back(link.mTarget);
            targets[link.mTarget].push_back(&link);
        }
        for (const auto& [source, list] : sources)
        {
            Macros::SourceRecord& record = snapshot->mSources.emplace_back();
            record.mSourceId = source;
            for (std::int32_t target : list)
                record.mDependents[record.mCount++] = target;
        }
        for (const auto& [target, links] : targets)
        {
            Macros::TargetRecord& record = snapshot->mTargets.emplace_back();
            record.mTargetId = target;
            for (const Link* link : links)
            {
                Macros::SnapshotEntry& entry = record.mEntries[record.mCount++];
                entry.mOwnerId = link->mSource;
                // A direct link is told apart by this flag alone; the amount below is set to 1.0
                // in both cases. For a link with an amount, base 0.1 and source value 0.5 stand
                // for a target value of 0.6.
                entry.mHasAmount = !link->mDirect;
                entry.mSignedAmount = 1.0f;
            }
            // A target has one base value, taken from its first link. A different inBase in a
            // later AddMapping call for the same target has no effect while the first link exists.
            snapshot->mBaseValues.push_back({target, links.front()->mBase});
        }
        // Finish comes after the last record is added and before publishing, since ownership then
        // moves to the publisher and the snapshot can no longer be edited here.
        snapshot->Finish();
        mPublisher.Publish(std::move(snapshot));
    }

    std::vector<Link> mLinks;
    Macros::SnapshotPublisher mPublisher;
};
inline constexpr std::uint32_t kSlotStride = kSlotIdStride;

// Host-visible descriptor indexes of the test instrument.
enum VstParam : std::uint32_t
{
    // These values are positions in the descriptor list, so RegisterInstrument must add its
    // descriptors in exactly this order. A new parameter before kFirstHelper shifts the helpers
    // and has to be inserted in both places.
    kVolume = 0,         // float, engine 10
    kCutoff = 1,         // float, engine 11, twin engine 111
    kWave = 2,           // data of 8 bytes, engine 12
    kMacro = 3,          // mapping source driving targets, engine 13
    kAllNotesOff = 4,    // "VST3_CtrlAllNotesOff", engine 14
    kUnbound = 5,        // float, not bound to the engine
    kOtherProcessor = 6, // float of another processor, engine 16
    kBlob = 7,           // variable-size data, engine 17
    kFirstHelper = 8,    // 2080 MIDI controller helpers follow
    kVstCount = kFirstHelper + kMidiHelperCount,
};
// Internal descriptor indexes (ids carry the top bit).
enum InternalParam : std::uint32_t
{
    // These are positions too, in the order of the AddInternalDescriptor calls. Keyboard note n,
    // counted from 0, sits at kKeyboardNote1 + n.
    kKeyboardNote1 = 0, // 128 controller-side keyboard notes
    kEchoed = 128,      // controller-side, echoed to the user interface
    kInverse = 129,     // controller-side, forwards 1 - value to kVolume
    kMidiChannel = 130, // controller-side "MIDI Channel"
    kInternalCount = 131,
};
constexpr std::uint32_t Internal(std::uint32_t inIndex, std::uint32_t inSlot = 0)
{
    // The index must stay below the slot stride, or the id would fall into the next slot's range.
    // For slot 1, kMidiChannel becomes the stride plus 130, with the internal flag set on top.
    return (inSlot * kSlotStride + inIndex) | kInternalParamFlag;
}
constexpr std::uint32_t EngineIdOf(std::uint32_t inVstIndex)
{
    // Holds for the bound parameters before the helpers: kVolume gives 10 and kBlob gives 17. The
    // helpers have ids from 1000 on, and kUnbound has no engine id even though this formula yields
    // 15 for it.
    return 10 + inVstIndex;
}

// Registers the test instrument (and nothing else) in a fresh registry.
inline void RegisterInstrument()
{
    // The registry is a singleton, so dropping the old instance keeps descriptors of an earlier
    // test out of this one. References taken from the old instance are invalid afterwards.
    InstrumentParamDescArray::DestroyInstance();
    InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kInstrument);
    // The counts match what is added below: eight parameters plus the helpers, and 128 keyboard
    // notes plus three more internal parameters.
    set.Reserve(kVstCount, kInternalCount);
    // Common starting point for all descriptors: processor 0 and a default of 0.5. The parameters
    // that differ change a local copy before it is added.
    auto floatParam = [](const std::string& inName) {
        ParamDescriptor d;
        d.mName = inName;
        d.mProcessorIdx = 0;
        d.mDefaultValue = ParamValue(0.5f);
        return d;
    };
    set.AddVstDescriptor(floatParam("Volume"));
    set.AddVstDescriptor(floatParam("Cutoff"));
    ParamDescriptor wave = floatParam("Wave");
    const std::uint8_t bytes[8] = {};
    // Replacing the float default with eight zero bytes is what makes this a data parameter.
    wave.mDefaultValue.SetData(bytes, sizeof bytes);
    set.AddVstDescriptor(wave);
    ParamDescriptor macro = floatParam("Macro");
    macro.mMappingFlags = kMappable | kMapAssignable;
    macro.mNbMapping = 2;
    set.AddVstDescriptor(macro);
    set.AddVstDescriptor(floatParam("VST3_CtrlAllNotesOff"));
    set.AddVstDescriptor(floatParam("Unbound"));
    ParamDescriptor other = floatParam("Other");
    other.mProcessorIdx = 1;
    set.AddVstDescriptor(other);
    // Copied after the data default was set, so the blob starts with the same eight bytes and
    // differs in its name and the variable-size flag.
    ParamDescriptor blob = wave;
    blob.mName = "Blob";
    blob.mFlags |= kParamVariableSize;
    set.AddVstDescriptor(blob);
    for (std::uint32_t i = 0; i < kMidiHelperCount; ++i)
        set.AddVstDescriptor(floatParam("Helper" + std::to_string(i)));
    set.mFirstMIDIHelper = kFirstHelper;

    for (std::uint32_t i = 0; i < 128; ++i)
    {
        // Names count from 1 while indexes count from 0, so index 60 is named "KeyboardNote61".
        ParamDescriptor key = floatParam("KeyboardNote" + std::to_string(i + 1));
        key.mTransmission = kNotSentToEngine;
        // The keyboard notes belong to no processor, unlike the three internal parameters below,
        // which keep processor 0.
        key.mProcessorIdx = -1;
        set.AddInternalDescriptor(key);
    }
    ParamDescriptor echoed = floatParam("Echoed");
    echoed.mTransmission = kNotSentToEngine;
    echoed.mVstFlags = kVstProgramChange;
    set.AddInternalDescriptor(echoed);
    ParamDescriptor inverse = floatParam("Inverse");
    inverse.mTransmission = kNotSentToEngine;
    // The link runs from this parameter to its master: a value of 0.8 here stands for 0.2 on
    // kVolume.
    inverse.mReversedLinkMasterId = static_cast<std::int32_t>(kVolume);
    set.AddInternalDescriptor(inverse);
    ParamDescriptor channel = floatParam("MIDI Channel");
    channel.mTransmission = kNotSentToEngine;
    set.AddInternalDescriptor(channel);

    // Binding goes by index and so has to follow the additions above. kUnbound is left out on
    // purpose, and kCutoff is bound separately because it has a second engine id.
    for (std::uint32_t index : {kVolume, kWave, kMacro, kAllNotesOff, kOtherProcessor, kBlob})
        set.SetDescriptorPlugInsBinding(index, std::nullopt, EngineIdOf(index));
    set.SetDescriptorPlugInsBinding(kCutoff, 111u, EngineIdOf(kCutoff));
    // Helper 7 gets engine id 1007. Starting at 1000 keeps the helpers clear of the ids 10 to 17
    // and 111 used above.
    for (std::uint32_t i = 0; i < kMidiHelperCount; ++i)
        set.SetDescriptorPlugInsBinding(kFirstHelper + i, std::nullopt, 1000 + i);
}

// An engine handler whose engine values equal the host values.
class FakeHandler : public IEngineSlotHandler
{
public:
    // The pointer table refers to this object's own buffers, so a handler has to be used in place:
    // a copy's table would still point into the original.
    explicit FakeHandler(std::uint32_t inInstrument = kInstrument) : mInstrument(inInstrument)
    {
        for (std::size_t i = 0; i < mFeedback.size(); ++i)
            mFeedbackPointers[i] = mFeedback[i].data();
    }

    std::uint32_t GetInstrumentId() const override { return mInstrument; }
    int GetProcessingKind() const override { return mKind; }
    bool CreateParameterPacket(const ParamDescriptor& inDescriptor, float inValue, ParameterChange& outPacket) override
    {
        // The packet is filled before the binding is tested, so its content counts only when the
        // result is true; for an unbound descriptor the result is false.
        outPacket = {static_cast<std::int32_t>(inDescriptor.mEngineParamIdx), 0, inValue};
        return inDescriptor.mEngineParamIdx != kUnboundEngineParam;
    }
    float ScaleIProcessorValueToParam(const ParamDescriptor&, float inEngineValue) const override
    {
        // Passing the value through unchanged lets a test compare engine and host values without
        // any scaling.
        return inEngineValue;
    }
    bool SetParameterValue(const ParamDescriptor& inDescriptor, float inValue) override
    {
        // Appending can allocate on the calling thread, which matters to tests that count
        // allocations there.
        mDirectValues.push_back({static_cast<std::int32_t>(inDescriptor.mEngineParamIdx), 0, inValue});
        return true;
    }
    bool SetData(std::uint32_t inEngineId, const void* inData, std::size_t inSize) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(inData);
        // The bytes are copied, so the record stays valid after the caller reuses its buffer.
        mDirectData.emplace_back(inEngineId, std::vector<std::uint8_t>(bytes, bytes + inSize));
        return true;
    }
    std::uint32_t GetFeedbackStreamCount() const override { return mFeedbackCount; }
    float** GetFeedbackBuffers() override { return mFeedbackPointers.data(); }

    std::uint32_t mInstrument;
    int mKind = 5;
    // Zero means no feedback audio. A test may raise it to 2 at most, the number of buffers below.
    std::uint32_t mFeedbackCount = 0;
    std::array<std::array<float, kMaxBlockSamples>, 2> mFeedback{};
    std::array<float*, 2> mFeedbackPointers{};
    std::vector<ParameterChange> mDirectValues;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> mDirectData;
};

class FakeEngineSlots : public IEngineSlots
{
public:
    IEngineSlotHandler* GetSlotHandler(std::uint32_t inSlot) override
    {
        // A null result stands both for a slot out of range and for one without a handler. The
        // handlers are not owned and must outlive their use here.
        return inSlot < mHandlers.size() ? mHandlers[inSlot] : nullptr;
    }
    // Matches the size of mHandlers and the three slots that FakeController knows; change them
    // together.
    std::uint32_t GetSlotListSize() const override { return 3; }
    std::int32_t GetProcessorSlotId(std::uint32_t) const override { return 0; }
    std::int32_t GetTransitionKind() const override { return mTransitionKind; }

    std::array<IEngineSlotHandler*, 3> mHandlers{};
    std::int32_t mTransitionKind = 0;
};

class FakeController : public IProcessDataController
{
public:
    std::optional<std::uint32_t> GetReservedParamId(ReservedParamTable inTable, std::uint32_t inIndex,
                                                    std::uint32_t inSlot) const override
    {
        if (inSlot > 2)
            return std::nullopt;
        // Just the first keyboard note can be looked up; the other 127 follow it at consecutive
        // ids.
        if (inTable == ReservedParamTable::kKeyboard && inIndex == kReservedKeyboardNote1)
            return Internal(kKeyboardNote1, inSlot);
        // Clearing mHasMidiChannel lets a test act as an instrument without this parameter, since
        // the lookup then falls through to the empty result.
        if (inTable == ReservedParamTable::kMidi && inIndex == kReservedMidiChannel && mHasMidiChannel)
            return Internal(kMidiChannel, inSlot);
        return std::nullopt;
    }
    const ParamDescriptor& GetParamDescriptorById(std::uint32_t inParamId) const override
    {
        const std::uint32_t slot = GetSlotOfParamId(inParamId);
        // The slot is encoded in the id. A slot outside the three known ones is looked up with
        // instrument 0 instead of reading past the array.
        return mProxy.GetDescriptorFromParamId(inParamId, slot < 3 ? mInstruments[slot] : 0);
    }
    float GetCurrentParamValue(std::uint32_t inParamId) const override
    {
        const auto it = mValues.find(inParamId);
        // A value that was not set reads as 0.0, so this call cannot tell it from a stored zero;
        // GetParamValueBytes can, by returning an empty block.
        return it != mValues.end() ? it->second : 0.0f;
    }
    ParamValueBytes GetParamValueBytes(std::uint32_t inParamId) const override
    {
        const auto it = mValues.find(inParamId);
        // The pointer leads into the map's own entry. Later insertions leave it valid, but erasing
        // the entry or destroying the controller does not.
        return it != mValues.end() ? ParamValueBytes{4, &it->second} : ParamValueBytes{};
    }
    void SetParamValueFromSource(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue) override
    {
        // The count goes up even when values are not kept, so long runs can switch off
        // mKeepReceived to avoid a growing list and still check that something arrived.
        ++mReceivedCount;
        if (mKeepReceived)
            mReceived.push_back({inSource, inParamId, inValue});
    }
    bool IsProcessingActive() const override { return mProcessing.load(); }
    std::uint32_t GetSlotInstrumentId(std::uint32_t inSlot) const override
    {
        return inSlot < 3 ? mInstruments[inSlot] : 0;
    }
    // The same answer as GetSlotInstrumentId: the fake has no phase in which the assigned
    // instrument and the one in use differ.
    std::uint32_t GetSlotInstrumentInUse(std::uint32_t inSlot) const override { return GetSlotInstrumentId(inSlot); }
    bool IsMidiAssignmentBlocked() const override { return mMidiBlocked; }
    const Macros::SnapshotPublisher* GetMappingSnapshots() override { return &mMapping.Publisher(); }
    MidiConfigManager* GetMidiConfigManager() override { return &mMidiConfig; }
    OutputMidiManager* GetOutputMidiManager() override { return &mOutputMidi; }
    void ApplyRecordedSlotValues() override { ++mApplyCount; }

    struct Received
    {
        std::uint32_t mSource;
        std::uint32_t mParamId;
        ParamValue mValue;
    };

    InstrumentParamDescProxy mProxy{4};
    // Slot 0 holds the test instrument from the start; 0 means that a slot has none, the same
    // value an unknown slot reports.
    std::array<std::uint32_t, 3> mInstruments{kInstrument, 0, 0};
    std::map<std::uint32_t, float> mValues;
    std::vector<Received> mReceived;
    bool mKeepReceived = true;
    long mReceivedCount = 0;
    // Atomic, so a test can change it while another thread is asking.
    std::atomic<bool> mProcessing{true};
    bool mHasMidiChannel = true;
    bool mMidiBlocked = false;
    int mApplyCount = 0;
    TestMappings mMapping;
    MidiConfigManager mMidiConfig;
    // Without sender thread: the tests read the hardware queues themselves.
    OutputMidiManager mOutputMidi{nullptr, nullptr, OutputMidiManager::SenderThread::kNone};
};

// One host block: a stereo output bus, an optional input bus, parameter
// changes and input and output events.
struct HostBlock
{
    // inSamples may be at most 256 and inInputChannels at most 4, the sizes of the arrays below.
    // The process data points into this object, so a block must be used in place and not copied.
    explicit HostBlock(int inSamples = 64, int inInputChannels = 0) : mSamples(inSamples)
    {
        for (int c = 0; c < 4; ++c)
        {
            mOutPointers[c] = mOut[c].data();
            mInPointers[c] = mIn[c].data();
        }
        // The bus has two channels although four buffers exist; a test can raise numChannels to 4
        // without further setup.
        mOutputBus.numChannels = 2;
        mOutputBus.channelBuffers32 = mOutPointers.data();
        mInputBus.numChannels = inInputChannels;
        mInputBus.channelBuffers32 = mInPointers.data();
        mData.numSamples = inSamples;
        mData.numOutputs = 1;
        mData.outputs = &mOutputBus;
        // Without input channels the host offers no input bus at all, with a count of 0 and a null
        // pointer, rather than a bus with zero channels.
        mData.numInputs = inInputChannels > 0 ? 1 : 0;
        mData.inputs = inInputChannels > 0 ? &mInputBus : nullptr;
        mData.inputParameterChanges = &mChanges;
        mData.inputEvents = &mEvents;
        mData.outputEvents = &mOutEvents;
    }
    void AddChange(std::uint32_t inId, int inOffset, double inValue)
    {
        Steinberg::int32 index = 0;
        Steinberg::int32 pointIndex = 0;
        // Asking for an id that is already present returns its existing queue, so repeated calls
        // add points to one curve: 0.5 at offset 0 and 0.6 at offset 8 become two points of the
        // same parameter. Changes stay until clearQueue is called, so a reused block needs that
        // first.
        mChanges.addParameterData(inId, index)->addPoint(inOffset, inValue, pointIndex);
    }
    void AddNote(bool inOn, int inPitch, float inVelocity, int inOffset = 0, int inChannel = 0)
    {
        // Zero-initialising sets the fields that are not assigned below, such as the bus index and
        // flags, to 0.
        Vst::Event event{};
        event.sampleOffset = inOffset;
        if (inOn)
        {
            event.type = Vst::Event::kNoteOnEvent;
            // The order is channel, pitch, tuning, velocity, length and note id; -1 means the host
            // gives no note id.
            event.noteOn = {static_cast<Steinberg::int16>(inChannel),
                            static_cast<Steinberg::int16>(inPitch),
                            0.0f,
                            inVelocity,
                            0,
                            -1};
        }
        else
        {
            event.type = Vst::Event::kNoteOffEvent;
            // The field order differs from note-on: velocity comes straight after the pitch, and
            // tuning is last, behind the note id.
            event.noteOff = {static_cast<Steinberg::int16>(inChannel), static_cast<Steinberg::int16>(inPitch),
                             inVelocity, -1, 0.0f};
        }
        mEvents.addEvent(event);
    }

    int mSamples;
    std::array<std::array<float, 256>, 4> mOut{};
    std::array<std::array<float, 256>, 4> mIn{};
    std::array<float*, 4> mOutPointers{};
    std::array<float*, 4> mInPointers{};
    Vst::AudioBusBuffers mOutputBus;
    Vst::AudioBusBuffers mInputBus;
    Vst::ParameterChanges mChanges{16};
    Vst::EventList mEvents{4096};
    Vst::EventList mOutEvents{4096};
    Vst::ProcessData mData;
};

// A set-up manager with the test instrument in slot 0.
class ProcessDataFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The descriptors are registered before the manager exists, and the handler is in its slot
        // before InitSlot runs, so that initialisation finds both. Tests that use slots 1 or 2
        // have to supply their handler and instrument themselves.
        RegisterInstrument();
        mSlots.mHandlers[0] = &mHandler;
        mManager = std::make_unique<ProcessDataManager>();
        mManager->SetUp(&mController, &mSlots);
        mManager->InitSlot(0);
    }
    void TearDown() override
    {
        // The manager goes first because it was set up with the fakes and works on the registered
        // descriptors; the registry must outlast it.
        mManager.reset();
        InstrumentParamDescArray::DestroyInstance();
    }
    // The engine changes of the record, in order.
    static std::vector<std::pair<std::int32_t, float>> Changes(const ProcessDataWithBuffers& inRecord)
    {
        std::vector<std::pair<std::int32_t, float>> changes;
        // Entries at or beyond the count are not part of the current block, so the loop stops
        // there instead of walking the whole array.
        for (std::uint32_t i = 0; i < inRecord.mParameterChangeCount; ++i)
            changes.emplace_back(inRecord.mParameterChanges[i].mId, inRecord.mParameterChanges[i].mValue);
        return changes;
    }
    bool Push(std::uint32_t inId, float inValue)
    {
        // Sends the four bytes of a float and returns the manager's result. Data parameters such
        // as kWave need a direct call with their own bytes and size.
        return mManager->PushParamDataToProcessorFromUIThread(static_cast<std::int32_t>(inId), &inValue,
                                                              sizeof inValue);
    }

    FakeController mController;
    FakeEngineSlots mSlots;
    FakeHandler mHandler;
    // Declared after the fakes it points to, so it is also destroyed before them should TearDown
    // not have reset it.
    std::unique_ptr<ProcessDataManager> mManager;
    ProcessDataWithBuffers mRecord;
};

} // namespace pdtest
