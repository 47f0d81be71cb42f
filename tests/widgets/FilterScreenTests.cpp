// The filter response screens: the multi-mode screen's responses at known
// points, its modes and errors, the frequency grid and the drag editing with
// its dead zone.
#include "WidgetTestSupport.h"

#include "widgets/filterScreen/LoFiFilterScreen.h"
#include "widgets/filterScreen/MultiModeBiquadScreen.h"

#include <cmath>

namespace
{
using namespace widgettest;

// Fixture for the multi-mode screen. The constructor registers the parameters first, because the
// XML that Screen() builds binds them by name; a test then moves values in mModel and reads the
// effect back from the screen.
class FilterScreenTest : public WidgetBuildTest
{
protected:
    FilterScreenTest()
    {
        // A linear 20..20000 range that starts at 0, so an untouched cutoff is 20 Hz. The drag
        // test relies on that value at its end.
        const int cut = mModel.Add({"Cut", "Cut", {}, 0.0f, 0.0f});
        mModel.SetMapping(
            cut, Vorlake::MappingTools::ParamMapping(20.0f, 20000.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
        // The 0..20 range has to agree with the divisor in SetResonance().
        const int res = mModel.Add({"Res", "Res", {}, 0.0f, 0.0f});
        mModel.SetMapping(
            res, Vorlake::MappingTools::ParamMapping(0.0f, 20.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
        // The drag targets start at 0.5, in the middle, so a drag has room to move them either
        // way.
        mModel.Add({"CutC", "CutC", {}, 0.5f, 0.5f});
        // The drag target of the resonance has its range: the screen takes
        // the resonance mapping from it.
        const int resC = mModel.Add({"ResC", "ResC", {}, 0.5f, 0.5f});
        mModel.SetMapping(
            resC, Vorlake::MappingTools::ParamMapping(0.0f, 20.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
    }
    // Builds a 100 x 60 screen with the four roles bound. inAttributes lands inside the opening
    // tag and inExtra after the last role, so extra children follow the standard ones.
    MultiModeBiquadScreen& Screen(const std::string& inAttributes, const std::string& inExtra = {})
    {
        const std::string node =
            R"(<filterscreen_multimode title="F" x="0" y="0" w="100" h="60" )" + inAttributes +
            R"(><multiple_params param="Cut" title="Cutoff"/><multiple_params param="Res" title="Resonance"/>
               <multiple_params param="CutC" title="Cutoff_Cont"/><multiple_params param="ResC" title="Resonance_Cont"/>)" +
            inExtra + "</filterscreen_multimode>";
        // GoogleTest's ASSERT macros need a function returning void, and this one returns a
        // reference. Throwing stops the test before Get() runs and carries the builder's message
        // into the failure.
        if (!Build(node))
            throw std::runtime_error(Error());
        return Get<MultiModeBiquadScreen>("F");
    }
    // The response at a multiple of the cutoff.
    static float At(MultiModeBiquadScreen& ioScreen, float inRatio)
    {
        // One output slot for the one frequency passed in.
        std::vector<float> out(1, 0.0f);
        ioScreen.ComputeResponse({ioScreen.GetCutoff() * inRatio}, out);
        return out[0];
    }
    // Inverts the linear 0..20 mapping: Q 4 is stored as 0.2.
    void SetResonance(float inQ) { mModel.SetValue(mModel.FindId("Res"), inQ / 20.0f, true); }
};

TEST_F(FilterScreenTest, ResponsesAtKnownPoints)
{
    struct Case
    {
        const char* mMode;
        float mQ;
        float mRatio;
        float mDb;
    };
    // At the cutoff a Q of 0.7071 gives 20 log10(0.7071) = -3.01 dB for a 12 dB section, and the
    // steeper low-passes add the same again per section: -6.02, then -9.03. The band-pass peaks at
    // the square root of Q, so Q 4 gives a gain of 2, or 6.02 dB. A decade into the stop band, a
    // 12 dB slope has fallen by 40 dB.
    const std::vector<Case> cases{
        {"eLP12", 0.7071f, 1.0f, -3.01f},  {"eLP24", 0.7071f, 1.0f, -6.02f}, {"eLP36", 0.7071f, 1.0f, -9.03f},
        {"eHP12", 0.7071f, 1.0f, -3.01f},  {"eBP12", 4.0f, 1.0f, 6.02f},     {"eBP24", 4.0f, 1.0f, 12.04f},
        {"eLP6", 1.0f, 1.0f, -3.01f},      {"eHP6", 1.0f, 1.0f, -3.01f},     {"eLP12", 0.7071f, 0.01f, 0.0f},
        {"eLP12", 0.7071f, 10.0f, -40.0f}, {"eHP12", 0.7071f, 0.1f, -40.0f},
    };
    for (const Case& c : cases)
    {
        MultiModeBiquadScreen& screen = Screen(std::string(R"(with-q="1" mode=")") + c.mMode + "\"");
        // 20 + 0.05 * 19980 = 1019 Hz, so the ratio 0.01 asks for about 10 Hz, which is below the
        // axis minimum. The response is computed there all the same.
        mModel.SetValue(mModel.FindId("Cut"), 0.05f, true);
        SetResonance(c.mQ);
        // Checks the resonance mapping by itself, so a wrong Q is not mistaken for a wrong curve.
        EXPECT_NEAR(screen.GetResonance(), c.mQ, 1e-5);
        EXPECT_NEAR(At(screen, c.mRatio), c.mDb, 0.01f) << c.mMode << " x " << c.mRatio;
    }
    // "eLP24" is "eLP12" doubled everywhere.
    MultiModeBiquadScreen& screen = Screen(R"(with-q="1" mode="eLP12")");
    // Q 2 and the ratio 1.7 are away from the table's points, so a doubling that held only at the
    // cutoff would not pass.
    SetResonance(2.0f);
    const float twelve = At(screen, 1.7f);
    // Changes the mode on the same screen, which keeps the cutoff and resonance equal for both
    // readings.
    screen.SetModeByName("eLP24");
    EXPECT_NEAR(At(screen, 1.7f), 2.0f * twelve, 1e-4);

    // The all-pass draws a phase: from 0 towards -pi below the cutoff.
    screen.SetModeByName("eAllPass12");
    EXPECT_NEAR(At(screen, 0.001f), 0.0f, 0.01f);
    EXPECT_LT(At(screen, 0.99f), -2.5f);
    // Far above the cutoff a second-order all-pass has turned by a full -2 pi, which reads as 0
    // once wrapped. The previous sample stops at 0.99 because the wrapped phase changes sign
    // around the cutoff itself.
    EXPECT_NEAR(At(screen, 1000.0f), 0.0f, 0.01f);
}

TEST_F(FilterScreenTest, ModesErrorsAndGrid)
{
    EXPECT_FALSE(Build(R"(<filterscreen_multimode title="F" x="0" y="0" w="100" h="60" mode="eFoo"/>)"));
    EXPECT_NE(Error().find("Unknown filter mode eFoo"), std::string::npos) << Error();
    // "Cut" is a registered parameter, so what fails here is the role title "Drive".
    EXPECT_FALSE(Build(R"(<filterscreen_multimode title="F" x="0" y="0" w="100" h="60">
                          <multiple_params param="Cut" title="Drive"/></filterscreen_multimode>)"));
    EXPECT_NE(Error().find("unsupported parameter"), std::string::npos) << Error();

    // Two grid points per pixel from the axis minimum to just below its maximum.
    MultiModeBiquadScreen& screen = Screen(R"(mode="eHP24")");
    EXPECT_EQ(screen.GetFamily(), 1);
    EXPECT_EQ(screen.GetSlope(), 1);
    const auto& grid = screen.GetFrequencyGrid();
    // 100 px times two points. This is an ASSERT because front() and back() below need a grid that
    // is not empty.
    ASSERT_EQ(grid.size(), 200u);
    EXPECT_NEAR(grid.front(), 20.0f, 1e-3);
    // Point i lies at 20 * 1000^(i / 200), evenly spaced on a log axis. The last index is 199,
    // which gives about 19321 Hz rather than 20000.
    EXPECT_NEAR(grid.back(), std::pow(20000.0f, 199.0f / 200.0f) * std::pow(20.0f, 1.0f / 200.0f), 1.0f);

    // The slot sets the mode only in slot mode; then the Type role does nothing.
    sctest::CallSlot<void(const std::string&)>(screen, "SetMode", "eLP12");
    // 6 is the number of "eHP24", set by the attribute, so the slot call changed nothing. The
    // slotted screen below reaches the same number through the slot.
    EXPECT_EQ(screen.GetMode(), 6);
    MultiModeBiquadScreen& slotted = Screen(R"(slotModeOnly="1")");
    sctest::CallSlot<void(const std::string&)>(slotted, "SetMode", "eHP24");
    EXPECT_EQ(slotted.GetMode(), 6);
    EXPECT_TRUE(slotted.IsCurveDirty());
}

TEST_F(FilterScreenTest, DragsPassADeadZoneThenStepByPixel)
{
    MultiModeBiquadScreen& screen = Screen("");
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    screen.mouseDown(MouseEventAt(screen, 50, 30, left, 50, 30));
    screen.mouseDrag(MouseEventAt(screen, 60, 30, left, 50, 30));
    // 14 px left and 5 px down is a distance of about 14.9 px, just inside the zone.
    screen.mouseDrag(MouseEventAt(screen, 36, 35, left, 50, 30));
    EXPECT_FLOAT_EQ(Value("CutC"), 0.5f) << "nothing within 15 px";
    EXPECT_FLOAT_EQ(Value("ResC"), 0.5f);
    screen.mouseDrag(MouseEventAt(screen, 34, 35, left, 50, 30)); // past the dead zone: the anchor moves here
    // Steps count from the new anchor at x 34, so this is +10 px; counted from the press at x 50
    // it would be -6. A full parameter range takes 750 px.
    screen.mouseDrag(MouseEventAt(screen, 44, 35, left, 50, 30));
    EXPECT_NEAR(Value("CutC"), 0.5f + 10.0f / 750.0f, 1e-5);
    // Upwards by more than the horizontal move + 2: the resonance.
    screen.mouseDrag(MouseEventAt(screen, 44, 20, left, 50, 30));
    // The 15 px run from the previous event at y 35 to y 20, not from the press at y 30.
    EXPECT_NEAR(Value("ResC"), 0.5f + 15.0f / 750.0f, 1e-5);
    screen.mouseUp(MouseEventAt(screen, 44, 20, left, 50, 30));
    EXPECT_FLOAT_EQ(screen.GetCutoff(), 20.0f) << "the _Cont roles never move the curve";
}

} // namespace

// -- The lo-fi screen ----------------------------------------------------------------------------------

namespace
{
// Fixture for the lo-fi screen: two stream parameters for audio in and out, a rate mapped to
// 0..48000 Hz, and the remaining roles left at 0.5.
class LoFiScreenTest : public WidgetBuildTest
{
protected:
    LoFiScreenTest()
    {
        for (const char* stream : {"In", "Out"})
        {
            const int id = mModel.Add({stream, stream, {}, 0.0f, 0.0f});
            mModel.SetDataSize(id, 8);
            mModel.SetStream(id);
        }
        const int freq = mModel.Add({"Rate", "Rate", {}, 0.0f, 0.0f});
        mModel.SetMapping(
            freq, Vorlake::MappingTools::ParamMapping(0.0f, 48000.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
        for (const char* name : {"RateC", "Jitter", "PreOn", "PreFreq", "PostOn", "PostFreq"})
            mModel.Add({name, name, {}, 0.5f, 0.5f});
    }
    // Leaves out only the audio-input role when asked to, so the failed build can be blamed on
    // that role alone.
    std::string Node(bool inWithInput)
    {
        std::string params;
        if (inWithInput)
            params += R"(<multiple_params param="In" title="audio-input"/>)";
        const std::vector<std::pair<const char*, const char*>> roles{
            {"Out", "audio-output"},      {"Rate", "freq"},
            {"RateC", "freq-cont"},       {"Jitter", "jitter"},
            {"PreOn", "pre-filter-on"},   {"PreFreq", "pre-filter-freq"},
            {"PostOn", "post-filter-on"}, {"PostFreq", "post-filter-freq"}};
        for (const auto& [param, role] : roles)
            params += std::string("<multiple_params param=\"") + param + "\" title=\"" + role + "\"/>";
        return R"(<filterscreen_lofi title="L" x="0" y="0" w="200" h="100" min-frequency="20"
                  max-frequency="20000" window-size-samples="4096">)" +
               params + "</filterscreen_lofi>";
    }
};

TEST_F(LoFiScreenTest, RolesNyquistAndFilterCurves)
{
    EXPECT_FALSE(Build(Node(false)));
    EXPECT_NE(Error().find("audio-input param not defined"), std::string::npos) << Error();

    ASSERT_TRUE(Build(Node(true))) << Error();
    auto& screen = Get<LoFiFilterScreen>("L");
    screen.GetAnalysis().SetSampleRate(48000.0f); // no published stream: the rate by hand
    // A rate of 8000 Hz puts the Nyquist frequency at 4000 Hz, the corner used by the curve checks
    // below.
    mModel.SetValue(mModel.FindId("Rate"), 8000.0f / 48000.0f, true);
    EXPECT_NEAR(screen.GetNyquist(), 4000.0f, 0.1f);
    mModel.SetValue(mModel.FindId("PreOn"), 1.0f, true);
    EXPECT_TRUE(screen.IsPreFilterOn());
    EXPECT_NEAR(screen.GetPreOffset(), 0.0f, 1e-6) << "the middle of the range: at the Nyquist frequency";

    // At the corner the gain is a half: 0.9 H (1 - 1.6666667 log10 2) = 0.448 H.
    const GLDraw::Polyline curve = screen.FilterCurve(0.0f);
    const auto& edges = screen.GetAnalysis().GetPointEdges();
    ASSERT_EQ(curve.size(), edges.size());
    // The edges need not include 4000 Hz exactly, so the nearest one is taken; the 2 px tolerance
    // below covers the difference.
    const auto corner = std::min_element(edges.begin(), edges.end(), [](float inA, float inB) {
        return std::abs(inA - 4000.0f) < std::abs(inB - 4000.0f);
    });
    const float y = curve[static_cast<std::size_t>(corner - edges.begin())].y;
    EXPECT_NEAR(y, 0.9f * 100.0f * (1.0f - 1.6666667f * std::log10(2.0f)), 2.0f);
    // Four octaves up (64 kHz) is clamped to the axis maximum: the curve stays flat at 0.9 H lower down.
    EXPECT_NEAR(screen.FilterCurve(4.0f).front().y, 90.0f, 0.01f);

    sctest::CallSlot<void(const std::string&)>(screen, "SetDisplayMode", "pre-filter");
    EXPECT_EQ(screen.GetDisplayMode(), 1);
    sctest::CallSlot<void(const std::string&)>(screen, "SetDisplayMode", "bogus");
    // An unknown name keeps the mode set before it.
    EXPECT_EQ(screen.GetDisplayMode(), 1);

    // Drags: the dead zone, then the rate's drag target horizontally.
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    screen.mouseDown(MouseEventAt(screen, 100, 50, left, 100, 50));
    screen.mouseDrag(MouseEventAt(screen, 112, 50, left, 100, 50));
    EXPECT_FLOAT_EQ(Value("RateC"), 0.5f);
    // 20 px from the press leaves the dead zone. This event only moves the anchor to x 120, so the
    // next one counts 30 px, not 50, and the value ends at 0.54.
    screen.mouseDrag(MouseEventAt(screen, 120, 50, left, 100, 50));
    screen.mouseDrag(MouseEventAt(screen, 150, 50, left, 100, 50));
    EXPECT_NEAR(Value("RateC"), 0.5f + 30.0f / 750.0f, 1e-5);
    screen.mouseUp(MouseEventAt(screen, 150, 50, left, 100, 50));
}

} // namespace
