// The OpenGL knob rendered through a real context and probed: the value band
// at the extremes, the bipolar centre, the pointer and the MIDI-learn frame.
#include "EnvelopeTestSupport.h"
#include "GLHarness.h"

#include "widgets/display/OpenGLSlider.h"

#include <gtest/gtest.h>

using Vorlake::JuceVorlakeLib::OpenGLSlider;

namespace
{
using namespace envtest;

// Points of a 64 x 64 knob, in image coordinates (top row first).
constexpr int kLeftOfBand[] = {10, 29}; // the outer band at 180 degrees
constexpr int kCentreDot[] = {32, 61};  // the bipolar centre dot
constexpr int kMinPointer[] = {21, 12}; // the pointer at the minimum

bool IsRed(juce::Colour inColour)
{
    return inColour.getRed() > 200 && inColour.getGreen() < 60 && inColour.getBlue() < 60;
}
bool IsDark(juce::Colour inColour)
{
    return inColour.getRed() < 0x40 && std::abs(inColour.getRed() - inColour.getGreen()) < 8;
}

class OpenGLKnobTest : public envtest::EnvelopeTest
{
protected:
    OpenGLSlider& BuildKnob(const std::string& inAttributes, float inValue)
    {
        Add("Cutoff", 0, inValue);
        EXPECT_TRUE(
            Build(R"(<opengl_knob title="Knob" x="0" y="0" w="64" h="64" param="Cutoff" )" + inAttributes + "/>"))
            << Error();
        OpenGLSlider& knob = Get<OpenGLSlider>("Knob");
        knob.SetRenderContext(&mGL.Context());
        return knob;
    }
    // The knob's MIDI-learn state, made assignable.
    static Vorlake::JuceVorlakeLib::DeclarativeUI::MidiAssignable* Assignable(OpenGLSlider& ioKnob)
    {
        ioKnob.InitMidiAssignables(nullptr, &ioKnob);
        auto* assignable = ioKnob.GetMidiAssignable();
        if (assignable != nullptr)
            assignable->mAssignable = true;
        return assignable;
    }
    juce::Colour At(const juce::Image& inImage, const int (&inPoint)[2])
    {
        return inImage.getPixelAt(inPoint[0], inPoint[1]);
    }

    envtest::GLHarness mGL;
};

TEST_F(OpenGLKnobTest, UnipolarBandRunsFromTheMinimumAngle)
{
    OpenGLSlider& knob = BuildKnob(R"(disc_color="FFFF0000")", 0.0f);
    EXPECT_TRUE(knob.IsOpenGLRendered());
    const juce::Image atMin = mGL.Render(knob, juce::Colours::white, "opengl_knob_min");
    EXPECT_TRUE(IsDark(At(atMin, kLeftOfBand))) << At(atMin, kLeftOfBand).toDisplayString(true);
    EXPECT_TRUE(IsRed(At(atMin, kMinPointer))) << At(atMin, kMinPointer).toDisplayString(true);
    EXPECT_EQ(At(atMin, kCentreDot), juce::Colours::white);

    Set("Cutoff", 1.0f);
    const juce::Image atMax = mGL.Render(knob, juce::Colours::white, "opengl_knob_max");
    EXPECT_TRUE(IsRed(At(atMax, kLeftOfBand))) << At(atMax, kLeftOfBand).toDisplayString(true);
}

TEST_F(OpenGLKnobTest, BipolarCentreShowsOnlyTheDot)
{
    OpenGLSlider& knob = BuildKnob(R"(disc_color="FFFF0000" bipolar="2-1")", 0.5f);
    EXPECT_TRUE(knob.IsBipolar());
    const juce::Image centre = mGL.Render(knob, juce::Colours::white, "opengl_knob_bipolar");
    EXPECT_TRUE(IsDark(At(centre, kLeftOfBand)));
    EXPECT_TRUE(IsRed(At(centre, kCentreDot))) << At(centre, kCentreDot).toDisplayString(true);
    Set("Cutoff", 0.0f);
    const juce::Image low = mGL.Render(knob, juce::Colours::white, "opengl_knob_bipolar_low");
    EXPECT_TRUE(IsRed(At(low, kLeftOfBand)));
}

TEST_F(OpenGLKnobTest, WithoutDiscColourTheBandIsInvisibleAndLearnFramesIt)
{
    OpenGLSlider& knob = BuildKnob("", 1.0f);
    const juce::Image plain = mGL.Render(knob, juce::Colours::white, "opengl_knob_no_disc");
    // The transparent band leaves the dark ring under it.
    EXPECT_TRUE(IsDark(At(plain, kLeftOfBand)));
    EXPECT_EQ(plain.getPixelAt(0, 32), juce::Colours::white);

    knob.InitMidiAssignables(nullptr, &knob);
    knob.GetMidiAssignable()->SetLearning(true);
    knob.GetMidiAssignable()->mIsMidiLearnTarget = true;
    knob.PrepareForPaint();
    const juce::Image learning = mGL.Render(knob, juce::Colours::white, "opengl_knob_learning");
    EXPECT_EQ(learning.getPixelAt(0, 32), juce::Colours::black);
    // The ring is pulled halfway toward the opaque overlay colour.
    const juce::Colour ring = At(learning, kLeftOfBand);
    EXPECT_GT(ring.getRed(), 0x80) << ring.toDisplayString(true);
}

// A knob is made on its "param"; a parameter list on the node replaces that
// binding whole, so it shows and edits the list's first, not "param".
TEST_F(OpenGLKnobTest, NodesListReplacesTheParamBinding)
{
    Add("Cutoff", 0, 1.0f);
    const int other = Add("Other", 0, 0.0f);
    ASSERT_TRUE(Build(R"(<opengl_knob title="Knob" x="0" y="0" w="64" h="64" param="Cutoff" disc_color="FFFF0000">
                             <multiple_params param="Other"/></opengl_knob>)"))
        << Error();
    OpenGLSlider& knob = Get<OpenGLSlider>("Knob");
    knob.SetRenderContext(&mGL.Context());
    std::vector<int> bound;
    for (const auto& entry : knob.GetEntries())
        bound.push_back(entry.mParamId);
    EXPECT_EQ(bound, (std::vector<int>{other}));
    // Other at its minimum: no band past 180 degrees, as Cutoff's maximum would draw.
    const juce::Image image = mGL.Render(knob, juce::Colours::white, "opengl_knob_param_and_list");
    EXPECT_TRUE(IsDark(At(image, kLeftOfBand))) << At(image, kLeftOfBand).toDisplayString(true);
}

// In MIDI assign mode every tinted knob is framed, not only the learn target;
// out of the mode (a macro mode tints too) no frame is drawn.
TEST_F(OpenGLKnobTest, AssignModeFramesEveryTintedKnob)
{
    OpenGLSlider& knob = BuildKnob(R"(disc_color="FFFF0000")", 0.5f);
    auto* assignable = Assignable(knob);
    ASSERT_NE(assignable, nullptr);
    const struct
    {
        bool mAssignMode, mMacroMode;
        bool mFramed;
    } cases[] = {{true, false, true}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "assign " << c.mAssignMode << " macro " << c.mMacroMode);
        assignable->SetLearning(c.mAssignMode);
        assignable->mMacroAssignable = c.mMacroMode;
        assignable->mMacroModeA = c.mMacroMode;
        knob.PrepareForPaint();
        const std::string png = c.mAssignMode ? "opengl_knob_assign_mode"
                                              : (c.mMacroMode ? "opengl_knob_macro_mode" : "opengl_knob_no_mode");
        const juce::Image image = mGL.Render(knob, juce::Colours::white, png);
        EXPECT_EQ(image.getPixelAt(0, 32) == juce::Colours::black, c.mFramed)
            << image.getPixelAt(0, 32).toDisplayString(true);
    }
}
// The assign mode switched as the editor switches it (no hand-made
// snapshot): the repaint it asks for paints the knob, and the next OpenGL
// frame shows the frame; out of the mode again, none. The
// software layer over the face stays clear: the slider's own bar and learn
// tint there would be a second face over the OpenGL one.
TEST_F(OpenGLKnobTest, TheAssignModeReachesTheFrameThroughTheRepaint)
{
    OpenGLSlider& knob = BuildKnob(R"(disc_color="FFFF0000")", 0.5f);
    auto* assignable = Assignable(knob);
    ASSERT_NE(assignable, nullptr);
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on ? "assign mode on" : "assign mode off");
        assignable->SetLearning(on);
        juce::Image software(juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        {
            juce::Graphics g(software);
            knob.paintEntireComponent(g, false);
        }
        for (const auto& point : {kLeftOfBand, kCentreDot, kMinPointer})
            EXPECT_EQ(software.getPixelAt(point[0], point[1]).getAlpha(), 0) << "no software face over the knob";
        const juce::Image image =
            mGL.Render(knob, juce::Colours::white, on ? "opengl_knob_mode_on" : "opengl_knob_mode_off");
        EXPECT_EQ(image.getPixelAt(0, 32) == juce::Colours::black, on) << image.getPixelAt(0, 32).toDisplayString(true);
    }
}
} // namespace
