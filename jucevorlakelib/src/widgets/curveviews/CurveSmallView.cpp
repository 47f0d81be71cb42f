/*
 * Draws a read-only curve from a block of floats, optionally with fading trails behind playing
 * voices and a colour gradient that fades behind a moving tracking head. Parameter titles pick the
 * role of each id at construction. UpdateAfterChildrenLoading then fixes the point count and
 * buffer sizes, so it has to run before updates are useful. UpdateViewFromModel rebuilds the paths
 * and the gradient from the parameters, and PaintContent only strokes what was prepared. Curve
 * values, quantization steps and point ages are kept in members between these calls, so the order
 * inside an update matters.
 */
#include "widgets/curveviews/CurveSmallView.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "graphics/AColour.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Ages stop here because AgeAlpha is already 0 at 100; counting further would change nothing.
constexpr int kMaxAge = 100;
// Steps per 48 curve points, looked up by the quantization parameter's index; the 0 entry turns
// quantization off.
constexpr int kStepsOfIndex[] = {0, 16, 12, 8, 6, 4, 3, 2};

// Reinterprets a raw byte block as floats in native byte order. Trailing bytes that don't fill a
// float are dropped: 10 bytes give 2 values. Copying avoids reading floats from a byte buffer of
// unknown alignment.
std::vector<float> FloatsOf(const std::vector<std::uint8_t>& inBlock)
{
    std::vector<float> values(inBlock.size() / 4);
    if (!values.empty())
        std::memcpy(values.data(), inBlock.data(), values.size() * 4);
    return values;
}

// The clamp comes before the narrowing cast, since 256 would otherwise wrap to a transparent 0.
juce::Colour WithAlpha(juce::Colour inColour, int inAlpha)
{
    return inColour.withAlpha(static_cast<juce::uint8>(std::clamp(inAlpha, 0, 255)));
}

void StrokeIfVisible(juce::Graphics& g, const juce::Path& inPath, float inWidth)
{
    if (inPath.isEmpty() || g.getClipBounds().isEmpty())
        return;
    g.strokePath(inPath, juce::PathStrokeType(inWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

// Gives the attribute's text together with the resolved colour. Without a "color" on the node or
// its style, the text is empty and the colour opaque white.
std::pair<std::string, juce::Colour> CurveSmallView::ReadCurveColour(const XmlNode& inNode, SShared& ioShared)
{
    const XmlAttribute* colour = XMLUtils::GetAttribute("color", &inNode, ioShared.GetStyleNode(inNode));
    if (colour == nullptr)
        return {"", juce::Colour(0xFFFFFFFFu)};
    return {std::string(XmlValue(colour)), AColour::ColourFromAttribute(colour, ioShared)};
}

std::unique_ptr<SmartComponent> CurveSmallView::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const juce::Colour colour = ReadCurveColour(inNode, shared).second;
    // The roles come from the titles; a node without any still builds (the
    // missing curve is reported once the children are loaded). A picture of
    // its curve: it takes no parameter tooltip.
    return std::make_unique<CurveSmallView>(inName, record.mParamIds, record.mTitles, colour, &ioBuilder);
}

// Ids and titles are paired by position, and the shorter list ends the pairing. If a title occurs
// twice, the later id wins. An unknown title is logged and its id gets no role.
CurveSmallView::CurveSmallView(const std::string& inName, const std::vector<int>& inParamIds,
                               const std::vector<std::string>& inTitles, juce::Colour inCurveColour,
                               IViewControllerGenerator* inGenerator)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mCurveColour(inCurveColour),
      mTrailColour(TrailColourOf(inCurveColour))
{
    for (std::size_t i = 0; i < inParamIds.size() && i < inTitles.size(); ++i)
    {
        const std::string& title = inTitles[i];
        const int id = inParamIds[i];
        if (title == "Curve")
            mCurveParamId = id;
        else if (title == "Tracking")
            mTrackingParamId = id;
        else if (title == "Remanence")
            mRemanenceParamId = id;
        else if (title == "Quantization")
            mQuantizationParamId = id;
        else if (title == "Active")
            mActiveParamId = id;
        else
            CLog::Write("parameters", kLogError, KYV_LOG_HERE, "Invalid param name for curve view");
    }
}

// Moves each channel towards white by keeping about 5/7 of its distance from 255, and leaves alpha
// alone. A channel of 0 becomes 72, while 255 stays 255.
juce::Colour CurveSmallView::TrailColourOf(juce::Colour inColour)
{
    const auto lighten = [](juce::uint8 inChannel) {
        return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - inChannel) * 0.71428573f);
    };
    return juce::Colour(lighten(inColour.getRed()), lighten(inColour.getGreen()), lighten(inColour.getBlue()),
                        inColour.getAlpha());
}

// An index outside the table gives 0, which QuantizedIndex takes as no quantization.
int CurveSmallView::StepsOfIndex(int inIndex)
{
    return inIndex >= 0 && inIndex < static_cast<int>(std::size(kStepsOfIndex)) ? kStepsOfIndex[inIndex] : 0;
}

// Maps a point to the first point of its step, so the points of a step share one height. With 16
// steps the factor is 3, and index 7 gives 7 / 3 = 2, then 2 * 3 = 6. The whole factor is at least
// 1, which keeps the integer division valid for more than 48 steps.
int CurveSmallView::QuantizedIndex(int inIndex, int inSteps)
{
    if (inSteps <= 0)
        return inIndex;
    const float factor = 48.0f / static_cast<float>(inSteps);
    const int whole = std::max(static_cast<int>(factor), 1);
    return static_cast<int>(static_cast<float>(inIndex / whole) * factor);
}

// Fades linearly from opaque at age 0 to invisible at 100; age 20 gives 255 - 51 = 204.
int CurveSmallView::AgeAlpha(int inAge)
{
    const float a = static_cast<float>(inAge) * 0.01f;
    if (a >= 1.0f)
        return 0;
    if (a <= 0.0f)
        return 255;
    return static_cast<int>(std::lround(255.0f - static_cast<float>(inAge) * 2.55f));
}

CurveSmallView::TrackingHead CurveSmallView::DecodeTracking(float inValue, int inPointCount)
{
    TrackingHead head;
    float p = inValue;
    if (p > 50.0f)
    {
        head.mDirection = 1;
        p -= 100.0f;
    }
    else if (p < -50.0f)
    {
        head.mDirection = -1;
        p += 100.0f;
    }
    const float halfRange = static_cast<float>(inPointCount - 1) * 0.5f;
    // A position outside -1..1 would name a point that does not exist.
    const long index = std::lround((p + 1.0f) * halfRange);
    // The inner max keeps the clamp's upper bound from falling below its lower one when there are
    // no points.
    head.mIndex = static_cast<int>(std::clamp(index, 0L, static_cast<long>(std::max(inPointCount - 1, 0))));
    return head;
}

// Ages all points by one, then zeroes those the head passed since the previous update. A head
// found on the wrong side of the old position for its direction has wrapped round the end. With 10
// points, moving backward from 2 to 8 resets 0..1 and 8..9. Direction 0 resets the whole curve.
void CurveSmallView::AdvanceAges(std::vector<int>& ioAges, int inPrevious, const TrackingHead& inHead)
{
    const int n = static_cast<int>(ioAges.size());
    if (n == 0)
        return;
    for (int& age : ioAges)
        age = std::min(age + 1, kMaxAge);
    // Both ends are clipped to the array, and a range that ends before it starts, such as 0..-1,
    // resets nothing.
    const auto reset = [&](int inFrom, int inTo) {
        for (int i = std::max(inFrom, 0); i <= std::min(inTo, n - 1); ++i)
            ioAges[static_cast<std::size_t>(i)] = 0;
    };
    const int q = std::clamp(inPrevious, 0, n - 1);
    const int head = inHead.mIndex;
    if (inHead.mDirection == 0)
        reset(0, n - 1);
    else if (head == q)
        reset(q, q);
    else if (head > q)
    {
        if (inHead.mDirection > 0)
            reset(q, head);
        else
        {
            reset(0, q - 1);
            reset(head, n - 1);
        }
    }
    else if (inHead.mDirection < 0)
        reset(head, q);
    else
    {
        reset(q, n - 1);
        reset(0, head - 1);
    }
}

// A parameter without a controller reads as 0: for tracking that means no direction, for the
// active switch it means off.
float CurveSmallView::ReadValue(int inParamId)
{
    IBoundParameterController* controller = Envelopes::FindController(*this, inParamId);
    return controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
}

void CurveSmallView::UpdateAfterChildrenLoading()
{
    if (mCurveParamId == -1)
        KYV_THROW("Not curve param id for curve-small-view ", getName().toStdString());
    // The point count is fixed here from the block size, four bytes per float. Later blocks are
    // accepted only if they hold this same number of values.
    mPointCount = static_cast<int>(Envelopes::GetParamDataSize(*this, mCurveParamId) / 4);
    mHalfRange = static_cast<float>(mPointCount - 1) * 0.5f;
    // The factor is 1/128: 32 rows of four-byte floats, so a block of 1280 bytes gives a trail
    // length of 10.
    if (mRemanenceParamId != -1)
        mTrailLength =
            static_cast<int>(static_cast<double>(Envelopes::GetParamDataSize(*this, mRemanenceParamId)) * 0.0078125);
    if (mTrackingParamId != -1)
    {
        // One age per curve point, so an index clamped by DecodeTracking fits this array.
        mTrackingAges.assign(static_cast<std::size_t>(mPointCount), 0);
        mTrackingPosition = 0;
    }
    // Must be set before the first update below, because UpdateRemanence scales the voice dots
    // against it.
    mReferenceHeight = getHeight();
    // The paths are built from the parameters' notifications, and a binding
    // notifies only on a change: without this first update the view would
    // stay blank from the editor's opening until its curve next changes.
    UpdateViewFromModel(-1);
}

// Does more than check: on success it also loads mCurve, which PointY reads. On failure mCurve
// keeps its previous values. Success also guarantees mPointCount is above zero, which the
// divisions by it in UpdateViewFromModel rely on.
bool CurveSmallView::IsCurveParamDataValid()
{
    if (mCurveParamId == -1)
        return false;
    const std::vector<std::uint8_t> block = Envelopes::GetParamData(*this, mCurveParamId);
    if (block.empty())
    {
        CLog::Write("parameters", kLogError, KYV_LOG_HERE, "Data not found for parameter");
        return false;
    }
    const std::size_t count = block.size() / 4;
    if (count == 0 || count != static_cast<std::size_t>(mPointCount))
    {
        IBoundParameterController* controller = Envelopes::FindController(*this, mCurveParamId);
        CLog::Write("parameters", kLogError, KYV_LOG_HERE, "Data number incorrect",
                    controller != nullptr ? controller->GetName() : std::string());
        return false;
    }
    mCurve = FloatsOf(block);
    return true;
}

// Without the parameter or its controller, the step count stays as it was.
void CurveSmallView::UpdateQuantization()
{
    if (mQuantizationParamId == -1)
        return;
    if (IBoundParameterController* controller = Envelopes::FindController(*this, mQuantizationParamId))
        mQuantizationSteps = StepsOfIndex(controller->GetDiscreteIndex());
}

float CurveSmallView::PointY(int inIndex) const
{
    return PointY(mCurve, inIndex);
}

// Value 1 maps to the top, 0 to the middle and -1 to the bottom, cut to whole pixels: height 51
// and value 0 give 25. An index without a value counts as 0, and values beyond -1..1 are held at
// the edges.
float CurveSmallView::PointY(const std::vector<float>& inValues, int inIndex) const
{
    const float h = static_cast<float>(getHeight());
    const int source = QuantizedIndex(inIndex, mQuantizationSteps);
    const float v =
        source >= 0 && source < static_cast<int>(inValues.size()) ? inValues[static_cast<std::size_t>(source)] : 0.0f;
    const float y = std::trunc((1.0f - v) * h * 0.5f);
    return std::clamp(y, 0.0f, h);
}

// Any notification rebuilds everything, whichever parameter changed. Quantization is read first
// and the curve second, because PointY needs both for the curve and for the trails.
void CurveSmallView::UpdateViewFromModel(int /*inParamId*/)
{
    UpdateQuantization();
    mCurvePath.clear();
    if (!IsCurveParamDataValid())
        return;
    const int n = mPointCount;
    mCurvePath.startNewSubPath(0.0f, PointY(0));
    for (int i = 0; i < n; ++i)
        mCurvePath.lineTo(static_cast<float>(i), PointY(i));
    // The path is built with point indices as x, then stretched so point i lands at i * width / n.
    // The voice dots, trails and gradient stops use the same mapping and have to change with it.
    mCurvePath.applyTransform(
        juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(n), 1.0f));
    UpdateRemanence();
    UpdateTrackingGradient();
    // A shadow or glow of the view paints outside its bounds and follows the curve.
    repaint(GetBoundsWithEffects() - getPosition());
}

void CurveSmallView::UpdateRemanence()
{
    if (mRemanenceParamId == -1)
        return;
    // Cleared before the early returns, so trails from an earlier update don't linger when there
    // is no data.
    mTrailPaths.clear();
    mVoiceDotsPath.clear();
    const int m = mTrailLength;
    if (m == 0)
        return;
    const std::vector<float> trails = FloatsOf(Envelopes::GetParamData(*this, mRemanenceParamId));
    if (trails.empty())
    {
        CLog::Write("parameters", kLogError, "Data not found for parameter CurveSmallView::UpdateRemanence:", __LINE__);
        return;
    }
    const int n = mPointCount;
    const float w = static_cast<float>(getWidth());
    // Loaded with no height, the trail keeps its size: the ratio to 0 would
    // make every dot infinitely large.
    const float s =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    // One path per age rather than per voice, so that painting can give each age a single opacity.
    mTrailPaths.assign(static_cast<std::size_t>(m), juce::Path());
    // The block is stored voice by voice, newest position first: with m = 10, voice 2 at age 3 is
    // element 23. Reading past the end gives -1, which ends that voice's trail.
    const auto element = [&](int inVoice, int inAge) {
        const std::size_t at =
            static_cast<std::size_t>(inVoice) * static_cast<std::size_t>(m) + static_cast<std::size_t>(inAge);
        return at < trails.size() ? static_cast<int>(trails[at]) : -1;
    };
    for (int j = 0; j < kVoiceCount; ++j)
    {
        int k = element(j, 0);
        // Positions outside the curve (other than the inactive marks) would
        // read past its points: such a voice is not drawn.
        if (k <= 0 || k >= n)
            continue;
        // The dot is placed directly in pixels, unlike the trails, which are stretched at the end;
        // stretching would turn the circle into an ellipse.
        mVoiceDotsPath.addEllipse(static_cast<float>(k) * w / static_cast<float>(n) - 8.0f * s, PointY(k) - 8.0f * s,
                                  16.0f * s, 16.0f * s);
        for (int l = 1; l < m; ++l)
        {
            const int t = element(j, l);
            // The same for an older position: its trail would follow the
            // curve to a point it does not have.
            if (t < 0 || t >= n)
                break;
            juce::Path& trail = mTrailPaths[static_cast<std::size_t>(l)];
            // An older position to the right of the newer one means the voice jumped back. Only a
            // subpath is opened, so no line is drawn across the jump.
            if (t > k)
                trail.startNewSubPath(static_cast<float>(t), PointY(t));
            else
            {
                // Walks back through each point between the two positions, so the trail follows
                // the curve instead of cutting straight across: from 12 to 9 it visits 12, 11, 10
                // and 9.
                trail.startNewSubPath(static_cast<float>(k), PointY(k));
                for (int x = k; x >= t; --x)
                    trail.lineTo(static_cast<float>(x), PointY(x));
            }
            k = t;
        }
    }
    const auto stretch = juce::AffineTransform::scale(w / static_cast<float>(n), 1.0f);
    for (juce::Path& trail : mTrailPaths)
        trail.applyTransform(stretch);
}

// Ages advance once per call, so the fade follows the number of updates, not elapsed time. The old
// position is replaced only after AdvanceAges has used it.
void CurveSmallView::UpdateTrackingAges()
{
    if (mTrackingParamId == -1)
        return;
    const TrackingHead head = DecodeTracking(ReadValue(mTrackingParamId), mPointCount);
    mTrackingDirection = head.mDirection;
    AdvanceAges(mTrackingAges, mTrackingPosition, head);
    mTrackingPosition = head.mIndex;
}

void CurveSmallView::UpdateTrackingGradient()
{
    if (mTrackingParamId == -1)
        return;
    // While inactive, the ages and the gradient stay frozen, and PaintContent leaves the curve
    // out.
    if (mActiveParamId != -1)
    {
        mTrackingActive = ReadValue(mActiveParamId) > 0.0f;
        if (!mTrackingActive)
            return;
    }
    UpdateTrackingAges();
    const int n = static_cast<int>(mTrackingAges.size());
    const float w = static_cast<float>(getWidth());
    // With no motion to show, both ends get the opaque curve colour, which paints as a flat line.
    if (n == 0 || mTrackingDirection == 0)
    {
        mTrackingGradient = juce::ColourGradient(mCurveColour.withAlpha(static_cast<juce::uint8>(255)), 0.0f, 0.0f,
                                                 mCurveColour.withAlpha(static_cast<juce::uint8>(255)), w, 0.0f, false);
        return;
    }
    const auto age = [&](int inIndex) { return mTrackingAges[static_cast<std::size_t>(inIndex)]; };
    const auto colourOf = [&](int inAge) { return WithAlpha(mCurveColour, AgeAlpha(inAge)); };
    mTrackingGradient = juce::ColourGradient(colourOf(age(0)), 0.0f, 0.0f, colourOf(age(n - 1)), w, 0.0f, false);
    const auto stop = [&](int inIndex, int inAge) {
        mTrackingGradient.addColour(static_cast<double>(inIndex) / static_cast<double>(n), colourOf(inAge));
    };
    bool inRun = false;
    int count = 0;
    // The walk goes against the head's motion from one end: runs of ageing
    // points get a stop every ten points, the head's edge two stops.
    const int step = mTrackingDirection > 0 ? 1 : -1;
    const int first = mTrackingDirection > 0 ? 0 : n - 1;
    const int last = mTrackingDirection > 0 ? n - 1 : 0;
    // Stops before the last point, so age(i + step) stays in range in both directions.
    for (int i = first; i != last; i += step)
    {
        const int here = age(i);
        const int next = age(i + step);
        // Ages begin to fall towards the head here, so this point anchors the fade with its own
        // colour.
        if (!inRun && next < here)
        {
            stop(i, here);
            inRun = true;
            count = 0;
        }
        else if (count > 10 && next < here)
        {
            stop(i, next);
            count = 0;
        }
        // Just past the head the age jumps up. Two stops on neighbouring points keep that edge
        // sharp: ages 0 and 60 give alphas 255 and 102 one point apart.
        if (next > here)
        {
            stop(i, here);
            stop(i + step, next);
            inRun = false;
            count = 0;
        }
        ++count;
    }
}

// Trails are stroked first, so the curve lies on top of them.
void CurveSmallView::PaintContent(juce::Graphics& g)
{
    if (mRemanenceParamId != -1)
    {
        int alpha = 255;
        for (const juce::Path& trail : mTrailPaths)
        {
            g.setColour(WithAlpha(mTrailColour, alpha));
            StrokeIfVisible(g, trail, 1.5f);
            // Each older trail gets 80% of the previous opacity: 255, 204, 163 and so on. Path 0
            // is left empty by UpdateRemanence, so the newest visible segment uses 204.
            alpha = std::min(255, static_cast<int>(std::lround(static_cast<float>(alpha) * 0.8f)));
        }
    }
    if (mTrackingParamId == -1)
    {
        g.setColour(mCurveColour);
        StrokeIfVisible(g, mCurvePath, 1.0f);
        return;
    }
    if (!mTrackingActive)
        return;
    g.setGradientFill(mTrackingGradient);
    StrokeIfVisible(g, mCurvePath, 1.0f);
}

} // namespace Vorlake::JuceVorlakeLib
