// The editor the controller hands to a host: the root component the UI
// builder fills (JucedViewComp) and the plug-in view that embeds it in the
// host's X11 window (JucedBaseView).
#pragma once

#include "GUI/ComputerKeyboard.h"
#include "GUI/StandaloneHostNotifier.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "platform/vst3/editcontroller.h"
#include "platform/vst3/linuxrunloop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
class JucedBaseView;
class PresetBrowserController;

class JucedViewComp : public JuceVorlakeLib::DeclarativeUI::ViewComp
{
public:
    static constexpr const char* kName = "JUCED_VIEW_COMP";
    JucedViewComp();

    bool keyPressed(const juce::KeyPress& inKey) override;
    // Emitted by the view on Escape, and by the controller once the GUI is up.
    void EmitKeyPressedEchap() { mKeyPressedEchap(); }
    void EmitGuiLoaded() { mGuiLoaded(); }
    void EmitSetAudioSettingsEnabled(bool inEnabled) { mSetAudioSettingsEnabled(inEnabled ? 1 : 0); }
    // Emitted by the controller around the build of a slot's views.
    void EmitCurrentSlotEdited(int inSlot) { mCurrentSlotEdited(inSlot); }
    void EmitSlotLoaded() { mSlotLoaded(); }
    void EmitCurrentGuiBuildInvalid() { mCurrentGuiBuildInvalid(); }
    // The height the editor may take on screen: from the hosting view's top
    // to the bottom of its display, never less than 1150 x the render scale.
    int GetMaxHeight() const;
    // The editor takes the height its GUI asks for, as far as the screen allows.
    void OptimizeSize();
    // The builder that filled this root: the zoom slots step through its resolutions.
    void SetBuilder(JuceVorlakeLib::DeclarativeUI::UIBuilder* inBuilder) { mBuilder = inBuilder; }

private:
    // The plug-in view showing this root, when it is one; the editor-wide
    // slots do nothing otherwise.
    JucedBaseView* HostingView() const;

    JuceVorlakeLib::DeclarativeUI::UIBuilder* mBuilder = nullptr;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mCurrentSlotEdited;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mCurrentGuiBuildInvalid;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mKeyPressedEchap;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mSlotLoaded;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mGuiLoaded;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mSetAudioSettingsEnabled;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mUpOrDownArrow;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mLeftOrRightArrow;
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
                      private juce::Timer
{
public:
    static constexpr const char* kPlatformType = "X11EmbedWindowID";
    static constexpr std::size_t kMaxUndoMessage = 150;

    JucedBaseView(BaseController* inController, const Steinberg::ViewRect& inRect,
                  JuceVorlakeLib::DeclarativeUI::UIBuilder* inBuilder, JucedViewComp* inRoot, bool inGuiLoaded);
    ~JucedBaseView() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString inType) override;
    Steinberg::tresult PLUGIN_API attached(void* inParent, Steinberg::FIDString inType) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 inKey, Steinberg::int16 inKeyCode,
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
    bool IsHostWindowVisible() const { return mHostWindowVisible.load(); }

    // The renderer asks this on its own thread: OpenGL frames only while the
    // host window is attached, so none is drawn into a window going away.
    bool CanRenderOpenGL() override { return mOpenGLAllowed.load(); }
    // Builds the GUI again through the controller and takes the new root.
    bool Rebuild() override;
    bool IsHostRunLoopConnected() const { return mRunLoop != nullptr; }
    BaseController* GetController() const { return mBaseController; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    ComputerKeyboard& GetComputerKeyboard() { return mComputerKeyboard; }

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

private:
    bool ApplyKeyRules(const juce::KeyPress& inKey, int inScanCode, const juce::ModifierKeys& inHeldModifiers);
    // The preset browser's shortcuts need its controller; none is a fault of the set-up.
    PresetBrowserController& BrowserControllerOrThrow() const;
    bool UndoOrRedo(bool inRedo);
    void ActivateLogs();
    void ShowNotification(const std::string& inText);
    void PlayNote(int inNote, bool inOn);
    void timerCallback() override;
    class RunLoopTimer;
    class RunLoopFdHandler;
    void ConnectRunLoop();
    void DisconnectRunLoop();

    BaseController* mBaseController;
    // The controller owns the root and frees it on a rebuild while an older
    // view may still hold it: the pointer clears itself when the root goes.
    juce::Component::SafePointer<JucedViewComp> mRoot;
    void* mHostWindow = nullptr;
    std::string mPlatformType;
    bool mKeyHandled = false;
    bool mAudioSettingsEnabled = false;
    std::string mLastNotification;
    NotificationDisplay mNotification;
    std::atomic<bool> mHostWindowVisible{true};
    std::atomic<bool> mHostWindowFocused{true};
    ComputerKeyboard mComputerKeyboard;
    std::atomic<bool> mOpenGLAllowed{false};
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> mTimer;
    std::vector<Steinberg::IPtr<Steinberg::Linux::IEventHandler>> mFdHandlers;
};

} // namespace Vorlake::WrapperLib
