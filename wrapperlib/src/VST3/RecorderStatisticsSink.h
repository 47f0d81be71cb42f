// The mixer's per-block statistics handed to the controller's performance
// recorder: the mixer's record becomes the recorder's, field by field.
#pragma once

#include "Performance/IPerformanceManager.h"
#include "VorlakeProcessor/PlugInsMixer.h"

namespace Vorlake::WrapperLib
{

class RecorderStatisticsSink final : public StatisticsSink
{
public:
    explicit RecorderStatisticsSink(JuceVorlakeLib::Performance::IPerformanceManager& inRecorder)
        : mRecorder(inRecorder)
    {
    }

    bool enabled() const override { return mRecorder.IsRunning(); }

    // Audio thread: a copy and the recorder's lock-free push.
    bool push(const Record& inRecord) override
    {
        JuceVorlakeLib::Performance::AudioProcessingStats stats;
        stats.mTotalMs = inRecord.mElapsedMilliseconds;
        stats.mMainSlotUsPerSample = inRecord.mMicrosecondsPerSample[0];
        stats.mSlotAUsPerSample = inRecord.mMicrosecondsPerSample[1];
        stats.mSlotBUsPerSample = inRecord.mMicrosecondsPerSample[2];
        stats.mFourthSlotUsPerSample = inRecord.mMicrosecondsPerSample[3];
        stats.mBlockSize = inRecord.mSampleCount;
        stats.mExtra = inRecord.mInputBusCount;
        stats.mSampleRate = inRecord.mSampleRate;
        return mRecorder.PushAudioStatistics(stats);
    }

private:
    JuceVorlakeLib::Performance::IPerformanceManager& mRecorder;
};

} // namespace Vorlake::WrapperLib
