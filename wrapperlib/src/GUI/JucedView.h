// The editor the controller hands to a host: the root component the UI
// builder fills (JucedViewComp) and the plug-in view that embeds it in the
// host's X11 window (JucedBaseView).
#pragma once

#include "GUI/ComputerKeyboard.h"
#include "GUI/StandaloneHostNotifier.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "platform/vst3/editcontroller.h"
#include "platform/vst3/ieditorframes.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/linuxrunloop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
class JucedBaseView;
class PresetBrowserController;

class JucedViewComp;

// Polls the root's size while a plug-in view shows it: timer 0 every 100 ms;
// in NKS hosts timer 1 first waits 1 s (and each layout restarts that wait).
class SizeUpdaterTimer : public juce::MultiTimer
{
public:
    static constexpr int kPollTimer = 0;
    static constexpr int kStartDelayTimer = 1;
    static constexpr int kPollMs = 100;
    static constexpr int kStartDelayMs = 1000;

    explicit SizeUpdaterTimer(JucedViewComp& inRoot) : mRoot(inRoot) {}
    ~SizeUpdaterTimer() override;
    void timerCallback(int inTimerId) override;

private:
    JucedViewComp& mRoot;
};

class JucedViewComp : public JuceVorlakeLib::DeclarativeUI::ViewComp
{
public:
    static constexpr const char* kName = "JUCED_VIEW_COMP";
    static constexpr int kNksMinimumMaxHeight = 500;
    static constexpr int kNksHostStripHeight = 68;
    JucedViewComp();
    ~JucedViewComp() override;

    bool keyPressed(const juce::KeyPress& inKey) override;
    // Emitted by the view on Escape, and by the controller once the GUI is up.
    void EmitKeyPressedEchap() { mKeyPressedEchap(); }
    void EmitGuiLoaded() { mGuiLoaded(); }
    void EmitSetAudioSettingsEnabled(bool inEnabled) { mSetAudioSettingsEnabled(inEnabled ? 1 : 0); }
    // Emitted by the controller around the build of a slot's views.
    void EmitCurrentSlotEdited(int inSlot) { mCurrentSlotEdited(inSlot); }
    void EmitSlotLoaded() { mSlotLoaded(); }
    void EmitCurrentGuiBuildInvalid() { mCurrentGuiBuildInvalid(); }
    // The splash picture of the loaded instrument ("" without one).
    void SetCurrentGuiVariation(const std::string& inName);
    // The height the editor may take on screen: from the hosting view's top
    // to the bottom of its display, never less than 1150 x the render scale
    // (in NKS hosts: less the host's strip, and no floor).
    int GetMaxHeight() const;
    // The root's own size changes (a resolution chosen) are cut to the same height.
    int GetAvailableHeight() const override { return GetMaxHeight(); }
    // The editor takes the height its GUI asks for, as far as the screen allows.
    void OptimizeSize();
    // The builder that filled this root: the zoom slots step through its resolutions.
    void SetBuilder(JuceVorlakeLib::DeclarativeUI::UIBuilder* inBuilder) { mBuilder = inBuilder; }

    // Shows the root in the view (null: in none) and, for a plug-in view,
    // starts polling the root's size and display scale.
    void StartSizeUpdater(JuceVorlakeLib::DeclarativeUI::BaseView* inBaseView);
    SizeUpdaterTimer* GetSizeUpdater() const { return mSizeUpdater.get(); }
    // One size poll: follows the display scale, reports whether the GUI could
    // grow, and applies a pending height fit.
    void UpdateSize();
    // The next poll fits the height to the GUI's (set when a host window takes the view).
    void SetPendingHeightFit() { mPendingHeightFit = true; }
    bool IsHeightFitPending() const { return mPendingHeightFit; }
    float GetLastDisplayScale() const { return mLastDisplayScale; }
    // A new OpenGL context: the next poll refreshes for the display again.
    void AttachOpenGL();
    // The anti-aliasing switch: multisampling of the OpenGL context, which is
    // re-attached with it when attached.
    void SetAntiAliasing(bool inOn);
    bool GetAntiAliasing() const { return GetMultisampling(); }
    // The frame-limit item (at least 1): the display refreshes per frame of
    // the OpenGL context, when it has one.
    void SetFrameLimitItem(int inItem);
    int GetFrameLimitItem() const { return GetSwapInterval(); }
    void LayoutChildren() override;
    // Gives the plug-in view the root's size (the view tells the host); the
    // view's new height, 0 without a plug-in view.
    int PushSizeToBaseView();
    void ResizeBaseView() override { PushSizeToBaseView(); }

private:
    // The plug-in view showing this root, when it is one; the editor-wide
    // slots do nothing otherwise.
    JucedBaseView* HostingView() const;
    bool InNksHost() const;
    int WantedHeight() const;

    std::unique_ptr<SizeUpdaterTimer> mSizeUpdater;
    JuceVorlakeLib::DeclarativeUI::UIBuilder* mBuilder = nullptr;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(const std::string&)> mCurrentGuiVariation;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mCurrentSlotEdited;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mCurrentGuiBuildInvalid;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mKeyPressedEchap;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mSlotLoaded;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mGuiLoaded;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mCanOptimizeSize;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mSetAudioSettingsEnabled;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mBaseViewLoaded;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mUpOrDownArrow;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mLeftOrRightArrow;
    int mLastMaxHeight = std::numeric_limits<int>::max();
    float mLastDisplayScale = 0.0f;
    bool mPendingHeightFit = false;
    bool mCanOptimizeSizeValue = false;
};

// The editor's short notices (undo, redo, logging): a text over the bottom
// of the editor that hides itself 2 s after it was last shown.
class NotificationDisplay : public juce::Component, private juce::MultiTimer
{
public:
    static constexpr int kHideTimer = 1;
    static constexpr int kShownMs = 2000;
    static constexpr juce::uint32 kBackground = 0xFF202020;

    NotificationDisplay();
    ~NotificationDisplay() override;
    void Show(const std::string& inText);
    const std::string& GetText() const { return mText; }
    void paint(juce::Graphics& ioGraphics) override;

private:
    void timerCallback(int inTimerId) override;
    std::string mText;
};

class JucedBaseView : public Steinberg::Vst::EditorView,
                      public JuceVorlakeLib::DeclarativeUI::BaseView,
                      public StandaloneHostNotifier,
                      public Steinberg::IEditorFrames,
                      private juce::Timer
{
public:
    // The one window type the view embeds in: the host's X11 window id.
    static constexpr const char* kPlatformType = "X11EmbedWindowID";
    static constexpr std::size_t kMaxUndoMessage = 150;
    static constexpr int kTooltipHideOnFocusLossMs = 50;

    JucedBaseView(BaseController* inController, const Steinberg::ViewRect& inRect,
                  JuceVorlakeLib::DeclarativeUI::UIBuilder* inBuilder, JucedViewComp* inRoot, bool inGuiLoaded);
    ~JucedBaseView() override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid, void** outObject) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return Steinberg::Vst::EditorView::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return Steinberg::Vst::EditorView::release(); }
    Steinberg::tresult PLUGIN_API getFramesBegun(Steinberg::uint64* outCount) override;
    Steinberg::tresult PLUGIN_API requestFrame() override;
    // The editor's images and render context follow the display, then every
    // widget whose layout depends on the scale lays itself out again.
    void RefreshForScale();
    // Whether the root draws through an OpenGL context on this view now.
    bool IsDrawingWithOpenGL() const;
    // The window's software paints so far: without OpenGL frames to count, a
    // benchmark waits for the paint that shows a change.
    std::uint64_t GetSoftwarePaints() const { return mSoftwarePaints.load(); }
    void paintOverChildren(juce::Graphics& ioGraphics) override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString inType) override;
    Steinberg::tresult PLUGIN_API attached(void* inParent, Steinberg::FIDString inType) override;
    Steinberg::tresult PLUGIN_API removed() override;
    // The X server of the editor went away: the editor closes as removed()
    // closes it (no frame is drawn, its window goes), and the host's own
    // removed() and release find nothing left to do.
    void CloseForLostDisplay();
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 inKey, Steinberg::int16 inKeyCode,
                                            Steinberg::int16 inModifiers) override;
    // Releases the note of a key whose key-down came through onKeyDown.
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 inKey, Steinberg::int16 inKeyCode,
                                          Steinberg::int16 inModifiers) override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* outSize) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* inNewSize) override;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* inFrame) override;
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* ioRect) override;

    bool keyPressed(const juce::KeyPress& inKey) override;
    bool keyStateChanged(bool inIsKeyDown) override;
    void focusLost(FocusChangeType inCause) override;
    void focusOfChildComponentChanged(FocusChangeType inCause) override;
    // What the 100 ms poll last saw of the host window: shown (mapped and not
    // minimised) and holding the keyboard focus. A change of the first is
    // reported to the controller ("GUI Visible").
    bool IsHostWindowVisible() const { return mHostWindowVisible.load(); }
    // The root's layout gives this view its size; while the root pushes it,
    // the host is asked to follow.
    void LayoutChildren() override;
    // Gives the view the root's size and asks the host frame to resize its
    // window to it: only while the root pushes its size, or when forced.
    void ResizeHostToContent(bool inForce);
    // The host application, as detected when the view was made (its size
    // requests fall back differently in some hosts).
    std::int32_t GetHostKind() const { return mHostKind; }
    void SetHostKind(std::int32_t inKind) { mHostKind = inKind; }
    // Used by the root while it pushes its size into this view.
    void BeginSizeSync()
    {
        mSyncedHeight = getHeight();
        mSyncingSizeFromContent = true;
    }
    int EndSizeSync()
    {
        mSyncingSizeFromContent = false;
        mSyncedHeight = getHeight();
        return mSyncedHeight;
    }

    // The renderer asks this on its own thread: OpenGL frames only while the
    // host window is attached, so none is drawn into a window going away.
    bool CanRenderOpenGL() override { return mOpenGLAllowed.load(); }
    // Builds the GUI again through the controller and takes the new root.
    bool Rebuild() override;
    bool IsHostRunLoopConnected() const { return mRunLoop != nullptr; }
    BaseController* GetController() const { return mBaseController; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    ComputerKeyboard& GetComputerKeyboard() { return mComputerKeyboard; }

    // Opens the builder's about panel (the root's "OpenAbout" slot asks the view).
    virtual void OpenAboutBox();
    // Hooks to which the controller hands three opaque arguments while this
    // editor is open (BaseController::ForwardToViewA to C); a product's view
    // overrides the ones it serves, the plain editor serves none.
    virtual void ViewHookA(const void* /*inFirst*/, const void* /*inSecond*/, const void* /*inThird*/) {}
    virtual void ViewHookB(const void* /*inFirst*/, const void* /*inSecond*/, const void* /*inThird*/) {}
    virtual void ViewHookC(const void* /*inFirst*/, const void* /*inSecond*/, const void* /*inThird*/) {}
    // A standalone host attaching enables the editor's audio-settings button.
    void AttachStandaloneHost(IStandaloneHostListener* inListener) override;

    // The text shown when a transaction is undone or redone: the quoted
    // description, cut to 147 characters and "..." when it would pass 150.
    static std::string MakeUndoMessage(const std::string& inDescription, bool inRedo);
    // The key rules, with the modifiers held on the keyboard now (the computer
    // keyboard looks at those, not at the event's) and the key's scan code.
    // Every exception is caught and logged so none reaches the host.
    bool HandleKey(const juce::KeyPress& inKey, int inScanCode, const juce::ModifierKeys& inHeldModifiers);
    // The last text shown for an undo, a redo or the logging switch.
    const std::string& GetLastNotification() const { return mLastNotification; }
    const NotificationDisplay& GetNotificationDisplay() const { return mNotification; }
    // A short message at the foot of the editor, gone after a while.
    void ShowNotification(const std::string& inText);

protected:
    // A rebuild gave the view a new root (null when the build gave none).
    virtual void RootReplaced(JucedViewComp* /*inRoot*/) {}

private:
    bool ApplyKeyRules(const juce::KeyPress& inKey, int inScanCode, const juce::ModifierKeys& inHeldModifiers);
    // The preset browser's shortcuts need its controller; none is a fault of the set-up.
    PresetBrowserController& BrowserControllerOrThrow() const;
    bool UndoOrRedo(bool inRedo);
    void ActivateLogs();
    void PlayNote(int inNote, bool inOn);
    void timerCallback() override;
    // Follows the keyboard focus of the editor's window; a loss hides the help bubbles.
    void CheckHostWindowFocus();
    // Gives the root an OpenGL context on this view, unless software drawing
    // is asked for; frames are allowed from then on.
    void AttachRootOpenGL();
    // Stops the frames first, then takes the root's context away (only when
    // the root draws on this view).
    void ReleaseRootOpenGL();
    class RunLoopTimer;
    class RunLoopFdHandler;
    void ConnectRunLoop();
    void DisconnectRunLoop();
    void DisconnectDescriptors();
    // What removed() and a lost display both do: no frame, no window.
    void Close();

    BaseController* mBaseController;
    // The controller owns the root and frees it on a rebuild while an older
    // view may still hold it: the pointer clears itself when the root goes.
    juce::Component::SafePointer<JucedViewComp> mRoot;
    void* mHostWindow = nullptr;
    std::int32_t mHostKind = 0;
    std::string mPlatformType;
    // The window used a key (its key code, letters in lower case, and its
    // Shift, Ctrl and Alt) that the host may pass on as well, until the key
    // comes up or the window loses the focus.
    bool mKeyHandled = false;
    int mKeyHandledCode = 0;
    int mKeyHandledModifiers = 0;
    bool mSyncingSizeFromContent = false;
    int mSyncedHeight = 0;
    bool mAudioSettingsEnabled = false;
    std::string mLastNotification;
    NotificationDisplay mNotification;
    std::atomic<bool> mHostWindowVisible{true};
    std::atomic<bool> mHostWindowFocused{true};
    ComputerKeyboard mComputerKeyboard;
    std::atomic<bool> mOpenGLAllowed{false};
    std::atomic<std::uint64_t> mSoftwarePaints{0};
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> mTimer;
    std::vector<Steinberg::IPtr<Steinberg::Linux::IEventHandler>> mFdHandlers;
};

} // namespace Vorlake::WrapperLib
