// The current playlist entry in a host project: a state naming a playlist
// and one of its entries comes back from the plug-in with the same two keys
// (the entry marked current, its preset not loaded over the state's); an
// entry that is gone falls back to the first entry of the first song.
#include "ControllerTestSupport.h"
#include "HostTestSupport.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "VST3/StateChunk.h"
#include "platform/vst3/memorystream.h"
#include "Json/PlaylistFile.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
namespace JVL = Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;

class PlaylistStateEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = hosttest::tempDir();
        mBundle = mFolder / "KYV V.vst3";
        hosttest::copyBundle(KYV_BUNDLE, mBundle.string());
        mEnv = controllertest::HostEnvironment();
        mEnv.push_back("KYV_USERDATA_DIR=" + (mFolder / "config").string());
        mEnv.push_back("KYV_PROGRAMDATA_DIR=" + (mFolder / "data").string());
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    fs::path Presets() const { return mFolder / "data" / "Vorlake" / "Presets"; }
    JVL::PresetData ReadState(const fs::path& inFile) const
    {
        const std::vector<char> bytes = hosttest::readBytes(inFile.string());
        auto in = owned(new MemoryStream(bytes.data(), static_cast<TSize>(bytes.size())));
        JVL::PresetData state;
        ReadStateFromStream(in, state);
        return state;
    }
    void WriteState(const fs::path& inFile, const JVL::PresetData& inState) const
    {
        auto out = owned(new MemoryStream);
        ASSERT_TRUE(WriteStateToStream(out, inState));
        hosttest::writeBytes(inFile.string(), std::vector<char>(out->getData(), out->getData() + out->getSize()));
    }
    // The state the plug-in saves on its own, as "first.bin".
    void SaveFirstState()
    {
        const hosttest::RunResult first =
            hosttest::runHost({"render", mBundle.string(), "--out", (mFolder / "out.wav").string(), "--seconds", "0.05",
                               "--state-out", (mFolder / "first.bin").string()},
                              mEnv);
        ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    // "Live": one song of two user presets; their entry identifiers.
    std::vector<std::string> MakeLivePlaylist()
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        std::vector<std::string> paths;
        for (const char* name : {"Pad A", "Pad B"})
        {
            JVL::PresetData preset(JVL::PresetDataId("Mine", name, "Keys", "Ann"));
            preset.mId.mInstrumentId = 25;
            const fs::path file = Presets() / "KYV V" / "User" / "Mine" / name;
            fs::create_directories(file.parent_path());
            EXPECT_TRUE(JVL::PresetData::WritePresetFile(file, preset));
            paths.push_back(file.string());
        }
        const std::string database = (Presets() / "db.db3").string();
        {
            JVL::PresetBrowserController pass(database, nullptr, {"KYV V"});
            pass.Initialize(true, false, false);
        }
        JVL::PresetBrowserController browser(database, nullptr, {"KYV V"});
        JVL::PlaylistFile live("Live", "KYV V", &browser, browser.GetUsableModel(), true, false);
        live.AddPresetFiles(paths);
        live.Save(true);
        std::vector<std::string> uuids;
        for (const auto& song : live.GetData().songs)
            for (const auto& entry : song.presets)
                uuids.push_back(entry.uuid);
        return uuids;
    }
    // The two playlist keys of the state the plug-in saves after restoring one with them.
    std::pair<std::string, std::string> RoundTrip(const std::string& inPlaylist, const std::string& inUuid)
    {
        JVL::PresetData state = ReadState(mFolder / "first.bin");
        state.mData[kStateKeyPlaylist] = inPlaylist;
        state.mData[kStateKeyPlaylistUuid] = inUuid;
        WriteState(mFolder / "in.bin", state);
        const hosttest::RunResult result = hosttest::runHost(
            {"render", mBundle.string(), "--out", (mFolder / "out.wav").string(), "--seconds", "0.05", "--state-in",
             (mFolder / "in.bin").string(), "--state-out", (mFolder / "out.bin").string()},
            mEnv);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const JVL::PresetData saved = ReadState(mFolder / "out.bin");
        const auto value = [&saved](const char* inKey) {
            const auto found = saved.mData.find(inKey);
            return found != saved.mData.end() ? found->second : std::string("<none>");
        };
        EXPECT_EQ(saved.mId.mName, state.mId.mName) << "the entry's preset was loaded over the state's";
        return {value(kStateKeyPlaylist), value(kStateKeyPlaylistUuid)};
    }
    fs::path mFolder;
    fs::path mBundle;
    std::vector<std::string> mEnv;
};
} // namespace

TEST_F(PlaylistStateEndToEndTest, AStateMarksItsPlaylistEntryOrTheFirstOne)
{
    ASSERT_NO_FATAL_FAILURE(SaveFirstState());
    // Without a current playlist a state carries neither key.
    const JVL::PresetData plain = ReadState(mFolder / "first.bin");
    EXPECT_EQ(plain.mData.count(kStateKeyPlaylist), 0u);

    const std::vector<std::string> uuids = MakeLivePlaylist();
    ASSERT_EQ(uuids.size(), 2u);
    EXPECT_EQ(RoundTrip("Live", uuids[1]), std::make_pair(std::string("Live"), uuids[1]));
    EXPECT_EQ(RoundTrip("Live", "ffff-ffff-ffff-ffff"), std::make_pair(std::string("Live"), uuids[0]));
    // A playlist that is gone is not made up.
    EXPECT_EQ(RoundTrip("Gone", uuids[1]), std::make_pair(std::string("<none>"), std::string("<none>")));
}

// A state whose playlist entry is empty (written by earlier versions for a
// playlist with no entry loaded) names no entry: as for an entry no longer
// there, the first preset of the first song is marked, and the state's own
// preset still plays.
TEST_F(PlaylistStateEndToEndTest, AStateWithAnEmptyEntryMarksTheFirstOne)
{
    ASSERT_NO_FATAL_FAILURE(SaveFirstState());
    const std::vector<std::string> uuids = MakeLivePlaylist();
    ASSERT_EQ(uuids.size(), 2u);
    EXPECT_EQ(RoundTrip("Live", ""), std::make_pair(std::string("Live"), uuids[0]));
}

// The liked-presets view travels with a project while a liked preset plays:
// a state that carries it reopens the browser on the liked list, and the
// plug-in saves it again; a preset that is not liked leaves it out.
TEST_F(PlaylistStateEndToEndTest, TheLikedViewOfALikedPresetComesBackWithTheProject)
{
    ASSERT_NO_FATAL_FAILURE(SaveFirstState());
    EXPECT_EQ(ReadState(mFolder / "first.bin").mData.count(kStateKeyLiked), 0u);

    struct Case
    {
        bool mLikedKey;
        bool mFavorite;
        bool mExpected;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases)
    {
        JVL::PresetData state = ReadState(mFolder / "first.bin");
        state.mId.mFavorite = c.mFavorite;
        if (c.mLikedKey)
            state.mData[kStateKeyLiked] = "1";
        WriteState(mFolder / "in.bin", state);
        const hosttest::RunResult result = hosttest::runHost(
            {"render", mBundle.string(), "--out", (mFolder / "out.wav").string(), "--seconds", "0.05", "--state-in",
             (mFolder / "in.bin").string(), "--state-out", (mFolder / "out.bin").string()},
            mEnv);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const JVL::PresetData saved = ReadState(mFolder / "out.bin");
        EXPECT_EQ(saved.mData.count(kStateKeyLiked) == 1, c.mExpected)
            << "liked key " << c.mLikedKey << ", favourite " << c.mFavorite;
    }
}
