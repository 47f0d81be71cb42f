#include "platform/host/EditorWindow.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>

#include "platform/host/EditorFrame.h"
#include "platform/host/HostError.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/ivsteditcontroller.h"

namespace kyvhost
{

using namespace Steinberg;

struct EditorWindow::State
{
    Display* display = nullptr;
    Window window = 0;
    IPtr<IPlugView> view;
    IPtr<EditorFrame> frame;
    std::unique_ptr<PopupMenuWatch> menus;
    int width = 0;
    int height = 0;
    // Set by Xlib, on the thread whose call found the connection broken.
    std::atomic<bool> lost{false};
};

EditorWindow::EditorWindow(PluginInstance& instance) : mInstance(instance), mState(std::make_unique<State>())
{
    installLenientXErrorHandler();
    const char* displayName = std::getenv("DISPLAY");
    mState->display = XOpenDisplay(nullptr);
    if (mState->display == nullptr)
        throw HostError(std::string("cannot open the X display \"") + (displayName ? displayName : "") +
                        "\": --editor needs an X server in $DISPLAY (Xvfb will do)");
    State& s = *mState;
    surviveXServerLoss(s.display, s.lost);
    s.view = owned(instance.controller()->createView(Vst::ViewType::kEditor));
    ViewRect rect;
    if (!s.view || s.view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue ||
        s.view->getSize(&rect) != kResultOk || rect.getWidth() <= 0 || rect.getHeight() <= 0)
    {
        s.view = nullptr;
        XCloseDisplay(s.display);
        throw HostError("The plug-in gave no editor that embeds in an X11 window");
    }
    s.width = rect.getWidth();
    s.height = rect.getHeight();
    s.window = XCreateSimpleWindow(s.display, DefaultRootWindow(s.display), 0, 0, unsigned(s.width), unsigned(s.height),
                                   0, BlackPixel(s.display, DefaultScreen(s.display)),
                                   BlackPixel(s.display, DefaultScreen(s.display)));
    XStoreName(s.display, s.window, "kyv-host editor");
    XMapWindow(s.display, s.window);
    XSync(s.display, False);
    s.frame = owned(new EditorFrame(s.display, s.window, instance.runLoop()));
    s.view->setFrame(s.frame);
    if (s.view->attached(reinterpret_cast<void*>(s.window), kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        s.view->setFrame(nullptr);
        s.view = nullptr;
        XDestroyWindow(s.display, s.window);
        XCloseDisplay(s.display);
        throw HostError("The plug-in's editor refused the X window");
    }
    // Console lines find the editor's components once it presents frames.
    waitForEditorFrame(*s.view, instance.runLoop());
    s.menus = std::make_unique<PopupMenuWatch>(s.display, s.window);
}

void EditorWindow::beginLine()
{
    mState->menus->begin(1500);
}

bool EditorWindow::endLine()
{
    return mState->menus->end();
}

bool EditorWindow::isLost()
{
    State& s = *mState;
    // Only a read finds the end of the connection: done when the socket has
    // something (events, or the end), never waiting.
    pollfd connection{ConnectionNumber(s.display), POLLIN, 0};
    if (!s.lost.load() && poll(&connection, 1, 0) > 0)
        XPending(s.display);
    return s.lost.load();
}

EditorWindow::~EditorWindow()
{
    State& s = *mState;
    s.menus.reset();
    s.view->removed();
    s.view->setFrame(nullptr);
    s.view = nullptr;
    mInstance.runLoop().settle(20);
    // A display whose server went away is left as it is (its memory with it).
    if (s.lost.load())
        return;
    XDestroyWindow(s.display, s.window);
    XSync(s.display, False);
    XCloseDisplay(s.display);
}

void EditorWindow::writePng(const std::string& path)
{
    State& s = *mState;
    mInstance.runLoop().settle(200);
    waitForEditorFrame(*s.view, mInstance.runLoop());
    XSync(s.display, False);
    ViewRect now;
    if (s.view->getSize(&now) == kResultOk && now.getWidth() > 0 && now.getHeight() > 0)
    {
        s.width = now.getWidth();
        s.height = now.getHeight();
    }
    writeEditorPng(path, s.width, s.height, grabEditorWindow(s.display, s.window, s.width, s.height));
}

} // namespace kyvhost
