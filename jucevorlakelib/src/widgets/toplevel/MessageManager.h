// The editor's one place for hover help: it shows tooltip popups next to the
// hovered widget and one-line texts in the toolbar's description label, and it
// tells the GUI through "is-showing-tooltip" whether such help is on screen.
// The tooltip managers decide what is hovered and call it.
//
// MessageManagerControlled adds the exchange with the engine for the value
// text of a hovered parameter: its parameter 0 receives the hovered id, its
// parameter 1 carries the answer; until the answer comes the text is
// "waitingforengine".
//
// Message thread only.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/containers/TooltipComponent.h"
#include "widgets/midilearn/AutoScrollLabel.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class MessageManager : public SmartComponent, public ISmartComponentListener, public juce::MultiTimer
{
public:
    static constexpr const char* kName = "Message Manager";
    static constexpr const char* kDescriptionName = "Toolbar_bottom_Description";
    static constexpr int kPollTimer = 0;
    static constexpr int kHoldTimer = 1;

    explicit MessageManager(const std::string& inName);
    ~MessageManager() override;

    // A controlled manager when the node has a "multiple_params" child, else a
    // plain one; the node's own attributes are read.
    static std::unique_ptr<MessageManager> Create(const XmlNode& inNode, SShared& ioShared,
                                                  IViewControllerGenerator* inGenerator);
    void ReadManagerAttributes(const XmlNode& inNode, SShared& ioShared);

    virtual void ShowTooltipEntries(const std::vector<TooltipMessage>& inEntries, juce::Component* inContainer);
    virtual void ShowMessage(const std::string& inText);

    // The widget the popup describes; its placement settings go to the popup.
    // The manager listens to it and forgets it when it is deleted.
    void SetTooltipSource(SmartComponent* inWidget);
    void HideMessage();
    void SetDescriptionText(const std::string& inText);
    // Starts the popup's opening delay: while it runs a hidden popup stays closed.
    void StartPopupDelay(int inDelayMs);
    bool IsPopupDelayRunning();
    void StopPopupDelay();

    void parentHierarchyChanged() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void PropagateToChildrenA() override;
    void PropagateToChildrenB() override;
    void RenderOpenGL(juce::Point<int> inOrigin) override;
    void timerCallback(int inTimerId) override;
    void OnSmartComponentDeleted(SmartComponent* inComponent) override;

    TooltipComponent& GetPopup() { return mPopup; }
    SmartComponent* GetTooltipSource() const { return mTooltipSource; }
    SmartComponent* GetDescriptionLabel() const { return mDescriptionLabel; }
    // The manager the tooltip managers use instead of this one (null: this one).
    MessageManager* GetLinkedManager() const { return mLinkedManager.getComponent(); }
    void SetLinkedManager(MessageManager* inManager) { mLinkedManager = inManager; }
    // The linked manager when set, else this one.
    MessageManager& GetEffectiveManager();

    bool mPopupActive = true;
    bool mTextPopupActive = false;
    bool mTooltipActive = false;
    int mShowDescription = 0;
    juce::Colour mPopupBgColour{0xFF000000u};
    juce::Colour mPopupTextColour{0xFFFFFFFFu};
    std::string mTooltipRootName;
    bool mEarlyPopupContext = false;
    // Milliseconds; tests step it by hand.
    std::function<double()> mClock = [] { return juce::Time::getMillisecondCounterHiRes(); };

protected:
    bool HasParent() const { return mParentComponent != nullptr; }
    bool IsHoldTimerRunning() const { return isTimerRunning(kHoldTimer); }
    void ClearDescription();
    void EmitShowingTooltip(int inValue) { mIsShowingTooltip(inValue); }
    // Whether the manager still needs the component's deletion notice.
    virtual bool StillWatched(const SmartComponent* inComponent) const { return inComponent == mTooltipSource; }
    void ReleaseWatch(SmartComponent* inComponent)
    {
        if (inComponent != nullptr && !StillWatched(inComponent))
            inComponent->RemoveListener(this);
    }

private:
    SignalOf<void(int)> mIsShowingTooltip;
    JuceVorlakeLib::AutoScrollLabel* mDescriptionLabel = nullptr;
    TooltipComponent mPopup;
    SmartComponent* mParentComponent = nullptr;
    juce::Component::SafePointer<MessageManager> mLinkedManager;
    bool mPopupContextSent = false;
    juce::Component* mTooltipRoot = nullptr;
    SmartComponent* mTooltipSource = nullptr;
    double mPopupDelayEnd = 0.0;
};

class MessageManagerControlled : public MessageManager, public IViewControlled
{
public:
    static constexpr const char* kWaitingForEngine = "waitingforengine";

    MessageManagerControlled(const std::string& inName, IViewControllerGenerator* inGenerator,
                             const std::vector<int>& inParamIds);

    void ShowTooltipEntries(const std::vector<TooltipMessage>& inEntries, juce::Component* inContainer) override;
    void ShowMessage(const std::string& inText) override;
    // The parameter-bound widget now hovered (null: none).
    void UpdateFromParam(IViewControlled* inController);
    void UpdateViewFromModel(int inParamId) override;
    void timerCallback(int inTimerId) override;
    void OnSmartComponentDeleted(SmartComponent* inComponent) override;

protected:
    bool StillWatched(const SmartComponent* inComponent) const override
    {
        return MessageManager::StillWatched(inComponent) ||
               (inComponent != nullptr && inComponent == HoveredComponent());
    }

public:
    IViewControlled* GetHoveredController() const { return mHoveredController; }
    int GetHoveredParamId() const { return mHoveredParamId; }
    const std::string& GetHoveredMessage() const { return mHoveredMessage; }
    const std::string& GetHoveredParamName() const { return mHoveredParamName; }
    const std::string& GetHoveredNumericText() const { return mHoveredNumericText; }

    bool mHosted = false;

private:
    IBoundParameterController* OwnController(std::size_t inIndex) const;
    static const ParamControllerEntry* FirstBoundEntry(IViewControlled& inController);
    static std::string NumericText(const IBoundParameterController& inController);
    // The request to the engine: the hovered id as the value of ioRequest.
    void SendHoveredId(IBoundParameterController& ioRequest) const;
    // The hovered widget as a component: its binding is already gone when
    // its deletion is announced.
    SmartComponent* HoveredComponent() const { return mHoveredComponent; }
    std::vector<TooltipMessage> HoveredEntry(const std::string& inMessage) const;

    IViewControlled* mHoveredController = nullptr;
    SmartComponent* mHoveredComponent = nullptr;
    std::string mHoveredParamName;
    std::string mHoveredMessage;
    std::string mHoveredNumericText;
    std::string mHoveredUnitText;
    int mHoveredParamId = -1;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
