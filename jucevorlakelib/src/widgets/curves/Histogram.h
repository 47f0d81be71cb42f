// A row of level bars, one per parameter (typically the levels or phases of a
// sound's harmonics), painted with draw, line, erase and scale tools. Sets of
// harmonics can be locked against the tools, preset spectra are applied
// through slots, and "Animate" grows the bars from the rest level.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class Histogram : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    enum Tool
    {
        kDraw = 0,
        kLine = 1,
        kErase = 2,
        kScale = 3,
        kByModifiers = 4
    };

    Histogram(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
              const std::vector<int>& inParamIds, int inBars, bool inSigned, float inShift, bool inFeedbackMode);
    ~Histogram() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void SetRestriction(int inMode);
    void SetTool(int inTool) { mTool = inTool; }
    void SetTooltipLabel(const std::string& inLabel) { mTooltipLabel = inLabel; }
    void Reset();
    void Animate();
    // The preset spectra: every bar written, restriction and shift ignored.
    void ApplySpectrum(const std::vector<float>& inValues);
    // One animation tick (the timer calls it every 50 ms; tests step it).
    void AnimationStep();
    bool IsAnimating() const { return isTimerRunning(); }

    // Sets bar inBar from a level 0..1 as the tools do.
    void SetBar(int inBar, float inLevel);
    float GetValue(int inBar) const { return mValues[static_cast<std::size_t>(inBar)]; }
    bool IsRestricted(int inBar) const { return mRestricted[static_cast<std::size_t>(inBar)]; }
    int GetBars() const { return mBars; }
    float GetDefaultValue() const { return mDefaultValue; }
    const std::string& GetTooltipText() const { return mTooltip; }

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    void timerCallback() override;
    // The bar and level under a point.
    int BarAt(float inX) const;
    float LevelAt(float inY) const;
    void ApplyTool(float inX, float inY, const juce::MouseEvent& inEvent);
    void UpdateTooltip(float inX);
    // A value moved by the phase shift, 1 in place of an exact 0 that came
    // from above the rest level.
    float Shifted(float inValue, int inBar) const;

    std::vector<int> mParamIds;
    std::vector<float> mValues;
    std::vector<float> mScaleCache;
    std::vector<bool> mRestricted;
    std::vector<float> mTargets;
    int mBars;
    bool mSigned;
    float mShift;
    bool mFeedbackMode;
    bool mButtonDown = false;
    bool mDragging = false;
    int mStartBar = -1;
    int mCurrentBar = -1;
    float mStartValue = 0.0f;
    float mCurrentValue = 0.0f;
    float mLastY = 0.0f;
    int mTool = kDraw;
    int mRestriction = 0;
    float mDefaultValue;
    int mAnimationStep = 0;
    std::string mTooltipLabel;
    DeclarativeUI::SignalOf<void()> mAnimationTriggered;
};

} // namespace Vorlake::JuceVorlakeLib
