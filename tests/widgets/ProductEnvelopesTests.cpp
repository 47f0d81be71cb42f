// The operator envelope and keyboard-scaling widgets of the product, built
// from GUI XML through the product's creation function against a small
// parameter model whose controllers journal every value written to them
// (unclamped), edited with synthetic mouse events and probed through the
// parameters they write and the pixels they paint.
#include "EnvelopeTestSupport.h"

#include "DeclarativeUI/ForwardingParamController.h"

#include "controller/gui/envelopes/EnvelopeWidgets.h"
#include "controller/gui/envelopes/KyvClassicEnvelope.h"
#include "controller/gui/envelopes/KyvDadsr.h"
#include "controller/gui/envelopes/KyvMultiSegmentEnvelope.h"
#include "controller/gui/envelopes/KyvNoteCurveEditor.h"

#include <cstring>
#include <set>
#include <sstream>
#include <stdexcept>

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::Envelopes::DraggablePoint;
using Vorlake::JuceVorlakeLib::Envelopes::NoteCurveEditor;
using Vorlake::KYV::KyvClassicEnvelope;
using Vorlake::KYV::KyvDadsr;
using Vorlake::KYV::KyvMultiSegmentEnvelope;
using Vorlake::KYV::KyvNoteCurveEditor;
using Vorlake::KYV::KyvOriginalLevelScaling;
using Vorlake::KYV::SyncedKyvMultiSegmentEnvelope;

// A controller that journals each value a widget sets ("name=value", before
// the model clamps it) and forwards everything to the model's controller.
class JournalingController : public uibuildertest::ForwardingParamController
{
public:
    JournalingController(std::unique_ptr<IBoundParameterController> inInner, std::vector<std::string>& ioJournal)
        : ForwardingParamController(std::move(inInner)), mJournal(ioJournal)
    {
    }
    bool SetNormalizedValue(float inValue, bool inNotify) override
    {
        mJournal.push_back(Inner().GetName() + "=" + juce::String(inValue, 8).toStdString());
        return Inner().SetNormalizedValue(inValue, inNotify);
    }
    std::string GetUnit() const override { return Inner().GetUnit(); }
    bool IsDiscrete() const override { return Inner().IsDiscrete(); }
    bool BeginEdit() override { return Inner().BeginEdit(); }
    bool EndEdit() override { return Inner().EndEdit(); }
    bool AcceptsReset() const override { return Inner().AcceptsReset(); }
    bool IsBusy() const override { return Inner().IsBusy(); }

private:
    std::vector<std::string>& mJournal;
};

// The model's builder that also knows the product's envelope tags.
class ProductBuilder : public UndoModelBuilder
{
public:
    ProductBuilder(SmartComponent* inRoot, ParameterModel& ioModel, RecordingUndo& ioUndo,
                   std::vector<std::string>& ioWrites)
        : UndoModelBuilder(inRoot, ioModel, ioUndo), mWrites(ioWrites)
    {
    }
    std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent* inComponent,
                                                                    IViewControlled* inView) override
    {
        std::unique_ptr<IBoundParameterController> inner =
            UndoModelBuilder::CreateViewController(inParamId, inComponent, inView);
        // Data blocks are read through the model's own controller: left as they are.
        if (!inner || GetModel().GetDataSize(inParamId) > 0)
            return inner;
        return std::make_unique<JournalingController>(std::move(inner), mWrites);
    }

protected:
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        return Vorlake::KYV::CreateEnvelopeWidget(*this, inNode, inTitle);
    }

private:
    std::vector<std::string>& mWrites;
};

class ProductEnvelopeTest : public EnvelopeTest
{
protected:
    // The widgets journal into mWrites: they go first.
    ~ProductEnvelopeTest() override
    {
        mBuilder.reset();
        mRoot.reset();
    }
    std::unique_ptr<UndoModelBuilder> MakeBuilder() override
    {
        return std::make_unique<ProductBuilder>(mRoot.get(), mModel, mUndo, mWrites);
    }
    // Builds the components in a root of that size, shown on the desktop so
    // that the editors treat it as on screen.
    bool BuildProduct(const std::string& inComponents, int inWidth, int inHeight)
    {
        const bool built = Build(inComponents, inWidth, inHeight);
        if (built)
            mRoot->addToDesktop(0);
        return built;
    }
    // The journal entries of one parameter since the last call.
    std::vector<std::string> Writes(const std::string& inName)
    {
        std::vector<std::string> found;
        for (const std::string& entry : mWrites)
            if (entry.rfind(inName + "=", 0) == 0)
                found.push_back(entry);
        mWrites.clear();
        return found;
    }
    static std::string Written(const std::string& inName, float inValue)
    {
        return inName + "=" + juce::String(inValue, 8).toStdString();
    }
    static juce::Colour PixelAt(const juce::Image& inImage, int inX, int inY) { return inImage.getPixelAt(inX, inY); }

    std::vector<std::string> mWrites;
};

// -- Multi-segment envelopes ----------------------------------------------------------------------

constexpr int kMaxPoints = 8;

class MultiSegmentTest : public ProductEnvelopeTest
{
protected:
    MultiSegmentTest() : mNames(AddSegmentParams(kMaxPoints))
    {
        for (const auto& [name, items] :
             std::vector<std::pair<std::string, int>>{{"EnvelopLastActivePointIndex", kMaxPoints},
                                                      {"Edited Point", kMaxPoints},
                                                      {"Edited Rate", 0},
                                                      {"Bipolar Mode", 2},
                                                      {"Sustain Point", kMaxPoints}})
        {
            Add(name, items);
            mNames.push_back(name);
        }
    }
    // inXs: the durations of the points (X1 is 0).
    void SetPoints(const std::vector<float>& inXs)
    {
        Set("EnvelopLastActivePointIndex", static_cast<float>(inXs.size() - 1) / (kMaxPoints - 1));
        for (std::size_t i = 0; i < inXs.size(); ++i)
            Set("X" + std::to_string(i + 1), inXs[i]);
    }
    std::string Node(const std::string& inTag, int inWidth, const std::string& inExtra = "")
    {
        return "<" + inTag + " title=\"Env\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) +
               "\" h=\"200\" max-points=\"8\" segment-color=\"FF20C0FF\" bg-color=\"FF808080\" widgets-scale=\"0.5\" " +
               inExtra + ">" + ParamNodes(mNames) + "</" + inTag + ">";
    }
    std::vector<std::string> mNames;
};

// Changing the edited rate moves the selected point while the next point
// keeps its place in time; the first point has no duration, and the last
// point's duration never takes the envelope past the width.
TEST_F(MultiSegmentTest, EditedRateKeepsTheNextPointInPlace)
{
    SetPoints({0.0f, 0.2f, 0.3f});
    ASSERT_TRUE(BuildProduct(Node("kyvmultisegment", 400), 400, 200)) << Error();
    auto& editor = Get<KyvMultiSegmentEnvelope>("Env");
    ASSERT_EQ(editor.GetNumPoints(), 3);
    // Time 0 is the left edge, and a duration of 1 is the whole width.
    EXPECT_EQ(editor.GetPoint(0)->GetCentre().x, 0) << "the first point is at time 0";
    EXPECT_EQ(editor.GetPoint(2)->GetCentre().x, 200) << "0 + 80 + 120: each point after the previous one";
    EXPECT_FLOAT_EQ(editor.PixelToX(180, 1), 0.25f) << "100 px after point 1 is a quarter of the width";
    EXPECT_FLOAT_EQ(editor.PixelToX(150, -1), 0.175f) << "from the last point left of the pixel";
    EXPECT_EQ(editor.ConstrainPointX(2, 900, false), 480) << "the last point stays within a width of point 1";

    Set("Edited Point", 1.0f / 7.0f);
    EXPECT_NEAR(Value("Edited Rate"), 0.2f, 1e-6f) << "selecting a point shows its duration";
    Set("Edited Rate", 0.4f);
    EXPECT_NEAR(Value("X2"), 0.4f, 1e-6f);
    EXPECT_NEAR(Value("X3"), 0.1f, 1e-6f);
    EXPECT_EQ(editor.GetPoint(2)->GetCentre().x, 200);

    Set("Edited Rate", 0.6f);
    EXPECT_NEAR(Value("X2"), 0.5f, 1e-6f) << "limited by what the next segment had";
    EXPECT_NEAR(Value("X3"), 0.0f, 1e-6f);
    EXPECT_NEAR(Value("Edited Rate"), 0.5f, 1e-6f) << "the reduced value is written back";

    Set("Edited Point", 2.0f / 7.0f);
    Set("Edited Rate", 0.9f);
    EXPECT_NEAR(editor.GetModelX(2), 0.5f, 1e-6f) << "0 + 0.5 + 0.5 fills the width";

    Set("Edited Point", 0.0f);
    Set("Edited Rate", 0.3f);
    EXPECT_EQ(editor.GetModelX(0), 0.0f);
    EXPECT_EQ(Value("Edited Rate"), 0.0f);
}

// Bipolar mode is refused while the editor is unipolar only (the default),
// and the last point can never be removed, though others can.
TEST_F(MultiSegmentTest, UnipolarOnlyAndTheLastPointStays)
{
    SetPoints({0.0f, 0.25f, 0.25f, 0.25f});
    for (const auto& [extra, bipolar] : std::vector<std::pair<std::string, bool>>{
             {"", false}, {"unipolar-only=\"1\"", false}, {"unipolar-only=\"0\"", true}})
    {
        Set("Bipolar Mode", 0.0f);
        ASSERT_TRUE(BuildProduct(Node("kyvmultisegment", 400, extra), 400, 200)) << Error();
        auto& editor = Get<KyvMultiSegmentEnvelope>("Env");
        Set("Bipolar Mode", 1.0f);
        EXPECT_EQ(editor.IsBipolar(), bipolar) << extra;
        EXPECT_EQ(Value("Bipolar Mode"), bipolar ? 1.0f : 0.0f) << extra;
    }
    auto& editor = Get<KyvMultiSegmentEnvelope>("Env");
    ASSERT_EQ(editor.GetNumPoints(), 4);
    for (const auto& [index, count] : std::vector<std::pair<int, int>>{{3, 4}, {1, 3}, {2, 3}})
    {
        DraggablePoint& point = *editor.GetPoint(index);
        const float half = static_cast<float>(point.getWidth()) / 2.0f;
        Drag(point, {half, half}, {half, half}, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ(editor.GetNumPoints(), count) << "right click on point " << index;
    }
}

class SyncedTest : public MultiSegmentTest
{
protected:
    SyncedTest()
    {
        // Grid length index + 4 steps: 4 .. 128.
        for (const auto& [name, items] : std::vector<std::pair<std::string, int>>{
                 {"Grid Length", 125}, {"Grid Resolution", 10}, {"Last Point In Grid", kMaxPoints}})
        {
            Add(name, items);
            mNames.push_back(name);
        }
    }
    void SetResolution(int inIndex) { Set("Grid Resolution", static_cast<float>(inIndex) / 9.0f); }
    void SetGridLength(int inSteps) { Set("Grid Length", static_cast<float>(inSteps - 4) / 124.0f); }
    int GridLengthSteps() { return juce::roundToInt(Value("Grid Length") * 124.0f) + 4; }
};

// Which grid levels show at a width: quarter lines only when the steps
// would crowd, finer levels as the editor widens.
TEST_F(SyncedTest, VisibleGridLevelsFollowTheWidth)
{
    using Levels = std::array<bool, 5>;
    struct Case
    {
        int mR;
        int mWidth;
        Levels mVisible;
    };
    for (const Case& c : std::vector<Case>{{4, 600, {true, false, false, false, false}},
                                           {4, 700, {true, true, false, true, false}},
                                           {8, 1000, {true, true, false, true, false}},
                                           {8, 1400, {true, true, true, false, false}},
                                           {32, 2000, {true, true, false, false, false}},
                                           {32, 6000, {true, true, false, true, true}}})
        EXPECT_EQ(SyncedKyvMultiSegmentEnvelope::VisibleLevels(c.mR, 4 * c.mR, c.mWidth), c.mVisible)
            << "R " << c.mR << " at " << c.mWidth;
    // R 8: odd steps are level 2, even ones level 1; R 32 has all five levels.
    EXPECT_EQ(SyncedKyvMultiSegmentEnvelope::GridLevel(3, 8), 2);
    EXPECT_EQ(SyncedKyvMultiSegmentEnvelope::GridLevel(2, 8), 1);
    std::set<int> levels;
    for (int k = 0; k < 32; ++k)
        levels.insert(SyncedKyvMultiSegmentEnvelope::GridLevel(k, 32));
    EXPECT_EQ(levels, (std::set<int>{0, 1, 3, 4}));
}

// A click lands on the nearest visible grid line: at R 4 and 600 pixels only
// quarter lines show, so it snaps to the nearer quarter (the lower on a tie);
// at 700 pixels every step shows.
TEST_F(SyncedTest, ClickSnapsToTheNearestVisibleLine)
{
    SetPoints({0.0f, 1.0f});
    SetResolution(6);
    struct Case
    {
        int mWidth;
        int mClick;
        int mSnapped;
    };
    for (const Case& c : std::vector<Case>{{600, 200, 150}, {600, 225, 150}, {600, 280, 300}, {700, 200, 218}})
    {
        ASSERT_TRUE(BuildProduct(Node("syncedkyvmultisegment", c.mWidth), c.mWidth, 200)) << Error();
        auto& editor = Get<SyncedKyvMultiSegmentEnvelope>("Env");
        ASSERT_EQ(editor.GetResolution(), 4);
        EXPECT_EQ(editor.SnapToVisibleGrid(c.mClick), c.mSnapped) << c.mWidth << " " << c.mClick;
    }
    // Through the mouse: the point added by the click sits on the quarter.
    ASSERT_TRUE(BuildProduct(Node("syncedkyvmultisegment", 600), 600, 200)) << Error();
    auto& editor = Get<SyncedKyvMultiSegmentEnvelope>("Env");
    Drag(editor, {200.0f, 100.0f}, {200.0f, 100.0f});
    ASSERT_EQ(editor.GetNumPoints(), 3);
    EXPECT_EQ(editor.GetPoint(1)->GetCentre().x, 150);
    EXPECT_FLOAT_EQ(Value("X2"), 0.25f);
    EXPECT_FLOAT_EQ(Value("X3"), 0.75f) << "the last point keeps its place";
}

// Resolution indexes past the seven-entry table are clamped to it instead
// of reading beyond it.
TEST_F(SyncedTest, ResolutionOutsideTheTableIsClamped)
{
    SetPoints({0.0f, 0.5f});
    SetResolution(9);
    ASSERT_TRUE(BuildProduct(Node("syncedkyvmultisegment", 600), 600, 200)) << Error();
    auto& editor = Get<SyncedKyvMultiSegmentEnvelope>("Env");
    EXPECT_EQ(editor.GetResolution(), 4) << "index 9 at build";
    for (const auto& [index, r] : std::vector<std::pair<int, int>>{{0, 32}, {2, 16}, {7, 4}, {9, 4}})
    {
        SetResolution(index);
        EXPECT_EQ(editor.GetResolution(), r) << index;
        EXPECT_EQ(editor.GetStepsPerUnit(), 4 * r) << index;
    }
    EXPECT_EQ(SyncedKyvMultiSegmentEnvelope::ResolutionOf(-1), 32);
}

// The grid length grows to cover a last point dragged beyond it, is brought
// back to the full width when it exceeds it, and the area beyond it is shaded.
TEST_F(SyncedTest, GridLengthFollowsTheLastPoint)
{
    SetPoints({0.0f, 0.25f, 0.25f});
    SetResolution(6);
    SetGridLength(8);
    ASSERT_TRUE(BuildProduct(Node("syncedkyvmultisegment", 600), 600, 200)) << Error();
    auto& editor = Get<SyncedKyvMultiSegmentEnvelope>("Env");
    ASSERT_EQ(editor.GetGridLength(), 8);

    const juce::Image before = sctest::Paint(editor, "product_synced_grid");
    // The editor draws no background: above the curve only the shade, black
    // at half alpha, covers what lies behind.
    EXPECT_EQ(PixelAt(before, 250, 20).getAlpha(), 0);
    EXPECT_EQ(PixelAt(before, 350, 20), juce::Colour(0x80000000)) << "beyond 8 steps (300 px) the width is shaded";

    // The last point from 300 to 500 px: 13.3 steps, the grid grows to 14.
    DraggablePoint& last = *editor.GetPoint(2);
    const float half = static_cast<float>(last.getWidth()) / 2.0f;
    Drag(last, {half, half}, {half + 200.0f, half});
    EXPECT_EQ(last.GetCentre().x, 500);
    EXPECT_EQ(GridLengthSteps(), 14);
    EXPECT_EQ(editor.GetGridLength(), 14);

    // 54 steps exceed the 24 of R 6: a structural change brings it back.
    SetGridLength(54);
    SetResolution(5);
    EXPECT_EQ(editor.GetGridLength(), 24);
    EXPECT_EQ(GridLengthSteps(), 24);
}

// The sustain point stays before the last point inside the grid.
TEST_F(SyncedTest, SustainStaysBeforeTheLastPointInTheGrid)
{
    SetPoints({0.0f, 0.25f, 0.25f, 0.25f});
    SetResolution(6);
    SetGridLength(16);
    ASSERT_TRUE(BuildProduct(Node("syncedkyvmultisegment", 600), 600, 200)) << Error();
    auto& editor = Get<SyncedKyvMultiSegmentEnvelope>("Env");
    ASSERT_EQ(editor.LastPointInGrid(), 3);
    // Eight steps end at 300 px: points 0 to 2 are inside.
    SetGridLength(8);
    ASSERT_EQ(editor.LastPointInGrid(), 2);
    Set("Sustain Point", 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(Value("Sustain Point"), 1.0f / 7.0f);
    EXPECT_EQ(editor.GetSustain(), 1);
    Set("Sustain Point", 1.0f / 7.0f);
    EXPECT_EQ(editor.GetSustain(), 1);
}

// -- Note curve and classic level scaling ---------------------------------------------------------

class NoteCurveTest : public ProductEnvelopeTest
{
protected:
    NoteCurveTest() : mNames(AddNoteCurveParams())
    {
        for (const auto& [name, items] : std::vector<std::pair<std::string, int>>{
                 {"Edited Point", 32}, {"Edited Note", 0}, {"Edited Level", 0}, {"Edited Tension", 0}})
        {
            Add(name, items);
            mNames.push_back(name);
        }
        SetNoteCurveBlock({0.0f, 0.5f, 1.0f}, {0.5f, 0.2f, 0.8f}, 0.5f);
    }
    KyvNoteCurveEditor& BuildEditor()
    {
        EXPECT_TRUE(BuildProduct("<kyvnotecurveeditor title=\"Notes\" x=\"0\" y=\"0\" w=\"300\" h=\"200\" "
                                 "max-points=\"32\" widgets-scale=\"0.5\" segment-color=\"FFFFB000\">" +
                                     ParamNodes(mNames) + "</kyvnotecurveeditor>",
                                 300, 200))
            << Error();
        return Get<KyvNoteCurveEditor>("Notes");
    }
    NoteCurveEditor::PointsBlock StoredBlock()
    {
        NoteCurveEditor::PointsBlock block;
        const std::vector<std::uint8_t> data = Data("Block");
        std::memcpy(&block, data.data(), sizeof(block));
        return block;
    }
    std::vector<std::string> mNames;
};

// Points sit on note numbers: dragged to pixel 100 of 300 a point stores
// 42/127 (42.33 rounded), and the edited note and level follow it.
TEST_F(NoteCurveTest, DraggedPointsLandOnNotes)
{
    KyvNoteCurveEditor& editor = BuildEditor();
    ASSERT_EQ(editor.GetNumPoints(), 3);
    DraggablePoint& point = *editor.GetPoint(1);
    const juce::Point<int> centre = point.GetCentre();
    ASSERT_EQ(centre.x, 150);
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    editor.SetEditedPoint(1, true);
    Drag(point, {half, half}, {half - 50.0f, half + 20.0f});
    const NoteCurveEditor::PointsBlock block = StoredBlock();
    EXPECT_FLOAT_EQ(block.mX[1], 42.0f / 127.0f);
    EXPECT_FLOAT_EQ(Value("Edited Note"), 42.0f / 127.0f);
    EXPECT_NEAR(Value("Edited Level"), 1.0f - block.mLevel[1], 1e-6f);

    // The level knob moves the point back up (levels run top down).
    Set("Edited Level", 0.9f);
    EXPECT_NEAR(StoredBlock().mLevel[1], 0.1f, 1e-6f);
    Set("Edited Note", 100.0f / 127.0f);
    EXPECT_FLOAT_EQ(StoredBlock().mX[1], 100.0f / 127.0f);
    // The first point stays on note 0: the knob is set back.
    Set("Edited Point", 0.0f);
    Set("Edited Note", 0.5f);
    EXPECT_EQ(StoredBlock().mX[0], 0.0f);
    EXPECT_EQ(Value("Edited Note"), 0.0f);
}

// The tension knob edits the selected point's segment as 0..1 (0.5
// straight, 0 and 1 the extreme bends); the last point has no segment.
TEST_F(NoteCurveTest, EditedTensionAndEditedPoint)
{
    KyvNoteCurveEditor& editor = BuildEditor();
    Set("Edited Point", 1.0f / 31.0f);
    ASSERT_EQ(editor.GetEditedPoint(), 1);
    const float bend = editor.GetMaxTension();
    for (const auto& [value, tension] :
         std::vector<std::pair<float, float>>{{0.5f, 0.0f}, {0.0f, -bend}, {1.0f, bend}, {0.75f, bend / 2.0f}})
    {
        Set("Edited Tension", value);
        EXPECT_FLOAT_EQ(editor.GetSegment(1)->mTension, tension) << value;
        EXPECT_FLOAT_EQ(StoredBlock().mCurve[1], value) << "stored normalised";
    }
    Set("Edited Point", 2.0f / 31.0f);
    EXPECT_FLOAT_EQ(Value("Edited Tension"), 0.5f) << "the last point sends a straight segment";
    Set("Edited Tension", 0.2f);
    EXPECT_FLOAT_EQ(StoredBlock().mCurve[1], 0.75f) << "no segment changes";

    Set("Edited Point", 5.0f / 31.0f);
    EXPECT_EQ(editor.GetEditedPoint(), 2) << "beyond the points: the selection stays";
    EXPECT_FLOAT_EQ(Value("Edited Point"), 2.0f / 31.0f) << "and is written back";
}

class LevelScalingTest : public ProductEnvelopeTest
{
protected:
    LevelScalingTest()
    {
        Add("Break Point", 100);
        Add("Left Curve", 5);
        Add("Right Curve", 5);
        Add("Left Depth", 100);
        Add("Right Depth", 100);
    }
    std::string Node(const std::vector<std::string>& inParams, int inHeight = 100)
    {
        return "<kyvoriginallvlscl title=\"Scaling\" x=\"0\" y=\"0\" w=\"200\" h=\"" + std::to_string(inHeight) +
               "\" bg-color=\"FF404040\" fg-color=\"FF40E0FF\">" + ParamNodes(inParams) + "</kyvoriginallvlscl>";
    }
};

// Three parameters exactly; shapes past 3 are ignored; the lines grow with
// the widget; left 3 and right 0 draw one straight line from the top-left
// corner through the centre to the bottom-right corner.
TEST_F(LevelScalingTest, ShapesAndLineScale)
{
    EXPECT_FALSE(BuildProduct(Node({"Break Point", "Left Curve"}), 200, 200));
    EXPECT_NE(Error().find("[KYV Orig Lvl Scl] Incorrect nb of parameters"), std::string::npos) << Error();

    ASSERT_TRUE(BuildProduct(Node({"Break Point", "Left Curve", "Right Curve"}), 200, 200)) << Error();
    auto& view = Get<KyvOriginalLevelScaling>("Scaling");
    Set("Left Curve", 3.0f / 4.0f);
    Set("Right Curve", 0.0f);
    EXPECT_EQ(view.GetLeftShape(), 3);
    Set("Left Curve", 1.0f);
    EXPECT_EQ(view.GetLeftShape(), 3) << "value 4 is not a shape";

    const juce::Image image = sctest::Paint(view, "product_level_scaling");
    const auto lit = [&](int inX, int inY) { return PixelAt(image, inX, inY).getBlue() > 200; };
    EXPECT_TRUE(lit(50, 25)) << "on the line from the top-left corner";
    EXPECT_TRUE(lit(150, 75)) << "on the line to the bottom-right corner";
    EXPECT_FALSE(lit(50, 75));
    EXPECT_FALSE(lit(150, 25));

    // t = 4 at the loaded height: the vertical axis is 0.7 t = 2.8 px wide
    // about x = 100, so pixel column 102 stays clear of it.
    EXPECT_FLOAT_EQ(view.GetLineScale(), 4.0f);
    const auto axisAt = [](const juce::Image& inImage, int inX, int inY) {
        return PixelAt(inImage, inX, inY).getAlpha();
    };
    EXPECT_GT(axisAt(image, 100, 97), 200);
    EXPECT_LT(axisAt(image, 102, 97), 40) << "axis drawn thicker than 0.7 t with t = 4";
    view.setSize(200, 200);
    EXPECT_FLOAT_EQ(view.GetLineScale(), 8.0f);
    const juce::Image doubled = sctest::Paint(view, "product_level_scaling_doubled");
    EXPECT_GT(axisAt(doubled, 102, 190), 120) << "at double height the axis is 5.6 px wide";
    EXPECT_LT(axisAt(doubled, 104, 190), 40);
}

// The view lies on its section, with the depths as without them: only the
// axes and the shape outlines take the background colour, nothing fills the
// space between them.
TEST_F(LevelScalingTest, TheViewDrawsItsGuidesInTheBackgroundColour)
{
    const std::vector<std::vector<std::string>> kinds = {
        {"Break Point", "Left Curve", "Right Curve"},
        {"Break Point", "Left Curve", "Right Curve", "Left Depth", "Right Depth"}};
    for (const std::vector<std::string>& params : kinds)
    {
        ASSERT_TRUE(BuildProduct(Node(params), 200, 200)) << Error();
        auto& view = Get<KyvOriginalLevelScaling>("Scaling");
        // At full depth the curve runs as in the classic view, away from the points looked at.
        Set("Left Depth", 1.0f);
        Set("Right Depth", 1.0f);
        const juce::Image image = sctest::Paint(view, "product_level_scaling_guides_" + std::to_string(params.size()));
        // (20, 20): between the upper outline arc and the closing diagonal, far from the curve's glow.
        EXPECT_EQ(PixelAt(image, 20, 20).getAlpha(), 0) << "nothing under the guides; " << params.size();
        // (100, 97): on the vertical axis only; (20, 30): on the outline of the
        // upper ellipse (centred at the top, radii 100 and 50), far from the curve.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 97}, {20, 30}})
        {
            const juce::Colour guide = PixelAt(image, x, y);
            EXPECT_GT(guide.getAlpha(), 200) << x << "," << y << "; " << params.size();
            EXPECT_NEAR(guide.getRed(), 0x40, 8) << x << "," << y << "; " << params.size();
            EXPECT_NEAR(guide.getGreen(), 0x40, 8) << x << "," << y << "; " << params.size();
            EXPECT_NEAR(guide.getBlue(), 0x40, 8)
                << "the guide is the background colour, not the curve's; " << x << "," << y << "; " << params.size();
        }
    }
}

// The break point's note is the view's text, centred at the top.
TEST_F(LevelScalingTest, BreakPointText)
{
    ASSERT_TRUE(BuildProduct(Node({"Break Point", "Left Curve", "Right Curve"}), 200, 200)) << Error();
    auto& view = Get<KyvOriginalLevelScaling>("Scaling");
    Set("Break Point", 0.5f);
    EXPECT_EQ(view.GetText(), mModel.Find(mModel.FindId("Break Point"))->mItems[50]);
    EXPECT_EQ(view.GetTextDrawable().GetJustification(), juce::Justification::centredTop);
}

// With the depths, the picture is the sound's: flat at depth 0, each side as
// deep as its depth; the break point shows its parameter's value text, with
// the depths as without them.
TEST_F(LevelScalingTest, WithTheDepthsEachSideIsAsDeepAsItsDepth)
{
    ASSERT_TRUE(BuildProduct(Node({"Break Point", "Left Curve", "Right Curve", "Left Depth", "Right Depth"}), 200, 200))
        << Error();
    auto& view = Get<KyvOriginalLevelScaling>("Scaling");
    const auto lit = [](const juce::Image& inImage, int inX, int inY) {
        return PixelAt(inImage, inX, inY).getBlue() > 200;
    };
    Set("Left Curve", 0.0f);  // falling, linear
    Set("Right Curve", 0.5f); // rising, exponential
    Set("Left Depth", 0.0f);
    Set("Right Depth", 0.0f);
    const juce::Image flat = sctest::Paint(view, "product_level_scaling_flat");
    EXPECT_TRUE(lit(flat, 20, 50) && lit(flat, 180, 50)) << "a flat line through the middle";
    EXPECT_FALSE(lit(flat, 20, 90));
    Set("Left Depth", 1.0f);
    Set("Right Depth", 0.5f);
    const juce::Image deep = sctest::Paint(view, "product_level_scaling_deep");
    EXPECT_TRUE(lit(deep, 50, 75)) << "the left side falls all the way";
    EXPECT_FALSE(lit(deep, 20, 50));
    EXPECT_FALSE(lit(deep, 199, 0)) << "the right side rises half way only";

    const auto& items = mModel.Find(mModel.FindId("Break Point"))->mItems;
    for (const int breakPoint : {0, 39, 99})
    {
        Set("Break Point", static_cast<float>(breakPoint) / 99.0f);
        EXPECT_EQ(view.GetText(), items[static_cast<std::size_t>(breakPoint)]) << breakPoint;
    }
}

// -- Classic envelope ------------------------------------------------------------------------------

class ClassicTest : public ProductEnvelopeTest
{
protected:
    ClassicTest()
    {
        for (int k = 1; k <= 4; ++k)
        {
            Add("rate" + std::to_string(k), 0, 0.5f);
            Add("level" + std::to_string(k), 0, 1.0f);
        }
        Set("level4", 0.0f);
    }
    KyvClassicEnvelope& BuildClassic(int inWidth = 400, int inHeight = 200, const std::string& inLeaveOut = "")
    {
        std::vector<std::string> names;
        for (int k = 1; k <= 4; ++k)
            for (const std::string& name : {"rate" + std::to_string(k), "level" + std::to_string(k)})
                if (name != inLeaveOut)
                    names.push_back(name);
        mBuilt = BuildProduct("<kyvclassicenv title=\"C\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) + "\" h=\"" +
                                  std::to_string(inHeight) + "\" bg-color=\"FF0A141E\" fg-color=\"FF40C0FF\">" +
                                  ParamNodes(names) + "</kyvclassicenv>",
                              inWidth, inHeight);
        if (!mBuilt)
            throw std::runtime_error("not built: " + Error());
        return Get<KyvClassicEnvelope>("C");
    }
    bool mBuilt = false;
};

// The picture follows the four rates and levels: a faster rate draws a
// shorter segment, a level sets its point's height; the handles stay inside
// the view, the first point starts at level 4, the release starts one slot
// after the held level 3.
TEST_F(ClassicTest, TheHandlesFollowTheRatesAndLevels)
{
    KyvClassicEnvelope& classic = BuildClassic();
    ASSERT_TRUE(mBuilt) << Error();
    const float r = classic.GetHandleRadius();
    for (int k = 0; k <= 4; ++k)
    {
        const juce::Point<float> p = classic.GetPoint(k);
        EXPECT_GE(p.x - r, 0.0f) << k;
        EXPECT_LE(p.x + r, 400.0f) << k;
        EXPECT_GE(p.y - r, 0.0f) << k;
        EXPECT_LE(p.y + r, 200.0f) << k;
    }
    EXPECT_FLOAT_EQ(classic.GetPoint(0).y, classic.GetPoint(4).y) << "from level 4 back to level 4";
    EXPECT_FLOAT_EQ(classic.GetPoint(1).y, classic.GetPoint(3).y) << "levels 1 and 3 both at 99";
    const float slot = classic.GetKeyUp().x - classic.GetPoint(3).x;
    EXPECT_NEAR(classic.GetPoint(1).x - classic.GetPoint(0).x, slot * KyvClassicEnvelope::SlotsForRate(0.5f), 1e-3f);

    struct Case
    {
        const char* mParam;
        float mValue;
        int mPoint;
        bool mMovesX;
    };
    for (const Case& c : {Case{"rate1", 1.0f, 1, true}, Case{"rate2", 0.0f, 2, true}, Case{"rate4", 0.9f, 4, true},
                          Case{"level2", 0.25f, 2, false}, Case{"level3", 0.5f, 3, false}})
    {
        const juce::Point<float> before = classic.GetPoint(c.mPoint);
        Set(c.mParam, c.mValue);
        const juce::Point<float> after = classic.GetPoint(c.mPoint);
        if (c.mMovesX)
            EXPECT_NE(after.x, before.x) << c.mParam;
        else
            EXPECT_NE(after.y, before.y) << c.mParam;
    }
    EXPECT_GT(classic.GetPoint(2).y - classic.GetPoint(1).y, classic.GetPoint(3).y - classic.GetPoint(1).y)
        << "level 2 (25) lies under level 3 (50)";
    EXPECT_FLOAT_EQ(classic.GetKeyUp().y, classic.GetPoint(3).y) << "held at level 3";
    EXPECT_GT(classic.GetPoint(2).y, classic.GetPoint(3).y);

    // The default sound's rates are all 99 (next to no time): the handles
    // still stand apart, each with a gap, and the release still ends inside.
    for (const char* rate : {"rate1", "rate2", "rate3", "rate4"})
        Set(rate, 1.0f);
    for (int k = 1; k < 3; ++k)
        EXPECT_GE(classic.GetPoint(k + 1).x - classic.GetPoint(k).x, 2.0f * r + 2.0f)
            << "handles " << k << "-" << k + 1;
    EXPECT_LE(classic.GetPoint(4).x + r, 400.0f);

    // A tiny view keeps its handles inside too.
    KyvClassicEnvelope& small = BuildClassic(120, 40);
    ASSERT_TRUE(mBuilt) << Error();
    for (int k = 0; k <= 4; ++k)
        EXPECT_GE(small.GetPoint(k).y - small.GetHandleRadius(), 0.0f) << k;
}

// Dragging a handle writes its segment's rate (right is slower) and level in
// one gesture each; a drag beyond the view clamps.
TEST_F(ClassicTest, DraggingAHandleWritesItsRateAndLevel)
{
    KyvClassicEnvelope& classic = BuildClassic();
    ASSERT_TRUE(mBuilt) << Error();
    const juce::Point<float> p2 = classic.GetPoint(2);
    EXPECT_EQ(classic.HandleAt(p2), 2);
    EXPECT_EQ(classic.HandleAt({p2.x, p2.y + 40.0f}), -1) << "off the handles";
    mGestures.clear();
    Drag(classic, p2, {p2.x + 30.0f, 100.0f});
    EXPECT_LT(Value("rate2"), 0.5f) << "further right is slower";
    EXPECT_NEAR(Value("level2"), 0.5f, 0.02f) << "the middle of the height";
    EXPECT_EQ(mGestures, (std::vector<std::string>{"begin rate2", "begin level2", "end rate2", "end level2"}));

    const juce::Point<float> p4 = classic.GetPoint(4);
    Drag(classic, p4, {p4.x - 1000.0f, -500.0f});
    EXPECT_FLOAT_EQ(Value("rate4"), 1.0f) << "as fast as it goes";
    EXPECT_FLOAT_EQ(Value("level4"), 1.0f) << "as high as it goes";
    EXPECT_EQ(Value("rate1"), 0.5f) << "the other segments stay";
}

// Its eight parameters are all needed; the picture paints the line over the
// background.
TEST_F(ClassicTest, AllEightParametersAndThePaint)
{
    EXPECT_THROW(BuildClassic(400, 200, "level3"), std::runtime_error);
    EXPECT_NE(Error().find("Classic Envelope C: unable to find mandatory parameter(s) : rate1 .. rate4, level1 .. "
                           "level4"),
              std::string::npos)
        << Error();
    KyvClassicEnvelope& classic = BuildClassic();
    ASSERT_TRUE(mBuilt) << Error();
    const juce::Image image = sctest::Paint(classic, "product_classic_envelope");
    const juce::Point<float> hold = (classic.GetPoint(3) + classic.GetKeyUp()) / 2.0f;
    EXPECT_GT(PixelAt(image, int(hold.x), int(hold.y)).getBlue(), 200) << "the held level's line";
    EXPECT_LT(PixelAt(image, 390, 5).getBlue(), 60) << "background in the corner";
}

// -- DADSR ----------------------------------------------------------------------------------------

class DadsrTest : public ProductEnvelopeTest
{
protected:
    DadsrTest()
    {
        for (const char* name : {"attack", "peak", "decay", "sustain", "release", "delay"})
            Add(name, 0, 0.0f);
        Add("edited_point", 4);
        Set("peak", 1.0f);
        Set("sustain", 0.5f);
    }
    KyvDadsr& BuildDadsr(const std::vector<std::string>& inParams, int inWidth = 400, int inHeight = 200)
    {
        EXPECT_TRUE(BuildProduct("<kyvdadsr title=\"D\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) + "\" h=\"" +
                                     std::to_string(inHeight) +
                                     "\" index=\"1\" bg-color=\"FF202020\" fg-color=\"FF40E0FF\">" +
                                     ParamNodes(inParams) + "</kyvdadsr>",
                                 inWidth, inHeight))
            << Error();
        return Get<KyvDadsr>("D");
    }
    static std::vector<std::string> All()
    {
        return {"attack", "peak", "decay", "sustain", "release", "delay", "edited_point"};
    }
};

TEST_F(DadsrTest, MandatoryParameters)
{
    EXPECT_FALSE(BuildProduct("<kyvdadsr title=\"D\" w=\"400\" h=\"200\">" +
                                  ParamNodes({"attack", "peak", "decay", "release"}) + "</kyvdadsr>",
                              400, 200));
    EXPECT_NE(Error().find("ADSR Envelope : unable to find mandatory parameter(s) : attack, peak, decay, sustain, "
                           "release"),
              std::string::npos)
        << Error();
}

// The time scale: eight equal steps between the breakpoint times, so 3 s
// (0.1) ends step 4 at 0.625, and back.
TEST_F(DadsrTest, TimeScale)
{
    for (const auto& [normalised, fraction] : std::vector<std::pair<float, float>>{
             {0.0f, 0.0f}, {0.1f, 0.625f}, {0.05f, 0.5f}, {0.5f, 0.875f}, {0.75f, 0.9375f}, {1.0f, 1.0f}})
    {
        EXPECT_NEAR(KyvDadsr::TimeToFraction(normalised), fraction, 1e-6f) << normalised;
        EXPECT_NEAR(KyvDadsr::FractionToTime(fraction), normalised, 1e-6f) << fraction;
    }
    EXPECT_EQ(KyvDadsr::FractionToTime(1.5f), 1.0f);
}

// The handles follow the parameters (without a delay, Point 1 sits at x 0),
// and drags write times and levels back.
TEST_F(DadsrTest, HandlesFollowAndWriteTheParameters)
{
    Set("attack", 0.1f);
    KyvDadsr& dadsr = BuildDadsr({"attack", "peak", "decay", "sustain", "release", "edited_point"});
    // The curve keeps 22.4 px (0.35 of a 64 px handle) from every edge, so
    // that the dots stay whole: it spans 355.2 x 155.2 px.
    EXPECT_EQ(dadsr.GetHandle(1).GetCentre().x, 23) << "no delay: at the left inset";
    EXPECT_EQ(dadsr.GetHandle(2).GetCentre().x, 78) << "0.15625 of the inner width right of Point 1";
    EXPECT_EQ(dadsr.GetHandle(4).GetCentre().x, 288) << "three quarters of the inner width";
    EXPECT_EQ(dadsr.GetHandle(2).GetCentre().y, 23) << "peak 1: at the top inset";
    EXPECT_EQ(dadsr.GetHandle(1).GetCentre().y, 177) << "the floor: at the bottom inset";

    DraggablePoint& decay = dadsr.GetHandle(3);
    const float half = static_cast<float>(decay.getWidth()) / 2.0f;
    const int from = decay.GetCentre().x;
    const int peakX = dadsr.GetHandle(2).GetCentre().x;
    struct Case
    {
        int mToX;
        float mDecay;
        int mAtX;
    };
    // A quarter of the inner width (88.8 px) right of Point 2 is 30 s, and
    // past it too; onto Point 2, 0.
    for (const Case& c : std::vector<Case>{{peakX + 100, 1.0f, peakX + 88}, {peakX, 0.0f, peakX}})
    {
        Drag(decay, {half, half}, {half + static_cast<float>(c.mToX - decay.GetCentre().x), half});
        EXPECT_FLOAT_EQ(Value("decay"), c.mDecay) << c.mToX;
        EXPECT_EQ(decay.GetCentre().x, c.mAtX) << "the handle follows its parameter";
    }
    juce::ignoreUnused(from);

    DraggablePoint& peak = dadsr.GetHandle(2);
    Set("peak", 0.5f);
    Drag(peak, {half, half}, {half, half - 200.0f});
    EXPECT_FLOAT_EQ(Value("peak"), 1.0f) << "up to the top edge";
}

// Pressing the release handle writes "edited_point" 4 x 0.33333334 (past 1:
// the model clamps it) and announces point 4.
TEST_F(DadsrTest, PressingAHandleSelectsItsPoint)
{
    KyvDadsr& dadsr = BuildDadsr(All());
    sctest::SignalTrace trace;
    trace.WatchInt(dadsr, "DiscreteParameterValueChanged");
    for (const auto& [handle, number] : std::vector<std::pair<int, int>>{{5, 4}, {2, 1}})
    {
        DraggablePoint& point = dadsr.GetHandle(handle);
        const float half = static_cast<float>(point.getWidth()) / 2.0f;
        mWrites.clear();
        point.mouseDown(MouseEventAt(point, half, half, juce::ModifierKeys::leftButtonModifier, half, half));
        point.mouseUp(MouseEventAt(point, half, half, juce::ModifierKeys::leftButtonModifier, half, half));
        EXPECT_EQ(Writes("edited_point"),
                  std::vector<std::string>{Written("edited_point", static_cast<float>(number) * 0.33333334f)});
        EXPECT_EQ(trace.Take(),
                  std::vector<std::string>{"DiscreteParameterValueChanged(" + std::to_string(number) + ")"});
    }
}

// A drag announces each parameter it writes through the edit signal
// (parameter id, value) and through nothing else: "DiscreteParameterValueChanged"
// stays the pressed handle's number, and the plain value signal stays quiet.
TEST_F(DadsrTest, ADragAnnouncesEachWriteThroughTheEditSignal)
{
    KyvDadsr& dadsr = BuildDadsr(All());
    std::vector<std::string> events;
    std::vector<boost::signals2::scoped_connection> connections;
    const auto watch = [&](const std::string& inName, auto inSignal) {
        RegistryEntry entry;
        ASSERT_TRUE(dadsr.GetSignal(inName, entry)) << inName;
        connections.push_back(
            boost::any_cast<decltype(inSignal)>(entry.mValue)->connect([&events, inName](auto... inArgs) {
                std::ostringstream event;
                event << inName;
                ((event << " " << inArgs), ...);
                events.push_back(event.str());
            }));
    };
    watch("ParameterValueChangedWithParamId", static_cast<SignalOf<void(int, float)>*>(nullptr));
    watch("ParameterValueChanged", static_cast<SignalOf<void(double)>*>(nullptr));
    watch("DiscreteParameterValueChanged", static_cast<SignalOf<void(int)>*>(nullptr));

    DraggablePoint& decay = dadsr.GetHandle(3);
    const float half = static_cast<float>(decay.getWidth()) / 2.0f;
    // Onto Point 2's column (decay 0) and to the floor (sustain 0).
    const float left = static_cast<float>(dadsr.GetHandle(2).GetCentre().x - decay.GetCentre().x);
    const auto mods = juce::ModifierKeys::leftButtonModifier;
    decay.mouseDown(MouseEventAt(decay, half, half, mods, half, half));
    EXPECT_EQ(events, std::vector<std::string>{"DiscreteParameterValueChanged 2"});
    events.clear();
    decay.mouseDrag(MouseEventAt(decay, half + left, half + 400.0f, mods, half, half));
    decay.mouseUp(MouseEventAt(decay, half + left, half + 400.0f, mods, half, half));
    const std::string decayId = std::to_string(mModel.FindId("decay"));
    const std::string sustainId = std::to_string(mModel.FindId("sustain"));
    EXPECT_EQ(events, (std::vector<std::string>{"ParameterValueChangedWithParamId " + decayId + " 0",
                                                "ParameterValueChangedWithParamId " + sustainId + " 0"}));
    EXPECT_FLOAT_EQ(Value("sustain"), 0.0f);
}

// "adsrenvelope_status" addresses envelope index - 1; status 0 hides the
// handles and lets the mouse through; the line is drawn in the status colour.
TEST_F(DadsrTest, StatusSlotAndPaint)
{
    KyvDadsr& dadsr = BuildDadsr(All());
    ASSERT_EQ(dadsr.GetStatus(), 3);
    const juce::Point<int> handle = dadsr.GetHandle(2).GetCentre();
    EXPECT_TRUE(dadsr.hitTest(handle.x, handle.y));
    EXPECT_FALSE(dadsr.hitTest(200, 20)) << "between the handles the mouse goes through";

    const juce::Image editable = sctest::Paint(dadsr, "product_dadsr_editable");
    // The sustain line (level 0.5) runs at y 100 from Point 3 to Point 4.
    EXPECT_GT(PixelAt(editable, 31, 100).getBlue(), 200);
    EXPECT_LT(PixelAt(editable, 380, 20).getBlue(), 80) << "background above the release";

    sctest::CallSlot<void(int, int)>(dadsr, "adsrenvelope_status", 1, 2);
    EXPECT_EQ(dadsr.GetStatus(), 3) << "envelope 1 is another widget";
    sctest::CallSlot<void(int, int)>(dadsr, "adsrenvelope_status", 0, 2);
    EXPECT_EQ(dadsr.GetStatus(), 2);
    const juce::Image highlighted = sctest::Paint(dadsr, "product_dadsr_highlighted");
    const juce::Colour line = PixelAt(highlighted, 31, 100);
    EXPECT_GT(line.getBlue(), line.getGreen() + 40) << "the highlight colour (00A8FF) at alpha 153";

    sctest::CallSlot<void(int, int)>(dadsr, "adsrenvelope_status", 0, 0);
    EXPECT_FALSE(dadsr.hitTest(handle.x, handle.y));
    for (int i = 0; i < KyvDadsr::kHandleCount; ++i)
        EXPECT_FALSE(dadsr.GetHandle(i).isVisible()) << i;
}

// A small picture (handles="0") draws the curve alone: no handle shows and
// the mouse goes through everywhere.
TEST_F(DadsrTest, APictureWithoutHandles)
{
    ASSERT_TRUE(BuildProduct("<kyvdadsr title=\"D\" x=\"0\" y=\"0\" w=\"120\" h=\"50\" handles=\"0\" "
                             "bg-color=\"FF202020\" fg-color=\"FF40E0FF\">" +
                                 ParamNodes(All()) + "</kyvdadsr>",
                             120, 50))
        << Error();
    KyvDadsr& dadsr = Get<KyvDadsr>("D");
    for (int i = 0; i < KyvDadsr::kHandleCount; ++i)
        EXPECT_FALSE(dadsr.GetHandle(i).isVisible()) << i;
    const juce::Point<int> handle = dadsr.GetHandle(2).GetCentre();
    EXPECT_FALSE(dadsr.hitTest(handle.x, handle.y));
}

// The running phase: a dot on the attack at its position, the glowing
// sustain segment in phase 4.
TEST_F(DadsrTest, RunningPhaseDot)
{
    Add("feedback_current_phase", 6);
    Add("feedback_phase_position");
    Set("attack", 0.1f);
    std::vector<std::string> params = All();
    params.push_back("feedback_current_phase");
    params.push_back("feedback_phase_position");
    KyvDadsr& dadsr = BuildDadsr(params);
    const juce::Image idle = sctest::Paint(dadsr, "product_dadsr_idle");
    Set("feedback_current_phase", 2.0f / 5.0f);
    Set("feedback_phase_position", 0.5f);
    const juce::Image running = sctest::Paint(dadsr, "product_dadsr_running");
    // Half way along the attack (23,177)-(78,23): (50, 100); the dot is 25.6 px
    // across, so 9 px to its right is inside it and off the line.
    EXPECT_GT(PixelAt(running, 59, 100).getBrightness(), PixelAt(idle, 59, 100).getBrightness() + 0.2f);
}

// -- Gallery panels ---------------------------------------------------------------------------------

// The two gallery panels of these widgets (the library's gallery builder does
// not know the product's tags, so they are rendered here through the product
// creation function): the free and synced envelopes at x 10, the note curve,
// the classic level scaling and the DADSR editor at x 600.
class GalleryPanelsTest : public ProductEnvelopeTest
{
protected:
    // Points of those durations, levels and curves alternating.
    std::vector<std::string> Envelope(const std::string& inPrefix, const std::vector<float>& inXs)
    {
        std::vector<std::string> names = AddSegmentParams(kMaxPoints, inPrefix);
        for (int i = 1; i <= kMaxPoints; ++i)
        {
            const std::string n = std::to_string(i);
            Set(inPrefix + "X" + n, i <= static_cast<int>(inXs.size()) ? inXs[static_cast<std::size_t>(i - 1)] : 0.0f);
            Set(inPrefix + "Y" + n, i % 2 == 0 ? 0.85f : 0.35f);
            if (i < kMaxPoints)
                Set(inPrefix + "C" + n, i % 2 == 0 ? 0.3f : 0.7f);
        }
        names.push_back("EnvelopLastActivePointIndex");
        return names;
    }
};

TEST_F(GalleryPanelsTest, RenderedPanels)
{
    Add("EnvelopLastActivePointIndex", kMaxPoints, 4.0f / 7.0f);
    const std::vector<std::string> free = Envelope("F ", {0.0f, 0.15f, 0.2f, 0.25f, 0.3f});
    std::vector<std::string> synced = Envelope("S ", {0.0f, 0.125f, 0.125f, 0.25f, 0.25f});
    Add("S Grid Length", 125, 8.0f / 124.0f);
    Add("S Grid Resolution", 7, 4.0f / 6.0f);
    synced.push_back("S Grid Length");
    synced.push_back("S Grid Resolution");
    const std::vector<std::string> notes = AddNoteCurveParams();
    SetNoteCurveBlock({0.0f, 0.3f, 0.6f, 1.0f}, {0.8f, 0.3f, 0.5f, 0.1f}, 0.5f);
    Add("Break Point", 100, 0.39f);
    Add("Left Curve", 4, 1.0f / 3.0f);
    Add("Right Curve", 4, 2.0f / 3.0f);
    for (const char* name : {"attack", "peak", "decay", "sustain", "release", "delay"})
        Add(name);
    Set("attack", 0.05f);
    Set("peak", 0.9f);
    Set("decay", 0.1f);
    Set("sustain", 0.6f);
    Set("release", 0.15f);
    Set("delay", 0.02f);

    const std::string look = "bg-color=\"FF101418\" fg-color=\"FF40C0FF\"";
    const std::string gui =
        "<smartcomponent title=\"Envelopes\" x=\"10\" y=\"5\" w=\"580\" h=\"400\" bg-color=\"FF1C2228\">"
        "<kyvmultisegment title=\"Free\" x=\"10\" y=\"10\" w=\"560\" h=\"185\" max-points=\"8\" "
        "segment-color=\"FF20C0FF\" bg-color=\"FF101418\" widgets-scale=\"0.4\">" +
        ParamNodes(free) +
        "</kyvmultisegment>"
        "<syncedkyvmultisegment title=\"Synced\" x=\"10\" y=\"205\" w=\"560\" h=\"185\" max-points=\"8\" "
        "segment-color=\"FFE0A030\" bg-color=\"FF101418\" widgets-scale=\"0.4\">" +
        ParamNodes(synced) +
        "</syncedkyvmultisegment></smartcomponent>"
        "<smartcomponent title=\"Scaling\" x=\"600\" y=\"5\" w=\"580\" h=\"400\" bg-color=\"FF1C2228\">"
        "<kyvnotecurveeditor title=\"NoteCurve\" x=\"10\" y=\"10\" w=\"560\" h=\"160\" max-points=\"32\" "
        "widgets-scale=\"0.4\" segment-color=\"FFFFB000\" bg-color=\"FF101418\">" +
        ParamNodes(notes) +
        "</kyvnotecurveeditor>"
        "<kyvoriginallvlscl title=\"Classic\" x=\"10\" y=\"180\" w=\"270\" h=\"210\" bg-color=\"FF405060\" "
        "fg-color=\"FF40E0FF\" text-color=\"FFFFFFFF\">" +
        ParamNodes({"Break Point", "Left Curve", "Right Curve"}) +
        "</kyvoriginallvlscl>"
        "<kyvdadsr title=\"Dadsr\" x=\"300\" y=\"180\" w=\"270\" h=\"210\" index=\"1\" " +
        look + ">" + ParamNodes({"attack", "peak", "decay", "sustain", "release", "delay"}) +
        "</kyvdadsr></smartcomponent>";
    ASSERT_TRUE(BuildProduct(gui, 1200, 410)) << Error();
    const juce::Image image = sctest::Paint(*mRoot, "product_envelopes_gallery");
    // Panel backgrounds.
    EXPECT_EQ(PixelAt(image, 15, 400), juce::Colour(0xFF1C2228u));
    EXPECT_EQ(PixelAt(image, 1175, 400), juce::Colour(0xFF1C2228u));
    // The synced envelope is shaded beyond its 12 steps (of 32 at R 8): 210 px.
    const juce::Colour grid = PixelAt(image, 20 + 70, 230);
    const juce::Colour shaded = PixelAt(image, 20 + 300, 230);
    EXPECT_GT(grid.getBrightness(), shaded.getBrightness()) << "shading beyond the grid length";
    // The DADSR fill under its line.
    EXPECT_GT(PixelAt(image, 600 + 300 + 61, 5 + 180 + 100).getBlue(), 0x18) << "under the peak";
    // The classic view lies on its panel, its axis in its background colour.
    EXPECT_EQ(PixelAt(image, 600 + 10 + 5, 5 + 180 + 60), juce::Colour(0xFF1C2228u)) << "the panel shows through";
    EXPECT_EQ(PixelAt(image, 600 + 10 + 5, 5 + 180 + 105), juce::Colour(0xFF405060u)) << "the axis";
}

// -- The product's tags ---------------------------------------------------------------------------

TEST(ProductEnvelopeTags, ExactTagsOnly)
{
    for (const auto& [tag, known] : std::vector<std::pair<std::string, bool>>{{"kyvmultisegment", true},
                                                                              {"syncedkyvmultisegment", true},
                                                                              {"kyvnotecurveeditor", true},
                                                                              {"kyvoriginallvlscl", true},
                                                                              {"kyvdadsr", true},
                                                                              {"kyvclassicenv", true},
                                                                              {"KyvDadsr", false},
                                                                              {"multisegment", false}})
        EXPECT_EQ(Vorlake::KYV::IsEnvelopeWidgetTag(tag), known) << tag;
}

} // namespace
