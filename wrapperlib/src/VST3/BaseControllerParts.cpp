// Small services of the controller around parts, macros and hardware
// controllers: mono switches, macro queries, the accessibility state, active
// slots, transposition, MIDI channels and key split of the parts, keyboard
// notes, the transfer of parameters between parts and the MPE settings. Each
// names the reserved parameter that carries its setting; a missing one makes
// the service do nothing.
#include "VST3/BaseController.h"

#include "Params/ItemIndex.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetManager/PresetManager.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/WorkerThread.h"
#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr float kKeyboardNoteOn = 100.0f / 127.0f;

std::string ItemName(const BaseParameter& inParam, std::int32_t inIndex)
{
    const auto& names = inParam.GetItemList().mNames;
    return inIndex >= 0 && static_cast<std::size_t>(inIndex) < names.size() ? names[static_cast<std::size_t>(inIndex)]
                                                                            : std::to_string(inIndex);
}

void Announce(const std::string& inText)
{
    AccessibilityAnnounce(inText);
}

// The macro a sound-design reset names: its index in decimal, or all macros
// when the text is empty or no number.
std::optional<std::int32_t> MacroIndexOfData(const std::string& inData)
{
    std::int32_t index = 0;
    const char* end = inData.data() + inData.size();
    const auto [at, error] = std::from_chars(inData.data(), end, index);
    if (inData.empty() || error != std::errc() || at != end || index < 0)
        return std::nullopt;
    return index;
}

} // namespace

std::optional<std::uint32_t> BaseController::ReservedGlobalIdByName(std::string_view inName) const
{
    for (std::uint32_t i = 0; i < kReservedGlobalCount; ++i)
        if (GetReservedName(ReservedGroup::kGlobal, i) == inName)
            return GetReservedGlobalParamId(i, 0);
    return std::nullopt;
}

std::int32_t BaseController::StepItemParam(std::uint32_t inParamId, std::int32_t inStep)
{
    BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr || param->GetNbItems() == 0)
        return -1;
    const std::size_t items = param->GetNbItems();
    const std::int32_t index =
        std::clamp<std::int32_t>(ItemIndexOfValue(*param) + inStep, 0, static_cast<std::int32_t>(items) - 1);
    SetParamValue(kSourceInternal, inParamId, ParamValue(NormalisedOfItem(index, items)));
    return index;
}

bool BaseController::SetMonoParams(bool inMonoInput, bool inMonoOutput)
{
    bool any = false;
    const auto write = [&](std::string_view inName, bool inOn) {
        if (const auto id = ReservedGlobalIdByName(inName))
        {
            any = true;
            SetParamValue(kSourceEngine, *id, ParamValue(inOn ? 1.0f : 0.0f));
        }
    };
    write("Mono", inMonoInput && inMonoOutput);
    write("MonoInput", inMonoInput);
    write("MonoOutput", inMonoOutput);
    return any;
}

void BaseController::ResetMidiControllerParam()
{
    if (const auto id = GetReservedInternalParamId(kReservedInternalMidiController, 0))
        SetParamValue(kSourceInternal, *id, ParamValue(0.0f));
}

std::int32_t BaseController::GetMacroCount()
{
    const auto id = ReservedGlobalIdByName("Macro Edited");
    const BaseParameter* param = id ? FindParamInSlot(*id) : nullptr;
    return param != nullptr ? static_cast<std::int32_t>(param->GetNbItems()) : 0;
}

bool BaseController::IsAnyMacroEdited()
{
    for (std::int32_t i = 0; i < GetMacroCount(); ++i)
        if (mParamMappingMgr.IsMacroMapped(i))
            return true;
    return false;
}

bool BaseController::HasInternalParamMapped()
{
    for (std::int32_t i = 0; i < GetMacroCount(); ++i)
        for (std::int32_t mapped : mParamMappingMgr.GetMacroTargets(i))
            if ((static_cast<std::uint32_t>(mapped) & 0x80000000u) != 0 && mapped != -1)
                return true;
    return false;
}

bool BaseController::GenerateDefaultMacros(int inPart, const std::string& inData)
{
    return mParamMappingMgr.GenerateDefaultMacros(inPart, MacroIndexOfData(inData));
}

void BaseController::ReloadSlotMappings(int inPart, const std::string& inData)
{
    mParamMappingMgr.LoadCurrentSlot(2, false, false, false, inPart, MacroIndexOfData(inData));
}

JuceVorlakeLib::PresetData BaseController::GetCurrentPresetData()
{
    JuceVorlakeLib::PresetData preset;
    if (mPresetManager)
        mPresetManager->CapturePreset(preset, 0);
    return preset;
}

void BaseController::ShowHardwareString(const std::string& inText)
{
    if (mOutputHWManager)
        mOutputHWManager->ShowText(inText);
}

void BaseController::SetVariation(float inPosition)
{
    for (const auto& param : mSlots[0][0].Params().mInternalParameters)
        if (param && GetDescriptorOfId(param->GetId()).mName == "Variations")
        {
            // Notified here rather than by the setter, which would clear the
            // changed mark: a real change stays marked for the later passes
            // that read it (an optimized notification, the kept values).
            param->SetValue(ParamValue(inPosition), kSourceInternal, kNotifyNever);
            param->NotifyListeners(param->GetValue(), kSourceInternal);
        }
    const auto& variations = JuceVorlakeLib::InstrumentVariations();
    const auto found = variations.find(kMainInstrumentId);
    // An empty list is no list: its count less one would wrap round and the
    // stored identity would name a variation far past any there is.
    if (found == variations.end() || !mPresetManager || found->second.names.empty())
        return;
    JuceVorlakeLib::PresetDataId id = mPresetManager->GetCurrentPreset().mId;
    id.mVariation = static_cast<std::int32_t>(static_cast<float>(found->second.names.size() - 1) *
                                              std::clamp(inPosition, 0.f, 1.f));
    mPresetManager->SetCurrentPresetDataWithMode(id, kMainInstrumentId);
}

void BaseController::SetAccessibilityState(bool inOn)
{
    // On a first start the preferences folder may not be there yet: without
    // it the file would not open and the user's choice would be lost at the
    // next start.
    std::error_code error;
    std::filesystem::create_directories(GetParentDirectory(mAccessibilityStatePath), error);
    WriteFileAtomically(mAccessibilityStatePath, inOn ? "1" : "0");
    // The flag follows the switch both ways: turning accessibility off must
    // also stop the screen-reader announcements, not leave them on.
    SetAccessibilityMode(inOn);
}

std::pair<bool, bool> BaseController::ReadAccessibilityState() const
{
    const std::optional<std::string> text = ReadSmallTextFile(mAccessibilityStatePath, "gui");
    if (!text)
        return {false, false};
    return {IsAccessibilityOnText(*text), true};
}

bool BaseController::IsAccessibilityOnText(std::string_view inText)
{
    return inText.substr(0, inText.find('\n')) == "1";
}

bool BaseController::IsAccessibilityOn()
{
    return IsAccessibilityMode();
}

void BaseController::SetSlotActive(std::uint32_t inSlot, std::int32_t inInstrumentId)
{
    const auto first = GetReservedGlobalParamId(kReservedGlobalSlotActive, 0);
    if (!first || inSlot < 1 || inSlot > 2)
        return;
    CLog::Write("audio_engine", kLogNotice, "[Controller] set param SlotActive to ", inInstrumentId, " on slot ",
                inSlot);
    SetParamValue(kSourceInternal, *first + inSlot - 1, ParamValue(inInstrumentId != 0 ? 1.0f : 0.0f));
}

void BaseController::OnSlotPresetApplied(std::uint32_t inSlot)
{
    if (inSlot == 0)
    {
        // Both MIDI feedback tables start over.
        ResetAllTakeoverStates();
    }
    if (mPresetManager)
    {
        const int part = mPresetManager->GetEditedPart();
        if (part != 0)
        {
            const JuceVorlakeLib::PresetData& current = mPresetManager->GetCurrentPreset();
            if (current.mSlotIds.size() < 2)
                throw std::out_of_range("The current preset has no parts to select");
            const bool first = GetSlotInstrumentId(1) != 0;
            const bool second = GetSlotInstrumentId(2) != 0;
            mPresetManager->SetEditedPart(first && !second ? 1 : (!first && second ? 2 : part));
        }
        else
        {
            BuildLightSlotGui(1);
            BuildLightSlotGui(2);
        }
    }
    PresetBrowserControllerOrThrow().OnSlotApplied(inSlot);
}

void BaseController::AnnounceParamTransfer(std::uint32_t inParamId, float inValue)
{
    const ParamDescriptor& descriptor = GetDescriptorOfId(inParamId);
    const bool(&modes)[2] = mParamMappingMgr.mPartTransferAssign;
    // The gesture's list is checked for both parts before the id joins it:
    // adding it after part 1 would keep part 2 from ever toggling, so a
    // source moved with both parts in transfer mode must reach both.
    if (mParamMappingMgr.IsTransferred(static_cast<std::int32_t>(inParamId)))
        return;
    bool changed = false;
    for (int k = 1; k <= 2; ++k)
    {
        if (!modes[k - 1])
            continue;
        const std::string name = "SlotTransfer" + std::to_string(k) + "_" + descriptor.mName;
        const auto [transferId, found] = FindSlotParamIdByName(GetSlotInstrumentId(0), 0, name);
        if (!found)
            continue;
        mParamMappingMgr.SetPartButtonUsed();
        SetParamValue(kSourceInternal, transferId, ParamValue(1.0f - GetParamValueById(transferId)));
        changed = true;
    }
    if (!changed)
        return;
    mParamMappingMgr.AddTransferred(static_cast<std::int32_t>(inParamId));
    const std::string text = inValue != 1.0f ? "Off" : "On";
    const std::string prefix = modes[0] && modes[1] ? "Part 1 & 2 : " : (modes[0] ? "Part 1 " : "Part 2 ");
    ShowHardwareString(descriptor.mDisplayName + ":\n" + prefix + text);
    Announce(descriptor.mDisplayName + prefix + text);
}

void BaseController::SetPartTranspose(int inPart, int inValue, bool inTranspose)
{
    mParamMappingMgr.SetPartButtonUsed();
    const std::string slot = inPart == 1 ? "Slot1" : "Slot2";
    const auto id = ReservedGlobalIdByName(slot + (inTranspose ? "_Transpose" : "_TransposeOctave"));
    if (!id)
        return;
    ApplyEncoderIncrement(*id, static_cast<float>(inValue));
    const BaseParameter* param = FindParamInSlot(*id);
    if (param == nullptr)
        return;
    const std::string label = ItemName(*param, ItemIndexOfValue(*param));
    if (mOutputHWManager)
        mOutputHWManager->ShowPartTranspose(inPart, label, inTranspose, inValue);
    Announce(std::string(inTranspose ? "Transpose" : "Octave") + " Part " + std::to_string(inPart) + " " + label);
}

void BaseController::StepPartMidiChannel(int inPart, int inStep)
{
    if (inPart != 1 && inPart != 2)
        return;
    mParamMappingMgr.SetPartButtonUsed();
    const auto id = ReservedGlobalIdByName(inPart == 1 ? "Slot1_MidiChannel" : "Slot2_MidiChannel");
    if (!id)
        return;
    // The screen names the entry at the index written: read back from the
    // value, the last of the list would come out one past it.
    const std::int32_t index = StepItemParam(*id, inStep);
    if (index >= 0 && mOutputHWManager)
        if (const BaseParameter* param = FindParamInSlot(*id))
            mOutputHWManager->ShowEditingPartMidiChannel(inPart, ItemName(*param, index));
}

void BaseController::StepSplitNote(int inStep)
{
    if (!mOutputHWManager)
        return;
    static constexpr std::string_view kSplitParams[] = {"Slot1_LowNote", "Slot1_HighNote", "Slot2_LowNote",
                                                        "Slot2_HighNote"};
    const int mode = mOutputHWManager->GetSplitEditMode();
    if (mode < 0 || mode > 3)
        return;
    const auto id = ReservedGlobalIdByName(kSplitParams[mode]);
    if (!id || StepItemParam(*id, inStep) < 0)
        return;
    mOutputHWManager->RefreshDisplay();
}

void BaseController::SetKeyboardNote(std::int32_t inOffset, bool inOn, bool inForce)
{
    const auto first = GetReservedGlobalParamId(0, 0);
    if (!first || inOffset < 0 || inOffset > 127)
        return;
    const std::uint32_t id = *first + static_cast<std::uint32_t>(inOffset);
    if (FindParamInSlot(id) == nullptr)
        return;
    if (GetParamValueById(id) == 0.0f && !inOn && !inForce)
        return;
    BeginEdit(kSourceInternal, id);
    SetParamValue(kSourceInternal, id, ParamValue(inOn ? kKeyboardNoteOn : 0.0f));
    EndEdit(kSourceInternal, id);
}

bool BaseController::UpdateMpeState(std::uint32_t inParamId)
{
    const auto is = [&](std::string_view inName) {
        const auto id = ReservedGlobalIdByName(inName);
        return id && *id == inParamId;
    };
    const float value = GetParamValueById(inParamId);
    const auto update = [](auto& ioMember, auto inNew) {
        if (ioMember == inNew)
            return false;
        ioMember = inNew;
        return true;
    };
    if (is("MPE_Enabled"))
        return update(mMpeEnabled, value >= 0.5f);
    if (is("MPE_GlobalChannel"))
        return update(mMpeMasterChannel, value > 0.5f ? 15 : 0);
    if (is("MPE_SlideCC"))
        return update(mMpeSlideController, std::clamp(static_cast<std::int32_t>(value * 120.0f), 0, 119));
    if (is("MPE_NoteChannelsNb"))
    {
        const auto m = static_cast<std::int32_t>(value * 15.0f);
        return update(mMpeMemberChannels, m < 1 ? 1 : (m < 14 ? m + 1 : 15));
    }
    return false;
}

} // namespace Vorlake::WrapperLib
