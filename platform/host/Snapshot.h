// kyv-host snapshot: opens the plug-in's editor in a top-level X window, plays
// a short script of host events and writes what the window shows as a PNG.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct _XDisplay;
namespace Steinberg
{
class IPlugView;
struct ViewRect;
} // namespace Steinberg

namespace kyvhost
{

class RunLoop;

struct SnapshotEvent
{
    enum Kind
    {
        kParam,       // host parameter change: target = id or title, value = normalised
        kWait,        // let the run loop work for value milliseconds
        kClick,       // left click (press and release) at x, y of the editor window; value 1: right click;
                      // target: modifiers held meanwhile ("alt", "ctrl+shift")
        kMove,        // the pointer to x, y of the editor window
        kKey,         // a key with its modifiers typed into the editor: target = "ctrl+shift+z", "Escape", "a"
        kType,        // text typed key by key (Shift where the keyboard needs it): target = the UTF-8 text
        kRead,        // print the controller's value of parameter target as "read NAME=VALUE"
        kDrag,        // press at x, y, move to toX, toY in steps and release there
        kChoose,      // click at x, y to open a modal popup, then click its item at toX, toY; value 1: the
                      // opening click is a right click (a context menu)
        kSync,        // wait until the editor has handled the input sent so far and painted a frame after it
        kNote,        // press note x (0 to 127) with velocity y and hold it; live audio plays from then on
        kRelease,     // release note x; -1: every held note
        kPlay,        // live audio plays from now on (blocks at the pace of playback), no note pressed
        kCc,          // MIDI controller x moved to y (0 to 127) on channel value (0 to 15), as a host
                      // passes it: through the plug-in's MIDI mapping to its controller parameter
        kAwait,       // wait until the box x, y, toX (width), toY (height) of the editor window shows the
                      // colour value (0xRRGGBB) in some pixels, or with target "no" in none
        kAwaitLoaded, // wait until the plug-in applies no state and runs no preset load
    };
    Kind kind = kWait;
    // The event as the script wrote it, for messages.
    std::string text;
    std::string target;
    double value = 0;
    int x = 0;
    int y = 0;
    int toX = 0;
    int toY = 0;
    // choose: the items the pointer rests on before toX, toY, each opening
    // its submenu ("choose X,Y X,Y X,Y": a menu, a submenu's item, its item).
    std::vector<std::pair<int, int>> via;
};

// "param NAME=VALUE", "wait MS", "click X,Y", "rightclick X,Y", "move X,Y", "drag X,Y X,Y",
// "choose X,Y X,Y", "rightchoose X,Y X,Y", "key [MOD+]...KEY", "type TEXT", "sync", "read NAME",
// "note PITCH[:VELOCITY]", "release PITCH|all", "play", "await X,Y,W,H [no] #RRGGBB" and "await loaded", separated
// by ';' or new lines;
// throws HostError naming the bad event. Clicks and keys go through the X
// server's XTEST extension, as a user's would.
std::vector<SnapshotEvent> parseSnapshotScript(const std::string& text);

// Plays a script's input on an editor shown in a window of the display, the
// host's run loop working between the steps (for hosts of their own as well):
// clicks, moves, drags, chooses and keys through XTEST, waits and syncs.
// play answers false for the events that are the host's (param, read, note,
// release, play). A
// host without the plug-in's view (null) waits for the input to be handled,
// not for a frame drawn after it (the editor then draws in software).
class EditorInputPlayer
{
public:
    EditorInputPlayer(Steinberg::IPlugView* view, _XDisplay* display, unsigned long window, RunLoop& loop,
                      std::ostream& out);
    ~EditorInputPlayer();
    EditorInputPlayer(const EditorInputPlayer&) = delete;
    EditorInputPlayer& operator=(const EditorInputPlayer&) = delete;
    bool play(const SnapshotEvent& event);
    // The window with the first popup menu an event leaves open is written
    // to path (a PNG) before the menu is closed.
    void setMenuShot(const std::string& path);
    // The first modal dialog the script leaves open is written to path (a
    // PNG) before it is cancelled.
    void setDialogShot(const std::string& path);
    // Plays events[index]; when it opens a modal dialog (a file chooser)
    // that holds this thread in the editor, the events after it are played
    // into the dialog while it stays up. Returns how many events were played
    // (0: events[index] is the host's, not input).
    size_t playFrom(const std::vector<SnapshotEvent>& events, size_t index);
    // Until the editor has handled the input sent so far (and drawn after it).
    void sync();
    // Until the window shows what an await event waits for (at most 30 s,
    // then HostError naming the event).
    void await(const SnapshotEvent& event);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// As a user zooms an editor in a host: with the editor's own zoom keys, one
// step at a time, until it has the asked size (percent of its opening size,
// for the message). The sizes are the editor's: one it does not offer throws
// HostError naming those it does, rather than leaving the editor at another
// size than the one asked for.
void zoomEditorTo(Steinberg::IPlugView& view, RunLoop& loop, const Steinberg::ViewRect& wanted, int percent);

// Arguments after the plug-in path: --out FILE.png [--size WxH] [--rate HZ]
// [--script EVENTS|@FILE] [--cycles N] [--settle MS] [--host NAME] (the host
// application name the plug-in is told) [--edits FILE] (the edits and restart
// requests the editor sent, in order) [--params-after FILE] (each parameter's
// controller and processor value after the script) [--render-after FILE.wav
// [--note SPEC]... [--seconds S]] (a phrase played with the state the editor
// left) [--window TITLE] (the plug-in's own top-level window of that title is
// written instead of the editor) [--menu-out FILE.png] (the window with the
// first popup menu an event leaves open, before it is closed). Throws
// HostError on failure.
int snapshot(const std::string& plugin, const std::vector<std::string>& args, std::ostream& out);

} // namespace kyvhost
