// The undo displays over a small history that tells its listeners, and the
// copy block button with its menu answered by the test.
#include "EnvelopeTestSupport.h"

#include "widgets/PopupMenuProvider.h"
#include "widgets/display/CopyBlockComponent.h"
#include "widgets/display/UndoSystemDisplay.h"

#include <gtest/gtest.h>

#include <set>

using Vorlake::JuceVorlakeLib::CopyBlockComponent;
using Vorlake::JuceVorlakeLib::IUndoSystem;
using Vorlake::JuceVorlakeLib::ResultList;
using Vorlake::JuceVorlakeLib::UndoSystemDisplay;
using Vorlake::JuceVorlakeLib::UndoSystemDisplayList;

namespace
{
using namespace envtest;

// A history of named changes with a position, telling its listeners.
class ListHistory : public RecordingUndo
{
public:
    // Recording after an undo drops the undone changes: with three names and position 2, the
    // resize cuts the third before the new one is added. The listeners are told last, so they see
    // names and position already in agreement.
    void Record(const std::string& inName)
    {
        mNames.resize(static_cast<std::size_t>(mPosition));
        mNames.push_back(inName);
        mPosition = static_cast<int>(mNames.size());
        Tell();
    }
    // The position counts the applied changes, so it runs from 0 to the number of names. That
    // makes one more state than there are changes.
    std::int32_t GetCurrentIndex() const override { return mPosition; }
    int GetNumTransactions() const override { return static_cast<int>(mNames.size()); }
    std::string GetEntryName(int inIndex) const override
    {
        // Entry 0 stands for the state before any change, so change i sits at i - 1 in the list.
        // Callers keep the index between 0 and the number of names.
        return inIndex == 0 ? "Initial State" : mNames[static_cast<std::size_t>(inIndex - 1)];
    }
    bool CanUndo() const override { return mPosition > 0; }
    bool CanRedo() const override { return mPosition < GetNumTransactions(); }
    // At the start the target is clamped to 0, so the position stays, though the listeners are
    // still told. Redo does the same at the end.
    void Undo() override { GoTo(static_cast<std::uint32_t>(std::max(mPosition - 1, 0))); }
    void Redo() override { GoTo(static_cast<std::uint32_t>(std::min(mPosition + 1, GetNumTransactions()))); }
    void GoTo(std::uint32_t inIndex) override
    {
        // An index past the last state is ignored without telling anyone; one equal to the number
        // of names is valid and means that everything is applied.
        if (static_cast<int>(inIndex) > GetNumTransactions())
            return;
        mPosition = static_cast<int>(inIndex);
        Tell();
    }
    void Tell()
    {
        // The loop runs over a copy of the set, so a listener that registers or leaves during its
        // callback does not invalidate the iteration.
        for (Listener* listener : std::set<Listener*>(mListeners))
            listener->UndoSystemChanged();
    }
    // The pointers are not owned, so a listener has to leave before it is destroyed. Being a set,
    // it holds a listener that registers twice only once.
    std::set<Listener*> mListeners;
    std::vector<std::string> mNames;
    int mPosition = 0;
};

// Connects the widgets to the test's history: they ask their builder for the undo system and
// register with it, and each of these calls is passed on to the one ListHistory.
class HistoryBuilder : public ModelUIBuilder
{
public:
    HistoryBuilder(SmartComponent* inRoot, ParameterModel& ioModel, ListHistory& ioHistory)
        : ModelUIBuilder(inRoot, ioModel), mHistory(ioHistory)
    {
    }
    void AddUndoListener(IUndoSystem::Listener* inListener) override { mHistory.mListeners.insert(inListener); }
    void RemoveUndoListener(IUndoSystem::Listener* inListener) override { mHistory.mListeners.erase(inListener); }
    IUndoSystem* GetUndoSystem() override { return &mHistory; }
    // This builder keeps the history itself, and outlives the widgets it built.
    IUndoSystemGetter* GetLastingGetter() override { return this; }

private:
    // Only a reference, so the history has to outlive the builder. The fixture ensures this by
    // declaring the history first, as members are destroyed in reverse order.
    ListHistory& mHistory;
};

// Replaces the base's build with one that goes through a HistoryBuilder. The root belongs to the
// base class and would by default be destroyed after this class's members, when the builder and
// history are already gone; the destructor therefore takes things down by hand.
class UndoCopyTest : public EnvelopeTest
{
protected:
    ~UndoCopyTest() override
    {
        // The history (the controller in the plug-in) outlives the editor's
        // widgets, which leave it as they go.
        mRoot.reset();
        // The builder goes after the root, because the widgets unregister through it while they
        // are destroyed.
        mHistoryBuilder.reset();
        // The provider is set globally and the copy test's lambda refers to that test's locals, so
        // it must not remain for the next test.
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr);
    }
    bool BuildWithHistory(const std::string& inComponents)
    {
        // A test may build several times. The old widgets go before their builder, in the same
        // order as in the destructor. The history is kept, so its changes carry over to the new
        // widgets.
        mRoot.reset();
        mHistoryBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when BuildUI reads it.
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        mHistoryBuilder = std::make_unique<HistoryBuilder>(mRoot.get(), mModel, mHistory);
        const bool built = mHistoryBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
        // Copied after every build, so the message can still be read once the next build has
        // replaced the builder.
        mLastError = mHistoryBuilder->GetLastError();
        return built;
    }
    template <typename T>
    T& Find(const std::string& inTitle)
    {
        // The cast gives null both for an unknown title and for a widget of another type. The
        // exception then ends the test, and GoogleTest reports it as a failure, instead of a null
        // reference being used.
        auto* component = dynamic_cast<T*>(mHistoryBuilder->FindComponent(inTitle));
        if (component == nullptr)
            throw std::runtime_error("no widget " + inTitle);
        return *component;
    }
    static std::string Buttons()
    {
        // The display finds its buttons by these titles, and a missing one makes the build fail.
        return R"(<button title="Undo" x="0" y="0" w="30" h="20"/><button title="Redo" x="30" y="0" w="30" h="20"/>)"
               R"(<button title="ShowHistory" x="60" y="0" w="30" h="20"/>)";
    }

    // A display "D" with its three buttons.
    bool BuildDisplay()
    {
        return BuildWithHistory(R"(<undosystemdisplay title="D" x="0" y="0" w="100" h="20">)" + Buttons() +
                                "</undosystemdisplay>");
    }

    // Declared before the builder that refers to it, and so destroyed after it.
    ListHistory mHistory;
    std::unique_ptr<HistoryBuilder> mHistoryBuilder;
    std::string mLastError;
};

TEST_F(UndoCopyTest, HistoryListFollowsAndMovesTheHistory)
{
    ASSERT_TRUE(BuildWithHistory(R"(<undosystemdisplaylist title="L" x="0" y="0" w="200" h="200"/>)")) << mLastError;
    auto& list = Find<UndoSystemDisplayList>("L");
    // An empty history still has one state, so the list starts with one row, and that row is
    // selected.
    EXPECT_EQ(list.GetRowCount(), 1u);
    EXPECT_EQ(list.GetRowText(0), "Initial State");
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    for (const char* name : {"Cutoff", "Resonance", "Drive"})
        mHistory.Record(name);
    // The undo leaves position 2 of 3. The undone change keeps its row, giving 1 + 3 = 4 rows, and
    // the selected row is the position itself.
    mHistory.Undo();
    ASSERT_EQ(list.GetRowCount(), 4u);
    EXPECT_EQ(list.GetRowText(3), "Drive");
    // A row past the end gives an empty text rather than an error.
    EXPECT_EQ(list.GetRowText(9), "");
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});
    // Choosing a row walks the history there: the first undoes everything.
    list.mouseDown(MouseAt(list, 10.0f, 5.0f));
    // The click at y 5 falls in row 0, whose index goes to the history as the state to reach. The
    // rows stay, because the changes are undone and not removed.
    EXPECT_EQ(mHistory.mPosition, 0);
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(list.GetRowCount(), 4u);
}

// The history list is as tall as its states; a change name too long for it
// stays where it is under the mouse.
TEST_F(UndoCopyTest, HistoryListHasNoBlankRowAndKeepsALongNameStill)
{
    ASSERT_TRUE(BuildWithHistory(R"(<undosystemdisplaylist title="L" x="0" y="0" w="120" h="200"/>)")) << mLastError;
    auto& list = Find<UndoSystemDisplayList>("L");
    for (const char* name : {"Cutoff", "Resonance", "Operator 3 Envelope Release Time And Level Scaling"})
        mHistory.Record(name);
    list.setSize(120, 200);
    list.LayoutChildren();
    ASSERT_EQ(list.GetRowCount(), 4u);
    const int height = list.GetRowHeight();
    // Rows 0 to 3 cover the first 4 * height pixels, so this point is two pixels below the last
    // row.
    EXPECT_EQ(list.GetRowAt(4 * height + 2), -1) << "no row after the newest state";
    // This is row 1, "Cutoff", which fits; row 3 further down holds the name that is too long for
    // 120 px.
    list.mouseMove(MouseAt(list, 20.0f, static_cast<float>(height + 2)));
    EXPECT_FALSE(list.isTimerRunning(ResultList::kTextScrollTimer)) << "a name that fits stays put";
    list.mouseMove(MouseAt(list, 20.0f, static_cast<float>(3 * height + 2)));
    // Asking for an offset directly must have no effect either, so the check does not depend on
    // the hover alone.
    list.SetRowScrollOffset(3, -1000);
    for (const int offset : list.GetCellOffsets())
        EXPECT_EQ(offset, 0) << "a long name stays put too";
}

TEST_F(UndoCopyTest, HistoryListFadesOlderRows)
{
    ASSERT_TRUE(BuildWithHistory(R"(<undosystemdisplaylist title="L" x="0" y="0" w="200" h="200" )"
                                 R"(row-text-color="FFFFFFFF" selected-row-text-color="FF00FF00"/>)"))
        << mLastError;
    for (const char* name : {"a", "b", "c", "d"})
        mHistory.Record(name);
    auto& list = Find<UndoSystemDisplayList>("L");
    juce::Colour text, second, background;
    list.GetRowColours(0, text, second, background);
    // The text colour is white, so the brightness equals the fade factor. It rises by 0.1 a row,
    // from 0.6 at row 0 to 0.8 at row 2, so older changes look paler.
    EXPECT_NEAR(text.getBrightness(), 0.6f, 0.01f);
    list.GetRowColours(2, text, second, background);
    EXPECT_NEAR(text.getBrightness(), 0.8f, 0.01f);
    // The newest state is row 4 after four changes. A selected row takes its own colour without
    // any fading.
    list.GetRowColours(4, text, second, background); // selected
    EXPECT_EQ(text, juce::Colour(0xFF00FF00u));
    const juce::Image picture = sctest::Paint(list, "undo_history_list");
    // Rows are 20 px high, so y 90 is the middle of row 4, and x 190 is well to the right of its
    // one-letter name.
    EXPECT_EQ(picture.getPixelAt(190, 4 * 20 + 10), list.GetStyle().mSelectedRowColour);
}

TEST_F(UndoCopyTest, DisplayEnablesItsButtonsAndNamesTheChanges)
{
    ASSERT_TRUE(BuildDisplay()) << mLastError;
    auto& display = Find<UndoSystemDisplay>("D");
    Vorlake::JuceVorlakeLib::Button& undo = *display.GetUndoButton();
    Vorlake::JuceVorlakeLib::Button& redo = *display.GetRedoButton();
    // With nothing recorded both directions are closed, and the tooltips have no change to name.
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());
    EXPECT_EQ(undo.mTooltip, "Undo");
    EXPECT_EQ(redo.mTooltip, "Redo");
    for (const char* name : {"Cutoff", "Resonance", "Drive"})
        mHistory.Record(name);
    mHistory.Undo();
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_TRUE(redo.isEnabled());
    // Undo names the change at the position, the one it would take back (entry 2), while redo
    // names the one after it (entry 3).
    EXPECT_EQ(undo.mTooltip, "Undo \"Resonance\"");
    EXPECT_EQ(redo.mTooltip, "Redo \"Drive\"");
    // Calls the display's click handler directly, without the button's own mouse handling.
    display.onSmartComponentClicked(&undo, MouseAt(undo, 1.0f, 1.0f));
    EXPECT_EQ(mHistory.mPosition, 1);
    display.onSmartComponentClicked(&redo, MouseAt(redo, 1.0f, 1.0f));
    EXPECT_EQ(mHistory.mPosition, 2);

    // A long change name: 147 characters and "..." by default; with a limit
    // of 2 the cut keeps 3.
    mHistory.Record(std::string(200, 'x'));
    // Uncut, the text would have 6 + 200 + 1 = 207 characters; 147 of them and the three dots make
    // 150.
    EXPECT_EQ(undo.mTooltip.size(), 150u);
    EXPECT_EQ(undo.mTooltip.substr(0, 7), "Undo \"x");
    EXPECT_EQ(undo.mTooltip.substr(147), "...");
    display.SetTooltipMaxLength(2);
    EXPECT_EQ(display.FitTooltip("Undo"), "Und...");

    // This build destroys the earlier widgets, so display, undo and redo must not be used from
    // here on.
    EXPECT_FALSE(BuildWithHistory(R"(<undosystemdisplay title="D" x="0" y="0" w="100" h="20">)"
                                  R"(<button title="Undo" x="0" y="0" w="30" h="20"/></undosystemdisplay>)"));
    EXPECT_NE(mLastError.find("a Button child named Redo is required"), std::string::npos) << mLastError;
}

// Through the mouse as a user clicks: the toggle button the click went
// through is back off after it, and entering a button refreshes the tooltips
// (a button asking for its bare name gets it at once).
TEST_F(UndoCopyTest, DisplayButtonsClickedWithTheMouseStayOffAndHoverRefreshes)
{
    ASSERT_TRUE(BuildDisplay()) << mLastError;
    auto& display = Find<UndoSystemDisplay>("D");
    Vorlake::JuceVorlakeLib::Button& undo = *display.GetUndoButton();
    Vorlake::JuceVorlakeLib::Button& redo = *display.GetRedoButton();
    for (const char* name : {"Cutoff", "Resonance"})
        mHistory.Record(name);
    ASSERT_TRUE(undo.IsToggle());
    // A press and a release at the same point, so the button handles it as a full click, including
    // the change of its toggle state.
    const auto click = [](Vorlake::JuceVorlakeLib::Button& ioButton) {
        ioButton.mouseDown(MouseAt(ioButton, 5.0f, 5.0f));
        ioButton.mouseUp(MouseAt(ioButton, 5.0f, 5.0f));
    };
    click(undo);
    EXPECT_EQ(mHistory.mPosition, 1);
    // The button is a toggle, so the click alone would leave it on; the display has to switch it
    // back.
    EXPECT_FALSE(undo.GetToggleState());
    click(redo);
    EXPECT_EQ(mHistory.mPosition, 2);
    EXPECT_FALSE(redo.GetToggleState());

    mHistory.Undo();
    EXPECT_EQ(redo.mTooltip, "Redo \"Resonance\"");
    // Setting the flag does not touch the text already there. Entering the button rebuilds it, and
    // as the flag belongs to redo alone, undo keeps its full tooltip.
    redo.mTooltipOnlyParamName = true;
    redo.mouseEnter(MouseAt(redo, 5.0f, 5.0f));
    EXPECT_EQ(redo.mTooltip, "Redo");
    EXPECT_EQ(undo.mTooltip, "Undo \"Cutoff\"");
}

TEST_F(UndoCopyTest, CopyBlockListsTheOtherBlocksAndCopiesInOneTransaction)
{
    ASSERT_TRUE(BuildWithHistory(R"(<copyblockcomp title="C" x="0" y="0" w="40" h="20" index="2" nb-blocks="4" )"
                                 R"(block-name="Op"/>)"))
        << mLastError;
    auto& copy = Find<CopyBlockComponent>("C");
    std::vector<std::string> items;
    // The answer is a menu item's ID, which is the block's number counted from 1.
    int answer = 3;
    // Stands in for showing the menu: it notes the items and returns the choice at once, so no
    // window opens.
    Vorlake::JuceVorlakeLib::SetPopupMenuProvider([&](const juce::PopupMenu& inMenu, const auto&) {
        for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
            items.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString());
        return answer;
    });
    std::vector<std::string> events;
    RegistryEntry entry;
    ASSERT_TRUE(copy.GetSignal("PerformCopyPaste", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([&](int inSource, int inTarget) {
            // The open flag is read while the signal is being emitted, which shows that the copy
            // happens between the begin and the end of the transaction.
            events.push_back("copy " + std::to_string(inSource) + ">" + std::to_string(inTarget) +
                             (mHistory.mOpen ? " in transaction" : ""));
        });
    copy.mouseDown(MouseAt(copy, 5.0f, 5.0f));
    // The component is block 2, so that one is left out, and the others keep their own numbers as
    // IDs instead of closing the gap.
    EXPECT_EQ(items, (std::vector<std::string>{"1 Copy to Op 1", "3 Copy to Op 3", "4 Copy to Op 4"}));
    // The signal counts blocks from 0 while the XML, the menu and the transaction's name count
    // from 1: block 2 to block 3 arrives as 1 and 2.
    EXPECT_EQ(events, std::vector<std::string>{"copy 1>2 in transaction"});
    EXPECT_EQ(mHistory.mJournal, (std::vector<std::string>{"begin Copy Op 2 into Op 3", "end"}));
    // Dismissing the menu emits nothing and opens nothing.
    answer = 0;
    copy.mouseDown(MouseAt(copy, 5.0f, 5.0f));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(mHistory.mJournal.size(), 2u);
}

TEST_F(UndoCopyTest, CopyBlockNamesAndOrder)
{
    AddData("Order", 3);
    ASSERT_TRUE(BuildWithHistory(R"(<copyblockcomp title="C" x="0" y="0" w="40" h="20" index="1" nb-blocks="3" )"
                                 R"(block-name="Lane" use-letters="1" param="Order"/>)"))
        << mLastError;
    auto& copy = Find<CopyBlockComponent>("C");
    // Names count from 1, so 2 is "B". The letters end at 26, and a number beyond them gives "0".
    EXPECT_EQ(copy.GetIndexName(2), "B");
    EXPECT_EQ(copy.GetIndexName(27), "0");
    // The bytes list the blocks in display order: 2, 0, 1. Without the source, block 0, the
    // targets are 2 and then 1, so the argument 2 picks the first of them and 3 the second.
    const std::uint8_t order[] = {2, 0, 1};
    SetData("Order", order, 3, true);
    std::vector<int> targets;
    RegistryEntry entry;
    ASSERT_TRUE(copy.GetSignal("PerformCopyPaste", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([&](int, int inTarget) {
            targets.push_back(inTarget);
        });
    // Source 0; the others in display order are 2, 1.
    copy.CopyBlock(2);
    copy.CopyBlock(3);
    EXPECT_EQ(targets, (std::vector<int>{2, 1}));

    struct Case
    {
        std::string mNode;
        std::string mError;
    };
    // Eight bytes are too many for three blocks, and "Plain" is not a data parameter; each serves
    // one of the refused nodes below.
    AddData("Big", 8);
    Add("Plain");
    // Every node breaks a single rule: two index names for three blocks, a parameter that is not
    // data, data of the wrong size, and item names split at the semicolon into only two.
    const Case cases[] = {
        {R"(<copyblockcomp title="C" x="0" y="0" w="40" h="20" index="1" nb-blocks="3" block-name="B">)"
         R"(<index-names>a,b</index-names></copyblockcomp>)",
         "CopyBlockComponent: index names must contain as many indexes as the number of blocks"},
        {R"(<copyblockcomp title="C" x="0" y="0" w="40" h="20" index="1" nb-blocks="3" block-name="B" param="Plain"/>)",
         "CopyBlockComponent: parameter should be a data."},
        {R"(<copyblockcomp title="C" x="0" y="0" w="40" h="20" index="1" nb-blocks="3" block-name="B" param="Big"/>)",
         "CopyBlockComponent: parameter data size > number of slot. Should be 3 bytes."},
        {R"(<copyblockcomp title="C" x="0" y="0" w="40" h="20" index="1" nb-blocks="3" block-name="B" )"
         R"(menu-item-names="x;y"/>)",
         "The number of item names (2) must be the same than the number of block (3)"},
    };
    // The first rebuild destroys the component that owns the connected signal. The connection
    // above is still in scope, but Boost's connections refer to their signal weakly, so ending it
    // later does nothing.
    for (const Case& c : cases)
    {
        EXPECT_FALSE(BuildWithHistory(c.mNode));
        // A search rather than an equality, because the builder puts more text in front of the
        // cause.
        EXPECT_NE(mLastError.find(c.mError), std::string::npos) << mLastError;
    }
}

} // namespace
