// The lists of the full-screen keyboard: the seven-line window kept in step
// by line messages, the filter screen, the playlists and the preset menu.
#include "OrvexFixture.h"

namespace hwtest
{
namespace
{

namespace OF = Vorlake::WrapperLib::OrvexFormat;
using List = OF::ListScreen<std::monostate>;

// Runs a list without a screen: the sender handed to it stores messages instead of sending them.
// The sender captures `this`, so an instance must stay where it was built. mSent is declared
// before mList, so it exists before the list can send and is destroyed after it.
class CapturedList
{
public:
    // The quiet adds leave mSent empty. The short list in FullRefreshAndItemsAddedWhileActive
    // depends on that: it expects nothing before the title that its first AddItem causes.
    explicit CapturedList(std::size_t inItems, const std::string& inTitle = "T")
        : mList(inTitle, [this](const ByteVec& inMessage) { mSent.push_back(inMessage); })
    {
        // An item's text holds its index, so a shape such as "+I7" tells which position was sent.
        for (std::size_t i = 0; i < inItems; ++i)
            mList.AddItemQuietly({"I" + std::to_string(i), {}, std::nullopt});
    }
    // Swapping with an empty vector also clears mSent, so a check sees just the messages sent
    // since the previous take.
    std::vector<ByteVec> Take()
    {
        std::vector<ByteVec> taken;
        taken.swap(mSent);
        return taken;
    }
    // "title", "+N" (appended item N), "-N" (prepended), "sel" with the
    // selection of each message ("@S").
    std::vector<std::string> TakeShapes()
    {
        std::vector<std::string> shapes;
        for (const ByteVec& message : Take())
        {
            std::string error;
            const std::vector<OF::DecodedField> fields = OF::DecodeFields(message.data(), message.size(), error);
            // The first byte is the message number. Both title numbers, 20 and 40, give the same
            // shape, so a test that cares about icons has to look at the byte itself.
            std::string shape = message[0] == 20 || message[0] == 40 ? "title" : "";
            std::string selection;
            for (const OF::DecodedField& field : fields)
            {
                // Field 0 is the text. Its decoded value is wrapped in one extra character on both
                // sides, which substr removes. A title already has its shape, so its own text is
                // left out.
                if (field.mNumber == 0 && shape.empty())
                    shape = (message[0] == 22 ? "-" : "+") + field.mValue.substr(1, field.mValue.size() - 2);
                // Field 3 is the selected index. It is kept apart from the shape until the end, so
                // the order of the fields does not matter.
                if (field.mNumber == 3)
                    selection = "@" + field.mValue;
            }
            // A message with neither a title number nor a text can just move the selection, so it
            // becomes "sel".
            shapes.push_back((shape.empty() ? "sel" : shape) + selection);
        }
        return shapes;
    }

    std::vector<ByteVec> mSent;
    List mList;
};

TEST(OrvexList, MessagesOfTheListProtocol)
{
    CapturedList list(3, "Playlists");
    // After the message number comes a run of fields: field number, value, closing 00. Here field
    // 0 is the text and field 2 the item count, 3 sent as 00 03.
    EXPECT_EQ(list.mList.TitleMsg(), Hex("14 00 50 6C 61 79 6C 69 73 74 73 00 02 00 03 00"));
    const List::Item bass{"Bass", {}, 1};
    EXPECT_EQ(list.mList.AppendMsg(bass, std::nullopt), Hex("15 00 42 61 73 73 00 01 01 00 02 00 00"));
    // Indexes go out as two seven-bit halves, high half first: 200 = 1 * 128 + 72, hence 01 48.
    // Without a selection, as in the append above, field 3 is missing altogether.
    EXPECT_EQ(list.mList.PrependMsg(bass, 200), Hex("16 00 42 61 73 73 00 01 01 00 02 00 00 03 01 48 00"));
    EXPECT_EQ(list.mList.SelectionMsg(5), Hex("15 03 00 05 00"));

    // Icons of the items or a default icon make the title 40; clearing goes back to 20.
    list.mList.AddItem(bass);
    EXPECT_EQ(list.mList.TitleMsg()[0], 40);
    list.mList.ClearItems();
    EXPECT_EQ(list.mList.TitleMsg()[0], 20);
    list.mList.SetDefaultIcon(3);
    EXPECT_EQ(list.mList.TitleMsg()[0], 40);
    // The item has no icon of its own, so field 1 carries the default icon 3.
    EXPECT_EQ(list.mList.AppendMsg({"A", {}, std::nullopt}, std::nullopt), Hex("15 00 41 00 01 03 00 02 00 00"));
}

// The window holds seven lines with the selection in the middle, three on either side, and stops
// at the ends of the list. The table checks that a move sends the lines that were outside the old
// window, with the selection on the first message, or the selection alone when the window stays
// put.
TEST(OrvexList, MovingTheSelectionSendsWhatEntersTheWindow)
{
    // mShapes lists the expected messages in sending order, written as TakeShapes gives them.
    struct Case
    {
        std::size_t mItems;
        std::uint64_t mFrom;
        std::int64_t mSteps;
        std::uint64_t mSelected;
        std::vector<std::string> mShapes;
    };
    // With 20 items, selecting 3 keeps the window at 0 to 6, while 4 shifts it to 1 to 7 and I7
    // enters. From 10 to 13 the window goes from 7-13 to 10-16, so 14, 15 and 16 are appended.
    // Upwards the new lines are prepended nearest first: 6, 5, 4. From 18 to 19 it already rests
    // at 13-19. The jump from 0 to 7 sends the title and all of 4-10, although 4 to 6 were on
    // show. Moves past an end are clamped, and without a change nothing is sent.
    const Case cases[] = {
        {20, 0, 1, 1, {"sel@1"}},
        {20, 2, 1, 3, {"sel@3"}},
        {20, 3, 1, 4, {"+I7@4"}},
        {20, 10, -1, 9, {"-I6@9"}},
        {20, 10, 3, 13, {"+I14@13", "+I15", "+I16"}},
        {20, 10, -3, 7, {"-I6@7", "-I5", "-I4"}},
        {20, 18, 1, 19, {"sel@19"}},
        {20, 0, 7, 7, {"title", "+I4@7", "+I5@7", "+I6@7", "+I7@7", "+I8@7", "+I9@7", "+I10@7"}},
        {5, 4, 10, 4, {}},
        {5, 1, -3, 0, {"sel@0"}},
        {5, 0, -3, 0, {}},
        {0, 0, 2, 0, {}},
    };
    for (const Case& c : cases)
    {
        CapturedList list(c.mItems);
        // The start position is set while the list is inactive, and whatever activating it sends
        // is thrown away by Take. The messages checked below therefore come from MoveSelection
        // alone.
        list.mList.SetActive(false);
        list.mList.SetSelectedIndex(c.mFrom);
        list.mList.SetActive(true);
        list.Take();
        std::vector<std::pair<std::uint64_t, std::uint64_t>> changes;
        list.mList.mSelectionChanged.connect(
            [&](std::uint64_t inOld, std::uint64_t inNew) { changes.emplace_back(inOld, inNew); });
        // The listener is connected after the start position is set, so it counts this move and
        // not the setup.
        list.mList.MoveSelection(c.mSteps);
        const std::string label =
            std::to_string(c.mItems) + " items, " + std::to_string(c.mFrom) + " by " + std::to_string(c.mSteps);
        EXPECT_EQ(list.mList.GetSelectedIndex(), c.mSelected) << label;
        EXPECT_EQ(list.TakeShapes(), c.mShapes) << label;
        // A move of several steps is one change: from 10 to 13 the signal fires once, not three
        // times. A clamped move that ends where it began does not fire it.
        EXPECT_EQ(changes.size(), c.mSelected != c.mFrom ? 1u : 0u) << label;
    }
}

TEST(OrvexList, FullRefreshAndItemsAddedWhileActive)
{
    CapturedList list(20);
    list.mList.SetActive(false);
    list.mList.SetSelectedIndex(10);
    list.mList.SetActive(true);
    list.mList.FullRefresh();
    // Around item 10 the window is 7 to 13. Unlike a scroll, a refresh repeats the selection on
    // all seven lines.
    EXPECT_EQ(list.TakeShapes(), (std::vector<std::string>{"title", "+I7@10", "+I8@10", "+I9@10", "+I10@10", "+I11@10",
                                                           "+I12@10", "+I13@10"}));
    // Past the window: nothing; inside it (a short list): the whole window again.
    list.mList.AddItem({"late", {}, std::nullopt});
    EXPECT_TRUE(list.Take().empty());
    // SetActive is not called on this list, yet AddItem sends, so a list is active from its
    // construction.
    CapturedList small(2);
    small.mList.AddItem({"third", {}, std::nullopt});
    EXPECT_EQ(small.TakeShapes(), (std::vector<std::string>{"title", "+I0@0", "+I1@0", "+third@0"}));
    // The count in the title includes the item just added: 2 + 1 = 3.
    EXPECT_EQ(small.mList.TitleMsg(), Concat({Hex("14 00 54 00 02 00 03 00")}));
}

TEST(OrvexList, AListWithoutSenderDropsAndLogs)
{
    LogLines log;
    // The list gets an empty sender. A refresh then has to drop its messages instead of calling
    // it, and the log names the list and the message number, 20 for the title.
    List list("Nobody", {});
    list.AddItem({"A", {}, std::nullopt});
    EXPECT_NO_THROW(list.FullRefresh());
    EXPECT_TRUE(log.Has("List Nobody: no sender, message 20 dropped"));
}

class OrvexListScreens : public OrvexTest
{
protected:
    void SetUp() override
    {
        // The index into mFilterNames is the filtering mode that GetMode reports: 0 for the types,
        // 1 for the sub-types of a type, 3 for the genres. Mode 2 gets no names here.
        mOrvex.mFilterNames[0] = {"Bass", "Keys", "Pad"};
        mOrvex.mFilterNames[1] = {"Warm", "Dark"};
        mOrvex.mFilterNames[3] = {"Ambient"};
    }
    // Finds the screen by its title, so a test has to build one with title='F' before calling
    // this.
    OrvexBrowseFiltersScreen& Filters() { return Get<OrvexBrowseFiltersScreen>("F"); }
};

TEST_F(OrvexListScreens, FilterScreenFollowsTheCategoriesAndTypes)
{
    ASSERT_EQ(BuildInBrowser("<orvex_browse_filters title='F'/>"), "");
    Filters().UpdateScreenContent(true);
    const std::vector<ByteVec> types = Sent();
    ASSERT_EQ(types.size(), 4u);
    // 28 hex is 40, the title with icons, because the types carry icons. The four messages are
    // this title and one line for each of the three types.
    EXPECT_EQ(types[0], Concat({Hex("28 00"), TextBytes("TYPES"), Hex("00 02 00 03 00")}));
    EXPECT_EQ(types[3], Concat({Hex("15 00"), TextBytes("Pad"), Hex("00 01 08 00 02 00 00 03 00 00 00")}));

    struct Case
    {
        const char* mName;
        std::int32_t mMode;
        const char* mTitle;
        const char* mLog;
    };
    // The rows run in order on one screen, and a row starts in the mode the previous one left.
    // "Pad" shows why that matters: in the genres it is an unknown mode, and once "Keys" is
    // selected it changes nothing. "Nope" is looked up as a type because the row before it went
    // back to the types. Reordering the rows changes the expected results.
    const Case cases[] = {
        {"Genres", 3, "GENRES", nullptr},
        {"Characteristics", 3, "GENRES", nullptr},
        {"Pad", 3, "GENRES", "Cannot set filtering mode to Pad: unknown mode"},
        {"Types", 0, "TYPES", nullptr},
        {"Nope", 0, "TYPES", "Cannot set filtering mode to Nope: unknown type"},
        {"Keys", 1, "Keys", "Setting selected type: Keys"},
        {"Pad", 1, "Keys", nullptr},
        {"", 1, "Keys", nullptr},
    };
    for (const Case& c : cases)
    {
        // Clearing first makes sure that a matching line was logged by this row and not by an
        // earlier one.
        mLog.Clear();
        Filters().SetFilteringModeFromString(c.mName);
        EXPECT_EQ(Filters().GetMode(), c.mMode) << c.mName;
        EXPECT_EQ(Filters().GetList().GetTitle(), c.mTitle) << c.mName;
        if (c.mLog != nullptr)
        {
            EXPECT_TRUE(mLog.Has(c.mLog)) << c.mName;
        }
    }
    // The sub-types of the type, each with the type's icon.
    EXPECT_EQ(Filters().GetList().GetItems().size(), 2u);
    EXPECT_EQ(Filters().GetList().AppendMsg(Filters().GetList().GetItems()[0], std::nullopt),
              Concat({Hex("15 00"), TextBytes("Warm"), Hex("00 01 05 00 02 00 00")}));
}

TEST_F(OrvexListScreens, FilterScreenSelectionFollowsTheEntriesShown)
{
    ASSERT_EQ(BuildInBrowser("<orvex_browse_filters title='F'/>"), "");
    Filters().UpdateScreenContent(true);
    Sent();
    // The browser names an entry by its text and the screen looks up the index: "Pad" is third, so
    // 2. An unknown text is logged and leaves the selection where it was.
    Browser().mFilterSignal(HardwareBrowserEntry{"Pad", "Types", "", false});
    EXPECT_EQ(Filters().GetList().GetSelectedIndex(), 2u);
    Browser().mFilterSignal(HardwareBrowserEntry{"Drums", "Types", "", false});
    EXPECT_TRUE(mLog.Has("Filter Drums not found in list view"));
    EXPECT_EQ(Filters().GetList().GetSelectedIndex(), 2u);
    // A rebuild that still lists the selected text selects it again.
    Filters().UpdateScreenContent(false);
    EXPECT_EQ(Filters().GetList().GetSelectedIndex(), 2u);

    // Confirming remembers the entry of the category; a mode change restores it.
    mOrvexManager.SetFilterCategory(0);
    Filters().HandleOwnEvent(Event(HardwareEvent::EncoderClick, false));
    EXPECT_EQ(mOrvexManager.mRememberedFilterEntries[0], "Pad");
    // Leaving the types and coming back raises mRestoreFilterSelection. The restoring itself waits
    // for the next filter signal.
    Filters().SetFilteringModeFromString("Genres");
    Filters().SetFilteringModeFromString("Types");
    EXPECT_TRUE(mOrvexManager.mRestoreFilterSelection);
    mOrvex.mCalls.clear();
    // The signal names "Bass", index 0, but the remembered "Pad" wins: the list stays on 2 and the
    // application is told to browse to 2. The flag is dropped on the way, so the restore happens
    // once.
    Browser().mFilterSignal(HardwareBrowserEntry{"Bass", "Types", "", false});
    EXPECT_FALSE(mOrvexManager.mRestoreFilterSelection);
    EXPECT_EQ(Filters().GetList().GetSelectedIndex(), 2u);
    EXPECT_NE(std::find(mOrvex.mCalls.begin(), mOrvex.mCalls.end(), "browse-filter 2"), mOrvex.mCalls.end());
}

TEST_F(OrvexListScreens, EmptyFilterShowsItsMessageAndBackReturnsHome)
{
    // The names have to be gone before the update below, which fills the list from them.
    mOrvex.mFilterNames[0].clear();
    ASSERT_EQ(BuildInBrowser("<orvex_browse_filters title='F'/>"), "");
    Browser().SetState(OrvexBrowser::kFiltersState, false);
    Filters().UpdateScreenContent(true);
    const std::vector<ByteVec> sent = Sent();
    const ByteVec empty = Concat({Hex("0D 00"), TextBytes("No presets found"), Hex("00 01 01 00 02 01 01 01 00 03"),
                                  TextBytes("CLEAR BROWSING FILTERS"), Hex("00 04 00 00")});
    EXPECT_EQ(OrvexBrowseFiltersScreen::EmptyFilterMessage(), empty);
    // Stops the test here when nothing was sent, since calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), empty);
    // Back acts on the event sent with true. The one sent with false is reported as not handled.
    EXPECT_TRUE(Filters().HandleOwnEvent(Event(HardwareEvent::BackButton, true)));
    EXPECT_EQ(Browser().GetState(), OrvexBrowser::kPresetsState);
    EXPECT_FALSE(Filters().HandleOwnEvent(Event(HardwareEvent::BackButton, false)));
}

TEST_F(OrvexListScreens, MenuOfPresetActions)
{
    ASSERT_EQ(BuildInBrowser("<orvex_more_menu title='M'/>"), "");
    auto& menu = Get<OrvexMoreMenu>("M");
    // Reads the items anew on each call, because the menu's lines change with SetIsMulti.
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& item : menu.GetList().GetItems())
            out.push_back(item.mText);
        return out;
    };
    menu.UpdateScreenContent(true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"EDIT PRESET", "ADD PART 2", "KEYBOARD SETTINGS"}));
    EXPECT_EQ(menu.GetList().GetTitle(), "WARM PAD");
    CallSlot<void(int)>(menu, "SetIsMulti", 1);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"EDIT PRESET", "REPLACE PARTS", "REMOVE PART 2", "KEYBOARD SETTINGS"}));

    // Each line acts on the browser.
    struct Case
    {
        std::uint64_t mLine;
        int mState;
    };
    for (const Case c : {Case{0, OrvexBrowser::kEditPresetState}, Case{2, OrvexBrowser::kRemovePart2State},
                         Case{3, OrvexBrowser::kKeyboardSettingsState}})
    {
        // Going back to state 0 first shows that the state checked afterwards was set by this line
        // and not by the one before.
        Browser().SetState(0, false);
        EXPECT_TRUE(menu.SelectElement(c.mLine)) << c.mLine;
        EXPECT_EQ(Browser().GetState(), c.mState) << c.mLine;
    }
    EXPECT_FALSE(menu.SelectElement(9));
}

TEST_F(OrvexListScreens, PlaylistsComeOnceTheBrowserControllerExists)
{
    // Without the browser controller the screen must still build: the list stays empty and the
    // reason goes to the log. The later update fills it without a second build.
    mOrvex.mHasBrowser = false;
    mOrvex.mPlaylists = {"Live", "Studio"};
    ASSERT_EQ(BuildInBrowser("<orvex_playlist_view title='P'/>"), "") << "the build goes on without playlists";
    auto& playlists = Get<OrvexPlaylistView>("P");
    EXPECT_TRUE(playlists.GetList().GetItems().empty());
    EXPECT_TRUE(mLog.Has(
        "playlists not listed until the browser is there: The preset Browser Controller hasn't been created yet"));
    mOrvex.mHasBrowser = true;
    playlists.UpdateScreenContent(true);
    ASSERT_EQ(playlists.GetList().GetItems().size(), 2u);
    // 14 hex is 20, the title without icons, and 00 02 is the count of two playlists.
    EXPECT_EQ(Sent().front(), Concat({Hex("14 00"), TextBytes("Playlists"), Hex("00 02 00 02 00")}));
    EXPECT_TRUE(playlists.SelectElement(1));
    EXPECT_TRUE(mLog.Has("TODO: setting active playlist not implemented"));
}

} // namespace
} // namespace hwtest
