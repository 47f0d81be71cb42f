// Binding of an instrument's parameter descriptors to the parameters of a
// slot's engine (by the engine parameter name each descriptor gives), the
// sending of every value of a slot to its engine, and the lists of engine
// values read back for the user interface.
#include "Params/ParameterDescriptors.h"
#include "VST3/ReservedParams.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "basictools/Log.h"

#include <thread>

namespace Vorlake::WrapperLib
{

namespace
{
// InitBindingParamId compares a descriptor's engine parameter name with this one. A match is
// marked through SetShouldBeSentToEngine and counts as success, without any lookup in the engine.
constexpr const char* kPresetLoadingName = "PresetLoading";
// This is a descriptor name, not an engine name: BindParameters finds the descriptor by it and
// then asks the engine for that descriptor's mProcessorParamName.
constexpr const char* kAllSoundsOffName = "VST3_CtrlAllSoundsOff";

// The descriptor index of a slot-qualified parameter id.
std::uint32_t DescriptorIndexOf(std::uint32_t inParamId)
{
    return ParamId(inParamId).FlaggedIndex();
}

// The index must already carry kInternalParamFlag for an internal descriptor, as
// BindSlotParameters builds it; a VST descriptor passes its plain position.
std::uint32_t ParamIdOf(std::uint32_t inSlot, std::uint32_t inDescriptorIndex)
{
    return ParamId::FromFlaggedIndex(inSlot, inDescriptorIndex).Raw();
}

// Engine ids are stored unsigned, so "no id" is -1 held as 0xFFFFFFFF. Cast back to signed it is
// negative and counts as unbound, while id 0 is a valid binding.
bool IsBound(std::uint32_t inEngineId)
{
    return static_cast<std::int32_t>(inEngineId) >= 0;
}

// The lookup goes by instrument id alone, not by slot. It gives null for a slot without
// parameters, and callers also check for an instrument that has no descriptors.
InstrumentParamDesc* DescriptorsOf(const SlotInformation& inSlot)
{
    if (inSlot.mParameters == nullptr)
        return nullptr;
    return FindInstrumentParamDesc(inSlot.mParameters->GetInstrumentId());
}

// Returns null when the slot has no parameters, the index finds no parameter, or the parameter has
// no value. The pointer refers to the slot's own value, so it must not be kept beyond the life of
// that value.
const ParamValue* CurrentValueOf(const SlotInformation& inSlot, std::uint32_t inDescriptorIndex)
{
    const ParamInterface* parameter =
        inSlot.mParameters != nullptr ? inSlot.mParameters->GetParameter(inDescriptorIndex) : nullptr;
    return parameter != nullptr ? parameter->GetValue() : nullptr;
}

// The engine-side value count of a descriptor's bound parameter.
std::uint32_t EngineValueCount(const PlugInHandler& inHandler, const ParamDescriptor& inDescriptor)
{
    // Only a descriptor aimed solely at the pre-processor holds a pre-processor id in
    // mEngineParamIdx. With kTargetBoth that field holds the main engine's id, so the main engine
    // is asked for the count.
    return inDescriptor.mTransmission.Load() == kTargetPreProcessor
               ? inHandler.GetPreProcessorValueCount(inDescriptor.mEngineParamIdx)
               : inHandler.GetParameterValueCount(inDescriptor.mEngineParamIdx);
}

float ToEngineValue(const PlugInHandler& inHandler, const ParamDescriptor& inDescriptor, float inValue)
{
    // Starting from the unscaled input means that the value passes through as it is should the
    // scaling leave its output untouched.
    float scaled = inValue;
    PlugInHandler::ScaleParamValueToIProcessor(
        inDescriptor, inValue, static_cast<std::int32_t>(EngineValueCount(inHandler, inDescriptor)), scaled);
    return scaled;
}
} // namespace

// Brings a slot's engine in line with its instrument: raise the loading marker, silence the
// sounds, bind, send the values, lower the marker, reset and prime. A failed binding makes the
// result false but does not stop the later steps, so the parameters that were bound still get
// their values. inVariant picks the state lists instead of the preset lists in
// SendAllValuesToEngine.
bool PlugInsManager::BindParameters(SlotEntry& ioEntry, bool inVariant, const SlotInformation& inSlot,
                                    const BindingHook& inHook)
{
    // A slot without an engine has nothing to bind, which counts as success.
    if (!ioEntry.HasHandler())
        return true;
    PlugInHandler& handler = *ioEntry.mHandler;
    const std::uint32_t slot = inSlot.mSlot;
    InstrumentParamDesc* descriptors = DescriptorsOf(inSlot);

    // The slot's loading marker, when the controller names one the engine has.
    std::optional<ParamDescriptor> marker;
    if (mController != nullptr && slot < kMaxSlots && descriptors != nullptr)
    {
        // Slot mode 1 reads table 1; any other mode reads table 0.
        const std::uint32_t table = mController->GetSlotMode() == 1 ? 1 : 0;
        const std::int32_t markerId = mController->GetLoadingMarkerParamId(table, slot);
        // The id -1 means that the controller names no marker for this slot.
        if (markerId != -1)
        {
            const ParamDescriptor& descriptor =
                descriptors->GetDescriptor(DescriptorIndexOf(static_cast<std::uint32_t>(markerId)));
            const std::optional<std::uint32_t> mainId = handler.FindParameterId(descriptor.mProcessorParamName);
            const std::optional<std::uint32_t> preId =
                handler.FindPreProcessorParameterId(descriptor.mProcessorParamName);
            if (mainId || preId)
            {
                // The marker is a copy because this runs before BindSlotParameters: the ids and
                // target set below serve the two marker messages and must not change the shared
                // descriptor.
                marker = descriptor;
                if (mainId)
                {
                    // With main id 7 and pre-processor id 3, the copy gets 7 as first id, 3 as
                    // second and kTargetBoth. Without a pre-processor id it gets 7 alone and
                    // kTargetProcessor.
                    marker->mEngineParamIdx = *mainId;
                    marker->mSecondEngineParamIdx = preId;
                    marker->mTransmission = preId ? kTargetBoth : kTargetProcessor;
                }
                else
                {
                    // Only the pre-processor knows the name, so its id moves into the first place,
                    // which is where a descriptor with kTargetPreProcessor keeps it.
                    marker->mEngineParamIdx = *preId;
                    marker->mSecondEngineParamIdx.reset();
                    marker->mTransmission = kTargetPreProcessor;
                }
                // The marker goes up before the all-sounds-off pulse and comes down after the last
                // value, so the engine can tell the whole transfer from ordinary changes.
                handler.SetParameterValue(*marker, 1.0f, 0);
            }
        }
    }

    // All-sounds-off pulse before the values change.
    bool result = true;
    if (descriptors != nullptr)
    {
        const auto [index, found] = descriptors->FindDescriptorByName(kAllSoundsOffName);
        if (found)
        {
            ParamDescriptor& descriptor = descriptors->GetDescriptor(index);
            if (const std::optional<std::uint32_t> id = handler.FindParameterId(descriptor.mProcessorParamName))
            {
                // The pulse comes before the general binding, so this descriptor may have no
                // engine ids yet and is bound here on its own. It is also bound again when the
                // second id is empty, which stays the case for an engine whose pre-processor lacks
                // the name.
                if (!IsBound(descriptor.mEngineParamIdx) || !descriptor.mSecondEngineParamIdx)
                    result = descriptors->SetDescriptorPlugInsBinding(
                        index, handler.FindPreProcessorParameterId(descriptor.mProcessorParamName), *id);
                // Both edges are sent: left at 1, the parameter would keep its all-sounds-off
                // value after loading.
                handler.SetParameterValue(descriptor, 1.0f, 0);
                handler.SetParameterValue(descriptor, 0.0f, 0);
            }
        }
    }

    // The call stands to the left of &&, so an earlier failure cannot skip the binding.
    result = BindSlotParameters(ioEntry, inSlot) && result;
    // The lists are rebuilt when the slot's engine has changed since they were made. This has to
    // follow the binding, because the list items copy the engine ids out of the descriptors.
    if (slot < mUiReadBack.size() && ioEntry.mProcessorId != mUiReadBack[slot].mProcessorId)
        RebuildReadBackLists(inSlot, ioEntry.mProcessorId, handler);
    // Sending needs the ids the binding has just stored; descriptors still unbound are left out of
    // the stored values.
    SendAllValuesToEngine(inSlot, handler, inVariant, inHook);
    if (marker)
        handler.SetParameterValue(*marker, 0.0f, 0);
    handler.Reset();

    if (result)
        CLog::Write("parameters", kLogNotice, "[XML] Binding between vst3 and engine parameters OK");
    else
        CLog::Write("parameters", kLogError, "[XML] Binding between vst3 and engine parameters FAILED for slot ", slot);

    // Priming takes block size and channel counts from the engine's info, which the handler fills
    // during initialization.
    if (handler.IsInitialized())
        PrimeEngine(handler);
    return result;
}

// Runs one silent block straight on the processor, past the handler's rebufferizer, with the
// values just sent already in place. The buffers are members, so their storage is reused from one
// call to the next.
void PlugInsManager::PrimeEngine(PlugInHandler& ioHandler)
{
    VP::IProcessor* processor = ioHandler.GetProcessor();
    if (processor == nullptr)
        return;
    const Info_V6& info = ioHandler.GetInfo();
    // Negative sizes are raised to 0 before the conversion; converted directly, -1 would become an
    // enormous unsigned length.
    const auto blockSize = static_cast<std::size_t>(std::max(info.mBlockSize, 0));
    const int counts[3] = {std::max(info.mInputChannelCount, 0), std::max(info.mOutputChannelCount, 0),
                           std::max(info.mDataOutputStreamCount, 0)};
    for (std::size_t group = 0; group < 3; ++group)
    {
        auto& buffers = mPrimingBuffers[group];
        buffers.resize(static_cast<std::size_t>(counts[group]));
        mPrimingPointers[group].clear();
        for (auto& buffer : buffers)
        {
            // assign both sizes and clears the buffer, which may still hold output of an earlier
            // priming run. The pointer is taken afterwards because assign may move the storage.
            buffer.assign(blockSize, 0.0f);
            mPrimingPointers[group].push_back(buffer.data());
        }
    }
    EngineProcessData record;
    record.mOffline = 1;
    record.mSampleRate = mSampleRate;
    record.mTempo = 120.0f;
    record.mPlaying = 0;
    record.mSampleCount = static_cast<int>(blockSize);
    record.mInputs = const_cast<const float**>(mPrimingPointers[0].data());
    record.mInputChannelCount = counts[0];
    record.mOutputs = mPrimingPointers[1].data();
    record.mOutputChannelCount = counts[1];
    record.mDataOutputs = mPrimingPointers[2].data();
    record.mDataOutputCount = counts[2];
    // Engines that take no first-generation blocks refuse it; that is fine.
    processor->Process(static_cast<VP::VorlakeProcessData*>(&record));
}

// Walks both descriptor lists once for each time mNeedsBinding is set. The flag is cleared before
// the walk, so a further call returns true without binding anything until the flag is set again.
bool PlugInsManager::BindSlotParameters(SlotEntry& ioEntry, const SlotInformation& inSlot)
{
    if (!ioEntry.mNeedsBinding)
        return true;
    ioEntry.mNeedsBinding = false;
    InstrumentParamDesc* descriptors = DescriptorsOf(inSlot);
    // A slot whose instrument has no descriptors cannot be bound at all: say
    // so and fail, rather than report an empty walk as a successful binding.
    if (descriptors == nullptr)
    {
        CLog::Write("parameters", kLogError, "no parameter descriptors to bind for slot ", inSlot.mSlot);
        return false;
    }
    const std::uint32_t slot = inSlot.mSlot;
    bool result = true;
    for (std::size_t i = 0; i < descriptors->mInternalParamDescriptors.size(); ++i)
    {
        // The flag keeps the two lists apart: entry 3 here becomes 3 | kInternalParamFlag, while
        // entry 3 of the VST list stays plain 3.
        const std::uint32_t index = static_cast<std::uint32_t>(i) | kInternalParamFlag;
        // The call comes before && result, so one descriptor that fails does not keep the
        // following ones from being bound.
        result = InitBindingParamId(ioEntry, ParamIdOf(slot, index), slot, index,
                                    descriptors->mInternalParamDescriptors[i], *descriptors, inSlot) &&
                 result;
    }
    for (std::size_t i = 0; i < descriptors->mVstParamDescriptors.size(); ++i)
    {
        const auto index = static_cast<std::uint32_t>(i);
        result = InitBindingParamId(ioEntry, ParamIdOf(slot, index), slot, index, descriptors->mVstParamDescriptors[i],
                                    *descriptors, inSlot) &&
                 result;
    }
    return result;
}

// Finds the engine ids for one descriptor's name, stores them, registers its transition roles and
// sends a first value. True also covers descriptors that are skipped on purpose; false means a bad
// slot, a name that should have been found, or a value that could not be fetched or delivered.
bool PlugInsManager::InitBindingParamId(SlotEntry& ioEntry, std::uint32_t inParamId, std::uint32_t inSlot,
                                        std::uint32_t inDescriptorIndex, ParamDescriptor& ioDescriptor,
                                        InstrumentParamDesc& ioDescriptors, const SlotInformation&)
{
    if (inSlot >= GetSlotCount())
    {
        CLog::Write("parameters", kLogError, "InitBindingParamId: slot id out of range: ", inSlot);
        return false;
    }
    // The lists can hold descriptors for several engines. Those whose mProcessorIdx names another
    // engine are left alone, and that is no failure.
    if (!ioEntry.HasHandler() || ioDescriptor.mProcessorIdx != ioEntry.mProcessorId)
        return true;
    const std::uint32_t target = ioDescriptor.mTransmission.Load();
    if (target == kTargetNone)
        return true;
    const std::string& name = ioDescriptor.mProcessorParamName;
    // A descriptor without an engine name is logged as an error, yet it returns true and so does
    // not fail the slot's binding.
    if (name.empty())
    {
        CLog::Write("parameters", kLogError, "the parameter ", ioDescriptor.mName,
                    " did not provide processor_paramname informations and can't be connected");
        return true;
    }
    if (name == kPresetLoadingName)
    {
        ioDescriptors.SetShouldBeSentToEngine(inDescriptorIndex);
        return true;
    }

    PlugInHandler& handler = *ioEntry.mHandler;
    std::uint32_t id = 0;
    std::optional<std::uint32_t> preId;
    if (target == kTargetPreProcessor)
    {
        // A parameter meant solely for the pre-processor cannot fall back to the slot's engine, so
        // a missing pre-processor handler is a failure here.
        if (mPreProcessorHandler == nullptr)
        {
            CLog::Write("internal", kLogError, "could not set bindinginfo of the descriptor ");
            return false;
        }
        const std::optional<std::uint32_t> found = mPreProcessorHandler->FindParameterId(name);
        if (!found)
            return ReportUnboundParameter(ioDescriptors, inDescriptorIndex, ioDescriptor, *mPreProcessorHandler);
        id = *found;
    }
    else
    {
        const std::optional<std::uint32_t> found = handler.FindParameterId(name);
        if (!found)
            return ReportUnboundParameter(ioDescriptors, inDescriptorIndex, ioDescriptor, handler);
        id = *found;
        // Without a pre-processor handler a shared descriptor is bound to the main engine alone
        // and preId stays empty. With one, the name must exist on both sides.
        if (target == kTargetBoth && mPreProcessorHandler != nullptr)
        {
            preId = mPreProcessorHandler->FindParameterId(name);
            if (!preId)
                return ReportUnboundParameter(ioDescriptors, inDescriptorIndex, ioDescriptor, *mPreProcessorHandler);
            // Records the pair on the pre-processor's handler, keyed by its own id: pre-processor
            // id 12 and main id 5 are stored as 12 -> 5.
            mPreProcessorHandler->SetSharedParameter(*preId, id);
        }
    }
    // The second id is passed before the main one. The code below reads the ids back from
    // ioDescriptor, so ioDescriptor must be the very entry that inDescriptorIndex names.
    if (!ioDescriptors.SetDescriptorPlugInsBinding(inDescriptorIndex, preId, id))
    {
        CLog::Write("internal", kLogError, "could not set bindinginfo of the descriptor ");
        return false;
    }
    // The pre-processor's id is the second one for a shared descriptor and the first one for a
    // descriptor that targets the pre-processor alone.
    if (ioDescriptor.mSendToPreproDuringTransition)
        handler.AddPreProcessorTransitionParameter(
            ioDescriptor.mSecondEngineParamIdx ? *ioDescriptor.mSecondEngineParamIdx : ioDescriptor.mEngineParamIdx);
    // A shared parameter is registered under both ids, so a change arriving under either one is
    // recognised as a trigger.
    if (ioDescriptor.mTriggerTransition)
    {
        handler.AddTransitionTrigger(ioDescriptor.mEngineParamIdx);
        if (ioDescriptor.mSecondEngineParamIdx)
            handler.AddTransitionTrigger(*ioDescriptor.mSecondEngineParamIdx);
    }

    // By now the ids and transition roles are stored; a parameter ignored on load merely skips the
    // first value.
    if ((ioDescriptor.mFlags & kParamIgnoredOnLoad) != 0)
        return true;
    if (ioDescriptor.mDefaultValue.IsFloat())
    {
        // The controller's current value takes precedence, and the descriptor's default serves
        // when there is no controller. A controller without a value for this id makes the binding
        // fail.
        std::optional<float> value;
        if (mController != nullptr)
            value = mController->GetCurrentFloatValue(inParamId, inSlot);
        else
            value = ioDescriptor.mDefaultValue.GetFloat();
        if (!value)
            return false;
        // The packet is built by the handler that owns the id: a descriptor aimed solely at the
        // pre-processor carries one of its ids, which would mean something else in the slot's
        // engine.
        PlugInHandler& packetHandler =
            target == kTargetPreProcessor && mPreProcessorHandler != nullptr ? *mPreProcessorHandler : handler;
        ParameterChange packet{};
        const bool packed = packetHandler.CreateParameterPacket(ioDescriptor, *value, packet);
        // A value that could not be packed is not sent, since && stops before SetParameterValue.
        const bool sent = packed && handler.SetParameterValue(ioDescriptor, packet.mValue, 0);
        if (packed && sent)
            return true;
        CLog::Write("parameters", kLogWarning, "set parameter failed for param ", ioDescriptor.mName, " param id ",
                    inParamId);
        return false;
    }

    ParamBytes data;
    if (mController != nullptr)
        data = mController->GetCurrentValueBytes(inParamId);
    else
    {
        std::size_t size = 0;
        data.mData = ioDescriptor.mDefaultValue.GetData(size);
        data.mSize = static_cast<std::uint32_t>(size);
    }
    // The calls below address the slot's engine, so a block bound to a pre-processor id ends here
    // as a success without being sent.
    if (target == kTargetPreProcessor)
        return true;
    const auto size = static_cast<std::int32_t>(data.mSize);
    // Both engines get the block even when the first refuses it.
    bool sent = handler.SetData(ioDescriptor.mEngineParamIdx, data.mData, &size);
    if (preId)
        sent = handler.SetData(*preId, data.mData, &size) && sent;
    if (sent)
        return true;
    CLog::Write("parameters", kLogWarning, "set parameter data failed for param ", ioDescriptor.mName, " param id ",
                inParamId);
    return false;
}

// Decides whether a name missing from the engine is an error or may be ignored. InitBindingParamId
// returns the answer as its own result.
bool PlugInsManager::ReportUnboundParameter(InstrumentParamDesc& ioDescriptors, std::uint32_t inDescriptorIndex,
                                            const ParamDescriptor& inDescriptor, const PlugInHandler& inHandler)
{
    // A shared parameter with either id still unset is an error even when it is a reserved one,
    // because this test comes before the reserved check.
    if (inDescriptor.mTransmission.Load() == kTargetBoth &&
        (!inDescriptor.mSecondEngineParamIdx || !IsBound(inDescriptor.mEngineParamIdx)))
    {
        const std::string preId = inDescriptor.mSecondEngineParamIdx
                                      ? std::to_string(*inDescriptor.mSecondEngineParamIdx)
                                      : std::string("nullop");
        // The main id is printed as signed, so an unbound one appears as -1 and not as 4294967295.
        CLog::Write("parameters", kLogError, "param `", inDescriptor.mProcessorParamName,
                    "` with flag `SharedByPreAndProcessor` not found in the engine `", inHandler.GetName(),
                    "`. PreProcessorParamId is: `", preId, "`. ProcessorParamId is: `",
                    static_cast<std::int32_t>(inDescriptor.mEngineParamIdx), "`");
        return false;
    }

    // The parameters the description reader appends itself may be missing
    // from an engine: they are then simply not sent.
    bool reserved = false;
    if ((inDescriptorIndex & kInternalParamFlag) != 0)
    {
        // The reserved internal parameters are the last ones in their list. With 40 entries and,
        // say, 3 reserved, indices 37 to 39 qualify. The signed type lets the threshold go below 0
        // for a short list, where an unsigned one would wrap round.
        const auto count = static_cast<std::int64_t>(ioDescriptors.mInternalParamDescriptors.size());
        reserved =
            static_cast<std::int64_t>(inDescriptorIndex & ~kInternalParamFlag) >= count - kReservedInternalParams;
    }
    else
    {
        // In the VST list the reserved entries sit just before the first MIDI helper, or at the
        // end when there are no helpers. With the first helper at 100 and, say, 4 reserved,
        // everything from 96 on qualifies, the helpers included.
        const std::int64_t first = ioDescriptors.mFirstMIDIHelper != kNoMidiHelper
                                       ? static_cast<std::int64_t>(ioDescriptors.mFirstMIDIHelper)
                                       : static_cast<std::int64_t>(ioDescriptors.mVstParamDescriptors.size());
        reserved = static_cast<std::int64_t>(inDescriptorIndex) >= first - kReservedVstParams;
    }
    if (reserved)
    {
        ioDescriptors.SetShouldBeSentToEngine(inDescriptorIndex);
        return true;
    }
    CLog::Write("parameters", kLogError, "param `", inDescriptor.mProcessorParamName, "` not found in the engine `",
                inHandler.GetName(), "`. Meaning VST not recognized");
    return false;
}

// Works in two phases: first it gathers scaled floats and pointers to data blocks, then it sends
// them. The hook runs before the gathering, between the phases and after the last value. Clearing
// the two member vectors keeps their capacity for the next load.
void PlugInsManager::SendAllValuesToEngine(const SlotInformation& inSlot, PlugInHandler& ioHandler, bool inVariant,
                                           const BindingHook& inHook)
{
    inHook.Call();
    mFloatValues.clear();
    mDataValues.clear();
    InstrumentParamDesc* descriptors = DescriptorsOf(inSlot);
    if (descriptors != nullptr)
    {
        auto collectFloats = [&](const std::vector<IdAndDescriptor>& inList, std::uint32_t inIndexFlag) {
            for (const auto& [index, descriptor] : inList)
            {
                // Descriptors the binding left without an engine parameter are not
                // sent: their id is -1 or stale (a reserved descriptor the engine
                // lacks), and the value would land on an unrelated engine parameter.
                if (descriptor == nullptr || !descriptor->IsTransmitted() || !IsBound(descriptor->mEngineParamIdx) ||
                    !descriptor->mDefaultValue.IsFloat())
                    continue;
                // The lists store plain indices, while the slot's parameters are looked up by
                // flagged ones, so the flag of the list in hand is added here.
                const std::uint32_t descriptorIndex = index | inIndexFlag;
                // Outside a preset transition, a parameter with this flag is left out while it is
                // unmodified, which shortens the load. During a transition it is sent regardless.
                if ((descriptor->mFlags & kParamOptimizedLoad) != 0 && mTransitionKind == kPresetTransitionNone &&
                    !inSlot.mParameters->IsModified(descriptorIndex))
                    continue;
                const ParamValue* value = CurrentValueOf(inSlot, descriptorIndex);
                if (value == nullptr || !value->IsFloat())
                    continue;
                // The value is scaled while gathering, so the sending loop passes it on unchanged.
                // The entry points at the descriptor, which must therefore stay in place until
                // that loop is done.
                mFloatValues.emplace_back(descriptor, ToEngineValue(ioHandler, *descriptor, value->GetFloat()));
            }
        };
        collectFloats(inVariant ? descriptors->mVstStateParams : descriptors->mVstPresetParams, 0);
        collectFloats(inVariant ? descriptors->mInternalFloatStateParams : descriptors->mInternalFloatPresetParams,
                      kInternalParamFlag);

        for (const auto& [index, descriptor] :
             inVariant ? descriptors->mInternalDataStateParams : descriptors->mInternalDataPresetParams)
        {
            // A pre-processor-only descriptor is bound to a pre-processor id:
            // sent to the slot's engine it would overwrite an unrelated
            // parameter of that engine (the binding sends it nothing either).
            if (descriptor == nullptr || !descriptor->IsTransmitted() || !IsBound(descriptor->mEngineParamIdx) ||
                descriptor->mTransmission.Load() == kTargetPreProcessor)
                continue;
            const ParamValue* value = CurrentValueOf(inSlot, index | kInternalParamFlag);
            if (value == nullptr)
                continue;
            std::size_t size = 0;
            const void* data = value->GetData(size);
            // Only the pointer and size are stored, not the bytes: the slot's value must not
            // change or move before SetData below has run.
            mDataValues.push_back({static_cast<std::int32_t>(size), data, descriptor->mEngineParamIdx});
        }

        // Pending values are appended behind the stored ones. When both name the same parameter,
        // the pending value is sent later and is the one that remains.
        if (mController != nullptr)
            for (const auto& [paramId, value] : mController->GetPendingSlotValues(inSlot.mSlot))
            {
                const ParamDescriptor& descriptor = descriptors->GetDescriptor(DescriptorIndexOf(paramId));
                if (!descriptor.IsTransmitted())
                    continue;
                mFloatValues.emplace_back(&descriptor, ToEngineValue(ioHandler, descriptor, value));
            }
    }
    inHook.Call();
    // Data blocks go first and floats second, so a float set here is not followed by a data block
    // from the same load.
    for (const DataValue& data : mDataValues)
        ioHandler.SetData(data.mEngineId, data.mData, &data.mSize);
    for (const auto& [descriptor, value] : mFloatValues)
        ioHandler.SetParameterValue(*descriptor, value, 0);
    inHook.Call();
}

// -- Read-back -------------------------------------------------------------------------------------

void PlugInsManager::LockAllReadBack(std::uint32_t inHeld)
{
    // Takes the slot locks in array order, spinning on each. ReadBackSlotValues holds one lock at
    // most and never waits for another, so this loop cannot deadlock with it. 0 means free; the
    // non-zero value tells who holds the lock, 1 for a rebuild or a read and 2 for a swap.
    for (auto& lock : mReadBackLocks)
        for (;;)
        {
            // A failed exchange writes the value it found into expected, so it has to be set back
            // to 0 before every try; otherwise the next try could match a held lock.
            std::uint32_t expected = 0;
            if (lock.compare_exchange_weak(expected, inHeld, std::memory_order_acq_rel))
                break;
            std::this_thread::yield();
        }
}

void PlugInsManager::UnlockAllReadBack()
{
    // The release store makes the list changes visible to whoever acquires the lock next.
    for (auto& lock : mReadBackLocks)
        lock.store(0, std::memory_order_release);
}

// Builds the audio side's lists for one slot and copies them to the user interface's side. All
// locks are held throughout, so neither a read nor a swap sees lists that are half built or that
// differ in their items.
void PlugInsManager::RebuildReadBackLists(const SlotInformation& inSlot, std::int32_t inProcessorId,
                                          PlugInHandler& ioHandler)
{
    const std::uint32_t slot = inSlot.mSlot;
    if (slot >= mAudioReadBack.size())
        return;
    LockAllReadBack(1);
    ReadBackLists& lists = mAudioReadBack[slot];
    lists.mAlways.clear();
    lists.mView.clear();
    lists.mProcessorId = inProcessorId;
    if (InstrumentParamDesc* descriptors = DescriptorsOf(inSlot))
        for (const auto& [index, descriptor] : descriptors->mEngineListenerParams)
        {
            if (descriptor == nullptr || descriptor->mProcessorParamName.empty() ||
                static_cast<std::int32_t>(descriptor->mEngineParamIdx) <= 0)
                continue;
            ReadBackItem item;
            item.mDescriptorIndex = index;
            item.mEngineId = descriptor->mEngineParamIdx;
            const ParamValue* value = CurrentValueOf(inSlot, index);
            // The item starts from the slot's current value, or from the default, which also fixes
            // whether it is read as a float or as a data block.
            item.mValue = value != nullptr ? *value : descriptor->mDefaultValue;
            // The buffer gets its size now, so ReadBackSlotValues can pass it to the engine
            // without allocating.
            if (!item.mValue.IsFloat())
                item.mBuffer.resize(item.mValue.GetSize());
            item.mValueCount = EngineValueCount(ioHandler, *descriptor);
            // Values that get saved must stay current even with the view closed, so they go to the
            // list that every read covers. The rest is read while the slot's view is active.
            const bool saved =
                (descriptor->mFlags & (kParamSavedInState | kParamSavedInPreset | kParamSavedInPrefFile)) != 0;
            (saved ? lists.mAlways : lists.mView).push_back(std::move(item));
        }
    ReadBackLists& uiLists = mUiReadBack[slot];
    // These are real copies with their own buffers, so the two sides can be used independently and
    // later exchanged.
    uiLists.mAlways = lists.mAlways;
    uiLists.mView = lists.mView;
    uiLists.mProcessorId = lists.mProcessorId;
    UnlockAllReadBack();
}

// Reads the engine's values into the audio side's lists. It never waits: if the slot's lock is
// taken it returns false and leaves the lists as they were, and a later call can try again.
bool PlugInsManager::ReadBackSlotValues(std::uint32_t inSlot)
{
    if (inSlot >= mCurrentSlots.size() || !mCurrentSlots[inSlot].HasHandler())
        return false;
    std::uint32_t expected = 0;
    // The strong form is used because there is a single try; the weak one may fail even when the
    // lock is free.
    if (!mReadBackLocks[inSlot].compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return false;
    PlugInHandler& handler = *mCurrentSlots[inSlot].mHandler;
    auto read = [&handler](std::vector<ReadBackItem>& ioItems) {
        for (ReadBackItem& item : ioItems)
        {
            if (item.mValue.IsFloat())
            {
                float value = 0.0f;
                // If the engine refuses, the item keeps its previous value.
                if (handler.GetParameterValue(item.mEngineId, &value))
                    item.mValue = value;
            }
            else
            {
                // The size goes in as room available and comes back as reported by the engine. The
                // min keeps the copy inside the buffer: 300 reported for a 256-byte buffer stores
                // 256.
                auto size = static_cast<std::uint32_t>(item.mBuffer.size());
                if (handler.GetData(item.mEngineId, item.mBuffer.data(), &size))
                    item.mValue.SetData(item.mBuffer.data(), std::min<std::size_t>(size, item.mBuffer.size()));
            }
        }
    };
    ReadBackLists& lists = mAudioReadBack[inSlot];
    read(lists.mAlways);
    if (mController != nullptr && mController->IsSlotViewActive(inSlot))
        read(lists.mView);
    // The mark is set while the lock is still held. Set after the release, it could follow a swap
    // that has already taken these values, and the next swap would hand the older lists back to
    // the user interface.
    mReadBackReady.store(1, std::memory_order_release);
    mReadBackLocks[inSlot].store(0, std::memory_order_release);
    return true;
}

// Hands the latest read to the user interface by exchanging the two sets of lists for all slots.
// Returns false when nothing has been read since the last swap.
bool PlugInsManager::SwapReadBackLists()
{
    if (mReadBackReady.load(std::memory_order_acquire) == 0)
        return false;
    LockAllReadBack(2);
    mAudioReadBack.swap(mUiReadBack);
    // Cleared before the locks are released, so that it cannot wipe out the mark of a read that
    // begins right after the swap.
    mReadBackReady.store(0, std::memory_order_release);
    UnlockAllReadBack();
    return true;
}

} // namespace Vorlake::WrapperLib
