// The ribbon and the modulation curve: their build errors, the values their
// gestures write, when the ribbon's cursor shows, and what they paint.
#include "EnvelopeTestSupport.h"

#include "widgets/curves/Ribbon.h"

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::ModulationCurve;
using Vorlake::JuceVorlakeLib::Ribbon;

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;

class SmallEditorTest : public EnvelopeTest
{
protected:
    SmallEditorTest()
    {
        Add("Bend", 0, 0.5f);
        for (const char* name : {"Start", "MidX", "MidY", "End"})
            Add(name);
        mImage = sctest::MakePng("ribbon_cursor.png", 20, 20, juce::Colour(0xFFFF0000));
    }
    Ribbon& BuildRibbon()
    {
        EXPECT_TRUE(
            Build("<ribbon title=\"Rib\" x=\"0\" y=\"0\" w=\"201\" h=\"20\" param=\"Bend\" image=\"" + mImage + "\"/>"))
            << Error();
        return Get<Ribbon>("Rib");
    }
    // Start 0.2, middle (0.5, 0.8), end 0.6: green on black with white arrows.
    ModulationCurve* BuildCurve()
    {
        Set("Start", 0.2f);
        Set("MidX", 0.5f);
        Set("MidY", 0.8f);
        Set("End", 0.6f);
        if (!Build("<modulation-curve title=\"Mod\" x=\"0\" y=\"0\" w=\"221\" h=\"241\" line-color=\"FF00FF00\" "
                   "arrow-color=\"FFFFFFFF\" background-color=\"FF000000\">" +
                   ParamNodes({"Start", "MidX", "MidY", "End"}, false) + "</modulation-curve>"))
            return nullptr;
        return &Get<ModulationCurve>("Mod");
    }
    std::string mImage;
};

TEST_F(SmallEditorTest, RibbonBuildErrors)
{
    const struct
    {
        std::string mComponents;
        std::string mError;
    } cases[] = {
        {"<ribbon title=\"Rib\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" param=\"Bend\"/>",
         "Attribute (image) required not defined"},
        {"<ribbon title=\"Rib\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" param=\"Bend\" image=\"missing.png\"/>",
         "Can't find image missing.png for ribbon Rib"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.mComponents));
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(SmallEditorTest, RibbonMovesByHalfTheTravelAndRestsAtTheMiddle)
{
    Ribbon& ribbon = BuildRibbon();
    // W = 201, so W - 1 = 200. A press within 2 % of an edge counts as the edge.
    const struct
    {
        float mFrom;
        float mTo;
        int mTouch;
        float mValue;
    } cases[] = {{3.0f, 200.0f, 0, 1.0f}, {100.0f, 200.0f, 100, 0.75f}, {198.0f, 0.0f, 201, 0.0f}};
    // (The last gesture computes -0.0025, which the parameter keeps at 0.)
    for (const auto& c : cases)
    {
        mGestures.clear();
        ribbon.mouseDown(MouseEventAt(ribbon, c.mFrom, 10.0f, kLeft, c.mFrom, 10.0f));
        EXPECT_EQ(ribbon.GetTouchX(), c.mTouch);
        ribbon.mouseDrag(MouseEventAt(ribbon, c.mTo, 10.0f, kLeft, c.mFrom, 10.0f));
        EXPECT_NEAR(Value("Bend"), c.mValue, 1e-4f) << c.mFrom;
        ribbon.mouseUp(MouseEventAt(ribbon, c.mTo, 10.0f, kLeft, c.mFrom, 10.0f));
        EXPECT_EQ(Value("Bend"), 0.5f);
        EXPECT_EQ(mGestures, (std::vector<std::string>{"begin Bend", "end Bend"}));
    }
    // At rest the cursor goes after the one-second check.
    ribbon.RestCheck();
    EXPECT_FALSE(ribbon.IsShown());

    // Automation away from rest shows the cursor at the value and keeps it.
    Set("Bend", 0.7f);
    EXPECT_TRUE(ribbon.IsShown());
    EXPECT_EQ(ribbon.CursorLeft(), static_cast<int>(200.0f * 0.7f - 20.0f * 0.7f));
    ribbon.RestCheck();
    EXPECT_TRUE(ribbon.IsShown());
    const juce::Image image = sctest::Paint(ribbon, "ribbon");
    EXPECT_EQ(image.getPixelAt(ribbon.CursorLeft() + 10, 10).getRed(), 255);
    EXPECT_EQ(image.getPixelAt(5, 10).getAlpha(), 0);
}

TEST_F(SmallEditorTest, ModulationCurveHandles)
{
    ModulationCurve* built = BuildCurve();
    ASSERT_NE(built, nullptr) << Error();
    ModulationCurve& curve = *built;
    EXPECT_FLOAT_EQ(curve.GetValue(2), 0.8f);
    // Value to pixel: 1.1 units over 220 px, 1.2 over 240 px.
    const auto at = [&](float inX, float inY) {
        return juce::Point<float>((inX - ModulationCurve::kXMin) / ModulationCurve::kXSpan * 221.0f,
                                  (ModulationCurve::kYMax - inY) / ModulationCurve::kYSpan * 241.0f);
    };

    // The end handle dragged above the square clamps to 1; only its level is written.
    mGestures.clear();
    const juce::Point<float> end = at(1.0f, 0.6f);
    curve.mouseDown(MouseEventAt(curve, end.x, end.y, kLeft, end.x, end.y));
    EXPECT_EQ(curve.GetSelectedHandle(), 3);
    curve.mouseDrag(MouseEventAt(curve, end.x, 0.0f, kLeft, end.x, end.y));
    curve.mouseUp(MouseEventAt(curve, end.x, 0.0f, kLeft, end.x, end.y));
    EXPECT_EQ(Value("End"), 1.0f);
    EXPECT_EQ(mGestures, (std::vector<std::string>{"begin End", "end End"}));

    // The middle handle follows the pointer in both axes.
    const juce::Point<float> middle = at(0.5f, 0.8f);
    curve.mouseDown(MouseEventAt(curve, middle.x, middle.y, kLeft, middle.x, middle.y));
    EXPECT_EQ(curve.GetSelectedHandle(), 2);
    const juce::Point<float> to = at(0.3f, 0.4f);
    curve.mouseDrag(MouseEventAt(curve, to.x, to.y, kLeft, middle.x, middle.y));
    curve.mouseUp(MouseEventAt(curve, to.x, to.y, kLeft, middle.x, middle.y));
    EXPECT_NEAR(Value("MidX"), 0.3f, 0.01f);
    EXPECT_NEAR(Value("MidY"), 0.4f, 0.01f);

    // Far from every handle nothing is selected or written.
    const juce::Point<float> far = at(0.5f, -0.05f);
    curve.mouseDown(MouseEventAt(curve, far.x, far.y, kLeft, far.x, far.y));
    EXPECT_EQ(curve.GetSelectedHandle(), -1);
    curve.mouseUp(MouseEventAt(curve, far.x, far.y, kLeft, far.x, far.y));
    EXPECT_NEAR(Value("Start"), 0.2f, 1e-6f);

    const juce::Image image = sctest::Paint(curve, "modulation_curve");
    EXPECT_GT(image.getPixelAt(curve.XToPixel(0.0f), curve.YToPixel(0.2f)).getGreen(), 200) << "start handle";
    EXPECT_EQ(image.getPixelAt(curve.XToPixel(0.0f), curve.YToPixel(0.9f)).getRed(), 255) << "the Y arrow";
    EXPECT_EQ(image.getPixelAt(200, 230).getRed(), 0);
}

// The curve is a line: under its arch lies the background, not a patch in
// the line colour.
TEST_F(SmallEditorTest, ModulationCurveIsALineWithNothingUnderIt)
{
    ModulationCurve* built = BuildCurve();
    ASSERT_NE(built, nullptr) << Error();
    ModulationCurve& curve = *built;
    const juce::Image image = sctest::Paint(curve, "modulation_curve_line");
    const auto pixel = [&](float inX, float inY) { return image.getPixelAt(curve.XToPixel(inX), curve.YToPixel(inY)); };
    // The curve passes (0.25, 0.45) and (0.75, 0.65).
    EXPECT_GT(pixel(0.25f, 0.45f).getGreen(), 200) << "on the curve";
    EXPECT_GT(pixel(0.75f, 0.65f).getGreen(), 200) << "on the curve";
    // Below it: midway to the chord from start to end handle, and midway to
    // the end handle's level, 5 px under the line.
    for (const auto& [x, y] : {std::pair{0.25f, 0.375f}, std::pair{0.75f, 0.575f}, std::pair{0.75f, 0.625f}})
        EXPECT_EQ(pixel(x, y), juce::Colour(0xFF000000u)) << "under the curve at (" << x << ", " << y << ")";
}

// A listed parameter the model does not have (the name "77" reads as that
// id): the build fails naming it, where the handle would sit at 0 and take
// no drags without a sign.
TEST_F(SmallEditorTest, AModulationCurveWithAnUnboundParameterIsRefused)
{
    EXPECT_FALSE(Build("<modulation-curve title=\"Mod\" x=\"0\" y=\"0\" w=\"221\" h=\"241\">" +
                       ParamNodes({"Start", "MidX", "77", "End"}, false) + "</modulation-curve>"));
    EXPECT_NE(Error().find("An IViewControlled does not have its IParameterController param_id 77"), std::string::npos)
        << Error();
}

// An empty colour is an error naming it, not a transparent part drawn
// without a sign.
TEST_F(SmallEditorTest, AModulationCurveWithAnEmptyColourIsRefused)
{
    for (const char* attribute : {"line-color", "background-color", "arrow-color"})
    {
        EXPECT_FALSE(Build(std::string("<modulation-curve title=\"Mod\" x=\"0\" y=\"0\" w=\"221\" h=\"241\" ") +
                           attribute + "=\"\">" + ParamNodes({"Start", "MidX", "MidY", "End"}, false) +
                           "</modulation-curve>"))
            << attribute;
        EXPECT_NE(Error().find("Attribute color empty"), std::string::npos) << attribute << ": " << Error();
    }
}

} // namespace
