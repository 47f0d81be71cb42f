/*
 * Looks up an editor's shared popups by title and keeps the pointers, so Init has to run once the
 * builder holds them; until then ShowTextInPopup does nothing.
 */
#include "dialogs/PopupsHelper.h"

#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "dialogs/XmlPopups.h"

namespace Vorlake::JuceVorlakeLib
{

void PopupsHelper::Init(const DeclarativeUI::UIBuilder& inBuilder)
{
    mMessagePopup = dynamic_cast<DeclarativeUI::MessagePopup*>(inBuilder.FindComponent("MessagePopup"));
    mTextInputPopup = dynamic_cast<TextInputPopup*>(inBuilder.FindComponent("TextInputPopup"));
    // Nothing is put between the two: the prefix "Main" looks for "MainProgressBarPopup".
    mProgressBarPopup = dynamic_cast<ProgressBarPopup*>(inBuilder.FindComponent(mPrefix + "ProgressBarPopup"));
}

void PopupsHelper::ShowTextInPopup(const std::string& inTitle, const std::string& inText)
{
    if (mMessagePopup != nullptr)
        DeclarativeUI::ShowMessagePopup(*mMessagePopup, inTitle, inText);
}

} // namespace Vorlake::JuceVorlakeLib
