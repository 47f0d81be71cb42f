// Finding and reading the default preset of a bank in a presets folder made by
// the test.
#include "../basictools/XmlTestSupport.h"
#include "Preset/PresetArchive.h"
#include "VST3/DefaultPreset.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::PresetData;
namespace fs = std::filesystem;

namespace
{

// Tests of this fixture share no files: each gets a folder carrying its own name, and reaches it
// through mRoot and the relative paths given to the helpers.
class DefaultPresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = fs::path(KYV_OUTPUT_DIR) / "default_preset" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Nothing is cleaned up after a test, so its files can be looked at afterwards. They have
        // to go here instead: a featured list or preset left by an earlier run would change what
        // the lookup finds.
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "KYV V");
    }

    // Binary mode keeps the text byte for byte. The temporary stream closes at the end of its
    // statement, so the file is complete before the code under test opens it.
    void WriteText(const fs::path& inRelative, const std::string& inText)
    {
        fs::create_directories((mRoot / inRelative).parent_path());
        std::ofstream(mRoot / inRelative, std::ios::binary) << inText;
    }
    // Writes a real archive, so the loading tests can read it back. The stream closes when the
    // method returns, which must come before any lookup or load of the file.
    void WritePreset(const fs::path& inRelative, const std::string& inName)
    {
        PresetData preset;
        preset.mId.mName = inName;
        preset.mId.mPack = "Factory";
        preset.mId.mInstrumentId = 25;
        preset.mValues["Volume"] = 0.75f;
        fs::create_directories((mRoot / inRelative).parent_path());
        std::ofstream file(mRoot / inRelative, std::ios::binary);
        Vorlake::JuceVorlakeLib::WritePresetDataToStream(file, preset);
    }
    // Each call replaces the whole list, so a test can change it midway. An empty argument gives a
    // well-formed list without items, which is not the same case as a missing file.
    void WriteFeatured(const std::string& inItems)
    {
        WriteText("KYV V/presets.featured.xml", "<?xml version=\"1.0\"?>\n<rootnode>" + inItems + "</rootnode>\n");
    }
    // Gives the path found, or an empty string when nothing fits. Featured and factory hits are
    // relative to mRoot, which is why the tests can compare them with literals.
    std::string Find(const std::string& inBank, const std::string& inTitle = "KYV V")
    {
        return FindDefaultPresetPath(inTitle, mRoot.string(), kFeaturedPresetsFileName, inBank);
    }

    fs::path mRoot;
};

} // namespace

TEST_F(DefaultPresetTest, FeaturedItemsInDocumentOrder)
{
    // The order carries the test. The first item belongs to another product and the second has a
    // single part, so with no bank asked the third one wins. For "Mono", the item of the other
    // product is passed over as well and Bass One beats Bass Two by coming first.
    WriteFeatured("<item path=\"Other Synth/Mono/A\"/>"
                  "<item path=\"KYV V\"/>"
                  "<item path=\"KYV V/Stereo/Wide Pad\"/>"
                  "<item path=\"KYV V/Mono/Bass One\"/>"
                  "<item path=\"KYV V/Mono/Bass Two\"/>");
    struct Case
    {
        const char* mBank;
        const char* mExpected;
    };
    const Case cases[] = {
        // Any item of the product (two parts or more) when no bank is asked.
        {"", "KYV V/Stereo/Wide Pad"},
        {"Mono", "KYV V/Mono/Bass One"},
        {"Stereo", "KYV V/Stereo/Wide Pad"},
        // No featured item and no factory folder of the bank.
        {"MonoToStereo", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.mBank), c.mExpected) << "bank " << c.mBank;
    // An empty title matches no item, although the list has two for this bank.
    EXPECT_EQ(Find("Mono", ""), "");
}

TEST_F(DefaultPresetTest, FactoryFolderWhenNoFeaturedItemFits)
{
    // The list is readable but has nothing for "Stereo", which is what sends the lookup on to the
    // factory folder.
    WriteFeatured("<item path=\"KYV V/Mono/Bass One\"/>");
    // A name starting with a dot must not be taken for a preset. It would sort before "Wide Pad",
    // so a lookup that simply took the first name would return it.
    WriteText("KYV V/Factory/Stereo/.hidden", "x");
    WritePreset("KYV V/Factory/Stereo/Wide Pad", "Wide Pad");
    EXPECT_EQ(Find("Stereo"), "KYV V/Factory/Stereo/Wide Pad");
    // The empty bank looks in the "Factory" bank folder.
    WritePreset("KYV V/Factory/Factory/Init", "Init");
    WriteFeatured("");
    EXPECT_EQ(Find(""), "KYV V/Factory/Factory/Init");
}

TEST_F(DefaultPresetTest, MissingOrBrokenFeaturedFileGivesNothing)
{
    // This preset would be found if the featured list were readable and empty, as the test above
    // shows. An empty result here therefore means that the lookup stopped at the featured file.
    WritePreset("KYV V/Factory/Factory/Init", "Init");
    EXPECT_EQ(Find(""), "") << "no featured file";
    WriteText("KYV V/presets.featured.xml", "<rootnode><item path=");
    EXPECT_EQ(Find(""), "") << "unparsable featured file";
    // An item without its required path makes the file unreadable, even
    // with a fitting item after it.
    WriteFeatured("<item/><item path=\"KYV V/Mono/Bass One\"/>");
    EXPECT_EQ(Find(""), "") << "item without path";
}

TEST_F(DefaultPresetTest, LoadingResolvesRelativePathsUnderTheRoot)
{
    WritePreset("KYV V/Mono/Bass One", "Bass One");
    PresetData preset;
    // The same relative form that the lookup returns must be loadable, given the root it was found
    // under.
    ASSERT_TRUE(LoadDefaultPresetFile("KYV V/Mono/Bass One", mRoot.string(), preset));
    EXPECT_EQ(preset.mId.mName, "Bass One");
    EXPECT_FLOAT_EQ(preset.mValues.at("Volume"), 0.75f);

    PresetData absolute;
    // A path that already holds the root needs none, so the root is left empty here.
    EXPECT_TRUE(LoadDefaultPresetFile((mRoot / "KYV V/Mono/Bass One").string(), "", absolute));
    EXPECT_EQ(absolute.mId.mName, "Bass One");
}

TEST_F(DefaultPresetTest, FailuresLeaveThePresetAsItWas)
{
    // The text begins like an archive, then breaks off inside a string: 5 characters are announced
    // and 3 follow. The file thus opens well and fails while being read.
    WriteText("KYV V/Mono/Broken", "22 serialization::archive 10 0 7 0 7 5 Bro");
    struct Case
    {
        const char* mLabel;
        std::string mPath;
        std::string mLine;
        // Whether the log entry must also name the paths. With an empty path there is none to
        // name.
        bool mPaths;
    };
    const Case cases[] = {
        {"empty path", "", "Load default preset failed - init preset path empty", false},
        {"missing file", "KYV V/Mono/Missing", "Load preset failed [File not found] ", true},
        {"broken file", "KYV V/Mono/Broken", "Read preset failed : ", true},
    };
    for (const Case& c : cases)
    {
        // One capture for each case, so that a line logged by an earlier case can't satisfy a
        // later one.
        xmltest::LogCapture log;
        PresetData preset;
        // A marker that a failed load must not overwrite, not even with a half-read preset.
        preset.mId.mName = "Kept";
        EXPECT_FALSE(LoadDefaultPresetFile(c.mPath, mRoot.string(), preset)) << c.mLabel;
        EXPECT_EQ(preset.mId.mName, "Kept") << c.mLabel;
        // The failure and the paths it concerns are one log entry.
        const std::vector<std::string> lines = log.Lines();
        // The expected text is searched inside the line because an entry may go on after it, for
        // instance with the reason of a read error.
        const auto entry = std::find_if(lines.begin(), lines.end(), [&](const std::string& inLine) {
            return inLine.find(c.mLine) != std::string::npos;
        });
        // Must be an ASSERT: the iterator is dereferenced below.
        ASSERT_NE(entry, lines.end()) << c.mLabel << "\n" << log.All();
        if (c.mPaths)
        {
            // The match ends at "path = ", so the resolved path itself, which depends on the
            // output folder, is left unchecked.
            EXPECT_NE(entry->find("\n[LOG] ## initPresetPath = " + c.mPath + "\n[LOG] ## path = "), std::string::npos)
                << *entry;
        }
    }
}

TEST_F(DefaultPresetTest, TheUsersPreferenceFileComesFirst)
{
    WriteFeatured("<item path=\"KYV V/Mono/Bass One\"/>");
    WritePreset("KYV V/Mono/Bass One", "Bass One");
    // The preference file lives beside the resources folder.
    fs::create_directories(mRoot / "resources");
    // The preference file is looked for in "tmp" next to this folder, so it has to lie under mRoot
    // too. The setting is made on a shared instance and outlasts this test; the preference file is
    // removed below.
    Vorlake::Resources::GetInstance()->SetResourcesFolder((mRoot / "resources").string());
    WritePreset("tmp/defaultpreset.pref", "Chosen");

    const std::string path = Find("Mono");
    // Unlike a featured item, the preference comes back with its root in front. Comparing as paths
    // rather than strings leaves the separators out of it.
    EXPECT_EQ(fs::path(path), mRoot / "tmp/defaultpreset.pref");
    PresetData preset;
    ASSERT_TRUE(LoadDefaultPresetFile(path, mRoot.string(), preset));
    EXPECT_EQ(preset.mId.mName, "Chosen");

    // With the file gone the same question gets the featured item again, so the preference must be
    // looked up anew at each call.
    fs::remove(mRoot / "tmp/defaultpreset.pref");
    EXPECT_EQ(Find("Mono"), "KYV V/Mono/Bass One");
}

// A converter finds each part of a multi-part preset under the names its keys
// carry, and the part's own id; a part the preset lacks gets a default id.
TEST(PresetConversionContextTest, EachPartIsNamedAsItsKeysAre)
{
    PresetData preset;
    preset.mId.mName = "Main";
    // Two slots make parts 1 and 2; part 0 is the preset itself. Part n takes its id from
    // mSlotIds[n - 1].
    preset.mSlotIds.resize(2);
    preset.mSlotIds[0].mName = "Lead";
    preset.mSlotIds[1].mName = "Pad";
    InstrumentParamDescArray* view = InstrumentParamDescArray::GetInstance();
    // Registers the id that Build looks up below. The array is a shared instance, so the entry
    // stays in it.
    view->Add(4242);

    struct Case
    {
        std::uint32_t part;
        const char* prefix;
        const char* label;
        const char* id;
    };
    // Part 2 reads mSlotIds[1], "Pad". Part 3 would need mSlotIds[2], which doesn't exist: it
    // still gets its prefix and label, but an id with an empty name.
    for (const Case& c : {Case{0, "", "", "Main"}, Case{1, "_Slot1_", "Part 1", "Lead"},
                          Case{2, "_Slot2_", "Part 2", "Pad"}, Case{3, "_Slot3_", "Part 3", ""}})
    {
        SCOPED_TRACE(c.part);
        PresetConversionContext context;
        PresetSlotNames::Build(context, view, c.part, preset, 4242);
        // The context points at the caller's preset instead of holding a copy, so the preset has
        // to outlive it.
        EXPECT_EQ(context.mPreset, &preset);
        EXPECT_EQ(context.mPart, c.part);
        EXPECT_EQ(context.mNamePrefix, c.prefix);
        EXPECT_EQ(context.mLabel, c.label);
        EXPECT_EQ(context.mPartId.mName, c.id);
        EXPECT_EQ(context.mDescriptors, view->Find(4242));
        EXPECT_NE(context.mDescriptors, nullptr);
    }
    // The shared converter changes nothing.
    PresetConversionContext context;
    // This id was not registered, so the descriptors stay null while Build still completes. The
    // converter below must cope with that.
    PresetSlotNames::Build(context, view, 1, preset, 99999);
    EXPECT_EQ(context.mDescriptors, nullptr);
    // A copy taken before the conversion, because the context reaches the preset itself and a
    // change would show there.
    const PresetData before = preset;
    EXPECT_FALSE(VersionnedPresetConverter::GetShared().ConvertPreset(context));
    EXPECT_FALSE(preset.IsDifferentFrom(before));
}
