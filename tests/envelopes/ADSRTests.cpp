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
using Vorlake::JuceVorlakeLib::Envelopes::DraggablePoint;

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

// A scroll action that follows a drag takes the dragged handle from the
// editor: each of the five points has one, the start point too.
TEST_F(ADSRTest, EveryPointGivesItsHandleToTheScrollAction)
{
    ADSREnvelope& envelope = BuildEnvelope("");
    for (int i = -1; i <= 5; ++i)
        EXPECT_EQ(envelope.GetPointComponent(i), i >= 0 && i < 5 ? &envelope.GetPoint(i) : nullptr) << i;
}

// Colour texts of the slots read as the standard unsigned conversion does.
TEST_F(ADSRTest, SegmentColourTextsTakeBlanksAndAHexPrefix)
{
    Add("att_curve", 0, 0.5f);
    std::vector<std::string> params = Stages();
    params.push_back("att_curve");
    ASSERT_TRUE(Build(Node("allow-curve-edition=\"1\"", params), 400, 200)) << Error();
    ADSREnvelope& envelope = Get<ADSREnvelope>("E");
    ASSERT_NE(envelope.GetSegment(0), nullptr);
    for (const auto& [text, argb] : std::vector<std::pair<std::string, juce::uint32>>{{"FF00FF00", 0xFF00FF00u},
                                                                                      {" FF00FF00", 0xFF00FF00u},
                                                                                      {"0xFF0000FF", 0xFF0000FFu},
                                                                                      {"FF112233zz", 0xFF112233u},
                                                                                      {"green", 0x00FFFFFFu},
                                                                                      {"1FFFFFFFF", 0x00FFFFFFu}})
    {
        sctest::CallSlot<void(const std::string&)>(envelope, "SetSegmentPointColor", text);
        EXPECT_EQ(envelope.GetSegment(0)->mColour.getARGB(), argb) << "'" << text << "'";
    }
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

// With the glow on, the curve is still stroked with mitred corners over its
// glow: the sharp peak ends in a point well above the handle's centre, where a
// round join would leave only the faint glow.
TEST_F(ADSRTest, GlowingCurveKeepsItsMitredPeak)
{
    ADSREnvelope& envelope = BuildEnvelope("draw-glow=\"1\" fill-below=\"0\" line-thickness=\"10\"");
    ASSERT_EQ(envelope.GetStatus(), 3);
    ASSERT_EQ(Centres(envelope)[2], juce::Point<int>(50, 10));
    const juce::Image image = sctest::Paint(envelope, "adsrenvelope_glow_peak");
    // 7.5 px above the peak: inside the mitre (about 13.7 px), outside a 5 px round join.
    const juce::Colour tip = image.getPixelAt(49, 2);
    EXPECT_GT(tip.getGreen(), 200) << tip.toDisplayString(true);
}

// Times are drawn and dragged through the parameter's value mapping: an
// attack mapped as 8 x^3 seconds (normalised 0.5 is 1 s of at most 8 s) sits
// at 1/8 of its room under linear time, and a drag to the middle of the room
// (4 s) writes the cube root of 0.5. With a delay each stage's room is a
// quarter of 400 px.
TEST_F(ADSRTest, TimesFollowTheParameterMapping)
{
    Vorlake::MappingTools::ParamMapping cube;
    Vorlake::MappingTools::ParsePotardMapping(cube.mStorage, "X(3)");
    cube.RebindCurrent();
    cube.mMax = 8.0f;
    mModel.SetMapping(mModel.FindId("attack"), cube);
    struct Case
    {
        const char* mAttributes;
        int mAttackX;
        float mWrittenAtMiddle;
    };
    const float cubeRootOfHalf = std::cbrt(0.5f);
    const Case cases[] = {
        {"", 12, cubeRootOfHalf},                          // 1 s of 8: 12.5 px
        {"linear-time=\"0\"", 50, 0.5f},                   // the normalised value itself
        {"using-rates=\"1\"", 87, cubeRootOfHalf},         // a rate: 8 - 1 s
        {"using-rates=\"1\" linear-time=\"0\"", 50, 0.5f}, // 1 - 0.5
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        Set("attack", 0.5f);
        ADSREnvelope& envelope = BuildEnvelope(c.mAttributes);
        // The attack starts where the delay ends (a delay of 0 is the longest
        // one as a rate).
        const int start = envelope.GetPoint(1).GetCentre().x;
        DraggablePoint& attack = envelope.GetPoint(2);
        EXPECT_EQ(attack.GetCentre().x - start, c.mAttackX);
        const float half = static_cast<float>(attack.getWidth()) / 2.0f;
        Drag(attack, {half, half}, {half + 50.0f - static_cast<float>(c.mAttackX), half});
        EXPECT_NEAR(Value("attack"), c.mWrittenAtMiddle, 1e-4f);
        EXPECT_NEAR(attack.GetCentre().x - start, 50, 1) << "the written value comes back to where the mouse is";
    }
}

// Curve amounts are plain values of their parameter: a curve mapped over
// -10..10 bends by 5 at 0.75, reaches 10 at the most, and a double-click
// writes the straight stage (plain 0) as 0.5.
TEST_F(ADSRTest, CurvesFollowTheParameterMapping)
{
    Add("att_curve", 0, 0.75f);
    mModel.SetMapping(mModel.FindId("att_curve"),
                      Vorlake::MappingTools::ParamMapping(-10.0f, 10.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
    std::vector<std::string> params = Stages();
    params.push_back("att_curve");
    ASSERT_TRUE(Build(Node("allow-curve-edition=\"1\"", params), 400, 200)) << Error();
    ADSREnvelope& envelope = Get<ADSREnvelope>("E");
    ASSERT_NE(envelope.GetSegment(0), nullptr);
    EXPECT_FLOAT_EQ(envelope.GetSlotValue(ADSREnvelope::kAttCurve), 5.0f);
    EXPECT_FLOAT_EQ(envelope.GetSegment(0)->GetCurve(), 5.0f);
    EXPECT_FLOAT_EQ(envelope.GetMaxCurve(), 10.0f);
    envelope.GetSegment(0)->mouseDoubleClick(MouseAt(*envelope.GetSegment(0), 25.0f, 25.0f));
    EXPECT_FLOAT_EQ(Value("att_curve"), 0.5f);
    EXPECT_FLOAT_EQ(envelope.GetSlotValue(ADSREnvelope::kAttCurve), 0.0f);

    // A curve set from outside (automation, a preset) bends the segment and
    // moves its handle onto the new curve.
    const juce::Point<int> straight = envelope.GetSegment(0)->getBounds().getCentre();
    Set("att_curve", 0.25f);
    EXPECT_FLOAT_EQ(envelope.GetSegment(0)->GetCurve(), -5.0f);
    EXPECT_NE(envelope.GetSegment(0)->getBounds().getCentre().y, straight.y);
}

// Pressing a point writes its number to "edited_point" (a quarter per point
// with a delay) and announces it; without a start level point 3 is number 2.
// A drag announces each value it writes with its parameter id.
TEST_F(ADSRTest, PointEditsAreAnnounced)
{
    Add("edited_point", 5);
    std::vector<std::string> params = Stages();
    params.push_back("edited_point");
    ASSERT_TRUE(Build(Node("", params), 400, 200)) << Error();
    ADSREnvelope& envelope = Get<ADSREnvelope>("E");
    sctest::SignalTrace trace;
    trace.WatchInt(envelope, "DiscreteParameterValueChanged");
    std::vector<std::string> written;
    RegistryEntry entry;
    ASSERT_TRUE(envelope.GetSignal("ParameterValueChangedWithParamId", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int, float)>*>(entry.mValue)->connect([&](int inId, float inValue) {
            written.push_back(mModel.Find(inId)->mName + "=" + juce::String(inValue, 2).toStdString());
        });
    DraggablePoint& point = envelope.GetPoint(3);
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    point.mouseDown(MouseEventAt(point, half, half, juce::ModifierKeys::leftButtonModifier, half, half));
    EXPECT_FLOAT_EQ(Value("edited_point"), 0.5f);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"DiscreteParameterValueChanged(2)"});
    point.mouseDrag(MouseEventAt(point, half + 25.0f, half, juce::ModifierKeys::leftButtonModifier, half, half));
    EXPECT_EQ(written, (std::vector<std::string>{"decay=0.75", "sustain=0.50"}));
    point.mouseUp(MouseEventAt(point, half + 25.0f, half, juce::ModifierKeys::leftButtonModifier, half, half));

    // Point 4 writes the release, then its level; without a start level the
    // hidden point 0 follows the release level.
    written.clear();
    DraggablePoint& last = envelope.GetPoint(4);
    Drag(last, {half, half}, {half + 20.0f, half - 38.0f});
    EXPECT_EQ(written, (std::vector<std::string>{"release=0.70", "releaseLevel=0.20"}));
    EXPECT_FALSE(envelope.GetPoint(0).isVisible());
    EXPECT_EQ(envelope.GetPoint(0).GetCentre().y, last.GetCentre().y);
    EXPECT_EQ(last.GetCentre().y, 162);
}

// With "shift-drag-enable" and Shift held, point 2 trades attack for decay:
// 10 px right lengthens the attack and shortens the decay by 10 px each, and
// the point stops where the decay is gone (point 3 stays at 100).
TEST_F(ADSRTest, ShiftDragTradesAttackForDecay)
{
    struct Case
    {
        float mMove;
        float mAttack;
        float mDecay;
    };
    for (const Case& c : {Case{10.0f, 0.6f, 0.4f}, Case{80.0f, 1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.mMove);
        Set("attack", 0.5f);
        Set("decay", 0.5f);
        ADSREnvelope& envelope = BuildEnvelope("shift-drag-enable=\"1\"");
        DraggablePoint& point = envelope.GetPoint(2);
        const float half = static_cast<float>(point.getWidth()) / 2.0f;
        std::vector<std::string> announced;
        RegistryEntry entry;
        ASSERT_TRUE(envelope.GetSignal("ParameterValueChangedWithParamId", entry));
        boost::signals2::scoped_connection connection =
            boost::any_cast<SignalOf<void(int, float)>*>(entry.mValue)->connect([&](int inId, float) {
                announced.push_back(mModel.Find(inId)->mName);
            });
        Drag(point, {half, half}, {half + c.mMove, half},
             juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        EXPECT_EQ(announced, (std::vector<std::string>{"attack", "decay", "peak"})) << "the dragged stage first";
        EXPECT_NEAR(Value("attack"), c.mAttack, 1e-4f);
        EXPECT_NEAR(Value("decay"), c.mDecay, 1e-4f);
        EXPECT_EQ(envelope.GetPoint(3).GetCentre().x, 100);
        EXPECT_EQ(point.GetCentre().x, static_cast<int>(c.mAttack * 100.0f));
    }
}

// What the software painter draws where, case by case on the default
// envelope (points at x 0, 50, 100, 150; peak y 10, sustain y 105):
// - a "line" sustain of size 0.5 is a 50 px plateau after point 3 (stages in
//   350 px: points at 43 and 86, the plateau to 136, the release after it);
// - a fake decay curve of 3 bends the unbound decay: at x 75 it is at y 27
//   (straight it would be at 57);
// - status 1 fills below the curve with the foreground at alpha 51.
TEST_F(ADSRTest, SoftwarePaintCases)
{
    enum Expect
    {
        kCurve,
        kBackground,
        kDimFill
    };
    struct Case
    {
        const char* mAttributes;
        int mStatus;
        int mX;
        int mY;
        Expect mExpect;
    };
    const Case cases[] = {
        {"sustain-style=\"line\" sustain-size=\"0.5\"", 3, 111, 105, kCurve},
        {"", 3, 111, 105, kBackground},
        {"fake-decay-release-curve=\"3\"", 3, 75, 27, kCurve},
        {"fake-decay-release-curve=\"3\"", 3, 75, 57, kBackground},
        {"", 3, 75, 57, kCurve},
        {"index=\"1\"", 1, 75, 180, kDimFill},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + " at " + std::to_string(c.mX) + "," + std::to_string(c.mY));
        ADSREnvelope& envelope = BuildEnvelope(std::string("draw-glow=\"0\" ") +
                                               (c.mStatus == 3 ? "fill-below=\"0\" " : "") + c.mAttributes);
        if (c.mStatus != 3)
            sctest::CallSlot<void(int, int)>(envelope, "adsrenvelope_status", 0, c.mStatus);
        ASSERT_EQ(envelope.GetStatus(), c.mStatus);
        const juce::Colour pixel =
            sctest::Paint(envelope, "adsrenvelope_case" + std::to_string(&c - cases)).getPixelAt(c.mX, c.mY);
        switch (c.mExpect)
        {
            case kCurve:
                EXPECT_GT(pixel.getGreen(), 150) << pixel.toDisplayString(true);
                break;
            case kBackground:
                EXPECT_EQ(pixel.getARGB(), 0xFF101020u) << pixel.toDisplayString(true);
                break;
            case kDimFill:
                // FF30E0A0 at alpha 51 over FF101020.
                EXPECT_NEAR(pixel.getRed(), 22, 1);
                EXPECT_NEAR(pixel.getGreen(), 58, 1);
                EXPECT_NEAR(pixel.getBlue(), 58, 1);
                break;
        }
    }
}

// The shared colour rules: the vertical grid emphasis by column count, and
// alpha scaling to the nearest byte (halves to even), capped, RGB kept.
TEST(EnvelopeColours, GridEmphasisAndAlphaScaling)
{
    using Vorlake::JuceVorlakeLib::Envelopes::GridLineFactor;
    using Vorlake::JuceVorlakeLib::Envelopes::ScaleAlpha;
    struct Line
    {
        unsigned mColumns;
        unsigned mIndex;
        float mFactor;
    };
    for (const Line& l : {Line{8, 3, 1.0f}, Line{12, 3, 1.0f}, Line{12, 4, 0.35f}, Line{16, 8, 1.0f},
                          Line{16, 6, 0.35f}, Line{32, 16, 1.0f}, Line{32, 12, 0.675f}, Line{32, 6, 0.35f},
                          Line{24, 16, 1.0f}, Line{24, 4, 0.35f}, Line{13, 0, 1.0f}})
        EXPECT_FLOAT_EQ(GridLineFactor(l.mColumns, l.mIndex), l.mFactor) << l.mColumns << " " << l.mIndex;
    struct Scale
    {
        juce::uint32 mColour;
        float mFactor;
        juce::uint32 mExpected;
    };
    for (const Scale& c : {Scale{0x80123456u, 0.35f, 0x2D123456u}, Scale{0xC8123456u, 0.675f, 0x87123456u},
                           Scale{0x0A123456u, 0.25f, 0x02123456u}, Scale{0x1E123456u, 0.25f, 0x08123456u},
                           Scale{0xC8123456u, 2.0f, 0xFF123456u}})
        EXPECT_EQ(ScaleAlpha(juce::Colour(c.mColour), c.mFactor).getARGB(), c.mExpected)
            << std::hex << c.mColour << " x " << c.mFactor;
}

// The attribute table reaches the fields the envelope draws with: a
// highlight colour set by name paints the highlighted curve, and switching
// the time axis to rates by name moves the points at once.
TEST_F(ADSRTest, AttributeTableWritesTheFields)
{
    ADSREnvelope& envelope = BuildEnvelope("index=\"3\" draw-glow=\"0\" fill-below=\"0\"");
    EXPECT_EQ(envelope.GetAttributes().GetName(), "adsrenvelope");
    for (const char* name : {"index", "sustain-style", "sustain-size", "using-rates", "linear-time", "default-color",
                             "hl-color", "draw-glow", "shift-drag-enable", "bg-color"})
        EXPECT_NE(envelope.GetAttributes().Find(name), nullptr) << name;
    envelope.SetAttributeValue("hl-color", juce::Colour(0xFFFF0000u));
    sctest::CallSlot<void(int, int)>(envelope, "adsrenvelope_status", 2, 2);
    ASSERT_EQ(envelope.GetStatus(), 2);
    // The decay line from (50, 10) to (100, 105) passes (75, 57): red at alpha 153.
    const juce::Colour onLine = sctest::Paint(envelope, "adsrenvelope_highlight").getPixelAt(75, 57);
    EXPECT_GT(onLine.getRed(), onLine.getGreen() + 60) << onLine.toDisplayString(true);

    const auto attackLength = [&] { return envelope.GetPoint(2).GetCentre().x - envelope.GetPoint(1).GetCentre().x; };
    EXPECT_EQ(attackLength(), 50);
    EXPECT_EQ(envelope.GetPoint(1).GetCentre().x, 0);
    envelope.SetAttributeValue("using-rates", true);
    EXPECT_TRUE(static_cast<bool>(envelope.GetAttributeValue("using-rates")));
    EXPECT_EQ(envelope.GetPoint(1).GetCentre().x, 100) << "a delay rate of 0 is the longest delay";
    EXPECT_EQ(attackLength(), 50) << "0.5 as a rate is as long";
    Set("attack", 0.25f);
    EXPECT_EQ(attackLength(), 75) << "a slower rate: a longer stage";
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
    EXPECT_EQ(gl.Context().GetLastShaderError(), "");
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

// Disabling the envelope after it was drawn turns the OpenGL curve to the
// disabled colour at once, without waiting for a parameter change.
TEST_F(ADSRTest, OpenGLCurveTakesTheDisabledColourWhenDisabled)
{
    ADSREnvelope& envelope =
        BuildEnvelope("feedback-type=\"smooth-scanner\" draw-glow=\"0\" disable-color=\"FF2040FF\"");
    ASSERT_TRUE(envelope.IsOpenGLRendered());
    GLHarness gl;
    envelope.SetRenderContext(&gl.Context());
    const juce::Colour enabled =
        gl.Render(envelope, juce::Colours::black, "adsrenvelope_opengl_enabled").getPixelAt(127, 152);
    EXPECT_GT(enabled.getGreen(), enabled.getBlue()) << enabled.toDisplayString(true);
    envelope.setEnabled(false);
    const juce::Colour disabled =
        gl.Render(envelope, juce::Colours::black, "adsrenvelope_opengl_disabled").getPixelAt(127, 152);
    EXPECT_GT(disabled.getBlue(), disabled.getGreen()) << disabled.toDisplayString(true);
    envelope.SetRenderContext(nullptr);
}

// A colour change after the first frame shows in the next OpenGL frame: the
// colour slots and the attribute table reach the published frame at once,
// without a parameter change or a new layout to carry them.
TEST_F(ADSRTest, OpenGLFrameTakesColourChangesAtOnce)
{
    struct Case
    {
        const char* mName;
        std::function<void(ADSREnvelope&)> mChange;
        juce::Point<int> mProbe;
        juce::uint32 mBefore;
        juce::uint32 mAfter;
    };
    // (127, 152) lies on the release line, (300, 40) on the background.
    const Case cases[] = {
        {"SetForegroundColor slot",
         [](ADSREnvelope& ioE) {
             sctest::CallSlot<void(const std::string&)>(ioE, "SetForegroundColor", std::string("FF2040FF"));
         },
         {127, 152},
         0xFF30E0A0u,
         0xFF2040FFu},
        {"SetBackgroundColor slot",
         [](ADSREnvelope& ioE) {
             sctest::CallSlot<void(const std::string&)>(ioE, "SetBackgroundColor", std::string("FF803010"));
         },
         {300, 40},
         0xFF101020u,
         0xFF803010u},
        {"fg-color attribute",
         [](ADSREnvelope& ioE) { ioE.SetAttributeValue("fg-color", juce::Colour(0xFFFF2020u)); },
         {127, 152},
         0xFF30E0A0u,
         0xFFFF2020u},
        {"bg-color attribute",
         [](ADSREnvelope& ioE) { ioE.SetAttributeValue("bg-color", juce::Colour(0xFF204010u)); },
         {300, 40},
         0xFF101020u,
         0xFF204010u},
    };
    // The drawn colour is near the expected one (the line is antialiased).
    const auto near = [](juce::Colour inPixel, juce::uint32 inExpected) {
        const juce::Colour expected(inExpected);
        return std::abs(inPixel.getRed() - expected.getRed()) < 40 &&
               std::abs(inPixel.getGreen() - expected.getGreen()) < 40 &&
               std::abs(inPixel.getBlue() - expected.getBlue()) < 40;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ADSREnvelope& envelope = BuildEnvelope("feedback-type=\"smooth-scanner\" draw-glow=\"0\"");
        GLHarness gl;
        envelope.SetRenderContext(&gl.Context());
        const std::string name = "adsrenvelope_opengl_colour" + std::to_string(&c - cases);
        const juce::Colour before =
            gl.Render(envelope, juce::Colours::black, name + "_before").getPixelAt(c.mProbe.x, c.mProbe.y);
        EXPECT_TRUE(near(before, c.mBefore)) << before.toDisplayString(true);
        c.mChange(envelope);
        const juce::Colour after =
            gl.Render(envelope, juce::Colours::black, name + "_after").getPixelAt(c.mProbe.x, c.mProbe.y);
        EXPECT_TRUE(near(after, c.mAfter)) << after.toDisplayString(true);
        envelope.SetRenderContext(nullptr);
    }
}

// With "feedback_value" the voice's level places the dot and the scanner on
// a straight stage's line, also past the stage's end: the decay from (50, 10)
// to (100, 105) met at a level below the sustain continues to the right of
// point 3. The dot is not pinned at x 100.
TEST_F(ADSRTest, VoiceLevelOnAStraightStageFollowsItsLine)
{
    std::vector<std::string> params = Stages();
    params.back() = "feedback_value";
    for (const bool openGL : {false, true})
    {
        SCOPED_TRACE(openGL ? "OpenGL" : "software");
        const std::string extra = std::string("draw-glow=\"0\" fill-below=\"0\" feedback-point-size=\"12\" ") +
                                  (openGL ? "feedback-type=\"smooth-scanner\"" : "");
        ASSERT_TRUE(Build(Node(extra, params), 400, 200)) << Error();
        ADSREnvelope& envelope = Get<ADSREnvelope>("E");
        Set("feedback_current_phase", 3.0f / 5.0f);
        Set("feedback_value", 0.25f);
        const std::vector<juce::Point<int>> centres = Centres(envelope);
        ASSERT_EQ(centres[2], juce::Point<int>(50, 10));
        ASSERT_EQ(centres[3], juce::Point<int>(100, 105));
        const float y = 200.0f - envelope.GetSlotValue(ADSREnvelope::kFeedbackValue);
        ASSERT_GT(y, 140.0f) << "the level lies below the decay's end";
        const float x = (y - 10.0f) / 95.0f * 50.0f + 50.0f;
        if (openGL)
        {
            Vorlake::JuceVorlakeLib::GLDraw::Polyline vertices;
            float feedbackX = 0.0f;
            envelope.BuildFeedbackPolyline(vertices, feedbackX);
            EXPECT_NEAR(feedbackX, x, 0.01f);
            continue;
        }
        const juce::Image image = sctest::Paint(envelope, "adsrenvelope_level_dot");
        const juce::Colour dot = image.getPixelAt(juce::roundToInt(x) - 4, juce::roundToInt(y));
        EXPECT_GT(dot.getGreen(), 150) << dot.toDisplayString(true);
        EXPECT_EQ(image.getPixelAt(100, juce::roundToInt(y)), juce::Colour(0xFF101020u))
            << "nothing at the stage's end";
    }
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
    // Under the multi-segment plateau the fill tints what lies behind blue;
    // above it the editor's view shows through: the multi-segment editors
    // draw no background of their own (the view's grey: its EE2A2A2A over
    // the opaque fill of 2A2A2A, 292929 after the blend), though their nodes
    // give a bg-color.
    const juce::Colour filled = image.getPixelAt(200, 150);
    EXPECT_GT(filled.getBlue(), filled.getRed() + 40) << filled.toDisplayString(true);
    for (const int x : {200, 600})
        EXPECT_EQ(image.getPixelAt(x, 10), juce::Colour(0xFF292929)) << x;
    // The ADSR peak point sits near the top of its area, the release ends at the bottom.
    const juce::Colour peak = image.getPixelAt(40, 212);
    EXPECT_GT(peak.getGreen(), 150) << peak.toDisplayString(true);
}
} // namespace
