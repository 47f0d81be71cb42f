// The stream feedback tracer fed from fake published streams: its creation
// errors, the column summaries of value streams, inversion, the pull when the
// window holds fewer samples than the display has columns, and the guarded
// "ShowStream" slot.
#include "EnvelopeTestSupport.h"
#include "GLHarness.h"
#include "preset_log_capture.h"

#include "widgets/display/StreamFeedbackTracer.h"

#include "basictools/DisplayStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

using Vorlake::JuceVorlakeLib::StreamFeedbackTracer;
namespace DisplayStreams = Vorlake::DisplayStreams;

namespace
{
using namespace envtest;

// A stream that hands out the samples queued in it.
class QueueStream : public Vorlake::IDisplayStream
{
public:
    explicit QueueStream(float inRate) : mRate(inRate) { DisplayStreams::Publish(this); }
    ~QueueStream() override { DisplayStreams::Withdraw(this); }
    float GetStreamSampleRate() const override { return mRate; }
    std::size_t ReadStream(float* outDestination, std::size_t inMaximum) override
    {
        std::size_t count = 0;
        while (count < inMaximum && !mQueue.empty())
        {
            outDestination[count++] = mQueue.front();
            mQueue.pop_front();
        }
        return count;
    }
    void Push(const std::vector<float>& inSamples, int inRepeat = 1)
    {
        for (int r = 0; r < inRepeat; ++r)
            mQueue.insert(mQueue.end(), inSamples.begin(), inSamples.end());
    }
    float mRate;
    std::deque<float> mQueue;
};

// multiple_params nodes binding each parameter under a stream name.
std::string StreamNodes(const std::vector<std::pair<std::string, std::string>>& inBindings)
{
    std::string text;
    for (const auto& [param, title] : inBindings)
        text += "<multiple_params param=\"" + param + "\" title=\"" + title + "\"/>";
    return text;
}

class StreamTracerTest : public EnvelopeTest
{
protected:
    void Bind(const std::string& inParam, const QueueStream& inStream)
    {
        if (mModel.FindId(inParam) < 0)
            AddData(inParam, 8);
        const std::uint64_t address = DisplayStreams::AddressOf(&inStream);
        SetData(inParam, &address, sizeof address, false);
    }
    StreamFeedbackTracer& BuildTracer(const std::string& inAttributes, const std::string& inParams, int inWidth)
    {
        const std::string node = "<streamfeedbacktracer title=\"T\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) +
                                 "\" h=\"100\" " + inAttributes + ">" + inParams + "</streamfeedbacktracer>";
        EXPECT_TRUE(Build(node, 1300, 300)) << Error();
        return Get<StreamFeedbackTracer>("T");
    }
};

TEST_F(StreamTracerTest, CreationErrors)
{
    AddData("S0", 8);
    Add("Plain");
    struct Case
    {
        std::string mNode;
        std::string mError;
    };
    const Case cases[] = {
        {R"(<streamfeedbacktracer title="T" x="0" y="0" w="50" h="50"/>)", "T: You must specify at least one stream"},
        {R"(<streamfeedbacktracer title="T" x="0" y="0" w="50" h="50" nb-val-streams="1"/>)",
         "T: no parameter is declared for the stream ValStream0"},
        {R"(<streamfeedbacktracer title="T" x="0" y="0" w="50" h="50" nb-val-streams="1">)"
         R"(<multiple_params param="S0" title="ValStream0"/><multiple_params param="S0" title="Other"/>)"
         R"(</streamfeedbacktracer>)",
         "T : unsupported parameter Other"},
        {R"(<streamfeedbacktracer title="T" x="0" y="0" w="50" h="50" nb-val-streams="1">)"
         R"(<multiple_params param="Plain" title="ValStream0"/></streamfeedbacktracer>)",
         "StreamFeedbackTracer : Plain param must be a stream data."},
        {R"(<streamfeedbacktracer title="T" x="0" y="0" w="50" h="50" nb-val-streams="1" y-relative-padding="0.5">)"
         R"(<multiple_params param="S0" title="ValStream0"/></streamfeedbacktracer>)",
         "StreamFeedbackTracer: y-relative-padding attribute's value must be 0 <= x < 0.5, but is 0.500000"},
        {R"(<streamfeedbacktracer title="T" x="0" y="0" w="50" h="50" nb-val-streams="1")"
         R"( ValStream0-value-computing-type="mean"><multiple_params param="S0" title="ValStream0"/>)"
         R"(</streamfeedbacktracer>)",
         "StreamFeedbackTracer: Attribute ValStream0-value-computing-type - value 'mean' not expected."},
        {R"(<env-follower-visualizer title="E" x="0" y="0" w="50" h="50"><multiple_params param="S0" title="audio-in"/>)"
         R"(</env-follower-visualizer>)",
         "E: no parameter is declared for the stream env-follower-out"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mNode)) << c.mNode;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
        if (c.mError.rfind("StreamFeedbackTracer", 0) == 0)
        {
            EXPECT_NE(mBuilder->GetLastError().find("(jucevorlakelib/src/widgets/StreamFeedbackTracer:"),
                      std::string::npos)
                << mBuilder->GetLastError();
        }
    }
}

// A window of no length leaves the traces empty instead of asking for a
// buffer of a negative (or endless) sample count.
TEST_F(StreamTracerTest, WindowWithoutALengthDrawsNothing)
{
    for (const char* seconds : {"-1", "300000000000000000000000000000000000000"})
    {
        SCOPED_TRACE(seconds);
        QueueStream stream(200.0f);
        Bind("S0", stream);
        StreamFeedbackTracer& tracer =
            BuildTracer(std::string("nb-seconds-shown=\"") + seconds + "\" nb-val-streams=\"1\"",
                        StreamNodes({{"S0", "ValStream0"}}), 100);
        ASSERT_TRUE(tracer.IsBound());
        EXPECT_EQ(tracer.GetRing(0).Size(), 0u);
        stream.Push({0.5f}, 400);
        tracer.PullStreams();
        EXPECT_TRUE(tracer.PrepareFrame().mFill[0].empty());
    }
}

TEST_F(StreamTracerTest, ValueColumnsSummariseTheirSamples)
{
    // 200 samples per second over one second on 100 columns: two samples a column.
    QueueStream middle(200.0f), low(200.0f), high(200.0f), inverted(200.0f);
    Bind("S0", middle);
    Bind("S1", low);
    Bind("S2", high);
    Bind("S3", inverted);
    StreamFeedbackTracer& tracer = BuildTracer(
        R"(nb-seconds-shown="1" nb-val-streams="4" ValStream1-value-computing-type="min" )"
        R"(ValStream2-value-computing-type="max" ValStream3-invert="1")",
        StreamNodes({{"S0", "ValStream0"}, {"S1", "ValStream1"}, {"S2", "ValStream2"}, {"S3", "ValStream3"}}), 100);
    ASSERT_TRUE(tracer.IsBound());
    EXPECT_EQ(tracer.GetRing(0).Size(), 200u);
    for (QueueStream* stream : {&middle, &low, &high})
        stream->Push({0.2f, 0.6f}, 100);
    inverted.Push({0.25f}, 200);
    tracer.PullStreams();
    EXPECT_EQ(tracer.GetScrollCount(), 100u);
    tracer.PrepareFrame();
    const float u = tracer.GetUsableHeight();
    ASSERT_FLOAT_EQ(u, 90.0f);
    const float expected[] = {0.4f, 0.2f, 0.6f, 0.75f};
    for (std::size_t k = 0; k < 4; ++k)
        for (const std::size_t column : {0u, 50u, 99u})
            EXPECT_NEAR(tracer.GetPoints(k)[column].y, u * expected[k], 1e-4) << "stream " << k << " col " << column;
    EXPECT_EQ(tracer.GetScrollCount(), 0u);
    // Every frame rebuilds its vertex arrays instead of adding to them.
    const std::size_t lineFloats = tracer.PrepareFrame().mFill[0].size();
    EXPECT_GT(lineFloats, 0u);
    EXPECT_EQ(tracer.PrepareFrame().mFill[0].size(), lineFloats);
}

TEST_F(StreamTracerTest, AudioColumnsReachDownToZeroAndKeepAThickness)
{
    QueueStream audio(200.0f);
    Bind("A0", audio);
    StreamFeedbackTracer& tracer =
        BuildTracer(R"(nb-seconds-shown="1" nb-audio-streams="1")", StreamNodes({{"A0", "AudioStream0"}}), 100);
    audio.Push({0.5f, 0.7f}, 100);
    tracer.PullStreams();
    tracer.PrepareFrame();
    const auto& points = tracer.GetPoints(0);
    ASSERT_EQ(points.size(), 200u);
    // Upper edge at the column's maximum; the lower edge at 0 (all samples
    // positive) but at least one line thickness below the top.
    EXPECT_NEAR(points[10].y, 90.0f * 0.7f, 1e-4);
    EXPECT_NEAR(points[199 - 10].y, 0.0f, 1e-4);
    audio.Push({0.0f, 0.0f}, 100);
    tracer.PullStreams();
    tracer.PrepareFrame();
    EXPECT_NEAR(points[10].y, 0.0f, 1e-4);
    EXPECT_NEAR(points[199 - 10].y, -2.0f, 1e-4);
}

// 1200 columns over a 100-sample window: no sample count per column can be
// whole; the pull takes one sample a column and the render interpolates.
TEST_F(StreamTracerTest, WideTracerOverAShortWindowPullsOneSampleAColumn)
{
    QueueStream value(100.0f);
    Bind("S0", value);
    StreamFeedbackTracer& tracer =
        BuildTracer(R"(nb-seconds-shown="1" nb-val-streams="1")", StreamNodes({{"S0", "ValStream0"}}), 1200);
    EXPECT_EQ(StreamFeedbackTracer::SamplesPerColumn(1.0f, 100.0f, 1200), 1u);
    EXPECT_EQ(tracer.GetRing(0).Size(), 100u);
    tracer.PrepareFrame();
    value.Push({0.5f}, 250);
    tracer.PullStreams();
    EXPECT_TRUE(value.mQueue.empty());
    EXPECT_EQ(tracer.GetScrollCount(), 250u);
    tracer.PrepareFrame();
    const auto& points = tracer.GetPoints(0);
    ASSERT_EQ(points.size(), 1200u);
    // Only the 250 newest columns were computed again. Inside the window the
    // interpolation of a flat signal is flat; at the right edge the samples
    // beyond the buffer count as 0.
    EXPECT_NEAR(points[1100].y, 0.5f * tracer.GetUsableHeight(), 1e-3);
    EXPECT_LT(points[1199].y, 0.5f * tracer.GetUsableHeight());
    for (const auto& point : points)
    {
        EXPECT_GE(point.y, 0.0f);
        EXPECT_LE(point.y, tracer.GetUsableHeight());
    }
}

TEST_F(StreamTracerTest, SlotsShowStreamsAndClearTheBuffers)
{
    QueueStream value(200.0f);
    Bind("S0", value);
    StreamFeedbackTracer& tracer = BuildTracer(R"(nb-seconds-shown="1" nb-val-streams="1" ValStream0-default="0.1")",
                                               StreamNodes({{"S0", "ValStream0"}}), 100);
    EXPECT_FLOAT_EQ(tracer.GetRing(0).At(0), 0.1f);
    sctest::CallSlot<void(int, int)>(tracer, "ShowStream", 0, 0);
    EXPECT_FALSE(tracer.IsShown(0));
    {
        presettest::LogCapture capture;
        sctest::CallSlot<void(int, int)>(tracer, "ShowStream", 1, 1);
        sctest::CallSlot<void(int, int)>(tracer, "ShowStream", -1, 1);
        EXPECT_NE(capture.Find("ShowStream 1 ignored"), "");
        EXPECT_NE(capture.Find("ShowStream -1 ignored"), "");
    }
    EXPECT_FALSE(tracer.IsShown(0));
    value.Push({0.9f}, 200);
    tracer.PullStreams();
    EXPECT_FLOAT_EQ(tracer.GetRing(0).At(199), 0.9f);
    tracer.PrepareFrame();
    sctest::CallSlot<void()>(tracer, "ClearDisplayBuffers");
    EXPECT_EQ(tracer.GetScrollCount(), 100u);
    EXPECT_FLOAT_EQ(tracer.GetRing(0).At(199), 0.1f);
}

TEST_F(StreamTracerTest, ShownAgainStartsFromTheDefaultsNotFromStaleSamples)
{
    QueueStream value(200.0f);
    Bind("S0", value);
    StreamFeedbackTracer& tracer = BuildTracer(R"(nb-seconds-shown="1" nb-val-streams="1" ValStream0-default="0.1")",
                                               StreamNodes({{"S0", "ValStream0"}}), 100);
    tracer.NotifyShownChanged(true);
    tracer.PullStreams(); // the drain of becoming shown
    value.Push({0.9f}, 200);
    tracer.PullStreams();
    EXPECT_FLOAT_EQ(tracer.GetRing(0).At(199), 0.9f);
    tracer.NotifyShownChanged(false);
    value.Push({0.3f}, 200);
    tracer.NotifyShownChanged(true);
    EXPECT_FLOAT_EQ(tracer.GetRing(0).At(199), 0.1f);
    EXPECT_EQ(tracer.GetScrollCount(), 100u);
    tracer.PullStreams();
    EXPECT_TRUE(value.mQueue.empty());
    EXPECT_FLOAT_EQ(tracer.GetRing(0).At(199), 0.1f);
    value.Push({0.6f}, 2);
    tracer.PullStreams();
    EXPECT_FLOAT_EQ(tracer.GetRing(0).At(199), 0.6f);
    EXPECT_FLOAT_EQ(tracer.GetRing(0).At(197), 0.1f);
}

// The value stream's line (the envelopes fill through the stencil buffer,
// which the test's frame buffer lacks).
// The visualizer's threshold line is where the threshold parameter stands as
// soon as the editor is built, not only after the parameter next changes.
TEST_F(StreamTracerTest, VisualizerShowsTheThresholdFromTheStart)
{
    AddData("In", 8);
    AddData("Out", 8);
    Add("Thr", 0, 0.5f); // no mapping: read as 0.5 dB
    ASSERT_TRUE(Build(R"(<env-follower-visualizer title="E" x="0" y="0" w="50" h="50">)" +
                          StreamNodes({{"In", "audio-in"}, {"Out", "env-follower-out"}, {"Thr", "threshold"}}) +
                          "</env-follower-visualizer>",
                      1300, 300))
        << Error();
    auto& visualizer = Get<Vorlake::JuceVorlakeLib::EnvFollowerVisualizer>("E");
    EXPECT_FLOAT_EQ(visualizer.GetThresholdLevel(), std::pow(10.0f, 0.025f));
}

TEST_F(StreamTracerTest, OpenGLFrameDrawsTheValueLine)
{
    QueueStream value(200.0f);
    Bind("S0", value);
    StreamFeedbackTracer& tracer = BuildTracer(R"(nb-seconds-shown="1" nb-val-streams="1" ValStream0-color="FFFF0000" )"
                                               R"(ValStream0-line-thickness="4")",
                                               StreamNodes({{"S0", "ValStream0"}}), 100);
    mRoot->addToDesktop(0);
    value.Push({0.7f}, 200);
    tracer.PullStreams();
    envtest::GLHarness gl;
    tracer.SetRenderContext(&gl.Context());
    const juce::Image image = gl.Render(tracer, juce::Colours::black, "stream_tracer_opengl");
    // Usable height 90: the line sits 63 px up (image rows count from the top).
    const juce::Colour line = image.getPixelAt(50, 100 - 63);
    EXPECT_GT(line.getRed(), 200) << line.toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(50, 100 - 85).getARGB(), 0xFF000000u) << "above the line";
    EXPECT_EQ(image.getPixelAt(50, 100 - 40).getARGB(), 0xFF000000u) << "below the line";
    // A hidden stream is not drawn at the next frame.
    sctest::CallSlot<void(int, int)>(tracer, "ShowStream", 0, 0);
    const juce::Image hidden = gl.Render(tracer, juce::Colours::black, "stream_tracer_hidden");
    EXPECT_EQ(hidden.getPixelAt(50, 100 - 63).getARGB(), 0xFF000000u);
    tracer.SetRenderContext(nullptr);
    mRoot->removeFromDesktop();
}

} // namespace
