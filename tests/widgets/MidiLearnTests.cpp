// Widgets while MIDI learn waits for a controller: presses, drags and double
// clicks change no value, and the assignment overlay covers the widget.
#include "WidgetTestSupport.h"
#include "tests/support/MessageLoopWaits.h"

#include "widgets/Slider.h"
#include "widgets/buttons/IButton.h"
#include "widgets/sliders/ISlider.h"

#include <cstdlib>
#include <optional>

namespace
{
using namespace widgettest;

// The builder's MIDI assignment manager: the overlay is painted only for
// widgets built with one.
class InertMidiManager : public IMidiAssignmentManager
{
public:
    bool CheckAssignmentTableSize(int, int) const override { return true; }
};

class MidiLearnTest : public WidgetBuildTest
{
protected:
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        auto builder = WidgetBuildTest::MakeBuilder();
        builder->SetMidiAssignmentManager(&mMidi);
        return builder;
    }
    // The widgets go before the manager they are registered with.
    ~MidiLearnTest() override
    {
        mBuilder.reset();
        mRoot.reset();
    }
    InertMidiManager mMidi;
    MidiLearnTest()
    {
        // Default 0.5; values 0.25 and 0.75.
        mModel.Add({"Cont", "Cont", {}, 0.5f, 0.25f});
        mModel.Add({"Second", "Second", {}, 0.5f, 0.75f});
    }
    float Cont() { return Value("Cont"); }
    static void Learn(IViewControlled& ioWidget, bool inOn, int inIndex = -1)
    {
        (inIndex < 0 ? ioWidget.GetMidiAssignable() : ioWidget.GetMidiAssignableAt(static_cast<std::size_t>(inIndex)))
            ->SetLearning(inOn);
    }
    // An opaque one-colour picture of 20 x 20 pixels.
    std::string MakeImage(const std::string& inName, juce::Colour inColour)
    {
        juce::Image image(juce::Image::ARGB, 20, 20, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), inColour);
        juce::FileOutputStream stream(juce::File((mFolder / inName).string()));
        juce::PNGImageFormat().writeImageToStream(image, stream);
        return inName;
    }
};

// The overlay colour of a parameter without assignment drawn over an opaque colour.
juce::Colour Overlaid(juce::uint32 inBelow)
{
    return juce::Colour(inBelow).overlaidWith(juce::Colour(MidiAssignable::kUnassignedColour));
}

// Equal within the rounding of the renderer's blending.
testing::AssertionResult Near(juce::Colour inActual, juce::Colour inExpected)
{
    const auto off = [](juce::uint8 inA, juce::uint8 inB) { return std::abs(int(inA) - int(inB)) > 2; };
    if (off(inActual.getAlpha(), inExpected.getAlpha()) || off(inActual.getRed(), inExpected.getRed()) ||
        off(inActual.getGreen(), inExpected.getGreen()) || off(inActual.getBlue(), inExpected.getBlue()))
        return testing::AssertionFailure()
               << inActual.toDisplayString(true) << " instead of " << inExpected.toDisplayString(true);
    return testing::AssertionSuccess();
}

TEST_F(MidiLearnTest, LearningSliderTakesNoEditAndShowsTheOverlay)
{
    MakeImage("red.png", juce::Colour(0xFFC02020u));
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="20" h="20" param="Cont" image="red.png" image-nb="1"/>
                         <fader title="B" x="0" y="30" w="100" h="20" param="Cont" style="kHorizontalBar"
                                fg-color="FF2060C0" bg-color="FF101010"/>)"))
        << Error();
    auto& knob = Get<Slider>("K");
    auto& bar = Get<Slider>("B");
    EXPECT_EQ(sctest::Paint(knob, "learn_knob_off").getPixelAt(10, 10).getARGB(), 0xFFC02020u);

    Learn(knob, true);
    knob.GetMidiAssignable()->mIsMidiLearnTarget = true;
    Learn(bar, true);
    // Press, drag, release and double click: the value stays.
    knob.mouseDown(MouseAt(knob, 10, 100));
    knob.mouseDrag(MouseAt(knob, 10, 20));
    knob.mouseUp(MouseAt(knob, 10, 20));
    knob.mouseDoubleClick(MouseAt(knob, 10, 20));
    bar.mouseDown(MouseAt(bar, 90, 10));
    bar.mouseUp(MouseAt(bar, 90, 10));
    EXPECT_FLOAT_EQ(Cont(), 0.25f);

    // The knob's picture and the bar's value take the overlay colour; the
    // bar's empty part stays as it was.
    const juce::Image learning = sctest::Paint(knob, "learn_knob_on");
    EXPECT_TRUE(Near(learning.getPixelAt(10, 10), Overlaid(0xFFC02020u)));
    // The learn target's black frame, under the tint of the knob's picture.
    EXPECT_TRUE(Near(learning.getPixelAt(1, 10), Overlaid(MidiAssignable::kFrameColour))) << "the frame";
    const juce::Image barImage = sctest::Paint(bar, "learn_bar_on");
    EXPECT_TRUE(Near(barImage.getPixelAt(10, 10), Overlaid(0xFF2060C0u)));
    EXPECT_EQ(barImage.getPixelAt(80, 10).getARGB(), 0xFF101010u);

    // Learning over: the same gestures edit again.
    Learn(knob, false);
    knob.mouseDown(MouseAt(knob, 10, 100));
    knob.mouseDrag(MouseAt(knob, 10, 50));
    knob.mouseUp(MouseAt(knob, 10, 50));
    EXPECT_NEAR(Cont(), 0.45f, 1e-5f);
    knob.mouseDoubleClick(MouseAt(knob, 10, 50));
    EXPECT_FLOAT_EQ(Cont(), 0.5f) << "back to the default";
    EXPECT_EQ(sctest::Paint(knob, "learn_knob_done").getPixelAt(10, 10).getARGB(), 0xFFC02020u);
}

TEST_F(MidiLearnTest, DoubleSliderResetsBothParametersEvenWhileLearning)
{
    ASSERT_TRUE(Build(R"(<double_fader title="D" x="0" y="0" w="20" h="100" style="kVerticalFader">
                           <multiple_params param="Cont"/><multiple_params param="Second"/></double_fader>)"))
        << Error();
    auto& slider = Get<DoubleSlider>("D");
    Learn(slider, true, 0);
    Learn(slider, true, 1);
    slider.mouseDown(MouseAt(slider, 10, 100, juce::ModifierKeys::rightButtonModifier));
    slider.mouseDrag(MouseAt(slider, 10, 0, juce::ModifierKeys::rightButtonModifier));
    slider.mouseUp(MouseAt(slider, 10, 0, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FLOAT_EQ(Value("Second"), 0.75f) << "no drag while learning";
    slider.mouseDoubleClick(MouseAt(slider, 10, 10));
    EXPECT_FLOAT_EQ(Cont(), 0.5f);
    EXPECT_FLOAT_EQ(Value("Second"), 0.5f);
}

// A Shift press on a double slider is for its second parameter: while that
// parameter learns, the press and its drag edit nothing, even though the
// main parameter (the one the slider shows) does not learn.
TEST_F(MidiLearnTest, TheParameterAPressIsForIsTheOneThatLearns)
{
    ASSERT_TRUE(Build(R"(<softbar title="D" x="0" y="0" w="200" h="20" param="Cont" type="double" horizontal="1"
                                  show-both-params="1"><multiple_params param="Second" title="secondary"/></softbar>)"))
        << Error();
    auto& slider = Get<ISlider>("D");
    Learn(slider, true, 1);
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    slider.mouseDown(MouseEventAt(slider, 100, 10, shift, 100, 10));
    slider.mouseDrag(MouseEventAt(slider, 200, 10, shift, 100, 10));
    slider.mouseUp(MouseEventAt(slider, 200, 10, {}, 100, 10));
    EXPECT_FLOAT_EQ(Value("Second"), 0.75f);
    EXPECT_FLOAT_EQ(Cont(), 0.25f);
    // Learning over: the same gesture drags the second parameter.
    Learn(slider, false, 1);
    slider.mouseDown(MouseEventAt(slider, 100, 10, shift, 100, 10));
    slider.mouseDrag(MouseEventAt(slider, 200, 10, shift, 100, 10));
    slider.mouseUp(MouseEventAt(slider, 200, 10, {}, 100, 10));
    EXPECT_FLOAT_EQ(Value("Second"), 1.0f);
    EXPECT_FLOAT_EQ(Cont(), 0.25f);
}

TEST_F(MidiLearnTest, LearningIButtonIgnoresThePressAndItsRelease)
{
    ASSERT_TRUE(Build(R"(<ibutton title="I" x="0" y="0" w="40" h="20" param="Cont" bg-color="FF404850"/>)")) << Error();
    auto& button = Get<IButton>("I");
    Learn(button, true);
    button.mouseDown(MouseAt(button, 5, 5));
    // Learning ends between the press and the release: the release still
    // belongs to the press learn took.
    Learn(button, false);
    button.mouseUp(MouseAt(button, 5, 5));
    EXPECT_FALSE(button.GetToggleState());
    EXPECT_FLOAT_EQ(Cont(), 0.25f);
    button.mouseDown(MouseAt(button, 5, 5));
    button.mouseUp(MouseAt(button, 5, 5));
    EXPECT_TRUE(button.GetToggleState());
    EXPECT_FLOAT_EQ(Cont(), 1.0f);

    EXPECT_EQ(sctest::Paint(button, "learn_ibutton_off").getPixelAt(20, 10).getARGB(), 0xFF404850u);
    Learn(button, true);
    EXPECT_TRUE(Near(sctest::Paint(button, "learn_ibutton_on").getPixelAt(20, 10), Overlaid(0xFF404850u)));
}

// The first pixel of exactly the colour, scanning rows from the top, away
// from the edges where the learn frame goes.
std::optional<juce::Point<int>> FindColour(const juce::Image& inImage, juce::uint32 inColour)
{
    for (int y = 2; y < inImage.getHeight() - 2; ++y)
        for (int x = 2; x < inImage.getWidth() - 2; ++x)
            if (inImage.getPixelAt(x, y).getARGB() == inColour)
                return juce::Point<int>(x, y);
    return std::nullopt;
}

// A knob without an image strip is drawn as a plain bar, tinted while its
// parameter learns as every other look is.
TEST_F(MidiLearnTest, APlainBarKnobShowsTheLearnTint)
{
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="20" h="40" param="Cont" fg-color="FF2060C0"
                               bg-color="FF101010"/>)"))
        << Error();
    auto& knob = Get<Slider>("K");
    // The bar spans from the origin (the top) down to the value 0.25.
    EXPECT_EQ(sctest::Paint(knob, "learn_plain_bar_off").getPixelAt(10, 10).getARGB(), 0xFF2060C0u);
    Learn(knob, true);
    EXPECT_TRUE(Near(sctest::Paint(knob, "learn_plain_bar_on").getPixelAt(10, 10), Overlaid(0xFF2060C0u)));
}

TEST_F(MidiLearnTest, ComposedSlidersTintWhatTheyDrawOfTheLearningParameter)
{
    MakeImage("learn_handle.png", juce::Colour(0xFFC02020u));
    MakeImage("learn_centre.png", juce::Colour(0xFF2080A0u));
    ASSERT_TRUE(Build(R"(<slidingknob title="Sliding" x="150" y="60" w="80" h="80" param="Cont" fg-color="FFC0C000"
                                      bg-color="FF303030"/>
                         <softimageknob title="ImageKnob" x="240" y="30" w="80" h="80" param="Cont"
                                        center-image="learn_centre.png"/>
                         <slider title="Shape" x="0" y="0" w="20" h="100" param="Cont" type="fader" fader-size="10"
                                 fader-color="FF20C020"/>
                         <slider title="Image" x="30" y="0" w="20" h="100" param="Cont" type="fader"
                                 fader-image="learn_handle.png"/>
                         <softbar title="Bar" x="60" y="0" w="200" h="20" param="Cont" horizontal="1"
                                  fg-color="FF2060C0" bg-color="FF101010"/>
                         <softknob title="Knob" x="60" y="30" w="80" h="80" param="Cont" fg-color="FF2060C0"
                                   bg-color="FF303030"/>
                         <textslider title="Text" x="150" y="30" w="80" h="20" param="Cont" bg-color="FF404040"/>
                         <softbar title="Ghost" x="60" y="120" w="200" h="20" param="Cont" type="ghost" horizontal="1"
                                  bg-color="FF101010" ghost-color="FF00FF00"/>
                         <softbar title="Double" x="60" y="150" w="200" h="20" param="Cont" type="double"
                                  horizontal="1" bg-color="FF101010" show-both-params="1" secondary-color="FFFFFFFF"
                                  marker-size="6">
                           <multiple_params param="Second" title="secondary"/></softbar>
                         <softbar title="Mod" x="60" y="180" w="200" h="20" param="Cont" type="modulation"
                                  horizontal="1" bg-color="FF101010" mod-color="FFFF00FF" mod-assign-always-on="1">
                           <multiple_params param="Second" title="mod-amount"/></softbar>)"))
        << Error();
    Get<ISlider>("Ghost").SetGhostValue(mModel.FindId("Cont"), 0.8f);
    struct Case
    {
        const char* mTitle;
        int mLearnIndex; // -1: the shown parameter
        juce::uint32 mColour;
    };
    for (const Case& c : std::vector<Case>{
             {"Shape", -1, 0xFF20C020u},     // the handle's fill
             {"Image", -1, 0xFFC02020u},     // the handle's picture, through its alpha
             {"Bar", -1, 0xFF2060C0u},       // the value span
             {"Knob", -1, 0xFF2060C0u},      // the value arc under the overlay ring
             {"Text", -1, 0xFF404040u},      // the text area
             {"Ghost", -1, 0xFF00FF00u},     // the ghost span
             {"Double", 1, 0xFFFFFFFFu},     // the secondary marker, learning the secondary only
             {"Mod", 1, 0xFFFF00FFu},        // the amount span, learning the amount only
             {"Sliding", -1, 0xFFC0C000u},   // the sliding knob's thumb
             {"ImageKnob", -1, 0xFF2080A0u}, // the image knob's centre picture
         })
    {
        auto& slider = Get<ISlider>(c.mTitle);
        const std::string name = c.mTitle;
        const auto at = FindColour(sctest::Paint(slider, "learn_" + name + "_off"), c.mColour);
        ASSERT_TRUE(at.has_value()) << name;
        Learn(slider, true, c.mLearnIndex);
        const juce::Image on = sctest::Paint(slider, "learn_" + name + "_on");
        EXPECT_TRUE(Near(on.getPixelAt(at->x, at->y), Overlaid(c.mColour))) << name << " at " << at->toString();
        Learn(slider, false, c.mLearnIndex);
        EXPECT_EQ(sctest::Paint(slider, "learn_" + name + "_done").getPixelAt(at->x, at->y).getARGB(), c.mColour)
            << name;
    }
    auto& knob = Get<ISlider>("Knob");
    knob.setEnabled(false);
    Learn(knob, true);
    EXPECT_EQ(Get<ISlider>("Knob").GetAssignOverlayColour(mModel.FindId("Cont")).getAlpha(), 0)
        << "a disabled slider that takes no mouse shows no overlay";
    // The text slider draws its own overlay: not over a disabled field either.
    auto& text = Get<ISlider>("Text");
    text.setEnabled(false);
    const juce::Image idle = sctest::Paint(text, "learn_Text_disabled_off");
    Learn(text, true);
    const juce::Image learning = sctest::Paint(text, "learn_Text_disabled_on");
    for (const juce::Point<int> at : {juce::Point<int>(2, 2), juce::Point<int>(40, 10)})
        EXPECT_EQ(learning.getPixelAt(at.x, at.y).getARGB(), idle.getPixelAt(at.x, at.y).getARGB()) << at.toString();
}

TEST_F(MidiLearnTest, LearningComposedSliderTakesNoEdit)
{
    ASSERT_TRUE(Build(R"(<slider title="F" x="0" y="0" w="20" h="100" param="Cont" type="fader" fader-size="10"
                                 fader-color="FF20C020" automatic-reset-ms="30"/>
                         <softbar title="R" x="30" y="0" w="20" h="100" param="Second" type="customreset"
                                  custom-reset-value="0.1"/>)"))
        << Error();
    auto& fader = Get<ISlider>("F");
    auto& reset = Get<ISlider>("R");
    Learn(fader, true);
    Learn(reset, true);
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // A press away from the handle would jump there; a drag, a release with
    // its automatic reset and a double click would move the value too.
    fader.mouseDown(MouseEventAt(fader, 10, 0, held, 10, 0));
    fader.mouseDrag(MouseEventAt(fader, 10, 60, held, 10, 0));
    fader.mouseUp(MouseEventAt(fader, 10, 60, {}, 10, 0));
    EXPECT_FALSE(fader.IsResetPending()) << "a learn release starts no automatic reset";
    fader.mouseDoubleClick(MouseAt(fader, 10, 60));
    reset.mouseDoubleClick(MouseAt(reset, 10, 60));
    testsupport::PumpPosted();
    EXPECT_FLOAT_EQ(Cont(), 0.25f);
    EXPECT_FLOAT_EQ(Value("Second"), 0.75f);

    // Learning ends between press and release: the release of the press that
    // learn took still edits nothing.
    fader.mouseDown(MouseEventAt(fader, 10, 0, held, 10, 0));
    Learn(fader, false);
    fader.mouseUp(MouseEventAt(fader, 10, 0, {}, 10, 0));
    EXPECT_FALSE(fader.IsResetPending());
    EXPECT_FLOAT_EQ(Cont(), 0.25f);
    fader.mouseDown(MouseEventAt(fader, 10, 0, held, 10, 0));
    EXPECT_FLOAT_EQ(Cont(), 1.0f) << "the next press jumps again";
    fader.mouseUp(MouseEventAt(fader, 10, 0, {}, 10, 0));
    EXPECT_TRUE(fader.IsResetPending()) << "a release outside learn starts the reset";
    Learn(reset, false);
    reset.mouseDoubleClick(MouseAt(reset, 10, 60));
    EXPECT_FLOAT_EQ(Value("Second"), 0.1f);
}

} // namespace
