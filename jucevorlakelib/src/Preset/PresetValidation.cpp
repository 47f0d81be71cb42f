/*
 * Checks presets against naming, metadata, variation and macro rules, and collects the findings by
 * numeric code. ValidatePresetFile runs the generic checks for one preset in a fixed order and
 * sorts the findings into two reports, errors and warnings; the name length, file version and
 * instrument checks are separate entry points that write to the reports they are given. Each
 * finding made from a preset stores a copy of it and its path, and RemoveFinding and
 * UpdateFixedFile later use that path to follow a file through a fix. The numeric codes tie the
 * checks to the title and fix tables, so a code must mean the same thing in all of them. The
 * accepted designers, artists and packs are shared, replaceable data behind a mutex, and readers
 * work on copies.
 */
#include "Preset/PresetValidation.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// Preset ids are signed and the catalogue takes unsigned ones, hence the cast here and at the
// other catalogue calls.
std::string InstrumentFullName(std::int32_t inInstrumentId)
{
    return InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(inInstrumentId), true);
}

bool Contains(const std::vector<std::string>& inList, const std::string& inText)
{
    return std::find(inList.begin(), inList.end(), inText) != inList.end();
}

// Returns a pointer into the preset's own map, so it must not outlive the preset or the removal of
// that key. The null result lets callers tell a missing key from an empty value.
const std::string* FindData(const PresetData& inPreset, const std::string& inKey)
{
    const auto it = inPreset.mData.find(inKey);
    return it == inPreset.mData.end() ? nullptr : &it->second;
}

// Works like FindData for the float parameters: null means the key is absent, which many checks
// treat differently from a stored 0.
const float* FindValue(const PresetData& inPreset, const std::string& inKey)
{
    const auto it = inPreset.mValues.find(inKey);
    return it == inPreset.mValues.end() ? nullptr : &it->second;
}

// A mapping data key holds a mapping unless its integer is -1 (a value shorter
// than four bytes counts as a mapping).
bool HoldsMapping(const std::string& inValue)
{
    const auto decoded = DecodeMappingValue(inValue);
    return !decoded || *decoded != kNotMapped;
}

// Builds the storage key of one macro field. Prefix "_Slot1_", macro 2, field "_Mapped" and index
// 3 give "_Slot1_Macro2_Mapped3"; an empty prefix gives the main slot's key. Both numbers count
// from 1.
std::string MacroKey(const std::string& inPrefix, int inMacro, const char* inField, int inIndex)
{
    return inPrefix + "Macro" + std::to_string(inMacro) + inField + std::to_string(inIndex);
}

constexpr int kMacroCount = 4;
// With four macros this makes 4 x 36 = 144 possible mapping keys for each prefix.
constexpr int kMappingCount = 36;
// Counted in bytes, since it is compared with std::string::size(): a UTF-8 letter of two bytes
// uses two of the 24.
constexpr std::size_t kPackNameLimit = 24;
constexpr const char* kStateReservedKey = "__STATE__RESERVED__";

// Words that may stay in lower case within a name. The match is exact and words are split at
// spaces only, so punctuation stays attached; this is why "it)" has its own entry.
const std::array<const char*, 31> kSmallWords = {
    "and",  "to", "in",   "of", "is", "as",  "at", "a",  "an", "it", "or",  "on",  "the", "&",  "n",  "for",
    "into", "w",  "with", "m7", "m9", "bpm", "la", "du", "le", "un", "les", "des", "ne",  "de", "it)"};

bool IsSmallWord(const std::string& inWord)
{
    return std::find(kSmallWords.begin(), kSmallWords.end(), inWord) != kSmallWords.end();
}

// Tested byte by byte, so a letter outside ASCII fails on its UTF-8 bytes. The underscore is
// accepted here, while CheckNames reports it separately in preset and pack names.
constexpr std::string_view kFileNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

bool HasOnlyFileNameCharacters(const std::string& inText)
{
    return inText.find_first_not_of(kFileNameCharacters) == std::string::npos;
}

// Covers ASCII only and does not depend on the locale. A byte of an accented UTF-8 letter is
// neither lower nor upper case, so a word starting with one is never asked for a capital.
bool IsLower(char inChar)
{
    return inChar >= 'a' && inChar <= 'z';
}
bool IsUpper(char inChar)
{
    return inChar >= 'A' && inChar <= 'Z';
}

// Runs of spaces and spaces at either end give no empty words: "A  B " becomes "A" and "B".
std::vector<std::string> SplitAtSpaces(const std::string& inText)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= inText.size())
    {
        std::size_t end = inText.find(' ', start);
        if (end == std::string::npos)
            end = inText.size();
        if (end > start)
            words.push_back(inText.substr(start, end - start));
        // When no space is left, end is the text size, so start becomes size + 1 and the loop
        // condition ends the scan. An empty text takes one pass and returns no words.
        start = end + 1;
    }
    return words;
}

PresetValidationLists DefaultLists()
{
    PresetValidationLists lists;
    lists.soundDesigners = {"Vorlake",        "Vorlake Sound Design", "Ann",         "Anna Lindqvist", "Bram Keller",
                            "Carla Mendes",   "Dario Fenn",           "Elin Ostrom", "Felix Aubert",   "Greta Vos",
                            "Hugo Marchetti", "Ines Kovac",           "Jonas Brink", "Kai Moreau",     "Lena Hart"};
    lists.tributeArtists = {"Modular Pioneers Tribute", "Synth Pop Tribute", "Film Score Tribute",
                            "Ambient Masters Tribute", "Acid House Tribute"};
    // Extra packs by instrument id. ValidatePresetFile reads this table only for ids 22 and 66,
    // and for 26 in single mode, so an entry for another id has no effect without a change there.
    lists.packsByInstrument = {
        {22, {"Factory", "Vintage Factory"}}, {26, {"Factory", "Vintage Factory"}}, {66, {"Factory"}}};
    // Must be in lower case: CheckNames converts the preset name to lower case before the search
    // but uses this word as it is. An empty word turns the check off.
    lists.forbiddenWord = "vorlake";
    // Compared with the full name, including case, so only this exact spelling escapes the
    // forbidden word check.
    lists.exemptPresetName = "Vorlake Classic";
    return lists;
}

// Guards the object returned by ListsStorage. Take it before calling that function and hold it
// until the copy or assignment is finished.
std::mutex sListsMutex;
PresetValidationLists& ListsStorage()
{
    static PresetValidationLists lists = DefaultLists();
    return lists;
}
} // namespace

// Returns a copy made under the lock, so the caller can read it for as long as it likes while
// another thread replaces the lists.
PresetValidationLists GetPresetValidationLists()
{
    std::lock_guard<std::mutex> lock(sListsMutex);
    return ListsStorage();
}

// Replaces the whole set, not single fields. To change one list, start from the result of
// GetPresetValidationLists and pass it back; checks that already hold a copy go on with the old
// lists.
void SetPresetValidationLists(PresetValidationLists inLists)
{
    std::lock_guard<std::mutex> lock(sListsMutex);
    ListsStorage() = std::move(inLists);
}

// The keys are the codes passed to AddResult and AddFileResult. There is no entry for 41, so look
// codes up with find and handle a miss. The table is built on the first call and lives until the
// program ends, so the reference stays valid.
const std::unordered_map<std::int32_t, std::string>& PresetValidationTitles()
{
    static const std::unordered_map<std::int32_t, std::string> titles = {
        {0, "Comment shoud start with a capital letter "},
        {1, "Comment shoud finish with '.'"},
        {2, "[Preset] invalid [( ] instead of [(]"},
        {3, "[Preset] invalid [ )] instead of [)]"},
        {4, "[Preset] name should not contain _"},
        {5, "[Preset] All word should start with a capital letter"},
        {6, "Pack name should not contain _"},
        {7, "Invalid Instrument Variation"},
        {8, "Invalid Factory for file"},
        {9, "Invalid Favorite for file"},
        {10, "Invalid Styles"},
        {11, "Invalid Subtype"},
        {12, "Macro - invalid min or max value"},
        {13, "Macro - corrupted macro on main slot"},
        {14, "Meridox - All parts should be ON in the studio"},
        {15, "Invalid param __STATE__RESERVED__ on the preset"},
        {16, "Preset have custom Meridox control panel assignments"},
        {17, "Guideline"},
        {18, "All pack word should start with a capital letter"},
        {19, "Comment must have at least 20 characters"},
        {20, "No comments"},
        {21, "Pack name length should be"},
        {22, "Invalid Type"},
        {23, "Invalid Sound Designer"},
        {24, "Invalid Tribute Artist"},
        {25, "Invalid Pack"},
        {26, "Invalid PackName for file"},
        {27, "Invalid PresetName for file (does not match the filesystem)"},
        {28, "The sample used by the preset cannot be found on the filesystem"},
        {29, "[Preset] name should not contain the maker's trademark word \"" + DefaultLists().forbiddenWord + "\""},
        {30, "Invalid char in preset name"},
        {31, "Filename Check not passed"},
        {32, "Preset name is too long"},
        {33, "Invalid char in sample name"},
        {34, "Invalid file"},
        {35, "Invalid Mode for Meridox preset file"},
        {36, "Invalid PresetData Version for file"},
        {37, "Invalid PresetDataVersion for file"},
        {38, "Invalid Header Boost for file"},
        {39, "Invalid Metadata PlaylistPreset for file"},
        {40, "Invalid Instrument ID"},
        {42, "Error in algorithm"},
        {43, "Invalid Preset Data for file"},
        {44, "Preset's comment may contain spell errors"},
        {45, "Preset's name may contain spell errors"},
        {46, "Missing or Invalid instrument version"},
        {47, "Preset contains negative parameter values"},
    };
    return titles;
}

// Holds an entry just for codes 10 to 14; a code that is missing here has no fix text.
const std::unordered_map<std::int32_t, std::string>& PresetValidationFixes()
{
    static const std::unordered_map<std::int32_t, std::string> fixes = {
        {10, "Remove characteristics not authorized."},
        {11, "Force the type according to the subtype."},
        {12, "Reset Min-Max to 0-1 and change macro value while keeping the parameter value when it's possible"},
        {13, "Reset invalid (invisible) macro on slot 0, keep existing macros on slot 1."},
        {14, "Set Parts to Active."},
    };
    return fixes;
}

// -- Report -------------------------------------------------------------------------

PresetValidationEntry& PresetValidationReport::AddResult(std::int32_t inCode, const std::string& inMessage,
                                                         const PresetData& inPreset)
{
    // The entry's path is built from the report's root folder, the instrument's full name and the
    // path the id itself gives, not from the place where the file was read. Preset id and root
    // folder must therefore be right before a finding is added.
    const PresetDataId& id = inPreset.mId;
    const std::filesystem::path instrumentFolder =
        PresetPathFromUtf8(rootFolder) / PresetPathFromUtf8(InstrumentFullName(id.mInstrumentId));
    const std::string path = PresetPathToGenericUtf8(id.GetFilePath(instrumentFolder, id.mFactory));
    auto& entry = entries[inCode].emplace_back();
    entry.filePath = path;
    // Both paths start out equal. The initial path is the key by which RemoveFinding and
    // UpdateFixedFile recognise the entry.
    entry.initialFilePath = path;
    entry.message = inMessage;
    // A copy of the preset as it is at this moment. Later changes to the caller's preset do not
    // reach it; UpdateFixedFile has to bring the entry up to date.
    entry.preset = inPreset;
    entry.code = inCode;
    return entry;
}

// For findings about a file from which no preset was loaded. The paths and the preset are left at
// their defaults, so the path is found only in the message and a search by file path does not
// match the entry.
PresetValidationEntry& PresetValidationReport::AddFileResult(std::int32_t inCode, const std::string& inMessage)
{
    auto& entry = entries[inCode].emplace_back();
    entry.message = inMessage;
    entry.code = inCode;
    return entry;
}

// Removes just the first entry of this code with the given path. A preset can have several entries
// under one code, for example one for each characteristic that is not allowed, and then one call
// is needed for each. The result is false when nothing matched.
bool PresetValidationReport::RemoveFinding(std::int32_t inCode, const std::string& inFoundPath)
{
    const auto found = entries.find(inCode);
    if (found == entries.end())
        return false;
    auto& list = found->second;
    const auto entry = std::find_if(list.begin(), list.end(), [&inFoundPath](const PresetValidationEntry& inEntry) {
        return inEntry.initialFilePath == inFoundPath;
    });
    if (entry == list.end())
        return false;
    list.erase(entry);
    // Dropping the code with its last entry keeps codes without findings out of the map. The list
    // reference is dangling after this erase and must not be used again.
    if (list.empty())
        entries.erase(found);
    return true;
}

// Walks through all codes, because the other findings of a fixed file must also show its new
// content and path. The initial path is overwritten too, so the next call for this file must pass
// the new path. Pass inFoundPath as a separate string: a reference to an entry's own
// initialFilePath would change in the middle of the loop.
void PresetValidationReport::UpdateFixedFile(const std::string& inFoundPath, const PresetData& inPreset,
                                             const std::string& inPath)
{
    for (auto& [code, list] : entries)
        for (PresetValidationEntry& entry : list)
            if (entry.initialFilePath == inFoundPath)
            {
                entry.preset = inPreset;
                entry.filePath = inPath;
                entry.initialFilePath = inPath;
            }
}

// Uses find rather than the index operator, so asking for a code without findings returns 0 and
// adds no empty list.
std::size_t PresetValidationReport::Count(std::int32_t inCode) const
{
    const auto it = entries.find(inCode);
    return it == entries.end() ? 0 : it->second.size();
}

namespace
{
// Shared by both guideline methods, which differ only in the separator. The full stop is added
// here, so inText should not end with one. The same message goes to the log and into an entry with
// code 17.
void AddGuidelineText(PresetValidationReport& ioReport, const PresetData& inPreset, const std::string& inSeparator,
                      const std::string& inText)
{
    const std::string message = "[" +
                                InstrumentCatalog::GetName(static_cast<std::uint32_t>(inPreset.mId.mInstrumentId)) +
                                "] " + inPreset.mId.mName + inSeparator + inText + ".";
    CLog::Write("common", kLogWarning, message);
    ioReport.AddResult(17, message, inPreset);
}
} // namespace

void PresetValidationReport::AddGuideline(const PresetData& inPreset, const std::string& inText)
{
    AddGuidelineText(*this, inPreset, " - ", inText);
}

void PresetValidationReport::AddGuidelineFailure(const PresetData& inPreset, const std::string& inText)
{
    AddGuidelineText(*this, inPreset, " (failed). ", inText);
}

// Both rule sets write to ioWarnings and nowhere else; the report on which this is called gets no
// entries.
void PresetValidationReport::RunInstrumentRules(PresetValidationReport& ioWarnings, PresetData& ioPreset, bool)
{
    // The rule sets of other instruments of the catalogue are not part of this
    // product; each set tests the instrument id first.
    CheckDefaultMacroNames(ioWarnings, ioPreset);
    CheckMeridoxMacrosAndSwitches(ioWarnings, ioPreset);
}

// -- Generic checks --------------------------------------------------------------------

std::string GetPresetFileLabel(const PresetData& inPreset)
{
    const PresetDataId& id = inPreset.mId;
    return InstrumentFullName(id.mInstrumentId) + "/" + PresetPathToGenericUtf8(id.GetFilePath({}, id.mFactory));
}

// Part 0 is the preset's own instrument, 1 and 2 are the two parts; other numbers are invalid. The
// variation stored in the id must equal the one computed from the parameter value, so a preset
// whose metadata and sound data disagree is rejected.
bool PresetData::IsInstrumentVariationValid(std::int32_t inPart) const
{
    if (inPart < 0 || inPart > 2)
        return false;
    const std::int32_t instrument =
        inPart == 1 ? mId.mInstrumentPart1 : (inPart == 2 ? mId.mInstrumentPart2 : mId.mInstrumentId);
    const std::int32_t stored = inPart == 1 ? mId.mInstrumentPart1VariationIdx
                                            : (inPart == 2 ? mId.mInstrumentPart2VariationIdx : mId.mVariation);
    const auto& variations = InstrumentVariations();
    const auto entry = variations.find(static_cast<std::uint32_t>(instrument));
    // Nothing to compare: a part without an instrument, or an instrument without an entry in the
    // variation table, counts as valid.
    if (instrument == 0 || instrument < 0 || entry == variations.end())
        return true;
    const bool twoPart = mId.IsTwoPartMulti();
    const std::string prefix = inPart == 1 ? "_Slot1_" : (inPart == 2 ? "_Slot2_" : "");
    const float* value = FindValue(*this, prefix + entry->second.parameterName);
    // A missing parameter is accepted only for instrument 26 outside two-part multis; elsewhere
    // the variation cannot be confirmed and the part is invalid.
    if (value == nullptr)
        return instrument == 26 && !twoPart;
    const std::int32_t computed = VariationIndexFromValue(*value, entry->second.names.size());
    if (computed != stored || !IsVariationIndexValid(instrument, stored))
        return false;
    if (inPart == 0 || !twoPart)
        return true;
    // Two-part multis keep the variation a third time, in the slot ids. Part 1 is compared with
    // index 0 and part 2 with index 1, and a missing slot id makes the part invalid.
    const std::size_t slot = static_cast<std::size_t>(inPart - 1);
    return slot < mSlotIds.size() && mSlotIds[slot].mVariation == computed;
}

namespace
{
// An empty type table turns the check off. An unknown type gives code 22 and skips the subtype, as
// there is no list to compare it with. Otherwise an empty subtype is accepted only for "Template",
// so a "Bass" preset without a subtype gets code 11. Instrument 26 in single mode has only its
// type checked.
void CheckTypeAndSubtype(PresetValidationReport& ioErrors, const PresetData& inPreset, const std::string& inLabel,
                         const std::map<std::string, std::vector<std::string>>& inTypes)
{
    const PresetDataId& id = inPreset.mId;
    if (!inTypes.empty())
    {
        const auto type = inTypes.find(id.mType);
        if (type == inTypes.end())
        {
            ioErrors.AddResult(22, "Invalid Type " + id.mType + " for file " + inLabel, inPreset);
        }
        else if (!(id.mInstrumentId == 26 && id.mMode == PresetDataId::eMode_Single))
        {
            const bool accepted = id.mSubtype.empty() ? id.mType == "Template" : Contains(type->second, id.mSubtype);
            if (!accepted)
                ioErrors.AddResult(
                    11, "Invalid SubType " + id.mSubtype + " [Type:" + id.mType + "] for file " + inLabel, inPreset);
        }
    }
}

// Code 10 goes to both reports: each value that is not allowed is an error, while a preset with no
// value at all is a warning. An unknown group makes all of its values errors. The preset named
// "Default" follows the opposite rule and must have an empty subtype and no characteristics.
void CheckCharacteristics(PresetValidationReport& ioErrors, PresetValidationReport& ioWarnings,
                          const PresetData& inPreset, const std::string& inLabel,
                          const std::map<std::string, std::vector<std::string>>& inCharacteristics)
{
    const PresetDataId& id = inPreset.mId;
    if (id.mName != "Default")
    {
        bool anyValue = false;
        for (const auto& [group, values] : id.mCharacteristics)
        {
            const auto allowed = inCharacteristics.find(group);
            for (const std::string& value : values)
            {
                // Set before the value is judged, so a preset whose values are all refused gets
                // the errors but not the additional warning about missing characteristics.
                anyValue = true;
                if (allowed == inCharacteristics.end() || !Contains(allowed->second, value))
                    ioErrors.AddResult(10, group + "|" + value + " for file " + inLabel, inPreset);
            }
        }
        if (!anyValue)
            ioWarnings.AddResult(10, "No characteristic on file " + inLabel, inPreset);
        return;
    }
    // The pack's init preset: a template without subtype or characteristics.
    if (id.mType != "Template" && !InstrumentCatalog::IsEffect(kKyvInstrumentId))
        ioErrors.AddResult(22, "Expected Type:Template for file " + inLabel, inPreset);
    if (!id.mSubtype.empty())
        ioErrors.AddResult(11, "Expected empty Subtype for file " + inLabel, inPreset);
    for (const auto& [group, values] : id.mCharacteristics)
        if (!values.empty())
            ioErrors.AddResult(10, "Expected empty characs for file " + inLabel, inPreset);
}

void CheckComment(PresetValidationReport& ioWarnings, PresetData& ioPreset, const std::string& inLabel)
{
    std::string& comment = ioPreset.mId.mComment;
    // Trims the caller's preset itself, not a copy. Findings added before this step hold the old
    // comment, and later ones hold the trimmed one.
    comment = TrimPresetText(comment);
    const std::size_t length = comment.size();
    // A comment of 0 or 1 bytes counts as missing and gets code 20 alone. From 2 to 19 bytes it
    // gets code 19, and the checks of its first and last character still run; the early return
    // also keeps back() and front() away from an empty string.
    if (length < 2)
    {
        ioWarnings.AddResult(20, inLabel, ioPreset);
        return;
    }
    if (length < 20)
        ioWarnings.AddResult(19, inLabel, ioPreset);
    const char last = comment.back();
    if (last != '.' && last != '?' && last != '!')
        ioWarnings.AddResult(1, inLabel, ioPreset);
    const char first = comment.front();
    const bool firstAccepted = IsUpper(first) || (first >= '0' && first <= '9') || first == '\'' || first == '"' ||
                               (ioPreset.mId.mInstrumentId == 26 && comment.compare(0, 3, ".IN") == 0);
    if (!firstAccepted)
        ioWarnings.AddResult(0, inLabel, ioPreset);
}

// Only a word that starts with an ASCII lower case letter can fail, so "(the" and "2nd" pass.
// Preset names have further exceptions that pack names do not: a "w" followed by a capital, as in
// "wTable", and words starting with "d'" or "dB".
bool WordNeedsCapital(const std::string& inWord, bool inNameRules)
{
    if (inWord.empty() || IsSmallWord(inWord) || !IsLower(inWord[0]))
        return false;
    if (!inNameRules)
        return true;
    if (inWord.size() > 1 && inWord[0] == 'w' && IsUpper(inWord[1]))
        return false;
    return inWord.compare(0, 2, "d'") != 0 && inWord.compare(0, 2, "dB") != 0;
}

void CheckNames(PresetValidationReport& ioErrors, const PresetData& inPreset, const std::string& inLabel)
{
    const PresetDataId& id = inPreset.mId;
    const auto packWords = SplitAtSpaces(id.mPack);
    if (std::any_of(packWords.begin(), packWords.end(),
                    [](const std::string& w) { return WordNeedsCapital(w, false); }))
        ioErrors.AddResult(18, "Pack " + id.mPack + " for file " + inLabel, inPreset);
    if (id.mPack.find('_') != std::string::npos)
        ioErrors.AddResult(6, id.mPack, inPreset);

    // Takes its own copy of the lists, so no lock is held while findings are added.
    const PresetValidationLists lists = GetPresetValidationLists();
    std::string lowerName = id.mName;
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                   [](char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; });
    if (!lists.forbiddenWord.empty() && id.mName != lists.exemptPresetName &&
        lowerName.find(lists.forbiddenWord) != std::string::npos)
        ioErrors.AddResult(29, id.mName, inPreset);

    if (id.mPack.size() > kPackNameLimit)
        ioErrors.AddResult(21,
                           std::to_string(kPackNameLimit) + " characters max for instrument " +
                               InstrumentCatalog::GetDisplayName(static_cast<std::uint32_t>(id.mInstrumentId)),
                           inPreset);

    if (id.mName.find("( ") != std::string::npos)
        ioErrors.AddResult(2, inLabel, inPreset);
    if (id.mName.find(" )") != std::string::npos)
        ioErrors.AddResult(3, inLabel, inPreset);
    if (id.mName.find('_') != std::string::npos)
        ioErrors.AddResult(4, inLabel, inPreset);
    const auto nameWords = SplitAtSpaces(id.mName);
    if (std::any_of(nameWords.begin(), nameWords.end(), [](const std::string& w) { return WordNeedsCapital(w, true); }))
        ioErrors.AddResult(5, inLabel, inPreset);
}

// The tolerance absorbs rounding at both ends of 0 to 1: -0.000005 and 1.000005 are accepted,
// -0.001 and 1.001 are outside.
bool IsOutsideUnitRange(float inValue)
{
    constexpr float kTolerance = 0.00001f;
    return std::fabs(inValue) >= kTolerance && std::fabs(inValue - 1.0f) >= kTolerance &&
           (inValue < 0.0f || inValue > 1.0f);
}

// Ranges are looked at only where the matching "_Mapped" key exists, whatever mapping it holds.
// Each bound outside the range gives its own warning, so one preset can have many entries with
// code 12.
void CheckMacroRanges(PresetValidationReport& ioWarnings, const PresetData& inPreset, const std::string& inPrefix,
                      const std::string& inLabel)
{
    for (int macro = 1; macro <= kMacroCount; ++macro)
        for (int mapping = 1; mapping <= kMappingCount; ++mapping)
        {
            if (FindData(inPreset, MacroKey(inPrefix, macro, "_Mapped", mapping)) == nullptr)
                continue;
            // The generic range keys, then this product's own names for them:
            // this instrument's macro ranges are stored as "_Min" and "_Max", so
            // with the generic keys alone a range out of bounds would pass the
            // check as valid.
            for (const char* field : {"_MinValue", "_MaxValue", "_Min", "_Max"})
            {
                const std::string key = MacroKey(inPrefix, macro, field, mapping);
                const float* value = FindValue(inPreset, key);
                if (value == nullptr || !IsOutsideUnitRange(*value))
                    continue;
                // Large enough for every float: the greatest has 39 digits before the point, which
                // with sign, point, six decimals and the closing zero makes 48 characters.
                char number[64];
                std::snprintf(number, sizeof(number), "%.6f", static_cast<double>(*value));
                ioWarnings.AddResult(12, key + " " + number + " in " + inLabel, inPreset);
            }
        }
}

void CheckMeridoxParts(PresetValidationReport& ioErrors, const PresetData& inPreset, const std::string& inLabel)
{
    for (int part = 1; part <= 2; ++part)
    {
        const float* onOff = FindValue(inPreset, "Part" + std::to_string(part) + "_OnOff");
        // The switch is stored as a float, and 0.5 or less counts as off. A missing key gives no
        // finding.
        if (onOff != nullptr && *onOff <= 0.5f)
            ioErrors.AddResult(14, "Part " + std::to_string(part) + " should be ON in " + inLabel, inPreset);
    }
    // In a two-part multi the keys without a prefix are the right place for macros, and
    // CheckMeridoxMacrosAndSwitches reads them there. In other presets the macros belong to
    // "_Slot1_", so a mapping without a prefix is reported below.
    if (inPreset.mId.IsTwoPartMulti())
        return;
    for (int macro = 1; macro <= kMacroCount; ++macro)
        for (int mapping = 1; mapping <= kMappingCount; ++mapping)
        {
            const std::string key = MacroKey("", macro, "_Mapped", mapping);
            const std::string* value = FindData(inPreset, key);
            if (value != nullptr && HoldsMapping(*value))
                ioErrors.AddResult(13, key + " mapped in " + inLabel, inPreset);
        }
}
} // namespace

// Runs the generic checks on one preset and goes on after a finding, so one call reports all the
// problems it detects. The preset is not const because CheckComment trims its comment.
void ValidatePresetFile(PresetValidationReport& ioErrors, PresetValidationReport& ioWarnings, PresetData& ioPreset,
                        const std::map<std::string, std::vector<std::string>>& inTypes,
                        const std::map<std::string, std::vector<std::string>>& inCharacteristics,
                        const std::vector<std::string>& inPacks)
{
    const PresetDataId& id = ioPreset.mId;
    // Instruments listed in InstrumentUpgrades are skipped altogether: they get no findings, which
    // is not the same as having passed.
    if (InstrumentUpgrades().count(static_cast<std::uint32_t>(id.mInstrumentId)) != 0)
        return;
    const std::string label = GetPresetFileLabel(ioPreset);
    const bool meridox = id.mInstrumentId == static_cast<std::int32_t>(kMeridoxVInstrumentId);

    if (!id.mFactory)
        ioErrors.AddResult(8, label, ioPreset);
    if (id.mFavorite)
        ioErrors.AddResult(9, label, ioPreset);
    if (meridox && id.mMode == PresetDataId::eMode_Single)
        ioErrors.AddResult(35, label, ioPreset);
    if (!ioPreset.IsInstrumentVariationValid(0) || !ioPreset.IsInstrumentVariationValid(1) ||
        !ioPreset.IsInstrumentVariationValid(2))
        ioErrors.AddResult(7, label, ioPreset);

    CheckTypeAndSubtype(ioErrors, ioPreset, label, inTypes);

    const PresetValidationLists lists = GetPresetValidationLists();
    if (!Contains(lists.soundDesigners, id.mSoundDesigner))
        ioErrors.AddResult(23, "Invalid Sound Designer " + id.mSoundDesigner + " for file " + label, ioPreset);
    if (!id.mArtist.empty() && !Contains(lists.tributeArtists, id.mArtist))
        ioErrors.AddResult(24, "Invalid Tribute Artist " + id.mArtist + " for file " + label, ioPreset);
    else if (id.mArtist.empty() && id.mPack.find(" Tribute") != std::string::npos)
        ioErrors.AddResult(24, "Tribute pack " + id.mPack + " have empty Tribute Artist for file " + label, ioPreset);

    bool packAccepted = Contains(inPacks, id.mPack);
    // The caller's pack list is tried first; the instrument's own list can only add packs to it,
    // never remove any.
    const bool ownPackList = (id.mInstrumentId == 26 && id.mMode == PresetDataId::eMode_Single) ||
                             id.mInstrumentId == 22 || id.mInstrumentId == 66;
    if (!packAccepted && ownPackList)
    {
        const auto own = lists.packsByInstrument.find(id.mInstrumentId);
        packAccepted = own != lists.packsByInstrument.end() && Contains(own->second, id.mPack);
    }
    if (!packAccepted)
        ioErrors.AddResult(25, id.mPack + " for file " + label, ioPreset);

    CheckCharacteristics(ioErrors, ioWarnings, ioPreset, label, inCharacteristics);

    for (const auto& [key, value] : ioPreset.mData)
        if (key.find(kStateReservedKey) != std::string::npos)
        {
            ioWarnings.AddResult(15, "Data param __STATE__RESERVED__ found for file " + label, ioPreset);
            break;
        }

    CheckComment(ioWarnings, ioPreset, label);
    CheckNames(ioErrors, ioPreset, label);

    CheckMacroRanges(ioWarnings, ioPreset, "", label);
    if (meridox)
    {
        CheckMacroRanges(ioWarnings, ioPreset, "_Slot1_", label);
        CheckMacroRanges(ioWarnings, ioPreset, "_Slot2_", label);
        CheckMeridoxParts(ioErrors, ioPreset, label);
    }
    for (const char* key : {"HardwareMappingChanged", "_Slot1_HardwareMappingChanged", "_Slot2_HardwareMappingChanged"})
    {
        const float* value = FindValue(ioPreset, key);
        // Only a stored value of exactly 1 counts as changed. Each of the three keys is tested by
        // itself, so a preset can get up to three entries.
        if (value != nullptr && *value == 1.0f)
            ioErrors.AddResult(16, "Meridox mappings changed in preset " + label, ioPreset);
    }
}

// -- Names -----------------------------------------------------------------------------

void CheckPresetNameLengths(const PresetData& inPreset, PresetValidationReport& ioErrors, const std::string& inFileName)
{
    const PresetDataId& id = inPreset.mId;
    // Limits in bytes: a name of 14 bytes is too long for instrument 66 but fits the other
    // instruments.
    const std::size_t limit = id.mInstrumentId == 66 ? 13 : 32;
    if (id.mName.size() > limit)
        ioErrors.AddResult(32,
                           id.mName + " (" + std::to_string(limit) + " characters max for instrument " +
                               InstrumentFullName(id.mInstrumentId) + ")",
                           inPreset);
    const std::int32_t validity = CheckNameValidity(id.mName);
    if (validity != 0)
        ioErrors.AddResult(31, GetNameValidityMessage("", validity), inPreset);
    if (!HasOnlyFileNameCharacters(id.mName))
        ioErrors.AddResult(30, id.mName + " - [PDATA]", inPreset);
    if (!HasOnlyFileNameCharacters(inFileName))
        ioErrors.AddResult(30, inFileName + " - [DISK]", inPreset);
}

// Returns the class version, or -1 when there is no number at its position. A wrong header with
// digits at that position adds code 38 and still returns the number, so the caller has to look at
// the report as well as the result. A file that cannot be opened gets codes 34 and 38 and returns
// -1.
std::int32_t GetPresetFileVersion(PresetValidationReport& ioReport, const std::filesystem::path& inPath)
{
    // The archive header and the PresetData preamble's tracking flag; the class
    // version follows at position 31.
    static constexpr std::string_view kReference = "22 serialization::archive 10 0 5";
    constexpr std::size_t kVersionPosition = 31;
    const std::string path = PresetPathToUtf8(inPath);

    std::string head;
    DataFileStream stream(inPath, "preset");
    if (!stream.is_open())
        ioReport.AddFileResult(34, path);
    else
    {
        // Enough of the first line for a class version of several digits: read
        // as its first digit, a version 10 or above would pass as 1 and a file
        // of a newer version would be reported as one this version reads.
        char c = 0;
        // The reference has 32 characters, so at most 40 are read. With the version starting at
        // position 31, that leaves room for the nine digits accepted below.
        while (head.size() < kReference.size() + 8 && stream.get(c) && c != '\n')
            head += c;
    }
    if (head.compare(0, kVersionPosition, kReference.substr(0, kVersionPosition)) != 0)
        ioReport.AddFileResult(38, path + " : " + head.substr(0, kReference.size()));
    // A file too short or without a number there gives its findings, not an
    // exception: both callers run on the tools' background task and catch
    // nothing, so an exception would end the host in the middle of a check.
    // A header cut right after the preamble is then a bad header (code 38):
    // without the entry it would leave no finding at all.
    std::size_t end = kVersionPosition;
    // Nine digits give at most 999999999, which fits in an int, so std::stoi cannot throw for a
    // value out of range.
    while (end < head.size() && head[end] >= '0' && head[end] <= '9' && end - kVersionPosition < 9)
        ++end;
    if (head.size() < kVersionPosition || end == kVersionPosition)
    {
        // Adds the entry only if the preamble matched; otherwise the comparison above has already
        // reported code 38 and the file would be listed twice.
        if (head.compare(0, kVersionPosition, kReference.substr(0, kVersionPosition)) == 0)
            ioReport.AddFileResult(38, path + " : " + head.substr(0, kReference.size()));
        return -1;
    }
    return std::stoi(head.substr(kVersionPosition, end - kVersionPosition));
}

// -- Instrument rules ----------------------------------------------------------------------

std::string GetPresetDataText(const PresetData& inPreset, const std::string& inKey)
{
    const std::string* value = FindData(inPreset, inKey);
    if (value == nullptr)
        return {};
    return value->substr(0, value->find('\0'));
}

// Reports only an exact 0; a missing key gives no guideline.
void ReportSwitchOff(const PresetData& inPreset, PresetValidationReport& ioReport, const std::string& inKey)
{
    const float* value = FindValue(inPreset, inKey);
    if (value != nullptr && *value == 0.0f)
        ioReport.AddGuideline(inPreset, ": " + inKey + " is OFF");
}

void CheckDefaultMacroNames(PresetValidationReport& ioWarnings, const PresetData& inPreset)
{
    if (inPreset.mId.mInstrumentId != static_cast<std::int32_t>(kKyvInstrumentId))
        return;
    // Finding either of the two default names is enough, and one guideline covers both.
    if (GetPresetDataText(inPreset, "Macro 3 Name") == "Carr Env RM" ||
        GetPresetDataText(inPreset, "Macro 4 Name") == "Mods Env RM")
        ioWarnings.AddGuideline(inPreset, "Default Macro. Probably no real effect => please make sure the macros are "
                                          "well connected and update the name to what the macro do");
}

void CheckMeridoxMacrosAndSwitches(PresetValidationReport& ioWarnings, const PresetData& inPreset)
{
    if (inPreset.mId.mInstrumentId != static_cast<std::int32_t>(kMeridoxVInstrumentId))
        return;
    // Where the mappings are stored depends on the kind of preset: without a prefix in a two-part
    // multi, under "_Slot1_" otherwise. The macro names are read without a slot prefix in both
    // cases.
    const std::string prefix = inPreset.mId.IsTwoPartMulti() ? "" : "_Slot1_";
    for (int macro = 1; macro <= kMacroCount; ++macro)
    {
        // A macro without a name is skipped, so the guideline concerns only names that promise an
        // effect.
        if (GetPresetDataText(inPreset, "__Macro" + std::to_string(macro) + "_Name").empty())
            continue;
        bool mapped = false;
        for (int mapping = 1; mapping <= 4 && !mapped; ++mapping)
        {
            const std::string* value = FindData(inPreset, MacroKey(prefix, macro, "_Mapped", mapping));
            // The key alone is not enough, as it can hold -1 for "not mapped". The search stops at
            // the first position that holds a mapping.
            mapped = value != nullptr && HoldsMapping(*value);
        }
        if (!mapped)
            ioWarnings.AddGuideline(inPreset, "Macro " + std::to_string(macro) +
                                                  " has a defined name but no assigned paramaters");
    }
    for (const char* key : {"FX1_OnOff", "FX2_OnOff", "MasterDelay_OnOff", "MasterReverb_OnOff"})
        ReportSwitchOff(inPreset, ioWarnings, key);
}

} // namespace Vorlake::JuceVorlakeLib
