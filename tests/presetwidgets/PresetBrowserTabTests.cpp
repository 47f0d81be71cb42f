// The preset browser's tab switch: which result panes each tab leaves shown.
#include "PresetWidgetsSupport.h"

namespace presetwidgets
{
namespace
{

// Checks which result panes a preset browser shows after a tab switch. BuildBrowser writes GUI XML
// with or without the Home and Sound Banks buttons, because their presence decides what a tab
// index means. HandleTabSwitch then runs on the built widget, and Panes folds the visibility of
// the list, the search bar and the filter buttons into three characters to compare. The manager
// declared first only turns sound design mode on, which makes tab 2 hide the Artists button.
class SoundDesignManager : public TestPresetManager
{
public:
    bool IsSoundDesignMode() override { return true; }
};

class PresetBrowserTabTest : public PresetWidgetTest
{
protected:
    PresetBrowser& BuildBrowser(bool inHome, bool inSoundBanks, bool inArtists = true, bool inSearchBar = true)
    {
        std::string xml = "<test-preset-browser title=\"Browser\" x=\"0\" y=\"0\" w=\"400\" h=\"300\">";
        const auto pane = [&](const std::string& inTitle) {
            xml += "<smartcomponent title=\"" + inTitle + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
        };
        for (const char* name :
             {"PRL Body", "Types Filter Button", "Variations Filter Button", "Characteristics Filter Button"})
            pane(name);
        // The bar and the artists button default to present, so a test names only what it leaves
        // out.
        if (inSearchBar)
            pane("searchbar");
        // "Packs Filter Button" is missing: its entry is skipped.
        if (inArtists)
            pane("Artists Filter Button");
        if (inHome)
            pane("Home Page Button");
        if (inSoundBanks)
            pane("Browser Sound Banks Button");
        xml += "</test-preset-browser>";
        if (!Build(xml))
            throw std::runtime_error(mBuilder->GetLastError());
        return Get<PresetBrowser>("Browser");
    }
    // "L" result list, "S" search bar ("-" when there is none), "F" the filter
    // buttons, lower case when hidden.
    std::string Panes()
    {
        std::string shown;
        shown += Get<SmartComponent>("PRL Body").isVisible() ? "L" : "l";
        // The cast turns a missing bar into null, so a browser built without one yields "-"
        // instead of a failed lookup.
        if (auto* bar = dynamic_cast<SmartComponent*>(mBuilder->FindComponent("searchbar")))
            shown += bar->isVisible() ? "S" : "s";
        else
            shown += "-";
        bool all = true;
        bool none = true;
        for (const char* name : {"Types Filter Button", "Variations Filter Button", "Characteristics Filter Button"})
        {
            const bool visible = Get<SmartComponent>(name).isVisible();
            all = all && visible;
            none = none && !visible;
        }
        // "?" marks a mixed state. No expected text contains it, so filter buttons that do not
        // switch together fail the comparison.
        shown += all ? "F" : none ? "f" : "?";
        return shown;
    }
};

TEST_F(PresetBrowserTabTest, EachTabLeavesTheResultPanesInOneOfThreeStates)
{
    struct Case
    {
        bool mHome;
        bool mSoundBanks;
        int mTab;
        const char* mPanes;
    };
    // Tab 2 means Sound Banks only when both buttons exist. With Home missing, Sound Banks moves
    // down to tab 1, and an index without a special tab, such as -1 or 7, shows everything.
    for (const Case& c : {Case{true, true, 0, "lSf"}, Case{true, true, 1, "LSF"}, Case{true, true, 2, "lsf"},
                          Case{true, false, 2, "LSF"}, Case{false, false, 0, "LSF"}, Case{false, true, 1, "lsf"},
                          Case{true, true, -1, "LSF"}, Case{true, true, 7, "LSF"}})
    {
        PresetBrowser& browser = BuildBrowser(c.mHome, c.mSoundBanks);
        // Every case starts from the opposite of its expected state.
        browser.HandleTabSwitch(c.mHome && c.mSoundBanks && c.mTab == 1 ? 2 : 1);
        RegistryEntry slot;
        ASSERT_TRUE(browser.GetSlot("HandleTabSwitch", slot));
        // The any_cast needs exactly the type the slot was registered with; another signature
        // throws boost::bad_any_cast.
        boost::any_cast<SlotFunction<void(int)>>(slot.mValue)(c.mTab);
        EXPECT_EQ(Panes(), c.mPanes) << c.mHome << c.mSoundBanks << " tab " << c.mTab;
    }
}

TEST_F(PresetBrowserTabTest, HomeTabHidesTheSearchBarBeforeShowingItAgain)
{
    PresetBrowser& browser = BuildBrowser(true, true);
    std::vector<std::string> changes;
    Record<int>(Get<SmartComponent>("searchbar"), "VisibilityChanged", changes);
    browser.HandleTabSwitch(0);
    // The end state alone would not show this: the bar was visible before and is visible after,
    // yet it sends two changes.
    EXPECT_EQ(changes, (std::vector<std::string>{"0", "1"}));
}

TEST_F(PresetBrowserTabTest, ArtistsFilterFollowsTheTabsOnlyInSoundDesignMode)
{
    for (const bool soundDesign : {false, true})
    {
        SoundDesignManager designer;
        designer.SetPresetBrowserQueries(&mQueries);
        if (soundDesign)
            mBuilderManager = &designer;
        else
            mBuilderManager = &mManager;
        PresetBrowser& browser = BuildBrowser(true, true);
        browser.HandleTabSwitch(2);
        EXPECT_EQ(Get<SmartComponent>("Artists Filter Button").isVisible(), !soundDesign) << soundDesign;
        // The builder and the widgets go first, because designer, which they were built with, dies
        // at the end of this pass.
        mBuilder.reset();
        mRoot.reset();
    }
}

// Without a search bar the result list and the filter buttons still follow
// the tabs; a browser without any of its panes takes the switch as well.
TEST_F(PresetBrowserTabTest, ABrowserWithoutSearchBarStillSwitchesItsOtherPanes)
{
    // Tabs 0 and 2 differ only in the search bar, so without one both read "l-f".
    for (const auto& [tab, panes] : std::vector<std::pair<int, std::string>>{{2, "l-f"}, {1, "L-F"}, {0, "l-f"}})
    {
        PresetBrowser& browser = BuildBrowser(true, true, true, false);
        browser.HandleTabSwitch(tab == 1 ? 2 : 1);
        browser.HandleTabSwitch(tab);
        EXPECT_EQ(Panes(), panes) << "tab " << tab;
    }
    ASSERT_TRUE(Build("<test-preset-browser title=\"Browser\" x=\"0\" y=\"0\" w=\"40\" h=\"30\"/>")) << Error();
    EXPECT_NO_THROW(Get<PresetBrowser>("Browser").HandleTabSwitch(0));
}

} // namespace
} // namespace presetwidgets
