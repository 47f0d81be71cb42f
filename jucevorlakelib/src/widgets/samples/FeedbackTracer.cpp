/*
 * Draws a scrolling trace of the sample blocks a parameter delivers, over a static grid. Blocks
 * are turned into floats, then AppendSamples cuts the oldest part of the history and merges the
 * new samples into mPoints, a list of straight pieces, each stored as a length in samples and the
 * value at its end. The grid goes through juce::Graphics in PaintContent, while the curve is built
 * from mPoints and drawn by RenderOpenGLContent. mLock guards the history and settings the two
 * sides share, and the renderer copies them under it before drawing. Both sides must use the same
 * margin and value mapping, or the curve would drift off its graduation lines.
 */
#include "widgets/samples/FeedbackTracer.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/RenderContext.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/envelopes/FunctionTracer.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
std::int64_t NowNanoseconds()
{
    // The steady clock cannot go backwards, so the time between two frames is never negative.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsUnset(juce::Colour inColour)
{
    return inColour.getARGB() == SmartComponent::kUnsetColour;
}
} // namespace

FeedbackTracer::FeedbackTracer(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), mStartTime(NowNanoseconds())
{
    SetOpenGLRendered(true);
    std::random_device device;
    // An offset from 0.00 to 0.99 seconds added to the shader's time, so that tracers created
    // together do not normally run on the same time value.
    mTimePhase = static_cast<float>(std::uniform_int_distribution<int>(0, 99)(device)) * 0.01f;
    RegisterSlot<void(const std::string&)>("SetFeedbackColor", [this](const std::string& inText) {
        {
            const std::lock_guard guard(mLock);
            mFeedbackColour = ColourFromHexText(inText);
        }
        TriggerOpenGLRepaint();
    });
    RegisterSlot<void(int)>("SetBipolar", [this](int inValue) {
        const std::lock_guard guard(mLock);
        mBipolar = inValue != 0;
        repaint();
        TriggerOpenGLRepaint();
    });
    // The mirror of "SetBipolar" on the same flag: 0 here turns bipolar on.
    RegisterSlot<void(int)>("SetUnipolar", [this](int inValue) {
        const std::lock_guard guard(mLock);
        mBipolar = inValue == 0;
        repaint();
        TriggerOpenGLRepaint();
    });
    RegisterSlot<void(int)>("ShowFeedback", [this](int inValue) { ShowFeedback(inValue); });
    // The binding's slots, "SetParamIdForIndex" (the rebind) among them.
    RegisterNamedSlots(*this);
}

std::unique_ptr<SmartComponent> FeedbackTracer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto tracer = std::make_unique<FeedbackTracer>(inName, &ioBuilder, record.mParamId);
    const Envelopes::AttributeReader reader(inNode, shared);
    // The member's initial colour is passed as the fallback, so a missing attribute keeps it.
    tracer->mFeedbackColour = reader.Colour("feedback-color", tracer->mFeedbackColour);
    tracer->mCenterColour = reader.Colour("center-color", tracer->mCenterColour);
    tracer->mGraduationColour = reader.Colour("graduation-color", tracer->mGraduationColour);
    // Falls back to the graduation colour, so this line must stay after the one that reads it.
    tracer->mGridColour = reader.Colour("grid-color", tracer->mGraduationColour);
    tracer->mGlowSize = reader.Float("glow-size", 0.0f);
    tracer->mLineThickness = reader.Float("line-thickness", 1.0f);
    tracer->mThicknessRelative = reader.Bool("line-thickness-relative-to-width", true);
    tracer->mPretty = reader.Bool("pretty", true);
    tracer->mPrettyDoubleGradient = reader.Bool("pretty-double-gradient", false);
    tracer->mBipolar = reader.Bool("bipolar", false);
    tracer->mWithAlpha = reader.Bool("with-alpha", false);
    tracer->mWithAlphaDoubleGradient = reader.Bool("with-alpha-double-gradient", false);
    tracer->mGraduationGradient = reader.Bool("graduation-gradient", false);
    tracer->mPulse = reader.Bool("pulse", false);
    // The grid has at most 254 cells across and 255 down (the line counters
    // are 8-bit): larger counts are clamped, since a count such as 10^9 would
    // make every paint draw that many lines and hang the editor.
    tracer->mVerticalDivisions = std::min<std::uint64_t>(reader.Unsigned("horizontal-grid", 1), 254);
    // The attribute names describe the direction in which cells are counted, the members the lines
    // drawn: "vertical-grid" counts cells downwards, which horizontal lines separate.
    tracer->mHorizontalDivisions = std::min<std::uint64_t>(reader.Unsigned("vertical-grid", 1), 255);
    const std::string type = reader.Text("feedback-data-type", "float");
    if (type == "byte")
        tracer->mDataIsBytes = true;
    else if (type != "float")
        throw CException(::Vorlake::MakeMessage(inName, ": feedback-data-type unknown: ", type),
                         "jucevorlakelib/src/widgets/FeedbackTracer", __LINE__);
    // A size of 0, given or by default, is replaced by the data size of the bound parameter. With
    // no parameter it stays 0, and BuildVertices then returns nothing.
    tracer->mHistorySize = reader.Unsigned("feedback-history-size", 0);
    if (tracer->mHistorySize == 0 && record.mParamId >= 0)
        tracer->mHistorySize = Envelopes::GetParamDataSize(*tracer, record.mParamId);
    // No refresh from the block the parameter holds now: the trace starts
    // empty and grows with the blocks that arrive from here on.
    return tracer;
}

// Turns a relative thickness from pixels into a share of the width: 2 at a width of 200 becomes
// 0.01, which gives 4 pixels once the tracer is 400 wide. It divides the member in place, so a
// second call would shrink the line again.
void FeedbackTracer::UpdateAfterChildrenLoading()
{
    const std::lock_guard guard(mLock);
    // A tracer laid out with no width keeps its thickness: dividing by zero
    // would make every later curve infinitely thick.
    if (mThicknessRelative && getWidth() > 0)
        mLineThickness /= static_cast<float>(getWidth());
}

void FeedbackTracer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const std::lock_guard guard(mLock);
    // The renderer works from these copies taken under the lock instead of asking the component
    // for its size while drawing.
    mFrameWidth = static_cast<float>(getWidth());
    mFrameHeight = static_cast<float>(getHeight());
    mScale = GetRenderScale();
}

float FeedbackTracer::Thickness() const
{
    // A relative thickness is a share of the width, an absolute one is multiplied by the render
    // scale. BuildVertices and RenderOpenGLContent repeat this formula with the copied width and
    // scale, so a change here belongs there too.
    return (mThicknessRelative ? static_cast<float>(getWidth()) : GetRenderScale()) * mLineThickness;
}

void FeedbackTracer::RequestRepaint()
{
    ++mRepaintRequests;
    TriggerOpenGLRepaint();
}

// -- History ----------------------------------------------------------------------------------------

void FeedbackTracer::UpdateViewFromModel(int inParamId)
{
    // A hidden tracer does not even fetch the block; what arrives meanwhile is lost to the trace.
    if (inParamId < 0 || !mShown)
        return;
    const std::vector<std::uint8_t> block = Envelopes::GetParamData(*this, inParamId);
    std::vector<float> samples;
    if (mDataIsBytes)
    {
        // The factor is 1/255, so byte 255 becomes 1.0 and byte 128 about 0.502.
        samples.reserve(block.size());
        for (const std::uint8_t byte : block)
            samples.push_back(static_cast<float>(byte) * 0.003921569f);
    }
    else
    {
        // Only whole floats count: a block of 10 bytes gives two samples and the last two bytes
        // are dropped. Copying with memcpy avoids reading floats through a byte pointer that may
        // not be aligned for them.
        samples.resize(block.size() / sizeof(float));
        if (!samples.empty())
            std::memcpy(samples.data(), block.data(), samples.size() * sizeof(float));
    }
    AppendSamples(samples);
}

// Keeps the trace short by extending the last piece while new samples stay close to its slope. The
// front point is an anchor of length 0 that holds the value at the oldest edge; each later point
// says how many samples lead to its value.
void FeedbackTracer::AppendSamples(const std::vector<float>& inSamples)
{
    if (!mShown || inSamples.empty())
        return;
    float previousConstant = 0.0f;
    {
        const std::lock_guard guard(mLock);
        mHistoryLength += inSamples.size();
        if (mHistoryLength > mHistorySize)
        {
            // The new samples are already counted here: with a size of 100, 95 samples held and 10
            // arriving, the excess is 5 and the length settles at 100. The loop then removes 5
            // samples' worth of pieces from the front.
            float excess = static_cast<float>(mHistoryLength - mHistorySize);
            mHistoryLength = mHistorySize;
            while (excess > 0.0f && !mPoints.empty())
            {
                Point& first = mPoints.front();
                const float g = first.first;
                if (excess <= g)
                {
                    first.first = g - excess;
                    break;
                }
                // The last remaining point is kept as an anchor of length 0, so the new samples
                // still continue from its value.
                if (mPoints.size() == 1)
                {
                    first.first = 0.0f;
                    break;
                }
                Point& second = mPoints[1];
                const float m = second.first;
                const float rest = excess - g;
                if (rest < m)
                {
                    // The cut falls inside the second piece, so the anchor moves along that line
                    // to the cut. Going from 0 to 1 over 4 samples with 1 to remove, the anchor
                    // becomes 1 - 1 * 3 / 4 = 0.25 and the piece keeps 3 samples. Without this the
                    // left end of the curve would jump.
                    const float a = first.second;
                    const float b = second.second;
                    first.second = b - (b - a) * (m - rest) / m;
                    first.first = 0.0f;
                    second.first = m - rest;
                    break;
                }
                mPoints.pop_front();
                // The whole front piece is gone; what is left of the excess is taken from the next
                // one.
                excess = rest;
            }
        }
        float slope = 0.0f;
        // The first sample only sets the anchor here; the loop below starts again from that same
        // sample and adds a point of length 1, so the lengths still sum to the number of samples.
        if (mPoints.empty())
            mPoints.emplace_back(0.0f, inSamples.front());
        else if (mPoints.size() == 1)
            slope = std::numeric_limits<float>::max();
        else
        {
            const Point& last = mPoints.back();
            const Point& before = mPoints[mPoints.size() - 2];
            // A last point of no length has no slope; dividing would make it
            // not a number and every later sample would start a point.
            slope = last.first != 0.0f ? (last.second - before.second) / last.first : 0.0f;
        }
        // e is the value the slope is measured from and f the distance in samples from there to
        // the sample at hand. Both start afresh with each new point and each new block.
        float e = mPoints.back().second;
        float f = 1.0f;
        for (const float s : inSamples)
        {
            // The average slope since e, not the step from the previous sample, so small
            // deviations do not add up unnoticed.
            const float h = (s - e) / f;
            // A new point starts right after the anchor, after 8 samples, or when the slope is off
            // by more than 8 percent plus 0.001. Example: after a point at 0.2 with slope 0.1, the
            // samples 0.3 and 0.4 both give 0.1 and extend it to length 3; a slope of 0.12 exceeds
            // the allowed 0.009 and starts another point.
            if (mPoints.size() == 1 || mPoints.back().first >= 8.0f ||
                std::abs(slope - h) > std::abs(slope) * 0.08f + 0.001f)
            {
                mPoints.emplace_back(1.0f, s);
                slope = h;
                f = 1.0f;
                e = s;
            }
            else
            {
                mPoints.back().first += 1.0f;
                mPoints.back().second = s;
                f += 1.0f;
            }
        }
        previousConstant = mConstantValue;
        // -1 stands for a trace that is not flat, and is the answer unless the test below proves
        // otherwise.
        mConstantValue = -1.0f;
        // A history still filling up keeps growing sideways, so only a full one can count as flat.
        // A flat trace merges into pieces of up to 8 samples, about 100 for a history of 800, so a
        // longer list is dismissed without looking at its values.
        if (mHistoryLength == mHistorySize && mPoints.size() <= mHistorySize / 8 + 2)
        {
            const float firstValue = mPoints.front().second;
            const bool constant = std::all_of(mPoints.begin(), mPoints.end(), [firstValue](const Point& inPoint) {
                return std::abs(inPoint.second - firstValue) <= 0.001f;
            });
            if (constant)
                mConstantValue = mPoints.back().second;
        }
    }
    // A full, flat trace looks the same after scrolling, so a repaint is skipped while it stays at
    // exactly the same level.
    if (mConstantValue != -1.0f && mConstantValue == previousConstant)
        return;
    RequestRepaint();
}

// Takes mLock itself; OnParameterMappingChanged therefore closes its own guarded block before
// calling this.
void FeedbackTracer::ClearHistory()
{
    const std::lock_guard guard(mLock);
    mHistoryLength = 0;
    mPoints.clear();
}

void FeedbackTracer::ShowFeedback(int inShown)
{
    const bool shown = inShown != 0;
    if (shown == mShown)
        return;
    mShown = shown;
    // Samples are refused while hidden, so a history kept until the next showing would join old
    // and new values as if no time had passed.
    if (!shown)
        ClearHistory();
    repaint();
    TriggerOpenGLRepaint();
}

void FeedbackTracer::OnParameterMappingChanged(int inIndex, int /*inParamId*/)
{
    // Index 0 is the parameter the trace is drawn from. After it is rebound the old samples belong
    // to another parameter, so they are dropped; with nothing recorded there is nothing to
    // repaint.
    if (inIndex != 0)
        return;
    bool hadHistory = false;
    {
        const std::lock_guard guard(mLock);
        hadHistory = !mPoints.empty() || mHistoryLength != 0;
    }
    if (!hadHistory)
        return;
    ClearHistory();
    repaint();
    TriggerOpenGLRepaint();
}

// -- Painting ---------------------------------------------------------------------------------------

void FeedbackTracer::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    juce::Colour last = mGridColour;
    // Runs up to and including the count, since n cells need n + 1 lines. At a width of 202 with 4
    // cells the lines start at x = 1, 51, 101, 151 and 201.
    for (std::uint64_t i = 0; i <= mVerticalDivisions; ++i)
    {
        const float factor = Envelopes::GridLineFactor(
            static_cast<unsigned>(std::min<std::uint64_t>(mVerticalDivisions, std::numeric_limits<unsigned>::max())),
            static_cast<unsigned>(i % 0x100000000ull));
        last = Envelopes::ScaleAlpha(mGridColour, factor);
        ioGraphics.setColour(last);
        const float x = static_cast<float>(i) * (w - 2.0f) / static_cast<float>(mVerticalDivisions) + 1.0f;
        ioGraphics.drawRect(juce::Rectangle<float>(x, 1.0f, 2.0f, h - 2.0f), 1.0f);
    }
    // The top and bottom edges take the colour of the rightmost vertical line, which the loop left
    // in last.
    ioGraphics.setColour(last);
    ioGraphics.drawRect(juce::Rectangle<float>(1.0f, 1.0f, w - 2.0f, 2.0f), 1.0f);
    ioGraphics.drawRect(juce::Rectangle<float>(1.0f, h - 1.0f, w - 2.0f, 2.0f), 1.0f);
    ioGraphics.setColour(Envelopes::ScaleAlpha(mGridColour, 0.35f));
    // Starts at 1 and stops before the count because the two outer lines have just been drawn.
    for (std::uint64_t j = 1; j < mHorizontalDivisions; ++j)
        ioGraphics.drawRect(
            juce::Rectangle<float>(1.0f,
                                   static_cast<float>(j) * (h - 2.0f) / static_cast<float>(mHorizontalDivisions) + 1.0f,
                                   w - 2.0f, 2.0f),
            1.0f);

    // The same margin of one line thickness that BuildVertices leaves at top and bottom, which
    // keeps these lines level with the curve.
    const float t = Thickness();
    const float usable = h - 2.0f * t;
    const float a = t / 2.0f;
    const auto line = [&](float inY, juce::Colour inColour) {
        const juce::Rectangle<float> area(t, inY, w - 2.0f * t, std::ceil(a));
        // With the gradient a line is fully coloured in the middle and fades to nothing at both
        // ends.
        if (mGraduationGradient)
        {
            juce::ColourGradient gradient(inColour.withAlpha(0.0f), t, 0.0f, inColour.withAlpha(0.0f), w - t, 0.0f,
                                          false);
            gradient.addColour(0.5, inColour);
            ioGraphics.setGradientFill(gradient);
        }
        else
            ioGraphics.setColour(inColour);
        ioGraphics.fillRect(area);
    };
    if (mGraduationColour.getAlpha() != 0)
    {
        const juce::Colour colour = Envelopes::ScaleAlpha(mGraduationColour, mShown ? 1.0f : 0.1f);
        // The fractions are sample values. Bipolar spreads 0 to 1 over the height, unipolar only
        // 0.5 to 1. The value 0.5 is in neither list, since the centre line below marks it.
        const std::array<float, 4> bipolar{0.0f, 0.25f, 0.75f, 1.0f};
        const std::array<float, 4> unipolar{0.625f, 0.75f, 0.875f, 1.0f};
        for (const float fraction : mBipolar ? bipolar : unipolar)
        {
            // Distance from the top, as juce::Graphics counts downwards. With a usable height of
            // 100, the value 0.75 lies 25 down in bipolar mode and 50 down in unipolar mode.
            const float k = mBipolar ? (1.0f - fraction) * usable : (2.0f - 2.0f * fraction) * usable;
            line(std::round(t + k - a / 2.0f), colour);
        }
    }
    // Drawn even when the graduation lines are skipped for a transparent colour. It sits halfway
    // up in bipolar mode and at the bottom in unipolar mode, and is dimmed less than the others
    // while the tracer is hidden.
    const juce::Colour centre = IsUnset(mCenterColour) ? mGraduationColour : mCenterColour;
    const float y0 = std::round((mBipolar ? usable / 2.0f : usable) + t - a / 2.0f);
    line(y0, Envelopes::ScaleAlpha(centre, mShown ? 1.0f : 0.5f));
}

// -- OpenGL -----------------------------------------------------------------------------------------

std::vector<juce::Point<float>> FeedbackTracer::BuildVertices(float inWidth, float inHeight) const
{
    // Reads the history without locking, so the caller must hold mLock, as RenderOpenGLContent
    // does.
    std::vector<juce::Point<float>> vertices;
    if (mPoints.empty() || mHistorySize == 0)
        return vertices;
    const float p = inWidth / static_cast<float>(mHistorySize);
    const float t = (mThicknessRelative ? inWidth : mScale) * mLineThickness;
    const float usable = inHeight - 2.0f * t;
    // Height from the bottom, the opposite of PaintContent. With a margin of 2 and a usable height
    // of 100, the value 0.75 gives 77 in bipolar mode and 52 in unipolar mode.
    const auto y = [&](float inValue) { return t + usable * (mBipolar ? inValue : 2.0f * inValue - 1.0f); };
    // A history that is not yet full starts further right: with 40 of 100 samples at 3 pixels
    // each, the curve begins at x = 180.
    float x = std::floor(static_cast<float>(mHistorySize - mHistoryLength) * p);
    vertices.reserve(std::min(mPoints.size(), kMaxVertices));
    vertices.push_back({x, y(mPoints.front().second)});
    // Each point's value is held over its own length: the vertex at the end
    // of a point's samples takes that point's value.
    for (std::size_t i = 0; i + 1 < mPoints.size() && vertices.size() < kMaxVertices; ++i)
    {
        x += p * mPoints[i].first;
        vertices.push_back({x, y(mPoints[i].second)});
    }
    return vertices;
}

void FeedbackTracer::RenderOpenGLContent()
{
    RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    std::vector<juce::Point<float>> vertices;
    juce::Colour colour;
    float w = 0.0f;
    float h = 0.0f;
    float thickness = 0.0f;
    float scale = 1.0f;
    bool pretty = false, doubleGradient = false, withAlpha = false, alphaGradient = false, pulse = false,
         bipolar = false;
    {
        // Everything the drawing needs is copied inside this block, so that the lock is not held
        // during the OpenGL calls and one frame does not mix old and new settings.
        const std::lock_guard guard(mLock);
        if (mPoints.empty())
            return;
        w = mFrameWidth;
        h = mFrameHeight;
        vertices = BuildVertices(w, h);
        colour = mFeedbackColour;
        thickness = (mThicknessRelative ? w : mScale) * mLineThickness;
        scale = mScale;
        pretty = mPretty;
        doubleGradient = mPrettyDoubleGradient;
        withAlpha = mWithAlpha;
        alphaGradient = mWithAlphaDoubleGradient;
        pulse = mPulse;
        bipolar = mBipolar;
    }
    const std::int64_t now = NowNanoseconds();
    // Adds up the time between frames instead of converting the clock itself, whose large value
    // would lose its small steps in a float. A gap of 16,666,667 ns is cut to 16,666 microseconds
    // and adds 0.016666 seconds.
    mElapsedSeconds += static_cast<float>((now - mStartTime) / 1000) * 0.000001f;
    mStartTime = now;
    const float time = mElapsedSeconds + mTimePhase;
    // The vertices, then zero points that make the padding's zero floats; the
    // draw is given the vertex count, so the padding never becomes a point.
    const int count = static_cast<int>(vertices.size());
    // The count above had to be taken before this move empties the local list. The padding is
    // given in floats, two to a point, hence the half.
    mVertices = std::move(vertices);
    mVertices.resize(mVertices.size() + kVertexPadding / 2, {0.0f, 0.0f});
    using namespace juce::gl;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts the origin at the bottom left with y upwards, in the same units as the vertices, which
    // is what BuildVertices assumes.
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float glow = scale * mGlowSize * 0.6f;
    Envelopes::DrawPolylineWithProgram(
        *context, "common/FeedbackTracer", mVertices, std::max(thickness, glow), {w, h},
        [&](juce::OpenGLShaderProgram& ioProgram) {
            ioProgram.setUniform("time", time);
            // Never below one pixel: a thickness of 5 is passed as 4, but a thickness of 1 as 1
            // instead of 0.8.
            ioProgram.setUniform("thickness", std::max(0.8f * thickness, 1.0f));
            ioProgram.setUniform("glow_size", glow);
            ioProgram.setUniform("white_right", pretty ? 1 : 0);
            ioProgram.setUniform("curve_gradient_opacity", doubleGradient ? 1 : 0);
            ioProgram.setUniform("fill_with_alpha", withAlpha ? 1 : 0);
            ioProgram.setUniform("fill_gradient_opacity", alphaGradient ? 1 : 0);
            ioProgram.setUniform("pulse", pulse ? 1 : 0);
            ioProgram.setUniform("bipolar", bipolar ? 1 : 0);
            ioProgram.setUniform("color", colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                                 colour.getFloatAlpha());
        },
        count);
}

} // namespace Vorlake::JuceVorlakeLib
