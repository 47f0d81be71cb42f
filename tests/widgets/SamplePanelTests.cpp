// The sample markers (ordering and minimum-gap rules when dragging and when
// parameters change, hit tests, loop reset), the zoom ruler (steps, pan and
// zoom limits, ticks painted) and the feedback tracer (data formats, the
// compressed history, its grid at any count, the OpenGL trace).
#include "GLHarness.h"
#include "PngOut.h"
#include "SampleTestSupport.h"

#include "widgets/samples/FeedbackTracer.h"
#include "widgets/samples/SampleMarker.h"
#include "widgets/samples/ZoomRuler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
using namespace sampletest;
using sctest::CallSlot;

// What the builder puts before the error that stopped the build.
constexpr const char* kParseError = "[XML] Error on parse file gui.xml : ";

class SampleMarkerTest : public SampleBuildTest
{
protected:
    SampleMarkerTest()
    {
        for (const char* name : SampleMarker::RoleNames())
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        Set("Sample End", 1.0f);
        Set("Loop End", 1.0f);
    }
    void Set(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
    SampleMarker& BuildMarker(const std::string& inAttributes = {}, int inWidth = 500)
    {
        std::string params;
        for (const char* name : SampleMarker::RoleNames())
            params += std::string("<multiple_params param=\"") + name + "\" title=\"" + name + "\"/>";
        const std::string node = R"(<samplemarker title="M" x="0" y="0" w=")" + std::to_string(inWidth) +
                                 R"(" h="100" )" + inAttributes + ">" + params + "</samplemarker>";
        EXPECT_TRUE(BuildGui("", node, false)) << Error();
        return Get<SampleMarker>("M");
    }
    // The four points as the plug-in would restore them: written silently,
    // then one change announced (the marker re-reads all four).
    void Values(float inStart, float inEnd, float inLoopStart, float inLoopEnd)
    {
        mModel.SetValue(mModel.FindId("Sample End"), inEnd, false);
        mModel.SetValue(mModel.FindId("Loop Start"), inLoopStart, false);
        mModel.SetValue(mModel.FindId("Loop End"), inLoopEnd, false);
        Set("Sample Start", inStart);
    }
    int Id(const char* inName) const { return mModel.FindId(inName); }
    // A marker 64 pixels wide at the four points, the feedback bar half-way,
    // drawing through the harness's context.
    SampleMarker& BuildDrawn(envtest::GLHarness& ioGL, const std::string& inAttributes,
                             const std::array<float, 4>& inPoints, bool inLoopActive)
    {
        SampleMarker& marker = BuildMarker(inAttributes, 64);
        Values(inPoints[0], inPoints[1], inPoints[2], inPoints[3]);
        if (inLoopActive)
            Set("Loop Active", 1.0f);
        Set("Feedback", 0.5f);
        marker.SetRenderContext(&ioGL.Context());
        return marker;
    }
};

TEST_F(SampleMarkerTest, MinLoopWidthGivesTheGapAndDraggingStartPushesTheLoop)
{
    SampleMarker& marker = BuildMarker(R"(min-loop-w="48")");
    CallSlot<void(int)>(marker, "SampleLength", 48000);
    EXPECT_FLOAT_EQ(marker.GetMinLoopGap(), 0.001f);
    CallSlot<void(int)>(marker, "SampleLength", 0);
    EXPECT_EQ(marker.GetMinLoopGap(), 0.0f);
    CallSlot<void(int)>(marker, "SampleLength", 48000);

    Values(0.1f, 0.5f, 0.2f, 0.3f);
    CallSlot<void()>(marker, "TrimStartHover");
    marker.DragTo(450.0f);
    EXPECT_FLOAT_EQ(Value("Sample Start"), 0.499f);
    EXPECT_FLOAT_EQ(Value("Loop Start"), 0.499f);
    EXPECT_FLOAT_EQ(Value("Loop End"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Sample End"), 0.5f);
    EXPECT_FLOAT_EQ(marker.GetValue(SampleMarker::kLoopStart), 0.499f);
}

TEST_F(SampleMarkerTest, DragsKeepTheOrderAndTheGap)
{
    struct Case
    {
        const char* mName;
        const char* mAttributes;
        int mMarker;
        float mX;
        std::array<float, 4> mExpected;
    };
    // Each case starts from start 0.2, end 0.8, loop 0.3 .. 0.6, gap 0.01.
    const std::vector<Case> cases{
        {"end below start + gap holds and pulls the loop in",
         "",
         SampleMarker::kEnd,
         50.0f,
         {0.2f, 0.21f, 0.2f, 0.21f}},
        {"loop start past loop end - gap stops there", "", SampleMarker::kLoopStart, 350.0f, {0.2f, 0.8f, 0.59f, 0.6f}},
        {"loop start before the start stops at the start",
         "",
         SampleMarker::kLoopStart,
         0.0f,
         {0.2f, 0.8f, 0.2f, 0.6f}},
        {"loop end past the end stops at the end", "", SampleMarker::kLoopEnd, 495.0f, {0.2f, 0.8f, 0.3f, 0.8f}},
        {"preserved loop size follows the loop start",
         R"(preserve-loop-size="1")",
         SampleMarker::kLoopStart,
         200.0f,
         {0.2f, 0.8f, 0.4f, 0.7f}},
        {"preserved loop size stops at the sample end",
         R"(preserve-loop-size="1")",
         SampleMarker::kLoopStart,
         350.0f,
         {0.2f, 0.8f, 0.7f, 0.8f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SampleMarker& marker = BuildMarker(std::string(R"(min-loop-w="10" )") + c.mAttributes);
        CallSlot<void(int)>(marker, "SampleLength", 1000);
        Values(0.2f, 0.8f, 0.3f, 0.6f);
        marker.SetHovered(c.mMarker);
        marker.DragTo(c.mX);
        const std::array<float, 4> got{Value("Sample Start"), Value("Sample End"), Value("Loop Start"),
                                       Value("Loop End")};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.mExpected[i], 1e-6f) << i;
    }
}

TEST_F(SampleMarkerTest, AParameterChangeThatBreaksTheOrderIsWrittenBackUnlessConstraintsAreOff)
{
    SampleMarker& marker = BuildMarker(R"(min-loop-w="10")");
    CallSlot<void(int)>(marker, "SampleLength", 1000);
    Values(0.1f, 0.9f, 0.2f, 0.5f);
    Set("Loop Start", 0.7f);
    EXPECT_FLOAT_EQ(Value("Loop Start"), 0.49f);
    Set("Sample End", 0.3f);
    EXPECT_FLOAT_EQ(Value("Loop End"), 0.3f);
    EXPECT_FLOAT_EQ(Value("Loop Start"), 0.3f);

    CallSlot<void()>(marker, "DeactivateConstraints");
    Set("Loop Start", 0.95f);
    EXPECT_FLOAT_EQ(Value("Loop Start"), 0.95f);
    EXPECT_FLOAT_EQ(marker.GetValue(SampleMarker::kLoopStart), 0.95f);
}

TEST_F(SampleMarkerTest, HitTestsPreferTheMovableMarkerAndLetOtherPressesThrough)
{
    SampleMarker& marker = BuildMarker();
    // Start and end both at the left edge: the end is grabbed.
    Values(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(marker.HitTest(2.0f, 5.0f), SampleMarker::kEnd);
    // Coinciding elsewhere: the start.
    Values(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(marker.HitTest(255.0f, 5.0f), SampleMarker::kStart);
    Values(0.2f, 0.8f, 0.3f, 0.6f);
    EXPECT_EQ(marker.HitTest(301.0f, 95.0f), SampleMarker::kLoopEnd);
    EXPECT_EQ(marker.HitTest(399.0f, 20.0f), SampleMarker::kEnd);
    // A press between markers falls through to the component below.
    EXPECT_FALSE(marker.hitTest(225, 50));
    EXPECT_TRUE(marker.hitTest(100, 5));

    // Moving the mouse over a handle hovers it; a drag then moves it.
    marker.mouseMove(MouseAt(marker, 151.0f, 98.0f));
    EXPECT_EQ(marker.GetHovered(), SampleMarker::kLoopStart);
    marker.mouseDrag(MouseEventAt(marker, 175.0f, 98.0f, juce::ModifierKeys::leftButtonModifier, 151.0f, 98.0f));
    EXPECT_FLOAT_EQ(Value("Loop Start"), 0.35f);
}

TEST_F(SampleMarkerTest, SwitchingTheLoopOnAfterHiddenPushesResetsItToTheTrimmedRegion)
{
    SampleMarker& marker = BuildMarker(R"(hide-loop-markers-when-unactive="1")");
    Values(0.2f, 0.8f, 0.3f, 0.6f);
    marker.SetHovered(SampleMarker::kStart);
    marker.DragTo(200.0f);
    EXPECT_FLOAT_EQ(Value("Loop Start"), 0.4f);
    // While the loop is off its handles are no targets: the lower half finds the trim markers.
    EXPECT_EQ(marker.HitTest(201.0f, 95.0f), SampleMarker::kStart);
    EXPECT_EQ(marker.HitTest(301.0f, 95.0f), SampleMarker::kNoMarker);
    Set("Loop Active", 1.0f);
    EXPECT_TRUE(marker.IsLoopActive());
    EXPECT_FLOAT_EQ(Value("Loop Start"), 0.4f);
    EXPECT_FLOAT_EQ(Value("Loop End"), 0.8f);
}

TEST_F(SampleMarkerTest, CreationErrors)
{
    EXPECT_FALSE(BuildGui("", R"(<samplemarker title="M" x="0" y="0" w="100" h="100"/>)", false));
    EXPECT_EQ(Error(), std::string(kParseError) + "Missing parameters for component 'M' ");
    EXPECT_FALSE(BuildGui("", R"(<samplemarker title="M" x="0" y="0" w="100" h="100" min-loop-w="4"
        min-loop-w-in-ms="3"><multiple_params param="Sample Start" title="Sample Start"/></samplemarker>)",
                          false));
    EXPECT_EQ(Error(), std::string(kParseError) +
                           "[SampleMarker] Attributesmin-loop-w and min-loop-w-in-ms are exclusive for component M");
}

TEST_F(SampleMarkerTest, ColourAttributesWriteThroughToTheMarkers)
{
    SampleMarker& marker = BuildMarker(R"(loop-marker-color="FF102030")");
    const auto* sample = marker.GetAttributes().Find("sample-marker-color");
    const auto* loop = marker.GetAttributes().Find("loop-marker-color");
    const auto* fill = marker.GetAttributes().Find("loop-fill-color");
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(static_cast<juce::Colour>(loop->mGetter(marker)), juce::Colour(0xFF102030u));
    EXPECT_EQ(static_cast<juce::Colour>(fill->mGetter(marker)).getARGB(), SmartComponent::kUnsetColour);
    sample->mSetter(marker, AttributeValue(juce::Colour(0xFF00FF00u)));
    Set("Loop Active", 1.0f);
    const SampleMarker::Frame frame = marker.PrepareFrame();
    EXPECT_EQ(frame.mColours[SampleMarker::kStart], juce::Colour(0xFF00FF00u));
    EXPECT_EQ(frame.mColours[SampleMarker::kEnd], juce::Colour(0xFF00FF00u));
    EXPECT_EQ(frame.mColours[SampleMarker::kLoopEnd], juce::Colour(0xFF102030u));
    // The hovered marker without a hover colour: half-way to white.
    marker.SetHovered(SampleMarker::kEnd);
    const juce::Colour hovered = marker.PrepareFrame().mColours[SampleMarker::kEnd];
    EXPECT_NEAR(hovered.getRed(), 128, 1);
    EXPECT_EQ(hovered.getGreen(), 255);
}

TEST_F(SampleMarkerTest, RenderedMarkersShadeOutsideTheTrimmedRegion)
{
    envtest::GLHarness gl;
    SampleMarker& marker = BuildDrawn(gl, R"(sample-marker-color="FFFF0000" loop-marker-color="FF00FF00"
        loop-fill-color="FF0000FF")",
                                      {0.25f, 0.75f, 0.5f, 0.625f}, true);
    const juce::Image image = gl.Render(marker, juce::Colours::black, "sample_marker");
    // Outside: light grey at alpha 0.2 over black.
    const juce::Colour outside = image.getPixelAt(5, 50);
    EXPECT_GT(outside.getRed(), 30);
    EXPECT_LT(outside.getRed(), 60);
    EXPECT_EQ(image.getPixelAt(16, 50).getRed(), 255);
    EXPECT_EQ(image.getPixelAt(37, 50), juce::Colour(0xFF0000FFu));
    EXPECT_EQ(image.getPixelAt(25, 50), juce::Colour(0xFF000000u));
}

// What the render thread draws comes from the frame copy taken under the lock:
// the start colour for the bottom line and the feedback bar, the outside shade
// in the background colour of the moment, not of the last layout.
TEST_F(SampleMarkerTest, TheFrameCarriesTheStartColourAndTheCurrentBackground)
{
    SampleMarker& marker = BuildMarker(R"(sample-marker-color="FFFF0000")");
    EXPECT_EQ(marker.PrepareFrame().mStartColour, juce::Colour(0xFFFF0000u));
    marker.GetAttributes().Find("sample-marker-color")->mSetter(marker, AttributeValue(juce::Colour(0xFF00FF00u)));
    EXPECT_EQ(marker.PrepareFrame().mStartColour, juce::Colour(0xFF00FF00u));

    EXPECT_EQ(marker.PrepareFrame().mOutsideColour, juce::Colour(0x33D3D3D3u));
    CallSlot<void(const std::string&)>(marker, "SetBackgroundColor", "0xff123456");
    juce::Image canvas(juce::Image::ARGB, marker.getWidth(), marker.getHeight(), true);
    juce::Graphics g(canvas);
    marker.paintEntireComponent(g, false);
    EXPECT_EQ(marker.PrepareFrame().mOutsideColour, juce::Colour(0xFF123456u));
}

// The render thread draws frame after frame while the message thread changes
// the start colour through its attribute: the frames read only the copy taken
// under the lock (run under ThreadSanitizer, scripts/tsan.sh, a read beside
// the lock is reported), and the next frame shows the last colour.
TEST_F(SampleMarkerTest, RenderingWhileTheStartColourChangesReadsOnlyTheLockedCopy)
{
    envtest::GLHarness gl;
    SampleMarker& marker =
        BuildDrawn(gl, R"(sample-marker-color="FFFF0000" with-bottom-line="true" fill-outside-markers="false")",
                   {0.25f, 0.75f, 0.3f, 0.7f}, false);
    const auto* colourAttribute = marker.GetAttributes().Find("sample-marker-color");
    ASSERT_NE(colourAttribute, nullptr);

    // A job queued without waiting: it draws into a frame buffer of its own
    // until told to stop, so both threads run at once.
    struct Shared
    {
        std::atomic<bool> mStop{false};
        std::atomic<int> mFrames{0};
    };
    auto shared = std::make_shared<Shared>();
    // Whatever ends the test, the job stops before the context goes.
    const std::unique_ptr<Shared, void (*)(Shared*)> stopper(shared.get(),
                                                             [](Shared* ioShared) { ioShared->mStop = true; });
    gl.GL().executeOnGLThread(
        [shared, &marker](juce::OpenGLContext& ioContext) {
            juce::OpenGLFrameBuffer target;
            if (target.initialise(ioContext, marker.getWidth(), marker.getHeight()))
                target.makeCurrentRenderingTarget();
            while (!shared->mStop || shared->mFrames < 50)
            {
                marker.RenderOpenGLContent();
                juce::gl::glFlush();
                ++shared->mFrames;
            }
            target.releaseAsRenderingTarget();
        },
        false);
    // The first frame compiles the renderer's programs: the changes start after it.
    for (int wait = 0; wait < 6000 && shared->mFrames == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(shared->mFrames, 0) << "the render thread did not start drawing";
    const int before = shared->mFrames;
    for (int change = 0; change < 400 || (shared->mFrames - before < 100 && change < 400000); ++change)
    {
        const juce::uint8 level = static_cast<juce::uint8>(change % 256);
        colourAttribute->mSetter(
            marker, AttributeValue(juce::Colour::fromRGB(0xFF, level, static_cast<juce::uint8>(0xFF - level))));
        if (change % 16 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int during = shared->mFrames - before;
    shared->mStop = true;
    // Queued after the drawing job, so it runs once that one has ended.
    ASSERT_TRUE(gl.OnGLThread([] {}));
    EXPECT_GT(during, 0) << "no frame was drawn while the colour changed";

    colourAttribute->mSetter(marker, AttributeValue(juce::Colour(0xFF00FF00u)));
    const juce::Image image = gl.Render(marker, juce::Colours::black, "sample_marker_recoloured");
    // The bottom line between start and end, and the feedback bar (the start
    // colour at alpha 0.8) half-way.
    EXPECT_EQ(image.getPixelAt(24, marker.getHeight() - 1), juce::Colour(0xFF00FF00u));
    const juce::Colour bar = image.getPixelAt(32, 50);
    EXPECT_EQ(bar.getRed(), 0);
    EXPECT_GT(bar.getGreen(), 150);
}

// An entry of the parameter list named after none of the seven roles is left
// out: the marker is built and its roles stay bound.
TEST_F(SampleMarkerTest, AnEntryNamedOutsideTheRolesIsIgnored)
{
    mModel.Add({"Other", "Other", {}, 0.0f, 0.0f});
    std::string params = R"(<multiple_params param="Other" title="Loop Strat"/>)";
    for (const char* name : SampleMarker::RoleNames())
        params += std::string("<multiple_params param=\"") + name + "\" title=\"" + name + "\"/>";
    ASSERT_TRUE(
        BuildGui("", R"(<samplemarker title="M" x="0" y="0" w="500" h="100">)" + params + "</samplemarker>", false))
        << Error();
    SampleMarker& marker = Get<SampleMarker>("M");
    EXPECT_EQ(marker.GetRoleParamId(SampleMarker::kStart), Id("Sample Start"));
    EXPECT_EQ(marker.GetRoleParamId(SampleMarker::kLoopStart), Id("Loop Start"));
    EXPECT_EQ(marker.GetRoleParamId(SampleMarker::kEnd), Id("Sample End"));
}

// -- Zoom ruler -----------------------------------------------------------------------------------

class ZoomRulerTest : public SampleBuildTest
{
protected:
    ZoomRuler& BuildRuler(const std::string& inAttributes = {})
    {
        EXPECT_TRUE(BuildGui("",
                             R"(<zoomruler title="Z" x="0" y="0" w="400" h="40" bg-color="FF000000"
            text-color="FFFFFFFF" )" +
                                 inAttributes + "/>",
                             false))
            << Error();
        return Get<ZoomRuler>("Z");
    }
};

TEST_F(ZoomRulerTest, StepsPickTheFirstThatLeavesRoomForTwoLabels)
{
    const std::vector<std::tuple<double, double, double, double>> cases{
        {50, 40, 1, 5}, {10, 400, 0.125, 0.25}, {50, 0.01, 1, 1}, {50, 0.03, 1000, 1000}, {30, 2, 10, 20}};
    for (const auto& [label, pixels, step, labelStep] : cases)
    {
        const auto [u, v] = ZoomRuler::ChooseSteps(label, pixels);
        EXPECT_EQ(u, step) << label << " " << pixels;
        EXPECT_EQ(v, labelStep) << label << " " << pixels;
    }
}

TEST_F(ZoomRulerTest, PanAndZoomStayWithinTheRangeAndTheZoomLimit)
{
    ZoomRuler& ruler = BuildRuler();
    using Pair = std::pair<double, double>;
    SignalJournal<void(double, double), Pair> zoom(ruler, "ZoomChanged", [](double a, double b) { return Pair{a, b}; });
    ruler.SetAnchor(0.5);
    ruler.DragBy(0, 100);
    EXPECT_DOUBLE_EQ(ruler.GetStart(), 0.25);
    EXPECT_DOUBLE_EQ(ruler.GetEnd(), 0.75);
    ruler.DragBy(-100, 0);
    EXPECT_DOUBLE_EQ(ruler.GetStart(), 0.375);
    ruler.DragBy(-4000, 0);
    EXPECT_DOUBLE_EQ(ruler.GetEnd(), 1.0);
    EXPECT_DOUBLE_EQ(ruler.GetStart(), 0.5);
    ruler.DragBy(4000, 0);
    EXPECT_DOUBLE_EQ(ruler.GetStart(), 0.0);
    // k = 0: ignored, no signal.
    const std::size_t sent = zoom.mValues.size();
    ruler.DragBy(0, -100);
    EXPECT_EQ(zoom.mValues.size(), sent);
    for (int i = 0; i < 50; ++i)
        ruler.DragBy(0, 200);
    EXPECT_NEAR(ruler.GetEnd() - ruler.GetStart(), 1.0 / 512.0, 1e-12);
    EXPECT_EQ(zoom.mValues.back().first, static_cast<double>(static_cast<float>(ruler.GetEnd() - ruler.GetStart())));

    // "NewZoom" is silent; the next drag continues from it.
    CallSlot<void(double, double)>(ruler, "NewZoom", 0.5, 0.25);
    EXPECT_EQ(zoom.mValues.size(), sent + 50u);
    ruler.DragBy(40, 0);
    EXPECT_DOUBLE_EQ(ruler.GetStart(), 0.2);
    CallSlot<void()>(ruler, "ResetZoom");
    EXPECT_EQ(zoom.mValues.back(), (Pair{1.0, 0.0}));
}

TEST_F(ZoomRulerTest, TicksAreLongWithLabelsAndShortBetweenThem)
{
    ZoomRuler& ruler = BuildRuler(R"(max-value="5")");
    // A width that gives 0.75 label widths a unit: step 1, labels every 5,
    // whatever the machine's font.
    const double label = std::ceil(ruler.GetTextFont().getStringWidthFloat("5.250000"));
    const int width = static_cast<int>(std::round(3.75 * label));
    ruler.setSize(width, 40);
    const double p = width / 5.0;
    const auto [u, v] = ZoomRuler::ChooseSteps(label, p);
    ASSERT_EQ(u, 1.0);
    ASSERT_EQ(v, 5.0);
    juce::Image image(juce::Image::ARGB, width, 40, true);
    {
        juce::Graphics g(image);
        ruler.paintEntireComponent(g, false);
    }
    displaytest::WritePng(image, "zoom_ruler");
    // Tick length 10 with a label (0), 6 without (1, 2, 3, 4).
    const auto lit = [&](double inValue, int inY) {
        return image.getPixelAt(static_cast<int>(inValue * p), inY).getBrightness() > 0.5f;
    };
    EXPECT_TRUE(lit(0.0, 8));
    for (const double minor : {1.0, 2.0, 4.0})
    {
        EXPECT_TRUE(lit(minor, 4)) << minor;
        EXPECT_FALSE(lit(minor, 8)) << minor;
    }

    // "max-value" 0: the background only.
    CallSlot<void(double)>(ruler, "SetMaxValue", 0.0);
    juce::Image blank(juce::Image::ARGB, width, 40, true);
    {
        juce::Graphics g(blank);
        ruler.paintEntireComponent(g, false);
    }
    for (int x = 0; x < width; x += 7)
        EXPECT_EQ(blank.getPixelAt(x, 2), juce::Colour(0xFF000000u)) << x;
}

// -- Feedback tracer ------------------------------------------------------------------------------

class FeedbackTracerTest : public SampleBuildTest
{
protected:
    FeedbackTracerTest() { mData = AddDataParam("Trace", 400); }
    FeedbackTracer& BuildTracer(const std::string& inAttributes, int inWidth = 200, int inHeight = 100)
    {
        const std::string node = R"(<feedbacktracer title="F" x="0" y="0" w=")" + std::to_string(inWidth) + R"(" h=")" +
                                 std::to_string(inHeight) + R"(" param="Trace" )" + inAttributes + "/>";
        EXPECT_TRUE(BuildGui("", node, false)) << Error();
        return Get<FeedbackTracer>("F");
    }
    int mData;
};

TEST_F(FeedbackTracerTest, AnUnknownDataTypeFailsNamingTheWidget)
{
    EXPECT_FALSE(BuildGui("", R"(<feedbacktracer title="F" x="0" y="0" w="10" h="10" param="Trace"
        feedback-data-type="int"/>)",
                          false));
    EXPECT_EQ(Error(), std::string(kParseError) + "F: feedback-data-type unknown: int");
    EXPECT_NE(mBuilder->GetLastError().find("(jucevorlakelib/src/widgets/FeedbackTracer:"), std::string::npos)
        << mBuilder->GetLastError();
}

// "SetFeedbackColor" reads its text as every colour number is read: leading
// blanks, a sign and a "0x" are taken; a text without a digit gives
// transparent white.
TEST_F(FeedbackTracerTest, TheColourSlotReadsAnUnsignedHexNumber)
{
    FeedbackTracer& tracer = BuildTracer("");
    for (const auto& [text, colour] : std::vector<std::pair<std::string, juce::uint32>>{{"FF00FF00", 0xFF00FF00u},
                                                                                        {" FF00FF00", 0xFF00FF00u},
                                                                                        {"+0xFF0000FF", 0xFF0000FFu},
                                                                                        {"nothing", 0x00FFFFFFu},
                                                                                        {"1FFFFFFFF", 0x00FFFFFFu}})
    {
        CallSlot<void(const std::string&)>(tracer, "SetFeedbackColor", text);
        EXPECT_EQ(tracer.GetFeedbackColour().getARGB(), colour) << "'" << text << "'";
    }
}

// Counts beyond the grid's 254 cells across and 255 down are clamped (a huge
// count would make every paint draw that many lines); the grid still reaches
// the right edge.
TEST_F(FeedbackTracerTest, GridCountsBeyondEightBitsAreClampedAndDrawn)
{
    FeedbackTracer& tracer =
        BuildTracer(R"(horizontal-grid="300" vertical-grid="1000000000" grid-color="FFFFFFFF")", 302);
    EXPECT_EQ(tracer.GetVerticalDivisions(), 254u);
    EXPECT_EQ(tracer.GetHorizontalDivisions(), 255u);
    juce::Image image(juce::Image::ARGB, 302, 100, true);
    {
        juce::Graphics g(image);
        tracer.paintEntireComponent(g, false);
    }
    displaytest::WritePng(image, "feedback_tracer_grid");
    // The last line (i = 254) lies at the right edge: 254 * 300 / 254 + 1.
    EXPECT_GT(image.getPixelAt(301, 50).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(3, 50).getAlpha(), 0);
}

TEST_F(FeedbackTracerTest, BytesAndFloatsBecomeSamples)
{
    FeedbackTracer& bytes = BuildTracer(R"(feedback-data-type="byte" feedback-history-size="10")");
    const std::uint8_t block[2] = {0, 255};
    mModel.SetDataSize(mData, 2);
    mModel.SetData(mData, block, 2, true);
    // The first sample opens the history and a point of its own; the jump to 1 starts another.
    ASSERT_EQ(bytes.GetPoints().size(), 3u);
    EXPECT_EQ(bytes.GetPoints()[1], (FeedbackTracer::Point{1.0f, 0.0f}));
    EXPECT_NEAR(bytes.GetPoints()[2].second, 1.0f, 1e-6f);
    EXPECT_EQ(bytes.GetHistoryLength(), 2u);

    // History size 0: the parameter's byte size.
    mModel.SetDataSize(mData, 64);
    FeedbackTracer& floats = BuildTracer("");
    EXPECT_EQ(floats.GetHistorySize(), 64u);
}

TEST_F(FeedbackTracerTest, FloatBlocksIgnoreAPartialFloatAndARebindRestartsTheTrace)
{
    FeedbackTracer& tracer = BuildTracer(R"(feedback-history-size="50")");
    const float values[2] = {0.25f, 0.75f};
    std::uint8_t block[9] = {};
    std::memcpy(block, values, sizeof values);
    block[8] = 0xFF;
    mModel.SetDataSize(mData, sizeof block);
    mModel.SetData(mData, block, sizeof block, true);
    EXPECT_EQ(tracer.GetHistoryLength(), 2u);
    EXPECT_EQ(tracer.GetPoints().back().second, 0.75f);

    // Bound to another stream: the old trace goes, the new block starts it again.
    const int other = AddDataParam("Other", 4);
    const float one = 0.5f;
    mModel.SetData(other, &one, sizeof one, false);
    CallSlot<void(int, int)>(tracer, "SetParamIdForIndex", 0, other);
    EXPECT_EQ(tracer.GetHistoryLength(), 1u);
    ASSERT_EQ(tracer.GetPoints().size(), 2u);
    EXPECT_EQ(tracer.GetPoints().back().second, 0.5f);
}

TEST_F(FeedbackTracerTest, ARampIsStoredAsFewPointsAndAJumpStartsOne)
{
    FeedbackTracer& tracer = BuildTracer(R"(feedback-history-size="1000")");
    std::vector<float> ramp(100);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) * 0.005f;
    tracer.AppendSamples(ramp);
    EXPECT_GE(tracer.GetPoints().size(), 12u);
    EXPECT_LE(tracer.GetPoints().size(), 16u);
    const std::size_t before = tracer.GetPoints().size();
    tracer.AppendSamples({0.9f});
    EXPECT_EQ(tracer.GetPoints().size(), before + 1);
    EXPECT_EQ(tracer.GetPoints().back(), (FeedbackTracer::Point{1.0f, 0.9f}));
    float total = 0.0f;
    for (const FeedbackTracer::Point& point : tracer.GetPoints())
        total += point.first;
    // Every sample adds one to a length, the jump included.
    EXPECT_EQ(total, 101.0f);
}

TEST_F(FeedbackTracerTest, AFullHistoryKeepsTheNewestSamplesAndCutsTheFirstPoint)
{
    FeedbackTracer& tracer = BuildTracer(R"(feedback-history-size="100")");
    std::vector<float> ramp(150);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 150.0f;
    tracer.AppendSamples(std::vector<float>(ramp.begin(), ramp.begin() + 75));
    tracer.AppendSamples(std::vector<float>(ramp.begin() + 75, ramp.end()));
    EXPECT_EQ(tracer.GetHistoryLength(), 100u);
    float total = 0.0f;
    for (const FeedbackTracer::Point& point : tracer.GetPoints())
        total += point.first;
    EXPECT_NEAR(total, 100.0f, 1.0f);
    // The cut front lies on the ramp, about where sample 50 was.
    EXPECT_NEAR(tracer.GetPoints().front().second, 50.0f / 150.0f, 0.02f);

    // A constant full history is repainted once.
    FeedbackTracer& flat = BuildTracer(R"(feedback-history-size="16")");
    flat.AppendSamples(std::vector<float>(16, 0.5f));
    const int requests = flat.GetRepaintRequests();
    EXPECT_EQ(flat.GetConstantValue(), 0.5f);
    flat.AppendSamples(std::vector<float>(4, 0.5f));
    EXPECT_EQ(flat.GetRepaintRequests(), requests);
}

TEST_F(FeedbackTracerTest, ShowFeedbackOffEmptiesTheTraceAndDimsTheLines)
{
    FeedbackTracer& tracer = BuildTracer(R"(feedback-history-size="100" graduation-color="FFFFFFFF" line-thickness="4"
            line-thickness-relative-to-width="0" bipolar="1")");
    tracer.AppendSamples({0.1f, 0.2f, 0.3f});
    const auto centreAlpha = [&] {
        juce::Image image(juce::Image::ARGB, 200, 100, true);
        juce::Graphics g(image);
        tracer.paintEntireComponent(g, false);
        // The zero line of a bipolar trace: rows 49 and 50 (4 + 92 / 2 - 1).
        return image.getPixelAt(100, 49).getAlpha();
    };
    EXPECT_EQ(centreAlpha(), 255);
    CallSlot<void(int)>(tracer, "ShowFeedback", 0);
    EXPECT_TRUE(tracer.GetPoints().empty());
    EXPECT_EQ(tracer.GetHistoryLength(), 0u);
    EXPECT_NEAR(centreAlpha(), 128, 1);
    tracer.AppendSamples({0.5f});
    EXPECT_TRUE(tracer.GetPoints().empty());
    CallSlot<void(int)>(tracer, "ShowFeedback", 1);
    tracer.AppendSamples({0.5f});
    EXPECT_EQ(tracer.GetHistoryLength(), 1u);
}

TEST_F(FeedbackTracerTest, TheNewestSampleEndsAtTheRightEdge)
{
    FeedbackTracer& tracer = BuildTracer(R"(feedback-history-size="100" line-thickness="0")");
    tracer.AppendSamples({0.5f, 0.5f, 1.0f, 1.0f});
    const std::vector<juce::Point<float>> vertices = tracer.BuildVertices(200.0f, 100.0f);
    ASSERT_EQ(vertices.size(), tracer.GetPoints().size());
    EXPECT_EQ(vertices.front().x, 192.0f);
    // Unipolar: 0.5 on the zero line at the bottom, 1 at the top.
    EXPECT_EQ(vertices.front().y, 0.0f);
    // Each vertex closes a point: x moves on by that point's length and y
    // takes that point's value, so a jump rises at the sample where it is.
    const auto& points = tracer.GetPoints();
    for (std::size_t i = 1; i < vertices.size(); ++i)
    {
        EXPECT_EQ(vertices[i].x, vertices[i - 1].x + 2.0f * static_cast<float>(points[i - 1].first)) << i;
        EXPECT_EQ(vertices[i].y, 100.0f * (2.0f * points[i - 1].second - 1.0f)) << i;
    }

    envtest::GLHarness gl;
    FeedbackTracer& drawn = BuildTracer(R"(feedback-history-size="64" line-thickness="6" bipolar="1"
        feedback-color="FFFF8000" pretty="0")",
                                        64, 64);
    drawn.SetRenderContext(&gl.Context());
    drawn.AppendSamples(std::vector<float>(64, 0.5f));
    const juce::Image image = gl.Render(drawn, juce::Colours::black, "feedback_tracer_trace");
    EXPECT_GT(image.getPixelAt(20, 32).getRed(), 200);
    EXPECT_EQ(image.getPixelAt(20, 5), juce::Colour(0xFF000000u));
    // The frame drew a buffer of its vertices followed by 128 zero floats, and
    // only the vertices are the polyline (the padding drawn as points pulls
    // the trace off the line above).
    const std::vector<juce::Point<float>> frame = drawn.BuildVertices(64.0f, 64.0f);
    const std::vector<juce::Point<float>>& buffer = drawn.GetDrawnBuffer();
    ASSERT_EQ(buffer.size(), frame.size() + FeedbackTracer::kVertexPadding / 2);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(frame.size()), buffer.end(),
                            [](juce::Point<float> inPoint) { return inPoint.isOrigin(); }));
}

} // namespace
