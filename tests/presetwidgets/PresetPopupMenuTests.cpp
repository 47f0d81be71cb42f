// The preset popup menu: its banks and types menus over an in-memory preset
// list, the item ids and what they map to, the choice from the injected
// provider, and the layouts of the types menu.
#include "PresetWidgetsSupport.h"

#include "Preset/PresetPopupMenu.h"

namespace presetwidgets
{
namespace
{

// Shared setup for the tests below: most of them build a menu on mManager, fill it with
// ShowPopupMenu and compare either its flattened lines or its mItems. Fields that shape the menu,
// such as mShowFilterMenu or mTypeOrder, are set before the show, since that call builds the
// items.
class PresetPopupMenuTest : public PresetWidgetTest
{
protected:
    // The current preset "Current" is not among the four listed ones, so a tick on an item has to
    // come from what the test itself selects. The types are spread unevenly on purpose: Alpha
    // holds Bass and Keys, beta only Keys, Mine only Bass, and a pack shows no submenu for a type
    // it lacks.
    PresetPopupMenuTest()
    {
        mManager.GetCurrentPresetForEdit().mId = Preset("Current", "Alpha", "Bass");
        mQueries.mPresets = {Preset("Deep", "Alpha", "Bass"), Preset("Shine", "Alpha", "Keys"),
                             Preset("Soft", "beta", "Keys"), Preset("Mine 1", "Mine", "Bass", false)};
    }
    // Returns one string per menu line: two spaces of indent per submenu level, then the text, "
    // [x]" if the line is ticked and " #n" if it carries an item id.
    std::vector<std::string> Texts(const PresetPopupMenu& inMenu)
    {
        std::vector<std::string> texts;
        CollectMenu(inMenu.GetLastMenu(), texts);
        return texts;
    }
};

TEST_F(PresetPopupMenuTest, BanksMenuListsFactoryThenUserBanksWithIdsMatchingTheItemList)
{
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
    menu.mSelectedPreset = Preset("Soft", "beta", "Keys");
    // With false as the second argument the menu is built but no choice is taken, and -1 says so.
    // A dismissed choice returns 0 instead.
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false), -1);
    // The results of the browser are empty here, so no "Filter" submenu.
    const std::vector<std::string> expected = {
        "All Packs",
        "  All Presets [x]",
        "    Deep #1",
        "    Shine #2",
        "    Soft [x] #3",
        "    Mine 1 #4",
        "  Bass",
        "    Deep #5",
        "    Mine 1 #6",
        "  Keys",
        "    Shine #7",
        "    Soft [x] #8",
        "Alpha",
        "  All Presets [x]",
        "    Deep #9",
        "    Shine #10",
        "  Bass",
        "    Deep #11",
        "  Keys",
        "    Shine #12",
        "beta [x]",
        "  All Presets [x]",
        "    Soft [x] #13",
        "  Keys",
        "    Soft [x] #14",
        "Mine",
        "  All Presets [x]",
        "    Mine 1 #15",
        "  Bass",
        "    Mine 1 #16",
    };
    // A preset gets a fresh id at each place it appears. The four presets take 4 ids under All
    // Presets and 4 under their types, then Alpha takes 4, beta 2 and Mine 2, which makes 16.
    EXPECT_EQ(Texts(menu), expected);
    // Asserted, not just expected, because the checks after it index up to mItems[14].
    ASSERT_EQ(menu.mItems.size(), 16u);
    for (std::size_t i = 0; i < menu.mItems.size(); ++i)
        EXPECT_EQ(menu.mItems[i].mPart, 0) << i;
    // Ids start at 1 and mItems at 0, so item #15 is mItems[14] and #13 is mItems[12].
    EXPECT_EQ(menu.mItems[14].mPreset.mName, "Mine 1");
    EXPECT_EQ(menu.mItems[12].mPreset.mPack, "beta");
}

TEST_F(PresetPopupMenuTest, ProviderChoiceSelectsTheItemAndBadOrDismissedChoicesKeepTheSelection)
{
    MenuAnswers answers;
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
    // Id 2 is the second line under All Presets, hence Shine, stored in mItems[1].
    answers.mAnswer = 2;
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, true), 2);
    EXPECT_EQ(menu.mSelectedPreset.mName, "Shine");
    EXPECT_EQ(menu.mSelectedPart, 0);
    EXPECT_EQ(answers.mShown, 1);

    // Zero can't be an item, as ids start at 1, so it stands for a dismissed menu. Shine stays
    // selected from the show before.
    answers.mAnswer = 0;
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, true), 0);
    EXPECT_EQ(menu.mSelectedPreset.mName, "Shine");

    // An id past the last item is logged and turned into 0, so a caller never gets 999 back as if
    // it were a valid choice.
    answers.mAnswer = 999;
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, true), 0);
    EXPECT_EQ(menu.mSelectedPreset.mName, "Shine");
    EXPECT_NE(mLog.Find("could not find the preset from index 999"), "");
}

TEST_F(PresetPopupMenuTest, EmptyNamesTakeAnIdAndHiddenPresetsNone)
{
    // The hidden preset differs from the others by its non-zero mPlaylistPreset.
    PresetDataId hidden = Preset("Hidden", "Alpha", "Bass");
    hidden.mPlaylistPreset = 1;
    mQueries.mPresets = {Preset("A", "Alpha", "Bass"), Preset("", "Alpha", "Bass"), hidden,
                         Preset("B", "Alpha", "Bass")};
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
    menu.mShowFilterMenu = false;
    menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, false);
    const std::vector<std::string> texts = Texts(menu);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "All Presets [x]");
    EXPECT_EQ(texts[1], "  A #1");
    // B has id 3: the unnamed preset used up 2 without a visible line, while the hidden one was
    // skipped before numbering. The count of 3 below therefore includes the unnamed preset.
    EXPECT_EQ(texts[2], "  B #3");
    EXPECT_EQ(menu.mAllPresetsItemCount, 3);
    EXPECT_EQ(menu.mFilterItemCount, 0);
}

TEST_F(PresetPopupMenuTest, QueryInstrumentAndModeFollowTheCurrentPreset)
{
    struct Case
    {
        std::int32_t mCurrent;
        std::int32_t mInstrument;
        int mMode;
    };
    // A current instrument of 0 falls back to 105, and other values are queried as they are. Only
    // 26 changes the mode to 1.
    for (const Case& c : {Case{0, 105, 2}, Case{26, 26, 1}, Case{25, 25, 2}})
    {
        mManager.GetCurrentPresetForEdit().mId.mInstrumentId = c.mCurrent;
        PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
        menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false);
        EXPECT_EQ(menu.mQueryInstrumentId, c.mInstrument) << c.mCurrent;
        EXPECT_EQ(menu.mQueryMode, c.mMode) << c.mCurrent;
    }
    // Inside a container the edited part's instrument decides.
    PresetData& current = mManager.GetCurrentPresetForEdit();
    current.mId.mInstrumentId = 60;
    current.mSlotIds = {Preset("P1", "Alpha", "Bass", true, 26), Preset("P2", "Alpha", "Bass", true, 25)};
    // Parts count from 1 here, so part 2 is the second slot, P2. The two slots have different
    // instruments, and neither is 60, so the result shows which one was used.
    mManager.SetEditedPart(2);
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
    menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false);
    EXPECT_EQ(menu.mQueryInstrumentId, 25);
}

TEST_F(PresetPopupMenuTest, MultiPresetsInSingleModeAreSplitIntoPartsOrLeftOut)
{
    mManager.GetCurrentPresetForEdit().mId.mInstrumentId = 60;
    PresetDataId multi = Preset("Duo", "Alpha", "Keys", true, 60);
    multi.mMode = PresetDataId::eMode_Multi;
    mQueries.mPresets = {multi, Preset("Solo", "Alpha", "Keys", true, 60)};
    mQueries.mResults = {Preset("Found", "Alpha", "Keys", true, 60)};

    // With false as the last argument the multi preset is dropped before numbering, so Solo takes
    // id 1. Index 0 is the All Presets line.
    PresetPopupMenu hiding(&mManager, PresetPopupMenu::kLoadSingle, false);
    hiding.ShowPopupMenu(PresetPopupMenu::kTypesMenu, false);
    EXPECT_EQ(Texts(hiding)[1], "  Solo #1");

    PresetPopupMenu splitting(&mManager, PresetPopupMenu::kLoadSingle, true);
    splitting.ShowPopupMenu(PresetPopupMenu::kTypesMenu, false);
    const std::vector<std::string> texts = Texts(splitting);
    ASSERT_GE(texts.size(), 7u);
    // Split up, Duo is only a submenu title without an id; its parts take ids 1 and 2 and Solo
    // moves on to 3.
    EXPECT_EQ(texts[1], "  Duo");
    EXPECT_EQ(texts[2], "    Part 0 #1");
    EXPECT_EQ(texts[3], "    Part 1 #2");
    EXPECT_EQ(texts[4], "  Solo #3");
    EXPECT_EQ(texts[5], "Filter");
    // Numbering runs on from All Presets into the Filter submenu, so Found is #4 and mItems[3].
    EXPECT_EQ(texts[6], "  Found #4");
    EXPECT_EQ(splitting.mItems[0].mPart, 0);
    EXPECT_EQ(splitting.mItems[1].mPart, 1);
    // A part of -1 marks a preset that is not loaded from one particular part, unlike the 0 and 1
    // of the split entries.
    EXPECT_EQ(splitting.mItems[3].mPart, -1);
    EXPECT_EQ(splitting.mFilterItemCount, 1);
}

TEST_F(PresetPopupMenuTest, TypeOrderPutsItsTypesFirstAndKeepOrderDecidesSorting)
{
    mQueries.mPresets = {Preset("b", "Alpha", "Bass"), Preset("w", "Alpha", "Brass"), Preset("k", "Alpha", "Keys")};
    // Brass gets no subtype, so its type name serves as the label.
    for (PresetDataId& id : mQueries.mPresets)
        id.mSubtype = id.mType == "Keys" ? "Lofi Keys" : id.mType == "Bass" ? "Sub Bass" : "";
    struct Case
    {
        bool mKeepOrder;
        std::vector<std::string> mLabels;
    };
    // Kept order follows mTypeOrder, with the unlisted Brass last. Otherwise the shown labels are
    // sorted, not the types: by type, Bass would come before Brass, yet "Sub Bass" ends up last.
    for (const Case& c :
         {Case{true, {"Lofi Keys", "Sub Bass", "Brass"}}, Case{false, {"Brass", "Lofi Keys", "Sub Bass"}}})
    {
        PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
        menu.mShowFilterMenu = false;
        menu.mTypeOrder = {"Keys", "Bass"};
        menu.SetTypesMenuLayout(false, "", c.mKeepOrder);
        menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, false);
        std::vector<std::string> labels;
        // Calling rfind with position 0 only tests the start of the text, so this keeps top-level
        // lines and drops the indented ones.
        for (const std::string& text : Texts(menu))
            if (text.rfind("  ", 0) != 0 && text != "All Presets [x]")
                labels.push_back(text);
        EXPECT_EQ(labels, c.mLabels) << c.mKeepOrder;
    }
}

TEST_F(PresetPopupMenuTest, TaxonomyLayoutListsKnownSubtypesAndTicksTheOneSelected)
{
    PresetDataId sub = Preset("Low", "Alpha", "Bass");
    sub.mSubtype = "Sub Bass";
    mQueries.mPresets = {sub, Preset("Odd", "Alpha", "Unknown Type")};
    // A selected subtype is an active filter.
    mQueries.mSubtypes.SetSelectedNames({"Sub Bass"});
    mQueries.mActiveFilters = true;
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
    menu.mShowFilterMenu = false;
    menu.mSelectedPreset = sub;
    menu.SetTypesMenuLayout(true, "", false);
    menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, false);
    std::vector<std::string> entries;
    for (const std::string& text : Texts(menu))
        if (text.rfind("  ", 0) != 0)
            entries.push_back(text);
    // "Unknown Type" has no entry in this layout, though its preset is in the list. All Presets
    // loses the tick it has in the other tests because a filter is active.
    EXPECT_EQ(entries, (std::vector<std::string>{"All Presets", "Sub Bass [x]"}));
}

// Records the characteristics each preset query asks for.
class CharacteristicQueries : public PresetListQueries
{
public:
    using PresetListQueries::PresetListQueries;
    // Notes the request, then passes it on unchanged, so the menu is still filled with real
    // answers.
    std::vector<PresetDataId> GetPresetsByTypesAndPacks(int inMode, const std::string& inPack, int inPackKind,
                                                        const std::string& inType, std::int32_t inInstrumentId,
                                                        const std::string& inSubtype,
                                                        const std::vector<std::string>& inCharacteristics,
                                                        bool inFlag) override
    {
        // Names are joined in the order received, which lets a test check that order too. A call
        // without characteristics would leave an empty string in mAsked.
        std::string joined;
        for (const std::string& name : inCharacteristics)
            joined += (joined.empty() ? "" : ",") + name;
        mAsked.push_back(joined);
        return PresetListQueries::GetPresetsByTypesAndPacks(inMode, inPack, inPackKind, inType, inInstrumentId,
                                                            inSubtype, inCharacteristics, inFlag);
    }
    std::vector<std::string> mAsked;
};

TEST_F(PresetPopupMenuTest, CharacteristicGroupsWithOwnAndDefaultSubEntries)
{
    PresetDataId tagged = Preset("Tagged", "Alpha", "Keys");
    // The preset carries every characteristic that the layout text names.
    tagged.mCharacteristics["Characteristics"] = {"A", "B", "C", "D", "E"};
    CharacteristicQueries queries({tagged});
    mManager.SetPresetBrowserQueries(&queries);
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
    menu.mShowFilterMenu = false;
    // The semicolon separates the groups; what follows "[" in the first and "|" in the second
    // becomes a sub-entry.
    menu.SetTypesMenuLayout(false, "A+B[C;D|E", false);
    ASSERT_EQ(menu.mCharacteristicGroups.size(), 2u);
    EXPECT_EQ(menu.mCharacteristicGroups[0].mName, "A+B");
    EXPECT_EQ(menu.mCharacteristicGroups[0].mSubEntries, std::vector<std::string>{"C"});
    EXPECT_EQ(menu.mCharacteristicGroups[1].mName, "D");
    EXPECT_EQ(menu.mCharacteristicGroups[1].mSubEntries, std::vector<std::string>{"E"});

    menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, false);
    // Each group asks first for itself, then for its sub-entry combined with the group's own
    // names, the sub-entry leading: "A+B" gives "A,B" and then "C,A,B". The exact match also shows
    // that All Presets makes no such query.
    EXPECT_EQ(queries.mAsked, (std::vector<std::string>{"A,B", "C,A,B", "D", "E,D"}));
    std::vector<std::string> groups;
    for (const std::string& text : Texts(menu))
        if (text.rfind("  ", 0) != 0)
            groups.push_back(text);
    // The plus sign joins characteristics in the layout text but is shown as a space.
    EXPECT_EQ(groups, (std::vector<std::string>{"All Presets [x]", "A B", "D"}));
}

TEST_F(PresetPopupMenuTest, WithoutBrowserControllerTheShowThrows)
{
    mManager.SetPresetBrowserQueries(nullptr);
    // Building the menu without queries is allowed; only the show throws, and it does so whether
    // or not a choice is asked for.
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
    EXPECT_EQ(guitest::MessageOf([&] { menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, true); }),
              "The preset Browser Controller hasn't been created yet");
    // Nor without a manager at all.
    PresetPopupMenu orphan(nullptr, PresetPopupMenu::kLoadAll, true);
    EXPECT_EQ(guitest::MessageOf([&] { orphan.ShowPopupMenu(PresetPopupMenu::kTypesMenu, false); }),
              "The preset Browser Controller hasn't been created yet");
}

TEST_F(PresetPopupMenuTest, ManagerChangeClearsTheItems)
{
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kLoadAll, true);
    menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false);
    // Makes sure there were items to lose, or the check after the notification would prove
    // nothing.
    ASSERT_FALSE(menu.mItems.empty());
    mManager.NotifyPresetManagerChanged();
    EXPECT_TRUE(menu.mItems.empty());
}

} // namespace
} // namespace presetwidgets
