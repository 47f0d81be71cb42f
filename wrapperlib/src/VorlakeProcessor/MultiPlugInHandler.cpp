/*
 * Splits one parameter id range between two engine processors: ids below N, the processor's
 * parameter count, go to the instance's own engine, ids from N up go to a pre-processor that the
 * instances share. InitProcessor fixes N, and the routing by id depends on it. One flag per
 * handler says whether it owns the pre-processor; an idle handler stores most values and data
 * meant for it and replays them when ActivatePreProcessor gives it ownership. CreatePlugInHandler
 * makes the first handler the owner, and HandOverPreProcessor moves ownership later.
 */
#include "VorlakeProcessor/MultiPlugInHandler.h"

#include "Params/ParameterDescriptors.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Vorlake::WrapperLib
{

namespace
{
constexpr const char* kPresetLoadingName = "PresetLoading";
// Data blocks of more than this many bytes get no storage before they are
// first held back (a description may declare large ones that are never sent).
constexpr std::uint64_t kMaxReservedDataBytes = 64 * 1024;
} // namespace

// -- PrePlugInHandler ----------------------------------------------------------------------

bool PrePlugInHandler::InitProcessor(bool inLegacy)
{
    // The id offset must already be set here, because Init receives it together with the tables it
    // is to fill. The name lookup comes after Init for the same reason, and it leaves the id empty
    // when the pre-processor has no such parameter.
    if (mProcessor == nullptr)
    {
        CLog::Write("process", kLogError, "Processor has not been initialized");
        return false;
    }
    const bool result =
        Init(mProcessor.get(), mRebufferizer, mParameterIdOffset, inLegacy, mParameterInfos, mParameterIds);
    mPresetLoadingId = FindParameterId(kPresetLoadingName);
    return result;
}

bool PrePlugInHandler::ProcessPreProcessor(EngineProcessData& ioData)
{
    return Process(ioData);
}

bool PrePlugInHandler::SetEngineValue(std::uint32_t inHostId, float inValue)
{
    // An id below the offset is refused before the subtraction, which is unsigned and would wrap
    // to a huge index. With an offset of 200, host id 205 becomes engine index 5 and host id 199
    // returns false.
    if (mProcessor == nullptr || inHostId < mParameterIdOffset)
        return false;
    return mProcessor->SetParameterValue(inHostId - mParameterIdOffset, inValue);
}

bool PrePlugInHandler::SetEngineData(std::uint32_t inHostId, const void* inData, const std::int32_t* inSize)
{
    if (mProcessor == nullptr || inHostId < mParameterIdOffset)
        return false;
    return mProcessor->SetData(static_cast<int>(inHostId - mParameterIdOffset), inData, inSize);
}

bool PrePlugInHandler::SetParameterValue(const ParamDescriptor& inDescriptor, float inValue, std::int32_t)
{
    // A descriptor may be bound to a processor parameter and name its pre-processor counterpart as
    // second id. With an offset of 200, a bound id of 12 and a second id of 205, the test fails
    // for 12 and 205 is used. A second id below the offset is still refused by SetEngineValue.
    if (inDescriptor.mEngineParamIdx >= mParameterIdOffset)
        return SetEngineValue(inDescriptor.mEngineParamIdx, inValue);
    if (inDescriptor.mSecondEngineParamIdx)
        return SetEngineValue(*inDescriptor.mSecondEngineParamIdx, inValue);
    return false;
}

bool PrePlugInHandler::GetParameterValue(std::uint32_t inEngineId, float* outValue)
{
    if (mProcessor == nullptr || inEngineId < mParameterIdOffset)
        return false;
    return mProcessor->GetParameterValue(inEngineId - mParameterIdOffset, outValue);
}

bool PrePlugInHandler::SetData(std::uint32_t inDataId, const void* inData, const std::int32_t* inSize)
{
    return SetEngineData(inDataId, inData, inSize);
}

bool PrePlugInHandler::GetData(std::uint32_t inDataId, void* outBuffer, std::uint32_t* ioSize)
{
    if (mProcessor == nullptr || inDataId < mParameterIdOffset)
        return false;
    return mProcessor->GetData(inDataId - mParameterIdOffset, outBuffer, ioSize);
}

bool PrePlugInHandler::IsPreProcessorParameter(std::uint32_t inParameterId) const
{
    return inParameterId >= mParameterIdOffset;
}

// The result says whether the id triggers a transition, not whether the engine accepted the value.
// An id below the offset sets nothing but is still looked up among the triggers.
bool PrePlugInHandler::SendParameterChange(const ParameterChange& inChange)
{
    const auto id = static_cast<std::uint32_t>(inChange.mId);
    if (id >= mParameterIdOffset)
        SetEngineValue(id, inChange.mValue);
    return IsTransitionTrigger(id);
}

std::optional<std::uint32_t> PrePlugInHandler::FindPreProcessorParameterId(const std::string& inName) const
{
    return FindParameterId(inName);
}

std::uint32_t PrePlugInHandler::GetPreProcessorValueCount(std::uint32_t inParameterId) const
{
    return GetParameterValueCount(inParameterId);
}

// -- MultiPlugInHandler ----------------------------------------------------------------------

void MultiPlugInHandler::Reset()
{
    PlugInHandler::Reset();
    // Only the owner may reset the shared pre-processor; a reset from an idle instance would
    // disturb the one that is using it.
    if (mActive && mPreHandler != nullptr)
        mPreHandler->Reset();
}

bool MultiPlugInHandler::InitProcessor(bool inLegacy)
{
    bool result = false;
    if (mProcessor == nullptr)
        CLog::Write("process", kLogError, "Processor has not been initialized");
    else
        result = Init(mProcessor.get(), mRebufferizer, 0, inLegacy, mParameterInfos, mParameterIds);
    // This count is N. It has to be taken after Init has filled the table and before the
    // pre-processor is initialised, since it becomes that handler's id offset.
    mProcessorParameterCount = static_cast<std::uint32_t>(mParameterInfos.size());

    if (mActive && mPreHandler != nullptr)
    {
        mPreHandler->SetParameterIdOffset(mProcessorParameterCount);
        // The pre-processor's call stands first in the expression so that it runs even when the
        // processor's own Init failed; the combined result is false if either fails.
        result = mPreHandler->InitProcessor(inLegacy) && result;
    }
    // This also runs for idle handlers, the ones that will hold messages back. The table read here
    // is filled by the owner's initialisation, so an idle handler initialised before the owner
    // finds nothing to reserve for. The entries made here are not pending and therefore count as
    // no message.
    if (mPreHandler != nullptr)
    {
        const ParameterInfoTable& preInfos = mPreHandler->GetParameterInfos(kTargetPreProcessor);
        mDeferredValues.reserve(preInfos.size());
        mDeferredData.reserve(preInfos.size());
        // Storage for the data parameters now, so that holding their messages
        // back later allocates nothing on the processing thread.
        for (const auto& [id, info] : preInfos)
            if (info.mKind == 0 && info.mDataSize > 0 && info.mDataSize <= kMaxReservedDataBytes)
                mDeferredData[id].mBytes.reserve(static_cast<std::size_t>(info.mDataSize));
    }
    return result;
}

const ParameterInfoTable& MultiPlugInHandler::GetParameterInfos(std::uint32_t inEngineTarget)
{
    if (inEngineTarget == kTargetPreProcessor)
        return mPreHandler != nullptr ? mPreHandler->GetParameterInfos(inEngineTarget) : mEmptyTable;
    return mParameterInfos;
}

bool MultiPlugInHandler::ProcessPreProcessor(EngineProcessData& ioData)
{
    // An idle handler reports false without processing, so the shared pre-processor is not run a
    // second time for the same block by an instance that does not own it.
    if (!mActive || mPreHandler == nullptr)
        return false;
    return mPreHandler->Process(ioData);
}

bool MultiPlugInHandler::SetUpProcessing(const float* inSampleRate)
{
    // The pre-processor's own result is dropped here; the caller learns only whether the processor
    // was set up.
    if (mActive && mPreHandler != nullptr)
        mPreHandler->SetUpProcessing(inSampleRate);
    return PlugInHandler::SetUpProcessing(inSampleRate);
}

bool MultiPlugInHandler::SetStandaloneBufferSize(std::optional<std::int32_t> inSize)
{
    if (mActive && mPreHandler != nullptr)
        mPreHandler->SetStandaloneBufferSize(inSize);
    return PlugInHandler::SetStandaloneBufferSize(inSize);
}

bool MultiPlugInHandler::Terminate()
{
    // If the processor cannot be terminated, the pre-processor is left untouched, even by its
    // owner.
    if (!PlugInHandler::Terminate())
        return false;
    // The shared pre-processor is terminated only by the handler that owns it;
    // any other handler reports that it could not terminate everything.
    return mActive && mPreHandler != nullptr && mPreHandler->Terminate();
}

std::uint32_t MultiPlugInHandler::PreProcessorIdOf(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mSecondEngineParamIdx ? *inDescriptor.mSecondEngineParamIdx : inDescriptor.mEngineParamIdx;
}

bool MultiPlugInHandler::IsTransitionTimeId(std::uint32_t inId) const
{
    return mTransitionTimeIds.find(inId) != mTransitionTimeIds.end();
}

bool MultiPlugInHandler::SetParameterValue(const ParamDescriptor& inDescriptor, float inValue,
                                           std::int32_t inSampleOffset)
{
    // The target is loaded once, so both tests below decide on the same value even if it changes
    // meanwhile. A target of both runs the processor part and then carries on to the pre-processor
    // part.
    const std::uint32_t target = inDescriptor.mTransmission.Load();
    bool result = true;
    if (target != kTargetPreProcessor)
    {
        result = OwnEngineReady() && mProcessor->SetParameterValue(inDescriptor.mEngineParamIdx, inValue);
        if (target != kTargetBoth)
            return result;
    }
    if (!mActive)
    {
        const std::uint32_t id = PreProcessorIdOf(inDescriptor);
        // The descriptor's flag lets a value through to the pre-processor although another
        // instance owns it. Everything else waits for activation.
        if (mPreHandler == nullptr || !inDescriptor.mSendToPreproDuringTransition)
        {
            // A later value for the same id overwrites the earlier one, so only the newest is
            // replayed. Holding a value back counts as success; the result returned is that of the
            // processor part, or true if there was none.
            mDeferredValues[id] = inValue;
            return result;
        }
        // A value held back earlier is now older than the one being sent. Left in the map, it
        // would overwrite the newer one at the next activation.
        mDeferredValues.erase(id);
    }
    // Sent to the pre-processor now. SetPreProcessorHandler keeps the active
    // flag: an active handler may have no pre handler left to send to.
    if (mPreHandler == nullptr)
        return false;
    const std::uint32_t offset = mPreHandler->GetParameterIdOffset();
    std::uint32_t id = inDescriptor.mEngineParamIdx;
    // With N = 200, a descriptor bound to 12 with second id 205 sends 12 to the processor above
    // and 205 to the pre-processor here. Without a second id there is no pre-processor parameter
    // to address.
    if (id < offset)
    {
        if (!inDescriptor.mSecondEngineParamIdx)
            return false;
        id = *inDescriptor.mSecondEngineParamIdx;
    }
    (void)inSampleOffset;
    // The send comes before the check of the earlier result, so a failure in the processor does
    // not keep the value from the pre-processor.
    return mPreHandler->SetEngineValue(id, inValue) && result;
}

bool MultiPlugInHandler::GetParameterValue(std::uint32_t inEngineId, float* outValue)
{
    if (inEngineId < mProcessorParameterCount)
        return PlugInHandler::GetParameterValue(inEngineId, outValue);
    // Reads reach the pre-processor even while this handler is idle. They return its current
    // value, not one that is still held back here.
    return mPreHandler != nullptr && mPreHandler->GetParameterValue(inEngineId, outValue);
}

void MultiPlugInHandler::DeferData(std::uint32_t inId, const void* inData, const std::int32_t* inSize)
{
    DeferredData& entry = mDeferredData[inId];
    // A missing or negative size becomes 0. Such an empty message is still marked pending and is
    // replayed with size 0.
    const std::int32_t size = inSize != nullptr ? std::max(*inSize, 0) : 0;
    // Resizing within the reserved capacity allocates nothing; a block larger than any held before
    // for this id does allocate.
    entry.mBytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && inData != nullptr)
        std::memcpy(entry.mBytes.data(), inData, static_cast<std::size_t>(size));
    entry.mSize = size;
    entry.mPending = true;
}

void MultiPlugInHandler::DropDeferredData(std::uint32_t inId)
{
    const auto it = mDeferredData.find(inId);
    // Only the flag is cleared, since erasing the entry would free the storage reserved for this
    // id. The map's iterators give constant access to the element, so changing it goes through
    // value().
    if (it != mDeferredData.end())
        it.value().mPending = false;
}

std::size_t MultiPlugInHandler::GetDeferredDataCount() const
{
    // The map's size would be too high, because it also holds entries that are merely reserved or
    // already replayed.
    return static_cast<std::size_t>(std::count_if(mDeferredData.begin(), mDeferredData.end(),
                                                  [](const auto& inEntry) { return inEntry.second.mPending; }));
}

bool MultiPlugInHandler::SetData(std::uint32_t inDataId, const void* inData, const std::int32_t* inSize)
{
    if (inDataId < mProcessorParameterCount)
        return OwnEngineReady() && mProcessor->SetData(static_cast<int>(inDataId), inData, inSize);
    if (!mActive)
    {
        // Data has no descriptor flag to consult, so the registered transition time ids decide
        // what may pass while idle. True for a held message means it was stored, not that the
        // pre-processor has accepted it.
        if (mPreHandler == nullptr || !IsTransitionTimeId(inDataId))
        {
            DeferData(inDataId, inData, inSize);
            return true;
        }
        DropDeferredData(inDataId);
    }
    return mPreHandler != nullptr && mPreHandler->SetEngineData(inDataId, inData, inSize);
}

bool MultiPlugInHandler::GetData(std::uint32_t inDataId, void* outBuffer, std::uint32_t* ioSize)
{
    if (inDataId < mProcessorParameterCount)
        return PlugInHandler::GetData(inDataId, outBuffer, ioSize);
    return mPreHandler != nullptr && mPreHandler->GetData(inDataId, outBuffer, ioSize);
}

bool MultiPlugInHandler::IsPreProcessorParameter(std::uint32_t inParameterId) const
{
    return inParameterId >= mProcessorParameterCount;
}

bool MultiPlugInHandler::SendParameterChange(const ParameterChange& inChange)
{
    const auto id = static_cast<std::uint32_t>(inChange.mId);
    if (id < mProcessorParameterCount)
    {
        if (!OwnEngineReady())
            return false;
        mProcessor->SetParameterValue(id, inChange.mValue);
        // As in the pre-processor's handler, the result reports a transition trigger and not the
        // success of the set.
        return IsTransitionTrigger(id);
    }
    if (!mActive)
    {
        if (mPreHandler == nullptr || !IsTransitionTimeId(id))
        {
            mDeferredValues[id] = inChange.mValue;
            // A change that is held back triggers nothing now, even if its id is a registered
            // trigger.
            return false;
        }
        mDeferredValues.erase(id);
    }
    if (mPreHandler == nullptr)
        return false;
    if (id >= mPreHandler->GetParameterIdOffset())
        mPreHandler->SetEngineValue(id, inChange.mValue);
    return mPreHandler->IsTransitionTrigger(id);
}

std::optional<std::uint32_t> MultiPlugInHandler::FindPreProcessorParameterId(const std::string& inName) const
{
    if (!mActive || mPreHandler == nullptr)
        return {};
    return mPreHandler->FindParameterId(inName);
}

void MultiPlugInHandler::SetSharedParameter(std::uint32_t inPreProcessorId, std::uint32_t inProcessorId)
{
    // GetSharedParameters picks its table by the same test, so an entry is found only while the
    // handler is in the state in which it was added.
    if (mActive && mPreHandler != nullptr)
        mPreHandler->SetSharedParameter(inPreProcessorId, inProcessorId);
    else
        PlugInHandler::SetSharedParameter(inPreProcessorId, inProcessorId);
}

bool MultiPlugInHandler::IsPreProcessorActive() const
{
    return mActive;
}

std::uint32_t MultiPlugInHandler::GetPreProcessorValueCount(std::uint32_t inParameterId) const
{
    return mPreHandler != nullptr ? mPreHandler->GetParameterValueCount(inParameterId) : 0;
}

void MultiPlugInHandler::SetPreProcessorHandler(PrePlugInHandler* inHandler)
{
    mPreHandler = inHandler;
}

void MultiPlugInHandler::ActivatePreProcessor(bool inActive)
{
    // Giving up ownership keeps whatever is still held back. Without a pre-processor handler, a
    // request to activate leaves this handler idle, which is why the handler must be set first.
    if (!inActive || mPreHandler == nullptr)
    {
        mActive = false;
        return;
    }
    mActive = true;
    const std::optional<std::uint32_t> presetLoading =
        mPreHandler->GetProcessor() != nullptr ? mPreHandler->GetPresetLoadingId() : std::nullopt;
    // The 1 sent here and the 0 sent last frame the replay, so both must enclose all values and
    // data.
    if (presetLoading)
        mPreHandler->SetEngineValue(*presetLoading, 1.0f);
    // Values go before data. The map is hashed, so the order among the values is not the order in
    // which they arrived.
    for (const auto& [id, value] : mDeferredValues)
        mPreHandler->SetEngineValue(id, value);
    mDeferredValues.clear();
    for (auto it = mDeferredData.begin(); it != mDeferredData.end(); ++it)
    {
        DeferredData& entry = it.value();
        if (!entry.mPending)
            continue;
        mPreHandler->SetEngineData(it->first, entry.mBytes.data(), &entry.mSize);
        // The bytes stay allocated for the next time this handler is idle; only the flag keeps
        // them from being sent twice.
        entry.mPending = false;
    }
    if (presetLoading)
        mPreHandler->SetEngineValue(*presetLoading, 0.0f);
}

void MultiPlugInHandler::AddPreProcessorTransitionParameter(std::uint32_t inParameterId)
{
    mTransitionTimeIds.insert(inParameterId);
}

void MultiPlugInHandler::AddTransitionTrigger(std::uint32_t inParameterId)
{
    // N is 0 until InitProcessor has run, so a trigger added earlier would be taken for a
    // pre-processor id.
    if (inParameterId < mProcessorParameterCount)
        PlugInHandler::AddTransitionTrigger(inParameterId);
    else if (mPreHandler != nullptr)
        mPreHandler->AddTransitionTrigger(inParameterId);
}

const SharedParameterMap& MultiPlugInHandler::GetSharedParameters() const
{
    if (mActive && mPreHandler != nullptr)
        return mPreHandler->GetSharedParameters();
    return PlugInHandler::GetSharedParameters();
}

// -- Creation ----------------------------------------------------------------------------------

std::unique_ptr<PlugInHandler>
CreatePlugInHandler(const std::string& inName, std::int32_t inInstrumentId, const ProcessorFactoryPair& inFactories,
                    std::unique_ptr<PrePlugInHandler>& ioPreHandler,
                    JuceVorlakeLib::Performance::IPerformanceManager* inPerformanceManager)
{
    if (inFactories.mPreProcessorFactory == nullptr)
        return std::make_unique<PlugInHandler>(inName, inInstrumentId, inFactories.mProcessorFactory.get(),
                                               inPerformanceManager, inFactories.mModule);

    auto handler = std::make_unique<MultiPlugInHandler>(inName, inInstrumentId, inFactories.mProcessorFactory.get(),
                                                        inPerformanceManager, inFactories.mModule);
    // The lock is one for the whole process, not one per host. The test for an existing
    // pre-processor handler must be made under it, or two threads could both find none and each
    // create one.
    static std::mutex sPreHandlerMutex;
    std::lock_guard<std::mutex> lock(sPreHandlerMutex);
    if (ioPreHandler != nullptr)
    {
        handler->SetPreProcessorHandler(ioPreHandler.get());
        // Handlers that find an existing pre-processor start idle and hold values back until
        // ownership is handed to them.
        return handler;
    }
    ioPreHandler = std::make_unique<PrePlugInHandler>(inName, inInstrumentId, inFactories.mPreProcessorFactory.get(),
                                                      inPerformanceManager, inFactories.mModule);
    handler->SetPreProcessorHandler(ioPreHandler.get());
    handler->ActivatePreProcessor(true);
    return handler;
}

void HandOverPreProcessor(PlugInHandler* inNewHandler, PlugInHandler* inPreviousHandler)
{
    if (inNewHandler != nullptr)
        inNewHandler->ActivatePreProcessor(true);
    // When both arguments are the same handler, the second call would take away the ownership just
    // given. With no new handler, the previous one still gives up and the pre-processor is left
    // without an owner.
    if (inPreviousHandler != nullptr && inPreviousHandler != inNewHandler)
        inPreviousHandler->ActivatePreProcessor(false);
}

} // namespace Vorlake::WrapperLib
