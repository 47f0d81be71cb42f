#include "vst3/CVST3Loader.h"

#include "Avshim_Parameters.h"
#include "basictools/Log.h"
#include "platform/aax/AAX_IHostServices.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/ivstmessage.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/stringconvert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr std::int32_t kEventCapacity = 2048;

// The AAX identifier of a plug-in parameter id.
std::string Identifier(ParamID inID)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(inID));
    return text;
}

// Samples that stand for a missing AAX channel: silence to read (cleared again
// for every slice that uses it, as a plug-in may write into its inputs), or a
// place to write what nobody hears. Per thread: instances may render on
// several audio threads at once.
float* SilenceBuffer(bool& ioCleared)
{
    thread_local float silence[CVST3Loader::kMaxSamplesPerBlock];
    if (!ioCleared)
    {
        std::memset(silence, 0, sizeof silence);
        ioCleared = true;
    }
    return silence;
}
float* DiscardBuffer()
{
    thread_local float discard[CVST3Loader::kMaxSamplesPerBlock];
    return discard;
}
} // namespace

CVST3Loader::CVST3Loader(IPluginFactory* inFactory, const TUID inClassID, Avshim_Parameters* inOwner)
    : mOwner(inOwner), mInputChanges(owned(new ParameterChanges(0))), mOutputChanges(owned(new ParameterChanges(0))),
      mSliceChanges(owned(new ParameterChanges(0))), mSliceEvents(owned(new EventList(kEventCapacity))),
      mMainThread(std::this_thread::get_id())
{
    mProgramChangeParameter.fill(-1);
    mTimer.mLoader = this;
    if (AAX_VHostServices* services = AAXGetHostServices(); services != nullptr && services->GetRunLoop() != nullptr)
    {
        mHostRunLoop = services->GetRunLoop();
        mRunLoop = std::make_unique<CRunLoopBridge>(*mHostRunLoop);
    }
    if (inFactory != nullptr)
    {
        void* object = nullptr;
        if (inFactory->createInstance(inClassID, IAudioProcessor::iid, &object) == kResultOk && object != nullptr)
            mProcessor = owned(static_cast<IAudioProcessor*>(object));
        if (mProcessor)
        {
            if (FUnknownPtr<IEditController> single(mProcessor.get()); single)
                mController = single;
            else if (FUnknownPtr<IComponent> component(mProcessor.get()); component)
            {
                TUID controllerID = {};
                object = nullptr;
                if (component->getControllerClassId(controllerID) == kResultOk &&
                    inFactory->createInstance(controllerID, IEditController::iid, &object) == kResultOk && object)
                    mController = owned(static_cast<IEditController*>(object));
            }
        }
    }
    initPlugin();
    if (inFactory != nullptr)
        inFactory->release();
}

CVST3Loader::~CVST3Loader()
{
    if (mProcessor)
        mProcessor->setProcessing(false);
    if (mComponent)
        mComponent->setActive(false);
    std::fputs("Delete\n", stdout);
    if (mTimerRunning)
        mHostRunLoop->UnregisterTimer(&mTimer);
    mTimerRunning = false;
    mProcessData.unprepare();
    if (mConnected)
    {
        FUnknownPtr<IConnectionPoint> processorPoint(mProcessor.get());
        FUnknownPtr<IConnectionPoint> controllerPoint(mController.get());
        if (processorPoint && controllerPoint)
        {
            processorPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(processorPoint);
        }
    }
    if (mController)
    {
        mController->setComponentHandler(nullptr);
        if (mControllerInitialised)
            mController->terminate();
    }
    if (mComponent && mComponentInitialised)
        mComponent->terminate();
    mUnitInfo = nullptr;
    mMidiMapping = nullptr;
    mControllerMap.reset();
    mController = nullptr;
    mComponent = nullptr;
    mProcessor = nullptr;
}

tresult PLUGIN_API CVST3Loader::queryInterface(const TUID inIID, void** outObject)
{
    if (outObject == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(inIID, FUnknown::iid) || FUnknownPrivate::iidEqual(inIID, IHostApplication::iid))
        *outObject = static_cast<IHostApplication*>(this);
    else if (FUnknownPrivate::iidEqual(inIID, IComponentHandler::iid))
        *outObject = static_cast<IComponentHandler*>(this);
    else if (FUnknownPrivate::iidEqual(inIID, IUnitHandler::iid))
        *outObject = static_cast<IUnitHandler*>(this);
    else if (mRunLoop && FUnknownPrivate::iidEqual(inIID, Linux::IRunLoop::iid))
        *outObject = static_cast<Linux::IRunLoop*>(mRunLoop.get());
    else
    {
        *outObject = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

bool CVST3Loader::initPlugin()
{
    std::fputs("Init\n", stdout);
    if (!mProcessor)
        return false;
    mComponent = FUnknownPtr<IComponent>(mProcessor.get());
    if (!mComponent)
        return false;
    if (mController)
    {
        mUnitInfo = FUnknownPtr<IUnitInfo>(mController.get());
        mMidiMapping = FUnknownPtr<IMidiMapping>(mController.get());
    }
    mComponentInitialised = true;
    if (mComponent->initialize(static_cast<IHostApplication*>(this)) != kResultOk)
        return false;
    if (mController)
    {
        FUnknownPtr<IEditController> same(mComponent.get());
        if (same.get() != mController.get())
        {
            mControllerInitialised = true;
            if (mController->initialize(static_cast<IHostApplication*>(this)) != kResultOk)
                return false;
        }
        mController->setComponentHandler(static_cast<IComponentHandler*>(this));
        FUnknownPtr<IConnectionPoint> processorPoint(mProcessor.get());
        FUnknownPtr<IConnectionPoint> controllerPoint(mController.get());
        if (processorPoint && controllerPoint)
        {
            processorPoint->connect(controllerPoint);
            controllerPoint->connect(processorPoint);
            mConnected = true;
        }
        auto stream = owned(new MemoryStream());
        if (mComponent->getState(stream) == kResultOk)
        {
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            mController->setComponentState(stream);
        }
    }
    scanParameters();
    prepareProcessing();
    // The timer is the host's run loop's: it fires on the thread that made the
    // loader, where the controller's calls belong. A timer thread of its own
    // would call setParamNormalized beside the host's calls into the same
    // controller (a race on its parameters). Without a run loop the timer is
    // dropped, as one that cannot be made.
    if (mHostRunLoop != nullptr && !mTimerRunning)
        mTimerRunning = mHostRunLoop->RegisterTimer(&mTimer, 50) == AAX_SUCCESS;
    readMidiMapping();
    return true;
}

void CVST3Loader::scanParameters()
{
    const int32 count = mController ? mController->getParameterCount() : 0;
    const int32 entries = count > 0 ? count * 2 : 0;
    mMainInputQueue.setMaxParameters(entries);
    mOtherInputQueue.setMaxParameters(entries);
    mAudioInputQueue.setMaxParameters(entries);
    mOutputQueue.setMaxParameters(entries);
    mInputChanges->setMaxParameters(count);
    mOutputChanges->setMaxParameters(count);
    mSliceChanges->setMaxParameters(count);
    std::vector<ParameterInfo> programChanges;
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (mController->getParameterInfo(i, info) != kResultOk)
            continue;
        if (info.flags & ParameterInfo::kIsProgramChange)
            programChanges.push_back(info);
        else if ((info.flags & ParameterInfo::kIsBypass) && !(info.flags & 0x800))
        {
            mBypassID = static_cast<int32>(info.id);
            mBypassIDText = std::to_string(info.id);
        }
    }
    for (int channel = 0; channel < kChannels; ++channel)
    {
        mProgramChangeParameter[static_cast<std::size_t>(channel)] = -1;
        UnitID unit = 0;
        if (!mUnitInfo || mUnitInfo->getUnitByBus(kEvent, kInput, 0, channel, unit) != kResultOk)
            continue;
        const int32 units = mUnitInfo->getUnitCount();
        for (int32 k = 0; k < units; ++k)
        {
            UnitInfo info{};
            if (mUnitInfo->getUnitInfo(k, info) != kResultOk || info.id != unit)
                continue;
            if (info.programListId != kNoProgramListId)
                for (const ParameterInfo& parameter : programChanges)
                    if (parameter.unitId == unit)
                    {
                        mProgramChangeParameter[static_cast<std::size_t>(channel)] = static_cast<int32>(parameter.id);
                        break;
                    }
            break;
        }
    }
}

void CVST3Loader::prepareProcessing()
{
    if (!mComponent)
        return;
    mProcessData.prepare(*mComponent);
    mProcessData.processContext = &mProcessContext;
    activateBuses(kInput);
    activateBuses(kOutput);
    auto events = [&](BusDirection inDirection, IPtr<EventList>& ioList) {
        if (mComponent->getBusCount(kEvent, inDirection) > 0)
        {
            if (!ioList)
                ioList = owned(new EventList(kEventCapacity));
        }
        else
            ioList = nullptr;
    };
    events(kInput, mInputEvents);
    events(kOutput, mOutputEvents);
    mPrepared = true;
}

void CVST3Loader::activateBuses(BusDirection inDirection)
{
    if (inDirection == kInput)
        mMainInputBuses = mAuxInputBuses = 0;
    else
        mMainOutputBuses = 0;
    const int32 count = mComponent->getBusCount(kAudio, inDirection);
    for (int32 i = 0; i < count && i < 64; ++i)
    {
        BusInfo info{};
        if (mComponent->getBusInfo(kAudio, inDirection, i, info) != kResultOk)
            continue;
        const std::uint64_t bit = std::uint64_t(1) << i;
        if (info.busType == kMain)
        {
            (inDirection == kInput ? mMainInputBuses : mMainOutputBuses) |= bit;
            mComponent->activateBus(kAudio, inDirection, i, true);
        }
        else if (inDirection == kInput)
        {
            mAuxInputBuses |= bit;
            mComponent->activateBus(kAudio, inDirection, i, true);
        }
        else if (info.flags & BusInfo::kDefaultActive)
            mComponent->activateBus(kAudio, inDirection, i, false);
    }
}

void CVST3Loader::readMidiMapping()
{
    if (!mMidiMapping)
        return;
    if (!mControllerMap)
        mControllerMap = std::make_unique<std::array<std::array<int32, kControllerEntries>, kChannels>>();
    for (int channel = 0; channel < kChannels; ++channel)
        for (int number = 0; number < kControllerEntries; ++number)
        {
            ParamID id = 0;
            (*mControllerMap)[static_cast<std::size_t>(channel)][static_cast<std::size_t>(number)] =
                mMidiMapping->getMidiControllerAssignment(0, static_cast<int16>(channel),
                                                          static_cast<CtrlNumber>(number), id) == kResultOk
                    ? static_cast<int32>(id)
                    : -1;
        }
}

bool CVST3Loader::controllerTable(int inChannel, const int32** outTable) const
{
    if (!mControllerMap || inChannel < 0 || inChannel >= kChannels)
        return false;
    *outTable = (*mControllerMap)[static_cast<std::size_t>(inChannel)].data();
    return true;
}

int32 CVST3Loader::programChangeParameter(int inChannel) const
{
    return inChannel < 0 || inChannel >= kChannels ? -1 : mProgramChangeParameter[static_cast<std::size_t>(inChannel)];
}

bool CVST3Loader::setupProcessing(bool inOffline)
{
    if (mComponent)
        mComponent->setActive(false);
    if (!mProcessor)
        return false;
    mProcessMode = inOffline ? kOffline : kRealtime;
    ProcessSetup setup{};
    setup.processMode = mProcessMode;
    setup.symbolicSampleSize = kSample32;
    setup.maxSamplesPerBlock = kMaxSamplesPerBlock;
    if (AAX_IController* controller = mOwner != nullptr ? mOwner->Controller() : nullptr)
    {
        float rate = 0.0f;
        if (controller->GetSampleRate(&rate) != AAX_SUCCESS)
            AAX_ASSERT_REPORT("res == AAX_SUCCESS");
        setup.sampleRate = rate;
    }
    else
    {
        CLog::Write("warning", kLogNotice, KYV_LOG_HERE, " Setup hard-coded to 44100");
        setup.sampleRate = 44100.0;
    }
    mProcessContext.sampleRate = setup.sampleRate;
    if (mProcessor->setupProcessing(setup) != kResultOk)
        return false;
    if (mComponent)
        mComponent->setActive(true);
    return true;
}

void CVST3Loader::assignBuffers(float* const* inInputs, float* const* inOutputs)
{
    mBlockInputs = inInputs;
    mBlockOutputs = inOutputs;
    if (mOwner != nullptr && mProcessor)
        if (AAX_IController* controller = mOwner->Controller())
            controller->SetSignalLatency(static_cast<std::int32_t>(mProcessor->getLatencySamples()));
}

void CVST3Loader::addInputChange(ParamID inID, double inValue, int32 inSampleOffset)
{
    if (std::this_thread::get_id() == mMainThread)
    {
        mMainInputQueue.addChange(inID, inValue, inSampleOffset);
        return;
    }
    std::lock_guard<std::mutex> lock(mOtherWriters);
    mOtherInputQueue.addChange(inID, inValue, inSampleOffset);
}

void CVST3Loader::addAudioThreadInputChange(ParamID inID, double inValue, int32 inSampleOffset)
{
    mAudioInputQueue.addChange(inID, inValue, inSampleOffset);
}

void CVST3Loader::process(int32 inBlockLength)
{
    // Before its buses are prepared the plug-in has not been set up nor
    // activated, and its buses have no channel pointers: a process call then
    // has it read and write buffers it never allocated (a crash). A negative
    // length is no block: the plug-in would count its samples below zero.
    // A block of no samples goes through, as hosts flush parameters with it.
    if (!mProcessor || !mPrepared || inBlockLength < 0)
        return;
    if (!mProcessing)
    {
        mProcessing = true;
        mProcessor->setProcessing(true);
    }
    mMainInputQueue.transferChangesTo(*mInputChanges);
    mOtherInputQueue.transferChangesTo(*mInputChanges);
    mAudioInputQueue.transferChangesTo(*mInputChanges);
    if (mStateRestored.exchange(false, std::memory_order_acq_rel))
        mInputChanges->clearQueue();

    // The plug-in was promised blocks of at most kMaxSamplesPerBlock samples:
    // a longer host block is processed in slices of that size, each with its
    // own position, so that no call exceeds what the plug-in prepared for.
    const TSamples startSamples = mProcessContext.projectTimeSamples;
    const TQuarterNotes startMusic = mProcessContext.projectTimeMusic;
    for (int32 offset = 0; offset == 0 || offset < inBlockLength; offset += kMaxSamplesPerBlock)
    {
        const int32 samples = std::min(kMaxSamplesPerBlock, inBlockLength - offset);
        if (offset > 0 && mProcessContext.sampleRate > 0.0)
        {
            mProcessContext.projectTimeSamples = startSamples + offset;
            mProcessContext.projectTimeMusic =
                startMusic + offset / mProcessContext.sampleRate * mProcessContext.tempo / 60.0;
        }
        processSlice(offset, samples, inBlockLength);
    }
    mInputChanges->clearQueue();
    if (mInputEvents)
        mInputEvents->clear();
}

void CVST3Loader::processSlice(int32 inOffset, int32 inSamples, int32 inBlockLength)
{
    const int32 layout = getChannelLayout();
    const int32 aaxInputs = layout == 1 ? 2 : 1;
    const int32 aaxOutputs = layout == 0 ? 1 : 2;
    int32 nextInput = 0;
    int32 nextOutput = 0;
    bool silenceCleared = false;
    auto inputChannel = [&](bool inTake) -> float* {
        if (!inTake || mBlockInputs == nullptr || nextInput >= aaxInputs || mBlockInputs[nextInput] == nullptr)
        {
            if (inTake)
                ++nextInput;
            return SilenceBuffer(silenceCleared);
        }
        return mBlockInputs[nextInput++] + inOffset;
    };
    auto outputChannel = [&](bool inTake) -> float* {
        if (!inTake || mBlockOutputs == nullptr || nextOutput >= aaxOutputs || mBlockOutputs[nextOutput] == nullptr)
        {
            if (inTake)
                ++nextOutput;
            return DiscardBuffer();
        }
        return mBlockOutputs[nextOutput++] + inOffset;
    };
    // Never more channel pointers than a bus was prepared with. A channel the
    // shell has no AAX buffer for (a side chain, a channel the host left out)
    // reads silence and writes to a scratch buffer: a null channel pointer
    // would be dereferenced by a plug-in that trusts its bus layout.
    for (int32 bus = 0; bus < mProcessData.numInputs; ++bus)
    {
        AudioBusBuffers& buffers = mProcessData.inputs[bus];
        const int32 prepared = mProcessData.preparedChannels(kInput, bus);
        const bool main = bus < 64 && (mMainInputBuses & (std::uint64_t(1) << bus));
        buffers.numChannels = main ? std::min(layout == 1 ? 2 : 1, prepared) : prepared;
        buffers.silenceFlags = main ? 0 : ~std::uint64_t(0);
        for (int32 c = 0; c < buffers.numChannels; ++c)
            buffers.channelBuffers32[c] = inputChannel(main);
    }
    for (int32 bus = 0; bus < mProcessData.numOutputs; ++bus)
    {
        AudioBusBuffers& buffers = mProcessData.outputs[bus];
        const int32 prepared = mProcessData.preparedChannels(kOutput, bus);
        const bool main = bus < 64 && (mMainOutputBuses & (std::uint64_t(1) << bus));
        buffers.numChannels = main ? std::min(layout == 0 ? 1 : 2, prepared) : prepared;
        buffers.silenceFlags = 0;
        for (int32 c = 0; c < buffers.numChannels; ++c)
            buffers.channelBuffers32[c] = outputChannel(main);
    }

    // The block's changes and events that fall in this slice, at offsets of the
    // slice (an offset beyond the block counts as its last sample).
    ParameterChanges* changes = mInputChanges;
    EventList* events = mInputEvents;
    if (inSamples != inBlockLength)
    {
        const int32 last = inBlockLength - 1;
        auto inSlice = [&](int32 inAt) {
            const int32 at = std::clamp(inAt, 0, last);
            return at >= inOffset && at < inOffset + inSamples;
        };
        mSliceChanges->clearQueue();
        const int32 queues = mInputChanges->getParameterCount();
        for (int32 q = 0; q < queues; ++q)
        {
            IParamValueQueue* queue = mInputChanges->getParameterData(q);
            const int32 points = queue != nullptr ? queue->getPointCount() : 0;
            for (int32 p = 0; p < points; ++p)
            {
                int32 at = 0;
                ParamValue value = 0.0;
                if (queue->getPoint(p, at, value) != kResultOk || !inSlice(at))
                    continue;
                int32 index = 0;
                if (IParamValueQueue* target = mSliceChanges->addParameterData(queue->getParameterId(), index))
                    target->addPoint(std::clamp(at, 0, last) - inOffset, value, index);
            }
        }
        changes = mSliceChanges;
        if (mInputEvents)
        {
            mSliceEvents->clear();
            const int32 count = mInputEvents->getEventCount();
            for (int32 e = 0; e < count; ++e)
            {
                Event event{};
                if (mInputEvents->getEvent(e, event) != kResultOk || !inSlice(event.sampleOffset))
                    continue;
                event.sampleOffset = std::clamp(event.sampleOffset, 0, last) - inOffset;
                mSliceEvents->addEvent(event);
            }
            events = mSliceEvents;
        }
    }
    mProcessData.processMode = mProcessMode;
    mProcessData.numSamples = inSamples;
    mProcessData.inputEvents = events;
    mProcessData.outputEvents = mOutputEvents.get();
    mProcessData.inputParameterChanges = changes;
    mOutputChanges->clearQueue();
    mProcessData.outputParameterChanges = mOutputChanges;
    mProcessor->process(mProcessData);

    const int32 outputs = mOutputChanges->getParameterCount();
    for (int32 i = 0; i < outputs; ++i)
    {
        IParamValueQueue* queue = mOutputChanges->getParameterData(i);
        if (queue == nullptr)
            continue;
        const int32 points = queue->getPointCount();
        for (int32 p = 0; p < points; ++p)
        {
            int32 offset = 0;
            ParamValue value = 0.0;
            if (queue->getPoint(p, offset, value) == kResultOk)
                mOutputQueue.addChange(queue->getParameterId(), value, offset + inOffset);
        }
    }
    if (mOutputEvents)
        mOutputEvents->clear();
}

void CVST3Loader::onTimer()
{
    if (!mController)
        return;
    ParamID id = 0;
    ParamValue value = 0.0;
    int32 offset = 0;
    while (mOutputQueue.getNextChange(id, value, offset))
        mController->setParamNormalized(id, value);
}

tresult PLUGIN_API CVST3Loader::getName(String128 outName)
{
    return VST3::StringConvert::convert(kHostName, outName, 128) ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API CVST3Loader::createInstance(TUID inClassID, TUID inIID, void** outObject)
{
    if (outObject == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(inClassID, IMessage::iid) && FUnknownPrivate::iidEqual(inIID, IMessage::iid))
    {
        *outObject = static_cast<IMessage*>(new HostMessage());
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(inClassID, IAttributeList::iid) &&
        FUnknownPrivate::iidEqual(inIID, IAttributeList::iid))
    {
        *outObject = static_cast<IAttributeList*>(new HostAttributeList());
        return kResultOk;
    }
    *outObject = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API CVST3Loader::beginEdit(ParamID inID)
{
    if (mOwner != nullptr)
    {
        mOwner->TouchParameter(Identifier(inID).c_str());
        mOwner->SetHostEditsForwarded(false);
    }
    return kResultOk;
}

tresult PLUGIN_API CVST3Loader::performEdit(ParamID inID, ParamValue inValue)
{
    if (mOwner != nullptr)
        mOwner->SetParameterNormalizedValue(Identifier(inID).c_str(), inValue);
    addInputChange(inID, inValue, 0);
    return kResultOk;
}

tresult PLUGIN_API CVST3Loader::endEdit(ParamID inID)
{
    if (mOwner != nullptr)
    {
        mOwner->ReleaseParameter(Identifier(inID).c_str());
        mOwner->SetHostEditsForwarded(true);
    }
    return kResultOk;
}

tresult PLUGIN_API CVST3Loader::restartComponent(int32 inFlags)
{
    bool handled = false;
    if (inFlags & kIoChanged)
    {
        prepareProcessing();
        handled = true;
    }
    // Without an owner (the shell not yet attached) there is no host side to
    // tell, and the flag is still handled.
    if (inFlags & kParamValuesChanged)
    {
        // Each parameter the fake host describes goes to the host with the
        // value it gives: that of the parameter at the index, whatever its id.
        // An index that was not published names no host parameter, and the
        // host's refusal of it changes nothing.
        if (IFakeHost* host = mOwner != nullptr ? mOwner->GetFakeHost() : nullptr)
        {
            try
            {
                const std::int32_t count = host->GetParameterCount();
                for (std::int32_t i = 0; i < count; ++i)
                {
                    std::string name;
                    float value = -1.0f;
                    bool automatable = false;
                    host->GetParameterInfo(i, name, value, automatable);
                    // An index the controller could not describe gave no value:
                    // one sent anyway would move the host's parameter to a value
                    // the plug-in never had.
                    if (value < 0.0f)
                        continue;
                    mOwner->SetParameterNormalizedValue(Identifier(static_cast<ParamID>(i)).c_str(), value);
                }
            }
            catch (const std::exception& error)
            {
                // The host's check of a parameter whose id is not its index
                // throws when the log asks: out of this call it would cross the
                // plug-in's own call (its state load), a crash inside the plug-in.
                CLog::Write("fakehost", kLogError, KYV_LOG_HERE, "restartComponent: ", error.what());
            }
        }
        handled = true;
    }
    if (inFlags & kParamTitlesChanged)
    {
        if (mOwner != nullptr)
            mOwner->RefreshParameterNames();
        handled = true;
    }
    if (inFlags & kLatencyChanged)
    {
        if (mProcessor && mOwner != nullptr)
            if (AAX_IController* controller = mOwner->Controller())
                controller->SetSignalLatency(static_cast<std::int32_t>(mProcessor->getLatencySamples()));
        handled = true;
    }
    if (inFlags & kMidiCCAssignmentChanged)
    {
        readMidiMapping();
        return kResultOk;
    }
    return handled ? kResultOk : kResultFalse;
}
