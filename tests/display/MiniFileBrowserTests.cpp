// The mini file browser over a temporary folder: its folder checks, the menu
// order, stepping through the known files, Save As names that must stay in
// their folder, deletion and the parameter-bound variant.
#include "EnvelopeTestSupport.h"
#include "tests/support/MessagePopupParts.h"
#include "tests/support/ProbeSamplesManager.h"

#include "dialogs/XmlPopups.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"
#include "widgets/display/MiniFileBrowser.h"

#include <gtest/gtest.h>

using Vorlake::JuceVorlakeLib::MiniFileBrowser;

namespace
{
using namespace envtest;

// The fixture lays out a small folder tree on disk, builds one browser from XML text, and lets
// each test drive it through its menu, its SetFile slot or direct calls. Results are then read
// from several sides: the files on disk, the browser's current file and text, the bound parameters
// and the recorded SaveFile signals. The popup markup below goes in front of the browser node
// because a save_as entry makes the build fail when the text input popup is absent. The menu is
// never shown: a substitute provider lists its items and answers with a choice.
const std::string kPopups =
    R"(<message-popup title="MessagePopup" x="0" y="0" w="400" h="200">)" +
    kyvtest::MessagePopupParts("MessagePopup", 400, 200) +
    R"(</message-popup>)"
    R"(<text-input-popup title="TextInputPopup" x="0" y="0" w="400" h="200">)"
    R"(<smartcomponent title="TextInputPopup Title" x="0" y="0" w="400" h="30"/>)"
    R"(<smartcomponent title="TextInputPopup Message" x="0" y="40" w="400" h="40" text-color="FFFFFFFF"/>)"
    R"(<textbox title="TextInputPopup Text Entry" editable="1" x="0" y="90" w="400" h="30"/>)"
    R"(<button title="TextInputPopup Buttons 1" x="300" y="160" w="90" h="30"/>)"
    R"(<button title="TextInputPopup Buttons 2" x="200" y="160" w="90" h="30"/></text-input-popup>)";

class MiniFileBrowserTest : public EnvelopeTest
{
protected:
    // Both folders hang off the base fixture's mFolder, which exists by the time this initialiser
    // list runs.
    MiniFileBrowserTest() : mFiles(mFolder / "files"), mHidden(mFolder / "hidden")
    {
        fs::create_directories(mFiles);
        fs::create_directories(mHidden);
        // The mixed case is deliberate input for the ordering and extension tests: in byte order
        // capitals come before small letters, so A.VEL < Default.vel < b.vel. notes.txt has a
        // foreign extension and must turn up in no list.
        for (const char* name : {"b.vel", "Default.vel", "A.VEL", "notes.txt"})
            std::ofstream(mFiles / name) << "x";
        std::ofstream(mHidden / "c.vel") << "x";
    }
    ~MiniFileBrowserTest() override
    {
        // The builder holds a pointer to mSamples, and members of this class are destroyed before
        // those of the base. Resetting the builder here ends that use while mSamples still exists.
        mBuilder.reset();
        // The provider is shared beyond this fixture and refers to locals of the OpenMenu call
        // that installed it, so it is cleared before another test can reach it.
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr);
    }
    // Adds the samples manager to the base builder's shared state. Only a pointer is stored; the
    // fixture keeps ownership.
    std::unique_ptr<UndoModelBuilder> MakeBuilder() override
    {
        std::unique_ptr<UndoModelBuilder> builder = EnvelopeTest::MakeBuilder();
        builder->GetShared().mSamplesManager = &mSamples;
        return builder;
    }
    // Each browser built here gets the extension in capitals with a wildcard, so the tests that
    // find b.vel also show that matching ignores case. A failed build is reported with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    MiniFileBrowser& BuildBrowser(const std::string& inEntries, const std::string& inAttributes = {})
    {
        EXPECT_TRUE(Build(kPopups + R"(<mini_file_browser title="B" x="0" y="0" w="150" h="24" extension="*.VEL" )" +
                          inAttributes + ">" + inEntries + "</mini_file_browser>"))
            << Error();
        return Get<MiniFileBrowser>("B");
    }
    // The flags are pasted in as ready-made attributes, and the path goes in unescaped, so neither
    // may contain characters that would break the XML.
    std::string Folder(const fs::path& inPath, const std::string& inFlags = {}) const
    {
        return "<folder path=\"" + inPath.string() + "\" " + inFlags + "/>";
    }
    // The menu's item texts, answered with the item of that text.
    std::vector<std::string> OpenMenu(MiniFileBrowser& ioBrowser, const std::string& inChoice = {})
    {
        std::vector<std::string> items;
        // Stands in for showing the menu. It writes each top-level item into the list, separators
        // as "---", and returns the ID of the item whose text equals the choice. With no match it
        // returns 0, which JUCE uses for a menu dismissed without a choice. If two items shared a
        // text, the later one would win.
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider([&](const juce::PopupMenu& inMenu, const auto&) {
            int chosen = 0;
            for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
            {
                const std::string text = it.getItem().isSeparator ? "---" : it.getItem().text.toStdString();
                items.push_back(text);
                if (text == inChoice)
                    chosen = it.getItem().itemID;
            }
            return chosen;
        });
        // The press lands inside the 150 x 24 box and must call the provider before it returns,
        // since the list is handed back straight afterwards.
        ioBrowser.mouseDown(MouseAt(ioBrowser, 5.0f, 5.0f));
        return items;
    }
    fs::path mFiles;
    fs::path mHidden;
    kyvtest::ProbeSamplesManager mSamples;
};

// The extension attribute gives the same extension written plain or with a
// wildcard, in either case.
TEST(MiniFileBrowserExtension, PlainAndWildcardFormsGiveTheSameExtension)
{
    // The expected values fix the rule: keep the text from the last dot on, in lower case. So
    // "a.b.vel" gives ".vel", while "vel" has no dot and "." has nothing after it, and both give
    // an empty extension.
    for (const auto& [piece, extension] : std::vector<std::pair<std::string, std::string>>{
             {"*.VEL", ".vel"}, {".vel", ".vel"}, {".VEL", ".vel"}, {"a.b.vel", ".vel"}, {"vel", ""}, {".", ""}})
        EXPECT_EQ(MiniFileBrowser::ReduceExtension(piece), extension) << piece;
}

TEST_F(MiniFileBrowserTest, FoldersMustExistUnlessTheyMayBeCreated)
{
    const fs::path missing = mFolder / "missing";
    EXPECT_FALSE(Build(R"(<mini_file_browser title="B" x="0" y="0" w="150" h="24">)" + Folder(missing) +
                       "</mini_file_browser>"));
    EXPECT_NE(Error().find("MiniFileBrowser : folder path " + missing.string() +
                           " doesn't exist. Add create-if-doesnt-exist=\"1\" to this node to force creating the "
                           "folder at runtime."),
              std::string::npos)
        << Error();
    EXPECT_FALSE(Build(R"(<mini_file_browser title="B" x="0" y="0" w="150" h="24">)" + Folder(mFiles / "b.vel") +
                       "</mini_file_browser>"));
    EXPECT_NE(Error().find("is not a directory."), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<mini_file_browser title="B" x="0" y="0" w="150" h="24"><shelf/></mini_file_browser>)"));
    EXPECT_NE(Error().find("MiniFileBrowser : invalid sub-node shelf"), std::string::npos) << Error();
    // This node is built without the popup markup, so the save_as entry has nothing to open and
    // the build is refused.
    EXPECT_FALSE(Build(R"(<mini_file_browser title="B" x="0" y="0" w="150" h="24" extension="*.vel">)" +
                       Folder(mFiles) + "<save_as/></mini_file_browser>"));
    EXPECT_NE(Error().find("Mandatory component TextInputPopup not found"), std::string::npos) << Error();

    // Building accepts the missing folder but does not create it; opening the menu does. The check
    // between the two steps is what tells these moments apart.
    MiniFileBrowser& browser = BuildBrowser(Folder(missing, R"(create-if-doesnt-exist="1")"));
    EXPECT_FALSE(fs::exists(missing));
    OpenMenu(browser);
    EXPECT_TRUE(fs::is_directory(missing));
}

TEST_F(MiniFileBrowserTest, MenuListsDefaultFirstThenByteOrder)
{
    MiniFileBrowser& browser = BuildBrowser(Folder(mFiles) + Folder(mHidden, R"(dont-show-in-list="1")") +
                                            R"(<separator/><save/><save_as/><delete/><open text="Browse"/>)");
    // Plain byte order would put "A" before "Default", so this shows Default being moved to the
    // front. Save and Delete are left out while there is no current file, and both appear once "b"
    // has been chosen. The c.vel of the unlisted folder is missing from the menu.
    EXPECT_EQ(OpenMenu(browser), (std::vector<std::string>{"Default", "A", "b", "---", "Save as...", "Browse"}));
    OpenMenu(browser, "b");
    EXPECT_EQ(browser.GetCurrentFile(), (mFiles / "b.vel").string());
    EXPECT_EQ(browser.GetText(), "b");
    EXPECT_EQ(OpenMenu(browser),
              (std::vector<std::string>{"Default", "A", "b", "---", "Save", "Save as...", "Delete", "Browse"}));
}

TEST_F(MiniFileBrowserTest, PrevAndNextWalkTheKnownFilesInByteOrder)
{
    MiniFileBrowser& browser = BuildBrowser(Folder(mFiles) + Folder(mHidden, R"(dont-show-in-list="1")"));
    // Known files: files/A.VEL, files/Default.vel, files/b.vel, hidden/c.vel.
    EXPECT_EQ(browser.GetKnownFiles().size(), 4u);
    struct Step
    {
        const char* mCommand;
        fs::path mExpected;
    };
    // With no current file, "next" starts at the first one. The walk wraps at both ends: "next"
    // from hidden/c.vel returns to files/A.VEL, and "prev" from there goes back to c.vel. Other
    // text is taken as a file name and looked up in the known folders, including the one kept out
    // of the menu.
    const Step steps[] = {{"next", mFiles / "A.VEL"},
                          {"next", mFiles / "Default.vel"},
                          {"next", mFiles / "b.vel"},
                          {"next", mHidden / "c.vel"},
                          {"next", mFiles / "A.VEL"},
                          {"prev", mHidden / "c.vel"},
                          {"Default.vel", mFiles / "Default.vel"},
                          {"c.vel", mHidden / "c.vel"}};
    for (const Step& step : steps)
    {
        sctest::CallSlot<void(const std::string&)>(browser, "SetFile", std::string(step.mCommand));
        EXPECT_EQ(browser.GetCurrentFile(), step.mExpected.string()) << step.mCommand;
    }
}

TEST_F(MiniFileBrowserTest, SaveAsNamesStayInTheTargetFolder)
{
    // The read-only folder comes first so that the menu's Save As, further down, has to pass over
    // it and save into files/.
    MiniFileBrowser& browser = BuildBrowser(Folder(mHidden, R"(is-read-only="1")") + Folder(mFiles) + "<save_as/>");
    // Take hands over the signals recorded since the last Take, so each check sees only what its
    // own step sent.
    sctest::SignalTrace trace;
    trace.WatchText(browser, "SaveFile");
    const std::string folder = mFiles.string();
    // The list covers both kinds of separator, the parent folder, an empty name, a leading space,
    // a trailing dot and a reserved device name. The static check and the full save path must
    // agree on each.
    for (const char* name : {"../x", "a/b", "..", "a\\b", "", " x", "x.", "COM1"})
    {
        EXPECT_FALSE(browser.ConfirmSaveAs(name, ".vel", folder)) << name;
        EXPECT_FALSE(MiniFileBrowser::IsPlainFileName(name)) << name;
    }
    EXPECT_TRUE(trace.Take().empty());
    // Joined to the files folder, "../x" with ".vel" would have landed exactly here, one level up.
    EXPECT_FALSE(fs::exists(mFolder / "x.vel"));
    EXPECT_TRUE(browser.ConfirmSaveAs("New one", ".vel", folder));
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SaveFile(" + (mFiles / "New one.vel").string() + ")"});
    EXPECT_EQ(browser.GetCurrentFile(), (mFiles / "New one.vel").string());
    // Dots inside a name are the file's own.
    EXPECT_TRUE(browser.ConfirmSaveAs("Pad..v2", ".vel", folder));
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SaveFile(" + (mFiles / "Pad..v2.vel").string() + ")"});
    // An existing name asks first.
    EXPECT_TRUE(browser.ConfirmSaveAs("b", ".vel", folder));
    EXPECT_TRUE(trace.Take().empty());
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_EQ(popup.GetMessageText(), "File 'b' already exists. Do you want to replace it?");
    popup.ClickButton(0);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SaveFile(" + (mFiles / "b.vel").string() + ")"});

    // The menu's Save As prepares the shared popup for the last writable folder.
    OpenMenu(browser, "Save as...");
    auto& input = Get<Vorlake::JuceVorlakeLib::TextInputPopup>("TextInputPopup");
    EXPECT_TRUE(input.isVisible());
    // These are assertions because the steps below call the callback and dereference both parts.
    ASSERT_TRUE(input.mOnValidate);
    ASSERT_NE(input.GetTextEntry(), nullptr);
    ASSERT_NE(input.GetMessagePart(), nullptr);
    SmartComponent& ok = Get<SmartComponent>("TextInputPopup Buttons 1");
    SmartComponent& message = *input.GetMessagePart();
    // Counts the pixels that are not fully transparent, which shows the message is really drawn
    // and not merely stored as text.
    const auto inked = [&] {
        const juce::Image image = sctest::Paint(message, "save_as_message");
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(inked(), 0) << "no message before a refusal";
    // A refused name keeps the popup open and says why in it. The entry's
    // filter drops separators: "../x" is typed as "..x".
    const std::pair<const char*, std::string> refused[] = {
        {"../x", "This file name cannot start or end with a dot."},
        {"..", MiniFileBrowser::kRefusedPathText},
        {"x.", "This file name cannot start or end with a dot."},
        {"COM1", "This file name cannot be used because it's reserved by the system."},
    };
    for (const auto& [name, text] : refused)
    {
        SCOPED_TRACE(name);
        // Two of the refused names give the same reason, so without this reset a text left from an
        // earlier round could pass for a new one.
        message.SetText("");
        input.GetTextEntry()->SetText(name);
        input.OnButtonClicked(&ok);
        EXPECT_TRUE(input.isVisible());
        EXPECT_EQ(message.GetText(), text);
        EXPECT_GT(inked(), 0) << "the reason is drawn";
    }
    // A name that reaches the check unfiltered is refused as leaving the folder.
    message.SetText("");
    EXPECT_FALSE(input.mOnValidate("../x"));
    EXPECT_EQ(message.GetText(), MiniFileBrowser::kRefusedPathText);
    EXPECT_TRUE(trace.Take().empty());
    input.GetTextEntry()->SetText("Fresh");
    input.OnButtonClicked(&ok);
    EXPECT_FALSE(input.isVisible());
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SaveFile(" + (mFiles / "Fresh.vel").string() + ")"});
    // The next Save As starts without the old reason.
    OpenMenu(browser, "Save as...");
    EXPECT_EQ(message.GetText(), "");
}

TEST_F(MiniFileBrowserTest, DeleteRemovesTheCurrentFileAfterConfirmation)
{
    MiniFileBrowser& browser = BuildBrowser(Folder(mFiles) + "<delete/>");
    // Delete is offered only when there is a current file, so one is selected before the menu
    // opens.
    sctest::CallSlot<void(const std::string&)>(browser, "SetFile", std::string("b.vel"));
    OpenMenu(browser, "Delete");
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_EQ(popup.GetMessageText(), "Are you sure you want to remove this file?");
    // The menu choice alone must not touch the disk; the file goes only after the confirming click
    // below.
    EXPECT_TRUE(fs::exists(mFiles / "b.vel"));
    popup.ClickButton(0);
    EXPECT_FALSE(fs::exists(mFiles / "b.vel"));
    EXPECT_EQ(browser.GetCurrentFile(), "");
}

TEST_F(MiniFileBrowserTest, ControlledBrowserKeepsThePathInItsParameter)
{
    AddData("Path", 256);
    AddData("Name", 16);
    // The title of each entry decides what its parameter receives: the full path or the bare name
    // without extension. The raw string below needs its own delimiter because the text "(none)"
    // followed by a quote would end an ordinary one.
    MiniFileBrowser& browser = BuildBrowser(Folder(mFiles) + R"(<multiple_params param="Path" title="file-path"/>)"
                                                             R"(<multiple_params param="Name" title="file-name"/>)",
                                            R"x(empty-selection-text="(none)")x");
    sctest::CallSlot<void(const std::string&)>(browser, "SetFile", std::string("Default.vel"));
    const std::vector<std::uint8_t> path = Data("Path");
    // The string is read up to the first zero byte, so the parameter must hold a terminated path
    // that fits its 256 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(path.data())), (mFiles / "Default.vel").string());
    const std::vector<std::uint8_t> name = Data("Name");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data())), "Default");
    EXPECT_EQ(browser.GetText(), "Default");
    // A parameter that is not a data block cannot hold a path, so binding one as the browser's own
    // param makes the build fail.
    Add("Plain");
    EXPECT_FALSE(Build(R"(<mini_file_browser title="B" x="0" y="0" w="150" h="24" param="Plain"/>)"));
    EXPECT_NE(Error().find("MiniFileBrowser : file path param must be a data."), std::string::npos) << Error();
}

// A sample folder lies under the instrument's samples folder, the one the
// samples manager found, not under a folder the user added for sample files.
TEST_F(MiniFileBrowserTest, SampleFoldersLieUnderTheInstrumentsSamplesFolder)
{
    // Set before the build, so that the relative "files" can be resolved against it.
    mSamples.mSamplesFolder = mFolder.string();
    MiniFileBrowser& browser = BuildBrowser(R"(<folder path="files" is-sample-path="1"/>)");
    ASSERT_EQ(browser.GetEntries().size(), 1u);
    EXPECT_EQ(browser.GetEntries()[0].mText, (mFolder / "files").generic_string());
    EXPECT_EQ(OpenMenu(browser), (std::vector<std::string>{"Default", "A", "b"}));
}

// Opening the editor shows the file name a preset stored in the name
// parameter and leaves it there (no current path: nothing was chosen yet).
TEST_F(MiniFileBrowserTest, OpeningTheEditorKeepsTheStoredFileName)
{
    AddData("Name", 16);
    // Four bytes are stored without a terminator, which is why the check below compares exactly
    // four.
    SetData("Name", "kept", 4, false);
    MiniFileBrowser& browser = BuildBrowser(Folder(mFiles) + R"(<multiple_params param="Name" title="file-name"/>)",
                                            R"x(empty-selection-text="(none)")x");
    const std::vector<std::uint8_t> name = Data("Name");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data()), 4), "kept");
    EXPECT_EQ(browser.GetText(), "kept");
    // Emptied by the host, the box shows the empty-selection text.
    const std::vector<std::uint8_t> zeros(16, 0);
    // A buffer of zeros reads as an empty name, and the box must follow this change without being
    // rebuilt.
    SetData("Name", zeros.data(), zeros.size(), true);
    EXPECT_EQ(browser.GetText(), "(none)");
}

} // namespace
