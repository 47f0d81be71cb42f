// The step piano roll over data parameters and over per-voice float
// parameters, the keyboard ruler and the parameter LED, built from GUI XML
// against a small parameter model: creation checks, parameters to view and
// back, mouse and key editing, and pixel probes of what they draw.
#include "WidgetTestSupport.h"

#include "widgets/ResultList.h"
#include "widgets/pianoroll/PianoRoll.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include <cstring>
#include <utility>

namespace
{
using namespace widgettest;
using Cell = PianoRoll::Cell;

// JUCE keeps mouse buttons and keyboard modifiers in one flag set, so these values mean a button
// with no key held. A test adds a key with withFlags, as the Alt copy does.
const juce::ModifierKeys kRight{juce::ModifierKeys::rightButtonModifier};
const juce::ModifierKeys kLeft{juce::ModifierKeys::leftButtonModifier};

// Mouse gestures at component coordinates: a hover, a press, drags through
// the given points and a release at the last one.
void Gesture(juce::Component& ioRoll, std::vector<juce::Point<float>> inPoints, juce::ModifierKeys inMods = kLeft,
             juce::ModifierKeys inUpMods = kLeft)
{
    // The list needs at least one point, since front() and back() read it unchecked. A single
    // point makes a click: hover, press and release on one spot, with no drag between.
    const juce::Point<float> down = inPoints.front();
    // The hover comes before the press, as it would with a real pointer. The press acts on what
    // the pointer has already reached, such as a note's body or its edge.
    ioRoll.mouseMove(MouseAt(ioRoll, down.x, down.y));
    ioRoll.mouseDown(MouseEventAt(ioRoll, down.x, down.y, inMods, down.x, down.y));
    // Each drag event carries the press point next to its own position, so the roll can measure
    // from the press and not just from the previous event.
    for (std::size_t i = 1; i < inPoints.size(); ++i)
        ioRoll.mouseDrag(MouseEventAt(ioRoll, inPoints[i].x, inPoints[i].y, inMods, down.x, down.y));
    const juce::Point<float> up = inPoints.back();
    // The release has modifiers of its own, so a key can be down at release only. A right-button
    // gesture must pass kRight twice, because both defaults are the left button.
    ioRoll.mouseUp(MouseEventAt(ioRoll, up.x, up.y, inUpMods, down.x, down.y));
}

// The constructor fills the model, and each test then builds its own roll over it from XML. Note
// and value grids are blocks of floats in row order: the cell at (row, step) has the index step +
// row x steps, so (2, 3) is float 35 on the default grid.
class StepPianoRollTest : public WidgetBuildTest
{
protected:
    // An 8 x 16 grid of 20-pixel cells unless a test says otherwise.
    StepPianoRollTest()
    {
        // Running, Step and InStep hold one value for the whole roll. The polyrhythm tests bind
        // RowSteps and RowInStep to the position roles in place of the last two, to give each row
        // its own position.
        mModel.Add({"Running", "Running", {"Off", "On"}, 0.0f, 0.0f});
        mModel.Add({"Step", "Step", {}, 0.0f, 0.0f});
        mModel.Add({"InStep", "InStep", {}, 0.0f, 0.0f});
        // These six are data blocks, not single values; they get their byte sizes from SizeData at
        // the end of the constructor.
        for (const char* name : {"Notes", "P1", "P2", "RowSteps", "RowInStep", "RowTrack"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        // Sixteen items put the choices 1/15 apart on the 0..1 scale. The value 1.0 is thus the
        // length 16, and 11/15 is the item "12".
        std::vector<std::string> lengths;
        for (int i = 1; i <= 16; ++i)
            lengths.push_back(std::to_string(i));
        mModel.Add({"Track", "Track", lengths, 1.0f, 1.0f});
        mModel.Add({"Poly", "Poly", {"Off", "On"}, 0.0f, 0.0f});
        mModel.Add({"On", "On", {"Off", "On"}, 1.0f, 1.0f});
        // This has to follow the Add calls, because SizeData looks the parameters up by name.
        SizeData(8, 16);
    }
    // A test with another grid calls this before it builds, since creation compares the sizes with
    // the roll's rows and steps.
    void SizeData(int inRows, int inSteps)
    {
        // One four-byte float per cell: 8 x 16 x 4 = 512 bytes, the size quoted in the creation
        // errors.
        const auto grid = static_cast<std::size_t>(inRows * inSteps * 4);
        for (const char* name : {"Notes", "P1", "P2"})
            mModel.SetDataSize(mModel.FindId(name), grid);
        // One float per row: 8 x 4 = 32 bytes, the size a polyrhythmic roll asks of its per-row
        // parameters.
        for (const char* name : {"RowSteps", "RowInStep", "RowTrack"})
            mModel.SetDataSize(mModel.FindId(name), static_cast<std::size_t>(inRows * 4));
    }
    // Each pair is the parameter name first and the role second. The role goes into the title
    // attribute, where the roll looks for it. The text is inserted without XML escaping, so names
    // must be free of quotes and angle brackets.
    static std::string Bind(const std::vector<std::pair<const char*, const char*>>& inPairs)
    {
        std::string xml;
        for (const auto& [param, role] : inPairs)
            xml += std::string(R"(<multiple_params param=")") + param + R"(" title=")" + role + R"("/>)";
        return xml;
    }
    // The usual bindings, with one position and one track length for all rows. SequencerPolyrhythm
    // is left out on purpose: with it the roll would demand a 32-byte TrackLength, and Track is a
    // single value.
    static std::string Params()
    {
        return Bind({{"Running", "IsRunning"},
                     {"Step", "PositionPointerCurrentStep"},
                     {"InStep", "PositionPointerInStep"},
                     {"Notes", "SequencerState"},
                     {"P1", "SequencerParam1State"},
                     {"P2", "SequencerParam2State"},
                     {"Track", "TrackLength"},
                     {"On", "OnOff"}});
    }
    // 320 x 160 pixels over 16 steps and 8 rows give the 20-pixel cells that Body and the pixel
    // probes count on. The attributes land inside the opening tag, so they must not repeat one
    // that is already there. The result is returned so that a test can expect a refusal.
    bool BuildRollXml(const std::string& inAttributes, const std::string& inParams)
    {
        return Build(R"(<pianoroll title="R" x="0" y="0" w="320" h="160" rows-count="8" steps-count="16" )" +
                     inAttributes + ">" + inParams + "</pianoroll>");
    }
    // A refused build is reported with the builder's error, but EXPECT_TRUE does not end the test,
    // so Get runs even then. Tests that build in a loop take a new reference on each pass.
    PianoRoll& BuildRoll(const std::string& inAttributes = {}, const std::string& inParams = Params())
    {
        EXPECT_TRUE(BuildRollXml(inAttributes, inParams)) << Error();
        return Get<PianoRoll>("R");
    }
    // Reads a data parameter as floats. The bytes are copied with memcpy because a byte buffer may
    // not be read through a float pointer; 512 bytes give 128 values. The result is a snapshot, so
    // it must be read again after each edit.
    std::vector<float> Floats(const char* inName)
    {
        const std::vector<std::uint8_t> bytes = mModel.GetData(mModel.FindId(inName));
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
    // Notes given as (row, step, length) written to the note parameter.
    void SetNotes(std::initializer_list<std::tuple<int, int, float>> inNotes, int inSteps = 16, int inRows = 8)
    {
        // The grid starts zeroed, so a call replaces all the notes and adds to none. A note is its
        // length stored at its first step, with zeros in the other cells it covers: (0, 4, 3)
        // writes 3 at index 4 and leaves 5 and 6 at zero.
        std::vector<float> grid(static_cast<std::size_t>(inRows * inSteps), 0.0f);
        for (const auto& [row, step, length] : inNotes)
            grid[static_cast<std::size_t>(step + row * inSteps)] = length;
        // With true as the last argument the roll takes the new data without a further call. The
        // LED test passes false instead and updates its view by hand.
        mModel.SetData(mModel.FindId("Notes"), grid.data(), grid.size() * 4, true);
    }
    // Works for the two value grids as well as for the notes. The row stride is fixed at 16 steps,
    // so it does not fit the 32-step roll of the play-line test.
    float NoteIn(const char* inParam, int inRow, int inStep)
    {
        return Floats(inParam)[std::size_t(inStep + inRow * 16)];
    }
    // The centre of a cell of 20 x 20 pixels, lowered out of the value-drag quarter.
    static juce::Point<float> Body(int inRow, int inStep)
    {
        // Cell (2, 3) gives (70, 52): 10 pixels from either side, clear of the note edges that
        // start a resize, and 12 below the cell's top, where the value-drag zone is 5 pixels high.
        return {static_cast<float>(inStep * 20 + 10), static_cast<float>(inRow * 20 + 12)};
    }
};

// Runs a table of builds: an entry with an error text must be refused with that text, and an entry
// with an empty one must build.
TEST_F(StepPianoRollTest, CreationRefusesMissingRolesWrongSizesAndConflictingModes)
{
    struct Case
    {
        const char* mAttributes;
        std::string mParams;
        // Part of the expected error; empty when the build has to succeed.
        const char* mError;
    };
    // The smallest set of roles a roll accepts. Entries add to it, so a refusal comes from what
    // was added.
    const std::string required = Bind({{"Running", "IsRunning"},
                                       {"Step", "PositionPointerCurrentStep"},
                                       {"InStep", "PositionPointerInStep"},
                                       {"Notes", "SequencerState"}});
    // The first entry lacks only PositionPointerInStep, yet the message lists all four mandatory
    // roles. Where a size is wrong, the other bindings fit: the polyrhythm entry with Step binds
    // RowInStep and RowTrack, so only the current step is refused. The entry with both free-draw
    // and multi-select sets one step per column, which rules out the polyphony refusal as its
    // cause.
    const Case cases[] = {
        {"", Bind({{"Running", "IsRunning"}, {"Step", "PositionPointerCurrentStep"}, {"Notes", "SequencerState"}}),
         "Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
         "PositionPointerInStep, SequencerState"},
        {"", required + Bind({{"Track", "Lengths"}}), "R : unsupported parameter Lengths"},
        {"", required + Bind({{"RowTrack", "SequencerParam2State"}}),
         "Piano Roll : Parameter SequencerParam2State expected size is 512"},
        {"", required + Bind({{"Poly", "SequencerPolyrhythm"}}),
         "Piano Roll Polyrhythm : Parameter TrackLength mandatory"},
        {"", required + Bind({{"Poly", "SequencerPolyrhythm"}, {"Track", "TrackLength"}}),
         "Piano Roll : Parameter TrackLength expected size is 32"},
        {"",
         Bind({{"Running", "IsRunning"},
               {"Step", "PositionPointerCurrentStep"},
               {"RowInStep", "PositionPointerInStep"},
               {"Notes", "SequencerState"},
               {"Poly", "SequencerPolyrhythm"},
               {"RowTrack", "TrackLength"}}),
         "Piano Roll : Parameter PositionPointerCurrentStep expected size is 32"},
        {R"(free-draw="1" multi-select="1" max-steps-per-column="1")", required,
         "R : can't have both free-draw mode and multiselect"},
        // The default polyphony is the row count.
        {R"(free-draw="1")", required, "R : can't be both polyphonic and free-draw mode"},
        {R"(free-draw="1" max-steps-per-column="1")", required, ""},
        {"",
         Bind({{"Running", "IsRunning"},
               {"RowSteps", "PositionPointerCurrentStep"},
               {"RowInStep", "PositionPointerInStep"},
               {"Notes", "SequencerState"},
               {"Poly", "SequencerPolyrhythm"},
               {"RowTrack", "TrackLength"}}),
         ""},
    };
    for (const Case& c : cases)
    {
        const bool built = BuildRollXml(c.mAttributes, c.mParams);
        // Tests the first character, so it is true for an empty text.
        if (*c.mError == 0)
            EXPECT_TRUE(built) << c.mAttributes << ": " << Error();
        else
        {
            EXPECT_FALSE(built) << c.mAttributes << c.mParams;
            // A search and not a comparison, so the builder may put other text around the message.
            EXPECT_NE(Error().find(c.mError), std::string::npos) << c.mParams << ": " << Error();
        }
    }
    // A note grid of another size than rows x steps x 4 bytes.
    mModel.SetDataSize(mModel.FindId("Notes"), 500);
    // The Notes parameter keeps its wrong size from here on, so this check has to come after the
    // table.
    EXPECT_FALSE(BuildRollXml("", required));
    EXPECT_NE(Error().find("Piano Roll : Parameter SequencerState expected size is 512"), std::string::npos) << Error();
}

// The position is a plain 0..1 value here, without items, so it can fall between two steps. The
// signal carries whole steps only, while the play line follows the fraction.
TEST_F(StepPianoRollTest, FloatPositionDrawsThePlayLineAndAnnouncesTheStepOnce)
{
    // The resize must come first: the 32-step roll needs 8 x 32 x 4 = 1024 bytes and would be
    // refused with the fixture's 512.
    SizeData(8, 32);
    EXPECT_TRUE(Build(R"(<pianoroll title="R" x="0" y="0" w="320" h="160" rows-count="8" steps-count="32">)" +
                      Bind({{"Running", "IsRunning"},
                            {"Step", "PositionPointerCurrentStep"},
                            {"InStep", "PositionPointerInStep"},
                            {"Notes", "SequencerState"}}) +
                      "</pianoroll>"))
        << Error();
    PianoRoll& roll = Get<PianoRoll>("R");
    std::vector<int> steps;
    RegistryEntry entry;
    // The entry holds the signal as a boost::any, and any_cast throws unless the type named is
    // exactly the stored one. The ASSERT stops the test before a cast on an entry that was not
    // filled.
    ASSERT_TRUE(roll.GetSignal("CurrentStepChanged", entry));
    boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([&](int inStep) { steps.push_back(inStep); });

    mModel.SetValue(mModel.FindId("Running"), 1.0f, true);
    mModel.SetValue(mModel.FindId("Step"), 0.5f, true);
    // The same value again: step 15 must not be announced a second time.
    mModel.SetValue(mModel.FindId("Step"), 0.5f, true);
    // The value spans the 31 intervals between the first and the last step, so 0.5 x 31 = 15.5.
    // Without polyrhythm all rows share that position.
    for (float step : roll.GetCurrentSteps())
        EXPECT_FLOAT_EQ(step, 15.5f);
    EXPECT_EQ(steps, std::vector<int>{15});
    // Step width 10: trunc(10 x 15.5 + 0.5) = 155.
    EXPECT_EQ(roll.PlaybackLineX(0), 155);
    // The in-step part is added to the position before scaling: trunc(10 x (15.5 + 0.5) + 0.5) =
    // 160. Asking for row 7 instead of row 0 shows that the line is common to the rows.
    mModel.SetValue(mModel.FindId("InStep"), 0.5f, true);
    EXPECT_EQ(roll.PlaybackLineX(7), 160);

    const juce::Image image = sctest::Paint(roll, "step_pianoroll_playline");
    // y 30 is the middle of row 1, away from the horizontal grid lines at 20 and 40.
    EXPECT_EQ(image.getPixelAt(160, 30), juce::Colour(0xFFFF4040u));
    EXPECT_NE(image.getPixelAt(158, 30), juce::Colour(0xFFFF4040u));
}

TEST_F(StepPianoRollTest, ClickAddsALengthOneNoteAndRightDragErasesEveryNoteItCrosses)
{
    PianoRoll& roll = BuildRoll(R"(param2-default-val="0.25")");
    // A left click on an empty cell: the new note gets length 1, and its second value comes from
    // param2-default-val and not from the zero already in the grid.
    Gesture(roll, {Body(2, 3)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 3), 1.0f);
    EXPECT_FLOAT_EQ(NoteIn("P2", 2, 3), 0.25f);
    // A second click keeps the note (no toggle).
    Gesture(roll, {Body(2, 3)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 3), 1.0f);

    // Row 2 now has a note on each side of the path's end and one that covers steps 5 and 6; the
    // note in row 4 shows that the erase keeps to the rows the mouse crosses.
    SetNotes({{2, 3, 1.0f}, {2, 5, 2.0f}, {2, 9, 1.0f}, {4, 6, 1.0f}});
    // One jump from step 2 to step 7: every cell between counts as crossed.
    Gesture(roll, {Body(2, 2), Body(2, 7)}, kRight, kRight);
    const std::vector<float> notes = Floats("Notes");
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 3), 0.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 5), 0.0f) << "erased through its second cell";
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 9), 1.0f) << "not crossed";
    EXPECT_FLOAT_EQ(NoteIn("Notes", 4, 6), 1.0f) << "another row";
    // A right click erases the note under it.
    Gesture(roll, {Body(2, 9)}, kRight, kRight);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 9), 0.0f);
}

// A right drag starts at the pressed cell: neither at the start of the note
// pressed in its last cell, nor at the grid's corner after a press that only
// cleared a selection. Notes off the mouse's path stay.
TEST_F(StepPianoRollTest, RightDragErasesOnlyFromThePressedCell)
{
    const struct
    {
        const char* mName;
        bool mSelectFirst;
        juce::Point<float> mFrom;
        juce::Point<float> mTo;
    } cases[] = {
        {"pressed in a long note's last cell", false, Body(0, 9), Body(3, 9)},
        {"pressed after a selection", true, Body(3, 6), Body(3, 7)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PianoRoll& roll = BuildRoll(R"(multi-select="1" enable-select-all="1")");
        // The long note covers steps 0 to 9 of row 0, so the first case presses in its last cell.
        // A path drawn from step 0 of row 0 down to row 3 would slope through the three short
        // notes in rows 1 and 2; from the pressed cell it stays in column 9 or in row 3.
        SetNotes({{0, 0, 10.0f}, {1, 3, 1.0f}, {2, 4, 1.0f}, {1, 2, 1.0f}});
        if (c.mSelectFirst)
        {
            // Command-A fills the selection. The ASSERT after it matters: with nothing selected,
            // the case would pass without testing a press that clears a selection.
            roll.keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
            ASSERT_FALSE(roll.GetSelection().empty());
        }
        Gesture(roll, {c.mFrom, c.mTo}, kRight, kRight);
        for (const auto& [row, step] : std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 4}})
            EXPECT_FLOAT_EQ(NoteIn("Notes", row, step), 1.0f) << "off the path: " << row << ", " << step;
    }
}

TEST_F(StepPianoRollTest, FullStepRefusesANewNoteAndAMovedNoteSnapsBack)
{
    PianoRoll& roll = BuildRoll(R"(max-steps-per-column="2")");
    // Step 3 holds two notes and is full at the limit of two; step 5 has room.
    SetNotes({{0, 3, 1.0f}, {1, 3, 1.0f}, {2, 5, 1.0f}});
    Gesture(roll, {Body(2, 3)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 3), 0.0f);
    // The drag passes over step 4, which has room, and ends on the full step 3. The note goes back
    // to step 5, where it started.
    Gesture(roll, {Body(2, 5), Body(2, 4), Body(2, 3)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 5), 1.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 3), 0.0f);
    // Into a step with room the move goes through.
    Gesture(roll, {Body(2, 5), Body(2, 8)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 5), 0.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 8), 1.0f);
    // A start dragged into a full step snaps back, even where the note of its
    // own row starts there.
    SetNotes({{0, 1, 1.0f}, {1, 1, 1.0f}, {0, 3, 2.0f}});
    // x 62 is 2 pixels inside the left edge of the note at step 3, so this drags its start and not
    // the note. x 22 is in step 1, which already holds notes in rows 0 and 1.
    Gesture(roll, {{62.0f, 12.0f}, {22.0f, 12.0f}});
    const std::vector<float> notes = Floats("Notes");
    // Row 0 is the front of the grid. Both notes are as before: length 1 at step 1 and length 2 at
    // step 3.
    EXPECT_EQ(std::vector<float>(notes.begin(), notes.begin() + 8), (std::vector<float>{0, 1, 0, 2, 0, 0, 0, 0}));
}

TEST_F(StepPianoRollTest, EdgeDragsKeepNotesInsideTheGridAndShortenTheNotesTheyReach)
{
    PianoRoll& roll = BuildRoll();
    // Row 0 comes first in the grid, so its first eight steps are the first eight floats. The
    // lambda reads the parameter anew on each call, so it shows the state after the last gesture.
    const auto row0 = [this] {
        const std::vector<float> notes = Floats("Notes");
        return std::vector<float>(notes.begin(), notes.begin() + 8);
    };
    // The second note covers steps 4 to 6, from x 80 to 140. The gestures press 2 pixels inside
    // one of its ends, which takes hold of that edge.
    SetNotes({{0, 0, 3.0f}, {0, 4, 3.0f}});
    // Left edge of the note at 4 dragged to step 1: the earlier note that
    // starts at step 0 keeps only its first step.
    Gesture(roll, {{82.0f, 12.0f}, {30.0f, 12.0f}});
    // The end stays in place after step 6, so a start at step 1 gives 7 - 1 = 6 steps.
    EXPECT_EQ(row0(), (std::vector<float>{1, 6, 0, 0, 0, 0, 0, 0}));
    // Right edge dragged far left: never shorter than one step.
    Gesture(roll, {{138.0f, 12.0f}, {10.0f, 12.0f}});
    // x 138 is 2 pixels inside the end at 140. The start stays at step 1, and the length stops at
    // 1 although the mouse goes on to step 0.
    EXPECT_EQ(row0(), (std::vector<float>{1, 1, 0, 0, 0, 0, 0, 0}));
    // Left edge dragged past the note's end: one step, at its last cell.
    SetNotes({{0, 2, 2.0f}});
    // The note covers steps 2 and 3. With its end fixed after step 3, the latest start that leaves
    // one step is 3.
    Gesture(roll, {{42.0f, 12.0f}, {150.0f, 12.0f}});
    EXPECT_EQ(row0(), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0}));
    // Left edge dragged left from step 0 stays at 0.
    SetNotes({{0, 0, 2.0f}});
    // The mouse leaves the component at x -40. Neither a negative start nor a longer note may come
    // of it.
    Gesture(roll, {{2.0f, 12.0f}, {-40.0f, 12.0f}});
    EXPECT_EQ(row0(), (std::vector<float>{2, 0, 0, 0, 0, 0, 0, 0}));
}

// The roll scrolled under a still mouse during a drag: the toolkit gives the
// drag (and the press) in the roll's new place, and the edit stays where the
// mouse pressed, for a move and for a right-drag erase alike.
TEST_F(StepPianoRollTest, AScrollDuringADragDoesNotMoveTheEdit)
{
    // Covers both edits in one loop, because each compares the drag with a remembered press that
    // the scroll has put elsewhere in the roll's coordinates.
    PianoRoll& roll = BuildRoll();
    const juce::Point<int> home = roll.getPosition();
    for (const bool erase : {false, true})
    {
        SCOPED_TRACE(erase ? "erase" : "move");
        // The previous pass left the roll shifted by 40 pixels, so each pass puts it back before
        // it presses.
        roll.setTopLeftPosition(home);
        SetNotes({{2, 5, 1.0f}, {2, 1, 1.0f}});
        const juce::ModifierKeys mods = erase ? kRight : kLeft;
        const juce::Point<float> down = Body(2, 5);
        // Hovered first, as a user's pointer reaches the note: the press on
        // its body starts a move.
        roll.mouseMove(MouseEventAt(roll, down.x, down.y, {}, down.x, down.y));
        roll.mouseDown(MouseEventAt(roll, down.x, down.y, mods, down.x, down.y));
        roll.setTopLeftPosition(home + juce::Point<int>(40, 0));
        // The mouse is still on the screen, but the roll moved 40 pixels right under it, so (110,
        // 52) becomes (70, 52). That is step 3, two steps from the pressed note.
        const juce::Point<float> now = down - juce::Point<float>(40.0f, 0.0f);
        // The press point passed here is shifted as well, so the roll cannot tell from this event
        // alone where the note was pressed.
        roll.mouseDrag(MouseEventAt(roll, now.x, now.y, mods, now.x, now.y));
        roll.mouseUp(MouseEventAt(roll, now.x, now.y, mods, now.x, now.y));
        EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 5), erase ? 0.0f : 1.0f) << "the pressed note";
        EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 1), 1.0f) << "a note two scrolls away";
        // Step 3 is under the mouse after the scroll; a note here would mean that the scroll had
        // been taken for a two-step move.
        EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 3), 0.0f);
    }
    roll.setTopLeftPosition(home);
}

TEST_F(StepPianoRollTest, MovesShortenOrReplaceNotesAndAltCopiesWithTheValues)
{
    PianoRoll& roll = BuildRoll();
    // Onto part of another note: the other one ends before the moved note.
    SetNotes({{0, 1, 1.0f}, {0, 6, 3.0f}});
    // The other note covers steps 6 to 8 and the moved one lands on 7, so 7 - 6 = 1 step is left
    // of it. Its part after the moved note is gone too.
    Gesture(roll, {Body(0, 1), Body(0, 7)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 0, 6), 1.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 0, 7), 1.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 0, 1), 0.0f);
    // Onto another note's start: that note goes.
    SetNotes({{0, 1, 1.0f}, {0, 6, 2.0f}});
    Gesture(roll, {Body(0, 1), Body(0, 6)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 0, 6), 1.0f);
    // The replaced note was two steps long; nothing of it may stay behind at its second step.
    EXPECT_FLOAT_EQ(NoteIn("Notes", 0, 7), 0.0f);

    // Alt at release copies; both values travel with the note.
    SetNotes({{2, 5, 2.0f}});
    std::vector<float> p1(128, 0.0f);
    std::vector<float> p2(128, 0.0f);
    // The values are written to both cells of the two-step note, because each cell a note covers
    // holds its own copy. The index 5 + 2 x 16 = 37 is cell (2, 5).
    p1[5 + 2 * 16] = p1[6 + 2 * 16] = 0.3f;
    p2[5 + 2 * 16] = p2[6 + 2 * 16] = 0.7f;
    mModel.SetData(mModel.FindId("P1"), p1.data(), 512, true);
    mModel.SetData(mModel.FindId("P2"), p2.data(), 512, true);
    // Alt is absent at the press and in the drag and is down only at release, which shows that the
    // release decides between move and copy. withFlags adds Alt to the left-button flag.
    Gesture(roll, {Body(2, 5), Body(3, 8)}, kLeft, kLeft.withFlags(juce::ModifierKeys::altModifier));
    // The original keeps its place and its length, which tells a copy from a move.
    EXPECT_FLOAT_EQ(NoteIn("Notes", 2, 5), 2.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 3, 8), 2.0f);
    // Steps 8 and 9 are the two cells of the copy; each needs the values, not just the first.
    for (int step : {8, 9})
    {
        EXPECT_FLOAT_EQ(NoteIn("P1", 3, step), 0.3f) << step;
        EXPECT_FLOAT_EQ(NoteIn("P2", 3, step), 0.7f) << step;
    }
    // A move towards the end stops where the note still fits.
    SetNotes({{1, 10, 4.0f}});
    Gesture(roll, {Body(1, 10), Body(1, 15)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 1, 10), 0.0f);
    // The last start that leaves room for four steps is 16 - 4 = 12, so the drag to step 15 ends
    // there with the length intact.
    EXPECT_FLOAT_EQ(NoteIn("Notes", 1, 12), 4.0f);
}

// A selection moves as one: a note landing where another selected note
// starts does not take that note's place, and each note keeps its values.
TEST_F(StepPianoRollTest, ASelectionMovedOntoItselfKeepsEveryNote)
{
    // In both cases the move puts A exactly on B's old start. By two steps, A goes from step 1 to
    // 3 and B from 3 to 5; by one row, A goes from row 0 to 1 and B from 1 to 2.
    const struct
    {
        const char* mName;
        Cell mA;
        Cell mB;
        // The lasso starts on an empty cell, since a press on a note would begin a move instead.
        juce::Point<float> mLassoFrom;
        juce::Point<float> mLassoTo;
        Cell mBy; // rows and steps the selection moves
    } cases[] = {
        {"two steps right in a row", {0, 1}, {0, 3}, Body(1, 0), Body(0, 4), {0, 2}},
        {"one row down in a step", {0, 2}, {1, 2}, Body(0, 0), Body(1, 3), {1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PianoRoll& roll = BuildRoll(R"(multi-select="1")");
        SetNotes({{c.mA.mRow, c.mA.mStep, 1.0f}, {c.mB.mRow, c.mB.mStep, 1.0f}});
        // Two different values tell the notes apart after the move; with equal ones a swapped or
        // lost value would go unnoticed.
        std::vector<float> p1(128, 0.0f);
        p1[std::size_t(c.mA.mStep + c.mA.mRow * 16)] = 0.25f;
        p1[std::size_t(c.mB.mStep + c.mB.mRow * 16)] = 0.75f;
        mModel.SetData(mModel.FindId("P1"), p1.data(), 512, true);
        Gesture(roll, {c.mLassoFrom, (c.mLassoFrom + c.mLassoTo) / 2.0f, c.mLassoTo});
        // With fewer than two notes selected, the drag below would not be the group move this test
        // is about.
        ASSERT_EQ(roll.GetSelection().size(), 2u);
        const Cell a{c.mA.mRow + c.mBy.mRow, c.mA.mStep + c.mBy.mStep};
        const Cell b{c.mB.mRow + c.mBy.mRow, c.mB.mStep + c.mBy.mStep};
        // Only A is dragged by its body; B has to follow because it is selected.
        Gesture(roll, {Body(c.mA.mRow, c.mA.mStep), Body(a.mRow, a.mStep)});
        EXPECT_FLOAT_EQ(NoteIn("Notes", c.mA.mRow, c.mA.mStep), 0.0f) << "A left its cell";
        EXPECT_FLOAT_EQ(NoteIn("Notes", a.mRow, a.mStep), 1.0f) << "A arrived";
        EXPECT_FLOAT_EQ(NoteIn("Notes", b.mRow, b.mStep), 1.0f) << "B arrived";
        EXPECT_FLOAT_EQ(NoteIn("P1", a.mRow, a.mStep), 0.25f);
        EXPECT_FLOAT_EQ(NoteIn("P1", b.mRow, b.mStep), 0.75f);
        // The selection names cells, so it has to be rewritten with the new positions when the
        // notes move.
        EXPECT_EQ(roll.GetSelection(), (std::vector<Cell>{a, b}));
    }
}

// Growing a selection's ends over the next selected note takes that note in,
// as growing one note does; no note is left starting inside another.
TEST_F(StepPianoRollTest, SelectedEndsGrownOverTheNextNoteTakeItIn)
{
    PianoRoll& roll = BuildRoll(R"(multi-select="1" enable-select-all="1")");
    // The notes touch: the first covers steps 3 and 4, the second 5 and 6. Any growth of the first
    // one's end therefore reaches the second.
    SetNotes({{0, 3, 2.0f}, {0, 5, 2.0f}});
    roll.keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
    ASSERT_EQ(roll.GetSelection(), (std::vector<Cell>{{0, 3}, {0, 5}}));
    // The right edge of the first note (its last cell is step 4), two steps on.
    Gesture(roll, {{97.0f, 12.0f}, {137.0f, 12.0f}});
    // 2 + 2 = 4 steps, from 3 to 6. The first note's new length covers step 5, so the second note
    // is taken in, and its own growth does not lengthen the first.
    EXPECT_FLOAT_EQ(NoteIn("Notes", 0, 3), 4.0f);
    for (int step = 4; step < 16; ++step)
        EXPECT_FLOAT_EQ(NoteIn("Notes", 0, step), 0.0f) << step;
    // The cell of the note that was taken in must leave the selection, or later edits would act on
    // a note that is no longer there.
    EXPECT_EQ(roll.GetSelection(), (std::vector<Cell>{{0, 3}}));
}

TEST_F(StepPianoRollTest, TopQuarterDragChangesParam1AndShiftParam2)
{
    PianoRoll& roll = BuildRoll(R"(param1-sensitivity="0.01")");
    // The note covers x 80 to 120 in row 1. The press at x 90 is in its first cell only, yet both
    // cells have to follow.
    SetNotes({{1, 4, 2.0f}});
    // Top quarter of row 1: y 20 to 25.
    Gesture(roll, {{90.0f, 21.0f}, {90.0f, 1.0f}});
    // 20 pixels up at 0.01 per pixel raise the value from 0 to 0.2.
    EXPECT_NEAR(NoteIn("P1", 1, 4), 0.2f, 1e-6f);
    EXPECT_NEAR(NoteIn("P1", 1, 5), 0.2f, 1e-6f);
    // The value is clamped to 0..1.
    Gesture(roll, {{90.0f, 21.0f}, {90.0f, -500.0f}});
    // 521 pixels up would add 5.21 to the 0.2 from the first drag; the result stops at 1.
    EXPECT_FLOAT_EQ(NoteIn("P1", 1, 4), 1.0f);
}

TEST_F(StepPianoRollTest, PolyrhythmOffEqualisesTheTrackLengthsAndPushesThem)
{
    // With the polyrhythm role bound, both position parameters and the track length have to be
    // per-row blocks of 32 bytes.
    PianoRoll& roll = BuildRoll({}, Bind({{"Running", "IsRunning"},
                                          {"RowSteps", "PositionPointerCurrentStep"},
                                          {"RowInStep", "PositionPointerInStep"},
                                          {"Notes", "SequencerState"},
                                          {"RowTrack", "TrackLength"},
                                          {"Poly", "SequencerPolyrhythm"}}));
    // Polyrhythm goes on before the lengths are written, since rows may differ only while it is
    // on.
    mModel.SetValue(mModel.FindId("Poly"), 1.0f, true);
    // These are lengths in steps, one float per row, not 0..1 values like the single Track
    // parameter's.
    const std::vector<float> lengths{4, 12, 8, 16, 3, 5, 6, 7};
    mModel.SetData(mModel.FindId("RowTrack"), lengths.data(), 32, true);
    EXPECT_EQ(roll.GetTrackLengths(), lengths);
    // The roll scrolled 40 px under a still mouse during a track-end drag:
    // the toolkit gives the drag 40 px to the left, and the end stays where
    // the mouse pressed.
    const juce::Point<int> home = roll.getPosition();
    // Row 1 is 12 steps long, so its end is at 12 x 20 = 240; y 30 is the middle of that row.
    roll.mouseMove(MouseAt(roll, 240.0f, 30.0f));
    roll.mouseDown(MouseEventAt(roll, 240.0f, 30.0f, kLeft, 240.0f, 30.0f));
    roll.setTopLeftPosition(home + juce::Point<int>(40, 0));
    roll.mouseDrag(MouseEventAt(roll, 200.0f, 30.0f, kLeft, 200.0f, 30.0f));
    roll.mouseUp(MouseEventAt(roll, 200.0f, 30.0f, kLeft, 200.0f, 30.0f));
    roll.setTopLeftPosition(home);
    // Taken at face value, x 200 would have set the length to 10.
    EXPECT_FLOAT_EQ(roll.GetTrackLengths()[1], 12.0f);
    // A track-end drag on row 1 changes that row only while polyrhythm is on.
    Gesture(roll, {{240.0f, 30.0f}, {200.0f, 30.0f}});
    // The same two points with the roll at rest: this time the mouse did move, and 200 / 20 = 10
    // steps.
    EXPECT_FLOAT_EQ(roll.GetTrackLengths()[1], 10.0f);
    EXPECT_FLOAT_EQ(roll.GetTrackLengths()[0], 4.0f);

    mModel.SetValue(mModel.FindId("Poly"), 0.0f, true);
    // Turning polyrhythm off writes to the parameter as well as to the view. Here 16 is both the
    // longest row length and the step count.
    EXPECT_EQ(Floats("RowTrack"), std::vector<float>(8, 16.0f));
    EXPECT_EQ(roll.GetTrackLengths(), std::vector<float>(8, 16.0f));
}

TEST_F(StepPianoRollTest, EditedNoteReportAndExternalEdits)
{
    PianoRoll& roll = BuildRoll(R"(edit="1")");
    std::vector<std::string> events;
    // The inner callback takes its value as auto, so one helper serves signals that carry text, a
    // whole number or a double. It keeps only the pointer to the name, which works because the
    // callers pass string literals.
    const auto listen = [&](const char* inName, auto* inSignal) {
        inSignal->connect([&events, inName](auto inValue) {
            std::ostringstream text;
            text << inName << "=" << inValue;
            events.push_back(text.str());
        });
    };
    RegistryEntry entry;
    ASSERT_TRUE(roll.GetSignal("CurrentEditedStepInfo", entry));
    listen("info", boost::any_cast<SignalOf<void(const std::string&)>*>(entry.mValue));
    ASSERT_TRUE(roll.GetSignal("CurrentEditedNoteOn", entry));
    listen("on", boost::any_cast<SignalOf<void(int)>*>(entry.mValue));
    ASSERT_TRUE(roll.GetSignal("CurrentEditedLength", entry));
    listen("length", boost::any_cast<SignalOf<void(double)>*>(entry.mValue));

    // No note selected: the report names cell (0, 0).
    roll.NotifyEditedNote();
    // Without a note the report stops after the note-on state 0; no length follows.
    EXPECT_EQ(events, (std::vector<std::string>{"info=[0,0]", "on=0"}));

    SetNotes({{3, 8, 4.0f}});
    events.clear();
    // The click is on step 9, the second cell of the note. The report and GetEditedNote name the
    // note by its first cell, (3, 8).
    Gesture(roll, {Body(3, 9)});
    EXPECT_EQ(roll.GetEditedNote(), (Cell{3, 8}));
    // The gesture may send more than one report, so only the last three events are compared. The
    // ASSERT keeps end() - 3 inside the vector.
    ASSERT_GE(events.size(), 3u);
    // The length is a fraction of the step count: 4 / 16 = 0.25.
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"info=[3,8]", "on=1", "length=0.25"}));

    // The slot sets the edited note's length as a fraction of the steps.
    ASSERT_TRUE(roll.GetSlot("CurrentEditedLengthChanged", entry));
    // 0.125 x 16 steps = 2 steps for the edited note (3, 8). The any_cast has to name the exact
    // slot signature.
    boost::any_cast<SlotFunction<void(int, float)>>(entry.mValue)(0, 0.125f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 3, 8), 2.0f);
    ASSERT_TRUE(roll.GetSlot("Param1TrackChanged", entry));
    // The value comes first and the row second. It reaches the whole of row 3, with or without
    // notes: floats 3 x 16 = 48 to 63.
    boost::any_cast<SlotFunction<void(double, int)>>(entry.mValue)(0.5, 3);
    const std::vector<float> p1 = Floats("P1");
    EXPECT_EQ(std::vector<float>(p1.begin() + 48, p1.begin() + 64), std::vector<float>(16, 0.5f));
}

TEST_F(StepPianoRollTest, LassoCtrlAAndDeleteWorkOnTheSelection)
{
    // Each of the three attributes turns on one part of the test: the lasso, the Delete key and
    // the select-all key.
    PianoRoll& roll = BuildRoll(R"(multi-select="1" enable-del-key="1" enable-select-all="1")");
    EXPECT_TRUE(roll.getWantsKeyboardFocus());
    // The note in row 5 lies outside the lasso and has to survive the deletion.
    SetNotes({{0, 1, 2.0f}, {1, 3, 1.0f}, {5, 10, 1.0f}});
    // A lasso from the empty cell (0, 0) to (2, 4) takes the first two notes.
    Gesture(roll, {Body(0, 0), Body(1, 2), Body(2, 4)});
    EXPECT_EQ(roll.GetSelection(), (std::vector<Cell>{{0, 1}, {1, 3}}));
    // The release must end the lasso, or the next mouse event would go on stretching it.
    EXPECT_EQ(roll.GetDragMode(), PianoRoll::kNone);
    // True tells JUCE that the key was used; the roll returns it only when there was something to
    // delete.
    EXPECT_TRUE(roll.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_FLOAT_EQ(NoteIn("Notes", 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 1, 3), 0.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 5, 10), 1.0f);
    EXPECT_TRUE(roll.GetSelection().empty());
    // With nothing selected any more the key is left to the editor and the host.
    ASSERT_EQ(roll.GetSelectedNote(), (Cell{-1, -1}));
    EXPECT_FALSE(roll.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_FLOAT_EQ(NoteIn("Notes", 5, 10), 1.0f);

    // The notes do get selected, yet the result is false, so the key press goes on to the parent
    // components.
    EXPECT_FALSE(roll.keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(roll.GetSelection(), (std::vector<Cell>{{5, 10}}));
    EXPECT_FALSE(roll.keyPressed(juce::KeyPress('x')));
}

TEST_F(StepPianoRollTest, PaintsGroupsNotesTrackEndAndTheOffVeil)
{
    // Notes are drawn in the plain steps-color with velocity shading off; the P2 grid is all zeros
    // in this test.
    PianoRoll& roll = BuildRoll(R"(steps-color="FF00FF00" show-param2-as-velocity="0")");
    // Covers steps 2 to 4 of row 1, from x 40 to 100 and y 20 to 40.
    SetNotes({{1, 2, 3.0f}});
    mModel.SetValue(mModel.FindId("Track"), 11.0f / 15.0f, true);
    // The single track length applies to all eight rows when there is no polyrhythm.
    EXPECT_EQ(roll.GetTrackLengths(), std::vector<float>(8, 12.0f));
    const juce::Image image = sctest::Paint(roll, "step_pianoroll_grid");
    // A group is four steps, 80 pixels wide, so x 10 is in the first one and x 90 in the second.
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colour(0xFF4C4C4Cu)) << "first four-step group";
    EXPECT_EQ(image.getPixelAt(90, 10), juce::Colour(0xFF545454u)) << "second group";
    EXPECT_EQ(image.getPixelAt(50, 30), juce::Colour(0xFF00FF00u)) << "note (1, 2)";
    EXPECT_EQ(image.getPixelAt(90, 30), juce::Colour(0xFF00FF00u)) << "its last cell";
    EXPECT_EQ(image.getPixelAt(110, 30), juce::Colour(0xFF545454u)) << "past its end";
    // The marker is at the end of the track, 12 x 20 = 240. The probe at x 280 is in step 14,
    // beyond it.
    EXPECT_EQ(image.getPixelAt(240, 70), juce::Colour(0xFFFFFFFFu)) << "track-length marker";
    EXPECT_EQ(image.getPixelAt(280, 70), juce::Colour(0xFF404040u)) << "past the track length";
    EXPECT_EQ(image.getPixelAt(20, 70), juce::Colour(0xFF404040u)) << "grid line";

    mModel.SetValue(mModel.FindId("On"), 0.0f, true);
    const juce::Image off = sctest::Paint(roll, "step_pianoroll_off");
    // The same pixel showed the green note a moment ago; with the roll off the veil hides it.
    EXPECT_EQ(off.getPixelAt(50, 30), juce::Colour(0xFF404040u));
}

TEST_F(StepPianoRollTest, NoteWhoseShownParam1RoundsToZeroIsNotDrawn)
{
    PianoRoll& roll = BuildRoll(R"(steps-color="FF00FF00" show-param-in-step="1")");
    SetNotes({{1, 2, 1.0f}, {1, 6, 1.0f}});
    std::vector<float> p1(128, 0.0f);
    // The index is step + 16 for row 1, so the two values belong to the notes at steps 2 and 6.
    p1[2 + 16] = 0.3f;
    p1[6 + 16] = 0.6f;
    mModel.SetData(mModel.FindId("P1"), p1.data(), 512, true);
    // Magenta text has full blue while the note's green has none, so the blue channel alone tells
    // text from note.
    roll.SetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook, juce::Colour(0xFFFF00FFu));
    const juce::Image image = sctest::Paint(roll, "step_pianoroll_param_text");
    // One pixel in from the left of the cell and two from its top, where the fill shows and a
    // digit is unlikely to cover it.
    EXPECT_EQ(image.getPixelAt(41, 22), juce::Colour(0xFF4C4C4Cu)) << "0.3 shows as 0";
    EXPECT_EQ(image.getPixelAt(121, 22), juce::Colour(0xFF00FF00u)) << "0.6 shows as 1";
    bool text = false;
    // Scans the inside of cell (1, 6) for text. The greys of the grid stay far below 128 in blue,
    // so only the magenta text can pass.
    for (int y = 21; y < 40; ++y)
        for (int x = 121; x < 139; ++x)
            text = text || image.getPixelAt(x, y).getBlue() > 128;
    EXPECT_TRUE(text) << "its value is written in it";
}

TEST_F(StepPianoRollTest, FreeDrawPaintsOneNotePerStepWithParam1FromTheRow)
{
    PianoRoll& roll = BuildRoll(R"(free-draw="1" max-steps-per-column="1")");
    // A note in another row of step 2, which the stroke will cross at row 3.
    SetNotes({{6, 2, 1.0f}});
    // The stroke passes through one cell in each of the steps 1, 2 and 3 while the button is held.
    Gesture(roll, {Body(1, 1), Body(3, 2), Body(4, 3)});
    EXPECT_FLOAT_EQ(NoteIn("Notes", 3, 2), 1.0f);
    EXPECT_FLOAT_EQ(NoteIn("Notes", 6, 2), 0.0f) << "the step's other note gives way";
    EXPECT_FLOAT_EQ(NoteIn("Notes", 4, 3), 1.0f);
    // The first value follows the row the mouse was in: row 4 gives 4 / 127.
    EXPECT_FLOAT_EQ(NoteIn("P1", 4, 3), 4.0f / 127.0f);
}

// -- Float parameters --------------------------------------------------------------------------------

class FloatPianoRollTest : public WidgetBuildTest
{
protected:
    static constexpr int kSteps = 4;
    static constexpr int kVoices = 4;
    FloatPianoRollTest()
    {
        // The role list comes from the class under test, so the parameters match what it looks for
        // with four steps and four voices.
        const std::vector<std::string> roles = PianoRollWithFloatParams::BuildRoleNames(kSteps, kVoices);
        for (const std::string& role : roles)
        {
            std::vector<std::string> items;
            // The track length is a choice from "1" to "4"; the other parameters have no items.
            if (role == "TrackLength")
                for (int i = 1; i <= kSteps; ++i)
                    items.push_back(std::to_string(i));
            // A pitch of 1.0 means 128, above the highest row, so each voice starts without a
            // note. The on switch and the track length start at their maximum and everything else
            // at 0. rfind with position 0 tests for a prefix.
            const float value = role.rfind("Pitch_S", 0) == 0 || role == "OnOff" || role == "TrackLength" ? 1.0f : 0.0f;
            mModel.Add({"F" + role, "F" + role, items, value, value});
            mBindings += R"(<multiple_params param="F)" + role + R"(" title=")" + role + R"("/>)";
        }
    }
    // Takes extra attributes only; the bindings are always the full set that the constructor
    // collected.
    PianoRollWithFloatParams& BuildRoll(const std::string& inAttributes = {})
    {
        // 128 rows of 10 pixels, four steps of 40.
        EXPECT_TRUE(Build(R"(<pianoroll title="F" param-type="float" x="0" y="0" w="160" h="1280" check-bounds="0" )"
                          R"(steps-count="4" )"
                          R"(max-steps-per-column="4" )" +
                          inAttributes + ">" + mBindings + "</pianoroll>"))
            << Error();
        return Get<PianoRollWithFloatParams>("F");
    }
    // Lets tests use plain role names; the "F" prefix belongs to the model's parameter names.
    int Id(const std::string& inRole) { return mModel.FindId("F" + inRole); }
    float Param(const std::string& inRole) { return Value(("F" + inRole).c_str()); }
    void SetParam(const std::string& inRole, float inValue) { mModel.SetValue(Id(inRole), inValue, true); }
    std::string mBindings;
};

TEST_F(FloatPianoRollTest, MissingVoiceParametersAreRefused)
{
    // Only one role is bound, but the message lists every kind of parameter the roll needs.
    EXPECT_FALSE(Build(R"(<pianoroll title="F" param-type="float" steps-count="4" max-steps-per-column="4">)"
                       R"(<multiple_params param="FIsRunning" title="IsRunning"/></pianoroll>)"));
    EXPECT_NE(Error().find("Piano Roll : unable to find mandatory parameter : IsRunning, PositionPointerCurrentStep, "
                           "PositionPointerInStep, Pitch_S_x_Ix, Length_S_x_Ix, and Velocity_S_x_Ix"),
              std::string::npos)
        << Error();
}

TEST_F(FloatPianoRollTest, VoicesShowAsRowsByPitchAndSaveBackInAscendingOrder)
{
    PianoRollWithFloatParams& roll = BuildRoll();
    // Voices out of pitch order, one voice with no note (pitch above the rows).
    SetParam("Pitch_S1_I0", 67.0f / 128.0f);
    // A pitch is stored as note / 128 and drawn in row 127 - note: 67 goes to row 60, 64 to row 63
    // and 60 to row 67.
    SetParam("Pitch_S1_I1", 60.0f / 128.0f);
    SetParam("Pitch_S1_I2", 64.0f / 128.0f);
    SetParam("Pitch_S1_I3", 1.0f);
    // Length code 1 is one step. The fourth voice gets no length because its pitch gives it no
    // row.
    for (int j = 0; j < 3; ++j)
        SetParam("Length_S1_I" + std::to_string(j), 1.0f / 127.0f);
    SetParam("Velocity_S1_I0", 0.5f);
    SetParam("StepState_S1", 1.0f);
    const PianoRollGrid& notes = roll.GetNotes();
    for (int row : {67, 63, 60})
        EXPECT_FLOAT_EQ(notes.At(row, 1), 1.0f) << row;
    EXPECT_FLOAT_EQ(notes.At(127 - 67, 1), 1.0f);
    EXPECT_FLOAT_EQ(roll.GetParam2().At(127 - 67, 1), 0.5f);
    // Counts the whole column, so a note drawn by the silent fourth voice would show up wherever
    // it landed.
    int count = 0;
    for (int r = 0; r < 128; ++r)
        count += notes.At(r, 1) > 0.0f ? 1 : 0;
    EXPECT_EQ(count, 3);

    // Saving numbers the voices anew from the lowest pitch up, so 67 moves from voice 0 to voice
    // 2. Its velocity has to move with it.
    roll.PushStateToParameters();
    EXPECT_FLOAT_EQ(Param("Pitch_S1_I0"), 60.0f / 128.0f);
    EXPECT_FLOAT_EQ(Param("Pitch_S1_I1"), 64.0f / 128.0f);
    EXPECT_FLOAT_EQ(Param("Pitch_S1_I2"), 67.0f / 128.0f);
    // Voices left over after the three notes are written with the no-note pitch.
    EXPECT_FLOAT_EQ(Param("Pitch_S1_I3"), 1.0f);
    EXPECT_FLOAT_EQ(Param("Velocity_S1_I2"), 0.5f) << "the velocity travels with pitch 67";
    // Step 1 has notes and is saved as on; step 0 has none and is saved as off.
    EXPECT_FLOAT_EQ(Param("StepState_S1"), 1.0f);
    EXPECT_FLOAT_EQ(Param("StepState_S0"), 0.0f);
}

TEST_F(FloatPianoRollTest, AWrittenLengthReadsBackUnchangedInBothStepModes)
{
    for (const bool half : {false, true})
    {
        // The parameters outlive the first pass, so step 0 is switched off and its voice emptied
        // before the second roll is built.
        SetParam("StepState_S0", 0.0f);
        SetParam("Pitch_S0_I0", 1.0f);
        PianoRollWithFloatParams& roll = BuildRoll(half ? R"(length-in-half-steps="1")" : "");
        // A click on pitch 60 in step 0 (row 67), then its right edge
        // dragged into step 2: three steps long, or two and a half when
        // the mouse is in the first half of that step.
        Gesture(roll, {{20.0f, 675.0f}});
        // y 675 with 10-pixel rows is row 67, which is pitch 127 - 67 = 60.
        ASSERT_FLOAT_EQ(roll.GetNotes().At(67, 0), 1.0f);
        EXPECT_FLOAT_EQ(Param("Pitch_S0_I0"), 60.0f / 128.0f);
        EXPECT_FLOAT_EQ(Param("Length_S0_I0"), 1.0f / 127.0f);
        // The note ends at x 40, so x 35 takes hold of its right edge. Step 2 runs from 80 to 120:
        // 95 is in its first half and 105 in its second.
        Gesture(roll, {{35.0f, 675.0f}, {half ? 95.0f : 105.0f, 675.0f}});
        const float length = half ? 2.5f : 3.0f;
        ASSERT_FLOAT_EQ(roll.GetNotes().At(67, 0), length) << half;
        // Codes count half steps from 0: three steps give 2 x 3 - 1 = 5, and two and a half give
        // 4.
        EXPECT_FLOAT_EQ(Param("Length_S0_I0"), (2.0f * length - 1.0f) / 127.0f) << half;
        // The parameter read back (as a reload of the state does) gives the
        // same length.
        SetParam("Length_S0_I0", 0.0f);
        // The zero written just before makes this a real change of the parameter, not a repeat of
        // the value it already had.
        SetParam("Length_S0_I0", (2.0f * length - 1.0f) / 127.0f);
        EXPECT_FLOAT_EQ(roll.GetNotes().At(67, 0), length) << half;
        roll.PushStateToParameters();
        EXPECT_FLOAT_EQ(Param("Length_S0_I0"), (2.0f * length - 1.0f) / 127.0f) << half;
    }
    // Covers both ends of the code range: 0.5 is code 0 and 64 is code 127, the highest value that
    // divides by 127 to at most 1.
    for (const float length : {0.5f, 1.0f, 1.5f, 4.0f, 64.0f})
        EXPECT_FLOAT_EQ(PianoRollWithFloatParams::LengthFromCode(PianoRollWithFloatParams::LengthCode(length)), length);
}

TEST_F(FloatPianoRollTest, ReloadWithoutParam2ResetGivesEmptyCellsTheFirstVelocity)
{
    PianoRollWithFloatParams& roll = BuildRoll(R"(reset-param2="0")");
    SetParam("Velocity_S2_I0", 0.6f);
    SetParam("Pitch_S2_I0", 10.0f / 128.0f);
    SetParam("StepState_S2", 1.0f);
    // Row 0 has no note at this step, so this is an empty cell; with the reset turned off it shows
    // the first voice's velocity.
    EXPECT_FLOAT_EQ(roll.GetParam2().At(0, 2), 0.6f);
    EXPECT_FLOAT_EQ(roll.GetParam2().At(127 - 10, 2), 0.6f);
    EXPECT_FLOAT_EQ(roll.GetNotes().At(127 - 10, 2), 0.5f) << "length code 0 is half a step";

    // The selected note's voice is announced, and the slot selects by voice.
    std::vector<std::pair<int, int>> changes;
    RegistryEntry entry;
    ASSERT_TRUE(roll.GetSignal("CurentNoteChanged", entry));
    boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([&](int inStep, int inVoice) {
        changes.emplace_back(inStep, inVoice);
    });
    ASSERT_TRUE(roll.GetSlot("SetEditedNote", entry));
    // The arguments are step and voice. Voice 0 of step 2 has pitch 10, so the selected cell is
    // row 127 - 10 = 117.
    boost::any_cast<SlotFunction<void(int, int)>>(entry.mValue)(2, 0);
    EXPECT_EQ(roll.GetSelectedNote(), (Cell{117, 2}));
    roll.NotifyEditedNote();
    // The pair of -1 clears the former choice before the new one is announced, so a listener has
    // to accept it as "no note".
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, -1}, {2, 0}}));
    // An external length edit of the selected voice is saved through its
    // length parameter (half of the four steps: two steps, code 3).
    ASSERT_TRUE(roll.GetSlot("CurrentEditedLengthChanged", entry));
    boost::any_cast<SlotFunction<void(int, float)>>(entry.mValue)(0, 0.5f);
    // 0.5 x 4 = 2 steps, stored as 2 x 2 - 1 = 3.
    EXPECT_FLOAT_EQ(Param("Length_S2_I0"), 3.0f / 127.0f);
    EXPECT_FLOAT_EQ(Param("Pitch_S2_I0"), 10.0f / 128.0f);
    // Turning the step off drops the selection.
    SetParam("StepState_S2", 0.0f);
    // A selection left here would point at a note that is no longer shown.
    EXPECT_EQ(roll.GetSelectedNote(), (Cell{-1, -1}));
}

// -- Velocity roll -------------------------------------------------------------------------------------

class VelocityRollTest : public WidgetBuildTest
{
protected:
    // Two steps and two voices, all without a note at first because their pitches start at 1.0.
    // The "V" prefix belongs to the model's names only; the roles stay as they are.
    VelocityRollTest()
    {
        for (const std::string& role : PianoRollWithFloatParams::BuildRoleNames(2, 2))
        {
            const float value = role.rfind("Pitch_S", 0) == 0 || role == "OnOff" ? 1.0f : 0.0f;
            mModel.Add({"V" + role, "V" + role, {}, value, value});
            mBindings += R"(<multiple_params param="V)" + role + R"(" title=")" + role + R"("/>)";
        }
    }
    // Two steps of 80 pixels, two voices; the sliders are 100 pixels high.
    static std::string Sliders(bool inAll = true, const std::string& inExtra = {})
    {
        std::string xml;
        // With inAll false the second step gets one slider, so three of the four are built.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < (inAll || i == 0 ? 2 : 1); ++j)
            {
                // The same suffix goes into the title and the parameter name, so each slider edits
                // the velocity of the voice it stands for.
                const std::string suffix = "_S" + std::to_string(i) + "_I" + std::to_string(j);
                xml += R"(<softbar title="V_Slider)" + suffix + R"(" x=")" + std::to_string(i * 80 + j * 20) +
                       R"(" y="0" w="10" h="100" param="VVelocity)" + suffix +
                       R"(" type="fader" fader-size="4" check-bounds="0" )" + inExtra + "/>";
            }
        return xml;
    }
    // The bindings come before the sliders inside the element, and either can be cut short by a
    // test that expects a refusal.
    bool BuildVelocityRoll(const std::string& inChildren, const std::string& inBindings)
    {
        return Build(R"(<velocityroll title="V" x="0" y="0" w="160" h="100" steps-count="2" )"
                     R"(max-steps-per-column="2" steps-color="FF8080FF">)" +
                     inBindings + inChildren + "</velocityroll>");
    }
    VelocityRollWithFloatParams& BuildRoll(const std::string& inSliderAttributes = {})
    {
        EXPECT_TRUE(BuildVelocityRoll(Sliders(true, inSliderAttributes), mBindings)) << Error();
        return Get<VelocityRollWithFloatParams>("V");
    }
    void SetParam(const std::string& inRole, float inValue)
    {
        mModel.SetValue(mModel.FindId("V" + inRole), inValue, true);
    }
    float Param(const std::string& inRole) { return Value(("V" + inRole).c_str()); }
    // Shows a voice: pitch 60, length code inLength, step on.
    void ShowVoice(int inStep, int inVoice, int inLength, float inVelocity)
    {
        // The step goes on last, when pitch, length and velocity are already in place.
        const std::string suffix = "_S" + std::to_string(inStep) + "_I" + std::to_string(inVoice);
        SetParam("Pitch" + suffix, 60.0f / 128.0f);
        SetParam("Length" + suffix, static_cast<float>(inLength) / 127.0f);
        SetParam("Velocity" + suffix, inVelocity);
        SetParam("StepState_S" + std::to_string(inStep), 1.0f);
    }
    // Sends the press straight to the slider, without a hover, in the middle of its first 10
    // pixels.
    static void Click(juce::Component& ioSlider, float inY)
    {
        ioSlider.mouseDown(MouseEventAt(ioSlider, 5.0f, inY, kLeft, 5.0f, inY));
        ioSlider.mouseUp(MouseEventAt(ioSlider, 5.0f, inY, kLeft, 5.0f, inY));
    }
    std::string mBindings;
};

TEST_F(VelocityRollTest, MissingSlidersAndParametersAreRefused)
{
    // One slider of four is absent; the bindings are complete, so only the slider can cause the
    // refusal.
    EXPECT_FALSE(BuildVelocityRoll(Sliders(false), mBindings));
    EXPECT_NE(Error().find("Missing sliders"), std::string::npos) << Error();
    EXPECT_FALSE(BuildVelocityRoll(Sliders(), R"(<multiple_params param="VIsRunning" title="IsRunning"/>)"));
    EXPECT_NE(Error().find("Velocity Roll : unable to find mandatory parameter : IsRunning, "
                           "PositionPointerCurrentStep, PositionPointerInStep, Pitch_Sx, Length_Sx, and Velocity_Sx"),
              std::string::npos)
        << Error();
}

TEST_F(VelocityRollTest, SlidersFollowTheVoicesNotesLengthsAndVelocities)
{
    VelocityRollWithFloatParams& roll = BuildRoll();
    ISlider& slider = *roll.GetSlider(1, 0);
    EXPECT_FALSE(slider.isVisible()) << "no pitch, step off";
    ShowVoice(1, 0, 3, 0.5f);
    EXPECT_TRUE(slider.isVisible());
    // Code 3 is (3 + 1) / 2 = 2 steps of 80 pixels. The width of 10 from the XML gives way to the
    // note's length.
    EXPECT_EQ(slider.getWidth(), 160) << "length code 3 is two steps";
    EXPECT_EQ(slider.getX(), 80) << "at its place from the file";
    // Read through the slider's attribute table, since the roll sets the shade on the slider
    // instead of drawing the notes itself.
    const juce::Colour shade = static_cast<juce::Colour>(slider.GetAttributes().Find("fader-color")->mGetter(slider));
    EXPECT_EQ(shade, roll.GetNoteColour(0.5f));
    // At velocity 0.5 the shade has 0.7 of the brightness of steps-color; it does not scale
    // straight with the velocity.
    EXPECT_NEAR(shade.getBrightness(), 0.7f * juce::Colour(0xFF8080FFu).getBrightness(), 0.01f);
    SetParam("Pitch_S1_I0", 1.0f);
    EXPECT_FALSE(slider.isVisible()) << "pitch 128";
    SetParam("Pitch_S1_I0", 60.0f / 128.0f);
    EXPECT_TRUE(slider.isVisible());
    // Hiding must not disturb the geometry: place and two-step width are the same when the voice
    // comes back.
    EXPECT_EQ(slider.getBounds(), juce::Rectangle<int>(80, 0, 160, 100));
    SetParam("StepState_S1", 0.0f);
    EXPECT_FALSE(slider.isVisible()) << "step off";
}

TEST_F(VelocityRollTest, ClicksSelectOneNoteAndHighlightedSlidersMoveTogether)
{
    VelocityRollWithFloatParams& roll = BuildRoll();
    ShowVoice(0, 0, 1, 0.5f);
    ShowVoice(0, 1, 1, 0.3f);
    ShowVoice(1, 0, 1, 0.6f);
    std::vector<std::pair<int, int>> changes;
    RegistryEntry entry;
    ASSERT_TRUE(roll.GetSignal("CurentNoteChanged", entry));
    boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([&](int inStep, int inVoice) {
        changes.emplace_back(inStep, inVoice);
    });
    ISlider& source = *roll.GetSlider(0, 0);
    Click(source, 50.0f);
    // The clearing pair comes first here as well, even though nothing was highlighted before.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, -1}, {0, 0}}));
    changes.clear();
    Click(source, 50.0f);
    EXPECT_TRUE(changes.empty()) << "already highlighted";
    Click(*roll.GetSlider(0, 1), 70.0f);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, -1}, {0, 1}}));
    // A plain click replaces the highlight instead of adding to it.
    EXPECT_EQ(roll.GetHighlighted(), (std::vector<std::pair<int, int>>{{0, 1}}));

    // Three highlighted sliders: a drag of one by 20 pixels moves the other
    // two by as much from their own markers.
    ASSERT_TRUE(roll.GetSlot("SetEditedNote", entry));
    const auto setEdited = boost::any_cast<SlotFunction<void(int, int)>>(entry.mValue);
    // Step and voice of -1 clear the highlight through the slot.
    setEdited(-1, -1);
    EXPECT_TRUE(roll.GetHighlighted().empty());
    // Unlike a click, each call of the slot adds its note to the highlight, which is how three
    // sliders come to move together.
    for (const auto& [step, voice] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}})
        setEdited(step, voice);
    // Read only now, because the clicks above may have changed the velocities from those ShowVoice
    // wrote.
    const float before[3] = {Param("Velocity_S0_I0"), Param("Velocity_S0_I1"), Param("Velocity_S1_I0")};
    // Pressing at the centre of the marker keeps the press itself from moving the value, so the
    // change comes from the drag alone.
    const float y = source.GetMarkerBounds(source.GetShownValue(), 2.0f).getCentreY();
    source.mouseDown(MouseEventAt(source, 5.0f, y, kLeft, 5.0f, y));
    source.mouseDrag(MouseEventAt(source, 5.0f, y - 20.0f, kLeft, 5.0f, y));
    source.mouseUp(MouseEventAt(source, 5.0f, y - 20.0f, kLeft, 5.0f, y));
    const float moved = Param("Velocity_S0_I0") - before[0];
    // Guards the two comparisons below: if nothing had moved, they would pass with zero against
    // zero.
    EXPECT_GT(moved, 0.05f);
    // The tolerance is about one and a half pixels: a pixel on the 100-pixel slider is worth
    // roughly 0.01.
    EXPECT_NEAR(Param("Velocity_S0_I1") - before[1], moved, 0.015f);
    EXPECT_NEAR(Param("Velocity_S1_I0") - before[2], moved, 0.015f);
}

TEST_F(VelocityRollTest, ReversedHighlightedSlidersArePressedOnTheirOwnMarkers)
{
    // Reversed sliders draw their marker at the inverted value: the group
    // press must land there, or the other sliders start their drag from the
    // mirrored place and lose their velocity.
    VelocityRollWithFloatParams& roll = BuildRoll(R"(reverse="1")");
    ShowVoice(0, 0, 1, 0.5f);
    ShowVoice(0, 1, 1, 0.2f);
    // The start values leave room for the drag at both ends, so none of the three is cut off at 0
    // or 1 and all can move by the same amount.
    ShowVoice(1, 0, 1, 0.7f);
    RegistryEntry entry;
    ASSERT_TRUE(roll.GetSlot("SetEditedNote", entry));
    const auto setEdited = boost::any_cast<SlotFunction<void(int, int)>>(entry.mValue);
    for (const auto& [step, voice] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}})
        setEdited(step, voice);
    ISlider& source = *roll.GetSlider(0, 0);
    const float before[3] = {Param("Velocity_S0_I0"), Param("Velocity_S0_I1"), Param("Velocity_S1_I0")};
    // The shown value is the one the marker is drawn at, already inverted on a reversed slider, so
    // the press meets the marker.
    const float y = source.GetMarkerBounds(source.GetShownValue(), 2.0f).getCentreY();
    source.mouseDown(MouseEventAt(source, 5.0f, y, kLeft, 5.0f, y));
    // Checked between press and drag, since a press in the wrong place would shift the others at
    // once.
    EXPECT_FLOAT_EQ(Param("Velocity_S0_I1"), before[1]) << "the press alone changes nothing";
    EXPECT_FLOAT_EQ(Param("Velocity_S1_I0"), before[2]) << "the press alone changes nothing";
    source.mouseDrag(MouseEventAt(source, 5.0f, y + 20.0f, kLeft, 5.0f, y));
    source.mouseUp(MouseEventAt(source, 5.0f, y + 20.0f, kLeft, 5.0f, y));
    const float moved = Param("Velocity_S0_I0") - before[0];
    EXPECT_GT(moved, 0.05f) << "reversed: down the lane raises the velocity";
    EXPECT_NEAR(Param("Velocity_S0_I1") - before[1], moved, 0.015f);
    EXPECT_NEAR(Param("Velocity_S1_I0") - before[2], moved, 0.015f);
}

// -- Ruler -----------------------------------------------------------------------------------------------

class PianoRulerTest : public WidgetBuildTest
{
};

TEST_F(PianoRulerTest, KeysLabelsAndTheHoveredNote)
{
    // The ruler names its zoomable component by title, and that component comes before it in the
    // XML. 24 notes on 240 pixels make keys of 10 pixels, from note 59 at the top to 36 at the
    // bottom.
    ASSERT_TRUE(Build(R"(<zoomablecomponent title="Z" x="100" y="0" w="200" h="100" attached_comp="Panel">)"
                      R"(<component title="Panel" x="0" y="0" w="200" h="400" check-bounds="0"/></zoomablecomponent>)"
                      R"(<pianoruler title="K" x="0" y="0" w="60" h="240" zoomable-comp="Z" minimum-midi-note="36" )"
                      R"(nb-notes="24" black-keys-color="FF000080"/>)"))
        << Error();
    PianoRuler& ruler = Get<PianoRuler>("K");
    EXPECT_EQ(ruler.GetZoomable(), &Get<ZoomableComponent>("Z"));
    // Lines in red and labels in green cannot be mistaken for the dark blue of the black keys.
    ruler.SetLookColour(SmartComponent::kBorderColour, SmartComponent::kNormalLook, juce::Colour(0xFFFF0000u));
    ruler.SetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook, juce::Colour(0xFF00FF00u));
    const juce::Image image = sctest::Paint(ruler, "step_pianoruler");
    // Keys of 10 pixels: key 0 is note 59 (B, white), key 1 note 58 (A#).
    EXPECT_EQ(image.getPixelAt(45, 5), juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(image.getPixelAt(45, 15), juce::Colour(0xFF000080u));
    EXPECT_EQ(image.getPixelAt(45, 235), juce::Colour(0xFFFFFFFFu)) << "note 36";
    // Full-width lines below the Cs (boundaries 0, 12, 24) and half-width
    // lines between E and F.
    EXPECT_EQ(image.getPixelAt(5, 0), juce::Colour(0xFFFF0000u)) << "C3 line at the top edge";
    // A key's lower edge is at (60 - note) x 10, so note 48 ends at 120.
    EXPECT_EQ(image.getPixelAt(5, 120), juce::Colour(0xFFFF0000u)) << "below C2 (note 48)";
    // F2 is note 53 and ends at (60 - 53) x 10 = 70. The line is there at x 45 but not at x 5, so
    // it covers the right half only.
    EXPECT_EQ(image.getPixelAt(45, 70), juce::Colour(0xFFFF0000u)) << "between E2 and F2";
    EXPECT_NE(image.getPixelAt(5, 70), juce::Colour(0xFFFF0000u));
    // The C2 label sits above its line in the left half.
    bool label = false;
    for (int y = 100; y < 120; ++y)
        for (int x = 0; x < 30; ++x)
            label = label || image.getPixelAt(x, y).getGreen() > 128;
    EXPECT_TRUE(label);

    ruler.SetHoveredNote(61);
    const juce::Image hovered = sctest::Paint(ruler, "step_pianoruler_hovered");
    // Key of 61 ends at y = (36 + 24 - 61) x 10 = -10: above the strip, nothing
    // of it shows; 40 ends at 200.
    ruler.SetHoveredNote(40);
    const juce::Image low = sctest::Paint(ruler, "step_pianoruler_hovered40");
    EXPECT_EQ(low.getPixelAt(5, 200), juce::Colour(0xFFFF0000u)) << "full-width line under the hovered key";
    // y 200 is neither below a C nor between E and F, so without the hover there is no line; the
    // image with note 61 serves as the comparison.
    EXPECT_NE(hovered.getPixelAt(5, 200), juce::Colour(0xFFFF0000u));
}

TEST_F(PianoRulerTest, VerticalDragsScrollAndHorizontalDragsZoom)
{
    ASSERT_TRUE(Build(R"(<zoomablecomponent title="Z" x="100" y="0" w="200" h="100" attached_comp="Panel">)"
                      R"(<component title="Panel" x="0" y="0" w="200" h="400" check-bounds="0"/></zoomablecomponent>)"
                      R"(<pianoruler title="K" x="0" y="0" w="60" h="100" zoomable-comp="Z"/>)"))
        << Error();
    PianoRuler& ruler = Get<PianoRuler>("K");
    SmartComponent& panel = Get<SmartComponent>("Panel");
    ZoomableComponent& zoomable = Get<ZoomableComponent>("Z");
    // The scroll leaves room above and below, so the drag can move the panel either way without
    // meeting a limit.
    zoomable.GetViewport().setViewPosition(0, 100);
    ASSERT_EQ(panel.getY(), -100);
    ruler.mouseDown(MouseAt(ruler, 10.0f, 10.0f));
    // DragBy takes the position on the screen and the one inside the ruler; adding the origin
    // keeps the two in step.
    const juce::Point<int> origin = ruler.getScreenPosition();
    // 3 down, 1 right: a scroll of 3 and no zoom.
    ruler.DragBy(origin + juce::Point<int>(11, 13), {11, 13});
    // The larger of the two movements decides: 3 down against 1 right scrolls, and the height
    // stays as it was.
    EXPECT_EQ(panel.getHeight(), 400);
    EXPECT_EQ(panel.getY(), -97);
    // 1 down, 3 right: a zoom by 3 %.
    ruler.DragBy(origin + juce::Point<int>(14, 14), {14, 14});
    // The step counts from the previous position (11, 13), not from the press: 3 right gives 3 %
    // of 400, so 400 + 12 = 412.
    EXPECT_EQ(panel.getHeight(), 412);

    // An unknown title and a component of another type are told apart in the error, so both are
    // tried.
    EXPECT_FALSE(Build(R"(<pianoruler title="K" x="0" y="0" w="60" h="100" zoomable-comp="Nowhere"/>)"));
    EXPECT_NE(Error().find("not found."), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<component title="C" x="0" y="0" w="10" h="10"/>)"
                       R"(<pianoruler title="K" x="0" y="0" w="60" h="100" zoomable-comp="C"/>)"));
    EXPECT_NE(Error().find("has wrong type."), std::string::npos) << Error();
}

// -- LED -----------------------------------------------------------------------------------------------------

class LedTest : public WidgetBuildTest
{
protected:
    LedTest() { mModel.Add({"Level", "Level", {}, 0.0f, 0.0f}); }
};

TEST_F(LedTest, InnerEllipseTakesTheValueAsAlphaAfterTheFirstRead)
{
    ASSERT_TRUE(Build(R"(<component title="C" x="0" y="0" w="10" h="10"/>)")) << Error();
    // The Led is made in code here, not from XML, so the test sets its bounds and colours itself
    // and decides when it first reads the model.
    Led led("L", mBuilder.get(), mModel.FindId("Level"));
    led.setBounds(0, 0, 200, 100);
    led.SetColours(juce::Colour(0xFF000000u), juce::Colour(0xFFFF0000u));
    // Passing false keeps the LED from hearing of the change, so the next check sees it before any
    // read.
    mModel.SetValue(mModel.FindId("Level"), 0.5f, false);
    EXPECT_EQ(sctest::Paint(led, "step_led_unread").getPixelAt(100, 50).getAlpha(), 0) << "nothing before a read";
    led.UpdateViewFromModel(mModel.FindId("Level"));
    const juce::Image image = sctest::Paint(led, "step_led_half");
    // Red at alpha 128 over opaque black.
    EXPECT_NEAR(image.getPixelAt(100, 50).getRed(), 128, 1);
    // The inset is 15 % of the width (30 px) on every side, also vertically.
    EXPECT_EQ(image.getPixelAt(100, 25), juce::Colour(0xFF000000u)) << "between the ellipses, above";
    EXPECT_GT(image.getPixelAt(100, 33).getRed(), 100) << "inside the inner ellipse";
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0) << "outside the outer ellipse";

    mModel.SetValue(mModel.FindId("Level"), 1.0f, false);
    led.UpdateViewFromModel(mModel.FindId("Level"));
    // At full value the inner colour is opaque and the black beneath it no longer shows.
    EXPECT_EQ(sctest::Paint(led, "step_led_full").getPixelAt(100, 50), juce::Colour(0xFFFF0000u));
}

TEST_F(LedTest, ImageLedFadesTheImageAndAMissingImageIsNamed)
{
    // The image is made on the spot, and its path goes into the XML.
    const std::string png = sctest::MakePng("step_led_image.png", 20, 20, juce::Colour(0xFF00FF00u));
    ASSERT_TRUE(Build(R"(<led title="L" x="0" y="0" w="40" h="40" param="Level" image=")" + png + R"("/>)")) << Error();
    Led& led = Get<Led>("L");
    EXPECT_EQ(sctest::Paint(led, "step_led_image_off").getPixelAt(20, 20).getAlpha(), 0) << "only the base content";
    // This time the change is sent with true, and the LED built from XML picks it up without a
    // manual update.
    mModel.SetValue(mModel.FindId("Level"), 1.0f, true);
    EXPECT_EQ(sctest::Paint(led, "step_led_image_on").getPixelAt(20, 20), juce::Colour(0xFF00FF00u));

    // A missing image refuses the whole build instead of leaving an LED without a picture; the
    // error names both the file and the LED.
    EXPECT_FALSE(Build(R"(<led title="L" x="0" y="0" w="40" h="40" param="Level" image="nowhere.png"/>)"));
    EXPECT_NE(Error().find("Can't find image nowhere.png for Led L"), std::string::npos) << Error();
}

} // namespace
