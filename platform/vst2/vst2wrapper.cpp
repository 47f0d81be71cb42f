/*
 * Presents a VST 3 plug-in to a VST 2 host. Creation builds the VST 3 objects from the factory,
 * then flattens buses, parameters and programs into the plain counts and indices VST 2 knows.
 * Parameter changes from the host or the plug-in's editor wait in a mutex-guarded list, while MIDI
 * events go directly into the input queues; processReplacing gathers both, runs one VST 3 process
 * call and empties the queues. The editor half gives the plug-in's view a frame and a run loop,
 * which is driven by the host's idle calls. Edits made in the view travel back through a component
 * handler to the host.
 */
#include "platform/vst2/vst2wrapper.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/vst3/linuxrunloop.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/stringconvert.h"

namespace Steinberg
{
namespace Vst
{

namespace
{

// The size includes the terminator, so at most size - 1 characters are copied and the result
// always ends in a zero: "abcdef" with size 4 becomes "abc". A null destination is ignored, which
// lets callers pass the host's pointer on unchecked.
void copyText(char* dest, const std::string& text, size_t size)
{
    if (!dest || size == 0)
        return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = 0;
}

// Forwards what the plug-in reports to the wrapper, which tells the VST 2 host.
class WrapperHandler : public FObject, public IComponentHandler
{
public:
    explicit WrapperHandler(Vst2Wrapper* wrapper) : mWrapper(wrapper) {}
    tresult PLUGIN_API beginEdit(ParamID id) override
    {
        mWrapper->onBeginEdit(id);
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        mWrapper->onPerformEdit(id, value);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
        mWrapper->onEndEdit(id);
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        mWrapper->onRestart(flags);
        return kResultOk;
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    // Not owned. The wrapper holds the handler through mHandler and lets go of it in
    // terminateObjects, after the provider has been torn down.
    Vst2Wrapper* mWrapper;
};

} // namespace

// Builds the class id as 32 hex digits: 6 for the prefix "VST" or "VSE", 8 for the VST 2 id and 18
// for nine characters of the name. The id 0x41424344 with the name "Ab" gives 565354 41424344 6162
// and then fourteen zeros. The name is lowercased, so its case doesn't matter; a longer name is
// cut and a shorter or null one is padded with zeros. Saved projects depend on such ids, so the
// layout must not change.
FUID convertVST2UID_To_FUID(VstInt32 vst2ID, const char* pluginName, bool forControllerUID)
{
    char text[40];
    const unsigned prefix = forControllerUID ? ((unsigned('V') << 16) | (unsigned('S') << 8) | unsigned('E'))
                                             : ((unsigned('V') << 16) | (unsigned('S') << 8) | unsigned('T'));
    std::snprintf(text, sizeof text, "%06X%08X", prefix, unsigned(vst2ID));
    std::string digits = text;
    const size_t length = pluginName ? std::strlen(pluginName) : 0;
    for (size_t i = 0; i < 9; ++i)
    {
        const unsigned char c =
            i < length ? static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(pluginName[i]))) : 0;
        std::snprintf(text, sizeof text, "%02X", unsigned(c));
        digits += text;
    }
    FUID uid;
    uid.fromString(digits.c_str());
    return uid;
}

// ---------------------------------------------------------------- Vst2EditorWrapper

// The frame a VST 2 host does not give its plug-in's view.
class Vst2EditorFrame : public FObject, public IPlugFrame, public Linux::IRunLoop
{
public:
    explicit Vst2EditorFrame(AudioEffect* effect) : mEffect(effect) {}

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        if (newSize == nullptr || mEffect == nullptr || mEffect->getAudioMaster() == nullptr)
            return kInvalidArgument;
        // The host is told the new size first, so that its window has been asked to change before
        // the view lays itself out. The host's answer is not looked at; the view gets onSize
        // either way.
        mEffect->getAudioMaster()(mEffect->getAeffect(), audioMasterSizeWindow, newSize->getWidth(),
                                  newSize->getHeight(), nullptr, 0.0f);
        if (view != nullptr)
            view->onSize(newSize);
        return kResultOk;
    }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        mHandlers.push_back({handler, fd});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        // Removes every entry of this handler, whatever descriptor it was registered with.
        std::erase_if(mHandlers, [handler](const Handler& entry) { return entry.handler.get() == handler; });
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        // An interval of 0 is raised to 1 ms. The first due time is now, so a new timer fires at
        // the next idle().
        mTimers.push_back(
            {handler, std::chrono::milliseconds(std::max<Linux::TimerInterval>(milliseconds, 1)), Clock::now()});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        std::erase_if(mTimers, [handler](const Timer& entry) { return entry.handler.get() == handler; });
        return kResultOk;
    }
    // The descriptors that are readable, then the timers that are due; a
    // handler may take itself (or others) off meanwhile.
    //
    // All descriptors are polled once, before any handler runs: a handler
    // (the toolkit's message queue, its timers) may make requests on another
    // descriptor's connection, and Xlib then reads the input waiting there
    // into its own queue. Polled after that, the X connection would look idle
    // while presses and releases wait unread in the toolkit's queue.
    void idle()
    {
        // Works on a copy, because a handler may register or unregister during its call and so
        // change mHandlers. The copied entries hold references, so a handler taken off meanwhile
        // still exists until the round is over.
        const std::vector<Handler> handlers = mHandlers;
        std::vector<pollfd> fds;
        fds.reserve(handlers.size());
        for (const Handler& entry : handlers)
            fds.push_back({entry.fd, POLLIN, 0});
        // The timeout of 0 makes poll return at once, so the host's idle call isn't held up.
        // Hang-up and error also count as events, since the handler has to learn of them.
        if (!fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0)
            for (std::size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && registered(handlers[i]))
                    handlers[i].handler->onFDIsSet(handlers[i].fd);
        const Clock::time_point now = Clock::now();
        std::vector<IPtr<Linux::ITimerHandler>> due;
        for (Timer& timer : mTimers)
            if (timer.due <= now)
            {
                // The next due time counts from now and not from the missed one, so a late round
                // doesn't cause a burst: a 16 ms timer served 50 ms late fires once and is due
                // again 16 ms later.
                timer.due = now + timer.interval;
                due.push_back(timer.handler);
            }
        // The calls are made after the scan because onTimer may register or remove timers, which
        // would invalidate the loop over mTimers. The due list holds its own references meanwhile.
        for (const IPtr<Linux::ITimerHandler>& handler : due)
            handler->onTimer();
    }
    void clear()
    {
        mHandlers.clear();
        mTimers.clear();
    }

    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    using Clock = std::chrono::steady_clock;
    struct Handler
    {
        IPtr<Linux::IEventHandler> handler;
        int fd;
    };
    // Still on the list: an earlier handler of this round may have taken it off.
    bool registered(const Handler& entry) const
    {
        // The descriptor is compared too, as one handler may be registered for several
        // descriptors.
        return std::any_of(mHandlers.begin(), mHandlers.end(), [&entry](const Handler& live) {
            return live.handler == entry.handler && live.fd == entry.fd;
        });
    }
    struct Timer
    {
        IPtr<Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    AudioEffect* mEffect;
    std::vector<Handler> mHandlers;
    std::vector<Timer> mTimers;
};

Vst2EditorWrapper::Vst2EditorWrapper(AudioEffect* effect, IEditController* controller)
    : AEffEditor(effect), mController(controller)
{
}

Vst2EditorWrapper::~Vst2EditorWrapper()
{
    // Inside a destructor this call reaches this class's own close(), which lets the view go while
    // mController is still held.
    close();
}

// The view is made on first need and then shared: a host may ask for the size with getRect before
// it calls open, and both must deal with the same view. After close() the next call makes a new
// one.
bool Vst2EditorWrapper::createView()
{
    if (mView)
        return true;
    if (!mController)
        return false;
    mView = owned(mController->createView(ViewType::kEditor));
    return bool(mView);
}

bool Vst2EditorWrapper::getRect(ERect** rect)
{
    if (!rect)
        return false;
    *rect = nullptr;
    if (!createView())
        return false;
    ViewRect size;
    if (mView->getSize(&size) != kResultTrue)
        return false;
    // The rectangle is a member because the host receives its address and reads it after this
    // method has returned. VST 2 stores the edges in 16 bits.
    mRect.top = VstInt16(size.top);
    mRect.left = VstInt16(size.left);
    mRect.bottom = VstInt16(size.bottom);
    mRect.right = VstInt16(size.right);
    *rect = &mRect;
    return true;
}

bool Vst2EditorWrapper::open(void* ptr)
{
    AEffEditor::open(ptr);
    if (!createView())
        return false;
    if (!mFrame)
        mFrame = owned(new Vst2EditorFrame(effect));
    // The frame is set before attached(), so a view that looks for its run loop or asks for a
    // resize while attaching finds it. The frame object is kept and reused when the editor is
    // opened again.
    mView->setFrame(mFrame);
    return mView->attached(ptr, kPlatformTypeX11EmbedWindowID) == kResultOk;
}

void Vst2EditorWrapper::close()
{
    if (mView)
    {
        // A view that was made only to answer getRect was never attached, so it isn't told that it
        // was removed.
        if (systemWindow)
            mView->removed();
        mView->setFrame(nullptr);
        mView = nullptr;
    }
    // This comes after removed(), during which the view may still unregister its handlers.
    // Clearing then drops the references to those left over, so idle() no longer calls into a
    // closed editor.
    if (mFrame)
        mFrame->clear();
    AEffEditor::close();
}

void Vst2EditorWrapper::idle()
{
    if (mFrame)
        mFrame->idle();
}

bool Vst2EditorWrapper::onWheel(float distance)
{
    // False when there is no view or the view didn't use the wheel movement; vendorSpecific passes
    // this on to the host as 0.
    return mView && mView->onWheel(distance) == kResultTrue;
}

// ---------------------------------------------------------------- Vst2Wrapper

Vst2Wrapper::Vst2Wrapper(IPluginFactory* factory, const TUID vst3ComponentID, VstInt32 vst2ID,
                         audioMasterCallback master)
    : AudioEffectX(master, 0, 0), mFactory(factory), mComponentID(vst3ComponentID),
      mHostContext(owned(new HostApplication(kVst2WrapperHostName))), mInputChanges(owned(new ParameterChanges(64))),
      mOutputChanges(owned(new ParameterChanges(64))), mInputEvents(owned(new EventList(2048)))
{
    setUniqueID(vst2ID);
    canProcessReplacing(true);
    programsAreChunks(true);
    setNumInputs(0);
    setNumOutputs(0);
}

Vst2Wrapper::~Vst2Wrapper()
{
    // The editor goes first: its view was created by the controller, which terminateObjects
    // releases.
    setEditor(nullptr);
    terminateObjects();
}

AudioEffect* Vst2Wrapper::create(IPluginFactory* factory, const TUID vst3ComponentID, VstInt32 vst2ID,
                                 audioMasterCallback audioMaster)
{
    if (!factory || !audioMaster)
        return nullptr;
    // Construction and init are separate because a constructor can't return a failure. A null
    // result means that nothing was left behind.
    return initialised(new Vst2Wrapper(factory, vst3ComponentID, vst2ID, audioMaster));
}

// Takes ownership of the wrapper: it is either returned ready for use or deleted here.
AudioEffect* Vst2Wrapper::initialised(Vst2Wrapper* wrapper)
{
    if (!wrapper->init())
    {
        delete wrapper;
        return nullptr;
    }
    return wrapper;
}

// Shuts down in the reverse order of resume(): processing off, component inactive, then the
// provider's teardown and the references. The flags and null checks let it run on a wrapper whose
// init() stopped halfway.
void Vst2Wrapper::terminateObjects()
{
    if (mProcessing && mProcessor)
        mProcessor->setProcessing(false);
    if (mActive && mComponent)
        mComponent->setActive(false);
    mProcessing = mActive = false;
    mProvider.teardown();
    mController = nullptr;
    mProcessor = nullptr;
    mComponent = nullptr;
    mHandler = nullptr;
}

bool Vst2Wrapper::init()
{
    // Class information.
    const int32 count = mFactory->countClasses();
    FUnknownPtr<IPluginFactory2> factory2(mFactory);
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo2 info2;
        PClassInfo info;
        if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk)
        {
            // The second factory interface has answered for this index, so a mismatch moves on
            // without asking the older one about the same class.
            if (!FUnknownPrivate::iidEqual(info2.cid, mComponentID))
                continue;
            // The names are fixed-size arrays that may be filled to the end, so strnlen bounds the
            // length.
            mClassName.assign(info2.name, strnlen(info2.name, sizeof info2.name));
            mSubCategories.assign(info2.subCategories, strnlen(info2.subCategories, sizeof info2.subCategories));
            mVendor.assign(info2.vendor, strnlen(info2.vendor, sizeof info2.vendor));
            mVersion.assign(info2.version, strnlen(info2.version, sizeof info2.version));
            break;
        }
        // Reached when the newer interface is absent or fails. The older record fills in the name
        // alone; the vendor is then taken from the factory below, and the version and
        // subcategories stay empty.
        if (mFactory->getClassInfo(i, &info) == kResultOk && FUnknownPrivate::iidEqual(info.cid, mComponentID))
        {
            mClassName.assign(info.name, strnlen(info.name, sizeof info.name));
            break;
        }
    }
    if (mVendor.empty())
    {
        PFactoryInfo factoryInfo;
        if (mFactory->getFactoryInfo(&factoryInfo) == kResultOk)
            mVendor.assign(factoryInfo.vendor, strnlen(factoryInfo.vendor, sizeof factoryInfo.vendor));
    }
    // A substring test, since subcategories are joined in one string such as "Instrument|Synth".
    if (mSubCategories.find("Instrument") != std::string::npos)
        isSynth(true);

    // The VST 3 objects.
    IPtr<WrapperHandler> handler = owned(new WrapperHandler(this));
    mHandler = handler->unknownCast();
    if (!mProvider.setup(mFactory, mComponentID, mHostContext->unknownCast(), handler, mClassName))
        return false;
    mComponent = mProvider.getComponent();
    mProcessor = mProvider.getProcessor();
    mController = mProvider.getController();

    // Audio channels: every audio bus, its channels in a row.
    auto channels = [this](BusDirection dir, std::vector<int32>& perBus) {
        int32 total = 0;
        const int32 buses = std::clamp(mComponent->getBusCount(kAudio, dir), 0, 64);
        for (int32 i = 0; i < buses; ++i)
        {
            BusInfo info{};
            int32 n = 0;
            if (mComponent->getBusInfo(kAudio, dir, i, info) == kResultOk)
                n = std::clamp(info.channelCount, 0, 64);
            mComponent->activateBus(kAudio, dir, i, true);
            perBus.push_back(n);
            total += n;
        }
        return total;
    };
    setNumInputs(channels(kInput, mInputChannels));
    setNumOutputs(channels(kOutput, mOutputChannels));
    // VST 2 has no notion of switching buses on, so all event buses up to the limit are activated
    // here, like the audio buses above.
    for (BusDirection dir : {kInput, kOutput})
    {
        const int32 buses = std::clamp(mComponent->getBusCount(kEvent, dir), 0, 64);
        for (int32 i = 0; i < buses; ++i)
            mComponent->activateBus(kEvent, dir, i, true);
    }
    mInputBuffers.resize(mInputChannels.size());
    mOutputBuffers.resize(mOutputChannels.size());
    // One slot for each channel of both directions, sized here so that processReplacing only fills
    // it. The bus buffers point into this vector, so it must not be resized while a block is
    // processed.
    mChannelPointers.resize(size_t(cEffect.numInputs + cEffect.numOutputs), nullptr);

    // Parameters in the controller's order; a program-change parameter drives programs.
    if (mController)
    {
        const int32 params = std::clamp(mController->getParameterCount(), 0, 1000000);
        for (int32 i = 0; i < params; ++i)
        {
            ParameterInfo info{};
            if (mController->getParameterInfo(i, info) != kResultOk)
                continue;
            // The position in this list is the parameter number the VST 2 host uses. indexOf()
            // translates back from an id.
            mParamIds.push_back(info.id);
            // If several parameters are marked as program change, the first one is used.
            if ((info.flags & ParameterInfo::kIsProgramChange) && mProgramParamId == kNoParamId)
                mProgramParamId = info.id;
        }
    }
    cEffect.numParams = numParams = VstInt32(mParamIds.size());
    if (FUnknownPtr<IUnitInfo> units{mController})
    {
        UnitInfo root{};
        for (int32 i = 0; i < units->getUnitCount(); ++i)
            if (units->getUnitInfo(i, root) == kResultOk && root.id == kRootUnitId)
                break;
        ProgramListInfo list{};
        for (int32 i = 0; i < units->getProgramListCount(); ++i)
        {
            if (units->getProgramListInfo(i, list) != kResultOk)
                continue;
            // The first readable list is taken for want of a better one, and the list that the
            // root unit names replaces it and ends the search. With lists 5 and 7 and a root that
            // names 7, list 5 is chosen first and then 7.
            if (list.id == root.programListId || mProgramListId == kNoProgramListId)
            {
                mProgramListId = list.id;
                mProgramCount = std::max(0, list.programCount);
                if (list.id == root.programListId)
                    break;
            }
        }
    }
    objectsCreated();
    // Both copies are set after objectsCreated() has run, so a program count changed there is the
    // one the host sees.
    cEffect.numPrograms = numPrograms = mProgramCount;
    cEffect.initialDelay = VstInt32(mProcessor->getLatencySamples());

    createEditor();
    char product[kVstMaxProductStrLen] = {};
    // The call names the base class so that the host itself is asked, even if the method is
    // overridden. The last byte is then forced to zero in case the host filled the buffer.
    if (AudioEffectX::getHostProductString(product))
    {
        product[kVstMaxProductStrLen - 1] = 0;
        mHostProductString = product;
    }
    return true;
}

// Creates a view just to learn whether the plug-in has an editor, since the host reads that from a
// flag in the record. The probe is released on return; the editor wrapper makes its own view when
// it is needed.
void Vst2Wrapper::createEditor()
{
    if (!mController)
        return;
    IPtr<IPlugView> probe = owned(mController->createView(ViewType::kEditor));
    if (probe)
        setEditor(new Vst2EditorWrapper(this, mController));
}

// A linear search in the order of the host's indices. It returns -1 for an id the host has no
// number for, and callers must check for that.
VstInt32 Vst2Wrapper::indexOf(ParamID id) const
{
    for (size_t i = 0; i < mParamIds.size(); ++i)
        if (mParamIds[i] == id)
            return VstInt32(i);
    return -1;
}

// Hands a change over to the audio side: processReplacing collects the list at the start of a
// block. Entries are kept in order and duplicates are not merged, so the newest value for an id is
// added last.
void Vst2Wrapper::queueParameter(ParamID id, ParamValue value)
{
    std::lock_guard<std::mutex> lock(mPendingMutex);
    mPending.emplace_back(id, value);
}

void Vst2Wrapper::resume()
{
    if (!mProcessor)
        return;
    // VST 3 wants the setup before the component becomes active, and processing switched on after
    // that. The stored rate and block size reach the processor here, so a new value takes effect
    // with the next resume().
    ProcessSetup setup{kRealtime, kSample32, blockSize, double(sampleRate)};
    mProcessor->setupProcessing(setup);
    if (!mActive)
        mActive = mComponent->setActive(true) == kResultOk;
    if (!mProcessing)
    {
        const tresult r = mProcessor->setProcessing(true);
        // Counted as running on kNotImplemented too, because plug-ins that have no use for the
        // call commonly answer that way.
        mProcessing = r == kResultOk || r == kNotImplemented;
    }
}

void Vst2Wrapper::suspend()
{
    // Processing ends before the component is made inactive, the reverse of resume(). Both flags
    // are cleared whatever the plug-in answers, so the next resume() starts it again.
    if (mProcessing && mProcessor)
        mProcessor->setProcessing(false);
    if (mActive && mComponent)
        mComponent->setActive(false);
    mProcessing = mActive = false;
}

// A rate of zero or less is ignored and the previous one stays, so resume() doesn't pass it to the
// processor.
void Vst2Wrapper::setSampleRate(float newSampleRate)
{
    if (newSampleRate > 0)
        AudioEffectX::setSampleRate(newSampleRate);
}

void Vst2Wrapper::setBlockSize(VstInt32 newBlockSize)
{
    if (newBlockSize > 0)
        AudioEffectX::setBlockSize(newBlockSize);
}

void Vst2Wrapper::setProgram(VstInt32 program)
{
    if (program < 0 || program >= mProgramCount)
        return;
    AudioEffectX::setProgram(program);
    if (mProgramParamId != kNoParamId && mController)
    {
        // Spreads the program numbers evenly over 0 to 1: program 2 of 5 gives 2 / 4 = 0.5. With a
        // single program the divisor would be 0, so the value is fixed at 0.
        const ParamValue value = mProgramCount > 1 ? double(program) / double(mProgramCount - 1) : 0.0;
        // The controller is updated for display and the queue carries the same value to the
        // processor, which are separate receivers in VST 3.
        mController->setParamNormalized(mProgramParamId, value);
        queueParameter(mProgramParamId, value);
    }
}

void Vst2Wrapper::getProgramName(char* name)
{
    getProgramNameIndexed(0, curProgram, name);
}

bool Vst2Wrapper::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (!text)
        return false;
    // Cleared before anything can fail, so the host never reads leftover bytes. The parameter text
    // methods below do the same.
    text[0] = 0;
    FUnknownPtr<IUnitInfo> units(mController);
    // A missing controller leaves units empty, so the test below covers that case as well.
    String128 name;
    if (!units || units->getProgramName(mProgramListId, index, name) != kResultOk)
        return false;
    copyText(text, VST3::StringConvert::convert(name, 128), kVstMaxProgNameLen);
    return true;
}

void Vst2Wrapper::getParameterLabel(VstInt32 index, char* label)
{
    if (!label)
        return;
    label[0] = 0;
    ParameterInfo info{};
    if (mController && index >= 0 && index < VstInt32(mParamIds.size()) &&
        mController->getParameterInfo(index, info) == kResultOk)
        copyText(label, VST3::StringConvert::convert(info.units, 128), kVstExtMaxParamStrLen);
}

void Vst2Wrapper::getParameterDisplay(VstInt32 index, char* text)
{
    if (!text)
        return;
    text[0] = 0;
    if (!mController || index < 0 || index >= VstInt32(mParamIds.size()))
        return;
    const ParamID id = mParamIds[size_t(index)];
    String128 display = {};
    // Formats the value the controller holds now, so the text follows edits that the processor
    // hasn't received yet.
    if (mController->getParamStringByValue(id, mController->getParamNormalized(id), display) == kResultOk)
        copyText(text, VST3::StringConvert::convert(display, 128), kVstExtMaxParamStrLen);
}

void Vst2Wrapper::getParameterName(VstInt32 index, char* text)
{
    if (!text)
        return;
    text[0] = 0;
    ParameterInfo info{};
    if (mController && index >= 0 && index < VstInt32(mParamIds.size()) &&
        mController->getParameterInfo(index, info) == kResultOk)
        copyText(text, VST3::StringConvert::convert(info.title, 128), kVstExtMaxParamStrLen);
}

bool Vst2Wrapper::canParameterBeAutomated(VstInt32 index)
{
    ParameterInfo info{};
    // The index is checked before the controller is asked, and the flag is read only if the info
    // was filled in.
    return mController && index >= 0 && index < VstInt32(mParamIds.size()) &&
           mController->getParameterInfo(index, info) == kResultOk && (info.flags & ParameterInfo::kCanAutomate);
}

bool Vst2Wrapper::string2parameter(VstInt32 index, char* text)
{
    if (!mController || !text || index < 0 || index >= VstInt32(mParamIds.size()))
        return false;
    std::u16string wide = VST3::StringConvert::convert(std::string(text));
    ParamValue value = 0;
    if (mController->getParamValueByString(mParamIds[size_t(index)], wide.data(), value) != kResultOk)
        return false;
    // Goes through setParameter so that the parsed value reaches both the controller and the
    // processor. Text that the plug-in can't parse changes nothing.
    setParameter(index, float(value));
    return true;
}

void Vst2Wrapper::setParameter(VstInt32 index, float value)
{
    if (!mController || index < 0 || index >= VstInt32(mParamIds.size()))
        return;
    // VST 3 parameters are normalized, so a host value outside 0 to 1 is brought to the nearest
    // end: 1.2 becomes 1.0.
    const ParamValue v = std::clamp(double(value), 0.0, 1.0);
    mController->setParamNormalized(mParamIds[size_t(index)], v);
    queueParameter(mParamIds[size_t(index)], v);
}

float Vst2Wrapper::getParameter(VstInt32 index)
{
    if (!mController || index < 0 || index >= VstInt32(mParamIds.size()))
        return 0.f;
    return float(mController->getParamNormalized(mParamIds[size_t(index)]));
}

// Returns the component's state as bytes. The preset flag is ignored, so a program and a bank get
// the same data.
VstInt32 Vst2Wrapper::getChunk(void** data, bool)
{
    if (!data)
        return 0;
    *data = nullptr;
    if (!mComponent)
        return 0;
    MemoryStream stream;
    if (mComponent->getState(&stream) != kResultOk)
        return 0;
    // Kept in a member because the host reads the bytes after this method has returned. They stay
    // valid until the next call replaces them.
    mChunk = stream.getBytes();
    *data = mChunk.data();
    return VstInt32(mChunk.size());
}

VstInt32 Vst2Wrapper::setChunk(void* data, VstInt32 byteSize, bool)
{
    if (!mComponent || !data || byteSize <= 0)
        return 0;
    MemoryStream stream(data, byteSize);
    if (mComponent->setState(&stream) != kResultOk)
        return 0;
    // A separate controller has its own copy of the parameter values and must be shown the
    // component's state. When both are one object, setState has already done that.
    if (!mProvider.isSingleComponent() && mController)
    {
        // A second stream over the same bytes, because the component has already moved the first
        // one's read position.
        MemoryStream copy(data, byteSize);
        mController->setComponentState(&copy);
    }
    return 1;
}

// Translates the host's events into VST 3 form for the next processReplacing call, which consumes
// and clears them. Notes, poly pressure and sysex become events, while other channel messages
// become parameter points. Null entries are skipped.
VstInt32 Vst2Wrapper::processEvents(VstEvents* events)
{
    if (!events || events->numEvents <= 0)
        return 0;
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* ev = events->events[i];
        if (!ev)
            continue;
        Event e{};
        e.busIndex = 0;
        // A negative offset would lie before the block, so it is moved to the first sample.
        e.sampleOffset = std::max(0, ev->deltaFrames);
        if (ev->type == kVstMidiType)
        {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(ev);
            // The first byte holds the message kind in its upper half and the channel in its lower
            // half: 0x91 is a note-on for channel index 1.
            const uint8 status = uint8(midi->midiData[0]) & 0xF0;
            const int16 channel = int16(uint8(midi->midiData[0]) & 0x0F);
            const uint8 d1 = uint8(midi->midiData[1]) & 0x7F;
            const uint8 d2 = uint8(midi->midiData[2]) & 0x7F;
            // A note-on with velocity 0 means note-off in MIDI, so it falls through to the next
            // branch. The -1 in these events says that the note has no id; it is known by channel
            // and pitch.
            if (status == 0x90 && d2 > 0)
            {
                e.type = Event::kNoteOnEvent;
                e.noteOn = {channel, int16(d1), float(midi->detune) / 100.f, d2 / 127.f, midi->noteLength, -1};
            }
            else if (status == 0x80 || status == 0x90)
            {
                e.type = Event::kNoteOffEvent;
                e.noteOff = {channel, int16(d1), uint8(midi->noteOffVelocity) / 127.f, -1, 0.f};
            }
            else if (status == 0xA0)
            {
                e.type = Event::kPolyPressureEvent;
                e.polyPressure = {channel, int16(d1), d2 / 127.f, -1};
            }
            else
            {
                // Controllers become parameter changes through the plug-in's MIDI mapping.
                FUnknownPtr<IMidiMapping> mapping(mController);
                // Stays -1 for kinds that are not translated, which the test below then drops.
                // Pitch bend joins two 7-bit values: the centre, d2 = 64 and d1 = 0, is 8192 /
                // 16383, or about 0.5. Aftertouch, pitch bend and program change have controller
                // numbers of their own beyond the 127 of plain MIDI.
                int16 number = -1;
                double value = 0;
                if (status == 0xB0)
                    number = d1, value = d2 / 127.0;
                else if (status == 0xD0)
                    number = kAfterTouch, value = d1 / 127.0;
                else if (status == 0xE0)
                    number = kPitchBend, value = ((d2 << 7) | d1) / 16383.0;
                else if (status == 0xC0)
                    number = kCtrlProgramChange, value = d1 / 127.0;
                ParamID id = kNoParamId;
                if (mapping && number >= 0 &&
                    mapping->getMidiControllerAssignment(0, channel, number, id) == kResultTrue)
                {
                    int32 index = 0;
                    // The point keeps the event's offset, so a controller move takes effect within
                    // the block and not at its start. Without a queue the change is dropped.
                    if (auto* q = mInputChanges->addParameterData(id, index))
                        q->addPoint(e.sampleOffset, value, index);
                }
                continue;
            }
            mInputEvents->addEvent(e);
        }
        else if (ev->type == kVstSysExType)
        {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(ev);
            if (!sysex->sysexDump || sysex->dumpBytes <= 0)
                continue;
            // The host's bytes live only during this call: keep a copy until the block is
            // processed (the copy's buffer does not move when the outer list grows).
            mSysexStore.emplace_back(reinterpret_cast<const uint8*>(sysex->sysexDump),
                                     reinterpret_cast<const uint8*>(sysex->sysexDump) + sysex->dumpBytes);
            e.type = Event::kDataEvent;
            e.data = {uint32(mSysexStore.back().size()), DataEvent::kMidiSysEx, mSysexStore.back().data()};
            mInputEvents->addEvent(e);
        }
    }
    return 1;
}

// Runs one block in a fixed order: start the plug-in if needed, collect pending parameters, lay
// out the channel pointers, read the host's time, process, then pass results on and empty the
// queues.
void Vst2Wrapper::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (!mProcessor || sampleFrames <= 0)
        return;
    if (!mActive)
        resume();
    {
        // Only tries the lock, so the audio thread doesn't wait for a thread that is queueing a
        // change. If the lock is taken, the changes stay in mPending for a later block.
        std::unique_lock<std::mutex> lock(mPendingMutex, std::try_to_lock);
        if (lock.owns_lock())
        {
            int32 index = 0;
            for (const auto& [id, value] : mPending)
                if (auto* q = mInputChanges->addParameterData(id, index))
                    q->addPoint(0, value, index);
            mPending.clear();
        }
    }
    // Runs on across both assign calls, inputs first. With inputs {2, 1} and outputs {2}, the
    // buses start at slots 0, 2 and 3. The order and sizes must match those used in init().
    size_t pointer = 0;
    auto assign = [&](std::vector<AudioBusBuffers>& buffers, const std::vector<int32>& perBus, float** channels) {
        for (size_t b = 0; b < buffers.size(); ++b)
        {
            buffers[b].numChannels = perBus[b];
            buffers[b].silenceFlags = 0;
            buffers[b].channelBuffers32 = mChannelPointers.data() + pointer;
            for (int32 c = 0; c < perBus[b]; ++c)
                mChannelPointers[pointer++] = channels ? *channels++ : nullptr;
        }
    };
    assign(mInputBuffers, mInputChannels, inputs);
    assign(mOutputBuffers, mOutputChannels, outputs);

    mContext.sampleRate = sampleRate;
    // Without a time record, the context keeps the values of the block before and only the sample
    // rate is refreshed.
    if (auto* time = reinterpret_cast<VstTimeInfo*>(
            callHost(audioMasterGetTime, 0, kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid)))
    {
        mContext.projectTimeSamples = TSamples(time->samplePos);
        mContext.projectTimeMusic = time->ppqPos;
        mContext.tempo = time->tempo;
        mContext.timeSigNumerator = time->timeSigNumerator;
        mContext.timeSigDenominator = time->timeSigDenominator;
        // Built anew from the host's flags, so a tempo, position or time signature is marked valid
        // only if the host said so for this block.
        mContext.state = ((time->flags & kVstTransportPlaying) ? uint32(ProcessContext::kPlaying) : 0u) |
                         ((time->flags & kVstTempoValid) ? uint32(ProcessContext::kTempoValid) : 0u) |
                         ((time->flags & kVstPpqPosValid) ? uint32(ProcessContext::kProjectTimeMusicValid) : 0u) |
                         ((time->flags & kVstTimeSigValid) ? uint32(ProcessContext::kTimeSigValid) : 0u);
    }

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = sampleFrames;
    data.numInputs = int32(mInputBuffers.size());
    data.numOutputs = int32(mOutputBuffers.size());
    data.inputs = mInputBuffers.empty() ? nullptr : mInputBuffers.data();
    data.outputs = mOutputBuffers.empty() ? nullptr : mOutputBuffers.data();
    data.inputParameterChanges = mInputChanges;
    data.outputParameterChanges = mOutputChanges;
    data.inputEvents = mInputEvents;
    data.processContext = &mContext;
    mProcessor->process(data);

    // Values the processor reports go to the controller so that the editor can show them. They
    // bypass queueParameter, which would send them back to the processor as input.
    if (mController)
        forEachLastValue(mOutputChanges,
                         [this](ParamID id, ParamValue value) { mController->setParamNormalized(id, value); });
    // Cleared only after process(), since data refers to these objects. The sysex bytes go after
    // the events that point at them.
    mInputChanges->clearQueue();
    mOutputChanges->clearQueue();
    mInputEvents->clear();
    mSysexStore.clear();
    // Counts processed samples without regard to the transport, so it goes on when the host stops
    // or jumps.
    mContext.continousTimeSamples += sampleFrames;
}

bool Vst2Wrapper::getEffectName(char* name)
{
    copyText(name, mClassName, kVstMaxEffectNameLen);
    return !mClassName.empty();
}

bool Vst2Wrapper::getVendorString(char* text)
{
    copyText(text, mVendor, kVstMaxVendorStrLen);
    return !mVendor.empty();
}

bool Vst2Wrapper::getProductString(char* text)
{
    copyText(text, mClassName, kVstMaxProductStrLen);
    return !mClassName.empty();
}

VstInt32 Vst2Wrapper::getVendorVersion()
{
    // "1.13.4.6366" -> 1 13 4 packed as major * 1000 + minor * 100 + bugfix (VST 2 habit).
    int major = 0, minor = 0, bugfix = 0;
    std::sscanf(mVersion.c_str(), "%d.%d.%d", &major, &minor, &bugfix);
    return VstInt32(major * 1000 + minor * 100 + bugfix);
}

VstInt32 Vst2Wrapper::canDo(char* text)
{
    if (!text || !mComponent)
        return 0;
    const std::string question = text;
    // The answers about events depend on the plug-in's buses, so they differ from one plug-in to
    // the next: 1 is yes, -1 is no, and 0 stands for a question not known here.
    const bool eventIn = mComponent->getBusCount(kEvent, kInput) > 0;
    const bool eventOut = mComponent->getBusCount(kEvent, kOutput) > 0;
    if (question == "receiveVstEvents" || question == "receiveVstMidiEvent")
        return eventIn ? 1 : -1;
    if (question == "sendVstEvents" || question == "sendVstMidiEvent")
        return eventOut ? 1 : -1;
    return 0;
}

VstIntPtr Vst2Wrapper::vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg)
{
    // The class-id question: hosts ask which VST 3 class stands behind this effect.
    if (lArg == vstFourCC('F', 'U', 'I', 'D') && ptrArg)
    {
        // Writes the 16 bytes of the class id, so the caller's buffer must have room for them.
        mComponentID.toTUID(static_cast<char*>(ptrArg));
        return 1;
    }
    // Mouse wheel over the editor.
    if (lArg == vstFourCC('s', 't', 'C', 'A') && lArg2 == vstFourCC('W', 'h', 'e', 'e') && editor)
        return editor->onWheel(floatArg) ? 1 : 0;
    return 0;
}

VstInt32 Vst2Wrapper::getGetTailSize()
{
    return mProcessor ? VstInt32(mProcessor->getTailSamples()) : 0;
}

// Switches processing alone and leaves the component's active state as it is. The mProcessing flag
// keeps a repeated call, or one after resume(), from reaching the plug-in twice.
VstInt32 Vst2Wrapper::startProcess()
{
    if (mProcessor && !mProcessing)
    {
        const tresult r = mProcessor->setProcessing(true);
        mProcessing = r == kResultOk || r == kNotImplemented;
    }
    return 0;
}

VstInt32 Vst2Wrapper::stopProcess()
{
    if (mProcessor && mProcessing)
        mProcessor->setProcessing(false);
    // Cleared even if the plug-in objects to the call, so that a later startProcess() or resume()
    // switches processing on again.
    mProcessing = false;
    return 0;
}

VstInt32 Vst2Wrapper::getNumMidiInputChannels()
{
    // VST 3 event buses are reported as the 16 channels of one MIDI port; without such a bus the
    // answer is 0.
    return mComponent && mComponent->getBusCount(kEvent, kInput) > 0 ? 16 : 0;
}

VstInt32 Vst2Wrapper::getNumMidiOutputChannels()
{
    return mComponent && mComponent->getBusCount(kEvent, kOutput) > 0 ? 16 : 0;
}

void Vst2Wrapper::onBeginEdit(ParamID id)
{
    // An id outside the host's list is passed over in silence, because VST 2 can only name a
    // parameter by its index. The begin and end calls frame the changes of one gesture for the
    // host.
    const VstInt32 index = indexOf(id);
    if (index >= 0)
        callHost(audioMasterBeginEdit, index);
}

void Vst2Wrapper::onPerformEdit(ParamID id, ParamValue value)
{
    // Queued before the lookup, so the processor receives the edit even if the host has no index
    // for the parameter. The controller isn't set here, as the edit comes from its side.
    queueParameter(id, value);
    const VstInt32 index = indexOf(id);
    if (index >= 0)
        callHost(audioMasterAutomate, index, 0, nullptr, float(value));
}

void Vst2Wrapper::onEndEdit(ParamID id)
{
    const VstInt32 index = indexOf(id);
    if (index >= 0)
        callHost(audioMasterEndEdit, index);
}

void Vst2Wrapper::onRestart(int32 flags)
{
    if (flags & kLatencyChanged)
    {
        // The record is updated before ioChanged(), so a host that reads the delay in response
        // finds the new value.
        cEffect.initialDelay = mProcessor ? VstInt32(mProcessor->getLatencySamples()) : 0;
        ioChanged();
    }
    // VST 2 has one general request to refresh the display, so changed values and changed titles
    // both lead to it.
    if (flags & (kParamValuesChanged | kParamTitlesChanged))
        callHost(audioMasterUpdateDisplay);
}

} // namespace Vst
} // namespace Steinberg
