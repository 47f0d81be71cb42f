#include "KeyboardMap.h"

#include <X11/Xlib.h>

#include <cctype>

namespace focustest
{

bool MapKeyToLetter(int inKeyCode, char inLetter)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // Latin-1 keysyms are the characters themselves.
    KeySym keysyms[] = {static_cast<KeySym>(std::tolower(inLetter)), static_cast<KeySym>(std::toupper(inLetter))};
    XChangeKeyboardMapping(display, inKeyCode, 2, keysyms, 1);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace focustest
