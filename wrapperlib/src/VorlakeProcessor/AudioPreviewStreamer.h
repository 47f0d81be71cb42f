// Plays an MP3 audio preview, read from an http or https address, on top of the
// plug-in's own output.
//
// Threads: SetUrl, Play, ReleaseStreams and the destructor run on the message
// thread; MixInto runs on the host's audio thread. Each stream is read and decoded
// on its own time-slice thread ("Streaming Thread" / "Streaming Temp Thread") into a
// lock-free read-ahead buffer, so the audio thread only copies samples that are
// already there: it never waits for the network, takes no lock and allocates
// nothing. The two sides meet only through atomic flags and the exchange of the
// stream pointers, which MixInto alone performs.
#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace Vorlake::WrapperLib
{

class AudioPreviewStreamer
{
public:
    // Samples each stream decodes ahead of the audio thread, per channel.
    static constexpr int kReadAheadSamples = 100000;
    // Connection time-out of the address, milliseconds.
    static constexpr int kConnectionTimeoutMs = 5000;

    AudioPreviewStreamer();
    // Cancels the network reads, deletes every stream and stops both threads.
    // The audio thread must no longer call MixInto.
    ~AudioPreviewStreamer();
    AudioPreviewStreamer(const AudioPreviewStreamer&) = delete;
    AudioPreviewStreamer& operator=(const AudioPreviewStreamer&) = delete;

    // -- Message thread ------------------------------------------------------
    // Stores a different address; while a preview plays it is reopened at once.
    void SetUrl(const std::string& inUrl);
    const std::string& GetUrl() const;

    // True: opens the stored address and hands the stream to the next audio block,
    // which switches to it at full gain. When the address is refused, cannot be
    // opened or is not MP3 audio, a stop is requested instead. False: requests
    // the stop (the next block plays at gain 0 and reports finished).
    void Play(bool inStart);

    // The housekeeping of the controller's 50 ms timer: deletes the previous stream
    // once no switch is waiting, and the finished stream. Returns whether a stream
    // is still held or waiting to be switched in (false: the timer may stop).
    bool ReleaseStreams();

    // -- Audio thread ----------------------------------------------------------
    // Adds the active preview to the output: channels 0 and 1 get the preview's
    // left and right channel, a single channel gets their average; further
    // channels are untouched. Null channel pointers are skipped.
    void MixInto(float* const* ioChannels, int inChannelCount, int inSampleCount) noexcept;

    // -- State ----------------------------------------------------------------
    bool IsPlaying() const;
    bool IsFinished() const;
    bool IsStopRequested() const;
    bool IsNewStreamReady() const;
    // Streams held (active, previous and finished) and stream threads running;
    // message thread.
    int GetHeldStreamCount() const;
    // Samples decoded and not yet played of the stream the next block plays
    // (the one waiting to be switched in, else the active one; 0 without one);
    // message thread.
    int GetBufferedSampleCount() const;
    int GetRunningThreadCount() const;

    // Whether an address may be opened: an http or https address with a host and
    // without spaces or control characters. The address comes from preset and
    // browser data, not from the user: any other scheme (a file: address, say)
    // would have the plug-in read local files or devices on that data's word.
    static bool IsAcceptedUrl(const std::string& inUrl);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// The owner's housekeeping of a streamer on the message thread: every 50 ms
// the streams that are done with are released; the timer stops itself once
// nothing is held any more.
class AudioPreviewHousekeeping final : public juce::Timer
{
public:
    static constexpr int kPeriodMs = 50;

    explicit AudioPreviewHousekeeping(AudioPreviewStreamer& ioStreamer) : mStreamer(ioStreamer) {}
    void timerCallback() override
    {
        if (!mStreamer.ReleaseStreams())
            stopTimer();
    }

private:
    AudioPreviewStreamer& mStreamer;
};

} // namespace Vorlake::WrapperLib
