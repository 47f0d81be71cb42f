/*
 * Turns UTF-8 text into key presses an X server's keyboard can produce. The bytes are first
 * decoded into code points, each code point is mapped to a key symbol, and the typer then finds a
 * keycode and Shift state for that symbol. Symbols the keyboard lacks are bound to empty keycodes,
 * remembered in a map that later lookups consult first and the destructor uses to undo the
 * bindings. The display must therefore stay open until the typer is destroyed.
 */
#include "platform/host/TypedText.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/host/HostError.h"

namespace kyvhost
{

// On failure, characters still holds whatever was decoded before the bad byte, so callers should
// use it only when the result is true.
bool decodeTypedText(const std::string& text, std::vector<char32_t>& characters, std::string& error)
{
    characters.clear();
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xe  ? 3
                           : (lead >> 3) == 0x1e ? 4
                                                 : 0;
        if (length == 0 || i + size_t(length) > text.size())
        {
            error = "is not UTF-8 text";
            return false;
        }
        // The mask strips the length bits from the lead byte. For C3 A9, length is 2, C3 & 1F
        // gives 3, and (3 << 6) | 29 gives E9.
        char32_t character = length == 1 ? lead : char32_t(lead & (0x7f >> length));
        for (int k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xc0) != 0x80)
            {
                error = "is not UTF-8 text";
                return false;
            }
            character = (character << 6) | (next & 0x3f);
        }
        // Over-long forms and surrogates are not characters.
        static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, below the two-byte minimum of 0x80, and is refused.
        if (character < kSmallest[length] || character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff))
        {
            error = "is not UTF-8 text";
            return false;
        }
        if (character < 0x20 || (character >= 0x7f && character < 0xa0))
        {
            error = "has a control character (type takes printable text; \"key\" sends Return, Tab and the like)";
            return false;
        }
        characters.push_back(character);
        i += size_t(length);
    }
    if (characters.empty())
    {
        error = "needs TEXT";
        return false;
    }
    return true;
}

KeySym keysymOfCharacter(char32_t character)
{
    if ((character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff))
        return KeySym(character);
    // The euro sign, U+20AC, becomes 0x010020AC.
    return KeySym(0x01000000 + character);
}

KeyboardTyper::~KeyboardTyper()
{
    for (const auto& [symbol, code] : mBound)
    {
        KeySym none[2] = {NoSymbol, NoSymbol};
        KeyCode unused = code;
        XChangeKeyboardMapping(mDisplay, unused, 2, none, 1);
    }
    // Xlib buffers requests; the sync makes the server process the unbinding before the destructor
    // returns.
    if (!mBound.empty())
        XSync(mDisplay, False);
}

KeyCode KeyboardTyper::shiftCode() const
{
    return XKeysymToKeycode(mDisplay, XK_Shift_L);
}

KeyboardTyper::Stroke KeyboardTyper::strokeFor(KeySym symbol)
{
    if (const auto bound = mBound.find(symbol); bound != mBound.end())
        return {bound->second, false};
    int first = 0, last = 0;
    XDisplayKeycodes(mDisplay, &first, &last);
    int perCode = 0;
    KeySym* table = XGetKeyboardMapping(mDisplay, KeyCode(first), last - first + 1, &perCode);
    if (table == nullptr)
        throw HostError("cannot read the X server's keyboard map");
    const std::unique_ptr<KeySym, int (*)(void*)> owner(table, XFree);
    // The first two symbols of a key are its levels without and with Shift.
    const int levels = std::min(perCode, 2);
    // The lowest matching keycode wins, and its unshifted level is tried first. A symbol found
    // only on a higher level counts as absent and gets a spare key below.
    for (int code = first; code <= last; ++code)
        for (int level = 0; level < levels; ++level)
            if (table[size_t(code - first) * size_t(perCode) + size_t(level)] == symbol)
                return {KeyCode(code), level == 1};
    for (int code = first; code <= last; ++code)
    {
        const KeySym* symbols = table + size_t(code - first) * size_t(perCode);
        const bool unused = std::all_of(symbols, symbols + perCode, [](KeySym s) { return s == NoSymbol; });
        const bool taken =
            std::any_of(mBound.begin(), mBound.end(), [code](const auto& b) { return b.second == code; });
        if (!unused || taken)
            continue;
        // With the symbol on both levels, the key gives it whether or not Shift is down.
        KeySym both[2] = {symbol, symbol};
        XChangeKeyboardMapping(mDisplay, code, 2, both, 1);
        // The server must have the new mapping before the caller sends the key.
        XSync(mDisplay, False);
        mBound.emplace(symbol, KeyCode(code));
        return {KeyCode(code), false};
    }
    char name[16];
    // The mask drops the Unicode keysym prefix, so 0x010020AC prints as U+20AC.
    std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(symbol & 0xffffff));
    throw HostError(std::string("the X server's keyboard has no free key to type ") + name);
}

} // namespace kyvhost
