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
};

} // namespace Vorlake::JuceVorlakeLib
