#include "widgets/meters/VuMeter.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/meters/PpmScale.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
int TicksOf(int inMs)
{
    return inMs / VuMeter::kTickMs;
}

bool Changed(float inOld, float inNew)
{
    return std::abs(inNew - inOld) > 0.00001f;
}

// The parameter steps shared by the generic and the product meter: the id
// from "param" and the meter made by inMake. The meter starts at rest: the
// engine's next report of the level, not the build, moves it. A meter shows
// a level the engine reports: no MIDI learn, parameter tooltip or macro of
// its own.
template <typename Make>
std::unique_ptr<SmartComponent> CreateBound(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                                            Make&& inMake)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    return inMake(shared, record.mParamId);
}
} // namespace

VuMeter::VuMeter(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId, bool inVertical,
                 bool inGoBackToZero, int inTimeToZeroMs, bool inShowPeak, int inPeakCursorSize, int inTimeShowPeakMs,
                 bool inUseParamMapping, bool inInvert, int inEdgeSize)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), mVertical(inVertical), mInvert(inInvert),
      mGoBackToZero(inGoBackToZero), mTimeToZeroTicks(TicksOf(inTimeToZeroMs)), mShowPeak(inShowPeak),
      mPeakCursorSize(inPeakCursorSize), mTimeShowPeakTicks(TicksOf(inTimeShowPeakMs)),
      mUseParamMapping(inUseParamMapping), mEdgeSize(inEdgeSize), mEdgePixels(std::max(1, inEdgeSize))
{
    if (mGoBackToZero || mShowPeak)
        startTimer(kTickMs);
}

VuMeter::~VuMeter()
{
    stopTimer();
}

std::unique_ptr<SmartComponent> VuMeter::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    return CreateBound(ioBuilder, inNode, inName, [&](SShared& ioShared, int inId) {
        const SliderReading::Reader r(inNode, ioShared);
        const auto flag = [&](std::string_view inAttribute, bool inDefault) {
            return XMLUtils::GetBoolAttribute(inAttribute, &inNode, r.mStyle, inDefault);
        };
        const auto number = [&](std::string_view inAttribute, double inDefault) {
            return static_cast<int>(r.Double(inAttribute, inDefault));
        };
        const bool horizontal = flag("horizontal", false);
        const bool invert = flag("invert", false);
        const bool goBackToZero = flag("go-back-to-zero", true);
        const int timeToZero = number("time-to-zero", 400.0);
        const bool hasShowPeak = r.Has("show-peak");
        const bool showPeak = flag("show-peak", false);
        const int cursorSize = hasShowPeak ? number("peak-cursor-size", 3.0) : 3;
        const int timeShowPeak = hasShowPeak ? number("time-show-peak", 400.0) : 400;
        const int edgeSize = number("edge-size", 4.0);
        const bool useParamMapping = flag("use-param-mapping", false);
        const std::string fg = r.Text("fg-image", {});
        const int count = number("image-nb", r.Has("fg-image") ? 1.0 : 0.0);
        const std::string peak = r.Text("peak-image", {});
        const int overlap = number("peak-image-overlap", 0.0);
        auto meter = std::make_unique<VuMeter>(inName, &ioBuilder, inId, !horizontal, goBackToZero, timeToZero,
                                               showPeak, cursorSize, timeShowPeak, useParamMapping, invert, edgeSize);
        meter->LoadImages(fg, count, peak, overlap);
        if (r.Has("edge-color"))
            meter->SetEdgeColour(r.Colour("edge-color", meter->mEdgeColour));
        return meter;
    });
}

void VuMeter::LoadImages(const std::string& inFgImage, int inCount, const std::string& inPeakImage, int inPeakOverlap)
{
    mPictures.Load(*this, mVertical, inFgImage, inCount, inPeakImage, inPeakOverlap, true,
                   {"jucevorlakelib/src/widgets/VuMeter", 383, 379, 427});
}

void VuMeter::UpdateAfterChildrenLoading()
{
    const int length = mVertical ? getHeight() : getWidth();
    // A meter laid out at zero length has no room for a cursor; the division
    // would give an infinite fraction, and the cursor's rectangle an
    // undefined integer conversion of it.
    mPeakCursorFraction = length > 0 ? static_cast<float>(mPeakCursorSize) / static_cast<float>(length) : 0.0f;
}

float VuMeter::ParameterValue()
{
    const int id = ParamId();
    if (id == -1 || !HasController())
        return 0.0f;
    return GetParameterController(id).GetNormalizedValue();
}

float VuMeter::MapValue(float inValue)
{
    if (!mUseParamMapping)
        return PpmScale(inValue);
    const int id = ParamId();
    const MappingTools::ParamMapping* mapping =
        id != -1 && HasController() ? GetParameterController(id).GetMapping() : nullptr;
    if (mapping == nullptr)
        return inValue;
    const float range = mapping->mMax - mapping->mMin;
    // A mapping whose max equals its min would divide by zero: the infinite
    // or NaN level reaches the painter's conversion to a pixel count, which
    // is undefined for such a value (the bar could take any height, far
    // outside the meter); such a meter rests at 0 instead.
    return range != 0.0f ? mapping->ToValue(inValue) / range : 0.0f;
}

void VuMeter::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    if (mShowPeak)
        mTarget = MapValue(ParameterValue());
    Update(false);
}

void VuMeter::timerCallback()
{
    Guarded("VuMeter::timerCallback", [this] { Update(true); });
}

void VuMeter::RepaintIfShowing()
{
    if (isShowing())
        repaint();
}

void VuMeter::Update(bool inTimer)
{
    const int N = mPictures.mImageCount;
    const float old = mLevel;
    if (mShowPeak)
        mLevel = mTarget >= mLevel ? mTarget : mLevel + 0.2f * (mTarget - mLevel);
    if (N > 1)
        UpdateLevelFrame();
    else if (Changed(old, mLevel))
        RepaintIfShowing();

    if (mShowPeak)
    {
        if (mLevel > mPeak)
        {
            mPeak = std::clamp(mLevel, 0.0f, 1.0f);
            mPictures.mPeakSegmentIndex = N > 0 ? PeakSegmentOf(mPeak, N) : -1;
            mPeakCounter = mTimeShowPeakTicks + mTimeToZeroTicks;
        }
        const int d = mPeakCounter < 1 ? 1 : std::min(mPeakCounter, mTimeToZeroTicks);
        // d is at least 1 unless the fall takes no time, handled apart.
        mFallStep = mTimeToZeroTicks <= 0 || d <= 0 ? mPeak - mLevel : (mPeak - mLevel) / static_cast<float>(d);
    }
    if (inTimer)
    {
        --mLevelCounter;
        --mPeakCounter;
    }
    UpdateLevel();
    // With the timer the next tick brings the frame to the level just set.
    // Without one (no fall, no peak) only the parameter's next change would:
    // a strip whose parameter stops moving, as when the sound stops, would
    // stay lit at the value before the last for good.
    if (N > 1 && !mGoBackToZero && !mShowPeak)
        UpdateLevelFrame();
    UpdatePeak();
}

void VuMeter::UpdateLevelFrame()
{
    const int frame = LevelFrameOf(mLevel, mPictures.mImageCount);
    if (frame == mPictures.mLevelFrame)
        return;
    mPictures.mLevelFrame = frame;
    RepaintIfShowing();
}

void VuMeter::UpdateLevel()
{
    const float old = mLevel;
    const float v = MapValue(ParameterValue());
    if (!mGoBackToZero)
        mLevel = v;
    else
    {
        if (v > mLevel)
        {
            mLevel = v;
            mLevelCounter = mTimeToZeroTicks;
            mFallStep = v / static_cast<float>(std::max(mTimeToZeroTicks, 1));
        }
        if (mLevelCounter >= 0)
        {
            mLevel -= mFallStep;
            if (mLevel < 0.0f)
            {
                mLevel = 0.0f;
                mLevelCounter = -1;
            }
        }
    }
    if (Changed(old, mLevel))
        RepaintIfShowing();
}

void VuMeter::UpdatePeak()
{
    if (!mShowPeak || mPeakCounter > mTimeToZeroTicks || mPeakCounter < 0)
        return;
    const float old = mPeak;
    mPeak -= mFallStep;
    if (!(mPeak > 0.0f))
    {
        mPeak = 0.0f;
        mPeakCounter = -1;
    }
    else if (mPeakCounter == 0)
    {
        mPeakCounter = 1;
        mFallStep = (mPeak - mLevel) / static_cast<float>(std::max(mTimeToZeroTicks, 1));
    }
    const int N = mPictures.mImageCount;
    if (N > 1)
    {
        const int segment = PeakSegmentOf(mPeak, N);
        if (segment != mPictures.mPeakSegmentIndex)
        {
            mPictures.mPeakSegmentIndex = segment;
            RepaintIfShowing();
        }
    }
    else if (Changed(old, mPeak))
        RepaintIfShowing();
}

void VuMeter::LayoutChildren()
{
    // Strip frames depend on the display scale: take them again.
    mPictures.RefreshSegments(*this);
    mEdgePixels = std::max(1, static_cast<int>(GetRenderScale() * static_cast<float>(mEdgeSize)));
}

void VuMeter::PaintContent(juce::Graphics& ioGraphics)
{
    MeterPaint paint;
    paint.mLevel = mLevel;
    paint.mPeak = mPeak;
    paint.mVertical = mVertical;
    paint.mInvert = mInvert;
    paint.mShowPeak = mShowPeak;
    paint.mPeakCursorFraction = mPeakCursorFraction;
    // Without pictures: a bar in the background colour, and an edge at its
    // moving end when the edge colour is not transparent.
    paint.mFill = [this](juce::Graphics& ioG, juce::Rectangle<int> inArea, bool inPeak) {
        ioG.setColour(GetCurrentDrawable().GetBackground().GetColour());
        ioG.fillRect(inArea);
        if (inPeak || mEdgeColour.getAlpha() == 0 || inArea.isEmpty())
            return;
        const int E = mEdgePixels;
        const juce::Rectangle<int> edge =
            mVertical ? juce::Rectangle<int>(0, mInvert ? inArea.getBottom() - E : inArea.getY(), getWidth(), E)
                      : juce::Rectangle<int>(mInvert ? inArea.getX() : inArea.getRight() - E, 0, E, getHeight());
        ioG.setColour(mEdgeColour);
        ioG.fillRect(edge);
    };
    PaintMeterPictures(ioGraphics, *this, mPictures, paint);
}

std::unique_ptr<SmartComponent> KyvVuMeter::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inName)
{
    return CreateBound(ioBuilder, inNode, inName, [&](SShared& ioShared, int inId) {
        const SliderReading::Reader r(inNode, ioShared);
        const bool hasGoBackToZero = r.Has("go-back-to-zero");
        bool goBackToZero = r.Bool("go-back-to-zero", true);
        const int timeToZero = static_cast<int>(r.Double("time-to-zero", 400.0));
        const bool hasShowPeak = r.Has("show-peak");
        const bool showPeak = r.Bool("show-peak", false);
        const int timeShowPeak = hasShowPeak ? static_cast<int>(r.Double("time-show-peak", 400.0)) : 400;
        if (hasShowPeak)
        {
            if (hasGoBackToZero && goBackToZero)
                KYV_THROW("vumeter: ", "go-back-to-zero", " and ", "show-peak", " are exclusive.");
            goBackToZero = false;
        }
        // The generic meter's own slots: its default peak cursor size, then
        // the peak hold time. Handing "time-show-peak" to the cursor size and
        // a fixed 400 ms to the hold instead would take the attribute a GUI
        // file sets without a word and ignore it.
        return std::make_unique<KyvVuMeter>(inName, &ioBuilder, inId, true, goBackToZero, timeToZero, showPeak, 3,
                                            timeShowPeak, false, false, 0);
    });
}

int KyvVuMeter::BarsOf(float inValue)
{
    const float bars = std::round(std::clamp(inValue, 0.0f, 1.0f) * 15.0f);
    return static_cast<int>(bars);
}

void KyvVuMeter::PaintContent(juce::Graphics& ioGraphics)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const ADrawable& look = GetCurrentDrawable();
    ioGraphics.setColour(look.GetBackground().GetColour());
    ioGraphics.fillRect(getLocalBounds());
    // The bars show the parameter itself; the ballistics only time the repaints.
    const int n = BarsOf(ParameterValue());
    if (n <= 0 || H <= 0.0f)
        return;
    const float pitch = 0.95f * H / 15.0f;
    juce::Path path;
    float y = 0.975f * H - pitch / 2.0f;
    for (int k = 0; k < n; ++k, y -= pitch)
    {
        path.startNewSubPath(0.25f * W, y);
        path.lineTo(0.75f * W, y);
    }
    ALookAndFeel::GetInstance()->StrokePathWithGlow(ioGraphics, path, pitch / 2.0f, 1.5f * pitch,
                                                    look.GetForeground().GetColour());
}

} // namespace Vorlake::JuceVorlakeLib
