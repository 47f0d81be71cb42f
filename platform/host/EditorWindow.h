// The plug-in's editor in a top-level X window under $DISPLAY, as snapshot
// opens it, for the commands that keep it open while they drive the plug-in
// (kyv-host standalone --editor).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/PluginInstance.h"

struct _XDisplay;
namespace Steinberg
{
class IPlugView;
}

namespace kyvhost
{

class RunLoop;

// Pieces of the snapshot command that an open editor window shares.
void installLenientXErrorHandler();
// A lost X server does not end the process: Xlib sets lost (on the thread of
// the call that found the connection broken) and does nothing on the display
// from then on.
void surviveXServerLoss(_XDisplay* display, std::atomic<bool>& lost);
std::vector<unsigned char> grabEditorWindow(_XDisplay* display, unsigned long window, int width, int height);
void writeEditorPng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb);
// Waits until the editor shows the work handed to it so far; true when it draws through OpenGL.
bool waitForEditorFrame(Steinberg::IPlugView& view, RunLoop& loop);

// Dismisses a popup menu that something (an input event, a console line) opened
// and left open for the grace time, with a click beside it, as snapshot does.
class PopupMenuWatch
{
public:
    PopupMenuWatch(_XDisplay* display, unsigned long window);
    ~PopupMenuWatch();
    PopupMenuWatch(const PopupMenuWatch&) = delete;
    PopupMenuWatch& operator=(const PopupMenuWatch&) = delete;
    void begin(int graceMilliseconds);
    // Whether a menu had to be closed since begin().
    bool end();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

class EditorWindow
{
public:
    // Opens the display, the view and its window; throws HostError on failure.
    explicit EditorWindow(PluginInstance& instance);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Lets the editor paint what it was handed and writes the window as a PNG.
    void writePng(const std::string& path);
    // Around one console line: a popup menu the line opens (a combo box's
    // click waits in its menu as a user's would) is closed after 1.5 s, and
    // endLine tells whether that happened.
    void beginLine();
    bool endLine();
    // Whether the X server of the window went away (it is then closed with
    // no more requests to that server); asks the connection without waiting.
    bool isLost();

private:
    struct State;
    PluginInstance& mInstance;
    std::unique_ptr<State> mState;
};

} // namespace kyvhost
