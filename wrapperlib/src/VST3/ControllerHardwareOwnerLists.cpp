// The lists the full-screen keyboard shows, from the preset browser
// controller's filters and playlists.
#include "VST3/ControllerHardwareOwner.h"

#include "PresetBrowser/PresetBrowser.h"
#include "VST3/BaseController.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{
namespace
{

namespace SF = JuceVorlakeLib::SearchFilters;

std::vector<std::string> NamesOf(JuceVorlakeLib::SmartFilledController* inFilter)
{
    if (inFilter == nullptr)
        return {};
    std::vector<std::string> names = inFilter->GetEntries();
    // The "All" entry of a filter is no choice on the keyboard.
    if (inFilter->HasAllEntry() && !names.empty() && names.front() == "All")
        names.erase(names.begin());
    return names;
}

} // namespace

std::vector<std::string> ControllerHardwareOwner::GetHardwareFilterNames(int inMode, const std::string& inType)
{
    PresetBrowserController& browser = Browser();
    // The filters list their entries once the preset list was first
    // populated; a keyboard that asks before then has them listed now.
    if (browser.GetFilterTypesController().GetEntries().empty())
        browser.UpdateSmartFilledControllers(false, true);
    switch (inMode)
    {
        case 0:
            return NamesOf(browser.GetFilterController(SF::FilterTypes));
        case 1:
        {
            const auto* subtypes =
                dynamic_cast<const JuceVorlakeLib::FilterSubtypesController*>(&browser.GetFilterSubtypesController());
            return subtypes != nullptr ? subtypes->GetSubtypesOfType(inType) : std::vector<std::string>();
        }
        case 2:
            return NamesOf(browser.GetFilterController(SF::FilterInstruments));
        case 3:
            return NamesOf(browser.GetFilterController(SF::FilterCharacteristics));
        case 4:
            return NamesOf(browser.GetFilterController(SF::FilterBanks));
        default:
            return {};
    }
}

std::vector<std::string> ControllerHardwareOwner::GetPlaylistNames()
{
    const JuceVorlakeLib::PlaylistController* playlists = Browser().GetPlaylistController();
    return playlists != nullptr ? playlists->GetPlaylistNames() : std::vector<std::string>();
}

void ControllerHardwareOwner::LoadFirstResult()
{
    Browser().LoadFirstResult();
}

void ControllerHardwareOwner::RefreshPresetList(bool inFlag, bool inSecondFlag)
{
    Browser().RefreshPresetList(inFlag, inSecondFlag);
}

void ControllerHardwareOwner::SetCurrentPresetFavorite(bool inLiked)
{
    Browser().SetCurrentPresetFavorite(inLiked);
}

void ControllerHardwareOwner::SetLikedFilter(int inLiked)
{
    JuceVorlakeLib::PresetBrowser* view = Browser().GetBrowser();
    if (view == nullptr)
        return;
    if (inLiked > 0)
        view->OpenLikedPage();
    else
        view->OpenExplorePage();
}

} // namespace Vorlake::WrapperLib
