// What the editor's poll asks of the host's X11 window: whether a user can
// see it at all. VST 3 hosts on X11 tell a plug-in nothing when they hide or
// minimise the window that holds its editor.
#pragma once

#include <functional>

namespace Vorlake::WrapperLib
{

// The toolkit's X connection is made for an editor only: a render, the
// console and an instance without its editor never connect, whatever DISPLAY
// says (unset, the toolkit would try ":0"). DeferEditorDisplay, before the
// toolkit's first use, keeps the display closed; OpenEditorDisplay opens it
// when an editor is made (false without an X server). A server that goes
// away ends nothing: inOnLost runs once on the message thread to close the
// editors, and the display stays closed while the toolkit runs
// (IsEditorDisplayLost).
void DeferEditorDisplay(std::function<void()> inOnLost);
bool OpenEditorDisplay();
bool IsEditorDisplayLost();

// False when the window or one of its ancestors is unmapped (hidden, or
// minimised by a window manager that unmaps), or when its top-level window
// is marked minimised (iconic, or hidden in the desktop's window state) by a
// window manager that keeps it mapped. True when the window cannot be asked
// (no display): nothing is known to be hidden then.
bool IsHostWindowShown(void* inWindow);

// Gives the window that size where it stands; false when it cannot be asked.
bool ResizeHostWindow(void* inWindow, int inWidth, int inHeight);

} // namespace Vorlake::WrapperLib
