// Toggle buttons that enlarge the editor window by a fixed amount when they
// are switched on and shrink it by the same amount when switched off (to
// unfold a panel). A toggle made before the editor's view exists is applied
// once the view is there (50 ms polling).
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "widgets/Button.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

// After a resolution change the editor has the resolution's own size: a
// resizer that is on enlarges it again.
class IWindowResizer : public juce::Timer, public DeclarativeUI::IResolutionListener
{
public:
    static constexpr int kPollMs = 50;

    IWindowResizer(DeclarativeUI::SmartComponent& ioOwner, int inWidth, int inHeight);
    ~IWindowResizer() override;
    void Resize(bool inOn);
    virtual void ApplyIfOn();
    void OnResolutionChanged() override { ApplyIfOn(); }
    void timerCallback() override;
    bool IsPending() const { return mPending; }
    // What the window gains in width while the resizer is switched on.
    int GetExtraWidth() const { return mWidth; }
    bool IsSwitchedOn() const { return IsOn(); }

protected:
    virtual bool IsOn() const = 0;

    DeclarativeUI::SmartComponent& mOwner;
    int mWidth;
    int mHeight;
    bool mPending = false;
};

// The toggle part shared by both buttons: resizes on every toggle of the
// button it watches.
class ResizerToggleListener : public DeclarativeUI::ISmartComponentListener
{
public:
    ResizerToggleListener(const std::string& inName, IWindowResizer& ioResizer, ButtonBase& ioButton)
        : ISmartComponentListener(inName), mResizer(ioResizer), mButton(ioButton)
    {
    }
    void OnToggleStateChanged(DeclarativeUI::SmartComponent* /*inComponent*/) override
    {
        mResizer.Resize(mButton.GetToggleState());
    }

private:
    IWindowResizer& mResizer;
    ButtonBase& mButton;
};

class WindowResizerButton : public Button, public IWindowResizer
{
public:
    WindowResizerButton(const std::string& inName, bool inIsToggle, int inWidth, int inHeight);
    ~WindowResizerButton() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

protected:
    bool IsOn() const override { return GetToggleState(); }

private:
    std::unique_ptr<ResizerToggleListener> mListener;
};

class WindowResizerButtonControlled : public ButtonControlled, public IWindowResizer
{
public:
    WindowResizerButtonControlled(const std::string& inName, bool inIsToggle,
                                  DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId, int inWidth,
                                  int inHeight);
    ~WindowResizerButtonControlled() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

protected:
    bool IsOn() const override { return GetToggleState(); }

private:
    std::unique_ptr<ResizerToggleListener> mListener;
};

void RegisterWindowResizerWidgets();

} // namespace Vorlake::JuceVorlakeLib
