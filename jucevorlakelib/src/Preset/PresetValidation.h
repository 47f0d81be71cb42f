// Checks of presets against the release guidelines, for the sound-design
// tools: taxonomy, names of presets and packs, comments, sound designer and
// tribute artist, macro ranges and multi-part consistency. Each finding is an
// entry with a numeric code in a report (one report for errors, one for
// warnings); nothing here throws on preset content or changes files.
#pragma once

#include "NameValidator.h"
#include "Preset/PresetData.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetSpellingDictionary;

struct PresetValidationEntry
{
    std::string filePath;
    std::string initialFilePath;
    std::string message;
    PresetData preset;
    std::int32_t code = 0;
};

class PresetValidationReport
{
public:
    PresetValidationReport() = default;
    explicit PresetValidationReport(std::string inRootFolder) : rootFolder(std::move(inRootFolder)) {}

    // Appends a finding; the paths are the preset's file path under rootFolder
    // and its instrument's folder.
    PresetValidationEntry& AddResult(std::int32_t inCode, const std::string& inMessage, const PresetData& inPreset);
    // A finding of the preset-file version check: code and message only.
    PresetValidationEntry& AddFileResult(std::int32_t inCode, const std::string& inMessage);

    // Code 17, "[<instrument>] <name> - <text>.", also logged as a warning.
    void AddGuideline(const PresetData& inPreset, const std::string& inText);
    // The same for a rule that failed to correct what it found: " (failed). ".
    void AddGuidelineFailure(const PresetData& inPreset, const std::string& inText);

    // One code-44 entry per comment word the dictionary rejects.
    void CheckCommentSpelling(const PresetData& inPreset, IPresetSpellingDictionary& ioDictionary);
    // Runs the per-instrument rules (this report: errors; the rules record
    // their guidelines in the warnings report). The flag is not used.
    void RunInstrumentRules(PresetValidationReport& ioWarnings, PresetData& ioPreset, bool inUnused = false);

    // After a fix: drops the code's finding of the file found at inFoundPath
    // (and the code's entry once it is empty); false when there was none.
    bool RemoveFinding(std::int32_t inCode, const std::string& inFoundPath);
    // After a fix: the other findings of that file take the fixed preset and
    // its new path (as both their paths).
    void UpdateFixedFile(const std::string& inFoundPath, const PresetData& inPreset, const std::string& inPath);

    // The number of entries of a code (0 when none).
    std::size_t Count(std::int32_t inCode) const;
    bool IsEmpty() const { return entries.empty(); }

    std::map<std::int32_t, std::list<PresetValidationEntry>> entries;
    std::string rootFolder;
};

// Code -> title and code -> fix text (codes 10 to 14).
const std::unordered_map<std::int32_t, std::string>& PresetValidationTitles();
const std::unordered_map<std::int32_t, std::string>& PresetValidationFixes();

// The lists the checks accept; data of the maker, replaceable as a whole.
struct PresetValidationLists
{
    std::vector<std::string> soundDesigners;
    std::vector<std::string> tributeArtists;
    // Accepted packs of the instruments 22, 26 and 66.
    std::map<std::int32_t, std::vector<std::string>> packsByInstrument;
    // A preset name must not contain this word (lower case), except the exempt name.
    std::string forbiddenWord;
    std::string exemptPresetName;
};
// A copy of the current lists (they may be replaced from another thread).
PresetValidationLists GetPresetValidationLists();
void SetPresetValidationLists(PresetValidationLists inLists);

// "KYV V/User/<pack>/<name>": the instrument's full name and the preset's path.
std::string GetPresetFileLabel(const PresetData& inPreset);

// The generic checks of every preset (the comment is trimmed in the preset).
void ValidatePresetFile(PresetValidationReport& ioErrors, PresetValidationReport& ioWarnings, PresetData& ioPreset,
                        const std::map<std::string, std::vector<std::string>>& inTypes,
                        const std::map<std::string, std::vector<std::string>>& inCharacteristics,
                        const std::vector<std::string>& inPacks);
// Length, validity and character checks of the preset name and its file name.
void CheckPresetNameLengths(const PresetData& inPreset, PresetValidationReport& ioErrors,
                            const std::string& inFileName);
// The PresetData class version in a preset file's head ("22 serialization::
// archive 10 0 <version>"): code 34 for a file that cannot be opened, code 38
// for another header. A file too short to hold a version, or without a number
// there, gives its findings and -1 (never an exception).
std::int32_t GetPresetFileVersion(PresetValidationReport& ioReport, const std::filesystem::path& inPath);

// -- Instrument rules -------------------------------------------------------------
// The data value of a key up to its first zero byte; empty when absent.
std::string GetPresetDataText(const PresetData& inPreset, const std::string& inKey);
// Guideline ": <key> is OFF" when the value exists and is 0.
void ReportSwitchOff(const PresetData& inPreset, PresetValidationReport& ioReport, const std::string& inKey);
// This product: macros 3 and 4 still carrying their default names.
void CheckDefaultMacroNames(PresetValidationReport& ioWarnings, const PresetData& inPreset);
// Companion multi presets: named macros without mappings, effects switched off.
void CheckMeridoxMacrosAndSwitches(PresetValidationReport& ioWarnings, const PresetData& inPreset);

} // namespace Vorlake::JuceVorlakeLib
