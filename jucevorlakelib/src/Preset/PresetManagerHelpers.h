// Small helpers kept with the preset manager: slot counts of the container
// instruments, the default product name, the instruments the browser leaves
// out, the views of a set of instruments, the version check run before a load,
// and the name check that keeps user and archive names inside their folders.
#pragma once

#include "NameValidator.h"
#include "Preset/PresetData.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetManager;
class IPresetParamWrapper;

// Number of slots a preset of the instrument gets when it is turned into a
// multi: 2 for 1, 7, 50 and 60; 12 for 13; 10 for 26; 0 for any other.
std::uint32_t GetSlotCount(std::int32_t inInstrumentId);

// "KYV V", the product title used as default instrument name.
std::string GetDefaultProductName();

// The decimal ids of every catalogue entry that is an effect, in id order.
std::vector<std::string> GetExcludedInstrumentIds();

// The views of the instruments (decimal ids) plus instrument 0: per instrument
// its number of variation views, or 1. Throws std::invalid_argument or
// std::out_of_range for a text that is not a number.
std::uint32_t CountInstrumentViews(const std::set<std::string>& inIds);
// (views before the instrument, its first variation name or its catalogue
// name) within the same ordered set; (0, "") when the instrument is not in it.
std::pair<std::uint32_t, std::string> GetInstrumentViewOffset(const std::set<std::string>& inIds,
                                                              std::int32_t inInstrumentId);

// "major.minor" as two integers with optional minus signs; the rest of the
// text is ignored; an empty or unreadable text gives (0, 0).
std::pair<int, int> ParseMajorMinorVersion(const std::string& inText);

// False when the preset (or, for instrument 60, one of its parts) was saved by
// a newer major.minor version of its instrument than the installed one. An
// empty version text on either side counts as compatible.
bool CheckPresetVersionsWith(IPresetParamWrapper& inWrapper, const PresetData& inPreset, std::int32_t inInstrumentId);

// The name rules of every saved preset and bank (CheckNameValidity: unsafe names give 6).
std::int32_t CheckPresetNameValidity(const std::string& inName);

// A name as the console's replies and the import's reports show it: in double
// quotes, with backslashes and quotes escaped and control characters written
// as \n, \t or \xNN, so that a name of blanks or control characters is seen.
std::string QuotedPresetName(const std::string& inName);
// One line of an import's report: "NAME" in bank "BANK", then ": " and the reason when there is one.
std::string DescribeRefusedPreset(const PresetDataId& inId, const std::string& inReason);

// -- Check report of the sound-design tools ------------------------------------------------------

struct PresetCheckEntry
{
    // The text that replaces what the check found (a fixed name, a new path).
    std::string mReplacement;
    // The preset file the issue concerns.
    std::string mPath;
    std::string mDetail;
    PresetData mPreset;
    int mKind = 0;
};
// Issues by kind.
using PresetCheckReport = std::map<int, std::vector<PresetCheckEntry>>;

// Removes the first entry of the entry's kind with the entry's path; a kind
// left without entries goes.
void RemoveCheckEntry(PresetCheckReport& ioReport, const PresetCheckEntry& inEntry);
// After the tools fixed the entry's issue: the entry goes, and every entry of
// another kind about the same file takes the fixed preset, with the entry's
// replacement as its replacement and its path.
void ApplyCheckFix(PresetCheckReport& ioReport, const PresetCheckEntry& inEntry);

// -- Tutorial records -----------------------------------------------------------------------------

struct TutorialArea
{
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool operator==(const TutorialArea&) const = default;
};

// A highlighted place of a tutorial step.
struct TutorialRecord
{
    TutorialRecord(std::string inName, TutorialArea inArea) : mName(std::move(inName)), mArea(inArea) {}
    std::string mName;
    TutorialArea mArea;
    TutorialArea mScaledArea;
    int mState = 0;
    int mStep = 0;
    std::string mText;
};

// A tutorial record about a parameter: flag 0 when made with an area, 1 without (its area all 0).
struct TutorialParamRecord : TutorialRecord
{
    TutorialParamRecord(std::string inName, TutorialArea inArea, std::string inSecondText)
        : TutorialRecord(std::move(inName), inArea), mSecondText(std::move(inSecondText)), mFlag(0)
    {
    }
    TutorialParamRecord(std::string inName, std::string inSecondText)
        : TutorialRecord(std::move(inName), TutorialArea{}), mSecondText(std::move(inSecondText)), mFlag(1)
    {
    }
    std::string mSecondText;
    int mFlag;
};

// The scaled area is the smallest integer rectangle that holds the area times the factor.
void ScaleTutorialArea(TutorialRecord& ioRecord, float inFactor);

// Loads the preset file into slot 0 on the calling thread, as a pick in the
// editor does. False, logged with the file, when the file does not exist or
// the load was refused or not applied.
bool LoadPresetFile(IPresetManager& ioManager, const std::filesystem::path& inPath, std::int32_t inInstrumentId);
// Loads the preset of that identity: its file as the preset database has it,
// else the file its identity names under the presets folder.
bool LoadPresetOfId(IPresetManager& ioManager, const PresetDataId& inId);

} // namespace Vorlake::JuceVorlakeLib
