// The "Copy To Bank" part of the preset list's context menu (every user bank
// and "+ New Bank", named through the text input popup) and the file pattern
// of the preset file choosers.
#include "PresetBrowser/PresetBrowserController.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "NameValidator.h"
#include "Preset/PresetLocations.h"
#include "basictools/Log.h"
#include "dialogs/XmlPopups.h"
#include "widgets/TextBox.h"

#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// Builds the submenu that copies the given presets into a user bank, and the wildcard text that
// file choosers filter by. Choosing a listed bank copies at once. Choosing the new bank item sets
// up the shared text popup, whose validation callback runs CheckNewBankName: it checks the name,
// creates the bank and then copies the same paths. The callbacks run after GetCopyToBankMenu has
// returned, so they hold copies of the paths, while the controller and both popups must still
// exist by then.
constexpr const char* kNewBankItem = "+ New Bank";
constexpr const char* kNewBankTitle = "New bank";
constexpr int kNewBankMaxLength = 256;
// The icon font's "new folder" glyph, U+EA12, in UTF-8.
constexpr const char* kNewBankGlyph = "\xee\xa8\x92";
} // namespace

PresetBrowserController::PresetMenuSection
PresetBrowserController::GetPresetMenuSection(const std::vector<std::string>& /*inPaths*/,
                                              TextInputPopup* /*inTextInput*/,
                                              DeclarativeUI::MessagePopup* /*inMessage*/)
{
    // The arguments are not used: this section has no submenus, unlike the one GetCopyToBankMenu
    // returns.
    return {};
}

PresetBrowserController::PresetMenuSection
PresetBrowserController::GetCopyToBankMenu(const std::vector<std::string>& inPaths, TextInputPopup* inTextInput,
                                           DeclarativeUI::MessagePopup* inMessage)
{
    std::vector<std::string> banks;
    // Without a database the list stays empty and the submenu offers the new bank item alone.
    if (Database* database = GetFilterDatabase())
        database->query("SELECT name FROM Packs WHERE factory = 0", {}, [&banks](int inCount, char** inValues, char**) {
            for (int i = 0; i < inCount; ++i)
                if (inValues[i] != nullptr)
                    banks.emplace_back(inValues[i]);
        });
    juce::PopupMenu menu;
    for (const std::string& bank : banks)
        menu.addItem(juce::String::fromUTF8(bank.c_str()), true, false,
                     [this, bank, inPaths] { CopyPresetsToPack(bank, inPaths); });
    // The popup is tested when the item is chosen, not here, so the item is shown and enabled even
    // without a popup; choosing it then does nothing.
    menu.addItem(kNewBankItem, true, false, [this, inPaths, inTextInput, inMessage] {
        if (inTextInput == nullptr)
            return;
        if (auto* title = inTextInput->GetTitlePart())
            title->SetText(kNewBankTitle);
        if (auto* icon = inTextInput->GetTitleIconPart())
            icon->SetText(kNewBankGlyph);
        if (TextBox* entry = inTextInput->GetTextEntry())
        {
            entry->SetText(kNewBankTitle);
            entry->SetInputFilter(kNewBankMaxLength, kFileNameCharacters);
        }
        // Set before the popup opens, and again at each opening, because the callback carries the
        // paths of this menu.
        inTextInput->mOnValidate = [this, inPaths, inMessage](const std::string& inName) {
            return CheckNewBankName(inName, inPaths, inMessage);
        };
        // The popup is shared, so a cancel handler left by an earlier use must not run for this
        // one.
        if (inTextInput->mOnCancel)
            inTextInput->mOnCancel = {};
        inTextInput->OpenComponent();
    });
    PresetMenuSection section;
    section.mSubMenus.emplace("Copy To Bank", std::move(menu));
    return section;
}

bool PresetBrowserController::CheckNewBankName(const std::string& inName, const std::vector<std::string>& inPaths,
                                               DeclarativeUI::MessagePopup* inMessage)
{
    std::int32_t validity = CheckNameValidity(inName);
    // A valid name is still only one folder inside the user banks' folder.
    if (validity == 0 && !SafeJoinUnder(PresetPathFromUtf8(GetUserBanksFolder()), inName))
        validity = 6;
    if (validity != 0)
    {
        const std::string message = GetNameValidityMessage("bank", validity);
        if (inMessage != nullptr)
        {
            inMessage->SetType(DeclarativeUI::MessagePopup::kErrorType);
            inMessage->SetTitleText("Cannot create bank");
            inMessage->SetMessageText(message);
            inMessage->Open();
        }
        return false;
    }
    std::string folder;
    try
    {
        // Nothing has been written up to here, so a refused name leaves the disk as it was.
        CreatePack(inName, folder);
    }
    catch (const std::exception& error)
    {
        // A file standing where the bank folder would go: nothing is copied.
        CLog::Write("preset", kLogError, "[CopyToBank] cannot create the bank \"", inName, "\": ", error.what());
        if (inMessage != nullptr)
        {
            inMessage->SetType(DeclarativeUI::MessagePopup::kErrorType);
            inMessage->SetTitleText("Cannot create bank");
            inMessage->SetMessageText(error.what());
            inMessage->Open();
        }
        return false;
    }
    // The bank must exist before presets are copied into it, hence the order after CreatePack.
    CopyPresetsToPack(inName, inPaths);
    return true;
}

void PresetBrowserController::UpdatePresetFileWildcard()
{
    // Extensions are held without the dot. For example "abc" and "bak" give "*.abc;*.bak", "abc"
    // alone gives "*.abc", and two empty ones give an empty wildcard with no stray semicolon.
    const std::string preset = mPresetExtension.empty() ? std::string() : "*." + mPresetExtension;
    const std::string backup = mBackupExtension.empty() ? std::string() : "*." + mBackupExtension;
    mPresetFileWildcard = !preset.empty() && !backup.empty() ? preset + ";" + backup : preset + backup;
}

} // namespace Vorlake::JuceVorlakeLib
