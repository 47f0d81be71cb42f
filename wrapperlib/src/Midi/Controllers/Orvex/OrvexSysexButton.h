// The eight screen buttons of the full-screen keyboard, drawn by the plug-in
// with a style, an optional icon, an optional colour and up to two texts;
// the variant bound to one plug-in parameter; and the back button.
#pragma once

#include "Midi/Controllers/SysexButton.h"
#include "Params/BaseParameter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vorlake::WrapperLib
{

class BaseController;

// What a controlled button needs of the plug-in's parameters. The plug-in
// controller is the one implementation; tests hand the button their own.
class IOrvexParamHost
{
public:
    virtual ~IOrvexParamHost() = default;
    // -1 for an unknown name.
    virtual std::int32_t FindParamId(const std::string& inName) = 0;
    virtual void RegisterListener(std::uint32_t inParamId, IParamListener* inListener) = 0;
    virtual void UnregisterListener(std::uint32_t inParamId, IParamListener* inListener) = 0;
    virtual float GetNormalized(std::uint32_t inParamId) = 0;
    virtual void SetNormalized(std::uint32_t inParamId, float inValue) = 0;
    virtual float GetDefaultNormalized(std::uint32_t inParamId) = 0;
    // The item name, else the formatted value (with the unit when asked).
    virtual std::string FormatValue(std::uint32_t inParamId, float inValue, bool inWithUnit) = 0;
    // Moves the value by inIncrement / 127, at least one item step, within 0..1.
    virtual void ApplyEncoderSteps(std::uint32_t inParamId, float inIncrement) = 0;
};

// Over the plug-in controller.
std::unique_ptr<IOrvexParamHost> MakeControllerParamHost(BaseController& ioController);

class OrvexSysexButton : public SysexButton
{
public:
    explicit OrvexSysexButton(std::string inName);
    ~OrvexSysexButton() override;

    void OnBuilt(SysexShared& ioShared) override;
    void DisplayImpl() override;
    // "style", "icon", "icon-active" after the button's own.
    void SetAttributes(const XmlNode* inNode, SysexShared& ioShared) override;
    // true: the main text; false: the second one (none here).
    virtual std::string GetText(bool inPrimary) const;

    static std::uint8_t StyleFromText(const std::string& inText);
    static std::optional<std::uint16_t> IconFromText(const std::string& inText);
    // The code of field 0 for the style, the on state and whether "icon" gave one.
    static std::uint8_t StyleCode(std::uint8_t inStyle, bool inOn, bool inIconSet);
    // The blank button of a number (field 0 = 0).
    static SysexComponent::Bytes BlankMessage(std::uint64_t inNumber);

    std::uint8_t GetStyle() const { return mStyle; }
    void SetStyle(std::uint8_t inStyle) { mStyle = inStyle; }
    const std::optional<std::uint16_t>& GetIcon() const { return mIcon; }
    const std::optional<std::uint16_t>& GetActiveIcon() const { return mActiveIcon; }

protected:
    void OnHidden();

    std::uint8_t mStyle = 0;
    std::optional<std::uint16_t> mIcon;
    std::optional<std::uint16_t> mActiveIcon;
};

class OrvexSysexButtonControlled final : public OrvexSysexButton, public IParamListener
{
public:
    // Throws when the parameter id is -1.
    OrvexSysexButtonControlled(std::string inName, std::int32_t inParamId, std::shared_ptr<IOrvexParamHost> inHost);
    ~OrvexSysexButtonControlled() override;

    void OnBuilt(SysexShared& ioShared) override;
    bool HandleOwnEvent(const HardwareEvent& inEvent) override;
    void SetToggleState(bool inOn, bool inNotify) override;
    void SetAttributes(const XmlNode* inNode, SysexShared& ioShared) override;
    void OnLongPress() override;
    std::string GetText(bool inPrimary) const override;
    // From the thread that changed the parameter: the work is posted to the
    // message thread. The value text, the signals' receivers and timer 0 are
    // message-thread state, and the audio or host thread writing them would
    // race with the message thread reading them.
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inOrigin) override;
    // The work of a notification, on the message thread.
    void OnParamChanged(float inValue);

    const std::string& GetValueText() const { return mValueText; }
    std::int32_t GetParamId() const { return mParamId; }
    bool ShowsUnit() const { return mShowUnit; }
    bool IsParamControlState() const { return mParamControlState; }

    Signal<void(const std::string&, int)> mSendParamValueAndIndex;
    Signal<void()> mResetControl;

private:
    void EmitValueAndIndex();

    std::shared_ptr<IOrvexParamHost> mHost;
    std::string mValueText;
    std::int32_t mParamId;
    bool mShowUnit = false;
    bool mParamControlState = false;
    // Posted notifications run only while the button lives.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

class OrvexBackButton final : public SysexButton
{
public:
    using SysexButton::SysexButton;
    bool HandleOwnEvent(const HardwareEvent& inEvent) override;
    // The button's own attributes, then monostable whatever they say.
    void SetAttributes(const XmlNode* inNode, SysexShared& ioShared) override;
};

} // namespace Vorlake::WrapperLib
