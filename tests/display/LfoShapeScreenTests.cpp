// The LFO shape screen built from GUI XML against a small parameter model:
// its configuration errors, the displayed curve (alignment, morph, symmetry,
// phase, smoothing), the setting-selected values, the drag editing with its
// dead zone, and a frame rendered through a real context and probed.
#include "EnvelopeTestSupport.h"
#include "GLHarness.h"

#include "widgets/lfo/LfoShapeScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::LfoShapeScreen;

class LfoShapeScreenTest : public envtest::EnvelopeTest
{
protected:
    // A 100 x 50 screen bound to every role but the feedback ones, plus inExtra.
    LfoShapeScreen& Screen(const std::string& inAttributes, const std::string& inExtra = {})
    {
        for (const char* name : {"Shape", "Symmetry", "ShapeEdit", "SymmetryEdit", "Phase", "Smooth", "KeyTrack",
                                 "Fade", "PhaseFeedback", "ValueFeedback"})
            if (mModel.FindId(name) == -1)
                Add(name, 0, 0.0f);
        if (mModel.FindId("Setting") == -1)
            Add("Setting", 3, 0.0f);
        Set("Symmetry", 0.5f);
        std::string params;
        for (const char* role : {"Shape", "Symmetry", "ShapeEdit", "SymmetryEdit", "Phase", "Setting", "Smooth",
                                 "KeyTrack", "Fade", "PhaseFeedback", "ValueFeedback"})
            params += std::string(R"(<multiple_params param=")") + role + R"(" title=")" + role + R"("/>)";
        const bool built = Build(R"(<lfoscreen title="L" x="0" y="0" w="100" h="50" )" + inAttributes + ">" + params +
                                 inExtra + "</lfoscreen>");
        if (!built)
            throw std::runtime_error(Error());
        LfoShapeScreen& screen = Get<LfoShapeScreen>("L");
        screen.ComputeCurve();
        return screen;
    }
    static float At(LfoShapeScreen& ioScreen, int inIndex)
    {
        return ioScreen.GetCurve()[static_cast<std::size_t>(inIndex)];
    }
};

TEST_F(LfoShapeScreenTest, ConfigurationErrorsNameWhatIsWrong)
{
    std::string thirteen;
    for (int i = 0; i < 13; ++i)
    {
        Add("P" + std::to_string(i));
        thirteen += R"(<multiple_params param="P)" + std::to_string(i) + R"(" title="T)" + std::to_string(i) + R"("/>)";
    }
    EXPECT_FALSE(Build(R"(<lfoscreen title="L" x="0" y="0" w="100" h="50">)" + thirteen + "</lfoscreen>"));
    EXPECT_NE(Error().find("[LfoShapeScreen] Too many parameters."), std::string::npos) << Error();

    struct Case
    {
        const char* mAttributes;
        const char* mMessage;
    };
    // Names are taken as written between the commas: a blank or an empty
    // name is no waveform.
    for (const Case& c : {Case{R"(waveforms="Sine,Foo")", "L: waveforms: 'Foo' not found."},
                          Case{R"(waveforms="Sine, Triangle")", "L: waveforms: ' Triangle' not found."},
                          Case{R"(waveforms="Sine,,Square")", "L: waveforms: '' not found."},
                          Case{R"(waveforms="Saw,")", "L: waveforms: '' not found."},
                          Case{R"(feedback-type="dots")", "[LfoShapeScreen] Unknown feedback type dots"}})
    {
        EXPECT_FALSE(Build(std::string(R"(<lfoscreen title="L" x="0" y="0" w="100" h="50" )") + c.mAttributes + "/>"));
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
    // Twelve parameters, unknown titles ignored, empty feedback type kept as "point".
    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve += R"(<multiple_params param="P)" + std::to_string(i) + R"(" title=")" +
                  (i == 3 ? std::string("Phase") : "Nope" + std::to_string(i)) + R"("/>)";
    ASSERT_TRUE(Build(R"(<lfoscreen title="L" x="0" y="0" w="100" h="50" feedback-type="">)" + twelve + "</lfoscreen>"))
        << Error();
    LfoShapeScreen& screen = Get<LfoShapeScreen>("L");
    EXPECT_EQ(screen.GetRoleId(LfoShapeScreen::kPhase), mModel.FindId("P3"));
    EXPECT_EQ(screen.GetRoleId(LfoShapeScreen::kShape), -1);
    EXPECT_EQ(screen.GetFeedbackType(), LfoShapeScreen::kPoint);
    EXPECT_EQ(Screen(R"(feedback-type="vertical-bar")").GetFeedbackType(), LfoShapeScreen::kVerticalBar);
    EXPECT_EQ(Screen(R"(waveforms="Saw,Ramp")").GetWaveforms(), (std::vector<int>{4, 5}));
    EXPECT_TRUE(Screen(R"(waveforms="")").GetWaveforms().empty()) << "an empty value names no waveform";
}

TEST_F(LfoShapeScreenTest, CurveFollowsShapeSymmetryAndPhase)
{
    LfoShapeScreen& screen = Screen("");
    ASSERT_EQ(screen.GetCurve().size(), 100u);
    EXPECT_FLOAT_EQ(screen.GetTable(LfoShapeScreen::kSine)[0], -1.0f);
    // The sine is aligned a quarter period on: it starts at zero and rises.
    EXPECT_NEAR(At(screen, 0), 0.0f, 1e-4);
    EXPECT_NEAR(At(screen, 25), 1.0f, 1e-4);
    EXPECT_NEAR(At(screen, 75), -1.0f, 1e-4);
    // The polyline maps -1..1 into the usable height above the margin.
    EXPECT_FLOAT_EQ(screen.GetMargin(), 5.0f);
    EXPECT_FLOAT_EQ(screen.GetUsableHeight(), 40.0f);
    ASSERT_EQ(screen.GetPointCount(), 100);
    EXPECT_NEAR(screen.GetPoints()[25].y, 45.0f, 1e-3);

    // Shape 1 over four waveforms: the last one (sample and hold) alone.
    Set("Shape", 1.0f);
    EXPECT_TRUE(screen.IsCurveDirty());
    screen.ComputeCurve();
    EXPECT_FLOAT_EQ(screen.GetShapePosition(), 3.0f);
    EXPECT_FLOAT_EQ(screen.GetSampleAndHoldWeight(), 1.0f);
    EXPECT_FLOAT_EQ(At(screen, 10), 1.0f);
    EXPECT_FLOAT_EQ(At(screen, 60), -1.0f);
    // Half a period of phase swaps the halves of the square.
    Set("Phase", 0.5f);
    screen.ComputeCurve();
    EXPECT_FLOAT_EQ(At(screen, 10), -1.0f);
    EXPECT_FLOAT_EQ(At(screen, 60), 1.0f);

    // Symmetry at either end compresses one half to nothing, without NaN.
    for (float symmetry : {0.0f, 1.0f, 0.25f})
    {
        Set("Symmetry", symmetry);
        screen.ComputeCurve();
        for (float value : screen.GetCurve())
            ASSERT_TRUE(std::isfinite(value) && std::abs(value) <= 1.0f) << symmetry;
    }
}

TEST_F(LfoShapeScreenTest, AlignmentOffsetAcrossCrossfades)
{
    using S = LfoShapeScreen;
    struct Case
    {
        int mA, mB;
        float mE, mOffset;
    };
    const float q = 25.0f; // a quarter of 100 samples
    for (const Case& c : {Case{S::kSine, S::kTriangle, 0.3f, q}, Case{S::kSine, S::kSquare, 0.0f, q},
                          Case{S::kSine, S::kSquare, 0.25f, q * 0.5f / 0.75f}, Case{S::kSine, S::kSquare, 0.5f, 0.0f},
                          Case{S::kSine, S::kSquare, 0.8f, 0.0f}, Case{S::kSquare, S::kSine, 0.25f, q * 0.5f},
                          Case{S::kSquare, S::kSine, 0.6f, q}, Case{S::kSaw, S::kRamp, 0.4f, 0.0f}})
        EXPECT_NEAR(S::AlignmentOffset(c.mA, c.mB, c.mE, 100.0f), c.mOffset, 1e-4)
            << c.mA << "->" << c.mB << " " << c.mE;
}

TEST_F(LfoShapeScreenTest, SettingSelectsWhichValuesAreShownAndSmoothed)
{
    Add("Fade", 0, 0.0f);
    mModel.Find(mModel.FindId("Fade"))->mDefault = 0.1f;
    LfoShapeScreen& screen = Screen(R"(waveforms="Square")");
    const std::vector<float> plain = screen.GetCurve();

    // A fade change while another setting is selected is ignored.
    Set("Fade", 0.7f);
    EXPECT_FLOAT_EQ(screen.GetFade(), 0.0f);
    Set("Setting", 1.0f); // index 2: the fade shows its current value
    EXPECT_FLOAT_EQ(screen.GetFade(), 0.7f);
    Set("Fade", 0.6f);
    EXPECT_FLOAT_EQ(screen.GetFade(), 0.6f);
    Set("Setting", 0.0f); // back to smoothing: the fade shows its default
    EXPECT_FLOAT_EQ(screen.GetFade(), 0.1f);

    // Smoothing starts from zero at the left edge and changes the curve.
    EXPECT_FLOAT_EQ(plain[1], 1.0f);
    Set("Smooth", 0.2f);
    screen.ComputeCurve();
    EXPECT_FLOAT_EQ(screen.GetSmooth(), 0.2f);
    EXPECT_GT(At(screen, 1), 0.0f);
    EXPECT_LT(At(screen, 1), 0.3f);
    EXPECT_NE(screen.GetCurve(), plain);
}

TEST_F(LfoShapeScreenTest, DragsPassADeadZoneThenEditShapeOrSymmetry)
{
    LfoShapeScreen& screen = Screen("");
    Set("ShapeEdit", 0.5f);
    Set("SymmetryEdit", 0.5f);
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    screen.mouseDown(MouseEventAt(screen, 50, 25, left, 50, 25));
    screen.mouseDrag(MouseEventAt(screen, 65, 40, left, 50, 25));
    EXPECT_FLOAT_EQ(Value("ShapeEdit"), 0.5f) << "nothing within 15 px";
    EXPECT_FLOAT_EQ(Value("SymmetryEdit"), 0.5f);
    screen.mouseDrag(MouseEventAt(screen, 66, 41, left, 50, 25)); // x wins: the anchor moves here
    screen.mouseDrag(MouseEventAt(screen, 78, 41, left, 50, 25));
    EXPECT_NEAR(Value("SymmetryEdit"), 0.5f + 12.0f / 600.0f, 1e-5);
    screen.mouseDrag(MouseEventAt(screen, 78, 11, left, 50, 25)); // upwards: the shape
    EXPECT_NEAR(Value("ShapeEdit"), 0.5f + 30.0f / 600.0f, 1e-5);
    screen.mouseUp(MouseEventAt(screen, 78, 11, left, 50, 25));

    // A disabled screen ignores drags.
    screen.setEnabled(false);
    screen.mouseDown(MouseEventAt(screen, 50, 25, left, 50, 25));
    screen.mouseDrag(MouseEventAt(screen, 50, 90, left, 50, 25));
    screen.mouseDrag(MouseEventAt(screen, 50, 0, left, 50, 25));
    EXPECT_NEAR(Value("ShapeEdit"), 0.5f + 30.0f / 600.0f, 1e-5);
}

// The point size is a diameter in pixels of the 50-pixel height the node
// gives, kept as a share of the height so the point follows later sizes.
TEST_F(LfoShapeScreenTest, FeedbackPointSizeIsAShareOfTheLoadedHeight)
{
    struct Case
    {
        const char* mAttributes;
        float mFactor;
    };
    for (const Case& c :
         {Case{"", 0.04f}, Case{R"(feedback-point-size="20")", 0.2f}, Case{R"(feedback-point-size="5")", 0.05f}})
    {
        LfoShapeScreen& screen = Screen(c.mAttributes);
        EXPECT_FLOAT_EQ(screen.GetFeedbackPointFactor(), c.mFactor) << c.mAttributes;
    }
}

TEST_F(LfoShapeScreenTest, FrameDrawsCurveFeedbackPointAndFade)
{
    envtest::GLHarness gl;
    LfoShapeScreen& screen = Screen(R"(fg-color="FFFF0000" draw-glow="0" fade-color="800000FF")");
    screen.SetRenderContext(&gl.Context());
    // The feedback point at a third of the period, on the sine.
    Set("PhaseFeedback", 0.25f);
    const juce::Image frame = gl.Render(screen, juce::Colours::black, "lfoscreen_sine");
    const auto reddish = [](juce::Colour c) { return c.getRed() > 150 && c.getBlue() < 80; };
    // Sine top at x = 25 (y = 45 from the bottom, row 4 of the image).
    EXPECT_TRUE(reddish(frame.getPixelAt(25, 50 - 45))) << frame.getPixelAt(25, 5).toString();
    // Nothing of the curve in the top corner above the trough.
    EXPECT_FALSE(reddish(frame.getPixelAt(75, 2))) << frame.getPixelAt(75, 2).toString();

    sctest::CallSlot<void()>(screen, "DisplayFadeCurve");
    EXPECT_TRUE(screen.IsFadeCurveShown());
    Set("Setting", 1.0f);
    Set("Fade", 1.0f);
    const juce::Image faded = gl.Render(screen, juce::Colours::black, "lfoscreen_fade");
    EXPECT_GT(faded.getPixelAt(90, 45).getBlue(), 100) << faded.getPixelAt(90, 45).toString();
    sctest::CallSlot<void()>(screen, "HideFadeCurve");
    EXPECT_FALSE(screen.IsFadeCurveShown());
}

// The hard scanner runs from the voice (at 0.9 of the 100 px period) back
// over the feedback width, tinting the fill under the curve: without
// "feedback-width" that is half the screen, so it reaches x 45 but not 35.
TEST_F(LfoShapeScreenTest, ScannerWidthDefaultsToHalfTheScreen)
{
    struct Case
    {
        const char* mAttributes;
        int mX;
        int mRow;
        bool mScanned;
    };
    // The sine is above its zero line (y 25 from the bottom) at x 35 and 45.
    const Case cases[] = {
        {"", 45, 22, true},
        {"", 35, 20, false},
        {R"(feedback-width="10")", 85, 50 - 20, true},
        {R"(feedback-width="10")", 45, 22, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + " at " + std::to_string(c.mX));
        envtest::GLHarness gl;
        LfoShapeScreen& screen = Screen(std::string(R"(fg-color="FFFF0000" draw-glow="0" )") +
                                        R"(feedback-type="hard-scanner" feedback-color="FF0000FF" )" + c.mAttributes);
        screen.SetRenderContext(&gl.Context());
        Set("PhaseFeedback", 0.9f);
        const juce::Colour pixel =
            gl.Render(screen, juce::Colours::black, "lfoscreen_scanner" + std::to_string(&c - cases))
                .getPixelAt(c.mX, c.mRow);
        if (c.mScanned)
            EXPECT_GT(pixel.getBlue(), pixel.getRed()) << pixel.toString();
        else
            EXPECT_GT(pixel.getRed(), pixel.getBlue()) << pixel.toString();
        screen.SetRenderContext(nullptr);
    }
}

// Disabled with a transparent "disable-color", the curve keeps the colour of
// the widget's own "fg-" drawable and the zero line that of its "border-"
// drawable: the disabled look's colours do not reach the frame.
TEST_F(LfoShapeScreenTest, CurveAndZeroLineTakeTheWidgetsOwnColours)
{
    envtest::GLHarness gl;
    LfoShapeScreen& screen = Screen(R"(fg-color="FFFF0000" border-color="FFFFFFFF" line-thickness="4" draw-glow="0" )"
                                    R"(disable-color="00000000")");
    screen.SetLookColour(LfoShapeScreen::kForegroundColour, LfoShapeScreen::kDisabledLook, juce::Colour(0xFF00FF00u));
    screen.SetLookColour(LfoShapeScreen::kBorderColour, LfoShapeScreen::kDisabledLook, juce::Colour(0xFF00FF00u));
    screen.SetRenderContext(&gl.Context());
    screen.setEnabled(false);
    const juce::Image frame = gl.Render(screen, juce::Colours::black, "lfoscreen_disabled_look");
    // The sine's top at (25, 45 from the bottom); the zero line from 23 to 27
    // from the bottom, below the fill there.
    const juce::Colour curve = frame.getPixelAt(25, 50 - 45);
    EXPECT_GT(curve.getRed(), 150) << curve.toString();
    EXPECT_LT(curve.getGreen(), 80) << curve.toString();
    const juce::Colour zero = frame.getPixelAt(25, 50 - 24);
    EXPECT_GT(zero.getRed(), 150) << zero.toString();
    EXPECT_GT(zero.getBlue(), 150) << zero.toString();
    screen.SetRenderContext(nullptr);
}

} // namespace
