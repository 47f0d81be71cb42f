// The button of the sound design tips: its menu shows or hides the tips,
// switches the advanced tip editing on or off and, after a confirmation,
// removes every tip of the preset ("RemoveAll"). While the mouse is over
// another button of the GUI (the watched one) the tips show through the hover
// parameter.
//
// Message thread only; the menu is modal.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/Button.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
class UIBuilder;
} // namespace DeclarativeUI

class HighlightMenu : public Button,
                      public DeclarativeUI::ViewControlledWithParamList,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum ParamIndex
    {
        kOn = 0,
        kEdit = 1,
        kHover = 2,
    };
    enum MenuItem
    {
        kShowTips = 1,
        kEditTips = 2,
        kRemoveAll = 3,
    };
    static constexpr const char* kConfirmation =
        "Are you sure you want to remove all Sound Design Tips from this preset?";

    HighlightMenu(const std::string& inName, const ToggleAttribute& inToggle,
                  DeclarativeUI::IViewControllerGenerator* inGenerator,
                  const DeclarativeUI::ParametersAttributes& inRecord, const std::string& inWatchedName);
    ~HighlightMenu() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    static const std::vector<std::string>& RoleNames();

    void ShowMenu();
    void UpdateViewFromModel(int /*inParamId*/) override {}
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    DeclarativeUI::SmartComponent* GetWatchedButton() const { return mWatchedButton; }

private:
    float RoleValue(ParamIndex inIndex);
    void SetRole(ParamIndex inIndex, float inValue);
    void AskRemoveAll();

    std::string mWatchedButtonName;
    DeclarativeUI::SmartComponent* mWatchedButton = nullptr;
    DeclarativeUI::SignalOf<void()> mRemoveAllSignal;
    DeclarativeUI::MessagePopup* mConfirmationPopup = nullptr;
};

void RegisterHighlightMenuWidget();

} // namespace Vorlake::JuceVorlakeLib
