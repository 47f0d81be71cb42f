/*
 * Turns button presses of the popups into calls on the callbacks and interfaces handed in, keeping
 * no state of its own. The boolean results are the popup's answer to the press, not a report that
 * the work behind it succeeded. A refused bank rename goes through ShowMessagePopup, which fills
 * the popup in completely before OpenMessagePopup puts it on screen.
 */
#include "DeclarativeUI/Builder/PopupRoutines.h"

#include "DeclarativeUI/Builder/BuilderBases.h"

#include <locale>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
// Narrows a half-open range from both ends: "  a b " gives first 2 and last 5, so "a b" with its
// inner space kept. Text of white space alone ends with first equal to last and gives an empty
// string.
std::string Trimmed(const std::string& inText)
{
    // The classic locale keeps the result independent of the global locale, which a host may
    // change.
    const std::locale& classic = std::locale::classic();
    std::size_t first = 0;
    std::size_t last = inText.size();
    while (first < last && std::isspace(inText[first], classic))
        ++first;
    while (last > first && std::isspace(inText[last - 1], classic))
        --last;
    return inText.substr(first, last - first);
}
} // namespace

bool OnProgressPopupCancel(IProgressPopup& ioPopup)
{
    // Marked before the callback runs, so that a callback looking at the popup already finds it
    // cancelled.
    ioPopup.SetCancelled(true);
    if (const std::function<void()> cancel = ioPopup.GetCancelCallback())
        cancel();
    ioPopup.ClosePopup();
    return true;
}

bool OnTextInputPopupOk(const std::string& inText, const std::function<bool(const std::string&)>& inValidation)
{
    if (!inValidation)
        return true;
    return inValidation(Trimmed(inText));
}

bool OnTextInputRequestCancel(const std::function<void()>& inCancel)
{
    if (inCancel)
        inCancel();
    return true;
}

bool OnComboBoxPopupOk(const std::string& inCurrentText, const std::string& inDefaultText,
                       const std::function<void(const std::string&)>& inCompletion)
{
    // Only a truly empty text takes the default: a single space is passed on as it is.
    if (inCompletion)
        inCompletion(inCurrentText.empty() ? inDefaultText : inCurrentText);
    return true;
}

void ShowMessagePopup(MessagePopup& ioPopup, const std::string& inTitle, const std::string& inText)
{
    ioPopup.SetType(MessagePopup::kInformationKind);
    ioPopup.SetTitleText(inTitle);
    ioPopup.SetMessageText(inText);
    ioPopup.SetButton(
        0, "Ok", [] { return true; }, true);
    OpenMessagePopup(ioPopup);
}

void OpenMessagePopup(MessagePopup& ioPopup)
{
    // The top-level open: the panel over the parent, the focus owner given
    // back on close, the placement. A popup made in code that has no parent
    // yet has none of these: it is simply shown.
    if (ioPopup.GetParentSmartComponent() != nullptr)
        ioPopup.OpenComponent();
    else
        ioPopup.Open();
}

bool RenameBank(IBankRenameController* ioController, MessagePopup* ioRefusalPopup, const std::string& inCurrentName,
                const std::string& inEnteredName)
{
    if (ioController == nullptr)
        return false;
    const std::string presetValue = ioController->GetCurrentPresetValue();
    // Both descriptions carry the same preset value, so they differ in the bank name alone.
    const IBankRenameController::SaveDescription destination{inEnteredName, presetValue};
    const IBankRenameController::SaveDescription source{inCurrentName, presetValue};
    std::string refusal;
    // Without a refusal popup the reason is dropped, and the result is still true.
    if (ioController->ValidateSaveDestination(destination, source, refusal))
        ioController->RenameBank(inCurrentName, inEnteredName);
    else if (ioRefusalPopup != nullptr)
        ShowMessagePopup(*ioRefusalPopup, "Operation canceled", refusal);
    return true;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
