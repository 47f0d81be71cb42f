/*
 * Draws one cycle of a blended LFO waveform, with zero line, playback marker and optional fade
 * wedge, and turns mouse drags into writes to the shape and symmetry edit parameters. Titles bind
 * parameter ids to roles, and model updates store values per role and mark the curve dirty. The
 * next render rebuilds the curve from the waveform tables, which layout fills with one sample per
 * unit of width. Layout and render share mTableLock, because both touch the tables and the curve.
 * Attributes have to be read after the bounds and before a shape value arrives, since the number
 * of waveforms scales that value.
 */
#include "widgets/lfo/LfoShapeScreen.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/RenderContext.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Runs inside the constructor's initializer list, so an oversized id list throws before the
// IViewControlled base is built from it.
const std::vector<int>& CheckedIds(const std::vector<int>& inIds)
{
    if (inIds.size() > LfoShapeScreen::kRoleCount)
        throw CException("[LfoShapeScreen] Too many parameters.", "jucevorlakelib/src/widgets/lfo/LfoShapeScreen", 30);
    return inIds;
}

// The rounded waveforms start at their minimum and cross zero a quarter cycle later, while the
// others start at an extreme next to their jump. AlignmentOffset relies on this split.
bool IsRounded(int inWaveform)
{
    return inWaveform == LfoShapeScreen::kSine || inWaveform == LfoShapeScreen::kTriangle;
}

// Maps a phase of 0..1 to a level of -1..1. The sine is shifted back by a quarter cycle to match
// the triangle: both give -1 at 0, 0 at 0.25 and 1 at 0.5.
float WaveformAt(int inWaveform, float inPhase)
{
    switch (inWaveform)
    {
        case LfoShapeScreen::kSine:
            return std::sin(2.0f * juce::MathConstants<float>::pi * inPhase - juce::MathConstants<float>::halfPi);
        case LfoShapeScreen::kTriangle:
            return inPhase <= 0.5f ? 4.0f * inPhase - 1.0f : 3.0f - 4.0f * inPhase;
        case LfoShapeScreen::kSaw:
            return 1.0f - 2.0f * inPhase;
        case LfoShapeScreen::kRamp:
            return 2.0f * inPhase - 1.0f;
        default: // square and sample-and-hold share the table
            return inPhase <= 0.5f ? 1.0f : -1.0f;
    }
}

} // namespace

// The position of a name is its role number, so the order has to follow the role constants. The
// constructor compares parameter titles with these strings exactly.
const std::array<const char*, LfoShapeScreen::kRoleCount>& LfoShapeScreen::RoleNames()
{
    static const std::array<const char*, kRoleCount> kNames{"Shape",    "Symmetry", "ShapeEdit",     "SymmetryEdit",
                                                            "Unipolar", "Phase",    "Setting",       "Smooth",
                                                            "KeyTrack", "Fade",     "PhaseFeedback", "ValueFeedback"};
    return kNames;
}

// The position of a name is the waveform number that ends up in mWaveforms and indexes mTables, so
// reordering the names changes which table an attribute selects.
const std::array<const char*, LfoShapeScreen::kWaveformCount>& LfoShapeScreen::WaveformNames()
{
    static const std::array<const char*, kWaveformCount> kNames{"Sine",          "Triangle", "Square",
                                                                "SampleAndHold", "Saw",      "Ramp"};
    return kNames;
}

LfoShapeScreen::LfoShapeScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                               const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles)
    : SmartComponent(inName), IViewControlled(inGenerator, CheckedIds(inParamIds), this), mName(inName)
{
    // -1 marks a role without a parameter. A title that matches no role is ignored, and if two
    // parameters carry the same title the later one wins.
    mRoleIds.fill(-1);
    for (std::size_t i = 0; i < inParamIds.size() && i < inTitles.size(); ++i)
        for (std::size_t role = 0; role < kRoleCount; ++role)
            if (inTitles[i] == RoleNames()[role])
                mRoleIds[role] = inParamIds[i];
    // Default blend order when the "waveforms" attribute is absent; saw and ramp appear only when
    // that attribute names them.
    mWaveforms = {kSine, kTriangle, kSquare, kSampleAndHold};
    RegisterSlot<void()>("DisplayFadeCurve", [this] {
        mFadeCurveShown = true;
        repaint();
    });
    RegisterSlot<void()>("HideFadeCurve", [this] {
        mFadeCurveShown = false;
        repaint();
    });
    SetOpenGLRendered(true);
}

LfoShapeScreen::~LfoShapeScreen() = default;

std::unique_ptr<SmartComponent> LfoShapeScreen::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // The widget's own attributes come once the builder has read its bounds
    // (ReadSpecificAttributes): the feedback point is sized from the height.
    return std::make_unique<LfoShapeScreen>(inName, &ioBuilder, record.mParamIds, record.mTitles);
}

void LfoShapeScreen::ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* /*inStyleNode*/, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    mUnipolar = r.Bool("unipolar", false);
    if (const std::optional<std::string> list = r.Text("waveforms"))
    {
        // Each name between the commas is taken as written: a blank or an
        // empty name is no waveform's name. An empty value names none.
        std::vector<int> waveforms;
        std::size_t start = 0;
        // The test is <= so that a trailing comma still yields an empty name, which is then
        // rejected. "Sine,Saw" (size 8) gives "Sine" with start 5, then "Saw" with start 9, which
        // ends the loop with waveforms 0 and 4.
        while (!list->empty() && start <= list->size())
        {
            const std::size_t comma = std::min(list->find(',', start), list->size());
            const std::string name = list->substr(start, comma - start);
            start = comma + 1;
            const auto& names = WaveformNames();
            const auto found = std::find_if(names.begin(), names.end(), [&](const char* n) { return name == n; });
            if (found == names.end())
                throw CException(mName + ": waveforms: '" + name + "' not found.",
                                 "jucevorlakelib/src/widgets/lfo/LfoShapeScreen", 125);
            waveforms.push_back(static_cast<int>(found - names.begin()));
        }
        mWaveforms = waveforms;
    }
    mDrawAlpha = r.Bool("draw-alpha", true);
    mDrawGlow = r.Bool("draw-glow", true);
    mFadeColour = r.Colour("fade-color", juce::Colour(0xFFFFFFFFu));
    mDrawSampleAndHold = r.Bool("draw-snh", true);
    mLineThickness = r.Float("line-thickness", 1.0f);
    // Without the attribute the feedback takes the foreground colour the
    // attributes are read with, and keeps it.
    mHasFeedbackColour = true;
    mFeedbackColour = r.Colour("feedback-color", GetForeground().GetColour());
    // Defaults to half the widget's width. A negative value is kept here and makes the renderer
    // use a quarter of the width instead.
    mFeedbackWidth = r.Float("feedback-width", 0.5f * static_cast<float>(getWidth()));
    const float height = static_cast<float>(getHeight());
    // Stored as half the size relative to the height, so the point scales with later resizes: size
    // 8 at height 100 gives 0.04, the same as the fallback. The height test avoids a division by
    // zero.
    if (r.Has("feedback-point-size") && height > 0.0f)
        mFeedbackPointFactor = r.Float("feedback-point-size", 0.08f * height) * 0.5f / height;
    else
        mFeedbackPointFactor = 0.04f;
    const std::string type = r.Text("feedback-type", "");
    if (!type.empty())
    {
        // The index found here is compared with kPoint and otherwise handed to the tracer as a
        // number, so the order of this list matters. An absent or empty attribute leaves
        // mFeedbackType as it was.
        static const std::array<const char*, 4> kTypes{"smooth-scanner", "hard-scanner", "vertical-bar", "point"};
        const auto found = std::find_if(kTypes.begin(), kTypes.end(), [&](const char* n) { return type == n; });
        if (found == kTypes.end())
            throw CException("[LfoShapeScreen] Unknown feedback type " + type,
                             "jucevorlakelib/src/widgets/lfo/LfoShapeScreen", 150);
        mFeedbackType = static_cast<int>(found - kTypes.begin());
    }
}

void LfoShapeScreen::UpdateAfterChildrenLoading()
{
    // The renderer multiplies the thickness by the scale again, so the zero line keeps the
    // thickness given in the attribute. Each call divides once more, so it must run once per
    // attribute read.
    mLineThickness /= GetRenderScale();
}

// Tables and curve get the same length n under one lock, because ComputeCurveLocked indexes the
// tables with positions taken modulo the curve's size. A zero width leaves them all empty and
// skips the division by n.
void LfoShapeScreen::LayoutChildren()
{
    const int n = std::max(0, getWidth());
    {
        const std::lock_guard<std::mutex> lock(mTableLock);
        for (int j = 0; j < kWaveformCount; ++j)
        {
            std::vector<float>& table = mTables[static_cast<std::size_t>(j)];
            table.resize(static_cast<std::size_t>(n));
            float g = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                table[static_cast<std::size_t>(i)] = WaveformAt(j, g);
                // The clamp keeps accumulated rounding from pushing the phase past 1. Width 4
                // samples the phases 0, 0.25, 0.5 and 0.75.
                g = std::clamp(g + 1.0f / static_cast<float>(n), 0.0f, 1.0f);
            }
        }
        mCurve.resize(static_cast<std::size_t>(n), 0.0f);
        mCurveDirty = true;
        const float h = static_cast<float>(getHeight());
        // A tenth of the height stays free above and below. At height 100 the levels -1, 0 and 1
        // land at 10, 50 and 90.
        mMargin = 0.1f * h;
        mUsableHeight = h - 2.0f * mMargin;
    }
    TriggerOpenGLRepaint();
}

// Returns how many samples to shift the tables so that rounded waveforms start at their rising
// zero crossing and the others at their edge. In a mixed pair the shift moves between 0 and a
// quarter length during the first half of the blend. For length 200 and fraction 0.25 it is about
// 33.3 from rounded to edged and 25 the other way. The ends agree with the neighbouring pairs, so
// the curve does not jump at whole shape positions.
float LfoShapeScreen::AlignmentOffset(int inA, int inB, float inFraction, float inLength)
{
    const float q = inLength / 4.0f;
    const bool a = IsRounded(inA);
    const bool b = IsRounded(inB);
    if (a == b)
        return a ? q : 0.0f;
    if (a)
        return inFraction < 0.5f ? q * (1.0f - 2.0f * inFraction) / (1.0f - inFraction) : 0.0f;
    return inFraction < 0.5f ? q * 2.0f * inFraction : q;
}

// Turns the normalized smoothing value into the time used by the filter. The role test comes first
// because an unbound role has only -1 as its id; without a role or mapping the value itself serves
// as the time.
float LfoShapeScreen::SmoothTimeFor(float inValue)
{
    if (!HasRole(kSmooth))
        return std::clamp(inValue, 0.0f, 1.0f);
    const MappingTools::ParamMapping* mapping = GetParameterController(GetRoleId(kSmooth)).GetMapping();
    // ToValue reverses an inverted mapping and clamps to 0..1 itself.
    return mapping != nullptr ? mapping->ToValue(inValue) : std::clamp(inValue, 0.0f, 1.0f);
}

void LfoShapeScreen::ComputeCurve()
{
    const std::lock_guard<std::mutex> lock(mTableLock);
    ComputeCurveLocked();
}

// The caller must hold mTableLock. The renderer calls this directly because it already owns the
// lock, and locking a std::mutex twice on one thread is not allowed.
void LfoShapeScreen::ComputeCurveLocked()
{
    // Cleared before the early return, so an empty curve is not computed again on each frame.
    mCurveDirty = false;
    const std::size_t n = mCurve.size();
    mPoints.clear();
    mPointCount = 0;
    if (n == 0 || mWaveforms.empty())
        return;
    const auto count = static_cast<int>(mWaveforms.size());
    const float p = std::max(0.0f, mShapePosition);
    // With four waveforms, position 1.5 blends the second and third equally. At the top position 3
    // both indices are the last waveform and the fraction is 0, so nothing is read past the list.
    const int k = std::min(static_cast<int>(p), count - 1);
    const int a = mWaveforms[static_cast<std::size_t>(k)];
    const int b = mWaveforms[static_cast<std::size_t>(std::min(k + 1, count - 1))];
    const float e = std::fmod(p, 1.0f);
    const std::vector<float>& ta = mTables[static_cast<std::size_t>(a)];
    const std::vector<float>& tb = mTables[static_cast<std::size_t>(b)];

    const float f = static_cast<float>(n);
    const float half = f / 2.0f;
    const float t = AlignmentOffset(a, b, e, f);
    const float u = f * mSymmetry;
    for (std::size_t i = 0; i < n; ++i)
    {
        // The alignment shift is scaled by u / half so that the start stays on the same table
        // position at any symmetry above 0. With n = 200, symmetry 0.25 and phase 0, a shift of 50
        // becomes 25, which the next step stretches back to 50.
        const float v = std::fmod(t * u * (1.0f / half) + (f * mPhase + static_cast<float>(i)), f);
        // A symmetry of 0 or 1 leaves one side empty: its branch is then never taken.
        const float w = v >= u ? (v - u) * half / (f - u) + half : v * half / u;
        const auto j = static_cast<long long>(w);
        const float frac = w - static_cast<float>(j);
        // The wrap keeps the index inside the table even if rounding brings w up to n. The
        // neighbour j1 wraps too, so interpolation at the last sample runs into the first.
        const auto j0 = static_cast<std::size_t>(((j % static_cast<long long>(n)) + static_cast<long long>(n)) %
                                                 static_cast<long long>(n));
        const std::size_t j1 = (j0 + 1) % n;
        mCurve[i] =
            (1.0f - e) * (frac * ta[j1] + (1.0f - frac) * ta[j0]) + e * ((1.0f - frac) * tb[j0] + frac * tb[j1]);
    }
    const float smooth = mSettingValues[0];
    if (smooth > 0.0f)
    {
        // One-pole smoothing with a time constant in samples: time 0.1 at n = 200 gives tau = 10,
        // and each sample closes about 9.5% of the gap. The lower bound avoids dividing by zero.
        // The filter starts from 0, so a smoothed curve begins near mid height.
        const float tau = std::max(SmoothTimeFor(smooth) * 0.5f, 0.000001f) * f;
        const float c = std::exp(-1.0f / tau);
        float y = 0.0f;
        for (float& value : mCurve)
        {
            y += (value - y) * (1.0f - c);
            value = y;
        }
    }
    // Only the curve's own points are stored: the shader upload pads its
    // last block with zeros itself (GLDraw::DrawPolyline), and padding points
    // kept here would be drawn by the tracer as part of the curve.
    mPoints.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        mPoints.push_back({static_cast<float>(i), (mCurve[i] + 1.0f) * 0.5f * mUsableHeight + mMargin});
    mPointCount = static_cast<int>(n);
    // Tells the renderer how much sample-and-hold is in the blend: 0.5 halfway from square to it,
    // and 1 once it is the left waveform of the pair.
    mSampleAndHoldWeight = a == kSampleAndHold ? 1.0f : b == kSampleAndHold ? e : 0.0f;
}

void LfoShapeScreen::UpdateViewFromModel(int inParamId)
{
    // Unbound roles hold -1 in mRoleIds, so without this test an id of -1 would match the first of
    // them.
    if (inParamId == -1)
        return;
    const auto found = std::find(mRoleIds.begin(), mRoleIds.end(), inParamId);
    if (found == mRoleIds.end())
        return;
    const auto role = static_cast<int>(found - mRoleIds.begin());
    const float v = RoleValue(role);
    // Stores the value and reports whether it changed. Callers combine the result with |= so that
    // an unchanged value does not clear a pending recomputation.
    const auto store = [this](float& ioField, float inValue) {
        if (ioField == inValue)
            return false;
        ioField = inValue;
        return true;
    };
    switch (role)
    {
        case kShape:
            // Scales 0..1 to a position in the waveform list. An empty list gives a position of
            // zero or below, which is harmless because the curve computation returns early.
            mCurveDirty |= store(mShapePosition, static_cast<float>(static_cast<int>(mWaveforms.size()) - 1) * v);
            break;
        case kSymmetry:
            mCurveDirty |= store(mSymmetry, v);
            break;
        case kUnipolar:
            if (mUnipolar != (v > 0.0f))
            {
                // The curve points do not depend on this flag; marking the curve dirty serves to
                // trigger the repaint that moves the zero line.
                mUnipolar = v > 0.0f;
                mCurveDirty = true;
            }
            break;
        case kPhase:
            mCurveDirty |= store(mPhase, v);
            break;
        case kSetting:
        {
            const int index = GetParameterController(inParamId).GetDiscreteIndex();
            if (index != mSetting)
            {
                mSetting = index;
                // Smooth, key tracking and fade must be consecutive roles for kSmooth + j to work.
                // Only the selected one takes its live value and the others fall back to their
                // defaults: index 2 uses the current fade and the default smoothing.
                for (int j = 0; j < 3; ++j)
                {
                    const int id = GetRoleId(kSmooth + j);
                    if (id == -1)
                        continue;
                    IBoundParameterController& controller = GetParameterController(id);
                    mSettingValues[static_cast<std::size_t>(j)] =
                        j == index ? controller.GetNormalizedValue() : controller.GetDefaultNormalizedValue();
                }
                mCurveDirty = true;
            }
            break;
        }
        case kSmooth:
            // A change made while another setting is selected is skipped here; the kSetting case
            // reads the current value when smoothing is selected again.
            if (mSetting == 0)
                mCurveDirty |= store(mSettingValues[0], v);
            break;
        case kFade:
            // The store comes before the visibility test, so the fade value stays current while
            // the wedge is hidden.
            if (mSetting == 2 && store(mSettingValues[2], v) && mFadeCurveShown)
                TriggerOpenGLRepaint();
            break;
        case kPhaseFeedback:
            if (store(mPhaseFeedback, v))
                TriggerOpenGLRepaint();
            break;
        case kValueFeedback:
            if (store(mValueFeedback, v) && mSampleAndHoldWeight > 0.0f)
                TriggerOpenGLRepaint();
            break;
        default: // the edit roles are only written; key tracking is not drawn
            break;
    }
    if (mCurveDirty)
        TriggerOpenGLRepaint();
}

void LfoShapeScreen::RenderOpenGLContent()
{
    RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = GetRenderScale();
    float l = 0.0f;
    if (mPhaseFeedback != 0.0f)
    {
        // The curve is drawn shifted by the phase, so the marker needs the same shift, wrapped
        // into the cycle: feedback 0.1 with phase 0.3 gives 0.8 of the width. A feedback of
        // exactly 0 counts as no feedback.
        l = mPhaseFeedback - mPhase;
        if (l < 0.0f)
            l += 1.0f;
    }
    // The curve is read under the table lock: a layout on the message thread
    // resizes it, and a read of the feedback point across that resize would
    // index a freed or shorter vector.
    bool drawPoint = false;
    float pointY = 0.0f;
    {
        const std::lock_guard<std::mutex> lock(mTableLock);
        if (mCurveDirty)
            ComputeCurveLocked();
        if (mPhaseFeedback != 0.0f && mFeedbackType == kPoint && !mCurve.empty())
        {
            drawPoint = true;
            // Without sample-and-hold the point follows the drawn curve by interpolation.
            // Otherwise its height comes from the value feedback, as the table holds only a square
            // in place of the held levels. At height 100, a feedback of 0.5 gives 10 in unipolar
            // mode and 50 in bipolar mode, and 1 gives 90 in both.
            if (mSampleAndHoldWeight == 0.0f)
            {
                const float x = l * w;
                const std::size_t n = mCurve.size();
                const auto i0 = static_cast<std::size_t>(x) % n;
                const float frac = x - std::floor(x);
                const float value = mCurve[i0] + (mCurve[(i0 + 1) % n] - mCurve[i0]) * frac;
                pointY = (value + 1.0f) * 0.5f * mUsableHeight + mMargin;
            }
            else if (mUnipolar)
                pointY = (mValueFeedback * 2.0f - 1.0f) * mUsableHeight + mMargin;
            else
                pointY = ((mValueFeedback * 2.0f - 1.0f) * mUsableHeight + h) * 0.5f;
        }
    }
    // The "fg-" and "border-" drawables of the widget itself (with what they
    // inherit), not those of the hover or disabled look.
    const juce::Colour foreground = GetForeground().GetColour();
    // A fully transparent disabled colour counts as unset and leaves the foreground colour in use.
    const juce::Colour colour = !isEnabled() && mDisableColour.getAlpha() != 0 ? mDisableColour : foreground;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The origin is the bottom left corner with y pointing up, so larger curve values are drawn
    // higher without a flip.
    glOrtho(0, w, 0, h, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const juce::Colour border = GetBorder().GetColour();
    const auto zeroAlpha = static_cast<juce::uint8>(std::min(255, juce::roundToInt(border.getAlpha() * 0.8f)));
    // In bipolar mode the line sits where level 0 is drawn. In unipolar mode it lies one curve
    // thickness below the lowest curve level.
    const float y0 = mUnipolar ? mMargin - 3.0f * s : h * 0.5f;
    const float d = s * mLineThickness * 0.5f;
    GLDraw::FillRect(0.0f, y0 - d, w, 2.0f * d, border.withAlpha(zeroAlpha));

    // The curve is left out only when the blend is entirely sample-and-hold and "draw-snh" is off.
    if (mSampleAndHoldWeight != 1.0f || mDrawSampleAndHold)
    {
        Envelopes::TracerUniforms uniforms;
        uniforms.mTime = mClock.Advance();
        uniforms.mLooped = 1;
        uniforms.mThickness = 3.0f * s;
        uniforms.mGlowSize = mDrawGlow ? s * 10.0f * 0.6f : 0.0f;
        uniforms.mFillUnderCurve = 1;
        uniforms.mAlphaFill = 1;
        uniforms.mBipolar = mUnipolar ? 0 : 1;
        uniforms.mColour = colour;
        uniforms.mCurveFeedback = mFeedbackType != kPoint ? 1 : 0;
        uniforms.mFillFeedback = uniforms.mCurveFeedback;
        uniforms.mFeedbackWidth = mFeedbackWidth < 0.0f ? w * 0.25f : s * mFeedbackWidth;
        uniforms.mFeedbackX0 = l * w;
        uniforms.mFeedbackX1 = l * w;
        uniforms.mFeedbackColour = mHasFeedbackColour ? mFeedbackColour : foreground;
        uniforms.mFeedbackType = mFeedbackType == kPoint ? 0 : mFeedbackType;
        uniforms.mStereo = 0;
        uniforms.mMarginBottom = (h - mUsableHeight) * 0.5f;
        // The margin covers the larger of glow and line thickness, rounded up to a whole unit.
        const float margin = std::ceil(std::max(uniforms.mGlowSize, uniforms.mThickness));
        Envelopes::DrawTracer(*context, mPoints, margin, {w, h}, uniforms);
    }
    if (drawPoint)
        GLDraw::FillEllipse({l * w, pointY}, h * mFeedbackPointFactor, h * mFeedbackPointFactor, colour);
    if (mFadeCurveShown)
    {
        glColor4f(mFadeColour.getFloatRed(), mFadeColour.getFloatGreen(), mFadeColour.getFloatBlue(),
                  mFadeColour.getFloatAlpha());
        glBegin(GL_QUADS);
        // The slanted left edge runs from the bottom left corner to the fade value at the top.
        // Fade 0 covers the whole widget, and fade 1 leaves the triangle under the diagonal.
        glVertex2f(0.0f, 0.0f);
        glVertex2f(w * mSettingValues[2], h);
        glVertex2f(w, h);
        glVertex2f(w, 0.0f);
        glEnd();
    }
}

void LfoShapeScreen::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    mLastMouse = inEvent.getMouseDownPosition();
    inEvent.source.enableUnboundedMouseMovement(true);
}

void LfoShapeScreen::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    const juce::Point<int> at = inEvent.getPosition();
    bool horizontal = mHorizontalDrag;
    if (!mHorizontalDrag && !mVerticalDrag)
    {
        // Until an axis is chosen, movement within kDeadZone is ignored. Resetting mLastMouse
        // drops that travel, so the value does not jump when the drag starts. Horizontal is tested
        // first and wins if both distances exceed the zone.
        if (std::abs(at.x - mLastMouse.x) > kDeadZone)
        {
            mLastMouse = at;
            horizontal = true;
        }
        else if (std::abs(at.y - mLastMouse.y) > kDeadZone)
        {
            mVerticalDrag = true;
            mLastMouse = at;
        }
        else
            return;
    }
    const int dx = at.x - mLastMouse.x;
    const int dy = mLastMouse.y - at.y;
    // The active axis is favoured to avoid flicker on diagonal drags. With dx 3 and dy 4 a
    // horizontal drag stays horizontal (3 >= 3), while a vertical one would need dx 6 to switch.
    horizontal = std::abs(dx) >= std::abs(dy) + (horizontal ? -1 : 2);
    mHorizontalDrag = horizontal;
    mVerticalDrag = !horizontal;
    // Each event contributes only its own movement, so travel along one axis is not applied to the
    // other after a switch.
    mLastMouse = at;
    // An unbound edit role leaves the drag without effect.
    const int id = GetRoleId(horizontal ? kSymmetryEdit : kShapeEdit);
    if (id == -1)
        return;
    const float value =
        GetParameterController(id).GetNormalizedValue() + static_cast<float>(horizontal ? dx : dy) * kDragStep;
    // Only the edit parameter is written. The picture changes when the shape or symmetry role
    // itself is reported to UpdateViewFromModel, which ignores the edit roles.
    SetParamNormalizedValue(id, std::clamp(value, 0.0f, 1.0f), true);
}

void LfoShapeScreen::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    // With both flags cleared, the next drag has to leave the dead zone and choose its axis again.
    mHorizontalDrag = false;
    mVerticalDrag = false;
    EndUnboundedDrag(inEvent);
}

} // namespace Vorlake::JuceVorlakeLib
