// The harmonic histogram: its build errors, the tools and locks as they
// reach the parameters, the preset spectra, the animation and its drawing.
#include "EnvelopeTestSupport.h"

#include "widgets/curves/Histogram.h"

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::Histogram;

// Builds a histogram from XML over model parameters H0, H1 and so on, drives it with synthetic
// mouse events, direct calls and named slots, then compares the parameters and the bars' own
// readings with computed levels. Bars creates the parameters, BuildHistogram lists them as child
// nodes of the widget, and Press starts a gesture that the tests continue with mouseDrag and
// mouseUp. Parameters live in the fixture's model, so their values carry over between builds
// within one test. Bar indexes count from 0 and harmonics from 1: bar i is harmonic i + 1.
class HistogramTest : public EnvelopeTest
{
protected:
    // Adds just the names the model lacks, so a test may call this repeatedly and with different
    // counts; parameters already there keep their values.
    std::vector<std::string> Bars(int inCount)
    {
        std::vector<std::string> names;
        for (int i = 0; i < inCount; ++i)
        {
            names.push_back("H" + std::to_string(i));
            if (mModel.FindId(names.back()) < 0)
                Add(names.back());
        }
        return names;
    }
    Histogram& BuildHistogram(int inBars, const std::string& inAttributes = "")
    {
        // EXPECT_TRUE, because the fatal ASSERT_ macros need a function returning void and this
        // one returns a reference. Bars runs while the XML text is put together, so the parameters
        // exist before Build looks at their names.
        EXPECT_TRUE(Build("<histogram title=\"Histo\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bars-count=\"" +
                          std::to_string(inBars) + "\" " + inAttributes + ">" + ParamNodes(Bars(inBars), false) +
                          "</histogram>"))
            << Error();
        return Get<Histogram>("Histo");
    }
    // A press has no travel yet, so its current and its mouse-down position are the same point.
    // Drag events in the tests pass the press point again as their last two arguments.
    void Press(Histogram& ioHistogram, float inX, float inY,
               juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioHistogram.mouseDown(MouseEventAt(ioHistogram, inX, inY, inMods, inX, inY));
    }
};

TEST_F(HistogramTest, BuildErrorsNameTheFault)
{
    // All sixteen parameters are made up front, so the first case fails on 15 nodes against
    // bars-count 16 and not on an unknown name.
    Bars(16);
    const struct
    {
        std::string mComponents;
        std::string mError;
    } cases[] = {
        {"<histogram title=\"Histo\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bars-count=\"16\">" +
             ParamNodes(Bars(15), false) + "</histogram>",
         "Histogram: The number of bars is different from the number of parameters"},
        {"<histogram title=\"Histo\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bars-count=\"0\"/>",
         "Histo: Histogram needs at least one bar (bars-count)"},
        {"<histogram title=\"Histo\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bars-count=\"1\" shift=\"half\">" +
             ParamNodes(Bars(1), false) + "</histogram>",
         "invalid stof argument"},
        // Given empty, an attribute is read as written, not taken as absent.
        {"<histogram title=\"Histo\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bars-count=\"1\" shift=\"\">" +
             ParamNodes(Bars(1), false) + "</histogram>",
         "invalid stof argument"},
        {"<histogram title=\"Histo\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bars-count=\"\">" +
             ParamNodes(Bars(16), false) + "</histogram>",
         "Histogram: The number of bars is different from the number of parameters"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.mComponents));
        // The expected text is searched for inside the error, so other text may stand around it.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(HistogramTest, OddLockDragChangesOnlyOddHarmonics)
{
    // "signed" is on only for the text 1.
    Histogram& histogram = BuildHistogram(16, "signed=\"true\"");
    // "true" leaves the histogram unsigned, hence a rest level of 0 and not the 0.5 of a signed
    // one.
    EXPECT_EQ(histogram.GetDefaultValue(), 0.0f);
    histogram.SetRestriction(1);
    Press(histogram, 1.0f, 20.0f);
    // Bars are 160 / 16 = 10 px wide, so steps of 5 px touch each bar twice and skip none. At y 20
    // of 100 the level is 0.8; even indexes, which are odd harmonics, take it and the rest stay at
    // 0.
    for (int x = 1; x < 160; x += 5)
        histogram.mouseDrag(
            MouseEventAt(histogram, static_cast<float>(x), 20.0f, juce::ModifierKeys::leftButtonModifier, 1.0f, 20.0f));
    histogram.mouseUp(MouseAt(histogram, 159.0f, 20.0f));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(Value("H" + std::to_string(i)), i % 2 == 0 ? 0.8f : 0.0f, 1e-5f) << i;

    // Locked bars are drawn at half alpha: bar 0 (free) and bar 1 (locked).
    histogram.SetLookColour(SmartComponent::kForegroundColour, SmartComponent::kNormalLook, juce::Colour(0xFFFF0000));
    const juce::Image image = sctest::Paint(histogram, "histogram_odd_lock");
    EXPECT_EQ(image.getPixelAt(5, 50).getAlpha(), 255);
    // Bar 1 is still at 0 after the locked drag and has nothing to sample at y 50. The lock is
    // lifted while the bar is raised to 0.8, then set again for the second picture.
    histogram.SetRestriction(0);
    histogram.SetBar(1, 0.8f);
    histogram.SetRestriction(1);
    const juce::Image locked = sctest::Paint(histogram, "histogram_locked_bar");
    EXPECT_NEAR(locked.getPixelAt(15, 50).getAlpha(), 128, 30);
}

TEST_F(HistogramTest, RestrictionModesLeaveTheirHarmonicsFree)
{
    Histogram& histogram = BuildHistogram(16);
    const struct
    {
        int mMode;
        std::vector<int> mFree; // harmonic numbers
    } cases[] = {{3, {1, 2, 4, 8, 16}}, {4, {3, 6, 12}}, {2, {2, 4, 6, 8, 10, 12, 14, 16}}};
    // The modes follow one another with no return to 0, so each must replace the restriction
    // before it: powers of two, then 3 times a power of two, then the even harmonics.
    for (const auto& c : cases)
    {
        histogram.SetRestriction(c.mMode);
        for (int i = 0; i < 16; ++i)
        {
            const bool free = std::find(c.mFree.begin(), c.mFree.end(), i + 1) != c.mFree.end();
            EXPECT_EQ(histogram.IsRestricted(i), !free) << "mode " << c.mMode << " harmonic " << i + 1;
        }
    }
}

TEST_F(HistogramTest, LineEraseAndScaleTools)
{
    Histogram& histogram = BuildHistogram(16);
    // Bars are 10 px wide; level = (100 - y) / 100.
    histogram.SetTool(Histogram::kLine);
    // The press falls on bar 2 at level 0.2 and the drag ends on bar 6 at 0.6. The line fills the
    // bars between, 0.1 more for each.
    Press(histogram, 25.0f, 80.0f);
    histogram.mouseDrag(MouseEventAt(histogram, 65.0f, 40.0f, juce::ModifierKeys::leftButtonModifier, 25.0f, 80.0f));
    histogram.mouseUp(MouseAt(histogram, 65.0f, 40.0f));
    const float expected[] = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Value("H" + std::to_string(i + 2)), expected[i], 1e-5f) << i + 2;

    // Scale: moving up by half the height multiplies by 1.5 and clamps to 1,
    // while bars at the rest level stay.
    histogram.SetTool(Histogram::kScale);
    Press(histogram, 5.0f, 60.0f);
    histogram.mouseDrag(MouseEventAt(histogram, 5.0f, 10.0f, juce::ModifierKeys::leftButtonModifier, 5.0f, 60.0f));
    // Read in mid-gesture, before the mouse goes up: 50 px up gives 0.2 x 1.5 = 0.3 and 0.6 x 1.5
    // = 0.9. The press was on bar 0, yet the other bars scale too.
    EXPECT_NEAR(histogram.GetValue(2), 0.3f, 1e-5f);
    EXPECT_NEAR(histogram.GetValue(6), 0.9f, 1e-5f);
    EXPECT_EQ(histogram.GetValue(0), 0.0f);
    // The pointer may leave the widget: y -40 is 100 px above the press, enough to take bar 6 to
    // the upper limit.
    histogram.mouseDrag(MouseEventAt(histogram, 5.0f, -40.0f, juce::ModifierKeys::leftButtonModifier, 5.0f, 60.0f));
    EXPECT_EQ(histogram.GetValue(6), 1.0f);
    histogram.mouseUp(MouseAt(histogram, 5.0f, -40.0f));

    // Erase by the modifiers: the right button puts the range back to rest.
    histogram.SetTool(Histogram::kByModifiers);
    Press(histogram, 25.0f, 50.0f, juce::ModifierKeys::rightButtonModifier);
    histogram.mouseDrag(MouseEventAt(histogram, 45.0f, 50.0f, juce::ModifierKeys::rightButtonModifier, 25.0f, 50.0f));
    histogram.mouseUp(MouseAt(histogram, 45.0f, 50.0f));
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(Value("H" + std::to_string(i)), 0.0f) << i;
    // The drag ended at x 45, in bar 4, so its right neighbour must keep a level.
    EXPECT_GT(Value("H5"), 0.0f);
}

TEST_F(HistogramTest, ShiftedBarSendsThePhaseAndShowsTheLevel)
{
    Histogram& histogram = BuildHistogram(4, "shift=\"0.5\"");
    histogram.SetBar(0, 0.2f);
    // 0.2 + 0.5 = 0.7 goes to the parameter, while the bar still reads 0.2.
    EXPECT_NEAR(Value("H0"), 0.7f, 1e-5f);
    EXPECT_NEAR(histogram.GetValue(0), 0.2f, 1e-5f);
    histogram.SetBar(1, 0.5f);
    // 0.5 + 0.5 = 1 wraps to 0, so the parameter stays below 1.
    EXPECT_EQ(Value("H1"), 0.0f);
    EXPECT_NEAR(histogram.GetValue(1), 0.5f, 1e-5f);

    // A negative shift wraps into 0..1 as well, both ways.
    Histogram& negative = BuildHistogram(4, "shift=\"-0.25\"");
    negative.SetBar(0, 0.1f);
    // 0.1 - 0.25 = -0.15 wraps to 0.85. The bar's reading is the parameter plus the shift,
    // wrapped: 0.85 - 0.25 = 0.6, and below, 0.1 from the model reads 0.85.
    EXPECT_NEAR(Value("H0"), 0.85f, 1e-5f);
    EXPECT_NEAR(negative.GetValue(0), 0.6f, 1e-5f);
    Set("H2", 0.1f);
    EXPECT_NEAR(negative.GetValue(2), 0.85f, 1e-5f);
}

TEST_F(HistogramTest, SpectraSlotsTooltipAndAnimation)
{
    Histogram& histogram = BuildHistogram(8, "signed=\"1\"");
    histogram.mouseMove(MouseAt(histogram, 3.0f, 50.0f));
    // The bars open at the rest level (the middle, signed) whatever their
    // parameters hold, and follow a parameter from its first change.
    EXPECT_EQ(histogram.GetTooltipText(), "Harmonic 1 Level: 0.500");
    Set("H0", 0.0f);
    histogram.mouseMove(MouseAt(histogram, 3.0f, 50.0f));
    EXPECT_EQ(histogram.GetTooltipText(), "Harmonic 1 Level: 0.000");
    // The lock is on while the spectra are written, and the sawtooth still reaches every bar at 1
    // / harmonic: presets pass over the restriction.
    histogram.SetRestriction(1);
    sctest::CallSlot<void()>(histogram, "SawtoothHarmonics");
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(Value("H" + std::to_string(i)), 1.0f / static_cast<float>(i + 1), 1e-5f) << i;
    sctest::CallSlot<void()>(histogram, "TriangleHarmonics");
    // Bar 2 is harmonic 3, so its triangle level is 1 / (3 x 3); harmonic 2 gets nothing.
    EXPECT_NEAR(Value("H2"), 1.0f / 9.0f, 1e-5f);
    EXPECT_EQ(Value("H1"), 0.0f);
    sctest::CallSlot<void()>(histogram, "TrianglePhases");
    EXPECT_EQ(Value("H2"), 0.5f);
    EXPECT_EQ(Value("H6"), 0.5f);
    EXPECT_EQ(Value("H0"), 0.0f);
    sctest::CallSlot<void()>(histogram, "SineHarmonics");
    histogram.Animate();
    ASSERT_TRUE(histogram.IsAnimating());
    // The animation starts from the signed rest level 0.5, not from the sine's 1, and the steps
    // lead the bars back to their spectrum.
    EXPECT_EQ(histogram.GetValue(0), 0.5f);
    histogram.Animate(); // ignored while the first runs
    int steps = 0;
    // Steps are called by hand, so no timer is waited for. The limit of 20 turns an animation that
    // never ends into a failed check instead of a hang.
    while (histogram.IsAnimating() && steps < 20)
    {
        histogram.AnimationStep();
        ++steps;
    }
    EXPECT_FALSE(histogram.IsAnimating());
    EXPECT_LE(steps, 11);
    EXPECT_EQ(histogram.GetValue(0), 1.0f);
    EXPECT_EQ(histogram.GetValue(1), 0.0f);
    // Reset writes 0 to every bar, signed or not.
    sctest::CallSlot<void()>(histogram, "Reset");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Value("H" + std::to_string(i)), 0.0f) << i;
}

TEST_F(HistogramTest, DiscreteBarsStepFromTheMiddleValueAndNameItInTheTooltip)
{
    mModel.Add({"Phase", "Phase", {"0", "90", "180", "270"}, 0.0f, 0.0f});
    mModel.Add({"Blank", "Blank", {"none", ""}, 0.0f, 0.0f});
    ASSERT_TRUE(Build("<histogram title=\"Histo\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bars-count=\"2\" "
                      "tooltip-text=\"Phase\">" +
                      ParamNodes({"Phase", "Blank"}, false) + "</histogram>"))
        << Error();
    Histogram& histogram = Get<Histogram>("Histo");
    // Four values: the level picks step trunc(4 x level), counted from value 2.
    const struct
    {
        // Value k of four is stored as k / 3. Level 0.3 gives step trunc(1.2) = 1, so value 3,
        // stored as 1; level 0.9 gives step 3, and 2 + 3 = 5 wraps to value 1, stored as 1/3.
        float mLevel;
        float mValue;
        const char* mTooltip;
    } cases[] = {{0.3f, 1.0f, "Harmonic 1 Phase: 270"},
                 {0.0f, 2.0f / 3.0f, "Harmonic 1 Phase: 180"},
                 {0.9f, 1.0f / 3.0f, "Harmonic 1 Phase: 90"}};
    for (const auto& c : cases)
    {
        histogram.SetBar(0, c.mLevel);
        EXPECT_NEAR(Value("Phase"), c.mValue, 1e-5f) << c.mLevel;
        histogram.mouseMove(MouseAt(histogram, 10.0f, 10.0f));
        EXPECT_EQ(histogram.GetTooltipText(), c.mTooltip);
    }
    // A value named by the empty text shows that name, not the bar's number.
    histogram.SetBar(1, 0.0f);
    // Of two values the count starts at the second, the empty text. This must hold before the
    // tooltip check means anything, hence ASSERT.
    ASSERT_FLOAT_EQ(Value("Blank"), 1.0f);
    histogram.mouseMove(MouseAt(histogram, 90.0f, 10.0f));
    EXPECT_EQ(histogram.GetTooltipText(), "Harmonic 2 Phase: ");
}

TEST_F(HistogramTest, OddDiscreteCountStaysWithinTheRange)
{
    mModel.Add({"Wave", "Wave", {"A", "B", "C"}, 0.0f, 0.0f});
    ASSERT_TRUE(Build("<histogram title=\"Histo\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bars-count=\"1\">" +
                      ParamNodes({"Wave"}, false) + "</histogram>"))
        << Error();
    Histogram& histogram = Get<Histogram>("Histo");
    // Step 1 of three counted from the middle one lands past the last value.
    histogram.SetBar(0, 0.4f);
    // trunc(3 x 0.4) = 1 is the step; the parameter ends on its last value, "C", stored as 1. The
    // bar then reads that 1 and not the 0.4 it was given.
    EXPECT_FLOAT_EQ(Value("Wave"), 1.0f);
    EXPECT_FLOAT_EQ(histogram.GetValue(0), 1.0f) << "the bar shows the value the parameter holds";
}

} // namespace
