// Three small parameter readouts: the clip light of a level parameter, the
// peak level of one or more level parameters in decibels, and the text of
// one parameter. Levels are normalised (0 silence, 1 full scale).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Button.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// A level at or above this counts as full scale.
inline constexpr float kClipLevel = 0.999f;

class VuMeterClip : public Button, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    VuMeterClip(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                const std::vector<int>& inParamIds);
    ~VuMeterClip() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void SetLevelParams(int inPeakParam, int inResetModeParam);
    // A time above 0 turns the automatic reset on, as a reset mode does.
    void SetResetTime(int inMs);
    void SetGlowMargins(float inVertical, float inHorizontal);
    void ResetClip();
    bool IsClipped() const { return mClipped; }
    bool IsAutoReset() const { return mAutoReset; }
    int GetResetTimeMs() const { return mResetTimeMs; }

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& /*inEvent*/) override {}
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;
    void timerCallback() override;

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    // Restarts the timer with the time in force, then stores the new one.
    void ArmAutoReset(int inNewTimeMs);

    int mPeakParam = -1;
    int mResetModeParam = -1;
    int mResetMode = 0;
    int mResetTimeMs = 0;
    bool mClipped = false;
    bool mAutoReset = false;
    float mGlowMarginVertical = 0.0f;
    float mGlowMarginHorizontal = 0.0f;
};

class VuMeterPeakDisplay : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::IViewControlled,
                           public juce::Timer
{
public:
    VuMeterPeakDisplay(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inBindings, int inResetModeParam, int inResetTimeMs, bool inDisplayDb);
    ~VuMeterPeakDisplay() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // "-inf", "CLIP", or the level in dB with one decimal (" dB" when asked)
    // and a line break.
    static std::string FormatPeak(float inPeak, bool inDisplayDb);
    // The largest level of the peak parameters, shown at once.
    void RefreshPeak();
    bool IsAutoReset() const { return mAutoReset; }
    int GetResetTimeMs() const { return mResetTimeMs; }

    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void UpdateViewFromModel(int inParamId) override;
    void timerCallback() override;

private:
    void UpdateText();

    std::vector<int> mPeakParams;
    int mResetModeParam = -1;
    bool mAutoReset = false;
    int mResetTimeMs = 1500;
    float mPeak = 0.0f;
    bool mDisplayDb = true;
};

class ParamTextDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ParamTextDisplay(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    ~ParamTextDisplay() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void UpdateViewFromModel(int inParamId) override;
    // Shows the parameter's text once the file's attributes are read: the
    // text attributes read after construction would leave it blank until the
    // parameter next changes.
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;
};

} // namespace Vorlake::JuceVorlakeLib
