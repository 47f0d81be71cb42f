// The first-generation sample browser built from GUI XML over a samples root
// made by the test: parameter shapes and build errors, the bank and sample
// lists' rows, keys and removal texts, navigation across banks, imports with
// free names, removals confined to the root, and the path-length popup.
#include "SampleTestSupport.h"

#include "SmartComponentTestSupport.h"
#include "XmlTestSupport.h"

#include "SampleBrowser/SampleBrowser.h"
#include "graphics/RenderContext.h"

#include "tests/support/MessageLoopWaits.h"
#include <fstream>

namespace
{
using namespace sampletest;

// The samples manager of an instrument whose samples folder is the test's.
class RootSamplesManager : public FakeSamplesManager
{
public:
    std::string GetSamplesFolder() const override { return mRoot; }
    std::string mRoot;
};

class SampleBrowserTest : public SampleBuildTest
{
protected:
    SampleBrowserTest()
    {
        mRoot = mFolder / "samples";
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        mManager.mRoot = mRoot.string();
        mPath = AddDataParam("Path");
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
    }
    void Touch(const fs::path& inRelative)
    {
        fs::create_directories((mRoot / inRelative).parent_path());
        std::ofstream(mRoot / inRelative) << "x";
    }
    void Dir(const fs::path& inRelative) { fs::create_directories(mRoot / inRelative); }

    static std::string List(const char* inTag, const std::string& inTitle, const std::string& inAttributes,
                            int inWidth = 200, int inX = 0)
    {
        const std::string w = std::to_string(inWidth);
        return R"(<zoomablecomponent title=")" + inTitle + R"(_Zoom" x=")" + std::to_string(inX) + R"(" y="0" w=")" +
               w + R"(" h="300" attached_comp=")" + inTitle + R"("><)" + inTag + R"( title=")" + inTitle +
               R"(" x="0" y="0" w=")" + w + R"(" h="100" )" + inAttributes + R"(/></zoomablecomponent>)";
    }
    // The panel "SB" with its children (the user list and import buttons
    // unless inFactoryOnly), parameters as XML children or a param attribute.
    std::string Panel(const std::string& inAttributes, const std::string& inParams = R"(param="Path")",
                      bool inUser = true, bool inImports = true, const std::string& inSampleAttributes = "")
    {
        // Attributes given replace the default ones of the same name.
        const std::string sample =
            inAttributes.find("default-sample=") == std::string::npos ? R"(default-sample="Init" )" : "";
        std::string xml = R"(<samplebrowser title="SB" x="0" y="0" w="600" h="400" default-bank="Basic" )" + sample +
                          R"(default-user-bank="Mine" )" + inAttributes + " " +
                          (inParams.front() == '<' ? std::string() : inParams) + ">" +
                          (inParams.front() == '<' ? inParams : std::string()) +
                          List("samplebanklist", "SB_FactoryBankList", "") +
                          (inUser ? List("samplebanklist", "SB_UserBankList", "", 200, 200) : "") +
                          List("samplelist", "SB_SampleList", inSampleAttributes, 200, 400) +
                          R"(<smartcomponent title="SB_Close" x="0" y="0" w="10" h="10"/>)";
        if (inImports)
            xml += R"(<smartcomponent title="SB_ImportFolder" x="0" y="0" w="10" h="10"/>)"
                   R"(<smartcomponent title="SB_ImportSample" x="0" y="0" w="10" h="10"/>)";
        return xml + "</samplebrowser>";
    }
    SampleBrowser& BuildPanel(const std::string& inXml)
    {
        if (!BuildGui("", inXml, true, &mManager))
            throw std::runtime_error(Error());
        return Get<SampleBrowser>("SB");
    }
    std::string PathText(int inId)
    {
        const std::vector<std::uint8_t> bytes = mModel.GetData(inId);
        return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0}));
    }
    static std::vector<std::string> Names(const SampleBrowserList& inList)
    {
        std::vector<std::string> names;
        for (const auto& item : inList.GetItems())
            names.push_back(item->GetText());
        return names;
    }
    // The picture for a look by eye, when KYV_PNG_DIR names a folder.
    static void SavePng(const juce::Image& inPicture, const char* inName)
    {
        if (const char* dir = std::getenv("KYV_PNG_DIR"))
        {
            juce::File file(juce::String(dir) + "/" + inName);
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(inPicture, out);
        }
    }
    static void Pump() { testsupport::PumpPosted(); }
    static bool Key(juce::Component& ioTarget, int inCode) { return ioTarget.keyPressed(juce::KeyPress(inCode)); }
    std::string Sample(const char* inRelative) { return (mRoot / inRelative).generic_string(); }

    fs::path mRoot;
    RootSamplesManager mManager;
    int mPath = -1;
};

TEST_F(SampleBrowserTest, ParameterShapesGiveTheSlotCount)
{
    struct Case
    {
        int mCount;
        bool mAdditional;
        int mSlots;
    };
    for (const Case& c : {Case{1, false, 1}, Case{1, true, 1}, Case{2, true, 1}, Case{2, false, 1}, Case{5, true, 2},
                          Case{5, false, 4}, Case{3, false, 2}})
        EXPECT_EQ(SampleBrowser::SlotCount(c.mCount, c.mAdditional), c.mSlots) << c.mCount << " " << c.mAdditional;
}

TEST_F(SampleBrowserTest, BuildErrorsNameWhatIsWrong)
{
    AddParam("Slot3", {"a", "b", "c"});
    AddParam("Plain");
    AddDataParam("P2");
    const std::string threeValues =
        R"(<multiple_params param="Slot3"/><multiple_params param="Path"/><multiple_params param="P2"/>)";
    struct Case
    {
        std::string mXml;
        std::string mMessage;
        bool mManager = true;
    };
    const std::vector<Case> cases = {
        {Panel(R"(additional-parameters="0")", threeValues),
         "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples."},
        {Panel("", R"(param="Plain")"), "SampleBrowser : Sample path param must be a data."},
        {Panel(""), "SampleBrowser : sample root folder not defined.", false},
        {Panel("", R"(param="Path")", true, false),
         "SampleBrowser : To support user sample, define all children SB_UserBankList, SB_ImportFolder, "
         "SB_ImportSample. Define none of them to support only Factory samples"},
        {std::string(Panel("")).replace(Panel("").find(R"(default-bank="Basic" )"), 21, ""),
         "Attribute (default-bank) required not defined"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mMessage);
        EXPECT_FALSE(BuildGui("", c.mXml, true, c.mManager ? &mManager : nullptr));
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
    // A list outside a zoomable parent is refused by name.
    EXPECT_FALSE(BuildGui("", R"(<samplelist title="Loose" x="0" y="0" w="100" h="100"/>)", true, &mManager));
    EXPECT_NE(Error().find("Parent of SampleBrowserList \"Loose\" should be a zoomablecomponent"), std::string::npos)
        << Error();
    // Factory banks alone are fine; the popup is required.
    EXPECT_TRUE(BuildGui("", Panel("", R"(param="Path")", false, false), true, &mManager)) << Error();
    EXPECT_FALSE(BuildGui("", Panel(""), false, &mManager));
    EXPECT_NE(Error().find("MessagePopup"), std::string::npos) << Error();
}

TEST_F(SampleBrowserTest, CurrentSlotFollowsItsParameter)
{
    const int slot = AddParam("Slot", {"one", "two"});
    const int second = AddDataParam("P2");
    for (const char* file : {"Factory/Basic/A.wav", "Factory/Basic/B.wav", "User/Mine/C.wav"})
        Touch(file);
    SetPath(mPath, Sample("Factory/Basic/A.wav"));
    SetPath(second, Sample("User/Mine/C.wav"));
    SampleBrowser& browser = BuildPanel(
        Panel("", R"(<multiple_params param="Slot"/><multiple_params param="Path"/><multiple_params param="P2"/>)"));
    SignalJournal<void(const std::string&, int), std::string> named(
        browser, "FileNameChangedOnIdx",
        [](const std::string& inName, int inSlot) { return inName + "@" + std::to_string(inSlot); });
    EXPECT_EQ(browser.GetSlotCount(), 2);
    EXPECT_EQ(browser.GetCurrentSampleName(), "A");
    mModel.SetValue(slot, 0.75f, true);
    EXPECT_EQ(browser.GetCurrentSlot(), 1);
    EXPECT_EQ(browser.GetCurrentSampleName(), "C");
    EXPECT_EQ(browser.GetCurrentBank(), "Mine");
    EXPECT_EQ(browser.GetCurrentTypeFolder(), "User");
    // A change of slot moves the highlight only: the bank shown stays.
    EXPECT_EQ(browser.GetShownBank(), "Basic");
    // Another slot's path is announced with its index.
    SetPath(mPath, Sample("Factory/Basic/B.wav"));
    EXPECT_EQ(named.mValues, (std::vector<std::string>{"C@1", "B@0"}));
}

TEST_F(SampleBrowserTest, BankAndSampleRowsLayoutAndIgnoredBanks)
{
    for (const char* bank : {"Factory/Beta", "Factory/Alpha", "Factory/Old", "Factory/Test", "User/Zed"})
        Dir(bank);
    for (const char* file :
         {"Factory/Alpha/Kick.wav", "Factory/Alpha/b.WAV", "Factory/Alpha/c.aif", "Factory/Alpha/d.txt"})
        Touch(file);
    ASSERT_TRUE(BuildGui("",
                         List("samplebanklist", "F", R"(ignore-banks="Old, Test")", 500) +
                             List("samplebanklist", "U", R"(ignore-banks="Old,Zed")", 500) +
                             List("samplelist", "S", R"(item-height="30")", 400),
                         true, &mManager))
        << Error();
    auto& factory = Get<SampleBankList>("F");
    factory.SetListed(true, false);
    factory.Refill(mRoot.string(), true, false, false);
    // "Old, Test" ignores "Old" and " Test": the folder Test stays.
    EXPECT_EQ(Names(factory), (std::vector<std::string>{"Alpha", "Beta", "Test"}));
    for (std::size_t i = 0; i < factory.GetItems().size(); ++i)
    {
        const SampleBrowserItem& row = *factory.GetItems()[i];
        EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(0, static_cast<int>(102 * i), 458, 85));
        EXPECT_TRUE(row.IsReadOnly());
        EXPECT_NE(row.GetLogo(), nullptr);
        EXPECT_EQ(row.GetRemoveButton(), nullptr);
        EXPECT_EQ(row.GetContainer(), nullptr);
    }
    EXPECT_EQ(factory.getHeight(), 4 * 102);

    // The user list makes the default bank, lists it first and without a remove button.
    auto& user = Get<SampleBankList>("U");
    user.SetListed(false, true);
    user.SetDefaultUserBank("Mine");
    Dir("User/Aaa");
    user.Refill(mRoot.string(), true, false, false);
    EXPECT_TRUE(fs::is_directory(mRoot / "User" / "Mine"));
    EXPECT_EQ(Names(user), (std::vector<std::string>{"Mine", "Aaa"}));
    EXPECT_EQ(user.GetItems()[0]->GetRemoveButton(), nullptr);
    EXPECT_NE(user.GetItems()[1]->GetRemoveButton(), nullptr);
    EXPECT_EQ(user.GetRemoveConfirmationText("Aaa"),
              "Are you sure you want to delete bank Aaa ? All presets using samples coming from this bank will be "
              "affected.\nIf any samples of this bank were used in the current preset, they will be removed from "
              "their slots.");

    // Sample rows at render scale 1.5: 45 high, back to back, 96.9 % wide,
    // stems shown; .wav in any case only.
    auto& samples = Get<SampleList>("S");
    RenderContext context;
    context.SetScaleFactor(1.5f);
    samples.SetRenderContext(&context);
    samples.Refill((mRoot / "Factory" / "Alpha").string(), true, true, false);
    EXPECT_EQ(Names(samples), (std::vector<std::string>{"Kick", "b"}));
    for (std::size_t i = 0; i < samples.GetItems().size(); ++i)
        EXPECT_EQ(samples.GetItems()[i]->getBounds(), juce::Rectangle<int>(0, static_cast<int>(45 * i), 387, 45));
    EXPECT_EQ(samples.getHeight(), 3 * 45);
    EXPECT_EQ(samples.GetRemoveConfirmationText("/a/b/Kick.wav"),
              "Are you sure you want to delete sample Kick ? This will affect all presets using this sample.\nIf "
              "this sample was used in the current preset, it will be removed as well.");
    samples.SetRenderContext(nullptr);

    // A missing folder keeps the rows.
    samples.Refill((mRoot / "nothing").string(), true, true, false);
    EXPECT_EQ(samples.GetItems().size(), 2u);
    EXPECT_EQ(SampleList::ExtensionsOfWildcard("*.WAV;*.aif;"), (std::vector<std::string>{".wav", ".aif", ""}));
}

// The list's corner size rounds its rows: their corners show nothing of
// the row's background, their middle does.
TEST_F(SampleBrowserTest, RowsTakeTheListsRoundedCorners)
{
    Dir("Factory/Alpha");
    ASSERT_TRUE(BuildGui("", List("samplebanklist", "F", R"(bg-color="FF3060C0" rounded-corners-size="12")", 500), true,
                         &mManager))
        << Error();
    auto& factory = Get<SampleBankList>("F");
    factory.SetListed(true, false);
    factory.Refill(mRoot.string(), true, false, false);
    ASSERT_EQ(factory.GetItems().size(), 1u);
    SampleBrowserItem& row = *factory.GetItems()[0];
    const juce::Image picture = row.createComponentSnapshot(row.getLocalBounds(), false, 1.0f);
    SavePng(picture, "sample_bank_row.png");
    const int w = picture.getWidth();
    const int h = picture.getHeight();
    for (const juce::Point<int> corner : {juce::Point<int>{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    {
        SCOPED_TRACE(corner.toString());
        EXPECT_LT(picture.getPixelAt(corner.x, corner.y).getAlpha(), 40);
    }
    EXPECT_GT(picture.getPixelAt(w / 2, h / 2).getAlpha(), 200);
    EXPECT_GT(picture.getPixelAt(w / 2, h / 2).getBlue(), 150);
}

TEST_F(SampleBrowserTest, AdditionalElementComesFirstAndReportsItsClicks)
{
    Dir("Factory/Alpha");
    Dir("Factory/Beta");
    ASSERT_TRUE(BuildGui("", List("samplebanklist", "F", R"(additional-element-name="Factory" sample-type="loop")"),
                         true, &mManager))
        << Error();
    auto& list = Get<SampleBankList>("F");
    list.SetListed(true, false);
    list.Refill(mRoot.string(), true, false, false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Factory", "Alpha", "Beta"}));
    EXPECT_TRUE(list.GetItems()[0]->IsReadOnly());
    SignalJournal<void(int), int> clicks(list, "IsAdditionalElementClick", [](int inValue) { return inValue; });
    auto click = [&](std::size_t inRow) {
        SampleBrowserItem& row = *list.GetItems().at(inRow);
        list.onSmartComponentClicked(&row, sctest::MouseAt(row, 2, 2));
    };
    click(0);
    click(1);
    // The selected row again: nothing.
    click(1);
    EXPECT_EQ(clicks.mValues, (std::vector<int>{1, 0}));
    EXPECT_EQ(list.GetSelectedName(), "Alpha");
    EXPECT_NE(list.GetRemoveConfirmationText("Alpha").find("All presets using loops coming"), std::string::npos);
}

TEST_F(SampleBrowserTest, UserFolderThatCannotBeCreatedIsLogged)
{
    Dir("Factory/Alpha");
    Touch("User");
    ASSERT_TRUE(BuildGui("", List("samplebanklist", "U", ""), true, &mManager)) << Error();
    auto& user = Get<SampleBankList>("U");
    user.SetListed(false, true);
    user.SetDefaultUserBank("Mine");
    xmltest::LogCapture log;
    EXPECT_NO_THROW(user.Refill(mRoot.string(), true, false, false));
    EXPECT_TRUE(log.Contains("Failed to create sample default user bank directory: ")) << log.All();
    EXPECT_TRUE(user.GetItems().empty());
}

TEST_F(SampleBrowserTest, KeysWrapAndNavigationCrossesBanks)
{
    for (const char* file : {"Factory/Basic/A1.wav", "Factory/Basic/A2.wav", "Factory/Empty/x.txt",
                             "Factory/Keys/K1.wav", "Factory/Keys/K2.wav", "Factory/Keys/K3.wav"})
        Touch(file);
    SetPath(mPath, Sample("Factory/Basic/A1.wav"));
    SampleBrowser& browser = BuildPanel(Panel(""));
    browser.OpenComponent();
    SampleList& samples = *browser.GetSampleList();
    // The default sample first, then the bank's files.
    EXPECT_EQ(Names(samples), (std::vector<std::string>{"Init", "A1", "A2"}));
    EXPECT_EQ(samples.GetSelectedIndex(), 1);

    // Up from the first row selects the last; down from the last the first.
    samples.SetSelectedIndex(0);
    EXPECT_TRUE(Key(samples, juce::KeyPress::upKey));
    EXPECT_EQ(PathText(mPath), Sample("Factory/Basic/A2.wav"));
    EXPECT_EQ(samples.GetSelectedIndex(), 2);
    EXPECT_TRUE(Key(samples, juce::KeyPress::downKey));
    EXPECT_EQ(PathText(mPath), "");
    EXPECT_EQ(browser.GetCurrentSampleName(), "Init");

    // Previous from the first row of Basic wraps over the empty bank to the
    // last sample of Keys; next from there wraps back to Basic's first row.
    sctest::CallSlot<void()>(browser, "LoadPrevious");
    EXPECT_EQ(PathText(mPath), Sample("Factory/Keys/K3.wav"));
    EXPECT_EQ(browser.GetShownBank(), "Keys");
    EXPECT_TRUE(Key(browser, juce::KeyPress::downKey));
    EXPECT_EQ(PathText(mPath), "");
    EXPECT_EQ(browser.GetShownBank(), "Basic");
    EXPECT_TRUE(Key(browser, juce::KeyPress::downKey));
    EXPECT_EQ(PathText(mPath), Sample("Factory/Basic/A1.wav"));
}

// An actions file can give the editor's slot a new samples manager while the
// panel is open: the panel then lists the new manager's folder.
TEST_F(SampleBrowserTest, AttachedManagerBringsItsFolder)
{
    Touch("Factory/Basic/A1.wav");
    SampleBrowser& browser = BuildPanel(Panel(""));
    browser.OpenComponent();
    EXPECT_EQ(Names(*browser.GetSampleList()), (std::vector<std::string>{"Init", "A1"}));

    const fs::path other = mFolder / "other_samples";
    fs::remove_all(other);
    fs::create_directories(other / "Factory" / "Basic");
    std::ofstream(other / "Factory" / "Basic" / "B1.wav") << "x";
    std::ofstream(other / "Factory" / "Basic" / "B2.wav") << "x";
    RootSamplesManager next;
    next.mRoot = other.string();
    browser.AttachSamplesManager(next);
    EXPECT_EQ(Names(*browser.GetSampleList()), (std::vector<std::string>{"Init", "B1", "B2"}));

    // A manager without a folder leaves the panel where it is.
    RootSamplesManager none;
    browser.AttachSamplesManager(none);
    EXPECT_EQ(Names(*browser.GetSampleList()), (std::vector<std::string>{"Init", "B1", "B2"}));
}

TEST_F(SampleBrowserTest, AllBanksEmptyChooseNothing)
{
    Dir("Factory/One");
    Dir("Factory/Two");
    SampleBrowser& browser = BuildPanel(Panel(R"(default-sample="")"));
    browser.OpenComponent();
    mManager.mSet.clear();
    sctest::CallSlot<void()>(browser, "LoadNext");
    sctest::CallSlot<void()>(browser, "LoadPrevious");
    EXPECT_EQ(PathText(mPath), "");
    EXPECT_TRUE(browser.GetSampleList()->GetItems().empty());
}

TEST_F(SampleBrowserTest, ImportsTakeFreeNamesAndLandInUserBanks)
{
    Touch("Factory/Basic/A.wav");
    Touch("User/Mine/Kick.wav");
    Touch("User/Mine/Kick(1).wav");
    const fs::path outside = mFolder / "outside";
    fs::create_directories(outside / "Drums");
    for (const char* file : {"Kick.wav", "Drums/Snare.wav", "Drums/Hat.WAV", "Drums/notes.txt"})
        std::ofstream(outside / file) << "y";
    fs::create_directories(mRoot / "User" / "Drums");
    SetPath(mPath, Sample("Factory/Basic/A.wav"));
    SampleBrowser& browser = BuildPanel(Panel(""));
    SignalJournal<void(int), int> switched(browser, "SwitchedToFactoryBankList", [](int inValue) { return inValue; });
    browser.OpenComponent();
    EXPECT_TRUE(browser.IsFactoryListShown());

    // A file imported while the factory banks are shown goes to the default
    // user bank under the first free name, is chosen, and the user list shows.
    sctest::CallSlot<void(const std::string&)>(browser, "AddSample", (outside / "Kick.wav").string());
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Mine" / "Kick(2).wav"));
    EXPECT_EQ(PathText(mPath), Sample("User/Mine/Kick(2).wav"));
    EXPECT_FALSE(browser.IsFactoryListShown());
    EXPECT_EQ(browser.GetCurrentBankList()->getName(), "SB_UserBankList");
    EXPECT_EQ(switched.mValues.back(), 0);
    // Full paths in byte order: "(" comes before ".".
    EXPECT_EQ(Names(*browser.GetSampleList()), (std::vector<std::string>{"Kick(1)", "Kick(2)", "Kick"}));

    // Two paths: both copied, neither chosen.
    const std::string before = PathText(mPath);
    sctest::CallSlot<void(const std::string&)>(
        browser, "AddSamples", (outside / "Kick.wav").string() + ";;" + (outside / "Drums" / "Snare.wav").string());
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Mine" / "Kick(3).wav"));
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Mine" / "Snare.wav"));
    EXPECT_EQ(PathText(mPath), before);

    // A folder becomes a user bank with a free name: its sample files only.
    sctest::CallSlot<void(const std::string&)>(browser, "AddFolder", (outside / "Drums").string());
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Drums(1)" / "Snare.wav"));
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Drums(1)" / "Hat.WAV"));
    EXPECT_FALSE(fs::exists(mRoot / "User" / "Drums(1)" / "notes.txt"));
    EXPECT_EQ(browser.GetShownBank(), "Drums(1)");
    sctest::CallSlot<void(const std::string&)>(browser, "AddFolder", (outside / "Drums").string() + "/");
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Drums(2)" / "Snare.wav"));

    xmltest::LogCapture log;
    sctest::CallSlot<void(const std::string&)>(browser, "AddFolder", (outside / "none").string());
    EXPECT_TRUE(log.Contains((outside / "none").string() + " is not a valid folder path.")) << log.All();
}

TEST_F(SampleBrowserTest, FolderImportThatCannotCreateItsBankIsLoggedNotThrown)
{
    const fs::path outside = mFolder / "outside";
    fs::create_directories(outside / "Drums");
    std::ofstream(outside / "Drums" / "Snare.wav") << "y";
    Dir("Factory/Basic");
    SampleBrowser& browser = BuildPanel(Panel("", R"(param="Path")", false, false));
    // No User folder can exist: a file holds its name.
    Touch("User");
    xmltest::LogCapture log;
    EXPECT_NO_THROW(browser.ImportFolder((outside / "Drums").string(), true));
    EXPECT_TRUE(log.Contains("Cannot create directory ")) << log.All();
    EXPECT_NO_THROW(browser.ImportSample((outside / "Drums" / "Snare.wav").string(), true, true));
    EXPECT_TRUE(log.Contains("Cannot copy file ")) << log.All();
    EXPECT_EQ(PathText(mPath), "");
}

TEST_F(SampleBrowserTest, RemovalsAskFirstAndStayInsideTheRoot)
{
    Touch("Factory/Basic/A.wav");
    Touch("User/Mine/Kick.wav");
    Touch("User/Old/Snare.wav");
    // A backslash is part of this file's name, not a separator.
    Touch("User/Old/Snare\\Top.wav");
    SetPath(mPath, Sample("User/Old/Snare.wav"));
    SampleBrowser& browser = BuildPanel(Panel(""));
    SignalJournal<void(const std::string&), std::string> folders(browser, "RemovedFolder",
                                                                 [](const std::string& inPath) { return inPath; });
    SignalJournal<void(const std::string&), std::string> samples(browser, "RemovedSample",
                                                                 [](const std::string& inPath) { return inPath; });
    browser.OpenComponent();
    EXPECT_EQ(browser.GetShownBank(), "Old");
    SampleBankList& users = *browser.GetCurrentBankList();
    EXPECT_EQ(Names(users), (std::vector<std::string>{"Mine", "Old"}));

    // The sample row asks with its stem; Cancel keeps the file.
    SampleList& list = *browser.GetSampleList();
    list.RequestRemove(list.GetItems().at(0).get());
    EXPECT_EQ(Popup().GetMessageText(),
              "Are you sure you want to delete sample Snare ? This will affect all presets using this sample.\nIf "
              "this sample was used in the current preset, it will be removed as well.");
    Popup().ClickButton(1);
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Old" / "Snare.wav"));
    // The row of "Snare\Top.wav" names that file, not a "Top" of a folder "Snare".
    list.RequestRemove(list.GetItems().at(1).get());
    EXPECT_EQ(Popup().GetMessageText().rfind("Are you sure you want to delete sample Snare/Top ? ", 0), 0u)
        << Popup().GetMessageText();
    Popup().ClickButton(1);

    // Ok on the bank shown removes it, switches to the default user bank and
    // refreshes once the posted message arrives.
    users.RequestRemove(users.GetItems().at(1).get());
    Popup().ClickButton(0);
    EXPECT_FALSE(fs::exists(mRoot / "User" / "Old"));
    EXPECT_EQ(folders.mValues, std::vector<std::string>{(mRoot / "User" / "Old").generic_string()});
    EXPECT_EQ(browser.GetShownBank(), "Mine");
    EXPECT_EQ(browser.GetCurrentBank(), "Basic");
    EXPECT_EQ(Names(users), (std::vector<std::string>{"Mine", "Old"}));
    Pump();
    EXPECT_EQ(Names(users), std::vector<std::string>{"Mine"});
    EXPECT_EQ(Names(list), std::vector<std::string>{"Kick"});

    // Nothing outside the root is deleted, nor a folder, nor a bank named
    // with a path; each refusal is logged.
    const fs::path decoy = mFolder / "decoy.wav";
    std::ofstream(decoy) << "keep";
    fs::create_directories(mRoot / "User" / "Mine" / "sub.wav");
    xmltest::LogCapture log;
    browser.RemoveSample(decoy.string());
    browser.RemoveSample((mRoot / "User" / "Mine" / "sub.wav").string());
    browser.RemoveSample(Sample("User/Mine/../../../decoy.wav"));
    browser.RemoveBank("../../outside");
    // A link in the root that points at the decoy is not followed either.
    fs::create_symlink(decoy, mRoot / "User" / "Mine" / "link.wav");
    browser.RemoveSample(Sample("User/Mine/link.wav"));
    EXPECT_TRUE(fs::exists(decoy));
    EXPECT_TRUE(fs::is_directory(mRoot / "User" / "Mine" / "sub.wav"));
    EXPECT_TRUE(samples.mValues.empty());
    EXPECT_EQ(folders.mValues.size(), 1u);
    EXPECT_TRUE(log.Contains("[SampleBrowser::RemoveSample]")) << log.All();
    EXPECT_TRUE(log.Contains("[SampleBrowser::RemoveBank]")) << log.All();

    // A sample file of the root goes; the list refreshes after the message.
    browser.RemoveSample(Sample("User/Mine/Kick.wav"));
    EXPECT_FALSE(fs::exists(mRoot / "User" / "Mine" / "Kick.wav"));
    EXPECT_EQ(samples.mValues, std::vector<std::string>{Sample("User/Mine/Kick.wav")});
    Pump();
    EXPECT_EQ(Names(list), std::vector<std::string>{"link"});

    // Banks go only while the user list is current.
    Touch("User/Third/x.wav");
    browser.ShowBankList(true);
    browser.RemoveBank("Third");
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Third"));
}

TEST_F(SampleBrowserTest, LongPathsAndEmptyPaths)
{
    Touch("Factory/Basic/A.wav");
    SetPath(mPath, Sample("Factory/Basic/A.wav"));
    SampleBrowser& browser = BuildPanel(Panel(""));
    SignalJournal<void(const std::string&), std::string> names(browser, "FileNameChanged",
                                                               [](const std::string& inName) { return inName; });
    browser.OpenComponent();

    // 257 bytes: the popup, and the parameter keeps its value; 256 are stored.
    const std::string longPath = "/" + std::string(256, 'a');
    xmltest::LogCapture log;
    browser.SampleChosen(longPath, false);
    EXPECT_EQ(PathText(mPath), Sample("Factory/Basic/A.wav"));
    EXPECT_EQ(Popup().GetTitleText(), "Loading failed");
    EXPECT_EQ(Popup().GetMessageText(), "Failed to load sample: Sample path is too long.");
    EXPECT_TRUE(log.Contains("The selected sample path is too long to be loaded. (" + longPath + ").")) << log.All();
    browser.SampleChosen(longPath.substr(1), false);
    EXPECT_EQ(PathText(mPath), longPath.substr(1));
    sctest::CallSlot<void()>(browser, "LoadingFailed");
    EXPECT_EQ(Popup().GetMessageText(), "Failed to load sample.");

    // The empty path shows the default sample of the default bank.
    names.mValues.clear();
    SetPath(mPath, "");
    EXPECT_EQ(names.mValues, std::vector<std::string>{"Init"});
    EXPECT_EQ(browser.GetCurrentBank(), "Basic");

    // Bank and name: two plain pieces only.
    sctest::CallSlot<void(const std::string&)>(browser, "LoadInSampleRoot", std::string("Basic/Snare"));
    EXPECT_EQ(PathText(mPath), "Snare");
    for (const char* text : {"Basic", "a/b/c", "../x", "Basic/.."})
        sctest::CallSlot<void(const std::string&)>(browser, "LoadInSampleRoot", std::string(text));
    EXPECT_EQ(PathText(mPath), "Snare");
}

TEST_F(SampleBrowserTest, AdditionalParametersFollowTheFactoryChoice)
{
    const int slot = AddParam("Slot", {"one", "two"});
    const int second = AddDataParam("P2");
    const int extraA = AddParam("ExtraA");
    const int extraB = AddParam("ExtraB");
    for (const char* file : {"Factory/Basic/A.wav", "Factory/Other/O.wav", "User/Mine/C.wav"})
        Touch(file);
    SetPath(second, Sample("User/Mine/C.wav"));
    mModel.SetValue(extraB, 1.0f, false);
    SampleBrowser& browser = BuildPanel(
        Panel(R"(additional-parameters="1")",
              R"(<multiple_params param="Slot"/><multiple_params param="Path"/><multiple_params param="P2"/>)"
              R"(<multiple_params param="ExtraA"/><multiple_params param="ExtraB"/>)"));
    SignalJournal<void(int), int> display(browser, "AdditionalDisplaySelected", [](int inValue) { return inValue; });
    EXPECT_EQ(browser.GetSlotCount(), 2);
    browser.OpenComponent();
    EXPECT_EQ(display.mValues, std::vector<int>{0});

    // Slot 1, whose extra parameter is on: its sample is shown as it is.
    mModel.SetValue(slot, 0.75f, true);
    EXPECT_EQ(browser.GetCurrentSampleName(), "C");
    EXPECT_EQ(display.mValues.back(), 1);
    // The factory list shown: a trigger of 1 switches the extra parameter off,
    // 0 on; the factory button compares the factory list's choice with the
    // default bank.
    browser.ShowBankList(true);
    sctest::CallSlot<void(int)>(browser, "AdditionalParamTrigger", 1);
    EXPECT_EQ(mModel.Find(extraB)->mValue, 0.0f);
    sctest::CallSlot<void(int)>(browser, "AdditionalParamTrigger", 0);
    EXPECT_EQ(mModel.Find(extraB)->mValue, 1.0f);
    browser.GetCurrentBankList()->SelectItemByName("Basic");
    sctest::CallSlot<void()>(browser, "FactoryButtonClicked");
    EXPECT_EQ(mModel.Find(extraB)->mValue, 0.0f);
    browser.GetCurrentBankList()->SelectItemByName("Other");
    sctest::CallSlot<void()>(browser, "FactoryButtonClicked");
    EXPECT_EQ(mModel.Find(extraB)->mValue, 1.0f);
    EXPECT_EQ(mModel.Find(extraA)->mValue, 0.0f);

    // Back to slot 0, whose extra parameter is off: the default factory bank shows.
    mModel.SetValue(slot, 0.25f, true);
    EXPECT_EQ(browser.GetCurrentBank(), "Basic");
    EXPECT_EQ(browser.GetShownBank(), "Basic");
    EXPECT_TRUE(browser.IsFactoryListShown());
}

TEST_F(SampleBrowserTest, PathsOutsideTheBanksShowTheDefaultBank)
{
    Touch("Factory/Basic/A.wav");
    Touch("Other/B.wav");
    const fs::path outside = mFolder / "elsewhere" / "Far.wav";
    SampleBrowser& browser = BuildPanel(Panel(""));
    SignalJournal<void(const std::string&), std::string> names(browser, "FileNameChanged",
                                                               [](const std::string& inName) { return inName; });
    for (const std::string& path : {outside.string(), Sample("Other/B.wav"), std::string("/no/such/root/x.wav")})
    {
        SCOPED_TRACE(path);
        SetPath(mPath, path);
        EXPECT_EQ(browser.GetCurrentBank(), "Basic");
        EXPECT_EQ(browser.GetCurrentTypeFolder(), "Factory");
    }
    EXPECT_EQ(names.mValues, (std::vector<std::string>{"Far", "B", "x"}));
    // A root that does not exist is simply not the root: nothing throws.
    mManager.mRoot = (mFolder / "missing").string();
    SampleBrowser& other = BuildPanel(Panel(""));
    EXPECT_NO_THROW(SetPath(mPath, (mFolder / "missing" / "Factory" / "Basic" / "A.wav").string()));
    EXPECT_EQ(other.GetCurrentSampleName(), "A");
}

// The root is a folder, not a text prefix: a root written with its final
// separator still finds the banks below it, and a sibling folder whose name
// begins with the root's is outside it.
TEST_F(SampleBrowserTest, TheRootEndsAtAFolderBoundary)
{
    Touch("User/Mine/B.wav");
    const fs::path sibling = mFolder / "samples2" / "User" / "Mine" / "C.wav";
    fs::create_directories(sibling.parent_path());
    std::ofstream(sibling) << "x";
    for (const std::string& root : {mRoot.generic_string(), mRoot.generic_string() + "/"})
    {
        SCOPED_TRACE(root);
        mManager.mRoot = root;
        SampleBrowser& browser = BuildPanel(Panel(""));
        SetPath(mPath, Sample("User/Mine/B.wav"));
        EXPECT_EQ(browser.GetCurrentTypeFolder(), "User");
        EXPECT_EQ(browser.GetCurrentBank(), "Mine");
        EXPECT_EQ(browser.GetCurrentSampleName(), "B");
        SetPath(mPath, sibling.generic_string());
        EXPECT_EQ(browser.GetCurrentTypeFolder(), "Factory");
        EXPECT_EQ(browser.GetCurrentBank(), "Basic");
        EXPECT_EQ(browser.GetCurrentSampleName(), "C");
    }
}

TEST_F(SampleBrowserTest, ButtonsKeysAndDoubleClicksOpenAndClose)
{
    Touch("Factory/Basic/A.wav");
    Touch("User/Mine/B.wav");
    SampleBrowser& browser = BuildPanel(Panel(""));
    SignalJournal<void(), int> folders(browser, "OpenFolderNavigator", [] { return 1; });
    SignalJournal<void(), int> files(browser, "OpenFileNavigator", [] { return 1; });
    EXPECT_FALSE(browser.isVisible());
    browser.OpenComponent();
    EXPECT_TRUE(browser.isVisible());
    auto click = [](SmartComponent& ioTarget, ISmartComponentListener& ioListener) {
        ioListener.onSmartComponentClicked(&ioTarget, sctest::MouseAt(ioTarget, 2, 2));
    };
    click(Get<SmartComponent>("SB_ImportFolder"), browser);
    click(Get<SmartComponent>("SB_ImportSample"), browser);
    EXPECT_EQ(folders.mValues.size(), 1u);
    EXPECT_EQ(files.mValues.size(), 1u);

    // The user list through the slot; Right in a bank list chooses the
    // first sample, Return in the sample list closes the panel.
    sctest::CallSlot<void(int)>(browser, "ViewFactoryBankList", 0);
    EXPECT_EQ(browser.GetCurrentBankList()->getName(), "SB_UserBankList");
    EXPECT_EQ(browser.GetShownBank(), "Mine");
    EXPECT_TRUE(Key(*browser.GetCurrentBankList(), juce::KeyPress::rightKey));
    EXPECT_EQ(PathText(mPath), Sample("User/Mine/B.wav"));
    EXPECT_TRUE(Key(*browser.GetSampleList(), juce::KeyPress::leftKey));
    EXPECT_FALSE(Key(*browser.GetSampleList(), 'x'));
    EXPECT_TRUE(Key(*browser.GetSampleList(), juce::KeyPress::returnKey));
    EXPECT_FALSE(browser.isVisible());

    // A double click on a row closes it too; so does the close button.
    browser.OpenComponent();
    SampleBrowserItem& row = *browser.GetSampleList()->GetItems().at(0);
    browser.GetSampleList()->OnMouseDoubleClick(&row, sctest::MouseAt(row, 2, 2));
    EXPECT_FALSE(browser.isVisible());
    browser.OpenComponent();
    click(Get<SmartComponent>("SB_Close"), browser);
    EXPECT_FALSE(browser.isVisible());

    // The pointer over a user row shows its remove button; leaving hides it.
    browser.OpenComponent();
    SampleBrowserItem& bank = *browser.GetCurrentBankList()->GetItems().at(0);
    SampleBrowserItem& sample = *browser.GetSampleList()->GetItems().at(0);
    ASSERT_NE(sample.GetRemoveButton(), nullptr);
    EXPECT_EQ(bank.GetRemoveButton(), nullptr);
    sample.GroupEntered(sctest::MouseAt(sample, 2, 2));
    EXPECT_TRUE(sample.GetRemoveButton()->isVisible());
    sample.GroupExited(sctest::MouseAt(sample, 2, 2));
    EXPECT_FALSE(sample.GetRemoveButton()->isVisible());
}

TEST_F(SampleBrowserTest, MultipleImportTakesFoldersAndSampleFiles)
{
    Touch("Factory/Basic/A.wav");
    const fs::path outside = mFolder / "outside";
    fs::create_directories(outside / "Loops");
    for (const char* file : {"Loops/L1.wav", "One.wav", "Two.wav", "Notes.txt"})
        std::ofstream(outside / file) << "y";
    SampleBrowser& browser = BuildPanel(Panel(""));
    browser.OpenComponent();
    const std::string list = (outside / "Loops").string() + ";" + (outside / "Notes.txt").string() + ";" +
                             (outside / "One.wav").string() + ";;" + (outside / "Two.wav").string();
    sctest::CallSlot<void(const std::string&)>(browser, "AddMultipleSamples", list);
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Loops" / "L1.wav"));
    // The folder import shows its bank, so the files follow it there.
    EXPECT_TRUE(fs::exists(mRoot / "User" / "Loops" / "One.wav"));
    EXPECT_FALSE(fs::exists(mRoot / "User" / "Loops" / "Notes.txt"));
    // The last piece is chosen.
    EXPECT_EQ(PathText(mPath), Sample("User/Loops/Two.wav"));
}

TEST_F(SampleBrowserTest, SelectedSampleIsFramedBySeparatorsInTheSelectedColour)
{
    for (const char* file : {"Factory/Basic/A.wav", "Factory/Basic/B.wav", "Factory/Basic/C.wav"})
        Touch(file);
    SetPath(mPath, Sample("Factory/Basic/B.wav"));
    SampleBrowser& browser =
        BuildPanel(Panel(R"(default-sample="" bg-color="FF202020")", R"(param="Path")", true, true,
                         R"(text-color="FFE0E0E0" text-color-selected="FFFF0000" border="1" border-thickness="3" )"
                         R"(border-color="00000000")"));
    browser.OpenComponent();
    SampleList& list = *browser.GetSampleList();
    ASSERT_EQ(Names(list), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(list.GetSelectedIndex(), 1);
    const juce::Image picture = browser.createComponentSnapshot(browser.getLocalBounds(), true, 1.0f);
    SavePng(picture, "sample_panel.png");
    // Rows of 30 pixels from the list's top at x 400: the lines at 30 and 60
    // frame row B in red; the lines at 0 and 90 are faint.
    const auto pixel = [&](int inY) { return picture.getPixelAt(410, list.getY() + inY + 1); };
    for (const int y : {30, 60})
    {
        SCOPED_TRACE(y);
        EXPECT_GT(pixel(y).getRed(), 200);
        EXPECT_LT(pixel(y).getGreen(), 60);
    }
    for (const int y : {0, 90})
    {
        SCOPED_TRACE(y);
        EXPECT_LT(pixel(y).getRed(), 80);
        EXPECT_LT(std::abs(pixel(y).getRed() - pixel(y).getGreen()), 8);
    }
}

} // namespace
