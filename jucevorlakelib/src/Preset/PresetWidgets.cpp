/*
 * Ties tag names of the GUI XML to the static Create functions of the preset components through
 * UIBuilder, and hands the save and browser toolbar widgets to their own register functions.
 */
#include "Preset/PresetWidgets.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/PresetLoaderComponent.h"
#include "Preset/PresetMultiLoaderComponent.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/DropPresetComponent.h"

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

void RegisterPresetWidgets()
{
    // Neither creator captures anything, so both stay valid after this function returns; they
    // leave the children flag as the builder passed it.
    UIBuilder::RegisterWidgetCreator(
        "presetloader", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                           bool& /*ioChildren*/) { return PresetLoaderComponent::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("presetmultiloader", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle, bool& /*ioChildren*/) {
        return PresetMultiLoaderComponent::Create(ioBuilder, inNode, inTitle);
    });
    RegisterPresetSaveWidgets();
    RegisterBrowserToolbarPresetWidget();
}

} // namespace Vorlake::JuceVorlakeLib
