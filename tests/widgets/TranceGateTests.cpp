// The circular trance-gate editor built from GUI XML against data parameters:
// the step count it reads and writes, the pattern operations, and editing by
// clicks and drags around the ring.
#include "WidgetTestSupport.h"

#include "widgets/trancegate/TranceGateSequencerEditor.h"

#include <cstring>

namespace
{
using namespace widgettest;
using Editor = TranceGateSequencerEditor;

class TranceGateTest : public WidgetBuildTest
{
protected:
    TranceGateTest()
    {
        for (const char* name : {"Gates", "Ties", "Count", "Current"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        mModel.SetDataSize(Id("Gates"), 32);
        mModel.SetDataSize(Id("Ties"), 32);
        mModel.SetDataSize(Id("Count"), 4);
    }
    int Id(const char* inName) const { return mModel.FindId(inName); }
    Editor& Build16(const std::string& inAttributes = {}, const std::string& inConstants = {})
    {
        EXPECT_TRUE(Build(R"(<trance-gate-sequencer-editor title="T" x="0" y="0" w="200" h="200" )" + inAttributes +
                              R"(>
                               <multiple_params param="Gates" title="steps"/>
                               <multiple_params param="Ties" title="ties"/>
                               <multiple_params param="Count" title="nb-steps"/>
                               <multiple_params param="Current" title="current-step"/>
                             </trance-gate-sequencer-editor>)",
                          {}, inConstants))
            << Error();
        return Get<Editor>("T");
    }
    void SetBlock(const char* inName, const std::vector<std::uint8_t>& inBytes)
    {
        mModel.SetData(Id(inName), inBytes.data(), inBytes.size(), true);
    }
    std::vector<std::uint8_t> Block(const char* inName, int inCount)
    {
        std::vector<std::uint8_t> block = mModel.GetData(Id(inName));
        block.resize(static_cast<std::size_t>(inCount));
        return block;
    }
    void SetSteps(int inSteps) { mModel.SetValue(Id("Count"), Editor::ValueFromSteps(inSteps), true); }
    juce::MouseEvent At(Editor& ioEditor, int inStep, int inMods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> p = ioEditor.StepCentre(inStep);
        return MouseEventAt(ioEditor, p.x, p.y, juce::ModifierKeys(inMods), p.x, p.y);
    }
};

TEST_F(TranceGateTest, StepCountReadsBackAsWritten)
{
    EXPECT_EQ(Editor::StepsFromValue(0.0f), 2);
    EXPECT_EQ(Editor::StepsFromValue(1.0f), 32);
    for (int steps = 2; steps <= 32; ++steps)
        EXPECT_EQ(Editor::StepsFromValue(Editor::ValueFromSteps(steps)), steps) << steps;

    Editor& editor = Build16();
    SetSteps(12);
    EXPECT_EQ(editor.GetPattern().mSteps, 12);
    editor.PushSequence();
    EXPECT_EQ(Editor::StepsFromValue(mModel.Find(Id("Count"))->mValue), 12) << "what is written reads back";
    std::int32_t written = 0;
    std::memcpy(&written, mModel.GetData(Id("Count")).data(), sizeof(written));
    EXPECT_EQ(written, 12);
    EXPECT_EQ(editor.GetPattern().mSteps, 12);
}

TEST_F(TranceGateTest, DuplicateDoublesShortPatternsOnly)
{
    Editor& editor = Build16();
    SetSteps(12);
    std::vector<std::uint8_t> gates(32, 0);
    std::vector<std::uint8_t> ties(32, 0);
    gates[0] = gates[1] = gates[11] = 1;
    ties[0] = ties[11] = 1;
    SetBlock("Gates", gates);
    SetBlock("Ties", ties);
    sctest::CallSlot<void()>(editor, "DuplicateSequence");
    EXPECT_EQ(editor.GetPattern().mSteps, 24);
    EXPECT_EQ(Editor::StepsFromValue(mModel.Find(Id("Count"))->mValue), 24);
    const std::vector<std::uint8_t> doubled = Block("Gates", 24);
    EXPECT_TRUE(std::equal(doubled.begin(), doubled.begin() + 12, doubled.begin() + 12)) << "the pattern twice";
    const std::vector<std::uint8_t> tied = Block("Ties", 24);
    EXPECT_EQ(tied[11], 0) << "no tie across the seam";
    EXPECT_EQ(tied[12], 1);
    EXPECT_EQ(tied[23], 1);

    SetSteps(20);
    sctest::CallSlot<void()>(editor, "DuplicateSequence");
    EXPECT_EQ(editor.GetPattern().mSteps, 20);

    // Rotations move both blocks over the steps in use.
    SetSteps(4);
    SetBlock("Gates", {1, 0, 0, 1});
    SetBlock("Ties", {0, 0, 0, 0});
    sctest::CallSlot<void()>(editor, "RotateLeft");
    EXPECT_EQ(Block("Gates", 4), (std::vector<std::uint8_t>{0, 0, 1, 1}));
    sctest::CallSlot<void()>(editor, "RotateRight");
    sctest::CallSlot<void()>(editor, "RotateRight");
    EXPECT_EQ(Block("Gates", 4), (std::vector<std::uint8_t>{1, 1, 0, 0}));
}

// A gates parameter shorter than the ring: its echo copies only the bytes it
// has, so the steps past its end keep what the widget holds (the second half
// of a duplicate).
TEST_F(TranceGateTest, ShortBlockLeavesTheStepsPastItsEnd)
{
    mModel.SetDataSize(Id("Gates"), 8);
    Editor& editor = Build16();
    SetSteps(8);
    SetBlock("Gates", {1, 0, 1, 1, 0, 0, 1, 0});
    sctest::CallSlot<void()>(editor, "DuplicateSequence");
    ASSERT_EQ(editor.GetPattern().mSteps, 16);
    const auto& gates = editor.GetPattern().mGates;
    EXPECT_TRUE(std::equal(gates.begin(), gates.begin() + 8, gates.begin() + 8)) << "the pattern twice";
    EXPECT_EQ(Block("Gates", 8), (std::vector<std::uint8_t>{1, 0, 1, 1, 0, 0, 1, 0}));
}

// With a discrete count (the plug-in's "2" to "32"), a duplicate announces
// the doubled count by its index before it pushes the doubled blocks; a
// pattern longer than 16 steps is left alone and nothing is written.
TEST_F(TranceGateTest, DuplicateAnnouncesTheDoubledCountFirst)
{
    std::vector<std::string> counts;
    for (int steps = 2; steps <= 32; ++steps)
        counts.push_back(std::to_string(steps));
    mModel.Find(Id("Count"))->mItems = counts;
    Editor& editor = Build16();
    struct Notified
    {
        int mId;
        float mValue;
        std::vector<std::uint8_t> mGates;
    };
    std::vector<Notified> seen;
    mModel.AddChangeListener([&](int inId, float inValue) {
        seen.push_back({inId, inValue, mModel.GetData(Id("Gates"))});
    });
    struct Case
    {
        int mSteps;
        int mAfter;
    };
    for (const Case c : {Case{16, 32}, Case{17, 17}})
    {
        SCOPED_TRACE(c.mSteps);
        mModel.SetValue(Id("Count"), static_cast<float>(c.mSteps - 2) / 30.0f, true);
        std::vector<std::uint8_t> gates(32, 0);
        gates[0] = gates[c.mSteps - 1] = 1;
        SetBlock("Gates", gates);
        ASSERT_EQ(editor.GetPattern().mSteps, c.mSteps);
        seen.clear();
        sctest::CallSlot<void()>(editor, "DuplicateSequence");
        EXPECT_EQ(editor.GetPattern().mSteps, c.mAfter);
        if (c.mAfter == c.mSteps)
        {
            EXPECT_TRUE(seen.empty()) << "nothing written";
            continue;
        }
        std::vector<int> order;
        for (const Notified& n : seen)
            order.push_back(n.mId);
        // The count's index, then the push: the step-on and tie blocks and
        // the count's 4-byte block.
        EXPECT_EQ(order, (std::vector<int>{Id("Count"), Id("Gates"), Id("Ties"), Id("Count")}));
        ASSERT_FALSE(seen.empty());
        EXPECT_FLOAT_EQ(seen.front().mValue, static_cast<float>(c.mAfter - 2) / 30.0f) << "index 2n-2 of 31";
        EXPECT_EQ(seen.front().mGates, gates) << "the count comes before the doubled blocks";
        EXPECT_EQ(Block("Gates", 32)[static_cast<std::size_t>(2 * c.mSteps - 1)], 1) << "then the pattern twice";
        std::int32_t written = 0;
        std::memcpy(&written, mModel.GetData(Id("Count")).data(), sizeof(written));
        EXPECT_EQ(written, c.mAfter);
    }
}

TEST_F(TranceGateTest, ClicksAndDragsEditTheRing)
{
    Editor& editor = Build16();
    SetSteps(8);
    editor.setBounds(0, 0, 200, 200);
    // An off step turns on at the press; an on step turns off at the release.
    editor.mouseDown(At(editor, 2));
    EXPECT_EQ(Block("Gates", 8)[2], 1);
    editor.mouseUp(At(editor, 2, 0));
    EXPECT_EQ(Block("Gates", 8)[2], 1);
    editor.mouseDown(At(editor, 2));
    EXPECT_EQ(Block("Gates", 8)[2], 1);
    editor.mouseUp(At(editor, 2, 0));
    EXPECT_EQ(Block("Gates", 8)[2], 0);

    // A drag clockwise from an on step over off steps turns them on, tied.
    SetBlock("Gates", {1, 0, 0, 0, 0, 0, 0, 0});
    editor.mouseDown(At(editor, 0));
    for (int step : {1, 2, 3})
        editor.mouseDrag(At(editor, step));
    EXPECT_EQ(Block("Gates", 8), (std::vector<std::uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Block("Ties", 8), (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 0, 0, 0}));
    const juce::Image tied = sctest::Paint(editor, "trancegate_tied");
    // Back over them: they are restored.
    for (int step : {2, 1, 0})
        editor.mouseDrag(At(editor, step));
    editor.mouseUp(At(editor, 0, 0));
    EXPECT_EQ(Block("Gates", 8), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Block("Ties", 8), (std::vector<std::uint8_t>(8, 0)));

    // The tied run is one arc in the on colour, the gaps between its steps filled too.
    const juce::Point<float> seam = editor.StepCentre(0) + (editor.StepCentre(1) - editor.StepCentre(0)) * 0.5f;
    EXPECT_EQ(tied.getPixelAt(static_cast<int>(seam.x), static_cast<int>(seam.y)).getARGB(), 0xFF0000FFu);

    // Moving two steps at once edits nothing.
    editor.mouseDown(At(editor, 4, juce::ModifierKeys::leftButtonModifier));
    editor.mouseUp(At(editor, 4, 0));
    const std::vector<std::uint8_t> before = Block("Gates", 8);
    editor.mouseDown(At(editor, 6));
    editor.mouseDrag(At(editor, 0));
    EXPECT_EQ(Block("Gates", 8)[0], before[0]);
}

// The colour slots read what a colour attribute of the GUI file may hold:
// names, hexadecimal forms and the file's colour constants. A text that is no
// colour leaves the colour as it was and says so in the log.
TEST_F(TranceGateTest, ColourSlotsReadColourExpressions)
{
    Editor& editor = Build16({}, R"(<color name="ACCENT" value="FF336699"/>)");
    SetSteps(8);
    SetBlock("Gates", {0, 1, 0, 0, 0, 0, 0, 0});
    struct Case
    {
        const char* mText;
        juce::uint32 mColour;
    };
    for (const Case& c : {Case{"ff102030", 0xFF102030u}, Case{"#80FF0000", 0x80FF0000u}, Case{"00FF00", 0xFF00FF00u},
                          Case{"green", 0xFF008000u}, Case{"ACCENT", 0xFF336699u}, Case{"{ACCENT}", 0xFF336699u},
                          Case{"ACCENT/50", 0x80336699u}, Case{"mix(ff000000,ffffffff,1)", 0xFFFFFFFFu}})
    {
        sctest::CallSlot<void(const std::string&)>(editor, "SetStepOnColor", c.mText);
        EXPECT_EQ(editor.mStepOnColour.getARGB(), c.mColour) << c.mText;
        sctest::CallSlot<void(const std::string&)>(editor, "SetCurrentStepOnColor", c.mText);
        EXPECT_EQ(editor.mCurrentOnColour.getARGB(), c.mColour) << c.mText;
    }
    // What the user sees: the on step (not the current one, step 0) in the
    // colour given by the constant.
    sctest::CallSlot<void(const std::string&)>(editor, "SetStepOnColor", "ACCENT");
    const juce::Point<float> on = editor.StepCentre(1);
    EXPECT_EQ(
        sctest::Paint(editor, "trancegate_accent").getPixelAt(static_cast<int>(on.x), static_cast<int>(on.y)).getARGB(),
        0xFF336699u);

    sctest::GuiLog log;
    for (const char* bad : {"nocolour", "ff00ff00zz", " -0", "1ffffffff", "NOSUCH/50", "mix(red,blue)", ""})
    {
        sctest::CallSlot<void(const std::string&)>(editor, "SetStepOnColor", bad);
        EXPECT_EQ(editor.mStepOnColour.getARGB(), 0xFF336699u) << "kept after \"" << bad << "\"";
        const std::vector<std::string> lines = log.TextsOf("gui");
        EXPECT_TRUE(AnyLineHas(lines, "SetStepOnColor \"" + std::string(bad) + "\" is no colour")) << bad;
    }
}

// The node's own look (background, border) is not drawn under the ring: the
// editor paints its steps alone, and the hole and corners stay clear.
TEST_F(TranceGateTest, PaintsOnlyTheRing)
{
    Editor& editor = Build16(R"(bg-color="FFFF0000" border-color="FF00FF00" border-thickness="3")");
    SetSteps(8);
    editor.setBounds(0, 0, 200, 200);
    const juce::Image image = sctest::Paint(editor, "trancegate_ring_only");
    for (const juce::Point<int> p : {juce::Point<int>(100, 100), juce::Point<int>(1, 1), juce::Point<int>(198, 198)})
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getAlpha(), 0) << p.toString();
    const juce::Point<float> step = editor.StepCentre(3);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(step.x), static_cast<int>(step.y)).getARGB(), 0xFF000000u)
        << "an off step in its colour";
}

TEST_F(TranceGateTest, RequiredParametersAreNamed)
{
    EXPECT_FALSE(Build(R"(<trance-gate-sequencer-editor title="T" x="0" y="0" w="200" h="200">
                            <multiple_params param="Gates" title="steps"/></trance-gate-sequencer-editor>)"));
    EXPECT_NE(Error().find("T: Missing required parameter"), std::string::npos) << Error();
}

} // namespace
