/*
 * Draws an envelope through five points and lets the user drag them, with each parameter held in a
 * numbered slot. A parameter change enters at UpdateViewFromModel; UpdateSlotValue turns it into
 * pixels in mSlotValues and PlaceForSlot moves the points. PointDragged goes the other way, from
 * pixels to normalised parameter values. Without a feedback type PaintContent draws the widget;
 * with one, PublishFrame stores a locked copy that RenderOpenGLContent draws. Point sizes and the
 * plateau width must be known before slot values are computed, which LayoutChildren ensures.
 */
#include "widgets/envelopes/ADSREnvelope.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/NumberText.h"
#include "basictools/math/mapping/ArithmeticExpression.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "graphics/RenderContext.h"
#include "widgets/sliders/AttributeRowHooks.h"
#include "widgets/sliders/SliderReading.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
// The position of a name is its slot number, and the two tests below compare these numbers as
// literals: 3 is "release", 14 is "amplitudeStart". A name inserted in the middle renumbers those
// after it, so the literals and the slot constants would have to follow.
const std::vector<std::string>& SlotNames()
{
    static const std::vector<std::string> kNames = {"attack",
                                                    "decay",
                                                    "sustain",
                                                    "release",
                                                    "delay",
                                                    "att_curve",
                                                    "dec_curve",
                                                    "rel_curve",
                                                    "peak",
                                                    "initialPeak",
                                                    "releaseLevel",
                                                    "feedback_current_phase",
                                                    "feedback_phase_position",
                                                    "edited_point",
                                                    "amplitudeStart",
                                                    "feedback_value"};
    return kNames;
}

// Attack, decay, release and delay hold a stage width. Slot 2 lies between them but is the
// sustain, a level.
bool IsTimeSlot(int inSlot)
{
    return inSlot == 0 || inSlot == 1 || inSlot == 3 || inSlot == 4;
}
// Sustain, peak, initial peak, release level, start level and feedback value hold a height in
// pixels above the bottom edge, not a y coordinate.
bool IsLevelSlot(int inSlot)
{
    return inSlot == 2 || inSlot == 8 || inSlot == 9 || inSlot == 10 || inSlot == 14 || inSlot == 15;
}

// A slot value as a length in pixels; a slot still uncomputed (FLT_MAX)
// counts as 0.
float PixelLength(float inValue)
{
    // The limit also keeps the cast in ToPixel defined, since converting a float outside the range
    // of int is undefined behaviour.
    return std::isfinite(inValue) && std::abs(inValue) < 1.0e7f ? inValue : 0.0f;
}

// A pixel position from a slot value.
int ToPixel(float inValue)
{
    return static_cast<int>(PixelLength(inValue));
}

// The stage shape (e^(c t) - 1)/(e^c - 1); straight for c = 0.
float Shape(float inT, float inCurve)
{
    // At c = 0 the formula would be 0/0, hence the separate straight case. For c = 2 and t = 0.5
    // it gives 1.718 / 6.389 = 0.269: a positive curve starts slowly and ends steeply. std::expm1
    // keeps the digits that e^x - 1 loses for a small curve.
    if (inCurve == 0.0f)
        return inT;
    return std::expm1(inCurve * inT) / std::expm1(inCurve);
}

// The t where the stage shape reaches inFraction (its inverse).
float InverseShape(float inFraction, float inCurve)
{
    if (inCurve == 0.0f)
        return inFraction;
    // Takes the example of Shape back: log1p(0.269 * 6.389) / 2 = log1p(1.718) / 2 = 0.5.
    return std::log1p(inFraction * std::expm1(inCurve)) / inCurve;
}

// The x where the stage from inStart to inEnd (plateau inSigma, curve inCurve)
// is at the voice's level inY. A straight stage follows its line, past the
// stage too: a level outside it (a release leaving from another level than
// the sustain) lands on the line's extension. A curved stage gives the x where
// the curve crosses the level held between the stage's ends, so the log never
// sees a fraction that has no crossing.
float LevelX(juce::Point<float> inStart, juce::Point<float> inEnd, float inSigma, float inY, float inCurve)
{
    // A flat stage has no single crossing and would divide by zero. The sustain phase, which
    // starts and ends at point 3, comes through here too.
    if (inEnd.y == inStart.y)
        return inEnd.x;
    const float fraction = (inY - inStart.y) / (inEnd.y - inStart.y);
    const float t = inCurve == 0.0f ? fraction : InverseShape(std::clamp(fraction, 0.0f, 1.0f), inCurve);
    // The plateau is taken off the stage's width and added to its start. From (100, 180) to (200,
    // 80) with a plateau of 20, level y = 130 gives the fraction 0.5 and x = 80 * 0.5 + 100 + 20 =
    // 160.
    return (inEnd.x - inStart.x - inSigma) * t + inStart.x + inSigma;
}
} // namespace

ADSREnvelope::ADSREnvelope(const std::string& inName, IViewControllerGenerator* inGenerator,
                           const ParametersAttributes& inParams, bool inShiftDrag)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, SlotNames(), inParams)
{
    // Create assigns the complete mSettings after this constructor has returned, so nothing in
    // here may depend on any other attribute of the GUI file.
    mSettings.mShiftDrag = inShiftDrag;
    // Slots 0 to 3 are attack, decay, sustain and release, the ones an envelope cannot do without.
    for (std::size_t slot = 0; slot < 4; ++slot)
        CheckRequiredParameter(slot);
    // Each of the two places the feedback dot along its stage, one by level and one by elapsed
    // fraction, so with both bound the position would be ambiguous.
    if (IsBound(kFeedbackPosition) && IsBound(kFeedbackValue))
        KYV_THROW("(", inName, ") can't use both feedback_value and feedback_phase_position");
    RegisterSlot<void(int, int)>("adsrenvelope_status", [this](int inIndex, int inStatus) {
        // The slot counts envelopes from 0 and the "index" attribute from 1: a status sent for
        // index 0 reaches the envelope with index="1".
        if (mSettings.mIndex == inIndex + 1)
            SetStatus(inStatus);
    });
    RegisterSignal<void(double)>("SendLastPtPosition", &mLastPointPosition);
    RegisterSlot<void()>("LastPtPositionAsked", [this] { EmitLastPointPosition(); });
    RegisterSlot<void(const std::string&)>("SetPointInnerDotColor", [this](const std::string& inText) {
        const juce::Colour colour = ParseHexColour(inText);
        for (auto& point : mPoints)
            point->SetDotColour(colour, mPointStyle.mDotSize);
    });
    RegisterNamedSlots(*this);
    // The point edits are announced through the binding's value signals.
    RegisterNamedSignals(*this);
    mHasDelay = IsBound(kDelay);
    // A start level counts only together with a delay stage. With amplitudeStart bound alone,
    // point 0 stays hidden and disabled.
    mHasStartLevel = mHasDelay && IsBound(kAmplitudeStart);
    // FLT_MAX marks a slot as not yet computed. It differs from any real pixel value, so the first
    // UpdateSlotValue reports a change, and PixelLength reads it as 0.
    mSlotValues.fill(FLT_MAX);
    for (int i = 0; i < 5; ++i)
    {
        mPoints[static_cast<std::size_t>(i)] =
            std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i, juce::Point<float>());
        // Added without being shown, because which points appear depends on the bound slots, as
        // decided below.
        addChildComponent(mPoints[static_cast<std::size_t>(i)].get());
    }
    for (int i : {2, 3, 4})
        mPoints[static_cast<std::size_t>(i)]->setVisible(true);
    mPoints[1]->setVisible(mHasDelay || IsBound(kInitialPeak));
    if (!mHasStartLevel)
    {
        mPoints[0]->setVisible(false);
        mPoints[0]->setEnabled(false);
    }
    // The phase is read as a discrete index and used as a stage number, which a continuous
    // parameter could not supply.
    if (IsBound(kFeedbackPhase))
    {
        IBoundParameterController* phase = FindController(*this, SlotId(kFeedbackPhase));
        if (phase == nullptr || phase->GetDiscreteValueCount() <= 0)
            KYV_THROW("[ADSR] Feedback Current Phase must be discrete");
    }
}

ADSREnvelope::~ADSREnvelope()
{
    // Detaches the children while the envelope's members still exist. This deletes nothing: the
    // points belong to the unique_ptrs in mPoints, the segments to the named-child list.
    removeAllChildren();
}

std::unique_ptr<SmartComponent> ADSREnvelope::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const AttributeReader read(inNode, shared);
    Settings s;
    if (const XmlAttribute* index = XMLUtils::GetAttribute("index", read.Node(), read.Style()))
        s.mIndex = static_cast<int>(ArithmeticExpression::Evaluate(XmlValue(index), shared.mDoubleConstants));
    const std::string style = read.Text("sustain-style", "none");
    s.mSustainStyle = style == "img" ? 1 : (style == "line" ? 2 : 0);
    // Only the "line" style has a plateau. For the others the size stays 0, so sustain-size has no
    // effect and the release begins right at point 3.
    s.mSustainSize = s.mSustainStyle == 2 ? read.Float("sustain-size", 1.0f) : 0.0f;
    s.mUsingRates = read.Bool("using-rates", false);
    s.mLinearTime = read.Bool("linear-time", true);
    s.mShiftDrag = read.Bool("shift-drag-enable", false);
    s.mDrawGlow = read.Bool("draw-glow", true);
    s.mFillBelow = read.Bool("fill-below", true);
    s.mPrettyAlpha = read.Bool("pretty-alpha", false);
    s.mBipolar = read.Bool("bipolar", false);
    s.mLineThickness = read.Float("line-thickness", 4.0f);
    s.mPrettyAlphaAmount = read.Float("pretty-alpha-amount", 0.3f);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto envelope = std::make_unique<ADSREnvelope>(inName, &ioBuilder, record, s.mShiftDrag);
    DraggablePoint::GetDraggablePointAttribute(*envelope, read);
    s.mDefaultColour = read.Colour("default-color", s.mDefaultColour);
    s.mHighlightColour = read.Colour("hl-color", s.mHighlightColour);
    // Read only when present, so that an absent attribute keeps the default of Settings.
    // CurveOfStage uses this curve when no decay curve parameter is bound.
    if (read.Has("fake-decay-release-curve"))
        s.mFakeDecayCurve = read.Float("fake-decay-release-curve", 0.0f);
    s.mFakeReleaseCurve = read.Float("fake-release-curve", 0.0f);
    // Must be read before the two point sizes below, whose defaults are multiples of it: a scale
    // of 0.5 gives a feedback point of 12.8 and a handle of 32. Text that holds no number gives 0.
    if (read.Has("widgets-scale"))
        s.mWidgetsScale = ReadLeadingFloat(read.Text("widgets-scale", "1")).value_or(0.0f);
    s.mCurveEdition = read.Bool("allow-curve-edition", false);
    s.mGridColour = read.Colour("grid-color", s.mGridColour);
    // A count of 0 would divide the grid spacing by zero: it keeps one division.
    s.mHorizontalGrid = std::max(1u, read.Unsigned("horizontal-grid", 1));
    s.mVerticalGrid = std::max(1u, read.Unsigned("vertical-grid", 1));
    s.mSegmentPointColour = read.Colour("seg-pt-color", s.mSegmentPointColour);
    s.mFeedbackColour = read.Colour("feedback-color", s.mFeedbackColour);
    s.mFeedbackWidth = read.Float("feedback-width", -1.0f);
    s.mFeedbackPointSize = read.Float("feedback-point-size", s.mWidgetsScale * 25.6f);
    s.mPointSize = read.Float("point-size", s.mWidgetsScale * 64.0f);
    const std::string feedback = read.Text("feedback-type", "");
    if (feedback == "smooth-scanner")
        s.mFeedbackType = kSmoothScanner;
    else if (feedback == "hard-scanner")
        s.mFeedbackType = kHardScanner;
    else if (feedback == "vertical-bar")
        s.mFeedbackType = kVerticalBar;
    else if (!feedback.empty())
        KYV_THROW("[ADSR] Unknown feedback type ", feedback);
    // Replaces the settings as a whole, including the shift flag given to the constructor, so
    // every value wanted from the node has to be in s by now.
    envelope->mSettings = s;
    return envelope;
}

const AttributesTable& ADSREnvelope::GetAttributes() const
{
    // Built once, by the first envelope that asks, and then shared by all of them. The callbacks
    // below therefore capture nothing and work on the envelope passed to them; a captured this
    // would keep pointing at the first one.
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        using C = juce::Colour;
        AttributesTable t = SliderReading::CopyTable(SmartComponent::GetAttributes(), "adsrenvelope");
        KYV_SLIDER_ROW(ADSREnvelope, t, "index", K::Int, int, 0, mSettings.mIndex);
        KYV_SLIDER_ROW(ADSREnvelope, t, "sustain-style", K::Int, int, 0, mSettings.mSustainStyle);
        KYV_SLIDER_ROW(ADSREnvelope, t, "sustain-size", K::Double, float, 0.0f, mSettings.mSustainSize);
        KYV_SLIDER_ROW(ADSREnvelope, t, "using-rates", K::Bool, bool, false, mSettings.mUsingRates);
        KYV_SLIDER_ROW(ADSREnvelope, t, "linear-time", K::Bool, bool, true, mSettings.mLinearTime);
        KYV_SLIDER_ROW(ADSREnvelope, t, "default-color", K::Colour, C, C(0x4C6551D0u), mSettings.mDefaultColour);
        KYV_SLIDER_ROW(ADSREnvelope, t, "hl-color", K::Colour, C, C(0x0000A8FFu), mSettings.mHighlightColour);
        KYV_SLIDER_ROW(ADSREnvelope, t, "draw-glow", K::Bool, bool, true, mSettings.mDrawGlow);
        KYV_SLIDER_ROW(ADSREnvelope, t, "shift-drag-enable", K::Bool, bool, false, mSettings.mShiftDrag);
        // The time axis attributes move the points: lay them out again.
        SliderReading::CallAfterSet<ADSREnvelope>(t, {"sustain-style", "sustain-size", "using-rates", "linear-time"},
                                                  [](ADSREnvelope& ioEnvelope) { ioEnvelope.LayoutChildren(); });
        // The OpenGL frame holds the glow size.
        SliderReading::CallAfterSet<ADSREnvelope>(t, {"draw-glow"},
                                                  [](ADSREnvelope& ioEnvelope) { ioEnvelope.UpdateOnColorChanged(); });
        return t;
    }();
    return table;
}

bool ADSREnvelope::CreateSlot(const std::string& inName)
{
    // Created on request instead of in the constructor. The return value true says that the name
    // was handled; other names go to the base class.
    if (inName == "SetSegmentPointColor")
    {
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inText) {
            const juce::Colour colour = ParseHexColour(inText);
            // A segment is absent when its curve parameter is not bound or curve editing is off.
            for (auto& segment : mSegments)
                if (segment)
                {
                    segment->mColour = colour;
                    segment->repaint();
                }
            repaint();
        });
        return true;
    }
    return SmartComponent::CreateSlot(inName);
}

float ADSREnvelope::NormalisedOf(int inSlot)
{
    IBoundParameterController* controller = FindController(*this, SlotId(inSlot));
    return controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
}

// Returns a reference, so the fallback is a static object that outlives the call.
const MappingTools::ParamMapping& ADSREnvelope::MappingOf(int inSlot)
{
    // A parameter without a mapping of its own reads as plain 0..1.
    static const MappingTools::ParamMapping kLinear;
    IBoundParameterController* controller = IsBound(inSlot) ? FindController(*this, SlotId(inSlot)) : nullptr;
    const MappingTools::ParamMapping* mapping = controller != nullptr ? controller->GetMapping() : nullptr;
    return mapping != nullptr ? *mapping : kLinear;
}

// The inverse of the time branch in UpdateSlotValue: turns the share of a stage's greatest width
// into a normalised value. With linear time and a mapping of plain = 10 * d * d, half the width is
// the plain value 5, which is 0.707 normalised. Without linear time the share is already the
// normalised value.
float ADSREnvelope::TimeToNormalised(int inSlot, float inFraction)
{
    if (!mSettings.mLinearTime)
        return inFraction;
    const MappingTools::ParamMapping& mapping = MappingOf(inSlot);
    return mapping.ToNormalized(inFraction * mapping.ToValue(1.0f));
}

// The width left for the timed stages once the sustain plateau is taken out.
float ADSREnvelope::StageRoom() const
{
    return static_cast<float>(getWidth()) - mSustainWidth;
}

// Computes the pixel value of one slot from its parameter and stores it without moving anything.
// The result tells the caller whether PlaceForSlot is needed. It relies on the size of point 0 and
// on mSustainWidth, so both must be up to date.
bool ADSREnvelope::UpdateSlotValue(int inSlot)
{
    if (inSlot < 0 || inSlot >= kSlotCount || !IsBound(inSlot))
        return false;
    const float h = static_cast<float>(getHeight());
    const float p = static_cast<float>(mPoints[0]->getHeight());
    float value = 0.0f;
    const float d = NormalisedOf(inSlot);
    // The range is shortened by the handle so that it stays inside the widget at the top, and in
    // bipolar mode at the bottom too. With h = 200, p = 20 and d = 0.5, the unipolar height is 0.5
    // * 190 = 95 and the bipolar one 0.5 * 180 + 10 = 100, exactly the middle.
    if (IsLevelSlot(inSlot))
        value = mSettings.mBipolar ? d * (h - p) + p / 2.0f : d * (h - p / 2.0f);
    else if (IsTimeSlot(inSlot))
    {
        // Under linear time a stage is as long as its plain time (P, the
        // top of the range, fills it); otherwise the normalised value is used.
        const MappingTools::ParamMapping& mapping = MappingOf(inSlot);
        const float top = mapping.ToValue(1.0f);
        const bool linear = mSettings.mLinearTime;
        float e = linear ? mapping.ToValue(d) : d;
        // A rate runs against time: the highest rate gives a stage of width 0, the lowest the full
        // width.
        if (mSettings.mUsingRates)
            e = (linear ? top : 1.0f) - e;
        // Each stage may take a third of the room, or a quarter with a delay. With a top of 10, a
        // plain time of 5, no delay and 300 pixels of room, the width is 5 / (10 * 3) * 300 = 50
        // of at most 100 pixels.
        const float g = linear ? top : 1.0f;
        // A time range whose top is 0 would give an infinite or NaN stage
        // width, and the point's pixel conversion is undefined for it.
        value = g != 0.0f ? e / (g * (mHasDelay ? 4.0f : 3.0f)) * StageRoom() : 0.0f;
    }
    else if (inSlot == kAttCurve || inSlot == kDecCurve || inSlot == kRelCurve)
    {
        const float plain = MappingOf(inSlot).ToValue(d);
        // Almost straight curves are set to exactly 0, the value that the drawing code tests for
        // to take its straight-line branch.
        value = std::abs(plain) < 0.00001f ? 0.0f : plain;
    }
    else if (inSlot == kFeedbackPhase)
    {
        IBoundParameterController* controller = FindController(*this, SlotId(inSlot));
        const int index = controller != nullptr ? controller->GetDiscreteIndex() : 0;
        // Stage numbers count the delay as 1, attack 2, decay 3, sustain 4 and release 5. A
        // parameter of an envelope without delay has no entry for it, so its index 1 becomes 2; 0
        // stays 0 and means that no stage is running.
        value = static_cast<float>(index != 0 && !mHasDelay ? index + 1 : index);
    }
    else if (inSlot == kFeedbackPosition)
        value = d;
    // An exact comparison is enough: an unchanged parameter in an unchanged layout goes through
    // the same arithmetic and gives the same float.
    const bool changed = value != mSlotValues[static_cast<std::size_t>(inSlot)];
    mSlotValues[static_cast<std::size_t>(inSlot)] = value;
    return changed;
}

// Moves the points that depend on one slot. Horizontally each point is placed relative to the one
// before it, so a change runs on from delay to attack, decay and release unless inThisSlotOnly is
// set. The values come from mSlotValues, so UpdateSlotValue has to run first.
void ADSREnvelope::PlaceForSlot(int inSlot, bool inThisSlotOnly)
{
    const int h = getHeight();
    const auto value = [this](int inSlotIndex) { return mSlotValues[static_cast<std::size_t>(inSlotIndex)]; };
    // Slot values count upwards from the bottom edge, component coordinates downwards from the
    // top: a height of 95 in a widget of 200 becomes y = 105.
    const auto yOf = [h](float inHeight) { return ToPixel(static_cast<float>(h) - inHeight); };
    switch (inSlot)
    {
        case kSustain:
            mPoints[3]->SetNormalisedY(yOf(value(kSustain)));
            break;
        case kPeak:
            mPoints[2]->SetNormalisedY(yOf(value(kPeak)));
            break;
        case kInitialPeak:
            mPoints[1]->SetNormalisedY(yOf(value(kInitialPeak)));
            break;
        case kReleaseLevel:
            // Without a start level the curve begins at the level where the release ends, so point
            // 0 follows point 4.
            if (!mHasStartLevel)
                mPoints[0]->SetNormalisedY(yOf(value(kReleaseLevel)));
            mPoints[4]->SetNormalisedY(yOf(value(kReleaseLevel)));
            break;
        case kAmplitudeStart:
            mPoints[0]->SetNormalisedY(yOf(value(kAmplitudeStart)));
            PlaceForSlot(kDelay, inThisSlotOnly);
            break;
        case kDelay:
            mPoints[1]->SetNormalisedX(ToPixel(value(kDelay)));
            // Point 1 is the start of the attack, so the later points have to move along with it.
            if (!inThisSlotOnly)
                PlaceForSlot(kAttack, false);
            break;
        case kAttack:
        case kDecay:
        case kRelease:
        {
            // Stage j ends at point j + 2, its width after the end of the
            // previous stage (and, for the release, after the sustain plateau).
            const int stage = inSlot == kAttack ? 0 : (inSlot == kDecay ? 1 : 2);
            // The plateau and the stage's width are added before the one
            // truncation, as the plateau is drawn: a fractional plateau then
            // leaves the release point on the plateau's end, not a pixel short.
            const float plateau = inSlot == kRelease ? PixelLength(mSustainWidth) : 0.0f;
            mPoints[At(stage + 2)]->SetNormalisedX(mPoints[At(stage + 1)]->GetCentre().x +
                                                   ToPixel(plateau + PixelLength(value(inSlot))));
            PlaceSegment(stage);
            // Each call places the next stage from the point that has just moved, so the order
            // attack, decay, release matters.
            if (!inThisSlotOnly && inSlot != kRelease)
                PlaceForSlot(inSlot == kAttack ? kDecay : kRelease, false);
            break;
        }
        default:
            // A curve change moves no point, but its segment handle sits on
            // the curve: it is placed again below.
            if (inSlot < 0 || inSlot >= kSlotCount)
                return;
            break;
    }
    // Slots above the release level belong to feedback, the edited point and the start level, and
    // place no segment here. A point between two stages is an end of both: moving the peak changes
    // segments 0 and 1, moving the sustain 1 and 2.
    if (mSettings.mCurveEdition && inSlot <= kReleaseLevel)
    {
        std::vector<int> segments;
        if (inSlot == kAttack || inSlot == kPeak)
            segments = {0, 1};
        else if (inSlot == kDecay || inSlot == kSustain || inSlot == kDecCurve)
            segments = {1, 2};
        else if (inSlot == kRelease || inSlot == kRelCurve || inSlot == kReleaseLevel)
            segments = {2};
        else
            segments = {0};
        for (int segment : segments)
            PlaceSegment(segment);
    }
    repaint();
}

// Computes everything again from the current size. The plateau width and the point sizes come
// first because UpdateSlotValue reads both; the slots follow, then the frame for OpenGL.
void ADSREnvelope::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const float h = static_cast<float>(getHeight());
    mSustainWidth = static_cast<float>(getWidth()) * mSettings.mSustainSize * Quarter();
    const float side = GetRenderScale() * mSettings.mPointSize;
    for (auto& point : mPoints)
    {
        point->setSize(static_cast<int>(side), static_cast<int>(side));
        point->LayoutChildren();
    }
    // Placing the attack already moves the decay and release points while their slots may still be
    // uncomputed, and these count as 0 until their turn. The delay, slot 4, runs through all the
    // stages again, which leaves the points at their final places.
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        // An unbound peak is put where a bound one would be at full unipolar level, half a handle
        // below the top edge.
        if (IsBound(slot))
            UpdateSlotValue(slot);
        else if (slot == kPeak)
            mSlotValues[static_cast<std::size_t>(slot)] = h - side / 2.0f;
        else
            mSlotValues[static_cast<std::size_t>(slot)] = mSettings.mBipolar ? h / 2.0f : 0.0f;
        PlaceForSlot(slot, false);
    }
    mPoints[0]->SetNormalisedX(0);
    PublishFrame();
    repaint();
}

// Finishes the setup that needs the attributes and the loaded children. The segments must exist
// before LayoutChildren at the end, which places them on their curves.
void ADSREnvelope::UpdateAfterChildrenLoading()
{
    for (auto& point : mPoints)
        point->SetPointStyle(mPointStyle);
    if (mSettings.mSustainStyle == 1)
        mPoints[3]->SetShowImage(true);
    if (mSettings.mCurveEdition)
    {
        if (mSettings.mSegmentPointColour.getARGB() == kUnsetColour)
            mSettings.mSegmentPointColour = mPointStyle.mColour;
        // Segment j belongs to curve slot kAttCurve + j, so the three curve slots have to stay
        // next to each other in the order attack, decay, release. A stage without a curve
        // parameter gets no handle.
        for (int j = 0; j < 3; ++j)
        {
            if (!IsBound(kAttCurve + j))
                continue;
            auto segment =
                std::make_unique<BendableSegment>(getName().toStdString() + " Segments " + std::to_string(j), this, j);
            segment->setVisible(true);
            addAndMakeVisible(segment.get());
            segment->setSize(50, 50);
            segment->mColour = mSettings.mSegmentPointColour;
            segment->mArrowsOnlyOnHover = true;
            // The named-child list owns the segment and deletes it with the envelope.
            mSegments[static_cast<std::size_t>(j)] = segment.get();
            AddSmartChild(segment.release());
        }
    }
    // Decides between the two ways of drawing, matching the early returns in PaintContent and
    // PublishFrame.
    SetOpenGLRendered(mSettings.mFeedbackType != kNoFeedback);
    // Built at no height, an infinite zoom would reach the stroke widths.
    mReferenceHeight = std::max(1, getHeight());
    SetStatus(3);
    LayoutChildren();
}

// Switches how the envelope takes part in a stack of them: 0 sends it to the back, any other
// status brings it to the front, and only 3 shows and enables the points. Points without a delay
// or start level are hidden again after the loop, which has just shown them.
void ADSREnvelope::SetStatus(int inStatus)
{
    mStatus = inStatus;
    if (inStatus == 0)
        toBack();
    else
        toFront(false);
    if (inStatus == 3)
        EmitLastPointPosition();
    for (auto& point : mPoints)
    {
        point->setVisible(inStatus == 3);
        point->setEnabled(inStatus == 3);
    }
    if (!mHasStartLevel)
        mPoints[0]->setVisible(false);
    if (!mHasDelay)
        mPoints[1]->setVisible(false);
    PublishFrame();
    repaint();
}

// The right edge of the last point as a share of the parent's width: a point at x = 280 that is 20
// wide, in a parent of 400, gives 0.75. A background or hidden envelope gives 0.
float ADSREnvelope::GetOwnerValue()
{
    // Asked before the envelope has a parent, or while the parent is 0 pixels
    // wide, the ratio would read through a null pointer or be infinite.
    const juce::Component* parent = getParentComponent();
    if ((mStatus != 2 && mStatus != 3) || !isVisible() || mPoints[4]->getX() <= 0 || parent == nullptr ||
        parent->getWidth() <= 0)
        return 0.0f;
    return static_cast<float>(mPoints[4]->getX() + mPoints[4]->getWidth()) / static_cast<float>(parent->getWidth());
}

void ADSREnvelope::EmitLastPointPosition()
{
    if ((mStatus != 2 && mStatus != 3) || !isVisible())
        return;
    const float value = GetOwnerValue();
    // While the last point is at or left of the edge, as before a layout, a fixed 0.3 is sent in
    // place of the 0 from GetOwnerValue.
    mLastPointPosition(mPoints[4]->getX() > 0 ? static_cast<double>(value) : 0.3);
}

juce::Point<float> ADSREnvelope::Centre(int inPoint) const
{
    return mPoints[static_cast<std::size_t>(inPoint)]->GetCentre().toFloat();
}

// Takes the stage numbers of the feedback phase, so 2 is the attack and 5 the release. The delay
// has no curve. A bound parameter wins over the fake curves, and a fake release curve of 0 falls
// back to that of the decay.
float ADSREnvelope::CurveOfStage(int inStage) const
{
    const auto value = [this](int inSlot) { return mSlotValues[static_cast<std::size_t>(inSlot)]; };
    switch (inStage)
    {
        case 2:
            return IsBound(kAttCurve) ? value(kAttCurve) : 0.0f;
        case 3:
            return IsBound(kDecCurve) ? value(kDecCurve) : mSettings.mFakeDecayCurve;
        case 4:
        case 5:
            if (IsBound(kRelCurve))
                return value(kRelCurve);
            return mSettings.mFakeReleaseCurve != 0.0f ? mSettings.mFakeReleaseCurve : mSettings.mFakeDecayCurve;
        default:
            return 0.0f;
    }
}

// Walks from point 0 to point 4 and builds a path of straight pieces only, which
// BuildFeedbackPolyline counts on when it copies the vertices.
juce::Path ADSREnvelope::BuildPath(float* outFeedbackX) const
{
    juce::Path path;
    juce::Point<float> current = Centre(0);
    path.startNewSubPath(current);
    for (int target = 1; target <= 4; ++target)
    {
        const juce::Point<float> end = Centre(target);
        // The plateau is a level line at the sustain height. The release then starts at its end,
        // so current moves along with it.
        if (target == 4 && mSettings.mSustainStyle == 2)
        {
            current = {Centre(3).x + mSustainWidth, Centre(3).y};
            path.lineTo(current);
        }
        // Targets 1 to 3 equal their stage number, but the release ends at point 4 and is stage 5,
        // as stage 4 is the sustain.
        const float c = CurveOfStage(target == 4 ? 5 : target);
        if (c == 0.0f || end.x - current.x <= 0.0f)
            path.lineTo(end);
        else
        {
            const float dx = end.x - current.x;
            // One vertex for each whole pixel of width. A stage without width took the straight
            // branch above, so dx is positive in the division below.
            const int steps = static_cast<int>(dx);
            for (int i = 1; i <= steps; ++i)
                path.lineTo(current.x + static_cast<float>(i),
                            current.y + (end.y - current.y) * Shape(static_cast<float>(i) / dx, c));
        }
        current = path.getCurrentPosition();
    }
    if (outFeedbackX != nullptr)
        *outFeedbackX = 0.0f;
    return path;
}

bool ADSREnvelope::DrawsDisabled() const
{
    // A disabled parent counts as well, but a fully transparent disable colour means that none was
    // set, and the normal colours stay in use.
    const bool disabled = !isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled());
    return disabled && mDisableColour.getAlpha() != 0;
}

juce::Colour ADSREnvelope::CurveColour() const
{
    if (DrawsDisabled())
        return mDisableColour;
    const juce::Colour foreground = GetForeground().GetColour();
    switch (mStatus)
    {
        case 0:
            return mSettings.mDefaultColour;
        case 1:
            return foreground.withAlpha(static_cast<juce::uint8>(76));
        case 2:
            return mSettings.mHighlightColour.withAlpha(static_cast<juce::uint8>(153));
        default:
            return foreground;
    }
}

void ADSREnvelope::PaintContent(juce::Graphics& g)
{
    // With a feedback type the OpenGL code draws the background, grid and curve, and drawing them
    // here too would double them.
    if (mSettings.mFeedbackType != kNoFeedback)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour background = GetBackground().GetColour();
    if (background.getAlpha() != 0)
    {
        g.setColour(background);
        g.fillAll();
    }
    const auto columns = static_cast<float>(mSettings.mHorizontalGrid);
    // Both edges are included, so 4 columns give 5 lines; in a width of 402 they start at x = 1,
    // 101, 201, 301 and 401. The wide counter lets this inclusive loop end even for the largest
    // 32-bit count, where a 32-bit counter would wrap to 0.
    for (unsigned long long i = 0; i <= mSettings.mHorizontalGrid; ++i)
    {
        g.setColour(ScaleAlpha(mSettings.mGridColour, GridLineFactor(static_cast<unsigned>(mSettings.mHorizontalGrid),
                                                                     static_cast<unsigned>(i))));
        g.drawRect(juce::Rectangle<float>(static_cast<float>(i) * (w - 2.0f) / columns + 1.0f, 1.0f, 2.0f, h - 2.0f),
                   1.0f);
    }
    g.setColour(ScaleAlpha(mSettings.mGridColour, 0.35f));
    // Unlike the columns, the rows leave out both edges: 4 rows give 3 lines.
    for (unsigned long long j = 1; j < mSettings.mVerticalGrid; ++j)
        g.drawRect(juce::Rectangle<float>(
                       1.0f, static_cast<float>(j) * (h - 2.0f) / static_cast<float>(mSettings.mVerticalGrid) + 1.0f,
                       w - 2.0f, 2.0f),
                   1.0f);
    const juce::Colour curve = CurveColour();
    // Strokes grow with the widget: one first laid out at a height of 200 and now 400 high draws a
    // line thickness of 4 as 8.
    const float zoom = h / static_cast<float>(mReferenceHeight);
    const juce::Path path = BuildPath(nullptr);
    if (mSettings.mFillBelow && mStatus >= 1 && mStatus <= 3)
    {
        // Closes a copy of the curve along the bottom edge, since the open path itself is still
        // needed for the stroke.
        juce::Path fill(path);
        fill.lineTo(Centre(4).x, h);
        fill.lineTo(0.0f, h);
        fill.closeSubPath();
        const float alpha = mSettings.mPrettyAlpha ? mSettings.mPrettyAlphaAmount : (mStatus == 3 ? 0.1f : 0.2f);
        const juce::Colour colour =
            (mStatus == 2 ? mSettings.mHighlightColour : GetForeground().GetColour()).withAlpha(AlphaByte(alpha));
        if (mSettings.mPrettyAlpha)
            g.setGradientFill(juce::ColourGradient(colour, 0.0f, 0.0f, colour.withAlpha(static_cast<juce::uint8>(0)),
                                                   0.0f, 0.9f * h, false));
        else
            g.setColour(colour);
        g.fillPath(fill);
    }
    if (mStatus == 3 && mSettings.mDrawGlow)
        // The glow, then the curve itself stroked as without glow (mitred, butt ends).
        ALookAndFeel::GetInstance()->StrokePathWithGlow(g, path, zoom * mSettings.mLineThickness, zoom * 32.0f, curve);
    else
    {
        g.setColour(curve);
        g.strokePath(path, juce::PathStrokeType(zoom * mSettings.mLineThickness, juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt));
    }
    // An unbound phase is 0 and an uncomputed one counts as 0, so in both cases no dot is drawn.
    const int k = ToPixel(mSlotValues[kFeedbackPhase]);
    if (k < 1 || k > 5 || mSlotValues[kFeedbackPhase] == FLT_MAX)
        return;
    // Finds the points at the end and the start of the running stage. Up to 3 the stage ends at
    // the point of its own number; the sustain rests on point 3; the release, 5, goes from 3 to 4.
    const int e = k <= 3 ? k : (k == 4 ? 3 : k - 1);
    const int s = k <= 3 ? k - 1 : (k == 4 ? 3 : k - 2);
    const juce::Point<float> a = Centre(s);
    const juce::Point<float> b = Centre(e);
    const float sigma = e == 4 && mSettings.mSustainStyle == 2 ? mSustainWidth : 0.0f;
    const float c = CurveOfStage(k);
    float x;
    float y;
    if (IsBound(kFeedbackValue))
    {
        // The dot sits at the height of the voice's level, and its x is where the stage reaches
        // that level.
        y = h - mSlotValues[kFeedbackValue];
        x = LevelX(a, b, sigma, y, c);
    }
    else
    {
        const float p = mSlotValues[kFeedbackPosition] == FLT_MAX ? 0.0f : mSlotValues[kFeedbackPosition];
        x = (b.x - a.x - sigma) * p + a.x + sigma;
        // Uses the same Shape as BuildPath, so that the dot stays on the drawn curve.
        y = a.y + (b.y - a.y) * Shape(p, c);
    }
    const juce::Colour foreground = GetForeground().GetColour();
    g.setColour(mStatus == 3 ? foreground : ScaleAlpha(mStatus == 2 ? mSettings.mHighlightColour : foreground, 0.4f));
    const float d = zoom * mSettings.mFeedbackPointSize;
    g.fillEllipse(x - d / 2.0f, y - d / 2.0f, d, d);
}

// Turns the curve into the form used by the OpenGL drawing: y is flipped, because that projection
// has its origin at the bottom left, and x is shifted by half the line thickness. Of the feedback
// position only the x is needed here.
void ADSREnvelope::BuildFeedbackPolyline(GLDraw::Polyline& outPoints, float& outFeedbackX) const
{
    outPoints.clear();
    const float h = static_cast<float>(getHeight());
    const float half = GetRenderScale() * mSettings.mLineThickness / 2.0f;
    const juce::Path path = BuildPath(nullptr);
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            outPoints.push_back({it.x1 + half, h - it.y1});
    const int k = ToPixel(mSlotValues[kFeedbackPhase]);
    if (k < 1 || k > 5 || mSlotValues[kFeedbackPhase] == FLT_MAX)
    {
        outFeedbackX = Centre(0).x;
        return;
    }
    const int e = k <= 3 ? k : (k == 4 ? 3 : k - 1);
    const int s = k <= 3 ? k - 1 : (k == 4 ? 3 : k - 2);
    const juce::Point<float> a = Centre(s);
    const juce::Point<float> b = Centre(e);
    const float sigma = e == 4 && mSettings.mSustainStyle == 2 ? mSustainWidth : 0.0f;
    // While sustaining, the level may differ from point 3 without a stage to cross, so the
    // position is simply that of the point.
    if (k == 4)
        outFeedbackX = Centre(3).x;
    else if (IsBound(kFeedbackValue))
    {
        outFeedbackX = LevelX(a, b, sigma, h - mSlotValues[kFeedbackValue], CurveOfStage(k));
    }
    else
    {
        const float p = mSlotValues[kFeedbackPosition] == FLT_MAX ? 0.0f : mSlotValues[kFeedbackPosition];
        outFeedbackX = (b.x - a.x - sigma) * p + a.x + sigma;
    }
}

// Collects all that the OpenGL drawing needs of the geometry, sizes and colours. Whatever changes
// one of these must call this before asking for an OpenGL repaint, or the old picture is drawn
// again.
void ADSREnvelope::PublishFrame()
{
    if (mSettings.mFeedbackType == kNoFeedback)
        return;
    GLFrame frame;
    BuildFeedbackPolyline(frame.mPoints, frame.mFeedbackX);
    frame.mWidth = static_cast<float>(getWidth());
    frame.mHeight = static_cast<float>(getHeight());
    frame.mRenderScale = GetRenderScale();
    frame.mBackground = GetBackground().GetColour();
    frame.mLine = DrawsDisabled() ? mDisableColour : GetForeground().GetColour();
    frame.mGrid = mSettings.mGridColour;
    frame.mHorizontalGrid = mSettings.mHorizontalGrid;
    frame.mVerticalGrid = mSettings.mVerticalGrid;
    TracerUniforms& u = frame.mUniforms;
    u.mThickness = frame.mRenderScale * mSettings.mLineThickness;
    u.mGlowSize = mSettings.mDrawGlow ? frame.mRenderScale * 10.0f * 0.6f : 0.0f;
    u.mColour = frame.mLine;
    u.mCurveFeedback = u.mFillFeedback = 1;
    // A negative width, the default, means a quarter of the widget: 100 for a width of 400. A
    // given width of 30 at render scale 2 becomes 60.
    u.mFeedbackWidth =
        mSettings.mFeedbackWidth < 0.0f ? frame.mWidth / 4.0f : frame.mRenderScale * mSettings.mFeedbackWidth;
    u.mFeedbackX0 = u.mFeedbackX1 = frame.mFeedbackX;
    u.mFeedbackColour = mSettings.mFeedbackColour;
    u.mFeedbackType = mSettings.mFeedbackType;
    u.mMarginBottom = 1.0f;
    frame.mValid = true;
    // The frame is built before the lock is taken, so the renderer waits for no more than a move.
    const std::lock_guard<std::mutex> lock(mFrameLock);
    mFrame = std::move(frame);
}

void ADSREnvelope::RenderOpenGLContent()
{
    RenderContext* context = GetRenderContext();
    if (context == nullptr || mSettings.mFeedbackType == kNoFeedback)
        return;
    GLFrame frame;
    {
        // The copy is drawn after the lock is released, so a slow frame does not hold up
        // PublishFrame.
        const std::lock_guard<std::mutex> lock(mFrameLock);
        frame = mFrame;
    }
    // No frame has been published yet, so there is no size to divide by or draw into.
    if (!frame.mValid)
        return;
    const float w = frame.mWidth;
    const float h = frame.mHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with y pointing up, which is why the polyline was flipped when it was
    // built.
    glOrtho(0, w, 0, h, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    context->LoadShaderProgram("common/Default");
    GLDraw::FillRect(0.0f, 0.0f, w, h, frame.mBackground);
    if (frame.mGrid.getAlpha() != 0)
    {
        const auto columns = static_cast<float>(frame.mHorizontalGrid);
        for (unsigned long long i = 0; i <= frame.mHorizontalGrid; ++i)
            GLDraw::FillRect(static_cast<float>(i) * w / columns, 0.0f, 2.0f, h,
                             ScaleAlpha(frame.mGrid, GridLineFactor(static_cast<unsigned>(frame.mHorizontalGrid),
                                                                    static_cast<unsigned>(i))));
        for (unsigned long long j = 1; j < frame.mVerticalGrid; ++j)
            GLDraw::FillRect(0.0f, static_cast<float>(j) * h / static_cast<float>(frame.mVerticalGrid), w, 2.0f,
                             ScaleAlpha(frame.mGrid, 0.35f));
    }
    frame.mUniforms.mTime = mClock.Advance();
    // The line and its glow reach beyond the polyline, so the larger of the two, rounded up, is
    // left around it: a thickness of 8 and a glow of 6 give 8.
    const float margin = std::ceil(std::max(frame.mUniforms.mThickness, frame.mUniforms.mGlowSize));
    DrawTracer(*context, frame.mPoints, margin, {w, h}, frame.mUniforms);
}

// Accepts the mouse only on a handle of the active envelope. Elsewhere JUCE passes the event on to
// what lies below, so stacked envelopes do not block one another.
bool ADSREnvelope::hitTest(int inX, int inY)
{
    if (mStatus != 3)
        return false;
    // A hidden handle (point 0 without a start level, point 1 without a
    // delay) takes no press: a click there would be swallowed for nothing.
    for (auto& point : mPoints)
        if (point->isVisible() && point->getBounds().contains(inX, inY))
            return true;
    if (mSettings.mCurveEdition)
        for (auto& segment : mSegments)
            if (segment && segment->getBounds().contains(inX, inY))
                return true;
    return false;
}

void ADSREnvelope::enablementChanged()
{
    SmartComponent::enablementChanged();
    UpdateOnColorChanged();
}

void ADSREnvelope::OnDrawableChanged(IDrawable* inDrawable)
{
    SmartComponent::OnDrawableChanged(inDrawable);
    UpdateOnColorChanged();
}

void ADSREnvelope::UpdateOnColorChanged()
{
    // The colours travel inside the frame, so it has to be replaced before the repaint is
    // triggered.
    PublishFrame();
    TriggerOpenGLRepaint();
}

void ADSREnvelope::UpdateViewFromModel(int inParamId)
{
    // Only -1 is no parameter: internal ones carry bit 31 and read negative.
    if (inParamId == -1)
        return;
    // The loop does not stop at the first match, because one parameter may be bound to several
    // slots. A slot whose pixel value stays the same moves nothing, which also ends the round trip
    // after a drag that has already updated it.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (SlotId(slot) == inParamId && UpdateSlotValue(slot))
            PlaceForSlot(slot, false);
    PublishFrame();
    TriggerOpenGLRepaint();
    repaint();
}

// Writing and announcing are separate so that PointDragged can store several values first and send
// their signals afterwards. An unbound slot is skipped, which lets callers pass optional ones.
void ADSREnvelope::WriteSlot(int inSlot, float inValue, bool inNotify, bool inAnnounce)
{
    if (!IsBound(inSlot))
        return;
    SetParamNormalizedValue(SlotId(inSlot), inValue, inNotify);
    if (inAnnounce)
        EmitValueSignals(SlotId(inSlot), inValue);
}

void ADSREnvelope::PointPressed(DraggablePoint&, int inIndex, juce::Point<int>, const juce::MouseEvent&)
{
    if (inIndex == 0 && !mHasStartLevel)
        return;
    if (IsBound(kEditedPoint))
    {
        // The edited-point parameter counts from the first point that can be dragged: without a
        // start level, point 1 is number 0 and point 4 is number 3.
        const int number = mHasStartLevel ? inIndex : inIndex - 1;
        SetParamNormalizedValue(SlotId(kEditedPoint), static_cast<float>(number) * Quarter(), false);
        EmitDiscreteValueChanged(number);
    }
    // The dragged stage starts at the previous point. Its x is kept from the press and serves as
    // the origin for the times computed during the drag.
    if (inIndex > 0)
        mPressAnchorX = Centre(inIndex - 1).x;
}

// Turns the handle position into up to two times and one level. x is limited first and converted
// to stage fractions, and y becomes the level. With shift the next point stays in place, so what
// one stage gains the other loses.
void ADSREnvelope::PointDragged(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                                const juce::MouseEvent& inEvent)
{
    if (inIndex == 0 && !mHasStartLevel)
        return;
    const bool shiftHeld = mSettings.mShiftDrag && inEvent.mods.isShiftDown();
    // Points 1 to 3 trade their stage for the next one; the release has none.
    const bool shift = shiftHeld && inIndex >= 1 && inIndex <= 3;
    const int w = getWidth();
    const float m = StageRoom() * Quarter();
    int x = 0;
    if (inIndex > 0)
    {
        const int right = shift ? mPoints[static_cast<std::size_t>(inIndex + 1)]->GetCentre().x : w;
        const int left = mPoints[static_cast<std::size_t>(inIndex - 1)]->GetCentre().x;
        x = std::min(std::max(inCentre.x, left), right);
        if (shift)
        {
            const int next = mPoints[static_cast<std::size_t>(inIndex + 1)]->GetCentre().x;
            const int previous = mPoints[static_cast<std::size_t>(inIndex - 1)]->GetCentre().x;
            // Neither of the two stages may grow past its greatest width m. With m = 100, the
            // previous point at 40 and the next at 190, x must lie between 90 and 140. At x = 120
            // the fractions are 0.8 and 0.7, and the two stages still span 150 pixels.
            const int low = std::clamp(next - static_cast<int>(m), 0, w);
            const int high = std::clamp(inIndex == 1 ? static_cast<int>(m) : previous + static_cast<int>(m), 0, w);
            // The bounds cross when the two stages span more than 2 m (the
            // release of point 3 starts after the sustain plateau, and the
            // pixels round); std::clamp is undefined then, so they are ordered.
            x = std::clamp(x, std::min(low, high), std::max(low, high));
        }
        else if (shiftHeld && inIndex == 4)
        {
            const int previous = mPoints[3]->GetCentre().x;
            x = std::clamp(x, std::clamp(previous, 0, w), std::clamp(previous + static_cast<int>(m), 0, w));
        }
    }
    const float sigma = inIndex == 4 && mSettings.mSustainStyle == 2 ? mSustainWidth : 0.0f;
    // With no room for the stages (a widget no wider than its sustain) the
    // fractions would be NaN, written to the time parameters and stored.
    float t = m > 0.0f ? std::clamp((static_cast<float>(x) - mPressAnchorX - sigma) / m, 0.0f, 1.0f) : 0.0f;
    float u = 0.0f;
    if (shift)
    {
        const float next = inIndex == 4
                               ? static_cast<float>(w)
                               : static_cast<float>(mPoints[static_cast<std::size_t>(inIndex + 1)]->GetCentre().x);
        u = m > 0.0f ? std::clamp((next - static_cast<float>(x) - sigma) / m, 0.0f, 1.0f) : 0.0f;
    }
    const float previousX = inIndex > 0 ? Centre(inIndex - 1).x : 0.0f;
    SetDragState(static_cast<int>(previousX + static_cast<float>(w) * 0.25f * t), inIndex, inEvent);
    if (mSettings.mUsingRates)
    {
        // Mirrors the inversion in UpdateSlotValue: a longer stage is a lower rate.
        t = 1.0f - t;
        u = 1.0f - u;
    }
    const float h = static_cast<float>(getHeight());
    const float p = static_cast<float>(inPoint.getHeight());
    const float y = static_cast<float>(inCentre.y);
    // The inverse of the level formulas in UpdateSlotValue. With h = 200 and p = 20, y = 105 gives
    // 95 / 190 = 0.5 unipolar, and y = 100 gives 90 / 180 = 0.5 bipolar. The clamp covers a handle
    // pulled outside the widget.
    const float level =
        std::clamp(mSettings.mBipolar ? (h - y - p / 2.0f) / (h - p) : (h - y) / (h - p / 2.0f), 0.0f, 1.0f);
    // The tables are indexed by point: the stage that ends there, the stage that starts there and
    // the level the point sets. -1 stands for none.
    static constexpr int kStage[] = {-1, kDelay, kAttack, kDecay, kRelease};
    static constexpr int kNext[] = {-1, kAttack, kDecay, kRelease, -1};
    static constexpr int kLevel[] = {kAmplitudeStart, kInitialPeak, kPeak, kSustain, kReleaseLevel};
    // The times are written first (the next stage before the dragged one),
    // then announced: the dragged stage, the next stage, then the level.
    const int stage = kStage[inIndex];
    const int next = shift ? kNext[inIndex] : -1;
    // Point 1 edits times only with a delay stage to edit.
    const bool times = inIndex > 1 || (inIndex == 1 && mHasDelay);
    const float stageValue = times ? TimeToNormalised(stage, t) : 0.0f;
    const float nextValue = times && next != -1 ? TimeToNormalised(next, u) : 0.0f;
    if (times)
    {
        if (next != -1)
        {
            WriteSlot(next, nextValue, false, false);
            // Updating the slot here means that a later model update finds no difference and does
            // not move the points after it.
            UpdateSlotValue(next);
        }
        WriteSlot(stage, stageValue, !shift, false);
        // With shift the stage was written without notification, so its point has to be moved
        // here. Only that point is placed: running on to the next one could shift it by a pixel
        // through truncation, though it should stand still.
        if (shift)
        {
            UpdateSlotValue(stage);
            PlaceForSlot(stage, true);
            // These writes announced nothing: the OpenGL frame follows here.
            PublishFrame();
            TriggerOpenGLRepaint();
        }
    }
    // The sustain is written before the decay is announced.
    if (inIndex == 3)
        WriteSlot(kSustain, level, true, false);
    if (times)
    {
        if (IsBound(stage))
            EmitValueSignals(SlotId(stage), stageValue);
        if (next != -1 && IsBound(next))
            EmitValueSignals(SlotId(next), nextValue);
    }
    if (inIndex == 3)
        EmitValueSignals(SlotId(kSustain), level);
    else
        WriteSlot(kLevel[inIndex], level, true);
    // Listeners see the envelope as the source of the drag, with the event converted from the
    // handle's coordinates to its own.
    NotifyListeners(
        [&](ISmartComponentListener& ioListener) { ioListener.OnMouseDrag(this, inEvent.getEventRelativeTo(this)); });
}

void ADSREnvelope::PointReleased(DraggablePoint&, int inIndex, juce::Point<int>, const juce::MouseEvent& inEvent)
{
    if (inIndex <= 0)
        return;
    NotifyListeners(
        [&](ISmartComponentListener& ioListener) { ioListener.OnMouseUp(this, inEvent.getEventRelativeTo(this)); });
}

// Index 0 to 2 stands for points 1 to 3, the ends of the delay, attack and decay. Any other index
// gives the bottom edge.
int ADSREnvelope::GetPointY(int inPointIndex)
{
    if (inPointIndex >= 0 && inPointIndex <= 2)
        return mPoints[static_cast<std::size_t>(inPointIndex + 1)]->GetCentre().y;
    return getHeight();
}

float ADSREnvelope::GetMaxCurve()
{
    // The first bound curve slot, in the order attack, decay, release, sets the limit; the ranges
    // of the others are not looked at.
    for (int slot : {kAttCurve, kDecCurve, kRelCurve})
        if (IsBound(slot))
            return MappingOf(slot).mMax;
    return 0.95f;
}

// Writes the curve of a segment to its parameter, through that parameter's mapping. Segments exist
// only for bound curve slots, so the null check also covers the unbound ones.
void ADSREnvelope::SendCurve(int inSegment)
{
    BendableSegment* segment = inSegment >= 0 && inSegment < 3 ? GetSegment(inSegment) : nullptr;
    if (segment == nullptr)
        return;
    const int slot = kAttCurve + inSegment;
    SetParamNormalizedValue(SlotId(slot), MappingOf(slot).ToNormalized(segment->GetCurve()), true);
}

void ADSREnvelope::CurveChanged(int inSegment)
{
    SendCurve(inSegment);
}

// Puts the handle on the middle of its stage, from point inSegment + 1 to inSegment + 2. The curve
// is set first because the height is computed from it.
void ADSREnvelope::PlaceSegment(int inSegment)
{
    BendableSegment* segment = inSegment >= 0 && inSegment < 3 ? GetSegment(inSegment) : nullptr;
    if (segment == nullptr)
        return;
    segment->SetCurve(mSlotValues[static_cast<std::size_t>(kAttCurve + inSegment)]);
    const juce::Point<int> a = mPoints[static_cast<std::size_t>(inSegment + 1)]->GetCentre();
    const juce::Point<int> b = mPoints[static_cast<std::size_t>(inSegment + 2)]->GetCentre();
    // Whole pixels, rounded towards the left point: between 100 and 201 the handle is at 100 + 101
    // / 2 = 150.
    const int x = a.x + (b.x - a.x) / 2;
    const float y =
        MappingTools::CurveInterpolate(float(a.x), float(a.y), float(b.x), float(b.y), float(x), segment->GetCurve());
    segment->setCentrePosition(x, static_cast<int>(y));
    if (SmartComponent* parent = segment->GetSmartParent())
        parent->repaint(segment->getBounds());
}

void ADSREnvelope::SegmentPressed(BendableSegment& inSegment, int, juce::Point<int>, const juce::MouseEvent& inEvent)
{
    // Starts the gesture from the present offset, rounded the same way as the offsets that
    // SegmentDragged passes on, so that both are on the same scale.
    inSegment.mLastDragOffset = static_cast<float>(juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y));
}

void ADSREnvelope::SegmentDragged(BendableSegment& inSegment, int inIndex, juce::Point<int>,
                                  const juce::MouseEvent& inEvent)
{
    // The offset is the total since the mouse button went down, not the step since the last event.
    // The new curve has to be in the segment before SendCurve reads it back.
    inSegment.DragCurve(static_cast<float>(juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y)),
                        inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown());
    SendCurve(inIndex);
}

// The envelope keeps ownership of the returned point; an index out of range gives null.
juce::Component* ADSREnvelope::GetPointComponent(int inIndex)
{
    return inIndex >= 0 && inIndex < static_cast<int>(mPoints.size()) ? mPoints[static_cast<std::size_t>(inIndex)].get()
                                                                      : nullptr;
}

// Has to run before a GUI file that uses "adsrenvelope" is built, as the builder finds widget
// creators by this name.
void RegisterADSRWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "adsrenvelope", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                           bool& /*ioChildren*/) { return ADSREnvelope::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
