// The screen side of IFilterScreen: roles, axes, curve geometry, drawing and
// drag editing (the blur and glow pass is in IFilterScreen.cpp).
#include "widgets/filterScreen/IFilterScreen.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/IDrawable.h"
#include "widgets/sliders/SliderReading.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
std::vector<std::string> WithBaseRoles(const std::vector<std::string>& inRoles)
{
    // The order must match the Role enum, since roles are looked up by position; the derived
    // screen's first role therefore gets index 4.
    std::vector<std::string> roles{"Cutoff", "Cutoff_Cont", "Resonance", "Resonance_Cont"};
    roles.insert(roles.end(), inRoles.begin(), inRoles.end());
    return roles;
}

void SetColour(juce::Colour inColour)
{
    glColor4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), inColour.getFloatAlpha());
}

void DrawStrip(const std::vector<float>& inVertices)
{
    if (inVertices.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, inVertices.data());
    // Two floats make a vertex, so 8 floats draw 4 vertices.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(inVertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}
} // namespace

IFilterScreen::IFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                             const std::vector<std::string>& inRoles, const ParametersAttributes& inRecord)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, WithBaseRoles(inRoles), inRecord)
{
    SetOpenGLRendered(true);
    mGlow.sigma = 8.0f;
    mGlow.glowMultiplier = 1.0f;
    // The continuous role is tried first and the first bound one ends the search, even when it has
    // no mapping; mResonanceMapping then keeps its default.
    for (int role : {kResonanceCont, kResonance})
        if (GetEntries().size() > static_cast<std::size_t>(role) && Role(role) != -1)
        {
            if (const MappingTools::ParamMapping* mapping = GetParameterController(Role(role)).GetMapping())
                AssignScaledToRange(mResonanceMapping, *mapping);
            break;
        }
    RegisterSlot<void(const std::string&)>("SetAlphaColor", [this](const std::string& inText) {
        mAlphaColour = ColourFromHexText(inText);
        TriggerOpenGLRepaint();
    });
}

IFilterScreen::~IFilterScreen() = default;

void IFilterScreen::ReadFilterScreenAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    mDrawShadows = r.Bool("draw-shadows", false);
    mDrawGlow = r.Bool("draw-glow", false);
    const float top = r.Float("dB-scale-max", 60.0f);
    const float bottom = r.Float("dB-scale-min", -80.0f);
    SetDbRange(bottom, top);
    mAdaptiveYAxis = r.Bool("adaptative-y-axis", false);
    // Read back from the mapping after SetDbRange rather than taken from the attribute, so a
    // refused range does not become the base top.
    if (mAdaptiveYAxis)
        mBaseTop = mDbMapping.mMax;
    const float fMax = r.Float("freq-max", 20000.0f);
    const float fMin = r.Float("freq-min", 20.0f);
    // The grid is not refilled here; it takes its frequencies from this axis in LayoutChildren.
    mAxis = LogFrequencyAxis(fMin, fMax);
    const bool defaultMapping = r.Bool("default-cutoff-mapping", false);
    const bool hasCont = GetEntries().size() > kCutoffCont && Role(kCutoffCont) != -1;
    const bool hasCutoff = !GetEntries().empty() && Role(kCutoff) != -1;
    const MappingTools::ParamMapping* source = nullptr;
    if (!defaultMapping && (hasCont || hasCutoff))
        source = GetParameterController(Role(hasCont ? kCutoffCont : kCutoff)).GetMapping();
    // The 20 to 20000 fallback serves three cases: it was asked for, no cutoff role is bound, or
    // the bound parameter has no mapping.
    if (source != nullptr && !defaultMapping)
        AssignScaledToRange(mCutoffMapping, *source);
    else
        mCutoffMapping = MappingTools::ParamMapping(20.0f, 20000.0f, MappingTools::kMappingExp, 6.0f);
    mLineThickness = r.Float("line-thickness", mLineThickness);
    mPrettyAlpha = r.Float("pretty-alpha-amount", mPrettyAlpha);
    if (r.Has("alpha-color"))
        mAlphaColour = r.Colour("alpha-color", mAlphaColour);
}

void IFilterScreen::SetDbRange(float inMinimum, float inMaximum)
{
    // Written as a negation so that a NaN limit is refused too.
    if (!(inMinimum < inMaximum) || (inMinimum == -80.0f && inMaximum == 60.0f))
        return;
    mDbMapping = MappingTools::ParamMapping(inMinimum, inMaximum, MappingTools::kMappingLinear, 0.0f);
}

void IFilterScreen::UpdateViewFromModel(int inParamId)
{
    // Unbound roles also have the id -1, so without this return the comparisons below could match
    // one.
    if (inParamId == -1)
        return;
    const float v = GetParameterController(inParamId).GetNormalizedValue();
    if (inParamId == Role(kCutoff))
    {
        const float c = mCutoffMapping.ToValue(v);
        if (c != mCutoff)
        {
            mCutoff = c;
            mCurveDirty = true;
        }
    }
    else if (GetEntries().size() > kResonance && inParamId == Role(kResonance))
    {
        const float r = mResonanceMapping.ToValue(v);
        if (r != mResonance)
        {
            mResonance = r;
            // Only the resonance asks for a new adaptive top; a cutoff move rebuilds the curve on
            // the axis as it stands.
            mRangeDirty = true;
            mCurveDirty = true;
        }
    }
    else if (inParamId == Role(kCutoffCont) ||
             (GetEntries().size() > kResonanceCont && inParamId == Role(kResonanceCont)))
        return;
    else
        OnScreenParamChanged(inParamId, mCurveDirty);
    if (mCurveDirty)
        TriggerOpenGLRepaint();
}

void IFilterScreen::UpdateAfterChildrenLoading()
{
    if (!GetEntries().empty() && Role(kCutoff) != -1)
        UpdateViewFromModel(Role(kCutoff));
    if (GetEntries().size() >= 3 && Role(kResonance) != -1)
        UpdateViewFromModel(Role(kResonance));
}

void IFilterScreen::LayoutChildren()
{
    // A width of 300 gives 600 points, and a negative width gives none.
    const std::size_t n = static_cast<std::size_t>(std::max(0, 2 * getWidth()));
    mGrid.resize(n);
    // Dividing by n, not n - 1, leaves the last point just short of the axis end: 599/600 for 600
    // points. With n at 0 the loop body never runs, so nothing is divided by zero.
    for (std::size_t i = 0; i < n; ++i)
        mGrid[i] = mAxis.FrequencyAt(static_cast<float>(i) / static_cast<float>(n));
    mCurveDirty = true;
    TriggerOpenGLRepaint();
}

void IFilterScreen::RebuildCurve()
{
    std::vector<float> values(mGrid.size(), 0.0f);
    ComputeResponse(mGrid, values);
    const float h = static_cast<float>(getHeight());
    // Leaves 3 dB above the peak without going under the base top: with a base of 60, a peak of 70
    // asks for a top of 73 and a peak of 50 asks for 60.
    if (mAdaptiveYAxis && mRangeDirty && !values.empty())
    {
        const float m = *std::max_element(values.begin(), values.end());
        SetDbRange(mDbMapping.mMin, m + 3.0f > mBaseTop ? m + 3.0f : mBaseTop);
    }
    mRangeDirty = false;
    // Chosen after ComputeResponse, because mPhaseMode describes the response just computed.
    const MappingTools::ParamMapping& axis = mPhaseMode ? mPhaseMapping : mDbMapping;
    mPoints.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // On a linear -80 to 60 axis with h = 140, 0 dB lands at y = 80, while 61 dB is put at 150
        // and -81 dB at -10, both out of view.
        const float v = values[i];
        float y = 0.0f;
        if (!(v >= axis.mMin))
            y = -10.0f; // below the axis (or not a number): just outside the bottom
        else if (v > axis.mMax)
            y = h + 10.0f;
        else
            y = axis.ToNormalized(v) * h;
        mPoints[i] = {static_cast<float>(i), y};
    }
    const float scale = GetRenderScale();
    mCurveStrip.clear();
    mGlowStrip.clear();
    if (!mPoints.empty())
    {
        GLDraw::BuildThickPolyline(mPoints, mCurveStrip, scale * mLineThickness);
        if (mDrawGlow)
            GLDraw::BuildThickPolyline(mPoints, mGlowStrip, scale * 3.0f * mLineThickness);
    }
    // The corners added below close the area along the bottom edge: for a width of 300 they are
    // (600, 0) and (0, 0), then the first point again.
    GLDraw::PointsToFloats(mPoints, mFillPolygon);
    // An empty grid (width 0) has no first point to close the area on: the
    // polygon stays empty and nothing is filled.
    if (!mPoints.empty())
        mFillPolygon.insert(mFillPolygon.end(),
                            {2.0f * static_cast<float>(getWidth()), 0.0f, 0.0f, 0.0f, 0.0f, mPoints.front().y});
}

void IFilterScreen::RenderOpenGLContent()
{
    RenderContext* context = GetRenderContext();
    // Returning before the rebuild leaves mCurveDirty set, so the change is still picked up once
    // there is a context.
    if (context == nullptr)
        return;
    // Doubled because the curve's x counts half pixels; the projection, fill and glow all use this
    // width.
    const float w = 2.0f * static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const ADrawable& look = GetCurrentDrawable();
    const juce::Colour line = look.GetForeground().GetColour();
    if (mCurveDirty || mCurveStrip.empty())
    {
        RebuildCurve();
        mCurveDirty = false;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    SetColour(look.GetBackground().GetColour());
    // Must come after the rebuild, which can move the top of the dB axis and with it the 0 dB
    // line.
    const float zero = mDbMapping.ToNormalized(0.0f) * h;
    glRectf(0.0f, zero - 1.0f, w, zero);

    // The starting value 0x00FFFFFF stands for no colour chosen, and the fill then takes the
    // line's colour.
    const juce::Colour fill = mAlphaColour.getARGB() != 0x00FFFFFFu ? mAlphaColour : line;
    const auto alpha = static_cast<juce::uint8>(mPrettyAlpha <= 0.0f   ? 0
                                                : mPrettyAlpha >= 1.0f ? 255
                                                                       : juce::roundToInt(mPrettyAlpha * 255.0f));
    GLDraw::FillPolygon(mFillPolygon, [&] {
        glBegin(GL_QUADS);
        SetColour(fill.withAlpha(alpha));
        glVertex2f(0.0f, h);
        glVertex2f(w, h);
        // The fill fades from the chosen alpha at the top to nothing at 15% of the height; below
        // that no colour is laid down.
        SetColour(fill.withAlpha(static_cast<juce::uint8>(0)));
        glVertex2f(w, 0.15f * h);
        glVertex2f(0.0f, 0.15f * h);
        glEnd();
    });
    if (mDrawGlow)
        ApplyBlurGlow(mGlow, context, {0.0f, 0.0f, w, h}, [&] {
            // The callback draws into the glow's own buffer, so it sets up its projection again.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, w, 0, h, -1, 1);
            SetColour(line);
            DrawStrip(mGlowStrip);
        });
    // Set again because the glow pass leaves the current colour white; drawing the line now also
    // puts it over its glow.
    SetColour(line);
    DrawStrip(mCurveStrip);
    if (mDrawShadows)
    {
        const float s = GetRenderScale() * 30.0f;
        GLDraw::DrawEdgeShade(w, h, 2.0f * s, s);
    }
    CheckGLError();
}

void IFilterScreen::PropagateToChildrenB()
{
    SmartComponent::PropagateToChildrenB();
    // The next glow pass creates the buffers again through EnsureTarget.
    mGlow.ReleaseTargets();
}

bool ScreenDrag::Move(juce::Point<int> inAt, bool& outHorizontal, int& outDelta)
{
    bool horizontal = mHorizontal;
    if (!mHorizontal && !mVertical)
    {
        if (std::abs(inAt.x - mAnchor.x) > kDeadZone)
        {
            // Moving the anchor here swallows the dead zone, so the value does not jump: from a
            // press at x = 100, 115 does nothing, 116 starts the drag with delta 0 and 120 then
            // gives 4.
            mAnchor = inAt;
            horizontal = true;
        }
        else if (std::abs(inAt.y - mAnchor.y) > kDeadZone)
        {
            mVertical = true;
            mAnchor = inAt;
        }
        else
            return false;
    }
    const int dx = inAt.x - mAnchor.x;
    const int dy = mAnchor.y - inAt.y;
    // The current axis is favoured: a horizontal drag stays so at dx 3, dy 4 and turns vertical at
    // dy 5, while a vertical one turns horizontal only when dx leads by 2.
    horizontal = horizontal ? std::abs(dx) >= std::abs(dy) - 1 : std::abs(dx) >= std::abs(dy) + 2;
    mHorizontal = horizontal;
    mVertical = !horizontal;
    outHorizontal = horizontal;
    outDelta = horizontal ? dx : dy;
    mAnchor = inAt;
    return true;
}

void ScreenDrag::Edit(IViewControlled& ioView, juce::Point<int> inAt, int inHorizontalId, int inVerticalId)
{
    bool horizontal = false;
    int delta = 0;
    if (!Move(inAt, horizontal, delta))
        return;
    const int id = horizontal ? inHorizontalId : inVerticalId;
    // Checked after Move, so the anchor and axis keep following the pointer even when this axis
    // has no parameter.
    if (id == -1)
        return;
    // A move of 75 pixels adds 0.1. Starting from the current clamped value means overshoot is not
    // stored, so turning back at an end takes effect at once.
    const float value =
        ioView.GetParameterController(id).GetNormalizedValue() + static_cast<float>(delta) * IFilterScreen::kDragStep;
    ioView.SetParamNormalizedValue(id, std::clamp(value, 0.0f, 1.0f), true);
}

void IFilterScreen::mouseDown(const juce::MouseEvent& inEvent)
{
    mDrag.Start(inEvent.getMouseDownPosition());
    // Lets a long drag go on past the edge of the display.
    inEvent.source.enableUnboundedMouseMovement(true);
}

void IFilterScreen::mouseDrag(const juce::MouseEvent& inEvent)
{
    mDrag.Edit(*this, inEvent.getPosition(), GetHorizontalDragParamId(), GetVerticalDragParamId());
}

void IFilterScreen::mouseUp(const juce::MouseEvent& inEvent)
{
    // Clearing both axes makes the next press cross the dead zone again.
    mDrag.End();
    EndUnboundedDrag(inEvent);
}

} // namespace Vorlake::JuceVorlakeLib
