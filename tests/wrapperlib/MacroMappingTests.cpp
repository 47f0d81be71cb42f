// The macro mapping manager: the configuration file, storage reading, slot
// selection, assignments with undo, the mapped values on both threads, the
// bounds of the processing-side records and the upgrade of old multi presets.
#include "macros_test_support.h"

#include "tests/support/AllocationCounter.h"

#include "Preset/InstrumentCatalog.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace macrotest;

namespace
{

std::int32_t Stored(const Manager& inManager, const std::string& inName)
{
    return inManager.mHost.GetIntData(inManager.mHost.Id(inName));
}

} // namespace

// -- Configuration file -----------------------------------------------------------------------------

TEST(MacroConfigFile, ReadsConfigurationsAndAddsOnePerMacro)
{
    Manager m;
    ASSERT_TRUE(m.mReadOk);
    const MappingConfig* knobs = m.mMgr.FindConfig("__HW_Mapped__");
    ASSERT_NE(knobs, nullptr);
    EXPECT_EQ(knobs->mType, 0);
    EXPECT_EQ(knobs->mDestSlot, -1);
    ASSERT_EQ(knobs->mPages.size(), 1u);
    EXPECT_EQ(knobs->mPages[0].size(), 2u);
    // A direct configuration maps into the owner's slot whatever dest_slot says.
    EXPECT_EQ(m.mMgr.FindConfig("__Mapped__")->mDestSlot, -1);
    for (int i = 0; i < 2; ++i)
    {
        const MappingConfig* macro = m.mMgr.FindConfig("Macro" + std::to_string(i + 1) + "_Mapped");
        ASSERT_NE(macro, nullptr);
        EXPECT_EQ(macro->mMacroIndex, i);
        EXPECT_EQ(macro->mDestSlot, -2);
    }
    ASSERT_EQ(m.mMgr.GetDefaultMappingMacros()[25].size(), 1u);
    EXPECT_EQ(m.mMgr.GetDefaultMappingMacros()[25][0].mDestinations[0].mRange.mMax, "0.6");
}

TEST(MacroConfigFile, SlotPagesBlocksAndDestSlots)
{
    Manager m({}, R"(<rootnode>
      <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/></param>
      <block name="Layer" nbblock="2"><param name="Cut" dest_slot="any"><slot id="0"><dest name="Level"/></slot><slot id="2"><dest name="Cutoff"/></slot></param></block>
      <block name="One" nbblock="1"><param name="Amp" dest_slot="2"><slot id="1"><dest name="Level"/></slot></param></block>
    </rootnode>)");
    ASSERT_TRUE(m.mReadOk);
    const MappingConfig* second = m.mMgr.FindConfig("Layer2_Cut");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mType, 2);
    EXPECT_EQ(second->mDestSlot, -2);
    ASSERT_EQ(second->mPages.size(), 3u);
    EXPECT_TRUE(second->mPages[1].empty());
    EXPECT_EQ(second->mPages[2][0].mName, "Cutoff");
    ASSERT_NE(m.mMgr.FindConfig("One_Amp"), nullptr);
    EXPECT_EQ(m.mMgr.FindConfig("One_Amp")->mDestSlot, 2);
}

TEST(MacroConfigFile, BadFilesFailTheReadWithTheirMessage)
{
    const struct
    {
        const char* mXml;
        const char* mLogged;
    } cases[] = {
        {R"(<rootnode><param name="P" dest_slot="current"><instrument name="X"/><slot id="0"/></param></rootnode>)",
         "must hold exactly one of instrument, slot and dest"},
        {R"(<rootnode><param name="P" dest_slot="current"/></rootnode>)",
         "must hold exactly one of instrument, slot and dest"},
        {R"(<rootnode><param name="P" dest_slot="two"><dest name="Level"/></param></rootnode>)",
         "invalid stoi argument"},
        {R"(<rootnode><defaultmappingmacro/></rootnode>)", "Attribute (name) required not defined"},
        {R"(<rootnode><param name="P" dest_slot="0"><dest name="Level"><layout name="Pad" param="Cutoff"/></dest></param></rootnode>)",
         "Midi Controller name Pad used in mapping.pref.xml not existing in controllers.pref.xml"},
        {R"(<rootnode><param name="P" dest_slot="0"><dest name="A" env_step1="0"/><dest name="B" env_step1="0" env_step2="0" env_step3="0" env_step4="0" env_step5="0" env_step6="0" env_step7="0" env_step8="0" env_step9="0" env_step10="0" env_step11="0" env_step12="0" env_step13="0" env_step14="0" env_step15="0" env_step16="0" env_step17="0" env_step18="0" env_step19="0" env_step20="0" env_step21="0" env_step22="0" env_step23="0" env_step24="0" env_step25="0" env_step26="0" env_step27="0" env_step28="0" env_step29="0" env_step30="0" env_step31="0" env_step32="0"/></param></rootnode>)",
         "Does not support more than 31 steps"},
        {R"(<rootnode><param name="P" dest_slot="0"><dest name="A"/><dest name="B" env_step1="0"/></param></rootnode>)",
         "Cannot define a discrete parameter after a continuous parameter"},
        // Counts and page ids are unsigned decimals: a sign or a word is refused
        // (a page id of -1 wrapped the page count to 0 and wrote past the pages).
        {R"(<rootnode><param name="P" dest_slot="0"><slot id="-1"><dest name="Level"/></slot></param></rootnode>)",
         "invalid stoul argument"},
        {R"(<rootnode><block name="B" nbblock="-1"><param name="P" dest_slot="0"><dest name="Level"/></param></block></rootnode>)",
         "invalid stoul argument"},
        {R"(<rootnode><block name="B" nbblock="two"><param name="P" dest_slot="0"><dest name="Level"/></param></block></rootnode>)",
         "invalid stoul argument"},
        {R"(<rootnode><param name="P" dest_slot="0"><slot id="99999999999"><dest name="Level"/></slot></param></rootnode>)",
         "stoul argument out of range"},
        // A slot page without any destination.
        {R"(<rootnode><param name="P" dest_slot="0"><slot id="0"><dest name="Level"/></slot><slot id="1"/></param></rootnode>)",
         "Load mapped parameter failed on file"},
        // A file that opens but holds nothing is damaged, not absent.
        {"", "Error on opening mapping XML file : "},
    };
    for (const auto& c : cases)
    {
        paramstest::LogLines log;
        Manager m({}, c.mXml);
        EXPECT_FALSE(m.mReadOk) << c.mXml;
        EXPECT_GE(log.Count(c.mLogged), 1u) << c.mXml << "\n" << log.All();
        // The log line names the file and gives the reader's own text after it.
        EXPECT_EQ(log.Count("[XML] Error on parse mapping file " + m.mHost.mMappingFile + " : "), 1u) << log.All();
        EXPECT_EQ(log.Count("is damaged"), 0u) << log.All();
    }
}

TEST(MacroConfigFile, MissingFileMeansNoConfigurations)
{
    paramstest::LogLines log;
    const int level = CLog::GetInstance()->GetCategoryLevel("parameters");
    CLog::GetInstance()->SetCategoryLevel("parameters", kLogInfo);
    FakeHost host;
    host.mMappingFile = "/nonexistent/mapping.pref.xml";
    ParamMappingMgr mgr(host);
    EXPECT_TRUE(mgr.SetPresetManager(&host, 25));
    EXPECT_TRUE(mgr.GetMappingConfigs().empty());
    // The line ends with the path: nothing is added after it.
    const std::string said = " No param mapping file : " + host.mMappingFile;
    std::size_t exact = 0;
    for (std::string line : log.Lines())
    {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.size() >= said.size() && line.compare(line.size() - said.size(), said.size(), said) == 0)
            ++exact;
    }
    EXPECT_EQ(exact, 1u) << log.All();
    CLog::GetInstance()->SetCategoryLevel("parameters", level);
}

// A host instrument takes the default macros of the instruments it may hold
// in its parts from their own mapping files, and builds no macro
// configurations of its own; another instrument reads only its file.
TEST(MacroConfigFile, AHostReadsTheDefaultMacrosOfItsPartsInstruments)
{
    const char* base = std::getenv("KYV_TEST_TMP");
    const std::filesystem::path folder =
        std::filesystem::path(base != nullptr ? base : "/tmp") / "macros" / "hosted-defaults";
    std::filesystem::remove_all(folder);
    const std::filesystem::path part =
        folder / Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(22, true) / "resources";
    std::filesystem::create_directories(part);
    std::ofstream(part / "mapping.pref.xml") << R"(<rootnode>
        <defaultmappingmacro name="Part"><macro name="Shine"><dest name="Cutoff"/></macro></defaultmappingmacro>
        <param name="Ignored" dest_slot="current"><dest name="Level"/></param>
      </rootnode>)";
    std::ofstream(folder / "mapping.pref.xml") << R"(<rootnode>
        <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/></param></rootnode>)";
    for (const std::uint32_t instrument : {60u, 25u})
    {
        FakeHost host;
        host.mMappingFile = (folder / "mapping.pref.xml").string();
        ParamMappingMgr mgr(host);
        ASSERT_TRUE(mgr.SetPresetManager(&host, instrument));
        const auto& macros = mgr.GetDefaultMappingMacros();
        const bool hosted = instrument == 60;
        ASSERT_EQ(macros.at(22).size(), hosted ? 1u : 0u) << instrument;
        if (hosted)
            EXPECT_EQ(macros[22][0].mName, "Shine");
        EXPECT_EQ(mgr.FindConfig("Macro1_Mapped") != nullptr, !hosted) << instrument;
        EXPECT_EQ(mgr.FindConfig("Ignored"), nullptr) << "only the part's default macros are read";
    }
    std::filesystem::remove_all(folder);
}

// An empty mapping file of an instrument a host may hold is a damaged file,
// not an absent one: the read fails and names it, where taking it for absent
// would leave that instrument without its default macros and report success.
// The log line carries the error's own text, its location included.
TEST(MacroConfigFile, AHostFailsOnAnEmptyFileOfAPartsInstrument)
{
    const char* base = std::getenv("KYV_TEST_TMP");
    const std::filesystem::path folder =
        std::filesystem::path(base != nullptr ? base : "/tmp") / "macros" / "hosted-empty";
    std::filesystem::remove_all(folder);
    const std::filesystem::path part =
        folder / Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(22, true) / "resources";
    std::filesystem::create_directories(part);
    std::ofstream(part / "mapping.pref.xml").close();
    std::ofstream(folder / "mapping.pref.xml") << R"(<rootnode>
        <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/></param></rootnode>)";
    for (const std::uint32_t instrument : {60u, 25u})
    {
        paramstest::LogLines log;
        FakeHost host;
        host.mMappingFile = (folder / "mapping.pref.xml").string();
        ParamMappingMgr mgr(host);
        const bool hosted = instrument == 60;
        EXPECT_EQ(mgr.SetPresetManager(&host, instrument), !hosted) << instrument;
        if (hosted)
        {
            const std::string said = "[XML] Error on parse mapping file " + host.mMappingFile +
                                     " : Error on opening mapping XML file : " + part.string() + "//mapping.pref.xml(";
            EXPECT_EQ(log.Count(said), 1u) << log.All();
        }
    }
    std::filesystem::remove_all(folder);
}

// A mappable parameter whose storage no configuration names is reported by
// the instrument's catalogue name.
TEST(MacroConfigFile, AnUnconfiguredOwnerIsReportedWithTheInstrumentsName)
{
    paramstest::LogLines log;
    Manager m({}, R"(<rootnode><param name="__Mapped__" dest_slot="any"><dest name="Level"/></param></rootnode>)");
    ASSERT_TRUE(m.mReadOk);
    EXPECT_GE(log.Count("Couldn't find parameter __HW_Mapped__ in the list of mapped parameters for instrument " +
                        Vorlake::JuceVorlakeLib::InstrumentCatalog::GetName(25) + "."),
              1u)
        << log.All();
}

TEST(MacroConfigFile, SecondPresetManagerKeepsTheFirst)
{
    Manager m;
    const auto before = m.mMgr.GetMappingConfigs().size();
    m.mHost.mMappingFile = "/nonexistent/other.xml";
    int other = 0;
    EXPECT_TRUE(m.mMgr.SetPresetManager(&other, 25));
    EXPECT_EQ(m.mMgr.GetMappingConfigs().size(), before);
}

// -- Storage and slot selection ------------------------------------------------------------------------

TEST(MacroStorage, ReadsStoredIndexesForASlot)
{
    Manager m;
    const std::int32_t storage = m.mHost.Id("Macro1_Mapped0");
    const struct
    {
        std::int32_t mStored;
        std::int32_t mSlot;
        std::int32_t mExpected;
    } cases[] = {{5, 2, 2000005}, {5, -2, 5}, {5, 0, 5}, {-1, 2, -1}, {-1, -2, -1}};
    for (const auto& c : cases)
    {
        m.mHost.mInts[storage] = c.mStored;
        EXPECT_EQ(m.mMgr.ReadStorageParam(storage, c.mSlot), c.mExpected) << c.mStored << " " << c.mSlot;
    }
}

TEST(MacroStorage, WriteRefusesATargetOfAnotherPart)
{
    paramstest::LogLines log;
    Manager m;
    const std::int32_t storage = m.mHost.Id("Macro1_Mapped0");
    m.mMgr.WriteStorageParam(storage, 1, 2000005, nullptr);
    EXPECT_EQ(m.mHost.GetIntData(storage), -1);
    EXPECT_EQ(log.Count("Can't set mapping: paramid 2000005 doesn't belong to slot 1"), 1u);
    m.mMgr.WriteStorageParam(storage, 1, 1000005, nullptr);
    EXPECT_EQ(m.mHost.GetIntData(storage), 5);
}

TEST(MacroSlots, MapControllerTabSelectsTheEditedSlot)
{
    Manager m;
    const std::int32_t tab = m.mHost.Id("MapControllerTab");
    for (const auto& [value, slot] : {std::pair{0.5f, 1}, {1.0f, 2}, {0.0f, 0}, {0.33333334f, 1}, {0.6666667f, 2}})
    {
        m.mHost.SetFloatValue(2, tab, value);
        EXPECT_EQ(m.mMgr.GetCurrentSlot(), slot) << value;
    }
    // A preset load does not switch the slot.
    m.mHost.SetFloatValue(4, tab, 1.0f);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 2);
    m.mHost.SetFloatValue(4, tab, 0.0f);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 2);
}

TEST(MacroSlots, APartButtonSelectsItsSlotUnlessItServedAnotherAction)
{
    Manager m;
    const std::int32_t first = m.mHost.Id("ControllerTabSelect1");
    auto press = [&](int inSlot, float inValue) { m.mHost.SetFloatValue(5, first + inSlot, inValue); };
    press(1, 1.0f);
    press(1, 0.0f);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 1);
    // Both part buttons held together split: their releases select nothing.
    press(1, 1.0f);
    press(2, 1.0f);
    press(2, 0.0f);
    press(1, 0.0f);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 1);
    // A button that served a transfer while held selects nothing either...
    press(2, 1.0f);
    m.mMgr.SetPartButtonUsed();
    press(2, 0.0f);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 1);
    // ...and the next plain press selects again.
    press(2, 1.0f);
    press(2, 0.0f);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 2);
    // In mapping mode the buttons are refused.
    m.mMgr.SetMappingModeParam(true);
    press(0, 1.0f);
    press(0, 0.0f);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 2);
}

TEST(MacroSlots, StoredIdsBeyondThePartsAreCleared)
{
    paramstest::LogLines log;
    Manager m;
    m.mHost.Store("Macro1_Mapped1", 3000000);
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    EXPECT_EQ(Stored(m, "Macro1_Mapped1"), -1);
    EXPECT_EQ(log.Count("Incorrect mapped id 3000000 on slot 0 mapping_family Macro1_Mapped idx 1"), 1u) << log.All();
}

// A reload for one macro works on the slot it names and gives the loading
// slot back, also when that slot is refused: left on a slot that does not
// exist, every later load would stop listening to what it maps.
TEST(MacroSlots, AReloadForOneMacroGivesTheLoadingSlotBack)
{
    Manager m;
    const std::int32_t before = m.mMgr.GetLoadingSlot();
    for (const std::int32_t slot : {5, -1, 1, 0})
    {
        m.mMgr.LoadCurrentSlot(2, false, false, false, slot, 0);
        EXPECT_EQ(m.mMgr.GetLoadingSlot(), before) << slot;
    }
    // The loads after it still map and listen.
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Macro1"), m.mHost.Id("Cutoff"), 0));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), m.mHost.Id("Cutoff"));
}

TEST(MacroSlots, AFamilyWithoutItsConfigurationIsReportedAndLeftAlone)
{
    // A mapping file that names no knob configuration: the knobs' storage is
    // reported and kept as the preset has it, the macros still load.
    paramstest::LogLines log;
    const int level = CLog::GetInstance()->GetCategoryLevel("parameters");
    CLog::GetInstance()->SetCategoryLevel("parameters", kLogNotice);
    Manager m({}, R"(<rootnode><defaultmappingmacro name="Defaults"/></rootnode>)");
    ASSERT_TRUE(m.mReadOk);
    m.mHost.Store("__HW_Mapped__0", 7);
    m.mHost.Store("Macro1_Mapped1", 3000000);
    m.mMgr.LoadCurrentSlot(2, true, false, false, 0);
    EXPECT_EQ(log.Count("Can't find mapping family __HW_Mapped__"), 1u) << log.All();
    EXPECT_EQ(Stored(m, "__HW_Mapped__0"), 7) << "no default replaces it";
    EXPECT_EQ(Stored(m, "Macro1_Mapped1"), -1) << "the macros are loaded";
    CLog::GetInstance()->SetCategoryLevel("parameters", level);
}

TEST(MacroSlots, OldMultiPresetsUpgradeTheirPartIds)
{
    const struct
    {
        const char* mVersion;
        bool mMulti;
        std::int32_t mExpected;
        // A single preset converted into a multi one since its load: its ids
        // are of the current scheme already.
        bool mConverted = false;
    } cases[] = {{"5.1.9", true, 1000005},
                 {"", true, 1000005},
                 {"5.2.0", true, 60005},
                 {"5.1.9", false, 60005},
                 {"5.1.9", true, 60005, true}};
    for (const auto& c : cases)
    {
        Manager m;
        m.mHost.mMulti = c.mMulti;
        m.mHost.mVersion = c.mVersion;
        m.mHost.mHasPreset = c.mConverted;
        m.mHost.mPreset.mId.mSlotFlagA = c.mConverted;
        m.mHost.mInstrument[1] = 25;
        m.mHost.Store("Macro1_Mapped0", 60005);
        paramstest::LogLines log;
        m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
        if (c.mExpected == 1000005)
            EXPECT_EQ(Stored(m, "Macro1_Mapped0"), 1000005) << c.mVersion;
        else // read as it is: no parameter of the main slot has that index
            EXPECT_EQ(log.Count("Mapped Param Id not found 60005"), 1u)
                << c.mVersion << " " << c.mMulti << " " << c.mConverted;
    }
}

TEST(MacroSlots, DefaultMacroMappingWidensTheRangeToTheTarget)
{
    Manager m;
    m.mHost.Set("Cutoff", 0.8f);
    m.mMgr.LoadCurrentSlot(4, false, true, false, 0);
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), m.mHost.Id("Cutoff"));
    EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Min0"), 0.2f);
    EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Max0"), 0.8f);
    // The target keeps the value it had.
    EXPECT_NEAR(m.mHost.Get("Cutoff"), 0.8f, 1e-6);
}

// A default mapping with a single envelope step has no active segment: its
// curve is the identity, and the macro goes where the target already is.
TEST(MacroSlots, DefaultMappingWithoutActiveSegmentKeepsTheTargetWhereItWas)
{
    Manager m({}, R"(<rootnode>
      <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/><dest name="Cutoff"/></param>
      <param name="__Mapped__" dest_slot="any" default_mapping="1"><dest name="Level"/></param>
      <defaultmappingmacro name="Defaults">
        <macro name="Brightness"><dest name="Cutoff" env_step1="0"/></macro>
      </defaultmappingmacro>
    </rootnode>)");
    ASSERT_TRUE(m.mReadOk);
    m.mHost.Set("Cutoff", 0.8f);
    m.mMgr.LoadCurrentSlot(4, false, true, false, 0);
    ASSERT_EQ(Stored(m, "Macro1_Mapped0"), m.mHost.Id("Cutoff"));
    EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_EnvCount0"), 0.0f);
    EXPECT_NEAR(m.mHost.Get("Macro1"), 0.8f, 1e-6);
    EXPECT_NEAR(m.mHost.Get("Cutoff"), 0.8f, 1e-6);
}

// -- Assignments ---------------------------------------------------------------------------------------

TEST(MacroAssign, TakesTheFirstOfTheTrailingEmptySlots)
{
    const struct
    {
        std::vector<std::int32_t> mStorage;
        int mExpectedSlot; // -1: not assigned
    } cases[] = {{{5, -1, 7, -1, -1}, 3}, {{5, 7, -1, -1, 9}, -1}, {{-1, -1, -1, -1, -1}, 0}};
    for (const auto& c : cases)
    {
        Manager m;
        for (std::size_t i = 0; i < c.mStorage.size(); ++i)
            m.mHost.Store("Macro1_Mapped" + std::to_string(i), c.mStorage[i]);
        m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
        const std::int32_t level = m.mHost.Id("Level");
        m.mMgr.AssignParamToMacro(level);
        for (std::size_t i = 0; i < c.mStorage.size(); ++i)
        {
            const std::int32_t expected = static_cast<int>(i) == c.mExpectedSlot ? level : c.mStorage[i];
            EXPECT_EQ(Stored(m, "Macro1_Mapped" + std::to_string(i)), expected) << i;
        }
    }
}

// Without "Macro Edited" the first macro is the edited one: an assignment
// goes to it rather than to no macro.
TEST(MacroAssign, WithoutTheEditedMacroParameterTheFirstMacroTakesTheAssignment)
{
    Manager m({.mWithoutEditedMacro = true});
    EXPECT_EQ(m.mMgr.GetEditedMacroIndex(), 0);
    const std::int32_t level = m.mHost.Id("Level");
    m.mMgr.AssignParamToMacro(level);
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), level);
}

TEST(MacroAssign, UndoRestoresThePreviousTarget)
{
    // The history names the macro as the user sees it, not by its key.
    InstrumentShape shape;
    shape.mMacroDisplayNames = true;
    Manager m(shape);
    m.mHost.mUndo = std::make_unique<UndoSystem>([clock = std::int64_t{0}]() mutable { return clock += 1'000'000'000; },
                                                 [](std::function<void()>) { return false; });
    const std::int32_t macro = m.mHost.Id("Macro1");
    const std::int32_t level = m.mHost.Id("Level");
    const std::int32_t cutoff = m.mHost.Id("Cutoff");
    ASSERT_TRUE(m.mMgr.SetMapping(macro, level, 0));
    m.mHost.mUndo->EndTransaction(false);
    ASSERT_TRUE(m.mMgr.SetMapping(macro, cutoff, 0));
    m.mHost.mUndo->EndTransaction(false);
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), cutoff);
    const auto& history = m.mHost.mUndo->GetTransactions();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(m.mHost.mUndo->GetEntryName(m.mHost.mUndo->GetNumTransactions()), "Macro 1: Level \xE2\x86\x92 Cutoff");
    m.mHost.mUndo->Undo();
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), level);
    m.mHost.mUndo->Redo();
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), cutoff);
}

TEST(MacroAssign, AParameterSitsInOneMacroAtATime)
{
    Manager m;
    const std::int32_t level = m.mHost.Id("Level");
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Macro1"), level, 0));
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Macro2"), level, 2));
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), -1);
    EXPECT_EQ(Stored(m, "Macro2_Mapped2"), level);
}

TEST(MacroAssign, ATargetTakesAtMost36Mappings)
{
    paramstest::LogLines log;
    Manager m({8, 5});
    const std::int32_t level = m.mHost.Id("Level");
    // Macros keep a target to themselves, so fill its mappings from the storage directly.
    int mapped = 0;
    for (int macro = 1; macro <= 8 && mapped < 36; ++macro)
        for (int i = 0; i < 5 && mapped < 36; ++i, ++mapped)
            m.mHost.Store("Macro" + std::to_string(macro) + "_Mapped" + std::to_string(i), level);
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    std::vector<MappingEntry> entries;
    EXPECT_TRUE(m.mMgr.FindMacroMappingsOfParam(level, entries));
    EXPECT_EQ(entries.size(), 36u);
    // The 37th is refused and logged.
    EXPECT_FALSE(m.mMgr.SetMapping(m.mHost.Id("Knob1"), level, 0));
    EXPECT_EQ(Stored(m, "__HW_Mapped__0"), -1);
    EXPECT_EQ(log.Count("already has 36 mappings"), 1u) << log.All();
    const Macros::MappingSnapshot* snapshot = m.mMgr.GetPublisher().Acquire(0);
    ASSERT_NE(snapshot->FindTarget(level), nullptr);
    EXPECT_EQ(snapshot->FindTarget(level)->mCount, 36u);
    m.mMgr.GetPublisher().Release(0);
}

TEST(MacroAssign, ADependentBeyond108IsLeftOutOfTheSnapshot)
{
    paramstest::LogLines log;
    // One macro of 110 storage slots driving 110 distinct parameters of two parts.
    Manager m({1, 110});
    const std::int32_t macro = m.mHost.Id("Macro1");
    for (int i = 0; i < 110; ++i)
        m.mHost.Store("Macro1_Mapped" + std::to_string(i), m.mHost.Id("Macro1_Amount" + std::to_string(i)));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    m.mMgr.PublishSnapshot();
    const Macros::MappingSnapshot* snapshot = m.mMgr.GetPublisher().Acquire(0);
    ASSERT_NE(snapshot->FindSource(macro), nullptr);
    EXPECT_EQ(snapshot->FindSource(macro)->mCount, 108u);
    m.mMgr.GetPublisher().Release(0);
    EXPECT_GE(log.Count("drives more than 108 parameters"), 1u);
}

TEST(MacroAssign, AClickedOwnerChoosesTheAssignmentTarget)
{
    Manager m;
    const std::int32_t knob3 = m.mHost.Id("Knob3");
    const std::int32_t knob4 = m.mHost.Id("Knob4");
    auto published = [&] { return m.mHost.Get("CurrentMapAssignTargetParamId"); };
    // An assignable knob is the target itself; it drives nothing yet.
    EXPECT_EQ(m.mMgr.UpdateAssignTarget(m.mHost.Id("Knob1")), m.mHost.Id("Knob1"));
    EXPECT_EQ(published(), -1.0f);
    // A knob that is not assignable takes the first free one of the edited slot...
    EXPECT_EQ(m.mMgr.UpdateAssignTarget(knob4), knob3);
    std::int32_t target = -1;
    ASSERT_TRUE(m.mMgr.GetSingleMappingTarget(knob4, target));
    EXPECT_EQ(target, knob3);
    // ...and later goes through what it drives; what that drives is published.
    ASSERT_TRUE(m.mMgr.SetMapping(knob3, m.mHost.Id("Level"), 0));
    EXPECT_EQ(m.mMgr.UpdateAssignTarget(knob4), knob3);
    EXPECT_EQ(published(), static_cast<float>(m.mHost.Id("Level")));
    // A macro or nothing clears it.
    EXPECT_EQ(m.mMgr.UpdateAssignTarget(m.mHost.Id("Macro1")), -1);
    EXPECT_EQ(published(), -1.0f);
    EXPECT_EQ(m.mMgr.UpdateAssignTarget(knob3), knob3);
    EXPECT_EQ(m.mMgr.UpdateAssignTarget(-1), -1);
    EXPECT_EQ(published(), -1.0f);
}

// Among several free assignable knobs the first in the slot table's order
// takes the click; a knob that already drives something never does.
TEST(MacroAssign, TheFirstFreeKnobInTableOrderTakesTheClick)
{
    for (const std::vector<std::string>& busy :
         std::vector<std::vector<std::string>>{{}, {"Knob1"}, {"Knob1", "Knob2"}, {"Knob2"}, {"Knob3"}})
    {
        Manager m({.mKnobsInMainSlot = true});
        for (const std::string& knob : busy)
            ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id(knob), m.mHost.Id("Level"), 0));
        const std::int32_t knob4 = m.mHost.Id("Knob4");
        std::vector<std::int32_t> free;
        for (const char* knob : {"Knob1", "Knob2", "Knob3"})
            if (std::find(busy.begin(), busy.end(), knob) == busy.end())
                free.push_back(m.mHost.Id(knob));
        std::int32_t expected = -1;
        for (const auto& [id, info] : m.mMgr.GetSlot(0).mMappableParams)
            if (std::find(free.begin(), free.end(), id) != free.end())
            {
                expected = id;
                break;
            }
        ASSERT_NE(expected, -1);
        EXPECT_EQ(m.mMgr.UpdateAssignTarget(knob4), expected);
        std::int32_t target = -1;
        ASSERT_TRUE(m.mMgr.GetSingleMappingTarget(knob4, target));
        EXPECT_EQ(target, expected);
        for (const std::string& knob : busy)
            EXPECT_NE(target, m.mHost.Id(knob)) << knob << " already drives Level";
    }
}

TEST(MacroQueries, MacroIndexFollowsKnobsAndStopsOnACycle)
{
    Manager m;
    const std::int32_t knob1 = m.mHost.Id("Knob1");
    const std::int32_t knob2 = m.mHost.Id("Knob2");
    m.mHost.Store("__HW_Mapped__0", m.mHost.Id("Macro2"));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    std::int32_t number = 0;
    EXPECT_TRUE(m.mMgr.GetMacroIndexOfParam(knob1, number));
    EXPECT_EQ(number, 2);
    // Knob1 -> Knob2 -> Knob1.
    m.mHost.Store("__HW_Mapped__0", knob2);
    m.mHost.Store("__HW_Mapped__1", knob1);
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    EXPECT_FALSE(m.mMgr.GetMacroIndexOfParam(knob1, number));
}

// What a host automation of an owner moves along, for the undo recording:
// a knob's single target, never one of a macro's (one of its eight in use).
TEST(MacroQueries, TheMacroMappingOfAKnobIsItsSingleTarget)
{
    Manager m;
    const std::int32_t knob1 = m.mHost.Id("Knob1");
    const std::int32_t macro = m.mHost.Id("Macro1");
    std::int32_t target = -1;
    EXPECT_FALSE(m.mMgr.GetMacroMappingOfParam(knob1, target)) << "the knob drives nothing yet";
    m.mHost.Store("__HW_Mapped__0", m.mHost.Id("Level"));
    ASSERT_TRUE(m.mMgr.SetMapping(macro, m.mHost.Id("Cutoff"), 0));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    ASSERT_TRUE(m.mMgr.GetMacroMappingOfParam(knob1, target));
    EXPECT_EQ(target, m.mHost.Id("Level"));
    EXPECT_TRUE(m.mMgr.IsMappedParamEnabled(knob1));
    ASSERT_TRUE(m.mMgr.GetMappingTarget(macro, target, 0));
    EXPECT_FALSE(m.mMgr.GetMacroMappingOfParam(macro, target));
}

// -- Display texts along the chain of owners ---------------------------------------------------------

namespace
{

// The parameters told their display text, in order.
std::vector<std::string> ToldNames(const Manager& inManager)
{
    std::vector<std::string> names;
    for (const auto& [id, text] : inManager.mHost.mDisplayTexts)
        names.push_back(inManager.mMgr.GetDescriptor(id)->mName);
    return names;
}

// The text told to a parameter last.
std::string ToldText(const Manager& inManager, std::int32_t inId)
{
    std::string told;
    for (const auto& [id, text] : inManager.mHost.mDisplayTexts)
        if (id == inId)
            told = text;
    return told;
}

} // namespace

TEST(MacroChain, TellsTheTargetThenItsSingleSlotOwnersDepthFirst)
{
    Manager m;
    // Level is driven by Knob2 and Knob3 (single slots) and by Macro1 (an
    // amount slot, where the chain stops); Knob1 drives Knob2.
    m.mHost.Store("__HW_Mapped__0", m.mHost.Id("Knob2"));
    m.mHost.Store("__HW_Mapped__1", m.mHost.Id("Level"));
    m.mHost.Store("__HW_Mapped__2", m.mHost.Id("Level"));
    m.mHost.Store("Macro1_Mapped0", m.mHost.Id("Level"));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);

    const struct
    {
        const char* mStart;
        std::vector<std::string> mTold;
    } cases[] = {
        {"Level", {"Level", "Knob2", "Knob1", "Knob3"}},
        {"Knob2", {"Knob2", "Knob1"}},
        {"Knob1", {"Knob1"}},
        {"Macro1", {"Macro1"}},
    };
    for (const auto& c : cases)
    {
        m.mHost.mDisplayTexts.clear();
        m.mMgr.NotifyMappingChain(m.mHost.Id(c.mStart));
        EXPECT_EQ(ToldNames(m), c.mTold) << c.mStart;
        ASSERT_FALSE(m.mHost.mDisplayTexts.empty());
        EXPECT_EQ(m.mHost.mDisplayTexts.front().first, m.mHost.Id(c.mStart));
    }
    // A knob reads as what it drives, through the knobs on the way.
    m.mHost.mDisplayTexts.clear();
    m.mMgr.NotifyMappingChain(m.mHost.Id("Level"));
    EXPECT_EQ(ToldText(m, m.mHost.Id("Knob1")), "Level");
    m.mHost.mDisplayTexts.clear();
    m.mMgr.NotifyMappingChain(-1);
    EXPECT_TRUE(m.mHost.mDisplayTexts.empty());
}

TEST(MacroChain, ARingOfKnobsTellsEachOnce)
{
    Manager m;
    m.mHost.Store("__HW_Mapped__0", m.mHost.Id("Knob2"));
    m.mHost.Store("__HW_Mapped__1", m.mHost.Id("Knob1"));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    m.mHost.mDisplayTexts.clear();
    m.mMgr.NotifyMappingChain(m.mHost.Id("Knob1"));
    EXPECT_EQ(ToldNames(m), (std::vector<std::string>{"Knob1", "Knob2"}));
}

TEST(MacroChain, LoadsAndEditsTellTheOwners)
{
    Manager m;
    m.mHost.Store("__HW_Mapped__0", m.mHost.Id("Knob2"));
    m.mHost.Store("__HW_Mapped__1", m.mHost.Id("Level"));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    // The owners in ascending id order (Knob1, then Knob2 and its driver),
    // then the macros as their names are read.
    const std::vector<std::string> told = ToldNames(m);
    const std::vector<std::string> tail{"Knob1", "Knob2", "Knob1", "Macro1", "Macro2"};
    ASSERT_GE(told.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(told.end() - static_cast<std::ptrdiff_t>(tail.size()), told.end()), tail);
    m.mHost.mDisplayTexts.clear();
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Knob2"), m.mHost.Id("Cutoff"), 0));
    EXPECT_EQ(ToldNames(m), (std::vector<std::string>{"Knob2", "Knob1"}));
}

// -- Mapped values ---------------------------------------------------------------------------------------

// Reads owner values for the audio-side computation from the fake host.
struct HostReader : Macros::IMappingValueReader
{
    explicit HostReader(const FakeHost& inHost) : mHost(inHost) {}
    float GetMappingValue(std::int32_t inId) const override { return mHost.GetFloatValue(inId); }
    const FakeHost& mHost;
};

// A default macro with two destinations leaves both where the patch holds
// them (the second one's curve bends through its own value), and a later move
// of the macro drives both the same way on the message and the audio thread.
TEST(MacroValues, ADefaultMacroOnTwoTargetsKeepsEachWhereItWas)
{
    const char* xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <param name="__Mapped__" dest_slot="any" default_mapping="1"><dest name="Level"/></param>
  <defaultmappingmacro name="Defaults">
    <macro name="Brightness"><dest name="Level"/><dest name="Cutoff"/></macro>
  </defaultmappingmacro>
</rootnode>
)";
    const struct
    {
        float mLevel, mCutoff; // what the patch holds
        float mMove;           // the macro's next value
        float mLevelAfter, mCutoffAfter;
    } cases[] = {
        {1.0f, 0.0f, 0.5f, 0.5f, 0.0f}, // the macro at its top: the second curve lies flat on 0
        {0.6f, 0.2f, 0.3f, 0.3f, 0.1f}, // the second curve ends on the point (0.6, 0.2)
    };
    for (const auto& c : cases)
    {
        Manager m({}, xml);
        m.mHost.Set("Level", c.mLevel);
        m.mHost.Set("Cutoff", c.mCutoff);
        m.mMgr.LoadCurrentSlot(4, false, true, false, 0);
        const std::int32_t macro = m.mHost.Id("Macro1");
        const std::int32_t level = m.mHost.Id("Level");
        const std::int32_t cutoff = m.mHost.Id("Cutoff");
        ASSERT_EQ(Stored(m, "Macro1_Mapped0"), level);
        ASSERT_EQ(Stored(m, "Macro1_Mapped1"), cutoff);
        EXPECT_NEAR(m.mHost.Get("Macro1"), c.mLevel, 1e-6) << c.mLevel;
        EXPECT_NEAR(m.mHost.Get("Level"), c.mLevel, 1e-6) << c.mLevel;
        EXPECT_NEAR(m.mHost.Get("Cutoff"), c.mCutoff, 1e-6) << c.mLevel;

        m.mMgr.ApplyOwnerValue(macro, c.mMove);
        EXPECT_NEAR(m.mHost.Get("Level"), c.mLevelAfter, 1e-6) << c.mLevel;
        EXPECT_NEAR(m.mHost.Get("Cutoff"), c.mCutoffAfter, 1e-6) << c.mLevel;
        m.mMgr.PublishSnapshot();
        const Macros::MappingSnapshot* snapshot = m.mMgr.GetPublisher().Acquire(0);
        Macros::MappedValues out;
        snapshot->ComputeDependentValues(macro, c.mMove, HostReader(m.mHost), out);
        m.mMgr.GetPublisher().Release(0);
        std::map<std::int32_t, float> values;
        for (std::size_t i = 0; i < out.mCount; ++i)
            values[out.mValues[i].mParamId] = out.mValues[i].mValue;
        ASSERT_EQ(values.count(level), 1u) << c.mLevel;
        ASSERT_EQ(values.count(cutoff), 1u) << c.mLevel;
        EXPECT_NEAR(values[level], c.mLevelAfter, 1e-6) << c.mLevel;
        EXPECT_NEAR(values[cutoff], c.mCutoffAfter, 1e-6) << c.mLevel;
    }
}

TEST(MacroValues, AMacroDrivesItsTargetFromTheBaseValue)
{
    const struct
    {
        float mAmount;
        float mExpected;
    } cases[] = {{1.0f, 0.95f}, {0.25f, 0.0f}, {0.5f, 0.2f}, {0.75f, 0.575f}};
    for (const auto& c : cases)
    {
        Manager m;
        const std::int32_t macro = m.mHost.Id("Macro1");
        const std::int32_t level = m.mHost.Id("Level");
        ASSERT_TRUE(m.mMgr.SetMapping(macro, level, 0));
        m.mHost.Set("Macro1_Amount0", c.mAmount);
        m.mMgr.SetBaseValue(level, 0.2f);
        m.mMgr.ApplyOwnerValue(macro, 0.75f);
        EXPECT_NEAR(m.mHost.Get("Level"), c.mExpected, 1e-6) << c.mAmount;

        // The audio thread computes the same from the published snapshot.
        m.mMgr.PublishSnapshot();
        const Macros::MappingSnapshot* snapshot = m.mMgr.GetPublisher().Acquire(0);
        Macros::MappedValues out;
        snapshot->ComputeDependentValues(macro, 0.75f, HostReader(m.mHost), out);
        m.mMgr.GetPublisher().Release(0);
        ASSERT_EQ(out.mCount, 1u);
        EXPECT_EQ(out.mValues[0].mParamId, level);
        EXPECT_NEAR(out.mValues[0].mValue, c.mExpected, 1e-6) << c.mAmount;
    }
}

TEST(MacroValues, ANewMappingKeepsTheTargetWhereItWas)
{
    Manager m;
    m.mHost.Set("Level", 0.3f);
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Macro1"), m.mHost.Id("Level"), 0));
    EXPECT_NEAR(m.mHost.Get("Macro1"), 0.3f, 1e-6);
    EXPECT_NEAR(m.mHost.Get("Level"), 0.3f, 1e-6);
    EXPECT_EQ(m.mMgr.FindBaseValue(m.mHost.Id("Level")).value_or(-1.0f), 0.0f);
}

TEST(MacroValues, MovingAMappedParameterDerivesItsBase)
{
    Manager m;
    const std::int32_t level = m.mHost.Id("Level");
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Macro1"), level, 0));
    m.mHost.Set("Macro1_Amount0", 0.75f); // signed 0.5
    m.mHost.Set("Macro1", 0.6f);          // contribution 0.3
    m.mHost.SetFloatValue(11, level, 0.2f);
    EXPECT_NEAR(m.mMgr.FindBaseValue(level).value_or(9.0f), -0.1f, 1e-6);
}

// A part's macro takes the targets it drives along when its base value is
// set, whether the host sees the macro or not.
TEST(MacroValues, APartMacroTakesItsTargetsAlong)
{
    for (const bool internal : {false, true})
    {
        PartsManager m({4, 5, internal});
        FakeHost& host = m.mHost;
        const std::int32_t macro = host.Id("Macro1", 1);
        const std::int32_t level = host.Id("Level", 1);
        ASSERT_EQ((static_cast<std::uint32_t>(macro) & kInternalParamFlag) != 0, internal);
        ASSERT_TRUE(m.mMgr.SetMapping(macro, level, 0)) << internal;
        host.Set("Macro1_Amount0", 1.0f, 1); // the full range upwards
        m.mMgr.SetBaseValue(level, 0.1f);
        m.mMgr.SetMappedBaseValue(2, macro, 0.6f);
        EXPECT_NEAR(host.Get("Macro1", 1), 0.6f, 1e-6) << internal;
        EXPECT_NEAR(host.Get("Level", 1), 0.7f, 1e-6) << "internal macro: " << internal;
    }
}

TEST(MacroValues, EditingTheMaximumSetsTheAmount)
{
    Manager m;
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Macro1"), m.mHost.Id("Level"), 0));
    m.mHost.Set("Macro1_Min0", 0.0f);
    m.mHost.Set("Macro1_Max0", 0.5f);
    m.mMgr.PerformMappedEdit(11, m.mHost.Id("Macro1_Max0"));
    EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Amount0"), 0.75f);
}

// -- Owner edits ---------------------------------------------------------------------------------------

namespace
{
// The host calls with the ids of inNames put for their letters ("undo L").
std::vector<std::string> Calls(const Manager& inManager, const std::vector<std::string>& inTemplate,
                               const std::map<std::string, std::string>& inNames)
{
    std::vector<std::string> out;
    for (const std::string& line : inTemplate)
    {
        std::istringstream words(line);
        std::string word, text;
        while (words >> word)
        {
            const auto name = inNames.find(word);
            text += (text.empty() ? "" : " ") +
                    (name != inNames.end() ? std::to_string(inManager.mHost.Id(name->second)) : word);
        }
        out.push_back(text);
    }
    return out;
}
} // namespace

// A knob (a single-slot owner) driving a plain parameter: what the move does
// to the undo history and what the host hears, by where the move came from.
TEST(MacroOwnerEdits, AKnobMoveReachesItsTargetByOrigin)
{
    const struct
    {
        std::uint32_t mOrigin;
        std::vector<std::string> mCalls;
    } cases[] = {
        // The editor: undoable, and the target reaches the host in a gesture of its own.
        {11, {"undo L origin 11", "begin L", "edited L", "write back L", "end L"}},
        // A hardware controller: undoable, the host hears nothing of the target.
        {5, {"undo L origin 5"}},
        // The host automating the knob: nothing recorded, nothing echoed.
        {0, {}},
        // The engine's report is not recorded.
        {3, {"begin L", "edited L", "write back L", "end L"}},
    };
    for (const auto& c : cases)
    {
        Manager m;
        m.mHost.Store("__HW_Mapped__0", m.mHost.Id("Level"));
        m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
        m.mHost.mCalls.clear();
        m.mMgr.ApplyOwnerEdit(c.mOrigin, m.mHost.Id("Knob1"), 0.7f);
        EXPECT_EQ(m.mHost.mCalls, Calls(m, c.mCalls, {{"L", "Level"}})) << c.mOrigin;
        EXPECT_FLOAT_EQ(m.mHost.Get("Level"), 0.7f) << c.mOrigin;
    }
}

// A knob driving a macro: the macro takes the value as its base, moves its
// targets, and is what the host sees move; an open gesture is not doubled.
TEST(MacroOwnerEdits, AKnobOnAMacroMovesTheMacroForTheHost)
{
    for (const bool editOpen : {false, true})
    {
        Manager m;
        m.mHost.Store("__HW_Mapped__0", m.mHost.Id("Macro1"));
        m.mHost.Store("Macro1_Mapped0", m.mHost.Id("Level"));
        m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
        m.mHost.Set("Macro1_Amount0", 1.0f);
        m.mMgr.SetBaseValue(m.mHost.Id("Level"), 0.0f);
        m.mHost.mCalls.clear();
        m.mHost.mEditInProgress = editOpen;
        m.mMgr.ApplyOwnerEdit(11, m.mHost.Id("Knob1"), 0.4f);
        std::vector<std::string> expected = {"forced undo K origin 11", "edited M", "write back M"};
        if (!editOpen)
        {
            expected.insert(expected.begin() + 1, "begin M");
            expected.push_back("end M");
        }
        EXPECT_EQ(m.mHost.mCalls, Calls(m, expected, {{"K", "Knob1"}, {"M", "Macro1"}})) << editOpen;
        EXPECT_FLOAT_EQ(m.mHost.Get("Macro1"), 0.4f);
        EXPECT_NEAR(m.mHost.Get("Level"), 0.4f, 1e-6);
    }
}

// A macro on two switches moves where both keep their state: the first
// switch holds on [0.2, 0.6] of the macro, the second on [0.5, 1.0].
TEST(MacroOwnerEdits, AMacroOnSwitchesMovesWhereBothHold)
{
    const struct
    {
        float mFirstFrom, mFirstTo, mSecondFrom, mSecondTo;
        float mMacro;
    } cases[] = {
        {0.2f, 0.6f, 0.5f, 1.0f, 0.5f},
        // No position keeps both: the macro goes to the top, where each curve
        // now ends on its switch's state.
        {0.0f, 0.3f, 0.6f, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        Manager m;
        m.mHost.Store("Macro1_Mapped0", m.mHost.Id("Switch"));
        m.mHost.Store("Macro1_Mapped1", m.mHost.Id("Switch2"));
        m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
        m.mHost.Set("Switch", 1.0f);
        m.mHost.Set("Switch2", 0.0f);
        const auto segment = [&](const std::string& inN, float inFrom, float inTo, float inState) {
            m.mHost.Set("Macro1_EnvCount" + inN, 0.5f); // one active segment
            m.mHost.Set("Macro1_EnvX0_" + inN, inFrom);
            m.mHost.Set("Macro1_EnvX1_" + inN, inTo);
            m.mHost.Set("Macro1_EnvY0_" + inN, inState);
            m.mHost.Set("Macro1_EnvY1_" + inN, 1.0f - inState);
        };
        segment("0", c.mFirstFrom, c.mFirstTo, 1.0f);
        segment("1", c.mSecondFrom, c.mSecondTo, 0.0f);
        m.mMgr.AlignMacroWithTarget(8, 0, 1);
        EXPECT_FLOAT_EQ(m.mHost.Get("Macro1"), c.mMacro) << c.mFirstTo;
        EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Min1"), 0.0f);
        EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Max1"), 1.0f);
        EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Amount1"), 1.0f);
        if (c.mMacro == 1.0f)
        {
            EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_EnvY1_0"), 1.0f);
            EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_EnvY1_1"), 0.0f);
        }
    }
}

// -- The audio thread against slot reloads -------------------------------------------------------------

// The message thread clears, rebuilds and reloads the slot tables while an
// audio thread computes mapped values from the published snapshots: the reader
// never allocates and always sees complete tables (run it in the TSan build).
// On the audio thread a knob's direct link moves its target and tells the
// knob where the target's base now stands; a macro's ranged mapping moves
// its target only.
TEST(MacroSnapshot, ADirectLinkTellsItsOwnerTheBase)
{
    Manager m({4, 8});
    const std::int32_t knob = m.mHost.Id("Knob1");
    const std::int32_t macro = m.mHost.Id("Macro1");
    const std::int32_t level = m.mHost.Id("Level");
    const std::int32_t cutoff = m.mHost.Id("Cutoff");
    ASSERT_TRUE(m.mMgr.SetMapping(knob, level, 0));
    ASSERT_TRUE(m.mMgr.SetMapping(macro, cutoff, 0));
    struct Half : Macros::IMappingValueReader
    {
        float GetMappingValue(std::int32_t) const override { return 0.5f; }
    } reader;
    const Macros::SnapshotPublisher& publisher = m.mMgr.GetPublisher();
    const Macros::MappingSnapshot* snapshot = publisher.Acquire(0);
    const auto changes = [&](std::int32_t inSource, float inValue) {
        Macros::MappedValues out;
        snapshot->ComputeDependentValues(inSource, inValue, reader, out);
        std::vector<std::pair<std::int32_t, float>> list;
        for (std::size_t i = 0; i < out.mCount; ++i)
            list.emplace_back(out.mValues[i].mParamId, out.mValues[i].mValue);
        return list;
    };
    const auto fromKnob = changes(knob, 0.3f);
    ASSERT_EQ(fromKnob.size(), 2u);
    EXPECT_EQ(fromKnob[0].first, level);
    EXPECT_FLOAT_EQ(fromKnob[0].second, 0.3f);
    EXPECT_EQ(fromKnob[1].first, knob);
    EXPECT_FLOAT_EQ(fromKnob[1].second, 0.3f);
    const auto fromMacro = changes(macro, 0.75f);
    ASSERT_EQ(fromMacro.size(), 1u);
    EXPECT_EQ(fromMacro[0].first, cutoff);
    publisher.Release(0);
}

TEST(MacroSnapshot, SlotReloadsAgainstTheAudioThread)
{
    Manager m({4, 8});
    const std::int32_t macro = m.mHost.Id("Macro1");
    const std::int32_t level = m.mHost.Id("Level");
    ASSERT_TRUE(m.mMgr.SetMapping(macro, level, 0));
    const Macros::SnapshotPublisher& publisher = m.mMgr.GetPublisher();

    // The reader keeps its own copy of the owner values.
    struct Zero : Macros::IMappingValueReader
    {
        float GetMappingValue(std::int32_t) const override { return 0.5f; }
    } reader;
    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::atomic<long> badValues{0};
    std::uint64_t audioAllocations = 0;
    std::thread audio([&] {
        kyv::testing::AllocationCounter counter(kyv::testing::AllocationCounter::Threads::ThisThread);
        Macros::MappedValues out;
        while (!done.load(std::memory_order_acquire))
        {
            const Macros::MappingSnapshot* snapshot = publisher.Acquire(0);
            out.Clear();
            snapshot->ComputeDependentValues(macro, 0.75f, reader, out);
            for (std::size_t i = 0; i < out.mCount; ++i)
                if (out.mValues[i].mParamId != level || out.mValues[i].mValue < 0.0f || out.mValues[i].mValue > 1.0f)
                    badValues.fetch_add(1);
            publisher.Release(0);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
        audioAllocations = counter.Allocations();
    });
    for (int round = 0; round < 200; ++round)
    {
        m.mMgr.ClearSlot(0, false);
        m.mMgr.InitializeSlot(0, 25);
        m.mMgr.SwapSlotTables(0);
        m.mHost.Store("Macro1_Mapped0", level);
        m.mMgr.LoadCurrentSlot(4, false, false, false, 0);
    }
    while (blocks.load() < 1000)
        std::this_thread::yield();
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(badValues.load(), 0);
    EXPECT_EQ(audioAllocations, 0u);
    m.mMgr.PublishSnapshot();
    EXPECT_LE(publisher.GetRetiredCount(), 1u);
}

// -- The parameter selector ----------------------------------------------------------------------------

TEST(MacroSelector, ListsChoosesAndStartsAssignments)
{
    Manager m({}, R"(<rootnode>
      <param name="__HW_Mapped__" dest_slot="current">
        <dest name="Level"/><dest name="-"/><dest name="Cutoff" selectable="0"/><dest name="Macro1"/>
        <dest name="Knob2"/><dest name="Knob3"/><dest name="Nowhere"/><dest name="Switch"/>
      </param>
    </rootnode>)");
    ASSERT_TRUE(m.mReadOk);
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Knob2"), m.mHost.Id("Macro1"), 0));
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Knob3"), m.mHost.Id("Cutoff"), 0));
    // Hidden, unknown, macro and macro-driving destinations are left out.
    std::vector<std::string> listed;
    for (const ParamSelectorEntry& entry : m.mMgr.GetSelectorEntries("Knob1", false))
        listed.push_back(entry.mName + "@" + std::to_string(entry.mSlot) + "=" + entry.mText);
    // A knob offered as a destination reads as what it drives.
    EXPECT_EQ(listed, (std::vector<std::string>{"Level@0=Level", "Knob3@0=Cutoff", "Switch@0=Switch"}));
    EXPECT_TRUE(m.mMgr.GetSelectorEntries("Nobody", false).empty());

    std::int32_t target = -1;
    const std::int32_t knob1 = m.mHost.Id("Knob1");
    m.mMgr.SetMappingModeParam(true);
    EXPECT_TRUE(m.mMgr.SetSelectorDestination("Knob1", "Switch", 0, 0));
    EXPECT_FALSE(m.mMgr.IsMappingModeOn());
    ASSERT_TRUE(m.mMgr.GetSingleMappingTarget(knob1, target));
    EXPECT_EQ(target, m.mHost.Id("Switch"));
    // One indirection maps what the chosen knob drives.
    EXPECT_TRUE(m.mMgr.SetSelectorDestination("Knob1", "Knob3", 0, 1));
    ASSERT_TRUE(m.mMgr.GetSingleMappingTarget(knob1, target));
    EXPECT_EQ(target, m.mHost.Id("Cutoff"));
    EXPECT_TRUE(m.mMgr.GetMappingTargetByOwnerName("Knob1", target, 0, 0));
    EXPECT_EQ(target, m.mHost.Id("Cutoff"));
    // An unknown destination empties the storage slot.
    EXPECT_FALSE(m.mMgr.SetSelectorDestination("Knob1", "Nowhere", 0, 0));
    EXPECT_FALSE(m.mMgr.GetSingleMappingTarget(knob1, target));

    // Starting an assignment from a selector: the mode goes on and the owner's
    // target is published.
    ASSERT_TRUE(m.mMgr.SetSelectorDestination("Knob1", "Level", 0, 0));
    EXPECT_EQ(m.mMgr.BeginParamAssignment("Knob1"), -1);
    EXPECT_TRUE(m.mMgr.IsMappingModeOn());
    EXPECT_EQ(m.mMgr.GetAssignTarget(), knob1);
    EXPECT_EQ(m.mHost.Get("CurrentMapAssignTargetParamId"), static_cast<float>(m.mHost.Id("Level")));
    m.mMgr.SetMappingModeParam(false);
    EXPECT_EQ(m.mMgr.BeginParamAssignment("Nobody"), -1);
    EXPECT_FALSE(m.mMgr.IsMappingModeOn());
}

namespace
{
// A default macro that gives no name leaves its macro without one: the name
// the macro had before the load does not stay on it.
TEST(MacroSlots, ADefaultMacroWithoutANameClearsTheOldName)
{
    Manager m({}, R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/><dest name="Cutoff"/></param>
  <param name="__Mapped__" dest_slot="any" default_mapping="1"><dest name="Level"/></param>
  <defaultmappingmacro name="Defaults">
    <macro><dest name="Cutoff"/></macro>
  </defaultmappingmacro>
</rootnode>
)");
    ASSERT_TRUE(m.mReadOk);
    const std::int32_t name = m.mHost.Id("Macro1 Name");
    m.mHost.mTexts[name] = "Old";
    m.mMgr.LoadCurrentSlot(4, false, true, false, 0);
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), m.mHost.Id("Cutoff")) << "the default was applied";
    EXPECT_EQ(std::string(m.mHost.mTexts[name].c_str()), "");
}
} // namespace

namespace
{
// After a preset load the load of one slot brings the ranges of every slot's
// macros to their base values: the main slot's macro is set while part 1 is
// the slot being loaded.
TEST(MacroSlots, APresetLoadSetsTheRangesOfEverySlotsMacros)
{
    PartsManager m;
    FakeHost& host = m.mHost;
    host.Store("Macro1_Mapped0", host.Id("Cutoff"));
    host.Set("Macro1_Min0", 0.2f);
    host.Set("Macro1_Max0", 0.6f);
    host.Set("Macro1_Amount0", 0.5f);
    m.mMgr.LoadCurrentSlot(4, false, false, false, 1);
    EXPECT_FLOAT_EQ(host.Get("Macro1_Amount0"), 0.7f); // (max + 1 - min) / 2
    host.Set("Macro1_Amount0", 0.5f);
    m.mMgr.LoadCurrentSlot(2, false, false, false, 1);
    EXPECT_FLOAT_EQ(host.Get("Macro1_Amount0"), 0.5f) << "a slot switch leaves the ranges alone";
}
} // namespace

namespace
{
// A macro mapped onto another macro through a slot with a range: the load
// applies the target as any mapped parameter, and the driving macro keeps
// its own position instead of taking the target's base.
TEST(MacroSlots, AMacroDrivingAMacroKeepsItsPositionOnALoad)
{
    Manager m({2, 5});
    FakeHost& host = m.mHost;
    host.Set("Macro1", 0.9f);
    host.Set("Macro2", 0.3f);
    host.Store("Macro1_Mapped0", host.Id("Macro2"));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    EXPECT_FLOAT_EQ(host.Get("Macro1"), 0.9f);
}
} // namespace
