// The samples description reader, the factory-sample check on a development
// tree, the parameter table's cells and layout, the comments file's lines and
// the import tasks run on a library of their own.
#include "../basictools/XmlTestSupport.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "Samples/AudioSampleArchive.h"
#include "Samples/SampleHelper.h"
#include "SoundDesignManager/SDCommentsFile.h"
#include "SoundDesignManager/SDParameterCsv.h"
#include "SoundDesignManager/SDSampleChecks.h"
#include "SoundDesignManager/SDUtilities.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignSupport.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/Exception.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;
namespace fs = std::filesystem;
using sounddesigntest::MakePreset;
using xmltest::LogCapture;
using xmltest::ReadBytes;

namespace
{
// Returns a new, empty folder whose name joins the test's name and the process id, so parallel
// test processes do not share one. Anything left there is deleted first, which lets two tests use
// the same name one after the other. Removing it is up to the caller.
fs::path Scratch(const std::string& inName)
{
    const char* base = std::getenv("KYV_TEST_TMP");
    const fs::path path = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                          ("sdimports_" + inName + "_" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

void WriteFile(const fs::path& inPath, const std::string& inBytes)
{
    // Creating the parents first lets a test write at any depth of a tree it has not built yet.
    fs::create_directories(inPath.parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are on file before
    // the next line reads them. An existing file is replaced, which tests use to swap the
    // description.
    std::ofstream(inPath, std::ios::binary | std::ios::trunc) << inBytes;
}

// Builds the text a preset stores in a sample slot. The 0 is not the folder index: that one stays
// at -1, so a test can tell an untouched slot (-1) from one the check has rewritten (0).
std::string Sample(const std::string& inPath)
{
    return ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample(inPath, 0));
}

ISamplesManager::AudioSample SampleOf(const PresetData& inPreset, const std::string& inKey)
{
    // at() throws for a missing key, so a slot that has vanished fails the test instead of reading
    // as an empty sample.
    return ISamplesManager::DeserializeAudioSample(inPreset.mData.Read().at(inKey));
}

// Turns the outcome of a call into text that can be searched. If nothing is thrown, the marker
// text comes back, so a search for the expected message fails and the marker shows up in the test
// output.
std::string MessageOf(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const std::exception& failure)
    {
        return failure.what();
    }
    return "<no exception>";
}

// The catalogue id that the reader matches with description elements of value "KYV" and that
// yields the slug "kyv-v".
constexpr std::uint32_t kKyv = 25;
} // namespace

// -- The samples description ---------------------------------------------------------------------

TEST(SampleHelperReader, ReadsTheMatchingElementsSamples)
{
    const fs::path folder = Scratch("helper");
    const fs::path file = folder / "SamplesParameters.xml";
    struct Case
    {
        const char* what;
        std::string xml;
        std::uint32_t id;
        bool result;
        std::vector<std::pair<std::string, int>> samples;
        // In the cases below this runs parallel to the samples: one entry for each accepted
        // sample, empty where the sample names no subfolder.
        std::vector<std::string> subfolders;
        bool exportAll;
    };
    // Numbers in attributes are read leniently: a preview of "yes" counts as 0 and " 1x" as 1,
    // while an export-all of "2" is true and "0" or a missing attribute is false. A matching
    // element without samples does not end the search, so the second "KYV" element of the first
    // case is the one used.
    const std::vector<Case> cases = {
        {"the first match is empty, the second has two",
         R"(<rootnode><samplesmanager value="KYV"/><samplesmanager value="KYV" export-all="2">)"
         R"(<sample param="A" preview="1"/><sample param="B" preview="yes" export-subfolder="Waves"/>)"
         R"(</samplesmanager></rootnode>)",
         kKyv,
         true,
         {{"A", 1}, {"B", 0}},
         {"", "Waves"},
         true},
        {"export-all 0 and a sample without preview",
         R"(<rootnode><other/><samplesmanager value="KYV" export-all="0"><sample param="C"/></samplesmanager></rootnode>)",
         kKyv,
         true,
         {{"C", 0}},
         {""},
         false},
        {"only an empty match", R"(<rootnode><samplesmanager value="KYV"/></rootnode>)", kKyv, false, {}, {}, false},
        {"an id past the catalogue matches the empty value",
         R"(<rootnode><samplesmanager value=""><sample param="D"/></samplesmanager></rootnode>)",
         200,
         true,
         {{"D", 0}},
         {""},
         false},
        {"names are compared exactly",
         R"(<rootnode><samplesmanager value="kyv"><sample param="E"/></samplesmanager></rootnode>)",
         kKyv,
         false,
         {},
         {},
         false},
        {"malformed elements are skipped",
         R"(<rootnode><samplesmanager><sample param="F"/></samplesmanager>)"
         R"(<samplesmanager value="KYV"><sample/><sample param="G" preview=" 1x"/></samplesmanager></rootnode>)",
         kKyv,
         true,
         {{"G", 1}},
         {""},
         false},
    };
    for (const Case& c : cases)
    {
        WriteFile(file, c.xml);
        SampleHelper helper;
        // A leftover value shows that the reader sets the slug itself when it succeeds.
        helper.mSlug = "stale";
        EXPECT_EQ(GetSampleHelper(file, c.id, helper), c.result) << c.what;
        std::vector<std::pair<std::string, int>> samples;
        for (const SampleParameter& sample : helper.mSamples)
            samples.emplace_back(sample.mParam, sample.mPreview);
        EXPECT_EQ(samples, c.samples) << c.what;
        EXPECT_EQ(helper.mExportSubfolders, c.subfolders) << c.what;
        EXPECT_EQ(helper.mExportAll, c.exportAll) << c.what;
        // Id 200 is past the catalogue, so its successful case has no known slug to compare with.
        if (c.result && c.id == kKyv)
        {
            EXPECT_EQ(helper.mSlug, "kyv-v") << c.what;
        }
    }
    fs::remove_all(folder);
}

TEST(SampleHelperReader, FailuresNameTheFile)
{
    const fs::path folder = Scratch("helper_failures");
    const fs::path file = folder / "SamplesParameters.xml";
    LogCapture log;
    SampleHelper helper;
    // A missing file is an ordinary outcome: it is logged and the result is false. A file that
    // exists but lacks the root node or does not parse throws instead, as the calls below show,
    // and the message carries the file name.
    EXPECT_FALSE(GetSampleHelper(folder / "missing.xml", kKyv, helper));
    EXPECT_TRUE(log.Contains("SamplesParameters.xml file not existing.")) << log.All();
    EXPECT_TRUE(log.Contains("GetSampleHelper")) << "the location names the reader: " << log.All();

    // An empty file and a file with another root element must end in the same message.
    for (const char* text : {"", "<other/>"})
    {
        WriteFile(file, text);
        const std::string message = MessageOf([&] { GetSampleHelper(file, kKyv, helper); });
        EXPECT_NE(message.find("Node (rootnode) required not defined "), std::string::npos) << message;
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    }
    WriteFile(file, "<rootnode><samplesmanager value=\"KYV\"></rootnode>");
    const std::string parse = MessageOf([&] { GetSampleHelper(file, kKyv, helper); });
    EXPECT_NE(parse.find("SamplesParameters.xml"), std::string::npos) << parse;

    // An instrument that ships samples but has no element: logged, no checks.
    WriteFile(file, "<rootnode/>");
    EXPECT_FALSE(GetSampleHelper(file, 15, helper));
    EXPECT_TRUE(log.Contains("has samples but no samplesmanager node defined in SamplesParameters.xml")) << log.All();
    fs::remove_all(folder);
}

// -- The factory-sample check ----------------------------------------------------------------------

class FactorySamplesTest : public ::testing::Test
{
protected:
    // Builds two sample trees, development and installed, plus a description listing three slots.
    // The files differ on purpose: saw.wav is the same in both trees, only-installed.wav has to be
    // copied to the development tree, and the kick files exercise the search for a factory file of
    // the same name.
    FactorySamplesTest() : mFolder(Scratch("samples"))
    {
        mFolders.mDevelopmentRoot = (mFolder / "dev").string();
        mFolders.mInstalledBase = (mFolder / "installed").string();
        // The slot marked as preview is the one the check empties. The Noise slot is listed but
        // never set by Preset below, so a listed slot that a preset does not fill must pass
        // without a report.
        WriteFile(
            mFolder / "dev/jucevorlakelib/data/resources/samples/SamplesParameters.xml",
            R"(<rootnode><samplesmanager value="KYV"><sample param="Preview SampleObject" preview="1"/>)"
            R"(<sample param="Osc SampleObject"/><sample param="Noise SampleObject"/></samplesmanager></rootnode>)");
        WriteFile(Development("Factory/Waves/saw.wav"), "saw-bytes");
        WriteFile(Installed("Factory/Waves/saw.wav"), "saw-bytes");
        WriteFile(Installed("Factory/Deep/Sub/only-installed.wav"), "installed-bytes");
        // Three files share one name. Mine/kick.wav has the bytes of the factory file and may be
        // replaced by it; Other/kick.wav has another size, so the same name is not enough for a
        // swap.
        WriteFile(Development("Factory/Kits/kick.wav"), "kick-bytes");
        WriteFile(Installed("Mine/kick.wav"), "kick-bytes");
        WriteFile(Installed("Other/kick.wav"), "a kick of another size");
    }
    ~FactorySamplesTest() override { fs::remove_all(mFolder); }
    // These two helpers place one stored path in either tree. The argument has to be relative:
    // joining with an absolute path would drop the folder in front of it.
    fs::path Development(const std::string& inPath) const { return mFolder / "dev/kyv/data/sample/KYV V" / inPath; }
    fs::path Installed(const std::string& inPath) const { return mFolder / "installed/sample/KYV V" / inPath; }
    // With the default empty inPreview the preview slot is not set at all, which differs from
    // holding an empty sample.
    PresetData Preset(const std::string& inOsc, const std::string& inPreview = "") const
    {
        PresetData preset = MakePreset("Pads", "Sampled", "A sampled pad.");
        preset.SetStringValue("Osc SampleObject", Sample(inOsc));
        if (!inPreview.empty())
            preset.SetStringValue("Preview SampleObject", Sample(inPreview));
        return preset;
    }

    fs::path mFolder;
    // Handed to each call of the check, so that it works on the scratch trees.
    SampleCheckFolders mFolders;
};

TEST_F(FactorySamplesTest, RepairsWhatTheDevelopmentTreeCanServe)
{
    CLog::GetInstance()->SetCategoryLevel("sample", kLogNotice);
    LogCapture log;
    // Starts as true and is carried from case to case, so the check has to write false itself when
    // it changes nothing: the third case follows one that left it true.
    bool changed = true;
    struct Case
    {
        const char* what;
        std::string osc;
        std::string report;
        bool changed;
        std::string pathAfter;
    };
    // Report and change are independent. A sample can be swapped silently, reported and kept, or
    // both reported and swapped: Gone/kick.wav has no installed file to compare with, yet the
    // factory file of that name takes its place. A path headed by "Factory" or "Vorlake" counts as
    // a factory sample and is reported missing instead of being matched by name.
    const std::vector<Case> cases = {
        {"a factory sample of the tree", "Factory/Waves/saw.wav", "", false, "Factory/Waves/saw.wav"},
        {"a user sample with an identical namesake", "Mine/kick.wav", "", true, "Factory/Kits/kick.wav"},
        {"a namesake of another size", "Other/kick.wav",
         "Sample Other/kick.wav found but file not corresponding to the one in Factory for preset Sampled\n", false,
         "Other/kick.wav"},
        {"a user sample nowhere", "Mine/snare.wav",
         "User Sample in preset : Sampled not found in Factory : Mine/snare.wav\n", false, "Mine/snare.wav"},
        {"a factory sample nowhere", "Vorlake/gone.wav",
         "Missing Factory Sample : " + Installed("Vorlake/gone.wav").string() + " not existing for preset Sampled\n",
         false, "Vorlake/gone.wav"},
        // Backslashes only: the head is the whole path (a user sample), and
        // so is its file name here.
        {"a path with backslashes", "Factory\\Kits\\kick.wav",
         "User Sample in preset : Sampled not found in Factory : Factory\\Kits\\kick.wav\n", false,
         "Factory\\Kits\\kick.wav"},
        {"a user sample missing from the installed folder", "Gone/kick.wav",
         "Fail to find non Factory sample : " + Installed("Gone/kick.wav").string() + " for preset Sampled\n", true,
         "Factory/Kits/kick.wav"},
    };
    for (const Case& c : cases)
    {
        PresetData preset = Preset(c.osc);
        EXPECT_EQ(CheckFactorySamples(preset, changed, mFolders), c.report) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
        const ISamplesManager::AudioSample after = SampleOf(preset, "Osc SampleObject");
        EXPECT_EQ(after.mPath.View(), c.pathAfter) << c.what;
        // A rewritten slot gets folder index 0; an untouched one keeps the -1 it was built with.
        EXPECT_EQ(after.mFolderIndex, c.changed ? 0 : -1) << c.what;
    }
    EXPECT_TRUE(log.Contains("Found User sample in Factory for preset Sampled, changing path : Mine/kick.wav to "
                             "Factory/Kits/kick.wav"))
        << log.All();
}

TEST_F(FactorySamplesTest, EmptiesThePreviewAndCopiesInstalledFactorySamples)
{
    CLog::GetInstance()->SetCategoryLevel("sample", kLogNotice);
    LogCapture log;
    // One preset for two repairs: the preview slot holds a sample although it should be empty, and
    // the other slot names a factory file that the development tree lacks.
    PresetData preset = Preset("Factory/Deep/Sub/only-installed.wav", "Factory/Waves/saw.wav");
    bool changed = false;
    EXPECT_EQ(CheckFactorySamples(preset, changed, mFolders), "");
    EXPECT_TRUE(changed);
    const ISamplesManager::AudioSample preview = SampleOf(preset, "Preview SampleObject");
    // The preview slot is not erased: its key still exists and holds an empty sample, with length
    // 0 and folder index -1. Both repairs succeed, so the report stays empty.
    EXPECT_EQ(preview.mPath.mLength, 0);
    EXPECT_EQ(preview.mFolderIndex, -1);
    EXPECT_TRUE(log.Contains("Preview slot not empty for preset Sampled : removing Factory/Waves/saw.wav from slot."));
    // The sub-folders the tree lacked are made, the file copied.
    EXPECT_EQ(ReadBytes(Development("Factory/Deep/Sub/only-installed.wav")), "installed-bytes");
    EXPECT_TRUE(log.Contains("Copy Factory Sample : Factory/Deep/Sub/only-installed.wav from preset Sampled in "
                             "component kyv samples folder : "))
        << log.All();
}

TEST_F(FactorySamplesTest, StoredPathsNeverLeadCopiesOutOfTheSamplesFolder)
{
    // A decoy the unchecked copy would reach: installed/../../escaped.wav.
    WriteFile(mFolder / "installed/sample/escaped.wav", "outside");
    // The path begins with "Factory" and so looks like a factory sample, the kind that is copied
    // between the trees; its ".." steps have to be refused before any copy.
    PresetData preset = Preset("Factory/../../../../outside.wav");
    bool changed = false;
    const std::string report = CheckFactorySamples(preset, changed, mFolders);
    EXPECT_NE(report.find("Invalid sample path : Factory/../../../../outside.wav"), std::string::npos) << report;
    EXPECT_FALSE(changed);
    // Counted from the Factory folder of the development tree, the four ".." steps pass KYV V,
    // sample and data and end in dev/kyv, where a copy would land. The next line looks one level
    // deeper as well.
    EXPECT_FALSE(fs::exists(mFolder / "dev/kyv/outside.wav"));
    EXPECT_FALSE(fs::exists(mFolder / "dev/kyv/data/outside.wav"));
}

// A user's own file stored as a full path, or as a path that climbs out of
// the samples folder, is still a user sample: its factory namesake takes its
// place, and nothing outside either samples folder is read or written.
TEST_F(FactorySamplesTest, UserSamplesOutsideTheSamplesFolderFindTheirNamesake)
{
    WriteFile(mFolder / "mine/kick.wav", "user-bytes");
    const std::string full = (mFolder / "mine/kick.wav").string();
    // Seen from installed/sample/KYV V, three steps up reach the scratch folder, so this relative
    // path and the full one name the same file.
    const std::string climbing = "../../../mine/kick.wav";
    for (const std::string& path : {full, climbing})
    {
        PresetData preset = Preset(path);
        bool changed = false;
        // The user's file does exist, yet it is reported as not found: the check does not look
        // outside the samples folder. The message joins the installed folder and the stored path
        // as text, so even a full path appears behind that folder.
        EXPECT_EQ(CheckFactorySamples(preset, changed, mFolders),
                  "Fail to find non Factory sample : " + (mFolder / "installed/sample/KYV V/").string() + path +
                      " for preset Sampled\n")
            << path;
        EXPECT_TRUE(changed) << path;
        const ISamplesManager::AudioSample after = SampleOf(preset, "Osc SampleObject");
        EXPECT_EQ(after.mPath.View(), "Factory/Kits/kick.wav") << path;
        EXPECT_EQ(after.mFolderIndex, 0) << path;
    }
    // No namesake: the sample stays and is reported as the user's.
    const std::string other = (mFolder / "mine/snare.wav").string();
    PresetData preset = Preset(other);
    // Starting from true shows that an unmatched sample resets the flag.
    bool changed = true;
    EXPECT_EQ(CheckFactorySamples(preset, changed, mFolders),
              "User Sample in preset : Sampled not found in Factory : " + other + "\n");
    EXPECT_FALSE(changed);
    EXPECT_EQ(ReadBytes(mFolder / "mine/kick.wav"), "user-bytes");
}

// Links inside either samples folder that lead out of it: the copy neither
// writes through one (into a decoy beside the tree) nor reads through one.
TEST_F(FactorySamplesTest, LinksNeverLeadCopiesOutOfTheSamplesFolders)
{
    // This link sits in the development tree, where files are written: copying Linked/new.wav
    // through it would create a file in decoy-dev.
    fs::create_directories(mFolder / "decoy-dev");
    fs::create_directory_symlink(mFolder / "decoy-dev", Development("Factory/Linked"));
    WriteFile(Installed("Factory/Linked/new.wav"), "installed-bytes");
    WriteFile(mFolder / "decoy-installed/secret.wav", "outside");
    // This link sits in the installed tree, where files are read: following it would bring
    // secret.wav from outside into the development tree.
    fs::create_directory_symlink(mFolder / "decoy-installed", Installed("Factory/Out"));
    // The link's target does not exist, so an existence test that follows links says the file is
    // absent; a plain copy would then write through the link and create dangling.wav in the decoy
    // folder.
    fs::create_symlink(mFolder / "decoy-dev/dangling.wav", Development("Factory/Waves/dangling.wav"));
    WriteFile(Installed("Factory/Waves/dangling.wav"), "installed-bytes");
    for (const char* path : {"Factory/Linked/new.wav", "Factory/Out/secret.wav", "Factory/Waves/dangling.wav"})
    {
        PresetData preset = Preset(path);
        bool changed = true;
        const std::string report = CheckFactorySamples(preset, changed, mFolders);
        EXPECT_NE(report.find("Invalid sample path : " + std::string(path)), std::string::npos) << report;
        EXPECT_FALSE(changed) << path;
    }
    EXPECT_FALSE(fs::exists(mFolder / "decoy-dev/new.wav"));
    EXPECT_FALSE(fs::exists(mFolder / "decoy-dev/dangling.wav"));
    EXPECT_FALSE(fs::exists(Development("Factory/Out/secret.wav")));
    // A link that stays inside the folder is followed as before.
    fs::create_directory_symlink(Development("Factory/Waves"), Development("Factory/Alias"));
    WriteFile(Installed("Factory/Alias/tri.wav"), "tri-bytes");
    PresetData inside = Preset("Factory/Alias/tri.wav");
    bool changed = true;
    EXPECT_EQ(CheckFactorySamples(inside, changed, mFolders), "");
    EXPECT_EQ(ReadBytes(Development("Factory/Waves/tri.wav")), "tri-bytes");
}

TEST_F(FactorySamplesTest, NothingHappensWithoutADescriptionOrTree)
{
    PresetData preset = Preset("Mine/kick.wav", "Factory/Waves/saw.wav");
    const PresetData before = preset;
    bool changed = true;
    // This removes the sample tree but leaves the description, which lies under another folder of
    // the development root. The filled preview slot, emptied in the test above, must now stay as
    // it is.
    fs::remove_all(mFolder / "dev/kyv");
    EXPECT_EQ(CheckFactorySamples(preset, changed, mFolders), "");
    EXPECT_FALSE(changed);
    EXPECT_FALSE(preset.IsDifferentFrom(before));
}

// -- The parameter table ------------------------------------------------------------------------

TEST(ParameterCsv, DataValuesAndCells)
{
    sounddesigntest::ToolManager manager;
    struct Case
    {
        const char* name;
        std::string value;
        std::string text;
    };
    // Strings with zero bytes are built with an explicit length, since a plain literal would end
    // at the first zero. Sample data that cannot be decoded prints like an empty sample. For text,
    // a run of zero bytes inside becomes one space and those at either end go, so A, 0, 0, B, 0
    // prints as "A B". A tab still counts as text, whereas other unprintable bytes turn the whole
    // value into a hex dump.
    const std::vector<Case> cases = {
        {"__Mapped_Macro1_0", EncodeMappingValue(-1), "None"},
        {"__HW_Mapped__3", std::string("\x01\x00", 2), "None"},
        {"Macro2_Mapped_Id", EncodeMappingValue(2000005), "2000005"},
        {"Osc SampleObject", Sample("Factory/a.wav"), "AudioSample(\"Factory/a.wav\", 0, -1)"},
        {"Osc SampleObject", ISamplesManager::SerializeAudioSample({}), "AudioSample()"},
        {"Osc SampleObject", std::string("\x01\x02\x03", 3), "AudioSample()"},
        {"Blob", std::string("\x01\x41", 2), "(hexdump) 0141"},
        {"Blob", std::string("\xff\x00", 2), "(hexdump) ff00"},
        {"Label", std::string("A\0\0B\0", 5), "A B"},
        {"Label", std::string("\0\0A", 3), "A"},
        {"Label", "tab\there", "tab\there"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDataValue(manager, c.name, c.value), c.text) << c.name << " " << c.text;

    // A missing value gives an empty cell without quotes, while a value that is present but empty
    // prints as a pair of quotes, as the row for "Bright" below shows. The table can thus tell the
    // two apart.
    EXPECT_EQ(QuoteCsvCell(std::nullopt), "");
    EXPECT_EQ(QuoteCsvCell(std::string("say \"hi\", then\nleave")), "\"say \"\"hi\"\", then\nleave\"");
    // Names are quoted when they need it, for instance because of a comma; values are quoted in
    // every case here.
    EXPECT_EQ(QuoteCsvNameIfNeeded("Cutoff"), "Cutoff");
    EXPECT_EQ(QuoteCsvNameIfNeeded("Cut, off"), "\"Cut, off\"");
}

namespace
{
// A preset whose values are replaced by a single known one, so that the rows can be predicted. Its
// characteristics hold two entries with name and value, an empty entry, and "Bright" without a
// comma, which becomes a row with an empty value.
PresetData Single(const std::string& inName, float inCutoff)
{
    PresetData preset = MakePreset("Pads", inName, "A pad.");
    preset.mValues = {{"Cutoff", inCutoff}};
    preset.mId.mMetadata = {{"Characteristics", "Mood,Dark;Genre,Ambient;;Bright"}, {"Origin", "Lab"}};
    return preset;
}

// Builds a multi preset from two singles. The first is converted to slot 1 and the second placed
// in slot 2 before the name and pack of the whole are set, so the parts keep their own names: "M1"
// has the parts "M1 A" and "M1 B". Part 1 has the same cutoff in each multi; the caller varies
// that of part 2.
PresetData TwoPartMulti(const std::string& inName, float inPart2Cutoff)
{
    PresetData multi = Single(inName + " A", 0.1f);
    multi.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi);
    multi.ReplaceMeridoxSlotWithPluginSingle(Single(inName + " B", inPart2Cutoff), 2);
    multi.mId.mName = inName;
    multi.mId.mPack = "Multis";
    // Set after the conversion, so the key carries no slot prefix and belongs to the main table.
    multi.SetStringValue("MainOnly", "main");
    return multi;
}

std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::stringstream stream(inText);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, not parts of them: "Data Parameters" does not count as "Parameters", and a
// row with an extra cell does not match a shorter one.
bool HasLine(const std::string& inText, const std::string& inLine)
{
    const std::vector<std::string> lines = Lines(inText);
    return std::find(lines.begin(), lines.end(), inLine) != lines.end();
}
} // namespace

TEST(ParameterCsv, OnePresetListsEveryRow)
{
    sounddesigntest::ToolManager manager;
    // Values no descriptor explains are printed with six decimals.
    PresetData solo = Single("Solo", 0.5f);
    solo.mValues["Whole"] = 1.0f;
    // Too small for six decimals, so the table shows it as zero instead of switching to an
    // exponent.
    solo.mValues["Tiny"] = 1e-7f;
    const std::string csv = BuildSelectionCsv({solo}, false, manager);
    const std::vector<std::string> lines = Lines(csv);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Preset,\"Solo\"");
    for (const char* line :
         {"Bank,\"Pads\"", "Instrument,\"KYV\"", "Factory,\"No\"", "Mode,\"Single\"", "Mood,\"Dark\"",
          "Genre,\"Ambient\"", "Bright,\"\"", "Origin,\"Lab\"", "Cutoff,\"0.500000\"", "Whole,\"1.000000\"",
          "Tiny,\"0.000000\"", "Parameters", "Data Parameters"})
        EXPECT_TRUE(HasLine(csv, line)) << line << "\n" << csv;
    EXPECT_FALSE(HasLine(csv, "Modified Parameters"));
}

TEST(ParameterCsv, ComparisonsOfTwoAndOfThree)
{
    sounddesigntest::ToolManager manager;
    PresetData first = Single("First", 0.5f);
    PresetData second = Single("Second", 0.5f);
    second.SetStringValue("X", "only here");
    const std::string two = BuildSelectionCsv({first, second}, true, manager);
    // The empty second cell says that First has no X; Second's value follows in the third cell.
    EXPECT_TRUE(HasLine(two, "X,,\"only here\"")) << two;
    EXPECT_TRUE(HasLine(two, "Added Data Parameters")) << two;
    EXPECT_FALSE(HasLine(two, "Cutoff,\"0.500000\",\"0.500000\"")) << "uniform rows go: " << two;

    PresetData third = Single("Third", 0.25f);
    const std::string three = BuildSelectionCsv({first, second, third}, true, manager);
    EXPECT_TRUE(HasLine(three, "Parameters")) << three;
    EXPECT_FALSE(HasLine(three, "Added Parameters")) << three;
    // One differing preset is enough to keep the row, and the equal values of the other two are
    // then printed as well.
    EXPECT_TRUE(HasLine(three, "Cutoff,\"0.500000\",\"0.500000\",\"0.250000\"")) << three;
    // Third has no X either, but the row ends after Second's value: missing cells at the end of a
    // row are left out, not padded with commas.
    EXPECT_TRUE(HasLine(three, "X,,\"only here\"")) << three;
}

TEST(ParameterCsv, MultiPresetsGetATablePerPart)
{
    sounddesigntest::ToolManager manager;
    const std::string csv = BuildSelectionCsv({TwoPartMulti("M1", 0.2f), TwoPartMulti("M2", 0.3f)}, false, manager);
    const std::vector<std::string> lines = Lines(csv);
    // The checks below index the first four lines, so a shorter table has to stop the test here.
    ASSERT_GE(lines.size(), 4u) << csv;
    EXPECT_EQ(lines[0], "Preset,\"M1\",\"M2\"");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "----------------");
    EXPECT_EQ(lines[3], "Meridox Preset,\"M1\",\"M2\"");
    EXPECT_TRUE(HasLine(csv, "Part 1 Preset,\"M1 A\",\"M2 A\"")) << csv;
    EXPECT_TRUE(HasLine(csv, "Part 2 Preset,\"M1 B\",\"M2 B\"")) << csv;
    // One separator stands before each of the three tables: the main one and one for each part.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "----------------"), 3);
    // Part keys lose their prefix; the main table keeps only unprefixed keys.
    EXPECT_TRUE(HasLine(csv, "Cutoff,\"0.200000\",\"0.300000\"")) << csv;
    EXPECT_TRUE(HasLine(csv, "MainOnly,\"main\",\"main\"")) << csv;
    EXPECT_EQ(csv.find("_Slot1_"), std::string::npos) << csv;
}

TEST(ParameterCsv, MixedSelectionsKeepAColumnPerPreset)
{
    sounddesigntest::ToolManager manager;
    const std::string csv = BuildSelectionCsv({Single("Plain", 0.5f), TwoPartMulti("Multi", 0.3f)}, false, manager);
    // The single preset adds nothing to the main and part 2 tables: an empty name keeps the columns.
    EXPECT_TRUE(HasLine(csv, "Meridox Preset,\"\",\"Multi\"")) << csv;
    // A single preset is treated as part 1 and shares that table with the first part of the multi.
    EXPECT_TRUE(HasLine(csv, "Part 1 Preset,\"Plain\",\"Multi A\"")) << csv;
    EXPECT_TRUE(HasLine(csv, "Part 2 Preset,\"\",\"Multi B\"")) << csv;
    EXPECT_TRUE(HasLine(csv, "MainOnly,,\"main\"")) << csv;
}

// -- The comments file ------------------------------------------------------------------------------

TEST(CommentsFile, LinesSplitAtTheFirstSeparator)
{
    struct Case
    {
        const char* line;
        bool split;
        const char* path;
        const char* comment;
    };
    // The first comma or semicolon splits the line, whichever comes first; later ones belong to
    // the comment. Surrounding quotes are removed as a pair, so a lone quote stays and two quotes
    // give an empty comment. Without quotes the comment is kept as written, leading space
    // included.
    const Case cases[] = {
        {"KYV V/User/Pads/Warm,\"Soft, airy\"", true, "KYV V/User/Pads/Warm", "Soft, airy"},
        {"KYV V/User/Pads/Warm;\"a;b,c\"", true, "KYV V/User/Pads/Warm", "a;b,c"},
        {"Pads, Warm,comment", true, "Pads", " Warm,comment"},
        {"p,\"", true, "p", "\""},
        {"p,\"\"", true, "p", ""},
        {"no separator", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases)
    {
        const std::optional<CommentLine> line = SplitCommentLine(c.line);
        ASSERT_EQ(line.has_value(), c.split) << c.line;
        if (line)
        {
            EXPECT_EQ(line->mPath, c.path) << c.line;
            EXPECT_EQ(line->mComment, c.comment) << c.line;
        }
    }
    // The carriage return goes and an empty line in the middle is kept as an empty entry, but the
    // final line break adds none. Empty text gives no lines at all.
    EXPECT_EQ(SplitCommentFileLines("a,1\r\n\nb,2\n"), (std::vector<std::string>{"a,1", "", "b,2"}));
    EXPECT_EQ(SplitCommentFileLines(""), std::vector<std::string>{});
}

TEST(CommentsFile, PathsStayInsideTheRoot)
{
    const fs::path root = "/library/presets";
    EXPECT_EQ(ResolveInsideRoot(root, "KYV V/User/Pads/Warm"), root / "KYV V/User/Pads/Warm");
    // The result comes back in normal form: a ".." that stays below the root is folded away, not
    // refused.
    EXPECT_EQ(ResolveInsideRoot(root, "KYV V/../KYV V/User/x"), root / "KYV V/User/x");
    // Besides paths that climb out and absolute ones, paths that end at the root itself are
    // refused: "", "." and "a/..".
    for (const char* outside : {"../../x", "KYV V/../../x", "/etc/passwd", "", ".", "a/.."})
        EXPECT_FALSE(ResolveInsideRoot(root, outside).has_value()) << outside;
    // Separators of either kind are refused, and so is "CON", a device name reserved by Windows.
    for (const char* name : {"../evil", "a/b", "a\\b", "..", "", " x", "CON"})
        EXPECT_FALSE(IsAcceptedPresetName(name)) << name;
    EXPECT_TRUE(IsAcceptedPresetName("Warm Pad (2)"));
}

// The same through links: a path is inside when its real path is inside the
// root's real path (reached here through a link of its own).
TEST(CommentsFile, LinksInsideTheRootMustStayInside)
{
    const fs::path folder = Scratch("comment_links");
    const fs::path root = folder / "presets";
    WriteFile(root / "KYV V/User/Warm", "preset");
    WriteFile(folder / "decoy/Warm", "decoy");
    fs::create_directory_symlink(folder / "decoy", root / "KYV V/Out");
    fs::create_directory_symlink(root / "KYV V/User", root / "KYV V/Alias");
    fs::create_symlink(folder / "decoy/missing", root / "KYV V/Dangling");
    fs::create_symlink(folder / "decoy/Warm", root / "KYV V/User/Linked");
    // Through this link the root's spelling differs from its real path. If the target alone were
    // resolved and compared with the root as spelled, every path below it would look as if it lay
    // outside.
    fs::create_directory_symlink(root, folder / "root-link");
    struct Case
    {
        const char* path;
        bool inside;
    };
    // Files that do not exist yet are judged by the part of the path that does: User/New is
    // accepted, Out/New/x refused because Out already leads away. A dangling link is refused too,
    // since writing to it would create its target outside.
    const std::vector<Case> cases = {
        {"KYV V/User/Warm", true},   {"KYV V/Alias/Warm", true},   {"KYV V/User/New", true},
        {"KYV V/Out/Warm", false},   {"KYV V/Out/New/x", false},   {"KYV V/Dangling", false},
        {"KYV V/Dangling/x", false}, {"KYV V/User/Linked", false}, {"KYV V/Alias/../Out/Warm", false},
    };
    for (const fs::path& base : {root, folder / "root-link"})
        for (const Case& c : cases)
        {
            const std::optional<fs::path> resolved = ResolveInsideRoot(base, c.path);
            EXPECT_EQ(resolved.has_value(), c.inside) << base << " " << c.path;
            if (resolved)
            {
                // The path is returned as it was asked for: Alias/Warm keeps the link's name even
                // though the decision was made on the real path.
                EXPECT_EQ(*resolved, base / c.path) << c.path;
            }
        }
    fs::remove_all(folder);
}

// The comments import: links inside the root are the user's, followed as the
// root is: a linked
// bank folder, whatever it points at, stays a path inside the root; only
// ".." and absolute paths lead out (the root is also reached through a link).
TEST(CommentsFile, TheImportFollowsLinksInsideTheRootAsTheRootIs)
{
    const fs::path folder = Scratch("comment_links");
    const fs::path root = folder / "presets";
    WriteFile(root / "KYV V/User/Warm", "preset");
    WriteFile(folder / "elsewhere/Warm", "linked bank");
    fs::create_directory_symlink(folder / "elsewhere", root / "KYV V/Linked");
    fs::create_symlink(folder / "elsewhere/missing", root / "KYV V/Dangling");
    fs::create_directory_symlink(root, folder / "root-link");
    struct Case
    {
        const char* path;
        const char* resolved; // null: refused
    };
    // Here ".." is resolved on the text before any link is followed: Linked/../User/Warm becomes
    // User/Warm, although the real parent of the linked folder is the scratch folder. In the last
    // case the first two steps cancel Linked and KYV V, and the third leaves the root.
    const std::vector<Case> cases = {
        {"KYV V/User/Warm", "KYV V/User/Warm"},           {"KYV V/Linked/Warm", "KYV V/Linked/Warm"},
        {"KYV V/Linked/New/x", "KYV V/Linked/New/x"},     {"KYV V/Dangling", "KYV V/Dangling"},
        {"KYV V/Linked/../User/Warm", "KYV V/User/Warm"}, {"KYV V/Linked/../../../x", nullptr},
    };
    for (const fs::path& base : {root, folder / "root-link"})
        for (const Case& c : cases)
        {
            const std::optional<fs::path> resolved = ResolveLexicallyInsideRoot(base, c.path);
            ASSERT_EQ(resolved.has_value(), c.resolved != nullptr) << base << " " << c.path;
            if (resolved)
            {
                EXPECT_EQ(*resolved, base / c.resolved) << c.path;
            }
        }
    fs::remove_all(folder);
}

// -- The import tasks --------------------------------------------------------------------------------

class ImportTaskTest : public ::testing::Test
{
protected:
    // Sets up a library with a controller on top. The manager gets its preset browser and pack
    // folder before the controller is built on it, and the controller gets the scratch sample
    // folders before a task runs.
    ImportTaskTest() : mFolder(Scratch("tasks"))
    {
        fs::create_directories(mFolder / "packs");
        auto browser = std::make_unique<Vorlake::WrapperLib::PresetBrowserController>(
            PresetPathToUtf8(mFolder / "db.db3"), std::vector<std::string>{"KYV V"});
        mManager.SetPresetBrowserController(std::move(browser));
        mManager.SetPackImagesFolder(mFolder / "packs");
        mController = std::make_unique<SoundDesignerModeController>(&mManager, 25, fs::path());
        auto folders = std::make_shared<SampleCheckFolders>();
        folders->mDevelopmentRoot = (mFolder / "dev").string();
        folders->mInstalledBase = (mFolder / "installed").string();
        mController->SetSampleCheckFolders(folders);
        WriteFile(
            mFolder / "dev/jucevorlakelib/data/resources/samples/SamplesParameters.xml",
            R"(<rootnode><samplesmanager value="KYV"><sample param="Osc SampleObject"/></samplesmanager></rootnode>)");
        WriteFile(mFolder / "dev/kyv/data/sample/KYV V/Factory/kick.wav", "kick");
        // Same name as the factory kick in the development tree but another size, so the check
        // finds a file of that name that it must not use.
        WriteFile(mFolder / "installed/sample/KYV V/Mine/kick.wav", "a kick of another size");
    }
    ~ImportTaskTest() override
    {
        // The controller holds a pointer to the manager, so it goes first; after that the folder
        // can be deleted.
        mController.reset();
        fs::remove_all(mFolder);
    }
    // Writes presets into a bank file for the import to read. A failed export fails the test, but
    // the assertion leaves this helper alone and not the calling test.
    void Bank(const std::string& inFile, std::vector<PresetData> inPresets)
    {
        ASSERT_TRUE(Export(mFolder / inFile, inPresets, ExportFilesCallback()).first);
    }
    // File and target pack are set before the task starts because the task takes no arguments. The
    // status is read as soon as RunTask returns, so with false the task must be finished by then.
    std::pair<std::string, int> ImportFactory(const std::string& inFile, const std::string& inPack)
    {
        mController->SetImportFile(PresetPathToUtf8(mFolder / inFile));
        mController->SetImportBank(inPack);
        mController->RunTask([this]() { mController->ImportAsFactory(); }, false);
        return mController->GetStatus();
    }

    // Declared first, so JUCE is set up before the other members are built and shut down after
    // they are gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mFolder;
    sounddesigntest::ToolManager mManager;
    std::unique_ptr<SoundDesignerModeController> mController;
};

TEST_F(ImportTaskTest, AnUnmatchedSampleEndsTheFactoryImportWithTheWarning)
{
    PresetData sampled = MakePreset("Bank", "Sampled", "A sampled pad.");
    sampled.SetStringValue("Osc SampleObject", Sample("Mine/kick.wav"));
    Bank("sampled.bank", {sampled, MakePreset("Bank", "Plain", "A plain pad.")});
    EXPECT_EQ(ImportFactory("sampled.bank", "Drums"),
              (std::pair<std::string, int>{"Samples not found in imported presets, please check the logs",
                                           StatusKind::Warning}));
    PresetData written;
    // The warning does not hold back the import: the preset is written under the pack given to the
    // import, "Drums", and not under "Bank" from the file.
    ASSERT_TRUE(PresetData::ReadPresetFile(mFolder / "KYV V/Factory/Drums/Sampled", written, 0));
    EXPECT_TRUE(written.mId.mFactory);
    EXPECT_EQ(written.mId.mPack, "Drums");
    EXPECT_EQ(SampleOf(written, "Osc SampleObject").mPath.View(), "Mine/kick.wav") << "the slot keeps its sample";
    // Progress reaches the end even when the task finishes with a warning.
    EXPECT_DOUBLE_EQ(mController->GetProgress(), 1.0);
}

TEST_F(ImportTaskTest, ADescriptionThatCannotBeReadEndsTheTaskWithAnError)
{
    // Emptying the file makes the description reader throw. The task has to turn that into an
    // error status instead of letting it escape, and no preset may be written.
    WriteFile(mFolder / "dev/jucevorlakelib/data/resources/samples/SamplesParameters.xml", "");
    Bank("one.bank", {MakePreset("Bank", "Plain", "A plain pad.")});
    const auto [text, kind] = ImportFactory("one.bank", "Drums");
    EXPECT_EQ(kind, StatusKind::Error);
    EXPECT_NE(text.find("Node (rootnode) required not defined"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(mFolder / "KYV V/Factory/Drums/Plain"));
}

TEST_F(ImportTaskTest, TheDefaultImportReplacesTheTemplate)
{
    PresetData preset = MakePreset("Bank", "Starter", "A starting point.");
    Bank("one.bank", {preset});
    mController->SetImportFile(PresetPathToUtf8(mFolder / "one.bank"));
    // The second run finds the Default made by the first and must replace it with the same success
    // message.
    for (int run = 0; run < 2; ++run)
    {
        mController->RunTask([this]() { mController->ImportAsDefault(); }, false);
        EXPECT_EQ(mController->GetStatus().first, "Successfully imported as Default preset");
    }
    PresetData written;
    ASSERT_TRUE(PresetData::ReadPresetFile(mFolder / "KYV V/Factory/Factory/Default", written, 0));
    EXPECT_EQ(written.mId.mName, "Default");
    // The import gives the preset a new name and type and clears its subtype and characteristics,
    // while the sound itself, its values, must be the same as in the bank.
    EXPECT_EQ(written.mId.mType, "Template");
    EXPECT_TRUE(written.mId.mSubtype.empty());
    EXPECT_TRUE(written.mId.mCharacteristics.empty());
    EXPECT_EQ(written.mId.mMetadata.count("Characteristics"), 0u);
    EXPECT_TRUE(written.mId.mFactory);
    EXPECT_FALSE(written.mId.mFavorite);
    EXPECT_EQ(written.mValues.Read(), preset.mValues.Read());
}

// One readable preset beside an entry that is no preset: the Default is not
// made, the status names the refused entry (where it used to claim the bank
// held several presets), and the Default made before stays as it was.
TEST_F(ImportTaskTest, ARefusedEntryMakesNoDefaultAndIsNamed)
{
    Bank("one.bank", {MakePreset("Bank", "Starter", "A starting point.")});
    mController->SetImportFile(PresetPathToUtf8(mFolder / "one.bank"));
    mController->RunTask([this]() { mController->ImportAsDefault(); }, false);
    ASSERT_EQ(mController->GetStatus().first, "Successfully imported as Default preset");
    const fs::path defaultFile = mFolder / "KYV V/Factory/Factory/Default";
    // Taken as raw bytes, so that even a rewrite with equivalent content but other bytes would be
    // noticed at the end.
    const std::string before = ReadBytes(defaultFile);

    Bank("broken.bank", {MakePreset("Bank", "Other", "Another start.")});
    // A bank is a zip archive, so a bad entry can be added to a good bank: the archive is read,
    // given one file that is no preset, and written back under the same name.
    Vorlake::zip::ZipFile zip;
    zip.ReadArchive(mFolder / "broken.bank");
    ASSERT_TRUE(zip.AddFile("KYV V/User/Bank/Broken", "not a preset at all"));
    zip.WriteArchive(mFolder / "broken.bank");
    mController->SetImportFile(PresetPathToUtf8(mFolder / "broken.bank"));
    mController->RunTask([this]() { mController->ImportAsDefault(); }, false);
    const auto [text, kind] = mController->GetStatus();
    EXPECT_EQ(kind, StatusKind::Error);
    // rfind with position 0 can match at the start alone, so this checks that the status begins
    // with the text.
    EXPECT_EQ(text.rfind("Could not import the presets ", 0), 0u) << text;
    EXPECT_NE(text.find("Broken"), std::string::npos) << text;
    EXPECT_EQ(ReadBytes(defaultFile), before);
}

TEST_F(ImportTaskTest, ABankOfTwoStillReachesTheDatabaseButMakesNoDefault)
{
    Bank("two.bank", {MakePreset("Bank", "One", "The first."), MakePreset("Bank", "Two", "The second.")});
    mController->SetImportFile(PresetPathToUtf8(mFolder / "two.bank"));
    mController->RunTask([this]() { mController->ImportAsDefault(); }, false);
    EXPECT_EQ(mController->GetStatus(),
              (std::pair<std::string, int>{"Should have only one preset", StatusKind::Error}));
    PresetBrowserModel* model = mManager.GetPresetBrowserController().GetUsableModel();
    // GetUsableModel returns a pointer, so it is checked before the query uses it.
    ASSERT_NE(model, nullptr);
    // Both presets are in the database although the status is an error: the check for a single
    // preset stops the making of the Default, not the import of the bank.
    EXPECT_EQ(model->GetDatabase().executeInt("SELECT count(*) FROM Preset_Id WHERE name IN ('One', 'Two')", {}), 2);
    EXPECT_FALSE(fs::exists(mFolder / "KYV V/Factory/Factory/Default"));
}
