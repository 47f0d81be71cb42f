// The performance recorder of one plug-in instance, as its producers (the
// engine mixer on the audio threads, the editor's OpenGL context on the render
// thread, scope timers) and the remote console see it.
#pragma once

#include <juce_opengl/juce_opengl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace Vorlake::JuceVorlakeLib::Performance
{

// One processed audio block: seven 4-byte fields.
struct AudioProcessingStats
{
    float mTotalMs = 0.0f; // the whole block, ms
    float mMainSlotUsPerSample = 0.0f;
    float mSlotAUsPerSample = 0.0f;
    float mSlotBUsPerSample = 0.0f;
    float mFourthSlotUsPerSample = 0.0f;
    std::uint16_t mBlockSize = 0; // samples
    std::uint16_t mExtra = 0;     // carried, never read by the recorder
    float mSampleRate = 0.0f;     // Hz
};
static_assert(sizeof(AudioProcessingStats) == 28, "seven 4-byte fields");

using RenderStatistics = juce::OpenGLContext::Statistics;
static_assert(sizeof(RenderStatistics) == 28, "seven 4-byte fields");

// Minimum, maximum and mean of each field of a record read as a float.
struct StatisticsSummary
{
    float mMinimum[7] = {};
    float mMaximum[7] = {};
    float mMean[7] = {};
};

struct DumpOptions
{
    bool includeAudio = true;
    bool includeRender = true;
    bool includeNamedDataPoints = true;
    bool preferLiveBuffers = false;
    bool clearAfterDump = true;
};

class IPerformanceManager
{
public:
    static constexpr std::size_t kRingCapacity = 4096;
    static constexpr std::size_t kRenderBufferCapacity = 100;

    virtual void EnableStatistics(bool inEnabled) = 0;
    // Whether producers should push: the recorder is active and its sampling thread runs.
    virtual bool IsRunning() const = 0;
    // Audio thread: never allocates, locks or logs. False when the ring is full.
    virtual bool PushAudioStatistics(const AudioProcessingStats& inStats) = 0;
    virtual StatisticsSummary GetAudioStatisticsSummary() const = 0;
    virtual std::size_t GetAudioBufferCapacity() const = 0;
    // The newest min(inMaximum, size) records of the live buffer, oldest first;
    // returns the live buffer's size.
    virtual std::size_t CopyLastAudioStatistics(AudioProcessingStats* outStats, std::size_t inMaximum) const = 0;
    virtual bool IsThreadRunning() const = 0;
    // Render thread: never allocates, locks or logs. The first frame the GPU
    // drew becomes "First onscreen paint" with the next drain or dump. False
    // when the ring is full.
    virtual bool PushRenderStatistics(const RenderStatistics& inStats) = 0;
    virtual StatisticsSummary GetRenderStatisticsSummary() const = 0;
    // The whole live render buffer, oldest first (room for
    // kRenderBufferCapacity records); returns its size.
    virtual std::size_t CopyRenderStatistics(RenderStatistics* outStats) const = 0;
    // Only the first two characters of the unit are kept.
    virtual void SetNamedDataPoint(const char* inName, const char* inUnit, float inValue) = 0;
    // The unit comes back by value: the point may be cleared by another thread.
    virtual bool GetNamedDataPoint(const char* inName, std::string& outUnit, float& outValue) const = 0;
    virtual void ClearNamedDataPoints() = 0;
    // Working-set size and peak working-set size in bytes; false (both 0) when unknown.
    virtual bool GetMemoryUsage(std::pair<std::size_t, std::size_t>& outUsage) const = 0;
    virtual void StartRecording(const char* inName) = 0;
    virtual void StopRecording() = 0;
    // Writes the report to the file (through a temporary file renamed over it),
    // or logs it when the name is null or empty. False when the file could not
    // be written.
    virtual bool Dump(const char* inFileName, const DumpOptions& inOptions) = 0;
    virtual ~IPerformanceManager() = default;
    // The sampling thread's work: drain the rings, then the summaries.
    virtual void Collect() = 0;
    virtual void ComputeStatistics() = 0;
};

} // namespace Vorlake::JuceVorlakeLib::Performance
