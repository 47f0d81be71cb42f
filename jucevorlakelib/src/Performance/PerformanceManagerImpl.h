// The performance recorder: lock-free rings filled by the audio and render
// threads, drained by one process-wide sampling thread into live buffers (one
// second of audio blocks, the last 100 frames) and, between a start and a
// stop, into recordings; named data points; the JSON report.
#pragma once

#include "Performance/IPerformanceManager.h"

#include <boost/circular_buffer.hpp>
#include <boost/lockfree/spsc_queue.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Performance
{

// Steady-clock time taken while the module initialises.
class ModuleLoadTime
{
public:
    static std::int64_t GetNanoseconds();
    // Seconds from the module's load to now.
    static double GetSecondsSinceLoad();
};

struct NamedDataPoint
{
    std::array<char, 2> mUnit{}; // not terminated
    std::uint16_t mCount = 0;    // held at 65535
    float mValue = 0.0f;
};

// What a report holds apart from its date: the test name, the named data
// points, the peak memory and the chosen audio and render sources.
struct ReportContent
{
    std::string mTestName;
    std::vector<std::pair<std::string, NamedDataPoint>> mNamedDataPoints;
    bool mHasPeakMemory = false;
    double mPeakMemoryMB = 0.0;
    std::vector<AudioProcessingStats> mAudio;
    std::vector<RenderStatistics> mRender;
};

// The report text (UTF-8, LF line ends) for the options; the date is given
// as "%Y%m%d-%H%M%S".
std::string BuildPerformanceReport(const ReportContent& inContent, const DumpOptions& inOptions,
                                   const std::string& inDate);

class PerformanceManagerImpl : public IPerformanceManager
{
public:
    static constexpr std::size_t kRecordingReserve = 1048576;
    static constexpr std::size_t kInitialAudioBufferCapacity = 100;

    // Shared: drained by the process's sampling thread "PerformanceManagers".
    // Manual: only by the owner's own calls of Collect and ComputeStatistics
    // (tests that need to know when records move).
    enum class Sampling
    {
        Shared,
        Manual
    };

    explicit PerformanceManagerImpl(Sampling inSampling = Sampling::Shared);
    ~PerformanceManagerImpl() override;
    // Frees the shared sampling thread; only when no recorder is left (the
    // module's unloading).
    static void ReleaseSamplingThread();
    PerformanceManagerImpl(const PerformanceManagerImpl&) = delete;
    PerformanceManagerImpl& operator=(const PerformanceManagerImpl&) = delete;

    void EnableStatistics(bool inEnabled) override;
    bool IsRunning() const override;
    bool PushAudioStatistics(const AudioProcessingStats& inStats) override;
    StatisticsSummary GetAudioStatisticsSummary() const override;
    std::size_t GetAudioBufferCapacity() const override;
    std::size_t CopyLastAudioStatistics(AudioProcessingStats* outStats, std::size_t inMaximum) const override;
    bool IsThreadRunning() const override;
    bool PushRenderStatistics(const RenderStatistics& inStats) override;
    StatisticsSummary GetRenderStatisticsSummary() const override;
    std::size_t CopyRenderStatistics(RenderStatistics* outStats) const override;
    void SetNamedDataPoint(const char* inName, const char* inUnit, float inValue) override;
    bool GetNamedDataPoint(const char* inName, std::string& outUnit, float& outValue) const override;
    void ClearNamedDataPoints() override;
    bool GetMemoryUsage(std::pair<std::size_t, std::size_t>& outUsage) const override;
    void StartRecording(const char* inName) override;
    void StopRecording() override;
    bool Dump(const char* inFileName, const DumpOptions& inOptions) override;
    void Collect() override;
    void ComputeStatistics() override;

    // The recordings' sizes (tests and the console's diagnostics).
    std::size_t GetAudioRecordingSize() const;
    std::size_t GetRenderRecordingSize() const;

private:
    template <class Record>
    using Ring = boost::lockfree::spsc_queue<Record, boost::lockfree::capacity<kRingCapacity>>;

    ReportContent TakeReportContent(const DumpOptions& inOptions) const;

    const Sampling mSampling;
    mutable std::recursive_mutex mLock;
    bool mStatisticsEnabled = false;
    bool mActive = true;
    std::string mCurrentRecordingName;
    std::string mLastRecordingName;

    Ring<AudioProcessingStats> mAudioRing;
    boost::circular_buffer<AudioProcessingStats> mLiveAudio{kInitialAudioBufferCapacity};
    StatisticsSummary mAudioSummary;
    std::vector<AudioProcessingStats> mAudioRecording;

    Ring<RenderStatistics> mRenderRing;
    boost::circular_buffer<RenderStatistics> mLiveRender{kRenderBufferCapacity};
    StatisticsSummary mRenderSummary;
    std::vector<RenderStatistics> mRenderRecording;

    // Takes the first painted frame's time, set by the render thread, into the
    // named data points (under the lock).
    void PublishFirstPaint();

    // Render thread only.
    std::atomic<bool> mFirstPaintPending{true};
    // Seconds from the module's load to the first painted frame; negative
    // until the render thread sets it, and again once published.
    std::atomic<double> mFirstPaintSeconds{-1.0};
    std::unordered_map<std::string, NamedDataPoint> mNamedDataPoints;
};

} // namespace Vorlake::JuceVorlakeLib::Performance
