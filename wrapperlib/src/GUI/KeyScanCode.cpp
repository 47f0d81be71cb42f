// Asks the toolkit's own X connection, under the toolkit's lock.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "GUI/KeyScanCode.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

#include <cctype>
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

int ScanCodeOfKeyEvent(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code <= 0 || code > 0x7E)
        return -1;
#if JUCE_LINUX
    // The server's mapping gives the key that types the character under the
    // layout in use. Its Latin-1 keysyms are the characters themselves.
    if (juce::XWindowSystem* system = juce::XWindowSystem::getInstanceWithoutCreating())
        if (::Display* display = system->getDisplay(); display != nullptr && !juce::XWindowSystem::isDisplayLost())
        {
            const auto keysym = static_cast<KeySym>(std::tolower(code));
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            const int key = juce::X11Symbols::getInstance()->xKeysymToKeycode(display, keysym);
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
