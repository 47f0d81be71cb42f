// The multi-column file browser over disk trees made by each test: Save As
// names and the overwrite question, the user-folder list in the user data
// folder, removals kept inside the browser's folders, the deletable rule.
#include "SampleTestSupport.h"
#include "tests/support/MessagePopupParts.h"

#include "SmartComponentTestSupport.h"

#include "MultiColumnBrowser/MCBFileBrowser.h"

#include "tests/support/ProbeSamplesManager.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace
{
using namespace sampletest;
using Vorlake::JuceVorlakeLib::MCBFileBrowser;
using Vorlake::JuceVorlakeLib::MCBFileBrowserTreeNode;
using Vorlake::JuceVorlakeLib::MCBTreeNode;

class MCBFileBrowserTest : public WidgetBuildTest
{
protected:
    MCBFileBrowserTest()
    {
        mUserData = mFolder / "userdata";
        ::setenv("KYV_USERDATA_DIR", mUserData.c_str(), 1);
        Touch("lib/Factory/Drums/kick.wav");
        Touch("lib/User/Loops/take 2.wav");
    }
    ~MCBFileBrowserTest() override { ::unsetenv("KYV_USERDATA_DIR"); }
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        auto builder = WidgetBuildTest::MakeBuilder();
        builder->GetShared().mSamplesManager = mSamples;
        return builder;
    }
    void Touch(const fs::path& inRelative)
    {
        fs::create_directories((mFolder / inRelative).parent_path());
        std::ofstream(mFolder / inRelative) << "x";
    }
    MCBFileBrowser& Make(const std::string& inAttributes)
    {
        const bool built = Build(R"(<MCBFileBrowser title="Files" x="0" y="0" w="400" h="200" root-folder="lib"
              list-container="Row" zoomable-component="Zoom" list-template="List" item-template="Item"
              animation-duration-ms="0" user-folders-file="folders.json" )" +
                                 inAttributes + R"(>
            <zoomablecomponent title="Zoom" x="0" y="0" w="400" h="200" attached_comp="Row" zooming="0">
              <flex-horizontal title="Row" x="0" y="0" w="400" h="200" adapt-to-children-length="1"/>
            </zoomablecomponent>
            <MCBBrowserlistcontainer title="List" x="0" y="0" w="200" h="200"/>
            <MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30"/>
          </MCBFileBrowser>
          <message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">)" +
                                 kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>
          <text-input-popup title="TextInputPopup" x="0" y="0" w="400" h="170" hide="1">
            <smartcomponent title="TextInputPopup Title" x="10" y="10" w="380" h="30"/>
            <smartcomponent title="TextInputPopup Message" x="10" y="45" w="380" h="20"/>
            <textbox title="TextInputPopup Text Entry" editable="1" x="10" y="75" w="380" h="30"/>
            <button title="TextInputPopup Buttons 1" x="290" y="125" w="100" h="30"/>
            <button title="TextInputPopup Buttons 2" x="180" y="125" w="100" h="30"/>
          </text-input-popup>)");
        if (!built)
            throw std::runtime_error(Error());
        auto& browser = Get<MCBFileBrowser>("Files");
        browser.OpenComponent();
        return browser;
    }
    MessagePopup& Popup() { return Get<MessagePopup>("MessagePopup"); }
    std::vector<std::string> ListFile()
    {
        std::ifstream in(mUserData / "Vorlake" / "folders.json");
        const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
        std::vector<std::string> folders;
        if (document.is_object() && document.contains("user-folders"))
            for (const auto& element : document["user-folders"])
                folders.push_back(element.get<std::string>());
        return folders;
    }
    static std::vector<std::string> Names(const MCBTreeNode& inNode)
    {
        std::vector<std::string> names;
        for (const auto& child : inNode.mChildren)
            names.push_back(child->GetDisplayName());
        return names;
    }

    fs::path mUserData;
    Vorlake::JuceVorlakeLib::ISamplesManager* mSamples = nullptr;
};

// The samples folder gone (a drive unplugged) and no user folder: the next
// rebuild logs it and keeps the listing and the selection shown so far.
// A question of the browser covers the browser with its panel and stays on
// top: nothing behind it can start another save or removal before the answer.
void ExpectModal(MessagePopup& inQuestion)
{
    EXPECT_TRUE(inQuestion.isVisible());
    EXPECT_TRUE(inQuestion.GetTransparentPanel().isVisible()) << "the browser behind the question still takes clicks";
    EXPECT_TRUE(inQuestion.isAlwaysOnTop());
}

TEST_F(MCBFileBrowserTest, AMissingRootFolderKeepsTheLastListing)
{
    kyvtest::ProbeSamplesManager samples;
    samples.mSamplesFolder = (mFolder / "samples").string();
    mSamples = &samples;
    Touch("samples/Factory/lib/Drums/kick.wav");
    auto& browser = Make(R"(extensions=".wav" uses-sample-folder="1")");
    ASSERT_NE(browser.GetRoot(), nullptr);
    ASSERT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"Drums"}));
    ASSERT_NE(browser.GetSelectedNode(), nullptr);
    const std::string kick = browser.GetSelectedNode()->GetPath(false);
    EXPECT_EQ(fs::path(kick).filename(), "kick.wav");

    fs::rename(mFolder / "samples", mFolder / "unplugged");
    sctest::GuiLog log;
    CLog::GetInstance()->SetCategoryLevel("filesystem", kLogDebug);
    browser.RebuildColumns();
    bool logged = false;
    for (const std::string& text : log.TextsOf("filesystem"))
        logged = logged || text.find("not found on disk. Cannot create data tree") != std::string::npos;
    EXPECT_TRUE(logged);
    ASSERT_NE(browser.GetRoot(), nullptr);
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"Drums"}));
    ASSERT_NE(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.GetSelectedNode()->GetPath(false), kick);

    // Back again: the next rebuild reads the disk as before.
    fs::rename(mFolder / "unplugged", mFolder / "samples");
    Touch("samples/Factory/lib/Drums/snare.wav");
    browser.RebuildColumns();
    EXPECT_EQ(browser.GetRoot()->FindChildByPath("Drums")->mChildren.size(), 2u);
    mBuilder.reset();
    mRoot.reset();
}

TEST_F(MCBFileBrowserTest, SaveAsTakesOneEntryOfTheSaveFolder)
{
    auto& browser = Make(R"(extensions=".wav;.aif" create-user-directory="1")");
    const fs::path save = mFolder / "lib" / "User" / "User";
    ASSERT_EQ(browser.GetUserDirectory(), save);
    EXPECT_TRUE(fs::is_directory(save));
    SignalJournal<void(const std::string&), std::string> saved(browser, "SaveFile",
                                                               [](const std::string& inPath) { return inPath; });
    // Refused names leave the popup open (false) and save nothing.
    for (const char* name : {"", " kick", "kick.", "../x", "a/b", "..", "CON"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(browser.SaveWithOverwriteCheck(name));
    }
    EXPECT_TRUE(saved.mValues.empty());
    EXPECT_TRUE(browser.SaveWithOverwriteCheck("kick"));
    EXPECT_EQ(saved.mValues, (std::vector<std::string>{(save / "kick.wav").string()}));

    // An existing file: the question first, the save after "Ok".
    std::ofstream(save / "kick.wav") << "x";
    EXPECT_TRUE(browser.SaveWithOverwriteCheck("kick"));
    EXPECT_EQ(Popup().GetMessageText(), "File 'kick' already exists. Do you want to replace it?");
    ExpectModal(Popup());
    EXPECT_EQ(saved.mValues.size(), 1u);
    Popup().ClickButton(0);
    EXPECT_EQ(saved.mValues.size(), 2u);
    EXPECT_EQ(saved.mValues.back(), (save / "kick.wav").string());
}

TEST_F(MCBFileBrowserTest, SaveAsWithoutSaveFolderStopsWithAnError)
{
    auto& browser = Make(R"(extensions=".wav")");
    SignalJournal<void(const std::string&), std::string> saved(browser, "SaveFile",
                                                               [](const std::string& inPath) { return inPath; });
    browser.SaveAs();
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetType(), MessagePopup::kErrorType);
    EXPECT_FALSE(Get<SmartComponent>("TextInputPopup").isVisible());
    EXPECT_FALSE(browser.SaveWithOverwriteCheck("kick"));
    EXPECT_TRUE(saved.mValues.empty());
}

TEST_F(MCBFileBrowserTest, UserFoldersAreListedOnceAndRemovedWithoutTouchingTheDisk)
{
    Touch("mine/one.wav");
    Touch("silent/notes.txt");
    auto& browser = Make(R"(extensions=".wav")");
    const std::string mine = fs::canonical(mFolder / "mine").string();
    browser.AddUserFolder((mFolder / "mine").string());
    browser.AddUserFolder((mFolder / "mine" / ".." / "mine").string());
    EXPECT_EQ(ListFile(), (std::vector<std::string>{mine}));
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"Drums", "Loops", "mine"}));
    // A folder without accepted files is kept in the list but shows nothing.
    browser.AddUserFolder((mFolder / "silent").string());
    EXPECT_EQ(ListFile().size(), 2u);
    EXPECT_EQ(Names(*browser.GetRoot()).size(), 3u);

    // The user folder offers its delete icon in the first column; its files never do.
    const std::int64_t index = static_cast<std::int64_t>(*browser.GetRoot()->FindChildByName(mine)->mIndexInParent);
    EXPECT_TRUE(browser.GetItemInfo(0, index).mDeletable);
    browser.RemoveUserFolderPath(mine, true);
    EXPECT_EQ(ListFile(), (std::vector<std::string>{fs::canonical(mFolder / "silent").string()}));
    EXPECT_TRUE(fs::exists(mFolder / "mine" / "one.wav"));
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"Drums", "Loops"}));

    // A file-system root would be read whole: refused with the popup.
    browser.AddUserFolder("/");
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageText(),
              "Hard drives cannot be added as a user folder.\nOnly folders containing audio files can be added.");
    EXPECT_EQ(ListFile().size(), 1u);
}

// The delete icon of a user folder asks first; "Cancel" keeps it, "Ok" takes
// it off the list and out of the tree, and the folder stays on the disk.
TEST_F(MCBFileBrowserTest, ConfirmedUserFolderRemovalLeavesTheDiskAlone)
{
    Touch("mine/one.wav");
    auto& browser = Make(R"(extensions=".wav")");
    const std::string mine = fs::canonical(mFolder / "mine").string();
    browser.AddUserFolder((mFolder / "mine").string());
    ASSERT_NE(browser.GetRoot()->FindChildByName(mine), nullptr);

    browser.ConfirmRemoveItem(browser.GetRoot()->FindChildByName(mine));
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetTitleText(), "Remove Folder");
    EXPECT_EQ(Popup().GetMessageText(),
              "Are you sure you want to remove this folder (it will not be deleted from the disk) ?");
    ExpectModal(Popup());
    Popup().ClickButton(1);
    EXPECT_EQ(ListFile(), (std::vector<std::string>{mine}));

    // The node the popup was opened for is gone after a rebuild: the folder is
    // still found by its path.
    browser.RebuildColumns();
    browser.ConfirmRemoveItem(browser.GetRoot()->FindChildByName(mine));
    browser.RebuildColumns();
    Popup().ClickButton(0);
    EXPECT_TRUE(ListFile().empty());
    EXPECT_EQ(browser.GetRoot()->FindChildByName(mine), nullptr);
    EXPECT_TRUE(fs::exists(mFolder / "mine" / "one.wav"));
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"Drums", "Loops"}));
}

TEST_F(MCBFileBrowserTest, MalformedFolderListIsIgnoredAndRewritten)
{
    fs::create_directories(mUserData / "Vorlake");
    std::ofstream(mUserData / "Vorlake" / "folders.json") << "{\"user-folders\": [1, ";
    Touch("mine/one.wav");
    auto& browser = Make(R"(extensions=".wav")");
    EXPECT_TRUE(browser.GetUserFolders().empty());
    browser.AddUserFolder((mFolder / "mine").string());
    EXPECT_EQ(ListFile(), (std::vector<std::string>{fs::canonical(mFolder / "mine").string()}));
}

TEST_F(MCBFileBrowserTest, RemovalStaysInsideTheSubRoots)
{
    Touch("mine/one.wav");
    Touch("decoy/keep.wav");
    fs::create_symlink(mFolder / "decoy", mFolder / "lib" / "User" / "link");
    auto& browser = Make(R"(extensions=".wav")");
    browser.AddUserFolder((mFolder / "mine").string());
    // A user file lies outside the sub-roots: refused, the file stays.
    MCBTreeNode* mine = browser.GetRoot()->FindChildByName(fs::canonical(mFolder / "mine").string());
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(browser.RemoveNode(mine->GetChild(0)));
    EXPECT_TRUE(fs::exists(mFolder / "mine" / "one.wav"));
    // The link is not listed; a node standing for it is refused.
    EXPECT_EQ(
        browser.GetRoot()->FindFirstDescendant([](const MCBTreeNode* inNode) { return inNode->GetName() == "link"; }),
        nullptr);
    MCBFileBrowserTreeNode link("link", (mFolder / "lib" / "User" / "link").string(), false);
    link.mHasAbsolutePath = true;
    EXPECT_FALSE(browser.RemoveNode(&link));
    EXPECT_TRUE(fs::exists(mFolder / "decoy" / "keep.wav"));
    // A user file inside the User sub-root is removed.
    MCBTreeNode* take = browser.GetRoot()->FindLeafByDisplayName("take 2");
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(browser.RemoveNode(take));
    EXPECT_FALSE(fs::exists(mFolder / "lib" / "User" / "Loops" / "take 2.wav"));
}

// Through the confirmation: Ok on a file the browser may no longer remove
// (its folder was swapped for a link to a decoy after the listing) leaves the
// popup open with the error in it; Ok on a removable file removes it and
// closes the popup.
TEST_F(MCBFileBrowserTest, ConfirmedRemovalShowsARefusalAndClosesOnSuccess)
{
    Touch("lib/User/Pads/soft.wav");
    Touch("decoy/soft.wav");
    auto& browser = Make(R"(extensions=".wav")");
    MCBTreeNode* soft = browser.GetRoot()->FindLeafByDisplayName("soft");
    ASSERT_NE(soft, nullptr);
    fs::remove_all(mFolder / "lib" / "User" / "Pads");
    fs::create_directory_symlink(mFolder / "decoy", mFolder / "lib" / "User" / "Pads");
    browser.ConfirmRemoveItem(soft);
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageText(), "Are you sure you want to remove this file ?");
    ExpectModal(Popup());
    EXPECT_EQ(Popup().GetButtonText(0), "Ok");
    EXPECT_EQ(Popup().GetButtonText(1), "Cancel");
    Popup().ClickButton(0);
    EXPECT_TRUE(fs::exists(mFolder / "decoy" / "soft.wav"));
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetType(), MessagePopup::kErrorType);
    EXPECT_NE(Popup().GetMessageText().find("cannot be removed"), std::string::npos) << Popup().GetMessageText();

    MCBTreeNode* take = browser.GetRoot()->FindLeafByDisplayName("take 2");
    ASSERT_NE(take, nullptr);
    browser.ConfirmRemoveItem(take);
    Popup().ClickButton(0);
    EXPECT_FALSE(fs::exists(mFolder / "lib" / "User" / "Loops" / "take 2.wav"));
    EXPECT_FALSE(Popup().isVisible());
    EXPECT_EQ(browser.GetRoot()->FindLeafByDisplayName("take 2"), nullptr);
}

TEST_F(MCBFileBrowserTest, FactoryFilesAreNotDeletableOutsideSoundDesignMode)
{
    auto& browser = Make(R"(extensions=".wav")");
    // Column 0: Drums (factory), Loops (user).
    EXPECT_FALSE(browser.GetItemInfo(0, 0).mDeletable);
    EXPECT_TRUE(browser.GetItemInfo(0, 1).mDeletable);
}

TEST_F(MCBFileBrowserTest, PathWrittenFromOutsideSelectsItsFile)
{
    const int path = mModel.Add({"Path", "Path", {}, 0.0f, 0.0f});
    mModel.SetDataSize(path, 512);
    Touch("lib/User/Loops/take 10.wav");
    auto& browser = Make(R"(extensions=".wav"><multiple_params param="Path" title="selected-item"/)");
    const auto text = [](const std::string& inText) { return inText; };
    using Journal = SignalJournal<void(const std::string&), std::string>;
    Journal paths(browser, "ItemPathChanged", text);
    Journal names(browser, "ItemNameChanged", text);
    Journal parents(browser, "ParentItemNameChanged", text);
    Journal tops(browser, "FirstColumnItemNameChanged", text);
    const std::string take10 = (mFolder / "lib" / "User" / "Loops" / "take 10.wav").string();
    mModel.SetData(path, take10.data(), take10.size(), true);
    ASSERT_NE(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.GetSelectedNode()->GetPath(false), take10);
    EXPECT_FALSE(browser.IsFallbackSelection());
    EXPECT_EQ(paths.mValues, (std::vector<std::string>{std::string(browser.GetSelectedNode()->GetName())}));
    EXPECT_NE(paths.mValues.front(), take10) << "the node's name, not its path";
    EXPECT_EQ(names.mValues, (std::vector<std::string>{"take 10"}));
    EXPECT_EQ(parents.mValues, (std::vector<std::string>{"Loops"}));
    EXPECT_EQ(tops.mValues, (std::vector<std::string>{"Loops"}));

    // A path of no file shows the first file, announces no file and names the
    // missing one; the parameter keeps what was written.
    const std::string none = (mFolder / "lib" / "User" / "none.wav").string();
    mModel.SetData(path, none.data(), none.size(), true);
    ASSERT_NE(browser.GetSelectedNode(), nullptr);
    EXPECT_TRUE(browser.IsFallbackSelection());
    EXPECT_EQ(browser.GetSelectedNode()->GetPath(false), (mFolder / "lib" / "Factory" / "Drums" / "kick.wav").string());
    EXPECT_EQ(paths.mValues.back(), "");
    EXPECT_EQ(names.mValues.back(), "none");
    EXPECT_EQ(parents.mValues.back(), "");
    EXPECT_EQ(tops.mValues.back(), "");
    const std::vector<std::uint8_t> kept = mModel.GetData(path);
    EXPECT_EQ(std::string(kept.begin(), std::find(kept.begin(), kept.end(), std::uint8_t{0})), none);
}

TEST_F(MCBFileBrowserTest, ListingRulesAndOrder)
{
    Touch("lib/Factory/Drums/A.WAV");
    Touch("lib/Factory/Drums/b.wav");
    Touch("lib/Factory/Drums/c.aiff");
    Touch("lib/Factory/Only/Inner/notes.txt");
    Touch("lib/Factory/.hidden/x.wav");
    Touch("lib/Factory/Backup/old.wav");
    Touch("lib/Factory/Deep/Sub/d.wav");
    Touch("lib/User/My.Folder/e.wav");
    auto& browser = Make(R"(extensions=".wav")");
    MCBTreeNode& root = *browser.GetRoot();
    // Folders first, natural order; Only (a folder of a folder without samples) and
    // .hidden are left out.
    EXPECT_EQ(Names(root), (std::vector<std::string>{"Backup", "Deep", "Drums", "Loops", "My"}));
    EXPECT_EQ(Names(*root.FindChildByName("Drums")), (std::vector<std::string>{"A", "b", "kick"}));

    auto& ignoring = Make(R"(extensions=".wav" ignore-folder="all;Backup")");
    // No folder below the top level, no top-level Backup: Deep keeps nothing and goes.
    EXPECT_EQ(Names(*ignoring.GetRoot()), (std::vector<std::string>{"Drums", "Loops", "My"}));

    // Without extensions every file and folder counts, hidden ones included.
    auto& everything = Make("");
    EXPECT_NE(everything.GetRoot()->FindChildByName(".hidden"), nullptr);
    EXPECT_NE(everything.GetRoot()->FindChildByName("Only"), nullptr);

    // "Factory" and "User" around everything else, folders before files, numbers by value.
    MCBFileBrowserTreeNode parent("p", "p", false);
    for (const char* name : {"take 10", "User", "take 2", "Factory"})
        parent.AddChild(std::make_unique<MCBFileBrowserTreeNode>(name, name, true));
    parent.AddChild(std::make_unique<MCBFileBrowserTreeNode>("Drums", "Drums", false));
    std::vector<const MCBTreeNode*> order;
    for (const auto& child : parent.mChildren)
        order.push_back(child.get());
    std::stable_sort(order.begin(), order.end(), [](const MCBTreeNode* inA, const MCBTreeNode* inB) {
        return MCBFileBrowser::CompareNodes(*inA, *inB);
    });
    std::vector<std::string> names;
    for (const MCBTreeNode* node : order)
        names.push_back(node->GetDisplayName());
    EXPECT_EQ(names, (std::vector<std::string>{"Factory", "Drums", "take 2", "take 10", "User"}));
}

} // namespace
