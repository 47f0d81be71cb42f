// The free piano roll built from GUI XML against a note-table data parameter:
// the creators' checks, scale snapping, overlap resolution after a move, the
// value colours, the published block and the roll's named slots.
#include "WidgetTestSupport.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "widgets/FreePianoRoll.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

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

    // The velocity roll and the range strip accept any length and find their roll.
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100">)" + Params() + R"(</freepianoroll>
        <freevelocityroll title="V" x="0" y="100" w="100" h="40" track-max-length="-1" free-piano-roll="P">
          <multiple_params param="Length" title="TrackLength"/></freevelocityroll>
        <freepianoroll-rangedisplay title="R" x="100" y="0" w="10" h="100" track-max-length="-1" free-piano-roll="P"/>)"))
        << Error();
    EXPECT_EQ(Get<FreeVelocityRoll<1024>>("V").GetPianoRoll(), &Get<Roll>("P"));
    EXPECT_EQ(Get<FreePianoRollRangeDisplay<1024>>("R").GetTrackLength(), -1);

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
    ASSERT_TRUE(Build(R"(<freepianoroll title="P" x="0" y="0" w="100" h="100" note-color="FF3080C0">)" + Params() +
                      R"(</freepianoroll><freevelocityroll title="V" x="0" y="100" w="100" h="40" free-piano-roll="P"
                          note-color="FF3080C0"/>)"))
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
        {built.GetValueColour(0.0f), 0.2f * base.getSaturation(), 0.6f * base.getBrightness()},
        {velocity.GetValueColour(0.0f), 0.3f * base.getSaturation(), 0.6f * base.getBrightness()},
        {built.GetValueColour(1.0f), base.getSaturation(), base.getBrightness()},
        {velocity.GetValueColour(1.0f), base.getSaturation(), base.getBrightness()},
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
    std::vector<std::uint8_t> block(Roll::kBlockSize, 0);
    const std::uint32_t count = 1;
    const float start = 3.0f;
    const float length = 2.0f;
    std::memcpy(block.data(), &count, 4);
    std::memcpy(block.data() + 4, &start, 4);
    std::memcpy(block.data() + 8, &length, 4);
    block[12] = 65;
    block[13] = 90;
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
                         <message-popup title="MessagePopup" x="0" y="0" w="300" h="150"/>)"))
        << Error();
    auto& roll = Get<Roll>("P");
    auto& popup = Get<MessagePopup>("MessagePopup");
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
    Roll& roll = BuildRoll(R"(rows-count="24" min-midi-note="48" track-max-length="16" note-color="FF3080C0"
                             white-key-color="FF202020" black-key-color="FF101010" grid-color="FF303030")");
    roll.SetNotes(MakeNotes({MakeNote(0, 4, 60, false, 127), MakeNote(4, 2, 64, true, 40), MakeNote(8, 8, 71)}));
    const juce::Image image = sctest::Paint(roll, "free_piano_roll");
    // 320 x 240 with 24 rows of 10 px and 16 steps of 20 px.
    const auto at = [&](int inStep, int inPitch) {
        return image.getPixelAt(inStep * 20 + 10, (71 - inPitch) * 10 + 5);
    };
    EXPECT_EQ(at(1, 60), roll.GetValueColour(1.0f));
    EXPECT_EQ(at(5, 64), roll.GetValueColour(40.0f / 127.0f));
    EXPECT_EQ(at(1, 61), juce::Colour(0xFF101010)) << "an empty black-key row";
    EXPECT_EQ(at(1, 62), juce::Colour(0xFF202020)) << "an empty white-key row";
    EXPECT_EQ(at(12, 71), roll.GetValueColour(100.0f / 127.0f)) << "the top row";
}

} // namespace
