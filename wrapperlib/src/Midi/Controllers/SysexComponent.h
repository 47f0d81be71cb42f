// The nodes of a controller's hardware UI tree: a name, a text, a colour, a
// visibility flag, named signals and slots. Hardware input reaches the
// visible nodes in tree order; what a node shows goes up the tree as a byte
// message to the controller browser, which writes it to the device.
#pragma once

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "basics/MessageThreadTimer.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::WrapperLib
{

class SysexShared;

// One input of the controller handed to the tree. The texts are views into
// the sender's strings and are valid only during the call: a node that keeps
// one copies it.
struct HardwareEvent
{
    enum Kind : std::uint32_t
    {
        Button = 1,
        EncoderTurn = 2,
        EncoderClick = 3,
        BackButton = 4,
        ParameterDisplay = 5,
        SwitchDisplay = 6,
        PartTranspose = 7,
        SoftConnect = 8,
    };

    std::uint32_t mKind = Button;
    // Button: the button 0..7; PartTranspose: the part.
    std::int32_t mIndex = 0;
    // Button, EncoderClick, BackButton: pressed. PartTranspose: the transpose flag.
    bool mPressed = false;
    // EncoderTurn: the step count and the value.
    std::int32_t mSteps = 0;
    float mValue = 0.0f;
    // ParameterDisplay: the flag byte, name, value text and value 0..127;
    // PartTranspose: the text and the value.
    std::uint8_t mFlag = 0;
    std::string_view mName;
    std::string_view mText;
    std::int32_t mValue127 = 0;
    // SwitchDisplay: note in the low byte, on in the high byte.
    std::uint16_t mSwitch = 0;
};

class SysexComponent : public JuceVorlakeLib::MessageThreadMultiTimer,
                       public JuceVorlakeLib::DeclarativeUI::Signals,
                       public JuceVorlakeLib::DeclarativeUI::Slots
{
public:
    using Bytes = std::vector<std::uint8_t>;

    // Timer 0 spaces the node's display messages.
    static constexpr int kTimerRefresh = 0;
    static constexpr int kRefreshMs = 66;

    explicit SysexComponent(std::string inName);
    ~SysexComponent() override;
    SysexComponent(const SysexComponent&) = delete;
    SysexComponent& operator=(const SysexComponent&) = delete;

    void timerCallback(int inTimerId) override;
    virtual void OnBuilt(SysexShared& ioShared);
    virtual void SetReady() { mReady = true; }
    // Builds and sends the node's content (nothing here).
    virtual void DisplayImpl() {}
    virtual bool DisplaysChildren() const { return mDisplaysChildren; }
    virtual bool HandleOwnEvent(const HardwareEvent& inEvent);
    // Passes the message to the parent; the root drops it.
    virtual void SendToHardware(const Bytes& inMessage);

    // Shows the node now, or at most once more within the refresh window;
    // recursive: then its children, when it displays them.
    void Display(bool inRecursive);
    // Offers the event to the node, then to its children in order; true when
    // some node used it. A hidden node's subtree sees nothing.
    bool HandleEvent(const HardwareEvent& inEvent);
    void UpdateVisibility();
    bool IsVisible() const;
    SysexComponent* AddChild(std::unique_ptr<SysexComponent> inChild);

    const std::string& GetName() const { return mName; }
    const std::string& GetText() const { return mText; }
    void SetText(const std::string& inText) { mText = inText; }
    std::uint32_t GetColour() const { return mColour; }
    bool HasColour() const { return mHasColour; }
    void SetColour(std::uint32_t inColour) { mColour = inColour, mHasColour = true; }
    void ClearColour() { mHasColour = false; }
    bool GetVisibleFlag() const { return mVisible; }
    // Sets the node's own flag; a change updates the subtree.
    void SetVisibleFlag(bool inVisible);
    bool IsReady() const { return mReady; }
    SysexComponent* GetParent() const { return mParent; }
    const std::vector<std::unique_ptr<SysexComponent>>& GetChildren() const { return mChildren; }
    void SetContentDirty() { mContentDirty = true; }
    void SetOnDemand(bool inOnDemand) { mOnDemand = inOnDemand; }

    // Timers start and stop on the message thread only: from another thread
    // the request is posted there (and dropped if the node has gone by then),
    // as every start and stop of the node's timers does.
    void StartTimerSafely(int inTimerId, int inMs);
    void StopTimerSafely(int inTimerId);

protected:
    std::string mName;
    std::string mText;
    std::uint32_t mColour = 0;
    bool mHasColour = false;
    bool mVisible = true;
    bool mReady = false;
    bool mContentDirty = false;
    bool mDisplaysChildren = true;
    SysexComponent* mParent = nullptr;
    std::vector<std::unique_ptr<SysexComponent>> mChildren;
    bool mDisplayPending = false;
    bool mOnDemand = false;

    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mShownSignal;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mHiddenSignal;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mVisibilityChangedSignal;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(SysexComponent)
};

} // namespace Vorlake::WrapperLib
