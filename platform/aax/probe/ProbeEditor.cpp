/*
 * Runs a plug-in editor as a scripted session: it makes parameters and a GUI from the first
 * effect's procedures, opens the GUI in a top-level X window, plays input events on it and writes
 * the result as a PNG. One kyvhost::RunLoop drives it all: the module's timers and descriptors
 * reach it through RealTimeLoop, and GuiTimer uses it for the GUI's periodic wake-ups. Edits the
 * GUI posts wait in the Controller until Show pumps it. The EditorHost must outlive the module's
 * use of the loop that HostLoop hands out.
 */
#include "platform/aax/probe/ProbeEditor.h"

#include "platform/aax/AAX_EffectGUI.h"
#include "platform/aax/probe/ProbeChunk.h"
#include "platform/host/EditorWindow.h"
#include "platform/host/HostError.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Snapshot.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>

namespace AaxProbe
{
namespace
{
using Steinberg::IPtr;

// The AAX host run loop over kyv-host's real-time one: the shell's timers
// and the editor's descriptors run whenever the probe idles.
class RealTimeLoop final : public AAX_IHostRunLoop
{
public:
    explicit RealTimeLoop(kyvhost::RunLoop& inLoop) : mLoop(inLoop) {}
    // mLoop is borrowed and can outlive this object, so adapters still registered are taken out of
    // it here; they hold raw pointers into the module.
    ~RealTimeLoop()
    {
        for (auto& [timer, handler] : mTimers)
            mLoop.unregisterTimer(handler);
        for (auto& [fdHandler, handler] : mFds)
            mLoop.unregisterEventHandler(handler);
    }
    ACFRESULT QueryInterface(acfIID inIID, void** outInterface) override
    {
        if (outInterface == nullptr)
            return ACF_E_INVALIDARG;
        *outInterface = inIID == IID_IACFUnknown || inIID == IID_IAAXHostRunLoop ? this : nullptr;
        return *outInterface != nullptr ? ACF_OK : ACF_E_NOINTERFACE;
    }
    // The count is fixed at 1: EditorHost::Impl owns this object by value, so a Release from the
    // module must never delete it.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    AAX_Result RegisterTimer(AAX_IRunLoopTimer* inTimer, std::uint32_t inMilliseconds) override
    {
        // A timer has at most one adapter. Registering it again with a new period first removes
        // the old adapter, which would otherwise keep firing after its map entry was overwritten.
        UnregisterTimer(inTimer);
        // owned takes over the reference that new starts with, so the IPtr does not add a second
        // one and leak the adapter.
        IPtr<TimerHandler> handler = Steinberg::owned(new TimerHandler(inTimer));
        mLoop.registerTimer(handler, inMilliseconds);
        mTimers[inTimer] = handler;
        return AAX_SUCCESS;
    }
    // An unknown timer is no error: nothing is removed and the result is still success, which lets
    // RegisterTimer call this unconditionally.
    AAX_Result UnregisterTimer(AAX_IRunLoopTimer* inTimer) override
    {
        if (auto it = mTimers.find(inTimer); it != mTimers.end())
        {
            mLoop.unregisterTimer(it->second);
            mTimers.erase(it);
        }
        return AAX_SUCCESS;
    }
    AAX_Result RegisterFd(AAX_IRunLoopFdHandler* inHandler, int inFd) override
    {
        IPtr<FdHandler> handler = Steinberg::owned(new FdHandler(inHandler));
        mLoop.registerEventHandler(handler, inFd);
        // The map allows duplicates because one handler may watch several descriptors; each
        // registration gets its own adapter.
        mFds.emplace(inHandler, handler);
        return AAX_SUCCESS;
    }
    AAX_Result UnregisterFd(AAX_IRunLoopFdHandler* inHandler) override
    {
        // The call names no descriptor, so a handler on descriptors 5 and 8 loses both. All its
        // adapters leave the loop before the map lets go of them.
        const auto [begin, end] = mFds.equal_range(inHandler);
        for (auto it = begin; it != end; ++it)
            mLoop.unregisterEventHandler(it->second);
        mFds.erase(begin, end);
        return AAX_SUCCESS;
    }

private:
    // Turns the kyv loop's timer callback into the AAX one. The target is not owned, so the module
    // has to unregister a timer before destroying it.
    class TimerHandler final : public Steinberg::FObject, public Steinberg::Linux::ITimerHandler
    {
    public:
        explicit TimerHandler(AAX_IRunLoopTimer* inTimer) : mTimer(inTimer) {}
        void PLUGIN_API onTimer() override { mTimer->OnRunLoopTimer(); }
        DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::Linux::ITimerHandler)
        END_DEFINE_INTERFACES(Steinberg::FObject)
        REFCOUNT_METHODS(Steinberg::FObject)

    private:
        AAX_IRunLoopTimer* mTimer;
    };
    // Does the same for descriptors and passes the ready descriptor on, so a handler registered
    // for several can tell which one is meant.
    class FdHandler final : public Steinberg::FObject, public Steinberg::Linux::IEventHandler
    {
    public:
        explicit FdHandler(AAX_IRunLoopFdHandler* inHandler) : mHandler(inHandler) {}
        void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor inFd) override { mHandler->OnRunLoopFd(inFd); }
        DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::Linux::IEventHandler)
        END_DEFINE_INTERFACES(Steinberg::FObject)
        REFCOUNT_METHODS(Steinberg::FObject)

    private:
        AAX_IRunLoopFdHandler* mHandler;
    };

    // Not owned; it must stay alive until the destructor has unregistered the remaining adapters.
    kyvhost::RunLoop& mLoop;
    std::map<AAX_IRunLoopTimer*, IPtr<TimerHandler>> mTimers;
    std::multimap<AAX_IRunLoopFdHandler*, IPtr<FdHandler>> mFds;
};

// The AAX host's window for the editor: a top-level X window that follows
// the size the shell asks for; every call is printed.
class WindowContainer final : public AAX_IViewContainer
{
public:
    WindowContainer(Display* inDisplay, Window inWindow) : mDisplay(inDisplay), mWindow(inWindow) {}
    std::int32_t GetType() override { return kType_X11Window; }
    // An X window is an integer id, not an address: the receiver casts the pointer back to Window
    // and must not dereference it.
    void* GetPtr() override { return reinterpret_cast<void*>(mWindow); }
    AAX_Result SetViewSize(const AAX_Point& inSize) override
    {
        std::printf("AAX SetViewSize %gx%g\n", inSize.horz, inSize.vert);
        // A size below 1 in either direction is ignored but still answered with success, since X
        // refuses windows of zero width or height. Fractions are cut off: 640.7x480.2 becomes
        // 640x480.
        if (inSize.horz >= 1.0f && inSize.vert >= 1.0f)
        {
            mWidth = static_cast<int>(inSize.horz);
            mHeight = static_cast<int>(inSize.vert);
            XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight));
            // Waits until the server has handled the resize, so the GUI finds the new size in
            // force when the call returns.
            XSync(mDisplay, False);
        }
        return AAX_SUCCESS;
    }
    AAX_Result GetModifiers(std::uint32_t* outModifiers) override
    {
        *outModifiers = 0;
        return AAX_SUCCESS;
    }
    AAX_Result HandleParameterMouseDown(AAX_CParamID inIdentifier, std::uint32_t inModifiers) override
    {
        return Gesture("Down", inIdentifier, inModifiers);
    }
    AAX_Result HandleParameterMouseDrag(AAX_CParamID inIdentifier, std::uint32_t inModifiers) override
    {
        return Gesture("Drag", inIdentifier, inModifiers);
    }
    AAX_Result HandleParameterMouseUp(AAX_CParamID inIdentifier, std::uint32_t inModifiers) override
    {
        return Gesture("Up", inIdentifier, inModifiers);
    }
    // Used by Open for the size the GUI reports itself. Unlike SetViewSize it neither prints nor
    // checks, so the caller has to rule out sizes below 1.
    void SetSize(int inWidth, int inHeight)
    {
        mWidth = inWidth;
        mHeight = inHeight;
        XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(inWidth), static_cast<unsigned>(inHeight));
        XSync(mDisplay, False);
    }
    // Both sizes stay 0 until a size has been accepted, whatever size the X window was created
    // with; Show falls back on them when the GUI reports none.
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    // The probe does not take gestures over: the editor handles them itself.
    AAX_Result Gesture(const char* inKind, AAX_CParamID inIdentifier, std::uint32_t inModifiers)
    {
        std::printf("AAX HandleParameterMouse%s %s modifiers %u\n", inKind, inIdentifier != nullptr ? inIdentifier : "",
                    inModifiers);
        return AAX_ERROR_UNIMPLEMENTED;
    }
    Display* mDisplay;
    Window mWindow;
    int mWidth = 0;
    int mHeight = 0;
};

// The GUI timer of AAX hosts, on their user-interface thread.
class GuiTimer final : public Steinberg::FObject, public Steinberg::Linux::ITimerHandler
{
public:
    explicit GuiTimer(AAX_IEffectGUI& inGui) : mGui(inGui) {}
    void PLUGIN_API onTimer() override
    {
        mGui.TimerWakeup();
        // Counted after TimerWakeup returns, so the count stands for finished wake-ups and
        // AwaitWakeups cannot end in the middle of one.
        ++mWakeups;
    }
    // Until the GUI has had two wake-ups from now, so one wholly after what
    // came before (a loaded machine may hold the timer back for long): what
    // the GUI does at its wake-ups is then done however late they come.
    void AwaitWakeups(kyvhost::RunLoop& ioLoop) const
    {
        // With 7 wake-ups counted so far, the wait ends at 9.
        const std::uint64_t target = mWakeups + 2;
        // The steady clock keeps a change of the system time from shortening or stretching the
        // limit. It is tested between turns of the loop, so a callback that blocks is not
        // interrupted.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (mWakeups < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
                throw kyvhost::HostError("the GUI timer did not run within 30 s");
            // This turn of the loop is what lets onTimer raise mWakeups, so the timer must already
            // be registered with this same loop.
            ioLoop.idle(5);
        }
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::ITimerHandler)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    AAX_IEffectGUI& mGui;
    std::uint64_t mWakeups = 0;
};

AAX_Point ViewSize(AAX_IEffectGUI& inGui)
{
    // The -1 values mark a size the GUI did not fill in. They show up in the printed line and fail
    // the callers' checks for at least 1, so the result code need not be tested.
    AAX_Point size;
    size.horz = -1.0f;
    size.vert = -1.0f;
    const AAX_Result result = inGui.GetViewSize(&size);
    std::printf("AAX GetViewSize: result %d, %gx%g\n", result, size.horz, size.vert);
    return size;
}

// Opens the editor in the container and gives the window its size.
void Open(AAX_IEffectGUI& ioGui, WindowContainer& ioContainer, const GuiTimer& inTimer, kyvhost::RunLoop& ioLoop)
{
    std::printf("AAX SetViewContainer window\n");
    // The GUI may use the container from here until Close passes null, so the container has to
    // live at least that long.
    ioGui.SetViewContainer(&ioContainer);
    const AAX_Point size = ViewSize(ioGui);
    if (size.horz >= 1.0f && size.vert >= 1.0f)
        ioContainer.SetSize(static_cast<int>(size.horz), static_cast<int>(size.vert));
    // Work the GUI puts off until its wake-ups is waited for first; the loop then gets further
    // time to handle what that work set off, such as drawing.
    inTimer.AwaitWakeups(ioLoop);
    ioLoop.settle(200);
}

// Detaches the GUI from the window, then runs the loop so that work following the detachment is
// handled while the window still exists.
void Close(AAX_IEffectGUI& ioGui, kyvhost::RunLoop& ioLoop)
{
    std::printf("AAX SetViewContainer none\n");
    ioGui.SetViewContainer(nullptr);
    ioLoop.settle(50);
}
} // namespace

// Fills outOptions pair by pair. After false its contents must not be used, because values are
// stored before the whole list has been accepted.
bool ParseEditorOptions(const std::vector<std::string>& inOptions, EditorOptions* outOptions, std::string* outError)
{
    const bool parsed =
        ParseOptionPairs(inOptions, outError, [&](const std::string& inOption, const std::string& inValue) {
            if (inOption == "--out")
                outOptions->mOut = inValue;
            else if (inOption == "--script")
                outOptions->mScript = inValue;
            else if (inOption == "--cycles")
            {
                char* end = nullptr;
                const long cycles = std::strtol(inValue.c_str(), &end, 10);
                outOptions->mCycles = static_cast<int>(cycles);
                // The whole value must be a number from 1 to 100: "12" passes, "12x" stops early
                // at the x, an empty value has no digits, and 0 and 101 are out of range. A number
                // too large for long is clamped by strtol and so fails the upper limit as well.
                return end != inValue.c_str() && *end == '\0' && cycles >= 1 && cycles <= 100;
            }
            else
                return false;
            return true;
        });
    if (!parsed)
        return false;
    // The output file is the one option without a usable default; an empty script plays nothing
    // and the cycle count starts at 1.
    if (outOptions->mOut.empty())
    {
        *outError = "editor needs --out FILE.png";
        return false;
    }
    return true;
}

struct EditorHost::Impl
{
    // Declared before mHostLoop, which refers to it. Members are destroyed in reverse, so the
    // adapters are unregistered while this loop still exists.
    IPtr<kyvhost::RunLoop> mLoop = Steinberg::owned(new kyvhost::RunLoop());
    RealTimeLoop mHostLoop{*mLoop};
};

EditorHost::EditorHost() : mImpl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
EditorHost::~EditorHost() = default;

// The pointer stays owned by this object; callers must not delete it or keep it past the
// EditorHost.
AAX_IHostRunLoop* EditorHost::HostLoop()
{
    return &mImpl->mHostLoop;
}

// Returns 0 once the PNG is written and the editor closed, and 1 on failure. Exceptions derived
// from std::exception are turned into a message here, and both endings share the cleanup after the
// catch.
int EditorHost::Show(const AAX_SCollectionRecord& inRecord, const EditorOptions& inOptions)
{
    kyvhost::RunLoop& loop = *mImpl->mLoop;
    AAX_CCreateEffectParametersProc createParameters = nullptr;
    AAX_CCreateEffectGUIProc createGUI = nullptr;
    // A record without effects leaves both procedures null and ends in the error below. If an id
    // occurs twice, the later entry wins.
    if (!inRecord.mEffects.empty())
        for (const AAX_SProcPtrRecord& proc : inRecord.mEffects[0].mProcPtrs)
        {
            if (proc.mID == kAAX_ProcPtrID_Create_EffectParameters)
                createParameters = reinterpret_cast<AAX_CCreateEffectParametersProc>(proc.mProc);
            else if (proc.mID == kAAX_ProcPtrID_Create_EffectGUI)
                createGUI = reinterpret_cast<AAX_CCreateEffectGUIProc>(proc.mProc);
        }
    AAX_IEffectParameters* parameters = createParameters != nullptr ? createParameters() : nullptr;
    AAX_IEffectGUI* gui = createGUI != nullptr ? createGUI() : nullptr;
    if (parameters == nullptr || gui == nullptr)
    {
        std::fputs("aax-probe: the module made no effect parameters or no GUI\n", stderr);
        // One of the two may have been made without the other, so each is released by itself.
        if (parameters != nullptr)
            parameters->Release();
        if (gui != nullptr)
            gui->Release();
        return 1;
    }
    int status = 0;
    // Declared outside the try block so that the cleanup can tell how far the setup got.
    Display* x = nullptr;
    Window window = 0;
    try
    {
        std::string script = inOptions.mScript;
        // "@edits.txt" reads the script from edits.txt; other text is the script itself. This
        // happens before X is touched, so an unreadable file fails without a display being opened.
        if (!script.empty() && script[0] == '@')
        {
            std::ifstream file(script.substr(1), std::ios::binary);
            if (!file)
                throw kyvhost::HostError(script.substr(1) + ": the script cannot be read");
            script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        const std::vector<kyvhost::SnapshotEvent> events = kyvhost::parseSnapshotScript(script);
        // Xlib's default handler ends the process on a protocol error, so another one is put in
        // place before the first request.
        kyvhost::installLenientXErrorHandler();
        x = XOpenDisplay(nullptr);
        if (x == nullptr)
            throw kyvhost::HostError("no X display (is $DISPLAY set?)");
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 64, 64, 0, BlackPixel(x, DefaultScreen(x)),
                                     BlackPixel(x, DefaultScreen(x)));
        XStoreName(x, window, "aax-probe editor");
        XMapWindow(x, window);
        // Once the server has handled the creation and mapping, the window id is also valid for
        // other X connections, such as one a GUI opens itself.
        XSync(x, False);

        Controller controller(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
        // Set before Initialize so that the parameters and the GUI can already reach them through
        // the controller, and so that Pump has somewhere to deliver its answers.
        controller.SetEffectParameters(parameters);
        parameters->Initialize(&controller);
        // Requests made during initialization are answered before printing is turned on, so the
        // printed automation starts with the GUI.
        controller.Pump();
        controller.SetVerbose(true);
        gui->Initialize(&controller);
        // A GUI asked for its size before it has a window keeps the host's.
        ViewSize(*gui);
        IPtr<GuiTimer> timer = Steinberg::owned(new GuiTimer(*gui));
        // Must come before Open, which waits for wake-ups and would otherwise give up after its
        // time limit.
        loop.registerTimer(timer, 30);
        WindowContainer container(x, window);
        for (int cycle = 0; cycle < inOptions.mCycles; ++cycle)
        {
            // Closing at the start of later rounds leaves the editor open after the last: 3 cycles
            // mean three opens and two closes here, and the script plays on the third.
            if (cycle > 0)
                Close(*gui, loop);
            Open(*gui, container, *timer, loop);
        }
        // The script's edits reach the host as the container's gestures and
        // as automation, answered as a host does.
        kyvhost::EditorInputPlayer input(nullptr, x, window, loop, std::cout);
        for (const kyvhost::SnapshotEvent& event : events)
        {
            std::cout.flush();
            if (!input.play(event))
                throw kyvhost::HostError("\"" + event.text + "\" is not an input event");
            // Answers this event's edits before the next event is played, so later input meets a
            // GUI that has already seen the host's updates.
            controller.Pump();
        }
        input.sync();
        controller.Pump();
        // The wake-ups may make the GUI post further requests or redraw, hence a second Pump and
        // some settling time before the picture is taken.
        timer->AwaitWakeups(loop);
        controller.Pump();
        loop.settle(100);
        std::fflush(stdout);
        const AAX_Point size = ViewSize(*gui);
        // Each direction falls back by itself: a reported 0x300 with a container of 640x480 gives
        // 640x300.
        const int width = size.horz >= 1.0f ? static_cast<int>(size.horz) : container.Width();
        const int height = size.vert >= 1.0f ? static_cast<int>(size.vert) : container.Height();
        if (width <= 0 || height <= 0)
            throw kyvhost::HostError("the editor has no size to write");
        // Taken while the editor is still attached; after Close the window need not show it any
        // more.
        kyvhost::writeEditorPng(inOptions.mOut, width, height, kyvhost::grabEditorWindow(x, window, width, height));
        std::printf("wrote %s: %dx%d\n", inOptions.mOut.c_str(), width, height);
        Close(*gui, loop);
        // Removed before Uninitialize so that no wake-up reaches a GUI that has been shut down.
        // The GUI then goes before the parameters, the reverse of their setup.
        loop.unregisterTimer(timer);
        gui->Uninitialize();
        parameters->Uninitialize();
    }
    catch (const std::exception& inError)
    {
        // Pushes out the buffered call log first, so the error message follows it when both
        // streams go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "aax-probe: %s\n", inError.what());
        status = 1;
    }
    // Reached after success and failure alike; the GUI goes first because it was set up on top of
    // the parameters.
    gui->Release();
    parameters->Release();
    loop.clear();
    if (x != nullptr)
    {
        // The window and connection outlast the GUI's release. The window is still 0 if the
        // display opened but no window was made.
        if (window != 0)
            XDestroyWindow(x, window);
        XCloseDisplay(x);
    }
    return status;
}

} // namespace AaxProbe
