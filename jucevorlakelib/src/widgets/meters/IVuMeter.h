// The base of the colour and image meters: one bound level parameter, the
// mapping of its value onto the level scale, and the ballistics of the shown
// level and peak, moved by a 40 ms timer (25 ticks a second). The derived
// meters decide what a visible change is and draw.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class IVuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    enum Mapping
    {
        kPpm = 0,
        kParam = 1
    };
    static constexpr int kTickMs = 40;

    IVuMeter(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    ~IVuMeter() override;

    // The factory steps of a meter: its parameter from "param", the meter made
    // by inMake with that id, then its XML read and the binding finished.
    using MeterMaker = std::function<std::unique_ptr<IVuMeter>(const std::string&, int)>;
    static std::unique_ptr<DeclarativeUI::SmartComponent> CreateMeter(DeclarativeUI::UIBuilder& ioBuilder,
                                                                      const XmlNode& inNode, const std::string& inName,
                                                                      const MeterMaker& inMake);

    virtual void InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // Whether a change of the level (or, with inPeak, of the peak) shows.
    virtual bool NeedsRepaint(float inOld, float inNew, bool inPeak) = 0;
    virtual void OnLevelChanged() {}
    virtual void OnPeakChanged() {}

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void timerCallback() override;
    // One step of the ballistics (the timer's tick).
    void Tick();

    // Milliseconds to ticks, truncated: 430 ms is 10 ticks, 30 ms is none. A
    // time past the int range is held at its end (and no number gives 0):
    // the conversion of such a value is undefined.
    static int TicksOf(double inMs)
    {
        const double ticks = inMs * 0.025;
        if (std::isnan(ticks))
            return 0;
        return static_cast<int>(std::clamp(ticks, static_cast<double>(std::numeric_limits<int>::min()),
                                           static_cast<double>(std::numeric_limits<int>::max())));
    }
    // The parameter value as a scale position under the meter's mapping.
    float MapValue(float inValue) const;

    int GetMapping() const { return mMapping; }
    bool IsVertical() const { return mVertical; }
    int GetReleaseTicks() const { return mReleaseTicks; }
    int GetPeakHoldTicks() const { return mPeakHoldTicks; }
    int GetPeakReleaseTicks() const { return mPeakReleaseTicks; }
    bool GetShowPeak() const { return mShowPeak; }
    float GetTarget() const { return mTarget; }
    float GetLevel() const { return mLevel; }
    float GetPeak() const { return mPeak; }

protected:
    // The meter's length in pixels: its height when vertical, else its width.
    int Length() const { return mVertical ? getHeight() : getWidth(); }
    int ParamId() const { return GetParamIdFromIdx(0); }

    std::int32_t mMapping = kPpm;
    bool mVertical = true;
    std::int32_t mReleaseTicks = 0;
    std::int32_t mPeakHoldTicks = 0;
    std::int32_t mPeakReleaseTicks = 0;
    std::int32_t mPeakCursorSize = 0;
    bool mInvert = false;
    float mTarget = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    std::int32_t mPeakHoldCounter = 0;
    bool mShowPeak = false;
    float mPeakCursorFraction = 0.1f;
    bool mInfinitePeak = false;
    juce::Colour mPeakColour;
    bool mHasPeakColour = false;
};

} // namespace Vorlake::JuceVorlakeLib
