// The controller's editor: building the GUI file once, handing its root to
// each plug-in view the host asks for, and forgetting views as they go.
#include "VST3/BaseController.h"

#include "GUI/AAXJucedBaseView.h"
#include "GUI/HostWindowState.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "GUI/ProductLinks.h"
#include "Performance/IPerformanceManager.h"
#include "Performance/PerformanceManagerImpl.h"
#include "Performance/ScopedTimer.h"
#include "Samples/SamplesManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/NksColorTimer.h"
#include "VorlakeImageManager.h"
#include "graphics/AFont.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/IdlePageBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "Params/EditSource.h"
#include "Params/HostDetector.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetManager/PresetManager.h"
#include "VorlakeProcessor/ContentLoader.h"
#include "basictools/AtomicFileQuiet.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"
#include "dialogs/SampleMissingPopup.h"
#include "platform/win32/Win32.h"

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include <cstring>

namespace Vorlake::WrapperLib
{

namespace
{
// The size of an editor whose GUI file gave none (or failed to build).
constexpr int kFallbackWidth = 800;
constexpr int kFallbackHeight = 600;
// "GUI Visible" among the reserved internal parameters.
constexpr std::uint32_t kInternalGuiVisible = 14;
constexpr std::uint32_t kInternalPluginHostType = 15;
// "GUI Size" among the reserved global parameters.
constexpr std::uint32_t kGlobalGuiSize = 6;
// The time from the module's load to its first editor is the module's, not an
// instance's: a second instance's first editor reports none.
std::atomic<bool> gFirstCreateViewPending{true};

// Names go into attribute values: the characters XML gives a meaning there are
// escaped. Written as stored, a name with a quote or an ampersand would leave
// a file that no XML reader (the GUI author's tools included) accepts.
std::string EscapeAttribute(const std::string& inText)
{
    std::string out;
    out.reserve(inText.size());
    for (const char c : inText)
        switch (c)
        {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    return out;
}
} // namespace

std::string BaseController::GetInstrumentVersion()
{
    return std::to_string(1) + "." + std::to_string(13) + "." + std::to_string(4) + "." + std::to_string(6366);
}

std::string BaseController::MakeResourcesVersionMessage(const std::string& inResourcesVersion)
{
    const std::string version = GetInstrumentVersion();
    if (inResourcesVersion == version)
        return {};
    return "The instrument version (" + version + ") does not match its resources version (" + inResourcesVersion +
           ").\n\nTo resolve this issue:\n" +
           "- Open the folder preferences of the installation agent and check the plugin folders.\n" +
           "- Make sure the VST paths matches the plugin folder defined in your DAW.\n" +
           "- Reinstall the instrument with the Reinstall button of the installation agent.\n";
}

bool BaseController::IsFirstCreateViewPending()
{
    return gFirstCreateViewPending.load();
}

std::unique_ptr<JucedUIBuilder> BaseController::CreateUIBuilder(std::uint32_t inSlot,
                                                                JuceVorlakeLib::DeclarativeUI::SmartComponent& ioRoot)
{
    return std::make_unique<JucedUIBuilder>(*this, &ioRoot, inSlot);
}

std::unique_ptr<JucedUIBuilder> BaseController::MakeUIBuilder(std::uint32_t inSlot, const std::string& /*inName*/,
                                                              JuceVorlakeLib::DeclarativeUI::SmartComponent& ioRoot)
{
    return CreateUIBuilder(inSlot, ioRoot);
}

void BaseController::CreateJucedViewComp()
{
    // The new root first: the old one goes only once it is replaced.
    auto view = std::make_unique<JucedViewComp>();
    view->SetUrlOpener(&UrlLauncher::Open);
    // Render thread: the recorder's lock-free push (the view goes before the recorder).
    JuceVorlakeLib::Performance::IPerformanceManager* recorder = mPerformanceManager.get();
    view->SetFrameStatisticsCallback([recorder](const juce::OpenGLContext::Statistics& inStatistics) {
        recorder->PushRenderStatistics(inStatistics);
    });
    mViewComp = std::move(view);
}

BaseController::EditorBuildScope::EditorBuildScope(BaseController& ioController) : mController(ioController)
{
    if (mController.mEditorBuildDepth++ > 0)
        return;
    mController.mEditorViewsBusy.store(true);
    mController.mParamMappingMgr.SetGuiLoading(true);
}

BaseController::EditorBuildScope::~EditorBuildScope()
{
    if (--mController.mEditorBuildDepth > 0)
        return;
    mController.mEditorViewsBusy.store(false);
    mController.mParamMappingMgr.SetGuiLoading(false);
    try
    {
        // The name changes dropped during the build, then every mapped control.
        mController.mParamMappingMgr.RefreshMacroNames();
        mController.mParamMappingMgr.RefreshMappedLabels();
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "Showing the macro mappings failed: ", error.what());
    }
}

namespace
{
// The missing-sample popup of a new editor (when the GUI file has one) hears
// the slots' samples managers; each manager then announces every sample
// parameter's current sample to what the editor registered with it (the
// popup, the sample loaders): the samples were loaded before the editor.
template <std::size_t N>
void ConnectSampleMissingPopup(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, SlotActions (&ioSlots)[N])
{
    JuceVorlakeLib::SampleMissingPopup* popup = ioBuilder.GetSampleMissingPopup();
    for (SlotActions& actions : ioSlots)
        if (auto* manager = dynamic_cast<SamplesManager*>(actions.mSamplesManager.get()))
        {
            if (popup != nullptr)
                popup->AddSamplesManager(manager);
            manager->ReportSampleStatuses();
        }
}
} // namespace

bool BaseController::LoadGui(bool inReload)
{
    const EditorBuildScope building(*this);
    // What another instance (or the user) changed in the preferences since
    // the start is what the new editor shows.
    mSlots[0][0].mPreferences.Load();
    ReleaseGui();
    ++mGuiLoadCount;
    CreateJucedViewComp();
    mViewComp->setSize(kFallbackWidth, kFallbackHeight);
    mUIBuilder = CreateUIBuilder(0, *mViewComp);
    mViewComp->SetBuilder(mUIBuilder.get());
    // A widget naming a parameter the instrument lacks is an error of the GUI
    // file. Every page, the hidden ones too, is built with the file: an error
    // that only building a hidden page finds must fail the open, not let it
    // report success and break when the user first opens that page.
    // A reload also records the tags of the components it built, in a file
    // beside the GUI file, for the GUI file's author; a record that cannot be
    // written is logged and the rebuild goes on.
    namespace BuildFlag = JuceVorlakeLib::DeclarativeUI::BuildFlag;
    mUIBuilder->SetBuildFlags(inReload ? BuildFlag::StrictParameters | BuildFlag::RecordUsedComponents
                                       : BuildFlag::StrictParameters);
    mUIBuilder->SetNksHost(mNksNotifier.IsNKSHost());
    // The browser toolbar offers the stand-alone host's own menu entries.
    mUIBuilder->GetShared().mStandalone = IsStandaloneWrapper();
    mUIBuilder->GetShared().mHostNumber = HostDetector::DetectHost();
    // A rebuild after the GUI files changed reads the images and fonts again;
    // a first build takes them from the caches.
    SetGuiReloadMode(inReload);
    mGuiLoaded = false;
    const std::string guiPath = FindGuiFile();
    try
    {
        mGuiLoaded = mUIBuilder->BuildUI(guiPath, {}, {}, true, nullptr);
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "Building ", guiPath, " threw: ", error.what());
    }
    if (!mGuiLoaded)
        CLog::Write("gui", kLogError, "Could not build the GUI file ", guiPath, ": ", mUIBuilder->GetLastError());
    mGuiLoadedSignalDue = true;
    SetGuiReloadMode(false);
    if (mViewComp->getWidth() <= 0 || mViewComp->getHeight() <= 0)
        mViewComp->setSize(kFallbackWidth, kFallbackHeight);
    // The new root does not take the keyboard focus by a timer: a grab made
    // while the host's own windows hold the focus pulls it away from them
    // (the focus comes with the user's first click in the editor).
    bool lightViewsBuilt = true;
    for (std::uint32_t slot = 1; slot < kSlotCount; ++slot)
        lightViewsBuilt = BuildLightSlotGui(slot) && lightViewsBuilt;
    ConnectSampleMissingPopup(*mUIBuilder, mSlotActions);
    if (!mResourcesVersion)
    {
        const InstrumentParamDesc* descriptors = GetMainInstrumentDescriptors();
        mResourcesVersion = descriptors != nullptr ? descriptors->mResourcesVersion : std::string();
    }
    // Resources of another release (or of none) still load; the user is told
    // how to repair the installation. The wrapper library's own test program
    // runs over resources of no release: it only logs.
    if (const std::string message = MakeResourcesVersionMessage(*mResourcesVersion); !message.empty())
    {
        CLog::Write("init", kLogError, message);
        if (!IsWrapperLibTestBinary())
            mUIBuilder->SetLastError(message);
    }
    // The main GUI and the side-panel views of the parts make the result; the
    // editor still shows a main GUI whose parts' views failed.
    const bool loaded = mGuiLoaded && lightViewsBuilt;
    // The rebuild the mark asked for is done. (The builder clears the mark
    // after any build of its own, a failed one included.)
    if (loaded && mPresetManager)
        mPresetManager->SetBuildPending(false);
    return loaded;
}

std::string BaseController::FindGuiFile() const
{
    // Without a GUI file of the instrument's name, the one named after the
    // plug-in's module.
    const std::string name = mGUIXML.empty() ? GetModuleName() + "_gui.xml" : mGUIXML;
    std::string folder;
    if (!Resources::GetInstance()->FindFile(name, folder, false))
    {
        CLog::Write("description", kLogError, "[XML] File not found ", name);
        return {};
    }
    return folder + name;
}

bool BaseController::RebuildGui()
{
    auto* view = dynamic_cast<JucedBaseView*>(mPlugView);
    if (view == nullptr)
        return false;
    // The slots are busy while their widgets are replaced, whatever ends it.
    SetSlotsBusy(true);
    bool rebuilt = false;
    try
    {
        rebuilt = view->Rebuild();
    }
    catch (...)
    {
        SetSlotsBusy(false);
        throw;
    }
    SetSlotsBusy(false);
    return rebuilt;
}

JucedUIBuilder& BaseController::GetUIBuilder(std::uint32_t inSlot) const
{
    JucedUIBuilder* builder = inSlot == 0 ? mUIBuilder.get() : GetSlotUIBuilder(inSlot);
    if (builder == nullptr)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(inSlot));
    return *builder;
}

void BaseController::SetGuiReloadMode(bool inOn)
{
    JuceVorlakeLib::VorlakeImageManager::GetInstance()->SetReloadMode(inOn);
    JuceVorlakeLib::AFont::GetInstance()->SetReloadMode(inOn);
}

const juce::var& BaseController::GetProductInformation()
{
    if (!mProductInformation)
    {
        const std::string name =
            (mGUIXML.size() > 8 ? mGUIXML.substr(0, mGUIXML.size() - 8) : std::string()) + "_product.json";
        mProductInformation = mGUIXML.empty() ? juce::var() : ReadProductInfoFile(name);
    }
    return *mProductInformation;
}

void BaseController::ReleaseGui()
{
    // The NKS colour timer is createView's: a rebuild of the GUI in its first
    // half second must not cancel the tick that gives the host its colours.
    mIdlePages.reset();
    if (mPlugView != nullptr)
    {
        // A view the host still holds keeps working as an empty window. It is
        // not released here: the only reference to it is the host's, so a
        // release would destroy a view the host still uses, and its next call
        // on it (removed, or its own release) would reach freed memory and end
        // the host. The view clears mPlugView when the host destroys it.
        if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView); view != nullptr && mViewComp)
            view->removeChildComponent(mViewComp.get());
    }
    // The slots' views live in slot 0's containers: they go first.
    ReleaseSlotViews();
    if (mViewComp)
    {
        mViewComp->StartSizeUpdater(nullptr);
        // The widgets outlive the builder, whose MIDI-learn manager their
        // bindings name: they leave it while it is still there.
        JuceVorlakeLib::DeclarativeUI::IViewControlled::DetachMidiAssignmentOwners(*mViewComp);
    }
    mUIBuilder.reset();
    mViewComp.reset();
    mGuiLoaded = false;
}

Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString inName)
{
    JuceVorlakeLib::Performance::ScopedTimer timing("BaseController::createView", mPerformanceManager.get(),
                                                    kLogNotice);
    // The slots stay busy while the editor is made. The finished open clears
    // the mark before its warning and host-type write (edits made then are
    // the user's); whatever else ends it, the guard clears what is left.
    SetSlotsBusy(true);
    struct ExitGuard
    {
        BaseController& mController;
        ~ExitGuard()
        {
            if (mController.mSlots[0][0].mBusy.load())
                mController.SetSlotsBusy(false);
            // A MIDI learn left on from an earlier editor would take the next
            // control the user moves.
            mController.SwitchMidiLearnOffInEverySlot();
        }
    } guard{*this};
    JucedBaseView* view = nullptr;
    try
    {
        // Hosts ask with various names (or none); every request gets the editor.
        static_cast<void>(inName);
        CLog::Write("init", kLogDebug, "In : ", KYV_LOG_HERE);
        // The first editor connects to the X server (before the build, which
        // fits the editor to the display's work area).
        if (!OpenEditorDisplay())
            CLog::Write("gui", kLogWarning, "No X display for the editor (DISPLAY ",
                        std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "unset", ")");
        const EditorBuildScope building(*this);
        // A rebuild asked for (the preset manager's mark) that never ran, its
        // view closed before the rebuild timer fired, is done now: otherwise
        // the editor would open on the GUI the rebuild was to replace, and no
        // timer is left to replace it. A view still open keeps its own timer
        // and root.
        const bool rebuildPending = mPresetManager && mPresetManager->IsBuildPending() && GetPlugView() == nullptr;
        // The view shows its error panel unless the GUI loaded: the result of
        // this open's load (the parts' side-panel views included). A reopen of
        // an earlier failed build keeps that failure, where the plain "true"
        // would hide the error panel over a broken editor (no sign of it).
        bool guiLoaded = mGuiLoaded;
        if (!mViewComp || !mUIBuilder || rebuildPending)
            guiLoaded = LoadGui(rebuildPending);
        const Steinberg::ViewRect rect(0, 0, mViewComp->getWidth(), mViewComp->getHeight());
        // Inside the AAX shell the view also reports the mouse gestures on
        // the root's controls to it.
        if (IsAAXShellHost())
        {
            auto* aaxView = new AAXJucedBaseView(this, rect, mUIBuilder.get(), mViewComp.get(), guiLoaded);
            aaxView->ListenToRoot(mViewComp.get());
            view = aaxView;
        }
        else
            view = new JucedBaseView(this, rect, mUIBuilder.get(), mViewComp.get(), guiLoaded);
        mPlugView = view;
        mViewComp->StartSizeUpdater(view);
        // A size kept in the preferences is the size the editor opens at (the
        // parameter's listener applies the resolution and resizes the view).
        // Without one the editor keeps the size its build chose against the
        // display's work area: fitting again here, at every open, would throw
        // away a size the user picked since the build, which nothing else
        // keeps across a close and reopen of the editor.
        if (const std::optional<float> stored = mSlots[0][0].mPreferences.GetValue("GUI Size"))
            if (const auto id = GetReservedGlobalParamId(kGlobalGuiSize, 0); id && FindParamInSlot(*id) != nullptr)
                SetParamValue(kSourceInternal, *id, ParamValue(*stored));
        // Every widget of slot 0 takes its parameter's value, then the view
        // the root's size.
        NotifySlotParams(0, 2);
        view->setSize(mViewComp->getWidth(), mViewComp->getHeight());
        // "GuiLoaded" comes once per load, with the first view that shows
        // it: a reopen of the editor loads nothing. Not at the load itself: a
        // first load runs before the view exists, and an action bound to the
        // signal that needs the editor's view (a zoom, the About box) would
        // find none and do nothing, with no sign of it.
        if (TakeGuiLoadedSignal())
            mViewComp->EmitGuiLoaded();
        if (mGuiLoaded)
        {
            if (!mIdlePages)
                mIdlePages = std::make_unique<JuceVorlakeLib::DeclarativeUI::IdlePageBuilder>(*mUIBuilder, *mViewComp);
        }
        // Work that waited for the editor, in order; what it queues runs too.
        while (!mDeferredTasks.empty())
        {
            std::function<void(BaseController&)> task = std::move(mDeferredTasks.front());
            mDeferredTasks.pop_front();
            task(*this);
        }
        if (mNksNotifier.IsNKSHost())
        {
            mNksColorTimer = std::make_unique<NKSColorUpdaterTimer>(*this);
            mNksColorTimer->startTimer(NKSColorUpdaterTimer::kDelayMs);
        }
    }
    catch (const std::exception& error)
    {
        CLog::Write("internal", kLogError, "exception caught when creating view :", error.what());
    }
    catch (...)
    {
        CLog::Write("internal", kLogError, "non std exception caught when creating view");
    }
    // A view made before a failure is still the host's editor. A failed
    // open answers no view, not the older one: the host owns and releases
    // what it is given, and would release the older view a second time.
    if (view == nullptr || mPlugView != view)
    {
        CLog::Write("gui", kLogError, "gui not loaded");
        return nullptr;
    }
    CLog::Write("init", kLogDebug, "Out : createView");
    SetSlotsBusy(false);
    if (!mAudio.mSampleRateSupported.load())
        ShowSampleRateWarning();
    ShowEngineProblem();
    // One forty-seventh per host number of the detector (0 to 47, finer than the host code).
    if (const auto id = GetReservedInternalParamId(kInternalPluginHostType, 0); id && FindParamInSlot(*id) != nullptr)
        SetParamValue(kSourceInternal, *id, ParamValue(static_cast<float>(HostDetector::DetectHost()) * 0.021276595f));
    if (mPerformanceManager && gFirstCreateViewPending.exchange(false))
    {
        CLog::Write("gui", kLogNotice, "First CreateView finished");
        mPerformanceManager->SetNamedDataPoint(
            "First CreateView finished", "s",
            static_cast<float>(JuceVorlakeLib::Performance::ModuleLoadTime::GetSecondsSinceLoad()));
    }
    return view;
}

void BaseController::SendHostBeginEdit(std::uint32_t inHostId)
{
    if (auto* view = dynamic_cast<AAXJucedBaseView*>(mPlugView))
        view->HostEditOpening();
    EditController::beginEdit(inHostId);
}

void BaseController::NotifyParamChangedByWidget(std::uint32_t inParamId,
                                                const JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent)
{
    ForwardToViewA(&inParamId, inComponent, nullptr);
}

void BaseController::NotifyWidgetGesture(std::uint32_t inParamId,
                                         const JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent, bool inBegin)
{
    if (inBegin)
        ForwardToViewB(&inParamId, inComponent, nullptr);
    else
        ForwardToViewC(&inParamId, inComponent, nullptr);
}

void BaseController::QueueDeferredTask(std::function<void(BaseController&)> inTask)
{
    if (inTask)
        mDeferredTasks.push_back(std::move(inTask));
}

void BaseController::ShowEngineProblem()
{
    if (mEngineProblem.empty() || !mUIBuilder)
        return;
    try
    {
        auto* popup =
            dynamic_cast<JuceVorlakeLib::DeclarativeUI::MessagePopup*>(mUIBuilder->FindComponent("MessagePopup"));
        if (popup == nullptr)
            throw std::runtime_error("Mandatory component MessagePopup not found");
        popup->SetType(JuceVorlakeLib::DeclarativeUI::MessagePopup::kErrorType);
        popup->SetTitleText("Sound Engine Not Loaded");
        popup->SetMessageText(mEngineProblem + ". The plug-in stays silent: please reinstall it.");
        popup->SetButton(
            0, "Ok", [] { return true; }, true);
        popup->Open();
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "Cannot show why the engine is not loaded: ", error.what());
    }
}

void BaseController::ShowSampleRateWarning()
{
    if (mAudio.mSampleRateSupported.load())
        return;
    try
    {
        if (mUIBuilder)
        {
            auto* popup =
                dynamic_cast<JuceVorlakeLib::DeclarativeUI::MessagePopup*>(mUIBuilder->FindComponent("MessagePopup"));
            if (popup == nullptr)
                throw std::runtime_error("Mandatory component MessagePopup not found");
            const std::string message = "This sample rate is not supported. Please select a sample rate between " +
                                        std::to_string(static_cast<long long>(mMinSampleRate)) + " Hz and " +
                                        std::to_string(static_cast<long long>(mMaxSampleRate)) + " Hz.";
            popup->SetType(JuceVorlakeLib::DeclarativeUI::MessagePopup::kErrorType);
            popup->SetTitleText("Unsupported Sample Rate");
            popup->SetMessageText(message);
            popup->SetButton(
                0, "Ok",
                [this] {
                    // The standalone host can fix the rate itself: it gets the
                    // range and opens its audio settings.
                    if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView);
                        view != nullptr && IsStandaloneWrapper() && mViewComp)
                    {
                        view->PostSampleRateRange(static_cast<std::int32_t>(mMinSampleRate),
                                                  static_cast<std::int32_t>(mMaxSampleRate));
                        view->OpenAudioSettings();
                    }
                    return true;
                },
                true);
            popup->Open();
        }
    }
    catch (const std::exception& error)
    {
        // A GUI file without the popup must not take the host down with it.
        CLog::Write("gui", kLogError, "Cannot show the sample-rate warning: ", error.what());
    }
    if (componentHandler)
        componentHandler->restartComponent(Steinberg::Vst::kLatencyChanged);
}

void BaseController::CloseSampleRateWarning()
{
    if (!mUIBuilder)
        return;
    auto* popup = dynamic_cast<JuceVorlakeLib::DeclarativeUI::MessagePopup*>(mUIBuilder->FindComponent("MessagePopup"));
    if (popup != nullptr && popup->GetTitleText() == "Unsupported Sample Rate")
        popup->CloseComponent();
}

void BaseController::editorAttached(Steinberg::Vst::EditorView* inView)
{
    CLog::Write("init", kLogDebug, "In : editorAttached", inView == mPlugView ? "" : " (not the live view)");
    SetGuiVisible(true);
}

void BaseController::editorRemoved(Steinberg::Vst::EditorView* inView)
{
    CLog::Write("exit", kLogDebug, "In : editorRemoved", inView == mPlugView ? "" : " (not the live view)");
    SetGuiVisible(false);
}

void BaseController::SetEditorVisible(bool inVisible)
{
    mEditorVisible.exchange(inVisible);
    if (!mInitialised.load())
        return;
    if (const auto id = GetReservedInternalParamId(kInternalGuiVisible, 0); id && FindParamInSlot(*id) != nullptr)
        SetParamValue(kSourceInternal, *id, ParamValue(inVisible ? 1.0f : 0.0f));
}

void BaseController::SetGuiVisible(bool inVisible)
{
    mGuiOpenFlags[0].exchange(inVisible);
    SetEditorVisible(inVisible);
    if (!mInitialised.load() || !GetReservedInternalParamId(kInternalGuiVisible, 0))
        return;
    // The part being edited shows its own editor inside this one.
    const int part = mPresetManager ? mPresetManager->GetEditedPart() : 0;
    if (part <= 0 || part >= static_cast<int>(kSlotCount) || !mSlotUIBuilders[part])
        return;
    const auto slot = static_cast<std::uint32_t>(part);
    mGuiOpenFlags[slot].exchange(inVisible);
    if (const auto id = GetReservedInternalParamId(kInternalGuiVisible, slot); id && FindParamInSlot(*id) != nullptr)
        SetParamValue(kSourceInternal, *id, ParamValue(inVisible ? 1.0f : 0.0f));
}

void BaseController::editorDestroyed(Steinberg::Vst::EditorView* inView)
{
    CLog::Write("exit", kLogDebug, "In : editorDestroyed");
    if (inView == nullptr)
        CLog::Write("gui", kLogError, "inView is null");
    if (mPlugView == nullptr)
    {
        CLog::Write("gui", kLogError, "mPlugView already destroyed and null");
        return;
    }
    // Hosts may destroy an older view after opening a new one: only the live
    // view's end detaches the root (the older one's would take the root from
    // the editor on screen, leaving it blank). A host that names no view ends
    // the live one.
    if (inView == nullptr)
        CLog::Write("gui", kLogWarning, "mPlugView != null but inView == null -> we delete mPlugView anyway");
    else if (inView != mPlugView)
        return;
    mPlugView = nullptr;
    if (mViewComp)
        mViewComp->StartSizeUpdater(nullptr);
    CLog::Write("exit", kLogDebug, "Out : editorDestroyed");
}

void BaseController::WriteParamNames(std::ostream& ioOut, const InstrumentParamDesc* inDescriptors)
{
    // The MIDI controller helpers (2080 host parameters) name no control a
    // GUI file could bind: they are left out of the host-visible list.
    const auto write = [&ioOut](const std::vector<ParamDescriptor>& inList, bool inHostVisible) {
        for (const ParamDescriptor& descriptor : inList)
            if (!inHostVisible || descriptor.mVstFlags != kVstMidiCCHelper)
                ioOut << "<param name=\"" << EscapeAttribute(descriptor.mName) << "\" display_name=\""
                      << EscapeAttribute(descriptor.mDisplayName) << "\"/>\n";
    };
    ioOut << "<rootnode>\n<vst>\n";
    if (inDescriptors != nullptr)
        write(inDescriptors->mVstParamDescriptors, true);
    ioOut << "</vst>\n<internal>\n";
    if (inDescriptors != nullptr)
        write(inDescriptors->mInternalParamDescriptors, false);
    ioOut << "</internal>\n</rootnode>\n\n";
}

bool BaseController::ExportParamNames(const std::string& inPath, std::uint32_t inSlot)
{
    if (inSlot >= kSlotCount)
        return false;
    const std::uint32_t instrument = GetSlotInstrumentId(inSlot);
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(instrument);
    std::string path = inPath;
    if (path.empty())
        path = GetKnownFolderPath(FOLDERID_Desktop) + "/" +
               JuceVorlakeLib::InstrumentCatalog::GetFullName(instrument, true) + "_ParamNames.xml";
    std::ostringstream file;
    WriteParamNames(file, descriptors);
    return WriteTextFileAtomicallyQuietly(path, file.str());
}

std::pair<bool, std::string> BaseController::ReadParamFile(std::uint32_t inInstrumentId)
{
    Resources& resources = *Resources::GetInstance();
    const std::string name = JuceVorlakeLib::InstrumentCatalog::GetFullName(inInstrumentId, true) + ".xml";
    std::string folder;
    if (!resources.FindFile(name, folder, false))
        return {false, {}};
    const std::string path = folder + name;
    // Read once per process, by whichever instance asked first.
    if (MultiThreadLoader::GetState(path) == MultiThreadLoader::kReadOk)
        return {true, path};

    const std::string previousFolder = resources.GetResourcesFolder();
    // Files the description includes are found beside it.
    resources.AddNewResourcesPath(GetParentDirectory(path));
    InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Add(inInstrumentId);
    const std::unique_ptr<ContentLoader> loader = CreateContentLoader(inInstrumentId, 0, {});
    if (!loader || loader->Run(path, mHostName) == MultiThreadLoader::kReadFailed)
    {
        CLog::Write("param", kLogError, "The parameter file '", path, "' has not been parsed correctly");
        return {false, path};
    }
    for (ParamDescriptor& descriptor : descriptors.mVstParamDescriptors)
        descriptor.mFlags &= ~static_cast<std::uint32_t>(kParamMidiAssignable);
    resources.AddNewResourcesPath(previousFolder);
    return {true, path};
}

} // namespace Vorlake::WrapperLib
