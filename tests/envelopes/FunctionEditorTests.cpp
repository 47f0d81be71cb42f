// The parameter-data function editor: the stored function block, its damaged
// forms, the envelope mode's requirement, lasso selection and deletion, the
// end points of a non-periodic function, and the curve drawn through OpenGL.
#include "../support/ProbeSamplesManager.h"
#include "EnvelopeTestSupport.h"
#include "GLHarness.h"

#include "dialogs/XmlPopups.h"
#include "widgets/envelopes/FunctionEditor.h"

#include "basictools/XmlTools.h"

#include <functional>

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::Envelopes::FunctionRecord;
using Vorlake::JuceVorlakeLib::Envelopes::ParamDataFunctionEditor;

constexpr std::size_t kDataSize = 868;

class FunctionEditorTest : public EnvelopeTest
{
protected:
    FunctionEditorTest()
    {
        AddData("function-data", kDataSize);
        Add("snap-to-grid", 2);
        Add("sustain-point", 32);
        Add("horizontal-grid", 3);
        mModel.Find(mModel.FindId("horizontal-grid"))->mItems = {"4", "8", "16"};
    }
    ParamDataFunctionEditor& BuildEditor(const std::string& inExtra, const std::vector<std::string>& inParams = {})
    {
        std::vector<std::string> params = {"function-data"};
        params.insert(params.end(), inParams.begin(), inParams.end());
        EXPECT_TRUE(Build("<functioneditor title=\"F\" x=\"0\" y=\"0\" w=\"440\" h=\"240\" point-size=\"40\" "
                          "curve-color=\"FFFF4040\" " +
                              inExtra + ">" + ParamNodes(params) + "</functioneditor>",
                          440, 240))
            << Error();
        return Get<ParamDataFunctionEditor>("F");
    }
    void Store(const std::vector<FunctionRecord>& inRecords, std::uint32_t inCount, std::size_t inSize = kDataSize,
               bool inNotify = true)
    {
        std::vector<std::uint8_t> block(inSize, 0);
        std::memcpy(block.data(), &inCount, std::min<std::size_t>(4, inSize));
        if (!inRecords.empty())
            std::memcpy(block.data() + 4, inRecords.data(),
                        std::min(inRecords.size() * sizeof(FunctionRecord), inSize > 4 ? inSize - 4 : 0));
        SetData("function-data", block.data(), block.size(), inNotify);
    }
    std::vector<std::uint8_t> Expected(const std::vector<FunctionRecord>& inRecords)
    {
        std::vector<std::uint8_t> block(kDataSize, 0);
        const auto count = static_cast<std::uint32_t>(inRecords.size());
        std::memcpy(block.data(), &count, 4);
        std::memcpy(block.data() + 4, inRecords.data(), inRecords.size() * sizeof(FunctionRecord));
        return block;
    }
    static const std::vector<FunctionRecord>& Triangle()
    {
        static const std::vector<FunctionRecord> kTriangle = {{0, 0, 0.5f}, {0.5f, 1, 0.5f}, {1, 0, 0.5f}};
        return kTriangle;
    }
};

TEST_F(FunctionEditorTest, TriangleLoadsAndStoresTheSameBlock)
{
    ParamDataFunctionEditor& editor = BuildEditor("edge-continuity=\"0\"");
    Store(Triangle(), 3);
    ASSERT_EQ(editor.GetModel().size(), 3u);
    // Margin 20: the area is 20..420 by 20..220.
    const std::vector<juce::Point<int>> expected = {{20, 220}, {220, 20}, {420, 220}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(editor.GetModel()[i].mPoint->GetCentre(), expected[i]) << i;
    editor.OnFunctionChanged();
    const std::vector<std::uint8_t> stored = Data("function-data");
    EXPECT_EQ(stored, Expected(Triangle())) << "40 bytes of function, then zeros";

    // The curve through OpenGL: a peak in the middle, nothing above the flanks.
    GLHarness gl;
    editor.SetRenderContext(&gl.Context());
    const juce::Image image = gl.Render(editor, juce::Colours::black, "functioneditor_triangle");
    EXPECT_GT(image.getPixelAt(120, 120).getRed(), 150) << "on the rising flank";
    EXPECT_GT(image.getPixelAt(320, 120).getRed(), 150) << "on the falling flank";
    EXPECT_LT(image.getPixelAt(60, 40).getRed(), 40) << "above the curve";
    editor.SetRenderContext(nullptr);
    sctest::Paint(editor, "functioneditor_points");
}

TEST_F(FunctionEditorTest, PointsAreCompositedFromTheContainersTextureOverTheCurve)
{
    ParamDataFunctionEditor& editor =
        BuildEditor(R"(edge-continuity="0" point-color="FF40FF40" unselected-fill-point-color="FF40FF40")");
    Store(Triangle(), 3);
    // The points container paints its texture under the message-manager lock.
    GLHarness gl(MessageLoop::kServed);
    editor.SetRenderContext(&gl.Context());
    editor.LayoutChildren();
    const auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(60); };
    const auto isPoint = [](juce::Colour inColour) { return inColour.getGreen() > 180 && inColour.getRed() < 140; };
    const juce::Point<int> peak = editor.GetModel()[1].mPoint->GetCentre();
    const juce::Point<int> probe = peak + juce::Point<int>(-4, 4); // inside the peak's point, off the curve's line
    // No OpenGL context yet: the points are painted the normal way.
    EXPECT_TRUE(isPoint(sctest::Paint(editor, "functioneditor_soft_points").getPixelAt(probe.x, probe.y)));

    ASSERT_TRUE(gl.OnGLThread([&] { editor.PropagateToChildrenA(); }));
    pump();
    ASSERT_NE(editor.GetPointsContainer().GetCachedTexture(), nullptr) << "the container holds a texture";
    // Normal painting now leaves the points to the OpenGL composite.
    EXPECT_FALSE(isPoint(sctest::Paint(editor, "functioneditor_soft_no_points").getPixelAt(probe.x, probe.y)));
    // The editor's own frame is the curve alone; the view's traversal adds the
    // container's texture over it.
    const juce::Image curve = gl.Render(editor, juce::Colours::black, "functioneditor_gl_curve");
    EXPECT_FALSE(isPoint(curve.getPixelAt(probe.x, probe.y)));
    const juce::Image whole = gl.Render(editor, juce::Colours::black, "functioneditor_gl_points", true);
    EXPECT_TRUE(isPoint(whole.getPixelAt(probe.x, probe.y))) << whole.getPixelAt(probe.x, probe.y).toString();
    EXPECT_GT(whole.getPixelAt(120, 120).getRed(), 150) << "the curve still shows between the points";
    EXPECT_LT(whole.getPixelAt(60, 40).getGreen(), 40) << "nothing above the flank";

    // Moving a point repaints only its old and new places in the texture.
    editor.GetModel()[0].mPoint->setTopLeftPosition(editor.GetModel()[0].mPoint->getPosition() +
                                                    juce::Point<int>(0, -60));
    const juce::Rectangle<int> dirty = editor.GetPointsContainer().GetCachedTexture()->GetDirtyRegion().getBounds();
    EXPECT_FALSE(dirty.contains(peak)) << dirty.toString();

    ASSERT_TRUE(gl.OnGLThread([&] { editor.PropagateToChildrenB(); }));
    pump();
    EXPECT_EQ(editor.GetPointsContainer().GetCachedTexture(), nullptr);
    EXPECT_TRUE(isPoint(sctest::Paint(editor, "functioneditor_soft_points_again").getPixelAt(probe.x, probe.y)));
    editor.SetRenderContext(nullptr);
}

TEST_F(FunctionEditorTest, EmptyAndDamagedBlocks)
{
    ParamDataFunctionEditor& editor = BuildEditor("edge-continuity=\"0\" reset-value=\"0.25\"");
    // No function: the default one (a flat line at reset-value) is stored.
    Store({}, 0);
    ASSERT_EQ(editor.GetModel().size(), 2u);
    EXPECT_EQ(Data("function-data"), Expected({{0, 0.25f, 0.5f}, {1, 0.25f, 0.5f}}));

    // A count far beyond what the block holds reads only the 72 records there are.
    std::vector<FunctionRecord> many;
    for (int i = 0; i < 72; ++i)
        many.push_back({static_cast<float>(i) / 71.0f, 0.5f, 0.5f});
    Store(many, 100000);
    EXPECT_EQ(editor.GetModel().size(), 72u);

    // A block shorter than its count: only the whole records it holds.
    mModel.SetDataSize(mModel.FindId("function-data"), 4 + 2 * sizeof(FunctionRecord));
    Store(Triangle(), 3, 4 + 2 * sizeof(FunctionRecord));
    EXPECT_EQ(editor.GetModel().size(), 2u);
}

// Records far outside the area are kept as stored, but the curve is sampled
// only over the columns of the widget: a preset with x = 100000 must neither
// hang the editor nor fill memory with vertices nobody sees.
TEST_F(FunctionEditorTest, RecordsFarOutsideTheAreaDrawOnlyTheVisibleColumns)
{
    for (const char* continuity : {"0", "1"})
    {
        SCOPED_TRACE(continuity);
        ParamDataFunctionEditor& editor = BuildEditor(std::string("edge-continuity=\"") + continuity + "\"");
        Store({{0.0f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.75f}, {100000.0f, 0.0f, 0.75f}}, 3);
        ASSERT_EQ(editor.GetModel().size(), 3u);
        EXPECT_FLOAT_EQ(editor.GetModel()[2].mX, 100000.0f) << "kept as stored";
        EXPECT_LT(editor.GetPublishedCurve().size(), 2000u);
        editor.OnFunctionChanged();
        float storedX = 0.0f;
        std::memcpy(&storedX, Data("function-data").data() + 4 + 2 * sizeof(FunctionRecord), 4);
        EXPECT_FLOAT_EQ(storedX, 100000.0f) << "and stored back unchanged";
    }
}

// Where a running process reads the function: with feedback-type "point" a
// disc in the curve's colour sits on the segment the next-segment index names,
// at the phase along it; index 0 names no segment and shows no disc. The
// probe lies above the rising flank, outside the fill and the curve's line.
TEST_F(FunctionEditorTest, FeedbackPointIsDrawnOnItsSegmentOnlyWhileOneIsNamed)
{
    Add("feedback-phase", 0, 0.5f);
    Add("feedback-next-segment-index", 8);
    ParamDataFunctionEditor& editor =
        BuildEditor(R"(edge-continuity="0" feedback-type="point" feedback-point-size="20")",
                    {"feedback-phase", "feedback-next-segment-index"});
    Store(Triangle(), 3);
    GLHarness gl;
    editor.SetRenderContext(&gl.Context());
    // The first segment runs from (20, 220) to (220, 20): half way is (120, 120).
    const juce::Point<int> probe(114, 114);
    const struct
    {
        int mIndex;
        bool mDisc;
        const char* mName;
    } cases[] = {{1, true, "functioneditor_feedback_point"}, {0, false, "functioneditor_feedback_none"}};
    for (const auto& c : cases)
    {
        Set("feedback-next-segment-index", static_cast<float>(c.mIndex) / 7.0f);
        juce::Rectangle<float> bounds;
        EXPECT_EQ(editor.GetFeedbackPointBounds(false, bounds), c.mDisc) << c.mIndex;
        if (c.mDisc)
        {
            EXPECT_EQ(bounds.getCentre().roundToInt(), juce::Point<int>(120, 120)) << bounds.toString();
        }
        const juce::Image image = gl.Render(editor, juce::Colours::black, c.mName);
        const juce::Colour pixel = image.getPixelAt(probe.x, probe.y);
        if (c.mDisc)
        {
            EXPECT_GT(pixel.getRed(), 150) << pixel.toString();
        }
        else
        {
            EXPECT_LT(pixel.getRed(), 90) << pixel.toString();
        }
        EXPECT_LT(pixel.getGreen(), 90) << "the disc takes the curve's colour, not the feedback colour";
    }
    editor.SetRenderContext(nullptr);
}

// The preset path slot writes the root folder joined with the relative path:
// the samples folder with is-sample-path, else the build context's resources
// folder.
class FunctionEditorPathTest : public FunctionEditorTest
{
protected:
    FunctionEditorPathTest()
    {
        AddData("current-preset-path", 64);
        mSamples.mSamplesFolder = "/decoy/samples";
    }
    std::unique_ptr<UndoModelBuilder> MakeBuilder() override
    {
        std::unique_ptr<UndoModelBuilder> builder = FunctionEditorTest::MakeBuilder();
        builder->GetShared().mSamplesManager = &mSamples;
        // The build context's own resources folder, not the process-wide one.
        builder->GetShared().mResourcesFolder = "/decoy/resources";
        return builder;
    }
    kyvtest::ProbeSamplesManager mSamples;
};

TEST_F(FunctionEditorPathTest, PresetPathSlotJoinsTheRootFolder)
{
    const std::string resources = "/decoy/resources";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"is-sample-path=\"1\"", (std::filesystem::path("/decoy/samples") / "Presets/a.xml").string()},
        {"", (std::filesystem::path(resources) / "Presets/a.xml").string()},
    };
    for (const auto& [attributes, expected] : cases)
    {
        SCOPED_TRACE(attributes);
        ParamDataFunctionEditor& editor = BuildEditor(attributes, {"current-preset-path"});
        sctest::CallSlot<void(const std::string&)>(editor, "SetCurrentPresetRelativeToPresetRootFolder",
                                                   std::string("Presets/a.xml"));
        const std::vector<std::uint8_t> data = Data("current-preset-path");
        ASSERT_EQ(data.size(), 64u);
        const std::string text(reinterpret_cast<const char*>(data.data()));
        EXPECT_EQ(text, expected);
        EXPECT_TRUE(std::all_of(data.begin() + static_cast<std::ptrdiff_t>(text.size()), data.end(),
                                [](std::uint8_t inByte) { return inByte == 0; }))
            << "padded with zeros";
        // A name that leaves the root folder is not stored.
        for (const char* outside : {"../decoy.xml", "Presets/../../decoy.xml", "/decoy/elsewhere.xml"})
        {
            sctest::CallSlot<void(const std::string&)>(editor, "SetCurrentPresetRelativeToPresetRootFolder",
                                                       std::string(outside));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(Data("current-preset-path").data())), expected)
                << outside;
        }
    }
}

TEST_F(FunctionEditorTest, EnvelopeModeNeedsTheSustainParameter)
{
    ParamDataFunctionEditor& editor = BuildEditor("");
    EXPECT_EQ(guitest::MessageOf([&] { editor.SetFunctionMode(1); }),
              "[FunctionEditor] Must declare parameter sustain-point to use the envelope mode");
    ParamDataFunctionEditor& bound = BuildEditor("", {"sustain-point"});
    EXPECT_NO_THROW(bound.SetFunctionMode(1));
}

// Without its block the editor would take edits and store none: the build fails naming it.
TEST_F(FunctionEditorTest, AnEditorWithoutItsDataParameterIsRefused)
{
    for (const auto& [params, message] : std::vector<std::pair<std::string, std::string>>{
             {ParamNodes({"snap-to-grid"}),
              "[FunctionEditor] Must declare parameter function-data to store the function"},
             {R"(<multiple_params param="snap-to-grid" title="function-data"/>)",
              "[FunctionEditor] Parameter function-data must be a data parameter"}})
    {
        EXPECT_FALSE(
            Build("<functioneditor title=\"F\" x=\"0\" y=\"0\" w=\"440\" h=\"240\">" + params + "</functioneditor>",
                  440, 240))
            << params;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

// The parameter's first notification may come well after the editor is
// built: the stored function shows from the build on, and an edit made before
// any notification writes back that function, not the editor's empty points.
TEST_F(FunctionEditorTest, AnEditBeforeTheFirstNotificationKeepsTheStoredFunction)
{
    Store(Triangle(), 3, kDataSize, false);
    ParamDataFunctionEditor& editor = BuildEditor("edge-continuity=\"0\"");
    EXPECT_EQ(editor.GetModel().size(), 3u) << "the stored triangle is shown";
    EXPECT_EQ(Data("function-data"), Expected(Triangle())) << "the build leaves the block as it was";
    editor.OnFunctionChanged();
    EXPECT_EQ(Data("function-data"), Expected(Triangle())) << "an edit stores the function shown";
    sctest::CallSlot<void()>(editor, "MirrorVertical");
    EXPECT_EQ(Data("function-data"), Expected({{0, 1, 0.5f}, {0.5f, 0, 0.5f}, {1, 1, 0.5f}}))
        << "the stored triangle, turned over";
}

// An empty colour text names no colour: the build fails on it instead of
// drawing the default colour without a sign.
TEST_F(FunctionEditorTest, AnEmptyColourFailsTheBuild)
{
    for (const char* attribute : {"curve-color", "point-color", "grid-color", "feedback-color"})
    {
        EXPECT_FALSE(Build(std::string("<functioneditor title=\"F\" x=\"0\" y=\"0\" w=\"440\" h=\"240\" ") + attribute +
                               "=\"\">" + ParamNodes({"function-data"}) + "</functioneditor>",
                           440, 240))
            << attribute;
        EXPECT_NE(Error().find("Attribute color empty"), std::string::npos) << Error();
    }
    EXPECT_TRUE(Build("<functioneditor title=\"F\" x=\"0\" y=\"0\" w=\"440\" h=\"240\" curve-color=\"FF102030\">" +
                          ParamNodes({"function-data"}) + "</functioneditor>",
                      440, 240))
        << Error();
}

// A grid value name is stored as a byte: a value beyond the byte draws its
// low eight bits, and only a value whose byte is zero fails the build.
TEST_F(FunctionEditorTest, GridValueNamesAreStoredAsBytes)
{
    struct Case
    {
        const char* mName;
        int mGrid; // 0: the build fails
    };
    const Case cases[] = {
        {"8", 8}, {"255", 255}, {"300", 44}, {"-1", 255}, {" +12 steps", 12}, {"0", 0}, {"256", 0}, {"-512", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mModel.Find(mModel.FindId("horizontal-grid"))->mItems = {"4", "6", c.mName};
        const std::string xml = "<functioneditor title=\"F\" x=\"0\" y=\"0\" w=\"440\" h=\"240\">" +
                                ParamNodes({"function-data", "horizontal-grid"}) + "</functioneditor>";
        if (c.mGrid == 0)
        {
            EXPECT_FALSE(Build(xml, 440, 240));
            EXPECT_NE(Error().find(std::string("grid value ") + c.mName), std::string::npos) << Error();
            continue;
        }
        ASSERT_TRUE(Build(xml, 440, 240)) << Error();
        ParamDataFunctionEditor& editor = Get<ParamDataFunctionEditor>("F");
        Set("horizontal-grid", 0.9f);
        EXPECT_EQ(editor.GetHorizontalGrid(), static_cast<unsigned>(c.mGrid));
        EXPECT_EQ(editor.GetModel().mHorizontalDivisions, static_cast<unsigned>(c.mGrid));
        Set("horizontal-grid", 0.5f);
        EXPECT_EQ(editor.GetHorizontalGrid(), 6u);
    }
}

TEST_F(FunctionEditorTest, LassoSelectsAndDeleteRemoves)
{
    ParamDataFunctionEditor& editor = BuildEditor("");
    Store({{0.1f, 0.2f, 0.5f}, {0.3f, 0.8f, 0.5f}, {0.5f, 0.4f, 0.5f}, {0.7f, 0.6f, 0.5f}}, 4);
    ASSERT_EQ(editor.GetModel().size(), 4u);
    // Points at x 60, 140, 220, 300: a Ctrl-drag from (100, 0) to (250, 240) holds two.
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    editor.mouseDown(MouseEventAt(editor, 100, 0, ctrl, 100, 0));
    editor.mouseDrag(MouseEventAt(editor, 250, 239, ctrl, 100, 0));
    EXPECT_EQ(editor.GetSelectedPoints().size(), 2u);
    EXPECT_EQ(editor.GetModel().size(), 4u) << "a Ctrl-drag adds no point";
    editor.mouseUp(MouseEventAt(editor, 250, 239, ctrl, 100, 0));
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    ASSERT_EQ(editor.GetModel().size(), 2u);
    EXPECT_FLOAT_EQ(editor.GetModel()[0].mX, 0.1f);
    EXPECT_FLOAT_EQ(editor.GetModel()[1].mX, 0.7f);
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey))) << "nothing selected";
    std::uint32_t count = 0;
    std::memcpy(&count, Data("function-data").data(), 4);
    EXPECT_EQ(count, 2u);
}

// The loop pins show from the start, whether or not the file ever sets a
// mode; a mode without a loop hides them and the loopable mode shows them.
TEST_F(FunctionEditorTest, LoopPinsShowUntilAModeWithoutALoopHidesThem)
{
    Add("loopstart-point", 32);
    ParamDataFunctionEditor& editor = BuildEditor("", {"sustain-point", "loopstart-point"});
    std::vector<Vorlake::JuceVorlakeLib::Envelopes::LooperPin*> pins;
    for (juce::Component* child : editor.getChildren())
        if (auto* pin = dynamic_cast<Vorlake::JuceVorlakeLib::Envelopes::LooperPin*>(child))
            pins.push_back(pin);
    ASSERT_EQ(pins.size(), 2u);
    for (const auto& [mode, shown] : std::vector<std::pair<int, bool>>{{-1, true}, {0, false}, {1, false}, {2, true}})
    {
        if (mode >= 0)
            sctest::CallSlot<void(int)>(editor, "SetFunctionMode", mode);
        for (const auto* pin : pins)
            EXPECT_EQ(pin->isVisible(), shown) << "mode " << mode;
    }
}

// Five points at pixel x 60, 140, 220, 300 and 380 with the loop from point 1
// to point 3: a dragged pin goes to the nearest point (a tie to the later
// one) and stays within the loop's rules.
TEST_F(FunctionEditorTest, LoopPinsGoToTheNearestPointWithinTheirLimits)
{
    Add("loopstart-point", 32);
    struct Case
    {
        const char* mWhat;
        const char* mAttributes;
        int mPin;
        int mX;
        unsigned mStart;
        unsigned mEnd;
    };
    const Case cases[] = {
        {"end pin halfway between points 1 and 2", "", 1, 180, 1, 2},
        {"end pin left of the start", "", 1, 10, 1, 2},
        // An end on the start pushes the start one point back.
        {"end pin left of the start, empty loop allowed", "support-empty-loop=\"1\"", 1, 10, 0, 1},
        {"end pin past the last point", "", 1, 430, 1, 3},
        {"end pin past the last point, loop on it allowed", "loop-on-last-point=\"1\"", 1, 430, 1, 4},
        {"start pin right of the end", "", 0, 400, 2, 3},
        {"start pin on the first point", "", 0, 61, 0, 3},
        {"end pin dropped on its own point", "", 1, 300, 1, 3},
    };
    for (const Case& c : cases)
    {
        ParamDataFunctionEditor& editor = BuildEditor(c.mAttributes, {"sustain-point", "loopstart-point"});
        Store({{0.1f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}, {0.9f, 0.5f, 0.5f}}, 5);
        ASSERT_EQ(editor.GetModel().size(), 5u);
        editor.SetFunctionMode(2);
        editor.SetLoopEnd(3);
        editor.SetLoopStart(1);
        // Only the pin pressed first is followed.
        editor.PinPressed(c.mPin);
        editor.PinPressed(1 - c.mPin);
        editor.PinDragged(1 - c.mPin, {c.mPin == 0 ? 430 : 10, 0});
        EXPECT_EQ(editor.GetLoopStart(), 1u) << c.mWhat;
        EXPECT_EQ(editor.GetLoopEnd(), 3u) << c.mWhat;
        editor.PinDragged(c.mPin, {c.mX, 0});
        EXPECT_EQ(editor.GetLoopStart(), c.mStart) << c.mWhat;
        EXPECT_EQ(editor.GetLoopEnd(), c.mEnd) << c.mWhat;
        editor.PinReleased(c.mPin);
    }
}

// A Ctrl-press selects points; dragging one of them moves every selected
// point by the same mouse movement, and the others stay.
TEST_F(FunctionEditorTest, SelectedPointsMoveTogether)
{
    ParamDataFunctionEditor& editor = BuildEditor("");
    Store({{0.1f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}}, 4);
    ASSERT_EQ(editor.GetModel().size(), 4u);
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    for (std::size_t i : {1u, 2u})
    {
        auto& point = *editor.GetModel()[i].mPoint;
        point.mouseDown(MouseEventAt(point, 20, 20, ctrl, 20, 20));
        point.mouseUp(MouseEventAt(point, 20, 20, ctrl, 20, 20));
    }
    ASSERT_EQ(editor.GetSelectedPoints().size(), 2u);
    auto& first = *editor.GetModel()[1].mPoint;
    first.mouseDown(MouseEventAt(first, 20, 20, left, 20, 20));
    first.mouseDrag(MouseEventAt(first, 40, 20, left, 20, 20));
    first.mouseUp(MouseEventAt(first, 40, 20, left, 20, 20));
    // 20 px of the 400 px wide area is 0.05.
    EXPECT_NEAR(editor.GetModel()[0].mX, 0.1f, 1e-6f);
    EXPECT_NEAR(editor.GetModel()[1].mX, 0.35f, 1e-3f);
    EXPECT_NEAR(editor.GetModel()[2].mX, 0.55f, 1e-3f);
    EXPECT_NEAR(editor.GetModel()[3].mX, 0.7f, 1e-6f);
}

// Pressing a point does not make it the point that background gestures
// drive: a drag on the background that began with Ctrl held (so it added no
// point) and goes on without it moves nothing.
TEST_F(FunctionEditorTest, APressedPointIsNotDrivenByBackgroundDrags)
{
    ParamDataFunctionEditor& editor = BuildEditor("");
    Store({{0.1f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}}, 3);
    ASSERT_EQ(editor.GetModel().size(), 3u);
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    auto& point = *editor.GetModel()[1].mPoint;
    point.mouseDown(MouseEventAt(point, 20, 20, ctrl, 20, 20));
    point.mouseUp(MouseEventAt(point, 20, 20, ctrl, 20, 20));
    editor.mouseDown(MouseEventAt(editor, 220, 200, ctrl, 220, 200));
    editor.mouseDrag(MouseEventAt(editor, 260, 200, left, 220, 200));
    editor.mouseUp(MouseEventAt(editor, 260, 200, left, 220, 200));
    EXPECT_EQ(editor.GetModel().size(), 3u);
    EXPECT_NEAR(editor.GetModel()[1].mX, 0.3f, 1e-6f);
}

TEST_F(FunctionEditorTest, EndPointsOfANonPeriodicFunctionStay)
{
    ParamDataFunctionEditor& editor = BuildEditor("edge-continuity=\"0\"");
    Store(Triangle(), 3);
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    editor.mouseDown(MouseEventAt(editor, 0, 0, ctrl, 0, 0));
    editor.mouseDrag(MouseEventAt(editor, 439, 239, ctrl, 0, 0));
    editor.mouseUp(MouseEventAt(editor, 439, 239, ctrl, 0, 0));
    ASSERT_EQ(editor.GetSelectedPoints().size(), 3u);
    editor.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    ASSERT_EQ(editor.GetModel().size(), 2u);
    EXPECT_TRUE(editor.GetSelectedPoints().empty());
    // A double click on an end point leaves it too.
    auto& first = *editor.GetModel()[0].mPoint;
    first.mouseDoubleClick(MouseAt(first, 5, 5));
    EXPECT_EQ(editor.GetModel().size(), 2u);
    EXPECT_FLOAT_EQ(editor.GetModel()[0].mX, 0.0f);
    EXPECT_FLOAT_EQ(editor.GetModel()[1].mX, 1.0f);
}

TEST_F(FunctionEditorTest, MenusOfferTheirItemsAndResetEmitsTheSignal)
{
    ParamDataFunctionEditor& editor = BuildEditor("edge-continuity=\"0\"");
    Store(Triangle(), 3);
    std::vector<std::string> offered;
    int choice = 0;
    ParamDataFunctionEditor::SetMenuChooser([&](const juce::PopupMenu& inMenu) {
        offered.clear();
        for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
            offered.push_back(it.getItem().text.toStdString());
        return choice;
    });
    sctest::SignalTrace trace;
    trace.WatchVoid(editor, "FunctionReset");
    choice = 1;
    editor.mouseDown(MouseEventAt(editor, 300, 60, juce::ModifierKeys::rightButtonModifier, 300, 60));
    EXPECT_EQ(offered, (std::vector<std::string>{"Reset", "Duplicate", "Horizontal Flip", "Vertical Flip"}));
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"FunctionReset"}));
    ASSERT_EQ(editor.GetModel().size(), 2u) << "the default flat line";

    // On an end point of a non-periodic function there is nothing to delete.
    choice = 0;
    auto& first = *editor.GetModel()[0].mPoint;
    first.mouseDown(MouseEventAt(first, 5, 5, juce::ModifierKeys::rightButtonModifier, 5, 5));
    EXPECT_TRUE(offered.empty());
    ParamDataFunctionEditor::SetMenuChooser({});
}

// With a file browser and a copy component inside it, the background menu
// saves the curve through the browser and copies it to the other blocks.
TEST_F(FunctionEditorTest, BackgroundMenuSavesThroughTheBrowserAndCopiesToOtherBlocks)
{
    const std::string popup = R"(<text-input-popup title="TextInputPopup" x="0" y="0" w="400" h="200">)"
                              R"(<smartcomponent title="TextInputPopup Title" x="0" y="0" w="400" h="30"/>)"
                              R"(<smartcomponent title="TextInputPopup Message" x="0" y="40" w="400" h="40"/>)"
                              R"(<textbox title="TextInputPopup Text Entry" x="0" y="90" w="400" h="30"/>)"
                              R"(<button title="TextInputPopup Buttons 1" x="300" y="160" w="90" h="30"/>)"
                              R"(<button title="TextInputPopup Buttons 2" x="200" y="160" w="90" h="30"/>)"
                              "</text-input-popup>";
    ASSERT_TRUE(
        Build(popup + R"(<functioneditor title="F" x="0" y="0" w="440" h="240" point-size="40">)" +
                  ParamNodes({"function-data"}) +
                  R"(<copyblockcomp title="Copy" x="0" y="0" w="20" h="20" index="1" nb-blocks="3" )"
                  R"(block-name="Env"/><mini_file_browser title="Files" x="30" y="0" w="100" h="20" extension="*.xml">)"
                  "<folder path=\"" +
                  mFolder.string() + "\"/><save_as/></mini_file_browser></functioneditor>",
              440, 240))
        << Error();
    auto& editor = Get<ParamDataFunctionEditor>("F");
    Store(Triangle(), 3);
    std::vector<std::string> offered;
    std::vector<int> ids;
    std::string choice;
    ParamDataFunctionEditor::SetMenuChooser([&](const juce::PopupMenu& inMenu) {
        offered.clear();
        ids.clear();
        int chosen = 0;
        for (juce::PopupMenu::MenuItemIterator it(inMenu, true); it.next();)
        {
            const std::string text = it.getItem().text.toStdString();
            offered.push_back(text);
            ids.push_back(it.getItem().itemID);
            if (text == choice)
                chosen = it.getItem().itemID;
        }
        return chosen;
    });
    sctest::SignalTrace trace;
    trace.WatchVoid(Get<SmartComponent>("Copy"), "CopyItemClickedVoid");
    choice = "Env 3";
    editor.mouseDown(MouseEventAt(editor, 300, 60, juce::ModifierKeys::rightButtonModifier, 300, 60));
    EXPECT_EQ(offered, (std::vector<std::string>{"Reset", "Duplicate", "Horizontal Flip", "Vertical Flip", "Save as...",
                                                 "Copy to", "Env 2", "Env 3"}));
    EXPECT_EQ(ids[6], 7) << "the copy targets are numbered from 6 for block 1";
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"CopyItemClickedVoid"}));
    EXPECT_EQ(editor.GetModel().size(), 3u) << "a copy leaves the curve as it is";

    choice = "Save as...";
    auto& input = Get<Vorlake::JuceVorlakeLib::TextInputPopup>("TextInputPopup");
    EXPECT_FALSE(input.isVisible());
    editor.mouseDown(MouseEventAt(editor, 300, 60, juce::ModifierKeys::rightButtonModifier, 300, 60));
    EXPECT_TRUE(input.isVisible());

    // The copy block found at loading taken out of the editor (a page
    // rebuilt): the menu offers no copy any more, and calls into nothing freed.
    editor.DeleteSmartChild(&Get<SmartComponent>("Copy"));
    choice = "Env 3";
    editor.mouseDown(MouseEventAt(editor, 300, 60, juce::ModifierKeys::rightButtonModifier, 300, 60));
    EXPECT_EQ(offered,
              (std::vector<std::string>{"Reset", "Duplicate", "Horizontal Flip", "Vertical Flip", "Save as..."}));
    ParamDataFunctionEditor::SetMenuChooser({});
}

TEST_F(FunctionEditorTest, DuplicateShiftAndCurveLaws)
{
    ParamDataFunctionEditor& editor = BuildEditor("");
    Store(Triangle(), 3);
    auto& model = editor.GetModel();
    editor.DoubleCurve();
    std::vector<float> xs;
    for (const auto& point : model)
        xs.push_back(point.mX);
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.5f, 0.75f, 1.0f}));
    std::uint32_t count = 0;
    std::memcpy(&count, Data("function-data").data(), 4);
    EXPECT_EQ(count, 6u) << "the doubled function is stored";

    // The rotation step by the grid's divisions; a point at 1 wraps to the start.
    for (const auto& [divisions, step] :
         std::vector<std::pair<unsigned, float>>{{16, 1.0f / 16}, {3, 1.0f / 6}, {2, 0.25f}})
    {
        Store({{0.0f, 0.5f, 0.5f}, {1.0f, 0.2f, 0.5f}}, 2);
        model.mHorizontalDivisions = divisions;
        EXPECT_EQ(model.Shift(false), 1) << divisions;
        EXPECT_FLOAT_EQ(model[0].mX, step) << divisions;
        EXPECT_FLOAT_EQ(model[0].mY, 0.2f) << "the wrapped point comes first";
        EXPECT_FLOAT_EQ(model[1].mX, step) << divisions;
    }
    // With cosine tension a straight segment passes the mean at its middle.
    model.mCosineTension = true;
    EXPECT_FLOAT_EQ(model.CurveValue(0.0f, 10.0f, 100.0f, 30.0f, 50.0f, 0.0f), 20.0f);
    model.mCosineTension = false;
    EXPECT_FLOAT_EQ(model.CurveValue(0.0f, 10.0f, 100.0f, 30.0f, 50.0f, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ(model.CurveValue(5.0f, 10.0f, 5.0f, 30.0f, 5.0f, 3.0f), 10.0f) << "no width: the first y";
}

// Records loaded onto a list that holds points already: the closing
// visibility rule goes by the number of records loaded, so a single record
// closes the last handle even on a continuous function.
TEST_F(FunctionEditorTest, LoadedRecordsOpenOrCloseTheLastHandlesByTheirCount)
{
    struct Case
    {
        bool mContinuous;
        int mCount;
        bool mLastOpen;
        bool mLastButOneOpen;
    };
    const FunctionRecord records[] = {{0.8f, 0.5f, 0.5f}, {0.9f, 0.2f, 0.5f}};
    for (const Case& c : {Case{true, 1, false, false}, Case{true, 2, true, true}, Case{false, 2, false, false}})
    {
        SCOPED_TRACE(std::to_string(c.mContinuous) + " " + std::to_string(c.mCount));
        ParamDataFunctionEditor& editor = BuildEditor("");
        Store(Triangle(), 3);
        auto& model = editor.GetModel();
        model.mContinuous = c.mContinuous;
        for (auto& point : model)
            point.mSegment->setVisible(false);
        model.CreateFromData(records, c.mCount, &editor, &editor);
        ASSERT_EQ(model.size(), 3u + static_cast<std::size_t>(c.mCount));
        EXPECT_EQ(model.back().mSegment->isVisible(), c.mLastOpen);
        EXPECT_EQ(model[model.size() - 2].mSegment->isVisible(), c.mLastButOneOpen);
    }
}

} // namespace

namespace
{
// Setting the level of a step at the left edge moves the first point: the
// handle of the segment that wraps onto it follows, as for any other point.
TEST_F(FunctionEditorTest, StepLevelAtTheLeftEdgeMovesTheWrappingSegmentsHandle)
{
    ParamDataFunctionEditor& editor = BuildEditor("");
    Store({{0.0f, 0.0f, 0.5f}, {0.25f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}}, 4);
    auto& model = editor.GetModel();
    for (int shape : {0, 1})
    {
        SCOPED_TRACE(shape);
        Vorlake::JuceVorlakeLib::Envelopes::BendableSegment& wrap = *model.back().mSegment;
        if (shape == 0)
            model.SetStepLevel(0.0f, 0.25f, 1.0f, 0); // the first point is the step's left edge
        else
            model.SetStepLevel(-0.25f, 0.0f, 0.2f, 1); // the first point is the step's right edge
        const juce::Point<int> shown = wrap.getPosition();
        model.PlaceSegment(static_cast<int>(model.size()) - 1);
        EXPECT_EQ(shown, wrap.getPosition()) << "the wrapping segment's handle was left where it was";
    }
}
} // namespace

namespace
{
// The last inserted breakpoint is the one the press on the background goes on
// dragging: removals and reorderings must leave it naming that breakpoint.
TEST_F(FunctionEditorTest, LastInsertedStaysWithItsBreakpoint)
{
    ParamDataFunctionEditor& editor = BuildEditor("");
    Store(Triangle(), 3);
    auto& model = editor.GetModel();
    // The triangle's points sit at pixel x 20, 220 and 420.
    const auto inserted = model.InsertAtPixel(320.0f, 100.0f, &editor, &editor, true);
    ASSERT_NE(model.mLastInserted, nullptr);
    ASSERT_EQ(model.mLastInserted->mPoint.get(), inserted.first);
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"removal of an earlier point", [&] { model.RemovePoint(0); }},
        {"rotation", [&] { model.Shift(false); }},
        {"mirror", [&] { model.MirrorHorizontal(); }},
    };
    for (const auto& [name, edit] : edits)
    {
        edit();
        ASSERT_NE(model.mLastInserted, nullptr) << name;
        EXPECT_EQ(model.mLastInserted->mPoint.get(), inserted.first) << name;
        EXPECT_EQ(model.mLastInserted->mIndex, inserted.first->GetIndex()) << name;
    }
    model.RemovePoint(inserted.first->GetIndex());
    EXPECT_EQ(model.mLastInserted, nullptr) << "removing it forgets it";
}

// Before its first layout the editor's area is unknown: snapping keeps its
// 10 pixel tolerances instead of a negative share of no width.
TEST_F(FunctionEditorTest, SnapTolerancesBeforeTheFirstLayout)
{
    BuildEditor("");
    const XmlDocument document(R"(<functioneditor point-size="40"/>)", false, "f.xml");
    ParamDataFunctionEditor editor(*document.GetRoot(), "G", mBuilder->GetShared(), mBuilder.get());
    EXPECT_FLOAT_EQ(editor.GetModel().mSnapToleranceX, 10.0f);
    EXPECT_FLOAT_EQ(editor.GetModel().mSnapToleranceY, 10.0f);
    editor.setSize(440, 240);
    // The layout step alone: this editor has no parameters to check.
    editor.FunctionEditor::UpdateAfterChildrenLoading();
    EXPECT_FLOAT_EQ(editor.GetModel().mSnapToleranceX, 400.0f / 64.0f) << "the laid-out area takes over";
}

// A feedback parameter moves only the feedback: the frame it asks for keeps
// the vertex list of the last edit, which only an edit rebuilds.
TEST_F(FunctionEditorTest, FeedbackFramesKeepTheBuiltCurve)
{
    Add("feedback-phase", 0, 0.0f);
    Add("feedback-next-segment-index", 8);
    ParamDataFunctionEditor& editor = BuildEditor("", {"feedback-phase", "feedback-next-segment-index"});
    Store(Triangle(), 3);
    const auto built = editor.GetPublishedCurve();
    ASSERT_FALSE(built.empty());
    // Moved behind the editor's back: a rebuild would show it.
    editor.GetModel()[1].SetNormalisedPosition(0.5f, 0.2f);
    for (float phase : {0.25f, 0.5f})
    {
        Set("feedback-phase", phase);
        Set("feedback-next-segment-index", 1.0f / 7.0f);
        EXPECT_EQ(editor.GetPublishedCurve(), built) << phase;
    }
    sctest::CallSlot<void()>(editor, "MirrorVertical");
    EXPECT_NE(editor.GetPublishedCurve(), built) << "an edit rebuilds the curve";
}
} // namespace
