// Host values and MIDI: setParamNormalized with the MIDI controller helper
// parameters (NRPN/RPN, bank select, program change, learned assignments with
// takeover and relative modes), the host's MIDI mapping query, MIDI learn and
// the assignment-change record, and the set-up of these services.
#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "widgets/midilearn/MidiLearnManager.h"

#include "Params/ItemIndex.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetManager/PresetManager.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "platform/vst3/stringconvert.h"

#include <filesystem>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorlake::WrapperLib
{
namespace
{

namespace Vst = Steinberg::Vst;

constexpr float kRelativeCentre = 64.f / 127.f;

// Reserved internal parameters of MIDI learn.
constexpr std::uint32_t kInternalMidiAssign = 2;
constexpr std::uint32_t kInternalLearnTarget = 3;
constexpr std::uint32_t kInternalAssignmentChanged = 4;
constexpr std::uint32_t kInternalTakeoverMode = 13;
// Reserved host-visible parameters that hardware browses with relative values.
constexpr std::uint32_t kVstBrowsePreset = 5;
constexpr std::uint32_t kVstBrowseFilter = 7;
// Reserved global parameters followed here.
constexpr std::uint32_t kGlobalMapAssignModeOn = 12;
constexpr std::uint32_t kGlobalMpeEnabled = 44;
constexpr std::uint32_t kGlobalMpeMasterChannel = 45;
constexpr std::uint32_t kGlobalMpeMemberChannels = 46;
constexpr std::uint32_t kGlobalMpeSlideController = 47;
constexpr std::uint32_t kMpeParams[] = {kGlobalMpeEnabled, kGlobalMpeMasterChannel, kGlobalMpeMemberChannels,
                                        kGlobalMpeSlideController};

// The assignment-change record written into "ParamIdMidiAssignmentChanged".
ParamValue AssignmentRecord(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel, float inMin,
                            float inMax, bool inRelative, bool inGlobal)
{
    std::uint8_t bytes[24] = {};
    std::memcpy(bytes + 0, &inParamId, 4);
    std::memcpy(bytes + 4, &inController, 4);
    std::memcpy(bytes + 8, &inChannel, 4);
    std::memcpy(bytes + 12, &inMin, 4);
    std::memcpy(bytes + 16, &inMax, 4);
    bytes[20] = inRelative ? 1 : 0;
    bytes[21] = inGlobal ? 1 : 0;
    ParamValue value;
    value.SetData(bytes, sizeof bytes);
    return value;
}

} // namespace

// -- FUnknown --------------------------------------------------------------------------------------

Steinberg::tresult PLUGIN_API BaseController::queryInterface(const Steinberg::TUID inIid, void** outObject)
{
    QUERY_INTERFACE(inIid, outObject, Vst::IMidiMapping::iid, Vst::IMidiMapping)
    QUERY_INTERFACE(inIid, outObject, nks::INKS1Plugin::iid, nks::INKS1Plugin)
    QUERY_INTERFACE(inIid, outObject, nks::INKSMetadataPlugin::iid, nks::INKSMetadataPlugin)
    // The stand-alone host's only way in: without it the host's tempo, the
    // MIDI devices plugged in or pulled out and the sample-rate range never
    // reach the plug-in, so a newly plugged controller does nothing and the
    // host offers rates the engine refuses, with no sign why.
    QUERY_INTERFACE(inIid, outObject, standalone::IStandaloneHostLink::iid, standalone::IStandaloneHostLink)
    // A refused call answers only kResultFalse: without the reason a host
    // can tell its user only that the project's state did not load, not
    // that it is damaged, too large or nested too deep.
    QUERY_INTERFACE(inIid, outObject, kyv::IRefusalReason::iid, kyv::IRefusalReason)
    // setState answers before the state is applied: a host rendering offline
    // right after restoring a project cannot wait for it without this, and
    // renders its first blocks (or, on a loaded machine, all of them) with
    // the sound from before or the silence of a load in progress while it
    // reports the render as done.
    QUERY_INTERFACE(inIid, outObject, kyv::IStateApplication::iid, kyv::IStateApplication)
    // Reading the catalogue after a start waits on its pass, not on a time.
    QUERY_INTERFACE(inIid, outObject, kyv::IPresetCatalogue::iid, kyv::IPresetCatalogue)
    return SingleComponentEffect::queryInterface(inIid, outObject);
}

// -- Host values ------------------------------------------------------------------------------------

Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(Vst::ParamID inId)
{
    if (inId == kNoParamId)
        return 0.0;
    const BaseParameter* param = FindParamInSlot(inId);
    if (param == nullptr || !param->GetValue()->IsFloat())
        return 0.0;
    return static_cast<double>(ToHostNormalized(param->GetValue()->GetFloat()));
}

Steinberg::tresult PLUGIN_API BaseController::getParamStringByValue(Vst::ParamID inId, Vst::ParamValue inValue,
                                                                    Vst::String128 outText)
{
    const Steinberg::tresult result = SingleComponentEffect::getParamStringByValue(inId, inValue, outText);
    if (result != Steinberg::kResultOk || outText == nullptr)
        return result;
    // A list item that stands for a macro (a matrix source) reads as the
    // macro's own name, as in the editor.
    constexpr Steinberg::int32 kTextChars = 128;
    const std::string item = VST3::StringConvert::convert(outText, kTextChars - 1);
    if (const std::string named = GetParamMappingMgr().MacroItemText(item); named != item)
    {
        std::memset(outText, 0, sizeof(Vst::String128));
        VST3::StringConvert::convert(named, outText, kTextChars);
        outText[kTextChars - 1] = 0;
    }
    return result;
}

Steinberg::tresult PLUGIN_API BaseController::setParamNormalized(Vst::ParamID inId, Vst::ParamValue inValue)
{
    try
    {
        // The host's own call: the copy of an action that the processor's
        // recorded values bring later is then dropped, and this call is
        // dropped when that copy came first.
        if (IsHostActionParam(inId))
        {
            const auto value = static_cast<float>(inValue);
            if (mHostActionEchoes.TakeEcho(HostActionEchoes::Way::kController, inId, value))
                return Steinberg::kResultOk;
            mHostActionEchoes.Remember(HostActionEchoes::Way::kController, inId, value);
        }
        return SetParamNormalizedSteps(inId, inValue);
    }
    catch (const std::exception& error)
    {
        CLog::WriteAssertFailNoThrow(error.what(), __LINE__, LogFileBaseName(__FILE__));
    }
    catch (...)
    {
        CLog::WriteAssertFailNoThrow("false", __LINE__, LogFileBaseName(__FILE__));
    }
    return Steinberg::kResultFalse;
}

bool BaseController::IsHostActionParam(std::uint32_t inParamId) const
{
    // "Select Preset Timeout" to "HardwareBackControl", but for MPE_GlobalBrightness.
    constexpr std::uint32_t kFirstAction = 4;
    constexpr std::uint32_t kGlobalBrightness = 21;
    if ((inParamId & kInternalParamFlag) != 0)
        return false;
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    for (std::uint32_t index = kFirstAction; index < kReservedVstCount; ++index)
        if (index != kGlobalBrightness && GetReservedVstParamId(index, slot) == inParamId)
            return true;
    return false;
}

void BaseController::FollowProcessorHostValue(Vst::ParamID inId, float inValue)
{
    BaseParameter* param = (inId & kInternalParamFlag) != 0 ? nullptr : FindParamInSlot(inId);
    if (param == nullptr)
        return;
    const bool action = IsHostActionParam(inId);
    // A host that hands its changes to the controller as well: the action was taken then.
    if (action && mHostActionEchoes.TakeEcho(HostActionEchoes::Way::kProcessor, inId, inValue))
        return;
    if (param->GetValue()->IsFloat() && param->GetValue()->GetFloat() == inValue)
        return;
    const std::uint32_t firstHelper = GetFirstMIDICCHelperVstIndexOf(mSlots[0][0].mInstrumentId);
    if (firstHelper != kNoMidiHelper && IsMidiCCHelperParamId(firstHelper, inId))
        return;
    const auto programChange = GetReservedVstParamId(kReservedVstProgramChange, 0);
    if (programChange && inId >= *programChange && (GetDescriptorOfId(inId).mVstFlags & kVstProgramChange) != 0)
        return;
    if (action)
        mHostActionEchoes.Remember(HostActionEchoes::Way::kProcessor, inId, inValue);
    try
    {
        SetParamNormalizedSteps(inId, inValue);
    }
    catch (const std::exception& error)
    {
        CLog::WriteAssertFailNoThrow(error.what(), __LINE__, LogFileBaseName(__FILE__));
    }
    catch (...)
    {
        CLog::WriteAssertFailNoThrow("false", __LINE__, LogFileBaseName(__FILE__));
    }
}

Steinberg::tresult BaseController::SetParamNormalizedSteps(Vst::ParamID inId, Vst::ParamValue inValue)
{
    if (IsPresetLoading())
    {
        CLog::Write("parameters", kLogInfo, "Preset is loading : do not process host event.");
        return Steinberg::kResultFalse;
    }
    CLog::Write("parameters", kLogInfo, "Controller::setParamNormalized(cc:", inId, ") ", inValue);
    // A NaN passes every range check below: it would be stored in the
    // parameter, sent to the engine (a silent or screaming voice) and saved
    // with the host's state and presets, where it stays.
    if (!std::isfinite(inValue))
        return Steinberg::kResultFalse;
    if (inValue < 0.0)
        return inValue == -1.0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    if (inValue > 1.0)
        return Steinberg::kResultFalse;
    // Only ids that name a parameter go further; host-visible ids live in
    // slots 0 to 2. An id the plug-in never declared is logged: the host (or
    // a stale automation lane) is at fault, and the log says where it looked.
    BaseParameter* param = (inId & kInternalParamFlag) != 0 ? nullptr : FindParamOrLog(inId);
    if (param == nullptr)
        return Steinberg::kResultFalse;
    const float x = static_cast<float>(inValue);

    const std::uint32_t firstHelper = GetFirstMIDICCHelperVstIndexOf(mSlots[0][0].mInstrumentId);
    if (firstHelper != kNoMidiHelper && IsMidiCCHelperParamId(firstHelper, inId))
        return HandleMidiControllerMessage(inId, x);
    TellFixedControllerInLearn(inId);

    const auto programChange = GetReservedVstParamId(kReservedVstProgramChange, 0);
    if (programChange && inId >= *programChange && (GetDescriptorOfId(inId).mVstFlags & kVstProgramChange) != 0)
    {
        // Logged on every channel; only the configured one selects a preset.
        const auto channel = static_cast<std::int32_t>(inId - *programChange);
        SelectProgramFromMidi(channel, x);
        if (mProgramChangeChannel == 0 || mProgramChangeChannel == channel + 1)
            return Steinberg::kResultOk;
    }

    if (firstHelper != kNoMidiHelper)
        for (const auto& [controller, channel] : GetParamAssignments(static_cast<std::int32_t>(inId)))
        {
            CLog::Write("midi", kLogInfo, "Vorlake::WrapperLib::BaseController::setParamNormalized", "[", __LINE__,
                        "] Unassigned param id ", inId, " cc ", controller, " chan ", channel);
            SetParamValue(kSourceHost,
                          firstHelper + static_cast<std::uint32_t>(channel * kNbControllersPerChannel + controller),
                          ParamValue(-1.f));
        }

    if (param->GetValue()->IsFloat() && param->GetValue()->GetFloat() == x)
    {
        CLog::Write("parameters", kLogInfo, " setParamNormalized ", inId, "] IGNORED (equal value) ", x);
        return Steinberg::kResultOk;
    }
    if (inId == mEditedParamId)
    {
        CLog::Write("parameters", kLogInfo, " setParamNormalized ", inId, "] IGNORED (param under edition) ", x);
        return Steinberg::kResultOk;
    }
    // The parameter object takes x where the edit is applied (VstParam::ApplyValue):
    // at once on the message thread, when the posted edit runs otherwise. Written
    // here from a host thread, it would race with the message thread's own reads
    // and writes of the same value, a torn value the editor and the state save
    // could then read.
    SetParamValue(kSourceHost, inId, ParamValue(x));
    return Steinberg::kResultOk;
}

Steinberg::tresult BaseController::HandleMidiControllerMessage(std::uint32_t inParamId, float inValue)
{
    const std::uint32_t firstHelper = GetFirstMIDICCHelperVstIndexOf(mSlots[0][0].mInstrumentId);
    const std::uint32_t offset = inParamId - firstHelper;
    const auto channel = static_cast<std::int32_t>(offset / kMidiHelperControllers);
    const auto controller = static_cast<std::int32_t>(offset % kMidiHelperControllers);
    const float x = inValue;

    // Without a browser controller (a GUI file that could not be read) the
    // controllers still reach their parameters: refusing every CC message
    // there would leave the plug-in deaf to MIDI for a browser it lacks.
    if (mPresetBrowserController)
        mPresetBrowserController->SignalResultsRefresh();
    if (BaseParameter* helper = FindParamInSlot(inParamId))
        helper->SetValue(ParamValue(x), kSourceHost, kNotifyNever);

    const auto byte = static_cast<std::int32_t>(std::lround(x * 127.f));
    // A value outside 0..1 (hosts pass them on unchecked) still gives a 7-bit byte.
    const auto dataByte = static_cast<std::uint8_t>(std::clamp(byte, 0, 127));
    if (controller >= 98 && controller <= 101)
    {
        CLog::Write("midi", kLogDebug, "setParamNormalized: midi cc ", controller, " chan ", channel, " val ", x);
        // The parameter number is stored; the controller also goes the generic way.
        mMidiRpn.Store(controller, channel, dataByte);
    }
    else if (controller == 6 || controller == 38)
    {
        mMidiRpn.Store(controller, channel, dataByte);
        if (const MidiRPN::Message message = mMidiRpn.BuildMessages(); message.mPresent)
        {
            std::uint32_t target = kNoParamId;
            ParamValue value;
            if (ResolveNrpnMessage(target, value, message) && target != kNoParamId)
            {
                SetParamValue(kSourceNrpn, target, value);
                return Steinberg::kResultOk;
            }
            return Steinberg::kResultFalse;
        }
    }
    else if (controller == 0 || controller == 32)
    {
        CLog::Write("midi", kLogInfo, "setParamNormalized: midi cc ", controller, " chan ", channel, " val ", x);
        CLog::Write("midi", kLogNotice,
                    controller == 0 ? "Midi message catch to select a playlist "
                                    : "Midi message catch to select a song ",
                    " chan ", channel, " val ", x);
        if (mProgramChangeChannel == 0 || mProgramChangeChannel == channel + 1)
        {
            PresetBrowserController& browser = PresetBrowserControllerOrThrow();
            if (controller == 0)
                browser.OpenPlaylistAt(byte);
            else
                browser.SelectSongAt(byte);
        }
        return Steinberg::kResultOk;
    }

    CLog::Write("midi", kLogInfo, "setParamNormalized: midi cc ", controller, " chan ", channel, " val ", x);
    if (LearnMidiController(controller, channel))
        return Steinberg::kResultOk;
    const AssignmentInfo assignment = GetAssignment(controller, channel, true);
    // Only -1 means no parameter: an internal target's id has its high bit
    // set, which as a signed number is below 0 too.
    if (!assignment.mFound || assignment.mParamId == -1)
    {
        CLog::Write("midi", kLogInfo, " Param midi ", inParamId, " not assigned");
        return Steinberg::kResultOk;
    }
    const auto target = static_cast<std::uint32_t>(assignment.mParamId);
    if (target == GetReservedVstParamId(kVstBrowsePreset, 0) || target == GetReservedVstParamId(kVstBrowseFilter, 0))
        if (BaseParameter* helper = FindParamInSlot(inParamId))
            helper->SetValue(ParamValue(0.5f), kSourceHost, kNotifyNever);

    const float range = assignment.mMax - assignment.mMin;
    float w = assignment.mMin + x * range;
    // Mode 3 keeps its takeover state whatever follows (a relative control
    // or a target that holds no value).
    if (assignment.mTakeoverMode == 3)
        ComputeTakeoverValue(0, controller, channel, 3, w, w);
    const std::optional<float> current = GetFloatValue(target);
    if (!current)
        return Steinberg::kResultFalse;
    const float u = *current;
    bool applied = true;
    if (assignment.mRelative)
        w = std::clamp((x - kRelativeCentre) * range + u, std::min(assignment.mMin, assignment.mMax),
                       std::max(assignment.mMin, assignment.mMax));
    else if (assignment.mTakeoverMode != 3)
    {
        float value = u;
        applied = ComputeTakeoverValue(0, controller, channel, assignment.mTakeoverMode, w, value);
        // The preview shows where the hardware stands, also when the takeover
        // refuses the move (a pick-up control still away from the value).
        if (assignment.mTakeoverMode != 0 || w != u)
            SetParamValue(kSourceTakeoverPreview, target, ParamValue(w));
        if (applied)
            w = value;
    }
    if (applied && !(assignment.mOnlyIfChanged && w == u))
        SetParamValue(kSourceMidiController, target, ParamValue(w));

    if (mOutputHWManager && mOutputHWManager->ShowsParameterTooltips())
    {
        // The views' tooltips and message display give way to the hardware's display.
        HideViewTooltips();
        mOutputHWManager->SendParameterTooltip(target, w, controller, assignment.mTakeoverMode == 4, applied);
    }
    return Steinberg::kResultOk;
}

bool BaseController::LearnMidiController(int inController, int inChannel)
{
    if (!IsMidiLearnActive())
        return false;
    const std::int32_t target = MIDICCAssignmentParamChanged();
    if (target < 0 || !IsLearnableController(inController))
        return true;
    const auto assignments = GetParamAssignments(target);
    if (assignments.size() == 1 && assignments[0] == std::pair<int, int>(inController, inChannel))
        return true;
    // A parameter holds one exclusive controller (adding one drops its other),
    // so removing the holder's assignments takes exactly the learnt controller
    // and leaves its non-exclusive ones. The host hears the removal, then the
    // new assignment. A non-exclusive learnt controller is not removed that
    // way: the removal would take the holder's other, exclusive controller
    // and the user would lose that assignment without a sign; the assignment
    // below moves the learnt one off the holder by itself.
    const std::int32_t holder = GetAssignedParamId(inController, inChannel, false);
    if (holder >= 0 && holder != target && !GetCurrentMidiConfig(false).IsNonExclusive(inController, inChannel))
        SetMIDICCAssigned(holder, -1, -1, false, true);
    if (!SetMIDICCAssigned(target, inController, inChannel, false, true))
        return true;
    // A fresh learn jumps: the next value of the controller moves the
    // parameter, wherever either stands (the row offers hook and scale).
    // Under a pick-up takeover the knob just learnt would move nothing until
    // it crossed the parameter's value, and the user would take the learn
    // for failed. The notification confirms it, and names the parameter the
    // controller was taken from: that one has lost its assignment.
    SetAssignmentTakeover(JuceVorlakeLib::MidiLearn::kTakeoverJump, inController, inChannel, false);
    const auto title = [this](std::int32_t inId) {
        const BaseParameter* param = FindParamInSlot(static_cast<std::uint32_t>(inId));
        return param != nullptr ? param->GetName() : std::to_string(inId);
    };
    std::string text = "CC " + std::to_string(inController) + " now moves " + title(target);
    if (holder >= 0 && holder != target)
        text += " (taken from " + title(holder) + ")";
    ShowEditorNotification(text);
    return true;
}

void BaseController::TellFixedControllerInLearn(std::uint32_t inParamId)
{
    if (!IsMidiLearnActive())
    {
        mFixedControllerTold.reset();
        return;
    }
    const std::int32_t target = MIDICCAssignmentParamChanged();
    if (target < 0 || ParamId(inParamId).Slot() != 0 || !GetDescriptorOfId(inParamId).mIsMidiChannelParam)
        return;
    const std::optional<std::int32_t> controller = GetMidiControllerOfParam(mSlots[0][0].mInstrumentId, inParamId);
    if (!controller || !IsLearnableController(*controller))
        return;
    const std::pair<std::int32_t, std::int32_t> told{target, *controller};
    if (mFixedControllerTold == told)
        return;
    mFixedControllerTold = told;
    const BaseParameter* param = FindParamInSlot(inParamId);
    ShowEditorNotification(FixedControllerLearnText(*controller, param != nullptr ? param->GetName() : std::string()));
}

std::string BaseController::FixedControllerLearnText(int inController, const std::string& inParamName)
{
    return "CC " + std::to_string(inController) + " is kept for " + inParamName + ": it cannot be learnt";
}

bool BaseController::ResolveNrpnMessage(std::uint32_t& outId, ParamValue& outValue, const MidiRPN::Message& inMessage)
{
    const std::int32_t id = FindRpnParamId(inMessage.mNumber, inMessage.mChannel, inMessage.mNrpn);
    if (id < 0 || FindParamInSlot(static_cast<std::uint32_t>(id)) == nullptr)
        return false;
    const int kind = mOutputMidiManager ? mOutputMidiManager->GetCurrentControllerKind() : 1;
    const auto d = static_cast<float>(inMessage.mValue);
    float value = 0.f;
    if (kind == 1)
        value = std::min(1.f, d / 16383.f);
    else
    {
        if (inMessage.mValue > 16383)
            return false;
        const ParamDescriptor& descriptor = GetDescriptorOfId(static_cast<std::uint32_t>(id));
        const float signedValue = inMessage.mValue < 8192 ? d / 8192.f : d / 8192.f - 2.f;
        const float scale = descriptor.mRpnScaleFactor != 0.f ? descriptor.mRpnScaleFactor : 1.f;
        const float plain = signedValue / scale;
        const float low = std::min(descriptor.mMapping.mMin, descriptor.mMapping.mMax);
        const float high = std::max(descriptor.mMapping.mMin, descriptor.mMapping.mMax);
        if (!(plain >= low && plain <= high))
            return false;
        value = descriptor.mMapping.ToNormalized(plain);
    }
    CLog::Write("midi", kLogNotice, std::string("midi ") + (inMessage.mNrpn ? "NRPN " : "RPN "), inMessage.mNumber,
                " val ", value);
    outId = static_cast<std::uint32_t>(id);
    outValue = ParamValue(value);
    return true;
}

// -- MIDI mapping ----------------------------------------------------------------------------------

Steinberg::tresult PLUGIN_API BaseController::getMidiControllerAssignment(Steinberg::int32 inBusIndex,
                                                                          Steinberg::int16 inChannel,
                                                                          Vst::CtrlNumber inController,
                                                                          Vst::ParamID& outId)
{
    if (!mMpeEnabled && mProgramChangeChannel >= 1 && mProgramChangeChannel <= 16 &&
        inChannel != mProgramChangeChannel - 1)
        return Steinberg::kResultFalse;
    if (inChannel < 0 || inChannel > 15)
        return Steinberg::kResultFalse;
    const std::uint32_t instrument = mSlots[0][0].mInstrumentId;
    if (inBusIndex == 0)
    {
        if (mMpeEnabled)
        {
            if (mMpeMasterChannel == 0 && inChannel > mMpeMemberChannels)
                return Steinberg::kResultFalse;
            if (mMpeMasterChannel == 15 && inChannel < 15 - mMpeMemberChannels)
                return Steinberg::kResultFalse;
            if (inController == mMpeSlideController || inController == 128 || inController == 129)
            {
                const std::int32_t key = inChannel == mMpeMasterChannel ? -1 : inChannel;
                const std::int32_t controller = inController == mMpeSlideController ? 74 : inController;
                std::uint32_t id = 0;
                if (GetChannelControllerParam(instrument, key, controller, id) == 0)
                {
                    outId = id;
                    return Steinberg::kResultTrue;
                }
            }
        }
        if (const auto fixed = GetMidiControllerParam(instrument, inController, inChannel))
        {
            outId = *fixed;
            return Steinberg::kResultTrue;
        }
    }
    if (inController < 0 || inController > 129)
        return Steinberg::kResultFalse;
    const std::uint32_t firstHelper = GetFirstMIDICCHelperVstIndexOf(instrument);
    // An instrument without helper parameters has no id to give: the sum
    // below would start from the "none" mark, wrap, and hand the host an id
    // of some other parameter (its automation then moved by the controller)
    // or of none at all.
    if (firstHelper == kNoMidiHelper)
        return Steinberg::kResultFalse;
    outId = firstHelper + static_cast<std::uint32_t>(inChannel) * kMidiHelperControllers +
            static_cast<std::uint32_t>(inController);
    CLog::Write("midi", kLogDebug, KYV_LOG_HERE, "get midi assignment : cc ", inController, ", chan ", inChannel,
                ", tag ", outId);

    // Those instruments keep the values their single presets save away from
    // learned controllers; a multi preset's parts are not bound that way.
    if ((instrument == 1 || instrument == 50 || instrument == 60) && mPresetManager &&
        mPresetManager->GetCurrentPreset().mId.mMode == JuceVorlakeLib::PresetDataId::eMode_Single)
    {
        const AssignmentInfo assignment = GetAssignment(inController, inChannel, true);
        // An internal parameter's id has its top bit set: only -1 names none.
        if (assignment.mFound && assignment.mParamId != -1)
        {
            const auto target = static_cast<std::uint32_t>(assignment.mParamId);
            const ParamDescriptor& descriptor = GetDescriptorOfId(target);
            if (ParamId(target).Slot() == 0 && !IsMidiLearnActive() && (descriptor.mMappingFlags & kMappable) == 0 &&
                (descriptor.mFlags & kParamSavedInPreset) != 0)
                return Steinberg::kResultFalse;
        }
    }
    return Steinberg::kResultTrue;
}

bool BaseController::SetMIDICCAssigned(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel,
                                       bool inGlobal, bool inNotifyHost)
{
    MarkCurrentMidiConfigModified(inGlobal);
    // A parameter driven by an RPN or NRPN takes no controller.
    if (inController != -1)
    {
        const auto& index = GetCurrentMidiConfig(inGlobal).mParamIndex;
        const auto [first, last] = index.equal_range(inParamId);
        if (std::any_of(first, last, [](const auto& inRef) { return inRef.second.mKind != 0; }))
        {
            CLog::Write("midi", kLogError, "[SetMIDICCAssigned] parameter ", inParamId, " already has an RPN/NRPN");
            return false;
        }
    }
    if (!MidiConfigManager::SetMIDICCAssigned(inParamId, inController, inChannel, inGlobal))
        return false;
    ParamValue record;
    const JuceVorlakeLib::MidiAssignmentIndex& config = GetCurrentMidiConfig(inGlobal);
    if (inController < 0)
        record = AssignmentRecord(inParamId, -1, -1, 0.f, 1.f, false, inGlobal);
    else if (config.HasAssignment(inController, inChannel))
        record = AssignmentRecord(config.FindAssignment(inController, inChannel), inController, inChannel,
                                  config.GetMin(inController, inChannel), config.GetMax(inController, inChannel),
                                  config.IsRelative(inController, inChannel), inGlobal);
    else
        record = AssignmentRecord(inParamId, inController, inChannel, 0.f, 1.f, false, inGlobal);
    if (const auto changed = GetReservedInternalParamId(kInternalAssignmentChanged, 0))
        SetParamValue(kSourceInternal, *changed, record);
    if (inNotifyHost && !(mHostCode == kHostLive && IsPlainVst3Host()) && componentHandler)
        componentHandler->restartComponent(Vst::kMidiCCAssignmentChanged);
    return true;
}

bool BaseController::SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback)
{
    MarkCurrentMidiConfigModified(inFallback);
    return MidiConfigManager::SetAssignmentRelative(inRelative, inController, inChannel, inFallback);
}

bool BaseController::SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inFallback)
{
    MarkCurrentMidiConfigModified(inFallback);
    return MidiConfigManager::SetAssignmentRange(inMin, inMax, inController, inChannel, inFallback);
}

bool BaseController::SetAssignmentEditable(bool inEditable, int inController, int inChannel, bool inFallback)
{
    MarkCurrentMidiConfigModified(inFallback);
    return MidiConfigManager::SetAssignmentEditable(inEditable, inController, inChannel, inFallback);
}

void BaseController::NotifyMidiConfigChanged()
{
    MidiConfigManager::NotifyMidiConfigChanged();
    if (mOutputMidiManager)
        mOutputMidiManager->UpdateControlActionParams(*this, -1);
}

void BaseController::NotifyMidiAssignmentChanged(std::int32_t inParamId, int inController, int inChannel, float inMin,
                                                 float inMax, bool inFallback)
{
    MidiConfigManager::NotifyMidiAssignmentChanged(inParamId, inController, inChannel, inMin, inMax, inFallback);
    if (mOutputMidiManager)
        mOutputMidiManager->UpdateControlActionParams(*this, inController);
}

void BaseController::DeleteMidiConfig(const JuceVorlakeLib::MidiConfigKey& inKey)
{
    ClearMidiLearnTarget();
    MidiConfigManager::DeleteMidiConfig(inKey);
}

void BaseController::SetMidiLearnActive(bool inActive, std::uint32_t inSlot)
{
    if (const auto id = GetReservedInternalParamId(kInternalMidiAssign, inSlot))
        SetParamValue(kSourceInternal, *id, ParamValue(inActive ? 1.f : 0.f));
}

void BaseController::SwitchMidiLearnOffInEverySlot()
{
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const auto id = GetReservedInternalParamId(kInternalMidiAssign, slot);
        const bool on = id && FindParamInSlot(*id, false) != nullptr && GetParamValueById(*id) >= 0.5f;
        if (on || (slot == 0 && IsMidiLearnActive()))
            SetMidiLearnActive(false, slot);
    }
}

void BaseController::SetMidiLearnTarget(std::int32_t inParamId, bool inFlag)
{
    if (const auto id = GetReservedInternalParamId(kInternalLearnTarget, 0))
        SetParamValue(kSourceInternal, *id, ParamValue(inParamId < 0 ? -1.f : static_cast<float>(inParamId)));
    NotifyLearnTargetChanged(inParamId, inFlag);
}

std::int32_t BaseController::GetMidiLearnParamId() const
{
    const auto id = GetReservedInternalParamId(kInternalMidiAssign, 0);
    return id ? static_cast<std::int32_t>(*id) : -1;
}

std::int32_t BaseController::GetAssignmentChangedParamId() const
{
    const auto id = GetReservedInternalParamId(kInternalAssignmentChanged, 0);
    return id ? static_cast<std::int32_t>(*id) : -1;
}

std::string BaseController::GetParamName(std::int32_t inParamId)
{
    // Internal ids have bit 31 set, so they are negative here: they name
    // parameters too. -1 (no parameter) falls outside every slot and gives the
    // default descriptor's empty name.
    return GetDescriptorOfId(static_cast<std::uint32_t>(inParamId)).mName;
}

bool BaseController::IsOfferedToMacro(std::uint32_t inParamId) const
{
    // Offered by its storage slots, not by its step count: by the step count a
    // macro (continuous, several storage slots) would be offered, and picking
    // it would map a macro into another macro or into itself, driving itself,
    // and would write the pick into the pending macro's first storage slot,
    // losing the mapping that slot held. So an automatable parameter of a slot
    // with one storage slot is offered, continuous or stepped; a macro is not.
    const ParamDescriptor& descriptor = GetDescriptorOfId(inParamId);
    return (inParamId & kInternalParamFlag) == 0 && (descriptor.mVstFlags & kVstCanAutomate) != 0 &&
           descriptor.mNbMapping < 2;
}

void BaseController::SetLastSelectedParameterId(std::uint32_t inParamId, bool inRemove, bool inSwitchLearn,
                                                const JuceVorlakeLib::DeclarativeUI::SmartComponent* /*inComponent*/)
{
    if (static_cast<std::int32_t>(inParamId) == GetMidiLearnParamId() && IsMidiLearnActive())
    {
        ClearMidiLearnTarget();
        if (mOutputMidiManager)
            mOutputMidiManager->ResendCurrentValues();
        return;
    }
    const ParamDescriptor& descriptor = GetDescriptorOfId(inParamId);
    if (mParamMappingMgr.IsMappingModeOn())
    {
        if (GetReservedGlobalParamId(kGlobalMapAssignModeOn, 0) == inParamId)
            return;
        if (IsOfferedToMacro(inParamId))
        {
            mParamMappingMgr.SelectTargetInMappingMode(static_cast<std::int32_t>(inParamId),
                                                       GetFloatValue(inParamId).value_or(0.f));
        }
    }
    if ((descriptor.mFlags & kParamMidiAssignable) == 0)
        return;
    if ((inParamId & kInternalParamFlag) != 0)
    {
        CLog::Write("midi", kLogError,
                    "SetLastSelectedParameterId::Framework does not allow to perform MIDI assignment on a internal "
                    "parameter ",
                    descriptor.mName);
        return;
    }
    if (inSwitchLearn)
    {
        if (!inRemove && !IsMidiLearnActive())
            SetMidiLearnActive(true);
        else if (inRemove && IsMidiLearnActive())
            SetMidiLearnActive(false);
    }
    if (IsMidiLearnActive())
    {
        if (!inRemove)
            SetMidiLearnTarget(static_cast<std::int32_t>(inParamId), false);
        else
            SetMIDICCAssigned(static_cast<std::int32_t>(inParamId), -1, -1, false, true);
    }
}

std::string BaseController::CurrentHardwareControllerName() const
{
    return mOutputMidiManager ? mOutputMidiManager->GetCurrentControllerName() : std::string();
}

// -- Set-up -------------------------------------------------------------------------------------------

void BaseController::LoadMidiConfigurations()
{
    // Factory configurations beside the description; the user's files,
    // "controllers.prefmidi.xml" among them, in the user's "tmp" folder: one
    // beside a read-only installed bundle could never be written, so the
    // user's saved configurations would be lost (see initialize).
    const std::string resources = GetParentDirectory(mParamXML);
    const std::string userFile = GetUserMidiConfigPath();
    const std::string userFallback =
        userFile.empty() ? std::string() : GetParentDirectory(userFile) + "/controllers.prefmidi.xml";
    SetFilePaths(resources.empty() ? std::string() : resources + "/plugin.prefmidi.xml", userFile, userFallback);
    LoadAllMIDIConfigs(true);
    SetLoaded(true);

    // The hardware controllers' fallback configurations may name parameters.
    const std::uint32_t instrument = mSlots[0][0].mInstrumentId;
    const NameResolver resolver = [instrument](const std::string& inName) -> std::int32_t {
        const auto [id, found] = FindSlotParamIdByName(instrument, 0, inName);
        return found ? static_cast<std::int32_t>(id) : -1;
    };
    // The fallback loads also read the product's own controller file of the
    // maker's shared folder, when there is one.
    std::string productFile;
    try
    {
        const std::string product = JuceVorlakeLib::InstrumentCatalog::GetFullName(kMainInstrumentId, true);
        if (!product.empty())
            productFile = GetSharedFolder() + "controllers/" + product + ".xml";
    }
    catch (const std::exception& error)
    {
        CLog::Write("midi", kLogInfo, "No shared folder for the product's controller file: ", error.what());
    }
    SetProductControllerFile(productFile);
    // The hardware controllers' configurations come from the definition file
    // the resources hold (the one initialize reads the controllers from),
    // then from the user's own.
    if (!mMidiControllersPath.empty())
    {
        LoadFallbackMIDIConfigs(mMidiControllersPath, resolver, false);
        if (!userFallback.empty() && std::filesystem::exists(userFallback))
            LoadFallbackMIDIConfigs(userFallback, resolver, true);
    }
    // The controller's configuration (the user's choice for it, or its
    // family's) only when none is current yet: a current one is the one the
    // user's file names, with the assignments the user learnt, and selecting
    // the controller's over it would drop those at every start.
    if (GetCurrentMidiConfigName().empty())
    {
        const std::string controller = CurrentHardwareControllerName();
        SelectMidiConfigForController(controller.empty() ? kControllerNames[0] : controller);
    }
}

void BaseController::InitEditServices()
{
    // The values the MIDI services start with; later changes come through the
    // controller's own notification, which MIDI learn holds back.
    if (const auto learn = GetReservedInternalParamId(kInternalMidiAssign, 0); learn && FindParamInSlot(*learn))
        mMidiLearnActive.store(GetParamValueById(*learn) >= 0.5f);
    for (const auto id : {GetReservedInternalParamId(kReservedInternalMidiChannel, 0),
                          GetReservedInternalParamId(kInternalTakeoverMode, 0)})
        if (id)
            ApplyMidiServiceParam(*id);
    for (std::uint32_t index : kMpeParams)
        if (const auto id = GetReservedGlobalParamId(index, 0))
            ApplyMidiServiceParam(*id);

    if (mNksHostCallback)
    {
        Steinberg::IPtr<Steinberg::FUnknown> host = mNksHostCallback;
        mNksNotifier.SetSender([host](std::int32_t inCode, std::int64_t inSize, const void* inData) {
            auto* callback = static_cast<nks::INKSHostCallback*>(static_cast<Steinberg::FUnknown*>(host.get()));
            return static_cast<std::int64_t>(callback->sendToHost(inCode, inSize, inData));
        });
    }
}

void BaseController::ReleaseEditServices()
{
    BindPolyLimiters(true);
    for (SlotActions& actions : mSlotActions)
        actions.Clear();
    mNksNotifier.SetSender(nullptr);
    mNksNotifier.ClearHostCallback();
    mEditedParamId = kNoParamId;
    mOpenHostEdits.clear();
    mWaitingHostEdits.clear();
    mParamIdAutomation = kNoParamId;
    mIdsUnderEdition.clear();
}

std::string BaseController::GetUserMidiConfigPath() const
{
    const std::string& programData = Resources::GetInstance()->GetProgramDataFolder();
    if (programData.empty())
        return {};
    const std::string product = JuceVorlakeLib::InstrumentCatalog::GetFullName(mSlots[0][0].mInstrumentId, true);
    if (product.empty())
        return {};
    return programData + "/" + kMakerFolderName + "/" + product + "/tmp/plugin.prefmidi.xml";
}

bool BaseController::ApplyMidiServiceParam(std::uint32_t inParamId)
{
    const BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr || !param->GetValue()->IsFloat())
        return false;
    if (GetReservedInternalParamId(kReservedInternalMidiChannel, 0) == inParamId)
    {
        // The host re-reads the MIDI mapping only when the channel filter really moved.
        const std::int32_t channel = std::clamp(ItemIndexOfValue(*param), 0, 16);
        if (channel == mProgramChangeChannel)
            return true;
        mProgramChangeChannel = channel;
        if (componentHandler)
            componentHandler->restartComponent(Vst::kMidiCCAssignmentChanged);
        return true;
    }
    if (GetReservedInternalParamId(kInternalTakeoverMode, 0) == inParamId)
    {
        const std::int32_t mode = ItemIndexOfValue(*param);
        if (mode >= 0 && mode <= 2)
            SetGlobalTakeoverMode(mode);
        return true;
    }
    if (std::any_of(std::begin(kMpeParams), std::end(kMpeParams),
                    [&](std::uint32_t inIndex) { return GetReservedGlobalParamId(inIndex, 0) == inParamId; }))
    {
        // The host reads the MPE zone through the MIDI mapping: a real change
        // makes it ask again.
        if (UpdateMpeState(inParamId) && componentHandler)
            componentHandler->restartComponent(Vst::kMidiCCAssignmentChanged);
        return true;
    }
    return false;
}

void BaseController::ShowEditorNotification(const std::string& inText)
{
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && !messages->isThisTheMessageThread())
    {
        std::weak_ptr<int> alive = mReactionsAlive;
        juce::MessageManager::callAsync([this, alive, inText] {
            if (!alive.expired())
                ShowEditorNotification(inText);
        });
        return;
    }
    if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView); view != nullptr && mViewComp)
        view->ShowNotification(inText);
}

void BaseController::HideViewTooltips()
{
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && !messages->isThisTheMessageThread())
    {
        std::weak_ptr<int> alive = mReactionsAlive;
        juce::MessageManager::callAsync([this, alive] {
            if (!alive.expired())
                HideViewTooltips();
        });
        return;
    }
    if (mUIBuilder)
        mUIBuilder->HideTooltipsAndMessage();
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (GetGuiOpenFlag(slot) && mSlotUIBuilders[slot])
            mSlotUIBuilders[slot]->HideTooltipsAndMessage();
}

} // namespace Vorlake::WrapperLib
