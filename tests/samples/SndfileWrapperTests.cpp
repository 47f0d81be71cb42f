// The run-time bound sound-file library: locating it (system first, then the
// shared folders; an empty folder fails and a later use recovers), reading
// frames in blocks, leading parts and channel counts, and entry points the
// loaded library lacks.
#include "sndfile_wrapper.h"

#include "ShortReads.h"

#include "tests/support/TestWavFile.h"

#include "basictools/TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
using namespace Vorlake;
namespace fs = std::filesystem;

class SndfileTest : public ::testing::Test
{
protected:
    SndfileTest()
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        mFolder = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                  ("sndfile_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mFolder);
        SndfileTestHooks::SetSearchFolder(std::nullopt);
        SndfileTestHooks::Unload();
    }
    ~SndfileTest() override
    {
        SndfileTestHooks::SetSearchFolder(std::nullopt);
        SndfileTestHooks::Unload();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    std::string Path(const std::string& inName) const { return (mFolder / inName).string(); }
    static std::u16string Wide(const std::string& inPath) { return Utf8ToWString(inPath); }

    // A frame's value in channel c, distinct for every frame and channel.
    static float Value(std::uint64_t inFrame, int inChannel)
    {
        const float v = static_cast<float>(inFrame % 1000) / 1000.0f - 0.5f;
        return inChannel == 0 ? v : -v * 0.5f;
    }

    fs::path mFolder;
};

TEST_F(SndfileTest, StereoFileIsReadInBlocksOf512ThenTheRest)
{
    kyvtest::WriteWav(Path("st.wav"), 2, 44100, 1000, Value);
    SndfileWrapper file;
    ASSERT_TRUE(file.OpenWide(Wide(Path("st.wav"))));
    EXPECT_EQ(file.GetInfo().frames, 1000);
    EXPECT_EQ(file.GetInfo().channels, 2);

    // Every request the reader makes of the library, in order.
    SndfileApi& api = SndfileWrapper::GetApi();
    const auto original = api.sf_readf_float.GetFunction();
    std::vector<sf_count_t> asks;
    api.sf_readf_float.Bind([&](SNDFILE* inHandle, float* outBuffer, sf_count_t inFrames) {
        asks.push_back(inFrames);
        return original(inHandle, outBuffer, inFrames);
    });
    std::vector<float> left = {9.0f};
    std::vector<float> right;
    const bool complete = file.ReadFrames(left, right, 0);
    api.sf_readf_float.Bind(original);

    EXPECT_TRUE(complete);
    EXPECT_EQ(asks, (std::vector<sf_count_t>{512, 488, 0}));
    ASSERT_EQ(left.size(), 1000u);
    ASSERT_EQ(right.size(), 1000u);
    for (const std::uint64_t frame : {0u, 511u, 512u, 513u, 999u})
    {
        EXPECT_FLOAT_EQ(left[frame], kyvtest::Pcm16Read(Value(frame, 0))) << frame;
        EXPECT_FLOAT_EQ(right[frame], kyvtest::Pcm16Read(Value(frame, 1))) << frame;
    }
}

// A library that stops answering early (a file cut short): the read says
// so, the vectors keep the frames asked for, and the count tells how many
// came; what no read reached keeps its earlier content or is zero.
TEST_F(SndfileTest, AShortReadKeepsTheVectorsAtTheAskedSize)
{
    kyvtest::WriteWav(Path("mono.wav"), 1, 8000, 800, Value);
    kyvtest::WriteWav(Path("stereo.wav"), 2, 8000, 800, Value);
    for (const char* name : {"mono.wav", "stereo.wav"})
    {
        SCOPED_TRACE(name);
        SndfileWrapper file;
        ASSERT_TRUE(file.OpenWide(Wide(Path(name))));
        std::vector<float> left(1000, 5.0f); // longer than the file: its tail is beyond any read
        std::vector<float> right;
        bool complete = true;
        {
            const kyvtest::ShortReads cut(300);
            complete = file.ReadFrames(left, right, 0);
        }
        EXPECT_FALSE(complete);
        EXPECT_EQ(file.GetFramesRead(), 300u);
        ASSERT_EQ(left.size(), 800u);
        EXPECT_FLOAT_EQ(left[299], kyvtest::Pcm16Read(Value(299, 0)));
        EXPECT_FLOAT_EQ(left[300], 5.0f);
        if (file.GetInfo().channels == 2)
        {
            ASSERT_EQ(right.size(), 800u);
            EXPECT_FLOAT_EQ(right[299], kyvtest::Pcm16Read(Value(299, 1)));
            EXPECT_FLOAT_EQ(right[300], 0.0f);
        }
    }
}

TEST_F(SndfileTest, LeadingPartsAndChannelCounts)
{
    kyvtest::WriteWav(Path("mono.wav"), 1, 8000, 800, Value);
    kyvtest::WriteWav(Path("stereo.wav"), 2, 8000, 800, Value);
    kyvtest::WriteWav(Path("three.wav"), 3, 8000, 800, Value);
    struct Case
    {
        const char* mFile;
        std::uint64_t mMaxMs;
        bool mResult;
        std::size_t mLeft;
        std::size_t mRight;
    };
    const Case cases[] = {
        {"mono.wav", 0, true, 800, 1},         // all, the right channel untouched
        {"mono.wav", 25, true, 200, 1},        // 8000 x 25 / 1000
        {"stereo.wav", 0, true, 800, 800},     // all
        {"stereo.wav", 60000, true, 800, 800}, // a limit longer than the file
        {"stereo.wav", 99, true, 792, 792},    // 8000 x 99 / 1000, integer division
        {"stereo.wav", ~0ull, true, 800, 800}, // a limit too large for the product is none
        {"three.wav", 0, false, 1, 1},         // nothing read, nothing changed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mFile) + " " + std::to_string(c.mMaxMs));
        SndfileWrapper file;
        ASSERT_TRUE(file.OpenWide(Wide(Path(c.mFile))));
        std::vector<float> left = {7.0f};
        std::vector<float> right = {7.0f};
        EXPECT_EQ(file.ReadFrames(left, right, c.mMaxMs), c.mResult);
        EXPECT_EQ(left.size(), c.mLeft);
        EXPECT_EQ(right.size(), c.mRight);
        if (c.mLeft > 1)
            EXPECT_FLOAT_EQ(left.back(), kyvtest::Pcm16Read(Value(c.mLeft - 1, 0)));
        else
            EXPECT_EQ(left[0], 7.0f);
    }
}

TEST_F(SndfileTest, EmptyPathsAndUnreadableFiles)
{
    kyvtest::WriteWav(Path("a.wav"), 2, 22050, 300, Value);
    std::ofstream(Path("text.wav")) << "not a sound file at all";
    SndfileWrapper file;
    ASSERT_TRUE(file.OpenWide(Wide(Path("a.wav"))));

    // An empty path closes the file, opens nothing and keeps the format.
    EXPECT_TRUE(file.OpenWide(u""));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetInfo().frames, 300);
    EXPECT_EQ(file.GetInfo().samplerate, 22050);

    for (const std::string& bad : {Path("text.wav"), Path("missing.wav")})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(file.OpenWide(Wide(bad)));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_STRNE(SndfileWrapper::LastErrorString(), "");
        EXPECT_STRNE(SndfileWrapper::LastErrorString(), "No Error.");
    }
    // A path that is no regular file is refused before the library opens it,
    // and the last file's format goes with it.
    std::filesystem::create_directory(Path("folder.wav"));
    ASSERT_TRUE(file.OpenWide(Wide(Path("a.wav"))));
    EXPECT_FALSE(file.OpenWide(Wide(Path("folder.wav"))));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.ErrorText(), "The path is not a file that can be read.");
    EXPECT_EQ(file.GetInfo().frames, 0);
    EXPECT_EQ(file.GetInfo().samplerate, 0);
    EXPECT_EQ(file.GetInfo().channels, 0);
    // A closed wrapper closes without effect.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(SndfileTest, AnEmptySearchFolderFailsTheFirstUseAndALaterUseRecovers)
{
    kyvtest::WriteWav(Path("a.wav"), 1, 8000, 80, Value);
    fs::create_directories(mFolder / "empty");
    SndfileTestHooks::SetSearchFolder((mFolder / "empty").string());
    SndfileWrapper file;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            file.OpenWide(Wide(Path("a.wav")));
            ADD_FAILURE() << "the library was found in an empty folder";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "ERROR : unable to find libsndfile-2 folder");
        }
        EXPECT_FALSE(SndfileTestHooks::IsLoaded());
        EXPECT_FALSE(file.IsOpen());
    }

    // With the library back, the next use loads it (once) and works.
    SndfileTestHooks::SetSearchFolder(std::nullopt);
    ASSERT_TRUE(file.OpenWide(Wide(Path("a.wav"))));
    EXPECT_TRUE(SndfileTestHooks::IsLoaded());
    EXPECT_EQ(SndfileWrapper::GetApi().GetLoadedFrom(), SndfileApi::kSystemLibrary);
    SndfileApi* first = &SndfileWrapper::GetApi();
    SndfileWrapper other;
    ASSERT_TRUE(other.OpenWide(Wide(Path("a.wav"))));
    EXPECT_EQ(&SndfileWrapper::GetApi(), first);
}

TEST_F(SndfileTest, AFileInTheFolderThatIsNoLibraryNamesThePathAndTheReason)
{
    fs::create_directories(mFolder / "bad" / "x64");
    const std::string path = (mFolder / "bad" / "x64" / "libsndfile-2.so").string();
    std::ofstream(path) << "not a library";
    SndfileTestHooks::SetSearchFolder((mFolder / "bad").string());
    try
    {
        SndfileWrapper::LastErrorString();
        ADD_FAILURE() << "a text file loaded as the library";
    }
    catch (const std::runtime_error& error)
    {
        const std::string prefix = "ERROR : unable to load libsndfile at " + path + ": ";
        EXPECT_EQ(std::string(error.what()).substr(0, prefix.size()), prefix);
        EXPECT_GT(std::string(error.what()).size(), prefix.size());
    }
}

TEST_F(SndfileTest, EntryPointsTheLibraryLacksFailByNameWhenCalled)
{
    fs::create_directories(mFolder / "partial" / "x64");
    fs::copy_file(KYV_FAKE_SNDFILE, mFolder / "partial" / "x64" / "libsndfile-2.so");
    SndfileTestHooks::SetSearchFolder((mFolder / "partial").string());

    SndfileApi& api = SndfileWrapper::GetApi();
    EXPECT_EQ(api.GetLoadedFrom(), (mFolder / "partial" / "x64" / "libsndfile-2.so").string());
    // The wide open is made over sf_open; everything but open, close and the error text is missing.
    EXPECT_TRUE(api.sf_wchar_open.IsBound());
    EXPECT_EQ(api.GetMissingEntryPoints(),
              (std::vector<std::string>{"sf_readf_float", "sf_seek", "sf_write_sync", "sf_writef_float",
                                        "sf_get_chunk_iterator", "sf_get_chunk_size", "sf_get_chunk_data",
                                        "sf_open_virtual", "sf_command", "sf_readf_short"}));

    // The entry points that are there keep working.
    SndfileWrapper file;
    EXPECT_FALSE(file.OpenWide(u"/no/such.wav"));
    EXPECT_STREQ(SndfileWrapper::LastErrorString(), "stand-in library");
    float buffer[4];
    try
    {
        file.ReadFloatFrames(buffer, 2);
        ADD_FAILURE() << "a missing entry point was called";
    }
    catch (const std::bad_function_call& error)
    {
        EXPECT_NE(std::string(error.what()).find("sf_readf_float"), std::string::npos) << error.what();
    }
}

} // namespace
