// The sequencer and small editors built from GUI XML against a parameter
// model: the step sequencer's strokes, checks and grid; the rhythm pattern
// over toggle buttons; slot reordering and its stored order; the custom
// shape, the comb response, the value cursor and the rich text layout.
#include "WidgetTestSupport.h"

#include "widgets/filterScreen/CombFilterScreen.h"
#include "widgets/sequencer/CustomShapedComponent.h"
#include "widgets/sequencer/DraggableSlotContainer.h"
#include "widgets/sequencer/RhythmicPatternEditor.h"
#include "widgets/sequencer/StepSequencer.h"
#include "widgets/sequencer/TextLayout.h"
#include "widgets/sequencer/ValueCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using namespace widgettest;
using sctest::CallSlot;
using Vorlake::MappingTools::kMappingLinear;
using Vorlake::MappingTools::ParamMapping;

// Builds a left-button event whose press position is given apart from its current position, so a
// handler sees a real drag. An event at (60, 75) with the press at (10, 25) reads as a move of 50
// px right and 50 px down. Both positions are in the coordinates of inComponent.
juce::MouseEvent Left(juce::Component& inComponent, float inX, float inY, float inDownX, float inDownY)
{
    return MouseEventAt(inComponent, inX, inY, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), inDownX,
                        inDownY);
}

// Shared base of the fixtures below. The helpers take parameter names and look the id up in the
// model at each call, so a parameter has to be added in the fixture's constructor or in the test
// before a helper names it.
class SequencerWidgetTest : public WidgetBuildTest
{
protected:
    int Id(const char* inName) const { return mModel.FindId(inName); }
    // Values are normalised to 0..1. For a parameter with n choices, choice i sits at i / (n - 1),
    // so the second of four choices is 1/3 and the last one is 1.
    void Set(const char* inName, float inValue) { mModel.SetValue(Id(inName), inValue, true); }
    void SetBlock(const char* inName, const std::vector<std::uint8_t>& inBytes)
    {
        mModel.SetData(Id(inName), inBytes.data(), inBytes.size(), true);
    }
    std::vector<std::uint8_t> Block(const char* inName) { return mModel.GetData(Id(inName)); }
    // ASSERT_TRUE can stand only in a function that returns nothing, hence the void result. On a
    // failed build it leaves this helper and not the test body that called it, so the test is
    // marked as failed but runs on.
    void BuildOrFail(const std::string& inXml) { ASSERT_TRUE(Build(inXml)) << Error(); }
};

// -- Step sequencer -----------------------------------------------------------------------------------

class StepSequencerTest : public SequencerWidgetTest
{
protected:
    // The empty choice lists make these continuous parameters. S0 to S3 are the step values, and
    // the L and A names serve as link and accent ids in the tests that leave those blocks switched
    // on.
    StepSequencerTest()
    {
        for (const char* name : {"Len", "Pos", "S0", "S1", "S2", "S3", "L0", "L1", "L2", "L3", "A0", "A1", "A2", "A3"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        // At 1 every step is active, so a test that says nothing about the length works on all
        // four steps. Tests of the shading or the shift lower it themselves.
        Set("Len", 1.0f);
    }
    // Four steps of 25 px at x 0, 25, 50, 75 in a 100 x 100 sequencer.
    static std::string Steps(int inCount)
    {
        std::string steps;
        // The divisor is at least 4, so two steps are still 25 px wide and fill the left half.
        // Fifteen steps get 100 / 15 = 6 px each by integer division. There are just four step
        // parameters, so step i binds to S(i % 4) and larger counts share them.
        const int w = 100 / std::max(inCount, 4);
        for (int i = 0; i < inCount; ++i)
            steps += "<softbar title=\"Step" + std::to_string(i) + "\" x=\"" + std::to_string(w * i) +
                     "\" y=\"0\" w=\"" + std::to_string(w) + "\" h=\"100\" param=\"S" + std::to_string(i % 4) + "\"/>";
        return steps;
    }
    static std::string Sequencer(const std::string& inAttributes, const std::string& inParams, int inSteps)
    {
        return R"(<step-sequencer title="Seq" x="0" y="0" w="100" h="100" )" + inAttributes + ">" + inParams +
               Steps(inSteps) + "</step-sequencer>";
    }
    // These entries carry no title, so their order tells them apart: the length, the playing
    // position, then the link ids and after them the accent ids. Changing the order in a test
    // changes which role a parameter plays.
    static std::string Params(std::initializer_list<const char*> inNames)
    {
        std::string params;
        for (const char* name : inNames)
            params += std::string("<multiple_params param=\"") + name + "\"/>";
        return params;
    }
    // Builds four steps with links and accents off, which brings the needed ids down to the length
    // and the position. It returns a reference, so it has to use EXPECT_TRUE. A failed build is
    // reported and the lookup below still runs.
    StepSequencer& Plain(const std::string& inAttributes = {})
    {
        EXPECT_TRUE(Build(Sequencer(R"(max-step="4" link="0" accent="0" )" + inAttributes, Params({"Len", "Pos"}), 4)))
            << Error();
        return Get<StepSequencer>("Seq");
    }
    // A stroke from (inX0, inY0) to (inX1, inY1), sequencer coordinates, pressed on step inStep.
    void Stroke(StepSequencer& ioSequencer, int inStep, float inX0, float inY0, float inX1, float inY1)
    {
        // The sequencer's handlers are called directly with the pressed step as the source of all
        // three events, the way a component that took the press keeps receiving the drag. The
        // step's own mouse handling does not run here.
        SmartComponent* step = ioSequencer.GetSteps()[static_cast<std::size_t>(inStep)];
        // Events are in the pressed step's coordinates, so its x is taken off. For step 3 at x 75,
        // a sequencer x of 80 becomes 5. For a press on step 0, a drag to 60 lies outside that 25
        // px wide step, and the sequencer has to find step 2 from it.
        const float sx = static_cast<float>(step->getX());
        ioSequencer.OnMouseDown(step, Left(*step, inX0 - sx, inY0, inX0 - sx, inY0));
        ioSequencer.OnMouseDrag(step, Left(*step, inX1 - sx, inY1, inX0 - sx, inY0));
        ioSequencer.OnMouseUp(step, Left(*step, inX1 - sx, inY1, inX0 - sx, inY0));
    }
};

TEST_F(StepSequencerTest, BuildChecksNameTheProblem)
{
    // Each entry breaks one rule and keeps the others, so that the message looked for is the one
    // reached. Leaving max-step out gives the same message as a value of 1.
    const struct
    {
        std::string mXml;
        const char* mMessage;
    } cases[] = {
        {Sequencer(R"(max-step="16" link="0" accent="0")", Params({"Len", "Pos"}), 15),
         "Incompatible number of steps and sliders in sequencer"},
        {Sequencer(R"(max-step="1" link="0" accent="0")", Params({"Len", "Pos"}), 1),
         "Invalid number of steps, must be at least 2"},
        {Sequencer(R"(link="0" accent="0")", Params({"Len", "Pos"}), 4), "Invalid number of steps, must be at least 2"},
        // Two steps with links and accents need 2 + 2 + 2 ids.
        {Sequencer(R"(max-step="2")", Params({"Len", "Pos", "L0", "L1", "A0"}), 2),
         "[StepSequencer] Not enough accent parameters given"},
        {Sequencer(R"(max-step="2")", Params({"Len", "Pos", "L0"}), 2),
         "[StepSequencer] Not enough link parameters given"},
        {Sequencer(R"(max-step="4" link="0" accent="0" horizontal-grid="0")", Params({"Len", "Pos"}), 4),
         "[StepSequencer] Seq: horizontal-grid must be at least 1"},
        {Sequencer(R"(max-step="4" link="0" accent="0" vertical-grid="0")", Params({"Len", "Pos"}), 4),
         "[StepSequencer] Seq: vertical-grid must be at least 1"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mMessage;
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
    // The same two steps build once all six ids are there, which shows that the two refusals above
    // came from the missing ids and not from the step count.
    EXPECT_TRUE(Build(Sequencer(R"(max-step="2")", Params({"Len", "Pos", "L0", "L1", "A0", "A1"}), 2))) << Error();
}

// A step count past 32 bits is checked whole: truncated it passed the id
// checks (2 steps' worth of ids) and then reserved billions of flag values.
TEST_F(StepSequencerTest, StepCountPast32BitsIsRefusedNotTruncated)
{
    // 4294967298 is 2^32 + 2 and 4294967300 is 2^32 + 4, so cut to 32 bits they would read as 2
    // and 4, which fit the ids and sliders given here. Links are checked before accents, so the
    // second entry turns links off to reach the accent check.
    const struct
    {
        std::string mXml;
        const char* mMessage;
    } cases[] = {
        {Sequencer(R"(max-step="4294967298")", Params({"Len", "Pos", "L0", "L1", "A0", "A1"}), 2),
         "[StepSequencer] Not enough link parameters given"},
        {Sequencer(R"(max-step="4294967298" link="0")", Params({"Len", "Pos", "A0", "A1"}), 2),
         "[StepSequencer] Not enough accent parameters given"},
        // Without flag blocks only the steps bound the count.
        {Sequencer(R"(max-step="4294967300" link="0" accent="0")", Params({"Len", "Pos"}), 4),
         "Incompatible number of steps and sliders in sequencer"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mMessage;
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

TEST_F(StepSequencerTest, SetToolPaintsCrossedStepsAndLineToolFillsSkippedOnes)
{
    // The height gives the value from the bottom up: in a 100 px high step, y 25 is 0.75 and y 75
    // is 0.25. The strokes in this test all use that scale, with a tolerance of 0.02 for pixel
    // rounding.
    StepSequencer& seq = Plain();
    std::vector<std::string> events;
    // The journal collects texts such as "begin S2", "S2=0.25" and "end S2" in the order the model
    // receives them. It has to be attached before the stroke.
    JournalEdits(mModel, events);
    // Press on step 0 at 3/4 height, jump straight to step 2 at 1/4 height.
    Stroke(seq, 0, 10.0f, 25.0f, 60.0f, 75.0f);
    const auto has = [&events](const std::string& inEvent) {
        return std::find(events.begin(), events.end(), inEvent) != events.end();
    };
    EXPECT_TRUE(has("begin S2") && has("end S2")) << "a crossed step's gesture is closed at the release";
    // A press on a real slider opens the gesture in the slider's own mouse code, which the stroke
    // helper bypasses. A "begin S0" in this journal would therefore come from the sequencer and
    // would mean a second opening in real use.
    EXPECT_FALSE(has("begin S0")) << "the pressed step opens its own";
    EXPECT_NEAR(Value("S0"), 0.75f, 0.02f);
    EXPECT_FLOAT_EQ(Value("S1"), 0.0f) << "a step skipped by a fast drag keeps its value";
    EXPECT_NEAR(Value("S2"), 0.25f, 0.02f);

    // Tool 1 draws a straight line between the two ends of a drag. It is chosen by calling the
    // named slot.
    CallSlot<void(int)>(seq, "SelectCurrentTool", 1);
    Stroke(seq, 0, 10.0f, 0.0f, 60.0f, 100.0f);
    EXPECT_NEAR(Value("S0"), 1.0f, 0.02f);
    // The line runs from 1 on step 0 to 0 on step 2. Step 1 is halfway between them, so it gets
    // 0.5 although no mouse event fell on it.
    EXPECT_NEAR(Value("S1"), 0.5f, 0.02f) << "interpolated";
    EXPECT_NEAR(Value("S2"), 0.0f, 0.02f);

    CallSlot<void(int)>(seq, "SelectCurrentTool", 5);
    // The tool chosen before stays in force, so a bad index can't leave the sequencer without a
    // tool.
    EXPECT_EQ(seq.GetTool(), 1) << "out-of-range tool ignored";
    CallSlot<void(int)>(seq, "SelectCurrentTool", 2);
    // The press is at the very top, where painting would write 1. Tool 2 ignores the height and
    // writes the reset value, so 0.5 tells the two apart.
    Stroke(seq, 3, 80.0f, 0.0f, 80.0f, 0.0f);
    EXPECT_NEAR(Value("S3"), 0.5f, 0.02f) << "reset value";
}

TEST_F(StepSequencerTest, TheLengthAtLoadIsTheOneTheParameterHolds)
{
    // Nothing changes after the build: the shading must already follow "Len".
    Set("Len", 2.0f / 3.0f); // 1 + 2/3 * 3 = 3 steps
    // The gradient is off and the axis colour fully transparent, and the step values are all 0.
    // What is left to make one step's pixels differ from another's is the shading of the inactive
    // steps.
    StepSequencer& seq = Plain(R"(min-step="1" draw-gradient="0" axis-color="00000000")");
    EXPECT_EQ(seq.GetActiveLength(), 3u);
    // With 25 px steps, x 10 falls in step 0, x 60 in step 2 and x 90 in step 3. Three active
    // steps are 0 to 2, so step 2 has to look like step 0 and step 3 must not.
    const juce::Image image = sctest::Paint(seq, "step_sequencer_length_at_load");
    EXPECT_EQ(image.getPixelAt(60, 50), image.getPixelAt(10, 50)) << "step 2 is active";
    EXPECT_NE(image.getPixelAt(90, 50), image.getPixelAt(10, 50)) << "step 3 is shaded";
}

TEST_F(StepSequencerTest, ShiftRotatesOnlyTheActiveSteps)
{
    StepSequencer& seq = Plain(R"(min-step="1")");
    // Four different values make each rotation visible: after a shift it can be told from the
    // value alone which step it came from.
    for (const auto& [name, v] : {std::pair{"S0", 0.1f}, {"S1", 0.2f}, {"S2", 0.3f}, {"S3", 0.4f}})
        Set(name, v);
    Set("Len", 2.0f / 3.0f); // 1 + 2/3 * 3 = 3 steps
    EXPECT_EQ(seq.GetActiveLength(), 3u);
    // The three active values 0.1, 0.2, 0.3 become 0.2, 0.3, 0.1: the first wraps round to the
    // last active step. If the rotation ran over all four steps, S2 would get 0.4 and S3 would get
    // 0.1.
    CallSlot<void()>(seq, "ShiftLeft");
    EXPECT_NEAR(Value("S0"), 0.2f, 0.01f);
    EXPECT_NEAR(Value("S1"), 0.3f, 0.01f);
    EXPECT_NEAR(Value("S2"), 0.1f, 0.01f);
    EXPECT_NEAR(Value("S3"), 0.4f, 0.01f) << "beyond the length";
    // With Len at 0 the length is min-step, here 1 + 0 * 3 = 1. Rotating a single step leaves it
    // where it is, so S0 keeps the 0.2 of the shift before.
    Set("Len", 0.0f);
    CallSlot<void()>(seq, "ShiftRight");
    EXPECT_NEAR(Value("S0"), 0.2f, 0.01f) << "one active step: nothing";
}

TEST_F(StepSequencerTest, GridOfManyDivisionsIsDrawnWithEmphasis)
{
    // 300 divisions: line counters must not wrap.
    StepSequencer& seq = Plain(R"(horizontal-grid="300" vertical-grid="260" grid-color="FFFF0000")");
    // Painting to the end is itself the check. Both 300 and 260 are above 255, so a line counter
    // of 8 bits would go back to 0 before it reached the limit and the loop would not finish.
    const juce::Image image = sctest::Paint(seq, "step_sequencer_grid");
    EXPECT_EQ(seq.GetHorizontalDivisions(), 300u);
    (void)image;
    EXPECT_EQ(seq.GetGridLineColour(8).getAlpha(), 255);
    EXPECT_EQ(seq.GetGridLineColour(9).getAlpha(), 89);
    EXPECT_EQ(seq.GetGridLineColour(296).getAlpha(), 255);

    // With 16 divisions the strong lines come closer together: 0, 4 and 16 keep full alpha, while
    // 1 and 6 are dimmed.
    StepSequencer& sixteen = Plain(R"(horizontal-grid="16" grid-color="FFFF0000")");
    for (const auto& [line, alpha] : {std::pair{0, 255}, {4, 255}, {16, 255}, {1, 89}, {6, 89}})
        EXPECT_EQ(sixteen.GetGridLineColour(static_cast<std::uint64_t>(line)).getAlpha(), alpha) << line;
    StepSequencer& eight = Plain(R"(horizontal-grid="8" grid-color="80FF0000")");
    EXPECT_EQ(eight.GetGridLineColour(3).getAlpha(), 0x80);
}

TEST_F(StepSequencerTest, ShadesStepsBeyondTheLengthAndColoursThePlayingStep)
{
    // The gradient and the axis are switched off again so that the shading can be read from single
    // pixels, and the playing colour is one that no other attribute here uses.
    StepSequencer& seq = Plain(R"(min-step="1" current-color="FF00FF00" draw-gradient="0" axis-color="00000000")");
    Set("Len", 1.0f / 3.0f); // 2 steps
    Set("Pos", 0.3f);        // step 1
    EXPECT_EQ(seq.GetPlayingPosition(), 1u);
    // The playing step is marked by changing the foreground colour of the step component itself,
    // so the test asks the component for it instead of looking for a pixel.
    EXPECT_EQ(seq.GetSteps()[1]->GetLookColour(SmartComponent::kForegroundColour, SmartComponent::kNormalLook),
              juce::Colour(0xFF00FF00u));
    const juce::Image image = sctest::Paint(seq, "step_sequencer_length");
    // The pixel at 80 belongs to step 3 and the one at 10 to step 0. Step 0 is the reference
    // because it is active and not playing, whereas step 1 has the playing colour.
    EXPECT_NE(image.getPixelAt(80, 50), image.getPixelAt(10, 50)) << "the disable colour covers steps 2 and 3";
}

// Classic and view sliders alike: a stroke opens the gesture of each step it
// crosses once and closes it at the release.
TEST_F(StepSequencerTest, StrokeOpensAndClosesEachCrossedStepsGestureOnce)
{
    // The journal is attached once, before the loop, and goes on recording for both kinds of
    // slider. The list has to outlive the widgets built in the loop.
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    for (const char* tag : {"softbar", "knob"})
    {
        SCOPED_TRACE(tag);
        std::string steps;
        for (int i = 0; i < 4; ++i)
            steps += std::string("<") + tag + " title=\"Step" + std::to_string(i) + "\" x=\"" + std::to_string(25 * i) +
                     "\" y=\"0\" w=\"25\" h=\"100\" param=\"S" + std::to_string(i) + "\"/>";
        BuildOrFail(R"(<step-sequencer title="Seq" x="0" y="0" w="100" h="100" max-step="4" link="0" accent="0">)" +
                    Params({"Len", "Pos"}) + steps + "</step-sequencer>");
        auto& seq = Get<StepSequencer>("Seq");
        // Drops whatever the build and the pass before wrote, so that the counts below belong to
        // this stroke and this kind of slider.
        events.clear();
        SmartComponent* step = seq.GetSteps()[0];
        seq.OnMouseDown(step, Left(*step, 10.0f, 25.0f, 10.0f, 25.0f));
        seq.OnMouseDrag(step, Left(*step, 60.0f, 75.0f, 10.0f, 25.0f));
        // This second move stays inside step 2, since 62 lies between 50 and 75. It may change the
        // value but must not open the gesture again, so the count of "begin S2" below stays at 1.
        seq.OnMouseDrag(step, Left(*step, 62.0f, 70.0f, 10.0f, 25.0f));
        EXPECT_EQ(std::count(events.begin(), events.end(), "begin S2"), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "end S2"), 0) << "open while the stroke lasts";
        seq.OnMouseUp(step, Left(*step, 62.0f, 70.0f, 10.0f, 25.0f));
        EXPECT_EQ(std::count(events.begin(), events.end(), "end S2"), 1);
        // Takes the sequencer out of the tree before the next pass builds one with the same
        // titles. The references seq and step must not be used after this line.
        mRoot->DeleteSmartChild(&seq);
    }
}

// -- Rhythmic pattern editor ------------------------------------------------------------------------

class RhythmTest : public SequencerWidgetTest
{
protected:
    // Off, on and disabled steps paint in colours of their own.
    static constexpr const char* kStepLook =
        R"(bg-color="FF2060C0" bg-active-color="FF20C060" disable-color="FF808080")";
    // These two have to match bg-color and disable-color in kStepLook, because the tests compare
    // painted pixels with them exactly.
    static constexpr juce::uint32 kOff = 0xFF2060C0u;
    static constexpr juce::uint32 kDisabled = 0xFF808080u;

    // The four length parameters cover the cases the editor tells apart: whole-number choices, a
    // choice that is no number, and no choices at all, which makes "Cont" continuous. "Pattern" is
    // the data block they go with.
    RhythmTest()
    {
        mModel.Add({"Pattern", "Pattern", {}, 0.0f, 0.0f});
        // Byte 0 holds the length and bytes 1 to 16 hold the steps, so the state of step i is in
        // byte i + 1.
        mModel.SetDataSize(Id("Pattern"), 17);
        mModel.Add({"Len", "Len", {"4", "8", "12", "16"}, 0.0f, 0.0f});
        mModel.Add({"Bad", "Bad", {"4", "x"}, 0.0f, 0.0f});
        mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
    }
    // The buttons sit at different depths on purpose, so the editor has to search the whole tree
    // below it and number the buttons in document order. The two parameters are told apart by the
    // titles "pattern" and "length", not by their order.
    static std::string Editor(const char* inPattern, const char* inLength)
    {
        std::string buttons;
        // Button 0 holds button 1; the rest sit in a group.
        buttons += std::string(R"(<button title="B0" x="0" y="0" w="10" h="10" )") + kStepLook +
                   R"(><button title="B1" x="0" y="0" w="5" h="5"/></button>)";
        // In this group button i covers x 10 * i to 10 * i + 9 at y 20 to 29 of the editor. The
        // pixel checks below rely on these positions.
        buttons += R"(<smartcomponent title="G" x="0" y="20" w="200" h="10">)";
        for (int i = 2; i < 16; ++i)
            buttons += "<button title=\"B" + std::to_string(i) + "\" x=\"" + std::to_string(10 * i) +
                       "\" y=\"0\" w=\"10\" h=\"10\" " + kStepLook + "/>";
        buttons += "</smartcomponent>";
        return std::string(R"(<rhythmic-pattern-editor title="R" x="0" y="0" w="200" h="40">)") +
               "<multiple_params param=\"" + inPattern + "\" title=\"pattern\"/><multiple_params param=\"" + inLength +
               "\" title=\"length\"/>" + buttons + "</rhythmic-pattern-editor>";
    }
};

TEST_F(RhythmTest, LengthChoiceSetsLengthByteAndEnablesButtonsInside)
{
    BuildOrFail(Editor("Pattern", "Len"));
    auto& editor = Get<RhythmicPatternEditor>("R");
    // An assertion and not an expectation, because the lines below index up to button 15.
    ASSERT_EQ(editor.GetButtons().size(), 16u);
    EXPECT_EQ(editor.GetButtons()[1], &Get<Button>("B1")) << "a button's own buttons follow it";
    Set("Len", 1.0f / 3.0f); // index 1
    // Choice 1 of "4", "8", "12", "16" is 8. The byte holds the number the choice spells out, not
    // its index.
    EXPECT_EQ(Block("Pattern")[0], 8);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(editor.GetButtons()[i]->isEnabled(), i < 8) << i;

    Button& b3 = Get<Button>("B3");
    b3.mouseDown(MouseAt(b3, 5, 5, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    b3.mouseUp(MouseAt(b3, 5, 5, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    // Stops here if the click did not switch the button on, since the bytes read below would then
    // say nothing about how a click is stored.
    ASSERT_TRUE(b3.GetToggleState());
    const std::vector<std::uint8_t> written = Block("Pattern");
    // Button 3 is stored in byte 4 because byte 0 is the length. The next check makes sure that
    // writing a step leaves that length byte as it was.
    EXPECT_EQ(written[4], 1);
    EXPECT_EQ(written[0], 8);
}

TEST_F(RhythmTest, StoredPatternSetsButtonsAndLength)
{
    BuildOrFail(Editor("Pattern", "Len"));
    std::vector<std::uint8_t> stored(17, 0);
    // The length 12 is the third of four choices, so the length parameter moves to 2/3, and times
    // 3 that is index 2. Bytes 1 and 3 are steps 0 and 2, with step 1 between them left off.
    stored[0] = 12;
    stored[1] = 1;
    stored[3] = 1;
    SetBlock("Pattern", stored);
    EXPECT_TRUE(Get<Button>("B0").GetToggleState());
    EXPECT_FALSE(Get<Button>("B1").GetToggleState());
    EXPECT_TRUE(Get<Button>("B2").GetToggleState());
    EXPECT_EQ(mModel.Find(Id("Len"))->mValue * 3.0f, 2.0f) << "index 2";
    // No choice spells 10. The parameter then ends on 1, its last choice, instead of staying at
    // the 2/3 set by the pattern before.
    stored[0] = 10;
    SetBlock("Pattern", stored);
    EXPECT_FLOAT_EQ(Value("Len"), 1.0f) << "a length that is no choice";
}

// A preset load or an undo carries the length inside the pattern. Whichever of
// "pattern" and "length" reaches the editor first, the steps that take clicks
// are then those inside the loaded length; one outside it stays off when
// clicked and writes nothing.
TEST_F(RhythmTest, LoadedLengthDecidesWhichStepsTakeClicks)
{
    BuildOrFail(Editor("Pattern", "Len"));
    auto& editor = Get<RhythmicPatternEditor>("R");
    // The first two cases let the pattern arrive alone, once with a longer length and once with a
    // shorter one than before. The third moves the length parameter first, so the pattern brings a
    // length the editor already has.
    const struct
    {
        float mLengthBefore; // 8 or 16
        bool mLengthFirst;   // the length parameter moves before the pattern arrives
        std::uint8_t mLoaded;
    } cases[] = {{1.0f / 3.0f, false, 12}, {1.0f, false, 8}, {1.0f / 3.0f, true, 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "loaded " << int(c.mLoaded) << (c.mLengthFirst ? ", length first" : ""));
        Set("Len", c.mLengthBefore);
        std::vector<std::uint8_t> stored(17, 0);
        stored[0] = c.mLoaded;
        // Turns the loaded length into the normalised choice: 12 / 4 - 1 = 2, and 2 / 3 is the
        // third of the four choices.
        if (c.mLengthFirst)
            Set("Len", static_cast<float>(c.mLoaded / 4 - 1) / 3.0f);
        SetBlock("Pattern", stored);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(editor.GetButtons()[i]->isEnabled(), i < c.mLoaded) << i;
        // Paints the editor afresh at each call, so it shows the state of that moment. The point
        // is the middle of a button in the group row: step 12 is read at (125, 25).
        const auto stepPixel = [&](int inStep, const char* inPng) {
            return sctest::Paint(editor, inPng).getPixelAt(10 * inStep + 5, 25).getARGB();
        };
        // Starts at 2 because buttons 0 and 1 sit in the top corner and not in this row. All
        // stored steps are 0, so an enabled one shows the off colour and the others the disabled
        // colour.
        for (int i = 2; i < 16; ++i)
            EXPECT_EQ(stepPixel(i, "rhythm_loaded_length"), i < c.mLoaded ? kOff : kDisabled) << i;

        // Steps count from 0, so the button whose number equals the length is the first one
        // outside it: button 12 for a length of 12. The loaded lengths stay below 16, so that
        // button exists.
        Button& outside = Get<Button>("B" + std::to_string(c.mLoaded));
        outside.mouseDown(MouseAt(outside, 5, 5, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
        outside.mouseUp(MouseAt(outside, 5, 5, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
        EXPECT_FALSE(outside.GetToggleState());
        EXPECT_EQ(stepPixel(c.mLoaded, "rhythm_click_outside"), kDisabled);
        // The whole block is compared, so neither the step's byte nor the length byte may have
        // been touched by the click.
        EXPECT_EQ(Block("Pattern"), stored);
    }
}

TEST_F(RhythmTest, RefusesParametersOfTheWrongKind)
{
    // Each entry swaps in one unsuitable parameter: a continuous one as the pattern, a continuous
    // one as the length, and a length whose second choice is not a number.
    const struct
    {
        const char* mPattern;
        const char* mLength;
        const char* mMessage;
    } cases[] = {
        {"Cont", "Len", "[RhythmicPatternEditor] R: needs to have a data parameter"},
        {"Pattern", "Cont", "[RhythmicPatternEditor] R: needs to have a discrete parameter for the pattern length"},
        {"Pattern", "Bad", "[RhythmicPatternEditor] R: the length parameter must have integer discrete values"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(Editor(c.mPattern, c.mLength)));
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

TEST_F(RhythmTest, TakesADataParameterWhoseBlockIsStillEmpty)
{
    // A data parameter is one by kind, not by the size its block has now.
    mModel.Add({"Empty", "Empty", {}, 0.0f, 0.0f});
    mModel.SetDataSize(Id("Empty"), 0);
    BuildOrFail(Editor("Empty", "Len"));
    // The block has no byte to take the length, yet the choice of 8 still has to enable the first
    // eight buttons.
    Set("Len", 1.0f / 3.0f);
    auto& editor = Get<RhythmicPatternEditor>("R");
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(editor.GetButtons()[i]->isEnabled(), i < 8) << i;
}

// -- Draggable slots ------------------------------------------------------------------------------------

class SlotTest : public SequencerWidgetTest
{
protected:
    // The order blocks have one byte for each slot: four, three, and none at all. P0 to P2 have
    // three choices, so the positions 0, 1 and 2 read as 0, 0.5 and 1.
    SlotTest()
    {
        mModel.Add({"Order", "Order", {}, 0.0f, 0.0f});
        mModel.SetDataSize(Id("Order"), 4);
        mModel.Add({"Order3", "Order3", {}, 0.0f, 0.0f});
        mModel.SetDataSize(Id("Order3"), 3);
        mModel.Add({"NoOrder", "NoOrder", {}, 0.0f, 0.0f});
        mModel.SetDataSize(Id("NoOrder"), 0);
        for (const char* name : {"P0", "P1", "P2"})
            mModel.Add({name, name, {"1", "2", "3"}, 0.0f, 0.0f});
    }
    // All slots are declared at x 0, so any other position seen in a test comes from the
    // container's layout. inParams goes in front of the slots, and inExtra is added to the
    // attributes of slot 0 alone.
    DraggableSlotContainer& Container(int inSlots, const std::string& inParams, const std::string& inExtra = {})
    {
        std::string xml = R"(<draggable_slot_container title="C" x="0" y="0" w="400" h="40" nb-slots=")" +
                          std::to_string(inSlots) + "\">" + inParams;
        for (int i = 0; i < inSlots; ++i)
            xml += "<draggable_slot title=\"Slot" + std::to_string(i) +
                   "\" x=\"0\" y=\"0\" w=\"50\" h=\"40\" slot-index=\"" + std::to_string(i) + "\"" +
                   (i == 0 ? inExtra : std::string()) + "/>";
        xml += "</draggable_slot_container>";
        EXPECT_TRUE(Build(xml)) << Error();
        return Get<DraggableSlotContainer>("C");
    }
    DraggableSlot* Slot(int inIndex) { return &Get<DraggableSlot>("Slot" + std::to_string(inIndex)); }
};

TEST_F(SlotTest, DraggingOverAnotherSlotStoresTheNewOrder)
{
    // The dragged slot leaves its place and goes in where the target stood, and the slots between
    // move up by one. From 0, 1, 2, 3, dragging 0 over 2 gives 1, 2, 0, 3, and dragging 3 over 1
    // gives 0, 3, 1, 2.
    const struct
    {
        int mDragged, mTarget;
        std::vector<std::uint8_t> mOrder;
    } cases[] = {{0, 2, {1, 2, 0, 3}}, {3, 1, {0, 3, 1, 2}}};
    for (const auto& c : cases)
    {
        DraggableSlotContainer& container = Container(4, R"(<multiple_params param="Order"/>)");
        // The toolkit's drag entry on the target slot.
        Slot(c.mTarget)->itemDragEnter(juce::DragAndDropTarget::SourceDetails({}, Slot(c.mDragged), {}));
        // The new order is stored as soon as the drag enters the target, with no drop needed. The
        // block and the container's own list must agree.
        EXPECT_EQ(Block("Order"), c.mOrder);
        EXPECT_EQ(container.GetOrder(), c.mOrder);
        // The layout follows the list.
        EXPECT_LT(container.GetSlots()[0]->getX(), container.GetSlots()[1]->getX());
        EXPECT_EQ(container.GetSlots()[1]->getX(), 50);
    }
}

// The container is a flex row: its flex attributes place the slots.
TEST_F(SlotTest, FlexAttributesPlaceTheSlots)
{
    // Four slots of 50 px take 200 of the 400 px, which leaves 200 free. The first slot therefore
    // starts at 0, at 200 or at 100, and the last one is 3 * 50 = 150 further on in each case.
    const struct
    {
        const char* mAlign;
        int mFirstX;
    } cases[] = {{"flex-start", 0}, {"flex-end", 200}, {"center", 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAlign);
        std::string xml =
            std::string(R"(<draggable_slot_container title="C" x="0" y="0" w="400" h="40" nb-slots="4" )") +
            "horizontal-align=\"" + c.mAlign + "\"><multiple_params param=\"Order\"/>";
        for (int i = 0; i < 4; ++i)
            xml += "<draggable_slot title=\"Slot" + std::to_string(i) +
                   "\" x=\"0\" y=\"0\" w=\"50\" h=\"40\" slot-index=\"" + std::to_string(i) + "\"/>";
        ASSERT_TRUE(Build(xml + "</draggable_slot_container>")) << Error();
        DraggableSlotContainer& container = Get<DraggableSlotContainer>("C");
        EXPECT_EQ(container.GetSlots()[0]->getX(), c.mFirstX);
        EXPECT_EQ(container.GetSlots()[3]->getX(), c.mFirstX + 150);
        // Hiding a slot, as a drag does, closes its gap.
        Slot(1)->setVisible(false);
        // Slot 1 no longer takes up room, so slot 2 follows directly after slot 0, 50 px on
        // instead of 100.
        EXPECT_EQ(Slot(2)->getX(), Slot(0)->getX() + 50);
        Slot(1)->setVisible(true);
    }
}

// A container that fits its length to its slots, animated: a move while the
// length animates still lays the slots out at once.
TEST_F(SlotTest, MovesLayOutWhileTheLengthAnimates)
{
    // The duration is very long, so the animation can't have ended by the time the slot is moved.
    // With a short one the test could pass without testing a move during the animation.
    std::string xml = R"(<draggable_slot_container title="C" x="0" y="0" w="400" h="40" nb-slots="4"
        adapt-to-children-length="1" animate-resize="1" animation-duration="100000"
        animation-frames-per-second="10"><multiple_params param="Order"/>)";
    for (int i = 0; i < 4; ++i)
        xml += "<draggable_slot title=\"Slot" + std::to_string(i) +
               "\" x=\"0\" y=\"0\" w=\"50\" h=\"40\" slot-index=\"" + std::to_string(i) + "\"/>";
    ASSERT_TRUE(Build(xml + "</draggable_slot_container>")) << Error();
    DraggableSlotContainer& container = Get<DraggableSlotContainer>("C");
    // Hiding a slot changes the length the slots need: an animation starts.
    Slot(3)->setVisible(false);
    // Without a running timer the checks below would also hold for a plain layout, so the test
    // stops here if no animation has started.
    ASSERT_TRUE(container.isTimerRunning()) << "the length animates";
    Slot(2)->itemDragEnter(juce::DragAndDropTarget::SourceDetails({}, Slot(0), {}));
    // The hidden slot 3 stays in the order at its old place. The three visible slots are laid out
    // as 1, 2, 0, at 0, 50 and 100 px.
    EXPECT_EQ(container.GetOrder(), (std::vector<std::uint8_t>{1, 2, 0, 3}));
    EXPECT_EQ(Slot(1)->getX(), 0);
    EXPECT_EQ(Slot(2)->getX(), 50);
    EXPECT_EQ(Slot(0)->getX(), 100) << "the moved slot is placed at once";
}

TEST_F(SlotTest, InvalidStoredOrderIsRepairedAndWrittenBack)
{
    DraggableSlotContainer& container = Container(4, R"(<multiple_params param="Order"/>)");
    // This one is a valid permutation, so it is taken as it stands: the byte at place 0 names the
    // slot shown first, here slot 3.
    SetBlock("Order", {3, 1, 0, 2});
    EXPECT_EQ(container.GetSlots()[0], Slot(3));
    EXPECT_EQ(Slot(3)->getX(), 0);
    // Here 2 occurs twice and 3 is missing, so one slot would have no place. The container falls
    // back to the plain order 0, 1, 2, 3 and stores that, so the parameter and the screen agree
    // again.
    SetBlock("Order", {2, 2, 0, 1});
    EXPECT_EQ(Block("Order"), (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

// An element of the stored order without a slot in this interface keeps its
// place, and a move writes a block that is still a permutation.
TEST_F(SlotTest, ElementWithoutASlotKeepsItsPlaceInTheStoredOrder)
{
    // The container is told of four slots but gets three. Element 3 of the block has no component
    // to show it, which the loop below brings about by stopping at 2.
    std::string xml = R"(<draggable_slot_container title="C" x="0" y="0" w="400" h="40" nb-slots="4">)"
                      R"(<multiple_params param="Order"/>)";
    for (int i = 0; i < 3; ++i)
        xml += "<draggable_slot title=\"Slot" + std::to_string(i) +
               "\" x=\"0\" y=\"0\" w=\"50\" h=\"40\" slot-index=\"" + std::to_string(i) + "\"/>";
    ASSERT_TRUE(Build(xml + "</draggable_slot_container>")) << Error();
    SetBlock("Order", {3, 0, 1, 2});
    // Among the visible slots the order 0, 1, 2 becomes 1, 2, 0. Element 3 stays first in the
    // block. An order written from the visible slots alone would have three entries for four
    // bytes.
    Slot(2)->itemDragEnter(juce::DragAndDropTarget::SourceDetails({}, Slot(0), {}));
    EXPECT_EQ(Block("Order"), (std::vector<std::uint8_t>{3, 1, 2, 0}));
}

TEST_F(SlotTest, PositionParametersFollowTheOrder)
{
    Container(3, R"(<multiple_params param="Order3"/><multiple_params param="P0"/><multiple_params param="P1"/>
                    <multiple_params param="P2"/>)");
    // The block lists elements by place, while the parameters list places by element. Element 2 is
    // at place 0, element 0 at place 1 and element 1 at place 2, so P2, P0 and P1 become 0, 0.5
    // and 1.
    SetBlock("Order3", {2, 0, 1});
    EXPECT_FLOAT_EQ(Value("P2"), 0.0f);
    EXPECT_FLOAT_EQ(Value("P0"), 0.5f);
    EXPECT_FLOAT_EQ(Value("P1"), 1.0f);
}

// A data parameter whose block is empty is still a data parameter: the
// container builds over it (a number parameter is refused in BuildChecks).
TEST_F(SlotTest, DataParameterWithAnEmptyBlockIsAccepted)
{
    EXPECT_TRUE(Build(R"(<draggable_slot_container title="C" x="0" y="0" w="100" h="40" nb-slots="2" param="NoOrder">
                           <draggable_slot title="Slot0" x="0" y="0" w="50" h="40" slot-index="0"/>
                           <draggable_slot title="Slot1" x="0" y="0" w="50" h="40" slot-index="1"/>
                         </draggable_slot_container>)"))
        << Error();
}

TEST_F(SlotTest, BuildChecks)
{
    // The checks run in the order of these entries, so each one satisfies those before it. In the
    // fourth, three bytes fit three slots, and it fails later because the order plus one position
    // parameter makes 2. The fifth fails in a slot, whose drag handle names a component that is
    // not there.
    const struct
    {
        std::string mXml;
        const char* mMessage;
    } cases[] = {
        {R"(<draggable_slot_container title="C" x="0" y="0" w="10" h="10"/>)",
         "DraggableSlotContainer: missing mandatory parameter (processing order)."},
        {R"(<draggable_slot_container title="C" x="0" y="0" w="10" h="10" param="P0"/>)",
         "DraggableSlotContainer: the first parameter must be a data (processing order)."},
        {R"(<draggable_slot_container title="C" x="0" y="0" w="10" h="10" nb-slots="2" param="Order"/>)",
         "DraggableSlotContainer: data size > number of slot. Should be 2 bytes."},
        {R"(<draggable_slot_container title="C" x="0" y="0" w="10" h="10" nb-slots="3"><multiple_params param="Order3"/>
            <multiple_params param="P0"/></draggable_slot_container>)",
         "DraggableSlotContainer: the number of slot defined in the xml attribute (3) is different than the number of "
         "parameters( 2)."},
        {R"(<draggable_slot_container title="C" x="0" y="0" w="10" h="10" param="Order">
              <draggable_slot title="S" x="0" y="0" w="5" h="5" slot-index="0" drag-handles="Nowhere"/>
            </draggable_slot_container>)",
         "[DraggableSlot] component Nowhere not found"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mMessage;
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

// -- Custom shape -----------------------------------------------------------------------------------------

class ShapeTest : public SequencerWidgetTest
{
};

TEST_F(ShapeTest, PointCountAndEndCapAreChecked)
{
    // The first entry gives no closed-shape and is refused with two points, so a shape is closed
    // by default and needs three. With closed-shape="0" two are enough, as the last entry shows.
    // The same message covers both limits.
    const struct
    {
        const char* mXml;
        const char* mMessage; // null: builds
    } cases[] = {
        {R"(<custom-shaped-component title="K" x="0" y="0" w="10" h="10"><point x="0" y="0"/><point x="9" y="9"/>
            </custom-shaped-component>)",
         "CustomShapedComponent K needs at least 2 points to be drawn, 3 points if closed"},
        {R"(<custom-shaped-component title="K" x="0" y="0" w="10" h="10" closed-shape="0"><point x="0" y="0"/>
            </custom-shaped-component>)",
         "CustomShapedComponent K needs at least 2 points to be drawn, 3 points if closed"},
        {R"(<custom-shaped-component title="K" x="0" y="0" w="10" h="10" closed-shape="0" end-cap-style="circle">
            <point x="0" y="0"/><point x="9" y="9"/></custom-shaped-component>)",
         "CustomShapedComponent K has invalid end-cap-style : circle"},
        {R"(<custom-shaped-component title="K" x="0" y="0" w="10" h="10" closed-shape="0" end-cap-style="rounded">
            <point x="0" y="0"/><point x="9" y="9"/></custom-shaped-component>)",
         nullptr},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Build(c.mXml), c.mMessage == nullptr) << c.mXml;
        if (c.mMessage != nullptr)
        {
            EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
        }
    }
}

TEST_F(ShapeTest, ClosedShapeFillsOnlyInsideAndScalesWithTheComponent)
{
    // The slanted edge runs from (100, 0) to (0, 100), so a point is inside while x + y is below
    // 100. That holds for (10, 10) and not for (90, 90).
    BuildOrFail(R"(<custom-shaped-component title="K" x="0" y="0" w="100" h="100" bg-color="FFFF0000">
                     <point x="0" y="0"/><point x="100" y="0"/><point x="0" y="100"/></custom-shaped-component>)");
    auto& shape = Get<CustomShapedComponent>("K");
    juce::Image image = sctest::Paint(shape, "custom_shape_triangle");
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(90, 90).getAlpha(), 0);
    // The points are kept relative to the size at build time. At 200 x 50 the pixel (150, 10) is
    // 0.75 + 0.2 = 0.95 of the way and inside, while (150, 30) is 0.75 + 0.6 = 1.35 and outside.
    shape.setSize(200, 50);
    image = sctest::Paint(shape, "custom_shape_triangle_resized");
    EXPECT_EQ(image.getPixelAt(150, 10).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(150, 30).getAlpha(), 0);
}

TEST_F(ShapeTest, CubicCornersStartBesideTheFirstPoint)
{
    // The corner lies at the first argument, between the previous point and the next one. The
    // curve starts 10 towards the previous point and ends 10 towards the next. The control points
    // lie on the same two sides at 4.5, which is 0.45 of the corner size.
    const auto corner = CustomShapedComponent::ComputeCubicCorner({0, 0}, {0, 100}, {100, 0}, 10.0f);
    EXPECT_EQ(corner.mStart, juce::Point<float>(0, 10));
    EXPECT_EQ(corner.mControl1, juce::Point<float>(0, 4.5f));
    EXPECT_EQ(corner.mControl2, juce::Point<float>(4.5f, 0));
    EXPECT_EQ(corner.mEnd, juce::Point<float>(10, 0));
    BuildOrFail(R"(<custom-shaped-component title="K" x="0" y="0" w="100" h="100" rounded-corners-size="10"
                     cubic-rounded-corners="1"><point x="0" y="0"/><point x="100" y="0"/><point x="100" y="100"/>
                     <point x="0" y="100"/></custom-shaped-component>)");
    // The unit path is scaled to 0..1, so the corner size of 10 in a 100 px component shows up as
    // 0.1. The path has to begin beside the first point and not on it, or the outline would keep a
    // sharp tip there.
    const juce::Path::Iterator::PathElementType first = [&] {
        juce::Path::Iterator it(Get<CustomShapedComponent>("K").GetUnitPath());
        it.next();
        EXPECT_FLOAT_EQ(it.y1, 0.1f);
        EXPECT_FLOAT_EQ(it.x1, 0.0f);
        return it.elementType;
    }();
    EXPECT_EQ(first, juce::Path::Iterator::startNewSubPath);
}

TEST_F(ShapeTest, OpenShapeIsOneStrokeWithItsCapAndNoFill)
{
    BuildOrFail(R"(<custom-shaped-component title="K" x="0" y="0" w="100" h="40" closed-shape="0"
                     end-cap-style="rounded" bg-color="FFFF0000" fg-color="FF00FF00" border="1"
                     border-color="FF0000FF" border-thickness="10"><point x="20" y="20"/><point x="80" y="20"/>
                     </custom-shaped-component>
                   <custom-shaped-component title="T" x="0" y="50" w="100" h="40" closed-shape="0" border="1"
                     border-color="FF0000FF" border-thickness="0.05"><point x="20" y="20"/><point x="80" y="20"/>
                     </custom-shaped-component>)");
    auto& shape = Get<CustomShapedComponent>("K");
    // The line runs along y 20 from x 20 to 80 and is 10 thick, so it covers y 15 to 25. The pixel
    // rows 16 and 12 therefore lie inside and outside it.
    const juce::Image image = sctest::Paint(shape, "custom_shape_open_rounded");
    EXPECT_EQ(image.getPixelAt(50, 20).getARGB(), 0xFF0000FFu);
    EXPECT_EQ(image.getPixelAt(50, 16).getARGB(), 0xFF0000FFu) << "a stroke of the full thickness";
    EXPECT_EQ(image.getPixelAt(50, 12).getAlpha(), 0) << "no wider";
    EXPECT_EQ(image.getPixelAt(16, 20).getARGB(), 0xFF0000FFu) << "the rounded cap reaches past the end";
    // The cap is a half circle of radius 5 round (20, 20). The middle of this pixel is 3.5 px left
    // and 4.5 px up, about 5.7 away, so it stays empty. A square cap would cover it.
    EXPECT_EQ(image.getPixelAt(16, 15).getAlpha(), 0) << "but not into the corner a square cap fills";
    for (const auto& [x, y] : {std::pair{50, 35}, {50, 5}, {5, 20}})
        EXPECT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << "no fill at " << x << "," << y;
    // The shadows follow the stroke's outline.
    EXPECT_NEAR(shape.GetShape().mBounds.getHeight(), 10.0f, 0.01f);
    // The 60 px between the points plus a cap of 5 px at each end.
    EXPECT_NEAR(shape.GetShape().mBounds.getWidth(), 70.0f, 0.01f);

    auto& thin = Get<CustomShapedComponent>("T");
    // A border thickness of 0.05 is raised to 0.1, which keeps the stroke's outline from becoming
    // too thin. No cap style is given for this shape, so it also shows the default, butt.
    EXPECT_NEAR(thin.GetShape().mBounds.getHeight(), 0.1f, 0.001f) << "drawn at least 0.1 wide";
    EXPECT_EQ(thin.GetEndCap(), CustomShapedComponent::kButt);
    EXPECT_NEAR(thin.GetShape().mBounds.getWidth(), 60.0f, 0.01f) << "butt ends stop at the points";
}

TEST_F(ShapeTest, InnerShadowsOfABorderedShapeStartInsideTheBorder)
{
    // A square with a 10 px blue border ring inside its outline, on white.
    const auto square = [](const char* inTitle, int inY, const char* inFx) {
        return std::string("<custom-shaped-component title=\"") + inTitle + "\" x=\"0\" y=\"" + std::to_string(inY) +
               R"(" w="100" h="100" bg-color="FFFFFFFF" border="1" border-color="FF0000FF"
                 border-thickness="10" )" +
               inFx +
               R"(><point x="0" y="0"/><point x="100" y="0"/><point x="100" y="100"/><point x="0" y="100"/>
                 </custom-shaped-component>)";
    };
    // The three squares differ in their effect alone. "P" has none and is the reference against
    // which the other two are compared.
    BuildOrFail(square("I", 0, R"(fx1="inner-shadow" fx1-inner-shadow-color="#FF000000"
                                  fx1-inner-shadow-radius="4" fx1-inner-shadow-offset="0,0")") +
                square("D", 110, R"(fx1="dual-inner-shadow" fx1-dual-inner-shadow-color="#FF000000"
                                  fx1-dual-inner-shadow-radius="2" fx1-dual-inner-shadow-offset="0,0")") +
                square("P", 200, ""));
    constexpr juce::uint32 kBlue = 0xFF0000FFu;
    const juce::Image plain = sctest::Paint(Get<CustomShapedComponent>("P"), "custom_shape_bordered");
    const juce::Image inner = sctest::Paint(Get<CustomShapedComponent>("I"), "custom_shape_inner_shadow_bordered");
    // Counts the pixels of the border ring that differ from the reference. A pixel is in the ring
    // if its distance to the nearest edge is below 10. 99 is the last pixel, so 99 - x is the
    // distance from the right.
    int shadedBorder = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (std::min({x, y, 99 - x, 99 - y}) < 10 && inner.getPixelAt(x, y) != plain.getPixelAt(x, y))
                ++shadedBorder;
    EXPECT_EQ(plain.getPixelAt(5, 50).getARGB(), kBlue);
    EXPECT_EQ(shadedBorder, 0) << "the border keeps its colour";
    // The ring ends at pixel 9, so 11 is just inside it on the left and top. On the other sides
    // the mirror pixel is 99 - 11 = 88. Plain white has a brightness of 1, so a value below 0.9
    // means shade.
    for (const auto& [x, y] : {std::pair{11, 50}, {50, 11}, {88, 50}, {50, 88}})
        EXPECT_LT(inner.getPixelAt(x, y).getBrightness(), 0.9f) << "shaded just inside the border at " << x << "," << y;
    EXPECT_EQ(inner.getPixelAt(50, 50).getARGB(), 0xFFFFFFFFu) << "the middle stays clear";

    // The dual shadow's rim shades the ring outwards from its inner edge;
    // the middle of the ring and the inside stay as painted.
    const juce::Image dual = sctest::Paint(Get<CustomShapedComponent>("D"), "custom_shape_dual_shadow_bordered");
    // The inner edge of the ring is at x 10 and the shadow's radius is 2, so pixel 8 is reached
    // and pixel 5 is not. Pure blue has full brightness, which the black rim pulls down by more
    // than 0.05.
    EXPECT_LT(dual.getPixelAt(8, 50).getBrightness(), juce::Colour(kBlue).getBrightness() - 0.05f)
        << "the rim at the border's inner edge";
    EXPECT_EQ(dual.getPixelAt(5, 50).getARGB(), kBlue);
    EXPECT_EQ(dual.getPixelAt(20, 50).getARGB(), 0xFFFFFFFFu);
}

// -- Comb filter screen ------------------------------------------------------------------------------------

class CombTest : public SequencerWidgetTest
{
protected:
    // The linear mapping makes the expected numbers easy to follow: Freq runs from 0 to 1000 Hz,
    // so 0.2 is 200 Hz. Freq starts at 0, which is the case of a screen without a comb frequency.
    CombTest()
    {
        mModel.SetMapping(mModel.Add({"Cut", "Cut", {}, 0.05f, 0.05f}), ParamMapping(20, 20000, kMappingLinear, 0));
        mModel.Add({"Res", "Res", {}, 0.0f, 0.0f});
        mModel.SetMapping(mModel.Add({"Freq", "Freq", {}, 0.0f, 0.0f}), ParamMapping(0, 1000, kMappingLinear, 0));
        mModel.Add({"Gain", "Gain", {}, 0.0f, 0.0f});
        mModel.Add({"Mode", "Mode", {"fb", "ff", "other"}, 0.0f, 0.0f});
    }
    // The titles tie each parameter to its role in the screen, so the model names on the left
    // could be others. inAttributes is added to the filter node itself.
    CombFilterScreen& Screen(const char* inAttributes = "")
    {
        EXPECT_TRUE(
            Build(std::string(R"(<filterscreen_comb title="F" x="0" y="0" w="100" h="60" )") + inAttributes +
                  R"(><multiple_params param="Cut" title="Cutoff"/><multiple_params param="Res" title="Resonance"/>
                             <multiple_params param="Freq" title="Freq"/><multiple_params param="Gain" title="Gain"/>
                             <multiple_params param="Mode" title="FeedFwd"/></filterscreen_comb>)"))
            << Error();
        return Get<CombFilterScreen>("F");
    }
    // Asks for the response at a single frequency, in dB. The output vector is given its one
    // element beforehand.
    static float At(IFilterScreen& ioScreen, float inFrequency)
    {
        std::vector<float> out(1, 0.0f);
        ioScreen.ComputeResponse({inFrequency}, out);
        return out[0];
    }
};

TEST_F(CombTest, ResponseOfBothFormsAtPeakAndNotch)
{
    CombFilterScreen& screen = Screen();
    EXPECT_FLOAT_EQ(At(screen, 100.0f), 0.0f) << "no comb frequency yet: flat";
    Set("Freq", 0.2f); // 200 Hz
    Set("Gain", 0.5f);
    EXPECT_FLOAT_EQ(screen.GetCombFrequency(), 200.0f);
    // In the feedback form the gain at a multiple of the comb frequency is 1 / (1 - 0.5) = 2,
    // which is 6.02 dB. Halfway between, at 100 Hz, it is 1 / (1 + 0.5) = 0.667, which is -3.52
    // dB.
    EXPECT_NEAR(At(screen, 0.0f), 6.0206f, 1e-3f);
    EXPECT_NEAR(At(screen, 100.0f), -3.5218f, 1e-3f);
    Set("Mode", 0.5f); // index 1
    EXPECT_TRUE(screen.IsFeedForward());
    // In the feedforward form the delayed signal is added to the direct one. At 100 Hz it arrives
    // in opposite phase, and with a gain of 1 the sum is 1 - 1 = 0. The check therefore asks for a
    // very low level and not for an exact one.
    Set("Gain", 1.0f);
    EXPECT_LT(At(screen, 100.0f), -60.0f) << "a notch";
    // The value 0.9 lies between two choices and counts as index 2. Of the three choices it is
    // index 1 that means feedforward, so the screen goes back to feedback.
    Set("Mode", 0.9f); // index 2
    EXPECT_FALSE(screen.IsFeedForward());
    EXPECT_EQ(screen.GetHorizontalDragParamId(), -1) << "Freq_Cont unbound";
}

TEST_F(CombTest, WithQKeepsTheFeedbackPeakFinite)
{
    CombFilterScreen& screen = Screen(R"(with-q="1")");
    Set("Freq", 0.2f);
    Set("Gain", 1.0f);
    // At a gain of 1 the peak 1 / (1 - 1) would be infinite. Held at 0.99 it is 1 / 0.01 = 100,
    // which is the 40 dB checked below.
    EXPECT_FLOAT_EQ(screen.GetGain(), 0.99f);
    EXPECT_NEAR(At(screen, 0.0f), 40.0f, 0.01f);
}

// -- Value cursor ----------------------------------------------------------------------------------------

class CursorTest : public SequencerWidgetTest
{
protected:
    CursorTest()
    {
        mModel.Add({"Five", "Five", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f});
        mModel.Add({"Three", "Three", {"a", "b", "c"}, 0.0f, 0.0f});
    }
};

TEST_F(CursorTest, PointerPicksTheSnappedValue)
{
    BuildOrFail(R"(<cursor title="H" x="0" y="0" w="100" h="20" param="Five" horizontal="1"/>
                   <cursor title="V" x="0" y="30" w="20" h="100" param="Three" margin-top="10"/>)");
    Cursor& h = Get<Cursor>("H");
    // Five choices lie 0.25 apart. 30 of 100 px is 0.3 and snaps to 0.25. Positions outside the
    // component, as a drag can produce, are held at the two ends.
    for (const auto& [x, value] : {std::pair{30.0f, 0.25f}, {-40.0f, 0.0f}, {180.0f, 1.0f}})
    {
        h.SetValueFromPosition({x, 5.0f});
        EXPECT_FLOAT_EQ(Value("Five"), value) << x;
    }
    Cursor& v = Get<Cursor>("V");
    // Vertical is the default direction, with the highest value at the top. The margin of 10 px
    // shifts that top, so y 10 already gives 1 and y 100 gives 0.
    v.SetValueFromPosition({5.0f, 10.0f});
    EXPECT_FLOAT_EQ(Value("Three"), 1.0f);
    v.SetValueFromPosition({5.0f, 100.0f});
    EXPECT_FLOAT_EQ(Value("Three"), 0.0f);
}

TEST_F(CursorTest, DragThatKeepsTheValueWritesNothingAndBarFollowsTheValue)
{
    BuildOrFail(R"(<cursor title="H" x="0" y="0" w="100" h="20" param="Five" horizontal="1" cursor-thickness="4"
                     cursor-color="FF0000FF" upper-overlay-color="FF00FF00"/>)");
    Cursor& h = Get<Cursor>("H");
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    // 2 px is 0.02 and snaps to 0, the value already held. Not even an empty begin and end pair
    // may be sent, since a host would see that as an edit.
    h.SetValueFromPosition({2.0f, 5.0f});
    EXPECT_TRUE(events.empty());
    // A change made this way is a complete gesture of its own: begin, one value, end. The value
    // written is the snapped 0.5.
    h.SetValueFromPosition({50.0f, 5.0f});
    EXPECT_EQ(events, (std::vector<std::string>{"begin Five", "Five=0.5", "end Five"}));
    EXPECT_FLOAT_EQ(h.GetCursorRect().getCentreX(), 50.0f);
    const juce::Image image = sctest::Paint(h, "value_cursor");
    // The bar is 4 px wide round x 50, so it covers 48 to 52. The overlay fills the side of the
    // higher values, to the right of it, and the other side stays transparent.
    EXPECT_EQ(image.getPixelAt(50, 10).getARGB(), 0xFF0000FFu) << "bar";
    EXPECT_EQ(image.getPixelAt(80, 10).getARGB(), 0xFF00FF00u) << "overlay beyond the bar";
    EXPECT_EQ(image.getPixelAt(20, 10).getAlpha(), 0);
}

TEST_F(CursorTest, MarginsAcrossTheDragDirectionAreRefused)
{
    // A margin shortens the path of the cursor, so it has a meaning along the drag direction
    // alone. The vertical cursor with margin-top in the test above does build.
    EXPECT_FALSE(Build(R"(<cursor title="H" x="0" y="0" w="100" h="20" param="Five" horizontal="1" margin-top="2"/>)"));
    EXPECT_NE(Error().find("H: you cannot use margin-top or margin-bottom attr if cursor drag direction is horizontal"),
              std::string::npos)
        << Error();
    EXPECT_FALSE(Build(R"(<cursor title="V" x="0" y="0" w="100" h="20" param="Five" margin-right="2"/>)"));
    EXPECT_NE(Error().find("V: you cannot use margin-left or margin-right attr if cursor drag direction is vertical"),
              std::string::npos)
        << Error();
}

// -- Text layout -------------------------------------------------------------------------------------------

class TextLayoutTest : public SequencerWidgetTest
{
protected:
    TextLayoutTest() { mModel.Add({"Wave", "Wave", {"Saw", "Square"}, 0.0f, 0.0f}); }
    // Builds the text anew at each call, so the tests read what the layout would show with the
    // parameter values of that moment.
    std::string Text(Editors::TextLayout& ioLayout) { return ioLayout.BuildAttributedString().getText().toStdString(); }
};

TEST_F(TextLayoutTest, ParameterTextFollowsItsValue)
{
    BuildOrFail(R"(<text-layout title="T" x="0" y="0" w="200" h="40" text-color="FFFFFFFF">
                     <content>Wave: <param param="Wave"/><br/><font text-color="FFFF0000" fontsize="20">Hi</font>!</content>
                   </text-layout>)");
    auto& layout = Get<Editors::TextLayout>("T");
    // The line break node becomes a newline, and the font node adds nothing to the characters. Its
    // colour and size show up in the attributes examined further down.
    EXPECT_EQ(Text(layout), "Wave: Saw\nHi!");
    Set("Wave", 1.0f);
    EXPECT_EQ(Text(layout), "Wave: Square\nHi!");
    const juce::AttributedString text = layout.BuildAttributedString();
    bool red = false;
    // Looks for the styled run by its colour, because how many attributes the text is split into
    // is not part of what is tested. The flag makes the test fail if no run has that colour.
    for (int i = 0; i < text.getNumAttributes(); ++i)
        if (text.getAttribute(i).colour == juce::Colour(0xFFFF0000u))
        {
            red = true;
            EXPECT_FLOAT_EQ(text.getAttribute(i).font.getHeightInPoints(), 20.0f);
        }
    EXPECT_TRUE(red);
    EXPECT_EQ(text.getAttribute(text.getNumAttributes() - 1).colour, juce::Colour(0xFFFFFFFFu))
        << "text after the span returns to the default";
}

// Each "param" shows its own parameter, also once the binding has switched
// to another entry of the list.
TEST_F(TextLayoutTest, EachParameterRunShowsItsOwnParameterAfterASwitch)
{
    mModel.Add({"Mode", "Mode", {"Mono", "Poly"}, 1.0f, 1.0f});
    BuildOrFail(R"(<text-layout title="T" x="0" y="0" w="200" h="40">
                     <content><param param="Wave"/> / <param param="Mode"/></content></text-layout>)");
    auto& layout = Get<Editors::TextLayout>("T");
    EXPECT_EQ(Text(layout), "Saw / Poly");
    // Goes to the second entry and back to the first, so that each of the two runs is read once
    // while the binding points at the other one's parameter.
    for (const int index : {1, 0})
    {
        CallSlot<void(int)>(layout, "SwitchParam", index);
        EXPECT_EQ(Text(layout), "Saw / Poly") << "switched to entry " << index;
    }
    // After the switches a change of value still has to reach the run it belongs to and leave the
    // other one alone.
    Set("Wave", 1.0f);
    EXPECT_EQ(Text(layout), "Square / Poly");
}

// A data parameter shows the text its block holds.
TEST_F(TextLayoutTest, DataParameterShowsItsText)
{
    mModel.Add({"Path", "Path", {}, 0.0f, 0.0f});
    mModel.SetDataSize(mModel.FindId("Path"), 16);
    BuildOrFail(R"(<text-layout title="T" x="0" y="0" w="200" h="40">
                     <content>File: <param param="Path"/></content></text-layout>)");
    auto& layout = Get<Editors::TextLayout>("T");
    const std::string name = "pad.xml";
    // The name fills 7 of the 16 bytes and the rest are 0. The text has to end at the first zero
    // byte, or the padding would become part of it.
    std::vector<std::uint8_t> block(16, 0);
    std::copy(name.begin(), name.end(), block.begin());
    SetBlock("Path", block);
    EXPECT_EQ(Text(layout), "File: pad.xml");

    // An empty block is an empty text, not the parameter's number.
    mModel.Add({"NoPath", "NoPath", {}, 0.0f, 0.0f});
    mModel.SetDataSize(mModel.FindId("NoPath"), 0);
    BuildOrFail(R"(<text-layout title="E" x="0" y="0" w="200" h="40">
                     <content>File: <param param="NoPath"/>.</content></text-layout>)");
    EXPECT_EQ(Text(Get<Editors::TextLayout>("E")), "File: .");
}

TEST_F(TextLayoutTest, NormalizeAndRefusedNodes)
{
    // Spaces at the start of a text without line breaks are kept. Where the text spans several
    // lines, as in indented XML, the breaks and the indentation go, and "a" and "b" are joined
    // with nothing between them.
    for (const auto& [in, out] :
         {std::pair<std::string, std::string>{"Hello", "Hello"}, {"  Hello", "  Hello"}, {"\n    a\n    b\n  ", "ab"}})
        EXPECT_EQ(Editors::TextLayout::NormalizeText(in), out) << in;
    // A break node can't hold children, and a node name the layout does not know is refused as
    // well. Both fail the build with the name in the message instead of dropping the content.
    EXPECT_FALSE(
        Build(R"(<text-layout title="T" x="0" y="0" w="10" h="10"><content><br><i/></br></content></text-layout>)"));
    EXPECT_NE(Error().find("[TextLayout] node <br> can't have child nodes ! (Found i)"), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<text-layout title="T" x="0" y="0" w="10" h="10"><content><img/></content></text-layout>)"));
    EXPECT_NE(Error().find("[TextLayout] found unknown node <img> !"), std::string::npos) << Error();
    // This build is not strict: a name the builder does not know still fails
    // it, a number naming no parameter too, not a run that shows nothing.
    for (const std::string name : {"Nope", "42"})
    {
        EXPECT_FALSE(Build(R"(<text-layout title="T" x="0" y="0" w="10" h="10"><content><param param=")" + name +
                           R"("/></content></text-layout>)"));
        EXPECT_NE(Error().find("Param id not found " + name), std::string::npos) << Error();
    }
}

} // namespace
