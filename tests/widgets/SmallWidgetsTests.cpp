// The small widgets: clip light and peak readout moved through their reset
// timers (callbacks run by hand, no waiting), the confirmation popup, the
// file drop filter over real files, the live clock trail, the velocity
// labels, progress texts and the hide timer of the bound bars, and the
// scale and resize corners.
#include "WidgetTestSupport.h"
#include "tests/support/MessagePopupParts.h"

#include "DeclarativeUI/ForwardingParamController.h"

#include "widgets/display/WindowResizerButton.h"
#include "widgets/small/ConfirmationButton.h"
#include "widgets/small/Corners.h"
#include "widgets/small/Dials.h"
#include "widgets/small/FileDropTarget.h"
#include "widgets/small/ModulableButton.h"
#include "widgets/small/Readouts.h"
#include "widgets/small/StatusBars.h"

#include "basictools/Exception.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace widgettest;

// Each test gets a fresh fixture, so the parameters start at 0 and values left by one test don't
// reach the next. A test builds a node that names a parameter by its text name and then moves it
// by id, so the widgets are driven through the model as bound views.
class SmallWidgetTest : public WidgetBuildTest
{
protected:
    SmallWidgetTest()
    {
        mLevel = mModel.Add({"Level", "Level", {}, 0.0f, 0.0f});
        mLevel2 = mModel.Add({"Level2", "Level2", {}, 0.0f, 0.0f});
        mMode = mModel.Add({"Mode", "Mode", {"Fast", "Off", "Medium", "Slow"}, 0.0f, 0.0f});
        mToggle = mModel.Add({"Toggle", "Toggle", {}, 0.0f, 0.0f});
        mStatus = mModel.Add({"Status", "Status", {}, 0.0f, 0.0f});
        // The data size is what lets Status carry a text block; the other parameters only have a
        // value. The paramtext test later sets it back to 0 to see a data parameter without a
        // block.
        mModel.SetDataSize(mStatus, 32);
    }
    void Set(int inId, float inValue) { mModel.SetValue(inId, inValue, true); }
    // Four choices lie evenly on the 0 to 1 range, so the index is divided by 3 and not by 4:
    // index 1 is 0.333, index 2 is 0.667 and index 3 is 1.0. A change in the number of Mode
    // choices has to change this divisor too.
    void SetMode(int inIndex) { Set(mMode, static_cast<float>(inIndex) / 3.0f); }
    // The size counts the terminating zero, so "Scan" is sent as 5 bytes and an empty text still
    // sends a block of 1 byte. The sum has to fit the 32 bytes given to Status.
    void SetStatusText(const std::string& inText) { mModel.SetData(mStatus, inText.c_str(), inText.size() + 1, true); }
    // Builds the node and returns the widget with the given title. No test here goes back to a
    // reference from one build after making another build, and new tests should keep to that.
    template <typename T>
    T& BuildOne(const std::string& inNode, const std::string& inTitle)
    {
        // A fatal gtest assertion needs a void function, and there is no widget to return after a
        // failed build. The exception ends the test and carries the builder's message into the
        // report.
        if (!Build(inNode))
            throw std::runtime_error(Error());
        return Get<T>(inTitle);
    }
    std::string BuildError(const std::string& inNode)
    {
        // A build that unexpectedly succeeds is recorded here but does not stop the test; the
        // caller then searches the returned text for its message as well.
        EXPECT_FALSE(Build(inNode));
        return Error();
    }

    // Ids as handed out by the model, filled in by the constructor. The -1 only marks an id that
    // has not been assigned.
    int mLevel = -1;
    int mLevel2 = -1;
    int mMode = -1;
    int mToggle = -1;
    int mStatus = -1;
};

// -- Clip light and peak readout -------------------------------------------------------------------

TEST_F(SmallWidgetTest, ClipLightsFromFullScaleOnly)
{
    struct Case
    {
        // Hides the fixture's id of the same name only inside this struct. In Set(mLevel,
        // c.mLevel) the first argument is the parameter id and the second the level to set.
        float mLevel;
        bool mLit;
    };
    // The first two values pin the threshold from both sides: 0.999 already lights the clip,
    // 0.9989 does not.
    for (const Case& c : {Case{0.999f, true}, Case{0.9989f, false}, Case{1.0f, true}, Case{0.5f, false}})
    {
        // The level goes back to 0 before the new light is built, so a level of 1.0 from an
        // earlier round can't be what lights it.
        Set(mLevel, 0.0f);
        auto& clip = BuildOne<VuMeterClip>(R"(<vumeterclip title="C" x="0" y="0" w="20" h="20" param="Level"/>)", "C");
        Set(mLevel, c.mLevel);
        EXPECT_EQ(clip.IsClipped(), c.mLit) << c.mLevel;
        // The light is drawn as the toggle state of a button, so both views of the state have to
        // agree in every case.
        EXPECT_EQ(clip.GetToggleState(), c.mLit) << c.mLevel;
    }
}

TEST_F(SmallWidgetTest, ClipResetTimesFollowAttributeAndMode)
{
    // "reset-time": the light stays while the level is at full scale and goes
    // the reset time after it dropped.
    auto& timed = BuildOne<VuMeterClip>(
        R"(<vumeterclip title="C" x="0" y="0" w="20" h="20" param="Level" reset-time="700.9"/>)", "C");
    EXPECT_TRUE(timed.IsAutoReset());
    // The attribute is cut to whole milliseconds, not rounded: 700.9 gives 700.
    EXPECT_EQ(timed.GetResetTimeMs(), 700);
    // Clears whatever timer may be running after the build, so that the checks below see only the
    // timers that the level changes start.
    timed.stopTimer();
    Set(mLevel, 1.0f);
    Set(mLevel, 0.9995f);
    EXPECT_FALSE(timed.isTimerRunning()) << "still at full scale";
    // 0.9995 is above the 0.999 threshold and so did not count as a drop. 0.3 is the first level
    // below it, and only now does the time start to run.
    Set(mLevel, 0.3f);
    ASSERT_TRUE(timed.isTimerRunning());
    EXPECT_EQ(timed.getTimerInterval(), 700);
    // Stands in for the elapsed 700 ms. One call has to do both things: put out the light and stop
    // the timer, so that it does not go on firing.
    timed.timerCallback();
    EXPECT_FALSE(timed.IsClipped());
    EXPECT_FALSE(timed.isTimerRunning());

    // The reset-mode parameter: a switch from index 2 to 0 clears a shown
    // clip after the previous 1500 ms, later clips after 200 ms.
    auto& clip = BuildOne<VuMeterClip>(R"(<vumeterclip title="M" x="0" y="0" w="20" h="20">)"
                                       R"(<multiple_params param="Level" title="Peak"/>)"
                                       R"(<multiple_params param="Mode" title="Reset Mode"/></vumeterclip>)",
                                       "M");
    // Mode already stands at index 0, which means 200 ms further down, yet no automatic reset is
    // in force here. The mode takes effect with the first change of the parameter.
    EXPECT_FALSE(clip.IsAutoReset());
    SetMode(2);
    EXPECT_EQ(clip.GetResetTimeMs(), 1500);
    Set(mLevel, 1.0f);
    EXPECT_TRUE(clip.IsClipped());
    SetMode(0);
    // The level is still 1.0 at this point, so it is the mode switch that started this timer and
    // not a drop. The running timer keeps the old time while GetResetTimeMs already reports the
    // new one.
    EXPECT_EQ(clip.getTimerInterval(), 1500);
    EXPECT_EQ(clip.GetResetTimeMs(), 200);
    clip.timerCallback();
    EXPECT_FALSE(clip.IsClipped());
    // The callback cleared the light while the level stood at 1.0. Setting full scale once more
    // lights it again, so that the drop to 0.2 has a clip to time out.
    Set(mLevel, 1.0f);
    Set(mLevel, 0.2f);
    EXPECT_EQ(clip.getTimerInterval(), 200);

    // Index 1: no automatic reset; a click or "ResetClip" clears the light.
    clip.timerCallback();
    // The callback just before ends the 200 ms timer of the previous step. Without it the check
    // that no timer runs could fail for a reason that has nothing to do with index 1.
    SetMode(1);
    EXPECT_FALSE(clip.IsAutoReset());
    Set(mLevel, 1.0f);
    Set(mLevel, 0.2f);
    EXPECT_FALSE(clip.isTimerRunning());
    EXPECT_TRUE(clip.IsClipped());
    // The slot is reached by its registered name and signature, the way other widgets would be
    // wired to it, and not as a direct method call.
    sctest::CallSlot<void()>(clip, "ResetClip");
    EXPECT_FALSE(clip.IsClipped());
    Set(mLevel, 1.0f);
    clip.mouseDown(MouseAt(clip, 5, 5));
    clip.mouseUp(MouseAt(clip, 5, 5));
    EXPECT_FALSE(clip.IsClipped());
    EXPECT_FALSE(clip.GetToggleState()) << "the release does not toggle the button back on";
}

TEST_F(SmallWidgetTest, ClipGlowMarginsSqueezeTheLightIntoTheMiddle)
{
    // The on picture fills the whole 40 x 20 light; a margin squeezes it.
    juce::Image red(juce::Image::ARGB, 40, 20, true, juce::SoftwareImageType());
    red.clear(red.getBounds(), juce::Colours::red);
    juce::FileOutputStream file(juce::File((mFolder / "clip_on.png").string()));
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(red, file));
    // The stream stays open until the end of the test, while the widget reads the picture during
    // the build below. The flush makes sure that the whole file is on disk by then.
    file.flush();
    struct Probe
    {
        int mX;
        int mY;
        bool mLit;
    };
    // With both margins at 0.25 the vertical one takes 10 of 40 pixels on the left and right,
    // leaving x 10 to 29. The lit probes at y 1 and 18 would be dark if the horizontal margin took
    // its 5 rows as well. In the second case y 5 to 14 is left, so the probes at y 6 and 13 are
    // lit and those at 2 and 17 are not.
    struct Case
    {
        const char* mMargins;
        std::vector<Probe> mProbes;
    };
    // Both margins: only the vertical one counts (a 20-pixel-wide light
    // from x = 10, full height); the horizontal one alone: 10 pixels high
    // from y = 5, full width.
    const std::vector<Case> cases{
        {R"(glow-margin-vertical="0.25" glow-margin-horizontal="0.25")",
         {{5, 10, false}, {12, 1, true}, {27, 18, true}, {34, 10, false}}},
        {R"(glow-margin-horizontal="0.25")", {{2, 2, false}, {2, 6, true}, {37, 13, true}, {20, 17, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mMargins);
        // The light starts dark in every round; the step to 1.0 after the build is what turns the
        // on picture on.
        Set(mLevel, 0.0f);
        auto& clip = BuildOne<VuMeterClip>(R"(<vumeterclip title="C" x="0" y="0" w="40" h="20" param="Level" )"
                                           R"(img-on="clip_on.png" )" +
                                               std::string(c.mMargins) + "/>",
                                           "C");
        Set(mLevel, 1.0f);
        ASSERT_TRUE(clip.GetToggleState());
        const juce::Image picture = sctest::Paint(clip, "vumeterclip_margins");
        // The picture is opaque red and the squeezed-out area transparent, so half opacity
        // separates the two even if scaling blends the edge pixels a little.
        for (const Probe& probe : c.mProbes)
            EXPECT_EQ(picture.getPixelAt(probe.mX, probe.mY).getAlpha() > 128, probe.mLit)
                << probe.mX << "," << probe.mY;
    }
}

TEST_F(SmallWidgetTest, PeakTextForms)
{
    struct Case
    {
        float mPeak;
        // Chooses whether the unit follows the number; the number itself is in decibels either
        // way.
        bool mDb;
        const char* mText;
    };
    // The number is 20 times the base-10 logarithm of the peak: 0.5 gives -6.02 and shows as -6.0,
    // 0.1 gives -20.0. At 0.9995 the result is -0.004, shown as "-0.0", so the text says "CLIP"
    // later than the clip light, which comes on from 0.999. Silence and a value that is not a
    // number both read "-inf". Only the numeric texts end in a line break.
    for (const Case& c : {Case{0.0f, true, "-inf"}, Case{std::nanf(""), true, "-inf"}, Case{1.0f, true, "CLIP"},
                          Case{0.9995f, true, "-0.0 dB\n"}, Case{0.5f, true, "-6.0 dB\n"}, Case{0.5f, false, "-6.0\n"},
                          Case{0.1f, true, "-20.0 dB\n"}})
        EXPECT_EQ(VuMeterPeakDisplay::FormatPeak(c.mPeak, c.mDb), c.mText) << c.mPeak;
}

TEST_F(SmallWidgetTest, PeakHoldsUntilResetAndTakesTheLargestLevel)
{
    auto& plain =
        BuildOne<VuMeterPeakDisplay>(R"(<vumeterpeak title="P" x="0" y="0" w="60" h="20" param="Level"/>)", "P");
    EXPECT_EQ(plain.GetText(), "-inf");
    Set(mLevel, 0.5f);
    EXPECT_EQ(plain.GetText(), "-inf") << "below full scale the text waits for a reset";
    // This readout has neither a reset time nor a mode parameter, so nothing will update the text
    // by itself; the double click is the reset it waits for.
    EXPECT_FALSE(plain.isTimerRunning());
    // The reset shows the peak held since the last one, here the 0.5 set before the click, rather
    // than going back to "-inf".
    plain.mouseDoubleClick(MouseAt(plain, 5, 5));
    EXPECT_EQ(plain.GetText(), "-6.0 dB\n");
    Set(mLevel, 1.0f);
    EXPECT_EQ(plain.GetText(), "CLIP") << "full scale shows at once";

    // Two levels and a reset-mode parameter (the main one, appended last).
    auto& peak = BuildOne<VuMeterPeakDisplay>(R"(<vumeterpeak title="Q" x="0" y="0" w="60" h="20" param="Mode">)"
                                              R"(<multiple_params param="Level" title="L"/>)"
                                              R"(<multiple_params param="Level2" title="R"/></vumeterpeak>)",
                                              "Q");
    // Index 3 is 1.0 on the parameter and means 3000 ms for the readout.
    SetMode(3);
    EXPECT_TRUE(peak.IsAutoReset());
    EXPECT_EQ(peak.GetResetTimeMs(), 3000);
    Set(mLevel, 0.25f);
    Set(mLevel2, 0.5f);
    // The first timer run is what brings the levels into the text, since both are below full scale
    // and would otherwise wait for a reset.
    ASSERT_TRUE(peak.isTimerRunning());
    EXPECT_EQ(peak.getTimerInterval(), 3000);
    peak.timerCallback();
    // 0.5 on the second level gives -6.0 dB; the first level alone would have read -12.0 dB.
    EXPECT_EQ(peak.GetText(), "-6.0 dB\n") << "the larger of the two levels";
    EXPECT_FALSE(peak.isTimerRunning());
    // The readout maps the modes differently from the clip light: index 0 means no automatic reset
    // here, but 200 ms there. Code shared between the two must not merge the tables.
    SetMode(0);
    EXPECT_FALSE(peak.IsAutoReset());
    EXPECT_EQ(peak.GetResetTimeMs(), 0);
}

TEST_F(SmallWidgetTest, ParamTextShowsValueTextOrDataText)
{
    // Shown from creation, with text attributes of its own, not blank until
    // the parameter first changes.
    SetMode(1);
    auto& choice = BuildOne<ParamTextDisplay>(
        R"(<paramtext title="T" x="0" y="0" w="60" h="20" param="Mode" text-color="#E8EEF4" text-justify="l"/>)", "T");
    EXPECT_EQ(choice.GetText(), "Off");
    SetMode(2);
    EXPECT_EQ(choice.GetText(), "Medium");
    // The text is in the model before the widget exists, so the display has to read it when it is
    // created and can't rely on a later change.
    SetStatusText("Scanning");
    auto& data = BuildOne<ParamTextDisplay>(R"(<paramtext title="D" x="0" y="0" w="60" h="20" param="Status"/>)", "D");
    EXPECT_EQ(data.GetText(), "Scanning") << "shown at creation";
    SetStatusText("Done");
    EXPECT_EQ(data.GetText(), "Done");

    // A data parameter without a block yet shows no text, not a number.
    mModel.SetDataSize(mStatus, 0);
    // The block was just taken away; this value change makes the display read its parameter again.
    // A display that fell back to the value would now show some form of 0.5.
    mModel.SetValue(mStatus, 0.5f, true);
    EXPECT_EQ(data.GetText(), "");
}

// -- Confirmation button ------------------------------------------------------------------------------

const std::string kPopup = R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                           kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)";

TEST_F(SmallWidgetTest, ConfirmationOkPerformsTheHeldPressAndCancelDropsIt)
{
    // The popup is built in the same tree because the button looks it up by name and refuses to
    // build without it, as a test below shows.
    auto& button = BuildOne<ConfirmationButton>(
        kPopup + R"(<confirmationbutton title="B" x="0" y="0" w="40" h="20" param="Toggle" info-text="Sure?"/>)", "B");
    auto& popup = Get<MessagePopup>("MessagePopup");
    // The press alone opens the popup. The button keeps the press and acts on it only once the
    // popup is answered, so no release is sent in this test.
    button.mouseDown(MouseAt(button, 5, 5));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetTitleText(), "Warning");
    EXPECT_EQ(popup.GetMessageText(), "Sure?");
    // Button 0 is the confirming one and button 1 the refusing one; the clicks below depend on
    // that order. Title and button texts are defaults here, as the node only gives the info text.
    EXPECT_EQ(popup.GetButtonText(0), "Ok");
    EXPECT_EQ(popup.GetButtonText(1), "Cancel");
    EXPECT_FLOAT_EQ(Value("Toggle"), 0.0f) << "nothing happens before the answer";
    popup.ClickButton(1);
    EXPECT_FLOAT_EQ(Value("Toggle"), 0.0f);
    EXPECT_FALSE(button.GetToggleState());

    // Two presses before the answer: "Ok" performs one click.
    button.mouseDown(MouseAt(button, 5, 5));
    // Were each press performed on its own, the toggle would go to 1 and back to 0. Ending at 1
    // shows that the second press adds nothing to the one held.
    button.mouseDown(MouseAt(button, 6, 6));
    popup.ClickButton(0);
    EXPECT_FLOAT_EQ(Value("Toggle"), 1.0f);
    EXPECT_TRUE(button.GetToggleState());
    // The held press has to be gone after the answer, or a later "Ok" could perform it again.
    EXPECT_FALSE(button.HasHeldPress());
    button.mouseDown(MouseAt(button, 5, 5));
    popup.ClickButton(0);
    EXPECT_FLOAT_EQ(Value("Toggle"), 0.0f) << "a second confirmed press toggles back";
}

// The node completes the button as it does any bound button: icon, switch,
// tooltip options, macro and the parameter tooltip.
TEST_F(SmallWidgetTest, ConfirmationTakesTheBoundButtonAttributes)
{
    auto& button = BuildOne<ConfirmationButton>(
        kPopup +
            R"(<confirmationbutton title="B" x="0" y="0" w="40" h="20" param="Toggle" is-icon="1" icon-text="A" icon-font="DejaVu Sans"
                      switch="1" param-tooltip-name="Tip" param-tooltip-color="#80FF0000" macro-param-id="Level"/>)",
        "B");
    EXPECT_TRUE(button.GetIcon().mIsIcon);
    EXPECT_TRUE(button.GetSwitch().mOn);
    EXPECT_EQ(button.mTooltipName, "Tip");
    // The colour text is read with its alpha first: 80 is the alpha and FF0000 is red.
    EXPECT_EQ(button.mTooltipColour, 0x80FF0000u);
    ASSERT_NE(button.GetMacroController(), nullptr);
    EXPECT_EQ(button.GetMacroController()->GetTitle(), "Level");
}

TEST_F(SmallWidgetTest, ConfirmationNeedsTheMessagePopup)
{
    // The same node as above but without the popup in front of it. The text is searched for as a
    // part of the error, so the builder may add context around it.
    EXPECT_NE(BuildError(R"(<confirmationbutton title="B" x="0" y="0" w="40" h="20" param="Toggle"/>)")
                  .find("Mandatory component MessagePopup not found."),
              std::string::npos);
}

// -- Modulable button --------------------------------------------------------------------------------

class ModulableButtonTest : public SmallWidgetTest
{
protected:
    // The number of choices is what the button checks: the amount needs exactly two and the
    // feedback exactly four. The base fixture's Mode also has four, which makes it a wrong amount
    // for the error test.
    ModulableButtonTest()
    {
        mAmount = mModel.Add({"Amount", "Amount", {"Off", "On"}, 0.0f, 0.0f});
        // The states are index / 3 on the parameter: 0 for Off, 0.333 for NA Off, 0.667 for NA On
        // and 1 for On. The button is disabled in the two middle ones.
        mFeedback = mModel.Add({"Feedback", "Feedback", {"Off", "NA Off", "NA On", "On"}, 0.0f, 0.0f});
    }
    // The role of a parameter follows from its place: "param" is the button's own value, the first
    // listed one the modulation amount, and a second one, if there is one, the feedback.
    ModulableButton& Make(bool inFeedback, const std::string& inAttributes = {})
    {
        return BuildOne<ModulableButton>(
            R"(<modbutton title="B" x="0" y="0" w="40" h="20" bg-color="FF101010" mod-color="FF00A0FF" )" +
                inAttributes + R"( param="Toggle"><multiple_params param="Amount" title="A"/>)" +
                (inFeedback ? R"(<multiple_params param="Feedback" title="F"/>)" : "") + "</modbutton>",
            "B");
    }
    // Press and release at the same spot, which the button takes as one complete click.
    void Click(ModulableButton& ioButton)
    {
        ioButton.mouseDown(MouseAt(ioButton, 5, 5));
        ioButton.mouseUp(MouseAt(ioButton, 5, 5));
    }
    int mAmount = -1;
    int mFeedback = -1;
};

TEST_F(ModulableButtonTest, ParameterListErrors)
{
    struct Case
    {
        const char* mChildren;
        const char* mMessage;
    };
    // The three cases fail for a different reason each: no amount at all, an amount with four
    // choices instead of two, and a feedback with two choices instead of four. In the last case
    // the first Amount is valid, so the check gets as far as the second.
    for (const Case& c :
         {Case{"", "ModulableButton need a param for the on/off value and a param for the modulation."},
          Case{R"(<multiple_params param="Mode" title="A"/>)",
               "ModulableButton: Mod Amount must be a On/Off parameter."},
          Case{R"(<multiple_params param="Amount" title="A"/><multiple_params param="Amount" title="F"/>)",
               "ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, Note Assigned On, "
               "and On."}})
    {
        const std::string error =
            BuildError(std::string(R"(<modbutton title="B" x="0" y="0" w="40" h="20" param="Toggle">)") + c.mChildren +
                       "</modbutton>");
        EXPECT_NE(error.find(c.mMessage), std::string::npos) << error;
    }
}

TEST_F(ModulableButtonTest, AssignModeClicksToggleTheAmount)
{
    ModulableButton& button = Make(false);
    sctest::SignalTrace trace;
    // The signal is recorded as text with its argument. Take hands over the record and empties it,
    // so each list below holds only what happened since the previous call.
    trace.WatchInt(button, "HasModulation");
    Click(button);
    EXPECT_FLOAT_EQ(Value("Toggle"), 1.0f) << "outside assign mode the button edits its own value";
    EXPECT_FLOAT_EQ(Value("Amount"), 0.0f);

    // Enters the mode that SetAssignMode(false) leaves further down. Entering announces the amount
    // at once, here 0, so a listener does not have to wait for the first change.
    button.SetModulationMode(true);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"HasModulation(0)"});
    Click(button);
    EXPECT_FLOAT_EQ(Value("Amount"), 1.0f);
    // Toggle is still 1 from the click before the mode was entered; a click that reached both
    // parameters would have set it back to 0.
    EXPECT_FLOAT_EQ(Value("Toggle"), 1.0f) << "its own value is left alone";
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"HasModulation(1)"});
    const juce::Image filled = sctest::Paint(button, "small_modbutton_assigned");
    // The middle of the 40 x 20 button, which the mod-color of the node fills while the amount is
    // on.
    EXPECT_EQ(filled.getPixelAt(20, 10).getARGB(), 0xFF00A0FFu) << "the amount shows as the modulation colour";

    // Leaving assign mode says "no modulation" even with the amount on.
    button.SetAssignMode(false);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"HasModulation(0)"});
    EXPECT_FLOAT_EQ(Value("Amount"), 1.0f);
    EXPECT_NE(sctest::Paint(button, "small_modbutton_plain").getPixelAt(20, 10).getARGB(), 0xFF00A0FFu);
    EXPECT_TRUE(button.isEnabled()) << "without feedback it is never disabled";
    EXPECT_FALSE(button.HasFeedback());
}

TEST_F(ModulableButtonTest, FeedbackDisablesOutsideAssignModeAndNamesTheSource)
{
    ModulableButton& button = Make(true);
    ASSERT_TRUE(button.HasFeedback());
    // Asked through the binding, as the tooltip managers ask.
    std::vector<ParamTooltipInfo> info;
    IViewControlled& binding = button;
    struct Case
    {
        int mState;
        bool mEnabled;
        // The text is left unchecked where this is null, which is the case for the two states in
        // which the button is enabled.
        const char* mText;
    };
    // The disabled states come first, so the later ones also show that the button is enabled again
    // and does not just stay as it was built.
    for (const Case& c :
         {Case{1, false, "Off (Controlled by an ASSIGN source)"}, Case{2, false, "On (Controlled by an ASSIGN source)"},
          Case{3, true, nullptr}, Case{0, true, nullptr}})
    {
        Set(mFeedback, static_cast<float>(c.mState) / 3.0f);
        EXPECT_EQ(button.GetFeedbackState(), c.mState);
        EXPECT_EQ(button.isEnabled(), c.mEnabled) << c.mState;
        // The same vector is used in every round and still has to hold exactly one entry, so the
        // call must replace the old contents and not append to them.
        binding.GetParamsInfo(info);
        ASSERT_EQ(info.size(), 1u);
        if (c.mText != nullptr)
        {
            EXPECT_EQ(info[0].mValueText, c.mText);
        }
    }

    // In assign mode it stays enabled, clicks still toggle the amount and the
    // tooltip drops the suffix and adds the amount.
    Set(mFeedback, 2.0f / 3.0f);
    // The feedback was just set to NA On, which disables the button outside assign mode. Entering
    // the mode has to lift that, or the amount could not be clicked.
    button.SetAssignMode(true);
    EXPECT_TRUE(button.isEnabled());
    Click(button);
    EXPECT_FLOAT_EQ(Value("Amount"), 1.0f);
    binding.GetParamsInfo(info);
    // The button's own parameter comes first and the amount second; outside assign mode only the
    // first is listed.
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].mValueText, "On");
    EXPECT_EQ(info[1].mName, "Amount");
    EXPECT_EQ(info[1].mValueText, "On");
    button.SetAssignMode(false);
    // Nothing changed the feedback in between, so leaving the mode has to apply its state again
    // without waiting for a new value.
    EXPECT_FALSE(button.isEnabled());
}

// The plug-in's learn rule, on a wrapper of the model's controllers: while
// learning, a press picks its parameter as the target (the widget still acts
// on it) and a press on the current target releases it.
struct LearnState
{
    bool mLearning = false;
    // The id of the parameter being learned, or -1 while there is none.
    int mTarget = -1;
    // Counts every press offered to a controller, also outside learning, so a test can tell one
    // offer per press from two.
    int mOffers = 0;
};

// Passes everything on to the wrapped controller except the two overrides below. It keeps only a
// reference to the learn state, so that all controllers of a build share one target and one count.
class LearnController : public uibuildertest::ForwardingParamController
{
public:
    LearnController(std::unique_ptr<IBoundParameterController> inInner, int inId, LearnState& ioLearn)
        : ForwardingParamController(std::move(inInner)), mId(inId), mLearn(ioLearn)
    {
    }
    // A macro named in a parameter's name reads by the macro's own name.
    std::string WithMacroNames(const std::string& inText) const override
    {
        const std::string macro = "Macro 1";
        const std::size_t at = inText.find(macro);
        // Only the first occurrence is replaced, and the text around it is kept: in "Macro 1
        // Switch" the match is at 0, so the result is an empty head, "Bright" and " Switch". A
        // text without the macro comes back unchanged.
        return at == std::string::npos ? inText : inText.substr(0, at) + "Bright" + inText.substr(at + macro.size());
    }
    bool OnMouseDown(bool /*inRightButton*/, bool /*inSwitchLearn*/) override
    {
        ++mLearn.mOffers;
        // The offer has been counted by now, but outside learning the press is left to the widget:
        // false means not consumed.
        if (!mLearn.mLearning)
            return false;
        // The second press on a learned parameter. This is the one path that returns true, which
        // keeps the widget from acting on the press.
        if (mLearn.mTarget == mId)
        {
            mLearn.mTarget = -1;
            return true;
        }
        mLearn.mTarget = mId;
        return false;
    }

private:
    int mId;
    LearnState& mLearn;
};

// Puts a LearnController around each controller that the base builder makes, so the widgets under
// test need no knowledge of learning.
class LearnModelBuilder : public ModelUIBuilder
{
public:
    LearnModelBuilder(SmartComponent* inRoot, ParameterModel& ioModel, LearnState& ioLearn)
        : ModelUIBuilder(inRoot, ioModel), mLearn(ioLearn)
    {
    }
    std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent* inComponent,
                                                                    IViewControlled* inView) override
    {
        auto inner = ModelUIBuilder::CreateViewController(inParamId, inComponent, inView);
        // A null result is passed on as null. Wrapping it would give the caller a controller that
        // looks usable but has nothing to forward to.
        return inner != nullptr ? std::make_unique<LearnController>(std::move(inner), inParamId, mLearn) : nullptr;
    }

private:
    LearnState& mLearn;
};

class ModulableButtonLearnTest : public ModulableButtonTest
{
protected:
    // Replaces only the builder; root, model and all the build helpers of the base fixture stay in
    // use.
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        return std::make_unique<LearnModelBuilder>(mRoot.get(), mModel, mLearn);
    }
    // Shared by the builder and all its controllers by reference. As a member of the derived class
    // it is destroyed before the base members that hold them, which works because neither wrapper
    // touches it while being destroyed.
    LearnState mLearn;
};

TEST_F(ModulableButtonLearnTest, APressMeetsMidiLearnOnce)
{
    // Added before the build, since the node refers to it by name. The name contains "Macro 1" on
    // purpose of the tooltip check at the end.
    mModel.Add({"Macro 1 Switch", "Macro 1 Switch", {}, 0.0f, 0.0f});
    ModulableButton& button =
        BuildOne<ModulableButton>(R"(<modbutton title="B" x="0" y="0" w="40" h="20" param="Macro 1 Switch">)"
                                  R"(<multiple_params param="Amount" title="A"/></modbutton>)",
                                  "B");
    // Outside learn, one offer per press and the button switches.
    Click(button);
    EXPECT_EQ(mLearn.mOffers, 1);
    EXPECT_FLOAT_EQ(Value("Macro 1 Switch"), 1.0f);

    // While learning, the press picks the button's parameter and keeps it: a
    // second offer of the same press would release it at once.
    mLearn.mLearning = true;
    // The count starts again, so the check after the press covers this one press alone.
    mLearn.mOffers = 0;
    button.mouseDown(MouseAt(button, 5, 5));
    EXPECT_EQ(mLearn.mOffers, 1);
    // The target is read between press and release as well as after it, so a release that offered
    // the press again would be noticed too.
    EXPECT_EQ(mLearn.mTarget, mModel.FindId("Macro 1 Switch"));
    button.mouseUp(MouseAt(button, 5, 5));
    EXPECT_EQ(mLearn.mTarget, mModel.FindId("Macro 1 Switch"));
    // Learning ends before the tooltip is asked for, which keeps the last check independent of the
    // target still set.
    mLearn.mLearning = false;

    // Without feedback the tooltip is the binding's own: the macro it names
    // reads by the macro's name.
    std::vector<ParamTooltipInfo> info;
    static_cast<IViewControlled&>(button).GetParamsInfo(info);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].mName, "Bright Switch");
}

// -- File drop target -------------------------------------------------------------------------------

TEST(FileDropPatterns, WildcardsBecomeAnchoredAlternatives)
{
    // The star becomes ".*", the dot is escaped and each semicolon starts a new alternative. The
    // result carries no anchors of its own; that the whole path has to match is up to the code
    // that applies it.
    EXPECT_EQ(WildcardToRegex("*.wav;*.aif"), R"(.*\.wav|.*\.aif)");
    // A question mark stands for one character, while the other special characters are escaped.
    // The literal's doubled backslash is a single one in the string and comes out as two.
    EXPECT_EQ(WildcardToRegex("a?(1)[x]+$^/\\"), R"(a.\(1\)\[x\]\+\$\^\/\\)");
}

TEST_F(SmallWidgetTest, FileDropAttributeErrors)
{
    struct Case
    {
        const char* mAttributes;
        const char* mMessage;
    };
    // An unclosed brace makes a wildcard invalid, in contrast to the round and square brackets,
    // which the conversion escapes. The last two messages are compared only up to the colon; what
    // follows it is not checked.
    for (const Case& c :
         {Case{R"(wildcard="*.wav" regex=".*")", "filedroptarget: pattern and regex are mutually exclusive."},
          Case{R"(regex="(a")", "Bad regex in filedroptarget: \"(a\" : "},
          Case{R"(wildcard="a{2")", "Bad wildcard in filedroptarget: \"a{2\" : "}})
    {
        const std::string error =
            BuildError(std::string(R"(<filedroptarget title="D" x="0" y="0" w="50" h="50" )") + c.mAttributes + "/>");
        EXPECT_NE(error.find(c.mMessage), std::string::npos) << error;
    }
}

// Works on entries that really exist on disk, because whether an item is accepted depends on its
// kind and not only on its name.
class FileDropTest : public SmallWidgetTest
{
protected:
    FileDropTest()
    {
        fs::create_directories(mFolder / "drop" / "sub");
        // b.WAV differs in case and c.txt in its ending, for the pattern checks. The named pipe
        // made after them exists but is neither a regular file nor a folder; nothing may open it
        // here, since that would wait for another end.
        for (const char* name : {"a.wav", "b.WAV", "c.txt"})
            std::ofstream(mFolder / "drop" / name) << "x";
        ::mkfifo(Path("pipe").c_str(), 0600);
    }
    // Does not check that the entry exists, so it also serves to name a file that is not there.
    std::string Path(const char* inName) const { return (mFolder / "drop" / inName).string(); }
    FileDropTarget& Target(const std::string& inAttributes)
    {
        return BuildOne<FileDropTarget>(
            R"(<filedroptarget title="D" x="0" y="0" w="50" h="50" bg-color="FF202020" fg-color="FF404040" )" +
                inAttributes + "/>",
            "D");
    }
    bool Interested(FileDropTarget& ioTarget, std::initializer_list<const char*> inNames)
    {
        juce::StringArray files;
        for (const char* name : inNames)
            files.add(Path(name));
        return ioTarget.isInterestedInFileDrag(files);
    }
};

TEST_F(FileDropTest, AcceptanceByKindCountAndPattern)
{
    FileDropTarget& plain = Target("");
    EXPECT_TRUE(Interested(plain, {"a.wav"}));
    EXPECT_FALSE(Interested(plain, {"sub"})) << "folders are refused by default";
    EXPECT_FALSE(Interested(plain, {"a.wav", "c.txt"})) << "one item at a time by default";
    // The pipe exists and is still refused: being there is not enough, it has to be a regular file
    // or an accepted folder.
    EXPECT_FALSE(Interested(plain, {"pipe"}));
    EXPECT_FALSE(Interested(plain, {"missing.wav"}));

    FileDropTarget& folders = Target(R"(accept-folder="1" accept-file="0" wildcard="*.wav")");
    // "sub" does not match *.wav, so this passes only if folders skip the pattern.
    EXPECT_TRUE(Interested(folders, {"sub"})) << "patterns apply to regular files only";
    EXPECT_FALSE(Interested(folders, {"a.wav"}));

    // The whole path must match, ignoring case.
    FileDropTarget& wav = Target(R"(accept-multiple="1" wildcard="*.WAV")");
    EXPECT_TRUE(Interested(wav, {"a.wav", "b.WAV"}));
    // One item that does not match refuses the whole drag; the target does not pick out the ones
    // that would fit.
    EXPECT_FALSE(Interested(wav, {"a.wav", "c.txt"}));
    EXPECT_FALSE(Interested(Target(R"(wildcard="a*")"), {"a.wav"})) << "the full path does not begin with a";
    EXPECT_TRUE(Interested(Target(R"(regex=".*/[ab]\.wav")"), {"a.wav"}));
    // The first alternative becomes .*\/drop\/.\.wav, where the question mark stands for the "a"
    // of a.wav. The second one does not match, so a single matching alternative is enough.
    EXPECT_TRUE(Interested(Target(R"(wildcard="*/drop/?.wav;*.aif")"), {"a.wav"})) << "slashes in a wildcard";
    EXPECT_FALSE(Interested(Target(R"(wildcard="*/drop/?.wav;*.aif")"), {"c.txt"}));
    EXPECT_FALSE(Interested(Target(R"(accept-file="0")"), {"a.wav"})) << "neither files nor folders";
}

TEST_F(FileDropTest, DropAnnouncesEachItemAndRestoresTheLook)
{
    FileDropTarget& target = Target(R"(accept-multiple="1" fg-color-drag="FF00C000" drag-text="Drop here")");
    target.SetText("Idle");
    // Comes after SetText, so the text is in place when the widget finishes its setup; "Idle" is
    // what the end of a drag has to bring back.
    target.UpdateAfterChildrenLoading();
    sctest::SignalTrace trace;
    trace.WatchText(target, "FileDropped");
    trace.WatchVoid(target, "FileDroppedVoid");
    trace.WatchText(target, "MultipleFilesDropped");
    std::vector<std::string> coords;
    RegistryEntry entry;
    ASSERT_TRUE(target.GetSignal("FileDroppedCoords", entry));
    // The registry stores a pointer to the signal in a boost::any, so the cast has to name the
    // exact signature or it throws. The connection is declared after the vector and the trace that
    // the handler uses, so it is cut before they go out of scope.
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(const std::string&, int, int)>*>(entry.mValue)
            ->connect([&](const std::string& inPath, int inX, int inY) {
                coords.push_back(inPath + "@" + std::to_string(inX) + "," + std::to_string(inY));
                // Empties the trace at each item. As no FileDropped entry is left in the final
                // list, that signal has to come before the one with the coordinates.
                trace.Take();
            });

    const juce::StringArray files{juce::String(Path("a.wav")), juce::String(Path("c.txt"))};
    // Several rounds show that entering saves the idle look each time and never the drag look,
    // which would then stay after the last exit.
    for (int drag = 0; drag < 3; ++drag)
    {
        target.fileDragEnter(files, 1, 1);
        EXPECT_EQ(target.GetText(), "Drop here");
        EXPECT_EQ(target.GetLook(SmartComponent::kNormalLook).GetForeground().GetColour(), juce::Colour(0xFF00C000u));
        target.fileDragExit(files);
    }
    EXPECT_EQ(target.GetText(), "Idle");
    EXPECT_EQ(target.GetLook(SmartComponent::kNormalLook).GetForeground().GetColour(), juce::Colour(0xFF404040u));
    EXPECT_EQ(target.GetLook(SmartComponent::kNormalLook).GetBackground().GetColour(), juce::Colour(0xFF202020u));

    target.fileDragEnter(files, 1, 1);
    // There is no fileDragExit before the drop, so the drop has to end the drag look by itself.
    target.filesDropped(files, 7, 9);
    EXPECT_EQ(target.GetText(), "Idle") << "the drop restores the look first";
    // Both items report the one drop position, in the order in which they were dragged.
    EXPECT_EQ(coords, (std::vector<std::string>{Path("a.wav") + "@7,9", Path("c.txt") + "@7,9"}));
    // The coordinate signal took what came before it, so the trace holds
    // what followed the last item.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"FileDroppedVoid", "MultipleFilesDropped(" + Path("a.wav") + ";" +
                                                                             Path("c.txt") + ")"}));
}

TEST_F(FileDropTest, OverlayShowsTheDragLook)
{
    FileDropTarget& target = Target(R"(use-opengl-overlay="1" use-bg-color="1" fg-color-drag="FF00C000")");
    SmartComponent* overlay = target.GetOverlay();
    ASSERT_NE(overlay, nullptr);
    // The overlay's name is the target's title with a fixed suffix, which also makes it reachable
    // through FindChild.
    EXPECT_EQ(overlay->getName(), "D_OpenGLOverlay");
    EXPECT_EQ(target.FindChild("D_OpenGLOverlay", false), overlay);
    EXPECT_EQ(overlay->getBounds(), target.getLocalBounds());
    // With use-bg-color set, the drag colour becomes the overlay's background, so it covers the
    // target as a filled area.
    EXPECT_EQ(overlay->GetLook(SmartComponent::kNormalLook).GetBackground().GetColour(), juce::Colour(0xFF00C000u));
    EXPECT_FALSE(overlay->isVisible());
    const juce::StringArray files{juce::String(Path("a.wav"))};
    target.fileDragEnter(files, 0, 0);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(target.GetLook(SmartComponent::kNormalLook).GetBackground().GetColour(), juce::Colour(0xFF202020u))
        << "the target's own look is left alone";
    target.fileDragExit(files);
    EXPECT_FALSE(overlay->isVisible());
}

// -- Live clock and velocity viewer ------------------------------------------------------------------

TEST_F(SmallWidgetTest, LiveClockTrailCrossesTheWrapAndKeepsSixteen)
{
    auto& clock = BuildOne<LiveClock>(
        R"(<liveclock title="K" x="0" y="0" w="100" h="100" param="Level" bg-color="FF303030" fg-color="FFE0A000"/>)",
        "K");
    const juce::Image idle = sctest::Paint(clock, "small_liveclock_idle");
    EXPECT_EQ(idle.getPixelAt(50, 75).getARGB(), 0xFF303030u) << "the dial";
    // 0x30 is 48, and 48 * 5 / 7 is 34.3, cut to 34, which is 0x22 in each channel.
    EXPECT_EQ(idle.getPixelAt(50, 20).getARGB(), 0xFF222222u) << "the marker line: 5/7 of the dial colour";
    EXPECT_TRUE(clock.GetHistory().empty());
    EXPECT_EQ(clock.GetAttributes().GetName(), "liveclock");
    // Compares addresses, not contents: a clock made by hand with another name has to return the
    // very same table object.
    EXPECT_EQ(&clock.GetAttributes(), &LiveClock("other", mBuilder.get(), mLevel).GetAttributes())
        << "one table for all clocks";

    Set(mLevel, 0.95f);
    Set(mLevel, 0.05f);
    ASSERT_EQ(clock.GetHistory().size(), 2u);
    // The newest angle is at the front. The step from 0.95 to 0.05 is a short one forward, so the
    // older angle is moved back a full turn, from 0.95 to -0.05, and the trail covers a tenth of a
    // turn instead of nine tenths.
    EXPECT_NEAR(clock.GetHistory()[0], 0.05f * LiveClock::kTwoPi, 1e-5);
    EXPECT_NEAR(clock.GetHistory()[1], -0.05f * LiveClock::kTwoPi, 1e-5) << "one turn back across the wrap";
    const juce::Image wrapped = sctest::Paint(clock, "small_liveclock_wrap");
    // The trail runs through 12 o'clock, not round the other side.
    EXPECT_NE(wrapped.getPixelAt(49, 20).getARGB(), 0xFF303030u);
    EXPECT_EQ(wrapped.getPixelAt(50, 75).getARGB(), 0xFF303030u);

    // These 17 values push out the two from before and the first of their own, 0.01. What is left
    // is 0.17 at the front down to 0.02 at the back, which makes 16.
    for (int i = 1; i <= 17; ++i)
        Set(mLevel, static_cast<float>(i) / 100.0f);
    ASSERT_EQ(clock.GetHistory().size(), LiveClock::kHistorySize);
    EXPECT_NEAR(clock.GetHistory().front(), 0.17f * LiveClock::kTwoPi, 1e-5);
    EXPECT_NEAR(clock.GetHistory().back(), 0.02f * LiveClock::kTwoPi, 1e-5);
    const juce::Image hand = sctest::Paint(clock, "small_liveclock_hand");
    const float angle = clock.GetHistory().front();
    // The angle starts at 12 o'clock and runs clockwise, hence sine for x and minus cosine for y.
    // At 0.17 of a turn, or 1.068 rad, a point 30 pixels out from the middle is pixel 76, 35.
    EXPECT_EQ(hand.getPixelAt(static_cast<int>(50 + std::sin(angle) * 30), static_cast<int>(50 - std::cos(angle) * 30))
                  .getARGB(),
              0xFFE0A000u)
        << "the hand";
}

TEST_F(SmallWidgetTest, VelocityTicksAndLabels)
{
    auto& viewer = BuildOne<VelocityViewer>(
        R"(<velocityviewer title="V" x="0" y="0" w="40" h="274" notes-height="20" border-color="FFFF0000" )"
        R"(text-color="FF00FF00" font-size="12"/>)",
        "V");
    EXPECT_TRUE(sctest::Paint(viewer, "small_velocity_none").getPixelAt(39, 264).getAlpha() == 0)
        << "nothing before the first selection";
    sctest::CallSlot<void(int, int)>(viewer, "SetSelectedVelocityRange", 1, 1);
    // Velocities 1 to 128 span 264 down to 10, so one step is 2 pixels: velocity 64 lies at 138.
    // Larger velocities have smaller y values.
    EXPECT_FLOAT_EQ(viewer.TickY(1), 264.0f) << "half the notes height above the bottom";
    EXPECT_FLOAT_EQ(viewer.TickY(128), 10.0f);
    const juce::Image one = sctest::Paint(viewer, "small_velocity_one");
    // The right fifth of the 40-pixel width is x 32 to 39, so 36 is on the tick and 20 is not.
    EXPECT_EQ(one.getPixelAt(36, 264).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(one.getPixelAt(20, 264).getAlpha(), 0) << "ticks take the right fifth only";

    // A narrow range: the labels are pushed apart, then kept inside as a pair.
    viewer.SetSelectedVelocityRange(64, 66);
    // The ticks at 134 and 138 are only 4 pixels apart, less than the height of a label. The first
    // value belongs to the higher velocity and is therefore the upper label.
    const auto [high, low] = viewer.LabelTops();
    const int labelHeight =
        static_cast<int>(viewer.GetCurrentDrawable().GetTextDrawable().GetFont().getHeight() + 1.0f);
    // One pixel of tolerance, because both tops are cut to whole pixels after the labels are
    // pushed apart.
    EXPECT_GE(low - high, labelHeight - 1);
    viewer.SetSelectedVelocityRange(126, 127);
    EXPECT_EQ(viewer.LabelTops().first, 0) << "moved back inside at the top";
    viewer.SetSelectedVelocityRange(1, 2);
    // The lowest place where the lower label still fits into the 274 pixels: the height of the
    // widget less that of one label.
    const float d = 274.0f - (viewer.GetCurrentDrawable().GetTextDrawable().GetFont().getHeight() + 1.0f);
    EXPECT_EQ(viewer.LabelTops().second, static_cast<int>(d)) << "moved back inside at the bottom";
    viewer.SetSelectedVelocityRange(20, 100);
    const juce::Image range = sctest::Paint(viewer, "small_velocity_range");
    EXPECT_EQ(range.getPixelAt(39, static_cast<int>(viewer.TickY(20))).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(range.getPixelAt(39, static_cast<int>(viewer.TickY(100))).getARGB(), 0xFFFF0000u);

    // A range that reaches 0 or 128 is outside the accepted velocities and paints nothing.
    // Velocity 64 belongs to both ranges, so its tick being absent shows that the range is dropped
    // and not cut to fit.
    for (const auto& [lo, hi] : {std::pair{0, 64}, std::pair{64, 128}})
    {
        viewer.SetSelectedVelocityRange(lo, hi);
        const juce::Image none = sctest::Paint(viewer, "small_velocity_out");
        EXPECT_EQ(none.getPixelAt(36, static_cast<int>(viewer.TickY(64))).getAlpha(), 0) << lo << " " << hi;
    }
}

// -- Status bars ------------------------------------------------------------------------------------

TEST(StatusBarText, PercentRoundsHalvesAwayFromZero)
{
    struct Case
    {
        double mValue;
        const char* mText;
    };
    // 0.125 is exactly 12.5 percent and goes up to 13, where rounding to even would give 12; 0.005
    // goes up to 1 in the same way. Values outside 0 to 1 give no text at all, which covers -1,
    // the mark for unknown progress.
    for (const Case& c : {Case{0.125, "13%"}, Case{0.124, "12%"}, Case{0.0, "0%"}, Case{1.0, "100%"}, Case{0.005, "1%"},
                          Case{-1.0, ""}, Case{1.5, ""}})
        EXPECT_EQ(IPollingStatusBar::PercentText(c.mValue, ""), c.mText) << c.mValue;
    EXPECT_EQ(IPollingStatusBar::PercentText(0.5, "Scan: "), "Scan: 50%");
}

TEST_F(SmallWidgetTest, ProgressBarSlotPaintsAndPollsOnlyWhenNeeded)
{
    auto& bar = BuildOne<ProgressBar>(
        R"(<progressbar title="P" x="0" y="0" w="100" h="10" bg-color="FF101010" fg-color="FF20C040" full-hide="1"/>)",
        "P");
    EXPECT_EQ(sctest::Paint(bar, "small_progress_idle").getPixelAt(50, 5).getAlpha(), 0) << "full-hide while idle";
    sctest::CallSlot<void(double)>(bar, "SetProgress", 0.125);
    EXPECT_EQ(bar.GetText(), "13%");
    EXPECT_FALSE(bar.isTimerRunning(IStatusBar::kPollTimer)) << "a known value of its own does not poll";
    sctest::CallSlot<void(double)>(bar, "SetProgress", 0.124);
    EXPECT_EQ(bar.GetText(), "12%");
    sctest::CallSlot<void(double)>(bar, "SetProgress", 0.5);
    const juce::Image half = sctest::Paint(bar, "small_progress_half");
    // At 0.5 the fill ends at x 50, so 25 shows the foreground and 75 the background.
    EXPECT_EQ(half.getPixelAt(25, 5).getARGB(), 0xFF20C040u);
    EXPECT_EQ(half.getPixelAt(75, 5).getARGB(), 0xFF101010u);

    // Unknown progress: a band of 0.4 of the width sweeps on the stepped clock.
    std::int64_t now = 1000;
    // The clock is set for all bars at once and not for this one alone, and the function refers to
    // a local variable. It has to be put back before the test ends.
    IPollingStatusBar::SetClock([&now] { return now; });
    sctest::CallSlot<void(double)>(bar, "SetProgress", -1.0);
    EXPECT_TRUE(bar.isTimerRunning(IStatusBar::kPollTimer));
    const auto near = [](std::pair<float, float> inSpan, float inStart, float inEnd) {
        return std::abs(inSpan.first - inStart) < 1e-3f && std::abs(inSpan.second - inEnd) < 1e-3f;
    };
    // Both spans fit a 40-pixel band that covers 140 pixels in 2000 ms, starting at -40. At 1000
    // ms it has moved 70 and lies at 30 to 70. 2200 ms is 200 ms into the next sweep, so it lies
    // at -26 to 14 and is cut at the left edge.
    EXPECT_TRUE(near(bar.BarSpan(100.0f), 30.0f, 70.0f));
    now = 2200;
    EXPECT_TRUE(near(bar.BarSpan(100.0f), 0.0f, 14.0f));
    const juce::Image sweep = sctest::Paint(bar, "small_progress_sweep");
    EXPECT_EQ(sweep.getPixelAt(7, 5).getARGB(), 0xFF20C040u);
    EXPECT_EQ(sweep.getPixelAt(50, 5).getARGB(), 0xFF101010u);
    IPollingStatusBar::SetClock({});

    // An outside value is polled: the text follows it.
    double external = 0.2;
    // The bar is given the address of the value and reads it again at each poll, so the variable
    // has to live until ClearStatus ends the polling.
    bar.SetStatus(&external, true, {});
    EXPECT_TRUE(bar.isTimerRunning(IStatusBar::kPollTimer));
    external = 0.3;
    bar.timerCallback(IStatusBar::kPollTimer);
    EXPECT_EQ(bar.GetText(), "30%");
    bar.ClearStatus();
    EXPECT_FALSE(bar.isTimerRunning(IStatusBar::kPollTimer));
}

TEST_F(SmallWidgetTest, ControlledBarShowsTextAndPercentThenHides)
{
    auto& bar = BuildOne<StatusBarControlled<ProgressBar>>(
        R"(<progressbar title="P" x="0" y="0" w="100" h="10" param="Level" time-to-hide="700" )"
        R"(concatenate-percent-and-status="1"><multiple_params param="Status" title="S"/></progressbar>)",
        "P");
    // The first parameter is the progress and the second the text. The text is set before the
    // level, so the bar has it when the first progress value arrives.
    SetStatusText("Scan");
    Set(mLevel, 0.0f);
    EXPECT_EQ(bar.GetText(), "Scan") << "a task at 0 shows its text without percentage";
    EXPECT_FALSE(bar.isTimerRunning(IStatusBar::kHideTimer));
    Set(mLevel, 0.25f);
    EXPECT_EQ(bar.GetText(), "Scan: 25%");
    Set(mLevel, 0.5f);
    EXPECT_EQ(bar.GetText(), "Scan: 50%");
    // Reaching 1.0 drops the percentage and starts the hide timer with the time from the node; the
    // lower levels must not start it, as the check at 0 shows.
    Set(mLevel, 1.0f);
    EXPECT_EQ(bar.GetText(), "Scan");
    ASSERT_TRUE(bar.isTimerRunning(IStatusBar::kHideTimer));
    EXPECT_EQ(bar.getTimerInterval(IStatusBar::kHideTimer), 700);
    bar.timerCallback(IStatusBar::kHideTimer);
    EXPECT_FALSE(bar.IsStatusShown());

    // Without a text, the end keeps the last percentage and starts hiding.
    SetStatusText("");
    // The bar has just been hidden and its text emptied, so this level starts a new task that is
    // shown by its percentage alone.
    Set(mLevel, 0.4f);
    EXPECT_EQ(bar.GetText(), "40%");
    Set(mLevel, 1.0f);
    EXPECT_EQ(bar.GetText(), "40%");
    EXPECT_TRUE(bar.isTimerRunning(IStatusBar::kHideTimer));
}

TEST_F(SmallWidgetTest, ControlledBarParameterKindsThrowCatchableErrors)
{
    struct Case
    {
        const char* mParams;
        const char* mMessage;
    };
    for (const Case& c : {Case{R"(param="Status")", "StatusBar first param should be a float (Progress)"},
                          Case{R"(param="Level"><multiple_params param="Level2" title="S"/></statusbar>)",
                               "StatusBar first param should be data (Status)"}})
    {
        // The second case brings its own end of the node, with a child in it, while the first
        // holds only an attribute. The check on the last character closes the node just where that
        // is still needed.
        std::string node = std::string(R"(<statusbar title="S" x="0" y="0" w="100" h="10" )") + c.mParams;
        if (node.back() != '>')
            node += "/>";
        const std::string error = BuildError(node);
        EXPECT_NE(error.find(c.mMessage), std::string::npos) << error;
    }
    // The library's own error type, which a handler of std::exception sees.
    ASSERT_TRUE(Build(""));
    try
    {
        // Made directly, without a node, so the exception reaches the test instead of being turned
        // into the builder's error text. The empty build before it provides the builder that the
        // constructor needs.
        StatusBarControlled<ProgressBar> bar(mBuilder.get(), {mStatus}, "P");
        ADD_FAILURE() << "no error";
    }
    catch (const std::exception& error)
    {
        // The exception is caught by reference, which keeps its real type; the cast can therefore
        // tell the library's error from any other std::exception.
        EXPECT_NE(dynamic_cast<const Vorlake::CException*>(&error), nullptr);
        EXPECT_NE(std::string(error.what()).find("StatusBar first param should be a float (Progress)"),
                  std::string::npos);
    }
}

// A bar is bound when the node names parameters, even a "param" that
// resolves to nothing in a lenient build (an unbound entry), or a list that
// comes from a <for> loop; plain otherwise.
TEST_F(SmallWidgetTest, BarIsBoundWhenItsNodeNamesParameters)
{
    const struct
    {
        const char* mTag;
        const char* mParams;
        const char* mChildren;
        // Tells whether the built bar has to be one that follows parameters. It is true for the
        // unknown name as well, where the bar has an entry but no parameter behind it.
        bool mBound;
        bool mFirstIsLevel2;
    } cases[] = {
        {"statusbar", "", "", false, false},
        {"progressbar", "", "", false, false},
        {"statusbar", R"(param="Level")", "", true, false},
        {"statusbar", R"(param="NoSuch")", "", true, false},
        {"progressbar", R"(param="NoSuch")", "", true, false},
        {"progressbar", R"(param="Level")", "", true, false},
        {"statusbar", "", R"(<for src="I" from="1" to="1"><multiple_params param="Level2"/></for>)", true, true},
        {"progressbar", "", R"(<for src="I" from="1" to="1"><multiple_params param="Level2"/></for>)", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mTag) + " " + c.mParams + c.mChildren);
        auto& bar = BuildOne<IStatusBar>(std::string("<") + c.mTag + R"( title="S" x="0" y="0" w="100" h="10" )" +
                                             c.mParams + ">" + c.mChildren + "</" + c.mTag + ">",
                                         "S");
        // IStatusBar is the base that both kinds share. Only the bound kind also implements
        // IViewControlled, so the result of the cast is what tells them apart.
        auto* bound = dynamic_cast<IViewControlled*>(&bar);
        EXPECT_EQ(bound != nullptr, c.mBound);
        if (bound != nullptr && c.mFirstIsLevel2)
        {
            // Shows that the entry made inside the loop is really bound to Level2 and not just
            // counted.
            EXPECT_EQ(bound->GetParamIdFromIdx(0), mLevel2);
        }
    }
    // A strict build refuses the name instead, naming it.
    mBuilderFlags = BuildFlag::StrictParameters;
    for (const char* tag : {"statusbar", "progressbar"})
    {
        // The name that was accepted for both tags in the table above now has to fail the build,
        // and the flag is set before the build so that it applies to it.
        EXPECT_FALSE(Build(std::string("<") + tag + R"( title="S" x="0" y="0" w="100" h="10" param="NoSuch"/>)"))
            << tag;
        EXPECT_NE(Error().find("Param id not found NoSuch"), std::string::npos) << Error();
    }
}

TEST_F(SmallWidgetTest, StatusBarOwnsAToolkitBarAndCircularBarNeedsItsSizes)
{
    auto& bar = BuildOne<StatusBar>(
        R"(<statusbar title="S" x="0" y="0" w="100" h="12" close-on-hide="1" fg-color="FF20C040"/>)", "S");
    sctest::CallSlot<void(double)>(bar, "SetProgress", 0.3);
    ASSERT_TRUE(bar.IsStatusShown());
    // The toolkit's bar sits inside the 100 x 12 widget: one row free above and below, and one
    // column free on the right.
    EXPECT_EQ(bar.GetJuceBar()->getBounds(), juce::Rectangle<int>(0, 1, 99, 10));
    EXPECT_EQ(bar.GetJuceBar()->findColour(juce::ProgressBar::foregroundColourId), juce::Colour(0xFF20C040u));
    bar.ClearStatus();
    EXPECT_FALSE(bar.IsStatusShown());

    // Without a foreground colour the toolkit's own shows the progress.
    auto& plain = BuildOne<StatusBar>(R"(<statusbar title="U" x="0" y="0" w="100" h="12"/>)", "U");
    sctest::CallSlot<void(double)>(plain, "SetProgress", 0.5);
    ASSERT_TRUE(plain.IsStatusShown());
    EXPECT_GT(plain.GetJuceBar()->findColour(juce::ProgressBar::foregroundColourId).getAlpha(), 0);
    const juce::Image halfway = sctest::Paint(plain, "small_statusbar_unset_colour");
    // The two probes lie on either side of the middle. Only their difference is checked, because
    // the colours come from the toolkit and not from the node.
    EXPECT_NE(halfway.getPixelAt(20, 6).getARGB(), halfway.getPixelAt(85, 6).getARGB())
        << "the done part differs from the rest";

    EXPECT_NE(BuildError(R"(<circularstatusbar title="C" x="0" y="0" w="40" h="40" radius="10"/>)").find("thickness"),
              std::string::npos);
    auto& circle = BuildOne<CircularStatusBar>(
        R"(<circularstatusbar title="C" x="0" y="0" w="40" h="40" radius="15" thickness="4" fg-color="FF20C040"/>)",
        "C");
    sctest::CallSlot<void(double)>(circle, "SetProgress", 0.25);
    const juce::Image quarter = sctest::Paint(circle, "small_circular_quarter");
    // The ring runs around 20, 20 at a radius of 15. Pixel 34, 15 is about 15 away from the middle
    // in the first quarter, and pixel 6, 20 is 14 away on the opposite side, so both lie on the
    // ring and only the progress decides which one is painted.
    EXPECT_EQ(quarter.getPixelAt(34, 15).getARGB(), 0xFF20C040u) << "the arc between 12 and 3 o'clock";
    EXPECT_EQ(quarter.getPixelAt(6, 20).getAlpha(), 0) << "not yet at 9 o'clock";
}

// -- Corners ----------------------------------------------------------------------------------------

TEST(SizeConstraintTest, ClampsAndKeepsTheRatio)
{
    struct Case
    {
        SizeConstraint mConstraint;
        juce::Rectangle<int> mIn;
        juce::Rectangle<int> mPrevious;
        juce::Rectangle<int> mOut;
    };
    SizeConstraint free;
    free.minWidth = 100;
    free.maxWidth = 500;
    SizeConstraint ratio = free;
    ratio.aspectRatio = 4.0 / 3.0;
    ratio.maxHeight = 300;
    SizeConstraint lower = ratio;
    lower.maxHeight = 299;
    // The direction comes from comparing proportions, not widths. 380 x 300 is narrower than 400 x
    // 400 in pixels but wider in shape, so the height follows: 380 * 3 / 4 = 285. 500 x 300 would
    // need a height of 375, is clamped to 300 and gets a width of 400. With a limit of 299 the
    // width is 398.67 and is rounded to 399.
    for (const Case& c : {
             Case{free, {0, 0, 50, 40}, {0, 0, 200, 100}, {0, 0, 100, 40}},
             Case{free, {0, 0, 900, 40}, {0, 0, 200, 100}, {0, 0, 500, 40}},
             // Wider than before: the height follows the width.
             Case{ratio, {0, 0, 400, 200}, {0, 0, 400, 300}, {0, 0, 400, 300}},
             // Narrower than before: the width follows the height.
             Case{ratio, {0, 0, 300, 300}, {0, 0, 400, 200}, {0, 0, 400, 300}},
             Case{ratio, {0, 0, 380, 300}, {0, 0, 400, 400}, {0, 0, 380, 285}},
             // Beyond the largest height: clamped, the width follows rounded half up.
             Case{ratio, {0, 0, 500, 300}, {0, 0, 400, 400}, {0, 0, 400, 300}},
             Case{lower, {0, 0, 500, 300}, {0, 0, 400, 400}, {0, 0, 399, 299}},
         })
    {
        // Apply changes the rectangle in place, so it works on a copy and the case stays intact
        // for the message.
        juce::Rectangle<int> r = c.mIn;
        c.mConstraint.Apply(r, c.mPrevious);
        EXPECT_EQ(r, c.mOut) << c.mIn.toString() << " after " << c.mPrevious.toString();
    }
}

TEST_F(SmallWidgetTest, ScaleCornerReleasePicksTheClosestResolution)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Editor" x="0" y="0" w="400" h="300">)"
                      R"(<scalecornercomponent title="Corner" x="380" y="280" w="20" h="20"/></smartcomponent>)"))
        << Error();
    auto& corner = Get<ScaleCornerComponent>("Corner");
    SmartComponent& editor = Get<SmartComponent>("Editor");
    // The list is put in place by hand after the build. ClosestResolution returns an index into
    // it, which is used below without a range check, so it must not be empty.
    mBuilder->GetShared().mResolutions = {{"75%", "", 300, 225}, {"100%", "", 400, 300}, {"125%", "", 500, 375}};
    struct Case
    {
        int mWidth;
        const char* mChosen;
    };
    // 350 is as close to 300 as to 400: the first wins.
    for (const Case& c : {Case{325, "75%"}, Case{350, "75%"}, Case{380, "100%"}, Case{400, "100%"}, Case{475, "125%"}})
    {
        editor.setSize(c.mWidth, c.mWidth * 3 / 4);
        // The width decides: 325 is 25 away from 300 and 75 from 400, while 475 is nearest to 500.
        EXPECT_EQ(mBuilder->GetShared().mResolutions[static_cast<std::size_t>(corner.ClosestResolution())].mName,
                  c.mChosen)
            << c.mWidth;
    }

    // A drag shrinks the editor at its ratio; the release applies the resolution.
    editor.setBounds(0, 0, 400, 300);
    corner.mouseDown(MouseAt(corner, 10, 10));
    EXPECT_EQ(corner.GetConstraint().minWidth, 100);
    EXPECT_LE(corner.GetConstraint().maxHeight, 300) << "never beyond the design size";
    // The mouse moves by -70.4 and -50 from the point of the press, which asks for about 330 x
    // 250. That is narrower in shape than 4:3, so the width follows the height: 250 * 4 / 3 = 333.
    corner.mouseDrag(MouseEventAt(corner, -60.4f, -40.0f, {}, 10.0f, 10.0f));
    EXPECT_EQ(editor.getWidth(), 333);
    EXPECT_EQ(editor.getHeight(), 250);
    corner.mouseUp(MouseEventAt(corner, -60.4f, -40.0f, {}, 10.0f, 10.0f));
    // 333 is 33 away from 300 and 67 from 400, so the release picks the smaller resolution.
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "75%");
    EXPECT_FALSE(editor.IsCachedImageInUse());
    // Without moving the mouse a resolution is applied all the same.
    editor.setSize(400, 300);
    corner.mouseDown(MouseAt(corner, 10, 10));
    corner.mouseUp(MouseAt(corner, 10, 10));
    EXPECT_EQ(mBuilder->GetShared().mCurrentResolution, "100%");
}

TEST_F(SmallWidgetTest, ResizeCornerModesAndFollowingTheParent)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Panel" x="0" y="0" w="200" h="100">)"
                      R"(<resizablecornercomponent title="V" x="190" y="90" w="10" h="10" mode="vertical" )"
                      R"(resize-min-height="50 + 10"/></smartcomponent>)"))
        << Error();
    auto& corner = Get<ResizableCornerComponent>("V");
    SmartComponent& panel = Get<SmartComponent>("Panel");
    corner.mouseDown(MouseAt(corner, 5, 5));
    // The minimum is written as an expression in the node, 50 + 10, and is in the constraint once
    // the press has been handled.
    EXPECT_EQ(corner.GetConstraint().minHeight, 60);
    corner.mouseDrag(MouseEventAt(corner, 45.0f, 35.0f, {}, 5.0f, 5.0f));
    EXPECT_EQ(panel.getWidth(), 200) << "vertical mode keeps the width";
    // The mouse moved 30 down from the press at y 5 to y 35, so the height goes from 100 to 130.
    // The 40 it moved to the right is ignored.
    EXPECT_EQ(panel.getHeight(), 130);
    EXPECT_EQ(corner.getBounds().getBottomRight(), juce::Point<int>(200, 130)) << "the corner follows the parent";
    // A move of 105 upwards asks for far less than the minimum, so the height stops at 60.
    corner.mouseDrag(MouseEventAt(corner, 5.0f, -100.0f, {}, 5.0f, 5.0f));
    EXPECT_EQ(panel.getHeight(), 60) << "the smallest height";
    corner.mouseUp(MouseAt(corner, 5, 5));
    // Unlike the scale corner, this one does not look for a resolution on release, and a release
    // at the point of the press does not bring back the earlier height either.
    EXPECT_EQ(panel.getHeight(), 60) << "the release leaves the size as dragged";
}

} // namespace
