#include "DeclarativeUI/Builder/EditorView.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/OpenGLCompositing.h"
#include "VorlakeImageManager.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only web pages: the address comes from a resource file, and anything else
// handed to the desktop's opener could start a program.
bool IsWebAddress(const std::string& inUrl)
{
    return inUrl.rfind("https://", 0) == 0 || inUrl.rfind("http://", 0) == 0;
}
} // namespace

// Asks the OpenGL context for frames at the frame rate while the GUI has an
// OpenGL background; the toolkit's own continuous repainting has no rate
// limit, hence this timer. Without a background, frames follow the widgets'
// repaints and are not held back to the rate: the toolkit's render thread
// draws those frames holding the message thread's lock (it paints the
// widgets), so a wait there would freeze the editor and the host's message
// thread for up to a frame at every repaint. The swap interval still bounds
// them by the display's refresh.
class ViewComp::FrameTimer : public juce::Timer
{
public:
    explicit FrameTimer(ViewComp& inOwner) : mOwner(inOwner) {}
    void timerCallback() override
    {
        if (mOwner.mOpenGLContext != nullptr && mOwner.mRenderingEnabled.load())
            mOwner.mOpenGLContext->triggerRepaint();
    }

private:
    ViewComp& mOwner;
};

ViewComp::ViewComp(const juce::String& inName)
    : SmartComponent(inName), mRenderContext(std::make_unique<RenderContext>()),
      mFrameTimer(std::make_unique<FrameTimer>(*this))
{
    RegisterSignal<void()>("GuiWillRebuild", &mGuiWillRebuild);
    RegisterSlot<void(int)>("SetOpenGLRendering", [this](int inValue) { mRenderingEnabled = inValue == 0; });
    SetRenderContext(mRenderContext.get());
    // An OpenGL background is drawn anew at every frame (it animates by the
    // frame clock): while the GUI has one, frames come at the frame rate.
    mRenderContext->SetContinuousRepaintHooks([this] { return mOpenGLBackground.load() != nullptr; },
                                              [this](bool inOn) { SwitchContinuousRepaint(inOn); });
    SetLookColour(kBackgroundColour, kNormalLook, juce::Colour(0xEE2A2A2Au));
    setOpaque(true);
}

ViewComp::~ViewComp()
{
    ReleaseOpenGL();
    mFrameTimer->stopTimer();
    // The widgets may still use the render context while they go.
    DeleteAllSmartChildren();
    SetRenderContext(nullptr);
}

void ViewComp::PaintContent(juce::Graphics& ioGraphics)
{
    // An OpenGL background is drawn before the components: the view must not
    // cover it.
    if (mOpenGLBackground.load() != nullptr && mOpenGLContext != nullptr)
        return;
    // Filled at full alpha: the view is opaque, so the toolkit paints nothing
    // beneath it, and the window's buffer is reused uncleared (an X server
    // without shared-memory images): a translucent fill blends in what the
    // buffer last held, often another part of the editor, which shows as a
    // ghost picture behind the widgets (a plainly wrong picture).
    ioGraphics.fillAll(juce::Colour(0xEE2A2A2Au).withAlpha(1.0f));
    // Then the root's own looks: its background colour (the GUI file's on
    // its components node, else the one set at construction), image and
    // border.
    SmartComponent::PaintContent(ioGraphics);
}

void ViewComp::SetShowRepaintZones(bool inShow)
{
    const bool wasOn = mShowRepaintZones;
    mShowRepaintZones = inShow;
    if (wasOn && !inShow)
        repaint();
}

void ViewComp::PaintDebugFrame(juce::Graphics& ioGraphics)
{
    if (!mShowRepaintZones)
        return;
    const float hue = static_cast<float>(std::rand()) / 32767.0f;
    ioGraphics.setColour(juce::Colour::fromHSV(hue, 0.7f, 0.7f, 64.0f / 255.0f));
    ioGraphics.fillRect(ioGraphics.getClipBounds());
}

void ViewComp::ForgetBaseView(const BaseView* inBaseView)
{
    if (mBaseView == inBaseView)
        mBaseView = nullptr;
}

void ViewComp::SetBaseView(BaseView* inBaseView)
{
    mBaseView = inBaseView;
    if (inBaseView == nullptr)
        return;
    setVisible(true);
    inBaseView->addAndMakeVisible(this);
    setTopLeftPosition(0, 0);
    UIBuilder* builder = inBaseView->GetBuilder();
    if (builder == nullptr)
    {
        inBaseView->SetGuiLoaded(true);
        return;
    }
    // A page built after the open that fails is a failed build: shown so.
    builder->SetPageFailureHandler([safe = juce::Component::SafePointer<ViewComp>(this)] {
        if (safe != nullptr && safe->mBaseView != nullptr)
            safe->ShowLoadError();
    });
    ShowLoadError();
}

void ViewComp::ShowLoadError()
{
    UIBuilder* builder = mBaseView->GetBuilder();
    if (builder != nullptr && !builder->GetLastError().empty())
    {
        mErrorPopup = dynamic_cast<MessagePopup*>(FindChild("MessagePopup", true));
        if (mErrorPopup == nullptr)
        {
            ShowLoadErrorAlert();
            mBaseView->SetGuiLoaded(false);
            mBaseView->repaint();
            return;
        }
        mErrorPopup->SetType(MessagePopup::kErrorType);
        mErrorPopup->SetMessageText("Error on GUI loading: " + builder->GetLastError());
        mErrorPopup->SetButton(
            0, "Ok", [] { return true; }, true);
        mErrorPopup->SetButton(
            1, "Reinstall",
            [this] {
                OpenReinstallPage();
                return true;
            },
            true);
        // Only its buttons close the error: a click beside them leaves it up.
        mErrorPopup->SetOptions(mErrorPopup->GetOptions() & ~ATopLevelComponent::kCloseOnClick);
        mErrorPopup->OpenComponent();
    }
    mBaseView->SetGuiLoaded(true);
}

void ViewComp::ShowLoadErrorAlert()
{
    const std::string title = "Error while loading the plugin interface";
    const std::string message = "Something went wrong, we strongly recommend you to reinstall the product.";
    auto callback = [safe = juce::Component::SafePointer<ViewComp>(this)](int inResult) {
        if (inResult != 0 && safe != nullptr)
            safe->OpenReinstallPage();
    };
    if (mAlertProvider)
    {
        mAlertProvider(title, message, callback);
        return;
    }
    // A box made without a display has no window: it would stay modal,
    // unseen and unanswerable, and hold back every click of an editor shown
    // later (a user stranded without a sign). Nobody sees a box or the error
    // screen then, so the error goes to the log instead.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        CLog::Write("gui", kLogError, title, ": ",
                    mBaseView != nullptr && mBaseView->GetBuilder() ? mBaseView->GetBuilder()->GetLastError() : "");
        return;
    }
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::InfoIcon, title, message, "Reinstall", "Cancel",
                                       nullptr, juce::ModalCallbackFunction::create(callback));
}

void ViewComp::OpenReinstallPage()
{
    if (mBaseView == nullptr || mBaseView->GetBuilder() == nullptr)
        return;
    const std::string url = mBaseView->GetBuilder()->GetProductResourcesUrl();
    if (url.empty())
        return;
    if (!IsWebAddress(url))
    {
        CLog::Write("gui", kLogError, "Reinstall page is not a web address: ", url);
        return;
    }
    if (mUrlOpener)
        mUrlOpener(url);
    else
        juce::URL(juce::String(url)).launchInDefaultBrowser();
}

// -- OpenGL ------------------------------------------------------------------------------------

void ViewComp::CreateOpenGLContext()
{
    ReleaseOpenGL();
    mOpenGLContext = std::make_unique<juce::OpenGLContext>();
    mOpenGLContext->setContinuousRepainting(false);
    mOpenGLContext->triggerRepaint();
    mOpenGLContext->setImageCacheSize(kImageCacheSize);
    mOpenGLContext->setRenderer(this);
    if (mFrameStatistics)
        mOpenGLContext->setFrameStatisticsCallback(mFrameStatistics);
    ApplyPixelFormat();
    mOpenGLContext->attachTo(*mBaseView);
    SetFrameRate(mFrameRate);
    mRenderContext->SetOpenGLContext(mOpenGLContext.get());
    // The OpenGL entry points are not loaded here: the toolkit loads them on
    // its render thread, which attachTo has just started, once the native
    // context is current there. Loading them from this thread as well would
    // write the shared table of entry points while that thread calls
    // through it (a data race, undefined behaviour).
    if (mErrorPopup != nullptr)
        mErrorPopup->resized();
}

bool ViewComp::IsSoftwareRasteriser(std::string_view inRenderer)
{
    // Mesa's names for its rasterisers without a GPU.
    for (const std::string_view name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (inRenderer.find(name) != std::string_view::npos)
            return true;
    return false;
}

void ViewComp::SetUpOpenGL()
{
    if (mBaseView == nullptr)
        return;
    CreateOpenGLContext();
    mRenderContext->SetRootComponent(this);
    mRenderContext->SetOpenGLContext(mOpenGLContext.get());

    // The driver check: the native context must exist and answer a version.
    // The toolkit makes it current on its render thread once the base view is
    // on the screen and keeps it current there, so the question is asked
    // there: made current on this thread as well, one native context would be
    // current on two threads at once, which the driver either refuses (a
    // working driver taken for a broken one, the editor drawn in software)
    // or lets both threads draw through (a crash in the driver). The state is
    // shared so that a late answer after the wait writes nowhere it should
    // not.
    struct Check
    {
        std::atomic<bool> mDone{false};
        std::string mVersion;
    };
    const auto check = std::make_shared<Check>();
    bool asked = false;
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + mDriverCheckMs;
    // The messages run while waiting may close the editor: release the
    // context, take the base view away or delete this view. Each turn ends
    // the check when one of them went, where going on would use a context or
    // a view that is gone (a crash).
    const juce::Component::SafePointer<ViewComp> self(this);
    const auto gone = [&self, this] { return self == nullptr || mOpenGLContext == nullptr || mBaseView == nullptr; };
    while (!check->mDone.load() && juce::Time::getMillisecondCounter() < deadline)
    {
        if (!asked && mOpenGLContext->isAttached() && mOpenGLContext->getRawContext() != nullptr)
        {
            mOpenGLContext->executeOnGLThread(
                [check](juce::OpenGLContext& ioContext) {
                    if (const auto* text = juce::gl::glGetString(juce::gl::GL_VERSION))
                        check->mVersion = reinterpret_cast<const char*>(text);
                    // A software rasteriser draws the components' paths far
                    // slower through OpenGL than the software renderer does.
                    if (const auto* renderer = juce::gl::glGetString(juce::gl::GL_RENDERER))
                        ioContext.setComponentPaintingInSoftware(
                            IsSoftwareRasteriser(reinterpret_cast<const char*>(renderer)));
                    check->mDone = true;
                },
                false);
            asked = true;
        }
        // Short turns: the answer comes within milliseconds of the render
        // thread starting, and every editor open waits for it.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        else
            juce::Thread::sleep(1);
        if (gone())
            return;
    }
    const std::string version = check->mDone.load() ? check->mVersion : std::string();
    if (version.empty())
    {
        CLog::Write("gui", kLogWarning, "glGetString returned nullptr");
        ReleaseOpenGL();
        return;
    }
    mBaseView->SetOpenGLVersion(version);
    mOpenGLContext->setContinuousRepainting(false);
    mRenderContext->RecomputeContinuousRepaint();
    mOpenGLContext->triggerRepaint();
    // A 1.x driver cannot draw the widgets: the software renderer does.
    if (version.front() > '1')
        RefreshRenderContext();
    else
        ReleaseOpenGL();
    CLog::Write("gui", kLogNotice, "Found OpenGl version : ", version.front() - 48);
    CLog::Write("timing", kLogNotice, "[Images] Total Loading time : ",
                VorlakeImageManager::GetInstance()->GetLoadingTimeMicroseconds() / 1000, " ms.");
}

namespace
{
// Detaches with the texture paints of OpenGL-rendered containers suspended:
// the render thread may wait for the message thread to paint a texture while
// the message thread waits here for the render thread.
void DetachOpenGL(juce::OpenGLContext& ioContext)
{
    OpenGLRenderedSmartComponent::SuspendTexturePaints(true);
    ioContext.detach();
    OpenGLRenderedSmartComponent::SuspendTexturePaints(false);
}
} // namespace

void ViewComp::ApplyPixelFormat()
{
    if (mOpenGLContext == nullptr)
        return;
    const bool attached = mOpenGLContext->isAttached();
    if (attached)
        DetachOpenGL(*mOpenGLContext);
    juce::OpenGLPixelFormat format(8, 8, 16, 1);
    format.multisamplingLevel = mMultisampling ? 4 : 0;
    mOpenGLContext->setMultisamplingEnabled(mMultisampling);
    mOpenGLContext->setPixelFormat(format);
    if (attached && mBaseView != nullptr)
    {
        mOpenGLContext->attachTo(*mBaseView);
        SetFrameRate(mFrameRate);
    }
}

void ViewComp::SetFrameRate(int inFramesPerSecond)
{
    mFrameRate = std::max(0, inFramesPerSecond);
    if (mFrameTimer->isTimerRunning())
        mFrameTimer->startTimer(std::max(1, 1000 / std::max(1, mFrameRate)));
}

void ViewComp::SwitchContinuousRepaint(bool inOn)
{
    if (!inOn || mOpenGLContext == nullptr)
        mFrameTimer->stopTimer();
    else if (!mFrameTimer->isTimerRunning())
        mFrameTimer->startTimer(std::max(1, 1000 / std::max(1, mFrameRate)));
}

bool ViewComp::IsRepaintingContinuously() const
{
    return mFrameTimer->isTimerRunning();
}

void ViewComp::ReleaseOpenGL()
{
    mFrameTimer->stopTimer();
    if (mOpenGLContext == nullptr)
        return;
    DetachOpenGL(*mOpenGLContext);
    mOpenGLContext.reset();
    mRenderContext->SetOpenGLContext(nullptr);
}

void ViewComp::RefreshRenderContext()
{
    // The view's own units become pixels at the display's density; the
    // resolution's zoom is a transform inside the view, so it reaches the
    // rendered areas (and the widgets' pixel scale) through the transforms.
    // The scale is the display's under the view, not the largest of all
    // displays: beside a denser display, a view would otherwise lay out its
    // desktop-scaled children at that display's size (on a normal display
    // beside a 200 % one, every text and widget drawn twice as large and cut
    // by its frame). It is read here on the
    // message thread, which owns the display list, not at each frame.
    float display = 1.0f;
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        if (const auto* found = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition()))
            display = static_cast<float>(found->scale);
    if (display > 0.0f)
    {
        mRenderContext->SetDesktopScale(display);
        mRenderContext->SetPixelScale(display);
    }
    mRenderContext->PublishRenderCopy();
    mRenderContext->ResizeOffscreenImage();
}

void ViewComp::CompositeViewBackground(juce::Graphics& ioGraphics)
{
    RenderContext& context = *mRenderContext;
    IOpenGLBackground* background = mOpenGLBackground.load();
    if (background == nullptr || context.GetOpenGLContext() == nullptr || !context.IsOpenGLActive() ||
        context.GetRootComponent() != this || IsDrawingSuspended())
        return;
    CompositeOpenGLInto(ioGraphics, context, *this, [background](int) { background->RenderOpenGLBackground(); });
}

void ViewComp::newOpenGLContextCreated()
{
    PropagateToChildrenA();
}

void ViewComp::openGLContextClosing()
{
    PropagateToChildrenB();
    mRenderContext->ReleaseTextures();
    mRenderContext->ReleaseShaderPrograms();
    mFramesRendered = false;
    mAppliedSwapInterval = 0;
}

void ViewComp::renderOpenGL()
{
    using namespace juce::gl;
    mFramesBegun.fetch_add(1);
    if (const int frames = mSwapInterval.load(); frames != mAppliedSwapInterval && mOpenGLContext != nullptr)
    {
        mOpenGLContext->setSwapInterval(frames);
        mAppliedSwapInterval = frames;
    }
    // While views are built into the tree the frame keeps what it showed:
    // the build changes child lists the frame would walk and points the view
    // at a background whose widget is not finished. Rendering switched off
    // holds the background too: it covers the whole frame, so drawn without
    // the tree after it the widgets would vanish from the editor until
    // rendering comes back (and, its clock advanced only by the frames that
    // are skipped, it would repeat its last picture anyway).
    if (!mRenderingEnabled.load() || !isVisible() || IsDrawingSuspended() || mRenderContext->GetViewBuildFlag() != 0)
        return;
    if (mBaseView != nullptr && !mBaseView->CanRenderOpenGL())
        return;
    const std::int64_t now = SteadyNanoseconds();
    const std::int64_t last = mLastFrameTime.exchange(now);
    // The first frame starts the animation time at 0: counted from a last
    // frame time of 0 it would be the clock's whole reading (the machine's
    // uptime), and a float that large steps by several milliseconds, so the
    // shaders' animations would stutter.
    if (last != 0)
        mElapsedTime.store(mElapsedTime.load() + static_cast<float>((now - last) / 1000) * 0.000001f);
    mRenderContext->SetAnimationTime(mElapsedTime.load());
    mRenderContext->SetTransform({});
    const RenderContext::RenderCopy copy = mRenderContext->TakeRenderCopy();
    glClear(GL_DEPTH_BUFFER_BIT);
    if (IOpenGLBackground* background = mOpenGLBackground.load())
        background->RenderOpenGLBackground();
    juce::Rectangle<int> area(0, 0, copy.mRootWidth > 0 ? copy.mRootWidth : getWidth(),
                              copy.mRootHeight > 0 ? copy.mRootHeight : getHeight());
    mRenderContext->PushRenderArea(area);
    glEnable(GL_SCISSOR_TEST);
    mRenderContext->ApplyRenderArea();
    RenderOpenGL({0, 0});
    mRenderContext->ApplyRenderArea();
    mRenderContext->PopRenderArea();
    mFramesRendered = true;
}

// -- Size -----------------------------------------------------------------------------------------

void ViewComp::SetSize(int inWidth, int inHeight)
{
    const bool outer = !mResizing;
    mResizing = true;
    mRequestedHeight = inHeight;
    setBounds(getX(), getY(), inWidth, std::min(inHeight, GetAvailableHeight()));
    if (outer)
    {
        ResizeBaseView();
        mLastFrameTime = SteadyNanoseconds();
        mResizing = false;
    }
}

int ViewComp::GetAvailableHeight() const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
    if (display == nullptr)
        return INT_MAX;
    int height = display->userArea.getHeight() - getY();
    // Room for the host window's frame: two padded borders and a caption.
    if (getParentComponent() != nullptr)
        height -= 2 * 4 + 22;
    return height;
}

void ViewComp::ResizeBaseView()
{
    if (mBaseView != nullptr)
        mBaseView->setBounds(0, 0, getWidth(), getHeight());
}

void ViewComp::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mReferenceWidth == 0.0f)
        mReferenceWidth = static_cast<float>(getWidth());
    RefreshRenderContext();
    if (!mResizing)
        ResizeBaseView();
}

void ViewComp::RefreshForDisplay()
{
    SmartComponent::RefreshForDisplay();
    RefreshRenderContext();
}

// -- BaseView --------------------------------------------------------------------------------------

class BaseView::RebuildHelper : public juce::Timer
{
public:
    explicit RebuildHelper(BaseView& inView) : mView(inView) {}
    void timerCallback() override
    {
        stopTimer();
        // An open debug window goes with the old UI and comes back, at the
        // same place, over the new one.
        std::optional<juce::Rectangle<int>> debugBounds;
        if (UIBuilder* builder = mView.GetBuilder(); builder != nullptr && builder->GetDebugToolWindow() != nullptr)
        {
            debugBounds = builder->GetDebugToolWindow()->GetWindowBounds();
            builder->CloseDebugToolWindow();
        }
        mView.Rebuild();
        UIBuilder* rebuilt = mView.GetBuilder();
        if (rebuilt == nullptr || !debugBounds)
            return;
        if (rebuilt->OpenDebugToolWindow())
            rebuilt->GetDebugToolWindow()->SetWindowBounds(*debugBounds);
        if (mView.isShowing())
            mView.grabKeyboardFocus();
    }

private:
    BaseView& mView;
};

BaseView::BaseView(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded,
                   std::filesystem::path inResourcesFolder, bool inDeveloperMode)
    : SmartComponent("JUCE_BASE_VIEW"), mBuilder(inBuilder), mViewComp(inViewComp), mGuiLoaded(inGuiLoaded),
      mResourcesFolder(std::move(inResourcesFolder)), mDeveloperMode(inDeveloperMode)
{
    if (mBuilder != nullptr)
        mBuilder->SetBaseView(this);
    CLog::Write("gui", kLogNotice, "CTOR BaseView");
    ReadXmlFilesList();
}

BaseView::~BaseView()
{
    // The view component may draw on a newer view by now: its context is
    // only this view's to take down when it draws here.
    if (mViewComp != nullptr && mViewComp->GetBaseView() == this)
    {
        mViewComp->ReleaseOpenGL();
        mViewComp->ForgetBaseView(this);
    }
    CLog::Write("gui", kLogNotice, "DTOR BaseView");
    if (mRebuildHelper != nullptr)
        mRebuildHelper->stopTimer();
}

bool BaseView::NeedsSoftwarePaint() const
{
    return mViewComp == nullptr || !mViewComp->HasRenderedFrame();
}

void BaseView::ReplaceViewComp(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded)
{
    mBuilder = inBuilder;
    mViewComp = inViewComp;
    mGuiLoaded = inGuiLoaded;
    if (mBuilder != nullptr)
        mBuilder->SetBaseView(this);
}

void BaseView::RequestRebuild()
{
    CopyXmlFiles();
    if (mViewComp != nullptr)
        mViewComp->mGuiWillRebuild();
    if (mRebuildHelper == nullptr)
        mRebuildHelper = std::make_unique<RebuildHelper>(*this);
    mRebuildHelper->startTimer(kRebuildDelayMs);
}

void BaseView::RefreshForDisplay()
{
    SmartComponent::RefreshForDisplay();
    if (mBuilder == nullptr)
        return;
    // The images follow the scale of the display the editor is on now.
    mBuilder->ApplyResolutionImageSize();
    if (mViewComp != nullptr)
        mViewComp->RefreshForDisplay();
    repaint();
}

void BaseView::NotifyScaleChanged()
{
    SmartComponent::NotifyScaleChanged();
    if (mViewComp != nullptr)
        mViewComp->NotifyScaleChanged();
    repaint();
}

void BaseView::PaintDebugFrame(juce::Graphics& ioGraphics)
{
    if (mGuiLoaded)
        return;
    const int w = getWidth();
    const int h = getHeight();
    ioGraphics.fillAll(juce::Colours::black.withAlpha(static_cast<juce::uint8>(128)));
    const juce::Rectangle<int> panel(w / 4, h / 4, w / 2, h / 2);
    ioGraphics.setColour(juce::Colours::black);
    ioGraphics.fillRect(panel);
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.drawRect(panel, 1);
    ioGraphics.drawText("Unexpected error on gui loading", juce::Rectangle<int>(w / 4, h / 4, w / 2, h / 8),
                        juce::Justification::centred, false);
    const std::string detail = mBuilder != nullptr ? mBuilder->GetLastError() : std::string("Unkwown error");
    const int x = w / 4 + w / 16;
    if (detail.empty() || x >= ioGraphics.getClipBounds().getRight())
        return;
    juce::AttributedString text;
    text.setJustification(juce::Justification::topLeft);
    text.append(juce::String(detail), ioGraphics.getCurrentFont(), juce::Colours::white);
    juce::TextLayout layout;
    layout.createLayout(text, static_cast<float>(w / 2 - (2 * w) / 16));
    layout.draw(ioGraphics, juce::Rectangle<float>(static_cast<float>(x), static_cast<float>(h / 4 + h / 8),
                                                   layout.getWidth(), layout.getHeight()));
}

void BaseView::ReadXmlFilesList()
{
    const std::filesystem::path list = mResourcesFolder / "tmp" / "xml_files.txt";
    DataFileStream in(list, "gui");
    if (!in.is_open())
        return;
    try
    {
        std::string line;
        while (std::getline(in, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::size_t separator = line.find(';');
            if (separator == std::string::npos)
                continue;
            mXmlFiles[line.substr(0, separator)].insert(line.substr(separator + 1));
        }
    }
    catch (const std::exception& error)
    {
        CLog::Write("Error while reading xml_files.txt", kLogError, error.what());
    }
}

bool BaseView::InsideResources(const std::filesystem::path& inPath) const
{
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(mResourcesFolder, error);
    if (error || root.empty())
        return false;
    const std::filesystem::path path =
        std::filesystem::weakly_canonical(inPath.is_absolute() ? inPath : mResourcesFolder / inPath, error);
    if (error)
        return false;
    const auto [rootEnd, pathIt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end() && pathIt != path.end();
}

void BaseView::CopyXmlFiles()
{
    if (!mDeveloperMode)
        return;
    for (const auto& [source, destinations] : mXmlFiles)
        for (const std::string& destination : destinations)
        {
            const auto resolve = [&](const std::string& inPath) {
                const std::filesystem::path path(inPath);
                return path.is_absolute() ? path : mResourcesFolder / path;
            };
            const std::filesystem::path from = resolve(source);
            const std::filesystem::path to = resolve(destination);
            // The list is a file in the resources folder, written by whoever
            // can write there: a destination outside the resources would
            // have a rebuild overwrite any file of the user's (unsafe input).
            if (!InsideResources(from) || !InsideResources(to))
            {
                CLog::Write("Error while copying xml file ", kLogError, source, " to ", destination,
                            ": outside the resources folder");
                continue;
            }
            try
            {
                std::filesystem::path temporary = to;
                temporary += ".copying";
                std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing);
                std::filesystem::rename(temporary, to);
            }
            catch (const std::exception& error)
            {
                CLog::Write("Error while copying xml file ", kLogError, source, " to ", destination, error.what());
            }
        }
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
