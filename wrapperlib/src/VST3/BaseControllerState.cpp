// The controller's state chunks: what the host saves with its project
// (getState), reads back (setState, readState), and how a received state or the
// default preset is applied on the message thread.
#include "VST3/BaseController.h"

#include "Params/InstrumentTable.h"
#include "Preset/PresetLocations.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/DefaultPreset.h"
#include "VST3/StateChunk.h"
#include "GUI/HostDetector.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{
using JuceVorlakeLib::PresetData;

constexpr const char* kProductTitle = "KYV V";
// Edits that a state or default preset makes carry the controller's own origin.
constexpr std::uint32_t kStateOrigin = 2;
// Reserved internal parameter that holds the hardware controller's name.
constexpr std::uint32_t kReservedInternalMidiControllerName = 8;
// Longest wait of a state save on another thread for the message thread.
constexpr int kStateCollectWaitMs = 500;

// Clears the flag however the application ends.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& ioFlag) : mFlag(ioFlag) { mFlag = true; }
    ~ScopedFlag() { mFlag = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& mFlag;
};

std::string TextOfValue(const ParamValue* inValue)
{
    if (inValue == nullptr || inValue->IsFloat())
        return {};
    std::size_t size = 0;
    const std::uint8_t* bytes = inValue->GetData(size);
    std::string text(reinterpret_cast<const char*>(bytes), size);
    // Stored texts may be padded with zeros up to the parameter's size.
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    return text;
}

} // namespace

// -- Values of the state ---------------------------------------------------------------------------

template <typename Visit>
void BaseController::ForEachStateParam(Visit&& inVisit)
{
    const std::uint32_t instrument = mSlots[0][0].mInstrumentId;
    if (instrument == 0)
        return;
    const InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Get(instrument);
    std::uint32_t index = 0;
    for (const ParamDescriptor& descriptor : descriptors.mVstParamDescriptors)
    {
        const std::uint32_t id = index++;
        if ((descriptor.mFlags & kParamSavedInState) != 0)
            inVisit(descriptor, id);
    }
    index = 0;
    for (const ParamDescriptor& descriptor : descriptors.mInternalParamDescriptors)
    {
        const std::uint32_t id = kInternalParamFlag + index++;
        if ((descriptor.mFlags & kParamSavedInState) != 0)
            inVisit(descriptor, id);
    }
}

void BaseController::CollectStateValues(PresetData& ioPreset)
{
    ForEachStateParam([&](const ParamDescriptor& inDescriptor, std::uint32_t inId) {
        const BaseParameter* param = FindParamInSlot(inId);
        if (param == nullptr || param->GetValue() == nullptr)
            return;
        const ParamValue& value = *param->GetValue();
        if (value.IsFloat())
            ioPreset.mValues[inDescriptor.mName] = value.GetFloat();
        else
        {
            std::size_t size = 0;
            const std::uint8_t* bytes = value.GetData(size);
            ioPreset.mData[inDescriptor.mName].assign(reinterpret_cast<const char*>(bytes), size);
        }
    });
}

bool BaseController::ApplyStateValues(const PresetData& inPreset)
{
    bool applied = false;
    ForEachStateParam([&](const ParamDescriptor& inDescriptor, std::uint32_t inId) {
        ParamValue value = inDescriptor.mDefaultValue;
        if (inDescriptor.mDefaultValue.IsFloat())
        {
            const auto found = inPreset.mValues.find(inDescriptor.mName);
            if (found != inPreset.mValues.end())
                value = found->second;
        }
        else
        {
            const auto found = inPreset.mData.find(inDescriptor.mName);
            if (found != inPreset.mData.end())
                value.SetData(found->second.data(), found->second.size());
        }
        applied = SetParamValue(kStateOrigin, inId, value) || applied;
    });
    return applied;
}

// -- Writing ------------------------------------------------------------------------------------

void BaseController::CollectStateValuesOnMessageThread(PresetData& ioPreset)
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        CollectStateValues(ioPreset);
        return;
    }
    // Parameter values change on the message thread (data values are
    // reallocated there): a host saving from another thread reads them there.
    struct Collected
    {
        std::mutex mMutex;
        std::condition_variable mDone;
        bool mReady = false;
        PresetData mPreset;
    };
    auto collected = std::make_shared<Collected>();
    std::weak_ptr<std::atomic<bool>> alive = mStateStore.mAlive;
    juce::MessageManager::callAsync([this, alive, collected] {
        const auto flag = alive.lock();
        if (!flag || !flag->load())
            return;
        PresetData preset;
        CollectStateValues(preset);
        std::lock_guard<std::mutex> lock(collected->mMutex);
        collected->mPreset = std::move(preset);
        collected->mReady = true;
        collected->mDone.notify_all();
    });
    std::unique_lock<std::mutex> lock(collected->mMutex);
    if (collected->mDone.wait_for(lock, std::chrono::milliseconds(kStateCollectWaitMs),
                                  [&] { return collected->mReady; }))
    {
        ioPreset.mValues = std::move(collected->mPreset.mValues);
        ioPreset.mData = std::move(collected->mPreset.mData);
        return;
    }
    lock.unlock();
    // The message thread is held elsewhere (perhaps by the host waiting for
    // this very call): the values are read here rather than not saved.
    CLog::Write("state", kLogWarning, "[getState] the message thread did not answer within ", kStateCollectWaitMs,
                " ms; values read on the host's thread");
    CollectStateValues(ioPreset);
}

PresetData BaseController::BuildStatePreset()
{
    PresetData state;
    CollectStateValuesOnMessageThread(state);
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        state.mId = mStateStore.mCurrentPreset.mId;
        state.mSlotIds = mStateStore.mCurrentPreset.mSlotIds;
        state.mSlotPartIds = mStateStore.mCurrentPreset.mSlotPartIds;
    }
    if (state.mId.mName.empty() || state.mId.mPack.empty())
    {
        state.mId.mName = "STATE";
        state.mId.mPack = "STATE";
    }
    AddReservedStateKeys(state);
    return state;
}

void BaseController::AddReservedStateKeys(PresetData& ioPreset)
{
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        ioPreset.mData[kStateKeyModified] = mStateStore.mCurrentPresetModified ? "1" : "0";
    }
    // The browser context keys need the preset browser controller, which a
    // product without GUI file does not create; the state is still saved
    // without them. The browser stand-in has no liked-presets mode, playlist
    // or stage view, so those keys are never written yet.
    ioPreset.mData[kStateKeyMidiConfig] = GetCurrentMidiConfigName();
}

Steinberg::tresult PLUGIN_API BaseController::getState(Steinberg::IBStream* ioState)
{
    try
    {
        if (ioState == nullptr)
        {
            CLog::Write("state", kLogError, "Condition failed  => state stream [getState] no stream given");
            return Steinberg::kResultFalse;
        }
        PresetData state = BuildStatePreset();
        CLog::Write("state", kLogInfo, "[getState] Bank:", state.mId.mPack, " Preset:", state.mId.mName);
        // A state the host could store only in part must not pass for a saved one.
        if (!WriteStateToStream(ioState, state))
            return Steinberg::kResultFalse;
        WriteStateArchiveDump(state, "debug_getStateController.bin");
        return Steinberg::kResultOk;
    }
    catch (const std::exception& error)
    {
        CLog::Write("state", kLogError, "Condition failed  => getState: ", error.what());
    }
    catch (...)
    {
        CLog::Write("state", kLogError, "Condition failed  => getState");
    }
    return Steinberg::kResultFalse;
}

// -- Reading ------------------------------------------------------------------------------------

Steinberg::tresult BaseController::readState(Steinberg::IBStream* inState, PresetData& outPreset)
{
    return ReadStateChunk(inState, outPreset);
}

Steinberg::tresult PLUGIN_API BaseController::setState(Steinberg::IBStream* inState)
{
    try
    {
        if (inState == nullptr)
        {
            CLog::Write("state", kLogNotice, "Empty state");
            return Steinberg::kResultOk;
        }
        const int count = ++mStateStore.mReceivedCount;
        WriteStateStreamDump(inState, "debug_setStateControllerIBStream" + std::to_string(count) + ".bin");

        // Read aside: a state that is refused leaves the last good one untouched.
        PresetData received;
        const Steinberg::tresult result = readState(inState, received);
        CLog::Write("state", kLogInfo, "[setState] Bank:", received.mId.mPack, " Preset:", received.mId.mName);
        if (result != Steinberg::kResultOk)
        {
            CLog::Write("state", kLogWarning, "setState error", result);
            return result == Steinberg::kInvalidArgument ? Steinberg::kResultOk : result;
        }

        mStateStore.mStateReceived.store(true);
        WriteStateArchiveDump(received, "debug_setStateController" + std::to_string(count) + ".bin");
        {
            std::lock_guard<std::mutex> lock(mStateStore.mMutex);
            if (mStateStore.mComponentStateData.mId.mRuntimeFlag)
            {
                for (const auto& [key, value] : mStateStore.mComponentStateData.mValues)
                    received.mValues[key] = value;
                mStateStore.mComponentStateData = PresetData();
            }
            mStateStore.mStateData = std::move(received);
            mStateStore.mApplyPending.store(true);
        }
        NotifyController(kMessageApplyReceivedState, 2, 0.f);
        OnStateReceived();
        return Steinberg::kResultOk;
    }
    catch (const std::exception& error)
    {
        CLog::Write("state", kLogError, "Condition failed  => setState: ", error.what());
    }
    catch (...)
    {
        CLog::Write("state", kLogError, "Condition failed  => setState");
    }
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API BaseController::setComponentState(Steinberg::IBStream* inState)
{
    try
    {
        if (!IsVst3AuWrapper() || HostDetector::DetectHost() != 15)
            return Steinberg::kResultOk;
        PresetData component;
        const Steinberg::tresult result = readState(inState, component);
        if (result == Steinberg::kResultOk)
        {
            std::lock_guard<std::mutex> lock(mStateStore.mMutex);
            mStateStore.mComponentStateData = std::move(component);
        }
        return result;
    }
    catch (...)
    {
        CLog::Write("state", kLogError, "Condition failed  => setComponentState");
    }
    return Steinberg::kResultFalse;
}

// -- Application on the message thread ---------------------------------------------------------

bool BaseController::ApplyReceivedState()
{
    PresetData state;
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        // Several states posted before the first application: the newest is
        // applied once, later messages find nothing left to do.
        if (!mStateStore.mApplyPending.exchange(false))
            return true;
        state = mStateStore.mStateData;
    }
    const auto midiConfig = state.mData.find(kStateKeyMidiConfig);
    const bool hasMidiConfig = midiConfig != state.mData.end();
    const std::string midiConfigName = hasMidiConfig ? midiConfig->second : std::string();

    const bool result = setStateFromPresetData(state, true);

    if (!IsStandaloneWrapper())
    {
        std::string controllerName;
        if (HasReservedInternalParam(kReservedInternalMidiControllerName, 0))
            controllerName = TextOfValue(GetReservedInternalParam(kReservedInternalMidiControllerName, 0)->GetValue());
        CLog::Write("state", kLogNotice, "Midi controller saved in state ", controllerName);
        // Hardware controllers are not part of the plug-in yet: nothing to select.
    }
    if (hasMidiConfig)
        SetCurrentMidiConfigName(midiConfigName);
    else if (!IsStandaloneWrapper() && !GetCurrentMidiConfigName().empty())
        SetCurrentMidiConfigName(std::string(GetCurrentMidiConfigName()));
    mParamMappingMgr.SelectSlot(0);
    return result;
}

bool BaseController::setStateFromPresetData(PresetData& ioData, bool inApplyModified)
{
    CLog::Write("state", kLogInfo, "In : ");
    ScopedFlag applying(mSettingStateFromPresetData);

    // Browser context: the stand-in browser has no liked mode, playlists or stage
    // view, so these keys are only taken out.
    ioData.mData.erase(kStateKeyLiked);
    ioData.mData.erase(kStateKeyPlaylist);
    ioData.mData.erase(kStateKeyPlaylistUuid);
    ioData.mData.erase(kStateKeyStageView);
    bool markModified = false;
    const auto modified = ioData.mData.find(kStateKeyModified);
    if (inApplyModified && modified != ioData.mData.end() && modified->second == "1" && mInitialised)
        markModified = true;
    ioData.RemoveReservedStateKeys();

    // Without a preset manager the values go straight to the parameters.
    const bool result = ApplyStateValues(ioData);
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        mStateStore.mCurrentPreset.mId = ioData.mId;
        mStateStore.mCurrentPreset.mSlotIds = ioData.mSlotIds;
        mStateStore.mCurrentPreset.mSlotPartIds = ioData.mSlotPartIds;
        mStateStore.mCurrentPresetModified = markModified;
    }
    if (componentHandler && !mApplyingInitialValues)
        componentHandler->restartComponent(Steinberg::Vst::kParamValuesChanged);
    CLog::Write("state", kLogInfo, "Out : ");
    return result;
}

// -- Default preset ---------------------------------------------------------------------------

bool BaseController::InitDefaultPreset(const std::string& inBank)
{
    const std::string root = JuceVorlakeLib::GetPresetsRootFolder();
    const std::string path = FindDefaultPresetPath(kProductTitle, root, kFeaturedPresetsFileName, inBank);
    CLog::Write("state", kLogInfo, "[InitDefaultPreset] Bank:", inBank, " Preset:", path);
    PresetData preset;
    if (!LoadDefaultPresetFile(path, root, preset))
        return false;
    std::lock_guard<std::mutex> lock(mStateStore.mMutex);
    mStateStore.mDefaultPresetData = std::move(preset);
    return true;
}

void BaseController::loadMonoStereoDefault(const ParamValue& inValue)
{
    std::vector<std::string> banks;
    const float value = inValue.IsFloat() ? inValue.GetFloat() : -1.f;
    if (inValue.IsFloat() && value == 1.f)
        banks = {"Mono", "Factory"};
    else if (inValue.IsFloat() && value == 0.5f)
        banks = {"MonoToStereo", "Stereo", "Factory"};
    else if (inValue.IsFloat() && value == 0.f && GetHostCode() == 10)
        banks = {"Stereo", "Factory"};
    else
    {
        CLog::Write("preset", kLogWarning,
                    "Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, will not load a "
                    "default preset.");
        return;
    }
    // The host's state wins over any default.
    if (mStateStore.mStateReceived.load())
        return;
    bool found = false;
    for (const std::string& bank : banks)
        if ((found = InitDefaultPreset(bank)))
            break;
    if (!found)
        return;
    PresetData preset = GetDefaultPresetData();
    CLog::Write("state", kLogInfo, "[loadMonoStereoDefault] Bank:", preset.mId.mPack, " Preset:", preset.mId.mName);
    // Variations come with the part services; until then only the preset applies.
    setStateFromPresetData(preset, false);
}

void BaseController::InitStateAtStart()
{
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        mStateStore.mCurrentPreset = PresetData();
        mStateStore.mCurrentPreset.mId.mInstrumentId = static_cast<std::int32_t>(kMainInstrumentId);
        // In the form a state read back takes, so a saved state reads back identically.
        mStateStore.mCurrentPreset.UpgradeToCurrentVersion();
        mStateStore.mCurrentPresetModified = false;
    }
    mDefaultPresetResult = InitDefaultPreset("");
    if (!mDefaultPresetResult)
        return;
    PresetData preset = GetDefaultPresetData();
    const bool initialValues = mApplyingInitialValues;
    mApplyingInitialValues = true;
    try
    {
        setStateFromPresetData(preset, false);
    }
    catch (const std::exception& error)
    {
        CLog::Write("state", kLogError, "The default preset could not be applied: ", error.what());
    }
    mApplyingInitialValues = initialValues;
}

JuceVorlakeLib::PresetData BaseController::GetDefaultPresetData() const
{
    std::lock_guard<std::mutex> lock(mStateStore.mMutex);
    return mStateStore.mDefaultPresetData;
}

JuceVorlakeLib::PresetData BaseController::GetReceivedStateData() const
{
    std::lock_guard<std::mutex> lock(mStateStore.mMutex);
    return mStateStore.mStateData;
}

bool BaseController::IsStateReceived() const
{
    return mStateStore.mStateReceived.load();
}

} // namespace Vorlake::WrapperLib
