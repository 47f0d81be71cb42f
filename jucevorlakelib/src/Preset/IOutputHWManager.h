// What the preset browser controller, the playlists and the macro mapping
// manager may ask of the hardware controllers' display manager: presets,
// browser entries, liked states, split point and parts on the controller's
// screen. The plug-in's display manager is the one implementation.
#pragma once

#include "Preset/PresetData.h"

#include <string>

namespace Vorlake::JuceVorlakeLib
{

// An entry of the filter or browser list as the hardware shows it.
struct HardwareBrowserEntry
{
    std::string mName;
    // The filter category or the parent entry.
    std::string mGroup;
    // Shown as the third field; the group when empty.
    std::string mThird;
    bool mMarked = false;
};

class IOutputHWManager
{
public:
    virtual ~IOutputHWManager() = default;
    virtual void ShowPreset(const PresetData& inPreset, bool inEnterBrowsing, bool inIsLoaded) = 0;
    virtual void RefreshPreset(bool inEnterBrowsing) = 0;
    virtual void ShowBrowserItem(const HardwareBrowserEntry& inEntry) = 0;
    virtual void ShowSplitPoint(int inNote, bool inOn) = 0;
    virtual bool ShowLiked(bool inLiked, const std::string& inPresetName) = 0;
    virtual void RefreshPartsInfo() = 0;
    virtual void ShowEditingPartOctave(int inPart) = 0;
    virtual void ShowEditingPartMidiChannel(int inPart) = 0;
    virtual void ShowRemovePart2() = 0;
    virtual void ValidatePreset(bool inPressed) = 0;
    virtual void BrowseFilter(int inSteps, float inValue, bool inFlag) = 0;
    virtual void ValidateFilter(bool inPressed) = 0;
    virtual void OnPartSelectionChanged() = 0;
    virtual bool SetControlledSlot(int inPart) = 0;
    virtual void SetBrowsingFilters(bool inOn) = 0;
    virtual std::string GetFavoriteMark() const = 0;
    virtual void ShowAddingOrReplacingPart(int inPart) = 0;
    virtual void ResetPartSelection() = 0;
    virtual void OnResultsChanged() = 0;
    virtual void SetLikedMode(bool inOn) = 0;
    virtual bool IsPelto() const = 0;
    virtual bool IsTessik() const = 0;
    virtual bool IsOrvex() const = 0;
    virtual bool CanSelectFilteringMode() const = 0;
    virtual void RefreshHardware(bool inForce) = 0;
    virtual void RefreshFilters() = 0;
};

} // namespace Vorlake::JuceVorlakeLib
