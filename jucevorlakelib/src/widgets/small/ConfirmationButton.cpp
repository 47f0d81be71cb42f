#include "widgets/small/ConfirmationButton.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "dialogs/IMessagePopup.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The popup type titled "Warning".
constexpr int kWarningType = 5;
} // namespace

ConfirmationButton::ConfirmationButton(const std::string& inName, bool inIsToggle,
                                       IViewControllerGenerator* inGenerator, int inParamId)
    : ButtonControlled(inName, inIsToggle, inGenerator, inParamId)
{
}

std::unique_ptr<SmartComponent> ConfirmationButton::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                           const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const ToggleAttribute t = GetToggleAttribute(inNode, shared);
    auto button = std::make_unique<ConfirmationButton>(inName, t.mIsToggle, &ioBuilder, record.mParamId);
    button->InitFromXml(inNode, inName, shared, t, record);
    // The held-back action is the press itself.
    button->mTrigOnMouseDown = true;
    // Taken as written: no constant expansion.
    button->SetInfoText(XMLUtils::GetStringAttribute("info-text", &inNode, shared.GetStyleNode(inNode), ""));
    return button;
}

void ConfirmationButton::InitAfterAllGUILoaded(SShared& ioShared)
{
    ButtonControlled::InitAfterAllGUILoaded(ioShared);
    mMessagePopup = &ioShared.GetRequiredComponentAs<IMessagePopup>("MessagePopup", "", "");
}

void ConfirmationButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive() || mMessagePopup == nullptr)
        return;
    mHeldPress.reset();
    mHeldPress.emplace(inEvent);
    IMessagePopup& popup = *mMessagePopup;
    popup.SetType(kWarningType);
    if (auto* own = dynamic_cast<MessagePopup*>(&popup))
        own->SetMessageText(mInfoText);
    else
    {
        if (SmartComponent* message = popup.GetMessagePart())
        {
            message->SetText(mInfoText);
            message->setVisible(!mInfoText.empty());
        }
        popup.SetMessageText(mInfoText);
    }
    popup.SetButtonSlot(
        0, "Ok", [this](SmartComponent*) { return Confirm(); }, true);
    popup.SetButtonSlot(
        1, "Cancel", [](SmartComponent*) { return true; }, true);
    popup.GetComponent().OpenComponent();
}

bool ConfirmationButton::Confirm()
{
    if (!mHeldPress)
        return true;
    const juce::MouseEvent press = *mHeldPress;
    mHeldPress.reset();
    ButtonControlled::mouseDown(press);
    ButtonControlled::mouseUp(press);
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
