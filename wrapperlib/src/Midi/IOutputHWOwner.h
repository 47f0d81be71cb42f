// What the hardware display manager asks of the plug-in controller that owns
// it, and of the preset browser controller behind it. The controller is the
// one implementation; tests hand the manager a fixture owner instead.
#pragma once

#include "Preset/IOutputHWManager.h"
#include "Preset/PresetData.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
class BaseParameter;
class IMidiOutputPort;
class ParamValue;

// The browsing services of the preset browser controller the hardware uses.
// Every one throws std::runtime_error "The preset Browser Controller hasn't
// been created yet" when there is no browser controller (the owner's
// GetHardwareBrowser does).
class IHardwareBrowser
{
public:
    virtual ~IHardwareBrowser() = default;
    virtual bool IsPlaylistMode() = 0;
    // The part a load goes into (0: whole presets) and the part being chosen (0: none).
    virtual int GetTargetPart() = 0;
    virtual int GetPartBeingChosen() = 0;
    virtual void SetEditedPart(int inPart) = 0;
    // Moves the selection and answers the preset now selected.
    virtual JuceVorlakeLib::PresetData MoveSelection(int inStep) = 0;
    virtual JuceVorlakeLib::PresetData GetSelectedPreset() = 0;
    virtual bool HasSelection() = 0;
    virtual void LoadSelection() = 0;
    virtual void SelectFirstResult() = 0;
    virtual JuceVorlakeLib::HardwareBrowserEntry BrowseFilterBy(int inOffset, bool inFlag) = 0;
    virtual JuceVorlakeLib::HardwareBrowserEntry GetCurrentFilterEntry() = 0;
    virtual void ConfirmFilterChoice() = 0;
    virtual bool IsBrowsingFilters() = 0;
    // A type, sub-type or bank filter is active.
    virtual bool HasCategoryFilterActive() = 0;
    virtual void MakeFilterPanelConsistent() = 0;
    virtual bool SetControlledPart(int inPart) = 0;
    // An empty path loaded into part 1 or 2 removes it.
    virtual void LoadPresetIntoPart(const std::string& inPath, int inPart) = 0;
    // Filter categories: the current one ("" none, "Root" the top).
    virtual std::string GetCurrentCategory() = 0;
    virtual void SetCurrentCategory(const std::string& inCategory) = 0;
    virtual void SetCategoryOneChosen(bool inChosen) = 0;
    virtual void OpenFilterCategory(int inCategory) = 0;
    virtual void SetCategoryName(const std::string& inName) = 0;
    virtual void ShowBankList() = 0;
    // Playlists: the current song, the current entry's first text and the
    // numbered names of the current and the highlighted entries ("" none).
    virtual std::string GetCurrentSongName() = 0;
    virtual std::string GetCurrentEntryTitle() = 0;
    virtual std::string GetCurrentEntryName() = 0;
    virtual std::string GetHighlightedEntryName() = 0;
    virtual void SelectFirstPlaylistEntry() = 0;
    // The lists of the full-screen keyboard. The entry names of a filter by
    // mode: 0 types, 1 the sub-types of inType, 2 instruments, 3
    // characteristics, 4 banks.
    virtual std::vector<std::string> GetHardwareFilterNames(int /*inMode*/, const std::string& /*inType*/)
    {
        return {};
    }
    virtual std::vector<std::string> GetPlaylistNames() { return {}; }
    // Loads the first row of the current results.
    virtual void LoadFirstResult() {}
    virtual void RefreshPresetList(bool /*inFlag*/, bool /*inSecondFlag*/) {}
    // Likes or unlikes the loaded preset (its file, the database and its id).
    virtual void SetCurrentPresetFavorite(bool /*inLiked*/) {}
    // The editor's library opens its liked presets (inLiked > 0) or goes back
    // to exploring them; nothing without an open library.
    virtual void SetLikedFilter(int /*inLiked*/) {}
};

// Name and value text of a parameter for a tooltip, resolved by the owner
// through macro mappings and descriptors.
struct HardwareTooltipParam
{
    // Nothing is shown for this parameter.
    bool mHidden = false;
    std::string mName;
    std::string mValueText;
    // Set when the engine answers the value text in "TOOLTIP_TEXT": the index
    // written into "TOOLTIP_UPDATE".
    std::optional<std::int32_t> mTooltipIndex;
    // The slot of the parameter shown (a macro's target's): its instrument's
    // engine is the one that answers.
    std::uint32_t mSlot = 0;
};

class IOutputHWOwner
{
public:
    virtual ~IOutputHWOwner() = default;

    // The internal parameter of slot 0 with that name; null when none.
    virtual BaseParameter* FindHardwareParam(const std::string& inName) = 0;
    // The parameter with that name of the instrument in a slot; null when none.
    virtual BaseParameter* FindSlotHardwareParam(std::uint32_t inSlot, const std::string& inName)
    {
        return inSlot == 0 ? FindHardwareParam(inName) : nullptr;
    }
    // Sets a parameter's value as an edit of the plug-in.
    virtual void SetHardwareParam(std::uint32_t inParamId, const ParamValue& inValue) = 0;
    // The declared data size of a data parameter (its default's size).
    virtual std::size_t GetHardwareParamDataSize(std::uint32_t inParamId) const = 0;
    virtual float GetParamNormalized(std::uint32_t inParamId) const = 0;

    // The current controller definition: its name (empty: none), flags, port.
    virtual std::string GetControllerName() const = 0;
    virtual std::uint32_t GetControllerFlags() const = 0;
    virtual IMidiOutputPort* GetControllerPort() = 0;
    virtual bool HasConnectedPort() const = 0;
    virtual bool IsStandaloneWrapper() const = 0;

    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;

    // The loaded preset; null without a preset manager.
    virtual const JuceVorlakeLib::PresetData* GetLoadedPreset() const = 0;
    virtual bool IsPresetModified() const = 0;
    virtual bool CanSavePresetInPlace() const = 0;
    virtual bool IsSaveMode() const = 0;

    virtual IHardwareBrowser& GetHardwareBrowser() = 0;

    // The controller's actions the hardware triggers.
    virtual void SetParamHintText(const std::string& inText) = 0;
    virtual void ToggleFavoriteOfHighlightedPreset(bool inStopTimer) = 0;
    virtual void HwBrowseFilter(int inSteps, float inValue, bool inFlag) = 0;
    virtual void HwValidateFilter(bool inPressed) = 0;
    virtual void HwValidatePreset(bool inPressed) = 0;
    // Steps a part's transpose octave, its MIDI channel, or range row 0..3.
    virtual void StepPartOctave(int inPart, int inSteps) = 0;
    virtual void StepPartMidiChannel(int inPart, int inSteps) = 0;
    virtual void StepPartRange(int inRow, int inSteps) = 0;
    // The macro mapping manager's hardware slot; false without one.
    virtual bool SelectHardwareSlot(int inPart) = 0;
    virtual HardwareTooltipParam DescribeTooltipParam(std::uint32_t inParamId, float inValue) = 0;
    // Whether accessibility announcements are on; posts one.
    virtual bool IsAccessibilityActive() const = 0;
    virtual void Announce(const std::string& inText) = 0;

    // A file of the "controllers" resource folder by its relative path
    // ("browser/NAME-generated.xml"); empty when there is none.
    virtual std::filesystem::path FindControllerResource(const std::string& /*inRelative*/) const { return {}; }
    // The plug-in controller behind the owner; null for a tool's own owner.
    virtual BaseController* GetBaseController() { return nullptr; }
};

} // namespace Vorlake::WrapperLib
