// The parameter selector and the macro content panel over the real macro
// mapping manager (through the bridge the plug-in gives them): the selector's
// menu and the storage its choices write, the panel's rows, deletions and
// part prefixes read from the manager's tables.
#include "MacroWidgetsFixture.h"

#include "Macros/MacroWidgetBridge.h"
#include "macros_test_support.h"

#include <gtest/gtest.h>

namespace
{
namespace WL = Vorlake::WrapperLib;
using namespace macrowidgettest;
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

// A manager over the test host, and the widgets' bridge over it; the
// widgets are built by the tag creators the tests register over the bridge.
class MacroWidgetBridgeTest : public MacroPanelTest
{
protected:
    explicit MacroWidgetBridgeTest(macrotest::InstrumentShape inShape = {2, 8}) : mManager(inShape)
    {
        mModel.Add({"Knob1", "Knob1", {}, 0.0f, 0.0f});
        WL::MacroWidgetBridge::Services services;
        services.mPresetEdited = [this] { ++mEdited; };
        mBridge.SetServices(std::move(services));
        BuildPanelsOver(mBridge);
        BuildSelectorsOver(mBridge);
        AnswerMenus(mShown, mAnswer);
    }
    ~MacroWidgetBridgeTest() override
    {
        SetPopupMenuProvider(nullptr);
        // The widgets unregister from the manager before it goes.
        mBuilder.reset();
        mRoot.reset();
    }

    std::int32_t Id(const std::string& inName, std::uint32_t inSlot = 0) const
    {
        return mManager.mHost.Id(inName, inSlot);
    }
    std::int32_t Stored(const std::string& inStorage) const { return mManager.mHost.GetIntData(Id(inStorage)); }

    macrotest::Manager mManager;
    WL::MacroWidgetBridge mBridge{mManager.mMgr, mManager.mHost};
    std::vector<std::string> mShown;
    int mAnswer = 0;
    int mEdited = 0;
};

// -- The parameter selector ------------------------------------------------------------------------

class ParamSelectorOverManagerTest : public MacroWidgetBridgeTest
{
protected:
    ParamSelector& BuildSelector(const std::string& inParam = "Knob1")
    {
        if (!Build("<param-selector title=\"S\" x=\"0\" y=\"0\" w=\"100\" h=\"30\" param=\"" + inParam +
                   "\" mapping-index=\"0\" show-prefix=\"0\"/>"))
            throw std::runtime_error(Error());
        return Get<ParamSelector>("S");
    }
    void Choose(ParamSelector& ioSelector, int inAnswer)
    {
        mAnswer = inAnswer;
        ioSelector.mouseDown(MouseAt(ioSelector, 5, 5));
    }
};

TEST_F(ParamSelectorOverManagerTest, ListsThePageByPartAndItsChoicesWriteTheStorage)
{
    ParamSelector& selector = BuildSelector();
    const std::int32_t knob = Id("Knob1");
    ASSERT_EQ(mManager.mMgr.GetParamSelectors(knob), (std::vector<ParamSelector*>{&selector}));

    // The knob's page lists "Level" and "Cutoff" in the main slot.
    Choose(selector, 1);
    EXPECT_EQ(mShown,
              (std::vector<std::string>{"Main: Level(1) Cutoff(2)", "Part 1:", "Part 2:", "-(-1)", "Assign(-2)"}));
    EXPECT_EQ(selector.GetText(), "Level");
    EXPECT_EQ(Stored("__HW_Mapped__0"), Id("Level"));
    // A new destination is an edit of the preset: it may not be left unsaved unmarked.
    EXPECT_EQ(mEdited, 1);

    Choose(selector, 2);
    EXPECT_EQ(Stored("__HW_Mapped__0"), Id("Cutoff"));

    // "-" empties the storage slot: the box goes blank, and the next menu
    // ticks no destination.
    Choose(selector, -1);
    EXPECT_EQ(selector.GetText(), "");
    EXPECT_EQ(Stored("__HW_Mapped__0"), -1);
    EXPECT_EQ(mEdited, 3);
    Choose(selector, 0);
    EXPECT_EQ(mShown[3], "-(-1)");

    // "Assign" starts the mapping-assign mode for the knob.
    Choose(selector, -2);
    EXPECT_TRUE(mManager.mMgr.IsMappingModeOn());
}

TEST_F(ParamSelectorOverManagerTest, AnUnknownParameterIsLoggedAndADestroyedSelectorForgotten)
{
    const std::int32_t knob = Id("Knob1");
    BuildSelector();
    ASSERT_EQ(mManager.mMgr.GetParamSelectors(knob).size(), 1u);
    // A rebuild destroys the old selector: the manager must not keep it.
    BuildSelector();
    EXPECT_EQ(mManager.mMgr.GetParamSelectors(knob).size(), 1u);
    mBuilder.reset();
    mRoot.reset();
    EXPECT_TRUE(mManager.mMgr.GetParamSelectors(knob).empty());

    paramstest::LogLines log;
    ParamSelector& nobody = BuildSelector("Pad");
    EXPECT_EQ(log.Count("ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: Pad"), 1u);
    // Its popup has nothing to list and its mapping calls are refused.
    Choose(nobody, 1);
    EXPECT_TRUE(mShown.empty());
    // A destination for no mappable owner changes nothing: the preset is not
    // edited; an unknown destination of a known owner empties its slot, an edit.
    mEdited = 0;
    EXPECT_FALSE(mBridge.SetSelectorDestination("Pad", "Level", 0, 0));
    EXPECT_EQ(mEdited, 0);
    EXPECT_FALSE(mBridge.SetSelectorDestination("Knob1", "Nowhere", 0, 0));
    EXPECT_EQ(mEdited, 1);
}

// Selectors of a macro: the one without mapping index stands for the macro and
// reads its name; every selector of the macro hears whether the macro still
// drives anything when one of its slots changes.
TEST_F(ParamSelectorOverManagerTest, MacroSelectorsShowTheMacroNameAndWhetherItDrivesAnything)
{
    ASSERT_TRUE(Build(R"(<param-selector title="Own" x="0" y="0" w="100" h="30" param="Macro1" show-prefix="0"/>
<param-selector title="Slot0" x="0" y="40" w="100" h="30" param="Macro1" mapping-index="0" show-prefix="0"/>)"))
        << Error();
    ParamSelector& own = Get<ParamSelector>("Own");
    ParamSelector& slot0 = Get<ParamSelector>("Slot0");
    std::vector<int> ownDefined, slotDefined;
    own.GetAssociatedMacroDefinedSignal().connect([&](int inValue) { ownDefined.push_back(inValue); });
    slot0.GetAssociatedMacroDefinedSignal().connect([&](int inValue) { slotDefined.push_back(inValue); });
    const std::int32_t macro = Id("Macro1");

    ASSERT_TRUE(mManager.mMgr.SetMapping(macro, Id("Level"), 0));
    ASSERT_TRUE(mManager.mMgr.SetMapping(macro, Id("Cutoff"), 1));
    EXPECT_EQ(slot0.GetText(), "Level");
    EXPECT_EQ(own.GetText(), mManager.mMgr.GetMappedParamDisplayName(macro, false));
    EXPECT_FALSE(own.GetText().empty());
    // A plain target is no macro: nothing to announce yet.
    EXPECT_TRUE(ownDefined.empty());

    // Emptying slot 0 leaves slot 1 mapped; emptying slot 1 leaves nothing.
    ASSERT_TRUE(mManager.mMgr.SetMapping(macro, -1, 0));
    EXPECT_EQ(slot0.GetText(), "");
    EXPECT_EQ(slotDefined, std::vector<int>{1});
    ASSERT_TRUE(mManager.mMgr.SetMapping(macro, -1, 1));
    EXPECT_EQ(ownDefined, (std::vector<int>{1, 0}));
    EXPECT_EQ(slotDefined, (std::vector<int>{1, 0})) << "slot 0's selector hears it too, its text left alone";
    EXPECT_EQ(slot0.GetText(), "");
    EXPECT_EQ(own.GetText(), mManager.mMgr.GetMappedParamDisplayName(macro, false));
}

// A knob a MIDI controller drives shows what its chain ends on: two steps
// for an on/off target; the indicators go away with the assignment.
TEST_F(ParamSelectorOverManagerTest, AKnobsSelectorShowsTheStepsOfWhatItsChainDrives)
{
    ParamSelector& selector = BuildSelector("Knob1");
    std::vector<int> steps;
    std::vector<int> bipolar;
    selector.GetStepsSignal().connect([&](int inValue) { steps.push_back(inValue); });
    selector.GetBipolarSignal().connect([&](int inValue) { bipolar.push_back(inValue); });
    ASSERT_TRUE(mManager.mMgr.SetMapping(Id("Knob1"), Id("Knob2"), 0));
    ASSERT_TRUE(mManager.mMgr.SetMapping(Id("Knob2"), Id("Switch"), 0));
    mManager.mHost.mMidiAssigned.insert(Id("Knob1"));
    mManager.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    EXPECT_EQ(steps, (std::vector<int>{0, 2}));
    EXPECT_EQ(bipolar, std::vector<int>{0}) << "the switch is no centred parameter";

    steps.clear();
    mManager.mHost.mMidiAssigned.clear();
    mManager.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    EXPECT_EQ(steps, std::vector<int>{0});
}

// -- The macro content panel --------------------------------------------------------------------------

// Macro1 has eight storage slots, mapped onto eight different parameters.
class MacroPanelOverManagerTest : public MacroWidgetBridgeTest
{
protected:
    MacroPanelOverManagerTest()
    {
        const std::int32_t macro = Id("Macro1");
        for (std::int32_t k = 0; k < 8; ++k)
            EXPECT_TRUE(mManager.mMgr.SetMapping(macro, Id(kTargets[k]), k)) << kTargets[k];
    }
    static constexpr const char* kTargets[8] = {"Level",    "Cutoff",   "Switch",   "Spare",
                                                "__Macro1", "__Macro2", "__Macro3", "__Macro4"};

    std::int32_t Target(std::size_t inIndex) const
    {
        std::int32_t target = -1;
        mManager.mMgr.GetMappingTarget(Id("Macro1"), target, inIndex);
        return target;
    }
    std::vector<std::int32_t> Targets() const
    {
        std::vector<std::int32_t> targets;
        for (std::size_t k = 0; k < 8; ++k)
            targets.push_back(Target(k));
        return targets;
    }
};

TEST_F(MacroPanelOverManagerTest, EightStorageSlotsAndSixRowsShowSixRowsBoundToTheMapping)
{
    MacroContentPanel& panel = BuildPanel(6);
    EXPECT_EQ(mManager.mMgr.GetMacroPanel(), &panel);
    ASSERT_EQ(panel.GetRows().size(), 6u);
    const WL::MappingFamily& family = mManager.mMgr.GetSlot(0).mFamilies.at("Macro1_Mapped");
    for (std::size_t k = 0; k < 6; ++k)
    {
        const MacroContentPanel::Row& row = panel.GetRows()[k];
        EXPECT_EQ(row.mButton->GetText(), mManager.mMgr.GetMappedParamDisplayName(Id(kTargets[k]), false));
        EXPECT_FALSE(row.mButton->GetText().empty());
        EXPECT_TRUE(row.mButton->isVisible());
        EXPECT_EQ(dynamic_cast<IViewControlled&>(*row.mMinSlider).GetParamIdFromIdx(0), family.mMinParamIds[k]);
        EXPECT_EQ(dynamic_cast<IViewControlled&>(*row.mMaxSlider).GetParamIdFromIdx(0), family.mMaxParamIds[k]);
    }
    // Select all and delete: the six shown rows go, the two beyond the GUI stay.
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(Targets(), (std::vector<std::int32_t>{-1, -1, -1, -1, -1, -1, Id("__Macro3"), Id("__Macro4")}));
    EXPECT_EQ(Stored("Macro1_Mapped0"), -1);
    EXPECT_EQ(mEdited, 6);
    EXPECT_FALSE(panel.GetRows()[0].mButton->isVisible());

    // The panel unregisters when it goes.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(mManager.mMgr.GetMacroPanel(), nullptr);
}

TEST_F(MacroPanelOverManagerTest, DeleteOnASelectedRowDeletesEverySelectedRow)
{
    MacroContentPanel& panel = BuildPanel(6);
    Click(panel, 1);
    Click(panel, 3, juce::ModifierKeys::ctrlModifier);
    mAnswer = 1;
    Click(panel, 3, juce::ModifierKeys::rightButtonModifier);
    std::vector<std::int32_t> expected;
    for (std::size_t k = 0; k < 8; ++k)
        expected.push_back(k == 1 || k == 3 ? -1 : Id(kTargets[k]));
    EXPECT_EQ(Targets(), expected);

    // Right-clicking an unselected row deletes it alone.
    Click(panel, 4);
    Click(panel, 0, juce::ModifierKeys::rightButtonModifier);
    expected[0] = -1;
    EXPECT_EQ(Targets(), expected);
}

TEST_F(MacroPanelOverManagerTest, APartTwoTargetOfATwoPartPresetReadsWithThePartPrefix)
{
    macrotest::FakeHost& host = mManager.mHost;
    host.mInstrument[1] = 25;
    host.mInstrument[2] = 25;
    // The first storage slot drives "Level" of part 2 (stored qualified, as
    // the main macros' storage reads in any slot).
    ASSERT_TRUE(mManager.mMgr.SetMapping(Id("Macro1"), Id("Level", 2), 0));
    ASSERT_EQ(Target(0), Id("Level", 2));
    MacroContentPanel& panel = BuildPanel(6);
    const std::string level = mManager.mMgr.GetMappedParamDisplayName(Id("Level", 2), false);
    EXPECT_EQ(panel.GetRows()[0].mButton->GetText(), level) << "a single-part preset has no prefix";
    host.mMulti = true;
    panel.UpdateMacroViews();
    EXPECT_EQ(panel.GetRows()[0].mButton->GetText(), "P2 " + level);
    EXPECT_EQ(panel.GetRows()[1].mButton->GetText(), mManager.mMgr.GetMappedParamDisplayName(Id("Cutoff"), false));
}

} // namespace
