// Progress indicators of long tasks: a toolkit progress bar, a bar painted
// by the widget (with a sweeping band while the progress is unknown) and a
// growing arc, plus the binding of any of them to a progress parameter and
// an optional status text parameter that hides the status after the task.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// Timer 0 hides the status; timer 1 polls the progress of the polling bars.
class IStatusBar : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    static constexpr int kHideTimer = 0;
    static constexpr int kPollTimer = 1;

    explicit IStatusBar(const std::string& inName);
    ~IStatusBar() override;

    virtual void ClearStatus();
    virtual bool IsStatusShown() const = 0;
    // inValue is read until the status is cleared: it must outlive it.
    virtual void SetStatus(double* inValue, bool inShowPercent, const std::string& inText) = 0;

    // Stores the value as the bar's own progress and shows it.
    void SetProgress(double inValue, bool inShowPercent);
    double GetProgress() const { return mProgress; }
    void SetCloseOnHide(bool inClose) { mCloseOnHide = inClose; }
    void timerCallback(int inTimerId) override;

protected:
    virtual void Poll() {}

    double mProgress = 0.0;
    std::string mStatusText;
    bool mCloseOnHide = false;
};

class StatusBar : public IStatusBar
{
public:
    using IStatusBar::IStatusBar;
    ~StatusBar() override;
    void ClearStatus() override;
    bool IsStatusShown() const override { return mJuceBar != nullptr; }
    void SetStatus(double* inValue, bool inShowPercent, const std::string& inText) override;
    juce::ProgressBar* GetJuceBar() const { return mJuceBar.get(); }

private:
    std::unique_ptr<juce::ProgressBar> mJuceBar;
};

class IPollingStatusBar : public IStatusBar
{
public:
    static constexpr int kPollPeriodMs = 100;
    // The milliseconds of the clock that drives the sweep (tests step it).
    using Clock = std::function<std::int64_t()>;
    static void SetClock(Clock inClock);
    static std::int64_t Now();

    using IStatusBar::IStatusBar;
    void ClearStatus() override;
    bool IsStatusShown() const override { return mShowing; }
    void SetStatus(double* inValue, bool inShowPercent, const std::string& inText) override;
    void visibilityChanged() override;
    void SetConcatenatePercentAndStatus(bool inOn) { mConcatenatePercentAndStatus = inOn; }
    // prefix + the nearest whole percentage (halves away from zero) + "%" for
    // a value in 0..1; the prefix alone otherwise.
    static std::string PercentText(double inValue, const std::string& inPrefix);
    static bool IsDeterminate(double inValue) { return inValue >= 0.0 && inValue <= 1.0; }

protected:
    void Poll() override;
    std::string DisplayedText(double inValue, const std::string& inText) const;

    double* mValue = nullptr;
    bool mShowing = false;
    double mLastValue = 0.0;
    bool mShowPercent = false;
    bool mConcatenatePercentAndStatus = false;
    int mPollPeriodMs = kPollPeriodMs;
};

class ProgressBar : public IPollingStatusBar
{
public:
    using IPollingStatusBar::IPollingStatusBar;
    void SetFullHide(bool inOn) { mFullHide = inOn; }
    // The painted span of the bar in x for a width (start, end).
    std::pair<float, float> BarSpan(float inWidth) const;
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    bool mFullHide = false;
};

class CircularStatusBar : public IPollingStatusBar
{
public:
    CircularStatusBar(const std::string& inName, float inRadius, float inThickness);
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    float mRadius = 0.0f;
    float mThickness = 1.0f;
};

// Any of the bars bound to a float progress parameter and, optionally, a data
// parameter holding the status text.
template <class T>
class StatusBarControlled : public T, public DeclarativeUI::IViewControlled
{
public:
    template <class... Args>
    StatusBarControlled(DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                        Args&&... inArgs)
        : T(std::forward<Args>(inArgs)...), DeclarativeUI::IViewControlled(inGenerator, inParamIds, this)
    {
        CheckParamKinds(inParamIds);
    }
    void SetTimeToHide(int inMs) { mTimeToHide = inMs; }
    void UpdateViewFromModel(int inParamId) override;

private:
    // The progress must be a value, a second parameter a data block.
    void CheckParamKinds(const std::vector<int>& inParamIds);

    int mProgressParamId = -1;
    int mStatusParamId = -1;
    int mTimeToHide = 1000;
};

void RegisterStatusBarWidgets();

} // namespace Vorlake::JuceVorlakeLib
