/*
 * Checks how MidiConfigManager reads, writes, imports and exports MIDI configurations as XML. Most
 * tests build a record or write a small XML file in a folder of their own, run it through the
 * manager and then look at the stored entries, the written text or the captured log. Where a round
 * trip matters, a second manager loads the file, so its contents cannot come from memory. User,
 * factory and fallback lists are kept apart by a flag in the configuration's key or in the call.
 */
#include "Midi/MidiConfigManager.h"

#include "basictools/XmlTools.h"
#include "tests/jucevorlakelib/preset_log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

// Makes an empty folder named after the running test, so tests do not meet each other's files and
// leftovers of an earlier run are gone. GoogleTest gives a null test info outside a test, so this
// may be called just while one runs.
std::filesystem::path Folder()
{
    const char* base = std::getenv("KYV_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::path(base != nullptr ? base : "/tmp") / "midiconfig" /
                                   (std::string(info->test_suite_name()) + "." + info->name());
    // Does nothing when the folder does not exist yet, as on a first run.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Write(const std::filesystem::path& inFolder, const std::string& inName, const std::string& inXml)
{
    const std::filesystem::path path = inFolder / inName;
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the path is returned.
    std::ofstream(path) << inXml;
    return path.string();
}

// A file that cannot be opened gives an empty string. A check that some text is present then
// fails, but a check that it is absent passes, so such checks need another one beside them that
// the file was written.
std::string Read(const std::string& inPath)
{
    std::ifstream stream(inPath);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder, its
// own log capture and a new manager.
class MidiConfigFiles : public ::testing::Test
{
protected:
    MidiConfigFiles()
    {
        // The tests look for log lines of these two categories. The level is set on the global log
        // object, so it stays changed for tests that run later.
        CLog::GetInstance()->SetCategoryLevel("midi", kLogDebug);
        CLog::GetInstance()->SetCategoryLevel("description", kLogDebug);
    }
    // A user configuration "Mine" (CC 7 on channel 0 to parameter 42), made current.
    MidiAssignmentIndex SelectMine()
    {
        MidiAssignmentIndex config;
        // The name has to be set before GetKey is called below, because the list stores the
        // configuration under that key.
        config.SetName("Mine");
        config.AddCCAssignment(7, 0, 42, false, false);
        mManager.AddOrReplaceMidiConfig(config.GetKey(), config, false);
        mManager.SetCurrentMidiConfigName(MidiConfigKey{"Mine", false});
        // Returned by value so that a test can put the same configuration into a second manager.
        return config;
    }
    std::filesystem::path mFolder = Folder();
    // Declared before the manager and so destroyed after it: the capture covers the manager's
    // whole life.
    presettest::LogCapture mLog;
    MidiConfigManager mManager;
};

TEST_F(MidiConfigFiles, AUserAssignmentIsWrittenWithExactlyItsAttributes)
{
    MidiAssignmentIndex config;
    config.SetName("Mine");
    config.AddCCAssignment(7, 0, 42, false, false);
    // This entry keeps the full range, and the line expected below has no min or max; controller 8
    // is not relative and its line has no isrelative.
    config.SetRelative(7, 0, true);
    config.AddCCAssignment(8, 1, 43, false, false);
    // Stored as steps 32 and 95 and written as fractions again: 32 / 127 is 0.251969 and 95 / 127
    // is 0.748031.
    config.SetRange(8, 1, 0.25f, 0.75f);
    mManager.AddOrReplaceMidiConfig(config.GetKey(), config, false);
    const std::string path = (mFolder / "plugin.prefmidi.xml").string();
    ASSERT_TRUE(mManager.SaveMIDIConfigs(path, false));
    const std::string text = Read(path);
    EXPECT_NE(text.find(R"(<assignment controller="7" paramid="42" isrelative="1" channel="0"/>)"), std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<assignment controller="8" paramid="43" min="0.251969" max="0.748031" channel="1"/>)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<rootnode version="2">)"), std::string::npos) << text;

    // Read back: 32 and 95 steps again.
    MidiConfigManager other;
    ASSERT_TRUE(other.LoadMIDIConfigs(path, false));
    const MidiCCAssignment* entry = other.GetMidiConfig(MidiConfigKey{"Mine", false}).FindCCEntry(8, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mMin, 32);
    EXPECT_EQ(entry->mMax, 95);
}

TEST_F(MidiConfigFiles, TheReaderSkipsBadAssignmentsAndFailsOnBadFlags)
{
    const std::string path = Write(mFolder, "user.prefmidi.xml", R"(<rootnode>
  <include controllers="missing.prefmidi.xml"/>
  <midiconfig name="Skips">
    <assignment controller="21" channel="0" paramid="24" param="Feedback"/>
    <assignment controller="22" channel="0" param="Feedback"/>
    <assignment controller="23" channel="0" paramid="24" takeover="sometimes"/>
    <assignment controller="24" rpn="5" channel="0" paramid="24"/>
    <assignment controller="120" channel="0" paramid="25"/>
    <assignment controller="200" channel="0" paramid="26"/>
    <assignment controller="27" paramid="27"/>
    <assignment paramid="28" channel="0"/>
    <assignment rpn="5" channel="-1" paramid="29"/>
    <assignment controller="30" channel="0" paramid="30" takeover="hook" non-exclusive-param-assignment="1"/>
  </midiconfig>
  <midiconfig name="Twice"><assignment controller="1" channel="0" paramid="1"/></midiconfig>
  <midiconfig name="Twice"><assignment controller="2" channel="0" paramid="2"/></midiconfig>
</rootnode>)");
    ASSERT_TRUE(mManager.LoadMIDIConfigs(path, false)) << "a missing include adds nothing";
    const MidiAssignmentIndex& skips = mManager.GetMidiConfig(MidiConfigKey{"Skips", false});
    // Of the ten assignments just those of controllers 120 and 30 remain. The others use a
    // parameter name, have an unknown takeover mode, name both a controller and an RPN or neither,
    // or lie outside the table.
    EXPECT_EQ(skips.mCCAssignments.size(), 2u);
    EXPECT_EQ(skips.FindAssignment(120, 0), 25) << "a reserved controller is stored after its message";
    EXPECT_EQ(skips.FindCCEntry(30, 0)->mTakeoverMode, kTakeoverHook);
    EXPECT_TRUE(skips.IsNonExclusive(30, 0));
    EXPECT_TRUE(skips.mRPNAssignments.empty());
    // Controllers that no table cell holds are skipped with a line naming them, never aliased.
    EXPECT_EQ(skips.FindAssignment(200 - 130, 1), -1);
    EXPECT_NE(mLog.Find("controller 200 on channel 0"), "");
    // An assignment without a channel attribute reads as channel -1, which the log line shows.
    EXPECT_NE(mLog.Find("controller 27 on channel -1"), "");
    EXPECT_NE(mLog.Find("Can't use a param name in that context"), "");
    EXPECT_NE(mLog.Find(" Unknown takeover mode : sometimes"), "");
    EXPECT_NE(mLog.Find("CC >= 120 are used internally"), "");
    // Two configurations of one key: the second wins.
    EXPECT_EQ(mManager.GetMidiConfig(MidiConfigKey{"Twice", false}).FindAssignment(2, 0), 2);
    EXPECT_FALSE(mManager.GetMidiConfig(MidiConfigKey{"Twice", false}).HasAssignment(1, 0));
    EXPECT_EQ(mManager.GetNbMidiConfigs(), 2);

    // A flag that is no boolean ends the whole read; a missing file changes nothing.
    const std::string bad = Write(mFolder, "bad.prefmidi.xml", R"(<rootnode><midiconfig name="Bad">
  <assignment controller="3" channel="0" paramid="1" onlyifchanged="maybe"/></midiconfig></rootnode>)");
    // A bad flag is treated more strictly than an unknown takeover mode: the load returns false
    // and the configuration it stands in is not added.
    EXPECT_FALSE(mManager.LoadMIDIConfigs(bad, false));
    EXPECT_FALSE(mManager.MidiConfigExists({"Bad", false}));
    EXPECT_NE(mLog.Find("[XML] Error on parse midi config file " + bad), "");
    EXPECT_FALSE(mManager.LoadMIDIConfigs((mFolder / "none.xml").string(), false));
    EXPECT_NE(mLog.Find(" Error on opening XML file : filename_plug_prefmidi = "), "");
    // Still "Skips" and "Twice": neither failed load added or removed anything.
    EXPECT_EQ(mManager.GetNbMidiConfigs(), 2);
}

// An include is read from the including file's folder; one that names a file
// outside it (a decoy here) adds nothing, and the load goes on.
TEST_F(MidiConfigFiles, IncludesAreReadOnlyFromTheIncludingFilesFolder)
{
    // The including file sits one level below the decoy, so that a relative path with ".." can
    // point at it.
    const std::filesystem::path inner = mFolder / "inner";
    std::filesystem::create_directories(inner);
    const std::string decoy = R"(<rootnode><midiconfig name="Outside">
  <assignment controller="5" channel="0" paramid="5"/></midiconfig></rootnode>)";
    const std::string outside = Write(mFolder, "outside.prefmidi.xml", decoy);
    Write(inner, "extra.prefmidi.xml", R"(<rootnode><midiconfig name="Extra">
  <assignment controller="6" channel="0" paramid="6"/></midiconfig></rootnode>)");
    // Three includes: a file beside the including one, the decoy by a relative path and the decoy
    // by its full path. Just the first may be read.
    const std::string includes = R"(<include controllers="extra.prefmidi.xml"/>
  <include controllers="../outside.prefmidi.xml"/>
  <include controllers=")" + outside +
                                 R"("/>)";
    const std::string path = Write(inner, "user.prefmidi.xml", "<rootnode>" + includes + "</rootnode>");
    ASSERT_TRUE(mManager.LoadMIDIConfigs(path, false));
    EXPECT_EQ(mManager.GetMidiConfig(MidiConfigKey{"Extra", false}).FindAssignment(6, 0), 6);
    // Checked by the configuration's name, which would appear whichever of the two paths had been
    // followed.
    EXPECT_FALSE(mManager.MidiConfigExists({"Outside", false}));
    EXPECT_NE(mLog.Find("the include ../outside.prefmidi.xml of " + path + " is not a file of its folder"), "");
    EXPECT_NE(mLog.Find("the include " + outside + " of "), "");
}

// Each message says where it was written and which operation failed, so a
// user's log names the file operation that went wrong.
TEST_F(MidiConfigFiles, MessagesCarryTheSourceLocationAndTheOperation)
{
    const std::string bad = Write(mFolder, "takeover.prefmidi.xml", R"(<rootnode><midiconfig name="T">
  <assignment controller="3" channel="0" paramid="1" takeover="sometimes"/></midiconfig></rootnode>)");
    // An unknown takeover mode drops the assignment and is logged, but the load as a whole
    // succeeds.
    ASSERT_TRUE(mManager.LoadMIDIConfigs(bad, false));
    const std::string missing = (mFolder / "none.xml").string();
    EXPECT_FALSE(mManager.LoadMIDIConfigs(missing, false));
    std::string name;
    EXPECT_FALSE(mManager.ImportMIDIConfigFromFile(missing, name));
    // The folders "no" and "such" are not created, so opening the file for writing fails.
    const std::string unwritable = (mFolder / "no" / "such" / "file.xml").string();
    EXPECT_FALSE(mManager.ExportCurrentMIDIConfigOnFile(unwritable, "Out"));
    EXPECT_FALSE(mManager.SaveMIDIConfigs(unwritable, false));

    // Pairs the name of each operation with the message it logs. The messages begin with a space
    // of their own, which makes two spaces after the bracket in the text looked for.
    const struct
    {
        const char* mOperation;
        std::string mMessage;
    } cases[] = {
        {"GetMidiConfigsFromXmlDocument", " Unknown takeover mode : sometimes"},
        {"LoadMIDIConfigs", " Error on opening XML file : filename_plug_prefmidi = " + missing},
        {"ImportMIDIConfigFromFile", " Error on opening XML file : filename_plug_prefmidi = " + missing},
        {"ExportCurrentMIDIConfigOnFile", " Failed to save midi config pref on file " + unwritable},
        {"SaveMIDIConfigs", " Failed to save midi config pref on file " + unwritable},
    };
    for (const auto& item : cases)
    {
        const std::string located = std::string("[") + item.mOperation + "] " + item.mMessage;
        const std::string line = mLog.Find(located);
        // What stands before the bracket must end in the source file, a line number and one space.
        // The number is matched by pattern, so moving code in that file does not break the test.
        const std::string before = line.substr(0, line.find(located));
        EXPECT_TRUE(!line.empty() && std::regex_search(before, std::regex(R"(MidiConfigFiles\.cpp:[0-9]+ $)")))
            << located << "\n"
            << line;
    }
}

TEST_F(MidiConfigFiles, FactoryFilesKnowOnlyTheFamilyLayouts)
{
    const std::string good = Write(mFolder, "factory.prefmidi.xml", R"(<rootnode>
  <midiconfig name="Default"><assignment controller="7" channel="0" paramid="3"/></midiconfig>
  <midiconfig name="Pelto"><assignment controller="7" channel="0" paramid="4"/></midiconfig>
</rootnode>)");
    ASSERT_TRUE(mManager.LoadMIDIConfigs(good, true));
    // "Default" in the file is listed as "Generic", and "Empty" is there although the file does
    // not have it.
    EXPECT_EQ(mManager.GetMidiConfigNames(true), (std::vector<std::string>{"Generic", "Pelto", "Empty"}));
    EXPECT_TRUE(mManager.GetMidiConfig(MidiConfigKey{"Empty", true}).mReadOnly);

    const std::string bad = Write(mFolder, "foo.prefmidi.xml", R"(<rootnode>
  <midiconfig name="Tavrin 3"/><midiconfig name="Foo"/><midiconfig name="Generic"/></rootnode>)");
    // Reading stops at "Foo", which is not a known layout, and the load fails; "Tavrin 3" was
    // added before that point.
    EXPECT_FALSE(mManager.LoadMIDIConfigs(bad, true));
    EXPECT_NE(mLog.Find("The factory midi config Foo is not recognized as one of the expected layout"), "");
    EXPECT_TRUE(mManager.MidiConfigExists({"Tavrin 3", true})) << "those before the bad one stay";
    EXPECT_NE(mLog.Find("Failed to load factory MIDI Config on file " + bad), "");
}

TEST_F(MidiConfigFiles, TheShippedFactoryFileLoads)
{
    // KYV_SOURCE_DIR is a macro from the build, so this reads the file in the source tree and not
    // a copy in the test folder.
    const std::string path = std::string(KYV_SOURCE_DIR) + "/resources/plugin.prefmidi.xml";
    ASSERT_TRUE(mManager.LoadMIDIConfigs(path, true));
    for (const char* name : {"Generic", "Empty", "Tavrin 3", "Pelto"})
        EXPECT_TRUE(mManager.MidiConfigExists({name, true})) << name;
    EXPECT_FALSE(mManager.GetMidiConfig(MidiConfigKey{"Generic", true}).IsEmpty());
}

TEST_F(MidiConfigFiles, ExportAndImportKeepRpnsAndTakeoverModes)
{
    MidiAssignmentIndex config;
    config.SetName("Live");
    config.AddCCAssignment(7, 0, 42, false, false);
    config.SetTakeoverMode(7, 0, kTakeoverScale);
    config.SetRange(7, 0, 0.25f, 1.f);
    // One RPN and one NRPN, on different channels, so that the file must also keep the two kinds
    // apart.
    config.AddRPNAssignment(5, 1, 43, false, false);
    config.SetRPNRange(5, 1, 0.5f, 1.f, false);
    config.AddRPNAssignment(300, 2, 44, false, true);
    mManager.AddOrReplaceMidiConfig(config.GetKey(), config, false);
    mManager.SetCurrentMidiConfigName(MidiConfigKey{"Live", false});
    const std::string path = (mFolder / "export.xml").string();
    ASSERT_TRUE(mManager.ExportCurrentMIDIConfigOnFile(path, "Live"));
    // The exported file has no version on its root, unlike the file that SaveMIDIConfigs writes.
    EXPECT_EQ(Read(path).find("<rootnode version"), std::string::npos);

    // Imported under a free name: "Live" exists, so "Live_1".
    std::string name;
    // The manager still holds "Live", so the import has to find another name and hand it back
    // through the second argument.
    ASSERT_TRUE(mManager.ImportMIDIConfigFromFile(path, name));
    EXPECT_EQ(name, "Live_1");
    const MidiAssignmentIndex& imported = mManager.GetMidiConfig(MidiConfigKey{"Live_1", false});
    EXPECT_EQ(imported.FindCCEntry(7, 0)->mTakeoverMode, kTakeoverScale);
    // 0.25 of 127 is 31.75, stored as 32; the step survives the way through the file as a
    // fraction.
    EXPECT_EQ(imported.FindCCEntry(7, 0)->mMin, 32);
    std::int32_t id = -1;
    ASSERT_TRUE(imported.FindRPNAssignment(5, 1, id));
    EXPECT_EQ(id, 43);
    // The fourteen-bit step 8192 comes from rounding 0.5 times 16383.
    EXPECT_FLOAT_EQ(imported.GetRPNRange(5, 1, false).first, 8192.f / 16383.f);
    ASSERT_TRUE(imported.FindNRPNAssignment(300, 2, id));
    EXPECT_EQ(id, 44);

    // A file of two configurations gives no single name.
    const std::string two = Write(mFolder, "two.xml", R"(<rootnode>
  <midiconfig name="One" factory="1"/><midiconfig name="Two"/></rootnode>)");
    ASSERT_TRUE(mManager.ImportMIDIConfigFromFile(two, name));
    // The variable still held "Live_1" from the first import, so the call has to clear it.
    EXPECT_EQ(name, "");
    // The file marks "One" as factory, yet it is found under a user key.
    EXPECT_TRUE(mManager.MidiConfigExists({"One", false})) << "imports are user configurations";
    EXPECT_TRUE(mManager.MidiConfigExists({"Two", false}));
}

TEST_F(MidiConfigFiles, UserFileKeepsTheDefaultAndTheControllersChoices)
{
    MidiAssignmentIndex config;
    config.SetName("Mine");
    config.AddCCAssignment(7, 0, 42, false, false);
    mManager.AddOrReplaceMidiConfig(config.GetKey(), config, false);
    mManager.SetDefaultConfig({"Mine", false});
    // The choice is set by the controller's index but written with its name, so the file does not
    // depend on the numbering.
    mManager.SetDefaultConfigForController(MidiConfigManager::GetControllerIndex("Pelto 49"), "Mine");
    const std::string path = (mFolder / "plugin.prefmidi.xml").string();
    ASSERT_TRUE(mManager.SaveMIDIConfigs(path, false));
    EXPECT_NE(Read(path).find(R"(<defaultconfigcontrollers midicontrollername="Pelto 49" config="Mine"/>)"),
              std::string::npos);

    MidiConfigManager other;
    ASSERT_TRUE(other.LoadMIDIConfigs(path, false));
    // Nothing selected a configuration in this manager; loading the file did.
    EXPECT_EQ(other.GetCurrentMidiConfigName(), "Mine") << "the user file's default is selected";
    EXPECT_EQ(other.GetAssignedParamId(7, 0), 42);
    EXPECT_EQ(other.GetDefaultConfigForController(MidiConfigManager::GetControllerIndex("Pelto 49")), "Mine");
}

TEST_F(MidiConfigFiles, SavingARecordWritesTheListItWentInto)
{
    // Each list has its own path, in the order factory, user, controllers, so the test can tell by
    // the file which list was written.
    mManager.SetFilePaths((mFolder / "factory.prefmidi.xml").string(), (mFolder / "user.prefmidi.xml").string(),
                          (mFolder / "controllers.prefmidi.xml").string());
    MidiAssignmentIndex user;
    user.SetName("Mine");
    user.AddCCAssignment(7, 0, 42, false, false);
    // False means here that the configuration was not in the list before, not that writing failed.
    // HasLastSaveFailed answers the latter, so a caller has to ask both.
    EXPECT_FALSE(mManager.SaveMidiConfig(user, false));
    EXPECT_FALSE(mManager.HasLastSaveFailed());
    EXPECT_TRUE(mManager.SaveMidiConfig(user, false)) << "the second save finds it existing";
    EXPECT_NE(Read((mFolder / "user.prefmidi.xml").string()).find(R"(name="Mine")"), std::string::npos);

    // A record with the factory flag goes into the fallback list, and that list is what is written.
    MidiAssignmentIndex factory;
    factory.SetName("Pads");
    factory.mFactory = true;
    factory.AddCCAssignment(9, 0, 5, false, false);
    factory.SetEditable(9, 0, true);
    // The return value is left out because it would just say that the record is new; the file and
    // the failure flag are what count.
    mManager.SaveMidiConfig(factory, true);
    EXPECT_FALSE(mManager.HasLastSaveFailed());
    EXPECT_NE(Read((mFolder / "factory.prefmidi.xml").string()).find(R"(name="Pads")"), std::string::npos);

    // A folder that does not exist fails the write, and it says so.
    mManager.SaveMidiConfigToFile(user, (mFolder / "no" / "such" / "file.xml").string(), false);
    EXPECT_TRUE(mManager.HasLastSaveFailed());
    EXPECT_NE(mLog.Find(" Failed to save midi config pref on file "), "");
}

TEST_F(MidiConfigFiles, UserFallbackFileMergesOnlyEditableEntries)
{
    // Controller 20 is editable and gives its parameter by name; 21 is locked and gives it by id.
    // Together they show which of the two a user file may change.
    const std::string factory = Write(mFolder, "controllers.xml", R"(<rootnode>
  <defaultmidiconfig name="Pads" factory="1"/>
  <midiconfig name="Pads">
    <assignment controller="20" channel="0" param="Level" editable="1"/>
    <assignment controller="21" channel="0" paramid="2"/>
  </midiconfig></rootnode>)");
    // Turns the name "Level" into parameter 11 and any other name into -1. Fallback files may use
    // names because their loader is given such a function.
    const auto resolver = [](const std::string& inName) { return inName == "Level" ? 11 : -1; };
    ASSERT_TRUE(mManager.LoadFallbackMIDIConfigs(factory, resolver, false));
    EXPECT_EQ(mManager.GetCurrentFallbackMidiConfigName(), "Pads");
    EXPECT_EQ(mManager.GetAssignedParamId(20, 0, true), 11);

    // The user's edit of the editable entry is written in fallback form and merged back.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(12, 20, 0, true));
    const std::string user = (mFolder / "controllers.prefmidi.xml").string();
    ASSERT_TRUE(mManager.SaveMIDIConfigs(user, true));
    EXPECT_NE(Read(user).find(R"(<assignment controller="20" paramid="12" channel="0" editable="1"/>)"),
              std::string::npos)
        << Read(user);
    EXPECT_EQ(Read(user).find(R"(controller="21")"), std::string::npos) << "only editable entries";

    MidiConfigManager other;
    // The factory file has to be loaded first: the user file is merged into its editable entries,
    // and without them there would be nothing to merge into.
    ASSERT_TRUE(other.LoadFallbackMIDIConfigs(factory, resolver, false));
    ASSERT_TRUE(other.LoadFallbackMIDIConfigs(user, resolver, true));
    // The 11 that the factory file gave has been replaced by the user's 12, while the locked
    // controller 21 keeps 2.
    EXPECT_EQ(other.GetAssignedParamId(20, 0, true), 12);
    EXPECT_EQ(other.GetAssignedParamId(21, 0, true), 2);
}

TEST_F(MidiConfigFiles, PluginStateRestoresTheListedOrAModifiedConfiguration)
{
    MidiAssignmentIndex config = SelectMine();
    // Taken before the edit, so it describes exactly the configuration that the second manager
    // will have in its list.
    const std::string same = mManager.GetCurrentMidiConfigAsXml();

    ASSERT_TRUE(mManager.SetMIDICCAssigned(43, 8, 0, false));
    const std::string edited = mManager.GetCurrentMidiConfigAsXml();

    MidiConfigManager other;
    // The second manager lists "Mine" without the edit. The first state equals it and is restored
    // unmodified; the second holds one assignment more and is marked as modified.
    other.AddOrReplaceMidiConfig(config.GetKey(), config, false);
    ASSERT_TRUE(other.SetCurrentMidiConfigFromXml(same));
    EXPECT_EQ(other.GetCurrentMidiConfigName(), "Mine");
    EXPECT_FALSE(other.GetCurrentConfig().mModified);
    ASSERT_TRUE(other.SetCurrentMidiConfigFromXml(edited));
    EXPECT_TRUE(other.GetCurrentConfig().mModified);
    EXPECT_EQ(other.GetAssignedParamId(8, 0), 43);
    // A state without a configuration in it is refused.
    EXPECT_FALSE(other.SetCurrentMidiConfigFromXml("<rootnode/>"));
}

// A host state (or a file) whose configuration is named with bytes the XML
// writer cannot write: taken, it made every later save of the state fail.
TEST_F(MidiConfigFiles, AConfigurationNamedWithTextThatCannotBeSavedIsRefused)
{
    SelectMine();
    // The state to compare with after each attempt: a refused name must leave the current
    // configuration as it was.
    const std::string before = mManager.GetCurrentMidiConfigAsXml();
    // The names are a lone byte A0, which is not valid UTF-8, a reference to character zero, a
    // reference to a surrogate, and that surrogate encoded in three bytes. The first literal is
    // split because the "e" after it would otherwise be read as part of the hexadecimal escape.
    for (const std::string name : {"G\xa0"
                                   "eneric",
                                   "a&#0;b", "&#xD800;x", "\xed\xa0\x80"})
    {
        const std::string text =
            "<rootnode><midiconfig name=\"" + name +
            "\"><assignment controller=\"16\" paramid=\"3\" channel=\"0\"/></midiconfig></rootnode>";
        // Stays false when the call throws, so an exception and a false result pass the same
        // check.
        bool taken = false;
        try
        {
            taken = mManager.SetCurrentMidiConfigFromXml(text);
        }
        catch (const std::exception&)
        {
            // Refused by the XML reader itself: as good.
        }
        EXPECT_FALSE(taken) << name;
        EXPECT_EQ(mManager.GetCurrentMidiConfigAsXml(), before) << name;
    }
}

} // namespace
