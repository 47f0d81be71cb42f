// A parameter-bound button whose press takes effect only once the user
// confirms it in the editor's shared message popup ("Ok" / "Cancel").
#pragma once

#include "widgets/Button.h"

#include <memory>
#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class IMessagePopup;

class ConfirmationButton : public ButtonControlled
{
public:
    ConfirmationButton(const std::string& inName, bool inIsToggle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       int inParamId);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SetInfoText(const std::string& inText) { mInfoText = inText; }
    bool HasHeldPress() const { return mHeldPress.has_value(); }

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;

private:
    // Replays the held press and its release as a plain bound button would.
    bool Confirm();

    IMessagePopup* mMessagePopup = nullptr;
    std::string mInfoText;
    std::optional<juce::MouseEvent> mHeldPress;
};

} // namespace Vorlake::JuceVorlakeLib
