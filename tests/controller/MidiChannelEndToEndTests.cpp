// The MIDI input channel through the bundle: the channel chosen in the user's
// preferences lets only its own notes reach the engine ("All" lets every
// channel through), a note from a MIDI file on another channel renders
// silence, and the choice comes back with a saved state in a fresh process.
#include "ControllerTestSupport.h"
#include "HostTestSupport.h"
#include "SoundMeasures.h"
#include "tests/support/AnsweredWelcome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Preference values of "MIDI Channel": a list of "All" and channels 1 to 16.
constexpr const char* kAll = "0.000000";
constexpr const char* kChannel1 = "0.062500";

// A format 0 file at the default tempo (120 bpm, 480 ticks a quarter): A4 at
// velocity 100 on one channel (1 to 16) from 0 s to 0.5 s.
std::vector<char> NoteFileOnChannel(int inChannel)
{
    const char status = static_cast<char>(inChannel - 1);
    const std::string events = {'\x00',
                                static_cast<char>('\x90' | status),
                                '\x45',
                                '\x64',
                                '\x83',
                                '\x60',
                                static_cast<char>('\x80' | status),
                                '\x45',
                                '\x00',
                                '\x00',
                                '\xFF',
                                '\x2F',
                                '\x00'};
    std::string bytes("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
    bytes += "MTrk";
    const auto size = static_cast<std::uint32_t>(events.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((size >> shift) & 0xFF);
    bytes += events;
    return {bytes.begin(), bytes.end()};
}

class MidiChannelEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = hosttest::tempDir();
        for (int channel : {1, 2})
            hosttest::writeBytes(NoteFile(channel), NoteFileOnChannel(channel));
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(mFolder, error);
    }

    std::string NoteFile(int inChannel) const { return mFolder + "/channel" + std::to_string(inChannel) + ".mid"; }

    // A user whose preferences hold the given channel (none: no preference file),
    // with the plug-in's log of set-up errors in a file of its own.
    std::vector<std::string> User(const std::string& inName, const char* inChannel)
    {
        const fs::path config = fs::path(mFolder) / inName / "config";
        const fs::path data = fs::path(mFolder) / inName / "data";
        fs::create_directories(config / "Vorlake" / "KYV V");
        fs::create_directories(data / "Vorlake" / "KYV V");
        testsupport::PreAnswerWelcomePrompt(config);
        if (inChannel != nullptr)
            std::ofstream(config / "Vorlake" / "KYV V" / "plugin.pref.xml")
                << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n\t<param name=\"MIDI Channel\" value=\""
                << inChannel << "\"/>\n</rootnode>\n";
        std::ofstream(data / "Vorlake" / "KYV V" / "log.conf")
            << "LogInRelease 1\nExtendedFilename 0\nOutputFile " << Log(inName) << "\ninternal error\n";
        std::vector<std::string> env = controllertest::HostEnvironment();
        env.push_back("HOME=" + (fs::path(mFolder) / inName).string());
        env.push_back("KYV_USERDATA_DIR=" + config.string());
        env.push_back("KYV_PROGRAMDATA_DIR=" + data.string());
        return env;
    }
    std::string Log(const std::string& inName) const { return (fs::path(mFolder) / inName / "plugin.log").string(); }
    std::string Logged(const std::string& inName) const
    {
        std::ifstream in(Log(inName));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // RMS of the note's half second rendered from a MIDI file.
    double Render(const std::vector<std::string>& inEnv, int inChannel, const std::string& inName,
                  const std::vector<std::string>& inOptions = {})
    {
        const std::string out = mFolder + "/" + inName + ".wav";
        std::vector<std::string> args = {"render",    KYV_BUNDLE, "--out",  out,
                                         "--seconds", "1",        "--midi", NoteFile(inChannel)};
        args.insert(args.end(), inOptions.begin(), inOptions.end());
        const hosttest::RunResult result = hosttest::runHost(args, inEnv);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const kyvhost::WavData wav = kyvhost::readWav(out);
        if (wav.samples.empty())
            return -1.0;
        return soundtest::Rms(wav, 0.05, 0.45);
    }

    std::string mFolder;
};

// The note renders at an RMS of about 0.05; without any note the default
// patch renders about 3e-5.
constexpr double kHeard = 1e-2;
constexpr double kSilent = 1e-4;

struct ChannelCase
{
    const char* mName;
    const char* mSelected;
    int mNoteChannel;
    bool mHeard;
};

TEST_F(MidiChannelEndToEndTest, OnlyTheSelectedChannelIsHeard)
{
    const ChannelCase cases[] = {
        {"all-1", kAll, 1, true},
        {"all-2", kAll, 2, true},
        {"one-1", kChannel1, 1, true},
        {"one-2", kChannel1, 2, false},
    };
    for (const ChannelCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::vector<std::string> env = User(c.mName, c.mSelected);
        const double rms = Render(env, c.mNoteChannel, c.mName);
        if (c.mHeard)
            EXPECT_GT(rms, kHeard);
        else
        {
            EXPECT_GE(rms, 0.0);
            EXPECT_LT(rms, kSilent);
        }
        // The plug-in did log (its log file is there), and not that line.
        ASSERT_TRUE(fs::exists(Log(c.mName)));
        EXPECT_EQ(Logged(c.mName).find("Couldn't find \"MIDI Channel\""), std::string::npos) << Logged(c.mName);
    }
}

// A project saved with channel 1 opens for a user whose preferences hold
// none: the state brings the channel back.
TEST_F(MidiChannelEndToEndTest, TheChannelComesBackWithTheState)
{
    const std::string state = mFolder + "/channel1.state";
    EXPECT_GT(Render(User("saved", kChannel1), 1, "saved", {"--state-out", state}), kHeard);
    ASSERT_TRUE(fs::exists(state));

    const double other = Render(User("reopened-2", nullptr), 2, "reopened-2", {"--state-in", state});
    EXPECT_GE(other, 0.0);
    EXPECT_LT(other, kSilent) << "a note on channel 2 after the restore";
    EXPECT_GT(Render(User("reopened-1", nullptr), 1, "reopened-1", {"--state-in", state}), kHeard);
    // Without the state the same user hears every channel.
    EXPECT_GT(Render(User("fresh", nullptr), 2, "fresh"), kHeard);
}

} // namespace
