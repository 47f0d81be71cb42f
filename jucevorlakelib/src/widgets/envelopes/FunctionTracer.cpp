/*
 * Draws a polyline through a named OpenGL shader program and keeps the running time of an
 * animation. DrawTracer wraps its uniforms in a callback and passes it to DrawPolylineWithProgram,
 * which loads the program, draws if that worked and selects the default program in either case.
 * TracerClock has no link to the drawing: its seconds reach the shader only when a caller copies
 * them into the uniforms.
 */
#include "widgets/envelopes/FunctionTracer.h"

#include "graphics/RenderContext.h"

#include <chrono>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

namespace
{
void SetColour(juce::OpenGLShaderProgram& ioProgram, const char* inName, juce::Colour inColour)
{
    // The four floats of this overload fill a vec4 in the order red, green, blue, alpha, each from
    // 0 to 1.
    ioProgram.setUniform(inName, inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(),
                         inColour.getFloatAlpha());
}
} // namespace

void SetTracerUniforms(juce::OpenGLShaderProgram& ioProgram, const TracerUniforms& inUniforms)
{
    ioProgram.setUniform("time", inUniforms.mTime);
    // The casts select the integer overload of setUniform. OpenGL rejects a float written to a
    // uniform declared as int, so the type passed here has to match the shader's.
    ioProgram.setUniform("looped", static_cast<GLint>(inUniforms.mLooped));
    ioProgram.setUniform("thickness", inUniforms.mThickness);
    ioProgram.setUniform("glow_size", inUniforms.mGlowSize);
    ioProgram.setUniform("fill_under_curve", static_cast<GLint>(inUniforms.mFillUnderCurve));
    ioProgram.setUniform("alpha_fill", static_cast<GLint>(inUniforms.mAlphaFill));
    ioProgram.setUniform("bipolar", static_cast<GLint>(inUniforms.mBipolar));
    SetColour(ioProgram, "color", inUniforms.mColour);
    ioProgram.setUniform("curve_feedback", static_cast<GLint>(inUniforms.mCurveFeedback));
    ioProgram.setUniform("fill_feedback", static_cast<GLint>(inUniforms.mFillFeedback));
    ioProgram.setUniform("feedback_width", inUniforms.mFeedbackWidth);
    ioProgram.setUniform("feedback_x0", inUniforms.mFeedbackX0);
    ioProgram.setUniform("feedback_x1", inUniforms.mFeedbackX1);
    SetColour(ioProgram, "feedback_color", inUniforms.mFeedbackColour);
    ioProgram.setUniform("feedback_type", static_cast<GLint>(inUniforms.mFeedbackType));
    ioProgram.setUniform("stereo", static_cast<GLint>(inUniforms.mStereo));
    ioProgram.setUniform("margin_bottom", inUniforms.mMarginBottom);
}

bool DrawPolylineWithProgram(RenderContext& ioContext, const char* inProgram, const GLDraw::Polyline& inPoints,
                             float inMargin, juce::Point<float> inSize,
                             const std::function<void(juce::OpenGLShaderProgram&)>& inSetUniforms, int inCount)
{
    // The current program is asked for only after a successful load, so one left selected by
    // earlier drawing is not taken for the requested one.
    juce::OpenGLShaderProgram* program =
        ioContext.LoadShaderProgram(inProgram) ? ioContext.GetCurrentProgram() : nullptr;
    // With 1000 points in the buffer, a count of 300 draws the first 300 and -1 draws 1000. The
    // count is passed on as given, so the caller keeps it within the buffer.
    const int count = inCount < 0 ? static_cast<int>(inPoints.size()) : inCount;
    if (program != nullptr)
        GLDraw::DrawPolyline(inPoints, count, inMargin, inSize, inSetUniforms, *program);
    // What is drawn after the curve (a lasso, dots) takes the default program,
    // loaded also when the curve's own could not be.
    ioContext.LoadShaderProgram("common/Default");
    return program != nullptr;
}

bool DrawTracer(RenderContext& ioContext, const GLDraw::Polyline& inPoints, float inMargin, juce::Point<float> inSize,
                const TracerUniforms& inUniforms)
{
    // The callback holds a reference to inUniforms, so it is valid only during this call and must
    // not be stored.
    return DrawPolylineWithProgram(
        ioContext, "common/FunctionTracer", inPoints, inMargin, inSize,
        [&inUniforms](juce::OpenGLShaderProgram& ioProgram) { SetTracerUniforms(ioProgram, inUniforms); });
}

// The integer division drops the part below a microsecond before the conversion to float:
// 16,666,700 ns becomes 16,666 µs and adds about 0.016666 s.
float TracerClock::Advance()
{
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // The first frame adds the clock's whole reading: the time is the
    // clock's own, in seconds.
    mSeconds += static_cast<float>((now - mLastNanoseconds) / 1000) * 0.000001f;
    mLastNanoseconds = now;
    return mSeconds;
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
