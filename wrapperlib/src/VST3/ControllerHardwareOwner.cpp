#include "VST3/ControllerHardwareOwner.h"

#include "Macros/ParamMappingMgr.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/WorkerThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{

std::string UnitSuffix(const std::string& inUnit)
{
    if (inUnit.rfind("s-ms", 0) == 0)
        return "s";
    if (inUnit.rfind("ms-s", 0) == 0)
        return "ms";
    return inUnit;
}

} // namespace

void BaseController::LogHardwareEntryError(const char* inEntry, const char* inWhat) noexcept
{
    try
    {
        CLog::Write("controllers", kLogError, inEntry, ": ", inWhat);
    }
    catch (...)
    {
    }
}

PresetBrowserController& ControllerHardwareOwner::Browser() const
{
    PresetBrowserController* browser = mController.GetPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error(BaseController::kNoBrowserControllerError);
    return *browser;
}

// -- Parameters ----------------------------------------------------------------------------------------

BaseParameter* ControllerHardwareOwner::FindHardwareParam(const std::string& inName)
{
    return FindSlotHardwareParam(0, inName);
}

BaseParameter* ControllerHardwareOwner::FindSlotHardwareParam(std::uint32_t inSlot, const std::string& inName)
{
    const auto [id, found] = FindSlotParamIdByName(mController.GetSlotInstrumentId(inSlot), inSlot, inName);
    return found ? mController.FindParamInSlot(id) : nullptr;
}

void ControllerHardwareOwner::SetHardwareParam(std::uint32_t inParamId, const ParamValue& inValue)
{
    mController.SetParamValue(kSourceInternal, inParamId, inValue);
}

std::size_t ControllerHardwareOwner::GetHardwareParamDataSize(std::uint32_t inParamId) const
{
    const ParamValue& declared = mController.GetDescriptorOfId(inParamId).mDefaultValue;
    return declared.IsFloat() ? 0 : declared.GetSize();
}

float ControllerHardwareOwner::GetParamNormalized(std::uint32_t inParamId) const
{
    const float value = mController.GetParamValueById(inParamId);
    return value < 0.0f ? 0.0f : value;
}

void ControllerHardwareOwner::StepItem(const char* inName, int inSteps)
{
    BaseParameter* param = FindHardwareParam(inName);
    if (param == nullptr || !param->GetValue()->IsFloat())
        return;
    const std::size_t items = param->GetNbItems();
    if (items < 2)
        return;
    const int last = static_cast<int>(items) - 1;
    const int index =
        std::clamp(static_cast<int>(std::lround(param->GetValue()->GetFloat() * static_cast<float>(last))), 0, last);
    const int next = std::clamp(index + inSteps, 0, last);
    if (next != index)
        SetHardwareParam(param->GetId(), ParamValue(static_cast<float>(next) / static_cast<float>(last)));
}

void ControllerHardwareOwner::StepPartOctave(int inPart, int inSteps)
{
    if (inPart == 1 || inPart == 2)
        StepItem(inPart == 1 ? "Slot1_TransposeOctave" : "Slot2_TransposeOctave", inSteps);
}

void ControllerHardwareOwner::StepPartMidiChannel(int inPart, int inSteps)
{
    if (inPart == 1 || inPart == 2)
        StepItem(inPart == 1 ? "Slot1_MidiChannel" : "Slot2_MidiChannel", inSteps);
}

void ControllerHardwareOwner::StepPartRange(int inRow, int inSteps)
{
    static const char* const kRows[4] = {"Slot1_LowNote", "Slot1_HighNote", "Slot2_LowNote", "Slot2_HighNote"};
    if (inRow >= 0 && inRow < 4)
        StepItem(kRows[inRow], inSteps);
}

// -- Controller definition, history, preset --------------------------------------------------------------

std::string ControllerHardwareOwner::GetControllerName() const
{
    const OutputMidiManager* midi = mController.GetOutputMidiManager();
    return midi != nullptr ? midi->GetCurrentControllerName() : std::string();
}

std::uint32_t ControllerHardwareOwner::GetControllerFlags() const
{
    const OutputMidiManager* midi = mController.GetOutputMidiManager();
    if (midi == nullptr || midi->GetCurrentControllerName().empty())
        return 0;
    for (const ControllerDefinition& definition : midi->GetControllers())
        if (definition.mName == midi->GetCurrentControllerName())
            return definition.mFlags;
    return 0;
}

IMidiOutputPort* ControllerHardwareOwner::GetControllerPort()
{
    OutputMidiManager* midi = mController.GetOutputMidiManager();
    return midi != nullptr ? midi->GetOutputPort() : nullptr;
}

bool ControllerHardwareOwner::HasConnectedPort() const
{
    const OutputMidiManager* midi = mController.GetOutputMidiManager();
    return midi != nullptr && midi->GetOutputPort() != nullptr;
}

bool ControllerHardwareOwner::IsStandaloneWrapper() const
{
    return mController.IsStandaloneWrapper();
}

bool ControllerHardwareOwner::CanUndo() const
{
    const JuceVorlakeLib::IUndoSystem* undo = mController.GetUndoSystemGetter().GetUndoSystem();
    return undo != nullptr && undo->CanUndo();
}

bool ControllerHardwareOwner::CanRedo() const
{
    const JuceVorlakeLib::IUndoSystem* undo = mController.GetUndoSystemGetter().GetUndoSystem();
    return undo != nullptr && undo->CanRedo();
}

const JuceVorlakeLib::PresetData* ControllerHardwareOwner::GetLoadedPreset() const
{
    const PresetManager* presets = mController.GetPresetManager();
    return presets != nullptr ? &presets->GetCurrentPreset() : nullptr;
}

bool ControllerHardwareOwner::IsPresetModified() const
{
    const PresetManager* presets = mController.GetPresetManager();
    return presets != nullptr && presets->IsModified();
}

bool ControllerHardwareOwner::CanSavePresetInPlace() const
{
    const PresetManager* presets = mController.GetPresetManager();
    return presets != nullptr && !presets->GetCurrentPreset().mId.mFactory;
}

// -- Actions -------------------------------------------------------------------------------------------

bool ControllerHardwareOwner::IsPlaylistMode()
{
    const PresetBrowserController* browser = mController.GetPresetBrowserController();
    return browser != nullptr && browser->IsPlaylistMode();
}

IHardwareBrowser& ControllerHardwareOwner::GetHardwareBrowser()
{
    Browser();
    return *this;
}

bool ControllerHardwareOwner::IsSaveMode() const
{
    const JuceVorlakeLib::BrowserToolbarPreset* toolbar = Browser().GetToolbar();
    return toolbar != nullptr && toolbar->IsSavePopupVisible();
}

void ControllerHardwareOwner::ToggleFavoriteOfHighlightedPreset(bool /*inStopTimer*/)
{
    PresetBrowserController& browser = Browser();
    OutputHWManager* hardware = mController.GetOutputHWManager();
    // The highlighted preset is the one the hardware browsed to (a new search
    // may have moved the browser's selection since), else the browser's
    // selection; without either the loaded preset is the one the hardware shows.
    const JuceVorlakeLib::PresetDataId highlighted = hardware != nullptr && hardware->IsShownPresetBrowsed()
                                                         ? hardware->GetShownPreset().mId
                                                         : browser.GetSelectedPresetInfo();
    std::filesystem::path path;
    if (!highlighted.mName.empty())
        browser.GetPresetFilePath(path, highlighted, true);
    JuceVorlakeLib::PresetBrowserModel* model = browser.GetUsableModel();
    const std::string key = model != nullptr && !path.empty()
                                ? model->GetPresetKeyFromFilePath(JuceVorlakeLib::PresetPathToUtf8(path))
                                : std::string();
    bool liked = false;
    std::string name;
    if (!key.empty())
    {
        // The database has the flag as it is now; the hardware's copy of a
        // browsed preset keeps the flag it was shown with.
        const JuceVorlakeLib::PresetDataId stored = browser.GetPresetInfoByPath(JuceVorlakeLib::PresetPathToUtf8(path));
        liked = !(stored.mName.empty() ? highlighted.mFavorite : stored.mFavorite);
        name = highlighted.mName;
        // Only a like of the loaded preset itself changes the loaded
        // preset's flag (and the hardware's and the toolbar's heart).
        const PresetManager* presets = mController.GetPresetManager();
        std::filesystem::path loadedPath;
        if (presets != nullptr)
            browser.GetPresetFilePath(loadedPath, presets->GetCurrentPreset().mId, true);
        browser.SetFavorite(key, liked, !loadedPath.empty() && loadedPath == path, -1, true);
    }
    else
    {
        const PresetManager* presets = mController.GetPresetManager();
        if (presets == nullptr)
            return;
        const JuceVorlakeLib::PresetData& current = presets->GetCurrentPreset();
        liked = !current.mId.mFavorite;
        name = current.mId.mName;
        browser.SetCurrentPresetFavorite(liked);
    }
    if (hardware != nullptr)
        hardware->ShowLiked(liked, name);
}

// The hardware manager's filter steps and validation are the controller's
// own actions: during a population they wait for it, queued in their order,
// and the entry reached reaches the screen (SendBrowseDisplay) when they run.
void ControllerHardwareOwner::HwBrowseFilter(int inSteps, float /*inValue*/, bool inFlag)
{
    // The value is left out: one screen tree hands the whole turn as the
    // value beside its steps, which taken as the fraction of a step would
    // move the filter twice per message.
    mController.HwBrowseFilter(inSteps, inFlag);
}

void ControllerHardwareOwner::HwValidateFilter(bool inPressed)
{
    mController.HwValidateFilter(inPressed);
}

void ControllerHardwareOwner::HwValidatePreset(bool inPressed)
{
    // The controller's own validation: the release loads the highlighted
    // preset, or takes the hardware back to the part that already plays it.
    mController.HwValidatePreset(inPressed);
}

bool ControllerHardwareOwner::SelectHardwareSlot(int inPart)
{
    mController.GetParamMappingMgr().SelectHardwareSlot(inPart, inPart);
    return true;
}

HardwareTooltipParam ControllerHardwareOwner::DescribeTooltipParam(std::uint32_t inParamId, float inValue)
{
    HardwareTooltipParam out;
    std::uint32_t paramId = inParamId;
    float value = inValue;
    std::string mappedName;
    if (mController.GetDescriptorOfId(inParamId).IsMappingDescriptor())
    {
        // A macro or a knob shows the name its mapping gives it (a macro's
        // user name) and the value of the parameter it drives.
        const ParamMappingMgr& mappings = mController.GetParamMappingMgr();
        std::int32_t target = -1;
        if (!mappings.GetMappingTarget(static_cast<std::int32_t>(inParamId), target, 0) || target < 0)
        {
            out.mName = "Unassigned";
            out.mValueText = std::to_string(static_cast<int>(inValue * 127.0f));
            return out;
        }
        mappedName = mappings.GetMappedParamDisplayName(static_cast<std::int32_t>(inParamId), false);
        paramId = static_cast<std::uint32_t>(target);
        value = GetParamNormalized(paramId);
    }
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(paramId);
    out.mSlot = ParamId(paramId).Slot();
    if (out.mSlot == 0 && (descriptor.mFlags & kParamSavedInState) == 0)
    {
        out.mHidden = true;
        return out;
    }
    out.mName = !mappedName.empty()               ? mappedName
                : descriptor.mDisplayName.empty() ? descriptor.mName
                                                  : descriptor.mDisplayName;
    const BaseParameter* param = mController.FindParamInSlot(paramId);
    const std::size_t items = param != nullptr ? param->GetNbItems() : 0;
    if (items > 0)
    {
        out.mValueText = param->GetItemList().mNames[ItemOfNormalised(items, value)];
        return out;
    }
    // (No descriptor carries a tooltip index, the description declares none:
    // the engine is never asked for the text, mTooltipIndex stays unset.)
    // The hardware shows the value with the decimals of the parameter's
    // precision, as the editor does, not the host's text.
    out.mValueText = FormatParamValue(descriptor.mMapping.ToValue(value), descriptor.mMapping.mPrecision);
    if (!descriptor.mUnit.empty())
        out.mValueText += " " + UnitSuffix(descriptor.mUnit);
    return out;
}

bool ControllerHardwareOwner::IsAccessibilityActive() const
{
    return BaseController::IsAccessibilityOn();
}

void ControllerHardwareOwner::Announce(const std::string& inText)
{
    AccessibilityAnnounce(inText);
}

// -- Hardware browsing: the browser's navigation tree and result selection ----------------------------

// The hardware's edited part changes nothing in the browser: whole presets
// are browsed whatever part is edited.
void ControllerHardwareOwner::SetEditedPart(int /*inPart*/)
{
    Browser();
}

JuceVorlakeLib::PresetData ControllerHardwareOwner::MoveSelection(int inStep)
{
    PresetBrowserController& browser = Browser();
    browser.WaitForPopulateTask();
    return JuceVorlakeLib::PresetData(browser.SelectByStep({inStep, 0.f}));
}

JuceVorlakeLib::PresetData ControllerHardwareOwner::GetSelectedPreset()
{
    return JuceVorlakeLib::PresetData(Browser().GetSelectedPresetInfo());
}

bool ControllerHardwareOwner::HasSelection()
{
    return !Browser().GetSelectedPresetInfo().mName.empty();
}

void ControllerHardwareOwner::LoadSelection()
{
    Browser().LoadSelected();
}

void ControllerHardwareOwner::SelectFirstResult()
{
    Browser().SelectFirstResult();
}

JuceVorlakeLib::HardwareBrowserEntry ControllerHardwareOwner::BrowseFilterBy(int inOffset, bool inFlag)
{
    // The entry shown now: the one reached, or while a population runs the
    // one the step starts from (the step shows its own when it has run).
    mController.HwBrowseFilter(inOffset, inFlag);
    return GetCurrentFilterEntry();
}

JuceVorlakeLib::HardwareBrowserEntry ControllerHardwareOwner::GetCurrentFilterEntry()
{
    const auto display = Browser().GetBrowseDisplay();
    return {display.line1, display.line2, display.line3, display.isCurrent};
}

void ControllerHardwareOwner::ConfirmFilterChoice()
{
    // Synchronous, not queued for a population as the validation is: a walk
    // that reaches the presets tells the hardware to leave its browse mode,
    // and this enter comes back within that call, which the browser takes as
    // the walk's own. Run later, it would enter the leaf a second time and
    // load its first result over the player's edits.
    Browser().BrowseEnter(true);
}

bool ControllerHardwareOwner::IsBrowsingFilters()
{
    return Browser().mFilterBrowsing;
}

bool ControllerHardwareOwner::HasCategoryFilterActive()
{
    PresetBrowserController& browser = Browser();
    for (const auto category :
         {JuceVorlakeLib::SearchFilters::FilterTypes, JuceVorlakeLib::SearchFilters::FilterSubtypes,
          JuceVorlakeLib::SearchFilters::FilterBanks})
    {
        JuceVorlakeLib::SmartFilledController* filter = browser.GetFilterController(category);
        if (filter != nullptr && !filter->GetSelectedNames().empty())
            return true;
    }
    return false;
}

void ControllerHardwareOwner::MakeFilterPanelConsistent()
{
    Browser().RestoreFilterPanels();
}

bool ControllerHardwareOwner::SetControlledPart(int inPart)
{
    Browser().SelectPart(inPart);
    return true;
}

void ControllerHardwareOwner::LoadPresetIntoPart(const std::string& inPath, int inPart)
{
    // An empty path into part 1 or 2 empties that part.
    Browser().LoadPresetFromPath(false, inPart, inPath, 0);
}

std::string ControllerHardwareOwner::GetCurrentCategory()
{
    const PresetBrowserController::BrowseNode* node = Browser().GetCurrentNode();
    return node != nullptr ? node->name : std::string();
}

void ControllerHardwareOwner::SetCurrentCategory(const std::string& inCategory)
{
    PresetBrowserController& browser = Browser();
    for (const auto& child : browser.GetRootNode().children)
        if (!inCategory.empty() && child->name == inCategory)
        {
            browser.SetCurrentFilterCategory(child->kind);
            return;
        }
    // No category (or one the tree no longer has): the top of the tree.
    browser.ShowRootCategory();
}

void ControllerHardwareOwner::SetCategoryOneChosen(bool inChosen)
{
    Browser();
    mCategoryOneChosen = inChosen;
    if (!inChosen)
        mPendingCategoryName.clear();
}

void ControllerHardwareOwner::OpenFilterCategory(int inCategory)
{
    PresetBrowserController& browser = Browser();
    browser.SetCurrentFilterCategory(inCategory);
    PresetBrowserController::BrowseNode* node = browser.GetCurrentNode();
    if (mCategoryOneChosen && !mPendingCategoryName.empty() && node != nullptr && node != &browser.GetRootNode() &&
        node->name != mPendingCategoryName)
    {
        node->name = mPendingCategoryName;
        browser.SendBrowseDisplay(browser.GetBrowseDisplay());
    }
    mPendingCategoryName.clear();
}

void ControllerHardwareOwner::SetCategoryName(const std::string& inName)
{
    Browser();
    mPendingCategoryName = inName;
}

void ControllerHardwareOwner::ShowBankList()
{
    Browser().BrowseSoundBanks();
}

void ControllerHardwareOwner::SelectFirstPlaylistEntry()
{
    Browser().SelectFirstPlaylistEntry();
}

// -- Playlist: the selected (highlighted) entry and the loaded (current) one ---------------------------

std::string ControllerHardwareOwner::GetCurrentSongName()
{
    return Browser().GetPlaylistSongName();
}

std::string ControllerHardwareOwner::GetHighlightedEntryName()
{
    return Browser().GetPlaylistEntryName();
}

std::string ControllerHardwareOwner::GetCurrentEntryTitle()
{
    const JuceVorlakeLib::PlaylistController* playlist = Browser().GetPlaylistController();
    return playlist != nullptr ? playlist->GetCurrentEntryInfo().first : std::string();
}

std::string ControllerHardwareOwner::GetCurrentEntryName()
{
    const JuceVorlakeLib::PlaylistController* playlist = Browser().GetPlaylistController();
    if (playlist == nullptr)
        return {};
    const int current = playlist->GetCurrentIndex();
    const auto& elements = playlist->GetElements();
    if (current < 0 || current >= static_cast<int>(elements.size()) ||
        elements[static_cast<std::size_t>(current)].isSongHeader)
        return {};
    return playlist->GetEntryDisplayName(elements[static_cast<std::size_t>(current)].entry, true);
}

std::filesystem::path ControllerHardwareOwner::FindControllerResource(const std::string& inRelative) const
{
    // In the resource folders, as every other resource of the plug-in; most
    // controllers have none, which is no warning.
    const std::string name = "controllers/" + inRelative;
    std::string folder;
    if (!Resources::GetInstance()->FindFile(name, folder, false))
        return {};
    std::filesystem::path file = std::filesystem::path(folder) / name;
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) ? file : std::filesystem::path();
}

} // namespace Vorlake::WrapperLib
