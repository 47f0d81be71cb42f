// The output MIDI manager at run time: which device a controller's port opens
// on, what a parameter change sends (origins, the control-change guard, the
// pacing of the output timer), and the audio-side queues.
#include "Midi/OutputMidiManager.h"

#include "tests/midi_out/MidiOutTestSupport.h"
#include "tests/support/RecordingMidiOutputPortFactory.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace juce
{
// The toolkit's own dispatch step of its Linux message queue (what a host's
// run loop calls when the queue's descriptor is readable).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

using namespace Vorlake::WrapperLib;
namespace fs = std::filesystem;

namespace
{

// "Orvex" (substr "Orvex 49", init: connect item 1, close: connect item 2,
// Volume -> set_value v1 item 5, Pan async, Mode only if changed, Cutoff
// transmitted from control changes too, controls 20 and 21 -> items 11 and 12) and "Pelto" (exact name, no sleep
// between messages).
constexpr const char* kDefinitions = R"(<rootnode>
  <defaultcontroller name="None"/>
  <controller name="Orvex" midiname="Orvex 49" substr="1">
    <action type="connect" version="3" subcommandid="1" itemid="1" init="1"/>
    <action type="connect" version="3" subcommandid="0" itemid="2" on_close="1"/>
    <action type="set_value" version="1" param="Volume" itemid="5"/>
    <action type="set_value" version="1" param="Pan" itemid="6" async="1"/>
    <action type="set_value" version="1" param="Mode" itemid="7" onlyifchanged="1"/>
    <action type="set_value" version="1" param="Cutoff" itemid="8" transmitfromcc="1"/>
    <actions type="set_value" version="1">
      <control control="20" itemid="11"/>
      <control control="21" itemid="12"/>
    </actions>
  </controller>
  <controller name="Pelto" midiname="Pelto MIDI" sleep_between_messages="0">
    <action type="connect" version="3" subcommandid="1" itemid="3" init="1"/>
    <action type="set_value" version="1" param="Volume" itemid="9"/>
    <action type="set_value" version="1" param="Pan" itemid="10"/>
  </controller>
</rootnode>)";

const std::map<std::string, std::uint32_t> kIds = {{"Volume", 1}, {"Pan", 2}, {"Mode", 3}, {"Cutoff", 4}};

class OutputMidiRuntime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::MessageManager::getInstance();
        mRecord->mDeviceNames = {"KYV Loop", "Orvex 49 MIDI", "Orvex 49 DAW", "Pelto MIDI"};
        mManager = std::make_unique<OutputMidiManager>(
            &mOwner, std::make_unique<kyvtest::RecordingMidiOutputPortFactory>(mRecord));
        mManager->SetClock([this] { return mNow; });
        const char* root = std::getenv("KYV_TEST_TMP");
        const fs::path folder = fs::path(root != nullptr ? root : fs::temp_directory_path().string()) / "midi_out" /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        mFolder = folder.string();
        const fs::path file = folder / "controllers.prefmidi.xml";
        std::ofstream(file) << kDefinitions;
        ASSERT_TRUE(mManager->LoadControllersFile(file.string(), [](const std::string& inName) {
            const auto it = kIds.find(inName);
            return it == kIds.end() ? UINT32_MAX : it->second;
        }));
    }

    int Select(const std::string& inName)
    {
        return mManager->SetCurrentController(mManager->FindController(inName), mRecord->mDeviceNames, {}, {});
    }
    void Change(std::uint32_t inId, float inValue, std::uint32_t inOrigin = kSourceHost)
    {
        const ParamValue value(inValue);
        mManager->ParamChangedNotification(inId, &value, inOrigin);
    }
    // The messages since the last call, as hex lines.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> lines;
        for (std::size_t i = mSeen; i < mRecord->mMessages.size(); ++i)
            lines.push_back(FormatSysexBytes(mRecord->mMessages[i]));
        mSeen = mRecord->mMessages.size();
        return lines;
    }

    // Dispatches the toolkit's messages (the output timer's ticks, posted
    // notifications) for inTicks milliseconds, or until inDone holds.
    void RunMessageLoop(int inTicks, const std::function<bool()>& inDone = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTicks);
        while (std::chrono::steady_clock::now() < end && !(inDone && inDone()))
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    kyvtest::RecordingOutputMidiOwner mOwner;
    std::string mFolder;
    std::shared_ptr<kyvtest::RecordedPorts> mRecord = std::make_shared<kyvtest::RecordedPorts>();
    std::unique_ptr<OutputMidiManager> mManager;
    std::int64_t mNow = 1'000'000'000;
    std::size_t mSeen = 0;
};

const std::string kOrvexInit = "f0 00 20 6b 7f 42 00 00 01 01 f7 ";
const std::string kOrvexClose = "f0 00 20 6b 7f 42 00 00 00 02 f7 ";
const std::string kPeltoInit = "f0 00 20 6b 7f 42 00 00 01 03 f7 ";

std::string Value(int inItem, int inValue)
{
    const std::uint8_t bytes[] = {
        0xF0, 0x00, 0x20, 0x6B, 0x02, 0x02, 0x03, static_cast<std::uint8_t>(inItem), static_cast<std::uint8_t>(inValue),
        0xF7};
    return FormatSysexBytes(bytes, sizeof(bytes));
}

} // namespace

TEST_F(OutputMidiRuntime, SelectionOpensTheLastMatchingDeviceAndRunsInitAndCloseActions)
{
    EXPECT_EQ(Select("Orvex"), 1);
    EXPECT_EQ(mRecord->mOpened, (std::vector<std::string>{"Orvex 49 DAW"}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{kOrvexInit}));

    // Re-selecting with empty names keeps the connected device.
    EXPECT_EQ(Select("Orvex"), 1);
    EXPECT_EQ(mRecord->mOpened.back(), "Orvex 49 DAW");
    EXPECT_EQ(Sent(), (std::vector<std::string>{kOrvexClose, kOrvexInit}));

    // Switching: the old controller's close actions, then the new one's init.
    EXPECT_EQ(Select("Pelto"), 1);
    EXPECT_EQ(mRecord->mOpened.back(), "Pelto MIDI");
    EXPECT_EQ(Sent(), (std::vector<std::string>{kOrvexClose, kPeltoInit}));
    EXPECT_EQ(mManager->GetCurrentControllerName(), "Pelto");

    // No matching device: 2, no port, and the owner told lock state 0.
    mRecord->mDeviceNames = {"KYV Loop"};
    mOwner.mLockStates.clear();
    EXPECT_EQ(Select("Orvex"), 2);
    EXPECT_EQ(mManager->GetOutputPort(), nullptr);
    EXPECT_EQ(mOwner.mLockStates, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(mOwner.mSettings["MidiController"], "Orvex");

    // A device that arrives selects the definition it matches; its departure
    // runs the close actions.
    mRecord->mDeviceNames = {"KYV Loop", "Orvex 49 MIDI", "Orvex 49 DAW", "Pelto MIDI"};
    std::vector<std::string> connected;
    mManager->FindConnectedDevice(connected);
    EXPECT_EQ(mManager->FindCurrentControllerForDevice("Orvex 49 MIDI") != nullptr, true);
}

TEST_F(OutputMidiRuntime, OriginsAndTheControlChangeGuard)
{
    ASSERT_EQ(Select("Orvex"), 1);
    Sent();
    // Tracked gestures, the manager's own relays and any change during an edit send nothing.
    Change(1, 0.5f, kSourceGesture);
    Change(1, 0.5f, kSourceOutputMidiRelay);
    mOwner.mEditInProgress = 1;
    Change(1, 0.5f);
    mOwner.mEditInProgress = -1;
    mManager->OutputMidi();
    EXPECT_TRUE(Sent().empty());

    // A control change without transmitfromcc sends nothing, stores the value,
    // and holds other changes back for 50 ms.
    Change(1, 0.25f, kSourceMidiController);
    mManager->OutputMidi();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(mManager->GetLastValues().at(1).GetFloat(), 0.25f);
    mNow += 49'000'000;
    Change(1, 0.5f);
    mManager->OutputMidi();
    EXPECT_TRUE(Sent().empty());
    mNow += 2'000'000;
    Change(1, 0.5f);
    EXPECT_TRUE(mManager->IsOutputTimerRunning());
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(5, 0x40)}));

    // With transmitfromcc a control change is sent.
    Change(4, 1.0f, kSourceMidiController);
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(8, 0x7F)}));
    // RPN changes are only recorded without transmitfromrpn.
    Change(1, 1.0f, kSourceNrpn);
    mManager->OutputMidi();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(OutputMidiRuntime, ATakeoverPreviewReachesNoHardwareAndTheChangeAfterItDoes)
{
    ASSERT_EQ(Select("Orvex"), 1);
    Sent();
    // A learned control on pick-up previews the knob's position while the
    // parameter keeps its value, long after any control change could hold it
    // back; the change that then applies the value is sent, even when it
    // equals the preview (the preview is no last value either).
    struct Case
    {
        std::uint32_t mId;
        std::uint32_t mSource; // of the change that applies the value
        int mItem;
        const char* mWhat;
    };
    const Case cases[] = {
        {1, kSourceHost, 5, "Volume, sent for other origins"},
        {2, kSourceHost, 6, "Pan, async"},
        {3, kSourceHost, 7, "Mode, only if changed"},
        {4, kSourceMidiController, 8, "Cutoff, sent for control changes too"},
    };
    for (const Case& c : cases)
    {
        mNow += 100'000'000;
        Change(c.mId, 0.5f, kSourceTakeoverPreview);
        mManager->OutputMidi();
        EXPECT_TRUE(Sent().empty()) << c.mWhat;
        EXPECT_EQ(mManager->GetLastValues().count(c.mId), 0u) << c.mWhat;
        Change(c.mId, 0.5f, c.mSource);
        mManager->OutputMidi();
        EXPECT_EQ(Sent(), (std::vector<std::string>{Value(c.mItem, 0x40)})) << c.mWhat;
    }
}

TEST_F(OutputMidiRuntime, PacingOfTheOutputTimer)
{
    ASSERT_EQ(Select("Orvex"), 1);
    Sent();
    // async: two changes before a tick leave one entry with the newer value.
    Change(2, 0.25f);
    Change(2, 0.5f);
    EXPECT_EQ(mManager->GetPendingParams().size(), 1u);
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(6, 0x40)}));

    // Without async both go, in order; sleeping between messages, one per tick.
    Change(1, 0.25f);
    Change(1, 0.5f);
    EXPECT_EQ(mManager->GetPendingParams().size(), 2u);
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(5, 0x20)}));
    EXPECT_TRUE(mManager->IsOutputTimerRunning());
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(5, 0x40)}));
    mManager->OutputMidi();
    EXPECT_TRUE(mManager->GetPendingParams().empty());

    // onlyifchanged never resends the stored value.
    Change(3, 0.5f);
    mManager->OutputMidi();
    Change(3, 0.5f);
    mManager->OutputMidi();
    Change(3, 0.75f);
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(7, 0x40), Value(7, 0x60)}));

    // A definition that does not sleep sends everything pending in one tick.
    ASSERT_EQ(Select("Pelto"), 1);
    Sent();
    Change(1, 0.5f);
    Change(2, 1.0f);
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(9, 0x40), Value(10, 0x7F)}));
}

TEST_F(OutputMidiRuntime, AudioQueuesHold512PacketsAndTheSenderReportsTheOverflow)
{
    kyvtest::MidiLog log({"midi", "parameters"});
    // Nothing wakes the sender while the queue fills.
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(mManager->AddParameterPacketOnAudioMidiOutputQueue({i, 0.5f, 0})) << i;
    EXPECT_FALSE(mManager->AddParameterPacketOnAudioMidiOutputQueue({512, 0.5f, 0}));
    EXPECT_EQ(log.Count("No more space available"), 0) << "the audio thread logs nothing";
    mManager->Wake();
    ASSERT_TRUE(log.WaitFor("No more space available in the parameter outputqueue (1 packet lost)"));
    EXPECT_EQ(mManager->GetRelayedPacketCount(), 512u);
    // The relays are the manager's own: nothing reaches the port, nothing waits for the timer.
    EXPECT_TRUE(mManager->GetPendingParams().empty());
    EXPECT_TRUE(mRecord->mMessages.empty());
    // The queue is free again.
    EXPECT_TRUE(mManager->AddParameterPacketOnAudioMidiOutputQueue({1, 0.5f, 0}));
    mManager.reset();
}

TEST_F(OutputMidiRuntime, NotesGoOutFromTheSenderThreadWhileNoteOutputIsOn)
{
    kyvtest::MidiLog log;
    mManager->SetOutputActiveForTest(true);
    // Without a port a note is dropped with the error.
    mRecord->mDeviceNames = {"KYV Loop"};
    ASSERT_EQ(Select("Orvex"), 2);
    ASSERT_TRUE(mManager->AddMidiNoteOnAudioMidiOutputQueue(61, 100, true, 1, 0));
    mManager->Wake();
    EXPECT_TRUE(log.WaitFor("Cannot send midi message. Output port seems closed."));

    mRecord->mDeviceNames = {"Orvex 49 MIDI"};
    ASSERT_EQ(Select("Orvex"), 1);
    Sent();
    // In parts mode part 2's notes go out on channel 1, whatever their own.
    mManager->mMidiForwardMode = 2;
    ASSERT_TRUE(mManager->AddMidiNoteOnAudioMidiOutputQueue(60, 100, true, 2, 9));
    ASSERT_TRUE(mManager->AddMidiNoteOnAudioMidiOutputQueue(60, 0, false, 2, 9));
    ASSERT_TRUE(mManager->SendAllNotesOffOnAudioMidiOutputQueue(0));
    mManager->Wake();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (log.Count("[MIDIForward] Send") < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Joining the sender makes its sends visible here.
    mManager.reset();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"91 3c 64 ", "81 3c 00 ", "b0 7b 00 "}));
}

TEST_F(OutputMidiRuntime, ParameterFeedbackReachesThePortFromTheTimerOfTheMessageLoop)
{
    ASSERT_EQ(Select("Orvex"), 1);
    Sent();
    // Three changes, one parameter per tick: the 1 ms timer sends them all.
    Change(1, 0.25f);
    Change(2, 0.5f);
    Change(1, 1.0f);
    RunMessageLoop(2000, [this] { return mRecord->mMessages.size() >= 4; });
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(5, 0x20), Value(6, 0x40), Value(5, 0x7F)}));
    // The tick after the last one finds nothing and the timer stops.
    RunMessageLoop(2000, [this] { return !mManager->IsOutputTimerRunning(); });
    EXPECT_FALSE(mManager->IsOutputTimerRunning());

    // A change from another thread is handed to the message thread.
    std::thread other([this] { Change(2, 1.0f); });
    other.join();
    EXPECT_TRUE(mManager->GetPendingParams().empty());
    RunMessageLoop(2000, [this] { return mRecord->mMessages.size() >= 5; });
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(6, 0x7F)}));

    // Posted after the manager went: it reaches nothing.
    std::thread late([this] { Change(2, 0.0f); });
    late.join();
    mManager.reset();
    RunMessageLoop(20);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(OutputMidiRuntime, ASelectionThatThrowsMidwayStaysConsistent)
{
    // The machine's devices are recording files here, listed as the port
    // factory lists them.
    const fs::path devices = fs::path(mFolder) / "devices";
    fs::create_directories(devices);
    mRecord->mDeviceNames = {"KYV Loop", "Orvex 49 DAW", "Orvex 49 MIDI", "Pelto MIDI"};
    for (const std::string& name : mRecord->mDeviceNames)
        std::ofstream(devices / (name + ".midiout"));
    ::setenv("KYV_MIDI_OUT_DIR", devices.c_str(), 1);
    kyvtest::MidiLog log;
    // No preset browser controller: the hardware side throws once the port is open.
    mOwner.mHardwareSideMissing = true;
    EXPECT_FALSE(mManager->SetCurrentControllerOnMessageThread("Orvex"));
    EXPECT_EQ(log.Count("selecting the controller \"Orvex\" stopped midway: The preset Browser Controller hasn't "
                        "been created yet"),
              1);
    EXPECT_EQ(mManager->GetCurrentControllerName(), "Orvex");
    EXPECT_EQ(mRecord->mOpened, (std::vector<std::string>{"Orvex 49 MIDI"}));
    EXPECT_NE(mManager->GetOutputPort(), nullptr);
    EXPECT_EQ(Sent(), (std::vector<std::string>{kOrvexInit}));
    // A device that arrives is selected the same way, and feedback goes on.
    EXPECT_TRUE(mManager->SelectControllerForDevice("Pelto MIDI"));
    EXPECT_EQ(mManager->GetCurrentControllerName(), "Pelto");
    EXPECT_EQ(Sent(), (std::vector<std::string>{kOrvexClose, kPeltoInit}));
    Change(1, 0.5f);
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(9, 0x40)}));

    // With the hardware side there, it learns each port and each selection,
    // and the choice is remembered.
    mOwner.mHardwareSideMissing = false;
    mOwner.mCalls.clear();
    EXPECT_TRUE(mManager->SetCurrentControllerOnMessageThread("Orvex"));
    EXPECT_EQ(mOwner.mCalls, (std::vector<std::string>{"reset-display", "opened Orvex", "selected Orvex"}));
    EXPECT_EQ(mOwner.mSettings["MidiController"], "Orvex");
    ::unsetenv("KYV_MIDI_OUT_DIR");
}

TEST_F(OutputMidiRuntime, ControlActionsFollowTheMidiLearnAssignments)
{
    Vorlake::JuceVorlakeLib::MidiConfigManager configs;
    constexpr std::int32_t kBrightness = 7;
    ASSERT_TRUE(configs.SetMIDICCAssigned(kBrightness, 20, 3, false));
    // Without a current definition nothing is bound.
    mManager->UpdateControlActionParams(configs, -1);
    EXPECT_TRUE(mOwner.mListened.empty());

    ASSERT_EQ(Select("Orvex"), 1);
    Sent();
    mManager->UpdateControlActionParams(configs, -1);
    const ControllerDefinition& orvex = mManager->GetCurrentController();
    EXPECT_EQ(orvex.mControlActions.at(20).mParamId, kBrightness);
    EXPECT_EQ(orvex.mControlActions.at(21).mParamId, -1);
    EXPECT_EQ(configs.GetAssignment(20, 3, false).mTakeoverMode, 4);
    EXPECT_EQ(mOwner.mListened, (std::vector<std::uint32_t>{kBrightness}));
    EXPECT_EQ(mManager->mListenedParamIds.count(kBrightness), 1u);
    // Its changes now reach the control's item.
    Change(kBrightness, 0.5f);
    mManager->OutputMidi();
    EXPECT_EQ(Sent(), (std::vector<std::string>{Value(11, 0x40)}));

    // Unassigned: the action no longer follows it, the takeover mode is back
    // to 0, and the parameter is not listened to twice when it comes back.
    ASSERT_TRUE(configs.SetAssignmentTakeoverMode(2, 20, 3, false));
    mManager->UpdateControlActionParams(configs, 21);
    EXPECT_EQ(configs.GetAssignment(20, 3, false).mTakeoverMode, 2) << "only control 21 was asked for";
    ASSERT_TRUE(configs.SetMIDICCAssigned(kBrightness, -1, -1, false));
    mManager->UpdateControlActionParams(configs, 20);
    EXPECT_EQ(mManager->GetCurrentController().mControlActions.at(20).mParamId, -1);
    Change(kBrightness, 1.0f);
    mManager->OutputMidi();
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(configs.SetMIDICCAssigned(kBrightness, 20, 0, false));
    mManager->UpdateControlActionParams(configs, 20);
    EXPECT_EQ(configs.GetAssignment(20, 0, false).mTakeoverMode, 4);
    EXPECT_EQ(mOwner.mListened.size(), 1u);
}

TEST(OutputMidiOrigins, EverySourceMapsOntoTheOriginsTheOutputTellsApart)
{
    const std::vector<std::pair<std::uint32_t, ParamChangeOrigin>> table = {
        {kSourceHost, ParamChangeOrigin::kOther},
        {kSourceStateApplying, ParamChangeOrigin::kOther},
        {kSourceInternal, ParamChangeOrigin::kOther},
        {kSourceEngine, ParamChangeOrigin::kOther},
        {kSourcePresetApplying, ParamChangeOrigin::kOther},
        {kSourceMidiController, ParamChangeOrigin::kMidiControlChange},
        {kSourceTakeoverPreview, ParamChangeOrigin::kNotStored},
        {kSourceOutputMidiRelay, ParamChangeOrigin::kNotStored},
        {kSourcePresetLoading, ParamChangeOrigin::kOther},
        {kSourceMappedEdit, ParamChangeOrigin::kOther},
        {kSourceGesture, ParamChangeOrigin::kTrackedGesture},
        {kSourceEditor, ParamChangeOrigin::kOther},
        {kSourceNrpn, ParamChangeOrigin::kRpnOrNrpn},
        {kFirstBehaviourSource, ParamChangeOrigin::kOther},
        {kFirstBehaviourSource + 40, ParamChangeOrigin::kOther},
    };
    for (const auto& [source, origin] : table)
        EXPECT_EQ(ParamChangeOriginOf(source), origin) << "source " << source;
    // The numbers the controller definitions' behaviour is written in.
    EXPECT_EQ(static_cast<int>(ParamChangeOrigin::kMidiControlChange), 5);
    EXPECT_EQ(static_cast<int>(ParamChangeOrigin::kRpnOrNrpn), 12);
    EXPECT_EQ(static_cast<int>(ParamChangeOrigin::kTrackedGesture), 0);
    EXPECT_EQ(static_cast<int>(ParamChangeOrigin::kNotStored), 6);
}

TEST_F(OutputMidiRuntime, RpnActionsOfAMidiConfigurationSendNoBytes)
{
    mManager->AddMidiConfigRpnActions("Orvex", {{130, true, 9}, {131, false, 10}, {132, true, 1}}, true);
    mManager->AddMidiConfigRpnActions("Orvex", {{140, true, 11}}, false);
    const ControllerDefinition& orvex = mManager->FindController("Orvex");
    ASSERT_EQ(orvex.mParamActions.count(11), 1u);
    EXPECT_EQ(orvex.mParamActions.at(11).mType, kActionRpn);
    EXPECT_EQ(orvex.mParamActions.at(11).mItemId, 140);
    ASSERT_EQ(orvex.mParamActions.count(9), 1u);
    EXPECT_EQ(orvex.mParamActions.at(9).mType, kActionNrpn);
    EXPECT_EQ(orvex.mParamActions.at(9).mItemId, 130);
    EXPECT_EQ(orvex.mParamActions.count(10), 0u);                // disabled
    EXPECT_EQ(orvex.mParamActions.at(1).mType, kActionSetValue); // already had an action
    ASSERT_EQ(Select("Orvex"), 1);
    Sent();
    Change(9, 0.5f);
    Change(11, 0.25f);
    mManager->OutputMidi();
    mManager->OutputMidi();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(mManager->GetLastValues().at(9).GetFloat(), 0.5f);
    EXPECT_EQ(mManager->GetLastValues().at(11).GetFloat(), 0.25f);
}
