/*
 * Shows eleven parameters as five envelope points and lets the mouse edit them. Parameters are
 * read into durations and levels, UpdateTimes sums the durations into absolute times, and painting
 * and hit testing work from those. A drag writes the parameters first and then reads the point
 * back. The mouse handlers share the selected point, its start values and the press position, so
 * mouseDown has to come before mouseDrag and mouseUp.
 */
#include "widgets/envelopes/EnvelopeEditor.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Exception.h"
#include "widgets/Slider.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;

void PrecisionDrag::Read(const AttributeReader& inRead, const std::string& inWidget)
{
    mPrecision = inRead.Int("mouse-precision", mPrecision);
    mFineTunePrecision = inRead.Int("mouse-precision-finetune", mFineTunePrecision);
    // A drag divides the mouse movement by the precision.
    if (mPrecision == 0 || mFineTunePrecision == 0)
        KYV_THROW(inWidget, ": mouse-precision and mouse-precision-finetune must not be 0");
    mInUse = mPrecision;
}

// Distances are compared squared, so inLimit is squared too: 0.01 reaches 0.1 units. An empty list
// gives -1.
int PrecisionDrag::Nearest(const std::vector<juce::Point<float>>& inPoints, juce::Point<float> inAt, float inLimit)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < inPoints.size(); ++i)
    {
        const float d = inPoints[i].getDistanceSquaredFrom(inAt);
        if (best == -1 || d < bestDistance)
        {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best != -1 && bestDistance <= inLimit ? best : -1;
}

void PrecisionDrag::Start(juce::Point<float> inAt, const juce::MouseEvent& inEvent)
{
    // The divisor is fixed at the press, so letting go of Ctrl in mid-drag doesn't make the value
    // jump.
    mInUse = inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown() ? mFineTunePrecision : mPrecision;
    mPress = inAt;
}

float PrecisionDrag::Moved(float inStart, float inNow, float inPressed) const
{
    // A negative divisor makes the value follow the mouse: from 0.5, a movement of 0.2 gives 0.7
    // with -1 and 0.54 with -5. Counting from the press, not from the last event, keeps rounding
    // and clamping from adding up.
    return std::clamp(inStart - (inNow - inPressed) / static_cast<float>(mInUse), 0.0f, 1.0f);
}

namespace
{
// The window runs from -0.05 to 4.24 in time and from -0.03 to 1.03 in level. With durations of at
// most 1 the last point comes no later than 4 + kGap = 4.2, so it stays inside.
constexpr float kTimeMin = -0.05f;
constexpr float kTimeSpan = 4.29f;
constexpr float kLevelMax = 1.03f;
constexpr float kLevelSpan = 1.06f;
} // namespace

EnvelopeEditorAttributes EnvelopeEditor::GetEnvelopeEditorAttribute(const XmlNode& inNode, SShared& ioShared,
                                                                    const std::string& inName)
{
    const AttributeReader read(inNode, ioShared);
    PrecisionDrag drag;
    drag.Read(read, "envelopeeditor " + inName);
    EnvelopeEditorAttributes a;
    a.mPrecision = drag.mPrecision;
    a.mFineTunePrecision = drag.mFineTunePrecision;
    a.mFifthLevelLocked = read.StrictBool("y5-locked", false);
    a.mLineColour = read.Colour("line-color", a.mLineColour);
    return a;
}

std::unique_ptr<SmartComponent> EnvelopeEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const EnvelopeEditorAttributes attributes = GetEnvelopeEditorAttribute(inNode, shared, inName);
    auto editor = std::make_unique<EnvelopeEditor>(inName, attributes, &ioBuilder, ListIds(record));
    ApplyParamDisplayOptions(editor.get(), *editor, ioBuilder.GetShared().mParamTooltipManager, record);
    return editor;
}

EnvelopeEditor::EnvelopeEditor(const std::string& inName, const EnvelopeEditorAttributes& inAttributes,
                               IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds),
      mAttributes(inAttributes)
{
    // Read indexes mParamIds up to position 10 unchecked, so the count is tested before
    // UpdateViewFromModel makes the first read. An id of -1 is allowed; its value stays at the
    // initial 0.
    if (mParamIds.size() < kParamCount)
        KYV_THROW("envelopeeditor ", inName, ": needs ", kParamCount, " parameters, ", mParamIds.size(), " given");
    mDrag.mPrecision = mAttributes.mPrecision;
    mDrag.mFineTunePrecision = mAttributes.mFineTunePrecision;
    mDrag.mInUse = mDrag.mPrecision;
    SetClickOnMouseDown(true);
    UpdateViewFromModel(-1);
}

// inPosition is an index into mParamIds, not a parameter id. An unbound position gives back
// inCurrent, and Write ignores it, so a dragged point stays put on that axis.
float EnvelopeEditor::Read(std::size_t inPosition, float inCurrent)
{
    const int id = mParamIds[inPosition];
    return id == -1 ? inCurrent : GetParameterController(id).GetNormalizedValue();
}

void EnvelopeEditor::Write(std::size_t inPosition, float inValue)
{
    const int id = mParamIds[inPosition];
    if (id != -1)
        SetParamNormalizedValue(id, inValue, false);
}

void EnvelopeEditor::UpdateTimes()
{
    mTimes[0] = 0.0f;
    mTimes[1] = mDurations[1];
    mTimes[2] = mTimes[1] + mDurations[2];
    mTimes[3] = mTimes[2] + mDurations[3];
    mTimes[4] = mTimes[3] + kGap + mDurations[4];
}

// Point 3 has k = 2, so its duration comes from position 3 and its level from position 4.
void EnvelopeEditor::ReadPoint(int inPoint)
{
    const auto k = static_cast<std::size_t>(inPoint - 1);
    if (inPoint == 1)
        mLevels[0] = Read(0, mLevels[0]);
    else if (inPoint <= 4)
    {
        mDurations[k] = Read(2 * k - 1, mDurations[k]);
        mLevels[k] = Read(2 * k, mLevels[k]);
    }
    else
    {
        // Read before the duration, because it decides whether position 9 or 7 supplies it. The
        // cast drops fractions, so 0.9 counts as 0.
        mSelector = static_cast<int>(Read(10, static_cast<float>(mSelector)));
        mDurations[4] = Read(mSelector != 0 ? 9 : 7, mDurations[4]);
        mLevels[4] = Read(8, mLevels[4]);
    }
    UpdateTimes();
}

void EnvelopeEditor::UpdateViewFromModel(int /*inParamId*/)
{
    for (int point = 1; point <= 5; ++point)
        ReadPoint(point);
    // The glow and the point images reach past the widget's own bounds.
    repaint(GetBoundsWithEffects().translated(-getX(), -getY()));
}

void EnvelopeEditor::LayoutChildren()
{
    mPointSize = static_cast<int>(0.05f * static_cast<float>(getHeight()));
    UpdateViewFromModel(-1);
}

juce::Point<float> EnvelopeEditor::GetPointValue(int inPoint) const
{
    const auto k = static_cast<std::size_t>(inPoint - 1);
    return {mTimes[k], mLevels[k]};
}

// Levels grow upwards and pixels downwards, so y is measured from kLevelMax. Adding 0.5 before the
// cast rounds to the nearest pixel. In a widget of 430 by 107, time 0 at level 1 lands on (5, 3).
juce::Point<int> EnvelopeEditor::GetPointPixel(int inPoint) const
{
    const juce::Point<float> v = GetPointValue(inPoint);
    return {static_cast<int>((v.x - kTimeMin) / kTimeSpan * static_cast<float>(getWidth() - 1) + 0.5f),
            static_cast<int>((kLevelMax - v.y) / kLevelSpan * static_cast<float>(getHeight() - 1) + 0.5f)};
}

juce::Point<float> EnvelopeEditor::PixelToValue(juce::Point<int> inAt) const
{
    // A widget of no size yet still maps: a 0 divisor would give an infinite
    // or not-a-number value, written to the parameter.
    return {static_cast<float>(inAt.x) / static_cast<float>(std::max(getWidth(), 1)) * kTimeSpan + kTimeMin,
            kLevelMax - static_cast<float>(inAt.y) / static_cast<float>(std::max(getHeight(), 1)) * kLevelSpan};
}

// Points 2 to 4 use the pairs ReadPoint reads: point 2 has 1 and 2, point 4 has 5 and 6.
std::array<int, 2> EnvelopeEditor::Positions(int inPoint)
{
    if (inPoint == 1)
        return {-1, 0};
    if (inPoint == 5)
        return {7, 8};
    return {2 * inPoint - 3, 2 * inPoint - 2};
}

void EnvelopeEditor::FrameEdit(bool inBegin)
{
    for (int position : Positions(mSelected))
        if (position >= 0)
            FrameParamEdit(*this, mParamIds[static_cast<std::size_t>(position)], inBegin);
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    const juce::Point<float> at = PixelToValue(inEvent.getPosition());
    std::vector<juce::Point<float>> points;
    for (int point = 1; point <= 5; ++point)
        points.push_back(GetPointValue(point));
    // Distance is in value units, so the reach in pixels follows the widget's size: about 10
    // pixels both ways at 429 by 106.
    const int nearest = PrecisionDrag::Nearest(points, at, 0.01f);
    mSelected = nearest == -1 ? -1 : nearest + 1;
    if (mSelected != -1)
    {
        FrameEdit(true);
        mStartDuration = mSelected == 1 ? 0.0f : mDurations[static_cast<std::size_t>(mSelected - 1)];
        mStartLevel = mLevels[static_cast<std::size_t>(mSelected - 1)];
        mDrag.Start(at, inEvent);
        repaint();
    }
    SmartComponent::mouseDown(inEvent);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    if (mSelected != -1 && mDrag.mPress)
    {
        const juce::Point<float> now = PixelToValue(inEvent.getPosition());
        const float duration = mDrag.Moved(mStartDuration, now.x, mDrag.mPress->x);
        float level = mDrag.Moved(mStartLevel, now.y, mDrag.mPress->y);
        // The locked level is still written, with its value from the press.
        if (mSelected == 5 && mAttributes.mFifthLevelLocked)
            level = mStartLevel;
        const std::array<int, 2> positions = Positions(mSelected);
        if (positions[0] >= 0)
            Write(static_cast<std::size_t>(positions[0]), duration);
        Write(static_cast<std::size_t>(positions[1]), level);
        // Reading back shows what the parameters now hold and lets UpdateTimes shift the later
        // points.
        ReadPoint(mSelected);
        repaint();
    }
    SmartComponent::mouseDrag(inEvent);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    mDrag.mPress.reset();
    if (mSelected != -1)
    {
        // The edit is closed first, since FrameEdit finds its parameters through mSelected.
        FrameEdit(false);
        mSelected = -1;
    }
    SmartComponent::mouseUp(inEvent);
}

void EnvelopeEditor::PaintContent(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    std::array<juce::Point<float>, 5> p;
    for (int point = 1; point <= 5; ++point)
        p[static_cast<std::size_t>(point - 1)] = GetPointPixel(point).toFloat();
    // The control point lies 30% across and 92% of the way to the last level, so the curve is
    // steep first and then flattens. From (100, 20) to (200, 120) it is (130, 112).
    const juce::Point<float> control(p[3].x + 0.3f * (p[4].x - p[3].x), p[3].y + 0.92f * (p[4].y - p[3].y));
    juce::Path stroke;
    stroke.startNewSubPath(p[0]);
    for (std::size_t i = 1; i < 4; ++i)
        stroke.lineTo(p[i]);
    stroke.quadraticTo(control, p[4]);
    juce::Path fill;
    // The fill is carried to both side edges at the first and last levels, so the shading spans
    // the full width.
    fill.startNewSubPath(0.0f, height);
    fill.lineTo(0.0f, p[0].y);
    for (std::size_t i = 0; i < 4; ++i)
        fill.lineTo(p[i]);
    fill.quadraticTo(control, p[4]);
    fill.lineTo(width, p[4].y);
    fill.lineTo(width, height);
    fill.closeSubPath();

    const juce::Colour colour = mAttributes.mLineColour;
    ALookAndFeel::GetInstance()->DrawPathWithGlow(g, stroke, 0.007f * height, 0.03f * height, colour);
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(33)), 0.0f, 0.0f,
                                           colour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, height, false));
    g.fillPath(fill);
    const int c = mPointSize;
    for (const juce::Point<float>& point : p)
    {
        const auto x = static_cast<float>(static_cast<int>(point.x) - c / 2);
        const auto y = static_cast<float>(static_cast<int>(point.y) - c / 2);
        const auto size = static_cast<float>(c);
        g.setColour(colour);
        g.drawEllipse(x, y, size, size, 0.005f * height);
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(128)));
        g.fillEllipse(x + 1.0f, y + 1.0f, size - 2.0f, size - 2.0f);
    }
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
