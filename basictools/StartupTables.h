// Constant tables that exist before any plug-in instance: MIDI note names (the
// hardware controller screens and the remote-control note command) and the
// vocabulary of the macro editor's parameter selector. They are compile-time
// constants, so they are ready before any code of the module runs and need no
// lock.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace Vorlake
{

namespace Detail
{
// One note name with its terminating zero ("C#-2" is the longest).
struct MidiNoteNameText
{
    char mText[6] = {};
    // Kept beside the text: a scan for the zero reads to g++ as a strlen of a
    // constant it cannot see the end of, and it warns on every use.
    std::size_t mLength = 0;
    constexpr std::string_view View() const { return std::string_view(mText, mLength); }
};

constexpr std::array<MidiNoteNameText, 128> MakeMidiNoteNames()
{
    constexpr const char* kClasses[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::array<MidiNoteNameText, 128> names{};
    for (int note = 0; note < 128; ++note)
    {
        char* const begin = names[static_cast<std::size_t>(note)].mText;
        char* out = begin;
        for (const char* c = kClasses[note % 12]; *c != '\0'; ++c)
            *out++ = *c;
        int octave = note / 12 - 2;
        if (octave < 0)
        {
            *out++ = '-';
            octave = -octave;
        }
        *out++ = static_cast<char>('0' + octave);
        names[static_cast<std::size_t>(note)].mLength = static_cast<std::size_t>(out - begin);
    }
    return names;
}
} // namespace Detail

// Names of the 128 MIDI notes, sharps only, octave = note div 12 - 2:
// 0 "C-2", 3 "D#-2", 12 "C-1", 24 "C0", 60 "C3", 69 "A3", 127 "G8".
inline constexpr std::array<Detail::MidiNoteNameText, 128> kMidiNoteNames = Detail::MakeMidiNoteNames();
inline constexpr std::size_t kMidiNoteCount = kMidiNoteNames.size();

// The name of a MIDI note; empty outside 0..127.
constexpr std::string_view MidiNoteName(int inNote)
{
    return inNote >= 0 && inNote < 128 ? kMidiNoteNames[static_cast<std::size_t>(inNote)].View() : std::string_view();
}

// The note of a name of the table (exact spelling), or -1.
constexpr int MidiNoteFromName(std::string_view inName)
{
    for (int note = 0; note < 128; ++note)
    {
        if (kMidiNoteNames[static_cast<std::size_t>(note)].View() == inName)
            return note;
    }
    return -1;
}

// The parameter selector of the macro editor: its GUI XML tag, the attributes
// its creation reads, and the signals (in registration order) and slot it
// registers.
namespace ParamSelectorVocabulary
{
inline constexpr std::string_view kTag = "param-selector";

inline constexpr std::string_view kAttrShowPopup = "show-popup";
inline constexpr std::string_view kAttrMappingIndex = "mapping-index";
inline constexpr std::string_view kAttrIndirection = "indirection";
inline constexpr std::string_view kAttrShowPrefix = "show-prefix";
inline constexpr std::string_view kAttrArrowColor = "arrow-color";

inline constexpr std::string_view kSignalSetParamDefined = "SetParamDefined";
inline constexpr std::string_view kSignalSetAssociatedMacroDefined = "SetAssociatedMacroDefined";
inline constexpr std::string_view kSignalSetNbDiscretizationSteps = "SetNbDiscretizationSteps";
inline constexpr std::string_view kSignalSetBipolar = "SetBipolar";
inline constexpr std::string_view kSignalEnableClick = "EnableClick";
inline constexpr std::array<std::string_view, 5> kSignals = {kSignalSetParamDefined, kSignalSetAssociatedMacroDefined,
                                                             kSignalSetNbDiscretizationSteps, kSignalSetBipolar,
                                                             kSignalEnableClick};

inline constexpr std::string_view kSlotReset = "Reset";
} // namespace ParamSelectorVocabulary

} // namespace Vorlake
