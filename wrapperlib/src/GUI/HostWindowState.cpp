// Asks the toolkit's own X connection: the editor's windows live on it, and
// the toolkit's lock keeps the query off its event thread's requests.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "GUI/HostWindowState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Vorlake::WrapperLib
{

namespace
{
// The window manager's ICCCM state of a top-level client window.
constexpr long kIconicState = 3;
// Windows between the host's and the root: embedders and frames nest a few.
constexpr int kMaxAncestors = 16;

// Either of two marks is enough: the iconic state in WM_STATE, or the hidden atom in the
// _NET_WM_STATE list. A window without these properties counts as not minimised.
bool IsMarkedMinimised(::Display* inDisplay, ::Window inWindow)
{
    using juce::X11Symbols;
    using juce::XWindowSystemUtilities::Atoms;
    using juce::XWindowSystemUtilities::GetXProperty;
    const Atom wmState = Atoms::getIfExists(inDisplay, "WM_STATE");
    if (wmState != None)
    {
        GetXProperty state(inDisplay, inWindow, wmState, 0, 2, false, wmState);
        // Xlib delivers format 32 items as C longs, 8 bytes each on 64-bit Linux, so the data is
        // read as long and not as a 32-bit type.
        if (state.success && state.actualFormat == 32 && state.numItems > 0 &&
            *reinterpret_cast<const long*>(state.data) == kIconicState)
            return true;
    }
    const Atom netState = Atoms::getIfExists(inDisplay, "_NET_WM_STATE");
    const Atom hidden = Atoms::getIfExists(inDisplay, "_NET_WM_STATE_HIDDEN");
    // An atom nobody has created yet cannot be set on any window.
    if (netState == None || hidden == None)
        return false;
    GetXProperty states(inDisplay, inWindow, netState, 0, 64, false, XA_ATOM);
    if (!states.success || states.actualFormat != 32)
        return false;
    const auto* atoms = reinterpret_cast<const unsigned long*>(states.data);
    for (unsigned long i = 0; i < states.numItems; ++i)
        if (atoms[i] == hidden)
            return true;
    return false;
}
} // namespace

void DeferEditorDisplay(std::function<void()> inOnLost)
{
    juce::XWindowSystem::deferDisplay();
    juce::XWindowSystem::setDisplayLostCallback(std::move(inOnLost));
}

bool OpenEditorDisplay()
{
    return juce::XWindowSystem::getInstance()->openDeferredDisplay();
}

bool IsEditorDisplayLost()
{
    return juce::XWindowSystem::isDisplayLost();
}

bool IsHostWindowShown(void* inWindow)
{
    using juce::X11Symbols;
    if (inWindow == nullptr || IsEditorDisplayLost())
        return false;
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    // Without a display nothing is known to be hidden, unlike a lost display above, which reads as
    // not shown.
    if (display == nullptr)
        return true;
    // Held until the return, so the whole walk up the window tree runs under one lock.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto window = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(inWindow));
    XWindowAttributes attributes{};
    // Zero means the query failed, as for a window already destroyed.
    if (X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) == 0)
        return false;
    // Viewable: the window and every ancestor are mapped.
    if (attributes.map_state != IsViewable)
        return false;
    // The minimised mark may sit on an ancestor, so each level is tested on the way up. With a
    // parent chain of host window, top-level window, frame and root, three windows are tested and
    // the walk stops at the root.
    for (int depth = 0; depth < kMaxAncestors && window != attributes.root; ++depth)
    {
        if (IsMarkedMinimised(display, window))
            return false;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        // A failed query ends the walk, not the answer: the window was already found viewable, so
        // it counts as shown.
        if (X11Symbols::getInstance()->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
            break;
        // Xlib allocates the child list although only the parent is wanted; without this each step
        // would leak it.
        if (children != nullptr)
            X11Symbols::getInstance()->xFree(children);
        window = parent;
    }
    return true;
}

bool ResizeHostWindow(void* inWindow, int inWidth, int inHeight)
{
    using juce::X11Symbols;
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    // The size test must precede the unsigned casts below: a width of -1 would become 4294967295.
    if (inWindow == nullptr || display == nullptr || IsEditorDisplayLost() || inWidth <= 0 || inHeight <= 0)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto window = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(inWindow));
    X11Symbols::getInstance()->xResizeWindow(display, window, static_cast<unsigned int>(inWidth),
                                             static_cast<unsigned int>(inHeight));
    // The request would otherwise wait in Xlib's output buffer. True then means it was sent, not
    // that the window took the size.
    X11Symbols::getInstance()->xFlush(display);
    return true;
}

} // namespace Vorlake::WrapperLib
