#include "VST3/EngineHost.h"

#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "Params/ProcessorDescriptors.h"
#include "VorlakeProcessor/MultiPlugInHandler.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "platform/win32/Paths.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Vorlake::WrapperLib
{

namespace
{
// Every binding sends the engines the values saved in states, also while a host
// state is restored: the preset lists leave out what only a state saves (the
// portamento pedal, "Porta On/Off"), so a restore bound with them would leave
// the engine playing the old value while the controller shows the restored
// one, a restore that does not sound as it was saved.
constexpr bool kBindStateLists = true;
// The descriptor of a parameter id of slot 0's instrument: the index is the
// id within its slot, with the internal flag kept.
const ParamDescriptor* DescriptorOfOwnId(std::uint32_t inInstrumentId, std::uint32_t inParamId)
{
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(inInstrumentId);
    if (descriptors == nullptr)
        return nullptr;
    const std::uint32_t index = ParamId(inParamId).FlaggedIndex();
    try
    {
        return &descriptors->GetDescriptor(index);
    }
    catch (...)
    {
        return nullptr;
    }
}

// The plug-in binary folder of the bundle whose description folder is given:
// the description sits in Contents/Resources, the binaries in Contents/<arch>-linux.
std::string BundleBinaryFolder(const std::string& inDescriptionPath)
{
#if defined(__aarch64__)
    constexpr const char* kArchFolder = "aarch64-linux";
#else
    constexpr const char* kArchFolder = "x86_64-linux";
#endif
    if (inDescriptionPath.empty())
        return {};
    const std::filesystem::path contents = std::filesystem::path(inDescriptionPath).parent_path().parent_path();
    if (contents.empty())
        return {};
    return (contents / kArchFolder).string();
}
} // namespace

// The controller as the engine manager and the process-data conversion ask it.
class EngineHost::ControllerLink final : public IParametersModifier, public IProcessDataController
{
public:
    explicit ControllerLink(BaseController& ioController) : mController(ioController) {}

    // -- IParametersModifier: the values binding sends to a fresh engine --------------
    std::optional<float> GetCurrentFloatValue(std::uint32_t inParamId, std::uint32_t /*inSlot*/) override
    {
        std::size_t size = 0;
        if (const std::uint8_t* data = mController.GetParamDataView(inParamId, size); data != nullptr && size == 4)
        {
            float value = 0.0f;
            std::memcpy(&value, data, sizeof value);
            return value;
        }
        const ParamDescriptor* descriptor =
            DescriptorOfOwnId(mController.GetSlotInstrumentId(GetSlotOfParamId(inParamId)), inParamId);
        if (descriptor == nullptr || !descriptor->mDefaultValue.IsFloat())
            return {};
        return descriptor->mDefaultValue.GetFloat();
    }
    ParamBytes GetCurrentValueBytes(std::uint32_t inParamId) override
    {
        std::size_t size = 0;
        const std::uint8_t* data = mController.GetParamDataView(inParamId, size);
        return {data, static_cast<std::uint32_t>(size)};
    }
    // Engine values only the slot's view shows are read back while it is open (audio thread).
    bool IsSlotViewActive(std::uint32_t inSlot) override { return mController.GetGuiOpenFlag(inSlot); }

    // -- IProcessDataController -----------------------------------------------------------
    std::optional<std::uint32_t> GetReservedParamId(ReservedParamTable inTable, std::uint32_t inIndex,
                                                    std::uint32_t inSlot) const override
    {
        // The keyboard table is the controller's global group (its keyboard
        // notes play as notes), the MIDI table its internal group (the input
        // channel filter) and the other table its host-visible group.
        switch (inTable)
        {
            case ReservedParamTable::kKeyboard:
                return mController.GetReservedGlobalParamId(inIndex, inSlot);
            case ReservedParamTable::kMidi:
                return mController.GetReservedInternalParamId(inIndex, inSlot);
            case ReservedParamTable::kOther:
                return mController.GetReservedVstParamId(inIndex, inSlot);
        }
        return std::nullopt;
    }
    const ParamDescriptor& GetParamDescriptorById(std::uint32_t inParamId) const override
    {
        return mController.GetDescriptorOfId(inParamId);
    }
    float GetCurrentParamValue(std::uint32_t inParamId) const override
    {
        return mController.GetParamValueById(inParamId);
    }
    ParamValueBytes GetParamValueBytes(std::uint32_t inParamId) const override
    {
        std::size_t size = 0;
        const std::uint8_t* data = mController.GetParamDataView(inParamId, size);
        return {size, data};
    }
    void SetParamValueFromSource(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue) override
    {
        mController.SetParamValue(inSource, inParamId, inValue);
    }
    bool IsProcessingActive() const override { return mController.IsInitialised(); }
    std::uint32_t GetSlotInstrumentId(std::uint32_t inSlot) const override
    {
        return mController.GetSlotInstrumentId(inSlot);
    }
    std::uint32_t GetSlotInstrumentInUse(std::uint32_t inSlot) const override { return GetSlotInstrumentId(inSlot); }
    std::optional<std::uint32_t> GetPartControllerParamId(std::uint32_t inMainParamId,
                                                          std::uint32_t inSlot) const override
    {
        return mController.GetPartControllerParamId(inMainParamId, inSlot);
    }
    // While MIDI learn is on, incoming controllers are learnt, not applied.
    bool IsMidiAssignmentBlocked() const override { return mController.IsMidiLearnActive(); }
    // The controller's own macro mapping manager: the tables it publishes.
    const Macros::SnapshotPublisher* GetMappingSnapshots() override
    {
        return &mController.GetParamMappingMgr().GetPublisher();
    }
    bool IsMappingEditInProgress() const override { return mController.GetParamMappingMgr().IsMappingEditInProgress(); }
    // The controller is its own MIDI configuration manager: the processing side reads its published tables.
    ProcessDataServices::MidiConfigManager* GetMidiConfigManager() override { return &mController; }
    ProcessDataServices::OutputMidiManager* GetOutputMidiManager() override
    {
        return mController.GetOutputMidiManager();
    }
    void ApplyRecordedSlotValues() override {}

private:
    BaseController& mController;
};

// The engine manager's slots as the process-data conversion sees them.
class EngineHost::SlotsLink final : public IEngineSlots, public ISlotParameters
{
public:
    SlotsLink(PlugInsManager& ioManager, std::uint32_t inInstrumentId)
        : mManager(ioManager), mInstrumentId(inInstrumentId)
    {
    }

    // Points the adapters at the current handlers (user-interface thread, slots paused or idle).
    void Refresh()
    {
        for (std::uint32_t slot = 0; slot < mAdapters.size(); ++slot)
            mAdapters[slot].SetHandler(slot < mManager.GetSlotCount() ? mManager.GetCurrentSlot(slot).mHandler.get()
                                                                      : nullptr);
    }

    IEngineSlotHandler* GetSlotHandler(std::uint32_t inSlot) override
    {
        if (inSlot >= mAdapters.size() || mAdapters[inSlot].GetHandler() == nullptr)
            return nullptr;
        return &mAdapters[inSlot];
    }
    std::uint32_t GetSlotListSize() const override { return mManager.GetSlotCount(); }
    std::int32_t GetProcessorSlotId(std::uint32_t inSlot) const override
    {
        return inSlot < mManager.GetSlotCount() ? mManager.GetCurrentSlot(inSlot).mProcessorId : -1;
    }
    std::int32_t GetTransitionKind() const override { return mManager.GetTransitionKind(); }

    // The process-data conversion takes its values from the controller and
    // reads no parameter objects through this view.
    std::uint32_t GetInstrumentId() const override { return mInstrumentId; }
    const ParamInterface* GetParameter(std::uint32_t /*inDescriptorIndex*/) const override { return nullptr; }

private:
    PlugInsManager& mManager;
    std::uint32_t mInstrumentId;
    std::array<PlugInHandlerAdapter, PlugInsManager::kMaxSlots> mAdapters;
};

// One slot's live parameters as the binding reads them: the values the
// controller holds now, whatever put them there (a host state, a preset load,
// the default preset, a program change). The binding sends every one of them
// to the slot's engine, so what the controller shows is what the engine plays.
class EngineHost::SlotValues final : public ISlotParameters
{
public:
    SlotValues(BaseController& ioController, std::uint32_t inInstrumentId, std::uint32_t inSlot)
        : mController(ioController), mInstrumentId(inInstrumentId), mSlot(inSlot)
    {
    }

    std::uint32_t GetInstrumentId() const override { return mInstrumentId; }
    const ParamInterface* GetParameter(std::uint32_t inDescriptorIndex) const override
    {
        return mController.FindParamInSlot(ParamId::FromFlaggedIndex(mSlot, inDescriptorIndex).Raw());
    }

private:
    BaseController& mController;
    std::uint32_t mInstrumentId;
    std::uint32_t mSlot;
};

EngineHost::EngineHost() = default;

EngineHost::~EngineHost()
{
    Release();
}

bool EngineHost::Init(BaseController& ioController)
{
    mControllerLink = std::make_unique<ControllerLink>(ioController);
    mManager = std::make_unique<PlugInsManager>();
    mSlotsLink = std::make_unique<SlotsLink>(*mManager, ioController.GetMainInstrumentId());
    mDataManager = ioController.CreateProcessDataManager();
    // Every block and every queued value goes through it: without one the
    // set-up stops, as for engines the manager refuses.
    if (!mDataManager)
    {
        CLog::Write("init", kLogError, "[EngineHost] no process data manager");
        return false;
    }
    // A processor list the manager refuses (an unnamed processor, ids out of
    // order) stops the set-up: going on would bind engines to the wrong
    // descriptors and report a working plug-in that plays the wrong engine.
    mManagerInitFailed = !mManager->Init(mControllerLink.get(), &ioController.GetPerformanceManager());
    if (mManagerInitFailed)
        return false;
    if (!LoadEngines(ioController))
        return false;
    // Without a main engine the set-up goes on: the plug-in declares no input
    // or MIDI-out buses and slot 0 stays silent.
    if (!mManager->GetCurrentSlot(0).HasHandler())
        CLog::Write("init", kLogWarning, "[EngineHost] no main engine in slot 0");
    mSlotsLink->Refresh();
    mDataManager->SetUp(mControllerLink.get(), mSlotsLink.get());
    for (std::uint32_t slot = 0; slot < mManager->GetSlotCount(); ++slot)
        mDataManager->InitSlot(slot);
    mMixerSlots = std::make_unique<PlugInsManagerSlots>(*mManager);
    mMixer = std::make_unique<PlugInsMixer>(*mMixerSlots, mDataManager.get());
    return true;
}

bool EngineHost::LoadEngines(BaseController& ioController)
{
    // The description names each engine module by its Windows file name (its
    // ".dll"); the module is the .so of that name in the plug-in's own binary
    // folder, else in the bundle's, and never anywhere else.
    std::vector<std::string> folders;
    const std::string ownFolder = GetParentDirectory(GetCurrentModulePath());
    if (!ownFolder.empty())
        folders.push_back(ownFolder);
    const std::string bundleFolder = BundleBinaryFolder(ioController.GetParamXmlPath());
    if (!bundleFolder.empty())
        folders.push_back(bundleFolder);
    mManager->SetEngineFolders(std::move(folders));
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = mManager->LoadPlugInsFactories();
    mEngineCreationMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    return loaded;
}

bool EngineHost::BindSlot(BaseController& ioController, std::uint32_t inSlot)
{
    if (!mManager || inSlot >= mManager->GetSlotCount())
        return false;
    SlotEntry& entry = mManager->GetCurrentSlot(inSlot);
    if (!entry.HasHandler())
        return false;
    SlotValues values(ioController, ioController.GetSlotInstrumentId(inSlot), inSlot);
    return mManager->BindParameters(entry, kBindStateLists, {&values, inSlot}, {});
}

bool EngineHost::BindParamsToEngines(BaseController& ioController, std::uint32_t inSlot)
{
    // Without engines there is nothing to bind, which is no failure.
    if (!mManager)
        return true;
    if (inSlot >= BaseController::kSlotCount)
        return false;
    // Nor is a part the mixer holds no engine for (a single-part instrument's
    // mixer has slot 0 only): reported as a failed bind, a part load that did
    // load answered as refused.
    if (inSlot >= mManager->GetSlotCount())
        return true;
    // First every slot's polyphony limits follow the instruments the slots
    // hold now (the multi-part limits when both parts hold one).
    ioController.BindPolyLimiters();
    // Slot 0 stands for the whole preset: every slot that holds an
    // instrument and an engine is bound; a part only itself.
    const std::uint32_t last = inSlot == 0 ? mManager->GetSlotCount() : inSlot + 1;
    bool result = true;
    for (std::uint32_t slot = inSlot; slot < last; ++slot)
    {
        const bool bind =
            slot == 0 || (ioController.GetSlotInstrumentId(slot) != 0 && mManager->GetCurrentSlot(slot).HasHandler());
        // The audio side keeps off the slot while its engine gets its values
        // and its per-block lists are fitted to the instrument it now holds (a
        // slot without an engine too: it may have changed instrument). When
        // the slot's mirrored values move to arrays of another size, every
        // slot keeps off: a block of another slot reads and writes them too
        // (slot 0's macros drive the parts' parameters) and would write into
        // the freed array. Slots are taken in ascending order, as every holder
        // of several takes them, so no two holders wait for each other.
        const std::uint32_t count = mManager->GetSlotCount();
        const bool all = mDataManager && mDataManager->InitSlotReplacesMirror(slot);
        const std::uint32_t from = all ? 0 : slot;
        const std::uint32_t to = all ? count : slot + 1;
        for (std::uint32_t held = from; held < to; ++held)
            mManager->SetSlotPaused(true, held);
        // Let go on every way out: a binding that throws would otherwise
        // leave the slots paused, silent for the rest of the session.
        struct Resume
        {
            PlugInsManager& mSlots;
            std::uint32_t mFrom, mTo;
            ~Resume()
            {
                for (std::uint32_t held = mFrom; held < mTo; ++held)
                    mSlots.SetSlotPaused(false, held);
            }
        } resume{*mManager, from, to};
        if (bind)
        {
            result = BindSlot(ioController, slot) && result;
            mSlotsLink->Refresh();
        }
        if (mDataManager)
            mDataManager->InitSlot(slot);
    }
    return result;
}

std::int32_t EngineHost::GetSlotProcessor(std::uint32_t inSlot) const
{
    if (!mManager || inSlot >= mManager->GetSlotCount())
        return -1;
    const SlotEntry& entry = mManager->GetCurrentSlot(inSlot);
    return entry.HasHandler() ? entry.mProcessorId : -1;
}

bool EngineHost::PrepareSlotEngine(BaseController& ioController, std::uint32_t inSlot, std::int32_t inProcessor,
                                   std::int32_t inInstrumentId, bool inBind)
{
    if (!mManager || inSlot >= mManager->GetSlotCount())
        return false;
    // The pending entry is the audio thread's at an exchange, under the swap
    // lock: a request that timed out earlier may be picked up as soon as the
    // host processes again, so the entry is changed only under that lock.
    LockSwap(inSlot);
    struct Unlock
    {
        EngineHost& mHost;
        std::uint32_t mSlot;
        ~Unlock() { mHost.UnlockSwap(mSlot); }
    } unlock{*this, inSlot};
    SlotEntry& pending = mManager->GetSpareSlot(inSlot);
    if (!mManager->PutProcessorInstanceInSlot(pending, inProcessor, inInstrumentId))
        return false;
    if (!inBind || !pending.HasHandler())
        return true;
    SlotValues values(ioController, static_cast<std::uint32_t>(std::max(inInstrumentId, 0)), inSlot);
    return mManager->BindParameters(pending, kBindStateLists, {&values, inSlot}, {});
}

bool EngineHost::BindPendingEngine(BaseController& ioController, std::uint32_t inSlot)
{
    if (!mManager || inSlot >= mManager->GetSlotCount())
        return true;
    SlotEntry& pending = mManager->GetSpareSlot(inSlot);
    if (!pending.HasHandler())
        return true;
    SlotValues values(ioController, ioController.GetSlotInstrumentId(inSlot), inSlot);
    return mManager->BindParameters(pending, kBindStateLists, {&values, inSlot}, {});
}

void EngineHost::Release()
{
    if (!mManager)
        return;
    if (mMixer)
        mMixer->StartThreads(false);
    mManager->SetSlotPaused(true, 0);
    mMixer.reset();
    mMixerSlots.reset();
    mDataManager.reset();
    mManager.reset();
    mSlotsLink.reset();
    mControllerLink.reset();
}

// -- ISwapSlots ----------------------------------------------------------------------------------

std::uint32_t EngineHost::GetSlotCount() const
{
    return mManager ? mManager->GetSlotCount() : 0;
}

bool EngineHost::HasOldEngine(std::uint32_t inSlot) const
{
    return inSlot < GetSlotCount() && mManager->GetTransitionSlot(inSlot).HasHandler();
}

bool EngineHost::TryLockSwap(std::uint32_t inSlot)
{
    return inSlot < GetSlotCount() && mManager->TryLockTransitionSlot(inSlot);
}

bool EngineHost::TryLockProcessing(std::uint32_t inSlot)
{
    return inSlot < GetSlotCount() && mManager->TryLockSlot(inSlot);
}

void EngineHost::UnlockProcessing(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        mManager->UnlockSlot(inSlot);
}

void EngineHost::UnlockSwap(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        mManager->UnlockTransitionSlot(inSlot);
}

void EngineHost::LockSwap(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        mManager->SetTransitionSlotPaused(true, inSlot);
}

void EngineHost::LockProcessing(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        mManager->SetSlotPaused(true, inSlot);
}

void EngineHost::MoveCurrentToOld(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        SwapSlotEntries(mManager->GetCurrentSlot(inSlot), mManager->GetTransitionSlot(inSlot));
}

void EngineHost::ExchangePendingAndCurrent(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        SwapSlotEntries(mManager->GetSpareSlot(inSlot), mManager->GetCurrentSlot(inSlot));
}

void EngineHost::MoveOldToCurrent(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        SwapSlotEntries(mManager->GetTransitionSlot(inSlot), mManager->GetCurrentSlot(inSlot));
}

void EngineHost::RetireOldEngine(std::uint32_t inSlot)
{
    if (inSlot >= GetSlotCount())
        return;
    mSlotsLink->Refresh();
    SlotEntry old = std::move(mManager->GetTransitionSlot(inSlot));
    mManager->AddToCacheOrDestroy(std::move(old));
}

void EngineHost::ReleasePendingEngine(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        mManager->ReleaseSlot(inSlot);
}

void EngineHost::ReadHeldNotes(std::uint32_t inSlot, std::array<std::uint64_t, 2>& outMask,
                               std::int32_t& outCount) const
{
    outMask = {};
    outCount = 0;
    if (mDataManager)
        mDataManager->ReadHeldNotes(inSlot, outMask, outCount);
}

void EngineHost::HandOverPreProcessor(std::uint32_t inSlot)
{
    if (inSlot < GetSlotCount())
        WrapperLib::HandOverPreProcessor(mManager->GetCurrentSlot(inSlot).mHandler.get(),
                                         mManager->GetTransitionSlot(inSlot).mHandler.get());
}

} // namespace Vorlake::WrapperLib
