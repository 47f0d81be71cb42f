// The curve editor (its tools, the undo and redo histories, the gesture
// around a drag, its paths and pixels) and the blurable container (the blur
// state, the capture and the OpenGL passes rendered through Mesa).
#include "CurveTestSupport.h"
#include "WidgetTestSupport.h"

#include "GLHarness.h"
#include "actions/SlidingTabbedGroup.h"
#include "tests/support/ModelUndoHistory.h"
#include "widgets/curveeditor/CurveEditor.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace widgettest;
using curvetest::Param;
using curvetest::RunsOfRows;
using sctest::CallSlot;

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;

class CurveEditorTest : public WidgetBuildTest
{
protected:
    CurveEditorTest()
    {
        mModel.SetDataSize(mModel.Add({"Curve", "Curve", {}, 0.0f, 0.0f}), 5 * 4);
        mModel.SetDataSize(mModel.Add({"Curve11", "Curve11", {}, 0.0f, 0.0f}), 11 * 4);
        mModel.SetDataSize(mModel.Add({"Curve48", "Curve48", {}, 0.0f, 0.0f}), 48 * 4);
        mModel.Add({"Quant", "Quant", {"0", "1", "2", "3", "4", "5", "6", "7"}, 0.0f, 0.0f});
    }
    CurveEditor& Editor(const std::string& inCurve = "Curve", const std::string& inExtra = {}, int inWidth = 100,
                        int inHeight = 100)
    {
        const std::string node = R"(<curve-editor title="CE" x="0" y="0" w=")" + std::to_string(inWidth) + R"(" h=")" +
                                 std::to_string(inHeight) + R"(" color="FF20C0FF" glow-size="0">)" +
                                 Param(inCurve, "Curve") + inExtra + "</curve-editor>";
        if (!Build(node))
            throw std::runtime_error(Error());
        mCurveName = inCurve;
        return Get<CurveEditor>("CE");
    }
    void SetCurve(const std::vector<float>& inValues)
    {
        mModel.SetData(mModel.FindId(mCurveName), inValues.data(), inValues.size() * 4, true);
    }
    std::vector<float> Curve()
    {
        const std::vector<std::uint8_t> block = mModel.GetData(mModel.FindId(mCurveName));
        std::vector<float> values(block.size() / 4);
        if (!values.empty())
            std::memcpy(values.data(), block.data(), values.size() * 4);
        return values;
    }
    // A press at the first point, a drag to the pixel and a release there.
    static void Stroke(CurveEditor& ioEditor, juce::Point<float> inFrom, juce::Point<float> inTo)
    {
        ioEditor.mouseDown(MouseAt(ioEditor, inFrom.x, inFrom.y, kLeft));
        ioEditor.mouseDrag(MouseEventAt(ioEditor, inTo.x, inTo.y, kLeft, inFrom.x, inFrom.y));
        ioEditor.mouseUp(MouseEventAt(ioEditor, inTo.x, inTo.y, {}, inFrom.x, inFrom.y));
    }
    std::string mCurveName = "Curve";
};

TEST_F(CurveEditorTest, SquareToolOverFivePointsWritesAndUndoRestores)
{
    CurveEditor& editor = Editor();
    const std::vector<float> before{0.1f, 0.2f, 0.3f, 0.4f, 0.6f};
    SetCurve(before);
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kSquare);

    // From the left edge (point 0) to the right edge (point 4) at y = 0.5.
    editor.mouseDown(MouseAt(editor, 0.0f, 50.0f, kLeft));
    editor.mouseDrag(MouseEventAt(editor, 100.0f, 25.0f, kLeft, 0.0f, 50.0f));
    EXPECT_TRUE(editor.IsPreviewActive());
    EXPECT_EQ(editor.GetPreview(), (std::vector<float>{-0.5f, -0.5f, 0.5f, 0.5f, 0.5f}));
    // The preview is shown, not written.
    EXPECT_EQ(Curve(), before);
    editor.mouseUp(MouseEventAt(editor, 100.0f, 25.0f, {}, 0.0f, 50.0f));
    // The segment's first point keeps its value.
    EXPECT_EQ(Curve(), (std::vector<float>{0.1f, -0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(editor.IsPreviewActive());
    EXPECT_EQ(events, (std::vector<std::string>{"begin Curve", "end Curve"}));

    CallSlot<void()>(editor, "Undo");
    EXPECT_EQ(Curve(), before);
    CallSlot<void()>(editor, "Redo");
    EXPECT_EQ(Curve(), (std::vector<float>{0.1f, -0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(CurveEditorTest, ADragIsOneStepOfThePluginUndoHistory)
{
    CurveEditor& editor = Editor();
    const std::vector<float> before{0.1f, 0.2f, 0.3f, 0.4f, 0.6f};
    SetCurve(before);
    testsupport::ProbeHistory history(mModel);
    Vorlake::JuceVorlakeLib::IUndoSystem& undo = *history.GetUndoSystem();
    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kSquare);
    Stroke(editor, {0.0f, 50.0f}, {100.0f, 25.0f});
    ASSERT_EQ(Curve(), (std::vector<float>{0.1f, -0.5f, 0.5f, 0.5f, 0.5f}));
    ASSERT_TRUE(undo.CanUndo());
    const std::size_t depth = editor.GetUndoDepth();
    undo.Undo();
    EXPECT_EQ(Curve(), before);
    EXPECT_FALSE(undo.CanUndo());
    // The editor shows the restored curve and keeps it as a step of its own.
    EXPECT_EQ(editor.GetUndoDepth(), depth + 1);
    undo.Redo();
    EXPECT_EQ(Curve(), (std::vector<float>{0.1f, -0.5f, 0.5f, 0.5f, 0.5f}));
    mModel.SetUndoSystemGetter(nullptr);
    mModel.SetEditRecorder({});
}

TEST_F(CurveEditorTest, SegmentToolsFollowTheirFormulas)
{
    CurveEditor& editor = Editor("Curve11");
    const float y = 0.8f;
    editor.SetSelection({-1.0f, 1.0f, 0.0f, y});
    std::vector<float> values(11, 0.0f);

    editor.DrawExponential(values, y);
    EXPECT_FLOAT_EQ(values[0], 0.0f);
    EXPECT_NEAR(values[5], (1.0f - std::exp(-0.5f)) / (1.0f - std::exp(-1.0f)) * y, 1e-6);
    EXPECT_NEAR(values[5], 0.6225f * y, 1e-4);
    EXPECT_FLOAT_EQ(values[10], y);

    editor.DrawSine(values, y);
    for (const auto& [index, expected] : std::vector<std::pair<int, float>>{
             {0, 0.0f}, {2, std::sin(0.4f * 3.14159265f) * y}, {5, 0.0f}, {7, std::sin(1.4f * 3.14159265f) * y}})
        EXPECT_NEAR(values[static_cast<std::size_t>(index)], expected, 1e-5) << "point " << index;

    // A line between unrounded positions; the ends given either way round.
    struct LineCase
    {
        float xa, ya, xb, yb;
    };
    for (const LineCase c : {LineCase{-1.0f, -1.0f, 1.0f, 1.0f}, LineCase{1.0f, 1.0f, -1.0f, -1.0f}})
    {
        std::fill(values.begin(), values.end(), 9.0f);
        editor.DrawLine(values, c.xa, c.ya, c.xb, c.yb);
        for (int i = 0; i <= 10; ++i)
            EXPECT_NEAR(values[static_cast<std::size_t>(i)], -1.0f + 0.2f * static_cast<float>(i), 1e-6);
    }
    // No horizontal extent: nothing is drawn.
    std::fill(values.begin(), values.end(), 9.0f);
    editor.DrawLine(values, 0.2f, -1.0f, 0.2f, 1.0f);
    EXPECT_EQ(values, std::vector<float>(11, 9.0f));

    // A one-point segment has no span: no NaN from 0 / 0.
    editor.SetSelection({0.0f, 0.0f, 0.0f, y});
    editor.DrawExponential(values, y);
    editor.DrawSine(values, y);
    for (const float v : values)
        EXPECT_FALSE(std::isnan(v));
}

TEST_F(CurveEditorTest, NoiseContinuesOneSequenceAcrossStrokes)
{
    CurveEditor& editor = Editor();
    SetCurve({0.0f, 0.1f, 0.2f, 0.3f, 0.4f});
    editor.SetSelection({-1.0f, 1.0f, 0.0f, 1.0f});
    std::vector<float> values(5, 0.0f);
    editor.DrawNoise(values, 0.5f);
    std::uint32_t s = 0;
    for (int i = 0; i < 5; ++i)
    {
        const float curve = 0.1f * static_cast<float>(i);
        EXPECT_FLOAT_EQ(values[static_cast<std::size_t>(i)],
                        curve + static_cast<float>(static_cast<std::int32_t>(s)) * 1e-10f * 0.5f)
            << "point " << i;
        s = s * 196314165u + 907633515u;
    }
    EXPECT_EQ(editor.GetNoiseSeed(), s);
    // The second stroke starts where the first one left the generator.
    editor.DrawNoise(values, 0.5f);
    EXPECT_FLOAT_EQ(values[0], 0.0f + static_cast<float>(static_cast<std::int32_t>(s)) * 1e-10f * 0.5f);
}

TEST_F(CurveEditorTest, FreehandStrokesAreOneHistoryStepAndOutsideChangesAreSteps)
{
    CurveEditor& editor = Editor();
    SetCurve({0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    const std::size_t depth = editor.GetUndoDepth();

    // A drag that does not move horizontally writes nothing.
    Stroke(editor, {50.0f, 10.0f}, {50.0f, 90.0f});
    EXPECT_EQ(Curve(), std::vector<float>(5, 0.0f));
    EXPECT_EQ(editor.GetUndoDepth(), depth);

    // Each drag step writes the parameter; only the release makes a step.
    editor.mouseDown(MouseAt(editor, 0.0f, 0.0f, kLeft));
    editor.mouseDrag(MouseEventAt(editor, 50.0f, 0.0f, kLeft, 0.0f, 0.0f));
    EXPECT_EQ(Curve(), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f, 0.0f}));
    editor.mouseDrag(MouseEventAt(editor, 100.0f, 100.0f, kLeft, 0.0f, 0.0f));
    EXPECT_EQ(editor.GetUndoDepth(), depth);
    editor.mouseUp(MouseEventAt(editor, 100.0f, 100.0f, {}, 0.0f, 0.0f));
    EXPECT_EQ(Curve(), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f, -1.0f}));
    EXPECT_EQ(editor.GetUndoDepth(), depth + 1);

    // The eraser writes zeros on release only.
    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kEraser);
    editor.mouseDown(MouseAt(editor, 0.0f, 50.0f, kLeft));
    editor.mouseDrag(MouseEventAt(editor, 60.0f, 50.0f, kLeft, 0.0f, 50.0f));
    EXPECT_EQ(Curve(), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f, -1.0f}));
    editor.mouseUp(MouseEventAt(editor, 60.0f, 50.0f, {}, 0.0f, 50.0f));
    EXPECT_EQ(Curve(), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(editor.GetUndoDepth(), depth + 2);

    // A preset load is a step of its own, undone like an edit.
    SetCurve({0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(editor.GetUndoDepth(), depth + 3);
    CallSlot<void()>(editor, "Undo");
    EXPECT_EQ(Curve(), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, -1.0f}));
}

TEST_F(CurveEditorTest, FirstRedoAfterAnEditRewritesTheCurveAndTheNextUndoNeedsOneMorePress)
{
    CurveEditor& editor = Editor();
    const std::vector<float> start(5, 0.0f);
    SetCurve(start);
    // Fewer than two entries, or an empty redo history: nothing happens.
    while (editor.GetUndoDepth() > 1)
        CallSlot<void()>(editor, "Undo");
    CallSlot<void()>(editor, "Undo");
    EXPECT_EQ(Curve(), start);

    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kLine);
    Stroke(editor, {0.0f, 100.0f}, {100.0f, 0.0f});
    const std::vector<float> edited = Curve();
    ASSERT_NE(edited, start);
    EXPECT_EQ(editor.GetRedoDepth(), 1u);

    CallSlot<void()>(editor, "Redo");
    EXPECT_EQ(Curve(), edited);
    CallSlot<void()>(editor, "Undo");
    EXPECT_EQ(Curve(), edited);
    CallSlot<void()>(editor, "Undo");
    EXPECT_EQ(Curve(), start);
}

TEST_F(CurveEditorTest, ExponentialReleaseLeadsToTheFollowUpThatReCurvesTheSegment)
{
    CurveEditor& editor = Editor("Curve11");
    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kExponential);
    Stroke(editor, {0.0f, 50.0f}, {100.0f, 0.0f});
    EXPECT_EQ(editor.GetEditMode(), CurveEditor::kExponentialFollowUp);
    EXPECT_FLOAT_EQ(Curve()[10], 1.0f);

    // A drag in the follow-up (switched to during a drag) re-curves it with
    // mExponent = (y + 1) x 12.5.
    editor.mouseDown(MouseAt(editor, 30.0f, 50.0f, kLeft));
    EXPECT_EQ(editor.GetEditMode(), CurveEditor::kExponential);
    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kExponentialFollowUp);
    editor.mouseDrag(MouseEventAt(editor, 30.0f, 100.0f, kLeft, 30.0f, 50.0f));
    EXPECT_FLOAT_EQ(editor.GetExponent(), 0.001f);
    editor.mouseDrag(MouseEventAt(editor, 30.0f, 50.0f, kLeft, 30.0f, 50.0f));
    EXPECT_FLOAT_EQ(editor.GetExponent(), 12.5f);
    EXPECT_FLOAT_EQ(editor.GetSelection().x0, -1.0f);
    EXPECT_FLOAT_EQ(editor.GetSelection().x1, 1.0f);
    EXPECT_NEAR(editor.GetPreview()[1], (1.0f - std::exp(-1.25f)) / (1.0f - std::exp(-12.5f)), 1e-5);
    // The re-curved segment is highlighted while the drag goes on.
    EXPECT_FALSE(editor.GetPreviewPath().isEmpty());
    editor.mouseUp(MouseEventAt(editor, 30.0f, 50.0f, {}, 30.0f, 50.0f));
    EXPECT_NEAR(Curve()[1], (1.0f - std::exp(-1.25f)) / (1.0f - std::exp(-12.5f)), 1e-5);
}

TEST_F(CurveEditorTest, ErrorsAndInvalidDataLeaveTheCurveAndEndTheGesture)
{
    EXPECT_FALSE(Build(R"(<curve-editor title="CE" x="0" y="0" w="100" h="100">)" + Param("Quant", "Quantization") +
                       "</curve-editor>"));
    EXPECT_NE(Error().find("Not curve param id for curve-small-view CE"), std::string::npos) << Error();
    // No list: nothing bound, the same refusal.
    EXPECT_FALSE(Build(R"(<curve-editor title="CE" x="0" y="0" w="100" h="100"/>)"));
    EXPECT_NE(Error().find("Not curve param id for curve-small-view CE"), std::string::npos) << Error();
    // The parameters are read before the editor's own attributes: with both
    // wrong, the unknown parameter is the one reported.
    mBuilderFlags = BuildFlag::StrictParameters;
    EXPECT_FALSE(Build(R"(<curve-editor title="CE" x="0" y="0" w="100" h="100" color="">)" + Param("NoSuch", "Curve") +
                       "</curve-editor>"));
    EXPECT_NE(Error().find("Param id not found NoSuch"), std::string::npos) << Error();
    mBuilderFlags = 0;

    CurveEditor& editor = Editor();
    SetCurve({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    const std::size_t depth = editor.GetUndoDepth();
    // The block no longer holds the editor's point count.
    mModel.SetDataSize(mModel.FindId("Curve"), 3 * 4);
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kSquare);
    Stroke(editor, {0.0f, 50.0f}, {100.0f, 0.0f});
    EXPECT_EQ(Curve(), std::vector<float>(3, 0.0f));
    EXPECT_EQ(editor.GetUndoDepth(), depth);
    EXPECT_EQ(events, (std::vector<std::string>{"begin Curve", "end Curve"}));
}

TEST_F(CurveEditorTest, AOnePointCurveKeepsFiniteValuesUnderEveryTool)
{
    mModel.SetDataSize(mModel.Add({"Curve1", "Curve1", {}, 0.0f, 0.0f}), 1 * 4);
    CurveEditor& editor = Editor("Curve1");
    for (const int tool : {CurveEditor::kFreehand, CurveEditor::kLine, CurveEditor::kExponential, CurveEditor::kSine,
                           CurveEditor::kNoise, CurveEditor::kSquare, CurveEditor::kEraser})
    {
        SetCurve({0.25f});
        CallSlot<void(int)>(editor, "SetActive", tool);
        Stroke(editor, {10.0f, 20.0f}, {90.0f, 80.0f});
        const std::vector<float> curve = Curve();
        ASSERT_EQ(curve.size(), 1u) << tool;
        EXPECT_TRUE(std::isfinite(curve[0])) << tool;
        for (const float v : editor.GetPreview())
            EXPECT_TRUE(std::isfinite(v)) << tool;
    }
    // Freehand and eraser start from the press: the single point takes the press's value.
    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kFreehand);
    Stroke(editor, {10.0f, 20.0f}, {90.0f, 80.0f});
    EXPECT_FLOAT_EQ(Curve()[0], 0.6f);
}

TEST_F(CurveEditorTest, QuantisationDrawsFlatStepsOfTwelvePoints)
{
    CurveEditor& editor = Editor("Curve48", Param("Quant", "Quantization"));
    std::vector<float> ramp(48);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = -1.0f + 2.0f * static_cast<float>(i) / 47.0f;
    SetCurve(ramp);
    mModel.SetValue(mModel.FindId("Quant"), 5.0f / 7.0f, true);
    ASSERT_EQ(editor.GetQuantizationSteps(), 4);
    const auto runs = RunsOfRows(editor.GetCurvePath());
    ASSERT_EQ(runs.size(), 4u);
    for (const auto& run : runs)
        EXPECT_EQ(run.second, 12);
}

TEST_F(CurveEditorTest, PaintsTheCurveTheFillThePreviewAndTheDimmedDisabledCurve)
{
    CurveEditor& editor = Editor("Curve48", {}, 96, 100);
    SetCurve(std::vector<float>(48, 0.5f));
    const juce::Image plain = sctest::Paint(editor, "curve_editor_plain");
    // The curve at row 25, the fill between it and the middle line.
    EXPECT_GT(plain.getPixelAt(10, 25).getAlpha(), 200);
    EXPECT_NEAR(plain.getPixelAt(10, 40).getAlpha(), 77, 2);
    EXPECT_EQ(plain.getPixelAt(10, 70).getAlpha(), 0);

    CallSlot<void(int)>(editor, "SetActive", CurveEditor::kLine);
    editor.mouseDown(MouseAt(editor, 0.0f, 75.0f, kLeft));
    editor.mouseDrag(MouseEventAt(editor, 96.0f, 75.0f, kLeft, 0.0f, 75.0f));
    const juce::Image preview = sctest::Paint(editor, "curve_editor_line_preview");
    // The preview segment at y = -0.5 (row 75) in the edit colour.
    const juce::Colour edit = preview.getPixelAt(48, 75);
    EXPECT_GT(edit.getRed(), 200);
    EXPECT_LT(edit.getGreen(), 60);
    EXPECT_GT(edit.getBlue(), 200);
    editor.mouseUp(MouseEventAt(editor, 96.0f, 75.0f, {}, 0.0f, 75.0f));

    editor.setEnabled(false);
    const juce::Image disabled = sctest::Paint(editor, "curve_editor_disabled");
    EXPECT_LT(disabled.getPixelAt(48, 75).getAlpha(), 40);
    EXPECT_GT(disabled.getPixelAt(48, 75).getAlpha(), 0);
}

// -- Blurable container ----------------------------------------------------------------------------

// A page of vertical stripes (white 0-39, black 40-79, ...) over its top half
// and solid red below: edges along both axes and an orientation to check.
class StripedPage : public SmartComponent
{
public:
    StripedPage() : SmartComponent("Stripes") {}
    void PaintContent(juce::Graphics& ioGraphics) override
    {
        ioGraphics.fillAll(juce::Colours::red);
        for (int x = 0; x < getWidth(); x += 80)
        {
            ioGraphics.setColour(mColour);
            ioGraphics.fillRect(x, 0, 40, getHeight() / 2);
            ioGraphics.setColour(juce::Colours::black);
            ioGraphics.fillRect(x + 40, 0, 40, getHeight() / 2);
        }
    }
    juce::Colour mColour = juce::Colours::white;
};

class BlurableTest : public ::testing::Test
{
protected:
    BlurableTest()
    {
        mBlur.setSize(400, 64);
        mPage.setBounds(0, 0, 400, 64);
        mBlur.addAndMakeVisible(mPage);
        mBlur.SetRenderContext(&mGL.Context());
    }
    ~BlurableTest() override
    {
        mGL.OnGLThread([this] { mBlur.PropagateToChildrenB(); });
    }
    // The paint pass that makes the capture.
    void Capture() { mBlur.UpdateCachedImages(); }
    // Whether the container, and its children, take clicks.
    std::pair<bool, bool> Clicks() const
    {
        bool self = true;
        bool children = true;
        mBlur.getInterceptsMouseClicks(self, children);
        return {self, children};
    }

    envtest::GLHarness mGL;
    BlurableComponent mBlur{"Blur"};
    StripedPage mPage;
};

TEST_F(BlurableTest, SlideStepsGiveTheBlurSizeAndTheEndRestoresChildren)
{
    mBlur.setInterceptsMouseClicks(true, true);
    // A 400-px page moving by 0.05 of its travel in one step.
    mBlur.SetBlur(true, 0.05f);
    EXPECT_FLOAT_EQ(mBlur.GetBlurRadius(), 0.8f);
    EXPECT_EQ(mBlur.GetBlurMode(), BlurableComponent::kHorizontalBlur);
    EXPECT_TRUE(mBlur.IsCapturePending());
    EXPECT_EQ(Clicks(), std::make_pair(false, false));

    Capture();
    EXPECT_FALSE(mBlur.IsCapturePending());
    EXPECT_FALSE(mPage.isVisible());
    const BlurableComponent::BlurFrame frame = mBlur.TakeBlurFrame();
    ASSERT_TRUE(frame.mImage.isValid());
    EXPECT_EQ(frame.mImage.getPixelAt(20, 10), juce::Colour(juce::Colours::white));
    EXPECT_EQ(frame.mImage.getPixelAt(60, 10), juce::Colour(juce::Colours::black));

    mBlur.EndBlur();
    EXPECT_TRUE(mPage.isVisible());
    EXPECT_EQ(Clicks(), std::make_pair(true, true));
    EXPECT_EQ(mBlur.GetBlurMode(), BlurableComponent::kNoBlur);
}

TEST_F(BlurableTest, AnExplicitStartKeepsTheClickStatesItFound)
{
    // A start followed by the end (no slide step), and a start followed by a
    // slide step: either way the end gives back the clicks found at the start.
    struct Case
    {
        const char* mName;
        bool mStep;
        bool mSelf;
        bool mChildren;
    };
    for (const Case& c : {Case{"start, end", false, true, true}, Case{"start, step, end", true, true, true},
                          Case{"start, step, end, own states", true, false, true}})
    {
        SCOPED_TRACE(c.mName);
        mBlur.setInterceptsMouseClicks(c.mSelf, c.mChildren);
        mBlur.StartBlur();
        if (c.mStep)
            mBlur.SetBlur(true, 0.05f);
        EXPECT_EQ(Clicks(), std::make_pair(false, false));
        Capture();
        mBlur.EndBlur();
        EXPECT_EQ(Clicks(), std::make_pair(c.mSelf, c.mChildren));
        EXPECT_TRUE(mPage.isVisible());
    }
}

TEST_F(BlurableTest, TheRendererDrawsFromItsOwnCopyOfTheCapture)
{
    mBlur.SetBlur(true, 0.5f);
    Capture();
    const BlurableComponent::BlurFrame first = mBlur.TakeBlurFrame();
    // A new blur captures the changed page; the copy taken before keeps
    // the pixels it was taken with.
    mBlur.EndBlur();
    mPage.mColour = juce::Colours::green;
    mBlur.SetBlur(true, 0.5f);
    Capture();
    const BlurableComponent::BlurFrame second = mBlur.TakeBlurFrame();
    EXPECT_NE(first.mCapture, second.mCapture);
    EXPECT_EQ(first.mImage.getPixelAt(20, 10), juce::Colour(juce::Colours::white));
    EXPECT_EQ(second.mImage.getPixelAt(20, 10), juce::Colour(juce::Colours::green));
}

TEST_F(BlurableTest, BlurredSlideRendersThroughOpenGL)
{
    // Nothing is drawn between the start of a blur and the capture.
    mBlur.SetBlur(true, 0.5f);
    const juce::Image pending = mGL.Render(mBlur, juce::Colours::blue, "blurable_pending");
    EXPECT_EQ(pending.getPixelAt(20, 10), juce::Colour(juce::Colours::blue));
    Capture();

    // Blur size 1 reproduces the content: the unblurred frame.
    mBlur.SetBlur(true, 0.0f);
    const juce::Image sharp = mGL.Render(mBlur, juce::Colours::blue, "blurable_unblurred");
    EXPECT_EQ(sharp.getPixelAt(38, 10), juce::Colour(juce::Colours::white));
    EXPECT_EQ(sharp.getPixelAt(42, 10), juce::Colour(juce::Colours::black));
    EXPECT_EQ(sharp.getPixelAt(20, 60), juce::Colour(juce::Colours::red));

    struct Case
    {
        int mMode;
        const char* mName;
        bool mAcrossX; // the stripes' edges soften
        bool mAcrossY; // the edge between stripes and red softens
    };
    for (const Case c : {Case{BlurableComponent::kHorizontalBlur, "blurable_horizontal", true, false},
                         Case{BlurableComponent::kVerticalBlur, "blurable_vertical", false, true},
                         Case{BlurableComponent::kBothAxesBlur, "blurable_both", true, true}})
    {
        mBlur.SetBlur(c.mMode != BlurableComponent::kVerticalBlur, 0.5f);
        mBlur.SetBlurMode(c.mMode);
        const juce::Image blurred = mGL.Render(mBlur, juce::Colours::blue, c.mName);
        const juce::Colour nearX = blurred.getPixelAt(38, 10);
        const juce::Colour nearY = blurred.getPixelAt(20, 30);
        EXPECT_EQ(nearX != sharp.getPixelAt(38, 10), c.mAcrossX) << c.mName;
        EXPECT_EQ(nearY != sharp.getPixelAt(20, 30), c.mAcrossY) << c.mName;
        // Far from every edge the content and its orientation stay.
        EXPECT_EQ(blurred.getPixelAt(20, 2).getRed(), 255) << c.mName;
        EXPECT_EQ(blurred.getPixelAt(20, 2).getBlue(), 255) << c.mName;
        EXPECT_EQ(blurred.getPixelAt(20, 62), juce::Colour(juce::Colours::red)) << c.mName;
    }

    // The context closing releases the textures; the next frame uploads again.
    ASSERT_TRUE(mGL.OnGLThread([this] { mBlur.PropagateToChildrenB(); }));
    mBlur.SetBlurMode(BlurableComponent::kHorizontalBlur);
    const juce::Image again = mGL.Render(mBlur, juce::Colours::blue, "blurable_after_close");
    EXPECT_NE(again.getPixelAt(38, 10), juce::Colour(juce::Colours::white));
    EXPECT_EQ(again.getPixelAt(20, 62), juce::Colour(juce::Colours::red));

    mBlur.EndBlur();
    const juce::Image ended = mGL.Render(mBlur, juce::Colours::blue, "blurable_ended");
    EXPECT_EQ(ended.getPixelAt(38, 10), juce::Colour(juce::Colours::blue));
}

} // namespace

// Two blurable pages of a sliding tab group: black with a white left half.
class BlurredSlideTest : public WidgetBuildTest
{
protected:
    BlurredSlideTest() { mModel.Add({"Page", "Page", {"0", "1"}, 0.0f, 0.0f}); }
    bool BuildPages()
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 64);
        mRoot->setVisible(true);
        std::string body = "<rootnode><components x=\"0\" y=\"0\">";
        for (const char* page : {"P0", "P1"})
            body += std::string(R"(<blurable-component title=")") + page +
                    R"(" x="0" y="0" w="400" h="64" bg-color="#000000"><smartcomponent title=")" + page +
                    R"(Half" x="0" y="0" w="200" h="64" bg-color="#FFFFFF"/></blurable-component>)";
        body += R"(</components><actions><sliding_tabbed_group title="G" time-ms="500" horizontal-sliding="1">)"
                R"(<controller component="P0"/><controller component="P1"/><default param="Page"/>)"
                "</sliding_tabbed_group></actions></rootnode>";
        const fs::path path = mFolder / "slide.xml";
        std::ofstream(path) << body;
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
};

TEST_F(BlurredSlideTest, ABlurredPageSlideRendersThroughOpenGL)
{
    ASSERT_TRUE(BuildPages()) << Error();
    auto& group = dynamic_cast<SlidingTabbedGroupControlled&>(*mBuilder->FindComponentListener("G"));
    BlurableComponent& page = Get<BlurableComponent>("P0");
    SmartComponent& half = Get<SmartComponent>("P0Half");
    bool selfBefore = false;
    bool childrenBefore = false;
    page.getInterceptsMouseClicks(selfBefore, childrenBefore);
    mModel.SetValue(mModel.FindId("Page"), 1.0f, true);
    ASSERT_TRUE(group.IsSliding());
    group.Tick();
    ASSERT_EQ(page.GetBlurMode(), BlurableComponent::kHorizontalBlur);
    EXPECT_GT(page.GetBlurRadius(), 0.0f);
    EXPECT_TRUE(page.IsCapturePending());

    // The editor's next paint captures the page and hides its children.
    sctest::Paint(*mRoot, "blurable_slide_software");
    EXPECT_FALSE(page.IsCapturePending());
    EXPECT_FALSE(half.isVisible());
    const BlurableComponent::BlurFrame frame = page.TakeBlurFrame();
    ASSERT_TRUE(frame.mImage.isValid());
    ASSERT_EQ(frame.mImage.getPixelAt(199, 30), juce::Colour(juce::Colours::white));

    envtest::GLHarness gl;
    page.SetRenderContext(&gl.Context());
    const juce::Image blurred = gl.Render(page, juce::Colours::blue, "blurable_slide_blurred");
    const float radius = page.GetBlurRadius();
    page.SetBlur(true, 0.0f);
    const juce::Image sharp = gl.Render(page, juce::Colours::blue, "blurable_slide_unblurred");
    // The slide's own timer still runs: it must not move the page on while
    // the frames render.
    EXPECT_EQ(page.GetBlurRadius(), 0.0f) << "the slide moved on during the render";
    EXPECT_EQ(sharp.getPixelAt(199, 30), juce::Colour(juce::Colours::white));
    EXPECT_NE(blurred.getPixelAt(199, 30), sharp.getPixelAt(199, 30)) << "blur radius " << radius;
    EXPECT_EQ(blurred.getPixelAt(100, 30), juce::Colour(juce::Colours::white));
    EXPECT_EQ(blurred.getPixelAt(300, 30), juce::Colour(juce::Colours::black));
    gl.OnGLThread([&page] { page.PropagateToChildrenB(); });

    // The slide runs to its end: the page's children come back.
    for (int tick = 0; tick < 12 && group.IsSliding(); ++tick)
        group.Tick();
    EXPECT_EQ(page.GetBlurMode(), BlurableComponent::kNoBlur);
    bool self = !selfBefore;
    bool children = !childrenBefore;
    page.getInterceptsMouseClicks(self, children);
    EXPECT_EQ(self, selfBefore);
    EXPECT_EQ(children, childrenBefore);
    EXPECT_TRUE(half.isVisible());
}
