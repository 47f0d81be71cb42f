/*
 * Remaps one key per call over a short-lived X connection of its own; letters are first turned
 * into a pair of keysyms.
 */
#include "KeyboardMap.h"

#include <X11/Xlib.h>

#include <cctype>

namespace focustest
{

bool MapKeyToKeysyms(int inKeyCode, unsigned long inPlain, unsigned long inShifted)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    KeySym keysyms[] = {static_cast<KeySym>(inPlain), static_cast<KeySym>(inShifted)};
    XChangeKeyboardMapping(display, inKeyCode, 2, keysyms, 1);
    // Waits until the server has processed the buffered request, so the new map is in place on
    // return.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// For 'q' the pair is 0x71 plain and 0x51 with Shift.
bool MapKeyToLetter(int inKeyCode, char inLetter)
{
    // Latin-1 keysyms are the characters themselves.
    return MapKeyToKeysyms(inKeyCode, static_cast<unsigned long>(std::tolower(inLetter)),
                           static_cast<unsigned long>(std::toupper(inLetter)));
}

} // namespace focustest
