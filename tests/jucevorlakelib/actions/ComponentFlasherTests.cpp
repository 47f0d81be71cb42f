// The component flasher stepped tick by tick.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/ComponentFlasher.h"
#include "actions/Layout.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::ComponentFlasher;

// Steps a flasher by hand and follows the one colour it changes. BuildFlasher builds component "A"
// and flasher "F"; SetColour gives "A" its base colour, Flash() starts from it, and each Tick()
// moves one step through fade-in, hold and fade-out. Colour() and SetColour() use the disabled
// background, the same colour that the flash type of the default child names, so they must stay in
// line with it.
class ComponentFlasherTest : public UIBuilderTest
{
protected:
    ComponentFlasherTest() { Vorlake::JuceVorlakeLib::RegisterLayoutActions(); }
    bool BuildFlasher(const std::string& inAttributes,
                      const std::string& inChildren = R"(<smartcomponent title="A" flash-type="bg-disable-color"/>)")
    {
        NewRoot();
        return Build(R"(<components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="10" h="10"/></components>
            <actions><component-flasher title="F" )" +
                     inAttributes + ">" + inChildren + "</component-flasher></actions>");
    }
    // Valid after a successful build only, and to be fetched again after each new one.
    ComponentFlasher& Flasher() { return dynamic_cast<ComponentFlasher&>(*mBuilder->FindComponentListener("F")); }
    juce::Colour Colour()
    {
        return Get("A").GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kDisabledLook);
    }
    void SetColour(juce::Colour inColour)
    {
        Get("A").SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kDisabledLook, inColour);
    }
};

TEST_F(ComponentFlasherTest, PhasesTakeTheirStepsAndRestoreTheBase)
{
    ASSERT_TRUE(BuildFlasher(R"(fade-in="100" hold="200" fade-out="300" flash-color="#FFFFFFFF")")) << Error();
    ComponentFlasher& flasher = Flasher();
    // A tick lasts 50 ms here: 100 / 50 = 2 steps, then 200 / 50 = 4 and 300 / 50 = 6.
    EXPECT_EQ(flasher.mFadeInSteps, 2u);
    EXPECT_EQ(flasher.mHoldSteps, 4u);
    EXPECT_EQ(flasher.mFadeOutSteps, 6u);
    const juce::Colour base(0xFF000000u);
    SetColour(base);
    flasher.Flash();
    // With a fade-in the flash starts at strength 0, so the colour has not moved yet.
    EXPECT_EQ(Colour(), base);
    EXPECT_TRUE(flasher.IsRunning());
    std::vector<juce::uint8> reds;
    // 2 + 4 + 6 = 12 ticks cover the three phases.
    for (int tick = 0; tick < 12; ++tick)
    {
        flasher.Tick();
        reds.push_back(Colour().getRed());
    }
    const juce::Colour white(0xFFFFFFFFu);
    std::vector<juce::uint8> expected;
    // Fade-in rises by 1/2, the hold stays at 1 for four ticks, and the fade-out falls by 1/6 to
    // 0. From black to white the red channel alone shows the strength.
    for (float strength : {0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 5.0f / 6, 4.0f / 6, 3.0f / 6, 2.0f / 6, 1.0f / 6, 0.0f})
        expected.push_back(base.interpolatedWith(white, strength).getRed());
    EXPECT_EQ(reds, expected);
    // The last step has put the base back and ended the entry; after one more tick the flasher
    // itself has stopped.
    EXPECT_FALSE(flasher.GetEntries().begin()->second.mActive);
    flasher.Tick();
    EXPECT_FALSE(flasher.IsRunning());
    // Nothing active: finishing writes nothing.
    SetColour(juce::Colour(0xFF123456u));
    flasher.Finish();
    EXPECT_EQ(Colour(), juce::Colour(0xFF123456u));
}

TEST_F(ComponentFlasherTest, DefaultsJumpToFullAndOthersChangesWin)
{
    ASSERT_TRUE(BuildFlasher("")) << Error();
    ComponentFlasher& flasher = Flasher();
    EXPECT_EQ(flasher.mFadeOutSteps, 20u);
    SetColour(juce::Colour(0xFF000000u));
    flasher.Flash();
    // Without a fade-in, Flash() writes the full flash colour at once, before any tick.
    EXPECT_EQ(Colour(), juce::Colour(0xFFFFFFFFu));
    // One tick first, so that the fade-out is under way when the colour is changed from outside.
    flasher.Tick();
    // Its own logic recolours the component: the flash leaves it alone.
    SetColour(juce::Colour(0xFF00FF00u));
    flasher.Tick();
    EXPECT_EQ(Colour(), juce::Colour(0xFF00FF00u));
    // A fade-out shorter than one tick still takes one step.
    ASSERT_TRUE(BuildFlasher(R"(fade-out="10")")) << Error();
    EXPECT_EQ(Flasher().mFadeOutSteps, 1u);
}

TEST_F(ComponentFlasherTest, BuildErrorsNameTheCause)
{
    const struct
    {
        std::string mAttributes;
        std::string mChildren;
        std::string mError;
    } cases[] = {
        {R"(refresh-rate="0")", "", "[ComponentFlasher] component-flasher F: refresh-rate must be above 0, not 0"},
        {R"(refresh-rate="-5")", "", "refresh-rate must be above 0, not -5"},
        {"", R"(<smartcomponent title="Z" flash-type="bg-disable-color"/>)", "[ComponentFlasher] Unknown component Z"},
        {"", R"(<smartcomponent title="A" flash-type="glow"/>)",
         "[ComponentFlasher] Unknown flash-type in component-flasher F: glow"},
        {"", R"(<smartcomponent title="A"/>)", "Attribute (flash-type) required not defined"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildFlasher(c.mAttributes, c.mChildren)) << c.mAttributes << c.mChildren;
        // Only a part of the message is compared, so some cases leave out its prefix.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

} // namespace
