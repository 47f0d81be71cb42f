/*
 * Keeps the trim and loop points of a sample as ordered normalised positions, lets the mouse move
 * them and draws them with OpenGL. A parameter change enters through UpdateViewFromModel, which
 * rereads the bound points and passes the changed one through SetMarkerValue; a mouse move picks
 * the hovered marker, and DragTo then moves that one and pushes its neighbours. Either way the
 * results land in mValues, go back to the bound parameters and are turned into handle triangles by
 * UpdateHandle. The render pass works from the Frame that PrepareFrame copies under mLock. That
 * mutex is not recursive, so its scopes close before another method that takes it is called.
 */
#include "widgets/samples/SampleMarker.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
// The index must not be negative: the cast would wrap it to a huge value. Callers therefore rule
// out -1 before they index by role or marker.
std::size_t At(int inIndex)
{
    return static_cast<std::size_t>(inIndex);
}

// Barycentric test, edges included.
bool Contains(const SampleMarker::Triangle& inTriangle, float inX, float inY)
{
    // Cross product telling on which side of the edge from inB to inA the point lies; 0 means on
    // its line.
    const auto sign = [](juce::Point<float> inA, juce::Point<float> inB, float inPx, float inPy) {
        return (inPx - inB.x) * (inA.y - inB.y) - (inA.x - inB.x) * (inPy - inB.y);
    };
    const float d1 = sign(inTriangle[0], inTriangle[1], inX, inY);
    const float d2 = sign(inTriangle[1], inTriangle[2], inX, inY);
    const float d3 = sign(inTriangle[2], inTriangle[0], inX, inY);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    // Only mixed signs put the point outside. Both windings are accepted, which matters because
    // the end handles mirror the start handles and so wind the other way, and a 0 counts for
    // neither side, which keeps the edges in.
    return !(negative && positive);
}

juce::Colour MixWithWhite(juce::Colour inColour)
{
    return inColour.interpolatedWith(juce::Colours::white, 0.5f);
}
// The marker binds only the seven roles it knows: an entry of the list named
// otherwise (an extra parameter the file lists for another purpose) is left
// out instead of stopping the build.
ParametersAttributes KnownRolesOnly(const ParametersAttributes& inRecord)
{
    // The copy keeps the record's other fields; only the two parallel lists are rebuilt.
    ParametersAttributes known = inRecord;
    known.mTitles.clear();
    known.mParamIds.clear();
    const auto& roles = SampleMarker::RoleNames();
    for (std::size_t i = 0; i < inRecord.mTitles.size(); ++i)
    {
        const std::string& title = inRecord.mTitles[i];
        if (std::none_of(roles.begin(), roles.end(), [&title](const char* inRole) { return title == inRole; }))
            continue;
        known.mTitles.push_back(title);
        // Titles and ids must stay at matching indices, so a title without an id gets -1, the mark
        // of an unbound role, instead of being dropped.
        known.mParamIds.push_back(i < inRecord.mParamIds.size() ? inRecord.mParamIds[i] : -1);
    }
    return known;
}
} // namespace

// The order must follow the Role enum: the constructor hands this list to the base class and then
// asks for the parameter ids by role number.
const std::array<const char*, SampleMarker::kRoleCount>& SampleMarker::RoleNames()
{
    static const std::array<const char*, kRoleCount> names{"Sample Start", "Sample End",    "Loop Start", "Loop End",
                                                           "Loop Active",  "Tune Position", "Feedback"};
    return names;
}

SampleMarker::SampleMarker(const std::string& inName, IViewControllerGenerator* inGenerator,
                           const ParametersAttributes& inRecord)
    : SmartComponent(inName),
      ViewControlledWithParamList(inGenerator, this, std::vector<std::string>(RoleNames().begin(), RoleNames().end()),
                                  KnownRolesOnly(inRecord))
{
    SetOpenGLRendered(true);
    // The ids are cached by role; a negative one marks a role without a parameter, and the later
    // code tests for that before reading or writing.
    for (int role = 0; role < kRoleCount; ++role)
        mRoleIds[At(role)] = GetParamIdFromIdx(role);
    mMarkerColours.fill(juce::Colour(0xFFFFFFFFu));
    RegisterSignal<void(double, double)>("OptimalZoom", &mOptimalZoomSignal);
    RegisterSlot<void()>("DeactivateConstraints", [this] { mConstraintsOff = true; });
    RegisterSlot<void()>("ActivateConstraints", [this] { mConstraintsOff = false; });
    RegisterSlot<void(int, float)>("MarkerChanged", [this](int inId, float inValue) {
        SetMarkerValue(inId, inValue, false);
        TriggerOpenGLRepaint();
    });
    // The position in this list is the marker number given to SetHovered, so the last entry, 4,
    // has to equal kNoMarker.
    const std::array<const char*, 5> hovers{"TrimStartHover", "TrimEndHover", "LoopStartHover", "LoopEndHover",
                                            "NoHover"};
    for (int i = 0; i < 5; ++i)
        RegisterSlot<void()>(hovers[At(i)], [this, i] { SetHovered(i); });
    RegisterSlot<void(int)>("LockUpdate", [this](int inValue) { mUpdateLocked = inValue != 0; });
    RegisterSlot<void(int)>("SampleLength", [this](int inFrames) { SetSampleLength(inFrames); });
    RegisterSlot<void(double, double)>(
        "SampleLengthAndSR", [this](double inFrames, double inRate) { SetSampleLengthAndRate(inFrames, inRate); });
    RegisterSlot<void()>("SendOptimalZoom", [this] { SendOptimalZoom(); });
    RegisterSlot<void(double, double)>("NewZoom",
                                       [this](double inWidth, double inOffset) { NewZoom(inWidth, inOffset); });
}

std::unique_ptr<SmartComponent> SampleMarker::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    // The emptiness test looks at the list as read, before the constructor filters it down to the
    // known roles.
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    if (record.mParamIds.empty())
        KYV_THROW("Missing parameters for component '", inName, "' ");
    auto marker = std::make_unique<SampleMarker>(inName, &ioBuilder, record);
    marker->ReadAttributes(inNode, shared);
    // One first refresh per bound role. The marker otherwise keeps its initial
    // points (whole sample, loop off) until each parameter changes: it would
    // show the trim and loop points wrong, and the first drag would push the
    // other markers from those stale points and write them over the sound's.
    for (int role = 0; role < kRoleCount; ++role)
        if (marker->mRoleIds[At(role)] >= 0)
            marker->UpdateViewFromModel(marker->mRoleIds[At(role)]);
    return marker;
}

void SampleMarker::ReadAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const Envelopes::AttributeReader reader(inNode, ioShared);
    if (reader.Has("min-loop-w") && reader.Has("min-loop-w-in-ms"))
        KYV_THROW("[SampleMarker] Attributes", "min-loop-w", " and ", "min-loop-w-in-ms",
                  " are exclusive for component ", getName().toStdString());
    // Both minimum widths are stored, but neither takes effect until a sample length arrives:
    // SetSampleLength uses the frame count, SetSampleLengthAndRate the milliseconds. Until then
    // mMinLoopGap stays 0.
    mMinLoopFrames = reader.Int("min-loop-w", 0);
    mMinLoopMs = reader.Float("min-loop-w-in-ms", 1.0f);
    mHeightRatio = reader.Float("marker-height-ratio", 0.15f);
    mSampleMarkerColour = reader.Colour("sample-marker-color", mSampleMarkerColour);
    mLoopMarkerColour = reader.Colour("loop-marker-color", mLoopMarkerColour);
    mFillOutside = reader.Bool("fill-outside-markers", true);
    mHideInactiveLoop = reader.Bool("hide-loop-markers-when-unactive", false);
    mHoverColour = reader.Colour("marker-hover-color", mHoverColour);
    mPreserveLoopSize = reader.Bool("preserve-loop-size", false);
    mWithBottomLine = reader.Bool("with-bottom-line", false);
    mLoopFillColour = reader.Colour("loop-fill-color", mLoopFillColour);
    mFullLoopShape = reader.Text("loop-markers-shape", "half") == "full";
    // The per-marker colours are copies in Role order, so they have to be rebuilt once the two
    // attributes are read; SetColourAttribute does the same for later changes.
    mMarkerColours = {mSampleMarkerColour, mSampleMarkerColour, mLoopMarkerColour, mLoopMarkerColour};
}

// -- Colour attributes ------------------------------------------------------------------------------

namespace
{
// These values double as row numbers of the table in GetAttributes, which passes its loop index as
// inWhich. Reordering one side alone would connect a name to another colour.
enum ColourAttribute
{
    kSampleMarkerColour,
    kLoopMarkerColour,
    kHoverColour,
    kLoopFillColour
};
} // namespace

juce::Colour SampleMarker::GetColourAttribute(int inWhich) const
{
    const std::lock_guard guard(mLock);
    switch (inWhich)
    {
        case kSampleMarkerColour:
            return mSampleMarkerColour;
        case kLoopMarkerColour:
            return mLoopMarkerColour;
        case kHoverColour:
            return mHoverColour;
        default:
            return mLoopFillColour;
    }
}

void SampleMarker::SetColourAttribute(int inWhich, juce::Colour inColour)
{
    {
        const std::lock_guard guard(mLock);
        switch (inWhich)
        {
            case kSampleMarkerColour:
                mSampleMarkerColour = inColour;
                mMarkerColours[kStart] = inColour;
                mMarkerColours[kEnd] = inColour;
                break;
            case kLoopMarkerColour:
                mLoopMarkerColour = inColour;
                mMarkerColours[kLoopStart] = inColour;
                mMarkerColours[kLoopEnd] = inColour;
                break;
            case kHoverColour:
                mHoverColour = inColour;
                break;
            default:
                mLoopFillColour = inColour;
                break;
        }
    }
    TriggerOpenGLRepaint();
}

const AttributesTable& SampleMarker::GetAttributes() const
{
    // Built on the first call and then shared by every marker, so the accessors must not capture
    // this: they capture only the row number and get the object to work on as an argument. The
    // dynamic_cast to a reference throws std::bad_cast for a holder that is not a SampleMarker.
    static const AttributesTable table = [this] {
        AttributesTable t = SliderReading::CopyTable(SmartComponent::GetAttributes(), "samplemarker");
        const std::array<std::pair<const char*, juce::uint32>, 4> rows{{{"sample-marker-color", 0xFFFFFFFFu},
                                                                        {"loop-marker-color", 0xFFFFFFFFu},
                                                                        {"marker-hover-color", kUnsetColour},
                                                                        {"loop-fill-color", kUnsetColour}}};
        for (int which = 0; which < static_cast<int>(rows.size()); ++which)
        {
            AttributeAccessor& row = t.AddAttribute(rows[At(which)].first);
            row.mKind = AttributeKind::Colour;
            row.mDefault = AttributeValue(juce::Colour(rows[At(which)].second));
            row.mGetter = [which](const AttributesHolder& inHolder) {
                return AttributeValue(dynamic_cast<const SampleMarker&>(inHolder).GetColourAttribute(which));
            };
            row.mSetter = [which](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                dynamic_cast<SampleMarker&>(ioHolder).SetColourAttribute(which, static_cast<juce::Colour>(inValue));
            };
            row.mFlags = AttributeAccessor::kWritable;
        }
        return t;
    }();
    return table;
}

// -- Geometry ---------------------------------------------------------------------------------------

void SampleMarker::GetMargin(float /*inWidth*/, float /*inHeight*/, float& outX) const
{
    // LayoutChildren calls this with mLock held, so an override must not call a method that takes
    // the lock, such as SetHovered. The margin returned is removed from both sides of the drawing
    // width.
    outX = 0.0f;
}

float SampleMarker::ClampValue(float inValue) const
{
    return std::clamp(inValue, 0.0f, 1.0f);
}

float SampleMarker::XOf(float inValue) const
{
    // Maps the zoom window onto the drawing width, without clamping. With offset 0.25, zoom width
    // 0.5, drawing width 400 and no margin, 0.25 gives 0, 0.5 gives 200 and 1.0 gives 600, beyond
    // the right edge. It takes no lock, so PrepareFrame can call it while holding mLock.
    return (inValue - mZoomOffset) / mZoomWidth * mWidth + mOriginX;
}

// Rebuilds the triangle of one marker from its value, the zoom and the size, so it has to run
// after a change of any of these. With a height of 100 and a ratio of 0.2, the start handle spans
// y 0 to 20 with its tip 20 to the right at y 10; the end handle mirrors it.
void SampleMarker::UpdateHandle(int inMarker)
{
    const auto h = static_cast<float>(getHeight());
    const float r = mHeightRatio;
    const float x = XOf(mValues[At(inMarker)]);
    // Height of the loop handles' tip. At height 100 and ratio 0.2 the full shape puts it at 90,
    // midway between 80 and 100, while the half shape puts it at 100, which leaves a right
    // triangle resting on the bottom edge.
    const float t = mFullLoopShape ? (1.0f - r / 2.0f) * h : h;
    Triangle triangle;
    switch (inMarker)
    {
        case kStart:
            triangle = {{{x, r * h}, {x + r * h, r * h / 2.0f}, {x, 0.0f}}};
            break;
        case kEnd:
            triangle = {{{x, r * h}, {x - r * h, r * h / 2.0f}, {x, 0.0f}}};
            break;
        case kLoopStart:
            triangle = {{{x, (1.0f - r) * h}, {x, h}, {x + r * h, t}}};
            break;
        default:
            triangle = {{{x, (1.0f - r) * h}, {x, h}, {x - r * h, t}}};
            break;
    }
    // Taken only for the assignment, which replaces a vector the render thread may be copying. A
    // caller must not hold mLock already.
    const std::lock_guard guard(mLock);
    mHandles[At(inMarker)] = {triangle};
}

void SampleMarker::UpdateAllHandles()
{
    for (int marker = 0; marker < 4; ++marker)
        UpdateHandle(marker);
}

void SampleMarker::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    {
        const std::lock_guard guard(mLock);
        // The margin comes first because mWidth depends on it, and the handles are rebuilt last
        // because XOf reads both. mFrameWidth keeps the full width, which the projection needs.
        GetMargin(static_cast<float>(getWidth()), static_cast<float>(getHeight()), mOriginX);
        mWidth = static_cast<float>(getWidth()) - 2.0f * mOriginX;
        mFrameWidth = static_cast<float>(getWidth());
        mFrameHeight = static_cast<float>(getHeight());
    }
    RefreshOutsideColour();
    UpdateAllHandles();
}

void SampleMarker::RefreshOutsideColour()
{
    const juce::Colour background = GetLookColour(kBackgroundColour, kNormalLook);
    const std::lock_guard guard(mLock);
    // A background with an ARGB value of 0 counts as not set and gives way to a light grey at 20
    // percent opacity (0x33 of 0xFF).
    mOutsideColour = background.getARGB() != 0 ? background : juce::Colour(0x33D3D3D3u);
}

void SampleMarker::PaintContent(juce::Graphics& ioGraphics)
{
    // A background changed at run time (a slot, the attribute table) asks for
    // a paint: the shade outside the trimmed region follows it at once.
    RefreshOutsideColour();
    TriggerOpenGLRepaint();
    SmartComponent::PaintContent(ioGraphics);
}

int SampleMarker::HitTest(float inX, float inY) const
{
    // A hidden loop cannot be grabbed: only the two sample handles are tested, and the whole
    // height then counts as the upper half.
    const bool loopHidden = mHideInactiveLoop && !mLoopActive;
    const int handles = loopHidden ? 2 : 4;
    int hit = kNoMarker;
    for (int marker = 0; marker < handles && hit == kNoMarker; ++marker)
        for (const Triangle& triangle : mHandles[At(marker)])
            if (Contains(triangle, inX, inY))
            {
                hit = marker;
                break;
            }
    const auto h = static_cast<float>(getHeight());
    if (hit == kNoMarker)
    {
        // Away from the handles the vertical lines can be grabbed too, the sample markers in the
        // upper half and the loop markers in the lower. The reach on either side is the handle
        // size: 15 pixels for a height of 100 and a ratio of 0.15.
        const bool upper = inY <= h / 2.0f || loopHidden;
        const int first = upper ? kStart : kLoopStart;
        for (int marker = first; marker < first + 2; ++marker)
            if (std::abs(XOf(mValues[At(marker)]) - inX) < h * mHeightRatio)
            {
                hit = marker;
                break;
            }
    }
    const float xStart = XOf(mValues[kStart]);
    // The start marker wins when both overlap, yet at the left edge it could not move: 0 blocks it
    // on one side and the end marker on the other. Handing the grab to the end marker lets the
    // user open the region again.
    if (hit == kStart && XOf(mValues[kEnd]) <= xStart + 1.5f && xStart == 0.0f)
        return kEnd;
    // The same deadlock for a loop collapsed onto the sample start: the loop start is held by the
    // sample start and by the loop end, so the loop end is given instead.
    if (hit == kLoopStart && XOf(mValues[kLoopStart]) <= xStart + 1.5f &&
        XOf(mValues[kLoopStart]) + 1.5f >= XOf(mValues[kLoopEnd]))
        return kLoopEnd;
    return hit;
}

bool SampleMarker::hitTest(int inX, int inY)
{
    // JUCE asks this before it delivers mouse events. Answering false between the markers lets
    // clicks reach the component behind.
    return HitTest(static_cast<float>(inX), static_cast<float>(inY)) != kNoMarker;
}

// -- Values -----------------------------------------------------------------------------------------

int SampleMarker::RoleOf(int inParamId) const
{
    // Without this test an id of -1 would match the first unbound role.
    if (inParamId < 0)
        return -1;
    for (int role = 0; role < kRoleCount; ++role)
        if (mRoleIds[At(role)] == inParamId)
            return role;
    return -1;
}

float SampleMarker::ReadParam(int inRole) const
{
    const int id = mRoleIds[At(inRole)];
    // The role must be bound; the caller checks its id first. The cast is there because
    // GetParameterController is not callable on a const object.
    return const_cast<SampleMarker*>(this)->GetParameterController(id).GetNormalizedValue();
}

void SampleMarker::StoreAndWrite(int inMarker, float inValue, bool inNotify)
{
    {
        const std::lock_guard guard(mLock);
        mValues[At(inMarker)] = inValue;
    }
    // Comes after the scope above has released the lock, since UpdateHandle takes it again, and
    // after the store, since it reads the new value. An unbound marker is still moved on screen;
    // just the parameter write is skipped.
    UpdateHandle(inMarker);
    const int id = mRoleIds[At(inMarker)];
    if (id >= 0)
        SetParamNormalizedValue(id, inValue, inNotify);
}

void SampleMarker::SetMarkerValue(int inParamId, float inValue, bool inForced)
{
    const int role = RoleOf(inParamId);
    // With the constraints off nothing is stored or written here. A parameter change still shows,
    // because UpdateViewFromModel has stored its value before calling.
    if (role < 0 || role > kLoopEnd || mConstraintsOff)
        return;
    const float g = mMinLoopGap;
    float value = inValue;
    switch (role)
    {
        case kStart:
            // The start stops one gap before the end and carries along the loop points it passes.
            // With the end at 0.5, a gap of 0.1 and 0.7 coming in, it becomes 0.4, and loop points
            // below 0.4 move to 0.4.
            value = std::max(0.0f, std::min(inValue, std::max(mValues[kEnd] - g, 0.0f)));
            if (mValues[kLoopStart] < value)
                StoreAndWrite(kLoopStart, value, false);
            if (mValues[kLoopEnd] < value)
                StoreAndWrite(kLoopEnd, value, false);
            break;
        case kEnd:
            // Mirror case: with the start at 0.3, a gap of 0.1 and 0.2 coming in, the end becomes
            // 0.4 and loop points above it are pulled down.
            value = std::max(std::min(mValues[kStart] + g, 1.0f), std::min(inValue, 1.0f));
            if (mValues[kLoopEnd] > value)
                StoreAndWrite(kLoopEnd, value, false);
            if (mValues[kLoopStart] > value)
                StoreAndWrite(kLoopStart, value, false);
            break;
        case kLoopStart:
            // The outer max lets the sample start win over the gap. With the start at 0.3, the
            // loop end at 0.35 and a gap of 0.1, the loop start becomes 0.3, not 0.25. The loop
            // end below likewise gives the sample end the last word.
            value = std::max(std::min(inValue, mValues[kLoopEnd] - g), mValues[kStart]);
            break;
        default:
            value = std::min(std::max(inValue, mValues[kLoopStart] + g), mValues[kEnd]);
            break;
    }
    {
        const std::lock_guard guard(mLock);
        mValues[At(role)] = value;
    }
    UpdateHandle(role);
    // A value that passes the limits unchanged is not echoed to the parameter it came from. The
    // exact comparison works because the min and max calls return the incoming float itself when
    // no limit applies.
    if (inForced || value != inValue)
        SetParamNormalizedValue(inParamId, value, false);
    TriggerOpenGLRepaint();
}

void SampleMarker::UpdateViewFromModel(int inParamId)
{
    const int role = RoleOf(inParamId);
    if (role < 0)
        return;
    const float value = GetParameterController(inParamId).GetNormalizedValue();
    if (role == kLoopActive)
    {
        const bool wasActive = mLoopActive;
        {
            const std::lock_guard guard(mLock);
            mLoopActive = value > 0.0f;
        }
        // Only the change from off to on counts. If hidden loop markers were pushed by a drag of
        // the trim markers, the loop restarts on the whole trimmed region instead of where the
        // pushes left it.
        if (mLoopActive && !wasActive && mHideInactiveLoop && mLoopMovedWhileInactive)
        {
            StoreAndWrite(kLoopStart, mValues[kStart], true);
            StoreAndWrite(kLoopEnd, mValues[kEnd], true);
            mLoopMovedWhileInactive = false;
        }
    }
    else if (role == kFeedback)
    {
        const std::lock_guard guard(mLock);
        mFeedback = value;
    }
    else if (role == kTunePosition)
    {
        const std::lock_guard guard(mLock);
        mTunePosition = value;
    }
    else
    {
        {
            const std::lock_guard guard(mLock);
            // The other bound markers are reread as well, so that the limits below are computed
            // from the parameters' current values and not from older copies. Unbound ones keep
            // what they have.
            for (int marker = 0; marker < 4; ++marker)
                if (mRoleIds[At(marker)] >= 0)
                    mValues[At(marker)] = marker == role ? value : ReadParam(marker);
        }
        UpdateAllHandles();
        // Writing the constrained values may bring further parameter changes back here; while the
        // flag is set such a nested call stores its value but pushes nothing, which ends the
        // recursion. The "LockUpdate" slot sets the same flag, and this branch then leaves it
        // alone.
        if (!mUpdateLocked)
        {
            mUpdateLocked = true;
            SetMarkerValue(inParamId, value, false);
            mUpdateLocked = false;
        }
        // Remembered for preserve-loop-size, so that a later drag of a start marker can restore
        // the distance to the loop end.
        mLoopSize = std::max(mValues[kLoopEnd] - mValues[kLoopStart], mMinLoopGap);
    }
    TriggerOpenGLRepaint();
}

void SampleMarker::SetHovered(int inMarker)
{
    {
        const std::lock_guard guard(mLock);
        // Besides the highlight, this selects the marker that DragTo and a double click act on.
        mHovered = inMarker;
    }
    TriggerOpenGLRepaint();
}

void SampleMarker::SetSampleLength(int inFrames)
{
    // The gap is a fraction of the sample: 64 frames out of 6400 give 0.01. It is capped at 1, and
    // a length below 1 gives 0. Markers already placed are not moved; the new gap applies from the
    // next change.
    mMinLoopGap =
        inFrames >= 1 ? std::min(static_cast<float>(mMinLoopFrames) / static_cast<float>(inFrames), 1.0f) : 0.0f;
}

void SampleMarker::SetSampleLengthAndRate(double inFrames, double inRate)
{
    // Milliseconds become frames first: 10 ms at a rate of 48000 are 480 frames, which is 0.005 of
    // a sample of 96000 frames.
    mMinLoopGap = inFrames >= 1.0 ? static_cast<float>(std::min(mMinLoopMs * 0.001 * inRate / inFrames, 1.0)) : 0.0f;
}

void SampleMarker::NewZoom(double inWidth, double inOffset)
{
    {
        // Both numbers change under one lock, so a frame's XOf never combines a new width with an
        // old offset.
        const std::lock_guard guard(mLock);
        mZoomWidth = static_cast<float>(inWidth);
        mZoomOffset = static_cast<float>(inOffset);
    }
    UpdateAllHandles();
    TriggerOpenGLRepaint();
}

void SampleMarker::SendOptimalZoom()
{
    // Width first, then offset, in the order NewZoom expects. For a region from 0.2 to 0.7 it
    // sends 0.5 and 0.2, a window the region fills exactly.
    mOptimalZoomSignal(mValues[kEnd] - mValues[kStart], mValues[kStart]);
}

// -- Mouse ------------------------------------------------------------------------------------------

void SampleMarker::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    // JUCE sends mouseMove only while no button is down, so the marker hovered at the press stays
    // selected for the drag even if the pointer leaves its handle.
    SetHovered(HitTest(inEvent.position.x, inEvent.position.y));
    setMouseCursor(mHovered < kNoMarker ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void SampleMarker::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    SetHovered(kNoMarker);
}

void SampleMarker::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    DragTo(inEvent.position.x);
}

void SampleMarker::DragTo(float inX)
{
    // A drawing width of 0 (before the first layout, or a marker of no
    // width) would divide by zero and write NaN into the trim parameter.
    if (mHovered >= kNoMarker || mWidth == 0.0f)
        return;
    // Inverse of XOf: with a width of 400, a zoom width of 0.5 and an offset of 0.25, x 200 gives
    // 0.5.
    const float c = ClampValue((inX - mOriginX) / mWidth * mZoomWidth + mZoomOffset);
    const float g = mMinLoopGap;
    const auto push = [this](int inMarker, float inValue, bool inMarksInactive) {
        // An unbound neighbour is left where it is, on screen too, unlike in StoreAndWrite.
        if (mRoleIds[At(inMarker)] < 0)
            return;
        StoreAndWrite(inMarker, inValue, false);
        // Tells UpdateViewFromModel to reset the loop when it is next switched on. A push while
        // the loop is active clears the mark.
        if (inMarksInactive)
            mLoopMovedWhileInactive = !mLoopActive;
    };
    const int marker = mHovered;
    float value = c;
    switch (marker)
    {
        case kStart:
            // With the end at 0.8, a gap of 0.1, a loop from 0.2 to 0.4 and the pointer at 0.5,
            // the start becomes 0.5 and the loop is pushed to 0.5 and 0.6.
            value = std::max(std::min(c, std::min(mValues[kEnd] - g, 1.0f)), 0.0f);
            if (mValues[kLoopStart] < value)
                push(kLoopStart, value, true);
            if (mValues[kLoopEnd] < value + g)
                push(kLoopEnd, value + g, true);
            // Must follow the pushes above, because it measures from the loop start they may have
            // moved. In the same example a remembered size of 0.2 puts the loop end at 0.7.
            if (mPreserveLoopSize)
                push(kLoopEnd, std::min(mValues[kLoopStart] + mLoopSize, mValues[kEnd]), false);
            break;
        case kEnd:
            // The end never comes closer to the start than the gap, so the loop start pushed to
            // value - g does not fall before the sample start.
            value = std::max(std::min(c, 1.0f), std::max(mValues[kStart] + g, 0.0f));
            if (mValues[kLoopStart] > value - g)
                push(kLoopStart, value - g, true);
            if (mValues[kLoopEnd] > value)
                push(kLoopEnd, value, true);
            break;
        case kLoopStart:
        {
            const float f = std::max(mValues[kStart], c);
            // The loop end moves first, since the limit below reads it. For a loop from 0.3 to 0.5
            // dragged to 0.6 the end goes to 0.8 and the start follows to 0.6; in the reverse
            // order the start would be stopped by the old end at 0.5.
            if (mPreserveLoopSize)
                push(kLoopEnd, std::min(f + mLoopSize, mValues[kEnd]), false);
            value = std::min(std::max(mValues[kLoopEnd] - g, 0.0f), f);
            break;
        }
        default:
        {
            const float f = std::min(mValues[kEnd], c);
            value = std::max(std::min(mValues[kLoopStart] + g, 1.0f), f);
            break;
        }
    }
    StoreAndWrite(marker, value, false);
    // Taken again after each drag, so a loop squeezed against the sample end keeps the smaller
    // size from then on.
    mLoopSize = std::max(mValues[kLoopEnd] - mValues[kLoopStart], g);
    TriggerOpenGLRepaint();
}

void SampleMarker::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    if (mHovered >= kNoMarker)
        return;
    const int id = mRoleIds[At(mHovered)];
    // Forced, because a default that already satisfies the limits would otherwise count as
    // unchanged and never reach the parameter.
    if (id >= 0)
        SetMarkerValue(id, GetParamDefaultValue(id), true);
}

// -- Drawing ----------------------------------------------------------------------------------------

SampleMarker::Frame SampleMarker::PrepareFrame() const
{
    Frame frame;
    // One lock covers the whole copy, so positions, handles and colours in a frame belong together
    // and drawing can go on without it.
    const std::lock_guard guard(mLock);
    frame.mWidth = mFrameWidth;
    frame.mHeight = mFrameHeight;
    for (int marker = 0; marker < 4; ++marker)
    {
        frame.mX[At(marker)] = XOf(mValues[At(marker)]);
        frame.mHandles[At(marker)] = mHandles[At(marker)];
        juce::Colour colour = mMarkerColours[At(marker)];
        // The hover colour replaces the marker's own; if it is unset, the marker's colour is mixed
        // half with white. The dimming of an inactive loop to 102 of 255, or 40 percent, comes
        // after and so applies to a hovered marker too.
        if (marker == mHovered)
            colour = mHoverColour.getARGB() != kUnsetColour ? mHoverColour : MixWithWhite(colour);
        if (marker >= kLoopStart && !mLoopActive)
            colour = colour.withAlpha(static_cast<juce::uint8>(102));
        frame.mColours[At(marker)] = colour;
    }
    frame.mOutsideColour = mOutsideColour;
    frame.mStartColour = mSampleMarkerColour;
    frame.mLoopFillColour = mLoopFillColour;
    frame.mFillOutside = mFillOutside;
    frame.mLoopActive = mLoopActive;
    frame.mLoopShown = mLoopActive || !mHideInactiveLoop;
    frame.mWithBottomLine = mWithBottomLine;
    frame.mTuneBound = mRoleIds[kTunePosition] >= 0;
    frame.mTuneX = XOf(mTunePosition);
    frame.mFeedback = mFeedback;
    frame.mFeedbackX = XOf(mFeedback);
    const RenderContext* context = GetRenderContext();
    const RenderContext::RenderCopy copy = context != nullptr ? context->TakeRenderCopy() : RenderContext::RenderCopy();
    // The larger of two lower bounds: a render scale of 1 with a pixel scale of 1 gives 2, while a
    // render scale of 0.25 gives max(0.5, 1) = 1. A pixel scale of 0 is kept out of the division.
    frame.mThickness = std::max(2.0f * copy.mRenderScale, copy.mPixelScale > 0.0f ? 1.0f / copy.mPixelScale : 1.0f);
    return frame;
}

void SampleMarker::RenderOpenGLContent()
{
    if (GetRenderContext() == nullptr)
        return;
    const Frame frame = PrepareFrame();
    const float w = frame.mWidth;
    const float h = frame.mHeight;
    const float f = frame.mThickness;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts the origin at the top left with y downwards, matching the component coordinates the
    // handles were computed in.
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // This hook draws beneath the markers and DrawForeground over them. mLock is free again at
    // both points.
    DrawBackground();
    // Corners may come in either order, which the bottom line relies on when it passes h before h
    // - f. When zooming moves the start left of 0, the shade's rectangle runs from there to 0 and
    // stays out of view.
    const auto rect = [](float inX0, float inY0, float inX1, float inY1, juce::Colour inColour) {
        GLDraw::FillRect(std::min(inX0, inX1), std::min(inY0, inY1), std::abs(inX1 - inX0), std::abs(inY1 - inY0),
                         inColour);
    };
    if (frame.mFillOutside)
    {
        rect(0.0f, 0.0f, frame.mX[kStart], h, frame.mOutsideColour);
        rect(frame.mX[kEnd], 0.0f, w, h, frame.mOutsideColour);
    }
    // Skipped when the loop lies wholly left or right of the visible width.
    if (frame.mLoopShown && frame.mLoopFillColour.getARGB() != kUnsetColour && frame.mX[kLoopEnd] >= 0.0f &&
        w >= frame.mX[kLoopStart])
        rect(frame.mX[kLoopStart], 0.0f, frame.mX[kLoopEnd], h, frame.mLoopFillColour);
    // Leaving out the loop markers by count works because the two sample markers come first in
    // Role.
    const int markers = frame.mLoopShown ? 4 : 2;
    for (int marker = 0; marker < markers; ++marker)
    {
        const juce::Colour colour = frame.mColours[At(marker)];
        const float x = frame.mX[At(marker)];
        rect(x - f / 2.0f, 0.0f, x + f / 2.0f, h, colour);
        glColor4ub(colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha());
        glBegin(GL_TRIANGLES);
        for (const Triangle& triangle : frame.mHandles[At(marker)])
            for (const juce::Point<float>& point : triangle)
                glVertex2f(point.x, point.y);
        glEnd();
    }
    if (frame.mWithBottomLine && frame.mX[kEnd] >= 0.0f && w >= frame.mX[kStart])
        rect(frame.mX[kStart], h, frame.mX[kEnd], h - f, frame.mStartColour);
    if (frame.mTuneBound)
        rect(frame.mTuneX - f / 2.0f, 0.0f, frame.mTuneX + f / 2.0f, h, juce::Colour(0x66FFFFFFu));
    // A position of exactly 0 or 1 draws no playback line; anything between gets one in the sample
    // marker colour at 80 percent opacity.
    if (frame.mFeedback != 0.0f && frame.mFeedback != 1.0f)
        rect(frame.mFeedbackX - f / 2.0f, 0.0f, frame.mFeedbackX + f / 2.0f, h,
             frame.mStartColour.withAlpha(static_cast<juce::uint8>(204)));
    DrawForeground();
}

} // namespace Vorlake::JuceVorlakeLib
