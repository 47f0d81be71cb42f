// The oscilloscope: its period, trigger and resampling steps, its binding to
// published streams only, the whole pipeline fed by a fake stream under a
// test clock, and the OpenGL glow bands read back from a real context.
#include "EnvelopeTestSupport.h"
#include "GLHarness.h"

#include "widgets/display/Oscilloscope.h"

#include "basictools/DisplayStreams.h"
#include "tests/jucevorlakelib/DeclarativeUI/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <utility>

using Vorlake::IDisplayStream;
using Vorlake::JuceVorlakeLib::OpenGLOscilloscope;
using Vorlake::JuceVorlakeLib::Oscilloscope;
namespace DisplayStreams = Vorlake::DisplayStreams;

namespace
{
using namespace envtest;

constexpr float kTwoPi = 6.28318530718f;

// A stream that produces a signal of the sample index on demand.
class FakeStream : public IDisplayStream
{
public:
    float GetStreamSampleRate() const override { return mRate; }
    std::size_t ReadStream(float* outDestination, std::size_t inMaximum) override
    {
        for (std::size_t i = 0; i < inMaximum; ++i)
            outDestination[i] = mSignal(mNext++);
        return inMaximum;
    }
    float mRate = 48000.0f;
    std::int64_t mNext = 0;
    std::function<float(std::int64_t)> mSignal = [](std::int64_t) { return 0.0f; };
};

std::vector<float> Sine(int inCount, float inPeriodSamples, float inOffset, float inAmplitude, float inPhase)
{
    std::vector<float> samples;
    for (int i = 0; i < inCount; ++i)
        samples.push_back(inOffset +
                          inAmplitude * std::sin(kTwoPi * static_cast<float>(i) / inPeriodSamples + inPhase));
    return samples;
}

TEST(OscilloscopeSteps, DisplayPeriodOfNoteFrequencies)
{
    struct Case
    {
        std::vector<float> mFrequencies;
        float mPeriod;
    };
    const Case cases[] = {
        {{220.0f, 440.0f}, 1.0f / 220.0f}, // the octave divides the root's period
        {{440.0f, 0.0f, 220.0f, -3.0f}, 1.0f / 220.0f},
        {{10.0f}, 0.08f}, // longer periods are cut at 0.08 s
        {{100.0f}, 0.01f},
    };
    for (const Case& c : cases)
    {
        float period = 0.0f;
        int samples = 0;
        ASSERT_TRUE(Oscilloscope::ComputePeriod(c.mFrequencies, 48000.0f, period, samples));
        EXPECT_FLOAT_EQ(period, c.mPeriod) << c.mFrequencies.size() << " frequencies";
        EXPECT_EQ(samples, static_cast<int>(std::floor(c.mPeriod * 48000.0f)));
    }
    // Two notes that do not divide: the period grows until both nearly fit.
    float period = 0.0f;
    int samples = 0;
    ASSERT_TRUE(Oscilloscope::ComputePeriod({200.0f, 300.0f}, 48000.0f, period, samples));
    EXPECT_GT(period, 1.0f / 200.0f);
    EXPECT_LE(period, 0.08f);
    // No frequency above 0: nothing changes.
    period = 0.02f;
    samples = 882;
    EXPECT_FALSE(Oscilloscope::ComputePeriod({0.0f, -1.0f}, 48000.0f, period, samples));
    EXPECT_EQ(period, 0.02f);
    EXPECT_EQ(samples, 882);
}

TEST(OscilloscopeSteps, TriggerOnTheLevelCrossing)
{
    // 0.2 .. 0.6: rising crossings of 0.4.
    const std::vector<float> raised = Sine(400, 100.0f, 0.4f, 0.2f, 0.5f);
    const float up = Oscilloscope::FindTrigger(raised, 0);
    const auto k = static_cast<std::size_t>(up);
    EXPECT_LT(raised[k], 0.4f);
    EXPECT_GE(raised[k + 1], 0.4f);
    EXPECT_NEAR(raised[k] + (up - static_cast<float>(k)) * (raised[k + 1] - raised[k]), 0.4f, 1e-4f);
    // -0.6 .. -0.2: falling crossings of -0.4.
    const std::vector<float> lowered = Sine(400, 100.0f, -0.4f, 0.2f, 0.5f);
    const float down = Oscilloscope::FindTrigger(lowered, 0);
    const auto d = static_cast<std::size_t>(down);
    EXPECT_GT(lowered[d], -0.4f);
    EXPECT_LE(lowered[d + 1], -0.4f);
    // A search start past the first crossing finds the next one, a period later.
    EXPECT_NEAR(Oscilloscope::FindTrigger(raised, k + 2), up + 100.0f, 1e-2f);
    // No crossing at all: 0.
    EXPECT_EQ(Oscilloscope::FindTrigger(std::vector<float>(50, 0.5f), 0), 0.0f);
    EXPECT_EQ(Oscilloscope::FindTrigger({}, 0), 0.0f);
}

TEST(OscilloscopeSteps, ResampledCycleFollowsTheWave)
{
    const std::vector<float> wave = Sine(1000, 218.0f, 0.0f, 0.8f, 0.3f);
    const float trigger = Oscilloscope::FindTrigger(wave, 0);
    std::vector<float> points(109);
    Oscilloscope::ResampleCycle(wave, trigger, 218, points);
    for (std::size_t j = 0; j < points.size(); j += 9)
        EXPECT_NEAR(points[j], 0.8f * std::sin(kTwoPi * static_cast<float>(j) / 109.0f), 0.02f) << j;
    std::vector<float> none;
    Oscilloscope::ResampleCycle(wave, trigger, 218, none);
    EXPECT_TRUE(none.empty());
}

class OscilloscopeTest : public envtest::EnvelopeTest
{
protected:
    OscilloscopeTest()
    {
        mStreamId = AddData("Stream", 8);
        mFrequenciesId = AddData("Freqs", 16 * sizeof(float));
        AddData("NoFreqs", 0);
        Add("Plain");
    }
    ~OscilloscopeTest() override { DisplayStreams::Withdraw(&mStream); }

    bool BuildScope(const std::string& inTag, const std::string& inParams = "Stream,Freqs", int inWidth = 218,
                    const std::string& inAttributes = "")
    {
        std::vector<std::string> names;
        std::stringstream list(inParams);
        for (std::string name; std::getline(list, name, ',');)
            names.push_back(name);
        if (!Build("<" + inTag + " title=\"Scope\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) + "\" h=\"100\"" +
                   inAttributes + ">" + envtest::ParamNodes(names, false) + "</" + inTag + ">"))
            return false;
        mScope = &Get<Oscilloscope>("Scope");
        mScope->SetClock([this] { return mNow; });
        return true;
    }
    void SetStreamAddress(std::uint64_t inAddress) { SetData("Stream", &inAddress, sizeof inAddress, true); }
    void SetFrequencies(std::vector<float> inFrequencies)
    {
        SetData("Freqs", inFrequencies.data(), inFrequencies.size() * sizeof(float), true);
    }
    // One display tick, 20 ms after the previous one.
    void Tick()
    {
        mNow += 20'000'000;
        mScope->timerCallback();
    }

    int mStreamId = -1;
    int mFrequenciesId = -1;
    FakeStream mStream;
    std::int64_t mNow = 1'000'000'000;
    Oscilloscope* mScope = nullptr;
};

TEST_F(OscilloscopeTest, BuildErrorsNameTheProblem)
{
    EXPECT_FALSE(BuildScope("oscilloscope", "Stream,Plain"));
    EXPECT_NE(Error().find("[Oscilloscope] Paremeter used for frequencies data is not a data."), std::string::npos)
        << Error();
    EXPECT_FALSE(BuildScope("opengl_oscilloscope", "Stream"));
    EXPECT_NE(Error().find("Scope"), std::string::npos) << Error();
    // A stream name that resolves to no parameter: refused at build, not a
    // scope that polls for good and never draws.
    EXPECT_FALSE(BuildScope("oscilloscope", "NoSuchStream,Freqs"));
    EXPECT_NE(Error().find("Scope: an oscilloscope needs a stream parameter"), std::string::npos) << Error();
    // A data parameter whose block is still empty is a data parameter.
    EXPECT_TRUE(BuildScope("oscilloscope", "Stream,NoFreqs")) << Error();
}

// The stream and the frequencies are the first two of the node's list: a
// "param" beside it takes neither place.
TEST_F(OscilloscopeTest, ParamBesideTheListTakesNoPlace)
{
    ASSERT_TRUE(BuildScope("oscilloscope", "Stream,Freqs", 218, R"( param="Plain")")) << Error();
    std::vector<int> bound;
    for (const auto& entry : mScope->GetEntries())
        bound.push_back(entry.mParamId);
    EXPECT_EQ(bound, (std::vector<int>{mStreamId, mFrequenciesId}));
}

// The software trace is a 2-pixel line whatever the render scale: the flat
// line of a scope that has shown nothing yet, counted down one column.
TEST_F(OscilloscopeTest, TheSoftwareTraceIsTwoPixelsThickAtEveryScale)
{
    for (const float scale : {1.0f, 0.5f, 2.0f})
    {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(BuildScope("oscilloscope", "Stream,Freqs", 218, R"( text-color="00000000")")) << Error();
        RenderContext context;
        context.SetScaleFactor(scale);
        mScope->SetRenderContext(&context);
        const juce::Image picture = mScope->createComponentSnapshot(mScope->getLocalBounds());
        mScope->SetRenderContext(nullptr);
        float rows = 0.0f;
        for (int y = 0; y < picture.getHeight(); ++y)
        {
            const juce::Colour pixel = picture.getPixelAt(150, y);
            if (std::abs(pixel.getGreen() - 0xDD) < 40 && std::abs(pixel.getRed() - 0x21) < 40)
                rows += pixel.getFloatAlpha();
        }
        EXPECT_NEAR(rows, 2.0f, 0.5f);
    }
}

// "zoom" is the leading number of its text with '.' as the point whatever
// the host's numeric locale (the C reader took "2.5" as 2 under a
// decimal-comma one); a text that is no number gives 0.
TEST_F(OscilloscopeTest, ZoomReadsAPointDecimalUnderAnyLocale)
{
    DecimalCommaNumeric comma;
    if (!comma.Active())
        std::cout << "no decimal-comma locale could be made: read under \"C\" only\n";
    const std::pair<const char*, float> cases[] = {{"2.5", 2.5f}, {" 1e-1x", 0.1f}, {"0,5", 0.0f}, {"abc", 0.0f}};
    for (const auto& [text, zoom] : cases)
    {
        ASSERT_TRUE(BuildScope("oscilloscope", "Stream,Freqs", 218, std::string(" zoom=\"") + text + "\"")) << Error();
        EXPECT_EQ(mScope->GetZoom(), zoom) << text;
    }
}

TEST_F(OscilloscopeTest, OnlyAPublishedStreamIsBound)
{
    ASSERT_TRUE(BuildScope("oscilloscope")) << Error();
    // An address the host never published (here: a live object that is not a
    // stream) is never dereferenced.
    int notAStream = 0;
    SetStreamAddress(reinterpret_cast<std::uintptr_t>(&notAStream));
    EXPECT_FALSE(mScope->IsStreamBound());
    EXPECT_TRUE(mScope->IsInitTimerRunning());
    EXPECT_FALSE(mScope->isTimerRunning());

    // The host publishes it later: the polling binds it and stops.
    mStream.mRate = 96000.0f;
    DisplayStreams::Publish(&mStream);
    const std::uint64_t address = DisplayStreams::AddressOf(&mStream);
    SetData("Stream", &address, sizeof address, false);
    Oscilloscope::InitTimer poll(*mScope, mStreamId);
    poll.timerCallback();
    EXPECT_TRUE(mScope->IsStreamBound());
    EXPECT_EQ(mScope->GetSampleRate(), 96000.0f);
    EXPECT_TRUE(mScope->isTimerRunning());

    // Withdrawn: the next read unbinds instead of touching it, and the scope
    // polls again.
    DisplayStreams::Withdraw(&mStream);
    Tick();
    EXPECT_FALSE(mScope->IsStreamBound());
    EXPECT_FALSE(mScope->isTimerRunning());
    EXPECT_TRUE(mScope->IsInitTimerRunning());

    // Processing set up again: the host publishes a stream at the same
    // address, which tells the scope of no change. The polling binds it.
    DisplayStreams::Publish(&mStream);
    poll.timerCallback();
    EXPECT_TRUE(mScope->IsStreamBound());
    EXPECT_TRUE(mScope->isTimerRunning());
}

TEST_F(OscilloscopeTest, ShowsOneStillPeriodOfTheStream)
{
    ASSERT_TRUE(BuildScope("oscilloscope")) << Error();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    ASSERT_TRUE(mScope->isShowing());
    mStream.mSignal = [](std::int64_t i) {
        const float t = static_cast<float>(i) / 48000.0f;
        // One rising zero crossing per period.
        return 0.5f * std::sin(kTwoPi * 220.0f * t) + 0.2f * std::sin(kTwoPi * 440.0f * t);
    };
    DisplayStreams::Publish(&mStream);
    SetFrequencies({220.0f, 440.0f});
    SetStreamAddress(DisplayStreams::AddressOf(&mStream));
    ASSERT_TRUE(mScope->IsStreamBound());
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_FLOAT_EQ(mScope->GetPeriod(), 1.0f / 220.0f);
    EXPECT_EQ(mScope->GetPeriodSamples(), 218);
    ASSERT_GT(mScope->GetRedrawCount(), 0);
    // One period across the width: the two halves of the display differ, and
    // the shown wave starts at the trigger (a rising zero crossing).
    const std::vector<float> first = mScope->GetDisplayPoints();
    ASSERT_EQ(first.size(), 218u);
    EXPECT_NEAR(first[0], 0.0f, 0.05f);
    EXPECT_GT(first[10], first[0]);
    // Held still: later ticks show the same phase.
    for (int i = 0; i < 5; ++i)
        Tick();
    const std::vector<float>& later = mScope->GetDisplayPoints();
    for (std::size_t j = 0; j < later.size(); j += 17)
        EXPECT_NEAR(later[j], first[j], 0.05f) << j;
    // The samples do not pile up.
    EXPECT_LT(mScope->GetSampleCount(), 4u * 218u + 2000u);

    const juce::Image picture = mScope->createComponentSnapshot(mScope->getLocalBounds());
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/oscilloscope_software.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    // The wave crosses the middle line at the left edge in its own colour.
    bool waveNearMiddle = false;
    for (int y = 40; y <= 60; ++y)
    {
        const juce::Colour pixel = picture.getPixelAt(3, y);
        waveNearMiddle = waveNearMiddle || (pixel.getAlpha() > 200 && std::abs(pixel.getGreen() - 0xDD) < 30 &&
                                            std::abs(pixel.getRed() - 0x21) < 30);
    }
    EXPECT_TRUE(waveNearMiddle);
    mRoot->removeFromDesktop();
}

TEST_F(OscilloscopeTest, SilenceIsDrawnOnceThenLeftAlone)
{
    ASSERT_TRUE(BuildScope("oscilloscope")) << Error();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    DisplayStreams::Publish(&mStream);
    SetFrequencies({440.0f});
    SetStreamAddress(DisplayStreams::AddressOf(&mStream));
    for (int i = 0; i < 8; ++i)
        Tick();
    EXPECT_EQ(mScope->GetRedrawCount(), 1);
    mStream.mSignal = [](std::int64_t i) { return std::sin(static_cast<float>(i) * 0.05f); };
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_GT(mScope->GetRedrawCount(), 1);
    mRoot->removeFromDesktop();
}

// The trace stands as high as the stream's level times the zoom: a quiet
// note small at zoom 1 and larger at a larger zoom, never brought up to the
// height. While the stream still carries sound the trace follows it, also
// after the shown voice has ended (every frequency 0); only a silent stream
// lies flat, drawn once.
TEST_F(OscilloscopeTest, TheTraceIsTheLevelTimesTheZoomAndOnlySilenceLiesFlat)
{
    struct Case
    {
        const char* mZoom;
        float mAmplitude;
    };
    float amplitude = 0.0f;
    mStream.mSignal = [&amplitude](std::int64_t i) {
        return amplitude * std::sin(kTwoPi * 220.0f * static_cast<float>(i) / 48000.0f);
    };
    DisplayStreams::Publish(&mStream);
    const auto drawnPeak = [this] {
        float peak = 0.0f;
        for (float point : mScope->GetDisplayPoints())
            peak = std::max(peak, std::fabs(point));
        return peak * mScope->GetZoom();
    };
    for (const Case& c : {Case{"1", 0.4f}, Case{"1", 0.1f}, Case{"6", 0.1f}, Case{"0.5", 0.8f}})
    {
        SCOPED_TRACE(std::string("zoom ") + c.mZoom + ", amplitude " + std::to_string(c.mAmplitude));
        ASSERT_TRUE(BuildScope("oscilloscope", "Stream,Freqs", 218, std::string(" zoom=\"") + c.mZoom + "\""))
            << Error();
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        amplitude = c.mAmplitude;
        SetFrequencies({220.0f});
        SetStreamAddress(DisplayStreams::AddressOf(&mStream));
        for (int i = 0; i < 5; ++i)
            Tick();
        ASSERT_GT(mScope->GetRedrawCount(), 0);
        const float level = c.mAmplitude * mScope->GetZoom();
        EXPECT_NEAR(drawnPeak(), level, 0.02f);
        const juce::Image picture = mScope->createComponentSnapshot(mScope->getLocalBounds());
        int top = 100, bottom = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 20; x < 200; ++x)
            {
                const juce::Colour pixel = picture.getPixelAt(x, y);
                if (pixel.getAlpha() > 200 && std::abs(pixel.getGreen() - 0xDD) < 30 &&
                    std::abs(pixel.getRed() - 0x21) < 30)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        // From crest to trough: the level of the half height (50) on each
        // side, the stroke's width besides.
        EXPECT_NEAR(bottom - top, 100.0f * level, 3.0f) << "trace rows " << top << ".." << bottom;

        SetFrequencies({0.0f});
        for (int i = 0; i < 3; ++i)
            Tick();
        EXPECT_NEAR(drawnPeak(), level, 0.02f) << "the stream's tail is not drawn";

        amplitude = 0.0f;
        for (int i = 0; i < 3; ++i)
            Tick();
        const int redraws = mScope->GetRedrawCount();
        for (float point : mScope->GetDisplayPoints())
            ASSERT_EQ(point, 0.0f);
        for (int i = 0; i < 4; ++i)
            Tick();
        EXPECT_EQ(mScope->GetRedrawCount(), redraws) << "the flat line is drawn again and again";
        mRoot->removeFromDesktop();
    }
}

TEST(OpenGLOscilloscopeBands, NarrowWidthsDrawNothing)
{
    const std::vector<float> points(20, 0.5f);
    for (int width : {0, 1, 2, 3, 8, 14})
        EXPECT_TRUE(OpenGLOscilloscope::BuildGlowBands(points, width, 40, 1.0f, 1.0f).mCentre.empty()) << width;
    const auto bands = OpenGLOscilloscope::BuildGlowBands(std::vector<float>(15, 0.5f), 15, 40, 1.0f, 1.0f);
    EXPECT_EQ(bands.mCentre.size(), 14u);
    EXPECT_EQ(bands.mEnvelopeUpper.size(), bands.mEnvelopeCentre.size());
}

TEST_F(OscilloscopeTest, OpenGLGlowFollowsTheWave)
{
    ASSERT_TRUE(BuildScope("opengl_oscilloscope", "Stream,Freqs", 200)) << Error();
    auto& scope = dynamic_cast<OpenGLOscilloscope&>(*mScope);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    mStream.mSignal = [](std::int64_t i) {
        return 0.8f * std::sin(kTwoPi * 100.0f * static_cast<float>(i) / 48000.0f);
    };
    DisplayStreams::Publish(&mStream);
    SetFrequencies({100.0f});
    SetStreamAddress(DisplayStreams::AddressOf(&mStream));
    for (int i = 0; i < 6; ++i)
        Tick();
    ASSERT_GT(scope.GetRedrawCount(), 0);
    envtest::GLHarness gl;
    scope.SetRenderContext(&gl.Context());
    const juce::Image image = gl.Render(scope, juce::Colours::black, "oscilloscope_opengl");
    // A quarter period in, the wave is near its top (y = 50 - 40 = 10 from the
    // top): glow there, and none at the bottom of that column.
    const juce::Colour nearTop = image.getPixelAt(50, 10);
    EXPECT_GT(nearTop.getGreen(), 40) << nearTop.toDisplayString(true);
    EXPECT_GT(nearTop.getGreen(), nearTop.getRed());
    EXPECT_LT(image.getPixelAt(50, 97).getGreen(), 10);
    mRoot->removeFromDesktop();
}
} // namespace
