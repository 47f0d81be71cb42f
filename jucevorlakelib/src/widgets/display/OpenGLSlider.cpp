/*
 * Draws a slider's knob face in the OpenGL frame while the slider stays an ordinary parameter
 * widget. TakeFace copies the value, the MIDI-learn state and the size into atomics, after a model
 * update and before a paint. RenderOpenGLContent loads them again, sets the projection and passes
 * them to DrawFace. DrawFace works from its arguments alone, so it needs a current context but no
 * slider object.
 */
#include "widgets/display/OpenGLSlider.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/GLDraw.h"
#include "widgets/sliders/SliderReading.h"

#include <juce_opengl/juce_opengl.h>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
} // namespace

OpenGLSlider::OpenGLSlider(const std::string& inName, const SSliderAttribute& inAttributes,
                           IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                           juce::Colour inDiscColour, bool inBipolar)
    : Slider(inName, inAttributes, inGenerator, inParamIds), mDiscColour(inDiscColour), mBipolar(inBipolar)
{
    // Set in the constructor rather than in Create, so a slider built directly is marked as well.
    SetOpenGLRendered(true);
}

std::unique_ptr<SmartComponent> OpenGLSlider::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const SSliderAttribute attributes = InitFromXml(inNode, shared);
    const SliderReading::Reader r(inNode, shared);
    // Without a disc_color on the node or its style, the disc colour stays fully transparent
    // black.
    juce::Colour disc(0x00000000u);
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("disc_color", &inNode, shared.GetStyleNode(inNode)))
        disc = AColour::ColourFromAttribute(colour, shared);
    const bool bipolar = r.Double("bipolar", 0.0) != 0.0;
    // Made on its main parameter; a parameter list on the node then replaces
    // that binding whole. Its first face comes after the children are loaded
    // (Slider::UpdateAfterChildrenLoading), from the binding that stands then.
    auto slider = std::make_unique<OpenGLSlider>(inName, attributes, &ioBuilder, std::vector<int>{record.mParamId},
                                                 disc, bipolar);
    BindParameterWidget(inNode, inName, shared, record, *slider, *slider, true);
    return slider;
}

// Without a shown controller the value is 0, which puts the pointer at its minimum angle. The
// value is quantised first, so a stepped parameter shows its steps. The initial overlay has alpha
// 0, which DrawFace takes as no tint.
void OpenGLSlider::TakeFace()
{
    float value = 0.0f;
    if (IBoundParameterController* shown = GetShownController())
        value = QuantizeValue(shown->GetNormalizedValue());
    mValue = value;
    juce::uint32 overlay = 0x00FFFFFFu;
    bool frame = false;
    if (MidiAssignable* assignable = GetMidiAssignable())
    {
        overlay = assignable->GetAssignOverlayColour().getARGB();
        // In MIDI assign mode every knob the overlay tints is framed, not only
        // the learn target: the frame tells which knobs can take a controller.
        frame = assignable->mMidiAssignModeOn && juce::Colour(overlay).getAlpha() != 0;
    }
    mOverlay = overlay;
    mFrame = frame;
    mWidth = getWidth();
    mHeight = getHeight();
}

OpenGLSlider::Face OpenGLSlider::GetFace() const
{
    return Face{mValue.load(), mOverlay.load(), mFrame.load()};
}

void OpenGLSlider::UpdateViewFromModel(int inParamId)
{
    // TakeFace has to run before the redraw requests: a frame triggered earlier could still draw
    // the previous value.
    Slider::UpdateViewFromModel(inParamId);
    TakeFace();
    repaint();
    TriggerOpenGLRepaint();
}

void OpenGLSlider::PrepareForPaint()
{
    Slider::PrepareForPaint();
    // Picks up a new size or MIDI-learn colour that came without a parameter update.
    TakeFace();
}

void OpenGLSlider::PaintContent(juce::Graphics& ioGraphics)
{
    // The face is the OpenGL frame's; software painting adds only the look.
    // The slider's own software face (its bar and learn tint) would be drawn
    // a second time, in the software layer, over or under the frame: two
    // faces at once, out of step while the value moves.
    SmartComponent::PaintContent(ioGraphics);
}

void OpenGLSlider::RenderOpenGLContent()
{
    using namespace juce::gl;
    // The size is read from the atomics too, because the message thread may be laying the slider
    // out during this frame.
    const auto width = static_cast<float>(mWidth.load());
    const auto height = static_cast<float>(mHeight.load());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -10, 10);
    DrawFace(GetFace(), width, height, mDiscColour, mBipolar);
}

void OpenGLSlider::DrawFace(const Face& inFace, float inWidth, float inHeight, juce::Colour inDisc, bool inBipolar)
{
    using namespace juce::gl;
    const float v = inFace.mValue;
    const float w = inWidth;
    // The value sweeps 300 degrees, starting at 120: 0 gives 2/3 pi, 0.5 gives 3/2 pi and 1 gives
    // 7/3 pi, which is 60 degrees one turn on.
    const float a = v * 5.2359877f + 2.0943952f;
    juce::Colour dark(0xFF252525u);
    juce::Colour light(0xFF373737u);
    juce::Colour disc = inDisc;
    const juce::Colour overlay(inFace.mOverlay);
    if (overlay.getAlpha() != 0)
    {
        const juce::Colour opaque = overlay.withAlpha(1.0f);
        dark = dark.interpolatedWith(opaque, 0.5f);
        light = light.interpolatedWith(opaque, 0.5f);
        disc = disc.interpolatedWith(opaque, 0.5f);
    }
    // Every radius and position scales with the width alone; the height only places the frame at
    // the end.
    const GLDraw::Point c(0.5f * w, 0.53515625f * w);
    const float r1 = 0.1953125f * w;
    const float r2 = 0.3671875f * w;
    const float r3 = 0.29296875f * w;
    const float r4 = 0.3203125f * w;
    const float r5 = 0.25390625f * w;
    const float dot = 0.03125f * w;
    GLDraw::DrawArcBand(40, c, r1, dark, r2, dark, 0.0f, kTwoPi);
    // The lighter arc covers the 60 degrees that the value sweep leaves free.
    GLDraw::DrawArcBand(40, c, r1, light, r2, light, kPi / 3.0f, 2.0f * kPi / 3.0f);
    GLDraw::DrawArcBand(15, {0.24609375f * w, 0.91796875f * w}, dot, disc, 0.0f, disc, 0.0f, kTwoPi);
    GLDraw::DrawArcBand(15, {0.75390625f * w, 0.91796875f * w}, dot, disc, 0.0f, disc, 0.0f, kTwoPi);
    const juce::Colour dim = disc.interpolatedWith(dark, 0.7f);
    const auto band = [&](float inFrom, float inTo) {
        GLDraw::DrawArcBand(40, c, r3, dark, r4, dim, inFrom, inTo);
        GLDraw::DrawArcBand(40, c, r4, disc, r2, disc, inFrom, inTo);
    };
    // A bipolar band joins the pointer to the centre angle, always from the smaller angle to the
    // larger: 0.25 runs from 195 to 270 degrees, 0.75 from 270 to 345. At exactly 0.5 there is no
    // band, just the wedge.
    if (inBipolar)
    {
        if (v < 0.5f)
            band(a, 1.5f * kPi);
        else if (v > 0.5f)
            band(1.5f * kPi, a);
        GLDraw::DrawArcBand(15, {0.5f * w, 0.0390625f * w}, dot, disc, 0.0f, disc, 0.0f, kTwoPi);
    }
    else
        band(2.0f * kPi / 3.0f, a);
    // The wedge is always 0.04 pi wide but shifts with the value: at 0 it starts at the angle, at
    // 0.5 it is centred on it, at 1 it ends there. So it never sticks out past either end of the
    // sweep.
    GLDraw::DrawArcBand(2, c, r5, disc, r2, disc, a - v * 0.12566371f, a + (1.0f - v) * 0.12566371f);
    if (inFace.mFrame)
    {
        glLineWidth(4.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINE_LOOP);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(0.0f, inHeight);
        glVertex2f(w, inHeight);
        glVertex2f(w, 0.0f);
        glEnd();
        // The line width is context state and would otherwise carry over into later drawing.
        glLineWidth(1.0f);
    }
}

void RegisterOpenGLSliderWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "opengl_knob", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return OpenGLSlider::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
