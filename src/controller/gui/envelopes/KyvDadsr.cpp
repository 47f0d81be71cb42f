/*
 * Shows a delay, attack, decay, sustain and release envelope with draggable handles and a marker
 * for the running phase. Values arrive through UpdateViewFromModel, which stores a pixel length or
 * height for the entry and then has PlaceHandles move the handles. The handles' centres are the
 * geometry itself: the curve, the marker and the drags all read them back. A drag inverts the same
 * scales and writes the parameters. The status set by SetStatus decides whether the handles can be
 * used, how the curve is coloured and whether the widget lies in front of its siblings.
 */
#include "controller/gui/envelopes/KyvDadsr.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Exception.h"
#include "basictools/math/mapping/ArithmeticExpression.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib::DeclarativeUI;
using JuceVorlakeLib::ADrawable;
using JuceVorlakeLib::ALookAndFeel;
using JuceVorlakeLib::Envelopes::At;
using JuceVorlakeLib::Envelopes::AttributeReader;
using JuceVorlakeLib::Envelopes::DraggablePoint;
using JuceVorlakeLib::Envelopes::FindController;
using JuceVorlakeLib::Envelopes::FrameParamEdit;

namespace
{
// The position of a keyword is the entry index used for mMap and mDerived, so the order here must
// agree with the entry constants.
constexpr const char* kKeywords[KyvDadsr::kEntryCount] = {
    "attack",      "peak", "decay", "sustain", "release", "delay", "feedback_current_phase", "feedback_phase_position",
    "edited_point"};
// The handle size at the height the widget had when it was loaded. LayoutChildren scales it with
// the current height, and through Inset the margin follows: at half the height the size is 32 and
// the inset 11.2.
constexpr float kReferenceHandleSize = 64.0f;
// The margin the curve keeps from each edge, in handle sizes. Laid out on the
// view's own edges, the floor, the no-delay and the longest-release handles
// had half their area outside the view: that half was neither drawn nor
// reachable by the mouse (a child takes events only inside its parent), so
// those handles showed cut in half and were hard to grab. With the margin a
// handle's dot grown under the mouse (15.6 of 26) and its border stay inside.
// The time and level scales, the drags and the curve all measure from this
// inner area, so values still span the whole scale.
constexpr float kInsetPerHandle = 0.35f;
constexpr float kPressStep = 0.33333334f;

// The entries a handle's drag writes (-1: none).
std::array<int, 2> DraggedEntries(int inHandle)
{
    // The first entry of a pair follows the horizontal movement and the second the vertical one.
    // Handles 0 and 4 are fixed and fall to the default.
    switch (inHandle)
    {
        case 1:
            return {KyvDadsr::kDelay, -1};
        case 2:
            return {KyvDadsr::kAttack, KyvDadsr::kPeak};
        case 3:
            return {KyvDadsr::kDecay, KyvDadsr::kSustain};
        case 5:
            return {KyvDadsr::kRelease, -1};
        default:
            return {-1, -1};
    }
}
} // namespace

KyvDadsr::KyvDadsr(const std::string& inName, IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                   const std::vector<std::string>& inNames)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    // Unbound entries stay at -1, which EntryOf refuses to match and for which the widget falls
    // back to zero lengths.
    mMap.fill(-1);
    for (std::size_t i = 0; i < inParamIds.size() && i < inNames.size(); ++i)
    {
        // Only -1 is "none": internal parameters carry bit 31 and read negative.
        if (inParamIds[i] == -1)
            continue;
        // A name is matched by the first keyword it contains, so the order of the table decides
        // for a name that contains two of them.
        for (int k = 0; k < kEntryCount; ++k)
            if (inNames[i].find(kKeywords[k]) != std::string::npos)
            {
                mMap[At(k)] = inParamIds[i];
                break;
            }
    }
    // Delay, the two phase feedback values and the edited point lie outside this range and may be
    // left unbound.
    for (int k = kAttack; k <= kRelease; ++k)
        if (mMap[At(k)] == -1)
            KYV_THROW("ADSR Envelope : unable to find mandatory parameter(s) : attack, peak, decay, sustain, release");
    // Envelopes are counted from 0 in the signal and from 1 in mIndex: a widget with index 2
    // reacts to envelope 1. The index is read when the signal arrives, so it doesn't matter that
    // Create sets it after construction.
    RegisterSlot<void(int, int)>("adsrenvelope_status", [this](int inEnvelope, int inStatus) {
        if (inEnvelope == mIndex - 1)
            SetStatus(inStatus);
    });
    RegisterNamedSignals(*this);
    // The mapping is parsed into its storage first and rebound afterwards, since the rebinding
    // refers to what was parsed.
    MappingTools::ParsePotardMapping(mCurve.mStorage, "Exp(-5)");
    mCurve.RebindCurrent();
    for (int i = 0; i < kHandleCount; ++i)
    {
        auto handle = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i, juce::Point<float>());
        // Handle 0 is the start of the curve and handle 4 the end of the sustain; they serve as
        // anchors for the geometry and are never shown or dragged.
        const bool fixed = i == 0 || i == 4;
        addChildComponent(handle.get());
        handle->setVisible(!fixed);
        handle->setEnabled(!fixed);
        handle->SetDisplayOnHoverOnly(true);
        // mHandles owns the handle. The parent component was given just a plain pointer, as JUCE's
        // addChildComponent takes no ownership.
        mHandles[At(i)] = std::move(handle);
    }
}

KyvDadsr::~KyvDadsr()
{
    // Detaches the handles while they still exist; the array destroys them after this body has
    // run.
    removeAllChildren();
}

std::unique_ptr<SmartComponent> KyvDadsr::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto widget = std::make_unique<KyvDadsr>(inName, &ioBuilder, record.mParamIds, record.mTitles);
    const AttributeReader read(inNode, shared);
    // The index may be an arithmetic expression using the shared constants; its result is cut to a
    // whole number. Without the attribute the member keeps its initial value.
    if (const XmlAttribute* index = XMLUtils::GetAttribute("index", read.Node(), read.Style()))
        widget->mIndex = static_cast<int>(ArithmeticExpression::Evaluate(XmlValue(index), shared.mDoubleConstants));
    // A small picture (the home page's) shows the curve without its handles.
    widget->mShowHandles = read.Bool("handles", true);
    widget->mDefaultColour = read.Colour("default-color", widget->mDefaultColour);
    widget->mHighlightColour = read.Colour("hl-color", widget->mHighlightColour);
    return widget;
}

// Stretches the short times. The scale is cut into eight equal steps on screen, whose bounds are
// unevenly spaced breakpoints, and inside a step the position is linear. A time halfway between
// breakpoints 2 and 3 gives (2 + 0.5) / 8 = 0.3125. A value on a shared bound gives the same
// result from either step.
float KyvDadsr::TimeToFraction(float inNormalised)
{
    for (std::size_t i = 0; i + 1 < kBreakpoints.size(); ++i)
    {
        const float low = kBreakpoints[i] / 30.0f;
        const float high = kBreakpoints[i + 1] / 30.0f;
        if (low <= inNormalised && inNormalised <= high)
            return (static_cast<float>(i) + (inNormalised - low) / (high - low)) / 8.0f;
    }
    // Reached by values outside the breakpoints' span, which are drawn with no length.
    return 0.0f;
}

float KyvDadsr::FractionToTime(float inFraction)
{
    // Keeps the index below in range: under 1 the step is at most 7, so breakpoint o + 1 is at
    // most number 8.
    if (inFraction >= 1.0f)
        return 1.0f;
    // The inverse of TimeToFraction: 0.3125 gives 2.5 steps, so the time lies halfway between
    // breakpoints 2 and 3.
    const float steps = 8.0f * std::max(inFraction, 0.0f);
    const int o = static_cast<int>(std::floor(steps));
    const float seconds =
        kBreakpoints[At(o)] + (steps - static_cast<float>(o)) * (kBreakpoints[At(o + 1)] - kBreakpoints[At(o)]);
    return seconds / 30.0f;
}

int KyvDadsr::EntryOf(int inParamId) const
{
    // Without this test an id of -1 would match the first unbound entry, as those hold -1 too.
    if (inParamId == -1)
        return -1;
    for (int k = 0; k < kEntryCount; ++k)
        if (mMap[At(k)] == inParamId)
            return k;
    return -1;
}

// The value is passed on unclamped; an unbound entry reads as 0.
float KyvDadsr::Read(int inEntry)
{
    IBoundParameterController* controller = FindController(*this, mMap[At(inEntry)]);
    return controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
}

void KyvDadsr::Write(int inEntry, float inValue)
{
    const int id = mMap[At(inEntry)];
    if (FindController(*this, id) == nullptr)
        return;
    SetParamNormalizedValue(id, inValue, true);
    // The edit signal only: "DiscreteParameterValueChanged" announces the
    // pressed handle, and a drag of a discrete time must not pass for one.
    EmitValueChangedWithId(id, inValue);
}

float KyvDadsr::Inset() const
{
    // Taken from handle 0, so the handles must have their new size before anything is measured
    // from the inset.
    return kInsetPerHandle * static_cast<float>(mHandles[0]->getHeight());
}

juce::Point<float> KyvDadsr::Centre(int inHandle) const
{
    return mHandles[At(inHandle)]->GetCentre().toFloat();
}

// Moves the handles an entry affects. Horizontal places form a chain: each time is an offset from
// the handle before it, so a change of delay falls through and moves handles 1, 2, 3 and 5, while
// a change of decay moves only 3 and 5. Release is measured from handle 4, whose x is set by
// LayoutChildren, so it isn't pushed along by the earlier times. Peak and sustain change heights
// only.
void KyvDadsr::PlaceHandles(int inEntry)
{
    const float bottom = static_cast<float>(getHeight()) - Inset();
    const auto place = [this](int inHandle, float inX, float inY) {
        mHandles[At(inHandle)]->SetCentrePosition(inX, inY);
    };
    switch (inEntry)
    {
        case kPeak:
            place(2, Centre(2).x, bottom - mDerived[kPeak]);
            break;
        case kSustain:
            // Both ends of the sustain line take the same height, which keeps it level.
            place(3, Centre(3).x, bottom - mDerived[kSustain]);
            place(4, Centre(4).x, bottom - mDerived[kSustain]);
            break;
        case kDelay:
            place(1, Inset() + mDerived[kDelay], Centre(1).y);
            [[fallthrough]];
        case kAttack:
            place(2, Centre(1).x + mDerived[kAttack], Centre(2).y);
            [[fallthrough]];
        case kDecay:
            place(3, Centre(2).x + mDerived[kDecay], Centre(3).y);
            [[fallthrough]];
        case kRelease:
            place(5, Centre(4).x + mDerived[kRelease], Centre(5).y);
            break;
        default:
            break;
    }
}

void KyvDadsr::UpdateViewFromModel(int inParamId)
{
    // Ids that belong to no entry are ignored, so the calls below can rely on a valid index.
    const int k = EntryOf(inParamId);
    if (k < 0)
        return;
    // The curve spans the view less the inset on every side.
    const float W = std::max(static_cast<float>(getWidth()) - 2.0f * Inset(), 0.0f);
    const float H = std::max(static_cast<float>(getHeight()) - 2.0f * Inset(), 0.0f);
    switch (k)
    {
        case kAttack:
        case kDecay:
        case kRelease:
        case kDelay:
            // Each time gets up to a quarter of the inner width. With W at 800, a fraction of 0.5
            // gives 100 pixels. Delay, attack and decay together reach at most three quarters,
            // which is where LayoutChildren puts handle 4, so handle 3 can't pass it.
            mDerived[At(k)] = W * 0.25f * TimeToFraction(Read(k));
            break;
        case kPeak:
        case kSustain:
            mDerived[At(k)] = H * Read(k);
            break;
        // The two phase values move no handle; they are stored for PaintContent and leave before
        // PlaceHandles.
        case kCurrentPhase:
        {
            IBoundParameterController* controller = FindController(*this, inParamId);
            mDerived[kCurrentPhase] = static_cast<float>(controller != nullptr ? controller->GetDiscreteIndex() : 0);
            repaint();
            return;
        }
        case kPhasePosition:
            mDerived[kPhasePosition] = Read(k);
            repaint();
            return;
        default:
            return;
    }
    PlaceHandles(k);
    repaint();
}

void KyvDadsr::UpdateAfterChildrenLoading()
{
    // The height at this moment becomes the unit for handle size and line widths. It has to be
    // stored before LayoutChildren, which divides by it.
    mReferenceHeight = getHeight();
    SetStatus(3);
    repaint();
    LayoutChildren();
}

// Rebuilds the geometry for a new size, in an order that matters: first the handle sizes, because
// the inset depends on them, then the fixed floor and sustain positions, then the parameter
// values, which are offsets from those.
void KyvDadsr::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const float H = static_cast<float>(getHeight());
    const float s = mReferenceHeight > 0 ? H / static_cast<float>(mReferenceHeight) : 1.0f;
    const int size = static_cast<int>(kReferenceHandleSize * s);
    for (auto& handle : mHandles)
    {
        // The centre is read before the resize and restored after it, since setSize keeps the top
        // left corner and would shift the centre.
        const juce::Point<int> centre = handle->GetCentre();
        handle->setSize(size, size);
        handle->LayoutChildren();
        handle->SetCentrePosition(static_cast<float>(centre.x), static_cast<float>(centre.y));
    }
    const float inset = Inset();
    // These three handles sit on the floor, and PlaceHandles reuses their y, so it has to be set
    // here.
    for (int i : {0, 1, 5})
        mHandles[At(i)]->SetCentrePosition(Centre(i).x, H - inset);
    const float inner = std::max(static_cast<float>(getWidth()) - 2.0f * inset, 0.0f);
    // The sustain ends at three quarters of the inner width. This comes before the loop because
    // the release handle is placed relative to it.
    mHandles[4]->SetCentrePosition(static_cast<float>(static_cast<int>(inset + 0.75f * inner)), Centre(4).y);
    for (int k = 0; k < kEntryCount; ++k)
    {
        // An entry without a controller gets length 0, so the chain in PlaceHandles still adds up.
        if (FindController(*this, mMap[At(k)]) == nullptr)
            mDerived[At(k)] = 0.0f;
        else
            UpdateViewFromModel(mMap[At(k)]);
    }
    // Unbound entries place their handles too (no delay: Point 1 on Point 0).
    for (int k : {kDelay, kPeak, kSustain})
        PlaceHandles(k);
    mHandles[0]->SetCentrePosition(inset, Centre(0).y);
    repaint();
}

bool KyvDadsr::hitTest(int inX, int inY)
{
    // Outside the editing state the whole widget lets the mouse through to what lies behind it.
    // When editable it still takes events over its handles only, so empty parts of the curve don't
    // block other components.
    if (mStatus != 3 || !mShowHandles)
        return false;
    for (const auto& handle : mHandles)
        if (handle->getBounds().contains(inX, inY))
            return true;
    return false;
}

// Status 3 is the editable state, with handles shown and the curve in the foreground colour.
// Status 0 sends the widget behind its siblings; other values bring it to the front, without
// taking the keyboard focus.
void KyvDadsr::SetStatus(int inStatus)
{
    mStatus = inStatus;
    if (inStatus == 0)
        toBack();
    else
        toFront(false);
    const bool editable = inStatus == 3;
    const juce::Colour colour = editable ? GetCurrentDrawable().GetForeground().GetColour() : juce::Colours::white;
    for (int i = 0; i < kHandleCount; ++i)
    {
        DraggablePoint& handle = *mHandles[At(i)];
        const bool fixed = i == 0 || i == 4;
        handle.setVisible(editable && !fixed && mShowHandles);
        handle.setEnabled(!fixed);
        handle.SetDisplayOnHoverOnly(!editable);
        // Recolours a handle only when the colour really differs.
        if (handle.GetStyle().mColour != colour)
            handle.SetColour(colour);
    }
    repaint();
}

void KyvDadsr::PointPressed(DraggablePoint&, int inIndex, juce::Point<int>, const juce::MouseEvent&)
{
    if (inIndex == 0 || inIndex == 4)
        return;
    // Opens an edit for the entries this handle will write; PointReleased closes the same ones
    // from the same table, so the pairs stay balanced.
    for (int entry : DraggedEntries(inIndex))
        if (entry >= 0)
            FrameParamEdit(*this, mMap[At(entry)], true);
    // The edited point is an optional parameter, but the signal below is sent either way. It
    // counts the handles from 0: pressing handle 3 announces 2.
    const int id = mMap[kEditedPoint];
    if (FindController(*this, id) != nullptr)
        SetParamNormalizedValue(id, static_cast<float>(inIndex - 1) * kPressStep, false);
    EmitDiscreteValueChanged(inIndex - 1);
}

void KyvDadsr::PointReleased(DraggablePoint&, int inIndex, juce::Point<int>, const juce::MouseEvent&)
{
    for (int entry : DraggedEntries(inIndex))
        if (entry >= 0)
            FrameParamEdit(*this, mMap[At(entry)], false);
}

void KyvDadsr::PointDragged(DraggablePoint&, int inIndex, juce::Point<int> inCentre, const juce::MouseEvent&)
{
    const std::array<int, 2> entries = DraggedEntries(inIndex);
    // Stops for the fixed handles, which have no entries, and for a view that has no width yet.
    if (entries[0] < 0 || getWidth() <= 0)
        return;
    const float W = static_cast<float>(getWidth()) - 2.0f * Inset();
    const float bottom = static_cast<float>(getHeight()) - Inset();
    const float range = bottom - Inset();
    if (W <= 0.0f)
        return;
    // Undoes the quarter-width scale of UpdateViewFromModel. With W at 800, a pointer 100 pixels
    // right of the previous handle gives 100 * 4 / 800 = 0.5. Going left of that handle gives 0,
    // and more than 200 pixels gives 1, so handles can't change order.
    const float g = std::clamp((static_cast<float>(inCentre.x) - Centre(inIndex - 1).x) * 4.0f / W, 0.0f, 1.0f);
    const float level = range > 0.0f ? std::clamp((bottom - static_cast<float>(inCentre.y)) / range, 0.0f, 1.0f) : 0.0f;
    Write(entries[0], FractionToTime(g));
    if (entries[1] >= 0)
        Write(entries[1], level);
}

void KyvDadsr::CurveTo(juce::Path& ioPath, juce::Point<float> inFrom, juce::Point<float> inTo) const
{
    const float d = inTo.x - inFrom.x;
    // Segments under a pixel wide become a straight line, which also keeps the division by d below
    // away from zero.
    if (d < 1.0f)
    {
        ioPath.lineTo(inTo);
        return;
    }
    // One point per pixel column: a width of 3.5 gives columns 0 to 3, at fractions 0, 0.29, 0.57
    // and 0.86 of the way.
    const int columns = static_cast<int>(d);
    for (int i = 0; i <= columns; ++i)
    {
        const float f = static_cast<float>(i) / d;
        ioPath.lineTo(inFrom.x + static_cast<float>(i), inFrom.y + (inTo.y - inFrom.y) * Curve(f));
    }
}

void KyvDadsr::PaintContent(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    // Line widths and the marker scale with the height relative to the loaded one; before loading
    // the factor is 1.
    const float s = mReferenceHeight > 0 ? H / static_cast<float>(mReferenceHeight) : 1.0f;
    const ADrawable& look = GetCurrentDrawable();
    const juce::Colour foreground = look.GetForeground().GetColour();
    g.setColour(look.GetBackground().GetColour());
    g.fillRect(0.0f, 0.0f, W, H);

    juce::Colour line;
    switch (mStatus)
    {
        case 1:
            line = foreground.withAlpha(static_cast<juce::uint8>(76));
            break;
        case 2:
            line = mHighlightColour.withAlpha(static_cast<juce::uint8>(153));
            break;
        case 3:
            line = foreground;
            break;
        default:
            line = mDefaultColour;
            break;
    }

    juce::Path path;
    // From Point 0, inside the inset, not from the view's edge.
    path.startNewSubPath(Centre(0));
    // Delay and attack are straight lines; decay and release go through CurveTo.
    for (int i : {1, 2})
        path.lineTo(Centre(i));
    CurveTo(path, Centre(2), Centre(3));
    path.lineTo(Centre(4));
    CurveTo(path, Centre(4), Centre(5));
    juce::Path fill = path;
    // Handle 0 and the release end both lie on the floor, so closing the copy adds the bottom
    // edge. The stroked path stays open.
    fill.closeSubPath();

    if (mStatus == 3)
        ALookAndFeel::GetInstance()->StrokePathWithGlow(g, path, 4.0f * s, 32.0f * s, line);
    else
    {
        g.setColour(line);
        g.strokePath(path, juce::PathStrokeType(4.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    if (mStatus >= 1 && mStatus <= 3)
    {
        const juce::Colour area = mStatus == 3   ? foreground.withAlpha(static_cast<juce::uint8>(26))
                                  : mStatus == 1 ? foreground.withAlpha(static_cast<juce::uint8>(51))
                                                 : mHighlightColour.withAlpha(static_cast<juce::uint8>(51));
        g.setColour(area);
        g.fillPath(fill);
    }

    const int phase = static_cast<int>(mDerived[kCurrentPhase]);
    // Any phase outside 1 to 5 means there is no marker to draw.
    if (phase < 1 || phase > 5)
        return;
    juce::Colour dot = mStatus == 2 ? mHighlightColour : foreground;
    if (mStatus != 3)
        dot = JuceVorlakeLib::Envelopes::ScaleAlpha(dot, 0.4f);
    // The sustain is shown as a glowing line from end to end instead of a dot, and the phase
    // position isn't used for it.
    if (phase == 4)
    {
        juce::Path sustain;
        sustain.startNewSubPath(Centre(3));
        sustain.lineTo(Centre(4));
        ALookAndFeel::GetInstance()->StrokePathWithGlow(g, sustain, 6.0f * s, 40.0f * s, dot);
        return;
    }
    // Phase n runs from handle n - 1 to handle n, so phase 2, the attack, goes from handle 1 to
    // handle 2.
    const juce::Point<float> a = Centre(phase - 1);
    const juce::Point<float> b = Centre(phase);
    const float x = a.x + (b.x - a.x) * mDerived[kPhasePosition];
    // A phase of no width would divide by zero; the dot is put at its end height instead.
    // Otherwise, for x from 100 to 200 and a position of 0.25, the dot is at 125 and the fraction
    // is 0.25.
    float fraction = a.x == b.x ? 1.0f : std::clamp((x - a.x) / (b.x - a.x), 0.0f, 1.0f);
    // Decay and release are drawn bent, so the dot's height goes through the same curve to stay on
    // the line.
    if (phase == 3 || phase == 5)
        fraction = Curve(fraction);
    const float y = a.y + (b.y - a.y) * fraction;
    const float diameter = 25.6f * s;
    g.setColour(dot);
    g.fillEllipse(x - diameter / 2.0f, y - diameter / 2.0f, diameter, diameter);
}

} // namespace Vorlake::KYV
