/*
 * Carries parameter values, MIDI and data blocks between a plug-in host, one engine per slot, and
 * the controller, block by block. For each block SetUpVorlakeProcessData points the record at the
 * host's buffers and fills its change lists, SetUpMidi adds the notes, and after the engine has
 * run TearDownVorlakeProcessData takes its output back. The two sides meet in per-slot queues: the
 * user-interface side pushes values and data in, and a timer drains what comes out and frees used
 * data blocks. Relative MIDI steps, takeover and macro mappings start from a shared mirror of
 * current values. SetUp has to come first, and InitSlot has to run whenever a slot gets an
 * instrument, since ids and mirror sizes depend on it.
 */
#include "VorlakeProcessor/ProcessDataManager.h"

#include "Params/InstrumentTable.h"
#include "basictools/Log.h"
#include <juce_events/juce_events.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <exception>

namespace Vorlake::WrapperLib
{

using JuceVorlakeLib::MidiAssignmentInfo;
using JuceVorlakeLib::MidiConfigManager;
using PDS::MappedTarget;
using PDS::MappedTargetList;

namespace
{

constexpr std::uint32_t kMaxParamChanges = kMaxParameterChanges;
// The value that means no parameter in inverse links, MIDI assignments, keyboard echo entries and
// places reserved for mapped changes. Processor indices are compared with it as well.
constexpr std::int32_t kNoParam = -1;
// Longest chain of single macro mappings or inverse links that is followed;
// a cycle in the user's mappings stops there instead of looping forever.
constexpr int kMaxLinkDepth = 16;

// -- What the conversion reads of a descriptor ---------------------------------------

// Parameters the controller handles itself are the ones never sent to an engine.
bool IsControllerSide(const ParamDescriptor& inDescriptor)
{
    return !inDescriptor.IsTransmitted();
}
// The type of the default value decides the route of a push from the user interface: a float
// travels as a parameter change, anything else as a copied data block.
bool IsFloatParam(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mDefaultValue.IsFloat();
}
// The size of the default value is the upper limit for a pushed value; a parameter flagged
// kParamVariableSize is exempt from it.
std::size_t MaxDataSize(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mDefaultValue.GetSize();
}
// The linked parameter takes 1 minus this one's value, so 0.3 here arrives as 0.7 there. kNoParam
// means there is no such link.
std::int32_t InverseIdOf(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mReversedLinkMasterId.Load();
}
// A controller-side value the host sends through the audio thread (a program
// change) goes back to the controller, which acts on it.
bool EchoesToUi(const ParamDescriptor& inDescriptor)
{
    return (inDescriptor.mVstFlags & kVstProgramChange) != 0;
}
bool IsArenaOnly(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mCanLoseMessageFromProcessor;
}
// Whether the target follows the source as it is (an entry without amount):
// a target without a record of its own counts as one.
bool IsDirectLink(const Macros::MappingSnapshot& inMapping, std::int32_t inSourceId, std::int32_t inTargetId)
{
    const Macros::TargetRecord* target = inMapping.FindTarget(inTargetId);
    if (target == nullptr)
        return true;
    // A target can hold entries from several sources, and only the entry owned by this source says
    // whether its link has an amount. When no entry is owned by it, the loop falls through to
    // true, the same answer as for a missing record.
    for (std::uint32_t i = 0; i < target->mCount; ++i)
        if (target->mEntries[i].mOwnerId == inSourceId)
            return !target->mEntries[i].mHasAmount;
    return true;
}
bool IsMappingSource(const ParamDescriptor& inDescriptor)
{
    return (inDescriptor.mMappingFlags & kMappable) != 0;
}
// Asked only of parameters that are already mapping sources. One without this flag still drives
// its targets when an assigned MIDI controller moves it, but not when the host changes it
// directly.
bool DrivesMappedTargets(const ParamDescriptor& inDescriptor)
{
    return (inDescriptor.mMappingFlags & kMapAssignable) != 0;
}

// The low four bits of a status byte are the channel and are masked off. In MIDI a 0x90 message
// with velocity 0 ends a note, so 0x93, 60, 0 is refused here and accepted by IsNoteOff.
bool IsNoteOn(const EngineMidiPacket& inPacket)
{
    return (inPacket.mStatus & 0xF0) == 0x90 && inPacket.mData2 != 0;
}
// No packet satisfies both this and IsNoteOn. Packets that satisfy neither, such as controllers
// and pitch bend, go through FilterMidi instead of the held-note table.
bool IsNoteOff(const EngineMidiPacket& inPacket)
{
    return (inPacket.mStatus & 0xF0) == 0x80 || ((inPacket.mStatus & 0xF0) == 0x90 && inPacket.mData2 == 0);
}

EngineMidiPacket MakePacket(std::uint8_t inStatus, std::uint8_t inData1, std::uint8_t inData2, std::int32_t inOffset)
{
    EngineMidiPacket packet{};
    packet.mStatus = inStatus;
    packet.mData1 = inData1;
    packet.mData2 = inData2;
    packet.mSampleOffset = inOffset;
    packet.mKind = VP::kMidiEventKindShort;
    return packet;
}

// A host's velocity above 1 would give a byte past 127, which MIDI takes
// for a status byte (the note garbled), or wrap to a soft note; a NaN one
// would give an undefined byte.
std::uint8_t VelocityByte(float inValue)
{
    // Written as a negated comparison because every comparison with NaN is false: NaN, zero and
    // negative values all leave here as 0.
    if (!(inValue > 0.0f))
        return 0;
    // The cast cuts off the fraction: 0.5 gives 63.5 and so 63, and 1.0 gives 127. A positive
    // velocity below 1/127 becomes 0, which turns a note-on into a note-off.
    return static_cast<std::uint8_t>(std::min(inValue, 1.0f) * 127.0f);
}

// What SteinbergToVorlakeMIDIPacket turns into a note-off (status 0x8n, or
// 0x9n with velocity 0), told without converting the event.
bool IsHostNoteOff(const Steinberg::Vst::Event& inEvent)
{
    // Uses the same VelocityByte as the conversion, so the two agree at the edge: a note-on at
    // 0.005 gives 0.635, hence byte 0, and counts as a note-off in both places. Keep them in step,
    // as SetUpMidi plans its room with this answer.
    return inEvent.type == Steinberg::Vst::Event::kNoteOffEvent ||
           (inEvent.type == Steinberg::Vst::Event::kNoteOnEvent && VelocityByte(inEvent.noteOn.velocity) == 0);
}

} // namespace

// -- ValueMirror ----------------------------------------------------------------------

void ProcessDataManager::ValueMirror::Resize(std::uint32_t inSlot, std::size_t inVstCount, std::size_t inInternalCount)
{
    // The mirror covers fewer slots than there are queues, so a slot that is valid elsewhere can
    // be refused here.
    if (inSlot >= kMirrorSlotCount)
        return;
    auto resize = [](Values& ioValues, std::size_t inCount) {
        // An array that already has the right size is kept, with its values and its address.
        if (ioValues.mCount == inCount)
            return;
        // The new array starts at zero and the old one is destroyed by this assignment. A pointer
        // obtained from Find therefore must not be in use by any thread while its slot changes
        // size.
        ioValues.mValues = std::make_unique<std::atomic<float>[]>(inCount);
        ioValues.mCount = inCount;
    };
    resize(mVst[inSlot], inVstCount);
    resize(mInternal[inSlot], inInternalCount);
}

// Tells beforehand whether Resize with the same counts would replace an array, so its conditions
// have to follow those of Resize. A slot outside the mirror gives false, because Resize leaves it
// alone.
bool ProcessDataManager::ValueMirror::WouldResize(std::uint32_t inSlot, std::size_t inVstCount,
                                                  std::size_t inInternalCount) const
{
    return inSlot < kMirrorSlotCount &&
           (mVst[inSlot].mCount != inVstCount || mInternal[inSlot].mCount != inInternalCount);
}

// Splits the id into slot, table and index and checks slot and index against the arrays, so an id
// from a mapping or a host can be passed as it is. The result is null for an id the mirror does
// not hold, and otherwise points into an array that lasts until the slot's next change of size.
std::atomic<float>* ProcessDataManager::ValueMirror::Find(std::uint32_t inParamId) const
{
    const ParamId id(inParamId);
    const std::uint32_t slot = id.Slot();
    if (slot >= kMirrorSlotCount)
        return nullptr;
    const std::uint32_t index = id.Index();
    const Values& values = id.IsInternal() ? mInternal[slot] : mVst[slot];
    return index < values.mCount ? &values.mValues[index] : nullptr;
}

// An id without a mirror place reads as 0. Relaxed order is enough because each value stands
// alone; nothing else is published through it.
float ProcessDataManager::ValueMirror::Get(std::uint32_t inParamId) const
{
    const std::atomic<float>* value = Find(inParamId);
    return value != nullptr ? value->load(std::memory_order_relaxed) : 0.0f;
}

// -- Construction and set-up -----------------------------------------------------------

ProcessDataManagerInitFirst::ProcessDataManagerInitFirst()
    : mGuiInitialiser(std::make_unique<juce::ScopedJuceInitialiser_GUI>())
{
}

// Releasing the pointer leaves the initialiser undeleted for the ending process. In the other case
// the member's own destructor shuts the toolkit down as usual.
ProcessDataManagerInitFirst::~ProcessDataManagerInitFirst()
{
    // At process exit the toolkit's own statics may be gone before this
    // object: its shutdown would use them.
    if (JuceVorlakeLib::ToolkitTimers::IsProcessExiting())
        (void)mGuiInitialiser.release();
}

ProcessDataManager::ProcessDataManager() : mQueues(std::make_unique<QueueBlock>())
{
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        // Reserved up front so that filling the list during a block needs no allocation.
        // ProcessHostQueue also takes this capacity as the limit on how many targets it stores.
        mMappingTargets[slot].reserve(Macros::MappedValues{}.mValues.size());
        for (auto& entry : mKeyboardEcho[slot])
            entry = KeyboardEcho{};
    }
    // Started once the lists are ready. Until SetUp has supplied a controller, each callback
    // returns without touching the queues.
    startTimer(kTimerPeriodMs);
}

ProcessDataManager::~ProcessDataManager()
{
    CLog::Write("exit", kLogDebug, "In : ", KYV_LOG_HERE);
    // Must come before the queues are freed, or a callback could drain a queue that FreeQueues is
    // emptying.
    stopTimer();
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        // An exception that leaves a destructor ends the process. Caught inside the loop, a
        // failure in one slot also leaves the remaining slots to be freed.
        try
        {
            FreeQueues(slot, true);
        }
        catch (const std::exception& inError)
        {
            CLog::Write("message", kLogError, "ProcessDataManager: queue release failed: ", inError.what());
        }
    }
    CLog::Write("exit", kLogDebug, "Out : ", KYV_LOG_HERE);
}

// Connects the manager to its controller and engine host. A null controller changes nothing and
// leaves the manager not set up; a second call is logged and then replaces the earlier pointers.
void ProcessDataManager::SetUp(IProcessDataController* inController, IEngineSlots* inEngineHost)
{
    if (inController == nullptr)
        return;
    if (mController != nullptr)
        CLog::Write("internal", kLogError, "second call to this function processDataManager::SetUp should not happen");
    mController = inController;
    mOutputMidi = inController->GetOutputMidiManager();
    // Release order makes the controller and the MIDI output manager stored above visible to a
    // thread that reads the flag with acquire order and finds it set.
    mSetUp.store(true, std::memory_order_release);
    mMidiChannelParamId = inController->GetReservedParamId(ReservedParamTable::kMidi, kReservedMidiChannel, 0);
    // Without this id SetUpMidi falls back to a selected channel of 0, which lets the events of
    // every channel through.
    if (!mMidiChannelParamId)
        CLog::Write("internal", kLogError, "Couldn't find \"MIDI Channel\" reserved param.");
    // Kept apart from the per-slot bases because EchoKeyboard repeats the notes of the other slots
    // on slot 0's keyboard.
    mKeyboardNoteBaseSlot0 = inController->GetReservedParamId(ReservedParamTable::kKeyboard, kReservedKeyboardNote1, 0);
    mEngineHost = inEngineHost;
}

// Lets a caller find out, without changing anything, whether InitSlot would replace the slot's
// mirror arrays and so free the old ones.
bool ProcessDataManager::InitSlotReplacesMirror(std::uint32_t inSlot) const
{
    if (inSlot >= kMirrorSlotCount || mController == nullptr)
        return false;
    const std::uint32_t instrument = mController->GetSlotInstrumentId(inSlot);
    // With no instrument InitSlot returns before it reaches the mirror, so the answer is false
    // then as well.
    return instrument != 0 && mMirror.WouldResize(inSlot, GetNbVstParams(instrument), GetNbInternalParams(instrument));
}

// Brings what is cached for a slot in line with the instrument it now holds: mirror sizes and
// values, the first MIDI helper, and the ids of special controllers and keyboard. When the slot
// has no instrument it returns early and the cached values stay as they were.
void ProcessDataManager::InitSlot(std::uint32_t inSlot)
{
    if (inSlot >= kSlotCount)
        return;
    // Placed ahead of the controller and instrument tests, so the notes-off requests are also made
    // when slot 0 has no instrument any more. They are limited to slot 0, an active output and
    // forward mode 2.
    if (inSlot == 0 && mOutputMidi != nullptr && mOutputMidi->mOutputActive.load() &&
        mOutputMidi->mMidiForwardMode.load() == 2)
    {
        mOutputMidi->SendAllNotesOffOnAudioMidiOutputQueue(0);
        mOutputMidi->SendAllNotesOffOnAudioMidiOutputQueue(1);
        mOutputMidi->Wake();
    }
    if (mController == nullptr)
        return;
    const std::uint32_t instrument = mController->GetSlotInstrumentId(inSlot);
    if (instrument == 0)
        return;
    // A slot beyond the mirror skips only this part; its keyboard base and poly-pressure helper
    // are still looked up below.
    if (inSlot < kMirrorSlotCount)
    {
        const std::size_t vstCount = GetNbVstParams(instrument);
        const std::size_t internalCount = GetNbInternalParams(instrument);
        // Sized before the loops so that each id they compose has a place to be stored in.
        mMirror.Resize(inSlot, vstCount, internalCount);
        for (std::size_t i = 0; i < vstCount; ++i)
        {
            // The last argument of Compose picks the table, false for the VST parameters and true
            // for the internal ones below. Find makes the same split with IsInternal.
            const std::uint32_t id = ParamId::Compose(inSlot, static_cast<std::uint32_t>(i), false).Raw();
            mMirror.Set(id, mController->GetCurrentParamValue(id));
        }
        for (std::size_t i = 0; i < internalCount; ++i)
        {
            const std::uint32_t id = ParamId::Compose(inSlot, static_cast<std::uint32_t>(i), true).Raw();
            const ParamValueBytes bytes = mController->GetParamValueBytes(id);
            // The mirror holds floats, so only values of exactly four bytes qualify. A parameter
            // skipped here keeps what its place held, which is 0 after a change of size.
            if (bytes.mSize != 4 || bytes.mData == nullptr)
                continue;
            // A data parameter of 4 bytes mirrors the number its bytes hold
            // (read from the bytes: the float getter refuses a data value).
            float value = 0.0f;
            if (mController->GetParamDescriptorById(id).mDefaultValue.IsFloat())
                value = mController->GetCurrentParamValue(id);
            else
                std::memcpy(&value, bytes.mData, sizeof(value));
            // Bytes that are no finite number would carry a NaN into every
            // relative MIDI step and mapping computed from the mirror.
            mMirror.Set(id, std::isfinite(value) ? value : 0.0f);
        }
    }
    // The helper range comes from slot 0's instrument alone, yet ProcessHostQueue compares host
    // ids with it for every slot.
    if (inSlot == 0)
    {
        const InstrumentParamDesc* set = FindInstrumentParamDesc(instrument);
        // An instrument without a description stores kNoMidiHelper, which turns helper routing
        // off. The release order pairs with the acquire load in ProcessHostQueue.
        mFirstMidiHelper.store(set != nullptr ? set->mFirstMIDIHelper : kNoMidiHelper, std::memory_order_release);
    }
    // Looked up in the main instrument's table whichever slot is being initialised, because the
    // two triggers are honoured in slot 0 only. A name that is not found empties the optional, and
    // then no parameter is treated as that trigger.
    const auto soundsOff = FindParamIdByName(kMainInstrumentId, "VST3_CtrlAllSoundsOff");
    mAllSoundsOffId = soundsOff.second ? std::optional<std::uint32_t>(soundsOff.first) : std::nullopt;
    const auto notesOff = FindParamIdByName(kMainInstrumentId, "VST3_CtrlAllNotesOff");
    mAllNotesOffId = notesOff.second ? std::optional<std::uint32_t>(notesOff.first) : std::nullopt;
    // An empty result turns off the keyboard for this slot in both directions:
    // TearDownVorlakeProcessData skips the echo, and a pushed key is not recognised as a note.
    mKeyboardNoteBase[inSlot] =
        mController->GetReservedParamId(ReservedParamTable::kKeyboard, kReservedKeyboardNote1, inSlot);
    // Looked up for each slot as its instrument comes: one id for all slots
    // would send a part's poly pressure to slot 0's helper, and after an
    // instrument change to an id of the old instrument (another parameter
    // moved by the pressure of a note).
    if (const auto helper = GetMidiControllerParam(instrument, 131, 17))
        mPolyPressureHelperId[inSlot] = ParamId::FromFlaggedIndex(inSlot, *helper).Raw();
    else
        mPolyPressureHelperId[inSlot].reset();
}

// -- Descriptor helpers -----------------------------------------------------------------

std::uint32_t ProcessDataManager::InstrumentOfSlot(std::uint32_t inSlot, std::uint32_t inThisSlot,
                                                   IEngineSlotHandler* inHandler) const
{
    // For the slot being processed the handler's instrument counts, not the controller's.
    // Descriptors then match the engine that is about to receive the values, even if the
    // controller already names another instrument.
    if (inSlot == inThisSlot && inHandler != nullptr)
        return inHandler->GetInstrumentId();
    return mController != nullptr ? mController->GetSlotInstrumentId(inSlot) : 0;
}

// The same index means a different parameter under another instrument, so the id's slot is
// resolved to an instrument before the lookup. ProcessHostQueue recognises an unknown id by the
// empty name of the descriptor it gets.
const ParamDescriptor& ProcessDataManager::DescriptorInSlot(std::uint32_t inParamId, std::uint32_t inThisSlot,
                                                            IEngineSlotHandler* inHandler) const
{
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    return mProxy.GetDescriptorFromParamId(inParamId, InstrumentOfSlot(slot, inThisSlot, inHandler));
}

// -- Per block: set-up ------------------------------------------------------------------

bool ProcessDataManager::SetUpVorlakeProcessData(Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                                                 std::uint32_t inSlot, IEngineSlotHandler* inHandler,
                                                 bool inWithParameters)
{
    // Missing set-up is reported but does not end the block: the audio buffers are still handed
    // over, and the steps that need the controller test for it themselves.
    if (!IsSetUp())
        CLog::Write("message", kLogError, "you need to call setup first");
    if (inSlot >= kSlotCount)
    {
        // Logged and refused: going on would index the per-slot queues and
        // lists past their end.
        CLog::Write("process", kLogError,
                    "This function be called from the audio thread, OR the audio thread ID is wrong which means "
                    "another functions has been called from the wrong thread");
        return false;
    }
    // What the previous block left is dropped before anything is appended. Clearing the message
    // pointer along with its count keeps an old block's messages from being read again.
    ioRecord.mMidiEventCount = 0;
    ioRecord.mParameterChangeCount = 0;
    ioRecord.mDataMessageCount = 0;
    ioRecord.mOutputParameterChangeCount = 0;
    ioRecord.mEngineOutputMessageCount = 0;
    ioRecord.mEngineOutputMessages = nullptr;
    ioRecord.mOutputMidiEventCount = 0;
    SetUpAudio(inHost, ioRecord, inHandler);
    bool result = true;
    // Without parameters the queues are not touched either, so values and data pushed meanwhile
    // wait for a later block.
    if (inWithParameters)
        result = SetUpParams(inHost.inputParameterChanges, ioRecord, inSlot, inHandler);
    ioRecord.SetSlotMidiOutputCount();
    return result;
}

// Points the record at the host's own channel arrays; no sample is copied. The pointers taken from
// the host belong to this block and are set again at the next.
void ProcessDataManager::SetUpAudio(Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                                    IEngineSlotHandler* inHandler)
{
    using Steinberg::Vst::AudioBusBuffers;
    // Reads the channel counts the record arrives with, so it has to come before the lines that
    // overwrite them. When it is true, the host's first input bus feeds the auxiliary input.
    const bool auxOnly = ioRecord.mAuxInputCount > 0 && ioRecord.mInputChannelCount == 0;
    ioRecord.mSampleCount = inHost.numSamples;
    const bool hasOutput = inHost.numOutputs > 0 && inHost.outputs != nullptr;
    ioRecord.mOutputChannelCount = hasOutput ? inHost.outputs[0].numChannels : 0;

    const bool hasInput = inHost.numInputs > 0 && inHost.inputs != nullptr;
    int inputCount = 0;
    int auxCount = 0;
    // A handler whose processing kind is 0 gets no input channels, whatever buses the host offers.
    if (hasInput && inHandler != nullptr && inHandler->GetProcessingKind() != 0)
    {
        if (auxOnly)
            auxCount = inHost.inputs[0].numChannels;
        else
        {
            // Bus 0 is the main input and bus 1, if the host has one, the auxiliary input: a
            // stereo bus followed by a mono one gives 2 and 1.
            inputCount = inHost.inputs[0].numChannels;
            auxCount = inHost.numInputs > 1 ? inHost.inputs[1].numChannels : 0;
        }
    }

    if (!hasOutput)
    {
        // The record keeps the pointers it was given (two of each kind at
        // most, or none): the host's channel counts are held to them, so the
        // engine never reads a channel pointer past the record's.
        ioRecord.mInputChannelCount = ioRecord.mInputs != nullptr ? std::min(inputCount, 2) : 0;
        ioRecord.mAuxInputCount = ioRecord.mAuxInputs != nullptr ? std::min(auxCount, 2) : 0;
        CLog::Write("process", kLogInfo, "no output bus ...");
    }
    else
    {
        // Inputs. The record holds two channel pointers: a wider bus is logged
        // and clamped to its first two channels, never handed over whole.
        if (inputCount > 2)
        {
            CLog::Write("process", kLogInfo, "nb of channels not supported: ", inputCount);
            inputCount = 2;
        }
        if (inputCount == 0)
        {
            ioRecord.mInputs = nullptr;
        }
        else
        {
            float** channels = inHost.inputs[0].channelBuffers32;
            // Channels may be declared without buffers behind them. Count and pointer then both go
            // to none, so that the engine does not trust one without the other.
            if (channels == nullptr || channels[0] == nullptr)
            {
                inputCount = 0;
                ioRecord.mInputs = nullptr;
            }
            else
                ioRecord.mInputs = const_cast<const float**>(channels);
        }
        ioRecord.mInputChannelCount = inputCount;

        // Outputs.
        int outputCount = ioRecord.mOutputChannelCount;
        if (outputCount > 2)
        {
            CLog::Write("process", kLogInfo, "nb of channels not supported: ", outputCount);
            outputCount = 2;
        }
        else if (outputCount < 1)
        {
            CLog::Write("process", kLogInfo, "nb of channels not supported: ", outputCount);
        }
        if (outputCount >= 1)
        {
            // A bus that declares channels but hands no buffers: the engine
            // would write through a null pointer and crash the host.
            float** channels = inHost.outputs[0].channelBuffers32;
            if (channels == nullptr || channels[0] == nullptr)
                outputCount = 0;
            else
                ioRecord.mOutputs = channels;
        }
        // The count is what tells the engine whether it may write: when it ends as 0, mOutputs has
        // not been replaced and must not be used.
        ioRecord.mOutputChannelCount = outputCount;

        // Auxiliary inputs.
        if (auxCount > 2)
        {
            CLog::Write("process", kLogInfo, "nb of aux channels not supported: ", auxCount);
            auxCount = 2;
        }
        if (auxCount == 0)
        {
            ioRecord.mAuxInputs = nullptr;
        }
        else
        {
            // The same choice of bus as in the count above. inputs[1] is reached only with a count
            // above 0, which needed a second bus to begin with.
            const AudioBusBuffers& bus = auxOnly ? inHost.inputs[0] : inHost.inputs[1];
            if (bus.numChannels == 0 || bus.channelBuffers32 == nullptr || bus.channelBuffers32[0] == nullptr)
            {
                auxCount = 0;
                ioRecord.mAuxInputs = nullptr;
            }
            else
            {
                auxCount = std::min(auxCount, static_cast<int>(bus.numChannels));
                ioRecord.mAuxInputs = const_cast<const float**>(bus.channelBuffers32);
            }
        }
        ioRecord.mAuxInputCount = auxCount;
    }

    // Feedback streams come from the handler's own buffers.
    const std::uint32_t feedback = inHandler != nullptr ? inHandler->GetFeedbackStreamCount() : 0;
    // With a count of 0 the buffer pointer is left alone, and WriteFeedback tests the count before
    // it looks at the pointer.
    ioRecord.mDataOutputCount = static_cast<int>(feedback);
    if (feedback != 0)
        ioRecord.mDataOutputs = inHandler->GetFeedbackBuffers();
}

// Adds one change and, when the descriptor names a second engine parameter, another with the same
// value and time. It can therefore take two places, which is why the draining loops ask for two
// free ones before they pop an entry.
void ProcessDataManager::AppendPacketWithTwin(ProcessDataWithBuffers& ioRecord, const ParamDescriptor& inDescriptor,
                                              const ParameterChange& inPacket, std::int32_t inSampleOffset)
{
    ioRecord.AddParameterChange({inPacket.mId, inSampleOffset, inPacket.mValue});
    if (inDescriptor.mSecondEngineParamIdx)
        ioRecord.AddParameterChange(
            {static_cast<std::int32_t>(*inDescriptor.mSecondEngineParamIdx), inSampleOffset, inPacket.mValue});
}

// Moves pointers, not bytes. The blocks were allocated on the user-interface side and must stay
// alive while the engine reads them; ReleaseConsumedData sends them back after the block.
void ProcessDataManager::DrainMessagesIntoRecord(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot)
{
    auto& queue = mQueues->mSlots[inSlot].mMessageInputQueue;
    DataMessageEntry entry;
    // The room is tested before Pop so that a full record leaves the entry in the queue. The other
    // way round a block would be popped with nowhere to go, and its memory would be lost with it.
    while (ioRecord.mDataMessageCount < kMaxDataMessages && queue.Pop(entry))
        ioRecord.AddDataMessage(
            {static_cast<std::uint32_t>(entry.mEngineParamId), static_cast<std::uint32_t>(entry.mSize), entry.mData});
}

// The handler turns the value into the engine's own form. If it cannot build a packet, or there is
// no handler, the value is dropped, as its queue entry is already gone.
void ProcessDataManager::AppendQueuedValue(ProcessDataWithBuffers& ioRecord, std::uint32_t inInstrument,
                                           std::int32_t inParamId, float inValue, std::int32_t inSampleOffset,
                                           IEngineSlotHandler* inHandler)
{
    const ParamDescriptor& descriptor =
        mProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(inParamId), inInstrument);
    ParameterChange packet{};
    if (inHandler != nullptr && inHandler->CreateParameterPacket(descriptor, inValue, packet))
        AppendPacketWithTwin(ioRecord, descriptor, packet, inSampleOffset);
}

void ProcessDataManager::DrainParamInputs(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot,
                                          IEngineSlotHandler* inHandler)
{
    auto& queue = mQueues->mSlots[inSlot].mParamInputQueue;
    const std::uint32_t instrument = inHandler != nullptr ? inHandler->GetInstrumentId() : 0;
    ParamInputEntry entry;
    // Capacity is checked first because a popped entry cannot be put back. What does not fit stays
    // queued, in order, for the next block.
    while (ioRecord.GetFreeParameterCapacity() >= 2 && queue.Pop(entry))
    {
        // Each entry carries the instrument its slot had when it was pushed. If the slot has
        // changed since, the same id would name another parameter of the new instrument, so the
        // value is discarded.
        if (static_cast<std::uint32_t>(entry.mInstrumentId) != instrument)
        {
            CLog::Write("message", kLogError, " GUI pushed an internal parameter for the wrong instrument");
            continue;
        }
        // A value from the editor has no position in time and takes effect at the first sample of
        // the block.
        AppendQueuedValue(ioRecord, instrument, entry.mParamId, entry.mValue, 0, inHandler);
    }
}

void ProcessDataManager::DrainForwardedParams(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot,
                                              IEngineSlotHandler* inHandler)
{
    const std::uint32_t instrument = inHandler != nullptr ? inHandler->GetInstrumentId() : 0;
    // There is one queue for each sending slot, so two slots forwarding at once do not write to
    // the same queue. Order is kept within a queue; between queues it follows the slot number.
    for (auto& queue : mQueues->mSlots[inSlot].mParamForwardQueue)
    {
        ParamForwardEntry entry;
        while (ioRecord.GetFreeParameterCapacity() >= 2 && queue.Pop(entry))
            AppendQueuedValue(ioRecord, instrument, entry.mParamId, entry.mValue, entry.mSampleOffset, inHandler);
    }
}

// Callers take null as having no mappings: the parameter itself is still sent and mirrored, and
// nothing that depends on it moves.
const Macros::SnapshotPublisher* ProcessDataManager::MappingPublisher() const
{
    // While the message thread reloads a slot's tables (a slot selected,
    // another hardware controller, a part button), the published ones may
    // still be the slot's being left: a macro would drive the parameters of
    // the wrong part. Host changes reach their own parameter only then.
    if (mController == nullptr || mController->IsMappingEditInProgress())
        return nullptr;
    return mController->GetMappingSnapshots();
}

bool ProcessDataManager::SetUpParams(Steinberg::Vst::IParameterChanges* inChanges, ProcessDataWithBuffers& ioRecord,
                                     std::uint32_t inSlot, IEngineSlotHandler* inHandler)
{
    if (inSlot >= kSlotCount)
        return false;
    bool result = true;
    // Queued entries are taken ahead of the host's changes and so get the free places first. After
    // many queued values less room is left for the host's.
    DrainMessagesIntoRecord(ioRecord, inSlot);
    DrainParamInputs(ioRecord, inSlot, inHandler);
    DrainForwardedParams(ioRecord, inSlot, inHandler);
    // Leaves before a snapshot has been acquired, so there is nothing to give back.
    if (inChanges == nullptr)
        return result;

    // The mapping tables of this block: the snapshot the message thread
    // published last, held until the block's host changes are converted.
    const Macros::SnapshotPublisher* publisher = MappingPublisher();
    // Acquire and Release form a pair for this slot. Any way out added between them has to reach
    // Release, which is why a failing parameter is reported through the result and not by
    // returning.
    const Macros::MappingSnapshot* mapping = publisher != nullptr ? publisher->Acquire(inSlot) : nullptr;
    // Lets PropagateValueToMirror use this block's snapshot, so that it does not acquire and
    // release one of its own for each point.
    mHeldSnapshot[inSlot] = mapping;

    const Steinberg::int32 queueCount = inChanges->getParameterCount();
    for (Steinberg::int32 i = 0; i < queueCount; ++i)
    {
        Steinberg::Vst::IParamValueQueue* queue = inChanges->getParameterData(i);
        // A missing or empty queue means that nothing changed for this parameter and is not
        // counted as a failure.
        if (queue == nullptr || queue->getPointCount() <= 0)
            continue;
        // One failing parameter makes the whole result false, but those after it are still
        // converted.
        if (!ProcessHostQueue(*queue, ioRecord, inSlot, inHandler, mapping))
            result = false;
    }
    // Cleared before Release, so that no pointer to the snapshot is left once it has been given
    // back.
    mHeldSnapshot[inSlot] = nullptr;
    if (publisher != nullptr)
        publisher->Release(inSlot);
    return result;
}

// Converts the points of one host parameter for one slot. It first finds the parameter really
// meant, then leaves if that belongs to another slot's engine, and at last turns each point into
// engine changes, mirror values and mapped targets. A true result without anything sent means the
// parameter was not this slot's to handle; false means it is unknown or not connected to the
// engine.
bool ProcessDataManager::ProcessHostQueue(Steinberg::Vst::IParamValueQueue& inQueue, ProcessDataWithBuffers& ioRecord,
                                          std::uint32_t inSlot, IEngineSlotHandler* inHandler,
                                          const Macros::MappingSnapshot* inMapping)
{
    const std::uint32_t hostId = inQueue.getParameterId();
    std::uint32_t target = hostId;

    // MIDI controller helpers: routed through the controller's MIDI assignments.
    bool assigned = false;
    MidiAssignmentInfo assignment;
    std::int32_t controllerNumber = 0;
    std::int32_t channel = 0;
    MidiConfigManager* midiConfig = nullptr;
    if (IsSetUp())
    {
        const std::uint32_t firstHelper = mFirstMidiHelper.load(std::memory_order_acquire);
        if (firstHelper != kNoMidiHelper && IsMidiCCHelperParamId(firstHelper, hostId))
        {
            // Helper ids run channel by channel. With N controllers per channel, the id
            // firstHelper + 2 * N + 7 gives channel 2 and controller 7.
            channel = static_cast<std::int32_t>((hostId - firstHelper) / kMidiHelperControllers);
            controllerNumber = static_cast<std::int32_t>((hostId - firstHelper) % kMidiHelperControllers);
            midiConfig = mController->GetMidiConfigManager();
            if (midiConfig == nullptr)
                return true;
            // The published tables: the message thread may be selecting or editing meanwhile.
            assignment = midiConfig->GetPublishedAssignment(controllerNumber, channel, true, inSlot);
            // A controller move without an assignment, or while assignments are blocked, ends here
            // as handled. The helper id is not passed on as a parameter of its own.
            if (!assignment.mFound || assignment.mParamId == kNoParam || mController->IsMidiAssignmentBlocked())
                return true;
            // In an offline render takeover modes 1 and 2 are replaced by mode 0, while mode 3 is
            // kept. The change is made to the local copy of the assignment and does not outlast
            // this call.
            if (ioRecord.mOffline != 0 && (assignment.mTakeoverMode == 1 || assignment.mTakeoverMode == 2))
                assignment.mTakeoverMode = 0;
            target = static_cast<std::uint32_t>(assignment.mParamId);
            assigned = true;
        }
    }

    // A MIDI controller parameter of the main instrument (pitch bend, mod
    // wheel, sustain ...) also plays a part, through the part's parameter for
    // the same controller row. Skipped as belonging to slot 0, the parts of a
    // multi-part preset would ignore the host's pedal and wheels: their notes
    // would end while the sustain pedal is held and stay unbent, with no sign
    // of why, and every saved multi-part project would play differently.
    if (!assigned && inSlot != 0 && mController != nullptr && GetSlotOfParamId(hostId) == 0)
        if (const auto part = mController->GetPartControllerParamId(hostId, inSlot))
            target = *part;

    const ParamDescriptor& descriptor = DescriptorInSlot(target, inSlot, inHandler);
    // An empty name is the sign of a failed lookup. It has to be tested before the other fields of
    // the descriptor are used.
    if (descriptor.mName.empty())
    {
        CLog::Write("process", kLogError, "error paramid unknown");
        return false;
    }
    if (IsControllerSide(descriptor))
    {
        // A controller-side parameter without a processor index is dealt with once, by slot 0. If
        // the other slots went on, each of them would echo and mirror the same change again.
        if (descriptor.mProcessorIdx == kNoParam && inSlot != 0)
            return true;
    }
    else
    {
        // The same host changes can be offered to every slot, so an engine parameter is taken up
        // only by the slot whose listed processor it belongs to.
        std::int32_t listed = kNoParam;
        if (mEngineHost != nullptr && inSlot < mEngineHost->GetSlotListSize())
            listed = mEngineHost->GetProcessorSlotId(inSlot);
        else
            CLog::Write("process", kLogError, "invalid processor slot id");
        if (descriptor.mProcessorIdx != listed)
            return true;
        // This counts as a failure, unlike the return above: the parameter does belong to this
        // slot, but there is no engine parameter to give its value to.
        if (descriptor.mEngineParamIdx == kUnboundEngineParam)
        {
            CLog::Write("process", kLogError, KYV_LOG_HERE, "can't forward parameter ", descriptor.mName,
                        " as it was not connected to a processor param");
            return false;
        }
    }

    const Steinberg::int32 pointCount = inQueue.getPointCount();
    // Decided once for the whole queue, because neither the descriptor nor the snapshot changes
    // between its points.
    const bool mapThis =
        inMapping != nullptr && IsMappingSource(descriptor) && (DrivesMappedTargets(descriptor) || assigned);
    // Once set, the mapped targets of this parameter are given up for the rest of the queue, while
    // its own changes still go out.
    bool mappedOverflow = false;
    // Mapped changes do not share the appending used for direct ones. They go into a region of the
    // list that is reserved while k is 0, with one row per target and one place per point.
    std::size_t reservedTargets = 0;
    std::uint32_t reservedBase = 0;
    // Negative when the assignment runs backwards, with mMin above mMax. The formulas below work
    // with either sign; only the bounds of the clamp have to be put in order.
    const float rawScale = assignment.mMax - assignment.mMin;

    for (Steinberg::int32 k = 0; k < pointCount; ++k)
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue point = 0.0;
        if (inQueue.getPoint(k, offset, point) != Steinberg::kResultTrue)
        {
            CLog::Write("process", kLogError, "error when reading event");
            continue;
        }
        // A host value is normalised: a point that is no number is dropped, and
        // one outside 0..1 (infinities and values beyond the float range
        // included) takes the nearest end. A host's NaN is outside input that
        // would otherwise be stored in the mirror values and stay there: every
        // later relative step or takeover from that value gives no number
        // either, and the parameter reads back as none.
        if (std::isnan(point))
            continue;
        const float raw = static_cast<float>(std::clamp(point, 0.0, 1.0));
        float value = raw;
        if (assigned)
        {
            // Stretches the host's 0..1 over the assigned range. With mMin 1 and mMax 0, a raw
            // value of 0.25 gives 1 + (-1) * 0.25 = 0.75.
            value = assignment.mMin + rawScale * raw;
            // Takeover mode 3 turns the value into a 7-bit step first; a
            // relative controller then steps from the current value by it (by
            // the controller's own value in the other modes).
            if (assignment.mTakeoverMode == 3)
            {
                // The result of the call is not tested. Since adjusted starts out as the value, a
                // call that leaves it alone changes nothing.
                float adjusted = value;
                midiConfig->ComputeTakeoverValue(1, controllerNumber, channel, 3, value, adjusted);
                value = adjusted;
            }
            if (assignment.mRelative)
            {
                const float step = assignment.mTakeoverMode == 3 ? value : raw;
                // Earlier points of this queue have already been written to the mirror, so several
                // steps within one block add up.
                const float current = mMirror.Get(target);
                // 64/127 is the position that means no movement. With a range of 0..1 and a
                // current value of 0.5, a raw 66/127 adds 2/127 and gives about 0.516, and 62/127
                // takes away as much. The bounds go through min and max because std::clamp needs
                // the lower one first, also for a backwards range.
                value =
                    std::clamp(current + (step - 64.0f / 127.0f) * rawScale, std::min(assignment.mMin, assignment.mMax),
                               std::max(assignment.mMin, assignment.mMax));
            }
            else if (assignment.mTakeoverMode != 3)
            {
                float current = mMirror.Get(target);
                // The current value goes in and the value to use comes back in the same variable.
                // When the call returns false the point is dropped before it is sent, mirrored or
                // mapped.
                if (!midiConfig->ComputeTakeoverValue(1, controllerNumber, channel, assignment.mTakeoverMode, value,
                                                      current))
                    continue;
                value = current;
            }
        }

        // All-notes-off and all-sounds-off trigger for one block: 1, then 0.
        if (inSlot == 0 &&
            ((mAllSoundsOffId && target == *mAllSoundsOffId) || (mAllNotesOffId && target == *mAllNotesOffId)))
        {
            // Any point fires the trigger, whatever value the host sent. The 1 goes into the list
            // here and the 0 follows through the ordinary path at the same offset, so their order
            // must not be swapped. Mirror and mappings see the 0.
            SendParameterToEngine(ioRecord, static_cast<std::int32_t>(target), 1.0f, offset, inSlot, inHandler);
            value = 0.0f;
        }

        // A main-slot-only parameter stays out of a part's block; a
        // controller-side one is never so limited.
        if (!descriptor.mSlot0Only || inSlot == 0 || IsControllerSide(descriptor))
        {
            // The result is not used: the mirror takes the value even if the engine got no packet,
            // so that the next relative step starts from what was asked for.
            SendParameterToEngine(ioRecord, static_cast<std::int32_t>(target), value, offset, inSlot, inHandler);
            PropagateValueToMirror(static_cast<std::int32_t>(target), value, inSlot);
        }

        if (!mapThis || mappedOverflow)
            continue;
        // Working lists kept per slot and reused for each point, which spares allocations and
        // keeps slots from overwriting each other's targets.
        MappedTargetList& targets = mMappingTargets[inSlot];
        targets.clear();
        Macros::MappedValues& computed = mMappedValues[inSlot];
        computed.Clear();
        // Runs on the final value of the point, after range, relative step, takeover and trigger,
        // and after that value has reached the mirror.
        inMapping->ComputeDependentValues(static_cast<std::int32_t>(target), value, mMirrorReader, computed);
        // Stopping at the capacity keeps push_back from allocating in the middle of a block.
        for (std::size_t m = 0; m < computed.mCount && targets.size() < targets.capacity(); ++m)
            targets.push_back({computed.mValues[m].mParamId, computed.mValues[m].mValue});
        // Targets in another slot are dropped, because this record feeds only one engine. A
        // controller-side target is kept only if it has an inverse that can take its value.
        const auto kept = std::remove_if(targets.begin(), targets.end(), [&](const MappedTarget& inTarget) {
            const auto targetId = static_cast<std::uint32_t>(inTarget.mParamId);
            if (GetSlotOfParamId(targetId) != inSlot)
                return true;
            const ParamDescriptor& targetDescriptor = DescriptorInSlot(targetId, inSlot, inHandler);
            return IsControllerSide(targetDescriptor) && InverseIdOf(targetDescriptor) == kNoParam;
        });
        targets.erase(kept, targets.end());

        const auto points = static_cast<std::size_t>(pointCount);
        if (k == 0)
        {
            reservedTargets = targets.size();
            // Room for all points is claimed at once: 3 targets and 100 points need 300 places.
            // Either the whole set fits, or none of the mapped changes are written and the
            // parameter's own changes go on alone.
            const std::size_t needed = points * reservedTargets;
            if (ioRecord.GetFreeParameterCapacity() < needed)
            {
                CLog::Write("process", kLogError, "too many param messages in input, overflow, mappable param ",
                            descriptor.mName, " ignored");
                mappedOverflow = true;
                continue;
            }
            reservedBase = ioRecord.mParameterChangeCount;
            // Each place starts as kNoParam, so one that no point fills stays marked as holding no
            // change.
            for (std::size_t i = 0; i < needed; ++i)
                ioRecord.mParameterChanges[reservedBase + i] = ParameterChange{kNoParam, offset, 0.0f};
            // Moves the end of the list past the region, so that the direct changes of later
            // points are appended behind it and do not overwrite it.
            ioRecord.mParameterChangeCount += static_cast<std::uint32_t>(needed);
        }
        // The number of targets can differ from point to point. A later point with more of them
        // may not go beyond the rows reserved, or it would overwrite changes that follow the
        // region.
        const std::size_t count = std::min(targets.size(), reservedTargets);
        for (std::size_t i = 0; i < count; ++i)
        {
            auto targetId = static_cast<std::uint32_t>(targets[i].mParamId);
            float targetValue = targets[i].mValue;
            const ParamDescriptor* targetDescriptor = &DescriptorInSlot(targetId, inSlot, inHandler);
            // The value moves to the inverse parameter, turned round: a computed 0.2 is sent as
            // 0.8 under the inverse's id. One step is followed here, not a chain.
            if (IsControllerSide(*targetDescriptor))
            {
                targetId = static_cast<std::uint32_t>(InverseIdOf(*targetDescriptor));
                targetValue = 1.0f - targetValue;
                targetDescriptor = &DescriptorInSlot(targetId, inSlot, inHandler);
            }
            // Set after the turn, so the mirror holds the value that goes with the id actually
            // sent.
            mMirror.Set(targetId, targetValue);
            ParameterChange packet{};
            // Places are grouped by target and then ordered by point. With 3 points, target 1 at
            // point 2 lands on reservedBase + 1 * 3 + 2, the last of the 6 places that two targets
            // take.
            ParameterChange& entry =
                ioRecord.mParameterChanges[reservedBase + i * points + static_cast<std::size_t>(k)];
            if (inHandler != nullptr && inHandler->CreateParameterPacket(*targetDescriptor, targetValue, packet))
                entry = ParameterChange{packet.mId, offset, packet.mValue};
            else
                entry.mSampleOffset = offset;
        }
    }
    return true;
}

// The limit is tested here, before the record's own call, so that the log can name the parameter
// whose change is dropped.
bool ProcessDataManager::AddParameterPacketOnAudioEngineQueue(ProcessDataWithBuffers& ioRecord,
                                                              std::uint32_t inEngineId, std::int32_t inSampleOffset,
                                                              float inEngineValue, const ParamDescriptor& inDescriptor)
{
    if (ioRecord.mParameterChangeCount >= kMaxParamChanges)
    {
        CLog::Write("process", kLogError, KYV_LOG_HERE, "too many param messages in input, overflow, param ",
                    inDescriptor.mName, " ignored");
        return false;
    }
    return ioRecord.AddParameterChange({static_cast<std::int32_t>(inEngineId), inSampleOffset, inEngineValue});
}

// Follows inverse links until it meets a parameter that is transmitted, then puts the change into
// this record or into the queue of the slot that owns it. Each link turns the value round, so two
// links restore it: 0.3 becomes 0.7 and then 0.3 again. A true result does not say that the change
// list had room.
bool ProcessDataManager::SendParameterToEngine(ProcessDataWithBuffers& ioRecord, std::int32_t inParamId, float inValue,
                                               std::int32_t inSampleOffset, std::uint32_t inSlot,
                                               IEngineSlotHandler* inHandler)
{
    if (mEngineHost == nullptr)
        return false;
    std::uint32_t id = static_cast<std::uint32_t>(inParamId);
    float value = inValue;
    // A controller-side parameter with an inverse hands its value on to the
    // inverse, and that counts as delivered whatever becomes of it there.
    bool handedToInverse = false;
    // Inverse links are followed a bounded number of times (a cycle stops).
    for (int depth = 0; depth < kMaxLinkDepth; ++depth)
    {
        // Worked out anew at each step, because an inverse may lie in another slot than the
        // parameter it came from.
        const std::uint32_t targetSlot = GetSlotOfParamId(id);
        const ParamDescriptor& descriptor = DescriptorInSlot(id, inSlot, inHandler);
        if (IsControllerSide(descriptor))
        {
            const std::int32_t inverse = InverseIdOf(descriptor);
            if (inverse != kNoParam)
            {
                id = static_cast<std::uint32_t>(inverse);
                value = 1.0f - value;
                handedToInverse = true;
                continue;
            }
            // The echo ends here: the parameter is never transmitted, and its
            // engine id is -1 or stale (a reserved descriptor the engine
            // lacks). Going on to the packet step would write the value into
            // an unrelated parameter of the engine (a sound the preset does not
            // hold), or report as failed a value that was handled.
            if (EchoesToUi(descriptor))
            {
                // The packet is read by DrainSlotForTimer, which gives the value to the controller
                // as one that came from the engine.
                AddParameterPacketOnOutputQueue({static_cast<std::int32_t>(id), inSampleOffset, value}, inSlot);
                return true;
            }
            return handedToInverse;
        }
        if (targetSlot == inSlot)
        {
            ParameterChange packet{};
            if (inHandler == nullptr || !inHandler->CreateParameterPacket(descriptor, value, packet))
            {
                CLog::Write("parameters", kLogError, "Failed to CreateParameterPacket for param :", descriptor.mName);
                return handedToInverse;
            }
            AddParameterPacketOnAudioEngineQueue(ioRecord, static_cast<std::uint32_t>(packet.mId), inSampleOffset,
                                                 packet.mValue, descriptor);
            // The second engine parameter gets the value already converted for the first, not a
            // conversion of its own.
            if (descriptor.mSecondEngineParamIdx)
                AddParameterPacketOnAudioEngineQueue(ioRecord, *descriptor.mSecondEngineParamIdx, inSampleOffset,
                                                     packet.mValue, descriptor);
            return true;
        }
        // Stands before the queue array is indexed, since the slot comes from an id that a link
        // supplied.
        if (targetSlot >= kSlotCount)
            return handedToInverse;
        // Another slot's engine: its own thread applies it at its next block.
        mQueues->mSlots[targetSlot].mParamForwardQueue[inSlot].Push(
            {static_cast<std::int32_t>(id), value, inSampleOffset});
        return true;
    }
    // Reached only after kMaxLinkDepth links without finding an end. Nothing has been sent then.
    return false;
}

// Stores a value in the mirror and carries it along the macro mappings, so that dependent values
// are right before the next step is computed from them. No engine is involved.
void ProcessDataManager::PropagateValueToMirror(std::int32_t inParamId, float inValue, std::uint32_t inSlot)
{
    // The snapshot of the block in progress, or one held for this call.
    const Macros::SnapshotPublisher* publisher = MappingPublisher();
    const Macros::MappingSnapshot* mapping = inSlot < kSlotCount ? mHeldSnapshot[inSlot] : nullptr;
    // Only a snapshot acquired in this call is released in it. Releasing the one held for the
    // block would take it away from SetUpParams while that still uses it.
    const bool held = mapping == nullptr && publisher != nullptr;
    if (held)
        mapping = publisher->Acquire(inSlot);
    auto id = static_cast<std::uint32_t>(inParamId);
    // Single macro mappings are followed from parameter to parameter; a cycle
    // in the mappings stops after a bounded number of steps.
    for (int depth = 0; depth < kMaxLinkDepth; ++depth)
    {
        // Each parameter reached over direct links gets the same value, as a direct link changes
        // nothing on the way.
        mMirror.Set(id, inValue);
        // Leaves the loop with break, as the other exits do, so that a snapshot acquired above is
        // still released at the end.
        if (mapping == nullptr)
            break;
        const ParamDescriptor& descriptor = mController->GetParamDescriptorById(id);
        if (!IsMappingSource(descriptor))
            break;
        // A single mapping: a direct link hands the same value on and the walk
        // goes on from its target; a mapping with an amount gives its target
        // the value it takes for this one (its offset added, within 0..1), and
        // the walk ends there.
        if (descriptor.mNbMapping == 1)
        {
            const std::int32_t next = mapping->GetFirstDependent(static_cast<std::int32_t>(id));
            if (next == kNoParam)
                break;
            if (IsDirectLink(*mapping, static_cast<std::int32_t>(id), next))
            {
                id = static_cast<std::uint32_t>(next);
                continue;
            }
            const auto target = static_cast<std::uint32_t>(next);
            // A target outside the mirrored slots has no place to store a result, so the
            // computation is skipped.
            if (GetSlotOfParamId(target) < kMirrorSlotCount)
                mMirror.Set(target,
                            mapping->ComputeMappedValue(static_cast<std::int32_t>(id), inValue, next, mMirrorReader));
            break;
        }
        // A slot 0 parameter with more than four mappings, while the multi-slot macro instrument
        // is in use, also updates the mirror for its targets in other slots. That holds only for
        // targets that are mapping sources with more than one mapping; the rest are left alone.
        if (inSlot == 0 && GetSlotOfParamId(id) == 0 &&
            mController->GetSlotInstrumentInUse(0) == kMultiSlotMacroInstrumentId && descriptor.mNbMapping > 4)
        {
            // ProcessHostQueue uses the same working list for slot 0, but clears and fills it only
            // after this call has returned. Calling this function later, while those results are
            // still being read, would destroy them.
            Macros::MappedValues& computed = mMappedValues[0];
            computed.Clear();
            mapping->ComputeDependentValues(static_cast<std::int32_t>(id), inValue, mMirrorReader, computed);
            for (std::size_t m = 0; m < computed.mCount; ++m)
            {
                const auto targetId = static_cast<std::uint32_t>(computed.mValues[m].mParamId);
                if (GetSlotOfParamId(targetId) < 1)
                    continue;
                const ParamDescriptor& targetDescriptor = mController->GetParamDescriptorById(targetId);
                if (IsMappingSource(targetDescriptor) && targetDescriptor.mNbMapping > 1)
                    mMirror.Set(targetId, computed.mValues[m].mValue);
            }
        }
        // Only a direct link continues the walk, by its own continue; everything else ends after
        // one step.
        break;
    }
    if (held)
        publisher->Release(inSlot);
}

// -- Per block: MIDI in ---------------------------------------------------------------------

void ProcessDataManager::SetUpMidi(Steinberg::Vst::ProcessData& inHost, IEngineSlotHandler* inHandler,
                                   ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot,
                                   std::int32_t& ioTransitionState)
{
    if (inSlot >= kSlotCount)
        return;
    // Packets reach the record in a fixed order: those deferred by earlier blocks, then
    // OnMidiInput, the editor's keyboard, and last the host's events. Adding a packet can change
    // the transition state, so the loops test the state again before each one.
    SlotQueues& queues = mQueues->mSlots[inSlot];
    EngineMidiPacket packet{};
    // The notes that begin in this block.
    std::bitset<128> started;
    if (ioTransitionState != kTransitionSwitching)
    {
        // Only what was waiting when the replay began: a note-on that defers
        // again goes to the back of the queue and waits for the next block.
        std::size_t waiting = queues.mDeferredMidiQueue.ReadAvailable();
        // The state is tested before Pop, so once a note-on has begun the switch the packets
        // behind it stay queued and are not taken out.
        while (waiting-- > 0 && ioTransitionState != kTransitionSwitching && queues.mDeferredMidiQueue.Pop(packet))
        {
            // A note replayed from an earlier block also counts as begun now, so a keyboard
            // note-off for the same key waits for the next block.
            if (IsNoteOn(packet))
                started.set(packet.mData1 & 0x7F);
            AddMidiPacketToEngine(inSlot, inHandler, ioRecord, packet, ioTransitionState, true);
        }
    }
    OnMidiInput(inSlot, inHandler, inHost, ioRecord, ioTransitionState);
    if (ioTransitionState != kTransitionSwitching)
    {
        // A key tapped faster than a block (a click on the editor's keyboard)
        // sends its note-on and note-off together: the note-off, and what
        // comes after it, wait for the next block, so that every note sounds.
        bool deferring = false;
        while (ioTransitionState != kTransitionSwitching && queues.mKeyboardMidiQueue.Pop(packet))
        {
            const std::size_t note = packet.mData1 & 0x7F;
            // Once set, it stays set for the block. For on 60, off 60, on 62 the first is sent,
            // the second starts the deferring, and the third follows it into the queue so that the
            // order is kept.
            deferring = deferring || (IsNoteOff(packet) && started.test(note));
            // If the deferred queue is full, the packet is not lost: it falls through and goes to
            // the engine in this block.
            if (deferring && queues.mDeferredMidiQueue.Push(packet))
                continue;
            if (IsNoteOn(packet))
                started.set(note);
            AddMidiPacketToEngine(inSlot, inHandler, ioRecord, packet, ioTransitionState, true);
        }
    }
    // The host's events are read even while the engine is being switched. AddMidiPacketToEngine
    // then puts them into the deferred queue.
    Steinberg::Vst::IEventList* events = inHost.inputEvents;
    if (events == nullptr)
        return;
    // Packets added above have used up part of the list, so only what remains is shared out among
    // the host's events.
    const int used = std::max(ioRecord.mMidiEventCount, 0);
    const int room = used >= static_cast<int>(kMaxMidiEvents) ? 0 : static_cast<int>(kMaxMidiEvents) - used;
    const Steinberg::int32 count = events->getEventCount();
    // More events than the engine's list holds: every note-off is kept, the
    // other events fill what room is left in their order. Taking only the
    // first ones in host order would drop the note-offs at the end of a dense
    // block, and each of those notes would sound for ever, no key left to end
    // it but a panic the user has to find.
    int othersAllowed = room;
    if (count > room)
    {
        CLog::Write("process", kLogError, "too many midi messages in input, overflow, some message are ignored");
        // Counted from the host's events, not converted: each event's
        // conversion line is written once, by the pass below.
        int noteOffs = 0;
        for (Steinberg::int32 i = 0; i < count; ++i)
        {
            Steinberg::Vst::Event event{};
            if (events->getEvent(i, event) == Steinberg::kResultOk && IsHostNoteOff(event))
                ++noteOffs;
        }
        // With room for 10 and 14 events, 4 of them note-offs, 6 others are let in and all 4
        // note-offs still fit. With 12 note-offs the others get nothing, and the loop below stops
        // after 10.
        othersAllowed = std::max(0, room - noteOffs);
    }
    // The parameter holds the channel in sixteenths: 3/16 times 16 gives 3, which matches events
    // whose zero-based channel is 2. 0 stands for all channels.
    const int selected = mMidiChannelParamId && mController != nullptr
                             ? static_cast<int>(mController->GetCurrentParamValue(*mMidiChannelParamId) * 16.0f)
                             : 0;
    int taken = 0;
    for (Steinberg::int32 i = 0; i < count && taken < room; ++i)
    {
        Steinberg::Vst::Event event{};
        if (events->getEvent(i, event) != Steinberg::kResultOk)
        {
            CLog::Write("process", kLogError, "error when reading event");
            continue;
        }
        // Converted before it is counted, so an event that yields no packet takes up no room.
        if (!SteinbergToVorlakeMIDIPacket(event, packet))
            continue;
        if (!IsNoteOff(packet))
        {
            // Goes on with the next event and does not end the loop, since a note-off that must be
            // kept may come later.
            if (othersAllowed == 0)
                continue;
            --othersAllowed;
        }
        ++taken;
        const int eventChannel = packet.mStatus & 0x0F;
        CLog::Write("midi", kLogInfo, "Note on channel ", eventChannel, " - selected channel = ", selected);
        // The channel is checked after the event has been counted, just as the count of note-offs
        // above pays no attention to channels. The room was planned on that basis.
        if (selected == 0 || selected == eventChannel + 1)
            AddMidiPacketToEngine(inSlot, inHandler, ioRecord, packet, ioTransitionState, true);
    }
}

// Keeps a map of 128 notes and the number of notes set in it in step. The count moves only when a
// bit really changes, so a repeated note-on or a stray note-off leaves it right.
void ProcessDataManager::SetHeldNote(std::uint32_t inSlot, std::uint8_t inNote, bool inOn)
{
    if (inSlot >= kSlotCount)
        return;
    HeldNotes& held = mHeldNotes[inSlot];
    const std::uint64_t bit = std::uint64_t{1} << (inNote & 63);
    // Notes 0 to 63 are in the first word and 64 to 127 in the second: note 69 is bit 5 of word 1.
    std::uint64_t& word = held.mMask[(inNote & 127) >> 6];
    if (inOn && (word & bit) == 0)
    {
        word |= bit;
        held.mCount.fetch_add(1, std::memory_order_relaxed);
    }
    else if (!inOn && (word & bit) != 0)
    {
        word &= ~bit;
        held.mCount.fetch_sub(1, std::memory_order_relaxed);
    }
}

bool ProcessDataManager::IsNoteHeld(std::uint32_t inSlot, std::uint8_t inNote) const
{
    if (inSlot >= kSlotCount)
        return false;
    return (mHeldNotes[inSlot].mMask[(inNote & 127) >> 6] & (std::uint64_t{1} << (inNote & 63))) != 0;
}

// The outputs are cleared before the slot is checked, so an invalid slot gives an empty map and a
// count of 0.
void ProcessDataManager::ReadHeldNotes(std::uint32_t inSlot, std::array<std::uint64_t, 2>& outMask,
                                       std::int32_t& outCount) const
{
    outMask = {};
    outCount = 0;
    if (inSlot >= kSlotCount)
        return;
    const HeldNotes& held = mHeldNotes[inSlot];
    outMask = {held.mMask[0], held.mMask[1]};
    outCount = held.mCount.load(std::memory_order_relaxed);
}

bool ProcessDataManager::AddMidiPacketToEngine(std::uint32_t inSlot, IEngineSlotHandler* inHandler,
                                               ProcessDataWithBuffers& ioRecord, const EngineMidiPacket& inPacket,
                                               std::int32_t& ioTransitionState, bool inDeferrable)
{
    if (inSlot >= kSlotCount)
        return false;
    SlotQueues& queues = mQueues->mSlots[inSlot];
    // Nothing deferrable reaches an engine during the switch. The packet waits with its offset set
    // to 0, as its position in this block means nothing in a later one. The held-note table is
    // left alone, because the packet passes through here again on replay.
    if (inDeferrable && ioTransitionState == kTransitionSwitching)
    {
        EngineMidiPacket deferred = inPacket;
        deferred.mSampleOffset = 0;
        queues.mDeferredMidiQueue.Push(deferred);
        return false;
    }
    const bool noteOn = IsNoteOn(inPacket);
    const bool noteOff = IsNoteOff(inPacket);
    bool keep = true;
    // The table is updated before the packet may be withheld below, so it follows the keys pressed
    // and not what the engine was given.
    if (noteOn)
        SetHeldNote(inSlot, inPacket.mData1, true);
    else if (noteOff)
        SetHeldNote(inSlot, inPacket.mData1, false);
    else
    {
        // Packs the message with the status in the lowest byte: 0xB0, 64, 127 becomes 0x7F40B0. A
        // false result from FilterMidi keeps the packet from the engine.
        const std::uint32_t word = std::uint32_t{inPacket.mStatus} | (std::uint32_t{inPacket.mData1} << 8) |
                                   (std::uint32_t{inPacket.mData2} << 16);
        keep = FilterMidi(inSlot, inHandler, ioRecord, word, inPacket.mSampleOffset, 0);
    }
    // Slots 1 and 2 without an instrument get no packet, unless the engine host reports a
    // transition kind other than 0. Held notes and the filter have been served by then.
    if ((inSlot == 1 || inSlot == 2) && mController != nullptr && mController->GetSlotInstrumentId(inSlot) == 0 &&
        !(mEngineHost != nullptr && mEngineHost->GetTransitionKind() != 0))
        return false;
    // While only note-offs are allowed, everything else is held back. While a switch waits for the
    // next note, note-ons are held back but controllers still pass. A note-off is stopped by
    // neither state, so a sounding note can end.
    const bool withheld = (!noteOff && ioTransitionState == kTransitionNoteOffsOnly) ||
                          (noteOn && (ioTransitionState == kTransitionSwitchAtNextNote ||
                                      ioTransitionState == kTransitionNoteOffsOnly)) ||
                          !keep;
    if (!withheld)
        ioRecord.AddMidiInput(inPacket);
    // The note that sets off the switch is not given to the present engine but queued for replay.
    // Changing the state here sends each later deferrable packet into the queue behind it.
    if (inDeferrable && noteOn && ioTransitionState == kTransitionSwitchAtNextNote)
    {
        EngineMidiPacket deferred = inPacket;
        deferred.mSampleOffset = 0;
        queues.mDeferredMidiQueue.Push(deferred);
        ioTransitionState = kTransitionSwitching;
    }
    // Says that the packet was a note-on that got past the early returns, not that the engine
    // received it.
    return noteOn;
}

// Gives a packet for note-on, note-off and poly pressure only; other events are logged and return
// false, and the caller must not use the packet then.
bool ProcessDataManager::SteinbergToVorlakeMIDIPacket(const Steinberg::Vst::Event& inEvent, EngineMidiPacket& outPacket)
{
    using Steinberg::Vst::Event;
    // Cleared first because SetUpMidi reuses one packet for all events, and fields of the previous
    // one must not remain.
    outPacket = EngineMidiPacket{};
    outPacket.mSampleOffset = inEvent.sampleOffset;
    switch (inEvent.type)
    {
        case Event::kNoteOnEvent:
            // The status is the message kind plus the channel in the low four bits, so a note-on
            // on channel 2 gets 0x92. Masking channel and pitch keeps host values from spilling
            // into the other bits.
            outPacket = MakePacket(static_cast<std::uint8_t>(0x90 + (inEvent.noteOn.channel & 0x0F)),
                                   static_cast<std::uint8_t>(inEvent.noteOn.pitch & 0x7F),
                                   VelocityByte(inEvent.noteOn.velocity), inEvent.sampleOffset);
            CLog::Write("midi", kLogNotice, " send note ON ", int{outPacket.mData1}, " vel ", int{outPacket.mData2});
            return true;
        case Event::kNoteOffEvent:
            outPacket = MakePacket(static_cast<std::uint8_t>(0x80 + (inEvent.noteOff.channel & 0x0F)),
                                   static_cast<std::uint8_t>(inEvent.noteOff.pitch & 0x7F),
                                   VelocityByte(inEvent.noteOff.velocity), inEvent.sampleOffset);
            CLog::Write("midi", kLogNotice, " send note OFF");
            return true;
        case Event::kPolyPressureEvent:
            outPacket = MakePacket(static_cast<std::uint8_t>(0xA0 + (inEvent.polyPressure.channel & 0x0F)),
                                   static_cast<std::uint8_t>(inEvent.polyPressure.pitch & 0x7F),
                                   VelocityByte(inEvent.polyPressure.pressure), inEvent.sampleOffset);
            CLog::Write("midi", kLogNotice, " send PolyPressure ", int{outPacket.mData1}, " vel ",
                        int{outPacket.mData2});
            return true;
        case Event::kDataEvent:
        {
            // An empty or missing block reads as 0, which matches none of the channel messages and
            // ends in the default case.
            const std::uint8_t first =
                inEvent.data.size > 0 && inEvent.data.bytes != nullptr ? inEvent.data.bytes[0] : std::uint8_t{0};
            // A channel message's first byte names the event whatever the
            // data type says; only then is the event taken as SysEx.
            switch (first & 0xF0)
            {
                case 0xA0:
                    CLog::Write("midi", kLogNotice, "Receive Polyphonic aftertouch event : ignored");
                    break;
                case 0xB0:
                    CLog::Write("midi", kLogNotice, "Receive CC event : ignored");
                    break;
                case 0xC0:
                    CLog::Write("midi", kLogNotice, "Receive Program change event : already processed in processor");
                    break;
                case 0xD0:
                    CLog::Write("midi", kLogNotice, "Receive Channel Aftertouch event : ignored");
                    break;
                case 0xE0:
                    CLog::Write("midi", kLogNotice, "Receive Pitchbend event : ignored");
                    break;
                default:
                    if (inEvent.data.type == Steinberg::Vst::DataEvent::kMidiSysEx || (first & 0xF0) == 0xF0)
                    {
                        // Status and size are filled in for SysEx, but the result is still false,
                        // so SetUpMidi passes nothing on.
                        outPacket.mStatus = 0xF0;
                        outPacket.mKind = inEvent.data.size;
                        CLog::Write("midi", kLogNotice, "Receive Sysex Data : ignored");
                        break;
                    }
                    CLog::Write("midi", kLogNotice, "send data event not implemented");
                    break;
            }
            return false;
        }
        default:
            CLog::Write("midi", kLogInfo, KYV_LOG_HERE, "This case is not handled here, steinberg event type is ",
                        inEvent.type);
            return false;
    }
}

// The way back for SendMidiToHost. Kinds without a counterpart here, such as program changes,
// return false, and the event must not be sent then.
bool ProcessDataManager::VorlakeToSteinbergMIDIEvent(const EngineMidiPacket& inPacket,
                                                     const MidiChannelSetting& inSetting,
                                                     Steinberg::Vst::Event& outEvent)
{
    using Steinberg::Vst::Event;
    outEvent = Event{};
    // A forced channel replaces the one in the status byte, for notes and controllers alike.
    const auto channel =
        static_cast<Steinberg::int16>(inSetting.mForceChannel ? inSetting.mChannel : (inPacket.mStatus & 0x0F));
    outEvent.sampleOffset = inPacket.mSampleOffset;
    const int kind = inPacket.mStatus & 0xF0;
    if (IsNoteOn(inPacket))
    {
        outEvent.type = Event::kNoteOnEvent;
        outEvent.noteOn.channel = channel;
        outEvent.noteOn.pitch = inPacket.mData1;
        outEvent.noteOn.velocity = inPacket.mData2 / 127.0f;
        // In VST3 a note id of -1 means that none is given, so the host pairs note-on and note-off
        // by channel and pitch.
        outEvent.noteOn.noteId = -1;
        return true;
    }
    if (IsNoteOff(inPacket))
    {
        outEvent.type = Event::kNoteOffEvent;
        outEvent.noteOff.channel = channel;
        outEvent.noteOff.pitch = inPacket.mData1;
        outEvent.noteOff.velocity = inPacket.mData2 / 127.0f;
        outEvent.noteOff.noteId = -1;
        return true;
    }
    // Data bytes of a MIDI message lie within 0..127 and so fit the signed 8-bit fields of this
    // event.
    auto legacy = [&](std::uint8_t inController, std::uint8_t inValue, std::uint8_t inValue2) {
        outEvent.type = Event::kLegacyMIDICCOutEvent;
        outEvent.midiCCOut.controlNumber = inController;
        outEvent.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
        outEvent.midiCCOut.value = static_cast<Steinberg::int8>(inValue);
        outEvent.midiCCOut.value2 = static_cast<Steinberg::int8>(inValue2);
        return true;
    };
    switch (kind)
    {
        case 0xD0:
            // VST3 numbers 128, 129 and 131 lie beyond the 128 ordinary controllers and stand for
            // channel pressure, pitch bend and poly pressure.
            return legacy(128, inPacket.mData1, 0);
        case 0xA0:
            return legacy(131, inPacket.mData1, inPacket.mData2);
        case 0xB0:
            return legacy(inPacket.mData1, inPacket.mData2, 0);
        case 0xE0:
            // Pitch bend carries its low seven bits in the first data byte and its high seven in
            // the second, and they are passed on in that order.
            return legacy(129, inPacket.mData1, inPacket.mData2);
        default:
            return false;
    }
}

// -- Per block: tear-down ---------------------------------------------------------------

bool ProcessDataManager::TearDownVorlakeProcessData(ProcessDataWithBuffers& ioRecord,
                                                    Steinberg::Vst::ProcessData& inHost, std::uint32_t inSlot,
                                                    IEngineSlotHandler* inHandler, bool inCurrentEngine)
{
    if (inSlot >= kSlotCount)
    {
        CLog::Write("process", kLogError, "Wrong slot id in TearDownVorlakeProcessData: ", inSlot);
        return false;
    }
    // Needed to turn the engine's parameter indices back into ids, and to scale its values by the
    // right descriptors.
    const std::uint32_t instrument = inHandler != nullptr ? inHandler->GetInstrumentId() : 0;
    if (FindInstrumentParamDesc(instrument) == nullptr)
    {
        CLog::Write("process", kLogError,
                    "Wrong InstrumentId in TearDownVorlakeProcessData: ", GetInstrumentTableName(instrument));
        return false;
    }
    // Messages and values of an engine that is not the current one are discarded. The data blocks
    // it consumed are still handed back, and its MIDI can still go to the host.
    if (inCurrentEngine)
        ForwardOutputMessages(ioRecord, inSlot, instrument);
    ioRecord.mEngineOutputMessageCount = 0;
    ioRecord.mEngineOutputMessages = nullptr;

    // After an overflow no values are forwarded until timerCallback has drained the queue and
    // cleared the flag. Data messages do not depend on it.
    if (inCurrentEngine && mOutputOverflow[inSlot].load(std::memory_order_acquire) == 0)
        ForwardOutputValues(ioRecord, inSlot, instrument, inHandler);
    ioRecord.mOutputParameterChangeCount = 0;

    // Runs for every engine, current or not. Otherwise the blocks this record holds would not
    // return to the side that deletes them.
    ReleaseConsumedData(ioRecord, inSlot);
    if (inCurrentEngine)
        WriteFeedback(ioRecord, inSlot);
    SendMidiToHost(ioRecord, inHost, inSlot);
    // EchoKeyboard and EchoNotesToKeyboard read both bases without testing them, so this condition
    // has to guarantee them.
    if ((inCurrentEngine || inSlot == 0) && mKeyboardNoteBaseSlot0 && mKeyboardNoteBase[inSlot])
        EchoKeyboard(ioRecord, inSlot, instrument);
    // Woken once, after all of this block's steps have put in their packets, and only if something
    // is waiting.
    if (mOutputMidi != nullptr && (!mOutputMidi->IsParameterQueueEmpty() || !mOutputMidi->IsNoteQueueEmpty()))
        mOutputMidi->Wake();
    return true;
}

void ProcessDataManager::ForwardOutputMessages(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot,
                                               std::uint32_t inInstrument)
{
    if (ioRecord.mEngineOutputMessages == nullptr)
        return;
    std::uint32_t count = ioRecord.mEngineOutputMessageCount;
    if (count > kMaxOutputMessagesPerBlock)
    {
        CLog::Write("process", kLogError, "overflow too many output messages");
        count = kMaxOutputMessagesPerBlock;
    }
    MessageOutputQueue& queue = mQueues->mSlots[inSlot].mMessageOutputQueue;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const VP::OutputDataBlock& block = ioRecord.mEngineOutputMessages[i];
        std::uint32_t paramId = 0;
        // The engine knows its parameters by an index of its own, and the slot is needed to make
        // an id from it. An index that is not found costs this message only.
        if (!GetParamIdFromEngineParamIndex(inInstrument, inSlot, static_cast<std::uint32_t>(block.mIndex), paramId))
        {
            CLog::Write("parameters", kLogError,
                        "Audio Engine parameter not found on processor (ProcessorParamId =", block.mIndex, ")");
            continue;
        }
        // A message that finds no room is dropped, and the loop goes on with the next one.
        if (!queue.HasFreeSlot())
            continue;
        const ParamDescriptor& descriptor = mProxy.GetDescriptorFromParamId(paramId, inInstrument);
        queue.Push(static_cast<std::int32_t>(paramId), block.mData, static_cast<std::size_t>(block.mSize),
                   IsArenaOnly(descriptor));
    }
}

void ProcessDataManager::ForwardOutputValues(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot,
                                             std::uint32_t inInstrument, IEngineSlotHandler* inHandler)
{
    const std::uint32_t count = std::min(ioRecord.mOutputParameterChangeCount, kMaxOutputParameterChanges);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const ParameterChange& change = ioRecord.mOutputParameterChanges[i];
        std::uint32_t paramId = 0;
        if (!GetParamIdFromEngineParamIndex(inInstrument, inSlot, static_cast<std::uint32_t>(change.mId), paramId))
        {
            CLog::Write("parameters", kLogError,
                        "Audio Engine parameter not found on processor (ProcessorParamId =", change.mId, ")");
            continue;
        }
        const ParamDescriptor& descriptor = mProxy.GetDescriptorFromParamId(paramId, inInstrument);
        // Undoes the conversion to the engine's form, so the controller gets the value as its
        // parameter is defined. Without a handler it goes on as it is.
        const float value =
            inHandler != nullptr ? inHandler->ScaleIProcessorValueToParam(descriptor, change.mValue) : change.mValue;
        if (!AddParameterPacketOnOutputQueue({static_cast<std::int32_t>(paramId), change.mSampleOffset, value}, inSlot))
        {
            // One failed push ends the forwarding for this block, and the flag stops the following
            // blocks as well, so a full queue is not tried and logged over and over.
            mOutputOverflow[inSlot].store(1, std::memory_order_release);
            break;
        }
        // Only a value that found room in the output queue is also given to the MIDI output,
        // because the break above comes first.
        if ((descriptor.mFlags & kParamRealTimeMidi) != 0 && mOutputMidi != nullptr)
            mOutputMidi->AddParameterPacketOnAudioMidiOutputQueue({static_cast<std::int32_t>(paramId), value, 0});
    }
}

// Passes used data blocks back to the user-interface side, which deletes them, so that the audio
// side need not free memory.
void ProcessDataManager::ReleaseConsumedData(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot)
{
    SlotQueues& queues = mQueues->mSlots[inSlot];
    // Blocks left over from blocks where the release queue was full go first.
    std::uint32_t kept = 0;
    // Compacts the list in place; the write position cannot overtake the read position. If only B
    // of A, B and C is refused, it moves to the front and kept ends at 1.
    for (std::uint32_t i = 0; i < queues.mUnreleasedCount; ++i)
        if (!queues.mMessageReleaseQueue.Push(queues.mUnreleased[i]))
            queues.mUnreleased[kept++] = queues.mUnreleased[i];
    queues.mUnreleasedCount = kept;

    for (std::uint32_t i = 0; i < ioRecord.mDataMessageCount; ++i)
    {
        const DataMessage& message = ioRecord.mDataMessages[i];
        // The block was allocated as bytes by PushParamDataToProcessorFromUIThread, so this cast
        // restores the type that delete[] needs.
        const DataMessageEntry entry{static_cast<std::int32_t>(message.mId), message.mSize,
                                     static_cast<std::uint8_t*>(const_cast<void*>(message.mBuffer))};
        if (queues.mMessageReleaseQueue.Push(entry))
            continue;
        // A full release queue only delays a block: it is kept here and offered again at the next
        // call.
        if (queues.mUnreleasedCount < SlotQueues::kMessageReleaseCapacity)
            queues.mUnreleased[queues.mUnreleasedCount++] = entry;
        else
            CLog::Write("message", kLogError, "data block of param ", message.mId,
                        " could not be handed over for release");
    }
    // The blocks now belong to the queue or the waiting list. A count left standing would hand
    // them over, and free them, a second time.
    ioRecord.mDataMessageCount = 0;
}

void ProcessDataManager::WriteFeedback(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot)
{
    auto& streams = mQueues->mSlots[inSlot].mFeedbackStreams;
    if (ioRecord.mDataOutputCount <= 0 || ioRecord.mDataOutputs == nullptr)
        return;
    // If the engine offers more outputs than there are streams, nothing is written at all, and no
    // partial set is delivered.
    if (static_cast<std::size_t>(ioRecord.mDataOutputCount) > streams.size())
    {
        CLog::Write("param", kLogError, "Too many feedback streams in the engine");
        return;
    }
    // A negative count writes nothing, and one above kMaxBlockSamples is cut to it.
    const std::size_t samples =
        static_cast<std::size_t>(std::clamp(ioRecord.mSampleCount, 0, static_cast<int>(kMaxBlockSamples)));
    for (int i = 0; i < ioRecord.mDataOutputCount; ++i)
    {
        FeedbackRing* ring = streams[static_cast<std::size_t>(i)]->mRing.get();
        if (ring != nullptr && ioRecord.mDataOutputs[i] != nullptr)
            ring->Write(ioRecord.mDataOutputs[i], samples);
    }
}

void ProcessDataManager::SendMidiToHost(ProcessDataWithBuffers& ioRecord, Steinberg::Vst::ProcessData& inHost,
                                        std::uint32_t inSlot)
{
    Steinberg::Vst::IEventList* output = inHost.outputEvents;
    const std::int32_t mode = mMidiOutput.mGlobal.mModeOrState;
    if (output == nullptr || !mMidiOutput.mEnabled || mode == 0)
        return;
    // Called before the tests for this slot, so it also runs in mode 3 and for a slot whose own
    // state is 2.
    OnMidiOutput(inSlot, ioRecord, inHost);
    const MidiChannelSetting& slotSetting = mMidiOutput.mSlots[inSlot];
    // Mode 1 is for slot 0 alone, and a slot in state 2 sends nothing in any mode.
    if (mode == 3 || (mode == 1 && inSlot != 0) || slotSetting.mModeOrState == 2)
        return;
    // In mode 1, or with the slot's state at 0, the notes that went into the engine are passed on.
    // Otherwise the host gets the MIDI the engine itself put out.
    const bool through = mode == 1 || slotSetting.mModeOrState == 0;
    const EngineMidiPacket* packets = through ? ioRecord.mMidiEvents : ioRecord.mOutputMidiEvents;
    const int count = through ? ioRecord.mMidiEventCount : static_cast<int>(ioRecord.mOutputMidiEventCount);
    if (packets == nullptr)
        return;
    // A channel forced on one of the other slots comes before the global setting; slot 0 uses the
    // global one throughout.
    const MidiChannelSetting& setting = inSlot != 0 && slotSetting.mForceChannel ? slotSetting : mMidiOutput.mGlobal;
    for (int i = 0; i < count; ++i)
    {
        Steinberg::Vst::Event event{};
        if (VorlakeToSteinbergMIDIEvent(packets[i], setting, event))
            output->addEvent(event);
    }
}

// Gathers the block's notes in a table with one entry per key and then sends one value for each
// key touched, so repeated events for a key cost one packet. The engine's own notes are read
// first, so the notes that went in win where both touch the same key.
void ProcessDataManager::EchoKeyboard(ProcessDataWithBuffers& ioRecord, std::uint32_t inSlot,
                                      std::uint32_t inInstrument)
{
    auto& table = mKeyboardEcho[inSlot];
    for (auto& entry : table)
        entry.mParamId = kNoParam;
    if (ioRecord.mOutputMidiEvents != nullptr)
        EchoNotesToKeyboard(ioRecord.mOutputMidiEvents, static_cast<std::int32_t>(ioRecord.mOutputMidiEventCount),
                            inSlot, inInstrument);
    EchoNotesToKeyboard(ioRecord.mMidiEvents, ioRecord.mMidiEventCount, inSlot, inInstrument);
    for (std::size_t note = 0; note < table.size(); ++note)
    {
        const KeyboardEcho& entry = table[note];
        if (entry.mParamId == kNoParam)
            continue;
        AddParameterPacketOnOutputQueue({entry.mParamId, 0, entry.mValue}, inSlot);
        // Notes of the other slots light up slot 0's keyboard as well. The packet goes into this
        // slot's own queue, so slot 0's queue is not written from here.
        if (inSlot != 0)
            AddParameterPacketOnOutputQueue(
                {static_cast<std::int32_t>(*mKeyboardNoteBaseSlot0 + note), 0, entry.mValue}, inSlot);
    }
}

void ProcessDataManager::EchoNotesToKeyboard(const EngineMidiPacket* inPackets, std::int32_t inCount,
                                             std::uint32_t inSlot, std::uint32_t /*inInstrument*/)
{
    if (inPackets == nullptr)
        return;
    auto& table = mKeyboardEcho[inSlot];
    const std::uint32_t base = *mKeyboardNoteBase[inSlot];
    const bool outputEnabled = mOutputMidi != nullptr && mOutputMidi->mOutputActive.load(std::memory_order_relaxed);
    for (std::int32_t i = 0; i < inCount; ++i)
    {
        const EngineMidiPacket& packet = inPackets[i];
        const float value = packet.mData2 / 127.0f;
        const std::int32_t channel = packet.mStatus & 0x0F;
        const std::uint8_t note = packet.mData1 & 0x7F;
        if (IsNoteOn(packet) || IsNoteOff(packet))
        {
            KeyboardEcho& entry = table[note];
            // The last packet for a note wins: an on and an off within one block leave 0. The MIDI
            // output below still gets each of them.
            entry = {static_cast<std::int32_t>(base + note), IsNoteOff(packet) ? 0.0f : value, channel};
            if (outputEnabled)
            {
                // The hardware echo takes the entry's value, 0 for a note-off,
                // not the packet's velocity byte: a note-off with a release
                // velocity would otherwise go out as a note-on, and the key
                // would stay lit on the hardware controller.
                mOutputMidi->AddParameterPacketOnAudioMidiOutputQueue({entry.mParamId, entry.mValue, channel});
                if (mOutputMidi->mMidiForwardMode.load(std::memory_order_relaxed) == 1)
                    mOutputMidi->AddMidiNoteOnAudioMidiOutputQueue(note, static_cast<std::int32_t>(entry.mValue * 127),
                                                                   entry.mValue > 0.0f,
                                                                   static_cast<std::int32_t>(inSlot), channel);
            }
        }
        else if ((packet.mStatus & 0xF0) == 0xA0 && mPolyPressureHelperId[inSlot] && mOutputMidi != nullptr)
        {
            // The last field carries the note here, where the packets for notes above carry the
            // channel.
            mOutputMidi->AddParameterPacketOnAudioMidiOutputQueue(
                {static_cast<std::int32_t>(*mPolyPressureHelperId[inSlot]), value, note});
        }
    }
}

// -- Queues: user-interface side ----------------------------------------------------------

bool ProcessDataManager::PushParamDataToProcessorFromUIThread(std::int32_t inParamId, const void* inData,
                                                              std::size_t inSize)
{
    // Sends a value or data block from the user interface towards a slot's engine. Keys of the
    // on-screen keyboard become notes, floats go through the parameter queue, and other data is
    // copied and queued. While processing is stopped, floats and data go straight to the handler,
    // as no block would come to drain the queues.
    if (!IsSetUp())
        CLog::Write("message", kLogError, "you need to call setup first to use the base processor ptr");
    const auto id = static_cast<std::uint32_t>(inParamId);
    std::uint32_t slot = 0;
    if (!mProxy.GetSlotIdFromParamId(id, slot))
    {
        CLog::Write("internal", kLogError, KYV_LOG_HERE, "out of range param id ", inParamId, "\n", "[LOG] ## ",
                    "slot_id", " = ", slot);
        return false;
    }
    if (mController == nullptr)
        return false;
    const ParamDescriptor& descriptor = mController->GetParamDescriptorById(id);
    if (descriptor.mName.empty())
    {
        CLog::Write("internal", kLogError,
                    "message could not be delivered because descriptor does not exist for param ", descriptor.mName);
        return false;
    }
    if (IsControllerSide(descriptor))
    {
        const std::optional<std::uint32_t> base = slot < kSlotCount ? mKeyboardNoteBase[slot] : std::nullopt;
        // The 128 keys have consecutive ids. With a base of 1000, id 1060 is note 60.
        if (base && id >= *base && id < *base + 128)
        {
            float value = 0.0f;
            // A missing or too short value counts as 0, which releases the key.
            if (inData != nullptr && inSize >= sizeof(float))
                std::memcpy(&value, inData, sizeof(float));
            const std::uint8_t velocity = VelocityByte(value);
            // The velocity byte decides the message kind, so a value too small to give a velocity
            // sends a real note-off.
            const EngineMidiPacket packet =
                MakePacket(velocity != 0 ? 0x90 : 0x80, static_cast<std::uint8_t>((id - *base) & 127), velocity, 0);
            // Slot 0's keyboard plays every slot, so the packet is put into the queue of each. A
            // key on another slot's keyboard reaches that slot only.
            if (slot == 0)
            {
                for (auto& queues : mQueues->mSlots)
                    queues.mKeyboardMidiQueue.Push(packet);
            }
            else
                mQueues->mSlots[slot].mKeyboardMidiQueue.Push(packet);
            return true;
        }
        CLog::Write("internal", kLogInfo, "this message is not handled yet for param ", descriptor.mName);
        // Other controller-side parameters have nothing to send to an engine, so the push counts
        // as done.
        return true;
    }
    if (inSize > MaxDataSize(descriptor) && (descriptor.mFlags & kParamVariableSize) == 0)
    {
        CLog::Write("internal", kLogError, "message and data size are not coherent for param ", descriptor.mName);
        return false;
    }
    if (slot >= kSlotCount)
    {
        CLog::Write("process", kLogError, "Slot id not defined ", slot);
        return false;
    }
    SlotQueues& queues = mQueues->mSlots[slot];
    if (IsFloatParam(descriptor))
    {
        float value = 0.0f;
        // Copied bytewise, since the data comes as an untyped pointer that need not be aligned for
        // a float.
        if (inData != nullptr && inSize >= sizeof(float))
            std::memcpy(&value, inData, sizeof(float));
        if (!mController->IsProcessingActive())
        {
            IEngineSlotHandler* handler = mEngineHost != nullptr ? mEngineHost->GetSlotHandler(slot) : nullptr;
            ParameterChange packet{};
            if (handler == nullptr || !handler->CreateParameterPacket(descriptor, value, packet))
            {
                CLog::Write("message", kLogError, "ProcessDataManager::PushParamDataToProcessorFromUIThread",
                            " CreateParamPacket failed for param ", descriptor.mName);
                return false;
            }
            return handler->SetParameterValue(descriptor, packet.mValue);
        }
        // The instrument travels with the value so that DrainParamInputs can tell whether the slot
        // has changed by the time the value is read.
        const ParamInputEntry entry{static_cast<std::int32_t>(mController->GetSlotInstrumentId(slot)), inParamId,
                                    value};
        if (!queues.mParamInputQueue.Push(entry))
        {
            CLog::Write("message", kLogError, "ProcessDataManager::PushParamDataToProcessorFromUIThread",
                        " Push failed in mParamInputQueue for param ", descriptor.mName);
            return false;
        }
        return true;
    }

    CLog::Write("parameters", kLogInfo, "Controller::pushToProcessQueue Data (", descriptor.mName, ")");
    if (!mController->IsProcessingActive())
    {
        IEngineSlotHandler* handler = mEngineHost != nullptr ? mEngineHost->GetSlotHandler(slot) : nullptr;
        return handler != nullptr && handler->SetData(descriptor.mEngineParamIdx, inData, inSize);
    }
    // Counts the blocks that are queued, in use or on their way back. If the audio side stops
    // returning them, pushes begin to fail here, so memory does not grow without limit.
    if (queues.mDataBlocksHeld >= SlotQueues::kMaxDataBlocksHeld)
    {
        CLog::Write("message", kLogError, "ProcessDataManager::PushParamDataToProcessorFromUIThread",
                    " Push failed in mMessageInputQueue for param ", descriptor.mName,
                    " (too many data blocks waiting for release)");
        return false;
    }
    // The engine reads the data later, when the caller's buffer may be gone. The array form with
    // this type must be kept, as FreeDataBlock deletes it with delete[].
    auto* copy = new std::uint8_t[inSize == 0 ? 1 : inSize];
    if (inSize != 0 && inData != nullptr)
        std::memcpy(copy, inData, inSize);
    CLog::Write("message", kLogDebug, KYV_LOG_HERE, " Push on message queue ", descriptor.mName, " : data ");
    if (!queues.mMessageInputQueue.Push({static_cast<std::int32_t>(descriptor.mEngineParamIdx), inSize, copy}))
    {
        // This block was not counted yet, so it is deleted directly; FreeDataBlock would lower the
        // count for it.
        delete[] copy;
        CLog::Write("message", kLogError, "ProcessDataManager::PushParamDataToProcessorFromUIThread",
                    " Push failed in mMessageInputQueue for param ", descriptor.mName);
        return false;
    }
    ++queues.mDataBlocksHeld;
    return true;
}

// ForwardOutputValues takes a false result as the signal of an overflow. For the keyboard echo and
// the value sent back to the controller, a full queue only loses that packet.
bool ProcessDataManager::AddParameterPacketOnOutputQueue(const ParamOutputPacket& inPacket, std::uint32_t inSlot)
{
    if (inSlot >= kSlotCount)
        return false;
    if (!mQueues->mSlots[inSlot].mParamOutputQueue.Push(inPacket))
    {
        CLog::Write("parameters", kLogError, KYV_LOG_HERE, "No more space available in the parameter output queue");
        return false;
    }
    return true;
}

namespace
{
// Frees a data block the user-interface thread allocated, keeping the count of
// blocks still held in step.
void FreeDataBlock(SlotQueues& ioQueues, const DataMessageEntry& inEntry)
{
    delete[] inEntry.mData;
    if (ioQueues.mDataBlocksHeld > 0)
        --ioQueues.mDataBlocksHeld;
}
} // namespace

// Works through one slot on a timer tick: used data blocks are freed, then the engine's data
// messages are delivered, then its values. The limits per tick keep a busy engine from holding up
// the user interface; what is left waits for the next tick.
void ProcessDataManager::DrainSlotForTimer(std::uint32_t inSlot)
{
    SlotQueues& queues = mQueues->mSlots[inSlot];
    DataMessageEntry released;
    while (queues.mMessageReleaseQueue.Pop(released))
        FreeDataBlock(queues, released);

    MessageOutputQueue& messages = queues.mMessageOutputQueue;
    std::size_t delivered = 0;
    OutputMessage message;
    while (delivered < kMaxMessagesPerTick && messages.Pop(message))
    {
        if (!IsSetUp())
        {
            // A message that has been popped must be released on this early way out too, or its
            // storage would stay taken.
            messages.Release(message);
            return;
        }
        ParamValue value;
        value.SetData(message.mData, message.mSize);
        mController->SetParamValueFromSource(kValueSourceEngine, static_cast<std::uint32_t>(message.mParamId), value);
        messages.Release(message);
        ++delivered;
    }
    if (delivered == kMaxMessagesPerTick && messages.ReadAvailable() > 0)
        CLog::Write("message", kLogError, "Condition failed  => ", "nb_messages_max >= 0", "\n",
                    "in file : ", LogFileBaseName(__FILE__), ":", __LINE__, "\n", KYV_LOG_HERE,
                    "too many messages pushed on mMessageOutputQueue by audioengine");

    ParamOutputPacket packet;
    // The limit is tested before Pop, so a value beyond it stays in the queue and is not lost.
    for (std::size_t count = 0; count < kMaxValuesPerTick && queues.mParamOutputQueue.Pop(packet); ++count)
    {
        if (!IsSetUp())
            return;
        mController->SetParamValueFromSource(kValueSourceEngine, static_cast<std::uint32_t>(packet.mParamId),
                                             ParamValue(packet.mValue));
    }
}

void ProcessDataManager::timerCallback()
{
    if (!IsSetUp())
        CLog::Write("message", kLogError, "you need to call setup first");
    CLog::Write("message", kLogDebug, KYV_LOG_HERE, "run ProcessDataManager::timerCallback");
    if (mController == nullptr)
        return;
    // Slot 3's queues are never drained here.
    for (std::uint32_t slot = 0; slot < kMirrorSlotCount; ++slot)
    {
        try
        {
            DrainSlotForTimer(slot);
        }
        catch (const std::exception&)
        {
            CLog::Write("message", kLogError, "ProcessDataManager::timerCallback working quit unexpectedly");
            // Skips the reset of this slot's overflow flag and goes on with the next slot, so
            // trouble in one does not hold up the others.
            continue;
        }
        // Cleared only after draining, when there is room again for the values that
        // ForwardOutputValues will send.
        mOutputOverflow[slot].store(0, std::memory_order_release);
    }
    // Comes after the loop, so what the engines sent has been delivered before the recorded slot
    // values are applied.
    if (IsSetUp())
        mController->ApplyRecordedSlotValues();
}

// Empties a slot's queues and frees the data blocks in them. It pops from queues the audio side
// normally reads, so the slot must not be processed meanwhile. With inIncludeMidi false, waiting
// keyboard and deferred notes stay and can still be played.
void ProcessDataManager::FreeQueues(std::uint32_t inSlot, bool inIncludeMidi)
{
    if (inSlot >= kSlotCount)
        return;
    SlotQueues& queues = mQueues->mSlots[inSlot];
    DataMessageEntry entry;
    while (queues.mMessageInputQueue.Pop(entry))
        FreeDataBlock(queues, entry);
    while (queues.mMessageReleaseQueue.Pop(entry))
        FreeDataBlock(queues, entry);
    // These blocks found no room in the release queue and are in none of the queues, so they have
    // to be freed separately.
    for (std::uint32_t i = 0; i < queues.mUnreleasedCount; ++i)
        FreeDataBlock(queues, queues.mUnreleased[i]);
    queues.mUnreleasedCount = 0;
    queues.mParamInputQueue.Clear();
    for (auto& forward : queues.mParamForwardQueue)
        forward.Clear();
    if (inIncludeMidi)
    {
        queues.mKeyboardMidiQueue.Clear();
        queues.mDeferredMidiQueue.Clear();
    }
    queues.mMessageOutputQueue.Drain();
    queues.mParamOutputQueue.Clear();
}

void ProcessDataManager::SetSlotBufferCount(std::uint32_t inSlot, std::uint32_t inCount, float inSampleRate)
{
    if (inSlot >= kSlotCount)
        return;
    auto& streams = mQueues->mSlots[inSlot].mFeedbackStreams;
    // Taking a stream off the end destroys it with its ring, so a pointer to it from
    // GetFeedbackStream must no longer be in use.
    while (streams.size() > inCount)
        streams.pop_back();
    while (streams.size() < inCount)
        streams.push_back(std::make_unique<FeedbackStream>());
    for (auto& stream : streams)
    {
        // A stream that already has a ring for this sample rate keeps it, together with the
        // samples in it.
        if (stream->mSampleRate == inSampleRate && stream->mRing)
            continue;
        // A fifth of a second of samples plus one: 48000 gives 9601 places. A negative rate counts
        // as 0 and still gives one place.
        const auto capacity = static_cast<std::size_t>(std::max(inSampleRate, 0.0f) * 0.2f) + 1;
        // Allocated before the lock is taken, so the lock covers just the swap and a reader waits
        // as briefly as possible.
        auto ring = std::make_unique<FeedbackRing>(capacity);
        stream->Lock();
        ring.swap(stream->mRing);
        stream->mSampleRate = inSampleRate;
        stream->Unlock();
        // The old ring goes here, outside the lock.
    }
}

// The slot keeps ownership. The streams are allocated one by one, so adding more does not move
// this one; it lasts until SetSlotBufferCount removes it.
FeedbackStream* ProcessDataManager::GetFeedbackStream(std::uint32_t inSlot, std::size_t inIndex)
{
    if (inSlot >= kSlotCount)
        return nullptr;
    auto& streams = mQueues->mSlots[inSlot].mFeedbackStreams;
    return inIndex < streams.size() ? streams[inIndex].get() : nullptr;
}

} // namespace Vorlake::WrapperLib
