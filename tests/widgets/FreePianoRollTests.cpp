// The free piano roll built from GUI XML against a note-table data parameter:
// the creators' checks, scale snapping, overlap resolution after a move, the
// value colours, the published block and the roll's named slots.
#include "WidgetTestSupport.h"
#include "tests/support/MessagePopupParts.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "widgets/FreePianoRoll.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace
{
using namespace widgettest;
using Roll = FreePianoRoll<1024>;
using Notes = Roll::Notes;

FreePianoRollNote MakeNote(float inStart, float inLength, int inPitch, bool inSelected = false, int inVelocity = 100)
{
    FreePianoRollNote note;
    note.mStart = inStart;
    note.mLength = inLength;
    note.mPitch = static_cast<std::uint8_t>(inPitch);
    note.mRequestedPitch = note.mPitch;
    note.mVelocity = static_cast<std::uint8_t>(inVelocity);
    note.mChannel = 1;
    note.SetSelected(inSelected);
    return note;
}

Notes MakeNotes(std::initializer_list<FreePianoRollNote> inNotes)
{
    Notes notes;
    for (const FreePianoRollNote& note : inNotes)
        notes.mNotes[notes.mCount++] = note;
    return notes;
}

// The notes as the host's data block holds them: the count, then 12 bytes a
// note (start, length, pitch, velocity, channel, flags).
std::vector<std::uint8_t> NotesBlock(const Notes& inNotes)
{
    std::vector<std::uint8_t> block(Roll::kBlockSize, 0);
    std::memcpy(block.data(), &inNotes.mCount, 4);
    for (std::uint32_t i = 0; i < inNotes.mCount; ++i)
    {
        std::memcpy(block.data() + 4 + i * 12, &inNotes.mNotes[i].mStart, 4);
        std::memcpy(block.data() + 8 + i * 12, &inNotes.mNotes[i].mLength, 4);
        block[12 + i * 12] = inNotes.mNotes[i].mPitch;
        block[13 + i * 12] = inNotes.mNotes[i].mVelocity;
        block[14 + i * 12] = inNotes.mNotes[i].mChannel;
        block[15 + i * 12] = inNotes.mNotes[i].mFlags;
    }
    return block;
}

class FreePianoRollTest : public WidgetBuildTest
{
protected:
    FreePianoRollTest()
    {
        mModel.Add({"Running", "Running", {"Off", "On"}, 0.0f, 0.0f});
        mModel.Add({"Position", "Position", {}, 0.0f, 0.0f});
        mModel.Add({"Notes", "Notes", {}, 0.0f, 0.0f});
        mModel.Add({"Length", "Length", {}, 1.0f, 1.0f});
        std::vector<std::string> scales;
        for (int i = 0; i < 18; ++i)
            scales.push_back("S" + std::to_string(i));
        mModel.Add({"Scale", "Scale", scales, 0.0f, 0.0f});
        mModel.Add({"Mode", "Mode", {"Down", "Nearest", "NearestUp", "Up"}, 0.0f, 1.0f / 3.0f});
        mModel.SetDataSize(mModel.FindId("Notes"), Roll::kBlockSize);
    }
    static std::string Params()
    {
        return R"(<multiple_params param="Running" title="IsRunning"/>
                  <multiple_params param="Position" title="CurentPosition"/>
                  <multiple_params param="Notes" title="Data"/>
                  <multiple_params param="Length" title="TrackLength"/>
                  <multiple_params param="Scale" title="Scale"/>
                  <multiple_params param="Mode" title="ScaleMode"/>)";
    }
    Roll& BuildRoll(const std::string& inAttributes = R"(rows-count="24" min-midi-note="48" track-max-length="16")")
    {
        EXPECT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="320" h="240" )" + inAttributes + ">" + Params() +
                          "</freepianoroll>"))
            << Error();
        return Get<Roll>("P");
    }
    // The notes as the data parameter holds them: count, then (start, length, pitch).
    std::vector<std::tuple<float, float, int>> Published()
    {
        const std::vector<std::uint8_t> block = mModel.GetData(mModel.FindId("Notes"));
        EXPECT_EQ(block.size(), 12292u);
        std::uint32_t count = 0;
        std::memcpy(&count, block.data(), 4);
        std::vector<std::tuple<float, float, int>> notes;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            float start = 0.0f;
            float length = 0.0f;
            std::memcpy(&start, block.data() + 4 + i * 12, 4);
            std::memcpy(&length, block.data() + 8 + i * 12, 4);
            notes.emplace_back(start, length, block[12 + i * 12]);
        }
        return notes;
    }
    template <class Sig, class... Args>
    void Call(Roll& ioRoll, const std::string& inSlot, Args... inArgs)
    {
        RegistryEntry entry;
        ASSERT_TRUE(ioRoll.GetSlot(inSlot, entry)) << inSlot;
        boost::any_cast<SlotFunction<Sig>>(entry.mValue)(inArgs...);
    }
    void SetScale(int inIndex, int inMode)
    {
        mModel.SetValue(mModel.FindId("Scale"), static_cast<float>(inIndex) / 17.0f, true);
        mModel.SetValue(mModel.FindId("Mode"), static_cast<float>(inMode) / 3.0f, true);
    }
};

// A roll whose "TrackLength" is not bound starts with a track of no steps:
// the whole grid is inactive, not the track-max-length.
TEST_F(FreePianoRollTest, WithoutItsTrackLengthParameterTheTrackIsEmpty)
{
    std::string params = Params();
    const std::string length = R"(<multiple_params param="Length" title="TrackLength"/>)";
    ASSERT_NE(params.find(length), std::string::npos);
    params.erase(params.find(length), length.size());
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="320" h="240" rows-count="24" min-midi-note="48"
                                         track-max-length="16">)" +
                      params + "</freepianoroll>"))
        << Error();
    EXPECT_EQ(Get<Roll>("P").GetTrackLength(), 0);
    EXPECT_EQ(BuildRoll().GetTrackLength(), 16) << "bound: the parameter's length";
}

TEST_F(FreePianoRollTest, CreatorsCheckRowsNotesAndLength)
{
    struct Case
    {
        const char* mAttributes;
        const char* mError; // empty: the build succeeds
    };
    const Case cases[] = {
        {R"(rows-count="0")", "Number of rows should be between 1 and 128 to be a valid piano roll"},
        {R"(rows-count="129")", "Number of rows should be between 1 and 128 to be a valid piano roll"},
        {R"(rows-count="88" min-midi-note="21")", ""},
        {R"(rows-count="88" min-midi-note="41")", "Minimum midi note should be smaller than 128 - 88"},
        {R"(min-midi-note="-1")", "Minimum midi note should positive or null"},
        {R"(track-max-length="-1")", "Track length note should positive or null"},
        {R"(rows-count="2147483648")", "attribute rows-count too big: 2147483648 (max 2147483647)"},
        {R"(rows-count="8*4")", ""},
    };
    for (const Case& c : cases)
    {
        const bool built = Build(std::string(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100" )") +
                                 c.mAttributes + ">" + Params() + "</freepianoroll>");
        if (*c.mError == 0)
            EXPECT_TRUE(built) << c.mAttributes << ": " << Error();
        else
        {
            EXPECT_FALSE(built) << c.mAttributes;
            EXPECT_NE(Error().find(c.mError), std::string::npos) << c.mAttributes << ": " << Error();
        }
    }
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100">)" + Params() + "</freepianoroll>"))
        << Error();
    EXPECT_EQ(Get<Roll>("P").GetRows(), 128);
    EXPECT_EQ(Get<Roll>("P").GetMaxTrackLength(), 32);

    // The velocity roll and the range strip find their roll. The lengths are
    // expressions without the GUI's named constants: a constant name is not
    // a number there.
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100">)" + Params() + R"(</freepianoroll>
        <freevelocityroll title="V" x="0" y="100" w="100" h="40" track-max-length="8" free-piano-roll="P">
          <multiple_params param="Length" title="TrackLength"/></freevelocityroll>
        <freepianoroll-rangedisplay title="R" x="100" y="0" w="10" h="100" track-max-length="8 * 2"
          free-piano-roll="P"/>)"))
        << Error();
    EXPECT_EQ(Get<FreeVelocityRoll<1024>>("V").GetPianoRoll(), &Get<Roll>("P"));
    EXPECT_EQ(Get<FreePianoRollRangeDisplay<1024>>("R").GetRoll(), &Get<Roll>("P"));
    EXPECT_EQ(Get<FreePianoRollRangeDisplay<1024>>("R").GetTrackLength(), 16);
    const char* const constantLengths[] = {
        R"(<freepianoroll title="P" x="0" y="0" w="100" h="100" rows-count="ROWS">)",
        R"(<freepianoroll title="P" x="0" y="0" w="100" h="100" track-max-length="STEPS">)",
    };
    for (const char* open : constantLengths)
        EXPECT_FALSE(Build(open + Params() + "</freepianoroll>", {},
                           R"(<double name="STEPS" value="8"/><double name="ROWS" value="8"/>)"))
            << open;
    // The companions read their length as the piano roll does: a length text
    // that builds the roll builds them too, and one the roll refuses is not
    // taken by them either, so the three cannot be built with lengths the
    // author did not write the same way.
    const char* const companionsOfConstantLength[] = {
        R"(<freevelocityroll title="V" x="0" y="0" w="100" h="40" track-max-length="STEPS"/>)",
        R"(<freepianoroll-rangedisplay title="R" x="100" y="0" w="10" h="100" track-max-length="STEPS"/>)",
    };
    for (const char* companion : companionsOfConstantLength)
        EXPECT_FALSE(Build(companion, {}, R"(<double name="STEPS" value="8"/>)")) << companion;

    // Only the piano roll refuses a negative length; a zero-length piano roll,
    // and a velocity roll or range strip of any length, build and paint.
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100" track-max-length="0">)" + Params() +
                      R"(</freepianoroll>
        <freevelocityroll title="V" x="0" y="100" w="100" h="40" track-max-length="0" free-piano-roll="P"/>
        <freevelocityroll title="W" x="0" y="140" w="100" h="40" track-max-length="-1" free-piano-roll="P"/>
        <freepianoroll-rangedisplay title="R" x="100" y="0" w="10" h="100" track-max-length="-2"
          free-piano-roll="P"/>)"))
        << Error();
    EXPECT_EQ(Get<Roll>("P").GetMaxTrackLength(), 0);
    EXPECT_EQ(Get<FreeVelocityRoll<1024>>("W").GetTrackLength(), -1);
    EXPECT_EQ(Get<FreePianoRollRangeDisplay<1024>>("R").GetTrackLength(), -2);
    for (const char* title : {"P", "V", "W", "R"})
        EXPECT_TRUE(sctest::Paint(Get<SmartComponent>(title), std::string("free_piano_roll_length_") + title).isValid())
            << title;
    // The range display's "nb-notes" is read as any number is (a text that is
    // none fails the build); whatever it says, the display is of 1024 notes.
    EXPECT_TRUE(Build(R"(<freepianoroll-rangedisplay title="R" x="0" y="0" w="10" h="100" nb-notes="16"/>)"))
        << Error();
    EXPECT_FALSE(Build(R"(<freepianoroll-rangedisplay title="R" x="0" y="0" w="10" h="100" nb-notes="abc"/>)"));
    EXPECT_NE(Error().find("abc"), std::string::npos) << Error();

    // The note block is a stored format of exactly 12292 bytes.
    mModel.SetDataSize(mModel.FindId("Notes"), 12288);
    EXPECT_FALSE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100">)" + Params() + "</freepianoroll>"));
    EXPECT_NE(Error().find("data param must be size of 12292 because you have specified 1024 notes, you can change it "
                           "with the attribute 'nb-notes'."),
              std::string::npos)
        << Error();
    mModel.SetDataSize(mModel.FindId("Notes"), Roll::kBlockSize);

    // The position slot is spelt with one r.
    EXPECT_FALSE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100">
                            <multiple_params param="Position" title="CurrentPosition"/></freepianoroll>)"));
    EXPECT_NE(Error().find("P : unsupported parameter CurrentPosition"), std::string::npos) << Error();
}

TEST_F(FreePianoRollTest, PitchesSnapToTheScaleByMode)
{
    struct Case
    {
        int mPitch;
        int mScale;
        std::array<int, 4> mByMode;
    };
    const Case cases[] = {
        {61, 1, {60, 60, 62, 62}},      // 0xAB5: equal distances
        {62, 13, {60, 60, 60, 67}},     // 0x081: 60 is nearer than 67
        {61, 0, {61, 61, 61, 61}},      // chromatic: as requested
        {1, 13, {0, 0, 0, 7}},          // C and G only: 0 is nearer
        {126, 13, {120, 127, 127, 127}} // 127 is a G
    };
    for (const Case& c : cases)
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(FreePianoRollScale::Snap(static_cast<std::uint8_t>(c.mPitch),
                                               FreePianoRollScale::MaskOf(c.mScale), mode),
                      c.mByMode[static_cast<std::size_t>(mode)])
                << c.mPitch << " scale " << c.mScale << " mode " << mode;
    EXPECT_EQ(FreePianoRollScale::Snap(61, 0xAB5, 7), 60) << "an unknown mode is nearest with ties down";
    // The searches stop at the ends of the MIDI range even outside the scale.
    EXPECT_EQ(FreePianoRollScale::Snap(126, 0x001, 3), 127);
    EXPECT_EQ(FreePianoRollScale::Snap(1, 0x800, 0), 0);

    // The parameters drive the roll: a scale change snaps from the requested pitch.
    Roll& roll = BuildRoll();
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 61)}));
    SetScale(1, 2);
    EXPECT_EQ(roll.GetNotes().mNotes[0].mPitch, 62);
    EXPECT_EQ(std::get<2>(Published().at(0)), 62);
    SetScale(1, 0);
    EXPECT_EQ(roll.GetNotes().mNotes[0].mPitch, 60);
    SetScale(0, 0);
    EXPECT_EQ(roll.GetNotes().mNotes[0].mPitch, 61) << "the requested pitch comes back";
}

TEST_F(FreePianoRollTest, MovedNotesResolveTheirOverlaps)
{
    Roll& roll = BuildRoll();
    // A selected note moved two steps on: its start lands 0.05 before an
    // unselected one of its pitch, which is deleted; an unselected one that
    // began a step earlier is shortened to that step.
    roll.SetNotes(
        MakeNotes({MakeNote(0, 1, 60, true), MakeNote(1, 3, 60), MakeNote(2.05f, 1, 60), MakeNote(2, 1, 62)}));
    roll.MoveSelectedNotes(2.0f, 0);
    EXPECT_TRUE(roll.IsDragging());
    EXPECT_EQ(roll.GetNotes().mCount, 4u) << "the committed list is untouched while dragging";
    roll.EndNoteDrag();
    EXPECT_FALSE(roll.IsDragging());
    using N = std::tuple<float, float, int>;
    EXPECT_EQ(Published(), (std::vector<N>{{1.0f, 1.0f, 60}, {2.0f, 1.0f, 60}, {2.0f, 1.0f, 62}}));

    // Two selected notes: the one resolved is cut at the other's start, or
    // moved to its end when the other starts first.
    roll.SetNotes(MakeNotes({MakeNote(0, 2, 64, true), MakeNote(1, 2, 64, true)}));
    roll.MoveSelectedNotes(0.0f, 0);
    Notes expected = roll.GetActiveNotes();
    EXPECT_FLOAT_EQ(expected.mNotes[0].mLength, 1.0f);
    roll.SetNotes(MakeNotes({MakeNote(1, 2, 64, true), MakeNote(0, 2, 64, true)}));
    roll.MoveSelectedNotes(0.0f, 0);
    expected = roll.GetActiveNotes();
    EXPECT_FLOAT_EQ(expected.mNotes[0].mStart, 2.0f);
    EXPECT_FLOAT_EQ(expected.mNotes[0].mLength, 1.0f);

    // The same move by the mouse: press on the note, drag two steps right.
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 60), MakeNote(2.05f, 1, 60)}));
    const float y = (71 - 60 + 0.5f) * roll.RowHeight();
    const float x = 0.5f * roll.StepWidth();
    roll.mouseDown(MouseAt(roll, x, y, juce::ModifierKeys::leftButtonModifier));
    roll.mouseDrag(MouseEventAt(roll, x + 2 * roll.StepWidth(), y, juce::ModifierKeys::leftButtonModifier, x, y));
    roll.mouseUp(MouseEventAt(roll, x + 2 * roll.StepWidth(), y, {}, x, y));
    EXPECT_EQ(Published(), (std::vector<N>{{2.0f, 1.0f, 60}}));
}

TEST_F(FreePianoRollTest, ValueColoursScaleSaturationAndBrightness)
{
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100" notes-color="FF3080C0">)" + Params() +
                      R"(</freepianoroll><freevelocityroll title="V" x="0" y="100" w="100" h="40" free-piano-roll="P"
                          notes-color="FF3080C0"/>)"))
        << Error();
    const Roll& built = Get<Roll>("P");
    const auto& velocity = Get<FreeVelocityRoll<1024>>("V");
    const juce::Colour base(0xFF3080C0);
    struct Case
    {
        juce::Colour mColour;
        float mSaturation;
        float mBrightness;
    };
    const Case cases[] = {
        {built.GetNoteColour(0.0f), 0.2f * base.getSaturation(), 0.6f * base.getBrightness()},
        {velocity.GetNoteColour(0.0f), 0.3f * base.getSaturation(), 0.6f * base.getBrightness()},
        {built.GetNoteColour(1.0f), base.getSaturation(), base.getBrightness()},
        {velocity.GetNoteColour(1.0f), base.getSaturation(), base.getBrightness()},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.mColour.getSaturation(), c.mSaturation, 0.02f);
        EXPECT_NEAR(c.mColour.getBrightness(), c.mBrightness, 0.02f);
        EXPECT_EQ(c.mColour.getAlpha(), 255);
    }
}

TEST_F(FreePianoRollTest, SlotsEditAndPublishTheNotes)
{
    Roll& roll = BuildRoll();
    using N = std::tuple<float, float, int>;
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 60), MakeNote(1, 1, 70)}));

    // A transpose that would take a note out of rows 48..71 changes nothing,
    // and still publishes.
    mModel.SetData(mModel.FindId("Notes"), "", 0, false);
    Call<void(int)>(roll, "transpose", 2);
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 60}, {1.0f, 1.0f, 70}}));
    Call<void(int)>(roll, "transpose", -12);
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 48}, {1.0f, 1.0f, 58}}));

    // applyscale keeps the snapped pitches as the notes' own.
    SetScale(13, 0); // C and G only, snapping down
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 48}, {1.0f, 1.0f, 55}}));
    Call<void()>(roll, "applyscale");
    SetScale(0, 0);
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 48}, {1.0f, 1.0f, 55}}));

    // legato with nothing selected: every note reaches the next one or the track's end.
    Call<void()>(roll, "legato");
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 48}, {1.0f, 15.0f, 55}}));

    // duplicate with nothing selected doubles the track up to its maximum.
    roll.SetNotes(MakeNotes({MakeNote(0, 2, 60)}));
    mModel.SetValue(mModel.FindId("Length"), 7.0f / 15.0f, true); // 8 steps
    ASSERT_EQ(roll.GetTrackLength(), 8);
    Call<void()>(roll, "duplicate");
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 2.0f, 60}, {8.0f, 2.0f, 60}}));
    EXPECT_EQ(roll.GetTrackLength(), 16);
    EXPECT_FLOAT_EQ(Value("Length"), 1.0f);

    // With a selection: legato reaches the next selected note, duplicate
    // pastes the selection after itself and keeps the copies selected.
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 60, true), MakeNote(2, 1, 62), MakeNote(3, 1, 64, true)}));
    Call<void()>(roll, "legato");
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 3.0f, 60}, {2.0f, 1.0f, 62}, {3.0f, 13.0f, 64}}));
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 60, true), MakeNote(1, 1, 62, true), MakeNote(5, 1, 64)}));
    roll.SetCommittedRange(0.0f, 0.0f, nullptr);
    Call<void()>(roll, "duplicate");
    EXPECT_EQ(
        Published(),
        (std::vector<N>{{0.0f, 1.0f, 60}, {1.0f, 1.0f, 62}, {2.0f, 1.0f, 60}, {3.0f, 1.0f, 62}, {5.0f, 1.0f, 64}}));
    std::vector<bool> selected;
    for (std::uint32_t i = 0; i < roll.GetNotes().mCount; ++i)
        selected.push_back(roll.GetNotes().mNotes[i].IsSelected());
    EXPECT_EQ(selected, (std::vector<bool>{false, false, true, true, false}));
    EXPECT_EQ(roll.GetTrackLength(), 16) << "a duplicated selection leaves the length alone";

    Call<void()>(roll, "clear");
    EXPECT_TRUE(Published().empty());
    Call<void()>(roll, "clear");
    EXPECT_TRUE(Published().empty()) << "clearing an empty roll publishes an empty list";

    RegistryEntry entry;
    EXPECT_FALSE(roll.GetSlot("Clear", entry)) << "slot names are matched with their case";
}

TEST_F(FreePianoRollTest, NotesFromTheParameterAndFromAMidiFile)
{
    Roll& roll = BuildRoll();
    // A block written by the host shows as notes.
    std::vector<std::uint8_t> block = NotesBlock(MakeNotes({MakeNote(3, 2, 65, false, 90)}));
    mModel.SetData(mModel.FindId("Notes"), block.data(), block.size(), true);
    ASSERT_EQ(roll.GetNotes().mCount, 1u);
    EXPECT_EQ(roll.GetNotes().mNotes[0].mPitch, 65);
    EXPECT_EQ(roll.GetNotes().mNotes[0].mVelocity, 90);

    // A count larger than the table is clamped, not read past the block.
    const std::uint32_t huge = 0xFFFFFFFFu;
    std::memcpy(block.data(), &huge, 4);
    mModel.SetData(mModel.FindId("Notes"), block.data(), block.size(), true);
    EXPECT_EQ(roll.GetNotes().mCount, 1024u);

    // A MIDI file: one note two beats long starting on beat one, an octave
    // below the rows: it is brought up into them.
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(80)), 96);
    track.addEvent(juce::MidiMessage::noteOff(1, 36), 288);
    juce::MidiFile file;
    file.setTicksPerQuarterNote(96);
    file.addTrack(track);
    const fs::path path = mFolder / "notes.mid";
    {
        juce::FileOutputStream out(juce::File(path.string()));
        ASSERT_TRUE(file.writeTo(out));
    }
    ASSERT_TRUE(roll.ImportMidiFile(path.string()));
    using N = std::tuple<float, float, int>;
    EXPECT_EQ(Published(), (std::vector<N>{{1.0f, 2.0f, 48}}));

    // Unreadable files leave the notes as they were.
    std::ofstream(mFolder / "bad.mid") << "not a midi file";
    for (const fs::path& bad : {mFolder / "missing.mid", mFolder, mFolder / "bad.mid", fs::path()})
    {
        EXPECT_FALSE(roll.ImportMidiFile(bad.string())) << bad;
        EXPECT_EQ(Published(), (std::vector<N>{{1.0f, 2.0f, 48}})) << bad;
    }
}

TEST_F(FreePianoRollTest, UnreadableMidiFilesAreShownInTheMessagePopup)
{
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100">)" + Params() + R"(</freepianoroll>
                         <message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                      kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)"))
        << Error();
    auto& roll = Get<Roll>("P");
    auto& popup = Get<MessagePopup>("MessagePopup");
    // In a plug-in the UI's root lies in a window of the host, which is not
    // one of our widgets: the popup is still found in the built UI.
    juce::Component hostWindow;
    hostWindow.addAndMakeVisible(*mRoot);
    std::ofstream(mFolder / "bad.mid") << "not a midi file";
    const std::pair<fs::path, const char*> cases[] = {
        {mFolder / "missing.mid", "The file may be missing."},
        {mFolder, "The file may be missing."},
        {mFolder / "bad.mid", "The file is not a valid MIDI file."},
    };
    for (const auto& [path, reason] : cases)
    {
        popup.SetMessageText("");
        EXPECT_FALSE(roll.ImportMidiFile(path.string()));
        EXPECT_EQ(popup.GetMessageText(),
                  "An error occured when trying to open the file " + path.string() + ". " + reason);
        EXPECT_EQ(popup.GetType(), MessagePopup::kErrorType);
    }
}

TEST_F(FreePianoRollTest, PaintsNotesInTheirRows)
{
    Roll& roll = BuildRoll(R"(rows-count="24" min-midi-note="48" track-max-length="16" notes-color="FF3080C0"
                             bg-dark="FF202020" bg-light="FF303030" lines-color="FF000000")");
    mModel.SetValue(mModel.FindId("Length"), 11.0f / 15.0f, true); // 12 steps
    roll.SetNotes(MakeNotes({MakeNote(0, 4, 60, false, 127), MakeNote(4, 2, 64, true, 40), MakeNote(8, 4, 71)}));
    const juce::Image image = sctest::Paint(roll, "free_piano_roll");
    // 320 x 240 with 24 rows of 10 px and 16 steps of 20 px.
    const auto at = [&](int inStep, int inPitch) {
        return image.getPixelAt(inStep * 20 + 10, (71 - inPitch) * 10 + 5);
    };
    EXPECT_EQ(at(1, 60), roll.GetNoteColour(1.0f));
    EXPECT_EQ(at(5, 64), roll.GetNoteColour(40.0f / 127.0f));
    EXPECT_EQ(at(9, 71), roll.GetNoteColour(100.0f / 127.0f)) << "the top row";
    EXPECT_EQ(image.getPixelAt(4 * 20 + 10, (71 - 64) * 10), juce::Colours::white) << "a selected note's outline";
    EXPECT_EQ(image.getPixelAt(0 * 20 + 10, (71 - 60) * 10), juce::Colours::black) << "an unselected note's outline";
    // Groups of four steps alternate; black-key rows are darkened by a sixth.
    EXPECT_EQ(at(1, 62), juce::Colour(0xFF202020)) << "a white-key row, first group";
    EXPECT_EQ(at(5, 62), juce::Colour(0xFF303030)) << "a white-key row, second group";
    EXPECT_EQ(at(5, 61).getRed(), 0x28) << "a black-key row";
    EXPECT_EQ(at(14, 62), juce::Colour(0xFF404040)) << "after the track length, inactive";
    EXPECT_EQ(image.getPixelAt(12 * 20, 5), juce::Colours::white) << "the track-length line";
    EXPECT_EQ(image.getPixelAt(0, 5), juce::Colours::white) << "the empty range's cursor at 0";

    // A scale tints its rows a quarter of the way to the note colour.
    SetScale(1, 0);
    const juce::Image scaled = sctest::Paint(roll, "free_piano_roll_scale");
    EXPECT_EQ(scaled.getPixelAt(1 * 20 + 10, (71 - 62) * 10 + 5),
              juce::Colour(0xFF202020).interpolatedWith(juce::Colour(0xFF3080C0), 0.25f));
    EXPECT_EQ(scaled.getPixelAt(1 * 20 + 10, (71 - 63) * 10 + 5).getRed(), 0x1B) << "out of the scale, black key";
}

TEST_F(FreePianoRollTest, PlaybackLineFollowsThePosition)
{
    Roll& roll = BuildRoll(R"(rows-count="24" min-midi-note="48" track-max-length="16" playback-line-color="FFFF4040"
                             lines-color="FF000000")");
    const auto red = [](const juce::Image& inImage, int inX) {
        return inImage.getPixelAt(inX, 120) == juce::Colour(0xFFFF4040);
    };
    mModel.SetValue(mModel.FindId("Position"), 0.5f, true); // step 8, x 160
    EXPECT_FALSE(red(sctest::Paint(roll, "free_piano_roll_stopped"), 160)) << "no line while stopped";
    mModel.SetValue(mModel.FindId("Running"), 1.0f, true);
    EXPECT_TRUE(red(sctest::Paint(roll, "free_piano_roll_running"), 160));
    mModel.SetValue(mModel.FindId("Position"), 0.25f, true); // step 4, x 80
    const juce::Image moved = sctest::Paint(roll, "free_piano_roll_moved");
    EXPECT_TRUE(red(moved, 80));
    EXPECT_FALSE(red(moved, 160));
}

TEST_F(FreePianoRollTest, ScaleSnapsDownWithoutAModeParameter)
{
    mModel.SetValue(mModel.FindId("Scale"), 10.0f / 17.0f, false); // major pentatonic: 0 2 4 7 9
    std::string params = Params();
    params.erase(params.find("<multiple_params param=\"Mode\""));
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="320" h="240" rows-count="24" min-midi-note="48"
                         track-max-length="16">)" +
                      params + "</freepianoroll>"))
        << Error();
    Roll& roll = Get<Roll>("P");
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 66)})); // F#: E below, G nearer above
    EXPECT_EQ(roll.GetNotes().mNotes[0].mPitch, 64);
}

// A state load sets every parameter, then announces each while the plug-in is
// busy; "Scale" comes before "Data". Whether or not the scale changes, the
// notes loaded are what the roll shows and the block keeps, and the new
// scale is the roll's for the next edit.
TEST_F(FreePianoRollTest, AScaleAnnouncedBeforeTheLoadedNotesKeepsThem)
{
    using N = std::tuple<float, float, int>;
    for (const int loadedScale : {0, 13})
    {
        SCOPED_TRACE(loadedScale);
        Roll& roll = BuildRoll();
        roll.SetNotes(MakeNotes({MakeNote(0, 1, 61), MakeNote(2, 1, 66)}));
        ASSERT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 61}, {2.0f, 1.0f, 66}}));
        Roll::Notes loaded = MakeNotes({MakeNote(4, 2, 55), MakeNote(8, 1, 60)});
        const std::vector<std::uint8_t> block = NotesBlock(loaded);
        const int scaleId = mModel.FindId("Scale");
        const int dataId = mModel.FindId("Notes");
        mModel.SetBusy(true);
        mModel.SetData(dataId, block.data(), block.size(), false);
        mModel.SetValue(scaleId, static_cast<float>(loadedScale) / 17.0f, false);
        mModel.SetValue(scaleId, mModel.Find(scaleId)->mValue, true);
        const std::vector<std::uint8_t> held = mModel.GetData(dataId);
        mModel.SetData(dataId, held.data(), held.size(), true);
        mModel.SetBusy(false);
        EXPECT_EQ(Published(), (std::vector<N>{{4.0f, 2.0f, 55}, {8.0f, 1.0f, 60}}));
        ASSERT_EQ(roll.GetNotes().mCount, 2u);
        EXPECT_EQ(roll.GetNotes().mNotes[0].mPitch, 55);
        // The next edit snaps to the loaded scale (13: C and G, down).
        Call<void(int)>(roll, "transpose", 1);
        EXPECT_EQ(Published(), loadedScale == 13 ? (std::vector<N>{{4.0f, 2.0f, 55}, {8.0f, 1.0f, 60}})
                                                 : (std::vector<N>{{4.0f, 2.0f, 56}, {8.0f, 1.0f, 61}}));
        mModel.SetValue(scaleId, 0.0f, true);
    }
}

TEST_F(FreePianoRollTest, DoubleClicksAddAndDeleteNotes)
{
    Roll& roll = BuildRoll(); // 320 x 240: 16 steps of 20 px, 24 rows of 10 px from 48
    const auto click = [&](float inStep, int inPitch) {
        juce::MouseEvent event = MouseAt(roll, inStep * 20.0f, (71 - inPitch) * 10.0f + 5.0f);
        roll.mouseDoubleClick(event);
    };
    using N = std::tuple<float, float, int>;
    click(3.6f, 60);
    EXPECT_EQ(Published(), (std::vector<N>{{3.0f, 1.0f, 60}})) << "at the whole step under the mouse";
    EXPECT_TRUE(roll.GetNotes().mNotes[0].IsSelected());
    EXPECT_EQ(roll.GetNotes().mNotes[0].mVelocity, 100);
    EXPECT_EQ(roll.GetRange(), (std::pair{3.0f, 4.0f}));
    click(3.5f, 60);
    EXPECT_TRUE(Published().empty()) << "a double click on a note deletes it";

    // A note of the pitch that starts later in the same step is replaced.
    roll.SetNotes(MakeNotes({MakeNote(5.5f, 0.4f, 62)}));
    click(5.2f, 62);
    EXPECT_EQ(Published(), (std::vector<N>{{5.0f, 1.0f, 62}}));

    // Rows outside the scale and a full roll take no note.
    SetScale(1, 0);
    click(8.0f, 61);
    EXPECT_EQ(Published().size(), 1u) << "C# is not in the major scale";
    Notes full;
    for (std::uint32_t i = 0; i < 1024; ++i)
        full.mNotes[full.mCount++] = MakeNote(static_cast<float>(i % 16), 1, 48 + static_cast<int>(i / 16) % 12 * 2);
    roll.SetNotes(full);
    click(3.5f, 71);
    EXPECT_EQ(roll.GetNotes().mCount, 1024u);
    EXPECT_EQ(Published().size(), 1024u);
    // Nor does a full roll lose the note a double click would replace.
    full.mNotes[0] = MakeNote(3.5f, 0.4f, 71);
    roll.SetNotes(full);
    click(3.2f, 71);
    EXPECT_EQ(roll.GetNotes().mCount, 1024u);
    const std::vector<N> kept = Published();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), N{3.5f, 0.4f, 71}), 1);
}

TEST_F(FreePianoRollTest, LoadFileSlotImportsQuartersAndRefusesBadTiming)
{
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="320" h="240" track-max-length="16">)" + Params() +
                      R"(</freepianoroll><message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                      kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)"))
        << Error();
    auto& roll = Get<Roll>("P");
    auto& popup = Get<MessagePopup>("MessagePopup");
    const auto write = [&](const std::string& inName, int inTicks, bool inSmpte) {
        juce::MidiMessageSequence track;
        track.addEvent(juce::MidiMessage::noteOn(3, 60, static_cast<juce::uint8>(90)), 0);
        track.addEvent(juce::MidiMessage::noteOff(3, 60), inTicks);
        track.addEvent(juce::MidiMessage::noteOn(3, 64, static_cast<juce::uint8>(70)), 2 * inTicks);
        track.addEvent(juce::MidiMessage::noteOff(3, 64), 3 * inTicks);
        juce::MidiFile file;
        if (inSmpte)
            file.setSmpteTimeFormat(25, 40);
        else
            file.setTicksPerQuarterNote(inTicks);
        file.addTrack(track);
        const fs::path path = mFolder / inName;
        juce::FileOutputStream out(juce::File(path.string()));
        EXPECT_TRUE(file.writeTo(out));
        return path.string();
    };
    const std::string good = write("quarters.mid", 480, false);
    Call<void(const std::string&)>(roll, "loadfile", good);
    using N = std::tuple<float, float, int>;
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 60}, {2.0f, 1.0f, 64}}));
    EXPECT_EQ(roll.GetNotes().mNotes[0].mChannel, 3);
    EXPECT_FALSE(roll.GetNotes().mNotes[0].IsSelected());
    const std::vector<std::uint8_t> before = mModel.GetData(mModel.FindId("Notes"));

    // A text file, and files whose time division would divide by zero or is
    // frames per second, are refused and leave "Data" as it was.
    std::ofstream(mFolder / "text.mid") << "MThd is not enough";
    for (const std::string& bad :
         {(mFolder / "text.mid").string(), write("smpte.mid", 40, true), write("zero.mid", 0, false)})
    {
        popup.SetMessageText("");
        Call<void(const std::string&)>(roll, "loadfile", bad);
        EXPECT_EQ(popup.GetMessageText(),
                  "An error occured when trying to open the file " + bad + ". The file is not a valid MIDI file.");
        EXPECT_EQ(mModel.GetData(mModel.FindId("Notes")), before) << bad;
        EXPECT_EQ(roll.GetNotes().mCount, 2u) << bad;
    }
}

// Duplicate goes through the clipboard: the copy spans the whole range (not
// only the selected notes), and Ctrl+V afterwards pastes the same notes.
TEST_F(FreePianoRollTest, DuplicateCopiesTheRangeThroughTheClipboard)
{
    Roll& roll = BuildRoll();
    using N = std::tuple<float, float, int>;
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 60, true), MakeNote(9, 1, 64)}));
    roll.SetCommittedRange(0.0f, 4.0f, nullptr);
    Call<void()>(roll, "duplicate");
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 60}, {4.0f, 1.0f, 60}, {9.0f, 1.0f, 64}}));
    EXPECT_EQ(roll.GetRange(), (std::pair{4.0f, 8.0f})) << "the copy's range follows the original";
    ASSERT_EQ(roll.GetClipboard().mCount, 1u);
    EXPECT_EQ(roll.GetClipboard().mNotes[0].mStart, 0.0f);

    // The whole track: range and clipboard hold it, the copies are unselected.
    roll.SetNotes(MakeNotes({MakeNote(1, 1, 60), MakeNote(3, 1, 62)}));
    mModel.SetValue(mModel.FindId("Length"), 3.0f / 15.0f, true); // 4 steps
    roll.keyPressed(juce::KeyPress('d', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ(Published(), (std::vector<N>{{1.0f, 1.0f, 60}, {3.0f, 1.0f, 62}, {5.0f, 1.0f, 60}, {7.0f, 1.0f, 62}}));
    EXPECT_EQ(roll.GetTrackLength(), 8);
    EXPECT_EQ(roll.GetRange(), (std::pair{4.0f, 8.0f}));
    EXPECT_EQ(roll.GetClipboard().mCount, 2u);
    for (std::uint32_t i = 0; i < roll.GetNotes().mCount; ++i)
        EXPECT_FALSE(roll.GetNotes().mNotes[i].IsSelected()) << i;
}

// A rubber band is drawn while it is dragged, and the edge a drag holds is
// marked with a black bar (wider once the drag snaps).
TEST_F(FreePianoRollTest, PaintsTheRubberBandAndTheHeldEdge)
{
    Roll& roll = BuildRoll(R"(rows-count="24" min-midi-note="48" track-max-length="16" lines-color="FF000000"
                             bg-dark="FF202020" bg-light="FF202020" cursor-color="FF202020")");
    roll.SetNotes(MakeNotes({MakeNote(10, 2, 60)}));
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // From step 2, row 66 to step 6, row 60 (rows from the top: 5 to 11).
    roll.mouseDown(MouseAt(roll, 40.0f, 55.0f, held));
    roll.mouseDrag(MouseEventAt(roll, 120.0f, 115.0f, held, 40.0f, 55.0f));
    const juce::Image band = sctest::Paint(roll, "free_piano_roll_rubber_band");
    EXPECT_EQ(band.getPixelAt(80, 56), juce::Colours::white) << "the band's top edge";
    EXPECT_EQ(band.getPixelAt(41, 80), juce::Colours::white) << "the band's left edge";
    EXPECT_NE(band.getPixelAt(85, 83), juce::Colours::white) << "inside the band";
    roll.mouseUp(MouseEventAt(roll, 120.0f, 115.0f, {}, 40.0f, 55.0f));
    EXPECT_NE(sctest::Paint(roll, "free_piano_roll_band_done").getPixelAt(80, 56), juce::Colours::white)
        << "gone after the release";
    // The notes changing under the band (a preset load) end its gesture; the
    // release still takes the band away.
    roll.mouseDown(MouseAt(roll, 40.0f, 55.0f, held));
    roll.mouseDrag(MouseEventAt(roll, 120.0f, 115.0f, held, 40.0f, 55.0f));
    roll.SetNotes(MakeNotes({MakeNote(12, 2, 60)}));
    roll.mouseUp(MouseEventAt(roll, 120.0f, 115.0f, {}, 40.0f, 55.0f));
    EXPECT_NE(sctest::Paint(roll, "free_piano_roll_band_interrupted").getPixelAt(80, 56), juce::Colours::white)
        << "gone after the release";
    roll.SetNotes(MakeNotes({MakeNote(10, 2, 60)}));

    // A move of the note: the bar at its start, 2 px until it snaps, then 4 px.
    const float y = (71 - 60) * 10.0f + 5.0f;
    roll.mouseDown(MouseAt(roll, 220.0f, y, held));
    roll.mouseDrag(MouseEventAt(roll, 230.0f, y, held, 220.0f, y)); // half a step: free
    const juce::Image free = sctest::Paint(roll, "free_piano_roll_held_free");
    EXPECT_EQ(free.getPixelAt(211, 35), juce::Colours::black);
    EXPECT_NE(free.getPixelAt(213, 35), juce::Colours::black);
    roll.mouseDrag(MouseEventAt(roll, 270.0f, y, held, 220.0f, y)); // 2.5 steps: snapped to 13
    const juce::Image snapped = sctest::Paint(roll, "free_piano_roll_held_snapped");
    EXPECT_EQ(snapped.getPixelAt(263, 35), juce::Colours::black);
    EXPECT_NE(snapped.getPixelAt(259, 35), juce::Colours::black);
    roll.mouseUp(MouseEventAt(roll, 270.0f, y, {}, 220.0f, y));
}

TEST_F(FreePianoRollTest, MouseGesturesByTheModeOfThePress)
{
    Roll& roll = BuildRoll(); // 20 px per step, 10 px per row, rows 48..71
    const auto point = [](float inStep, int inPitch) {
        return juce::Point<float>(inStep * 20.0f, (71 - inPitch) * 10.0f + 5.0f);
    };
    const auto gesture = [&](float inFrom, int inPitch, float inTo, int inToPitch, juce::ModifierKeys inMods = {}) {
        const auto from = point(inFrom, inPitch);
        const auto to = point(inTo, inToPitch);
        const auto held = inMods.withFlags(juce::ModifierKeys::leftButtonModifier);
        roll.mouseDown(MouseAt(roll, from.x, from.y, held));
        roll.mouseDrag(MouseEventAt(roll, to.x, to.y, held, from.x, from.y));
        roll.mouseUp(MouseEventAt(roll, to.x, to.y, inMods, from.x, from.y));
    };
    using N = std::tuple<float, float, int>;

    // The press's mode: edges within min(30 % of the note, 15 px), Alt for
    // velocity, Shift on a note.
    roll.SetNotes(MakeNotes({MakeNote(2, 4, 60)})); // 40..120 px
    const struct
    {
        float mStep;
        juce::ModifierKeys mMods;
        int mMode;
    } modes[] = {{2.1f, {}, Roll::kResizeStart},
                 {5.9f, {}, Roll::kResizeEnd},
                 {4.0f, {}, Roll::kMove},
                 {4.0f, juce::ModifierKeys::altModifier, Roll::kVelocity},
                 {4.0f, juce::ModifierKeys::shiftModifier, Roll::kShiftOnNote},
                 {7.0f, {}, Roll::kNoEdit}};
    for (const auto& m : modes)
    {
        roll.HitTestNote(point(m.mStep, 60), m.mMods);
        EXPECT_EQ(roll.GetEditMode(), m.mMode) << m.mStep;
    }

    // The end edge stops at the track's end; the start edge leaves 0.1 step.
    gesture(5.9f, 60, 30.0f, 60);
    EXPECT_EQ(Published(), (std::vector<N>{{2.0f, 14.0f, 60}}));
    roll.SetNotes(MakeNotes({MakeNote(2, 4, 60)}));
    gesture(2.1f, 60, 12.0f, 60);
    ASSERT_EQ(Published().size(), 1u);
    EXPECT_NEAR(std::get<0>(Published()[0]), 5.9f, 1e-5f);
    EXPECT_NEAR(std::get<1>(Published()[0]), 0.1f, 1e-5f);

    // A move: under 0.2 step it snaps back, up to a step it follows freely,
    // beyond it lands on whole steps; the selection keeps its shape at the edges.
    const std::pair<float, float> moves[] = {{0.15f, 2.0f}, {0.5f, 2.5f}, {2.3f, 4.0f}, {-9.0f, 0.0f}, {30.0f, 12.0f}};
    for (const auto& [by, start] : moves)
    {
        roll.SetNotes(MakeNotes({MakeNote(2, 4, 60)}));
        gesture(4.0f, 60, 4.0f + by, 60);
        ASSERT_EQ(Published().size(), 1u) << by;
        EXPECT_NEAR(std::get<0>(Published()[0]), start, 1e-4f) << by;
    }
    roll.SetNotes(MakeNotes({MakeNote(0, 2, 60, true), MakeNote(4, 2, 70, true)}));
    gesture(1.0f, 60, 1.0f, 66);
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 2.0f, 61}, {4.0f, 2.0f, 71}})) << "row 71 is the top";

    // Ctrl-drag moves copies and leaves the sources, unselected.
    roll.SetNotes(MakeNotes({MakeNote(0, 2, 60, true)}));
    gesture(1.0f, 60, 5.0f, 62, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 2.0f, 60}, {4.0f, 2.0f, 62}}));
    EXPECT_FALSE(roll.GetNotes().mNotes[0].IsSelected());
    EXPECT_TRUE(roll.GetNotes().mNotes[1].IsSelected());

    // Alt-drag changes the velocities of the selection, within 1..127.
    roll.SetNotes(MakeNotes({MakeNote(0, 2, 60, true, 120), MakeNote(4, 2, 62, true, 10)}));
    roll.mouseDown(
        MouseAt(roll, 20.0f, 115.0f,
                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    roll.mouseDrag(MouseEventAt(
        roll, 20.0f, 112.0f,
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 20.0f, 115.0f));
    roll.mouseUp(MouseEventAt(roll, 20.0f, 112.0f, juce::ModifierKeys::altModifier, 20.0f, 115.0f));
    EXPECT_EQ(roll.GetNotes().mNotes[0].mVelocity, 127); // 3 px up: +31
    EXPECT_EQ(roll.GetNotes().mNotes[1].mVelocity, 41);

    // A rubber band from empty space selects what it crosses and sets the range.
    roll.SetNotes(MakeNotes({MakeNote(1, 1, 60), MakeNote(5, 1, 64), MakeNote(9, 1, 60)}));
    gesture(0.2f, 66, 6.3f, 59);
    std::vector<bool> selected;
    for (std::uint32_t i = 0; i < roll.GetNotes().mCount; ++i)
        selected.push_back(roll.GetNotes().mNotes[i].IsSelected());
    EXPECT_EQ(selected, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(roll.GetRange(), (std::pair{0.0f, 6.0f}));

    // "HoveredNote" follows the row under the mouse once asked for, -1 outside.
    std::vector<int> hovered;
    RegistryEntry entry;
    ASSERT_TRUE(roll.GetSignal("HoveredNote", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([&](int inNote) { hovered.push_back(inNote); });
    roll.mouseMove(MouseAt(roll, 30.0f, point(0, 64).y));
    roll.mouseExit(MouseAt(roll, 400.0f, 5.0f));
    EXPECT_EQ(hovered, (std::vector<int>{64, -1}));
}

TEST_F(FreePianoRollTest, HitTestTakesTheWholePixelUnderTheMouse)
{
    // A scaled display reports sub-pixel positions: the roll answers for the
    // pixel the mouse is on (the rounded position), at row and edge borders too.
    Roll& roll = BuildRoll(); // 20 px per step, 10 px per row, rows 48..71
    std::vector<int> hovered;
    RegistryEntry entry;
    ASSERT_TRUE(roll.GetSignal("HoveredNote", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([&](int inNote) { hovered.push_back(inNote); });
    // Pitch 60 fills y 110..120 (pixel 110 is the row above); the note spans
    // x 40..120 and its start edge zone is 15 px wide (pixels 40..54).
    const struct
    {
        float mX;
        float mY;
        int mHovered;
        int mMode;
        int mSignal;
    } cases[] = {{80.0f, 110.3f, -1, Roll::kNoEdit, 61},
                 {80.0f, 110.6f, 0, Roll::kMove, 60},
                 {54.3f, 115.0f, 0, Roll::kResizeStart, 60},
                 {54.6f, 115.0f, 0, Roll::kMove, 60}};
    for (const auto& c : cases)
    {
        roll.SetNotes(MakeNotes({MakeNote(2, 4, 60)}));
        hovered.clear();
        roll.mouseMove(MouseAt(roll, c.mX, c.mY));
        EXPECT_EQ(roll.GetHoveredNote(), c.mHovered) << c.mX << ", " << c.mY;
        EXPECT_EQ(roll.GetEditMode(), c.mMode) << c.mX << ", " << c.mY;
        EXPECT_EQ(hovered, std::vector<int>{c.mSignal}) << c.mX << ", " << c.mY;
    }

    // A double click creates its note in the row of the pixel under the mouse.
    roll.SetNotes(MakeNotes({}));
    roll.mouseDoubleClick(MouseAt(roll, 50.0f, 110.3f, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(Published(), (std::vector<std::tuple<float, float, int>>{{2.0f, 1.0f, 61}}));
}

TEST_F(FreePianoRollTest, KeysMoveResizeDeleteCopyAndPaste)
{
    Roll& roll = BuildRoll();
    using N = std::tuple<float, float, int>;
    const auto key = [&](int inCode, int inMods = 0) {
        return roll.keyPressed(juce::KeyPress(inCode, juce::ModifierKeys(inMods), 0));
    };
    const int alt = juce::ModifierKeys::altModifier;
    const int shift = juce::ModifierKeys::shiftModifier;
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    // An off-grid anchor alternates between whole steps and its own fraction.
    roll.SetNotes(MakeNotes({MakeNote(1.5f, 1, 60, true), MakeNote(6, 1, 64)}));
    const struct
    {
        int mCode;
        int mMods;
        N mFirst; // the selected note after the key
    } steps[] = {
        {juce::KeyPress::rightKey, 0, {2.0f, 1.0f, 60}},       {juce::KeyPress::rightKey, 0, {2.5f, 1.0f, 60}},
        {juce::KeyPress::leftKey, 0, {2.0f, 1.0f, 60}},        {juce::KeyPress::rightKey, alt, {2.025f, 1.0f, 60}},
        {juce::KeyPress::rightKey, shift, {2.025f, 2.0f, 60}}, {juce::KeyPress::upKey, 0, {2.025f, 2.0f, 61}},
        {juce::KeyPress::upKey, shift, {2.025f, 2.0f, 71}},    {juce::KeyPress::upKey, 0, {2.025f, 2.0f, 71}},
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE(key(step.mCode, step.mMods));
        ASSERT_EQ(Published().size(), 2u);
        const N first = Published()[0];
        EXPECT_NEAR(std::get<0>(first), std::get<0>(step.mFirst), 1e-4f);
        EXPECT_NEAR(std::get<1>(first), std::get<1>(step.mFirst), 1e-4f);
        EXPECT_EQ(std::get<2>(first), std::get<2>(step.mFirst));
    }
    EXPECT_EQ(roll.GetNotes().mNotes[0].mStart, 1.5f) << "the committed list is the run's reference";
    EXPECT_FALSE(key('q')) << "other keys are not ours";

    // Delete takes the selection away from where it was before the run.
    EXPECT_TRUE(key(juce::KeyPress::deleteKey));
    EXPECT_EQ(Published(), (std::vector<N>{{6.0f, 1.0f, 64}}));

    // Select all, copy, and paste at the range's start (a cursor moved by a click).
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 60), MakeNote(2, 1, 62)}));
    EXPECT_TRUE(key('a', ctrl));
    EXPECT_EQ(roll.GetRange(), (std::pair{0.0f, 3.0f}));
    EXPECT_TRUE(key('c', ctrl));
    EXPECT_EQ(roll.GetClipboard().mCount, 2u);
    roll.mouseDown(MouseAt(roll, 8 * 20.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
    roll.mouseUp(MouseAt(roll, 8 * 20.0f, 5.0f));
    EXPECT_TRUE(key('v', ctrl));
    EXPECT_EQ(Published(), (std::vector<N>{{0.0f, 1.0f, 60}, {2.0f, 1.0f, 62}, {8.0f, 1.0f, 60}, {10.0f, 1.0f, 62}}));
    // A paste whose first note would start at the track's end pastes nothing.
    roll.mouseDown(MouseAt(roll, 16 * 20.0f - 1.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
    roll.mouseUp(MouseAt(roll, 16 * 20.0f - 1.0f, 5.0f));
    EXPECT_TRUE(key('v', ctrl));
    EXPECT_EQ(Published().size(), 4u);
    // Cut: copied, then deleted.
    EXPECT_TRUE(key('a', ctrl));
    EXPECT_TRUE(key('x', ctrl));
    EXPECT_TRUE(Published().empty());
    EXPECT_EQ(roll.GetClipboard().mCount, 4u);
}

// A loaded block leaves nothing selected, whatever bits it stored: the arrow
// keys are not the roll's then, and write nothing.
TEST_F(FreePianoRollTest, ALoadedBlockLeavesNoNoteForTheArrowKeys)
{
    Roll& roll = BuildRoll();
    const std::vector<std::uint8_t> block = NotesBlock(MakeNotes({MakeNote(2, 1, 60, true), MakeNote(6, 1, 64)}));
    mModel.SetData(mModel.FindId("Notes"), block.data(), block.size(), true);
    ASSERT_EQ(roll.GetNotes().mCount, 2u);
    EXPECT_FALSE(roll.GetNotes().mNotes[0].IsSelected());
    const std::vector<std::uint8_t> before = mModel.GetData(mModel.FindId("Notes"));
    EXPECT_FALSE(roll.keyPressed(juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys(), 0)));
    EXPECT_EQ(mModel.GetData(mModel.FindId("Notes")), before) << "the block is not written again";
}

// A pasted note can start within 0.1 step of the track's end; lengthening it
// with Shift+Right then keeps it ending at the track's end, still a note.
TEST_F(FreePianoRollTest, ANoteLengthenedAtTheTracksEndEndsThere)
{
    Roll& roll = BuildRoll(); // 16 steps of 20 px
    const auto key = [&](int inCode, int inMods = 0) {
        return roll.keyPressed(juce::KeyPress(inCode, juce::ModifierKeys(inMods), 0));
    };
    roll.SetNotes(MakeNotes({MakeNote(0.95f, 1, 60, true)}));
    roll.SetCommittedRange(0.0f, 1.0f, nullptr);
    ASSERT_TRUE(key('c', juce::ModifierKeys::ctrlModifier));
    roll.mouseDown(MouseAt(roll, 15 * 20.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
    roll.mouseUp(MouseAt(roll, 15 * 20.0f, 5.0f));
    ASSERT_TRUE(key('v', juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ(Published().size(), 2u);
    ASSERT_NEAR(std::get<0>(Published()[1]), 15.95f, 1e-5f);
    const int shift = juce::ModifierKeys::shiftModifier;
    for (const int mods : {shift, shift | juce::ModifierKeys::altModifier})
    {
        EXPECT_TRUE(key(juce::KeyPress::rightKey, mods));
        ASSERT_EQ(Published().size(), 2u) << mods;
        EXPECT_NEAR(std::get<1>(Published()[1]), 0.05f, 1e-5f) << "ends at step 16, modifiers " << mods;
    }
}

// Under a scale a first arrow press may change only the unsnapped pitch: the
// next press goes on from it, so the note reaches the next pitch of the scale.
TEST_F(FreePianoRollTest, ArrowKeysStepThroughAScale)
{
    const struct
    {
        int mScale;
        int mMode;
        int mPitch;
        int mKey;
        std::vector<int> mPitches; // after each press
    } cases[] = {
        {1, 0, 60, juce::KeyPress::upKey, {60, 62, 62, 64, 65}},   // major, snap down, from C
        {1, 3, 64, juce::KeyPress::downKey, {64, 62, 62, 60, 59}}, // major, snap up, from E
        {1, 1, 60, juce::KeyPress::upKey, {60, 62, 62, 64}},       // major, nearest with ties down
        {10, 0, 52, juce::KeyPress::upKey, {52, 52, 55}},          // major pentatonic, from E
    };
    for (const auto& c : cases)
    {
        Roll& roll = BuildRoll();
        SetScale(c.mScale, c.mMode);
        roll.SetNotes(MakeNotes({MakeNote(2, 1, c.mPitch, true)}));
        std::vector<int> pitches;
        for (std::size_t i = 0; i < c.mPitches.size(); ++i)
        {
            EXPECT_TRUE(roll.keyPressed(juce::KeyPress(c.mKey, juce::ModifierKeys(), 0)));
            pitches.push_back(std::get<2>(Published().at(0)));
        }
        EXPECT_EQ(pitches, c.mPitches) << "scale " << c.mScale << ", mode " << c.mMode << ", from " << c.mPitch;
    }
}

// A press on a note announces the range as a listener must follow it: an
// unselected note clears the selection at 0 first, a Shift press on a selected
// note announces its new range twice.
TEST_F(FreePianoRollTest, APressAnnouncesTheRangeInItsSteps)
{
    struct RangeLog : FreePianoRollListener<1024>
    {
        explicit RangeLog(Roll& inRoll) { BindToRoll(&inRoll); }
        void NotesChanged(const Notes&) override {}
        void RangeChanged(const float* inRange) override { mRanges.emplace_back(inRange[0], inRange[1]); }
        std::vector<std::pair<float, float>> mRanges;
    };
    Roll& roll = BuildRoll(); // 16 steps of 20 px, 24 rows of 10 px from 48
    RangeLog log(roll);
    roll.SetNotes(MakeNotes({MakeNote(2, 2, 60, true), MakeNote(6, 2, 60, true), MakeNote(10, 1, 60)}));
    const float y = (71 - 60) * 10.0f + 5.0f;
    using R = std::vector<std::pair<float, float>>;
    log.mRanges.clear();
    roll.mouseDown(MouseAt(roll, 10.5f * 20.0f, y, juce::ModifierKeys::leftButtonModifier));
    roll.mouseUp(MouseAt(roll, 10.5f * 20.0f, y));
    EXPECT_EQ(log.mRanges, (R{{0.0f, 0.0f}, {10.0f, 11.0f}})) << "an unselected note";

    roll.SetNotes(MakeNotes({MakeNote(2, 2, 60, true), MakeNote(6, 2, 60, true), MakeNote(10, 1, 60)}));
    log.mRanges.clear();
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    roll.mouseDown(MouseAt(roll, 3.0f * 20.0f, y, shift));
    EXPECT_EQ(log.mRanges, (R{{6.0f, 8.0f}, {6.0f, 8.0f}})) << "Shift on a selected note";
    EXPECT_FALSE(roll.GetNotes().mNotes[0].IsSelected());
}

TEST_F(FreePianoRollTest, ImportFitsTheNotesIntoTheRowsByOctaves)
{
    Roll& roll = BuildRoll(); // rows 48..71
    const struct
    {
        std::vector<int> mPitches;
        std::vector<int> mKept;
    } cases[] = {
        {{36, 40, 47}, {48, 52, 59}}, // raised one octave
        {{72, 80, 83}, {60, 68, 71}}, // lowered one octave
        {{30, 50, 80}, {50}},         // both sides out: no shift, the outside notes go
        {{40, 55, 70}, {55, 70}},     // an octave up would lose 70: no shift
        {{20, 30, 50}, {50}},         // two octaves would fit 20 and 30 but lose 50
    };
    int file = 0;
    for (const auto& c : cases)
    {
        juce::MidiMessageSequence track;
        for (std::size_t i = 0; i < c.mPitches.size(); ++i)
        {
            const double at = 96.0 * static_cast<double>(i);
            track.addEvent(juce::MidiMessage::noteOn(1, c.mPitches[i], static_cast<juce::uint8>(100)), at);
            track.addEvent(juce::MidiMessage::noteOff(1, c.mPitches[i]), at + 96.0);
        }
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote(96);
        midi.addTrack(track);
        const fs::path path = mFolder / ("octaves" + std::to_string(file++) + ".mid");
        {
            juce::FileOutputStream out(juce::File(path.string()));
            ASSERT_TRUE(midi.writeTo(out));
        }
        ASSERT_TRUE(roll.ImportMidiFile(path.string()));
        std::vector<int> kept;
        for (const auto& note : Published())
            kept.push_back(std::get<2>(note));
        EXPECT_EQ(kept, c.mKept) << c.mPitches.front() << ".." << c.mPitches.back();
    }
}

// Which events become notes: note-ons with a velocity and a note-off, from
// every track in file order, up to the note limit, ending before the track's end.
TEST_F(FreePianoRollTest, ImportTakesTracksInOrderUpToTheLimitAndTheTrackEnd)
{
    Roll& roll = BuildRoll(R"(rows-count="24" min-midi-note="48" track-max-length="32")");
    int written = 0;
    const auto import = [&](const std::vector<juce::MidiMessageSequence>& inTracks) {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote(96);
        for (const juce::MidiMessageSequence& track : inTracks)
            midi.addTrack(track);
        const fs::path path = mFolder / ("tracks" + std::to_string(written++) + ".mid");
        {
            juce::FileOutputStream out(juce::File(path.string()));
            EXPECT_TRUE(midi.writeTo(out));
        }
        return roll.ImportMidiFile(path.string());
    };
    const auto note = [](juce::MidiMessageSequence& ioTrack, int inChannel, int inPitch, int inVelocity, double inOn,
                         double inOff) {
        ioTrack.addEvent(juce::MidiMessage::noteOn(inChannel, inPitch, static_cast<juce::uint8>(inVelocity)), inOn);
        if (inOff >= 0.0)
            ioTrack.addEvent(juce::MidiMessage::noteOff(inChannel, inPitch), inOff);
    };

    juce::MidiMessageSequence first;
    note(first, 1, 60, 100, 0, 96);
    note(first, 1, 62, 0, 96, 192);     // velocity 0 is a note-off
    note(first, 1, 64, 100, 192, -1);   // never released
    note(first, 1, 65, 100, 288, 3071); // ends just before step 32
    note(first, 1, 67, 100, 384, 3072); // ends on step 32: dropped whole
    juce::MidiMessageSequence second;
    note(second, 5, 69, 40, 480, 576);
    ASSERT_TRUE(import({first, second}));
    using N = std::tuple<float, float, int>;
    EXPECT_EQ(
        Published(),
        (std::vector<N>{{0.0f, 1.0f, 60}, {3.0f, static_cast<float>(3071.0 / 96.0) - 3.0f, 65}, {5.0f, 1.0f, 69}}));
    const Notes& notes = roll.GetNotes();
    ASSERT_EQ(notes.mCount, 3u);
    EXPECT_EQ(notes.mNotes[0].mChannel, 1);
    EXPECT_EQ(notes.mNotes[2].mChannel, 5);
    EXPECT_EQ(notes.mNotes[2].mVelocity, 40);

    // 1000 notes in the first track and 100 in the second: the first 1024
    // in file order are kept.
    juce::MidiMessageSequence many;
    juce::MidiMessageSequence more;
    for (int i = 0; i < 1000; ++i)
        note(many, 1, 60, 100, 2 * i, 2 * i + 1);
    for (int i = 0; i < 100; ++i)
        note(more, 2, 70, 100, 2 * i, 2 * i + 1);
    ASSERT_TRUE(import({many, more}));
    std::map<int, int> perPitch;
    for (const N& kept : Published())
        ++perPitch[std::get<2>(kept)];
    EXPECT_EQ(perPitch, (std::map<int, int>{{60, 1000}, {70, 24}}));
}

class FreeVelocityRollTest : public FreePianoRollTest
{
protected:
    void BuildAll()
    {
        ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="320" h="120" rows-count="24" min-midi-note="48"
                               track-max-length="16">)" +
                          Params() + R"(</freepianoroll>
            <freevelocityroll title="V" x="0" y="120" w="320" h="100" track-max-length="16" free-piano-roll="P"/>
            <freepianoroll-rangedisplay title="R" x="0" y="220" w="320" h="30" track-max-length="16"
                                        free-piano-roll="P"/>)"))
            << Error();
        RegistryEntry entry;
        ASSERT_TRUE(Get<FreeVelocityRoll<1024>>("V").GetSignal("SelectedVelocityRangeChanged", entry));
        mConnection = boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([this](int inLow, int inHigh) {
            mRanges.emplace_back(inLow, inHigh);
        });
    }
    int Velocity(std::uint32_t inIndex) { return mModel.GetData(mModel.FindId("Notes")).at(13 + inIndex * 12); }
    std::vector<std::pair<int, int>> mRanges;
    boost::signals2::scoped_connection mConnection;
};

TEST_F(FreeVelocityRollTest, DraggingALineChangesTheSelectedVelocities)
{
    BuildAll();
    Roll& roll = Get<Roll>("P");
    auto& velocity = Get<FreeVelocityRoll<1024>>("V");
    roll.SetNotes(
        MakeNotes({MakeNote(0, 4, 60, true, 1), MakeNote(4, 4, 62, true, 100), MakeNote(8, 4, 64, false, 50)}));
    ASSERT_EQ(velocity.GetCurrentNotes().mCount, 3u) << "the roll's notes reached its velocity roll";
    // Velocity 1 sits in the band 95..100 px of the 100 px height.
    ASSERT_EQ(velocity.HitTestBar(30.0f, 97.0f), 0);
    EXPECT_EQ(velocity.HitTestBar(30.0f, 90.0f), -1);
    const auto mods = juce::ModifierKeys::leftButtonModifier;
    velocity.mouseDown(MouseAt(velocity, 30.0f, 97.0f, mods));
    EXPECT_EQ(mRanges.back(), (std::pair{1, 100})) << "the selection's lowest and highest";
    velocity.mouseDrag(MouseEventAt(velocity, 30.0f, 97.0f - 95.0f, mods, 30.0f, 97.0f));
    EXPECT_EQ(mRanges.back(), (std::pair{127, 127})) << "95 % of the height spans every velocity, clamped each";
    EXPECT_EQ(roll.GetActiveNotes().mNotes[0].mVelocity, 127) << "the roll shows the drag";
    velocity.mouseDrag(MouseEventAt(velocity, 30.0f, 97.0f + 300.0f, mods, 30.0f, 97.0f));
    EXPECT_EQ(mRanges.back(), (std::pair{1, 1})) << "never below 1";
    velocity.mouseDrag(MouseEventAt(velocity, 30.0f, 2.0f, mods, 30.0f, 97.0f));
    velocity.mouseUp(MouseEventAt(velocity, 30.0f, 2.0f, {}, 30.0f, 97.0f));
    EXPECT_EQ(Velocity(0), 127);
    EXPECT_EQ(Velocity(1), 127);
    EXPECT_EQ(Velocity(2), 50) << "an unselected note keeps its velocity";

    // A click on empty space deselects everything: the signal says so with
    // 128 and -1, and the range collapses to the nearest step (a cursor).
    velocity.mouseDown(MouseAt(velocity, 3.4f * 20.0f, 50.0f, mods));
    EXPECT_EQ(mRanges.back(), (std::pair{128, -1}));
    EXPECT_EQ(roll.GetRange(), (std::pair{3.0f, 3.0f}));
    EXPECT_EQ(Get<FreePianoRollRangeDisplay<1024>>("R").GetRange(), (std::pair{3.0f, 3.0f}));
    EXPECT_TRUE(velocity.IsRubberBanding());
    velocity.mouseUp(MouseAt(velocity, 3.4f * 20.0f, 50.0f));
    EXPECT_FALSE(roll.GetNotes().mNotes[0].IsSelected());
    // The same after the hover that comes first in use (the roll then holds
    // the velocity roll's pending gesture).
    velocity.mouseMove(MouseAt(velocity, 7.2f * 20.0f, 50.0f));
    velocity.mouseDown(MouseAt(velocity, 7.2f * 20.0f, 50.0f, mods));
    EXPECT_EQ(Get<FreePianoRollRangeDisplay<1024>>("R").GetRange(), (std::pair{7.0f, 7.0f}));
    velocity.mouseUp(MouseAt(velocity, 7.2f * 20.0f, 50.0f));
    EXPECT_EQ(roll.GetRange(), (std::pair{7.0f, 7.0f}));

    // A click on an unselected line selects it alone with its whole steps as range.
    roll.SetNotes(MakeNotes({MakeNote(1.5f, 2, 60, true, 64), MakeNote(6.2f, 1.5f, 62, false, 64)}));
    const float top = (0.95f - 0.95f * 63.0f / 127.0f) * 100.0f + 1.0f;
    velocity.mouseDown(MouseAt(velocity, 6.5f * 20.0f, top, mods));
    velocity.mouseUp(MouseAt(velocity, 6.5f * 20.0f, top));
    EXPECT_EQ(roll.GetRange(), (std::pair{6.0f, 8.0f}));
    EXPECT_FALSE(roll.GetNotes().mNotes[0].IsSelected());
    EXPECT_TRUE(roll.GetNotes().mNotes[1].IsSelected());

    // A mere hover writes nothing until the mouse leaves, which writes once.
    mModel.SetData(mModel.FindId("Notes"), "", 0, false);
    velocity.mouseMove(MouseAt(velocity, 6.5f * 20.0f, top));
    EXPECT_TRUE(Published().empty());
    EXPECT_NE(roll.GetActiveNotes().mNotes[1].mFlags & FreePianoRollNote::kHovered, 0) << "the roll shows the hover";
    velocity.mouseExit(MouseAt(velocity, 400.0f, top));
    EXPECT_EQ(Published().size(), 2u);
}

TEST_F(FreeVelocityRollTest, CompanionsPaintLinesHeadsRangeAndCursor)
{
    BuildAll();
    Roll& roll = Get<Roll>("P");
    auto& velocity = Get<FreeVelocityRoll<1024>>("V");
    auto& strip = Get<FreePianoRollRangeDisplay<1024>>("R");
    roll.SetNotes(MakeNotes({MakeNote(0, 4, 60, true, 127), MakeNote(8, 1, 62, false, 64)}));
    // 20 px per step, 100 px high, heads of 20 px: the selected head is
    // filled in its velocity colour, the other only outlined.
    const juce::Image lines = sctest::Paint(velocity, "free_velocity_roll");
    EXPECT_EQ(lines.getPixelAt(10, 10), velocity.GetNoteColour(126.0f / 127.0f));
    const float top = 80.0f * (1.0f - 63.0f / 127.0f);
    EXPECT_EQ(lines.getPixelAt(8 * 20 + 10, static_cast<int>(top) + 10), juce::Colour(0xFF4C4C4C)) << "hollow head";
    EXPECT_EQ(lines.getPixelAt(50, 10), juce::Colours::white) << "a selected line is 2 px thick";
    EXPECT_EQ(lines.getPixelAt(50, 50), juce::Colour(0xFF4C4C4C));
    EXPECT_EQ(lines.getPixelAt(5 * 20 + 5, 50), juce::Colour(0xFF545454)) << "the second group of four steps";

    // The strip: a range [2, 5] widened by the selected note to [0, 5], with
    // a mark over the note; an empty range is a cursor at its start.
    roll.SetCommittedRange(2.0f, 5.0f, nullptr);
    const juce::Image range = sctest::Paint(strip, "free_piano_roll_range");
    EXPECT_EQ(range.getPixelAt(2, 2), juce::Colours::white) << "the selected note's mark";
    EXPECT_EQ(range.getPixelAt(90, 10).getAlpha(), 0x33) << "the range bar";
    EXPECT_EQ(range.getPixelAt(110, 10).getAlpha(), 0);
    roll.SetCommittedRange(3.0f, 3.0f, nullptr);
    const juce::Image cursor = sctest::Paint(strip, "free_piano_roll_cursor");
    EXPECT_EQ(cursor.getPixelAt(60, 25), juce::Colours::white) << "the cursor line";
    EXPECT_EQ(cursor.getPixelAt(60, 11), juce::Colours::white) << "the arrow head";
    EXPECT_EQ(cursor.getPixelAt(54, 25).getAlpha(), 0);
    EXPECT_EQ(cursor.getPixelAt(90, 10).getAlpha(), 0) << "no bar for an empty range";
}

// Notes loaded from outside while a press is held end its gesture: neither the
// release nor the velocity roll (which writes what it was shown when the mouse
// leaves it) puts the notes of before, or an edit of the dropped gesture, over
// the loaded ones.
TEST_F(FreeVelocityRollTest, NotesLoadedDuringAPressStayAsLoaded)
{
    BuildAll(); // 20 px per step, 5 px per row, rows 48..71
    Roll& roll = Get<Roll>("P");
    auto& velocity = Get<FreeVelocityRoll<1024>>("V");
    const auto at = [](float inStep, int inPitch) {
        return juce::Point<float>(inStep * 20.0f, (71 - inPitch) * 5.0f + 2.5f);
    };
    const std::vector<std::uint8_t> loaded = NotesBlock(MakeNotes({MakeNote(10, 1, 65, false, 90)}));
    const struct
    {
        const char* mName;
        juce::Point<float> mFrom;
        juce::Point<float> mBefore;               // the drag before the load
        std::optional<juce::Point<float>> mAfter; // a drag after it
    } cases[] = {{"a move released at once", at(3, 60), at(7, 60), {}},
                 {"a move dragged on", at(3, 60), at(7, 60), at(9, 60)},
                 {"a rubber band dragged over the loaded note", at(0.2f, 70), at(1, 70), at(12, 70)}};
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    for (const auto& c : cases)
    {
        roll.SetNotes(MakeNotes({MakeNote(2, 2, 60, true)}));
        roll.mouseDown(MouseAt(roll, c.mFrom.x, c.mFrom.y, held));
        roll.mouseDrag(MouseEventAt(roll, c.mBefore.x, c.mBefore.y, held, c.mFrom.x, c.mFrom.y));
        mModel.SetData(mModel.FindId("Notes"), loaded.data(), loaded.size(), true);
        const juce::Point<float> end = c.mAfter.value_or(c.mBefore);
        if (c.mAfter)
            roll.mouseDrag(MouseEventAt(roll, end.x, end.y, held, c.mFrom.x, c.mFrom.y));
        roll.mouseUp(MouseEventAt(roll, end.x, end.y, {}, c.mFrom.x, c.mFrom.y));
        velocity.mouseMove(MouseAt(velocity, 5.0f, 50.0f));
        velocity.mouseExit(MouseAt(velocity, 400.0f, 50.0f));
        EXPECT_EQ(Published(), (std::vector<std::tuple<float, float, int>>{{10.0f, 1.0f, 65}})) << c.mName;
        ASSERT_EQ(roll.GetNotes().mCount, 1u) << c.mName;
        EXPECT_FALSE(roll.GetNotes().mNotes[0].IsSelected()) << c.mName;
    }
}

TEST_F(FreeVelocityRollTest, CompanionsLeaveTheRollWhenDestroyed)
{
    BuildAll();
    Roll& roll = Get<Roll>("P");
    ASSERT_EQ(roll.GetListenerCount(), 2u);
    for (const char* title : {"V", "R"})
    {
        auto& companion = Get<SmartComponent>(title);
        auto* parent = companion.GetSmartParent();
        ASSERT_NE(parent, nullptr);
        parent->DeleteSmartChild(&companion);
    }
    EXPECT_EQ(roll.GetListenerCount(), 0u);
    roll.SetNotes(MakeNotes({MakeNote(0, 1, 60, true)})); // tells nobody, and does not crash
    EXPECT_EQ(Published().size(), 1u);
}

} // namespace
