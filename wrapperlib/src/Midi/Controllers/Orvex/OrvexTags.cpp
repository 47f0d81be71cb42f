#include "Midi/Controllers/Orvex/OrvexTags.h"

#include "Midi/Controllers/Orvex/OrvexBrowser.h"
#include "Midi/Controllers/Orvex/OrvexSysexButton.h"
#include "Midi/Controllers/Orvex/Screens/OrvexListScreens.h"
#include "Midi/Controllers/Orvex/Screens/OrvexScreens.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/OutputHWManager.h"
#include "Params/ItemIndex.h"
#include "Params/ParameterDescriptors.h"

#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace Vorlake::WrapperLib
{
namespace
{

namespace XU = JuceVorlakeLib::DeclarativeUI::XMLUtils;

// The internal parameters of the hardware owner: a build without the plug-in
// controller (the tools) reaches only those, and follows no changes.
class OwnerParamHost final : public IOrvexParamHost
{
public:
    explicit OwnerParamHost(IOutputHWOwner& ioOwner) : mOwner(ioOwner) {}

    std::int32_t FindParamId(const std::string& inName) override
    {
        BaseParameter* param = mOwner.FindHardwareParam(inName);
        if (param == nullptr)
            return -1;
        mParams[param->GetId()] = param;
        return static_cast<std::int32_t>(param->GetId());
    }
    void RegisterListener(std::uint32_t, IParamListener*) override {}
    void UnregisterListener(std::uint32_t, IParamListener*) override {}
    float GetNormalized(std::uint32_t inParamId) override { return mOwner.GetParamNormalized(inParamId); }
    void SetNormalized(std::uint32_t inParamId, float inValue) override
    {
        mOwner.SetHardwareParam(inParamId, ParamValue(inValue));
    }
    float GetDefaultNormalized(std::uint32_t inParamId) override
    {
        const auto it = mParams.find(inParamId);
        return it != mParams.end() ? it->second->GetDefaultNormalized() : 0.0f;
    }
    // The item name or the value, followed by the unit (an item name too)
    // when asked and the parameter has one.
    std::string FormatValue(std::uint32_t inParamId, float inValue, bool inWithUnit) override
    {
        const auto it = mParams.find(inParamId);
        const BaseParameter* param = it != mParams.end() ? it->second : nullptr;
        const std::string suffix =
            inWithUnit && param != nullptr && !param->GetUnit().empty() ? " " + param->GetUnit() : std::string();
        if (param != nullptr && param->GetNbItems() > 0)
        {
            const std::vector<std::string>& names = param->GetItemList().mNames;
            const auto index = static_cast<std::size_t>(
                std::min<float>(static_cast<float>(names.size() - 1), inValue * static_cast<float>(names.size())));
            if (index < names.size())
                return names[index] + suffix;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(inValue));
        return text + suffix;
    }
    void ApplyEncoderSteps(std::uint32_t inParamId, float inIncrement) override
    {
        const auto it = mParams.find(inParamId);
        const std::size_t items = it != mParams.end() ? it->second->GetNbItems() : 0;
        SetNormalized(inParamId, EncoderStepped(items, GetNormalized(inParamId), inIncrement));
    }

private:
    IOutputHWOwner& mOwner;
    std::map<std::uint32_t, BaseParameter*> mParams;
};

OutputHWManager& ManagerOf(SysexShared& ioShared, const std::string& inTitle)
{
    if (ioShared.mManager == nullptr)
        KYV_THROW("[SYXML] ", inTitle, " needs a hardware manager");
    return *ioShared.mManager;
}

template <class Screen>
std::unique_ptr<SysexComponent> MakeScreen(const XmlNode& inNode, SysexShared& ioShared, const std::string& inTitle)
{
    auto screen = std::make_unique<Screen>(inTitle, ManagerOf(ioShared, inTitle));
    screen->ReadAttributes(inNode, ioShared);
    return screen;
}

template <class List>
std::unique_ptr<SysexComponent> MakeList(const XmlNode&, SysexShared& ioShared, const std::string& inTitle)
{
    return std::make_unique<List>(inTitle, ManagerOf(ioShared, inTitle));
}

} // namespace

std::shared_ptr<IOrvexParamHost> MakeOrvexParamHost(SysexShared& ioShared)
{
    if (ioShared.mController != nullptr)
        return MakeControllerParamHost(*ioShared.mController);
    if (ioShared.mManager == nullptr)
        KYV_THROW("[SYXML] orvex_buttoncontrolled needs a hardware manager");
    return std::make_shared<OwnerParamHost>(ioShared.mManager->GetOwner());
}

void RegisterOrvexComponentTags()
{
    static std::once_flag once;
    std::call_once(once, [] {
        namespace B = SysexUIBuilder;
        B::RegisterComponentTag("orvex_browser", [](const XmlNode&, SysexShared& ioShared, const std::string& inTitle) {
            return std::make_unique<OrvexBrowser>(inTitle, ManagerOf(ioShared, inTitle));
        });
        B::RegisterComponentTag("orvex_screen2l", MakeScreen<OrvexScreen2L>);
        B::RegisterComponentTag("orvex_browse_presets", MakeScreen<OrvexBrowsePresetsScreen>);
        B::RegisterComponentTag("orvex_edit_preset", MakeScreen<OrvexEditPresetScreen>);
        B::RegisterComponentTag("orvex_keyboard_settings", MakeScreen<OrvexKeyboardSettingsScreen>);
        B::RegisterComponentTag("orvex_popup", MakeScreen<OrvexPopup>);
        B::RegisterComponentTag("orvex_browse_filters", MakeList<OrvexBrowseFiltersScreen>);
        B::RegisterComponentTag("orvex_playlist_view", MakeList<OrvexPlaylistView>);
        B::RegisterComponentTag("orvex_more_menu", MakeList<OrvexMoreMenu>);
        B::RegisterComponentTag("orvex_button", [](const XmlNode&, SysexShared&, const std::string& inTitle) {
            return std::make_unique<OrvexSysexButton>(inTitle);
        });
        B::RegisterComponentTag(
            "orvex_buttoncontrolled", [](const XmlNode& inNode, SysexShared& ioShared, const std::string& inTitle) {
                std::shared_ptr<IOrvexParamHost> host = MakeOrvexParamHost(ioShared);
                const std::string param = XU::GetRequiredAttribute(ioShared, "param", &inNode, nullptr);
                return std::make_unique<OrvexSysexButtonControlled>(inTitle, host->FindParamId(param), host);
            });
        B::RegisterComponentTag("orvex_back_button", [](const XmlNode&, SysexShared&, const std::string& inTitle) {
            return std::make_unique<OrvexBackButton>(inTitle);
        });
    });
}

} // namespace Vorlake::WrapperLib
