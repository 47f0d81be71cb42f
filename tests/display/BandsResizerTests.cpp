// The circular bands viewer's geometry and creation rule, and the window
// resizer buttons growing and shrinking the editor's view.
#include "EnvelopeTestSupport.h"
#include "GLHarness.h"

#include "widgets/display/CircularBandsViewer.h"
#include "widgets/display/WindowResizerButton.h"

#include <gtest/gtest.h>

#include <cmath>

using Vorlake::JuceVorlakeLib::CircularBandsViewer;
using Vorlake::JuceVorlakeLib::WindowResizerButton;
using Vorlake::JuceVorlakeLib::WindowResizerButtonControlled;

namespace
{
using namespace envtest;

// Builds circular bands viewers and resizer buttons from GUI XML on the fixture's parameter model,
// then checks what they compute, draw and do to the root view. The viewer is looked at in three
// ways: the values it takes from its parameters, the curve BuildGeometry returns as plain numbers,
// and pixels read back from an OpenGL render. The resizer tests compare the root's size before and
// after a toggle.
class BandsResizerTest : public EnvelopeTest
{
};

// Three refusals, for a count that is too low, negative or missing, come before a build with four
// bands, the smallest count accepted.
TEST_F(BandsResizerTest, CircularBandsNeedFourBands)
{
    for (const char* bands : {"3", "-1"})
    {
        EXPECT_FALSE(Build(std::string(R"(<circular-bands-view title="C" x="0" y="0" w="100" h="100" nb-bands=")") +
                           bands + "\"/>"));
        EXPECT_NE(Error().find("C: You must have at least 4 bands"), std::string::npos) << Error();
    }
    EXPECT_FALSE(Build(R"(<circular-bands-view title="C" x="0" y="0" w="100" h="100"/>)"));
    EXPECT_NE(Error().find("C: You must have at least 4 bands"), std::string::npos);
    for (int i = 0; i < 4; ++i)
        Add("B" + std::to_string(i), 0, 0.25f * static_cast<float>(i));
    // The count may be an expression: "2*2" gives 4 and so reaches the minimum.
    ASSERT_TRUE(Build(R"(<circular-bands-view title="C" x="0" y="0" w="100" h="100" nb-bands="2*2">)"
                      R"(<multiple_params param="B0" title="Band0"/><multiple_params param="B1" title="Band1"/>)"
                      R"(<multiple_params param="B2" title="Band2"/><multiple_params param="B3" title="Band3"/>)"
                      R"(</circular-bands-view>)"))
        << Error();
    // The viewer holds the parameters' values right after the build, in the order of the child
    // nodes.
    EXPECT_EQ(Get<CircularBandsViewer>("C").GetValues(), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    Set("B0", 1.0f);
    EXPECT_FLOAT_EQ(Get<CircularBandsViewer>("C").GetValues()[0], 1.0f);
}

// Six equal values must put the whole curve at one distance from (150, 100), the centre of a 300
// by 200 area. The smaller side, 200, sets the scale.
TEST_F(BandsResizerTest, EqualBandsMakeACircleAndTheMeanSetsTheGlow)
{
    struct Case
    {
        float mValue;
        float mRadius; // of min(w, h) = 200
        float mLevel;
    };
    // The radius is linear in the value: 0.5 gives 0.035 + 0.5 * 0.425 = 0.2475 of the smaller
    // side, or 49.5 here. The level is not: 0.5 gives 0.875, which is 1 minus 0.5 cubed.
    const Case cases[] = {
        {0.0f, 0.035f * 200.0f, 0.0f}, {1.0f, 0.46f * 200.0f, 1.0f}, {0.5f, 0.2475f * 200.0f, 0.875f}};
    for (const Case& c : cases)
    {
        const CircularBandsViewer::Geometry geometry =
            CircularBandsViewer::BuildGeometry(std::vector<float>(6, c.mValue), 300.0f, 200.0f, 2.0f);
        // Twenty points for each of the six bands and one more make 121. This ends the test on
        // failure, since an empty curve would let the loop below pass without checking anything.
        ASSERT_EQ(geometry.mCurve.size(), 6u * 20u + 1u);
        for (const juce::Point<float>& point : geometry.mCurve)
            EXPECT_NEAR(point.getDistanceFrom({150.0f, 100.0f}), c.mRadius, c.mRadius * 0.001f + 1e-4f);
        EXPECT_NEAR(geometry.mLevel, c.mLevel, 1e-6);
        EXPECT_FALSE(geometry.mOutline.empty());
    }
}

TEST_F(BandsResizerTest, FullBandsGlowInsideTheirOutline)
{
    for (int i = 0; i < 4; ++i)
        Add("B" + std::to_string(i), 0, 1.0f);
    ASSERT_TRUE(Build(R"(<circular-bands-view title="C" x="0" y="0" w="100" h="100" nb-bands="4" )"
                      R"(curve-color="FFFF0000"><multiple_params param="B0" title="Band0"/>)"
                      R"(<multiple_params param="B1" title="Band1"/><multiple_params param="B2" title="Band2"/>)"
                      R"(<multiple_params param="B3" title="Band3"/></circular-bands-view>)"))
        << Error();
    auto& viewer = Get<CircularBandsViewer>("C");
    envtest::GLHarness gl;
    viewer.SetRenderContext(&gl.Context());
    // At value 1 in a 100 by 100 area the radius is 0.46 * 100 = 46 around (50, 50), so the
    // outline crosses the middle row at x = 96.
    const juce::Image image = gl.Render(viewer, juce::Colours::black, "circular_bands_opengl");
    // The outline at radius 46, the glow brighter towards the rim, nothing
    // outside the curve.
    EXPECT_GT(image.getPixelAt(50 + 46, 50).getRed(), 200);
    const int centre = image.getPixelAt(50, 50).getRed();
    // Radius 38 is 8 pixels inside the outline, so this sample measures the glow and not the line.
    const int nearRim = image.getPixelAt(50 + 38, 50).getRed();
    EXPECT_GT(centre, 10);
    EXPECT_GT(nearRim, centre + 80);
    EXPECT_EQ(image.getPixelAt(2, 2).getARGB(), 0xFF000000u);
    // The harness is local to the test, so the viewer has to let go of its context before that
    // context is destroyed.
    viewer.SetRenderContext(nullptr);
}

// Two long bands and two short ones make a concave curve: the glow fills the
// curve only, not the disc around it.
TEST_F(BandsResizerTest, UnevenBandsGlowOnlyInsideTheirCurve)
{
    // In this 100 by 100 area a value of 1 reaches a radius of 46 and a value of 0 just 3.5.
    const float values[] = {1.0f, 0.0f, 1.0f, 0.0f};
    std::string params;
    for (int i = 0; i < 4; ++i)
    {
        Add("B" + std::to_string(i), 0, values[i]);
        params += "<multiple_params param=\"B" + std::to_string(i) + "\" title=\"Band" + std::to_string(i) + "\"/>";
    }
    ASSERT_TRUE(Build(R"(<circular-bands-view title="C" x="0" y="0" w="100" h="100" nb-bands="4" )"
                      R"(curve-color="FFFF0000">)" +
                      params + "</circular-bands-view>"))
        << Error();
    auto& viewer = Get<CircularBandsViewer>("C");
    envtest::GLHarness gl;
    viewer.SetRenderContext(&gl.Context());
    const juce::Image image = gl.Render(viewer, juce::Colours::black, "circular_bands_uneven_opengl");
    viewer.SetRenderContext(nullptr);
    // Bands 0 and 2 lie on one diagonal, 1 and 3 on the other; which one is
    // which depends on the image's vertical direction, so ask for exactly one.
    const auto red = [&](int inX, int inY) { return image.getPixelAt(inX, inY).getRed(); };
    // An offset of 21 pixels in both x and y is about 30 pixels from the centre: inside a long
    // band, far outside a short one. Keeping the lower reading of two opposite pixels means a
    // diagonal counts as lit only when both its ends are.
    const int a = std::min(red(50 + 21, 50 - 21), red(50 - 21, 50 + 21));
    const int b = std::min(red(50 + 21, 50 + 21), red(50 - 21, 50 - 21));
    EXPECT_GT(std::max(a, b), 40) << "inside the long bands";
    EXPECT_EQ(std::min(a, b), 0) << "outside the short bands";
    // Between the bands, on the axes, the curve passes well inside the disc.
    for (const auto& [x, y] : {std::pair{50, 4}, {50, 96}, {4, 50}, {96, 50}})
        EXPECT_EQ(red(x, y), 0) << x << "," << y;
}

TEST_F(BandsResizerTest, ResizerGrowsTheViewAndGivesTheSizeBack)
{
    Add("Unfold", 2);
    ASSERT_TRUE(Build(R"(<windowresizerbutton title="R" x="0" y="0" w="40" h="20" toggle="1" width-resize="10" )"
                      R"(height-resize="100"/><windowresizerbutton title="Z" x="50" y="0" w="40" h="20" toggle="1"/>)"
                      R"(<windowresizerbuttoncontrolled title="P" x="100" y="0" w="40" h="20" param="Unfold" )"
                      R"(toggle="1" height-resize="50"/>)",
                      400, 300))
        << Error();
    auto& resizer = Get<WindowResizerButton>("R");
    // Switching on adds the button's own amounts to the root: 400 + 10 = 410 wide and 300 + 100 =
    // 400 high.
    resizer.SetToggleState(true);
    EXPECT_EQ(mRoot->getWidth(), 410);
    EXPECT_EQ(mRoot->getHeight(), 400);
    resizer.SetToggleState(false);
    EXPECT_EQ(mRoot->getBounds().getWidth(), 400);
    EXPECT_EQ(mRoot->getHeight(), 300);
    // Z has neither resize attribute, so switching it on leaves the height alone.
    Get<WindowResizerButton>("Z").SetToggleState(true);
    EXPECT_EQ(mRoot->getHeight(), 300);
    // The bound button follows its parameter.
    Set("Unfold", 1.0f);
    EXPECT_TRUE(Get<WindowResizerButtonControlled>("P").GetToggleState());
    EXPECT_EQ(mRoot->getHeight(), 350);
}

// The bound resizer is completed like any bound button: icon, switch and the
// parameter options of its node.
TEST_F(BandsResizerTest, BoundResizerTakesTheBoundButtonAttributes)
{
    Add("Unfold", 2);
    ASSERT_TRUE(
        Build(R"(<windowresizerbuttoncontrolled title="P" x="0" y="0" w="40" h="20" param="Unfold" )"
              R"(toggle="1" is-icon="1" icon-text="A" icon-font="DejaVu Sans" switch="1" param-tooltip-name="Tip"/>)",
              400, 300))
        << Error();
    auto& button = Get<WindowResizerButtonControlled>("P");
    EXPECT_TRUE(button.GetIcon().mIsIcon);
    EXPECT_TRUE(button.GetSwitch().mOn);
    // The tooltip name comes from the XML attribute, not from the parameter's name, Unfold.
    EXPECT_EQ(button.mTooltipName, "Tip");
}

TEST_F(BandsResizerTest, ResizerWithoutAViewWaitsForOne)
{
    ASSERT_TRUE(Build("", 400, 300)) << Error();
    // Created without a parent, the button has no view to resize. Its amounts are 0 in width and
    // 40 in height.
    WindowResizerButton orphan("Orphan", true, 0, 40);
    orphan.SetToggleState(true);
    // The toggle and this call both ask for growth, yet it is applied once: the height ends at 340
    // and not at 380.
    orphan.Resize(true);
    EXPECT_TRUE(orphan.IsPending());
    EXPECT_TRUE(orphan.isTimerRunning());
    mRoot->addChildComponent(orphan);
    // Calling the callback by hand spares the test a wait for the timer. The button now has a
    // parent, so the pending resize goes through.
    orphan.timerCallback();
    EXPECT_FALSE(orphan.IsPending());
    EXPECT_EQ(mRoot->getHeight(), 340);
    mRoot->removeChildComponent(&orphan);
}

} // namespace
