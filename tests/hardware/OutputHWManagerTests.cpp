// The hardware display manager over the controller's internal parameters:
// preset, filter and parts screens, tooltips and their timers, LEDs.
#include "HardwareFixture.h"

#include "Midi/HardwarePayload.h"
#include "VST3/BaseController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

using namespace hwtest;

namespace
{

// Each test gets a new owner and a new manager, so timers, LED levels and the last display text
// never carry over from one test to the next.
class OutputHWManagerTest : public ::testing::Test
{
protected:
    // The manager's parts screen reads the key ranges as notes n = trunc(value × 128).
    void SetRanges(int inLow1, int inHigh1, int inLow2, int inHigh2)
    {
        // The half step keeps float rounding from dropping a note by one: 59 becomes 59.5 / 128,
        // which times 128 truncates back to 59. Note 127 gives 127.5 / 128 and stays below 1.
        const auto note = [](int inNote) { return (static_cast<float>(inNote) + 0.5f) / 128.0f; };
        mOwner.SetValue("Slot1_LowNote", note(inLow1));
        mOwner.SetValue("Slot1_HighNote", note(inHigh1));
        mOwner.SetValue("Slot2_LowNote", note(inLow2));
        mOwner.SetValue("Slot2_HighNote", note(inHigh2));
    }
    // The screen payload, info line and buttons of the last compact record.
    const std::array<std::string, 3>& Screen() { return mManager.GetPeltoScreen(); }

    // Declared before the manager, which is built on a reference to it; members are destroyed in
    // reverse order, so the owner outlives the manager.
    FixtureOwner mOwner;
    OutputHWManager mManager{mOwner};
};

// Follows one preset through both kinds of display. The generic one gets a single keyed record,
// the compact one gets three writes per frame, with further frames held back while the frame timer
// runs.
TEST_F(OutputHWManagerTest, TheLoadedPresetOnGenericAndCompactControllers)
{
    mOwner.mControllerName = "Generic Keyboard";
    mManager.RefreshPreset(false);
    const std::vector<std::string> generic = mOwner.TakeDisplays();
    ASSERT_EQ(generic.size(), 1u);
    // The selection equals the loaded preset, so its name carries "*". Field 4 is empty because
    // the preset is not a favourite.
    EXPECT_EQ(generic[0], EncodeKeyedFields({{1, "Meridox"}, {2, "*Warm Pad"}, {3, "Pad"}, {4, ""}}, true));
    // Liked: the favourite mark; a browsed preset of another name has a blank mark.
    mOwner.mSelected.mId.mName = "Glass Keys";
    mOwner.mSelected.mId.mFavorite = true;
    mManager.ShowSelectedPreset();
    EXPECT_TRUE(mManager.IsShownPresetBrowsed());
    EXPECT_NE(mOwner.TakeDisplays().at(0).find(Bytes({2}) + " Glass Keys" + Bytes({0, 3}) + "Pad" + Bytes({0, 4}) +
                                               "F " + Bytes({0})),
              std::string::npos);

    // The compact controller: screen 28 (the loaded preset) with the type's
    // second code 34 as key 3, then the info line and the button block.
    mOwner.mControllerName = "Pelto";
    mManager.RefreshPreset(true);
    const std::vector<std::string> compact = mOwner.TakeDisplays();
    ASSERT_EQ(compact.size(), 3u);
    // RefreshPreset shows the loaded "Warm Pad" although mSelected still names "Glass Keys" from
    // the step above.
    EXPECT_EQ(compact[0], EncodeScreenPayload(28, {{1, "Warm Pad"}, {2, "Pad"}, {3, Bytes({34})}}));
    EXPECT_EQ(compact[1], EncodeInfoLine(0, ""));
    // 3 is the first byte of a button block, which tells it apart from the other two writes.
    EXPECT_EQ(compact[2][0], '\x03');
    // Within the frame time the next record waits, and goes with the newest content.
    mOwner.mSelected.mId.mName = "Glass Keys";
    mOwner.mSelected.mId.mType = "Template";
    mManager.ShowSelectedPreset();
    // The three writes above opened a frame window, so this record is kept and not written.
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
    // Called directly instead of waiting for the timer, which keeps the test independent of real
    // time.
    mManager.timerCallback(OutputHWManager::kTimerPeltoFrame);
    const std::vector<std::string> later = mOwner.TakeDisplays();
    ASSERT_EQ(later.size(), 3u);
    // Code 31 marks a browsed preset, where the loaded one had 28. "Template" has the second code
    // 0, so key 3 carries one zero byte and not an empty field.
    EXPECT_EQ(later[0], EncodeScreenPayload(31, {{1, "Glass Keys"}, {2, "Template"}, {3, Bytes({0})}}));
    // The frame after that resend is written at once.
    EXPECT_FALSE(mManager.isTimerRunning(OutputHWManager::kTimerPeltoFrame));
    mOwner.mSelected.mId.mName = "Warm Pad";
    mOwner.mSelected.mId.mType = "Pad";
    mManager.ShowSelectedPreset();
    const std::vector<std::string> next = mOwner.TakeDisplays();
    ASSERT_EQ(next.size(), 3u);
    // Back to code 28 although ShowSelectedPreset was called: what counts is that the selection
    // matches the loaded preset again, not which method asked for the screen.
    EXPECT_EQ(next[0], EncodeScreenPayload(28, {{1, "Warm Pad"}, {2, "Pad"}, {3, Bytes({34})}}));
}

// The instrument id picks a name from a table, and ids outside it or without a name have to fall
// back to a fixed word. With a target part the line starts with that part, and the fallback is
// "Replace" instead of "Preset".
TEST_F(OutputHWManagerTest, TheGenericPresetScreenNamesTheInstrumentOrSaysPreset)
{
    mOwner.mControllerName = "Generic Keyboard";
    struct Case
    {
        std::int32_t mInstrument;
        int mTargetPart;
        const char* mLine1;
    };
    // Covers both ends of the table: 104 is the last valid id, 105 the first one past it, and -1
    // must not be used as an index.
    const Case cases[] = {
        {1, 0, "Meridox"},  {25, 0, "KYV"},    {104, 0, "Crest Transient"}, // the table's last row
        {0, 0, "Preset"},                                                   // a row without a name
        {105, 0, "Preset"},                                                 // past the table
        {250, 0, "Preset"}, {-1, 0, "Preset"}, {25, 1, "Part1 KYV"},        {105, 2, "Part2 Replace"},
    };
    for (const Case& c : cases)
    {
        mOwner.mLoaded.mId.mInstrumentId = c.mInstrument;
        mOwner.mTargetPart = c.mTargetPart;
        mManager.RefreshPreset(false);
        const std::vector<std::string> shown = mOwner.TakeDisplays();
        ASSERT_EQ(shown.size(), 1u) << c.mInstrument;
        const std::string line1 = Bytes({1}) + c.mLine1 + Bytes({0, 2});
        // rfind with position 0 can only match at the start, which makes this a prefix test.
        EXPECT_EQ(shown[0].rfind(line1, 0), 0u) << c.mInstrument << " part " << c.mTargetPart << ": " << shown[0];
    }
}

TEST_F(OutputHWManagerTest, FilterEntriesAndLikedStates)
{
    mOwner.mControllerName = "Generic Keyboard";
    mManager.ShowBrowserItem({"Strings", "Types", "", false});
    EXPECT_EQ(mOwner.TakeDisplays().at(0),
              EncodeKeyedFields({{1, "<    Types     >"}, {2, "    Strings     "}, {3, "<    Types     >"}}, true));
    EXPECT_TRUE(mManager.ShowLiked(true, "Warm Pad"));
    EXPECT_EQ(mOwner.TakeDisplays().at(0),
              EncodeKeyedFields({{1, "Liked Warm Pad"}, {2, ""}, {3, "Liked Warm Pad"}}, true));
    // Setting this flag bit makes ShowLiked decline: it returns false and leaves the display
    // alone.
    mOwner.mFlags |= 1u << 6;
    EXPECT_FALSE(mManager.ShowLiked(false, "Warm Pad"));
    EXPECT_TRUE(mOwner.TakeDisplays().empty());

    // The compact controller shows filter entries only while browsing filters.
    mOwner.mControllerName = "Pelto";
    mManager.ShowBrowserItem({"Strings", "Types", "", false});
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
    mManager.GetPeltoBrowser().EnterBrowsingFilters();
    // Discards whatever entering the filter state wrote, so that only the entry below matters.
    mOwner.TakeDisplays();
    // Lets a frame that is still waiting go out before the next entry is shown.
    mManager.timerCallback(OutputHWManager::kTimerPeltoFrame);
    mManager.ShowBrowserItem({"Strings", "Types", "", false});
    // Unlike the generic display, the compact one puts the entry's name on the screen and its
    // group "Types" into the info line.
    EXPECT_EQ(mManager.GetPeltoScreen()[0], EncodeScreenPayload(27, {{1, "Strings"}, {3, Bytes({49})}}));
    EXPECT_EQ(mManager.GetPeltoScreen()[1], EncodeInfoLine(0, "Types"));
}

// Checks the four key bounds and the text derived from them, then the editing view, then what
// remains when a bound cannot be read.
TEST_F(OutputHWManagerTest, PartsInfoShowsTheSplitPoint)
{
    struct Case
    {
        int mLow1, mHigh1, mLow2, mHigh2;
        std::string mText;
    };
    // Ranges that meet without overlap give a split point, named after slot 1's bound at the
    // border. The same border reads B2 (59) with slot 1 below it and C3 (60) with slot 1 above.
    // Ranges 0-80 and 40-127 overlap, so there is no single point to name.
    const Case cases[] = {
        {0, 59, 60, 127, "Split Point: B2"},
        {60, 127, 0, 59, "Split Point: C3"},
        {0, 80, 40, 127, "Multi Part"},
    };
    for (const Case& c : cases)
    {
        SetRanges(c.mLow1, c.mHigh1, c.mLow2, c.mHigh2);
        // Ends the frame window left by the previous round.
        mManager.timerCallback(OutputHWManager::kTimerPeltoFrame);
        mManager.ShowPartsInfo(0, false);
        // Bounds travel as raw bytes and not as digits: low note 0 is a field with one zero byte,
        // and 60 is the single byte 60.
        EXPECT_EQ(Screen()[0], EncodeScreenPayload(29, {{1, Bytes({c.mLow1})},
                                                        {2, Bytes({c.mHigh1})},
                                                        {3, Bytes({c.mLow2})},
                                                        {4, Bytes({c.mHigh2})},
                                                        {5, Bytes({0})},
                                                        {6, Bytes({0})}}))
            << c.mText;
        EXPECT_EQ(Screen()[1], EncodeInfoLine(0, c.mText));
    }
    EXPECT_EQ(mManager.GetPeltoBrowser().GetStateId(), PeltoBrowser::kEditingParts);
    // Editing a range shows the chosen bound; the part LED shows part editing.
    mManager.ShowPartsInfo(2, true);
    // Row 2 is the low bound of slot 2. It is still 40 from the last case above, and with note 0
    // as C-2 and 12 notes to the octave, 40 is E1.
    EXPECT_EQ(Screen()[1], EncodeInfoLine(0, "Part 2 Start: E1"));
    EXPECT_EQ(mManager.GetPartLedState(), 4);
    // The part LED's list has 7 items, so state 4 is written as 4/7.
    EXPECT_FLOAT_EQ(mOwner.Value("HardwarePartLEDControl"), 4.0f / 7.0f);
    // Without its parameters only the buttons go out.
    mOwner.Remove("Slot2_HighNote");
    // One missing bound is enough to empty both the screen and the info line, so the earlier range
    // does not stay in the record.
    mManager.ShowPartsInfo(0, false);
    EXPECT_TRUE(Screen()[0].empty());
    EXPECT_TRUE(Screen()[1].empty());
    EXPECT_EQ(Screen()[2][0], '\x03');
}

// The first parameter locks the tooltip against others for a while, but its own updates still
// pass. Payload and screen are checked separately, because the payload changes at once and the
// screen waits for the frame timer.
TEST_F(OutputHWManagerTest, TooltipsHoldOneParameterAndMarkUncaughtKnobs)
{
    mOwner.mControllerName = "Generic Keyboard";
    mManager.SendParameterTooltip(7, 0.5f, 20, false, true);
    const std::string first = EncodeGenericTooltip("Param 7", "0.50", 20, 0.5f);
    EXPECT_EQ(mOwner.TakeDisplays(), std::vector<std::string>{first});
    // A second parameter within 200 ms is ignored; the same one updates (the
    // screen waits for the frame timer); an uncaught knob gets "*".
    mManager.SendParameterTooltip(8, 0.2f, 21, false, true);
    // Parameter 8 left no trace, not even in the payload.
    EXPECT_EQ(mManager.GetTooltipPayload(), first);
    mOwner.mTooltipText = "0.75";
    mManager.SendParameterTooltip(7, 0.75f, 20, false, false);
    // The last argument was false, meaning the knob has not caught the parameter, and "*" follows
    // the value text.
    EXPECT_EQ(mManager.GetTooltipPayload(), EncodeGenericTooltip("Param 7", "0.75*", 20, 0.75f));
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
    // The frame timer shows it when it runs.
    mManager.timerCallback(OutputHWManager::kTimerTooltipFrame);
    EXPECT_EQ(mOwner.TakeDisplays(), std::vector<std::string>{EncodeGenericTooltip("Param 7", "0.75*", 20, 0.75f)});
    // The hint carries the same name and text as the tooltip, including the mark.
    EXPECT_EQ(mOwner.mHint, "Param 7 0.75*");
    EXPECT_TRUE(mManager.isTimerRunning(OutputHWManager::kTimerTooltipRepeat));

    // After the lock window another parameter shows; the sustain pedal (64)
    // updates the texts without forcing the screen.
    mManager.stopTimer(OutputHWManager::kTimerTooltipLock);
    mManager.stopTimer(OutputHWManager::kTimerTooltipRepeat);
    mManager.SendParameterTooltip(9, 1.0f, 64, false, true);
    // The text is still "0.75" because the fixture answers mTooltipText for every parameter; only
    // the value byte follows the 1.0 passed in.
    EXPECT_EQ(mManager.GetTooltipPayload(), EncodeGenericTooltip("Param 9", "0.75", 64, 1.0f));
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
    mManager.timerCallback(OutputHWManager::kTimerTooltipRepeat);
    // For control 64 the repeat timer must not bring the tooltip to the screen either, while the
    // hint below has changed.
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
    EXPECT_EQ(mOwner.mHint, "Param 9 0.75");
}

// A call from a foreign thread has to be posted to the message thread, and a posted call must do
// nothing once its manager has been destroyed.
TEST_F(OutputHWManagerTest, ATooltipFromAnotherThreadIsShownOnTheMessageThread)
{
    mOwner.mControllerName = "Generic Keyboard";
    // The join guarantees that the call has returned before the checks, so an empty history means
    // the work was posted and not merely late.
    std::thread([&] { mManager.SendParameterTooltip(7, 0.5f, 20, false, true); }).join();
    EXPECT_TRUE(mManager.mTooltips.empty());
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
    RunMessageLoop(10);
    EXPECT_EQ(mOwner.TakeDisplays(), std::vector<std::string>{EncodeGenericTooltip("Param 7", "0.50", 20, 0.5f)});
    // Posted, then the manager goes: nothing runs.
    {
        // A second manager on the same owner, so anything it still wrote after its end would
        // appear among the owner's displays.
        OutputHWManager gone(mOwner);
        std::thread([&] { gone.SendParameterTooltip(8, 0.5f, 20, false, true); }).join();
    }
    // Gives the posted call its chance to run after its manager is gone.
    RunMessageLoop(10);
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
}

// The message loop does not run during the moves, so no timer can trim the history. The limit has
// to be kept by SendParameterTooltip itself.
TEST_F(OutputHWManagerTest, ALongSessionOfKnobMovesKeepsABoundedHistory)
{
    mOwner.mControllerName = "Generic Keyboard";
    for (int i = 0; i < 5000; ++i)
        mManager.SendParameterTooltip(7, static_cast<float>(i % 128) / 127.0f, 20, false, true);
    ASSERT_LE(mManager.mTooltips.size(), OutputHWManager::kTooltipHistory);
    // The newest call is the one kept last.
    EXPECT_FLOAT_EQ(mManager.mTooltips.back().mValue, static_cast<float>(4999 % 128) / 127.0f);
}

// The first 13 characters are "Operator Six " with its trailing blank, and "..." brings the name
// to 16. The value byte is 0.5 x 127 = 63.5, truncated to 63.
TEST_F(OutputHWManagerTest, CompactTooltipCutsLongNames)
{
    mOwner.mTooltipNames[5] = "Operator Six Envelope";
    mManager.SendParameterTooltip(5, 0.5f, 20, false, true);
    EXPECT_EQ(mManager.GetTooltipPayload(),
              EncodeScreenPayload(21, {{1, "Operator Six ..."}, {2, "0.50"}, {3, Bytes({63})}}) + Bytes({1}));
    // The payload the manager keeps has to be the same bytes it wrote to the display.
    EXPECT_EQ(mOwner.TakeDisplays().back(), mManager.GetTooltipPayload());
}

// Runs on real time: the tooltip stays up for a while, then an end phase follows, and after that
// the text shown before comes back.
TEST_F(OutputHWManagerTest, TheOldTextReturnsAfterTheTooltip)
{
    mOwner.mControllerName = "Generic Keyboard";
    mManager.SetDisplayStringParameter("Split Point:\nC3", true);
    mManager.SendParameterTooltip(7, 0.5f, 20, false, true);
    // Drops the writes of the setup, so the last one found below comes from the timers.
    mOwner.TakeDisplays();
    // At about 1.7 s the end phase must have begun, and by about 2.3 s it must be over. Changing
    // the manager's tooltip times means changing both waits.
    RunMessageLoop(1700);
    EXPECT_TRUE(mManager.isTimerRunning(OutputHWManager::kTimerTooltipEnd));
    RunMessageLoop(600);
    EXPECT_FALSE(mManager.isTimerRunning(OutputHWManager::kTimerTooltipEnd));
    const std::vector<std::string> shown = mOwner.TakeDisplays();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Split Point:\nC3");
    // The hint is cleared along with the tooltip.
    EXPECT_EQ(mOwner.mHint, "");
}

// With an index set and both TOOLTIP parameters present, the manager writes the index as a request
// and later reads the engine's text from the data parameter. The text may or may not end with a
// NUL.
TEST_F(OutputHWManagerTest, TheEnginesTooltipTextIsReadWithinItsData)
{
    mOwner.mControllerName = "Generic Keyboard";
    mOwner.AddFloat("TOOLTIP_UPDATE");
    mOwner.AddData("TOOLTIP_TEXT", 8);
    mOwner.mTooltipIndex = 12;
    mManager.SendParameterTooltip(7, 0.5f, 20, false, true);
    // The request is the plain index, not a normalised value.
    EXPECT_FLOAT_EQ(mOwner.Value("TOOLTIP_UPDATE"), 12.0f);
    // The engine's answer fills the whole parameter: no NUL ends it.
    ParamValue answer;
    // Eight characters in eight bytes: the literal's own NUL is left out, so reading must stop at
    // the data size.
    answer.SetData("12.5 dB!", 8);
    mOwner.Param("TOOLTIP_TEXT").SetValue(std::move(answer), kSourceEngine, kNotifyNever);
    // Long enough for the text timer to fire by itself; the later answers call it directly.
    RunMessageLoop(350);
    EXPECT_EQ(mManager.GetTooltipPayload(), EncodeGenericTooltip("Param 7", "12.5 dB!", 20, 0.5f));
    // A shorter answer ends at its NUL.
    ParamValue shorter;
    // "3 dB", a NUL and three more bytes. What follows the NUL must not show up in the tooltip.
    shorter.SetData("3 dB\0xyz", 8);
    mOwner.Param("TOOLTIP_TEXT").SetValue(std::move(shorter), kSourceEngine, kNotifyNever);
    mManager.timerCallback(OutputHWManager::kTimerTooltipText);
    EXPECT_EQ(mManager.GetTooltipPayload(), EncodeGenericTooltip("Param 7", "3 dB", 20, 0.5f));
    // The engine's text is shown as it answers, also for a knob that has not
    // caught the parameter.
    mManager.SendParameterTooltip(7, 0.5f, 20, false, false);
    mManager.timerCallback(OutputHWManager::kTimerTooltipText);
    // No "*" here, although the knob is passed as not caught. Only texts the manager gets from its
    // owner take the mark.
    EXPECT_EQ(mManager.GetTooltipPayload(), EncodeGenericTooltip("Param 7", "3 dB", 20, 0.5f));
}

// A parameter whose text the engine answers shows its own name while the
// answer is awaited, not the previous parameter's name and value.
TEST_F(OutputHWManagerTest, AwaitingTheEnginesTextShowsTheNewParameter)
{
    mOwner.mControllerName = "Generic Keyboard";
    mOwner.mTooltipText = "0.40";
    mManager.SendParameterTooltip(5, 0.4f, 20, false, true);
    EXPECT_EQ(mOwner.TakeDisplays(), std::vector<std::string>{EncodeGenericTooltip("Param 5", "0.40", 20, 0.4f)});
    // The next parameter, after the lock window, within the frame time.
    mManager.timerCallback(OutputHWManager::kTimerTooltipLock);
    // Added only now, so the first tooltip above took its text from the owner and this one has to
    // ask the engine.
    mOwner.AddFloat("TOOLTIP_UPDATE");
    mOwner.AddData("TOOLTIP_TEXT", 8);
    mOwner.mTooltipIndex = 3;
    mManager.SendParameterTooltip(7, 0.5f, 21, false, true);
    // The value text is empty until the answer comes; the name and the control's bytes already
    // belong to the new parameter.
    const std::string awaiting = EncodeGenericTooltip("Param 7", "", 21, 0.5f);
    EXPECT_EQ(mManager.GetTooltipPayload(), awaiting);
    mManager.timerCallback(OutputHWManager::kTimerTooltipFrame);
    const std::vector<std::string> shown = mOwner.TakeDisplays();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), awaiting) << "the screen still shows the previous parameter";
}

TEST_F(OutputHWManagerTest, TheEngineOfTheShownParametersSlotAnswersItsTooltip)
{
    mOwner.mControllerName = "Generic Keyboard";
    // The prefix with its trailing blank matches how FindSlotHardwareParam builds the names of
    // slot 1.
    for (const std::string prefix : {"", "Slot1 "})
    {
        mOwner.AddFloat(prefix + "TOOLTIP_UPDATE");
        mOwner.AddData(prefix + "TOOLTIP_TEXT", 8);
    }
    mOwner.mTooltipIndex = 12;
    mOwner.mTooltipSlot = 1;
    // The slot comes from the owner's description of the parameter (mTooltipSlot), not from the
    // size of the id.
    mManager.SendParameterTooltip(1000007, 0.5f, 20, false, true);
    EXPECT_FLOAT_EQ(mOwner.Value("Slot1 TOOLTIP_UPDATE"), 12.0f);
    EXPECT_FLOAT_EQ(mOwner.Value("TOOLTIP_UPDATE"), 0.0f) << "the main slot's engine is not asked";
    ParamValue answer;
    answer.SetData("9 dB\0", 5);
    mOwner.Param("Slot1 TOOLTIP_TEXT").SetValue(std::move(answer), kSourceEngine, kNotifyNever);
    ParamValue other;
    // The main slot holds a different text, so reading from the wrong slot would show "main"
    // instead of "9 dB".
    other.SetData("main\0", 5);
    mOwner.Param("TOOLTIP_TEXT").SetValue(std::move(other), kSourceEngine, kNotifyNever);
    mManager.timerCallback(OutputHWManager::kTimerTooltipText);
    EXPECT_EQ(mManager.GetTooltipPayload(), EncodeGenericTooltip("Param 1000007", "9 dB", 20, 0.5f));
}

TEST_F(OutputHWManagerTest, UndoLedFollowsTheHistoryAndWrongLedParametersAreRefused)
{
    // The first notification shows the history's state; an unchanged level is not written again.
    mManager.OnUndoStateChanged();
    // The parameter already stood at 0, yet the first call writes it. The manager compares with
    // the level it last sent, not with the parameter's value.
    EXPECT_EQ(mOwner.TakeWrites("HardwareUndoLEDControl"), std::vector<float>{0.0f});
    mManager.OnUndoStateChanged();
    EXPECT_TRUE(mOwner.TakeWrites("HardwareUndoLEDControl").empty());
    mOwner.mCanUndo = true;
    mManager.UndoSystemChanged();
    // One step available to undo is the middle of three levels; the pressed button below gives the
    // highest.
    EXPECT_EQ(mOwner.TakeWrites("HardwareUndoLEDControl"), std::vector<float>{0.5f});
    mManager.UpdateUndoRedoLed(true, true);
    EXPECT_EQ(mOwner.TakeWrites("HardwareUndoLEDControl"), std::vector<float>{1.0f});
    mOwner.mCanUndo = false;
    mManager.UndoSystemChanged();
    EXPECT_EQ(mOwner.TakeWrites("HardwareUndoLEDControl"), std::vector<float>{0.0f});
    // The redo level never changed, so all the notifications above together produced a single
    // write.
    EXPECT_EQ(mOwner.TakeWrites("HardwareRedoLEDControl"), std::vector<float>{0.0f});

    // A screen button LED with 5 items: logged, nothing written. A part LED with 1 item likewise.
    LogLines log;
    // Replaces the fixture's parameter of the same name, now with an item too many.
    mOwner.AddList("HardwareDisplayLEDControl2", FixtureOwner::Names(5, ""));
    mOwner.AddList("HardwarePartLEDControl", {"Off"});
    // Button indices count from 0 and parameter names from 1, so index 1 addresses
    // HardwareDisplayLEDControl2.
    mManager.SetHardwareScreenButtonLEDState(1, 2);
    mManager.UpdatePartLEDState();
    EXPECT_TRUE(log.Has("OutputHWManager hardware screen button LED States don't match with parameter values items nb "
                        "for HardwareDisplayLEDControl2"));
    EXPECT_TRUE(log.Has("OutputHWManager Part button LED States don't match with parameter values items nb for "
                        "HardwarePartLEDControl"));
    EXPECT_TRUE(mOwner.TakeWrites("HardwareDisplayLEDControl2").empty());
    EXPECT_TRUE(mOwner.TakeWrites("HardwarePartLEDControl").empty());
    mManager.SetHardwareScreenButtonLEDState(2, 3);
    // An intact parameter still works after the refusals: state 3 of 4 items is 0.75.
    EXPECT_EQ(mOwner.TakeWrites("HardwareDisplayLEDControl3"), std::vector<float>{0.75f});
}

TEST_F(OutputHWManagerTest, DisplayTextIsCutToTheParameterAtACharacterBoundary)
{
    // The text below is 6 bytes long: four letters and a two-byte character. A cut at 5 would keep
    // half of that character, so only "abcd" goes out.
    mOwner.AddData("Hardware Display", 5);
    mManager.SetDisplayStringParameter("abcd\xC3\xA9", true);
    EXPECT_EQ(mOwner.TakeDisplays(), std::vector<std::string>{"abcd"});
    // The manager remembers the text uncut; the limit applies only to what is written.
    EXPECT_EQ(mManager.GetLastDisplayText(), "abcd\xC3\xA9");
    // Without the parameter nothing is written.
    mOwner.Remove("Hardware Display");
    mManager.SetDisplayStringParameter("x", false);
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
}

// OnScreenButton lets the browser's exception through, so whoever calls it from the hardware side
// has to catch it. RunHardwareEntry does so and logs the message after the entry's name.
TEST_F(OutputHWManagerTest, AMissingBrowserControllerStopsAtTheHardwareEntry)
{
    mOwner.mHasBrowser = false;
    EXPECT_THROW(mManager.OnScreenButton(3, true), std::runtime_error);
    LogLines log;
    BaseController::RunHardwareEntry("Reserved parameter", [&] { mManager.OnScreenButton(3, true); });
    EXPECT_TRUE(log.Has("Reserved parameter: The preset Browser Controller hasn't been created yet"));
    // The timers catch it too.
    mManager.timerCallback(OutputHWManager::kTimerLoadSelection);
    EXPECT_TRUE(log.Has("The preset Browser Controller hasn't been created yet"));
}

} // namespace
