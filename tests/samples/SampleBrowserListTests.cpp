// The second-generation sample lists built from GUI XML inside a zoomable
// parent over a samples tree made by the test: bank rows (factory, user and
// referenced folders), sample rows with their wildcard, cue and keys, the
// removal confirmation, the folder explorer's tree, and the build errors.
#include "SampleTestSupport.h"

#include "SmartComponentTestSupport.h"
#include "XmlTestSupport.h"

#include "SampleBrowser/NewSampleBrowserList.h"
#include "SampleBrowser/SampleFolderExplorer.h"

#include <fstream>

namespace
{
using namespace sampletest;

// Stands in for both owner interfaces and turns each call into one line of text, so a test checks
// which calls came, their arguments and their order with a single vector comparison. Flags and
// depths print as numbers: choosing b.wav, not the default, at depth 0 gives "SampleChosen b 0 0".
class ProbeOwner : public NewSampleList::Owner, public NewSampleBankList::Owner
{
public:
    void FocusBankList() override { mCalls.push_back("FocusBankList"); }
    void SampleChosen(const std::string& inName, bool inIsDefault, std::int64_t inDepth) override
    {
        mCalls.push_back("SampleChosen " + Stem(inName) + " " + std::to_string(inIsDefault) + " " +
                         std::to_string(inDepth));
    }
    void SampleCued(const std::string& inName, std::int64_t inDepth) override
    {
        mCalls.push_back("SampleCued " + Stem(inName) + " " + std::to_string(inDepth));
    }
    void RemoveSample(const std::string& inName) override { mCalls.push_back("RemoveSample " + Stem(inName)); }
    void SampleConfirmed(const std::string& inName) override { mCalls.push_back("SampleConfirmed " + Stem(inName)); }
    // The bank is recorded exactly as the list passes it, while sample names are cut to their
    // stem; a bank passed with its folder would therefore fail the comparisons.
    void BankChosen(const std::string& inBank, bool inFactory) override
    {
        mCalls.push_back("BankChosen " + inBank + " " + std::to_string(inFactory));
    }
    void RemoveBank(const std::string& inBank) override { mCalls.push_back("RemoveBank " + inBank); }
    void EnterSampleList() override { mCalls.push_back("EnterSampleList"); }

    // Drops the folders and the last extension, so expected calls don't depend on where the test's
    // tree lies. A name without either, such as "Init", passes through unchanged.
    static std::string Stem(const std::string& inName) { return fs::path(inName).stem().string(); }
    std::vector<std::string> mCalls;
};

// Gives each test an empty samples tree and a recording owner. The usual order is: make files,
// Build the list, set its options and owner, then Refill, because the rows come from what is on
// disk at the time of Refill.
class SampleBrowserListTest : public SampleBuildTest
{
protected:
    SampleBrowserListTest()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
        mSamples = mFolder / "samples";
        // Files left by an earlier test would turn up as extra rows. Removing a folder that does
        // not exist is no error, so the first run needs no special case.
        fs::remove_all(mSamples);
        fs::create_directories(mSamples);
    }
    void Touch(const fs::path& inRelative)
    {
        fs::create_directories((mSamples / inRelative).parent_path());
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before a list reads the folder.
        std::ofstream(mSamples / inRelative) << "x";
    }
    void Dir(const fs::path& inRelative) { fs::create_directories(mSamples / inRelative); }
    // One list of the tag inside a zoomable parent.
    template <class T>
    T& Build(const std::string& inTag, const std::string& inAttributes, int inWidth = 200)
    {
        // One width serves both parent and list, so row widths can be worked out from inWidth
        // alone.
        const std::string w = std::to_string(inWidth);
        // The title "L" has to match attached_comp and the Get call below. A test that builds
        // twice would reuse that title.
        const bool built = BuildGui(
            "", R"(<zoomablecomponent title="Z" x="0" y="0" w=")" + w + R"(" h="300" attached_comp="L"><)" + inTag +
                    R"( title="L" x="0" y="0" w=")" + w + R"(" h="100" )" + inAttributes + R"(/></zoomablecomponent>)");
        // Throws instead of using an ASSERT macro, since those need a function returning void and
        // this one returns a reference. The build error becomes the failure text.
        if (!built)
            throw std::runtime_error(Error());
        return Get<T>("L");
    }
    // Reads the stored item name, not the text drawn, and keeps the extension. A row stored as
    // "/a/One" gives "One".
    static std::vector<std::string> Names(const NewSampleBrowserList& inList)
    {
        std::vector<std::string> names;
        for (const auto& item : inList.GetItems())
            names.push_back(fs::path(item->GetItemName()).filename().string());
        return names;
    }
    // Calls the handler directly, so no keyboard focus is needed. The result tells whether the
    // list used the key; JUCE offers an unused key to the parent.
    static bool Key(juce::Component& ioList, int inCode) { return ioList.keyPressed(juce::KeyPress(inCode)); }
    // Goes through the list's own click listener with a point inside the row. A row number out of
    // range throws from at() instead of reading past the end.
    static void Click(NewSampleBrowserList& ioList, std::size_t inRow)
    {
        // The owner may refill the list during the click, so this reference must not be used after
        // the call below.
        NewSampleBrowserItem& item = *ioList.GetItems().at(inRow);
        ioList.onSmartComponentClicked(&item, sctest::MouseAt(item, 2, 2));
    }

    fs::path mSamples;
    ProbeOwner mOwner;
};

TEST_F(SampleBrowserListTest, BankListRowsLayoutAndIgnoredBanks)
{
    for (const char* bank : {"Factory/Beta", "Factory/Alpha", "Factory/Old", "Factory/test", "User/Test", "User/Mine"})
        Dir(bank);
    // A plain file beside the bank folders must not become a row.
    Touch("Factory/loose.wav");
    auto& list = Build<NewSampleBankList>("newsamplebanklist", R"(ignore-banks="Old,Test")");
    // Has to come before Refill, which is where the missing default bank folder gets created.
    list.SetDefaultUserBank("Default");
    list.SetOwner(&mOwner);
    list.Refill(mSamples.string(), false, false, false);

    // The missing default bank was made; it comes right after the factory
    // rows; "test" differs from "Test" in case and stays.
    EXPECT_TRUE(fs::is_directory(mSamples / "User" / "Default"));
    // Factory rows sort by byte value, so lower-case "test" follows "Beta". User/Test matches the
    // ignore list exactly and is gone.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "Beta", "test", "Default", "Mine"}));
    for (std::size_t i = 0; i < list.GetItems().size(); ++i)
    {
        const NewSampleBrowserItem& row = *list.GetItems()[i];
        SCOPED_TRACE(row.GetItemName());
        // Rows are 34 high at a step of 40, which leaves a gap of 6; row 4 starts at 160. They are
        // 16 narrower than the list's 200.
        EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(0, static_cast<int>(40 * i), 184, 34));
        EXPECT_EQ(row.mIsFactory, i < 3);
        EXPECT_EQ(row.mIsDefault, i == 3);
        // Factory banks cannot be removed; user banks can.
        EXPECT_EQ(row.GetRemoveButton() != nullptr, i >= 3);
        EXPECT_EQ(row.mContainer != nullptr, i >= 3);
        ASSERT_NE(row.GetLogo(), nullptr);
        EXPECT_EQ(row.GetLogo()->GetText(), i < 3 ? SampleGlyphs::kFactoryBank : SampleGlyphs::kUserBank);
    }
    // Six steps of 40 for five rows: the list keeps one empty step below the last row.
    EXPECT_EQ(list.getHeight(), 240);

    // Keys: nothing selected -> first row; up on the first does nothing;
    // down on the last wraps; right enters the sample list.
    EXPECT_TRUE(Key(list, juce::KeyPress::downKey));
    EXPECT_EQ(list.GetSelectedIndex(false), 0);
    EXPECT_TRUE(Key(list, juce::KeyPress::upKey));
    EXPECT_EQ(list.GetSelectedIndex(false), 0);
    // Moves the selection without telling the owner, which is why no "BankChosen Mine" appears in
    // the calls checked below.
    list.SetSelectedIndex(4, true);
    EXPECT_TRUE(Key(list, juce::KeyPress::downKey));
    EXPECT_EQ(list.GetSelectedIndex(false), 0);
    EXPECT_TRUE(Key(list, juce::KeyPress::rightKey));
    // The two Alpha entries are the first Down and the wrap from row 4. Up on the first row adds
    // nothing, so a third entry would mean it had reported again.
    EXPECT_EQ(mOwner.mCalls, (std::vector<std::string>{"BankChosen Alpha 1", "BankChosen Alpha 1", "EnterSampleList"}));

    // A click on the selected row does not call the owner again.
    mOwner.mCalls.clear();
    // Selects row 4 silently, so the first click below falls on the row already selected and only
    // the click on row 3 reaches the owner.
    list.SelectItemByPath("Mine", false);
    EXPECT_EQ(list.GetCurrentItem(), list.GetItems()[4].get());
    Click(list, 4);
    Click(list, 3);
    EXPECT_EQ(mOwner.mCalls, (std::vector<std::string>{"BankChosen Default 0"}));

    // The same folder without force changes nothing; removal confirmed.
    const NewSampleBrowserItem* first = list.GetItems()[0].get();
    list.Refill(mSamples.string(), false, false, false);
    // Compares addresses because a rebuilt row would carry the same name and hide the rebuild.
    EXPECT_EQ(list.GetItems()[0].get(), first);
    mOwner.mCalls.clear();
    // Only opens the question. The owner hears of the removal once button 0 is clicked, and the
    // probe deletes nothing from disk.
    list.RequestRemove(list.GetItems()[4].get());
    EXPECT_EQ(Popup().GetMessageText(),
              "Are you sure you want to delete bank Mine? All presets using samples coming from this bank will be "
              "affected.\nIf any samples of this bank were used in the current preset, they will be removed from "
              "their slots.");
    Popup().ClickButton(0);
    EXPECT_EQ(mOwner.mCalls, (std::vector<std::string>{"RemoveBank Mine"}));
}

TEST_F(SampleBrowserListTest, UserBankListReadsTheIndexFileAndSurvivesABrokenOne)
{
    auto& list = Build<NewSampleBankList>("newsamplebanklist", "");
    // In this mode the rows come from the index file in the folder given to Refill, not from
    // Factory and User subfolders.
    list.SetFactoryLayout(false);
    const fs::path index = mSamples / "folder_explorer_path.xml";
    std::ofstream(index) << R"(<rootnode><folderpath path="/a/One"/><other/><x path="/b/Two"/></rootnode>)";
    // The second argument forces a new listing. The refills below need it because the folder stays
    // the same while the file's content changes, and an unforced refill of the same folder does
    // nothing.
    list.Refill(mSamples.string(), true, false, false);
    // Only the "folderpath" entries are rows: the removal takes out only
    // those, so a row for another element would come back after every removal.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"One"}));
    // The row keeps the full path from the index; Names shows just its last part.
    EXPECT_EQ(list.GetItems()[0]->GetItemName(), "/a/One");
    EXPECT_EQ(list.GetItems()[0]->GetLogo()->GetText(), SampleGlyphs::kFolder);

    // The last tag is never closed, so the parser has to fail although a valid entry comes before
    // it.
    std::ofstream(index, std::ios::trunc) << R"(<rootnode><folderpath path="/a/One"/><broken)";
    xmltest::LogCapture log;
    EXPECT_NO_THROW(list.Refill(mSamples.string(), true, false, false));
    EXPECT_TRUE(log.Contains("Cannot parse folder_explorer_path.xml file. File is corupted.")) << log.All();

    // A well-formed file without a "rootnode" lists nothing and is not reported
    // as broken.
    std::ofstream(index, std::ios::trunc) << R"(<folders><folderpath path="/a/One"/></folders>)";
    // A separate capture, since the first one already holds the parse error from the broken file.
    xmltest::LogCapture quiet;
    list.Refill(mSamples.string(), true, false, false);
    EXPECT_TRUE(list.GetItems().empty());
    EXPECT_FALSE(quiet.Contains("Cannot parse")) << quiet.All();

    fs::remove(index);
    list.Refill(mSamples.string(), true, false, false);
    EXPECT_TRUE(list.GetItems().empty());
}

TEST_F(SampleBrowserListTest, UserFolderThatCannotBeCreatedIsLogged)
{
    // Gives the list something to show, so the check below proves that a failed user folder does
    // not cost the factory rows.
    Dir("Factory/Alpha");
    // A file where the User folder should be: it cannot be created.
    Touch("User");
    auto& list = Build<NewSampleBankList>("newsamplebanklist", "");
    list.SetDefaultUserBank("Default");
    xmltest::LogCapture log;
    // Creating a folder below a plain file fails, and the standard filesystem calls report that by
    // throwing unless given an error code. The list has to turn it into a log line.
    EXPECT_NO_THROW(list.Refill(mSamples.string(), false, false, false));
    EXPECT_TRUE(log.Contains("Failed to create sample default user bank directory: ")) << log.All();
    EXPECT_EQ(Names(list), std::vector<std::string>{"Alpha"});

    // A root that is a file holds no banks either: the same sign, no rows.
    Touch("Root");
    xmltest::LogCapture fileRoot;
    EXPECT_NO_THROW(list.Refill((mSamples / "Root").string(), true, false, false));
    EXPECT_TRUE(fileRoot.Contains("Failed to create sample default user bank directory: ")) << fileRoot.All();
    EXPECT_TRUE(list.GetItems().empty());
}

TEST_F(SampleBrowserListTest, SampleListWildcardCueKeysAndRemoval)
{
    for (const char* file : {"Kick.wav", "b.AIF", "c.mp3", "d.txt", "Snare.WAV"})
        Touch(file);
    // Its name fits the wildcard but it is a folder, so it must be missing from the rows.
    Dir("folder.wav");
    auto& list = Build<NewSampleList>("newsamplelist", R"(wildcard="*.WAV;*.aif" use-cue-item="1")");
    // Each pattern loses its star and becomes lower case, in the order written. Matching ignores
    // case, so "Snare.WAV" and "b.AIF" are both listed.
    EXPECT_EQ(list.GetExtensions(), (std::vector<std::string>{".wav", ".aif"}));
    list.SetOwner(&mOwner);
    list.Refill(mSamples.string(), false, true, false);
    // Names sort by byte value, which puts the capitals K and S before b.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Kick.wav", "Snare.WAV", "b.AIF"}));
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(list.GetItems()[i]->getBounds().getY(), static_cast<int>(30 * i));
        EXPECT_EQ(list.GetItems()[i]->getHeight(), 30);
        // Sample rows show stems.
        EXPECT_EQ(list.GetItems()[i]->GetText(), fs::path(list.GetItems()[i]->GetItemName()).stem().string());
    }
    EXPECT_EQ(list.getHeight(), 120);

    // Down moves the cue; Return chooses the selected row, not the cue.
    list.SelectItemByPath(list.GetItems()[2]->GetItemName(), false);
    EXPECT_TRUE(Key(list, juce::KeyPress::downKey));
    EXPECT_TRUE(Key(list, juce::KeyPress::downKey));
    // With false the call gives the cue, with true the chosen row. The two Downs cue rows 0 and 1,
    // Kick and Snare, while row 2 stays chosen.
    EXPECT_EQ(list.GetSelectedIndex(false), 1);
    EXPECT_EQ(list.GetSelectedIndex(true), 2);
    EXPECT_TRUE(Key(list, juce::KeyPress::returnKey));
    EXPECT_TRUE(Key(list, juce::KeyPress::leftKey));
    // An ordinary letter is left unhandled.
    EXPECT_FALSE(Key(list, 'a'));
    EXPECT_EQ(mOwner.mCalls, (std::vector<std::string>{"SampleCued Kick 0", "SampleCued Snare 0", "SampleChosen b 0 0",
                                                       "FocusBankList"}));

    // Removal asks first; Cancel removes nothing, Ok names the row.
    mOwner.mCalls.clear();
    list.RequestRemove(list.GetItems()[0].get());
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageText(),
              "Are you sure you want to delete sample Kick? This will affect all presets using this sample.\nIf this "
              "sample was used in the current preset, it will be removed as well.");
    // The ClickButton calls in these tests rely on this order: 0 confirms and 1 cancels.
    EXPECT_EQ(Popup().GetButtonText(0), "Ok");
    EXPECT_EQ(Popup().GetButtonText(1), "Cancel");
    Popup().ClickButton(1);
    EXPECT_TRUE(mOwner.mCalls.empty());
    list.RequestRemove(list.GetItems()[0].get());
    Popup().ClickButton(0);
    EXPECT_EQ(mOwner.mCalls, std::vector<std::string>{"RemoveSample Kick"});

    // A backslash in a file's name is no separator: the row asks about that
    // file by its whole stem.
    Touch("Kick\\Top.wav");
    list.Refill(mSamples.string(), true, true, false);
    // "Kick.wav" sorts before "Kick\Top.wav" because a full stop has a lower byte value than a
    // backslash. Row 1 is used next, hence the ASSERT.
    ASSERT_EQ(Names(list), (std::vector<std::string>{"Kick.wav", "Kick\\Top.wav", "Snare.WAV", "b.AIF"}));
    list.RequestRemove(list.GetItems()[1].get());
    // The popup shows a slash where the file name has a backslash. Searching backwards from
    // position 0 can match only at the start, so this tests the beginning of the text.
    EXPECT_EQ(Popup().GetMessageText().rfind("Are you sure you want to delete sample Kick/Top? ", 0), 0u)
        << Popup().GetMessageText();
    Popup().ClickButton(1);
    fs::remove(mSamples / "Kick\\Top.wav");
    // Back to three rows and a height of 120; the height check after the folder is removed depends
    // on this step.
    list.Refill(mSamples.string(), true, true, false);

    // A folder that is gone empties the list and keeps its size.
    fs::remove_all(mSamples);
    list.Refill(mSamples.string(), true, true, false);
    EXPECT_TRUE(list.GetItems().empty());
    EXPECT_EQ(list.getHeight(), 120);
}

TEST_F(SampleBrowserListTest, SampleListPaddingAndDefaultRow)
{
    Touch("a.wav");
    Touch("b.wav");
    auto& list = Build<NewSampleList>("newsamplelist", R"(item-padding-y="5")");
    list.SetDefaultSample("Init");
    list.Refill(mSamples.string(), false, true, true);
    ASSERT_EQ(list.GetItems().size(), 3u);
    // The default row has no file behind it. It takes the first place and pushes a.wav and b.wav
    // down to rows 1 and 2.
    EXPECT_EQ(list.GetItems()[0]->GetItemName(), "Init");
    EXPECT_TRUE(list.GetItems()[0]->mIsDefault);
    EXPECT_EQ(list.GetItems()[0]->GetRemoveButton(), nullptr);
    // A step is the row height of 30 plus the padding of 5, so row 2 starts at 70.
    EXPECT_EQ(list.GetItems()[2]->getY(), 70);
    EXPECT_EQ(list.getHeight(), 35 * 4);
}

TEST_F(SampleBrowserListTest, RelativeSelectionDoubleClickHoverAndRefillFromTheOwner)
{
    for (const char* file : {"a.wav", "b.wav", "c.wav", "d.wav"})
        Touch(file);
    auto& list = Build<NewSampleList>("newsamplelist", R"(close-on-item-double-click="1")");
    list.SetOwner(&mOwner);
    list.Refill(mSamples.string(), false, false, false);
    // From no selection, the first row, the last and a wrapping step.
    struct Case
    {
        std::int64_t mFrom;
        int mOffset;
        std::int64_t mTo;
    };
    // A step back past the first row wraps to the last rows too.
    const Case cases[] = {{-1, 3, 2}, {-1, -2, 0}, {0, 4, 3}, {0, 2, 2}, {3, 2, 1}, {0, -1, 0}, {1, -3, 2}};
    // With four rows, {3, 2, 1} is 5 wrapped to 1, and {1, -3, 2} is -2 wrapped to 2. Three cases
    // do not simply wrap: {0, 4, 3} stops on the last row, {0, -1, 0} stays on the first, and {-1,
    // -2, 0} enters at the first.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mFrom) + " + " + std::to_string(c.mOffset));
        // Sets the start afresh, so no case depends on where the one before it ended.
        list.SetSelectedIndex(c.mFrom, true);
        list.SelectRelative(c.mOffset, true, true);
        EXPECT_EQ(list.GetSelectedIndex(true), c.mTo);
    }

    mOwner.mCalls.clear();
    // Used only up to the hover checks, before the forced refill further down can replace the
    // rows.
    NewSampleBrowserItem& row = *list.GetItems()[1];
    list.OnMouseDoubleClick(&row, sctest::MouseAt(row, 2, 2));
    EXPECT_EQ(mOwner.mCalls, std::vector<std::string>{"SampleConfirmed b"});

    // The remove button shows only under the pointer.
    ASSERT_NE(row.GetRemoveButton(), nullptr);
    EXPECT_FALSE(row.GetRemoveButton()->isVisible());
    row.GroupEntered(sctest::MouseAt(row, 2, 2));
    EXPECT_TRUE(row.GetRemoveButton()->isVisible());
    row.GroupExited(sctest::MouseAt(row, 2, 2));
    EXPECT_FALSE(row.GetRemoveButton()->isVisible());

    // An owner that refills the list while it is told of a choice.
    class Refiller : public ProbeOwner
    {
    public:
        void SampleChosen(const std::string&, bool, std::int64_t) override
        {
            // Runs inside the click on row 2 and lists the folder anew, so the list must not rely
            // on the clicked row once this call returns.
            mList->Refill(mFolder, true, false, false);
        }
        NewSampleList* mList = nullptr;
        std::string mFolder;
    } refiller;
    // Both members must be set before the click, because SampleChosen uses mList without a check.
    refiller.mList = &list;
    refiller.mFolder = mSamples.string();
    list.SetOwner(&refiller);
    Click(list, 2);
    EXPECT_EQ(list.GetItems().size(), 4u);
}

TEST_F(SampleBrowserListTest, ExplorerTreeOpensClosesAndReopens)
{
    Dir("B");
    Dir("A/C");
    Touch("A/C/deep.wav");
    Touch("A/z.wav");
    Touch("x.wav");
    Touch("y.txt");
    auto& list =
        Build<SampleFolderExplorer>("samplefolderexplorer", R"(bg-color="FF202020" text-color="FFFFFFFF")", 300);
    list.SetOwner(&mOwner);
    list.SetExplorerIcons(true);
    list.Refill(mSamples.string(), false, false, false);
    // Folders come before files at each level, and y.txt is left out even though no wildcard was
    // given.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "x.wav"}));
    // Keys are not handled before a row was clicked.
    EXPECT_FALSE(Key(list, juce::KeyPress::downKey));

    list.ItemClicked(list.GetItems()[0].get(), false);
    // The children go in directly below their folder, so B moves from row 1 to row 3.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C", "z.wav", "B", "x.wav"}));
    EXPECT_EQ(list.GetItems()[1]->mDepth, 1);
    // Each level indents by 20 pixels; deep.wav at depth 2 sits at 40 further down.
    EXPECT_EQ(list.GetItems()[1]->getX(), 20);
    EXPECT_TRUE(list.GetItems()[0]->mExpanded);
    EXPECT_EQ(list.GetItems()[0]->GetFolderIcon()->GetText(), SampleGlyphs::kExpanded);
    EXPECT_EQ(list.GetItems()[3]->GetFolderIcon()->GetText(), SampleGlyphs::kCollapsed);

    list.ItemClicked(list.GetItems()[1].get(), false);
    EXPECT_EQ(list.GetOpenPath(), (std::vector<std::string>{"A", "C"}));
    // The forced refill rebuilds the tree and then opens the folders of the open path again, so
    // deep.wav shows below C.
    list.Refill(mSamples.string(), true, false, false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C", "deep.wav", "z.wav", "B", "x.wav"}));
    EXPECT_EQ(list.GetItems()[2]->getX(), 40);

    // Closing A removes exactly the deeper rows under it.
    list.ItemClicked(list.GetItems()[0].get(), false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "x.wav"}));
    EXPECT_FALSE(list.GetItems()[0]->mExpanded);
    // Opens A once more for the key checks. C comes back closed, so the rows are A, C, z.wav, B
    // and x.wav.
    list.ItemClicked(list.GetItems()[0].get(), false);

    // Left on an open top-level folder gives the focus to the bank list.
    ASSERT_EQ(list.GetCursor(), 0);
    EXPECT_TRUE(Key(list, juce::KeyPress::leftKey));
    EXPECT_TRUE(list.GetItems()[0]->mExpanded);
    EXPECT_TRUE(Key(list, juce::KeyPress::downKey));
    EXPECT_TRUE(Key(list, juce::KeyPress::downKey));
    // The first Down reaches folder C and cues nothing; the second reaches z.wav at depth 1. The
    // calls were never cleared in this test, so this also shows that clicks on folders do not
    // reach the owner.
    EXPECT_EQ(mOwner.mCalls, (std::vector<std::string>{"FocusBankList", "SampleCued z 1"}));

    // The open folder's glyph is drawn.
    const juce::Image image = sctest::Paint(list, "sample_folder_explorer");
    // These bounds are relative to the icon's parent. They serve as picture coordinates only for a
    // row at the list's origin, such as the first.
    const juce::Rectangle<int> glyph = list.GetItems()[0]->GetFolderIcon()->getBounds();
    // Counts bright pixels: the background FF202020 has a brightness of about 0.13 and the white
    // glyph 1.0, so 0.6 parts them. Asking for more than 10 leaves room for smoothed edges.
    int lit = 0;
    for (int y = glyph.getY(); y < glyph.getBottom(); ++y)
        for (int x = glyph.getX(); x < glyph.getRight(); ++x)
            lit += image.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT(lit, 10);
}

TEST_F(SampleBrowserListTest, ExplorerFolderThatCannotBeListedStaysClosed)
{
    Dir("A");
    auto& list = Build<SampleFolderExplorer>("samplefolderexplorer", "");
    list.Refill(mSamples.string(), false, false, false);
    // The row for A was made while the folder existed, so the click below meets a folder that has
    // since disappeared.
    fs::remove_all(mSamples / "A");
    xmltest::LogCapture log;
    list.ItemClicked(list.GetItems()[0].get(), false);
    EXPECT_FALSE(list.GetItems()[0]->mExpanded);
    // The failed opening neither removes the row nor adds any below it.
    EXPECT_EQ(list.GetItems().size(), 1u);
    EXPECT_TRUE(log.Contains("[SampleFolderExplorer] Cannot list folder ")) << log.All();
}

TEST_F(SampleBrowserListTest, BuildErrorsNameWhatIsMissing)
{
    // Each case breaks one condition: the first has the right parent but no popup, the second has
    // the popup but a plain component as parent.
    struct Case
    {
        std::string mComponents;
        bool mPopup;
        std::string mError;
    };
    const Case cases[] = {
        {R"(<zoomablecomponent title="Z" x="0" y="0" w="100" h="100" attached_comp="L"><newsamplelist title="L" x="0" y="0" w="100" h="100"/></zoomablecomponent>)",
         false, "Mandatory component MessagePopup not found"},
        {R"(<component title="P" x="0" y="0" w="100" h="100"><newsamplebanklist title="L" x="0" y="0" w="100" h="100"/></component>)",
         true, "Parent of SampleBrowserList \"L\" should be a zoomablecomponent"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mError);
        EXPECT_FALSE(BuildGui("", c.mComponents, c.mPopup));
        // Looks for the message anywhere in the error, so text around it does not matter.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

} // namespace
