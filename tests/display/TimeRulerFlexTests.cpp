// The time ruler's zoom arithmetic and ticks, the flex container's layouts
// (grow factors, hiding, space-evenly, adapted length, attribute errors), the
// parameter label's text and the spinner's turning.
#include "EnvelopeTestSupport.h"

#include "graphics/RenderContext.h"
#include "widgets/Flex.h"
#include "widgets/display/ParamLabel.h"
#include "widgets/display/TimeRuler.h"

#include <gtest/gtest.h>

#include <cmath>

using Vorlake::JuceVorlakeLib::ParamLabel;
using Vorlake::JuceVorlakeLib::Spinner;
using Vorlake::JuceVorlakeLib::TimeRuler;
using Vorlake::JuceVorlakeLib::DeclarativeUI::Flex;

namespace
{
using namespace envtest;

// The tests here share one pattern: Build takes an XML string, Get looks a widget up by its title,
// and a refused build is checked through Cause. Build and Get come from the base fixture; this
// class adds only the error trimming and a ready-made ruler.
class DisplayLayoutTest : public EnvelopeTest
{
protected:
    // The build error without the file part the builder puts before it.
    std::string Cause() const
    {
        // The cut is at the first " : ", and the 3 skips those three characters, so "gui.xml :
        // wrap: 'yes'" becomes "wrap: 'yes'". An error without the separator comes back whole, so
        // a failed comparison still shows the full text.
        const std::string error = Error();
        const std::size_t separator = error.find(" : ");
        return separator == std::string::npos ? error : error.substr(separator + 3);
    }
    // The ruler is exactly as wide as its 400-px box, so at zoom 1 it fills the box, and with
    // max_time 10 a second takes 40 px. The tests' numbers rest on this.
    TimeRuler& BuildRuler(const std::string& inAttributes)
    {
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot stand in a function that returns a reference. After a failed build the lookup
        // below therefore still runs.
        EXPECT_TRUE(Build(R"(<smartcomponent title="Box" x="0" y="0" w="400" h="60">)"
                          R"(<timeruler title="R" x="0" y="0" w="400" h="40" ruler_height="20" )" +
                          inAttributes + "/></smartcomponent>"))
            << Error();
        return Get<TimeRuler>("R");
    }
};

TEST_F(DisplayLayoutTest, TimeRulerCreationErrors)
{
    EXPECT_FALSE(Build(R"(<timeruler title="R" x="0" y="0" w="400" h="40" ruler_height="20"/>)"));
    EXPECT_EQ(Cause(), "Time Ruler - undefined max time value");
    EXPECT_FALSE(Build(R"(<timeruler title="R" x="0" y="0" w="400" h="40" max_time="10"/>)"));
    EXPECT_EQ(Cause(), "Time Ruler - undefined ruler height");
    // Both required attributes are present here, so the only thing left to refuse is the pair of
    // zoom limits given together.
    EXPECT_FALSE(Build(R"(<timeruler title="R" x="0" y="0" w="400" h="40" max_time="10" ruler_height="20" )"
                       R"(max-zoom-factor="4" min-time-interval="1"/>)"));
    EXPECT_EQ(Cause(), "TimeRuler 'R': max-zoom-factor and min-time-interval are mutually exclusive.");
}

TEST_F(DisplayLayoutTest, TimeRulerNewZoomTakesTheZoomWithoutEchoingIt)
{
    TimeRuler& ruler = BuildRuler(R"(max_time="10")");
    int emitted = 0;
    RegistryEntry entry;
    // The entry hands out the signal as a pointer inside a boost::any; the cast below has to name
    // the exact signature, since any_cast throws on any other type.
    ASSERT_TRUE(ruler.GetSignal("ZoomChanged", entry));
    // The scoped connection ends with the test body, so the lambda, which holds a reference to the
    // local counter, is not called after that counter is gone.
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(double, double)>*>(entry.mValue)->connect([&](double, double) { ++emitted; });
    // The two arguments are fractions of the whole length: how much is visible and where the view
    // starts. Half visible gives zoom 1 / 0.5 = 2 and width 800; a start of 0.25 gives x = -0.25 *
    // 800 = -200.
    sctest::CallSlot<void(double, double)>(ruler, "NewZoom", 0.5, 0.25);
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 2.0f);
    EXPECT_EQ(ruler.getWidth(), 800);
    EXPECT_EQ(ruler.getX(), -200);
    // Taking a zoom from outside must stay silent; otherwise two views that pass their zoom to
    // each other would keep answering back.
    EXPECT_EQ(emitted, 0);
    // Zooming never uncovers either end.
    sctest::CallSlot<void(double, double)>(ruler, "NewZoom", 0.5, 0.9);
    // A start of 0.9 would give x = -720 and a right edge at 80, leaving 320 px of the box empty.
    // The lowest x that still covers the box is 400 - 800 = -400.
    EXPECT_EQ(ruler.getX(), 400 - 800);
    // AutoZoom shows slightly more than the asked half, 0.525 of the length, hence a zoom of about
    // 1.905. Unlike NewZoom it emits ZoomChanged: the counter, still 0 after two NewZoom calls,
    // goes to 1.
    sctest::CallSlot<void(double)>(ruler, "AutoZoom", 0.5);
    EXPECT_NEAR(ruler.GetZoom(), 1.0f / 0.525f, 1e-5);
    EXPECT_EQ(emitted, 1);
}

TEST_F(DisplayLayoutTest, TimeRulerZoomLimitsAndTickIntervals)
{
    // The zoom limit is the length divided by the smallest interval: 10 / 0.1 = 100. It is worked
    // out again when the length changes, so a length of 20 gives 200.
    TimeRuler& ruler = BuildRuler(R"(max_time="10" min-time-interval="0.1")");
    EXPECT_EQ(ruler.GetMaxZoom(), 100);
    sctest::CallSlot<void(double)>(ruler, "SetMaxValue", 20.0);
    EXPECT_EQ(ruler.GetMaxZoom(), 200);
    // A request far beyond the limit is clamped to it rather than refused.
    ruler.ZoomBy(1000.0f);
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 200.0f);

    struct Case
    {
        std::string mLevels;
        std::vector<float> mIntervals;
    };
    // This is a copy, taken before the loop builds other rulers, so it does not depend on the
    // first ruler staying alive.
    const std::vector<float> defaults = ruler.GetTickIntervals();
    // Levels are separated by commas, and a space after one is accepted. A list with semicolons or
    // an empty one does not fail the build; the ruler then keeps its default intervals.
    const Case cases[] = {{"1,2.5, 10", {1.0f, 2.5f, 10.0f}}, {"1;2.5;10", defaults}, {"", defaults}};
    for (const Case& c : cases)
        EXPECT_EQ(BuildRuler(R"(max_time="10" specific-zoom-levels=")" + c.mLevels + "\"").GetTickIntervals(),
                  c.mIntervals)
            << c.mLevels;

    // 40 px a second and 60-px labels: ticks every second, labels every 5.
    const TimeRuler::TickSteps steps = TimeRuler::ChooseTickSteps(defaults, 40.0f, 60);
    // A tick each second is 40 px apart, too close for 60-px labels, so the labels need a larger
    // step than the ticks. At 5 seconds they are 200 px apart.
    EXPECT_FLOAT_EQ(steps.mTick, 1.0f);
    EXPECT_FLOAT_EQ(steps.mLabel, 5.0f);
    EXPECT_TRUE(steps.mLabelsOnLabelStepsOnly);
    // Labels carry only the decimals they need: no ".0" on whole seconds, and three places when
    // the value has them.
    EXPECT_EQ(TimeRuler::FormatTickLabel(5.0), "5");
    EXPECT_EQ(TimeRuler::FormatTickLabel(0.75), "0.75");
    EXPECT_EQ(TimeRuler::FormatTickLabel(0.125), "0.125");
}

TEST_F(DisplayLayoutTest, TimeRulerVerticalDragZoomsOnlyPastHalfTheBand)
{
    // Band 20 px of 40: a vertical move under 10 px does not zoom; the step
    // that passes it zooms by exactly 1, later steps by 1 % per pixel.
    TimeRuler& ruler = BuildRuler(R"(max_time="10")");
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    // In these calls the first pair is the current position and the last pair the point where the
    // button went down. That second pair stays at (100, 5) through the whole gesture.
    ruler.mouseDown(MouseEventAt(ruler, 100.0f, 5.0f, left, 100.0f, 5.0f));
    ruler.mouseDrag(MouseEventAt(ruler, 100.0f, 12.0f, left, 100.0f, 5.0f));
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 1.0f);
    // The pointer is now 12 px below the press, past the 10-px threshold. The factor of this step
    // is 1, so starting to zoom causes no jump.
    ruler.mouseDrag(MouseEventAt(ruler, 100.0f, 17.0f, left, 100.0f, 5.0f));
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 1.0f);
    ruler.mouseDrag(MouseEventAt(ruler, 100.0f, 27.0f, left, 100.0f, 5.0f));
    // The pointer went from y 17 to y 27, so the factor is 1 + 10 * 0.01 = 1.1. The 12 px moved
    // before that do not count.
    EXPECT_NEAR(ruler.GetZoom(), 1.1f, 1e-5);
    // The pressed point (x 100 of 400) stays where it was.
    EXPECT_EQ(ruler.getX(), -static_cast<int>(ruler.getWidth() * 0.25f - 100.0f));
    // A horizontal move scrolls, without uncovering the left end.
    ruler.mouseDrag(MouseEventAt(ruler, 160.0f, 27.0f, left, 100.0f, 5.0f));
    // The pointer moved 60 px to the right, which from x = -10 would give 50 and open a gap on the
    // left, so x stops at 0. The y is unchanged, so this step does not zoom.
    EXPECT_EQ(ruler.getX(), 0);
    ruler.mouseUp(MouseEventAt(ruler, 160.0f, 27.0f, left, 100.0f, 5.0f));
}

TEST_F(DisplayLayoutTest, FlexGrowFactorsShareTheLengthAndHidingRelaysAtOnce)
{
    ASSERT_TRUE(Build(R"(<flex-horizontal title="F" x="0" y="0" w="300" h="40">)"
                      R"(<smartcomponent title="A" x="0" y="0" w="10" h="40" flex="1"/>)"
                      R"(<smartcomponent title="B" x="0" y="0" w="10" h="40" flex="1"/>)"
                      R"(<smartcomponent title="C" x="0" y="0" w="10" h="40" flex="1"/>)"
                      R"(</flex-horizontal>)"))
        << Error();
    SmartComponent& a = Get<SmartComponent>("A");
    SmartComponent& b = Get<SmartComponent>("B");
    SmartComponent& c = Get<SmartComponent>("C");
    // Three equal grow factors split 300 px into 100 each, whatever the 10-px widths in the XML
    // say.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 0, 100, 40));
    EXPECT_EQ(b.getX(), 100);
    EXPECT_EQ(c.getX(), 200);
    // The bounds are read straight after the call, with no message loop in between, so the new
    // layout has to happen inside setVisible. The hidden child takes no share: 300 / 2 = 150 each.
    b.setVisible(false);
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 0, 150, 40));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(150, 0, 150, 40));
    b.setVisible(true);
    EXPECT_EQ(c.getX(), 200);
    // A child that grows re-lays its siblings as well.
    Get<Flex>("F").setSize(600, 40);
    EXPECT_EQ(c.getX(), 400);
}

// A new content scale lays the items out again at their scaled sizes.
TEST_F(DisplayLayoutTest, FlexItemsFollowANewContentScale)
{
    ASSERT_TRUE(Build(R"(<flex-horizontal title="F" x="0" y="0" w="300" h="40">)"
                      R"(<smartcomponent title="A" x="0" y="0" w="10" h="20"/>)"
                      R"(<smartcomponent title="B" x="0" y="0" w="30" h="20"/>)"
                      R"(</flex-horizontal>)"))
        << Error();
    Flex& flex = Get<Flex>("F");
    SmartComponent& b = Get<SmartComponent>("B");
    // Without a flex attribute the items keep their own widths and are packed from the start, so B
    // begins where A's 10 px end.
    ASSERT_EQ(b.getX(), 10);
    ASSERT_EQ(b.getWidth(), 30);
    Vorlake::JuceVorlakeLib::RenderContext context;
    context.SetScaleFactor(2.0f);
    flex.SetRenderContext(&context);
    // The call goes through a SmartComponent reference, so the name and its access are looked up
    // in the base class; an override in Flex would still be the one that runs.
    static_cast<SmartComponent&>(flex).NotifyScaleChanged();
    EXPECT_EQ(Get<SmartComponent>("A").getWidth(), 20);
    EXPECT_EQ(b.getX(), 20);
    EXPECT_EQ(b.getWidth(), 60);
    // The context is a local of this test while the widgets belong to the fixture and live longer,
    // so the flex must let go of the pointer before the body ends.
    flex.SetRenderContext(nullptr);
}

// A flex container resized after the build paints its background over its new
// size, not its XML size.
TEST_F(DisplayLayoutTest, AResizedFlexPaintsItsBackgroundAtItsNewSize)
{
    ASSERT_TRUE(Build(R"(<flex-horizontal title="F" x="0" y="0" w="100" h="40" bg-color="#FF2040">)"
                      R"(<smartcomponent title="A" x="0" y="0" w="10" h="40" flex="1"/>)"
                      R"(</flex-horizontal>)"))
        << Error();
    Flex& flex = Get<Flex>("F");
    flex.setSize(300, 60);
    // Child A grows over the whole container but has no background of its own, so the colour read
    // below comes from the flex.
    const juce::Image picture = sctest::Paint(flex, "flex_resized_background");
    // The first point lies inside the 100 x 40 of the XML and the second outside it in both
    // directions. The six-digit colour counts as opaque, hence the leading FF.
    EXPECT_EQ(picture.getPixelAt(50, 20).getARGB(), 0xFFFF2040u);
    EXPECT_EQ(picture.getPixelAt(250, 50).getARGB(), 0xFFFF2040u) << "outside the XML size";
}

TEST_F(DisplayLayoutTest, FlexJustificationsIncludingSpaceEvenly)
{
    struct Case
    {
        std::string mJustify;
        std::vector<int> mX;
    };
    // The items take 180 of 300 px, which leaves 120 to place. "space-between" splits it into two
    // gaps of 60; "space-evenly" splits it into four of 30, counting both ends, so the items start
    // at 30, 120 and 210.
    const Case cases[] = {
        {"flex-start", {0, 60, 120}},     {"flex-end", {120, 180, 240}},    {"center", {60, 120, 180}},
        {"space-between", {0, 120, 240}}, {"space-evenly", {30, 120, 210}},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Build(R"(<flex-horizontal title="F" x="0" y="0" w="300" h="40" horizontal-align=")" + c.mJustify +
                          R"(">)"
                          R"(<smartcomponent title="A" x="0" y="0" w="60" h="20"/>)"
                          R"(<smartcomponent title="B" x="0" y="0" w="60" h="20"/>)"
                          R"(<smartcomponent title="C" x="0" y="0" w="60" h="20"/>)"
                          R"(</flex-horizontal>)"))
            << Error();
        EXPECT_EQ(Get<SmartComponent>("A").getX(), c.mX[0]) << c.mJustify;
        EXPECT_EQ(Get<SmartComponent>("B").getX(), c.mX[1]) << c.mJustify;
        EXPECT_EQ(Get<SmartComponent>("C").getX(), c.mX[2]) << c.mJustify;
        // Justifying moves the items but must not stretch them.
        EXPECT_EQ(Get<SmartComponent>("C").getWidth(), 60) << c.mJustify;
    }
}

TEST_F(DisplayLayoutTest, FlexAdaptsItsLengthToItsChildren)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Box" x="0" y="0" w="300" h="300">)"
                      R"(<flex-vertical title="F" x="0" y="0" w="100" h="50" adapt-to-children-length="1">)"
                      R"(<smartcomponent title="A" x="0" y="0" w="100" h="30" flex-margin-bottom="5"/>)"
                      R"(<smartcomponent title="B" x="0" y="0" w="100" h="40"/>)"
                      R"(</flex-vertical></smartcomponent>)"))
        << Error();
    Flex& flex = Get<Flex>("F");
    EXPECT_TRUE(flex.IsLengthHeight());
    // A's bottom margin counts as length: B starts at 30 + 5 = 35.
    EXPECT_EQ(Get<SmartComponent>("B").getY(), 35);
    // The adapted length is the children's sum plus one pixel: 30 + 5 + 40 + 1 = 76. With both
    // children hidden only that pixel remains, so the height never reaches 0 here.
    EXPECT_EQ(flex.getHeight(), 76);
    Get<SmartComponent>("A").setVisible(false);
    Get<SmartComponent>("B").setVisible(false);
    EXPECT_EQ(flex.getHeight(), 1);
}

// The adapted length goes into the parent's record along that axis only: the
// parent's next relative layout keeps the container where it placed it.
TEST_F(DisplayLayoutTest, AnAdaptedLengthLeavesThePositionInTheParentsRecord)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Box" x="0" y="0" w="300" h="300">)"
                      R"(<flex-vertical title="F" x="150" y="30" w="100" h="50" adapt-to-children-length="1">)"
                      R"(<smartcomponent title="A" x="0" y="0" w="100" h="30"/>)"
                      R"(<smartcomponent title="B" x="0" y="0" w="100" h="10" visible="0"/>)"
                      R"(</flex-vertical></smartcomponent>)"))
        << Error();
    SmartComponent& box = Get<SmartComponent>("Box");
    Flex& flex = Get<Flex>("F");
    box.setSize(600, 600);
    // Read after the box has doubled in size, so these are the values the relative layout gave,
    // not those of the XML.
    const juce::Point<int> placed = flex.getPosition();
    const int width = flex.getWidth();
    // Showing B makes the flex adapt its height to 30 + 10 + 1 = 41 on its own, without the box
    // laying out.
    Get<SmartComponent>("B").setVisible(true);
    EXPECT_EQ(flex.getHeight(), 41);
    // This layout works from the box's records. Had the adapting step stored more than the height,
    // the container would move or change width here.
    box.LayoutChildren();
    EXPECT_EQ(flex.getPosition(), placed);
    EXPECT_EQ(flex.getWidth(), width);
}

// A flex that animates its adapted length, with a hidden second child.
constexpr const char* kAnimatedFlex =
    R"(<smartcomponent title="Box" x="0" y="0" w="300" h="300">)"
    R"(<flex-vertical title="F" x="0" y="0" w="100" h="50" adapt-to-children-length="1" )"
    R"(animate-resize="1" animation-duration="100" easing-type="Linear">)"
    R"(<smartcomponent title="A" x="0" y="0" w="100" h="30"/>)"
    R"(<smartcomponent title="B" x="0" y="0" w="100" h="40" visible="0"/>)"
    R"(</flex-vertical></smartcomponent>)";

TEST_F(DisplayLayoutTest, FlexAnimatesItsAdaptedLengthUntilAChildChanges)
{
    ASSERT_TRUE(Build(kAnimatedFlex)) << Error();
    Flex& flex = Get<Flex>("F");
    std::uint32_t now = 1000;
    // The animation reads its time from this clock, and the test calls timerCallback itself, so
    // each step is exact and does not depend on a running message loop.
    flex.SetClock([&] { return now; });
    // A child's change ends the running animation and lays out again, which
    // starts the next one from the current length (50 -> 71).
    Get<SmartComponent>("B").setVisible(true);
    ASSERT_TRUE(flex.IsAnimating());
    // Only the container's length is animated; the children take their final places at once.
    EXPECT_EQ(Get<SmartComponent>("B").getY(), 30);
    now = 1050;
    flex.timerCallback();
    // Halfway through the 100 ms a linear easing gives 50 + 21 * 0.5 = 60.5, which is cut to 60.
    // At 1100 the end value 71 is reached and the animation stops.
    EXPECT_EQ(flex.getHeight(), 60);
    EXPECT_TRUE(flex.IsAnimating());
    now = 1100;
    flex.timerCallback();
    EXPECT_EQ(flex.getHeight(), 71);
    EXPECT_FALSE(flex.IsAnimating());

    // Run-time "direction" 1 (row reversed) with "wrap" 1 adapts the width.
    const AttributesTable& table = flex.GetAttributes();
    for (const char* name : {"direction", "wrap"})
    {
        const AttributeAccessor* row = table.Find(name);
        // An ASSERT, because the row is dereferenced on the next line.
        ASSERT_NE(row, nullptr) << name;
        row->mSetter(flex, AttributeValue(1));
    }
    // In a row the length runs along the width, although the element was built as flex-vertical.
    EXPECT_FALSE(flex.IsLengthHeight());
    EXPECT_TRUE(flex.IsItemsFromEnd());
    EXPECT_EQ(flex.GetOrientationKey(), std::make_pair(1, 1));
}

// While the editor takes a new resolution, an animated flex lands at its new
// length at once: a zoom shows its final layout, not a 200 ms slide.
TEST_F(DisplayLayoutTest, FlexDoesNotAnimateDuringAResolutionChange)
{
    ASSERT_TRUE(Build(kAnimatedFlex)) << Error();
    Flex& flex = Get<Flex>("F");
    // The flag has to be set before the child changes, because the flex decides whether to animate
    // while it lays out.
    mRoot->SetInResolutionChange(true);
    Get<SmartComponent>("B").setVisible(true);
    EXPECT_FALSE(flex.IsAnimating());
    EXPECT_EQ(flex.getHeight(), 71);
    mRoot->SetInResolutionChange(false);
    Get<SmartComponent>("B").setVisible(false);
    EXPECT_TRUE(flex.IsAnimating()) << "outside a resolution change it animates again";
}

TEST_F(DisplayLayoutTest, FlexAttributeValuesOutsideTheirLists)
{
    struct Case
    {
        std::string mNode;
        std::string mError;
    };
    const Case cases[] = {
        {R"(<flex-horizontal title="F" x="0" y="0" w="10" h="10" horizontal-align="middle"/>)",
         "horizontal-align: 'middle' doesn't exist."},
        {R"(<flex-vertical title="F" x="0" y="0" w="10" h="10" vertical-align="top"/>)",
         "vertical-align: 'top' doesn't exist."},
        {R"(<flex-horizontal title="F" x="0" y="0" w="10" h="10" wrap="yes"/>)", "wrap: 'yes' doesn't exist."},
        {R"(<flex-horizontal title="F" x="0" y="0" w="10" h="10" align-items="space-around"/>)",
         "align-items: 'space-around' doesn't exist."},
    };
    // The error quotes the attribute and the refused value, so every case checks that the right
    // attribute was blamed.
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mNode)) << c.mNode;
        EXPECT_EQ(Cause(), c.mError);
    }
    // The other axis's attribute is not read.
    EXPECT_TRUE(Build(R"(<flex-horizontal title="F" x="0" y="0" w="10" h="10" vertical-align="top"/>)")) << Error();
}

TEST_F(DisplayLayoutTest, ParamLabelShowsTheTruncatedValueAndItsUnit)
{
    Add("Gain");
    ASSERT_TRUE(Build(R"(<param-label title="L" x="0" y="0" w="80" h="20" param="Gain" min-val="-12" max-val="12" )"
                      R"(unit="dB"/><param-label title="N" x="0" y="20" w="80" h="20" param="Gain" min-val="0" )"
                      R"(max-val="10"/>)"))
        << Error();
    struct Case
    {
        float mValue;
        const char* mLabel;
        const char* mPlain;
    };
    // The parameter's 0 to 1 value is mapped onto the label's range and then cut, not rounded:
    // 0.99 gives -12 + 24 * 0.99 = 11.76, shown as 11, and 9.9, shown as 9. Without a unit the
    // space after the number stays.
    const Case cases[] = {{0.5f, "0 dB", "5 "}, {0.99f, "11 dB", "9 "}, {1.0f, "12 dB", "10 "}, {0.0f, "-12 dB", "0 "}};
    for (const Case& c : cases)
    {
        Set("Gain", c.mValue);
        EXPECT_EQ(Get<ParamLabel>("L").GetText(), c.mLabel) << c.mValue;
        EXPECT_EQ(Get<ParamLabel>("N").GetText(), c.mPlain) << c.mValue;
    }
    EXPECT_FALSE(Build(R"(<param-label title="L" x="0" y="0" w="80" h="20" param="Gain" min-val="0"/>)"));
    EXPECT_EQ(Cause(), "Attribute (max-val) required not defined");
}

TEST_F(DisplayLayoutTest, SpinnerTurnsOnlyWhileSpinningAndShown)
{
    ASSERT_TRUE(Build(R"(<spinner title="S" x="0" y="0" w="20" h="20" period="2" text="*"/>)"
                      R"(<smartcomponent title="Hidden" x="30" y="0" w="20" h="20" visible="0">)"
                      R"(<spinner title="Inner" x="0" y="0" w="20" h="20" period="1"/></smartcomponent>)"))
        << Error();
    Spinner& spinner = Get<Spinner>("S");
    // One tick is 20 ms, so a period of 2 seconds takes 100 ticks and 25 of them make a quarter
    // turn, pi / 2.
    for (int i = 0; i < 25; ++i)
        spinner.timerCallback();
    EXPECT_NEAR(spinner.GetAngle(), 3.14159265f / 2.0f, 1e-4);
    // Stopping also puts the angle back to 0, so the next spin starts upright.
    sctest::CallSlot<void(int)>(spinner, "SetSpinning", 0);
    EXPECT_FALSE(spinner.isTimerRunning());
    EXPECT_FLOAT_EQ(spinner.GetAngle(), 0.0f);
    // Inner is visible itself, but its parent is hidden, and that is enough to keep its timer off.
    EXPECT_FALSE(Get<Spinner>("Inner").isTimerRunning());
    EXPECT_FALSE(Build(R"(<spinner title="S" x="0" y="0" w="20" h="20"/>)"));
    EXPECT_EQ(Cause(), "Attribute (period) required not defined");
}

} // namespace
