#include "VST3/ControllerHardwareOwner.h"

#include "Params/ParameterDescriptors.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "basictools/Log.h"
#include "platform/vst3/stringconvert.h"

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
    const auto [id, found] = FindSlotParamIdByName(mController.GetSlotInstrumentId(0), 0, inName);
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

void ControllerHardwareOwner::ToggleFavoriteOfHighlightedPreset(bool /*inStopTimer*/)
{
    PresetBrowserController& browser = Browser();
    browser.mBrowsedPreset.mFavorite = !browser.mBrowsedPreset.mFavorite;
    browser.Record(std::string("favorite ") + (browser.mBrowsedPreset.mFavorite ? "1" : "0"));
    if (OutputHWManager* hardware = mController.GetOutputHWManager())
        hardware->ShowLiked(browser.mBrowsedPreset.mFavorite, browser.mBrowsedPreset.mName);
}

void ControllerHardwareOwner::HwBrowseFilter(int inSteps, float /*inValue*/, bool inFlag)
{
    const JuceVorlakeLib::HardwareBrowserEntry entry = BrowseFilterBy(inSteps, inFlag);
    if (OutputHWManager* hardware = mController.GetOutputHWManager())
        hardware->ShowBrowserItem(entry);
}

void ControllerHardwareOwner::HwValidateFilter(bool inPressed)
{
    // The press only arms the button: the release enters the entry.
    if (inPressed)
        return;
    PresetBrowserController& browser = Browser();
    browser.WaitForPopulateTask();
    const auto display = browser.BrowseEnter(true);
    browser.SendBrowseDisplay(display);
}

void ControllerHardwareOwner::HwValidatePreset(bool inPressed)
{
    if (OutputHWManager* hardware = mController.GetOutputHWManager())
        hardware->mCalls.push_back(std::string("validate ") + (inPressed ? "1" : "0"));
}

bool ControllerHardwareOwner::SelectHardwareSlot(int inPart)
{
    mController.GetParamMappingMgr().SelectHardwareSlot(inPart, inPart);
    return true;
}

HardwareTooltipParam ControllerHardwareOwner::DescribeTooltipParam(std::uint32_t inParamId, float inValue)
{
    HardwareTooltipParam out;
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(inParamId);
    if (descriptor.IsMappingDescriptor())
    {
        // A macro mapping without a target parameter.
        out.mName = "Unassigned";
        out.mValueText = std::to_string(static_cast<int>(inValue * 127.0f));
        return out;
    }
    if (ParamId(inParamId).Slot() == 0 && (descriptor.mFlags & kParamSavedInState) == 0)
    {
        out.mHidden = true;
        return out;
    }
    out.mName = descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
    const BaseParameter* param = mController.FindParamInSlot(inParamId);
    const std::size_t items = param != nullptr ? param->GetNbItems() : 0;
    if (items > 0)
    {
        const int index = std::clamp(static_cast<int>(std::trunc(static_cast<float>(items) * inValue)), 0,
                                     static_cast<int>(items) - 1);
        out.mValueText = param->GetItemList().mNames[static_cast<std::size_t>(index)];
        return out;
    }
    Steinberg::Vst::String128 text{};
    if (mController.getParamStringByValue(inParamId, inValue, text) == Steinberg::kResultOk)
        out.mValueText = VST3::StringConvert::convert(text, 128);
    if (!descriptor.mUnit.empty() && !out.mValueText.empty())
        out.mValueText += " " + UnitSuffix(descriptor.mUnit);
    return out;
}

bool ControllerHardwareOwner::IsAccessibilityActive() const
{
    return BaseController::IsAccessibilityOn();
}

void ControllerHardwareOwner::Announce(const std::string& inText)
{
    juce::AccessibilityHandler::postAnnouncement(inText, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

// -- Hardware browsing: the browser's navigation tree and result selection ----------------------------

void ControllerHardwareOwner::SetEditedPart(int inPart)
{
    Browser().Record("edited-part " + std::to_string(inPart));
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
    Browser().Record("select-first-result");
}

JuceVorlakeLib::HardwareBrowserEntry ControllerHardwareOwner::BrowseFilterBy(int inOffset, bool inFlag)
{
    PresetBrowserController& browser = Browser();
    browser.WaitForPopulateTask();
    const auto display = browser.BrowseStep({inOffset, 0.f}, inFlag);
    return {display.line1, display.line2, display.line3, display.isCurrent};
}

JuceVorlakeLib::HardwareBrowserEntry ControllerHardwareOwner::GetCurrentFilterEntry()
{
    const auto display = Browser().GetBrowseDisplay();
    return {display.line1, display.line2, display.line3, display.isCurrent};
}

void ControllerHardwareOwner::ConfirmFilterChoice()
{
    Browser().BrowseEnter(true);
}

bool ControllerHardwareOwner::IsBrowsingFilters()
{
    return Browser().mFilterBrowsing;
}

void ControllerHardwareOwner::MakeFilterPanelConsistent()
{
    Browser().Record("filter-panel");
}

bool ControllerHardwareOwner::SetControlledPart(int inPart)
{
    Browser().SelectPart(inPart);
    return true;
}

void ControllerHardwareOwner::LoadPresetIntoPart(const std::string& inPath, int inPart)
{
    Browser().Record("load-into-part " + std::to_string(inPart) + " \"" + inPath + "\"");
}

void ControllerHardwareOwner::SetCurrentCategory(const std::string& inCategory)
{
    Browser().Record("category \"" + inCategory + "\"");
    mCategory = inCategory.empty() ? "Root" : inCategory;
}

void ControllerHardwareOwner::SetCategoryOneChosen(bool inChosen)
{
    Browser().Record(std::string("category-one ") + (inChosen ? "1" : "0"));
}

void ControllerHardwareOwner::OpenFilterCategory(int inCategory)
{
    Browser().Record("open-category " + std::to_string(inCategory));
}

void ControllerHardwareOwner::SetCategoryName(const std::string& inName)
{
    Browser().Record("category-name " + inName);
}

void ControllerHardwareOwner::ShowBankList()
{
    Browser().Record("bank-list");
}

void ControllerHardwareOwner::SelectFirstPlaylistEntry()
{
    Browser().Record("first-playlist-entry");
}

std::filesystem::path ControllerHardwareOwner::FindControllerResource(const std::string& inRelative) const
{
    // Beside the controller definitions the plug-in found.
    const std::string& definitions = mController.GetMidiControllersPath();
    if (definitions.empty())
        return {};
    std::filesystem::path file = std::filesystem::path(definitions).parent_path() / inRelative;
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) ? file : std::filesystem::path();
}

} // namespace Vorlake::WrapperLib
