#include "controller/gui/envelopes/KyvNoteCurveEditor.h"

#include "ALookAndFeel.h"
#include "basictools/Exception.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib::DeclarativeUI;
using JuceVorlakeLib::ADrawable;
using JuceVorlakeLib::ALookAndFeel;
using JuceVorlakeLib::TextDrawable;
using JuceVorlakeLib::Envelopes::At;
using JuceVorlakeLib::Envelopes::FindController;

// -- Note curve editor ----------------------------------------------------------------------------

KyvNoteCurveEditor::KyvNoteCurveEditor(const std::string& inName, IViewControllerGenerator* inGenerator,
                                       const std::vector<int>& inParamIds)
    : NoteCurveEditor(inName, inGenerator, inParamIds)
{
    // Tensions are exchanged as 0..1, 0.5 being a straight segment.
    mCurvesNormalised = true;
}

void KyvNoteCurveEditor::InitFromXml(const ParametersAttributes& inParams, const XmlNode& inNode, SShared& ioShared)
{
    NoteCurveEditor::InitFromXml(inParams, inNode, ioShared);
    for (std::size_t i = 0; i < inParams.mTitles.size() && i < inParams.mParamIds.size(); ++i)
    {
        const std::string& name = inParams.mTitles[i];
        const int id = inParams.mParamIds[i];
        if (name.find("Edited Point") != std::string::npos)
            mEditedPointParam = id;
        if (name.find("Edited Note") != std::string::npos)
            mEditedNoteParam = id;
        if (name.find("Edited Level") != std::string::npos)
            mEditedLevelParam = id;
        if (name.find("Edited Tension") != std::string::npos)
            mEditedTensionParam = id;
    }
    if (inParams.mParamIds.size() > 128)
        mBlockParam = inParams.mParamIds[128];
}

void KyvNoteCurveEditor::Write(int inParamId, float inValue)
{
    if (FindController(*this, inParamId) != nullptr)
        SetParamNormalizedValue(inParamId, inValue, false);
}

float KyvNoteCurveEditor::PixelToX(int inPixel, int /*inOrigin*/)
{
    // A view of no width would divide by zero: NaN written into the break point.
    const float w = static_cast<float>(std::max(getWidth(), 1));
    return std::round(static_cast<float>(inPixel) / w * 127.0f) / 127.0f;
}

void KyvNoteCurveEditor::SendEditedPoint()
{
    if (IBoundParameterController* controller = FindController(*this, mEditedPointParam))
    {
        const int count = controller->GetDiscreteValueCount();
        Write(mEditedPointParam, count <= 1 ? 0.0f : static_cast<float>(mEditedPoint) / static_cast<float>(count - 1));
    }
}

void KyvNoteCurveEditor::SendEditedNoteAndLevel()
{
    if (mEditedPoint < 0 || mEditedPoint >= mNbPoints)
        return;
    Write(mEditedNoteParam, mX[At(mEditedPoint)]);
    Write(mEditedLevelParam, 1.0f - mLevel[At(mEditedPoint)]);
}

void KyvNoteCurveEditor::SendEditedTension()
{
    if (mEditedPoint < 0 || mEditedPoint >= mNbPoints)
        return;
    // The last point has no segment after it.
    const bool last = mEditedPoint == mNbPoints - 1;
    Write(mEditedTensionParam, last || At(mEditedPoint) >= mCurve.size() ? 0.5f : mCurve[At(mEditedPoint)]);
}

void KyvNoteCurveEditor::SendPoint(int inIndex)
{
    NoteCurveEditor::SendPoint(inIndex);
    SendEditedNoteAndLevel();
}

void KyvNoteCurveEditor::SendCurve(int inSegment)
{
    NoteCurveEditor::SendCurve(inSegment);
    SendEditedTension();
}

void KyvNoteCurveEditor::SetEditedPoint(int inIndex, bool inSendToParam)
{
    NoteCurveEditor::SetEditedPoint(inIndex, inSendToParam);
    SendEditedPoint();
    SendEditedNoteAndLevel();
    SendEditedTension();
}

void KyvNoteCurveEditor::UpdateViewFromModel(int inParamId)
{
    NoteCurveEditor::UpdateViewFromModel(inParamId);
    // Only -1 is no parameter: internal ones carry bit 31 and read negative.
    if (inParamId == -1 || inParamId == mBlockParam)
        return;
    IBoundParameterController* controller = FindController(*this, inParamId);
    if (inParamId == mEditedPointParam)
    {
        const int v = controller != nullptr ? controller->GetDiscreteIndex() : 0;
        if (v >= 0 && v < mNbPoints)
            SetEditedPoint(v, false);
        else
            SendEditedPoint();
        return;
    }
    const int i = mEditedPoint;
    // Without an edited point there is no segment to place: its index would
    // read past the curve's points.
    if (i < 0 || i >= mNbPoints)
        return;
    // A parameter without a control has no value to take: the point is only placed again.
    const bool valued = controller != nullptr;
    const float c = valued ? controller->GetNormalizedValue() : 0.0f;
    if (valued && inParamId == mEditedNoteParam)
    {
        const int wanted = static_cast<int>(static_cast<float>(getWidth()) * c);
        const int q = ConstrainPointX(i, wanted, false);
        mX[At(i)] = PixelToX(q, -1);
        if (q != wanted)
            SendEditedNoteAndLevel();
        SendPoint(i);
        SendPointsFrom(0);
    }
    else if (valued && inParamId == mEditedLevelParam)
    {
        mLevel[At(i)] = 1.0f - c;
        SendPoint(i);
        SendPointsFrom(0);
    }
    else if (valued && inParamId == mEditedTensionParam)
    {
        if (i <= mNbPoints - 2 && At(i) < mCurve.size())
        {
            mCurve[At(i)] = c;
            if (BendableSegment* segment = GetSegment(i))
                segment->mTension = std::clamp((2.0f * c - 1.0f) * mMaxTension, -mMaxTension, mMaxTension);
            SendCurve(i);
        }
    }
    PlacePoint(i);
    if (i + 1 < mNbPoints)
        PlaceSegment(i);
    EmitPointMoved(i);
    repaint();
}

// -- Classic level scaling ------------------------------------------------------------------------

KyvOriginalLevelScaling::KyvOriginalLevelScaling(const std::string& inName, IViewControllerGenerator* inGenerator,
                                                 const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds)
{
    // Three parameters, or five with the two depths after them. The
    // editor's shipped views pass five: refusing them would throw out of
    // the editor's build and leave the user without an editor at all. With
    // the depths each side is drawn as deep as it plays: the full-depth
    // shapes of three parameters did not show the sound being made (a side
    // at depth 0 plays flat, yet its view showed a full curve).
    if (mParamIds.size() != 3 && mParamIds.size() != 5)
        KYV_THROW("[KYV Orig Lvl Scl] Incorrect nb of parameters");
}

void KyvOriginalLevelScaling::UpdateAfterChildrenLoading()
{
    mReferenceHeight = static_cast<float>(getHeight());
    // The view starts from the parameters' current values.
    for (int id : mParamIds)
        UpdateViewFromModel(id);
}

void KyvOriginalLevelScaling::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // The lines grow with the widget.
    if (mReferenceHeight > 0.0f)
        mLineScale = static_cast<float>(getHeight()) * 4.0f / mReferenceHeight;
}

void KyvOriginalLevelScaling::UpdateViewFromModel(int inParamId)
{
    IBoundParameterController* controller = FindController(*this, inParamId);
    if (controller == nullptr)
        return;
    const bool withDepths = mParamIds.size() == 5;
    if (inParamId == mParamIds[0])
    {
        TextDrawable& text = GetTextDrawable();
        SetText(controller->GetValueText());
        if (text.GetJustification() != juce::Justification::centredTop)
            text.SetJustification(juce::Justification::centredTop);
    }
    else if (inParamId == mParamIds[1] || inParamId == mParamIds[2])
    {
        const int shape = controller->GetDiscreteIndex();
        if (shape >= 0 && shape <= kPositiveLinear)
            (inParamId == mParamIds[1] ? mLeft : mRight) = shape;
    }
    else if (withDepths && (inParamId == mParamIds[3] || inParamId == mParamIds[4]))
        (inParamId == mParamIds[3] ? mLeftDepth : mRightDepth) =
            std::clamp(controller->GetNormalizedValue(), 0.0f, 1.0f);
    repaint();
}

juce::Path KyvOriginalLevelScaling::CurvePath(int inLeft, int inRight, float inLeftDepth, float inRightDepth,
                                              float inWidth, float inHeight)
{
    // Sampled: the exponential shapes are quarter ellipses, flat at the
    // break point and steepest at the keyboard's ends, as the arcs above.
    const float cx = inWidth / 2.0f;
    const float cy = inHeight / 2.0f;
    constexpr int kSteps = 64;
    juce::Path path;
    for (int i = 0; i <= kSteps; ++i)
    {
        const float x = inWidth * static_cast<float>(i) / kSteps;
        const bool left = x < cx;
        const int shape = left ? inLeft : inRight;
        const float depth = std::clamp(left ? inLeftDepth : inRightDepth, 0.0f, 1.0f);
        const float u = cx > 0.0f ? std::min(std::abs(x - cx) / cx, 1.0f) : 0.0f;
        const bool exponential = shape == kNegativeExponential || shape == kPositiveExponential;
        const float offset = exponential ? 1.0f - std::sqrt(1.0f - u * u) : u;
        const bool rising = shape == kPositiveExponential || shape == kPositiveLinear;
        const float y = cy + (rising ? -1.0f : 1.0f) * cy * depth * offset;
        if (i == 0)
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
    }
    return path;
}

juce::Path KyvOriginalLevelScaling::CurvePath(int inLeft, int inRight, float inWidth, float inHeight)
{
    const float cx = inWidth / 2.0f;
    const float cy = inHeight / 2.0f;
    const float pi = juce::MathConstants<float>::pi;
    juce::Path path;
    const bool rising = inLeft == kPositiveExponential || inLeft == kPositiveLinear;
    path.startNewSubPath(0.0f, rising ? 0.0f : inHeight);
    switch (inLeft)
    {
        case kNegativeExponential:
            path.addCentredArc(cx, inHeight, cx, cy, 0.0f, 1.5f * pi, 2.0f * pi);
            break;
        case kPositiveExponential:
            path.addCentredArc(cx, 0.0f, cx, cy, 0.0f, 1.5f * pi, pi);
            break;
        default:
            path.lineTo(cx, cy);
            break;
    }
    switch (inRight)
    {
        case kNegativeExponential:
            path.addCentredArc(cx, inHeight, cx, cy, 0.0f, 0.0f, 0.5f * pi);
            break;
        case kPositiveExponential:
            path.addCentredArc(cx, 0.0f, cx, cy, 0.0f, pi, 0.5f * pi);
            break;
        case kPositiveLinear:
            path.lineTo(inWidth, 0.0f);
            break;
        default:
            path.lineTo(inWidth, inHeight);
            break;
    }
    return path;
}

void KyvOriginalLevelScaling::PaintContent(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float cx = W / 2.0f;
    const float cy = H / 2.0f;
    const float pi = juce::MathConstants<float>::pi;
    const float t = mLineScale;
    const ADrawable& look = GetCurrentDrawable();
    // The axes and the outlines of every shape, in the background colour on
    // the section under the view; with the depths as without them.
    g.setColour(look.GetBackground().GetColour());
    g.drawLine(0.0f, cy, W, cy, 0.7f * t);
    g.drawLine(cx, H, cx, 0.15f * H, 0.7f * t);
    juce::Path outlines;
    outlines.startNewSubPath(0.0f, 0.0f);
    outlines.addCentredArc(cx, 0.0f, cx, cy, 0.0f, 1.5f * pi, 0.5f * pi);
    outlines.lineTo(0.0f, H);
    outlines.addCentredArc(cx, H, cx, cy, 0.0f, 1.5f * pi, 2.5f * pi);
    outlines.closeSubPath();
    g.strokePath(outlines, juce::PathStrokeType(0.7f * t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const bool withDepths = mParamIds.size() == 5;
    const juce::Path curve =
        withDepths ? CurvePath(mLeft, mRight, mLeftDepth, mRightDepth, W, H) : CurvePath(mLeft, mRight, W, H);
    ALookAndFeel::GetInstance()->StrokePathWithGlow(g, curve, t, 8.0f * t, look.GetForeground().GetColour());
    look.PaintText(g);
}

} // namespace Vorlake::KYV
