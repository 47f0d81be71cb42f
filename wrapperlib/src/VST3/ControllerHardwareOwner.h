// The plug-in controller's side of the hardware display manager: its
// internal parameters, the current controller definition, the loaded preset,
// the undo history, and the preset browser controller's hardware browsing,
// its playlist and its liked presets.
#pragma once

#include "Midi/IOutputHWOwner.h"

namespace Vorlake::WrapperLib
{

class BaseController;
class PresetBrowserController;

// Answers the hardware display manager and the hardware browser from one object, so both
// interfaces share the same controller reference. The keyboard's list methods hold no lists
// themselves: each call asks the preset browser controller again through Browser(), so a result
// reflects the filters and playlists at that moment. The only state kept here is the hint text,
// the pending category name and the category flag.
class ControllerHardwareOwner final : public IOutputHWOwner, public IHardwareBrowser
{
public:
    // Keeps a reference, so the controller has to outlive this object.
    explicit ControllerHardwareOwner(BaseController& ioController) : mController(ioController) {}

    // -- IOutputHWOwner -------------------------------------------------------------------------
    BaseParameter* FindHardwareParam(const std::string& inName) override;
    BaseParameter* FindSlotHardwareParam(std::uint32_t inSlot, const std::string& inName) override;
    void SetHardwareParam(std::uint32_t inParamId, const ParamValue& inValue) override;
    std::size_t GetHardwareParamDataSize(std::uint32_t inParamId) const override;
    float GetParamNormalized(std::uint32_t inParamId) const override;
    std::string GetControllerName() const override;
    std::uint32_t GetControllerFlags() const override;
    IMidiOutputPort* GetControllerPort() override;
    bool HasConnectedPort() const override;
    bool IsStandaloneWrapper() const override;
    bool CanUndo() const override;
    std::filesystem::path FindControllerResource(const std::string& inRelative) const override;
    // The address of a reference, so a caller gets a usable pointer without a null case; ownership
    // does not pass to it.
    BaseController* GetBaseController() override { return &mController; }
    bool CanRedo() const override;
    const JuceVorlakeLib::PresetData* GetLoadedPreset() const override;
    bool IsPresetModified() const override;
    bool CanSavePresetInPlace() const override;
    bool IsSaveMode() const override;
    IHardwareBrowser& GetHardwareBrowser() override;
    // Stores a copy, so the caller's string may go away afterwards. Each call replaces the
    // previous text and nobody is notified: a reader has to ask GetHintText().
    void SetParamHintText(const std::string& inText) override { mHintText = inText; }
    void ToggleFavoriteOfHighlightedPreset(bool inStopTimer) override;
    void HwBrowseFilter(int inSteps, float inValue, bool inFlag) override;
    void HwValidateFilter(bool inPressed) override;
    void HwValidatePreset(bool inPressed) override;
    void StepPartOctave(int inPart, int inSteps) override;
    void StepPartMidiChannel(int inPart, int inSteps) override;
    void StepPartRange(int inRow, int inSteps) override;
    bool SelectHardwareSlot(int inPart) override;
    HardwareTooltipParam DescribeTooltipParam(std::uint32_t inParamId, float inValue) override;
    bool IsAccessibilityActive() const override;
    void Announce(const std::string& inText) override;

    // -- IHardwareBrowser (over the preset browser controller) ------------------------------------
    bool IsPlaylistMode() override;
    // A constant, as is GetPartBeingChosen(): calls to SetEditedPart() or SetControlledPart() do
    // not change what these two report.
    int GetTargetPart() override { return 0; }
    int GetPartBeingChosen() override { return 0; }
    void SetEditedPart(int inPart) override;
    JuceVorlakeLib::PresetData MoveSelection(int inStep) override;
    JuceVorlakeLib::PresetData GetSelectedPreset() override;
    bool HasSelection() override;
    void LoadSelection() override;
    void SelectFirstResult() override;
    JuceVorlakeLib::HardwareBrowserEntry BrowseFilterBy(int inOffset, bool inFlag) override;
    JuceVorlakeLib::HardwareBrowserEntry GetCurrentFilterEntry() override;
    void ConfirmFilterChoice() override;
    bool IsBrowsingFilters() override;
    bool HasCategoryFilterActive() override;
    void MakeFilterPanelConsistent() override;
    bool SetControlledPart(int inPart) override;
    void LoadPresetIntoPart(const std::string& inPath, int inPart) override;
    std::string GetCurrentCategory() override;
    void SetCurrentCategory(const std::string& inCategory) override;
    void SetCategoryOneChosen(bool inChosen) override;
    void OpenFilterCategory(int inCategory) override;
    void SetCategoryName(const std::string& inName) override;
    void ShowBankList() override;
    std::string GetCurrentSongName() override;
    std::string GetCurrentEntryTitle() override;
    std::string GetCurrentEntryName() override;
    std::string GetHighlightedEntryName() override;
    void SelectFirstPlaylistEntry() override;
    // The full-screen keyboard's lists (ControllerHardwareOwnerLists.cpp).
    std::vector<std::string> GetHardwareFilterNames(int inMode, const std::string& inType) override;
    // Empty when the browser has no playlist controller, which a caller cannot tell from a
    // controller without playlists.
    std::vector<std::string> GetPlaylistNames() override;
    // Goes straight to the browser, without first having the filters listed as
    // GetHardwareFilterNames() does.
    void LoadFirstResult() override;
    void RefreshPresetList(bool inFlag, bool inSecondFlag) override;
    void SetCurrentPresetFavorite(bool inLiked) override;
    // Reads the number as a yes or no: 1 or 2 opens the liked page, 0 or -1 the explore page. It
    // works on the browser's view, so without a view the call has no effect and is not remembered
    // for a later one.
    void SetLikedFilter(int inLiked) override;

    // The controller's parameter hint text, as the hardware last set it.
    const std::string& GetHintText() const { return mHintText; }

private:
    // Returns a reference, so the list methods use the result with no null check. It is const yet
    // gives a mutable browser, because const covers this object and not the controller it refers
    // to.
    PresetBrowserController& Browser() const;
    void StepItem(const char* inName, int inSteps);

    BaseController& mController;
    // GetHintText() returns a reference to this string, so a caller that needs the text beyond the
    // next SetParamHintText() has to copy it.
    std::string mHintText;
    // The name the next opened filter category shows (the hardware calls
    // the characteristics "Genres"), and whether that category was chosen.
    std::string mPendingCategoryName;
    bool mCategoryOneChosen = false;
};

} // namespace Vorlake::WrapperLib
