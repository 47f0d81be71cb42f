// The draggable point and the multi-point envelope editors built from GUI XML:
// point drags and their edit gestures, undo transactions of added and removed
// points, grid snapping with magnetism, loop pins and their parameters, and
// the pixels they paint.
#include "EnvelopeTestSupport.h"

#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::Envelopes::BasicMultiPointEnvelopEditor;
using Vorlake::JuceVorlakeLib::Envelopes::DraggablePoint;
using Vorlake::JuceVorlakeLib::Envelopes::LoopableMultipointEnvelopEditor;

constexpr int kMaxPoints = 8;

class MultiSegmentTest : public EnvelopeTest
{
protected:
    MultiSegmentTest() : mNames(AddSegmentParams(kMaxPoints))
    {
        Add("EnvelopLastActivePointIndex", kMaxPoints, 3.0f / (kMaxPoints - 1));
        mNames.push_back("EnvelopLastActivePointIndex");
        // Four points: x 0, 0.25, 0.5, 1.
        const float xs[] = {0.0f, 0.25f, 0.5f, 1.0f};
        for (int i = 0; i < 4; ++i)
            Set("X" + std::to_string(i + 1), xs[i]);
    }
    std::string Node(const std::string& inTag, const std::string& inExtra,
                     const std::vector<std::string>& inMoreParams = {})
    {
        std::vector<std::string> names = mNames;
        names.insert(names.end(), inMoreParams.begin(), inMoreParams.end());
        return "<" + inTag + " title=\"Env\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" segment-color=\"FF20C0FF\" " +
               "widgets-scale=\"0.5\" " + inExtra + ">" + ParamNodes(names) + "</" + inTag + ">";
    }
    std::vector<std::string> mNames;
};

TEST_F(MultiSegmentTest, RequiredAttributesAndGrids)
{
    EXPECT_FALSE(Build("<multisegment title=\"Env\" w=\"400\" h=\"300\" segment-color=\"red\">" + ParamNodes(mNames) +
                       "</multisegment>"));
    EXPECT_NE(Error().find("Attribute (max-points) required not defined"), std::string::npos) << Error();

    Add("Snap To Grid", 2);
    EXPECT_FALSE(Build(Node("multisegment", "max-points=\"8\"", {"Snap To Grid"})));
    EXPECT_NE(Error().find("Attribute (grid-size) required not defined"), std::string::npos) << Error();
    // A grid of no cells is refused at build time instead of dividing by zero.
    EXPECT_FALSE(Build(Node("multisegment", "max-points=\"8\" grid-size=\"0\"", {"Snap To Grid"})));
    EXPECT_NE(Error().find("grid-size"), std::string::npos) << Error();

    // A random-amount parameter must carry its point number.
    for (const char* name : {"RandX", "RandYfirst"})
    {
        Add(name);
        EXPECT_FALSE(Build(Node("multisegment", "max-points=\"8\"", {name}))) << name;
        EXPECT_NE(Error().find(std::string("Env: parameter ") + name + " has no point number after " +
                               std::string(name).substr(0, 5)),
                  std::string::npos)
            << Error();
    }
}

TEST_F(MultiSegmentTest, FineDragMovesTwoPixelsInsideOneGesture)
{
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\""))) << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    ASSERT_EQ(editor.GetNumPoints(), 4);
    DraggablePoint& point = *editor.GetPoint(2);
    const juce::Point<int> before = point.GetCentre();
    EXPECT_EQ(before.x, 200);
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    mGestures.clear();
    Drag(point, {half, half}, {half + 10.0f, half},
         juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(point.GetCentre().x, before.x + 2) << "10 px with Ctrl held is 2 px (2.5 truncated)";
    EXPECT_FLOAT_EQ(Value("X3"), 202.0f / 400.0f);
    EXPECT_EQ(mGestures, (std::vector<std::string>{"begin X3", "begin Y3", "end X3", "end Y3"}));
    EXPECT_TRUE(mUndo.mJournal.empty()) << "a move opens no transaction of its own";
}

// A scroll action that follows a drag takes the dragged handle from the
// editor: every point has one, the first one (dragged up and down) too.
TEST_F(MultiSegmentTest, EveryPointGivesItsHandleToTheScrollAction)
{
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\""))) << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    ASSERT_EQ(editor.GetNumPoints(), 4);
    for (int i = -1; i <= 4; ++i)
        EXPECT_EQ(editor.GetPointComponent(i), i >= 0 && i < 4 ? editor.GetPoint(i) : nullptr) << i;

    DraggablePoint& first = *editor.GetPoint(0);
    const float half = static_cast<float>(first.getWidth()) / 2.0f;
    Drag(first, {half, half}, {half, half + 20.0f});
    EXPECT_EQ(editor.GetLastDragIndex(), 0);
    EXPECT_EQ(editor.GetPointComponent(editor.GetLastDragIndex()), &first) << "the dragged first point";
}

TEST_F(MultiSegmentTest, AddedAndRemovedPointsAreNamedTransactions)
{
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\""))) << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    // A click between points 2 and 3 inserts point 3.
    Drag(editor, {300.0f, 150.0f}, {300.0f, 150.0f});
    EXPECT_EQ(editor.GetNumPoints(), 5);
    EXPECT_FLOAT_EQ(Value("EnvelopLastActivePointIndex"), 4.0f / 7.0f);
    EXPECT_FLOAT_EQ(Value("X4"), 0.75f);
    EXPECT_EQ(mUndo.mJournal, (std::vector<std::string>{"begin Env : Adding Point", "end"}));
    mUndo.mJournal.clear();

    // A right press on point 1 removes it at the release.
    DraggablePoint& point = *editor.GetPoint(1);
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    Drag(point, {half, half}, {half, half}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(editor.GetNumPoints(), 4);
    EXPECT_FLOAT_EQ(Value("EnvelopLastActivePointIndex"), 3.0f / 7.0f);
    EXPECT_EQ(mUndo.mJournal, (std::vector<std::string>{"begin Env : Removing Point", "end"}));

    // An enclosing transaction is joined, not nested.
    mUndo.mJournal.clear();
    mUndo.mOpen = true;
    Drag(editor, {300.0f, 150.0f}, {300.0f, 150.0f});
    EXPECT_TRUE(mUndo.mJournal.empty());
}

TEST_F(MultiSegmentTest, EditingRulesOfInsertRemoveShrinkAndRelativeMove)
{
    // Segment 2 (points 2 and 3) is bent; a click inside it splits it into
    // the bent left part and a straight right part.
    Set("C3", 0.8f);
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\""))) << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    Drag(editor, {300.0f, 150.0f}, {300.0f, 150.0f});
    ASSERT_EQ(editor.GetNumPoints(), 5);
    EXPECT_FLOAT_EQ(editor.GetModelCurve(2), 0.8f);
    EXPECT_FLOAT_EQ(editor.GetModelCurve(3), 0.5f);
    EXPECT_FLOAT_EQ(Value("C3"), 0.8f);
    EXPECT_FLOAT_EQ(Value("C4"), 0.5f);

    // A right press and release on the first or the pinned last point
    // removes nothing.
    for (const int index : {0, 4})
    {
        DraggablePoint& point = *editor.GetPoint(index);
        const float half = static_cast<float>(point.getWidth()) / 2.0f;
        Drag(point, {half, half}, {half, half}, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ(editor.GetNumPoints(), 5) << index;
    }

    // Shrinking drops the points just before the last; the last stays at
    // the right edge.
    editor.SetNbPoints(3);
    ASSERT_EQ(editor.GetNumPoints(), 3);
    EXPECT_EQ(editor.GetPoint(2)->GetCentre().x, editor.getWidth());
    EXPECT_EQ(editor.GetSegment(2), nullptr);

    // Without a pinned last point, a Shift drag (a relative move) takes the
    // later points along by the same distance, none beyond the right edge.
    Set("EnvelopLastActivePointIndex", 3.0f / (kMaxPoints - 1));
    Set("X4", 0.9f);
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\" constrained-last-point=\"false\""))) << Error();
    auto& free = Get<BasicMultiPointEnvelopEditor>("Env");
    DraggablePoint& second = *free.GetPoint(1);
    const float half = static_cast<float>(second.getWidth()) / 2.0f;
    Drag(second, {half, half}, {half + 40.0f, half},
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR(free.GetModelX(1), 0.35f, 0.01f);
    EXPECT_NEAR(free.GetModelX(2), 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(free.GetModelX(3), 1.0f);
    EXPECT_FLOAT_EQ(Value("X4"), 1.0f);
}

TEST_F(MultiSegmentTest, SegmentHandleBendsLogarithmically)
{
    Set("Y1", 0.2f);
    Set("Y2", 0.8f);
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\""))) << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    auto& segment = *editor.GetSegment(0);
    // 50 px up with the left point lower: t = (0 + 1) e^-1 - 1, or e^-0.1 - 1 with Ctrl.
    const float maxTension = 10.0f;
    for (const auto& [mods, step] : std::vector<std::pair<juce::ModifierKeys, float>>{
             {juce::ModifierKeys::leftButtonModifier, 1.0f},
             {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, 0.1f}})
    {
        segment.mouseDoubleClick(MouseAt(segment, 5.0f, 5.0f));
        EXPECT_FLOAT_EQ(Value("C1"), 0.5f) << "a double click straightens the segment";
        Drag(segment, {13.0f, 19.0f}, {13.0f, -31.0f}, mods);
        const float tension = std::exp(-step) - 1.0f;
        EXPECT_NEAR(Value("C1"), (tension + maxTension) / (2.0f * maxTension), 1e-5f) << step;
    }
    // A long drag the same way stops at the tension limit.
    Drag(segment, {13.0f, 19.0f}, {13.0f, -2000.0f});
    EXPECT_FLOAT_EQ(Value("C1"), 0.0f);
}

TEST_F(MultiSegmentTest, SnapWithMagnetismAndGridSizeSlot)
{
    Add("Snap To Grid", 2);
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\" grid-size=\"8\" magnetism=\"0.2\"", {"Snap To Grid"})))
        << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    Set("Snap To Grid", 1.0f);
    ASSERT_TRUE(editor.IsSnapActive());
    // 107 px is 2.14 cells: within the magnetism of cell 2.
    EXPECT_FLOAT_EQ(editor.PixelToX(107, 1), 0.25f);
    // 120 px is 2.4 cells: out of reach, it stays.
    EXPECT_FLOAT_EQ(editor.PixelToX(120, 1), 0.3f);
    editor.MovePoint(107, 150, 2, true, false);
    EXPECT_FLOAT_EQ(Value("X3"), 0.25f);

    for (const auto& [argument, cells] : std::vector<std::pair<double, int>>{{0.0, 128}, {0.5, 64}, {1.0, 32}})
    {
        sctest::CallSlot<void(double, double)>(editor, "SetGridSize", argument, 0.0);
        EXPECT_EQ(editor.GetGridSizeX(), cells) << argument;
    }
}

// The named parameters and the shared "Status" slot: an edited point one past
// the last selects the last one and writes it back, a larger one keeps the
// edited point and writes that back; linking copies the first level to the
// last point at once; display mode 1 adds no point on a click; "Status"
// reaches only the editor of its index.
TEST_F(MultiSegmentTest, NamedParametersAndDisplayModes)
{
    Add("Edited Point", kMaxPoints);
    Add("LinkFirstAndLast", 2);
    Set("Y1", 0.8f);
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\" index=\"1\"", {"Edited Point", "LinkFirstAndLast"})))
        << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    ASSERT_EQ(editor.GetNumPoints(), 4);

    Set("Edited Point", 2.0f / 7.0f);
    EXPECT_EQ(editor.GetEditedPoint(), 2);
    Set("Edited Point", 4.0f / 7.0f);
    EXPECT_EQ(editor.GetEditedPoint(), 3) << "one past the last point";
    EXPECT_FLOAT_EQ(Value("Edited Point"), 3.0f / 7.0f);
    Set("Edited Point", 6.0f / 7.0f);
    EXPECT_EQ(editor.GetEditedPoint(), 3) << "further out: unchanged";
    EXPECT_FLOAT_EQ(Value("Edited Point"), 3.0f / 7.0f);

    EXPECT_FLOAT_EQ(Value("Y4"), 0.5f);
    Set("LinkFirstAndLast", 1.0f);
    EXPECT_FLOAT_EQ(Value("Y4"), 0.8f) << "the last point takes the first level";

    sctest::CallSlot<void(int, int)>(editor, "Status", 1, 1);
    EXPECT_EQ(editor.GetDisplayMode(), 3) << "another editor's index";
    sctest::CallSlot<void(int, int)>(editor, "Status", 0, 1);
    EXPECT_EQ(editor.GetDisplayMode(), 1);
    Drag(editor, {300.0f, 150.0f}, {300.0f, 150.0f});
    EXPECT_EQ(editor.GetNumPoints(), 4) << "no point added in display mode 1";
    sctest::CallSlot<void(int, int)>(editor, "Status", 0, 3);
    Drag(editor, {300.0f, 150.0f}, {300.0f, 150.0f});
    EXPECT_EQ(editor.GetNumPoints(), 5);
}

TEST_F(MultiSegmentTest, HalfLoadedPresetIsNotCorrected)
{
    Add("Edited Point", kMaxPoints);
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\"", {"Edited Point"}))) << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    ASSERT_EQ(editor.GetNumPoints(), 4);

    // A preset whose point 3 lies left of the old point 2 arrives point 3
    // first, and names an edited point beyond the four points shown now.
    mModel.SetBusy(true);
    Set("X3", 0.1f);
    Set("Edited Point", 1.0f);
    Set("X2", 0.05f);
    mModel.SetBusy(false);
    EXPECT_FLOAT_EQ(Value("X3"), 0.1f) << "a loaded x is not raised to the old neighbour";
    EXPECT_FLOAT_EQ(Value("X2"), 0.05f);
    EXPECT_FLOAT_EQ(Value("Edited Point"), 1.0f) << "a loaded edited point is not written back";

    // Outside a load the same disorder is corrected.
    Set("X3", 0.0f);
    EXPECT_FLOAT_EQ(Value("X3"), 0.05f);
}

// The edited point's x and y mirrors follow its point parameters, but not
// while the plug-in (first busy query) or another component (second, the
// forwarded one) applies a change of its own: the mirrors keep the values
// that change loads into them.
TEST_F(MultiSegmentTest, EditedMirrorsWaitForEitherBusyQuery)
{
    Add("Edited Point", kMaxPoints);
    Add("Edited X");
    Add("Edited Y");
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\"", {"Edited Point", "Edited X", "Edited Y"}))) << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
    Set("Edited Point", 2.0f / 7.0f);
    ASSERT_EQ(editor.GetEditedPoint(), 2);
    bool forwarded = false;
    mModel.SetBusyForwarder([&forwarded] { return forwarded; });
    const struct
    {
        const char* mPoint;
        const char* mMirror;
        bool mBusy;
        bool mForwarded;
    } cases[] = {{"X3", "Edited X", true, false}, {"X3", "Edited X", false, true}, {"X3", "Edited X", false, false},
                 {"Y3", "Edited Y", true, false}, {"Y3", "Edited Y", false, true}, {"Y3", "Edited Y", false, false}};
    float value = 0.3f;
    for (const auto& c : cases)
    {
        // The mirror holds what the change being applied loaded into it.
        mModel.SetValue(mModel.FindId(c.mMirror), 0.9f, false);
        mModel.SetBusy(c.mBusy);
        forwarded = c.mForwarded;
        value += 0.05f;
        Set(c.mPoint, value);
        mModel.SetBusy(false);
        forwarded = false;
        const bool written = !c.mBusy && !c.mForwarded;
        EXPECT_FLOAT_EQ(Value(c.mMirror), written ? Value(c.mPoint) : 0.9f)
            << c.mPoint << " busy " << c.mBusy << " forwarded " << c.mForwarded;
    }
    EXPECT_NE(Value("Edited Y"), 0.9f);
}

TEST_F(MultiSegmentTest, PointHoverAnimationAndPaintedEnvelope)
{
    ASSERT_TRUE(Build(Node("multisegment", "max-points=\"8\" draw-glow=\"0\""))) << Error();
    auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");

    // A 26-px point rests at 10.4 px and grows 1 px per 20 ms step to 15.6 px.
    DraggablePoint point("Point", nullptr, 0, {13.0f, 13.0f});
    point.LayoutChildren();
    EXPECT_FLOAT_EQ(point.GetDotDiameter(), 10.4f);
    point.mouseEnter(MouseAt(point, 13.0f, 13.0f));
    std::vector<float> steps;
    while (point.IsAnimating())
    {
        point.AnimationStep();
        steps.push_back(point.GetDotDiameter());
    }
    EXPECT_EQ(steps, (std::vector<float>{11.4f, 12.4f, 13.4f, 14.4f, 15.4f, 15.6f}));
    point.mouseExit(MouseAt(point, 13.0f, 13.0f));
    while (point.IsAnimating())
        point.AnimationStep();
    EXPECT_FLOAT_EQ(point.GetDotDiameter(), 10.4f);

    // The stroke runs through the points: from (0, 150) the level 0.5 line
    // reaches point 1 at x 100; the fill under it is the segment colour at 30%.
    const juce::Image image = sctest::Paint(editor, "multisegment_4_points");
    sctest::Paint(*mRoot, "multisegment_root");
    const juce::Colour onLine = image.getPixelAt(60, 150);
    EXPECT_GT(onLine.getBlue(), 200) << onLine.toDisplayString(true);
    EXPECT_GT(onLine.getGreen(), 150);
    const juce::Colour below = image.getPixelAt(60, 250);
    EXPECT_GT(below.getAlpha(), 50);
    EXPECT_LT(below.getAlpha(), 110);
    EXPECT_EQ(image.getPixelAt(60, 60).getAlpha(), 0) << "nothing above the curve";
}

// A repaint of a few columns strokes and fills only the piece of the path
// that crosses them (plus the stroke's allowance): inside those columns the
// picture must be the one a paint of the whole editor gives, for curved and
// straight segments, with and without glow, unipolar and bipolar.
TEST_F(MultiSegmentTest, ARepaintOfSomeColumnsPaintsThemAsAWholePaintDoes)
{
    Set("Y2", 0.9f);
    Set("Y3", 0.2f);
    Set("C1", 0.85f); // curved: sampled pixel by pixel
    Set("C3", 0.2f);
    struct Case
    {
        const char* mAttributes;
        juce::Rectangle<int> mColumns;
    };
    const Case cases[] = {
        {"draw-glow=\"0\"", {70, 0, 60, 300}},  // across point 1, inside the curve
        {"draw-glow=\"1\"", {150, 0, 90, 300}}, // across point 2 and a curve start
        {"draw-glow=\"0\" bipolar=\"1\" pretty-alpha=\"1\"", {20, 0, 45, 300}},
        {"draw-glow=\"0\" fill-bottom=\"0\"", {300, 0, 100, 300}}, // up to the right edge
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(Build(Node("multisegment", std::string("max-points=\"8\" ") + c.mAttributes))) << Error();
        auto& editor = Get<BasicMultiPointEnvelopEditor>("Env");
        // The whole paint has room around the editor, so that the stored path
        // (which runs 5 pixels past both edges) lies inside its clip.
        constexpr int kMargin = 10;
        juce::Image whole(juce::Image::ARGB, editor.getWidth() + 2 * kMargin, editor.getHeight() + 2 * kMargin, true,
                          juce::SoftwareImageType());
        {
            juce::Graphics g(whole);
            g.setOrigin(kMargin, kMargin);
            editor.paintEntireComponent(g, true);
        }
        juce::Image part(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g(part);
            g.reduceClipRegion(c.mColumns);
            editor.paintEntireComponent(g, true);
        }
        int differing = 0;
        int painted = 0;
        for (int y = c.mColumns.getY(); y < c.mColumns.getBottom(); ++y)
            // The renderer gives the clip's last column a coverage a few
            // levels off when a path edge stops just right of it: that column
            // is left out of the comparison.
            for (int x = c.mColumns.getX(); x + 1 < c.mColumns.getRight(); ++x)
            {
                const juce::Colour a = whole.getPixelAt(x + kMargin, y + kMargin);
                const juce::Colour b = part.getPixelAt(x, y);
                painted += a.getAlpha() != 0 ? 1 : 0;
                // Premultiplied: a nearly transparent pixel's colour is noise.
                const juce::PixelARGB pa = a.getPixelARGB();
                const juce::PixelARGB pb = b.getPixelARGB();
                const int channel =
                    std::max({std::abs(pa.getAlpha() - pb.getAlpha()), std::abs(pa.getRed() - pb.getRed()),
                              std::abs(pa.getGreen() - pb.getGreen()), std::abs(pa.getBlue() - pb.getBlue())});
                if (channel > 3 && differing++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): whole " << a.toDisplayString(true)
                                  << ", repainted " << b.toDisplayString(true);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(painted, c.mColumns.getWidth() * 3) << "the columns hold the curve";
    }
}

// The point style attributes of the editor's node, and what its points paint
// with them (a 32-px point: dot 12.8 px wide from 9.6 px in, ring 28.8 px
// wide, 1.6 px thick). The shape text is exact: "Square" keeps the circle.
TEST_F(MultiSegmentTest, PointStyleAttributesShapeThePaintedPoints)
{
    const juce::Point<int> corner(10, 10); // inside a square dot's outline, at most grazed by a round one
    const juce::Point<int> centre(16, 16);
    const juce::Point<int> ringTop(16, 1);
    struct Case
    {
        const char* mAttributes;
        int mShape;
        juce::Point<int> mProbe;
        juce::uint32 mColour; // RRGGBB of the probed pixel (within 12 levels) when it is seen
        int mMinAlpha;
        int mMaxAlpha;
    };
    const Case cases[] = {
        {R"(pt-shape="square" pt-fill="1" pt-color="FFFF0000")", 1, corner, 0xFF0000, 230, 255},
        {R"(pt-shape="Square" pt-fill="1" pt-color="FFFF0000")", 0, corner, 0xFF0000, 0, 90},
        {R"(pt-fill="1" pt-color="FFFF0000")", 0, centre, 0xFF0000, 250, 255},
        // Unfilled: the fill colour (unset: the point colour) at alpha 76.
        {R"(pt-color="FFFF0000")", 0, centre, 0xFF0000, 70, 82},
        {R"(pt-color="FFFF0000" pt-fill-color="FF0000FF")", 0, centre, 0x0000FF, 70, 82},
        {R"(pt-fill="1" display-pt-on-hover="1")", 0, centre, 0, 0, 0},
        // The ring at 60 % of its colour's alpha; none around a square.
        {R"(circled-pt="1" circled-pt-color="FF00FF00")", 0, ringTop, 0x00FF00, 141, 165},
        {R"(circled-pt="1" pt-shape="square")", 1, ringTop, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(Build(Node("multisegment", std::string("max-points=\"8\" ") + c.mAttributes))) << Error();
        DraggablePoint* point = Get<BasicMultiPointEnvelopEditor>("Env").GetPoint(0);
        ASSERT_NE(point, nullptr);
        ASSERT_EQ(point->getHeight(), 32);
        EXPECT_EQ(point->GetStyle().mShape, c.mShape);
        const juce::Colour got = sctest::Paint(*point, "point_style").getPixelAt(c.mProbe.x, c.mProbe.y);
        EXPECT_GE(got.getAlpha(), c.mMinAlpha) << got.toDisplayString(true);
        EXPECT_LE(got.getAlpha(), c.mMaxAlpha) << got.toDisplayString(true);
        if (c.mMinAlpha > 0)
        {
            const juce::Colour expected(c.mColour | 0xFF000000u);
            EXPECT_LE(
                std::max({std::abs(got.getRed() - expected.getRed()), std::abs(got.getGreen() - expected.getGreen()),
                          std::abs(got.getBlue() - expected.getBlue())}),
                12)
                << got.toDisplayString(true);
        }
    }
}

class LoopableTest : public MultiSegmentTest
{
protected:
    LoopableTest()
    {
        Add("Sustain Point", kMaxPoints, 2.0f / (kMaxPoints - 1));
        Add("Loop Start", kMaxPoints, 1.0f / (kMaxPoints - 1));
        Add("Display Sust Point", 2, 1.0f);
        // Five points: x 0, 0.25, 0.5, 0.75, 1.
        Set("X4", 0.75f);
        Set("X5", 1.0f);
        Set("EnvelopLastActivePointIndex", 4.0f / (kMaxPoints - 1));
    }
    LoopableMultipointEnvelopEditor& BuildLoopable()
    {
        EXPECT_TRUE(Build(
            Node("loopablemultisegment", "max-points=\"8\"", {"Sustain Point", "Loop Start", "Display Sust Point"})))
            << Error();
        return Get<LoopableMultipointEnvelopEditor>("Env");
    }
    static int Index(float inValue) { return static_cast<int>(std::lround(inValue * (kMaxPoints - 1))); }
};

TEST_F(LoopableTest, PinsStopAtTheirLimits)
{
    LoopableMultipointEnvelopEditor& editor = BuildLoopable();
    ASSERT_TRUE(editor.IsLoopShown());
    ASSERT_EQ(editor.GetLoopStart(), 1);
    ASSERT_EQ(editor.GetSustain(), 2);
    ASSERT_EQ(editor.GetNumPoints(), 5);
    // The start pin dragged to the far right stops before the sustain point.
    Set("Loop Start", 0.0f);
    ASSERT_EQ(editor.GetLoopStart(), 0);
    Drag(editor.GetStartPin(), {1.0f, 1.0f}, {400.0f, 1.0f});
    EXPECT_EQ(editor.GetLoopStart(), 1);
    EXPECT_EQ(Index(Value("Loop Start")), 1);
    // The end pin dragged to the far left stops one point after the start.
    Set("Sustain Point", 3.0f / 7.0f);
    ASSERT_EQ(editor.GetSustain(), 3);
    Drag(editor.GetEndPin(), {1.0f, 1.0f}, {-400.0f, 1.0f});
    EXPECT_EQ(editor.GetSustain(), 2);
    EXPECT_EQ(Index(Value("Sustain Point")), 2);
    const juce::Image image = sctest::Paint(editor, "loopablemultisegment");
    const int startX = editor.GetStartPin().getX();
    EXPECT_GT(image.getPixelAt(startX + 20, 150).getRed(), 100) << "the loop region is shaded red";
}

TEST_F(LoopableTest, LoopAndSustainParametersKeepTheOrder)
{
    sctest::GuiLog log;
    LoopableMultipointEnvelopEditor& editor = BuildLoopable();
    // A loop start at the sustain point pushes the sustain one further and writes it.
    Set("Loop Start", 2.0f / 7.0f);
    EXPECT_EQ(editor.GetLoopStart(), 2);
    EXPECT_EQ(editor.GetSustain(), 3);
    EXPECT_EQ(Index(Value("Sustain Point")), 3);

    // A loop start on the last point the sustain can take (3 of 0..4): the
    // sustain stops there and the loop start comes back one point before it,
    // in the editor and in its parameter alike.
    Set("Loop Start", 3.0f / 7.0f);
    EXPECT_EQ(editor.GetSustain(), 3);
    EXPECT_EQ(editor.GetLoopStart(), 2);
    EXPECT_EQ(Index(Value("Loop Start")), 2);
    EXPECT_EQ(Index(Value("Sustain Point")), 3);

    // A sustain beyond the last allowed point comes back to it, with a warning.
    Set("Loop Start", 1.0f / 7.0f);
    log.Take();
    Set("Sustain Point", 1.0f);
    EXPECT_EQ(editor.GetSustain(), 3);
    EXPECT_EQ(Index(Value("Sustain Point")), 3);
    bool warned = false;
    for (const std::string& line : log.Take())
        warned = warned || line.find("[MSEG] Pt 3") != std::string::npos;
    EXPECT_TRUE(warned);

    // A sustain of 0 cannot put the loop start before the first point.
    Set("Sustain Point", 0.0f);
    EXPECT_EQ(editor.GetLoopStart(), 0);
    EXPECT_EQ(Index(Value("Loop Start")), 0);
}

TEST_F(LoopableTest, HiddenLoopMarksTheSustainPointOnDoubleClick)
{
    Set("Display Sust Point", 0.0f);
    LoopableMultipointEnvelopEditor& editor = BuildLoopable();
    ASSERT_FALSE(editor.IsLoopShown());
    DraggablePoint& point = *editor.GetPoint(1);
    point.mouseDoubleClick(MouseAt(point, 5.0f, 5.0f));
    EXPECT_EQ(editor.GetSustain(), 1);
    EXPECT_EQ(Index(Value("Sustain Point")), 1);
    EXPECT_TRUE(editor.GetPoint(1)->GetStyle().mShowImage);
    EXPECT_FALSE(editor.GetPoint(2)->GetStyle().mShowImage);
    // The last point cannot hold the sustain.
    DraggablePoint& last = *editor.GetPoint(4);
    last.mouseDoubleClick(MouseAt(last, 5.0f, 5.0f));
    EXPECT_EQ(editor.GetSustain(), 1);
}

} // namespace
