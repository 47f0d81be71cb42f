/*
 * Edits a curve of float points with the mouse, one tool at a time, and keeps undo and redo
 * histories of it. Freehand and eraser change mCurve directly, while the other tools draw into
 * mPreview, which mouseUp copies into the curve. Checking the parameter data refreshes mCurve from
 * the parameter, so an unfinished stroke is kept in mStroke and laid over it again by CurveValid.
 * The parameter is written before a state is pushed, because the history takes the parameter's
 * values. RebuildPaths turns curve and preview into the paths that PaintContent strokes and fills.
 */
#include "widgets/curveeditor/CurveEditor.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

// The ends of a drawing step, from the smaller x to the larger one.
void Order(float& ioXa, float& ioYa, float& ioXb, float& ioYb)
{
    if (ioXa > ioXb)
    {
        std::swap(ioXa, ioXb);
        std::swap(ioYa, ioYb);
    }
}
} // namespace

CurveAttribute CurveEditor::GetCurveAttribute(const XmlNode& inNode, SShared& ioShared)
{
    CurveAttribute attribute;
    std::tie(attribute.mColourText, attribute.mColour) = ReadCurveColour(inNode, ioShared);
    const Envelopes::AttributeReader reader(inNode, ioShared);
    // A 1 for both leaves the glow width and the fill opacity in PaintContent at their base
    // values.
    attribute.mGlowSize = reader.Float("glow-size", 1.0f);
    attribute.mAlphaValue = reader.Float("alpha-value", 1.0f);
    return attribute;
}

std::unique_ptr<SmartComponent> CurveEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                    const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const CurveAttribute attribute = GetCurveAttribute(inNode, shared);
    // Its curve is drawn and edited, not shown as a value: it takes no
    // parameter tooltip.
    return std::make_unique<CurveEditor>(inName, record.mParamIds, record.mTitles, attribute, &ioBuilder);
}

CurveEditor::CurveEditor(const std::string& inName, const std::vector<int>& inParamIds,
                         const std::vector<std::string>& inTitles, const CurveAttribute& inAttribute,
                         IViewControllerGenerator* inGenerator)
    : CurveSmallView(inName, inParamIds, inTitles, inAttribute.mColour, inGenerator), mAttribute(inAttribute),
      mGlowSize(inAttribute.mGlowSize), mAlphaValue(inAttribute.mAlphaValue)
{
    // The mode is stored unchecked; one that matches no tool falls to the default branch in
    // mouseDrag and draws nothing.
    RegisterSlot<void(int)>("SetActive", [this](int inMode) { mEditMode = inMode; });
    RegisterSlot<void()>("Undo", [this] { Undo(); });
    RegisterSlot<void()>("Redo", [this] { Redo(); });
}

// -- Geometry ---------------------------------------------------------------------------------------

int CurveEditor::IndexOf(float inX) const
{
    // std::round takes half-way values away from zero.
    return static_cast<int>(std::round((inX + 1.0f) * mHalfRange));
}

CurveEditor::Point CurveEditor::Normalise(juce::Point<float> inPosition) const
{
    // At least 1, so a component without a size yet causes no division by zero.
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    // Maps pixels to -1..1 with y pointing up: in a view of 200 by 100, the position (50, 25)
    // becomes (-0.5, 0.5). The clamp holds a drag that leaves the component at its edge.
    return {std::clamp(2.0f * inPosition.x / w - 1.0f, -1.0f, 1.0f),
            std::clamp(1.0f - 2.0f * inPosition.y / h, -1.0f, 1.0f)};
}

bool CurveEditor::CurveValid()
{
    if (!IsCurveParamDataValid())
        return false;
    // The validity check above has just replaced mCurve with the parameter's values. The eraser
    // depends on this line, since it writes nothing to the parameter before the release. If the
    // number of points changed meanwhile, the sizes differ and the stroke is not laid over the new
    // curve.
    if (mStroking && mStroke.size() == mCurve.size())
        mCurve = mStroke;
    return true;
}

// -- Tools ------------------------------------------------------------------------------------------

void CurveEditor::DrawLine(std::vector<float>& ioValues, float inXa, float inYa, float inXb, float inYb) const
{
    // Equal x values describe a purely vertical move, which has no slope to compute and changes no
    // point.
    if (inXa == inXb)
        return;
    // The loop below runs upwards, so a drag to the left has to be turned round first; each y goes
    // with its x.
    Order(inXa, inYa, inXb, inYb);
    const int a = IndexOf(inXa);
    const int b = IndexOf(inXb);
    // A one-point curve has a half range of 0, so no span to spread the line
    // over: its point takes the start value instead of 0 / 0, which would
    // write NaN into the parameter's data.
    const float span = (inXb + 1.0f) * mHalfRange - (inXa + 1.0f) * mHalfRange;
    const float k = span != 0.0f ? (inYb - inYa) / span : 0.0f;
    // Counting from a keeps the slope right even where the start is cut to 0. With a half range of
    // 50, a line from (0, 0) to (0.1, 1) covers the points 50 to 55 with k = 0.2 and writes 0,
    // 0.2, 0.4 and so on up to 1. Points the mouse skipped between two events are filled this way
    // too.
    for (int i = std::max(a, 0); i <= b && i < static_cast<int>(ioValues.size()); ++i)
        ioValues[static_cast<std::size_t>(i)] = inYa + k * static_cast<float>(i - a);
}

void CurveEditor::DrawExponential(std::vector<float>& ioValues, float inY) const
{
    const int a = FirstIndex();
    const int b = LastIndex();
    // A one-point segment has no span to rise over (0 / 0): it takes the end value.
    const float span = static_cast<float>(std::max(b - a, 1));
    const float m = mExponent;
    // Dividing by this makes the rise end exactly at inY: for an exponent of 2 the halfway point
    // reaches 0.632 / 0.865, about 0.73 of inY. An exponent of 0 would make it 0, which is why
    // mouseDrag replaces values that are not positive.
    const float denominator = 1.0f - std::exp(-m);
    for (int i = std::max(a, 0); i <= b && i < static_cast<int>(ioValues.size()); ++i)
        ioValues[static_cast<std::size_t>(i)] =
            b == a ? inY : (1.0f - std::exp(-m * static_cast<float>(i - a) / span)) / denominator * inY;
}

void CurveEditor::DrawSine(std::vector<float>& ioValues, float inY) const
{
    const int a = FirstIndex();
    const int b = LastIndex();
    // One full period is spread over the segment: across 100 steps the peak inY comes 25 points
    // after the start.
    const float step = kTwoPi / static_cast<float>(std::max(b - a, 1));
    float phase = 0.0f;
    // The loop starts at a even if that is negative, so the phase advances over points outside the
    // curve and the visible part is not shifted.
    for (int i = a; i <= b; ++i, phase += step)
        if (i >= 0 && i < static_cast<int>(ioValues.size()))
            ioValues[static_cast<std::size_t>(i)] = std::sin(phase) * inY;
}

void CurveEditor::DrawNoise(std::vector<float>& ioValues, float inY)
{
    const int a = FirstIndex();
    const int b = LastIndex();
    for (int i = std::max(a, 0); i <= b && i < static_cast<int>(ioValues.size()); ++i)
    {
        const auto index = static_cast<std::size_t>(i);
        // The noise is added to mCurve, not to the earlier preview, so repeated drag events do not
        // pile it up.
        const float base = index < mCurve.size() ? mCurve[index] : 0.0f;
        const auto s = static_cast<std::int32_t>(mNoiseSeed);
        // The seed read as a signed 32-bit number lies within about ±2.147e9, so with inY = 1 a
        // point moves by at most about 0.215.
        ioValues[index] = base + static_cast<float>(s) * 1e-10f * inY;
        // A linear congruential step whose unsigned arithmetic wraps round by design. The seed
        // lives on between calls, so each drag event gives a different noise.
        mNoiseSeed = mNoiseSeed * 196314165u + 907633515u;
    }
}

void CurveEditor::DrawSquare(std::vector<float>& ioValues, float inY) const
{
    const int a = FirstIndex();
    const int b = LastIndex();
    // The first half is the negative one. From 10 to 13 the middle is 11.5: points 10 and 11 get
    // -inY, 12 and 13 get inY.
    const float middle = static_cast<float>(a) + static_cast<float>(b - a) / 2.0f;
    for (int i = std::max(a, 0); i <= b && i < static_cast<int>(ioValues.size()); ++i)
        ioValues[static_cast<std::size_t>(i)] = static_cast<float>(i) >= middle ? inY : -inY;
}

// -- Mouse ------------------------------------------------------------------------------------------

void CurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    Guarded("mouseDown", [&] {
        const Point p = Normalise(inEvent.position);
        mLastPoint = p;
        mPressPoint = p;
        // A new press ends the adjustment of the last exponential and starts drawing another.
        if (mEditMode == kExponentialFollowUp)
            mEditMode = kExponential;
        mStroking = IsCurveParamDataValid();
        // The stroke starts as a copy of the current curve. With invalid data it stays empty, and
        // mouseDrag starts it once the data is valid.
        mStroke = mStroking ? mCurve : std::vector<float>();
        Envelopes::FrameParamEdit(*this, mCurveParamId, true);
        // Set even when the data is invalid, so that EndGesture closes the edit announced just
        // above.
        mGestureOpen = true;
    });
}

void CurveEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    Guarded("mouseDrag", [&] {
        if (!CurveValid())
            return;
        // Either no stroke has begun or the point count changed during the drag; both start again
        // from the parameter's curve.
        if (mStroke.size() != mCurve.size())
        {
            mStroke = mCurve;
            mStroking = true;
        }
        mPreview.resize(mCurve.size(), 0.0f);
        const Point p = Normalise(inEvent.position);
        // The segment runs from the press point to the mouse and is then sorted by x. The line
        // tool uses both sorted heights; the other preview tools take p.y, so their amplitude
        // follows the mouse in either direction.
        Selection segment{mPressPoint.x, p.x, mPressPoint.y, p.y};
        if (segment.x0 > segment.x1)
        {
            std::swap(segment.x0, segment.x1);
            std::swap(segment.y0, segment.y1);
        }
        mSelection = segment;
        switch (mEditMode)
        {
            case kFreehand:
                mSelection = {};
                DrawLine(mCurve, mLastPoint.x, mLastPoint.y, p.x, p.y);
                mLastPoint = p;
                // The stroke has to hold the new points before the write and the refresh below, or
                // CurveValid would put the older stroke back over them.
                mStroke = mCurve;
                // While this is set, UpdateViewFromModel pushes no history state, so a whole
                // freehand stroke becomes one undo step, pushed in mouseUp.
                mEditing = true;
                WriteCurve(false);
                break;
            case kLine:
                DrawLine(mPreview, segment.x0, segment.y0, segment.x1, segment.y1);
                break;
            case kExponential:
                DrawExponential(mPreview, p.y);
                break;
            case kSine:
                DrawSine(mPreview, p.y);
                break;
            case kNoise:
                DrawNoise(mPreview, p.y);
                break;
            case kSquare:
                DrawSquare(mPreview, p.y);
                break;
            case kEraser:
                mSelection = {};
                // Erasing is a line at height 0 from the last mouse point to this one.
                DrawLine(mCurve, mLastPoint.x, 0.0f, p.x, 0.0f);
                mStroke = mCurve;
                mLastPoint = p;
                break;
            case kExponentialFollowUp:
                // The x range and the end height of the finished exponential are kept, and the
                // mouse height now sets its steepness: y = 0 gives 12.5, y = 1 gives 25, and y =
                // -1 gives 0, which is raised to 0.001.
                mSelection.x0 = mLastSelection.x0;
                mSelection.x1 = mLastSelection.x1;
                mExponent = (p.y + 1.0f) * 12.5f;
                if (!(mExponent > 0.0f))
                    mExponent = 0.001f;
                DrawExponential(mPreview, mReleasePoint.y);
                break;
            default:
                break;
        }
        // This relies on the preview tools being numbered in one run from kLine to kSquare.
        if (mEditMode >= kLine && mEditMode <= kSquare)
            mPreviewActive = true;
        UpdateViewFromModel(-1);
        repaint();
    });
}

void CurveEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    Guarded("mouseUp", [&] {
        if (CurveValid())
        {
            mReleasePoint = Normalise(inEvent.position);
            // Saved before the selection is cleared below, because the follow-up mode takes its x
            // range from here.
            mLastSelection = {mSelection.x0, mSelection.x1, 0.0f, 0.0f};
            const int a = FirstIndex();
            const int b = LastIndex();
            const int n = static_cast<int>(std::min(mCurve.size(), mPreview.size()));
            // Starts at a + 1, so the first point keeps its old value and the new segment joins
            // the curve there. RebuildPaths draws the preview by the same rule. Freehand and
            // eraser cleared the selection while dragging; their points are already in mCurve.
            for (int i = std::max(a + 1, 0); i <= b && i < n; ++i)
                mCurve[static_cast<std::size_t>(i)] = mPreview[static_cast<std::size_t>(i)];
            if (mEditMode == kExponential)
                mEditMode = kExponentialFollowUp;
            mSelection = {};
            mPressPoint = {};
            mPreviewActive = false;
            mStroking = false;
            mStroke.clear();
            // The stroke is over and the parameter is written before PushUndoState, which reads
            // the parameter back: in the other order the history would get the curve from before
            // this edit.
            WriteCurve(false);
            PushUndoState();
            RebuildPaths();
            repaint();
        }
        mStroking = false;
        mStroke.clear();
        mEditing = false;
        // The gesture opened by the press ends even when the data turned out
        // invalid, or the host would wait for its end for ever.
        EndGesture();
    });
}

void CurveEditor::EndGesture()
{
    // Makes each begin match one end, whatever number of times this is called.
    if (!mGestureOpen)
        return;
    mGestureOpen = false;
    Envelopes::FrameParamEdit(*this, mCurveParamId, false);
}

void CurveEditor::WriteCurve(bool inNotify)
{
    // Only the "Curve" binding takes the block: writing it to every binding
    // would pour the curve's bytes into the remanence data parameter, whose
    // trail the engine owns.
    Envelopes::SetParamData(*this, mCurveParamId, mCurve.data(), mCurve.size() * sizeof(float), inNotify);
}

// -- Histories --------------------------------------------------------------------------------------

void CurveEditor::PushUndoState()
{
    // The parameter's values, not a stroke's unsaved ones.
    if (!IsCurveParamDataValid())
        return;
    // The copy is taken before the stroke is laid back into mCurve, so the history gets the
    // parameter's state while the drawing goes on undisturbed.
    std::vector<float> copy = mCurve;
    if (mStroking && mStroke.size() == mCurve.size())
        mCurve = mStroke;
    // An unchanged curve adds no step and leaves the redo stack alone, so plain view refreshes do
    // not disturb either history.
    if (!mUndoStack.empty() && mUndoStack.back() == copy)
        return;
    mUndoStack.push_back(copy);
    mRedoStack.clear();
    mRedoStack.push_back(std::move(copy));
}

void CurveEditor::Undo()
{
    // The top of the undo stack is the current curve, so a step back needs a second entry beneath
    // it. With A and B stacked, B moves to the redo stack and A is written; A alone cannot be
    // undone.
    if (mUndoStack.size() < 2)
        return;
    // Keeps the refresh caused by the write below from recording the restored curve as a new edit.
    // UpdateViewFromModel clears the flag, which also tells whether a refresh came.
    mUndoRedoing = true;
    std::vector<float> popped = std::move(mUndoStack.back());
    mUndoStack.pop_back();
    mCurve = mUndoStack.back();
    mRedoStack.push_back(std::move(popped));
    WriteCurve(true);
    // Nobody answered the announced write: the view refreshes itself.
    if (mUndoRedoing)
        UpdateViewFromModel(mCurveParamId);
}

void CurveEditor::Redo()
{
    if (mRedoStack.empty())
        return;
    mUndoRedoing = true;
    mCurve = std::move(mRedoStack.back());
    mRedoStack.pop_back();
    // The restored curve goes back on the undo stack, whose top has to be the current curve for
    // the next Undo.
    mUndoStack.push_back(mCurve);
    WriteCurve(true);
    if (mUndoRedoing)
        UpdateViewFromModel(mCurveParamId);
}

// -- View -------------------------------------------------------------------------------------------

void CurveEditor::UpdateViewFromModel(int /*inParamId*/)
{
    UpdateQuantization();
    if (mCurveParamId != -1)
        RebuildPaths();
    UpdateRemanence();
    // A change that comes from outside, with no stroke or undo under way, is recorded here as an
    // undo step of its own.
    if (!mEditing && !mUndoRedoing)
        PushUndoState();
    mUndoRedoing = false;
    repaint();
}

void CurveEditor::UpdateAfterChildrenLoading()
{
    CurveSmallView::UpdateAfterChildrenLoading();
    mReady = true;
}

void CurveEditor::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // Layouts that come before the children are loaded skip the curve work.
    if (!mReady)
        return;
    UpdateQuantization();
    UpdateRemanence();
    RebuildPaths();
}

void CurveEditor::RebuildPaths()
{
    mCurvePath.clear();
    mFillPath.clear();
    mPreviewPath.clear();
    // The paths were emptied first, so invalid data shows no curve instead of an outdated one.
    if (!CurveValid())
        return;
    const int n = mPointCount;
    // Brings the preview to the curve's length, with 0 for added points, before PointY reads from
    // it below.
    mPreview.resize(static_cast<std::size_t>(n), 0.0f);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The width is divided by the number of points, so the last one lies one step before the edge:
    // 100 points over 200 pixels end at 198. The fill is then led on to the full width.
    const float dx = w / static_cast<float>(n);
    const auto x = [dx](int inIndex) { return static_cast<float>(inIndex) * dx; };
    const int a = FirstIndex();
    const int b = LastIndex();
    float last = PointY(0);
    mCurvePath.startNewSubPath(0.0f, last);
    // The fill starts and ends at mid-height, the line of value 0, so it covers the area between
    // the curve and that line.
    mFillPath.startNewSubPath(0.0f, h / 2.0f);
    for (int k = 0; k <= a && k < n; ++k)
    {
        last = PointY(k);
        mCurvePath.lineTo(x(k), last);
        mFillPath.lineTo(x(k), last);
    }
    mPreviewPath.startNewSubPath(x(a), last);
    // The curve is built in three pieces: its own points up to a, the preview up to b, then its
    // own points again. The value "last" carries the height across each join, so the next piece
    // starts where the previous one stopped.
    if (mPreviewActive || mEditMode == kExponentialFollowUp)
        for (int k = a + 1; k <= b && k < n; ++k)
        {
            last = PointY(mPreview, k);
            mPreviewPath.lineTo(x(k), last);
            mFillPath.lineTo(x(k), last);
        }
    mCurvePath.startNewSubPath(x(b), last);
    for (int k = b + 1; k < n; ++k)
    {
        last = PointY(k);
        mCurvePath.lineTo(x(k), last);
        mFillPath.lineTo(x(k), last);
    }
    mFillPath.lineTo(w, h / 2.0f);
}

void CurveEditor::PaintContent(juce::Graphics& ioGraphics)
{
    // Scales the stroke widths with the component: at twice the reference height the curve is 6
    // wide instead of 3. Without a reference height nothing is scaled.
    const float s =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    const juce::Colour curve = mCurveColour;
    if (!isEnabled())
    {
        // The cast selects JUCE's 0 to 255 overload, where 13 is about 5 percent; the float
        // overload expects 0 to 1. A disabled editor shows just this faint curve and fill, without
        // preview, dots or trail.
        const juce::Colour dim = curve.withAlpha(static_cast<juce::uint8>(13));
        ioGraphics.setColour(dim);
        if (!mCurvePath.isEmpty())
            ioGraphics.strokePath(mCurvePath, juce::PathStrokeType(6.0f * s));
        if (!mFillPath.isEmpty())
            ioGraphics.fillPath(mFillPath);
        return;
    }
    ALookAndFeel* look = ALookAndFeel::GetInstance();
    const float glow = mGlowSize * 50.0f * s;
    if (!mCurvePath.isEmpty())
        look->StrokePathWithGlow(ioGraphics, mCurvePath, 3.0f * s, glow, curve);
    if (!mFillPath.isEmpty())
    {
        ioGraphics.setColour(curve.withAlpha(Envelopes::AlphaByte(0.3f * mAlphaValue)));
        ioGraphics.fillPath(mFillPath);
    }
    if (!mPreviewPath.isEmpty())
        look->StrokePathWithGlow(ioGraphics, mPreviewPath, 3.0f * s, glow, mEditColour);
    const juce::Colour trail = mTrailColour;
    if (!mVoiceDotsPath.isEmpty())
    {
        ioGraphics.setColour(trail);
        ioGraphics.fillPath(mVoiceDotsPath);
        look->StrokePathWithGlow(ioGraphics, mVoiceDotsPath, 3.0f * s, glow, trail);
    }
    int alpha = 255;
    const juce::PathStrokeType trailStroke(6.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (const juce::Path& path : mTrailPaths)
    {
        if (!path.isEmpty())
        {
            ioGraphics.setColour(trail.withAlpha(static_cast<juce::uint8>(alpha)));
            ioGraphics.strokePath(path, trailStroke);
        }
        // Each path is fainter than the one before: 255, 204, 163, 130. An empty path also takes
        // its step, so the opacity depends on the position in the trail, not on how many paths
        // were drawn.
        alpha = static_cast<int>(std::lround(static_cast<float>(alpha) * 0.8f));
    }
}

void RegisterCurveEditorWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "curve-editor", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                           bool& /*ioChildren*/) { return CurveEditor::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
