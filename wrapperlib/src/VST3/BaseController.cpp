// Construction, initialize, terminate and destruction of the controller.
#include "VST3/BaseController.h"

#include "VST3/ControllerHardwareOwner.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/IdlePageBuilder.h"
#include "GUI/HostWindowState.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "Midi/ControllerDefinitionReader.h"
#include "Performance/PerformanceManagerImpl.h"

#include "Params/HostDetector.h"
#include "Params/InstrumentTable.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/NksColorTimer.h"
#include "VorlakeProcessor/ContentLoader.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "actions/EngineCacheAction.h"
#include "actions/PolyLimiter.h"
#include "basics/MessageThreadTimer.h"
#include "basictools/Exception.h"
#include "basictools/KeptObject.h"
#include "basictools/Log.h"
#include "basictools/LogConf.h"
#include "basictools/Resources.h"
#include "basictools/WorkerThread.h"
#include "basictools/XmlTools.h"
#include "graphics/SharedEditorObjects.h"
#include "platform/nks/nks.h"
#include "platform/vst3/stringconvert.h"
#include "platform/win32/Paths.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Vorlake::WrapperLib
{
namespace
{
namespace Vst = Steinberg::Vst;

// When the module was loaded (for the "Boot first message" measure).

std::atomic<int> sLiveControllers{0};

// Not a static object: a host may release an instance from its own static
// destructors at process exit, after this module's statics are gone.
// ReleaseJuceRegistry frees it once no controller is left.
struct JuceRegistryStore
{
    std::mutex mMutex;
    std::vector<BaseController*> mControllers;
};
std::mutex& JuceRegistryMutex()
{
    return KeptObject<JuceRegistryStore>().mMutex;
}
std::vector<BaseController*>& JuceRegistry()
{
    return KeptObject<JuceRegistryStore>().mControllers;
}

// Once the process exits an instance released after that (a host's static
// object) leaves the UI toolkit as it is, since its statics may already be
// destroyed and the process is going anyway; its timers do the same. The
// flag is set by an exit handler registered after the toolkit and the
// plug-in have made their statics, so it runs before those are destroyed:
// registered again as instances start, it stays behind the statics made
// meanwhile.
void WatchProcessExit()
{
    JuceVorlakeLib::ToolkitTimers::WatchProcessExit();
}

std::string HostNameOf(Steinberg::FUnknown* inContext)
{
    Steinberg::FUnknownPtr<Vst::IHostApplication> application(inContext);
    if (!application)
        return {};
    Vst::String128 name{};
    if (application->getName(name) != Steinberg::kResultOk)
        return {};
    name[127] = 0;
    return VST3::StringConvert::convert(name);
}

} // namespace

// -- BaseControllerInitFirst -----------------------------------------------------------------

BaseControllerInitFirst::BaseControllerInitFirst()
    : mGuiInitialiser(std::make_unique<juce::ScopedJuceInitialiser_GUI>())
{
    WatchProcessExit();
}

BaseControllerInitFirst::~BaseControllerInitFirst()
{
    // At process exit the toolkit's own statics may be gone before this
    // instance: its shutdown would use them.
    if (BaseController::IsProcessExiting())
        (void)mGuiInitialiser.release();
    // The last instance (its destructor has run) takes the editors' shared
    // objects with it while the toolkit still runs: a host that unloads the
    // module then keeps none of them.
    else if (BaseController::GetLiveControllerCount() == 0)
        JuceVorlakeLib::ReleaseSharedEditorObjects();
}

// -- SlotRecord ---------------------------------------------------------------------------------

void SlotRecord::Clear()
{
    SlotParamSet& params = Params();
    params.mInternalParameters.clear();
    params.mVstParameters.clear();
    params.mLoadedInternal.clear();
    params.mLoadedVst.clear();
    mInstrumentId = 0;
    mInstrumentName.clear();
    mPendingNotification = false;
    mEngineChanged = false;
    mMappingTablesChanged = false;
    mBusy.store(false);
}

// -- Construction ---------------------------------------------------------------------------------

BaseController::BaseController()
    : mPerformanceManager(std::make_shared<JuceVorlakeLib::Performance::PerformanceManagerImpl>())
{
    InstrumentParamDescArray::GetInstance()->Add(kMainInstrumentId);
    InitLogging();
    InstallRestoredStateQuery();
    const int count = ++sLiveControllers;
    CLog::Write("init", kLogDebug, "[BaseController] BaseController ", static_cast<const void*>(this));

    if (count == 1)
    {
        // The measure goes to this controller's recorder only while it exists.
        std::weak_ptr<JuceVorlakeLib::Performance::IPerformanceManager> recorder = mPerformanceManager;
        juce::MessageManager::callAsync([recorder] {
            if (auto performance = recorder.lock())
                performance->SetNamedDataPoint(
                    "Boot first message", "s",
                    static_cast<float>(JuceVorlakeLib::Performance::ModuleLoadTime::GetSecondsSinceLoad()));
        });
    }

    InitResourceFiles(GetModuleName());

    mAccessibilityStatePath =
        Resources::GetInstance()->GetProgramDataFolder() + "/" + kMakerFolderName + "/" + "AccessibilityState.txt";
}

BaseController::~BaseController()
{
    try
    {
        CLog::Write("exit", kLogDebug, "[BaseController] ~BaseController, live controllers: ", sLiveControllers.load());
        if (mPlugView != nullptr)
            CLog::Write("internal", kLogError, "Condition failed  => mPlugView == 0\n",
                        "PlugView should have been reset in terminate");
        mRemoteController.reset();
        ReleaseGui();
        StopMessagePump();
        if (mMessageListener)
            mMessageListener->DetachController();
        mMessageListener.reset();
        // A controller destroyed without terminate: the preset loader stops
        // before anything its loads reach goes.
        DeletePresetManager();
        // Engines go before the parameters they are bound to.
        CloseAudioEntry();
        // No block mixes the preview any more.
        mAudio.mPreview.store(nullptr, std::memory_order_release);
        mPreviewHousekeeping.reset();
        mPreviewStreamer.reset();
        if (mEngineHost)
            mEngineHost->Release();
        mEngineHost.reset();
        mContentLoader.reset();
        mPresetBrowserController = nullptr;
        if (mOutputHWManager)
            GetUndoSystemGetter().RemoveUndoListener(&mOutputHWManager->GetUndoListener());
        mOutputHWManager.reset();
        mOutputMidiManager.reset();
        parameters.removeAll();
        mLoadingParameters.removeAll();
        ClearSlotRecords();
        mNotifier.ClearAll();
        // Listener registrations of the controller itself point into the notifier.
        mRegistrations.clear();
        // A controller destroyed without terminate leaves the toolkit registry too.
        std::lock_guard<std::mutex> lock(JuceRegistryMutex());
        auto& registry = JuceRegistry();
        registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
    }
    catch (...)
    {
    }
    if (--sLiveControllers == 0)
        CLog::Write("exit", kLogDebug, "Last Destructor BaseController");
    ReleaseLogging();
}

std::string BaseController::GetModuleName()
{
    // A shared library's "lib" prefix is the platform's, not the plug-in's
    // name: kept, the editor would look for a "lib..._gui.xml" no bundle
    // holds and open on its error panel instead of the GUI.
    std::string name = RemoveFileExtension(GetFileName(GetCurrentModulePath()));
    if (name.rfind("lib", 0) == 0)
        name.erase(0, 3);
    return name;
}

void BaseController::InitResourceFiles(const std::string& inInstrumentName)
{
    const std::string base = RemoveFileExtension(inInstrumentName);
    Resources& resources = *Resources::GetInstance();
    std::string folder;
    const std::string filename = base + ".xml";
    const bool fileStatus = resources.FindFile(filename, folder, true);
    mParamXML = fileStatus ? folder + filename : std::string();
    if (!fileStatus)
        CLog::Write("description", kLogError, "Condition failed  => fileStatus [XML] File not found, unlock and exit.",
                    "\n[LOG] ## filename = ", filename, "\n[LOG] ## mParamXML = ", mParamXML);

    const std::string actions = base + "_actions.xml";
    if (resources.FindFile(actions, folder, false))
        mActionsXML = folder + actions;
    else
    {
        mActionsXML.clear();
        CLog::Write("description", kLogNotice, "There's no parameter actions XML.");
    }

    const std::string paramFolder = GetParentDirectory(mParamXML);
    mMidiControllersPath.clear();
    // Without a description there is no folder to look in: joined to an empty
    // folder the names would point at "/controllers/" at the filesystem root,
    // and whatever another program keeps there would be read as this
    // instrument's hardware controller definitions. The path stays empty.
    if (!paramFolder.empty())
    {
        for (const char* name :
             {"/controllers/controllers.prefmidi.xml", "/controllers/controllers-common.prefmidi.xml"})
            if (std::filesystem::exists(paramFolder + name))
            {
                mMidiControllersPath = paramFolder + name;
                break;
            }
    }

    const std::string filename_gui = base + "_gui.xml";
    if (resources.FindFile(filename_gui, folder, true))
        mGUIXML = folder + filename_gui;
    else
    {
        mGUIXML.clear();
        CLog::Write("description", kLogError, "Condition failed  => fileStatus [XML] File not found, unlock and exit.",
                    "\n[LOG] ## filename_gui = ", filename_gui, "\n[LOG] ## mGUIXML = ", mGUIXML);
    }

    CLog::Write("description", kLogNotice, "Set Resources Folder to : ", paramFolder);
    // Without a description there is no folder to set: an empty one would empty
    // the process-wide resources folder (shared by every instance the host has
    // loaded), whose lookups would then resolve against the host's working
    // folder, and the other instances' images, fonts and GUI files would no
    // longer be found. The folders stay as they were; the
    // description load then fails this instance's initialize.
    if (!paramFolder.empty())
    {
        resources.SetResourcesFolder(paramFolder);
        mSlots[0][0].mPreferences.SetFolder(paramFolder);
        mSlots[1][0].mPreferences.SetFolder(paramFolder);
    }
}

bool BaseController::IsPlainVst3Host() const
{
    return !IsVst3AuWrapper() && !IsVst2Wrapper() && !IsStandaloneWrapper() && !IsAAXShellHost();
}

int BaseController::HostCodeOfHostKind(std::int32_t inHostKind)
{
    switch (inHostKind)
    {
        case HostDetector::kAbletonLive6:
        case HostDetector::kAbletonLive7:
        case HostDetector::kAbletonLive8:
        case HostDetector::kAbletonLive:
            return kHostLive;
        case HostDetector::kLogic:
            return kHostLogic;
        case HostDetector::kFruityLoops:
            return kHostFruityLoops;
        case HostDetector::kCubase4:
        case HostDetector::kCubase5:
        case HostDetector::kVstBridge:
        case HostDetector::kCubase6:
        case HostDetector::kCubase7:
        case HostDetector::kCubase:
            return kHostCubase;
        case HostDetector::kSonar8:
        case HostDetector::kSonar:
            return kHostSonar;
        case HostDetector::kStudioOne:
            return kHostStudioOne;
        case HostDetector::kProTools:
            return kHostProTools;
        case HostDetector::kReaper:
            return kHostReaper;
        case HostDetector::kDigitalPerformer:
            return kHostDigitalPerformer;
        default:
            return kHostOther;
    }
}

bool BaseController::IsProcessExiting()
{
    return JuceVorlakeLib::ToolkitTimers::IsProcessExiting();
}

int BaseController::GetLiveControllerCount()
{
    return sLiveControllers.load();
}

// -- UI toolkit registry -----------------------------------------------------------------------

void BaseController::InitJuceGui(BaseController* inController)
{
    std::lock_guard<std::mutex> lock(JuceRegistryMutex());
    auto& registry = JuceRegistry();
    if (!registry.empty())
        CLog::Write("gui", kLogError, "JUCE already initialized, ", registry.size(), " running.");
    else
    {
        CLog::Write("gui", kLogNotice, "JUCE INITIALIZE GUI");
        // No X connection before an editor is made (createView opens it): the
        // toolkit's desktop, which the look and feel below makes, would
        // connect at once. A server that goes away closes the editors.
        DeferEditorDisplay(CloseEditorsOnLostDisplay);
        // Menus, alerts and every component without a look of its own draw
        // with the fonts and colours of the GUI file's lookandfeel section.
        juce::LookAndFeel::setDefaultLookAndFeel(JuceVorlakeLib::ALookAndFeel::GetInstance());
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (juce::Component* component = juce::Desktop::getInstance().getComponent(i))
                component->sendLookAndFeelChange();
        // Announcements reach screen readers through the toolkit.
        SetAccessibilityAnnouncer([](std::string_view inText) {
            juce::AccessibilityHandler::postAnnouncement(
                juce::String::fromUTF8(inText.data(), static_cast<int>(inText.size())),
                juce::AccessibilityHandler::AnnouncementPriority::medium);
        });
    }
    registry.push_back(inController);
}

void BaseController::CloseEditorsOnLostDisplay()
{
    std::vector<BaseController*> controllers;
    {
        std::lock_guard<std::mutex> lock(JuceRegistryMutex());
        controllers = JuceRegistry();
    }
    for (BaseController* controller : controllers)
        if (auto* view = dynamic_cast<JucedBaseView*>(controller->GetPlugView()))
            view->CloseForLostDisplay();
}

void BaseController::ShutdownJuceGui(BaseController* inController)
{
    std::lock_guard<std::mutex> lock(JuceRegistryMutex());
    auto& registry = JuceRegistry();
    // Every listing of the controller goes, also that of an initialise run
    // twice without a terminate: a listing left behind would have the
    // lost-display path call into the controller after it was destroyed (a
    // crash), and the GUI would never be shut down.
    registry.erase(std::remove(registry.begin(), registry.end(), inController), registry.end());
    if (!registry.empty())
        CLog::Write("gui", kLogError, "JUCE shutdowned asked, still ", registry.size(), " running.");
    else
    {
        CLog::Write("gui", kLogNotice, "JUCE SHUTDOWN GUI ", registry.size(), " instance");
        JuceVorlakeLib::ReleaseEditorLookAndImages();
        SetAccessibilityAnnouncer({});
    }
}

void BaseController::ReleaseJuceRegistry()
{
    if (sLiveControllers.load() == 0)
        ReleaseKeptObject<JuceRegistryStore>();
}

std::size_t BaseController::GetJuceGuiControllerCount()
{
    std::lock_guard<std::mutex> lock(JuceRegistryMutex());
    return JuceRegistry().size();
}

void BaseController::StartMessagePump()
{
    StopMessagePump();
    Steinberg::FUnknownPtr<Steinberg::Linux::IRunLoop> runLoop(getHostContext());
    if (!runLoop)
        return;
    auto pump = Steinberg::owned(new JuceMessagePump());
    if (runLoop->registerTimer(pump, JuceMessagePump::kIntervalMs) == Steinberg::kResultOk)
    {
        mRunLoop = runLoop;
        mMessagePump = pump;
        // The timer stays for what the descriptors do not cover (the toolkit's timers).
        for (const int fd : JuceMessagePump::QueueDescriptors())
            runLoop->registerEventHandler(pump, fd);
    }
}

void BaseController::StopMessagePump()
{
    if (mRunLoop && mMessagePump)
    {
        mRunLoop->unregisterEventHandler(mMessagePump);
        mRunLoop->unregisterTimer(mMessagePump);
    }
    mMessagePump = nullptr;
    mRunLoop = nullptr;
}

// -- initialize -----------------------------------------------------------------------------

Steinberg::tresult PLUGIN_API BaseController::initialize(Steinberg::FUnknown* inContext)
{
    try
    {
        if (mInitialised && IsPlainVst3Host())
            return Steinberg::kResultOk;
        const bool initialised = InitializeSteps(inContext);
        // Behind the statics the start has made.
        WatchProcessExit();
        return initialised ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    catch (const std::exception& error)
    {
        CLog::WriteAssertFailNoThrow(error.what(), __LINE__, LogFileBaseName(__FILE__));
    }
    catch (...)
    {
        CLog::WriteAssertFailNoThrow("false", __LINE__, LogFileBaseName(__FILE__));
    }
    return Steinberg::kResultFalse;
}

bool BaseController::InitializeSteps(Steinberg::FUnknown* inContext)
{
    CLog::Write("init", kLogDebug, KYV_LOG_HERE);
    CLog::Write("description", kLogNotice, "VST3 64 bits");

    // A second initialize under a wrapper, the AAX shell or the stand-alone
    // host is refused below (the context is still held), and the controller
    // stays initialised and keeps processing. The message listener and the
    // MIDI output manager are kept then: the audio path holds the manager
    // (its parameter queue is read every block), the parameter registry holds
    // it as a listener, and the swap hook starts timers on the listener from
    // the asking thread; replacing them would free what those still use (a
    // crash), and close the hardware controller's port with no definitions
    // left in the new manager (a controller gone dead without a sign).
    const bool refusedReentry = getHostContext() != nullptr;

    InitJuceGui(this);
    if (!refusedReentry)
    {
        if (mMessageListener)
            mMessageListener->DetachController();
        mMessageListener = std::make_unique<BaseControllerMessageListener>(this);
    }
    mMessageListener->postMessage(new juce::Message());

    mNotifier.SetIgnoreRemovals(false);

    if (!refusedReentry)
        CreateOutputMidiManager();
    mInstrumentId = kMainInstrumentId;

    if (refusedReentry)
        return false;
    if (SingleComponentEffect::initialize(inContext) != Steinberg::kResultOk)
        return false;
    StartMessagePump();

    if (IsPlainVst3Host())
    {
        mNksHostCallback = nullptr;
        void* callback = nullptr;
        if (inContext != nullptr &&
            inContext->queryInterface(nks::INKSHostCallback::iid, &callback) == Steinberg::kResultOk &&
            callback != nullptr)
            mNksHostCallback =
                Steinberg::owned(static_cast<Steinberg::FUnknown*>(static_cast<nks::INKSHostCallback*>(callback)));
    }

    // The working "tmp" folder is the user's (under the program-data folder),
    // never one beside the bundle's resources: a bundle installed for all
    // users is read-only, so that folder could not be made there, and every
    // MIDI configuration and preference the user saves into it would fail to
    // be written and be gone at the next start.
    if (const std::string userMidiConfig = GetUserMidiConfigPath(); !userMidiConfig.empty())
    {
        std::error_code error;
        std::filesystem::create_directories(GetParentDirectory(userMidiConfig), error);
    }

    // The preset manager and its loader thread (BaseControllerPresets.cpp).
    CreatePresetManager();

    mSlots[0][0].mPreferences.Load();

    std::vector<std::uint32_t> browserInstruments;
    InitPresetDatabase(browserInstruments);

    CreateOutputHWManager();

    // The hardware controller models: the macro mappings' list, the
    // "MIDI Controller" items and the definitions a connected device matches.
    // A refused definition file ends initialize through its catch: the host
    // is told the instance failed rather than given one whose hardware
    // controllers are silently missing.
    std::vector<std::string> controllerNames;
    if (!mMidiControllersPath.empty())
    {
        controllerNames = mOutputMidiManager->ParseControllerNames(mMidiControllersPath, true);
        mParamMappingMgr.SetHardwareControllerNames(controllerNames);
        mOutputMidiManager->mDefinitionNames = controllerNames;
    }

    if (mSlots[0][0].mInstrumentId == 0)
        mSlots[0][0].mInstrumentId = kMainInstrumentId;
    mSlots[1][0].mInstrumentId = mSlots[0][0].mInstrumentId;

    mContentLoader = CreateContentLoader(mSlots[0][0].mInstrumentId, 1, controllerNames);
    if (!mContentLoader)
    {
        CLog::Write("description", kLogError, "No reader for the instrument description");
        return false;
    }

    mHostName = HostNameOf(inContext);

    int loadResult = MultiThreadLoader::kReadFailed;
    {
        CTiming timing("Read Parameter XML " + GetFileName(mParamXML), kLogNotice, "timing");
        // Without a description the path is empty: the loader refuses it with
        // its own line and reports the failure.
        loadResult = mContentLoader->Run(mParamXML, mHostName);
    }
    mInstrumentDisplayName = GetInstrumentTableName(mContentLoader->GetInstrumentId());
    if (loadResult == MultiThreadLoader::kReadFailed)
        return false;

    // The default preset is read before the parameters exist and applied
    // once the engines do (below).
    const bool hasDefaultPreset = ReadDefaultPresetAtStart();

    if (!CreateParameters(GetSlotData(0), mSlots[0][0].mInstrumentId))
        return false;
    if (!ConnectPresetManagerMappings())
        return false;

    CreateProgramLists();

    LoadActionsXml(GetSlotData(0), mSlots[0][0].mInstrumentName);

    if (!InitProcessing())
        return false;

    // Initial values: the default preset (BaseControllerState.cpp), applied
    // once the mapping manager, the program lists, the actions and the
    // engines exist; its load binds the engines. Without one the engines are
    // bound to the descriptors' defaults here. A default preset that could
    // not be applied is bound here too: its load may have stopped before the
    // binding, and the engine would play with none of the values the
    // controller shows.
    if (!InitStateAtStart(hasDefaultPreset))
    {
        mApplyingInitialValues = true;
        if (mEngineHost)
            mEngineHost->BindParamsToEngines(*this, 0);
        mApplyingInitialValues = false;
    }
    ApplySlotPreferences(0);

    RegisterOwnListeners();

    const auto [panicId, hasPanic] = FindSlotParamIdByName(mSlots[0][0].mInstrumentId, 0, "Panic");
    mPanicParamId = hasPanic ? static_cast<std::int64_t>(panicId) : -1;

    mHostCode = HostCodeOfHostKind(HostDetector::DetectHost());

    LoadMidiConfigurations();
    LoadHardwareControllerDefinitions();
    InitEditServices();

    if (mOutputHWManager)
        mOutputHWManager->SendSoftConnect(true);

    // The hardware filter display starts at its first item.
    if (mPresetManager)
        mPresetManager->SetHardwareFilterDisplay(0.f);

    mInitialised = true;
    mNotReady.store(false);

    // Every listener of the preset manager learns the current preset.
    if (mPresetManager)
        mPresetManager->NotifyCurrentPresetChanged();

    mParamMappingMgr.SetReady(true);
    // The selection puts back the mappings the slot already had: it neither
    // marks the preset modified nor reports a refused host edit.
    mSlotSelecting.store(true);
    try
    {
        mParamMappingMgr.SelectSlot(0);
    }
    catch (...)
    {
        mSlotSelecting.store(false);
        throw;
    }
    mSlotSelecting.store(false);
    // The slot load may have written the default macro mappings (data values):
    // saves from other threads start from them.
    RefreshStateBaseline();

    for (std::uint32_t part = 1; part <= 2 && mPresetManager; ++part)
        SetSlotActive(part, static_cast<std::int32_t>(mSlots[0][part].mInstrumentId));

    if (ProcessDataManager* data = mEngineHost ? mEngineHost->FindProcessDataManager() : nullptr)
    {
        // Digital Performer would take the engines' MIDI output back as input.
        if (GetHostCode() == kHostDigitalPerformer)
            data->GetMidiOutputSettings().mEnabled = false;
        data->SetLiveHost(GetHostCode() == kHostLive && IsPlainVst3Host());
    }

    ApplyAccessibilitySwitch();

    CLog::Write("init", kLogDebug, KYV_LOG_HERE, "exit");
    return true;
}

void BaseController::ApplyAccessibilitySwitch()
{
    const auto id = GetReservedInternalParamId(kReservedInternalEnableAccessibility, 0);
    if (!id)
        return;
    const std::optional<std::string> text = ReadSmallTextFile(mAccessibilityStatePath, "gui");
    if (text && !text->empty())
    {
        const bool on = IsAccessibilityOnText(*text);
        SetAccessibilityMode(on);
        SetParamValue(kSourceInternal, *id, ParamValue(on ? 1.f : 0.f));
    }
    else
        SetAccessibilityState(GetParamValueById(*id) > 0.5f);
}

std::unique_ptr<ProcessDataManager> BaseController::CreateProcessDataManager()
{
    return std::make_unique<ProcessDataManager>();
}

bool BaseController::InitProcessing()
{
    addAudioOutput(u"Stereo Out", Vst::SpeakerArr::kStereo);
    addEventInput(u"Midi In", 16);
    // A product with audio previews plays them over its output; the audio
    // entry is still closed here.
    if (UsesAudioPreview() && !mPreviewStreamer)
    {
        mPreviewStreamer = std::make_unique<AudioPreviewStreamer>();
        mPreviewHousekeeping = std::make_unique<AudioPreviewHousekeeping>(*mPreviewStreamer);
    }
    mAudio.mPreview.store(mPreviewStreamer.get(), std::memory_order_release);
    // The product's own voice limits hold from the engine's first values on.
    if (PolyLimiter* limiter = GetPolyLimiter(0))
        try
        {
            limiter->SetInstrument(kMainInstrumentId, false);
        }
        catch (const std::exception& error)
        {
            CLog::Write("parameters", kLogError, error.what());
        }

    mEngineHost = CreateEngineHost();
    if (!mEngineHost)
    {
        CLog::Write("init", kLogNotice, "[BaseController] no engine host: processing outputs silence");
        InitAudioEntry();
        return true;
    }
    if (!mEngineHost->Init(*this))
    {
        // An engine module the loader refused (cut short, not a module): the
        // plug-in stays, silent, and says why in the log and its editor.
        // initialize answers ok all the same: a host that saw it fail could
        // drop the plug-in and its saved state from the project, where kept
        // they play again once the module is whole.
        if (const std::string refusal = Win32Layer::GetLastLoaderMessage(); refusal.rfind("refused module ", 0) == 0)
        {
            mEngineProblem = "The sound engine could not be loaded: " + refusal;
            CLog::Write("init", kLogError, mEngineProblem, " - the plug-in stays silent");
            std::fprintf(stderr, "KYV V: %s - the plug-in stays silent\n", mEngineProblem.c_str());
            mEngineHost.reset();
            InitAudioEntry();
            return true;
        }
        CLog::Write("init", kLogError,
                    mEngineHost->DidManagerInitFail() ? "mPlugInsManager->Init(this) failed: "
                                                      : "mPlugInsManager->LoadPlugInsFactories() failed: ",
                    KYV_LOG_HERE, " (Vorlake::WrapperLib::BaseController::InitProcessing)");
        // The audio entry stays closed (it opens only in InitAudioEntry): the
        // audio thread must not reach a mixer whose engines failed to load.
        return false;
    }
    // The engine module's load and the engines' creation, timed around the
    // factories' load alone.
    mPerformanceManager->SetNamedDataPoint("Audio Engine Creation", "ms", mEngineHost->GetEngineCreationMs());
    // Slot 0's engine-cache settings configure the host once its engines exist.
    if (const auto* cache = dynamic_cast<const EngineCacheAction*>(mSlotActions[0].mEngineCache.get()))
        if (PlugInsManager* manager = mEngineHost->FindPlugInsManager())
        {
            manager->ApplyEngineCacheSettings(cache->GetSettings());
            manager->InitEngineCache();
        }
    InitAudioEntry();
    return true;
}

void BaseController::SetPresetTransition(std::int32_t inKind, bool inWaitForAsyncLoad)
{
    if (PlugInsManager* manager = mEngineHost ? mEngineHost->FindPlugInsManager() : nullptr)
    {
        manager->SetTransitionKind(inKind);
        manager->SetWaitForAsyncLoad(inWaitForAsyncLoad);
    }
    mAudio.mSwapper.SetTransitionMode(inKind);
}

bool BaseController::IsEffect() const
{
    return JuceVorlakeLib::InstrumentCatalog::IsEffect(kMainInstrumentId);
}

OutputMidiManager* BaseController::CreateOutputMidiManager()
{
    mOutputMidiManager = std::make_unique<OutputMidiManager>(this);
    return mOutputMidiManager.get();
}

void BaseController::CreateOutputHWManager()
{
    // The hardware follows the undo and redo state: its listener moves from
    // the old manager to the new one, which learns the current state at once.
    JuceVorlakeLib::IUndoSystemGetter& undo = GetUndoSystemGetter();
    if (mOutputHWManager)
        undo.RemoveUndoListener(&mOutputHWManager->GetUndoListener());
    if (!mHardwareOwner)
        mHardwareOwner = std::make_unique<ControllerHardwareOwner>(*this);
    mOutputHWManager = std::make_unique<OutputHWManager>(*mHardwareOwner);
    mOutputHWManager->OnUndoStateChanged();
    undo.AddUndoListener(&mOutputHWManager->GetUndoListener());
    AttachHardwareToPlaylists();
}

void BaseController::AttachHardwareToPlaylists()
{
    // The playlist controller's entry loads and menu picks reach the hardware's screen.
    if (mPresetBrowserController)
        if (JuceVorlakeLib::PlaylistController* playlists = mPresetBrowserController->GetPlaylistController())
            playlists->SetHardwareOutput(mOutputHWManager.get());
}

std::unique_ptr<ContentLoader> BaseController::CreateContentLoader(std::uint32_t inInstrumentId,
                                                                   std::uint32_t inReadProcessors,
                                                                   const std::vector<std::string>& inControllerNames)
{
    return std::make_unique<ContentLoader>(inInstrumentId, inReadProcessors != 0, inControllerNames);
}

bool BaseController::InitPresetDatabase(std::vector<std::uint32_t>& outInstrumentIds)
{
    namespace Catalog = JuceVorlakeLib::InstrumentCatalog;
    outInstrumentIds.clear();
    XmlRapidDocument document;
    std::string text;
    XmlNode* root = mGUIXML.empty() ? nullptr : LoadXmlRootNode(mGUIXML, document, text);
    if (root == nullptr)
    {
        CLog::Write("init", kLogError, "GUI XML file not found for database initialization ", mGUIXML);
        return false;
    }
    std::string databasePath = JuceVorlakeLib::GetPresetsRootFolder();
    if (!databasePath.empty() && databasePath.back() != '/' && databasePath.back() != '\\')
        databasePath += '/';
    databasePath += "db.db3";
    std::replace(databasePath.begin(), databasePath.end(), '\\', '/');

    std::vector<std::string> names;
    const XmlNode* database = root->first_node("database");
    if (database != nullptr)
    {
        if (const XmlAttribute* attribute = FindXmlAttribute(database, "instruments"))
        {
            std::string list(XmlValue(attribute));
            std::size_t start = 0;
            while (start <= list.size())
            {
                const std::size_t end = std::min(list.find(',', start), list.size());
                std::string name = list.substr(start, end - start);
                name.erase(0, name.find_first_not_of(" \t\r\n"));
                std::uint32_t index = Catalog::GetIndexFromName(name);
                if (index == 0)
                    index = Catalog::GetIndexFromFullName(name);
                if (index == 0)
                    KYV_THROW("Error: Unknown instrument name '", name, "' in gui xml. ");
                names.push_back(name);
                outInstrumentIds.push_back(index);
                start = end + 1;
            }
        }
        else
        {
            const std::string name = "KYV";
            const std::uint32_t index = Catalog::GetIndexFromName(name);
            if (index == 0)
                KYV_THROW("Error: Unknown default instrument name '", name, "' for browser config. ");
            names.push_back(name);
            outInstrumentIds.push_back(index);
        }
    }
    else
    {
        const std::string fullName = Catalog::GetFullName(kMainInstrumentId, true);
        if (!fullName.empty())
            names.push_back(fullName);
        else
            databasePath.clear();
        outInstrumentIds.push_back(kMainInstrumentId);
    }

    const bool existed = !databasePath.empty() && std::filesystem::exists(databasePath);
    CreatePresetBrowserController(databasePath, names);
    // The manager must hold the browser controller (throws when it does not).
    if (mPresetManager)
        mPresetManager->GetPresetBrowserController();
    if (mPresetBrowserController)
        mPresetBrowserController->SetDatabaseExisted(existed);
    return true;
}

// -- terminate ------------------------------------------------------------------------------

Steinberg::tresult PLUGIN_API BaseController::terminate()
{
    Steinberg::tresult result = Steinberg::kResultFalse;
    try
    {
        CLog::Write("exit", kLogDebug, KYV_LOG_HERE);
        mNotReady.store(true);
        TerminateSteps();
        result = SingleComponentEffect::terminate();
        // A later start without a default preset file must not find the old one.
        ResetDefaultPresetData();
        mInitialised = false;
    }
    catch (const std::exception& error)
    {
        CLog::Write("internal", kLogError, "could not terminate with exception : ", error.what());
    }
    catch (...)
    {
        CLog::Write("internal", kLogError, "could not terminate");
    }
    // The result is still the false it started as when the clean-up above did
    // not complete (an exception cut it short): however far it got, the host
    // context, parameters, buses and units go, or the next initialize would
    // find them in its way. The toolkit registration is given back always.
    if (result == Steinberg::kResultFalse)
    {
        try
        {
            parameters.removeAll();
            // Slot 0's index of the same parameters goes with them.
            for (auto& set : mSlots)
                set[0].Params().mVstParameters.clear();
            removeAllBusses();
            clearUnitsAndLists();
            SingleComponentEffect::terminate();
        }
        catch (...)
        {
        }
        mInitialised = false;
    }
    ShutdownJuceGui(this);
    return result;
}

void BaseController::TerminateSteps()
{
    // The hardware display drops the plug-in's last text.
    try
    {
        SendDisplayQuitMessage();
    }
    catch (const std::exception& error)
    {
        CLog::Write("exit", kLogError, "SendDisplayQuitMessage: ", error.what());
    }
    // The console reaches everything below: it goes first.
    mRemoteController.reset();
    // Reactions posted or delayed by reserved parameters run no more.
    StopReservedParamReactions();
    // A delayed "Retry" of the MIDI port popup finds the controller gone.
    mHardwareServicesAlive = std::make_shared<int>(0);
    // Widgets hold parameter bindings: the GUI goes before the parameters.
    ReleaseGui();
    // No preset load starts or waits any more (the manager goes later).
    StopPresetManager();

    // The parts whose stream data is reset below are those the engines
    // played: counted before the engines go.
    std::uint32_t engineSlots = 0;
    if (mEngineHost)
        if (PlugInsManager* manager = mEngineHost->FindPlugInsManager())
            engineSlots = manager->GetSlotCount();

    // No block runs any more once the audio entry is closed; the engines
    // stop before anything they are bound to goes.
    CloseAudioEntry();
    if (mEngineHost)
        mEngineHost->Release();
    mEngineHost.reset();

    // The hardware controller's port closes with the plug-in: a host may keep
    // the object long after it terminated it.
    if (mOutputMidiManager)
    {
        for (const std::int32_t id : mOutputMidiManager->mListenedParamIds)
            UnregisterParamListener(static_cast<std::uint32_t>(id), mOutputMidiManager.get());
        mOutputMidiManager->mListenedParamIds.clear();
        mOutputMidiManager->CloseDevices();
    }

    ResetSlotDataParams(mSlots[0][0].mInstrumentId, 0);
    for (std::uint32_t slot = 1; slot < kSlotCount; ++slot)
        if (slot < engineSlots && mSlots[0][slot].mInstrumentId != 0)
            ResetSlotDataParams(mSlots[0][slot].mInstrumentId, slot);

    mParamMappingMgr.ResetAllSlots();
    mParamMappingMgr.SetReady(false);

    UnregisterOwnListeners();
    ReleaseEditServices();
    mNotifier.ClearAll();

    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
        SaveSlotPreferences(slot);

    DeletePresetManager();

    CLog::Write("exit", kLogDebug, "[BaseController] terminate: slots cleared");
    mNksHostCallback = nullptr;
    StopMessagePump();

    // Messages still queued for this controller are dropped.
    if (mMessageListener)
        mMessageListener->DetachController();

    parameters.removeAll();
    mLoadingParameters.removeAll();
    ClearSlotRecords();
    removeAllBusses();
    clearUnitsAndLists();
    mPresetBrowserController = nullptr;
}

void BaseController::ClearSlotRecords()
{
    for (auto& set : mSlots)
        for (SlotRecord& record : set)
            record.Clear();
    mParamIdSets[0] = WellKnownParamIds(0);
    mParamIdSets[1] = WellKnownParamIds(1);
    mOwnListenerIds.clear();
}

void BaseController::ClearUnitLists()
{
    clearUnitsAndLists();
}

} // namespace Vorlake::WrapperLib
