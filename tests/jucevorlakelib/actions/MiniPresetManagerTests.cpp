// The mini preset manager: files saved from a declared subset of parameters
// and loaded back, their failures, conditions, reloads and undo.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "../DeclarativeUI/UiLogCapture.h"
#include "tests/support/MessagePopupParts.h"
#include "tests/support/ProbeSamplesManager.h"

#include "actions/MiniPresetManager.h"
#include "actions/VoiceConstraints.h"

#include "FlaggedParamController.h"
#include "LambdaHistory.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"

#include <fstream>
#include <sstream>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::MiniPresetManager;

// The fixture adds a data parameter to the model and builds a manager titled "M" next to a popup
// that shows its errors. Tests that need flagged parameters or a busy state put their own builder
// into mBuilder instead of calling BuildManager.
class MiniPresetTest : public UIBuilderTest
{
protected:
    MiniPresetTest()
    {
        Vorlake::JuceVorlakeLib::RegisterValueActions();
        mBlob = mModel.Add({"Blob", "Blob", {}, 0.0f, 0.0f});
        // Six bytes make exactly eight base64 characters, so the saved text needs no padding.
        mModel.SetDataSize(mBlob, 6);
    }
    // Each call starts from a new root, so one test can build several times. The attributes land
    // inside the manager's tag and the children between its tags. The popup's title is the bare
    // type name, which the name rule allows because the text before it is optional.
    bool BuildManager(const std::string& inAttributes, const std::string& inChildren)
    {
        NewRoot();
        return Build(
            "<components x=\"0\" y=\"0\"><message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"400\" h=\"200\">" +
            kyvtest::MessagePopupParts("MessagePopup", 400, 200) +
            "</message-popup>"
            "</components><actions><mini_preset_manager title=\"M\" " +
            inAttributes + ">" + inChildren + "</mini_preset_manager></actions>");
    }
    // P2 sits under two nested conditions and is saved when both hold. The tests use Size at 100%
    // as a match and at 75% as a failure, and Mode at B as a match.
    static std::string StandardChildren()
    {
        return R"x(<param key="level" name="P1"/><param key="mode" name="Mode"/><param key="blob" name="Blob"/>
                   <condition param="Size" value2="125%" value1="100%"><condition param="Mode" value="B">
                   <param key="nested" name="P2"/></condition></condition>)x";
    }
    MiniPresetManager& Manager()
    {
        // The manager is looked up on each call because a test may replace or reset mBuilder. The
        // pointer is null both for an unknown title and for a listener of another type; throwing
        // then ends the test with a clear reason.
        auto* manager = dynamic_cast<MiniPresetManager*>(mBuilder->FindComponentListener("M"));
        if (manager == nullptr)
            throw std::runtime_error("no manager");
        return *manager;
    }
    // The last argument is false here; the tests that want the manager to react to a written path
    // pass true to SetData instead.
    void Set(const std::string& inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, false); }
    // The result of Find is used unchecked, so the name must be one the model has.
    float Value(const std::string& inName) { return mModel.Find(mModel.FindId(inName))->mValue; }
    // A file that cannot be opened gives an empty string, so a search for expected text fails
    // instead of throwing.
    std::string Read(const std::string& inPath)
    {
        std::ifstream file(inPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Wraps the given param elements in the root and version elements of a preset file and returns
    // the path of the written file.
    std::string File(const std::string& inName, const std::string& inParams)
    {
        return Write(inName, "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><instrument_version value=\"1\"/>" +
                                 inParams + "</rootnode>");
    }

    int mBlob = -1;
};

TEST_F(MiniPresetTest, SavedValuesComeBackAndConditionsGuardOnlySaving)
{
    ASSERT_TRUE(BuildManager({}, StandardChildren())) << Error();
    Set("P1", 0.25f);
    Set("Mode", 0.25f); // B
    Set("Size", 0.5f);  // 100%
    Set("P2", 0.75f);
    // The bytes include a zero in the middle and one above 127, so treating the block as a C
    // string or as plain text would show. In base64, 1, 2, 3 become AQID and 250, 0, 9 become
    // +gAJ.
    const std::uint8_t bytes[6] = {1, 2, 3, 250, 0, 9};
    mModel.SetData(mBlob, bytes, sizeof bytes, false);
    // The test does not create the folder "sub" itself; the save has to succeed without that.
    const std::string path = (mFolder / "sub" / "one.xml").string();
    Manager().SaveInternal(path);
    const std::string text = Read(path);
    EXPECT_NE(text.find(R"x(<instrument_version value="1.13.4.6366"/>)x"), std::string::npos) << text;
    // A continuous parameter is written with six decimals, while the discrete one below is written
    // by its item's name.
    EXPECT_NE(text.find(R"x(key="level" value="0.250000" normalized="0.250000")x"), std::string::npos) << text;
    EXPECT_NE(text.find(R"x(key="mode" value="B")x"), std::string::npos) << text;
    EXPECT_NE(text.find(R"x(key="blob" value="AQID+gAJ")x"), std::string::npos) << text;
    EXPECT_NE(text.find(R"x(key="nested")x"), std::string::npos) << text;

    // Mode still matches the inner condition, so this shows that a failing outer condition is
    // enough to keep P2 out.
    Set("Size", 0.0f); // 75%: the outer condition fails
    const std::string without = (mFolder / "two.xml").string();
    Manager().SaveInternal(without);
    EXPECT_EQ(Read(without).find("nested"), std::string::npos);

    // The values are cleared first, so what is read afterwards can have come from the file alone.
    Set("P1", 0.0f);
    Set("Mode", 0.0f);
    Set("P2", 0.0f);
    // The length is given because the text consists of zeros, and a length taken from the C string
    // would be 0.
    mModel.SetData(mBlob, "\0\0\0\0\0\0", 6, false);
    // Size is still at 75% and Mode no longer at B when the load starts, so neither condition
    // holds, yet P2 gets its 0.75 back.
    Manager().Load(path, MiniPresetManager::AsGiven); // loading ignores the conditions
    EXPECT_FLOAT_EQ(Value("P1"), 0.25f);
    EXPECT_FLOAT_EQ(Value("Mode"), 0.25f);
    EXPECT_FLOAT_EQ(Value("P2"), 0.75f);
    EXPECT_EQ(mModel.GetData(mBlob), std::vector<std::uint8_t>(bytes, bytes + 6));
    EXPECT_EQ(Manager().GetLastErrorMessage(), "");
}

TEST_F(MiniPresetTest, TheFirstFailingElementIsReportedEvenWhenTheLastOneDecodes)
{
    ASSERT_TRUE(BuildManager({}, StandardChildren())) << Error();
    // The bad base64 of "blob" stands between elements that decode, and the last element is a good
    // one. A result overwritten by each element would end as a success and hide the failure.
    const std::string path = File("bad.xml", R"x(<param key="level" value="0.5"/><param key="blob" value="@@@"/>
        <param key="unknown" value="1"/><param key="mode" value="Z"/><param key="nested" value="0.125"/>)x");
    // Set away from 0, so that falling back to the first item for the unknown name "Z" is visible.
    Set("Mode", 0.5f);
    Manager().Load(path, MiniPresetManager::AsGiven);
    EXPECT_EQ(Manager().GetLastErrorMessage(),
              "An error occured when loading file " + path + ". File content is corrupted.");
    // The error goes both to GetLastErrorMessage and to the popup, which is opened with the error
    // type.
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_EQ(popup.GetType(), MessagePopup::kErrorType);
    EXPECT_EQ(popup.GetMessageText(), Manager().GetLastErrorMessage());
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FLOAT_EQ(Value("P1"), 0.5f);   // before the failure
    EXPECT_FLOAT_EQ(Value("P2"), 0.125f); // after it
    EXPECT_FLOAT_EQ(Value("Mode"), 0.0f); // not an item name: the first item

    const std::string missing = (mFolder / "missing.xml").string();
    Manager().Load(missing, MiniPresetManager::AsGiven);
    EXPECT_EQ(Manager().GetLastErrorMessage(),
              "An error occured when loading file " + missing + ". File could not be opened.");
    // XML that breaks off is reported like a missing file; "corrupted" is for a file that parses
    // but holds a value that does not decode.
    const std::string broken = Write("broken.xml", "<rootnode><param key=");
    Manager().Load(broken, MiniPresetManager::AsGiven);
    EXPECT_EQ(Manager().GetLastErrorMessage(),
              "An error occured when loading file " + broken + ". File could not be opened.");
}

TEST_F(MiniPresetTest, DontReloadSkipsTheSamePathWhateverItsSlashes)
{
    ASSERT_TRUE(BuildManager(R"x(dont-reload="1")x", StandardChildren())) << Error();
    const std::string path = File("same.xml", R"x(<param key="level" value="0.5"/>)x");
    Manager().Load(path, MiniPresetManager::AsGiven);
    // P1 is moved away from the file's 0.5, so a second read would show.
    Set("P1", 0.0f);
    std::string backslashed = path;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // The skipped load returns 0, as a success does, so a caller cannot tell from the result that
    // nothing was read.
    EXPECT_EQ(Manager().LoadFile(backslashed), 0);
    EXPECT_FLOAT_EQ(Value("P1"), 0.0f);
}

TEST_F(MiniPresetTest, ALoadIsOneUndoableChange)
{
    actiontest::LambdaHistory history;
    // The history is handed to the model before the manager is built.
    mModel.SetUndoSystemGetter(&history);
    ASSERT_TRUE(BuildManager(R"x(undo-redo-transaction="1")x", StandardChildren())) << Error();
    Set("P1", 0.125f);
    Manager().Load(File("Warm Pad.xml", R"x(<param key="level" value="0.75"/>)x"), MiniPresetManager::AsGiven);
    // The entry is named after the file without folder and extension: "Warm Pad.xml" gives "Load
    // Warm Pad". A single entry stands for the whole load.
    EXPECT_EQ(history.Names(), std::vector<std::string>{"Load Warm Pad"});
    EXPECT_TRUE(history.IsEnabled());
    EXPECT_FLOAT_EQ(Value("P1"), 0.75f);
    history.Undo();
    EXPECT_FLOAT_EQ(Value("P1"), 0.125f);
    history.Redo();
    EXPECT_FLOAT_EQ(Value("P1"), 0.75f);
    // The manager goes with the builder while the history still holds its entry. If that entry
    // still acted, the undo would bring P1 back to 0.125.
    mBuilder.reset(); // an entry left after the editor closed does nothing
    history.Undo();
    EXPECT_FLOAT_EQ(Value("P1"), 0.75f);
    // The history is a local and ends with this function, while the model belongs to the fixture,
    // so the pointer must not stay behind.
    mModel.SetUndoSystemGetter(nullptr);
}

// Bindings that tell their description flags: parameters whose name starts
// with "Path" hold paths, and "P5" is reset before every load. The build
// context has a samples manager, as the plug-in's builder gives it: the
// manager takes its samples folder from there.
class FlaggedBuilder : public actiontest::FlaggedBuilder
{
public:
    // The rules go to the base constructor, which runs before mSamples exists. The samples manager
    // can therefore be put into the shared context in the body at the earliest.
    FlaggedBuilder(SmartComponent* inRoot, ParameterModel& ioModel, int inSlot)
        : actiontest::FlaggedBuilder(inRoot, ioModel, inSlot, Rules())
    {
        mSamples.mSamplesFolder = "/samples/";
        // The context gets a bare pointer to a member of this class. Members are destroyed before
        // the base class, so the destructor clears the pointer while the base is still there.
        GetShared().mSamplesManager = &mSamples;
    }
    // The manager goes before the builder's own parts.
    ~FlaggedBuilder() override { GetShared().mSamplesManager = nullptr; }

private:
    // Static because it is called for the base's argument, before this object's own members are
    // constructed.
    static actiontest::DescriptionRules Rules()
    {
        actiontest::DescriptionRules rules;
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test: "PathSample" passes, "MyPath" does not.
        rules.mPathData = [](const std::string& inName) { return inName.rfind("Path", 0) == 0; };
        rules.mResetBeforeLoad = [](const std::string& inName) { return inName == "P5"; };
        return rules;
    }
    kyvtest::ProbeSamplesManager mSamples;
};

TEST_F(MiniPresetTest, PathsAreStoredRelativeToTheSamplesFolderAndResetParametersStartFromDefault)
{
    const int pathId = mModel.Add({"PathSample", "PathSample", {}, 0.0f, 0.0f});
    // The block is larger than 256 bytes, so the cut checked below comes from the load and not
    // from the parameter's size.
    mModel.SetDataSize(pathId, 300);
    NewRoot();
    const std::string gui =
        Write("gui.xml", R"x(<rootnode><components x="0" y="0"/><actions><mini_preset_manager title="M">
        <param key="sample" name="PathSample"/><param key="reset" name="P5"/></mini_preset_manager></actions>
        </rootnode>)x");
    // The fixture's Build is not used here because this test needs its own builder class.
    mBuilder = std::make_unique<FlaggedBuilder>(mRoot.get(), mModel, 0);
    ASSERT_TRUE(mBuilder->BuildUI(gui, {}, {}, true, nullptr)) << Error();
    const std::string stored = "/samples/Drums/Kick.wav";
    mModel.SetData(pathId, stored.data(), stored.size(), false);
    const std::string saved = (mFolder / "paths.xml").string();
    ASSERT_EQ(Manager().SaveInternal(saved), 0);
    // The samples folder "/samples/" is taken off the front, which leaves "Drums/Kick.wav".
    EXPECT_NE(Read(saved).find(R"x(key="sample" value="Drums/Kick.wav")x"), std::string::npos) << Read(saved);

    Set("P5", 0.5f);
    // The joined path would be 9 characters for "/samples/", 4 for "Sub/" and 400 for the name,
    // 413 in all. It is cut to 256, which leaves 243 of the name, and the file's backslash has
    // become a slash.
    const std::string longName(400, 'n');
    Manager().Load(File("long.xml", "<param key=\"sample\" value=\"Sub\\" + longName + "\"/>"),
                   MiniPresetManager::AsGiven);
    const std::vector<std::uint8_t> data = mModel.GetData(pathId);
    // GetData returns the whole block, so the path is read up to the first zero, or to the end if
    // there is none.
    const std::string loaded(data.begin(), std::find(data.begin(), data.end(), std::uint8_t{0}));
    EXPECT_EQ(loaded.size(), 256u);
    EXPECT_EQ(loaded.rfind("/samples/Sub/nnn", 0), 0u) << loaded;
    EXPECT_FLOAT_EQ(Value("P5"), 0.0f); // reset: the file does not name it
}

// A data parameter marked for reset is handed an empty block before the
// file's values: it reads back as zeros of its full size, whatever it held,
// and a value the file gives it afterwards still fits in.
TEST_F(MiniPresetTest, AResetDataParameterIsGivenAnEmptyBlockThatKeepsItsSize)
{
    NewRoot();
    // Collects the size of each write to Blob that passes through the builder, in order, so the
    // test sees the reset as well as the final content.
    std::vector<std::size_t> sizes;
    actiontest::DescriptionRules rules;
    rules.mResetBeforeLoad = [](const std::string& inName) { return inName == "Blob"; };
    rules.mDataWritten = [&sizes](const std::string& inName, std::size_t inSize) {
        if (inName == "Blob")
            sizes.push_back(inSize);
    };
    const std::string gui =
        Write("gui.xml", R"x(<rootnode><components x="0" y="0"/><actions><mini_preset_manager title="M">
        <param key="level" name="P1"/><param key="blob" name="Blob"/></mini_preset_manager></actions>
        </rootnode>)x");
    mBuilder = std::make_unique<actiontest::FlaggedBuilder>(mRoot.get(), mModel, 0, rules);
    ASSERT_TRUE(mBuilder->BuildUI(gui, {}, {}, true, nullptr)) << Error();
    const std::string held = "abcdef";
    // This write goes straight to the model and is not recorded, which is why the list holds just
    // the reset's 0 after the load.
    mModel.SetData(mBlob, held.data(), held.size(), false);

    Manager().Load(File("level.xml", R"x(<param key="level" value="0.75"/>)x"), MiniPresetManager::AsGiven);
    // The file has no "blob" key, so the empty reset is the one write.
    EXPECT_EQ(sizes, std::vector<std::size_t>{0u});
    EXPECT_EQ(mModel.GetData(mBlob), std::vector<std::uint8_t>(6, 0));

    sizes.clear();
    Manager().Load(File("blob.xml", R"x(<param key="blob" value="eHl6"/>)x"), MiniPresetManager::AsGiven);
    // The reset comes first with 0 bytes, then the file's value. "eHl6" decodes to the three bytes
    // of "xyz", but the write has the parameter's full 6, filled up with zeros.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0u, 6u}));
    EXPECT_EQ(mModel.GetData(mBlob), (std::vector<std::uint8_t>{'x', 'y', 'z', 0, 0, 0}));
}

// A path written into the load parameter loads the file, unless a preset or
// state is being applied: it brings the values itself, and only the path is
// kept (the same file written again afterwards is then not read again).
TEST_F(MiniPresetTest, APathArrivingWhileBusyIsOnlyRemembered)
{
    const int loadId = mModel.Add({"LoadPath", "LoadPath", {}, 0.0f, 0.0f});
    mModel.SetDataSize(loadId, 300);
    NewRoot();
    // The rule captures this variable by reference, so changing it later switches the builder that
    // is already built.
    bool busy = true;
    actiontest::DescriptionRules rules;
    rules.mBusy = [&busy] { return busy; };
    const std::string gui = Write("gui.xml", R"x(<rootnode><components x="0" y="0"/><actions>
        <mini_preset_manager title="M" load="LoadPath" dont-reload="1"><param key="level" name="P1"/>
        </mini_preset_manager></actions></rootnode>)x");
    mBuilder = std::make_unique<actiontest::FlaggedBuilder>(mRoot.get(), mModel, 0, rules);
    ASSERT_TRUE(mBuilder->BuildUI(gui, {}, {}, true, nullptr)) << Error();
    const std::string file = File("level.xml", R"x(<param key="level" value="0.75"/>)x");
    // Passing true lets the manager hear of the new path; that is what starts a load in this test.
    const auto setPath = [&](const std::string& inPath) { mModel.SetData(loadId, inPath.data(), inPath.size(), true); };

    Set("P1", 0.25f);
    setPath(file);
    EXPECT_FLOAT_EQ(Value("P1"), 0.25f) << "the preset's own value stays";
    busy = false;
    // The empty path in between makes the next write a real change of the parameter. It must not
    // make the manager forget the remembered file.
    setPath(std::string());
    setPath(file);
    EXPECT_FLOAT_EQ(Value("P1"), 0.25f) << "the remembered file is not read again";
    // The content is the same as in the first file and the name differs, so the skip depends on
    // the path and not on what the file holds.
    const std::string other = File("other.xml", R"x(<param key="level" value="0.75"/>)x");
    setPath(other);
    EXPECT_NE(Value("P1"), 0.25f);
}

// The slots join their folder to the text they get: the samples folder as
// it is, the resources folder with a backslash, which still opens here.
TEST_F(MiniPresetTest, TheSlotsLoadFromTheirFolderAndSave)
{
    ASSERT_TRUE(BuildManager({}, StandardChildren())) << Error();
    // The cast needs the exact function type the slot was stored with and throws otherwise. A
    // failed ASSERT_TRUE leaves just this lambda, so the test itself goes on with its next line.
    const auto call = [&](const std::string& inSlot, const std::string& inText) {
        RegistryEntry entry;
        ASSERT_TRUE(Manager().GetSlot(inSlot, entry)) << inSlot;
        boost::any_cast<SlotFunction<void(const std::string&)>>(entry.mValue)(inText);
    };
    File("res.xml", R"x(<param key="level" value="0.5"/>)x");
    File("smp.xml", R"x(<param key="level" value="0.25"/>)x");
    // The resources folder has no separator at its end because the slot adds one. The sample
    // folder must bring its own, or the name would be glued to the folder's last letter.
    Manager().mResourcesFolder = mFolder.string();
    Manager().mSampleFolder = mFolder.string() + "/";
    call("LoadPresetFromResourcesFolder", "res.xml");
    EXPECT_FLOAT_EQ(Value("P1"), 0.5f);
    call("LoadPresetFromSampleFolder", "smp.xml");
    EXPECT_FLOAT_EQ(Value("P1"), 0.25f);
    call("LoadPresetFromResourcesFolder", "gone.xml");
    // The message shows the path as it was joined, backslash included.
    EXPECT_EQ(Manager().GetLastErrorMessage(),
              "An error occured when loading file " + mFolder.string() + "\\gone.xml. File could not be opened.");
    const std::string saved = (mFolder / "saved" / "slot.xml").string();
    call("SavePreset", saved);
    // Another file sets P1 to 0 between saving and loading, so the 0.25 at the end can come from
    // the saved file alone.
    call("LoadPreset", File("zero.xml", R"x(<param key="level" value="0"/>)x"));
    EXPECT_FLOAT_EQ(Value("P1"), 0.0f);
    call("LoadPreset", saved);
    EXPECT_FLOAT_EQ(Value("P1"), 0.25f);
    // "res.xml" is an ordinary file, so nothing can be created beneath it and the write must fail.
    call("SavePreset", (mFolder / "res.xml" / "inside-a-file.xml").string());
    EXPECT_NE(Manager().GetLastErrorMessage().find(". File could not be written on disk."), std::string::npos)
        << Manager().GetLastErrorMessage();
}

// A name the plug-in does not know lists no parameter: loading must not reset
// another one in its place. The load parameter is bound first here and is
// reset before loads, so a stray reset would wipe the path just loaded.
TEST_F(MiniPresetTest, AnUnknownNameResetsNoOtherParameter)
{
    const int loadId = mModel.Add({"LoadSlot", "LoadSlot", {}, 0.0f, 0.0f});
    mModel.SetDataSize(loadId, 300);
    mModel.Add({"Q", "Q", {}, 0.0f, 0.0f});
    NewRoot();
    actiontest::DescriptionRules rules;
    rules.mPathData = [](const std::string& inName) { return inName == "LoadSlot"; };
    rules.mResetBeforeLoad = [](const std::string& inName) { return inName == "LoadSlot"; };
    // The key "ghost" is bound to a name the model does not have, while "q" is bound to a real one
    // and shows that the rest of the file still loads.
    const std::string gui = Write("gui.xml", R"x(<rootnode><components x="0" y="0"/><actions>
        <mini_preset_manager title="M" load="LoadSlot"><param key="ghost" name="NoSuchParameter"/>
        <param key="q" name="Q"/></mini_preset_manager></actions></rootnode>)x");
    mBuilder = std::make_unique<actiontest::FlaggedBuilder>(mRoot.get(), mModel, 0, rules);
    ASSERT_TRUE(mBuilder->BuildUI(gui, {}, {}, true, nullptr)) << Error();
    const std::string file = File("q.xml", R"x(<param key="ghost" value="1"/><param key="q" value="0.75"/>)x");
    // Writing the path starts the load, so the parameter that could be wiped is the one that holds
    // the path of the file being read.
    mModel.SetData(loadId, file.data(), file.size(), true);

    EXPECT_FLOAT_EQ(Value("Q"), 0.75f);
    const std::vector<std::uint8_t> data = mModel.GetData(loadId);
    // A reset of the load parameter would leave an empty block here; the full path shows that it
    // was not touched.
    EXPECT_EQ(std::string(data.begin(), std::find(data.begin(), data.end(), std::uint8_t{0})), file);
    EXPECT_TRUE(Manager().GetLastErrorMessage().empty()) << Manager().GetLastErrorMessage();
}

// A condition on a name the plug-in does not know builds: what it guards is
// never saved (its condition cannot hold) and loads as any other value.
TEST_F(MiniPresetTest, AConditionOnAnUnknownNameGuardsWithoutFailingTheBuild)
{
    ASSERT_TRUE(BuildManager({}, R"x(<param key="level" name="P1"/>
        <condition param="NoSuchParameter" value="On"><param key="nested" name="P2"/></condition>)x"))
        << Error();
    Set("P1", 0.25f);
    Set("P2", 0.75f);
    const std::string path = (mFolder / "unknown.xml").string();
    ASSERT_EQ(Manager().SaveInternal(path), 0);
    const std::string text = Read(path);
    // Finding "level" first proves that the file was written, so the missing "nested" comes from
    // its condition.
    EXPECT_NE(text.find(R"x(key="level")x"), std::string::npos) << text;
    EXPECT_EQ(text.find("nested"), std::string::npos) << text;
    Manager().Load(File("back.xml", R"x(<param key="nested" value="0.5"/>)x"), MiniPresetManager::AsGiven);
    EXPECT_FLOAT_EQ(Value("P2"), 0.5f);
    EXPECT_EQ(Manager().GetLastErrorMessage(), "");
}

TEST_F(MiniPresetTest, DescriptionErrorsNameTheManager)
{
    // The errors name a parameter by its display name, empty when it has none.
    mModel.Add({"Shade", "Tint", {"A", "B"}, 0.0f, 0.0f});
    // With an empty display name nothing stands between "parameter" and the title, hence the two
    // spaces in the expected message.
    mModel.Add({"Plain", "", {"A", "B"}, 0.0f, 0.0f});
    // Each row has one mistake: a key used twice, a condition without values, one on a parameter
    // that is not discrete, values that are not items of their parameter, and a param without a
    // key.
    const struct
    {
        const char* mChildren;
        const char* mMessage;
    } cases[] = {
        {R"x(<param key="a" name="P1"/><param key="a" name="P2"/>)x", "[MiniPresetManager] Key: a already found. [M]"},
        {R"x(<condition param="Mode"><param key="a" name="P1"/></condition>)x",
         "[MiniPresetManager] Condition values are undefined."},
        {R"x(<condition param="P3" value="1"/>)x", "[MiniPresetManager] Condition parameter must be discrete: P3 [M]"},
        {R"x(<condition param="Mode" value="Q"/>)x",
         "[MiniPresetManager] Condition value Q not valid for parameter Mode [M]"},
        {R"x(<condition param="Shade" value="Q"/>)x",
         "[MiniPresetManager] Condition value Q not valid for parameter Tint [M]"},
        {R"x(<condition param="Plain" value="Q"/>)x",
         "[MiniPresetManager] Condition value Q not valid for parameter  [M]"},
        {R"x(<param name="P1"/>)x", "Attribute (key) required not defined"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildManager({}, c.mChildren)) << c.mChildren;
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
    // Kept out of the table because the mistake is in the manager's own attribute: P1 holds a
    // number, and a load parameter must hold data for a path.
    EXPECT_FALSE(BuildManager(R"x(load="P1")x", {}));
    EXPECT_NE(Error().find("[MiniPresetManager] Load param should be a data representing a file path. [M]"),
              std::string::npos)
        << Error();
}

} // namespace
