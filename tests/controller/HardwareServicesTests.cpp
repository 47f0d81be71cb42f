// The controller's services for hardware keyboards, parts and the
// stand-alone host, in process over a copy of the bundle's description that
// carries the reserved parameters these services write and a controller
// definition file; and through kyv-host, as the stand-alone host and an NKS
// host reach them.
#include "ControllerTestSupport.h"
#include "EditedDescription.h"
#include "HostTestSupport.h"
#include "PopulationSupport.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/Orvex/OrvexFormat.h"
#include "Midi/HardwarePayload.h"
#include "Midi/OutputHWManager.h"
#include "Params/EditSource.h"
#include "Params/ParameterDescriptors.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/NKSHostNotifier.h"
#include "VST3/NksVst2Wrapper.h"
#include "basictools/DebugOutput.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/WorkerThread.h"
#include "controller/gui/KYVController.h"
#include "platform/host/ComponentHandler.h"
#include "platform/host/PluginModule.h"
#include "platform/nks/nks.h"
#include "platform/standalone/istandalonehost.h"
#include "platform/vst2/audioeffect.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/pluginfactory.h"

#include "tests/support/MessageLoopWaits.h"

#include <gtest/gtest.h>
#include <utility>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

namespace fs = std::filesystem;

// The reserved parameters the services write, added to the description (the
// keyboard notes are the instrument's own).
const char* kExtraParams = R"(
    <param name="Mono" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="MonoInput" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="MonoOutput" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="MPE_Enabled" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="MPE_GlobalChannel" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="MPE_NoteChannelsNb" transmittedtoprocessor="0" mapping-min="0" mapping-max="1" defaultvalnorm="1.0"/>
    <param name="MPE_SlideCC" transmittedtoprocessor="0" mapping-min="0" mapping-max="1" defaultvalnorm="0.0"/>
    <param name="Slot1_MidiChannel" transmittedtoprocessor="0"><item from="1" to="16" text="Ch "/></param>
    <param name="Slot1_TransposeOctave" transmittedtoprocessor="0"><item from="1" to="7" text="Oct "/></param>
    <param name="SlotActive1" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="SlotActive2" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="MIDI Controller Lock" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="ControllerTabSelect1" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="ControllerTabSelect2" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="ControllerTabSelect3" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="Anti-aliasing" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="FrameLimiter" transmittedtoprocessor="0"><item from="0" to="3" text="x"/></param>
    <param name="SlotTransfer1_Feedback" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="SlotTransfer2_Feedback" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="SlotTransfer1_Algorithm" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
    <param name="GUI Size" transmittedtoprocessor="0"><item text="100%"/><item text="125%"/><item text="150%"/><item text="200%"/></param>
    <param name="Variations" transmittedtoprocessor="0" mapping-min="0" mapping-max="1" defaultvalnorm="0.0"/>
    <param name="StartPage" transmittedtoprocessor="0"><item text="Browser"/><item text="Edit"/></param>
    <param name="MidiEvent" transmittedtoprocessor="0"><item_list name="OffOn"/></param>
)";

// Controller models: a default one, then one whose device adds a port number.
// Each is a complete definition (a device name, no port opened): initialize
// refuses a file with a definition it cannot read.
const char* kControllers = R"(<?xml version="1.0"?>
<rootnode>
  <defaultcontroller name="None"/>
  <controller name="Other 10 Keys" midiname="Other 10 Keys" openoutput="0"/>
  <controller name="Fixture KeysPort" midiname="Fixture KeysPort" openoutput="0"/>
  <controller name="Spare" midiname="Spare" openoutput="0"/>
</rootnode>
)";

// A bundle of the real binaries whose description has the extra parameters
// and whose controllers folder has the definitions above.
const std::string& FixtureBundle()
{
    static const std::string bundle = [] {
        const std::string description = controllertest::EditedDescription("hardware", [](std::string& ioXml) {
            const auto end = ioXml.find("  </internal>");
            EXPECT_NE(end, std::string::npos);
            ioXml.insert(end, kExtraParams);
        });
        const std::string resources = fs::path(description).parent_path().string();
        const std::string target = fs::path(resources).parent_path().parent_path().string();
        fs::create_directories(resources + "/controllers");
        std::ofstream(resources + "/controllers/controllers.prefmidi.xml") << kControllers;
        return target;
    }();
    return bundle;
}

std::string FixtureResources()
{
    return FixtureBundle() + "/Contents/Resources";
}

class FixtureController : public Vorlake::KYV::KYVController
{
public:
    FixtureController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        // A rebuild's record of used components lands beside the copy.
        mGUIXML = controllertest::ScratchGuiFile(KYV_BUNDLE_RESOURCES);
        // The description and controller definitions of the fixture.
        mParamXML = FixtureResources() + "/KYV V.xml";
        mMidiControllersPath = FixtureResources() + "/controllers/controllers.prefmidi.xml";
    }
    using BaseController::mDeferredTasks;
    using BaseController::mPresetBrowserController;
    using BaseController::SetParamValue;
    // What a load prepares: the instrument of a slot's loading set.
    void SetLoadingInstrument(std::uint32_t inSlot, std::uint32_t inInstrument)
    {
        mSlots[1][inSlot].mInstrumentId = inInstrument;
    }
};

// The log lines of the controller's start, shown when it fails.
class StartLog : public CLog::Output
{
public:
    StartLog()
    {
        CLog::GetInstance()->SetLogInRelease(true, false);
        CLog::GetInstance()->SetOutputListener(this);
    }
    ~StartLog() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false, false);
    }
    void Write(const std::string& inLine) override { mText += inLine; }
    std::string mText;
};

class HardwareServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new FixtureController());
        mHost = owned(new Vst::HostApplication(mHostName));
        StartLog log;
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk) << log.mText;
        mBrowser = mController->GetPresetBrowserController();
        ASSERT_NE(mBrowser, nullptr);
        controllertest::FinishBrowserPopulation(*mBrowser);
    }
    void TearDown() override
    {
        if (mController->IsInitialised())
        {
            EXPECT_EQ(mController->terminate(), kResultOk);
        }
        // Delayed reactions (the port unlock, a MIDI port retry) still wait on
        // the message loop: let them run out (they do nothing after terminate)
        // rather than leave their timers behind at exit.
        Pump(300);
    }
    std::uint32_t Global(const char* inName)
    {
        for (std::uint32_t i = 0; i < kReservedGlobalCount; ++i)
        {
            if (GetReservedName(ReservedGroup::kGlobal, i) != inName)
                continue;
            if (const auto id = mController->GetReservedGlobalParamId(i, 0))
                return *id;
        }
        ADD_FAILURE() << "no reserved parameter " << inName;
        return 0;
    }
    float Value(std::uint32_t inId) { return mController->GetParamValueById(inId); }
    // The state a host saves of the fixture's controller.
    std::string SavedState()
    {
        auto saved = owned(new MemoryStream);
        EXPECT_EQ(mController->getState(saved), kResultOk);
        return std::string(saved->getData(), static_cast<std::size_t>(saved->getSize()));
    }
    // A second plug-in, started with controller parameter inId at inValue,
    // given inState as a host reopening the project gives it.
    IPtr<FixtureController> Reopen(std::uint32_t inId, float inValue, const std::string& inState,
                                   const char* inChosenAtStart = nullptr)
    {
        auto reopened = owned(new FixtureController());
        EXPECT_EQ(reopened->initialize(mHost->unknownCast()), kResultOk);
        reopened->SetParamValue(kSourceInternal, inId, ParamValue(inValue));
        if (inChosenAtStart != nullptr)
        {
            reopened->SelectHardwareControllerByName(inChosenAtStart);
            EXPECT_EQ(reopened->GetPresetBrowserController()->mHardwareDeviceName, inChosenAtStart);
        }
        auto in = owned(new MemoryStream(inState.data(), static_cast<TSize>(inState.size())));
        EXPECT_EQ(reopened->setState(in), kResultOk);
        return reopened;
    }
    // What the controller's screen shows: the bytes of its display parameter.
    std::string Shown()
    {
        const auto display = mController->GetReservedInternalParamId(9, 0);
        EXPECT_TRUE(display);
        if (!display)
            return {};
        const ParamValue* value = mController->FindParamInSlot(*display)->GetValue();
        std::size_t size = 0;
        const std::uint8_t* bytes = value->GetData(size);
        return std::string(reinterpret_cast<const char*>(bytes), size);
    }
    // Two rows in the browser's results, "Bells" and "Brass", whose files are not there.
    const std::vector<Vorlake::JuceVorlakeLib::ResultEntry>& ShowTwoResults()
    {
        auto& results = mBrowser->GetModel()->GetResults();
        results.clear();
        for (const char* name : {"Bells", "Brass"})
        {
            Vorlake::JuceVorlakeLib::ResultEntry& entry = results.emplace_back();
            entry.mId = Vorlake::JuceVorlakeLib::PresetDataId("Bank", name, "Keys", "Ann");
            entry.mId.mInstrumentId = 25;
            entry.mPath = (std::filesystem::path(controllertest::IsolatedHome()) / "no-such-bank" / name).string();
        }
        return results;
    }
    std::uint32_t MidiController()
    {
        const auto id = mController->GetReservedInternalParamId(kReservedInternalMidiController, 0);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    static void Pump(int inMilliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(inMilliseconds); }

    std::string mHostName = "Test Host";
    IPtr<FixtureController> mController;
    IPtr<Vst::HostApplication> mHost;
    PresetBrowserController* mBrowser = nullptr;
};

// -- Hardware browsing services --------------------------------------------------------------------

TEST_F(HardwareServicesTest, DeviceNamesMatchControllerItemsWithoutPortNumbers)
{
    const std::uint32_t id = MidiController();
    ASSERT_EQ(mController->FindParamInSlot(id)->GetNbItems(), 4u);
    struct Case
    {
        const char* mDevice;
        float mExpected;
    };
    const Case cases[] = {
        {"Fixture Keys 12 Port", 2.0f / 3.0f}, // " 12 " is a port number
        {"fixture keys 99 port", 2.0f / 3.0f}, // any letter case
        {"Fixture Keys 10 Port", 0.0f},        // a 0 is part of the name: no item
        {"Other 10 Keys", 1.0f / 3.0f},        // kept as it is, and found
        {"Unknown Device", 0.0f},
    };
    for (const Case& c : cases)
    {
        mController->SetParamValue(kSourceInternal, id, ParamValue(0.75f));
        mController->SelectHardwareControllerByName(c.mDevice);
        EXPECT_FLOAT_EQ(Value(id), c.mExpected) << c.mDevice;
        // The browser keeps the name as the device gave it.
        EXPECT_EQ(mBrowser->mHardwareDeviceName, c.mDevice);
    }
    EXPECT_EQ(NormaliseHardwareDeviceName("Fixture Keys 12 Port"), "FIXTURE KEYSPORT");
}

// A project saved with a hand-chosen controller reopens with it: the state
// keeps the controller's name, and the plug-in that reads it selects that
// controller again whatever it had chosen at start.
TEST_F(HardwareServicesTest, AProjectReopensWithTheControllerChosenInIt)
{
    const std::uint32_t id = MidiController();
    mController->SetParamValue(kSourceInternal, id, ParamValue(1.0f)); // "Spare"
    Pump(50);
    auto reopened = Reopen(id, 1.0f / 3.0f, SavedState()); // "Other 10 Keys" at start
    Pump(200);
    EXPECT_FLOAT_EQ(reopened->GetParamValueById(id), 1.0f);
    EXPECT_EQ(reopened->GetPresetBrowserController()->mHardwareDeviceName, "Spare");
    EXPECT_EQ(reopened->terminate(), kResultOk);
}

// A project saved with no controller name keeps the controller the plug-in
// chose at start for what is plugged in: the browser still serves it.
TEST_F(HardwareServicesTest, AProjectSavedWithoutAControllerNameKeepsTheOneChosenAtStart)
{
    const std::uint32_t id = MidiController();
    mController->SetParamValue(kSourceInternal, id, ParamValue(1.0f)); // "Spare"
    const auto nameId = mController->GetReservedInternalParamId(8, 0);
    ASSERT_TRUE(nameId);
    const ParamValue* stored = mController->FindParamInSlot(*nameId)->GetValue();
    ASSERT_FALSE(stored->IsFloat());
    std::size_t size = 0;
    stored->GetData(size);
    const std::vector<char> zeros(size, '\0');
    ParamValue empty;
    empty.SetData(zeros.data(), zeros.size());
    ASSERT_TRUE(mController->SetParamValue(kSourceInternal, *nameId, empty));
    std::size_t kept = 0;
    const std::uint8_t* text = mController->FindParamInSlot(*nameId)->GetValue()->GetData(kept);
    ASSERT_TRUE(kept == 0 || text[0] == 0);
    auto reopened = Reopen(id, 1.0f / 3.0f, SavedState(), "Other 10 Keys");
    EXPECT_FLOAT_EQ(reopened->GetParamValueById(id), 1.0f / 3.0f);
    EXPECT_EQ(reopened->GetPresetBrowserController()->mHardwareDeviceName, "Other 10 Keys");
    EXPECT_EQ(reopened->terminate(), kResultOk);
}

TEST_F(HardwareServicesTest, BrowseTypeWritesTheControllerLockOnlyForKnownTypes)
{
    const std::uint32_t lock = Global("MIDI Controller Lock");
    const std::pair<int, float> cases[] = {{2, 1.0f}, {0, 0.0f}, {2, 1.0f}, {1, 0.0f}, {2, 1.0f}, {3, 1.0f}};
    for (const auto& [type, expected] : cases)
    {
        mController->SetBrowseType(type);
        EXPECT_EQ(mBrowser->mBrowseType, type);
        EXPECT_FLOAT_EQ(Value(lock), expected) << "type " << type;
    }
}

// Locking from the hardware or the host: the controller is chosen again by
// its name and the browse type follows whether the port could be locked.
TEST_F(HardwareServicesTest, TheControllerLockTakesThePortOrFallsBack)
{
    const std::uint32_t lock = Global("MIDI Controller Lock");
    OutputMidiManager& midi = *mController->GetOutputMidiManager();
    mBrowser->mHardwareDeviceName.clear();
    mController->SetBrowseType(2);
    const bool hasPort = midi.GetOutputPort() != nullptr;
    mController->SetParamValue(kSourceHost, lock, ParamValue(1.0f));
    EXPECT_EQ(mBrowser->mHardwareDeviceName, midi.GetCurrentControllerName()) << "chosen again by its name";
    const bool locked = hasPort && midi.mPortLocked;
    EXPECT_EQ(mBrowser->mBrowseType, locked ? 2 : 0);
    EXPECT_FLOAT_EQ(Value(lock), locked ? 1.0f : 0.0f) << "written back by the browse type";
}

// Switching the lock on connects the controller's screen, and then sends a
// controller with a screen tree its eight screen buttons again (blank until
// their nodes draw them), each once. The controller is the list's first, as
// the bundle's default one is, so that choosing it again by its name keeps
// its tree.
TEST_F(HardwareServicesTest, TheControllerLockSendsAScreenTreeItsButtonsAgain)
{
    const std::uint32_t lock = Global("MIDI Controller Lock");
    // The screen tree of "None" lies in a resource folder of its own, not
    // beside the controller definitions: it is found all the same.
    const fs::path extra = fs::path(hosttest::tempDir()) / "extra-resources";
    const fs::path browserFolder = extra / "controllers" / "browser";
    const fs::path treeFile = browserFolder / "None-generated.xml";
    fs::create_directories(browserFolder);
    fs::copy_file(fs::path(FixtureResources()) / "controllers" / "browser" / "Orvex-generated.xml", treeFile,
                  fs::copy_options::overwrite_existing);
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(extra.string());
    struct RemoveFile
    {
        fs::path mFile;
        ~RemoveFile() { fs::remove(mFile); }
    } removeTree{treeFile};
    mController->SetParamValue(kSourceInternal, MidiController(), ParamValue(0.0f));
    ASSERT_EQ(mController->GetOutputMidiManager()->GetCurrentControllerName(), "None");
    OutputHWManager& hardware = *mController->GetOutputHWManager();
    ASSERT_TRUE(hardware.BuildSysexBrowser("None", false));
    MidiControllerBrowser* tree = hardware.GetSysexBrowser();
    ASSERT_NE(tree, nullptr);
    hardware.mSoftConnectSent = false;
    std::vector<MidiControllerBrowser::Bytes> sent; // after the soft connect
    boost::signals2::scoped_connection follow =
        tree->mMessageSignal.connect([&](const MidiControllerBrowser::Bytes& inMessage) {
            if (hardware.mSoftConnectSent)
                sent.push_back(inMessage);
        });
    mController->SetParamValue(kSourceHost, lock, ParamValue(1.0f));
    ASSERT_EQ(hardware.GetSysexBrowser(), tree);
    EXPECT_TRUE(hardware.mSoftConnectSent);
    for (std::uint8_t button = 1; button <= 8; ++button)
    {
        OrvexFormat::Message blank(button);
        blank.AddField(0, OrvexFormat::FieldValue::OfByte(0));
        EXPECT_EQ(std::count(sent.begin(), sent.end(), blank.Serialize()), 1) << "button " << int(button);
    }
}

TEST_F(HardwareServicesTest, AFailedPortIsShownOnceTheEditorExistsAndRetriedOnlyWhileTheControllerLives)
{
    OutputMidiManager& midi = *mController->GetOutputMidiManager();
    // (The missing shared-port library's notice, queued at start, is another test's.)
    mController->mDeferredTasks.clear();
    // The current definition's own flag decides: "Quiet" has none, "Spare"
    // has it (neither is plugged in, so the retry opens nothing).
    const std::string definitions = hosttest::tempDir() + "/popup_controllers.prefmidi.xml";
    std::ofstream(definitions) << R"(<rootnode><defaultcontroller name="None"/>
  <controller name="Quiet" midiname="Quiet Out"/>
  <controller name="Spare" midiname="Spare Out"><flags singleinstance_link="1"/></controller>
</rootnode>)";
    ASSERT_TRUE(midi.LoadControllersFile(definitions, [](const std::string&) { return UINT32_MAX; }));
    for (const char* name : {"Quiet", "Spare"})
    {
        ASSERT_TRUE(midi.SelectControllerNamed(name));
        mController->ReportMidiOutputFailure(name);
        EXPECT_EQ(mController->mDeferredTasks.size(), std::string(name) == "Spare" ? 1u : 0u) << name;
    }
    // "Spare Out" is listed where no port of this machine is: it does not
    // open, and the popup names it.
    std::vector<std::string> devices(64, "Elsewhere");
    devices.push_back("Spare Out");
    std::string input;
    std::string output;
    ASSERT_EQ(midi.SetCurrentController(midi.FindController("Spare"), devices, input, output), 0);
    EXPECT_EQ(midi.GetPortName(), "Spare Out");
    ASSERT_EQ(mController->mDeferredTasks.size(), 1u);

    IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    EXPECT_TRUE(mController->mDeferredTasks.empty());
    auto* popup = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
        mController->GetUIBuilder()->FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetTitleText(), "Information");
    EXPECT_EQ(popup->GetMessageText(), "The MIDI port Spare Out could not be opened.");
    EXPECT_EQ(popup->GetButtonText(0), "Cancel");
    ASSERT_EQ(popup->GetButtonText(1), "Retry");

    // "Retry" tries the port again 200 ms later: the port of the controller
    // that failed, also when another one was chosen meanwhile.
    const int before = midi.mPortRetries;
    popup->ClickButton(1);
    Pump(50);
    EXPECT_EQ(midi.mPortRetries, before);
    ASSERT_TRUE(midi.SelectControllerNamed("Quiet"));
    Pump(400);
    EXPECT_EQ(midi.mPortRetries, before + 1);
    EXPECT_EQ(midi.GetCurrentControllerName(), "Spare") << "the retry reopens the port the popup was made for";

    // A retry pending when the controller terminates never runs.
    popup->ClickButton(1);
    Pump(20);
    view = nullptr;
    EXPECT_EQ(mController->terminate(), kResultOk);
    Pump(400);
    EXPECT_EQ(midi.mPortRetries, before + 1);
}

// The editor's rendering settings reach the open editor's root from the
// controller's own writes only; a host's or controller's write changes nothing.
TEST_F(HardwareServicesTest, AntiAliasingAndFrameLimiterSetTheEditorRoot)
{
    IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    JucedViewComp* root = mController->GetViewComp();
    ASSERT_NE(root, nullptr);
    const std::uint32_t antiAliasing = Global("Anti-aliasing");
    const std::uint32_t frameLimiter = Global("FrameLimiter");

    mController->SetParamValue(kSourceInternal, antiAliasing, ParamValue(0.0f));
    EXPECT_FALSE(root->GetAntiAliasing());
    mController->SetParamValue(kSourceInternal, antiAliasing, ParamValue(1.0f));
    EXPECT_TRUE(root->GetAntiAliasing());
    mController->SetParamValue(kSourceHost, antiAliasing, ParamValue(0.0f));
    EXPECT_TRUE(root->GetAntiAliasing()) << "only the controller's own write applies";

    // Four items: item i is the value i / 3; item 0 still limits to every refresh.
    const struct
    {
        float value;
        int item;
    } cases[] = {{1.0f, 3}, {2.0f / 3.0f, 2}, {0.0f, 1}};
    for (const auto& c : cases)
    {
        mController->SetParamValue(kSourceInternal, frameLimiter, ParamValue(c.value));
        EXPECT_EQ(root->GetFrameLimitItem(), c.item) << c.value;
    }
    mController->SetParamValue(kSourceMidiController, frameLimiter, ParamValue(1.0f));
    EXPECT_EQ(root->GetFrameLimitItem(), 1) << "only the controller's own write applies";
}

// Releasing the hardware's shift brings the browser view up to date: rows
// that changed while it was held show; pressing it changes nothing there.
TEST_F(HardwareServicesTest, ReleasingShiftRefreshesTheBrowserView)
{
    IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    Vorlake::JuceVorlakeLib::PresetBrowser* page = mBrowser->GetBrowser();
    ASSERT_NE(page, nullptr);
    const auto shift = mController->GetReservedVstParamId(17, 0);
    ASSERT_TRUE(shift);
    mController->SetParamValue(kSourceMidiController, *shift, ParamValue(1.0f));
    EXPECT_TRUE(mBrowser->mShiftHeld);
    ShowTwoResults();
    const std::vector<std::string> rows = {"Bells", "Brass"};
    EXPECT_NE(page->GetResultRows(), rows);
    mController->SetParamValue(kSourceMidiController, *shift, ParamValue(0.0f));
    EXPECT_FALSE(mBrowser->mShiftHeld);
    EXPECT_EQ(page->GetResultRows(), rows);
    EXPECT_FALSE(page->WasHomePageActive()) << "no home page on screen";
}

// The next button through the browser's own step: after its load the editor
// is told to turn to the instrument page, as after any load of the user's.
TEST_F(HardwareServicesTest, TheNextButtonAsksTheEditorForTheInstrumentPage)
{
    IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    Vorlake::JuceVorlakeLib::PresetBrowser* page = mBrowser->GetBrowser();
    ASSERT_NE(page, nullptr);
    int instrumentPages = 0;
    page->mOpenGuiPageInstrument.connect([&instrumentPages] { ++instrumentPages; });
    ShowTwoResults();
    const auto next = mController->GetReservedVstParamId(16, 0);
    ASSERT_TRUE(next);
    mController->SetParamValue(kSourceMidiController, *next, ParamValue(1.0f));
    EXPECT_EQ(instrumentPages, 1);
    // A release is no press: nothing more.
    mController->SetParamValue(kSourceMidiController, *next, ParamValue(0.0f));
    EXPECT_EQ(instrumentPages, 1);
}

// A variation switch writes the description's "Variations" parameter: a real
// change stays marked for the passes that read the mark, and the listeners
// hear every switch from the controller itself.
TEST_F(HardwareServicesTest, AVariationSwitchKeepsTheMarkOfARealChange)
{
    const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Variations");
    ASSERT_TRUE(found);
    BaseParameter* param = mController->FindParamInSlot(id);
    ASSERT_NE(param, nullptr);
    std::vector<std::pair<float, std::uint32_t>> heard;
    struct Recorder : IParamListener
    {
        std::vector<std::pair<float, std::uint32_t>>* mHeard;
        explicit Recorder(std::vector<std::pair<float, std::uint32_t>>* inHeard) : mHeard(inHeard) {}
        void ParamChangedNotification(std::uint32_t, const ParamValue* inValue, std::uint32_t inSource) override
        {
            mHeard->emplace_back(inValue != nullptr && inValue->IsFloat() ? inValue->GetFloat() : -1.f, inSource);
        }
    } recorder(&heard);
    mController->RegisterParamListener(id, &recorder);
    struct Case
    {
        float mPosition;
        bool mMarked;
    };
    // From 0: a change, the same value again, another change.
    for (const Case& c : {Case{1.0f, true}, Case{1.0f, false}, Case{0.5f, true}})
    {
        SCOPED_TRACE(c.mPosition);
        param->ClearPendingChange();
        heard.clear();
        mController->SetVariation(c.mPosition);
        EXPECT_FLOAT_EQ(Value(id), c.mPosition);
        EXPECT_EQ(param->HasPendingChange(), c.mMarked);
        EXPECT_EQ(heard, (std::vector<std::pair<float, std::uint32_t>>{{c.mPosition, kSourceInternal}}));
    }
    mController->UnregisterParamListener(id, &recorder);
}

// Without the shared-port library the library view says files are missing,
// once an editor exists to show it.
TEST_F(HardwareServicesTest, TheMissingSharedPortLibraryIsShownByTheLibraryViewOfTheEditor)
{
    mController->mDeferredTasks.clear();
    mController->ShowMissingFilesNotice();
    ASSERT_EQ(mController->mDeferredTasks.size(), 1u) << "nothing to show it before the editor opens";

    IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    EXPECT_TRUE(mController->mDeferredTasks.empty());
    ASSERT_NE(mBrowser->GetBrowser(), nullptr);
    auto* popup = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
        mController->GetUIBuilder()->FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMessageText(), "Some files are missing\nSoftware can be used but you might miss some content.");
    EXPECT_EQ(popup->GetButtonText(0), "Reinstall");
    EXPECT_EQ(popup->GetButtonText(1), "Ok");
    EXPECT_TRUE(popup->isVisible());

    // With the editor open the warning shows at once, not at the next open.
    popup->setVisible(false);
    mController->ShowMissingFilesNotice();
    EXPECT_TRUE(mController->mDeferredTasks.empty());
    testsupport::PumpPosted();
    EXPECT_TRUE(popup->isVisible());
}

// A size the preferences keep is the size the editor opens at, the first
// time and after a close and reopen; the preference decides, not the build's
// starting size (the smallest that fits).
TEST_F(HardwareServicesTest, TheEditorOpensAtTheSizeThePreferencesKeep)
{
    const auto size = mController->GetReservedGlobalParamId(6, 0);
    ASSERT_TRUE(size) << "the fixture's description has a GUI Size parameter";
    Preferences& preferences = mController->GetSlotData(0).mRecord->mPreferences;
    preferences.SetValue("GUI Size", 0.5f);
    ASSERT_TRUE(preferences.Save());
    for (int open = 0; open < 2; ++open)
    {
        IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        ViewRect rect;
        ASSERT_EQ(view->getSize(&rect), kResultOk);
        EXPECT_EQ(rect.getWidth(), 1200) << "open " << open;
        EXPECT_EQ(rect.getHeight(), 900) << "open " << open;
        EXPECT_EQ(mController->GetUIBuilder()->GetShared().mCurrentResolution, "150%");
        EXPECT_EQ(Value(*size), 0.5f);
        view = nullptr;
        // The user picks another size while no editor is open: the next
        // editor opens at the stored one again.
        mController->GetUIBuilder()->SetResolution("100%");
    }
}

TEST_F(HardwareServicesTest, BrowsingStatusAndSelectionReachTheHardware)
{
    // Nothing browsed yet: nothing to show.
    OutputHWManager& hardware = *mController->GetOutputHWManager();
    hardware.ShowText("before");
    mController->SendBrowsingStatusToHardware();
    EXPECT_EQ(hardware.GetLastDisplayText(), "before");

    // Each step of the preset encoder writes "Browsing presets, " and the
    // preset to the debug output, and the hardware is shown the last preset
    // with that prefix.
    ASSERT_NE(mBrowser->GetModel(), nullptr);
    CLog::GetInstance()->SetCategoryLevel("controllers", kLogInfo);
    std::string first, second, text;
    {
        StartLog log;
        mController->HwBrowsePreset(1);
        first = mBrowser->GetBrowsingStatus();
        mController->HwBrowsePreset(1);
        second = mBrowser->GetBrowsingStatus();
        text = log.mText;
    }
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second);
    EXPECT_NE(text.find("| Browsing presets, " + first + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("| Browsing presets, " + second + "\n"), std::string::npos) << text;
    mController->SendBrowsingStatusToHardware();
    EXPECT_EQ(hardware.GetLastDisplayText(), "Browsing presets, " + second);

    // The hardware shows the selection itself, or the browser loads it: the
    // selected row becomes the current one and its file is asked for.
    const auto& results = ShowTwoResults();
    mBrowser->GetModel()->SetPendingRow(1);
    // Without a connected controller the hardware does not take the preset.
    mController->SyncBrowserSelection(true);
    EXPECT_EQ(mBrowser->GetModel()->GetCurrentRow(), 1);
    EXPECT_EQ(mBrowser->GetModel()->GetCurrentPath(), results[1].mPath);
    EXPECT_TRUE(mController->IsHardwareDisplayRefreshed());
}

TEST_F(HardwareServicesTest, HardwareBrowsingStepsTheTreeAndValidatesOnce)
{
    OutputHWManager& hardware = *mController->GetOutputHWManager();
    hardware.mShownText.clear();
    mController->HwBrowseFilter(1, false);
    mController->HwBrowsePreset(0);
    // The step went into the navigation tree and its lines to the hardware.
    EXPECT_NE(mBrowser->GetCurrentNode(), nullptr);
    EXPECT_FALSE(hardware.mShownText.empty());
    EXPECT_EQ(hardware.mShownText, mBrowser->GetBrowseDisplay().line1);

    // Validation loads the browsed row once per press and release: the row
    // becomes the current one of the results.
    ASSERT_NE(mBrowser->GetModel(), nullptr);
    const auto& results = ShowTwoResults();
    const auto pressAndRelease = [this](int inRow) {
        mBrowser->GetModel()->SetPendingRow(inRow);
        mController->HwValidatePreset(true);
        EXPECT_TRUE(mBrowser->mValidatePressed);
        mController->HwValidatePreset(false);
        return mBrowser->GetModel()->GetCurrentRow();
    };
    EXPECT_EQ(pressAndRelease(1), 1);
    mController->SkipNextValidation();
    EXPECT_EQ(pressAndRelease(0), 1) << "the skipped validation loads nothing";
    EXPECT_EQ(pressAndRelease(0), 0);

    // The part being edited already plays the browsed preset: the compact
    // controller goes back to controlling it and nothing is loaded.
    OutputMidiManager& midi = *mController->GetOutputMidiManager();
    midi.mCurrentControllerName = "Pelto";
    // Part n plays entry n - 1 of the slot identities.
    auto& parts = mController->GetPresetManager()->GetCurrentPresetForEdit().mSlotIds;
    parts.resize(2);
    parts[0] = results[1].mId;
    mBrowser->mCurrentPart = 1;
    hardware.GetPeltoBrowser().EnterBrowsingPresets();
    EXPECT_EQ(pressAndRelease(1), 0);
    EXPECT_EQ(hardware.GetPeltoBrowser().GetStateId(), PeltoBrowser::kControllingPart);
    // Part 2 plays another preset: validating on part 2 loads the browsed one.
    mBrowser->mCurrentPart = 2;
    hardware.GetPeltoBrowser().EnterBrowsingPresets();
    EXPECT_EQ(pressAndRelease(1), 1);
    EXPECT_EQ(pressAndRelease(0), 0);
    parts[1] = results[1].mId;
    hardware.GetPeltoBrowser().EnterBrowsingPresets();
    EXPECT_EQ(pressAndRelease(1), 0) << "part 2 already plays it";
    EXPECT_EQ(hardware.GetPeltoBrowser().GetStateId(), PeltoBrowser::kControllingPart);
    mBrowser->mCurrentPart = 1;
    // The same name and bank of another instrument is another preset: it loads.
    parts[0].mInstrumentId = 26;
    hardware.GetPeltoBrowser().EnterBrowsingPresets();
    EXPECT_EQ(pressAndRelease(1), 1);
    // A multi preset of the companion kind counts as its sub-preset's
    // instrument, another type of sound changes nothing.
    EXPECT_EQ(pressAndRelease(0), 0);
    parts[0].mMode = Vorlake::JuceVorlakeLib::PresetDataId::eMode_Multi;
    parts[0].mInstrumentId = 60;
    parts[0].mInstrumentPart1 = results[1].mId.mInstrumentId;
    parts[0].mType = "Pads";
    EXPECT_EQ(pressAndRelease(1), 0);
    EXPECT_EQ(hardware.GetPeltoBrowser().GetStateId(), PeltoBrowser::kControllingPart);
    mBrowser->mCurrentPart = 0;
    midi.mCurrentControllerName.clear();
}

// A hardware press is the first browse action of a fresh instance: the
// browser's filter lists are refreshed from then on, as after any other.
TEST_F(HardwareServicesTest, AValidatePressedFirstStartsTheFilterListsRefresh)
{
    const std::pair<const char*, void (BaseController::*)(bool)> cases[] = {
        {"validate preset", &BaseController::HwValidatePreset},
        {"validate filter", &BaseController::HwValidateFilter},
    };
    for (const auto& [name, press] : cases)
    {
        auto fresh = owned(new FixtureController());
        ASSERT_EQ(fresh->initialize(mHost->unknownCast()), kResultOk) << name;
        PresetBrowserController& browser = *fresh->GetPresetBrowserController();
        controllertest::FinishBrowserPopulation(browser);
        ASSERT_FALSE(browser.HasPopulateWaited()) << name;
        ((*fresh).*press)(true);
        EXPECT_TRUE(browser.HasPopulateWaited()) << name;
        ((*fresh).*press)(false);
        EXPECT_EQ(fresh->terminate(), kResultOk) << name;
    }
}

// -- Part, macro and hardware-controller services --------------------------------------------------

TEST_F(HardwareServicesTest, MonoSwitchesAndMpeSettingsFollowTheirParameters)
{
    ASSERT_TRUE(mController->SetMonoParams(true, false));
    EXPECT_EQ(Value(Global("Mono")), 0.0f);
    EXPECT_EQ(Value(Global("MonoInput")), 1.0f);
    EXPECT_EQ(Value(Global("MonoOutput")), 0.0f);
    ASSERT_TRUE(mController->SetMonoParams(true, true));
    EXPECT_EQ(Value(Global("Mono")), 1.0f);

    const std::uint32_t channels = Global("MPE_NoteChannelsNb");
    const std::pair<float, int> cases[] = {{0.0f, 1}, {0.1f, 2}, {0.9f, 14}, {1.0f, 15}};
    for (const auto& [value, expected] : cases)
    {
        mController->SetParamValue(kSourceInternal, channels, ParamValue(value));
        mController->UpdateMpeState(channels);
        EXPECT_EQ(mController->GetMpeMemberChannels(), expected) << value;
    }
    // Only a real change reports one.
    EXPECT_FALSE(mController->UpdateMpeState(channels));
    const std::uint32_t slide = Global("MPE_SlideCC");
    // The controller follows the parameter as it changes.
    mController->SetParamValue(kSourceInternal, slide, ParamValue(1.0f));
    EXPECT_EQ(mController->GetMpeSlideController(), 119);
    EXPECT_FALSE(mController->UpdateMpeState(slide));
    EXPECT_FALSE(mController->UpdateMpeState(MidiController()));

    // A real MPE change asks the host to read the MIDI mapping again; the same
    // value written twice asks once.
    IPtr<kyvhost::ComponentHandler> handler = owned(new kyvhost::ComponentHandler());
    ASSERT_EQ(mController->setComponentHandler(handler), kResultOk);
    const auto restarts = [&handler] {
        int count = 0;
        for (const kyvhost::HandlerCall& call : handler->calls())
            count +=
                call.kind == kyvhost::HandlerCall::kRestartComponent && call.flags == Vst::kMidiCCAssignmentChanged;
        return count;
    };
    const std::uint32_t enabled = Global("MPE_Enabled");
    const bool wasEnabled = mController->GetParamValueById(enabled) >= 0.5f;
    mController->SetParamValue(kSourceInternal, enabled, ParamValue(wasEnabled ? 0.0f : 1.0f));
    EXPECT_EQ(restarts(), 1);
    mController->SetParamValue(kSourceInternal, enabled, ParamValue(wasEnabled ? 0.0f : 1.0f));
    EXPECT_EQ(restarts(), 1);

    // While MIDI learn is on, the MPE zone stays as it was, from every source.
    const auto learn = mController->GetReservedInternalParamId(2, 0);
    ASSERT_TRUE(learn);
    mController->SetParamValue(kSourceInternal, *learn, ParamValue(1.0f));
    const int membersBefore = mController->GetMpeMemberChannels();
    for (const std::uint32_t source : {kSourceHost, kSourceMidiController, kSourceInternal})
    {
        mController->SetParamValue(source, enabled, ParamValue(wasEnabled ? 1.0f : 0.0f));
        mController->SetParamValue(source, channels, ParamValue(0.5f));
        EXPECT_EQ(restarts(), 1) << "source " << source;
        EXPECT_EQ(mController->GetMpeMemberChannels(), membersBefore) << "source " << source;
        EXPECT_EQ(mController->IsMpeEnabled(), !wasEnabled) << "source " << source;
        mController->SetParamValue(source, enabled, ParamValue(wasEnabled ? 0.0f : 1.0f));
        mController->SetParamValue(source, channels, ParamValue(1.0f));
    }
    mController->SetParamValue(kSourceInternal, *learn, ParamValue(0.0f));
    mController->setComponentHandler(nullptr);
}

// The start page and a played note go to the preset browser controller:
// without one, both say so rather than passing as done.
TEST_F(HardwareServicesTest, StartPageAndMidiEventNeedTheBrowserController)
{
    for (const char* name : {"StartPage", "MidiEvent"})
    {
        const std::uint32_t id = Global(name);
        EXPECT_NO_THROW(mController->DispatchReservedParamChange(id, 1.0f, kSourceInternal)) << name;
        auto* browser = std::exchange(mController->mPresetBrowserController, nullptr);
        try
        {
            mController->DispatchReservedParamChange(id, 1.0f, kSourceInternal);
            ADD_FAILURE() << name << " passed without a browser controller";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet") << name;
        }
        mController->mPresetBrowserController = browser;
    }
}

// The octave buttons of a controller move the part being transferred; they
// need no preset browser controller (a start before it exists, a tool).
TEST_F(HardwareServicesTest, OctaveButtonsMoveThePartWithoutABrowserController)
{
    const std::uint32_t octave = Global("Slot1_TransposeOctave");
    const auto octPlus = mController->GetReservedVstParamId(19, 0);
    ASSERT_TRUE(octPlus);
    mController->SetParamValue(kSourceInternal, octave, ParamValue(3.5f / 7.0f));
    const float before = Value(octave);
    auto* browser = std::exchange(mController->mPresetBrowserController, nullptr);
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    // Neither part transferred nor shown: nothing moves.
    mController->SetParamValue(kSourceMidiController, *octPlus, ParamValue(1.0f));
    mController->SetParamValue(kSourceMidiController, *octPlus, ParamValue(0.0f));
    EXPECT_FLOAT_EQ(Value(octave), before);
    mapping.mPartTransferAssign[0] = true;
    mController->SetParamValue(kSourceMidiController, *octPlus, ParamValue(1.0f));
    mapping.mPartTransferAssign[0] = false;
    mController->mPresetBrowserController = browser;
    EXPECT_NEAR(Value(octave), before + 1.0f / 7.0f, 1e-6f) << "one octave up";
}

// A part button held in transfer mode: each source moved toggles its transfer
// parameters once for the gesture, a later gesture toggles them again, and
// the button that served the transfer (or a transposition) selects no part
// when it is released.
TEST_F(HardwareServicesTest, ATransferGestureTogglesOnceAndItsButtonSelectsNoPart)
{
    const auto idOf = [this](const char* inName) {
        const auto [id, found] = FindSlotParamIdByName(mController->GetSlotInstrumentId(0), 0, inName);
        EXPECT_TRUE(found) << inName;
        return id;
    };
    const std::uint32_t source = idOf("Feedback");
    const std::uint32_t toPart1 = idOf("SlotTransfer1_Feedback");
    const std::uint32_t toPart2 = idOf("SlotTransfer2_Feedback");
    const std::uint32_t part1Button = Global("ControllerTabSelect1") + 1;
    const std::uint32_t part2Button = Global("ControllerTabSelect1") + 2;
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    const auto button = [&](std::uint32_t inButton, bool inDown) {
        mController->SetParamValue(kSourceMidiController, inButton, ParamValue(inDown ? 1.0f : 0.0f));
    };
    const auto move = [&](float inValue) { mController->SetParamValue(kSourceHost, source, ParamValue(inValue)); };

    // A plain press and release selects its part.
    button(part1Button, true);
    button(part1Button, false);
    ASSERT_EQ(mapping.GetCurrentSlot(), 1);

    mapping.mPartTransferAssign[0] = true;
    mapping.mPartTransferAssign[1] = true;
    for (const float expected : {1.0f, 0.0f})
    {
        button(part2Button, true);
        move(0.25f);
        move(0.75f);
        EXPECT_EQ(Value(toPart1), expected) << "toggled once in the gesture";
        EXPECT_EQ(Value(toPart2), expected);
        EXPECT_NE(Shown().find("Global Feedback:\nPart 1 & 2 : "), std::string::npos) << Shown();
        button(part2Button, false);
        EXPECT_EQ(mapping.GetCurrentSlot(), 1) << "the button served the transfer";
    }

    // Both modes on, only part 1 has a transfer parameter for the source: the
    // text names the parts whose mode is on.
    const std::uint32_t algorithm = idOf("Algorithm");
    button(part2Button, true);
    mController->SetParamValue(kSourceHost, algorithm, ParamValue(1.0f));
    EXPECT_EQ(Value(idOf("SlotTransfer1_Algorithm")), 1.0f);
    EXPECT_NE(Shown().find("Part 1 & 2 : On"), std::string::npos) << Shown();
    button(part2Button, false);
    mapping.mPartTransferAssign[0] = false;
    mapping.mPartTransferAssign[1] = false;

    // A transposition also keeps its held button from selecting.
    const std::uint32_t octave = Global("Slot1_TransposeOctave");
    mController->SetParamValue(kSourceInternal, octave, ParamValue(3.0f / 7.0f));
    button(part2Button, true);
    mController->SetPartTranspose(1, 1, false);
    button(part2Button, false);
    EXPECT_EQ(mapping.GetCurrentSlot(), 1);
    // Edited from the parts screen with no button held, the next press still selects.
    mController->SetPartTranspose(1, 1, false);
    button(part2Button, true);
    button(part2Button, false);
    EXPECT_EQ(mapping.GetCurrentSlot(), 2);
}

TEST_F(HardwareServicesTest, PartChannelsStepWithinTheListAndKeysAreWrittenOnlyWhenNeeded)
{
    const std::uint32_t channel = Global("Slot1_MidiChannel");
    mController->SetParamValue(kSourceInternal, channel, ParamValue(0.0f));
    mController->StepPartMidiChannel(1, 3);
    EXPECT_FLOAT_EQ(Value(channel), 3.0f / 15.0f);
    mController->StepPartMidiChannel(1, 40);
    EXPECT_FLOAT_EQ(Value(channel), 1.0f);
    // The compact controller's part screen shows the channel reached.
    OutputMidiManager& midi = *mController->GetOutputMidiManager();
    midi.mCurrentControllerName = "Pelto";
    mController->StepPartMidiChannel(1, -1);
    EXPECT_EQ(mController->GetOutputHWManager()->GetPeltoScreen()[0],
              EncodeScreenPayload(30, {{1, "Midi Ch."}, {2, "Ch 15"}}));
    // The last channel is named as its list names it.
    mController->StepPartMidiChannel(1, 1);
    EXPECT_EQ(mController->GetOutputHWManager()->GetPeltoScreen()[0],
              EncodeScreenPayload(30, {{1, "Midi Ch."}, {2, "Ch 16"}}));
    midi.mCurrentControllerName.clear();

    // A released key already at 0 is not written again (no listener hears it).
    const std::uint32_t key = Global("KeyboardNote1") + 60;
    int heard = 0;
    struct Counter : IParamListener
    {
        int* mCount;
        explicit Counter(int* inCount) : mCount(inCount) {}
        void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t) override { ++*mCount; }
    } counter(&heard);
    mController->RegisterParamListener(key, &counter);
    mController->SetKeyboardNote(60, false, false);
    EXPECT_EQ(heard, 0);
    mController->SetKeyboardNote(60, true, false);
    EXPECT_FLOAT_EQ(Value(key), 100.0f / 127.0f);
    mController->SetKeyboardNote(60, false, false);
    EXPECT_EQ(Value(key), 0.0f);
    EXPECT_EQ(heard, 2);
    mController->UnregisterParamListener(key, &counter);

    mController->SetSlotActive(2, 25);
    EXPECT_EQ(Value(Global("SlotActive1") + 1), 1.0f);
    mController->SetSlotActive(2, 0);
    EXPECT_EQ(Value(Global("SlotActive1") + 1), 0.0f);
}

TEST_F(HardwareServicesTest, PartsFollowTheirInstrumentsWhenALoadIsCommittedAndApplied)
{
    const std::uint32_t active1 = Global("SlotActive1");
    EXPECT_EQ(Value(active1), 0.0f);
    EXPECT_EQ(Value(active1 + 1), 0.0f);

    // A load that brings part 1 an instrument marks it active; part 2 stays off.
    mController->SetLoadingInstrument(1, 25);
    mController->CommitSlotSwap(1, true);
    EXPECT_EQ(Value(active1), 1.0f);
    EXPECT_EQ(Value(active1 + 1), 0.0f);

    // The finished load's notification tells the browser of every applied
    // slot and moves the edited part to the only part that plays.
    PresetManager& manager = *mController->GetPresetManager();
    manager.GetCurrentPresetForEdit().mSlotIds.resize(3);
    manager.SetEditedPart(2);
    int visited = 0;
    mController->RequestSlotNotification(0, 4, [&visited] { ++visited; });
    EXPECT_EQ(visited, 2);
    EXPECT_EQ(manager.GetEditedPart(), 1);

    // A part list too short for the edited part is logged; the load's step
    // still runs to its end for every slot.
    manager.GetCurrentPresetForEdit().mSlotIds.clear();
    visited = 0;
    EXPECT_NO_THROW(mController->RequestSlotNotification(0, 4, [&visited] { ++visited; }));
    EXPECT_EQ(visited, 2);

    // The next load takes the instrument away again.
    manager.SetEditedPart(0);
    mController->CommitSlotSwap(1, true);
    EXPECT_EQ(Value(active1), 0.0f);
}

TEST_F(HardwareServicesTest, ThePartsTabStepsThePartOnAShortOrALongPressOnlyOnce)
{
    const std::uint32_t tab = Global("MapControllerTab");
    const auto press = [&](bool inDown) {
        mController->SetParamValue(kSourceMidiController, tab, ParamValue(inDown ? 1.0f : 0.0f));
    };
    const auto part = [this] { return mController->GetParamMappingMgr().GetCurrentSlot(); };

    // Short presses step main, part 1, part 2 and back.
    for (const std::int32_t expected : {1, 2, 0})
    {
        press(true);
        press(false);
        EXPECT_EQ(part(), expected);
    }

    // A long press steps once when the timer fires, not again on release.
    press(true);
    mController->OnControllerTabLongPress();
    EXPECT_EQ(part(), 1);
    mController->OnControllerTabLongPress();
    press(false);
    EXPECT_EQ(part(), 1);
    press(true);
    press(false);
    EXPECT_EQ(part(), 2);

    // Another source than a MIDI controller does not press the tab (the
    // value itself selects the edited slot).
    mController->SetParamValue(kSourceInternal, tab, ParamValue(1.0f));
    mController->SetParamValue(kSourceInternal, tab, ParamValue(0.0f));
    EXPECT_EQ(part(), 0);
}

// The compact controller with a two-part preset: held, the tab asks for the
// split point; released, it opens the parts for editing. The part stays.
TEST_F(HardwareServicesTest, HoldingThePartsTabOfTheCompactControllerAsksForTheSplitPoint)
{
    const std::uint32_t tab = Global("MapControllerTab");
    const auto press = [&](bool inDown) {
        mController->SetParamValue(kSourceMidiController, tab, ParamValue(inDown ? 1.0f : 0.0f));
    };
    const auto shown = [this] { return Shown(); };
    OutputHWManager& hardware = *mController->GetOutputHWManager();
    mController->GetOutputMidiManager()->mCurrentControllerName = "Pelto";
    Vorlake::JuceVorlakeLib::PresetDataId& id = mController->GetPresetManager()->GetCurrentPresetForEdit().mId;
    id.mMode = Vorlake::JuceVorlakeLib::PresetDataId::eMode_Multi;
    id.mInstrumentId = 60;
    // Both parts are the two part instruments; the run-time slot flags do not count.
    id.mInstrumentPart1 = 25;
    id.mInstrumentPart2 = 25;
    id.mSlotFlagA = false;
    id.mSlotFlagB = false;
    const std::int32_t part = mController->GetParamMappingMgr().GetCurrentSlot();
    hardware.GetPeltoBrowser().EnterBrowsingPresets();

    press(true);
    mController->OnControllerTabLongPress();
    EXPECT_NE(shown().find("Split point setting"), std::string::npos) << shown();
    EXPECT_NE(shown().find("Press a key to set split"), std::string::npos);
    EXPECT_EQ(hardware.GetPeltoBrowser().GetStateId(), PeltoBrowser::kBrowsingPresets);
    press(false);
    EXPECT_EQ(shown().find("Split point setting"), std::string::npos) << "the parts screen replaces it";
    EXPECT_EQ(hardware.GetPeltoBrowser().GetStateId(), PeltoBrowser::kEditingParts);
    EXPECT_EQ(mController->GetParamMappingMgr().GetCurrentSlot(), part);
    mController->GetOutputMidiManager()->mCurrentControllerName.clear();
}

TEST_F(HardwareServicesTest, TheHardwareFollowsTheUndoStateAcrossItsReplacement)
{
    // The history's changes reach the hardware (a clear is one of them; the
    // history takes no new change for a while after it).
    UndoSystem& undo = mController->GetUndoSystem();
    OutputHWManager* first = mController->GetOutputHWManager();
    const int told = first->mUndoStateChanges;
    EXPECT_GE(told, 1) << "told the state when created";
    undo.Clear();
    EXPECT_EQ(first->mUndoStateChanges, told + 1);
    EXPECT_FALSE(first->mCanUndo);
    EXPECT_FALSE(first->mCanRedo);

    // A new manager takes the listener over (the old one, deleted, is no
    // longer told) and learns the current state at once.
    mController->CreateOutputHWManager();
    OutputHWManager* second = mController->GetOutputHWManager();
    EXPECT_EQ(second->mUndoStateChanges, 1);
    undo.Clear();
    EXPECT_EQ(second->mUndoStateChanges, 2);
}

TEST_F(HardwareServicesTest, TheControllersScreenAndLedsAreTheirParametersValues)
{
    const auto shown = [this] { return Shown(); };
    OutputHWManager& hardware = *mController->GetOutputHWManager();
    OutputMidiManager& midi = *mController->GetOutputMidiManager();

    // The pad controller is told to clear its screen before another controller is chosen.
    midi.mCurrentControllerName = "Tessik";
    mController->ResetHardwareDisplayBeforeControllerChange();
    EXPECT_EQ(shown(), "_Q");
    // A generic controller shows the loaded preset as keyed lines.
    midi.mCurrentControllerName = "Generic Keyboard";
    hardware.RefreshPresetLine();
    const Vorlake::JuceVorlakeLib::PresetDataId& loaded = mController->GetPresetManager()->GetCurrentPreset().mId;
    // Line 1 names the plug-in's own instrument.
    ASSERT_EQ(loaded.mInstrumentId, 25);
    EXPECT_EQ(shown(),
              EncodeKeyedFields({{1, "KYV"},
                                 {2, "*" + (loaded.mName.empty() ? std::string("Browse to load") : loaded.mName)},
                                 {3, loaded.mSubtype.empty() ? loaded.mType : loaded.mSubtype},
                                 {4, loaded.mFavorite ? "F " : ""}},
                                true));

    // The compact controller: its first screen button pressed (the device's
    // own controller message) enters filter browsing; the held button's LED
    // is highlighted, then back on.
    midi.mCurrentControllerName = "Pelto";
    const std::uint32_t led1 = Global("HardwareDisplayLEDControl1");
    const auto button1 = mController->GetReservedVstParamId(25, 0);
    ASSERT_TRUE(button1);
    mController->SetParamValue(kSourceMidiController, *button1, ParamValue(1.0f));
    EXPECT_EQ(hardware.GetPeltoBrowser().GetStateId(), PeltoBrowser::kBrowsingFilters);
    EXPECT_FLOAT_EQ(Value(led1), 0.5f);
    EXPECT_FLOAT_EQ(Value(Global("HardwareDisplayLEDControl4")), 0.25f);
    mController->SetParamValue(kSourceMidiController, *button1, ParamValue(0.0f));
    EXPECT_FLOAT_EQ(Value(led1), 0.25f);
    midi.mCurrentControllerName.clear();
}

TEST_F(HardwareServicesTest, AccessibilityFileReadsOnlyASingleOne)
{
    const std::string path = mController->GetAccessibilityStatePath();
    // A line ended the other way keeps its '\r': that line is not "1".
    const std::pair<const char*, bool> cases[] = {{"1\n", true}, {"1", true},      {"1 ", false},
                                                  {"0", false},  {"1\r\n", false}, {"1\r", false}};
    for (const auto& [text, expected] : cases)
    {
        std::ofstream(path, std::ios::trunc) << text;
        const auto [value, read] = mController->ReadAccessibilityState();
        EXPECT_TRUE(read);
        EXPECT_EQ(value, expected) << '"' << text << '"';
    }
    mController->SetAccessibilityState(true);
    EXPECT_EQ(mController->ReadAccessibilityState(), std::make_pair(true, true));
    EXPECT_TRUE(BaseController::IsAccessibilityOn());
    mController->SetAccessibilityState(false);
    fs::remove(path);
    EXPECT_FALSE(mController->ReadAccessibilityState().second);
}

// The editor's accessibility switch turns the spoken texts on for the whole
// process: hardware browsing, a preset loaded from the hardware and the tabs
// of the hardware are announced, and nothing once the switch is off again.
TEST_F(HardwareServicesTest, WithAccessibilityOnHardwareStepsAndPresetLoadsAreSpoken)
{
    std::vector<std::string> spoken;
    SetAccessibilityAnnouncer([&spoken](std::string_view inText) { spoken.emplace_back(inText); });
    struct Uninstall
    {
        ~Uninstall() { SetAccessibilityAnnouncer({}); }
    } uninstall;
    const auto id = mController->GetReservedInternalParamId(kReservedInternalEnableAccessibility, 0);
    ASSERT_TRUE(id);
    mController->SetParamValue(kSourceHost, *id, ParamValue(1.0f));
    EXPECT_TRUE(IsAccessibilityMode());
    EXPECT_EQ(mController->ReadAccessibilityState(), std::make_pair(true, true)) << "kept in the state file";

    // A hardware encoder step in the filter tree speaks the browsed line.
    mController->HwBrowseFilter(1, false);
    ASSERT_FALSE(spoken.empty());
    EXPECT_FALSE(spoken.back().empty());
    EXPECT_EQ(spoken.back(), mBrowser->GetBrowseDisplay().line1);

    // Stepping to a preset and validating it on the hardware loads it: both are spoken.
    ShowTwoResults();
    mBrowser->GetModel()->SetPendingRow(0);
    spoken.clear();
    mController->HwBrowsePreset(1);
    const std::string browsed = mBrowser->GetSelectedPresetInfo().mName;
    ASSERT_FALSE(browsed.empty());
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), "Browsing presets, " + browsed), spoken.end());
    std::vector<std::string> debugLines;
    const bool wasEnabled = DebugOutput::IsEnabled();
    DebugOutput::SetEnabled(true);
    DebugOutput::SetSink([&debugLines](std::string_view inLine) { debugLines.emplace_back(inLine); });
    mController->HwValidatePreset(true);
    mController->HwValidatePreset(false);
    DebugOutput::SetSink(nullptr);
    DebugOutput::SetEnabled(wasEnabled);
    EXPECT_EQ(spoken.back(), "Load " + browsed);
    EXPECT_EQ(debugLines, std::vector<std::string>{"Load " + browsed}) << "the debug output names the load";

    // A tab button of the hardware names the tab it selects.
    const std::uint32_t part1 = Global("ControllerTabSelect1") + 1;
    mController->SetParamValue(kSourceMidiController, part1, ParamValue(1.0f));
    EXPECT_EQ(spoken.back(), "Select Part 1");
    mController->SetParamValue(kSourceMidiController, part1, ParamValue(0.0f));

    // Switched off in the editor: the file says so and nothing more is spoken.
    mController->SetParamValue(kSourceHost, *id, ParamValue(0.0f));
    EXPECT_FALSE(IsAccessibilityMode());
    EXPECT_EQ(mController->ReadAccessibilityState(), std::make_pair(false, true));
    spoken.clear();
    mController->HwBrowseFilter(1, false);
    mController->SetParamValue(kSourceMidiController, part1, ParamValue(1.0f));
    EXPECT_TRUE(spoken.empty());
}

// The stored state decides at start: an "on" file turns announcements on, and
// a missing file is written from the parameter's value.
TEST_F(HardwareServicesTest, TheAccessibilityFileSetsTheSharedFlagAtStart)
{
    const std::string path = mController->GetAccessibilityStatePath();
    EXPECT_FALSE(IsAccessibilityMode()) << "the parameter starts off and wrote the file";
    EXPECT_EQ(mController->ReadAccessibilityState(), std::make_pair(false, true));
    EXPECT_EQ(mController->terminate(), kResultOk);
    std::ofstream(path, std::ios::trunc) << "1\n";
    mController = owned(new FixtureController());
    ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
    EXPECT_TRUE(IsAccessibilityMode());
    const auto id = mController->GetReservedInternalParamId(kReservedInternalEnableAccessibility, 0);
    ASSERT_TRUE(id);
    EXPECT_FLOAT_EQ(Value(*id), 1.0f);
    // "1" with a carriage return before the line feed is no "on" file.
    EXPECT_EQ(mController->terminate(), kResultOk);
    std::ofstream(path, std::ios::trunc | std::ios::binary) << "1\r\n";
    mController = owned(new FixtureController());
    ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
    EXPECT_FALSE(IsAccessibilityMode());
    EXPECT_FLOAT_EQ(Value(*id), 0.0f);
    mController->SetAccessibilityState(false);
    mBrowser = mController->GetPresetBrowserController();
}

// -- Stand-alone host ------------------------------------------------------------------------------

class HostRecorder : public IStandaloneHostListener
{
public:
    void OnStandaloneHostMessage(std::int32_t inMessage, const void* inPayload) override
    {
        std::string text;
        if (inMessage == standalone::kSampleRateRange && inPayload != nullptr)
        {
            std::int32_t range[2];
            std::memcpy(range, inPayload, sizeof range);
            text = std::to_string(range[0]) + " " + std::to_string(range[1]);
        }
        else if (inMessage == standalone::kSampleRateMaximum && inPayload != nullptr)
        {
            std::int32_t maximum = 0;
            std::memcpy(&maximum, inPayload, sizeof maximum);
            text = std::to_string(maximum);
        }
        else if ((inMessage == 1 || inMessage == 2) && inPayload != nullptr)
            text = static_cast<const char*>(inPayload);
        else if (inMessage == StandaloneHostNotifier::kInputMidiChannel && inPayload != nullptr)
            text = std::to_string(*static_cast<const std::uint8_t*>(inPayload));
        mMessages.emplace_back(inMessage, text);
    }
    std::vector<std::pair<std::int32_t, std::string>> mMessages;
};

TEST_F(HardwareServicesTest, AConnectingHostGetsTheDevicesAndTheRateRangeLast)
{
    OutputMidiManager& midi = *mController->GetOutputMidiManager();
    midi.mInputDeviceName = "Keys In";
    midi.mOutputDeviceName = "Keys Out";
    midi.mOutputList = {"Port A", "Port B"};
    HostRecorder host;
    mController->AttachStandaloneHost(&host);
    ASSERT_FALSE(host.mMessages.empty());
    const std::vector<std::pair<std::int32_t, std::string>> devices = {
        {1, "Keys In"}, {1, "Keys Out"}, {2, "Port A"}, {2, "Port B"}};
    EXPECT_NE(std::search(host.mMessages.begin(), host.mMessages.end(), devices.begin(), devices.end()),
              host.mMessages.end());
    const std::string range = std::to_string(static_cast<std::int32_t>(mController->GetMinSampleRate())) + " " +
                              std::to_string(static_cast<std::int32_t>(mController->GetMaxSampleRate()));
    const std::vector<std::pair<std::int32_t, std::string>> last = {
        {standalone::kSampleRateRange, range},
        {standalone::kSampleRateMaximum, std::to_string(static_cast<std::int32_t>(mController->GetMaxSampleRate()))}};
    ASSERT_GE(host.mMessages.size(), last.size());
    EXPECT_TRUE(std::equal(last.begin(), last.end(), host.mMessages.end() - 2));
    mController->DetachStandaloneHost();
}

// Choosing a controller: the stand-alone host is told its devices, the
// browser takes the definition's capabilities, the filter mode follows the
// filter browsing, and only a host restoring the choice lets an unmodified
// factory configuration give way to the controller's own.
TEST_F(HardwareServicesTest, ChoosingAControllerTellsTheHostTheBrowserAndTheConfiguration)
{
    OutputMidiManager& midi = *mController->GetOutputMidiManager();
    const std::string definitions = hosttest::tempDir() + "/choice_controllers.prefmidi.xml";
    std::ofstream(definitions) << R"(<rootnode><defaultcontroller name="None"/>
  <controller name="Other 10 Keys" midiname="Other Out"/>
  <controller name="Spare" midiname="Spare Out" inputname="Spare In"><flags can_select_filtering_mode="1"
    fix_browsing_params="1" lock_in_category="1" include_all_type_subtype="1"/></controller>
</rootnode>)";
    ASSERT_TRUE(midi.LoadControllersFile(definitions, [](const std::string&) { return UINT32_MAX; }));
    midi.mInputDeviceName.clear();
    midi.mOutputDeviceName.clear();
    const std::uint32_t id = MidiController();
    const auto filterMode = mController->GetReservedInternalParamId(11, 0);
    ASSERT_TRUE(filterMode);
    mController->SetParamValue(kSourceInternal, *filterMode, ParamValue(1.0f));
    mController->SetParamValue(kSourceInternal, id, ParamValue(1.0f / 3.0f));

    HostRecorder host;
    mController->AttachStandaloneHost(&host);
    host.mMessages.clear();
    mBrowser->mFilterBrowsing = true;
    mController->SetParamValue(kSourceMidiController, id, ParamValue(1.0f)); // "Spare"
    const std::vector<std::pair<std::int32_t, std::string>> devices = {{1, "Spare In"}, {1, "Spare Out"}};
    EXPECT_EQ(host.mMessages, devices);
    EXPECT_EQ(mBrowser->mCapabilityFlags, (1u << 1) | (1u << 3));
    EXPECT_EQ(mBrowser->mFilterDisplayFlags, 1u << 7);
    EXPECT_TRUE(midi.HasCapability(2)) << "the chosen definition's own bits";
    EXPECT_FLOAT_EQ(Value(*filterMode), 0.0f);
    EXPECT_EQ(mBrowser->mHardwareControllerName, "Spare");

    // A host restoring the choice sends nothing to the stand-alone host; an
    // unmodified factory configuration switches, a modified one stays.
    struct Case
    {
        const char* mTitle;
        std::uint32_t mSource;
        bool mModified;
        bool mSwitches;
    };
    const Case cases[] = {
        {"host, unmodified", kSourceHost, false, true},
        {"host, modified", kSourceHost, true, false},
        {"controller, unmodified", kSourceMidiController, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mTitle);
        mController->SetParamValue(kSourceInternal, id, ParamValue(1.0f / 3.0f));
        mController->SetDefaultConfigForController(0, "Kept Config");
        mController->SetCurrentMidiConfigName(Vorlake::JuceVorlakeLib::MidiConfigKey{"Generic", true});
        ASSERT_TRUE(mController->GetCurrentConfig().mFactory);
        const_cast<Vorlake::JuceVorlakeLib::MidiAssignmentIndex&>(mController->GetCurrentConfig()).mModified =
            c.mModified;
        host.mMessages.clear();
        mController->SetParamValue(c.mSource, id, ParamValue(1.0f));
        EXPECT_EQ(mController->GetCurrentMidiConfigName(), c.mSwitches ? "Kept Config" : "Generic");
        EXPECT_EQ(host.mMessages.empty(), c.mSource == kSourceHost);
    }
    mController->DetachStandaloneHost();
}

// The global input channel reaches the stand-alone host through the
// controller's link, also when it was set before the host attached.
TEST_F(HardwareServicesTest, TheGlobalInputChannelReachesTheStandaloneHost)
{
    const auto id = mController->GetReservedInternalParamId(24, 0);
    ASSERT_TRUE(id);
    const BaseParameter* param = mController->FindParamInSlot(*id);
    ASSERT_NE(param, nullptr);
    ASSERT_GE(param->GetNbItems(), 4u);
    const float third = (3.0f + 0.5f) / static_cast<float>(param->GetNbItems());
    mController->SetParamValue(kSourceHost, *id, ParamValue(third));
    HostRecorder host;
    mController->AttachStandaloneHost(&host);
    const std::pair<std::int32_t, std::string> kept{StandaloneHostNotifier::kInputMidiChannel, "3"};
    EXPECT_NE(std::find(host.mMessages.begin(), host.mMessages.end(), kept), host.mMessages.end());
    host.mMessages.clear();
    mController->SetParamValue(kSourceHost, *id, ParamValue(0.0f));
    const std::vector<std::pair<std::int32_t, std::string>> sent = {{StandaloneHostNotifier::kInputMidiChannel, "0"}};
    EXPECT_EQ(host.mMessages, sent);
    mController->DetachStandaloneHost();
}

// The editor's rate warning and a connecting host share the rate range:
// message 17 carries both rates (a host reading the range from it reads
// 8 bytes), then message 18 the maximum, whether kept for a later host (only
// the latest range) or sent at once.
TEST(StandaloneHostNotifierTest, TheRateRangeIsMessage17ThenTheMaximumAs18)
{
    StandaloneHostNotifier notifier;
    notifier.PostSampleRateRange(22050, 96000);
    notifier.PostSampleRateRange(44100, 192000);
    HostRecorder host;
    notifier.AttachStandaloneHost(&host);
    const std::vector<std::pair<std::int32_t, std::string>> kept = {{standalone::kSampleRateRange, "44100 192000"},
                                                                    {standalone::kSampleRateMaximum, "192000"}};
    EXPECT_EQ(host.mMessages, kept);
    host.mMessages.clear();
    notifier.PostSampleRateRange(8000, 96000);
    const std::vector<std::pair<std::int32_t, std::string>> sent = {{standalone::kSampleRateRange, "8000 96000"},
                                                                    {standalone::kSampleRateMaximum, "96000"}};
    EXPECT_EQ(host.mMessages, sent);
}

TEST_F(HardwareServicesTest, HostMessagesWriteOnlyWhatChanges)
{
    const auto tempo = mController->GetReservedGlobalParamId(19, 0);
    const auto sync = mController->GetReservedGlobalParamId(20, 0);
    ASSERT_TRUE(tempo && sync);
    const standalone::TempoRecord record{140.0f, 1};
    EXPECT_TRUE(mController->OnHostMessage(standalone::kTempo, &record, sizeof record));
    EXPECT_NEAR(mController->GetDescriptorOfId(*tempo).mMapping.ToValue(Value(*tempo)), 140.0f, 0.01f);
    EXPECT_EQ(Value(*sync), 1.0f);
    EXPECT_FALSE(mController->OnHostMessage(standalone::kTempo, &record, sizeof record));
    // A short record and unknown kinds change nothing.
    EXPECT_FALSE(mController->OnHostMessage(standalone::kTempo, &record, 4));
    EXPECT_FALSE(mController->OnHostMessage(9, nullptr, 0));
    // The editor is closed: the welcome popup takes no focus.
    EXPECT_FALSE(mController->OnHostMessage(standalone::kFocusWelcome, nullptr, 0));

    // A connected device that matches a definition chooses it; others change nothing.
    const std::uint32_t id = MidiController();
    const std::string device = "Other 10 Keys";
    EXPECT_TRUE(mController->OnHostMessage(standalone::kDeviceConnected, device.c_str(), device.size() + 1));
    EXPECT_FLOAT_EQ(Value(id), 1.0f / 3.0f);
    const std::string unknown = "Nothing 12 Here";
    EXPECT_FALSE(mController->OnHostMessage(standalone::kDeviceConnected, unknown.c_str(), unknown.size() + 1));
    EXPECT_FLOAT_EQ(Value(id), 1.0f / 3.0f);
    EXPECT_TRUE(mController->OnHostMessage(standalone::kDeviceRemoved, device.c_str(), device.size() + 1));
    EXPECT_TRUE(mController->GetOutputMidiManager()->mConnectedDevices.empty());
}

// -- NKS host notifications and the VST 2 wrapper --------------------------------------------------

struct Vst2HostLog
{
    bool mNksHost = false;
    std::vector<std::tuple<VstInt32, VstIntPtr, std::string>> mVendorCalls;
};
Vst2HostLog gVst2Host;

VstIntPtr Vst2Host(AEffect*, VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPointer, float)
{
    if (inOpcode == audioMasterVersion)
        return 2400;
    if (inOpcode == audioMasterCanDo && inPointer != nullptr)
        return gVst2Host.mNksHost && std::string(static_cast<const char*>(inPointer)) == nks::kVendorSpecificCanDo ? 1
                                                                                                                   : 0;
    if (inOpcode == audioMasterVendorSpecific)
    {
        gVst2Host.mVendorCalls.emplace_back(
            inIndex, inValue, std::string(static_cast<const char*>(inPointer), static_cast<std::size_t>(inValue)));
        return 1;
    }
    return 0;
}

TEST(NksHostNotifierTest, MessagesReachOnlyAVst2HostThatTakesThemAndAnEffectWithAnEditor)
{
    gVst2Host = {};
    struct Effect : AudioEffectX
    {
        using AudioEffectX::AudioEffectX;
        void processReplacing(float**, float**, VstInt32) override {}
    } effect(&Vst2Host, 0, 0);
    Vorlake::NKSHostNotifier notifier;
    // No effect yet: nothing is sent.
    EXPECT_FALSE(notifier.SetKeyColour(60, 3));
    notifier.SetEffect(&effect, &Vst2Host);
    // No editor, then a host that does not take the messages.
    EXPECT_FALSE(notifier.SetKeyColour(60, 3));
    effect.setEditor(new AEffEditor(&effect));
    EXPECT_FALSE(notifier.SetKeyColour(60, 3));
    EXPECT_TRUE(gVst2Host.mVendorCalls.empty());

    gVst2Host.mNksHost = true;
    EXPECT_TRUE(notifier.SetKeyColour(60, 3));
    EXPECT_TRUE(notifier.SendKeyPairMessage(1, 2));
    EXPECT_TRUE(notifier.SendSingleByteMessage(9));
    const std::vector<std::tuple<VstInt32, VstIntPtr, std::string>> expected = {
        {nks::makeCode(nks::kTagPluginMessage, 20), 2, std::string("\x3c\x03", 2)},
        {nks::makeCode(nks::kTagPluginMessage, 19), 2, std::string("\x01\x02", 2)},
        {nks::makeCode(nks::kTagPluginMessage, 22), 1, std::string("\x09", 1)},
    };
    EXPECT_EQ(gVst2Host.mVendorCalls, expected);
    notifier.ClearHostCallback();
    EXPECT_FALSE(notifier.SetKeyColour(60, 3));
}

// Under the VST 2 wrapper in a host that takes the NKS messages, an editor's
// opening is an NKS host's: the builder is told so, and half a second later
// the instrument's key colours reach the host, also when the GUI is built
// again in between.
TEST_F(HardwareServicesTest, AVst2NksHostIsAnNksHostWhenTheEditorOpens)
{
    gVst2Host = {};
    gVst2Host.mNksHost = true;
    struct Effect : AudioEffectX
    {
        using AudioEffectX::AudioEffectX;
        void processReplacing(float**, float**, VstInt32) override {}
    } effect(&Vst2Host, 0, 0);
    effect.setEditor(new AEffEditor(&effect));
    Vorlake::NKSHostNotifier& notifier = mController->GetNksHostNotifier();
    notifier.SetEffect(&effect, &Vst2Host);
    ASSERT_FALSE(notifier.HasHost()) << "no VST 3 sender";
    EXPECT_TRUE(notifier.IsNKSHost());
    IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    ASSERT_NE(mController->GetUIBuilder(), nullptr);
    EXPECT_TRUE(mController->GetUIBuilder()->IsNksHost());
    EXPECT_TRUE(mController->RebuildGui());
    const auto colours = [] {
        return std::count_if(gVst2Host.mVendorCalls.begin(), gVst2Host.mVendorCalls.end(), [](const auto& inCall) {
            return std::get<0>(inCall) == nks::makeCode(nks::kTagPluginMessage, 20);
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (colours() == 0 && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_GT(colours(), 0) << "no key colour reached the host";
    view = nullptr;
    notifier.SetEffect(nullptr, nullptr);
    gVst2Host = {};
}

// The real VST 2 wrapper's start: its editor step builds the GUI (the probe
// an NKS host gets), and that GUI must already know which kind of host it is
// in, as it keeps the answer for the editor's size and its settling timer.
TEST(NksHostNotifierTest, TheVst2WrappersGuiKnowsItsHostIsAnNksHost)
{
    controllertest::IsolatedHome();
    const FUID classId(0x4B797632, 0x4E4B5357, 0x72617070, 0x65723031);
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(PFactoryInfo("Vendor", "", "", PFactoryInfo::kUnicode)));
    PClassInfo2 info(classId.toTUID(), PClassInfo::kManyInstances, Vst::kVstAudioEffectClass, "Fixture", 0,
                     "Instrument|Synth", "", "1.0.0", "VST 3.7.5");
    factory->registerClass(
        &info, [](void*) -> FUnknown* { return static_cast<Vst::IEditController*>(new FixtureController()); });
    for (const bool nksHost : {false, true})
    {
        gVst2Host = {};
        gVst2Host.mNksHost = nksHost;
        AudioEffect* effect = NksVst2Wrapper::create(factory, classId.toTUID(), 1, &Vst2Host);
        ASSERT_NE(effect, nullptr) << nksHost;
        auto* controller = dynamic_cast<BaseController*>(static_cast<NksVst2Wrapper*>(effect)->getController());
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetNksHostNotifier().GetEffect(), effect);
        EXPECT_NE(effect->getAeffect()->flags & effFlagsHasEditor, 0) << nksHost;
        if (nksHost)
        {
            // Only the NKS host's probe builds the GUI during the start.
            ASSERT_NE(controller->GetUIBuilder(), nullptr);
            EXPECT_TRUE(controller->GetUIBuilder()->IsNksHost());
        }
        else if (controller->GetUIBuilder() != nullptr)
        {
            EXPECT_FALSE(controller->GetUIBuilder()->IsNksHost());
        }
        effect->getAeffect()->dispatcher(effect->getAeffect(), effClose, 0, 0, nullptr, 0.0f);
    }
    gVst2Host = {};
}

TEST(NksHostNotifierTest, HostQueriesAnswerTheirValuesAndSizes)
{
    Vorlake::NKSHostNotifier notifier;
    const auto code = [](char inFirst, char inSecond, std::uint16_t inNumber) {
        return nks::makeCode(nks::makeTag(inFirst, inSecond), inNumber);
    };
    std::int64_t value = -1;
    EXPECT_EQ(notifier.HandleHostQuery(code('N', 'I', 12), 0, &value), 1);
    EXPECT_EQ(static_cast<std::int32_t>(value), 3);
    EXPECT_EQ(notifier.HandleHostQuery(code('N', 'I', 12), 0, nullptr), 0);
    EXPECT_EQ(notifier.HandleHostQuery(code('N', 'I', 32), 0, &value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(notifier.HandleHostQuery(code('N', 'I', 32), 0, nullptr), 0);
    EXPECT_EQ(notifier.HandleHostQuery(code('N', 'I', 14), 0, &value), 0);

    struct Size
    {
        std::int64_t mSize;
        bool mFlag;
    };
    const std::tuple<std::uint16_t, std::int64_t, bool> sizes[] = {
        {12, 4, false}, {13, 4, true}, {22, 1, false}, {28, 1, false}, {32, 8, true}};
    for (const auto& [number, size, flag] : sizes)
    {
        Size answer{-1, !flag};
        EXPECT_EQ(notifier.HandleHostQuery(code('N', 'i', number), 0, &answer), 1) << number;
        EXPECT_EQ(answer.mSize, size) << number;
        EXPECT_EQ(answer.mFlag, flag) << number;
        // The size is answered even with nowhere to write it.
        EXPECT_EQ(notifier.HandleHostQuery(code('N', 'i', number), 0, nullptr), 1) << number;
    }
    EXPECT_EQ(notifier.HandleHostQuery(code('N', 'i', 11), 0, &value), 0);
    std::int32_t mode = 1;
    EXPECT_EQ(notifier.HandleHostQuery(code('n', 'i', 13), 8, &mode), 0);
    EXPECT_EQ(notifier.HandleHostQuery(code('n', 'i', 13), 4, nullptr), 0);
    EXPECT_EQ(notifier.HandleHostQuery(code('K', 'I', 12), 0, &value), 0);
}

TEST(NksHostNotifierTest, TheVst2EntryIsASynthAnsweringNksQueries)
{
    controllertest::IsolatedHome();
    controllertest::KeepModuleLoaded();
    kyvhost::PluginModule module(KYV_BUNDLE);
    using Main = AEffect* (*)(audioMasterCallback);
    auto vstMain = reinterpret_cast<Main>(module.symbol("VSTPluginMain"));
    ASSERT_NE(vstMain, nullptr);
    for (const bool nksHost : {false, true})
    {
        gVst2Host = {};
        gVst2Host.mNksHost = nksHost;
        AEffect* effect = vstMain(&Vst2Host);
        ASSERT_NE(effect, nullptr);
        EXPECT_NE(effect->flags & effFlagsIsSynth, 0);
        // The controller gives its editor view, so both kinds of host get an editor.
        EXPECT_NE(effect->flags & effFlagsHasEditor, 0) << nksHost;
        std::int32_t answer = 0;
        EXPECT_EQ(effect->dispatcher(effect, effVendorSpecific, nks::makeCode(nks::kTagHostValueRequest, 12), 0,
                                     &answer, 0.0f),
                  1);
        EXPECT_EQ(answer, 3);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

// -- Through kyv-host ------------------------------------------------------------------------------

TEST(HardwareServicesEndToEnd, TheStandaloneHostGetsTheRateRangeLastAndATempoWrittenOnce)
{
    controllertest::IsolatedHome();
    const hosttest::RunResult result =
        hosttest::runHost({"standalone", KYV_BUNDLE, "--send", "3:120.0,1", "--send", "3:120.0,1", "--send", "3:90,1"},
                          controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    // The processing set-up may tell the range first; the connection tells
    // it again, last.
    const auto range = out.rfind("Message 17: ");
    ASSERT_NE(range, std::string::npos) << out;
    // Message 17 carries the rate range, message 18 the maximum again: the
    // pair is the last thing the host is told.
    EXPECT_NE(out.find(" 384000\n", range), std::string::npos) << out;
    const auto maximum = out.find("Message 18: 384000\n", range);
    EXPECT_NE(maximum, std::string::npos) << out;
    EXPECT_EQ(out.find("Message ", maximum + 1), std::string::npos) << out;
    EXPECT_NE(out.find("Sent 3: changed\nSent 3: unchanged\nSent 3: changed\n"), std::string::npos) << out;
}

TEST(HardwareServicesEndToEnd, AConnectedDeviceChoosesTheControllerOfItsName)
{
    controllertest::IsolatedHome();
    const std::string& bundle = FixtureBundle();
    const hosttest::RunResult result =
        hosttest::runHost({"standalone", bundle, "--send", "0:Fixture Keys 12 Port", "--send", "0:Fixture Keys 10 Port",
                           "--send", "0:FIXTURE KEYS 34 PORT"},
                          controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The first matches "Fixture KeysPort" (the value changes), the second
    // matches no definition, the third the same item again (nothing changes).
    EXPECT_NE(result.out.find("Sent 0: changed\nSent 0: unchanged\nSent 0: unchanged\n"), std::string::npos)
        << result.out;
}

TEST(HardwareServicesEndToEnd, NksQueriesAreAnsweredThroughTheHost)
{
    controllertest::IsolatedHome();
    struct Case
    {
        std::vector<std::string> mQuery;
        std::vector<std::string> mExpected;
    };
    const Case cases[] = {
        {{"NI", "12"}, {"Answer: 1\n", "Data: int32 3 "}},
        {{"Ni", "32"}, {"Answer: 1\n", "int64 8 ", "flag 1\n"}},
        {{"ni", "13", "4", "1"}, {"Set the plugin to big view\n", "Answer: 1\n"}},
        {{"ni", "13", "8", "1"}, {"Answer: 0\n"}},
        {{"XX", "12"}, {"Answer: 0\n"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = {"nks-query", KYV_BUNDLE};
        args.insert(args.end(), c.mQuery.begin(), c.mQuery.end());
        const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        for (const std::string& expected : c.mExpected)
            EXPECT_NE(result.out.find(expected), std::string::npos) << c.mQuery[0] << " " << c.mQuery[1] << "\n"
                                                                    << result.out;
    }
    // "ni" answers write nothing into the host's buffer.
    const hosttest::RunResult view =
        hosttest::runHost({"nks-query", KYV_BUNDLE, "ni", "13", "4", "1"}, controllertest::HostEnvironment());
    EXPECT_EQ(view.out.find("Data:"), std::string::npos) << view.out;
}

} // namespace
