// Slot parameter sets, parameter look-up by id and the reserved parameters.
#include "VST3/BaseController.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/PlugInsMixer.h"
#include "VorlakeProcessor/ProcessDataManager.h"

#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{

std::uint32_t IndexInSlot(std::uint32_t inParamId)
{
    return ParamId(inParamId).Index();
}

[[noreturn]] void ThrowParamNotFound(std::uint32_t inParamId)
{
    CLog::Write("internal", kLogError, "paraminterface is null ", "\n[LOG] ## ", "inParamId", " = ", inParamId,
                "\n[LOG] ## ", "InternalParamIds::IsInternalParam(inParamId)", " = ",
                (inParamId & kInternalParamFlag) != 0 ? 1 : 0);
    throw std::out_of_range("ParamInterface " + std::to_string(inParamId) + " not found");
}

} // namespace

// -- Slot data ---------------------------------------------------------------------------------

SlotData BaseController::GetSlotData(std::uint32_t inSlot)
{
    SlotData data;
    data.mSlot = inSlot < kSlotCount ? inSlot : 0;
    // Only the preset loader's thread in its loading state sees the loading set.
    data.mLoading = GetLoaderState() == 1;
    data.mRecord = &mSlots[data.mLoading ? 1 : 0][data.mSlot];
    data.mParameters = data.mLoading ? &mLoadingParameters : &parameters;
    data.mNotifier = &mNotifier;
    return data;
}

int BaseController::GetLoaderState() const
{
    // The loader's state on its own thread, 0 elsewhere. Every thread but the
    // loader's stops at an idle state or the thread id (the audio thread asks
    // too: two atomic reads, no lock, no thread-local storage).
    const AsyncPresetLoader* loader = mPresetLoader.load(std::memory_order_acquire);
    if (loader == nullptr)
        return 0;
    const int state = loader->GetState();
    return state != 0 && loader->RunsOnThisThread() ? state : 0;
}

const SlotParamSet& BaseController::GetParamSet(std::uint32_t inSlot, bool inLoading) const
{
    return mSlots[inLoading ? 1 : 0][inSlot < kSlotCount ? inSlot : 0].Params();
}

bool BaseController::BeginLoadingSet(std::uint32_t inSlot, std::uint32_t inInstrumentId)
{
    if (inSlot >= kSlotCount || GetLoaderState() != 1)
        return false;
    if (inSlot == 0)
    {
        // The loading set holds slot 0's instrument, and the parts play nothing:
        // only then is the live arrangement of slots what the set prepares.
        if (mSlots[1][0].mInstrumentId != mSlots[0][0].mInstrumentId || mSlots[0][1].mInstrumentId != 0 ||
            mSlots[0][2].mInstrumentId != 0)
            return false;
    }
    else
    {
        // A part keeps its instrument: the set gets that instrument's
        // parameters here. A part that changes instrument is not prepared
        // aside: the change closes the part's views and rebuilds its
        // behaviours (SwapSlotParamObjects, LoadActionsXml), and editor
        // components deleted on the loader thread while the editor paints
        // them crash the host. That load applies its values on the message
        // thread, with the slot's one behaviour list rebuilt in place.
        if (inInstrumentId == 0 || mSlots[0][inSlot].mInstrumentId != inInstrumentId)
            return false;
        if (!CreateParameters(GetSlotData(inSlot), inInstrumentId))
            return false;
    }
    SlotParamSet& params = mSlots[1][inSlot].Params();
    params.mLoadedInternal.assign(params.mInternalParameters.size(), 0);
    params.mLoadedVst.assign(params.mVstParameters.size(), 0);
    return true;
}

void BaseController::MarkLoadedValue(std::uint32_t inParamId)
{
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    if (slot >= kSlotCount || GetLoaderState() != 1)
        return;
    SlotParamSet& params = mSlots[1][slot].Params();
    const std::uint32_t index = IndexInSlot(inParamId);
    const bool internal = (inParamId & kInternalParamFlag) != 0;
    std::vector<std::uint8_t>& marks = internal ? params.mLoadedInternal : params.mLoadedVst;
    const std::size_t count = internal ? params.mInternalParameters.size() : params.mVstParameters.size();
    // The set's parameters may have been created by this very load.
    if (marks.size() != count)
        marks.resize(count, 0);
    if (index < marks.size())
        marks[index] = 1;
}

void BaseController::CopyKeptValues(std::uint32_t inSlot)
{
    if (inSlot >= kSlotCount)
        return;
    SlotRecord& live = mSlots[0][inSlot];
    SlotRecord& loading = mSlots[1][inSlot];
    if (loading.mInstrumentId == 0 || loading.mInstrumentId != live.mInstrumentId)
        return;
    SlotParamSet& from = live.Params();
    SlotParamSet& to = loading.Params();
    // The loading set is the one swapped out at the previous commit: what the
    // load did not write would come back from that older set, stale, in place
    // of the live values (the user's last edits lost, with no sign). So every
    // unwritten parameter takes the live value and changed flag, and a written
    // one its changed flag against the live value, before the described lists.
    const auto carry = [](auto& inFrom, auto& ioTo, const std::vector<std::uint8_t>& inLoaded) {
        const std::size_t count = std::min(inFrom.size(), ioTo.size());
        for (std::size_t index = 0; index < count; ++index)
        {
            if (!inFrom[index] || !ioTo[index])
                continue;
            if (index < inLoaded.size() && inLoaded[index] != 0)
                ioTo[index]->MarkChangedOver(*inFrom[index]);
            else
                ioTo[index]->TakeStateOf(*inFrom[index]);
        }
    };
    carry(from.mInternalParameters, to.mInternalParameters, to.mLoadedInternal);
    carry(from.mVstParameters, to.mVstParameters, to.mLoadedVst);
    CopyDescribedKeptValues(live.mInstrumentId, from, to);
    // How parameters are shown (changed since the set was made) would come
    // back from the older set too. It changes seldom: only what changed since
    // the last commit is carried (the set swapped out then had it already).
    for (std::uint32_t id : mPresentationEdits[inSlot])
    {
        const std::uint32_t index = IndexInSlot(id);
        if ((id & kInternalParamFlag) != 0)
        {
            if (index < from.mInternalParameters.size() && index < to.mInternalParameters.size())
                to.mInternalParameters[index]->TakePresentationOf(*from.mInternalParameters[index]);
        }
        else if (index < from.mVstParameters.size() && index < to.mVstParameters.size())
            to.mVstParameters[index]->TakePresentationOf(*from.mVstParameters[index]);
    }
    mPresentationEdits[inSlot].clear();
}

void BaseController::CopyDescribedKeptValues(std::uint32_t inInstrumentId, SlotParamSet& inFrom, SlotParamSet& ioTo)
{
    // The description names the parameters a load keeps even where the
    // preset carries them (what a load did not write was carried above).
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(inInstrumentId);
    if (descriptors == nullptr)
        return;
    const auto pair = [&](std::uint32_t inId) -> std::pair<BaseParameter*, BaseParameter*> {
        const std::uint32_t index = inId & ~kInternalParamFlag;
        if ((inId & kInternalParamFlag) != 0)
        {
            if (index < inFrom.mInternalParameters.size() && index < ioTo.mInternalParameters.size())
                return {inFrom.mInternalParameters[index].get(), ioTo.mInternalParameters[index].get()};
        }
        else if (index < inFrom.mVstParameters.size() && index < ioTo.mVstParameters.size())
            return {inFrom.mVstParameters[index].get(), ioTo.mVstParameters[index].get()};
        return {nullptr, nullptr};
    };
    const auto& lists = descriptors->mKeptOnLoadParamIds;
    for (std::uint32_t id : lists[static_cast<std::size_t>(KeptOnLoad::kUnchangedFlag) - 1])
        if (const auto [live, prepared] = pair(id); live != nullptr && prepared != nullptr)
            if (!live->HasPendingChange() && *prepared->GetValue() == *live->GetValue())
                prepared->ClearPendingChange();
    const auto keep = [&](KeptOnLoad inKind) {
        for (std::uint32_t id : lists[static_cast<std::size_t>(inKind) - 1])
            if (const auto [live, prepared] = pair(id); live != nullptr && prepared != nullptr)
            {
                prepared->TakeStateOf(*live);
                prepared->NotifyListeners(prepared->GetValue(), 1);
            }
    };
    keep(KeptOnLoad::kAlways);
    // A host state brings back what the project had, these values included.
    if (!mSettingStateFromPresetData)
        keep(KeptOnLoad::kOutsideState);
}

void BaseController::NotePresentationEdit(std::uint32_t inParamId)
{
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    if (slot < kSlotCount && GetLoaderState() != 1)
        mPresentationEdits[slot].insert(inParamId);
}

const WellKnownParamIds& BaseController::CurrentParamIdSet() const
{
    return mParamIdSets[GetLoaderState() == 1 ? 1 : 0];
}

const ReservedParamIdTable& BaseController::CurrentReservedTable() const
{
    return CurrentParamIdSet().GetReservedTable();
}

std::optional<std::uint32_t> BaseController::GetPartControllerParamId(std::uint32_t inMainParamId,
                                                                      std::uint32_t inSlot) const
{
    if (inSlot == 0 || inSlot >= kSlotCount)
        return std::nullopt;
    const WellKnownParamIds& set = CurrentParamIdSet();
    for (std::uint32_t row = 0; row < kMidiControllerRowCount; ++row)
        for (std::uint32_t column = 0; column < kMidiControllerColumnCount; ++column)
            if (set.GetMidiControllerId(row, column, 0) == inMainParamId)
                return set.GetMidiControllerId(row, column, inSlot);
    return std::nullopt;
}

// -- Creation -------------------------------------------------------------------------------------

bool BaseController::CreateParameters(const SlotData& inSlotData, std::uint32_t inInstrumentId)
{
    SlotRecord& record = *inSlotData.mRecord;
    const std::uint32_t slot = inSlotData.mSlot;
    SlotParamSet& params = record.Params();
    if (inInstrumentId != 0 && record.mInstrumentId == inInstrumentId && !params.mInternalParameters.empty())
        return true;

    // Another instrument in the slot: its macro and knob tables go with the
    // old parameters (the start-up instrument's are built by initialize), and
    // the new ones are built and, outside a load, taken live here. Left to the
    // reload's own table steps, which build only the set held aside, the live
    // tables would go on naming the old instrument's parameters: a macro would
    // move whatever parameter of the new instrument sits at the old index. A
    // loading set of the instrument the slot holds keeps the live tables.
    const bool rebuildMappings =
        mParamMappingMgr.HasPresetManager() && slot < kSlotCount && mSlots[0][slot].mInstrumentId != inInstrumentId;
    if (rebuildMappings)
        mParamMappingMgr.ClearSlot(static_cast<std::int32_t>(slot), false);
    // The listeners of the slot's parameters go with them. A set prepared
    // aside (on the loader thread) leaves every map alone: cleared, the live
    // part's controls and behaviours would be unhooked from its parameters
    // and show the old preset's values after the load, following no edit,
    // with no sign; and the notifier takes no lock, so a clear here while the
    // message thread registers or removes a listener (a control being
    // destroyed) would corrupt the map (a crash). Registrations left pending
    // by a set that never went live name the same instrument's ids (the set
    // keeps the slot's instrument) and join the live ones at the commit.
    if ((slot == 1 || slot == 2) && !inSlotData.mLoading)
    {
        mNotifier.ClearListeners(const_cast<ParameterNotifier::ListenerMap&>(mNotifier.GetActiveMap(slot)));
        mNotifier.ClearListeners(const_cast<ParameterNotifier::ListenerMap&>(mNotifier.GetPendingMap(slot)));
    }

    params.mInternalParameters.clear();
    const InstrumentParamDesc* descriptors = nullptr;
    if (inInstrumentId != 0)
    {
        descriptors = &InstrumentParamDescArray::GetInstance()->Get(inInstrumentId);
        CTiming timing("Add internal params", kLogInfo, "timing");
        params.mInternalParameters.reserve(descriptors->mInternalParamDescriptors.size());
        std::uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->mInternalParamDescriptors)
        {
            const std::uint32_t id = ParamId::Compose(slot, index++, true).Raw();
            auto param = std::make_unique<InternalParam>(id, descriptor.mDisplayName, descriptor.mIsList,
                                                         &descriptor.GetItemList(), descriptor.mUnit,
                                                         descriptor.mDefaultValue, inSlotData.mNotifier);
            param->SetValue(ParamValue(descriptor.mDefaultValue), kSourceHost, kNotifyNever);
            params.mInternalParameters.push_back(std::move(param));
        }
    }

    if (slot == 0)
        inSlotData.mParameters->removeAll();
    params.mVstParameters.clear();
    if (descriptors != nullptr)
    {
        CTiming timing("Add vst params", kLogInfo, "timing");
        params.mVstParameters.reserve(descriptors->mVstParamDescriptors.size());
        std::uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
        {
            const std::uint32_t id = ParamId::Compose(slot, index++, false).Raw();
            const std::string& title = descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
            auto* param =
                new VstParam(id, descriptor.mIsList, title, descriptor.mUnit, descriptor.mDefaultValue.GetFloat(),
                             descriptor.mVstFlags, &descriptor.GetItemList(), Steinberg::Vst::kRootUnitId,
                             descriptor.mMapping, inSlotData.mNotifier);
            if (slot == 0)
            {
                // The container refuses an id it already holds, and releases the
                // refused object: kept, the controller would write a freed
                // parameter (a crash); skipped, two descriptors would share one
                // id and the host's automation would reach only one of them.
                // Initialize fails with the id and name instead.
                if (inSlotData.mParameters->addParameter(param) == nullptr)
                    KYV_THROW("Duplicate host parameter id ", id, " (", descriptor.mName, ")");
                params.mVstParameters.push_back(Steinberg::IPtr<VstParam>(param));
            }
            else
                params.mVstParameters.push_back(Steinberg::owned(param));
        }
    }

    mParamIdSets[inSlotData.mLoading ? 1 : 0].FillForInstrument(inInstrumentId, slot);
    record.mInstrumentId = inInstrumentId;
    if (rebuildMappings)
    {
        try
        {
            mParamMappingMgr.InitializeSlot(static_cast<std::int32_t>(slot), inInstrumentId);
        }
        catch (const std::exception& error)
        {
            CLog::Write("parameters", kLogError, "Mapping tables of slot ", slot, ": ", error.what());
            return false;
        }
        // A loading set takes its tables live with its parameters.
        if (inSlotData.mLoading)
            record.mMappingTablesChanged = true;
        else
            mParamMappingMgr.SwapSlotTables(static_cast<std::int32_t>(slot));
    }
    return true;
}

// -- Look-up -----------------------------------------------------------------------------------

namespace
{
// An id of a slot that has no parameter at its index: the edit or lookup that
// names it is at fault, and the log says where it looked. A slot number the
// controller does not have (3 and above) has no record: it holds nothing.
void LogParamNotFound(std::uint32_t inParamId, const SlotData& inData)
{
    const std::uint32_t slot = inData.mSlot;
    const SlotParamSet* params = inData.mRecord != nullptr ? &inData.mRecord->Params() : nullptr;
    const std::size_t vstCount = slot == 0 && inData.mParameters != nullptr
                                     ? static_cast<std::size_t>(inData.mParameters->getParameterCount())
                                 : params != nullptr ? params->mVstParameters.size()
                                                     : 0;
    CLog::Write("internal", kLogError, "Param not found (wrong id) ", "\n[LOG] ## inParamId = ", inParamId,
                "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = ", IndexInSlot(inParamId),
                "\n[LOG] ## inSlotData.mSlot->mInternalParameters.size() = ",
                params != nullptr ? params->mInternalParameters.size() : 0,
                "\n[LOG] ## inSlotData.mVstParameters->getParameterCount() = ", vstCount,
                "\n[LOG] ## inSlotData.mSlot->mInstrumentUI = ",
                inData.mRecord != nullptr ? inData.mRecord->mInstrumentName : std::string(),
                "\n[LOG] ## inSlotData.mSlotId = ", slot);
}
} // namespace

BaseParameter* BaseController::FindParamInSlot(std::uint32_t inParamId, bool inLogMissing)
{
    // The id -1 ("no parameter") lies in no slot the controller has, and is
    // logged as any such id: a look-up for it is the caller's mistake.
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    if (slot >= kSlotCount)
    {
        SlotData none;
        none.mSlot = slot;
        if (inLogMissing)
            LogParamNotFound(inParamId, none);
        return nullptr;
    }
    const SlotData data = GetSlotData(slot);
    const std::uint32_t index = IndexInSlot(inParamId);
    BaseParameter* param = nullptr;
    if ((inParamId & kInternalParamFlag) != 0)
    {
        auto& internals = data.mRecord->Params().mInternalParameters;
        param = index < internals.size() ? internals[index].get() : nullptr;
    }
    else if (auto& vsts = data.mRecord->Params().mVstParameters; index < vsts.size())
        param = vsts[index].get();
    else if (slot == 0)
        param = dynamic_cast<VstParam*>(data.mParameters->getParameter(inParamId));
    if (param == nullptr && inLogMissing)
        LogParamNotFound(inParamId, data);
    return param;
}

BaseParameter* BaseController::FindParamOrLog(std::uint32_t inParamId)
{
    return FindParamInSlot(inParamId);
}

ParamInterface* BaseController::GetParamInterface(std::uint32_t inParamId)
{
    if (BaseParameter* param = FindParamInSlot(inParamId))
        return param;
    ThrowParamNotFound(inParamId);
}

ParamInterface* BaseController::RegisterParamListener(std::uint32_t inParamId, IParamListener* inListener)
{
    const SlotData data = GetSlotData(GetSlotOfParamId(inParamId) < kSlotCount ? GetSlotOfParamId(inParamId) : 0);
    BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr)
        ThrowParamNotFound(inParamId);
    if (inListener != nullptr)
        data.mNotifier->AddListener(inParamId, inListener, data.mLoading);
    return param;
}

void BaseController::UnregisterParamListener(std::uint32_t inParamId, IParamListener* inListener)
{
    if (inListener == nullptr || GetSlotOfParamId(inParamId) >= kSlotCount)
        return;
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    const bool listed =
        mNotifier.GetActiveMap(slot).count(inParamId) != 0 || mNotifier.GetPendingMap(slot).count(inParamId) != 0;
    if (listed)
        mNotifier.RemoveListener(inParamId, inListener);
}

std::optional<std::uint32_t> BaseController::GetReservedGlobalParamId(std::uint32_t inIndex, std::uint32_t inSlot) const
{
    return CurrentReservedTable().Get(ReservedGroup::kGlobal, inIndex, inSlot);
}

std::optional<std::uint32_t> BaseController::GetReservedInternalParamId(std::uint32_t inIndex,
                                                                        std::uint32_t inSlot) const
{
    return CurrentReservedTable().Get(ReservedGroup::kInternal, inIndex, inSlot);
}

std::optional<std::uint32_t> BaseController::GetReservedVstParamId(std::uint32_t inIndex, std::uint32_t inSlot) const
{
    return CurrentReservedTable().Get(ReservedGroup::kVst, inIndex, inSlot);
}

bool BaseController::HasReservedVstParam(std::uint32_t inIndex, std::uint32_t inSlot) const
{
    return GetReservedVstParamId(inIndex, inSlot).has_value();
}

bool BaseController::HasReservedInternalParam(std::uint32_t inIndex, std::uint32_t inSlot) const
{
    return GetReservedInternalParamId(inIndex, inSlot).has_value();
}

bool BaseController::RegisterReservedInternalListener(std::uint32_t inIndex, std::uint32_t inSlot,
                                                      IParamListener* inListener)
{
    const auto id = GetReservedInternalParamId(inIndex, inSlot);
    if (!id)
        return false;
    RegisterParamListener(*id, inListener);
    return true;
}

bool BaseController::UnregisterReservedInternalListener(std::uint32_t inIndex, std::uint32_t inSlot,
                                                        IParamListener* inListener)
{
    const auto id = GetReservedInternalParamId(inIndex, inSlot);
    if (!id)
        return false;
    UnregisterParamListener(*id, inListener);
    return true;
}

bool BaseController::RegisterReservedGlobalListener(std::uint32_t inIndex, std::uint32_t inSlot,
                                                    IParamListener* inListener)
{
    const auto id = GetReservedGlobalParamId(inIndex, inSlot);
    if (!id)
        return false;
    RegisterParamListener(*id, inListener);
    return true;
}

bool BaseController::UnregisterReservedGlobalListener(std::uint32_t inIndex, std::uint32_t inSlot,
                                                      IParamListener* inListener)
{
    const auto id = GetReservedGlobalParamId(inIndex, inSlot);
    if (!id)
        return false;
    UnregisterParamListener(*id, inListener);
    return true;
}

ParamInterface* BaseController::GetReservedGlobalParam(std::uint32_t inIndex, std::uint32_t inSlot)
{
    const auto id = GetReservedGlobalParamId(inIndex, inSlot);
    return id ? GetParamInterface(*id) : nullptr;
}

ParamInterface* BaseController::ReservedParamOrThrow(ReservedGroup inGroup, std::uint32_t inIndex, std::uint32_t inSlot)
{
    const auto id = CurrentReservedTable().Get(inGroup, inIndex, inSlot);
    if (id)
        return GetParamInterface(*id);
    const char* kind =
        inGroup == ReservedGroup::kVst ? "ParamInterface for reserved vst " : "ParamInterface for reserved internal ";
    throw std::out_of_range(kind + std::string(GetReservedName(inGroup, inIndex)) + " not found");
}

ParamInterface* BaseController::GetReservedVstParam(std::uint32_t inIndex, std::uint32_t inSlot)
{
    return ReservedParamOrThrow(ReservedGroup::kVst, inIndex, inSlot);
}

ParamInterface* BaseController::GetReservedInternalParam(std::uint32_t inIndex, std::uint32_t inSlot)
{
    return ReservedParamOrThrow(ReservedGroup::kInternal, inIndex, inSlot);
}

bool BaseController::GetParamInfo(std::uint32_t inParamId, std::uint32_t& outFlags, std::size_t& outItemCount,
                                  std::string& outName)
{
    if (inParamId == static_cast<std::uint32_t>(-1) || (inParamId & kInternalParamFlag) != 0)
        return false;
    auto* param = dynamic_cast<VstParam*>(FindParamInSlot(inParamId));
    if (param == nullptr)
        return false;
    outFlags = static_cast<std::uint32_t>(param->getInfo().flags);
    outItemCount = param->GetNbItems();
    outName = param->BaseParameter::GetName();
    return true;
}

// -- Values ------------------------------------------------------------------------------------

bool BaseController::SetParamValue(std::uint32_t inOrigin, std::uint32_t inParamId, const ParamValue& inValue)
{
    // Without a message manager or the controller's message listener (before
    // initialize makes it, after terminate) there is no queue to post to: a
    // post would reach a missing listener (a crash) or the value would be
    // dropped without a sign. The edit then runs here: no message thread is
    // there to own the parameters.
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && !manager->isThisTheMessageThread() && mMessageListener)
    {
        mMessageListener->PostMessageToMessageQueue(kMessageSetParamValue, static_cast<int>(inOrigin),
                                                    static_cast<int>(inParamId), inValue);
        return true;
    }
    BaseParameter* param = FindParamOrLog(inParamId);
    if (param == nullptr)
        return false;
    return performEdit(inOrigin, inParamId, inValue, param, GetSlotOfParamId(inParamId));
}

std::uint32_t BaseController::RegisterController(std::uint32_t inParamId, IParamListener* inListener)
{
    // An id without parameter is logged (the GUI file or behaviour that names
    // it is at fault) and registered all the same: a parameter made for it
    // later notifies it, and the unregistration drops it either way.
    if (inParamId != static_cast<std::uint32_t>(-1) && inListener != nullptr)
    {
        FindParamOrLog(inParamId);
        mNotifier.AddListener(inParamId, inListener, false);
    }
    return mNextListenerId++;
}

void BaseController::UnregisterController(std::uint32_t inParamId, IParamListener* inListener)
{
    UnregisterControllerFrom(inParamId, inListener, "inParamId", "InternalParamIds::GetParamIndex(inParamId)",
                             "Vorlake::WrapperLib::BaseController::UnregisterController");
}

void BaseController::UnregisterControllerFrom(std::uint32_t inParamId, IParamListener* inListener,
                                              const char* inIdExpression, const char* inIndexExpression,
                                              const char* inFunction)
{
    // Looked up quietly: the error below is the one line a missing id gets.
    if (FindParamInSlot(inParamId, false) == nullptr)
    {
        CLog::Write("internal", kLogError, "Param not found (wrong id) ", "\n[LOG] ## ", inIdExpression, " = ",
                    inParamId, "\n[LOG] ## ", inIndexExpression, " = ", ParamId(inParamId).Index(), "\n", KYV_LOG_HERE,
                    " [ ", inFunction, " ] ");
    }
    // A registration left behind by parameters that are gone is dropped too, so
    // that no notifier keeps a listener that is being destroyed.
    UnregisterParamListener(inParamId, inListener);
}

void BaseController::RegisterOwnListeners()
{
    struct Block
    {
        ReservedGroup mGroup;
        std::uint32_t mIndex;
        std::uint32_t mSize;
    };
    static constexpr Block kBlocks[] = {{ReservedGroup::kGlobal, 0, 128},  {ReservedGroup::kGlobal, 1, 128},
                                        {ReservedGroup::kGlobal, 2, 2},    {ReservedGroup::kGlobal, 3, 3},
                                        {ReservedGroup::kVst, 0, 16},      {ReservedGroup::kVst, 1, 16},
                                        {ReservedGroup::kVst, 2, 16},      {ReservedGroup::kVst, 3, 16},
                                        {ReservedGroup::kInternal, 0, 20}, {ReservedGroup::kInternal, 1, 20}};
    const auto add = [this](std::uint32_t inId) {
        if (FindParamInSlot(inId) == nullptr)
            return;
        mNotifier.AddListener(inId, this, false);
        mOwnListenerIds.push_back(inId);
    };
    for (const Block& block : kBlocks)
        if (const auto first = CurrentReservedTable().Get(block.mGroup, block.mIndex, 0))
            for (std::uint32_t i = 0; i < block.mSize; ++i)
                add(*first + i);
    const std::pair<ReservedGroup, std::uint32_t> singles[] = {
        {ReservedGroup::kGlobal, 4}, {ReservedGroup::kVst, 4}, {ReservedGroup::kInternal, 2}};
    for (const auto& [group, firstSingle] : singles)
        for (std::uint32_t index = firstSingle; index < GetReservedCount(group); ++index)
            if (const auto id = CurrentReservedTable().Get(group, index, 0))
                add(*id);
}

void BaseController::UnregisterOwnListeners()
{
    for (std::uint32_t id : mOwnListenerIds)
        UnregisterParamListener(id, this);
    mOwnListenerIds.clear();
}

// -- Slot swap and notifications ---------------------------------------------------------

void BaseController::CommitSlotSwap(std::uint32_t inSlot, bool inSwapValues)
{
    if (inSlot >= kSlotCount)
        return;
    SlotRecord& live = mSlots[0][inSlot];
    SlotRecord& loading = mSlots[1][inSlot];
    // What was queued for the slot's engine belonged to the preset before: the
    // engine is bound to the new values below, and a queued old value would
    // overwrite them at the next block (in a part that changed instrument, in
    // another instrument's engine).
    if (inSlot == 0)
        FreeSlotQueues(0);
    if (inSwapValues)
    {
        const bool sameInstrument = live.mInstrumentId == loading.mInstrumentId;
        // The same instrument keeps its ids, and listeners are held by id:
        // whoever follows a parameter (the editor's controls, the actions)
        // follows the new value under the same id. Removing them here, as a
        // notifier that held the objects would, would leave every control of
        // the part showing the old preset's values with no sign that they no
        // longer play. Another instrument's parameters start without listeners.
        if (!sameInstrument)
        {
            // The slot's macro mappings name the old instrument's parameters.
            if (mParamMappingMgr.HasPresetManager())
                mParamMappingMgr.ClearSlot(static_cast<std::int32_t>(inSlot), false);
            SaveSlotPreferences(inSlot);
            // The part's views are bound to the parameters swapped out here,
            // which the next load's preparation destroys: they close now and
            // the part's next build makes the new instrument's. (The part's
            // behaviours were already rebuilt by the preparation, in the one
            // list the slot has, so they are not cleared again.)
            CloseSlotViews(inSlot, false);
            mNotifier.ClearListeners(const_cast<ParameterNotifier::ListenerMap&>(mNotifier.GetActiveMap(inSlot)));
        }
        mNotifier.MergePendingListeners(inSlot);
        mParamIdSets[0].SwapSlot(mParamIdSets[1], inSlot);
        // One store publishes the whole prepared set; the set it replaces is
        // the loading set of the next load.
        SlotParamSet* prepared = loading.mParams.load(std::memory_order_acquire);
        SlotParamSet* replaced = live.mParams.load(std::memory_order_relaxed);
        loading.mParams.store(replaced, std::memory_order_relaxed);
        live.mParams.store(prepared, std::memory_order_release);
        std::swap(live.mInstrumentId, loading.mInstrumentId);
        std::swap(live.mEngineChanged, loading.mEngineChanged);
        std::swap(live.mMappingTablesChanged, loading.mMappingTablesChanged);
        // A part that changed instrument takes the record the new instrument's
        // file was read into. One that kept its instrument keeps its own: the
        // preference values edited in this session live only in that record
        // until the part's next save (an instrument change, the controller's
        // end), and the pending copy, read back from the file while the load
        // was prepared, would throw every one of them away.
        if (inSlot != 0 && !sameInstrument)
            live.mPreferences = Preferences(loading.mPreferences);
        else if (inSlot == 0)
            parameters.swap(mLoadingParameters);
    }
    if (live.mEngineChanged)
    {
        live.mEngineChanged = false;
        if (mEngineHost)
        {
            // The engine the slot played before goes to the engine cache once
            // the audio side has let it go: a swap still fading it out keeps
            // it until the swap ends.
            FinishEngineSwap();
            // The conversion gives the new engine as many stream buffers as it
            // feeds back, sized for the mixer's rate: a rate of 0 would give
            // every stream a ring with no room, and the displays would show
            // nothing until the host set the processing up again.
            PlugInsManager* manager = mEngineHost->FindPlugInsManager();
            ProcessDataManager* data = mEngineHost->FindProcessDataManager();
            const PlugInsMixer* mixer = mEngineHost->FindMixer();
            if (manager != nullptr && data != nullptr && mixer != nullptr && inSlot < manager->GetSlotCount())
                if (PlugInHandler* handler = manager->GetCurrentSlot(inSlot).mHandler.get())
                    data->SetSlotBufferCount(inSlot, handler->GetFeedbackStreamCount(), mixer->GetSampleRate());
            mEngineHost->BindParamsToEngines(*this, inSlot);
        }
    }
    if (inSlot == 1 || inSlot == 2)
    {
        FreeSlotQueues(inSlot);
        SetSlotActive(inSlot, static_cast<std::int32_t>(live.mInstrumentId));
        OnSlotChanged(inSlot);
    }
    if (live.mMappingTablesChanged)
    {
        live.mMappingTablesChanged = false;
        mParamMappingMgr.SwapSlotTables(inSlot);
    }
}

void BaseController::FreeSlotQueues(std::uint32_t inSlot)
{
    ProcessDataManager* data = mEngineHost ? mEngineHost->FindProcessDataManager() : nullptr;
    if (data == nullptr || inSlot >= kSlotCount)
        return;
    // The slot's processing reads the input queues and hands its consumed
    // blocks back, and so does the engine it may still be fading out: both
    // are held while the queues are emptied from this thread.
    ISwapSlots* slots = mEngineHost->FindSwapSlots();
    const bool hold = slots != nullptr && inSlot < slots->GetSlotCount();
    if (hold)
    {
        slots->LockSwap(inSlot);
        slots->LockProcessing(inSlot);
    }
    // Notes waiting in the MIDI queues (the on-screen keyboard's, those held
    // back during an engine transition) belong to the player, not to the
    // preset: once the host plays they go on to the engine.
    data->FreeQueues(inSlot, !mAudio.mProcessHasRun.load());
    if (hold)
    {
        slots->UnlockProcessing(inSlot);
        slots->UnlockSwap(inSlot);
    }
}

void BaseController::RequestSlotNotification(std::uint32_t inSlot, int inType, const std::function<void()>& inCallback)
{
    if (inSlot == 0)
        for (SlotRecord& record : mSlots[0])
            record.mPendingNotification = true;
    else if (inSlot < kSlotCount)
        mSlots[0][inSlot].mPendingNotification = true;
    NotifyAllParams(static_cast<std::int32_t>(inSlot), inType, inCallback);
}

void BaseController::NotifyAllParams(std::int32_t inSlot, int inType, const std::function<void()>& inCallback)
{
    const auto visit = [&](std::uint32_t inVisited) {
        NotifySlotParams(inVisited, inType);
        if (inCallback)
            inCallback();
    };
    if (inSlot <= 0)
    {
        for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
            if (mSlots[0][slot].mInstrumentId != 0 && mSlots[0][slot].mPendingNotification)
                visit(slot);
    }
    else if (static_cast<std::uint32_t>(inSlot) < kSlotCount && mSlots[0][inSlot].mPendingNotification)
        visit(static_cast<std::uint32_t>(inSlot));
}

void BaseController::NotifySlotParams(std::uint32_t inSlot, int inType)
{
    if (inSlot >= kSlotCount)
        return;
    SlotRecord& record = mSlots[0][inSlot];
    const bool marksLoading = inSlot != 0 && !mSettingStateFromPresetData;
    const auto presetLoading = GetReservedGlobalParamId(kReservedGlobalPresetLoading, inSlot);
    if (marksLoading && presetLoading)
    {
        CLog::Write("gui", kLogNotice, "[Controller] set param PresetLoading to 1");
        SetParamValue(kSourcePresetLoading, *presetLoading, ParamValue(1.f));
    }
    record.mPendingNotification = false;
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(record.mInstrumentId);
    if (descriptors != nullptr)
    {
        for (auto& param : record.Params().mInternalParameters)
        {
            const std::uint32_t flags =
                descriptors->GetDescriptor(IndexInSlot(param->GetId()) | kInternalParamFlag).mFlags;
            const bool eligible =
                (flags & kParamIgnoredOnLoad) == 0 || param->HasPendingChange() || (flags & kParamOptimizedLoad) == 0;
            const bool typeAllows = inType != 4 || (flags & kParamSavedInPreset) != 0 ||
                                    ((flags & kParamSavedInState) != 0 && mInitialised && mSettingStateFromPresetData);
            if (eligible && typeAllows)
                param->NotifyListeners(param->GetValue(), static_cast<std::uint32_t>(inType));
        }
        const std::size_t count = descriptors->mVstParamDescriptors.size();
        for (std::size_t index = 0; index < count; ++index)
        {
            BaseParameter* param =
                FindParamInSlot(ParamId::Compose(inSlot, static_cast<std::uint32_t>(index), false).Raw());
            if (param == nullptr)
                continue;
            const std::uint32_t flags = descriptors->mVstParamDescriptors[index].mFlags;
            if ((flags & kParamIgnoredOnLoad) != 0)
                continue;
            const bool optimized = (flags & kParamOptimizedLoad) != 0;
            if (inType == 4 && ((flags & kParamSavedInPreset) == 0 || (optimized && !param->HasPendingChange())))
                continue;
            if (inType == 1 && optimized && !param->HasPendingChange())
                continue;
            param->NotifyListeners(param->GetValue(), static_cast<std::uint32_t>(inType));
        }
    }
    if (marksLoading && presetLoading)
    {
        SetParamValue(kSourcePresetLoading, *presetLoading, ParamValue(0.f));
        CLog::Write("gui", kLogNotice, "[Controller] set param PresetLoading to 0");
    }
    if (inType != 4)
        return;
    // A finished preset load. Its message-thread step must go on (the
    // loading mark is cleared after this): a missing browser controller or
    // a part list too short for the edited part is logged, not thrown.
    try
    {
        OnSlotPresetApplied(inSlot);
    }
    catch (const std::exception& error)
    {
        CLog::Write("preset", kLogError, "Applying the preset of slot ", inSlot, " failed: ", error.what());
    }
    // The load of this slot is over: "PresetLoading" goes back to 0 and the
    // undoable preset change is recorded, whoever asked for the notification.
    // The manager that loads is the one whose loader serves this controller.
    JuceVorlakeLib::IPresetManager* manager = mPresetManager.get();
    if (AsyncPresetLoader* loader = mPresetLoader.load())
        manager = loader->GetManager();
    if (manager != nullptr)
        manager->SetPresetLoadingParam(false, inSlot);
}

// -- Messages --------------------------------------------------------------------------------

void BaseController::NotifyController(int inKind, int inArgument, float inValue)
{
    if (inKind == kMessageNotifyAllParams)
    {
        NotifyAllSlotsLater(inArgument);
        return;
    }
    if (mMessageListener)
        mMessageListener->PostMessageToMessageQueue(inKind, inArgument, -1, ParamValue(inValue));
}

void BaseController::NotifyAllSlotsLater(int inType)
{
    for (SlotRecord& record : mSlots[0])
        record.mPendingNotification = true;
    if (mMessageListener)
        mMessageListener->PostMessageToMessageQueue(kMessageNotifyAllParams, inType, 0, ParamValue());
}

void BaseController::HandleControllerMessage(int inKind, int inFirst, int inSecond, const ParamValue& inValue)
{
    switch (inKind)
    {
        case kMessageSetParamValue:
            SetParamValue(static_cast<std::uint32_t>(inFirst), static_cast<std::uint32_t>(inSecond), inValue);
            break;
        case kMessagePerformEdit:
            PerformEditOnMessageThread(static_cast<std::uint32_t>(inFirst), static_cast<std::uint32_t>(inSecond),
                                       inValue);
            break;
        case kMessageNotifyAllParams:
            NotifyAllParams(0, inFirst, nullptr);
            break;
        // State chunks (BaseControllerState.cpp).
        case kMessageApplyReceivedState:
            ApplyReceivedState();
            break;
        case kMessageLoadMonoStereoDefault:
            loadMonoStereoDefault(inValue);
            break;
        case kMessageSampleRateWarning:
            ShowSampleRateWarning();
            break;
        case kMessageCloseSampleRateWarning:
            // An unsupported rate set since the message was posted keeps its
            // warning.
            if (mAudio.mSampleRateSupported.load())
                CloseSampleRateWarning();
            break;
        default:
            break;
    }
}

} // namespace Vorlake::WrapperLib
