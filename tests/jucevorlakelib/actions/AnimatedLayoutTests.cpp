// The animated layouts built from GUI XML and stepped on a stepped clock.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "SnapshotPng.h"

#include "actions/AnimatedLayout.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::AnimatedLayout;
using Vorlake::JuceVorlakeLib::ComponentAnimator;
using Vorlake::JuceVorlakeLib::Layout;
using Vorlake::JuceVorlakeLib::MovingLayout;
using Vorlake::JuceVorlakeLib::RegisterLayoutActions;

class AnimatedLayoutTest : public UIBuilderTest
{
protected:
    AnimatedLayoutTest() { RegisterLayoutActions(); }

    static std::string Box(const std::string& inTitle, int inX, int inY, int inW, int inH,
                           const std::string& inExtra = {})
    {
        return "<smartcomponent title=\"" + inTitle + "\" x=\"" + std::to_string(inX) + "\" y=\"" +
               std::to_string(inY) + "\" w=\"" + std::to_string(inW) + "\" h=\"" + std::to_string(inH) + "\" " +
               inExtra + "/>";
    }
    // A vertical animated layout of three 40-pixel children in C.
    bool BuildStack(const std::string& inTiming, const std::string& inLayoutAttributes = {},
                    const std::string& inExtraActions = {})
    {
        NewRoot();
        const bool built =
            Build("<components x=\"0\" y=\"0\"><smartcomponent title=\"C\" x=\"0\" y=\"0\" w=\"100\" h=\"300\">" +
                  Box("A", 0, 0, 100, 40, R"(bg-color="#FF0000")") + Box("B", 0, 0, 100, 40, R"(bg-color="#00FF00")") +
                  Box("D", 0, 0, 100, 40, R"(bg-color="#0000FF")") + "</smartcomponent>" + Box("X", 0, 400, 10, 10) +
                  "</components><actions>" + inExtraActions + R"(<animated-layout title="L" component="C" )" +
                  inLayoutAttributes + R"(><smartcomponent title="A"/><smartcomponent title="B"/>
                  <smartcomponent title="D" )" +
                  inTiming + "/></animated-layout></actions>");
        if (built)
            Moving().SetClock([this] { return mNow; });
        return built;
    }
    MovingLayout& Moving(const std::string& inTitle = "L")
    {
        return dynamic_cast<MovingLayout&>(*mBuilder->FindComponentListener(inTitle));
    }
    // Advances the clock by inMs and runs one timer step.
    void StepBy(int inMs, const std::string& inTitle = "L")
    {
        mNow += static_cast<std::int64_t>(inMs) * 1'000'000;
        Moving(inTitle).Step();
    }
    // Steps until the motion is over; returns the number of steps.
    int Finish(const std::string& inTitle = "L")
    {
        int steps = 0;
        while (Moving(inTitle).IsMoving() && steps < 1000)
        {
            StepBy(std::max(1, Moving(inTitle).GetInterval()), inTitle);
            ++steps;
        }
        return steps;
    }

    std::int64_t mNow = 5'000'000'000;
};

TEST_F(AnimatedLayoutTest, ChildrenGlideToTheirNewPlaces)
{
    ASSERT_TRUE(BuildStack(R"(time-ms="200" nb-step="4")")) << Error();
    EXPECT_EQ(Moving().GetDuration(), 200);
    EXPECT_EQ(Moving().GetSteps(), 4);
    SmartComponent& container = Get("C");
    ASSERT_EQ(container.getHeight(), 120);
    ASSERT_EQ(Get("D").getY(), 80);

    // Hiding the middle child: the last one glides up, the container keeps
    // its size until the motion is over.
    Get("B").setVisible(false);
    EXPECT_TRUE(Moving().IsMoving());
    EXPECT_EQ(Get("D").getY(), 80);
    EXPECT_EQ(container.getHeight(), 120);
    EXPECT_EQ(Moving().GetDeferredSize(), juce::Point<int>(100, 80));
    StepBy(0);
    // The timer keeps the period the move started it with (0 ms, which the
    // toolkit runs at 1 ms): the glide follows the clock, not the ticks.
    EXPECT_EQ(Moving().GetInterval(), 1);
    StepBy(100);
    EXPECT_EQ(Get("D").getY(), 60);
    EXPECT_EQ(container.getHeight(), 120);
    StepBy(150);
    EXPECT_EQ(Get("D").getY(), 40);
    EXPECT_FALSE(Moving().IsMoving());
    EXPECT_EQ(container.getHeight(), 80);
    EXPECT_EQ(Get("A").getY(), 0);

    // Showing it again: the shown child is placed at once (it was hidden),
    // the one after it glides down, the growing container grows at once.
    Get("B").setVisible(true);
    EXPECT_EQ(Get("B").getY(), 40);
    EXPECT_EQ(container.getHeight(), 120);
    EXPECT_EQ(Get("D").getY(), 40);
    EXPECT_GT(Finish(), 1);
    EXPECT_EQ(Get("D").getY(), 80);
}

TEST_F(AnimatedLayoutTest, ASizeAppliedAtOnceDropsTheShrinkWaitingForTheMotion)
{
    ASSERT_TRUE(BuildStack(R"(time-ms="200" nb-step="4")")) << Error();
    Get("B").setVisible(false);
    StepBy(0);
    StepBy(50);
    // Shown again before the first motion ended: the old shrink to 80 must
    // not come back when the moves finish.
    Get("B").setVisible(true);
    EXPECT_EQ(Get("C").getHeight(), 120);
    Finish();
    EXPECT_EQ(Get("C").getHeight(), 120);
    EXPECT_EQ(Get("B").getY(), 40);
    EXPECT_EQ(Get("D").getY(), 80);
}

TEST_F(AnimatedLayoutTest, NoDurationOrNoStepEndsAtOnceInTheFinalState)
{
    for (const char* timing : {R"(time-ms="0" nb-step="4")", R"(time-ms="200" nb-step="0")",
                               R"(time-ms="fast" nb-step="4")", R"(time-ms="200" nb-step="-3")"})
    {
        SCOPED_TRACE(timing);
        ASSERT_TRUE(BuildStack(timing)) << Error();
        Get("B").setVisible(false);
        EXPECT_FALSE(Moving().IsMoving());
        EXPECT_TRUE(Moving().GetMoves().empty());
        EXPECT_EQ(Get("D").getY(), 40);
        EXPECT_EQ(Get("C").getHeight(), 80);
        Get("B").setVisible(true);
        EXPECT_EQ(Get("D").getY(), 80);
        EXPECT_EQ(Get("C").getHeight(), 120);
    }
}

TEST_F(AnimatedLayoutTest, UnderATabGroupAHiddenChildLeavesWithTheMotion)
{
    ASSERT_TRUE(BuildStack(R"(time-ms="200" nb-step="4")", R"(tabbed-group="G")",
                           R"(<tabbed_group title="G"><controller component="X"/></tabbed_group>)"))
        << Error();
    // The hide waits: the group's page change re-places the layout.
    Get("B").setVisible(false);
    EXPECT_TRUE(Get("B").isVisible());
    EXPECT_FALSE(Moving().IsMoving());
    Moving().ResizeLayout(&Get("B"));
    EXPECT_TRUE(Moving().IsMoving());
    StepBy(0);
    StepBy(100);
    EXPECT_TRUE(Get("B").isVisible());
    Finish();
    EXPECT_FALSE(Get("B").isVisible());
    EXPECT_EQ(Get("D").getY(), 40);

    // A hide whose re-placement moves nothing is not held for ever.
    Get("D").setVisible(false);
    EXPECT_TRUE(Get("D").isVisible());
    Moving().ResizeLayout(&Get("D"));
    EXPECT_FALSE(Moving().IsMoving());
    EXPECT_FALSE(Get("D").isVisible());
}

TEST_F(AnimatedLayoutTest, MidGlidePixelsShowTheMovingChild)
{
    ASSERT_TRUE(BuildStack(R"(time-ms="200" nb-step="4")")) << Error();
    Get("B").setVisible(false);
    StepBy(0);
    StepBy(100);
    ASSERT_EQ(Get("D").getY(), 60);
    const juce::Image image = actiontest::SnapshotToPng(*mRoot, {0, 0, 100, 130}, "animated_layout_mid_glide.png");
    // A on top, the gap B left showing the editor's background, D halfway up
    // and its trail clear again (the container below is bare too).
    const juce::Colour background = image.getPixelAt(50, 125);
    EXPECT_EQ(image.getPixelAt(50, 20), juce::Colour(0xFFFF0000));
    EXPECT_EQ(image.getPixelAt(50, 50), background);
    EXPECT_EQ(image.getPixelAt(50, 61), juce::Colour(0xFF0000FF));
    EXPECT_EQ(image.getPixelAt(50, 99), juce::Colour(0xFF0000FF));
    EXPECT_EQ(image.getPixelAt(50, 105), background);
    EXPECT_NE(background, juce::Colour(0xFF0000FF));
}

class ComponentAnimatorTest : public AnimatedLayoutTest
{
protected:
    // A 200 x 100 container holding K (20 x 20 at inX, inY) and M.
    bool BuildAnimator(int inX, int inY, const std::string& inKeys)
    {
        NewRoot();
        const bool built =
            Build("<components x=\"0\" y=\"0\"><smartcomponent title=\"C\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">" +
                  Box("K", inX, inY, 20, 20) + Box("M", 0, 0, 30, 30) +
                  R"(</smartcomponent></components><actions><component-animator title="N" component="C"
                  fixed-width="1" fixed-height="1"><smartcomponent title="K" time-ms="500" nb-step="10" )" +
                  inKeys + R"(/><smartcomponent title="M"/></component-animator></actions>)");
        if (built)
            Moving("N").SetClock([this] { return mNow; });
        return built;
    }
    void Animate()
    {
        RegistryEntry entry;
        ASSERT_TRUE(Moving("N").GetSlot("animate", entry));
        boost::any_cast<SlotFunction<void()>>(entry.mValue)();
    }
    static constexpr const char* kKeys =
        R"(initial-pos-x="0.1" initial-pos-y="0.1" final-pos-x="0.5" final-pos-y="0.5")";
};

TEST_F(ComponentAnimatorTest, KeyPositionsGoBackAndForthAndASecondCallTurnsBack)
{
    ASSERT_TRUE(BuildAnimator(20, 10, kKeys)) << Error();
    auto& animator = dynamic_cast<ComponentAnimator&>(Moving("N"));
    EXPECT_EQ(Get("K").GetScaleMode(), SmartComponent::kProportional);
    ASSERT_EQ(animator.GetKeyPositions().count("K"), 1u);
    EXPECT_EQ(Get("C").getBounds(), juce::Rectangle<int>(0, 0, 200, 100));

    Animate();
    StepBy(0, "N");
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(20, 10));
    StepBy(100, "N");
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(36, 18));
    // A second call while K moves sends it back from where it is, over the
    // time it has already travelled.
    Animate();
    StepBy(0, "N");
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(36, 18));
    StepBy(50, "N");
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(28, 14));
    Finish("N");
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(20, 10));

    // From the initial point the next call goes all the way to the final one.
    Animate();
    Finish("N");
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(100, 50));
    // And from there back.
    Animate();
    Finish("N");
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(20, 10));
}

TEST_F(ComponentAnimatorTest, TheInitialPointCountsWithinTenPixels)
{
    const struct
    {
        int mX;
        int mY;
        juce::Point<int> mFirst;
        juce::Point<int> mLast;
    } cases[] = {
        {30, 20, {20, 10}, {100, 50}}, // 10 pixels off on both axes: at the initial point
        {31, 10, {100, 50}, {20, 10}}, // 11 pixels off: put at the final point, back to the initial one
        {20, 21, {100, 50}, {20, 10}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mX << "," << c.mY);
        ASSERT_TRUE(BuildAnimator(c.mX, c.mY, kKeys)) << Error();
        Animate();
        StepBy(0, "N");
        EXPECT_EQ(Get("K").getPosition(), c.mFirst);
        Finish("N");
        EXPECT_EQ(Get("K").getPosition(), c.mLast);
    }
}

TEST_F(ComponentAnimatorTest, ChildrenWithoutTimingGlideToTheirStackedPlaces)
{
    // K's element carries timing but no key attributes: its keys are all 0.
    ASSERT_TRUE(BuildAnimator(50, 60, "")) << Error();
    Get("M").setTopLeftPosition(70, 0);
    // Nothing moves before "animate".
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(50, 60));
    Animate();
    EXPECT_TRUE(Moving("N").IsMoving());
    Finish("N");
    EXPECT_EQ(Get("K").getPosition(), juce::Point<int>(0, 0));
    // M keeps its x and takes its place below K.
    EXPECT_EQ(Get("M").getPosition(), juce::Point<int>(70, 20));
    // Everything already there: nothing to move.
    Animate();
    EXPECT_FALSE(Moving("N").IsMoving());
}

// A nested actions section starts the list of layouts again: a layout
// declared before it is no longer listed.
TEST_F(AnimatedLayoutTest, ANestedActionsSectionListsOnlyItsOwnLayouts)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><smartcomponent title="X" x="0" y="0" w="10" h="10"/></components>
        <actions><layout title="P" component="X"/><actions><layout title="Q" component="X"/></actions></actions>)"))
        << Error();
    EXPECT_EQ(mBuilder->GetLayouts(),
              std::vector<Layout*>{dynamic_cast<Layout*>(mBuilder->FindComponentListener("Q"))});
    EXPECT_NE(mBuilder->FindComponentListener("P"), nullptr);
}

TEST_F(ComponentAnimatorTest, TheBuilderListsLayoutsInOrderButNoAnimator)
{
    ASSERT_TRUE(BuildStack("", "", R"(<layout title="P" component="X"/>)")) << Error();
    const auto* plain = dynamic_cast<Layout*>(mBuilder->FindComponentListener("P"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(mBuilder->GetLayouts(), (std::vector<Layout*>{const_cast<Layout*>(plain), &Moving("L")}));
    ASSERT_TRUE(BuildAnimator(20, 10, kKeys)) << Error();
    EXPECT_TRUE(mBuilder->GetLayouts().empty());
}

TEST_F(ComponentAnimatorTest, UnknownChildNodesFailTheBuild)
{
    const struct
    {
        const char* mTag;
        const char* mMessage;
    } cases[] = {
        {"component-animator", "[ComponentAnimator] Unknown node step"},
        {"animated-layout", "[LAYOUT] Unknown node step"},
    };
    for (const auto& c : cases)
    {
        NewRoot();
        EXPECT_FALSE(Build(std::string("<components x=\"0\" y=\"0\">") + Box("C", 0, 0, 10, 10) +
                           "</components><actions><" + c.mTag + " title=\"N\" component=\"C\"><step/></" + c.mTag +
                           "></actions>"));
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

} // namespace
