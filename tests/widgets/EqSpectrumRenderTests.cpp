// The EQ spectrum's OpenGL frames: the render thread draws from a copy taken
// under the lock while the message thread replaces the feedback curves (with
// blocks of another size) and adds and removes fill pairs; the picture after
// it shows the curves and the fill between them.
#include "FakeDisplayStream.h"
#include "GLHarness.h"
#include "WidgetTestSupport.h"

#include "widgets/spectrum/EQSpectrum.h"

#include "basictools/DisplayStreams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace widgettest;
using Vorlake::JuceVorlakeLib::EQSpectrum;

class EqSpectrumRenderTest : public WidgetBuildTest
{
protected:
    EqSpectrumRenderTest()
    {
        mStreamId = mModel.Add({"Stream", "Stream", {}, 0.0f, 0.0f});
        mModel.SetDataSize(mStreamId, 8);
        mModel.SetStream(mStreamId);
        for (const char* name : {"FB1", "FB2"})
            mModel.SetDataSize(mModel.Add({name, name, {}, 0.0f, 0.0f}), 300 * sizeof(float));
        mModel.Add({"Width", "Width", {}, 0.0f, 0.0f});
        Vorlake::DisplayStreams::Publish(&mStream);
        const std::uint64_t address = Vorlake::DisplayStreams::AddressOf(&mStream);
        mModel.SetData(mStreamId, &address, sizeof(address), false);
    }
    ~EqSpectrumRenderTest() override { Vorlake::DisplayStreams::Withdraw(&mStream); }

    EQSpectrum& Build()
    {
        const std::string node =
            R"(<eq_spectrum title="E" x="0" y="0" w="300" h="100" nb-spectrum-streams="1" filter-curve-type="feedback"
                nb-filter-feedbacks="2" pull-period-ms="10" fill-between-filters-fadein="50" filter-color-1="FF00FF00"
                filter-color-2="FF0000FF" fill-between-filters-color="FFFF0000" display-vertical-lines="false"
                display-frequency-labels="false" display-amplitude-labels="false">
                <multiple_params param="Stream"/><multiple_params param="FB1"/><multiple_params param="FB2"/>
                <multiple_params param="Width"/></eq_spectrum>)";
        if (!WidgetBuildTest::Build(node))
            throw std::runtime_error(Error());
        Feed("FB1", 300, -6.0f);
        Feed("FB2", 300, -20.0f);
        return Get<EQSpectrum>("E");
    }
    // A feedback block of inCount values, as the engine sends after a resize.
    void Feed(const char* inName, std::size_t inCount, float inValue)
    {
        const int id = mModel.FindId(inName);
        const std::vector<float> values(inCount, inValue);
        mModel.SetDataSize(id, inCount * sizeof(float));
        mModel.SetData(id, values.data(), values.size() * sizeof(float), true);
    }

    int mStreamId = -1;
    FakeDisplayStream mStream{48000.0f};
};

// Under ThreadSanitizer (scripts/tsan.sh quick) a read of the curves or the
// fill pairs beside the lock is reported; without it, a frame that walks a
// curve the message thread is resizing can read freed memory.
TEST_F(EqSpectrumRenderTest, FramesDrawWhileCurvesResizeAndFillPairsChange)
{
    envtest::GLHarness gl;
    EQSpectrum& eq = Build();
    eq.SetRenderContext(&gl.Context());

    struct Shared
    {
        std::atomic<bool> mStop{false};
        std::atomic<int> mFrames{0};
    };
    auto shared = std::make_shared<Shared>();
    const std::unique_ptr<Shared, void (*)(Shared*)> stopper(shared.get(),
                                                             [](Shared* ioShared) { ioShared->mStop = true; });
    gl.GL().executeOnGLThread(
        [shared, &eq](juce::OpenGLContext& ioContext) {
            juce::OpenGLFrameBuffer target;
            if (target.initialise(ioContext, eq.getWidth(), eq.getHeight()))
                target.makeCurrentRenderingTarget();
            while (!shared->mStop || shared->mFrames < 50)
            {
                eq.RenderOpenGLContent();
                juce::gl::glFlush();
                ++shared->mFrames;
            }
            target.releaseAsRenderingTarget();
        },
        false);
    for (int wait = 0; wait < 6000 && shared->mFrames == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(shared->mFrames, 0) << "the render thread did not start drawing";
    const int before = shared->mFrames;
    for (int change = 0; change < 300 || (shared->mFrames - before < 100 && change < 30000); ++change)
    {
        // Blocks of another size (not drawn) and of the width (drawn), and
        // the fill pair added and removed.
        Feed("FB1", change % 2 == 0 ? 200 + static_cast<std::size_t>(change % 7) : 300, -6.0f);
        Feed("FB2", change % 3 == 0 ? 450 : 300, -20.0f);
        sctest::CallSlot<void(const std::string&, int)>(eq, "FillBetweenFilters", "1,2", change % 2);
        if (change % 16 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int during = shared->mFrames - before;
    shared->mStop = true;
    ASSERT_TRUE(gl.OnGLThread([] {}));
    EXPECT_GT(during, 0) << "no frame was drawn while the curves changed";

    // The last state: both curves at the width, the pair filled.
    Feed("FB1", 300, -6.0f);
    Feed("FB2", 300, -20.0f);
    sctest::CallSlot<void(const std::string&, int)>(eq, "FillBetweenFilters", "1,2", 1);
    for (int frame = 0; frame < 10; ++frame)
        gl.Render(eq, juce::Colours::black, "eq_spectrum_fill_warmup");
    const juce::Image image = gl.Render(eq, juce::Colours::black, "eq_spectrum_fill");
    // -6 dB over -30 .. 20 dB lies 48 pixels above the bottom, -20 dB 20
    // pixels; the fill lies between them, each stroke 2 pixels to both sides.
    const auto at = [&image](int inFromBottom) { return image.getPixelAt(150, 99 - inFromBottom); };
    EXPECT_GT(at(49).getGreen(), 200) << "curve 1 in green, just above the fill";
    EXPECT_GT(at(18).getBlue(), 200) << "curve 2 in blue, just below the fill";
    EXPECT_GT(at(34).getRed(), 200) << "the fill in red";
    EXPECT_LT(at(34).getGreen(), 50);
    EXPECT_LT(at(70).getRed(), 100) << "nothing filled above the pair";
}

// Two handles under the mouse both show hovered (the simple circle grows from
// 9 to 16 pixels), though a press would take only the first of them.
class EqHandleRenderTest : public EqSpectrumRenderTest
{
protected:
    EqHandleRenderTest()
    {
        const std::vector<std::pair<const char*, std::pair<float, float>>> bands{
            {"LSF", {20.0f, 1000.0f}},    {"LSG", {0.0f, 1.0f}}, {"LSC", {0.0f, 1.0f}},
            {"BF", {100.0f, 10000.0f}},   {"BG", {0.0f, 1.0f}},  {"BQ", {0.0f, 1.0f}},
            {"HSF", {1000.0f, 20000.0f}}, {"HSG", {0.0f, 1.0f}}, {"HSC", {0.0f, 1.0f}}};
        for (const auto& [name, range] : bands)
        {
            const int id = mModel.Add({name, name, {}, 0.5f, 0.5f});
            mModel.SetMapping(id, Vorlake::MappingTools::ParamMapping(range.first, range.second,
                                                                      Vorlake::MappingTools::kMappingLinear, 0.0f));
        }
    }
    void Set(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
};

TEST_F(EqHandleRenderTest, OverlappingHandlesAreBothHovered)
{
    const char* const names[] = {"Low Shelf Frequency",  "Low Shelf Gain",  "Low Shelf Curve",
                                 "Bell Frequency",       "Bell Gain",       "Bell Q",
                                 "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
    const char* const params[] = {"LSF", "LSG", "LSC", "BF", "BG", "BQ", "HSF", "HSG", "HSC"};
    std::string node = R"(<eq_spectrum title="E" x="0" y="0" w="300" h="100" nb-spectrum-streams="1"
        filter-curve-type="force-eq" point-style="simple-circle" min-frequency="20" max-frequency="20000"
        filter-control-points-color="FFFFFFFF" display-vertical-lines="false" display-frequency-labels="false"
        display-amplitude-labels="false"><multiple_params param="Stream" title="Spectrum Stream 1"/>)";
    for (std::size_t i = 0; i < 9; ++i)
        node += std::string("<multiple_params param=\"") + params[i] + "\" title=\"" + names[i] + "\"/>";
    ASSERT_TRUE(WidgetBuildTest::Build(node + "</eq_spectrum>")) << Error();
    auto& eq = Get<EQSpectrum>("E");
    // The low shelf and the bell at 500 Hz, the bell 16 pixels higher; the
    // high shelf far to the right.
    Set("LSF", 480.0f / 980.0f);
    Set("BF", 400.0f / 9900.0f);
    Set("LSG", 0.5f);
    Set("BG", 0.66f);
    Set("HSF", 1.0f);
    const juce::Point<float> low = eq.HandlePosition(0);
    const juce::Point<float> bell = eq.HandlePosition(1);
    ASSERT_NEAR(low.x, bell.x, 0.5f);
    ASSERT_NEAR(bell.y - low.y, 16.0f, 0.01f);
    // The mouse halfway between the two centres (top-down coordinates).
    const int x = static_cast<int>(low.x);
    eq.mouseMove(sctest::MouseAt(eq, x, 100 - static_cast<int>((low.y + bell.y) / 2)));
    ASSERT_EQ(eq.HitBand({x, 100 - static_cast<int>((low.y + bell.y) / 2)}), 0) << "a press takes the low shelf";

    envtest::GLHarness gl;
    eq.SetRenderContext(&gl.Context());
    const juce::Image image = gl.Render(eq, juce::Colours::black, "eq_spectrum_overlapping_handles");
    eq.SetRenderContext(nullptr);
    // 13 pixels from each centre, away from the other handle: inside a
    // hovered disc (16), outside a plain one (9).
    const auto at = [&](float inX, float inFromBottom) {
        return image.getPixelAt(static_cast<int>(inX), 99 - static_cast<int>(inFromBottom));
    };
    EXPECT_GT(at(low.x, low.y - 13).getRed(), 200) << "the low shelf is hovered";
    EXPECT_GT(at(bell.x, bell.y + 13).getRed(), 200) << "so is the bell over it";
    const juce::Point<float> high = eq.HandlePosition(2);
    EXPECT_GT(at(high.x, high.y + 5).getRed(), 200) << "the high shelf far away is drawn";
    EXPECT_LT(at(high.x, high.y + 13).getRed(), 50) << "and not hovered";
}

} // namespace
