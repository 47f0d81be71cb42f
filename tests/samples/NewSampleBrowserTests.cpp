// The second-generation sample browser built from GUI XML (its six named
// children and the message popup) over a samples root made by the test:
// parameter classification and build errors, choosing and cueing with the
// path limit, loading by name and stepping across banks, imports with free
// names, the folder index file, and removals kept inside the browser's own
// folders (escapes aim at decoys in the test's folder).
#include "SampleTestSupport.h"

#include "SmartComponentTestSupport.h"
#include "XmlTestSupport.h"

#include "Preset/IPresetManager.h"
#include "SampleBrowser/NewSampleBrowser.h"
#include "SampleBrowser/SampleBankIndex.h"

#include "tests/support/MessageLoopWaits.h"
#include <cstdlib>
#include <fstream>

namespace
{
using namespace sampletest;

// Hands the browser whatever folder mRoot holds at the moment of the call, so a test can set or
// change it after construction. A default-constructed one answers with an empty string and serves
// as the manager without a folder.
class RootSamplesManager : public FakeSamplesManager
{
public:
    std::string GetSamplesFolder() const override { return mRoot; }
    std::string mRoot;
};

// Whether the sound-design marker lies in the program-data folder ctest gives
// this program (KYV_PROGRAMDATA_DIR); outside ctest it would be the user's own.
bool MarkerIsOurs()
{
    // getenv gives null for a variable that is not set, and an empty value would be a prefix of
    // any path, so both are ruled out before the comparison. rfind with position 0 can match only
    // at the start, which makes it a prefix test.
    const char* programData = std::getenv("KYV_PROGRAMDATA_DIR");
    return programData != nullptr && *programData != '\0' &&
           GetSoundDesignMarkerPath().string().rfind(programData, 0) == 0;
}

// Binary mode keeps the bytes as they are on disk, so two results can be compared byte for byte. A
// file that cannot be opened reads as an empty string rather than an error.
std::string ReadAll(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test an empty samples folder and a model with known parameter ids, then builds the
// browser from XML pieces that a test can leave out or replace. Slots are called by name through
// the browser's registry, and the model's data is read back as text.
class NewSampleBrowserTest : public SampleBuildTest
{
protected:
    NewSampleBrowserTest()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
        // Links in the existing part of the path are resolved first, so paths the tests derive
        // from mSamples can be compared as strings with what the browser reports. The decoys and
        // import sources are built from mFolder instead and stay outside this root.
        mSamples = fs::weakly_canonical(mFolder) / "samples";
        // Files left by an earlier run would appear as extra banks and rows and break the exact
        // list comparisons.
        fs::remove_all(mSamples);
        fs::create_directories(mSamples);
        mManager.mRoot = mSamples.string();
        // Ids 12 and 40 for the two slots, whatever their order in the node.
        while (mModel.Size() < 12)
            AddParam("pad" + std::to_string(mModel.Size()));
        // The padding only ever adds parameters, so this id is 12 as long as the base fixture has
        // put no more than 12 into the model. The same holds for 40 below.
        mPath1 = AddDataParam("Path1");
        while (mModel.Size() < 40)
            AddParam("pad" + std::to_string(mModel.Size()));
        mPath2 = AddDataParam("Path2");
        mCue = AddDataParam("Cue");
        // Two values match the two path parameters. Three, below, has one value too many for them
        // and Plain is not a data parameter; the build error table uses both as wrong choices.
        mSlot = AddParam("Slot", {"A", "B"});
        mPlain = AddParam("Plain");
        mThree = AddParam("Three", {"A", "B", "C"});
    }
    // The next test must start outside the sound-design mode, so a marker left on is taken away,
    // but only when it lies in this program's own folder. The error_code overload keeps a failed
    // removal from throwing out of a destructor.
    ~NewSampleBrowserTest() override
    {
        std::error_code ignored;
        if (MarkerIsOurs())
            fs::remove(GetSoundDesignMarkerPath(), ignored);
    }

    // Writes the sound-design marker, only into the program-data folder ctest
    // gives this program.
    static void SoundDesignModeOn()
    {
        const fs::path marker = GetSoundDesignMarkerPath();
        // A fatal assertion leaves only this function, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, without which they would run on with
        // the mode still off.
        ASSERT_TRUE(MarkerIsOurs()) << "KYV_PROGRAMDATA_DIR must name this test's own program-data folder "
                                       "(ctest sets it); the marker would be "
                                    << marker;
        fs::create_directories(marker.parent_path());
        // The unnamed stream is destroyed at the end of the statement, so the marker is written
        // and closed before the function returns.
        std::ofstream(marker) << "1";
    }
    // A relative path lands below the samples root and an absolute one is used as given, which
    // lets a test put files beside the root as well. Missing parent folders are made, and a file
    // already there is overwritten.
    void Touch(const fs::path& inRelative, const std::string& inBytes = "x")
    {
        const fs::path path = inRelative.is_absolute() ? inRelative : mSamples / inRelative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << inBytes;
    }
    // Path2 comes before Path1 although its id is the higher one, 40 against 12. The slots are
    // expected in the order 12, 40, so an implementation that kept the order of the node would be
    // caught.
    static std::string DefaultParams()
    {
        return R"(<multiple_params param="Path2" title="sample-path-2"/>)"
               R"(<multiple_params param="Path1" title="sample-path-1"/>)"
               R"(<multiple_params param="Cue" title="cue-sample-path"/>)"
               R"(<multiple_params param="Slot" title="current-sample"/>)";
    }
    // Wraps the list in a zoomable component whose title is the list's name plus "_Z" and whose
    // attached_comp points back at the list. inHeight sizes the wrapper only, the inner list being
    // always 100 high; inAttributes go to the inner element.
    static std::string List(const std::string& inName, const std::string& inTag, int inX, int inY, int inHeight,
                            const std::string& inAttributes = {})
    {
        const std::string x = std::to_string(inX);
        const std::string y = std::to_string(inY);
        const std::string h = std::to_string(inHeight);
        return R"(<zoomablecomponent title=")" + inName + R"(_Z" x=")" + x + R"(" y=")" + y + R"(" w="200" h=")" + h +
               R"(" attached_comp=")" + inName + R"("><)" + inTag + R"( title=")" + inName +
               R"(" x="0" y="0" w="200" h="100" )" + inAttributes + "/></zoomablecomponent>";
    }
    // Leaves out the one child whose suffix equals inSkip: "_Close" gives the three lists and the
    // two import buttons. An empty inSkip equals no suffix, so the six are written.
    static std::string Children(const std::string& inSkip = {})
    {
        std::string xml;
        auto add = [&](const std::string& inSuffix, const std::string& inText) {
            if (inSuffix != inSkip)
                xml += inText;
        };
        // The bank lists are stacked in the left column, the factory one from 0 to 140 and the
        // user one from 150 to 290, which keeps both inside the browser's height of 300.
        add("_FactoryBankList", List("NSB_FactoryBankList", "newsamplebanklist", 0, 0, 140));
        add("_UserBankList", List("NSB_UserBankList", "newsamplebanklist", 0, 150, 140));
        add("_SampleList",
            List("NSB_SampleList", "newsamplelist", 200, 0, 300,
                 R"(use-cue-item="1" wildcard="*.wav;*.aif" text-color="FFFFFFFF" border-color="FF404040" )"
                 R"(border-color-selected="FFFF0000" bg-color="FF101010" border-thickness="2" item-height="30")"));
        for (const char* button : {"_Close", "_ImportFolder", "_ImportSample"})
            add(button, std::string(R"(<smartcomponent title="NSB)") + button + R"(" x="420" y="0" w="20" h="20"/>)");
        return xml;
    }
    // Returns what BuildGui returns, with the reason for a refusal left in Error(). Passing false
    // for inManager hands over a null manager.
    bool BuildBrowser(const std::string& inParams = DefaultParams(), const std::string& inChildren = Children(),
                      bool inPopup = true, bool inManager = true, const std::string& inAttributes = {})
    {
        // An empty inAttributes stands for the defaults, not for no attributes. A test for a
        // missing attribute therefore has to pass the ones that remain.
        const std::string attributes = inAttributes.empty()
                                           ? R"(default-bank="Keys" default-sample="Init.wav" default-user-bank="Mine")"
                                           : inAttributes;
        return BuildGui("",
                        R"(<newsamplebrowser title="NSB" x="0" y="0" w="440" h="300" )" + attributes + ">" + inParams +
                            inChildren + "</newsamplebrowser>",
                        inPopup, inManager ? &mManager : nullptr);
    }
    NewSampleBrowser& Browser() { return Get<NewSampleBrowser>("NSB"); }
    // The value is text in a byte buffer and ends at the first zero byte. Without a zero the whole
    // buffer is the text, and an empty buffer or a leading zero reads as "".
    std::string Data(int inId) const
    {
        const std::vector<std::uint8_t> bytes = mModel.GetData(inId);
        return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0}));
    }
    // Looks the slot up by name and casts it to exactly Sig. The any_cast throws when the
    // registered type differs in any way, so void(const std::string&) cannot be written as
    // void(std::string). An unknown name fails the assertion, and the return keeps the cast from
    // running on an empty entry.
    template <class Sig, class... Args>
    void Call(const std::string& inSlot, Args&&... inArgs)
    {
        RegistryEntry entry;
        ASSERT_TRUE(Browser().GetSlot(inSlot, entry)) << inSlot;
        boost::any_cast<SlotFunction<Sig>>(entry.mValue)(std::forward<Args>(inArgs)...);
    }
    void Text(const std::string& inSlot, const std::string& inText) { Call<void(const std::string&)>(inSlot, inText); }
    void None(const std::string& inSlot) { Call<void()>(inSlot); }
    // Work the browser puts on the message queue, such as the refresh of a list after a removal,
    // shows only after this has run.
    void Pump() { testsupport::PumpPosted(); }
    // Rows may carry whole paths, so only the last part of each is kept. The order is that of the
    // rows, which makes a comparison check the sorting too.
    std::vector<std::string> SampleNames()
    {
        std::vector<std::string> names;
        for (const auto& item : Browser().GetSampleList()->GetItems())
            names.push_back(fs::path(item->GetItemName()).filename().string());
        return names;
    }
    // Names the direct entries of a folder, files and sub-folders alike, without going deeper. A
    // directory iterator gives them in no fixed order, hence the sort.
    static std::vector<std::string> Listing(const fs::path& inFolder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(inFolder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Generic(const fs::path& inPath) const { return inPath.generic_string(); }

    fs::path mSamples;
    RootSamplesManager mManager;
    int mPath1 = -1;
    int mPath2 = -1;
    int mCue = -1;
    int mSlot = -1;
    int mPlain = -1;
    int mThree = -1;
};

// Each row of the table takes a valid browser and spoils one thing, so the expected message can
// have only that cause. The build has to fail and the error has to contain the message; other text
// around it is allowed.
TEST_F(NewSampleBrowserTest, BuildErrorsNameWhatIsWrong)
{
    // The two path parameters alone are enough for a build as far as the parameters go, so most
    // rows use them and leave the cue and the slot selector out.
    const std::string paths = R"(<multiple_params param="Path2" title="sample-path-2"/>)"
                              R"(<multiple_params param="Path1" title="sample-path-1"/>)";
    struct Case
    {
        std::string mParams;
        std::string mChildren;
        bool mPopup;
        bool mManager;
        std::string mAttributes;
        std::string mError;
    };
    // Spelled out here, though BuildBrowser has the same text as its default, because the row
    // without default-bank needs its own set and the single-parameter node below is built without
    // that helper.
    const std::string defaults = R"(default-bank="Keys" default-sample="Init.wav" default-user-bank="Mine")";
    // The first row gives a selector of three values to two paths. The rows with Children("...")
    // each lack the child named, and the two flags after the children switch the popup and the
    // manager.
    const Case cases[] = {
        {paths + R"(<multiple_params param="Three" title="current-sample"/>)", Children(), true, true, defaults,
         "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples."},
        {R"(<multiple_params param="Plain" title="sample-path-1"/>)", Children(), true, true, defaults,
         "SampleBrowser : Sample path param must be a data."},
        {paths, Children(), true, false, defaults, "SampleBrowser : sample root folder not defined."},
        {paths, Children("_SampleList"), true, true, defaults, "SampleBrowser : couldn't find sample list component."},
        {paths, Children("_FactoryBankList"), true, true, defaults,
         "SampleBrowser : couldn't find sample factory bank list component."},
        {paths, Children("_UserBankList"), true, true, defaults,
         "SampleBrowser : couldn't find sample user bank list component."},
        {paths, Children("_Close"), true, true, defaults, "SampleBrowser : couldn't find close button."},
        {paths, Children("_ImportFolder"), true, true, defaults, "SampleBrowser : couldn't find import folder button."},
        {paths, Children("_ImportSample"), true, true, defaults, "SampleBrowser : couldn't find import sample button."},
        {paths, Children(), false, true, defaults, "Mandatory component MessagePopup not found"},
        {paths, Children(), true, true, R"(default-sample="Init.wav" default-user-bank="Mine")",
         "Attribute (default-bank) required not defined"},
        // No sample path entry at all: refused at creation, naming the widget.
        {R"(<multiple_params param="Cue" title="cue-sample-path"/>)", Children(), true, true, defaults,
         "SampleBrowser NSB : no sample path parameter"},
    };
    for (const Case& c : cases)
    {
        // Names the expected message in a failure, since the assertions are the same lines for
        // every row of the table.
        SCOPED_TRACE(c.mError);
        EXPECT_FALSE(BuildBrowser(c.mParams, c.mChildren, c.mPopup, c.mManager, c.mAttributes));
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // A node naming one parameter (no list) is refused the same way.
    EXPECT_FALSE(BuildGui("",
                          R"(<newsamplebrowser title="NSB" x="0" y="0" w="440" h="300" param="Path1" )" + defaults +
                              ">" + Children() + "</newsamplebrowser>",
                          true, &mManager));
    EXPECT_NE(Error().find("SampleBrowser NSB : no sample path parameter"), std::string::npos) << Error();
}

// Checks that the selector picks the path parameter, then that the length limit guards both
// choosing and cueing. A refused path must leave the value before it untouched.
TEST_F(NewSampleBrowserTest, SlotsFollowIdsAndTheSelectorAndThePathLimitHolds)
{
    Touch("Factory/Keys/Piano.wav");
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    EXPECT_EQ(browser.GetSamplePathParams(), (std::vector<int>{12, 40}));
    EXPECT_EQ(browser.GetCurrentPathParam(), 12);
    // With two values, 0.75 lies in the upper half and selects index 1, which is the path with id
    // 40. Setting 0.0 afterwards returns to slot 0, so the choices below are written to Path1.
    mModel.SetValue(mSlot, 0.75f, true);
    EXPECT_EQ(browser.GetCurrentSlot(), 1);
    EXPECT_EQ(browser.GetCurrentPathParam(), 40);
    mModel.SetValue(mSlot, 0.0f, true);

    // 256 bytes are taken, 257 refused with the log line and the popup.
    const std::string longest = "/" + std::string(255, 'a');
    // The path is 1 + 255 = 256 bytes long and names no file made here, so its length is the only
    // thing on trial.
    browser.SampleChosen(longest, false, 0);
    EXPECT_EQ(Data(mPath1), longest);
    // The capture begins after the accepted choice, so the line found in it can come only from the
    // refused one.
    xmltest::LogCapture log;
    const std::string tooLong = longest + "b";
    browser.SampleChosen(tooLong, false, 0);
    EXPECT_EQ(Data(mPath1), longest);
    EXPECT_TRUE(log.Contains("The selected sample path is too long to be loaded. (" + tooLong + ").")) << log.All();
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetTitleText(), "Loading failed");
    EXPECT_EQ(Popup().GetMessageText(), "Failed to load sample: Sample path is too long.");
    EXPECT_EQ(Popup().GetButtonText(0), "Ok");
    // The popup has to be closed again by its button. Left open, it would hide whether a later
    // step raised it.
    Popup().ClickButton(0);
    EXPECT_FALSE(Popup().isVisible());
    // The cue takes the same limit.
    browser.SampleCued(tooLong, 0);
    // No cue was ever accepted in this test, so the parameter still holds nothing.
    EXPECT_EQ(Data(mCue), "");
    // Called without a reason, the slot shows the general sentence alone, without the part about
    // the length that the refusal above added.
    None("LoadingFailed");
    EXPECT_EQ(Popup().GetMessageText(), "Failed to load sample.");
}

// The model does have a Cue parameter, but the node does not mention it, so the browser must
// report -1 and leave it alone.
TEST_F(NewSampleBrowserTest, WithoutACueParameterCueingDoesNothing)
{
    for (const char* file : {"Factory/Bass/a.wav", "Factory/Bass/b.wav"})
        Touch(file);
    ASSERT_TRUE(BuildBrowser(R"(<multiple_params param="Path1" title="sample-path-1"/>)")) << Error();
    NewSampleBrowser& browser = Browser();
    EXPECT_EQ(browser.GetCueSampleParam(), -1);
    const std::string a = Generic(mSamples / "Factory/Bass/a.wav");
    SetPath(mPath1, a);
    browser.OpenComponent();
    std::vector<std::string> edits;
    // The journal starts after the path is set and the browser is open, because those steps may
    // edit the model themselves. From here on a single entry is a failure.
    JournalEdits(mModel, edits);
    browser.SampleCued(Generic(mSamples / "Factory/Bass/b.wav"), 0);
    // The key still counts as handled although there is no parameter to write the cue to.
    EXPECT_TRUE(browser.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    // The message is streamed only when the check fails, and then the list has an entry, so
    // front() is never called on an empty vector.
    EXPECT_TRUE(edits.empty()) << edits.front();
    EXPECT_EQ(Data(mPath1), a);
    EXPECT_EQ(Data(mCue), "");
}

// A row cued in a referenced folder gives its depth even without a cue
// parameter: the next path the host sets finds its bank by it (the referenced
// folder, not the sub-folder the sample lies in). Before, the depth of an
// earlier row stayed.
TEST_F(NewSampleBrowserTest, ACuedRowsDepthCountsWithoutACueParameter)
{
    const fs::path referenced = mFolder / "elsewhere";
    Touch(referenced / "sub" / "loop.wav");
    ASSERT_TRUE(BuildBrowser(R"(<multiple_params param="Path1" title="sample-path-1"/>)")) << Error();
    NewSampleBrowser& browser = Browser();
    browser.OpenComponent();
    // Zero shows the user list. This has to come before AddFolder: with the user list shown a
    // folder is entered as a reference, while with the factory list shown it is copied below User.
    Call<void(int)>("ViewFactoryBankList", 0);
    ASSERT_TRUE(browser.IsUserListShown());
    Text("AddFolder", referenced.string());
    const std::string loop = Generic(referenced / "sub" / "loop.wav");
    // The depth is the number of folders between the bank and the one holding the file. Here
    // loop.wav lies in elsewhere/sub, so depth 1 gives elsewhere, while depth 0 would give sub.
    browser.SampleCued(loop, 1);
    SetPath(mPath1, loop);
    EXPECT_EQ(browser.GetCurrentBank(), Generic(referenced));
}

TEST_F(NewSampleBrowserTest, DefaultSampleShowsItsBankAndSignalsItsName)
{
    Touch("Factory/Keys/Piano.wav");
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    // Both journals are attached before the first path is set and record in order, so their final
    // comparison covers the four path changes of this test.
    SignalJournal<void(const std::string&), std::string> names(browser, "FileNameChanged",
                                                               [](const std::string& inText) { return inText; });
    SignalJournal<void(const std::string&), std::string> paths(browser, "SamplePathChanged",
                                                               [](const std::string& inText) { return inText; });
    // No path has been set yet, so the bank comes from the default-bank attribute.
    EXPECT_EQ(browser.GetCurrentTypeFolder(), "Factory");
    EXPECT_EQ(browser.GetCurrentBank(), "Keys");
    const std::string piano = Generic(mSamples / "Factory/Keys/Piano.wav");
    SetPath(mPath1, piano);
    EXPECT_EQ(browser.GetCurrentSamplePath(), piano);
    // A folder whose name merely starts with the root's is not inside it.
    const fs::path beside = fs::path(mSamples.string() + "2") / "Other" / "Far" / "f.wav";
    Touch(beside);
    SetPath(mPath1, Generic(beside));
    // Outside the root the bank is the folder holding the file and the type folder is the one
    // above it: Other/Far/f.wav gives Far and Other.
    EXPECT_EQ(browser.GetCurrentBank(), "Far");
    EXPECT_EQ(browser.GetCurrentTypeFolder(), "Other");
    // A path inside the root but in neither type folder falls back to the default bank.
    Touch("Loose/Other/x.wav");
    SetPath(mPath1, Generic(mSamples / "Loose/Other/x.wav"));
    EXPECT_EQ(browser.GetCurrentBank(), "Keys");
    EXPECT_EQ(browser.GetCurrentTypeFolder(), "Factory");
    // An empty path stands for the default sample. The name signal then carries Init, without its
    // extension, and the path signal carries Init.wav as the attribute has it.
    SetPath(mPath1, "");
    EXPECT_EQ(names.mValues, (std::vector<std::string>{"Piano", "f", "x", "Init"}));
    EXPECT_EQ(paths.mValues,
              (std::vector<std::string>{piano, Generic(beside), Generic(mSamples / "Loose/Other/x.wav"), "Init.wav"}));
}

// Follows one parameter through loading by bank and name and through stepping. The parameter may
// hold a bare file name, a whole path or nothing for the default sample, so each step compares the
// exact text.
TEST_F(NewSampleBrowserTest, LoadByNameAndStepAcrossBanks)
{
    for (const char* file :
         {"Factory/Bass/b1.wav", "Factory/Keys/Piano.wav", "Factory/Keys/Rhodes.wav", "User/Zed/z1.wav"})
        Touch(file);
    // A bank without samples has a row of its own in the list but must be stepped over by LoadNext
    // and LoadPrevious.
    fs::create_directories(mSamples / "Factory/Empty");
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    browser.OpenComponent();

    Text("LoadInSampleRoot", "Keys/Piano.wav");
    // Loading through this slot stores only the file name. The bank is known from the shown bank
    // and type folder, which the next two checks read.
    EXPECT_EQ(Data(mPath1), "Piano.wav");
    EXPECT_EQ(browser.GetShownBank(), "Keys");
    EXPECT_EQ(browser.GetShownTypeFolder(), "Factory");
    // Other shapes, and names that would leave the type folder, do nothing.
    for (const char* text : {"Keys", "Keys/Piano.wav/x", "../Piano.wav", "Keys/..", "./Piano.wav"})
    {
        // None of these is a plain bank/sample pair: one part is missing or too many, or a part is
        // a dot name. The value from the accepted load has to survive them all.
        Text("LoadInSampleRoot", text);
        EXPECT_EQ(Data(mPath1), "Piano.wav") << text;
    }
    // Init.wav is the default sample and has no file here. Choosing it is stored as an empty
    // value, not as its name.
    Text("LoadInSampleRoot", "Keys/Init.wav");
    EXPECT_EQ(Data(mPath1), "");

    // The rows: Bass, Empty, Keys (factory), then Mine (default user bank), Zed.
    auto& banks = *browser.GetCurrentBankList();
    std::vector<std::string> rows;
    for (const auto& item : banks.GetItems())
        rows.push_back(item->GetItemName());
    // Mine has a row although no such folder was made, because the default-user-bank attribute
    // names it. Factory banks come first and user banks after them, each group sorted.
    EXPECT_EQ(rows, (std::vector<std::string>{"Bass", "Empty", "Keys", "Mine", "Zed"}));

    // The last sample of the last bank goes on to the first sample of the
    // first bank; empty banks are skipped both ways.
    SetPath(mPath1, Generic(mSamples / "User/Zed/z1.wav"));
    // Opening again after the path was set brings the shown bank in line with it, here Zed, so
    // that stepping starts from z1.
    browser.OpenComponent();
    None("LoadNext");
    EXPECT_EQ(Data(mPath1), Generic(mSamples / "Factory/Bass/b1.wav"));
    // From b1, the only sample of Bass, the step passes over Empty and lands on the first row of
    // Keys.
    None("LoadNext");
    EXPECT_EQ(browser.GetShownBank(), "Keys");
    EXPECT_EQ(Data(mPath1), ""); // Keys is the default bank: its first row is the default sample
    None("LoadNext");
    EXPECT_EQ(Data(mPath1), Generic(mSamples / "Factory/Keys/Piano.wav"));
    // Two steps back from Piano: the first reaches the default sample at the top of Keys, the
    // second passes over Empty again to b1.
    None("LoadPrevious");
    None("LoadPrevious");
    EXPECT_EQ(Data(mPath1), Generic(mSamples / "Factory/Bass/b1.wav"));
    // b1 is the very first sample, so the step back wraps round to the last sample of the last
    // bank.
    None("LoadPrevious");
    EXPECT_EQ(Data(mPath1), Generic(mSamples / "User/Zed/z1.wav"));
}

// An actions file can give the editor's slot a new samples manager while the
// browser is open: its banks then come from the new manager's folder.
TEST_F(NewSampleBrowserTest, AttachedManagerBringsItsFolder)
{
    Touch("Factory/Keys/Piano.wav");
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    browser.OpenComponent();
    // The current bank list is asked for on each call and not kept, so the same lambda can be used
    // before and after the manager changes.
    const auto rows = [&browser] {
        std::vector<std::string> names;
        for (const auto& item : browser.GetCurrentBankList()->GetItems())
            names.push_back(item->GetItemName());
        return names;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"Keys", "Mine"}));

    const fs::path other = fs::weakly_canonical(mFolder) / "other_samples";
    fs::remove_all(other);
    Touch(other / "Factory/Drums/d1.wav");
    Touch(other / "Factory/Keys/Organ.wav");
    RootSamplesManager next;
    // The folder is set before the manager is attached, since attaching is what brings the new
    // banks in.
    next.mRoot = other.string();
    browser.AttachSamplesManager(next);
    // Drums exists only below the new folder. Mine stays because the attribute names it and not
    // because of a folder.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Drums", "Keys", "Mine"}));
    Text("LoadInSampleRoot", "Keys/Organ.wav");
    EXPECT_EQ(Data(mPath1), "Organ.wav");

    // A manager without a folder leaves the browser where it is.
    RootSamplesManager none;
    browser.AttachSamplesManager(none);
    // The rows are still those of the manager attached before, so an empty folder neither clears
    // the lists nor becomes the root.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Drums", "Keys", "Mine"}));
}

TEST_F(NewSampleBrowserTest, KeysCueThenChooseAndTheCuedRowIsFramed)
{
    for (const char* file : {"Factory/Bass/a.wav", "Factory/Bass/b.wav", "Factory/Bass/c.wav"})
        Touch(file);
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    // With a as the current sample, the cue on b and the choice by Return can be told apart: the
    // cue must not touch Path1.
    SetPath(mPath1, Generic(mSamples / "Factory/Bass/a.wav"));
    browser.OpenComponent();
    EXPECT_EQ(browser.GetShownBank(), "Bass");
    // Two presses end on b, the second row, and not on c. The first press therefore does not step
    // on from the current sample a.
    EXPECT_TRUE(browser.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(browser.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    const std::string b = Generic(mSamples / "Factory/Bass/b.wav");
    EXPECT_EQ(Data(mCue), b);
    EXPECT_EQ(browser.GetCueSamplePath(), b);
    EXPECT_EQ(Data(mPath1), Generic(mSamples / "Factory/Bass/a.wav"));
    NewSampleList& list = *browser.GetSampleList();
    // Asked with false, the list answers index 1, the cued row, while the chosen sample is still a
    // at index 0.
    EXPECT_EQ(list.GetSelectedIndex(false), 1);

    // The cued row's border is drawn in the selected border colour.
    Popup().setVisible(false);
    const juce::Image image = sctest::Paint(*mRoot, "new_sample_browser");
    NewSampleBrowserItem& cued = *list.GetItems()[1];
    // The picture shows the root component, so the row's bounds have to be turned into the root's
    // coordinates before pixels are read.
    const juce::Rectangle<int> row = mRoot->getLocalArea(&cued, cued.getLocalBounds());
    int red = 0;
    // Reads along the top edge of the row, where the border runs, and keeps 4 pixels away from the
    // corners.
    for (int x = row.getX() + 4; x < row.getRight() - 4; ++x)
    {
        const juce::Colour pixel = image.getPixelAt(x, row.getY());
        // The selected border FFFF0000 passes with red 255 and green 0. The normal border FF404040
        // has red 64 and fails, so only the selected colour is counted.
        red += pixel.getRed() > 200 && pixel.getGreen() < 60 ? 1 : 0;
    }
    EXPECT_GT(red, row.getWidth() / 2) << row.toString();

    // Return chooses the cued row.
    EXPECT_TRUE(browser.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(Data(mPath1), b);
    // Escape closes the panel.
    browser.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(browser.isVisible());
}

// Goes through the imports in one browser, each step building on the folders and the shown bank
// that the last one left. The order of the steps therefore matters for the names expected.
TEST_F(NewSampleBrowserTest, ImportsCopyUnderFreeNames)
{
    const fs::path source = mFolder / "source";
    // One file of each kind that matters: a plain sample, one with its extension in capitals, a
    // file that is no sample, and a sample one folder deeper.
    for (const char* file : {"Drums/kick.wav", "Drums/snare.WAV", "Drums/notes.txt", "Drums/sub/deep.wav"})
        Touch(source / file);
    // The link has a sample's name but must not be imported, so it is absent from the listings
    // below.
    fs::create_symlink(source / "Drums/kick.wav", source / "Drums/link.wav");
    Touch("Factory/Keys/Piano.wav");
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    browser.OpenComponent();

    Text("AddFolder", (source / "Drums").string());
    // The same folder in another spelling. The bank must be named after the folder it leads to,
    // Drums and not "..", and as that name is taken it becomes Drums(1).
    Text("AddFolder", (source / "Drums/sub/..").string());
    // Only regular files of the folder itself are copied, and the wildcard ignores case, so
    // snare.WAV is in while notes.txt, sub and the link are not.
    EXPECT_EQ(Listing(mSamples / "User/Drums"), (std::vector<std::string>{"kick.wav", "snare.WAV"}));
    EXPECT_EQ(Listing(mSamples / "User/Drums(1)"), (std::vector<std::string>{"kick.wav", "snare.WAV"}));
    EXPECT_EQ(browser.GetShownBank(), "Drums(1)");
    EXPECT_EQ(browser.GetShownTypeFolder(), "User");
    xmltest::LogCapture log;
    Text("AddFolder", (source / "missing").string());
    EXPECT_TRUE(log.Contains((source / "missing").string() + " is not a valid folder path.")) << log.All();

    // A sample into a bank that holds one of that name.
    Text("AddSample", (source / "Drums/kick.wav").string());
    // Drums(1) is the bank shown after the second import and already holds kick.wav, so the copy
    // is numbered before its extension. It also becomes the current sample.
    EXPECT_EQ(Listing(mSamples / "User/Drums(1)"), (std::vector<std::string>{"kick(1).wav", "kick.wav", "snare.WAV"}));
    EXPECT_EQ(Data(mPath1), Generic(mSamples / "User/Drums(1)/kick(1).wav"));

    // Outside the sound-design mode a factory bank shown sends it to the default user bank.
    browser.BankChosen("Keys", true);
    Text("AddSample", (source / "Drums/kick.wav").string());
    EXPECT_TRUE(fs::is_regular_file(mSamples / "User/Mine/kick.wav"));
    EXPECT_FALSE(fs::exists(mSamples / "Factory/Keys/kick.wav"));
    // In the sound-design mode it goes into the factory bank shown.
    ASSERT_NO_FATAL_FAILURE(SoundDesignModeOn());
    // Chosen again so that a factory bank is surely the one shown, whatever the import before has
    // left on screen.
    browser.BankChosen("Keys", true);
    Text("AddSample", (source / "Drums/kick.wav").string());
    EXPECT_TRUE(fs::is_regular_file(mSamples / "Factory/Keys/kick.wav"));
    // The steps after this need the normal mode again, and the destructor would remove the marker
    // too late for them.
    fs::remove(GetSoundDesignMarkerPath());

    // Several at once: two pieces choose neither; the last of a mixed list is chosen.
    SetPath(mPath1, "");
    browser.BankChosen("Mine", false);
    // The doubled semicolon leaves an empty piece, which is skipped. Mine already holds kick.wav
    // from the step above, so this one arrives as kick(1).wav.
    Text("AddSamples", (source / "Drums/kick.wav").string() + ";;" + (source / "Drums/snare.WAV").string());
    EXPECT_EQ(Listing(mSamples / "User/Mine"), (std::vector<std::string>{"kick(1).wav", "kick.wav", "snare.WAV"}));
    EXPECT_EQ(Data(mPath1), "");
    // The pieces are worked through in order. The text file is passed over, the folder becomes the
    // bank sub and is then the shown one, so snare.WAV goes into sub and not into Mine.
    Text("AddMultipleSamples", (source / "Drums/notes.txt").string() + ";" + (source / "Drums/sub").string() + ";" +
                                   (source / "Drums/snare.WAV").string());
    EXPECT_TRUE(fs::is_regular_file(mSamples / "User/sub/deep.wav"));
    EXPECT_FALSE(fs::exists(mSamples / "User/Mine/notes.txt"));
    EXPECT_EQ(Data(mPath1), Generic(mSamples / "User/sub/snare.WAV"));

    // A copy that fails is reported, and what was copied before stays.
    Text("AddSample", (source / "missing.wav").string());
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetTitleText(), "Loading failed");
    // Only the start of the message is fixed; what follows it is not compared.
    EXPECT_EQ(Popup().GetMessageText().rfind("Failed to load sample: Cannot copy ", 0), 0u) << Popup().GetMessageText();
    EXPECT_TRUE(fs::is_regular_file(mSamples / "User/sub/snare.WAV"));
}

TEST_F(NewSampleBrowserTest, ASwitchSignalThatCallsBackChangesOnlyTheListFlag)
{
    const fs::path source = mFolder / "source";
    Touch(source / "Drums/kick.wav");
    Touch("Factory/Keys/Piano.wav");
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    browser.OpenComponent();
    // Kept to compare the list objects later: the user list being filled must not have replaced
    // the current list, once the callback has asked for the factory one.
    NewSampleBankList* factoryList = browser.GetCurrentBankList();
    // A skin that answers the switch by asking for the factory list again.
    SignalJournal<void(int), int> switched(browser, "SwitchedToFactoryBankList", [this](int inFactory) {
        // Runs while the browser is still inside AddFolder, in the middle of its switch to the
        // user list.
        Call<void(int)>("ViewFactoryBankList", 1);
        return inFactory;
    });
    Text("AddFolder", (source / "Drums").string());
    // One value, and it is 0: the call made from the callback does not emit the signal again. If
    // it did, the callback would call itself without end.
    EXPECT_EQ(switched.mValues, std::vector<int>{0});
    // The flag follows the callback and says factory list, while the import goes on and shows the
    // new bank Drums of the User folder with its sample.
    EXPECT_FALSE(browser.IsUserListShown());
    EXPECT_EQ(browser.GetCurrentBankList(), factoryList);
    EXPECT_EQ(browser.GetShownTypeFolder(), "User");
    EXPECT_EQ(browser.GetShownBank(), "Drums");
    EXPECT_EQ(SampleNames(), std::vector<std::string>{"kick.wav"});

    // Outside the emission the same slot shows the factory list's default bank.
    Call<void(int)>("ViewFactoryBankList", 1);
    EXPECT_EQ(browser.GetShownTypeFolder(), "Factory");
    EXPECT_EQ(browser.GetShownBank(), "Drums");
}

TEST_F(NewSampleBrowserTest, TheFocusedBankListGetsItsOwnFocusSettingBackWhenItLosesTheFocus)
{
    Touch("Factory/Keys/Piano.wav");
    ASSERT_TRUE(BuildBrowser()) << Error();
    // JUCE gives the keyboard focus only to components that are showing on the desktop, so without
    // a window the focus checks could not work.
    mRoot->addToDesktop(0);
    NewSampleBrowser& browser = Browser();
    browser.OpenComponent();
    NewSampleBankList& banks = *browser.GetCurrentBankList();
    NewSampleList& samples = *browser.GetSampleList();
    // The sample list is where the focus goes when the bank list loses it, so it has to accept it.
    samples.setWantsKeyboardFocus(true);
    // Whatever the bank list wanted before, it wants the focus while it has
    // it, and wants again what it did once the focus went elsewhere.
    for (const bool wanted : {true, false})
    {
        SCOPED_TRACE(wanted ? "wanted the focus" : "did not want the focus");
        // The bank list must be without the focus when its setting is changed. FocusBankList then
        // finds the value under test as the one to bring back.
        samples.grabKeyboardFocus();
        banks.setWantsKeyboardFocus(wanted);
        browser.FocusBankList();
        // Fatal on purpose: if the focus never arrived, the checks of the setting below would
        // prove nothing.
        ASSERT_TRUE(banks.hasKeyboardFocus(false));
        EXPECT_TRUE(banks.getWantsKeyboardFocus());
        samples.grabKeyboardFocus();
        ASSERT_FALSE(banks.hasKeyboardFocus(false));
        EXPECT_EQ(banks.getWantsKeyboardFocus(), wanted);
    }
    mRoot->removeFromDesktop();
}

// With the user list shown, a folder is not copied but written into folder_explorer_path.xml.
// Follows one such folder from being added, through imports and removals in it, to being
// forgotten, and ends with a file that cannot be parsed.
TEST_F(NewSampleBrowserTest, ReferencedFoldersLiveInTheIndexFile)
{
    const fs::path referenced = mFolder / "elsewhere";
    Touch(referenced / "loop.wav");
    Touch(referenced / "keep.wav");
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    SignalJournal<void(const std::string&), std::string> removed(browser, "RemovedFolder",
                                                                 [](const std::string& inText) { return inText; });
    browser.OpenComponent();
    Call<void(int)>("ViewFactoryBankList", 0);
    ASSERT_TRUE(browser.IsUserListShown());
    const std::string path = referenced.string();
    Text("AddFolder", path);
    // Adding the same folder again must not make a second entry, which the count below checks.
    Text("AddFolder", path);
    const fs::path index = mSamples / "folder_explorer_path.xml";
    const std::string text = ReadAll(index);
    EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), 0u) << text;
    std::size_t count = 0;
    // Each search starts one character after the last hit, so every occurrence is counted once and
    // the loop ends at npos.
    for (std::size_t at = text.find("folderpath path=\"" + path + "\""); at != std::string::npos;
         at = text.find("folderpath path=\"" + path + "\"", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << text;
    // Written through a temporary file: nothing else is left beside it.
    EXPECT_EQ(Listing(mSamples), (std::vector<std::string>{"User", "folder_explorer_path.xml"}));
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"keep.wav", "loop.wav"}));

    // Importing a sample while a referenced folder is shown puts it into that folder.
    Touch(mFolder / "in.wav");
    Text("AddSample", (mFolder / "in.wav").string());
    EXPECT_TRUE(fs::is_regular_file(referenced / "in.wav"));

    // A sample of a referenced folder can be removed; the folder itself is only forgotten.
    browser.RemoveSample(Generic(referenced / "in.wav"));
    EXPECT_FALSE(fs::exists(referenced / "in.wav"));
    // A referenced bank is named by its whole path, unlike a bank below User, which goes by its
    // bare name.
    browser.RemoveBank(path);
    EXPECT_TRUE(fs::is_regular_file(referenced / "loop.wav"));
    EXPECT_EQ(ReadAll(index).find(path), std::string::npos);
    EXPECT_EQ(removed.mValues, std::vector<std::string>{path});
    // The entry is gone by now, so this call finds nothing to forget and must not signal a second
    // time.
    browser.RemoveBank(path);
    EXPECT_EQ(removed.mValues, std::vector<std::string>{path});

    // A corrupt index is left byte for byte (compared whole) and logged.
    std::ofstream(index, std::ios::trunc) << "<rootnode><folderpath path=\"/a\"/><broken";
    // Read back after the write instead of repeating the text, so the comparison is with the bytes
    // really on disk.
    const std::string before = ReadAll(index);
    xmltest::LogCapture log;
    Text("AddFolder", path);
    // Adding and removing are both tried, as each would rewrite the file. The entry /a stands
    // before the broken part, so a reader that kept what it could parse would find and drop it.
    browser.RemoveFolderFromIndex("/a");
    EXPECT_EQ(ReadAll(index), before);
    EXPECT_TRUE(log.Contains("Cannot parse folder_explorer_path.xml file. File is corupted.")) << log.All();
}

// Only "folderpath" elements are entries: an element of another name that
// carries a "path" is the user's own and neither matches nor goes.
TEST_F(NewSampleBrowserTest, TheIndexFileTakesOnlyFolderpathElementsAsEntries)
{
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    SignalJournal<void(const std::string&), std::string> removed(browser, "RemovedFolder",
                                                                 [](const std::string& inText) { return inText; });
    const fs::path index = mSamples / "folder_explorer_path.xml";
    // The last element is a folderpath without a path. It must give no entry, so /kept is the only
    // one expected.
    std::ofstream(index, std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rootnode><folderpath path=\"/kept\"/><note path=\"/mine\"/><folderpath/></rootnode>\n";
    const std::string before = ReadAll(index);
    // The user bank list shows the entries only: a row for the note would
    // come back after every removal.
    EXPECT_EQ(Vorlake::JuceVorlakeLib::ReadBankIndexPaths(before), std::vector<std::string>{"/kept"});

    browser.RemoveFolderFromIndex("/mine");
    EXPECT_EQ(ReadAll(index), before);
    // The signal belongs to an entry that was really removed, and the note is none.
    EXPECT_TRUE(removed.mValues.empty());

    // The note with the same path must not pass for an entry already there, so a folderpath is
    // added beside it. The folder itself need not exist for this.
    browser.AddFolderToIndex("/mine");
    const std::string after = ReadAll(index);
    EXPECT_NE(after.find("<note path=\"/mine\"/>"), std::string::npos) << after;
    EXPECT_NE(after.find("<folderpath path=\"/mine\"/>"), std::string::npos) << after;
    EXPECT_NE(after.find("<folderpath path=\"/kept\"/>"), std::string::npos) << after;

    // Now both elements carry /mine, and only the folderpath may go.
    browser.RemoveFolderFromIndex("/mine");
    EXPECT_EQ(removed.mValues, std::vector<std::string>{"/mine"});
    const std::string last = ReadAll(index);
    EXPECT_NE(last.find("<note path=\"/mine\"/>"), std::string::npos) << last;
    EXPECT_EQ(last.find("<folderpath path=\"/mine\"/>"), std::string::npos) << last;
}

// First tries removals that must be refused, checking the files themselves and the silence of the
// signals, and then the allowed ones. The refusals come first so that the empty journals speak for
// them alone.
TEST_F(NewSampleBrowserTest, RemovalsStayInsideTheBrowsersFolders)
{
    for (const char* file : {"Factory/Keys/Piano.wav", "User/Mine/a.wav", "User/Mine/b.wav", "User/Old/o.wav"})
        Touch(file);
    const fs::path decoy = mFolder / "decoy";
    Touch(decoy / "secret.wav", "keep");
    // Two ways out of the root by link: a linked file inside a real bank, and a whole bank that is
    // a link to the decoy folder.
    fs::create_symlink(decoy / "secret.wav", mSamples / "User/Mine/link.wav");
    fs::create_symlink(decoy, mSamples / "User/Linked");
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    SignalJournal<void(const std::string&), std::string> samples(browser, "RemovedSample",
                                                                 [](const std::string& inText) { return inText; });
    SignalJournal<void(const std::string&), std::string> folders(browser, "RemovedFolder",
                                                                 [](const std::string& inText) { return inText; });
    browser.OpenComponent();

    // Nothing outside the root and the index, no link, no folder, no other file.
    xmltest::LogCapture log;
    // In order: a file outside the root, a link to it, the same file through the linked bank, a
    // path that climbs out with "..", and a bank folder instead of a file.
    for (const fs::path& path :
         {decoy / "secret.wav", mSamples / "User/Mine/link.wav", mSamples / "User/Linked/secret.wav",
          mSamples / "User/Mine/../../../decoy/secret.wav", mSamples / "User/Mine"})
        browser.RemoveSample(path.string());
    EXPECT_TRUE(fs::is_regular_file(decoy / "secret.wav"));
    // is_symlink looks at the link itself, so this shows the link was kept, apart from the check
    // that its target was.
    EXPECT_TRUE(fs::is_symlink(mSamples / "User/Mine/link.wav"));
    EXPECT_TRUE(fs::is_regular_file(mSamples / "User/Mine/a.wav"));
    EXPECT_TRUE(samples.mValues.empty());
    EXPECT_TRUE(log.Contains("[SampleBrowser] Sample not removed: ")) << log.All();

    // A sample of a user bank goes, and the list is refreshed from the queue.
    browser.BankChosen("Mine", false);
    const std::string a = Generic(mSamples / "User/Mine/a.wav");
    browser.RemoveSample(a);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(samples.mValues, std::vector<std::string>{a});
    // The file is gone and the signal sent at once, but the rows are compared only after the
    // queued refresh has run.
    Pump();
    // The link still has its row: it is listed like a sample and only its removal is refused.
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"b.wav", "link.wav"}));

    // Banks: never a factory bank, a path, a link or anything outside User.
    for (const char* bank : {"Keys", "../Factory/Keys", "..", "Linked", "Mine/../../Factory", ""})
        browser.RemoveBank(bank);
    EXPECT_TRUE(fs::is_regular_file(mSamples / "Factory/Keys/Piano.wav"));
    EXPECT_TRUE(fs::is_regular_file(decoy / "secret.wav"));
    EXPECT_TRUE(folders.mValues.empty());

    // The bank of the current sample: the default factory bank is shown and
    // the parameter keeps its value.
    const std::string o = Generic(mSamples / "User/Old/o.wav");
    SetPath(mPath1, o);
    browser.OpenComponent();
    EXPECT_EQ(browser.GetShownBank(), "Old");
    browser.RemoveBank("Old");
    EXPECT_FALSE(fs::exists(mSamples / "User/Old"));
    // The bank was named by its bare name, but the signal carries its whole path with forward
    // slashes.
    EXPECT_EQ(folders.mValues, std::vector<std::string>{Generic(mSamples / "User/Old")});
    EXPECT_EQ(browser.GetShownBank(), "Keys");
    EXPECT_EQ(browser.GetCurrentBank(), "Keys");
    // The browser's own idea of the current sample is cleared, while the parameter below still
    // holds the path of the file that is gone.
    EXPECT_EQ(browser.GetCurrentSamplePath(), "");
    EXPECT_EQ(Data(mPath1), o);
    Pump();
    // Keys is the default bank, so the default sample heads its rows although no file Init.wav
    // exists.
    EXPECT_EQ(SampleNames(), (std::vector<std::string>{"Init.wav", "Piano.wav"}));
}

} // namespace

// A row takes the list's rounded corners: all four, the middle filled.
TEST_F(NewSampleBrowserTest, RowsTakeTheListsRoundedCorners)
{
    Touch("Factory/Keys/Piano.wav");
    // The usual sample list is left out and one with rounded corners takes its place under the
    // same name, which avoids two children with one title.
    std::string children = Children("_SampleList");
    children += List("NSB_SampleList", "newsamplelist", 200, 0, 300,
                     R"(wildcard="*.wav" bg-color="FF3060C0" rounded-corners-size="12" item-height="30")");
    ASSERT_TRUE(BuildBrowser(DefaultParams(), children)) << Error();
    NewSampleBrowser& browser = Browser();
    browser.OpenComponent();
    browser.BankChosen("Keys", true);
    ASSERT_FALSE(browser.GetSampleList()->GetItems().empty());
    NewSampleBrowserItem& row = *browser.GetSampleList()->GetItems()[0];
    // A filled row, whichever look (selected or not) it has now.
    row.SetColours(juce::Colours::white, juce::Colours::transparentBlack, juce::Colour(0xFF3060C0),
                   juce::Colour(0xFF3060C0));
    // The scale of 1 makes picture pixels the same as component units, so the radius of 12 can be
    // compared with pixel positions.
    const juce::Image picture = row.createComponentSnapshot(row.getLocalBounds(), false, 1.0f);
    // Saves the picture for a look by eye when the variable names a folder. The checks below do
    // not depend on it.
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/new_sample_row.png");
        // A FileOutputStream appends to an existing file, so an older picture has to be deleted
        // first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    const int w = picture.getWidth();
    const int h = picture.getHeight();
    for (const juce::Point<int> corner : {juce::Point<int>{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    {
        SCOPED_TRACE(corner.toString());
        // The centre of a corner pixel lies 11.5 units both ways from the centre of a 12 unit arc,
        // about 16.3 away and so outside it. The limit of 40 leaves room for smoothing at the
        // edge.
        EXPECT_LT(picture.getPixelAt(corner.x, corner.y).getAlpha(), 40);
    }
    // 20 pixels from the right edge is beyond the corner radius, and half the height is far from
    // the top and bottom. The fill's blue is 0xC0, or 192, well over the 150 asked for.
    const juce::Colour inside = picture.getPixelAt(w - 20, h / 2);
    EXPECT_GT(inside.getAlpha(), 200);
    EXPECT_GT(inside.getBlue(), 150);
}

TEST_F(NewSampleBrowserTest, FactoryRowsGetARemoveButtonOnlyInTheSoundDesignMode)
{
    for (const char* file : {"Factory/Keys/Piano.wav", "User/Mine/a.wav"})
        Touch(file);
    ASSERT_TRUE(BuildBrowser()) << Error();
    NewSampleBrowser& browser = Browser();
    // Bank rows carry a bare name and sample rows may carry a path, so the last part is compared
    // for both. Without a match the result is null, which callers have to check.
    const auto rowNamed = [](const NewSampleBrowserList& inList, const std::string& inName) {
        for (const auto& row : inList.GetItems())
            if (fs::path(row->GetItemName()).filename().string() == inName)
                return row.get();
        // The cast gives both returns the type NewSampleBrowserItem*, which a lambda without a
        // stated return type needs.
        return static_cast<NewSampleBrowserItem*>(nullptr);
    };
    // A fatal assertion in here leaves the lambda only, so a failure in the first mode does not
    // stop the second from being tried.
    const auto check = [&](bool inSoundDesign) {
        SCOPED_TRACE(inSoundDesign ? "sound-design mode" : "normal mode");
        // Opening the browser again gives the rows a chance to follow the mode, which has changed
        // since the first call.
        browser.OpenComponent();
        const NewSampleBankList& banks = *browser.GetCurrentBankList();
        const NewSampleBrowserItem* keys = rowNamed(banks, "Keys");
        const NewSampleBrowserItem* mine = rowNamed(banks, "Mine");
        ASSERT_NE(keys, nullptr);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(keys->GetRemoveButton() != nullptr, inSoundDesign);
        EXPECT_NE(mine->GetRemoveButton(), nullptr);
        // A factory bank has no list to remove it through, whatever the mode.
        EXPECT_EQ(keys->mContainer, nullptr);
        browser.BankChosen("Keys", true);
        NewSampleBrowserItem* piano = rowNamed(*browser.GetSampleList(), "Piano.wav");
        ASSERT_NE(piano, nullptr);
        ASSERT_EQ(piano->GetRemoveButton() != nullptr, inSoundDesign);
        if (!inSoundDesign)
            return;
        // The factory sample can then be removed like a user one: its button asks first.
        piano->onSmartComponentClicked(piano->GetRemoveButton(), sctest::MouseAt(*piano, 2, 2));
        EXPECT_TRUE(Popup().isVisible());
        // The question names the sample without its extension, Piano and not Piano.wav. Only its
        // start is compared.
        EXPECT_EQ(Popup().GetMessageText().rfind("Are you sure you want to delete sample Piano?", 0), 0u)
            << Popup().GetMessageText();
        // Button 1 declines, so the file must still be there. It also closes the question.
        Popup().ClickButton(1);
        EXPECT_TRUE(fs::is_regular_file(mSamples / "Factory/Keys/Piano.wav"));
    };
    // The normal mode has to be checked first, because once the marker is written it stays until
    // the destructor removes it.
    check(false);
    ASSERT_NO_FATAL_FAILURE(SoundDesignModeOn());
    check(true);
}
