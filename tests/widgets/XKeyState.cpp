#include "XKeyState.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace widgettest
{
bool SendXKey(void* inWindow, const char* inKeySymName, bool inPress)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const KeySym symbol = XStringToKeysym(inKeySymName);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    bool sent = false;
    if (code != 0)
    {
        const auto window = static_cast<Window>(reinterpret_cast<unsigned long>(inWindow));
        XEvent event{};
        event.xkey.type = inPress ? KeyPress : KeyRelease;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = 0;
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        const long mask = inPress ? KeyPressMask : KeyReleaseMask;
        sent = XSendEvent(display, window, True, mask, &event) != 0;
        XSync(display, False);
    }
    XCloseDisplay(display);
    return sent;
}
} // namespace widgettest
