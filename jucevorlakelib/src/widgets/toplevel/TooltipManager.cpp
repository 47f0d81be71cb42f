/*
 * Turns mouse notifications from registered widgets into help on a display. An entry, click or
 * double click sets mCurrent and calls timerCallback directly; that looks the component up in
 * mComponents, hands its binding to the virtual ShowTooltip and restarts the refresh, so a changed
 * text follows within about 50 ms. HideTooltip ends this by stopping the timer and clearing
 * mCurrent. The display is looked up again at each use, because it may be a message manager, a
 * bubble or already gone. With a controlled manager, parameter help skips the refresh on entry and
 * is driven by the enter, move and drag events themselves.
 */
#include "widgets/toplevel/TooltipManager.h"

#include "widgets/Combobox.h"
#include "widgets/toplevel/MessageManager.h"

#include "basictools/Log.h"

#include <cmath>
#include <type_traits>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
constexpr int kDefaultPopupDelayMs = 350;
// windowIsTemporary | windowIgnoresKeyPresses
constexpr int kBubbleWindowFlags = 0x402;
constexpr float kBubbleFontHeight = 14.0f;
constexpr float kBubbleMaxWidth = 256.0f;
constexpr float kBubbleMaxHeight = 10000000.0f;
// Added once to each dimension, so it is the sum of both sides: a text 100 wide gets a body 116
// wide, with 8 left and right of the centred text.
constexpr int kBubbleMargin = 16;
constexpr int kDefaultHideDelayMs = 50;

TooltipMessage ToMessage(const ParamTooltipInfo& inInfo)
{
    TooltipMessage message;
    message.mParamId = inInfo.mParamId;
    message.mName = inInfo.mName;
    message.mValueText = inInfo.mValueText;
    message.mColour = juce::Colour(inInfo.mColour);
    message.mHighlighted = inInfo.mHighlighted;
    message.mNumericText = inInfo.mNumericText;
    message.mUnitText = inInfo.mUnitText;
    return message;
}

// The separator depends on the text so far, not on the index: "A" and "B" give "A, B", while an
// empty part before "A" adds nothing. The result is empty exactly when all the parts are, which
// ShowTooltip relies on to detect missing descriptions.
std::string Join(const std::vector<std::string>& inParts)
{
    std::string text;
    for (const std::string& part : inParts)
    {
        if (!text.empty())
            text += ", ";
        text += part;
    }
    return text;
}
} // namespace

// -- Bubble -----------------------------------------------------------------------------------

Tooltip::Tooltip()
{
    setAlwaysOnTop(true);
    // The bubble draws without its drop shadow.
    setComponentEffect(nullptr);
    setVisible(false);
}

Tooltip::~Tooltip()
{
    stopTimer();
    mFader.cancelAllAnimations(false);
}

// The layout has to be built before the bubble is positioned, because setPosition asks
// getContentSize for the size, and that reads mTextLayout. The refresh calls this again and again
// while the help is up, so each step must tolerate a bubble that is already placed and visible.
void Tooltip::ShowAt(juce::Component* inComponent, const std::string& inText)
{
    mText = inText;
    juce::AttributedString text;
    text.setText(juce::String::fromUTF8(inText.c_str()));
    text.setFont(juce::Font(kBubbleFontHeight));
    text.setWordWrap(juce::AttributedString::byWord);
    text.setJustification(juce::Justification(juce::Justification::centred));
    mTextLayout.createLayout(text, kBubbleMaxWidth, kBubbleMaxHeight);
    if (!mWindowChosen)
    {
        // Decided once per bubble, since opacity is also part of the flags its window is created
        // with. KeepInside sets mWindowChosen itself, so a bubble kept in an editor does not ask
        // the desktop.
        mWindowChosen = true;
        mOpaqueWindow = !mCanShowThrough();
        setOpaque(mOpaqueWindow);
    }
    if (inComponent != nullptr)
    {
        if (juce::Component* editor = getParentComponent())
        {
            // The target as the editor shows it (zoomed or not), and the body
            // kept inside the editor whatever side the toolkit chose.
            const juce::Rectangle<int> target = editor->getLocalArea(inComponent, inComponent->getLocalBounds());
            const juce::Rectangle<int> area = editor->getLocalBounds();
            // The toolkit adds the distance on each side of the content, and reducing by the same
            // margin takes it off again. A text of 100 by 20 gives a content of 116 by 36, a
            // bubble of 146 by 66, and 116 by 36 once reduced. Both places must use the same
            // margin, or the body no longer fits its text.
            setPosition(target, kPointerMargin, kPointerMargin - 5);
            setBounds(getBounds().reduced(kPointerMargin).constrainedWithin(area));
        }
        else
        {
            setPosition(inComponent);
            if (mOpaqueWindow)
                setBounds(getBounds().reduced(kPointerMargin));
        }
    }
    // False: the bubble comes forward without taking the keyboard focus from the widget in use.
    toFront(false);
    if (mUseDesktop && !isOnDesktop())
        addToDesktop(kBubbleWindowFlags | (mOpaqueWindow ? 0 : juce::ComponentPeer::windowIsSemiTransparent));
    // A finished fade leaves the bubble hidden and fully transparent, so both have to be undone
    // before it can be seen again.
    setVisible(true);
    setAlpha(1.0f);
    repaint();
}

void Tooltip::KeepInside(juce::Component& inEditor)
{
    mUseDesktop = false;
    // An opaque body without the pointer's margin: nothing shows through a
    // child's corners, and the bubble fills what it is given.
    mWindowChosen = true;
    mOpaqueWindow = true;
    setOpaque(true);
    setInterceptsMouseClicks(false, false);
    inEditor.addChildComponent(this);
}

// An expiry of 0.0 means none, which is why a delay of 0 or less is stored that way. The check
// runs every 77 ms, so the fade starts a little late: with the clock at 1000 and a delay of 50 the
// expiry is 1050, and a check started now first sees it at about 1077.
void Tooltip::HideAfter(int inDelayMs)
{
    mExpiryTime = inDelayMs > 0 ? mClock() + inDelayMs : 0.0;
    if (!isTimerRunning())
        startTimer(kCheckIntervalMs);
}

void Tooltip::getContentSize(int& outWidth, int& outHeight)
{
    outWidth = static_cast<int>(mTextLayout.getWidth() + kBubbleMargin);
    outHeight = static_cast<int>(mTextLayout.getHeight() + kBubbleMargin);
}

void Tooltip::paint(juce::Graphics& ioGraphics)
{
    if (!mOpaqueWindow)
    {
        juce::BubbleComponent::paint(ioGraphics);
        return;
    }
    // The body fills the window; a pointer has no room outside it.
    const juce::Rectangle<float> body = getLocalBounds().toFloat();
    // Opaque: a see-through fill would leave the window's corners to
    // whatever the server shows there.
    ioGraphics.fillAll(findColour(juce::BubbleComponent::backgroundColourId).withAlpha(1.0f));
    getLookAndFeel().drawBubble(ioGraphics, *this, body.getCentre(), body);
    paintContent(ioGraphics, getWidth(), getHeight());
}

void Tooltip::paintContent(juce::Graphics& ioGraphics, int inWidth, int inHeight)
{
    ioGraphics.setColour(findColour(juce::TooltipWindow::textColourId));
    mTextLayout.draw(ioGraphics,
                     juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(inWidth), static_cast<float>(inHeight)));
}

void Tooltip::timerCallback()
{
    if (mExpiryTime == 0.0 || mClock() <= mExpiryTime)
        return;
    // One expiry starts one fade. The next HideAfter finds the timer stopped and starts it again.
    stopTimer();
    mFader.fadeOut(this, kFadeMs);
}

// -- Managers ---------------------------------------------------------------------------------

template <class Binding>
TooltipManager<Binding>::TooltipManager(juce::Component* inDisplay)
    : ISmartComponentListener("Tooltip_Listener"), mDisplay(inDisplay)
{
}

template <class Binding>
TooltipManager<Binding>::~TooltipManager()
{
    // Stops the refresh as well as hiding the help. The derived part is already destroyed here, so
    // a later tick would have no ShowTooltip to call.
    HideTooltip(kDefaultHideDelayMs);
    // The widgets may outlive the manager and would otherwise go on notifying a destroyed
    // listener.
    for (const auto& entry : mComponents)
        entry.first->RemoveListener(this);
    mComponents.clear();
}

template <class Binding>
MessageManager* TooltipManager<Binding>::GetEffectiveMessageManager() const
{
    auto* manager = dynamic_cast<MessageManager*>(mDisplay.getComponent());
    return manager != nullptr ? &manager->GetEffectiveManager() : nullptr;
}

template <class Binding>
bool TooltipManager<Binding>::Enter(SmartComponent* inComponent, Binding* inBinding)
{
    // The emplace doubles as the duplicate test: a component already in the map keeps its binding
    // and is not listened to a second time, so one notification arrives once.
    if (inComponent == nullptr || !mComponents.emplace(inComponent, inBinding).second)
        return false;
    inComponent->AddListener(this);
    return true;
}

template <class Binding>
Binding* TooltipManager<Binding>::FindBinding(SmartComponent* inComponent) const
{
    const auto it = mComponents.find(inComponent);
    return it != mComponents.end() ? it->second : nullptr;
}

template <class Binding>
void TooltipManager<Binding>::HideTooltip(int inDelayMs)
{
    if (isTimerRunning())
        stopTimer();
    // Without a current component the display is left alone, since this manager has nothing on it
    // to take away. The timer is stopped in either case.
    if (mCurrent != nullptr)
    {
        if (MessageManager* manager = GetEffectiveMessageManager())
            manager->HideMessage();
        else if (auto* bubble = dynamic_cast<Tooltip*>(mDisplay.getComponent()))
        {
            // Text help always fades 50 ms later: the controller hides with 0
            // when a hardware control moves a parameter, and a bubble given no
            // expiry would stay on screen with nothing left to take it away.
            const bool textHelp = std::is_same_v<Binding, SmartComponent>;
            bubble->HideAfter(textHelp ? kDefaultHideDelayMs : inDelayMs);
        }
    }
    mCurrent = nullptr;
}

// Runs as the refresh and is also called directly by ShowCurrentNow. A current component must be
// in the map; one that is not is logged and shows nothing. The timer is started again on each
// path, so ticking goes on until HideTooltip stops it.
template <class Binding>
void TooltipManager<Binding>::timerCallback()
{
    if (mCurrent != nullptr)
    {
        const auto it = mComponents.find(mCurrent);
        if (it == mComponents.end())
            CLog::Write("gui", kLogError, KYV_LOG_HERE, "Component ", mCurrent->getName().toStdString(),
                        " not found in map, should never happen");
        else
            ShowTooltip(it->second);
    }
    startTimer(kRefreshMs);
}

// Calling the timer function by hand shows the help at once instead of one interval later, and
// leaves the refresh running.
template <class Binding>
void TooltipManager<Binding>::ShowCurrentNow(SmartComponent* inComponent)
{
    mCurrent = inComponent;
    timerCallback();
}

template <class Binding>
void TooltipManager<Binding>::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // The drop-down list of a combo box must not be covered.
    if (dynamic_cast<Combobox*>(inComponent) != nullptr)
    {
        // HideTooltip alone would leave a bubble on screen for its delay and fade, over the
        // opening list, so the display is made invisible right after it.
        HideTooltip(kDefaultHideDelayMs);
        if (juce::Component* display = mDisplay.getComponent())
        {
            display->setVisible(false);
            display->repaint();
        }
        mCurrent = nullptr;
        return;
    }
    // A press a key shortcut simulates (a synthetic event, at the component's
    // origin) on a component the pointer is not on shows nothing. Its help
    // would replace that of the widget the pointer rests on, describing a
    // control the user is not pointing at, and it would stay: the pressed
    // component never sends the exit that hides it, so the refresh keeps it
    // up until the pointer happens to leave another widget with help.
    const bool synthetic = inEvent.getPosition().isOrigin() && inEvent.getMouseDownPosition().isOrigin();
    if (synthetic && !inComponent->isMouseOver(true))
        return;
    ShowCurrentNow(inComponent);
}

template <class Binding>
void TooltipManager<Binding>::OnMouseDoubleClick(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    ShowCurrentNow(inComponent);
}

template <class Binding>
void TooltipManager<Binding>::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    ShowCurrentNow(inComponent);
}

template <class Binding>
void TooltipManager<Binding>::OnMouseExit(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    HideTooltip(kDefaultHideDelayMs);
}

template <class Binding>
void TooltipManager<Binding>::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (isTimerRunning())
        return;
    mCurrent = inComponent;
    startTimer(kRefreshMs);
}

template <class Binding>
void TooltipManager<Binding>::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // Clears mCurrent, so no later refresh reaches the deleted component. The help goes even when
    // it belonged to another widget, which gets it back at its next entry or click.
    HideTooltip(kDefaultHideDelayMs);
    mComponents.erase(inComponent);
}

// Three outcomes: a false precondition leaves the manager's popup state as it was; a component
// without popup help switches it off, so the popup of the widget left before does not count as
// active; otherwise the source is set first and then the delay starts, with the component's own
// time or 350 ms when there is none.
template <class Binding>
void TooltipManager<Binding>::ArmPopup(SmartComponent* inComponent, bool inPrecondition, bool inArmed)
{
    MessageManager* manager = GetEffectiveMessageManager();
    if (manager == nullptr || !inPrecondition)
        return;
    if (!inArmed)
    {
        manager->mTooltipActive = false;
        return;
    }
    manager->mTooltipActive = true;
    manager->SetTooltipSource(inComponent);
    manager->StartPopupDelay(inComponent != nullptr ? inComponent->mTooltipDelayMs : kDefaultPopupDelayMs);
}

// The template's bodies live in this source file, so a further binding type needs its own line
// here to link.
template class TooltipManager<SmartComponent>;
template class TooltipManager<IViewControlled>;

// -- Text tooltips ------------------------------------------------------------------------------

TextTooltipManager::TextTooltipManager(juce::Component* inDisplay) : TooltipManager<SmartComponent>(inDisplay) {}

void TextTooltipManager::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (MessageManager* manager = GetEffectiveMessageManager())
        ArmPopup(inComponent, manager->mTextPopupActive, Has(inComponent));
    TooltipManager<SmartComponent>::OnMouseEnter(inComponent, inEvent);
}

void TextTooltipManager::ShowTooltip(SmartComponent* inComponent)
{
    if (!mEnabled || inComponent == nullptr)
        return;
    if (MessageManager* manager = GetEffectiveMessageManager())
    {
        manager->ShowMessage(inComponent->mTooltip);
        // With the text popup off the list still goes to the manager, but empty. The plain message
        // is set in both cases.
        std::vector<TooltipMessage> entries;
        if (manager->mTextPopupActive)
        {
            TooltipMessage entry;
            entry.mValueText = inComponent->mTooltip;
            entry.mColour = manager->mPopupTextColour;
            entries.push_back(std::move(entry));
        }
        manager->ShowTooltipEntries(entries, inComponent->mTooltipContainer);
        return;
    }
    if (auto* bubble = dynamic_cast<Tooltip*>(GetDisplay()))
        bubble->ShowAt(mCurrent, inComponent->mTooltip);
}

// -- Parameter tooltips -------------------------------------------------------------------------

ParamTooltipManager::ParamTooltipManager(juce::Component* inDisplay) : TooltipManager<IViewControlled>(inDisplay) {}

void ParamTooltipManager::Unregister(SmartComponent* inComponent)
{
    // A component that was never mapped, or was removed before, ends here, so a second call does
    // nothing. The map entry goes first, then the help if it is this component's, and listening
    // last.
    if (mComponents.erase(inComponent) == 0)
        return;
    if (mCurrent == inComponent)
        HideTooltip(kDefaultHideDelayMs);
    inComponent->RemoveListener(this);
}

MessageManagerControlled* ParamTooltipManager::GetControlledManager() const
{
    return dynamic_cast<MessageManagerControlled*>(GetEffectiveMessageManager());
}

IViewControlled* ParamTooltipManager::BindingOf(SmartComponent* inComponent) const
{
    if (auto* own = dynamic_cast<IViewControlled*>(inComponent))
        return own;
    return FindBinding(inComponent);
}

// Sets the current component and shows it without starting the refresh; later updates come from
// further moves and drags. A component with no binding, or one whose help is switched off, changes
// nothing, so the previous message stays.
void ParamTooltipManager::UpdateControlledMessage(SmartComponent* inComponent)
{
    IViewControlled* binding = BindingOf(inComponent);
    if (binding == nullptr || !binding->mTooltipShown)
        return;
    mCurrent = inComponent;
    ShowTooltip(binding);
    if (MessageManagerControlled* manager = GetControlledManager())
        manager->UpdateFromParam(binding);
}

void ParamTooltipManager::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    MessageManager* manager = GetEffectiveMessageManager();
    if (manager == nullptr)
        return;
    IViewControlled* binding = FindBinding(inComponent);
    // Arming looks at the mapped binding, while the controlled path below goes through BindingOf,
    // where a widget's own binding comes first.
    ArmPopup(inComponent, manager->mPopupActive, binding != nullptr && binding->mTooltipPopup);
    if (GetControlledManager() != nullptr)
        UpdateControlledMessage(inComponent);
    else
        ShowCurrentNow(inComponent);
}

void ParamTooltipManager::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    MessageManagerControlled* manager = GetControlledManager();
    if (manager == nullptr)
    {
        HideTooltip(kDefaultHideDelayMs);
        return;
    }
    // An exit can arrive after the entry into the next widget. If B was entered before A reports
    // its exit, mCurrent is already B, and A's exit must not clear B's message.
    if (inComponent == nullptr || inComponent != mCurrent)
        return;
    IViewControlled* binding = BindingOf(inComponent);
    if (binding == nullptr || !binding->mTooltipShown)
        return;
    mCurrent = nullptr;
    ShowTooltip(nullptr);
    manager->UpdateFromParam(nullptr);
}

void ParamTooltipManager::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    MessageManager* manager = GetEffectiveMessageManager();
    if (manager == nullptr)
        return;
    // A drag shows the popup at once.
    manager->StopPopupDelay();
    // A controlled manager is updated on each drag event. For the others the refresh does the
    // work, and starting it again on each event would push its next tick back, hence the running
    // test.
    if (GetControlledManager() != nullptr)
        UpdateControlledMessage(inComponent);
    else if (!isTimerRunning())
    {
        mCurrent = inComponent;
        startTimer(kRefreshMs);
    }
}

void ParamTooltipManager::OnMouseMove(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // A move updates the message of a widget already entered; with no current component it does
    // not bring one up.
    if (GetControlledManager() != nullptr && mCurrent != nullptr)
        UpdateControlledMessage(inComponent);
}

// With the name "Cutoff" and the value text "1.2 kHz", modes other than 0 give "Cutoff: 1.2 kHz"
// and mode 0 gives "Cutoff". An empty value text also gives the name alone, without a dangling
// colon.
std::string ParamTooltipManager::FormatParamInfo(const ParamTooltipInfo& inInfo, int inMode,
                                                 const SmartComponent* inWidget) const
{
    if (inInfo.mValueText.empty() || inMode == 0 || (inWidget != nullptr && inWidget->mTooltipOnlyParamName))
        return inInfo.mName;
    return inInfo.mName + ": " + inInfo.mValueText;
}

void ParamTooltipManager::ShowTooltip(IViewControlled* inBinding)
{
    MessageManager* manager = GetEffectiveMessageManager();
    if (!mEnabled || manager == nullptr)
        return;
    // Tested before mPopupActive, so that a null binding still hides the message when popups are
    // off. OnMouseExit passes null for this purpose.
    if (inBinding == nullptr || !inBinding->mTooltipShown)
    {
        manager->HideMessage();
        return;
    }
    if (!manager->mPopupActive)
        return;
    const SmartComponent* widget = inBinding->GetViewComponent();
    if (inBinding->mTooltipShowsParamText)
    {
        const int mode = manager->mShowDescription;
        if (mode == 1)
            inBinding->GetParamsDescriptionInfo(mMessageEntries);
        else
            inBinding->GetParamsInfo(mMessageEntries);
        std::vector<std::string> parts;
        for (const ParamTooltipInfo& info : mMessageEntries)
            parts.push_back(FormatParamInfo(info, mode, widget));
        std::string text = Join(parts);
        // Mode 2 adds the descriptions to the values. "Cutoff: 1.2 kHz" with the description
        // "Filter frequency" becomes "Cutoff: 1.2 kHz [Filter frequency]", but a controlled
        // manager gets "Filter frequency" alone. If all descriptions are empty the first text
        // stands, without empty brackets.
        if (mode == 2)
        {
            std::vector<ParamTooltipInfo> descriptions;
            inBinding->GetParamsDescriptionInfo(descriptions);
            std::vector<std::string> texts;
            for (const ParamTooltipInfo& info : descriptions)
                texts.push_back(info.mValueText);
            const std::string joined = Join(texts);
            if (!joined.empty())
                text = GetControlledManager() != nullptr ? joined : text + " [" + joined + "]";
        }
        manager->ShowMessage(text);
    }
    if (inBinding->mTooltipPopup)
    {
        inBinding->GetParamsInfo(mPopupEntries);
        std::vector<TooltipMessage> entries;
        for (const ParamTooltipInfo& info : mPopupEntries)
            entries.push_back(ToMessage(info));
        manager->ShowTooltipEntries(entries, widget != nullptr ? widget->mTooltipContainer : nullptr);
    }
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
