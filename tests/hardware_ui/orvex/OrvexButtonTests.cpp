// The screen buttons of the full-screen keyboard: their messages, the
// buttons bound to a parameter, and the back button.
#include "OrvexFixture.h"

namespace hwtest
{
namespace
{

// Checks the exact messages of the screen buttons and how buttons bound to a parameter follow and
// change it. Components are built from XML, driven with DisplayImpl, toggles or hardware events,
// and read back through Sent() or recorded signals. Two sources of parameters appear: the
// test_controlled tag binds a button to the fixture's TestParamHost, while orvex_buttoncontrolled
// is built without one and reads the parameters of mOrvex. Work posted to the message thread shows
// after RunMessageLoop.
class OrvexButtons : public OrvexTest
{
};

TEST_F(OrvexButtons, TextAndIconButtonMessages)
{
    ASSERT_EQ(BuildInBrowser("<orvex_button title='V' index='2' style='active' text='VOLUME' "
                             "text-active='LOUDNESS'/>"
                             "<orvex_button title='L' index='3' text='ABCDEFGHIJKLMN'/>"
                             "<orvex_button title='I' index='4' icon='favorite-empty' color='#FF0000'/>"
                             "<orvex_button title='A' index='5' icon-active='validate' text='OK'/>"),
              "");
    auto& volume = Get<OrvexSysexButton>("V");
    volume.DisplayImpl();
    // The id is the index plus one, so index 2 gives 03. Field 0 is the style code (2 for an
    // active style that is off), field 1 the count of texts, field 5 an empty text and field 6 the
    // letters of VOLUME.
    EXPECT_EQ(Sent(), std::vector<ByteVec>{Hex("03 00 02 00 01 01 00 02 00 00 05 00 06 56 4F 4C 55 4D 45 00")});
    // Toggling sends by itself, without a DisplayImpl call. The style code moves from 2 to 3 and
    // the active text replaces the normal one.
    volume.SetToggleState(true, false);
    std::vector<ByteVec> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Concat({Hex("03 00 03 00 01 01 00 02 00 00 05 00 06"), TextBytes("LOUDNESS"), Hex("00")}));

    // Fourteen letters go in and A to J come out. With no style given, field 0 holds 1.
    Get<OrvexSysexButton>("L").DisplayImpl();
    EXPECT_EQ(Sent().at(0), Concat({Hex("04 00 01 00 01 01 00 02 00 00 05 00 06"), TextBytes("ABCDEFGHIJ"), Hex("00")}))
        << "texts are cut to ten characters";

    auto& icon = Get<OrvexSysexButton>("I");
    EXPECT_EQ(icon.GetActiveIcon(), 17) << "the active icon defaults to the icon";
    icon.DisplayImpl();
    // Field 0 is 0A, the code for an icon button without a style. Field 3 is 11, which is icon 17,
    // and field 4 is the colour: FF0000 becomes 7F 01 01, since a colour byte of 0 would end the
    // field.
    EXPECT_EQ(Sent().at(0), Hex("05 00 0A 00 02 01 00 03 11 00 04 7F 01 01 00")) << "no texts, no count";

    auto& active = Get<OrvexSysexButton>("A");
    active.DisplayImpl();
    EXPECT_EQ(Sent().at(0), Concat({Hex("06 00 01 00 01 01 00 02 00 00 05 00 06"), TextBytes("OK"), Hex("00")}))
        << "no icon while off";
    // Once on, field 3 appears with 0F between fields 2 and 5. The style code stays 1, so the
    // active icon does not turn a text button into an icon button.
    active.SetToggleState(true, false);
    EXPECT_EQ(Sent().at(0),
              Concat({Hex("06 00 01 00 01 01 00 02 00 00 03 0F 00 05 00 06"), TextBytes("OK"), Hex("00")}));

    // Hidden, a button is blanked at once; shown, it is drawn again.
    RunMessageLoop(100);
    // The result is dropped on purpose: whatever was drawn while the loop ran must not be mixed
    // with the blanking message.
    Sent();
    volume.SetVisibleFlag(false);
    EXPECT_EQ(Sent(), std::vector<ByteVec>{Hex("03 00 00 00")});
    volume.SetVisibleFlag(true);
    // Byte 2 is the value of field 0. It is 3 because the button was switched on earlier and
    // hiding it did not change that.
    EXPECT_EQ(Sent().at(0)[2], 3);
}

TEST_F(OrvexButtons, StylesAndIconsByName)
{
    // A style name, whether the button has an icon, and the style codes expected while it is off
    // and on.
    struct Case
    {
        const char* mStyle;
        bool mIcon;
        std::uint8_t mOff;
        std::uint8_t mOn;
    };
    // The same name can give different codes with and without an icon: an empty name gives 10 and
    // 12 with one, 1 and 1 without. A name in the wrong case, such as Active, falls back to the
    // codes of no style.
    const Case cases[] = {{"", true, 10, 12},      {"", false, 1, 1},           {"folded", false, 4, 6},
                          {"active", false, 2, 3}, {"active-tab", false, 5, 7}, {"active-tab-colored", false, 5, 6},
                          {"on", true, 11, 11},    {"on", false, 3, 3},         {"Active", false, 1, 1}};
    for (const Case& c : cases)
    {
        const std::uint8_t style = OrvexSysexButton::StyleFromText(c.mStyle);
        EXPECT_EQ(OrvexSysexButton::StyleCode(style, false, c.mIcon), c.mOff) << c.mStyle;
        EXPECT_EQ(OrvexSysexButton::StyleCode(style, true, c.mIcon), c.mOn) << c.mStyle;
    }
    EXPECT_EQ(OrvexSysexButton::IconFromText("edit"), 24);
    EXPECT_EQ(OrvexSysexButton::IconFromText("search"), 22);
    // Icon names are case sensitive too, and an unknown name gives no value instead of a default
    // icon.
    EXPECT_EQ(OrvexSysexButton::IconFromText("Edit"), std::nullopt);
    EXPECT_EQ(OrvexSysexButton::IconFromText(""), std::nullopt);

    // An index out of range does not fail the build. It is reported in the log together with the
    // button's title.
    ASSERT_EQ(BuildInBrowser("<orvex_button title='N' index='9'/>"), "");
    EXPECT_TRUE(mLog.Has("Condition failed  => [OrvexSysexButton] Index assignment must be within 1..8 (inclusive)"));
    EXPECT_TRUE(mLog.Has("(title=N)"));
}

TEST_F(OrvexButtons, ControlledButtonStepsAndResetsItsParameter)
{
    ASSERT_EQ(BuildInBrowser("<test_controlled title='C' index='1' param='Volume' text='VOL'/>"), "");
    auto& button = Get<OrvexSysexButtonControlled>("C");
    // Volume starts at 0.25 in the test host, which formats it as 25.
    EXPECT_EQ(button.GetValueText(), "25");
    std::vector<std::string> log;
    Record(button, "ResetControl", log);
    std::vector<std::string> values;
    button.mSendParamValueAndIndex.connect(
        [&](const std::string& inText, int inIndex) { values.push_back(inText + "@" + std::to_string(inIndex)); });

    // Off, the encoder is not the button's.
    EXPECT_FALSE(button.HandleOwnEvent(Event(HardwareEvent::EncoderTurn, false, 5)));
    // A press and a release together switch the button on, and switching on sends the current
    // value with the button's index.
    button.HandleOwnEvent(ButtonEvent(1, true));
    button.HandleOwnEvent(ButtonEvent(1, false));
    ASSERT_TRUE(button.IsOn());
    EXPECT_EQ(values, std::vector<std::string>{"25@1"});
    // 127 steps add 1.0 to 0.25, and the host clamps the sum of 1.25 to 1.0.
    EXPECT_TRUE(button.HandleOwnEvent(Event(HardwareEvent::EncoderTurn, false, 127)));
    EXPECT_FLOAT_EQ(mHost->mValues[7], 1.0f);
    EXPECT_EQ(button.GetValueText(), "100");
    // Both halves of the click are claimed. The list covers everything since Record was called and
    // must hold two entries by now.
    EXPECT_TRUE(button.HandleOwnEvent(Event(HardwareEvent::EncoderClick, true)));
    EXPECT_TRUE(button.HandleOwnEvent(Event(HardwareEvent::EncoderClick, false)));
    EXPECT_EQ(log, (std::vector<std::string>{"ResetControl", "ResetControl"}));

    // A long press resets the parameter to its default.
    button.HandleOwnEvent(ButtonEvent(1, true));
    // The button is held while the message loop runs for 800 ms, long enough to count as a long
    // press.
    RunMessageLoop(800);
    button.HandleOwnEvent(ButtonEvent(1, false));
    ASSERT_FALSE(mHost->mSets.empty());
    // mSets holds writes made through SetNormalized. Encoder turns go through ApplyEncoderSteps
    // and leave no entry there, so the last entry is the reset to the default of 0.75.
    EXPECT_EQ(mHost->mSets.back(), (std::pair<std::uint32_t, float>{7, 0.75f}));
    EXPECT_EQ(button.GetValueText(), "75");
}

// A value text that becomes empty reaches the screens that show the value,
// and the next text after it too.
TEST_F(OrvexButtons, AnEmptyValueTextIsSentWithTheButtonsNumber)
{
    ASSERT_EQ(BuildInBrowser("<test_controlled title='C' index='2' param='Volume'/>"), "");
    auto& button = Get<OrvexSysexButtonControlled>("C");
    std::vector<std::string> values;
    button.mSendParamValueAndIndex.connect(
        [&](const std::string& inText, int inIndex) { values.push_back(inText + "@" + std::to_string(inIndex)); });
    // The host compares floats exactly, so this has to be the same literal as the value set below.
    mHost->mNamelessValue = 0.3f;
    mHost->Change(7, 0.3f);
    EXPECT_EQ(button.GetValueText(), "");
    // The text is already empty, so this change sends nothing. That is why the list holds two
    // entries for three changes. The button is off throughout, so sending the value does not
    // depend on its being on.
    mHost->Change(7, 0.3f);
    mHost->Change(7, 0.5f);
    EXPECT_EQ(values, (std::vector<std::string>{"@2", "50@2"}));
}

TEST_F(OrvexButtons, ParameterChangesFromAnotherThreadArePosted)
{
    ASSERT_EQ(BuildInBrowser("<test_controlled title='C' index='1' param='Volume'/>"), "");
    auto& button = Get<OrvexSysexButtonControlled>("C");
    // Switched on before the signal is connected, so the value sent by the toggle is not counted.
    button.SetToggleState(true, false);
    std::vector<std::thread::id> threads;
    button.mSendParamValueAndIndex.connect(
        [&](const std::string&, int) { threads.push_back(std::this_thread::get_id()); });
    std::thread audio([&] { mHost->Change(7, 0.5f); });
    // After the join the change has surely been made and its notification delivered, so an empty
    // list shows that the work was postponed and not merely late.
    audio.join();
    EXPECT_TRUE(threads.empty()) << "nothing runs on the changing thread";
    EXPECT_EQ(button.GetValueText(), "25");
    // The posted update runs here, on the test's own thread, and the value text changes with it.
    RunMessageLoop(50);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(button.GetValueText(), "50");
}

TEST_F(OrvexButtons, SwitchButtonsAndTheBackButton)
{
    ASSERT_EQ(BuildInBrowser("<test_controlled title='S' index='0' param='Switch' param-control-state='1'/>"
                             "<orvex_back_button title='Back'/>"),
              "");
    auto& toggle = Get<OrvexSysexButtonControlled>("S");
    // A release alone flips the switch: from 0 to 1, and with the next release back to 0.
    toggle.HandleOwnEvent(ButtonEvent(0, false));
    EXPECT_FLOAT_EQ(mHost->mValues[8], 1.0f);
    toggle.HandleOwnEvent(ButtonEvent(0, false));
    EXPECT_FLOAT_EQ(mHost->mValues[8], 0.0f);
    // 0.9 is not a full 1.0 but still counts as on.
    mHost->Change(8, 0.9f);
    EXPECT_TRUE(toggle.IsOn()) << "a change from elsewhere turns it on";
    EXPECT_EQ(toggle.GetText(false), "") << "a switch shows no value";

    std::vector<std::string> log;
    auto& back = Get<OrvexBackButton>("Back");
    Record(back, "ToggleOn", log);
    Record(back, "ToggleOff", log);
    // The back button ignores screen buttons and claims its own kind of event, with ToggleOn for
    // the press and ToggleOff for the release.
    EXPECT_FALSE(back.HandleOwnEvent(ButtonEvent(0, true)));
    EXPECT_TRUE(back.HandleOwnEvent(Event(HardwareEvent::BackButton, true)));
    EXPECT_TRUE(back.HandleOwnEvent(Event(HardwareEvent::BackButton, false)));
    EXPECT_EQ(log, (std::vector<std::string>{"ToggleOn", "ToggleOff"}));

    // Nothing is not a name the host knows, so the id is -1 and the build returns an error that
    // names the component.
    EXPECT_NE(BuildInBrowser("<test_controlled title='U' param='Nothing'/>")
                  .find("OrvexSysexButtonControlled - Unknown parameter for comp U"),
              std::string::npos);
}

// Built without the plug-in controller (the tools), the button reads the
// hardware owner's parameters: "unit" puts their unit after the text, after an
// item name as after a value.
TEST_F(OrvexButtons, TheUnitFollowsTheValueTextOfTheOwnersParameters)
{
    mOrvex.AddList("Octave", {"-1", "0", "+1"}).SetUnit("oct");
    mOrvex.AddFloat("Fine").SetUnit("st");
    mOrvex.AddFloat("Bare");
    // At 0.5 the three-item list stands on its middle item, named 0, and a plain value reads 0.50.
    mOrvex.mTooltipValue = 0.5f;
    const struct
    {
        const char* mParam;
        const char* mUnit;
        // The expected text has one space before the unit. Bare has no unit, so asking for it adds
        // nothing, not even the space.
        const char* mText;
    } cases[] = {
        {"Octave", "1", "0 oct"}, {"Octave", "0", "0"},  {"Fine", "1", "0.50 st"},
        {"Fine", "0", "0.50"},    {"Bare", "1", "0.50"},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(BuildInBrowser(std::string("<orvex_buttoncontrolled title='C' index='1' param='") + c.mParam +
                                 "' unit='" + c.mUnit + "'/>"),
                  "")
            << c.mParam;
        EXPECT_EQ(Get<OrvexSysexButtonControlled>("C").GetValueText(), c.mText) << c.mParam << " unit=" << c.mUnit;
    }
}

// Built without the plug-in controller, a turn on a list parameter moves it
// by at least one item in the turn's direction; a value without items moves
// by the turn / 127 (the event's value holds its steps: they count once).
TEST_F(OrvexButtons, TheOwnersListParametersStepByAtLeastOneItem)
{
    // Five items make one item 0.2 of the range. A single step of 1/127 is about 0.008 and is
    // raised to 0.2, while 30 steps are about 0.236 and already larger, so they are used as they
    // are.
    mOrvex.AddList("Octave", {"-2", "-1", "0", "+1", "+2"});
    mOrvex.AddFloat("Fine");
    const struct
    {
        const char* mParam;
        int mSteps;
        float mWritten;
    } cases[] = {
        {"Octave", 1, 0.5f + 0.2f},
        {"Octave", -1, 0.5f - 0.2f},
        {"Octave", 30, 0.5f + 30.0f / 127.0f},
        {"Fine", 1, 0.5f + 1.0f / 127.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mParam << " " << c.mSteps);
        ASSERT_EQ(BuildInBrowser(std::string("<orvex_buttoncontrolled title='C' index='1' param='") + c.mParam + "'/>"),
                  "");
        auto& button = Get<OrvexSysexButtonControlled>("C");
        button.HandleOwnEvent(ButtonEvent(1, true));
        button.HandleOwnEvent(ButtonEvent(1, false));
        ASSERT_TRUE(button.IsOn());
        // Writes made while the button was switched on are thrown away, which leaves the one write
        // of the turn below.
        mOrvex.TakeWrites(c.mParam);
        mOrvex.mTooltipValue = 0.5f;
        // Event stores the steps in both mSteps and mValue. Adding the two up would double the
        // movement.
        EXPECT_TRUE(button.HandleOwnEvent(Event(HardwareEvent::EncoderTurn, false, c.mSteps)));
        const std::vector<float> writes = mOrvex.TakeWrites(c.mParam);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_NEAR(writes[0], c.mWritten, 1e-6f);
    }
}

} // namespace
} // namespace hwtest
