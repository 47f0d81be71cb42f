// The two components at the top of a built editor: the view component, root
// of the widget tree, which renders it through OpenGL, and the base view that
// shows it, reports a GUI that failed to load, copies the GUI files of a
// developer rebuild and schedules the rebuild.
#pragma once

#include "DeclarativeUI/SmartComponent.h"
#include "graphics/RenderContext.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class UIBuilder;
class BaseView;
class MessagePopup;

// A component that draws the GUI's OpenGL background (named by the
// "opengl-bg" attribute of the components node). Called on the rendering
// thread before the widget tree of each frame.
class IOpenGLBackground
{
public:
    virtual ~IOpenGLBackground() = default;
    virtual void RenderOpenGLBackground() = 0;
};

class ViewComp : public SmartComponent, public juce::DragAndDropContainer, public juce::OpenGLRenderer
{
public:
    static constexpr int kDefaultFrameRate = 50;
    static constexpr std::size_t kImageCacheSize = 0x4000000;
    // How long the driver check waits for the render thread's answer.
    static constexpr juce::uint32 kDriverCheckMs = 3000;

    // Shows "title, message" with the buttons "Reinstall" and "Cancel"; the
    // callback gets 1 for the first button. The default is the toolkit's
    // asynchronous alert box when a display exists.
    using AlertProvider = std::function<void(const std::string& inTitle, const std::string& inMessage,
                                             std::function<void(int)> inCallback)>;
    using UrlOpener = std::function<void(const std::string& inUrl)>;

    explicit ViewComp(const juce::String& inName);
    ~ViewComp() override;

    // Attaches this component to the base view and reports a load error of
    // its builder, now and when a page the builder makes later fails.
    void SetBaseView(BaseView* inBaseView);
    // Shows the builder's last error, if any: in the GUI's "MessagePopup"
    // when it has one, else in an alert, the base view then painting its
    // error screen.
    void ShowLoadError();
    BaseView* GetBaseView() const { return mBaseView; }
    // The base view is going: nothing refers to it from here on.
    void ForgetBaseView(const BaseView* inBaseView);
    MessagePopup* GetErrorPopup() const { return mErrorPopup; }
    // Opens the product's resources page (nothing without a known web address).
    virtual void OpenReinstallPage();
    void SetAlertProvider(AlertProvider inProvider) { mAlertProvider = std::move(inProvider); }
    void SetUrlOpener(UrlOpener inOpener) { mUrlOpener = std::move(inOpener); }

    // -- OpenGL ---------------------------------------------------------------
    // Creates the OpenGL context on the base view and checks the driver; an
    // unusable or 1.x driver releases it again and the software renderer draws.
    void SetUpOpenGL();
    void ReleaseOpenGL();
    // Applies the multisampling switch and the pixel format to the context,
    // reattaching it when it was attached.
    void ApplyPixelFormat();
    juce::OpenGLContext* GetOpenGLContext() const { return mOpenGLContext.get(); }
    RenderContext& GetViewRenderContext() { return *mRenderContext; }
    void SetMultisampling(bool inOn) { mMultisampling = inOn; }
    bool GetMultisampling() const { return mMultisampling; }
    // Frames per second at most; applied to the running context at once.
    void SetFrameRate(int inFramesPerSecond);
    int GetFrameRate() const { return mFrameRate; }
    // Display refreshes per presented frame, at least 1. The render thread
    // gives it to the context it owns at its next frame: the context's swap
    // setting is not the message thread's to change while it renders.
    void SetSwapInterval(int inFrames) { mSwapInterval.store(std::max(1, inFrames)); }
    int GetSwapInterval() const { return mSwapInterval.load(); }
    // Whether an OpenGL renderer name is one of a software rasteriser: its
    // contexts paint the components in software and upload the changes.
    static bool IsSoftwareRasteriser(std::string_view inRenderer);
    // A loaded machine (a sanitizer build among others) can take longer than
    // a user would wait for the first answer of the render thread.
    void SetDriverCheckMs(juce::uint32 inMilliseconds) { mDriverCheckMs = inMilliseconds; }
    bool IsRenderingEnabled() const { return mRenderingEnabled.load(); }
    bool HasRenderedFrame() const { return mFramesRendered.load(); }
    // Frames the context has begun since it was made; a frame begins only
    // after the one before it was presented.
    std::uint64_t GetFramesBegun() const { return mFramesBegun.load(); }
    float GetElapsedTime() const { return mElapsedTime.load(); }
    // A background set after the OpenGL set-up (a slot's GUI brings one)
    // gets its frames once the render context recomputes its continuous
    // repaint.
    void SetOpenGLBackground(IOpenGLBackground* inBackground) { mOpenGLBackground.store(inBackground); }
    IOpenGLBackground* GetOpenGLBackground() const { return mOpenGLBackground.load(); }
    // Whether frames are asked for at the frame rate (an OpenGL context and
    // a render context that must repaint continuously).
    bool IsRepaintingContinuously() const;
    // The timings of each OpenGL frame (the context's per-frame statistics).
    // Called on the render thread; set it before SetUpOpenGL.
    using FrameStatisticsCallback = std::function<void(const juce::OpenGLContext::Statistics&)>;
    void SetFrameStatisticsCallback(FrameStatisticsCallback inCallback) { mFrameStatistics = std::move(inCallback); }

    // The OpenGL background read back into a software snapshot (cached
    // images): only for the render context's root with a background.
    void CompositeViewBackground(juce::Graphics& ioGraphics);

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // -- Size -----------------------------------------------------------------------
    // Sets the size, the height limited to what the display leaves.
    void SetSize(int inWidth, int inHeight);
    // A size given from outside (a resolution) is the one asked for now.
    void SetComponentSize(int inWidth, int inHeight) override
    {
        mRequestedHeight = inHeight;
        SmartComponent::SetComponentSize(inWidth, inHeight);
    }
    // While the builder applies a resolution, sizes set on the view do not
    // reach the base view; the end gives it the view's size once.
    void BeginResolutionChange() { mResizing = true; }
    void EndResolutionChange()
    {
        mResizing = false;
        ResizeBaseView();
    }
    int GetRequestedHeight() const { return mRequestedHeight; }
    int GetAvailableHeight() const override;
    // Set by the builder while it applies a new resolution: layouts then land
    // at their new sizes at once instead of animating towards them.
    void SetInResolutionChange(bool inChanging) { mInResolutionChange = inChanging; }
    bool IsInResolutionChange() const { return mInResolutionChange; }
    virtual void ResizeBaseView();
    void LayoutChildren() override;
    void RefreshForDisplay() override;

    void SetShowRepaintZones(bool inShow);
    void PaintContent(juce::Graphics& ioGraphics) override;
    void PaintDebugFrame(juce::Graphics& ioGraphics) override;

private:
    class FrameTimer;
    void CreateOpenGLContext();
    // Starts or stops the frames at the frame rate (they need a context).
    void SwitchContinuousRepaint(bool inOn);
    void RefreshRenderContext();
    void ShowLoadErrorAlert();

    std::unique_ptr<RenderContext> mRenderContext;
    std::unique_ptr<juce::OpenGLContext> mOpenGLContext;
    std::unique_ptr<FrameTimer> mFrameTimer;
    BaseView* mBaseView = nullptr;
    MessagePopup* mErrorPopup = nullptr;
    // Read by the render thread's frames, changed on the message thread.
    std::atomic<IOpenGLBackground*> mOpenGLBackground{nullptr};
    SignalOf<void()> mGuiWillRebuild;
    AlertProvider mAlertProvider;
    UrlOpener mUrlOpener;
    FrameStatisticsCallback mFrameStatistics;
    std::atomic<int> mSwapInterval{1};
    int mAppliedSwapInterval = 0; // render thread only; 0: not given to this context yet
    std::atomic<bool> mRenderingEnabled{true};
    std::atomic<bool> mFramesRendered{false};
    std::atomic<std::uint64_t> mFramesBegun{0};
    std::atomic<std::int64_t> mLastFrameTime{0};
    // Written by the render thread, read by the message thread.
    std::atomic<float> mElapsedTime{0.0f};
    bool mMultisampling = false;
    int mFrameRate = kDefaultFrameRate;
    juce::uint32 mDriverCheckMs = kDriverCheckMs;
    bool mResizing = false;
    bool mInResolutionChange = false;
    int mRequestedHeight = 0;
    float mReferenceWidth = 0.0f;
    bool mShowRepaintZones = false;

    friend class BaseView;
};

class BaseView : public SmartComponent
{
public:
    // inResourcesFolder holds "tmp/xml_files.txt"; inDeveloperMode allows the
    // rebuild copies at all: a base view that a tool or a test makes over an
    // installed resources folder would otherwise overwrite its GUI files at
    // each rebuild (lost data).
    BaseView(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded, std::filesystem::path inResourcesFolder,
             bool inDeveloperMode);
    ~BaseView() override;

    UIBuilder* GetBuilder() const { return mBuilder; }
    ViewComp* GetViewComp() const { return mViewComp.getComponent(); }
    bool IsGuiLoaded() const { return mGuiLoaded; }
    void SetGuiLoaded(bool inLoaded) { mGuiLoaded = inLoaded; }
    const std::string& GetOpenGLVersion() const { return mOpenGLVersion; }
    void SetOpenGLVersion(std::string inVersion) { mOpenGLVersion = std::move(inVersion); }

    // Source path to destination paths, from "source;destination" lines.
    void ReadXmlFilesList();
    const std::map<std::string, std::set<std::string>>& GetXmlFiles() const { return mXmlFiles; }
    // Copies each source over its destinations: only in developer mode, only
    // for files inside the resources folder (the list is a file anyone who
    // can write there may plant: a path outside would overwrite any file of
    // the user's), and through a temporary file so that a failed copy never
    // leaves a half-written destination (lost data).
    void CopyXmlFiles();
    // Copies the files, announces the rebuild (GuiWillRebuild) and rebuilds
    // 200 ms later, after the event that asked for it has returned; a second
    // request within that time restarts the wait.
    void RequestRebuild();

    // True until the view component has rendered an OpenGL frame.
    bool NeedsSoftwarePaint() const;
    // The host view refuses OpenGL frames while it answers false.
    virtual bool CanRenderOpenGL() { return true; }
    // The host view builds the GUI again; nothing here.
    virtual bool Rebuild() { return false; }
    // Whether the host window that shows this view has the keyboard focus,
    // as the host view's poll last saw it (true until it says otherwise).
    void SetHostWindowFocused(bool inFocused) { mHostWindowFocused = inFocused; }
    bool IsHostWindowFocused() const { return mHostWindowFocused; }
    void RefreshForDisplay() override;
    // The view component is told too: it is not one of the named children.
    void NotifyScaleChanged() override;

    // The error screen, over the view component, while the GUI is not loaded.
    void PaintDebugFrame(juce::Graphics& ioGraphics) override;

    static constexpr int kRebuildDelayMs = 200;

protected:
    // After a rebuild: the new builder and root replace the ones this view
    // was made with (the old ones are gone by then).
    void ReplaceViewComp(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded);

private:
    class RebuildHelper;
    bool InsideResources(const std::filesystem::path& inPath) const;

    UIBuilder* mBuilder;
    // Owned by the controller, which may delete it before this view goes.
    juce::Component::SafePointer<ViewComp> mViewComp;
    bool mGuiLoaded;
    std::filesystem::path mResourcesFolder;
    bool mDeveloperMode;
    bool mHostWindowFocused = true;
    std::map<std::string, std::set<std::string>> mXmlFiles;
    std::string mOpenGLVersion;
    std::unique_ptr<RebuildHelper> mRebuildHelper;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
