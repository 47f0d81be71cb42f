// Holds or lets go of a key on the test's X display as a real keyboard would
// tell a window: the key event goes to the window, whose toolkit then counts
// the key as held down. Kept apart from the toolkit's headers (X11's names
// clash with them).
#pragma once

namespace widgettest
{
// Sends a press (or a release) of the key named by its X key symbol name
// ("Up", "Next" ...) to the native window inWindow; false when the display or
// the key cannot be found.
bool SendXKey(void* inWindow, const char* inKeySymName, bool inPress);
} // namespace widgettest
