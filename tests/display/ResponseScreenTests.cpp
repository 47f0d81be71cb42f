// The spectrum, the EQ spectrum, the multi-mode filter screen and the lo-fi
// screen drawn through a real OpenGL context (Mesa under the shared Xvfb) and
// probed where a user looks: the curve where the response puts it, the grid
// lines, the fills kept under their curves by the stencil, the 0 dB line of a
// flat EQ and the Nyquist marker (PNGs written beside the test program).
#include "EnvelopeTestSupport.h"
#include "FakeDisplayStream.h"
#include "GLHarness.h"
#include "tests/support/GalleryBuilder.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "basictools/Resources.h"
#include "widgets/Button.h"

#include "widgets/filterScreen/LoFiFilterScreen.h"
#include "widgets/filterScreen/MultiModeBiquadScreen.h"
#include "widgets/spectrum/EQSpectrum.h"
#include "widgets/spectrum/Spectrum.h"

#include "basictools/DisplayStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

using Vorlake::JuceVorlakeLib::EQSpectrum;
using Vorlake::JuceVorlakeLib::LoFiFilterScreen;
using Vorlake::JuceVorlakeLib::MultiModeBiquadScreen;
using Vorlake::JuceVorlakeLib::Spectrum;
using Vorlake::MappingTools::kMappingLinear;
using Vorlake::MappingTools::ParamMapping;
namespace DisplayStreams = Vorlake::DisplayStreams;

namespace
{
using namespace envtest;

using Probe = std::function<bool(juce::Colour)>;

// True when a pixel of the column x between the rows inFrom and inTo (both
// included, image rows from the top) passes the probe.
bool AnyInColumn(const juce::Image& inImage, int inX, int inFrom, int inTo, const Probe& inProbe)
{
    for (int y = std::max(0, inFrom); y <= std::min(inImage.getHeight() - 1, inTo); ++y)
        if (inProbe(inImage.getPixelAt(inX, y)))
            return true;
    return false;
}

// The image row of a height measured upwards from the bottom edge.
int RowOf(float inUp, int inHeight)
{
    return inHeight - 1 - static_cast<int>(std::floor(inUp));
}

Probe Near(juce::Colour inColour, int inTolerance = 24)
{
    return [inColour, inTolerance](juce::Colour inPixel) {
        return std::abs(inPixel.getRed() - inColour.getRed()) <= inTolerance &&
               std::abs(inPixel.getGreen() - inColour.getGreen()) <= inTolerance &&
               std::abs(inPixel.getBlue() - inColour.getBlue()) <= inTolerance;
    };
}

class ResponseScreenTest : public EnvelopeTest
{
protected:
    ResponseScreenTest()
    {
        mModel.SetStream(AddData("Stream", 8));
        DisplayStreams::Publish(&mStream);
    }
    ~ResponseScreenTest() override { DisplayStreams::Withdraw(&mStream); }
    void PointAtStream()
    {
        const std::uint64_t address = DisplayStreams::AddressOf(&mStream);
        SetData("Stream", &address, sizeof(address), false);
    }
    int AddMapped(const std::string& inName, float inMin, float inMax, float inValue)
    {
        const int id = Add(inName, 0, inValue);
        mModel.SetMapping(id, ParamMapping(inMin, inMax, kMappingLinear, 0.0f));
        return id;
    }
    // One window of a full-scale sine on an analysis bin plus an impulse in
    // the middle of the window, whose flat spectrum lays a floor at
    // 20 log10(4 / 4096), about -60 dB, under the sine's peak.
    void FeedSineOverImpulse(double inFrequency, std::size_t inLength)
    {
        for (std::size_t i = 0; i < inLength; ++i)
            mStream.mSamples.push_back(
                static_cast<float>(std::sin(6.283185307179586 * inFrequency * static_cast<double>(i) / mStream.mRate) +
                                   (i == inLength / 2 ? 1.0 : 0.0)));
    }

    GLHarness mGL;
    widgettest::FakeDisplayStream mStream{48000.0f};
};

// -- Spectrum -------------------------------------------------------------------------------------

TEST_F(ResponseScreenTest, SpectrumDrawsTheSineWhereItIsOverItsGrid)
{
    const juce::Colour green(0xFF20E040u);
    const juce::Colour grid(0xFF505050u);
    const juce::Colour bold(0xFF8080FFu);
    struct Case
    {
        const char* mMode;
        bool mFilled; // the area under the curve is painted
    };
    for (const Case& c : {Case{"curve", false}, Case{"plain-curve", true}})
    {
        PointAtStream();
        mStream.mSamples.clear();
        mStream.mPosition = 0;
        ASSERT_TRUE(Build(std::string(R"(<spectrum title="S" x="0" y="0" w="300" h="120" param="Stream"
                                 window-size-samples="4096" time-avg-ms="0" min-frequency="20" max-frequency="20000"
                                 min-db="-120" max-db="0" db-lines-interval="24" display-amplitude-labels="0"
                                 spectrum-color="FF20E040" grid-color="FF505050" bold-lines-highlight-color="FF8080FF"
                                 display-mode=")") +
                          c.mMode + "\"/>"))
            << Error();
        auto& spectrum = Get<Spectrum>("S");
        ASSERT_TRUE(spectrum.IsBound(0));
        const float frequency = 375.0f * spectrum.GetAnalysis().GetBinWidth(); // about 4.4 kHz
        FeedSineOverImpulse(frequency, 4096);
        ASSERT_TRUE(spectrum.PullAndAnalyse());
        spectrum.SetRenderContext(&mGL.Context());
        const juce::Image frame = mGL.Render(spectrum, juce::Colours::black, std::string("spectrum_") + c.mMode);
        ASSERT_GE(mGL.StencilBits(), 1);

        // The sine reads 0 dB: the curve touches the top at its frequency and
        // lies on the impulse's floor far from it (-60 dB of -120 .. 0).
        const int peak = juce::roundToInt(spectrum.GetAnalysis().FrequencyToX(frequency));
        EXPECT_TRUE(AnyInColumn(frame, peak, 0, 3, Near(green))) << c.mMode;
        const int away = 85; // between the 100 Hz and 200 Hz lines
        const int floor = RowOf(60.0f, 120);
        EXPECT_FALSE(AnyInColumn(frame, away, 0, floor - 6, Near(green))) << c.mMode;
        EXPECT_TRUE(AnyInColumn(frame, away, floor - 3, floor + 3, Near(green))) << c.mMode;

        // Below the curve the mode decides; above it nothing is filled (the
        // fill is clipped to the curve).
        EXPECT_EQ(Near(green)(frame.getPixelAt(away, 100)), c.mFilled) << c.mMode;
        EXPECT_FALSE(Near(green)(frame.getPixelAt(away, 35))) << c.mMode;

        // dB lines every 24 dB from the top: -48 dB is 72 px up.
        EXPECT_TRUE(AnyInColumn(frame, away, RowOf(72.0f, 120) - 1, RowOf(72.0f, 120) + 1, Near(grid, 6))) << c.mMode;
        EXPECT_FALSE(Near(grid, 6)(frame.getPixelAt(away, 35))) << "no line between two dB lines";
        // The 1 kHz label's line in the bold colour, a 200 Hz line in the grid colour.
        const int kilo = static_cast<int>(spectrum.GetAnalysis().FrequencyToX(1000.0f));
        EXPECT_TRUE(Near(bold, 6)(frame.getPixelAt(kilo, 35)) || Near(bold, 6)(frame.getPixelAt(kilo + 1, 35)))
            << frame.getPixelAt(kilo, 35).toString();
        const int minor = static_cast<int>(spectrum.GetAnalysis().FrequencyToX(200.0f));
        EXPECT_TRUE(Near(grid, 6)(frame.getPixelAt(minor, 35)) || Near(grid, 6)(frame.getPixelAt(minor + 1, 35)))
            << frame.getPixelAt(minor, 35).toString();
        spectrum.SetRenderContext(nullptr);
    }
}

// -- EQ spectrum ----------------------------------------------------------------------------------

TEST_F(ResponseScreenTest, ForceEqAtZeroDbIsAFlatLineAndABellLiftsIt)
{
    const std::vector<std::pair<const char*, std::pair<float, float>>> bands{
        {"LSF", {20.0f, 1000.0f}},    {"LSG", {-18.0f, 18.0f}}, {"LSC", {0.0f, 1.0f}},
        {"BF", {100.0f, 10000.0f}},   {"BG", {-18.0f, 18.0f}},  {"BQ", {0.0f, 1.0f}},
        {"HSF", {1000.0f, 20000.0f}}, {"HSG", {-18.0f, 18.0f}}, {"HSC", {0.0f, 1.0f}}};
    const char* roles[] = {"Low Shelf Frequency",  "Low Shelf Gain",  "Low Shelf Curve",
                           "Bell Frequency",       "Bell Gain",       "Bell Q",
                           "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
    std::string params = R"(<multiple_params param="Stream" title="Spectrum Stream 1"/>)";
    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        AddMapped(bands[i].first, bands[i].second.first, bands[i].second.second, 0.5f);
        params += std::string("<multiple_params param=\"") + bands[i].first + "\" title=\"" + roles[i] + "\"/>";
    }
    PointAtStream();
    ASSERT_TRUE(Build(R"(<eq_spectrum title="E" x="0" y="0" w="300" h="100" nb-spectrum-streams="1"
                         filter-curve-type="force-eq" min-frequency="20" max-frequency="20000"
                         window-size-samples="4096" filter-color="FFFF40FF">)" +
                      params + "</eq_spectrum>"))
        << Error();
    auto& eq = Get<EQSpectrum>("E");
    eq.RecomputeCurve();
    eq.SetRenderContext(&mGL.Context());
    const Probe magenta = Near(juce::Colour(0xFFFF40FFu));
    // The filter axis runs from -30 to 20 dB: 0 dB is 60 px up.
    const int zero = RowOf(60.0f, 100);
    const juce::Image flat = mGL.Render(eq, juce::Colours::black, "eq_spectrum_flat");
    for (int x : {20, 60, 100, 200, 290})
    {
        EXPECT_TRUE(AnyInColumn(flat, x, zero - 2, zero + 2, magenta)) << x;
        EXPECT_FALSE(AnyInColumn(flat, x, 0, zero - 6, magenta)) << x;
        EXPECT_FALSE(AnyInColumn(flat, x, zero + 6, 99, magenta)) << x;
    }

    // The bell at 5050 Hz raised to +18 dB: the curve leaves the 0 dB line
    // around it and keeps it at the low end.
    Set("BG", 1.0f);
    eq.RecomputeCurve();
    const juce::Image bell = mGL.Render(eq, juce::Colours::black, "eq_spectrum_bell");
    const int near = juce::roundToInt(eq.GetAnalysis().FrequencyToX(3500.0f));
    EXPECT_TRUE(AnyInColumn(bell, near, 0, zero - 10, magenta)) << near;
    EXPECT_FALSE(AnyInColumn(bell, near, zero - 2, zero + 2, magenta)) << near;
    EXPECT_TRUE(AnyInColumn(bell, 20, zero - 2, zero + 2, magenta));
    eq.SetRenderContext(nullptr);
}

// -- Multi-mode filter screen ---------------------------------------------------------------------

TEST_F(ResponseScreenTest, LowPassCurveFallsPastTheCutoffWithItsFillBelowIt)
{
    AddMapped("Cut", 20.0f, 20000.0f, 0.0f);
    AddMapped("Res", 0.0f, 20.0f, 0.0f);
    // The drag targets carry the ranges: the screen maps the cutoff and the
    // resonance through them.
    AddMapped("CutC", 20.0f, 20000.0f, 0.5f);
    AddMapped("ResC", 0.0f, 20.0f, 0.5f);
    ASSERT_TRUE(Build(R"(<filterscreen_multimode title="F" x="0" y="0" w="200" h="100" mode="eLP12" with-q="1"
                           fg-color="FF30C0FF" bg-color="FFA06040">
                           <multiple_params param="Cut" title="Cutoff"/><multiple_params param="Res" title="Resonance"/>
                           <multiple_params param="CutC" title="Cutoff_Cont"/>
                           <multiple_params param="ResC" title="Resonance_Cont"/></filterscreen_multimode>)"))
        << Error();
    auto& screen = Get<MultiModeBiquadScreen>("F");
    Set("Cut", 0.05f);
    Set("Res", 0.7071f / 20.0f);
    ASSERT_NEAR(screen.GetCutoff(), 1018.9f, 0.5f);
    screen.SetRenderContext(&mGL.Context());
    const juce::Image frame = mGL.Render(screen, juce::Colours::black, "filterscreen_lp12");
    ASSERT_GE(mGL.StencilBits(), 1);
    const Probe line = Near(juce::Colour(0xFF30C0FFu), 40);
    // The dB axis runs from -80 to 60 over 100 px; x follows log frequency from 20 Hz to 20 kHz.
    const auto up = [](float inDb) { return (inDb + 80.0f) / 140.0f * 100.0f; };
    const auto x = [](float inHz) { return juce::roundToInt(200.0f * std::log10(inHz / 20.0f) / 3.0f); };
    struct Point
    {
        float mHz;
        float mDb;
    };
    for (const Point& p : {Point{40.0f, 0.0f}, Point{screen.GetCutoff(), -3.01f}, Point{10000.0f, -39.7f}})
    {
        const int row = RowOf(up(p.mDb), 100);
        EXPECT_TRUE(AnyInColumn(frame, x(p.mHz), row - 2, row + 2, line)) << p.mHz << " Hz at row " << row;
    }
    EXPECT_FALSE(AnyInColumn(frame, x(10000.0f), 0, RowOf(up(-30.0f), 100), line)) << "nothing above the fallen curve";
    // The 0 dB line in the background colour shows where the curve has left it.
    const int zeroRow = RowOf(up(0.0f) - 1.0f, 100);
    EXPECT_TRUE(AnyInColumn(frame, x(10000.0f), zeroRow - 1, zeroRow + 1, Near(juce::Colour(0xFFA06040u), 10)));
    // The gradient fill under the flat part of the curve, and none above the
    // fallen part at the same height.
    EXPECT_GT(frame.getPixelAt(x(40.0f), 60).getBlue(), 15) << frame.getPixelAt(x(40.0f), 60).toString();
    EXPECT_LT(frame.getPixelAt(x(10000.0f), 55).getBlue(), 5) << frame.getPixelAt(x(10000.0f), 55).toString();
    screen.SetRenderContext(nullptr);
}

// -- Lo-fi screen ---------------------------------------------------------------------------------

TEST_F(ResponseScreenTest, LoFiScreenMarksTheNyquistAndFillsUnderThePostFilter)
{
    mModel.SetStream(AddData("In", 8));
    mModel.SetStream(AddData("Out", 8));
    AddMapped("Rate", 0.0f, 48000.0f, 0.0f);
    for (const char* name : {"RateC", "Jitter", "PreOn", "PreFreq", "PostFreq"})
        Add(name, 0, 0.5f);
    Add("PostOn", 0, 0.0f);
    ASSERT_TRUE(Build(R"(<filterscreen_lofi title="L" x="0" y="0" w="200" h="100" min-frequency="20"
                           max-frequency="20000" window-size-samples="4096" display-vertical-lines="0"
                           filter-curve-color="FFFFA020" nyquist-color="FF40FF40">
                           <multiple_params param="In" title="audio-input"/>
                           <multiple_params param="Out" title="audio-output"/>
                           <multiple_params param="Rate" title="freq"/><multiple_params param="RateC" title="freq-cont"/>
                           <multiple_params param="Jitter" title="jitter"/>
                           <multiple_params param="PreOn" title="pre-filter-on"/>
                           <multiple_params param="PreFreq" title="pre-filter-freq"/>
                           <multiple_params param="PostOn" title="post-filter-on"/>
                           <multiple_params param="PostFreq" title="post-filter-freq"/></filterscreen_lofi>)"))
        << Error();
    auto& screen = Get<LoFiFilterScreen>("L");
    screen.GetAnalysis().SetSampleRate(48000.0f); // no published stream: the rate by hand
    Set("Rate", 8000.0f / 48000.0f);
    Set("PostOn", 1.0f);
    screen.LayoutChildren();
    screen.timerCallback();
    ASSERT_NEAR(screen.GetNyquist(), 4000.0f, 0.1f);
    screen.SetRenderContext(&mGL.Context());
    const juce::Image frame = mGL.Render(screen, juce::Colours::black, "filterscreen_lofi");
    const auto x = [&](float inHz) { return juce::roundToInt(screen.GetAnalysis().FrequencyToX(inHz)); };
    const Probe orange = Near(juce::Colour(0xFFFFA020u), 40);
    // The Nyquist marker, full height.
    for (int row : {10, 50, 90})
        EXPECT_TRUE(AnyInColumn(frame, x(4000.0f), row, row, Near(juce::Colour(0xFF40FF40u), 40)) ||
                    AnyInColumn(frame, x(4000.0f) - 1, row, row, Near(juce::Colour(0xFF40FF40u), 40)))
            << row;
    // Below the corner the post filter passes: its curve at 90 % of the height.
    EXPECT_TRUE(AnyInColumn(frame, x(80.0f), RowOf(90.0f, 100) - 2, RowOf(90.0f, 100) + 2, orange));
    EXPECT_GT(frame.getPixelAt(x(80.0f), 50).getRed(), 10) << "filled under the passing curve";
    // An octave above the corner the curve has left the screen: no fill.
    EXPECT_LT(frame.getPixelAt(x(8000.0f), 50).getRed(), 5) << frame.getPixelAt(x(8000.0f), 50).toString();
    EXPECT_FALSE(AnyInColumn(frame, x(8000.0f), 0, 99, orange));
    screen.SetRenderContext(nullptr);
}

// -- The gallery's panel ---------------------------------------------------------------------------

// The four screens of the gallery fixture drawn by the view's traversal from
// their panel: each lands in its own rectangle.
TEST(ResponseScreenGallery, EveryScreenDrawsInsideItsOwnPlace)
{
    using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
    RegisterControlWidgets();
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_GALLERY_DIR) + "/");
    ParameterModel model = ParameterModel::FromDescription(std::string(KYV_GALLERY_DIR) + "/desc.xml");
    widgettest::FakeDisplayStream stream(48000.0f);
    DisplayStreams::Publish(&stream);
    const std::uint64_t address = DisplayStreams::AddressOf(&stream);
    for (const char* name : {"Screens Stream", "Screens In"})
        model.SetData(model.FindId(name), &address, sizeof(address), false);
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(kyvtest::kGalleryWidth, kyvtest::kGalleryHeight);
    root.setVisible(true);
    auto builder = std::make_unique<kyvtest::GalleryBuilder>(&root, model);
    ASSERT_TRUE(builder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << builder->GetLastError();
    auto* panel = dynamic_cast<SmartComponent*>(builder->FindComponent("Response screens"));
    ASSERT_NE(panel, nullptr);
    // After loading, the host notifies every parameter once.
    for (const char* name : {"Screens Rate", "Screens Pre On", "Screens Post On", "Screens Post Freq"})
        model.SetValue(model.FindId(name), model.Find(model.FindId(name))->mValue, true);
    auto& spectrum = dynamic_cast<Spectrum&>(*builder->FindComponent("Spectrum"));
    auto& eq = dynamic_cast<EQSpectrum&>(*builder->FindComponent("EQ"));
    auto& lofi = dynamic_cast<LoFiFilterScreen&>(*builder->FindComponent("LoFi"));
    GLHarness gl;
    gl.Context().SetRootComponent(panel);
    gl.Context().PublishRenderCopy();
    panel->SetRenderContext(&gl.Context());
    for (juce::Component* child : panel->getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
        {
            smart->SetRenderContext(&gl.Context());
            smart->LayoutChildren(); // before the streams are read: a layout starts the levels again
        }
    // A few windows of a sine, so that the smoothed levels settle (the lo-fi
    // screen reads the same stream).
    const float frequency = 100.0f * spectrum.GetAnalysis().GetBinWidth();
    for (int i = 0; i < 8 * 4096; ++i)
        stream.mSamples.push_back(static_cast<float>(std::sin(6.283185307179586 * frequency * i / 48000.0)));
    ASSERT_TRUE(spectrum.IsBound(0));
    ASSERT_TRUE(spectrum.PullAndAnalyse());
    eq.RecomputeCurve();
    lofi.timerCallback();

    const juce::Image frame = gl.Render(*panel, juce::Colour(0xFF1C2228u), "gallery_response_screens_gl", true);
    struct Place
    {
        const char* mTitle;
        juce::Colour mColour;
    };
    for (const Place& place : {Place{"Spectrum", juce::Colour(0xFF20E040u)}, Place{"EQ", juce::Colour(0xFFFF40FFu)},
                               Place{"LoFi", juce::Colour(0xFFFFA020u)}})
    {
        const juce::Rectangle<int> area = builder->FindComponent(place.mTitle)->getBounds();
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < frame.getHeight(); ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
                if (Near(place.mColour, 30)(frame.getPixelAt(x, y)))
                    ++(area.contains(x, y) ? inside : outside);
        EXPECT_GT(inside, 50) << place.mTitle;
        EXPECT_EQ(outside, 0) << place.mTitle;
    }
    // The spectrum's sine peaks at the top of its screen.
    const juce::Rectangle<int> area = spectrum.getBounds();
    const int peak = area.getX() + juce::roundToInt(spectrum.GetAnalysis().FrequencyToX(frequency));
    EXPECT_TRUE(AnyInColumn(frame, peak, area.getY(), area.getY() + 3, Near(juce::Colour(0xFF20E040u))));
    for (juce::Component* child : panel->getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->SetRenderContext(nullptr);
    panel->SetRenderContext(nullptr);
    builder.reset();
    DisplayStreams::Withdraw(&stream);
}

} // namespace
