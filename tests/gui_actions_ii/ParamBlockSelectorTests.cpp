// The parameter block selector: widgets declared on the first copy of a block
// follow the copy that a discrete selector parameter chooses.
#include "ParamBlockFixture.h"

#include "actions/ParamBlockSelector.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "widgets/SignalDisplayWidgets.h"

#include <set>
#include <utility>

namespace
{
using namespace paramblocktest;
using Vorlake::JuceVorlakeLib::ParamBlockSelector;

// The widgets that MIDI learn knows, by parameter id, as the plug-in's
// assignment manager keeps them.
class AssignmentRegistry : public Vorlake::JuceVorlakeLib::DeclarativeUI::IMidiAssignmentManager
{
public:
    // The pairs go into a set, so one component can be listed under several ids, while adding the
    // same pair twice leaves one entry.
    void AddAssignable(SmartComponent* inComponent, int inParamId) override
    {
        mRegistered.insert({inComponent, inParamId});
    }
    void RemoveAssignable(SmartComponent* inComponent, int inParamId) override
    {
        // Erases the exact pair of component and id, and does nothing if it is absent. A widget
        // that kept its old id registered after a move would show up as an extra pair in the
        // test's comparison.
        mRegistered.erase({inComponent, inParamId});
    }
    bool CheckAssignmentTableSize(int, int) const override { return true; }
    std::set<std::pair<SmartComponent*, int>> mRegistered;
};

AssignmentRegistry& Registry()
{
    // The one instance lives until the program ends and keeps its entries from test to test, so a
    // test that compares the whole set has to clear it first.
    static AssignmentRegistry registry;
    return registry;
}

class LearningBuilder : public TestBuilder
{
public:
    LearningBuilder(SmartComponent* inRoot, ParameterModel& ioModel, int inSlot)
        : TestBuilder(inRoot, ioModel, inSlot, nullptr, &Registry())
    {
    }
};

// Every parameter of copy k holds k / 10; the selectors choose among the
// four copies, the second after a first item "-".
class ParamBlockSelectorTest : public ParamBlockTest
{
protected:
    ParamBlockSelectorTest()
    {
        // With twelve parameters a copy, the ids are 100 to 111, 112 to 123, 124 to 135 and 136 to
        // 147, holding 0.1, 0.2, 0.3 and 0.4. A value read through a widget thus tells which copy
        // it came from.
        AddBlocks("X11", 0.0f, [](int inCopy) { return static_cast<float>(inCopy) / 10.0f; });
        // The order of these three matters: they get ids 148, 149 and 150 right after the blocks,
        // and one expected error text below names "Other" with id 150.
        mModel.Add({"EnvSel", "EnvSel", {"1", "2", "3", "4"}, 0.0f, 0.0f});
        mModel.Add({"EnvSelNone", "EnvSelNone", {"-", "1", "2", "3", "4"}, 0.0f, 0.0f});
        mModel.Add({"Other", "Other", {}, 0.0f, 0.0f});
    }

    // Knob "K" on ids 100 and 105, "Out" on a parameter outside the blocks,
    // both inside a group "G".
    bool BuildSelector(const std::string& inAttributes, const std::string& inTargets,
                       const std::string& inOutside = "Other")
    {
        // A test may call this several times. Each call starts from a new root, while mModel and
        // the values set in it carry over.
        NewRoot();
        return Build("<components x=\"0\" y=\"0\"><smartcomponent title=\"G\" x=\"0\" y=\"0\" w=\"100\" "
                     "h=\"100\"><knob title=\"K\" x=\"0\" "
                     "y=\"0\" w=\"10\" h=\"10\"><multiple_params param=\"Env 1 Attack\"/><multiple_params "
                     "param=\"Env 1 X5\"/></knob><knob title=\"Out\" x=\"20\" y=\"0\" w=\"10\" h=\"10\" param=\"" +
                     inOutside +
                     "\"/></smartcomponent></components><actions><param_block_selector title=\"S\" param=\"EnvSel\" " +
                     inAttributes + ">" + inTargets + "</param_block_selector></actions>");
    }
    ParamBlockSelector& Selector() { return FindAction<ParamBlockSelector>(*mBuilder, "S"); }
    std::vector<int> Ids(const std::string& inTitle)
    {
        std::vector<int> ids;
        for (const auto& entry : Get<IViewControlled>(inTitle).GetEntries())
            ids.push_back(entry.mParamId);
        return ids;
    }
    void Choose(const std::string& inSelector, int inItem, int inCount)
    {
        // The item counts from 0 and is scaled to the range 0 to 1: item 2 of 4 is stored as 2/3,
        // item 2 of 5 as 0.5. inCount must be the selector's own number of items and at least 2,
        // since the divisor is inCount - 1.
        mModel.SetValue(mModel.FindId(inSelector), static_cast<float>(inItem) / static_cast<float>(inCount - 1), true);
    }
};

// BLOCK_IDX stands for the copy number. Copy 1 gives "Env 1 Attack" at id 100 and copy 2 "Env 2
// Attack" at 112, and that distance of 12 is the block size the first test expects.
const std::string kBlock = "block-start-param=\"Env BLOCK_IDX Attack\"";

TEST_F(ParamBlockSelectorTest, TargetsMoveByWholeCopies)
{
    ASSERT_TRUE(BuildSelector(kBlock, "<smartcomponent title=\"K\"/>")) << Error();
    ASSERT_EQ(Selector().GetBlocks().size(), 1u);
    EXPECT_EQ(Selector().GetBlocks()[0].start, 100);
    EXPECT_EQ(Selector().GetBlocks()[0].size, 12);
    std::vector<std::string> events;
    // Notes the knob's first id at the moment of the signal, which shows whether the move has
    // happened yet: 1 arrives while the knob is still at 100, 0 once it is at 124.
    ListenSignal<void(int)>(Selector(), "BlockUpdating", [&](int inOn) {
        events.push_back("updating " + std::to_string(inOn) + " at " + std::to_string(Ids("K")[0]));
    });
    ListenSignal<void()>(Selector(), "BlockUpdated", [&] { events.push_back("updated"); });

    // Item 2 is the third copy, two blocks of 12 further on, so 100 becomes 124 and 105 becomes
    // 129. The offset inside the block stays the same.
    Choose("EnvSel", 2, 4);
    EXPECT_EQ(Ids("K"), (std::vector<int>{124, 129}));
    EXPECT_EQ(events, (std::vector<std::string>{"updating 1 at 100", "updating 0 at 124", "updated"}));
    // The binding now reads and writes the third copy.
    auto& knob = Get<IViewControlled>("K");
    EXPECT_FLOAT_EQ(knob.GetParameterController(124).GetNormalizedValue(), 0.3f);
    // 105 is the same parameter in the first copy. It keeps 0.1, so the write did not go to the
    // copy the knob was declared on.
    knob.SetParamNormalizedValue(129, 0.9f, true);
    EXPECT_FLOAT_EQ(mModel.Find(129)->mValue, 0.9f);
    EXPECT_FLOAT_EQ(mModel.Find(105)->mValue, 0.1f);

    // Each move is relative to the copy shown now; the same item does nothing.
    Choose("EnvSel", 1, 4);
    // One block back from 124 gives 112. Adding the step for item 1 to the current ids, as if they
    // were still those of the first copy, would give 136 instead.
    EXPECT_EQ(Ids("K"), (std::vector<int>{112, 117}));
    events.clear();
    Choose("EnvSel", 1, 4);
    EXPECT_TRUE(events.empty());
}

TEST_F(ParamBlockSelectorTest, MidiLearnFollowsTheCopyAWidgetShows)
{
    Registry().mRegistered.clear();
    NewRoot();
    ASSERT_TRUE(Build<LearningBuilder>(
        "<components x=\"0\" y=\"0\"><knob title=\"K\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"><multiple_params param=\"Env "
        "1 "
        "Attack\"/><multiple_params param=\"Env 1 X5\"/></knob></components><actions><param_block_selector "
        "title=\"S\" param=\"EnvSel\" " +
        kBlock + "><smartcomponent title=\"K\"/></param_block_selector></actions>"))
        << Error();
    SmartComponent* knob = &Get("K");
    using Registered = std::set<std::pair<SmartComponent*, int>>;
    ASSERT_EQ(Registry().mRegistered, (Registered{{knob, 100}, {knob, 105}}));

    Choose("EnvSel", 2, 4);
    EXPECT_EQ(Ids("K"), (std::vector<int>{124, 129}));
    // MIDI learn shows and assigns the third copy on the knob, no longer the first.
    EXPECT_EQ(Registry().mRegistered, (Registered{{knob, 124}, {knob, 129}}));
    // An entry carries its parameter id twice, once for the binding and once for MIDI learn, and a
    // move has to update both.
    for (const auto& entry : Get<IViewControlled>("K").GetEntries())
        EXPECT_EQ(entry.mMidiAssignable.mParamId, entry.mParamId);
    // The set holds plain pointers to widgets of this root. They are dropped here so that none
    // stays behind in the shared registry after the test.
    Registry().mRegistered.clear();
}

TEST_F(ParamBlockSelectorTest, FirstItemNoneAndMaxBlockLimitTheChoice)
{
    // A max-block of 3 leaves items 0, 1 and 2. Item 3 is ignored rather than cut down to 2, so
    // the knob stays on 100 and 105.
    ASSERT_TRUE(BuildSelector(kBlock + " max-block=\"3\"", "<smartcomponent title=\"K\"/>")) << Error();
    Choose("EnvSel", 3, 4); // above max-block - 1
    EXPECT_EQ(Ids("K"), (std::vector<int>{100, 105}));
    Choose("EnvSel", 2, 4);
    EXPECT_EQ(Ids("K"), (std::vector<int>{124, 129}));

    NewRoot();
    ASSERT_TRUE(
        Build("<components x=\"0\" y=\"0\"><knob title=\"K\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"Env 1 Decay\"/>"
              "</components><actions><param_block_selector title=\"S\" param=\"EnvSelNone\" " +
              kBlock +
              " param-first-item-none=\"true\"><smartcomponent title=\"K\"/></param_block_selector>"
              "</actions>"))
        << Error();
    // Item 0 is "-", so the copy index is the item less one: item 2 shows copy "2" and moves Decay
    // from 101 to 113, and item 1 brings it back to 101.
    Choose("EnvSelNone", 2, 5);
    EXPECT_EQ(Ids("K"), std::vector<int>{113});
    Choose("EnvSelNone", 0, 5); // no copy: the targets stay
    EXPECT_EQ(Ids("K"), std::vector<int>{113});
    Choose("EnvSelNone", 1, 5);
    EXPECT_EQ(Ids("K"), std::vector<int>{101});
}

TEST_F(ParamBlockSelectorTest, ChildrenAndOutsideParametersAsDeclared)
{
    // A whole group with an excluded member.
    ASSERT_TRUE(BuildSelector(kBlock, "<smartcomponent title=\"G\" include-children=\"true\" exclude=\"Out\"/>"))
        << Error();
    // Three blocks on from 100 and 105. "Out" has to be excluded in this declaration, since its
    // parameter lies outside the blocks and the group would otherwise be refused, as the table of
    // bad declarations shows.
    Choose("EnvSel", 3, 4);
    EXPECT_EQ(Ids("K"), (std::vector<int>{136, 141}));
    EXPECT_EQ(Ids("Out"), std::vector<int>{mModel.FindId("Other")});

    // Parameters outside every block stay when allowed.
    ASSERT_TRUE(BuildSelector(kBlock + " ignore-params-outside-block-range=\"1\"",
                              "<smartcomponent title=\"G\" include-children=\"true\"/>"))
        << Error();
    Choose("EnvSel", 1, 4);
    EXPECT_EQ(Ids("K"), (std::vector<int>{112, 117}));
    EXPECT_EQ(Ids("Out"), std::vector<int>{mModel.FindId("Other")});
}

// The widgets of a zoomable container lie in its viewport, a plain component
// between the container and them: a whole group takes them along too.
TEST_F(ParamBlockSelectorTest, ChildrenBehindAPlainComponentFollowTheGroup)
{
    Vorlake::JuceVorlakeLib::RegisterSignalDisplayWidgets();
    NewRoot();
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"><smartcomponent title=\"G\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                      "<zoomablecomponent title=\"Z\" attached_comp=\"ZC\" x=\"0\" y=\"0\" w=\"50\" h=\"50\">"
                      "<smartcomponent title=\"ZC\" x=\"0\" y=\"0\" w=\"50\" h=\"50\"><knob title=\"KZ\" "
                      "x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"Env 1 Decay\"/></smartcomponent>"
                      "</zoomablecomponent></smartcomponent></components><actions><param_block_selector "
                      "title=\"S\" param=\"EnvSel\" " +
                      kBlock +
                      "><smartcomponent title=\"G\" include-children=\"true\"/></param_block_selector></actions>"))
        << Error();
    // Decay is position 1, so the knob starts at id 101 and must reach 125 in the third copy. The
    // targets do not name the knob; it is found through "G" alone.
    ASSERT_EQ(Ids("KZ"), std::vector<int>{Id(0, 1)});
    Choose("EnvSel", 2, 4);
    EXPECT_EQ(Ids("KZ"), std::vector<int>{Id(2, 1)});
}

TEST_F(ParamBlockSelectorTest, BadDeclarationsAreRefusedWithTheirCause)
{
    const struct
    {
        std::string mAttributes;
        std::string mTargets;
        // Looked up as a part of the error text, so other words may stand around it.
        std::string mError;
    } cases[] = {
        {"", "", "S: param_block_selector needs at least one block-start-param attribute."},
        {kBlock + " start-value=\"-1\"", "", "S: invalid start value."},
        {kBlock + " start-value=\"9\"", "", "S: can't have a start value greater than 8"},
        {"block-start-param=\"Env 1 Attack\"", "", "S: block-start-param attribute MUST contain the BLOCK_IDX macro."},
        {"block-start-param=\"Env BLOCK_IDX Decay\"", "",
         "S: block-start-param 'Env BLOCK_IDX Decay' is not the first param of the block. There's at least one "
         "parameter before: 'Env 1 Attack'"},
        {"", "<block/>", "S: Attribute (block-start-param) required not defined"},
        {kBlock, "<smartcomponent title=\"Nope\"/>", "S: smartcomponent Nope not found."},
        {kBlock, "<smartcomponent title=\"G\"/>",
         "S: if include-children is false, smartcomponent \"G\" must be a IViewControlled."},
        {kBlock, "<smartcomponent title=\"K\" exclude=\"Out\"/>",
         "S: exclude is accepted only if include-children is true"},
        {kBlock, "<action title=\"Nope\"/>", "S: action Nope not found."},
        {kBlock, "<smartcomponent title=\"G\" include-children=\"true\"/>",
         "ParamBlockSelector 'S': Bad parameter in target \"Out\":\n  Got param Other (id 150).\n  But expected a "
         "param between Env 1 Attack (id 100) and Env 2 Attack (id 112).\n  You might want to add \"Out\" to the "
         "exclude list, or check the block-start-param attributes.\n"},
        {kBlock + " block-start-param=\"Env BLOCK_IDX Attack\"", "<smartcomponent title=\"K\"/>",
         "S: blocks managed by the same param_block_selector can't overlap !"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildSelector(c.mAttributes, c.mTargets)) << c.mAttributes << c.mTargets;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << c.mAttributes << c.mTargets << "\n" << Error();
    }
}

} // namespace
