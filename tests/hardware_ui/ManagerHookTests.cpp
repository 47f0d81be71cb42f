// The hardware manager with a tree: building it from the controller's
// description file, a failed build dropped, and the buttons, tooltips and
// presets that reach the tree.
#include "HardwareUiFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace hwtest
{
namespace
{

// Covers the path from a description file on disk to a live component tree inside the manager.
// ManagerHookTest writes files into a temporary folder, DescribedOwner resolves the manager's
// requests against that folder, and mHw builds its tree from what it finds. The tests then call
// mHw as a controller would, with buttons, tooltips and filter changes, and look at the tree or at
// the calls noted by the owner. A description must be written before BuildSysexBrowser is called,
// and component pointers are fetched again after a forced rebuild.
class DescribedOwner : public FixtureOwner
{
public:
    std::filesystem::path FindControllerResource(const std::string& inRelative) const override
    {
        // An empty path tells the caller that the controller has no such file.
        const std::filesystem::path file = mFolder / inRelative;
        return std::filesystem::exists(file) ? file : std::filesystem::path();
    }
    std::filesystem::path mFolder;
};

class ManagerHookTest : public HardwareUiTest
{
protected:
    ManagerHookTest()
    {
        // The process id keeps test processes running at the same time out of each other's files.
        mFolder = std::filesystem::temp_directory_path() / ("kyv_hardware_ui_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "browser");
        mDescribed.mFolder = mFolder;
    }
    ~ManagerHookTest() override
    {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(mFolder, ignored);
    }
    void Write(const std::string& inController, const std::string& inXml)
    {
        // Orvex becomes browser/Orvex-generated.xml. The temporary stream closes at the end of
        // this statement, so the file is complete before a build reads it, and an earlier
        // description is overwritten.
        std::ofstream(mFolder / "browser" / (inController + "-generated.xml")) << inXml;
    }

    std::filesystem::path mFolder;
    DescribedOwner mDescribed;
    // A second manager beside the inherited mManager: this one asks mDescribed for its files, so
    // it must be declared after it.
    OutputHWManager mHw{mDescribed};
};

TEST_F(ManagerHookTest, ATreeIsBuiltOnceAndDrivenByTheButtons)
{
    // A controller without a description file is no failure: the call succeeds and there is simply
    // no tree.
    EXPECT_TRUE(mHw.BuildSysexBrowser("Plain", false));
    EXPECT_EQ(mHw.GetSysexRoot(), nullptr);

    Write("Orvex", "<rootnode><syxcomponents><test_browser title='Br'><test_button title='K' index='2'/>"
                   "<test_node title='Tip'/></test_browser></syxcomponents></rootnode>");
    ASSERT_TRUE(mHw.BuildSysexBrowser("Orvex", false));
    ASSERT_NE(mHw.GetSysexBrowser(), nullptr);
    SysexComponent* root = mHw.GetSysexRoot();
    EXPECT_EQ(root->GetName(), "Orvex");
    EXPECT_TRUE(mHw.BuildSysexBrowser("Orvex", false));
    // Comparing the pointers shows that the second call kept the tree instead of building an equal
    // one.
    EXPECT_EQ(mHw.GetSysexRoot(), root);

    auto& browser = *mHw.GetSysexBrowser();
    // Children keep the order of the description, so K is at 0 and Tip at 1.
    auto* button = dynamic_cast<RecordingButton*>(browser.GetChildren()[0].get());
    ASSERT_NE(button, nullptr);
    mHw.OnScreenButton(2, true);
    mHw.OnScreenButton(2, false);
    EXPECT_TRUE(button->IsOn());

    // A tooltip goes to the tree as an event (the button does not take it).
    mDescribed.mTooltipNames[7] = "Cutoff";
    mHw.SendParameterTooltip(7, 1.0f, 74, false, true);
    auto* tip = dynamic_cast<RecordingNode*>(browser.GetChildren()[1].get());
    EXPECT_EQ(tip->mTooltip, "Cutoff=0.50 127");
    // The value byte is truncated, as on the other controllers: 0.5 is 63.
    mHw.timerCallback(OutputHWManager::kTimerTooltipFrame);
    // The timers are fired by hand, so the second tooltip does not depend on real waiting.
    mHw.timerCallback(OutputHWManager::kTimerTooltipRepeat);
    mHw.SendParameterTooltip(7, 0.5f, 74, false, true);
    // 0.5 * 127 is 63.5, and rounding would have given 64.
    EXPECT_EQ(tip->mTooltip, "Cutoff=0.50 63");

    // A forced rebuild makes a new tree for the same controller.
    ASSERT_TRUE(button->IsOn());
    // The name passed here has no file. The root is still called Orvex afterwards, so a forced
    // rebuild goes by the controller already in use.
    ASSERT_TRUE(mHw.BuildSysexBrowser("Other", true));
    ASSERT_NE(mHw.GetSysexRoot(), nullptr);
    EXPECT_EQ(mHw.GetSysexRoot()->GetName(), "Orvex");
    auto* rebuilt = dynamic_cast<RecordingButton*>(mHw.GetSysexBrowser()->GetChildren()[0].get());
    // The old button was on, so a button that is off shows that its state was not carried over.
    // The old pointer must not be used after the rebuild.
    EXPECT_FALSE(rebuilt->IsOn());
}

// Leaving filter browsing confirms the filter and brings the screen tree
// back to browsing presets, or parts while a part is being chosen.
TEST_F(ManagerHookTest, LeavingFiltersShowsPresetOrPartBrowsingOnTheTree)
{
    mDescribed.mControllerName = "Orvex";
    Write("Orvex", "<rootnode><syxcomponents><test_browser title='Br'/></syxcomponents></rootnode>");
    ASSERT_TRUE(mHw.BuildSysexBrowser("Orvex", false));
    auto* browser = dynamic_cast<TestBrowser*>(mHw.GetSysexBrowser());
    ASSERT_NE(browser, nullptr);
    for (const auto& [part, shown] : {std::pair<int, const char*>{0, "presets"}, {1, "parts"}})
    {
        // 0 means that no part is being chosen and leads to presets; 1 leads to parts.
        mDescribed.mPartBeingChosen = part;
        browser->mShown.clear();
        mHw.SetBrowsingFilters(true);
        // Entering filter browsing shows nothing on the tree; only leaving it does.
        EXPECT_TRUE(browser->mShown.empty());
        mHw.SetBrowsingFilters(false);
        EXPECT_EQ(browser->mShown, std::vector<std::string>{shown}) << part;
        mHw.SetBrowsingFilters(false);
        EXPECT_EQ(browser->mShown.size(), 1u) << "a repeated value is ignored";
    }
    // One confirmation for each of the two passes. Entering the filters and repeating false add
    // none, otherwise the count would be higher.
    EXPECT_EQ(std::count(mDescribed.mCalls.begin(), mDescribed.mCalls.end(), "confirm-filter"), 2);
}

TEST_F(ManagerHookTest, AFailedBuildIsDroppedAndReported)
{
    // The cases fail at different stages: a duplicate title, a tab group whose second controller
    // is unknown after the first was found, a tree without a browser, and XML that is cut short.
    struct Case
    {
        const char* mXml;
        const char* mLog;
    } cases[] = {
        {"<rootnode><syxcomponents><syxcomponent title='B1'/><syxcomponent title='B1'/></syxcomponents></rootnode>",
         "already found"},
        {"<rootnode><syxcomponents><test_browser title='Br'/><test_button title='B'/></syxcomponents><actions>"
         "<tab_group title='G'><controller control='B'/><controller control='Nope'/></tab_group></actions>"
         "</rootnode>",
         "Cannot find reference to component named Nope"},
        {"<rootnode><syxcomponents><syxcomponent title='A'/></syxcomponents></rootnode>",
         ": Midi Controller Browser not created"},
        {"<rootnode><syxcomponents>", "Failed to parse file"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case so that a message from an earlier one cannot satisfy the check.
        mLog.Clear();
        Write("Orvex", c.mXml);
        EXPECT_FALSE(mHw.BuildSysexBrowser("Orvex", true));
        // The unforced call must fail as well: a failed build is not remembered as a finished one.
        EXPECT_FALSE(mHw.BuildSysexBrowser("Orvex", false));
        EXPECT_TRUE(mLog.Has(c.mLog)) << c.mXml;
        EXPECT_EQ(mHw.GetSysexRoot(), nullptr);
        EXPECT_EQ(mHw.GetSysexBrowser(), nullptr);
        // Without a tree the buttons are the manager's own again.
        mHw.OnScreenButton(2, true);
    }
    // The log was last cleared at the start of the final case, so this line belongs to the XML
    // that is cut short.
    EXPECT_TRUE(mLog.Has(": [SYXML] File error: "));
}

} // namespace
} // namespace hwtest
