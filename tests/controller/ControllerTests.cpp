// The controller in process, over the bundle's resource folder: reserved
// parameters, look-ups by id, repeated initialisation and a description that
// cannot be read.
#include "ALookAndFeel.h"
#include "ControllerTestSupport.h"
#include "EditedDescription.h"

#include "HostTestSupport.h"
#include "Params/EditSource.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetLocations.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/DefaultPreset.h"
#include "VorlakeImageManager.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "platform/host/RunLoop.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

// A product controller reading the description of a given resource folder.
class TestController : public Vorlake::KYV::KYVController
{
public:
    // The folder is registered before InitResourceFiles runs, so that the instrument's files can
    // be found in it. inInstrument may also be a file name: with "Broken.xml" the description's
    // path becomes inFolder + "/Broken.xml".
    explicit TestController(const std::string& inFolder, const std::string& inInstrument = "KYV V")
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(inFolder);
        InitResourceFiles(inInstrument);
    }
    using BaseController::GetSlotData;
};

// Fixture for the tests below. It builds controllers and hosts but initialises neither, so each
// test decides on the order of initialize and terminate itself.
class ControllerTest : public ::testing::Test
{
protected:
    // Called for its effect, not for the path it returns: it sets HOME and the KYV_ data folders
    // in the environment, which has to happen before a controller is built and reads preferences
    // from there.
    void SetUp() override { controllertest::IsolatedHome(); }

    // owned() takes over the reference that new creates without adding one, so the controller goes
    // away with the last IPtr to it. Setting the pointer to null is enough to release it.
    IPtr<TestController> Make(const std::string& inFolder = KYV_BUNDLE_RESOURCES)
    {
        return owned(new TestController(inFolder));
    }
    // Passing Host()->unknownCast() straight to initialize gives up this reference at the end of
    // that statement. A test that needs the same host for a second initialize keeps the pointer in
    // a variable.
    IPtr<Vst::HostApplication> Host(const std::string& inName = "Test Host")
    {
        return owned(new Vst::HostApplication(inName));
    }
};

// A reserved parameter is addressed by its index in one of three groups (internal, host-visible,
// global) plus a slot. The id look-ups answer with an optional, the Has calls with a bool, and
// both treat an absent parameter as an ordinary answer.
TEST_F(ControllerTest, ReservedParametersByIndexAndSlot)
{
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);

    EXPECT_TRUE(controller->HasReservedInternalParam(kReservedInternalCpu, 0));
    EXPECT_TRUE(controller->HasReservedVstParam(kReservedVstProgramChange, 0));
    EXPECT_NE(controller->GetReservedInternalParam(kReservedInternalCpu, 0), nullptr);
    EXPECT_EQ(controller->GetReservedInternalParam(kReservedInternalCpu, 0)->GetName(), "CPU");

    // Beyond the groups, and slots without records, are absent and never throw.
    EXPECT_FALSE(controller->GetReservedInternalParamId(25, 0));
    EXPECT_FALSE(controller->GetReservedVstParamId(34, 0));
    EXPECT_FALSE(controller->GetReservedGlobalParamId(69, 0));
    EXPECT_FALSE(controller->GetReservedInternalParamId(kReservedInternalCpu, 3));
    EXPECT_FALSE(controller->HasReservedInternalParam(kReservedInternalCpu, 1));
    // For an index beyond its group this getter returns null. The next test covers the other case,
    // a known index whose slot lacks the parameter, where the internal and host-visible getters
    // throw.
    EXPECT_EQ(controller->GetReservedGlobalParam(69, 0), nullptr);

    // The program-change parameters are a block: channel n is the first id + n - 1.
    const auto programChange = controller->GetReservedVstParamId(kReservedVstProgramChange, 0);
    ASSERT_TRUE(programChange);
    std::uint32_t flags = 0;
    std::size_t items = 0;
    std::string name;
    // The names count from 0 while channels count from 1: the first id is VST_ProgramChange_0, so
    // the id 15 further on belongs to channel 16 and ends in _15.
    EXPECT_TRUE(controller->GetParamInfo(*programChange + 15, flags, items, name));
    EXPECT_EQ(name, "VST_ProgramChange_15");
    EXPECT_FALSE(controller->GetParamInfo(static_cast<std::uint32_t>(-1), flags, items, name));
    // GetParamInfo answers for host-visible ids only. The CPU parameter exists, as checked above,
    // yet its internal id is refused.
    EXPECT_FALSE(
        controller->GetParamInfo(*controller->GetReservedInternalParamId(kReservedInternalCpu, 0), flags, items, name));

    // Parts 1 and 2 are empty after initialize, so they are reported inactive.
    if (const auto slotActive = controller->GetReservedGlobalParamId(kReservedGlobalSlotActive, 0))
    {
        // The block starts at part 1, so the offset is the slot number less one: the first id is
        // slot 1, the next is slot 2. An unknown id would read as -1, so 0 also shows that the
        // parameters exist.
        EXPECT_EQ(controller->GetParamValueById(*slotActive), 0.f);
        EXPECT_EQ(controller->GetParamValueById(*slotActive + 1), 0.f);
    }
    EXPECT_TRUE(controller->IsSlotActive(0));
    EXPECT_FALSE(controller->IsSlotActive(1));
    EXPECT_EQ(controller->GetSlotInstrumentId(0), 25u);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// Two kinds of call are told apart here. Those that must hand back or attach to a parameter throw
// std::out_of_range, while plain reads and edits of an unknown id answer with a neutral value.
TEST_F(ControllerTest, MissingParametersThrowWithTheirIdOrName)
{
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    // The flag moves the number into the internal id range. The exception text is expected to
    // carry the full sum, flag included, not 999999.
    const std::uint32_t missingInternal = kInternalParamFlag + 999999;
    // Installed before the throwing call because it collects only the lines written during its
    // lifetime.
    controllertest::LogCapture log;
    try
    {
        controller->GetParamInterface(missingInternal);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), ("ParamInterface " + std::to_string(missingInternal) + " not found").c_str());
    }
    // The error line comes first and says that the id was an internal one.
    EXPECT_TRUE(log.Contains("paraminterface is null \n[LOG] ## inParamId = " + std::to_string(missingInternal) +
                             "\n[LOG] ## InternalParamIds::IsInternalParam(inParamId) = 1"))
        << log.Dump();

    // A reserved parameter the slot lacks (parts are empty after initialize)
    // is named by its reserved name.
    struct ReservedCase
    {
        const char* mLabel;
        // The lambdas below drop the getter's result, so getters of either group fit one signature
        // and only the exception matters.
        std::function<void()> mCall;
        std::string mMessage;
    };
    const ReservedCase reserved[] = {
        {"internal", [&] { controller->GetReservedInternalParam(kReservedInternalCpu, 1); },
         "ParamInterface for reserved internal CPU not found"},
        {"host-visible", [&] { controller->GetReservedVstParam(kReservedVstProgramChange, 2); },
         "ParamInterface for reserved vst VST_ProgramChange_0 not found"},
    };
    // The slots asked for, 1 and 2, are the empty parts. The host-visible message ends in _0
    // because the reserved index stands for the first parameter of the program-change block.
    for (const ReservedCase& c : reserved)
    {
        try
        {
            c.mCall();
            // ADD_FAILURE records the failure and goes on, where FAIL would leave the test and
            // skip the remaining case.
            ADD_FAILURE() << c.mLabel << ": no exception";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_EQ(std::string(error.what()), c.mMessage) << c.mLabel;
        }
    }
    // Registering by reserved index reports a missing parameter with false, whereas registering by
    // id on the next line throws. No listener object is needed since there is nothing to attach it
    // to.
    EXPECT_FALSE(controller->RegisterReservedInternalListener(kReservedInternalCpu, 1, nullptr));
    EXPECT_THROW(controller->RegisterParamListener(2999999, nullptr), std::out_of_range);
    EXPECT_THROW(controller->GetParamInterface(static_cast<std::uint32_t>(-1)), std::out_of_range);

    // Reads of unknown ids are neutral.
    EXPECT_EQ(controller->GetParamValueById(999999), -1.f);
    // Starts at a value other than 0, so that the check below proves the call wrote the size even
    // though it found no data.
    std::size_t size = 7;
    EXPECT_EQ(controller->GetParamDataView(999999, size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(controller->SetParamValue(2, 999999, Vorlake::WrapperLib::ParamValue(0.5f)));
    controller->terminate();
}

// The value bytes read as text: a float's own 4 bytes, a short data value's
// inline bytes, a long one's heap bytes, nothing for an unknown id.
TEST_F(ControllerTest, ParameterValueBytesReadAsText)
{
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    EXPECT_TRUE(controller->GetParamStringValue(999999).empty());

    ASSERT_TRUE(controller->SetParamValue(kSourceInternal, 0, ParamValue(0.25f)));
    // A string_view owns no bytes, so they are copied out at once, before another call can change
    // the value they belong to.
    const std::string_view floatBytes = controller->GetParamStringValue(0);
    ASSERT_EQ(floatBytes.size(), sizeof(float));
    float read = 0.f;
    // Copied byte by byte because a char pointer promises neither the alignment nor the type that
    // reading it directly as a float would need.
    std::memcpy(&read, floatBytes.data(), sizeof read);
    EXPECT_EQ(read, controller->GetParamValueById(0));

    const struct
    {
        const char* mName;
        // The values contain zero bytes, so they are built with explicit lengths. From a bare
        // literal the first would end after \x85, one byte instead of 6. The second is 300 + 4 =
        // 304 bytes, long enough for the heap case.
        std::string mBytes;
    } data[] = {
        {"Algorithm Matrix", std::string("\x85\0\x21\x10\x08\x02", 6)},
        {"Op 1 Level Scaling Data", std::string(300, 'L') + std::string("\0end", 4)},
    };
    for (const auto& d : data)
    {
        SCOPED_TRACE(d.mName);
        // Looked up by name in slot 0 of the main instrument, so the test does not depend on the
        // numeric ids the description leads to.
        const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, d.mName);
        ASSERT_TRUE(found);
        ParamValue value;
        value.SetData(d.mBytes.data(), d.mBytes.size());
        ASSERT_TRUE(controller->SetParamValue(kSourceInternal, id, value));
        // The comparison covers length and content, so a value cut short at its first zero byte
        // would fail.
        EXPECT_EQ(controller->GetParamStringValue(id), d.mBytes);
    }
    controller->terminate();
}

// Pointers fetched before the second creation are compared with those fetched after it. Code that
// holds a ParamInterface pointer relies on the parameters staying where they are when the slot
// already has this instrument.
TEST_F(ControllerTest, CreatingTheSameInstrumentTwiceKeepsTheParameters)
{
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    // Internal id 0 and host-visible id 0 are separate parameters, told apart by the flag alone,
    // so both ranges are checked.
    ParamInterface* before = controller->GetParamInterface(kInternalParamFlag + 0);
    ParamInterface* host = controller->GetParamInterface(0);
    // GetSlotData is reachable here through the using-declaration in TestController. 25 is the
    // instrument id that slot 0 reports after initialize, so this asks for what is already there.
    EXPECT_TRUE(controller->CreateParameters(controller->GetSlotData(0), 25));
    EXPECT_EQ(controller->GetParamInterface(kInternalParamFlag + 0), before);
    EXPECT_EQ(controller->GetParamInterface(0), host);
    controller->terminate();
}

// An edit made on this thread reaches its listeners before SetParamValue returns, which is why the
// count can be checked on the next line. A listener entered twice for the id would count 2.
TEST_F(ControllerTest, ListenersHearEditsAndAreDetachedAtTerminate)
{
    struct Counter : IParamListener
    {
        void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t) override { ++mCalls; }
        int mCalls = 0;
    };
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    Counter counter;
    controller->RegisterParamListener(0, &counter);
    controller->RegisterParamListener(0, &counter); // at most once per id
    EXPECT_TRUE(controller->SetParamValue(2, 0, ParamValue(0.25f)));
    EXPECT_EQ(counter.mCalls, 1);
    EXPECT_FLOAT_EQ(controller->GetParamValueById(0), 0.25f);
    EXPECT_EQ(controller->terminate(), kResultOk);
    // The listener keeps its own record of the ids it is registered for. The counter is destroyed
    // before the controller, being declared later, and terminate has already emptied that record
    // by then.
    EXPECT_TRUE(counter.mRegistrations.empty());
}

// Covers a registration that has outlived its parameter: the old entry has to go and the new one
// has to be made, although the old id can no longer be looked up.
TEST_F(ControllerTest, MovingARegistrationOffAnIdWithoutParameterDropsIt)
{
    struct Quiet : IParamListener
    {
        void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t) override {}
    };
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    // Slot 1 holds no part: its ids name no parameter.
    constexpr std::uint32_t kGone = 1000000;
    ASSERT_THROW(controller->GetParamInterface(kGone), std::exception);
    // Attached below through the notifier itself, because RegisterParamListener throws for an id
    // that names no parameter and could not produce this state.
    Quiet listener;
    // As a part's registration stays when the part's parameters go.
    controller->GetParameterNotifier().AddListener(kGone, &listener, false);
    ASSERT_EQ(listener.mRegistrations.count(kGone), 1u);
    {
        controllertest::LogCapture capture;
        // The missing old id is logged instead of thrown, and the move is still completed: 1000000
        // leaves the listener's registrations and 0 enters them.
        controller->ChangeRegisteredController(&listener, kGone, 0);
        EXPECT_TRUE(capture.Contains("inOldParamId = 1000000"));
        EXPECT_TRUE(capture.Contains("Vorlake::WrapperLib::BaseController::ChangeRegisteredController"));
    }
    EXPECT_EQ(listener.mRegistrations.count(kGone), 0u);
    EXPECT_EQ(listener.mRegistrations.count(0), 1u);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// With an ordinary host a repeated initialize succeeds; with the two wrapper hosts, recognised by
// name, it returns kResultFalse. In both cases the existing parameters stay, and a single
// terminate ends the instance however often initialize was called.
TEST_F(ControllerTest, SecondInitializeDependsOnTheHost)
{
    struct Case
    {
        const char* mHost;
        tresult mSecond;
    };
    for (const Case& c :
         {Case{"Test Host", kResultOk}, Case{"Vorlake AAX Wrapper", kResultFalse}, Case{"VST2 Wrapper", kResultFalse}})
    {
        auto controller = Make();
        auto host = Host(c.mHost);
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk) << c.mHost;
        ParamInterface* param = controller->GetParamInterface(0);
        EXPECT_EQ(controller->initialize(host->unknownCast()), c.mSecond) << c.mHost;
        // The same pointer as before the second call shows that the parameters were not rebuilt,
        // whichever result the host got.
        EXPECT_EQ(controller->GetParamInterface(0), param) << c.mHost;
        EXPECT_EQ(controller->terminate(), kResultOk) << c.mHost;
        EXPECT_FALSE(controller->IsInitialised());
        EXPECT_TRUE(controller->IsNotReady());
        // A terminated controller starts again completely.
        EXPECT_EQ(controller->initialize(host->unknownCast()), kResultOk) << c.mHost;
        EXPECT_TRUE(controller->IsInitialised());
        EXPECT_GT(controller->getParameterCount(), 2080);
        EXPECT_EQ(controller->terminate(), kResultOk) << c.mHost;
    }
}

using controllertest::LogCapture;

// The default-preset result byte is false only for a default preset that was
// found and could not be applied: a start without one failed nothing.
TEST_F(ControllerTest, TheDefaultPresetResultHoldsWithAndWithoutADefault)
{
    const std::filesystem::path featured =
        std::filesystem::path(Vorlake::JuceVorlakeLib::GetPresetsRootFolder()) / "KYV V" / kFeaturedPresetsFileName;
    // An ASSERT inside this lambda leaves only the lambda. The test goes on after a failed start
    // and still reaches the line that puts the featured list back.
    const auto start = [&](bool inExpectDefault) {
        auto controller = Make();
        auto host = Host();
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        // The two sides are negated alike: with a default expected, empty() must be false. The
        // result byte on the next line has to be true either way.
        EXPECT_EQ(controller->GetDefaultPresetData().mId.mName.empty(), !inExpectDefault);
        EXPECT_TRUE(controller->GetDefaultPresetResult());
        EXPECT_EQ(controller->terminate(), kResultOk);
    };
    start(true);
    // The featured list names the default; one that cannot be read names none.
    ASSERT_TRUE(std::filesystem::is_regular_file(featured));
    // The list is changed in place, so its bytes are kept and written back at the end. Binary mode
    // keeps them exact.
    std::string kept;
    {
        std::ifstream in(featured, std::ios::binary);
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of the statement, so the broken text is on disk
    // before the next controller reads it.
    std::ofstream(featured, std::ios::binary | std::ios::trunc) << "<not a list";
    start(false);
    std::ofstream(featured, std::ios::binary | std::ios::trunc) << kept;
}

// The default preset is loaded at start as any preset: it sets the values
// saved in presets, those kept out of states too, and raises and lowers
// "PresetLoading" around its load.
TEST_F(ControllerTest, TheDefaultPresetLoadsAtStartAsAnyPreset)
{
    // "MasterVol" saved in presets only.
    const std::string description = controllertest::EditedDescription("preset-only", [](std::string& ioXml) {
        // The closing quote is part of the tag, so a longer name that merely begins with MasterVol
        // does not match. The attribute goes in directly behind it: <param name="MasterVol"
        // savedinstate="0".
        const std::string tag = "<param name=\"MasterVol\"";
        const auto at = ioXml.find(tag);
        ASSERT_NE(at, std::string::npos);
        ioXml.insert(at + tag.size(), " savedinstate=\"0\"");
    });
    const std::string resources = std::filesystem::path(description).parent_path().string();
    // Uses EXPECT because ASSERT expands to a plain return, which a lambda that returns a value
    // cannot contain.
    const auto start = [&] {
        auto controller = owned(new TestController(resources));
        EXPECT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
        return controller;
    };
    std::uint32_t volume = 0;
    {
        auto first = start();
        bool found = false;
        // std::tie fills the outer variable, since the id is needed again after this controller is
        // gone. It holds for the second controller too, which reads the same description.
        std::tie(volume, found) = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MasterVol");
        ASSERT_TRUE(found);
        const std::uint32_t flags = first->GetDescriptorOfId(volume).mFlags;
        // Masks out the two saving flags and expects just the preset one, which confirms that the
        // inserted attribute took effect.
        ASSERT_EQ(flags & (kParamSavedInState | kParamSavedInPreset), kParamSavedInPreset);
        // If the description's own default were 0.25, the final check would pass without any
        // preset having been loaded.
        ASSERT_NE(first->GetParamValueById(volume), 0.25f);
        // The user's opening preset, with the volume at 0.25.
        first->SetParamValue(kSourceEditor, volume, ParamValue(0.25f));
        Vorlake::JuceVorlakeLib::PresetData preset = first->GetCurrentPresetData();
        preset.mId.mName = "Opening";
        preset.mId.mPack = "User";
        const std::string preference = Vorlake::JuceVorlakeLib::GetDefaultPresetPrefPath("");
        // rfind with position 0 matches only at the start, so this tests for a prefix. It stops
        // the test before it writes a preference file outside the folder that holds the edited
        // resources.
        ASSERT_EQ(preference.rfind(std::filesystem::path(resources).parent_path().string(), 0), 0u) << preference;
        std::filesystem::create_directories(std::filesystem::path(preference).parent_path());
        // The stream closes at the end of this block, before the second controller is made and
        // reads the file.
        std::ofstream out(preference, std::ios::binary | std::ios::trunc);
        Vorlake::JuceVorlakeLib::WritePresetDataToStream(out, preset);
        ASSERT_TRUE(out.good());
        EXPECT_EQ(first->terminate(), kResultOk);
    }
    LogCapture capture;
    // LogCapture raises the level of "description" only. The PresetLoading lines need this
    // category as well, and it has to be set before start() because the load happens inside
    // initialize.
    CLog::GetInstance()->SetCategoryLevel("audio_engine", kLogNotice);
    auto second = start();
    EXPECT_EQ(second->GetDefaultPresetData().mId.mName, "Opening");
    EXPECT_TRUE(second->GetDefaultPresetResult());
    EXPECT_FLOAT_EQ(second->GetParamValueById(volume), 0.25f) << "the default preset's value";
    const std::string log = capture.Dump();
    const auto raised = log.find("set param PresetLoading to 1");
    ASSERT_NE(raised, std::string::npos) << log;
    // The search begins at the raising line, so a lowering logged earlier does not count: 1 must
    // come first, then 0.
    EXPECT_NE(log.find("set param PresetLoading to 0", raised), std::string::npos) << log;
    EXPECT_FALSE(second->IsPresetLoading());
    EXPECT_EQ(second->terminate(), kResultOk);
}

// One file breaks off inside a tag and the other is empty. Each must make initialize return
// kResultFalse without an exception, leave no parameters behind and still allow terminate to
// return kResultOk.
TEST_F(ControllerTest, UnreadableDescriptionFailsInitializeAndTheHostGoesOn)
{
    const std::string folder = hosttest::tempDir() + "/broken";
    std::filesystem::create_directories(folder);
    for (const auto& [file, text] :
         {std::pair<std::string, std::string>{"Broken.xml", "<rootnode><vst><param"}, {"Empty.xml", ""}})
    {
        std::ofstream(folder + "/" + file) << text;
        auto controller = owned(new TestController(folder, file));
        EXPECT_EQ(controller->GetParamXmlPath(), folder + "/" + file);
        {
            LogCapture capture;
            EXPECT_EQ(controller->initialize(Host()->unknownCast()), kResultFalse) << file;
            // Only the cut-off file is held to this log line. For the empty one the test asks no
            // more than that initialize fails.
            if (file == "Broken.xml")
            {
                EXPECT_TRUE(capture.Contains("[XML] Error on parse file " + folder + "/" + file)) << file;
            }
        }
        EXPECT_FALSE(controller->IsInitialised());
        EXPECT_EQ(controller->getParameterCount(), 0);
        EXPECT_EQ(controller->terminate(), kResultOk) << file;
    }
    // A description that is missing altogether fails the same way, through
    // the loader: the log says what the loader found.
    auto missing = owned(new TestController(folder, "Nowhere.xml"));
    // A file that exists but cannot be parsed keeps its path, as checked above; one that is not
    // found leaves the path empty.
    EXPECT_TRUE(missing->GetParamXmlPath().empty());
    {
        LogCapture capture;
        EXPECT_EQ(missing->initialize(Host()->unknownCast()), kResultFalse);
        EXPECT_TRUE(capture.Contains("[XML] File not initialized, unlock and exit.")) << capture.Dump();
    }
    EXPECT_FALSE(missing->IsInitialised());
    EXPECT_EQ(missing->terminate(), kResultOk);
}

// The hardware controllers' definition file of the resources is read by
// initialize: one it refuses fails initialize, as a broken description does,
// with what is wrong in the log, rather than starting an instance whose
// hardware controllers are silently missing.
TEST_F(ControllerTest, UnreadableControllersFileFailsInitialize)
{
    const std::filesystem::path folder = std::filesystem::path(hosttest::tempDir()) / "resources";
    // The whole folder is copied because the test overwrites a file in it, and the built bundle
    // has to stay as it is for other tests. Everything else remains valid, so a failure can only
    // come from the controllers file.
    std::filesystem::copy(KYV_BUNDLE_RESOURCES, folder, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = folder / "controllers" / "controllers.prefmidi.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The first text is malformed XML and fails in the parser. The second parses but has no
    // defaultcontroller node, so it is refused for its content, with a different log line.
    const std::pair<const char*, std::string> cases[] = {
        {"<rootnode><controller name=\"Cut", "Failed to parse file: " + file.string()},
        {"<rootnode><controller name=\"No Default\"/></rootnode>", "Node (defaultcontroller) required not defined"},
    };
    for (const auto& [text, logged] : cases)
    {
        SCOPED_TRACE(text);
        std::ofstream(file, std::ios::trunc) << text;
        auto controller = owned(new TestController(folder.string()));
        {
            LogCapture capture;
            EXPECT_EQ(controller->initialize(Host()->unknownCast()), kResultFalse);
            EXPECT_TRUE(capture.Contains(logged)) << capture.Dump();
        }
        EXPECT_EQ(controller->terminate(), kResultOk);
    }
}

// A value set on a worker thread is queued and applied by the host's run loop. Listeners are
// therefore called on the thread that runs the loop, in the order the requests were made.
TEST_F(ControllerTest, WorkFromOtherThreadsRunsOnTheHostsRunLoop)
{
    struct Counter : IParamListener
    {
        void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t inOrigin) override
        {
            mOrigins.push_back(inOrigin);
            // Remembers the thread of the latest call, to be compared with the thread that ran the
            // loop.
            mThread = std::this_thread::get_id();
        }
        std::vector<std::uint32_t> mOrigins;
        std::thread::id mThread;
    };
    auto controller = Make();
    // This host context offers a run loop, on which the controller can register its message pump.
    auto host = owned(new kyvhost::HostContext("Run Loop Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    EXPECT_FALSE(host->runLoop().empty()) << "the controller registers its message pump";
    Counter counter;
    controller->RegisterParamListener(0, &counter);

    // An edit and a notification request from a worker thread wait for the run loop.
    std::thread worker([&] {
        // The two requests carry different origins, 5 and 1, so the recorded list shows both that
        // they arrived and in which order.
        controller->SetParamValue(5, 0, ParamValue(0.75f));
        controller->NotifyAllSlotsLater(1);
    });
    worker.join();
    // After the join both requests have been made, so an empty list means they are waiting for the
    // loop and not that the worker is late. The value itself is also still the default.
    EXPECT_TRUE(counter.mOrigins.empty());
    EXPECT_FLOAT_EQ(controller->GetParamValueById(0), controller->GetParamInterface(0)->GetDefaultNormalized());

    host->runLoop().settle(100);
    // An ASSERT, because the next lines index the first two entries. More than two are accepted.
    ASSERT_GE(counter.mOrigins.size(), 2u);
    EXPECT_EQ(counter.mOrigins[0], 5u);
    EXPECT_EQ(counter.mOrigins[1], 1u);
    EXPECT_EQ(counter.mThread, std::this_thread::get_id());
    EXPECT_FLOAT_EQ(controller->GetParamValueById(0), 0.75f);

    EXPECT_EQ(controller->terminate(), kResultOk);
    // A pump left on the loop would go on being called for a controller that has been terminated.
    EXPECT_TRUE(host->runLoop().empty()) << "terminate takes the pump off the run loop";
}

// The converter is available without initialize, and repeated calls return the same object. A file
// that cannot be opened gives false and leaves the voice count at 0.
TEST_F(ControllerTest, ProductControllerOwnsOneConverter)
{
    auto controller = Make();
    ISysexConvertor* convertor = controller->GetVoiceConvertor();
    ASSERT_NE(convertor, nullptr);
    EXPECT_EQ(controller->GetVoiceConvertor(), convertor);
    EXPECT_FALSE(convertor->LoadFile(u"/nowhere.syx"));
    EXPECT_EQ(convertor->GetVoiceCount(), 0);
}

// The toolkit's registry counts the controllers that initialised the GUI: an
// unbalanced call is logged with the count, and only the last controller's
// terminate shuts the GUI down.
TEST_F(ControllerTest, ToolkitRegistryLogsTheControllersStillRunning)
{
    // Counted from what the process holds already (a controller another test keeps).
    const std::size_t before = BaseController::GetJuceGuiControllerCount();
    const auto running = [](std::size_t inCount) { return std::to_string(inCount) + " running."; };
    LogCapture log;
    // The level is kept and set back at the end, since the log object is shared by the tests of
    // this process.
    const int level = CLog::GetInstance()->GetCategoryLevel("gui");
    CLog::GetInstance()->SetCategoryLevel("gui", kLogNotice);
    auto first = Make();
    auto second = Make();
    ASSERT_EQ(first->initialize(Host()->unknownCast()), kResultOk);
    // The line appears only if this controller is the first in the process. With before = 0 it
    // must be there; with another controller still held it must be absent.
    EXPECT_EQ(log.Contains("JUCE INITIALIZE GUI"), before == 0) << log.Dump();
    ASSERT_EQ(second->initialize(Host()->unknownCast()), kResultOk);
    // With before = 0 the second start logs "1 running." and brings the count to 2. The first
    // terminate then logs "still 1 running.", and only the second one reaches 0 and shuts down.
    EXPECT_TRUE(log.Contains("JUCE already initialized, " + running(before + 1))) << log.Dump();
    EXPECT_EQ(BaseController::GetJuceGuiControllerCount(), before + 2);

    EXPECT_EQ(first->terminate(), kResultOk);
    EXPECT_TRUE(log.Contains("JUCE shutdowned asked, still " + running(before + 1))) << log.Dump();
    EXPECT_FALSE(log.Contains("JUCE SHUTDOWN GUI"));
    EXPECT_EQ(second->terminate(), kResultOk);
    EXPECT_EQ(log.Contains("JUCE SHUTDOWN GUI 0 instance"), before == 0) << log.Dump();
    EXPECT_EQ(BaseController::GetJuceGuiControllerCount(), before);
    CLog::GetInstance()->SetCategoryLevel("gui", level);
}

// The last controller's terminate lets go of the look and feel, which takes
// the named colours and fonts with it, and of the image manager.
TEST_F(ControllerTest, TheLastGuiShutdownReleasesTheLookAndTheImages)
{
    using namespace Vorlake::JuceVorlakeLib;
    // The release happens only when the count falls to 0, which this test's terminate cannot bring
    // about while another controller is listed.
    if (BaseController::GetJuceGuiControllerCount() != 0)
        GTEST_SKIP() << "another test keeps a controller in this process";
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    EXPECT_TRUE(ALookAndFeel::HasInstance());
    // Each singleton is fetched once so that it exists. Otherwise HasInstance could be false at
    // the end simply because nothing had created it.
    VorlakeImageManager::GetInstance();
    AColour::GetInstance();
    AFont::GetInstance();

    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_FALSE(ALookAndFeel::HasInstance());
    EXPECT_FALSE(VorlakeImageManager::HasInstance());
    EXPECT_FALSE(AColour::HasInstance());
    EXPECT_FALSE(AFont::HasInstance());
}

// A controller initialised twice without a terminate is listed twice, and its
// one terminate takes every listing: none is left for the lost-display path to
// reach once the controller is gone.
TEST_F(ControllerTest, ATwiceInitialisedControllerLeavesTheRegistryAtItsTerminate)
{
    const std::size_t before = BaseController::GetJuceGuiControllerCount();
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    // Calls the registration directly to list the same controller a second time: one controller
    // now accounts for two entries, hence before + 2.
    BaseController::InitJuceGui(controller.get());
    EXPECT_EQ(BaseController::GetJuceGuiControllerCount(), before + 2);
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(BaseController::GetJuceGuiControllerCount(), before);
    // Drops the last reference held here before the registry is walked. An entry left behind would
    // lead the next call to a controller that no longer exists.
    controller = nullptr;
    BaseController::CloseEditorsOnLostDisplay();
    EXPECT_EQ(BaseController::GetJuceGuiControllerCount(), before);
}

// The message listener runs a message's work for its controller, ignores kinds
// and messages it does not know, and does nothing once it lost its controller.
TEST_F(ControllerTest, MessageListenerIgnoresUnknownMessagesAndADetachedController)
{
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    const float start = controller->GetParamValueById(0);
    // Needed for the first check to mean anything: if the value were 0.5 already, a message that
    // did nothing would go unnoticed.
    ASSERT_NE(start, 0.5f);
    BaseControllerMessageListener listener(controller.get());
    using Message = BaseControllerMessageListener::ControllerMessage;

    // handleMessage is called directly, without a message loop, so its effect can be read on the
    // next line.
    listener.handleMessage(Message(kMessageSetParamValue, 2, 0, ParamValue(0.5f)));
    EXPECT_FLOAT_EQ(controller->GetParamValueById(0), 0.5f) << "kind 0 sets the value on this thread";

    // Both carry something the listener has no work for: a kind it does not know, and a message
    // that is not a ControllerMessage at all. The 0.25 would show up in the value if the kind were
    // ignored and the edit applied.
    listener.handleMessage(Message(9, 2, 0, ParamValue(0.25f)));
    listener.handleMessage(juce::Message());
    EXPECT_FLOAT_EQ(controller->GetParamValueById(0), 0.5f) << "an unknown kind or message does nothing";

    // After this both ways in are tried, handling a message and posting one. Neither may reach the
    // controller, so the value stays at 0.5 although both ask for 0.25.
    listener.DetachController();
    listener.handleMessage(Message(kMessageSetParamValue, 2, 0, ParamValue(0.25f)));
    listener.PostMessageToMessageQueue(kMessageSetParamValue, 2, 0, ParamValue(0.25f));
    EXPECT_FLOAT_EQ(controller->GetParamValueById(0), 0.5f) << "a detached listener does nothing";
    EXPECT_EQ(controller->terminate(), kResultOk);
}

} // namespace
