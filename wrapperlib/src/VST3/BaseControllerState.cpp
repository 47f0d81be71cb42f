// The controller's state chunks: what the host saves with its project
// (getState), reads back (setState, readState), and how a received state or the
// default preset is applied on the message thread.
#include "VST3/BaseController.h"

#include "Params/HostDetector.h"
#include "Params/InstrumentTable.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLoader.h"
#include "Preset/PresetLocations.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "PresetManager/PresetParamWrapper.h"
#include "Tutorials/TutorialAction.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/DefaultPreset.h"
#include "VST3/PlaylistStateKeys.h"
#include "VST3/StateChunk.h"
#include "basictools/Log.h"
#include "basictools/XmlTools.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace Vorlake::WrapperLib
{
namespace
{
using JuceVorlakeLib::PresetData;

constexpr const char* kProductTitle = "KYV V";
// How errors name the MIDI configuration a state carries.
constexpr const char* kStateMidiConfigSource = "the state's MIDI configuration";
// Edits that a state or default preset makes carry the controller's own origin.
constexpr std::uint32_t kStateOrigin = kSourceInternal;
// Reserved internal parameter that holds the hardware controller's name.
constexpr std::uint32_t kReservedInternalMidiControllerName = 8;
// Longest wait of a state save on another thread for the message thread.
constexpr int kStateCollectWaitMs = 500;

// Clears the flag however the application ends.
class ScopedFlag
{
public:
    explicit ScopedFlag(std::atomic<bool>& ioFlag) : mFlag(ioFlag) { mFlag.store(true); }
    ~ScopedFlag() { mFlag.store(false); }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    std::atomic<bool>& mFlag;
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

// Controller models that earlier releases saved under names of their own,
// with the model that now answers for each. The rows map onto the four
// models the controller definitions know: a name with no definition behind
// it would select no controller, leaving the user's keyboard without its
// screens and with no sign why.
struct ModelRename
{
    const char* mOld;
    const char* mCurrent;
};
constexpr ModelRename kEarlierModelNames[] = {
    {"Orvex 49", "Orvex"},
    {"Orvex 61", "Orvex"},
    {"Orvex 88", "Orvex"},
    {"Orvex Mk1", "Orvex"},
    {"Pelto 25", "Pelto"},
    {"Pelto 37", "Pelto"},
    {"Pelto Mk1", "Pelto"},
    {"Tessik Mk1", "Tessik"},
    {"Tessik S", "Tessik"},
    {"Generic", "Generic Keyboard"},
    {"Generic MIDI Keyboard", "Generic Keyboard"},
    {"USB Keyboard", "Generic Keyboard"},
};

// The current model name of a controller name kept in a state (any case).
std::string CurrentHardwareModelName(const std::string& inSaved)
{
    const std::string wanted = NormaliseHardwareDeviceName(inSaved);
    for (const ModelRename& rename : kEarlierModelNames)
        if (NormaliseHardwareDeviceName(rename.mOld) == wanted)
            return rename.mCurrent;
    return inSaved;
}

// The request a host state loads under: the whole preset, synchronously, with
// an empty path. A loader of its own, so the loader thread's next request can
// never take the state's place during its load; its first step writes the
// values into the live parameters on this (the message) thread.
class HostStateLoader final : public JuceVorlakeLib::PresetLoader
{
public:
    // inFile: the file the state's preset came from, when the state knows it.
    HostStateLoader(JuceVorlakeLib::IPresetManager* inManager, const std::string& inFile) : PresetLoader(inManager)
    {
        mCurrentRequest.mSlot = 0;
        mCurrentRequest.mAsync = 0;
        mCurrentRequest.mFromHostState = true;
        if (!inFile.empty())
            mCurrentRequest.mPath = JuceVorlakeLib::PresetPathToWide(std::filesystem::u8path(inFile));
    }
    bool Post(const JuceVorlakeLib::PresetLoadRequest&) override { return false; }
    int LoadStep1(PresetData& ioPreset, const JuceVorlakeLib::PresetLoadRequest& inRequest,
                  JuceVorlakeLib::IPresetParamWrapper& ioWrapper) override
    {
        if (mManager != nullptr && mManager->GetLoadContext())
            ioWrapper.SelectAlternateLoadContext();
        else
            ioWrapper.SelectLoadContext();
        const bool applied =
            ioWrapper.ApplyPresetData(ioPreset, static_cast<std::uint32_t>(std::max(inRequest.mSlot, 0)), 0);
        return applied ? AsyncPresetLoader::kStepApplied : AsyncPresetLoader::kStepFailed;
    }
    void Stop() override {}
    bool IsBusy() const override { return false; }
};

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

bool BaseController::ApplyStateOnlyValues(const PresetData& inState)
{
    bool changed = false;
    ForEachStateParam([&](const ParamDescriptor& inDescriptor, std::uint32_t inId) {
        if ((inDescriptor.mFlags & (kParamSavedInPreset | kParamResetOnLoad)) != 0)
            return;
        BaseParameter* param = FindParamInSlot(inId);
        if (param == nullptr || param->GetValue() == nullptr)
            return;
        ParamValue value;
        if (inDescriptor.mDefaultValue.IsFloat())
        {
            // A state without the value leaves the parameter as it is.
            const auto found = inState.mValues.find(inDescriptor.mName);
            if (found == inState.mValues.end())
                return;
            value = ParamValue(found->second);
        }
        else
        {
            const auto found = inState.mData.find(inDescriptor.mName);
            if (found == inState.mData.end())
                return;
            std::string bytes = found->second;
            // Fitted to the parameter's size, as preset loads do.
            if ((inDescriptor.mFlags & kParamVariableSize) == 0)
                bytes.resize(inDescriptor.mDefaultValue.GetSize(), '\0');
            value.SetData(bytes.data(), bytes.size());
        }
        if (*param->GetValue() == value)
            return;
        param->SetValue(std::move(value), kStateOrigin, kNotifyAlways);
        changed = true;
    });
    return changed;
}

// -- Writing ------------------------------------------------------------------------------------

std::shared_ptr<const PresetData> BaseController::BuildStatePresetOfManager(PresetManager& ioManager)
{
    // Only the "savedinstate" parameters of every slot, read into a copy of the
    // current preset; the wrapper's apply mode stays as it is.
    JuceVorlakeLib::IPresetParamWrapper& wrapper = ioManager.GetPresetParamWrapper();
    PresetData state;
    if (auto* ours = dynamic_cast<PresetParamWrapper*>(&wrapper))
    {
        // The wrapper's own mask comes back after the read, also on a throw:
        // left at "savedinstate", the next preset it reads (a save, a temporary
        // preset) would carry only the state's parameters and lose the rest of
        // the sound.
        const std::uint32_t mask = ours->GetFilterMask();
        ours->SetFilterMask(kParamSavedInState);
        try
        {
            state = ours->GetPresetData(0);
        }
        catch (...)
        {
            ours->SetFilterMask(mask);
            throw;
        }
        ours->SetFilterMask(mask);
    }
    else
    {
        // A wrapper of another kind has no filter mask to set: its alternate
        // load context is its one way to take only the "savedinstate"
        // parameters. Without it the state would carry every parameter, and
        // a restore would overwrite values no state is meant to hold.
        wrapper.SelectAlternateLoadContext();
        state = wrapper.GetPresetData(0);
    }
    const PresetData& current = ioManager.GetCurrentPreset();
    state.mId = current.mId;
    if (state.mId.mName.empty() || state.mId.mPack.empty())
    {
        state.mId.mName = "STATE";
        state.mId.mPack = "STATE";
    }
    state.mSlotIds = current.mSlotIds;
    state.mSlotPartIds = current.mSlotPartIds;
    AddReservedStateKeys(state, &ioManager);
    auto built = std::make_shared<const PresetData>(std::move(state));
    std::shared_ptr<const PresetData> previous;
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        previous = std::exchange(mStateStore.mLastBuiltState, built);
    }
    // The previous baseline (thousands of values) goes outside the lock a
    // save from another thread may be waiting for.
    previous.reset();
    return built;
}

PresetData BaseController::BuildStatePresetWithoutManager()
{
    PresetData state;
    CollectStateValues(state);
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
    AddReservedStateKeys(state, nullptr);
    return state;
}

std::shared_ptr<const PresetData> BaseController::BuildStatePreset()
{
    const auto build = [this]() -> std::shared_ptr<const PresetData> {
        if (mPresetManager)
            return BuildStatePresetOfManager(*mPresetManager);
        return std::make_shared<const PresetData>(BuildStatePresetWithoutManager());
    };
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        return build();

    // The preset manager, its parameter wrapper and the parameter values change
    // on the message thread (data values are reallocated there): a host saving
    // from another thread has the state built there.
    struct Built
    {
        std::mutex mMutex;
        std::condition_variable mDone;
        bool mReady = false;
        std::shared_ptr<const PresetData> mState;
        std::string mError;
    };
    auto built = std::make_shared<Built>();
    std::weak_ptr<std::atomic<bool>> alive = mStateStore.mAlive;
    juce::MessageManager::callAsync([alive, built, build] {
        const auto flag = alive.lock();
        if (!flag || !flag->load())
            return;
        std::shared_ptr<const PresetData> state;
        std::string error;
        try
        {
            state = build();
        }
        catch (const std::exception& exception)
        {
            error = exception.what();
            if (error.empty())
                error = "unknown error";
        }
        catch (...)
        {
            error = "unknown error";
        }
        std::lock_guard<std::mutex> lock(built->mMutex);
        built->mState = std::move(state);
        built->mError = std::move(error);
        built->mReady = true;
        built->mDone.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(built->mMutex);
        if (built->mDone.wait_for(lock, std::chrono::milliseconds(kStateCollectWaitMs), [&] { return built->mReady; }))
        {
            if (!built->mError.empty())
                throw std::runtime_error(built->mError);
            return std::move(built->mState);
        }
    }
    // The message thread is held elsewhere (perhaps by the host waiting for this
    // very call): the save is not lost. Without a preset manager the values are
    // read here as before; with one, the manager and its wrapper are left alone
    // and the last state built on the message thread is saved with the current
    // float values (data values are reallocated on the message thread and keep
    // the ones of that state).
    CLog::Write("state", kLogWarning, "[getState] the message thread did not answer within ", kStateCollectWaitMs,
                " ms; state built on the host's thread");
    if (!mPresetManager)
        return std::make_shared<const PresetData>(BuildStatePresetWithoutManager());
    PresetData state;
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        if (!mStateStore.mLastBuiltState)
            throw std::runtime_error("no state was built on the message thread yet");
        state = *mStateStore.mLastBuiltState;
    }
    state.mData[kStateKeyModified] = mPresetManager->IsModified() ? "1" : "0";
    ForEachStateParam([&](const ParamDescriptor& inDescriptor, std::uint32_t inId) {
        const auto stored = state.mValues.find(inDescriptor.mName);
        if (stored == state.mValues.end())
            return;
        const BaseParameter* param = FindParamInSlot(inId);
        if (param != nullptr && param->GetValue() != nullptr && param->GetValue()->IsFloat())
            stored->second = param->GetValue()->GetFloat();
    });
    return std::make_shared<const PresetData>(std::move(state));
}

BaseController::BaselineRefreshBatch::BaselineRefreshBatch(BaseController& ioController) : mController(ioController)
{
    ++mController.mBaselineBatchDepth;
}

BaseController::BaselineRefreshBatch::~BaselineRefreshBatch()
{
    if (--mController.mBaselineBatchDepth > 0 || !mController.mBaselineRefreshPending)
        return;
    mController.mBaselineRefreshPending = false;
    mController.RefreshStateBaseline();
}

void BaseController::RefreshStateBaseline()
{
    if (!mPresetManager)
        return;
    if (mBaselineBatchDepth > 0)
    {
        mBaselineRefreshPending = true;
        return;
    }
    try
    {
        BuildStatePresetOfManager(*mPresetManager);
    }
    catch (const std::exception& error)
    {
        CLog::Write("state", kLogWarning,
                    "The state kept for saves from other threads was not updated: ", error.what());
    }
}

void BaseController::AddReservedStateKeys(PresetData& ioPreset, const PresetManager* inManager)
{
    if (inManager != nullptr)
        ioPreset.mData[kStateKeyModified] = inManager->IsModified() ? "1" : "0";
    // The liked-presets, playlist and stage-view keys need the preset browser
    // controller, which a product without GUI file does not create; the state
    // is saved without them rather than refused (a refused save loses the
    // plug-in's whole part of the host's project). The liked view is kept only
    // while the preset playing is one of the liked ones, so a project reopens
    // on a list that holds it. This editor has no stage view to keep.
    if (inManager != nullptr && mPresetBrowserController && mPresetBrowserController->GetBrowsingMode() == 1 &&
        inManager->GetCurrentPreset().mId.mFavorite)
        ioPreset.mData[kStateKeyLiked] = "1";
    AddPlaylistStateKeys(mPresetBrowserController ? mPresetBrowserController->GetPlaylistController() : nullptr,
                         ioPreset);
    // The whole current configuration, so a state restores its assignments
    // even where the configuration files differ or it was never saved.
    if (IsStandaloneWrapper() && !IsMidiConfigSavedInState())
        ioPreset.mData.erase(kStateKeyMidiConfig);
    else
        ioPreset.mData[kStateKeyMidiConfig] = GetCurrentMidiConfigAsXml();
}

Steinberg::tresult PLUGIN_API BaseController::getState(Steinberg::IBStream* ioState)
{
    try
    {
        // Edits the host sent only to the processor belong in the state too.
        mAudio.FollowHostValues();
        if (ioState == nullptr)
        {
            CLog::Write("state", kLogError, "Condition failed  => state stream [getState] no stream given");
            return Steinberg::kResultFalse;
        }
        const std::shared_ptr<const PresetData> state = BuildStatePreset();
        CLog::Write("state", kLogInfo, "[getState] Bank:", state->mId.mPack, " Preset:", state->mId.mName);
        WriteStateArchiveDump(*state, "debug_getStateController.bin");
        // A state the host could store only in part must not pass for a saved one.
        if (!WriteStateToStream(ioState, *state))
            return Steinberg::kResultFalse;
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
    // What this call refuses is the reason the host can ask for afterwards.
    CLog::SetLastRefusal({});
    try
    {
        // No state, or one without a byte: a project saved with nothing to
        // restore. Nothing changes and nothing failed.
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
        if (result == Steinberg::kInvalidArgument)
        {
            CLog::Write("state", kLogWarning, "setState error ", result);
            return Steinberg::kResultOk;
        }
        if (result != Steinberg::kResultOk)
        {
            // The reader's own refusal says what was wrong and stays the reason.
            std::string reason = CLog::TakeLastRefusal();
            CLog::WriteRefusal("state", kLogWarning, "setState error ", result);
            CLog::SetLastRefusal(reason.empty()
                                     ? "setState error " + std::to_string(result) + ": the state could not be read"
                                     : std::move(reason));
            return result;
        }
        // Only a state that was read is dumped decoded (a refused one left the
        // preset empty); the raw stream above keeps every state received.
        WriteStateArchiveDump(received, "debug_setStateController" + std::to_string(count) + ".bin");
        // A state saved by a newer version of the instrument would be refused
        // when applied on the message thread, after the host was told it was
        // restored: refuse it here, where the host still hears about it.
        if (mPresetManager &&
            !mPresetManager->CheckPresetVersions(received, static_cast<std::int32_t>(kMainInstrumentId)))
        {
            CLog::WriteRefusal(
                "state", kLogWarning, "setState refused: the state was saved by a newer version of the instrument (",
                received.mId.mInstrumentVersion, ", installed ",
                mPresetManager->GetPresetParamWrapper().GetInstrumentVersion(received.mId.mInstrumentId), ")");
            return Steinberg::kResultFalse;
        }

        // The MIDI configuration is parsed only when the state is applied, after
        // the host was told it was restored: a text that would be refused then
        // refuses the state now.
        if (const auto midiConfig = received.mData.find(kStateKeyMidiConfig); midiConfig != received.mData.end())
        {
            try
            {
                CheckXmlNestingDepth(midiConfig->second, kStateMidiConfigSource);
            }
            catch (const std::exception& error)
            {
                CLog::WriteRefusal("state", kLogError, "setState refused: ", error.what());
                return Steinberg::kResultFalse;
            }
        }
        mStateStore.mStateReceived.store(true);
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
        CLog::WriteRefusal("state", kLogError, "Condition failed  => setState: ", error.what());
    }
    catch (...)
    {
        CLog::WriteRefusal("state", kLogError, "Condition failed  => setState");
    }
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API BaseController::getLastRefusal(Steinberg::char8* outText, Steinberg::int32 inSize)
{
    const std::string reason = CLog::TakeLastRefusal();
    if (outText != nullptr && inSize > 0)
    {
        std::size_t length = std::min(reason.size(), static_cast<std::size_t>(inSize - 1));
        // Never cut a character in two.
        while (length > 0 && length < reason.size() && (static_cast<unsigned char>(reason[length]) & 0xC0) == 0x80)
            --length;
        std::copy_n(reason.data(), length, outText);
        outText[length] = '\0';
    }
    return reason.empty() ? Steinberg::kResultFalse : Steinberg::kResultOk;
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
            // Its state text names the version of the state received, which
            // its values are merged into.
            component.mId.mRuntimeText = mStateStore.mStateData.mId.mInstrumentVersion;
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

bool BaseController::IsPresetLoadUnderway()
{
    PresetManager* manager = mPresetManager.get();
    if (manager == nullptr)
        return false;
    // The audio path's slot-activity byte (IsEngineFlagSet) is not asked: it
    // stays set while the engines are ready, so every playing block would read
    // as a load.
    const JuceVorlakeLib::PresetLoader* loader = manager->GetAsyncPresetLoader();
    return (loader != nullptr && loader->IsBusy()) || manager->IsLoadBusy() || manager->IsPresetLoading();
}

Steinberg::tresult PLUGIN_API BaseController::isApplyingState()
{
    return mStateStore.mApplyPending.load() || IsPresetLoadUnderway() ? Steinberg::kResultTrue
                                                                      : Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API BaseController::isFillingPresetCatalogue()
{
    return mPresetBrowserController != nullptr && mPresetBrowserController->IsPopulating() ? Steinberg::kResultTrue
                                                                                           : Steinberg::kResultFalse;
}

bool BaseController::IsCurrentPresetFromHostState() const
{
    // The state reader marks the preset it reads; a later preset load makes
    // an unmarked preset current.
    return mStateStore.mApplyPending.load() || (mPresetManager && mPresetManager->GetCurrentPreset().mId.mRuntimeFlag);
}

void BaseController::InstallRestoredStateQuery()
{
    // One hook for the process: it asks the controller of the editor's own
    // preset manager, so each instance answers for itself.
    static std::once_flag once;
    std::call_once(once, [] {
        JuceVorlakeLib::Tutorials::TutorialAction::SetRestoredStateQuery([](JuceVorlakeLib::IPresetManager* inManager) {
            const auto* manager = dynamic_cast<const PresetManager*>(inManager);
            const BaseController* controller = manager != nullptr ? manager->GetController() : nullptr;
            return controller != nullptr && controller->IsCurrentPresetFromHostState();
        });
    });
}

bool BaseController::ApplyReceivedState()
{
    const BaselineRefreshBatch baseline(*this);
    // The audio side gets the mappings of the whole state at once.
    const ParamMappingMgr::SnapshotScope mappings(mParamMappingMgr);
    PresetData state;
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        // Several states posted before the first application: the newest is
        // applied once, later messages find nothing left to do. Applied again,
        // it would load the same state over whatever the user edited after
        // the first application, and those edits would be lost.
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
        // A state of an older project names its controller as it was then. An
        // empty name (the project was saved with no controller ever chosen)
        // leaves the controller the plug-in chose at start for the device
        // plugged in: selecting the list's first item instead would leave that
        // keyboard without its screens and browsing on every such project, with
        // no sign to the user, and the state would save back differently from
        // how it was read.
        if (!controllerName.empty())
            SelectHardwareControllerByName(CurrentHardwareModelName(controllerName));
    }
    if (hasMidiConfig)
        RestoreMidiConfigFromState(midiConfigName);
    else if (!IsStandaloneWrapper() && !GetCurrentMidiConfigName().empty())
        SetCurrentMidiConfigName(std::string(GetCurrentMidiConfigName()));
    mParamMappingMgr.SelectSlot(0);
    return result;
}

void BaseController::RestoreMidiConfigFromState(const std::string& inText)
{
    const std::size_t first = inText.find_first_not_of(" \t\r\n");
    // Older states kept only the configuration's name.
    if (first == std::string::npos || inText[first] != '<')
    {
        SetCurrentMidiConfigName(inText);
        return;
    }
    try
    {
        if (!SetCurrentMidiConfigFromXml(inText, kStateMidiConfigSource))
            CLog::Write("state", kLogError, "The MIDI config kept in the state holds no configuration");
    }
    catch (const std::exception& error)
    {
        CLog::Write("state", kLogError, "The MIDI config kept in the state cannot be read: ", error.what());
    }
}

bool BaseController::setStateFromPresetData(PresetData& ioData, bool inApplyModified)
{
    CLog::Write("state", kLogInfo, "In : ");
    PresetManager* manager = mPresetManager.get();
    JuceVorlakeLib::PresetLoader* loader = manager != nullptr ? manager->GetAsyncPresetLoader() : nullptr;
    if (manager == nullptr || loader == nullptr)
    {
        CLog::Write("state", kLogWarning, "Condition failed  => setStateFromPresetData: no preset manager");
        return false;
    }
    if (loader->UsesForbiddenInstrument(ioData))
    {
        CLog::Write("state", kLogWarning, "Condition failed  => setStateFromPresetData: preset '", ioData.mId.mName,
                    "' uses an instrument this plug-in does not load (", ioData.mId.mInstrumentId, ")");
        return false;
    }
    // The load refuses it too, but only after the browser context and the load
    // flags below have been changed.
    if (!manager->CheckPresetVersions(ioData, static_cast<std::int32_t>(kMainInstrumentId)))
    {
        CLog::Write("state", kLogWarning, "Condition failed  => setStateFromPresetData: preset '", ioData.mId.mName,
                    "' was saved by a newer version (", ioData.mId.mInstrumentVersion, ")");
        return false;
    }
    ScopedFlag applying(mSettingStateFromPresetData);
    const BaselineRefreshBatch baseline(*this);
    const ParamMappingMgr::SnapshotScope mappings(mParamMappingMgr);

    // Browser context. Without a preset browser controller (no GUI file) the
    // state still applies and these keys are only taken out: refused, the
    // project would reopen on the default sound, its own lost. The current
    // playlist entry is marked, not loaded: loading it would replace the
    // project's edited sound by the entry file's. This editor has no stage
    // view to show.
    if (const auto liked = ioData.mData.find(kStateKeyLiked); liked != ioData.mData.end())
    {
        if (mPresetBrowserController)
            mPresetBrowserController->SetBrowsingMode(1, true);
        ioData.mData.erase(liked);
    }
    const std::string entryFile = RestorePlaylistStateKeys(
        mPresetBrowserController ? mPresetBrowserController->GetPlaylistController() : nullptr, ioData);
    ioData.mData.erase(kStateKeyStageView);
    bool markModified = false;
    if (const auto modified = ioData.mData.find(kStateKeyModified); modified != ioData.mData.end())
    {
        markModified = inApplyModified && modified->second == "1" && mInitialised;
        ioData.mData.erase(modified);
    }
    // What no preset file carries never reaches the current preset.
    ioData.RemoveReservedStateKeys();

    // Loaded at once on this thread through the manager, as the newest load.
    manager->ResetLoadStateForHostState();
    const bool isCurrent = &ioData == &manager->GetCurrentPreset();
    // A playlist's preset is current from its entry's file, as when the entry
    // was loaded: with an empty path the Stage page would show the comment of
    // no preset for the one playing (a plainly wrong result). Without a known
    // entry the path is made from the name.
    HostStateLoader stateLoader(manager, ioData.mId.mPlaylistPreset != 0 ? entryFile : std::string());
    const bool result = manager->LoadPresetData(ioData, stateLoader);
    // Values saved in states but in no preset (the MIDI channel, the hardware
    // controller's name): the preset load leaves them out, the state has them.
    if (result && ApplyStateOnlyValues(ioData) && componentHandler && !mApplyingInitialValues)
        componentHandler->restartComponent(Steinberg::Vst::kParamValuesChanged);
    // A failed load leaves the current preset as it was: the failed preset's
    // slot ids copied into it would pair the sound still loaded with another
    // preset's slots, and the next saved state would name the wrong ones.
    if (result && !isCurrent)
    {
        PresetData& current = manager->GetCurrentPresetForEdit();
        current.mSlotIds = ioData.mSlotIds;
        current.mSlotPartIds = ioData.mSlotPartIds;
    }
    // A load that failed leaves the hardware showing what still plays: told
    // of it, the controller's display would name the preset that failed over
    // the sound of the one still loaded, a failure shown as a success.
    if (result && mOutputHWManager)
        mOutputHWManager->OnPresetDataLoaded(ioData);
    // The state's mark holds whatever the load gave: the preset it names was
    // saved with edits, so the preset still current afterwards shows it too.
    if (markModified)
    {
        manager->AnnounceModification(manager->GetCurrentPreset().mId, 0, -1);
        // The load made its start the history's clean place, but the sound
        // differs from its preset there: an undo back to it keeps the "*".
        GetUndoSystem().ForgetCleanMark();
        if (mOutputHWManager)
            mOutputHWManager->RefreshBrowserComponent();
    }
    CLog::Write("state", kLogInfo, "Out : ");
    return result;
}

// -- Default preset ---------------------------------------------------------------------------

bool BaseController::InitDefaultPreset(const std::string& inBank)
{
    const std::string root = JuceVorlakeLib::GetPresetsRootFolder();
    const std::string path = FindDefaultPresetPath(kProductTitle, root, kFeaturedPresetsFileName, inBank);
    CLog::Write("state", kLogInfo, "[InitDefaultPreset] Bank:", inBank, " Preset:", path);
    // Read aside: a file that cannot be read leaves the previous default
    // whole rather than half replaced by what the loader got through.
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
    else if (inValue.IsFloat() && value == 0.f && GetHostCode() == kHostReaper)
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
    // No bank with a default keeps the default read before; the variant is
    // switched all the same.
    for (const std::string& bank : banks)
        if (InitDefaultPreset(bank))
            break;
    PresetData preset = GetDefaultPresetData();
    CLog::Write("state", kLogInfo, "[loadMonoStereoDefault] Bank:", preset.mId.mPack, " Preset:", preset.mId.mName);
    SetVariation(value);
    setStateFromPresetData(preset, false);
}

bool BaseController::ReadDefaultPresetAtStart()
{
    // An effect with variants starts from its stereo bank.
    const auto& variants = JuceVorlakeLib::InstrumentVariations();
    const auto variant = variants.find(mSlots[0][0].mInstrumentId);
    const bool stereo = IsEffect() && variant != variants.end() && !variant->second.names.empty();
    return InitDefaultPreset(stereo ? "Stereo" : "");
}

bool BaseController::InitStateAtStart(bool inHasDefaultPreset)
{
    {
        std::lock_guard<std::mutex> lock(mStateStore.mMutex);
        mStateStore.mCurrentPreset = PresetData();
        mStateStore.mCurrentPreset.mId.mInstrumentId = static_cast<std::int32_t>(kMainInstrumentId);
        // In the form a state read back takes, so a saved state reads back identically.
        mStateStore.mCurrentPreset.UpgradeToCurrentVersion();
        mStateStore.mLastBuiltState.reset();
    }
    if (mPresetManager)
    {
        // The same form for the manager's current preset before any preset
        // loads, with the version texts a load would stamp.
        PresetData start;
        start.mId.mInstrumentId = static_cast<std::int32_t>(kMainInstrumentId);
        start.UpgradeToCurrentVersion();
        if (mPresetManager->HasPresetParamWrapper())
            mPresetManager->GetPresetParamWrapper().UpdatePresetVersions(start);
        mPresetManager->GetCurrentPresetForEdit() = std::move(start);
        mPresetManager->SetModified(false);
    }
    // Without a default preset nothing failed: the result byte stays true.
    // A host may save from its own thread before any save on the message
    // thread: the state to fall back on exists from the start. A default
    // preset read without a name is applied all the same: the user's own
    // opening preset, saved from a sound that no preset named, would
    // otherwise be dropped at every start without a sign.
    if (!inHasDefaultPreset)
    {
        mDefaultPresetResult = true;
        RefreshStateBaseline();
        return false;
    }
    PresetData preset = GetDefaultPresetData();
    // Applied as any preset load: the values saved in presets, "PresetLoading"
    // raised and lowered, the engines bound by the load itself.
    // The result byte tells whether the default preset was applied, not only read.
    try
    {
        mDefaultPresetResult = setStateFromPresetData(preset, false);
    }
    catch (const std::exception& error)
    {
        mDefaultPresetResult = false;
        CLog::Write("state", kLogError, "The default preset could not be applied: ", error.what());
    }
    RefreshStateBaseline();
    return mDefaultPresetResult;
}

void BaseController::ResetDefaultPresetData()
{
    std::lock_guard<std::mutex> lock(mStateStore.mMutex);
    mStateStore.mDefaultPresetData = PresetData();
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
