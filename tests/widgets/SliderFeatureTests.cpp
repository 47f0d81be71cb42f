// The feature mix-ins of composed sliders, built from GUI XML against a small
// parameter model: what each one does to drags, clicks, parameter values and
// pixels, and the build errors that name what is wrong.
#include "WidgetTestSupport.h"

#include "graphics/AFont.h"
#include "widgets/sliders/SliderComposerImpl.h"
#include "widgets/sliders/Sliders.h"
#include "widgets/toplevel/MessageManager.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace widgettest;

// Shared ground for the tests below: a parameter model filled before the build, sliders built from
// XML against it, and helpers that send mouse events and read the results back from the model.
// GoogleTest makes a new fixture object for each test, so parameter values start at the
// constructor's numbers. The slider clock is set through a free function and is no member, so the
// destructor has to put it back.
class SliderFeatureTest : public WidgetBuildTest
{
protected:
    // The parameters must exist before a Build, because the XML refers to them by name. A test
    // that needs a further one adds it ahead of its own Build, as the tests with "Empty" and with
    // "Fixed" and "Free" do.
    SliderFeatureTest()
    {
        // The braces hold the value texts, empty for a continuous parameter; the two numbers after
        // them are the default and the starting value. Several tests count on both being 0, for
        // instance those that expect a slider to be hidden at its default.
        for (const char* name : {"Main", "Second", "Sw", "Base", "Offset", "Result", "Amount", "Assigned"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        // Five texts make a discrete parameter whose steps lie 0.25 apart in normalised values:
        // 0.5 is index 2 (0.5 x 4) and 0.25 is index 1.
        mModel.Add({"Steps", "Steps", {"A", "B", "C", "D", "E"}, 0.0f, 0.0f});
        for (const char* name : {"Region", "Block", "Flags"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        // Eight bytes are two floats, the lower and the upper end of a region.
        mModel.SetDataSize(Id("Region"), 8);
        // 64 bytes are 16 floats, one block of feedback samples. The error test relies on the
        // number: an offset of 60 plus a size of 8 ends at 68, 4 bytes past the block.
        mModel.SetDataSize(Id("Block"), 64);
        // One byte per modulation destination, so index 1 is the last one inside the block. The
        // highlight test also uses this parameter as a region of the wrong size.
        mModel.SetDataSize(Id("Flags"), 2);
    }
    // The fade and fold tests install a clock that refers to a local variable of theirs. It must
    // not stay in place for the next test, so the empty function takes it out here, before the
    // base class is destroyed.
    ~SliderFeatureTest() override { SetSliderClock({}); }

    ISlider& Slider(const std::string& inTitle) { return Get<ISlider>(inTitle); }
    int Id(const char* inName) const { return mModel.FindId(inName); }
    // Writes from the model's side, as a host or preset change does, so a slider reacts as to a
    // change from outside and not as to an edit of its own. The tests on discrete indices and on
    // reversed writes depend on that difference.
    void Set(const char* inName, float inValue) { mModel.SetValue(Id(inName), inValue, true); }
    // A press at inFromY, one drag step to inToY and the release there.
    void Drag(ISlider& ioSlider, float inFromY, float inToY, int inMods = 0)
    {
        // The horizontal position stays the same throughout, so the vertical distance alone makes
        // the change. Y grows downwards: an inToY smaller than inFromY raises the value of a
        // slider that is not reversed. At the usual 0.004 per pixel, 150 to 100 adds 0.2.
        const float inX = 10.0f;
        // JUCE reports the held button among the modifiers, so the press and the drag carry it
        // together with the keys asked for. The release below has the keys without the button.
        const auto held = juce::ModifierKeys(inMods | juce::ModifierKeys::leftButtonModifier);
        ioSlider.mouseDown(MouseEventAt(ioSlider, inX, inFromY, held, inX, inFromY));
        ioSlider.mouseDrag(MouseEventAt(ioSlider, inX, inToY, held, inX, inFromY));
        ioSlider.mouseUp(MouseEventAt(ioSlider, inX, inToY, juce::ModifierKeys(inMods), inX, inFromY));
    }
    // The bytes are copied into floats because a byte vector may not be read through a float
    // pointer. The block must hold at least 8 bytes. A region that has been removed reads as -1
    // and -1.
    std::pair<float, float> Region()
    {
        const std::vector<std::uint8_t> bytes = mModel.GetData(Id("Region"));
        float ends[2];
        std::memcpy(ends, bytes.data(), sizeof(ends));
        return {ends[0], ends[1]};
    }
    // Both ends go out in one write, so a listener sees one change from the old region to the new
    // one and no state in between with one old and one new end.
    void SetRegion(float inMin, float inMax)
    {
        const float ends[2] = {inMin, inMax};
        mModel.SetData(Id("Region"), ends, sizeof(ends), true);
    }
    // The build must fail with a message containing inMessage.
    void ExpectBuildError(const std::string& inXml, const std::string& inMessage)
    {
        // The message is looked for as a part of the whole error text, so whatever the builder
        // puts around it does not matter. Both checks are EXPECT, so a list of error cases runs on
        // after a failed one.
        EXPECT_FALSE(Build(inXml)) << inXml;
        EXPECT_NE(Error().find(inMessage), std::string::npos) << Error();
    }
};

// -- Magnetism -------------------------------------------------------------------------------------

TEST_F(SliderFeatureTest, MagnetHoldsTheValueOverItsDeadZone)
{
    // A sensitivity of 0.01 makes a pixel worth 0.01, so the pixel counts in the cases read
    // directly as value changes.
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="magnetic" sensitivity="0.01">
                           <magnet-values norm-values="0.5"/></slider>)"))
        << Error();
    ISlider& slider = Slider("K");
    // A composed slider inherits from its features, so the cast reaches the feature's own state.
    // Cast to a reference, a slider built without the feature throws std::bad_cast and fails the
    // test here.
    const auto& magnet = dynamic_cast<WithMagnetism&>(slider);
    // One magnet splits the drag axis into three zones: a ramp up to 0.5, a flat zone 0.1 long
    // that holds 0.5, and a second ramp. The flat part lengthens the axis to 1.1, so the values
    // above the magnet can still be reached in full.
    ASSERT_EQ(magnet.mZones.size(), 3u);
    EXPECT_FLOAT_EQ(magnet.mZones[1].mFrom, 0.5f);
    EXPECT_FLOAT_EQ(magnet.mZones[1].mTo, 0.6f);
    EXPECT_FLOAT_EQ(magnet.mZones[2].mTo, 1.1f);

    struct Case
    {
        float mStart;
        float mPixels;
        float mExpected;
    };
    // Traced on the lengthened axis: 0.4 + 0.15 = 0.55 lies between 0.5 and 0.6 and gives 0.5. 0.4
    // + 0.25 = 0.65 is past the zone and gives 0.65 - 0.1 = 0.55. Downwards, the value 0.8 stands
    // at 0.9, and 0.9 - 0.25 = 0.65 gives 0.55 again.
    for (const Case& c : std::vector<Case>{
             {0.4f, 15, 0.5f},   // a drag worth 0.15 lands in the flat zone
             {0.4f, 25, 0.55f},  // one worth 0.25 passes it
             {0.4f, -10, 0.3f},  // a ramp maps one to one
             {0.8f, -25, 0.55f}, // down through the zone from above
         })
    {
        Set("Main", c.mStart);
        // Positive pixels are meant as upwards, hence the subtraction from the press position.
        Drag(slider, 100, 100 - c.mPixels);
        EXPECT_NEAR(Value("Main"), c.mExpected, 1e-4f) << c.mStart << " by " << c.mPixels;
    }

    // A drag that starts on the magnet leaves it at once in its direction.
    Set("Main", 0.5f);
    // Two pixels up are worth 0.02. Were the dead zone counted from its beginning here, 0.5 + 0.02
    // would still lie in it and the value would stay at 0.5.
    Drag(slider, 100, 98);
    EXPECT_NEAR(Value("Main"), 0.52f, 1e-4f);
}

// Here the zones hold one value each and there is no ramp between them, so a wheel step has
// nothing to pass through gradually and goes to the value of the neighbouring zone.
TEST_F(SliderFeatureTest, WheelJumpsBetweenSingleValueZones)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="magnetic" use-wheel="1">
                           <zone val="0" size="0.2"/><zone val="0.5" size="0.2"/><zone val="1" size="0.2"/></slider>)"))
        << Error();
    ISlider& slider = Slider("K");
    // The braces set the remaining fields to zero, so the event is neither reversed nor inertial
    // and has no horizontal part.
    juce::MouseWheelDetails up{};
    up.deltaY = 0.5f;
    // From the starting value 0 the steps go to 0.5 and to 1. The third event finds no zone above
    // and must leave the value at 1.
    const float expected[] = {0.5f, 1.0f, 1.0f};
    // Wheel events are told apart by their time: each one a millisecond on.
    const juce::MouseEvent at = MouseAt(slider, 5, 5);
    int step = 0;
    for (float e : expected)
    {
        // The fields of a juce::MouseEvent are const, so another time takes a whole new event that
        // copies the rest from the first one. The counter is raised before use, which gives 1, 2
        // and 3 ms.
        const juce::Time time = at.eventTime + juce::RelativeTime::milliseconds(++step);
        const juce::MouseEvent wheel(at.source, at.position, at.mods, at.pressure, at.orientation, at.rotation,
                                     at.tiltX, at.tiltY, &slider, &slider, time, at.mouseDownPosition, time, 1, false);
        slider.mouseWheelMove(wheel, up);
        EXPECT_FLOAT_EQ(Value("Main"), e);
    }
    // Beyond the last zone a drag position is its own value.
    EXPECT_NEAR(slider.ComputeNewValue(1.0f, 0.2f, Id("Main")).mValue, 0.7f, 1e-5f);
}

TEST_F(SliderFeatureTest, ZoneTooltipFillsItsTemplate)
{
    // The tests that read HoverText put a message manager among the shared components, and they
    // have to do so before Build, which creates them.
    mSharedComponents = "<messagemanager/>";
    // With the value 0.25 the expression gives 25, and what varies is the number of digits.
    // Without a colon one digit is written. The last count does not fit a 32-bit integer and ends
    // at the length limit: "25." takes 3 of the 63 characters and leaves 60 zeros.
    const struct
    {
        const char* mTemplate;
        std::string mShown;
    } cases[] = {
        {"{nval*100:1} %", "Main: 25.0 %"},
        {"{nval*100} %", "Main: 25.0 %"},
        // The digits are read as an integer: what leads them, 0 without any.
        {"{nval*100:2x} %", "Main: 25.00 %"},
        {"{nval*100:x} %", "Main: 25 %"},
        // As many digits as the text of a value holds (63 characters).
        {"{nval*100:99999999999} %", "Main: 25." + std::string(60, '0') + " %"},
    };
    for (const auto& c : cases)
    {
        // The cases share one build statement, so the trace is what tells which template a failure
        // belongs to.
        SCOPED_TRACE(c.mTemplate);
        // The tooltip is an attribute of the node, so each template needs a build of its own. The
        // XML is cut in two around it.
        ASSERT_TRUE(Build(std::string(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="magnetic">
                           <magnet-values norm-values="0.5" tooltip=")") +
                          c.mTemplate + R"("/></slider>)"))
            << Error();
        Set("Main", 0.25f);
        EXPECT_EQ(HoverText(Slider("K")), c.mShown);
    }
}

TEST_F(SliderFeatureTest, AZoneWithoutTooltipShowsNoneOnceAnotherHasOne)
{
    // The secondary parameter's line goes too: the tooltip is the slider's
    // own, which the zones' tooltips switched off.
    mSharedComponents = "<messagemanager/>";
    // Both zones can yield 0, the first as its single value and the second as the lower end of its
    // range. The texts expected below show that at 0 the zone with the tooltip counts, and at 0.5
    // the other one.
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="doublemagnetic">
                           <multiple_params param="Second" title="secondary"/>
                           <zone val="0" size="0.2" tooltip="Off"/><zone val-from="0" val-to="1"/></slider>)"))
        << Error();
    Set("Main", 0.0f);
    EXPECT_EQ(HoverText(Slider("K")), "Second: 0.000\nMain: Off");
    Set("Main", 0.5f);
    EXPECT_EQ(HoverText(Slider("K")), "");
}

TEST_F(SliderFeatureTest, AZoneReadsOnlyItsOwnAttributes)
{
    // A style named on a zone lends it no size: the zone has no length.
    EXPECT_FALSE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="magnetic">
                            <zone val="0.5" predefined-style="Z"/></slider>)",
                       R"(<predefined-style title="Z" size="0.2"/>)"));
    // A failed build alone could have another cause. The expected message is the one for a zone
    // without a size, which shows that the 0.2 of the style was not taken over.
    EXPECT_NE(Error().find("(K) WithMagnetism: zones with val or mapped-val must have a size or from/to attributes"),
              std::string::npos)
        << Error();
}

TEST_F(SliderFeatureTest, MagnetismBuildErrors)
{
    // The feature's messages begin with the component's title and the feature's name. The last
    // case is reported for the magnet-values node and therefore spells out its own beginning.
    const std::string name = "(K) WithMagnetism: ";
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="magnetic">
                          <zone val="0.5" size="0.1"/><magnet-values norm-values="0.5"/></slider>)",
                     name + "<zone> and <magnet-values> are exclusive.");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="magnetic"/>)",
                     name + "need at least one <zone>.");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="magnetic"><zone val="0.5"/></slider>)",
                     name + "zones with val or mapped-val must have a size or from/to attributes");
    // The zone has a value and both ends, so the earlier demand for a size is met and the order of
    // the ends is what gets refused.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="magnetic">
                          <zone from="0.5" to="0.2" val="0.1"/></slider>)",
                     name + "zone attribute 'to' must be greater than attribute 'from'.");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="magnetic">
                          <magnet-values/></slider>)",
                     "(K) magnet-values: needs either norm-values or mapped-values attribute.");
}

// -- Fader -----------------------------------------------------------------------------------------

TEST_F(SliderFeatureTest, FaderJumpsToAPressAwayFromItsHandle)
{
    // The two faders differ in direction and parameter alone. With a handle of 10 in a height of
    // 200, the centre of the handle travels 190 pixels, from y 195 at the view's 0 to y 5 at its
    // 1.
    ASSERT_TRUE(Build(R"(<slider title="F" x="0" y="0" w="20" h="200" param="Main" type="fader" fader-size="10"
                                 fader-color="ff00ff00"/>
                         <slider title="R" x="0" y="0" w="20" h="200" param="Second" type="fader" fader-size="10"
                                 fader-color="ff00ff00" reverse="1"/>)"))
        << Error();
    ISlider& fader = Slider("F");
    // At 0.2 the handle's centre lies at 5 + 190 x 0.8 = 157, so the press at y 0 is well off the
    // handle. It is also above the centre's highest place, and the result is held at 1.
    Set("Main", 0.2f);
    fader.mouseDown(MouseAt(fader, 10, 0, juce::ModifierKeys::leftButtonModifier));
    fader.mouseUp(MouseAt(fader, 10, 0));
    EXPECT_FLOAT_EQ(Value("Main"), 1.0f) << "the top of a vertical fader";
    // A press on the handle does not move the value.
    Set("Main", 0.5f);
    // At 0.5 the handle covers y 95 to 105. The press at 97 is on it but off its centre on
    // purpose: a jump to the pointer would give about 0.516 and not 0.5.
    fader.mouseDown(MouseAt(fader, 10, 97, juce::ModifierKeys::leftButtonModifier));
    fader.mouseUp(MouseAt(fader, 10, 97));
    EXPECT_FLOAT_EQ(Value("Main"), 0.5f);
    ISlider& reversed = Slider("R");
    // The reversed fader shows the parameter's 1 as the view's 0. The press at the top asks for
    // the view's 1, which is stored as 0.
    Set("Second", 1.0f); // the handle at the bottom
    reversed.mouseDown(MouseAt(reversed, 10, 0, juce::ModifierKeys::leftButtonModifier));
    reversed.mouseUp(MouseAt(reversed, 10, 0));
    EXPECT_FLOAT_EQ(Value("Second"), 0.0f) << "reversed: the top is the parameter's 0";
    // Under an assignment mode's tint (here the mapping overlay) a press does not jump.
    Set("Main", 0.2f);
    // The value and the press are those of the first case, which jumped to 1. The overlay flag is
    // the one difference, so a value that stays at 0.2 is its doing.
    fader.GetMidiAssignable()->mMappingOverlayOn = true;
    fader.mouseDown(MouseAt(fader, 10, 0, juce::ModifierKeys::leftButtonModifier));
    fader.mouseUp(MouseAt(fader, 10, 0));
    EXPECT_FLOAT_EQ(Value("Main"), 0.2f) << "the press belongs to the mode";
    // The overlay is taken off again because the painting test below expects the plain fader
    // colour.
    fader.GetMidiAssignable()->mMappingOverlayOn = false;

    // The handle is painted at the value.
    Set("Main", 0.0f);
    // At 0 the handle covers the lowest 10 rows, y 190 to 200. The second pixel, half way up,
    // makes sure that the colour is the handle's and does not fill the whole slider.
    const juce::Image image = sctest::Paint(fader, "fader_handle");
    EXPECT_EQ(image.getPixelAt(10, 195).getARGB(), 0xFF00FF00u);
    EXPECT_NE(image.getPixelAt(10, 100).getARGB(), 0xFF00FF00u);
}

TEST_F(SliderFeatureTest, FaderColourSlotsAndHitTest)
{
    // No fader colour is given, which the first hit test needs. The negative padding and the glow
    // size without a glow switch are there for the checks on how the attributes are read.
    ASSERT_TRUE(Build(R"(<slider title="F" x="0" y="0" w="20" h="200" param="Main" type="fader" fader-size="10"
                                 enable-hit-test="1" fader-padding-width="-3" fader-glow-size="8"/>)"))
        << Error();
    ISlider& fader = Slider("F");
    auto& feature = dynamic_cast<WithFader&>(fader);
    EXPECT_EQ(feature.mPaddingWidth, 0) << "a negative padding is 0";
    EXPECT_TRUE(feature.mGlow) << "a glow size alone switches the glow on";
    EXPECT_FLOAT_EQ(feature.mGlowSize, 8.0f);
    Set("Main", 0.0f);
    EXPECT_FALSE(fader.hitTest(10, 195)) << "no colour and no image: nothing answers";
    // Only transparent black is no colour: any other of alpha 0 is set.
    for (const auto& [text, answers] : {std::pair<const char*, bool>{"00FFFFFF", true}, {"00000000", false}})
    {
        // The slot is called by name with its signature spelled out, and that signature takes a
        // std::string. The literal is therefore converted first.
        sctest::CallSlot<void(const std::string&)>(fader, "SetFaderColor", std::string(text));
        EXPECT_EQ(fader.hitTest(10, 195), answers) << text;
    }
    sctest::CallSlot<void(const std::string&)>(fader, "SetFaderColor", std::string("ff00ff00"));
    EXPECT_TRUE(fader.hitTest(10, 195));
    // With hit testing on, the slider answers for its handle alone. At the value 0 the handle is
    // at the bottom, so the middle belongs to whatever lies behind the slider.
    EXPECT_FALSE(fader.hitTest(10, 100));
    sctest::CallSlot<void(const std::string&)>(fader, "SetFaderColor", std::string("80ff0000"));
    EXPECT_EQ(feature.mColour.getARGB(), 0x80FF0000u);
    // The slot must parse the whole text before it stores anything. The check after this one finds
    // the half transparent red of the previous call still in place.
    EXPECT_ANY_THROW(sctest::CallSlot<void(const std::string&)>(fader, "SetFaderColor", std::string("green")));
    EXPECT_EQ(feature.mColour.getARGB(), 0x80FF0000u) << "a refused text changes nothing";
    // Enumerated rows take their text through the table.
    const AttributeAccessor* shape = fader.GetAttributes().Find("fader-shape");
    ASSERT_NE(shape, nullptr);
    // Not every row must have a parser, so its presence is asserted before the calls below use it.
    ASSERT_TRUE(shape->mParser);
    EXPECT_EQ(static_cast<int>(shape->mParser("moustache-box", "F")), 2);
    EXPECT_THROW(shape->mParser("square", "F"), std::exception);
}

TEST_F(SliderFeatureTest, FaderBuildErrors)
{
    // (A modulation display needs its amount parameter.)
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="modulation"/>)",
                     "(K) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ");
    // Without an image the handle's length has to come from fader-size. With neither there is no
    // length to draw or to hit, and the build refuses the node.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="fader"/>)",
                     "Fader K needs a fader-image or a fader-size");
    // The size is given so that the missing size is not the complaint and the shape's name is.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="fader" fader-size="4"
                                fader-shape="square"/>)",
                     "K: Fader shape square doesn't exist.");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="fader" fader-image="none.png"/>)",
                     "Fader image none.png doesn't exist.");
}

// Handle images decide how long the handle is, so images for further states must have the same
// size as the main one. The test writes two small pictures of different heights to disk for that.
TEST_F(SliderFeatureTest, FaderImagesGiveTheSizeAndMustMatch)
{
    for (const auto& [name, width, height] :
         {std::tuple<const char*, int, int>{"handle.png", 8, 6}, std::tuple<const char*, int, int>{"big.png", 8, 8}})
    {
        // The software image type keeps the pixels in ordinary memory, so writing and encoding
        // them does not depend on the platform's own image format.
        juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colour(0xFF00FF00u));
        juce::File file((mFolder / name).string());
        // A juce::FileOutputStream opens an existing file at its end. Without the deletion a
        // leftover file would keep its old picture in front of the new bytes.
        file.deleteFile();
        // The stream is a local of the loop body, so it is flushed and closed at the end of each
        // round, before Build reads the file.
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    // The same picture of 8 x 6 serves both directions. The slider takes the side that lies along
    // its travel: 6 for the vertical one and 8 for the horizontal one.
    ASSERT_TRUE(
        Build(R"(<slider title="V" x="0" y="0" w="20" h="200" param="Main" type="fader" fader-image="handle.png"/>
                         <slider title="H" x="0" y="0" w="200" h="20" param="Second" type="fader" horizontal="1"
                                 fader-image="handle.png"/>)"))
        << Error();
    EXPECT_FLOAT_EQ(dynamic_cast<WithFader&>(Slider("V")).mFaderSize, 6.0f) << "vertical: the image height";
    EXPECT_FLOAT_EQ(dynamic_cast<WithFader&>(Slider("H")).mFaderSize, 8.0f) << "horizontal: the image width";
    // At 1 the handle lies at the top and covers y 0 to 6, so row 3 is its middle.
    Set("Main", 1.0f);
    EXPECT_EQ(sctest::Paint(Slider("V"), "fader_image").getPixelAt(10, 3).getARGB(), 0xFF00FF00u);

    // The two pictures have the same width but heights of 6 and 8. One differing side is enough
    // for a refusal.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="fader" fader-image="handle.png"
                                fader-image-hover="big.png"/>)",
                     "The sizes of images fader-image and fader-image-hover do not match");
    // A size alone makes a valid fader, but a state image needs the main image to be compared
    // with.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="fader" fader-size="4"
                                fader-image-disabled="big.png"/>)",
                     "Fader K needs a fader-image to have a fader-image-disabled");
    // The state images are checked against the fader-image of the attributes:
    // one set later through the slot does not stand in for it.
    ASSERT_TRUE(Build(R"(<slider title="S" x="0" y="0" w="20" h="200" param="Main" type="fader" fader-size="4"/>)"))
        << Error();
    ISlider& sized = Slider("S");
    sctest::CallSlot<void(const std::string&)>(sized, "SetFaderImage", std::string("handle.png"));
    // The exception is caught by hand because its text is checked as well. ADD_FAILURE covers the
    // case where nothing is thrown, which would otherwise pass unnoticed.
    try
    {
        sctest::CallSlot<void(const std::string&)>(sized, "SetFaderImageHover", std::string("handle.png"));
        ADD_FAILURE() << "a hover image without the attributes' fader-image was taken";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("Fader S needs a fader-image to have a fader-image-hover"),
                  std::string::npos)
            << error.what();
    }
}

// -- Feedback --------------------------------------------------------------------------------------

TEST_F(SliderFeatureTest, FeedbackHistoryKeepsTheNewestSamples)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="feedback">
                           <multiple_params param="Block" title="feedback"/></slider>)"))
        << Error();
    auto& feedback = dynamic_cast<WithFeedback&>(Slider("K"));
    // The two numbers are equal but count different things. The data size is in bytes and, with no
    // attribute for it, takes in the whole block; the history size is in samples, so the history
    // has room for four blocks of 16.
    EXPECT_EQ(feedback.mDataSize, 64u);
    EXPECT_EQ(feedback.mHistorySize, 64u);
    // Five blocks of 16 samples make 80, numbered 0.00 to 0.79 in hundredths. The history keeps
    // the last 64, so the first 16 are dropped and 0.16 comes first.
    for (int block = 0; block < 5; ++block)
    {
        float samples[16];
        for (int i = 0; i < 16; ++i)
            samples[i] = static_cast<float>(block * 16 + i) / 100.0f;
        mModel.SetData(Id("Block"), samples, sizeof(samples), true);
    }
    ASSERT_EQ(feedback.mHistory.size(), 64u);
    EXPECT_FLOAT_EQ(feedback.mHistory.front(), 0.16f) << "the oldest block went";
    EXPECT_FLOAT_EQ(feedback.mHistory.back(), 0.79f);
    // The range spans the smallest and the largest sample of the history. The samples rise
    // steadily, so the largest is the last one; the smallest is 0.17 because 0.16, at the front,
    // is left out.
    EXPECT_FLOAT_EQ(feedback.mRange.mTo, 0.79f);
    EXPECT_FLOAT_EQ(feedback.mRange.mFrom, 0.17f) << "the oldest sample takes no part";
}

// The smoothing window is an unsigned 32-bit count: its largest value
// averages every sample, a small one the newest samples only.
TEST_F(SliderFeatureTest, FeedbackSmoothWindowIsAnUnsignedCount)
{
    struct Case
    {
        const char* mWindow;
        std::uint32_t mRead;
        float mMean;
    };
    // The samples are 0.1 to 0.4. The huge window covers the whole history of 4: 1.0 / 4 = 0.25. A
    // window of 2 takes the newest pair: (0.3 + 0.4) / 2 = 0.35.
    for (const Case& c : {Case{"4294967295", 4294967295u, 0.25f}, Case{"2", 2u, 0.35f}})
    {
        SCOPED_TRACE(c.mWindow);
        ASSERT_TRUE(Build(std::string(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="feedback"
                                             feedback-history-size="4" feedback-smooth-window=")") +
                          c.mWindow + R"("><multiple_params param="Second" title="feedback"/></slider>)"))
            << Error();
        auto& feedback = dynamic_cast<WithFeedback&>(Slider("K"));
        EXPECT_EQ(feedback.mSmoothWindow, c.mRead);
        // "Second" is an ordinary parameter without a data block, so each change of its number
        // adds one sample. The loop fills the history of 4 exactly.
        for (const float v : {0.1f, 0.2f, 0.3f, 0.4f})
            Set("Second", v);
        EXPECT_NEAR(feedback.mRange.mValue, c.mMean, 1e-6f);
        // The kind in the table has to agree with the parsing. With a signed kind the largest
        // count would not fit.
        EXPECT_EQ(Slider("K").GetAttributes().Find("feedback-smooth-window")->mKind, AttributeKind::Unsigned);
    }
}

// A data parameter whose block is empty brings no sample: its number is not
// taken for one, so nothing is drawn until the engine writes samples.
TEST_F(SliderFeatureTest, FeedbackOfAnEmptyBlockAddsNoSample)
{
    mModel.Add({"Empty", "Empty", {}, 0.0f, 0.0f});
    // Setting a size, even of 0, is what makes this a data parameter. It still has a number, and
    // the two writes below change that number to show that it is not taken for a sample.
    mModel.SetDataSize(Id("Empty"), 0);
    ASSERT_TRUE(Build(R"(<softbar title="K" x="0" y="0" w="20" h="200" param="Main" type="feedback"
                                  feedback-history-size="4" feedback-color="#FF00FF00">
                           <multiple_params param="Empty" title="feedback"/></softbar>)"))
        << Error();
    auto& feedback = dynamic_cast<WithFeedback&>(Slider("K"));
    Set("Empty", 0.3f);
    Set("Empty", 0.7f);
    EXPECT_TRUE(feedback.mHistory.empty());
    // -1 lies outside the normalised range and stands for "no value yet", so it cannot be mistaken
    // for a sample of 0.
    EXPECT_FLOAT_EQ(feedback.mRange.mValue, -1.0f);
    const juce::Image image = sctest::Paint(Slider("K"), "feedback_empty_block");
    int green = 0;
    // The whole picture is searched, since a marker drawn by mistake could be at any height. The
    // thresholds leave room for edges blended with the background.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            green += c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60 ? 1 : 0;
        }
    EXPECT_EQ(green, 0) << "no feedback marker";
}

TEST_F(SliderFeatureTest, FeedbackReadsNeverPastTheBlock)
{
    // Six bytes are one float and a half.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="feedback" feedback-data-size="6">
                          <multiple_params param="Block" title="feedback"/></slider>)",
                     "K: feedback-data-size must be a multiple of 4 for float data-type. Got 6 bytes.");
    // The offset and the size are both multiples of 4 and each is smaller than the block. Their
    // sum of 68 is what goes too far, and the message gives all the numbers of the calculation.
    ExpectBuildError(
        R"(<slider title="K" w="20" h="200" param="Main" type="feedback" feedback-data-offset="60"
                                feedback-data-size="8"><multiple_params param="Block" title="feedback"/></slider>)",
        "K: bad data size. Param has size 64, feedback-data-offset is 60, feedback-data-size is 8(total: 68).");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="feedback" feedback-data-type="int"/>)",
                     "K: feedback-data-type unknown: int");

    // The assigned byte is read from a 2-byte block: an index past it means
    // not assigned instead of a read outside the block.
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="modulation"
                                 use-assign-param-as-data="1">
                           <multiple_params param="Second" title="feedback"/>
                           <multiple_params param="Amount" title="mod-amount"/>
                           <multiple_params param="Flags" title="assigned"/></slider>)"))
        << Error();
    auto& modulation = dynamic_cast<WithModulationDisplay&>(Slider("K"));
    // The display follows one byte of the block, the one at the destination index. Byte 1 is set
    // and byte 0 is not, so reading the wrong one of the two would leave the modulation hidden.
    const std::uint8_t flags[2] = {0, 1};
    modulation.SetDestinationIndex(1);
    mModel.SetData(Id("Flags"), flags, sizeof(flags), true);
    EXPECT_TRUE(modulation.mShown);
    modulation.SetDestinationIndex(7);
    // Both bytes are now set, so the display can be hidden only because index 7 is outside the
    // block. With a 0 among them the test would also pass for a wrong index inside it.
    const std::uint8_t others[2] = {1, 1};
    mModel.SetData(Id("Flags"), others, sizeof(others), true);
    EXPECT_FALSE(modulation.mShown);
}

// -- Secondary parameter, switch, highlighted region -----------------------------------------------

TEST_F(SliderFeatureTest, ShiftDragEditsOnlyTheSecondaryParameter)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="double">
                           <multiple_params param="Second" title="secondary"/></slider>)"))
        << Error();
    ISlider& slider = Slider("K");
    // Equal starting values and equal drags make the two halves of the test comparable: 50 pixels
    // at 0.004 add 0.2 to whichever parameter the drag belongs to.
    Set("Main", 0.2f);
    Set("Second", 0.2f);
    Drag(slider, 150, 100, juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ(Value("Main"), 0.2f);
    EXPECT_NEAR(Value("Second"), 0.4f, 1e-4f);
    EXPECT_EQ(slider.mCurrentParamIndex, 0) << "the view returns to the main parameter";
    // The same drag without Shift. It moves the main parameter from 0.2 to 0.4, and the secondary
    // one has to stay at the 0.4 it got from the drag before.
    Drag(slider, 150, 100);
    EXPECT_NEAR(Value("Main"), 0.4f, 1e-4f);
    EXPECT_NEAR(Value("Second"), 0.4f, 1e-4f);

    // Titles are compared with their case, so "Secondary" does not serve as "secondary".
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="double">
                          <multiple_params param="Second" title="Secondary"/></slider>)",
                     "(K) WithSecondaryParam requires a multiple-param with title \"secondary\" ");
}

// The host must see one begin/perform.../end per drag, on the parameter the
// drag moves: a write outside a gesture reaches it as a gesture of its own.
TEST_F(SliderFeatureTest, ADragIsOneGestureOnTheParameterItMoves)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="double">
                           <multiple_params param="Second" title="secondary"/></slider>
                         <slider title="M" x="40" y="0" w="20" h="200" param="Base" type="modulation"
                                 mod-assign-always-on="1">
                           <multiple_params param="Amount" title="mod-amount"/></slider>)"))
        << Error();
    std::vector<std::string> events;
    // From here on the journal writes down gestures as "begin" and "end" with the parameter's
    // name, and value changes as name, equals sign and value, in the order in which the model sees
    // them.
    JournalEdits(mModel, events);
    const int shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        const char* mWhat;
        const char* mSlider;
        int mDownMods;
        int mUpMods;
        std::vector<std::string> mGestures;
        const char* mMoved;
        // A press that MIDI learn takes opens and closes the gesture as any
        // press does, and moves nothing.
        bool mLearning = false;
        // One write for each of the three drag steps. The press and the release write nothing
        // themselves.
        int mWrites = 3;
    };
    // The third case is the reason why press and release have modifiers of their own. With Shift
    // already up, the release must still close the gesture the press opened on "Second"; choosing
    // by the keys at the release would end "Main" and leave "Second" open.
    for (const Case& c : std::vector<Case>{
             {"plain drag", "K", 0, 0, {"begin Main", "end Main"}, "Main"},
             {"Shift-drag of the secondary", "K", shift, shift, {"begin Second", "end Second"}, "Second"},
             {"Shift let go before the button", "K", shift, 0, {"begin Second", "end Second"}, "Second"},
             {"modulation amount", "M", 0, 0, {"begin Amount", "end Amount"}, "Amount"},
             {"a press learn takes", "K", 0, 0, {"begin Main", "end Main"}, "Main", true, 0},
         })
    {
        // Every case starts from the same values, away from both ends, so that three upward steps
        // each make a real change and lead to three writes.
        for (const char* name : {"Main", "Second", "Base", "Amount"})
            Set(name, 0.2f);
        // The four writes above are in the journal too and would be counted with the drag's.
        events.clear();
        ISlider& slider = Slider(c.mSlider);
        slider.GetMidiAssignableAt(0)->SetLearning(c.mLearning);
        const auto held = [](int inMods) {
            return juce::ModifierKeys(inMods | juce::ModifierKeys::leftButtonModifier);
        };
        slider.mouseDown(MouseEventAt(slider, 10, 150, held(c.mDownMods), 10, 150));
        for (const float y : {140.0f, 130.0f, 120.0f})
            slider.mouseDrag(MouseEventAt(slider, 10, y, held(c.mDownMods), 10, 150));
        slider.mouseUp(MouseEventAt(slider, 10, 120, juce::ModifierKeys(c.mUpMods), 10, 150));
        std::vector<std::string> gestures;
        int writes = 0;
        // rfind with position 0 tests whether the text starts with the prefix. Other entries, such
        // as writes to a parameter the case does not watch, are passed over.
        for (const std::string& event : events)
            if (event.rfind("begin ", 0) == 0 || event.rfind("end ", 0) == 0)
                gestures.push_back(event);
            else if (event.rfind(std::string(c.mMoved) + "=", 0) == 0)
            {
                ++writes;
                // At the moment of a write exactly one gesture entry may have been seen, the
                // begin. None would mean a write before the gesture, and two a write after its
                // end.
                EXPECT_EQ(gestures.size(), 1u) << c.mWhat << ": " << event << " written outside the gesture";
            }
        EXPECT_EQ(gestures, c.mGestures) << c.mWhat;
        EXPECT_EQ(writes, c.mWrites) << c.mWhat;
        // Four of the five cases use the same slider, so learning must not stay switched on for
        // the next one.
        slider.GetMidiAssignableAt(0)->SetLearning(false);
    }
}

// A slider disabled between press and release (its page switched off mid
// drag) still closes every gesture the press opened, the switch's included,
// and the release moves nothing.
TEST_F(SliderFeatureTest, AReleaseAfterTheSliderWasDisabledClosesItsGestures)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main"/>
                         <slider title="S" x="40" y="0" w="20" h="200" param="Main" type="switch">
                           <multiple_params param="Sw" title="Switch"/></slider>)"))
        << Error();
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // The expected lists hold gesture entries alone and are compared with the whole journal, so a
    // single write would fail the test. On the switch slider the gesture on "Sw" is opened and
    // closed ahead of the one on "Main".
    for (const auto& [title, gestures] : std::vector<std::pair<const char*, std::vector<std::string>>>{
             {"K", {"begin Main", "end Main"}}, {"S", {"begin Sw", "begin Main", "end Sw", "end Main"}}})
    {
        SCOPED_TRACE(title);
        Set("Main", 0.5f);
        // The switch is off and "Main" lies in mid range, so an action taken at the release would
        // be visible on either of them.
        Set("Sw", 0.0f);
        events.clear();
        ISlider& slider = Slider(title);
        slider.setEnabled(true);
        slider.mouseDown(MouseEventAt(slider, 10, 100, held, 10, 100));
        // The press has already opened its gestures at this point. A release that is ignored
        // because the slider is disabled would leave the host with gestures that do not end.
        slider.setEnabled(false);
        slider.mouseUp(MouseEventAt(slider, 10, 100, {}, 10, 100));
        EXPECT_EQ(events, gestures);
        EXPECT_FLOAT_EQ(Value("Sw"), 0.0f);
        EXPECT_FLOAT_EQ(Value("Main"), 0.5f);
    }
}

// A press that a feature takes whole opens no gesture on the knob's own
// parameter: the highlighted region's drag is one edit of the region, open
// from the press to the release. A Shift-drag of the component selected in
// the widget editor moves nothing.
TEST_F(SliderFeatureTest, APressTakenOrSelectedOpensNoEdit)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main"/>
                         <softknob title="H" x="40" y="0" w="60" h="60" param="Base" type="highlight">
                           <multiple_params param="Region" title="highlighted-region"/>
                           <multiple_params param="Second" title="highlight-edit"/></softknob>)"))
        << Error();
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    // The parameter titled "highlight-edit" switches the editing of the region on. At 0, its
    // starting value, the press would be the knob's own.
    Set("Second", 1.0f);
    SetRegion(0.4f, 0.6f);
    // The two writes that prepare the state are dropped, so the first entry must come from the
    // press.
    events.clear();
    ISlider& knob = Slider("H");
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown(MouseEventAt(knob, 10, 30, held, 10, 30));
    EXPECT_EQ(events, std::vector<std::string>{"begin Region"}) << "the press opens the region's gesture";
    // 25 pixels down take 0.1 off the upper end, which goes from 0.6 to 0.5.
    knob.mouseDrag(MouseEventAt(knob, 10, 55, held, 10, 30));
    EXPECT_NEAR(Region().second, 0.5f, 1e-4f);
    knob.mouseUp(MouseEventAt(knob, 10, 55, {}, 10, 30));
    // Only the region's own gesture, around its writes.
    std::vector<std::string> gestures;
    for (const std::string& line : events)
        if (line.rfind("begin ", 0) == 0 || line.rfind("end ", 0) == 0)
            gestures.push_back(line);
    EXPECT_EQ(gestures, (std::vector<std::string>{"begin Region", "end Region"}));
    EXPECT_EQ(events.back(), "end Region") << ::testing::PrintToString(events);

    ISlider& slider = Slider("K");
    Set("Main", 0.2f);
    // The same slider is dragged twice over the same distance while selected. Shift is the one
    // difference, so the first result shows what is blocked and the second that the selection by
    // itself does not block a drag.
    slider.SetSelected(true);
    Drag(slider, 150, 100, juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ(Value("Main"), 0.2f) << "the debug tool's Shift-drag";
    Drag(slider, 150, 100);
    EXPECT_GT(Value("Main"), 0.2f) << "selected, a drag without Shift moves";
}

// The parameter tooltip has the controlled parameter's line and the lines the
// features add, not one per bound parameter. A Shift-drag marks the
// secondary's line, so the popup shows the value being dragged; the
// modulation amount's line is written in the amount's colour.
TEST_F(SliderFeatureTest, TooltipListsTheShownParameterAndTheFeatureLines)
{
    mSharedComponents = "<messagemanager/>";
    // Three sliders for three kinds of line: a secondary parameter, a modulation amount in a
    // colour of its own, and a secondary parameter whose line is switched off. Two of them also
    // ask for the popup while dragging.
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="double"
                                 param-tooltip-popup="1">
                           <multiple_params param="Second" title="secondary"/></slider>
                         <slider title="M" x="80" y="0" w="20" h="200" param="Base" type="modulation"
                                 mod-assign-always-on="1" mod-color="#FF00FF00" param-tooltip-popup="1">
                           <multiple_params param="Amount" title="mod-amount"/></slider>
                         <slider title="H" x="40" y="0" w="20" h="200" param="Main" type="double"
                                 hide-secondary-tooltip="1">
                           <multiple_params param="Second" title="secondary"/></slider>)"))
        << Error();
    Set("Main", 0.25f);
    Set("Second", 0.5f);
    EXPECT_EQ(HoverText(Slider("K")), "Main: 0.250\nSecond: 0.500");
    EXPECT_EQ(HoverText(Slider("H")), "Main: 0.250") << "a hidden secondary has no line";
    // A slider an action drives (a sweep clears its edit flag) still shows
    // its parameter message.
    Slider("H").SetEditFlag(false);
    EXPECT_EQ(HoverText(Slider("K")), "Main: 0.250\nSecond: 0.500");
    EXPECT_EQ(HoverText(Slider("H")), "Main: 0.250") << "a driven slider";
    Slider("H").SetEditFlag(true);

    auto& messages = Get<MessageManager>(MessageManager::kName);
    ParamTooltipManager& tooltips = *mBuilder->GetShared().mParamTooltipManager;
    // A drag step shows the popup at the next refresh; its text and colour.
    const auto dragged = [&](ISlider& ioSlider, int inMods) {
        const auto held = juce::ModifierKeys(inMods | juce::ModifierKeys::leftButtonModifier);
        ioSlider.mouseEnter(MouseAt(ioSlider, 10, 150));
        ioSlider.mouseDown(MouseEventAt(ioSlider, 10, 150, held, 10, 150));
        ioSlider.mouseDrag(MouseEventAt(ioSlider, 10, 100, held, 10, 150));
        // The refresh timer is called by hand, so the popup is up to date without a message loop
        // or any waiting.
        tooltips.timerCallback();
        const TooltipComponent& popup = messages.GetPopup();
        // A hidden popup is reported as a text that no value can have. A stale but invisible text
        // therefore cannot pass for the right one.
        const std::pair<std::string, std::uint32_t> shown{popup.isVisible() ? popup.GetText() : "(hidden)",
                                                          popup.GetTextDrawable().GetTextColour().getARGB()};
        ioSlider.mouseUp(MouseEventAt(ioSlider, 10, 100, juce::ModifierKeys(inMods), 10, 150));
        ioSlider.mouseExit(MouseAt(ioSlider, 10, 100));
        return shown;
    };
    // The popup is compared with the value that the model really holds after the drag, written
    // with the same three digits. That way the test does not depend on the exact distance or
    // sensitivity.
    const auto text = [](float inValue) {
        char out[32];
        std::snprintf(out, sizeof(out), "%.3f", static_cast<double>(inValue));
        return std::string(out);
    };
    const auto secondary = dragged(Slider("K"), juce::ModifierKeys::shiftModifier);
    // Makes sure that the drag changed something. Otherwise the comparison below would hold for
    // the old value as well.
    ASSERT_GT(Value("Second"), 0.5f);
    EXPECT_EQ(secondary.first, text(Value("Second"))) << "the popup shows the dragged secondary";
    EXPECT_EQ(HoverText(Slider("K")), "Main: 0.250\n* Second: " + text(Value("Second")));

    Set("Amount", 0.2f);
    const auto amount = dragged(Slider("M"), 0);
    ASSERT_GT(Value("Amount"), 0.2f);
    EXPECT_EQ(amount.first, text(Value("Amount"))) << "the popup shows the dragged amount";
    EXPECT_EQ(amount.second, 0xFF00FF00u) << "in the amount's colour";

    // Switched to the secondary (or amount) parameter, the binding's line
    // describes it, and the feature's own line follows it: both are listed.
    const auto linesOf = [](const std::string& inText, const std::string& inName) {
        int lines = 0;
        for (std::size_t at = 0; (at = inText.find(inName + ": ", at)) != std::string::npos; at += inName.size())
            ++lines;
        return lines;
    };
    for (const auto& [title, name] : std::vector<std::pair<const char*, std::string>>{{"K", "Second"}, {"M", "Amount"}})
    {
        RegistryEntry slot;
        ASSERT_TRUE(Slider(title).GetSlot("SwitchParam", slot)) << title;
        // The registry holds slots as boost::any, and the cast needs the slot's exact type.
        // Another signature throws and does not convert.
        boost::any_cast<SlotFunction<void(int)>>(slot.mValue)(1);
        EXPECT_EQ(linesOf(HoverText(Slider(title)), name), 2) << HoverText(Slider(title));
        // Goes back to the first parameter, so that the sliders are as before for what follows.
        boost::any_cast<SlotFunction<void(int)>>(slot.mValue)(0);
    }

    // Told to describe, every line gives its parameter's description.
    mModel.SetDescription(Id("Main"), "How loud");
    mModel.SetDescription(Id("Second"), "How far");
    // Whether descriptions are shown is an attribute of the shared message manager, so the change
    // takes effect with the next Build and not on the one that exists.
    mSharedComponents = R"(<messagemanager show-description="1"/>)";
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="double">
                           <multiple_params param="Second" title="secondary"/></slider>)"))
        << Error();
    EXPECT_EQ(HoverText(Slider("K")), "Main: How loud\nSecond: How far");
}

// "mapping-precision" sets both precisions unless "mapping-precision-finetune"
// gives the fine one; the fine-tune attribute alone changes nothing.
TEST_F(SliderFeatureTest, FinePrecisionFollowsTheMappingPrecision)
{
    struct Case
    {
        const char* mAttributes;
        int mCoarse;
        int mFine;
    };
    // The slider is first built without either attribute to learn the initial precisions. The
    // third case expects exactly these, whatever their values are, so they have to be read before
    // the slider is built again.
    ASSERT_TRUE(Build(R"(<slider title="P" x="0" y="0" w="20" h="200" param="Main"/>)")) << Error();
    const int coarse = Slider("P").mCustomMapping.mPrecision;
    const int fine = Slider("P").mCustomMapping.mFinePrecision;
    for (const Case& c : std::vector<Case>{{R"(mapping-precision="1")", 1, 1},
                                           {R"(mapping-precision="1" mapping-precision-finetune="3")", 1, 3},
                                           {R"(mapping-precision-finetune="4")", coarse, fine}})
    {
        ASSERT_TRUE(
            Build(std::string(R"(<slider title="P" x="0" y="0" w="20" h="200" param="Main" )") + c.mAttributes + "/>"))
            << Error();
        EXPECT_EQ(Slider("P").mCustomMapping.mPrecision, c.mCoarse) << c.mAttributes;
        EXPECT_EQ(Slider("P").mCustomMapping.mFinePrecision, c.mFine) << c.mAttributes;
    }
}

// A discrete write announces the index first; the view then shows the value,
// and the write announces it after the scaled value.
TEST_F(SliderFeatureTest, DiscreteIndexIsAnnouncedBeforeTheWrite)
{
    ASSERT_TRUE(Build(R"(<slider title="S" x="0" y="0" w="20" h="200" param="Steps"/>)")) << Error();
    ISlider& slider = Slider("S");
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    RegistryEntry index;
    RegistryEntry value;
    // The registry hands out a signal as a pointer inside boost::any. As with slots, the cast has
    // to name the exact signature: int for the index and double for the value.
    ASSERT_TRUE(slider.GetSignal("DiscreteParameterValueChanged", index));
    ASSERT_TRUE(slider.GetSignal("ParameterValueChanged", value));
    // The listener writes into a local vector. The scoped connection is declared after that vector
    // and so is cut before the vector is destroyed.
    boost::signals2::scoped_connection first =
        boost::any_cast<SignalOf<void(int)>*>(index.mValue)->connect([&](int inIndex) {
            events.push_back("index " + std::to_string(inIndex));
        });
    boost::signals2::scoped_connection second =
        boost::any_cast<SignalOf<void(double)>*>(value.mValue)->connect([&](double inValue) {
            events.push_back("value " + juce::String(inValue, 2).toStdString());
        });
    slider.SnapMainValue(0.5f);
    // 0.5 on five steps is index 2. The first "value 0.50" comes from the view being refreshed,
    // the second from the write announcing its result.
    EXPECT_EQ(events, (std::vector<std::string>{"index 2", "Steps=0.5", "value 0.50", "value 0.50"}));
    // A host or preset change is no edit of the slider's: no index goes out.
    events.clear();
    // A value on another step, so an index announced by mistake would show up as an additional
    // entry.
    Set("Steps", 0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"Steps=0.25", "value 0.25"}));
}

// "mapping-precision" without a mapping of the node's own changes how the
// value is written out, not where a drag lands: the parameter (here without
// a precision) is not snapped to whole units.
TEST_F(SliderFeatureTest, APrecisionWithoutAMappingLeavesTheDragUnsnapped)
{
    ASSERT_TRUE(Build(R"(<slider title="P" x="0" y="0" w="20" h="200" param="Main" mapping-precision="0"/>
                         <slider title="M" x="40" y="0" w="20" h="200" param="Main" mapping-precision="0"
                                 mapping="linear" mapping-min="0" mapping-max="1"/>)"))
        << Error();
    // The drag is the same for both: 25 pixels make 0.1. The first slider keeps it. The second has
    // a mapping of its own from 0 to 1 with no decimals, so 0.1 is rounded to the whole unit 0.
    for (const auto& [title, expected] : std::vector<std::pair<const char*, float>>{{"P", 0.1f}, {"M", 0.0f}})
    {
        Set("Main", 0.0f);
        Drag(Slider(title), 100, 75); // 25 px at 0.004 per pixel
        EXPECT_NEAR(Value("Main"), expected, 1e-4f) << title;
    }
    Set("Main", 0.3f);
    // 0.3 without decimals is "0", while the parameter itself keeps its 0.3.
    EXPECT_EQ(Slider("P").GetValueText(Id("Main")), "0") << "the text takes the node's precision";
}

// A click while MIDI learn listens edits nothing, also where a feature acts
// on the release (the switch turns off, the deviation returns to the middle,
// the mouse-down parameter is let go).
TEST_F(SliderFeatureTest, ALearnClickLeavesTheFeaturesParametersAlone)
{
    ASSERT_TRUE(Build(R"(<slider title="S" x="0" y="0" w="20" h="200" param="Main" type="switch">
                           <multiple_params param="Sw" title="Switch"/></slider>
                         <slider title="T" x="40" y="0" w="20" h="200" param="Base" type="radomfaderandtooltip"
                                 fader-size="10"><multiple_params param="Offset" title="rand-amount"/>
                           <multiple_params param="Result" title="deviation"/></slider>)"))
        << Error();
    // For each slider the tuple names the parameter its feature writes at a release and the
    // slider's own parameter. Both have to come out unchanged.
    for (const auto& [title, watched, main] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"S", "Sw", "Main"}, {"T", "Result", "Base"}})
    {
        SCOPED_TRACE(title);
        ISlider& slider = Slider(title);
        Set(main, 0.0f);
        // For the first slider 1 means switched on, for the second a deviation away from its
        // middle of 0.5. Without learning, the click would change both.
        Set(watched, 1.0f);
        slider.GetMidiAssignableAt(0)->SetLearning(true);
        const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        // On the second slider the handle is at the bottom, so this press at half height lies
        // beside it. An ordinary click would make the fader jump, which the check on the slider's
        // own parameter would reveal.
        slider.mouseDown(MouseEventAt(slider, 10, 100, held, 10, 100));
        slider.mouseUp(MouseEventAt(slider, 10, 100, {}, 10, 100));
        slider.GetMidiAssignableAt(0)->SetLearning(false);
        EXPECT_FLOAT_EQ(Value(watched), 1.0f);
        EXPECT_FLOAT_EQ(Value(main), 0.0f);
    }
    EXPECT_EQ(Slider("S").mDisplayMode, 1) << "the switch still shows on";
}

// On a reversed slider the view's value and the parameter's differ: the
// refresh shows the view's, the write announces the parameter's after the
// scaled value.
TEST_F(SliderFeatureTest, AReversedSlidersWriteShowsTheViewValueThenAnnouncesTheParameters)
{
    ASSERT_TRUE(Build(R"(<slider title="S" x="0" y="0" w="20" h="200" param="Main" reverse="1"/>)")) << Error();
    ISlider& slider = Slider("S");
    std::vector<std::string> events;
    RegistryEntry value;
    RegistryEntry pair;
    RegistryEntry scaled;
    ASSERT_TRUE(slider.GetSignal("ParameterValueChanged", value));
    ASSERT_TRUE(slider.GetSignal("ParameterValueChangedWithParamId", pair));
    ASSERT_TRUE(slider.GetSignal("ValueScaledChanged", scaled));
    const auto text = [](double inValue) { return juce::String(inValue, 2).toStdString(); };
    // Three listeners write into one list, so the order between the signals is checked along with
    // their values. The pair signal also compares the parameter's number with that of "Main".
    boost::signals2::scoped_connection first =
        boost::any_cast<SignalOf<void(double)>*>(value.mValue)->connect([&](double inValue) {
            events.push_back("value " + text(inValue));
        });
    boost::signals2::scoped_connection second =
        boost::any_cast<SignalOf<void(int, float)>*>(pair.mValue)->connect([&](int inId, float inValue) {
            events.push_back("pair " + std::string(inId == Id("Main") ? "Main " : "? ") + text(inValue));
        });
    boost::signals2::scoped_connection third =
        boost::any_cast<SignalOf<void(double, double)>*>(scaled.mValue)->connect([&](double, double) {
            events.push_back("scaled");
        });
    slider.SnapMainValue(0.25f); // the view's value: the parameter's is 0.75
    // "value 0.25" is the refresh in the view's direction. After the scaled value the same signal
    // brings 0.75, the parameter's own value, and the pair signal repeats it with its number.
    EXPECT_EQ(events, (std::vector<std::string>{"value 0.25", "scaled", "value 0.75", "pair Main 0.75"}));
    events.clear();
    Set("Main", 0.4f); // from outside: the refresh announces the shown value, and only it
    // The parameter's 0.4 is shown as 1 - 0.4 = 0.6. Neither the scaled value nor the pair goes
    // out, because the slider did not write anything.
    EXPECT_EQ(events, (std::vector<std::string>{"value 0.60"}));
}

TEST_F(SliderFeatureTest, PushingPastTheEndTurnsTheSwitchOn)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="switch">
                           <multiple_params param="Sw" title="Switch"/></slider>)"))
        << Error();
    ISlider& slider = Slider("K");
    Set("Main", 0.0f); // resting at the switch end
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // One press is followed by a chain of drag steps that build on each other. At 0.004 per pixel
    // the steps show that 0.12 past the end is too little and 0.16 enough to turn the switch.
    slider.mouseDown(MouseEventAt(slider, 10, 100, held, 10, 100));
    slider.mouseDrag(MouseEventAt(slider, 10, 130, held, 10, 100)); // 0.12 past the end: not yet
    EXPECT_FLOAT_EQ(Value("Sw"), 0.0f);
    EXPECT_EQ(slider.mDisplayMode, 0);
    slider.mouseDrag(MouseEventAt(slider, 10, 140, held, 10, 100)); // 0.16 past it
    EXPECT_FLOAT_EQ(Value("Sw"), 1.0f);
    EXPECT_EQ(slider.mDisplayMode, 1) << "the view is hidden while on";
    // The way back is measured from the point where the switch turned on, y 140. 20 pixels are
    // 0.08 and not enough; the next step makes it 40 pixels, 0.16, and turns it off.
    slider.mouseDrag(MouseEventAt(slider, 10, 120, held, 10, 100)); // 0.08 back: still on
    EXPECT_FLOAT_EQ(Value("Sw"), 1.0f);
    slider.mouseDrag(MouseEventAt(slider, 10, 100, held, 10, 100)); // 0.16 back
    EXPECT_FLOAT_EQ(Value("Sw"), 0.0f);
    EXPECT_FLOAT_EQ(Value("Main"), 0.0f) << "the turning step does not move the value";
    // The value counts from the position where the switch turned off, y 100, and not from the
    // original range of the movement: 25 pixels give 0.1.
    slider.mouseDrag(MouseEventAt(slider, 10, 75, held, 10, 100)); // then the slider moves again
    EXPECT_NEAR(Value("Main"), 0.1f, 1e-4f);
    slider.mouseUp(MouseEventAt(slider, 10, 75, {}, 10, 100));

    // Set from outside, the on value pins the main value to the end.
    Set("Main", 0.6f);
    // The order matters: "Main" is moved away from the end first, so that the switch has something
    // to pull back.
    Set("Sw", 1.0f);
    EXPECT_FLOAT_EQ(Value("Main"), 0.0f);
    EXPECT_EQ(slider.mDisplayMode, 1);

    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="switch"/>)",
                     "Can't find switch parameter for component K");
    // A switch has one end at which it turns on. Naming both attributes is refused even though
    // both are 0, so their presence counts and not their value.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="switch" switch-on-min="0"
                                switch-on-max="0"><multiple_params param="Sw" title="Switch"/></slider>)",
                     "Can't have both switch-on-min & switch-on-max in Switch Slider K");
}

// A click on the switched-on slider turns it off when released where it was
// pressed, however long it was held; any movement leaves the switch alone,
// also one that comes back to the pixel of the press before the release.
TEST_F(SliderFeatureTest, AStillClickTurnsTheSwitchOff)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="switch">
                           <multiple_params param="Sw" title="Switch"/></slider>)"))
        << Error();
    ISlider& slider = Slider("K");
    struct Case
    {
        const char* mWhat;
        std::vector<float> mDragYs;
        float mUpY;
        int mHeldMs;
        float mSwitch;
    };
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // The last two cases end on the pixel of the press, so a comparison of the press and release
    // positions would take them for clicks. The slider has to remember that there was a drag step.
    // The second case shows that the time held plays no part.
    for (const Case& c : {Case{"short click", {}, 100, 50, 0.0f}, Case{"held in place", {}, 100, 600, 0.0f},
                          Case{"a 2 px wobble", {102}, 102, 50, 1.0f}, Case{"a 6 px move", {106}, 106, 50, 1.0f},
                          Case{"a drag back to the press", {120, 100}, 100, 400, 1.0f},
                          Case{"a 1 px wobble back", {101, 100}, 100, 50, 1.0f}})
    {
        // Some of the cases turn the switch off, so it is turned on again for each.
        Set("Sw", 1.0f);
        slider.mouseDown(MouseEventAt(slider, 10, 100, held, 10, 100));
        for (const float y : c.mDragYs)
            slider.mouseDrag(MouseEventAt(slider, 10, y, held, 10, 100));
        // The release has a time of its own, mHeldMs after the press, while the press position
        // stays at y 100.
        slider.mouseUp(ReleaseAfter(slider, 10, c.mUpY, 10, 100, c.mHeldMs));
        EXPECT_FLOAT_EQ(Value("Sw"), c.mSwitch) << c.mWhat;
        EXPECT_EQ(slider.mDisplayMode, c.mSwitch == 1.0f ? 1 : 0) << c.mWhat;
    }
}

TEST_F(SliderFeatureTest, SwitchTooltipReplacesTheLastLine)
{
    mSharedComponents = "<messagemanager/>";
    // The second slider shares the switch parameter but shows it reversed, so the two are in
    // opposite states at any moment. Only the second has a text for the off state.
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="switch" tooltip-on="Bypassed">
                           <multiple_params param="Sw" title="Switch"/></slider>
                         <slider title="R" x="30" y="0" w="20" h="200" param="Main" type="switch" reverse="1"
                           tooltip-on="Bypassed" tooltip-off="Engaged">
                           <multiple_params param="Sw" title="Switch"/></slider>)"))
        << Error();
    Set("Main", 0.5f);
    // The slider's one line is its shown parameter's; on, the switch's text
    // takes the place of the last line.
    EXPECT_EQ(HoverText(Slider("K")), "Main: 0.500") << "off: left alone";
    // A reversed slider reads its switch as it shows it: 0 is on.
    EXPECT_EQ(HoverText(Slider("R")), "Sw: Bypassed");
    // The states change places. The first slider now shows its text for on, and the second its
    // text for off, where the first had left the ordinary line alone.
    Set("Sw", 1.0f);
    EXPECT_EQ(HoverText(Slider("K")), "Sw: Bypassed");
    EXPECT_EQ(HoverText(Slider("R")), "Sw: Engaged");
}

TEST_F(SliderFeatureTest, HighlightedRegionIsEditedFromTheSlider)
{
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="60" h="60" param="Main" type="highlight">
                           <multiple_params param="Region" title="highlighted-region"/>
                           <multiple_params param="Second" title="highlight-edit"/></softknob>)"))
        << Error();
    ISlider& slider = Slider("K");
    auto& region = dynamic_cast<WithHighlightedRegion&>(slider);
    // The signal carries 1 when a region appears and 0 when it goes. The list is compared as a
    // whole, so repeated announcements would be noticed.
    std::vector<int> fired;
    RegistryEntry entry;
    ASSERT_TRUE(slider.GetSignal("HasHighlight", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([&](int inHas) { fired.push_back(inHas); });
    Set("Second", 1.0f);
    SetRegion(0.1f, 0.2f);
    EXPECT_EQ(fired, std::vector<int>{1});

    struct Case
    {
        float mValue;
        std::pair<float, float> mRegion;
    };
    // From 0.5 the double click sets a region 0.25 wide that starts at the value. From 0.8 and 0.9
    // the same width would pass 1, and the result is the last 0.05 of the range.
    for (const Case& c : {Case{0.5f, {0.5f, 0.75f}}, Case{0.8f, {0.95f, 1.0f}}, Case{0.9f, {0.95f, 1.0f}}})
    {
        Set("Main", c.mValue);
        slider.mouseDoubleClick(MouseAt(slider, 30, 30));
        EXPECT_EQ(Region(), c.mRegion) << c.mValue;
        EXPECT_FLOAT_EQ(Value("Main"), c.mValue) << "the slider's reset does not run";
    }
    region.RemoveHighlight();
    EXPECT_EQ(Region(), (std::pair<float, float>{-1.0f, -1.0f}));
    // The double clicks before this changed the region several times without another 1. The signal
    // reports the change between having a region and having none, not each new pair of ends.
    EXPECT_EQ(fired, (std::vector<int>{1, 0}));
    Set("Main", 0.8f);
    // This call, unlike the double click, keeps the value 0.8 as the lower end and cuts the region
    // off at 1.
    region.AddDefaultHighlight();
    EXPECT_EQ(Region(), (std::pair<float, float>{0.8f, 1.0f}));

    // A plain drag moves the upper end, Shift the lower end; the region never collapses.
    SetRegion(0.4f, 0.6f);
    // With "highlight-edit" still at 1 the drags go to the region: 25 pixels down take the upper
    // end from 0.6 to 0.5.
    Drag(slider, 30, 55); // 0.1 down
    EXPECT_NEAR(Region().second, 0.5f, 1e-4f);
    Drag(slider, 30, 15, juce::ModifierKeys::shiftModifier); // lower end 0.06 up
    EXPECT_NEAR(Region().first, 0.46f, 1e-4f);
    // 125 pixels down are worth 0.5 and would bring the upper end to 0, below the lower one at
    // 0.46. The lower end gives way down to 0, and a width of 0.05 is kept, so the upper end stops
    // at 0.05.
    Drag(slider, 30, 155); // the upper end down to 0 pushes the lower one to 0
    EXPECT_EQ(Region(), (std::pair<float, float>{0.0f, 0.05f}));

    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="highlight">
                          <multiple_params param="Flags" title="highlighted-region"/></slider>)",
                     "WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max "
                     "value)K");
}

// A region already stored when the editor opens is drawn at once, and a
// region removed in the model is no longer drawn.
TEST_F(SliderFeatureTest, HighlightedRegionStoredBeforeOpeningIsDrawn)
{
    // The region is written before the slider exists, so no change notification can tell the
    // slider about it. It has to read the stored block while it is being built.
    SetRegion(0.0f, 1.0f);
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="60" h="60" param="Main" type="highlight"
                                   highlight-color="#FF00FF00">
                           <multiple_params param="Region" title="highlighted-region"/></softknob>)"))
        << Error();
    // Counts clearly green pixels instead of testing one, since the highlight of a knob is curved
    // and its exact place is not the point here.
    const auto greenPixels = [](const juce::Image& inImage) {
        int count = 0;
        for (int y = 0; y < inImage.getHeight(); ++y)
            for (int x = 0; x < inImage.getWidth(); ++x)
            {
                const juce::Colour c = inImage.getPixelAt(x, y);
                count += c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(greenPixels(sctest::Paint(Slider("K"), "highlight_stored")), 0);
    SetRegion(-1.0f, -1.0f);
    EXPECT_EQ(greenPixels(sctest::Paint(Slider("K"), "highlight_removed")), 0);
}

// -- Value features --------------------------------------------------------------------------------

TEST_F(SliderFeatureTest, DiscretizedDragsStepThroughThePlainRange)
{
    // Five steps over 0 to 100 give the grid 0, 25, 50, 75 and 100, or 0.25 apart in normalised
    // values.
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="300" param="Main" type="discretized" steps="5"
                                 mapping-min="0" mapping-max="100"/>)"))
        << Error();
    ISlider& slider = Slider("K");
    std::vector<float> seen;
    Set("Main", 0.0f);
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown(MouseEventAt(slider, 10, 290, held, 10, 290));
    // Steps of 5 pixels are worth 0.02, far less than the distance between two grid points. The
    // slider must add them up over several events, or it would stay at 0. The full way of 290
    // pixels is worth 1.16 and reaches the end.
    for (int y = 290; y >= 0; y -= 5)
    {
        slider.mouseDrag(MouseEventAt(slider, 10, static_cast<float>(y), held, 10, 290));
        const float plain = std::round(Value("Main") * 1000.0f) / 10.0f;
        // A value is noted when it differs from the last one, so the list shows the order of the
        // steps: a value between two grid points or a step back would appear in it.
        if (seen.empty() || seen.back() != plain)
            seen.push_back(plain);
    }
    slider.mouseUp(MouseEventAt(slider, 10, 0, {}, 10, 300));
    EXPECT_EQ(seen, (std::vector<float>{0, 25, 50, 75, 100}));

    // The restart flag compares normalised values: a step that stays on its
    // grid point does not restart the drag.
    EXPECT_FALSE(slider.ComputeNewValue(0.25f, 0.01f, Id("Main")).mRestartDrag);
    // 0.25 + 0.2 = 0.45 is nearest to 0.5, another grid point, so the drag starts again from
    // there. The 0.01 above rounds back to 0.25.
    EXPECT_TRUE(slider.ComputeNewValue(0.25f, 0.2f, Id("Main")).mRestartDrag);
    // Three steps leave 0, 0.5 and 1. The proposal 0.3 is nearer to 0.5 than to 0, which it would
    // not have been to 0.5 on the old grid.
    sctest::CallSlot<void(int)>(slider, "SetNbDiscretizationSteps", 3);
    EXPECT_FLOAT_EQ(slider.ComputeNewValue(0.0f, 0.3f, Id("Main")).mValue, 0.5f);
}

TEST_F(SliderFeatureTest, ParameterSumKeepsResultEqualToBasePlusOffset)
{
    // Two separate sums in one build, each with its own three parameters, so that the positive and
    // the negative kind cannot disturb each other.
    ASSERT_TRUE(Build(R"(<slider title="P" x="0" y="0" w="20" h="200" param="Result" type="parametersum"
                                 sum-offset-type="positive">
                           <multiple_params param="Base" title="sum-base"/>
                           <multiple_params param="Offset" title="sum-offset"/></slider>
                         <slider title="N" x="0" y="0" w="20" h="200" param="Main" type="parametersum"
                                 sum-offset-type="negative">
                           <multiple_params param="Second" title="sum-base"/>
                           <multiple_params param="Amount" title="sum-offset"/></slider>)"))
        << Error();
    Set("Base", 0.3f);
    Set("Offset", 0.2f);
    EXPECT_NEAR(Value("Result"), 0.5f, 1e-5f);
    // A new result is reached through the offset: 0.9 - 0.3 = 0.6. The base stays.
    Set("Result", 0.9f);
    EXPECT_NEAR(Value("Offset"), 0.6f, 1e-5f);
    // A new base keeps the result and changes the offset: 0.9 - 0.5 = 0.4.
    Set("Base", 0.5f);
    EXPECT_NEAR(Value("Offset"), 0.4f, 1e-5f);
    EXPECT_NEAR(Value("Result"), 0.9f, 1e-5f);

    // Negative offsets: the way back is the inverse of the way there, so an
    // offset survives a round trip through the result.
    Set("Second", 0.7f);
    // With a negative offset the result is the base minus the offset: 0.7 - 0.2 = 0.5. The way
    // back from 0.4 is 0.7 - 0.4 = 0.3.
    Set("Amount", 0.2f);
    EXPECT_NEAR(Value("Main"), 0.5f, 1e-5f);
    Set("Main", 0.4f);
    EXPECT_NEAR(Value("Amount"), 0.3f, 1e-5f);
    Set("Amount", 0.1f);
    EXPECT_NEAR(Value("Main"), 0.6f, 1e-5f);

    // The type is compared with its case, and a word that does not match is refused instead of
    // being replaced by a default.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="parametersum" sum-offset-type="Positive">
                          <multiple_params param="Base" title="sum-base"/>
                          <multiple_params param="Offset" title="sum-offset"/></slider>)",
                     "(K) WithParamSum invalid offset type Positive");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="parametersum">
                          <multiple_params param="Base" title="sum-base"/></slider>)",
                     "(K) WithParamSum misses multiple-param with title \"sum-base\" or \"sum-offset\"");
}

TEST_F(SliderFeatureTest, CustomResetUsesItsOwnValueUnlessSwitchedOff)
{
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="customreset"
                                 custom-reset-value="0.25" reverse="1"/>)"))
        << Error();
    ISlider& slider = Slider("K");
    // The value is moved away from the target before each double click, so that the reset has
    // something to change. The attribute's 0.25 belongs to the view, which on this reversed slider
    // is the parameter's 0.75.
    Set("Main", 0.1f);
    slider.mouseDoubleClick(MouseAt(slider, 5, 5));
    EXPECT_FLOAT_EQ(Value("Main"), 0.75f) << "in view orientation";
    sctest::CallSlot<void(int)>(slider, "UseCustomReset", 0);
    Set("Main", 0.1f);
    slider.mouseDoubleClick(MouseAt(slider, 5, 5));
    EXPECT_FLOAT_EQ(Value("Main"), 0.75f) << "the slider's own reset reads the same attribute";
}

TEST_F(SliderFeatureTest, SensitivityMappingConstraintsAndMouseNotifications)
{
    // The raw string needs the delimiter "xml" because the attribute with X(2) contains a closing
    // bracket followed by a quote, which would end a plain raw string.
    ASSERT_TRUE(Build(R"xml(<slider title="S" x="0" y="0" w="20" h="200" param="Main" type="mapped_sensitivity"
                                 min-sensitivity="0.001" max-sensitivity="0.01"/>
                         <slider title="X" x="0" y="0" w="20" h="200" param="Main" type="mapped_sensitivity"
                                 min-sensitivity="0.001" max-sensitivity="0.01" sensitivity-mapping="X(2)"/>
                         <slider title="C" x="0" y="0" w="20" h="200" param="Base" type="constrained"
                                 constrain-lower-margin="0.1">
                           <multiple_params param="Offset" title="constrain-upper"/>
                           <multiple_params param="Result" title="constrain-lower"/></slider>
                         <slider title="U" x="0" y="0" w="20" h="200" param="Second" type="mouseupnotifier">
                           <multiple_params param="Amount" title="secondary"/></slider>
                         <slider title="D" x="0" y="0" w="20" h="200" param="Assigned" type="mousedownparam">
                           <multiple_params param="Sw" title="mouse-down-param"/></slider>)xml"))
        << Error();
    // The sensitivity follows the value: 0.5 of 0.001..0.01, a sixteenth with Ctrl.
    Set("Main", 0.5f);
    const auto plain = MouseAt(Slider("S"), 5, 5);
    const auto fine = MouseAt(Slider("S"), 5, 5, juce::ModifierKeys::ctrlModifier);
    // 0.001 + 0.5 x 0.009 = 0.0055 per pixel. Divided by 16 that is 0.00034375 with Ctrl.
    EXPECT_NEAR(Slider("S").GetEffectiveSensitivity(plain, Id("Main")), 0.0055f, 1e-7f);
    EXPECT_NEAR(Slider("S").GetEffectiveSensitivity(fine, Id("Main")), 0.00034375f, 1e-8f);
    // Any parameter mapping names the curve: "X(2)" squares, 0.001 + 0.25 x 0.009.
    EXPECT_NEAR(Slider("X").GetEffectiveSensitivity(MouseAt(Slider("X"), 5, 5), Id("Main")), 0.00325f, 1e-7f);

    // A lower parameter at 0.6 with margin 0.1 above an upper one at 0.5: every
    // proposal is the lower bound; the constraining parameters move freely.
    Set("Result", 0.6f);
    Set("Offset", 0.5f);
    // The plain proposal would be 0.3. The lower bound is 0.6 + 0.1 = 0.7 and the upper one 0.5,
    // which contradict each other, and the lower one wins.
    EXPECT_FLOAT_EQ(Slider("C").ComputeNewValue(0.2f, 0.1f, Id("Base")).mValue, 0.7f);
    EXPECT_FLOAT_EQ(Slider("C").ComputeNewValue(0.2f, 0.1f, Id("Offset")).mValue, 0.3f);

    // The secondary parameter takes the value only at the release.
    ISlider& notifier = Slider("U");
    Set("Second", 0.2f);
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    notifier.mouseDown(MouseEventAt(notifier, 10, 150, held, 10, 150));
    // 125 pixels up are worth 0.5 and bring the main value from 0.2 to 0.7 at once. The other
    // parameter still has its starting value, which a copy made during the drag would have
    // changed.
    notifier.mouseDrag(MouseEventAt(notifier, 10, 25, held, 10, 150));
    EXPECT_NEAR(Value("Second"), 0.7f, 1e-4f);
    EXPECT_FLOAT_EQ(Value("Amount"), 0.0f);
    notifier.mouseUp(MouseEventAt(notifier, 10, 25, {}, 10, 150));
    EXPECT_NEAR(Value("Amount"), 0.7f, 1e-4f);

    // The mouse-down parameter is 1 between press and release.
    ISlider& down = Slider("D");
    down.mouseDown(MouseAt(down, 10, 100, held));
    EXPECT_FLOAT_EQ(Value("Sw"), 1.0f);
    down.mouseUp(MouseAt(down, 10, 100));
    EXPECT_FLOAT_EQ(Value("Sw"), 0.0f);

    // The smallest sensitivity is the one in force at the low end of the value. At 0 the slider
    // could not be dragged away from there, and the build refuses it.
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="mapped_sensitivity" min-sensitivity="0"/>)",
                     "(K) WithMappedSensitivity: Invalid min sensitivity");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="mapped_sensitivity"
                                 sensitivity-mapping="log"/>)",
                     "Potard Mapping not found log");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="constrained"/>)",
                     "(K) WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or "
                     "\"constrain-lower\"");
    ExpectBuildError(R"(<slider title="K" w="20" h="200" param="Main" type="mouseupnotifier"/>)",
                     "(K) WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ");
}

TEST_F(SliderFeatureTest, ModulationAmountSticksAtItsMagnets)
{
    mSharedComponents = "<messagemanager/>";
    ASSERT_TRUE(Build(R"(<slider title="M" x="0" y="0" w="20" h="200" param="Main" type="modulation"
                                 mod-assign-always-on="1" mod-reverse="1">
                           <multiple_params param="Amount" title="mod-amount"/></slider>)"))
        << Error();
    ISlider& slider = Slider("M");
    const int amount = Id("Amount");
    struct Case
    {
        float mMain;
        float mFrom;
        float mDelta;
        float mValue;
        bool mRestart;
    };
    // The amount is signed around 0.5. In the first case 0.48 is held at 0.5. In the second 0.4 is
    // past the dead zone, whose width of 0.075 is given back: 0.475. In the third the signed
    // amount at 0.35 is 2 x (0.35 - 0.5) = -0.3, which takes the main value 0.3 to 0; the proposal
    // 0.33 is held there.
    for (const Case& c : std::vector<Case>{
             {0.5f, 0.6f, -0.12f, 0.5f, false},  // into the centre's dead zone
             {0.5f, 0.6f, -0.2f, 0.475f, true},  // through it
             {0.3f, 0.4f, -0.07f, 0.35f, false}, // the modulated value reaches 0 at 0.35
         })
    {
        Set("Main", c.mMain);
        // The proposal is calculated from the arguments without a mouse or a write. The main value
        // is set first because the third magnet depends on it.
        const SliderNewValue proposal = slider.ComputeNewValue(c.mFrom, c.mDelta, amount);
        EXPECT_NEAR(proposal.mValue, c.mValue, 1e-5f) << c.mMain << " " << c.mFrom << " " << c.mDelta;
        EXPECT_EQ(proposal.mRestartDrag, c.mRestart) << c.mMain << " " << c.mFrom << " " << c.mDelta;
    }
    EXPECT_EQ(slider.ComputeNewValue(0.4f, 0.1f, Id("Main")).mValue, 0.5f) << "the main value is not held";
    // Reversed, a positive amount reads negative and drags the other way.
    Set("Amount", 0.75f);
    EXPECT_NE(HoverText(slider).find("Amount: -0.750"), std::string::npos) << HoverText(slider);
    // A negative sensitivity turns the direction of the drag around, so the pointer follows the
    // amount as it is shown.
    EXPECT_LT(slider.GetEffectiveSensitivity(MouseAt(slider, 5, 5), amount), 0.0f);
}

// -- Display features ------------------------------------------------------------------------------

TEST_F(SliderFeatureTest, VaryingColourFollowsTheValue)
{
    // The first slider changes the alpha of one colour with the value, the second blends between
    // three colours with the neutral one at 0.5.
    ASSERT_TRUE(Build(R"(<slider title="A" x="0" y="0" w="20" h="20" param="Main" type="hiddenandvarying"
                                 bg-color="ff102030" min-alpha="0" max-alpha="1" alpha-origin="0"/>
                         <slider title="C" x="0" y="0" w="20" h="20" param="Second" type="hiddenandvarying"
                                 positive-color="ffff0000" neutral-color="ff0000ff" negative-color="ff00ff00"/>)"))
        << Error();
    Set("Main", 0.5f);
    EXPECT_EQ(Slider("A").GetBackground().GetColour().getARGB(), 0x80102030u) << "127.5 rounds to even";
    struct Case
    {
        float mValue;
        juce::uint32 mColour;
    };
    // 0.75 is half way between blue at 0.5 and red at 1, so each has half of its 255, cut to 7F.
    for (const Case& c :
         {Case{0.5f, 0xFF0000FFu}, Case{1.0f, 0xFFFF0000u}, Case{0.0f, 0xFF00FF00u}, Case{0.75f, 0xFF7F007Fu}})
    {
        Set("Second", c.mValue);
        EXPECT_EQ(Slider("C").GetBackground().GetColour().getARGB(), c.mColour) << c.mValue;
    }
    ExpectBuildError(R"(<slider title="K" w="20" h="20" param="Main" type="hiddenandvarying" min-alpha="1.2"/>)",
                     "(K) WithVaryingColor: Invalid min alpha");
    ExpectBuildError(R"(<slider title="K" w="20" h="20" param="Main" type="hiddenandvarying" max-alpha="0.3"/>)",
                     "(K) WithVaryingColor: Invalid max alpha");
}

// A colour change repaints the slider's shadow outside its bounds too.
TEST_F(SliderFeatureTest, VaryingColourRepaintsTheEffectMargins)
{
    ASSERT_TRUE(Build(R"(<slider title="A" x="40" y="40" w="20" h="20" param="Main" type="hiddenandvarying"
                                 bg-color="ff102030" min-alpha="0" max-alpha="1" alpha-origin="0"
                                 fx1="drop-shadow" fx1-drop-shadow-radius="8"/>)"))
        << Error();
    ISlider& slider = Slider("A");
    ASSERT_NE(slider.getParentComponent(), nullptr);
    // The area to be repainted is the slider's bounds together with the shadow around them. The
    // assertion after it makes sure that the two differ, without which the test would prove
    // nothing.
    const juce::Rectangle<int> withEffects = slider.GetBoundsWithEffects();
    ASSERT_FALSE(slider.getBounds().contains(withEffects)) << "the shadow reaches past the bounds";
    // Stands in for the parent's cached image. JUCE passes repaint requests of the children to it,
    // so it can collect the areas. Returning false ends the request here, and nothing needs a
    // window.
    struct AreaRecorder : juce::CachedComponentImage
    {
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return mAll = true, false; }
        bool invalidate(const juce::Rectangle<int>& inArea) override { return mArea = mArea.getUnion(inArea), false; }
        void releaseResources() override {}
        bool mAll = false;
        juce::Rectangle<int> mArea;
    };
    juce::Component& parent = *slider.getParentComponent();
    // JUCE drops repaint requests of components that are not visible, so both have to be shown for
    // the recorder to hear of them.
    parent.setVisible(true);
    slider.setVisible(true);
    auto* recorder = new AreaRecorder;
    // The parent takes ownership of the recorder, so the pointer must not be deleted by hand. It
    // stays usable until the parent gets another image.
    parent.setCachedComponentImage(recorder);
    // Installing the image causes a repaint of its own. Without this reset the check below would
    // pass because of that one.
    recorder->mAll = false;
    recorder->mArea = {};
    Set("Main", 0.5f);
    // A repaint of the whole parent covers the margins as well as an area does, so either is
    // accepted.
    EXPECT_TRUE(recorder->mAll || recorder->mArea.contains(withEffects))
        << recorder->mArea.toString() << " misses " << withEffects.toString();
    // Deletes the recorder and detaches it from the parent before the rest is taken down.
    parent.setCachedComponentImage(nullptr);
}

TEST_F(SliderFeatureTest, HiddenAtDefaultByCoverOrTransparency)
{
    // Two ways to hide at the default: the first slider is covered with a colour, the second
    // becomes transparent itself. Both alphas of the first are 1, so its own changing colour does
    // not fade with the value.
    ASSERT_TRUE(Build(R"(<slider title="H" x="0" y="0" w="20" h="20" param="Main" type="hiddenandvarying"
                                 hidding-color="ff00ff00" min-alpha="1" max-alpha="1"/>
                         <slider title="T" x="0" y="0" w="20" h="20" param="Second" type="hiddenandvarying"
                                 hide-component-mode="1"/>)"))
        << Error();
    Set("Main", 0.0f);
    EXPECT_EQ(sctest::Paint(Slider("H"), "hidden_default").getPixelAt(10, 10).getARGB(), 0xFF00FF00u);
    Set("Main", 0.3f);
    EXPECT_NE(sctest::Paint(Slider("H"), "hidden_moved").getPixelAt(10, 10).getARGB(), 0xFF00FF00u);
    Set("Second", 0.3f);
    EXPECT_FLOAT_EQ(Slider("T").getAlpha(), 1.0f);
    Set("Second", 0.0f);
    EXPECT_FLOAT_EQ(Slider("T").getAlpha(), 0.0f);
}

// The cover lifts for a press and while the keyboard focus is on a component
// inside the slider. The slider is drawn through a cached image, as on
// screen: what shows is what was last repainted, so a state change that
// nothing repaints leaves the old picture.
TEST_F(SliderFeatureTest, HiddenSliderUncoversWhilePressedOrFocusedInside)
{
    ASSERT_TRUE(Build(R"(<slider title="H" x="0" y="0" w="20" h="20" param="Main" type="hiddenandvarying"
                                 hidding-color="ff00ff00" min-alpha="1" max-alpha="1"/>
                         <slider title="O" x="40" y="0" w="20" h="20" param="Second"/>)"))
        << Error();
    Set("Main", 0.0f);
    ISlider& slider = Slider("H");
    // A component of the test's own, placed inside the slider to receive the focus. It lives on
    // the stack, and a JUCE component removes itself from its parent when it is destroyed.
    juce::Component inside;
    inside.setWantsKeyboardFocus(true);
    inside.setBounds(0, 0, 4, 4);
    slider.addAndMakeVisible(inside);
    slider.setBufferedToImage(true);
    // Keyboard focus and real mouse input need a component that is on the screen, so the root gets
    // a window for the length of the test.
    OnScreen screen(*mRoot);
    ASSERT_NE(screen.Peer(), nullptr);
    // The snapshot is taken of the root and not of the slider, so the slider is drawn through its
    // cached image. Pixel 10, 10 is the slider's centre.
    const auto covered = [&] {
        return mRoot->createComponentSnapshot({0, 0, 20, 20}, true).getPixelAt(10, 10).getARGB() == 0xFF00FF00u;
    };
    // Asking for the focus can fail without a report, so the result is checked afterwards. The
    // argument false leaves out the children: the component itself must have the focus.
    const auto focus = [](juce::Component& ioComponent) {
        ioComponent.grabKeyboardFocus();
        return ioComponent.hasKeyboardFocus(false);
    };
    // The slider holds the focus already, so the press moves none: only the
    // press itself can lift the cover.
    ASSERT_TRUE(focus(slider));
    EXPECT_TRUE(covered()) << "the focus on the slider itself hides nothing";
    const juce::Point<float> at = screen.At(slider, 10, 10);
    screen.Send(at, {}, 1000);
    screen.Send(at, juce::ModifierKeys::leftButtonModifier);
    // Makes sure that the press arrived. If it had not, the check after it would say something
    // about the mouse input and not about the cover.
    ASSERT_TRUE(slider.isMouseButtonDown());
    EXPECT_FALSE(covered()) << "pressed";
    screen.Send(at, {}, 50);
    EXPECT_TRUE(covered()) << "released";
    EXPECT_FLOAT_EQ(Value("Main"), 0.0f) << "the click moved nothing";

    struct Step
    {
        const char* mName;
        juce::Component& mTarget;
        bool mCovered;
    };
    // The order is part of the test, since each step starts with the focus where the one before
    // left it. Together they cover entering and leaving by way of the slider itself and from
    // outside it.
    for (const Step& step :
         {Step{"from outside into the slider's child", inside, false},
          Step{"from the child onto the slider", slider, true}, Step{"from the slider into its child", inside, false},
          Step{"from the child out of the slider", Slider("O"), true}})
    {
        ASSERT_TRUE(focus(step.mTarget)) << step.mName;
        EXPECT_EQ(covered(), step.mCovered) << step.mName;
    }
}

TEST_F(SliderFeatureTest, AutoFadeFollowsTheSteppedClock)
{
    std::int64_t now = 1000000000;
    // The clock reads the local variable through a reference, so adding to it is all it takes to
    // let time pass.
    SetSliderClock([&now] { return now; });
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="20" param="Main" type="autofade"/>)")) << Error();
    ISlider& slider = Slider("K");
    auto& fade = dynamic_cast<WithAutoFade&>(slider);
    // The clock counts in nanoseconds, hence the factor of a million. The calculation is done in
    // 64 bits, as longer times would overflow an int. The fade is then stepped directly, without
    // its timer.
    const auto step = [&](int inMs) {
        now += std::int64_t{inMs} * 1000000;
        fade.TickFade();
    };
    EXPECT_FLOAT_EQ(slider.getAlpha(), 0.0f) << "transparent at first";
    EXPECT_FALSE(fade.IsFadeRunning()) << "the first refresh does not fade in";
    Set("Main", 0.4f);
    ASSERT_TRUE(fade.IsFadeRunning());
    // Half opaque after 50 ms means a fade-in of 100 ms. The next step of 60 goes past its end and
    // stops at 1.
    step(50);
    EXPECT_NEAR(slider.getAlpha(), 0.5f, 0.01f);
    step(60);
    EXPECT_FLOAT_EQ(slider.getAlpha(), 1.0f);
    step(100); // more than the idle time since the change: the fade-out starts
    EXPECT_FLOAT_EQ(slider.getAlpha(), 1.0f);
    // The fade-out is counted from the step before, so after 40 of 100 ms the alpha is 1 - 0.4 =
    // 0.6.
    step(40);
    EXPECT_NEAR(slider.getAlpha(), 0.6f, 0.01f);
    step(70);
    EXPECT_FLOAT_EQ(slider.getAlpha(), 0.0f);
    EXPECT_FALSE(fade.IsFadeRunning());

    // Forced in, it stays opaque whatever the time.
    sctest::CallSlot<void(int)>(slider, "SetForceFadeIn", 1);
    // One second in all, longer than fading in, waiting and fading out took above. The slider
    // would be transparent by now if it were not forced.
    for (int i = 0; i < 10; ++i)
        step(100);
    EXPECT_FLOAT_EQ(slider.getAlpha(), 1.0f);
}

// Fades of 0 ms jump to opaque and back to transparent (never a value that
// is not a number); a negative duration wraps as any unsigned count does.
TEST_F(SliderFeatureTest, AutoFadeOfNoDurationJumps)
{
    std::int64_t now = 1000000000;
    SetSliderClock([&now] { return now; });
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="20" param="Main" type="autofade"
                                 fade-in-time-ms="0" idle-time-ms="0" fade-out-time-ms="0"/>
                         <slider title="N" x="0" y="40" w="20" h="20" param="Main" type="autofade"
                                 fade-in-time-ms="-1"/>)"))
        << Error();
    ISlider& slider = Slider("K");
    auto& fade = dynamic_cast<WithAutoFade&>(slider);
    Set("Main", 0.4f);
    std::vector<float> alphas;
    // The limit of four rounds ends the loop even if the fade does not stop. The list would then
    // have one entry too many and the comparison would fail.
    for (int i = 0; i < 4 && fade.IsFadeRunning(); ++i)
    {
        now += 1000000;
        fade.TickFade();
        alphas.push_back(slider.getAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<float>{1.0f, 1.0f, 0.0f})) << "in, idle over, out";
    EXPECT_FALSE(fade.IsFadeRunning());
    // The value written as -1 in XML becomes the largest 32-bit count. A negative number written
    // through the attribute table is refused instead, as a later test shows.
    EXPECT_EQ(dynamic_cast<WithAutoFade&>(Slider("N")).mFadeInMs, 4294967295u);
}

TEST_F(SliderFeatureTest, AutoFoldEasesThePaddingsOnTheSteppedClock)
{
    std::int64_t now = 1000000000;
    SetSliderClock([&now] { return now; });
    ASSERT_TRUE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="autofold" fader-size="10"
                                 fader-color="ff00ff00" fader-padding-width="8" fader-padding-height="4"
                                 fader-padding-fold-width="2"/>)"))
        << Error();
    auto& fold = dynamic_cast<WithAutoFoldFader&>(Slider("K"));
    // The slider begins folded: the width at its folded value of 2 and the height, for which no
    // folded value is given, at 0. The 8 and 4 of the attributes are the unfolded paddings.
    EXPECT_EQ(fold.mPaddingWidth, 2) << "folded at first";
    EXPECT_EQ(fold.mPaddingHeight, 0);
    // The listener on the slider: the mouse enters, the animation runs and
    // its timer steps the paddings.
    fold.mMouseListener.mouseEnter(MouseAt(Slider("K"), 5, 5));
    EXPECT_TRUE(fold.mAnimationTimer.isTimerRunning());
    now += 125000000; // a quarter of 500 ms: eased 2 x 0.25^2 = 0.125
    fold.mAnimationTimer.timerCallback();
    EXPECT_EQ(fold.mPaddingWidth, 2); // 2 + 6 x 0.125 = 2.75, truncated
    // The width is 2 + 6 x 0.875 = 7.25 and the height 4 x 0.875 = 3.5, both truncated, hence 7
    // and 3.
    now += 250000000;                 // three quarters: (4 - 1.5) x 0.75 - 1 = 0.875
    fold.StepFold();
    EXPECT_EQ(fold.mPaddingWidth, 7);
    EXPECT_EQ(fold.mPaddingHeight, 3);
    // 575 ms in all, past the 500 of the animation. The paddings must end exactly on their targets
    // and not go beyond them.
    now += 200000000;
    fold.StepFold();
    EXPECT_EQ(fold.mPaddingWidth, 8);
    EXPECT_EQ(fold.mPaddingHeight, 4);
    EXPECT_FALSE(fold.mAnimationTimer.isTimerRunning()) << "the animation is over";
    fold.mMouseListener.mouseExit(MouseAt(Slider("K"), 5, 5));
    // A single step after more than the whole duration has to reach the end, however many were
    // left out.
    now += 600000000;
    fold.mAnimationTimer.timerCallback();
    EXPECT_EQ(fold.mPaddingWidth, 2) << "folded again once the mouse left";
}

// "discrete-colors" is a list of colours as every colour attribute reads
// them: constants and "NAME/alpha" included; a text that is no colour is named.
TEST_F(SliderFeatureTest, DiscreteColoursReadEveryColourForm)
{
    // Builds the node around a list of colours, so the good and the bad list differ in nothing
    // else.
    const auto node = [](const std::string& inColours) {
        return R"(<slider title="T" x="0" y="0" w="20" h="200" param="Base" type="radomfaderandtooltip"
                          fader-size="10" discrete-colors=")" +
               inColours + R"(">
                    <multiple_params param="Offset" title="rand-amount"/>
                    <multiple_params param="Result" title="deviation"/></slider>)";
    };
    const std::string constants = R"(<color name="ACCENT" value="FF336699"/>)";
    // The third argument holds constants, and the empty second one means that there are no styles.
    // "ACCENT/50" keeps the colour and takes half of the alpha: 0x80.
    ASSERT_TRUE(Build(node("ACCENT,ACCENT/50,FF00FF00"), {}, constants)) << Error();
    const auto& fader = dynamic_cast<WithFaderRandomAndTooltip&>(Slider("T"));
    ASSERT_EQ(fader.mDiscreteColours.size(), 3u);
    EXPECT_EQ(fader.mDiscreteColours[0].getARGB(), 0xFF336699u);
    EXPECT_EQ(fader.mDiscreteColours[1].getARGB(), 0x80336699u);
    EXPECT_EQ(fader.mDiscreteColours[2].getARGB(), 0xFF00FF00u);
    EXPECT_FALSE(Build(node("ACCENT,nocolour"), {}, constants));
    EXPECT_NE(Error().find("nocolour"), std::string::npos) << Error();
    // The message must not be the bare text of a failed number conversion, which would not tell
    // the author which word is wrong.
    EXPECT_EQ(Error().find("stoul"), std::string::npos) << Error();
}

// The switch image's error names the text the author wrote, not what a
// constant expanded to.
TEST_F(SliderFeatureTest, MissingSwitchImageIsNamedAsWritten)
{
    EXPECT_FALSE(Build(R"(<slider title="K" x="0" y="0" w="20" h="200" param="Main" type="switch"
                                  switch-img="SWITCH">
                           <multiple_params param="Sw" title="Switch"/></slider>)",
                       {}, R"(<string name="SWITCH" value="gone.png"/>)"));
    // "SWITCH" is a constant that stands for gone.png. The error is expected with the constant's
    // name, which is what can be found in the XML.
    EXPECT_NE(Error().find("Can't find switch image SWITCH for component K"), std::string::npos) << Error();
}

// A fader starts with its colours unset, the arrows' glyph font and size 15.
TEST_F(SliderFeatureTest, FaderStartsWithItsInitialState)
{
    // The resources hold the icon font, as the bundle's do.
    ASSERT_TRUE(fs::exists(KYV_ICON_FONT)) << KYV_ICON_FONT;
    fs::create_directories(mFolder / "fonts");
    // The copy has to be in place before Build, since the fader gets its font while it is being
    // built.
    fs::copy_file(KYV_ICON_FONT, mFolder / "fonts" / "fontawesome-webfont.ttf", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(Build(R"(<slider title="F" x="0" y="0" w="20" h="200" param="Main" type="fader" fader-size="10"/>
                         <slider title="M" x="30" y="0" w="20" h="200" param="Main" type="modulation">
                           <multiple_params param="Amount" title="mod-amount"/></slider>)"))
        << Error();
    const auto& fader = dynamic_cast<WithFader&>(Slider("F"));
    // Transparent black is the value for a colour that is not set, the same one that the hit test
    // above treats as no colour.
    EXPECT_EQ(fader.mColour.getARGB(), 0u);
    EXPECT_EQ(fader.mBorderColour.getARGB(), 0u);
    EXPECT_EQ(fader.mHoverBorderColour.getARGB(), 0u);
    EXPECT_FLOAT_EQ(fader.mArrowsSize, 15.0f);
    EXPECT_EQ(fader.mArrowsFont.getTypefaceName(),
              AFont::GetInstance()->GetFont("fontawesome-webfont.ttf").getTypefaceName());
}

TEST_F(SliderFeatureTest, RandomFaderShowsTheGeneratedValue)
{
    ASSERT_TRUE(Build(R"(<softbar title="R" x="0" y="0" w="40" h="200" param="Main" type="randomfader" fader-size="10"
                                  fader-color="ffffffff" rand-color="ff0000ff" rand-fader-color="ffff0000">
                           <multiple_params param="Amount" title="rand-amount"/>
                           <multiple_params param="Second" title="deviation"/></softbar>
                         <slider title="T" x="50" y="0" w="20" h="200" param="Base" type="radomfaderandtooltip"
                                 fader-size="10" fader-color="ffffffff" mapping-min="0" mapping-max="100">
                           <multiple_params param="Offset" title="rand-amount"/>
                           <multiple_params param="Result" title="deviation"/></slider>)"))
        << Error();
    // Amount 0.2 and a draw of 0.5 (deviation 0.75) around 0.5: generated 0.6,
    // the band 0.3 to 0.7.
    Set("Main", 0.5f);
    Set("Amount", 0.2f);
    Set("Second", 0.75f);
    const juce::Image image = sctest::Paint(Slider("R"), "random_fader");
    // Turns a view value into the row of the handle's centre: 190 pixels of travel plus half the
    // handle. 0.6 gives 190 x 0.4 + 5 = 81, and 0.9 gives 24.
    const auto y = [](float inValue) { return static_cast<int>((200.0f - 10.0f) * (1.0f - inValue) + 5.0f); };
    EXPECT_EQ(image.getPixelAt(20, y(0.6f)).getARGB(), 0xFFFF0000u) << "generated marker";
    EXPECT_EQ(image.getPixelAt(20, y(0.35f)).getARGB(), 0xFF0000FFu) << "random band";
    EXPECT_NE(image.getPixelAt(20, y(0.9f)).getARGB(), 0xFF0000FFu) << "beyond the band";

    // The tooltip variant names the generated value while hovered, and a
    // press resets the draw.
    ISlider& tooltip = Slider("T");
    Set("Base", 0.5f);
    Set("Offset", 0.2f);
    Set("Result", 0.75f);
    // The template is filled while the mouse is over the slider. The press below empties it again.
    tooltip.mouseEnter(MouseAt(tooltip, 5, 5));
    EXPECT_EQ(tooltip.mTooltipTemplate, "Generated: 1 / Initial: @")
        << "0.6 of the parameter's own 0..1, not of the node's 0..100";
    // At 0.5 the handle covers y 95 to 105, so the press at 97 does not make the fader jump. What
    // changes is the deviation, which goes to its middle, 0.5, where the draw is 0.
    tooltip.mouseDown(MouseAt(tooltip, 5, 97, juce::ModifierKeys::leftButtonModifier));
    tooltip.mouseUp(MouseAt(tooltip, 5, 97));
    EXPECT_FLOAT_EQ(Value("Result"), 0.5f);
    EXPECT_EQ(tooltip.mTooltipTemplate, "");
}

// The draw is the deviation parameter's own value on a reversed fader too:
// the generated marker moves the same way from the initial one; and the
// tooltip variant resets the draw only on a press for the parameter it shows
// (a press is for the first parameter unless a feature picks another).
TEST_F(SliderFeatureTest, RandomFaderDrawFollowsTheDeviationAndResetsOnTheShownParameter)
{
    ASSERT_TRUE(Build(R"(<softbar title="R" x="0" y="0" w="40" h="200" param="Main" type="randomfader" fader-size="10"
                                  reverse="1" fader-color="ffffffff" rand-color="ff0000ff" rand-fader-color="ffff0000">
                           <multiple_params param="Amount" title="rand-amount"/>
                           <multiple_params param="Second" title="deviation"/></softbar>
                         <slider title="T" x="50" y="0" w="20" h="200" param="Base" type="radomfaderandtooltip"
                                 fader-size="10" fader-color="ffffffff">
                           <multiple_params param="Sw" title="other"/>
                           <multiple_params param="Offset" title="rand-amount"/>
                           <multiple_params param="Result" title="deviation"/></slider>)"))
        << Error();
    // Reversed: the main value 0.5 and an amount of 0.2 in view orientation
    // (parameter 0.8); the deviation parameter 0.75 draws +0.5, so the
    // generated marker is 0.6 of the view.
    Set("Main", 0.5f);
    Set("Amount", 0.8f);
    Set("Second", 0.75f);
    const juce::Image image = sctest::Paint(Slider("R"), "random_fader_reversed");
    const auto y = [](float inValue) { return static_cast<int>((200.0f - 10.0f) * (1.0f - inValue) + 5.0f); };
    EXPECT_EQ(image.getPixelAt(20, y(0.6f)).getARGB(), 0xFFFF0000u) << "generated marker";
    // Had the deviation been reversed like the other parameters, the draw would be -0.5 and the
    // marker would lie at 0.5 - 0.5 x 0.2 = 0.4.
    EXPECT_NE(image.getPixelAt(20, y(0.4f)).getARGB(), 0xFFFF0000u) << "the draw mirrored";

    ISlider& tooltip = Slider("T");
    // Index 0 is the slider's own parameter and index 1 the one titled "other". The press is meant
    // for the first, so the deviation is reset while that one is shown and keeps its 0.75 while
    // the other is.
    for (const auto& [shown, deviation] : std::vector<std::pair<int, float>>{{0, 0.5f}, {1, 0.75f}})
    {
        SCOPED_TRACE(shown);
        tooltip.SetCurrentParamIndex(shown);
        // The first round resets the deviation, so it has to be set again for the second.
        Set("Result", 0.75f);
        tooltip.mouseDown(MouseAt(tooltip, 5, 97, juce::ModifierKeys::leftButtonModifier));
        tooltip.mouseUp(MouseAt(tooltip, 5, 97));
        EXPECT_FLOAT_EQ(Value("Result"), deviation);
    }
}

// The tooltip variant reads "is-octave" as every boolean (a constant, or an
// error for another word); its lock is a switch whatever way the fader runs;
// its handle takes the hover colour whenever the fader's would (a hover slot
// or keyboard navigation too).
TEST_F(SliderFeatureTest, RandomTooltipFaderReadsItsFlagsAsTheOtherAttributes)
{
    // The two halves of the node enclose the attributes that a case adds. They give the fader a
    // random amount, a deviation and a lock.
    const std::string head = R"(<slider title="T" x="0" y="0" w="20" h="200" param="Base" type="radomfaderandtooltip"
                                        fader-size="10" fader-color="ffffffff" fader-hover-color="ff00ff00" )";
    const std::string params = R"(><multiple_params param="Offset" title="rand-amount"/>
                                   <multiple_params param="Result" title="deviation"/>
                                   <multiple_params param="Sw" title="rand-lock"/></slider>)";
    // The cases cover the number, a constant that stands for it, a word for false and the missing
    // attribute, which counts as false.
    for (const auto& [attributes, octave] : std::vector<std::pair<std::string, bool>>{
             {R"(is-octave="1")", true}, {R"(is-octave="OCT")", true}, {R"(is-octave="false")", false}, {"", false}})
    {
        ASSERT_TRUE(Build(head + attributes + params, {}, R"(<double name="OCT" value="1"/>)")) << Error();
        EXPECT_EQ(dynamic_cast<WithFaderRandomAndTooltip&>(Slider("T")).mIsOctave, octave) << attributes;
    }
    ExpectBuildError(head + R"(is-octave="yes")" + params, "Invalid argument for attribute is-octave");

    // Reversed: a locked draw stays locked, so no generated value is named.
    ASSERT_TRUE(Build(head + R"(reverse="1")" + params)) << Error();
    ISlider& slider = Slider("T");
    // Amount and deviation are set so that there is a generated value to name. An empty template
    // therefore means that the lock works, not that there was nothing to show.
    Set("Base", 0.5f);
    Set("Offset", 0.2f);
    Set("Result", 0.75f);
    // On a reversed view this 1 would read as 0. The lock has to be taken from the parameter's own
    // value.
    Set("Sw", 1.0f);
    slider.mouseEnter(MouseAt(slider, 5, 5));
    EXPECT_EQ(slider.mTooltipTemplate, "") << "locked";
    Set("Sw", 0.0f);
    // Changing the lock does not have to update the text by itself. The next mouse movement over
    // the slider does.
    slider.mouseMove(MouseAt(slider, 5, 6));
    EXPECT_NE(slider.mTooltipTemplate, "") << "unlocked";
    slider.mouseExit(MouseAt(slider, 5, 6));

    // A hover slot's hover recolours the handle as it does a plain fader's
    // (no random amount: both handles lie on the main value).
    ASSERT_TRUE(Build(head + params)) << Error();
    ISlider& plain = Slider("T");
    Set("Offset", 0.0f);
    // The place of the handle is asked from the slider and not calculated, so the two pictures are
    // compared at the same pixel whatever the value is.
    const juce::Point<int> handle = plain.GetMarkerBounds(plain.GetShownValue(), 10.0f).getCentre().roundToInt();
    EXPECT_EQ(sctest::Paint(plain, "random_tooltip_plain").getPixelAt(handle.x, handle.y).getARGB(), 0xFFFFFFFFu);
    plain.SetForcedHover(true);
    EXPECT_EQ(sctest::Paint(plain, "random_tooltip_hover").getPixelAt(handle.x, handle.y).getARGB(), 0xFF00FF00u);
}

TEST_F(SliderFeatureTest, GhostSpanAndModulationAmountAreDrawn)
{
    // Both bars are 200 pixels wide, so a value times 200 gives the column: 0.2 is at 40.
    ASSERT_TRUE(Build(R"(<softbar title="G" x="0" y="0" w="200" h="20" param="Main" type="ghost" horizontal="1"
                                  ghost-color="ff00ff00"/>
                         <softbar title="M" x="0" y="30" w="200" h="20" param="Second" type="modulation" horizontal="1"
                                  mod-color="ffff00ff"><multiple_params param="Amount" title="mod-amount"/></softbar>)"))
        << Error();
    Set("Main", 0.2f);
    EXPECT_NE(sctest::Paint(Slider("G"), "ghost_none").getPixelAt(100, 10).getARGB(), 0xFF00FF00u);
    // The value comes as the binding's ghost notification, as a parameter
    // controller sends it.
    IViewControlled& binding = Slider("G");
    // The ghost value is 0.8, column 160, so the span runs from 40 to 160. Column 100 lies inside
    // it and 190 outside.
    binding.SetGhostValue(Id("Main"), 0.8f);
    EXPECT_FLOAT_EQ(Slider("G").mGhostValue, 0.8f);
    const juce::Image ghost = sctest::Paint(Slider("G"), "ghost_span");
    EXPECT_EQ(ghost.getPixelAt(100, 10).getARGB(), 0xFF00FF00u);
    EXPECT_NE(ghost.getPixelAt(190, 10).getARGB(), 0xFF00FF00u);

    auto& modulation = dynamic_cast<WithModulationDisplay&>(Slider("M"));
    Set("Second", 0.2f);
    Set("Amount", 0.75f);
    // The same pixel is tested before and after the mode is switched on, so its colour can come
    // from the amount alone.
    EXPECT_NE(sctest::Paint(Slider("M"), "mod_off").getPixelAt(40 + 30, 10).getARGB(), 0xFFFF00FFu);
    // The amount 0.75 is signed as 2 x (0.75 - 0.5) = 0.5. From the value 0.2 it reaches to 0.7,
    // columns 40 to 140: column 70 is covered and 160 is not.
    modulation.SetModulationMode(true);
    const juce::Image on = sctest::Paint(Slider("M"), "mod_on");
    EXPECT_EQ(on.getPixelAt(70, 10).getARGB(), 0xFFFF00FFu) << "from the value over the signed amount";
    EXPECT_NE(on.getPixelAt(160, 10).getARGB(), 0xFFFF00FFu);
}

// -- What the binding says about resets and pending changes ------------------------------------------

TEST_F(SliderFeatureTest, ResetsAndSumsAskTheBinding)
{
    // Default 0.5; "Fixed" refuses resets.
    mModel.Add({"Fixed", "Fixed", {}, 0.5f, 0.2f, false});
    mModel.Add({"Free", "Free", {}, 0.5f, 0.2f});
    ASSERT_TRUE(Build(R"(<slider title="PF" x="0" y="0" w="20" h="200" param="Fixed"/>
                         <slider title="PO" x="0" y="0" w="20" h="200" param="Free"/>
                         <slider title="CF" x="0" y="0" w="20" h="200" param="Fixed" type="customreset"/>
                         <slider title="SF" x="0" y="0" w="20" h="200" param="Fixed" type="mapped_sensitivity"
                                 min-sensitivity="0.001" max-sensitivity="0.01" bipolar-sensitivity="1"/>
                         <slider title="SO" x="0" y="0" w="20" h="200" param="Free" type="mapped_sensitivity"
                                 min-sensitivity="0.001" max-sensitivity="0.01" bipolar-sensitivity="1"/>
                         <slider title="P" x="0" y="0" w="20" h="200" param="Result" type="parametersum"
                                 sum-offset-type="positive">
                           <multiple_params param="Base" title="sum-base"/>
                           <multiple_params param="Offset" title="sum-offset"/></slider>)"))
        << Error();
    // Double clicks: the plain reset and the custom one pass a parameter that refuses.
    for (const char* title : {"PF", "CF"})
    {
        Slider(title).mouseDoubleClick(MouseAt(Slider(title), 5, 5));
        EXPECT_FLOAT_EQ(Value("Fixed"), 0.2f) << title;
    }
    // This reset also brings "Free" to its default of 0.5, where the check on its sensitivity
    // below expects it.
    Slider("PO").mouseDoubleClick(MouseAt(Slider("PO"), 5, 5));
    EXPECT_FLOAT_EQ(Value("Free"), 0.5f);
    // Bipolar sensitivity measures from the default only where a reset to it
    // is allowed: at the default the minimum, else the value as it stands.
    Set("Fixed", 0.5f);
    // Both parameters are at 0.5. Without a reset the value counts as it stands: 0.001 + 0.5 x
    // 0.009 = 0.0055. With one, its distance from the default is 0, which leaves the minimum.
    EXPECT_NEAR(Slider("SF").GetEffectiveSensitivity(MouseAt(Slider("SF"), 5, 5), Id("Fixed")), 0.0055f, 1e-7f);
    EXPECT_NEAR(Slider("SO").GetEffectiveSensitivity(MouseAt(Slider("SO"), 5, 5), Id("Free")), 0.001f, 1e-7f);

    // While the plug-in applies a change of its own, a new base or result
    // leaves the stored offset alone; an offset still moves the result.
    Set("Base", 0.3f);
    Set("Offset", 0.2f);
    // Busy stands for a change that the plug-in makes itself, such as loading stored values. The
    // parameters then come one after another, and a sum worked out half way would overwrite an
    // offset that is already right.
    mModel.SetBusy(true);
    Set("Result", 0.9f);
    Set("Base", 0.1f);
    EXPECT_FLOAT_EQ(Value("Offset"), 0.2f);
    // The base is 0.1 by now, so the result becomes 0.1 + 0.3 = 0.4 although the model is still
    // busy.
    Set("Offset", 0.3f);
    EXPECT_NEAR(Value("Result"), 0.4f, 1e-5f);
    mModel.SetBusy(false);
    // No longer busy, the result moves the offset again: 0.9 - 0.1 = 0.8.
    Set("Result", 0.9f);
    EXPECT_NEAR(Value("Offset"), 0.8f, 1e-5f);
}

// -- Rows written through the attribute table --------------------------------------------------------

TEST_F(SliderFeatureTest, ImageAndTimeRowsWriteThroughTheTable)
{
    for (const auto& [name, colour] : {std::pair<const char*, juce::uint32>{"row_green.png", 0xFF00FF00u},
                                       std::pair<const char*, juce::uint32>{"row_blue.png", 0xFF0000FFu}})
    {
        juce::Image image(juce::Image::ARGB, 20, 6, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colour(colour));
        juce::File file((mFolder / name).string());
        // Needed for the same reason as with the handle images above: the stream would append to a
        // file that is already there.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    std::int64_t now = 1000000000;
    SetSliderClock([&now] { return now; });
    ASSERT_TRUE(Build(R"(<slider title="F" x="0" y="0" w="20" h="200" param="Main" type="fader"
                                 fader-image="row_green.png"/>
                         <softbar title="S" x="0" y="0" w="20" h="200" param="Main" type="switch">
                           <multiple_params param="Sw" title="Switch"/></softbar>
                         <slider title="A" x="0" y="0" w="20" h="20" param="Second" type="autofade"/>
                         <slider title="K" x="0" y="0" w="20" h="200" param="Amount" type="autofold" fader-size="10"
                                 fader-color="ff00ff00" fader-padding-width="8" fader-padding-fold-width="2"/>)"))
        << Error();
    // Writes through the row as a tool would that knows the attribute's name and nothing of the
    // slider's class. A missing row throws, because the calls after it would follow a null
    // pointer.
    const auto write = [](ISlider& ioSlider, const char* inRow, const AttributeValue& inValue) {
        const AttributeAccessor* row = ioSlider.GetAttributes().Find(inRow);
        if (row == nullptr)
            throw std::runtime_error(std::string("no row ") + inRow);
        EXPECT_NE(row->mFlags & AttributeAccessor::kWritable, 0u) << inRow;
        row->mSetter(ioSlider, inValue);
    };
    const auto read = [](ISlider& ioSlider, const char* inRow) {
        return ioSlider.GetAttributes().Find(inRow)->mGetter(ioSlider);
    };

    // Image rows name the component's image and load what is written.
    ISlider& fader = Slider("F");
    // At 1 the handle, 6 pixels high like its image, lies at the top. Row 3 shows its picture
    // before and after the change.
    Set("Main", 1.0f);
    EXPECT_EQ(sctest::Paint(fader, "fader_row_before").getPixelAt(10, 3).getARGB(), 0xFF00FF00u);
    write(fader, "fader-image", AttributeValue(std::string("row_blue.png")));
    EXPECT_NE(static_cast<std::string>(read(fader, "fader-image")).find("row_blue.png"), std::string::npos);
    EXPECT_EQ(sctest::Paint(fader, "fader_row_after").getPixelAt(10, 3).getARGB(), 0xFF0000FFu);
    // The image must be found before the old one is given up. The row and the picture would
    // otherwise disagree after a failed write.
    EXPECT_ANY_THROW(write(fader, "fader-image", AttributeValue(std::string("none.png"))));
    EXPECT_NE(static_cast<std::string>(read(fader, "fader-image")).find("row_blue.png"), std::string::npos)
        << "a text that names no image keeps the one there";
    ISlider& sw = Slider("S");
    EXPECT_EQ(static_cast<std::string>(read(sw, "switch-img")), "");
    write(sw, "switch-img", AttributeValue(std::string("row_green.png")));
    EXPECT_TRUE(sw.FindNamedImage("switch-img").isValid());

    // Fade times are unsigned: a negative count is refused and changes nothing.
    ISlider& fade = Slider("A");
    for (const char* row : {"fade-in-time-ms", "idle-time-ms", "fade-out-time-ms"})
    {
        EXPECT_EQ(fade.GetAttributes().Find(row)->mKind, AttributeKind::Unsigned) << row;
        EXPECT_ANY_THROW(write(fade, row, AttributeValue(-5)));
        // The same row takes a proper count after the refused one, and reading it back shows that
        // the value was stored.
        write(fade, row, AttributeValue(250u));
        EXPECT_EQ(static_cast<unsigned>(read(fade, row)), 250u) << row;
    }

    // The fold rows drive the next fold: a 100 ms animation to a padding of 5.
    auto& fold = dynamic_cast<WithAutoFoldFader&>(Slider("K"));
    EXPECT_EQ(Slider("K").GetAttributes().Find("fold-animation-duration-ms")->mKind, AttributeKind::Unsigned);
    write(Slider("K"), "fold-animation-duration-ms", AttributeValue(100u));
    write(Slider("K"), "fader-padding-fold-width", AttributeValue(5.0));
    // The slider is built folded. It is unfolded in full first, past the 100 ms, so that the fold
    // measured next starts from 8.
    fold.Fold(false);
    now += 150000000;
    fold.StepFold();
    EXPECT_EQ(fold.mPaddingWidth, 8);
    fold.Fold(true);
    now += 50000000; // half of 100 ms: eased 0.5
    fold.StepFold();
    EXPECT_EQ(fold.mPaddingWidth, 6); // 8 - 3 x 0.5 = 6.5, truncated
    now += 60000000;
    fold.StepFold();
    EXPECT_EQ(fold.mPaddingWidth, 5);
}

} // namespace
