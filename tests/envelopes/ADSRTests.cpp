// The ADSR envelope editor: its build errors, the point positions its
// parameters give, point drags, and both renderers (software paint and the
// OpenGL curve tracer) probed at the same positions.
#include "EnvelopeTestSupport.h"
#include "GLHarness.h"

#include "widgets/envelopes/ADSREnvelope.h"

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::Envelopes::ADSREnvelope;

class ADSRTest : public EnvelopeTest
{
protected:
    ADSRTest()
    {
        for (const char* name : {"attack", "decay", "sustain", "release", "delay", "peak", "releaseLevel",
                                 "feedback_phase_position", "feedback_value"})
            Add(name, 0, 0.5f);
        Add("feedback_current_phase", 6);
        Set("delay", 0.0f);
        Set("peak", 1.0f);
        Set("releaseLevel", 0.0f);
    }
    std::string Node(const std::string& inExtra, const std::vector<std::string>& inParams)
    {
        return "<adsrenvelope title=\"E\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" fg-color=\"FF30E0A0\" "
               "bg-color=\"FF101020\" point-size=\"20\" " +
               inExtra + ">" + ParamNodes(inParams) + "</adsrenvelope>";
    }
    static std::vector<std::string> Stages()
    {
        return {"attack",
                "decay",
                "sustain",
                "release",
                "delay",
                "peak",
                "releaseLevel",
                "feedback_current_phase",
                "feedback_phase_position"};
    }
    ADSREnvelope& BuildEnvelope(const std::string& inExtra)
    {
        EXPECT_TRUE(Build(Node(inExtra, Stages()), 400, 200)) << Error();
        return Get<ADSREnvelope>("E");
    }
    // The centres of the five points (x, y).
    static std::vector<juce::Point<int>> Centres(ADSREnvelope& inEnvelope)
    {
        std::vector<juce::Point<int>> centres;
        for (int i = 0; i < 5; ++i)
            centres.push_back(inEnvelope.GetPoint(i).GetCentre());
        return centres;
    }
};

TEST_F(ADSRTest, BuildErrors)
{
    EXPECT_FALSE(
        Build(Node("", {"attack", "decay", "sustain", "release", "feedback_phase_position", "feedback_value"})));
    EXPECT_NE(Error().find("(E) can't use both feedback_value and feedback_phase_position"), std::string::npos)
        << Error();
    EXPECT_FALSE(Build(Node("feedback-type=\"foo\"", Stages())));
    EXPECT_NE(Error().find("[ADSR] Unknown feedback type foo"), std::string::npos) << Error();
    EXPECT_FALSE(Build(Node("feedback-type=\"Vertical-bar\"", Stages())));
    EXPECT_FALSE(Build(Node("", {"attack", "decay", "release"})));
    EXPECT_NE(Error().find("E: Missing required parameter ."), std::string::npos) << Error();
    EXPECT_TRUE(Build(Node("horizontal-grid=\"0\"", Stages()), 400, 200)) << Error();
    EXPECT_EQ(Get<ADSREnvelope>("E").GetSettings().mHorizontalGrid, 1u) << "a grid of 0 keeps one division";
}

TEST_F(ADSRTest, StatusSlotAndHitTest)
{
    ADSREnvelope& envelope = BuildEnvelope("index=\"3\"");
    const juce::Point<int> peak = envelope.GetPoint(2).GetCentre();
    EXPECT_TRUE(envelope.hitTest(peak.x, peak.y)) << "editable: the points take the mouse";
    EXPECT_FALSE(envelope.hitTest(300, 40)) << "clicks elsewhere go through";
    sctest::CallSlot<void(int, int)>(envelope, "adsrenvelope_status", 1, 1);
    EXPECT_EQ(envelope.GetStatus(), 3) << "another envelope's index";
    sctest::CallSlot<void(int, int)>(envelope, "adsrenvelope_status", 2, 1);
    EXPECT_EQ(envelope.GetStatus(), 1);
    EXPECT_FALSE(envelope.hitTest(peak.x, peak.y)) << "dimmed: nothing takes the mouse";
    EXPECT_FALSE(envelope.GetPoint(2).isVisible());
}

TEST_F(ADSRTest, SoftwarePaintAtThePointPositions)
{
    ADSREnvelope& envelope = BuildEnvelope("draw-glow=\"0\" fill-below=\"0\" line-thickness=\"4\"");
    // With a delay each stage may use a quarter of the width: 0.5 of it is 50 px.
    const std::vector<juce::Point<int>> centres = Centres(envelope);
    for (const auto& centre : centres)
        std::cout << "point " << centre.toString() << "\n";
    EXPECT_EQ(centres[1].x, 0);
    EXPECT_EQ(centres[2].x, 50);
    EXPECT_EQ(centres[3].x, 100);
    EXPECT_EQ(centres[4].x, 150);
    // Levels: peak 1 sits at 200 - (200 - 10) = 10; sustain 0.5 at 200 - 95 = 105.
    EXPECT_EQ(centres[2].y, 10);
    EXPECT_EQ(centres[3].y, 105);
    EXPECT_FALSE(envelope.IsOpenGLRendered());
    const juce::Image image = sctest::Paint(envelope, "adsrenvelope_software");
    // The decay line from (50, 10) to (100, 105) passes (75, 57).
    const juce::Colour onLine = image.getPixelAt(75, 57);
    EXPECT_GT(onLine.getGreen(), 180) << onLine.toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(300, 40), juce::Colour(0xFF101020)) << "background away from the curve";

    // A drag of point 3 writes the decay time and the sustain level.
    const float half = static_cast<float>(envelope.GetPoint(3).getWidth()) / 2.0f;
    Drag(envelope.GetPoint(3), {half, half}, {half + 25.0f, half + 40.0f});
    EXPECT_NEAR(Value("decay"), 0.75f, 0.01f);
    EXPECT_NEAR(Value("sustain"), (200.0f - 145.0f) / 190.0f, 0.01f);
    EXPECT_EQ(envelope.GetPoint(3).GetCentre().x, 125) << "the parameter change moved the point";
}

TEST_F(ADSRTest, OpenGLTracerDrawsTheSameCurve)
{
    ADSREnvelope& envelope = BuildEnvelope("feedback-type=\"smooth-scanner\" draw-glow=\"0\" "
                                           "feedback-color=\"FFFF2020\"");
    ASSERT_TRUE(envelope.IsOpenGLRendered());
    Set("feedback_current_phase", 3.0f / 5.0f);
    Set("feedback_phase_position", 0.5f);
    const std::vector<juce::Point<int>> centres = Centres(envelope);
    for (const auto& centre : centres)
        std::cout << "point " << centre.toString() << "\n";
    // The polyline goes through the same five centres (y upwards, x shifted
    // by half the line).
    Vorlake::JuceVorlakeLib::GLDraw::Polyline vertices;
    float feedbackX = 0.0f;
    envelope.BuildFeedbackPolyline(vertices, feedbackX);
    for (int i = 1; i < 5; ++i)
    {
        const juce::Point<float> expected(static_cast<float>(centres[static_cast<std::size_t>(i)].x) + 2.0f,
                                          200.0f - static_cast<float>(centres[static_cast<std::size_t>(i)].y));
        const bool found = std::any_of(vertices.begin(), vertices.end(), [&](const juce::Point<float>& inVertex) {
            return inVertex.getDistanceFrom(expected) < 1.5f;
        });
        EXPECT_TRUE(found) << i << " " << expected.toString();
    }
    EXPECT_FLOAT_EQ(feedbackX, 75.0f) << "half way through the decay";
    EXPECT_EQ(sctest::Paint(envelope, "adsrenvelope_software_off").getPixelAt(75, 57).getAlpha(), 0)
        << "with a feedback display nothing is painted in software";

    GLHarness gl;
    envelope.SetRenderContext(&gl.Context());
    const juce::Image image = gl.Render(envelope, juce::Colours::black, "adsrenvelope_opengl");
    EXPECT_EQ(gl.Context().GetShaderLibrary()->GetLastError(), "");
    // The release from (102, 105) to (152, 200) (x shifted by half the line)
    // passes (127, 152): the curve colour. Under the decay, up to the voice
    // at x 75, the smooth scanner tints the fill with the feedback colour.
    const juce::Colour onLine = image.getPixelAt(127, 152);
    EXPECT_GT(onLine.getGreen(), 120) << onLine.toDisplayString(true);
    const juce::Colour scanned = image.getPixelAt(70, 150);
    EXPECT_GT(scanned.getRed(), scanned.getGreen()) << scanned.toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(300, 40), juce::Colour(0xFF101020)) << "background away from the curve";
    envelope.SetRenderContext(nullptr);
}

} // namespace

namespace
{
using namespace envtest;

// Every editor of this family in one GUI file (the gallery), built against its
// description and painted whole.
TEST(EnvelopeGallery, EveryEditorBuildsAndPaints)
{
    RegisterControlWidgets();
    const std::string folder = std::string(KYV_SOURCE_DIR) + "/tests/envelopes/fixtures/";
    ParameterModel model = ParameterModel::FromDescription(folder + "gallery_desc.xml");
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(800, 400);
    ModelUIBuilder builder(&root, model);
    ASSERT_TRUE(builder.BuildUI(folder + "gallery.xml", {}, {}, true, nullptr)) << builder.GetLastError();
    for (const char* title : {"Env", "Loop", "ADSR", "Function"})
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(builder.FindComponent(title)), nullptr) << title;
    const juce::Image image = sctest::Paint(root, "envelope_gallery");
    // Under the multi-segment plateau the fill tints the background blue;
    // above it the background shows as it is.
    const juce::Colour filled = image.getPixelAt(200, 150);
    EXPECT_GT(filled.getBlue(), filled.getRed() + 40) << filled.toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(200, 10), juce::Colour(0xFF181820));
    // The ADSR peak point sits near the top of its area, the release ends at the bottom.
    const juce::Colour peak = image.getPixelAt(40, 212);
    EXPECT_GT(peak.getGreen(), 150) << peak.toDisplayString(true);
}
} // namespace
