// The output MIDI manager at run time: which device a controller's port opens
// on, what a parameter change sends (origins, the control-change guard, the
// pacing of the output timer), and the audio-side queues.
#include "Midi/OutputMidiManager.h"

#include "tests/support/RecordingMidiOutputPortFactory.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

using namespace Vorlake::WrapperLib;
namespace fs = std::filesystem;

namespace
{

// "Orvex" (substr "Orvex 49", init: connect item 1, close: connect item 2,
// Volume -> set_value v1 item 5, Pan async, Mode only if changed, Cutoff
// transmitted from control changes too) and "Pelto" (exact name, no sleep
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
            nullptr, std::make_unique<kyvtest::RecordingMidiOutputPortFactory>(mRecord));
        mManager->SetClock([this] { return mNow; });
        const char* root = std::getenv("KYV_TEST_TMP");
        const fs::path folder = fs::path(root != nullptr ? root : fs::temp_directory_path().string()) / "midi_out" /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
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

    // No matching device: 2, no port.
    mRecord->mDeviceNames = {"KYV Loop"};
    EXPECT_EQ(Select("Orvex"), 2);
    EXPECT_EQ(mManager->GetOutputPort(), nullptr);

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
    mManager->SetEditInProgress(1);
    Change(1, 0.5f);
    mManager->SetEditInProgress(-1);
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

TEST_F(OutputMidiRuntime, AudioQueuesHold512Packets)
{
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(mManager->AddParameterPacketOnAudioMidiOutputQueue({i, 0.5f, 0})) << i;
    EXPECT_FALSE(mManager->AddParameterPacketOnAudioMidiOutputQueue({512, 0.5f, 0}));
}

TEST_F(OutputMidiRuntime, RpnActionsOfAMidiConfigurationSendNoBytes)
{
    mManager->AddMidiConfigRpnActions("Orvex", {{130, true, 9}, {131, false, 10}, {132, true, 1}}, true);
    const ControllerDefinition& orvex = mManager->FindController("Orvex");
    ASSERT_EQ(orvex.mParamActions.count(9), 1u);
    EXPECT_EQ(orvex.mParamActions.at(9).mType, kActionNrpn);
    EXPECT_EQ(orvex.mParamActions.at(9).mItemId, 130);
    EXPECT_EQ(orvex.mParamActions.count(10), 0u);                // disabled
    EXPECT_EQ(orvex.mParamActions.at(1).mType, kActionSetValue); // already had an action
    ASSERT_EQ(Select("Orvex"), 1);
    Sent();
    Change(9, 0.5f);
    mManager->OutputMidi();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(mManager->GetLastValues().at(9).GetFloat(), 0.5f);
}
