// The MIDI-learn widgets: the auto-scroll label, the learn overlay every bound
// widget shows, the cells of an assignment row and the assignment list, on the
// test MIDI manager.
#include "WidgetTestSupport.h"
#include "tests/support/MessageLoopWaits.h"
#include "tests/support/MessagePopupParts.h"
#include "tests/support/MidiLearnTestManager.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/ForwardingParamController.h"
#include "basictools/Exception.h"
#include "tests/basictools/XmlTestSupport.h"
#include "widgets/Combobox.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/buttons/IButton.h"
#include "widgets/midilearn/AutoScrollLabel.h"
#include "widgets/midilearn/MidiAssignmentCells.h"
#include "widgets/midilearn/MidiAssignmentResultList.h"
#include "widgets/midilearn/MidiConfigManagerAdapter.h"
#include "widgets/midilearn/VorlakeToolbarMidiConfig.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
using namespace widgettest;
using midilearntest::Config;
using midilearntest::Entry;
using midilearntest::TestMidiManager;
using Vorlake::JuceVorlakeLib::MidiLearn::IMidiLearnListener;

// Drives the MIDI-learn widgets without a message loop or real MIDI input. A test puts assignments
// into the manager, builds a layout from XML, fetches widgets by title and calls their mouse, key
// and timer handlers directly; it then checks getters, painted pixels, or the manager's table and
// journal. Menus are answered from a queue, so a click that opens one returns at once. Derived
// fixtures swap the builder or the manager by overriding MakeBuilder. Assignments meant to be seen
// at binding time have to be in the manager before Build runs.
class MidiLearnWidgetTest : public WidgetBuildTest
{
protected:
    MidiLearnWidgetTest()
    {
        // Eight continuous parameters without item names, default and value both 0.5. Tests look
        // their ids up by name through Id, so nothing depends on the order in which they are added
        // here.
        for (const char* name : {"Cutoff", "Reso", "Drive", "Mix", "Attack", "Decay", "Level", "Pan"})
            mModel.Add({name, name, {}, 0.5f, 0.5f});
        // This one carries change records, not a control value. The manager is told its id here,
        // and ToolbarTest decodes the records written to it.
        mManager.mChangedParamId = mModel.Add({"ParamIdMidiAssignmentChanged", "", {}, 0.0f, 0.0f});
    }
    // The widgets go before the manager they are registered with.
    ~MidiLearnWidgetTest() override
    {
        // The provider installed by AnswerMenus captures this fixture. Clearing it keeps a menu
        // opened later from calling into a destroyed object.
        SetPopupMenuProvider(nullptr);
        // mManager is a member of this class while mBuilder and mRoot are inherited, so C++ would
        // destroy the manager first and the widgets after it. Resetting both in the destructor
        // body, which runs before the members go, turns that order round.
        mBuilder.reset();
        mRoot.reset();
    }
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        auto builder = WidgetBuildTest::MakeBuilder();
        // The builder gets a plain pointer to a member of the fixture, so it must not outlive the
        // fixture; the destructor takes care of that. Fixtures that need another manager override
        // this method instead of changing the builder afterwards.
        builder->SetMidiAssignmentManager(&mManager);
        return builder;
    }
    int Id(const char* inName) const { return mModel.FindId(inName); }
    // The next menus answer these item ids, in order (0: dismissed).
    void AnswerMenus(std::vector<int> inAnswers)
    {
        // Replaces answers left over from an earlier call but keeps the menus recorded so far. A
        // test that counts menus after a second call therefore clears mMenus itself, as OpenMenu
        // does.
        mAnswers = std::move(inAnswers);
        SetPopupMenuProvider([this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
            // Recorded before the answer is chosen, so a dismissed menu is captured too. When one
            // answer leads to a second menu, the two stand in mMenus in the order they were
            // opened.
            mMenus.push_back(Items(inMenu));
            // An empty queue counts as dismissing the menu, so an unexpected extra menu chooses
            // nothing and still shows up in mMenus.
            if (mAnswers.empty())
                return 0;
            const int answer = mAnswers.front();
            mAnswers.erase(mAnswers.begin());
            return answer;
        });
    }
    // "text" per item, "text[x]" ticked, "text(off)" disabled.
    static std::vector<std::string> Items(const juce::PopupMenu& inMenu)
    {
        // The texts follow the order of the menu. The iterator does not descend into submenus, and
        // the suffixes are added in a fixed order, so an item both ticked and disabled would read
        // "text[x](off)". Expected lists in the tests must be written the same way.
        std::vector<std::string> items;
        for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators carry no text and would shift the positions by which tests address items.
            // Section headers are not separators and stay in the list as plain text, which is why
            // the toolbar test can look for "Factory" and "User".
            if (item.isSeparator)
                continue;
            std::string text = item.text.toStdString();
            if (item.isTicked)
                text += "[x]";
            if (!item.isEnabled)
                text += "(off)";
            items.push_back(text);
        }
        return items;
    }

    TestMidiManager mManager;
    // Item ids still to be given, the next one at the front. Ids and positions are different
    // things: 0 means dismissed, and the configuration items of the toolbar menu start at 100.
    std::vector<int> mAnswers;
    // One entry per opened menu, oldest first, each in the text form made by Items.
    std::vector<std::vector<std::string>> mMenus;
};

// The expected pixel where a half-transparent overlay lies on an opaque colour. Example:
// 0x80FF0000 over 0xFF404850 gives about red 160, green 35 and blue 39, still opaque.
juce::Colour Over(juce::uint32 inBelow, juce::uint32 inOverlay)
{
    return juce::Colour(inBelow).overlaidWith(juce::Colour(inOverlay));
}

// Compares the four channels one by one and accepts a difference of up to 2, so 160 against 158
// passes and 160 against 157 fails. It is meant for blended pixels; colours painted without an
// overlay are compared exactly. Returning an AssertionResult puts both colours into the failure
// text.
testing::AssertionResult Near(juce::Colour inActual, juce::Colour inExpected)
{
    const auto off = [](juce::uint8 inA, juce::uint8 inB) { return std::abs(int(inA) - int(inB)) > 2; };
    if (off(inActual.getAlpha(), inExpected.getAlpha()) || off(inActual.getRed(), inExpected.getRed()) ||
        off(inActual.getGreen(), inExpected.getGreen()) || off(inActual.getBlue(), inExpected.getBlue()))
        return testing::AssertionFailure()
               << inActual.toDisplayString(true) << " instead of " << inExpected.toDisplayString(true);
    return testing::AssertionSuccess();
}

// -- Auto-scroll label ---------------------------------------------------------------------------

TEST_F(MidiLearnWidgetTest, ScrollAttributesOutOfRangeKeepTheirDefaultAndAreLogged)
{
    // One attribute string with the period and delay the label must end up with. The rows fix the
    // limits from both sides: periods 5 and 1500 are refused while 10 and 1000 are taken, and a
    // delay of 2500 is refused while 0 and 2000 are taken.
    struct Case
    {
        const char* mAttributes;
        float mPeriod;
        float mDelay;
        const char* mLog; // empty: no line
    };
    // The range messages belong to this category; lowering its threshold to debug lets them reach
    // the capture below.
    CLog::GetInstance()->SetCategoryLevel("GUI", kLogDebug);
    for (const Case& c : std::vector<Case>{
             {R"(scroll-period="5")", 60.0f, 500.0f,
              "Scroll Period for component : L is out of range. Using default value of 60"},
             {R"(scroll-period="1500")", 60.0f, 500.0f,
              "Scroll Period for component : L is out of range. Using default value of 60"},
             {R"(scroll-delay="2500")", 60.0f, 500.0f,
              "Scroll Delay for component : L is out of range. Using default value of 500"},
             {R"(scroll-period="10" scroll-delay="0")", 10.0f, 0.0f, ""},
             {R"(scroll-period="1000" scroll-delay="2000")", 1000.0f, 2000.0f, ""},
         })
    {
        // A fresh capture for each row, opened before Build because the attributes are read while
        // the label is built. A message from an earlier row therefore cannot satisfy a later one.
        xmltest::LogCapture log;
        ASSERT_TRUE(
            Build(std::string(R"(<autoscroll-label title="L" x="0" y="0" w="50" h="20" )") + c.mAttributes + "/>"))
            << Error();
        const auto& label = Get<AutoScrollLabel>("L");
        EXPECT_EQ(label.GetScrollPeriod(), c.mPeriod) << c.mAttributes;
        EXPECT_EQ(label.GetScrollDelay(), c.mDelay) << c.mAttributes;
        // For accepted values the log need not be empty; it just may not contain a range message.
        // Unrelated lines written by the build do not disturb the test.
        if (*c.mLog != '\0')
            EXPECT_TRUE(log.Contains(c.mLog)) << c.mAttributes << "\n" << log.All();
        else
            EXPECT_FALSE(log.Contains("out of range")) << c.mAttributes;
    }
}

// Runs the scroll animation by calling timerCallback by hand. A step counts as one timer interval,
// not as real time: ten steps at 60 ms bring the elapsed time to 600 ms however fast the test
// runs. Durations in the tests are therefore step counts times 60.
class AutoScrollTest : public MidiLearnWidgetTest
{
protected:
    // A 100-pixel label whose text is exactly 130 pixels wide with its spaces.
    AutoScrollLabel& BuildOverflowing(const std::string& inAttributes = {})
    {
        // The function returns a reference, and googletest's ASSERT macros work only in functions
        // returning void, so the build is checked with EXPECT.
        EXPECT_TRUE(Build(R"(<autoscroll-label title="L" x="0" y="0" w="100" h="20" text="A rather long name" )" +
                          inAttributes + "/>"))
            << Error();
        auto& label = Get<AutoScrollLabel>("L");
        juce::Font font = label.GetTextDrawable().GetFont();
        // The width has to be known for the present font before the scale can be derived from it,
        // and measured again after SetFont because the scale changes it.
        label.MeasureText();
        // Text width grows in proportion to the horizontal scale, so multiplying by 130 over the
        // measured width gives 130 pixels with whatever font the machine has. Example: a measured
        // width of 104 at scale 1 gives a scale of 1.25. With the 100-pixel label this leaves
        // exactly 30 pixels to scroll.
        font.setHorizontalScale(font.getHorizontalScale() * 130.0f / label.GetTextWidth());
        label.GetTextDrawable().SetFont(font);
        label.MeasureText();
        return label;
    }
    // Runs timer steps until inDone, at most inMax; the number run.
    template <typename Done>
    static int StepUntil(AutoScrollLabel& ioLabel, Done inDone, int inMax = 200)
    {
        // The condition is tested before each step, so the result is 0 when it already holds. The
        // cap of 200 steps, 12 seconds of animation at 60 ms, keeps a label that never gets there
        // from hanging the test; the checks after the call then fail instead.
        int steps = 0;
        while (!inDone() && steps < inMax)
        {
            ioLabel.timerCallback();
            ++steps;
        }
        return steps;
    }
};

// Follows one full cycle: rest, slide to the end, rest, slide back, rest, slide again, then a
// mouse exit in mid-slide. The stages build on each other, since every StepUntil goes on from the
// state the previous one left.
TEST_F(AutoScrollTest, ThirtyPixelsSlideIn1800MsAfterTheRestThenRestAndSlideBack)
{
    AutoScrollLabel& label = BuildOverflowing();
    ASSERT_NEAR(label.GetTextWidth(), 130.0f, 0.01f);
    ASSERT_TRUE(label.TextOverflows());
    label.mouseEnter(MouseAt(label, 5, 5));
    EXPECT_TRUE(label.isTimerRunning());
    EXPECT_EQ(label.getTimerInterval(), 60);
    // 30 hidden pixels at 60 ms per pixel make 1800 ms. The half millisecond of tolerance absorbs
    // the rounding of the measured text width.
    EXPECT_NEAR(label.GetDuration(), 1800.0f, 0.5f);

    // At rest for 500 ms: the steps at 0 .. 480 ms leave the text alone.
    EXPECT_EQ(StepUntil(label, [&] { return label.GetOffset() != 0.0f; }), 10);
    // The steps that see 0, 60, up to 480 ms are nine. The tenth sees 540 ms, past the 500 ms
    // rest, and is the first to move the text; the elapsed time has then been advanced to 600.
    EXPECT_NEAR(label.GetElapsed(), 600.0f, 0.01f);
    // Then one pixel per 60 ms until the end shows, 1800 ms after the rest.
    const int slide = StepUntil(label, [&] { return label.GetOffset() <= -29.99f; });
    // At one pixel per 60 ms, the step that sees 2280 ms is at (2280 - 500) / 60 = 29.67 pixels,
    // still short of the end. The next one sees 2340 ms and arrives, which leaves 2400 elapsed,
    // inside the accepted 2300 to 2420.
    EXPECT_NEAR(label.GetElapsed(), 500.0f + 1800.0f + 60.0f, 60.0f) << slide;
    // The end rests (at least half a delay), then the text slides back to
    // its start, rests there and sets out again.
    const int atEnd = StepUntil(label, [&] { return label.GetOffset() > -29.99f; });
    // The step count times 60 is the time spent at the end. 250 ms is half of the default delay of
    // 500, so at least five steps must pass before the text moves back.
    EXPECT_GE(atEnd * 60, 250) << atEnd;
    StepUntil(label, [&] { return label.GetOffset() == 0.0f; });
    // Back at offset 0 the drawable has the label's own 100 pixels again; during the slide it is
    // widened by the shift, as the next test checks.
    EXPECT_NEAR(label.GetTextDrawable().GetDrawBounds().getWidth(), 100.0f, 0.01f);
    const int atStart = StepUntil(label, [&] { return label.GetOffset() != 0.0f; });
    EXPECT_GE(atStart * 60, 250) << atStart;

    // Leaving during a slide puts the text back at once.
    StepUntil(label, [&] { return label.GetOffset() < -10.0f; });
    // The condition before this line leaves the text more than 10 pixels into a slide, so the exit
    // has something to undo. Both the stored offset and the drawable's position are checked,
    // because resetting just the number would leave the text painted shifted.
    label.mouseExit(MouseAt(label, 5, 5));
    EXPECT_FALSE(label.isTimerRunning());
    EXPECT_EQ(label.GetOffset(), 0.0f);
    EXPECT_EQ(label.GetTextDrawable().GetDrawBounds().getX(), 0.0f);
}

// The two cases in which the usual back-and-forth must not happen: a label told not to reverse,
// and a text that fits.
TEST_F(AutoScrollTest, WithoutReverseTheTextStaysAtItsEndAndAFittingTextNeverMoves)
{
    // With a delay of 0 the slide starts without a rest, and 100 steps cover 6000 ms, far more
    // than the 1800 ms the 30 pixels need. Any movement back would have shown up by then.
    AutoScrollLabel& label = BuildOverflowing(R"(reverse-scroll="0" scroll-delay="0")");
    EXPECT_FALSE(label.GetReverseScroll());
    label.mouseEnter(MouseAt(label, 5, 5));
    for (int i = 0; i < 100; ++i)
        label.timerCallback();
    EXPECT_NEAR(label.GetOffset(), -30.0f, 0.01f);
    // The text drawable is wider by the shift, so its end is not cut.
    EXPECT_NEAR(label.GetTextDrawable().GetDrawBounds().getWidth(), 130.0f, 0.01f);
    label.mouseExit(MouseAt(label, 5, 5));

    ASSERT_TRUE(Build(R"(<autoscroll-label title="S" x="0" y="0" w="300" h="20" text="Short"/>)")) << Error();
    auto& fits = Get<AutoScrollLabel>("S");
    EXPECT_FALSE(fits.TextOverflows());
    fits.mouseEnter(MouseAt(fits, 5, 5));
    EXPECT_FALSE(fits.isTimerRunning());
    // Even an offset set directly is held at 0 for a fitting text, so the rule does not depend on
    // the timer having been kept from starting.
    fits.SetTextOffset(-5.0f);
    EXPECT_EQ(fits.GetOffset(), 0.0f);
}

// -- Learn overlay -------------------------------------------------------------------------------

TEST_F(MidiLearnWidgetTest, OverlayColourFollowsTheModesInOrder)
{
    // The flags of one record, the state of its parameter and the colour that must result. Rows
    // with several modes on are chosen so that the modes disagree. In "macro and learn" the
    // mapping alone would give violet, but no controller is assigned, so red proves that learn
    // decides. In "third mode wins" controller 7 would give violet under learn, while the third
    // mode has no target and gives red.
    struct Case
    {
        const char* mName;
        bool mAssignable, mMacroAssignable, mThird;
        bool mMidiOn, mMacroA, mMacroB, mThirdOn;
        int mController;
        bool mMapped, mThirdTarget;
        juce::uint32 mColour;
    };
    // Short names for the three possible results, so that the table stays readable. The overlay
    // colour is compared here before any blending, hence exactly and not through Near.
    constexpr juce::uint32 kViolet = MidiAssignable::kAssignedColour;
    constexpr juce::uint32 kRed = MidiAssignable::kUnassignedColour;
    constexpr juce::uint32 kNone = MidiAssignable::kInactiveColour;
    for (const Case& c : std::vector<Case>{
             {"no mode", true, true, true, false, false, false, false, 7, true, true, kNone},
             {"learn, assigned", true, false, false, true, false, false, false, 7, false, false, kViolet},
             {"learn, unassigned", true, false, false, true, false, false, false, -1, false, false, kRed},
             {"learn, parameter not assignable", false, false, false, true, false, false, false, 7, false, false,
              kNone},
             {"macro mode, mapped", false, true, false, false, true, false, false, -1, true, false, kViolet},
             {"macro mode B, not mapped", false, true, false, false, false, true, false, -1, false, false, kRed},
             {"macro and learn: learn wins", true, true, false, true, true, false, false, -1, true, false, kRed},
             {"third mode wins", true, false, true, true, false, false, true, 7, false, false, kRed},
             {"third mode target", false, false, true, false, false, false, true, -1, false, true, kViolet},
         })
    {
        // The record is tested alone, without builder or manager. The widget is declared first, so
        // it outlives the record that points to it, and it is left enabled because a disabled
        // widget can lose its overlay whatever the modes say.
        ViewComp widget("W");
        widget.setSize(20, 20);
        MidiAssignable record;
        record.mComponent = &widget;
        record.mAssignable = c.mAssignable;
        record.mMacroAssignable = c.mMacroAssignable;
        record.mThirdModeCapable = c.mThird;
        record.mMidiAssignModeOn = c.mMidiOn;
        record.mMacroModeA = c.mMacroA;
        record.mMacroModeB = c.mMacroB;
        record.mThirdModeOn = c.mThirdOn;
        record.mController = c.mController;
        record.mIsMacroMapped = c.mMapped;
        record.mIsThirdModeTarget = c.mThirdTarget;
        EXPECT_EQ(record.GetAssignOverlayColour().getARGB(), c.mColour) << c.mName;
    }
}

// Four equal buttons differ in their state: A has a controller, U has none, D is disabled, and R
// is disabled but still reacts to the mouse. The assignment is made before Build because a widget
// reads its controller when it is bound, which the first expectations check.
TEST_F(MidiLearnWidgetTest, LearnModeTintsAssignedVioletUnassignedRedAndFramesTheTarget)
{
    // Cutoff is on controller 7, channel 1 (stored 0).
    mManager.Assign(Id("Cutoff"), 7, 0);
    ASSERT_TRUE(Build(R"(<ibutton title="A" x="0" y="0" w="40" h="20" param="Cutoff" bg-color="FF404850"/>
                         <ibutton title="U" x="0" y="30" w="40" h="20" param="Reso" bg-color="FF404850"/>
                         <ibutton title="D" x="0" y="60" w="40" h="20" param="Reso" bg-color="FF404850"/>
                         <ibutton title="R" x="0" y="90" w="40" h="20" param="Reso" bg-color="FF404850"
                                  react-to-mouse-when-disabled="1"/>)"))
        << Error();
    auto& assigned = Get<IButton>("A");
    auto& unassigned = Get<IButton>("U");
    EXPECT_EQ(assigned.GetMidiAssignable()->mController, 7);
    EXPECT_EQ(assigned.GetMidiAssignable()->mChannel, 0);
    EXPECT_EQ(unassigned.GetMidiAssignable()->mController, -1);

    // No mode: the widgets paint as they are.
    EXPECT_EQ(sctest::Paint(assigned, "midilearn_overlay_off").getPixelAt(20, 10).getARGB(), 0xFF404850u);
    // The flag is set on each widget's own record, so the manager's mode plays no part here. The
    // following test takes the other route, through the manager.
    for (const char* title : {"A", "U", "D", "R"})
        Get<IButton>(title).GetMidiAssignable()->SetLearning(true);
    assigned.GetMidiAssignable()->mIsMidiLearnTarget = true;
    Get<IButton>("D").setEnabled(false);
    Get<IButton>("R").setEnabled(false);

    const juce::Image a = sctest::Paint(assigned, "midilearn_overlay_assigned");
    // Violet over the button's 0xFF404850 gives about 101, 57, 153; over the black frame it gives
    // about 69, 21, 113. The two are much further apart than Near allows, so the frame check at x
    // = 1 cannot pass on the plain button colour.
    EXPECT_TRUE(Near(a.getPixelAt(20, 10), Over(0xFF404850u, 0x808A2BE2u)));
    // The target's black frame, under the tint of the button's own shape.
    EXPECT_TRUE(Near(a.getPixelAt(1, 10), Over(0xFF000000u, 0x808A2BE2u)));
    const juce::Image u = sctest::Paint(unassigned, "midilearn_overlay_unassigned");
    EXPECT_TRUE(Near(u.getPixelAt(20, 10), Over(0xFF404850u, 0x80FF0000u)));
    EXPECT_TRUE(Near(u.getPixelAt(1, 10), Over(0xFF404850u, 0x80FF0000u))) << "no frame off target";
    // For the disabled buttons the colour itself is asked for instead of a painting, since a
    // disabled widget may also look different for other reasons. Alpha 0 means there is no
    // overlay.
    EXPECT_EQ(Get<IButton>("D").GetMidiAssignable()->GetAssignOverlayColour().getAlpha(), 0) << "disabled";
    EXPECT_EQ(Get<IButton>("R").GetMidiAssignable()->GetAssignOverlayColour().getARGB(), 0x80FF0000u)
        << "disabled but reacting to the mouse";
}

// A widget built while learn mode is already on (an editor opened, a page
// switched in) missed the notifications: it shows tint and frame at once.
TEST_F(MidiLearnWidgetTest, WidgetBuiltWhileLearningShowsTintAndFrameAtOnce)
{
    // The order is the point of the test: assignment, mode and target are all set while no widget
    // exists to be notified. Binding has to fetch the state from the manager, or the buttons would
    // stay untinted until the next change of mode.
    mManager.Assign(Id("Cutoff"), 7, 0);
    mManager.SetMidiAssignMode(true);
    mManager.SetParamIdSelectedForMidiCCAssignment(Id("Cutoff"), false);
    ASSERT_TRUE(Build(R"(<ibutton title="A" x="0" y="0" w="40" h="20" param="Cutoff" bg-color="FF404850"/>
                         <ibutton title="U" x="0" y="30" w="40" h="20" param="Reso" bg-color="FF404850"/>)"))
        << Error();
    const juce::Image a = sctest::Paint(Get<IButton>("A"), "midilearn_built_learning_target");
    EXPECT_TRUE(Near(a.getPixelAt(20, 10), Over(0xFF404850u, 0x808A2BE2u)));
    EXPECT_TRUE(Near(a.getPixelAt(1, 10), Over(0xFF000000u, 0x808A2BE2u))) << "the target's frame";
    const juce::Image u = sctest::Paint(Get<IButton>("U"), "midilearn_built_learning_other");
    EXPECT_TRUE(Near(u.getPixelAt(20, 10), Over(0xFF404850u, 0x80FF0000u)));
    EXPECT_TRUE(Near(u.getPixelAt(1, 10), Over(0xFF404850u, 0x80FF0000u))) << "no frame off target";
}

TEST_F(MidiLearnWidgetTest, BindingShowsTheExclusiveAssignment)
{
    // Cutoff gets a non-exclusive assignment on controller 3 and an exclusive one on controller 9,
    // channel index 2. The widget must show 9, although 3 was entered first and has the lower
    // number. Reso has a non-exclusive one only, which is the case where there is nothing to show.
    Entry shared;
    shared.mNonExclusive = true;
    mManager.Assign(Id("Cutoff"), 3, 0, false, shared);
    mManager.Assign(Id("Cutoff"), 9, 2);
    mManager.Assign(Id("Reso"), 4, 1, false, shared);
    ASSERT_TRUE(Build(R"(<ibutton title="C" x="0" y="0" w="40" h="20" param="Cutoff"/>
                         <ibutton title="R" x="0" y="30" w="40" h="20" param="Reso"/>)"))
        << Error();
    MidiAssignable& cutoff = *Get<IButton>("C").GetMidiAssignable();
    EXPECT_EQ(std::make_pair(cutoff.mController, cutoff.mChannel), std::make_pair(9, 2));
    // Every assignment non-exclusive: the previous controller stays.
    MidiAssignable& reso = *Get<IButton>("R").GetMidiAssignable();
    // Values that occur nowhere in the manager are planted first. If 11 and 5 are still there
    // after the update, the record kept them; had it taken the shared assignment, it would hold 4
    // and 1.
    reso.mController = 11;
    reso.mChannel = 5;
    reso.mIsMidiLearnTarget = true;
    reso.UpdateFromParameter(&Get<IButton>("R").GetParameterController(Id("Reso")));
    EXPECT_EQ(std::make_pair(reso.mController, reso.mChannel), std::make_pair(11, 5));
    EXPECT_FALSE(reso.mIsMidiLearnTarget) << "binding clears the learn target";
}

// -- Row cells -----------------------------------------------------------------------------------

TEST_F(MidiLearnWidgetTest, ChannelCellMovesTheAssignmentAndEvictsTheHolder)
{
    // Both parameters sit on controller 7, Cutoff on channel index 0 and Reso on index 3. Moving
    // the cell to index 3 therefore has to push Reso out. Cutoff's range of 32 to 95 differs from
    // the full one, so that losing it in the move would be noticed.
    mManager.Assign(Id("Cutoff"), 7, 0, false, Entry{-1, 32, 95});
    mManager.Assign(Id("Reso"), 7, 3);
    MidiAssignementChannel cell("Channel_Selector_1", &mManager, 7, 0, false);
    cell.setSize(20, 20);

    // The Assign calls above leave no journal lines, so an empty journal here means that the cell
    // sent nothing to the manager.
    cell.ChangeChannel(0);
    EXPECT_TRUE(mManager.mJournal.empty()) << "the channel it already has";

    // The menu counts channels from 1 while the manager stores them from 0, so answer 4 becomes
    // channel index 3.
    AnswerMenus({4});
    cell.mouseUp(MouseAt(cell, 5, 5));
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mMenus[0].size(), 16u);
    EXPECT_EQ(mMenus[0].front(), "1");
    EXPECT_EQ(mMenus[0].back(), "16");
    const std::string cutoff = std::to_string(Id("Cutoff"));
    const std::string reso = std::to_string(Id("Reso"));
    // The order matters as well as the content: the holder of the target channel is released, then
    // Cutoff leaves its old place, and then it is assigned to the new one. The controller and
    // channel pair -1 -1 stands for a withdrawal. Cutoff therefore has no moment with two
    // controllers, and the target no moment with two parameters.
    EXPECT_EQ(mManager.mJournal, (std::vector<std::string>{"assign " + reso + " -1 -1", "assign " + cutoff + " -1 -1",
                                                           "assign " + cutoff + " 7 3 host"}));
    EXPECT_EQ(cell.GetChannel(), 3);
    ASSERT_NE(mManager.Find(7, 3, false), nullptr);
    EXPECT_EQ(mManager.Find(7, 3, false)->mParamId, Id("Cutoff"));
    // The withdrawal removes the old entry together with its range, so the cell has to carry 32
    // and 95 over to the new entry.
    EXPECT_EQ(mManager.Find(7, 3, false)->mMin, 32) << "the range moves along";
    EXPECT_EQ(mManager.Find(7, 3, false)->mMax, 95);

    // A disabled cell opens no menu.
    cell.setEnabled(false);
    cell.mouseUp(MouseAt(cell, 5, 5));
    EXPECT_EQ(mMenus.size(), 1u);
}

TEST_F(MidiLearnWidgetTest, ControllerCellClampsKeepsTheNumberForNonNumbersAndRestoresOnEscape)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    MidiAssignementCC cell("CC_Selector_1", &mManager, 7, 0, false);
    cell.setSize(30, 20);
    EXPECT_EQ(cell.GetText(), "7");
    // The rows run in sequence on the same cell, each starting from the result of the one before.
    // This is why the second and third rows expect controller 127: the first row put it there, and
    // input that is not a number leaves it alone.
    struct Case
    {
        const char* mTyped;
        int mController;
        const char* mShown;
    };
    for (const Case& c : std::vector<Case>{
             {"200", 127, "200"}, // above 127: the highest control change
             {"", 127, "200"},    // no number: the controller stays, so does the text
             {"abc", 127, "200"},
             {"12", 12, "12"},
         })
    {
        // The text is set without a change notification, so nothing is applied until the Return
        // handler is called on the next line.
        cell.GetEditor().setText(c.mTyped, false);
        cell.textEditorReturnKeyPressed(cell.GetEditor());
        EXPECT_EQ(cell.GetController(), c.mController) << c.mTyped;
        EXPECT_EQ(cell.GetEditor().getText().toStdString(), c.mShown) << c.mTyped;
        ASSERT_NE(mManager.Find(c.mController, 0, false), nullptr) << c.mTyped;
        EXPECT_EQ(mManager.Find(c.mController, 0, false)->mParamId, Id("Cutoff")) << c.mTyped;
    }
    // Turning "abc" into a number with an ordinary conversion gives 0, which is a valid
    // controller. Finding nothing at 0 shows that such input is recognised and not taken for a
    // number.
    EXPECT_EQ(mManager.Find(0, 0, false), nullptr) << "controller 0 never assigned";
    cell.GetEditor().setText("99", false);
    cell.textEditorEscapeKeyPressed(cell.GetEditor());
    // Escape brings back the controller now in force, which the last row set to 12, and not the 7
    // the cell was created with.
    EXPECT_EQ(cell.GetEditor().getText().toStdString(), "12");
    EXPECT_EQ(cell.GetController(), 12);
    // Focus loss validates like Return.
    cell.GetEditor().setText("20", false);
    cell.textEditorFocusLost(cell.GetEditor());
    EXPECT_EQ(cell.GetController(), 20);
}

TEST_F(MidiLearnWidgetTest, RangeSlidersStoreSevenBitStepsOfTheirModesConfiguration)
{
    // Two configurations hold an entry for the same controller and channel, with different ranges.
    // The last constructor argument picks the one a slider edits, so a slider writing to the wrong
    // side would change a value checked below.
    mManager.Assign(Id("Cutoff"), 7, 0, false, Entry{-1, 10, 100});
    mManager.Assign(Id("Reso"), 7, 0, true, Entry{-1, 0, 127, false, true});
    MidiMinMaxSlider low("Param_1_Min_Slider", &mManager, nullptr, 7, 0, MidiMinMaxSlider::kMin, false);
    MidiMinMaxSlider high("Param_1_Max_Slider", &mManager, nullptr, 7, 0, MidiMinMaxSlider::kMax, false);
    // Stored ends are whole steps from 0 to 127 and the slider works from 0 to 1, so step 10 reads
    // as 10 / 127, about 0.079. After a change the slider shows the rounded step, not the value it
    // was given.
    EXPECT_FLOAT_EQ(low.GetValue(), 10.0f / 127.0f);
    EXPECT_FLOAT_EQ(high.GetValue(), 100.0f / 127.0f);
    low.SetValue(0.5f);
    // 0.5 x 127 = 63.5, away from zero: 64; the other end stays.
    EXPECT_EQ(mManager.Find(7, 0, false)->mMin, 64);
    EXPECT_EQ(mManager.Find(7, 0, false)->mMax, 100);
    EXPECT_FLOAT_EQ(low.GetValue(), 64.0f / 127.0f);
    high.SetValue(0.1f);
    // 0.1 x 127 = 12.7 is stored as 13, below the minimum of 64. The ends are not pushed against
    // each other, and the minimum is checked again to show that it did not follow.
    EXPECT_EQ(mManager.Find(7, 0, false)->mMax, 13) << "the minimum may end above the maximum";
    EXPECT_EQ(mManager.Find(7, 0, false)->mMin, 64);

    MidiMinMaxSlider fallback("Param_2_Max_Slider", &mManager, nullptr, 7, 0, MidiMinMaxSlider::kMax, true);
    fallback.SetValue(0.25f);
    // 0.25 x 127 = 31.75, rounded to 32.
    EXPECT_EQ(mManager.Find(7, 0, true)->mMax, 32);
    EXPECT_EQ(mManager.Find(7, 0, false)->mMax, 13) << "the current configuration is left alone";
}

// -- Assignment list -----------------------------------------------------------------------------

const char* const kListLook = R"(title-color="FFFFFFFF" header-color="FF808080" bar-color="FF00FF00" font="" )"
                              R"(fontsize-title="14" fontsize="12" scrollbar-width="5" row-height="20" )"
                              R"(bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00" )"
                              R"(text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0" )";

// Builds the assignment list on the test manager and reads it back as text. The rows mirror the
// manager's table as of the last notification: an assignment put straight into the table stays
// invisible until the manager notifies or the test calls the listener method itself. Some row
// changes are put off to a timer, which the tests fire by hand.
class AssignmentListTest : public MidiLearnWidgetTest
{
protected:
    MidiAssignmentResultList& BuildList(const std::string& inExtra = {})
    {
        // The button is not decoration: the list refuses to build without it, as the last test of
        // this fixture shows. The header is optional; other tests build the list without one.
        // inExtra is added inside the list's tag, so it must consist of attributes.
        EXPECT_TRUE(Build(R"(<button title="Midi Assign From List" x="0" y="0" w="20" h="20"/>
                             <midiassignmentresultlistheader title="H" x="0" y="20" w="300" h="20" )" +
                          std::string(kListLook) + R"(/>
                             <midiassignmentresultlist title="L" x="0" y="40" w="300" h="200" )" +
                          kListLook + inExtra + "/>"))
            << Error();
        auto& list = Get<MidiAssignmentResultList>("L");
        // Sent after Build so that the list hears it. It makes the list read the table, which
        // turns assignments made before BuildList into rows.
        mManager.NotifyMidiConfigChanged();
        return list;
    }
    // The texts of a column; the control column without the take-over mode
    // that follows the parameter's name (" · take-over ...").
    static std::vector<std::string> Column(const MidiAssignmentResultList& inList, int inColumn)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < inList.GetRowCount(); ++i)
        {
            std::string text = inList.GetCellText(static_cast<int>(i), inColumn);
            // Only the control column has the suffix, and its text is cut from the separator to
            // the end, so "Cutoff · take-over jump (global)" becomes "Cutoff". Tests that care
            // about the suffix read GetCellText themselves.
            if (const auto mode = text.find(" \u00B7 take-over "); inColumn == 2 && mode != std::string::npos)
                text.erase(mode);
            texts.push_back(text);
        }
        return texts;
    }
    // A row menu's items followed by the take-over choices (the global mode
    // ticked, as for a row that follows it).
    static std::vector<std::string> WithTakeoverItems(std::vector<std::string> inItems)
    {
        // Appended in menu order after the items passed in. The tick on the last choice is right
        // only for rows without a take-over mode of their own; for other rows this helper does not
        // fit.
        for (const char* item :
             {"Take-over: jump to each value", "Take-over: hook (wait until it passes the value)",
              "Take-over: scale (meet the value gradually)", "Take-over: as the Fader Pick-Up Mode: jump (global)[x]"})
            inItems.emplace_back(item);
        return inItems;
    }
    static void Key(MidiAssignmentResultList& ioList, int inCode, juce::ModifierKeys inMods = {})
    {
        // Hands the key straight to the list, so the test needs neither keyboard focus nor a
        // window. The text character is 0, which means the key is recognised by its code and
        // modifiers alone.
        ioList.keyPressed(juce::KeyPress(inCode, inMods, 0));
    }
};

TEST_F(AssignmentListTest, RowsComeByChannelThenControllerWithTheirCells)
{
    // The assignments are entered out of order on purpose. Sorted by channel first, Cutoff with
    // controller 7 comes before Reso with controller 1, because channel index 0 is before 1;
    // sorting by controller first would put Reso on top.
    mManager.Assign(Id("Reso"), 1, 1);
    mManager.Assign(Id("Cutoff"), 7, 0, false, Entry{-1, 32, 95});
    mManager.Assign(Id("Drive"), 129, 15);
    auto& list = BuildList();
    ASSERT_EQ(list.GetRowCount(), 3u);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2", "16"}));
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"", "", ""})) << "the controller cell shows the number";
    EXPECT_EQ(list.GetCellText(0, 2), "Cutoff \u00B7 take-over jump (global)") << "the row says how it takes over";
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Cutoff", "Reso", "Drive"}));
    const MidiAssignmentRow& first = list.GetRows()[0];
    EXPECT_EQ(first.mControllerCell->GetText(), "7");
    // The cells are named after the parameter's id and not after the row, so a name stays valid
    // when sorting moves the row.
    EXPECT_EQ(first.mControllerCell->getName(), "CC_Selector_" + juce::String(Id("Cutoff")));
    EXPECT_EQ(first.mMinSlider->getName(), "Param_" + juce::String(Id("Cutoff")) + "_Min_Slider");
    EXPECT_FLOAT_EQ(first.mMin, 32.0f / 127.0f);
    EXPECT_FLOAT_EQ(first.mMaxSlider->GetValue(), 95.0f / 127.0f);
    // The second row's cells sit in their columns, one row down.
    const MidiAssignmentRow& second = list.GetRows()[1];
    const int rowHeight = list.GetRowHeight();
    // Cell positions are relative to the list: x and width come from the column, y is the row
    // index times the row height. The channel cell and the sliders are one pixel lower than the
    // row, which leaves a line between the rows, while the controller cell fills the full height.
    EXPECT_EQ(second.mChannelCell->getBounds(), juce::Rectangle<int>(0, rowHeight, 30, rowHeight - 1));
    EXPECT_EQ(second.mControllerCell->getBounds(), juce::Rectangle<int>(30, rowHeight, 45, rowHeight));
    EXPECT_EQ(second.mMinSlider->getBounds(), juce::Rectangle<int>(182, rowHeight, 56, rowHeight - 1));
    EXPECT_EQ(list.getHeight(), 3 * rowHeight) << "a blank row after the last, shown once the list scrolls";
    // The two kinds of bad index are treated differently. A row that does not exist gives an empty
    // text, while a column outside 0 to 4 is taken for a programming error and throws.
    EXPECT_EQ(list.GetCellText(7, 0), "") << "a row outside the rows";
    EXPECT_THROW(list.GetCellText(0, 5), Vorlake::CException);
}

TEST_F(AssignmentListTest, ControllerCellWritesInTheListsFont)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    // The list's typeface in place of the look's empty one.
    std::string look = kListLook;
    // Exactly the seven characters of the searched attribute are replaced, so the rest of the look
    // stays as it is. If the attribute were missing from kListLook, find would return npos and
    // replace would throw, so the test cannot go on with the wrong font unnoticed.
    look.replace(look.find(R"(font="")"), 7, R"(font="DejaVu Sans")");
    ASSERT_TRUE(Build(R"(<button title="Midi Assign From List" x="0" y="0" w="20" h="20"/>
                         <midiassignmentresultlist title="L" x="0" y="40" w="300" h="200" )" +
                      look + "/>"))
        << Error();
    auto& list = Get<MidiAssignmentResultList>("L");
    mManager.NotifyMidiConfigChanged();
    ASSERT_EQ(list.GetRowCount(), 1u);
    const juce::Font font = list.GetRows()[0].mControllerCell->GetEditor().getFont();
    EXPECT_EQ(font.getTypefaceName(), "DejaVu Sans");
}

TEST_F(AssignmentListTest, ControllerNumberIsDrawnInTheListsTextColourNotItsHoverColour)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    auto& list = BuildList();
    ASSERT_EQ(list.GetRowCount(), 1u);
    // A hovered row would rightly use the hover colour, so the check that follows means something
    // only while no row is hovered.
    ASSERT_EQ(list.GetHoveredRow(), -1);
    MidiAssignementCC& cell = *list.GetRows()[0].mControllerCell;
    EXPECT_EQ(cell.GetEditor().findColour(juce::TextEditor::textColourId), juce::Colour(0xFFE0E0E0u));
    // What the user sees: the number's pixels are the text colour's grey,
    // none the hover colour's yellow.
    const juce::Image image = sctest::Paint(cell, "midi_list_controller_cell");
    // The bounds describe the two colours loosely, since smoothed glyph edges are paler than the
    // text colour: yellow is strong red and green with little blue, grey has red and blue nearly
    // equal. Pixels less than half opaque are ignored in both counts.
    const int yellow = sctest::CountPixels(image, [](juce::Colour inPixel) {
        return inPixel.getAlpha() >= 128 && inPixel.getRed() > 150 && inPixel.getGreen() > 150 &&
               inPixel.getBlue() < 90;
    });
    const int grey = sctest::CountPixels(image, [](juce::Colour inPixel) {
        return inPixel.getAlpha() >= 128 && inPixel.getRed() > 150 &&
               std::abs(inPixel.getRed() - inPixel.getBlue()) < 20;
    });
    // Without this check an empty picture would pass the yellow test as well.
    EXPECT_GT(grey, 10) << "the number is drawn";
    EXPECT_EQ(yellow, 0);
}

TEST_F(AssignmentListTest, HoveredRowSlidesItsLongParameterNameIntoView)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    auto& list = BuildList();
    // The list otherwise takes its height from its single row. A fixed size followed by a new
    // layout gives the column positions and the painted pictures known dimensions.
    list.setSize(300, 200);
    list.LayoutChildren();
    const int room = list.GetColumnTextWidth(2);
    // Measures the whole cell text with the list's font height and rounds up to whole pixels. The
    // text holds a "·", so it has to be decoded as UTF-8; otherwise each of its bytes would be
    // measured as a character of its own.
    const int textWidth =
        static_cast<int>(std::ceil(juce::Font()
                                       .withPointHeight(list.GetFontHeight())
                                       .getStringWidthFloat(juce::String::fromUTF8(list.GetCellText(0, 2).c_str()))));
    ASSERT_GT(textWidth, room) << "the name with its take-over mode overflows its column";
    list.mouseMove(MouseAt(list, 20.0f, 2.0f));
    EXPECT_TRUE(list.isTimerRunning(ResultList::kTextScrollTimer));
    const juce::Image start = sctest::Paint(list, "midi_list_name_start");
    // At the end of the slide the name's end is in view; the cells that fit stay.
    list.SetRowScrollOffset(0, -1000);
    const juce::Image end = sctest::Paint(list, "midi_list_name_end");
    const ResultListColumn& column = list.GetColumns()[2];
    // Counts the pixels of the first row that differ between the two pictures within a range of
    // columns. More than 0 inside the name's column proves that the text moved; 0 to the left of
    // it proves that the moved text is clipped and does not run into the channel and controller
    // cells.
    const auto changed = [&](int inFrom, int inTo) {
        int count = 0;
        for (int x = inFrom; x < inTo; ++x)
            for (int y = 0; y < list.GetRowHeight(); ++y)
                count += start.getPixelAt(x, y) != end.getPixelAt(x, y) ? 1 : 0;
        return count;
    };
    EXPECT_GT(changed(column.mTextX, column.mTextX + room), 0) << "the name is drawn shifted";
    EXPECT_EQ(changed(0, column.mTextX), 0) << "the shifted name stays inside its cell";
    ASSERT_EQ(list.GetCellOffsets().size(), 5u);
    // Each column has its own offset. A column whose text fits keeps 0 even though the row as a
    // whole was told to scroll.
    EXPECT_EQ(list.GetCellOffsets()[2], room - textWidth);
    EXPECT_EQ(list.GetCellOffsets()[0], 0);
    // A y of 500 lies outside the 200 pixels of the list, so no row is under the pointer
    // afterwards.
    list.mouseExit(MouseAt(list, 20.0f, 500.0f));
    EXPECT_FALSE(list.isTimerRunning(ResultList::kTextScrollTimer));
    EXPECT_EQ(list.GetCellOffsets()[2], 0) << "the text is back at its start once the pointer leaves";
}

TEST_F(AssignmentListTest, LearnTargetWithoutControllerGetsATemporaryRow)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    auto& list = BuildList();
    // Reso has no controller, so the table has no entry from which a row could come. The list adds
    // one of its own for as long as Reso is the target and shows "-" where the channel and
    // controller would be.
    mManager.SetParamIdSelectedForMidiCCAssignment(Id("Reso"), false);
    ASSERT_EQ(list.GetRowCount(), 2u);
    EXPECT_EQ(list.GetCellText(1, 0), "-");
    EXPECT_EQ(list.GetCellText(1, 1), "-");
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{1});
    // The target selects its own row; the temporary row goes.
    mManager.SetParamIdSelectedForMidiCCAssignment(Id("Cutoff"), false);
    EXPECT_EQ(list.GetRowCount(), 1u);
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    // A notification of the other mode is not for this list.
    mManager.SetParamIdSelectedForMidiCCAssignment(Id("Reso"), true);
    EXPECT_EQ(list.GetRowCount(), 1u);

    // Learnt elsewhere: a new row, selected.
    mManager.SetMIDICCAssigned(Id("Mix"), 20, 2, false, true);
    // Unlike Assign, this call notifies the listeners, so the new row appears without a rebuild.
    ASSERT_EQ(list.GetRowCount(), 2u);
    EXPECT_EQ(Column(list, 2)[1], "Mix");
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{1});
    // Its controller taken by another parameter: the old row stays without
    // controller, the taker's row is replaced by the timer.
    mManager.Assign(Id("Pan"), 20, 2);
    for (IMidiLearnListener* listener : {static_cast<IMidiLearnListener*>(&list)})
    {
        // Parameter id -1 says that controller 20 on channel index 2 has lost its holder, which
        // was Mix. The row is not removed: it shows "-", has no range sliders any more and is
        // marked as kept.
        listener->OnMidiAssignmentChanged(-1, 20, 2, 0.0f, 0.0f, false);
        // A change that concerns an existing row is noted and left to the timer, which is why an
        // update is pending below although the call has returned.
        listener->OnMidiAssignmentChanged(Id("Cutoff"), 7, 0, 0.0f, 1.0f, false);
    }
    EXPECT_EQ(list.GetCellText(1, 0), "-");
    EXPECT_EQ(list.GetRows()[1].mMinSlider, nullptr);
    EXPECT_TRUE(list.GetRows()[1].mKept);
    EXPECT_TRUE(list.HasPendingUpdate());
    list.timerCallback(MidiAssignmentResultList::kPendingUpdateTimer);
    EXPECT_FALSE(list.HasPendingUpdate());
    EXPECT_NE(list.GetRows()[0].mMinSlider, nullptr);
    // Rebuilt: the kept row is gone.
    mManager.NotifyMidiConfigChanged();
    // A full rebuild reads the table and nothing else. Mix has no entry there and disappears; Pan,
    // put into the table without a notification, shows up now.
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Cutoff", "Pan"}));
}

TEST_F(AssignmentListTest, SelectAllTogglesAndDeleteRemovesExactlyTheSelectedRows)
{
    // Controllers 10 to 16 on one channel keep the rows in the order of the names, so row i
    // belongs to controller 10 + i and the indexes below can be checked against the table.
    const char* names[] = {"Cutoff", "Reso", "Drive", "Mix", "Attack", "Decay", "Level"};
    for (int i = 0; i < 7; ++i)
        mManager.Assign(Id(names[i]), 10 + i, 0);
    auto& list = BuildList();
    ASSERT_EQ(list.GetRowCount(), 7u);
    Key(list, 'A', juce::ModifierKeys::commandModifier);
    EXPECT_EQ(list.GetSelectedRows().size(), 7u);
    Key(list, 'A', juce::ModifierKeys::commandModifier);
    EXPECT_TRUE(list.GetSelectedRows().empty());

    // Two rows with others between and after them. Once row 2 is gone, Level moves from row 6 to
    // row 5, so deleting by index from the top down would hit Level instead of Decay. The checks
    // on both the names and the table rule that out.
    list.SetSelectedRows({2, 5}, true);
    Key(list, juce::KeyPress::deleteKey);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Cutoff", "Reso", "Mix", "Attack", "Level"}));
    EXPECT_EQ(mManager.Find(12, 0, false), nullptr);
    EXPECT_EQ(mManager.Find(15, 0, false), nullptr);
    EXPECT_NE(mManager.Find(13, 0, false), nullptr);
    EXPECT_TRUE(list.GetSelectedRows().empty());

    // Right click on a selected row keeps the multi-selection for the menu.
    list.SetSelectedRows({0, 1}, true);
    // The second item is "Relative". It has to apply to both selected rows, 10 and 11, and not
    // just to the one under the pointer; 13 serves as the row that must stay absolute.
    AnswerMenus({2});
    const int y = list.GetRowHeight() / 2;
    list.mouseUp(MouseAt(list, 100, static_cast<float>(y), juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mMenus[0], WithTakeoverItems({"Absolute[x]", "Relative", "Delete"}))
        << "no Change Parameter with two rows selected";
    EXPECT_TRUE(mManager.Find(10, 0, false)->mRelative);
    EXPECT_TRUE(mManager.Find(11, 0, false)->mRelative);
    EXPECT_FALSE(mManager.Find(13, 0, false)->mRelative);
}

// A configuration replaced whole before the timer ran: the update that was
// waiting for a row of the old list is not applied to the new one.
TEST_F(AssignmentListTest, ARebuildDropsTheUpdateWaitingForARowOfTheOldList)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    mManager.Assign(Id("Reso"), 9, 0);
    auto& list = BuildList();
    // Called directly on the list to leave an update for Cutoff's row waiting; the table itself
    // has not changed yet.
    static_cast<IMidiLearnListener&>(list).OnMidiAssignmentChanged(Id("Cutoff"), 7, 0, 0.0f, 1.0f, false);
    ASSERT_TRUE(list.HasPendingUpdate()) << "Cutoff's row waits for the timer";
    // The new table has other parameters in the same places: row 0 is now Reso on controller 3,
    // and controller 9 belongs to Mix. Had the old update survived the rebuild, the timer would
    // have written Cutoff's data over a row that has nothing to do with it.
    mManager.Table(false).mEntries.clear();
    mManager.Assign(Id("Reso"), 3, 0);
    mManager.Assign(Id("Mix"), 9, 0);
    mManager.NotifyMidiConfigChanged();
    list.timerCallback(MidiAssignmentResultList::kPendingUpdateTimer);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Reso", "Mix"}));
    ASSERT_EQ(list.GetRowCount(), 2u);
    EXPECT_EQ(list.GetRows()[0].mControllerCell->GetText(), "3");
}

// A host that shows each parameter under its group ("Filter Cutoff").
class GroupedTitleListTest : public AssignmentListTest
{
protected:
    // Passes everything on to the wrapped controller except the full title, which gets a group in
    // front. Name and full title thereby differ, and the test can tell which of the two the list
    // shows.
    class Grouped : public uibuildertest::ForwardingParamController
    {
    public:
        using ForwardingParamController::ForwardingParamController;
        std::string GetFullTitle() const override { return "Filter " + GetName(); }
    };
    class Builder : public ModelUIBuilder
    {
    public:
        using ModelUIBuilder::ModelUIBuilder;
        std::unique_ptr<DeclarativeUI::IBoundParameterController>
        CreateViewController(int inParamId, SmartComponent* inComponent,
                             DeclarativeUI::IViewControlled* inView) override
        {
            auto inner = ModelUIBuilder::CreateViewController(inParamId, inComponent, inView);
            // A parameter for which the base class creates no controller must stay without one; a
            // wrapper around null would look valid to the caller and fail on its first forwarded
            // call.
            return inner != nullptr ? std::make_unique<Grouped>(std::move(inner)) : nullptr;
        }
    };
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        // The inherited MakeBuilder creates a builder of the base type, whose controllers would
        // not be wrapped. It is therefore not called, and the manager has to be set again here.
        auto builder = std::make_unique<Builder>(mRoot.get(), mModel);
        builder->SetMidiAssignmentManager(&mManager);
        return builder;
    }
};

TEST_F(GroupedTitleListTest, TheControlColumnNamesTheParameterNotItsGroupedTitle)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    auto& list = BuildList();
    ASSERT_EQ(list.GetRowCount(), 1u);
    // Confirms that the list's rows really use the wrapped controllers. Without it the next check
    // would pass even if the grouping had never taken effect.
    ASSERT_EQ(list.GetRows()[0].mParamController->GetFullTitle(), "Filter Cutoff");
    EXPECT_EQ(Column(list, 2), std::vector<std::string>{"Cutoff"});
}

// The parameters presets store, as the preset manager tells them when asked.
class PresetParameterIds : public IPresetManager
{
public:
    PresetParameterIds() : IPresetManager(nullptr) {}
    void GetPartParamIds(std::vector<std::uint32_t>& outIds, std::uint32_t /*inPart*/) override { outIds = mIds; }
    std::vector<std::uint32_t> mIds;
};

TEST_F(AssignmentListTest, AssignFromListAndChangeParameterOfferThePresetParametersOfTheMoment)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    mManager.Assign(Id("Reso"), 8, 0);
    auto& list = BuildList();
    PresetParameterIds presets;
    list.SetPresetManager(&presets);
    // The list outlives this manager: it leaves it first.
    const struct Detach
    {
        MidiAssignmentResultList& mList;
        ~Detach() { mList.SetPresetManager(nullptr); }
    } detach{list};
    // The preset parameters become known after the list was built.
    presets.mIds = {static_cast<std::uint32_t>(Id("Drive")), static_cast<std::uint32_t>(Id("Mix"))};
    auto& button = Get<Button>("Midi Assign From List");
    AnswerMenus({2});
    // The list listens to the button, so the click is handed to the list's listener method
    // directly. Answer 2 picks Mix, the second id in presets.
    list.onSmartComponentClicked(&button, MouseAt(button, 5.0f, 5.0f));
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mMenus[0], (std::vector<std::string>{"Drive", "Mix"}))
        << "one item per assignable preset parameter, named as the rows name it";
    EXPECT_EQ(mManager.mLearnTarget, Id("Mix"));
    ASSERT_EQ(list.GetRowCount(), 3u);
    // Mix has no controller yet, so it gets the temporary row at the end, selected and with "-" as
    // its channel, and becomes the learn target.
    EXPECT_EQ(Column(list, 2)[2], "Mix");
    EXPECT_EQ(list.GetCellText(2, 0), "-");
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});

    // "Change Parameter" on Cutoff's row, picking Reso: Reso leaves its own
    // controller, and Cutoff's controller drives Reso.
    mManager.SetParamIdSelectedForMidiCCAssignment(-1, false);
    list.SetSelectedRows({0}, true);
    // The ids are changed again after a menu has been shown: item 1 now has to be Reso, which
    // proves that the list is not kept from the first menu.
    presets.mIds = {static_cast<std::uint32_t>(Id("Reso")), static_cast<std::uint32_t>(Id("Drive"))};
    mMenus.clear();
    // Two menus follow each other: item 4 of the row menu is "Change Parameter", and item 1 of the
    // menu it opens is Reso.
    AnswerMenus({4, 1});
    list.HandleItemMouseEvent(ResultList::kRightClick, 0, 10, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(mMenus.size(), 2u);
    ASSERT_NE(mManager.Find(7, 0, false), nullptr);
    EXPECT_EQ(mManager.Find(7, 0, false)->mParamId, Id("Reso"));
    // Reso gives up controller 8 when it takes over controller 7. Otherwise one parameter would be
    // left on two exclusive controllers.
    EXPECT_EQ(mManager.Find(8, 0, false), nullptr);
    // The update left by the change is run first, then the whole list is rebuilt. Both ways must
    // end in the same single row.
    list.timerCallback(MidiAssignmentResultList::kPendingUpdateTimer);
    mManager.NotifyMidiConfigChanged();
    EXPECT_EQ(Column(list, 2), std::vector<std::string>{"Reso"});
}

TEST_F(AssignmentListTest, ControllerEditModeShowsEditableFallbackEntriesReadOnly)
{
    // Three entries of which one may appear. Cutoff and Reso are in the fallback configuration and
    // differ only in the last field, which decides whether the entry is shown here; Drive is in
    // the current configuration, which this mode does not list.
    mManager.Assign(Id("Cutoff"), 7, 0, true, Entry{-1, 0, 127, false, true});
    mManager.Assign(Id("Reso"), 8, 0, true, Entry{-1, 0, 127, false, false});
    mManager.Assign(Id("Drive"), 9, 0, false);
    auto& list = BuildList(R"( controller-edit-mode="1")");
    ASSERT_TRUE(list.IsControllerEditMode());
    ASSERT_EQ(Column(list, 2), std::vector<std::string>{"Cutoff"});
    const MidiAssignmentRow& row = list.GetRows()[0];
    EXPECT_FALSE(row.mChannelCell->isEnabled());
    EXPECT_FALSE(row.mControllerCell->isEnabled());
    list.SetSelectedRows({0}, true);
    // Both delete keys are tried on a selected row and must change neither the row nor the table.
    // This matches the menu below, in which "Delete" is present but switched off.
    Key(list, juce::KeyPress::deleteKey);
    Key(list, juce::KeyPress::backspaceKey);
    EXPECT_EQ(list.GetRowCount(), 1u);
    EXPECT_NE(mManager.Find(7, 0, true), nullptr);
    AnswerMenus({0});
    list.HandleItemMouseEvent(ResultList::kRightClick, 0, 10, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mMenus[0], WithTakeoverItems({"Absolute[x]", "Relative", "Delete(off)", "Change Parameter"}));
}

TEST_F(AssignmentListTest, RangeFromElsewhereMovesASliderOnlyBeyondOneHundredth)
{
    mManager.Assign(Id("Cutoff"), 7, 0);
    auto& list = BuildList();
    MidiMinMaxSlider& low = *list.GetRows()[0].mMinSlider;
    // Written into the table directly, with the channel before the controller in the key, so that
    // no notification goes out. The list hears of the new range just through the call on the next
    // line.
    mManager.Table(false).mEntries[{0, 7}].mMin = 1; // 0.00787: within 0.01
    list.OnMidiAssignmentRangeChanged(7, 0, 1.0f / 127.0f, 1.0f, false);
    EXPECT_EQ(low.GetValue(), 0.0f);
    // The row takes on the exact value even though the slider does not move. The tolerance
    // concerns the slider's display and does not lose the number.
    EXPECT_FLOAT_EQ(list.GetRows()[0].mMin, 1.0f / 127.0f);
    // This goes through the manager, which stores 0.5 as step 64 and notifies the list. The jump
    // from 0 to about 0.504 is well beyond one hundredth, so the slider follows.
    mManager.SetAssignmentRange(0.5f, 1.0f, 7, 0, false);
    EXPECT_FLOAT_EQ(low.GetValue(), 64.0f / 127.0f);
}

// The range ends read in the parameter's own unit, through its mapping: the
// lowest controller value sets the cutoff to 20 Hz, not to "0.00"; a stepped
// level reads 0 to 99, as on its page.
TEST_F(AssignmentListTest, RangeSlidersShowTheParametersValueAndUnit)
{
    using Vorlake::MappingTools::kMappingLinear;
    using Vorlake::MappingTools::ParamMapping;
    // Three rows for three kinds of text: a continuous mapping with a unit, a parameter without
    // mapping, and a stepped one with item names. The mappings are set before the list is built. A
    // precision of 0 means no decimals.
    ParamMapping hertz(20.0f, 20000.0f, kMappingLinear, 0.0f);
    hertz.mPrecision = 0;
    mModel.SetMapping(Id("Cutoff"), hertz);
    mModel.SetUnit(Id("Cutoff"), " Hz");
    mManager.Assign(Id("Cutoff"), 7, 0);
    mManager.Assign(Id("Reso"), 8, 0, false, Entry{-1, 0, 127});
    // A stepped parameter named by its items: the range shows its mapped
    // value, not the item's name.
    const auto stepped = mModel.Add({"Stepped Depth", "Stepped Depth", {"Off", "Low", "Mid", "High"}, 0.0f, 0.0f});
    ParamMapping steps(0.0f, 3.0f, kMappingLinear, 0.0f);
    steps.mPrecision = 0;
    mModel.SetMapping(stepped, steps);
    mManager.Assign(stepped, 9, 0);
    auto& list = BuildList();
    ASSERT_EQ(list.GetRowCount(), 3u);
    const auto text = [](const MidiMinMaxSlider& inSlider) { return inSlider.GetTextDrawable().GetText(); };
    // Finds a row by its controller, so the test does not depend on the sort order. The reference
    // points into the list's own rows and holds until they are rebuilt; no timer or notification
    // runs here to do that. A missing row throws, which ends the test with a clear message.
    const auto rowOf = [&list](int inController) -> const MidiAssignmentRow& {
        for (const MidiAssignmentRow& row : list.GetRows())
            if (row.mController == inController)
                return row;
        throw std::runtime_error("no row of controller " + std::to_string(inController));
    };
    const MidiAssignmentRow& cutoff = rowOf(7);
    EXPECT_EQ(text(*cutoff.mMinSlider), "20 Hz");
    EXPECT_EQ(text(*cutoff.mMaxSlider), "20000 Hz");
    // Step 64 of 127: 20 + 19980 x 64 / 127.
    cutoff.mMinSlider->SetValue(0.5f);
    // The text follows the stored step and not the 0.5 that was set: 20 + 19980 x 64 / 127 =
    // 10088.66, shown as 10089. An exact half would read 10010.
    EXPECT_EQ(text(*cutoff.mMinSlider), "10089 Hz");
    // Without a mapping the position itself is shown, without a unit.
    EXPECT_EQ(text(*rowOf(8).mMaxSlider), "1.00");
    EXPECT_EQ(text(*rowOf(9).mMinSlider), "0");
    EXPECT_EQ(text(*rowOf(9).mMaxSlider), "3");
    rowOf(9).mMaxSlider->SetValue(0.5f);
    // Step 64 of 127 on a range from 0 to 3 gives 1.51, shown as 2 without decimals.
    EXPECT_EQ(text(*rowOf(9).mMaxSlider), "2");
}

TEST_F(AssignmentListTest, HidingEndsLearnAndTheListNeedsItsAssignButton)
{
    auto& list = BuildList();
    // The mode is switched on directly in the manager's field; the target is then set through the
    // method that notifies the list, which adds the temporary row.
    mManager.mAssignMode = true;
    mManager.SetParamIdSelectedForMidiCCAssignment(Id("Reso"), false);
    ASSERT_EQ(list.GetRowCount(), 1u);
    // A list that never showed (its page is hidden) hears "hidden" when a
    // sibling page hides: learning goes on.
    list.NotifyShownChanged(false);
    EXPECT_TRUE(mManager.mAssignMode);
    EXPECT_EQ(mManager.mLearnTarget, Id("Reso"));
    list.NotifyShownChanged(true);
    // The pointer rests on the temporary row when the list is hidden.
    list.mouseMove(MouseAt(list, 20.0f, 2.0f));
    ASSERT_EQ(list.GetHoveredRow(), 0);
    // The list has been shown since, so this time hiding it counts: learn mode and target are
    // ended in the manager, and the temporary row goes. The hovered row must be reset with it,
    // because index 0 would otherwise point to a row that no longer exists.
    list.NotifyShownChanged(false);
    EXPECT_EQ(list.GetHoveredRow(), -1);
    EXPECT_FALSE(mManager.mAssignMode);
    EXPECT_EQ(mManager.mLearnTarget, -1);
    EXPECT_EQ(list.GetRowCount(), 0u);

    // The same list without its button. The build has to fail and the error has to name what is
    // missing.
    EXPECT_FALSE(
        Build(R"(<midiassignmentresultlist title="L" x="0" y="40" w="300" h="200" )" + std::string(kListLook) + "/>"));
    EXPECT_NE(Error().find("Midi Assign From List"), std::string::npos) << Error();
}

// The list and its cells over the plug-in's configuration manager, through
// the adapter the editor builds.
class RealManagerListTest : public AssignmentListTest
{
protected:
    class Bridge : public DeclarativeUI::IMidiAssignmentManager
    {
    public:
        explicit Bridge(MidiLearn::IMidiLearnManager& ioManager) : mManager(&ioManager) {}
        bool CheckAssignmentTableSize(int, int) const override { return true; }
        MidiLearn::IMidiLearnManager* GetMidiLearnManager() override { return mManager; }
        // Not owned. It can be exchanged, which one test uses to hand the list an adapter with a
        // shorter life.
        MidiLearn::IMidiLearnManager* mManager;
    };
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        auto builder = WidgetBuildTest::MakeBuilder();
        builder->SetMidiAssignmentManager(&mBridge);
        return builder;
    }
    void Configure()
    {
        // Channels are stored from 0, so Cutoff is on channel 2 and Reso on channel 1 as the list
        // shows them. The configuration is added as a copy made complete beforehand and is then
        // selected by its key, which holds the name and the factory flag.
        MidiConfig config;
        config.SetName("Stage");
        config.AddCCAssignment(7, 1, Id("Cutoff"), false, false);
        config.AddCCAssignment(74, 0, Id("Reso"), false, false);
        config.SetRange(74, 0, 32.0f / 127.0f, 95.0f / 127.0f);
        mConfigs.AddMidiConfig(config);
        mConfigs.SetCurrentMidiConfigName(MidiConfigKey{"Stage", false});
    }
    ~RealManagerListTest() override
    {
        // The base destructor resets these too, but it runs after the members of this class are
        // gone. The widgets would then outlive the adapter and the bridge they were built with.
        mBuilder.reset();
        mRoot.reset();
    }
    BasicMidiAssignmentManager mConfigs;
    // Declared after mConfigs and before mBridge because each of the three refers to the one
    // before it. Members are created in this order and destroyed in reverse, so no reference
    // outlives its target.
    MidiLearn::MidiConfigManagerAdapter mAdapter{mConfigs};
    Bridge mBridge{mAdapter};
};

TEST_F(RealManagerListTest, RowsAndCellsEditTheCurrentConfiguration)
{
    Configure();
    ASSERT_TRUE(Build(R"(<button title="Midi Assign From List" x="0" y="0" w="20" h="20"/>
                         <midiassignmentresultlist title="L" x="0" y="40" w="300" h="200" )" +
                      std::string(kListLook) + "/>"))
        << Error();
    auto& list = Get<MidiAssignmentResultList>("L");
    mAdapter.NotifyMidiConfigChanged();
    // Reso was added second and has the higher controller number, 74 against 7. It still comes
    // first, since the channel decides before the controller.
    ASSERT_EQ(Column(list, 2), (std::vector<std::string>{"Reso", "Cutoff"})) << "channel 1 before channel 2";
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_FLOAT_EQ(list.GetRows()[0].mMinSlider->GetValue(), 32.0f / 127.0f);

    // The channel cell moves Cutoff from channel 2 to channel 5 with its range.
    list.GetRows()[1].mMinSlider->SetValue(0.5f);
    EXPECT_EQ(mConfigs.GetCurrentConfig().FindCCEntry(7, 1)->mMin, 64);
    AnswerMenus({5});
    // The configuration changes while the cell's own mouseUp is still running, but the row with
    // that cell is replaced only when the timer fires. The reference to the cell therefore stays
    // valid through the click.
    list.GetRows()[1].mChannelCell->mouseUp(MouseAt(*list.GetRows()[1].mChannelCell, 2, 2));
    EXPECT_EQ(mConfigs.GetCurrentConfig().FindCCEntry(7, 1), nullptr);
    ASSERT_NE(mConfigs.GetCurrentConfig().FindCCEntry(7, 4), nullptr);
    EXPECT_EQ(mConfigs.GetCurrentConfig().FindCCEntry(7, 4)->mParamId, Id("Cutoff"));
    // Step 64 was set on channel index 1 a moment ago. Finding it at index 4 shows that the move
    // takes the present range along and not the one the configuration started with.
    EXPECT_EQ(mConfigs.GetCurrentConfig().FindCCEntry(7, 4)->mMin, 64);
    // The row follows once the deferred update ran.
    list.timerCallback(MidiAssignmentResultList::kPendingUpdateTimer);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "5"}));
}

TEST_F(RealManagerListTest, ControllerCellReachesTheHighestControlChangeAndDrawsItsNumberOnce)
{
    Configure();
    ASSERT_TRUE(Build(R"(<button title="Midi Assign From List" x="0" y="0" w="20" h="20"/>
                         <midiassignmentresultlist title="L" x="0" y="40" w="300" h="200" )" +
                      std::string(kListLook) + "/>"))
        << Error();
    auto& list = Get<MidiAssignmentResultList>("L");
    mAdapter.NotifyMidiConfigChanged();
    ASSERT_EQ(Column(list, 2), (std::vector<std::string>{"Reso", "Cutoff"}));
    MidiAssignementCC& cell = *list.GetRows()[1].mControllerCell;
    // 200 is above the highest control change and is limited to 127 by the cell. The real manager
    // has to accept that number too, and the old place on controller 7 has to be empty afterwards.
    cell.GetEditor().setText("200", false);
    cell.textEditorReturnKeyPressed(cell.GetEditor());
    ASSERT_NE(mConfigs.GetCurrentConfig().FindCCEntry(127, 1), nullptr) << "the manager takes what the cell clamps to";
    EXPECT_EQ(mConfigs.GetCurrentConfig().FindCCEntry(127, 1)->mParamId, Id("Cutoff"));
    EXPECT_EQ(mConfigs.GetCurrentConfig().FindCCEntry(7, 1), nullptr);

    // Only the editor draws the number, at its left: the box drawing it as
    // well put a second, shifted copy to the right of it.
    MidiAssignementCC shown("CC_Selector_9", &mAdapter, 88, 1, false);
    // At 40 pixels wide the two digits at the left leave the right part free. Lit pixels from x =
    // 22 on would belong to a second copy of the number.
    shown.setSize(40, 20);
    const juce::Image image = sctest::Paint(shown, "midilearn_controller_cell");
    int drawn = 0;
    int second = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Brightness above one half separates the light digits from the dark background, so
            // the count needs no exact text colour.
            const bool lit = image.getPixelAt(x, y).getBrightness() > 0.5f;
            drawn += lit ? 1 : 0;
            second += lit && x >= 22 ? 1 : 0;
        }
    EXPECT_GT(drawn, 0) << "the editor shows the number";
    EXPECT_EQ(second, 0) << "the number is drawn once";
}

// The adapter goes (the editor's MIDI services close) while the list lives on
// with a row update waiting for the timer: the list lets go of the manager.
TEST_F(RealManagerListTest, AManagerGoneBeforeTheTimerLeavesTheListEmpty)
{
    Configure();
    auto adapter = std::make_unique<MidiLearn::MidiConfigManagerAdapter>(mConfigs);
    // Done before Build, so that the list registers with the adapter that is going to disappear
    // and not with the fixture's own.
    mBridge.mManager = adapter.get();
    ASSERT_TRUE(Build(R"(<button title="Midi Assign From List" x="0" y="0" w="20" h="20"/>
                         <midiassignmentresultlist title="L" x="0" y="40" w="300" h="200" )" +
                      std::string(kListLook) + "/>"))
        << Error();
    auto& list = Get<MidiAssignmentResultList>("L");
    adapter->NotifyMidiConfigChanged();
    ASSERT_EQ(list.GetRowCount(), 2u);
    // Leaves a row update waiting. This is the state in which the timer would later ask the
    // manager for data.
    ASSERT_TRUE(adapter->SetMIDICCAssigned(Id("Cutoff"), 8, 1, false, true));
    ASSERT_TRUE(list.HasPendingUpdate()) << "Cutoff's row waits for the timer";
    adapter.reset();
    // The bridge must not keep the address of the destroyed adapter, since it may still be asked
    // for its manager. The list itself gets no notification of this exchange.
    mBridge.mManager = &mAdapter;
    // The timer fires after the adapter is gone. It has to drop the waiting update instead of
    // looking the row up, and the rows and the selection are empty as well.
    list.timerCallback(MidiAssignmentResultList::kPendingUpdateTimer);
    EXPECT_FALSE(list.HasPendingUpdate());
    EXPECT_EQ(list.GetRowCount(), 0u) << "no rows whose sliders and cells reach a manager that is gone";
    EXPECT_TRUE(list.GetSelectedRows().empty());
}

// The adapter over the plug-in's manager: files, selection, per-controller
// defaults, non-exclusive assignments and the configuration each
// notification concerns, with their failures reported.
class RealManagerAdapterTest : public ::testing::Test, protected IMidiLearnListener
{
protected:
    RealManagerAdapterTest()
    {
        const char* tmp = std::getenv("KYV_TEST_TMP");
        mDir = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "midilearn_adapter";
        // The folder has a fixed name, so files of an earlier run may still be there. Removing it
        // first keeps them from being read as the user's configurations.
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir);
        mAdapter.AddListener(this);
    }
    // Runs while mAdapter still exists, because members are destroyed after the destructor body.
    // The adapter thus never holds a listener that is partly destroyed.
    ~RealManagerAdapterTest() override { mAdapter.RemoveListener(this); }
    void UseFiles(const std::filesystem::path& inFolder)
    {
        mConfigs.SetFilePaths("", (inFolder / "plugin.prefmidi.xml").string(),
                              (inFolder / "controllers.prefmidi.xml").string());
    }
    // A modified user configuration "Mine" with controller 7 on channel 1 for parameter 42.
    void EditMine()
    {
        MidiConfig mine;
        mine.SetName("Mine");
        mine.mReadOnly = false;
        // The configuration is added and selected before the assignment is made, so that the
        // assignment counts as an edit of "Mine". Assigning first would change whatever was
        // selected before.
        mConfigs.AddMidiConfig(mine);
        mConfigs.SetCurrentMidiConfigName(MidiConfigKey{"Mine", false});
        ASSERT_TRUE(mAdapter.SetMIDICCAssigned(42, 7, 0, false, true));
    }
    void OnMidiAssignmentChanged(int inParamId, int inController, int inChannel, float, float, bool inFallback) override
    {
        // The last word says which configuration the notification concerns. The range ends are
        // left out of the line, and the range line below also leaves out the channel.
        mEvents.push_back("assign " + std::to_string(inParamId) + " " + std::to_string(inController) + "/" +
                          std::to_string(inChannel) + (inFallback ? " fallback" : " current"));
    }
    void OnMidiAssignmentRangeChanged(int inController, int, float, float, bool inFallback) override
    {
        mEvents.push_back("range " + std::to_string(inController) + (inFallback ? " fallback" : " current"));
    }
    void OnFallbackMidiConfigChanged() override { mEvents.push_back("fallback selected"); }

    std::filesystem::path mDir;
    BasicMidiAssignmentManager mConfigs;
    MidiLearn::MidiConfigManagerAdapter mAdapter{mConfigs};
    std::vector<std::string> mEvents;
};

TEST_F(RealManagerAdapterTest, SavesExportsAndImportsThroughTheManagerAndReportsFailures)
{
    EditMine();
    // A folder that cannot exist: a regular file stands in the way.
    std::ofstream(mDir / "blocker") << "x";
    // A path below a regular file can be neither created nor written, whatever rights the test
    // runs with. Each operation has to report the failure through its result: false for saving and
    // exporting, an empty name for importing.
    UseFiles(mDir / "blocker" / "tmp");
    EXPECT_FALSE(mAdapter.SaveCurrentMidiConfig());
    EXPECT_FALSE(mAdapter.SaveAllMIDIConfigs());
    EXPECT_FALSE(mAdapter.ExportCurrentMIDIConfigOnFile((mDir / "blocker" / "out.kmidi").string(), "Out"));
    EXPECT_EQ(mAdapter.ImportMIDIConfigFromFile((mDir / "missing.kmidi").string()), "");

    // Same adapter, same edits, now with a folder that can be written. Success here shows that the
    // failed attempts did not lose the configuration.
    UseFiles(mDir);
    EXPECT_TRUE(mAdapter.SaveCurrentMidiConfig());
    EXPECT_TRUE(mAdapter.SaveAllMIDIConfigs());
    EXPECT_TRUE(std::filesystem::exists(mDir / "plugin.prefmidi.xml"));
    const std::string exported = (mDir / "Mine.kmidi").string();
    ASSERT_TRUE(mAdapter.ExportCurrentMIDIConfigOnFile(exported, "Mine"));
    // Imported under a name in use, it comes in beside the original.
    EXPECT_EQ(mAdapter.ImportMIDIConfigFromFile(exported), "Mine_1");
    EXPECT_TRUE(mAdapter.MidiConfigExists({"Mine_1", false}));
    // Looks into the imported copy itself: controller 7 on channel index 0 must lead to parameter
    // 42 again, so the content has survived the file and not just the name.
    EXPECT_EQ(mConfigs.GetMidiConfig(MidiConfigKey{"Mine_1", false}).FindAssignment(7, 0), 42);
}

TEST_F(RealManagerAdapterTest, SaveAsKeepsTheEditsWhenTheUserFileSelectsItsDefault)
{
    UseFiles(mDir);
    // The file is written before anything is saved and names "Other" as its default. Storing under
    // a new name reads this file again, and taking over its default at that point would replace
    // the edited configuration by an empty one.
    std::ofstream(mDir / "plugin.prefmidi.xml")
        << R"(<?xml version="1.0"?><rootnode><midiconfig name="Other" readonly="0"/>)"
           R"(<defaultmidiconfig name="Other" factory="0"/></rootnode>)";
    EditMine();
    mAdapter.StoreCurrentMidiConfigAs("Kept");
    EXPECT_EQ(mAdapter.GetCurrentMidiConfigName(), "Kept");
    EXPECT_EQ(mConfigs.GetCurrentConfig().FindAssignment(7, 0), 42);
    EXPECT_TRUE(mAdapter.MidiConfigExists({"Other", false})) << "the user file was read again";
    // The name field's 127 bytes end between two letters, so the user file
    // gets valid UTF-8 (a name cut inside a letter no longer reads back).
    std::string accented;
    // 100 letters of two bytes each make 200 bytes. The limit of 127 bytes falls inside the 64th
    // letter, so 63 whole letters, 126 bytes, have to remain.
    for (int i = 0; i < 100; ++i)
        accented += "\xc3\xa9";
    mAdapter.StoreCurrentMidiConfigAs(accented);
    EXPECT_EQ(mAdapter.GetCurrentMidiConfigName(), accented.substr(0, 126));
    ASSERT_TRUE(mAdapter.SaveAllMIDIConfigs());
    // Reading the file again is the real test of the cut: a name ending in half a letter would
    // make the XML invalid.
    mAdapter.LoadUserMIDIConfigs();
    EXPECT_TRUE(mAdapter.MidiConfigExists({accented.substr(0, 126), false})) << "read back from the user file";
}

TEST_F(RealManagerAdapterTest, FallbackDefaultsNonExclusiveAndNotificationFlagsComeFromTheManager)
{
    MidiConfig pads;
    pads.SetName("Pads");
    pads.mFactory = true;
    mConfigs.AddOrReplaceMidiConfig(pads.GetKey(), pads, true);
    mAdapter.SetCurrentFallbackMidiConfigName("Pads");
    EXPECT_EQ(mAdapter.GetCurrentFallbackMidiConfigName(), "Pads");
    ASSERT_TRUE(mAdapter.SetMIDICCAssigned(5, 20, 3, true, false));
    EXPECT_EQ(mAdapter.GetEntry(20, 3, true).mParamId, 5);
    mAdapter.SetAssignmentRange(0.25f, 0.75f, 20, 3, true);
    // Checked before EditMine is called, since that adds events of its own. The three lines show
    // that selection, assignment and range are all reported for the fallback configuration and
    // none for the current one.
    EXPECT_EQ(mEvents, (std::vector<std::string>{"fallback selected", "assign 5 20/3 fallback", "range 20 fallback"}));

    // Per-controller defaults live in the manager, which selects them.
    const char* const knobs = MidiConfigManager::kControllerNames[1];
    EXPECT_EQ(mAdapter.GetControllerFamilyName(knobs), "Generic");
    EditMine();
    // "Mine" was edited after it was added; this puts the edited version into the list before it
    // is made a default.
    mConfigs.StoreCurrentMidiConfigInList(false);
    mAdapter.SetDefaultConfigForController(knobs, "Mine");
    EXPECT_EQ(mConfigs.GetDefaultConfigForController(1), "Mine");
    EXPECT_EQ(mAdapter.GetDefaultConfigForController(knobs), "Mine");
    // Moves the selection away first. Otherwise "Mine" would still be current and the next call
    // could do nothing without being noticed.
    mConfigs.SetCurrentMidiConfigName(MidiConfigKey{"Empty", true});
    mAdapter.SelectMidiConfigForController(knobs);
    EXPECT_EQ(mAdapter.GetCurrentMidiConfigName(), "Mine");

    // A non-exclusive assignment survives a second controller and is told apart.
    mConfigs.SetAssignmentNonExclusive(true, 7, 0, false);
    ASSERT_TRUE(mAdapter.SetMIDICCAssigned(42, 9, 0, false, true));
    EXPECT_EQ(mAdapter.GetParamAssignments(42, false, false).size(), 2u);
    // With the last argument set, just the non-exclusive assignments are returned, as pairs of
    // controller and channel.
    EXPECT_EQ(mAdapter.GetParamAssignments(42, false, true), (std::vector<std::pair<int, int>>{{7, 0}}));
}

// -- Configuration toolbar -----------------------------------------------------------------------

const std::string kToolbarGui =
    R"(<toolbar_midiconfig title="T" x="0" y="0" w="200" h="20" extension="kmidi">
         <button title="Toolbar_MidiConfig_MidiMenu" x="0" y="0" w="20" h="20"/>
         <smartcomponent title="Toolbar_MidiConfig_ConfigName" x="30" y="0" w="150" h="20"/>
       </toolbar_midiconfig>
       <smartcomponent title="MidiSavePopup" x="0" y="30" w="200" h="100" visible="0">
         <smartcomponent title="MidiConfig_Save Title" x="0" y="0" w="200" h="20" text="Save MIDI config"/>
         <smartcomponent title="Save MidiConfig Name Label" x="0" y="20" w="200" h="20" text=""/>
         <textbox title="Save MidiConfig Name Editor" editable="1" x="0" y="40" w="200" h="20"/>
         <button title="MidiConfig Save Buttons Ok" x="0" y="70" w="40" h="20"/>
         <button title="MidiConfig Save Buttons Cancel" x="50" y="70" w="40" h="20"/>
         <button title="MidiConfig Save Buttons Discard" x="100" y="70" w="40" h="20"/>
       </smartcomponent>
       <message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
    kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)";

// Builds the configuration toolbar with the popups it depends on and watches it from three sides:
// the menus it opens, the manager's journal, and the change records it publishes through the
// model. mRecords holds each record as "parameter/controller/channel".
class ToolbarTest : public MidiLearnWidgetTest
{
protected:
    ToolbarTest()
    {
        // The parameter has to be as large as one record, because the listener below copies that
        // many bytes out of its data.
        mModel.SetDataSize(mManager.mChangedParamId, sizeof(MidiAssignmentChangeRecord));
        // The listener hears the changes of the whole model, so other ids are dropped first. The
        // record arrives as plain bytes and is copied into a real object with memcpy, since a byte
        // buffer may not simply be read as a struct.
        mModel.AddChangeListener([this](int inId, float) {
            if (inId != mManager.mChangedParamId)
                return;
            const std::vector<std::uint8_t> data = mModel.GetData(inId);
            MidiAssignmentChangeRecord record;
            std::memcpy(&record, data.data(), sizeof(record));
            mRecords.push_back(std::to_string(record.mParamId) + "/" + std::to_string(record.mController) + "/" +
                               std::to_string(record.mChannel));
        });
        // Four factory configurations and "Keys" as the controller's family. "Other" is neither
        // Generic, Empty nor the family, so it serves as the one the menu has to leave out.
        mManager.mConfigs = {{"Empty", true, {}}, {"Generic", true, {}}, {"Keys", true, {}}, {"Other", true, {}}};
        mManager.mFamily = "Keys";
        mManager.mCurrent = {"Generic", true, {}};
        mManager.mFallback.mName = "Generic MIDI Controller";
    }
    // The chooser provider is static and outlives the toolbar. The one set by a test captures that
    // test's local variables, so it must not stay installed.
    ~ToolbarTest() override { VorlakeToolbarMidiConfig::SetFileChooserProvider(nullptr); }
    VorlakeToolbarMidiConfig& BuildToolbar()
    {
        EXPECT_TRUE(Build(kToolbarGui)) << Error();
        return Get<VorlakeToolbarMidiConfig>("T");
    }
    std::vector<std::string> OpenMenu(VorlakeToolbarMidiConfig& ioToolbar, int inAnswer = 0)
    {
        // Cleared so that front() is the menu opened here. With the default answer 0 the menu is
        // just read and nothing is chosen; if no menu opens, the result is empty and the
        // comparison in the test fails.
        mMenus.clear();
        AnswerMenus({inAnswer});
        ioToolbar.ShowConfigMenu();
        return mMenus.empty() ? std::vector<std::string>{} : mMenus.front();
    }
    MessagePopup& Popup() { return Get<MessagePopup>("MessagePopup"); }
    SmartComponent& SavePopup() { return Get<SmartComponent>("MidiSavePopup"); }
    TextBox& NameEditor() { return Get<TextBox>("Save MidiConfig Name Editor"); }
    std::vector<std::string> mRecords;
};

// The menu items after the header, without the configuration sections.
std::vector<std::string> Commands(const std::vector<std::string>& inItems)
{
    // Item 0 is the header and items 1 to 7 are the commands, so the range ends before index 8,
    // where the configurations start. The list must hold at least eight items.
    return std::vector<std::string>(inItems.begin() + 1, inItems.begin() + 8);
}

TEST_F(ToolbarTest, MenuItemsFollowTheKindOfTheCurrentConfiguration)
{
    // What a configuration allows that is not a stored user one: it can be saved under another
    // name, exported, or joined by an import. The order is also that of the item ids, counted from
    // 1, which other tests use as answers.
    const std::vector<std::string> locked = {"Save Current Config As... ",
                                             "Save Current Config(off)",
                                             "Delete Current Config(off)",
                                             "Set User Config As Default(off)",
                                             "Reset Factory Default Config(off)",
                                             "Import Config",
                                             "Export Current Config"};
    auto& toolbar = BuildToolbar();
    // A factory configuration, modified or not, cannot be saved or deleted as such.
    mManager.mModified = true;
    const std::vector<std::string> items = OpenMenu(toolbar);
    EXPECT_EQ(items.at(0), "MIDI Controller Configs");
    EXPECT_EQ(Commands(items), locked);
    // Only Generic, Empty and the controller's family; the family is the default.
    EXPECT_EQ(std::vector<std::string>(items.begin() + 8, items.end()),
              (std::vector<std::string>{"Factory", "Empty", "Generic[x]", "Keys (default)"}))
        << "no User header without user configurations";

    // A user configuration never stored behaves the same.
    mManager.mCurrent = {"Fresh", false, {}};
    EXPECT_EQ(Commands(OpenMenu(toolbar)), locked);

    // A stored, modified user configuration; a factory one of the same name is not ticked.
    mManager.mConfigs.push_back({"Generic", false, {}});
    mManager.mConfigs.push_back({"Live", false, {}});
    // A default chosen by the user takes the place of the family: "(default)" moves from "Keys" to
    // "Live".
    mManager.mDefaults["Generic MIDI Controller"] = "Live";
    mManager.mCurrent = {"Generic", false, {}};
    mManager.mModified = true;
    const std::vector<std::string> user = OpenMenu(toolbar);
    EXPECT_EQ(Commands(user),
              (std::vector<std::string>{"Save Current Config As... ", "Save Current Config", "Delete Current Config",
                                        "Set User Config As Default", "Reset Factory Default Config", "Import Config",
                                        "Export Current Config"}));
    EXPECT_EQ(
        std::vector<std::string>(user.begin() + 8, user.end()),
        (std::vector<std::string>{"Factory", "Empty", "Generic", "Keys", "User", "Generic[x]", "Live (default)"}));
}

// The popups and texts the toolbar watches only for their deletion: a click
// on them is ordinary and writes no internal error.
TEST_F(ToolbarTest, ClicksOnThePopupsItOnlyWatchesAreNoErrors)
{
    BuildToolbar();
    for (const char* name : {"MidiSavePopup", "MidiConfig_Save Title", "Save MidiConfig Name Label",
                             "Save MidiConfig Name Editor", "MessagePopup"})
    {
        SCOPED_TRACE(name);
        // One capture for each component, so a failure points to the component named by the trace.
        xmltest::LogCapture log;
        auto& component = Get<SmartComponent>(name);
        component.mouseDown(MouseAt(component, 5, 5));
        component.mouseUp(MouseAt(component, 5, 5));
        EXPECT_FALSE(log.Contains("assert fail")) << log.All();
    }
}

TEST_F(ToolbarTest, SaveAsAsksBeforeOverwritingAndRefusesAnEmptyName)
{
    mManager.mConfigs.push_back({"Live", false, {}});
    auto& toolbar = BuildToolbar();
    // Three ways through the name entry, one after the other: an empty name, a name in use, and
    // names that are too long. The popup has to stay open until a name is really accepted.
    toolbar.OpenSaveAsPopup();
    EXPECT_TRUE(SavePopup().isVisible());
    EXPECT_EQ(NameEditor().GetEditor().getText(), "Generic") << "the current name to start from";

    NameEditor().GetEditor().setText("", false);
    toolbar.ValidateSaveName();
    EXPECT_EQ(Get<SmartComponent>("Save MidiConfig Name Label").GetText(), "Please enter a name for this config");
    EXPECT_TRUE(SavePopup().isVisible());

    NameEditor().GetEditor().setText("Live", false);
    toolbar.ValidateSaveName();
    ASSERT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetTitleText(), "Save Current Config As... ");
    EXPECT_EQ(Popup().GetMessageText(), "This config name is already in use. Overwrite ?");
    EXPECT_EQ(Popup().GetButtonText(0), "Overwrite");
    // Button 1 is "Cancel" and button 0 "Overwrite". After cancelling, the typed name is still in
    // the editor, so validating again leads straight back to the same question.
    Popup().ClickButton(1);
    EXPECT_TRUE(SavePopup().isVisible()) << "Cancel keeps the name entry open";
    // Counting the journal lines shows that nothing was stored by asking. After "Overwrite" the
    // count has to be exactly 1.
    EXPECT_EQ(std::count(mManager.mJournal.begin(), mManager.mJournal.end(), "store Live"), 0);

    toolbar.ValidateSaveName();
    Popup().ClickButton(0);
    EXPECT_FALSE(SavePopup().isVisible());
    EXPECT_EQ(std::count(mManager.mJournal.begin(), mManager.mJournal.end(), "store Live"), 1);
    EXPECT_EQ(Get<SmartComponent>("Toolbar_MidiConfig_ConfigName").GetText(), "Live");
    // Saving changes the current configuration; the fallback one keeps its name.
    EXPECT_EQ(mManager.GetCurrentFallbackMidiConfigName(), "Generic MIDI Controller");

    // A long name is cut to 127 characters.
    toolbar.OpenSaveAsPopup();
    NameEditor().GetEditor().setText(juce::String::repeatedString("n", 140), false);
    toolbar.ValidateSaveName();
    EXPECT_EQ(mManager.GetCurrentMidiConfigName().size(), 127u);
    // The 127 bytes end between two letters: 63 two-byte letters, not 63
    // and a half.
    toolbar.OpenSaveAsPopup();
    NameEditor().GetEditor().setText(juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 140), false);
    toolbar.ValidateSaveName();
    // 140 letters of two bytes are cut to 63 letters, 126 bytes. The limit counts bytes, so the
    // number of letters that fit depends on the name.
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(),
              juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 63));
}

TEST_F(ToolbarTest, SaveFailuresAfterSavingOrSettingTheDefaultAreReported)
{
    mManager.mConfigs.push_back({"Live", false, {}});
    mManager.mCurrent = {"Live", false, {}};
    auto& toolbar = BuildToolbar();
    // The manager now reports each attempt to save as failed. The toolbar has to tell the user in
    // the popup and write the same message to the log.
    mManager.mSaves = false;
    // Save Current Config (its "*" goes even when the file is not written),
    // Set User Config As Default, then Reset Factory Default Config.
    for (const int item : {2, 4, 5})
    {
        xmltest::LogCapture log;
        CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
        // Set again for every item, because saving clears the mark even when the file could not be
        // written.
        mManager.mModified = true;
        OpenMenu(toolbar, item);
        EXPECT_TRUE(log.Contains("Cannot save MIDI configs")) << item;
        EXPECT_TRUE(Popup().isVisible()) << item;
        EXPECT_EQ(Popup().GetMessageText(), "Cannot save MIDI configs");
        Popup().ClickButton(0);
    }
    // Item 4 made "Live" the default and item 5 removed it again. The change in memory is made
    // although the file was not written either time.
    EXPECT_EQ(mManager.GetDefaultConfigForController("Generic MIDI Controller"), "");
}

TEST_F(ToolbarTest, UnsavedChangesAskFirstAndDiscardChoosesAfterTheClick)
{
    mManager.mConfigs.push_back({"Live", false, {}});
    auto& toolbar = BuildToolbar();
    mManager.mModified = true;
    // Configuration items have ids from 100 on, counted in menu order: Empty, Generic, Keys, Live.
    // "Other" is not offered and takes no number.
    const auto userItem = [&] {
        // The first configuration item of the menu is "Empty"; "Live" is the fourth.
        return 100 + 3;
    };
    struct Case
    {
        int mButton;
        bool mSelected;
        bool mSaveOpen;
    };
    // Button 2 cancels, button 0 opens the name entry, and button 1 discards the changes and
    // selects "Live". Neither of the first two may select anything.
    for (const Case& c : std::vector<Case>{{2, false, false}, {0, false, true}, {1, true, false}})
    {
        mManager.mJournal.clear();
        SavePopup().setVisible(false);
        OpenMenu(toolbar, userItem());
        ASSERT_TRUE(Popup().isVisible()) << c.mButton;
        EXPECT_EQ(Popup().GetMessageText(), "Unsaved changes on the current MIDI config will be lost. Would you like "
                                            "to save your current MIDI config?");
        Popup().ClickButton(c.mButton);
        // The choice is posted and not made inside the click, so the journal has to be empty until
        // the posted messages have been run on the next line.
        EXPECT_TRUE(mManager.mJournal.empty()) << "nothing chosen inside the click";
        testsupport::PumpPosted();
        const bool selected = std::find(mManager.mJournal.begin(), mManager.mJournal.end(), "select Live user") !=
                              mManager.mJournal.end();
        EXPECT_EQ(selected, c.mSelected) << c.mButton;
        EXPECT_EQ(SavePopup().isVisible(), c.mSaveOpen) << c.mButton;
        // Restores the starting point, since discarding has made "Live" current and without
        // changes. The next round would otherwise not be asked about unsaved changes.
        mManager.mCurrent = {"Generic", true, {}};
        mManager.mModified = true;
    }
}

TEST_F(ToolbarTest, SelectingWithdrawsThenPublishesTheAssignments)
{
    // Entries are keyed by channel and controller, in that order, while the records read
    // parameter, controller, channel. The key {0, 7} therefore becomes "/7/0".
    mManager.mCurrent.mEntries[{0, 7}] = Entry{Id("Cutoff")};
    Config live{"Live", false, {}};
    live.mEntries[{2, 9}] = Entry{Id("Reso")};
    mManager.mConfigs.push_back(live);
    auto& toolbar = BuildToolbar();
    const std::string cutoff = std::to_string(Id("Cutoff"));
    const std::string reso = std::to_string(Id("Reso"));
    EXPECT_EQ(mRecords, std::vector<std::string>{cutoff + "/7/0"}) << "published once the GUI is loaded";
    mRecords.clear();
    toolbar.SelectConfig({"Live", false});
    // The order protects whoever reads the records: the old assignment is withdrawn with
    // controller -1, a record without any parameter follows, and then the new one is announced.
    // Announcing first would let the withdrawal undo an assignment just made.
    EXPECT_EQ(mRecords, (std::vector<std::string>{cutoff + "/-1/0", "-1/-1/-1", reso + "/9/2"}));
    EXPECT_EQ(Get<SmartComponent>("Toolbar_MidiConfig_ConfigName").GetText(), "Live");
    mManager.mModified = true;
    toolbar.UpdateConfigNameLabel();
    // The star marks unsaved changes. The flag was set directly in the manager, so the label has
    // to be refreshed by hand.
    EXPECT_EQ(Get<SmartComponent>("Toolbar_MidiConfig_ConfigName").GetText(), "Live*");
}

// The maker's compact controller models have no faders: a fallback
// configuration of one of them asks the GUI to hide the fader rows.
TEST_F(ToolbarTest, TheFadersHideForTheCompactControllers)
{
    auto& toolbar = BuildToolbar();
    std::vector<int> shown;
    RegistryEntry entry;
    // The signal is found by its name and comes back as an untyped value. The cast must name
    // exactly the signal type that was registered; another type makes any_cast throw.
    ASSERT_TRUE(toolbar.GetSignal("ShowHideFader", entry));
    // The connection ends with the test, before the vector its handler writes to is destroyed.
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([&](int inShown) { shown.push_back(inShown); });
    for (const char* name : {"Pelto", "Orvex Mk2", "Pelto Mini", "Generic MIDI Controller"})
    {
        mManager.mFallback.mName = name;
        toolbar.OnFallbackMidiConfigChanged();
    }
    // One call for each notification, with 0 to hide and 1 to show. The names alternate between
    // the two kinds, so a signal sent only on the first change or with a fixed value would not
    // give this sequence.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(ToolbarTest, ImportAndExportGoThroughTheChooserWithTheExtension)
{
    auto& toolbar = BuildToolbar();
    std::vector<std::string> asked;
    // Without a value the chooser counts as closed by the user. The provider reads the variable at
    // each call, so the test can change the answer without installing a new provider.
    std::optional<std::string> answer;
    VorlakeToolbarMidiConfig::SetFileChooserProvider(
        [&](const std::string& inTitle, const std::string& inPattern, const std::string& inInitial, bool inSave) {
            // One line holds title, pattern, proposed file name and direction. Just the file name
            // is kept from the initial path, so the line does not depend on the machine's folders.
            asked.push_back(inTitle + "|" + inPattern + "|" + juce::File(inInitial).getFileName().toStdString() +
                            (inSave ? "|save" : "|open"));
            return answer;
        });
    toolbar.ImportConfig();
    EXPECT_EQ(asked.back(), "Import MIDI Configuration File |*.kmidi||open");
    // rfind with position 0 tests whether the line begins with the word. A count of 0 shows that a
    // closed chooser does not reach the manager at all.
    EXPECT_EQ(std::count_if(mManager.mJournal.begin(), mManager.mJournal.end(),
                            [](const std::string& inLine) { return inLine.rfind("import", 0) == 0; }),
              0)
        << "closed without a choice";
    answer = (mFolder / "in.kmidi").string();
    mManager.mImportName = "Imported";
    toolbar.ImportConfig();
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Imported");

    // Exporting onto an existing file replaces it; an export that fails
    // leaves the file the user had.
    const auto target = mFolder / "out.kmidi";
    // Reads the file afresh at each call, so the same check can be used before and after an
    // export.
    const auto contents = [&target] {
        std::ifstream in(target);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(target) << "old";
    // A file of the name the export moves the old one to is the user's too.
    std::ofstream(mFolder / "out.kmidi.previous") << "mine";
    answer = target.string();
    mManager.mExportFails = true;
    toolbar.ExportCurrentConfig();
    EXPECT_EQ(asked.back(), "Export MIDI Configuration|*.kmidi|Imported.kmidi|save");
    // The name passed on with the path is the file name without its extension, here "out", and not
    // the name of the current configuration, "Imported".
    EXPECT_EQ(mManager.mJournal.back(), "export " + target.string() + " out");
    EXPECT_EQ(contents(), "old");
    mManager.mExportFails = false;
    toolbar.ExportCurrentConfig();
    EXPECT_EQ(contents(), "exported out");
    std::ifstream previous(mFolder / "out.kmidi.previous");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(previous), {}), "mine");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mFolder))
        files += entry.path().filename().string().rfind("out.kmidi", 0) == 0 ? 1 : 0;
    // The two files are the export and the user's own ".previous" file. A third would be a
    // leftover of the replacement; if there were fewer, one of the user's files would be gone.
    EXPECT_EQ(files, 2u) << "no copy of the old file is left behind";
}

TEST_F(ToolbarTest, TheToolbarNeedsTheSaveAndMessagePopups)
{
    EXPECT_FALSE(Build(R"(<toolbar_midiconfig title="T" x="0" y="0" w="200" h="20"/>)"));
    // The save popup is the first one missed, so it is the one the error names.
    EXPECT_NE(Error().find("Mandatory component MidiSavePopup not found"), std::string::npos) << Error();
}

// The controller box lists the generic controller and the hardware models of
// the manager's table first, in table order, then every other item; a model
// the box does not offer is a build error naming it.
TEST_F(ToolbarTest, ControllerBoxListsTheTableModelsFirstAndEveryOtherItemAfter)
{
    std::vector<std::string> items;
    // The table is offered in reverse, with a foreign name put in at index 3, so that item order
    // and table order differ everywhere. A box that simply kept the item order would fail at once.
    for (std::size_t i = MidiConfigManager::kControllerNames.size(); i-- > 0;)
        items.push_back(MidiConfigManager::kControllerNames[i]);
    items.insert(items.begin() + 3, "Someone Else's Keyboard");
    mModel.Add({"ML Controller", "ML Controller", items, 0.0f, 0.0f});
    ASSERT_TRUE(Build(std::string(kToolbarGui) +
                      R"(<combobox title="Midi_Settings_Select_MidiController" x="0" y="140" w="200" h="20"
                                   param="ML Controller"/>)"))
        << Error();
    auto& box = Get<Combobox>("Midi_Settings_Select_MidiController");
    std::vector<std::string> shown;
    for (std::uint32_t i = 0; i < items.size(); ++i)
        shown.push_back(box.GetItemText(i));
    // The front part consists of table entry 0 and entries 5 to 13, in table order. Entries 1 to 4
    // and those after 13 are not in it and must come later, in the order of the items.
    std::vector<std::string> expected = {MidiConfigManager::kControllerNames[0]};
    for (std::size_t i = 5; i <= 13; ++i)
        expected.push_back(MidiConfigManager::kControllerNames[i]);
    // The rest in item order (the table reversed, the foreign name at 3).
    for (const char* rest : {"Pelto Mini", "Pelto 61", "Someone Else's Keyboard", "Tavrin 3 49", "Tavrin 3 25",
                             "Generic 9 Knobs + 9 Faders", "Generic 9 Knobs"})
        expected.push_back(rest);
    EXPECT_EQ(shown, expected);

    // A box with just two of the models. The error has to name the first model it misses, so that
    // the faulty list can be found from the message.
    mModel.Add({"ML Few", "ML Few", {"Generic MIDI Controller", "Pelto"}, 0.0f, 0.0f});
    EXPECT_FALSE(Build(std::string(kToolbarGui) +
                       R"(<combobox title="Midi_Settings_Select_MidiController" x="0" y="140" w="200" h="20"
                                    param="ML Few"/>)"));
    const std::string missing = "The MIDI Controller expected name Tavrin 3 61 defined in MidiAssignmentManager has "
                                "not been found on controllers.pref.xml";
    EXPECT_NE(Error().find(missing), std::string::npos) << Error();
    // The error is located at the step that builds the order.
    try
    {
        // Calls the ordering step directly, because the failed build above reports its error as
        // text while the exception also carries its position. Should the call return, ADD_FAILURE
        // on the next line fails the test.
        VorlakeToolbarMidiConfig::ControllerDisplayOrder({"Generic MIDI Controller", "Pelto"});
        ADD_FAILURE() << "a missing model is an error";
    }
    catch (const Vorlake::CException& error)
    {
        EXPECT_EQ(error.GetText(), missing);
        // rfind with position 0 compares the beginning only. What follows the colon is left open,
        // so the check does not depend on the exact place within the named function.
        EXPECT_EQ(
            error.GetPosition().rfind("Vorlake::JuceVorlakeLib::VorlakeToolbarMidiConfig::InitAfterAllGUILoaded:", 0),
            0u)
            << error.GetPosition();
    }
}

} // namespace
