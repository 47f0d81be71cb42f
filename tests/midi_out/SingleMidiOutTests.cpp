// The shared single-port library through its port factory: ports exist only
// once the library opened them, lock states arrive from the library's thread,
// and a report for a closed port reaches nothing.
#include "DeclarativeUI/ContentDigest.h"
#include "Midi/MidiOutputPorts.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#ifdef KYV_SINGLEMIDIOUT_LIB

using namespace Vorlake::WrapperLib;
namespace fs = std::filesystem;

namespace
{

class SingleMidiOut : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KYV_TEST_TMP");
        mFolder = fs::path(root != nullptr ? root : fs::temp_directory_path().string()) / "midi_out" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        std::ofstream(mFolder / "Orvex 49 MIDI.midiout");
        ::setenv("KYV_MIDI_OUT_DIR", mFolder.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("KYV_MIDI_OUT_DIR"); }

    // Waits (bounded) until the library's thread has reported what is expected.
    static bool WaitFor(const std::function<bool()>& inDone)
    {
        for (int i = 0; i < 400 && !inDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return inDone();
    }

    fs::path mFolder;
};

} // namespace

TEST_F(SingleMidiOut, PortsLocksAndLateReports)
{
    std::atomic<int> reports{0};
    std::atomic<int> lastState{-1};
    SingleMidiOutputPortFactory factory(
        [&](int inState) {
            lastState = inState;
            ++reports;
        },
        KYV_SINGLEMIDIOUT_LIB);
    EXPECT_EQ(factory.OpenPortByName("Orvex 49 MIDI"), nullptr);
    EXPECT_EQ(factory.OpenPortByIndex(3), nullptr);
    EXPECT_NE(factory.GetOpenErrorMessage("Orvex").find("disable the MIDI Port called Orvex"), std::string::npos);

    std::unique_ptr<IMidiOutputPort> first = factory.OpenPortByIndex(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(WaitFor([&] { return reports >= 1; }));
    EXPECT_EQ(lastState, 2);
    EXPECT_EQ(first->GetLockState(), 2);

    std::unique_ptr<IMidiOutputPort> second = factory.OpenPortByIndex(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetLockState(), 0);
    EXPECT_FALSE(second->CanSpeak());
    const std::uint8_t bytes[] = {0xF0, 0x00, 0x20, 0x6B, 0x02, 0x02, 0x03, 0x05, 0x40, 0xF7};
    EXPECT_FALSE(second->SendMessageNow(juce::MidiMessage(bytes, sizeof(bytes))));
    EXPECT_TRUE(first->SendMessageNow(juce::MidiMessage(bytes, sizeof(bytes))));

    // The holder lets go: the other may take the port.
    EXPECT_TRUE(first->SendSoftDisconnect());
    EXPECT_EQ(second->GetLockState(), 1);
    EXPECT_TRUE(second->LockPort());
    EXPECT_EQ(second->GetLockState(), 2);
    EXPECT_FALSE(first->LockPort());

    // Reports queued for ports that then close reach nothing. The library
    // delivers its reports from one thread in order: once a probe port opened
    // through another factory has its own report, every report queued before
    // it has been delivered (or dropped). The steps above report too: those
    // are let arrive first.
    const auto drain = [] {
        std::atomic<bool> probed{false};
        SingleMidiOutputPortFactory probeFactory([&probed](int) { probed = true; }, KYV_SINGLEMIDIOUT_LIB);
        const std::unique_ptr<IMidiOutputPort> probe = probeFactory.OpenPortByIndex(0);
        return probe != nullptr && WaitFor([&probed] { return probed.load(); });
    };
    ASSERT_TRUE(drain());
    const int before = reports;
    second->UnlockPort();
    first.reset();
    second.reset();
    ASSERT_TRUE(drain());
    EXPECT_LE(reports - before, 2);
    const int settled = reports;
    ASSERT_TRUE(drain());
    EXPECT_EQ(reports, settled);

    std::ifstream in(mFolder / "Orvex 49 MIDI.midiout");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("\tf0 00 20 6b 02 02 03 05 40 f7"), std::string::npos);
    EXPECT_FALSE(std::getline(in, line));
}

TEST_F(SingleMidiOut, MissingFunctionsRefuseTheLibrary)
{
    // A library without the nine functions (the C library) is refused by name.
    try
    {
        SingleMidiOutputPortFactory factory({}, "libm.so.6");
        FAIL() << "accepted";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Could not locate the function SingleMidiOutput_OpenPort\n");
    }
}

TEST_F(SingleMidiOut, ADamagedCopyInABundleIsRefusedBeforeLoading)
{
    // The bundle's layout: the library in Contents/Shared/x64, its digest in
    // Contents/Shared/Resources/modules.md5 as the build writes them.
    const fs::path shared = mFolder / "Contents" / "Shared";
    const fs::path library = shared / "x64" / "libsinglemidiout.so";
    fs::create_directories(library.parent_path());
    fs::create_directories(shared / "Resources");
    fs::copy_file(KYV_SINGLEMIDIOUT_LIB, library);
    std::ifstream intact(library, std::ios::binary);
    std::ofstream(shared / "Resources" / "modules.md5")
        << Vorlake::JuceVorlakeLib::MD5HexOfStream(intact) << "  libsinglemidiout.so\n";
    EXPECT_NO_THROW(SingleMidiOutputPortFactory({}, library.string()));

    // What an interrupted copy leaves: the first 4 KB, then zeros to the full
    // size. Written as a new file renamed over the intact one, as a copy is:
    // the intact library may still be mapped, and its pages must not change.
    {
        std::ifstream in(library, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fill(bytes.begin() + 4096, bytes.end(), '\0');
        std::ofstream(library.string() + ".part", std::ios::binary) << bytes;
        fs::rename(library.string() + ".part", library);
    }
    try
    {
        SingleMidiOutputPortFactory factory({}, library.string());
        FAIL() << "a damaged copy was loaded";
    }
    catch (const std::runtime_error& error)
    {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("refused module " + library.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find("damaged or partial copy"), std::string::npos) << message;
    }
}

#endif
