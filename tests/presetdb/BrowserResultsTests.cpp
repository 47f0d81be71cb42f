// The browser's result list over the fixture banks A (user) and B (factory):
// the filters, the search text, the browse scope and the random order as the
// result query applies them, the matching names of every other filter, the
// reset of the filters and a refresh re-entered from the view.
#include "browser_fixture.h"

#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/SmartFilledComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <sstream>

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetBrowserController;
using Vorlake::JuceVorlakeLib::PresetDataId;

namespace
{
// Checks the result list by two routes. One runs the tool over the test's database and takes its
// printed rows, matching names and SQL apart with Lines, Names and Matching; the other drives the
// controller through filterPresetList, its filter controllers and a linked view, and reads the
// model's results. Filter selections, search text and settings stay in the controller between
// calls, so the order of steps within a test matters. The last tests cover a refresh started
// inside another, simulated clicks and the LIKE pattern helper.
std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::istringstream stream(inText);
    // getline treats the newline as the end of a line, so "a\nb\n" gives two lines and no empty
    // third one.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The first cell of each line.
std::vector<std::string> Names(const std::string& inText)
{
    std::vector<std::string> names;
    // Without a tab find returns npos, and substr then keeps the whole line.
    for (const std::string& line : Lines(inText))
        names.push_back(line.substr(0, line.find('\t')));
    return names;
}

// "Category<TAB>name" lines of one category, as names.
std::set<std::string> Matching(const std::string& inText, const std::string& inCategory)
{
    // A set drops order and repeats, so the comparisons below are about which names match and not
    // how they are listed.
    std::set<std::string> names;
    // rfind from position 0 is a test for a prefix. The tab belongs to it, so that a category
    // whose name merely begins with the same letters is not taken.
    for (const std::string& line : Lines(inText))
        if (line.rfind(inCategory + "\t", 0) == 0)
            names.insert(line.substr(inCategory.size() + 1));
    return names;
}

class BrowserResultsTest : public FixtureBrowserTest
{
protected:
    // Runs the tool's "result" command on this test's database file. The arguments are taken by
    // value because the command and the file name are put in front of them.
    RunResult Tool(std::vector<std::string> inArgs)
    {
        inArgs.insert(inArgs.begin(), {"result", File().string()});
        return RunTool(mFolder, inArgs);
    }
    // The names of the current results, in order.
    std::vector<std::string> Results() const
    {
        std::vector<std::string> names;
        for (const auto& entry : mController->GetModel()->GetResults())
            names.push_back(entry.mId.mName);
        return names;
    }
    // Varies the search text and the scope and keeps the other arguments of filterPresetList
    // fixed, so that tests without special needs refresh in the same way.
    void Filter(const std::string& inSearch = {}, int inScope = 0)
    {
        mController->filterPresetList(inSearch, inScope, false, false, 1, false, 3, false);
    }
    // inName has to be one of the controller's filters, since the pointer found is dereferenced at
    // once.
    Vorlake::JuceVorlakeLib::SmartFilledController& Category(const std::string& inName)
    {
        return *mController->GetFilterByName(inName);
    }
};

TEST_F(BrowserResultsTest, ThePackFilterListsItsPresetsAndMarksWhatElseMatches)
{
    RunResult all = Tool({"--dump", "rows"});
    ASSERT_EQ(all.mExitCode, 0) << all.mErr;
    EXPECT_EQ(Names(all.mOut), (std::vector<std::string>{"Alpha Pad", "Bright Keys", "Cold_Lead", "Deep Bass",
                                                         "Echo Pad", "Fuzz Lead"}));
    // The whole output is compared here, so the tabs, the columns after the name and the final
    // newline are part of what is checked.
    RunResult packA = Tool({"--filter", "pack=A", "--dump", "rows"});
    EXPECT_EQ(packA.mOut, "Alpha Pad\tA\t1\nBright Keys\tA\t0\nCold_Lead\tA\t0\n") << packA.mErr;

    const RunResult matching = Tool({"--filter", "pack=A", "--dump", "matching"});
    ASSERT_EQ(matching.mExitCode, 0) << matching.mErr;
    // Bass is missing because the one preset of that type, Deep Bass, is in bank B.
    EXPECT_EQ(Matching(matching.mOut, "Types"), (std::set<std::string>{"Keys", "Lead", "Pad"}));
    EXPECT_EQ(Matching(matching.mOut, "Designers"), (std::set<std::string>{"Ann", "Cy"}));
    EXPECT_EQ(Matching(matching.mOut, "Artists"), (std::set<std::string>{"Arto", "Bix", "Cyra"}));
    // The pack filter itself is not narrowed by its own selection.
    EXPECT_EQ(Matching(matching.mOut, "Packs"), (std::set<std::string>{"A", "B"}));

    // A designer narrows the artists, and an artist the designers.
    EXPECT_EQ(Matching(Tool({"--filter", "designer=Ann", "--dump", "matching"}).mOut, "Artists"),
              (std::set<std::string>{"Arto", "Bix"}));
    EXPECT_EQ(Matching(Tool({"--filter", "artist=Dax", "--dump", "matching"}).mOut, "Designers"),
              (std::set<std::string>{"Dee"}));
    // An unknown filter name ends the tool with exit code 2 and is not passed over as an empty
    // filter.
    EXPECT_EQ(Tool({"--filter", "nothing=A", "--dump", "rows"}).mExitCode, 2);
}

TEST_F(BrowserResultsTest, SearchTextCharacteristicsAndScopes)
{
    struct Case
    {
        std::vector<std::string> mArgs;
        std::vector<std::string> mRows;
    };
    // Separate filters narrow each other, while the values inside one filter work by its kind.
    // "type=Pad,Lead" accepts either type, and with "pack=B" leaves Echo Pad and Fuzz Lead of that
    // bank; "characteristic=Dark,Warm" asks for both and so drops Cold_Lead. In the "pad" cases
    // Bright Keys comes last although its name sorts before Echo Pad, because it matches through
    // its comment.
    const Case cases[] = {
        // Name matches come before comment matches.
        {{"--search", "pad"}, {"Alpha Pad", "Echo Pad", "Bright Keys"}},
        {{"--search", "PAD"}, {"Alpha Pad", "Echo Pad", "Bright Keys"}},
        // LIKE's wildcards stand for themselves.
        {{"--search", "_"}, {"Cold_Lead"}},
        {{"--search", "%"}, {}},
        {{"--search", "' OR 1=1 --"}, {}},
        // Only presets carrying both characteristics.
        {{"--filter", "characteristic=Dark,Warm"}, {"Alpha Pad", "Deep Bass"}},
        {{"--filter", "characteristic=Dark"}, {"Alpha Pad", "Cold_Lead", "Deep Bass"}},
        {{"--filter", "type=Pad,Lead", "--filter", "pack=B"}, {"Echo Pad", "Fuzz Lead"}},
        {{"--scope", "1"}, {"Alpha Pad", "Deep Bass", "Fuzz Lead"}},
        {{"--scope", "3"}, {"Alpha Pad", "Bright Keys", "Cold_Lead"}},
        {{"--sort", "3,DESC"}, {"Fuzz Lead", "Deep Bass", "Echo Pad", "Cold_Lead", "Alpha Pad", "Bright Keys"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = c.mArgs;
        // Added to a copy, since the cases are const and leave out what they have in common.
        args.insert(args.end(), {"--dump", "rows"});
        const RunResult result = Tool(args);
        // Checked before the rows, so that a failed run is reported with its error text and not as
        // a list of missing names.
        ASSERT_EQ(result.mExitCode, 0) << result.mErr;
        EXPECT_EQ(Names(result.mOut), c.mRows) << c.mArgs.front() << " " << c.mArgs.back();
    }
    // The search text is a bound value, never part of the statement.
    const RunResult sql = Tool({"--search", "It's", "--dump", "sql"});
    // Looked for in the whole output as typed. The bound values are printed too, but in lower
    // case, so they do not match "It's".
    EXPECT_EQ(sql.mOut.find("It's"), std::string::npos);
    // The value appears twice, once for the name and once for the comment. The apostrophe stays
    // single because a bound value needs no escaping, unlike the quoted text MakeLikePattern
    // builds.
    EXPECT_NE(sql.mOut.find("\nvalue %it's%\nvalue %it's%\n"), std::string::npos) << sql.mOut;
    // The usual order, name then designer, is the statement's own.
    const RunResult order = Tool({"--dump", "sql"});
    // LOWER on both columns makes the order independent of upper and lower case.
    EXPECT_NE(order.mOut.find(" ORDER BY LOWER(pi.name) ASC , LOWER(sd.name) ASC "), std::string::npos) << order.mOut;
}

TEST_F(BrowserResultsTest, RandomOrderKeepsTheRowsAndTheLikedOnesAhead)
{
    // Sorting a copy makes two lists equal when they hold the same names in any order, while a
    // name lost or listed twice still shows.
    const auto multiset = [](std::vector<std::string> inNames) {
        std::sort(inNames.begin(), inNames.end());
        return inNames;
    };
    for (int run = 0; run < 2; ++run)
    {
        const RunResult liked = Tool({"--random", "--scope", "1", "--dump", "rows"});
        EXPECT_EQ(multiset(Names(liked.mOut)), (std::vector<std::string>{"Alpha Pad", "Deep Bass", "Fuzz Lead"}));
    }
    // Favourites first with random order: the liked run is shuffled on its own.
    mController->mRandomOrder = true;
    // Collects the distinct orders seen; a list that is not shuffled leaves one entry here after
    // all the runs.
    std::set<std::vector<std::string>> orders;
    for (int run = 0; run < 40; ++run)
    {
        mController->filterPresetList({}, 1, true, false, 1, false, 3, false);
        orders.insert(Results());
        mController->filterPresetList({}, 0, true, false, 1, false, 3, false);
        const std::vector<std::string> all = Results();
        // Shuffling may move rows but must neither drop nor repeat one, so each full list is
        // compared with the six fixture names.
        EXPECT_EQ(multiset(all),
                  multiset({"Alpha Pad", "Bright Keys", "Cold_Lead", "Deep Bass", "Echo Pad", "Fuzz Lead"}));
    }
    for (const auto& order : orders)
        EXPECT_EQ(multiset(order), (std::vector<std::string>{"Alpha Pad", "Deep Bass", "Fuzz Lead"}));
    // Three names have six orders. With an even shuffle the chance that all 40 runs agree is
    // (1/6)^39, so a failure here points to the code and not to luck.
    EXPECT_GT(orders.size(), 1u) << "the order is never shuffled";
}

TEST_F(BrowserResultsTest, ATagScopeBindsTheTagName)
{
    Database& db = mController->GetModel()->GetDatabase();
    // The apostrophe in the name would end a quoted string early if the name were written into the
    // statement.
    mController->GetModel()->InsertTag("O'Neil", "O'Neil", 10, true, "FF0000");
    const std::string tag = db.executeText("SELECT key_id FROM Tags_V2 WHERE name = ?", {"O'Neil"});
    const std::string deep = db.executeText("SELECT key_id FROM Preset_Id WHERE name = 'Deep Bass'");
    // The keys were read as text and are turned into numbers, so that they are bound as integers
    // like the keys they refer to.
    ASSERT_EQ(db.execute("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (?, ?, 0)",
                         {std::stoll(deep), std::stoll(tag)}),
              0);
    // The scope used below selects by this name, so it has to be set before the list is refreshed.
    mController->GetTagsList().mSelectedTag = "O'Neil";
    Filter({}, 2);
    EXPECT_EQ(Results(), std::vector<std::string>{"Deep Bass"});
    // The matching names follow the tag too.
    EXPECT_EQ(Category("Types").GetMatchingNames(), std::set<std::string>{"Bass"});
    // Entries mode has neither the tag's condition nor its join.
    PresetBrowserController::ResultConditions entries;
    mController->BuildResultConditions({}, entries, true);
    EXPECT_EQ(entries.mBase.find("tags"), std::string::npos);
    EXPECT_EQ(entries.mJoins.find("Tags_V2"), std::string::npos);
    // The values have to go together with the condition: one left over would have no placeholder
    // in the statement to be bound to.
    EXPECT_TRUE(entries.mBaseValues.empty());
}

TEST_F(BrowserResultsTest, ActiveFiltersAndTheirReset)
{
    EXPECT_FALSE(mController->HasActiveFilters());
    // A single selected type does not count as a filter. The second one below does, but
    // HasActiveFiltersBesidesTypes still answers false because nothing else is selected.
    Category("Types").ToggleSelectedName("Pad", true, false);
    EXPECT_FALSE(mController->HasActiveFilters()) << "one type alone is no filter";
    Category("Types").ToggleSelectedName("Lead", true, false);
    EXPECT_TRUE(mController->HasActiveFilters());
    EXPECT_FALSE(mController->HasActiveFiltersBesidesTypes());
    Category("Types").ClearSelection(false);
    // Set directly in the settings, with no type selected any more, so the search text alone has
    // to make the filters active.
    mController->GetModel()->GetQuerySettings().mSearchText = "pad";
    EXPECT_TRUE(mController->HasActiveFilters());

    for (const char* name :
         {"Packs", "Types", "Subtypes", "Characteristics", "Variations", "Artists", "Designers", "BrowserBanks"})
        Category(name).ToggleSelectedName("x", true, false);
    // Refreshes with the search text, which limits the list to three names at most. A refresh
    // during the reset below would therefore be seen, as the unfiltered list has six.
    Filter("pad");
    const std::vector<std::string> before = Results();
    mController->ResetFilters(false);
    for (const char* name : {"Packs", "Types", "Subtypes", "Characteristics", "Variations", "Artists", "Designers"})
        EXPECT_TRUE(Category(name).GetSelectedNames().empty()) << name;
    // This selection survives ResetFilters(false) and, as the last check of this block shows, does
    // not count as an active filter. ResetFilters(true) clears it too.
    EXPECT_EQ(Category("BrowserBanks").GetSelectedNames(), std::vector<std::string>{"x"});
    EXPECT_TRUE(mController->GetModel()->GetQuerySettings().mSearchText.empty());
    EXPECT_EQ(Results(), before) << "ResetFilters(false) leaves the results";
    EXPECT_FALSE(mController->HasActiveFilters());

    mController->ResetFilters(true);
    EXPECT_TRUE(Category("BrowserBanks").GetSelectedNames().empty());
    EXPECT_EQ(Results().size(), 6u) << "ResetFilters(true) refreshes the results";
}

TEST_F(BrowserResultsTest, TheBrowserViewNeedsItsBankAndTypeLists)
{
    using Vorlake::JuceVorlakeLib::PresetBrowser;
    using Vorlake::JuceVorlakeLib::SmartFilledComponent;
    // Turns the outcome into text, the exception's message or "linked", so that each stage of
    // building the view can be checked with one comparison.
    const auto failure = [this](PresetBrowser* inBrowser) {
        try
        {
            mController->setBrowserComponent(inBrowser);
        }
        catch (const std::exception& error)
        {
            return std::string(error.what());
        }
        return std::string("linked");
    };
    EXPECT_EQ(failure(nullptr), "Failed to load preset browser");
    PresetBrowser browser("Browser", nullptr);
    // Only the beginning of the message is compared: rfind gives 0 when the text starts with the
    // expected words, whatever follows them.
    EXPECT_EQ(failure(&browser).rfind("SmartFilledComponent named \"List Packs Filter\" or \"Grid Packs Filter\" not "
                                      "found",
                                      0),
              0u);
    // The lists are added one at a time, so that the message about the type list can be seen with
    // the bank list already in place.
    auto* packs = new SmartFilledComponent("Grid Packs Filter", {});
    browser.AddSmartChild(packs);
    EXPECT_EQ(failure(&browser).rfind("SmartFilledComponent named \"List Types Filter\" or \"Grid Types Filter\" not "
                                      "found",
                                      0),
              0u);
    // A failed link must leave the view as it was, so both lists have to be found before the first
    // one gets its controller.
    EXPECT_EQ(packs->GetController(), nullptr) << "nothing is linked before both lists are found";
    auto* types = new SmartFilledComponent("Grid Types Filter", {});
    browser.AddSmartChild(types);
    EXPECT_EQ(failure(&browser), "linked");
    EXPECT_EQ(packs->GetController(), &Category("Packs"));
    EXPECT_EQ(types->GetController(), &Category("Types"));
    EXPECT_EQ(mController->GetBrowser(), &browser);
    // A reset selects the current row in the view (none here).
    mController->ResetFilters(false);
    EXPECT_TRUE(browser.GetSelectedRows().empty());
    // The browser is a local object while the controller belongs to the fixture and outlives it.
    // Without this the controller would keep a pointer to a destroyed view.
    mController->DetachBrowser();
}

// The characteristics lists of the view show the names of their type only and
// filter the results; the home lists are their filter's main list, not lists
// the chips read. Linking the same view again keeps every list on screen.
TEST_F(BrowserResultsTest, TheCharacteristicsListsShowTheirTypeAndTheHomeListsAreMainLists)
{
    using Vorlake::JuceVorlakeLib::FilterCharacteristicsController;
    using Vorlake::JuceVorlakeLib::PresetBrowser;
    using Vorlake::JuceVorlakeLib::SmartFilledComponent;
    PresetBrowser browser("Browser", nullptr);
    // Each list is added twice over: as a smart child, and as a JUCE child component, which gives
    // it the parent that is checked below.
    const auto add = [&browser](const char* inName) {
        auto* list = new SmartFilledComponent(inName, {});
        browser.AddSmartChild(list);
        browser.addChildComponent(list);
        return list;
    };
    add("Grid Packs Filter");
    add("Grid Types Filter");
    SmartFilledComponent* styles = add("List Characteristics Styles Filter");
    SmartFilledComponent* genres = add("Grid Characteristics Genres Filter");
    SmartFilledComponent* others = add("List Characteristics Characteristics Filter");
    SmartFilledComponent* homeBanks = add("Home Banks Filter");
    SmartFilledComponent* homeTypes = add("Home Types Filter");
    // The second pass links a view that is already linked. The same numbers must hold again: three
    // characteristics lists and not six, each with the same entries and still a child of the
    // browser.
    for (int link = 0; link < 2; ++link)
    {
        SCOPED_TRACE(link);
        mController->setBrowserComponent(&browser);
        // A cast to a reference throws when the filter is of another class, so the test stops here
        // and does not go on with a null pointer.
        auto& characteristics = dynamic_cast<FilterCharacteristicsController&>(Category("Characteristics"));
        EXPECT_EQ(characteristics.GetTypeWidgets().size(), 3u);
        EXPECT_EQ(styles->GetController(), &characteristics);
        EXPECT_EQ(styles->GetEntries(), (std::vector<std::string>{"Bright", "Dark", "Warm"}));
        EXPECT_EQ(genres->GetEntries(), std::vector<std::string>{"Ambient"});
        // No name of this type is known from the fixture, so the list stays empty and does not
        // fall back to the styles or genres.
        EXPECT_TRUE(others->GetEntries().empty());
        for (SmartFilledComponent* list : {styles, genres, others})
            EXPECT_EQ(list->getParentComponent(), &browser) << list->getName();

        EXPECT_EQ(Category("Packs").GetMainWidget(), &homeBanks->GetEntryList());
        EXPECT_EQ(Category("Types").GetMainWidget(), &homeTypes->GetEntryList());
        EXPECT_EQ(homeBanks->GetEntries(), Category("Packs").GetEntries()) << "two banks: the home list shows them";
        // The lists that are attached must not include one whose name starts with "Home ", since
        // those are reached through GetMainWidget.
        for (const char* filter : {"Packs", "Types"})
            for (auto* list : Category(filter).GetWidgets())
                EXPECT_NE(list->GetListName().rfind("Home ", 0), 0u) << "a home list is an attached list";
    }
    // A style chosen in its list filters the results (the view, which has
    // no preset manager here, left first).
    mController->DetachBrowser();
    // The list still reaches its filter controller after the view was detached, and the selection
    // refreshes the results without a further call.
    styles->OnEntryToggled(true, "Dark", false, true);
    EXPECT_TRUE(Category("Characteristics").IsSelected("Dark"));
    EXPECT_EQ(Results(), (std::vector<std::string>{"Alpha Pad", "Cold_Lead", "Deep Bass"}));
}

// A view reacting to new rows asks for another refresh while one runs.
class ReenteringController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    // Stands in for a view that reacts in the middle of a refresh: it changes the search text and
    // asks for another one. If that inner call were carried out, it would come back here and go on
    // without end, so the count shows whether it was dropped.
    void UpdateSmartFilledMatchingNames() override
    {
        ++mMatchingUpdates;
        GetModel()->GetQuerySettings().mSearchText = "zzz";
        RefreshPresetList(true, true);
        PresetBrowserController::UpdateSmartFilledMatchingNames();
    }
    int mMatchingUpdates = 0;
};

TEST_F(BrowserResultsTest, ARefreshAskedDuringARefreshIsDropped)
{
    ReenteringController controller(File().string(), nullptr, {"KYV V"});
    // This controller is made by the test and not by the fixture, so its filters have to be set up
    // before the first refresh.
    controller.InitFilterControllers();
    controller.GetModel()->GetQuerySettings().mSearchText = "pad";
    controller.RefreshPresetList(true, true);
    EXPECT_EQ(controller.mMatchingUpdates, 1);
    // Three is the count for "pad", the text in force when the outer call began; the "zzz" set on
    // the way did not replace its rows.
    EXPECT_EQ(controller.GetModel()->GetResults().size(), 3u) << "the first call's results stay";
    // The mark has to be taken back at the end, or later refreshes would be dropped as well.
    EXPECT_FALSE(controller.IsRefreshing());
}

// Records the mouse events a click sends it.
class RecordingButton : public juce::TextButton
{
public:
    // The base class is not called, so a simulated press is recorded but does not work the button
    // or change its toggle state.
    void mouseDown(const juce::MouseEvent& inEvent) override
    {
        mEvents.push_back("down " + inEvent.getPosition().toString().toStdString());
    }
    void mouseUp(const juce::MouseEvent& inEvent) override
    {
        mEvents.push_back("up " + inEvent.getPosition().toString().toStdString());
    }
    std::vector<std::string> mEvents;
};

TEST(SimulateClick, PressesAndReleasesAButtonThatIsNotOn)
{
    // Declared before the button, so that JUCE is set up first and shut down after the button is
    // destroyed.
    const juce::ScopedJuceInitialiser_GUI juce;
    RecordingButton button;
    PresetBrowserController::SimulateClick(&button);
    EXPECT_EQ(button.mEvents, (std::vector<std::string>{"down 0, 0", "up 0, 0"}));
    button.mEvents.clear();
    // The state changes without telling listeners, which keeps this step from looking like a
    // click. A button that is already on must then receive no events.
    button.setToggleState(true, juce::dontSendNotification);
    PresetBrowserController::SimulateClick(&button);
    EXPECT_TRUE(button.mEvents.empty());
    // Has no expectation of its own: the test passes if the call returns for a null button.
    PresetBrowserController::SimulateClick(nullptr);
}

TEST(LikePattern, LowersAndDoublesQuotes)
{
    // The result carries its own quotes and a trailing space, ready to be placed into a statement.
    EXPECT_EQ(PresetBrowserController::MakeLikePattern("WARM Pad"), "'%warm pad%' ");
    // The apostrophe is doubled to stay inside the quotes. The underscore and the percent sign
    // pass unchanged, so in this pattern they act as LIKE wildcards, unlike in the result list's
    // search.
    EXPECT_EQ(PresetBrowserController::MakeLikePattern("O'N_1%"), "'%o''n_1%%' ");
}

} // namespace
