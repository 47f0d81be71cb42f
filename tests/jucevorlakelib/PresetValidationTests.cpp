// Preset validation: every finding code with its report and message, the name
// checks, the file-header check, the spelling check and the instrument rules.
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetSpelling.h"
#include "Preset/PresetTaxonomy.h"
#include "Preset/PresetValidation.h"

#include "preset_file_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Vorlake::JuceVorlakeLib;
using presettest::TempFolder;
using presettest::WriteBytes;

namespace
{

// "E" or "W", code, message.
using Finding = std::tuple<char, std::int32_t, std::string>;

// Baseline that validates with no findings at all, so a test can change one thing and put whatever
// is reported down to that change. A new validation rule must be satisfied here too, or unrelated
// cases start to fail.
PresetData GoodPreset()
{
    PresetData preset(PresetDataId("Warm Pads", "Warm Pad", "Pad", "Ann"));
    preset.mId.mInstrumentId = 25;
    preset.mId.mVariation = 0;
    preset.mId.mFactory = true;
    preset.mId.mSubtype = "Choir";
    preset.mId.mCharacteristics = {{"Styles", {"Warm"}}};
    preset.mId.mComment = "A warm evolving pad for slow songs.";
    return preset;
}

// Flattens both reports into one list, errors first, so that a test can compare everything at
// once. The letter comes from the address of the report being walked, and the check inside
// confirms that an entry is filed under the code it carries.
std::vector<Finding> Findings(const PresetValidationReport& inErrors, const PresetValidationReport& inWarnings)
{
    std::vector<Finding> findings;
    for (const auto* report : {&inErrors, &inWarnings})
        for (const auto& [code, list] : report->entries)
            for (const auto& entry : list)
            {
                EXPECT_EQ(entry.code, code);
                findings.emplace_back(report == &inErrors ? 'E' : 'W', code, entry.message);
            }
    return findings;
}

// Runs the whole validation and returns the flattened findings. The preset is taken by non-const
// reference because validation trims the comment in place, so the caller's object may differ
// afterwards.
std::vector<Finding> Validate(PresetData& ioPreset, std::vector<std::string> inPacks = {})
{
    // An empty list means the preset's own pack is the one valid pack. It is read after the case
    // has changed the preset, so a case that renames the pack does not also raise the unknown-pack
    // error, code 25.
    if (inPacks.empty())
        inPacks = {ioPreset.mId.mPack};
    PresetValidationReport errors("/root"), warnings("/root");
    ValidatePresetFile(errors, warnings, ioPreset, PresetSubtypesByType(), PresetCharacteristics(), inPacks);
    return Findings(errors, warnings);
}

// One row of the table: a name for the failure trace, a change applied to a fresh baseline preset,
// and the full set of findings that change must give. An empty list means that nothing may be
// reported.
struct ValidationCase
{
    const char* what;
    std::function<void(PresetData&)> change;
    // Messages: "@" stands for the preset's file label.
    std::vector<Finding> expected;
};

// Fills the label into an expected message. For the unchanged baseline, "@" becomes "KYV
// V/Factory/Warm Pads/Warm Pad". Only the first "@" is replaced, and text without one, such as
// "Warm_Pads", comes back as it was.
std::string WithLabel(const std::string& inText, const std::string& inLabel)
{
    std::string text = inText;
    const auto at = text.find('@');
    if (at != std::string::npos)
        text.replace(at, 1, inLabel);
    return text;
}

TEST(PresetValidationTest, FileLabelAndReportPaths)
{
    PresetData preset = GoodPreset();
    // The label is instrument name, then Factory or User, then pack and preset name. Only the
    // second part follows the factory flag.
    EXPECT_EQ(GetPresetFileLabel(preset), "KYV V/Factory/Warm Pads/Warm Pad");
    preset.mId.mFactory = false;
    EXPECT_EQ(GetPresetFileLabel(preset), "KYV V/User/Warm Pads/Warm Pad");

    PresetValidationReport report("/presets");
    const auto& entry = report.AddResult(8, "message", preset);
    // The path is the report's root joined to the file label. A new entry starts with its initial
    // path equal to its current one.
    EXPECT_EQ(entry.filePath, "/presets/KYV V/User/Warm Pads/Warm Pad");
    EXPECT_EQ(entry.initialFilePath, entry.filePath);
    EXPECT_EQ(entry.preset.mId.mName, "Warm Pad");
    EXPECT_EQ(report.Count(8), 1u);

    // The table has 47 titles but is not a gapless run of numbers, since code 41 has none. Adding
    // or removing a code means changing this count.
    EXPECT_EQ(PresetValidationTitles().size(), 47u);
    EXPECT_EQ(PresetValidationTitles().count(41), 0u);
    // Titles and fixes are compared character for character, trailing blank included, so any edit
    // to the table text has to be repeated here.
    EXPECT_EQ(PresetValidationTitles().at(0), "Comment shoud start with a capital letter ");
    EXPECT_EQ(PresetValidationFixes().at(11), "Force the type according to the subtype.");
}

// Table test in which each row must give exactly its listed findings: a missing finding fails, and
// so does an extra one.
TEST(PresetValidationTest, GenericChecksGiveExactlyTheirFindings)
{
    // One byte over the limit. The row with 24 bytes passes and this one fails, which pins the
    // edge between them.
    const std::string longPack25(25, 'P');
    const std::vector<ValidationCase> cases = {
        {"a good preset", [](PresetData&) {}, {}},
        {"a superseded instrument",
         [](PresetData& p) {
             // The user flag and the empty comment are set on purpose: the empty result shows that
             // a superseded instrument is left alone even when its other fields differ from the
             // baseline.
             p.mId.mInstrumentId = 1;
             p.mId.mFactory = false;
             p.mId.mComment.clear();
         },
         {}},
        {"user favourite",
         [](PresetData& p) {
             p.mId.mFactory = false;
             p.mId.mFavorite = true;
         },
         {{'E', 8, "@"}, {'E', 9, "@"}}},
        {"type not in the table",
         [](PresetData& p) { p.mId.mType = "Nope"; },
         {{'E', 22, "Invalid Type Nope for file @"}}},
        {"subtype of another type",
         [](PresetData& p) { p.mId.mType = "Lead"; },
         {{'E', 11, "Invalid SubType Choir [Type:Lead] for file @"}}},
        {"template without subtype",
         [](PresetData& p) {
             // A missing subtype is accepted for the Template type even though the preset is not
             // named "Default".
             p.mId.mType = "Template";
             p.mId.mSubtype.clear();
         },
         {}},
        {"no characteristic",
         [](PresetData& p) {
             // The category key is still there but its value list is empty. That counts as having
             // no characteristic, and it is a warning, whereas a value that is not allowed uses
             // the same code 10 as an error.
             p.mId.mCharacteristics = {{"Styles", {}}};
         },
         {{'W', 10, "No characteristic on file @"}}},
        {"init preset as it should be",
         [](PresetData& p) {
             // The name "Default" is what marks an init preset. It must then have type Template
             // and neither subtype nor characteristics; the next row changes the name alone and
             // gets one error for each of the three.
             p.mId.mName = "Default";
             p.mId.mType = "Template";
             p.mId.mSubtype.clear();
             p.mId.mCharacteristics.clear();
         },
         {}},
        {"init preset with taxonomy",
         [](PresetData& p) { p.mId.mName = "Default"; },
         {{'E', 10, "Expected empty characs for file @"},
          {'E', 11, "Expected empty Subtype for file @"},
          {'E', 22, "Expected Type:Template for file @"}}},
        {"characteristics not allowed",
         [](PresetData& p) {
             // Reported per value as category|value. "Warm" is allowed under Styles and stays
             // silent, while "Nope" beside it is reported.
             p.mId.mCharacteristics = {{"Styles", {"Warm", "Nope"}}, {"Moods", {"Dark"}}};
         },
         {{'E', 10, "Moods|Dark for file @"}, {'E', 10, "Styles|Nope for file @"}}},
        {"unknown sound designer",
         [](PresetData& p) { p.mId.mSoundDesigner.clear(); },
         {{'E', 23, "Invalid Sound Designer  for file @"}}},
        {"unknown tribute artist",
         [](PresetData& p) { p.mId.mArtist = "Nobody Tribute"; },
         {{'E', 24, "Invalid Tribute Artist Nobody Tribute for file @"}}},
        {"tribute pack without artist",
         [](PresetData& p) { p.mId.mPack = "Synth Tribute"; },
         {{'E', 24, "Tribute pack Synth Tribute have empty Tribute Artist for file @"}}},
        {"reserved state keys",
         [](PresetData& p) {
             // Two keys contain the reserved marker but a single warning is expected, so the
             // finding is per preset and not per key.
             p.mData = {{"a__STATE__RESERVED__", "x"}, {"b__STATE__RESERVED__", "y"}};
         },
         {{'W', 15, "Data param __STATE__RESERVED__ found for file @"}}},
        {"one-character comment", [](PresetData& p) { p.mId.mComment = "A"; }, {{'W', 20, "@"}}},
        {"short comment without stop",
         [](PresetData& p) { p.mId.mComment = "Warm pad"; },
         {{'W', 1, "@"}, {'W', 19, "@"}}},
        {"lower-case comment",
         [](PresetData& p) { p.mId.mComment = "a warm evolving pad for slow songs."; },
         {{'W', 0, "@"}}},
        {"comment opening with a quote",
         [](PresetData& p) { p.mId.mComment = "'Warm' evolving pad for slow songs!"; },
         {}},
        {"comment opening with a digit",
         [](PresetData& p) { p.mId.mComment = "80s evolving pad for slow songs?"; },
         {}},
        {"comment with blanks around",
         [](PresetData& p) { p.mId.mComment = "  A warm evolving pad for slow songs.  "; },
         {}},
        {"pack with a small word", [](PresetData& p) { p.mId.mPack = "Pads and Strings"; }, {}},
        {"pack with a lower-case word",
         [](PresetData& p) { p.mId.mPack = "Pads and strings"; },
         {{'E', 18, "Pack Pads and strings for file @"}}},
        {"pack with an underscore", [](PresetData& p) { p.mId.mPack = "Warm_Pads"; }, {{'E', 6, "Warm_Pads"}}},
        {"pack of 24 bytes", [](PresetData& p) { p.mId.mPack = std::string(24, 'P'); }, {}},
        {"pack of 25 bytes",
         [longPack25](PresetData& p) { p.mId.mPack = longPack25; },
         {{'E', 21, "24 characters max for instrument KYV"}}},
        {"name with spaces inside brackets",
         [](PresetData& p) { p.mId.mName = "Pad ( One )"; },
         {{'E', 2, "@"}, {'E', 3, "@"}}},
        {"name with an underscore", [](PresetData& p) { p.mId.mName = "Pad_One"; }, {{'E', 4, "@"}}},
        {"name words that may start in lower case",
         [](PresetData& p) { p.mId.mName = "dB Boost wAve d'Amour of Pad"; },
         {}},
        {"name with a lower-case word", [](PresetData& p) { p.mId.mName = "warm Pad"; }, {{'E', 5, "@"}}},
        {"name with the trademark word",
         [](PresetData& p) { p.mId.mName = "My VORLAKE Pad"; },
         {{'E', 29, "My VORLAKE Pad"}}},
        {"the exempt name", [](PresetData& p) { p.mId.mName = "Vorlake Classic"; }, {}},
        {"macro ranges",
         [](PresetData& p) {
             // The allowed range is 0 to 1 with a small tolerance. 1.000005 and -0.000009 pass,
             // while 1.00002 and -0.00002 are reported, so the slack lies between those values.
             // Index 36 shows that high mapping numbers are covered as well.
             p.mData["Macro1_Mapped1"] = EncodeMappingValue(3);
             p.mData["Macro2_Mapped36"] = EncodeMappingValue(4);
             p.mValues["Macro1_MinValue1"] = 1.000005f;
             p.mValues["Macro1_MaxValue1"] = 1.00002f;
             p.mValues["Macro2_MinValue36"] = -0.00002f;
             p.mValues["Macro2_MaxValue36"] = -0.000009f;
             p.mValues["Macro3_MinValue1"] = 5.0f; // not mapped: not looked at
         },
         {{'W', 12, "Macro1_MaxValue1 1.000020 in @"}, {'W', 12, "Macro2_MinValue36 -0.000020 in @"}}},
        {"macro ranges under the product's own names",
         [](PresetData& p) {
             // The shorter Min and Max key names are checked like MinValue and MaxValue. Exactly
             // 1.0 is inside the range, so only the minimum of -0.5 is reported.
             p.mData["Macro4_Mapped2"] = EncodeMappingValue(1);
             p.mValues["Macro4_Min2"] = -0.5f;
             p.mValues["Macro4_Max2"] = 1.0f;
         },
         {{'W', 12, "Macro4_Min2 -0.500000 in @"}}},
        {"hardware mappings changed",
         [](PresetData& p) {
             // Both keys are non-zero but one error is expected, so the finding is not raised once
             // per non-zero key.
             p.mValues["HardwareMappingChanged"] = 0.999f;
             p.mValues["_Slot2_HardwareMappingChanged"] = 1.0f;
         },
         {{'E', 16, "Meridox mappings changed in preset @"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetData preset = GoodPreset();
        c.change(preset);
        // Must be taken after the change, since a row may alter the name, pack or factory flag
        // that the label is built from.
        const std::string label = GetPresetFileLabel(preset);
        std::vector<Finding> expected;
        for (const auto& [report, code, message] : c.expected)
            expected.emplace_back(report, code, WithLabel(message, label));
        std::vector<Finding> found = Validate(preset);
        // Guards the title table: a code that validation can raise here but that has no title
        // fails, even if the row itself expects it.
        for (const auto& finding : found)
            EXPECT_EQ(PresetValidationTitles().count(std::get<1>(finding)), 1u) << std::get<1>(finding);
        // Both lists are sorted by letter, code and message, so rows may list findings in any
        // order and the order of the checks is not tested.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

// Covers what the table cannot: a pack list that lacks the preset's pack, the comment as it stands
// after validation, and an instrument whose variation index is derived from a value.
TEST(PresetValidationTest, PacksVariationsAndCommentTrimming)
{
    PresetData preset = GoodPreset();
    const std::string label = GetPresetFileLabel(preset);
    EXPECT_EQ(Validate(preset, {"Other Pack"}), (std::vector<Finding>{{'E', 25, "Warm Pads for file " + label}}));

    // Later findings carry the trimmed comment.
    preset.mId.mComment = "  a warm evolving pad for slow songs.  ";
    PresetValidationReport errors, warnings;
    ValidatePresetFile(errors, warnings, preset, PresetSubtypesByType(), PresetCharacteristics(), {"Warm Pads"});
    EXPECT_EQ(preset.mId.mComment, "a warm evolving pad for slow songs.");
    // An assertion rather than an expectation, because the next line reads the first entry under
    // code 0 and needs it to exist. The warning itself shows that the capital-letter check sees
    // "a" and not the leading blanks.
    ASSERT_EQ(warnings.Count(0), 1u);
    EXPECT_EQ(warnings.entries.at(0).front().preset.mId.mComment, "a warm evolving pad for slow songs.");

    // An instrument with variations: the stored index must follow the value.
    PresetData varied = GoodPreset();
    varied.mId.mInstrumentId = 69;
    // Precondition for the rest of the test: a superseded instrument gives no findings, so the
    // variation error expected below could not be relied on if 69 were in the upgrade table.
    ASSERT_EQ(InstrumentUpgrades().count(69), 0u);
    EXPECT_FALSE(varied.IsInstrumentVariationValid(0)); // no value
    varied.mValues["Variations"] = 0.9f;
    EXPECT_FALSE(varied.IsInstrumentVariationValid(0)); // stored 0, computed 1
    varied.mId.mVariation = 1;
    EXPECT_TRUE(varied.IsInstrumentVariationValid(0));
    EXPECT_TRUE(varied.IsInstrumentVariationValid(1)); // no part instrument
    // Brings the mismatch back, stored 0 against computed 1, so that the full validation has
    // something to report.
    varied.mId.mVariation = 0;
    const auto findings = Validate(varied);
    // Counts code 7 alone, so other findings for this instrument do not affect the test.
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return std::get<1>(f) == 7; }), 1);
}

TEST(PresetValidationTest, MeridoxPresets)
{
    PresetData preset = GoodPreset();
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = PresetDataId::eMode_Single;
    // Taken after the instrument id is set, because the label begins with the instrument's name.
    const std::string label = GetPresetFileLabel(preset);
    // These two values pin the switch threshold: 0.5 still counts as off and is reported for part
    // 2, while 0.51 counts as on for part 1.
    preset.mValues["Part2_OnOff"] = 0.5f;
    preset.mValues["Part1_OnOff"] = 0.51f;
    // A mapping value of -1 means nothing is assigned, so macro 3 gives no finding, whereas macro
    // 4 with value 12 is reported as mapped.
    preset.mData["Macro3_Mapped7"] = EncodeMappingValue(-1);
    preset.mData["Macro4_Mapped2"] = EncodeMappingValue(12);
    // Range checks also follow keys with a slot prefix, and the warning quotes the full prefixed
    // key. The maximum of 2.0 is above the limit of 1.
    preset.mData["_Slot1_Macro1_Mapped1"] = EncodeMappingValue(1);
    preset.mValues["_Slot1_Macro1_MaxValue1"] = 2.0f;
    auto found = Validate(preset);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<Finding>{{'E', 13, "Macro4_Mapped2 mapped in " + label},
                                           {'E', 14, "Part 2 should be ON in " + label},
                                           {'E', 35, label},
                                           {'W', 12, "_Slot1_Macro1_MaxValue1 2.000000 in " + label}}));
}

TEST(PresetValidationTest, NameChecks)
{
    const struct
    {
        // The name stored in the preset and the name on disk are passed separately because they
        // can differ. In the 33-character row only the stored name is too long, and "Pad #1" is
        // reported once for each source.
        std::string name;
        std::string fileName;
        std::vector<Finding> expected;
    } cases[] = {
        {std::string(32, 'N'), std::string(32, 'N'), {}},
        {std::string(33, 'N'), "N", {{'E', 32, std::string(33, 'N') + " (32 characters max for instrument KYV V)"}}},
        {"Pad #1", "Pad #1", {{'E', 30, "Pad #1 - [PDATA]"}, {'E', 30, "Pad #1 - [DISK]"}}},
        {" Pad", " Pad", {{'E', 31, "This  name cannot start or end with a space."}}},
        {"con", "con", {{'E', 31, "This  name cannot be used because it's reserved by the system."}}},
        {"Pad.", "Pad.", {{'E', 31, "This  name cannot start or end with a dot."}}},
        {"", "", {{'E', 31, "This  name cannot be empty."}}},
    };
    for (const auto& c : cases)
    {
        PresetData preset = GoodPreset();
        preset.mId.mName = c.name;
        PresetValidationReport errors, warnings;
        CheckPresetNameLengths(preset, errors, c.fileName);
        // Not sorted, unlike in the table test, so the order counts: the [PDATA] finding has to
        // come before the [DISK] one. The double space in "This  name" is where a kind such as
        // "pack" would go.
        EXPECT_EQ(Findings(errors, warnings), c.expected) << c.name;
    }

    // Reserved device names match in either case, as "con" above and "LPT9" here show. "COM10" is
    // valid because the port number has two digits, and in " CON" the leading space decides the
    // result, giving 2 and not 4.
    EXPECT_EQ(CheckNameValidity("LPT9"), 4);
    EXPECT_EQ(CheckNameValidity("COM10"), 0);
    EXPECT_EQ(CheckNameValidity(" CON"), 2);
    EXPECT_EQ(GetNameValidityMessage("pack", 5), "This pack already exists.");
    // Code 9 gets the general "not allowed" text, while 0 stands for a valid name and gives no
    // text.
    EXPECT_EQ(GetNameValidityMessage("pack", 9), "This pack name is not allowed.");
    EXPECT_EQ(GetNameValidityMessage("pack", 0), "");
}

TEST(PresetValidationTest, FileHeaderAndVersion)
{
    TempFolder folder;
    const struct
    {
        // Start of a Boost text archive: 22 is the length of the signature that follows, then come
        // the archive version and a 0, then the preset version to be returned. In the second row
        // that field is 10, so more than one digit must be read.
        std::string bytes;
        // A wrong archive version, 11 instead of 10, is reported but the preset version 7 is still
        // returned. When the version is cut off or is not a number, the result is -1.
        std::int32_t version;
        std::vector<std::int32_t> codes;
    } cases[] = {
        {"22 serialization::archive 10 0 7 0 7 4 Name", 7, {}},
        {"22 serialization::archive 10 0 10 0 7 4 Name", 10, {}},
        {"22 serialization::archive 11 0 7 0 7", 7, {38}},
        {"22 serialization::archive 10 0 ", -1, {38}},
        {"22 serialization::archive 10 0 x", -1, {38}},
        {"short", -1, {38}},
        {"", -1, {38}},
    };
    for (const auto& c : cases)
    {
        const auto path = folder.Path() / "preset";
        // Each round writes to the same path, so the new bytes must fully replace the old ones,
        // above all in the last row, where the file is empty.
        WriteBytes(path, c.bytes);
        PresetValidationReport report;
        EXPECT_EQ(GetPresetFileVersion(report, path), c.version) << c.bytes;
        std::vector<std::int32_t> codes;
        // Adds the code once per entry, so a finding reported twice would show up as {38, 38} and
        // fail.
        for (const auto& [code, list] : report.entries)
            codes.insert(codes.end(), list.size(), code);
        EXPECT_EQ(codes, c.codes) << c.bytes;
    }

    PresetValidationReport report;
    // A file that cannot be opened gives two findings: 34, whose message is the path, and 38, the
    // same code as for a bad header.
    EXPECT_EQ(GetPresetFileVersion(report, folder.Path() / "missing"), -1);
    EXPECT_EQ(report.Count(34), 1u);
    EXPECT_EQ(report.Count(38), 1u);
    EXPECT_EQ(report.entries.at(34).front().message, (folder.Path() / "missing").string());
}

// Stands in for a real dictionary so that results do not depend on what is installed. It records
// each word it is asked about, in order, which lets the tests see how a comment is split and
// stripped.
class FakeDictionary : public IPresetSpellingDictionary
{
public:
    std::set<std::string> known{"Warm", "pad", "bright", "attack", "release", "Hi"};
    std::map<std::string, std::vector<std::string>> suggestions{{"wrod", {"word", "wood"}}};
    std::vector<std::string> asked;

    // The word is recorded before the lookup, so unknown words and even an empty one appear in the
    // list. The lookup is exact, including case.
    bool IsCorrect(const std::string& inWord) override
    {
        asked.push_back(inWord);
        return known.count(inWord) != 0;
    }
    std::vector<std::string> Suggest(const std::string& inWord) override
    {
        const auto it = suggestions.find(inWord);
        // A word with no entry gives an empty list, which leads to a message without the "->"
        // part, as with "xyz".
        return it == suggestions.end() ? std::vector<std::string>{} : it->second;
    }
};

// Checks how a comment is cut into words. Blanks split, and so does a slash inside a word, as in
// "attack/release", but a slash at either end stays on the word.
TEST(PresetValidationTest, CommentSpelling)
{
    const struct
    {
        std::string comment;
        // Words in the order they must be looked up. Only one closing mark is removed, so "Hi?!"
        // is asked as "Hi?", and a lone "." shrinks to an empty word that is still asked and
        // reported.
        std::vector<std::string> asked;
        std::vector<std::string> messages;
    } cases[] = {
        {"Warm pad, (bright) attack/release.", {"Warm", "pad", "bright", "attack", "release"}, {}},
        {"Warm wrod xyz", {"Warm", "wrod", "xyz"}, {"Lead: wrod -> (word, wood)", "Lead: xyz"}},
        {"Hi?!", {"Hi?"}, {"Lead: Hi?"}},
        {"/pad pad/ [pad] \"pad\" 'pad' .",
         {"/pad", "pad/", "pad", "pad", "pad", ""},
         {"Lead: /pad", "Lead: pad/", "Lead: "}},
        {"", {}, {}},
    };
    for (const auto& c : cases)
    {
        PresetData preset = GoodPreset();
        preset.mId.mName = "Lead";
        preset.mId.mComment = c.comment;
        FakeDictionary dictionary;
        PresetValidationReport warnings;
        warnings.CheckCommentSpelling(preset, dictionary);
        EXPECT_EQ(dictionary.asked, c.asked) << c.comment;
        std::vector<std::string> messages;
        for (const auto& [code, list] : warnings.entries)
            for (const auto& entry : list)
            {
                EXPECT_EQ(code, 44);
                messages.push_back(entry.message);
            }
        EXPECT_EQ(messages, c.messages) << c.comment;
    }

    // Both words are unknown to the fake dictionary and would be reported for another instrument,
    // so an empty report shows that 16 and 18 are skipped.
    for (const std::int32_t skipped : {16, 18})
    {
        PresetData preset = GoodPreset();
        preset.mId.mInstrumentId = skipped;
        preset.mId.mComment = "xyz qqq";
        FakeDictionary dictionary;
        PresetValidationReport warnings;
        warnings.CheckCommentSpelling(preset, dictionary);
        EXPECT_TRUE(warnings.IsEmpty());
    }
}

TEST(PresetValidationTest, CommentSpellingWithTheSystemDictionary)
{
    auto dictionary = HunspellSpellingDictionary::Load();
    // The dictionary is a system resource that may be absent, in which case the test is skipped
    // instead of failing.
    if (!dictionary)
        GTEST_SKIP() << "no en_US Hunspell dictionary";
    PresetData preset = GoodPreset();
    preset.mId.mName = "Lead";
    preset.mId.mComment = "A warm pad with a long release and a soft attack.";
    PresetValidationReport warnings;
    warnings.CheckCommentSpelling(preset, *dictionary);
    EXPECT_TRUE(warnings.IsEmpty());

    preset.mId.mComment = "A warm pda with FMish tones.";
    // The same report is used again. The count of 2, for "pda" and "FMish", holds because the
    // first comment added nothing.
    warnings.CheckCommentSpelling(preset, *dictionary);
    ASSERT_EQ(warnings.Count(44), 2u);
    const std::string first = warnings.entries.at(44).front().message;
    // Searching backwards from position 0 is a starts-with test. The suggestions depend on the
    // installed dictionary, so only the opening and the presence of "pad" are checked, not the
    // whole list.
    EXPECT_EQ(first.rfind("Lead: pda -> (", 0), 0u) << first;
    EXPECT_NE(first.find("pad"), std::string::npos) << first;

    // The maker's own terms are words too.
    dictionary->AddWords({"FMish"});
    // A fresh report is needed because the old one already holds two entries. With "FMish" now
    // accepted, "pda" is the one left.
    PresetValidationReport again;
    again.CheckCommentSpelling(preset, *dictionary);
    EXPECT_EQ(again.Count(44), 1u);
}

TEST(PresetValidationTest, InstrumentRules)
{
    PresetData kyv = GoodPreset();
    kyv.mId.mName = "Lead";
    // The explicit length keeps the bytes after the null: 11 characters, the null and 4 more make
    // 16. Without it the string would end at the null, and reading only up to the null would go
    // untested.
    kyv.mData["Macro 3 Name"] = std::string("Carr Env RM\0junk", 16);
    kyv.mData["Macro 4 Name"] = "Mods Env RM";
    PresetValidationReport errors, warnings;
    errors.RunInstrumentRules(warnings, kyv);
    EXPECT_TRUE(errors.IsEmpty());
    // Two macro names are set but one warning is expected, and its text does not say which macro
    // it concerns.
    ASSERT_EQ(warnings.Count(17), 1u);
    EXPECT_EQ(warnings.entries.at(17).front().message,
              "[KYV] Lead - Default Macro. Probably no real effect => please make sure the macros are well connected "
              "and update the name to what the macro do.");

    PresetData meridox = GoodPreset();
    meridox.mId.mName = "Multi";
    meridox.mId.mInstrumentId = 60;
    meridox.mData["__Macro2_Name"] = "Filter";
    // A mapping at index 5 does not count, so macro 2 is reported as having none, while macro 3
    // with its entry at index 4 is not.
    meridox.mData["_Slot1_Macro2_Mapped5"] = EncodeMappingValue(3);
    meridox.mData["__Macro3_Name"] = "Space";
    meridox.mData["_Slot1_Macro3_Mapped4"] = "ab"; // too short: counts as a mapping
    meridox.mData["__Macro4_Name"] = "Drive";
    // The key exists but -1 means unassigned, so macro 4 is reported as well.
    meridox.mData["_Slot1_Macro4_Mapped1"] = EncodeMappingValue(-1);
    // Of the two switches only the one that is off gives a warning.
    meridox.mValues["MasterReverb_OnOff"] = 0.0f;
    meridox.mValues["FX2_OnOff"] = 1.0f;
    // A separate report keeps the code 17 warning of the first preset out of the list compared
    // below.
    PresetValidationReport meridoxWarnings;
    errors.RunInstrumentRules(meridoxWarnings, meridox);
    std::vector<std::string> messages;
    for (const auto& entry : meridoxWarnings.entries[17])
        messages.push_back(entry.message);
    const std::string name = "[" + InstrumentCatalog::GetName(60) + "] Multi - ";
    // Compared in the order the warnings were added: the macros by number, then the effect that is
    // off.
    EXPECT_EQ(messages, (std::vector<std::string>{name + "Macro 2 has a defined name but no assigned paramaters.",
                                                  name + "Macro 4 has a defined name but no assigned paramaters.",
                                                  name + ": MasterReverb_OnOff is OFF."}));

    PresetValidationReport failure;
    failure.AddGuidelineFailure(kyv, "Could not fix");
    // The failure is filed under the guideline code 17, and the closing full stop is added to the
    // text passed in.
    EXPECT_EQ(failure.entries.at(17).front().message, "[KYV] Lead (failed). Could not fix.");
    // Text is cut at the first null, so "junk" is dropped, and a key that is not there reads as
    // empty text.
    EXPECT_EQ(GetPresetDataText(kyv, "Macro 3 Name"), "Carr Env RM");
    EXPECT_EQ(GetPresetDataText(kyv, "missing"), "");
}

} // namespace
