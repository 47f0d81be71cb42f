// The spectrum's gradient columns read back from a real OpenGL context: a
// column is as opaque as its level is high in the dB range, and a level below
// the range (the curve is not clipped to it) draws nothing.
#include "EnvelopeTestSupport.h"
#include "FakeDisplayStream.h"
#include "GLHarness.h"

#include "widgets/spectrum/Spectrum.h"

#include "tests/support/AllocationCounter.h"

#include "basictools/DisplayStreams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

using Vorlake::JuceVorlakeLib::Spectrum;
namespace DisplayStreams = Vorlake::DisplayStreams;

namespace
{
using namespace envtest;

class SpectrumGradientTest : public EnvelopeTest
{
protected:
    SpectrumGradientTest() { DisplayStreams::Publish(&mStream); }
    ~SpectrumGradientTest() override { DisplayStreams::Withdraw(&mStream); }

    widgettest::FakeDisplayStream mStream{48000.0f};
};

TEST_F(SpectrumGradientTest, ColumnsBelowTheRangeStayTransparent)
{
    mModel.SetStream(AddData("Stream", 8));
    const std::uint64_t address = DisplayStreams::AddressOf(&mStream);
    SetData("Stream", &address, sizeof address, false);
    ASSERT_TRUE(Build(R"(<spectrum title="S" x="0" y="0" w="200" h="40" param="Stream" display-mode="gradient" )"
                      R"(clip-curve-in-bounds="0" min-db="-60" max-db="0" spectrum-color="FFFFFFFF" )"
                      R"(window-size-samples="4096" time-avg-ms="0" display-frequency-labels="0" )"
                      R"(display-vertical-lines="0"/>)"))
        << Error();
    auto& spectrum = Get<Spectrum>("S");
    // A quiet sine: its peak sits inside the range, the leakage far below it.
    const float frequency = 1000.0f;
    for (int i = 0; i < 4096; ++i)
        mStream.mSamples.push_back(0.1f * std::sin(6.2831853f * frequency * static_cast<float>(i) / 48000.0f));
    ASSERT_TRUE(spectrum.PullAndAnalyse());
    const std::vector<float> curve = spectrum.CurveOf(0);
    ASSERT_EQ(curve.size(), 200u);

    mRoot->addToDesktop(0);
    envtest::GLHarness gl;
    spectrum.SetRenderContext(&gl.Context());
    const juce::Image image = gl.Render(spectrum, juce::Colours::black, "spectrum_gradient_columns");
    spectrum.SetRenderContext(nullptr);
    mRoot->removeFromDesktop();

    int below = 0;
    int lit = 0;
    for (int x = 0; x < 200; ++x)
    {
        const float level = curve[static_cast<std::size_t>(x)];
        const juce::Colour pixel = image.getPixelAt(x, 20);
        if (level < -0.01f)
        {
            ++below;
            EXPECT_EQ(pixel.getARGB(), 0xFF000000u) << "column " << x << " at level " << level;
        }
        else if (level > 0.5f)
        {
            ++lit;
            EXPECT_GT(pixel.getRed(), 100) << "column " << x << " at level " << level;
        }
    }
    EXPECT_GT(below, 50) << "the leakage lies below the range";
    EXPECT_GT(lit, 0) << "the sine's peak lies inside it";
}

// With auto scale the dB grid of a frame shows the range the frame started
// with: the first frame has no range yet and draws the fallback grid of
// -180 to -220 dB (one line at -200, mid-height, with lines every 20 dB);
// the curve widens the range, and the next frame's grid follows it.
TEST_F(SpectrumGradientTest, AutoScaleGridFollowsTheRangeOneFrameLate)
{
    mModel.SetStream(AddData("Stream", 8));
    const std::uint64_t address = DisplayStreams::AddressOf(&mStream);
    SetData("Stream", &address, sizeof address, false);
    ASSERT_TRUE(Build(R"(<spectrum title="S" x="0" y="0" w="200" h="100" param="Stream" display-mode="curve" )"
                      R"(db-auto-scale="1" db-lines-interval="20" grid-color="FF00FF00" spectrum-color="FFFF0000" )"
                      R"(window-size-samples="4096" time-avg-ms="0" display-frequency-labels="0" )"
                      R"(display-amplitude-labels="0" display-vertical-lines="0"/>)"))
        << Error();
    auto& spectrum = Get<Spectrum>("S");
    for (int i = 0; i < 4096; ++i)
        mStream.mSamples.push_back(0.5f * std::sin(6.2831853f * 1000.0f * static_cast<float>(i) / 48000.0f));
    ASSERT_TRUE(spectrum.PullAndAnalyse());

    // The rows that are grid-green across most of the width.
    const auto gridRows = [](const juce::Image& inImage) {
        std::vector<int> rows;
        for (int y = 0; y < inImage.getHeight(); ++y)
        {
            int green = 0;
            for (int x = 0; x < inImage.getWidth(); ++x)
            {
                const juce::Colour pixel = inImage.getPixelAt(x, y);
                green += pixel.getGreen() > 200 && pixel.getRed() < 60 ? 1 : 0;
            }
            if (green > inImage.getWidth() / 2)
                rows.push_back(y);
        }
        return rows;
    };
    mRoot->addToDesktop(0);
    envtest::GLHarness gl;
    spectrum.SetRenderContext(&gl.Context());
    const juce::Image first = gl.Render(spectrum, juce::Colours::black, "spectrum_autoscale_first");
    const juce::Image second = gl.Render(spectrum, juce::Colours::black, "spectrum_autoscale_second");
    spectrum.SetRenderContext(nullptr);
    mRoot->removeFromDesktop();

    const std::vector<int> before = gridRows(first);
    ASSERT_FALSE(before.empty()) << "the fallback range draws its line";
    EXPECT_LE(before.back() - before.front(), 1) << "one line, at -200 dB";
    EXPECT_NEAR(before.front(), 50, 1);
    EXPECT_GT(gridRows(second).size(), before.size()) << "the widened range has more lines";
}

// The curve's geometry is sized for the point count and reused: after the
// first frame at a size, a frame allocates nothing on the render thread; a
// layout to another width resizes it once, at the next frame. The filled
// mode builds no stroke; the curve and outlined modes stroke it every frame.
class SpectrumFrameAllocationTest : public SpectrumGradientTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SpectrumFrameAllocationTest, FramesReuseTheGeometryOfTheirSize)
{
    mModel.SetStream(AddData("Stream", 8));
    const std::uint64_t address = DisplayStreams::AddressOf(&mStream);
    SetData("Stream", &address, sizeof address, false);
    ASSERT_TRUE(Build(std::string(R"(<spectrum title="S" x="0" y="0" w="200" h="40" param="Stream" display-mode=")") +
                      GetParam() +
                      R"(" min-db="-60" max-db="0" spectrum-color="FFFFFFFF" window-size-samples="4096" )"
                      R"(time-avg-ms="0" display-frequency-labels="0" display-vertical-lines="0"/>)"))
        << Error();
    auto& spectrum = Get<Spectrum>("S");
    const auto feed = [&] {
        for (int i = 0; i < 4096; ++i)
            mStream.mSamples.push_back(0.1f * std::sin(6.2831853f * 1000.0f * static_cast<float>(i) / 48000.0f));
        ASSERT_TRUE(spectrum.PullAndAnalyse());
    };
    feed();
    mRoot->addToDesktop(0);
    envtest::GLHarness gl;
    spectrum.SetRenderContext(&gl.Context());
    // Allocations of the render thread: in the first frame and in the next two.
    const auto frames = [&] {
        std::vector<std::uint64_t> counts;
        EXPECT_TRUE(gl.OnGLThread([&] {
            for (int frame = 0; frame < 3; ++frame)
            {
                const kyv::testing::AllocationCounter counter(kyv::testing::AllocationCounter::Threads::ThisThread);
                spectrum.RenderOpenGLContent();
                counts.push_back(counter.Allocations());
            }
        }));
        return counts;
    };
    std::vector<std::uint64_t> counts = frames();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_GT(counts[0], 0u) << "the first frame sizes the geometry";
    EXPECT_EQ(counts[1], 0u);
    EXPECT_EQ(counts[2], 0u);

    spectrum.setSize(300, 40);
    feed();
    counts = frames();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_GT(counts[0], 0u) << "a new width resizes once";
    EXPECT_EQ(counts[1], 0u);
    EXPECT_EQ(counts[2], 0u);
    spectrum.SetRenderContext(nullptr);
    mRoot->removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P(Modes, SpectrumFrameAllocationTest,
                         ::testing::Values("plain-curve", "curve", "plain-curve-outlined"));

// The grid lines are drawn on the render thread while layouts and new sample
// rates rebuild the axis on the message thread. Frames render without pause
// while the widget is laid out at other widths and rebound at other rates
// (each changes the number of lines and labels); every layout waits for a
// frame after it, so the two threads overlap all along. The frame after the
// last layout draws that layout's grid.
TEST_F(SpectrumGradientTest, LayoutsWhileFramesRenderKeepTheGrid)
{
    const int id = AddData("Stream", 8);
    mModel.SetStream(id);
    const std::uint64_t address = DisplayStreams::AddressOf(&mStream);
    SetData("Stream", &address, sizeof address, false);
    ASSERT_TRUE(Build(R"(<spectrum title="S" x="0" y="0" w="300" h="40" param="Stream" display-mode="gradient" )"
                      R"(frequency-axis="lin" grid-color="FFFF0000" bold-lines-highlight-color="FF00FF00" )"
                      R"(window-size-samples="1024" display-frequency-labels="0"/>)"))
        << Error();
    auto& spectrum = Get<Spectrum>("S");
    mRoot->addToDesktop(0);
    envtest::GLHarness gl;
    spectrum.SetRenderContext(&gl.Context());

    struct Frames
    {
        std::mutex mLock;
        std::condition_variable mChanged;
        int mCount = 0;
        bool mStarted = false;
        bool mStop = false;
        bool mDone = false;
    };
    const auto frames = std::make_shared<Frames>();
    // The job looks at the stop flag before each frame: stopped before it
    // starts, it never touches the widget.
    gl.GL().executeOnGLThread(
        [frames, &spectrum](juce::OpenGLContext&) {
            for (;;)
            {
                {
                    const std::lock_guard guard(frames->mLock);
                    if (frames->mStop)
                        break;
                    frames->mStarted = true;
                }
                spectrum.RenderOpenGLContent();
                {
                    const std::lock_guard guard(frames->mLock);
                    ++frames->mCount;
                }
                frames->mChanged.notify_all();
            }
            {
                const std::lock_guard guard(frames->mLock);
                frames->mDone = true;
            }
            frames->mChanged.notify_all();
        },
        false);
    // Waits for the render thread to reach a state; the bound is only there
    // for a render thread that never gets to the job.
    const auto waitFor = [&frames](const auto& inReached) {
        std::unique_lock lock(frames->mLock);
        return frames->mChanged.wait_for(lock, std::chrono::seconds(60), [&] { return inReached(*frames); });
    };
    const auto stop = [&] {
        {
            const std::lock_guard guard(frames->mLock);
            frames->mStop = true;
        }
        return waitFor([](const Frames& inFrames) { return inFrames.mDone || !inFrames.mStarted; });
    };
    if (!waitFor([](const Frames& inFrames) { return inFrames.mCount > 0; }))
    {
        if (!stop())
            std::abort();
        FAIL() << "the render thread drew no frame";
    }

    const float rates[] = {8000.0f, 96000.0f, 22050.0f, 48000.0f};
    const int widths[] = {300, 120, 517, 64, 250};
    bool drawing = true;
    for (int i = 0; i < 200 && drawing; ++i)
    {
        int before = 0;
        {
            const std::lock_guard guard(frames->mLock);
            before = frames->mCount;
        }
        if (i % 3 == 0)
        {
            mStream.mRate = rates[(i / 3) % 4];
            spectrum.UpdateViewFromModel(id);
        }
        spectrum.setSize(widths[i % 5], 40);
        drawing = waitFor([before](const Frames& inFrames) { return inFrames.mCount > before; });
    }
    if (!stop())
    {
        // The job still holds the widget: ending the test would free it under the frame.
        std::fprintf(stderr, "the render thread did not finish its frame\n");
        std::abort();
    }
    ASSERT_TRUE(drawing) << "the render thread stopped drawing during the layouts";

    mStream.mRate = 48000.0f;
    spectrum.UpdateViewFromModel(id);
    spectrum.setSize(300, 40);
    const juce::Image image = gl.Render(spectrum, juce::Colours::black, "spectrum_grid_after_layouts");
    spectrum.SetRenderContext(nullptr);
    mRoot->removeFromDesktop();

    // 5, 10, 15 and 20 kHz on a linear axis up to 22050 Hz: two bold
    // columns each, starting at the label's x.
    const std::vector<Vorlake::JuceVorlakeLib::SpectrumAnalysis::Label>& labels = spectrum.GetAnalysis().GetLabels();
    ASSERT_EQ(labels.size(), 4u);
    for (const auto& label : labels)
        EXPECT_EQ(image.getPixelAt(static_cast<int>(label.mX) + 1, 20).getARGB(), 0xFF00FF00u)
            << label.mText << " at x " << label.mX;
    int bold = 0;
    int minor = 0;
    for (int x = 0; x < 300; ++x)
    {
        const juce::uint32 pixel = image.getPixelAt(x, 20).getARGB();
        bold += pixel == 0xFF00FF00u ? 1 : 0;
        minor += pixel == 0xFFFF0000u ? 1 : 0;
    }
    EXPECT_EQ(bold, 8) << "the labels of the last layout only";
    EXPECT_EQ(minor, static_cast<int>(spectrum.GetAnalysis().GetMinorLines().size()));
}

} // namespace
