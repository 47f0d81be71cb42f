// A node bound to one physical button of the controller: an on/off state,
// presses turned into toggles, long presses and signals, and a second text
// and colour for the "on" look. Derived buttons draw it on the device.
#pragma once

#include "Midi/Controllers/SysexComponent.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vorlake::WrapperLib
{

class SysexShared;

class SysexButton : public SysexComponent
{
public:
    // Timer 1 runs while the button is held, up to the long press.
    static constexpr int kTimerLongPress = 1;
    static constexpr int kLongPressMs = 500;

    explicit SysexButton(std::string inName);
    ~SysexButton() override;

    void timerCallback(int inTimerId) override;
    bool HandleOwnEvent(const HardwareEvent& inEvent) override;

    virtual void SetToggleState(bool inOn, bool inNotify);
    // "index", "text-active", "color-active", "monostable", "action-on-long-press".
    virtual void SetAttributes(const XmlNode* inNode, SysexShared& ioShared);
    virtual void OnLongPress() { mLongPressFired = true; }

    bool IsOn() const { return mIsOn; }
    const std::optional<std::uint64_t>& GetIndex() const { return mIndex; }
    void SetIndex(std::uint64_t inIndex) { mIndex = inIndex; }
    const std::string& GetActiveText() const { return mActiveText; }
    bool HasActiveColour() const { return mHasActiveColour; }
    std::uint32_t GetActiveColour() const { return mActiveColour; }
    void SetMonostable(bool inOn) { mMonostable = inOn; }
    void SetActionOnLongPress(bool inOn) { mActionOnLongPress = inOn; }

    template <class Sig>
    using Signal = JuceVorlakeLib::DeclarativeUI::SignalOf<Sig>;
    Signal<void()> mToggleOn;
    Signal<void()> mToggleOff;
    Signal<void(int)> mToggleStatus;
    Signal<void(int)> mButtonPressed;
    Signal<void()> mButtonLongPressed;

protected:
    std::optional<std::uint64_t> mIndex;
    std::string mActiveText;
    std::uint32_t mActiveColour = 0;
    bool mHasActiveColour = false;
    bool mIsOn = false;
    bool mMonostable = false;
    bool mLongPressFired = false;
    bool mActionOnLongPress = false;
};

} // namespace Vorlake::WrapperLib
