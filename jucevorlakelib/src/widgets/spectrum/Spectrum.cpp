/*
 * Reads audio from published streams on a timer, feeds it to a spectrum analysis and draws the
 * levels with OpenGL over a grid, while the text labels are painted in software. The message
 * thread copies finished levels and axis data under mFrameLock, and the render thread copies them
 * again before it builds its geometry. The XML settings come first, then binding a stream
 * parameter supplies an address and a sample rate, and a layout sets the number of points. The
 * per-stream vectors share one index, the stream's place in mStreamIds.
 */
#include "widgets/spectrum/Spectrum.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/GLDraw.h"
#include "graphics/IDrawable.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/DisplayStreams.h"
#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
constexpr const char* kSource = "jucevorlakelib/src/widgets/Spectrum";

[[noreturn]] void Fail(const std::string& inMessage, int inLine)
{
    throw CException(inMessage, kSource, inLine);
}

// Null for a controller of another kind: the constructor turns that into an error, and
// UpdateViewFromModel treats it as an empty block.
IDataParameterController* DataOf(IBoundParameterController& inController)
{
    return dynamic_cast<IDataParameterController*>(&inController);
}
} // namespace

Spectrum::Spectrum(const std::string& inName, IViewControllerGenerator* inGenerator,
                   const std::vector<int>& inStreamIds, float inAlphaOrder)
    : SmartComponent(inName), IViewControlled(inGenerator, inStreamIds, this), mAnalysis(inStreamIds.size()),
      mStreamIds(inStreamIds), mStreamAddresses(inStreamIds.size(), 0),
      mColours(inStreamIds.size(), juce::Colour(0xFFFFE4C4u)),
      mOutlineColours(inStreamIds.size(), juce::Colour(0xFFFFE4C4u)), mAlphaOrder(inAlphaOrder),
      mShownDb(inStreamIds.size()), mShownData(inStreamIds.size(), false)
{
    SetOpenGLRendered(true);
    // Checked at construction, so a wrong parameter id stops the building of the widget instead of
    // leaving a display that stays empty.
    for (int id : inStreamIds)
    {
        IBoundParameterController& controller = GetParameterController(id);
        const IDataParameterController* data = DataOf(controller);
        if (data == nullptr || !data->IsStreamData())
            Fail("Spectrum : " + controller.GetName() + " param must be a stream data.", __LINE__);
    }
    // Turns a slot's index, counted from 1, into a vector index. With two streams, 1 and 2 give 0
    // and 1, while 0 and 3 give -1 and the slot does nothing.
    const auto index = [this](int inIndex) -> int {
        return inIndex >= 1 && inIndex <= static_cast<int>(mColours.size()) ? inIndex - 1 : -1;
    };
    RegisterSlot<void(const std::string&)>("SetSpectrumColor", [this](const std::string& inText) {
        // Frames copy the colours under the same lock, so a frame sees the list before or after
        // the change and not halfway.
        const std::lock_guard<std::mutex> guard(mFrameLock);
        std::fill(mColours.begin(), mColours.end(), ColourFromHexText(inText));
        TriggerOpenGLRepaint();
    });
    // A slot that sets one stream's colour in a list (1-based index).
    const auto indexedColour = [this, index](std::vector<juce::Colour>& ioList) {
        // The list is captured by reference and must therefore be a member, as it is in both uses
        // below; the local index lambda is captured by copy because it ends with the constructor.
        return [this, index, &ioList](const std::string& inText, int inIndex) {
            const int i = index(inIndex);
            if (i < 0)
                return;
            const std::lock_guard<std::mutex> guard(mFrameLock);
            ioList[static_cast<std::size_t>(i)] = ColourFromHexText(inText);
            TriggerOpenGLRepaint();
        };
    };
    RegisterSlot<void(const std::string&, int)>("SetSpectrumColorForIndex", indexedColour(mColours));
    RegisterSlot<void(const std::string&, int)>("SetSpectrumOutlineColorForIndex", indexedColour(mOutlineColours));
    RegisterSlot<void(int, int)>("DisplaySpectrum", [this, index](int inIndex, int inShow) {
        const int i = index(inIndex);
        if (i < 0)
            return;
        const auto stream = static_cast<std::size_t>(i);
        // Only a change from hidden to shown resets the levels, so asking again for a visible
        // stream leaves its running levels alone.
        if (inShow > 0 && !mAnalysis.IsDisplayed(stream))
            mAnalysis.ResetLevels(stream);
        const std::lock_guard<std::mutex> guard(mFrameLock);
        mAnalysis.SetDisplayed(stream, inShow > 0);
        TriggerOpenGLRepaint();
    });
    RegisterSlot<void(int, int)>("SetdBScale", [this](int inMin, int inMax) {
        mMinDb = static_cast<float>(inMin);
        mMaxDb = static_cast<float>(inMax);
        // A full repaint, since the dB labels from PaintContent depend on the range as much as the
        // OpenGL grid does.
        repaint();
    });
}

Spectrum::~Spectrum()
{
    // Stops the callbacks before the members they use are destroyed.
    stopTimer();
}

std::unique_ptr<SmartComponent> Spectrum::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    if (record.mParamId == -1)
        Fail(inName + ": Stream parameter ID is mandatory.", __LINE__);
    const SliderReading::Reader r(inNode, shared);
    const float order = r.Float("alpha-mapping-order", 4.0f);
    // ColumnAlpha divides by exp(order) - 1, which is 0 for order 0.
    if (order == 0.0f)
        Fail(inName + ": Exponential mapping can't have 0 order (not defined)", __LINE__);
    // A list of ids takes precedence; the single id serves only when the list is empty.
    const std::vector<int> ids = record.mParamIds.empty() ? std::vector<int>{record.mParamId} : record.mParamIds;
    auto spectrum = std::make_unique<Spectrum>(inName, &ioBuilder, ids, order);
    spectrum->InitFromXml(inNode, shared, ids.size());
    return spectrum;
}

// Reads the display and analysis settings and throws on values that later steps can't handle. It
// runs after construction, because the stream count decides which colour names are read, and
// before the first layout and binding use the settings.
void Spectrum::InitFromXml(const XmlNode& inNode, SShared& ioShared, std::size_t inStreamCount)
{
    const std::string name = getName().toStdString();
    const SliderReading::Reader r(inNode, ioShared);
    mColours.resize(inStreamCount, juce::Colour(0xFFFFE4C4u));
    mOutlineColours.resize(inStreamCount, juce::Colour(0xFFFFE4C4u));
    const bool displayed = r.Bool("display-spectrum", true);
    for (std::size_t i = 0; i < mAnalysis.GetStreamCount(); ++i)
        mAnalysis.SetDisplayed(i, displayed);
    for (std::size_t i = 0; i < inStreamCount; ++i)
    {
        // One stream reads the bare names; several read them numbered from 1.
        const std::string suffix = inStreamCount == 1 ? "" : "-" + std::to_string(i + 1);
        // The current colour is the default, so a missing attribute leaves it unchanged.
        mColours[i] = r.Colour("spectrum-color" + suffix, mColours[i]);
        mOutlineColours[i] = r.Colour("spectrum-outline-color" + suffix, mOutlineColours[i]);
    }
    mGridColour = r.Colour("grid-color", mGridColour);
    mGridHighlightColour = r.Colour("grid-highlight-color", mGridHighlightColour);
    // Falls back on the highlight colour, which has to be read first. The amplitude labels do the
    // same.
    mBoldLinesColour = r.Colour("bold-lines-highlight-color", mGridHighlightColour);
    mAmplitudeLabelsColour = r.Colour("amplitude-labels-color", mGridHighlightColour);

    SpectrumSettings& s = mAnalysis.mSettings;
    // Read as a double so that a fraction is noticed: 1024.5 is refused rather than cut to 1024.
    const double window = r.Double("window-size-samples", 16384.0);
    // 0 and 1 would pass a plain power-of-two test but leave no frame to analyse.
    if (window < 2.0 || window != std::floor(window) || window > 4294967296.0)
        Fail(name + ": Parameter " + "window-size-samples" + " must be a power of two.", __LINE__);
    s.mWindowSize = static_cast<std::size_t>(window);
    // A power of two has a single bit set, which subtracting 1 clears: 1024 & 1023 is 0, but 1536
    // & 1535 is 1024.
    if ((s.mWindowSize & (s.mWindowSize - 1)) != 0)
        Fail(name + ": Parameter " + "window-size-samples" + " must be a power of two.", __LINE__);
    mAutoScale = r.Bool("db-auto-scale", false);
    if (mAutoScale)
    {
        // The range starts inside out, so the first level sets both ends. DrawRange recognises
        // these two values as "no range yet".
        mMinDb = FLT_MAX;
        mMaxDb = -FLT_MAX;
    }
    else
    {
        mMinDb = r.Float("min-db", -160.0f);
        mMaxDb = r.Float("max-db", 0.0f);
    }
    mExpAlphaMapping = r.Bool("want-exp-alpha-mapping", false);
    const std::string axis = r.Text("frequency-axis", "log");
    if (axis != "log" && axis != "lin")
        Fail(name + ": Parameter " + "frequency-axis" + " has unknown value: " + axis + ". Can only be " + "log" +
                 " or " + "lin",
             __LINE__);
    s.mLogAxis = axis == "log";
    s.mOverlapFactor = r.Float("overlap-factor", -1.0f);
    s.mHopMs = r.Float("hop-size-ms", -1.0f);
    // Both default to -1, meaning not given, so only two positive values conflict.
    if (s.mOverlapFactor > 0.0f && s.mHopMs > 0.0f)
        Fail(name + ": hop-size and overlap-factor are exclusive.", __LINE__);
    // A factor below 1 makes the hop longer than the frame.
    if (s.mOverlapFactor >= 0.0f && s.mOverlapFactor < 1.0f)
        Fail(name + ": Parameter overlap-factor must be at least 1.", __LINE__);
    mPaddingRatio = r.Float("padding-ratio", 0.0f);
    const std::string mode = r.Text("display-mode", "curve");
    const std::vector<std::string> modes{"curve", "gradient", "plain-curve", "curve-gradient", "plain-curve-outlined"};
    const auto found = std::find(modes.begin(), modes.end(), mode);
    if (found == modes.end())
        Fail(name + ": Parameter " + "display-mode" + " has unknown value: " + mode + ". Can only be " + "curve" +
                 ", " + "curve-gradient" + " or " + "gradient",
             __LINE__);
    // The position in the list becomes the mode that drawing compares with kCurve, kGradient and
    // the others, so the order of the names is tied to those constants.
    mDisplayMode = static_cast<int>(found - modes.begin());
    mFillPrettyAlpha = r.Bool("fill-pretty-alpha", false);
    mFrequencyLabels = r.Bool("display-frequency-labels", true);
    mVerticalLines = r.Bool("display-vertical-lines", true);
    mAmplitudeLabels = r.Bool("display-amplitude-labels", true);
    mLabelsOnTop = r.Bool("frequency-labels-on-top", true);
    mFlipCurve = r.Bool("flip-curve", false);
    // Zero has no logarithm, so the lower end of the axis stays at 1 Hz or above.
    s.mMinFrequency = std::max(1.0f, r.Float("min-frequency", 1.0f));
    const int interval = r.Int("db-lines-interval", 12);
    // The interval is the divisor and the step of the dB line loops: 0 would divide by zero, and a
    // negative step would keep them from ending.
    if (interval <= 0)
        Fail(name + ": Attribute " + "db-lines-interval" + " has value: " + std::to_string(interval) +
                 ". Should be > 0 ",
             __LINE__);
    mDbLinesInterval = interval;
    mClipCurve = r.Bool("clip-curve-in-bounds", true);
    s.mMaxFrequency = std::min(22050.0f, r.Float("max-frequency", 22050.0f));
    s.mTimeAvgMs = r.Float("time-avg-ms", 70.0f);
    // Read as given: the toolkit's timer runs a period below 1 ms at 1 ms.
    mPullPeriodMs = r.Int("pull-period-ms", 10);
    mCurveThickness = r.Float("spectrum-curve-thickness", 4.0f);
    s.mWindowFollowsSampleRate = r.Bool("window-size-follows-sample-rate", false);
    s.mTiltAmount = r.Float("tilt-amount", 0.0f);
    s.mTiltCenter = r.Float("tilt-center-frequency", 1000.0f);
}

void Spectrum::UpdateAfterChildrenLoading()
{
    // Gives every stream its first binding without waiting for a parameter to change.
    for (int id : mStreamIds)
        UpdateViewFromModel(id);
}

void Spectrum::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    startTimer(mPullPeriodMs);
}

// Rebinds one stream to the address in its parameter's data block. An id outside mStreamIds
// returns before the timer is touched.
void Spectrum::UpdateViewFromModel(int inParamId)
{
    const auto it = std::find(mStreamIds.begin(), mStreamIds.end(), inParamId);
    if (it == mStreamIds.end())
        return;
    const auto stream = static_cast<std::size_t>(it - mStreamIds.begin());
    // No samples are pulled while the address and the buffers change.
    stopTimer();
    const IDataParameterController* data = DataOf(GetParameterController(inParamId));
    const std::vector<std::uint8_t> block = data != nullptr ? data->GetData() : std::vector<std::uint8_t>{};
    std::uint64_t address = 0;
    if (block.size() < sizeof(address))
    {
        // No address to follow: the stream stays unbound and the timer stays
        // stopped until a binding that has one.
        mStreamAddresses[stream] = 0;
        return;
    }
    // The block is plain bytes with no promised alignment, so the address is copied out instead of
    // read through a cast pointer.
    std::memcpy(&address, block.data(), sizeof(address));
    // Only a stream the engine host published is followed.
    float rate = 0.0f;
    mStreamAddresses[stream] = DisplayStreams::GetSampleRate(address, rate) ? address : 0;
    // Work that depends on the rate is done only when the rate really changes; binding another
    // stream of the same rate keeps the buffer and the axis.
    if (mStreamAddresses[stream] != 0 && rate > 0.0f && rate != mAnalysis.GetSampleRate())
    {
        mAnalysis.SetSampleRate(rate);
        mScratch.assign(std::max<std::size_t>(mAnalysis.GetFftSize(), 1), 0.0f);
        PublishAxis();
    }
    // Also restarted for an address nobody published; timerCallback then returns early because the
    // stored address is 0.
    startTimer(mPullPeriodMs);
}

void Spectrum::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // The padding is taken from both sides: a ratio of 0.25 at a width of 400 leaves 200 points.
    // From 0.5 upwards nothing is left, and the test below keeps a negative value from being cast
    // to an unsigned size.
    const float points = (1.0f - 2.0f * mPaddingRatio) * static_cast<float>(getWidth());
    mAnalysis.ResizeDisplayPoints(points > 0.0f ? static_cast<std::size_t>(points) : 0);
    mAnalysis.SetSampleRate(mAnalysis.GetSampleRate());
    PublishAxis();
    const std::lock_guard<std::mutex> guard(mFrameLock);
    // The old levels belong to the old number of points. They are dropped, and no curve is drawn
    // until the next completed analysis.
    for (std::size_t i = 0; i < mShownDb.size(); ++i)
    {
        mShownDb[i].clear();
        mShownData[i] = false;
    }
}

// Copies the grid for the render thread; of the labels it takes only the x positions, since
// PaintContent draws the text straight from the analysis. It locks mFrameLock itself, so a caller
// must not hold it: a std::mutex can't be locked twice by one thread. LayoutChildren takes the
// lock only after this call.
void Spectrum::PublishAxis()
{
    const std::lock_guard<std::mutex> guard(mFrameLock);
    mShownLines = mAnalysis.GetMinorLines();
    mShownLabelX.clear();
    for (const SpectrumAnalysis::Label& label : mAnalysis.GetLabels())
        mShownLabelX.push_back(label.mX);
    mShownPoints = mAnalysis.GetPointCount();
}

bool Spectrum::PullAndAnalyse()
{
    bool completed = false;
    // Still empty when no new sample rate has sized it yet; a read into no room would bring no
    // samples.
    if (mScratch.empty())
        mScratch.assign(std::max<std::size_t>(mAnalysis.GetFftSize(), 1), 0.0f);
    for (std::size_t i = 0; i < mStreamAddresses.size(); ++i)
    {
        if (mStreamAddresses[i] == 0)
            continue;
        DisplayStreams::ReadResult result;
        // Drains what the stream has ready, one buffer at a time, so the display doesn't fall
        // behind when ticks come late.
        while (DisplayStreams::Read(mStreamAddresses[i], mScratch.data(), mScratch.size(), result) && result.mCount > 0)
            completed = mAnalysis.Feed(i, mScratch.data(), result.mCount) || completed;
        // A withdrawn stream unbinds the widget instead of being read.
        if (!DisplayStreams::IsPublished(mStreamAddresses[i]))
            mStreamAddresses[i] = 0;
    }
    // The copy waits until some stream completed a frame, and the lock is held for the copy alone,
    // not for the analysis, so rendering is hardly delayed.
    if (completed)
    {
        const std::lock_guard<std::mutex> guard(mFrameLock);
        for (std::size_t i = 0; i < mShownDb.size(); ++i)
        {
            mShownDb[i] = mAnalysis.GetLevelsDb(i);
            mShownData[i] = mAnalysis.HasData(i);
        }
    }
    return completed;
}

void Spectrum::RequestFrame()
{
    // A software repaint of the dB label strip invalidates the OpenGL
    // context's component image, which renders a whole frame: the curve is
    // drawn with it, so one request is enough.
    if (mDisplayMode != kGradient && mAmplitudeLabels)
        repaint(0, 0, static_cast<int>(3.0f * FontHeight()), getHeight());
    else
        TriggerOpenGLRepaint();
}

void Spectrum::timerCallback()
{
    Guarded("Spectrum::timerCallback", [this] {
        // While the widget is hidden, nothing is pulled or analysed.
        if (!isShowing())
            return;
        // A single unbound stream pauses the whole widget, including streams that do have an
        // address.
        if (std::any_of(mStreamAddresses.begin(), mStreamAddresses.end(),
                        [](std::uint64_t inAddress) { return inAddress == 0; }))
            return;
        if (PullAndAnalyse())
            RequestFrame();
    });
}

// With auto scale, a click forgets the range gathered so far, and the next curves built set it
// afresh. A fixed range is left as it is.
void Spectrum::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    if (!mAutoScale)
        return;
    mMinDb = FLT_MAX;
    mMaxDb = -FLT_MAX;
    RequestFrame();
}

float Spectrum::FontHeight() const
{
    return GetCurrentDrawable().GetTextDrawable().GetFontSize();
}

void Spectrum::DrawRange(float& outTop, float& outBottom) const
{
    if (mMaxDb != -FLT_MAX && mMinDb != FLT_MAX)
    {
        outTop = std::min(mMaxDb, 36.0f);
        outBottom = std::max(mMinDb, -280.0f);
        return;
    }
    outTop = -180.0f;
    outBottom = -220.0f;
}

// Returns what CurveInto builds, so with auto scale a call widens the range here too.
std::vector<float> Spectrum::CurveOf(std::size_t inStream)
{
    std::vector<float> curve;
    CurveInto(inStream, curve);
    return curve;
}

// Turns a stream's shown levels into heights where 0 is the bottom of the range and 1 the top: in
// a range of -160 to 0 dB, a level of -40 gives 0.75. With auto scale the range is first widened
// to hold these levels. Without clipping, heights may fall outside 0 to 1.
void Spectrum::CurveInto(std::size_t inStream, std::vector<float>& outCurve)
{
    std::vector<float>& db = outCurve;
    {
        const std::lock_guard<std::mutex> guard(mFrameLock);
        const std::vector<float>& shown = mShownDb.at(inStream);
        // assign reuses the buffer's capacity, so a frame normally allocates nothing while it
        // holds the lock.
        db.assign(shown.begin(), shown.end());
    }
    if (mAutoScale)
        for (float level : db)
        {
            // Widened step by step and capped: a level of -300 moves the minimum to -280 only.
            mMinDb = std::max(std::min(mMinDb, level), -280.0f);
            mMaxDb = std::min(std::max(mMaxDb, level), 36.0f);
        }
    // A range of zero width (equal minimum and maximum) would divide by zero
    // and draw the curve at NaN heights: every level then sits at the bottom.
    const float span = mMaxDb - mMinDb;
    for (float& level : db)
    {
        const float y = mClipCurve ? std::clamp(level, mMinDb, mMaxDb) : level;
        level = span != 0.0f ? (y - mMinDb) / span : 0.0f;
    }
}

void Spectrum::SizeGeometry(std::size_t inStreams, std::size_t inPoints)
{
    // Sized here, on the render thread, when a layout changed the point
    // count: resized by the layout on the message thread, they would change
    // under a frame this thread is drawing from them (a read past their end).
    if (mGeometry.size() == inStreams && mGeometryPoints == inPoints)
        return;
    mGeometry.resize(inStreams);
    mGeometryPoints = inPoints;
    for (StreamGeometry& geometry : mGeometry)
    {
        // Reserved rather than resized: each frame clears and refills the buffers. The fill needs
        // an x and a y per point, plus four floats for its two closing corners.
        geometry.mCurve.reserve(inPoints);
        geometry.mPoints.reserve(inPoints);
        geometry.mStroke.reserve(4 * inPoints);
        geometry.mFill.reserve(2 * inPoints + 4);
    }
}

// Gives a gradient column's alpha from its level, scaled by the colour's own alpha. The
// exponential mapping keeps 0 and 1 in place and darkens what lies between: level 0.5 with order 4
// gives about 0.119, so an alpha of 255 becomes 30.
juce::uint8 Spectrum::ColumnAlpha(juce::uint8 inColourAlpha, float inLevel, bool inExpMapping, float inOrder)
{
    // Without the clamp a level below the range gave a negative alpha, which
    // wrapped to a bright column where the spectrum is quietest.
    float a = std::isfinite(inLevel) ? std::clamp(inLevel, 0.0f, 1.0f) : 0.0f;
    if (inExpMapping)
        a = (std::exp(inOrder * a) - 1.0f) / (std::exp(inOrder) - 1.0f);
    return static_cast<juce::uint8>(std::clamp(juce::roundToInt(static_cast<float>(inColourAlpha) * a), 0, 255));
}

// Paints only the text; lines and curves belong to RenderOpenGLContent. Both use DrawRange and the
// same step, so labels and lines match.
void Spectrum::PaintContent(juce::Graphics& ioGraphics)
{
    const float h = FontHeight();
    const float height = static_cast<float>(getHeight());
    ioGraphics.setFont(GetTextFont());
    if (mFrequencyLabels)
    {
        ioGraphics.setColour(mGridHighlightColour);
        for (const SpectrumAnalysis::Label& label : mAnalysis.GetLabels())
        {
            // The text is centred in a box 100 wide, so the box starts 50 to the left of the line.
            const int x = static_cast<int>(label.mX - 50.0f);
            if (mLabelsOnTop)
                ioGraphics.drawText(label.mText, x, 0, 100, static_cast<int>(h), juce::Justification::centred);
            else
                ioGraphics.drawText(label.mText, x, static_cast<int>(height - 0.8f * h), 100, static_cast<int>(h),
                                    juce::Justification::centredBottom);
        }
    }
    if (mDisplayMode == kGradient || !mAmplitudeLabels)
        return;
    float top = 0.0f;
    float bottom = 0.0f;
    DrawRange(top, bottom);
    // A range whose top is not above its bottom (max <= min in the file or
    // through "SetdBScale") would place every label at a NaN or infinite
    // height, whose conversion to a pixel is undefined.
    if (!(top > bottom))
        return;
    ioGraphics.setColour(mAmplitudeLabelsColour);
    const int t = static_cast<int>(top);
    const int b = static_cast<int>(bottom);
    const float w = 3.0f * h;
    // Starts at a multiple of the interval: a top of 30 with interval 12 starts at 24. The
    // remainder of a negative number is negative, so a top of -5 starts at 0, above the range, and
    // the height test below drops that label.
    for (int l = t - t % mDbLinesInterval; l > b; l -= mDbLinesInterval)
    {
        if (l == t || l == b)
            continue;
        // Counted down from the top edge: from 0 to -160 dB at a height of 320, the -12 dB line
        // lies at 24.
        float y = (top - static_cast<float>(l)) / (top - bottom) * height;
        // Leaves out labels that would touch the top edge or the frequency labels there.
        if (!(y > 1.1f * h))
            continue;
        y -= 0.5f * h;
        // Mirrors the text box, not just its line, hence the extra font height.
        const int labelY = mFlipCurve ? static_cast<int>(height - y - h) : static_cast<int>(y);
        ioGraphics.drawText(std::to_string(l) + "dB", 0, labelY, static_cast<int>(w), static_cast<int>(h),
                            juce::Justification::centredRight, false);
    }
}

// Draws one frame on the render thread: copy the shared state, build the curves, then draw the
// grid and the streams over it. The curves come after DrawRange and before any drawing, so every
// stream is scaled before the first one is drawn.
void Spectrum::RenderOpenGLContent()
{
    if (GetRenderContext() == nullptr)
        return;
    // The copy the message thread left under the lock. Reading the live
    // levels here would crash: a layout on the message thread resizes them
    // while this thread walks them.
    {
        const std::lock_guard<std::mutex> guard(mFrameLock);
        mDrawnData = mShownData;
        mDrawnColours = mColours;
        mDrawnOutlines = mOutlineColours;
        mDrawnDisplayed.resize(mDrawnData.size());
        for (std::size_t i = 0; i < mDrawnDisplayed.size(); ++i)
            mDrawnDisplayed[i] = mAnalysis.IsDisplayed(i);
        mDrawnLines = mShownLines;
        mDrawnLabelX = mShownLabelX;
        mDrawnPoints = mShownPoints;
    }
    const std::vector<bool>& hasData = mDrawnData;
    const std::vector<juce::Colour>& colours = mDrawnColours;
    const std::vector<juce::Colour>& outlines = mDrawnOutlines;
    SizeGeometry(hasData.size(), mDrawnPoints);
    // The dB grid shows the range as the frame found it; the curves below may
    // widen it (auto scale) for the next frame's grid.
    float top = 0.0f;
    float bottom = 0.0f;
    DrawRange(top, bottom);
    // Only the streams drawn below: a transparent one builds no curve, so it
    // does not widen the auto range of the others.
    for (std::size_t i = 0; i < hasData.size(); ++i)
    {
        // In the outlined mode a transparent fill colour doesn't hide the stream, since its
        // outline has a colour of its own.
        const bool eligible =
            hasData[i] && mDrawnDisplayed[i] &&
            (mDisplayMode == kPlainCurveOutlined || i >= colours.size() || colours[i].getAlpha() != 0);
        if (eligible)
            CurveInto(i, mGeometry[i].mCurve);
        else
            mGeometry[i].mCurve.clear();
    }

    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float s = GetRenderScale();
    const float p = static_cast<float>(mDrawnPoints);
    // One unit per component pixel with y upwards, so a height of 0 is the bottom edge.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);

    const float fh = FontHeight();
    // As for the labels: a range of no height gives the dB lines NaN or
    // infinite heights.
    if (mDisplayMode != kGradient && top > bottom)
    {
        // The lines start to the right of the dB labels, whose box is 3 font heights wide.
        const float w = mAmplitudeLabels ? 3.2f * fh : 0.0f;
        const int t = static_cast<int>(top);
        for (int l = t - t % mDbLinesInterval; l > static_cast<int>(bottom); l -= mDbLinesInterval)
        {
            // Measured from the bottom, as y points up here, while PaintContent measures the same
            // line from the top.
            const float y = (static_cast<float>(l) - bottom) / (top - bottom) * height;
            if (height - y > 1.1f * fh)
                GLDraw::FillRect(w, mFlipCurve ? height - y - s : y, p - w, s, mGridColour);
        }
    }
    if (mVerticalLines)
    {
        // Vertical lines give way to the frequency labels only if those are displayed, at the end
        // where they stand.
        const float f = mFrequencyLabels ? fh : 0.0f;
        for (const SpectrumAnalysis::Line& line : mDrawnLines)
            GLDraw::FillRect(line.mX, mLabelsOnTop ? 0.0f : line.mShorten * f, s, height - line.mShorten * f,
                             mGridColour);
        for (float x : mDrawnLabelX)
            GLDraw::FillRect(x, mLabelsOnTop ? 0.0f : f, 2.0f * s, height - f, mBoldLinesColour);
    }
    // Turns the axis over for the curves alone. The grid is already drawn and mirrored its dB
    // lines itself, so this must come after it.
    if (mFlipCurve)
    {
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
    }
    for (std::size_t i = 0; i < mGeometry.size(); ++i)
    {
        StreamGeometry& geometry = mGeometry[i];
        const std::vector<float>& curve = geometry.mCurve;
        if (curve.empty() || (mDisplayMode != kPlainCurveOutlined && colours[i].getAlpha() == 0))
            continue;
        GLDraw::Polyline& points = geometry.mPoints;
        points.clear();
        // One point per pixel column: the index is x, and the height between 0 and 1 is scaled to
        // the widget.
        for (std::size_t j = 0; j < curve.size(); ++j)
            points.push_back({static_cast<float>(j), curve[j] * height});
        // The level sets only the transparency of a column, which spans the full height.
        const auto columns = [&] {
            for (std::size_t j = 0; j < curve.size(); ++j)
                GLDraw::FillRect(
                    static_cast<float>(j), 0.0f, 1.0f, height,
                    colours[i].withAlpha(ColumnAlpha(colours[i].getAlpha(), curve[j], mExpAlphaMapping, mAlphaOrder)));
        };
        std::vector<float>& fill = geometry.mFill;
        fill.clear();
        GLDraw::PointsToFloats(points, fill);
        // Closes the shape along the bottom edge, from the right corner back to the left.
        fill.insert(fill.end(), {p, 0.0f, 0.0f, 0.0f});
        // Covers the whole widget, not the shape under the curve; FillPolygon gets the outline
        // separately.
        const auto painter = [&] {
            if (mFillPrettyAlpha)
            {
                const juce::Colour c = colours[i];
                glBegin(GL_QUADS);
                // Full colour at y = height fading to transparent at y = 0, so the fill is
                // stronger the higher the curve reaches.
                glColor4f(c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
                glVertex2f(0.0f, height);
                glVertex2f(width, height);
                glColor4f(c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), 0.0f);
                glVertex2f(width, 0.0f);
                glVertex2f(0.0f, 0.0f);
                glEnd();
            }
            else
                GLDraw::FillRect(0.0f, 0.0f, width, height, colours[i]);
        };
        const auto stroke = [&](juce::Colour inColour) {
            std::vector<float>& vertices = geometry.mStroke;
            vertices.clear();
            // The thickness is multiplied by the render scale, as the widths of the grid lines
            // are.
            GLDraw::BuildThickPolyline(points, vertices, s * mCurveThickness);
            glColor4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(),
                      inColour.getFloatAlpha());
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(2, GL_FLOAT, 0, vertices.data());
            // The array holds an x and a y per vertex, so the vertex count is half its size.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 2));
            // Switched off again, or later drawing could still read from this buffer after it is
            // refilled or freed.
            glDisableClientState(GL_VERTEX_ARRAY);
        };
        // The callbacks go in as one reference each: a lambda that captures
        // more than the callback's inline room would be copied to the heap at
        // every frame.
        const auto painterCall = [&painter] { painter(); };
        const auto columnsCall = [&columns] { columns(); };
        switch (mDisplayMode)
        {
            case kCurve:
                stroke(colours[i]);
                break;
            case kGradient:
                columns();
                break;
            case kPlainCurve:
                GLDraw::FillPolygon(fill, painterCall);
                break;
            case kCurveGradient:
                GLDraw::FillPolygon(fill, columnsCall);
                break;
            default:
                // The outlined mode: the fill goes first so that the stroke in the outline colour
                // lies on top of it.
                GLDraw::FillPolygon(fill, painterCall);
                stroke(outlines[i]);
                break;
        }
    }
}

} // namespace Vorlake::JuceVorlakeLib
