// The grain and trance-gate shape screens: the shape formulas at the points
// that show a wrong branch, the shape-order attribute, the margins and points
// of a computed shape, the vertical drag, and a frame rendered through a real
// OpenGL context and probed (PNG written beside the test program).
#include "EnvelopeTestSupport.h"
#include "GLHarness.h"

#include "widgets/ShapeScreens.h"

#include <gtest/gtest.h>

#include <cmath>

using Vorlake::JuceVorlakeLib::EnvelopeShapeScreen;
using Vorlake::JuceVorlakeLib::GrainShapeScreen;
using Vorlake::JuceVorlakeLib::TranceGateShapeScreen;
namespace Shapes = Vorlake::JuceVorlakeLib::ShapeFormulas;

namespace
{
using namespace envtest;

constexpr float kPi = 3.14159265f;

TEST(ShapeFormulas, GrainShapesAtTellingPoints)
{
    const float peakAtHalf = (0.5f - 0.001f) / 0.998f; // triangle peak l = 0.5
    struct Case
    {
        int mShape;
        float mParam;
        float mD;
        float mExpected;
    };
    const std::vector<Case> cases{
        {0, peakAtHalf, 0.5f, 1.0f},
        {0, peakAtHalf, 0.25f, 0.5f},
        {0, peakAtHalf, 0.75f, 0.5f},
        {1, 1.0f, 0.25f, 0.5f}, // trapezoid edge l = 0.5
        {1, 0.5f, 0.5f, 1.0f},
        {2, 1.0f, 0.0f, 0.0f}, // raised cosine from 0 ...
        {2, 1.0f, 0.25f, 0.5f},
        {2, 1.0f, 0.5f, 1.0f}, // ... to 1 at the middle
        {2, 1.0f, 0.75f, 0.5f},
        {3, 1.0f, 0.5f, 1.0f},
        {3, 1.0f, 0.75f, std::exp(-0.5f)}, // one standard deviation of 0.25
        {4, 0.0f, 0.5f, 1.0f},
        {4, 1.0f, 0.5f, 1.0f},
        {4, 0.0f, 0.75f, std::sin(kPi / 4.0f) / (kPi / 4.0f)},
        {4, 1.0f, 0.75f, 1.0f / (2.5f * kPi)},
        {4, 0.0f, 0.0f, 0.0f}, // tapered to nothing at the edges
        {5, 0.5f, 0.0f, 0.0f},
        {5, 0.5f, 1.0f, 1.0f},
        {6, 0.5f, 0.0f, 1.0f},
        {6, 0.5f, 1.0f, 0.0f},
        {7, 0.5f, 0.1f, 0.4f},
        {7, 0.5f, 0.25f, 1.0f},
        {7, 0.5f, 1.0f, 0.0f},
        {8, 0.5f, 0.9f, 0.4f},
        {8, 0.5f, 0.0f, 0.0f},
        {9, 0.5f, 0.5f, 0.0f},
        {-1, 0.5f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Shapes::Grain(c.mShape, c.mParam, c.mD), c.mExpected, 2e-4f)
            << "shape " << c.mShape << " P " << c.mParam << " d " << c.mD;
}

TEST(ShapeFormulas, TranceGateShapesAtTellingPoints)
{
    const float half = (0.5f - 0.001f) / 0.99f; // c = 0.5, k = 0: straight ramps
    for (float d : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
    {
        EXPECT_NEAR(Shapes::TranceGate(1, half, d, 0.0f, 100.0f), 1.0f - d, 1e-3f) << d;
        EXPECT_NEAR(Shapes::TranceGate(2, half, d, 0.0f, 100.0f), d, 1e-3f) << d;
    }
    // Away from k = 0 the ramps bend (the fall starts fast at P = 0).
    EXPECT_LT(Shapes::TranceGate(1, 0.0f, 0.5f, 0.0f, 100.0f), 0.1f);
    EXPECT_NEAR(Shapes::TranceGate(0, half, 0.5f, 0.0f, 100.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(Shapes::TranceGate(0, half, 0.75f, 0.0f, 100.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(Shapes::TranceGate(3, 0.0f, 0.25f, 0.0f, 100.0f), 0.5f, 1e-5f); // l = 0.5
    EXPECT_NEAR(Shapes::TranceGate(3, 1.0f, 0.05f, 0.0f, 100.0f), 0.5f, 1e-5f); // l = 0.1
    EXPECT_EQ(Shapes::TranceGate(3, 1.0f, 0.5f, 0.0f, 100.0f), 1.0f);
    // The pulse: 1 up to (0.75 P + 0.1) of the width, counted in columns.
    EXPECT_EQ(Shapes::TranceGate(4, 0.0f, 0.0f, 9.0f, 100.0f), 1.0f);
    EXPECT_EQ(Shapes::TranceGate(4, 0.0f, 0.0f, 10.0f, 100.0f), 0.0f);
    EXPECT_EQ(Shapes::TranceGate(4, 1.0f, 0.0f, 84.0f, 100.0f), 1.0f);
    EXPECT_EQ(Shapes::TranceGate(4, 1.0f, 0.0f, 85.0f, 100.0f), 0.0f);
    EXPECT_EQ(Shapes::TranceGate(5, 0.5f, 0.5f, 50.0f, 100.0f), 0.0f);
}

class ShapeScreenTest : public envtest::EnvelopeTest
{
protected:
    ShapeScreenTest()
    {
        Add("Type", 9);
        Add("Param", 0, 0.5f);
        Add("Cont", 0, 0.5f);
    }
    bool BuildScreen(const std::string& inTag, const std::string& inAttributes, int inWidth = 200, int inHeight = 100)
    {
        return Build("<" + inTag + " title=\"Shape\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) + "\" h=\"" +
                     std::to_string(inHeight) + "\" " + inAttributes + ">" +
                     R"(<multiple_params param="Type" title="env-type"/>)"
                     R"(<multiple_params param="Param" title="env-param"/>)"
                     R"(<multiple_params param="Cont" title="env-param-cont"/>)" +
                     "</" + inTag + ">");
    }
    template <typename Screen>
    Screen& BuildAs(const std::string& inTag, const std::string& inAttributes = "")
    {
        EXPECT_TRUE(BuildScreen(inTag, inAttributes)) << Error();
        return Get<Screen>("Shape");
    }
    static std::string Order(int inCount)
    {
        std::string text;
        for (int i = 0; i < inCount; ++i)
            text += (i > 0 ? "," : "") + std::to_string(i % 5);
        return "shape-order=\"" + text + "\"";
    }
    static float Step(int inIndex) { return static_cast<float>(inIndex) / 8.0f; }

    envtest::GLHarness mGL;
};

TEST_F(ShapeScreenTest, ShapeOrderIsLimitedToTheShapesOfTheScreen)
{
    struct Case
    {
        const char* mTag;
        int mCount;
        bool mAccepted;
        const char* mMessage;
    };
    const std::vector<Case> cases{
        {"grainshapescreen", 9, true, ""},
        {"grainshapescreen", 10, false,
         "[GrainShapeScreen] grainshapescreen should declare at most 9 shape indexes separated by ',' in the "
         "shape-order attribute"},
        {"trancegateshapescreen", 5, true, ""},
        {"trancegateshapescreen", 6, false,
         "[TranceGateShapeScreen] TranceGateShapeScreen should declare at most 5 shape indexes separated by ',' in "
         "the shape-order attribute"},
        {"trancegateshapescreen", 0, false, "TranceGateShapeScreen should declare at most 5"},
    };
    for (const Case& c : cases)
    {
        const std::string order = c.mCount == 0 ? "shape-order=\"\"" : Order(c.mCount);
        EXPECT_EQ(BuildScreen(c.mTag, order), c.mAccepted) << c.mTag << " " << c.mCount;
        if (!c.mAccepted)
        {
            EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
        }
    }
}

TEST_F(ShapeScreenTest, ShapeOrderMapsTheTypeAndTheSincGetsRoomBelow)
{
    auto& screen = BuildAs<GrainShapeScreen>("grainshapescreen", R"(shape-order="4,0")");
    EXPECT_EQ(screen.GetShapeOrder(), (std::vector<int>{4, 0}));
    Set("Type", Step(0));
    EXPECT_EQ(screen.GetShapeIndex(), 4);
    EXPECT_FLOAT_EQ(screen.GetYOffset(), 20.0f);
    EXPECT_FLOAT_EQ(screen.GetYRange(), 70.0f);
    Set("Type", Step(1));
    EXPECT_EQ(screen.GetShapeIndex(), 0);
    EXPECT_FLOAT_EQ(screen.GetYOffset(), 10.0f);
    EXPECT_FLOAT_EQ(screen.GetYRange(), 80.0f);
    // Past the order there is no shape: a flat line on the bottom margin.
    Set("Type", Step(5));
    EXPECT_EQ(screen.GetShapeIndex(), -1);
    screen.ComputeShape();
    for (const auto& point : screen.GetPoints())
        EXPECT_EQ(point.y, 10.0f);
}

TEST_F(ShapeScreenTest, ComputedShapeSpansTheWidthInsideItsInsets)
{
    auto& screen = BuildAs<TranceGateShapeScreen>("trancegateshapescreen");
    Set("Type", Step(3));
    Set("Param", 0.0f);
    EXPECT_TRUE(screen.IsDirty());
    screen.ComputeShape();
    EXPECT_FALSE(screen.IsDirty());
    EXPECT_FLOAT_EQ(screen.GetXStart(), 3.0f);
    EXPECT_FLOAT_EQ(screen.GetXWidth(), 194.0f);
    const auto& points = screen.GetPoints();
    ASSERT_EQ(points.size(), 201u);
    EXPECT_EQ(points[0].y, 10.0f);   // left of the inset
    EXPECT_EQ(points[200].y, 10.0f); // right of it
    EXPECT_NEAR(points[100].y, 90.0f, 1e-4f);
    // On the rise (l = 0.5): e = d / l at column 51.
    EXPECT_NEAR(points[51].y, 10.0f + 80.0f * (48.0f / 194.0f / 0.5f), 0.01f);

    // Exactly two insets wide, the one column inside has no width to divide
    // by: it stays on the bottom margin instead of becoming NaN.
    ASSERT_TRUE(BuildScreen("grainshapescreen", "", 6)) << Error();
    auto& narrow = Get<GrainShapeScreen>("Shape");
    ASSERT_EQ(narrow.GetXWidth(), 0.0f);
    narrow.ComputeShape();
    ASSERT_EQ(narrow.GetPoints().size(), 7u);
    for (const auto& point : narrow.GetPoints())
        EXPECT_EQ(point.y, 10.0f) << point.x;
}

TEST_F(ShapeScreenTest, InternalParametersAreFollowedAndDragged)
{
    // The plug-in's internal parameters read negative; the screen treats them
    // as any other.
    mInternalNames = {"Type", "Param", "Cont"};
    auto& screen = BuildAs<GrainShapeScreen>("grainshapescreen");
    Set("Type", Step(4));
    EXPECT_EQ(screen.GetShapeIndex(), 4);
    EXPECT_FLOAT_EQ(screen.GetYOffset(), 20.0f);
    Set("Param", 0.25f);
    EXPECT_EQ(screen.GetParam(), 0.25f);
    screen.mouseDown(MouseAt(screen, 50, 60, juce::ModifierKeys::leftButtonModifier));
    screen.mouseDrag(MouseEventAt(screen, 50, 0, juce::ModifierKeys::leftButtonModifier, 50, 60));
    EXPECT_NEAR(Value("Cont"), 0.6f, 1e-5f);
}

TEST_F(ShapeScreenTest, VerticalDragEditsTheDragTargetSilently)
{
    auto& screen = BuildAs<GrainShapeScreen>("grainshapescreen");
    std::vector<int> notified;
    mModel.AddChangeListener([&](int inId, float) { notified.push_back(inId); });
    screen.mouseDown(MouseAt(screen, 50, 60, juce::ModifierKeys::leftButtonModifier));
    screen.mouseDrag(MouseEventAt(screen, 50, 0, juce::ModifierKeys::leftButtonModifier, 50, 60));
    EXPECT_NEAR(Value("Cont"), 0.6f, 1e-5f);
    screen.mouseDrag(MouseEventAt(screen, 150, 0, juce::ModifierKeys::leftButtonModifier, 50, 60));
    EXPECT_NEAR(Value("Cont"), 0.6f, 1e-5f); // sideways changes nothing
    screen.mouseDrag(MouseEventAt(screen, 150, -1000, juce::ModifierKeys::leftButtonModifier, 50, 60));
    EXPECT_EQ(Value("Cont"), 1.0f);
    screen.mouseUp(MouseEventAt(screen, 150, -1000, juce::ModifierKeys::leftButtonModifier, 50, 60));
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(Value("Param"), 0.5f);
}

TEST_F(ShapeScreenTest, FrameDrawsTheOutlineOverAFadingFill)
{
    auto& screen = BuildAs<GrainShapeScreen>("grainshapescreen", R"(bg-color="FFFF0000")");
    Set("Type", Step(3));
    Set("Param", 1.0f);
    EXPECT_TRUE(screen.IsDirty());
    screen.SetRenderContext(&mGL.Context());
    const juce::Image frame = mGL.Render(screen, juce::Colours::black, "grain_shape_gaussian");
    EXPECT_FALSE(screen.IsDirty());
    auto isRed = [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };
    // The outline at the top of the bell (image rows count from the top).
    EXPECT_TRUE(isRed(frame.getPixelAt(100, 10))) << frame.getPixelAt(100, 10).toString();
    // The fill under it fades: stronger near the top than near the bottom.
    const juce::Colour high = frame.getPixelAt(100, 20);
    const juce::Colour low = frame.getPixelAt(100, 85);
    EXPECT_GT(high.getRed(), low.getRed() + 20) << high.toString() << " " << low.toString();
    EXPECT_LT(high.getRed(), 120);
    // Above the drawn range: background.
    EXPECT_EQ(frame.getPixelAt(100, 4).getRed(), 0);
    // The outline follows the bell down to the bottom margin at the insets.
    EXPECT_TRUE(isRed(frame.getPixelAt(1, 89))) << frame.getPixelAt(1, 89).toString();
    // The fill stays under the outline: high up on the flank, where the
    // gradient is strongest, the bell is far below and nothing is filled.
    ASSERT_GE(mGL.StencilBits(), 1);
    EXPECT_EQ(frame.getPixelAt(20, 20).getRed(), 0) << frame.getPixelAt(20, 20).toString();
    EXPECT_GT(frame.getPixelAt(100, 22).getRed(), 30) << "under the top of the bell";
}

TEST_F(ShapeScreenTest, FrameKeepsTheScreensOwnColourWhenDisabled)
{
    // The shape is drawn in the screen's own background colour, whatever
    // look the state would show.
    auto& screen = BuildAs<GrainShapeScreen>("grainshapescreen", R"(bg-color="FFFF0000" disable-bg-color="FF00FF00")");
    ASSERT_EQ(screen.GetLook(GrainShapeScreen::kDisabledLook).GetBackground().GetColour(), juce::Colour(0xFF00FF00u));
    Set("Type", Step(3));
    Set("Param", 1.0f);
    screen.setEnabled(false);
    screen.SetRenderContext(&mGL.Context());
    const juce::Image frame = mGL.Render(screen, juce::Colours::black, "grain_shape_disabled");
    const juce::Colour top = frame.getPixelAt(100, 10);
    EXPECT_GT(top.getRed(), 200) << top.toString();
    EXPECT_LT(top.getGreen(), 60) << top.toString();
}

TEST_F(ShapeScreenTest, TranceGateFillIsClippedToItsRamp)
{
    auto& screen = BuildAs<TranceGateShapeScreen>("trancegateshapescreen", R"(bg-color="FFFF0000")");
    Set("Type", Step(1));
    Set("Param", (0.5f - 0.001f) / 0.99f); // a straight fall from the top left to the bottom right
    ASSERT_EQ(screen.GetShapeIndex(), 1);
    screen.SetRenderContext(&mGL.Context());
    const juce::Image frame = mGL.Render(screen, juce::Colours::black, "trancegate_shape_fall");
    ASSERT_GE(mGL.StencilBits(), 1);
    // Under the ramp on the left the fill shows; on the right, at the same
    // height, the ramp has fallen below and the gradient is cut away.
    EXPECT_GT(frame.getPixelAt(40, 45).getRed(), 12) << frame.getPixelAt(40, 45).toString();
    EXPECT_EQ(frame.getPixelAt(150, 30).getRed(), 0) << frame.getPixelAt(150, 30).toString();
}

} // namespace
