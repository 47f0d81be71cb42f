// The compact controller's state machine: its buttons, LEDs and transitions.
#include "HardwareFixture.h"

#include <gtest/gtest.h>

#include <utility>

using namespace hwtest;

namespace
{

class PeltoBrowserTest : public ::testing::Test
{
protected:
    PeltoBrowser& Browser() { return mManager.GetPeltoBrowser(); }
    std::vector<int> Icons()
    {
        std::vector<int> icons;
        for (const PeltoBrowser::Button& button : Browser().GetButtons())
            icons.push_back(button.mIcon);
        return icons;
    }
    // The LED values written for the four screen buttons since the last call.
    std::vector<std::vector<float>> TakeLeds()
    {
        std::vector<std::vector<float>> leds;
        for (int i = 1; i <= 4; ++i)
            leds.push_back(mOwner.TakeWrites("HardwareDisplayLEDControl" + std::to_string(i)));
        return leds;
    }
    void Press(int inIndex)
    {
        mManager.OnScreenButton(inIndex, true);
        mManager.OnScreenButton(inIndex, false);
    }

    FixtureOwner mOwner;
    OutputHWManager mManager{mOwner};
};

TEST_F(PeltoBrowserTest, ButtonZeroEntersFiltersAndReEnteringChangesNothing)
{
    ASSERT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingPresets);
    EXPECT_TRUE(TakeLeds()[0].empty()) << "the first state sends no LED";
    EXPECT_EQ(Browser().GetButtons()[0].mText, "Types");
    EXPECT_EQ(Icons(), (std::vector<int>{0, 29, 58, 57}));

    mManager.OnScreenButton(0, true);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingFilters);
    EXPECT_EQ(Icons(), (std::vector<int>{2, 61, 59, 60}));
    // Every filter button's LED goes out; the held button shows 2 until released.
    EXPECT_EQ(TakeLeds(), (std::vector<std::vector<float>>{{0.25f, 0.5f}, {0.25f}, {0.25f}, {0.25f}}));
    mManager.OnScreenButton(0, false);
    EXPECT_EQ(TakeLeds()[0], std::vector<float>{0.25f});

    EXPECT_FALSE(Browser().EnterBrowsingFilters());
    EXPECT_EQ(TakeLeds(), (std::vector<std::vector<float>>{{}, {}, {}, {}}));
    // The filter buttons browse the filter and show the entry reached.
    mOwner.mFilterEntry = {"Strings", "Types", "", false};
    Press(3);
    EXPECT_EQ(mOwner.mCalls.back(), "filter-by 1");
    EXPECT_EQ(mManager.GetPeltoScreen()[0], EncodeScreenPayload(27, {{1, "Strings"}, {3, Bytes({49})}}));
    // Button 1 leaves without validating; the filter choice is confirmed.
    mOwner.mCalls.clear();
    Press(1);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingPresets);
    EXPECT_EQ(mOwner.mCalls, (std::vector<std::string>{"validate-filter 0", "confirm-filter"}));
}

// The heart follows the loaded preset, not the row browsed to before it loads.
TEST_F(PeltoBrowserTest, LikedPresetShowsIcon28WithLed2)
{
    mOwner.mSelected.mId.mFavorite = true;
    Browser().GetState().RefreshButtons();
    EXPECT_EQ(Browser().GetButtons()[1].mIcon, 29) << "only the selection is liked";
    TakeLeds();
    mOwner.mSelected.mId.mFavorite = false;
    mOwner.mLoaded.mId.mFavorite = true;
    Browser().GetState().RefreshButtons();
    EXPECT_EQ(Browser().GetButtons()[1].mIcon, 28);
    EXPECT_EQ(Browser().GetButtons()[1].mLedState, 2);
    // Buttons 2 and 3 go out every time, 0 and 1 only when they change.
    EXPECT_EQ(TakeLeds(), (std::vector<std::vector<float>>{{}, {0.5f}, {0.25f}, {0.25f}}));
    Browser().GetState().RefreshButtons();
    EXPECT_EQ(TakeLeds(), (std::vector<std::vector<float>>{{}, {}, {0.25f}, {0.25f}}));
    mOwner.mLoaded.mId.mFavorite = false;
    Browser().GetState().RefreshButtons();
    EXPECT_EQ(Browser().GetButtons()[1].mIcon, 29);
    EXPECT_EQ(TakeLeds()[1], std::vector<float>{0.25f});
    // Button 1 toggles the favourite, 2 and 3 browse and load after a delay.
    Press(1);
    Press(3);
    EXPECT_EQ(mOwner.mCalls, (std::vector<std::string>{"favorite", "move 1"}));
    EXPECT_TRUE(mManager.isTimerRunning(OutputHWManager::kTimerLoadSelection));
}

TEST_F(PeltoBrowserTest, PartsOverviewRowsWrapRoundFour)
{
    mManager.ShowPartsInfo(0, false);
    ASSERT_EQ(Browser().GetStateId(), PeltoBrowser::kEditingParts);
    EXPECT_EQ(Icons(), (std::vector<int>{2, 39, 39, 10}));
    struct Turn
    {
        int mSteps;
        int mRow;
    };
    // Left from row 0 is row 3, right from 3 is 0; a turn that goes above the
    // first row lands on the last however far it went (3 by -5 is 3, not 2);
    // a longer turn past the last wraps.
    const Turn turns[] = {{-1, 3}, {1, 0}, {6, 2}, {-7, 3}, {4, 3}, {-5, 3}};
    for (const Turn& turn : turns)
    {
        EXPECT_TRUE(Browser().GetState().OnEncoderTurn(turn.mSteps, 0.0f));
        EXPECT_EQ(mManager.GetPartsRow(), turn.mRow) << turn.mSteps;
    }
    // A push switches to editing the range; turns then step the row's parameter.
    EXPECT_TRUE(Browser().GetState().OnEncoderClick(true));
    EXPECT_TRUE(mManager.IsPartsRangeEditing());
    Browser().GetState().OnEncoderTurn(-2, 0.0f);
    EXPECT_EQ(mOwner.mCalls.back(), "range 3 -2");
}

TEST_F(PeltoBrowserTest, EditingAPartAndRemovingPart2)
{
    mManager.ShowPartsInfo(0, false);
    Press(2);
    ASSERT_EQ(Browser().GetStateId(), PeltoBrowser::kEditingPart2);
    EXPECT_EQ(mManager.GetPeltoScreen()[0], EncodeScreenPayload(30, {{1, "Octave"}, {2, "-4"}}));
    EXPECT_EQ(Browser().GetButtons()[2].mLedState, 2);
    // "Chan" pressed twice switches the display once.
    mManager.timerCallback(OutputHWManager::kTimerPeltoFrame);
    mOwner.TakeDisplays();
    Press(3);
    mManager.timerCallback(OutputHWManager::kTimerPeltoFrame);
    Press(3);
    mManager.timerCallback(OutputHWManager::kTimerPeltoFrame);
    const std::vector<std::string> shown = mOwner.TakeDisplays();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], EncodeScreenPayload(30, {{1, "Midi Ch."}, {2, "Ch 1"}}));
    EXPECT_EQ(Browser().GetButtons()[3].mLedState, 2);
    EXPECT_EQ(Browser().GetButtons()[2].mLedState, 1);

    // Back to the overview, then the question: "No" returns to the overview,
    // "Yes" removes part 2 and returns to preset browsing.
    Press(0);
    EXPECT_EQ(mOwner.mCalls.back(), "edited-part 0");
    Press(3);
    ASSERT_EQ(Browser().GetStateId(), PeltoBrowser::kRemovePart2);
    EXPECT_EQ(mManager.GetPeltoScreen()[0], EncodeScreenPayload(26, {{1, "Remove Part 2 ?"}, {3, "\n"}}));
    EXPECT_TRUE(mManager.GetPeltoScreen()[1].empty()) << "no info line";
    EXPECT_TRUE(Browser().GetState().OnEncoderTurn(1, 0.0f));
    Press(0);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kEditingParts);
    Press(3);
    mOwner.mCalls.clear();
    mManager.OnScreenButton(1, false);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kRemovePart2) << "a release changes nothing";
    Press(1);
    EXPECT_EQ(mOwner.mCalls.front(), "load-into-part 2 \"\"");
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingPresets);
}

TEST_F(PeltoBrowserTest, AddingOrReplacingReturnsWithoutShowingThePresetAgain)
{
    mOwner.mControllerName = "Pelto";
    Browser().EnterAddingOrReplacingPart();
    EXPECT_NE(std::find(mOwner.mCalls.begin(), mOwner.mCalls.end(), "hardware-slot 0"), mOwner.mCalls.end());
    mManager.timerCallback(OutputHWManager::kTimerPeltoFrame);
    mOwner.TakeDisplays();
    mOwner.mCalls.clear();
    Press(1);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingPresets);
    EXPECT_EQ(mOwner.mCalls, std::vector<std::string>{"hardware-slot 0"}) << "the part selection is reset";
    EXPECT_TRUE(mOwner.TakeDisplays().empty()) << "the preset is not shown again";
}

TEST_F(PeltoBrowserTest, UnknownLedStatesAndButtonsAreRefused)
{
    // A negative state has no LED either: sent on, it would leave the
    // device's LED parameter range.
    for (const int led : {4, -1})
    {
        LogLines log;
        Browser().SetButton(1, false, "X", 5, 0, led);
        EXPECT_TRUE(log.Has("LED state " + std::to_string(led) + " does not exist.")) << led;
        EXPECT_EQ(Browser().GetButtons()[1].mText, "") << led;
        EXPECT_EQ(Browser().GetButtons()[1].mLedState, 1) << led;
    }
    Browser().SetButton(4, false, "X", 5, 0, 1);
    Browser().SetButton(-1, false, "X", 5, 0, 1);
    EXPECT_EQ(TakeLeds(), (std::vector<std::vector<float>>{{}, {}, {}, {}}));
    // Presses outside the four buttons are taken and change nothing.
    EXPECT_TRUE(Browser().GetState().OnButton(6, true));
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingPresets);
}

// Before the preset browser controller exists, a filter button whose lookup
// throws leaves the machine as it was: the validated flag (seen in whether
// leaving the filters validates them with false), the state and the buttons.
TEST_F(PeltoBrowserTest, FilterButtonWhoseLookupThrowsLeavesTheStateAsItWas)
{
    struct Case
    {
        bool mValidatedFirst;
        int mButton;
    };
    const Case cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mButton);
        mOwner.mHasBrowser = true;
        Browser().EnterBrowsingPresets();
        Browser().EnterBrowsingFilters();
        ASSERT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingFilters);
        if (c.mValidatedFirst)
        {
            // Back from a category, which stays in the filters.
            mOwner.mCategory = "Types";
            Browser().GetState().OnButton(0, true);
            ASSERT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingFilters);
        }
        mOwner.mHasBrowser = false;
        EXPECT_THROW(Browser().GetState().OnButton(c.mButton, true), std::runtime_error);
        EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingFilters);
        EXPECT_EQ(Icons(), (std::vector<int>{2, 61, 59, 60}));

        mOwner.mHasBrowser = true;
        mOwner.mCalls.clear();
        Browser().EnterBrowsingPresets();
        const bool validatedOnExit =
            std::find(mOwner.mCalls.begin(), mOwner.mCalls.end(), "validate-filter 0") == mOwner.mCalls.end();
        EXPECT_EQ(validatedOnExit, c.mValidatedFirst);
    }
}

} // namespace

namespace
{

TEST_F(PeltoBrowserTest, CyclingThePartFocusControlsAPartOrBrowsesPresets)
{
    mManager.SetControllingPart(true);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kControllingPart);
    // Button 1 of the controlling state adds or replaces a part.
    Press(1);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kAddingOrReplacingPart);
    mManager.SetControllingPart(false);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kAddingOrReplacingPart) << "not while a part is being chosen";
    Press(1);
    mManager.SetControllingPart(false);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingPresets);
    // A generic controller has no states to switch.
    mOwner.mControllerName = "Generic Keyboard";
    mManager.SetControllingPart(true);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingPresets);
}

} // namespace

namespace
{

// Leaving the filters returns to preset browsing on its own; a screen asked
// for from the filters still wins, with its own buttons.
TEST_F(PeltoBrowserTest, StateAskedForFromTheFiltersWinsOverTheirReturnToPresets)
{
    mManager.ShowPartsInfo(0, false);
    const std::vector<int> partsIcons = Icons();
    ASSERT_EQ(partsIcons, (std::vector<int>{2, 39, 39, 10}));
    Browser().EnterBrowsingPresets();

    Browser().EnterBrowsingFilters();
    ASSERT_EQ(Browser().GetStateId(), PeltoBrowser::kBrowsingFilters);
    mOwner.mCalls.clear();
    mManager.ShowPartsInfo(0, false);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kEditingParts);
    EXPECT_EQ(Icons(), partsIcons);
    // The filters were still left the usual way.
    EXPECT_EQ(mOwner.mCalls.front(), "validate-filter 0");
    // Button 1 now edits part 1 instead of toggling the like.
    Press(1);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kEditingPart1);

    Browser().EnterBrowsingFilters();
    mManager.SetControllingPart(true);
    EXPECT_EQ(Browser().GetStateId(), PeltoBrowser::kControllingPart);
}

} // namespace

namespace
{

// Before the preset browser controller exists, a transition whose exit or
// enter needs it throws and leaves the state and its buttons as they were;
// once the controller is there the same request goes through.
TEST_F(PeltoBrowserTest, TransitionWhoseStepThrowsLeavesTheStateAsItWas)
{
    // The filters' enter and a part's exit need the controller.
    const std::pair<int, int> cases[] = {{PeltoBrowser::kBrowsingPresets, PeltoBrowser::kBrowsingFilters},
                                         {PeltoBrowser::kEditingPart1, PeltoBrowser::kEditingParts}};
    for (const auto& [from, to] : cases)
    {
        SCOPED_TRACE(to);
        mOwner.mHasBrowser = true;
        Browser().EnterBrowsingPresets();
        if (from == PeltoBrowser::kEditingPart1)
        {
            mManager.ShowPartsInfo(0, false);
            Press(1);
        }
        ASSERT_EQ(Browser().GetStateId(), from);
        const std::vector<int> icons = Icons();

        mOwner.mHasBrowser = false;
        const auto enter = [&] {
            return to == PeltoBrowser::kBrowsingFilters ? Browser().EnterBrowsingFilters()
                                                        : Browser().EnterEditingParts();
        };
        EXPECT_THROW(enter(), std::runtime_error);
        EXPECT_EQ(Browser().GetStateId(), from);
        EXPECT_EQ(Icons(), icons);

        mOwner.mHasBrowser = true;
        EXPECT_TRUE(enter());
        EXPECT_EQ(Browser().GetStateId(), to);
        EXPECT_NE(Icons(), icons);
    }
}

} // namespace
