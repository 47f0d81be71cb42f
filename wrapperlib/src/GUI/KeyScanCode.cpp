// Asks the toolkit's own X connection, under the toolkit's lock.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "GUI/KeyScanCode.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

#if JUCE_LINUX
#include <xkbcommon/xkbcommon.h>
#endif

#include <cctype>
#include <cstdint>
#include <string_view>

namespace Vorlake::WrapperLib
{

namespace
{
// The rows of a US QWERTY keyboard, unshifted and shifted, each from the scan
// code of its first key.
struct Row
{
    int mFirstScanCode;
    std::string_view mPlain;
    std::string_view mShifted;
};
constexpr Row kRows[] = {{2, "1234567890-=", "!@#$%^&*()_+"},
                         {16, "qwertyuiop[]", "QWERTYUIOP{}"},
                         {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
                         {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
                         {57, " ", " "}};
} // namespace

int UsQwertyScanCode(int inKeyCode)
{
    if (inKeyCode <= 0 || inKeyCode > 0x7E)
        return -1;
    const char c = static_cast<char>(inKeyCode);
    for (const Row& row : kRows)
        for (const std::string_view keys : {row.mPlain, row.mShifted})
            if (const std::size_t at = keys.find(c); at != std::string_view::npos)
                return row.mFirstScanCode + static_cast<int>(at);
    return -1;
}

#if JUCE_LINUX
// The server's key that types inCharacter, found by the lookup the toolkit
// turns a key event into its character with, over every key, both shift
// levels and every layout group: the keysym of a character past Latin-1 (a
// Cyrillic or Greek letter) is not its code, so the keysym's own key search
// cannot find it. 0 when no key types it.
// The looked-up keysym is turned into its character by a table that needs no
// locale: reading the lookup's text would need the user's locale switched in
// for the whole process, and another thread writing a number meanwhile (a
// preset being saved, a log line) would write it with the user's decimal comma.
int ServerKeyTyping(::Display* inDisplay, juce::juce_wchar inCharacter)
{
    constexpr int kFirstKey = 8;
    constexpr int kLastKey = 255;
    constexpr int kGroups = 4;
    constexpr unsigned kGroupShift = 13;
    // X's key-press event type (2), whose name the toolkit's class takes.
    constexpr int kKeyPressEvent = 2;
    XKeyEvent event{};
    event.type = kKeyPressEvent;
    event.display = inDisplay;
    for (int group = 0; group < kGroups; ++group)
        for (const unsigned level : {0u, static_cast<unsigned>(ShiftMask)})
            for (int key = kFirstKey; key <= kLastKey; ++key)
            {
                event.keycode = static_cast<unsigned>(key);
                event.state = level | (static_cast<unsigned>(group) << kGroupShift);
                char text[16] = {};
                KeySym sym = NoSymbol;
                juce::X11Symbols::getInstance()->xLookupString(&event, text, sizeof(text) - 1, &sym, nullptr);
                if (sym != NoSymbol &&
                    ::xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym)) == static_cast<std::uint32_t>(inCharacter))
                    return key;
            }
    return 0;
}
#endif

int ScanCodeOfKeyEvent(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    // The keys that type no character (arrows, function keys) have key codes
    // past every character's, with the toolkit's extended-key flag.
    if (code <= 0 || code > 0xFFFF)
        return -1;
#if JUCE_LINUX
    // The server's mapping gives the key that types the character under the
    // layout in use. Its Latin-1 keysyms are the characters themselves.
    if (juce::XWindowSystem* system = juce::XWindowSystem::getInstanceWithoutCreating())
        if (::Display* display = system->getDisplay(); display != nullptr && !juce::XWindowSystem::isDisplayLost())
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            int key = 0;
            if (code <= 0xFF)
                key = juce::X11Symbols::getInstance()->xKeysymToKeycode(
                    display, static_cast<KeySym>(code <= 0x7E ? std::tolower(code) : code));
            if (key < 8 && code > 0x7E)
                key = ServerKeyTyping(display, static_cast<juce::juce_wchar>(code));
            // In a locale that cannot write the character, the toolkit's key
            // code is the key's keysym itself.
            if (key < 8 && code > 0xFF)
                key = juce::X11Symbols::getInstance()->xKeysymToKeycode(display, static_cast<KeySym>(code));
            return key >= 8 ? key - 8 : -1;
        }
#elif JUCE_WINDOWS
    // The toolkit's key code of a letter or digit is its virtual key; the
    // layout gives the key's scan code.
    const SHORT key = VkKeyScanW(static_cast<WCHAR>(code));
    if (key != -1)
        if (const UINT scan = MapVirtualKeyW(LOBYTE(key), MAPVK_VK_TO_VSC); scan != 0)
            return static_cast<int>(scan);
    return -1;
#endif
    return UsQwertyScanCode(code);
}

} // namespace Vorlake::WrapperLib
