// Where on the keyboard a key sits, whatever the layout prints on it: the PC
// scan code (set 1) of the key that gave a key event. The toolkit's key events
// carry the character the layout gives, not the key.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorlake::WrapperLib
{

// The scan code of the key that types the event's key code under the
// keyboard layout in use: on X11 the key the server's mapping gives that
// character (its key code less 8, the PC scan code for the main block; a
// character past Latin-1, from a Cyrillic or Greek layout, by looking up what
// each key types), on
// Windows the layout's scan code of the key's virtual key. Without a display
// to ask, the key's place on a US QWERTY layout. -1 when no key types it.
int ScanCodeOfKeyEvent(const juce::KeyPress& inKey);

// The scan code of the key that types a character on a US QWERTY layout
// (letters in either case, digits, punctuation, space); -1 for others.
int UsQwertyScanCode(int inKeyCode);

} // namespace Vorlake::WrapperLib
