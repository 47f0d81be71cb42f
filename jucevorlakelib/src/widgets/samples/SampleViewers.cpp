/*
 * Reduces a sample to drawable geometry on the message thread and draws that geometry on the
 * render thread. A change of sample, zoom or layout marks the viewer dirty and posts an update;
 * ComputeWaveform then fills mPoints and hands them to BuildGeometry of the concrete viewer. The
 * reduction holds mGeometryLock throughout, and DrawWaveform copies its result under the same
 * lock, so a frame shows either the old geometry or the new one. Hover and enabled state change
 * just the colour and ask for a frame without a new reduction.
 */
#include "widgets/samples/SampleViewers.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/GLDraw.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
constexpr float kPi = 3.14159265358979323846f;

// A 4-point, 5th-order, second-order-osculating interpolation of y at p
// (samples outside the data read as 0).
float Interpolate(const std::vector<float>& inData, std::uint64_t inFrames, double inPosition)
{
    // The polynomial in x passes through the samples: at x = 0 it gives y0, and at x = 1 the terms
    // c3, c4 and c5 cancel and the rest gives y1, so neighbouring pieces join without a step.
    // Position 2.25 splits into i = 2 and x = 0.25 and reads samples 1 to 4.
    const double floorP = std::floor(inPosition);
    const auto i = static_cast<std::int64_t>(floorP);
    const auto x = static_cast<float>(inPosition - floorP);
    const auto at = [&](std::int64_t inIndex) {
        return inIndex >= 0 && static_cast<std::uint64_t>(inIndex) < inFrames
                   ? inData[static_cast<std::size_t>(inIndex)]
                   : 0.0f;
    };
    const float ym1 = at(i - 1);
    const float y0 = at(i);
    const float y1 = at(i + 1);
    const float y2 = at(i + 2);
    const float c0 = y0;
    const float c1 = (y1 - ym1) / 2.0f;
    const float c2 = (ym1 + y1) / 2.0f - y0;
    const float c3 = 4.5f * (y1 - y0) - 1.5f * (y2 - ym1);
    const float c4 = 2.5f * (y2 - ym1) - 7.5f * (y1 - y0);
    const float c5 = ym1 - y2 + 3.0f * (y1 - y0);
    return ((((c5 * x + c4) * x + c3) * x + c2) * x + c1) * x + c0;
}

// Casting a value of -1 or less to an unsigned type is undefined, so positions before the start
// become 0; a NaN fails the comparison and gives 0 too.
std::uint64_t TruncateIndex(double inPosition)
{
    return inPosition > 0.0 ? static_cast<std::uint64_t>(inPosition) : 0;
}

void SetOrtho(float inWidth, float inHeight)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, inWidth, 0, inHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
} // namespace

// -- ISampleViewer --------------------------------------------------------------------------------

ISampleViewer::ISampleViewer(const std::string& inName, MultiSampleMemory* inMemory, std::uint64_t inSlot)
    : SmartComponent(inName), mAttachedMemory(inMemory), mListenedSlot(inSlot)
{
    SetOpenGLRendered(true);
    if (mAttachedMemory != nullptr)
    {
        mSlotIndex = inSlot;
        mAttachedMemory->AddListener(this, inSlot);
    }
    RegisterSignal<void(double, double)>("ZoomChanged", &mZoomChanged);
    RegisterSignal<void(double)>("LengthChanged", &mLengthChanged);
    RegisterSignal<void(int)>("SampleLength", &mSampleLength);
    RegisterSignal<void(double, double)>("SampleLengthAndSR", &mSampleLengthAndRate);
    RegisterSlot<void(double, double)>("NewZoom",
                                       [this](double inWidth, double inOffset) { NewZoom(inWidth, inOffset); });
    RegisterSlot<void(int)>("ListenSlot", [this](int inSlot) { ListenSlot(inSlot); });
    RegisterSlot<void(const std::string&)>("SetCurveColor", [this](const std::string& inText) {
        SetCurveColour(Envelopes::ParseHexColour(inText));
        TriggerOpenGLRepaint();
    });
}

ISampleViewer::~ISampleViewer()
{
    // The derived part is gone by now, so a posted update that still ran would reach a pure
    // virtual BuildGeometry.
    cancelPendingUpdate();
}

template <class Viewer>
std::unique_ptr<SmartComponent> ISampleViewer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    // A viewer names its memory: without "memory-index" the build fails.
    MultiSampleMemory* memory = ioBuilder.FindSampleMemory(inNode);
    std::uint64_t slot = 0;
    if (XMLUtils::GetAttribute("listen-slot", &inNode, nullptr) != nullptr)
        slot = ReadListenSlot(inNode, shared);
    return std::make_unique<Viewer>(inName, memory, slot);
}

void ISampleViewer::GetMargins(float /*inWidth*/, float /*inHeight*/, float& outX, float& outY) const
{
    outX = 0.0f;
    outY = 0.0f;
}

void ISampleViewer::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    const auto colour = [&](const char* inName) -> std::optional<juce::Colour> {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inStyleNode);
        if (attribute == nullptr)
            return std::nullopt;
        return AColour::ColourFromAttribute(attribute, ioShared);
    };
    if (const auto normal = colour("curve-color"))
        mCurveColour = *normal;
    mHoverCurveColour = colour("hover-curve-color");
    mDisabledCurveColour = colour("disable-curve-color");
}

void ISampleViewer::SetCurveColour(juce::Colour inColour)
{
    if (inColour == mCurveColour)
        return;
    {
        const std::lock_guard guard(mGeometryLock);
        mCurveColour = inColour;
    }
    repaint();
}

// CopyForFrame calls this with mGeometryLock held, and that mutex is not recursive, so nothing
// here may lock it. A state without a colour of its own falls through: a disabled viewer under the
// mouse with no disabled colour takes the hover colour.
juce::Colour ISampleViewer::GetCurrentCurveColour() const
{
    if (!mEnabled && mDisabledCurveColour)
        return *mDisabledCurveColour;
    if (mHovered && mHoverCurveColour)
        return *mHoverCurveColour;
    return mCurveColour;
}

void ISampleViewer::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    mHovered = true;
    TriggerOpenGLRepaint();
}

void ISampleViewer::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    mHovered = false;
    TriggerOpenGLRepaint();
}

void ISampleViewer::enablementChanged()
{
    SmartComponent::enablementChanged();
    mEnabled = isEnabled();
    TriggerOpenGLRepaint();
}

// An AsyncUpdater merges triggers that arrive before its callback runs, so ten zoom steps in a row
// can cost one reduction. handleAsyncUpdate skips the reduction unless the flag is set.
void ISampleViewer::MarkDirty()
{
    mDirty = true;
    triggerAsyncUpdate();
}

void ISampleViewer::handleAsyncUpdate()
{
    Guarded("ISampleViewer::handleAsyncUpdate", [this] {
        if (mDirty)
            ComputeWaveform();
        TriggerOpenGLRepaint();
    });
}

void ISampleViewer::UpdateGeometryNow()
{
    handleUpdateNowIfNeeded();
}

void ISampleViewer::UpdateAfterChildrenLoading()
{
    MarkDirty();
}

// Margins count on both sides: a SampleViewer 200 high has a margin of 10 and a draw height of
// 180. The margins and draw sizes serve the reduction on this thread, while the frame size is read
// by the render thread and so is written under the lock.
void ISampleViewer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    GetMargins(width, height, mMargin[0], mMargin[1]);
    mDrawHeight = height - 2.0f * mMargin[1];
    mDrawWidth = width - 2.0f * mMargin[0];
    {
        const std::lock_guard guard(mGeometryLock);
        mFrameWidth = width;
        mFrameHeight = height;
    }
    MarkDirty();
}

void ISampleViewer::OnSampleChanged(std::uint64_t /*inSlot*/)
{
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    MarkDirty();
    mZoomChanged(1.0, 0.0);
    const SampleData* sample = mAttachedMemory != nullptr ? mAttachedMemory->GetSample(mListenedSlot) : nullptr;
    if (sample != nullptr && sample->mChannelCount > 0)
    {
        const auto frames = static_cast<double>(sample->mFrameCount);
        const auto rate = static_cast<double>(sample->mSampleRate);
        // A record without a rate has no length in seconds: 0, not infinity.
        mLengthChanged(rate != 0.0 ? frames / rate : 0.0);
        mSampleLength(static_cast<int>(sample->mFrameCount));
        mSampleLengthAndRate(frames, rate);
    }
    else
    {
        mSampleLength(0);
        mSampleLengthAndRate(0.0, 1.0);
    }
    repaint();
}

// With the pointer cleared, ListenSlot returns at once and ComputeWaveform builds empty geometry.
// What is already built stays until the next reduction.
void ISampleViewer::OnMemoryDeleted()
{
    cancelPendingUpdate();
    mAttachedMemory = nullptr;
}

// The old registration has to go before mListenedSlot is overwritten, since it was made with that
// slot. A negative number selects kAllSlots. The closing call resets the zoom and reports the
// lengths for the new slot.
void ISampleViewer::ListenSlot(int inSlot)
{
    if (mAttachedMemory == nullptr)
        return;
    mAttachedMemory->RemoveListener(this, mListenedSlot);
    mListenedSlot = inSlot < 0 ? MultiSampleMemory::kAllSlots : static_cast<std::uint64_t>(inSlot);
    mSlotIndex = mListenedSlot;
    mAttachedMemory->AddListener(this, mListenedSlot);
    OnSampleChanged(mListenedSlot);
}

// Both values are fractions of the sample: width 0.25 at offset 0.5 shows 0.5 to 0.75. ZoomChanged
// is not sent, so the sender gets no echo.
void ISampleViewer::NewZoom(double inWidth, double inOffset)
{
    mZoomStart = inOffset;
    mZoomEnd = inOffset + inWidth;
    MarkDirty();
}

// The lock is held until BuildGeometry has returned, so an override must not take it again. The
// step, in frames per column, decides between reducing and interpolating: with 48000 frames, a
// zoom from 0.25 to 0.5 and 600 columns, 12000 frames are visible and the step is 20.
void ISampleViewer::ComputeWaveform()
{
    const std::lock_guard guard(mGeometryLock);
    mDirty = false;
    for (std::vector<WavePoint>& points : mPoints)
        points.clear();
    const SampleData* sample = mAttachedMemory != nullptr ? mAttachedMemory->GetSample(mListenedSlot) : nullptr;
    if (sample == nullptr)
    {
        BuildGeometry(mPoints, 0);
        return;
    }
    auto columns = static_cast<std::size_t>(std::max(0.0f, mDrawWidth));
    if (sample->mChannelCount <= 0)
        columns = 0;
    const std::uint64_t frames = sample->mFrameCount;
    const double visible = (mZoomEnd - mZoomStart) * static_cast<double>(frames);
    float step = 1.0f;
    if (visible <= 0.0)
        columns = 0;
    else if (columns >= 1)
        step = static_cast<float>(visible / static_cast<double>(columns));
    const int channels = sample->mChannelCount == 2 ? 2 : 1;
    for (int c = 0; c < channels; ++c)
    {
        const std::vector<float>& data = c == 0 ? sample->mChannel1 : sample->mChannel2;
        // Never past the decoded data, whatever the record's frame count says.
        const std::uint64_t available = std::min<std::uint64_t>(frames, data.size());
        std::vector<WavePoint>& points = mPoints[static_cast<std::size_t>(c)];
        points.resize(columns);
        auto p = static_cast<float>(static_cast<double>(frames) * mZoomStart);
        // The end of one column is carried over in t as the start of the next, so no frame between
        // them is skipped or counted twice. With a step of 2.5 from 0 the ranges are 0 to 2, 2 to
        // 5, 5 to 7 and 7 to 10, each without its end.
        std::uint64_t t = std::min(available, TruncateIndex(p));
        for (std::size_t j = 0; j < columns; ++j)
        {
            const float q = p + step;
            WavePoint& point = points[j];
            point.mColumn = static_cast<float>(j);
            if (step >= 1.0f)
            {
                const std::uint64_t end = std::min(available, TruncateIndex(q));
                // Past the data the column gets a minimum above its maximum. Folding these into a
                // running minimum and maximum changes neither, which the bar viewer relies on when
                // it merges columns.
                if (t >= end)
                {
                    point.mMin = kEmptyMin;
                    point.mMax = kEmptyMax;
                }
                else
                {
                    const auto range = std::minmax_element(data.begin() + static_cast<std::ptrdiff_t>(t),
                                                           data.begin() + static_cast<std::ptrdiff_t>(end));
                    point.mMin = *range.first;
                    point.mMax = *range.second;
                }
            }
            else
            {
                // With less than one frame per column the curve is read between frames and has no
                // height of its own; SampleViewer adds a thickness in BuildGeometry.
                const float value = Interpolate(data, available, p);
                point.mMin = value;
                point.mMax = value;
            }
            t = std::min(available, TruncateIndex(q));
            p = q;
        }
    }
    BuildGeometry(mPoints, frames);
}

void ISampleViewer::RenderOpenGLContent()
{
    if (GetRenderContext() == nullptr)
        return;
    float width = 0.0f;
    float height = 0.0f;
    {
        // The lock must be free again before DrawWaveform, which takes it for its own copy.
        const std::lock_guard guard(mGeometryLock);
        width = mFrameWidth;
        height = mFrameHeight;
    }
    SetOrtho(width, height);
    DrawBackground();
    DrawWaveform();
    DrawForeground();
}

// -- SampleViewer ---------------------------------------------------------------------------------

void SampleViewer::GetMargins(float /*inWidth*/, float inHeight, float& outX, float& outY) const
{
    outX = 0.0f;
    outY = 0.05f * inHeight;
}

void SampleViewer::BuildGeometry(const Points& inPoints, std::uint64_t /*inFrames*/)
{
    const float half = mDrawHeight / 2.0f;
    const float centre = static_cast<float>(getHeight()) / 2.0f;
    const float s = GetRenderScale();
    for (std::size_t c = 0; c < inPoints.size(); ++c)
    {
        const std::vector<WavePoint>& points = inPoints[c];
        const std::size_t n = points.size();
        std::vector<float>& band = mBands[c];
        // Two floats for each of the n upper and n lower points. The lower point of column i sits
        // at 2n - 1 - i, which closes the outline: for n = 3, column 0 has points 0 and 5, and
        // column 2 has points 2 and 3.
        band.resize(4 * n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const float x = mMargin[0] + static_cast<float>(i);
            const float top = half * points[i].mMax + centre;
            band[2 * i] = x;
            band[2 * i + 1] = top;
            const std::size_t lower = 2 * n - 1 - i;
            band[2 * lower] = x;
            // The lower edge lies at least 4 scaled pixels below the upper one, so silence stays
            // visible. At height 200 and scale 1, half is 90 and the centre 100: samples from -0.5
            // to 0.5 span 55 to 145, and silence spans 96 to 100.
            band[2 * lower + 1] = std::min(half * points[i].mMin + centre, top - 4.0f * s);
        }
    }
}

void SampleViewer::DrawWaveform()
{
    std::array<std::vector<float>, 2> bands;
    const FrameStyle style = CopyForFrame(mBands, bands);
    for (const std::vector<float>& band : bands)
        if (!band.empty())
            GLDraw::FillPolygon(band,
                                [&] { GLDraw::FillRect(0.0f, 0.0f, style.mWidth, style.mHeight, style.mColour); });
}

// -- DiscreteSampleViewer -----------------------------------------------------------------------

void DiscreteSampleViewer::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    ISampleViewer::ReadExtraAttributes(inNode, inStyleNode, ioShared);
    mBarWidth = XMLUtils::GetAttributeWithMax<float>("bar-width", inNode, inStyleNode, 6.0f, ioShared.mDoubleConstants);
    mBarPadding =
        XMLUtils::GetAttributeWithMax<float>("bar-padding", inNode, inStyleNode, 4.0f, ioShared.mDoubleConstants);
}

void DiscreteSampleViewer::LayoutChildren()
{
    // The base class takes and releases the lock, so it has to run before the guard below. The
    // reduction it posts then finds the new shape.
    ISampleViewer::LayoutChildren();
    const std::lock_guard guard(mGeometryLock);
    BuildBarShape();
}

// Builds a rounded square of side w centred on y = 0; BuildGeometry later pulls its halves apart.
// The callers hold mGeometryLock. A corner radius of 3 gives k = 3, so each corner has four points
// 30 degrees apart and the outline has 16. A radius of 0 gives one point per corner, a plain
// square.
void DiscreteSampleViewer::BuildBarShape()
{
    const float w = GetRenderScale() * mBarWidth;
    const float r = w / 2.0f;
    const float rho = std::min(r - 1.1920929e-7f, GetCurrentDrawable().GetRoundedCornersSize());
    const int k = rho > 0.0f ? static_cast<int>(std::ceil(rho / 2.0f)) + 1 : 0;
    mBarShape.clear();
    const std::array<juce::Point<float>, 4> centres{
        {{rho, r - rho}, {rho, rho - r}, {w - rho, rho - r}, {w - rho, r - rho}}};
    const float radius = std::max(rho, 0.0f);
    const float delta = k > 0 ? kPi / (2.0f * static_cast<float>(k)) : 0.0f;
    for (std::size_t q = 0; q < centres.size(); ++q)
    {
        // Counter-clockwise from the top: top-left, bottom-left, bottom-right, top-right.
        float angle = kPi / 2.0f * static_cast<float>(q + 1);
        for (int i = 0; i <= k; ++i)
        {
            mBarShape.push_back({centres[q].x + radius * std::cos(angle), centres[q].y + radius * std::sin(angle)});
            angle += delta;
        }
    }
}

// Merges the columns and channels under each bar into one range and draws it as a fan of
// triangles. Taking w off the amplitude leaves room for the rounded ends: a range from -1 to 1 has
// d = mDrawHeight - w, and with the ends it fills the draw height.
void DiscreteSampleViewer::BuildGeometry(const Points& inPoints, std::uint64_t /*inFrames*/)
{
    if (mBarShape.empty())
        BuildBarShape();
    const float s = GetRenderScale();
    const std::size_t m = inPoints[0].size();
    const float w = s * mBarWidth;
    const float a = (mDrawHeight - w) / 2.0f;
    const float pitch = s * mBarPadding + w;
    // The last bar needs no padding after it, so one padding is added to the width: 96 columns
    // with bar width 6 and padding 4 give 100 / 10 = 10 bars.
    const std::size_t bars =
        pitch > 0.0f
            ? static_cast<std::size_t>(std::max(0.0f, std::floor((static_cast<float>(m) + s * mBarPadding) / pitch)))
            : 0;
    const std::size_t shape = mBarShape.size();
    mTriangles.resize(bars * shape * 3);
    const auto height = static_cast<float>(getHeight());
    std::size_t out = 0;
    for (std::size_t b = 0; b < bars; ++b)
    {
        const float u = static_cast<float>(b) * pitch;
        const auto from = static_cast<std::size_t>(std::floor(u));
        // The range takes in the padding after the bar too, so a peak in the gap still counts.
        // With a pitch of 10, bar 1 covers columns 10 to 19.
        const std::size_t to = std::min(m, static_cast<std::size_t>(std::floor(u + pitch)));
        float lo = kEmptyMin;
        float hi = kEmptyMax;
        for (const std::vector<WavePoint>& points : inPoints)
            for (std::size_t j = from; j < to && j < points.size(); ++j)
            {
                lo = std::min(lo, points[j].mMin);
                hi = std::max(hi, points[j].mMax);
            }
        // With a = 97, height 200 and a range from -0.5 to 0.5, d is 97 and cy is 100. Silence
        // gives d = 0 and leaves the bare rounded shape.
        const float d = a * (hi - lo);
        const float cx = mMargin[0] + u + w / 2.0f;
        const float cy = (a * (lo + hi) + height) / 2.0f;
        const auto place = [&](juce::Point<float> inTemplate) {
            // Points at or above y = 0 move up by half of d and the others down, which stretches
            // the bar without distorting its corners.
            const float shift = inTemplate.y >= 0.0f ? d / 2.0f : -d / 2.0f;
            return juce::Point<float>(mMargin[0] + u + inTemplate.x, cy + inTemplate.y + shift);
        };
        for (std::size_t e = 0; e < shape; ++e)
        {
            mTriangles[out++] = {cx, cy};
            mTriangles[out++] = place(mBarShape[e]);
            mTriangles[out++] = place(mBarShape[(e + 1) % shape]);
        }
    }
}

void DiscreteSampleViewer::FillBarArea(float inWidth, float inHeight, juce::Colour inColour)
{
    GLDraw::FillRect(0.0f, 0.0f, inWidth, inHeight, inColour);
}

void DiscreteSampleViewer::DrawWaveform()
{
    std::vector<juce::Point<float>> triangles;
    const FrameStyle style = CopyForFrame(mTriangles, triangles);
    // Taking the address of the first point below needs at least one element.
    if (triangles.empty())
        return;
    GLDraw::DrawThroughStencil(
        &triangles.front().x, static_cast<int>(triangles.size()), static_cast<int>(sizeof(juce::Point<float>)),
        [&] { FillBarArea(style.mWidth, style.mHeight, style.mColour); }, GL_TRIANGLES);
}

// The template's body is in this source file, so the instantiations that
// RegisterSamplePanelWidgets uses are spelled out here; a further viewer class needs its own.
template std::unique_ptr<SmartComponent> ISampleViewer::Create<SampleViewer>(UIBuilder&, const XmlNode&,
                                                                             const std::string&);
template std::unique_ptr<SmartComponent> ISampleViewer::Create<DiscreteSampleViewer>(UIBuilder&, const XmlNode&,
                                                                                     const std::string&);

} // namespace Vorlake::JuceVorlakeLib
