// The two-line screens of the full-screen keyboard: preset browsing, the
// edit-preset and keyboard-settings pages and the popups.
#include "OrvexFixture.h"

namespace hwtest
{
namespace
{

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class OrvexScreens : public OrvexTest
{
};

TEST_F(OrvexScreens, EditPresetPages)
{
    ASSERT_EQ(BuildInBrowser("<orvex_edit_preset title='E' color-l1='#FFFFFF'/>"), "");
    auto& edit = Get<OrvexEditPresetScreen>("E");
    edit.UpdateScreenContent(true);
    std::vector<ByteVec> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The first line's colour is sent in seven-bit channels, so FF becomes 7F.
    EXPECT_EQ(sent[0], Concat({Hex("10 00"), TextBytes("EDIT PRESET"), Hex("00 01 01 00 02 7F 7F 7F 00 03"),
                               TextBytes("EDITING PART 1"), Hex("00 04 00 00 06 4D 00")}));

    // The values tried lie just past the last control, 2, and just below the first, 0. Both must
    // leave control 0 active and send nothing.
    for (const int bad : {3, -1})
    {
        mLog.Clear();
        CallSlot<void(int)>(edit, "SetActiveControl", bad);
        EXPECT_TRUE(mLog.Has("[SYXML] Orvex Param Control Screen E - Trying to update the active control with a "
                             "non existing value " +
                             std::to_string(bad)));
        EXPECT_EQ(edit.GetActiveControl(), 0);
        EXPECT_TRUE(Sent().empty());
    }
    // Lets work that waits for the message loop finish before the control changes.
    RunMessageLoop(100);
    CallSlot<void(int)>(edit, "SetActiveControl", 2);
    EXPECT_EQ(edit.GetLine(1).mText, "EDITING MASTER");
    mLog.Clear();
    CallSlot<void(int, int)>(edit, "SetControlActiveParam", 2, 5);
    EXPECT_TRUE(mLog.Has("Trying to set an active parameter that does not exists 5 for control 2"));

    // Active parameters count from 1, with 0 for the top page, while SetParamValue counts from 0.
    // Active parameter 4 therefore shows the value sent for index 3, and the one for index 2 is
    // ignored.
    CallSlot<void(int, int)>(edit, "SetControlActiveParam", 2, 4);
    CallSlot<void(const std::string&, int, int)>(edit, "SetParamValue", std::string("-3.0 dB"), 2, 2);
    EXPECT_EQ(edit.GetLine(0).mText, "") << "not the active parameter: ignored";
    CallSlot<void(const std::string&, int, int)>(edit, "SetParamValue", std::string("-3.0 dB"), 2, 3);
    // The loop has to run before the messages are read, so that a redraw left to it is among them.
    RunMessageLoop(100);
    sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), Concat({Hex("0E 00"), TextBytes("-3.0 dB"), Hex("00 01 00 00 03"), TextBytes("VOLUME"),
                                   Hex("00 04 00 00")}));
    // The parameter page leaves the encoder to the buttons; the top page keeps it.
    EXPECT_FALSE(edit.HandleOwnEvent(Event(HardwareEvent::EncoderTurn, false, 1)));
    CallSlot<void(int, int)>(edit, "SetControlActiveParam", 2, 0);
    EXPECT_TRUE(edit.HandleOwnEvent(Event(HardwareEvent::EncoderTurn, false, 1)));
    // Starts from the edit state, so that reaching the presets state below proves that the back
    // button did it.
    Browser().SetState(OrvexBrowser::kEditPresetState, false);
    EXPECT_TRUE(edit.HandleOwnEvent(Event(HardwareEvent::BackButton, true)));
    EXPECT_EQ(Browser().GetState(), OrvexBrowser::kPresetsState);
}

TEST_F(OrvexScreens, KeyboardSettingsAndTheSplitPrompt)
{
    ASSERT_EQ(BuildInBrowser("<orvex_keyboard_settings title='K'/>"), "");
    auto& keyboard = Get<OrvexKeyboardSettingsScreen>("K");
    keyboard.UpdateScreenContent(false);
    EXPECT_EQ(keyboard.GetLine(0).mText, "KEYBOARD SETTINGS");
    EXPECT_EQ(keyboard.GetLine(1).mText, "EDITING PRESET");
    EXPECT_EQ(keyboard.GetLeftIcon(), 66);
    EXPECT_FALSE(keyboard.HandleOwnEvent(Event(HardwareEvent::BackButton, true))) << "back is the tree's";

    // The prompt takes over the second line while the shortcut is held. Letting go does not bring
    // the old text back at once; that happens later, while the message loop runs.
    CallSlot<void(int)>(keyboard, "DisplaySplitShortcut", 1);
    EXPECT_EQ(keyboard.GetLine(1).mText, OrvexScreen2L::kSplitPrompt);
    CallSlot<void(int)>(keyboard, "DisplaySplitShortcut", 0);
    EXPECT_EQ(keyboard.GetLine(1).mText, OrvexScreen2L::kSplitPrompt) << "kept a moment after the release";
    RunMessageLoop(400);
    EXPECT_EQ(keyboard.GetLine(1).mText, "EDITING PRESET");
}

TEST_F(OrvexScreens, PresetScreenNameMarkAndIcons)
{
    // These ids decide the icons. With both parts set the right icon is 42; the browsed preset
    // further down has both parts at 0 and gets no right icon.
    mOrvex.mLoaded.mId.mInstrumentId = 60;
    mOrvex.mLoaded.mId.mInstrumentPart1 = 1;
    mOrvex.mLoaded.mId.mInstrumentPart2 = 2;
    mOrvex.mLoaded.mId.mSubtype = "Warm";
    ASSERT_EQ(BuildInBrowser("<orvex_browse_presets title='P'/><orvex_browse_presets title='H' is-hotswap-slot='1' "
                             "text-l2='KEEP'/>"),
              "");
    auto& preset = Get<OrvexBrowsePresetsScreen>("P");
    mOrvexManager.SetShownPresetModified(true);
    RunMessageLoop(100);
    // Throws away what building and marking sent, so that front() below belongs to ShowPreset.
    Sent();
    // The last argument tells the loaded preset from one being browsed. The modified mark is added
    // for the loaded one alone, even though the modified flag is still set for the second call.
    mOrvexManager.ShowPreset(mOrvex.mLoaded, false, true);
    EXPECT_EQ(preset.GetLine(0).mText, "Warm Pad*");
    EXPECT_EQ(preset.GetLine(1).mText, "Warm");
    EXPECT_EQ(preset.GetLeftIcon(), 18);
    EXPECT_EQ(preset.GetRightIcon(), 42);
    const std::vector<ByteVec> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // Message 17 carries an icon on both sides. The edit page above, with a left icon alone, uses
    // 16.
    EXPECT_EQ(sent.front()[0], 17) << "both icons";

    PresetData browsed = mOrvex.mLoaded;
    browsed.mId.mName = "Other";
    browsed.mId.mInstrumentId = 5;
    browsed.mId.mInstrumentPart1 = 0;
    browsed.mId.mInstrumentPart2 = 0;
    mOrvexManager.ShowPreset(browsed, false, false);
    EXPECT_EQ(preset.GetLine(0).mText, "Other") << "a browsed preset has no mark";
    EXPECT_EQ(preset.GetRightIcon(), std::nullopt);
    auto& hotswap = Get<OrvexBrowsePresetsScreen>("H");
    // The hot-swap slot does not follow the preset: after two ShowPreset calls it still has its
    // own icon and the text from its markup.
    EXPECT_EQ(hotswap.GetLeftIcon(), 16);
    EXPECT_EQ(hotswap.GetRightIcon(), 16) << "the same icon on both sides";
    EXPECT_EQ(hotswap.GetLine(1).mText, "KEEP");

    // Icon 3 is not taken over; the selected icon is still 0.
    CallSlot<void(int)>(preset, "SetSelectedIcon", 3);
    EXPECT_EQ(preset.GetSelectedIcon(), 0);
    EXPECT_TRUE(preset.HandleOwnEvent(Event(HardwareEvent::EncoderTurn, false, 2)));
    EXPECT_NE(std::find(mOrvex.mCalls.begin(), mOrvex.mCalls.end(), "move 2"), mOrvex.mCalls.end());
}

TEST_F(OrvexScreens, PopupsByKind)
{
    ASSERT_EQ(BuildInBrowser("<orvex_popup title='T' event-type='transpose-event'/>"
                             "<orvex_popup title='V' event-type='param-value'/>"
                             "<orvex_popup title='S' event-type='split-point' text-l1='SPLIT'/>"
                             "<orvex_popup title='Z' text-l1='ONE' text-l2='TWO'/>"),
              "");
    HardwareEvent transpose;
    transpose.mKind = HardwareEvent::PartTranspose;
    transpose.mIndex = 1;
    transpose.mValue127 = -2;
    {
        // The event's texts are views that die with the call: the popup copies them.
        std::string text = "-2 octaves";
        transpose.mText = text;
        EXPECT_TRUE(Get<OrvexPopup>("T").HandleOwnEvent(transpose));
        // Overwriting the characters while the string is alive exposes a popup that kept the view:
        // it would show a row of x.
        text.assign(text.size(), 'x');
    }
    std::vector<ByteVec> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Concat({Hex("1B 00"), TextBytes("Part 1 - Oct"), Hex("00 01 00 00 03"), TextBytes("-2 octaves"),
                               Hex("00 04 01 00 05 7F 3C 18 00 06 51 00")}));
    // By now the string is gone, so this redraw can rely on nothing but the popup's own copy.
    Get<OrvexPopup>("T").DisplayImpl();
    EXPECT_EQ(Sent().at(0), sent[0]) << "a later redraw shows the copied text";

    HardwareEvent split;
    split.mKind = HardwareEvent::SwitchDisplay;
    // The low byte is the note and the bit above it the on state: 0x100 | 60 shows as "C3" and
    // "ON".
    split.mSwitch = 0x100 | 60;
    EXPECT_FALSE(Get<OrvexPopup>("V").HandleOwnEvent(split)) << "a parameter popup ignores the split point";
    EXPECT_FALSE(Get<OrvexPopup>("Z").HandleOwnEvent(split)) << "a plain popup takes no event";
    EXPECT_TRUE(Get<OrvexPopup>("S").HandleOwnEvent(split));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Concat({Hex("18 00"), TextBytes("SPLIT C3"), Hex("00 01 00 00 03"), TextBytes("ON"),
                               Hex("00 04 00 00")}));

    // Colours are read as hexadecimal, with or without 0x. Text that is no number, or one too
    // large for 32 bits such as the ten digits below, gives 0x00FFFFFF.
    EXPECT_EQ(OrvexPopup::ParseValueColour("FF2AFF86"), 0xFF2AFF86u);
    EXPECT_EQ(OrvexPopup::ParseValueColour("0x10"), 0x10u);
    EXPECT_EQ(OrvexPopup::ParseValueColour("green"), 0x00FFFFFFu);
    EXPECT_EQ(OrvexPopup::ParseValueColour("1FFFFFFFFF"), 0x00FFFFFFu);
}

TEST_F(OrvexScreens, LineIndexesOutOfRange)
{
    // The line feed is written as a character reference because XML turns a literal one inside an
    // attribute into a space.
    ASSERT_EQ(BuildInBrowser("<orvex_screen2l title='L' text-l1='A&#10;B' icon-right='edit'/>"), "");
    auto& screen = Get<OrvexScreen2L>("L");
    EXPECT_EQ(screen.GetLine(0).mText, "A") << "cut before the line feed";
    // The lines are 0 and 1. An index outside them is logged; writing changes nothing and reading
    // gives an empty line.
    screen.SetLineText(2, "x");
    EXPECT_TRUE(mLog.Has("Cannot change line text at index=2 on OrvexScreen2L L"));
    EXPECT_EQ(screen.GetLine(-1).mText, "");
    EXPECT_TRUE(mLog.Has("GetLine with wrong index -1 on OrvexScreen2L L"));
    screen.DisplayImpl();
    // With the right icon alone the screen falls back to message 12; the right icon needs a left
    // one beside it.
    EXPECT_EQ(Sent().at(0)[0], 12) << "a right icon alone is not sent";
}

} // namespace
} // namespace hwtest
