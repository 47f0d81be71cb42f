// The animation action stepped tick by tick on a stepped clock.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/Animation.h"
#include "actions/Layout.h"
#include "widgets/Button.h"

#include <cmath>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::Animation;

// Plays one animation by hand and checks what it does to its widget. BuildAnimation builds widget
// "A" and animation "N", replaces the animation's clock with mNow and logs its three signals in
// mEvents. A test then settles the widget in the opposite state, changes its visibility or toggle
// state to start the animation, and ticks it with Step() or with Steps(), which also moves the
// clock. Anim() and Call() look "N" up in the current builder, so they need a build that
// succeeded.
class AnimationTest : public UIBuilderTest
{
protected:
    AnimationTest()
    {
        Vorlake::JuceVorlakeLib::RegisterControlWidgets();
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
    }
    // May be called several times in one test, since each call starts from a new root and an empty
    // event list. It returns false on a build error and then connects nothing, which lets the
    // error cases use it too.
    bool BuildAnimation(const std::string& inAttributes, const std::string& inWidget = "smartcomponent")
    {
        NewRoot();
        mEvents.clear();
        const bool built =
            Build("<components x=\"0\" y=\"0\"><" + inWidget + R"( title="A" x="0" y="0" w="10" h="10"/></components>
            <actions><animation title="N" component="A" )" +
                  inAttributes + "/></actions>");
        if (built)
        {
            // The lambda reads mNow at every call, so changing the member moves the animation's
            // time.
            Anim().SetClock([this] { return mNow; });
            for (const char* name : {"AnimationStarted", "AnimationLastStep", "AnimationEnded"})
            {
                RegistryEntry entry;
                EXPECT_TRUE(Anim().GetSignal(name, entry));
                // The cast needs the exact signal type, as any_cast throws on another one. The
                // lambda keeps name by value, a pointer to a literal that outlives the loop.
                boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([this, name] { mEvents.push_back(name); });
            }
        }
        return built;
    }
    // Casting to a reference makes a listener of another type throw std::bad_cast instead of
    // giving null.
    Animation& Anim() { return dynamic_cast<Animation&>(*mBuilder->FindComponentListener("N")); }
    // Sig must be the slot's exact signature, for example void(int) for SetEnabled. ASSERT_TRUE
    // leaves only this function when the slot is missing; the calling test goes on.
    template <class Sig, class... Args>
    void Call(const std::string& inSlot, Args... inArgs)
    {
        RegistryEntry entry;
        ASSERT_TRUE(Anim().GetSlot(inSlot, entry)) << inSlot;
        boost::any_cast<SlotFunction<Sig>>(entry.mValue)(inArgs...);
    }
    // Brings the widget to a visibility, whether or not the build made the
    // first (never animated) request, and forgets the signals on the way.
    void Settle(bool inVisible)
    {
        Get("A").setVisible(inVisible);
        Steps();
        mEvents.clear();
    }
    // Runs the animation to its end and returns the ticks it took, 0 if none was running. The
    // limit of 1000 keeps an animation that never ends from hanging the test.
    int Steps()
    {
        int ticks = 0;
        while (Anim().IsRunning() && ticks < 1000)
        {
            // Milliseconds to nanoseconds: an interval of 30 adds 30,000,000. The value is widened
            // before the product so that long intervals do not overflow.
            mNow += static_cast<std::int64_t>(Anim().GetInterval()) * 1'000'000;
            Anim().Step();
            ++ticks;
        }
        return ticks;
    }
    std::int64_t mNow = 1'000'000'000;
    std::vector<std::string> mEvents;
};

TEST_F(AnimationTest, ShowFadesInStepByStepWithItsSignals)
{
    ASSERT_TRUE(BuildAnimation(R"(time-ms="300" nb-step="11" type="show" alpha-fading="true")")) << Error();
    Settle(true);
    // Hiding is immediate for a show animation.
    Get("A").setVisible(false);
    EXPECT_FALSE(Get("A").isVisible());
    EXPECT_TRUE(mEvents.empty());

    Get("A").setVisible(true);
    EXPECT_TRUE(Get("A").isVisible());
    EXPECT_EQ(mEvents, std::vector<std::string>{"AnimationStarted"});
    // The first step is applied by the request itself, before any tick.
    EXPECT_EQ(Get("A").getAlpha(), 0.0f);
    // 11 steps have 10 intervals between them: 300 / 10 = 30 ms.
    EXPECT_EQ(Anim().GetInterval(), 30);
    std::vector<float> alphas;
    for (int tick = 0; tick < 5; ++tick)
    {
        // The clock stands still in this loop; each call advances one step all the same.
        Anim().Step();
        alphas.push_back(Get("A").getAlpha());
    }
    // 5 of 10 intervals give 0.5. JUCE keeps a component's alpha in 8 bits, hence the tolerance of
    // one 255th.
    EXPECT_NEAR(alphas.back(), 0.5f, 1.0f / 255);
    EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
    // Steps 6..10, then the end one interval later.
    EXPECT_EQ(Steps(), 6);
    EXPECT_EQ(Get("A").getAlpha(), 1.0f);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"AnimationStarted", "AnimationLastStep", "AnimationEnded"}));
    EXPECT_TRUE(Get("A").isVisible());
    EXPECT_EQ(Anim().GetCurrentStep(), 0);

    // The target it already leads to is refused: nothing starts.
    mEvents.clear();
    Get("A").setVisible(true);
    EXPECT_TRUE(mEvents.empty());
    EXPECT_FALSE(Anim().IsRunning());
}

TEST_F(AnimationTest, HideKeepsTheWidgetUntilTheLastStep)
{
    ASSERT_TRUE(BuildAnimation(R"(time-ms="100" nb-step="5" type="hide" alpha-fading="1" easing="QuadEaseIn")"))
        << Error();
    Settle(true);
    EXPECT_TRUE(Get("A").isVisible());
    Get("A").setVisible(false);
    EXPECT_EQ(mEvents, std::vector<std::string>{"AnimationStarted"});
    // The request has already taken step 1, so four ticks reach step 5 of 5. The widget must still
    // be visible there; the fifth tick ends the animation and hides it.
    for (int tick = 0; tick < 4; ++tick)
    {
        EXPECT_TRUE(Get("A").isVisible()) << tick;
        Anim().Step();
    }
    EXPECT_TRUE(Get("A").isVisible());
    Anim().Step();
    EXPECT_FALSE(Get("A").isVisible());
    EXPECT_FALSE(Anim().IsRunning());
    EXPECT_EQ(mEvents, (std::vector<std::string>{"AnimationStarted", "AnimationLastStep", "AnimationEnded"}));
}

TEST_F(AnimationTest, CancelledRequestIsDroppedOnceAndDisabledAllows)
{
    ASSERT_TRUE(BuildAnimation(R"(time-ms="100" nb-step="5" type="hide")")) << Error();
    Settle(true);
    // Nothing is running yet: the call arms a flag that the next request uses up. The hide is
    // dropped, the widget stays visible and IsCancelled() is false again.
    Call<void()>("CancelAnimation");
    Get("A").setVisible(false);
    EXPECT_TRUE(Get("A").isVisible());
    EXPECT_TRUE(mEvents.empty());
    EXPECT_FALSE(Anim().IsCancelled());
    EXPECT_FALSE(Anim().IsRunning());

    // When disabled, the animation lets the request through at once and sends no signal.
    Call<void(int)>("SetEnabled", 0);
    Get("A").setVisible(false);
    EXPECT_FALSE(Get("A").isVisible());
    EXPECT_TRUE(mEvents.empty());
}

TEST_F(AnimationTest, TooFewStepsEndAtOnceInTheFinalState)
{
    // A single step still writes the final alpha, 1 for show and 0 for hide. With no step the
    // alpha is not faded, so the widget hidden in the last case keeps 1.
    const struct
    {
        const char* mSteps;
        const char* mType;
        bool mVisible;
        float mAlpha;
    } cases[] = {
        {"1", "show", true, 1.0f},
        {"1", "hide", false, 0.0f},
        {"0", "show", true, 1.0f},
        {"0", "hide", false, 1.0f},
    };
    for (const auto& c : cases)
    {
        const std::string attributes =
            std::string(R"(time-ms="100" nb-step=")") + c.mSteps + R"(" type=")" + c.mType + R"(" alpha-fading="true")";
        ASSERT_TRUE(BuildAnimation(attributes)) << Error();
        // The opposite visibility comes first, because a request for the state already reached is
        // refused.
        Settle(!c.mVisible);
        Get("A").setVisible(c.mVisible);
        EXPECT_FALSE(Anim().IsRunning()) << attributes;
        EXPECT_EQ(Get("A").isVisible(), c.mVisible) << attributes;
        EXPECT_EQ(Get("A").getAlpha(), c.mAlpha) << attributes;
        // Must be fatal: back() on an empty vector is undefined.
        ASSERT_FALSE(mEvents.empty()) << attributes;
        EXPECT_EQ(mEvents.back(), "AnimationEnded") << attributes;
    }
}

TEST_F(AnimationTest, SpeedZeroPausesAndANewSpeedResumesAtOnce)
{
    ASSERT_TRUE(BuildAnimation(R"(time-ms="300" nb-step="11" type="show")")) << Error();
    Settle(false);
    Get("A").setVisible(true);
    Anim().Step();
    EXPECT_EQ(Anim().GetCurrentStep(), 2);
    // Speed 0 stops the ticking but keeps the step reached.
    Call<void(double)>("SetRelativeSpeed", 0.0);
    EXPECT_FALSE(Anim().IsRunning());
    EXPECT_EQ(Anim().GetCurrentStep(), 2);
    // The new speed takes step 3 within the call, without waiting for a tick, and halves the
    // interval from 30 to 15 ms.
    Call<void(double)>("SetRelativeSpeed", 2.0);
    EXPECT_EQ(Anim().GetCurrentStep(), 3);
    EXPECT_TRUE(Anim().IsRunning());
    EXPECT_EQ(Anim().GetInterval(), 15);
}

TEST_F(AnimationTest, ToggleOnPlaysAndTheWidgetsEndIsSafe)
{
    ASSERT_TRUE(BuildAnimation(R"(time-ms="40" nb-step="3" type="on" alpha-begin="0.25" alpha-end="0.75")", "button"))
        << Error();
    auto& button = Get<Vorlake::JuceVorlakeLib::Button>("A");
    button.SetToggleState(true);
    EXPECT_TRUE(Anim().IsRunning());
    EXPECT_NEAR(button.getAlpha(), 0.25f, 1.0f / 255);
    // Two ticks for steps 2 and 3, and one for the end. The final alpha stays afterwards.
    EXPECT_EQ(Steps(), 3);
    EXPECT_NEAR(button.getAlpha(), 0.75f, 1.0f / 255);
    EXPECT_TRUE(button.isVisible());
    // Off does not start an "on" animation.
    button.SetToggleState(false);
    EXPECT_FALSE(Anim().IsRunning());

    button.SetToggleState(true);
    EXPECT_TRUE(Anim().IsRunning());
    SmartComponent& parent = *button.GetSmartParent();
    // The name is removed from the shared map first, so that no lookup can find the button once it
    // is deleted. The variable button must not be used from here on.
    mBuilder->GetShared().mComponents.erase("A");
    parent.DeleteSmartChild(&button);
    EXPECT_FALSE(Anim().IsRunning());
    // No expectation follows: a tick after the widget's end only has to return without touching
    // it.
    Anim().Step();
}

TEST_F(AnimationTest, BuildReadsDefaultsAndNamesItsErrors)
{
    ASSERT_TRUE(BuildAnimation(R"(time-ms="10" nb-step="2" type="hide" alpha-fading="true")")) << Error();
    // With alpha-fading and no explicit values, a hide goes from 1 to 0.
    EXPECT_EQ(Anim().GetSettings().mAlphaBegin, 1.0f);
    EXPECT_EQ(Anim().GetSettings().mAlphaEnd, 0.0f);
    EXPECT_TRUE(Anim().GetSettings().mResetStepAtEnd);
    ASSERT_TRUE(BuildAnimation(R"(time-ms="10" nb-step="2" type="show")")) << Error();
    // Without fading the begin value lies outside the 0 to 1 range, which sets it apart from a
    // real alpha.
    EXPECT_EQ(Anim().GetSettings().mAlphaBegin, -1.0f);

    const struct
    {
        std::string mAttributes;
        std::string mWidget;
        std::string mError;
    } cases[] = {
        {R"(time-ms="10" nb-step="2" type="slide")", "smartcomponent",
         "Type not known for animation N. Enabled are show or hide"},
        {R"(time-ms="10" nb-step="2" type="on")", "smartcomponent",
         "N should be a button to have access to type on or off"},
        {R"(time-ms="10" type="show")", "smartcomponent", "animation: Attribute (nb-step) required not defined"},
        {R"(time-ms="10" nb-step="2" type="show" img-path="nothing_here" img-ext="jpg")", "smartcomponent",
         "Can't find image strip nothing_here for slider "},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildAnimation(c.mAttributes, c.mWidget)) << c.mAttributes;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

} // namespace
