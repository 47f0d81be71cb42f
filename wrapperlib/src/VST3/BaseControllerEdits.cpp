// The edit pipeline: every parameter change made inside the plug-in (editor,
// actions, macros, MIDI, hardware) passes performEdit on the message thread,
// which records undo, marks the preset modified, notifies the listeners,
// follows links and macro mappings and forwards the value to the host or the
// engine. Also the gestures, listener re-registration and encoder helpers.
#include "VST3/BaseController.h"

#include "Params/HostDetector.h"
#include "Params/ItemIndex.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr float kRelativeCentre = 64.f / 127.f;

bool IsMessageThread()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

// The maker's controller models whose encoders are smoothed and whose buttons toggle.
constexpr const char* kSmoothedEncoderModel = "Orvex Mk2";
constexpr const char* kToggleButtonModel = "Orvex Mk2";

} // namespace

InternalParam* BaseController::GetInternalParamObject(std::uint32_t inParamId)
{
    if ((inParamId & kInternalParamFlag) == 0 || inParamId == kNoParamId)
        return nullptr;
    return static_cast<InternalParam*>(FindParamOrLog(inParamId));
}

std::optional<float> BaseController::GetFloatValue(std::uint32_t inParamId)
{
    const BaseParameter* param = FindParamOrLog(inParamId);
    if (param == nullptr || !param->GetValue()->IsFloat())
        return std::nullopt;
    return param->GetValue()->GetFloat();
}

std::optional<ParamValue> BaseController::GetValueBeforeEdit(std::uint32_t inParamId) const
{
    for (auto edit = mEditsInProgress.rbegin(); edit != mEditsInProgress.rend(); ++edit)
        if (edit->first == inParamId)
            return edit->second;
    return std::nullopt;
}

bool BaseController::PerformEditOnMessageThread(std::uint32_t inSource, std::uint32_t inParamId,
                                                const ParamValue& inValue)
{
    if (!IsMessageThread() && mMessageListener)
    {
        mMessageListener->PostMessageToMessageQueue(kMessagePerformEdit, static_cast<int>(inSource),
                                                    static_cast<int>(inParamId), inValue);
        return true;
    }
    BaseParameter* param = FindParamOrLog(inParamId);
    if (param == nullptr)
        return false;
    if (*param->GetValue() == inValue)
        return true;
    if (param->GetValue()->IsFloat() != inValue.IsFloat())
    {
        CLog::Write("parameters", kLogError, "Invalid parameter type", param->GetName());
        return false;
    }
    return performEdit(inSource, inParamId, inValue, param, GetSlotOfParamId(inParamId));
}

bool BaseController::performEdit(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue,
                                 BaseParameter* inParam, std::uint32_t inSlot)
{
    if (inParam == nullptr)
        return false;
    const bool isInternal = ParamId(inParamId).IsInternal();

    // A complete gesture opens with the host's beginEdit, for a parameter the
    // host's list holds only: a begin for an id it never heard of would open
    // an automation write or an undo step on no parameter of the host's,
    // which hosts refuse, assert on or record as garbage.
    const bool hostGesture = inSource == kSourceGesture && IsHostParamId(inParamId);
    if (hostGesture)
        SendHostBeginEdit(inParamId);

    const ParamValue previous = *inParam->GetValue();
    const bool quietSource = IsQuietSource(inSource);
    if (!quietSource)
        AddParameterUndoableChange(inSource, inParamId, previous, inValue);
    // The macro moves a host automation causes are made while it is applied
    // (by the listeners below): after it, their targets are recorded again.
    struct SkippedEchoesEnd
    {
        UndoRecorder& mRecorder;
        bool mFromHost;
        ~SkippedEchoesEnd()
        {
            if (mFromHost)
                mRecorder.ForgetSkippedEchoes();
        }
    } skippedEchoesEnd{mControllerUndo.GetRecorder(), inSource == kSourceHost};

    // The value must be of the descriptor's kind and size.
    const ParamDescriptor& descriptor = GetDescriptorOfId(inParamId);
    const bool descriptorIsFloat = descriptor.mDefaultValue.IsFloat();
    if (!inValue.IsFloat() && !descriptorIsFloat && (descriptor.mFlags & kParamVariableSize) == 0 &&
        inValue.GetSize() > descriptor.mDefaultValue.GetSize())
    {
        CLog::Write("parameters", kLogError, "parameter value size set (", inValue.GetSize(),
                    ") is bigger than the param data descriptor size (", descriptor.mDefaultValue.GetSize(), ")");
        return false;
    }
    if (inValue.IsFloat() != descriptorIsFloat)
    {
        CLog::Write("parameters", kLogError, "Invalid parameter type", descriptor.mName);
        return false;
    }

    // Program changes reported by the engine under hosts that need it, and the host automation mark.
    const auto programChange = GetReservedVstParamId(kReservedVstProgramChange, 0);
    if (mHostCode == kHostProTools && inSource == kSourceEngine && programChange && !isInternal &&
        (descriptor.mVstFlags & kVstProgramChange) != 0 && inParamId >= *programChange)
    {
        SelectProgramFromMidi(static_cast<std::int32_t>(inParamId - *programChange), inValue.GetFloat());
        return true;
    }
    if (inSource == kSourceHost && !isInternal && mParamIdAutomation == kNoParamId)
    {
        CLog::Write("parameters", kLogInfo, "Set mParamIdAutomation to ", inParamId);
        mParamIdAutomation = inParamId;
    }
    // The host's edit of the automated parameter ends its automation mark, also
    // when a listener or a linked edit throws: a mark left behind would keep
    // every later edit of another parameter from the host (sent past it to the
    // processor) until the host automated this one again. Only the host's edit
    // ends it: an edit of it from elsewhere nested in the host's (a listener)
    // belongs to that automation.
    struct AutomationMarkEnd
    {
        BaseController& mController;
        std::uint32_t mParamId;
        bool mFromHost;
        ~AutomationMarkEnd()
        {
            if (!mFromHost || mController.mParamIdAutomation != mParamId)
                return;
            CLog::Write("parameters", kLogInfo, "Reset mParamIdAutomation to -1");
            mController.mParamIdAutomation = kNoParamId;
        }
    } automationMarkEnd{*this, inParamId, inSource == kSourceHost};

    // Only a real edit of a saved value marks the current preset modified: values
    // being put back (state, preset, the macro mappings on hold) and the engine's
    // own reports do not.
    bool marks = !quietSource;
    if (inSource == kSourceEngine && !descriptor.mUpdatePresetChangeFromEngine)
        marks = false;
    // The busy bytes only: an edit while initial values or a host state are
    // applied (a behaviour moving a saved value) marks like any other.
    const bool slotBusy = std::any_of(std::begin(mSlots[0]), std::end(mSlots[0]),
                                      [](const auto& inRecord) { return inRecord.mBusy.load(); });
    if (marks && EditMarksPresetModified(descriptor.mFlags) && !IsPresetLoading() && !slotBusy && !mSlotSelecting &&
        !mParamMappingMgr.IsOnHold() && previous != inValue)
        MarkPresetModified(inParamId, inSlot, descriptor.mSingleId);

    // Values being put back reach no listener (they would echo the load); a
    // preview only tells the listeners and stores nothing.
    const bool preview = inSource == kSourceTakeoverPreview;
    {
        // The listeners may ask what the edit left (also when one throws, the
        // entry goes with the edit).
        struct EditInProgress
        {
            std::vector<std::pair<std::uint32_t, ParamValue>>& mEdits;
            ~EditInProgress() { mEdits.pop_back(); }
        } inProgress{mEditsInProgress};
        mEditsInProgress.emplace_back(inParamId, previous);
        if (SetsWithoutListeners(inSource))
            inParam->SetValue(ParamValue(inValue), inSource, kNotifyNever);
        else if (preview)
            inParam->NotifyListeners(&inValue, inSource);
        else
            inParam->SetValue(ParamValue(inValue), inSource, kNotifyAlways);
    }

    // Linked parameters follow with the same source, so a preview previews
    // them too (in part-transfer mode the transfer is announced instead).
    if (inValue.IsFloat())
    {
        if (mParamMappingMgr.IsInPartTransferMode())
            AnnounceParamTransfer(inParamId, inValue.GetFloat());
        else
            for (const auto& [linkedId, linkedValue] : GetLinkedParamValues(inParamId, inValue.GetFloat()))
                SetParamValue(inSource, linkedId, ParamValue(linkedValue));
    }

    if (!preview)
    {
        // A new MIDI channel silences what the old one left sounding.
        if (IsUserInterfaceSource(inSource))
            if (const auto channel = GetReservedInternalParamId(kReservedInternalMidiChannel, 0);
                channel && *channel == inParamId)
            {
                const auto [allSoundsOff, found] =
                    FindSlotParamIdByName(mSlots[0][0].mInstrumentId, 0, "VST3_CtrlAllSoundsOff");
                if (found)
                {
                    SetParamValue(kSourceInternal, allSoundsOff, ParamValue(1.f));
                    SetParamValue(kSourceInternal, allSoundsOff, ParamValue(0.f));
                }
                // The keys go off also for an instrument without that
                // parameter: the note-offs of keys held on the old channel
                // are no longer listened to, so those notes would hang.
                SwitchKeyboardNotesOff();
            }

        // The macro mappings follow the edit, but not their own writes (no loop)
        // nor values being put back.
        if (!quietSource && inSource != kSourceMappedEdit)
        {
            const std::uint32_t mapping = descriptor.mMappingFlags;
            // Storing the value in a mapping, or as a mapped base, takes a
            // float: a data value read as one is 0, and the mapping would
            // keep 0 in place of the user's value.
            if ((mapping & kMappable) != 0 && inValue.IsFloat())
                mParamMappingMgr.OnOwnerEdited(inSource, static_cast<std::int32_t>(inParamId), inValue.GetFloat());
            if ((mapping & kMappingDrivesMappedEdit) != 0)
                mParamMappingMgr.PerformMappedEdit(inSource, static_cast<std::int32_t>(inParamId));
            if ((mapping & kMappingBaseValueParameter) != 0 && inValue.IsFloat())
                mParamMappingMgr.OnBaseValueParamEdited(inSource, static_cast<std::int32_t>(inParamId),
                                                        inValue.GetFloat());
            if ((mapping & kMappingTotalValueParameter) != 0)
                if (const auto target = FindSlotParamIdByName(mSlots[0][inSlot < kSlotCount ? inSlot : 0].mInstrumentId,
                                                              inSlot, descriptor.mMappingParam);
                    target.second && target.first != inParamId)
                    SetParamValue(inSource, target.first, inValue);
        }
        // A macro's name is text (a data value): a typed name renames the macro.
        if (!quietSource && inSource != kSourceMappedEdit && (descriptor.mMappingFlags & kMacroNameParameter) != 0)
            mParamMappingMgr.OnMacroNameParamChanged(static_cast<std::int32_t>(inParamId));
    }

    // What goes on to the engine or the host: only sources that mean a change
    // of sound, once the controller is ready.
    bool eligible = IsForwardedSource(inSource);
    if (mHostCode == kHostFruityLoops && inSource == kSourceMidiController)
        eligible = true;
    // This host hands its changes of parameters it cannot automate only to
    // the first seventeen reserved parameters of slot 0 of each of the two
    // groups (host-visible, then internal: entries 0-16 and 102-118 of the
    // table, whose host-visible group holds 3 x 34 entries).
    if (mHostCode == kHostFruityLoops && inSource == kSourceHost && (descriptor.mVstFlags & kVstCanAutomate) == 0)
    {
        const ReservedParamIdTable& table = CurrentReservedTable();
        const ReservedGroup group = isInternal ? ReservedGroup::kInternal : ReservedGroup::kVst;
        for (std::uint32_t index = 0; index <= 16 && !eligible; ++index)
            eligible = table.Get(group, index, 0) == inParamId;
    }
    const bool forward =
        !preview && ((descriptor.mFlags & kParamAudioSamplePath) != 0 || (eligible && mInitialised && !IsNotReady()));
    if (!preview && (forward || inSource == kSourceEngine) && (descriptor.mFlags & kParamSavedInPrefFile) != 0 &&
        mInitialised && inSlot < kSlotCount)
        SaveSlotPreferences(inSlot, inParamId);
    // What leaves the controller is what the parameter holds now, not the
    // edit's own value: a listener may have set it again (a forcer holding it,
    // a proxy), and its nested edit has already sent that value on. Sending
    // the edit's value after it would leave the engine playing, and the host
    // recording, a value the parameter refused while the editor and the next
    // saved state show the other one.
    const ParamValue forwarded = preview ? inValue : *inParam->GetValue();
    if (forward)
    {
        if (isInternal || inSlot == 1 || inSlot == 2)
        {
            const bool mappedElsewhere = IsUserInterfaceSource(inSource) && (inSlot == 1 || inSlot == 2) &&
                                         mParamMappingMgr.IsParamMacroMapped(static_cast<std::int32_t>(inParamId));
            // The slot's polyphony limiter decides what the engine plays of its parameters.
            const std::optional<float> limited =
                forwarded.IsFloat() ? GetPolyLimitedValue(inSlot, inParamId) : std::nullopt;
            if (!mappedElsewhere)
                SendParamToProcessor(inParamId, limited ? ParamValue(*limited) : forwarded);
        }
        else
        {
            const bool macroControl = (descriptor.mMappingFlags & kMappable) != 0 && descriptor.mNbMapping == 1 &&
                                      descriptor.mMappingIndex < 0;
            if (!macroControl)
            {
                if (mHostCode == kHostProTools && mParamIdAutomation != kNoParamId && mParamIdAutomation != inParamId)
                {
                    CLog::Write("parameters", kLogWarning, "dont performEdit ", inParamId, " (", descriptor.mName,
                                ") during parameter ", mParamIdAutomation,
                                " automation. Send directly to the processor.");
                    SendParamToProcessor(inParamId, forwarded);
                }
                else
                {
                    mPerformEditParamId = inParamId;
                    CLog::Write("parameters", kLogNotice, "[performEdit] ", inParamId, " ", descriptor.mName);
                    const double normalized =
                        forwarded.IsFloat() ? static_cast<double>(ToHostNormalized(forwarded.GetFloat())) : 0.0;
                    OpenHostEdit(inParamId);
                    if (EditController::performEdit(inParamId, normalized) != Steinberg::kResultOk && !mSlotSelecting)
                        CLog::Write("message", kLogWarning, "could not send vst param perform edit : id ", inParamId,
                                    " name ", descriptor.mName, " value ", normalized);
                    mPerformEditParamId = kNoParamId;
                }
            }
        }
    }

    // A complete gesture closes with endEdit.
    if (hostGesture)
        EditController::endEdit(inParamId);
    return !preview;
}

void BaseController::SendParamToProcessor(std::uint32_t inParamId, const ParamValue& inValue)
{
    ProcessDataManager* dataManager = mEngineHost ? mEngineHost->FindProcessDataManager() : nullptr;
    const std::string name = GetDescriptorOfId(inParamId).mName;
    if (dataManager == nullptr)
    {
        CLog::Write("parameters", kLogError, "Processor: could not process internal paramdata (id:", inParamId,
                    ", name:", name, ") PluginManager or ProcessDataMgr not initialized");
        return;
    }
    // A slot without an engine has nobody to read the value: slot 0's would
    // be queued and dropped on the audio thread, with an error line written
    // from there for each one. A slot with one is never held back: no engine entry here is put on hold. A
    // slot changes engine by an exchange under its swap lock, and every
    // queued value carries the instrument it was meant for, so the engine
    // that drains the queue takes it, or drops it with a log when it belongs
    // to another instrument. A value held back here would be lost for good:
    // the engine would keep its old value while the control shows the new
    // one, and the user would get no sign of it.
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    if (PlugInsManager* manager = mEngineHost->FindPlugInsManager())
        if (slot >= manager->GetSlotCount() || !manager->GetCurrentSlot(slot).HasHandler())
            return;
    std::size_t size = 0;
    const std::uint8_t* data = inValue.GetData(size);
    if (!dataManager->PushParamDataToProcessorFromUIThread(static_cast<std::int32_t>(inParamId), data, size))
        CLog::Write("parameters", kLogError, "Processor: could not process internal paramdata (id:", inParamId,
                    ", name:", name, ")");
}

void BaseController::SelectProgramFromMidi(std::int32_t inChannel, float inValue)
{
    CLog::Write("midi", kLogNotice, "Program Change message catch to select a preset chan ", inChannel, " val ",
                inValue);
    if (mProgramChangeChannel != 0 && mProgramChangeChannel != inChannel + 1)
        return;
    const float value = std::isfinite(inValue) ? std::clamp(inValue, 0.f, 1.f) : 0.f;
    PresetBrowserControllerOrThrow().SelectPlaylistEntry(static_cast<std::int32_t>(std::lround(value * 127.f)));
}

PresetBrowserController& BaseController::PresetBrowserControllerOrThrow()
{
    if (!mPresetBrowserController)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPresetBrowserController;
}

void BaseController::SwitchKeyboardNotesOff()
{
    // Each key the way the keyboard releases it: a key already up is left alone.
    for (std::int32_t note = 0; note < 128; ++note)
        SetKeyboardNote(note, false, false);
}

// -- Gestures ------------------------------------------------------------------------------------

bool BaseController::IsHostParamId(std::uint32_t inParamId)
{
    // The host's list holds the main slot's parameters without the internal flag.
    const ParamId id(inParamId);
    return !id.IsInternal() && id.Slot() == 0;
}

void BaseController::BeginEdit(std::uint32_t inSource, std::uint32_t inParamId)
{
    OpenEdit(inSource, inParamId, false);
}

void BaseController::BeginEditOnFirstChange(std::uint32_t inSource, std::uint32_t inParamId)
{
    OpenEdit(inSource, inParamId, true);
}

void BaseController::OpenEdit(std::uint32_t inSource, std::uint32_t inParamId, bool inOnFirstChange)
{
    const std::uint32_t hostId = mParamMappingMgr.GetHostIdOfMappedParam(inParamId);
    if (IsHostParamId(hostId))
    {
        if (mEditedParamId != kNoParamId)
            CLog::Write("parameters", kLogError, "[BeginEdit] Currently editing param ", mEditedParamId.load(),
                        " while receiving another param ", hostId);
        mEditedParamId = hostId;
        CLog::Write("parameters", kLogNotice, "[BeginEdit] ", hostId);
        mWaitingHostEdits.insert(hostId);
        if (!inOnFirstChange)
            OpenHostEdit(hostId);
    }
    if (ShouldRecordUndo(inSource, inParamId))
        mIdsUnderEdition.insert(inParamId);
}

void BaseController::OpenHostEdit(std::uint32_t inHostId)
{
    if (mWaitingHostEdits.erase(inHostId) == 0)
        return;
    mOpenHostEdits.insert(inHostId);
    SendHostBeginEdit(inHostId);
}

void BaseController::EndEdit(std::uint32_t /*inSource*/, std::uint32_t inParamId)
{
    const std::uint32_t hostId = mParamMappingMgr.GetHostIdOfMappedParam(inParamId);
    if (IsHostParamId(hostId))
    {
        if (mEditedParamId != hostId)
            CLog::Write("parameters", kLogError, "[EndEdit] Trying to end parameter ", hostId,
                        " while the edited parameter is ", mEditedParamId.load());
        CLog::Write("parameters", kLogNotice, "[EndEdit] ", hostId);
        // A gesture that waited for a change and saw none tells the host nothing.
        mWaitingHostEdits.erase(hostId);
        if (mOpenHostEdits.erase(hostId) != 0)
            EditController::endEdit(hostId);
        mEditedParamId = kNoParamId;
    }
    if (mIdsUnderEdition.erase(inParamId) != 0 && mIdsUnderEdition.empty())
    {
        mLastEditTime = std::chrono::steady_clock::now();
        OnEditGesturesEnded();
    }
}

// -- Listener registration -------------------------------------------------------------------

void BaseController::ChangeRegisteredController(IParamListener* inListener, std::uint32_t inOldId,
                                                std::uint32_t inNewId)
{
    UnregisterControllerFrom(inOldId, inListener, "inOldParamId", "InternalParamIds::GetParamIndex(inOldParamId)",
                             "Vorlake::WrapperLib::BaseController::ChangeRegisteredController");
    if (inNewId != kNoParamId)
        RegisterController(inNewId, inListener);
}

std::int32_t BaseController::MIDICCAssignmentParamChanged()
{
    const auto id = GetReservedInternalParamId(3, 0);
    if (!id)
        return -1;
    const auto value = GetFloatValue(*id);
    // Only whole parameter ids count; anything else means no target.
    if (!value || !std::isfinite(*value) || *value < 0.f || *value > 2147483647.f)
        return -1;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(*value));
}

// -- Encoder helpers ---------------------------------------------------------------------------

float BaseController::DecodeRelativeEncoder(std::uint32_t inParamId, float inValue)
{
    static std::map<std::uint32_t, float> sLastValues;
    const std::string& controllerName = CurrentHardwareControllerName();
    if (IsGenericControllerName(controllerName))
    {
        const auto found = sLastValues.find(inParamId);
        if (found == sLastValues.end())
        {
            sLastValues[inParamId] = inValue;
            return 0.f;
        }
        const float last = found->second;
        found->second = inValue;
        if (inValue > last)
            return 1.f;
        if (inValue < last)
            return -1.f;
        return inValue > 0.5f ? 1.f : -1.f;
    }
    if (inValue == kRelativeCentre || inValue == 0.f || !std::isfinite(inValue))
        return 0.f;
    SetParamValue(kSourceInternal, inParamId, ParamValue(kRelativeCentre));
    const auto step = static_cast<int>(std::lround(std::clamp(inValue, 0.f, 1.f) * 127.f));
    return static_cast<float>(AccelerateEncoder(step - 64));
}

int BaseController::AccelerateEncoder(int inDelta)
{
    const int delta = std::clamp(inDelta, -1, 1);
    if (CurrentHardwareControllerName() != kSmoothedEncoderModel)
        return delta;
    static float sTotal = 0.f;
    if ((sTotal > 0.f && delta < 0) || (sTotal < 0.f && delta > 0))
        sTotal = 0.f;
    sTotal += 0.2f * static_cast<float>(delta);
    if (std::fabs(sTotal) >= 1.f)
    {
        const int steps = static_cast<int>(std::lround(sTotal));
        sTotal = 0.f;
        return steps;
    }
    return 0;
}

void BaseController::ApplyEncoderIncrement(std::uint32_t inParamId, float inIncrement)
{
    BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr || !param->GetValue()->IsFloat() || !std::isfinite(inIncrement))
        return;
    SetParamValue(kSourceInternal, inParamId,
                  ParamValue(EncoderStepped(param->GetNbItems(), param->GetValue()->GetFloat(), inIncrement)));
}

float BaseController::ToggleFromController(std::uint32_t inParamId, float inValue)
{
    static std::map<std::uint32_t, bool> sStates;
    if (CurrentHardwareControllerName() != kToggleButtonModel || HostDetector::DetectHost() != 10)
        return inValue;
    bool& state = sStates[inParamId];
    state = !state;
    return state ? 1.f : 0.f;
}

} // namespace Vorlake::WrapperLib
