// The reduced preset toolbar's filter menu and its delete of the current preset.
#include "PresetBrowser/SimpleBrowserToolbarPreset.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kDeleteKind = 1;

// A missing filter and a filter with no selection both give an empty string, so callers need no
// null check.
std::string FirstSelected(SmartFilledController* inFilter)
{
    if (inFilter == nullptr)
        return {};
    const std::vector<std::string> names = inFilter->GetSelectedNames();
    return names.empty() ? std::string() : names.front();
}

void SelectOnly(SmartFilledController* inFilter, const std::string& inName)
{
    // An empty name becomes an empty list, which clears the selection, rather than a list holding
    // one empty name.
    if (inFilter != nullptr)
        inFilter->SetSelectedNames(inName.empty() ? std::vector<std::string>() : std::vector<std::string>{inName},
                                   false);
}
} // namespace

SimpleBrowserToolbarPreset::~SimpleBrowserToolbarPreset() = default;

std::unique_ptr<SmartComponent> SimpleBrowserToolbarPreset::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inName)
{
    // The full toolbar's Create does the work and calls back this lambda to make the object, so
    // the element yields this class instead of the base one.
    return BrowserToolbarPreset::Create(ioBuilder, inNode, inName,
                                        [](const std::string& inTitle, IPresetManager* inManager, bool inStandalone,
                                           int inViewKind, int inSlot) -> std::unique_ptr<BrowserToolbarPreset> {
                                            return std::make_unique<SimpleBrowserToolbarPreset>(
                                                inTitle, inManager, inStandalone, inViewKind, inSlot);
                                        });
}

// Builds the menu from the current banks and types, waits for the choice, then turns it into
// filter selections. Bank and type exclude each other here: choosing one clears the other.
void SimpleBrowserToolbarPreset::OnPresetNameClicked()
{
    PresetBrowserController& controller = Controller();
    SmartFilledController* banksFilter = controller.GetFilterController(SearchFilters::FilterBanks);
    SmartFilledController* typesFilter = controller.GetFilterController(SearchFilters::FilterTypes);

    const std::vector<std::string> banks =
        controller.GetPackNamesOfPresets(2, PresetBrowserController::kAnyMode, kInstrumentId);
    const std::string selectedBank = FirstSelected(banksFilter);
    juce::PopupMenu banksMenu;
    // Item numbers run on from "ALL" through the banks and then the types. With three banks, the
    // banks get 2, 3 and 4, and firstType is 5.
    int id = kAllItem + 1;
    // A bank is ticked only if this menu set the bank filter last and that bank is still the
    // selected one.
    for (const std::string& bank : banks)
        banksMenu.addItem(id++, juce::String::fromUTF8(bank.c_str()), true,
                          mMenuFilterMode == kBankMode && bank == selectedBank);
    // Must be taken after the bank loop and before the type loop, as it is the border used to
    // decode the choice.
    const int firstType = id;
    const std::vector<std::string> types =
        controller.GetTypeNames(PresetBrowserController::kAnyMode, "", 2, kInstrumentId);
    const std::string selectedType = FirstSelected(typesFilter);
    juce::PopupMenu typesMenu;
    for (const std::string& type : types)
        typesMenu.addItem(id++, juce::String::fromUTF8(type.c_str()), true,
                          mMenuFilterMode == kTypeMode && type == selectedType);

    juce::PopupMenu menu;
    // With neither banks nor types to offer, "ALL" is ticked whatever the mode says.
    menu.addItem(kAllItem, "ALL", true, mMenuFilterMode == kAllMode || (banks.empty() && types.empty()));
    menu.addSeparator();
    menu.addSubMenu("Banks", banksMenu);
    menu.addSubMenu("Types", typesMenu);
    if (mInlineDelete)
    {
        // The negative number keeps this item apart from the bank and type numbers, which only
        // count upwards.
        menu.addItem(kDeleteItem, "Delete current");
        menu.addSeparator();
    }

    juce::PopupMenu::Options options;
    if (mPresetButton != nullptr)
    {
        // The button looks pressed while the menu is open and is released as soon as the call
        // returns, before the choice is examined.
        mPresetButton->SetToggleState(true);
        options = options.withTargetComponent(mPresetButton).withMinimumWidth(mPresetButton->getWidth());
    }
    const int chosen = JuceVorlakeLib::ShowPopupMenu(menu, options);
    if (mPresetButton != nullptr)
        mPresetButton->SetToggleState(false);

    // JUCE returns 0 when a menu is dismissed without a choice; the filters and the mode then stay
    // as they were.
    if (chosen == 0)
        return;
    if (chosen < 0)
    {
        ConfirmDeleteCurrent();
        return;
    }
    if (chosen == kAllItem)
    {
        SelectOnly(banksFilter, "");
        SelectOnly(typesFilter, "");
        mMenuFilterMode = kAllMode;
    }
    else if (chosen < firstType)
    {
        // Undoes the numbering: a choice of 3 gives index 3 - 1 - 1 = 1, the second bank.
        SelectOnly(banksFilter, banks[static_cast<std::size_t>(chosen - kAllItem - 1)]);
        SelectOnly(typesFilter, "");
        mMenuFilterMode = kBankMode;
    }
    else if (chosen - firstType < static_cast<int>(types.size()))
    {
        SelectOnly(banksFilter, "");
        SelectOnly(typesFilter, types[static_cast<std::size_t>(chosen - firstType)]);
        mMenuFilterMode = kTypeMode;
    }
    else
        return;
    // Reached only after a filter choice, once both filters are set, so the list is refreshed once
    // for the final state.
    controller.RefreshPresetList(true, true);
}

void SimpleBrowserToolbarPreset::ConfirmDeleteCurrent()
{
    Controller();
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    // The id is taken once here, and the text and the callback both use this copy, so the question
    // and the deletion concern the same preset.
    const PresetDataId preset = GetCurrentMemberId();
    popup->SetType(kDeleteKind);
    // Without a preset manager the mode counts as off, so a factory preset is refused.
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    if (preset.mFactory && !soundDesign)
    {
        popup->SetMessageText("You are not allowed to delete the selected preset");
        popup->SetButton(
            0, "Ok", [] { return true; }, true);
        popup->OpenComponent();
        return;
    }
    popup->SetMessageText("Are you sure you want to delete preset " + preset.mName + "?");
    popup->SetButton(
        0, "Ok", [this, preset] { return DeletePresetConfirmed(preset); }, true);
    popup->SetButton(
        1, "Cancel", [] { return true; }, true);
    popup->OpenComponent();
}

// Returns true on every path, including those where nothing was deleted. The path is looked up
// first, because the key for the deletion is derived from it.
bool SimpleBrowserToolbarPreset::DeletePresetConfirmed(const PresetDataId& inPreset)
{
    PresetBrowserController& controller = Controller();
    PresetBrowserModel* model = controller.GetUsableModel();
    if (model == nullptr)
        return true;
    // The mode may have changed while the popup was open.
    if (inPreset.mFactory && (mPresetManager == nullptr || !mPresetManager->IsSoundDesignMode()))
        return true;
    const std::string path = model->GetPresetFilePath(inPreset, true);
    if (path.empty())
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "no file for preset ", inPreset.GetDebugDescription());
        return true;
    }
    controller.DeletePreset(model->GetPresetKeyFromFilePath(path), path);
    // The refresh comes after the deletion, so the list is rebuilt without the removed preset.
    controller.RefreshPresetList(true, true);
    return true;
}

void RegisterSimpleBrowserToolbarPresetWidget()
{
    // The element name is known to the builder only after this has run, so call it before loading
    // a layout that uses the tag.
    UIBuilder::RegisterWidgetCreator(
        "simple_browser_toolbar_preset",
        [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return SimpleBrowserToolbarPreset::Create(ioBuilder, inNode, inTitle);
        });
}

} // namespace Vorlake::JuceVorlakeLib
