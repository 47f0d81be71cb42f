// Text typed through the X server's keyboard as a user types it: each
// character becomes the key that gives it, with Shift where the keyboard
// puts it on the upper level; a character no key gives is bound for the
// while to a key the keyboard leaves unused.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>
#include <vector>

namespace kyvhost
{

// The characters of UTF-8 text; false, with the reason in error, for bytes
// that are not UTF-8 and for control characters (a script types printable
// text; keys such as Return have "key").
bool decodeTypedText(const std::string& text, std::vector<char32_t>& characters, std::string& error);

// The key symbol X names a character by: Latin-1 characters are their own
// symbols, every other one its Unicode symbol.
KeySym keysymOfCharacter(char32_t character);

class KeyboardTyper
{
public:
    struct Stroke
    {
        KeyCode code = 0;
        bool shift = false;
    };

    explicit KeyboardTyper(Display* display) : mDisplay(display) {}
    // The keys bound for the script are given back to the keyboard unused.
    ~KeyboardTyper();
    KeyboardTyper(const KeyboardTyper&) = delete;
    KeyboardTyper& operator=(const KeyboardTyper&) = delete;

    // The key and level that type the symbol; a key left unused is bound to
    // it when the keyboard has none. Throws HostError when no key is free.
    Stroke strokeFor(KeySym symbol);
    KeyCode shiftCode() const;

private:
    Display* mDisplay;
    std::map<KeySym, KeyCode> mBound;
};

} // namespace kyvhost
