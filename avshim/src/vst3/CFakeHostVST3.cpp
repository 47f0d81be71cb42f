#include "vst3/CFakeHostVST3.h"

#include "platform/win32/Paths.h"

#include "Avshim_Describe.h"
#include "Avshim_Parameters.h"
#include "basictools/Log.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/linuxrunloop.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/stringconvert.h"
#include "vst3/CHandleMidi.h"
#include "vst3/StateBlock.h"

#include <cstring>
#include <exception>
#include <map>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr const char* kCategory = "fakehost";
constexpr const char* kAudioModuleClass = "Audio Module Class";
// The size the effect reports for a state of N bytes: N, its 4-byte length and the 56-byte chunk header.
constexpr std::int32_t kStateOverhead = StateBlock::kOverhead;

// The frame the editor view resizes the AAX window through. It also answers
// the host's run loop: a VST 3 editor on this platform asks its frame for it
// (there is no system message loop to run on), and without one its timers and
// window events never run, an editor that opens frozen.
class CPlugFrame final : public IPlugFrame
{
public:
    CPlugFrame(AAX_IViewContainer* inContainer, Linux::IRunLoop* inRunLoop)
        : mContainer(inContainer), mRunLoop(inRunLoop)
    {
    }

    tresult PLUGIN_API queryInterface(const TUID inIID, void** outObject) override
    {
        if (outObject == nullptr)
            return kInvalidArgument;
        if (FUnknownPrivate::iidEqual(inIID, FUnknown::iid) || FUnknownPrivate::iidEqual(inIID, IPlugFrame::iid))
        {
            addRef();
            *outObject = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        if (mRunLoop != nullptr && FUnknownPrivate::iidEqual(inIID, Linux::IRunLoop::iid))
        {
            mRunLoop->addRef();
            *outObject = mRunLoop;
            return kResultOk;
        }
        *outObject = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mCount; }
    uint32 PLUGIN_API release() override
    {
        const uint32 left = --mCount;
        if (left == 0)
            delete this;
        return left;
    }
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect* inSize) override
    {
        if (inSize == nullptr)
            return kInvalidArgument;
        CLog::Write("gui", kLogInfo, "Plugin ask to resize width=", inSize->right - inSize->left,
                    " height=", inSize->bottom - inSize->top);
        if (mContainer != nullptr)
        {
            AAX_Point size;
            size.vert = static_cast<float>(inSize->bottom - inSize->top);
            size.horz = static_cast<float>(inSize->right - inSize->left);
            mContainer->SetViewSize(size);
        }
        return kResultOk;
    }

private:
    ~CPlugFrame() = default;
    std::atomic<uint32> mCount{1};
    AAX_IViewContainer* mContainer;
    Linux::IRunLoop* mRunLoop;
};

// The class of category "Audio Module Class", else the last one read.
template <typename Info, typename Read>
void FindAudioModuleClass(int32 inCount, Info& outInfo, Read&& inRead)
{
    for (int32 i = 0; i < inCount; ++i)
    {
        if (inRead(i, &outInfo) != kResultOk)
            continue;
        if (std::strncmp(outInfo.category, kAudioModuleClass, sizeof outInfo.category) == 0)
            return;
    }
}
} // namespace

CFakeHostVST3::CFakeHostVST3(Avshim_Parameters* inOwner, const std::string& inModulePath)
    : IFakeHost(inOwner, inModulePath)
{
    CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE);
    CLog::Write("bundle", kLogInfo, "Load Bundle ", inModulePath);
    mLibrary = std::make_unique<Vorlake::SharedLibrary>();
    const bool loaded = LoadModule(*mLibrary, inModulePath);
    using GetFactoryProc = IPluginFactory* (*)();
    auto getFactory = loaded ? mLibrary->GetFunction<GetFactoryProc>("GetPluginFactory") : nullptr;
    if (getFactory == nullptr)
    {
        CLog::Write("bundle", kLogError, KYV_LOG_HERE, "Invalid Module ", inModulePath);
        return;
    }
    mFactory = owned(getFactory());
    if (!mFactory)
        return;
    FindAudioModuleClass(mFactory->countClasses(), mClassInfo,
                         [&](int32 inIndex, PClassInfo* outInfo) { return mFactory->getClassInfo(inIndex, outInfo); });
    FUnknownPtr<IPluginFactory2> factory2(mFactory.get());
    if (!factory2)
        CLog::Write(kCategory, kLogInfo, "VST3 cast to IPluginFactory2 failed...");
    else
        FindAudioModuleClass(factory2->countClasses(), mClassInfo2, [&](int32 inIndex, PClassInfo2* outInfo) {
            return factory2->getClassInfo2(inIndex, outInfo);
        });
}

CFakeHostVST3::~CFakeHostVST3()
{
    CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE);
    // An editor still open goes before its controller; the module goes last:
    // nothing of it may be used after it is unloaded.
    CloseOpenEditor();
    mView = nullptr;
    mVst3Loader.reset();
    mFactory = nullptr;
    mLibrary.reset();
}

void CFakeHostVST3::Init()
{
    // Without a factory there is nothing to make an instance from: a loader
    // made from none would call through a null factory (a crash). The
    // missing loader is reported by the check below.
    if (mFactory)
    {
        // The loader releases the reference it is given once the instance is
        // made: it is taken here, for the loader. Taken at construction, a
        // host refused before Init (a module of another maker or product id)
        // would keep it, and that factory would never be freed.
        mFactory->addRef();
        mVst3Loader = std::make_unique<CVST3Loader>(mFactory.get(), mClassInfo.cid, GetOwner());
    }
    if (!mVst3Loader)
        CLog::WriteAssertFailIn("bundle", "mVst3Loader!=0", __LINE__, LogFileBaseName(__FILE__), "");
}

void CFakeHostVST3::Setup()
{
    if (mVst3Loader)
        mVst3Loader->setupProcessing(mOffline);
}

void CFakeHostVST3::Quit()
{
    CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE);
    // A host may end the effect before its editor: the view, made by the
    // controller, would otherwise be removed and released after the
    // controller was terminated, a crash inside the plug-in.
    CloseOpenEditor();
    mVst3Loader.reset();
}

void CFakeHostVST3::CloseOpenEditor() noexcept
{
    if (!mView)
        return;
    // A view left alive fails its check, which throws when the log asks
    // failed checks to: not out of a destructor or a release.
    try
    {
        CloseGUI();
    }
    catch (...)
    {
    }
}

std::string CFakeHostVST3::GetVendor()
{
    // Zero-filled: what a factory that answers a failure wrote is still its
    // vendor text, and one that wrote nothing gives an empty one.
    PFactoryInfo info;
    if (!mFactory)
        return {};
    mFactory->getFactoryInfo(&info);
    return std::string(info.vendor, strnlen(info.vendor, sizeof info.vendor));
}

std::string CFakeHostVST3::GetVersion()
{
    if (!mFactory)
        return {};
    return std::string(mClassInfo2.version, strnlen(mClassInfo2.version, sizeof mClassInfo2.version));
}

std::int32_t CFakeHostVST3::GetParameterCount()
{
    if (!mVst3Loader || mVst3Loader->controller() == nullptr)
        return -1;
    return mVst3Loader->controller()->getParameterCount();
}

bool CFakeHostVST3::GetParameterInfo(std::int32_t inParamIndex, std::string& outName, float& outValue,
                                     bool& outAutomatable)
{
    IEditController* controller = mVst3Loader ? mVst3Loader->controller() : nullptr;
    if (controller == nullptr)
        return false;
    ParameterInfo info{};
    if (controller->getParameterInfo(inParamIndex, info) != kResultOk)
        return false;
    outValue = static_cast<float>(controller->getParamNormalized(info.id));
    // UTF-8, this platform's narrow text: a code page of one byte per
    // character would turn every letter outside it into "?", and the host
    // would show the parameter under a name it does not have.
    outName = VST3::StringConvert::convert(info.title, 128);
    if (inParamIndex != static_cast<int>(info.id))
        CLog::WriteAssertFailIn(kCategory, "inParamIndex == (int)info.id", __LINE__, LogFileBaseName(__FILE__),
                                "Bad access to parameters info\n[LOG] ## inParamIndex = ", inParamIndex,
                                "\n[LOG] ## info.id = ", info.id, "\n[LOG] ## outName = ", outName);
    outAutomatable = (info.flags & ParameterInfo::kCanAutomate) != 0;
    return (info.flags & (ParameterInfo::kIsReadOnly | 0x400)) == 0;
}

void CFakeHostVST3::Process(Avshim_AlgorithmContext* inContext)
{
    CVST3Loader* loader = mVst3Loader.get();
    if (loader == nullptr || inContext == nullptr)
        return;
    if (ProcessContext* context = loader->processContext())
    {
        context->state =
            ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
        if (inContext->mSampleRate != nullptr)
            context->sampleRate = *inContext->mSampleRate;
        AAX_ITransport* transport =
            inContext->mTransportNode != nullptr ? inContext->mTransportNode->GetTransport() : nullptr;
        if (transport != nullptr)
        {
            transport->GetCurrentTempo(&context->tempo);
            transport->GetCurrentMeter(&context->timeSigNumerator, &context->timeSigDenominator);
            bool playing = false;
            transport->IsTransportPlaying(&playing);
            if (playing)
                context->state |= ProcessContext::kPlaying;
            std::int64_t samples = 0;
            transport->GetCurrentNativeSampleLocation(&samples);
            context->projectTimeSamples = samples;
            // While playing, the tick of the block's own sample, not the transport's current one.
            std::int64_t ticks = 0;
            if (playing)
                transport->GetCustomTickPosition(&ticks, samples);
            else
                transport->GetCurrentTickPosition(&ticks);
            context->projectTimeMusic = static_cast<double>(ticks) / 960000.0;
        }
    }
    CHandleMidi::PushInputMidiEvents(inContext->mMidiInput, loader->inputEvents(), loader->inputChanges(), *loader,
                                     *this);
    loader->assignBuffers(inContext->mInputs, inContext->mOutputs);
    loader->process(inContext->mBufferLength != nullptr ? *inContext->mBufferLength : 0);
}

void CFakeHostVST3::SetOffline(bool inOffline)
{
    mOffline = inOffline;
    if (!mVst3Loader)
        return;
    if (IAudioProcessor* processor = mVst3Loader->processor())
        processor->setProcessing(false);
    mVst3Loader->setupProcessing(inOffline);
    if (IAudioProcessor* processor = mVst3Loader->processor())
        processor->setProcessing(true);
}

void CFakeHostVST3::AddInputChangeForProcessing(std::uint32_t inParamID, double inValue)
{
    if (mVst3Loader)
        mVst3Loader->addInputChange(inParamID, inValue, 0);
}

void CFakeHostVST3::SetControllerParameter(std::uint32_t inParamID, double inValue)
{
    if (mVst3Loader && mVst3Loader->controller() != nullptr)
        mVst3Loader->controller()->setParamNormalized(inParamID, inValue);
}

void CFakeHostVST3::CreateGUI(AAX_IViewContainer* inContainer)
{
    mViewContainer = inContainer;
    IEditController* controller = mVst3Loader ? mVst3Loader->controller() : nullptr;
    // The editor embeds in an X11 window only: handed as another platform's
    // type (HWND, NSView, HIView), the view would take the X11 window id for
    // a pointer to a native object of that kind, a crash inside the plug-in.
    const std::int32_t type = inContainer != nullptr ? inContainer->GetType() : AAX_IViewContainer::kType_NULL;
    if (type != AAX_IViewContainer::kType_X11Window)
    {
        CLog::Write(type == AAX_IViewContainer::kType_NULL ? "gui" : kCategory, kLogError, KYV_LOG_HERE,
                    "no X11 window to open the editor in");
        return;
    }
    CLog::Write("gui", kLogDebug, KYV_LOG_HERE, "X11EmbedWindowID");
    // A second container without a close in between: the editor moves there.
    // Attached again without being removed, the view would stay embedded in
    // the first window too, which the host may then destroy under it (its
    // next paint or resize a crash inside the plug-in).
    if (mPlugFrame)
        CloseGUI();
    if (!mView && controller != nullptr)
        mView = owned(controller->createView("editor"));
    if (!mView || inContainer->GetPtr() == nullptr)
    {
        // A view made but not attached stays for the next call.
        CLog::Write("gui", kLogError, "Standard View not created by Controller");
        return;
    }
    // The frame first, as VST 3 hosts do: the editor takes the host's run loop
    // from it when it is attached, and attached before its frame it finds
    // none; its timers and window events then never run (a frozen editor).
    FUnknown* loop = nullptr;
    mVst3Loader->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop));
    mPlugFrame = owned(static_cast<IPlugFrame*>(new CPlugFrame(inContainer, static_cast<Linux::IRunLoop*>(loop))));
    mView->setFrame(mPlugFrame);
    mView->attached(inContainer->GetPtr(), kPlatformTypeX11EmbedWindowID);
    FUnknownPtr<IAAXHostNotifier> notifier(mView.get());
    if (notifier)
        notifier->setAAXHost(this);
}

void CFakeHostVST3::CloseGUI()
{
    if (mView)
    {
        if (FUnknownPtr<IAAXHostNotifier> notifier(mView.get()); notifier)
            notifier->setAAXHost(nullptr);
        mPlugFrame = nullptr;
        mView->setFrame(nullptr);
        mView->removed();
        // Ours is the last reference: a view the plug-in keeps alive after its
        // editor closed is a leak worth a check. The view is forgotten first,
        // so a check that throws (as the log may ask) leaves the editor closed.
        IPlugView* view = mView.take();
        mPlugFrame = nullptr;
        if (const auto ret = view->release(); ret != 0)
            CLog::WriteAssertFailIn(kCategory, "ret == 0", __LINE__, LogFileBaseName(__FILE__), " mView not released");
    }
    // A reopened editor gets a new view.
    mView = nullptr;
    mPlugFrame = nullptr;
}

void CFakeHostVST3::GetViewSize(float& outWidth, float& outHeight)
{
    if (!mView)
        return;
    // A view that cannot tell its size leaves the host's as it was: the zero
    // rectangle taken as its size would shrink the editor's window to nothing.
    ViewRect rect;
    if (mView->getSize(&rect) != kResultOk)
        return;
    outWidth = static_cast<float>(rect.right - rect.left);
    outHeight = static_cast<float>(rect.bottom - rect.top);
}

void CFakeHostVST3::PushControllerValue(ParamID inID, double inValue)
{
    const int write = mRingWrite.load(std::memory_order_relaxed);
    const int next = (write + 1) % kRingEntries;
    if (next == mRingRead.load(std::memory_order_acquire))
        return;
    mRing[static_cast<std::size_t>(write)] = {inID, inValue};
    mRingWrite.store(next, std::memory_order_release);
}

std::int32_t CFakeHostVST3::TimerWakeup()
{
    // Each parameter once per tick, with its newest value, in increasing id order.
    std::map<ParamID, double> values;
    int read = mRingRead.load(std::memory_order_relaxed);
    const int write = mRingWrite.load(std::memory_order_acquire);
    while (read != write)
    {
        const ControllerValue& entry = mRing[static_cast<std::size_t>(read)];
        values[entry.mID] = entry.mValue;
        read = (read + 1) % kRingEntries;
        mRingRead.store(read, std::memory_order_release);
    }
    IEditController* controller = mVst3Loader ? mVst3Loader->controller() : nullptr;
    if (controller != nullptr)
        for (const auto& [id, value] : values)
            controller->setParamNormalized(id, value);
    // Without a host run loop for its own 50 ms timer, the GUI timer takes the
    // plug-in's output values to the edit controller.
    if (mVst3Loader && !mVst3Loader->hasTimer())
        mVst3Loader->onTimer();
    return 0;
}

bool CFakeHostVST3::GetState(std::int32_t& ioSize, unsigned char* outData)
{
    std::int32_t length = 0;
    IEditController* controller = mVst3Loader ? mVst3Loader->controller() : nullptr;
    if (controller != nullptr)
    {
        CLog::Write(kCategory, kLogDebug, "GetState \n[LOG] ## outpData = ", static_cast<const void*>(outData));
        // Whatever the controller wrote is the state, its length first.
        auto stream = owned(new MemoryStream());
        controller->getState(stream);
        const TSize size = stream->getSize();
        // A state the chunk's 32-bit size cannot hold cannot be saved: saying
        // so keeps the host from storing an empty one in its project.
        if (size > 0x7FFFFFFF - kStateOverhead)
        {
            CLog::Write(kCategory, kLogError, "GetState: the controller's state of ", size, " bytes is refused");
            return false;
        }
        length = static_cast<std::int32_t>(size);
        // The room the chunk has: a state grown since its size was asked is not written.
        if (outData != nullptr && length + kStateOverhead <= ioSize)
        {
            for (int i = 0; i < 4; ++i)
                outData[i] = static_cast<unsigned char>((static_cast<std::uint32_t>(length) >> (8 * i)) & 0xFF);
            if (length > 0)
                std::memcpy(outData + 4, stream->getData(), static_cast<std::size_t>(length));
        }
    }
    ioSize = length + kStateOverhead;
    CLog::Write(kCategory, kLogDebug, "GetState \n[LOG] ## controller_size = ", length);
    return true;
}

bool CFakeHostVST3::SetState(std::uint32_t inSize, const unsigned char* inData)
{
    CLog::Write(kCategory, kLogDebug, "SetState \n[LOG] ## inSize = ", inSize,
                "\n[LOG] ## inpData = ", static_cast<const void*>(inData));
    IEditController* controller = mVst3Loader ? mVst3Loader->controller() : nullptr;
    if (controller == nullptr)
        return true;
    std::uint32_t length = 0;
    std::string error;
    if (inSize > 0x7FFFFFFF || !StateBlock::Parse(static_cast<std::int32_t>(inSize), inData, &length, &error))
    {
        CLog::Write(kCategory, kLogError, "SetState refused: ", inSize > 0x7FFFFFFF ? "a chunk too large" : error);
        return false;
    }
    mVst3Loader->setStateRestored();
    auto stream = owned(new MemoryStream(inData + 4, static_cast<TSize>(length)));
    controller->setState(stream);
    CLog::Write(kCategory, kLogDebug, "SetState \n[LOG] ## controller_size = ", length);
    return true;
}

std::int32_t CFakeHostVST3::GetChannelLayout()
{
    return mVst3Loader ? mVst3Loader->getChannelLayout() : 1;
}

std::int32_t CFakeHostVST3::GetBypassParameterID()
{
    return mVst3Loader ? mVst3Loader->getBypassParameterID() : -1;
}

const std::string& CFakeHostVST3::GetBypassParameterIDText()
{
    return mVst3Loader ? mVst3Loader->getBypassParameterIDText() : IFakeHost::GetBypassParameterIDText();
}

bool CFakeHostVST3::SetBusArrangements(std::uint64_t inInput, std::uint64_t inOutput)
{
    IAudioProcessor* processor = mVst3Loader ? mVst3Loader->processor() : nullptr;
    if (processor == nullptr)
        return false;
    SpeakerArrangement input = inInput;
    SpeakerArrangement output = inOutput;
    return processor->setBusArrangements(&input, 1, &output, 1) == kResultOk;
}

void CFakeHostVST3::SetChannelLayout(std::int32_t inLayout)
{
    if (mVst3Loader)
        mVst3Loader->setChannelLayout(inLayout);
}

void CFakeHostVST3::CallAAXHost(int32 inParameterID, int32 inGesture)
{
    if (mViewContainer == nullptr)
        return;
    std::uint32_t modifiers = 0;
    mViewContainer->GetModifiers(&modifiers);
    const std::string identifier = std::to_string(static_cast<std::uint32_t>(inParameterID));
    if (inGesture == 0)
        mViewContainer->HandleParameterMouseDown(identifier.c_str(), modifiers);
    else if (inGesture == 1)
        mViewContainer->HandleParameterMouseUp(identifier.c_str(), modifiers);
    else if (inGesture == 2)
        mViewContainer->HandleParameterMouseDrag(identifier.c_str(), modifiers);
}
