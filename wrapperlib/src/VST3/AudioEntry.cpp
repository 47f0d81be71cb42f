// The audio entry (the audio thread's process call through the mixer, the soft
// clip on every output, and the periodic work on the message thread that takes
// over what the audio thread may not do itself: logging, parameter writes,
// engine retirement, engine values to the parameters), and the controller's
// processing set-up around it: buses, processing set-up, activation.
#include "VST3/AudioEntry.h"
#include "VST3/BaseController.h"
#include "VorlakeProcessor/AudioPreviewStreamer.h"

#include "Params/ParameterDescriptors.h"
#include "Remote/RemoteController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/RecorderStatisticsSink.h"
#include "VorlakeProcessor/PlugInHandler.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "basics/MessageThreadTimer.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

namespace Vorlake::WrapperLib
{

namespace Vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::uint32;

// -- Soft clip ------------------------------------------------------------------------------------

float SoftClipSample(float inSample) noexcept
{
    // Every comparison below fails on NaN: it would reach the host's mix as it
    // came (see kSoftClipKnee for what that does).
    if (std::isnan(inSample))
        return 0.0f;
    const float magnitude = std::fabs(inSample);
    if (magnitude <= kSoftClipKnee)
        return inSample;
    const float sign = inSample >= 0.0f ? 1.0f : -1.0f;
    if (magnitude >= kSoftClipEnd)
        return kSoftClipCeiling * sign;
    return (1.8548568f - 0.17016234f * magnitude) * inSample - 1.0736517f * sign;
}

void SoftClipChannel(float* ioSamples, int inCount) noexcept
{
    for (int i = 0; i < inCount; ++i)
    {
        const float x = ioSamples[i];
        // The common case stays a compare; NaN fails it and is handled below.
        if (x >= -kSoftClipKnee && x <= kSoftClipKnee)
            continue;
        ioSamples[i] = SoftClipSample(x);
    }
}

// -- Periodic work on the message thread ----------------------------------------------------------

// Started when the host activates the plug-in, from whatever thread it uses.
class ControllerAudioTimer final : public JuceVorlakeLib::MessageThreadTimer
{
public:
    explicit ControllerAudioTimer(AudioEntry& ioEntry) : mEntry(ioEntry) {}
    void timerCallback() override
    {
        // Every 10 ms; the engine data and values every second tick (20 ms).
        mTick = !mTick;
        Run(mTick);
    }
    void Run(bool inFullPeriod) { mEntry.RunTimer(inFullPeriod); }

private:
    AudioEntry& mEntry;
    bool mTick = false;
};

AudioEntry::AudioEntry(BaseController& ioController) : mController(ioController) {}
AudioEntry::~AudioEntry() = default;

namespace
{
constexpr int kAudioTimerPeriodMs = 10;
// The reserved global parameter "MidiEvent": pulsed when a block carries notes.
constexpr std::uint32_t kMidiEventGlobalIndex = 68;

// The float channels of a bus, or null when the bus carries none.
float* Channel32(const Vst::AudioBusBuffers& inBus, Steinberg::int32 inChannel)
{
    if (inBus.channelBuffers32 == nullptr || inChannel < 0 || inChannel >= inBus.numChannels)
        return nullptr;
    return inBus.channelBuffers32[inChannel];
}

void ClearOutputs(Vst::ProcessData& ioData, Steinberg::int32 inFirstChannelOfBusZero)
{
    if (ioData.outputs == nullptr || ioData.numSamples < 1)
        return;
    const std::size_t count = static_cast<std::size_t>(ioData.numSamples);
    for (Steinberg::int32 bus = 0; bus < ioData.numOutputs; ++bus)
    {
        Vst::AudioBusBuffers& buffers = ioData.outputs[bus];
        const Steinberg::int32 first = bus == 0 ? inFirstChannelOfBusZero : 0;
        for (Steinberg::int32 channel = first; channel < buffers.numChannels; ++channel)
        {
            if (ioData.symbolicSampleSize == Vst::kSample64)
            {
                if (buffers.channelBuffers64 != nullptr && buffers.channelBuffers64[channel] != nullptr)
                    std::fill_n(buffers.channelBuffers64[channel], count, 0.0);
            }
            else if (float* samples = Channel32(buffers, channel))
                std::fill_n(samples, count, 0.0f);
        }
        if (first == 0)
            buffers.silenceFlags = buffers.numChannels >= 64 ? ~0ull : ((1ull << buffers.numChannels) - 1);
    }
}

void SoftClipOutputs(Vst::ProcessData& ioData)
{
    if (ioData.outputs == nullptr || ioData.numSamples < 1 || ioData.symbolicSampleSize != Vst::kSample32)
        return;
    for (Steinberg::int32 bus = 0; bus < ioData.numOutputs; ++bus)
        for (Steinberg::int32 channel = 0; channel < ioData.outputs[bus].numChannels; ++channel)
            if (float* samples = Channel32(ioData.outputs[bus], channel))
                SoftClipChannel(samples, ioData.numSamples);
}

bool HasNoteEvent(Vst::IEventList* inEvents)
{
    if (inEvents == nullptr)
        return false;
    const Steinberg::int32 count = inEvents->getEventCount();
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Vst::Event event{};
        if (inEvents->getEvent(i, event) == Steinberg::kResultOk &&
            (event.type == Vst::Event::kNoteOnEvent || event.type == Vst::Event::kNoteOffEvent))
            return true;
    }
    return false;
}

// Copies input channels that share memory with their output channel, so that
// the engines still hear the input after the outputs are written; the host's
// pointers come back when the guard ends.
class InPlaceInputs
{
public:
    InPlaceInputs(AudioEntry& ioAudio, Vst::ProcessData& ioData) : mData(ioData)
    {
        if (ioData.numInputs < 1 || ioData.inputs == nullptr || ioData.numOutputs < 1 || ioData.outputs == nullptr ||
            ioData.symbolicSampleSize != Vst::kSample32 || ioData.numSamples < 1)
            return;
        Vst::AudioBusBuffers& input = ioData.inputs[0];
        const Vst::AudioBusBuffers& output = ioData.outputs[0];
        if (input.numChannels > 2 || input.channelBuffers32 == nullptr || output.channelBuffers32 == nullptr)
            return;
        const Steinberg::int32 channels = std::min(input.numChannels, output.numChannels);
        const std::size_t samples = static_cast<std::size_t>(ioData.numSamples);
        bool shared = false;
        for (Steinberg::int32 c = 0; c < channels; ++c)
            shared = shared ||
                     (input.channelBuffers32[c] != nullptr && input.channelBuffers32[c] == output.channelBuffers32[c]);
        if (!shared)
            return;
        for (Steinberg::int32 c = 0; c < input.numChannels; ++c)
        {
            std::vector<float>& scratch = ioAudio.mScratchInputs[static_cast<std::size_t>(c)];
            float* source = input.channelBuffers32[c];
            if (c < channels && source != nullptr && source == output.channelBuffers32[c] && scratch.size() >= samples)
            {
                std::memcpy(scratch.data(), source, samples * sizeof(float));
                ioAudio.mScratchPointers[static_cast<std::size_t>(c)] = scratch.data();
            }
            else
                ioAudio.mScratchPointers[static_cast<std::size_t>(c)] = source;
        }
        mHostPointers = input.channelBuffers32;
        input.channelBuffers32 = ioAudio.mScratchPointers.data();
        mAudio = &ioAudio;
    }
    ~InPlaceInputs()
    {
        if (mAudio == nullptr)
            return;
        mData.inputs[0].channelBuffers32 = mHostPointers;
        mAudio->mScratchPointers = {};
    }
    InPlaceInputs(const InPlaceInputs&) = delete;
    InPlaceInputs& operator=(const InPlaceInputs&) = delete;

private:
    Vst::ProcessData& mData;
    AudioEntry* mAudio = nullptr;
    float** mHostPointers = nullptr;
};

// Copies a bounded text without allocating.
void CopyText(char (&outText)[256], const char* inText)
{
    std::size_t i = 0;
    if (inText != nullptr)
        for (; i + 1 < sizeof outText && inText[i] != 0; ++i)
            outText[i] = inText[i];
    outText[i] = 0;
}
// One block of at most kMaxBlockSamples through the swap hand-shake and the
// mixer. The mixer renders a stereo pair into bus 0; a bus without two usable
// channels gets a scratch pair, mixed down into its channel afterwards.
bool RunMixerBlock(AudioEntry& ioAudio, PlugInsMixer& ioMixer, Vst::ProcessData& ioData)
{
    // The in-place copy is made per block the mixer runs (a host block, or a
    // piece of a long one): a piece's input is still untouched when its turn
    // comes, since the pieces before it write only the samples before it.
    InPlaceInputs inPlace(ioAudio, ioData);
    PresetTransitionState& record = ioAudio.mRecord;
    if (ioAudio.mSwapper.BeginBlock(record))
    {
        ioAudio.mSlotActivity.store(true, std::memory_order_relaxed);
        record.mSwitchRequest = 0;
    }
    const int samples = ioData.numSamples;
    Vst::AudioBusBuffers& bus = ioData.outputs[0];
    bool produced = false;
    AudioPreviewStreamer* preview = ioAudio.mPreview.load(std::memory_order_acquire);
    if (Channel32(bus, 0) != nullptr && Channel32(bus, 1) != nullptr)
    {
        produced = ioMixer.Process(ioData, record);
        if (preview != nullptr)
        {
            // The preview sounds over silence while the engines give nothing.
            if (!produced)
            {
                std::fill_n(bus.channelBuffers32[0], samples, 0.0f);
                std::fill_n(bus.channelBuffers32[1], samples, 0.0f);
            }
            preview->MixInto(bus.channelBuffers32, 2, samples);
            produced = true;
        }
    }
    else
    {
        // A host bus 0 with one channel, or a null pointer for its second
        // channel: the mixer writes two channels, and would write through the
        // null pointer or past the host's single buffer (a crash of the host).
        // It renders into a scratch pair instead, mixed down to the host's
        // first channel. The host's bus record comes back however the mixer
        // returns.
        struct Restore
        {
            Vst::AudioBusBuffers& mBus;
            const Vst::AudioBusBuffers mHost;
            ~Restore() { mBus = mHost; }
        };
        {
            Restore restore{bus, bus};
            bus.numChannels = 2;
            bus.channelBuffers32 = ioAudio.mSparePointers.data();
            std::fill_n(ioAudio.mSparePointers[0], samples, 0.0f);
            std::fill_n(ioAudio.mSparePointers[1], samples, 0.0f);
            produced = ioMixer.Process(ioData, record);
        }
        if (float* left = Channel32(bus, 0); produced && left != nullptr)
            for (int i = 0; i < samples; ++i)
                left[i] = 0.5f * (ioAudio.mSparePointers[0][i] + ioAudio.mSparePointers[1][i]);
        if (float* left = Channel32(bus, 0); preview != nullptr && left != nullptr)
        {
            if (!produced)
                std::fill_n(left, samples, 0.0f);
            preview->MixInto(&left, 1, samples);
            produced = true;
        }
    }
    ioAudio.mSwapper.EndBlock(record, samples);
    return produced;
}

// A host block longer than the engines take, in pieces of kMaxBlockSamples:
// each piece carries the events and parameter points that fall in it, and the
// transport moves on with each piece. Handed whole to the mixer, such a block
// would be refused there ("the requested buffer period is too high") and left
// silent while process reports success: a host's offline bounce with large
// buffers would finish as silence, reported as done, and the user would find
// out only on listening to it. False when the buses are more than the piece
// records hold (the block is then left silent, and the timer logs it).
bool ProcessInChunks(AudioEntry& ioAudio, PlugInsMixer& ioMixer, Vst::ProcessData& ioData, bool& outProduced)
{
    auto& chunk = ioAudio.mChunk;
    if (ioData.numOutputs > static_cast<int32>(ChunkBuffers::kBuses) ||
        ioData.numInputs > static_cast<int32>(ChunkBuffers::kBuses) ||
        (ioData.numInputs > 0 && ioData.inputs == nullptr))
        return false;
    for (int32 bus = 0; bus < ioData.numOutputs; ++bus)
        if (ioData.outputs[bus].numChannels > static_cast<int32>(ChunkBuffers::kChannels))
            return false;
    for (int32 bus = 0; bus < ioData.numInputs; ++bus)
        if (ioData.inputs[bus].numChannels > static_cast<int32>(ChunkBuffers::kChannels))
            return false;
    const int total = ioData.numSamples;
    outProduced = false;
    for (int offset = 0; offset < total; offset += kMaxBlockSamples)
    {
        Vst::ProcessData piece = ioData;
        piece.numSamples = std::min(kMaxBlockSamples, total - offset);
        auto point = [offset](const Vst::AudioBusBuffers& inHost, Vst::AudioBusBuffers& outPiece,
                              std::array<float*, ChunkBuffers::kChannels>& ioPointers) {
            outPiece = inHost;
            for (int32 c = 0; c < inHost.numChannels; ++c)
            {
                float* channel = Channel32(inHost, c);
                ioPointers[static_cast<std::size_t>(c)] = channel != nullptr ? channel + offset : nullptr;
            }
            outPiece.channelBuffers32 = inHost.channelBuffers32 != nullptr ? ioPointers.data() : nullptr;
        };
        for (int32 bus = 0; bus < ioData.numOutputs; ++bus)
            point(ioData.outputs[bus], chunk.mOutputs[static_cast<std::size_t>(bus)],
                  chunk.mOutputPointers[static_cast<std::size_t>(bus)]);
        for (int32 bus = 0; bus < ioData.numInputs; ++bus)
            point(ioData.inputs[bus], chunk.mInputs[static_cast<std::size_t>(bus)],
                  chunk.mInputPointers[static_cast<std::size_t>(bus)]);
        piece.outputs = chunk.mOutputs.data();
        piece.inputs = ioData.numInputs > 0 ? chunk.mInputs.data() : nullptr;
        const int32 end = offset + piece.numSamples < total ? offset + piece.numSamples : INT32_MAX;
        if (ioData.inputEvents != nullptr)
        {
            chunk.mEvents.Set(ioData.inputEvents, offset, end);
            piece.inputEvents = &chunk.mEvents;
        }
        if (ioData.inputParameterChanges != nullptr)
        {
            chunk.mChanges.Set(ioData.inputParameterChanges, offset, end);
            piece.inputParameterChanges = &chunk.mChanges;
        }
        if (offset > 0)
        {
            if (ioData.processContext != nullptr)
            {
                chunk.mContext = *ioData.processContext;
                chunk.mContext.projectTimeSamples += offset;
                chunk.mContext.continousTimeSamples += offset;
                if (chunk.mContext.tempo > 0.0 && chunk.mContext.sampleRate > 0.0)
                    chunk.mContext.projectTimeMusic += offset / chunk.mContext.sampleRate * chunk.mContext.tempo / 60.0;
                piece.processContext = &chunk.mContext;
            }
        }
        outProduced = RunMixerBlock(ioAudio, ioMixer, piece) || outProduced;
    }
    return true;
}

// Silence for an effect means its input passing through.
void CopyInputsToOutputs(Vst::ProcessData& ioData)
{
    if (ioData.numInputs < 1 || ioData.inputs == nullptr || ioData.numOutputs < 1 || ioData.outputs == nullptr ||
        ioData.symbolicSampleSize != Vst::kSample32 || ioData.numSamples < 1)
        return;
    for (int32 c = 0; c < ioData.outputs[0].numChannels; ++c)
    {
        float* target = Channel32(ioData.outputs[0], c);
        const float* source = Channel32(ioData.inputs[0], c);
        if (target != nullptr && source != nullptr && target != source)
            std::memcpy(target, source, sizeof(float) * static_cast<std::size_t>(ioData.numSamples));
    }
    ioData.outputs[0].silenceFlags = 0;
}
} // namespace

// -- Pieces of long host blocks ----------------------------------------------------------------

namespace
{
// The host index of entry inWanted among the entries whose offset falls in
// [inStart, inEnd), or -1; with inWanted < 0, the number of such entries.
template <typename OffsetOf>
int32 IndexInWindow(int32 inAll, int32 inStart, int32 inEnd, int32 inWanted, OffsetOf inOffsetOf)
{
    int32 found = 0;
    for (int32 i = 0; i < inAll; ++i)
    {
        int32 offset = 0;
        if (!inOffsetOf(i, offset) || offset < inStart || offset >= inEnd)
            continue;
        if (found == inWanted)
            return i;
        ++found;
    }
    return inWanted < 0 ? found : -1;
}
} // namespace

void EventWindow::Set(Vst::IEventList* inHost, int32 inStart, int32 inEnd)
{
    mHost = inHost;
    mStart = inStart;
    mEnd = inEnd;
}

bool EventWindow::EventOffset(int32 inAt, int32& outOffset)
{
    Vst::Event event{};
    const bool read = mHost->getEvent(inAt, event) == Steinberg::kResultOk;
    outOffset = event.sampleOffset;
    return read;
}

int32 PLUGIN_API EventWindow::getEventCount()
{
    if (mHost == nullptr)
        return 0;
    return IndexInWindow(mHost->getEventCount(), mStart, mEnd, -1,
                         [this](int32 inAt, int32& outOffset) { return EventOffset(inAt, outOffset); });
}

tresult PLUGIN_API EventWindow::getEvent(int32 inIndex, Vst::Event& outEvent)
{
    if (mHost == nullptr || inIndex < 0)
        return Steinberg::kResultFalse;
    const int32 at = IndexInWindow(mHost->getEventCount(), mStart, mEnd, inIndex,
                                   [this](int32 inAt, int32& outOffset) { return EventOffset(inAt, outOffset); });
    if (at < 0 || mHost->getEvent(at, outEvent) != Steinberg::kResultOk)
        return Steinberg::kResultFalse;
    outEvent.sampleOffset -= mStart;
    return Steinberg::kResultOk;
}

void ParamQueueWindow::Set(Vst::IParamValueQueue* inHost, int32 inStart, int32 inEnd)
{
    mHost = inHost;
    mStart = inStart;
    mEnd = inEnd;
}

Vst::ParamID PLUGIN_API ParamQueueWindow::getParameterId()
{
    return mHost != nullptr ? mHost->getParameterId() : 0;
}

bool ParamQueueWindow::PointOffset(int32 inAt, int32& outOffset)
{
    Vst::ParamValue value = 0.0;
    return mHost->getPoint(inAt, outOffset, value) == Steinberg::kResultOk;
}

int32 PLUGIN_API ParamQueueWindow::getPointCount()
{
    if (mHost == nullptr)
        return 0;
    return IndexInWindow(mHost->getPointCount(), mStart, mEnd, -1,
                         [this](int32 inAt, int32& outOffset) { return PointOffset(inAt, outOffset); });
}

tresult PLUGIN_API ParamQueueWindow::getPoint(int32 inIndex, int32& outOffset, Vst::ParamValue& outValue)
{
    if (mHost == nullptr || inIndex < 0)
        return Steinberg::kResultFalse;
    const int32 at = IndexInWindow(mHost->getPointCount(), mStart, mEnd, inIndex,
                                   [this](int32 inAt, int32& outOffset) { return PointOffset(inAt, outOffset); });
    if (at < 0 || mHost->getPoint(at, outOffset, outValue) != Steinberg::kResultOk)
        return Steinberg::kResultFalse;
    outOffset -= mStart;
    return Steinberg::kResultOk;
}

void ParamChangesWindow::Set(Vst::IParameterChanges* inHost, int32 inStart, int32 inEnd)
{
    mCount = 0;
    const int32 all = inHost != nullptr ? inHost->getParameterCount() : 0;
    for (int32 i = 0; i < all && static_cast<std::size_t>(mCount) < kQueues; ++i)
        if (Vst::IParamValueQueue* queue = inHost->getParameterData(i))
            mQueues[static_cast<std::size_t>(mCount++)].Set(queue, inStart, inEnd);
}

Vst::IParamValueQueue* PLUGIN_API ParamChangesWindow::getParameterData(int32 inIndex)
{
    return inIndex >= 0 && inIndex < mCount ? &mQueues[static_cast<std::size_t>(inIndex)] : nullptr;
}

// -- Buses and set-up -------------------------------------------------------------------------------

Steinberg::tresult PLUGIN_API BaseController::setBusArrangements(Vst::SpeakerArrangement* inInputs,
                                                                 Steinberg::int32 inInputCount,
                                                                 Vst::SpeakerArrangement* inOutputs,
                                                                 Steinberg::int32 inOutputCount)
{
    if (inInputCount > 0 && (inInputs == nullptr || Vst::SpeakerArr::getChannelCount(inInputs[0]) != 2))
        return Steinberg::kResultFalse;
    if (inOutputCount > 0 && (inOutputs == nullptr || Vst::SpeakerArr::getChannelCount(inOutputs[0]) != 2))
        return Steinberg::kResultFalse;
    return Steinberg::kResultOk;
}

namespace
{
// Every engine stops every voice ("all notes off") when processing stops or
// the plug-in is deactivated. Otherwise a stuck note: the note-offs a host
// sends meanwhile never reach the engines (no block carries them), and a
// re-activation at the same rate keeps the voices, so a note held at the stop
// sounds for ever once blocks come again, and no key the user plays ends it.
void ReleaseAllVoices(BaseController& ioController, PlugInsManager* inManager)
{
    if (inManager == nullptr)
        return;
    // No block runs through the engines meanwhile.
    ioController.LockSlots(true, 0);
    for (std::uint32_t slot = 0; slot < inManager->GetSlotCount(); ++slot)
    {
        PlugInHandler* handler = inManager->GetCurrentSlot(slot).mHandler.get();
        if (handler == nullptr)
            continue;
        const auto [id, found] =
            FindSlotParamIdByName(ioController.GetSlotInstrumentId(slot), slot, "VST3_CtrlAllNotesOff");
        if (found)
            handler->SetParameterValue(ioController.GetDescriptorOfId(id), 1.0f, 0);
    }
    ioController.LockSlots(false, 0);
}
} // namespace

Steinberg::tresult PLUGIN_API BaseController::setProcessing(Steinberg::TBool inState)
{
    if (inState == 0)
        ReleaseAllVoices(*this, mEngineHost ? mEngineHost->FindPlugInsManager() : nullptr);
    return Steinberg::kResultOk;
}

Steinberg::uint32 PLUGIN_API BaseController::getTailSamples()
{
    return 0;
}

Steinberg::uint32 PLUGIN_API BaseController::getLatencySamples()
{
    PlugInsManager* manager = mEngineHost ? mEngineHost->FindPlugInsManager() : nullptr;
    if (manager == nullptr || manager->GetSlotCount() == 0)
        return 0;
    PlugInHandler* handler = manager->GetCurrentSlot(0).mHandler.get();
    if (handler == nullptr || handler->GetProcessor() == nullptr)
        return 0;
    if (handler->GetInfo().mInfoVersion > 3)
    {
        auto* processor = static_cast<VP::IProcessor_V4*>(handler->GetProcessor());
        const int latency = processor->GetLatencySamples();
        return latency > 0 ? static_cast<Steinberg::uint32>(latency) : 0;
    }
    // An engine of version 3 or older has no latency query: the latency its
    // record gives is its fixed block size, the delay its blocks add.
    const int blockSize = handler->GetInfo().mBlockSize;
    return blockSize > 0 ? static_cast<Steinberg::uint32>(blockSize) : 0;
}

std::unique_ptr<RemoteController> BaseController::CreateRemoteController()
{
    return std::make_unique<RemoteController>(this, "KYV V.control");
}

Steinberg::tresult PLUGIN_API BaseController::setupProcessing(Vst::ProcessSetup& ioSetup)
{
    CLog::Write("init", kLogNotice, KYV_LOG_HERE, " setupProcessing rate ", ioSetup.sampleRate, " block ",
                ioSetup.maxSamplesPerBlock);
    Steinberg::tresult result = Steinberg::kResultOk;
    if (canProcessSampleSize(ioSetup.symbolicSampleSize) != Steinberg::kResultOk)
    {
        CLog::Write("init", kLogError, "AudioEffect::setupProcessing failed ");
        result = Steinberg::kResultFalse;
    }
    else
        processSetup = ioSetup;
    mAudio.mSetupSeen = true;

    const float rate = static_cast<float>(ioSetup.sampleRate);
    const float minimum = static_cast<float>(mMinSampleRate);
    const float maximum = static_cast<float>(mMaxSampleRate);
    if (rate >= minimum && rate <= maximum)
    {
        // Every supported set-up closes an "Unsupported Sample Rate" popup,
        // however that popup was opened.
        mAudio.mSampleRateSupported.store(true);
        NotifyController(kMessageCloseSampleRateWarning, 3, 0.0f);
    }
    else if (mAudio.mSampleRateSupported.exchange(false))
    {
        CLog::Write("init", kLogWarning, "Unsupported Sample Rate ", rate, " (supported ", minimum, " to ", maximum,
                    ")");
        NotifyController(kMessageSampleRateWarning, 3, 0.0f);
    }
    // NaN and rates below the range take the minimum.
    const float working = rate > maximum ? maximum : (rate >= minimum ? rate : minimum);
    mAudio.mWorkingRate = working;

    if (PlugInsMixer* mixer = mEngineHost ? mEngineHost->FindMixer() : nullptr)
    {
        std::optional<std::int32_t> fixedBlock;
        if (IsStandaloneWrapper() && ioSetup.maxSamplesPerBlock >= 1 && ioSetup.maxSamplesPerBlock <= 4095)
            fixedBlock = ioSetup.maxSamplesPerBlock;
        // The engines are re-rated while no block runs through them.
        LockSlots(true, 0);
        mixer->SetSampleRate(working, fixedBlock);
        AttachMixerStatistics(*mixer);
        LockSlots(false, 0);
    }
    else
        CLog::Write("init", kLogError, "No plugin mixer at this stage ");

    // The stream buffers follow the rate; their addresses go to the stream parameters.
    if (ProcessDataManager* data = mEngineHost ? mEngineHost->FindProcessDataManager() : nullptr)
    {
        ISwapSlots* slots = mEngineHost->FindSwapSlots();
        const std::uint32_t count = slots != nullptr ? std::min(slots->GetSlotCount(), kSlotCount) : 0;
        LockSlots(true, 0);
        for (std::uint32_t slot = 0; slot < count; ++slot)
            data->SetSlotBufferCount(slot, static_cast<std::uint32_t>(data->GetFeedbackStreamCount(slot)), working);
        LockSlots(false, 0);
        for (std::uint32_t slot = 0; slot < count; ++slot)
            if (const std::uint32_t instrument = slot == 0 ? mSlots[0][0].mInstrumentId : GetSlotInstrumentId(slot))
                // A description error (two streams of one id) is logged, not
                // thrown: an exception leaving setupProcessing crosses the
                // host's call and ends the host's process.
                try
                {
                    BindStreamParams(instrument, slot);
                }
                catch (const std::exception& error)
                {
                    CLog::Write("parameters", kLogError, error.what(), " (instrument ", instrument, ", slot ", slot,
                                ")");
                }
    }

    // The audio preview gets no work buffer sized here: a buffer of the
    // announced maximum block would be overrun, on the audio thread, by a host
    // whose blocks exceed what it announced (memory corrupted mid-render). The
    // streamer decodes into its own read-ahead buffer and adds its samples to
    // whatever block size comes, allocating nothing. Nor is its stream
    // restarted and its decoder told the block size and a rate here: the
    // decoder runs on the stream's own thread, and preparing it from the
    // message thread while that thread decodes would race it (a torn decoder
    // state, a crash in the middle of a preview); the stream's thread prepares
    // it once, at its own rate, before its first read.

    // The copies of in-place inputs.
    mAudio.SizeScratchInputs();

    mAudio.mRecord.mFirstSlope = 200.0f / working;
    mAudio.mRecord.mSecondSlope = 0.5f / working;
    return result;
}

Steinberg::tresult PLUGIN_API BaseController::setActive(Steinberg::TBool inState)
{
    const bool active = inState != 0;
    if (PlugInsMixer* mixer = mEngineHost ? mEngineHost->FindMixer() : nullptr)
    {
        mixer->StartThreads(active);
        if (!active)
        {
            mAudio.mSwapper.Deactivate(mAudio.mRecord);
            // No block comes until the host activates again: a load meanwhile
            // pauses and swaps directly, as before the first block. Otherwise
            // a frozen editor: every preset load while the host keeps the
            // plug-in inactive would hold the message thread for the pause and
            // swap waits (0.1 s and 0.5 s) on an audio thread that does not
            // run, and leave the replaced engine in service and out of the
            // engine cache until blocks come. The next block sets the flag
            // again.
            mAudio.mProcessHasRun.store(false);
        }
    }
    if (!active)
        ReleaseAllVoices(*this, mEngineHost ? mEngineHost->FindPlugInsManager() : nullptr);
    if (IsAAXShellHost() && active && mPanicParamId != -1)
    {
        SetParamValue(kSourceInternal, static_cast<std::uint32_t>(mPanicParamId), ParamValue(1.0f));
        SetParamValue(kSourceInternal, static_cast<std::uint32_t>(mPanicParamId), ParamValue(0.0f));
    }
    SingleComponentEffect::setActive(inState);
    return Steinberg::kResultOk;
}

void BaseController::AttachMixerStatistics(PlugInsMixer& ioMixer)
{
    // Every processed block goes to the recorder while its sampling thread runs.
    if (!mStatisticsSink)
        mStatisticsSink = std::make_shared<RecorderStatisticsSink>(*mPerformanceManager);
    ioMixer.SetStatisticsSink(mStatisticsSink.get());
}

void BaseController::InitAudioEntry()
{
    // New engines: until the host processes with them, swaps are direct.
    mAudio.mProcessHasRun.store(false);
    mAudio.mRecord.mFirstSlope = 200.0f / 44100.0f;
    mAudio.mRecord.mSecondSlope = 0.5f / 44100.0f;
    mAudio.mSpareOutputs[0].assign(kMaxBlockSamples, 0.0f);
    mAudio.mSpareOutputs[1].assign(kMaxBlockSamples, 0.0f);
    mAudio.mSparePointers = {mAudio.mSpareOutputs[0].data(), mAudio.mSpareOutputs[1].data()};
    mAudio.SizeScratchInputs();

    const auto midiEvent = GetReservedGlobalParamId(kMidiEventGlobalIndex, 0);
    mAudio.mMidiEventParamId = midiEvent ? static_cast<std::int64_t>(*midiEvent) : -1;
    const auto multiCore = GetReservedGlobalParamId(kReservedGlobalMultiCore, 0);
    mAudio.mMultiCoreParamId = multiCore ? static_cast<std::int64_t>(*multiCore) : -1;

    PlugInsManager* manager = mEngineHost ? mEngineHost->FindPlugInsManager() : nullptr;
    if (manager != nullptr)
    {
        mAudio.mSwapper.SetSlots(mEngineHost->FindSwapSlots());
        mAudio.mSwapper.SetTransitionMode(manager->GetTransitionKind());
        // A hand-over starts timer 0 of the message listener (from the asking
        // thread); the retirement that leaves nothing pending stops it.
        mAudio.mSwapper.SetSwapTimerHook([this](bool inStart) {
            if (!mMessageListener)
                return;
            if (inStart)
                mMessageListener->startTimer(BaseControllerMessageListener::kEngineSwapTimer,
                                             BaseControllerMessageListener::kEngineSwapTimerPeriodMs);
            else
                mMessageListener->stopTimer(BaseControllerMessageListener::kEngineSwapTimer);
        });
        // Slot 0's stream buffers and buses change only while the audio
        // thread keeps off the slot.
        ISwapSlots* swapSlots = mEngineHost->FindSwapSlots();
        // Released on every way out: a throw below (a bus that cannot be
        // added) would leave slot 0 locked, and the next lock of it would
        // wait on the message thread for good.
        struct SlotLock
        {
            ISwapSlots* mSlots;
            explicit SlotLock(ISwapSlots* inSlots) : mSlots(inSlots)
            {
                if (mSlots != nullptr)
                    mSlots->LockProcessing(0);
            }
            ~SlotLock()
            {
                if (mSlots != nullptr)
                    mSlots->UnlockProcessing(0);
            }
            SlotLock(const SlotLock&) = delete;
            SlotLock& operator=(const SlotLock&) = delete;
        } slotLock(manager->GetSlotCount() > 0 ? swapSlots : nullptr);
        if (manager->GetSlotCount() > 0)
            if (PlugInHandler* handler = manager->GetCurrentSlot(0).mHandler.get())
            {
                const Info_V6& info = handler->GetInfo();
                if (ProcessDataManager* data = mEngineHost->FindProcessDataManager())
                    data->SetSlotBufferCount(0, handler->GetFeedbackStreamCount(), 0.0f);
                mMinSampleRate = info.mMinSampleRate;
                mMaxSampleRate = info.mMaxSampleRate;
                // The stand-alone host offers only the rates the engine plays.
                PostSampleRateRange(static_cast<std::int32_t>(mMinSampleRate),
                                    static_cast<std::int32_t>(mMaxSampleRate));
                if (info.mInputChannelCount > 0)
                    addAudioInput(u"Stereo In", Vst::SpeakerArr::kStereo);
                // The stand-alone host takes the engine's side-chain flag; the
                // engine record carries none (a clear flag), so the bus is main there.
                if (info.mAuxInputCount > 0)
                    addAudioInput(u"Sidechain", IsAAXShellHost() ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo,
                                  IsVst2Wrapper() || IsStandaloneWrapper() ? Vst::kMain : Vst::kAux);
                if (info.mMidiOutputInProcessData != 0)
                    addEventOutput(u"Midi Out", 0);
            }
    }
    if (PlugInsMixer* mixer = mEngineHost ? mEngineHost->FindMixer() : nullptr)
    {
        // The product's description has no "CPU" parameter: the mixer then
        // gets no id rather than the plug-in refusing to start.
        if (const auto cpu = GetReservedInternalParamId(kReservedInternalCpu, 0))
            mixer->SetCpuParameterId(static_cast<std::int32_t>(*cpu));
        AttachMixerStatistics(*mixer);
    }
    // The host's blocks reach the engines only once all of the above is set:
    // a block run meanwhile would read stream buffers being replaced.
    mAudio.mAudioClosed.store(false);
    mAudio.StartTimer();
    // A host that set processing up before initialize gets its rate applied to
    // the engines now, checked against the engine's own range.
    if (mAudio.mSetupSeen && mEngineHost && mEngineHost->FindMixer() != nullptr)
        setupProcessing(processSetup);
}

void AudioEntry::SizeScratchInputs()
{
    // Sized for the largest block the mixer runs (the pieces of a long host
    // block are no longer), not for the maximum block the host announced: a
    // host block longer than it announced would otherwise go uncopied, and
    // the engines would read as their input the output they are writing over
    // it, the host's input lost for that block. Allocated once, never on the
    // audio thread.
    for (std::vector<float>& scratch : mScratchInputs)
        if (scratch.size() < static_cast<std::size_t>(kMaxBlockSamples))
            scratch.assign(static_cast<std::size_t>(kMaxBlockSamples), 0.0f);
}

void AudioEntry::StartTimer()
{
    if (!mTimer)
        mTimer = std::make_unique<ControllerAudioTimer>(*this);
    mTimer->startTimer(kAudioTimerPeriodMs);
}

bool AudioEntry::Close()
{
    mAudioClosed.store(true);
    if (mTimer)
        mTimer->stopTimer();
    // A process call already inside finishes its block; a stuck one is given 5 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mAudioUsers.load() > 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void BaseController::CloseAudioEntry()
{
    if (!mAudio.Close())
    {
        // Deleting the engines now could pull them from under the audio
        // thread: they are left allocated instead.
        CLog::Write("exit", kLogError, "process still running at terminate: the engines are not released");
        // Its timer would go on handing engine values to this controller
        // after it is gone.
        if (ProcessDataManager* data = mEngineHost ? mEngineHost->FindProcessDataManager() : nullptr)
            data->stopTimer();
        (void)mEngineHost.release();
    }
    if (PlugInsMixer* mixer = mEngineHost ? mEngineHost->FindMixer() : nullptr)
    {
        mixer->StartThreads(false);
        mAudio.mSwapper.Deactivate(mAudio.mRecord);
    }
    mAudio.mSwapper.SetSlots(nullptr);
    mAudio.mSwapper.SetSwapTimerHook({});
    if (mMessageListener)
        mMessageListener->stopTimer(BaseControllerMessageListener::kEngineSwapTimer);
    mAudio.mTimer.reset();
}

// -- Audio thread ---------------------------------------------------------------------------------

Steinberg::tresult PLUGIN_API BaseController::process(Vst::ProcessData& ioData)
{
    return mAudio.Process(ioData);
}

Steinberg::tresult AudioEntry::Process(Vst::ProcessData& ioData)
{
    AudioEntry& audio = *this;
    audio.mProcessHasRun.store(true, std::memory_order_relaxed);
    audio.mAudioUsers.fetch_add(1);
    struct Leave
    {
        std::atomic<int>& mUsers;
        ~Leave() { mUsers.fetch_sub(1); }
    } leave{audio.mAudioUsers};
    // Closed (before initialize, after terminate) or without engines, the
    // outputs are cleared, not left as the host handed them: a host's output
    // buffers hold what they held before (the last block it played, or, in
    // place, the input), and left so, the host would play that old content
    // again, a buzz repeating the last block instead of silence.
    if (audio.mAudioClosed.load())
    {
        ClearOutputs(ioData, 0);
        return Steinberg::kResultOk;
    }

    const auto markNoteActivity = [&audio, &ioData] {
        if (audio.mMidiEventParamId >= 0 && HasNoteEvent(ioData.inputEvents))
            audio.mNoteActivity.store(true, std::memory_order_relaxed);
    };
    try
    {
        const bool noAudio = ioData.numSamples < 1 || ioData.numOutputs < 1 || ioData.outputs == nullptr;
        // A block of 64-bit samples is refused (setupProcessing refused that
        // sample size already): the mixer and the engines write 32-bit floats,
        // which in the host's 64-bit buffers would be read as other numbers, a
        // burst of noise at any level; and a block left silent but answered
        // ok would be a failed render reported as done. Its outputs are
        // cleared and the host is told kResultFalse. Its parameter changes
        // still reach the engines and the controller, as in a call without
        // audio, so that neither misses a host value.
        const bool refused = !noAudio && ioData.symbolicSampleSize != Vst::kSample32;
        // A call without audio delivers its changes even while a state is
        // applied, so the controller follows them too; an audio block's
        // changes are dropped then with the block itself.
        if (noAudio || refused || !mController.mSettingStateFromPresetData)
            RecordHostValues(ioData.inputParameterChanges);
        if (noAudio || refused)
            FlushIdleSlots(ioData);
        if (refused)
        {
            ClearOutputs(ioData, 0);
            audio.mRefusedSampleSizeBlock.store(ioData.numSamples, std::memory_order_relaxed);
            // The notes it carries still light the MIDI activity.
            markNoteActivity();
            return Steinberg::kResultFalse;
        }
        if (!noAudio)
            ProcessAudioPath(ioData);
    }
    catch (const std::exception& error)
    {
        CopyText(audio.mExceptionText, error.what());
        audio.mExceptionLine.store(__LINE__);
        audio.mExceptionCaught.store(true);
        audio.mInProcess = false;
        SoftClipOutputs(ioData);
        return Steinberg::kResultFalse;
    }
    catch (...)
    {
        CopyText(audio.mExceptionText, "");
        audio.mExceptionLine.store(__LINE__);
        audio.mExceptionCaught.store(true);
        audio.mInProcess = false;
        SoftClipOutputs(ioData);
        return Steinberg::kResultFalse;
    }
    markNoteActivity();
    SoftClipOutputs(ioData);
    return Steinberg::kResultOk;
}

void AudioEntry::RecordHostValues(Vst::IParameterChanges* inChanges)
{
    if (inChanges == nullptr)
        return;
    const Steinberg::int32 count = inChanges->getParameterCount();
    std::size_t written = mHostValuesWritten.load(std::memory_order_relaxed);
    const std::size_t read = mHostValuesRead.load(std::memory_order_acquire);
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Vst::IParamValueQueue* queue = inChanges->getParameterData(i);
        const Steinberg::int32 points = queue != nullptr ? queue->getPointCount() : 0;
        Steinberg::int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (points < 1 || queue->getPoint(points - 1, offset, value) != Steinberg::kResultOk ||
            written - read >= kHostValueCapacity)
            continue;
        mHostValues[written % kHostValueCapacity] = {queue->getParameterId(), static_cast<float>(value)};
        ++written;
    }
    mHostValuesWritten.store(written, std::memory_order_release);
}

void AudioEntry::FollowHostValues()
{
    // An equal value changes nothing; the value itself already reached the
    // engine through the queue.
    const std::size_t written = mHostValuesWritten.load(std::memory_order_acquire);
    for (std::size_t read = mHostValuesRead.load(std::memory_order_relaxed); read != written; ++read)
    {
        const HostValue entry = mHostValues[read % kHostValueCapacity];
        mHostValuesRead.store(read + 1, std::memory_order_release);
        mController.FollowProcessorHostValue(entry.mId, entry.mValue);
    }
}

void AudioEntry::FlushIdleSlots(Vst::ProcessData& ioData)
{
    // Parameter changes of a call without audio reach every engine whose slot
    // can be taken at once; a slot the message thread holds or asks for is
    // skipped for this call.
    PlugInsMixer* mixer = mController.mEngineHost ? mController.mEngineHost->FindMixer() : nullptr;
    if (mixer == nullptr || ioData.inputParameterChanges == nullptr ||
        ioData.inputParameterChanges->getParameterCount() < 1)
        return;
    mixer->PushParametersWithoutAudio(ioData, mRecord);
}

void AudioEntry::ProcessAudioPath(Vst::ProcessData& ioData)
{
    AudioEntry& audio = *this;
    const auto& engineHost = mController.mEngineHost;
    PlugInsMixer* mixer = engineHost ? engineHost->FindMixer() : nullptr;
    if (mixer == nullptr || engineHost->FindPlugInsManager() == nullptr)
    {
        // Without engines: silent, not the host's old buffer contents (see Process).
        ClearOutputs(ioData, 0);
        return;
    }
    audio.mInProcess = true;
    bool produced = false;
    const int samples = ioData.numSamples;
    if (!mController.mSettingStateFromPresetData)
    {
        // The host is detected at the end of initialize, after the entry opened:
        // the code is taken here, where it is known.
        audio.mRecord.mHostCode = mController.GetHostCode();
        audio.mRecord.mParallelAllowed = audio.mMultiCore.load(std::memory_order_relaxed) ? 1 : 0;
        // The instrument's engine configuration: whether a slot whose engine
        // still loads in the background counts as not ready.
        audio.mRecord.mWaitForAsyncLoad = engineHost->FindPlugInsManager()->GetWaitForAsyncLoad() ? 1 : 0;
        if (samples <= kMaxBlockSamples)
            produced = RunMixerBlock(audio, *mixer, ioData);
        else if (!ProcessInChunks(audio, *mixer, ioData, produced))
            audio.mOversizedBlock.store(samples, std::memory_order_relaxed);
        bool anyActive = false;
        for (std::uint8_t ready : audio.mRecord.mReady)
            anyActive = anyActive || ready != 0;
        audio.mSlotActivity.store(anyActive, std::memory_order_relaxed);
    }
    if (!produced || !mController.mInitialised || !audio.mSampleRateSupported.load(std::memory_order_relaxed))
    {
        ClearOutputs(ioData, 0);
        if (mController.IsEffect())
            CopyInputsToOutputs(ioData);
    }
    else
    {
        // Channels the engines did not write are silent, never left as they came.
        ClearOutputs(ioData, 2);
        ioData.outputs[0].silenceFlags = 0;
    }
    audio.mInProcess = false;
}

// -- Message thread ---------------------------------------------------------------------------------

void BaseController::RunAudioTimer(bool inFullPeriod)
{
    mAudio.RunTimer(inFullPeriod);
}

void AudioEntry::RunTimer(bool inFullPeriod)
{
    AudioEntry& audio = *this;
    // Timer 0 of the message listener retires swapped engines; this tick
    // covers a hand-over asked while the controller had no listener.
    if (audio.mSwapper.IsSwapPending())
        audio.mSwapper.FinishEngineSwap();
    // The assertion "false" at the catch in process, with the exception's text.
    if (audio.mExceptionCaught.exchange(false))
        CLog::WriteAssertFailNoThrow("false", audio.mExceptionLine.load(), LogFileBaseName(__FILE__),
                                     audio.mExceptionText);
    if (const std::int32_t oversized = audio.mOversizedBlock.exchange(0); oversized != 0)
        CLog::Write("process", kLogError, "block of ", oversized, " samples (at most ", kMaxBlockSamples,
                    " 32-bit samples) left silent");
    if (const std::int32_t refused = audio.mRefusedSampleSizeBlock.exchange(0); refused != 0)
        CLog::Write("process", kLogError, "block of ", refused,
                    " 64-bit samples refused: the engines process 32-bit samples only");
    if (!inFullPeriod || mController.mNotReady.load())
        return;
    FollowHostValues();
    if (audio.mNoteActivity.exchange(false) && audio.mMidiEventParamId >= 0)
        mController.SetParamValue(BaseController::kSourceMidiController,
                                  static_cast<std::uint32_t>(audio.mMidiEventParamId), ParamValue(1.0f));
    mController.ApplyEngineOutputs();
}

void BaseController::BindStreamParams(std::uint32_t inInstrumentId, std::uint32_t inSlot)
{
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(inInstrumentId);
    ProcessDataManager* data = mEngineHost ? mEngineHost->FindProcessDataManager() : nullptr;
    if (descriptors == nullptr || data == nullptr || inSlot >= kSlotCount)
        return;
    std::vector<std::int32_t> streamIds;
    for (std::uint32_t index : descriptors->mStreamParamIds)
    {
        const std::int32_t streamId = descriptors->GetDescriptor(index).mStreamId;
        if (std::find(streamIds.begin(), streamIds.end(), streamId) != streamIds.end())
            KYV_THROW("Multiple streams define the same id for their \"stream\" attribute.");
        streamIds.push_back(streamId);
        const ParamId paramId = ParamId::FromFlaggedIndex(inSlot, index);
        const bool internal = paramId.IsInternal();
        const std::uint32_t plain = paramId.Index();
        const std::uint32_t id = paramId.Raw();
        if (IsParamIndexOutOfRange(inInstrumentId, plain, !internal))
        {
            CLog::Write("parameters", kLogError, "Can't send engine value to controller: param ", id,
                        " doesn't exist in slot ", inSlot);
            return;
        }
        if (streamId < 0 || static_cast<std::size_t>(streamId) >= data->GetFeedbackStreamCount(inSlot))
            continue;
        // Widgets read the stream through this address, once it is published.
        FeedbackStream* stream = data->GetFeedbackStream(inSlot, static_cast<std::size_t>(streamId));
        DisplayStreams::Publish(stream);
        const std::uint64_t address = DisplayStreams::AddressOf(stream);
        ParamValue value;
        value.SetData(&address, sizeof address);
        SetParamValue(kSourceEngine, id, value);
    }
}

void BaseController::ApplyEngineOutputs()
{
    PlugInsManager* manager = mEngineHost ? mEngineHost->FindPlugInsManager() : nullptr;
    // Only values the audio thread has just handed over are applied. The
    // reported parameters are sent to the engine too, and the user edits
    // them: while the host processes nothing, the lists keep the engine's
    // values from before such an edit, and applying them again on every tick
    // would put the old value back over the user's, into the next saved state.
    if (manager == nullptr || mApplyingInitialValues || !manager->SwapReadBackLists())
        return;
    // This runs in the toolkit's 10 ms timer: an exception leaving it ends the
    // host. An edit can throw here (a program change the engine reports under
    // a host that takes those as preset selections, while the preset browser
    // controller is missing because the GUI file could not be read): that
    // value is logged and dropped, the other values of the tick still apply.
    const auto apply = [this](std::uint32_t inId, const ParamValue& inValue) {
        try
        {
            SetParamValue(kSourceEngine, inId, inValue);
        }
        catch (const std::exception& error)
        {
            CLog::Write("parameters", kLogError, "Engine value of param ", inId, " not applied: ", error.what());
        }
    };
    for (std::uint32_t slot = 0; slot < std::min(manager->GetSlotCount(), kSlotCount); ++slot)
    {
        const std::uint32_t instrument = GetSlotInstrumentId(slot);
        if (instrument == 0)
            continue;
        const ReadBackLists& lists = manager->GetUiReadBackLists(slot);
        const bool viewShown = GetGuiOpenFlag(slot);
        for (const std::vector<ReadBackItem>* list : {&lists.mAlways, &lists.mView})
        {
            if (list == &lists.mView && !viewShown)
                break;
            for (const ReadBackItem& item : *list)
            {
                const std::uint32_t id = ParamId::FromFlaggedIndex(slot, item.mDescriptorIndex).Raw();
                if (!item.mValue.IsFloat())
                {
                    apply(id, item.mValue);
                    continue;
                }
                const ParamDescriptor* descriptor = nullptr;
                try
                {
                    descriptor = &GetDescriptorOfId(id);
                }
                catch (...)
                {
                    continue;
                }
                const float value = PlugInHandler::ScaleIProcessorValueToParam(
                    *descriptor, item.mValue.GetFloat(), static_cast<std::int32_t>(item.mValueCount));
                if (value != GetParamValueById(id))
                    apply(id, ParamValue(value));
            }
        }
    }
}

} // namespace Vorlake::WrapperLib
