// The audio preview streamer against MP3 files served from 127.0.0.1: mixing into
// each output layout, stop and release, switching addresses, refused and failed
// addresses, and the audio and message threads running at once.
#include "ParamsTestSupport.h"
#include "preview_test_support.h"

#include "VorlakeProcessor/AudioPreviewStreamer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using Vorlake::WrapperLib::AudioPreviewStreamer;

namespace
{

constexpr float kBed = 0.25f; // what the engines left in the output before the preview

class PreviewStreamer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The loopback server must be reached directly.
        ::unsetenv("http_proxy");
        sToneA = previewtest::MakeToneMp3("toneA", 440.0, 660.0);
        sToneB = previewtest::MakeToneMp3("toneB", 330.0, 550.0);
        sLongTone = previewtest::MakeToneMp3("long", 220.0, 880.0, 8);
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(previewtest::WorkFolder(), ignored);
    }

    void SetUp() override
    {
        ASSERT_FALSE(sToneA.empty() || sToneB.empty())
            << "could not encode the test MP3 files: the lame encoder is missing (scripts/setup.sh installs it)";
        mServer.Serve("/a.mp3", {200, "audio/mpeg", previewtest::ReadFile(sToneA), false});
        mServer.Serve("/long.mp3", {200, "audio/mpeg", previewtest::ReadFile(sLongTone), false});
        mServer.Serve("/b.mp3", {200, "audio/mpeg", previewtest::ReadFile(sToneB), false});
        mServer.Serve("/stall.mp3", {200, "audio/mpeg", previewtest::ReadFile(sToneA), true});
        previewtest::LoopbackHttpServer::Answer cut{200, "audio/mpeg", previewtest::ReadFile(sToneA), false};
        cut.mCutAfter = static_cast<long>(cut.mBody.size() * 6 / 10);
        mServer.Serve("/cut.mp3", cut);
        mServer.Serve("/page.html", {200, "text/html", "<html><body>preview list</body></html>", false});
    }

    // Runs one block over an output holding kBed everywhere.
    static juce::AudioBuffer<float> Block(AudioPreviewStreamer& ioStreamer, int inChannels, int inSamples)
    {
        juce::AudioBuffer<float> out(inChannels, inSamples);
        for (int c = 0; c < inChannels; ++c)
            juce::FloatVectorOperations::fill(out.getWritePointer(c), kBed, inSamples);
        ioStreamer.MixInto(out.getArrayOfWritePointers(), inChannels, inSamples);
        return out;
    }

    // Checks a block against kBed plus inGain times the reference from inOffset on.
    static void ExpectPreview(const juce::AudioBuffer<float>& inOut, const juce::AudioBuffer<float>& inReference,
                              int inOffset, float inGain)
    {
        for (int c = 0; c < inOut.getNumChannels(); ++c)
            for (int i = 0; i < inOut.getNumSamples(); ++i)
            {
                const float left = inReference.getSample(0, inOffset + i);
                const float right = inReference.getSample(1, inOffset + i);
                float expected = kBed;
                if (inOut.getNumChannels() == 1)
                    expected += inGain * 0.5f * (left + right);
                else if (c < 2)
                    expected += inGain * (c == 0 ? left : right);
                ASSERT_NEAR(inOut.getSample(c, i), expected, 1e-6f)
                    << "channel " << c << " of " << inOut.getNumChannels() << ", sample " << inOffset + i;
            }
    }

    // Waits until the stream the next block plays has decoded inCount samples
    // ahead: opening a preview returns before any audio is decoded.
    static void WaitUntilBuffered(const AudioPreviewStreamer& inStreamer, int inCount)
    {
        WaitFor([&] { return inStreamer.GetBufferedSampleCount() >= inCount; });
        ASSERT_GE(inStreamer.GetBufferedSampleCount(), inCount) << "the stream did not decode that far";
    }
    template <typename Condition>
    static void WaitFor(Condition inCondition)
    {
        // The bound only ends a failing test; the wait ends on the condition.
        for (int poll = 0; poll < 3000 && !inCondition(); ++poll)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    static void ExpectUntouched(const juce::AudioBuffer<float>& inOut)
    {
        juce::AudioBuffer<float> silence(2, inOut.getNumSamples());
        silence.clear();
        ExpectPreview(inOut, silence, 0, 0.0f);
    }

    static inline std::filesystem::path sToneA;
    static inline std::filesystem::path sToneB;
    static inline std::filesystem::path sLongTone;
    previewtest::LoopbackHttpServer mServer;
};

TEST_F(PreviewStreamer, AddsTheServedPreviewToEachOutputLayout)
{
    const juce::AudioBuffer<float> reference = previewtest::DecodeMp3(sToneA);
    struct Case
    {
        int mChannels;
        int mBlock;
        int mBlocks;
    };
    // Mono (average), stereo, four channels (only 0 and 1 carry the preview), and
    // blocks from one sample to far beyond a usual host block.
    for (const Case& layout :
         {Case{2, 128, 20}, Case{1, 128, 20}, Case{4, 128, 20}, Case{2, 1, 3000}, Case{2, 5000, 2}})
    {
        SCOPED_TRACE(testing::Message() << layout.mChannels << " channels, blocks of " << layout.mBlock);
        // Past the encoder's leading silence, so the preview really sounds.
        ASSERT_GT(reference.getMagnitude(1, 0, layout.mBlock * layout.mBlocks), 0.1f);
        AudioPreviewStreamer streamer;
        streamer.SetUrl(mServer.Url("/a.mp3"));
        streamer.Play(true);
        EXPECT_TRUE(streamer.IsNewStreamReady());
        EXPECT_FALSE(streamer.IsStopRequested());
        WaitUntilBuffered(streamer, layout.mBlock * layout.mBlocks);
        for (int b = 0; b < layout.mBlocks; ++b)
            ExpectPreview(Block(streamer, layout.mChannels, layout.mBlock), reference, b * layout.mBlock, 1.0f);
        EXPECT_TRUE(streamer.IsPlaying());
        EXPECT_FALSE(streamer.IsFinished());
        EXPECT_FALSE(streamer.IsNewStreamReady());
    }
}

TEST_F(PreviewStreamer, PlaysALongStreamToItsEndSampleForSample)
{
    // Several times the read-ahead: the reader keeps decoding the network stream
    // (whose frames cross its buffer edges) as the audio thread consumes it.
    const juce::AudioBuffer<float> reference = previewtest::DecodeMp3(sLongTone);
    ASSERT_GT(reference.getNumSamples(), 3 * AudioPreviewStreamer::kReadAheadSamples);
    AudioPreviewStreamer streamer;
    streamer.SetUrl(mServer.Url("/long.mp3"));
    streamer.Play(true);
    Block(streamer, 2, 0);
    constexpr int kBlock = 20000;
    for (int offset = 0; offset + kBlock <= reference.getNumSamples(); offset += kBlock)
    {
        SCOPED_TRACE(offset);
        WaitUntilBuffered(streamer, kBlock);
        ExpectPreview(Block(streamer, 2, kBlock), reference, offset, 1.0f);
    }
}

TEST_F(PreviewStreamer, StopSilencesTheNextBlockAndTheHousekeepingReleasesTheStream)
{
    AudioPreviewStreamer streamer;
    streamer.SetUrl(mServer.Url("/a.mp3"));
    EXPECT_EQ(streamer.GetRunningThreadCount(), 0) << "threads start with the first stream";
    streamer.Play(true);
    Block(streamer, 2, 256);
    EXPECT_EQ(streamer.GetHeldStreamCount(), 1);
    EXPECT_EQ(streamer.GetRunningThreadCount(), 1);
    EXPECT_TRUE(streamer.ReleaseStreams()) << "a playing stream keeps the timer running";

    streamer.Play(false);
    EXPECT_TRUE(streamer.IsStopRequested());
    ExpectUntouched(Block(streamer, 2, 256));
    EXPECT_FALSE(streamer.IsStopRequested());
    EXPECT_FALSE(streamer.IsPlaying());
    EXPECT_TRUE(streamer.IsFinished());

    EXPECT_FALSE(streamer.ReleaseStreams()) << "the timer stops once the finished stream is released";
    EXPECT_FALSE(streamer.IsFinished());
    EXPECT_EQ(streamer.GetHeldStreamCount(), 0);
    EXPECT_EQ(streamer.GetRunningThreadCount(), 0);

    // Playing again after the release starts from the beginning.
    streamer.Play(true);
    WaitUntilBuffered(streamer, 256);
    ExpectPreview(Block(streamer, 2, 256), previewtest::DecodeMp3(sToneA), 0, 1.0f);
}

TEST_F(PreviewStreamer, ReleasingAStoppedStreamClosesItsConnection)
{
    // The server sends half of the file and then goes silent: the stream's reader
    // is left waiting on the network when the preview is stopped.
    AudioPreviewStreamer streamer;
    streamer.SetUrl(mServer.Url("/stall.mp3"));
    streamer.Play(true);
    ASSERT_TRUE(streamer.IsNewStreamReady());
    WaitUntilBuffered(streamer, 512);
    ExpectPreview(Block(streamer, 2, 512), previewtest::DecodeMp3(sToneA), 0, 1.0f);
    streamer.Play(false);
    Block(streamer, 2, 512);
    // The server has sent all it sends: the reader runs into the silence.
    WaitFor([&] { return mServer.StallReached(); });
    ASSERT_TRUE(mServer.StallReached());
    EXPECT_FALSE(streamer.ReleaseStreams());
    EXPECT_EQ(streamer.GetHeldStreamCount(), 0);
    WaitFor([&] { return mServer.StalledConnectionClosedByClient(); });
    EXPECT_TRUE(mServer.StalledConnectionClosedByClient());
}

TEST_F(PreviewStreamer, ConnectionLostMidwayPlaysWhatArrivedThenSilence)
{
    // The server closes the connection after 60 % of the file: the reader must see
    // the end of the stream (not spin on it), and stop and release must return.
    const juce::AudioBuffer<float> reference = previewtest::DecodeMp3(sToneA);
    AudioPreviewStreamer streamer;
    streamer.SetUrl(mServer.Url("/cut.mp3"));
    streamer.Play(true);
    ASSERT_TRUE(streamer.IsNewStreamReady());
    WaitUntilBuffered(streamer, 4096);
    ExpectPreview(Block(streamer, 2, 4096), reference, 0, 1.0f);
    // The reader passes the cut (at 60 % of the second) and decodes the rest as
    // silence.
    WaitUntilBuffered(streamer, 9 * 4096);
    for (int b = 1; b < 9; ++b)
        Block(streamer, 2, 4096);
    ExpectUntouched(Block(streamer, 2, 4096));
    EXPECT_TRUE(streamer.IsPlaying());
    streamer.Play(false);
    Block(streamer, 2, 128);
    EXPECT_FALSE(streamer.ReleaseStreams());
    EXPECT_EQ(streamer.GetHeldStreamCount(), 0);
    EXPECT_EQ(streamer.GetRunningThreadCount(), 0);
}

TEST_F(PreviewStreamer, NewAddressWhilePlayingSwitchesAtOnceWithoutFade)
{
    const juce::AudioBuffer<float> toneA = previewtest::DecodeMp3(sToneA);
    const juce::AudioBuffer<float> toneB = previewtest::DecodeMp3(sToneB);
    AudioPreviewStreamer streamer;
    streamer.SetUrl(mServer.Url("/a.mp3"));
    streamer.SetUrl(mServer.Url("/a.mp3"));
    EXPECT_EQ(mServer.RequestCount("/a.mp3"), 0) << "setting an address does not open it while nothing plays";
    streamer.Play(true);
    WaitUntilBuffered(streamer, 3 * 128);
    for (int b = 0; b < 3; ++b)
        ExpectPreview(Block(streamer, 2, 128), toneA, b * 128, 1.0f);

    streamer.SetUrl(mServer.Url("/a.mp3"));
    EXPECT_EQ(mServer.RequestCount("/a.mp3"), 1) << "the same address is not reopened";
    streamer.SetUrl(mServer.Url("/b.mp3"));
    EXPECT_EQ(mServer.RequestCount("/b.mp3"), 1);
    EXPECT_TRUE(streamer.IsNewStreamReady());
    WaitUntilBuffered(streamer, 4 * 128);
    for (int b = 0; b < 3; ++b)
        ExpectPreview(Block(streamer, 2, 128), toneB, b * 128, 1.0f);

    EXPECT_EQ(streamer.GetHeldStreamCount(), 2) << "the previous stream waits for the housekeeping";
    EXPECT_EQ(streamer.GetRunningThreadCount(), 2);
    EXPECT_TRUE(streamer.ReleaseStreams());
    EXPECT_EQ(streamer.GetHeldStreamCount(), 1);
    EXPECT_EQ(streamer.GetRunningThreadCount(), 1);
    ExpectPreview(Block(streamer, 2, 128), toneB, 3 * 128, 1.0f);
}

TEST_F(PreviewStreamer, SecondOpenBeforeTheSwitchReplacesTheFirst)
{
    AudioPreviewStreamer streamer;
    streamer.SetUrl(mServer.Url("/a.mp3"));
    streamer.Play(true);
    streamer.SetUrl(mServer.Url("/b.mp3"));
    streamer.Play(true);
    EXPECT_EQ(streamer.GetHeldStreamCount(), 1) << "the stream that never played is deleted at once";
    WaitUntilBuffered(streamer, 128);
    ExpectPreview(Block(streamer, 2, 128), previewtest::DecodeMp3(sToneB), 0, 1.0f);
}

TEST_F(PreviewStreamer, AddressesThatGiveNoAudioEndAsAStopRequest)
{
    // A port nobody listens on.
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a.mp3";
    ::close(closed);

    struct Case
    {
        std::string mUrl;
        std::string mLogLine; // empty: no log line
    };
    const Case cases[] = {
        {mServer.Url("/page.html"),
         "Cannot read audio stream from url " + mServer.Url("/page.html") + " | Error code: 200"},
        {mServer.Url("/missing.mp3"),
         "Cannot read audio stream from url " + mServer.Url("/missing.mp3") + " | Error code: 404"},
        {unreachable, ""},
        // Local files and other schemes are refused before anything is opened,
        // even when the file is a playable MP3.
        {"file://" + sToneA.string(), "Audio preview url refused"},
        {sToneA.string(), "Audio preview url refused"},
        {"ftp://127.0.0.1/a.mp3", "Audio preview url refused"},
        {mServer.Url("/a.mp3 HTTP/1.0\r\nX-Injected: 1\r\n"), "Audio preview url refused"},
        {"", "Audio preview url refused"},
    };
    for (const Case& failing : cases)
    {
        SCOPED_TRACE(failing.mUrl);
        paramstest::LogLines log;
        AudioPreviewStreamer streamer;
        streamer.SetUrl(failing.mUrl);
        streamer.Play(true);
        EXPECT_TRUE(streamer.IsStopRequested());
        EXPECT_FALSE(streamer.IsNewStreamReady());
        if (failing.mLogLine.empty())
            EXPECT_EQ(log.Lines().size(), 0u) << log.All();
        else
        {
            EXPECT_EQ(log.Count(failing.mLogLine), 1u) << log.All();
            EXPECT_EQ(log.Count("web"), 1u) << log.All();
        }
        ExpectUntouched(Block(streamer, 2, 128));
        EXPECT_FALSE(streamer.IsStopRequested());
        EXPECT_FALSE(streamer.IsPlaying());
        EXPECT_FALSE(streamer.IsFinished());
        EXPECT_EQ(streamer.GetHeldStreamCount(), 0);
    }
    EXPECT_EQ(mServer.RequestCount("/a.mp3"), 0) << "no refused address reached the server";
}

TEST_F(PreviewStreamer, AcceptsOnlyWellFormedHttpAddresses)
{
    for (const char* accepted : {"http://127.0.0.1/a.mp3", "https://example.invalid/p.mp3", "HTTP://host:8080/x"})
        EXPECT_TRUE(AudioPreviewStreamer::IsAcceptedUrl(accepted)) << accepted;
    for (const char* refused :
         {"", "http://", "https://", "http:///a.mp3", "file:///tmp/a.mp3", "ftp://host/a.mp3", "/tmp/a.mp3",
          "httpx://host/a", "http://host/a b", "http://host/a\r\nX: 1", "http://host/\x7f"})
        EXPECT_FALSE(AudioPreviewStreamer::IsAcceptedUrl(refused)) << refused;
}

TEST_F(PreviewStreamer, StopWhileNothingPlaysOnlySetsTheFlag)
{
    AudioPreviewStreamer streamer;
    streamer.Play(false);
    EXPECT_TRUE(streamer.IsStopRequested());
    ExpectUntouched(Block(streamer, 2, 64));
    EXPECT_FALSE(streamer.IsStopRequested());
    EXPECT_FALSE(streamer.IsFinished());
    EXPECT_FALSE(streamer.IsPlaying());
    EXPECT_FALSE(streamer.ReleaseStreams()) << "nothing held: the timer may stop";
    streamer.MixInto(nullptr, 0, 0);
}

TEST_F(PreviewStreamer, AudioAndMessageThreadsRunTogether)
{
    // The audio thread mixes without pause while the message thread opens,
    // switches, stops and releases streams: every hand-over between the two must
    // hold (the sanitizer builds watch for use after free and races).
    AudioPreviewStreamer streamer;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        juce::AudioBuffer<float> out(2, 128);
        while (running)
        {
            out.clear();
            streamer.MixInto(out.getArrayOfWritePointers(), 2, 128);
            ++blocks;
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 12; ++round)
    {
        streamer.SetUrl(mServer.Url(round % 2 == 0 ? "/a.mp3" : "/b.mp3"));
        streamer.Play(true);
        if (round % 3 == 0)
            streamer.Play(true); // reopens before the audio thread switched
        streamer.ReleaseStreams();
        if (round % 4 == 3)
        {
            streamer.Play(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        streamer.ReleaseStreams();
    }
    streamer.Play(false);
    const int seen = blocks;
    while (blocks < seen + 3)
        std::this_thread::yield();
    running = false;
    audio.join();
    for (int tick = 0; tick < 3 && streamer.ReleaseStreams(); ++tick)
        Block(streamer, 2, 16);
    EXPECT_EQ(streamer.GetHeldStreamCount(), 0);
    EXPECT_EQ(streamer.GetRunningThreadCount(), 0);
}

} // namespace
