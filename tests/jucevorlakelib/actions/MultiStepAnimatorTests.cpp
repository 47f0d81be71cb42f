// The multiple-step component animator built from GUI XML and stepped on a
// stepped clock.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "SnapshotPng.h"

#include "actions/Layout.h"
#include "actions/MultiStepAnimator.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::MultipleStepComponentAnimator;

// Three steps through a 400 x 200 root: right, down-right, then right while
// doubling in size. In pixels the ends are (100, 0, 40, 20), (200, 100, 40, 20)
// and (300, 100, 80, 40).
constexpr const char* kSteps = R"(
    <step time-ms="200" initial-pos-x="0" initial-pos-y="0" initial-width="0.1" initial-height="0.1"
          final-pos-x="0.25" final-pos-y="0" final-width="0.1" final-height="0.1"/>
    <step time-ms="200" easing="InOutQuad" initial-pos-x="0.25" initial-pos-y="0" initial-width="0.1"
          initial-height="0.1" final-pos-x="0.5" final-pos-y="0.5" final-width="0.1" final-height="0.1"/>
    <step time-ms="200" initial-pos-x="0.5" initial-pos-y="0.5" initial-width="0.1" initial-height="0.1"
          final-pos-x="0.75" final-pos-y="0.5" final-width="0.2" final-height="0.2"/>)";

// Drives the animator by hand: a test asks for a direction through the "animate" slot, moves mNow
// forward and calls Tick. What the signals report is collected in mEvents, and where the widget
// appears is read with Shown.
class MultiStepAnimatorTest : public UIBuilderTest
{
protected:
    MultiStepAnimatorTest() { Vorlake::JuceVorlakeLib::RegisterLayoutActions(); }

    // The three strings land in different places: inAttributes on the animator node, inParams as
    // its children ahead of the widget, and inWidgetAttributes on the entry for W. The result is
    // returned rather than asserted, so the caller can stop its own test and print the error.
    bool BuildAnimator(const std::string& inAttributes, const std::string& inParams = {},
                       const std::string& inWidgetAttributes = {})
    {
        NewRoot();
        mEvents.clear();
        const bool built = Build(
            R"(<components x="0" y="0"><smartcomponent title="R" x="0" y="0" w="400" h="200">
               <smartcomponent title="W" x="0" y="0" w="40" h="20" bg-color="#FF0000"/></smartcomponent>
               </components><actions><ms-component-animator title="M" component="R" )" +
            inAttributes + ">" + inParams + "<smartcomponent title=\"W\" " + inWidgetAttributes + ">" + kSteps +
            "</smartcomponent></ms-component-animator></actions>");
        if (built)
        {
            // The lambda reads mNow at each call, so adding to mNow is all it takes to move the
            // animator's time. It is set before any request, so a motion starts and runs on the
            // same clock.
            Animator().SetClock([this] { return mNow; });
            for (const char* name : {"mscompanim_isrunning", "mscompanim_direction"})
            {
                RegistryEntry entry;
                EXPECT_TRUE(Animator().GetSignal(name, entry));
                // The registry entry holds a pointer to the animator's own signal, so connecting
                // here listens to the real one. The cast throws if the signal has another
                // signature.
                boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([this, name](int inValue) {
                    // The prefix "mscompanim_" is 11 characters long, so "mscompanim_direction"
                    // with value 1 is written as "direction 1".
                    mEvents.push_back(std::string(name + 11) + " " + std::to_string(inValue));
                });
            }
            RegistryEntry entry;
            EXPECT_TRUE(Animator().GetSignal("mscompanim_ended", entry));
            // This signal carries no value, so it needs its own cast and its entry has no number.
            boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([this] { mEvents.push_back("ended"); });
        }
        return built;
    }
    MultipleStepComponentAnimator& Animator()
    {
        // Looked up on each call instead of being kept, because BuildAnimator makes a new animator
        // every time.
        return dynamic_cast<MultipleStepComponentAnimator&>(*mBuilder->FindComponentListener("M"));
    }
    void Animate(int inDirection)
    {
        RegistryEntry entry;
        // A failed assertion here leaves only this helper; the calling test goes on and fails in
        // its own checks.
        ASSERT_TRUE(Animator().GetSlot("animate", entry));
        boost::any_cast<SlotFunction<void(int)>>(entry.mValue)(inDirection);
    }
    // Where W is drawn.
    juce::Rectangle<int> Shown()
    {
        SmartComponent& widget = Get("W");
        // The animator moves the widget with a transform and leaves its bounds alone, so getBounds
        // by itself would report (0, 0, 40, 20) throughout. Rounding to whole pixels absorbs small
        // floating-point errors.
        return widget.getBounds().toFloat().transformedBy(widget.getTransform()).toNearestInt();
    }
    // Ticks every 40 ms until the animator stops; returns the rectangles shown.
    std::vector<juce::Rectangle<int>> Run()
    {
        std::vector<juce::Rectangle<int>> shown;
        // The limit of 1000 ticks ends the loop if the animator never stops, so the test fails
        // instead of hanging. An idle animator gives an empty list.
        while (Animator().IsTicking() && shown.size() < 1000)
        {
            // The time is in nanoseconds, so this is 40 ms. It moves before the tick, so each tick
            // sees time that has passed.
            mNow += 40'000'000;
            Animator().Tick();
            shown.push_back(Shown());
        }
        return shown;
    }
    std::size_t Count(const std::string& inEvent) const
    {
        // The whole entry must match, value included: "direction 1" does not count "direction 0".
        return static_cast<std::size_t>(std::count(mEvents.begin(), mEvents.end(), inEvent));
    }
    void SetParameter(const std::string& inName, float inValue)
    {
        mModel.SetValue(mModel.FindId(inName), inValue, true);
    }

    // Starts at three seconds rather than zero, so progress has to be measured from the request
    // and not from the clock's own origin.
    std::int64_t mNow = 3'000'000'000;
    std::vector<std::string> mEvents;
};

// Follows one full run: the order of the signals, the end of each step, the picture drawn, and a
// resize afterwards.
TEST_F(MultiStepAnimatorTest, ForwardsThroughEveryStepThenEnds)
{
    ASSERT_TRUE(BuildAnimator("")) << Error();
    Animate(1);
    // The direction is announced first, ahead of the change in the running state.
    EXPECT_EQ(mEvents.front(), "direction 1");
    // The request itself places the widget at the first step's start and switches it to its cached
    // image, before any tick.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 40, 20));
    EXPECT_TRUE(Get("W").IsCachedImageInUse());
    const std::vector<juce::Rectangle<int>> shown = Run();
    // Each 200 ms step takes at least five 40 ms ticks after its first.
    EXPECT_GE(shown.size(), 15u);
    // Each step's exact end must appear at some tick, so no step may be cut short by the next. The
    // second end, for example, is half of 400 and half of 200, giving (200, 100).
    for (const juce::Rectangle<int> end : {juce::Rectangle<int>(100, 0, 40, 20), juce::Rectangle<int>(200, 100, 40, 20),
                                           juce::Rectangle<int>(300, 100, 80, 40)})
        EXPECT_NE(std::find(shown.begin(), shown.end(), end), shown.end()) << end.toString();
    EXPECT_EQ(Shown(), juce::Rectangle<int>(300, 100, 80, 40));
    // Steps count from 0, so 2 is the third and last.
    EXPECT_EQ(Animator().GetCurrentStep(&Get("W")), 2);
    EXPECT_EQ(Count("ended"), 1u);
    EXPECT_EQ(mEvents.back(), "ended");
    // The running state is cleared before the end is announced, so a listener to the end finds the
    // animator already reported as stopped.
    EXPECT_EQ(mEvents[mEvents.size() - 2], "isrunning 0");
    // The widget is drawn from its own content again, with its layout bounds untouched.
    EXPECT_FALSE(Get("W").IsCachedImageInUse());
    EXPECT_EQ(Get("W").getBounds(), juce::Rectangle<int>(0, 0, 40, 20));

    const juce::Image image = actiontest::SnapshotToPng(*mRoot, {0, 0, 400, 200}, "ms_component_animator_end.png");
    // The widget covers x 300 to 380 and y 100 to 140. These two points lie near its opposite
    // corners; the second would be missed if the size had stayed 40 x 20. The third is the middle
    // of the starting place, which must be empty by now.
    EXPECT_EQ(image.getPixelAt(305, 105).getRed(), 255);
    EXPECT_EQ(image.getPixelAt(375, 135).getRed(), 255);
    EXPECT_NE(image.getPixelAt(20, 10).getRed(), 255);

    // The root resized while idle: the widget follows its fractions.
    Get("R").setSize(800, 400);
    // The fractions of the last end are applied to the new size: 0.75 x 800 = 600, 0.5 x 400 =
    // 200, 0.2 x 800 = 160 and 0.2 x 400 = 80.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(600, 200, 160, 80));
}

TEST_F(MultiStepAnimatorTest, ARequestWhileMovingTurnsBackFromWhereItIs)
{
    ASSERT_TRUE(BuildAnimator("")) << Error();
    Animate(1);
    for (int tick = 0; tick < 2; ++tick)
    {
        mNow += 40'000'000;
        Animator().Tick();
    }
    // Two ticks make 80 of 200 ms. The first step has no easing, so the widget is 0.4 of the way
    // to 100.
    EXPECT_EQ(Shown().getX(), 40);
    // Forwards again, but the moving widget turns back with the time it has
    // travelled; the signal still reports what was asked.
    Animate(1);
    // The request changes the direction only; the widget must not jump when it is made.
    EXPECT_EQ(Shown().getX(), 40);
    EXPECT_EQ(Count("direction 1"), 2u);
    mNow += 40'000'000;
    Animator().Tick();
    // The 80 ms travelled now run down: after 40 ms, 40 are left, which is 0.2 of the step, or 20
    // pixels.
    EXPECT_EQ(Shown().getX(), 20);
    Run();
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 40, 20));
    // The motion that was turned back never reports an end of its own, so one end stands for both
    // requests.
    EXPECT_EQ(Count("ended"), 1u);
}

TEST_F(MultiStepAnimatorTest, OneWayIgnoresBackwardsRequests)
{
    ASSERT_TRUE(BuildAnimator(R"(is-one-way="1")")) << Error();
    Animate(0);
    EXPECT_FALSE(Animator().IsTicking());
    // An identity transform shows that the refused request did not even place the widget at a
    // step's start.
    EXPECT_TRUE(Get("W").getTransform().isIdentity());
    Animate(1);
    EXPECT_TRUE(Animator().IsTicking());
}

// While the parameter named by "param" is on, a request puts the widget at its end at once.
// Turning it on during a motion takes effect at the next tick.
TEST_F(MultiStepAnimatorTest, DisabledJumpsToTheEndAndStopsAMotion)
{
    ASSERT_TRUE(BuildAnimator(R"(param="P1")")) << Error();
    EXPECT_EQ(Animator().GetDisableId(), mModel.FindId("P1"));
    SetParameter("P1", 1.0f);
    Animate(1);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(300, 100, 80, 40));
    EXPECT_FALSE(Animator().IsTicking());
    // A jump still reports the direction, the stop and the end, so listeners need no special case,
    // but "isrunning 1" is never sent.
    EXPECT_EQ(mEvents, (std::vector<std::string>{"direction 1", "isrunning 0", "ended"}));
    Animate(0);
    // Backwards, the end of the motion is the start of the first step.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 40, 20));

    // Switched off while moving: the motion stops at the next tick.
    SetParameter("P1", 0.0f);
    Animate(1);
    mNow += 40'000'000;
    Animator().Tick();
    // Emptied before the switch, so the list below holds just what the stopping tick sends.
    mEvents.clear();
    SetParameter("P1", 1.0f);
    mNow += 40'000'000;
    Animator().Tick();
    EXPECT_EQ(mEvents, (std::vector<std::string>{"isrunning 0", "ended"}));
    EXPECT_FALSE(Animator().IsTicking());
    EXPECT_FALSE(Get("W").IsCachedImageInUse());
    // Switched on again, a request starts afresh instead of turning back a
    // motion that was dropped.
    SetParameter("P1", 0.0f);
    Animate(0);
    // The map holds the direction now being travelled for each moving widget. Its at() throws when
    // W is absent, so this also shows that a motion has begun.
    EXPECT_EQ(Animator().GetRunning().at(&Get("W")).mDirection, 0);
    Run();
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 40, 20));
}

TEST_F(MultiStepAnimatorTest, ImmediateModeJumpsToTheEndAndEndsAMotion)
{
    ASSERT_TRUE(BuildAnimator("")) << Error();
    Animator().SetImmediate(true);
    Animate(1);
    // No time passes between the request and this check, so the widget was placed by the request
    // alone.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(300, 100, 80, 40));
    EXPECT_FALSE(Animator().IsTicking());
    Animate(0);
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 40, 20));

    // Set while a widget moves: the next request puts it where that request ends.
    Animator().SetImmediate(false);
    Animate(1);
    mNow += 40'000'000;
    Animator().Tick();
    ASSERT_TRUE(Animator().IsTicking());
    Animator().SetImmediate(true);
    Animate(1);
    // The same second request would turn the widget back in the normal mode, but here it goes on
    // to the forward end.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(300, 100, 80, 40));
    EXPECT_FALSE(Get("W").IsCachedImageInUse());
    // An entry left behind would make the next request look like one made during a motion, and so
    // turn it back.
    EXPECT_TRUE(Animator().GetRunning().empty());
    // Out of the mode, steps animate again.
    Animator().SetImmediate(false);
    Animate(0);
    EXPECT_TRUE(Animator().IsTicking());
    Run();
    EXPECT_EQ(Shown(), juce::Rectangle<int>(0, 0, 40, 20));
}

// Crossing 0.5 starts a motion, forwards when going up and backwards when going down. Changes that
// stay on one side start nothing.
TEST_F(MultiStepAnimatorTest, PositionParameterChoosesTheDirectionAcrossOneHalf)
{
    ASSERT_TRUE(BuildAnimator(
        "", R"(<multiple_params param="P1" title="Anim Disable"/><multiple_params param="P2" title="Anim Position"/>)",
        R"(init-step="1")"))
        << Error();
    // The titles "Anim Disable" and "Anim Position" give each parameter its role.
    EXPECT_EQ(Animator().GetDisableId(), mModel.FindId("P1"));
    EXPECT_EQ(Animator().GetPositionId(), mModel.FindId("P2"));
    // The initial step's start once the GUI is loaded.
    EXPECT_EQ(Shown(), juce::Rectangle<int>(100, 0, 40, 20));

    const struct
    {
        float mValue;
        // The changes build on each other: 0.9 starts nothing because 0.5 had already crossed.
        // Exactly 0.5 belongs to the upper half, and 0.49 is back in the lower one.
        const char* mDirection; // null: nothing starts
    } changes[] = {{0.3f, nullptr}, {0.5f, "direction 1"}, {0.9f, nullptr}, {0.49f, "direction 0"}, {0.0f, nullptr}};
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.mValue);
        mEvents.clear();
        // Finishes the motion started by the previous change, so each value meets a resting widget
        // and not one that would turn back.
        Run();
        mEvents.clear();
        SetParameter("P2", change.mValue);
        if (change.mDirection == nullptr)
            EXPECT_TRUE(mEvents.empty());
        else
            EXPECT_EQ(mEvents.front(), change.mDirection);
    }
}

TEST_F(MultiStepAnimatorTest, BuildErrorsNameWhatIsWrong)
{
    // The cases go inwards: the root component, the widget, the widget's missing title, and then a
    // step's attribute. For the last, only the attribute's name is looked for in the message.
    const struct
    {
        const char* mAction;
        const char* mMessage;
    } cases[] = {
        {R"(<ms-component-animator title="M" component="Nope"/>)",
         "The Animator root component Nope has not been found."},
        {R"(<ms-component-animator title="M" component="R"><smartcomponent title="Z"/></ms-component-animator>)",
         "[MultipleStepComponentAnimator] Unknown component Z"},
        {R"(<ms-component-animator title="M" component="R"><smartcomponent/></ms-component-animator>)",
         "Attribute (title) required not defined"},
        {R"(<ms-component-animator title="M" component="R"><smartcomponent title="W">
            <step time-ms="10" to-front="yes"/></smartcomponent></ms-component-animator>)",
         "to-front"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAction);
        // Each case declares R and W again, so it needs an empty root.
        NewRoot();
        EXPECT_FALSE(Build(R"(<components x="0" y="0"><smartcomponent title="R" x="0" y="0" w="400" h="200">
               <smartcomponent title="W" x="0" y="0" w="40" h="20"/></smartcomponent></components><actions>)" +
                           std::string(c.mAction) + "</actions>"));
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

} // namespace
