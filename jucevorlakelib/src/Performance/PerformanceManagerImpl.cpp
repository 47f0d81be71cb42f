/*
 * Turns timing records pushed by the audio and render threads into live buffers, recordings,
 * summaries and a JSON report. Pushing only touches a ring; the rest happens later in Collect,
 * ComputeStatistics and Dump, which take the recorder's recursive lock. A shared recorder
 * registers with one background thread, which makes those first two calls for it, while a manual
 * one waits for its owner. Locks are taken in the order registry, then recorder, so a recorder
 * must not be created or destroyed by a thread that holds a recorder's lock.
 */
#include "Performance/PerformanceManagerImpl.h"

#include "basictools/KeptObject.h"
#include "basictools/Log.h"
#include "basictools/XmlTools.h"
#include "platform/win32/Win32.h"

#include <juce_core/juce_core.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <sstream>

namespace Vorlake::JuceVorlakeLib::Performance
{
namespace
{

constexpr const char* kCategory = "performance";

// Nanoseconds on the steady clock, which never runs backwards. Its epoch is arbitrary, so only
// differences between two readings mean anything.
std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const std::int64_t sModuleLoadTime = SteadyNow();

// The one sampling thread of the process: drains every registered recorder
// every millisecond. It only try-locks the registry, so that a recorder's
// destructor can stop it while holding the registry's mutex.
class PerformanceManagersThread : public juce::Thread
{
public:
    PerformanceManagersThread() : juce::Thread("PerformanceManagers") {}
    ~PerformanceManagersThread() override { stopThread(-1); }

    // The first recorder starts the thread. run() may find the registry still locked by this call;
    // its try_lock then fails and it tries again a millisecond later.
    void Add(IPerformanceManager* inManager)
    {
        std::lock_guard<std::mutex> lock(mRegistryMutex);
        mRegistry.push_back(inManager);
        if (mRegistry.size() == 1)
            startThread();
    }

    // Waits for a pass in progress, since the pass holds the same mutex while it uses the
    // pointers. Once the lock is taken, the pointer is erased before any later pass can read it.
    // Removing the last recorder also joins the thread: -1 means to wait without a time limit,
    // which ends because run() never blocks on this mutex.
    void Remove(IPerformanceManager* inManager)
    {
        std::lock_guard<std::mutex> lock(mRegistryMutex);
        mRegistry.erase(std::remove(mRegistry.begin(), mRegistry.end(), inManager), mRegistry.end());
        if (mRegistry.empty())
            stopThread(-1);
    }

    bool IsRunningFlagSet() const { return mRunning.load(std::memory_order_acquire); }

    void run() override
    {
        mRunning.store(true, std::memory_order_release);
        while (!threadShouldExit())
        {
            // A failed try skips this pass only. The records stay in their rings until the next
            // one.
            if (mRegistryMutex.try_lock())
            {
                // The registry stays locked through the whole loop, which keeps each pointer
                // alive: a recorder's destructor cannot get past Remove meanwhile.
                for (IPerformanceManager* manager : mRegistry)
                {
                    manager->Collect();
                    const std::int64_t now = SteadyNow();
                    if (now >= mNextStatisticsTime)
                    {
                        // With a period of 0 the next time equals now, so the test above holds for
                        // each recorder in each pass and the summaries follow every Collect.
                        mNextStatisticsTime = now + static_cast<std::int64_t>(mPeriodMs) * 1000000;
                        manager->ComputeStatistics();
                    }
                }
                mRegistryMutex.unlock();
            }
            juce::Thread::sleep(1);
        }
        mRunning.store(false, std::memory_order_release);
    }

private:
    std::atomic<bool> mRunning{false};
    std::mutex mRegistryMutex;
    std::vector<IPerformanceManager*> mRegistry;
    int mPeriodMs = 0;
    std::int64_t mNextStatisticsTime = 0;
};

// Not a static: a host may release its last instance from a static
// destructor of its own at process exit, after the module's statics went. The
// module frees it when it is unloaded with no instance left.
PerformanceManagersThread& SamplingThread()
{
    return KeptObject<PerformanceManagersThread>();
}

// Created with the module, as the thread's registry is.
const bool sThreadCreated = (SamplingThread(), true);

// Views a record as seven floats by copying its 28 bytes, which avoids reading it through a
// pointer of another type. The assertion checks the size only: reordering a record's members still
// compiles but changes which summary index each value lands in.
template <class Record>
void ReadFields(const Record& inRecord, float (&outFields)[7])
{
    static_assert(sizeof(Record) == sizeof(outFields));
    std::memcpy(outFields, &inRecord, sizeof(outFields));
}

// Computes minimum, maximum and mean for the first inFieldCount fields, with one walk over the
// buffer per field. An empty buffer returns early and leaves the earlier summary in place, and
// fields from inFieldCount on are not written.
template <class Buffer>
void Summarise(const Buffer& inBuffer, int inFieldCount, StatisticsSummary& ioSummary)
{
    if (inBuffer.empty())
        return;
    for (int field = 0; field < inFieldCount; ++field)
    {
        float mean = 0.0f;
        float minimum = std::numeric_limits<float>::max();
        // The negated max() is the lowest float. numeric_limits::min() would be the smallest
        // positive normal value and would hide negative maxima.
        float maximum = -std::numeric_limits<float>::max();
        float k = 0.0f;
        for (const auto& record : inBuffer)
        {
            float fields[7];
            ReadFields(record, fields);
            const float x = fields[field];
            // Running mean, with k the number of values already seen. For 2, 4, 9 it goes 2, then
            // (1*2+4)/2 = 3, then (2*3+9)/3 = 5.
            mean = (k * mean + x) / (k + 1.0f);
            minimum = std::min(minimum, x);
            maximum = std::max(maximum, x);
            k += 1.0f;
        }
        ioSummary.mMinimum[field] = minimum;
        ioSummary.mMaximum[field] = maximum;
        ioSummary.mMean[field] = mean;
    }
}

// Drains a ring into the live buffer and, while recording, the recording
// (whose room is reserved on its first record). Returns the number drained.
template <class Ring, class Record>
std::size_t Drain(Ring& ioRing, boost::circular_buffer<Record>& ioLive, std::vector<Record>* ioRecording,
                  Record& outNewest)
{
    // The ring allows a single consumer at a time; Collect, the one caller, ensures that by
    // holding the recorder's lock. outNewest is written only when something was popped, so it may
    // be read only if the result is above 0.
    std::size_t drained = 0;
    Record record;
    while (ioRing.pop(record))
    {
        if (ioRecording != nullptr)
        {
            // A capacity of 0 means the vector has never held a record. Later recordings skip the
            // reservation because clear() keeps the memory.
            if (ioRecording->capacity() == 0)
                ioRecording->reserve(PerformanceManagerImpl::kRecordingReserve);
            ioRecording->push_back(record);
        }
        // When the live buffer is full, this overwrites its oldest record.
        ioLive.push_back(record);
        outNewest = record;
        ++drained;
    }
    // True from 1048576 records on, when the reserved room is used up and the next push_back has
    // to move the whole recording.
    if (ioRecording != nullptr && ioRecording->size() > PerformanceManagerImpl::kRecordingReserve - 1)
        CLog::Write(kCategory, kLogWarning,
                    "Reserve size was reached for recording. Recording is too long and will cause a reallocation.");
    return drained;
}

// Returns the text with its surrounding quotes and escapes. Bytes that are not valid UTF-8 are
// replaced instead of making dump throw.
std::string Quoted(const std::string& inText)
{
    // Names come from outside (a recording name typed on the console): the
    // report stays valid JSON whatever they hold.
    return nlohmann::json(inText).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A value that is not finite (a render record's missing GPU time) is written
// as null: the stream's nan or inf would leave a report that no JSON reader
// can open, though it was written as a success.
void WriteFloat(std::ostringstream& ioOut, double inValue)
{
    if (std::isfinite(inValue))
        ioOut << static_cast<float>(inValue);
    else
        ioOut << "null";
}

// Builds the list of data points in one stream. The caller writes the enclosing JSON to that same
// stream through Stream(), so the order of calls is the order of the text.
class ReportWriter
{
public:
    // inValues goes in unquoted and must already be JSON: numbers or null separated by commas, or
    // nothing for an empty list.
    void Point(const std::string& inName, const std::string& inUnit, const std::string& inValues)
    {
        // The comma goes before each point except the first, as JSON allows none after the last.
        // Callers can thus leave out any group of points.
        if (mPoints++ > 0)
            mOut << ',';
        mOut << "            {\n";
        mOut << "              \"name\": " << Quoted(inName) << ",\n";
        mOut << "              \"unit\": " << Quoted(inUnit) << ",\n";
        mOut << "              \"values\":[" << inValues << "]\n";
        mOut << "            }\n";
    }
    std::ostringstream& Stream() { return mOut; }

private:
    std::ostringstream mOut;
    int mPoints = 0;
};

// Joins one field of all the records, for example "1.5,null,2". No records give an empty string,
// which Point turns into an empty array.
template <class Records, class Field>
std::string FloatList(const Records& inRecords, Field inField)
{
    std::ostringstream out;
    bool first = true;
    for (const auto& record : inRecords)
    {
        if (!first)
            out << ',';
        first = false;
        WriteFloat(out, inField(record));
    }
    return out.str();
}

// The unit has no terminator when both characters are used, so the length is worked out here:
// {'m','s'} gives 2, {'s',0} gives 1 and {0,0} gives 0.
std::string UnitText(const std::array<char, 2>& inUnit)
{
    return std::string(inUnit.data(), inUnit[0] == '\0' ? 0 : inUnit[1] == '\0' ? 1 : 2);
}

std::string LocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

// -- ModuleLoadTime -----------------------------------------------------------------------------

std::int64_t ModuleLoadTime::GetNanoseconds()
{
    return sModuleLoadTime;
}

double ModuleLoadTime::GetSecondsSinceLoad()
{
    return static_cast<double>(SteadyNow() - sModuleLoadTime) * 1e-9;
}

// -- Report -------------------------------------------------------------------------------------

std::string BuildPerformanceReport(const ReportContent& inContent, const DumpOptions& inOptions,
                                   const std::string& inDate)
{
    ReportWriter report;
    std::ostringstream& out = report.Stream();
    out << "{\n";
    out << "  \"testSuites\": [\n";
    out << "    {\n";
    out << "      \"name\": \"KYV V\",\n";
    out << "      \"date\": " << Quoted(inDate) << ",\n";
    out << "      \"tests\": [\n";
    out << "        {\n";
    out << "          \"name\": " << Quoted(inContent.mTestName.empty() ? "Unnamed" : inContent.mTestName) << ",\n";
    out << "          \"dataPoints\": [\n";
    if (inOptions.includeNamedDataPoints)
    {
        // These points come from an unordered map, so their order in the report is not fixed.
        for (const auto& [name, point] : inContent.mNamedDataPoints)
        {
            std::ostringstream value;
            WriteFloat(value, point.mValue);
            report.Point(name, UnitText(point.mUnit), value.str());
        }
        if (inContent.mHasPeakMemory)
        {
            std::ostringstream value;
            WriteFloat(value, inContent.mPeakMemoryMB);
            report.Point("Peak memory", "MB", value.str());
        }
    }
    const auto& audio = inContent.mAudio;
    if (inOptions.includeAudio && !audio.empty())
    {
        report.Point("AudioProcessing:total time", "ms",
                     FloatList(audio, [](const AudioProcessingStats& inStats) { return inStats.mTotalMs; }));
        // One block size shared by all records is written once: 512, 512, 512 becomes [512], while
        // 512, 256 becomes [512,256]. A reader must therefore accept a list shorter than the other
        // audio lists. The call to front() relies on the check for empty audio above.
        const bool sameSize = std::all_of(audio.begin(), audio.end(), [&](const AudioProcessingStats& inStats) {
            return inStats.mBlockSize == audio.front().mBlockSize;
        });
        std::ostringstream sizes;
        for (std::size_t i = 0; i < (sameSize ? 1 : audio.size()); ++i)
            sizes << (i > 0 ? "," : "") << audio[i].mBlockSize;
        report.Point("AudioProcessing:NumSamples", "count", sizes.str());
        report.Point("AudioProcessing:MainSlot", "us/sample", FloatList(audio, [](const AudioProcessingStats& inStats) {
                         return inStats.mMainSlotUsPerSample;
                     }));
        report.Point("AudioProcessing:SlotA", "us/sample",
                     FloatList(audio, [](const AudioProcessingStats& inStats) { return inStats.mSlotAUsPerSample; }));
        report.Point("AudioProcessing:SlotB", "us/sample",
                     FloatList(audio, [](const AudioProcessingStats& inStats) { return inStats.mSlotBUsPerSample; }));
    }
    // Unlike the audio points, these are written even without records, each then having an empty
    // values array.
    if (inOptions.includeRender)
    {
        const auto& render = inContent.mRender;
        report.Point("RenderFrame", "ms",
                     FloatList(render, [](const RenderStatistics& inStats) { return inStats.frame; }));
        report.Point("RenderFrame::MessageManagerLock", "ms",
                     FloatList(render, [](const RenderStatistics& inStats) { return inStats.messageManagerLock; }));
        report.Point("RenderFrame::Repaint", "ms",
                     FloatList(render, [](const RenderStatistics& inStats) { return inStats.repaint; }));
        report.Point("RenderFrame::RenderOpenGL", "ms",
                     FloatList(render, [](const RenderStatistics& inStats) { return inStats.renderOpenGL; }));
        report.Point("RenderFrame::SwapBuffers", "ms",
                     FloatList(render, [](const RenderStatistics& inStats) { return inStats.swapBuffers; }));
        report.Point("GPU", "ms", FloatList(render, [](const RenderStatistics& inStats) { return inStats.gpu; }));
    }
    out << "          ]\n";
    out << "        }\n";
    out << "      ]\n";
    out << "    }\n";
    out << "  ]\n";
    out << "}\n";
    return out.str();
}

// -- PerformanceManagerImpl -----------------------------------------------------------------------

PerformanceManagerImpl::PerformanceManagerImpl(Sampling inSampling) : mSampling(inSampling)
{
    if (mSampling == Sampling::Shared)
        SamplingThread().Add(this);
}

void PerformanceManagerImpl::ReleaseSamplingThread()
{
    ReleaseKeptObject<PerformanceManagersThread>();
}

// Unregistering in the body comes before any member is destroyed, so a pass that is still running
// finds the lock, rings and buffers intact.
PerformanceManagerImpl::~PerformanceManagerImpl()
{
    // After this no pass of the sampling thread reaches this recorder.
    if (mSampling == Sampling::Shared)
        SamplingThread().Remove(this);
}

// Switching off stops further updates but keeps the last summaries, which the getters go on
// returning.
void PerformanceManagerImpl::EnableStatistics(bool inEnabled)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mStatisticsEnabled = inEnabled;
}

// The flag belongs to the shared thread, so a manual recorder also reports whether that thread
// runs for others.
bool PerformanceManagerImpl::IsRunning() const
{
    return mActive && SamplingThread().IsRunningFlagSet();
}

// Takes no lock and does not wait. A full ring makes it return false and the record is dropped.
// The ring allows one producer, so only one thread at a time may push audio records.
bool PerformanceManagerImpl::PushAudioStatistics(const AudioProcessingStats& inStats)
{
    return mAudioRing.push(inStats);
}

StatisticsSummary PerformanceManagerImpl::GetAudioStatisticsSummary() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mAudioSummary;
}

std::size_t PerformanceManagerImpl::GetAudioBufferCapacity() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mLiveAudio.capacity();
}

// Copies the newest records, oldest of them first, but returns how many are held, not how many
// were copied. With 80 held and a maximum of 30, it copies indices 50 to 79 and returns 80. A null
// outStats just asks for the size.
std::size_t PerformanceManagerImpl::CopyLastAudioStatistics(AudioProcessingStats* outStats, std::size_t inMaximum) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const std::size_t size = mLiveAudio.size();
    const std::size_t count = std::min(inMaximum, size);
    if (outStats != nullptr)
        std::copy(mLiveAudio.end() - static_cast<std::ptrdiff_t>(count), mLiveAudio.end(), outStats);
    return size;
}

bool PerformanceManagerImpl::IsThreadRunning() const
{
    return SamplingThread().IsRunningFlagSet();
}

// The first record with a usable GPU time, neither 0 nor NaN, counts as the first paint. Relaxed
// order is enough for the pending flag since only the render thread touches it. Like the audio
// ring, this one takes a single producer and returns false when full.
bool PerformanceManagerImpl::PushRenderStatistics(const RenderStatistics& inStats)
{
    if (mFirstPaintPending.load(std::memory_order_relaxed) && inStats.gpu != 0.0f && !std::isnan(inStats.gpu))
    {
        mFirstPaintPending.store(false, std::memory_order_relaxed);
        // The time waits here for the next sampling pass or dump to publish
        // it: taking the recorder's lock on the render thread would make each
        // frame wait while the sampling thread or a dump holds it.
        mFirstPaintSeconds.store(ModuleLoadTime::GetSecondsSinceLoad(), std::memory_order_release);
    }
    return mRenderRing.push(inStats);
}

void PerformanceManagerImpl::PublishFirstPaint()
{
    // The exchange reads the time and resets it to -1 in one step, so the value is published once
    // however many passes and dumps follow.
    const double seconds = mFirstPaintSeconds.exchange(-1.0, std::memory_order_acq_rel);
    // This locks mLock again while Collect or Dump already holds it, which is why the mutex is
    // recursive.
    if (seconds >= 0.0)
        SetNamedDataPoint("First onscreen paint", "s", static_cast<float>(seconds));
}

StatisticsSummary PerformanceManagerImpl::GetRenderStatisticsSummary() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mRenderSummary;
}

// There is no size limit to pass, so outStats needs room for the full capacity of the live render
// buffer. Null asks for the current count, which can change before a second call.
std::size_t PerformanceManagerImpl::CopyRenderStatistics(RenderStatistics* outStats) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (outStats != nullptr)
        std::copy(mLiveRender.begin(), mLiveRender.end(), outStats);
    return mLiveRender.size();
}

// Creates the point or overwrites its value and unit. Only the first two characters of the unit
// are kept, so "count" would be stored as "co".
void PerformanceManagerImpl::SetNamedDataPoint(const char* inName, const char* inUnit, float inValue)
{
    if (inName == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    NamedDataPoint& point = mNamedDataPoints[inName];
    point.mUnit = {};
    if (inUnit != nullptr)
        for (std::size_t i = 0; i < point.mUnit.size() && inUnit[i] != '\0'; ++i)
            point.mUnit[i] = inUnit[i];
    point.mValue = inValue;
    // The count stops at 65535 instead of wrapping to 0, because GetNamedDataPoint treats a count
    // of 0 as not set.
    if (point.mCount < std::numeric_limits<std::uint16_t>::max())
        ++point.mCount;
}

// When the name is null or unknown, it returns false and leaves both outputs as they were.
bool PerformanceManagerImpl::GetNamedDataPoint(const char* inName, std::string& outUnit, float& outValue) const
{
    if (inName == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mNamedDataPoints.find(inName);
    if (found == mNamedDataPoints.end())
        return false;
    outUnit = UnitText(found->second.mUnit);
    outValue = found->second.mValue;
    return found->second.mCount != 0;
}

// A first paint time that was already published does not come back after this, since its pending
// flag is not set again.
void PerformanceManagerImpl::ClearNamedDataPoints()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mNamedDataPoints.clear();
}

// Gives the current and the peak working set of the whole process, in bytes, or zeros on failure.
// It takes no lock as it uses no member.
bool PerformanceManagerImpl::GetMemoryUsage(std::pair<std::size_t, std::size_t>& outUsage) const
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    {
        outUsage = {0, 0};
        return false;
    }
    outUsage = {counters.WorkingSetSize, counters.PeakWorkingSetSize};
    return true;
}

// A non-empty current name is what marks a recording as active, so a null or empty name leaves
// Collect filling only the live buffers. Records belong to a recording by when they are drained,
// not by when they were pushed.
void PerformanceManagerImpl::StartRecording(const char* inName)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mCurrentRecordingName.empty())
        CLog::Write(
            kCategory, kLogWarning,
            "Starting a new recording while another was active. Discarding previous with name:", mCurrentRecordingName);
    // clear() keeps the reserved room.
    mAudioRecording.clear();
    mRenderRecording.clear();
    mLastRecordingName.clear();
    mCurrentRecordingName = inName != nullptr ? inName : "";
}

// The recorded data stays for Dump, until a dump clears it or the next start does. The name moves
// to mLastRecordingName, which becomes the test name in the report.
void PerformanceManagerImpl::StopRecording()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mCurrentRecordingName.empty())
        CLog::Write(kCategory, kLogWarning, "Stopped recording, but no recording was started.");
    mLastRecordingName = mCurrentRecordingName;
    mCurrentRecordingName.clear();
}

// Takes no lock itself; the caller must hold mLock, as Dump does, so that all parts come from the
// same moment.
ReportContent PerformanceManagerImpl::TakeReportContent(const DumpOptions& inOptions) const
{
    ReportContent content;
    content.mTestName = mLastRecordingName;
    if (inOptions.includeNamedDataPoints)
    {
        content.mNamedDataPoints.assign(mNamedDataPoints.begin(), mNamedDataPoints.end());
        std::pair<std::size_t, std::size_t> usage;
        if (GetMemoryUsage(usage))
        {
            content.mHasPeakMemory = true;
            // Bytes to units of 1048576: a peak of 268435456 gives 256.
            content.mPeakMemoryMB = static_cast<double>(usage.second) / 1048576.0;
        }
    }
    // One non-empty recording is enough to take both lists from the recordings, so a report never
    // mixes recorded audio with live render data.
    const bool useRecordings = !inOptions.preferLiveBuffers && (!mAudioRecording.empty() || !mRenderRecording.empty());
    if (useRecordings)
    {
        if (inOptions.includeAudio)
            content.mAudio = mAudioRecording;
        if (inOptions.includeRender)
            content.mRender = mRenderRecording;
    }
    else
    {
        if (inOptions.includeAudio)
            content.mAudio.assign(mLiveAudio.begin(), mLiveAudio.end());
        if (inOptions.includeRender)
            content.mRender.assign(mLiveRender.begin(), mLiveRender.end());
    }
    return content;
}

// The lock is held while the report is built and written, so no pass can change or drain anything
// meanwhile. New records wait in the rings, and pushes fail once those are full. A null or empty
// file name sends the report to the log.
bool PerformanceManagerImpl::Dump(const char* inFileName, const DumpOptions& inOptions)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    PublishFirstPaint();
    const std::string report = BuildPerformanceReport(TakeReportContent(inOptions), inOptions, LocalDate());
    if (inFileName != nullptr && inFileName[0] != '\0')
    {
        // Through the atomic writer: a failed write never leaves a cut report
        // in place of an earlier one, and its temporary file is one of its own
        // (a link planted at a fixed temporary name is never written through).
        const bool written = WriteFileAtomically(std::filesystem::u8path(inFileName), report);
        if (!written)
        {
            CLog::Write(kCategory, kLogError, "Failed to open file for write:", inFileName);
            // Nothing is cleared: the data can still be dumped elsewhere.
            return false;
        }
    }
    else
        CLog::Write(kCategory, kLogNotice, "Stats dump:\n", report);
    // Live buffers and named points are kept. A recording still in progress keeps its name and
    // continues from empty.
    if (inOptions.clearAfterDump)
    {
        mAudioRecording.clear();
        mRenderRecording.clear();
        mLastRecordingName.clear();
    }
    return true;
}

void PerformanceManagerImpl::Collect()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    PublishFirstPaint();
    const bool recording = !mCurrentRecordingName.empty();
    AudioProcessingStats newestAudio;
    if (Drain(mAudioRing, mLiveAudio, recording ? &mAudioRecording : nullptr, newestAudio) > 0)
    {
        // One second of blocks. A record without a block size or a sample rate
        // says nothing about that: the buffer keeps its capacity (a rate under
        // 1 Hz would make it 0 and drop every live record, a NaN rate's
        // conversion is undefined).
        const float rate = newestAudio.mSampleRate;
        // The upper bound keeps the conversion to unsigned defined. As a float, the largest
        // unsigned value rounds up to 4294967296, so the comparison has to be strict.
        if (newestAudio.mBlockSize > 0 && std::isfinite(rate) && rate >= 1.0f &&
            rate < static_cast<float>(std::numeric_limits<unsigned>::max()))
        {
            // Integer division: 48000 Hz with blocks of 512 gives 93 records. Resizing only on a
            // change avoids a new allocation in each pass.
            const std::size_t capacity = static_cast<unsigned>(rate) / newestAudio.mBlockSize;
            if (capacity != mLiveAudio.capacity())
                mLiveAudio.rset_capacity(capacity); // keeps the newest records
        }
    }
    RenderStatistics newestRender;
    Drain(mRenderRing, mLiveRender, recording ? &mRenderRecording : nullptr, newestRender);
}

// Does nothing until EnableStatistics(true), as statistics start switched off. Audio uses five of
// the seven fields, so the last two entries of its summary are never filled in here.
void PerformanceManagerImpl::ComputeStatistics()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mStatisticsEnabled)
        return;
    Summarise(mLiveAudio, 5, mAudioSummary);
    Summarise(mLiveRender, 7, mRenderSummary);
}

std::size_t PerformanceManagerImpl::GetAudioRecordingSize() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mAudioRecording.size();
}

std::size_t PerformanceManagerImpl::GetRenderRecordingSize() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mRenderRecording.size();
}

} // namespace Vorlake::JuceVorlakeLib::Performance
