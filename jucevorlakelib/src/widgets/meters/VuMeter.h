// The parameter-driven meter with ballistics of its own: the level falls
// linearly to zero after each rise, and an optional peak holds, then falls
// onto the level. It draws from pictures like the image meter and, without a
// level picture, as a bar in its background colour with a coloured edge at
// the moving end. KyvVuMeter is the product's column of glowing bars on it.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/meters/VuMeterViews.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class VuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kTickMs = 40;

    VuMeter(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId,
            bool inVertical, bool inGoBackToZero, int inTimeToZeroMs, bool inShowPeak, int inPeakCursorSize,
            int inTimeShowPeakMs, bool inUseParamMapping, bool inInvert, int inEdgeSize);
    ~VuMeter() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Loads the level and peak pictures; throws naming the picture and the meter.
    void LoadImages(const std::string& inFgImage, int inCount, const std::string& inPeakImage, int inPeakOverlap);
    void SetEdgeColour(juce::Colour inColour) { mEdgeColour = inColour; }

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void timerCallback() override;

    // One update of the ballistics; inTimer counts a tick of the fall and hold.
    void Update(bool inTimer);
    // A parameter value as a level: the level scale, or with the parameter's
    // mapping its value as a fraction of the mapping's range.
    float MapValue(float inValue);

    float GetLevel() const { return mLevel; }
    float GetPeak() const { return mPeak; }
    bool GetShowPeak() const { return mShowPeak; }
    bool GetGoBackToZero() const { return mGoBackToZero; }
    int GetTimeToZeroTicks() const { return mTimeToZeroTicks; }
    int GetTimeShowPeakTicks() const { return mTimeShowPeakTicks; }
    int GetEdgePixels() const { return mEdgePixels; }
    const MeterPictures& GetPictures() const { return mPictures; }

protected:
    int ParamId() const { return GetParamIdFromIdx(0); }
    // The bound parameter's value as it is now (0 when unbound).
    float ParameterValue();
    void UpdateLevel();
    void UpdateLevelFrame();
    void UpdatePeak();
    void RepaintIfShowing();

    bool mVertical = true;
    bool mInvert = false;
    float mTarget = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    float mFallStep = 0.0f;
    bool mGoBackToZero = true;
    std::int32_t mTimeToZeroTicks = 0;
    std::int32_t mLevelCounter = 0;
    std::int32_t mPeakCounter = 0;
    bool mShowPeak = false;
    std::int32_t mPeakCursorSize = 0;
    std::int32_t mTimeShowPeakTicks = 0;
    float mPeakCursorFraction = 0.1f;
    MeterPictures mPictures;
    bool mUseParamMapping = false;
    std::int32_t mEdgeSize = 0;
    std::int32_t mEdgePixels = 0;
    juce::Colour mEdgeColour{0x00FFFFFFu};
};

// The product's level meter: up to fifteen short glowing bars lit from the
// bottom in proportion to the bound parameter's value.
class KyvVuMeter : public VuMeter
{
public:
    using VuMeter::VuMeter;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The number of bars a value lights: 15 × value, halves rounded up.
    static int BarsOf(float inValue);
    void PaintContent(juce::Graphics& ioGraphics) override;
};

} // namespace Vorlake::JuceVorlakeLib
