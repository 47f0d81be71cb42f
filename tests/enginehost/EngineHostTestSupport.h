// Shared pieces of the engine-host tests: collected log lines, host process
// records with their own channel buffers, and renders over host block patterns.
#pragma once

#include "../basictools/LogTestSupport.h"
#include "VorlakeProcessor/PlugInHandler.h"
#include "tests/support/FixtureEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enginehosttest
{
namespace WL = Vorlake::WrapperLib;
namespace VP = Vorlake::Processor;
using kyvtest::BlockRecord;
using kyvtest::FixtureConfig;
using kyvtest::FixtureFactory;
using kyvtest::FixtureJournal;
using kyvtest::FixtureProcessor;

// Turns logging on for its lifetime and collects every line; standard output
// is captured too (the rebufferizer's channel checks print there).
class LogLines
{
public:
    LogLines()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        for (const char* category : {"process", "external", "init", "parameters", "internal", "midi", "timing", ""})
            log->SetCategoryLevel(category, kLogDebug);
        log->SetOutputListener(&mCollector);
    }
    ~LogLines() { CLog::GetInstance()->SetOutputListener(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> Lines() { return mCollector.Lines(); }
    // Lines that contain the text.
    std::size_t Count(const std::string& inText)
    {
        std::size_t count = 0;
        for (const std::string& line : Lines())
            if (line.find(inText) != std::string::npos)
                ++count;
        return count;
    }
    // The first line that contains the text, or an empty text.
    std::string Find(const std::string& inText)
    {
        for (const std::string& line : Lines())
            if (line.find(inText) != std::string::npos)
                return line;
        return {};
    }
    std::string Stdout() const { return mCout.Text(); }

private:
    kyvtest::FreshLogger mFresh;
    kyvtest::CoutCapture mCout;
    kyvtest::LineCollector mCollector;
};

// A host process record with its own channel buffers (up to 8192 samples).
class HostRecord
{
public:
    static constexpr int kCapacity = 8192;

    explicit HostRecord(int inInputs = 2, int inOutputs = 2, int inFeedback = 1)
        : mIn(static_cast<std::size_t>(inInputs), std::vector<float>(kCapacity)),
          mOut(static_cast<std::size_t>(inOutputs), std::vector<float>(kCapacity)),
          mFeedback(static_cast<std::size_t>(inFeedback), std::vector<float>(kCapacity))
    {
        for (auto& channel : mIn)
            mInPointers.push_back(channel.data());
        for (auto& channel : mOut)
            mOutPointers.push_back(channel.data());
        for (auto& channel : mFeedback)
            mFeedbackPointers.push_back(channel.data());
        mData.mInputs = mInPointers.data();
        mData.mInputChannelCount = inInputs;
        mData.mOutputs = mOutPointers.data();
        mData.mOutputChannelCount = inOutputs;
        mData.mDataOutputs = mFeedbackPointers.data();
        mData.mDataOutputCount = inFeedback;
        mData.mSampleRate = 48000.0f;
    }

    // Starts a host block of inSamples: lists emptied, outputs poisoned.
    void Begin(int inSamples)
    {
        mData.ClearLists();
        mData.mSampleCount = inSamples;
        for (auto& channel : mOut)
            std::fill(channel.begin(), channel.end(), -999.0f);
    }

    WL::ProcessDataWithBuffers mData;
    std::vector<std::vector<float>> mIn;
    std::vector<std::vector<float>> mOut;
    std::vector<std::vector<float>> mFeedback;

private:
    std::vector<const float*> mInPointers;
    std::vector<float*> mOutPointers;
    std::vector<float*> mFeedbackPointers;
};

// One MIDI event at an absolute sample position of a render.
struct TimedEvent
{
    int mPosition;
    std::uint8_t mStatus;
    std::uint8_t mData1;
    std::uint8_t mData2;
};

// Renders inTotal samples through the handler in host blocks of the pattern
// (repeated); the input is inSignal on every input channel. Returns channel 0
// of the output and, when asked, the feedback channel.
inline std::vector<float> Render(WL::PlugInHandler& ioHandler, HostRecord& ioHost, const std::vector<float>& inSignal,
                                 const std::vector<int>& inPattern, const std::vector<TimedEvent>& inEvents,
                                 int inTotal, std::vector<float>* outFeedback = nullptr,
                                 std::vector<float>* outRight = nullptr)
{
    std::vector<float> output;
    int position = 0;
    for (std::size_t k = 0; position < inTotal; ++k)
    {
        const int samples = std::min(inPattern[k % inPattern.size()], inTotal - position);
        ioHost.Begin(samples);
        for (auto& channel : ioHost.mIn)
            for (int i = 0; i < samples; ++i)
                channel[static_cast<std::size_t>(i)] = inSignal[static_cast<std::size_t>(position + i)];
        for (const TimedEvent& event : inEvents)
            if (event.mPosition >= position && event.mPosition < position + samples)
                ioHost.mData.AddMidiInput({event.mStatus, event.mData1, event.mData2, 0, event.mPosition - position,
                                           VP::kMidiEventKindShort});
        EXPECT_TRUE(ioHandler.Process(ioHost.mData));
        output.insert(output.end(), ioHost.mOut[0].begin(), ioHost.mOut[0].begin() + samples);
        if (outRight != nullptr && ioHost.mOut.size() > 1)
            outRight->insert(outRight->end(), ioHost.mOut[1].begin(), ioHost.mOut[1].begin() + samples);
        if (outFeedback != nullptr && !ioHost.mFeedback.empty())
            outFeedback->insert(outFeedback->end(), ioHost.mFeedback[0].begin(), ioHost.mFeedback[0].begin() + samples);
        position += samples;
    }
    return output;
}

} // namespace enginehosttest
