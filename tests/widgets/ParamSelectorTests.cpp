// The parameter selector over a recording macro model: its menu by part, the
// "-" and "Assign" items, refused destinations, the macro shortcut and the
// arrow it lays out.
#include "MacroWidgetsFixture.h"

#include "DeclarativeUI/UiLogCapture.h"

#include <gtest/gtest.h>

namespace
{
using namespace macrowidgettest;

// Plays both the model and the macro panel and appends each order it gets to mCalls as one line of
// text, so a test checks calls, arguments and sequence in a single comparison.
class RecordingModel : public IMacroWidgetModel, public IMacroPanelSignals
{
public:
    std::int32_t GetCurrentSlot() const override { return mSlot; }
    // The panel is this same object, so panel and model calls land in one list in their true
    // order. The cast is needed because the getter is const while the panel's methods change the
    // object.
    IMacroPanelSignals* GetMacroPanel() const override
    {
        return mHasPanel ? const_cast<RecordingModel*>(this) : nullptr;
    }
    void RecordParamSelector(ParamSelector&) override { ++mRecorded; }
    void UnregisterParamSelector(ParamSelector&) override { --mRecorded; }
    std::vector<ParamSelectorEntry> GetSelectorEntries(const std::string& inName, bool inPrefix) override
    {
        mCalls.push_back("entries " + inName + (inPrefix ? " prefix" : ""));
        return mEntries;
    }
    // The line is written before the verdict, so a refused destination shows up in mCalls too.
    bool SetSelectorDestination(const std::string& inName, const std::string& inDestination, std::int32_t inIndex,
                                std::int32_t inIndirection) override
    {
        mCalls.push_back("map " + inName + " -> " + inDestination + " " + std::to_string(inIndex) + " " +
                         std::to_string(inIndirection));
        return inDestination != mRefused;
    }
    void BeginParamAssignment(const std::string& inName) override { mCalls.push_back("assign " + inName); }
    bool IsMappingModeOn() const override { return mMappingMode; }
    // The flag is really kept, so a click that ends the mode leaves it off, and a test must set it
    // again before the next click that should start with the mode on.
    void SetMappingModeParam(bool inOn) override
    {
        mMappingMode = inOn;
        mCalls.push_back(inOn ? "mode on" : "mode off");
    }
    void NotifyMacroAssignedParamChanged(std::int32_t inId, bool inAssigned) override
    {
        mCalls.push_back("notify " + std::to_string(inId) + " " + std::to_string(inAssigned));
    }
    std::int32_t GetMacroNumberOfParam(const std::string&) const override { return mMacroNumber; }
    void SelectEditedMacro(std::int32_t inIndex) override { mCalls.push_back("edit macro " + std::to_string(inIndex)); }
    bool IsAssignTargetSingleSlotOwner() const override { return mSingleSlotTarget; }
    void SetEditedPart(std::int32_t inSlot) override { mCalls.push_back("part " + std::to_string(inSlot)); }
    void EmitOpenEditViewPanel(std::int32_t inSlot) override
    {
        mCalls.push_back("open view " + std::to_string(inSlot));
    }
    void EmitOpenMacroPanel() override { mCalls.push_back("open panel"); }
    void EmitCloseMacroPanel() override { mCalls.push_back("close panel"); }

    std::int32_t mSlot = 0;
    bool mHasPanel = true;
    int mRecorded = 0;
    std::vector<ParamSelectorEntry> mEntries;
    std::string mRefused;
    bool mMappingMode = false;
    std::int32_t mMacroNumber = 0;
    bool mSingleSlotTarget = false;
    std::vector<std::string> mCalls;
};

class ParamSelectorTest : public WidgetBuildTest
{
protected:
    // The menu answerer works on the two members themselves: a click fills mShown with the items
    // and takes mAnswer as the chosen id, so a test may change mAnswer between clicks.
    ParamSelectorTest()
    {
        mModel.Add({"Slot Owner", "Slot Owner", {}, 0.0f, 0.0f});
        BuildSelectorsOver(mMacros);
        AnswerMenus(mShown, mAnswer);
    }
    // mMacros belongs to this class and would die before the base's builder and root, so both are
    // reset by hand. The menu provider goes too, because it uses mShown and mAnswer.
    ~ParamSelectorTest() override
    {
        // The widgets leave the recording model when destroyed: they go first.
        mBuilder.reset();
        mRoot.reset();
        SetPopupMenuProvider(nullptr);
    }

    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        return std::make_unique<MacroWidgetsBuilder>(mRoot.get(), mModel);
    }

    // Throws on a failed build because the fatal gtest assertions need a function returning void,
    // and this one returns the widget.
    ParamSelector& Build(const std::string& inAttributes = {})
    {
        if (!WidgetBuildTest::Build("<param-selector title=\"P\" x=\"0\" y=\"0\" w=\"100\" h=\"30\" "
                                    "param=\"Slot Owner\" " +
                                    inAttributes + "/>"))
            throw std::runtime_error(Error());
        return Get<ParamSelector>("P");
    }
    void Click(ParamSelector& ioSelector) { ioSelector.mouseDown(MouseAt(ioSelector, 5, 5)); }

    RecordingModel mMacros;
    std::vector<std::string> mShown;
    int mAnswer = 0;
};

TEST_F(ParamSelectorTest, MenuGroupsDestinationsByPartAndOffersNoneAndAssign)
{
    // An entry holds the part (0 for Main), the destination sent to the model and the text shown
    // in the menu. The first two share a destination and differ in part and text.
    mMacros.mEntries = {{0, "Cutoff", "Cutoff"}, {1, "Cutoff", "P1 Cutoff"}, {2, "Level", "P2 Level"}};
    ParamSelector& selector = Build("mapping-index=\"1 + 1\" indirection=\"1.9\"");
    EXPECT_EQ(mMacros.mRecorded, 1);
    selector.SetText("P1 Cutoff");
    struct Case
    {
        std::int32_t mSlot;
        std::vector<std::string> mMenu;
    };
    // A line reads group, text, a star for the ticked item and the id in brackets. The id is the
    // entry's position plus one and does not close up when a part is left out: for slot 2 the Part
    // 1 entry is gone, yet P2 Level keeps id 3.
    const Case cases[] = {
        {0, {"Main: Cutoff(1)", "Part 1: P1 Cutoff*(2)", "Part 2: P2 Level(3)", "-(-1)", "Assign(-2)"}},
        {1, {"Main: Cutoff(1)", "Part 1: P1 Cutoff*(2)", "-(-1)", "Assign(-2)"}},
        {2, {"Main: Cutoff(1)", "Part 2: P2 Level(3)", "-(-1)", "Assign(-2)"}},
    };
    for (const Case& c : cases)
    {
        mMacros.mSlot = c.mSlot;
        Click(selector);
        EXPECT_EQ(mShown, c.mMenu) << c.mSlot;
    }
    // A part without items offers no "Assign".
    mMacros.mEntries = {{0, "Cutoff", "Cutoff"}};
    mMacros.mSlot = 1;
    selector.SetText("-");
    Click(selector);
    EXPECT_EQ(mShown, (std::vector<std::string>{"Main: Cutoff(1)", "Part 1:", "-*(-1)"}));
}

TEST_F(ParamSelectorTest, ChoicesMapTheDestinationAndARefusedOneResets)
{
    mMacros.mEntries = {{0, "Cutoff", "Cutoff"}, {0, "Bad", "Broken"}};
    mMacros.mRefused = "Bad";
    ParamSelector& selector = Build("mapping-index=\"2\" indirection=\"1\"");
    mAnswer = 1;
    Click(selector);
    EXPECT_EQ(selector.GetText(), "Cutoff");
    // Id 2 is the second entry, shown as Broken but mapped as Bad. The model refuses it, so the
    // selector falls back to "-" and sends that as a second mapping.
    mAnswer = 2;
    Click(selector);
    EXPECT_EQ(selector.GetText(), "-");
    mAnswer = -1;
    Click(selector);
    EXPECT_EQ(selector.GetText(), "-");
    // Id 0 is a menu closed without a choice: the entries are asked for, but no mapping follows.
    mAnswer = 0;
    Click(selector);
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"entries Slot Owner prefix", "map Slot Owner -> Cutoff 2 1",
                                                        "entries Slot Owner prefix", "map Slot Owner -> Bad 2 1",
                                                        "map Slot Owner -> - 2 1", "entries Slot Owner prefix",
                                                        "map Slot Owner -> - 2 1", "entries Slot Owner prefix"}));
}

TEST_F(ParamSelectorTest, AssignOnAnEmptyMainSelectorMapsEmptyAndStartsTheAssignMode)
{
    mMacros.mEntries = {{0, "Cutoff", "Cutoff"}};
    ParamSelector& selector = Build("mapping-index=\"0\"");
    selector.SetText({});
    // Id -2 is Assign. With no destination set, the selector first maps Empty, then brings up part
    // 0 and its view, and starts the assignment last.
    mAnswer = -2;
    Click(selector);
    EXPECT_EQ(selector.GetText(), "");
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"entries Slot Owner prefix", "map Slot Owner -> Empty 0 0",
                                                        "part 0", "open view 0", "notify -1 0", "assign Slot Owner"}));
}

TEST_F(ParamSelectorTest, MacroShortcutMappingModeAndHiddenPopup)
{
    mMacros.mEntries = {{0, "Cutoff", "Cutoff"}};
    // Without mapping index a selector standing for macro 3 opens the panel on it.
    mMacros.mMacroNumber = 3;
    ParamSelector& macro = Build();
    // The click goes straight to the macro without asking for entries, so no menu opens. Macro
    // numbers count from one and the edited index from zero, hence 3 becomes "edit macro 2", sent
    // once the panel is open.
    Click(macro);
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"mode off", "open view 0", "open panel", "edit macro 2"}));
    EXPECT_TRUE(mShown.empty());

    // With the mapping mode on and a single-slot owner pending, a click only ends the mode.
    mMacros.mCalls.clear();
    mMacros.mMacroNumber = 0;
    mMacros.mMappingMode = true;
    mMacros.mSingleSlotTarget = true;
    Click(macro);
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"mode off"}));

    mMacros.mCalls.clear();
    mMacros.mMappingMode = true;
    mMacros.mSingleSlotTarget = false;
    uitest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    ParamSelector& hidden = Build("show-popup=\"0\"");
    Click(hidden);
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"close panel", "mode off"}));
    EXPECT_TRUE(mShown.empty());
    EXPECT_NE(log.Find("[param selector] do not show popup"), "");
}

TEST_F(ParamSelectorTest, ArrowCornersAndATransparentArrowColour)
{
    ParamSelector& selector = Build();
    selector.setSize(100, 30);
    selector.LayoutChildren();
    const juce::Rectangle<float> bounds = selector.GetArrow().getBounds();
    EXPECT_EQ(bounds, juce::Rectangle<float>(91.0f, 13.0f, 8.0f, 5.0f));
    EXPECT_TRUE(selector.GetArrow().contains(95.0f, 14.0f));
    // The box spans x 91 to 99 and y 13 to 18. Near its bottom edge only the middle is filled, so
    // x 92 lies outside: this probe is the one that tells a triangle pointing down from one
    // pointing up.
    EXPECT_FALSE(selector.GetArrow().contains(92.0f, 17.5f));

    // A fully transparent colour leaves the path empty instead of laying out an unseen arrow.
    ParamSelector& plain = Build("arrow-color=\"00000000\"");
    plain.setSize(100, 30);
    plain.LayoutChildren();
    EXPECT_TRUE(plain.GetArrow().isEmpty());
}

} // namespace
