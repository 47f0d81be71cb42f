// Ties the editor's preset loader to the preset manager: the loader shows the
// current preset from the build on and after every load (a pick, the
// previous/next buttons, the host), and its slot "LoadPickedPreset" loads what
// the loader picked. The GUI file connects the loader's ComponentChanged to it.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"
#include "Preset/IPresetManager.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class PresetLoaderComponent;
namespace DeclarativeUI
{
class UIBuilder;
}
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::KYV
{

class CurrentPresetLink : public JuceVorlakeLib::DeclarativeUI::ISmartComponentListener,
                          public JuceVorlakeLib::DeclarativeUI::Slots,
                          public JuceVorlakeLib::IPresetManager::IListener
{
public:
    CurrentPresetLink(const std::string& inName, JuceVorlakeLib::IPresetManager& ioManager,
                      JuceVorlakeLib::PresetLoaderComponent& ioLoader);
    ~CurrentPresetLink() override;

    // The "currentpresetlink" element: "loader" names the preset loader (required).
    static std::unique_ptr<CurrentPresetLink> Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder,
                                                     const XmlNode& inNode, const std::string& inName);

    // Loads the loader's pick; a pick that is already current loads again.
    void LoadPickedPreset();
    // The loader shows the manager's current preset, with the modified marker.
    void ShowCurrentPreset();

    void OnPresetManagerChanged() override { ShowCurrentPreset(); }
    void OnCurrentPresetChanged() override { ShowCurrentPreset(); }
    void OnPresetModified(const JuceVorlakeLib::PresetDataId& inId, int inPart, int inEntry) override;
    void OnSmartComponentDeleted(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent) override;

private:
    JuceVorlakeLib::IPresetManager& mManager;
    JuceVorlakeLib::PresetLoaderComponent* mLoader;
};

} // namespace Vorlake::KYV
