// The performance recorder of a plug-in instance: what its rings hold, what
// Collect moves into the live buffers and recordings, the summaries, the named
// data points and the report a developer reads.
#include "Performance/PerformanceManagerImpl.h"
#include "Performance/ScopedTimer.h"
#include "basictools/Log.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace Vorlake::JuceVorlakeLib::Performance;
namespace fs = std::filesystem;

namespace
{

// Drives the recorder through its public calls: records are pushed into rings, moved on by
// Collect, then read back from the live buffers, summaries, named data points or a parsed JSON
// report. Most tests build it with Manual sampling, so nothing leaves a ring until the test calls
// Collect and the counts are exact; the last two let the recorder's own thread drain and therefore
// poll with a deadline. Helpers make records, capture the log, own a scratch folder and turn a
// dump into JSON. A recording takes only what is collected while it is open, so the order start,
// push, Collect, stop matters.
AudioProcessingStats Block(std::uint16_t inSize, float inRate = 48000.0f, float inTotalMs = 1.0f)
{
    AudioProcessingStats stats;
    stats.mTotalMs = inTotalMs;
    // Twice the total, so a summary that mixed up the two fields would give a different mean.
    stats.mMainSlotUsPerSample = inTotalMs * 2.0f;
    stats.mBlockSize = inSize;
    stats.mSampleRate = inRate;
    return stats;
}

// Sets only the whole frame's time and the GPU's; a GPU time of zero stands for a frame the GPU
// did not draw.
RenderStatistics Frame(float inFrameMs, float inGpuMs)
{
    RenderStatistics stats;
    stats.frame = inFrameMs;
    stats.gpu = inGpuMs;
    return stats;
}

// Captures log output for as long as it lives. It registers itself as the log's listener, so two
// of them must not overlap. Tests declare it before the recorder, which makes it outlive the
// recorder.
class LogLines : public CLog::Output
{
public:
    LogLines()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("performance", kLogDebug);
        log->SetOutputListener(this);
    }
    ~LogLines() override
    {
        // Detach first: the log was given a raw pointer to this object, whose mutex and text are
        // destroyed right after this body.
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false, false);
    }
    // Appends without a separator, so tests search the text for fragments instead of comparing
    // whole lines. The lock covers lines logged from another thread while a test reads.
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText += inLine;
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText;
    }

private:
    std::mutex mMutex;
    std::string mText;
};

// A scratch directory that exists as long as the object. Files in it must be read before the
// object leaves scope.
class Folder
{
public:
    Folder()
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        // Process id and counter keep parallel test processes and several folders in one test
        // apart: process 4242 gets performance-4242-0, then performance-4242-1.
        mPath = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                ("performance-" + std::to_string(::getpid()) + "-" + std::to_string(sCount++));
        // Process ids are reused, so a directory left by a run that ended early may bear the same
        // name; tests that count files need an empty one.
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~Folder() { fs::remove_all(mPath); }
    const fs::path& Path() const { return mPath; }

private:
    static inline int sCount = 0;
    fs::path mPath;
};

// Binary mode keeps the bytes as written, which the layout checks depend on. A file that cannot be
// opened yields an empty string, not an error.
std::string ReadText(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The report's data points by name.
nlohmann::json DataPoints(const nlohmann::json& inReport)
{
    // A name that occurs twice keeps its last point, so the size of the result counts distinct
    // names.
    nlohmann::json byName = nlohmann::json::object();
    for (const auto& point : inReport["testSuites"][0]["tests"][0]["dataPoints"])
        byName[point["name"].get<std::string>()] = point;
    return byName;
}

// Dumps to a file and parses it before the folder is removed. The default options also clear the
// recording, so a test that wants to read it twice must pass clearAfterDump = false. If no file
// was written, the parse of the empty text throws and the test fails.
nlohmann::json DumpAndRead(PerformanceManagerImpl& ioRecorder, const DumpOptions& inOptions = {})
{
    Folder folder;
    const fs::path file = folder.Path() / "report.json";
    EXPECT_TRUE(ioRecorder.Dump(file.string().c_str(), inOptions));
    return nlohmann::json::parse(ReadText(file));
}

using Manual = PerformanceManagerImpl::Sampling;

// A recording of one audio block under the name.
void RecordOneBlock(PerformanceManagerImpl& ioRecorder, const char* inName)
{
    ioRecorder.StartRecording(inName);
    // One block is enough to make a recording non-empty. With Manual sampling it stays in the ring
    // until the next line moves it, while the recording is still open.
    ioRecorder.PushAudioStatistics(Block(512));
    ioRecorder.Collect();
    ioRecorder.StopRecording();
}

} // namespace

TEST(PerformanceRecorder, RingsHold4096RecordsAndRefuseTheNext)
{
    PerformanceManagerImpl recorder(Manual::Manual);
    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_TRUE(recorder.PushAudioStatistics(Block(512))) << i;
        ASSERT_TRUE(recorder.PushRenderStatistics(Frame(1.0f, 0.0f))) << i;
    }
    // A full ring refuses the new record and reports it by the return value; the 4096 already
    // queued are untouched. Audio and render each have their own ring, since both took 4096.
    EXPECT_FALSE(recorder.PushAudioStatistics(Block(512)));
    EXPECT_FALSE(recorder.PushRenderStatistics(Frame(1.0f, 0.0f)));
    // A drain makes room again; the live render buffer keeps the last 100 frames.
    recorder.Collect();
    EXPECT_TRUE(recorder.PushAudioStatistics(Block(512)));
    // CopyRenderStatistics takes no length, so the caller's array has to hold the full capacity.
    std::vector<RenderStatistics> frames(IPerformanceManager::kRenderBufferCapacity);
    EXPECT_EQ(recorder.CopyRenderStatistics(frames.data()), 100u);
}

TEST(PerformanceRecorder, PushesNeitherAllocateNorLock)
{
    PerformanceManagerImpl recorder(Manual::Manual);
    // Created after the recorder, so what the constructor allocates is not counted, and limited to
    // this thread, the one that pushes.
    kyv::testing::AllocationCounter counter(kyv::testing::AllocationCounter::Threads::ThisThread);
    // The first frame the GPU drew among them.
    for (int i = 0; i < 1000; ++i)
    {
        recorder.PushAudioStatistics(Block(256));
        // Frame 10 takes the path that notes the first paint, so that path is held to zero
        // allocations too. 1000 records fit in a ring of 4096, so none is refused.
        recorder.PushRenderStatistics(Frame(2.0f, i == 10 ? 1.0f : 0.0f));
    }
    // Read before Collect and the data point lookup, which are free to allocate.
    EXPECT_EQ(counter.Allocations(), 0u);
    recorder.Collect();
    std::string unit;
    float value = 0.0f;
    EXPECT_TRUE(recorder.GetNamedDataPoint("First onscreen paint", unit, value));
}

TEST(PerformanceRecorder, LiveAudioBufferHoldsOneSecondOfBlocks)
{
    PerformanceManagerImpl recorder(Manual::Manual);
    // The capacity used until a record tells the block size and sample rate.
    EXPECT_EQ(recorder.GetAudioBufferCapacity(), 100u);
    for (int i = 0; i < 10; ++i)
        recorder.PushAudioStatistics(Block(512, 48000.0f, float(i)));
    recorder.Collect();
    // 48000 / 512 = 93.75 blocks a second, cut down to 93.
    EXPECT_EQ(recorder.GetAudioBufferCapacity(), 93u);

    // A record without a block size (or a sample rate) says nothing about one
    // second: the capacity stays, nothing divides by zero.
    for (const AudioProcessingStats& odd : {Block(0), Block(512, 0.0f), Block(512, std::nanf(""))})
    {
        // Each odd record is collected alone, so the check after it shows the effect of that
        // record. NaN needs its own case because every ordered comparison with it is false, so a
        // test such as "rate <= 0" would let it through.
        recorder.PushAudioStatistics(odd);
        recorder.Collect();
        EXPECT_EQ(recorder.GetAudioBufferCapacity(), 93u);
    }

    // A smaller capacity keeps the newest records, oldest first.
    for (int i = 0; i < 3; ++i)
        recorder.PushAudioStatistics(Block(24000, 48000.0f, 100.0f + float(i)));
    // 48000 / 24000 = 2, so the buffer shrinks from 93 to 2 in this drain. Of the totals 100, 101
    // and 102, only 101 and 102 remain.
    recorder.Collect();
    EXPECT_EQ(recorder.GetAudioBufferCapacity(), 2u);
    AudioProcessingStats last[2];
    EXPECT_EQ(recorder.CopyLastAudioStatistics(last, 2), 2u);
    EXPECT_EQ(last[0].mTotalMs, 101.0f);
    EXPECT_EQ(last[1].mTotalMs, 102.0f);
}

TEST(PerformanceRecorder, SummariesOnlyWhileEnabled)
{
    PerformanceManagerImpl recorder(Manual::Manual);
    for (float total : {1.0f, 2.0f, 6.0f})
        recorder.PushAudioStatistics(Block(512, 48000.0f, total));
    recorder.PushRenderStatistics(Frame(4.0f, 1.0f));
    recorder.PushRenderStatistics(Frame(8.0f, 3.0f));
    recorder.Collect();
    // While disabled this call leaves the summary at zero, although the live buffers already hold
    // records.
    recorder.ComputeStatistics();
    EXPECT_EQ(recorder.GetAudioStatisticsSummary().mMaximum[0], 0.0f);

    // Enabling needs no new records: the next computation works on what was collected before.
    recorder.EnableStatistics(true);
    recorder.ComputeStatistics();
    const StatisticsSummary audio = recorder.GetAudioStatisticsSummary();
    EXPECT_FLOAT_EQ(audio.mMinimum[0], 1.0f);
    EXPECT_FLOAT_EQ(audio.mMaximum[0], 6.0f);
    // Index 0 is the total time: (1 + 2 + 6) / 3 = 3. Index 1 is the main slot at twice that: (2 +
    // 4 + 12) / 3 = 6.
    EXPECT_FLOAT_EQ(audio.mMean[0], 3.0f);
    EXPECT_FLOAT_EQ(audio.mMean[1], 6.0f);
    // The block size and sample rate fields are never summarised.
    EXPECT_EQ(audio.mMaximum[5], 0.0f);
    EXPECT_EQ(audio.mMaximum[6], 0.0f);
    const StatisticsSummary render = recorder.GetRenderStatisticsSummary();
    // Index 1 is the frame time here, (4 + 8) / 2 = 6, and index 6 the GPU time, with 1 and 3 as
    // its ends.
    EXPECT_FLOAT_EQ(render.mMean[1], 6.0f);
    EXPECT_FLOAT_EQ(render.mMinimum[6], 1.0f);
    EXPECT_FLOAT_EQ(render.mMaximum[6], 3.0f);
}

TEST(PerformanceRecorder, NamedDataPoints)
{
    PerformanceManagerImpl recorder(Manual::Manual);
    std::string unit;
    float value = 0.0f;
    // An unknown name is reported by the return value, so a caller must check it before using unit
    // or value.
    EXPECT_FALSE(recorder.GetNamedDataPoint("Audio Engine Creation", unit, value));
    recorder.SetNamedDataPoint("Audio Engine Creation", "ms", 12.5f);
    ASSERT_TRUE(recorder.GetNamedDataPoint("Audio Engine Creation", unit, value));
    EXPECT_EQ(unit, "ms");
    EXPECT_EQ(value, 12.5f);
    // Units keep their first two characters.
    recorder.SetNamedDataPoint("Long unit", "seconds", 1.0f);
    ASSERT_TRUE(recorder.GetNamedDataPoint("Long unit", unit, value));
    EXPECT_EQ(unit, "se");
    recorder.SetNamedDataPoint("Short unit", "s", 2.0f);
    ASSERT_TRUE(recorder.GetNamedDataPoint("Short unit", unit, value));
    EXPECT_EQ(unit, "s");
    // The unit came back by value: clearing cannot pull it from under the caller.
    recorder.ClearNamedDataPoints();
    EXPECT_EQ(unit, "s");
    EXPECT_FALSE(recorder.GetNamedDataPoint("Short unit", unit, value));

    {
        // The timer stores its data point when it is destroyed, so it needs this inner scope to
        // end before the lookup.
        ScopedTimer timer("Preset Load", &recorder, kLogDebug);
    }
    ASSERT_TRUE(recorder.GetNamedDataPoint("Preset Load", unit, value));
    EXPECT_EQ(unit, "ms");
    // An empty scope may measure as zero, hence no strict comparison.
    EXPECT_GE(value, 0.0f);
    // A null recorder is allowed: the timer lives to the end of the test and has nowhere to store
    // its result.
    ScopedTimer withoutRecorder("Nowhere", nullptr, kLogDebug);
}

TEST(PerformanceRecorder, FirstOnscreenPaintIsTheFirstFrameTheGpuDrew)
{
    PerformanceManagerImpl recorder(Manual::Manual);
    std::string unit;
    float value = 0.0f;
    recorder.PushRenderStatistics(Frame(3.0f, 0.0f));
    // Neither a zero nor a NaN GPU time counts as drawn, so both frames leave the point unset.
    recorder.PushRenderStatistics(Frame(3.0f, std::nanf("")));
    recorder.Collect();
    EXPECT_FALSE(recorder.GetNamedDataPoint("First onscreen paint", unit, value));
    recorder.PushRenderStatistics(Frame(3.0f, 0.5f));
    // The render thread only notes the time; the next drain records it.
    EXPECT_FALSE(recorder.GetNamedDataPoint("First onscreen paint", unit, value));
    recorder.Collect();
    ASSERT_TRUE(recorder.GetNamedDataPoint("First onscreen paint", unit, value));
    EXPECT_EQ(unit, "s");
    const float first = value;
    EXPECT_GT(first, 0.0f);
    // Long enough that a time taken again for the second drawn frame would differ from the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    recorder.PushRenderStatistics(Frame(3.0f, 0.5f));
    recorder.Collect();
    ASSERT_TRUE(recorder.GetNamedDataPoint("First onscreen paint", unit, value));
    // Exact equality is right here: the stored value is kept, not measured again.
    EXPECT_EQ(value, first);
}

TEST(PerformanceRecorder, EmptyDumpHoldsTheSuiteMemoryAndEmptyRenderPoints)
{
    PerformanceManagerImpl recorder(Manual::Manual);
    Folder folder;
    const fs::path file = folder.Path() / "empty.json";
    ASSERT_TRUE(recorder.Dump(file.string().c_str(), DumpOptions{}));
    const std::string text = ReadText(file);
    const nlohmann::json report = nlohmann::json::parse(text);
    EXPECT_EQ(report["testSuites"][0]["name"], "KYV V");
    EXPECT_EQ(report["testSuites"][0]["tests"][0]["name"], "Unnamed");
    const auto& points = report["testSuites"][0]["tests"][0]["dataPoints"];
    // One memory point and six render points. Audio points are absent as no audio record exists,
    // while render points appear even with empty values.
    ASSERT_EQ(points.size(), 7u) << text;
    EXPECT_EQ(points[0]["name"], "Peak memory");
    EXPECT_EQ(points[0]["unit"], "MB");
    EXPECT_GT(points[0]["values"][0].get<double>(), 1.0);
    // In the order of the report, which is compared by position below.
    const char* render[] = {"RenderFrame",
                            "RenderFrame::MessageManagerLock",
                            "RenderFrame::Repaint",
                            "RenderFrame::RenderOpenGL",
                            "RenderFrame::SwapBuffers",
                            "GPU"};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(points[i + 1]["name"], render[i]);
        EXPECT_EQ(points[i + 1]["unit"], "ms");
        EXPECT_TRUE(points[i + 1]["values"].empty());
    }
    // The layout a reader of the raw file sees: the date's form, commas
    // leading every data point but the first, values without blanks.
    const std::string date = report["testSuites"][0]["date"];
    // Eight characters, a dash at index 8, then six more.
    EXPECT_EQ(date.size(), 15u);
    EXPECT_EQ(date[8], '-');
    // rfind with position 0 can match only at the start, so this checks the beginning of the text.
    EXPECT_EQ(text.rfind("{\n  \"testSuites\": [\n    {\n      \"name\": \"KYV V\",\n", 0), 0u) << text;
    EXPECT_NE(text.find("            }\n,            {\n              \"name\": \"RenderFrame\",\n"
                        "              \"unit\": \"ms\",\n              \"values\":[]\n            }\n"),
              std::string::npos)
        << text;
    const std::string tail = "            }\n          ]\n        }\n      ]\n    }\n  ]\n}\n";
    // Must hold before the substr below: the sizes are unsigned, and a shorter text would wrap the
    // difference to a huge offset.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(PerformanceRecorder, NumSamplesIsOneValueOnlyWhenEveryBlockHasTheSameSize)
{
    const struct
    {
        std::vector<std::uint16_t> sizes;
        // Sizes 256, 512, 256 are all written out; 256 three times becomes the single value 256.
        std::vector<int> expected;
    } cases[] = {{{256, 512, 256}, {256, 512, 256}}, {{256, 256, 256}, {256}}};
    for (const auto& test : cases)
    {
        PerformanceManagerImpl recorder(Manual::Manual);
        recorder.StartRecording("sizes");
        for (std::uint16_t size : test.sizes)
            recorder.PushAudioStatistics(Block(size));
        recorder.Collect();
        recorder.StopRecording();
        const nlohmann::json points = DataPoints(DumpAndRead(recorder));
        EXPECT_EQ(points["AudioProcessing:NumSamples"]["unit"], "count");
        EXPECT_EQ(points["AudioProcessing:NumSamples"]["values"].get<std::vector<int>>(), test.expected);
        // Only NumSamples is shortened. The times keep one value per block, three in both cases.
        EXPECT_EQ(points["AudioProcessing:total time"]["values"].size(), test.sizes.size());
        EXPECT_EQ(points["AudioProcessing:MainSlot"]["unit"], "us/sample");
    }
}

TEST(PerformanceRecorder, RecordingsBetweenStartAndStop)
{
    LogLines log;
    PerformanceManagerImpl recorder(Manual::Manual);
    // Stopping without a start is harmless: it logs a message and the report keeps its default
    // name.
    recorder.StopRecording();
    EXPECT_NE(log.Text().find("Stopped recording, but no recording was started."), std::string::npos);
    EXPECT_EQ(DumpAndRead(recorder)["testSuites"][0]["tests"][0]["name"], "Unnamed");

    // Before the start: live buffers only.
    recorder.PushAudioStatistics(Block(512, 48000.0f, 7.0f));
    recorder.Collect();
    recorder.StartRecording("first");
    recorder.PushAudioStatistics(Block(512, 48000.0f, 8.0f));
    recorder.Collect();
    // Only the block with 8 counts. The one with 7 was collected before the start, so it went to
    // the live buffer alone.
    EXPECT_EQ(recorder.GetAudioRecordingSize(), 1u);
    // A second start discards the first recording, and says so.
    recorder.StartRecording("second");
    EXPECT_NE(log.Text().find("Starting a new recording while another was active. Discarding previous with "
                              "name:first"),
              std::string::npos);
    EXPECT_EQ(recorder.GetAudioRecordingSize(), 0u);
    recorder.PushAudioStatistics(Block(512, 48000.0f, 9.0f));
    recorder.PushRenderStatistics(Frame(5.0f, 0.0f));
    recorder.Collect();
    recorder.StopRecording();
    // Blocks after the stop reach only the live buffer.
    recorder.PushAudioStatistics(Block(512, 48000.0f, 10.0f));
    recorder.Collect();

    DumpOptions keep;
    // The same recording is dumped again below, so this dump must leave it in place.
    keep.clearAfterDump = false;
    nlohmann::json report = DumpAndRead(recorder, keep);
    EXPECT_EQ(report["testSuites"][0]["tests"][0]["name"], "second");
    nlohmann::json points = DataPoints(report);
    // Of 7, 8, 9 and 10 only 9 is left: 8 went with the discarded recording, 7 and 10 fell
    // outside.
    EXPECT_EQ(points["AudioProcessing:total time"]["values"], nlohmann::json::array({9.0}));
    EXPECT_EQ(points["RenderFrame"]["values"], nlohmann::json::array({5.0}));

    // The live buffers when asked for, oldest first.
    DumpOptions live;
    // Starting, discarding and stopping recordings do not touch the live buffer, so all four
    // blocks are still there.
    live.preferLiveBuffers = true;
    live.clearAfterDump = false;
    EXPECT_EQ(DataPoints(DumpAndRead(recorder, live))["AudioProcessing:total time"]["values"],
              nlohmann::json::array({7.0, 8.0, 9.0, 10.0}));

    // The default dump clears the recordings and the name.
    DumpAndRead(recorder);
    EXPECT_EQ(recorder.GetAudioRecordingSize(), 0u);
    report = DumpAndRead(recorder);
    EXPECT_EQ(report["testSuites"][0]["tests"][0]["name"], "Unnamed");
    // With the recording cleared, the report falls back to the live buffers, which a dump does not
    // empty.
    EXPECT_EQ(DataPoints(report)["AudioProcessing:total time"]["values"].size(), 4u);

    // Only the named data points, or none of them.
    recorder.SetNamedDataPoint("Boot first message", "s", 0.25f);
    DumpOptions named;
    named.includeAudio = false;
    named.includeRender = false;
    points = DataPoints(DumpAndRead(recorder, named));
    // The memory point is written whatever the options leave out, so it makes two together with
    // the named one.
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(points["Boot first message"]["values"], nlohmann::json::array({0.25}));
    DumpOptions unnamed;
    unnamed.includeNamedDataPoints = false;
    EXPECT_FALSE(DataPoints(DumpAndRead(recorder, unnamed)).contains("Boot first message"));
}

TEST(PerformanceRecorder, ReportStaysValidJsonWhateverTheNamesHold)
{
    PerformanceManagerImpl recorder(Manual::Manual);
    // A quote, a backslash, a newline and a tab each need escaping in a JSON string; comparing the
    // parsed name proves they come back unchanged.
    const std::string name = "a \"quoted\" \\ name\nwith\ta line";
    recorder.StartRecording(name.c_str());
    // The recording holds no records, yet its name still reaches the report.
    recorder.StopRecording();
    // JSON has no number for infinity, so the value is expected as null.
    recorder.SetNamedDataPoint("dp \"x\"", "ms", std::numeric_limits<float>::infinity());
    const nlohmann::json report = DumpAndRead(recorder);
    EXPECT_EQ(report["testSuites"][0]["tests"][0]["name"], name);
    EXPECT_TRUE(DataPoints(report)["dp \"x\""]["values"][0].is_null());
}

TEST(PerformanceRecorder, FailedDumpKeepsTheRecordingAndWritesNothing)
{
    LogLines log;
    PerformanceManagerImpl recorder(Manual::Manual);
    RecordOneBlock(recorder, "kept");
    Folder folder;
    const fs::path missing = folder.Path() / "no such folder" / "p.json";
    EXPECT_FALSE(recorder.Dump(missing.string().c_str(), DumpOptions{}));
    EXPECT_NE(log.Text().find("Failed to open file for write:" + missing.string()), std::string::npos);
    // Dump does not create missing directories on the way to the file.
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    // Clearing depends on success: after a failed dump the same recording can be written
    // elsewhere, as happens below.
    EXPECT_EQ(recorder.GetAudioRecordingSize(), 1u);

    // An earlier report is replaced whole: no temporary file stays beside it.
    const fs::path file = folder.Path() / "p.json";
    // The unnamed stream closes at the end of this statement, so the old content is on disk before
    // the dump.
    std::ofstream(file) << "old";
    EXPECT_TRUE(recorder.Dump(file.string().c_str(), DumpOptions{}));
    EXPECT_EQ(nlohmann::json::parse(ReadText(file))["testSuites"][0]["tests"][0]["name"], "kept");
    // Counts every entry in the folder: the report and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    // Without a file name the report goes to the log.
    recorder.Dump(nullptr, DumpOptions{});
    EXPECT_NE(log.Text().find("Stats dump:\n{\n  \"testSuites\""), std::string::npos);
}

// A link planted where the report's temporary file could go: the report is
// written, and the link's target (a decoy in the test's folder) keeps its
// bytes, as does a link at the report's own name.
TEST(PerformanceRecorder, DumpNeverWritesThroughAPlantedLink)
{
    struct LinkCase
    {
        const char* mName;
        const char* mLink; // beside the report "p.json"
    };
    const LinkCase cases[] = {{"at the fixed temporary name", "p.json.tmp"}, {"at the report's name", "p.json"}};
    for (const LinkCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        PerformanceManagerImpl recorder(Manual::Manual);
        RecordOneBlock(recorder, "kept");
        Folder folder;
        const fs::path decoy = folder.Path() / "decoy.txt";
        std::ofstream(decoy) << "decoy";
        // Both cases link to the same decoy; only the link's name differs. In the second case the
        // link is the very path passed to Dump.
        fs::create_symlink(decoy, folder.Path() / test.mLink);
        const fs::path file = folder.Path() / "p.json";
        EXPECT_TRUE(recorder.Dump(file.string().c_str(), DumpOptions{}));
        EXPECT_EQ(ReadText(decoy), "decoy");
        // Matters for the second case: the link itself is replaced by a regular file, not
        // followed.
        EXPECT_FALSE(fs::is_symlink(file));
        EXPECT_EQ(nlohmann::json::parse(ReadText(file))["testSuites"][0]["tests"][0]["name"], "kept");
    }
}

TEST(PerformanceRecorder, SamplingThreadRunsWhileARecorderExists)
{
    // Polls every millisecond for up to ten seconds, so a slow machine delays the test but does
    // not fail it. The condition is evaluated once more at the end, so one that comes true at the
    // deadline still counts.
    const auto waitFor = [](auto inCondition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!inCondition() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return inCondition();
    };
    // The second round shows that the thread starts again after it has ended with the first
    // recorder.
    for (int round = 0; round < 2; ++round)
    {
        auto recorder = std::make_unique<PerformanceManagerImpl>();
        ASSERT_TRUE(waitFor([&] { return recorder->IsRunning(); })) << round;
        // The thread drains the rings on its own.
        recorder->PushAudioStatistics(Block(512));
        // A null array with length 0 copies nothing and returns how many records the live buffer
        // holds.
        ASSERT_TRUE(waitFor([&] { return recorder->CopyLastAudioStatistics(nullptr, 0) == 1; }));
        // The thread's state must be asked after the recorder is gone, so another instance has to
        // answer. Manual sampling keeps this one from holding the thread alive itself.
        PerformanceManagerImpl probe(Manual::Manual);
        recorder.reset();
        // Checked without waiting: the thread must have ended by the time the last recorder that
        // uses it is destroyed.
        EXPECT_FALSE(probe.IsThreadRunning());
    }
}

// Both producers push while the sampling thread drains and the console's
// thread starts, stops and dumps (the ThreadSanitizer tree runs this too).
TEST(PerformanceRecorder, ProducersConsumerAndConsoleTogether)
{
    Folder folder;
    auto recorder = std::make_unique<PerformanceManagerImpl>();
    recorder->EnableStatistics(true);
    // Started before the producers, so every record the rings accept falls inside the recording
    // and the totals can be compared exactly.
    recorder->StartRecording("threads");
    std::atomic<bool> stop{false};
    std::atomic<int> audioPushed{0};
    std::atomic<int> renderPushed{0};
    std::thread audio([&] {
        for (int i = 0; i < 20000 && !stop; ++i)
        {
            // Only accepted pushes are counted. A full ring refuses records when the drain falls
            // behind, and those can never reach the recording.
            if (recorder->PushAudioStatistics(Block(64, 48000.0f, float(i))))
                ++audioPushed;
            if (i % 64 == 0)
                std::this_thread::yield();
        }
    });
    std::thread render([&] {
        for (int i = 0; i < 5000 && !stop; ++i)
        {
            if (recorder->PushRenderStatistics(Frame(float(i), 1.0f)))
                ++renderPushed;
            if (i % 16 == 0)
                std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        recorder->SetNamedDataPoint("console", "ms", float(i));
        recorder->GetAudioStatisticsSummary();
        DumpOptions keep;
        // Clearing here would drop part of the running recording, and the final counts would not
        // match.
        keep.clearAfterDump = false;
        keep.preferLiveBuffers = true;
        recorder->Dump((folder.Path() / "live.json").string().c_str(), keep);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Once both producers are joined, the two counters no longer change and can serve as targets
    // for the wait.
    audio.join();
    render.join();
    stop = true;
    // Everything pushed reaches the recording once the thread has drained the rings.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((recorder->GetAudioRecordingSize() < std::size_t(audioPushed) ||
            recorder->GetRenderRecordingSize() < std::size_t(renderPushed)) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Equal, not merely large enough: no accepted record is lost and none is collected twice.
    EXPECT_EQ(recorder->GetAudioRecordingSize(), std::size_t(audioPushed));
    EXPECT_EQ(recorder->GetRenderRecordingSize(), std::size_t(renderPushed));
    EXPECT_GT(audioPushed.load(), 0);
    recorder->StopRecording();
    const nlohmann::json points = DataPoints(DumpAndRead(*recorder));
    // The live buffer holds at most 48000 / 64 = 750 blocks of this size, so a larger count can
    // only come from the recording.
    EXPECT_EQ(points["AudioProcessing:total time"]["values"].size(), std::size_t(audioPushed));
    recorder.reset();
}
