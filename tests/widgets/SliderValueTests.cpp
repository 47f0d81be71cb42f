// Slider values beyond plain drags: display precision and the fine residue,
// the number entry, the glide back to the default, the ghost value, the
// drag discretisation, sliders on a parameter list, and the hoverable knob.
#include "DeclarativeUI/DecimalCommaLocale.h"
#include "WidgetTestSupport.h"
#include "tests/support/MessageLoopWaits.h"

#include "widgets/Slider.h"
#include "widgets/sliders/ISlider.h"

namespace
{
using namespace widgettest;

class SliderValueTest : public WidgetBuildTest
{
protected:
    SliderValueTest()
    {
        mModel.Add({"Cont", "Cont", {}, 0.25f, 0.25f});
        mModel.Add({"Wave", "Wave", {"Saw", "Square", "Sine", "Tri"}, 0.0f, 0.0f});
        mModel.Add({"Level", "Level", {}, 0.0f, 0.0f});
    }
    Slider& Get(const std::string& inTitle) { return WidgetBuildTest::Get<Slider>(inTitle); }
    // Drags vertically by inPixels (up is positive) from a press at y = 500.
    static void DragBy(Slider& ioSlider, float inPixels, juce::ModifierKeys inMods = {})
    {
        ioSlider.mouseDown(MouseAt(ioSlider, 5, 500, inMods));
        ioSlider.mouseDrag(MouseAt(ioSlider, 5, 500 - inPixels, inMods));
        ioSlider.mouseUp(MouseAt(ioSlider, 5, 500 - inPixels, inMods));
    }
    void WriteImage(const std::string& inFile, int inWidth, int inHeight, juce::Colour inColour)
    {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true, juce::SoftwareImageType());
        image.clear(image.getBounds(), inColour);
        juce::FileOutputStream stream(juce::File((mFolder / inFile).string()));
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
};

TEST_F(SliderValueTest, NumbersIgnoreTheLocaleAndNeverThrow)
{
    using namespace SliderNumbers;
    EXPECT_EQ(Format(12.345f, 1), "12.3");
    EXPECT_EQ(Format(-0.0001f, 2), "0.00") << "no minus zero";
    EXPECT_EQ(Parse(" 12.5 "), 12.5f);
    EXPECT_EQ(Parse("+3"), 3.0f);
    for (const char* bad : {"", "abc", "12a", "1,5", "1e99", "--1", "."})
        EXPECT_FALSE(Parse(bad).has_value()) << bad;
    EXPECT_FLOAT_EQ(Round(12.345f, 1), 12.3f);
}

// Under a decimal-comma LC_NUMERIC (as some hosts set it) the shown numbers
// keep their '.', and the number entry and the precision steps still read them.
TEST_F(SliderValueTest, NumbersReadTheSameUnderACommaLocale)
{
    ASSERT_TRUE(Build(R"(<knob title="T" x="0" y="0" w="60" h="20" param="Level" style="kDraggableText"
                               type-value="1" mapping-min="0" mapping-max="100" mapping-precision="1"/>)"))
        << Error();
    Slider& text = Get("T");
    DecimalCommaNumeric locale;
    ASSERT_TRUE(locale.Active()) << "no decimal-comma locale could be made";
    EXPECT_EQ(SliderNumbers::Format(12.25f, 2), "12.25");
    EXPECT_EQ(Vorlake::MappingTools::FormatParamValue(0.5f, 1), "0.5");
    text.GetValueEditor()->setText("42.5", false);
    text.CommitValueEditor();
    EXPECT_NEAR(Value("Level"), 0.425f, 1e-5f);
    EXPECT_EQ(text.GetValueText(-1), "42.5");
    // A drag snaps to the shown precision: 25 px of 250 is 10 units.
    DragBy(text, 25.0f);
    EXPECT_NEAR(text.GetMapper().ToValue(Value("Level")), 52.5f, 1e-3f);
}

// A fine drag leaves digits below the shown precision; a normal drag then
// moves in steps of that precision and keeps them.
TEST_F(SliderValueTest, FineResidueSurvivesNormalDrags)
{
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Level" mapping="linear" mapping-min="0"
                               mapping-max="100" mapping-precision="1" mapping-precision-finetune="3"/>)"))
        << Error();
    Slider& knob = Get("K");
    // 4000 px per range with Ctrl: 493.8 px is 12.345 of 100.
    DragBy(knob, 493.8f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR(knob.GetMapper().ToValue(Value("Level")), 12.345f, 1e-3f);
    EXPECT_EQ(knob.GetValueText(-1), "12.345") << "three decimals while a residue is there";
    // 250 px per range: 2.5 px is one unit.
    DragBy(knob, 2.5f);
    EXPECT_NEAR(knob.GetMapper().ToValue(Value("Level")), 13.345f, 1e-3f);
    // Ctrl+double-click keeps the value, rounded to the shown precision.
    knob.mouseDoubleClick(MouseAt(knob, 5, 5, juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR(knob.GetMapper().ToValue(Value("Level")), 13.3f, 1e-3f);
    EXPECT_EQ(knob.GetValueText(-1), "13.3");
    // A plain double-click goes back to the default.
    knob.mouseDoubleClick(MouseAt(knob, 5, 5));
    EXPECT_FLOAT_EQ(Value("Level"), 0.0f);
}

// Discrete wheel steps on a continuous parameter move its plain value by the
// step in the wheel's direction, on a reversed slider as on a plain one.
TEST_F(SliderValueTest, DiscreteWheelStepsThePlainValueWithTheWheel)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Level" mapping="linear" mapping-min="0"
                               mapping-max="100" mapping-precision="1" use-wheel="1" discrete-wheel="1"
                               discrete-wheel-step-mapped="5"/>
                         <slider title="R" x="40" y="0" w="20" h="200" param="Level" mapping="linear" mapping-min="0"
                               mapping-max="100" mapping-precision="1" use-wheel="1" discrete-wheel="1"
                               discrete-wheel-step-mapped="5" reverse="1"/>)"))
        << Error();
    int tick = 0;
    for (const auto& [title, deltaY, expected] : std::vector<std::tuple<const char*, float, float>>{
             {"K", 0.5f, 55.0f}, {"K", -0.5f, 45.0f}, {"R", 0.5f, 55.0f}, {"R", -0.5f, 45.0f}})
    {
        ISlider& slider = WidgetBuildTest::Get<ISlider>(title);
        mModel.SetValue(mModel.FindId("Level"), 0.5f, true);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        // Wheel events are told apart by their time.
        const juce::MouseEvent at = MouseAt(slider, 5, 5);
        const juce::Time time(1000 + ++tick);
        slider.mouseWheelMove(juce::MouseEvent(at.source, at.position, at.mods, at.pressure, at.orientation,
                                               at.rotation, at.tiltX, at.tiltY, &slider, &slider, time,
                                               at.mouseDownPosition, time, 1, false),
                              wheel);
        EXPECT_NEAR(slider.GetPlainValue(mModel.FindId("Level")), expected, 1e-3f) << title << " by " << deltaY;
    }
}

// A parameter that refuses resets keeps its value on a double-click; a
// draggable text on it opens its number entry instead.
TEST_F(SliderValueTest, DoubleClickLeavesAParameterThatRefusesResets)
{
    mModel.Find(mModel.FindId("Level"))->mAcceptsReset = false;
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Level"/>
                         <knob title="T" x="0" y="40" w="60" h="20" param="Level" style="kDraggableText"/>)"))
        << Error();
    mModel.SetValue(mModel.FindId("Level"), 0.6f, true);
    Slider& knob = Get("K");
    for (const juce::ModifierKeys mods : {juce::ModifierKeys(), juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)})
    {
        knob.mouseDoubleClick(MouseAt(knob, 5, 5, mods));
        EXPECT_FLOAT_EQ(Value("Level"), 0.6f);
    }
    Slider& text = Get("T");
    ASSERT_NE(text.GetValueEditor(), nullptr);
    text.mouseDoubleClick(MouseAt(text, 5, 5));
    EXPECT_FLOAT_EQ(Value("Level"), 0.6f);
    EXPECT_TRUE(text.GetValueEditor()->isVisible()) << "without type-value, as the value cannot be reset";
    text.GetValueEditor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
}

TEST_F(SliderValueTest, MappingAttributesAreRequiredTogether)
{
    for (const auto& [attributes, missing] : std::vector<std::pair<std::string, std::string>>{
             {R"(mapping="linear")", "mapping-min"}, {R"(mapping-min="0")", "mapping-max"}})
    {
        EXPECT_FALSE(Build(R"(<knob title="K" w="32" h="32" param="Level" )" + attributes + "/>"));
        EXPECT_NE(Error().find("Attribute (" + missing + ") required not defined"), std::string::npos) << Error();
    }
    EXPECT_FALSE(Build(R"(<knob title="K" w="32" h="32" param="Level" discrete-value-offset="1"/>)"));
    EXPECT_NE(Error().find("discrete-value-offset can be used only for discrete parameters."), std::string::npos)
        << Error();
}

// The number entry of the draggable text: numbers are read with a '.' under
// any locale, and text that is no number changes nothing and throws nothing.
TEST_F(SliderValueTest, NumberEntryReadsNumbersAndIgnoresTheRest)
{
    ASSERT_TRUE(Build(R"(<knob title="T" x="0" y="0" w="60" h="20" param="Level" style="kDraggableText"
                               type-value="1" mapping-min="0" mapping-max="100" mapping-precision="1"/>
                         <knob title="D" x="0" y="30" w="60" h="20" param="Wave" style="kDraggableText"
                               type-value="1" discrete-value-offset="1"/>)"))
        << Error();
    Slider& text = Get("T");
    ASSERT_NE(text.GetValueEditor(), nullptr);
    text.mouseDoubleClick(MouseAt(text, 5, 5));
    EXPECT_TRUE(text.GetValueEditor()->isVisible());
    EXPECT_EQ(text.GetValueEditor()->getText(), "0.0");

    struct Case
    {
        const char* mTyped;
        float mExpected;
    };
    for (const Case& c : std::vector<Case>{{"42.5", 0.425f},
                                           {"abc", 0.425f},
                                           {"-", 0.425f},
                                           {"", 0.425f},
                                           {"7", 0.07f},
                                           {"12.5.", 0.125f},
                                           {" 30 %", 0.30f},
                                           {"inf", 0.30f}})
    {
        text.GetValueEditor()->setText(c.mTyped, false);
        EXPECT_NO_THROW(text.CommitValueEditor()) << c.mTyped;
        EXPECT_NEAR(Value("Level"), c.mExpected, 1e-5f) << c.mTyped;
    }
    // Return hides the entry.
    text.mouseDoubleClick(MouseAt(text, 5, 5));
    text.GetValueEditor()->setText("50", false);
    text.GetValueEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    testsupport::PumpPosted();
    EXPECT_NEAR(Value("Level"), 0.5f, 1e-5f);
    EXPECT_FALSE(text.GetValueEditor()->isVisible());

    // Discrete, shown from 1: typing 3 selects index 2, 0 selects index 0.
    Slider& discrete = Get("D");
    for (const auto& [typed, index] : std::vector<std::pair<const char*, int>>{{"3", 2}, {"0", 0}, {"99999999999", 0}})
    {
        discrete.GetValueEditor()->setText(typed, false);
        EXPECT_NO_THROW(discrete.CommitValueEditor()) << typed;
        EXPECT_NEAR(Value("Wave"), static_cast<float>(index) / 3.0f, 1e-5f) << typed;
    }
    mModel.SetValue(mModel.FindId("Wave"), 1.0f, true);
    EXPECT_EQ(discrete.GetValueText(-1), "4");

    const juce::Image image = sctest::Paint(discrete, "slider_draggable_text");
    EXPECT_EQ(image.getWidth(), 60);
    // Reversed, the number shown is the one typed: both are the mirrored index
    // the view shows, and so is the item text.
    ASSERT_TRUE(Build(R"(<knob title="R" x="0" y="0" w="60" h="20" param="Wave" style="kDraggableText"
                               type-value="1" style-reverse="1"/>)"))
        << Error();
    Slider& reversed = Get("R");
    reversed.GetValueEditor()->setText("1", false);
    reversed.CommitValueEditor();
    EXPECT_NEAR(Value("Wave"), 2.0f / 3.0f, 1e-5f) << "the parameter holds the mirrored index";
    EXPECT_EQ(reversed.GetValueText(-1), "1");
    EXPECT_EQ(reversed.GetLook(SmartComponent::kNormalLook).GetText(), "Square");
}

// After a release the value glides back to the default in ten steps of a
// tenth of the distance each.
TEST_F(SliderValueTest, AutomaticResetGlidesToTheDefault)
{
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont" automatic-reset-ms="100"/>)"))
        << Error();
    Slider& knob = Get("K");
    DragBy(knob, 125.0f); // 0.25 -> 0.75
    EXPECT_FLOAT_EQ(Value("Cont"), 0.75f);
    EXPECT_TRUE(knob.IsResetGliding());
    std::vector<float> steps;
    for (int i = 0; i < 10; ++i)
    {
        knob.StepResetGlide();
        steps.push_back(Value("Cont"));
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(steps[static_cast<std::size_t>(i)], 0.25f + 0.5f * static_cast<float>(9 - i) / 10.0f, 1e-5f) << i;
    EXPECT_FLOAT_EQ(steps.back(), 0.25f) << "lands exactly on the default";
    EXPECT_FALSE(knob.IsResetGliding());
    knob.StepResetGlide();
    EXPECT_FLOAT_EQ(Value("Cont"), 0.25f) << "a stray step after the end does nothing";
}

TEST_F(SliderValueTest, DiscretisedDragsStepAndTwoStepsToggle)
{
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Level"/>)")) << Error();
    Slider& knob = Get("K");
    sctest::CallSlot<void(int)>(knob, "SetNbDiscretizationSteps", 4);
    knob.mouseDown(MouseAt(knob, 5, 500));
    knob.mouseDrag(MouseAt(knob, 5, 490)); // 0.04: below a tenth, nothing yet
    EXPECT_FLOAT_EQ(Value("Level"), 0.0f);
    knob.mouseDrag(MouseAt(knob, 5, 470)); // 0.12 together: one step
    EXPECT_NEAR(Value("Level"), 1.0f / 3.0f, 1e-5f);
    knob.mouseUp(MouseAt(knob, 5, 470));

    sctest::CallSlot<void(int)>(knob, "SetNbDiscretizationSteps", 2);
    for (const float expected : {0.0f, 1.0f})
    {
        knob.mouseDown(MouseAt(knob, 5, 5));
        knob.mouseUp(MouseAt(knob, 5, 5));
        EXPECT_FLOAT_EQ(Value("Level"), expected);
    }
}

// A knob whose first list entry is unbound shows and edits the first bound
// one instead of failing.
TEST_F(SliderValueTest, KnobOnAParameterListWithAnUnboundFirstEntry)
{
    ASSERT_TRUE(Build(R"(<knob title="M" x="0" y="0" w="32" h="32">
                           <multiple_params param="-1"/><multiple_params param="Level"/>
                           <multiple_params param="Cont"/></knob>)"))
        << Error();
    Slider& knob = Get("M");
    EXPECT_NO_THROW(sctest::CallSlot<void(double)>(knob, "SetParamValue", 0.5));
    EXPECT_FLOAT_EQ(Value("Level"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Cont"), 0.25f) << "inactive entries are not written";
    DragBy(knob, 25.0f);
    EXPECT_NEAR(Value("Level"), 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(knob.GetViewValue(), Value("Level"));
    EXPECT_NO_THROW(sctest::Paint(knob, "slider_param_list"));
}

TEST_F(SliderValueTest, GhostValueIsDrawnBesideTheValue)
{
    ASSERT_TRUE(Build(R"(<fader title="B" x="0" y="0" w="100" h="10" param="Level" style="kHorizontalBar"
                                show-ghost="1" fg-color="FF2060C0" bg-color="FF000000" alpha-hit-test="0"/>
                         <fader title="I" x="0" y="20" w="40" h="100" param="Level" style="kDraggableIcon"
                                inner-width="0.5" fg-color="FFFF0000" bg-color="FF000000"/>)"))
        << Error();
    mModel.SetValue(mModel.FindId("Level"), 0.25f, true);
    Slider& bar = Get("B");
    sctest::CallSlot<void(double)>(bar, "SetSecondaryValue", 0.75);
    const juce::Image image = sctest::Paint(bar, "slider_ghost");
    EXPECT_EQ(image.getPixelAt(10, 5).getARGB(), 0xFF2060C0u) << "the value";
    const juce::Colour ghost = image.getPixelAt(50, 5);
    EXPECT_NE(ghost.getARGB(), 0xFF000000u) << "the ghost up to 0.75";
    EXPECT_NE(ghost.getARGB(), 0xFF2060C0u);
    EXPECT_EQ(image.getPixelAt(90, 5).getARGB(), 0xFF000000u) << "nothing beyond the ghost";

    // The icon bar of half the width starts at x = 10 and spans from the
    // origin (the top) to the value.
    const juce::Image icon = sctest::Paint(Get("I"), "slider_icon");
    EXPECT_EQ(icon.getPixelAt(9, 30).getARGB(), 0xFF000000u);
    EXPECT_EQ(icon.getPixelAt(10, 30).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(icon.getPixelAt(29, 30).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(icon.getPixelAt(30, 30).getARGB(), 0xFF000000u);
    EXPECT_EQ(icon.getPixelAt(20, 90).getARGB(), 0xFF000000u);
}

// A ghost repaints where it is drawn; a cleared one shows at the slider's
// next repaint; the draggable number draws none.
TEST_F(SliderValueTest, GhostChangesRepaintWhereAGhostIsDrawn)
{
    ASSERT_TRUE(Build(R"(<fader title="B" x="0" y="0" w="100" h="10" param="Level" style="kHorizontalBar"
                                show-ghost="1" fg-color="FF2060C0" bg-color="FF000000"/>
                         <fader title="T" x="0" y="20" w="40" h="20" param="Level" style="kDraggableText"
                                show-ghost="1"/>)"))
        << Error();
    const struct
    {
        const char* mSlider;
        double mGhost;
        int mRepaints;
    } cases[] = {{"B", 0.75, 1}, {"B", -1.0, 0}, {"T", 0.75, 0}, {"T", -1.0, 0}};
    for (const auto& c : cases)
    {
        Slider& slider = Get(c.mSlider);
        slider.setVisible(true);
        auto* counter = new RepaintCounter;
        slider.setCachedComponentImage(counter);
        counter->mCount = 0;
        sctest::CallSlot<void(double)>(slider, "SetSecondaryValue", c.mGhost);
        EXPECT_EQ(counter->mCount, c.mRepaints) << c.mSlider << " " << c.mGhost;
        slider.setCachedComponentImage(nullptr);
    }
    // The cleared ghost is gone from the next picture.
    const juce::Image image = sctest::Paint(Get("B"), "slider_ghost_cleared");
    EXPECT_EQ(image.getPixelAt(50, 5).getARGB(), 0xFF000000u);
}

// The hover strip is drawn over the whole knob, the normal one shrunk in
// the proportion of the widths; a hover image without width draws the
// normal knob at full size instead of dividing by zero.
TEST_F(SliderValueTest, HoverableKnobScalesAndHitsInsideItsCircle)
{
    // One-frame strips: the file itself and its frame file.
    for (const char* file : {"small_1.png", "small_11.png"})
        WriteImage(file, 100, 100, juce::Colours::red);
    for (const char* file : {"big_1.png", "big_11.png"})
        WriteImage(file, 120, 120, juce::Colours::blue);
    ASSERT_TRUE(Build(R"(<hoverable_knob title="H" x="0" y="0" w="120" h="120" param="Level" image="small_1.png"
                                         hover-image="big_1.png"/>
                         <hoverable_knob title="Q" x="0" y="0" w="120" h="120" param="Level" image="small_1.png"
                                         hover-image="big_1.png" hit-radius="0.25"/>
                         <hoverable_knob title="Z" x="0" y="0" w="120" h="120" param="Level" image="small_1.png"
                                         hover-image="missing_1.png"/>)"))
        << Error();
    auto& knob = dynamic_cast<HoverableSlider&>(Get("H"));
    EXPECT_EQ(knob.GetTargetBounds(), juce::Rectangle<int>(10, 10, 100, 100));
    const juce::Image normal = sctest::Paint(knob, "hoverable_normal");
    EXPECT_EQ(normal.getPixelAt(60, 60).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(normal.getPixelAt(5, 60).getAlpha(), 0);
    knob.mouseEnter(MouseAt(knob, 60, 60));
    EXPECT_EQ(knob.GetTargetBounds(), juce::Rectangle<int>(0, 0, 120, 120));
    const juce::Image hovered = sctest::Paint(knob, "hoverable_hovered");
    EXPECT_EQ(hovered.getPixelAt(5, 60).getARGB(), 0xFF0000FFu);
    knob.mouseExit(MouseAt(knob, 200, 200));

    EXPECT_TRUE(knob.hitTest(60, 60));
    EXPECT_FALSE(knob.hitTest(2, 2)) << "corners are outside the circle";
    auto& quarter = dynamic_cast<HoverableSlider&>(Get("Q"));
    EXPECT_TRUE(quarter.hitTest(60, 85));
    EXPECT_FALSE(quarter.hitTest(60, 95)) << "half the radius";

    auto& missing = dynamic_cast<HoverableSlider&>(Get("Z"));
    EXPECT_EQ(missing.GetTargetBounds(), juce::Rectangle<int>(0, 0, 120, 120));
    EXPECT_NO_THROW(sctest::Paint(missing, "hoverable_missing"));

    EXPECT_FALSE(Build(R"(<hoverable_knob title="N" w="120" h="120" param="Level" image="small_1.png"/>)"));
    EXPECT_NE(Error().find("Attribute (hover-image) required not defined"), std::string::npos) << Error();
}

} // namespace
