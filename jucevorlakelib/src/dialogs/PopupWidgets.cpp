#include "dialogs/PopupWidgets.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "dialogs/AboutPanel.h"
#include "dialogs/SampleMissingPopup.h"
#include "dialogs/XmlPopups.h"

#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A message popup is sized by the render scale, then takes the node's
// top-level attributes: its options, darkening colour, reference placement
// and overlay.
void InitMessagePopup(ATopLevelComponent& ioPopup, UIBuilder& ioBuilder, const XmlNode& inNode,
                      const std::string& inTitle)
{
    ioPopup.SetScaleMode(SmartComponent::kUsingScale);
    ioPopup.InitFromXml(inNode, inTitle, ioBuilder.GetShared());
}

template <class Popup>
void RegisterTopLevelPopup(const char* inTag)
{
    UIBuilder::RegisterWidgetCreator(
        inTag, [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            auto popup = std::make_unique<Popup>(inTitle);
            InitMessagePopup(*popup, ioBuilder, inNode, inTitle);
            return popup;
        });
}
} // namespace

void RegisterPopupWidgets()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterWidgetCreator("message-popup", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle, bool& /*ioChildren*/) {
            auto popup = std::make_unique<MessagePopup>(inTitle);
            InitMessagePopup(*popup, ioBuilder, inNode, inTitle);
            const XmlNode* style = ioBuilder.GetShared().GetStyleNode(inNode);
            // "auto-grow": resized for a message longer than its place, never
            // made smaller than declared.
            const bool grow = XMLUtils::GetBoolAttribute("auto-grow", &inNode, style, false);
            popup->SetAutoResize(grow || XMLUtils::GetBoolAttribute("auto-resize", &inNode, style, false));
            popup->SetGrowOnly(grow);
            return popup;
        });
        RegisterTopLevelPopup<TextInputPopup>("text-input-popup");
        RegisterTopLevelPopup<BrowserComboboxMessagePopup>("combobox-popup");
        RegisterTopLevelPopup<ProgressBarPopup>("progressbar-popup");
        UIBuilder::RegisterWidgetCreator("sample-missing-popup", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& /*inTitle*/, bool&) {
            auto popup = SampleMissingPopup::Create(inNode, ioBuilder.GetShared());
            // The controller hands it the samples managers once the UI is built.
            ioBuilder.SetSampleMissingPopup(popup.get());
            return popup;
        });
        // Its top-level flags are fixed: the node's top-level attributes are not read.
        UIBuilder::RegisterWidgetCreator("aboutpanel", [](UIBuilder&, const XmlNode&, const std::string& inTitle,
                                                          bool&) { return std::make_unique<AboutPanel>(inTitle); });
    });
}

} // namespace Vorlake::JuceVorlakeLib
