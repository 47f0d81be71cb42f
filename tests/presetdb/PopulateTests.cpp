// The population of the preset database from the preset folders beside it:
// new, changed, removed and unreadable files, the batches of rows, the update
// counter other instances follow, the descriptions, the default tag files, and
// kyv-presetdb populate as a user runs it.
#include "presetdb_support.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "basictools/Resources.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/MessageLoopWaits.h"
#include "Json/JsonData.h"
#include "Json/TagFile.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetBrowserController;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;

namespace
{
const fs::path kFixtures = fs::path(KYV_SOURCE_DIR) / "tests" / "fixtures" / "presetdb";

class PopulateTest : public PresetDbTest
{
protected:
    void TearDown() override
    {
        CLog::GetInstance()->SetCategoryLevel("preset", kLogWarning);
        PresetDbTest::TearDown();
    }
    // A preset file as the preset manager writes it, dated an hour ago so
    // that a touch gives it a new stamp.
    fs::path WritePreset(const fs::path& inTop, const std::string& inBank, const std::string& inName,
                         const std::string& inType = "Keys", const std::string& inDesigner = "Ann")
    {
        PresetData preset(PresetDataId(inBank, inName, inType, inDesigner));
        preset.mId.mInstrumentId = 25;
        const fs::path file = mFolder / inTop / "User" / inBank / inName;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(PresetData::WritePresetFile(file, preset));
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
        return file;
    }
    // One foreground pass as the plug-in's start-up runs it.
    void Pass(bool inExisted = true)
    {
        PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
        controller.SetDatabaseExisted(inExisted);
        controller.Initialize(true, false, false);
        mChanged = controller.IsDatabaseChanged();
        mDamaged = controller.GetDamagedFileMessages();
    }
    std::string Value(const std::string& inSql)
    {
        Database database(File().string());
        return database.executeText(inSql);
    }
    std::vector<std::string> Query(const std::string& inSql)
    {
        Database database(File().string());
        return Rows(database, inSql);
    }
    std::string Counter() { return Value("SELECT value FROM Status WHERE name = 'UpdateCounter'"); }
    // The counter as it reads after n more steps.
    static std::string Stepped(const std::string& inCounter, unsigned inSteps = 1)
    {
        return std::to_string(std::stoull(inCounter) + inSteps);
    }

    const juce::ScopedJuceInitialiser_GUI mJuce;
    bool mChanged = false;
    // The damaged files the last pass reported.
    std::vector<std::string> mDamaged;
};

std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::istringstream stream(inText);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string Field(const std::string& inOut, const std::string& inName)
{
    for (const std::string& line : Lines(inOut))
        if (line.rfind(inName + " ", 0) == 0)
            return line.substr(inName.size() + 1);
    return "<none>";
}
} // namespace

TEST_F(PopulateTest, SixtySixNewPresetsAreWrittenInBatchesOfThirtyThree)
{
    for (int i = 0; i < 66; ++i)
        WritePreset("KYV V", "Sixty Six", "Preset " + std::to_string(100 + i));
    const RunResult first = RunTool(mFolder, {"--verbose", "populate", mFolder.string(), "--foreground"});
    ASSERT_EQ(first.mExitCode, 0) << first.mErr;
    EXPECT_EQ(Field(first.mOut, "rows"), "66");
    EXPECT_EQ(Field(first.mOut, "DBUpdate"), "0");
    // The statement log: a commit after the 33rd and after the 66th row.
    std::vector<int> commitsAfter;
    int rows = 0;
    for (const std::string& line : Lines(first.mErr))
    {
        if (line.find("INSERT OR REPLACE INTO Preset_Id") != std::string::npos)
            ++rows;
        else if (line.find("[execute] COMMIT") != std::string::npos && rows > 0 &&
                 (commitsAfter.empty() || commitsAfter.back() != rows))
            commitsAfter.push_back(rows);
    }
    ASSERT_GE(commitsAfter.size(), 2u) << first.mErr;
    EXPECT_EQ(commitsAfter[0], 33);
    EXPECT_EQ(commitsAfter[1], 66);

    const std::vector<std::string> stamps = Query("SELECT file_path, time_last_save FROM Preset_Id ORDER BY key_id");
    const std::string counter = Counter();
    const RunResult second = RunTool(mFolder, {"populate", mFolder.string(), "--foreground"});
    ASSERT_EQ(second.mExitCode, 0) << second.mErr;
    EXPECT_EQ(Field(second.mOut, "rows"), "66");
    EXPECT_EQ(Query("SELECT file_path, time_last_save FROM Preset_Id ORDER BY key_id"), stamps);
    // Only the look for missing files steps it; no scan found a change.
    EXPECT_EQ(Counter(), Stepped(counter)) << "a pass over unchanged folders steps the counter once";
    EXPECT_EQ(Field(second.mOut, "changed"), "0");
}

// Another instance copying the factory bank into place goes through a dot
// folder beside it: a pass that meets the copy half-way lists none of it.
TEST_F(PopulateTest, ACopyInProgressBesideTheBanksIsNotListed)
{
    const fs::path kept = WritePreset("KYV V", "Mine", "Kept");
    const fs::path staging = mFolder / "KYV V" / ".Factory.new-4242-1" / "Factory";
    fs::create_directories(staging);
    fs::copy_file(kept, staging / "Copied");
    Pass(false);
    EXPECT_EQ(Query("SELECT file_path FROM Preset_Id"), std::vector<std::string>{kept.string()});
}

TEST_F(PopulateTest, ChangedRemovedAndSkippedFiles)
{
    const fs::path touched = WritePreset("KYV V", "Mine", "Touched");
    WritePreset("KYV V", "Mine", "Steady");
    const fs::path removed = WritePreset("KYV V", "Mine", "Removed", "Keys", "Solo Designer");
    WritePreset("Other Product", "Theirs", "Beside");
    // Never scanned: hidden files and the folders that hold no presets.
    WritePreset("KYV V", "Mine", ".x");
    for (const char* top : {"tmp", "Shared", "FactoryEdit"})
        WritePreset(top, "Bank", std::string("In ") + top);
    // A file directly in a level-1 folder is no preset of a bank.
    fs::copy_file(touched, mFolder / "KYV V" / "User" / "Loose");

    Pass(false);
    EXPECT_EQ(Query("SELECT name FROM Preset_Id ORDER BY name"),
              (std::vector<std::string>{"Beside", "Removed", "Steady", "Touched"}));
    const std::string counterAfterFirst = Counter();
    const auto stampOf = [this](const std::string& inName) {
        return Value("SELECT time_last_save FROM Preset_Id WHERE name = '" + inName + "'");
    };
    const std::string steady = stampOf("Steady");
    const std::string touchedBefore = stampOf("Touched");
    const std::string touchedKey = Value("SELECT key_id FROM Preset_Id WHERE name = 'Touched'");

    fs::last_write_time(touched, fs::file_time_type::clock::now());
    fs::remove(removed);
    Pass();
    EXPECT_NE(stampOf("Touched"), touchedBefore);
    EXPECT_EQ(Value("SELECT key_id FROM Preset_Id WHERE name = 'Touched'"), touchedKey) << "an update keeps the key";
    EXPECT_EQ(stampOf("Steady"), steady);
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE name = 'Removed'"), "0");
    EXPECT_EQ(Value("SELECT count(*) FROM Sound_Designers WHERE name = 'Solo Designer'"), "0")
        << "the designer row goes with its last preset";
    EXPECT_NE(Counter(), counterAfterFirst);
    EXPECT_TRUE(mChanged);

    // A row whose stamp was lost is read again and stamped.
    {
        Database database(File().string());
        ASSERT_EQ(database.execute("UPDATE Preset_Id SET time_last_save = '' WHERE name = 'Steady'"), 0);
    }
    const std::string counterBefore = Counter();
    Pass();
    EXPECT_EQ(stampOf("Steady"), steady);
    EXPECT_NE(Counter(), counterBefore);

    const std::string quiet = Counter();
    Pass();
    EXPECT_EQ(Counter(), Stepped(quiet));
    EXPECT_FALSE(mChanged);
    EXPECT_EQ(Value("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
}

// When the last presets of a bank go, a factory bank keeps its row (the bank
// lists show it), a user bank loses it; the type, characteristic and designer
// rows only those presets used go with them, those still used stay.
TEST_F(PopulateTest, AnEmptiedFactoryBankStaysAndOrphanCatalogueRowsGo)
{
    const auto write = [this](const std::string& inLevel, const std::string& inBank, const std::string& inName,
                              const std::string& inType, const std::string& inStyle) {
        PresetData preset(PresetDataId(inBank, inName, inType, inName + " Designer"));
        preset.mId.mInstrumentId = 25;
        preset.mId.mFactory = inLevel == "Factory";
        preset.mId.mCharacteristics["Styles"] = {inStyle};
        const fs::path file = mFolder / "KYV V" / inLevel / inBank / inName;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(PresetData::WritePresetFile(file, preset));
        return file;
    };
    const fs::path factory = write("Factory", "Old Factory", "Lonely", "Lonely Type", "Lonely Style");
    const fs::path user = write("User", "Old User", "Alone", "Alone Type", "Alone Style");
    write("User", "Kept", "Staying", "Keys", "Bright");
    Pass(false);
    ASSERT_EQ(Value("SELECT factory FROM Packs WHERE name = 'Old Factory'"), "1");
    ASSERT_EQ(Value("SELECT COUNT(*) FROM Characteristics WHERE name IN ('Lonely Style', 'Alone Style')"), "2");

    fs::remove(factory);
    fs::remove(user);
    Pass();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id WHERE name IN ('Lonely', 'Alone')"), "0");
    EXPECT_EQ(Query("SELECT name FROM Packs WHERE name LIKE 'Old %' ORDER BY name"),
              (std::vector<std::string>{"Old Factory"}))
        << "the emptied factory bank stays, the user bank goes";
    for (const auto& [table, names] :
         {std::pair<std::string, std::string>{"Characteristics", "'Lonely Style', 'Alone Style'"},
          {"Types_V2", "'Lonely Type', 'Alone Type'"},
          {"Sound_Designers", "'Lonely Designer', 'Alone Designer'"}})
    {
        SCOPED_TRACE(table);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM " + table + " WHERE name IN (" + names + ")"), "0") << "orphans left";
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key NOT IN (SELECT key_id FROM "
                    "Preset_Id)"),
              "0");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Characteristics WHERE name = 'Bright'"), "1") << "a used row went";
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Types_V2 WHERE name = 'Keys'"), "1") << "a used row went";
}

TEST_F(PopulateTest, AFileThatIsNoPresetIsSkippedAndThePassCompletes)
{
    WritePreset("KYV V", "Mine", "Good");
    fs::copy_file(kFixtures / "not-a-preset", mFolder / "KYV V" / "User" / "Mine" / "Broken");
    CLog::GetInstance()->SetCategoryLevel("preset", kLogError);
    DatabaseLog log(kLogError);
    Pass();
    EXPECT_EQ(Query("SELECT name FROM Preset_Id"), std::vector<std::string>{"Good"});
    EXPECT_EQ(Value("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
    EXPECT_TRUE(fs::exists(mFolder / "Shared" / "Tags" / "Gray.json")) << "the pass ran to its end";
}

TEST_F(PopulateTest, DescriptionsTagsAndRenamedTypes)
{
    WritePreset("KYV V", "Mine", "Nameless", "Lead", "");
    Pass();
    {
        // Left by older versions: a non-default tag and an old type name.
        Database database(File().string());
        ASSERT_EQ(database.execute("INSERT INTO Tags_V2 (name, display_name, idx) VALUES ('Mood', 'Mood', 9)"), 0);
        ASSERT_EQ(database.execute("INSERT INTO Types_V2 (name) VALUES ('Synth Lead')"), 0);
    }
    Vorlake::Resources::GetInstance()->SetResourcesFolder(kFixtures.string());
    Pass();
    EXPECT_EQ(Value("SELECT sd.name FROM Preset_Id pi INNER JOIN Sound_Designers sd ON sd.key_id = "
                    "pi.sound_designer"),
              "Nameless")
        << "a preset without designer is credited to its file name";
    EXPECT_EQ(Value("SELECT count(*) FROM Descriptions"), "3");
    EXPECT_EQ(Value("SELECT description FROM Descriptions WHERE name = 'Warm'"), "Soft highs, full lows.");
    EXPECT_EQ(Value("SELECT count(*) FROM Tags_V2 WHERE name = 'Mood'"), "0");
    EXPECT_EQ(Value("SELECT count(*) FROM Types_V2 WHERE name = 'Synth Lead'"), "0");
    EXPECT_EQ(Value("SELECT count(*) FROM Types_V2 WHERE name = 'Lead'"), "1");

    // The seven tag files, and the lock of each beside it (taken by its saves).
    std::set<std::string> files;
    std::set<std::string> locks;
    for (const auto& entry : fs::directory_iterator(mFolder / "Shared" / "Tags"))
    {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".lock")
            locks.insert(entry.path().stem().string());
        else
            files.insert(name);
    }
    EXPECT_EQ(files, (std::set<std::string>{"Blue.json", "Gray.json", "Green.json", "Orange.json", "Purple.json",
                                            "Red.json", "Yellow.json"}));
    EXPECT_EQ(locks, files);
    EXPECT_EQ(Slurp(mFolder / "Shared" / "Tags" / "Red.json"),
              R"({"color":"E41D1D","display_name":"Red","idx":0,"name":"Red","presets":[],"show_in_menu":true,)"
              R"("version":1})");

    // An item without its name: this pass's descriptions roll back, the error is logged.
    {
        Database database(File().string());
        ASSERT_EQ(database.execute("DELETE FROM Descriptions"), 0);
    }
    Vorlake::Resources::GetInstance()->SetResourcesFolder((kFixtures / "broken").string());
    DatabaseLog log(kLogError);
    Pass();
    EXPECT_EQ(Value("SELECT count(*) FROM Descriptions"), "0");
    EXPECT_TRUE(log.Has("Attribute (name) required not defined")) << log.All();
    // A pass that an error ended is not marked done: the next start populates.
    EXPECT_EQ(Value("SELECT count(*) FROM Status WHERE name = 'DBUpdate'"), "0");
    Vorlake::Resources::GetInstance()->SetResourcesFolder({});
}

// Descriptions read into a database that already holds some: a stored name
// is updated (each item in turn), a new one inserted (the first of two
// wins), quotes are kept, and a file far longer than one statement's bound
// values is stored whole.
TEST_F(PopulateTest, DescriptionsUpdateStoredNamesAndInsertEveryNewOne)
{
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.Initialize(true, false, false);
    {
        Database database(File().string());
        ASSERT_EQ(database.execute("INSERT INTO Descriptions (table_display_name, name, description) VALUES "
                                   "('Types', 'Bass', 'old')"),
                  0);
    }
    const auto write = [this](const std::string& inItems) {
        const fs::path file = mFolder / "descriptions.xml";
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n"
                            << inItems << "<other name=\"x\"/>\n</rootnode>\n";
        return file.string();
    };
    ASSERT_TRUE(
        controller.ImportDescriptions(write(R"(<item table_display_name="Types" name="Bass" description="first"/>
                 <item table_display_name="Types" name="Bass" description="second"/>
                 <item table_display_name="Types" name="Pad" description="wide"/>
                 <item table_display_name="Types" name="Pad" description="narrow"/>
                 <item table_display_name="Styles" name="Rock'n'Roll" description="It's loud"/>
)")));
    struct Case
    {
        const char* mTable;
        const char* mName;
        const char* mDescription;
    };
    for (const Case& c :
         {Case{"Types", "Bass", "second"}, Case{"Types", "Pad", "wide"}, Case{"Styles", "Rock'n'Roll", "It's loud"}})
    {
        Database database(File().string());
        EXPECT_EQ(database.executeText("SELECT description FROM Descriptions WHERE table_display_name = ? AND name = ?",
                                       {std::string(c.mTable), std::string(c.mName)}),
                  c.mDescription)
            << c.mTable << " / " << c.mName;
    }
    EXPECT_EQ(Value("SELECT count(*) FROM Descriptions"), "3");

    // More new rows than a statement of this library takes bound values for
    // (a library built with the smallest limit takes 333 rows).
    constexpr int kItems = 84000;
    std::string items;
    for (int i = 0; i < kItems; ++i)
        items += "<item table_display_name=\"Banks\" name=\"B" + std::to_string(i) + "\" description=\"d" +
                 std::to_string(i) + "\"/>\n";
    ASSERT_TRUE(controller.ImportDescriptions(write(items)));
    EXPECT_EQ(Value("SELECT count(*) FROM Descriptions WHERE table_display_name = 'Banks'"), std::to_string(kItems));
    EXPECT_EQ(Value("SELECT description FROM Descriptions WHERE name = 'B83999'"), "d83999");
    EXPECT_EQ(Value("SELECT count(*) FROM Descriptions"), std::to_string(kItems + 3)) << "the earlier rows stay";

    EXPECT_FALSE(controller.ImportDescriptions((mFolder / "absent.xml").string()));

    // Without a resources folder the file is the current directory's.
    Vorlake::Resources::GetInstance()->SetResourcesFolder({});
    write(R"(<item table_display_name="Types" name="Here" description="current"/>)");
    const fs::path before = fs::current_path();
    fs::current_path(mFolder);
    const bool imported = controller.ImportDescriptions();
    fs::current_path(before);
    EXPECT_TRUE(imported);
    EXPECT_EQ(Value("SELECT description FROM Descriptions WHERE name = 'Here'"), "current");
}

TEST_F(PopulateTest, TagFilesKeepTheirLinksAndLoseVanishedPresets)
{
    const fs::path kept = WritePreset("KYV V", "Mine", "Kept");
    const fs::path gone = WritePreset("KYV V", "Mine", "Gone");
    Pass();
    const auto relative = [this](const fs::path& inPath) { return fs::relative(inPath, mFolder).generic_string(); };
    {
        // The user tagged both presets red, then deleted one.
        std::ofstream out(mFolder / "Shared" / "Tags" / "Red.json", std::ios::trunc);
        out << R"({"version":1,"idx":0,"name":"Red","display_name":"Hot","color":"000000","show_in_menu":true,)"
            << R"("presets":[{"name":"Kept","path":")" << relative(kept) << R"(","date_added":"1700000000"},)"
            << R"({"name":"Gone","path":")" << relative(gone) << R"(","date_added":"1700000001"}]})";
        // A file of another name is never read nor written.
        std::ofstream other(mFolder / "Shared" / "Tags" / "Mood.json", std::ios::trunc);
        other << R"({"name":"../../escape","presets":[]})";
    }
    fs::remove(gone);
    Pass();
    EXPECT_EQ(Query("SELECT pi.name, t.display_name, t.color FROM Preset_Tags_V2 pt INNER JOIN Preset_Id pi ON "
                    "pi.key_id = pt.preset_key INNER JOIN Tags_V2 t ON t.key_id = pt.tag_key"),
              std::vector<std::string>{"Kept|Hot|E41D1D"});
    const std::string red = Slurp(mFolder / "Shared" / "Tags" / "Red.json");
    EXPECT_NE(red.find("\"Kept\""), std::string::npos);
    EXPECT_EQ(red.find("\"Gone\""), std::string::npos);
    EXPECT_FALSE(fs::exists(mFolder / "Shared" / "Tags" / "Red.json.tmp"));
    EXPECT_FALSE(fs::exists(mFolder / "escape.json"));
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    EXPECT_THROW(Vorlake::JuceVorlakeLib::TagFile("Mood", controller), std::exception);
}

TEST_F(PopulateTest, ADamagedTagFileKeepsEveryMembershipThatReads)
{
    std::vector<fs::path> presets;
    for (const char* name : {"One", "Two", "Three"})
        presets.push_back(WritePreset("KYV V", "Mine", name));
    Pass();
    const auto entry = [this](const fs::path& inPreset, const std::string& inName) {
        return R"({"name":")" + inName + R"(","path":"/)" + fs::relative(inPreset, mFolder).generic_string() +
               R"(","date_added":1700000000})";
    };
    const std::string head =
        R"({"version":1,"idx":0,"name":"Red","display_name":"Hot","color":"E41D1D","show_in_menu":true,"presets":[)";
    struct Case
    {
        const char* mLabel;
        std::string mText;
        std::vector<std::string> mKept;
    };
    const Case cases[] = {
        {"a trailing comma",
         head + entry(presets[0], "One") + "," + entry(presets[1], "Two") + "," + entry(presets[2], "Three") + ",]}",
         {"One", "Three", "Two"}},
        {"a byte that is no UTF-8 in a name",
         head + entry(presets[0], "One") + "," + entry(presets[1], "T\xffwo") + "," + entry(presets[2], "Three") + "]}",
         {"One", "Three", "Two"}},
        {"an entry that is no object",
         head + entry(presets[0], "One") + ",{\"name\":\"Two\",\"path\":17}," + entry(presets[2], "Three") + "]}",
         {"One", "Three"}},
        {"a file cut off in its last entry",
         head + entry(presets[0], "One") + "," + entry(presets[1], "Two") + "," +
             entry(presets[2], "Three").substr(0, 20),
         {"One", "Two"}},
    };
    const fs::path tags = mFolder / "Shared" / "Tags";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLabel);
        for (const auto& file : fs::directory_iterator(tags))
            if (file.path().filename().string().rfind("Red.json.broken-", 0) == 0)
                fs::remove(file.path());
        const std::string& text = test.mText;
        {
            std::ofstream out(tags / "Red.json", std::ios::binary | std::ios::trunc);
            out << text;
        }
        DatabaseLog log(kLogError);
        Pass();
        EXPECT_EQ(Query("SELECT pi.name FROM Preset_Tags_V2 pt INNER JOIN Preset_Id pi ON pi.key_id = pt.preset_key "
                        "INNER JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = 'Red' ORDER BY pi.name"),
                  test.mKept);
        // The damaged file is kept byte for byte beside the one rewritten
        // from what was read, and the user is told which file it was.
        std::vector<fs::path> kept;
        for (const auto& file : fs::directory_iterator(tags))
            if (file.path().filename().string().rfind("Red.json.broken-", 0) == 0)
                kept.push_back(file.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(Slurp(kept[0]), text);
        Vorlake::JuceVorlakeLib::JsonData::Tag rewritten;
        std::string error;
        ASSERT_TRUE(Vorlake::JuceVorlakeLib::JsonData::FromJsonText(Slurp(tags / "Red.json"), rewritten, error))
            << error;
        EXPECT_EQ(rewritten.presets.size(), test.mKept.size());
        EXPECT_EQ(rewritten.display_name, "Hot");
        ASSERT_EQ(mDamaged.size(), 1u);
        EXPECT_NE(mDamaged[0].find((tags / "Red.json").string()), std::string::npos) << mDamaged[0];
        EXPECT_NE(mDamaged[0].find(kept[0].string()), std::string::npos) << mDamaged[0];
        EXPECT_TRUE(log.Has("[JSON] The tag file " + (tags / "Red.json").string() + " is damaged")) << log.All();
        // Read again, the rewritten file is whole: nothing more is kept aside.
        Pass();
        EXPECT_TRUE(mDamaged.empty());
    }
}

// A tag file larger than 32 MB was refused as damaged: every member left the
// library and the message said none was lost. Here 50 MB: three presets of
// the library, the first, the middle and the last entry, among some 380,000
// entries naming presets that are gone. It reads like any other: the three
// stay tagged, nothing is kept aside as damaged, and only the gone entries
// leave the file.
TEST_F(PopulateTest, ATagFileOfFiftyMegabytesKeepsItsMembers)
{
    std::vector<fs::path> presets;
    for (const char* name : {"One", "Two", "Three"})
        presets.push_back(WritePreset("KYV V", "Mine", name));
    Pass();
    const auto entry = [](const std::string& inPath) {
        return R"({"name":")" + fs::path(inPath).filename().string() + R"(","path":")" + inPath +
               R"(","date_added":1700000000})";
    };
    const auto member = [this, &entry](const fs::path& inPreset) {
        return entry("/" + fs::relative(inPreset, mFolder).generic_string());
    };
    std::string text =
        R"({"version":1,"idx":0,"name":"Red","display_name":"Hot","color":"E41D1D","show_in_menu":true,"presets":[)" +
        member(presets[0]);
    constexpr std::size_t kSize = 50u << 20;
    for (int gone = 0; text.size() < kSize; ++gone)
    {
        text += "," + entry("/KYV V/User/Gone/Preset " + std::to_string(gone));
        if (gone == 190000)
            text += "," + member(presets[1]);
    }
    text += "," + member(presets[2]) + "]}";
    const fs::path tags = mFolder / "Shared" / "Tags";
    {
        std::ofstream out(tags / "Red.json", std::ios::binary | std::ios::trunc);
        out << text;
    }
    Pass();
    EXPECT_EQ(Query("SELECT pi.name FROM Preset_Tags_V2 pt INNER JOIN Preset_Id pi ON pi.key_id = pt.preset_key "
                    "INNER JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = 'Red' ORDER BY pi.name"),
              (std::vector<std::string>{"One", "Three", "Two"}));
    EXPECT_TRUE(mDamaged.empty()) << mDamaged.front();
    for (const auto& file : fs::directory_iterator(tags))
        EXPECT_EQ(file.path().filename().string().find(".broken-"), std::string::npos) << file.path();
    Vorlake::JuceVorlakeLib::JsonData::Tag rewritten;
    std::string error;
    ASSERT_TRUE(Vorlake::JuceVorlakeLib::JsonData::FromJsonText(Slurp(tags / "Red.json"), rewritten, error)) << error;
    ASSERT_EQ(rewritten.presets.size(), 3u);
    EXPECT_EQ(rewritten.presets[1].name, "Two");
    EXPECT_EQ(rewritten.display_name, "Hot");
}

// A tag file naming many presets that are gone wrote one log line for each
// (100,000 lines for as many): one line says how many, with the first few.
TEST_F(PopulateTest, TheGoneMembersOfATagFileTakeOneLogLine)
{
    const fs::path kept = WritePreset("KYV V", "Mine", "Kept");
    Pass();
    std::string text =
        R"({"version":1,"idx":0,"name":"Red","display_name":"Red","color":"E41D1D","show_in_menu":true,"presets":[)";
    for (int gone = 0; gone < 1000; ++gone)
        text += R"({"name":"Gone","path":"/KYV V/User/Gone/Preset )" + std::to_string(gone) +
                R"(","date_added":1700000000},)";
    text += R"({"name":"Kept","path":"/)" + fs::relative(kept, mFolder).generic_string() +
            R"(","date_added":1700000000}]})";
    {
        std::ofstream out(mFolder / "Shared" / "Tags" / "Red.json", std::ios::binary | std::ios::trunc);
        out << text;
    }
    DatabaseLog log(kLogError);
    Pass();
    EXPECT_EQ(Query("SELECT pi.name FROM Preset_Tags_V2 pt INNER JOIN Preset_Id pi ON pi.key_id = pt.preset_key"),
              std::vector<std::string>{"Kept"});
    EXPECT_EQ(log.Count("/KYV V/User/Gone/"), 1) << log.Recent().size() << " lines";
    EXPECT_EQ(log.Count("1000 "), 1) << log.All().substr(0, 2000);
    EXPECT_EQ(log.Count("/KYV V/User/Gone/Preset 0"), 1);
    EXPECT_EQ(log.Count("[TagFile::CheckPresets] Couldn't find preset key or file : /KYV V/User/Gone/Preset 0, "), 1)
        << log.All().substr(0, 2000);
}

TEST_F(PopulateTest, TheToolStopsAfterAFewRowsAndReleasesTheFile)
{
    for (int i = 0; i < 40; ++i)
        WritePreset("KYV V", "Forty", "Preset " + std::to_string(i));
    for (int i = 0; i < 5; ++i)
        WritePreset("Later Product", "Bank", "Later " + std::to_string(i));
    const RunResult run = RunTool(mFolder, {"populate", mFolder.string(), "--abort-after", "10"});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(Field(run.mOut, "background"), "0");
    // Stopped early: the file is released without being marked done.
    EXPECT_EQ(Field(run.mOut, "DBUpdate"), "");
    EXPECT_NE(Field(run.mOut, "UpdateCounter"), "<none>");
    // The batch under way is finished, the folders after it are left.
    EXPECT_EQ(Field(run.mOut, "rows"), "33");

    // The next start, moments later and in the background, populates the
    // rest at once: it does not take the stopped pass for a finished one.
    const RunResult next = RunTool(mFolder, {"populate", mFolder.string()});
    ASSERT_EQ(next.mExitCode, 0) << next.mErr;
    EXPECT_EQ(Field(next.mOut, "decision"), "populated");
    EXPECT_EQ(Field(next.mOut, "rows"), "45");
    EXPECT_EQ(Field(next.mOut, "DBUpdate"), "0");
    // Once done, a start moments later leaves the fresh file alone.
    const RunResult fresh = RunTool(mFolder, {"populate", mFolder.string()});
    EXPECT_EQ(Field(fresh.mOut, "decision"), "other");
    EXPECT_EQ(Field(fresh.mOut, "rows"), "45");
}

// Starts a few seconds apart (a host scanning, a user reopening) leave a pass
// that has just ended alone, and keep its time: the first start ten seconds
// after that pass populates, with the presets added since.
TEST_F(PopulateTest, StartsMomentsApartKeepTheEndedPassesTimeAndOneTenSecondsOnPopulates)
{
    for (int i = 0; i < 3; ++i)
        WritePreset("KYV V", "Series", "Preset " + std::to_string(i));
    const RunResult first = RunTool(mFolder, {"populate", mFolder.string()});
    ASSERT_EQ(first.mExitCode, 0) << first.mErr;
    ASSERT_EQ(Field(first.mOut, "decision"), "populated");
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // The pass ended eight seconds ago; a preset arrives after it.
    const long long ended = now() - 8;
    {
        Database database(File().string());
        ASSERT_EQ(database.execute("UPDATE Status SET timestamp = ? WHERE name = 'DBUpdate'", {std::to_string(ended)}),
                  0);
    }
    WritePreset("KYV V", "Series", "Added Later");
    const std::string stamp = "SELECT value || ' ' || timestamp FROM Status WHERE name = 'DBUpdate'";
    for (int start = 0; start < 2; ++start)
    {
        const RunResult early = RunTool(mFolder, {"populate", mFolder.string()});
        ASSERT_EQ(early.mExitCode, 0) << early.mErr;
        EXPECT_EQ(Field(early.mOut, "decision"), "other");
        EXPECT_EQ(Field(early.mOut, "rows"), "3");
        EXPECT_EQ(Value(stamp), "0 " + std::to_string(ended)) << "a start that left the file alone re-dated the pass";
    }
    std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::seconds(ended + 11)));
    const RunResult later = RunTool(mFolder, {"populate", mFolder.string()});
    ASSERT_EQ(later.mExitCode, 0) << later.mErr;
    EXPECT_EQ(Field(later.mOut, "decision"), "populated");
    EXPECT_EQ(Field(later.mOut, "rows"), "4");
}

TEST_F(PopulateTest, AnInstanceFollowsTheCounterOfAnotherWithinTenSeconds)
{
    WritePreset("KYV V", "Mine", "First");
    Pass();
    {
        // Released long ago: this start populates in the background.
        Database database(File().string());
        ASSERT_EQ(database.execute("UPDATE Status SET timestamp = 1 WHERE name = 'DBUpdate'"), 0);
    }
    DatabaseLog log(kLogNotice);
    PresetBrowserController follower(File().string(), nullptr, {"KYV V"});
    follower.Initialize(true, true, false);
    ASSERT_EQ(follower.GetClaimDecision(), PresetBrowserController::ClaimDecision::Background);
    const auto pump = [](int inMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMs);
        while (std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    };
    // The pass of a sanitizer build or a loaded machine may take longer.
    for (int waited = 0; follower.HasPopulateTask() && waited < 20000; waited += 500)
        pump(500);
    ASSERT_FALSE(follower.HasPopulateTask()) << "the timer collected the pass";
    const char* refresh = "the preset database changed, the browser refreshes";
    EXPECT_EQ(log.Count(refresh), 0) << "its own pass is no change of another instance";

    // Another instance writes a row and steps the counter.
    WritePreset("KYV V", "Mine", "Second");
    Pass();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return log.Count(refresh) >= 1; })) << log.All();
    EXPECT_EQ(log.Count(refresh), 1) << log.All();
    pump(5500);
    EXPECT_EQ(log.Count(refresh), 1) << "an unchanged counter refreshes nothing";
}

TEST_F(PopulateTest, PresetsOfLegacyPlaylistFoldersAreHiddenRowsOfTheirSongs)
{
    WritePreset("KYV V", "Mine", "Visible");
    const fs::path entry = mFolder / "KYV V" / "Playlists" / "Live" / "Opening" / "Entry 1";
    fs::create_directories(entry);
    fs::copy_file(WritePreset("KYV V", "Scratch", "Stage Pad"), entry / "Stage Pad");
    fs::remove_all(mFolder / "KYV V" / "User" / "Scratch");

    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.Initialize(true, false, false);
    EXPECT_EQ(Query("SELECT name, hide_in_browser FROM Preset_Id ORDER BY name"),
              (std::vector<std::string>{"Stage Pad|1", "Visible|0"}));
    const auto& playlists = controller.GetLegacyPlaylists();
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(playlists[0].mName, "Live");
    ASSERT_EQ(playlists[0].mSongs.size(), 1u);
    EXPECT_EQ(playlists[0].mSongs[0].mName, "Opening");
    ASSERT_EQ(playlists[0].mSongs[0].mEntries.size(), 1u);
    EXPECT_EQ(playlists[0].mSongs[0].mEntries[0].first, "Entry 1");
    EXPECT_EQ(fs::path(playlists[0].mSongs[0].mEntries[0].second).filename(), "Stage Pad");
}

TEST_F(PopulateTest, AFailedBatchIsLoggedWithItsFolderAndThePassIsNotMarkedDone)
{
    WritePreset("KYV V", "Mine", "Fine");
    Pass();
    {
        // Every new row of this bank is refused by the file.
        Database database(File().string());
        ASSERT_EQ(database.execute("CREATE TRIGGER refuse BEFORE INSERT ON Preset_Id WHEN NEW.name LIKE 'Refused%' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  0);
    }
    WritePreset("KYV V", "Mine", "Refused 1");
    WritePreset("KYV V", "Mine", "Refused 2");
    const std::string counter = Counter();
    DatabaseLog log(kLogError);
    Pass();
    EXPECT_TRUE(log.Has("a batch of 2 rows of " + (mFolder / "KYV V").string() + " was written with 2 failed rows"))
        << log.All();
    // The scan found new presets: the missing-files step and the factory
    // folder's scan each step the counter, and the lists are refreshed.
    EXPECT_EQ(Counter(), Stepped(counter, 2));
    EXPECT_TRUE(mChanged);
    // Not marked done: the next start populates again (a pass whose rows all
    // met another instance's lock left an empty catalogue that no start
    // within the next seconds looked at).
    EXPECT_TRUE(log.Has("the population of " + File().string() +
                        " could not write 2 preset rows: the catalogue is populated again at the next start"))
        << log.All();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Status WHERE name = 'DBUpdate'"), "0");
}

TEST_F(PopulateTest, OnlyRowsOfFilesKnownToBeGoneAreDropped)
{
    WritePreset("KYV V", "Mine", "Here");
    Pass();
    {
        // Two rows whose files the pass cannot find: one is gone, the other
        // cannot be checked (its name is too long for the system).
        Database database(File().string());
        const std::string gone = (mFolder / "KYV V" / "User" / "Mine" / "Gone").string();
        const std::string unreadable = (mFolder / "KYV V" / "User" / "Mine" / std::string(300, 'x')).string();
        for (const std::string& path : {gone, unreadable})
            ASSERT_EQ(database.execute("INSERT INTO Preset_Id (name, type_v2, subtype_v2, instrument_key, "
                                       "sound_designer, pack, instrument_variation_key_id, file_path, time_last_save) "
                                       "SELECT ?, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
                                       "instrument_variation_key_id, ?, '1' FROM Preset_Id WHERE name = 'Here'",
                                       {fs::path(path).filename().string().substr(0, 8), path}),
                      0)
                << database.executeText("SELECT sql FROM sqlite_master WHERE name = 'Preset_Id'");
    }
    Pass();
    EXPECT_EQ(Query("SELECT name FROM Preset_Id ORDER BY name"), (std::vector<std::string>{"Here", "xxxxxxxx"}));
}

// Rows left untyped by older versions are read again from their files after
// the scans; a file that no longer reads as a preset keeps its row as it was
// instead of taking an empty identity. Opening a preset stamps its row only.
TEST_F(PopulateTest, UntypedRowsAreReadAgainAndOpeningAPresetStampsItsRow)
{
    const fs::path readable = WritePreset("KYV V", "Mine", "Readable", "Keys", "Ann");
    const fs::path damaged = WritePreset("KYV V", "Mine", "Damaged", "Pad", "Bea");
    Pass();
    const std::string typeOfKeys = Value("SELECT key_id FROM Types_V2 WHERE name = 'Keys'");
    ASSERT_FALSE(typeOfKeys.empty());
    {
        Database database(File().string());
        ASSERT_EQ(database.execute("UPDATE Preset_Id SET type_v2 = 0"), 0);
        ASSERT_EQ(database.execute("UPDATE Preset_Id SET favorite = 1 WHERE name = 'Damaged'"), 0);
    }
    const std::string kRow = "SELECT name || '|' || pack || '|' || sound_designer || '|' || instrument_key || '|' || "
                             "favorite FROM Preset_Id WHERE name = 'Damaged'";
    const std::string before = Value(kRow);
    // The same stamp as stored: the scan does not open it, only the repair does.
    const auto stamp = fs::last_write_time(damaged);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << "no preset";
    fs::last_write_time(damaged, stamp);
    Pass();
    EXPECT_EQ(Value("SELECT type_v2 FROM Preset_Id WHERE name = 'Readable'"), typeOfKeys);
    EXPECT_EQ(Value("SELECT type_v2 FROM Preset_Id WHERE name = 'Damaged'"), "0");
    EXPECT_EQ(Value(kRow), before) << "the like and the instrument of an unreadable file's row stay";

    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.Initialize(true, false, false);
    const std::uint64_t start = static_cast<std::uint64_t>(std::time(nullptr));
    controller.UpdateTimeLastOpen(readable.string());
    const std::string opened = Value("SELECT time_last_open FROM Preset_Id WHERE name = 'Readable'");
    ASSERT_FALSE(opened.empty());
    EXPECT_GE(std::stoull(opened), start);
    EXPECT_EQ(Value("SELECT time_last_open FROM Preset_Id WHERE name = 'Damaged'"), "0");
    // A path without a row changes nothing.
    controller.UpdateTimeLastOpen((mFolder / "KYV V" / "User" / "Mine" / "Nowhere").string());
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE time_last_open <> '0'"), "1");
}

// A tag file's index must be a number that fits 32 bits: a huge one is
// refused (converting it was undefined), a fraction is dropped, true and
// false count as 1 and 0, a text is refused.
// The factory presets of an instrument whose folder name changed are marked
// by one condition over the renames, in the order of the older names.
TEST_F(PopulateTest, TheRenamedInstrumentsConditionMarksTheirFactoryPresets)
{
    EXPECT_EQ(PresetBrowserController::BuildRenamedInstrumentCondition({}, {}), "");
    const std::string current = Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(25, true);
    const std::string condition = PresetBrowserController::BuildRenamedInstrumentCondition(
        {{"Old Name", current}, {"Aardvark", "No Such Instrument"}}, {{25, {"Alpha", "Beta"}}});
    EXPECT_EQ(condition, "(instrument_key=0 AND pack IN(SELECT key_id FROM Packs p WHERE p.name IN ()) AND "
                         "file_path LIKE \"%preset/Aardvark/Factory/%\")  OR (instrument_key=25 AND pack IN(SELECT "
                         "key_id FROM Packs p WHERE p.name IN (\"Alpha\",\"Beta\")) AND file_path LIKE "
                         "\"%preset/Old Name/Factory/%\") ");

    WritePreset("KYV V", "Mine", "Moved", "Keys", "Ann");
    WritePreset("KYV V", "Mine", "Stays", "Keys", "Ann");
    Pass();
    Database database(File().string());
    ASSERT_EQ(database.execute("UPDATE Preset_Id SET instrument_key = 25, file_path = '/x/preset/Old "
                               "Name/Factory/Alpha/Moved' WHERE name = 'Moved'"),
              0);
    ASSERT_EQ(database.execute("UPDATE Packs SET name = 'Alpha' WHERE key_id = (SELECT pack FROM Preset_Id WHERE "
                               "name = 'Moved')"),
              0);
    ASSERT_EQ(database.execute("UPDATE Preset_Id SET instrument_renamed = 1 WHERE " + condition), 0);
    EXPECT_EQ(database.executeText("SELECT group_concat(name || ':' || instrument_renamed) FROM (SELECT name, "
                                   "instrument_renamed FROM Preset_Id ORDER BY name)"),
              "Moved:1,Stays:0");
}

TEST(TagJson, TheIndexIsANumberInRange)
{
    using Vorlake::JuceVorlakeLib::JsonData::FromJsonText;
    using Vorlake::JuceVorlakeLib::JsonData::Tag;
    const struct
    {
        const char* mIndex;
        bool mRead;
        int mValue;
    } cases[] = {
        {"3", true, 3},       {"-2", true, -2},         {"1.9", true, 1},    {"true", true, 1},
        {"5.5e75", false, 0}, {"4294967296", false, 0}, {"\"3\"", false, 0}, {"null", false, 0},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string(R"({"color":"E41D1D","display_name":"Red","idx":)") + c.mIndex +
                                 R"(,"name":"Red","presets":[],"show_in_menu":true,"version":1})";
        Tag data;
        std::string error;
        EXPECT_EQ(FromJsonText(text, data, error), c.mRead) << text;
        if (c.mRead)
            EXPECT_EQ(data.idx, c.mValue) << text;
        else
            EXPECT_FALSE(error.empty()) << text;
    }
}

TEST_F(PopulateTest, TheClaimOfAKilledInstanceIsTakenOverAtOnce)
{
    for (int i = 0; i < 12; ++i)
        WritePreset("KYV V", "Twelve", "Preset " + std::to_string(i));
    Pass();
    WritePreset("KYV V", "Twelve", "Preset 12");
    // Another process populates: it holds the population lock and has just
    // claimed the file. Only system calls after fork: the child is safe to
    // run in a process with threads.
    const std::string lockPath = File().string() + "-populate.lock";
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0)
    {
        const int file = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
        if (file < 0 || ::flock(file, LOCK_EX) != 0)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    Vorlake::JuceVorlakeLib::PopulationLock probe(File().string());
    using State = Vorlake::JuceVorlakeLib::PopulationLock::State;
    for (int i = 0; i < 5000 && probe.TryLock() != State::HeldElsewhere; ++i)
    {
        probe.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(probe.TryLock(), State::HeldElsewhere);
    {
        Database database(File().string());
        ASSERT_EQ(database.execute("UPDATE Status SET value = '1', timestamp = ? WHERE name = 'DBUpdate'",
                                   {static_cast<std::int64_t>(std::time(nullptr))}),
                  0);
    }
    const RunResult waiting = RunTool(mFolder, {"populate", mFolder.string()});
    EXPECT_EQ(Field(waiting.mOut, "decision"), "other") << "a live instance's claim stands";
    EXPECT_EQ(Field(waiting.mOut, "DBUpdate"), "1");

    // Killed mid-pass: the claim stays in the file, the lock dies with it.
    ASSERT_EQ(::kill(other, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    const RunResult next = RunTool(mFolder, {"populate", mFolder.string()});
    ASSERT_EQ(next.mExitCode, 0) << next.mErr;
    EXPECT_EQ(Field(next.mOut, "decision"), "populated") << "no wait for the claim to grow old";
    EXPECT_EQ(Field(next.mOut, "rows"), "13");
    EXPECT_EQ(Field(next.mOut, "DBUpdate"), "0");
}

TEST_F(PopulateTest, AClaimWhoseTimestampIsNoNumberIsPopulatedAtTheNextStart)
{
    for (const char* value : {"1", "0"})
    {
        SCOPED_TRACE(std::string("DBUpdate ") + value);
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        for (int i = 0; i < 3; ++i)
            WritePreset("KYV V", "Three", "Preset " + std::to_string(i));
        {
            PresetBrowserModel model(File().string(), {"KYV V"});
            ASSERT_EQ(model.GetDatabase().execute(
                          "INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('DBUpdate', ?, 'garbage')",
                          {value}),
                      0);
        }
        const RunResult run = RunTool(mFolder, {"populate", mFolder.string()});
        ASSERT_EQ(run.mExitCode, 0) << run.mErr;
        EXPECT_EQ(Field(run.mOut, "decision"), "populated");
        EXPECT_EQ(Field(run.mOut, "rows"), "3");
        EXPECT_EQ(Field(run.mOut, "DBUpdate"), "0");
        Database database(File().string());
        EXPECT_TRUE(Vorlake::JuceVorlakeLib::PresetBrowserModel::ParseSeconds(
                        database.executeText("SELECT timestamp FROM Status WHERE name = 'DBUpdate'"))
                        .has_value());
    }
}

// The host's thread may wait for nothing of the database: with the file held
// by another program, the start and the end of an instance return at once
// (they took several seconds per statement when the host's thread waited).
// A bound far above the few milliseconds they take, far below one such wait;
// a sanitizer build runs several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kHostThreadBound = std::chrono::milliseconds(500);
#else
constexpr auto kHostThreadBound = std::chrono::milliseconds(50);
#endif

TEST_F(PopulateTest, ALockedFileNeverHoldsTheStartAndIsPopulatedOnceFree)
{
    struct Case
    {
        const char* mLabel;
        // A catalogue of ours already there (its reads pass, its writes wait).
        bool mExisting;
    };
    const Case cases[] = {{"a new file", false}, {"a file of ours", true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLabel);
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        WritePreset("KYV V", "Mine", "Held");
        if (test.mExisting)
            PresetBrowserModel(File().string(), {"KYV V"});
        testsupport::HeldDatabaseLock holder(File());
        ASSERT_TRUE(holder.IsHeld());

        const auto started = std::chrono::steady_clock::now();
        auto controller = std::make_unique<PresetBrowserController>(
            File().string(), nullptr, std::vector<std::string>{"KYV V"}, PresetBrowserModel::OpenMode::WithoutWaiting);
        controller->Initialize(true, true, false);
        const auto took = std::chrono::steady_clock::now() - started;
        std::cout << "[ FIGURE   ] start with the file held (" << test.mLabel
                  << "): " << std::chrono::duration_cast<std::chrono::microseconds>(took).count() / 1000.0 << " ms\n";
        EXPECT_TRUE(holder.IsRunning()) << "the other program still holds the file";
        EXPECT_LT(took, kHostThreadBound);
        EXPECT_EQ(controller->GetClaimDecision(), PresetBrowserController::ClaimDecision::None);
        // The other program keeps it a while longer, then lets go.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_FALSE(controller->IsPopulateTaskReady()) << "the task waits for the file";
        holder.Release();

        // Once the file is free, the task opens, claims and populates it.
        for (int i = 0; i < 6000 && !controller->IsPopulateTaskReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(controller->IsPopulateTaskReady());
        controller->timerCallback(PresetBrowserController::kPopulateTimer);
        EXPECT_EQ(controller->GetClaimDecision(), PresetBrowserController::ClaimDecision::Background);
        EXPECT_TRUE(controller->GetModel()->IsUsable());
        EXPECT_EQ(controller->GetModel()->GetInstrumentKeys().size(), 1u);
        EXPECT_FALSE(controller->IsPopulatePending());
        controller.reset();
        EXPECT_EQ(Value("PRAGMA user_version"), "50");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), "27");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Held'"), "1");
        EXPECT_EQ(Value("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
    }
}

TEST_F(PopulateTest, AnInstanceEndedWhileTheFileIsHeldEndsAtOnceAndTheNextStartFinishesIt)
{
    WritePreset("KYV V", "Mine", "Held");
    {
        testsupport::HeldDatabaseLock holder(File());
        ASSERT_TRUE(holder.IsHeld());
        auto controller = std::make_unique<PresetBrowserController>(
            File().string(), nullptr, std::vector<std::string>{"KYV V"}, PresetBrowserModel::OpenMode::WithoutWaiting);
        controller->Initialize(true, true, false);
        // Its task is waiting for the file when the host ends the instance.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto started = std::chrono::steady_clock::now();
        controller.reset();
        const auto took = std::chrono::steady_clock::now() - started;
        std::cout << "[ FIGURE   ] end with the file held: "
                  << std::chrono::duration_cast<std::chrono::microseconds>(took).count() / 1000.0 << " ms\n";
        EXPECT_LT(took, kHostThreadBound);
        EXPECT_TRUE(holder.IsRunning());
    }
    // Nothing half-made was left: the next start builds the whole catalogue.
    EXPECT_NE(Value("PRAGMA user_version"), "50");
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"},
                                       PresetBrowserModel::OpenMode::WithoutWaiting);
    controller.Initialize(true, true, false);
    ASSERT_TRUE(controller.GetModel()->IsUsable());
    for (int i = 0; i < 6000 && !controller.IsPopulateTaskReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(controller.IsPopulateTaskReady());
    controller.timerCallback(PresetBrowserController::kPopulateTimer);
    EXPECT_EQ(Value("PRAGMA user_version"), "50");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), "27");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Held'"), "1");
}

// A pass stopped early (the controller being destroyed) still drops the rows
// of playlists whose folder was deleted by hand, and logs its time.
TEST_F(PopulateTest, AStoppedPassStillDropsVanishedPlaylistsAndLogsItsTime)
{
    for (int i = 0; i < 40; ++i)
        WritePreset("KYV V", "Forty", "Preset " + std::to_string(i));
    Pass();
    {
        Database database(File().string());
        ASSERT_EQ(database.execute("INSERT INTO Playlists_V2 (name, instrument_key, idx, last_change) "
                                   "VALUES ('Gone', 25, 0, '0')"),
                  0);
    }
    for (int i = 0; i < 40; ++i)
        WritePreset("KYV V", "Forty More", "Preset " + std::to_string(i));
    DatabaseLog log(kLogError);
    CLog::GetInstance()->SetCategoryLevel("timing", kLogNotice);
    {
        PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
        controller.SetAbortAfterRows(1);
        controller.Initialize(true, false, false);
    }
    CLog::GetInstance()->SetCategoryLevel("timing", kLogWarning);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id"), "73") << "the pass stopped after its first batch";
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Playlists_V2 WHERE name = 'Gone'"), "0");
    EXPECT_EQ(log.Count("populateDatabase : "), 1) << log.All();
}

// The counter other instances follow: a number steps by one, an empty value
// or one that is no number restarts it at "0".
TEST_F(PopulateTest, TheUpdateCounterStepsOrRestartsAtZero)
{
    Pass();
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    const std::pair<std::string, std::string> cases[] = {{"7", "8"}, {"", "0"}, {"soon", "0"}, {"0", "1"}};
    for (const auto& [before, after] : cases)
    {
        {
            Database database(File().string());
            ASSERT_EQ(database.execute("INSERT OR REPLACE INTO Status (name, value, timestamp) "
                                       "VALUES ('UpdateCounter', ?, '0')",
                                       {before}),
                      0);
        }
        controller.IncrementUpdateCounter();
        EXPECT_EQ(Counter(), after) << "from \"" << before << "\"";
    }
}

// Legacy playlist folders of another catalogue instrument's folder become that
// instrument's playlists; a folder that names no instrument files none.
TEST_F(PopulateTest, LegacyPlaylistsOfAnotherInstrumentFolderAreFiledUnderIt)
{
    const fs::path preset = WritePreset("KYV V", "Scratch", "Stage Pad");
    for (const char* top : {"Aldern", "No Such Instrument"})
    {
        const fs::path entry = mFolder / top / "Playlists" / "Live" / "Opening" / "Entry 1";
        fs::create_directories(entry);
        fs::copy_file(preset, entry / "Stage Pad");
    }
    Pass();
    EXPECT_EQ(Query("SELECT name || ':' || instrument_key FROM Playlists_V2 ORDER BY instrument_key"),
              (std::vector<std::string>{"Live:2"}));
    EXPECT_TRUE(fs::exists(mFolder / "Aldern" / "Playlists" / "Live" / "Live.json"));
    EXPECT_FALSE(fs::exists(mFolder / "No Such Instrument" / "Playlists" / "Live" / "Live.json"));
}

// A scan of a folder that is not there says which folder, with the place in
// the code, and writes nothing.
TEST_F(PopulateTest, AMissingScanFolderIsLoggedWithItsPlace)
{
    Pass();
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    DatabaseLog log(kLogError);
    CLog::GetInstance()->SetCategoryLevel("preset", kLogError);
    PresetBrowserController::PresetStampMap stamps;
    const std::string missing = (mFolder / "Not Here").generic_string();
    EXPECT_FALSE(controller.processPresetsFiles(missing, stamps, "", false));
    ASSERT_EQ(log.Count("[DIR NOT FOUND] Cannot process presets " + missing), 1) << log.All();
    EXPECT_EQ(log.Count("PresetBrowserControllerPopulate.cpp"), 1) << log.All();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id"), "0");
}

// A background pass that cannot open a connection of its own (the name it was
// opened under no longer leads to the file) does not run on the message
// thread's connection: the claim is released unfinished for the next start,
// and the browser stops waiting for the pass.
TEST_F(PopulateTest, APassWithoutItsOwnConnectionIsLeftToTheNextStart)
{
    WritePreset("KYV V", "Mine", "Kept");
    Pass();
    {
        // No pass ended moments ago: this start populates.
        Database database(File().string());
        ASSERT_EQ(database.execute("DELETE FROM Status WHERE name = 'DBUpdate'"), 0);
    }
    const fs::path link = mFolder / "link.db3";
    fs::create_symlink(File(), link);
    DatabaseLog log(kLogError);
    {
        PresetBrowserController controller(link.string(), nullptr, {"KYV V"});
        // The main connection stays on the file; a new one meets a folder.
        fs::remove(link);
        fs::create_directory(link);
        controller.Initialize(true, true, false);
        ASSERT_EQ(controller.GetClaimDecision(), PresetBrowserController::ClaimDecision::Background);
        for (int i = 0; i < 6000 && !controller.IsPopulateTaskReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(controller.IsPopulateTaskReady());
        controller.timerCallback(PresetBrowserController::kPopulateTimer);
        EXPECT_FALSE(controller.IsPopulatePending());
        EXPECT_FALSE(controller.IsPopulateInBackground());
    }
    EXPECT_EQ(log.Count("the population could not open " + link.string()), 1) << log.All();
    EXPECT_EQ(log.Count("the preset database is populated at the next start"), 1) << log.All();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Status WHERE name = 'DBUpdate'"), "0") << "released unfinished";
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Kept'"), "1");
}
