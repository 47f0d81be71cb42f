// The filter controllers of the preset browser over a real file: entries and
// their order, selection rules, the SQL condition of a selection, navigation
// over disabled entries, the active-filter chips, and kyv-presetdb filter.
#include "presetdb_support.h"

#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/PresetBrowserController.h"

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::ActiveFiltersModel;
using Vorlake::JuceVorlakeLib::FilterCategory;
using Vorlake::JuceVorlakeLib::FilterDesignersController;
using Vorlake::JuceVorlakeLib::FilterSubtypesController;
using Vorlake::JuceVorlakeLib::FilterTypesController;
using Vorlake::JuceVorlakeLib::IFilterEntryList;
using Vorlake::JuceVorlakeLib::PresetBrowserController;
using Vorlake::JuceVorlakeLib::PresetDataId;
using Vorlake::JuceVorlakeLib::SmartFilledController;
namespace SearchFilters = Vorlake::JuceVorlakeLib::SearchFilters;

namespace
{
// An entry list that shows what it was filled with, linked to a controller
// for its selection.
class FakeList : public IFilterEntryList
{
public:
    // Without a controller the list reports nothing as selected, which is enough for tests that
    // only look at what it was filled with.
    explicit FakeList(SmartFilledController* inController = nullptr, std::string inName = {})
        : mController(inController), mName(std::move(inName))
    {
    }
    void Fill(const std::vector<std::string>& inNames) override
    {
        mShown = inNames;
        // Counting the fills lets a test tell a list that was filled with no names from one that
        // was never filled.
        ++mFills;
    }
    void HighlightElement(int inIndex) override { mHighlighted = inIndex; }
    void RemoveFromParent() override { mRemoved = true; }
    std::string GetListName() const override { return mName; }
    std::vector<std::string> GetSelectedNames() const override
    {
        return mController != nullptr ? mController->GetSelectedNames() : std::vector<std::string>();
    }
    std::vector<std::string> GetAllNames() const override
    {
        // The extra names follow the shown ones, so a test can make the list know a name that no
        // fill has delivered.
        std::vector<std::string> names = mShown;
        names.insert(names.end(), mExtra.begin(), mExtra.end());
        return names;
    }
    bool IsEntrySelected(const std::string& inName) const override
    {
        return mController != nullptr && mController->IsSelected(inName);
    }
    bool IsEntryDisabled(const std::string& inName) const override { return mDisabled.contains(inName); }

    // Not owned, and may be null; the controller has to outlive the list's queries, since the
    // selection is read from it each time.
    SmartFilledController* mController;
    std::string mName;
    std::vector<std::string> mShown;
    // Names listed besides those filled in.
    std::vector<std::string> mExtra;
    std::set<std::string> mDisabled;
    int mFills = 0;
    int mHighlighted = -2;
    bool mRemoved = false;
};

// The browser controller of a test, its filters open to the test.
class TestController : public PresetBrowserController
{
public:
    using PresetBrowserController::mActiveFilters;
    using PresetBrowserController::mCharacteristicsFilter;
    using PresetBrowserController::mDesignersFilter;
    using PresetBrowserController::mPacksFilter;
    using PresetBrowserController::mSubtypesFilter;
    using PresetBrowserController::mTypesFilter;
    using PresetBrowserController::mVariationsFilter;
    using PresetBrowserController::PresetBrowserController;
    // Replaces the real refresh of the preset list with a counter, so a test can check whether a
    // selection asked for one.
    void RefreshPresetList(bool, bool) override { ++mRefreshes; }
    int mRefreshes = 0;
};

// Each test gets a controller over its own database, limited to the folder name "KYV V", with the
// rows of instrument 25 in place before the filters are initialised.
class FilterTest : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        mController = std::make_unique<TestController>(File().string(), nullptr, std::vector<std::string>{"KYV V"});
        // Stops the set-up here, because Model() below dereferences the pointer without a check.
        ASSERT_NE(mController->GetUsableModel(), nullptr);
        Model().AddInstrumentsAndVariations({25});
        mController->InitFilterControllers();
    }
    void TearDown() override
    {
        // The controller works on the database of the base fixture, so it goes first.
        mController.reset();
        PresetDbTest::TearDown();
    }
    // Valid only while mController is set; a test that resets the controller to run the tool must
    // be done with the model by then.
    PresetBrowserModel& Model() { return *mController->GetModel(); }
    // Takes the preset's name first and the bank second, the reverse of PresetDataId's order. It
    // writes database rows only and creates no file at the path. The result is the preset's key,
    // which callers check to be above 0.
    int Add(const std::string& inName, const std::string& inPack, const std::string& inType,
            const std::string& inDesigner = "Ann", const std::string& inSubtype = {})
    {
        PresetDataId id(inPack, inName, inType, inDesigner);
        id.mInstrumentId = 25;
        id.mVariation = 0;
        id.mSubtype = inSubtype;
        const fs::path file = mFolder / "KYV V" / "User" / inPack / inName;
        return Model().AddOrUpdatePreset(id, file.string(), 1);
    }
    // Presets added through Add show up in the filters' entries after this call, so tests add
    // first and refresh next.
    void Refresh() { mController->UpdateSmartFilledControllers(false, true); }
    // Joins the selected names with OR and drops the joins. Characteristics need those joins as
    // well, so their test calls BuildCondition itself.
    static std::string Condition(SmartFilledController& inFilter)
    {
        std::string condition;
        std::string joins;
        inFilter.BuildCondition(" OR ", condition, joins);
        return condition;
    }
    std::unique_ptr<TestController> mController;
};

TEST_F(FilterTest, BankConditionUsesTheKeysOfTheSelectedNames)
{
    // Keys 1, 2 go to other banks so that A and B get 3 and 7.
    for (const char* bank : {"x1", "x2", "A", "x4", "x5", "x6", "B"})
        Model().GetOrAddPack(bank, false);
    // The eighth bank, hence key 8 below. Its apostrophe would end an SQL string early if the name
    // went into the key lookup unescaped.
    Model().GetOrAddPack("O'Neil", false);
    auto& packs = mController->mPacksFilter;
    struct Case
    {
        std::vector<std::string> mSelected;
        std::string mCondition;
    };
    // A name without a key drops out of the condition: "A" with "nowhere" leaves (pack=3). When no
    // key is left the condition is empty, without even the brackets.
    const Case cases[] = {
        {{"A", "B"}, "(pack=3 OR pack=7)"}, {{""}, ""},        {{"O'Neil"}, "(pack=8)"},
        {{"A", "nowhere"}, "(pack=3)"},     {{"nowhere"}, ""}, {{}, ""},
    };
    for (const Case& test : cases)
    {
        // Passing true as the second argument of the toggle adds to the selection, so names of the
        // previous case would otherwise carry over.
        packs.ClearSelection(false);
        for (const std::string& name : test.mSelected)
            packs.ToggleSelectedName(name, true, false);
        EXPECT_EQ(Condition(packs), test.mCondition) << test.mSelected.size();
    }
}

TEST_F(FilterTest, BankFiltersReachTheBrowsersBankOperations)
{
    Add("p1", "Mine", "Keys");
    Add("p2", "Yours", "Bass");
    // Both bank lists of the browser offer the browser controller's bank menu.
    for (const char* name : {"Packs", "BrowserBanks"})
    {
        SCOPED_TRACE(name);
        Vorlake::JuceVorlakeLib::IPresetBrowserBanks* banks =
            mController->GetFilterByName(name)->mPresetBrowserController;
        // A null pointer has to end the test here, because the next line calls through it.
        ASSERT_EQ(banks, static_cast<Vorlake::JuceVorlakeLib::IPresetBrowserBanks*>(mController.get()));
        EXPECT_EQ(banks->GetBankNames(true), (std::vector<std::string>{"Mine", "Yours"}));
    }
    // A filter of another owner has none.
    SmartFilledController alone;
    // The null owner is what leaves the bank operations unset.
    alone.Init(FilterCategory{}, nullptr);
    EXPECT_EQ(alone.mPresetBrowserController, nullptr);
}

// The home page shows no bank filter while the factory bank is the only
// bank, not even for one fill; the browser's lists do show it.
TEST_F(FilterTest, AHomeListWithOnlyTheFactoryBankShowsNoBank)
{
    Add("p1", "Factory", "Keys");
    Refresh();
    auto& packs = mController->mPacksFilter;
    ASSERT_EQ(packs.GetEntries(), (std::vector<std::string>{"Factory"}));
    FakeList home(&packs);
    packs.SetMainWidget(&home);
    // Setting the main widget fills it at once. That one fill must already be empty, so the
    // factory bank does not flash up before a later correction.
    EXPECT_EQ(home.mFills, 1);
    EXPECT_TRUE(home.mShown.empty());
    FakeList browser(&packs);
    // Added as an ordinary widget, this list is not subject to the main widget's rule, though both
    // belong to the same filter.
    packs.AddWidget(&browser);
    packs.RefreshWidgets();
    EXPECT_EQ(browser.mShown, (std::vector<std::string>{"Factory"}));
    EXPECT_TRUE(home.mShown.empty());

    Add("p2", "Mine", "Bass");
    Refresh();
    packs.RefreshWidgets();
    // With a second bank the main widget shows both, the factory bank last, which is not
    // alphabetical order.
    EXPECT_EQ(home.mShown, (std::vector<std::string>{"Mine", "Factory"}));
    // Both lists are locals while the filter lives on until TearDown, so they are unhooked before
    // they go out of scope.
    packs.SetMainWidget(nullptr);
    EXPECT_EQ(packs.GetMainWidget(), nullptr);
    packs.RemoveWidget(&browser);
}

TEST_F(FilterTest, EntriesInCategoryOrder)
{
    Add("p1", "Bank", "Keys", "Zed");
    Add("p2", "bank2", "Bass", "ann");
    Add("p3", "Other", "Keys", "Bob");
    // The row goes straight into the table and no preset uses the type.
    mController->GetModel()->GetDatabase().execute("INSERT INTO Types_V2 (name) VALUES ('Synth')");
    Refresh();
    // The fixed type order; a name outside it is dropped.
    EXPECT_EQ(mController->mTypesFilter.GetEntries(), (std::vector<std::string>{"Bass", "Keys"}));
    // The artists' case-insensitive order with "All" in front.
    auto& designers = mController->mDesignersFilter;
    // Zed, ann and Bob have one preset each, far below the fifteen a designer needs to be listed.
    EXPECT_TRUE(designers.GetEntries().empty()) << "designers with few presets are not listed";

    SmartFilledController sorted;
    FilterCategory category;
    category.sorted = true;
    sorted.Init(category, nullptr);
    sorted.SetAllEntry(true, false);
    // Asking twice must not give a second "All", as the single entry after the refresh shows.
    sorted.SetAllEntry(true, false);
    std::vector<std::string> names = {"Brass", "bass", "Acid", "b"};
    sorted.SortEntries(names);
    // A case-sensitive sort would put "Brass" before "b"; here case is ignored and "b" comes first
    // as the shorter prefix of "bass".
    EXPECT_EQ(names, (std::vector<std::string>{"Acid", "b", "bass", "Brass"}));
    // The filter has no owner to get names from, so "All" is the only entry left.
    sorted.RefreshEntries("", false);
    EXPECT_EQ(sorted.GetEntries(), (std::vector<std::string>{"All"}));
    EXPECT_TRUE(sorted.IsMatching("All"));
    sorted.SetAllEntry(false, false);
    EXPECT_TRUE(sorted.GetEntries().empty());
}

TEST_F(FilterTest, SortedCategoryWithAllOverTheFile)
{
    Add("p1", "Bank", "Keys");
    Model().GetDatabase().execute("INSERT INTO Artists (name) VALUES ('Brass'), ('bass'), ('Cello')");
    // No WHERE is needed while p1 is the only preset; the later updates pick their preset by name.
    // The numbers rely on Brass, bass and Cello having got the keys 1, 2 and 3 in order of
    // insertion.
    Model().GetDatabase().execute("UPDATE Preset_Id SET artist = 1");
    Add("p2", "Bank", "Keys");
    Model().GetDatabase().execute("UPDATE Preset_Id SET artist = 2 WHERE name = 'p2'");
    Add("p3", "Bank", "Keys");
    Model().GetDatabase().execute("UPDATE Preset_Id SET artist = 3 WHERE name = 'p3'");
    auto* artists = mController->GetFilterByName("Artists");
    artists->SetAllEntry(true, false);
    Refresh();
    // Key order would be Brass, bass, Cello. The expected order has bass first, so it comes from
    // the names, with "All" kept out of the sorting.
    EXPECT_EQ(artists->GetEntries(), (std::vector<std::string>{"All", "bass", "Brass", "Cello"}));
}

TEST_F(FilterTest, DesignersNeedFifteenPresets)
{
    for (int i = 0; i < 15; ++i)
        Add("a" + std::to_string(i), "Bank", "Keys", "Fifteen");
    // One preset short of the limit, so Fourteen must be missing while Fifteen is just listed.
    for (int i = 0; i < 14; ++i)
        Add("b" + std::to_string(i), "Bank", "Keys", "Fourteen");
    for (int i = 0; i < 20; ++i)
        Add("c" + std::to_string(i), "Bank", "Keys", "Twenty");
    Refresh();
    // Twenty comes first although it was added last and sorts after Fifteen by name: the larger
    // number of presets leads.
    EXPECT_EQ(mController->mDesignersFilter.GetEntries(), (std::vector<std::string>{"Twenty", "Fifteen"}));
}

TEST_F(FilterTest, SelectionRules)
{
    Add("p1", "Bank", "Keys", "Ann", "Classic EP");
    Add("p2", "Bank", "Bass", "Ann");
    Refresh();
    auto& types = mController->mTypesFilter;
    auto& subtypes = mController->mSubtypesFilter;
    // Exclusive toggles replace, a second toggle deselects.
    types.ToggleSelectedName("Keys", false, false);
    types.ToggleSelectedName("Bass", false, false);
    EXPECT_EQ(types.GetSelectedNames(), (std::vector<std::string>{"Bass"}));
    types.ToggleSelectedName("Bass", false, false);
    EXPECT_TRUE(types.GetSelectedNames().empty());
    // An exclusive type selection clears the subtypes and focuses their first.
    subtypes.ToggleSelectedName("Classic EP", true, false);
    // Moves the focus away from 0, so that the reset checked below can be seen.
    subtypes.SetFocusedIndex(3, 0.f);
    // The only toggle so far with true as its last argument, which is why exactly one refresh is
    // counted.
    types.ToggleSelectedName("Keys", false, true);
    EXPECT_TRUE(subtypes.GetSelectedNames().empty());
    EXPECT_EQ(subtypes.GetFocusedIndex(), 0);
    EXPECT_EQ(mController->mRefreshes, 1);
    // Characteristics are multi-select: every toggle adds.
    auto& styles = mController->mCharacteristicsFilter;
    styles.ToggleSelectedName("Warm", false, false);
    styles.ToggleSelectedName("Dark", false, false);
    // The names come back in alphabetical order, not in the order they were toggled.
    EXPECT_EQ(styles.GetSelectedNames(), (std::vector<std::string>{"Dark", "Warm"}));
    // "All" among the names clears a category that has it.
    auto* artists = mController->GetFilterByName("Artists");
    artists->SetAllEntry(true, false);
    // "All" wins over the other names: "x" is not kept either, and the empty selection stands for
    // no restriction.
    artists->SetSelectedNames({"x", "All"});
    EXPECT_TRUE(artists->GetSelectedNames().empty());
}

TEST_F(FilterTest, TypesConditionCarriesSubtypes)
{
    Add("p1", "Bank", "Bass", "Ann");
    Add("p2", "Bank", "Keys", "Ann", "Classic EP");
    Add("p3", "Bank", "Keys", "Ann", "Clavinet");
    Refresh();
    auto& types = mController->mTypesFilter;
    auto& subtypes = mController->mSubtypesFilter;
    // Keys are looked up rather than written out, so the expected conditions do not depend on the
    // order in which types and subtypes were stored.
    const std::string bass = Model().GetTypeKey("Bass");
    const std::string keys = Model().GetTypeKey("Keys");
    const std::string ep = Model().GetSubtypeKey("Classic EP", "Keys");
    EXPECT_EQ(subtypes.GetSubtypesOfType("Keys"), (std::vector<std::string>{"Classic EP", "Clavinet"}));
    types.ToggleSelectedName("Bass", true, false);
    types.ToggleSelectedName("Keys", true, false);
    EXPECT_EQ(Condition(types), "(type_v2=" + bass + " OR type_v2=" + keys + ")");
    subtypes.ToggleSelectedName("Classic EP", true, false);
    // Keys now has a selected subtype, so its own term gives way to the subtype's. If type_v2 for
    // Keys stayed in the OR, the Clavinet preset would still match. Bass has no selected subtype
    // and keeps its type term.
    EXPECT_EQ(Condition(types), "(type_v2=" + bass + " OR subtype_v2=" + ep + ")");
    // The subtypes list shows the subtypes of the selected types (Bass's
    // presets have the empty subtype, which the list shows disabled).
    FakeList list(&subtypes);
    subtypes.AddWidget(&list);
    subtypes.RefreshWidgets();
    EXPECT_EQ(list.mShown, (std::vector<std::string>{"", "Classic EP", "Clavinet"}));
    EXPECT_FALSE(subtypes.IsEntryEnabled("", subtypes.mEmptyNamesEnabled));
    // A second row for one type takes the first one's place.
    FakeList first;
    FakeList second;
    subtypes.AddTypeWidget("Keys", &first);
    subtypes.AddTypeWidget("Keys", &second);
    // The replaced row is told to leave its parent, and one entry per type remains.
    EXPECT_TRUE(first.mRemoved);
    EXPECT_EQ(subtypes.GetTypeWidgets().size(), 1u);
    subtypes.SetAllEntry(true, true);
    // "All" heads the list of a single type, while the search over the flat list does not find it.
    EXPECT_EQ(subtypes.GetSubtypesOfType("Keys").front(), "All");
    EXPECT_EQ(subtypes.IndexOf("All"), -1) << "All stays out of the flat list";
}

TEST_F(FilterTest, InstrumentsMultiAndCharacteristicsConditions)
{
    auto& variations = mController->mVariationsFilter;
    variations.ToggleSelectedName("Multi", true, false);
    // Multi on its own is no key lookup: the condition compares the variation's name and also asks
    // for a first instrument part that is not 0.
    EXPECT_EQ(Condition(variations).find("(v.name='"), 0u);
    EXPECT_NE(Condition(variations).find("instrument_key_part1 != 0"), std::string::npos);
    variations.ToggleSelectedName("Other", true, false);
    EXPECT_EQ(Condition(variations), "") << "Multi with another name: the key lookup, no keys";

    auto& styles = mController->mCharacteristicsFilter;
    styles.ToggleSelectedName("Rock 'n' Roll", true, false);
    styles.ToggleSelectedName("Dark", true, false);
    std::string condition;
    std::string joins;
    // The condition refers to the alias c0, which exists only through the text returned in joins,
    // so the two must go into a query together.
    styles.BuildCondition(" AND ", condition, joins);
    // Names are listed alphabetically, and the apostrophes in Rock 'n' Roll are doubled to stay
    // inside the SQL string.
    EXPECT_EQ(condition, "c0.name IN ( 'Dark' , 'Rock ''n'' Roll' )");
    EXPECT_NE(joins.find("JOIN Characteristics c0"), std::string::npos);
    // This filter answers 0 for an unknown name, whereas the subtypes filter gives -1, so the
    // result cannot be used to test whether a name exists.
    EXPECT_EQ(styles.IndexOf("missing"), 0);
}

// The characteristics lists keep the names they show when no preset of the
// library carries a characteristic any more: the Styles list keeps "Warm"
// once the only preset carrying it is gone.
TEST_F(FilterTest, CharacteristicsListsKeepTheirNamesWhenNoneRemain)
{
    PresetDataId warm("A", "Warm One", "Keys", "Ann");
    warm.mInstrumentId = 25;
    warm.mVariation = 0;
    warm.mCharacteristics["Styles"] = {"Warm"};
    warm.mCharacteristics["Genres"] = {"Ambient"};
    const auto key = mController->AddPresetToDatabase(warm, mFolder / "KYV V" / "User" / "A" / "Warm One", 1, false);
    ASSERT_GT(key, 0);
    // This preset carries no characteristic, so after the deletion below the library is not empty
    // but simply has no style left.
    ASSERT_GT(Add("Plain One", "B", "Keys"), 0);
    Refresh();
    auto& characteristics = mController->mCharacteristicsFilter;
    FakeList styles;
    // The widget is registered under the category name with its prefix, while GetNamesOfType takes
    // the bare "Styles". It is filled on being added, without a further refresh.
    characteristics.AddTypeWidget("Characteristics Styles", &styles);
    ASSERT_EQ(styles.mShown, std::vector<std::string>{"Warm"});

    Model().DeletePresetRows(static_cast<int>(key), true);
    Refresh();
    EXPECT_TRUE(characteristics.GetNamesOfType("Styles").empty()) << "no preset carries a style";
    // The filter itself knows no style any more, yet the row keeps the names of its last fill.
    EXPECT_EQ(styles.mShown, std::vector<std::string>{"Warm"});
}

// A browser of every instrument lists the instruments of its presets, but
// never one that a newer generation has replaced: exactly the catalogue's
// eleven older generations stay out.
TEST_F(FilterTest, TheInstrumentsListLeavesOutExactlyTheOlderGenerations)
{
    // An empty list of names takes in every instrument. The new controller is built before the one
    // from SetUp is destroyed, and its filters have to be initialised again.
    mController = std::make_unique<TestController>(File().string(), nullptr, std::vector<std::string>{});
    mController->InitFilterControllers();
    const std::set<std::uint32_t> older = {1, 3, 4, 6, 7, 8, 9, 16, 17, 18, 28};
    std::set<std::uint32_t> instruments;
    // Instrument 14 lists its variations' names instead of its own.
    for (std::uint32_t key = 1; key <= 40; ++key)
        if (key != 14)
            instruments.insert(key);
    Model().AddInstrumentsAndVariations(instruments);
    std::vector<std::string> expected;
    // The 39 keys from 1 to 40 without 14 each get one preset, so every instrument has a reason to
    // be listed. Taking off the eleven older ones leaves 28 expected names.
    for (const std::uint32_t key : instruments)
    {
        PresetDataId id("Bank", "Preset " + std::to_string(key), "Keys", "Ann");
        id.mInstrumentId = static_cast<std::int32_t>(key);
        id.mVariation = 0;
        const fs::path file = mFolder / "All" / "User" / "Bank" / id.mName;
        ASSERT_GT(Model().AddOrUpdatePreset(id, file.string(), 1), 0) << key;
        if (!older.contains(key))
            expected.push_back(Vorlake::JuceVorlakeLib::InstrumentCatalog::GetDisplayName(key));
    }
    Refresh();
    std::vector<std::string> shown = mController->mVariationsFilter.GetEntries();
    // Both sides are sorted because this test is about which names are listed, not their order.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
}

TEST_F(FilterTest, NextIndexOverDisabledEntries)
{
    SmartFilledController filter;
    FilterCategory category;
    category.sorted = false;
    filter.Init(category, nullptr);
    filter.SetEntries({"a", "b", "c", "d", "e"});
    filter.SetMatchingNames({"a", "b", "c"});
    struct Case
    {
        int mIndex;
        int mStep;
        // With the clamp, a step of 5 from index 0 arrives at 1 although all five entries are
        // enabled.
        bool mClamp;
        bool mWrap;
        std::set<std::string> mMatching;
        int mExpected;
    };
    // Entries a to e have the indices 0 to 4. From 2 with d and e disabled, the walk finds nothing
    // and stays at 2; with wrapping it goes on to 0. If c is disabled as well, there is no enabled
    // start to stay on and the walk ends at 4.
    const Case cases[] = {
        {2, 1, false, false, {"a", "b", "c"}, 2},
        {2, 1, false, true, {"a", "b", "c"}, 0},
        {2, 1, false, false, {"a", "b"}, 4},
        {0, 5, true, false, {"a", "b", "c", "d", "e"}, 1},
        {0, 0, false, false, {"a"}, 0},
        // Nothing enabled: the walk ends, wrapping or not.
        {1, 1, false, true, {}, 1},
        {1, -1, false, true, {}, 1},
        {1, 3, false, true, {}, 4},
    };
    for (const Case& test : cases)
    {
        filter.SetMatchingNames(test.mMatching);
        // Wrapping is a setting of the filter and would last into the next case, so it is set anew
        // each time; the clamp is passed per call.
        filter.mWrapNavigation = test.mWrap;
        EXPECT_EQ(filter.GetNextIndex(test.mIndex, test.mStep, test.mClamp), test.mExpected)
            << test.mIndex << " " << test.mStep << (test.mWrap ? " wrap" : "");
    }
}

TEST_F(FilterTest, ActiveFilterChips)
{
    Add("p1", "Bank", "Keys", "Ann", "Other");
    Add("p2", "Bank", "Bass", "Ann");
    Refresh();
    auto& types = mController->mTypesFilter;
    auto& subtypes = mController->mSubtypesFilter;
    FakeList typesList(&types);
    FakeList subtypesRow(&subtypes);
    // Has no controller: it only records the names of the chips.
    FakeList chipRow;
    types.AddWidget(&typesList);
    subtypes.AddTypeWidget("Keys", &subtypesRow);
    ActiveFiltersModel& chips = mController->mActiveFilters;
    chips.SetComponent(&chipRow);

    types.ToggleSelectedName("Keys", false, false);
    types.ToggleSelectedName("Bass", true, false);
    // Chips keep the order of selection, so Keys stands before Bass although the types list has
    // them the other way round.
    EXPECT_EQ(chipRow.mShown, (std::vector<std::string>{"Keys", "Bass"}));
    types.ToggleSelectedName("Keys", true, false);
    EXPECT_EQ(chipRow.mShown, (std::vector<std::string>{"Bass"}));

    // A type and a subtype of one name are two chips.
    typesList.mExtra = {"Other"};
    // "Other" is no entry of the types filter; the list's extra name makes it known there, so that
    // it can get a chip.
    types.ToggleSelectedName("Other", true, false);
    subtypes.ToggleSelectedName("Other", true, false);
    EXPECT_EQ(chipRow.mShown, (std::vector<std::string>{"Bass", "Other", "Other"}));
    // A chip with the same category and name is already there, so adding it is refused.
    EXPECT_FALSE(chips.Add(ActiveFiltersModel::MakeChip(SearchFilters::FilterTypes, "Bass", mController.get())));

    // Removing a chip deselects its name.
    chips.Remove(0, true);
    // Index 0 was Bass. Removing the chip has to reach back into the filter, or the list would
    // still be restricted by a name no chip shows.
    EXPECT_FALSE(types.IsSelected("Bass"));
    EXPECT_EQ(chipRow.mShown, (std::vector<std::string>{"Other", "Other"}));

    // A chip of a category without a callback changes nothing.
    FakeList stray(&types);
    stray.mExtra = {"Other", "Stray"};
    types.ToggleSelectedName("Stray", true, false);
    // Taken after "Stray" was selected, so any difference later can come only from the
    // UpdateCategory call.
    const auto chipsBefore = chips.GetNames();
    chips.UpdateCategory(&stray, static_cast<SearchFilters::FiltersCategories>(5));
    EXPECT_EQ(chips.GetNames(), chipsBefore);
    // Making a chip for such a value throws, while updating a category without a callback is
    // silently ignored.
    EXPECT_THROW(ActiveFiltersModel::MakeChip(static_cast<SearchFilters::FiltersCategories>(6), "x", nullptr),
                 std::runtime_error);

    // The last chip removed leaves an empty row.
    types.ClearSelection(false);
    // Each category holds its own "Other", so both must be cleared before the update can leave the
    // row empty.
    subtypes.ClearSelection(false);
    chips.Update();
    EXPECT_TRUE(chipRow.mShown.empty());
}

TEST_F(FilterTest, ToolPrintsEntriesAndConditions)
{
    // The same bank order as in the condition test gives A, B and O'Neil the keys 3, 7 and 8
    // again. The presets added below go into the existing banks A and B and leave those keys
    // alone.
    for (const char* bank : {"x1", "x2", "A", "x4", "x5", "x6", "B"})
        Model().GetOrAddPack(bank, false);
    Model().GetOrAddPack("O'Neil", false);
    Add("p1", "A", "Keys");
    Add("p2", "B", "Bass");
    // The controller is closed before the tool opens the file, and Model() may not be used from
    // here on.
    mController.reset();
    const std::string db = File().string();
    RunResult result =
        RunTool(mFolder, {"filter", db, "--category", "Packs", "--select", "A,B", "--dump", "condition"});
    EXPECT_EQ(result.mExitCode, 0) << result.mErr;
    EXPECT_EQ(result.mOut, "(pack=3 OR pack=7)\n");
    // An empty selection is no error: the tool succeeds and prints nothing, not even a blank line.
    result = RunTool(mFolder, {"filter", db, "--category", "Packs", "--select", "", "--dump", "condition"});
    EXPECT_EQ(result.mExitCode, 0) << result.mErr;
    EXPECT_EQ(result.mOut, "");
    result = RunTool(mFolder,
                     {"--verbose", "filter", db, "--category", "Packs", "--select", "O'Neil", "--dump", "condition"});
    // The SQL of the key lookup goes to the error stream with the apostrophe doubled, so standard
    // output still holds the bare condition.
    EXPECT_NE(result.mErr.find("IN('O''Neil')"), std::string::npos) << result.mErr;
    EXPECT_EQ(result.mOut, "(pack=8)\n");
    result = RunTool(mFolder, {"filter", db, "--category", "Types", "--dump", "entries"});
    EXPECT_EQ(result.mOut, "Bass\nKeys\n");
    result = RunTool(mFolder, {"filter", db, "--category", "Nowhere"});
    // An unknown category has exit code 2.
    EXPECT_EQ(result.mExitCode, 2);
}

} // namespace
