// The checks and text rules of the validation and its fixes that the preset
// checks do not hold: name spelling, the modulation wheel, title case, and the
// validation results file.
#pragma once

#include "SoundDesignManager/SoundDesignerModeController.h"

#include <filesystem>
#include <string>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

// Code 45 for each word of the name that the speller rejects.
void CheckNameSpelling(FindingTable& ioWarnings, const PresetData& inPreset, IPresetSpellingDictionary& ioSpeller);
// A preset that is not a template with the modulation wheel controller on.
void CheckModWheel(FindingTable& ioErrors, FindingTable& ioWarnings, const PresetData& inPreset);

// Each word that is not a small word and does not begin with a digit gets a
// capital first letter (the second after an opening bracket).
std::string TitleCaseName(const std::string& inName);
// Whether every word that should begin with a capital begins with A to Z.
bool IsTitleCased(const std::string& inName);

// The validation results: a title line, the header, the errors then the
// warnings, each in ascending finding type. A field loses its commas and line
// breaks (comment, type and message) or is quoted when it holds them (the
// others). False when the file cannot be written.
bool WriteValidationResults(const std::filesystem::path& inFile, const std::string& inPack,
                            const FindingTable& inErrors, const FindingTable& inWarnings);
// One finding's line, without its line end. Throws std::out_of_range
// ("invalid unordered_map<K, T> key") for a type without a name.
std::string ValidationResultLine(const Finding& inFinding);

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
