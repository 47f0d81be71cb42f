// Hover help for the widgets of one editor. TextTooltipManager shows the free
// text of a widget's "tooltip" attribute; ParamTooltipManager shows the name,
// value text and description of the parameter a widget is bound to. Both watch
// their registered widgets and drive a display from the mouse notifications
// and a 50 ms refresh: a MessageManager (with its tooltip popup), or a Tooltip
// bubble window.
//
// A registered widget that is deleted leaves the manager and hides its
// tooltip; a display that is deleted is never used again.
//
// Message thread only.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class MessageManager;
class MessageManagerControlled;

// A small bubble window with one wrapped, centred text at 14 points, placed
// next to the component it describes (as the screen shows it, zoomed or not).
//
// The bubble's window is flagged semi-transparent where the desktop can show
// through it: flagged only 0x402, its corners around the rounded body and
// pointer are painted black over whatever lies beneath (a plainly wrong
// picture over the host's window). A desktop that cannot show through a
// window (no compositing manager) would show that black frame anyway: there
// the window is the body alone, opaque, and painted whole.
class Tooltip : public juce::BubbleComponent, private juce::Timer
{
public:
    static constexpr int kCheckIntervalMs = 77;
    static constexpr int kFadeMs = 150;
    // The toolkit's bubble keeps this margin around its body for the pointer.
    static constexpr int kPointerMargin = 15;

    Tooltip();
    ~Tooltip() override;

    // Places the bubble next to the component and shows it on the desktop,
    // or inside the editor it was kept in.
    void ShowAt(juce::Component* inComponent, const std::string& inText);
    // Draws the bubble as a child of the editor, always within its bounds and
    // never under the mouse: a window of its own is cut by the plug-in
    // window's edge in a host, and one that pops up under the pointer takes
    // the mouse away from the editor (enter, leave, show again without end).
    void KeepInside(juce::Component& inEditor);
    // Fades the bubble out once the delay has passed; 0 or less: it stays.
    void HideAfter(int inDelayMs);
    void getContentSize(int& outWidth, int& outHeight) override;
    void paint(juce::Graphics& ioGraphics) override;
    void paintContent(juce::Graphics& ioGraphics, int inWidth, int inHeight) override;
    void timerCallback() override;

    // Whether the window is the opaque body alone (see above).
    bool IsOpaqueWindow() const { return mOpaqueWindow; }

    double GetExpiryTime() const { return mExpiryTime; }
    const std::string& GetText() const { return mText; }
    const juce::TextLayout& GetTextLayout() const { return mTextLayout; }
    bool IsCheckRunning() const { return isTimerRunning(); }
    // Milliseconds; tests step it by hand.
    std::function<double()> mClock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // Whether ShowAt puts the bubble on the desktop (headless tests keep it off).
    bool mUseDesktop = true;
    // Whether a window can show what lies under it; asked when the bubble
    // first goes on the desktop (tests answer for the desktop).
    std::function<bool()> mCanShowThrough = [] { return juce::Desktop::canUseSemiTransparentWindows(); };

private:
    juce::TextLayout mTextLayout;
    std::string mText;
    double mExpiryTime = 0.0;
    bool mOpaqueWindow = false;
    bool mWindowChosen = false;
    // The fade's snapshot window belongs to this bubble: a fade still running
    // when the editor goes is cut short here, while the display is open, and
    // never left to the toolkit's shutdown, which runs after the display closed.
    juce::ComponentAnimator mFader;
};

template <class Binding>
class TooltipManager : public juce::Timer, public ISmartComponentListener
{
public:
    static constexpr int kRefreshMs = 50;

    explicit TooltipManager(juce::Component* inDisplay);
    ~TooltipManager() override;

    // A bubble display fades after the delay (text help: always 50 ms); a
    // message manager hides its message at once.
    void HideTooltip(int inDelayMs);
    void timerCallback() override;
    virtual void ShowTooltip(Binding* inBinding) = 0;

    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDoubleClick(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(SmartComponent* inComponent) override;

    juce::Component* GetDisplay() const { return mDisplay.getComponent(); }
    SmartComponent* GetCurrent() const { return mCurrent; }
    const std::map<SmartComponent*, Binding*>& GetComponents() const { return mComponents; }
    bool Has(SmartComponent* inComponent) const { return mComponents.count(inComponent) != 0; }
    // Shows nothing while off; on from construction.
    void SetEnabled(bool inEnabled) { mEnabled = inEnabled; }
    bool IsEnabled() const { return mEnabled; }
    // The display's linked manager when set, else the display, when the
    // display is a message manager; else null.
    MessageManager* GetEffectiveMessageManager() const;

protected:
    // Maps the component and listens to it; false when it was mapped already.
    bool Enter(SmartComponent* inComponent, Binding* inBinding);
    // The popup arming of a mouse entry on a message-manager display.
    void ArmPopup(SmartComponent* inComponent, bool inPrecondition, bool inArmed);
    Binding* FindBinding(SmartComponent* inComponent) const;
    void ShowCurrentNow(SmartComponent* inComponent);

    bool mEnabled = true;
    std::map<SmartComponent*, Binding*> mComponents;
    SmartComponent* mCurrent = nullptr;
    juce::Component::SafePointer<juce::Component> mDisplay;
};

class TextTooltipManager : public TooltipManager<SmartComponent>
{
public:
    explicit TextTooltipManager(juce::Component* inDisplay);
    // Enters a component with a tooltip text (mapped to itself).
    void Add(SmartComponent* inComponent) { Enter(inComponent, inComponent); }
    void ShowTooltip(SmartComponent* inComponent) override;
    void OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) override {}
};

class ParamTooltipManager : public TooltipManager<IViewControlled>
{
public:
    explicit ParamTooltipManager(juce::Component* inDisplay);
    // Maps the component to its binding and listens to it; a component
    // already mapped keeps its first binding. False when it was mapped already.
    bool Register(SmartComponent* inComponent, IViewControlled* inView) { return Enter(inComponent, inView); }
    // The component leaves the map and is no longer listened to.
    void Unregister(SmartComponent* inComponent);
    IViewControlled* FindView(SmartComponent* inComponent) const { return FindBinding(inComponent); }
    const std::map<SmartComponent*, IViewControlled*>& GetViews() const { return GetComponents(); }

    void ShowTooltip(IViewControlled* inBinding) override;
    void OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseMove(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // The entry's name alone, or name + ": " + value text (see the modes).
    std::string FormatParamInfo(const ParamTooltipInfo& inInfo, int inMode, const SmartComponent* inWidget) const;
    const std::vector<ParamTooltipInfo>& GetMessageEntries() const { return mMessageEntries; }
    const std::vector<ParamTooltipInfo>& GetPopupEntries() const { return mPopupEntries; }

private:
    // The widget's own binding when it has one, else its mapped binding.
    IViewControlled* BindingOf(SmartComponent* inComponent) const;
    void UpdateControlledMessage(SmartComponent* inComponent);
    MessageManagerControlled* GetControlledManager() const;

    std::vector<ParamTooltipInfo> mMessageEntries;
    std::vector<ParamTooltipInfo> mPopupEntries;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
