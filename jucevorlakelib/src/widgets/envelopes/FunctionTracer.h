// The curve tracer shared by the OpenGL envelope and function displays: the
// uniforms of the shader "common/FunctionTracer" and the drawing of a
// polyline through it. Runs on the OpenGL thread with the context current.
#pragma once

#include "graphics/GLDraw.h"

#include <cstdint>
#include <functional>

namespace Vorlake::JuceVorlakeLib
{
class RenderContext;
}

namespace Vorlake::JuceVorlakeLib::Envelopes
{

struct TracerUniforms
{
    float mTime = 0.0f;
    int mLooped = 0;
    float mThickness = 1.0f;
    float mGlowSize = 0.0f;
    int mFillUnderCurve = 1;
    int mAlphaFill = 1;
    int mBipolar = 0;
    juce::Colour mColour;
    int mCurveFeedback = 0;
    int mFillFeedback = 0;
    float mFeedbackWidth = 1.0f;
    float mFeedbackX0 = 0.0f;
    float mFeedbackX1 = 0.0f;
    juce::Colour mFeedbackColour;
    int mFeedbackType = 0;
    int mStereo = 0;
    float mMarginBottom = 1.0f;
};

void SetTracerUniforms(juce::OpenGLShaderProgram& ioProgram, const TracerUniforms& inUniforms);

// Draws the polyline with the named program, its uniforms set by
// inSetUniforms, then selects the default program again. False when the
// program is not available (nothing is drawn then). The first inCount points
// are the polyline (all of them when inCount is negative): a buffer may hold
// more after them.
bool DrawPolylineWithProgram(RenderContext& ioContext, const char* inProgram, const GLDraw::Polyline& inPoints,
                             float inMargin, juce::Point<float> inSize,
                             const std::function<void(juce::OpenGLShaderProgram&)>& inSetUniforms, int inCount = -1);

// The same with the tracer program and its uniforms.
bool DrawTracer(RenderContext& ioContext, const GLDraw::Polyline& inPoints, float inMargin, juce::Point<float> inSize,
                const TracerUniforms& inUniforms);

// Seconds of animation: each frame adds the monotonic time since the previous
// one, the first the clock's whole reading (the time is the clock's own).
class TracerClock
{
public:
    float Advance();

private:
    std::int64_t mLastNanoseconds = 0;
    float mSeconds = 0.0f;
};

} // namespace Vorlake::JuceVorlakeLib::Envelopes
