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

#include <cmath>
#include <cstdint>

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

// The curve's geometry is sized for the point count and reused: after the
// first frame at a size, a frame allocates nothing on the render thread; a
// layout to another width resizes it once, at the next frame.
TEST_F(SpectrumGradientTest, FramesReuseTheGeometryOfTheirSize)
{
    mModel.SetStream(AddData("Stream", 8));
    const std::uint64_t address = DisplayStreams::AddressOf(&mStream);
    SetData("Stream", &address, sizeof address, false);
    ASSERT_TRUE(Build(R"(<spectrum title="S" x="0" y="0" w="200" h="40" param="Stream" display-mode="plain-curve" )"
                      R"(min-db="-60" max-db="0" spectrum-color="FFFFFFFF" window-size-samples="4096" )"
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

} // namespace
