// The right-click bank menu of the bank filters: which banks get it, the bank
// image import (a centred square written through a temporary file), its
// removal, bank names that try to leave the packs folder, and the rename,
// delete and export calls to the preset browser controller.
#include "PresetControlsSupport.h"

#include "PresetBrowser/SmartFilledBank.h"
#include "VST3/PluginBrowserController.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageLoopWaits.h"

namespace
{
using namespace presetcontrols;
using Vorlake::WrapperLib::PresetBrowserController;

// A test adds its banks to the browser's database, builds the filter over the entries it names,
// sets the answers of the menu and the file chooser, and then clicks. The answers have to be in
// place before ClickEntry, because the menu choice and the chooser are answered while the click is
// handled.
class BankMenuTest : public PresetControlsTest
{
protected:
    BankMenuTest() : mBrowser((mSandbox / "db.db3").string(), {"KYV V"})
    {
        // The packs folder is not created here: a test that puts a file there itself creates the
        // folder first, while the import has to cope without it.
        mPacks = mShared / "images" / "brovia8_images" / "packs";
        // The controller holds a pointer to mBrowser. Members are destroyed in reverse order, so
        // declaring mBrowser before mController keeps the pointer valid for the controller's whole
        // life.
        mController.mPresetBrowserController = &mBrowser;
    }
    // The chooser is set on the class and not on one widget, and the one installed by ChooseImage
    // captures this fixture. Left in place, it would be called with a dangling pointer by a later
    // test.
    ~BankMenuTest() override { ISmartFilledBank<SmartFilledWithImage>::SetImageFileChooser(nullptr); }

    // A bank enters the database through one preset, so each call adds a bank with a single row.
    // The file path is only composed and handed over; no preset file is written here.
    void AddBank(const std::string& inName, bool inFactory)
    {
        Vorlake::JuceVorlakeLib::PresetDataId id(inName, "Preset of " + inName, "Keys", "Tester");
        id.mFactory = inFactory;
        id.mInstrumentId = 25;
        const fs::path file = mSandbox / "KYV V" / (inFactory ? "Factory" : "User") / inName / id.mName;
        ASSERT_GT(mBrowser.AddPresetToDatabase(id, file, 1, false), 0);
    }
    // Returns before Images() is used when the GUI does not build, so callers can assert on the
    // result and print Error(). The controller is attached before RefreshViews, which then fills
    // the filter with the entries.
    bool BuildBanks(const std::vector<std::string>& inEntries)
    {
        if (!BuildGui(
                R"(<smartfilledbankimage title="Images" x="0" y="0" w="100" h="400" item-h="100" elem-by-row="1"/>)",
                ""))
            return false;
        Images().SetController(&mController);
        // Every entry matches, as after a refresh from the database.
        mController.SetEntries(inEntries);
        mController.SetMatchingFromEntries(inEntries);
        mController.RefreshViews();
        return true;
    }
    // Looks the bank up by name and uses its index among the entries for the component too, so the
    // two must stay in the same order. A bank that is not listed fails the assertion and sends no
    // click.
    SmartFilledBankImage& Images() { return Get<SmartFilledBankImage>("Images"); }
    // A click of that button on the entry of the bank.
    void ClickEntry(const std::string& inBank, bool inRight)
    {
        const auto& entries = Images().GetEntries();
        const auto it = std::find(entries.begin(), entries.end(), inBank);
        ASSERT_NE(it, entries.end()) << inBank;
        SmartComponent& entry = *Images().GetEntryComponent(static_cast<std::size_t>(it - entries.begin()));
        const auto mods = inRight ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        entry.mouseDown(MouseAt(entry, 5, 5, mods));
        entry.mouseUp(MouseAt(entry, 5, 5, mods));
        // Image changes run after the click, from the message loop.
        testsupport::PumpPosted();
    }
    // A PNG of that size, one colour, with one pixel of another.
    std::string SourcePng(int inWidth, int inHeight, juce::Colour inFill, juce::Point<int> inMark,
                          juce::Colour inMarkColour)
    {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true);
        image.clear(image.getBounds(), inFill);
        image.setPixelAt(inMark.x, inMark.y, inMarkColour);
        const fs::path path = mFolder / "source.png";
        // FileOutputStream appends to a file that exists, so a second source image would end up
        // behind the first one and the old picture would still be read.
        fs::remove(path);
        juce::FileOutputStream stream(juce::File(path.string()));
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
        // Every call writes the same source.png, so an earlier source image is gone after the next
        // call. The stream is flushed when it is destroyed on return, which completes the file for
        // the caller.
        return path.string();
    }
    // Replaces the file dialog by a function that notes the title and pattern it was asked with
    // and answers with inPath. It stays installed until the next call or the end of the fixture.
    void ChooseImage(const std::string& inPath)
    {
        ISmartFilledBank<SmartFilledWithImage>::SetImageFileChooser(
            [this, inPath](const std::string& inTitle, const std::string& inPattern) {
                mChooserAsk = inTitle + " " + inPattern;
                return inPath;
            });
    }
    // Decodes the file itself instead of going through JUCE's image cache, so a test sees what is
    // on disk now.
    static juce::Image Load(const fs::path& inPath)
    {
        return juce::ImageFileFormat::loadFrom(juce::File(inPath.string()));
    }

    PresetBrowserController mBrowser;
    // The product's bank filter: a bank's picture falls back to its file in the packs folder.
    PacksController mController;
    fs::path mPacks;
    std::string mChooserAsk;
};

TEST_F(BankMenuTest, OnlyUserBanksOfTheBrowserGetTheMenu)
{
    for (const char* factory : {"Factory", "Vintage Factory", "Meridox Factory"})
        AddBank(factory, true);
    AddBank("Mine", false);
    // "Unknown" is listed in the filter but was never added to the database, which shows that
    // being an entry is not enough to get the menu.
    ASSERT_TRUE(BuildBanks({"Factory", "Vintage Factory", "Meridox Factory", "Unknown", "Mine"})) << Error();
    Choose("");
    for (const char* bank : {"Factory", "Vintage Factory", "Meridox Factory", "Unknown"})
    {
        ClickEntry(bank, true);
        EXPECT_TRUE(mMenus.empty()) << bank << " must open no menu";
    }
    ClickEntry("Mine", true);
    ASSERT_EQ(mMenus.size(), 1u);
    // "Delete image" is missing because this bank has no image file yet.
    EXPECT_EQ(Describe(mMenus[0]), "Delete bank Mine|Rename bank Mine|Export bank Mine|Import image");

    // A left click still selects (and deselects) in the filter.
    ClickEntry("Factory", false);
    EXPECT_EQ(mController.GetSelectedNames(), std::vector<std::string>{"Factory"});
    ClickEntry("Factory", false);
    EXPECT_TRUE(mController.GetSelectedNames().empty());

    // Without a browser controller no bank gets the menu.
    mController.mPresetBrowserController = nullptr;
    ClickEntry("Mine", true);
    // The count is still the one from the earlier click on this bank, so the last click added no
    // menu.
    EXPECT_EQ(mMenus.size(), 1u);
}

TEST_F(BankMenuTest, ImportedImageIsTheCentredSquareAndDeleteImageRemovesIt)
{
    AddBank("Mine", false);
    ASSERT_TRUE(BuildBanks({"Mine"})) << Error();
    const juce::Colour mark(0xFF102030);
    // The centred square of a 300 x 200 image is 200 wide and starts at x (300 - 200) / 2 = 50.
    // The marked pixel (50, 0) must therefore land on (0, 0); a crop from the left edge would
    // leave it at x 50.
    ChooseImage(SourcePng(300, 200, juce::Colours::red, {50, 0}, mark));
    Choose("Import image");
    ClickEntry("Mine", true);
    EXPECT_EQ(mChooserAsk, "Import png Image *.png");
    const fs::path stored = mPacks / "Mine.png";
    ASSERT_TRUE(fs::exists(stored));
    const juce::Image image = Load(stored);
    EXPECT_EQ(image.getWidth(), 200);
    EXPECT_EQ(image.getHeight(), 200);
    EXPECT_EQ(image.getPixelAt(0, 0), mark);
    EXPECT_EQ(image.getPixelAt(199, 199), juce::Colours::red);
    EXPECT_FALSE(fs::exists(mPacks / "Mine.png.tmp"));
    // The picture is a square inside the entry's paddings: its middle shows the image's.
    EXPECT_EQ(sctest::Paint(Images(), "bank_menu_imported").getPixelAt(50, 50), juce::Colours::red)
        << "the entry shows the new image";
    EXPECT_NE(mLog.Find("Right-Click - Import Pack Image Images filters button 0"), "");

    Choose("Delete image");
    ClickEntry("Mine", true);
    // The recorded menu is the one shown before its choice ran, so it still lists the entry
    // although the file is gone by now.
    EXPECT_NE(FindEntry(mMenus.back(), "Delete image"), nullptr);
    EXPECT_FALSE(fs::exists(stored));
    ClickEntry("Mine", true);
    EXPECT_EQ(FindEntry(mMenus.back(), "Delete image"), nullptr) << "offered only while the file exists";
}

// Without a shared folder a bank's entry has no picture, and the log says why.
TEST_F(BankMenuTest, ABankImageThatCannotBeLookedForIsLogged)
{
    AddBank("Mine", false);
    fs::remove_all(mShared);
    ASSERT_TRUE(BuildBanks({"Mine"})) << Error();
    // The failed look-up gives an empty path and no exception, so the filter can still be built.
    EXPECT_EQ(mController.GetEntryImagePath("Mine"), "");
    EXPECT_NE(mLog.Find("could not find bank image for : Mine. error : ERROR : unable to find Shared folder"), "");
}

TEST_F(BankMenuTest, FailedImageWriteKeepsTheOldImageAndLogsWhy)
{
    AddBank("Mine", false);
    ASSERT_TRUE(BuildBanks({"Mine"})) << Error();
    ChooseImage(SourcePng(40, 40, juce::Colours::blue, {0, 0}, juce::Colours::blue));
    Choose("Import image");
    ClickEntry("Mine", true);
    ASSERT_EQ(Load(mPacks / "Mine.png").getPixelAt(0, 0), juce::Colours::blue);

    // The new image cannot be written: the disk is full.
    ChooseImage(SourcePng(40, 40, juce::Colours::green, {0, 0}, juce::Colours::green));
    {
        // The limit covers just the click and the posted image change that ClickEntry runs. The
        // source image is written before this block, so it is complete and the import is what
        // fails.
        testsupport::FileSizeLimit full;
        ClickEntry("Mine", true);
    }
    EXPECT_EQ(Load(mPacks / "Mine.png").getPixelAt(0, 0), juce::Colours::blue);
    // This failure shares its opening words with a failed look-up of an image; the "cannot
    // replace" part tells the two apart.
    const std::string line = mLog.Find("Mine.png. error : cannot replace");
    EXPECT_NE(line.find("could not find bank image for : "), std::string::npos) << line;
}

TEST_F(BankMenuTest, BankNamesNeverReachOutsideThePacksFolder)
{
    // Both kinds of slash become an underscore, so "../x" gives ".._x" and no longer climbs a
    // folder. ".." has no slash to replace and gets an underscore in front, and an empty name
    // becomes a single underscore. Spaces and brackets stay.
    const std::pair<const char*, const char*> stems[] = {
        {"Mine", "Mine"},    {"../x", ".._x"}, {"..", "_.."},
        {"a/b\\c", "a_b_c"}, {"", "_"},        {"My (Bank) 2", "My (Bank) 2"},
    };
    for (const auto& [bank, stem] : stems)
        EXPECT_EQ(BankImageFileStem(bank), stem) << bank;

    AddBank("../x", false);
    ASSERT_TRUE(BuildBanks({"../x"})) << Error();
    // This is where "../x.png" taken from the packs folder would lead.
    const fs::path outside = mPacks.parent_path() / "x.png";
    fs::create_directories(mPacks);
    std::ofstream(outside) << "keep";
    ChooseImage(SourcePng(20, 20, juce::Colours::red, {0, 0}, juce::Colours::red));
    Choose("Import image");
    ClickEntry("../x", true);
    EXPECT_TRUE(fs::exists(mPacks / ".._x.png"));
    std::vector<std::string> files;
    // The walk covers the whole shared folder, so a file written in any other place, or a
    // temporary one left behind, would show up in the list. It is sorted because directory
    // iteration has no fixed order.
    for (const auto& entry : fs::recursive_directory_iterator(mShared))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), mShared).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"images/brovia8_images/packs/.._x.png", "images/brovia8_images/x.png"}));

    Choose("Delete image");
    ClickEntry("../x", true);
    EXPECT_FALSE(fs::exists(mPacks / ".._x.png"));
    EXPECT_TRUE(fs::exists(outside)) << "the file outside the folder is untouched";
}

TEST_F(BankMenuTest, RenameDeleteAndExportGoToTheBrowserController)
{
    AddBank("Mine", false);
    AddBank("Other", false);
    ASSERT_TRUE(BuildBanks({"Mine", "Other"})) << Error();

    Choose("Rename bank Mine");
    ClickEntry("Mine", true);
    ASSERT_TRUE(TextInput().isVisible());
    EXPECT_EQ(TextInput().GetTitlePart()->GetText(), "Please choose a new name for this bank :");
    EXPECT_EQ(TextInput().GetTextEntry()->GetText(), "Mine");
    EnterText("Other");
    EXPECT_FALSE(TextInput().isVisible()) << "validation always closes the input";
    ASSERT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().GetTitleText(), "Operation canceled");
    EXPECT_EQ(Message().GetMessageText(), "A bank named \"Other\" already exists.");
    EXPECT_EQ(mBrowser.GetBankNames(true), (std::vector<std::string>{"Mine", "Other"}))
        << "a refused rename keeps the old name";
    Message().ClickButton(0);

    // The menu choice is still "Rename bank Mine", which fits because the refused rename left the
    // bank's name alone.
    ClickEntry("Mine", true);
    EnterText("Fresh");
    EXPECT_EQ(mBrowser.GetBankNames(true), (std::vector<std::string>{"Fresh", "Other"}));

    // The export goes through the preset toolbar, which asks where the archive goes; without one nothing is written.
    Choose("Export bank Other");
    ClickEntry("Other", true);
    EXPECT_FALSE(mBrowser.ExportBank("Other"));
    EXPECT_FALSE(Message().isVisible());

    Choose("Delete bank Other");
    ClickEntry("Other", true);
    ASSERT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().GetMessageText(), "Are you sure you want to delete bank Other ? This will delete any presets "
                                          "it contains. This process cannot be undone.");
    // The bank is remembered while the question is open; the deletion itself waits for the button.
    EXPECT_EQ(Images().GetBankToDelete(), "Other");
    fs::create_directories(mPacks);
    // The image is put there by hand, as this bank never had one imported, so that the deletion
    // has a file to remove.
    std::ofstream(mPacks / "Other.png") << "image";
    Message().ClickButton(0);
    EXPECT_FALSE(fs::exists(mPacks / "Other.png")) << "the bank's image goes with it";
    EXPECT_EQ(mBrowser.GetBankNames(true), std::vector<std::string>{"Fresh"});
    // The database lost the bank with its rows.
    EXPECT_FALSE(mBrowser.PackExists("Other"));
    EXPECT_TRUE(mBrowser.PackExists("Fresh"));
    // Each bank came with one row, so the single row left is the renamed bank's.
    EXPECT_EQ(mBrowser.ReadPresetRows().size(), 1u);
}

} // namespace
