// Finds the shared popups of an editor by their registered titles and shows
// a titled message with one call.
#pragma once

#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
class UIBuilder;
} // namespace DeclarativeUI
class TextInputPopup;
class ProgressBarPopup;

class PopupsHelper
{
public:
    // inPrefix starts the title of the progress popup (prefix + "ProgressBarPopup").
    explicit PopupsHelper(std::string inPrefix = {}) : mPrefix(std::move(inPrefix)) {}

    // "MessagePopup", "TextInputPopup" and prefix + "ProgressBarPopup"; a
    // missing or differently typed one stays null.
    void Init(const DeclarativeUI::UIBuilder& inBuilder);
    // An information popup with that title, the text (none when empty) and
    // one closing "Ok"; nothing without a message popup.
    void ShowTextInPopup(const std::string& inTitle, const std::string& inText);

    DeclarativeUI::MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    TextInputPopup* GetTextInputPopup() const { return mTextInputPopup; }
    ProgressBarPopup* GetProgressBarPopup() const { return mProgressBarPopup; }

private:
    std::string mPrefix;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;
    ProgressBarPopup* mProgressBarPopup = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib
