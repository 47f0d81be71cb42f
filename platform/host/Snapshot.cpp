#include "platform/host/Snapshot.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/host/EditorFrame.h"
#include "platform/host/EditorWindow.h"
#include "platform/host/HostError.h"
#include "platform/host/HostFiles.h"
#include "platform/host/LiveAudio.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/Renderer.h"
#include "platform/host/TypedText.h"
#include "platform/host/WavFile.h"
#include "platform/vst3/ieditorframes.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/ivsteditcontroller.h"

namespace kyvhost
{

using namespace Steinberg;

namespace
{

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

double parseEventNumber(const std::string& text, const std::string& event)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0')
        throw HostError("bad number \"" + text + "\" in script event \"" + event + "\"");
    return value;
}

// Real hosts never let an X protocol error end the process; the toolkit in the
// plug-in installs no handler of its own, so Xlib's default would exit on the
// first stray BadAtom or BadWindow.
int lenientXErrorHandler(Display*, XErrorEvent*)
{
    return 0;
}

// In place of Xlib's default, which ends the process: the display is marked
// broken (Xlib does nothing on it from then on) and the host goes on.
void markDisplayLost(Display*, void* lost)
{
    static_cast<std::atomic<bool>*>(lost)->store(true);
}

// The process's IO error handler: Xlib's default exits at once, before any
// display's exit handler runs. This one returns, and each display's exit
// handler decides (Xlib's default one still exits).
int ioErrorReturns(Display*)
{
    return 0;
}

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

void writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    OutputFile file(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        throw HostError("cannot start a PNG for " + path);
    }
    std::vector<unsigned char> encoded;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw HostError("cannot encode the PNG for " + path);
    }
    png_set_write_fn(
        png, &encoded,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + size_t(y) * size_t(width) * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    file.write(encoded.data(), encoded.size());
    file.commit();
}

// The pixels of a part of a drawable as RGB rows; empty when the server
// cannot give them.
std::vector<unsigned char> readPixels(Display* display, Drawable drawable, int x, int y, int width, int height)
{
    XImage* image = XGetImage(display, drawable, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const unsigned long pixel = XGetPixel(image, column, row);
            unsigned char* out = rgb.data() + (size_t(row) * size_t(width) + size_t(column)) * 3;
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            out[2] = static_cast<unsigned char>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    XDestroyImage(image);
    return rgb;
}

long windowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining,
                           &data) == Success &&
        data != nullptr && format == 32 && items == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return pid;
}

// The shown children of the window, bottom to top; with popupsOnly those that
// bypass window management (popup menus and tooltips, among the root's).
std::vector<Window> shownChildren(Display* display, Window window, bool popupsOnly = false)
{
    std::vector<Window> shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
                (attributes.override_redirect || !popupsOnly))
                shown.push_back(children[i]);
        }
    if (children != nullptr)
        XFree(children);
    return shown;
}

// The editor's own windows over its window (tooltips, menus) drawn into the
// picture as a screen shows them: the server blanks whatever covers a window
// when that window is read. The editor runs in this process, and its windows
// say so; windows of other programs stay out.
void overlayEditorWindows(Display* display, Window window, int width, int height, std::vector<unsigned char>& rgb)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return;
    const Window root = DefaultRootWindow(display);
    const std::vector<Window> shown = shownChildren(display, root);
    const auto editor = std::find(shown.begin(), shown.end(), window);
    if (editor == shown.end())
        return;
    int hostX = 0, hostY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &hostX, &hostY, &child);
    // Bottom to top: a later window covers an earlier one.
    for (auto it = editor + 1; it != shown.end(); ++it)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, *it, &attributes) == 0 || windowPid(display, *it, pidAtom) != long(getpid()))
            continue;
        const int left = std::max(attributes.x - hostX, 0);
        const int top = std::max(attributes.y - hostY, 0);
        const int right = std::min(attributes.x + attributes.width - hostX, width);
        const int bottom = std::min(attributes.y + attributes.height - hostY, height);
        if (left >= right || top >= bottom)
            continue;
        const int w = right - left;
        const std::vector<unsigned char> part =
            readPixels(display, *it, left + hostX - attributes.x, top + hostY - attributes.y, w, bottom - top);
        if (part.empty())
            continue;
        for (int y = top; y < bottom; ++y)
            std::copy_n(part.data() + size_t(y - top) * size_t(w) * 3, size_t(w) * 3,
                        rgb.data() + (size_t(y) * size_t(width) + size_t(left)) * 3);
    }
}

std::vector<unsigned char> grabWindow(Display* display, Window window, int width, int height)
{
    // The server keeps no pixels of a window's parts off the screen.
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    if (width > screenWidth || height > screenHeight)
        throw HostError("the editor window (" + std::to_string(width) + "x" + std::to_string(height) +
                        ") is larger than the X screen (" + std::to_string(screenWidth) + "x" +
                        std::to_string(screenHeight) + "): use a larger screen");
    std::vector<unsigned char> rgb = readPixels(display, window, 0, 0, width, height);
    if (rgb.empty())
        throw HostError("cannot read the editor window's pixels from the X server");
    overlayEditorWindows(display, window, width, height, rgb);
    return rgb;
}

struct KeyChord
{
    std::vector<KeySym> modifiers;
    KeySym key = NoSymbol;
};

// A key as X names it ("Escape", "Return", "a", "F5"), or in lower case
// ("escape", "return", "backspace"), or by a usual short name ("esc", "enter").
KeySym keysymOfName(const std::string& name)
{
    if (name.empty())
        return NoSymbol;
    if (const KeySym exact = XStringToKeysym(name.c_str()); exact != NoSymbol)
        return exact;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const std::pair<const char*, KeySym> kNames[] = {
        {"escape", XK_Escape}, {"esc", XK_Escape},   {"return", XK_Return},
        {"enter", XK_Return},  {"tab", XK_Tab},      {"backspace", XK_BackSpace},
        {"delete", XK_Delete}, {"space", XK_space},  {"home", XK_Home},
        {"end", XK_End},       {"pageup", XK_Prior}, {"pagedown", XK_Next},
        {"left", XK_Left},     {"right", XK_Right},  {"up", XK_Up},
        {"down", XK_Down},
    };
    for (const auto& [known, symbol] : kNames)
        if (lower == known)
            return symbol;
    return NoSymbol;
}

// "ctrl+shift+z": modifiers first, the key last, named as X names key symbols
// ("Escape", "plus", "a"); false for anything else.
bool parseKeyChord(const std::string& text, KeyChord& chord)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        // A lone "+" at the end is the key itself.
        const size_t plus = text.find('+', start);
        if (plus == std::string::npos || plus + 1 == text.size())
        {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); ++i)
    {
        if (parts[i] == "ctrl")
            chord.modifiers.push_back(XK_Control_L);
        else if (parts[i] == "shift")
            chord.modifiers.push_back(XK_Shift_L);
        else if (parts[i] == "alt")
            chord.modifiers.push_back(XK_Alt_L);
        else
            return false;
    }
    chord.key = keysymOfName(parts.back());
    return chord.key != NoSymbol;
}

// The toolkit's tooltip windows are titled "tooltip".
bool isTooltipWindow(Display* display, Window window)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr)
        return false;
    const bool tooltip = std::string(name) == "tooltip";
    XFree(name);
    return tooltip;
}

std::vector<Window> shownPopups(Display* display)
{
    return shownChildren(display, DefaultRootWindow(display), true);
}

// The editor's own top-level windows that a window manager would handle
// (dialogs such as its file chooser), bottom to top, the host's window left out.
std::vector<Window> shownDialogs(Display* display, Window hostWindow)
{
    std::vector<Window> dialogs;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return dialogs;
    for (Window window : shownChildren(display, DefaultRootWindow(display)))
    {
        XWindowAttributes attributes{};
        if (window != hostWindow && XGetWindowAttributes(display, window, &attributes) != 0 &&
            !attributes.override_redirect && windowPid(display, window, pidAtom) == long(getpid()))
            dialogs.push_back(window);
    }
    return dialogs;
}

// The newest of the dialogs that were not shown before; 0 for none.
Window newDialog(Display* display, Window hostWindow, const std::vector<Window>& before)
{
    const std::vector<Window> dialogs = shownDialogs(display, hostWindow);
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (std::find(before.begin(), before.end(), *it) == before.end())
            return *it;
    return 0;
}

// The shown top-level window of the editor's own titled inName (a window the
// plug-in opened beside its editor); 0 for none.
Window namedEditorWindow(Display* display, Window hostWindow, const std::string& inName)
{
    const std::vector<Window> dialogs = shownDialogs(display, hostWindow);
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    {
        // The toolkit writes the title as UTF8_STRING, which XFetchName does
        // not return: the property's bytes are compared as they stand.
        XTextProperty title{};
        const bool same = XGetWMName(display, *it, &title) != 0 && title.value != nullptr && title.format == 8 &&
                          std::string(reinterpret_cast<const char*>(title.value), title.nitems) == inName;
        if (title.value != nullptr)
            XFree(title.value);
        if (same)
            return *it;
    }
    return 0;
}

class FakeInput;

// A popup menu runs a modal loop inside the editor's event handling: the
// host's thread stays in it until the menu is answered, and the script could
// send nothing more. A watcher on an X connection of its own dismisses a menu
// that an input event opened and left open, with a click beside it on the
// window's top-left pixel as a user would, so that a script never hangs.
// A modal dialog (the editor's file chooser) is answered instead: while it
// stays up the watcher plays the script's next input events into it, and
// the host skips them once the editor has returned.
class MenuCloser
{
public:
    // menuShot: where the window is written with the first menu left open,
    // as it shows before the watcher closes it (empty: not written);
    // dialogShot: where the first dialog the script leaves open is written,
    // as it shows before it is cancelled.
    MenuCloser(Display* display, Window window, std::string menuShot = {}, std::string dialogShot = {})
        : mWindow(window), mMenuShot(std::move(menuShot)), mDialogShot(std::move(dialogShot))
    {
        mDisplay.reset(XOpenDisplay(DisplayString(display)));
        if (mDisplay)
        {
            surviveXServerLoss(mDisplay.get(), mLost);
            mThread = std::thread([this] { watch(); });
        }
    }

    ~MenuCloser()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

    // Around one input event: a popup that was not shown before the event
    // and is still up after graceMilliseconds of the host waiting in the
    // event is taken for a menu the event left open. popupsBefore comes from
    // the host's own connection, read before the event was sent.
    // The events after the one sent are those a dialog it opens may get
    // (dialogsBefore: the dialogs shown before it).
    void begin(std::vector<Window> popupsBefore, int graceMilliseconds, std::vector<Window> dialogsBefore = {},
               std::vector<SnapshotEvent> following = {})
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mBefore = std::move(popupsBefore);
            mDialogsBefore = std::move(dialogsBefore);
            mFollowing = std::move(following);
            mPlayed = 0;
            mError.clear();
            mCancelledDialog = false;
            mBusy = true;
            mClosed = false;
            mDue = Clock::now() + std::chrono::milliseconds(graceMilliseconds);
        }
        mWake.notify_all();
    }

    // A choose's item: the watcher waits until a popup menu that popupsBefore
    // does not list is shown, rests the pointer on each via point (a submenu
    // opens on its item) and clicks the item there (root coordinates). The
    // menu's own rules still count from its opening (it takes a release as a
    // choice a quarter of a second after it is made), so the moves keep their
    // delays from the moment it is shown, not from the click that asked for it,
    // which a loaded machine may handle late. choosing() is true until the
    // server has played the click, or no menu came in 10 s.
    void chooseOnceShown(std::vector<Window> popupsBefore, std::vector<std::pair<int, int>> via,
                         std::pair<int, int> item)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mChooseBefore = std::move(popupsBefore);
            mChooseVia = std::move(via);
            mChooseItem = item;
            mChoosing = true;
        }
        mWake.notify_all();
    }
    // Whether the watcher runs (it has a connection of its own).
    bool watching() const { return mThread.joinable(); }
    bool choosing()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mChoosing;
    }

    struct Outcome
    {
        // A menu had to be closed since begin().
        bool closedMenu = false;
        // How many of the following events were played into a dialog.
        size_t played = 0;
        // Why playing into the dialog stopped short.
        std::string error;
        // A dialog the script left open was cancelled.
        bool cancelledDialog = false;
    };
    Outcome end()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mBusy = false;
        mIdle.wait(lock, [this] { return !mDriving; });
        return {mClosed, mPlayed, mError, mCancelledDialog};
    }

private:
    using Clock = std::chrono::steady_clock;

    void watch()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mStop)
        {
            if (mChoosing)
            {
                const std::vector<Window> before = mChooseBefore;
                const std::vector<std::pair<int, int>> via = mChooseVia;
                const std::pair<int, int> item = mChooseItem;
                lock.unlock();
                playChoice(before, via, item);
                lock.lock();
                mChoosing = false;
                // A menu the choice left open is looked for from now on.
                mDue = std::max(mDue, Clock::now() + std::chrono::milliseconds(2000));
                continue;
            }
            if (!mBusy)
            {
                mWake.wait(lock);
                continue;
            }
            if (Clock::now() < mDue)
            {
                mWake.wait_until(lock, mDue);
                continue;
            }
            const std::vector<Window> before = mBefore;
            const std::vector<Window> dialogsBefore = mDialogsBefore;
            mDriving = true;
            lock.unlock();
            // A dialog goes first: a tooltip shown over it is no menu left open.
            const Window dialog = newDialog(mDisplay.get(), mWindow, dialogsBefore);
            if (dialog != 0)
                driveDialog(dialogsBefore);
            bool opened = false;
            // A tooltip that comes up meanwhile is no menu: a click beside it
            // would be a click the script never made (it ends a field's edit).
            if (dialog == 0)
                for (Window popup : shownPopups(mDisplay.get()))
                    opened = opened || (std::find(before.begin(), before.end(), popup) == before.end() &&
                                        !isTooltipWindow(mDisplay.get(), popup));
            if (opened)
            {
                writeMenuShot();
                clickBeside();
            }
            lock.lock();
            mDriving = false;
            mIdle.notify_all();
            if (opened)
                mClosed = true;
            // Looked at again while the host still waits: a menu opened
            // from the first one, or one slow to go.
            mDue = Clock::now() + std::chrono::milliseconds(opened ? 1000 : 100);
        }
    }

    void playChoice(const std::vector<Window>& before, const std::vector<std::pair<int, int>>& via,
                    std::pair<int, int> item)
    {
        Display* display = mDisplay.get();
        const auto newMenu = [&] {
            for (Window popup : shownPopups(display))
                if (std::find(before.begin(), before.end(), popup) == before.end() && !isTooltipWindow(display, popup))
                    return true;
            return false;
        };
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!newMenu())
        {
            if (Clock::now() > deadline || stopping() || mLost.load())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const int screen = DefaultScreen(display);
        for (const auto& [x, y] : via)
        {
            XTestFakeMotionEvent(display, screen, x, y, 600);
            XTestFakeMotionEvent(display, screen, x + 1, y, 100);
        }
        XTestFakeMotionEvent(display, screen, item.first, item.second, 600);
        XTestFakeMotionEvent(display, screen, item.first + 1, item.second, 100);
        XTestFakeButtonEvent(display, 1, True, 100);
        XTestFakeButtonEvent(display, 1, False, 60);
        // Returns once the server has played them all.
        XSync(display, False);
    }

    bool stopping()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStop;
    }

    // Plays the following events into the dialogs the event opened, one by
    // one while one of them is up (defined after FakeInput).
    void driveDialog(const std::vector<Window>& dialogsBefore);
    static void playIntoDialog(FakeInput& input, const SnapshotEvent& event, Display* display, Window dialog);

    // Once, with the menu still up: the editor's window with the menus over it.
    void writeMenuShot() { writeShotOnce(mMenuShot, mMenuShotWritten, mWindow, "--menu-out"); }

    // Once, before the dialog is cancelled: the dialog as the user sees it.
    void writeDialogShot(Window dialog) { writeShotOnce(mDialogShot, mDialogShotWritten, dialog, "--dialog-out"); }

    void writeShotOnce(const std::string& path, bool& written, Window window, const char* option)
    {
        if (path.empty() || written)
            return;
        written = true;
        XWindowAttributes attributes{};
        try
        {
            if (XGetWindowAttributes(mDisplay.get(), window, &attributes) == 0)
                throw HostError("cannot read the window's size for the picture");
            writePng(path, attributes.width, attributes.height,
                     grabWindow(mDisplay.get(), window, attributes.width, attributes.height));
        }
        catch (const HostError& error)
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mError = std::string(option) + ": " + error.what();
        }
    }

    void clickBeside()
    {
        Display* display = mDisplay.get();
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, mWindow, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        // A menu that opened on a press (a right click's) while the host still
        // holds the button down takes no click as a dismissal until that
        // button is up: it is let go first, away from the menu's items (let
        // go over one, it would choose it), as the hand lets go.
        Window root = 0, under = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        if (XQueryPointer(display, DefaultRootWindow(display), &root, &under, &rootX, &rootY, &windowX, &windowY,
                          &mask) != 0)
            for (unsigned int button = 1; button <= 5; ++button)
                if ((mask & (Button1Mask << (button - 1))) != 0)
                    XTestFakeButtonEvent(display, button, False, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, 60);
        XTestFakeButtonEvent(display, 1, False, 60);
        XSync(display, False);
    }

    std::atomic<bool> mLost{false};
    std::unique_ptr<Display, DisplayCloser> mDisplay;
    Window mWindow;
    std::string mMenuShot;
    bool mMenuShotWritten = false;
    std::string mDialogShot;
    bool mDialogShotWritten = false;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    bool mStop = false;
    bool mBusy = false;
    bool mClosed = false;
    bool mDriving = false;
    std::vector<Window> mDialogsBefore;
    std::vector<SnapshotEvent> mFollowing;
    size_t mPlayed = 0;
    std::string mError;
    bool mCancelledDialog = false;
    Clock::time_point mDue;
    std::vector<Window> mBefore;
    bool mChoosing = false;
    std::vector<Window> mChooseBefore;
    std::vector<std::pair<int, int>> mChooseVia;
    std::pair<int, int> mChooseItem;
};

// Fakes user input on the X server the editor's toolkit listens to; the run
// loop works between the steps so the editor sees each one as it comes.
class FakeInput
{
public:
    // Without a run loop (a watcher's own connection while the host's
    // thread is held in the editor) the steps only wait.
    FakeInput(Display* display, Window window, RunLoop* loop) : mDisplay(display), mWindow(window), mLoop(loop)
    {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor))
            throw HostError("the X server has no XTEST extension: clicks and keys in --script need it");
        std::tie(mPointerX, mPointerY) = pointer();
        if (mLoop != nullptr)
            waitForEditorWindow();
    }

    // Keys go to this window (a dialog of the editor) instead of the editor.
    void setFocusWindow(Window window) { mFocusWindow = window; }
    // A choose's item is clicked by this watcher once the menu is shown.
    void setChooser(MenuCloser* chooser) { mChooser = chooser; }

    void move(int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
        mPointerX = rootX;
        mPointerY = rootY;
        step();
    }

    // Until the server has played every input faked so far: it queues faked
    // input as a device's and may answer later requests first, so a round
    // trip proves nothing. A one-pixel wiggle of the pointer queued behind
    // the input is seen played back instead, ending where the pointer was.
    void sync()
    {
        const int screenWidth = DisplayWidth(mDisplay, DefaultScreen(mDisplay));
        const int away = mPointerX + 1 < screenWidth ? mPointerX + 1 : mPointerX - 1;
        for (const int x : {away, mPointerX})
        {
            XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), x, mPointerY, CurrentTime);
            XFlush(mDisplay);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (pointer() != std::make_pair(x, mPointerY))
            {
                if (std::chrono::steady_clock::now() > deadline)
                    throw HostError("the X server did not play the script's input within 10 s");
                idle();
            }
        }
    }

    // Button 1 is the left one, 3 the right one.
    // Modifiers ("alt", "ctrl+shift") are held down around the click.
    void click(int x, int y, unsigned button = 1, const std::string& modifiers = {})
    {
        KeyChord chord;
        if (!modifiers.empty() && !parseKeyChord(modifiers + "+a", chord))
            throw HostError("unknown modifiers \"" + modifiers + "\"");
        move(x, y);
        for (KeySym modifier : chord.modifiers)
            fakeKey(modifier, true);
        XTestFakeButtonEvent(mDisplay, button, True, CurrentTime);
        step();
        XTestFakeButtonEvent(mDisplay, button, False, CurrentTime);
        step();
        for (auto it = chord.modifiers.rbegin(); it != chord.modifiers.rend(); ++it)
            fakeKey(*it, false);
    }

    // A press, a few moves on the way and the release at the end, as a hand
    // dragging: widgets that follow the mouse see each step.
    // Modifiers ("shift") are held down around the whole drag.
    void drag(int fromX, int fromY, int toX, int toY, const std::string& modifiers = {})
    {
        KeyChord chord;
        if (!modifiers.empty() && !parseKeyChord(modifiers + "+a", chord))
            throw HostError("unknown modifiers \"" + modifiers + "\"");
        move(fromX, fromY);
        for (KeySym modifier : chord.modifiers)
            fakeKey(modifier, true);
        XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
        step();
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
            move(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
        XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
        step();
        for (auto it = chord.modifiers.rbegin(); it != chord.modifiers.rend(); ++it)
            fakeKey(*it, false);
    }

    // A click that opens a modal popup menu: the editor runs its own loop
    // until the menu is answered and the host cannot send anything meanwhile.
    // So the click on the item is queued with the server's delays before the
    // press is handed over, and the server plays it once the menu is up.
    // Button 3 opens a context menu; its item is clicked with the left button.
    void choose(int x, int y, int itemX, int itemY, const std::vector<std::pair<int, int>>& via = {},
                unsigned button = 1)
    {
        const std::vector<Window> popupsBefore = shownPopups(mDisplay);
        move(x, y);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), itemX, itemY, &rootX, &rootY, &child);
        // Asked before anything is queued: a request waiting for an answer
        // would wait out the delays below as well.
        int cornerX = 0, cornerY = 0;
        XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), 0, 0, &cornerX, &cornerY, &child);
        if (mChooser != nullptr)
        {
            std::vector<std::pair<int, int>> viaRoot;
            for (const auto& [viaX, viaY] : via)
            {
                int atX = 0, atY = 0;
                XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), viaX, viaY, &atX, &atY, &child);
                viaRoot.emplace_back(atX, atY);
            }
            mChooser->chooseOnceShown(popupsBefore, std::move(viaRoot), {rootX, rootY});
            XTestFakeButtonEvent(mDisplay, button, True, CurrentTime);
            XTestFakeButtonEvent(mDisplay, button, False, 60);
            XFlush(mDisplay);
            // The editor opens the menu (its loop may hold this thread until
            // the menu is answered) and the watcher answers it.
            while (mChooser->choosing())
                settle(10);
        }
        else
            queueChoice(button, via, rootX, rootY);
        mPointerX = rootX + 1;
        mPointerY = rootY;
        sync();
        settle(300);
        // An item click that missed (a menu header, a menu placed elsewhere)
        // leaves the menu waiting for ever: a click outside it, on the
        // window's top-left pixel, dismisses it. Only then: a user who chose
        // an item clicks nowhere else, and such a click ends a field's edit
        // (the name field of a dialog the item opened).
        if (menuStillOpen(popupsBefore))
        {
            XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), cornerX, cornerY, CurrentTime);
            XTestFakeButtonEvent(mDisplay, 1, True, 60);
            XTestFakeButtonEvent(mDisplay, 1, False, 60);
            mPointerX = cornerX;
            mPointerY = cornerY;
            XFlush(mDisplay);
        }
        settle(900);
        step();
    }

    // Without a watcher: the whole choice queued with the server's delays
    // from the click on, played once the menu is up if it is up in time.
    void queueChoice(unsigned button, const std::vector<std::pair<int, int>>& via, int rootX, int rootY)
    {
        Window child = 0;
        XTestFakeButtonEvent(mDisplay, button, True, CurrentTime);
        XTestFakeButtonEvent(mDisplay, button, False, 60);
        // A submenu opens when the pointer rests on its item.
        for (const auto& [viaX, viaY] : via)
        {
            int atX = 0, atY = 0;
            XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), viaX, viaY, &atX, &atY, &child);
            XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), atX, atY, 600);
            XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), atX + 1, atY, 100);
        }
        XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, 600);
        XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX + 1, rootY, 100);
        XTestFakeButtonEvent(mDisplay, 1, True, 100);
        XTestFakeButtonEvent(mDisplay, 1, False, 60);
        // Flushed, not synchronised: a round trip would wait out the delays
        // before the editor has seen the press that opens the menu.
        XFlush(mDisplay);
        // The editor works through the input while the server plays it (a
        // round trip now would wait the delays out first); then, once it is
        // all played, the menu has seen its item's release.
        settle(1100 + 700 * int(via.size()));
    }

    bool menuStillOpen(const std::vector<Window>& popupsBefore)
    {
        for (Window popup : shownPopups(mDisplay))
            if (std::find(popupsBefore.begin(), popupsBefore.end(), popup) == popupsBefore.end() &&
                !isTooltipWindow(mDisplay, popup))
                return true;
        return false;
    }

    void key(const std::string& text)
    {
        KeyChord chord;
        if (!parseKeyChord(text, chord))
            throw HostError("unknown key \"" + text + "\"");
        focusEditor();
        for (KeySym modifier : chord.modifiers)
            fakeKey(modifier, true);
        fakeKey(chord.key, true);
        fakeKey(chord.key, false);
        for (auto it = chord.modifiers.rbegin(); it != chord.modifiers.rend(); ++it)
            fakeKey(*it, false);
    }

    // Character by character, each with the key (and Shift) that types it.
    void type(const std::string& text)
    {
        std::vector<char32_t> characters;
        std::string error;
        if (!decodeTypedText(text, characters, error))
            throw HostError("the text \"" + text + "\" " + error);
        focusEditor();
        const KeyCode shift = mTyper.shiftCode();
        for (char32_t character : characters)
        {
            const KeyboardTyper::Stroke stroke = mTyper.strokeFor(keysymOfCharacter(character));
            if (stroke.shift)
                fakeCode(shift, true);
            fakeCode(stroke.code, true);
            fakeCode(stroke.code, false);
            if (stroke.shift)
                fakeCode(shift, false);
        }
    }

private:
    // The editor embeds its own window asynchronously: input sent before it is
    // shown would land on the host's empty window (as on a slow machine).
    void waitForEditorWindow()
    {
        for (int waited = 0; waited < 5000; waited += 20)
        {
            if (editorWindowShown())
            {
                settle(50);
                return;
            }
            XSync(mDisplay, False);
            settle(20);
        }
    }

    bool editorWindowShown() const { return !shownChildren(mDisplay, mWindow).empty(); }

    void step()
    {
        XSync(mDisplay, False);
        settle(40);
    }

    void settle(int milliseconds)
    {
        if (mLoop != nullptr)
            mLoop->settle(milliseconds);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    void idle()
    {
        if (mLoop != nullptr)
            mLoop->idle(1);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void fakeKey(KeySym symbol, bool down)
    {
        const KeyCode code = XKeysymToKeycode(mDisplay, symbol);
        if (code == 0)
            throw HostError(std::string("the X server's keyboard has no key for \"") + XKeysymToString(symbol) + "\"");
        fakeCode(code, down);
    }

    void fakeCode(KeyCode code, bool down)
    {
        XTestFakeKeyEvent(mDisplay, code, down ? True : False, CurrentTime);
        step();
    }

    // Keys go to the focused window: the editor's own window inside ours,
    // as when a user has clicked into it. A window of the editor that took
    // the focus itself (a file dialog the user clicked into) keeps it.
    void focusEditor()
    {
        if (mFocusWindow != 0)
        {
            if (!hasFocus(mFocusWindow))
                XSetInputFocus(mDisplay, mFocusWindow, RevertToParent, CurrentTime);
            step();
            return;
        }
        if (editorHasFocus())
            return;
        const std::vector<Window> children = shownChildren(mDisplay, mWindow);
        XSetInputFocus(mDisplay, children.empty() ? mWindow : children.back(), RevertToParent, CurrentTime);
        step();
    }

    // The focus is in the window or one of its children.
    bool hasFocus(Window window) const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        const Window root = DefaultRootWindow(mDisplay);
        while (focus != None && focus != PointerRoot && focus != root && focus != window)
        {
            Window top = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(mDisplay, focus, &top, &parent, &children, &count))
                return false;
            if (children != nullptr)
                XFree(children);
            focus = parent;
        }
        return focus == window;
    }

    bool editorHasFocus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        if (focus == None || focus == PointerRoot)
            return false;
        const Window root = DefaultRootWindow(mDisplay);
        // Up to the window's top level: ours, or one this process shows.
        for (Window window = focus; window != 0 && window != root;)
        {
            if (window == mWindow)
                return true;
            Window top = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(mDisplay, window, &top, &parent, &children, &count))
                return false;
            if (children != nullptr)
                XFree(children);
            if (parent == root)
            {
                const Atom pidAtom = XInternAtom(mDisplay, "_NET_WM_PID", True);
                XWindowAttributes attributes{};
                return pidAtom != None && XGetWindowAttributes(mDisplay, window, &attributes) != 0 &&
                       attributes.map_state == IsViewable && windowPid(mDisplay, window, pidAtom) == long(getpid());
            }
            window = parent;
        }
        return false;
    }

    // Where the server has the pointer, in root pixels.
    std::pair<int, int> pointer() const
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned mask = 0;
        XQueryPointer(mDisplay, DefaultRootWindow(mDisplay), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
        return {rootX, rootY};
    }

    Display* mDisplay;
    Window mWindow;
    RunLoop* mLoop;
    Window mFocusWindow = 0;
    MenuCloser* mChooser = nullptr;
    KeyboardTyper mTyper{mDisplay};
    // Where the last faked motion put the pointer, in root pixels.
    int mPointerX = 0;
    int mPointerY = 0;
};

// A box of the window's pixels shows a colour: the count of its pixels
// within 8 of it in each channel (the editor's fills are flat; a text's
// strokes have its colour at their core).
int countColour(const std::vector<unsigned char>& rgb, int width, int height, const SnapshotEvent& event)
{
    int count = 0;
    const int right = std::min(width, event.x + event.toX);
    const int bottom = std::min(height, event.y + event.toY);
    const int wanted[3] = {int(event.value) >> 16 & 0xFF, int(event.value) >> 8 & 0xFF, int(event.value) & 0xFF};
    for (int y = std::max(0, event.y); y < bottom; ++y)
        for (int x = std::max(0, event.x); x < right; ++x)
        {
            const unsigned char* pixel = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            if (std::abs(pixel[0] - wanted[0]) <= 8 && std::abs(pixel[1] - wanted[1]) <= 8 &&
                std::abs(pixel[2] - wanted[2]) <= 8)
                ++count;
        }
    return count;
}

// The input a watcher can play into a dialog the editor holds open.
bool playsIntoDialog(SnapshotEvent::Kind kind)
{
    switch (kind)
    {
        case SnapshotEvent::kClick:
        case SnapshotEvent::kMove:
        case SnapshotEvent::kDrag:
        case SnapshotEvent::kKey:
        case SnapshotEvent::kType:
        case SnapshotEvent::kWait:
        case SnapshotEvent::kSync:
        case SnapshotEvent::kAwait:
            return true;
        default:
            return false;
    }
}

void MenuCloser::driveDialog(const std::vector<Window>& dialogsBefore)
{
    Display* display = mDisplay.get();
    FakeInput input(display, mWindow, nullptr);
    while (true)
    {
        SnapshotEvent event;
        bool more = false;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (!mBusy || mStop)
                return;
            more = mPlayed < mFollowing.size();
            if (more)
                event = mFollowing[mPlayed];
        }
        const Window dialog = newDialog(display, mWindow, dialogsBefore);
        if (dialog == 0)
            return;
        if (!more || !playsIntoDialog(event.kind))
        {
            // The script has nothing more for the dialog: it is cancelled
            // with Escape, as a user leaving it does, so that the script ends.
            writeDialogShot(dialog);
            input.setFocusWindow(dialog);
            for (int tries = 0; tries < 3 && newDialog(display, mWindow, dialogsBefore) != 0; ++tries)
            {
                // A text field of the dialog keeps Escape for itself: Tab
                // takes the focus on to a button first.
                if (tries > 0)
                    input.key("Tab");
                input.key("Escape");
                for (int waited = 0; waited < 500 && newDialog(display, mWindow, dialogsBefore) != 0; waited += 20)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::lock_guard<std::mutex> lock(mMutex);
            mCancelledDialog = true;
            return;
        }
        input.setFocusWindow(dialog);
        try
        {
            playIntoDialog(input, event, display, dialog);
        }
        catch (const std::exception& error)
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mError = "\"" + event.text + "\" in the dialog: " + error.what();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            ++mPlayed;
        }
        // An answer (Return, a click on a button) closes the dialog: the
        // events after it are the editor's again, not a dialog's going away.
        for (int waited = 0; waited < 500 && newDialog(display, mWindow, dialogsBefore) != 0; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The dialog's own pixels (the box in the dialog's, as --dialog-out pictures
// it) until they show what the event waits for: a dialog fills its lists on
// threads of its own, which no handled input tells the script about. The
// editor's loop runs the dialog meanwhile.
void awaitInDialog(FakeInput& input, const SnapshotEvent& event, Display* display, Window dialog)
{
    constexpr int kShown = 4;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    input.sync();
    while (true)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, dialog, &attributes) == 0)
            throw HostError("cannot read the dialog for script event \"" + event.text + "\"");
        const std::vector<unsigned char> rgb = grabWindow(display, dialog, attributes.width, attributes.height);
        const int count = countColour(rgb, attributes.width, attributes.height, event);
        if (event.target == "no" ? count == 0 : count >= kShown)
            return;
        if (std::chrono::steady_clock::now() > end)
            throw HostError("the dialog did not show it within 30 s (" + std::to_string(count) +
                            " pixels of the colour)");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void MenuCloser::playIntoDialog(FakeInput& input, const SnapshotEvent& event, Display* display, Window dialog)
{
    if (event.kind == SnapshotEvent::kWait)
        std::this_thread::sleep_for(std::chrono::milliseconds(int(event.value)));
    else if (event.kind == SnapshotEvent::kAwait)
        awaitInDialog(input, event, display, dialog);
    else if (event.kind == SnapshotEvent::kSync)
    {
        // The editor's loop is the dialog's: played input is handled by it.
        input.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    else if (event.kind == SnapshotEvent::kClick)
        input.click(event.x, event.y, event.value > 0 ? 3 : 1, event.target);
    else if (event.kind == SnapshotEvent::kDrag)
        input.drag(event.x, event.y, event.toX, event.toY, event.target);
    else if (event.kind == SnapshotEvent::kMove)
        input.move(event.x, event.y);
    else if (event.kind == SnapshotEvent::kType)
        input.type(event.target);
    else
        input.key(event.target);
}

// Work the editor has already been handed (posted messages, readable
// descriptors) is done: the loop has been quiet for a few milliseconds.
void drainEditorWork(RunLoop& loop)
{
    for (int round = 0, quiet = 0; round < 1000 && quiet < 3; ++round)
        quiet = loop.idle(1) > 0 ? 0 : quiet + 1;
}

bool waitForCurrentFrame(IPlugView& view, RunLoop& loop);

// Until the editor has handled every input sent so far and painted a frame
// after it: once the server has played the input, the events wait readable
// on the editor's connection, and the editor's handling of them (and of the
// messages it posts itself) runs in this host's loop.
void syncWithEditor(FakeInput* input, IPlugView& view, RunLoop& loop)
{
    if (input != nullptr)
        input->sync();
    drainEditorWork(loop);
    waitForCurrentFrame(view, loop);
}

// The live audio the script's notes play through, made by its first note or
// play and kept until the window has been written.
struct ScriptAudio
{
    double sampleRate = 48000;
    std::unique_ptr<LiveAudio> live;
    LiveAudio& start(PluginInstance& instance)
    {
        if (!live)
        {
            // A host that set processing up before the editor opened plays live now.
            instance.stop();
            live = std::make_unique<LiveAudio>(instance, sampleRate, 512);
        }
        return *live;
    }
};

void playEvents(PluginInstance& instance, IPlugView& view, const std::vector<SnapshotEvent>& events, Display* display,
                Window window, std::ostream& out, ScriptAudio& audio, const std::string& menuShot,
                const std::string& dialogShot)
{
    EditorInputPlayer input(&view, display, window, instance.runLoop(), out);
    input.setMenuShot(menuShot);
    input.setDialogShot(dialogShot);
    for (size_t index = 0; index < events.size(); ++index)
    {
        const SnapshotEvent& event = events[index];
        if (const size_t played = input.playFrom(events, index); played > 0)
        {
            index += played - 1;
            continue;
        }
        if (event.kind == SnapshotEvent::kNote)
        {
            audio.start(instance).noteOn(event.x, event.y);
            continue;
        }
        if (event.kind == SnapshotEvent::kRelease)
        {
            LiveAudio& live = audio.start(instance);
            if (event.x < 0)
                live.allNotesOff();
            else
                live.noteOff(event.x);
            continue;
        }
        if (event.kind == SnapshotEvent::kPlay)
        {
            audio.start(instance);
            continue;
        }
        if (event.kind == SnapshotEvent::kAwaitLoaded)
        {
            // A load the input asked for is posted once the editor has
            // handled it; the loaded values are the editor's once it has
            // caught up with what the load posted back.
            input.sync();
            instance.waitUntilApplied("the preset load before script event \"" + event.text + "\"");
            input.sync();
            continue;
        }
        if (event.kind == SnapshotEvent::kCc)
        {
            Vst::ParamID id = 0;
            if (!instance.midiControllerParameter(int16(event.value), int16(event.x), id))
                throw HostError("The plug-in maps no parameter to MIDI controller " + std::to_string(event.x) +
                                " in script event \"" + event.text + "\"");
            const double normalized = double(event.y) / 127.0;
            instance.setControllerParameter(id, normalized);
            instance.handler().queueForProcessor(id, normalized);
            continue;
        }
        Vst::ParamID id = 0;
        if (!instance.findParameter(event.target, id))
            throw HostError("The plug-in has no parameter \"" + event.target + "\"");
        if (event.kind == SnapshotEvent::kParam)
        {
            // As a host automating: the controller now, the processor with its next block.
            instance.setControllerParameter(id, event.value);
            instance.handler().queueForProcessor(id, event.value);
        }
        else
        {
            char value[32];
            std::snprintf(value, sizeof value, "%.6f", instance.controller()->getParamNormalized(id));
            out << "read " << event.target << "=" << value << "\n";
        }
    }
}

// An editor that draws through OpenGL presents its frames on its own thread:
// the window is read only once a frame begun after the script's last event
// has been presented, that is once the frame after it has begun. An editor
// drawing in software is current once its events have been handled.
// Returns whether the editor draws through OpenGL.
bool waitForCurrentFrame(IPlugView& view, RunLoop& loop)
{
    IEditorFrames* frames = nullptr;
    if (view.queryInterface(IEditorFrames::iid, reinterpret_cast<void**>(&frames)) != kResultOk || frames == nullptr)
        return false;
    IPtr<IEditorFrames> owner = owned(frames);
    // The frames asked for below must show the work already handed over.
    drainEditorWork(loop);
    uint64 begun = 0;
    if (frames->getFramesBegun(&begun) != kResultOk)
        return false;
    constexpr auto kLimit = std::chrono::seconds(30);
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    for (const uint64 target : {begun + 1, begun + 2})
    {
        if (frames->requestFrame() != kResultOk)
            return false;
        uint64 now = 0;
        while (frames->getFramesBegun(&now) == kResultOk && now < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
                throw HostError("The editor presented no OpenGL frame within 30 s");
            loop.idle(5);
        }
    }
    return true;
}

// Each parameter's value in the controller and in the processor, one line per
// parameter: "ID<TAB>TITLE<TAB>CONTROLLER<TAB>PROCESSOR". The processor's side
// is what it saves: its state restored into a second instance and read there,
// since a host has no other way to ask a processor for a value.
std::string describeParamsAfter(PluginModule& module, PluginInstance& instance, const std::string& hostName)
{
    const std::vector<char> state = instance.getState();
    PluginInstance probe(module, hostName);
    probe.setState(state);
    probe.runLoop().settle(0);
    std::string text;
    for (const ParameterDescription& p : instance.parameters())
    {
        char line[64];
        std::snprintf(line, sizeof line, "\t%.6f\t%.6f\n", instance.controller()->getParamNormalized(p.id),
                      probe.controller()->getParamNormalized(p.id));
        text += std::to_string(p.id) + "\t" + p.title + line;
    }
    return text;
}

void writeText(const std::string& path, const std::string& text)
{
    writeWholeFile(path, std::vector<char>(text.begin(), text.end()));
}

// The modifier flag a host sets on a key event for the Control key.
constexpr int16 kHostControlKey = 1 << 3;

std::string sizeText(const ViewRect& size)
{
    return std::to_string(size.getWidth()) + "x" + std::to_string(size.getHeight());
}

bool sameSize(const ViewRect& a, const ViewRect& b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
}

long sizeArea(const ViewRect& size)
{
    return long(size.getWidth()) * long(size.getHeight());
}

ViewRect editorSize(IPlugView& view)
{
    ViewRect size;
    if (view.getSize(&size) != kResultOk || size.getWidth() <= 0 || size.getHeight() <= 0)
        throw HostError("The plug-in's editor reports no size");
    return size;
}

// One press of the editor's zoom in (Ctrl+"+") or out (Ctrl+"-") key, passed
// on as a host passes a key its window did not get. Returns the size the
// press took the editor to, or none when it left the size as it was (the end
// of the editor's zoom steps). The editor asks the frame for its new size
// while it handles the key, so the size is read as the key returns, before
// the loop runs the editor's other work: once after it opens, the editor fits
// its height to the screen on its first size poll, which on a loaded machine
// can land after a press. Read after that, a zoom to 200 % on a short screen
// would come back cut and pass for a step the zoom does not offer.
std::optional<ViewRect> pressZoomKey(IPlugView& view, RunLoop& loop, bool zoomIn)
{
    const ViewRect before = editorSize(view);
    view.onKeyDown(zoomIn ? '+' : '-', 0, kHostControlKey);
    const ViewRect taken = editorSize(view);
    // The work the key handed over (layouts, repaints) done before the next one.
    drainEditorWork(loop);
    if (sameSize(taken, before))
        return std::nullopt;
    return taken;
}

// Sizes the host's window to the editor's size where the editor's requests
// left it elsewhere, as a host that reads getSize after a change does.
void fitWindowToEditor(Display* display, Window window, IPlugView& view)
{
    const ViewRect size = editorSize(view);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width == size.getWidth() &&
        attributes.height == size.getHeight())
        return;
    XResizeWindow(display, window, unsigned(size.getWidth()), unsigned(size.getHeight()));
    XSync(display, False);
    ViewRect given = size;
    view.onSize(&given);
}

// Presses one of the editor's zoom keys until its size stops changing, or
// until `far` says the size reached is far enough, and returns the sizes it
// went through, the one it started at first. A bound on the presses, should
// an editor never stop changing size.
std::vector<ViewRect> pressZoomKeyUntilSteady(IPlugView& view, RunLoop& loop, bool zoomIn,
                                              const std::function<bool(const ViewRect&)>& far = {})
{
    constexpr int kMaxSteps = 64;
    std::vector<ViewRect> passed{editorSize(view)};
    for (int step = 0; step < kMaxSteps && !(far && far(passed.back())); ++step)
    {
        const std::optional<ViewRect> next = pressZoomKey(view, loop, zoomIn);
        if (!next)
            break;
        passed.push_back(*next);
    }
    return passed;
}

} // namespace

void zoomEditorTo(IPlugView& view, RunLoop& loop, const ViewRect& wanted, int percent)
{
    const bool zoomIn = sizeArea(wanted) > sizeArea(editorSize(view));
    // Towards the asked size, stopping on it or on the first size past it.
    const ViewRect reached = pressZoomKeyUntilSteady(view, loop, zoomIn, [&](const ViewRect& size) {
                                 return sameSize(size, wanted) || (zoomIn ? sizeArea(size) > sizeArea(wanted)
                                                                          : sizeArea(size) < sizeArea(wanted));
                             }).back();
    if (sameSize(reached, wanted))
        return;
    // The editor's sizes, smallest first: all the way out, then all the way in.
    pressZoomKeyUntilSteady(view, loop, false);
    const std::vector<ViewRect> offered = pressZoomKeyUntilSteady(view, loop, true);
    const auto distance = [&](const ViewRect& size) { return std::labs(sizeArea(size) - sizeArea(wanted)); };
    const ViewRect nearest =
        *std::min_element(offered.begin(), offered.end(),
                          [&](const ViewRect& a, const ViewRect& b) { return distance(a) < distance(b); });
    std::string sizes;
    for (const ViewRect& size : offered)
        sizes += (sizes.empty() ? "" : ", ") + sizeText(size);
    // Not a mistake of the command line's form: the plug-in's own sizes decide.
    throw HostError("The editor's zoom does not reach " + std::to_string(percent) + "% of its opening size (" +
                    sizeText(wanted) + "): it offers " + sizes + " (nearest " + sizeText(nearest) + ")");
}

struct EditorInputPlayer::Impl
{
    IPlugView* view;
    Display* display;
    Window window;
    RunLoop& loop;
    std::ostream& out;
    std::unique_ptr<FakeInput> input;
    std::unique_ptr<MenuCloser> menus;
    std::string menuShot;
    std::string dialogShot;
};

EditorInputPlayer::EditorInputPlayer(IPlugView* view, _XDisplay* display, unsigned long window, RunLoop& loop,
                                     std::ostream& out)
    : mImpl(new Impl{view, display, window, loop, out, nullptr, nullptr, {}, {}})
{
}

void EditorInputPlayer::setMenuShot(const std::string& path)
{
    mImpl->menuShot = path;
}

void EditorInputPlayer::setDialogShot(const std::string& path)
{
    mImpl->dialogShot = path;
}

void EditorInputPlayer::await(const SnapshotEvent& event)
{
    Impl& impl = *mImpl;
    // What the editor shows once it has caught up, the run loop (and the live
    // audio) working in between, until it is what the event waits for. A
    // few pixels of the colour, not one stray pixel of a smoothed edge.
    constexpr int kShown = 4;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The input before it handled once; then no more pointer marks, which
    // would move the pointer under a hover the event may be waiting for.
    sync();
    while (true)
    {
        drainEditorWork(impl.loop);
        if (impl.view != nullptr)
            waitForCurrentFrame(*impl.view, impl.loop);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(impl.display, impl.window, &attributes) == 0)
            throw HostError("cannot read the editor window for script event \"" + event.text + "\"");
        const std::vector<unsigned char> rgb =
            grabWindow(impl.display, impl.window, attributes.width, attributes.height);
        const int count = countColour(rgb, attributes.width, attributes.height, event);
        if (event.target == "no" ? count == 0 : count >= kShown)
            return;
        if (std::chrono::steady_clock::now() > end)
            throw HostError("script event \"" + event.text + "\": the editor did not show it within 30 s (" +
                            std::to_string(count) + " pixels of the colour)");
        impl.loop.settle(10);
    }
}

void EditorInputPlayer::sync()
{
    Impl& impl = *mImpl;
    if (impl.view != nullptr)
        return syncWithEditor(impl.input.get(), *impl.view, impl.loop);
    if (impl.input)
        impl.input->sync();
    drainEditorWork(impl.loop);
}

EditorInputPlayer::~EditorInputPlayer() = default;

bool EditorInputPlayer::play(const SnapshotEvent& event)
{
    return playFrom({event}, 0) > 0;
}

size_t EditorInputPlayer::playFrom(const std::vector<SnapshotEvent>& events, size_t index)
{
    Impl& impl = *mImpl;
    const SnapshotEvent& event = events.at(index);
    switch (event.kind)
    {
        case SnapshotEvent::kWait:
            impl.loop.settle(int(event.value));
            return 1;
        case SnapshotEvent::kSync:
            sync();
            return 1;
        case SnapshotEvent::kAwait:
            await(event);
            return 1;
        case SnapshotEvent::kClick:
        case SnapshotEvent::kMove:
        case SnapshotEvent::kDrag:
        case SnapshotEvent::kChoose:
        case SnapshotEvent::kKey:
        case SnapshotEvent::kType:
            break;
        case SnapshotEvent::kParam:
        case SnapshotEvent::kCc:
        case SnapshotEvent::kRead:
        case SnapshotEvent::kNote:
        case SnapshotEvent::kRelease:
        case SnapshotEvent::kPlay:
        case SnapshotEvent::kAwaitLoaded:
            return 0;
    }
    if (!impl.input)
    {
        impl.input = std::make_unique<FakeInput>(impl.display, impl.window, &impl.loop);
        impl.menus = std::make_unique<MenuCloser>(impl.display, impl.window, impl.menuShot, impl.dialogShot);
        if (impl.menus->watching())
            impl.input->setChooser(impl.menus.get());
        // The editor's window is up, but the toolkit may not have handled its
        // mapping, exposure and pointer entry yet: a first click sent now could
        // land before the editor takes input. It is sent once the editor has caught up.
        sync();
    }
    // A choose closes a missed menu itself about two seconds on.
    // Typing takes its time: a menu is not taken for left open while it goes on.
    const int grace = event.kind == SnapshotEvent::kChoose ? 3000
                      : event.kind == SnapshotEvent::kType ? 1500 + 100 * int(event.target.size())
                                                           : 1500;
    impl.menus->begin(shownPopups(impl.display), grace, shownDialogs(impl.display, impl.window),
                      std::vector<SnapshotEvent>(events.begin() + std::ptrdiff_t(index) + 1, events.end()));
    if (event.kind == SnapshotEvent::kClick)
        impl.input->click(event.x, event.y, event.value > 0 ? 3 : 1, event.target);
    else if (event.kind == SnapshotEvent::kDrag)
        impl.input->drag(event.x, event.y, event.toX, event.toY, event.target);
    else if (event.kind == SnapshotEvent::kChoose)
        impl.input->choose(event.x, event.y, event.toX, event.toY, event.via, event.value > 0 ? 3 : 1);
    else if (event.kind == SnapshotEvent::kMove)
        impl.input->move(event.x, event.y);
    else if (event.kind == SnapshotEvent::kType)
        impl.input->type(event.target);
    else
        impl.input->key(event.target);
    const MenuCloser::Outcome outcome = impl.menus->end();
    if (outcome.closedMenu)
        impl.out << "Closed a popup menu left open by \"" << event.text << "\"\n";
    for (size_t i = 1; i <= outcome.played; ++i)
        impl.out << "Played \"" << events[index + i].text << "\" into the dialog \"" << event.text << "\" opened\n";
    if (outcome.cancelledDialog)
        impl.out << "Cancelled a dialog left open by \"" << event.text << "\" with Escape\n";
    if (!outcome.error.empty())
        throw HostError(outcome.error);
    return 1 + outcome.played;
}

std::vector<SnapshotEvent> parseSnapshotScript(const std::string& text)
{
    std::vector<SnapshotEvent> events;
    std::string item;
    std::istringstream stream(text);
    while (std::getline(stream, item, '\n'))
    {
        std::istringstream parts(item);
        std::string piece;
        while (std::getline(parts, piece, ';'))
        {
            const std::string event = trim(piece);
            if (event.empty() || event[0] == '#')
                continue;
            const size_t space = event.find(' ');
            const std::string verb = event.substr(0, space);
            const std::string argument = space == std::string::npos ? std::string() : trim(event.substr(space));
            SnapshotEvent parsed;
            parsed.text = event;
            if (verb == "wait")
            {
                parsed.kind = SnapshotEvent::kWait;
                parsed.value = parseEventNumber(argument, event);
                if (parsed.value < 0 || parsed.value > 60000)
                    throw HostError("wait must be 0 to 60000 ms in script event \"" + event + "\"");
            }
            else if (verb == "param")
            {
                const size_t equals = argument.rfind('=');
                if (equals == std::string::npos || equals == 0)
                    throw HostError("script event \"" + event + "\" needs NAME=VALUE");
                parsed.kind = SnapshotEvent::kParam;
                parsed.target = trim(argument.substr(0, equals));
                parsed.value = parseEventNumber(trim(argument.substr(equals + 1)), event);
                if (parsed.value < 0 || parsed.value > 1)
                    throw HostError("parameter values are normalised (0 to 1) in script event \"" + event + "\"");
            }
            else if (verb == "click" || verb == "rightclick" || verb == "move")
            {
                parsed.kind = verb == "move" ? SnapshotEvent::kMove : SnapshotEvent::kClick;
                parsed.value = verb == "rightclick" ? 1 : 0;
                // Clicks may hold modifiers: "click alt+X,Y", "click ctrl+shift+X,Y".
                std::string position = argument;
                const size_t plus = position.rfind('+');
                if (verb != "move" && plus != std::string::npos)
                {
                    KeyChord chord;
                    parsed.target = position.substr(0, plus);
                    if (!parseKeyChord(parsed.target + "+a", chord))
                        throw HostError("script event \"" + event + "\" has modifiers other than ctrl, shift and alt");
                    position = position.substr(plus + 1);
                }
                char extra = 0;
                if (std::sscanf(position.c_str(), "%d,%d%c", &parsed.x, &parsed.y, &extra) != 2 || parsed.x < 0 ||
                    parsed.y < 0)
                    throw HostError("script event \"" + event + "\" needs X,Y (window pixels, 0 or more)");
            }
            else if ((verb == "choose" || verb == "rightchoose") &&
                     std::count(argument.begin(), argument.end(), ',') > 2)
            {
                // Through submenus: every point but the first and the last is hovered.
                parsed.kind = SnapshotEvent::kChoose;
                parsed.value = verb == "rightchoose" ? 1 : 0;
                std::istringstream points(argument);
                std::vector<std::pair<int, int>> path;
                for (std::string point; points >> point;)
                {
                    int px = -1, py = -1;
                    char extra = 0;
                    if (std::sscanf(point.c_str(), "%d,%d%c", &px, &py, &extra) != 2 || px < 0 || py < 0)
                        throw HostError("script event \"" + event +
                                        "\" needs X,Y X,Y [X,Y...] (window pixels, 0 or more)");
                    path.emplace_back(px, py);
                }
                std::tie(parsed.x, parsed.y) = path.front();
                std::tie(parsed.toX, parsed.toY) = path.back();
                parsed.via.assign(path.begin() + 1, path.end() - 1);
            }
            else if (verb == "drag" || verb == "choose" || verb == "rightchoose")
            {
                parsed.kind = verb == "drag" ? SnapshotEvent::kDrag : SnapshotEvent::kChoose;
                parsed.value = verb == "rightchoose" ? 1 : 0;
                // A drag may hold modifiers: "drag shift+X,Y X,Y".
                std::string points = argument;
                const size_t plus = points.find('+');
                if (verb == "drag" && plus != std::string::npos && plus < points.find(' '))
                {
                    KeyChord chord;
                    parsed.target = points.substr(0, plus);
                    if (!parseKeyChord(parsed.target + "+a", chord))
                        throw HostError("script event \"" + event + "\" has modifiers other than ctrl, shift and alt");
                    points = points.substr(plus + 1);
                }
                char extra = 0;
                if (std::sscanf(points.c_str(), "%d,%d %d,%d%c", &parsed.x, &parsed.y, &parsed.toX, &parsed.toY,
                                &extra) != 4 ||
                    parsed.x < 0 || parsed.y < 0 || (verb != "drag" && (parsed.toX < 0 || parsed.toY < 0)))
                    throw HostError("script event \"" + event + "\" needs X,Y X,Y (window pixels, 0 or more" +
                                    (verb == "drag" ? "; the end may be outside the window)" : ")"));
            }
            else if (verb == "note")
            {
                // "note 60" or "note 60:100": the pitch, then the velocity (100).
                int pitch = -1, velocity = 100;
                char extra = 0;
                const int read = std::sscanf(argument.c_str(), "%d:%d%c", &pitch, &velocity, &extra);
                if ((read != 1 && read != 2) || (read == 1 && argument.find(':') != std::string::npos) || pitch < 0 ||
                    pitch > 127 || velocity < 1 || velocity > 127)
                    throw HostError("script event \"" + event +
                                    "\" needs PITCH[:VELOCITY] (pitch 0 to 127, velocity 1 to 127)");
                parsed.kind = SnapshotEvent::kNote;
                parsed.x = pitch;
                parsed.y = velocity;
            }
            else if (verb == "cc")
            {
                // "cc 20:127" or "cc 20:127:2": controller, value, channel (1 to 16, default 1).
                int controller = -1, value = -1, channel = 1;
                char extra = 0;
                const int read = std::sscanf(argument.c_str(), "%d:%d:%d%c", &controller, &value, &channel, &extra);
                if ((read != 2 && read != 3) || controller < 0 || controller > 127 || value < 0 || value > 127 ||
                    channel < 1 || channel > 16)
                    throw HostError("script event \"" + event +
                                    "\" needs CONTROLLER:VALUE[:CHANNEL] (controller and value 0 to 127, channel 1 "
                                    "to 16)");
                parsed.kind = SnapshotEvent::kCc;
                parsed.x = controller;
                parsed.y = value;
                parsed.value = channel - 1;
            }
            else if (verb == "release")
            {
                int pitch = -1;
                char extra = 0;
                if (argument == "all")
                    pitch = -1;
                else if (std::sscanf(argument.c_str(), "%d%c", &pitch, &extra) != 1 || pitch < 0 || pitch > 127)
                    throw HostError("script event \"" + event + "\" needs a PITCH (0 to 127) or all");
                parsed.kind = SnapshotEvent::kRelease;
                parsed.x = pitch;
            }
            else if (verb == "play")
            {
                if (!argument.empty())
                    throw HostError("script event \"" + event + "\" takes no argument");
                parsed.kind = SnapshotEvent::kPlay;
            }
            else if (verb == "key")
            {
                KeyChord chord;
                if (!parseKeyChord(argument, chord))
                    throw HostError("script event \"" + event +
                                    "\" needs a key such as Escape, a or ctrl+shift+z (ctrl, shift, alt)");
                parsed.kind = SnapshotEvent::kKey;
                parsed.target = argument;
            }
            else if (verb == "type")
            {
                // What follows "type " as written, inner spaces included.
                std::vector<char32_t> characters;
                std::string error;
                if (!decodeTypedText(argument, characters, error))
                    throw HostError("script event \"" + event + "\" " + error);
                parsed.kind = SnapshotEvent::kType;
                parsed.target = argument;
            }
            else if (verb == "await" && trim(argument) == "loaded")
                parsed.kind = SnapshotEvent::kAwaitLoaded;
            else if (verb == "await")
            {
                // "await X,Y,W,H #RRGGBB" or "await X,Y,W,H no #RRGGBB".
                char hash = 0, extra = 0;
                unsigned colour = 0;
                int consumed = 0;
                if (std::sscanf(argument.c_str(), "%d,%d,%d,%d %n", &parsed.x, &parsed.y, &parsed.toX, &parsed.toY,
                                &consumed) != 4 ||
                    parsed.toX <= 0 || parsed.toY <= 0)
                    throw HostError("script event \"" + event + "\" needs X,Y,W,H [no] #RRGGBB");
                std::string rest = trim(argument.substr(size_t(consumed)));
                if (rest.rfind("no ", 0) == 0)
                {
                    parsed.target = "no";
                    rest = trim(rest.substr(3));
                }
                if (rest.size() != 7 || std::sscanf(rest.c_str(), "%c%6x%c", &hash, &colour, &extra) != 2 ||
                    hash != '#' || rest.find_first_not_of("#0123456789abcdefABCDEF") != std::string::npos)
                    throw HostError("script event \"" + event + "\" needs a colour #RRGGBB");
                parsed.kind = SnapshotEvent::kAwait;
                parsed.value = colour;
            }
            else if (verb == "sync")
            {
                if (!argument.empty())
                    throw HostError("script event \"" + event + "\" takes no argument");
                parsed.kind = SnapshotEvent::kSync;
            }
            else if (verb == "read")
            {
                if (argument.empty())
                    throw HostError("script event \"" + event + "\" needs a parameter NAME");
                parsed.kind = SnapshotEvent::kRead;
                parsed.target = argument;
            }
            else
                throw HostError(
                    "unknown script event \"" + event +
                    "\" (param NAME=VALUE, wait MS, click [MODS+]X,Y, rightclick [MODS+]X,Y, move X,Y, drag X,Y X,Y, "
                    "choose X,Y X,Y, rightchoose X,Y X,Y, key KEY, type TEXT, sync, read NAME, note PITCH[:VELOCITY], "
                    "cc CONTROLLER:VALUE[:CHANNEL], release PITCH|all, play or await X,Y,W,H [no] #RRGGBB)");
            events.push_back(parsed);
        }
    }
    return events;
}

int snapshot(const std::string& plugin, const std::vector<std::string>& args, std::ostream& out)
{
    std::string outPath;
    std::string script;
    int width = 0;
    int height = 0;
    int percent = 0;
    double rate = 0;
    int cycles = 1;
    int settle = 500;
    int windowX = 0, windowY = 0;
    std::string hostName = "KYV Host";
    std::string editsPath, paramsAfterPath, renderAfterPath, stateIn, stateOut, windowName, menuOutPath, dialogOutPath;
    RenderOptions renderAfter;
    renderAfter.seconds = 1;
    for (size_t i = 0; i < args.size(); i += 2)
    {
        if (i + 1 >= args.size())
            throw HostError("option " + args[i] + " needs a value");
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--out")
            outPath = value;
        else if (option == "--size")
        {
            if (std::sscanf(value.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
                width > 8192 || height > 8192)
                throw HostError("--size expects WxH (1 to 8192 each), got " + value);
        }
        else if (option == "--window-at")
        {
            char extra = 0;
            if (std::sscanf(value.c_str(), "%d,%d%c", &windowX, &windowY, &extra) != 2 || windowX < 0 || windowY < 0 ||
                windowX > 8192 || windowY > 8192)
                throw HostError("--window-at expects X,Y (0 to 8192 each), got " + value);
        }
        else if (option == "--menu-out")
            menuOutPath = value;
        else if (option == "--dialog-out")
            dialogOutPath = value;
        else if (option == "--window")
        {
            if (value.empty() || value.size() > 200)
                throw HostError("--window expects a window title of 1 to 200 characters");
            windowName = value;
        }
        else if (option == "--resolution")
        {
            char sign = 0;
            if (std::sscanf(value.c_str(), "%d%c", &percent, &sign) != 2 || sign != '%' || percent < 10 ||
                percent > 800)
                throw HostError("--resolution expects a percentage such as 200% (10% to 800%), got " + value);
        }
        else if (option == "--rate")
        {
            rate = parseEventNumber(value, "--rate " + value);
            if (rate < 1000 || rate > 768000)
                throw HostError("--rate expects 1000 to 768000 Hz, got " + value);
        }
        else if (option == "--script")
        {
            if (!value.empty() && value[0] == '@')
            {
                const std::vector<char> bytes = readWholeFile(value.substr(1), "script");
                script.assign(bytes.begin(), bytes.end());
            }
            else
                script = value;
        }
        else if (option == "--host")
        {
            // Some editor features answer only to a particular host application.
            if (value.empty() || value.size() > 100)
                throw HostError("--host expects a host application name of 1 to 100 characters");
            hostName = value;
        }
        else if (option == "--cycles")
        {
            cycles = int(parseEventNumber(value, "--cycles " + value));
            if (cycles < 1 || cycles > 1000)
                throw HostError("--cycles expects 1 to 1000, got " + value);
        }
        else if (option == "--settle")
        {
            settle = int(parseEventNumber(value, "--settle " + value));
            if (settle < 0 || settle > 60000)
                throw HostError("--settle expects 0 to 60000 ms, got " + value);
        }
        else if (option == "--edits")
            editsPath = value;
        else if (option == "--params-after")
            paramsAfterPath = value;
        else if (option == "--state-in")
            stateIn = value;
        else if (option == "--state-out")
            stateOut = value;
        else if (option == "--render-after")
            renderAfterPath = value;
        else if (option == "--note")
            renderAfter.notes.push_back(parseNote(value));
        else if (option == "--seconds")
        {
            renderAfter.seconds = parseEventNumber(value, "--seconds " + value);
            if (renderAfter.seconds < 0 || renderAfter.seconds > 600)
                throw HostError("--seconds expects 0 to 600, got " + value);
        }
        else
            throw HostError("unknown option " + option);
    }
    if (outPath.empty())
        throw HostError("snapshot needs --out FILE.png");
    if (percent > 0 && width > 0)
        throw HostError("--resolution and --size cannot be combined");
    if (renderAfterPath.empty() && !renderAfter.notes.empty())
        throw HostError("--note needs --render-after FILE.wav");
    const std::vector<SnapshotEvent> events = parseSnapshotScript(script);
    checkCanWrite(outPath);
    // Every output fails before the plug-in loads, not after the script.
    for (const std::string* path : {&editsPath, &paramsAfterPath, &stateOut})
        if (!path->empty())
            checkCanWrite(*path);
    renderAfter.sampleRate = rate > 0 ? rate : 48000;
    std::unique_ptr<WavWriter> wav;
    if (!renderAfterPath.empty())
        wav = std::make_unique<WavWriter>(renderAfterPath, 2, renderAfter.sampleRate);

    XSetErrorHandler(lenientXErrorHandler);
    const char* displayName = std::getenv("DISPLAY");
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        throw HostError(std::string("cannot open the X display \"") + (displayName ? displayName : "") +
                        "\": snapshot needs an X server in $DISPLAY (Xvfb will do)");

    PluginModule module(plugin);
    PluginInstance instance(module, hostName);
    // A project the host reopens: its state arrives before the editor opens.
    if (!stateIn.empty())
        instance.restoreStateFile(stateIn);
    if (rate > 0)
        instance.start(rate, 512);
    instance.runLoop().settle(50);

    ScriptAudio audio;
    audio.sampleRate = renderAfter.sampleRate;
    // A script that plays notes plays them in a host that set processing up
    // before it opened the editor, as hosts do once a project is open; the
    // live audio starts with the script's first note or play.
    if (rate <= 0 && std::any_of(events.begin(), events.end(), [](const SnapshotEvent& e) {
            return e.kind == SnapshotEvent::kNote || e.kind == SnapshotEvent::kRelease ||
                   e.kind == SnapshotEvent::kPlay;
        }))
    {
        instance.start(audio.sampleRate, 512);
        instance.runLoop().settle(50);
    }
    int shotWidth = 0;
    int shotHeight = 0;
    std::vector<unsigned char> pixels;
    bool openGL = false;
    std::string editLog;
    ViewRect zoomed(0, 0, 0, 0);
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        IPtr<IPlugView> view = owned(instance.controller()->createView(Vst::ViewType::kEditor));
        if (!view)
            throw HostError("The plug-in gave no editor view");
        if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
            throw HostError("The plug-in's editor does not embed in X11 windows");
        ViewRect rect;
        if (view->getSize(&rect) != kResultOk || rect.getWidth() <= 0 || rect.getHeight() <= 0)
            throw HostError("The plug-in's editor reports no size");
        if (width > 0)
        {
            ViewRect wanted(0, 0, width, height);
            view->onSize(&wanted);
            rect = wanted;
        }
        else if (percent > 0 && zoomed.getWidth() == 0)
        {
            // The size asked for: the first opening size scaled. An editor
            // opened again may already be at it (it keeps a chosen size).
            zoomed = ViewRect(0, 0, int(std::lround(rect.getWidth() * percent / 100.0)),
                              int(std::lround(rect.getHeight() * percent / 100.0)));
        }
        Display* x = display.get();
        const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), windowX, windowY, unsigned(rect.getWidth()),
                                                  unsigned(rect.getHeight()), 0, BlackPixel(x, DefaultScreen(x)),
                                                  BlackPixel(x, DefaultScreen(x)));
        XStoreName(x, window, "kyv-host editor");
        XMapWindow(x, window);
        XSync(x, False);
        IPtr<EditorFrame> frame = owned(new EditorFrame(x, window, instance.runLoop()));
        view->setFrame(frame);
        if (view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) != kResultOk)
        {
            view->setFrame(nullptr);
            XDestroyWindow(x, window);
            throw HostError("The plug-in's editor refused the X window");
        }
        if (percent > 0)
        {
            // Zoomed as a user zooms: in the open editor, which resizes the
            // window through the frame.
            zoomEditorTo(*view, instance.runLoop(), zoomed, percent);
            fitWindowToEditor(x, window, *view);
            rect = editorSize(*view);
        }
        if (cycle + 1 == cycles)
        {
            // What the editor tells the host while the script plays: edits and restart requests.
            instance.handler().setListener([&out, &editLog](const HandlerCall& call) {
                if (call.kind == HandlerCall::kBeginEdit || call.kind == HandlerCall::kPerformEdit ||
                    call.kind == HandlerCall::kEndEdit || call.kind == HandlerCall::kRestartComponent)
                {
                    out << "host " << call.describe() << "\n";
                    editLog += call.describe() + "\n";
                }
            });
            // Input sent while a loaded machine is still bringing the editor
            // up would be lost: it plays once the editor presents frames.
            const bool input = std::any_of(events.begin(), events.end(), [](const SnapshotEvent& e) {
                return e.kind == SnapshotEvent::kClick || e.kind == SnapshotEvent::kMove ||
                       e.kind == SnapshotEvent::kKey || e.kind == SnapshotEvent::kType ||
                       e.kind == SnapshotEvent::kDrag || e.kind == SnapshotEvent::kChoose;
            });
            if (input)
                waitForCurrentFrame(*view, instance.runLoop());
            playEvents(instance, *view, events, x, window, out, audio, menuOutPath, dialogOutPath);
            instance.handler().setListener(nullptr);
            instance.runLoop().settle(settle);
            openGL = waitForCurrentFrame(*view, instance.runLoop());
            XSync(x, False);
            ViewRect now;
            if (view->getSize(&now) == kResultOk && now.getWidth() > 0 && width == 0)
                rect = now;
            shotWidth = rect.getWidth();
            shotHeight = rect.getHeight();
            if (windowName.empty())
                pixels = grabWindow(x, window, shotWidth, shotHeight);
            else
            {
                // A window the plug-in opened is shot instead of the editor.
                const Window named = namedEditorWindow(x, window, windowName);
                XWindowAttributes attributes{};
                if (named == 0 || XGetWindowAttributes(x, named, &attributes) == 0)
                    throw HostError("the plug-in shows no window titled \"" + windowName + "\" after the script");
                shotWidth = attributes.width;
                shotHeight = attributes.height;
                pixels = grabWindow(x, named, shotWidth, shotHeight);
                // Where the plug-in put it on the screen, as a person sees it.
                int screenX = 0, screenY = 0;
                Window child = 0;
                XTranslateCoordinates(x, named, DefaultRootWindow(x), 0, 0, &screenX, &screenY, &child);
                out << "Window \"" << windowName << "\" " << shotWidth << "x" << shotHeight << " at " << screenX << ","
                    << screenY << "\n";
            }
        }
        else
            instance.runLoop().settle(20);
        view->removed();
        view->setFrame(nullptr);
        view = nullptr;
        instance.runLoop().settle(20);
        XDestroyWindow(x, window);
        XSync(x, False);
    }
    writePng(outPath, shotWidth, shotHeight, pixels);
    if (audio.live)
    {
        out << "Played " << audio.live->blocks() << " live blocks during the script\n";
        audio.live->stop();
    }
    if (rate > 0)
        instance.stop();
    if (!editsPath.empty())
        writeText(editsPath, editLog);
    // The edits the editor made reach the processor with the next block: the
    // phrase plays with them, and without a phrase one short block delivers them.
    if (wav)
    {
        const float* sides[2] = {nullptr, nullptr};
        const RenderSummary summary =
            render(instance, renderAfter, [&](const float* left, const float* right, int32 frames) {
                sides[0] = left;
                sides[1] = right;
                wav->append(sides, size_t(frames));
            });
        wav->finish();
        out << "Rendered " << summary.frames << " frames after the script to " << renderAfterPath << "\n";
    }
    else if (!paramsAfterPath.empty())
    {
        RenderOptions deliver;
        deliver.seconds = 0.01;
        deliver.sampleRate = renderAfter.sampleRate;
        render(instance, deliver, [](const float*, const float*, int32) {});
    }
    if (!paramsAfterPath.empty())
    {
        instance.runLoop().settle(0);
        writeText(paramsAfterPath, describeParamsAfter(module, instance, hostName));
    }
    // The project as a host saves it after the session: what the editor left.
    if (!stateOut.empty())
    {
        instance.runLoop().settle(0);
        const std::vector<char> state = instance.getState();
        writeWholeFile(stateOut, state);
    }
    out << "Editor drawn " << (openGL ? "through OpenGL" : "in software") << "\n";
    out << "Snapshot " << shotWidth << "x" << shotHeight << " to " << outPath << "\n";
    return 0;
}

} // namespace kyvhost

namespace kyvhost
{

// The snapshot's window helpers, for the editor window of the stand-alone session.
void installLenientXErrorHandler()
{
    XSetErrorHandler(lenientXErrorHandler);
}

void surviveXServerLoss(Display* display, std::atomic<bool>& lost)
{
    XSetIOErrorHandler(ioErrorReturns);
    XSetIOErrorExitHandler(display, markDisplayLost, &lost);
}

std::vector<unsigned char> grabEditorWindow(Display* display, unsigned long window, int width, int height)
{
    return grabWindow(display, window, width, height);
}

void writeEditorPng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    writePng(path, width, height, rgb);
}

bool waitForEditorFrame(IPlugView& view, RunLoop& loop)
{
    return waitForCurrentFrame(view, loop);
}

struct PopupMenuWatch::Impl
{
    Impl(Display* inDisplay, Window inWindow) : display(inDisplay), window(inWindow), closer(inDisplay, inWindow) {}
    Display* display;
    Window window;
    MenuCloser closer;
};

PopupMenuWatch::PopupMenuWatch(Display* display, unsigned long window) : mImpl(std::make_unique<Impl>(display, window))
{
}

PopupMenuWatch::~PopupMenuWatch() = default;

void PopupMenuWatch::begin(int graceMilliseconds)
{
    mImpl->closer.begin(shownPopups(mImpl->display), graceMilliseconds, shownDialogs(mImpl->display, mImpl->window));
}

bool PopupMenuWatch::end()
{
    return mImpl->closer.end().closedMenu;
}

} // namespace kyvhost
