// A small widget that shows a preset name and, when pressed, opens the preset
// popup menu to pick another. It does not load what is picked: it remembers
// the pick, shows it and announces it through ComponentChanged, which the GUI
// (or the multi-loader) connects to the load.
#pragma once

#include "DeclarativeUI/SmartComponent.h"
#include "Preset/PresetPopupMenu.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

namespace DeclarativeUI
{
class UIBuilder;
}

// How the preset save popup reports back to the widget that opened it.
class SavePopupListener
{
public:
    virtual ~SavePopupListener() = default;
    // The user confirmed the popup with the identity entered (flag: true from the popup).
    virtual void PopupSaveOk(const PresetDataId& inPreset, bool inFlag) = 0;
    // The popup closed, after a confirmation as well as after a cancel.
    virtual void PopupClosed() {}
};

class PresetLoaderComponent : public DeclarativeUI::SmartComponent
{
public:
    PresetLoaderComponent(const std::string& inName, IPresetManager* inManager, int inMode, bool inDisplayMultiChild);
    ~PresetLoaderComponent() override;

    // The "presetloader" element: mode "single" | "multi" | "all" (any other
    // value: all), display-multi-child and display-preset-name (both true by default).
    static std::unique_ptr<PresetLoaderComponent> CreateFromXml(const XmlNode& inNode, const std::string& inName,
                                                                IPresetManager* inManager);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Shows the item's preset (the shown part stays); ComponentChanged goes out
    // with notification when somebody listens.
    void SetPreset(const PresetPopupMenuItem& inItem, bool inNotify);
    // Appends the manager's modified marker to the shown name when it lacks it.
    void RefreshName();

    PresetPopupMenu& GetPopupMenu() { return *mPopupMenu; }
    const PresetPopupMenu& GetPopupMenu() const { return *mPopupMenu; }
    bool GetDisplayPresetName() const { return mDisplayPresetName; }
    void SetDisplayPresetName(bool inDisplay) { mDisplayPresetName = inDisplay; }
    // The multi-loader's way to show a preset without a signal: selection,
    // text when names are shown, repaint.
    void ShowPreset(const PresetDataId& inPreset);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void enablementChanged() override;

private:
    IPresetManager* mPresetManager;
    bool mDisplayPresetName = true;
    std::unique_ptr<PresetPopupMenu> mPopupMenu;
    DeclarativeUI::SignalOf<void(const std::string&)> mOpenPopupSignal;
    DeclarativeUI::SignalOf<void(const std::string&)> mHoveredNameSignal;
    bool mForegroundApplied = false;
    juce::Colour mAppliedForeground;
};

// The preset manager the preset widgets of a build work with: the builder's,
// else the basic manager.
IPresetManager& GetBuilderPresetManager(DeclarativeUI::UIBuilder& ioBuilder);

} // namespace Vorlake::JuceVorlakeLib
