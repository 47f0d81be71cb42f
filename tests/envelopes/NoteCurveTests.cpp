// The note curve editor's stored blocks (points block and note table, and
// what a damaged block loads as), and the regeneration and drawing tools of
// the regenerating envelope editor.
#include "EnvelopeTestSupport.h"

#include "widgets/envelopes/MsegRegenDrawingFeature.h"
#include "widgets/envelopes/NoteCurveEditor.h"

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::Envelopes::BasicMultiPointEnvelopEditor;
using Vorlake::JuceVorlakeLib::Envelopes::DraggablePoint;
using Vorlake::JuceVorlakeLib::Envelopes::MsegRegenDrawingFeature;
using Vorlake::JuceVorlakeLib::Envelopes::NoteCurveEditor;
using Block = NoteCurveEditor::PointsBlock;

class NoteCurveTest : public EnvelopeTest
{
protected:
    NoteCurveTest() : mNames(AddNoteCurveParams()) { SetNoteCurveBlock({0.0f, 0.5f, 1.0f}, {0.5f, 0.2f, 0.8f}); }
    NoteCurveEditor& BuildEditor()
    {
        EXPECT_TRUE(Build("<notecurveeditor title=\"Notes\" x=\"0\" y=\"0\" w=\"254\" h=\"200\" max-points=\"32\" "
                          "widgets-scale=\"0.5\" segment-color=\"FFFFB000\" bg-color=\"FF303030\">" +
                              ParamNodes(mNames, false) + "</notecurveeditor>",
                          254, 200))
            << Error();
        return Get<NoteCurveEditor>("Notes");
    }
    Block StoredBlock()
    {
        Block block;
        const std::vector<std::uint8_t> data = Data("Block");
        std::memcpy(&block, data.data(), sizeof(block));
        return block;
    }
    std::vector<std::string> mNames;
};

TEST_F(NoteCurveTest, MovingAPointWritesBothBlocks)
{
    NoteCurveEditor& editor = BuildEditor();
    ASSERT_EQ(editor.GetNumPoints(), 3);
    DraggablePoint& point = *editor.GetPoint(1);
    Drag(point, {16.0f, 16.0f}, {26.0f, 36.0f});
    const Block block = StoredBlock();
    EXPECT_EQ(block.mCount, 3u);
    EXPECT_NEAR(block.mX[1], 137.0f / 254.0f, 0.01f);
    EXPECT_GT(block.mLevel[1], 0.2f);
    const std::vector<std::uint8_t> data = Data("Block");
    ASSERT_EQ(data.size(), NoteCurveEditor::kBlockSize);
    // Every entry past the three points is zero.
    for (int i = 3; i < NoteCurveEditor::kMaxBlockPoints; ++i)
    {
        EXPECT_EQ(block.mX[i], 0.0f) << i;
        EXPECT_EQ(block.mLevel[i], 0.0f) << i;
    }
    for (int i = 2; i < NoteCurveEditor::kMaxBlockPoints - 1; ++i)
        EXPECT_EQ(block.mCurve[i], 0.0f) << i;
    const std::vector<std::uint8_t> table = Data("Table");
    ASSERT_EQ(table.size(), 512u);
    float first = 0.0f;
    float last = 0.0f;
    std::memcpy(&first, table.data(), 4);
    std::memcpy(&last, table.data() + 127 * 4, 4);
    EXPECT_NEAR(first, 1.0f - static_cast<float>(editor.GetPoint(0)->GetCentre().y) / 200.0f, 0.001f);
    EXPECT_FLOAT_EQ(last, 1.0f) << "note 127 lies on the last centre";
    const juce::Image image = sctest::Paint(editor, "notecurveeditor");
    EXPECT_GT(image.getPixelAt(editor.GetPoint(1)->GetCentre().x, editor.GetPoint(1)->GetCentre().y).getRed(), 150);
}

// The block the parameter holds at build is taken as it is: a count below 2
// stays, without the corrupted-data line a later load writes.
TEST_F(NoteCurveTest, TheBlockAtBuildIsTakenAsItIs)
{
    sctest::GuiLog log;
    Block block;
    block.mCount = 1;
    SetData("Block", &block, sizeof(block), false);
    NoteCurveEditor& editor = BuildEditor();
    EXPECT_EQ(editor.GetModel().mCount, 1u);
    for (const std::string& line : log.Take())
        EXPECT_EQ(line.find("corrupted preset data"), std::string::npos) << line;
}

TEST_F(NoteCurveTest, DamagedBlocksLoadWithinLimits)
{
    sctest::GuiLog log;
    NoteCurveEditor& editor = BuildEditor();
    log.Take();
    Block block;
    block.mCount = 0;
    SetData("Block", &block, sizeof(block), true);
    EXPECT_EQ(editor.GetNumPoints(), 2);
    int logged = 0;
    for (const std::string& line : log.Take())
        logged += line.find("Note curve editor : corrupted preset data") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 1);

    // A count beyond the 32 points a block holds loads 32 points, no more.
    block.mCount = 5000;
    for (int i = 0; i < NoteCurveEditor::kMaxBlockPoints; ++i)
        block.mX[i] = static_cast<float>(i) / 31.0f;
    SetData("Block", &block, sizeof(block), true);
    EXPECT_EQ(editor.GetNumPoints(), NoteCurveEditor::kMaxBlockPoints);
    EXPECT_EQ(editor.GetModel().mCount, 32u);
}

TEST_F(NoteCurveTest, PlayedNotesGlowAndFade)
{
    NoteCurveEditor& editor = BuildEditor();
    Set("N60", 1.0f);
    Set("N61", 0.5f);
    Set("N62", 0.0f);
    EXPECT_EQ(editor.GetGlowCounter(60), 20);
    EXPECT_EQ(editor.GetGlowCounter(61), 20);
    EXPECT_EQ(editor.GetGlowCounter(62), 0) << "a note at 0 lights nothing";
    // A full note draws a solid column down to the bottom; the half one only
    // the fading part above.
    const juce::Image image = sctest::Paint(editor, "notecurveeditor_glow");
    const int x60 = static_cast<int>(254.0f * 60.0f / 127.0f);
    EXPECT_GT(image.getPixelAt(x60, 190).getAlpha(), 200);
    // Above the curve, between two ruler marks, nothing is drawn: the ruler,
    // the glow and the curve are the editor's picture, not its bg-color.
    EXPECT_EQ(image.getPixelAt(10, 2).getAlpha(), 0);
    // One 60 ms step takes one from every counter; after 20 the glow is gone.
    for (int step = 0; step < 20; ++step)
        editor.GlowStep();
    EXPECT_EQ(editor.GetGlowCounter(60), 0);
}

TEST_F(NoteCurveTest, TooFewParametersIsABuildError)
{
    mNames.pop_back();
    EXPECT_FALSE(Build("<notecurveeditor title=\"Notes\" w=\"254\" h=\"200\" max-points=\"32\" segment-color=\"red\">" +
                       ParamNodes(mNames, false) + "</notecurveeditor>"));
    EXPECT_NE(Error().find("Note curve editor - Wrong number of parameters"), std::string::npos) << Error();
}

class RegenTest : public EnvelopeTest
{
protected:
    explicit RegenTest(int inPoints = 8) : mPoints(inPoints)
    {
        for (int i = 1; i <= inPoints; ++i)
        {
            mNames.push_back("X" + std::to_string(i));
            Add(mNames.back(), 0, static_cast<float>(i - 1) / static_cast<float>(inPoints - 1));
            mNames.push_back("Y" + std::to_string(i));
            Add(mNames.back(), 0, 0.3f + 0.05f * static_cast<float>(i % 8));
        }
        for (int i = 1; i < inPoints; ++i)
        {
            mNames.push_back("C" + std::to_string(i));
            Add(mNames.back(), 0, 0.5f);
        }
        for (const auto& [name, items] :
             std::vector<std::pair<std::string, int>>{{"EnvelopLastActivePointIndex", inPoints},
                                                      {"Regen On", 2},
                                                      {"Regen Amount", 0},
                                                      {"Drawing Tool", 4},
                                                      {"Snap To Grid", 2}})
        {
            mNames.push_back(name);
            Add(name, items);
        }
        Set("EnvelopLastActivePointIndex", 4.0f / static_cast<float>(inPoints - 1));
        Set("X5", 1.0f);
    }
    BasicMultiPointEnvelopEditor& BuildEditor(int inMaxPoints = 8, const std::string& inAttributes = "")
    {
        EXPECT_TRUE(Build(
            "<regenmultisegment title=\"Regen\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" widgets-scale=\"0.5\" "
            "segment-color=\"FF40FF80\" grid-size=\"4\" max-points=\"" +
            std::to_string(inMaxPoints) + "\" " + inAttributes + ">" + ParamNodes(mNames) + "</regenmultisegment>"))
            << Error();
        return Get<BasicMultiPointEnvelopEditor>("Regen");
    }
    std::vector<float> Levels(BasicMultiPointEnvelopEditor& inEditor)
    {
        std::vector<float> levels;
        for (int i = 0; i < inEditor.GetNumPoints(); ++i)
            levels.push_back(inEditor.GetModelLevel(i));
        return levels;
    }
    int mPoints;
    std::vector<std::string> mNames;
};

class RegenDrawingTest : public RegenTest
{
protected:
    RegenDrawingTest() : RegenTest(16) {}
};

TEST_F(RegenDrawingTest, StrokeAcrossCellsGivesFourPointsEach)
{
    Set("EnvelopLastActivePointIndex", 1.0f / 15.0f);
    Set("X2", 1.0f);
    BasicMultiPointEnvelopEditor& editor = BuildEditor(16);
    ASSERT_EQ(editor.GetNumPoints(), 2);
    const juce::Point<int> end = editor.GetPoint(1)->GetCentre();
    Set("Drawing Tool", 1.0f / 3.0f);
    // One stroke with the step tool through cells 0, 1 and 2 (100 px each).
    const auto mods = juce::ModifierKeys::leftButtonModifier;
    editor.mouseDown(MouseEventAt(editor, 50.0f, 100.0f, mods, 50.0f, 100.0f));
    for (const float x : {150.0f, 250.0f})
        editor.mouseDrag(MouseEventAt(editor, x, 100.0f, mods, 50.0f, 100.0f));
    editor.mouseUp(MouseEventAt(editor, 250.0f, 100.0f, mods, 50.0f, 100.0f));

    const int n = editor.GetNumPoints();
    ASSERT_EQ(n, 9);
    for (int cell = 0; cell < 3; ++cell)
    {
        int inCell = 0;
        for (int i = 0; i < n; ++i)
        {
            const int x = editor.GetPoint(i)->GetCentre().x;
            inCell += x >= cell * 100 - 4 && x <= cell * 100 + 104 ? 1 : 0;
        }
        EXPECT_EQ(inCell, 4) << "cell " << cell;
    }
    // The first cell starts at the bottom, the steps sit at the mouse height
    // and the last cell (300..400 px), never drawn, keeps its end point.
    EXPECT_GT(editor.GetPoint(0)->GetCentre().y, 250);
    for (int i = 1; i < n - 2; ++i)
        EXPECT_NEAR(editor.GetPoint(i)->GetCentre().y, 100, 2) << i;
    EXPECT_EQ(editor.GetPoint(n - 1)->GetCentre(), end);
    for (int i = 1; i < n; ++i)
        EXPECT_GE(editor.GetModelX(i), editor.GetModelX(i - 1)) << i;
}

TEST_F(RegenTest, LinkedEndFollowsTheFirstLevel)
{
    BasicMultiPointEnvelopEditor& editor = BuildEditor(8, "link-first-last=\"1\"");
    const int last = editor.GetNumPoints() - 1;
    Set("Regen On", 1.0f);
    for (const float amount : {0.4f, 1.0f})
    {
        Set("Regen Amount", amount);
        EXPECT_EQ(editor.GetModelLevel(last), editor.GetModelLevel(0)) << amount;
        EXPECT_FLOAT_EQ(Value("Y" + std::to_string(last + 1)), editor.GetModelLevel(0)) << amount;
    }
    // A point added after the snapshot moves the last point out of the
    // recorded ones; the ends stay linked.
    editor.InsertPoint(150, 150, 0.5f, 0.5f, true);
    ASSERT_EQ(editor.GetNumPoints(), last + 2);
    Set("Regen Amount", 0.7f);
    EXPECT_EQ(editor.GetModelLevel(last + 1), editor.GetModelLevel(0));
    // A right-button click without movement marks no band and removes nothing.
    const int before = editor.GetNumPoints();
    Drag(editor, {150.0f, 10.0f}, {150.0f, 10.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(editor.GetNumPoints(), before);
}

TEST_F(RegenTest, AmountMorphsBetweenRecordedAndRandomLevels)
{
    BasicMultiPointEnvelopEditor& editor = BuildEditor();
    const std::vector<float> recorded = Levels(editor);
    Set("Regen On", 1.0f);
    Set("Regen Amount", 0.0f);
    EXPECT_EQ(std::memcmp(Levels(editor).data(), recorded.data(), recorded.size() * sizeof(float)), 0);
    Set("Regen Amount", 1.0f);
    const std::vector<float> moved = Levels(editor);
    int changed = 0;
    for (std::size_t i = 0; i < moved.size(); ++i)
    {
        changed += moved[i] != recorded[i] ? 1 : 0;
        EXPECT_GE(moved[i], 0.0f);
        EXPECT_LE(moved[i], 1.0f);
    }
    EXPECT_GT(changed, 0);
    EXPECT_FLOAT_EQ(Value("Y1"), moved[0]) << "the levels are written to their parameters";
    Set("Regen Amount", 0.0f);
    EXPECT_EQ(std::memcmp(Levels(editor).data(), recorded.data(), recorded.size() * sizeof(float)), 0);

    // A second editor built the same way draws the same targets.
    Set("Regen On", 0.0f);
    BasicMultiPointEnvelopEditor& again = BuildEditor();
    Set("Regen On", 1.0f);
    Set("Regen Amount", 1.0f);
    EXPECT_EQ(Levels(again), moved);
}

TEST_F(RegenTest, DrawingStepsAtThePointLimit)
{
    BasicMultiPointEnvelopEditor& editor = BuildEditor(6);
    Set("Drawing Tool", 1.0f / 3.0f);
    ASSERT_EQ(editor.GetNumPoints(), 5);
    // The click adds a point in cell 1 (100..200 px), which then holds three:
    // the limit leaves no room for a fourth, and the step skips it.
    Drag(editor, {150.0f, 60.0f}, {160.0f, 60.0f});
    EXPECT_EQ(editor.GetNumPoints(), 6);
    for (int i = 1; i < editor.GetNumPoints(); ++i)
        EXPECT_GE(editor.GetModelX(i), editor.GetModelX(i - 1)) << i;

    // With room, a step in cell 2 holds four points.
    Set("EnvelopLastActivePointIndex", 1.0f / 7.0f);
    Set("X2", 1.0f);
    BasicMultiPointEnvelopEditor& roomy = BuildEditor(8);
    ASSERT_EQ(roomy.GetNumPoints(), 2);
    Set("Drawing Tool", 1.0f / 3.0f);
    Drag(roomy, {250.0f, 60.0f}, {250.0f, 60.0f});
    int inCell = 0;
    for (int i = 0; i < roomy.GetNumPoints(); ++i)
    {
        const juce::Point<int> centre = roomy.GetPoint(i)->GetCentre();
        if (centre.x >= 196 && centre.x <= 304)
            ++inCell;
    }
    EXPECT_EQ(inCell, 4);

    // A right-button band over the points removes them, never the first.
    const int before = roomy.GetNumPoints();
    Drag(roomy, {150.0f, 10.0f}, {250.0f, 10.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_LT(roomy.GetNumPoints(), before);
    EXPECT_EQ(roomy.GetPoint(0)->GetCentre().x, 0);
}

} // namespace
