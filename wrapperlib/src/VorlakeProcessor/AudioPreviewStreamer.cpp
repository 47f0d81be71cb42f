#include "VorlakeProcessor/AudioPreviewStreamer.h"

#include "basictools/Log.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace Vorlake::WrapperLib
{

namespace
{

// The network stream as the MP3 reader sees it. The reader steps back a few bytes
// now and then (a frame header found across the edge of its own buffer), which a
// network stream cannot do; and its buffered input loops until it can read or the
// stream reports its end, so a failed read or seek would leave it spinning forever
// on the stream's thread, and deleting the stream would then wait forever on the
// message thread. So the last kHistoryBytes read are kept for such steps back, and
// the end of the stream, an unreachable seek or a silence of the connection
// time-out ends the stream for good.
//
// The network stream's own cancel closes its socket under a read running on the
// stream's thread (a socket number the system may already have handed to another
// file). Instead, once connected, each network read waits at most kReadSliceMs:
// a cancel only sets a flag that the reading thread sees between two such waits,
// and the socket is closed by whoever deletes the stream, after its last read.
class PreviewNetworkStream final : public juce::InputStream
{
public:
    explicit PreviewNetworkStream(std::unique_ptr<juce::InputStream> inSource)
        : mSource(std::move(inSource)), mNetwork(dynamic_cast<juce::WebInputStream*>(mSource.get())),
          mHistory(kHistoryBytes)
    {
        // Connected by now: the time-out from here on is the wait of one read.
        if (mNetwork != nullptr)
            mNetwork->withConnectionTimeout(kReadSliceMs);
    }

    // Any thread: a read waiting on the network returns within kReadSliceMs.
    void Cancel() { mCancelled.store(true, std::memory_order_release); }

    juce::int64 getTotalLength() override { return mSource->getTotalLength(); }
    bool isExhausted() override { return mPosition >= mReceived && (mEnded || mSource->isExhausted()); }
    juce::int64 getPosition() override { return mPosition; }

    int read(void* outBuffer, int inBytes) override
    {
        if (inBytes <= 0)
            return 0;
        char* out = static_cast<char*>(outBuffer);
        int done = 0;
        // Bytes stepped back over come from the history first.
        while (done < inBytes && mPosition < mReceived)
        {
            const int index = static_cast<int>(mPosition % kHistoryBytes);
            const int count =
                static_cast<int>(std::min<juce::int64>({inBytes - done, mReceived - mPosition, kHistoryBytes - index}));
            std::memcpy(out + done, mHistory.data() + index, static_cast<std::size_t>(count));
            done += count;
            mPosition += count;
        }
        if (done == inBytes || mEnded)
            return done;
        const int got = ReadSource(out + done, inBytes - done);
        if (got <= 0)
        {
            mEnded = true;
            return done;
        }
        Remember(out + done, got);
        mPosition += got;
        return done + got;
    }

    bool setPosition(juce::int64 inPosition) override
    {
        if (inPosition <= mReceived && inPosition >= mReceived - std::min<juce::int64>(mReceived, kHistoryBytes))
        {
            mPosition = inPosition;
            return true;
        }
        // Forward beyond what arrived: read and drop.
        char skipped[4096];
        while (inPosition > mPosition && !mEnded)
            if (read(skipped, static_cast<int>(std::min<juce::int64>(sizeof skipped, inPosition - mPosition))) <= 0)
                break;
        if (inPosition != mPosition)
        {
            // Out of reach: the stream ends here.
            mEnded = true;
            mPosition = mReceived;
        }
        return true;
    }

private:
    static constexpr int kHistoryBytes = 65536;
    // Long enough for a chunked reply's next chunk header (read within one
    // wait), short enough for a stop on the message thread to wait little.
    static constexpr int kReadSliceMs = 100;

    // Up to inBytes from the source; 0 at its end, after a cancel or after a
    // silence of the connection time-out. The network stream's socket read waits
    // until all it was asked for has come, past any wait of its own: it is asked
    // for one byte at a time, which is there once its wait says the socket can
    // be read, so no read outlasts kReadSliceMs and a cancel.
    int ReadSource(char* outBuffer, int inBytes)
    {
        if (mNetwork == nullptr)
            return mSource->read(outBuffer, inBytes);
        const std::uint32_t start = juce::Time::getMillisecondCounter();
        int got = 0;
        while (got < inBytes && !mCancelled.load(std::memory_order_acquire))
        {
            if (mSource->read(outBuffer + got, 1) == 1)
            {
                ++got;
                continue;
            }
            // The stream's end, or nothing came within one wait: what came is
            // handed over; with nothing, the wait goes on up to the time-out.
            if (got > 0 || mSource->isExhausted() ||
                juce::Time::getMillisecondCounter() - start >=
                    static_cast<std::uint32_t>(AudioPreviewStreamer::kConnectionTimeoutMs))
                break;
        }
        return got;
    }

    void Remember(const char* inBytes, int inCount)
    {
        const int keep = std::min(inCount, kHistoryBytes);
        const char* from = inBytes + (inCount - keep);
        juce::int64 at = mReceived + (inCount - keep);
        for (int done = 0; done < keep;)
        {
            const int index = static_cast<int>(at % kHistoryBytes);
            const int count = std::min(keep - done, kHistoryBytes - index);
            std::memcpy(mHistory.data() + index, from + done, static_cast<std::size_t>(count));
            done += count;
            at += count;
        }
        mReceived += inCount;
    }

    std::unique_ptr<juce::InputStream> mSource;
    juce::WebInputStream* const mNetwork;
    std::vector<char> mHistory; // byte q of the stream at q % kHistoryBytes
    juce::int64 mReceived = 0;  // bytes read from the network
    juce::int64 mPosition = 0;  // the reader's position, at most mReceived
    bool mEnded = false;
    std::atomic<bool> mCancelled{false};
};

// One preview stream: the MP3 reader (owning the network stream) behind a reader
// source, decoded on a time-slice thread into a ring of kReadAheadSamples frames.
// The ring is single-producer (the time-slice thread) single-consumer (the audio
// thread): the producer only writes frames the consumer has released and the
// consumer only reads frames the producer has published, so neither side locks.
//
// The toolkit's own buffering source is not used here: it holds one lock both
// while the audio thread copies and while its thread decodes, and the decoding
// reads the network, so a stalled connection would stall the audio thread.
class PreviewStream final : public juce::TimeSliceClient
{
public:
    PreviewStream(juce::AudioFormatReader* inReader, PreviewNetworkStream* inNetwork, juce::TimeSliceThread& inThread)
        : mSource(inReader, true), mLength(inReader->lengthInSamples), mSampleRate(inReader->sampleRate),
          mNetwork(inNetwork), mThread(inThread), mRing(2, AudioPreviewStreamer::kReadAheadSamples)
    {
        mRing.clear();
        mSource.setLooping(false);
        mSource.prepareToPlay(kChunkSamples, mSampleRate);
        mThread.addTimeSliceClient(this);
    }

    ~PreviewStream() override
    {
        // A read waiting on a silent server gives up within one read's wait once
        // cancelled; only then can the thread let go of this client. The socket
        // closes with the reader, after the thread's last read.
        mNetwork->Cancel();
        mThread.removeTimeSliceClient(this);
        mSource.releaseResources();
    }

    PreviewStream(const PreviewStream&) = delete;
    PreviewStream& operator=(const PreviewStream&) = delete;

    juce::TimeSliceThread& GetThread() const { return mThread; }

    int GetReadyCount() const
    {
        return static_cast<int>(mWritten.load(std::memory_order_acquire) - mRead.load(std::memory_order_acquire));
    }

    // Audio thread: adds up to inCount ready frames at gain inGain and consumes them.
    void AddTo(float* const* ioChannels, int inChannelCount, int inCount, float inGain) noexcept
    {
        const std::int64_t read = mRead.load(std::memory_order_relaxed);
        const std::int64_t ready = mWritten.load(std::memory_order_acquire) - read;
        const int count = static_cast<int>(std::min<std::int64_t>(inCount, ready));
        if (count <= 0)
            return;
        const int capacity = mRing.getNumSamples();
        const int position = static_cast<int>(read % capacity);
        const int first = std::min(count, capacity - position);
        AddSection(ioChannels, inChannelCount, 0, position, first, inGain);
        if (first < count)
            AddSection(ioChannels, inChannelCount, first, 0, count - first, inGain);
        mRead.store(read + count, std::memory_order_release);
    }

    int useTimeSlice() override
    {
        const std::int64_t written = mWritten.load(std::memory_order_relaxed);
        if (mLength > 0 && written >= mLength)
            return kIdleWaitMs;
        const int capacity = mRing.getNumSamples();
        const std::int64_t room = capacity - (written - mRead.load(std::memory_order_acquire));
        if (room < kMinChunkSamples)
            return kFullWaitMs;
        int count = static_cast<int>(std::min<std::int64_t>(room, kChunkSamples));
        if (mLength > 0)
            count = static_cast<int>(std::min<std::int64_t>(count, mLength - written));
        const int position = static_cast<int>(written % capacity);
        const int first = std::min(count, capacity - position);
        mSource.getNextAudioBlock(juce::AudioSourceChannelInfo(&mRing, position, first));
        if (first < count)
            mSource.getNextAudioBlock(juce::AudioSourceChannelInfo(&mRing, 0, count - first));
        mWritten.store(written + count, std::memory_order_release);
        return 0;
    }

private:
    static constexpr int kChunkSamples = 2048;
    static constexpr int kMinChunkSamples = 512;
    static constexpr int kFullWaitMs = 10;
    static constexpr int kIdleWaitMs = 100;

    void AddSection(float* const* ioChannels, int inChannelCount, int inOutputOffset, int inRingOffset, int inCount,
                    float inGain) const noexcept
    {
        const float* left = mRing.getReadPointer(0, inRingOffset);
        const float* right = mRing.getReadPointer(1, inRingOffset);
        if (inChannelCount >= 2)
        {
            if (ioChannels[0] != nullptr)
                juce::FloatVectorOperations::addWithMultiply(ioChannels[0] + inOutputOffset, left, inGain, inCount);
            if (ioChannels[1] != nullptr)
                juce::FloatVectorOperations::addWithMultiply(ioChannels[1] + inOutputOffset, right, inGain, inCount);
        }
        else if (inChannelCount == 1 && ioChannels[0] != nullptr)
        {
            float* out = ioChannels[0] + inOutputOffset;
            const float half = 0.5f * inGain;
            for (int i = 0; i < inCount; ++i)
                out[i] += half * (left[i] + right[i]);
        }
    }

    juce::AudioFormatReaderSource mSource;
    const std::int64_t mLength;
    const double mSampleRate;
    PreviewNetworkStream* const mNetwork; // owned by the reader
    juce::TimeSliceThread& mThread;
    juce::AudioBuffer<float> mRing;
    // Frames published by the time-slice thread and consumed by the audio thread.
    std::atomic<std::int64_t> mWritten{0};
    std::atomic<std::int64_t> mRead{0};
};

// States of the hand-over of a new stream to the audio thread.
enum : std::uint8_t
{
    kNoNewStream = 0,
    kNewStreamReady = 1,
    kSwitching = 2, // the audio thread is exchanging the active and the pending stream
};

} // namespace

struct AudioPreviewStreamer::Impl
{
    Impl()
        : mThreads{std::make_unique<juce::TimeSliceThread>("Streaming Thread"),
                   std::make_unique<juce::TimeSliceThread>("Streaming Temp Thread")}
    {
        // A ramp of no steps: each new target is taken at once.
        mGain.reset(0);
        mGain.setCurrentAndTargetValue(0.0f);
    }

    // Makes the pending slot the message thread's own again: a stream handed over
    // but not yet switched in is taken back, and a switch in progress is let finish.
    void TakeBackPendingSlot()
    {
        for (;;)
        {
            std::uint8_t state = mNewStream.load(std::memory_order_acquire);
            if (state == kNoNewStream)
                return;
            if (state == kNewStreamReady &&
                mNewStream.compare_exchange_weak(state, kNoNewStream, std::memory_order_acq_rel))
                return;
            std::this_thread::yield();
        }
    }

    // The thread for a new stream: the one the active stream does not use.
    juce::TimeSliceThread& ThreadForNewStream() const
    {
        const PreviewStream* active = mActive.load(std::memory_order_acquire);
        if (active != nullptr && &active->GetThread() == mThreads[0].get())
            return *mThreads[1];
        return *mThreads[0];
    }

    // Deletes a stream the audio thread no longer reaches, then stops any thread
    // left without streams.
    void DeleteStream(PreviewStream* inStream)
    {
        delete inStream;
        for (const auto& thread : mThreads)
            if (thread->isThreadRunning() && thread->getNumClients() == 0)
                thread->stopThread(-1);
    }

    bool Open(const std::string& inUrl)
    {
        if (!IsAcceptedUrl(inUrl))
        {
            CLog::Write("web", kLogWarning, "Audio preview url refused (only http and https are played): ", inUrl);
            return false;
        }
        int status = -1;
        const juce::URL url(juce::String::fromUTF8(inUrl.c_str()));
        std::unique_ptr<juce::InputStream> input =
            url.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                      .withConnectionTimeoutMs(kConnectionTimeoutMs)
                                      .withStatusCode(&status));
        if (input == nullptr)
            return false;
        auto* network = new PreviewNetworkStream(std::move(input));
        // The reader takes the stream over, and deletes it when it cannot read it.
        juce::AudioFormatReader* reader = mFormat.createReaderFor(network, true);
        if (reader == nullptr)
        {
            CLog::Write("web", kLogError, "Cannot read audio stream from url ", inUrl, " | Error code: ", status);
            return false;
        }

        TakeBackPendingSlot();
        juce::TimeSliceThread& thread = ThreadForNewStream();
        thread.startThread();
        auto stream = std::make_unique<PreviewStream>(reader, network, thread);
        DeleteStream(mPending.exchange(stream.release(), std::memory_order_acq_rel));
        mNewStream.store(kNewStreamReady, std::memory_order_release);
        return true;
    }

    std::unique_ptr<juce::TimeSliceThread> mThreads[2];
    // Owned streams. mActive and the exchange of mActive/mPending belong to the
    // audio thread; the message thread replaces mPending only while no switch is
    // waiting, and deletes mFinishedStream once mFinished is set.
    std::atomic<PreviewStream*> mActive{nullptr};
    std::atomic<PreviewStream*> mPending{nullptr};
    std::atomic<PreviewStream*> mFinishedStream{nullptr};
    std::atomic<std::uint8_t> mNewStream{kNoNewStream};
    std::atomic<std::uint8_t> mPlaying{0};
    std::atomic<std::uint8_t> mStopRequested{0};
    std::atomic<std::uint8_t> mFinished{0};
    juce::MP3AudioFormat mFormat;
    std::string mUrl;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mGain;
};

AudioPreviewStreamer::AudioPreviewStreamer() : mImpl(std::make_unique<Impl>()) {}

AudioPreviewStreamer::~AudioPreviewStreamer()
{
    delete mImpl->mActive.exchange(nullptr);
    delete mImpl->mPending.exchange(nullptr);
    delete mImpl->mFinishedStream.exchange(nullptr);
    for (const auto& thread : mImpl->mThreads)
        thread->stopThread(-1);
}

void AudioPreviewStreamer::SetUrl(const std::string& inUrl)
{
    if (inUrl == mImpl->mUrl)
        return;
    mImpl->mUrl = inUrl;
    if (IsPlaying())
        Play(true);
}

const std::string& AudioPreviewStreamer::GetUrl() const
{
    return mImpl->mUrl;
}

void AudioPreviewStreamer::Play(bool inStart)
{
    if (inStart && mImpl->Open(mImpl->mUrl))
        return;
    mImpl->mStopRequested.store(1, std::memory_order_release);
}

bool AudioPreviewStreamer::ReleaseStreams()
{
    Impl& impl = *mImpl;
    if (impl.mNewStream.load(std::memory_order_acquire) == kNoNewStream)
        if (PreviewStream* previous = impl.mPending.exchange(nullptr, std::memory_order_acq_rel))
            impl.DeleteStream(previous);
    if (impl.mFinished.load(std::memory_order_acquire) != 0)
    {
        impl.DeleteStream(impl.mFinishedStream.exchange(nullptr, std::memory_order_acq_rel));
        impl.mFinished.store(0, std::memory_order_release);
    }
    // A stream switched in after a stop still needs the timer for its own release.
    return impl.mActive.load(std::memory_order_acquire) != nullptr ||
           impl.mPending.load(std::memory_order_acquire) != nullptr ||
           impl.mNewStream.load(std::memory_order_acquire) != kNoNewStream;
}

void AudioPreviewStreamer::MixInto(float* const* ioChannels, int inChannelCount, int inSampleCount) noexcept
{
    Impl& impl = *mImpl;
    std::uint8_t ready = kNewStreamReady;
    if (impl.mNewStream.compare_exchange_strong(ready, kSwitching, std::memory_order_acq_rel))
    {
        PreviewStream* incoming = impl.mPending.load(std::memory_order_relaxed);
        impl.mPending.store(impl.mActive.load(std::memory_order_relaxed), std::memory_order_relaxed);
        impl.mActive.store(incoming, std::memory_order_relaxed);
        impl.mGain.setTargetValue(1.0f);
        impl.mNewStream.store(kNoNewStream, std::memory_order_release);
    }
    if (impl.mStopRequested.exchange(0, std::memory_order_acq_rel) != 0)
        impl.mGain.setTargetValue(0.0f);

    PreviewStream* active = impl.mActive.load(std::memory_order_relaxed);
    if (active == nullptr)
        return;
    impl.mPlaying.store(1, std::memory_order_release);
    const float gain = impl.mGain.getNextValue();
    if (ioChannels != nullptr && inSampleCount > 0)
        active->AddTo(ioChannels, inChannelCount, inSampleCount, gain);

    // Silent after a stop: hand the stream to the housekeeping, which deletes it.
    // It leaves the active slot here, on this thread, so that the message thread
    // never deletes a stream the next block may still be reading from.
    // While an earlier finished stream still waits there, try again next block.
    if (impl.mGain.getCurrentValue() == 0.0f && impl.mFinished.load(std::memory_order_acquire) == 0)
    {
        impl.mFinishedStream.store(active, std::memory_order_relaxed);
        impl.mActive.store(nullptr, std::memory_order_relaxed);
        impl.mPlaying.store(0, std::memory_order_release);
        impl.mFinished.store(1, std::memory_order_release);
    }
}

bool AudioPreviewStreamer::IsPlaying() const
{
    return mImpl->mPlaying.load(std::memory_order_acquire) != 0;
}

bool AudioPreviewStreamer::IsFinished() const
{
    return mImpl->mFinished.load(std::memory_order_acquire) != 0;
}

bool AudioPreviewStreamer::IsStopRequested() const
{
    return mImpl->mStopRequested.load(std::memory_order_acquire) != 0;
}

bool AudioPreviewStreamer::IsNewStreamReady() const
{
    return mImpl->mNewStream.load(std::memory_order_acquire) != kNoNewStream;
}

int AudioPreviewStreamer::GetHeldStreamCount() const
{
    return (mImpl->mActive.load() != nullptr ? 1 : 0) + (mImpl->mPending.load() != nullptr ? 1 : 0) +
           (mImpl->mFinishedStream.load() != nullptr ? 1 : 0);
}

int AudioPreviewStreamer::GetBufferedSampleCount() const
{
    // Only this thread deletes streams: either pointer stays valid here.
    const bool waiting = mImpl->mNewStream.load(std::memory_order_acquire) != kNoNewStream;
    const PreviewStream* next = (waiting ? mImpl->mPending : mImpl->mActive).load(std::memory_order_acquire);
    return next != nullptr ? next->GetReadyCount() : 0;
}

int AudioPreviewStreamer::GetRunningThreadCount() const
{
    int count = 0;
    for (const auto& thread : mImpl->mThreads)
        count += thread->isThreadRunning() ? 1 : 0;
    return count;
}

bool AudioPreviewStreamer::IsAcceptedUrl(const std::string& inUrl)
{
    std::size_t schemeEnd = 0;
    for (const char* scheme : {"http://", "https://"})
    {
        const std::string_view prefix(scheme);
        if (inUrl.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), inUrl.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            schemeEnd = prefix.size();
    }
    if (schemeEnd == 0 || inUrl[schemeEnd] == '/')
        return false;
    return std::none_of(inUrl.begin(), inUrl.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

} // namespace Vorlake::WrapperLib
