/*
 * Turns the values reported for one parameter into a shown level and a peak that rise at once and
 * fall in even steps. InitFromXml converts the XML times into ticks, and
 * UpdateAfterChildrenLoading starts the timer once the layout has given a length.
 * UpdateViewFromModel stores the mapped value in mTarget, and Tick moves mLevel and mPeak towards
 * it, from the timer or, when none runs, straight from the report.
 */
#include "widgets/meters/IVuMeter.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/meters/PpmScale.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

IVuMeter::IVuMeter(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

IVuMeter::~IVuMeter()
{
    // Stopped here because the Timer base is destroyed only after the members that Tick uses.
    stopTimer();
}

std::unique_ptr<SmartComponent> IVuMeter::CreateMeter(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName, const MeterMaker& inMake)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // The XML is read after construction so that the virtual InitFromXml reaches the derived
    // meter's override.
    std::unique_ptr<IVuMeter> meter = inMake(inName, record.mParamId);
    meter->InitFromXml(inNode, shared);
    // A meter shows a level the engine reports: no MIDI learn, parameter
    // tooltip or macro of its own. It starts at rest; the engine's next
    // report moves it.
    return meter;
}

void IVuMeter::InitFromXml(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    mVertical = !r.Bool("horizontal", !mVertical);
    mReleaseTicks = TicksOf(r.Double("release-time", 400.0));
    // The default turns ticks back into milliseconds, so an unset peak release matches the
    // level's: 430 ms gives 10 ticks, then 400 ms, then 10 ticks again.
    mPeakReleaseTicks = TicksOf(r.Double("peak-release-time", mReleaseTicks * 40.0));
    mPeakHoldTicks = TicksOf(r.Double("peak-hold-time", 400.0));
    mPeakCursorSize = static_cast<std::int32_t>(r.Double("peak-cursor-size", mPeakCursorSize));
    mInfinitePeak = r.Bool("infinite-peak", false);
    if (r.Has("peak-color"))
    {
        mPeakColour = r.Colour("peak-color", mPeakColour);
        mHasPeakColour = true;
    }
    mInvert = r.Bool("invert", false);
    const std::string mapping = r.Text("vu-mapping", "ppm");
    if (mapping == "ppm")
        mMapping = kPpm;
    else if (mapping == "param")
        mMapping = kParam;
    else
        throw CException(MakeMessage("vu-mapping", "argument for component ", getName().toStdString(),
                                     "is not a valid vu-meter mapping."),
                         "jucevorlakelib/src/widgets/IVuMeter", 194);
    // A hold under 40 ms truncates to 0 ticks and hides the peak, as a cursor size of 0 does.
    mShowPeak = mPeakHoldTicks > 0 && mPeakCursorSize > 0;
}

float IVuMeter::MapValue(float inValue) const
{
    return mMapping == kPpm ? PpmScale(inValue) : inValue;
}

void IVuMeter::UpdateAfterChildrenLoading()
{
    const int length = Length();
    // A meter laid out at zero length has no room for a cursor (and the
    // fraction of no length would be infinite).
    mPeakCursorFraction = length > 0 ? static_cast<float>(mPeakCursorSize) / static_cast<float>(length) : 0.0f;
    // With neither a release nor a peak nothing moves between reports, so UpdateViewFromModel
    // ticks by itself.
    if (mReleaseTicks > 0 || mShowPeak)
        startTimer(kTickMs);
}

void IVuMeter::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1 || !HasController())
        return;
    mTarget = MapValue(GetParameterController(inParamId).GetNormalizedValue());
    if (!isTimerRunning())
        Tick();
}

void IVuMeter::timerCallback()
{
    Guarded("IVuMeter::timerCallback", [this] { Tick(); });
}

void IVuMeter::Tick()
{
    const float old = mLevel;
    // With 10 release ticks the level loses 0.1 a tick. From 0.55 towards 0.5 the step would reach
    // 0.45, so the level stops at 0.5. A level above full scale drops to at most 1 on its first
    // falling tick.
    if (mLevel > mTarget && mReleaseTicks > 0)
    {
        const float c = mLevel - 1.0f / static_cast<float>(mReleaseTicks);
        mLevel = c >= mTarget ? std::min(c, 1.0f) : mTarget;
    }
    else
        mLevel = mTarget;
    OnLevelChanged();
    // The shown level goes out through "ParameterValueChanged" alone: the
    // sibling signals of the binding carry the parameter and its index, which
    // a level is not.
    if (ParamId() != -1)
    {
        RegistryEntry entry;
        if (GetSignal("ParameterValueChanged", entry))
            (*boost::any_cast<SignalOf<void(double)>*>(entry.mValue))(static_cast<double>(mLevel));
    }
    if (isShowing() && NeedsRepaint(old, mLevel, false))
        repaint();

    if (!mShowPeak)
        return;
    const float oldPeak = mPeak;
    // The peak follows the target, not the falling level. It first uses up the hold counter and
    // then falls by its own step; a target at or above the peak lifts it and reloads the hold.
    if (mPeak > mTarget)
    {
        if (!mInfinitePeak)
        {
            if (mPeakHoldCounter > 0)
                --mPeakHoldCounter;
            else
            {
                const float c = mPeak - (mPeakReleaseTicks > 0 ? 1.0f / static_cast<float>(mPeakReleaseTicks) : 0.0f);
                mPeak = mPeakReleaseTicks > 0 && c >= mTarget ? std::min(c, 1.0f) : mTarget;
            }
        }
    }
    else
    {
        mPeak = mTarget;
        mPeakHoldCounter = mPeakHoldTicks;
    }
    OnPeakChanged();
    if (isShowing() && NeedsRepaint(oldPeak, mPeak, true))
        repaint();
}

} // namespace Vorlake::JuceVorlakeLib
