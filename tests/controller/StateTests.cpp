// State chunks of the controller: a saved state restores the same values in a
// new instance and saves back byte for byte; refused states change nothing;
// kyv-host carries a state from one process to the next; a restored state is
// a load of the preset manager, and without a manager nothing is applied.
#include "ControllerTestSupport.h"

#include "../wrapperlib/ParamsTestSupport.h"

#include "HostTestSupport.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/StateChunk.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/memorystream.h"
#include "tests/support/ForwardOnlyStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

constexpr const char* kStateHead = "22 serialization::archive 10 0 7 0 7 ";

class StateController : public Vorlake::KYV::KYVController
{
public:
    StateController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
    using BaseController::mHostCode;
};

std::string ReadFixture(const std::string& inName)
{
    std::ifstream file(std::string(KYV_FIXTURES_DIR) + "/" + inName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ControllerStateTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }

    IPtr<StateController> Make(const char* inHostName = "Test Host")
    {
        auto controller = owned(new StateController());
        auto host = owned(new Vst::HostApplication(inHostName));
        EXPECT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        return controller;
    }

    static std::string Save(StateController& ioController)
    {
        auto stream = owned(new MemoryStream);
        EXPECT_EQ(ioController.getState(stream), kResultOk);
        return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    }

    static tresult Load(StateController& ioController, const std::string& inBytes)
    {
        auto stream = owned(new MemoryStream(inBytes.data(), static_cast<TSize>(inBytes.size())));
        return ioController.setState(stream);
    }

    // Host parameters whose values states carry (float values, writable).
    static std::vector<Vst::ParamID> StateParams(StateController& ioController, std::size_t inCount)
    {
        std::vector<Vst::ParamID> ids;
        for (int32 i = 0; i < ioController.getParameterCount() && ids.size() < inCount; ++i)
        {
            Vst::ParameterInfo info{};
            ioController.getParameterInfo(i, info);
            if ((info.flags & Vst::ParameterInfo::kCanAutomate) == 0 || (info.flags & Vst::ParameterInfo::kIsReadOnly))
                continue;
            const ParamDescriptor& descriptor = ioController.GetDescriptorOfId(info.id);
            if ((descriptor.mFlags & kParamSavedInState) != 0 && descriptor.mDefaultValue.IsFloat() &&
                !descriptor.mIsList && descriptor.mVstFlags == kVstCanAutomate)
                ids.push_back(info.id);
        }
        return ids;
    }
};

// Counts what the preset manager announces.
class PresetEvents : public Vorlake::JuceVorlakeLib::IPresetManager::IListener
{
public:
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override { ++mCurrentChanged; }
    void OnPresetModified(const Vorlake::JuceVorlakeLib::PresetDataId& inId, int inPart, int inEntry) override
    {
        ++mModified;
        mModifiedName = inId.mName;
        mModifiedPart = inPart;
        mModifiedEntry = inEntry;
    }
    int mCurrentChanged = 0;
    int mModified = 0;
    std::string mModifiedName;
    int mModifiedPart = -5;
    int mModifiedEntry = -5;
};

using testsupport::ForwardOnlyStream;

} // namespace

TEST_F(ControllerStateTest, SavedStateRestoresValuesAndSavesBackIdentically)
{
    std::string saved;
    std::vector<Vst::ParamID> ids;
    std::vector<float> values;
    {
        auto first = Make();
        ids = StateParams(*first, 3);
        ASSERT_EQ(ids.size(), 3u);
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            ASSERT_TRUE(first->SetParamValue(2, ids[i], ParamValue(0.125f * static_cast<float>(i + 1))));
            // List parameters keep the value of their nearest item.
            values.push_back(first->GetParamValueById(ids[i]));
        }
        saved = Save(*first);
        EXPECT_EQ(saved.rfind(kStateHead, 0), 0u) << saved.substr(0, 60);
        EXPECT_NE(saved.find("__STATE__RESERVED__MODIFIED"), std::string::npos);
        first->terminate();
    }

    auto second = Make();
    EXPECT_FALSE(second->IsStateReceived());
    ASSERT_EQ(Load(*second, saved), kResultOk);
    EXPECT_TRUE(second->IsStateReceived());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_FLOAT_EQ(second->GetParamValueById(ids[i]), values[i]) << "parameter " << ids[i];
    EXPECT_TRUE(Save(*second) == saved) << "the restored state saves back differently";
    second->terminate();
}

TEST_F(ControllerStateTest, RefusedStatesChangeNothing)
{
    auto controller = Make();
    const std::vector<Vst::ParamID> ids = StateParams(*controller, 1);
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_TRUE(controller->SetParamValue(2, ids[0], ParamValue(0.3f)));
    const std::string good = Save(*controller);
    ASSERT_TRUE(controller->SetParamValue(2, ids[0], ParamValue(0.7f)));
    const float value = controller->GetParamValueById(ids[0]);
    const std::string current = Save(*controller);

    // The good state as a newer version of the instrument saved it.
    std::string newer;
    {
        auto in = owned(new MemoryStream(good.data(), static_cast<TSize>(good.size())));
        Vorlake::JuceVorlakeLib::PresetData preset;
        ReadStateFromStream(in, preset);
        preset.mId.mInstrumentVersion = "99.0.0";
        auto out = owned(new MemoryStream);
        ASSERT_TRUE(WriteStateToStream(out, preset));
        newer.assign(out->getData(), static_cast<std::size_t>(out->getSize()));
    }

    struct Case
    {
        const char* mLabel;
        std::string mBytes;
        const char* mReason; // what the log names
    };
    const Case cases[] = {
        // Cut before its preset's identity is whole: nothing to restore. (A
        // state cut further on is restored in part.)
        {"cut inside its identity", good.substr(0, 45), "breaks off before its preset's identity"},
        {"not a state", "some other plug-in's bytes", "setState error 1"},
        {"newer version", newer, "newer version of the instrument (99.0.0"},
        // The fuzz corpus's saved state whose MIDI configuration nests 60,000 deep.
        {"nested too deep", ReadFixture("fuzz/state/deep-midiconfig.state"), "nested too deep (more than 256"},
    };
    struct Lines : CLog::Output
    {
        void Write(const std::string& inLine) override { mText += inLine; }
        std::string mText;
    };
    CLog* log = CLog::GetInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        Lines lines;
        std::ostringstream console;
        std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("state", kLogInfo);
        log->SetOutputListener(&lines);
        const tresult result = Load(*controller, c.mBytes);
        log->SetOutputListener(nullptr);
        log->SetCategoryLevel("state", kLogError);
        log->SetLogInRelease(false, false);
        std::cout.rdbuf(previous);
        EXPECT_EQ(result, kResultFalse);
        EXPECT_NE(lines.mText.find(c.mReason), std::string::npos) << lines.mText;
        JuceMessagePump::DispatchPending();
        EXPECT_FLOAT_EQ(controller->GetParamValueById(ids[0]), value);
        EXPECT_TRUE(Save(*controller) == current) << "never saved back as if it had been read";
        EXPECT_FALSE(controller->IsStateReceived());
    }
    // No state, or one without a byte: nothing to restore, nothing failed,
    // nothing changes.
    Lines lines;
    log->SetLogInRelease(true, false);
    log->SetCategoryLevel("state", kLogInfo);
    log->SetOutputListener(&lines);
    EXPECT_EQ(controller->setState(nullptr), kResultOk);
    EXPECT_NE(lines.mText.find("Empty state"), std::string::npos) << lines.mText;
    EXPECT_EQ(Load(*controller, ""), kResultOk);
    log->SetOutputListener(nullptr);
    log->SetCategoryLevel("state", kLogError);
    log->SetLogInRelease(false, false);
    EXPECT_NE(lines.mText.find("setState error"), std::string::npos) << lines.mText;
    JuceMessagePump::DispatchPending();
    EXPECT_FLOAT_EQ(controller->GetParamValueById(ids[0]), value);
    EXPECT_TRUE(Save(*controller) == current);
    EXPECT_FALSE(controller->IsStateReceived());
    controller->terminate();
}

TEST_F(ControllerStateTest, StatesFromAnotherThreadApplyTheNewestOnTheMessageThread)
{
    auto controller = Make();
    const std::vector<Vst::ParamID> ids = StateParams(*controller, 1);
    ASSERT_EQ(ids.size(), 1u);
    std::vector<std::string> states;
    for (float value : {0.1f, 0.5f, 0.9f})
    {
        ASSERT_TRUE(controller->SetParamValue(2, ids[0], ParamValue(value)));
        states.push_back(Save(*controller));
    }
    ASSERT_TRUE(controller->SetParamValue(2, ids[0], ParamValue(0.f)));

    std::thread host([&] {
        for (const std::string& state : states)
            EXPECT_EQ(Load(*controller, state), kResultOk);
    });
    host.join();
    // Not applied before the message thread runs, and a host that asks (to
    // render the restored sound, not the one before) hears so.
    const float before = controller->GetParamValueById(ids[0]);
    EXPECT_EQ(controller->isApplyingState(), kResultTrue);
    JuceMessagePump::DispatchPending();
    EXPECT_EQ(controller->isApplyingState(), kResultFalse);
    const float after = controller->GetParamValueById(ids[0]);
    EXPECT_NE(after, before);
    EXPECT_TRUE(Save(*controller) == states.back()) << "the newest state is the one applied";
    controller->terminate();
}

TEST_F(ControllerStateTest, HostCarriesTheStateToANewProcess)
{
    const std::string folder = hosttest::tempDir();
    const std::string first = folder + "/first.bin";
    const std::string second = folder + "/second.bin";
    const std::string wav = folder + "/out.wav";
    const auto env = controllertest::HostEnvironment();

    hosttest::RunResult result =
        hosttest::runHost({"render", KYV_BUNDLE, "--out", wav, "--seconds", "0.05", "--state-out", first}, env);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = hosttest::runHost(
        {"render", KYV_BUNDLE, "--out", wav, "--seconds", "0.05", "--state-in", first, "--state-out", second}, env);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const std::vector<char> a = hosttest::readBytes(first);
    const std::vector<char> b = hosttest::readBytes(second);
    EXPECT_EQ(std::string(a.begin(), a.end()).rfind(kStateHead, 0), 0u);
    EXPECT_TRUE(a == b) << "the state read in a new process saves back differently";

    // A state cut half-way is restored in part and plays; one cut before its
    // preset's identity is whole reaches the host as an error.
    const std::string half = folder + "/half.bin";
    hosttest::writeBytes(half, std::vector<char>(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(a.size() / 2)));
    result = hosttest::runHost({"render", KYV_BUNDLE, "--out", wav, "--seconds", "0.05", "--state-in", half}, env);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string broken = folder + "/broken.bin";
    hosttest::writeBytes(broken, std::vector<char>(a.begin(), a.begin() + 45));
    result = hosttest::runHost({"render", KYV_BUNDLE, "--out", wav, "--seconds", "0.05", "--state-in", broken}, env);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("setState"), std::string::npos) << result.err;
}

TEST_F(ControllerStateTest, DebugDumpsNumberEachReceivedState)
{
    auto controller = Make();
    const std::string saved = Save(*controller);
    // The dumps go to the resources folder: a folder of the test's own, not
    // the built bundle that other tests read meanwhile.
    struct OwnResources
    {
        std::string mSaved = Vorlake::Resources::GetInstance()->GetResourcesFolder();
        std::filesystem::path mFolder = std::filesystem::path(hosttest::tempDir()) / "state-dumps";
        OwnResources()
        {
            std::filesystem::create_directories(mFolder);
            Vorlake::Resources::GetInstance()->SetResourcesFolder(mFolder.string());
        }
        ~OwnResources()
        {
            Vorlake::Resources::GetInstance()->SetResourcesFolder(mSaved);
            std::filesystem::remove_all(mFolder);
        }
    } ownResources;
    const std::filesystem::path folder = Vorlake::Resources::GetInstance()->GetResourcesFolder();
    auto removeDumps = [&] {
        for (const char* name : {"debug_setStateControllerIBStream", "debug_setStateController"})
            for (int n = 1; n <= 4; ++n)
                std::filesystem::remove(folder / (name + std::to_string(n) + ".bin"));
        std::filesystem::remove(folder / "debug_getStateController.bin");
    };
    removeDumps();

    // Not at the default level.
    ASSERT_EQ(Load(*controller, saved), kResultOk);
    EXPECT_FALSE(std::filesystem::exists(folder / "debug_setStateControllerIBStream1.bin"));

    CLog* log = CLog::GetInstance();
    std::ostringstream console;
    std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
    log->SetLogInRelease(true, false);
    log->SetCategoryLevel("state", kLogDebug);
    const tresult second = Load(*controller, saved);
    const tresult third = Load(*controller, saved);
    // A refused state's stream is dumped too: it is the one someone reads the dumps for.
    const tresult refused = Load(*controller, "not a state at all");
    Save(*controller);
    log->SetCategoryLevel("state", kLogError);
    log->SetLogInRelease(false, false);
    std::cout.rdbuf(previous);
    EXPECT_EQ(second, kResultOk);
    EXPECT_EQ(third, kResultOk);
    EXPECT_NE(refused, kResultOk);

    // The first restore came before debug level: the counter still counted it.
    EXPECT_FALSE(std::filesystem::exists(folder / "debug_setStateControllerIBStream1.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "debug_setStateControllerIBStream2.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "debug_setStateController2.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "debug_setStateControllerIBStream3.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "debug_setStateController3.bin"));
    // The refused state: its stream, not an empty decoded preset.
    EXPECT_TRUE(std::filesystem::exists(folder / "debug_setStateControllerIBStream4.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder / "debug_setStateController4.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "debug_getStateController.bin"));
    EXPECT_EQ(std::filesystem::file_size(folder / "debug_setStateControllerIBStream2.bin"), saved.size());
    removeDumps();
    controller->terminate();
}

TEST_F(ControllerStateTest, SavingFromAnotherThreadReadsTheValuesOnTheMessageThread)
{
    auto controller = Make();
    const std::vector<Vst::ParamID> ids = StateParams(*controller, 1);
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_TRUE(controller->SetParamValue(2, ids[0], ParamValue(0.35f)));
    const std::string expected = Save(*controller);

    std::string fromHost;
    std::atomic<bool> done{false};
    std::thread host([&] {
        fromHost = Save(*controller);
        done.store(true);
    });
    while (!done.load())
    {
        JuceMessagePump::DispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host.join();
    EXPECT_TRUE(fromHost == expected);

    // A message thread that does not answer delays the save, never loses it.
    std::string unanswered;
    std::thread blocked([&] { unanswered = Save(*controller); });
    blocked.join();
    EXPECT_TRUE(unanswered == expected);
    JuceMessagePump::DispatchPending();
    controller->terminate();
}

// A host that saves from its own thread before anything was ever saved on the
// message thread, while the message thread waits for that very save.
TEST_F(ControllerStateTest, SavingFromAWorkerWhileTheMessageThreadIsBlockedSavesTheCurrentValues)
{
    auto controller = Make();
    const std::vector<Vst::ParamID> ids = StateParams(*controller, 2);
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_TRUE(controller->SetParamValue(2, ids[0], ParamValue(0.35f)));
    ASSERT_TRUE(controller->SetParamValue(2, ids[1], ParamValue(0.8f)));

    std::string fromWorker;
    tresult result = kResultFalse;
    std::thread worker([&] {
        auto stream = owned(new MemoryStream);
        result = controller->getState(stream);
        fromWorker.assign(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    });
    worker.join(); // the message thread is held here
    JuceMessagePump::DispatchPending();
    ASSERT_EQ(result, kResultOk);
    EXPECT_TRUE(fromWorker == Save(*controller)) << "the save from the worker does not hold the current state";

    // What the host saved brings the values back in a new instance.
    auto second = Make();
    ASSERT_EQ(Load(*second, fromWorker), kResultOk);
    for (Vst::ParamID id : ids)
        EXPECT_FLOAT_EQ(second->GetParamValueById(id), controller->GetParamValueById(id)) << "parameter " << id;
    second->terminate();
    controller->terminate();
}

// Settings the user hears that no preset carries still come back with the
// host's project; the MIDI controller mirrors (wheels, pedals the host drives
// as MIDI) are left out on purpose.
TEST_F(ControllerStateTest, APortamentoPedalSetByTheUserComesBackWithTheProject)
{
    auto idOf = [](StateController& ioController, const std::string& inName) {
        for (int32 i = 0; i < ioController.getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            ioController.getParameterInfo(i, info);
            if (ioController.GetDescriptorOfId(info.id).mName == inName)
                return std::optional<Vst::ParamID>(info.id);
        }
        return std::optional<Vst::ParamID>();
    };
    std::string saved;
    {
        auto first = Make();
        const auto pedal = idOf(*first, "Porta On/Off");
        ASSERT_TRUE(pedal.has_value());
        ASSERT_EQ(first->GetParamValueById(*pedal), 0.f);
        ASSERT_EQ(first->setParamNormalized(*pedal, 1.0), kResultOk);
        saved = Save(*first);
        first->terminate();
    }
    auto second = Make();
    const auto pedal = idOf(*second, "Porta On/Off");
    ASSERT_TRUE(pedal.has_value());
    ASSERT_EQ(Load(*second, saved), kResultOk);
    EXPECT_EQ(second->GetParamValueById(*pedal), 1.f);
    EXPECT_EQ(second->getParamNormalized(*pedal), 1.0);
    second->terminate();
}

TEST_F(ControllerStateTest, AStateInAStreamThatCannotSeekRestores)
{
    std::string saved;
    Vst::ParamID id = 0;
    float value = 0.f;
    {
        auto first = Make();
        const std::vector<Vst::ParamID> ids = StateParams(*first, 1);
        ASSERT_EQ(ids.size(), 1u);
        id = ids[0];
        ASSERT_TRUE(first->SetParamValue(2, id, ParamValue(0.625f)));
        value = first->GetParamValueById(id);
        saved = Save(*first);
        first->terminate();
    }
    auto second = Make();
    ASSERT_NE(second->GetParamValueById(id), value);
    auto stream = owned(new ForwardOnlyStream(saved));
    ASSERT_EQ(second->setState(stream), kResultOk);
    EXPECT_TRUE(second->IsStateReceived());
    EXPECT_FLOAT_EQ(second->GetParamValueById(id), value);
    EXPECT_TRUE(Save(*second) == saved);

    // A state cut before its identity is whole is still refused in such a stream.
    auto damaged = owned(new ForwardOnlyStream(saved.substr(0, 45)));
    EXPECT_EQ(second->setState(damaged), kResultFalse);
    EXPECT_FLOAT_EQ(second->GetParamValueById(id), value);
    second->terminate();
}

TEST_F(ControllerStateTest, ARestoredStateIsLoadedByThePresetManager)
{
    std::string saved;
    std::vector<Vst::ParamID> ids;
    float channelValue = 0.f;
    {
        auto first = Make();
        PresetManager* manager = first->GetPresetManager();
        ASSERT_NE(manager, nullptr);
        ids = StateParams(*first, 1);
        ASSERT_EQ(ids.size(), 1u);
        ASSERT_TRUE(first->SetParamValue(2, ids[0], ParamValue(0.625f)));
        // Saved in states but in no preset: the load of the state's preset
        // leaves it out, the state still brings it back.
        const auto [channel, found] = FindSlotParamIdByName(25, 0, "MIDI Channel");
        ASSERT_TRUE(found);
        ids.push_back(channel);
        ASSERT_TRUE(first->SetParamValue(2, channel, ParamValue(0.5f)));
        channelValue = first->GetParamValueById(channel);
        ASSERT_NE(channelValue, first->GetDescriptorOfId(channel).mDefaultValue.GetFloat());
        manager->GetCurrentPresetForEdit().mId.mName = "Warm Pad";
        manager->GetCurrentPresetForEdit().mId.mPack = "Bank A";
        manager->SetModified(true);
        saved = Save(*first);
        EXPECT_NE(saved.find("Warm Pad"), std::string::npos);
        first->terminate();
    }

    auto second = Make();
    PresetManager* manager = second->GetPresetManager();
    ASSERT_NE(manager, nullptr);
    PresetEvents events;
    manager->AddListener(&events);
    const float before = second->GetParamValueById(ids[0]);
    ASSERT_TRUE(second->SetParamValue(2, ids[1], second->GetDescriptorOfId(ids[1]).mDefaultValue));
    manager->SetModified(false);
    ASSERT_EQ(Load(*second, saved), kResultOk);
    JuceMessagePump::DispatchPending();

    // The state's preset became the manager's current one, marked modified,
    // and the listeners heard of both.
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Warm Pad");
    EXPECT_EQ(manager->GetCurrentPreset().mId.mPack, "Bank A");
    EXPECT_TRUE(manager->IsModified());
    EXPECT_GE(events.mCurrentChanged, 1);
    EXPECT_EQ(events.mModified, 1);
    EXPECT_EQ(events.mModifiedName, "Warm Pad");
    EXPECT_EQ(events.mModifiedPart, 0);
    EXPECT_EQ(events.mModifiedEntry, -1);
    EXPECT_NE(second->GetParamValueById(ids[0]), before);
    EXPECT_FLOAT_EQ(second->GetParamValueById(ids[0]), 0.625f);
    EXPECT_FLOAT_EQ(second->GetParamValueById(ids[1]), channelValue);
    EXPECT_FALSE(manager->IsLoading());
    EXPECT_FALSE(manager->IsInStep2());
    // No reserved key stays in the current preset.
    for (const auto& [key, text] : manager->GetCurrentPreset().mData)
        EXPECT_EQ(key.find("__STATE__RESERVED__"), std::string::npos) << key;
    EXPECT_TRUE(Save(*second) == saved) << "the restored state saves back differently";

    // The default-preset path ignores the modified mark.
    Vorlake::JuceVorlakeLib::PresetData preset = second->GetReceivedStateData();
    preset.mId.mName = "Default";
    preset.mData[kStateKeyModified] = "1";
    preset.mValues[second->GetDescriptorOfId(ids[1]).mName] = 0.f;
    events = PresetEvents();
    EXPECT_TRUE(second->setStateFromPresetData(preset, false));
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Default");
    EXPECT_FLOAT_EQ(second->GetParamValueById(ids[1]), 0.f);
    EXPECT_FALSE(manager->IsModified()) << "restored values are no edit";
    EXPECT_EQ(events.mModified, 0);
    EXPECT_EQ(preset.mData.count(kStateKeyModified), 0u);
    manager->RemoveListener(&events);
    second->terminate();
}

// The editor's welcome tour is not offered over a project the host reopens:
// each instance tells whether its current preset is the host's state, from
// its arrival until another preset becomes current.
TEST_F(ControllerStateTest, TheCurrentPresetIsTheHostsStateUntilAnotherLoads)
{
    auto source = Make();
    const std::string saved = Save(*source);
    EXPECT_FALSE(source->IsCurrentPresetFromHostState()) << "the default preset is no state";

    auto restored = Make();
    ASSERT_EQ(Load(*restored, saved), kResultOk);
    EXPECT_TRUE(restored->IsCurrentPresetFromHostState()) << "received, not yet applied";
    JuceMessagePump::DispatchPending();
    EXPECT_TRUE(restored->IsCurrentPresetFromHostState()) << "applied";
    EXPECT_FALSE(source->IsCurrentPresetFromHostState()) << "another instance answers for itself";

    // A preset that is not the state (here the default one) becomes current.
    Vorlake::JuceVorlakeLib::PresetData preset = restored->GetReceivedStateData();
    preset.mId.mRuntimeFlag = false;
    preset.mId.mName = "Default";
    ASSERT_TRUE(restored->setStateFromPresetData(preset, false));
    EXPECT_FALSE(restored->IsCurrentPresetFromHostState());

    // A refused state leaves the answer as it was.
    EXPECT_EQ(Load(*restored, saved.substr(0, 45)), kResultFalse);
    JuceMessagePump::DispatchPending();
    EXPECT_FALSE(restored->IsCurrentPresetFromHostState());
    restored->terminate();
    source->terminate();
}

TEST_F(ControllerStateTest, WithoutAPresetManagerOrForAPresetItMustNotLoadNothingIsApplied)
{
    Vorlake::JuceVorlakeLib::PresetData preset;
    preset.mId.mName = "Elsewhere";
    preset.mId.mPack = "Bank";
    preset.mId.mInstrumentId = 25;
    preset.mData[kStateKeyModified] = "1";
    preset.mData[kStateKeyLiked] = "1";

    // Not initialised: no manager.
    {
        auto controller = owned(new StateController());
        ASSERT_EQ(controller->GetPresetManager(), nullptr);
        Vorlake::JuceVorlakeLib::PresetData copy = preset;
        EXPECT_FALSE(controller->setStateFromPresetData(copy, true));
        EXPECT_EQ(copy.mData, preset.mData) << "the reserved keys stay where they were";
        EXPECT_FALSE(controller->IsBusy());
    }

    // Initialised: the manager refuses a preset of a forbidden instrument;
    // terminated: the manager is gone.
    auto controller = Make();
    const std::vector<Vst::ParamID> ids = StateParams(*controller, 1);
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_TRUE(controller->SetParamValue(2, ids[0], ParamValue(0.25f)));
    const float value = controller->GetParamValueById(ids[0]);
    const std::string current = Save(*controller);

    // An instrument the loader must not load.
    PresetManager* manager = controller->GetPresetManager();
    ASSERT_NE(manager, nullptr);
    const std::string name = manager->GetCurrentPreset().mId.mName;
    // The edit above marked the preset modified; the refused load keeps the mark as it is.
    const bool modified = manager->IsModified();
    manager->GetAsyncPresetLoader()->SetForbiddenInstruments({25});
    preset.mValues[controller->GetDescriptorOfId(ids[0]).mName] = 0.75f;
    Vorlake::JuceVorlakeLib::PresetData copy = preset;
    EXPECT_FALSE(controller->setStateFromPresetData(copy, true));
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, name);
    EXPECT_EQ(manager->IsModified(), modified);
    EXPECT_FLOAT_EQ(controller->GetParamValueById(ids[0]), value);
    EXPECT_TRUE(Save(*controller) == current);
    manager->GetAsyncPresetLoader()->SetForbiddenInstruments({});

    // A preset of a newer version of the instrument.
    copy = preset;
    copy.mId.mInstrumentVersion = "99.0.0";
    EXPECT_FALSE(controller->setStateFromPresetData(copy, true));
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, name);
    EXPECT_FLOAT_EQ(controller->GetParamValueById(ids[0]), value);
    EXPECT_TRUE(Save(*controller) == current);

    ASSERT_EQ(controller->terminate(), kResultOk);
    copy = preset;
    ASSERT_EQ(controller->GetPresetManager(), nullptr);
    EXPECT_FALSE(controller->setStateFromPresetData(copy, true));
    EXPECT_EQ(copy.mData, preset.mData);
}

TEST_F(ControllerStateTest, AStateRestoredWhileALoadAwaitsItsSecondStepWins)
{
    auto controller = Make();
    PresetManager* manager = controller->GetPresetManager();
    ASSERT_NE(manager, nullptr);
    const auto [volume, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MasterVol");
    ASSERT_TRUE(found);
    ASSERT_TRUE(controller->SetParamValue(2, volume, ParamValue(0.2f)));
    const float kept = controller->GetParamValueById(volume);
    manager->GetCurrentPresetForEdit().mId.mName = "Kept";
    manager->GetCurrentPresetForEdit().mId.mPack = "Bank K";
    const std::string saved = Save(*controller);

    // A preset file loaded the usual way: step 1 on the loader thread, step 2
    // waiting for the message thread.
    const std::filesystem::path file = std::filesystem::path(hosttest::tempDir()) / "Loud";
    Vorlake::JuceVorlakeLib::PresetData loud;
    loud.mId.mName = "Loud";
    loud.mId.mPack = "Bank L";
    loud.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
    loud.mValues["MasterVol"] = 0.9f;
    ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::WritePresetFile(file, loud));
    Vorlake::JuceVorlakeLib::PresetLoadRequest request;
    request.mPath = file.wstring();
    request.mAsync = 1;
    manager->PostLoad(request);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!manager->IsLoading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(manager->IsLoading()) << "the load's second step is not waiting";

    // The state is applied at once although a load is under way; the waiting
    // step finds itself outdated.
    ASSERT_EQ(Load(*controller, saved), kResultOk);
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Kept");
    for (int i = 0; i < 5; ++i)
    {
        JuceMessagePump::DispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Kept");
    EXPECT_FLOAT_EQ(controller->GetParamValueById(volume), kept);
    EXPECT_FALSE(manager->IsLoading());
    EXPECT_FALSE(manager->IsInStep2());
    EXPECT_TRUE(Save(*controller) == saved);
    controller->terminate();
}

// A macro whose range left 0..1 is repaired when a preset file loads, never when
// the host restores its own state: that state must save back byte for byte.
TEST_F(ControllerStateTest, APresetLoadRepairsBrokenMacrosAndAHostStateComesBackAsSaved)
{
    std::string saved;
    std::uint32_t macro = 0;
    std::uint32_t minimum = 0;
    std::uint32_t storage = 0;
    std::uint32_t target = 0;
    {
        auto first = Make();
        const auto id = [&](const char* inName) {
            const auto found = first->GetParamMappingMgr().FindParamIdByName(0, inName);
            EXPECT_TRUE(found.has_value()) << inName;
            return static_cast<std::uint32_t>(found.value_or(0));
        };
        macro = id("Macro1");
        minimum = id("Macro1_Min0");
        storage = id("Macro1_Mapped0");
        target = id("MasterVol");
        ASSERT_TRUE(first->GetParamMappingMgr().SetMapping(static_cast<std::int32_t>(macro),
                                                           static_cast<std::int32_t>(target), 0));
        ASSERT_TRUE(first->SetParamValue(2, minimum, ParamValue(-0.5f)));
        ASSERT_FLOAT_EQ(first->GetParamValueById(minimum), -0.5f);
        saved = Save(*first);
        first->terminate();
    }

    auto second = Make();
    const std::uint64_t generation = second->GetParamMappingMgr().GetSnapshotGeneration();
    ASSERT_EQ(Load(*second, saved), kResultOk);
    JuceMessagePump::DispatchPending();
    EXPECT_FLOAT_EQ(second->GetParamValueById(minimum), -0.5f) << "a host state is applied as saved";
    // The audio side gets the restored mappings in one snapshot, never half of them.
    EXPECT_EQ(second->GetParamMappingMgr().GetSnapshotGeneration(), generation + 1);
    EXPECT_TRUE(Save(*second) == saved) << "the restored state saves back differently";

    // The same values as a preset file: its load repairs the macro.
    Vorlake::JuceVorlakeLib::PresetData preset = second->GetReceivedStateData();
    preset.mId.mName = "Broken Macro";
    const std::filesystem::path file = std::filesystem::path(controllertest::IsolatedHome()) / "Broken Macro";
    ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::WritePresetFile(file, preset));
    Vorlake::JuceVorlakeLib::PresetLoadRequest request;
    request.mPath = file.wstring();
    request.mInstrumentId = 25;
    request.mAsync = 0;
    second->GetParamMappingMgr().SelectEditedMacro(1);
    paramstest::LogLines walk;
    second->GetPresetManager()->PostLoad(request);
    JuceMessagePump::DispatchPending();
    EXPECT_EQ(second->GetPresetManager()->GetCurrentPreset().mId.mName, "Broken Macro");
    EXPECT_FLOAT_EQ(second->GetParamValueById(minimum), 0.0f);
    // Each of the four macros of the main part is walked, in order: the first
    // is repaired, the three others have nothing to change, and the macro the
    // user was editing is the edited one again.
    EXPECT_EQ(walk.Count("Unmap - remap parameter at idx 0"), 1u) << walk.All();
    EXPECT_EQ(walk.Count("No changes."), 3u) << walk.All();
    EXPECT_EQ(second->GetParamMappingMgr().GetEditedMacroIndex(), 1);
    // Mapped again in place.
    EXPECT_EQ(second->GetParamMappingMgr().ReadStorageParam(static_cast<std::int32_t>(storage), 0),
              static_cast<std::int32_t>(target));
    second->terminate();
}

TEST_F(ControllerStateTest, StateCarriesTheCurrentMidiConfigurationWithItsAssignments)
{
    std::string saved;
    std::string name;
    Vst::ParamID id = 0;
    {
        auto first = Make();
        const std::vector<Vst::ParamID> ids = StateParams(*first, 1);
        ASSERT_EQ(ids.size(), 1u);
        id = ids[0];
        // An unsaved edit: only the state knows it.
        ASSERT_TRUE(first->SetMIDICCAssigned(static_cast<std::int32_t>(id), 21, 2, false, false));
        ASSERT_TRUE(first->SetAssignmentRange(0.25f, 0.75f, 21, 2, false));
        name = first->GetCurrentMidiConfigName();
        saved = Save(*first);
        first->terminate();
    }
    auto second = Make();
    ASSERT_EQ(second->GetAssignment(21, 2, false).mFound, false);
    ASSERT_EQ(Load(*second, saved), kResultOk);
    const auto assignment = second->GetAssignment(21, 2, false);
    EXPECT_TRUE(assignment.mFound);
    EXPECT_EQ(assignment.mParamId, static_cast<std::int32_t>(id));
    EXPECT_NEAR(assignment.mMin, 32.f / 127.f, 1e-6);
    EXPECT_NEAR(assignment.mMax, 95.f / 127.f, 1e-6);
    EXPECT_EQ(second->GetCurrentMidiConfigName(), name);
    EXPECT_TRUE(second->GetCurrentConfig().mModified) << "restored as an unsaved user configuration";
    EXPECT_TRUE(Save(*second) == saved);
    second->terminate();
}

TEST_F(ControllerStateTest, TheStandaloneApplicationCanKeepTheMidiConfigurationOutOfItsState)
{
    const std::string key = "__STATE__RESERVED__MIDICONFIG";
    const struct
    {
        const char* mHost;
        bool mSwitch;
        bool mCarried;
    } cases[] = {
        {"Standalone Vorlake", false, false},
        {"Standalone Vorlake", true, true},
        {"Test Host", false, true},
    };
    for (const auto& c : cases)
    {
        auto controller = Make(c.mHost);
        controller->SetMidiConfigSavedInState(c.mSwitch);
        const std::string saved = Save(*controller);
        EXPECT_EQ(saved.find(key) != std::string::npos, c.mCarried) << c.mHost << " switch " << c.mSwitch;
        // What the state carries otherwise is unchanged: it still restores.
        EXPECT_EQ(Load(*controller, saved), kResultOk) << c.mHost;
        controller->terminate();
    }
}

// The host's request for a mono or stereo default: the value picks the banks,
// tried in order until one has a default; another value is refused with a
// warning; once the host gave a state, no default is tried.
TEST_F(ControllerStateTest, AMonoOrStereoDefaultTriesItsBanksUntilTheHostGivesAState)
{
    IPtr<StateController> controller = Make();
    const std::string saved = Save(*controller);
    struct Lines : CLog::Output
    {
        void Write(const std::string& inLine) override { mLines.push_back(inLine); }
        std::vector<std::string> mLines;
        std::vector<std::string> Banks() const
        {
            std::vector<std::string> banks;
            const std::string head = "[InitDefaultPreset] Bank:";
            for (const std::string& line : mLines)
                if (const auto at = line.find(head); at != std::string::npos)
                    banks.push_back(line.substr(at + head.size(), line.find(" Preset:", at) - at - head.size()));
            return banks;
        }
        int Count(const std::string& inText) const
        {
            return static_cast<int>(std::count_if(mLines.begin(), mLines.end(), [&](const std::string& inLine) {
                return inLine.find(inText) != std::string::npos;
            }));
        }
    };
    const char* const kRefused = "Unknown value sent to message eLoadMonoStereoDefaultPreset";
    struct Case
    {
        float mValue;
        int mHostCode;
        std::vector<std::string> mBanks;
    };
    const Case cases[] = {
        {1.0f, 0, {"Mono", "Factory"}},
        {0.5f, 0, {"MonoToStereo", "Stereo", "Factory"}},
        {0.0f, BaseController::kHostReaper, {"Stereo", "Factory"}},
        {0.0f, BaseController::kHostCubase, {}},
        {0.25f, 0, {}},
    };
    CLog* log = CLog::GetInstance();
    log->SetLogInRelease(true, false);
    log->SetCategoryLevel("state", kLogInfo);
    log->SetCategoryLevel("preset", kLogInfo);
    const auto send = [&](float inValue, int inHostCode) {
        Lines lines;
        controller->mHostCode = inHostCode;
        log->SetOutputListener(&lines);
        controller->HandleControllerMessage(kMessageLoadMonoStereoDefault, 0, 0, ParamValue(inValue));
        log->SetOutputListener(nullptr);
        return lines;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mValue << " host " << c.mHostCode);
        const Lines lines = send(c.mValue, c.mHostCode);
        EXPECT_EQ(lines.Banks(), c.mBanks);
        EXPECT_EQ(lines.Count(kRefused), c.mBanks.empty() ? 1 : 0);
        EXPECT_EQ(lines.Count("[loadMonoStereoDefault] Bank:"), c.mBanks.empty() ? 0 : 1);
    }
    // The host's state wins over any default.
    ASSERT_EQ(Load(*controller, saved), kResultOk);
    ASSERT_TRUE(controller->IsStateReceived());
    const Lines after = send(1.0f, 0);
    EXPECT_TRUE(after.Banks().empty());
    EXPECT_EQ(after.Count("[loadMonoStereoDefault]"), 0);
    log->SetCategoryLevel("preset", kLogError);
    log->SetCategoryLevel("state", kLogError);
    log->SetLogInRelease(false, false);
    JuceMessagePump::DispatchPending();
    controller->terminate();
}
