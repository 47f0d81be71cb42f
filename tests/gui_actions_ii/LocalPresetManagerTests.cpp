// The local preset manager over preset folders written by the tests: the
// order of its lists, the slots that step through them, the files it refuses,
// what a save writes and a load reads back, the names a save refuses and the
// files a removal keeps.
#include "../jucevorlakelib/DeclarativeUI/UiLogCapture.h"
#include "../jucevorlakelib/actions/FlaggedParamController.h"
#include "../support/FileSizeLimit.h"
#include "../support/ProbeSamplesManager.h"
#include "ActionTestSupport.h"

#include "Preset/IPresetManager.h"
#include "actions/LocalPresetManager.h"
#include "widgets/LocalPresetComboboxBrowser.h"

#include "basictools/Resources.h"

#include <fstream>
#include <sstream>

namespace
{
using namespace actiontest;
using Vorlake::JuceVorlakeLib::BasicPresetManager;
using Vorlake::JuceVorlakeLib::LocalPresetManager;

// Sample paths below this root are saved relative to it and get it put back in front on loading.
// The trailing slash is part of the prefix.
constexpr const char* kSamplesRoot = "/samples/root/";
// The default attributes of the manager under test. A test that adds an attribute appends to this
// text; the declaration test replaces it to leave one out.
constexpr const char* kFolderAttributes = R"(extension="lpr" path="lp")";

// Gives the preset manager a fixed samples root, so the stored form of a path does not depend on
// the machine.
class RootedSamplesManager : public kyvtest::ProbeSamplesManager
{
public:
    std::string GetSamplesRootFolder() const override { return kSamplesRoot; }
};

std::string ReadText(const fs::path& inPath)
{
    // Read in binary, so the comparisons see the bytes as they are on disk. A file that cannot be
    // opened yields an empty string.
    std::ifstream file(inPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A well-formed preset of these values, in list order.
std::string PresetText(const std::vector<std::string>& inValues, const std::string& inFlag = "Factory")
{
    // The count in the size node equals the number of param nodes, as a load requires. Values go
    // in without XML escaping, so callers must pass text that needs none.
    std::string text = R"(<?xml version="1.0" encoding="utf-8"?><rootnode><protection flag=")" + inFlag +
                       R"("/><size nb-params=")" + std::to_string(inValues.size()) + R"("/>)";
    for (std::size_t i = 0; i < inValues.size(); ++i)
        text += R"(<param id=")" + std::to_string(i) + R"(" value=")" + inValues[i] + R"("/>)";
    return text + "</rootnode>";
}

// Runs a preset manager built from XML over a temporary "lp" folder with "Factory" and "User"
// below it. A test usually writes preset files first, then builds the manager, which scans at
// creation, and drives it by combined index. Files written after the build need ScanPresets before
// IndexOf can find them, while a save through the manager lists its own file. Parameter values are
// checked in the model, file contents through ReadText.
class LocalPresetManagerTest : public UIBuilderTest
{
protected:
    LocalPresetManagerTest()
    {
        Vorlake::JuceVorlakeLib::RegisterLocalPresetBrowserWidgets();
        CLog::GetInstance()->SetCategoryLevel("Local Preset Manager", kLogDebug);
        // The presets folder lies beside the resources folder.
        mPreviousResources = Vorlake::Resources::GetInstance()->GetResourcesFolder();
        Vorlake::Resources::GetInstance()->SetResourcesFolder((mFolder / "res").string());
        mPresets = mFolder / "resources" / "lp";
        // Giving a parameter a data size makes it a data parameter, saved as a block and not as a
        // number. The two "Path" blocks have room for 300 bytes, "Blob" for exactly the six that
        // the save test writes.
        mModel.SetDataSize(mModel.Add({"Blob", "Blob", {}, 0.0f, 0.0f}), 6);
        mModel.SetDataSize(mModel.Add({"PathSample", "PathSample", {}, 0.0f, 0.0f}), 300);
        mModel.SetDataSize(mModel.Add({"PathOther", "PathOther", {}, 0.0f, 0.0f}), 300);
        mModel.SetDataSize(mModel.Add({"Name", "Name", {}, 0.0f, 0.0f}), 32);
        mModel.Add({"Temp", "Temp", {}, 0.0f, 0.0f});
        // The rules give the builder the traits of the test parameters: names starting with "Path"
        // hold file paths, "Temp" is kept out of presets, and P3 goes back to 0.25 when a preset
        // does not reach it.
        mRules.mPathData = [](const std::string& inName) { return inName.rfind("Path", 0) == 0; };
        mRules.mStorable = [](const std::string& inName) { return inName != "Temp"; };
        mRules.mResetValues["P3"] = 0.25f;
    }
    ~LocalPresetManagerTest() override
    {
        // The builder belongs to the base class and would outlive mSamples, to which its shared
        // data points. It has to go first, and while the test's resources folder is still set.
        mBuilder.reset();
        if (!mPreviousResources.empty())
            Vorlake::Resources::GetInstance()->SetResourcesFolder(mPreviousResources);
    }

    bool BuildActions(const std::string& inActions)
    {
        NewRoot();
        const std::string gui =
            Write("gui.xml", "<rootnode><components x=\"0\" y=\"0\"/><actions>" + inActions + "</actions></rootnode>");
        // The builder gets mRules here and the samples manager on the next line, both before
        // BuildUI creates the actions.
        mBuilder = std::make_unique<FlaggedBuilder>(mRoot.get(), mModel, 0, mRules);
        mBuilder->GetShared().mSamplesManager = &mSamples;
        return mBuilder->BuildUI(gui, {}, {}, true, nullptr);
    }
    // The manager "LPM" with these attributes (folder attributes included)
    // and "controlled-block" children.
    bool BuildManager(const std::string& inBlocks, const std::string& inAttributes = kFolderAttributes)
    {
        return BuildActions(R"(<localpresetmanager title="LPM" )" + inAttributes + ">" + inBlocks +
                            "</localpresetmanager>");
    }
    LocalPresetManager& Manager() { return FindAction<LocalPresetManager>(*mBuilder, "LPM"); }

    void WriteFile(const std::string& inFolder, const std::string& inName, const std::string& inText)
    {
        // Makes the folder if needed and replaces a file of the same name. The manager does not
        // learn of it until its next scan.
        fs::create_directories(mPresets / inFolder);
        std::ofstream(mPresets / inFolder / (inName + ".lpr"), std::ios::binary) << inText;
    }
    // The combined index of a preset name (factory list first).
    std::uint64_t IndexOf(const std::string& inName)
    {
        LocalPresetManager& manager = Manager();
        const auto& factory = manager.GetFactoryPresets();
        const auto& user = manager.GetUserPresets();
        // Combined indices run through the factory list and go on with the user list: with three
        // factory presets the first user preset is 3. A name present in both lists gives the
        // factory one.
        if (const auto it = std::find(factory.begin(), factory.end(), inName); it != factory.end())
            return static_cast<std::uint64_t>(it - factory.begin());
        if (const auto it = std::find(user.begin(), user.end(), inName); it != user.end())
            return factory.size() + static_cast<std::uint64_t>(it - user.begin());
        ADD_FAILURE() << "no preset " << inName;
        // Far past the lists used here, so the manager refuses the index and no wrong preset is
        // loaded or removed after the failure.
        return 1000;
    }
    // Sends no change notice; the value is only a starting point for the test.
    void Set(const std::string& inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, false); }
    float Value(const std::string& inName) { return mModel.Find(mModel.FindId(inName))->mValue; }
    void SetText(const std::string& inName, const std::string& inText)
    {
        mModel.SetData(mModel.FindId(inName), inText.data(), inText.size(), false);
    }
    std::string Text(const std::string& inName)
    {
        const std::vector<std::uint8_t> data = mModel.GetData(mModel.FindId(inName));
        // The block can be longer than its text, so the string ends at the first zero byte. A
        // block without one is returned whole.
        return std::string(data.begin(), std::find(data.begin(), data.end(), std::uint8_t{0}));
    }

    std::string mPreviousResources;
    fs::path mPresets;
    DescriptionRules mRules;
    RootedSamplesManager mSamples;
};

TEST_F(LocalPresetManagerTest, FactoryPresetsListDefaultFirstAndUserPresetsFollowThem)
{
    for (const char* name : {"B", "Default", "A"})
        WriteFile("Factory", name, PresetText({"0.1"}));
    // Sub-folders whose entries sort apart from the order the file system
    // lists the folders in.
    for (const char* folder : {"Pads", "Bass", "Zed", "Keys", "Arp", "Organ"})
        WriteFile(std::string("Factory/") + folder, "Soft", PresetText({"0.1"}));
    WriteFile("Factory/Bass", "Deep", PresetText({"0.1"}));
    WriteFile("User", "U2", PresetText({"0.1"}, "User"));
    WriteFile("User", "U1", PresetText({"0.1"}, "User"));
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="P0"/></controlled-block>)",
                             std::string(kFolderAttributes) + R"( show-subfolders="1")"))
        << Error();
    LocalPresetManager& manager = Manager();
    EXPECT_EQ(manager.GetFactoryPresets(), (std::vector<std::string>{"Default", "A", "B"}))
        << "the scan made at creation leaves sub-folders out";
    EXPECT_EQ(manager.GetUserPresets(), (std::vector<std::string>{"U1", "U2"}));
    // Three factory presets take 0 to 2, so index 3 is the first user preset.
    EXPECT_EQ(manager.GetPresetNameFromIdx(3), "U1");
    EXPECT_EQ(manager.GetPresetPathFromIdx(3), (mPresets / "User" / "U1.lpr").string());

    // Only this explicit scan follows show-subfolders. The plain presets keep their place in
    // front, then come the sub-folder entries sorted by folder and name.
    manager.ScanPresets();
    EXPECT_EQ(manager.GetFactoryPresets(),
              (std::vector<std::string>{"Default", "A", "B", "Arp/Soft", "Bass/Deep", "Bass/Soft", "Keys/Soft",
                                        "Organ/Soft", "Pads/Soft", "Zed/Soft"}));
    // Index 4 is "Bass/Deep" in the list, but the name lookup drops the folder part. With ten
    // factory entries the user presets now start at 10.
    EXPECT_EQ(manager.GetPresetNameFromIdx(4), "Deep");
    EXPECT_EQ(manager.GetPresetNameFromIdx(10), "U1");

    // The user files are still on disk here; their list is emptied all the same.
    fs::remove_all(mPresets / "Factory");
    manager.ScanPresets();
    EXPECT_TRUE(manager.GetFactoryPresets().empty());
    EXPECT_TRUE(manager.GetUserPresets().empty()) << "without a factory folder nothing is listed";
}

TEST_F(LocalPresetManagerTest, SlotsStepThroughThePresetsAndWrapAtBothEnds)
{
    WriteFile("Factory", "A", PresetText({"0.1"}));
    WriteFile("Factory", "B", PresetText({"0.2"}));
    WriteFile("User", "U", PresetText({"0.3"}, "User"));
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="P0"/></controlled-block>)")) << Error();
    LocalPresetManager& manager = Manager();
    std::vector<int> loading;
    ListenSignal<void(int)>(manager, "LocalPresetLoading", [&loading](int inValue) { loading.push_back(inValue); });
    std::vector<bool> flagWhileApplied;
    // The listener runs in the middle of a load, whenever a parameter is written, and notes
    // whether the loading flag is up at that moment.
    mModel.AddChangeListener([&flagWhileApplied](int, float) {
        flagWhileApplied.push_back(BasicPresetManager::GetInstance()->IsLocalPresetLoading());
    });

    // Starts at the last of the three presets (A, B, U), so the first LoadNext has to wrap to
    // index 0.
    ASSERT_TRUE(manager.LoadPreset(2, 0));
    EXPECT_FLOAT_EQ(Value("P0"), 0.3f);
    const struct
    {
        const char* mSlot;
        int mIndex;
        float mExpected;
    } steps[] = {
        {"LoadNext", 0, 0.1f},                            // from the last preset to the first
        {"LoadPrevious", 0, 0.3f},                        // from the first to the last
        {"LoadPrevious", 0, 0.2f}, {"LoadIdx", -1, 0.2f}, // outside the list: nothing
        {"LoadIdx", 3, 0.2f},      {"LoadIdx", 0, 0.1f},
    };
    // The steps build on one another: the position goes 2, 0, 2, 1, stays at 1 for the two indices
    // outside the list, then goes to 0. The expected P0 follows from the preset at that position.
    for (const auto& step : steps)
    {
        loading.clear();
        if (std::string(step.mSlot) == "LoadIdx")
            CallSlot<void(int)>(manager, step.mSlot, step.mIndex);
        else
            CallSlot<void()>(manager, step.mSlot);
        EXPECT_FLOAT_EQ(Value("P0"), step.mExpected) << step.mSlot << " " << step.mIndex;
        // A load announces 1 at its start and 0 at its end. LoadIdx with -1 or 3 is turned away
        // before a load begins, so it announces neither.
        const bool loads = std::string(step.mSlot) != "LoadIdx" || (step.mIndex >= 0 && step.mIndex < 3);
        EXPECT_EQ(loading, loads ? std::vector<int>({1, 0}) : std::vector<int>()) << step.mSlot << step.mIndex;
    }
    // Without this check the count below would pass even if the listener had never run.
    ASSERT_FALSE(flagWhileApplied.empty());
    EXPECT_EQ(std::count(flagWhileApplied.begin(), flagWhileApplied.end(), false), 0)
        << "the preset manager knows a local preset is being applied";
    EXPECT_FALSE(BasicPresetManager::GetInstance()->IsLocalPresetLoading());

    // With no presets at all the previous one is not found.
    fs::remove_all(mPresets / "Factory");
    fs::remove_all(mPresets / "User");
    // Both lists are empty now although the factory folder exists. Unlike LoadIdx with a bad
    // index, LoadPrevious still announces a start and an end around its failure.
    fs::create_directories(mPresets / "Factory");
    manager.ScanPresets();
    loading.clear();
    CallSlot<void()>(manager, "LoadPrevious");
    EXPECT_EQ(manager.GetLastError(), LocalPresetManager::kFileNotFound);
    EXPECT_EQ(loading, (std::vector<int>{1, 0}));

    // The end of a successful load is announced while the load still runs: a
    // listener that starts another one then is refused. A failed load is over
    // before its end is announced.
    WriteFile("Factory", "A", PresetText({"0.1"}));
    WriteFile("Factory", "B", PresetText({"0.2"}));
    manager.ScanPresets();
    std::vector<bool> reloads;
    ListenSignal<void(int)>(manager, "LocalPresetLoading", [&](int inValue) {
        // Limits the nesting to two loads; otherwise a load started from the end of another could
        // go on starting new ones.
        if (inValue == 0 && reloads.size() < 2)
        {
            // The slot is reserved before the nested load, because that load can call this
            // listener again and append its own result. Writing by index keeps the results in the
            // order the loads were started.
            const std::size_t at = reloads.size();
            reloads.push_back(false);
            const bool loaded = manager.LoadPreset(1, 0);
            reloads[at] = loaded;
        }
    });
    ASSERT_TRUE(manager.LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Value("P0"), 0.1f);
    // One entry only: the refused load announces no end of its own, or the listener would have
    // added a second.
    EXPECT_EQ(reloads, std::vector<bool>{false});
    reloads.clear();
    // There is no index 7, so this load fails and then announces its end. The listener starts
    // preset 1, which succeeds; during that load's end a further one is refused, which gives true,
    // false. P0 ends at the 0.2 of preset B.
    EXPECT_FALSE(manager.LoadPreset(7, 0));
    EXPECT_EQ(reloads, (std::vector<bool>{true, false})) << "the failed load lets one start, which refuses the next";
    EXPECT_FLOAT_EQ(Value("P0"), 0.2f);
}

TEST_F(LocalPresetManagerTest, RefusedFilesChangeNoParameter)
{
    const struct
    {
        const char* mName;
        std::string mText;
        int mCode;
        const char* mLog;
    } cases[] = {
        {"count", R"(<rootnode><size nb-params="3"/><param id="0" value="0.9"/><param id="1" value="0.9"/></rootnode>)",
         LocalPresetManager::kCorrupted,
         " Invalid preset : inconsistent nb of param between size node and param nodes."},
        {"nosize", R"(<rootnode><param id="0" value="0.9"/></rootnode>)", LocalPresetManager::kCorrupted,
         " Invalid preset : no size node found."},
        {"nocount", R"(<rootnode><size/><param id="0" value="0.9"/></rootnode>)", LocalPresetManager::kCorrupted,
         " Invalid preset : invalid size node format."},
        {"broken", R"(<rootnode><size nb-params="1"/><param)", LocalPresetManager::kCouldNotOpen,
         " Error on opening XML file ("},
        {"otherroot", R"(<other><size nb-params="0"/></other>)", LocalPresetManager::kCouldNotOpen,
         " Error on opening XML file ("},
        {"empty", "", LocalPresetManager::kCouldNotOpen, " Error on opening XML file ("},
        {"novalue", R"(<rootnode><size nb-params="1"/><param id="0"/></rootnode>)", LocalPresetManager::kNoError,
         nullptr},
    };
    // The files are listed in sorted order, not in the order of the table, hence the lookup by
    // name in the loop.
    for (const auto& c : cases)
        WriteFile("Factory", c.mName, c.mText);
    ASSERT_TRUE(BuildManager(
        R"(<controlled-block preset-name-param="Name"><controlled param="P0"/><controlled param="P1"/></controlled-block>)"))
        << Error();
    LocalPresetManager& manager = Manager();
    uitest::LogCapture log;
    for (const auto& c : cases)
    {
        // Neither 0.9, the value stored in some of the files, nor a reset value would pass for
        // 0.5, so a partly applied file would show.
        Set("P0", 0.5f);
        Set("P1", 0.5f);
        // Drops the lines of the previous case, since several cases expect the same message.
        log.Clear();
        EXPECT_FALSE(manager.LoadPreset(IndexOf(c.mName), 0)) << c.mName;
        // The code is checked apart from the result: "novalue" makes the load return false while
        // the code stays kNoError, and no log line is expected for it.
        EXPECT_EQ(manager.GetLastError(), c.mCode) << c.mName;
        EXPECT_FLOAT_EQ(Value("P0"), 0.5f) << c.mName;
        EXPECT_FLOAT_EQ(Value("P1"), 0.5f) << c.mName << ": the missing parameter is not reset either";
        EXPECT_EQ(Text("Name"), "") << c.mName;
        // The search starts at the "] " that closes the function name, then the found line must
        // also carry the source file name.
        if (c.mLog != nullptr)
        {
            // After the source location: "LocalPresetManager.cpp:<line> [<function>] ".
            const std::string line = log.Find(std::string("] ") + c.mLog);
            EXPECT_NE(line.find("| LocalPresetManager.cpp:"), std::string::npos) << c.mName << ": " << line;
        }
    }
    // The one block still has an empty preset name after seven failed loads.
    EXPECT_EQ(manager.GetPresetNames(), std::vector<std::string>{""});
}

TEST_F(LocalPresetManagerTest, ValuesGoToTheirListPositionsAndTheRestResets)
{
    // No id: its position; an id beyond the list or below 0 names nothing.
    WriteFile("Factory", "Short",
              R"(<rootnode><size nb-params="3"/><param value="0.7"/><param id="9" value="0.1"/>)"
              R"(<param id="-1" value="0.2"/></rootnode>)");
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="Temp"/><controlled param="P0"/>
        <controlled param="P1"/><controlled param="P2"/><controlled param="P3"/><controlled param="Blob"/>
        </controlled-block>)"))
        << Error();
    // 0.9 differs from the stored 0.7 and from P3's reset value of 0.25, so the checks can tell an
    // untouched parameter from a written or reset one.
    for (const char* name : {"Temp", "P0", "P1", "P2", "P3"})
        Set(name, 0.9f);
    SetText("Blob", "abc");
    ASSERT_TRUE(Manager().LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Value("P0"), 0.7f) << "Temp is kept out of presets, so P0 comes first";
    EXPECT_FLOAT_EQ(Value("Temp"), 0.9f);
    // The count of param nodes decides, not how many of them found a parameter. Three nodes cover
    // positions 0 to 2 (P0, P1, P2), though only the first node landed; P3 at position 3 is the
    // first to be reset.
    EXPECT_FLOAT_EQ(Value("P1"), 0.9f) << "three values were read: the first three of the list are done";
    EXPECT_FLOAT_EQ(Value("P2"), 0.9f);
    EXPECT_FLOAT_EQ(Value("P3"), 0.25f) << "past the values read: back to its reset value";
    EXPECT_EQ(Text("Blob"), "abc") << "data parameters are not reset";
}

TEST_F(LocalPresetManagerTest, SaveWritesEachKindOfValueAndALoadReadsThemBack)
{
    ASSERT_TRUE(BuildManager(R"(<controlled-block preset-name-param="Name"><controlled param="P0"/>
        <controlled param="Mode"/><controlled param="Blob"/><controlled param="PathSample"/>
        <controlled param="PathOther"/><controlled param="Temp"/></controlled-block>)",
                             std::string(kFolderAttributes) + R"( verbose-save="1")"))
        << Error();
    LocalPresetManager& manager = Manager();
    Set("P0", 0.5f);
    Set("Mode", 0.5f);
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    mModel.SetData(mModel.FindId("Blob"), bytes, sizeof bytes, false);
    // One path below the samples root and one outside it, because the two are stored differently.
    SetText("PathSample", std::string(kSamplesRoot) + "Drums/Kick.wav");
    SetText("PathOther", "/elsewhere/Snare.wav");
    // The arguments are the preset name, the index of the block to save, and whether an existing
    // file makes the save fail.
    ASSERT_TRUE(manager.SavePreset("Mine", 0, true)) << manager.GetErrorText();

    const std::string text = ReadText(mPresets / "User" / "Mine.lpr");
    EXPECT_EQ(text.rfind(R"(<?xml version="1.0" encoding="utf-8"?>)", 0), 0u) << text;
    // Five entries for six controlled parameters, since "Temp" is left out. The verbose attributes
    // add the name, and for parameters that are not data the displayed value: Mode at 0.5 shows as
    // "C". The sample path has lost its root prefix, and the path outside the root is stored
    // empty.
    for (const char* part :
         {R"(<protection flag="User"/>)", R"(<size nb-params="5"/>)",
          R"(param-name="P0" mapped-value="0.500000" id="0" value="0.500000")",
          R"(param-name="Mode" mapped-value="C" id="1" value="0.500000")",
          R"(param-name="Blob" id="2" value="AQIDBAUG")", R"(param-name="PathSample" id="3" value="Drums/Kick.wav")",
          R"(param-name="PathOther" id="4" value="")"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("Temp"), std::string::npos) << text;
    // The save has put the new preset in the list without a scan.
    EXPECT_EQ(manager.GetUserPresets(), std::vector<std::string>{"Mine"});
    EXPECT_EQ(Text("Name"), "Mine");

    // Moves the five saved parameters away from their saved values, so the checks after the load
    // cannot pass on leftovers.
    Set("P0", 0.0f);
    Set("Mode", 0.0f);
    SetText("Blob", "");
    SetText("PathSample", "x");
    SetText("PathOther", "y");
    ASSERT_TRUE(manager.LoadPreset(IndexOf("Mine"), 0)) << manager.GetErrorText();
    EXPECT_FLOAT_EQ(Value("P0"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Mode"), 0.5f);
    EXPECT_EQ(mModel.GetData(mModel.FindId("Blob")), std::vector<std::uint8_t>(bytes, bytes + 6));
    EXPECT_EQ(Text("PathSample"), std::string(kSamplesRoot) + "Drums/Kick.wav");
    EXPECT_EQ(Text("PathOther"), "") << "a path outside the samples root was saved empty";

    // A stored path with backslashes lands under the samples root with slashes.
    WriteFile("User", "Win", PresetText({"0.5", "0.5", "AQIDBAUG", "Sub\\Hat.wav", ""}, "User"));
    manager.ScanPresets();
    ASSERT_TRUE(manager.LoadPreset(IndexOf("Win"), 0));
    EXPECT_EQ(Text("PathSample"), std::string(kSamplesRoot) + "Sub/Hat.wav");
}

// A data parameter whose block is still empty is saved as data (an empty
// block), not as its number, and a short file does not reset it as a number.
TEST_F(LocalPresetManagerTest, AnEmptyDataBlockIsKeptAsData)
{
    const int empty = mModel.Add({"Empty", "Empty", {}, 0.0f, 0.75f});
    // Size 0 still marks the parameter as data. Its number, 0.75, must then play no part in saving
    // or resetting.
    mModel.SetDataSize(empty, 0);
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="P0"/><controlled param="Empty"/>
        </controlled-block>)",
                             std::string(kFolderAttributes) + R"( verbose-save="1")"))
        << Error();
    LocalPresetManager& manager = Manager();
    ASSERT_TRUE(manager.SavePreset("Blank", 0, true)) << manager.GetErrorText();
    const std::string text = ReadText(mPresets / "User" / "Blank.lpr");
    // The value is empty and there is no mapped-value, even with verbose saving on.
    EXPECT_NE(text.find(R"(<param param-name="Empty" id="1" value=""/>)"), std::string::npos) << text;

    // One value covers position 0 only, so "Empty" at position 1 lies in the range where a number
    // would be reset.
    WriteFile("Factory", "OnlyP0", PresetText({"0.3"}));
    manager.ScanPresets();
    ASSERT_TRUE(manager.LoadPreset(IndexOf("OnlyP0"), 0)) << manager.GetErrorText();
    EXPECT_FLOAT_EQ(Value("P0"), 0.3f);
    EXPECT_FLOAT_EQ(mModel.Find(empty)->mValue, 0.75f) << "a data parameter is not reset to a number";
}

TEST_F(LocalPresetManagerTest, SaveRefusesNamesThatLeaveTheUserFolderAndExistingFiles)
{
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="P0"/></controlled-block>)")) << Error();
    LocalPresetManager& manager = Manager();
    // Refused are an empty name, a name with an empty, "." or ".." part between slashes, and one
    // with a backslash. "Sub/../../x" would end beside "User", not in it, and "Sub/./x" is refused
    // although it stays inside.
    for (const char* name : {"", "../x", "..", ".", "/x", "a//b", "a/", "a\\b", "Sub/../../x", "Sub/./x"})
    {
        EXPECT_FALSE(manager.SavePreset(name, 0, false)) << name;
        EXPECT_EQ(manager.GetErrorText(), "Invalid file name.") << name;
    }
    // The two places that "../x" and similar names could have reached, then the user folder
    // itself, which the build has already made.
    EXPECT_FALSE(fs::exists(mPresets / "x.lpr"));
    EXPECT_FALSE(fs::exists(mPresets.parent_path() / "x.lpr"));
    EXPECT_TRUE(fs::is_empty(mPresets / "User"));

    // A "/" names a sub-folder of "User", which a save does not make.
    {
        uitest::LogCapture log;
        EXPECT_FALSE(manager.SavePreset("Pads/Soft", 0, false));
        EXPECT_EQ(manager.GetErrorText(), "Could not create file.");
        EXPECT_NE(log.Find("]  Failed to save preset "), "");
    }
    EXPECT_TRUE(fs::is_empty(mPresets / "User"));
    // With the sub-folder in place the same name is accepted, so the failure above came from the
    // missing folder and not from the slash.
    fs::create_directory(mPresets / "User" / "Pads");
    EXPECT_TRUE(manager.SavePreset("Pads/Soft", 0, false)) << manager.GetErrorText();
    EXPECT_TRUE(fs::is_regular_file(mPresets / "User" / "Pads" / "Soft.lpr"));
    fs::remove_all(mPresets / "User" / "Pads");

    Set("P0", 0.25f);
    ASSERT_TRUE(manager.SavePreset("Mine", 0, true));
    // The first save holds 0.25. P0 then moves to 0.75, so a file rewritten by the refused second
    // save would differ from this text.
    const std::string saved = ReadText(mPresets / "User" / "Mine.lpr");
    Set("P0", 0.75f);
    EXPECT_FALSE(manager.SavePreset("Mine", 0, true));
    EXPECT_EQ(manager.GetErrorText(), "Preset already existing. Please choose another name.");
    EXPECT_EQ(ReadText(mPresets / "User" / "Mine.lpr"), saved) << "the file is left as it was";
    // Same name and block; only the last argument has changed, and the file now holds 0.75.
    EXPECT_TRUE(manager.SavePreset("Mine", 0, false)) << "without the fail flag it is overwritten";
    EXPECT_NE(ReadText(mPresets / "User" / "Mine.lpr").find(R"(value="0.750000")"), std::string::npos);

    // The name is valid and new, so the failure comes from the block index alone: the manager has
    // a single block, number 0.
    EXPECT_FALSE(manager.SavePreset("Other", 1, true));
    EXPECT_EQ(manager.GetErrorText(), "Could not create file.") << "there is no block 1";
}

TEST_F(LocalPresetManagerTest, AWriteThatFailsIsNotReportedAsSaved)
{
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="P0"/></controlled-block>)")) << Error();
    bool saved = true;
    {
        // The limit must hold during the save only. The block ends before the checks, so their own
        // output is not held to it.
        testsupport::FileSizeLimit full;
        saved = Manager().SavePreset("Full", 0, false);
    }
    EXPECT_FALSE(saved);
    // A different text from a file that could not be created: here the file opens and the writing
    // fails. The block's preset name stays empty as well.
    EXPECT_EQ(Manager().GetErrorText(), "Could not write in file.");
    EXPECT_EQ(Manager().GetPresetNames(), std::vector<std::string>{""});
}

// A file that cannot be made at all (a folder stands at its path) is one that
// could not be created, not one that could not be written.
TEST_F(LocalPresetManagerTest, AFileThatCannotBeMadeIsNotCreated)
{
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="P0"/></controlled-block>)")) << Error();
    // A folder carrying the exact file name, extension included, blocks the path. The save runs
    // without the fail flag, so the refusal is not the one for an existing preset.
    fs::create_directory(mPresets / "User" / "Taken.lpr");
    uitest::LogCapture log;
    EXPECT_FALSE(Manager().SavePreset("Taken", 0, false));
    EXPECT_EQ(Manager().GetErrorText(), "Could not create file.");
    EXPECT_NE(log.Find("]  Failed to save preset "), "");
    EXPECT_TRUE(fs::is_directory(mPresets / "User" / "Taken.lpr")) << "what stood there is left";
}

// A link planted where the preset is saved is replaced by the preset: the
// file it led to (a decoy in the test's folder) keeps its bytes.
TEST_F(LocalPresetManagerTest, ASaveReplacesALinkAndLeavesItsTarget)
{
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="P0"/></controlled-block>)")) << Error();
    const fs::path decoy = mPresets / "decoy.txt";
    std::ofstream(decoy) << "decoy";
    fs::create_symlink(decoy, mPresets / "User" / "Linked.lpr");
    // Without the fail flag, so that the link standing there does not count as an existing preset.
    // Writing through the link would change the decoy; the checks below want the decoy intact and
    // a regular preset in the link's place.
    EXPECT_TRUE(Manager().SavePreset("Linked", 0, false));
    EXPECT_EQ(ReadText(decoy), "decoy");
    EXPECT_FALSE(fs::is_symlink(mPresets / "User" / "Linked.lpr"));
    EXPECT_NE(ReadText(mPresets / "User" / "Linked.lpr").find("<protection"), std::string::npos);
}

TEST_F(LocalPresetManagerTest, RemovalFollowsTheProtectionFlag)
{
    WriteFile("Factory", "F", PresetText({"0.1"}, "Factory"));
    WriteFile("Factory", "FU", PresetText({"0.1"}, "User"));
    WriteFile("User", "UF", PresetText({"0.1"}, "Factory"));
    // Its flag cannot be read because the file is not XML. The removal then refuses and keeps the
    // file.
    WriteFile("User", "Bad", "not a preset");
    WriteFile("User", "U", PresetText({"0.1"}, "User"));
    ASSERT_TRUE(BuildManager(R"(<controlled-block><controlled param="P0"/></controlled-block>)")) << Error();
    LocalPresetManager& manager = Manager();
    // Folder and flag are mixed on purpose, so that a decision based on the folder would fail for
    // "FU" and "UF".
    const struct
    {
        const char* mFolder;
        const char* mName;
        bool mRemoved;
        int mCode;
    } cases[] = {
        {"Factory", "F", false, LocalPresetManager::kFactoryRemoval},
        {"Factory", "FU", true, LocalPresetManager::kNoError},      // the flag decides, not the folder
        {"User", "UF", false, LocalPresetManager::kFactoryRemoval}, // a factory flag, wherever the file lies
        {"User", "Bad", false, LocalPresetManager::kCouldNotOpen},  // nothing says it is the user's
        {"User", "U", true, LocalPresetManager::kNoError},
    };
    for (const auto& c : cases)
    {
        // The index is looked up again for each case, because a removal shifts the presets behind
        // it.
        EXPECT_EQ(manager.RemovePreset(IndexOf(c.mName)), c.mRemoved) << c.mName;
        EXPECT_EQ(manager.GetLastError(), c.mCode) << c.mName;
        EXPECT_EQ(fs::exists(mPresets / c.mFolder / (std::string(c.mName) + ".lpr")), !c.mRemoved) << c.mName;
    }
    // The removal has updated the list: "U" is gone, the two refused files remain.
    EXPECT_EQ(manager.GetUserPresets(), (std::vector<std::string>{"Bad", "UF"}));
    // An index past both lists removes nothing and reports the preset as not found.
    EXPECT_FALSE(manager.RemovePreset(99));
    EXPECT_EQ(manager.GetLastError(), LocalPresetManager::kFileNotFound);
}

TEST_F(LocalPresetManagerTest, PrioritaryParamLeadsTheListThatSaveAllTargetsJoins)
{
    for (const char* name : {"P0", "P4", "P5", "P6"})
        Set(name, static_cast<float>(name[1] - '0') / 10.0f);
    // "Inner" is an action bound to P4, P5 and P6 (in that order): a view entry.
    ASSERT_TRUE(BuildActions(R"(<localpresetmanager title="Inner" extension="lpr" path="inner"><controlled-block>
          <controlled param="P4"/><controlled param="P5"/><controlled param="P6"/></controlled-block>
        </localpresetmanager>
        <localpresetmanager title="LPM" extension="lpr" path="lp" save-all-targets="1" prioritary-param="1">
          <controlled-block><controlled param="P0"/></controlled-block>
          <controlled-block><controlled name="Inner"/></controlled-block>
        </localpresetmanager>)"))
        << Error();
    // Block 0 alone holds only P0. With save-all-targets the three parameters behind "Inner" in
    // block 1 are written too.
    ASSERT_TRUE(Manager().SavePreset("All", 0, true));
    const std::string text = ReadText(mPresets / "User" / "All.lpr");
    std::vector<std::string> values;
    // Seven characters make up the search text, and the eight after it are a number such as
    // "0.500000". This relies on saving without verbose-save, whose mapped-value attributes would
    // match as well.
    for (std::size_t at = text.find("value=\""); at != std::string::npos; at = text.find("value=\"", at + 1))
        values.push_back(text.substr(at + 7, 8));
    // Counted from 0, entry 1 of "Inner" is P5, so 0.5 leads. The others keep their order: P0 from
    // the first block, then P4 and P6.
    EXPECT_EQ(values, (std::vector<std::string>{"0.500000", "0.000000", "0.400000", "0.600000"})) << text;
}

TEST_F(LocalPresetManagerTest, DeclarationErrorsStopTheBuild)
{
    // The first two cases break the block contents and the other three the attributes. An empty
    // path and an absent one give different messages.
    const struct
    {
        std::string mBlocks;
        std::string mAttributes;
        const char* mMessage;
    } cases[] = {
        {R"(<controlled-block><controlled name="X" param="P0"/></controlled-block>)", kFolderAttributes,
         "LPM: controlled can't have both 'name' and 'param' attribute."},
        {R"(<controlled-block><controlled/></controlled-block>)", kFolderAttributes,
         "LPM: controlled requires either 'name' or 'param' attribute."},
        {"", R"(extension="lpr" path="")", "Local Preset Manager : The preset path is empty."},
        {"", R"(extension="lpr")", "Attribute (path) required not defined"},
        {"", R"(path="lp")", "Attribute (extension) required not defined"},
    };
    for (const auto& c : cases)
    {
        // The build itself has to fail; the message is then searched for as part of the error
        // text.
        EXPECT_FALSE(BuildManager(c.mBlocks, c.mAttributes)) << c.mMessage;
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

} // namespace
