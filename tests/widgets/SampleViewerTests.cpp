// The sample viewers over a sample memory (the column reduction, zoomed-in
// interpolation, the length signals, bars of the discrete viewer) and the
// waveform viewer of a sample file (overview and line modes, load
// coalescing, refused files), with OpenGL renders probed by pixel.
#include "GLHarness.h"
#include "PngOut.h"
#include "SampleTestSupport.h"
#include "preset_log_capture.h"
#include "tests/support/MessageLoopWaits.h"

#include "widgets/samples/SampleViewers.h"
#include "widgets/samples/SampleWaveformViewer.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace
{
using namespace sampletest;
using sctest::CallSlot;

// A memory of two slots over Path1 and Path2, index 3.
constexpr const char* kMemory = R"(<multi_sample_memory title="Mem" memory-index="3">
    <multiple_params param="Path1" title="sample-path-1"/><multiple_params param="Path2" title="sample-path-2"/>
    </multi_sample_memory>)";

class SampleViewerTest : public SampleBuildTest
{
protected:
    SampleViewerTest()
    {
        mPath1 = AddDataParam("Path1");
        mPath2 = AddDataParam("Path2");
    }
    // A 16-bit mono file whose frame f holds Value(f).
    std::string Ramp(const std::string& inName, std::uint64_t inFrames, int inChannels = 1)
    {
        const std::string path = (mFolder / inName).string();
        kyvtest::WriteWav(path, inChannels, 48000, inFrames,
                          [](std::uint64_t inFrame, int inChannel) { return Value(inFrame, inChannel); });
        return path;
    }
    static float Value(std::uint64_t inFrame, int inChannel = 0)
    {
        const float v = static_cast<float>((inFrame * 37) % 101) / 101.0f - 0.5f;
        return inChannel == 0 ? v : -v;
    }
    static float Stored(std::uint64_t inFrame, int inChannel = 0)
    {
        return kyvtest::Pcm16Read(Value(inFrame, inChannel));
    }

    int mPath1, mPath2;
};

using Pair = std::pair<double, double>;

TEST_F(SampleViewerTest, AThousandFramesInAHundredColumnsGiveTenFramesAColumn)
{
    ASSERT_TRUE(BuildGui(kMemory, R"(<sampleviewer title="V" x="0" y="0" w="100" h="60" memory-index="3"
        listen-slot="0" curve-color="FFFF0000"/>)"))
        << Error();
    auto& viewer = Get<SampleViewer>("V");
    SignalJournal<void(double, double), Pair> zoom(viewer, "ZoomChanged", [](double a, double b) {
        return Pair{a, b};
    });
    SignalJournal<void(double), double> length(viewer, "LengthChanged", [](double a) { return a; });
    SignalJournal<void(int), int> frames(viewer, "SampleLength", [](int a) { return a; });
    SignalJournal<void(double, double), Pair> rate(viewer, "SampleLengthAndSR", [](double a, double b) {
        return Pair{a, b};
    });
    SetPath(mPath1, Ramp("a.wav", 1000));
    viewer.UpdateGeometryNow();
    EXPECT_EQ(zoom.mValues, (std::vector<Pair>{{1.0, 0.0}}));
    ASSERT_EQ(length.mValues.size(), 1u);
    EXPECT_NEAR(length.mValues[0], 1000.0 / 48000.0, 1e-12);
    EXPECT_EQ(frames.mValues, std::vector<int>{1000});
    EXPECT_EQ(rate.mValues, (std::vector<Pair>{{1000.0, 48000.0}}));

    const std::vector<WavePoint>& points = viewer.GetPoints()[0];
    ASSERT_EQ(points.size(), 100u);
    EXPECT_TRUE(viewer.GetPoints()[1].empty());
    for (std::size_t j = 0; j < points.size(); ++j)
    {
        float lo = 1e9f, hi = -1e9f;
        for (std::uint64_t f = 10 * j; f < 10 * j + 10; ++f)
        {
            lo = std::min(lo, Stored(f));
            hi = std::max(hi, Stored(f));
        }
        SCOPED_TRACE(j);
        EXPECT_EQ(points[j].mColumn, static_cast<float>(j));
        EXPECT_FLOAT_EQ(points[j].mMin, lo);
        EXPECT_FLOAT_EQ(points[j].mMax, hi);
    }

    // A window of 50 frames: half a frame a column, interpolated single values
    // through the frames at whole positions; past the end the data reads 0.
    viewer.NewZoom(0.05, 0.0);
    viewer.UpdateGeometryNow();
    ASSERT_EQ(viewer.GetPoints()[0].size(), 100u);
    for (std::size_t j : {0u, 2u, 10u, 48u})
    {
        const WavePoint& point = viewer.GetPoints()[0][j];
        EXPECT_EQ(point.mMin, point.mMax);
        EXPECT_NEAR(point.mMin, Stored(j / 2), 1e-6f) << j;
    }
    viewer.NewZoom(0.05, 0.99);
    viewer.UpdateGeometryNow();
    EXPECT_EQ(viewer.GetPoints()[0][50].mMin, 0.0f);
    EXPECT_EQ(viewer.GetPoints()[0][99].mMax, 0.0f);

    // An emptied slot: no length, frames 0 and (0, 1).
    SetPath(mPath1, "");
    EXPECT_EQ(frames.mValues.back(), 0);
    EXPECT_EQ(rate.mValues.back(), (Pair{0.0, 1.0}));
    EXPECT_EQ(length.mValues.size(), 1u);
}

TEST_F(SampleViewerTest, StereoBandsNeverThinnerThanFourPixels)
{
    ASSERT_TRUE(BuildGui(kMemory, R"(<sampleviewer title="V" x="0" y="0" w="50" h="100" memory-index="3"
        listen-slot="1"/>)"))
        << Error();
    auto& viewer = Get<SampleViewer>("V");
    // A silent stereo file: both bands collapse to the centre, held 4 px apart.
    const std::string path = (mFolder / "silent.wav").string();
    kyvtest::WriteWav(path, 2, 44100, 500, [](std::uint64_t, int) { return 0.0f; });
    SetPath(mPath2, path);
    viewer.UpdateGeometryNow();
    for (const std::vector<float>& band : viewer.GetBands())
    {
        ASSERT_EQ(band.size(), 4u * 50u);
        EXPECT_EQ(band[1], 50.0f);
        EXPECT_EQ(band[band.size() - 1], 46.0f);
    }
    EXPECT_FLOAT_EQ(viewer.GetDrawHeight(), 90.0f);
}

TEST_F(SampleViewerTest, AViewerWithoutMemoryStaysEmptyAndIgnoresListenSlot)
{
    ASSERT_TRUE(BuildGui(kMemory, R"(<sampleviewer title="V" x="0" y="0" w="100" h="60" memory-index="9"
        listen-slot="1"/>)"))
        << Error();
    auto& viewer = Get<SampleViewer>("V");
    EXPECT_EQ(viewer.GetAttachedMemory(), nullptr);
    CallSlot<void(int)>(viewer, "ListenSlot", 0);
    EXPECT_EQ(viewer.GetListenedSlot(), 1u);
    viewer.ComputeWaveform();
    EXPECT_TRUE(viewer.GetPoints()[0].empty());
    EXPECT_TRUE(viewer.GetBands()[0].empty());
}

TEST_F(SampleViewerTest, ListenSlotMovesTheViewerToAnotherSlot)
{
    ASSERT_TRUE(BuildGui(kMemory, R"(<sampleviewer title="V" x="0" y="0" w="100" h="60" memory-index="3"
        listen-slot="0"/>)"))
        << Error();
    auto& viewer = Get<SampleViewer>("V");
    SetPath(mPath2, Ramp("b.wav", 2000));
    viewer.UpdateGeometryNow();
    EXPECT_TRUE(viewer.GetPoints()[0].empty());
    SignalJournal<void(int), int> frames(viewer, "SampleLength", [](int a) { return a; });
    CallSlot<void(int)>(viewer, "ListenSlot", 1);
    viewer.UpdateGeometryNow();
    EXPECT_EQ(frames.mValues, std::vector<int>{2000});
    EXPECT_EQ(viewer.GetPoints()[0].size(), 100u);
}

// "memory-index" may come from the viewer's style; the node's own wins.
TEST_F(SampleViewerTest, TheMemoryIndexMayComeFromTheStyle)
{
    ASSERT_TRUE(BuildGui(std::string(kMemory) + R"(<multi_sample_memory title="Other" memory-index="4">
        <multiple_params param="Path2" title="sample-path-1"/></multi_sample_memory>
        <predefined-style title="OnThree" memory-index="3"/>)",
                         R"(<sampleviewer title="V" x="0" y="0" w="100" h="60" predefined-style="OnThree"/>
        <discretesampleviewer title="D" x="0" y="0" w="100" h="60" predefined-style="OnThree"/>
        <sampleviewer title="Own" x="0" y="0" w="100" h="60" predefined-style="OnThree" memory-index="4"/>
        <sampleviewer title="None" x="0" y="0" w="100" h="60" memory-index="7"/>)"))
        << Error();
    const auto memoryOf = [&](const char* inTitle) { return Get<ISampleViewer>(inTitle).GetAttachedMemory(); };
    ASSERT_NE(memoryOf("V"), nullptr);
    EXPECT_EQ(memoryOf("V")->GetMemoryIndex(), 3);
    EXPECT_EQ(memoryOf("D"), memoryOf("V"));
    ASSERT_NE(memoryOf("Own"), nullptr);
    EXPECT_EQ(memoryOf("Own")->GetMemoryIndex(), 4);
    EXPECT_EQ(memoryOf("None"), nullptr);
}

// A viewer that names no memory, on its node or its style, fails the build
// with the lookup's own error rather than showing nothing for ever.
TEST_F(SampleViewerTest, AViewerWithoutMemoryIndexFailsTheBuild)
{
    for (const char* tag : {"sampleviewer", "discretesampleviewer"})
    {
        SCOPED_TRACE(tag);
        const std::string viewer =
            std::string("<") + tag + R"( title="V" x="0" y="0" w="100" h="60" predefined-style="Plain"/>)";
        EXPECT_FALSE(
            BuildGui(std::string(kMemory) + R"(<predefined-style title="Plain" bg-color="FF000000"/>)", viewer));
        EXPECT_NE(Error().find(std::string(tag) + ": Attribute (memory-index) required not defined"), std::string::npos)
            << Error();
    }
}

TEST_F(SampleViewerTest, DiscreteBarsAreSixPixelsEveryTenWithCornersAtMostThree)
{
    ASSERT_TRUE(BuildGui(kMemory, R"(<discretesampleviewer title="D" x="0" y="0" w="100" h="60" memory-index="3"
        listen-slot="0" rounded-corners-size="20"/>
        <discretesampleviewer title="N" x="0" y="0" w="5" h="60" memory-index="3" listen-slot="0"/>)"))
        << Error();
    auto& viewer = Get<DiscreteSampleViewer>("D");
    SetPath(mPath1, Ramp("c.wav", 1000));
    viewer.UpdateGeometryNow();
    const std::vector<juce::Point<float>>& shape = viewer.GetBarShape();
    ASSERT_FALSE(shape.empty());
    const std::size_t perBar = shape.size() * 3;
    ASSERT_EQ(viewer.GetTriangles().size(), 10u * perBar);
    for (std::size_t b = 0; b < 10; ++b)
    {
        float left = 1e9f, right = -1e9f;
        for (std::size_t i = b * perBar; i < (b + 1) * perBar; ++i)
        {
            left = std::min(left, viewer.GetTriangles()[i].x);
            right = std::max(right, viewer.GetTriangles()[i].x);
        }
        EXPECT_NEAR(left, 10.0f * static_cast<float>(b), 1e-4f) << b;
        EXPECT_NEAR(right, 10.0f * static_cast<float>(b) + 6.0f, 1e-4f) << b;
    }
    // The corner radius is held below half the bar width: the template's
    // first point lies on a circle of radius < 3 round (r, r - r).
    for (const juce::Point<float>& point : shape)
        EXPECT_LE(std::abs(point.y), 3.0f + 1e-4f);
    // Narrower than one pitch: no bar.
    auto& narrow = Get<DiscreteSampleViewer>("N");
    narrow.UpdateGeometryNow();
    EXPECT_TRUE(narrow.GetTriangles().empty());
}

TEST_F(SampleViewerTest, RenderedBandsFillTheirColumnsInTheCurveColour)
{
    ASSERT_TRUE(BuildGui(kMemory, R"(<sampleviewer title="V" x="0" y="0" w="64" h="64" memory-index="3"
        listen-slot="0" curve-color="FFFF0000"/>
        <discretesampleviewer title="D" x="0" y="0" w="64" h="64" memory-index="3" listen-slot="0"
        curve-color="FF00FF00" rounded-corners-size="3"/>)"))
        << Error();
    // Full-scale square wave: the band covers the middle 90 % of the height.
    const std::string path = (mFolder / "square.wav").string();
    kyvtest::WriteWav(path, 1, 48000, 6400, [](std::uint64_t inFrame, int) { return inFrame % 2 ? 0.99f : -0.99f; });
    SetPath(mPath1, path);
    envtest::GLHarness gl;
    auto& viewer = Get<SampleViewer>("V");
    viewer.SetRenderContext(&gl.Context());
    viewer.UpdateGeometryNow();
    const juce::Image bands = gl.Render(viewer, juce::Colours::black, "sample_viewer_bands");
    EXPECT_EQ(bands.getPixelAt(30, 32), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(bands.getPixelAt(30, 6), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(bands.getPixelAt(30, 0), juce::Colour(0xFF000000u));
    auto& bars = Get<DiscreteSampleViewer>("D");
    bars.SetRenderContext(&gl.Context());
    bars.UpdateGeometryNow();
    const juce::Image image = gl.Render(bars, juce::Colours::black, "sample_viewer_bars");
    EXPECT_EQ(image.getPixelAt(3, 32), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(image.getPixelAt(8, 32), juce::Colour(0xFF000000u));
    EXPECT_EQ(image.getPixelAt(13, 32), juce::Colour(0xFF00FF00u));
}

// -- The waveform viewer of a file ----------------------------------------------------------------

class WaveformViewerTest : public SampleViewerTest
{
protected:
    SampleWaveformViewer& BuildViewer(int inWidth, const std::string& inColours = {})
    {
        const std::string node = R"(<samplewaveformviewer title="W" x="0" y="0" w=")" + std::to_string(inWidth) +
                                 R"(" h="64" param="Path1" )" + inColours + "/>";
        EXPECT_TRUE(BuildGui("", node, false)) << Error();
        return Get<SampleWaveformViewer>("W");
    }
    // What the zero-interval load timer does on its next tick.
    static void Tick(SampleWaveformViewer& ioViewer) { ioViewer.timerCallback(SampleWaveformViewer::kLoadTimer); }
};

TEST_F(WaveformViewerTest, FortyEightThousandFramesIn480PixelsThenLineModeAfterZoom)
{
    SampleWaveformViewer& viewer = BuildViewer(480);
    SetPath(mPath1, Ramp("long.wav", 48000));
    Tick(viewer);
    ASSERT_EQ(viewer.GetFrameCount(), 48000.0);
    EXPECT_FALSE(viewer.IsLineMode());
    ASSERT_EQ(viewer.GetColumnMin().size(), 479u);
    ASSERT_EQ(viewer.GetColumnMax().size(), 479u);
    // Column j covers the frames from 100 j - 1 up to 100 (j + 1), negated.
    for (std::size_t j : {0u, 1u, 240u, 478u})
    {
        const std::uint64_t from = j == 0 ? 0 : 100 * j - 1;
        float lo = 1e9f, hi = -1e9f;
        for (std::uint64_t f = from; f < 100 * (j + 1); ++f)
        {
            lo = std::min(lo, Stored(f));
            hi = std::max(hi, Stored(f));
        }
        EXPECT_FLOAT_EQ(viewer.GetColumnMin()[j], -lo) << j;
        EXPECT_FLOAT_EQ(viewer.GetColumnMax()[j], -hi) << j;
    }

    SignalJournal<void(double, double), Pair> zoom(viewer, "ZoomChanged", [](double a, double b) {
        return Pair{a, b};
    });
    CallSlot<void(double, double)>(viewer, "NewZoom", 0.001, 0.5);
    viewer.ComputeWaveform();
    EXPECT_TRUE(zoom.mValues.empty());
    ASSERT_TRUE(viewer.IsLineMode());
    // 48 frames over 480 pixels: 10 pixels a sample from frame 24000 at the
    // left edge (the window's rounding can add one point past the right edge).
    const auto& line = viewer.GetLinePoints();
    ASSERT_GE(line.size(), 49u);
    ASSERT_LE(line.size(), 50u);
    EXPECT_NEAR(line[0].x, 0.0f, 1e-3f);
    for (std::size_t n = 0; n < line.size(); ++n)
    {
        if (n > 0)
        {
            EXPECT_NEAR(line[n].x - line[n - 1].x, 10.0f, 1e-3f) << n;
        }
        EXPECT_FLOAT_EQ(line[n].y, -Stored(24000 + n)) << n;
    }
    EXPECT_GE(line.back().x, 480.0f);
}

TEST_F(WaveformViewerTest, TheSamePathLoadsOnceAndAnEmptyPathEmptiesTheViewer)
{
    SampleWaveformViewer& viewer = BuildViewer(200);
    SignalJournal<void(int), int> empty(viewer, "EmptySample", [](int a) { return a; });
    SignalJournal<void(int), int> frames(viewer, "SampleLength", [](int a) { return a; });
    const std::string path = Ramp("same.wav", 3000);
    SetPath(mPath1, path);
    SetPath(mPath1, path);
    Tick(viewer);
    SetPath(mPath1, path);
    Tick(viewer);
    EXPECT_EQ(viewer.GetLoadCount(), 1);
    EXPECT_EQ(frames.mValues, std::vector<int>{3000});
    EXPECT_EQ(viewer.GetGrowPosition(), -0.1f);

    SetPath(mPath1, "");
    Tick(viewer);
    EXPECT_EQ(empty.mValues, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_TRUE(viewer.GetSamples().empty());
    EXPECT_TRUE(viewer.GetColumnMin().empty());

    // A press on the empty viewer asks for a file.
    int clicks = 0;
    RegistryEntry entry;
    ASSERT_TRUE(viewer.GetSignal("ClickOnEmptyWaveform", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([&clicks] { ++clicks; });
    viewer.mouseDown(MouseAt(viewer, 10, 10));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WaveformViewerTest, AStereoFileShowsItsSecondChannelAndThreeChannelsAreRefused)
{
    SampleWaveformViewer& viewer = BuildViewer(100);
    SetPath(mPath1, Ramp("stereo.wav", 1000, 2));
    Tick(viewer);
    ASSERT_EQ(viewer.GetSamples().size(), 1000u);
    EXPECT_FLOAT_EQ(viewer.GetSamples()[17], Stored(17, 1));

    SetPath(mPath1, Ramp("three.wav", 1000, 3));
    Tick(viewer);
    EXPECT_TRUE(viewer.GetSamples().empty());
    // Refused, and closed at once rather than at the next open.
    EXPECT_FALSE(viewer.IsFileOpen());
    EXPECT_TRUE(viewer.GetColumnMin().empty());
}

TEST_F(WaveformViewerTest, AnUnreadableFileIsLoggedWithTheLibraryErrorAndEmptiesTheViewer)
{
    struct Case
    {
        const char* mName;
        const char* mBytes; // null: no file at all
    };
    for (const Case& c : {Case{"missing.wav", nullptr}, Case{"garbage.wav", "not a sound file at all, just text"}})
    {
        SCOPED_TRACE(c.mName);
        SampleWaveformViewer& viewer = BuildViewer(100);
        SetPath(mPath1, Ramp("before.wav", 1000));
        Tick(viewer);
        ASSERT_FALSE(viewer.GetColumnMin().empty());

        const std::string path = (mFolder / c.mName).string();
        if (c.mBytes != nullptr)
            std::ofstream(path, std::ios::binary) << c.mBytes;
        SignalJournal<void(int), int> frames(viewer, "SampleLength", [](int a) { return a; });
        presettest::LogCapture log;
        CLog::GetInstance()->SetCategoryLevel("internal", kLogDebug);
        SetPath(mPath1, path);
        Tick(viewer);

        const std::string line = log.Find("Failed to read file " + path + " with error: ");
        EXPECT_NE(line, "");
        // The library's own text follows.
        EXPECT_GT(line.size(), line.find(" with error: ") + std::strlen(" with error: "));
        EXPECT_TRUE(viewer.GetSamples().empty());
        EXPECT_TRUE(viewer.GetColumnMin().empty());
        EXPECT_FALSE(viewer.IsFileOpen());
        EXPECT_TRUE(frames.mValues.empty());
        // Still the file the user chose: a press does not ask for another.
        EXPECT_EQ(viewer.GetRequestedPath(), std::u16string(path.begin(), path.end()));
    }
}

TEST_F(WaveformViewerTest, TheGrowAnimationOvershootsAndSettlesInElevenTicks)
{
    SampleWaveformViewer& viewer = BuildViewer(100);
    SetPath(mPath1, Ramp("grow.wav", 1000));
    Tick(viewer);
    viewer.StepGrowAnimation();
    EXPECT_NEAR(viewer.GetGrowScale(), 0.0f, 1e-6f);
    float peak = 0.0f;
    int ticks = 1;
    while (viewer.GetGrowPosition() < 1.0f && ticks < 20)
    {
        viewer.StepGrowAnimation();
        peak = std::max(peak, viewer.GetGrowScale());
        ++ticks;
    }
    EXPECT_EQ(ticks, 11);
    EXPECT_GT(peak, 1.0f);
    EXPECT_EQ(viewer.GetGrowScale(), 1.0f);
}

TEST_F(WaveformViewerTest, RenderedWaveformAndCentreLine)
{
    SampleWaveformViewer& viewer = BuildViewer(64, R"(curve-color="FFFFFFFF" glow-color="FF0000FF")");
    const std::string path = (mFolder / "dc.wav").string();
    kyvtest::WriteWav(path, 1, 48000, 6400, [](std::uint64_t, int) { return 0.5f; });
    SetPath(mPath1, path);
    Tick(viewer);
    // The animation is left out of the picture: the full-size waveform is drawn.
    viewer.stopTimer(SampleWaveformViewer::kGrowTimer);
    SignalJournal<void(double, double), Pair> zoom(viewer, "ZoomChanged", [](double a, double b) {
        return Pair{a, b};
    });
    envtest::GLHarness gl;
    viewer.SetRenderContext(&gl.Context());
    const juce::Image image = gl.Render(viewer, juce::Colours::black, "sample_waveform_viewer");
    // A constant 0.5 draws each column from 18.2 to 20.2 (32 - 0.4 * 64 * 0.5,
    // y down), the centre line at 32 in half alpha, the blue glow above.
    const juce::Colour wave = image.getPixelAt(30, 19);
    EXPECT_GT(wave.getBrightness(), 0.8f) << wave.toDisplayString(true);
    const float centre = std::max(image.getPixelAt(30, 31).getBrightness(), image.getPixelAt(30, 32).getBrightness());
    EXPECT_GT(centre, 0.15f);
    EXPECT_LT(centre, 0.8f);
    int glow = 0;
    for (int x = 25; x < 35; ++x)
        glow = std::max(glow, static_cast<int>(image.getPixelAt(x, 16).getBlue()) - image.getPixelAt(x, 16).getRed());
    EXPECT_GT(glow, 0);
    EXPECT_EQ(image.getPixelAt(30, 50), juce::Colour(0xFF000000u));

    // The window went out once after the first frame drawn since the load;
    // a zoom and further frames send nothing more. The signal is sent from
    // the update the frame posted: once what was posted has run, it is out.
    testsupport::PumpPosted();
    EXPECT_EQ(zoom.mValues, (std::vector<Pair>{{1.0, 0.0}}));
    CallSlot<void(double, double)>(viewer, "NewZoom", 0.5, 0.25);
    gl.Render(viewer, juce::Colours::black, "sample_waveform_viewer_zoomed");
    testsupport::PumpPosted();
    EXPECT_EQ(zoom.mValues.size(), 1u);

    // Without colours nothing visible is drawn, on a light panel too (where
    // a glow of black would show).
    SampleWaveformViewer& plain = BuildViewer(64);
    SetPath(mPath1, path);
    Tick(plain);
    plain.stopTimer(SampleWaveformViewer::kGrowTimer);
    plain.SetRenderContext(&gl.Context());
    const juce::Image none = gl.Render(plain, juce::Colours::white, "sample_waveform_viewer_plain");
    for (const int y : {16, 18, 32})
        EXPECT_EQ(none.getPixelAt(30, y), juce::Colour(0xFFFFFFFFu)) << y;
}

// The glow is laid at a fixed alpha in the glow colour's red, green and blue,
// whatever alpha the set colour has: a half-transparent or nearly transparent
// glow colour draws the same glow as the opaque one, in the overview and in
// the line mode of a zoom.
TEST_F(WaveformViewerTest, AGlowColoursOwnAlphaLeavesTheGlowAtItsFixedAlpha)
{
    const std::string path = (mFolder / "dc.wav").string();
    kyvtest::WriteWav(path, 1, 48000, 6400, [](std::uint64_t, int) { return 0.5f; });
    envtest::GLHarness gl;
    // Only the glow: no curve colour, so neither the waveform nor the centre
    // line is drawn over it.
    const auto render = [&](const char* inGlow, bool inZoomed, const std::string& inName) {
        SampleWaveformViewer& viewer =
            BuildViewer(64, std::string(R"(curve-color="00000000" glow-color=")") + inGlow + R"(")");
        SetPath(mPath1, path);
        Tick(viewer);
        viewer.stopTimer(SampleWaveformViewer::kGrowTimer);
        if (inZoomed)
        {
            // 32 frames over 64 pixels: the line mode.
            CallSlot<void(double, double)>(viewer, "NewZoom", 0.005, 0.25);
            viewer.ComputeWaveform();
            EXPECT_TRUE(viewer.IsLineMode());
        }
        viewer.SetRenderContext(&gl.Context());
        const juce::Image image = gl.Render(viewer, juce::Colours::black, inName);
        testsupport::PumpPosted();
        return image;
    };
    const auto brightestBlue = [](const juce::Image& inImage) {
        int blue = 0;
        for (int y = 0; y < inImage.getHeight(); ++y)
            blue = std::max(blue, static_cast<int>(inImage.getPixelAt(30, y).getBlue()));
        return blue;
    };
    struct Mode
    {
        bool mZoomed;
        int mAlpha; // the glow's alpha at the curve
    };
    for (const Mode& mode : {Mode{false, 26}, Mode{true, 51}})
    {
        SCOPED_TRACE(mode.mZoomed ? "line mode" : "overview");
        const std::string suffix = mode.mZoomed ? "_line" : "_overview";
        const juce::Image opaque = render("FF0000FF", mode.mZoomed, "sample_waveform_glow_opaque" + suffix);
        // On black the glow's blue comes from its alpha at the curve
        // (neighbouring strokes overlap and add to it).
        const int peak = brightestBlue(opaque);
        EXPECT_GE(peak, mode.mAlpha / 2);
        for (const char* colour : {"800000FF", "100000FF"})
        {
            SCOPED_TRACE(colour);
            const juce::Image seeThrough =
                render(colour, mode.mZoomed, "sample_waveform_glow_" + std::string(colour) + suffix);
            EXPECT_EQ(brightestBlue(seeThrough), peak);
            int differing = 0;
            for (int y = 0; y < opaque.getHeight(); ++y)
                for (int x = 0; x < opaque.getWidth(); ++x)
                    differing += opaque.getPixelAt(x, y) != seeThrough.getPixelAt(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0);
        }
    }
}

} // namespace
