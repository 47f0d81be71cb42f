// The button callbacks of the message popups, the refusal message, the bank
// rename that reports a refusal through it, and the small interfaces of the
// popup and browser classes they act on (those classes implement them).
#pragma once

#include <functional>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class MessagePopup;

// A popup showing progress with a "Cancel" button.
class IProgressPopup
{
public:
    virtual ~IProgressPopup() = default;
    virtual void SetCancelled(bool inCancelled) = 0;
    // Empty when nobody waits for the cancel.
    virtual std::function<void()> GetCancelCallback() const = 0;
    virtual void ClosePopup() = 0;
};

// "Cancel" of a progress popup: the popup is marked cancelled, its cancel
// callback runs and it closes. Accepts.
bool OnProgressPopupCancel(IProgressPopup& ioPopup);
// "Ok" of a text input popup: the text without its surrounding white space
// goes to the validation callback, whose answer is the result; without a
// callback the popup accepts.
bool OnTextInputPopupOk(const std::string& inText, const std::function<bool(const std::string&)>& inValidation);
// "Cancel" of a text input popup opened for a request. Accepts.
bool OnTextInputRequestCancel(const std::function<void()>& inCancel);
// "Ok" of a combo-box popup: the current text, or the default text when the
// box is empty, goes to the completion callback. Accepts.
bool OnComboBoxPopupOk(const std::string& inCurrentText, const std::string& inDefaultText,
                       const std::function<void(const std::string&)>& inCompletion);

// Opens a message popup that is set up: over its blocking panel, placed and
// focused when it sits in the editor; a popup made in code without a parent
// is only shown.
void OpenMessagePopup(MessagePopup& ioPopup);

// Shows a refused operation in the popup: information type, the title, the
// message (its area hidden when empty) and a single "Ok" button that closes it.
void ShowMessagePopup(MessagePopup& ioPopup, const std::string& inTitle, const std::string& inText);

// What a bank rename needs of the preset browser controller.
class IBankRenameController
{
public:
    struct SaveDescription
    {
        std::string mBankName;
        // The further value copied from the controller's current preset.
        std::string mCurrentPresetValue;
    };
    virtual ~IBankRenameController() = default;
    virtual std::string GetCurrentPresetValue() const = 0;
    // Whether the change is allowed; outRefusal explains a refusal.
    virtual bool ValidateSaveDestination(const SaveDescription& inDestination, const SaveDescription& inSource,
                                         std::string& outRefusal) = 0;
    virtual void RenameBank(const std::string& inFrom, const std::string& inTo) = 0;
};

// The validation callback of the rename popup of a bank list item: renames
// through the controller when it allows it, else shows "Operation canceled"
// with its reason in inRefusalPopup. The text input popup accepts in every
// case (true); false only without a controller.
bool RenameBank(IBankRenameController* ioController, MessagePopup* ioRefusalPopup, const std::string& inCurrentName,
                const std::string& inEnteredName);

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
