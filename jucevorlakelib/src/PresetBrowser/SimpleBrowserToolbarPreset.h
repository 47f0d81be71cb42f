// The reduced preset toolbar: the full toolbar in every respect, except that a
// click on the preset name opens a compact filter menu that narrows the list
// to one bank or one type, or deletes the current preset.
#pragma once

#include "PresetBrowser/BrowserToolbarPreset.h"

namespace Vorlake::JuceVorlakeLib
{

class SimpleBrowserToolbarPreset : public BrowserToolbarPreset
{
public:
    // What the filter menu last set, for its ticks.
    enum MenuFilterMode
    {
        kAllMode = 0,
        kBankMode = 1,
        kTypeMode = 2
    };
    static constexpr int kAllItem = 1;
    static constexpr int kDeleteItem = -1;

    using BrowserToolbarPreset::BrowserToolbarPreset;
    ~SimpleBrowserToolbarPreset() override;

    // The "simple_browser_toolbar_preset" element, with the attributes of the full toolbar.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void OnPresetNameClicked() override;
    // Asks before deleting the current member preset; refuses a factory preset
    // outside the sound-design mode.
    void ConfirmDeleteCurrent();
    int GetMenuFilterMode() const { return mMenuFilterMode; }

private:
    // Deletes the preset confirmed in the popup (not whatever is current by then).
    bool DeletePresetConfirmed(const PresetDataId& inPreset);

    int mMenuFilterMode = kAllMode;
};

// Registers the creator of "simple_browser_toolbar_preset".
void RegisterSimpleBrowserToolbarPresetWidget();

} // namespace Vorlake::JuceVorlakeLib
