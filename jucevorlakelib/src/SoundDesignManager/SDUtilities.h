// The text rules of the sound-design batch edits and exports, kept apart from
// the controller so that they can be checked on their own.
#pragma once

#include "Preset/PresetSpelling.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

inline constexpr const char* kExportFolderPreference = "SoundDesign_export_folder_path";
inline constexpr const char* kCsvSeparator = ";";

// Comparisons of the parameter filter: preset value OP reference.
namespace FilterComparison
{
enum : int
{
    Equal = 0,
    LessOrEqual = 1,
    GreaterOrEqual = 2,
    Less = 3,
    Greater = 4,
    NotEqual = 5,
};
} // namespace FilterComparison

bool PassesComparison(float inValue, int inComparison, float inReference);

// With inAdd the affix goes before (inPrefix) or after the name; without it
// the first occurrence of the affix anywhere in the name goes.
std::string ApplyAffix(const std::string& inName, bool inPrefix, bool inAdd, const std::string& inAffix);
// "AAA -> Aaa": an upper-case letter that follows another letter of its word
// is lowered; spaces and underscores start a new word.
std::string FormatPresetName(const std::string& inName);
// A name a batch edit may give a preset or a pack: one entry of its folder.
bool IsAcceptedPresetName(const std::string& inName);
// The folder of an instrument's presets below the presets root: the root
// joined with the instrument's full catalogue name (with its version), with
// the platform's separator; the root itself for a negative id. A "\" join is
// a character of a file name here: the presets would go to a folder
// "<root>\<instrument>" beside the root, where the library never looks, and
// be lost from view.
std::filesystem::path InstrumentFolder(const std::filesystem::path& inRoot, std::int32_t inInstrumentId);
// One field of the ";" exports: ";" written "." and CR or LF a space, so
// that no text can shift a column or start a line.
std::string ExportField(const std::string& inText);
// The text on one line: every line break becomes a space, nothing else changes.
std::string OneLineText(const std::string& inText);
// A field of the "," filter file, quoted when it holds a comma, a quote or a
// line break (inner quotes doubled).
std::string QuotedCsvField(const std::string& inText);
// The parameter key as a file name of the export folder: characters outside
// letters, digits and " ._-()" become "_", dots and blanks at the ends go;
// a name left empty (or one the system reserves) becomes "parameter".
std::string ParameterFileName(const std::string& inKey);
// The name as a file of a folder: kept as it is, unless it would not stay
// one plain entry of that folder (empty, a separator or ":", a control
// character, ".." or dots alone), a name that would write outside the folder
// or over another stream; that one is made plain by ParameterFileName.
std::string FolderFileName(const std::string& inName);

struct MisspelledWord
{
    std::string mWord;
    std::vector<std::string> mSuggestions;
};
// The words of the text the speller rejects, in text order; one trailing
// punctuation mark of each word is left out of the check.
std::vector<MisspelledWord> CheckTextSpelling(IPresetSpellingDictionary& inSpeller, std::istream& inText);

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
