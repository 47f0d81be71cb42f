// The macro content panel over a recording macro model: rows limited to the
// GUI's rows, labels with part prefixes, selection by click, shift and ctrl,
// deletion by menu and key, and the assign mode left on hiding.
#include "MacroWidgetsFixture.h"

#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace macrowidgettest;

// Stands in for the macro model so that a test can set what the panel reads and check what it
// writes. Reads are answered from public fields that a test may change between calls, while
// mapping changes and edit gestures land in one ordered list of strings, which lets a test compare
// the order across both kinds. Changing a field notifies nobody, so a test calls the panel itself
// when it must read the model again.
class PanelModel : public IMacroPanelModel
{
public:
    void SetMacroPanel(MacroContentPanel* inPanel) override { mPanel = inPanel; }
    std::int32_t GetCurrentSlot() const override { return mSlot; }
    // Hands over the stored rows whatever slot is asked for, even when the GUI has fewer; limiting
    // them is left to the panel. An empty list answers false.
    bool GetEditedMacroRows(std::int32_t, std::vector<MacroRowParams>& outRows) const override
    {
        outRows = mRows;
        return !mRows.empty();
    }
    std::vector<std::int32_t> GetMacroParamIds(std::int32_t) const override { return {900, 901}; }
    std::vector<std::int32_t> GetMacroNameParamIds(std::int32_t) const override { return {910, 911}; }
    std::int32_t GetEditedMacroIndex() const override { return 0; }
    bool IsMacroMapped(std::int32_t) const override { return true; }
    bool IsTwoPartPreset() const override { return mTwoParts; }
    std::int32_t GetPartEditMode() const override { return mPartEdit; }
    void SetPartEditMode(std::int32_t inSlot) override { mPartEdit = inSlot; }
    bool IsMidiLearnOn() const override { return false; }
    bool IsMappingModeOn() const override { return mMappingMode; }
    void SetMappingModeParam(bool inOn) override { mMappingMode = inOn; }
    std::int32_t GetPendingAssignTarget() const override { return mPending; }
    void SetCurrentMapAssignTarget(std::int32_t inId) override { mPending = inId; }
    void UpdateAssignTarget(std::int32_t) override {}
    void NotifyMacroAssignedParamChanged(std::int32_t, bool) override {}
    // Looks up by owner alone and ignores the index, so each row needs an owner id of its own. An
    // owner missing from the map gives -1 and false.
    bool GetMappingTarget(std::int32_t inOwner, std::size_t, std::int32_t& outTarget) const override
    {
        const auto it = mTargets.find(inOwner);
        outTarget = it != mTargets.end() ? it->second : -1;
        return it != mTargets.end();
    }
    // Clears the top bit, then keeps the remainder below 1000000, so 2000005 reads "Param 5". The
    // cast to unsigned comes first because an id with the top bit set is negative as a signed
    // number.
    std::string GetTargetDisplayText(std::int32_t inTarget) const override
    {
        return "Param " + std::to_string((static_cast<std::uint32_t>(inTarget) & 0x7FFFFFFFu) % 1000000);
    }
    std::string GetPartMacroName(std::int32_t) const override { return {}; }
    // Records the call and carries out only deletions: target -1 erases the owner, so the row
    // reads as unmapped from then on. Another target is recorded but not stored. Deleting row 1
    // gives "map 101 -1 1".
    bool SetMapping(std::int32_t inOwner, std::int32_t inTarget, std::int32_t inIndex) override
    {
        mCalls.push_back("map " + std::to_string(inOwner) + " " + std::to_string(inTarget) + " " +
                         std::to_string(inIndex));
        if (inTarget == -1)
            mTargets.erase(inOwner);
        return true;
    }
    void SetCurrentPresetEdited() override { ++mEdited; }
    void BeginEdit(std::int32_t inId) override { mCalls.push_back("begin " + std::to_string(inId)); }
    void EndEdit(std::int32_t inId) override { mCalls.push_back("end " + std::to_string(inId)); }

    MacroContentPanel* mPanel = nullptr;
    std::int32_t mSlot = 0;
    std::vector<MacroRowParams> mRows;
    // Owner id to target id; a missing key is what makes a row unmapped.
    std::map<std::int32_t, std::int32_t> mTargets;
    bool mTwoParts = false;
    std::int32_t mPartEdit = 0;
    bool mMappingMode = false;
    // -1 means that no target is pending.
    std::int32_t mPending = -1;
    int mEdited = 0;
    // Only grows by itself, so a test clears it before checking the calls of its next step alone.
    std::vector<std::string> mCalls;
};

class MacroContentPanelTest : public MacroPanelTest
{
protected:
    MacroContentPanelTest()
    {
        BuildPanelsOver(mMacros);
        // The answer is read when a menu opens, not when the provider is set, so a test can change
        // mAnswer between clicks: 1 picks "Delete", 0 dismisses the menu.
        SetPopupMenuProvider([this](const juce::PopupMenu&, const juce::PopupMenu::Options&) { return mAnswer; });
        // Eight storage slots: owners 100.., minimums 200.., maximums 300...
        for (std::int32_t k = 0; k < 8; ++k)
            mMacros.mRows.push_back({100 + k, 200 + k, 300 + k, {400 + k}, {500 + k}, 600 + k});
        // Row k drives target 10 + k through owner 100 + k: row 2 has owner 102, target 12 and the
        // label "Param 12".
        for (std::int32_t k = 0; k < 8; ++k)
            mMacros.mTargets[100 + k] = 10 + k;
    }
    // Members of this class are destroyed before those of its base, so without the explicit resets
    // the inherited widget tree would outlive mMacros. The menu provider is cleared as well
    // because its lambda holds this fixture's pointer.
    ~MacroContentPanelTest() override
    {
        // The widgets leave the recording model when destroyed: they go first.
        mBuilder.reset();
        mRoot.reset();
        SetPopupMenuProvider(nullptr);
    }

    // Gives the row indices in ascending order, so expectations don't depend on the order of the
    // clicks.
    std::vector<std::size_t> Selected(const MacroContentPanel& inPanel) const
    {
        std::vector<std::size_t> rows;
        for (std::size_t k = 0; k < inPanel.GetRows().size(); ++k)
            if (inPanel.IsRowSelected(k))
                rows.push_back(k);
        return rows;
    }

    PanelModel mMacros;
    int mAnswer = 0;
};

// The model holds eight mapped rows and the GUI six, so owners 106 and 107 must stay out of both
// the display and the deletion.
TEST_F(MacroContentPanelTest, ShowsOnlyTheRowsTheGuiHasAndActsOnThemAlone)
{
    MacroContentPanel& panel = BuildPanel(6);
    ASSERT_EQ(panel.GetRows().size(), 6u);
    EXPECT_EQ(mMacros.mPanel, &panel);
    for (std::size_t k = 0; k < 6; ++k)
    {
        const auto& row = panel.GetRows()[k];
        EXPECT_EQ(row.mButton->GetText(), "Param " + std::to_string(10 + k));
        EXPECT_TRUE(row.mButton->isVisible());
        EXPECT_TRUE(row.mMacroViewSlider->isVisible());
        EXPECT_TRUE(row.mMacroEnv->isVisible());
        // The cast is to a reference: a slider that isn't view controlled throws and fails the
        // test instead of yielding a null pointer.
        EXPECT_EQ(dynamic_cast<IViewControlled&>(*row.mMinSlider).GetParamIdFromIdx(0), 200 + static_cast<int>(k));
        EXPECT_EQ(dynamic_cast<IViewControlled&>(*row.mMaxSlider).GetParamIdFromIdx(0), 300 + static_cast<int>(k));
        EXPECT_EQ(dynamic_cast<IViewControlled&>(*row.mMacroViewSlider).GetParamIdFromIdx(0),
                  100 + static_cast<int>(k));
    }
    EXPECT_EQ(dynamic_cast<IViewControlled&>(*panel.GetMacroWidgets()[1].mKnob).GetParamIdFromIdx(0), 901);

    EXPECT_TRUE(panel.keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(Selected(panel).size(), 6u);
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    // Comparing the whole list checks the ascending order and also that rows 6 and 7 got no call.
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"map 100 -1 0", "map 101 -1 1", "map 102 -1 2", "map 103 -1 3",
                                                        "map 104 -1 4", "map 105 -1 5"}));
    // The preset is marked edited once for each deleted row, not once for the key press.
    EXPECT_EQ(mMacros.mEdited, 6);
    // The emptied rows are hidden, with the macro's view and the curve beside them.
    for (const auto& row : panel.GetRows())
    {
        EXPECT_FALSE(row.mButton->isVisible());
        EXPECT_FALSE(row.mMacroViewSlider->isVisible()) << "a macro box stays beside an empty row";
        EXPECT_FALSE(row.mMacroEnv->isVisible()) << "a curve stays beside an empty row";
    }
    // An unhandled key must return false, so that JUCE can offer it to the parent component.
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress('x')));
}

// A part cleared while it is edited rebinds the main slot's macro: its
// toolbar slider is on only when one of the rows maps something.
TEST_F(MacroContentPanelTest, AClearedPartLeavesTheToolbarSliderOnOnlyForAMappedRow)
{
    std::string gui = Gui(2);
    const std::string panelStart = "<macro-content-panel";
    // The knob goes in just before the panel's opening tag, outside the panel. If the tag weren't
    // found, insert would throw on the npos position.
    gui.insert(gui.find(panelStart),
               R"(<knob title="Toolbar_Macros 1 Slider" x="50" y="0" w="10" h="10" param="Pad"/>)");
    ASSERT_TRUE(Build(gui)) << Error();
    MacroContentPanel& panel = Get<MacroContentPanel>("Panel");
    auto* slider = panel.GetMacroWidgets()[0].mToolbarSlider;
    ASSERT_NE(slider, nullptr);
    // The same number as the slot cleared below, which makes the cleared part the one being
    // edited.
    mMacros.mSlot = 1;
    // Off, on, off again: the last pass shows that the slider doesn't stay on from the mapped
    // pass.
    for (const bool mapped : {false, true, false})
    {
        mMacros.mTargets.clear();
        // Owner 101 is the second of the two rows, so looking at the first row alone would miss
        // it.
        if (mapped)
            mMacros.mTargets[101] = 11;
        panel.OnSlotCleared(1);
        EXPECT_EQ(slider->isEnabled(), mapped) << (mapped ? "a mapped row" : "no mapped row");
    }
}

TEST_F(MacroContentPanelTest, DeleteOnASelectedRowDeletesEverySelectedRow)
{
    MacroContentPanel& panel = BuildPanel(6);
    Click(panel, 1);
    Click(panel, 3, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(Selected(panel), (std::vector<std::size_t>{1, 3}));
    mAnswer = 1;
    Click(panel, 3, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"map 101 -1 1", "map 103 -1 3"}));

    // An unselected row alone.
    mMacros.mCalls.clear();
    // A plain click moves the selection to row 4, which puts row 0 outside it for the right click
    // that follows.
    Click(panel, 4);
    Click(panel, 0, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"map 100 -1 0"}));
    // A dismissed menu deletes nothing.
    mMacros.mCalls.clear();
    mAnswer = 0;
    Click(panel, 4, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(mMacros.mCalls.empty());
}

TEST_F(MacroContentPanelTest, ShiftClickSelectsTheRangeFromTheAnchor)
{
    MacroContentPanel& panel = BuildPanel(6);
    Click(panel, 1);
    EXPECT_EQ(mMacros.mPending, 11) << "the clicked row's target becomes the pending target";
    Click(panel, 4, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(Selected(panel), (std::vector<std::size_t>{1, 2, 3, 4}));
    // The anchor stays on row 1, not on the row clicked with shift, so another shift click would
    // again extend from row 1.
    EXPECT_EQ(panel.GetSelectionAnchor(), 1);
    Click(panel, 5);
    EXPECT_EQ(Selected(panel), (std::vector<std::size_t>{5}));
}

TEST_F(MacroContentPanelTest, TargetsInAPartOfATwoPartPresetReadWithThePartPrefix)
{
    mMacros.mTargets[100] = 2000005;
    // The millions digit is the part and the remainder the parameter: 1000007 is parameter 7 of
    // part 1, 2000005 parameter 5 of part 2. A plain 12, as row 2 keeps, belongs to no part and
    // gets no prefix.
    mMacros.mTargets[101] = 1000007;
    // An internal parameter of part 2: its id carries the flag in the top bit.
    mMacros.mTargets[103] = static_cast<std::int32_t>(2000009u | 0x80000000u);
    MacroContentPanel& panel = BuildPanel(6);
    EXPECT_EQ(panel.GetRows()[0].mButton->GetText(), "Param 5");
    mMacros.mTwoParts = true;
    // Setting the flag tells the panel nothing; this call makes it build the labels anew.
    panel.UpdateMacroViews();
    EXPECT_EQ(panel.GetRows()[0].mButton->GetText(), "P2 Param 5");
    EXPECT_EQ(panel.GetRows()[1].mButton->GetText(), "P1 Param 7");
    EXPECT_EQ(panel.GetRows()[2].mButton->GetText(), "Param 12");
    // The stored id is negative, so the part can be read only once the top bit is masked off:
    // 2000009 then gives part 2, parameter 9.
    EXPECT_EQ(panel.GetRows()[3].mButton->GetText(), "P2 Param 9");
}

// The controls to assign lie on other pages: hiding the panel keeps the
// assign mode, a second click on "Add destination" ends it.
TEST_F(MacroContentPanelTest, HidingKeepsTheAssignModeAndAddDestinationTogglesIt)
{
    MacroContentPanel& panel = BuildPanel(6);
    auto& add = Get<Button>("Panel Macro Add Destination");
    panel.onSmartComponentClicked(&add, MouseAt(add, 2, 2));
    EXPECT_TRUE(mMacros.mMappingMode);
    EXPECT_EQ(mMacros.mPartEdit, 0);
    // Plays the part of a target picked while the mode is on, so that the checks show hiding keeps
    // it and the second click resets it to -1.
    mMacros.mPending = 12;
    panel.NotifyShownChanged(false);
    EXPECT_TRUE(mMacros.mMappingMode);
    EXPECT_EQ(mMacros.mPending, 12);
    panel.onSmartComponentClicked(&add, MouseAt(add, 2, 2));
    EXPECT_FALSE(mMacros.mMappingMode);
    EXPECT_EQ(mMacros.mPending, -1);

    // Envelope edits open and close one gesture on the row's destination
    // (the range parameters are the host's only through it).
    auto* envelope = panel.GetRows()[2].mMacroEnv;
    panel.OnMouseDown(envelope, MouseAt(*envelope, 1, 1));
    panel.OnMouseUp(envelope, MouseAt(*envelope, 1, 1));
    // Row 2's owner 102 maps to 12, so the gesture names the destination and not one of the
    // curve's own parameters. The exact match also shows that the clicks and the hiding above
    // recorded no mapping or gesture.
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"begin 12", "end 12"}));

    // So do drags on the points and segments the curve adds to its editor;
    // removing one keeps the rows.
    mMacros.mCalls.clear();
    auto added = std::make_unique<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>("Added Point");
    // JUCE doesn't take ownership here: the unique_ptr still owns the child, and its destruction
    // below takes it out of the envelope while the panel is alive.
    envelope->addAndMakeVisible(added.get());
    added->mouseDown(MouseAt(*added, 1, 1));
    added->mouseUp(MouseAt(*added, 1, 1));
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"begin 12", "end 12"}));
    added.reset();
    EXPECT_EQ(panel.GetRows().size(), 6u);
}

TEST_F(MacroContentPanelTest, ARowWithoutItsMaximumKnobIsABuildError)
{
    EXPECT_FALSE(Build(Gui(3, true)));
    EXPECT_NE(Error().find("Error in MacroContentPanel mMaxSlider"), std::string::npos) << Error();
}

// Clicks as a user makes them: the container button flips itself on the
// release before the panel hears of the click.
TEST_F(MacroContentPanelTest, ClicksOnTheRowButtonsSelectAsTheModifiersSay)
{
    MacroContentPanel& panel = BuildPanel(6);
    // Sends press and release to the button itself, so its own flip and the panel's handler both
    // run, in their real order.
    const auto press = [&](std::size_t inRow, juce::ModifierKeys inMods = {}) {
        Button& button = *panel.GetRows()[inRow].mButton;
        button.mouseDown(MouseAt(button, 5, 5, inMods));
        button.mouseUp(MouseAt(button, 5, 5, inMods));
    };
    // Each step starts from the selection the previous one left, and mSelected is the whole
    // selection expected afterwards; reordering steps changes their results.
    struct Step
    {
        std::size_t mRow;
        juce::ModifierKeys mMods;
        std::vector<std::size_t> mSelected;
    };
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    // The second ctrl click on row 3 takes it out again, yet the shift click on row 4 still ranges
    // from row 1. A plain click on row 2, one of several selected rows, then clears everything,
    // and only the next one selects row 2 alone.
    for (const Step& step : {Step{1, {}, {1}}, Step{3, ctrl, {1, 3}}, Step{3, ctrl, {1}}, Step{4, shift, {1, 2, 3, 4}},
                             Step{2, {}, {}}, Step{2, {}, {2}}, Step{5, ctrl, {2, 5}}, Step{3, ctrl, {2, 3, 5}}})
    {
        press(step.mRow, step.mMods);
        EXPECT_EQ(Selected(panel), step.mSelected) << "after a click on row " << step.mRow;
    }

    // A right click leaves the selection as it was: a dismissed menu changes
    // nothing, "Delete" on a selected row deletes every selected row.
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    press(3, right);
    EXPECT_EQ(Selected(panel), (std::vector<std::size_t>{2, 3, 5}));
    press(0, right);
    EXPECT_EQ(Selected(panel), (std::vector<std::size_t>{2, 3, 5}));
    EXPECT_TRUE(mMacros.mCalls.empty());
    mAnswer = 1;
    press(5, right);
    EXPECT_EQ(mMacros.mCalls, (std::vector<std::string>{"map 102 -1 2", "map 103 -1 3", "map 105 -1 5"}));
}

// The GUI file binds a row's curve editor to macro 1; the edited macro's own
// curve is what the editor shows and drags once the panel rebinds it.
TEST_F(MacroContentPanelTest, ARowsCurveEditorFollowsTheEditedMacrosCurve)
{
    std::vector<int> ids;
    // Indices 0 to 4 are macro 1's curve, 5 to 9 macro 2's in the same order, so ids[7] is M2X1
    // and ids[8] is M2Y1.
    for (const char* name : {"M1X0", "M1Y0", "M1X1", "M1Y1", "M1N", "M2X0", "M2Y0", "M2X1", "M2Y1", "M2N"})
        ids.push_back(mModel.Add({name, name, {}, 0.0f, 0.0f}));
    // Gives macro 2's second point values that differ from macro 1's zeros; otherwise the editor
    // could show the wrong curve unnoticed.
    mModel.SetValue(ids[8], 0.75f, false);
    mModel.SetValue(ids[7], 1.0f, false);
    // Row 0 now carries macro 2's ids: X values, Y values, then the last active point, while the
    // GUI text below names macro 1's parameters.
    mMacros.mRows[0] = {100, 200, 300, {ids[5], ids[7]}, {ids[6], ids[8]}, ids[9]};
    std::string gui = Gui(2);
    const std::string knob = "<knob title=\"Macro Envelope 1 Editor\" x=\"230\" y=\"30\" w=\"10\" h=\"10\" "
                             "param=\"Pad\"/>";
    // The text must match the fixture's GUI to the letter; the check stops here before replace
    // would throw on a position not found.
    ASSERT_NE(gui.find(knob), std::string::npos);
    // Keeps the knob's title, by which the test later gets the editor.
    std::string curve = "<multisegment title=\"Macro Envelope 1 Editor\" x=\"230\" y=\"30\" w=\"160\" h=\"200\" "
                        "max-points=\"2\" segment-color=\"FF40C0FF\">";
    // Each piece closes the param attribute and opens the title, leaving the last quote to the
    // loop: param="M1X0" title="X1". Titles count points from one, the parameter names from zero.
    for (const char* param : {"M1X0\" title=\"X1", "M1Y0\" title=\"Y1", "M1X1\" title=\"X2", "M1Y1\" title=\"Y2",
                              "M1N\" title=\"EnvelopLastActivePointIndex"})
        curve += std::string("<multiple_params param=\"") + param + "\"/>";
    gui.replace(gui.find(knob), knob.size(), curve + "</multisegment>");
    ASSERT_TRUE(Build(gui)) << Error();
    MacroContentPanel& panel = Get<MacroContentPanel>("Panel");
    panel.UpdateMacroViews();
    auto& editor = Get<Vorlake::JuceVorlakeLib::Envelopes::BasicMultiPointEnvelopEditor>("Macro Envelope 1 Editor");
    // The flag picks the coordinate: false asks for a point's X parameter, true for its Y.
    EXPECT_EQ(editor.GetPointParam(0, false), ids[5]);
    EXPECT_EQ(editor.GetPointParam(1, true), ids[8]);
    EXPECT_FLOAT_EQ(editor.GetPointX(1), 1.0f);
    EXPECT_FLOAT_EQ(editor.GetPointY(1), 0.75f);
    // Pixels count downwards, so three quarters of the height lies near value 0.25, well below the
    // 0.75 set above.
    editor.MovePoint(editor.XToPixel(1), editor.getHeight() * 3 / 4, 1, true, false);
    EXPECT_LT(Value("M2Y1"), 0.75f) << "a drag moves the edited macro's curve";
    EXPECT_FLOAT_EQ(Value("M1Y1"), 0.0f) << "a drag leaves macro 1's curve alone";
}

} // namespace
