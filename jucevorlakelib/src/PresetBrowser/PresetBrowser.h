// The preset browser view. Only its tab switch is here: the panes of the
// result view (result list, search bar, filter buttons) are put away on the
// home tab and on the sound-banks tab and shown on every other tab.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetManager;

class PresetBrowser : public DeclarativeUI::SmartComponent
{
public:
    // The manager tells whether the sound-design mode (and its artists filter) is on.
    PresetBrowser(const std::string& inTitle, IPresetManager* inManager);

    // Finds the panes by name among the descendants.
    void UpdateAfterChildrenLoading() override;

    // The slot "HandleTabSwitch": inIndex is the tab that became current.
    void HandleTabSwitch(int inIndex);

    bool HasHomePageButton() const { return mHasHomePageButton; }

    // What the browser controller asks of the view. The result list view is
    // not built yet: the rows and the selection are kept here, minimal.
    // The display rows (preset names) from the controller's current results.
    void RebuildResultRows();
    // Selects the preset manager's current row; std::runtime_error "The preset
    // Browser Controller hasn't been created yet" without a browser controller.
    void SelectCurrentPresetRow();
    // One row, or none with -1.
    void SetSelectedRow(int inRow, bool inUpdateCount);
    void OnResultSelectionChanged();
    void ClearSearchAndChips();
    void SetSearchClearState(bool inClear);
    // The result list takes the keyboard focus when it is on screen.
    void FocusResultList();
    bool IsHomePageActive() const { return mHasHomePageButton && mCurrentTab == 0; }
    int GetSelectedRowCount() const { return static_cast<int>(mSelectedRows.size()); }
    const std::vector<int>& GetSelectedRows() const { return mSelectedRows; }
    const std::vector<std::string>& GetResultRows() const { return mResultRows; }
    // Emitted with the selected row after every selection change.
    DeclarativeUI::SignalOf<void(int)> mSelectionSignal;
    bool HasSoundBanksButton() const { return mHasSoundBanksButton; }

private:
    void ShowResultPanes(bool inShow);

    IPresetManager* mPresetManager;
    DeclarativeUI::SmartComponent* mResultList = nullptr;
    DeclarativeUI::SmartComponent* mSearchBar = nullptr;
    // Null entries stand for buttons the GUI does not have.
    std::vector<DeclarativeUI::SmartComponent*> mFilterButtons;
    bool mHasHomePageButton = false;
    bool mHasSoundBanksButton = false;
    int mCurrentTab = 0;
    std::vector<int> mSelectedRows;
    std::vector<std::string> mResultRows;
};

} // namespace Vorlake::JuceVorlakeLib
