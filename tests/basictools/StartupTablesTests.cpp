/*
 * Pins the MIDI note names in both directions and the fixed words of the parameter selector. Names
 * and numbers must stay exact inverses over 0 to 127, with a distinct name for each note.
 */
#include "basictools/StartupTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Vorlake;

// Usable at compile time, before any code of the module runs.
static_assert(MidiNoteName(0) == "C-2");
static_assert(MidiNoteName(127) == "G8");

TEST(StartupTables, MidiNoteNamesRunFromCMinus2ToG8)
{
    ASSERT_EQ(kMidiNoteCount, 128u);
    struct Case
    {
        int mNote;
        const char* mName;
    };
    // The octave is the note divided by 12, minus 2: 60 / 12 - 2 gives C3, and 69 is nine
    // semitones above it, A3.
    for (const Case& c : {Case{0, "C-2"}, Case{1, "C#-2"}, Case{3, "D#-2"}, Case{11, "B-2"}, Case{12, "C-1"},
                          Case{23, "B-1"}, Case{24, "C0"}, Case{60, "C3"}, Case{69, "A3"}, Case{70, "A#3"},
                          Case{120, "C8"}, Case{126, "F#8"}, Case{127, "G8"}})
    {
        EXPECT_EQ(MidiNoteName(c.mNote), c.mName) << "note " << c.mNote;
        EXPECT_EQ(MidiNoteFromName(c.mName), c.mNote) << c.mName;
    }

    // Every name is distinct, uses sharps only and maps back to its note.
    std::set<std::string> seen;
    for (int note = 0; note < 128; ++note)
    {
        const std::string name(MidiNoteName(note));
        EXPECT_TRUE(seen.insert(name).second) << name;
        // A lower-case "b" would mark a flat; the note B is upper-case.
        EXPECT_EQ(name.find('b'), std::string::npos) << name;
        EXPECT_EQ(MidiNoteFromName(name), note);
    }

    EXPECT_EQ(MidiNoteName(-1), "");
    EXPECT_EQ(MidiNoteName(128), "");
    EXPECT_EQ(MidiNoteFromName("Db3"), -1);
    // G#8 would be 10 * 12 + 8 = 128, one past the last note.
    EXPECT_EQ(MidiNoteFromName("G#8"), -1);
}

TEST(StartupTables, ParamSelectorVocabulary)
{
    using namespace ParamSelectorVocabulary;
    EXPECT_EQ(kTag, "param-selector");
    ASSERT_EQ(kSignals.size(), 5u);
    EXPECT_EQ(kSignals.front(), "SetParamDefined");
    EXPECT_EQ(kSignals.back(), "EnableClick");
    EXPECT_EQ(kSlotReset, "Reset");
}
