// The instance's chunks over the recording plug-in: the controls chunk 'elck'
// beside 'Kyv1', the plug-in's state as its length and its bytes; chunks that
// declare more than they hold are refused before the plug-in sees them; and
// restores while another thread renders never meet a running block.
#include "FakeHostDouble.h"
#include "LogLevelScope.h"
#include "RecordingSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using avshimtest::kBlock;
using avshimtest::LogLevelScope;
using avshimtest::RecordingLog;
using avshimtest::RecordingSession;

namespace
{
constexpr AAX_CTypeID kKyv1 = AAX_FourCC("Kyv1");
// The recording plug-in's state: "KREC" and its ten values.
constexpr std::int32_t kRecordingState = 4 + 10 * 8;

// A chunk record of exactly inSize bytes, as a host allocates it.
struct Chunk
{
    explicit Chunk(std::size_t inSize) : mBytes(inSize < sizeof(AAX_SPlugInChunk) ? sizeof(AAX_SPlugInChunk) : inSize)
    {
        Get()->fSize = static_cast<std::int32_t>(inSize);
    }
    AAX_SPlugInChunk* Get() { return reinterpret_cast<AAX_SPlugInChunk*>(mBytes.data()); }
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(Get()->fData); }
    std::uint32_t LengthPrefix()
    {
        return Data()[0] | (Data()[1] << 8) | (Data()[2] << 16) | (std::uint32_t(Data()[3]) << 24);
    }
    std::vector<unsigned char> mBytes;
};

Chunk Save(Avshim_Parameters& ioParameters, AAX_CTypeID inID)
{
    std::uint32_t size = 0;
    EXPECT_EQ(ioParameters.GetChunkSize(inID, &size), AAX_SUCCESS);
    Chunk chunk(size);
    EXPECT_EQ(ioParameters.GetChunk(inID, chunk.Get()), AAX_SUCCESS);
    return chunk;
}

double PluginValue(RecordingSession& ioSession, std::int32_t inIndex)
{
    std::string name;
    float value = -1.0f;
    bool automatable = false;
    ioSession.Host().GetParameterInfo(inIndex, name, value, automatable);
    return value;
}

} // namespace

TEST(AvshimChunks, TwoChunksAreListedAndOthersRefused)
{
    RecordingSession session;
    Avshim_Parameters& parameters = session.Parameters();
    std::int32_t count = 0;
    EXPECT_EQ(parameters.GetNumberOfChunks(&count), AAX_SUCCESS);
    EXPECT_EQ(count, 2);
    AAX_CTypeID id = 1;
    EXPECT_EQ(parameters.GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    EXPECT_EQ(id, AAX_cControlsChunkID);
    EXPECT_EQ(parameters.GetChunkIDFromIndex(1, &id), AAX_SUCCESS);
    EXPECT_EQ(id, kKyv1);
    for (std::int32_t index : {2, -1})
    {
        id = 1;
        EXPECT_EQ(parameters.GetChunkIDFromIndex(index, &id), AAX_ERROR_INVALID_CHUNK_INDEX) << index;
        EXPECT_EQ(id, 0u);
    }
    const AAX_CTypeID unknown = AAX_FourCC("xxxx");
    std::uint32_t size = 7;
    EXPECT_EQ(parameters.GetChunkSize(unknown, &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(size, 0u);
    Chunk chunk(200);
    EXPECT_EQ(parameters.GetChunk(unknown, chunk.Get()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(parameters.SetChunk(unknown, chunk.Get()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_FALSE(parameters.IsRestoring());
}

TEST(AvshimChunks, ThePluginChunkIsTheStatesLengthThenItsBytes)
{
    ::setenv("KYV_RECORDING_STATE_PAD", std::to_string(1000 - kRecordingState).c_str(), 1);
    RecordingSession session;
    std::uint32_t size = 0;
    EXPECT_EQ(session.Parameters().GetChunkSize(kKyv1, &size), AAX_SUCCESS);
    EXPECT_EQ(size, 1060u);
    Chunk chunk(size);
    std::memset(chunk.Data(), 0xEE, size - kAAX_ChunkHeaderSize);
    EXPECT_EQ(session.Parameters().GetChunk(kKyv1, chunk.Get()), AAX_SUCCESS);
    ::unsetenv("KYV_RECORDING_STATE_PAD");
    EXPECT_EQ(chunk.Get()->fSize, 1060);
    EXPECT_EQ(chunk.LengthPrefix(), 1000u);
    EXPECT_EQ(std::memcmp(chunk.Data() + 4, "KREC", 4), 0);
    EXPECT_EQ(chunk.Data()[4 + 999], 'p');
}

TEST(AvshimChunks, AStateThatGrewSinceItsSizeWasAskedIsNotWritten)
{
    RecordingSession session;
    std::uint32_t size = 0;
    ASSERT_EQ(session.Parameters().GetChunkSize(kKyv1, &size), AAX_SUCCESS);
    ::setenv("KYV_RECORDING_STATE_PAD", "10", 1);
    Chunk chunk(size);
    chunk.Data()[0] = 0x5A;
    EXPECT_EQ(session.Parameters().GetChunk(kKyv1, chunk.Get()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    ::unsetenv("KYV_RECORDING_STATE_PAD");
    EXPECT_EQ(chunk.Data()[0], 0x5A);
    EXPECT_EQ(chunk.Get()->fSize, static_cast<std::int32_t>(size));
}

// A controller state the chunk's 32-bit size cannot hold is a failure, never
// an empty state the host would save in its project as the plug-in's. (The
// plug-in's state takes 2 GiB for the length of each call.)
TEST(AvshimChunks, AStateTooLargeForTheChunkIsAFailureNotAnEmptyState)
{
    RecordingSession session;
    std::uint32_t size = 0;
    ASSERT_EQ(session.Parameters().GetChunkSize(kKyv1, &size), AAX_SUCCESS);
    Chunk chunk(size);
    chunk.Data()[0] = 0x5A;
    LogLevelScope level("fakehost", kLogError);
    ::setenv("KYV_RECORDING_STATE_SIZE", std::to_string(0x7FFFFFFF - 60 + 1).c_str(), 1);
    const AAX_Result written = session.Parameters().GetChunk(kKyv1, chunk.Get());
    std::uint32_t told = 7;
    const AAX_Result sized = session.Parameters().GetChunkSize(kKyv1, &told);
    ::unsetenv("KYV_RECORDING_STATE_SIZE");
    EXPECT_EQ(written, AAX_ERROR_PLUGIN_FAILED);
    EXPECT_EQ(chunk.Data()[0], 0x5A) << "nothing is written";
    EXPECT_EQ(chunk.Get()->fSize, static_cast<std::int32_t>(size));
    EXPECT_EQ(sized, AAX_ERROR_PLUGIN_FAILED);
    EXPECT_EQ(told, 0u);
    EXPECT_TRUE(level.mLog.Contains("GetState: the controller's state of 2147483588 bytes is refused"))
        << level.mLog.All();
    // A state that fits again is saved again.
    EXPECT_EQ(session.Parameters().GetChunkSize(kKyv1, &told), AAX_SUCCESS);
    EXPECT_EQ(told, size);
}

TEST(AvshimChunks, ARestoredChunkGivesThePluginItsValuesBack)
{
    RecordingSession session;
    session.Host().SetControllerParameter(3, 0.25);
    Chunk saved = Save(session.Parameters(), kKyv1);
    ASSERT_EQ(saved.LengthPrefix(), static_cast<std::uint32_t>(kRecordingState));
    session.Host().SetControllerParameter(3, 0.75);
    EXPECT_EQ(session.Parameters().SetChunk(kKyv1, saved.Get()), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(PluginValue(session, 3), 0.25);
    EXPECT_FALSE(session.Parameters().IsRestoring());
    // The host's parameter follows the plug-in's restored value.
    session.Pump();
    double value = -1.0;
    session.Parameters().GetParameterNormalizedValue("3", &value);
    EXPECT_DOUBLE_EQ(value, 0.25);
    // The next block plays as before.
    session.Render(0);
    EXPECT_FLOAT_EQ(session.Output(0)[7], 0.125f);
}

TEST(AvshimChunks, AChunkThatDeclaresMoreThanItHoldsIsRefused)
{
    struct Case
    {
        const char* mName;
        std::int32_t mSizeField;
        std::uint32_t mLength;
    };
    // The data area holds size - 56 bytes: the 4-byte length, then the state.
    const Case cases[] = {
        {"a million declared, a hundred given", 160, 1000000},
        {"one byte more than given", 60 + kRecordingState, kRecordingState + 1},
        {"a negative length", 160, 0x80000000u},
        {"a size below an empty state", 59, 0},
        {"a negative size", -4, 0},
    };
    RecordingLog log("avshim_chunk");
    RecordingSession session;
    session.Host().SetControllerParameter(3, 0.5);
    for (const Case& test : cases)
    {
        Chunk chunk(test.mSizeField > 60 ? static_cast<std::size_t>(test.mSizeField) : 60);
        chunk.Get()->fSize = test.mSizeField;
        for (int i = 0; i < 4; ++i)
            chunk.Data()[i] = static_cast<unsigned char>(test.mLength >> (8 * i));
        EXPECT_EQ(session.Parameters().SetChunk(kKyv1, chunk.Get()), AAX_ERROR_INCORRECT_CHUNK_SIZE) << test.mName;
        EXPECT_FALSE(session.Parameters().IsRestoring()) << test.mName;
    }
    EXPECT_TRUE(log.Lines("setState").empty());
    EXPECT_DOUBLE_EQ(PluginValue(session, 3), 0.5);
}

TEST(AvshimChunks, TheControlsChunkIsWrittenOnlyInTheRoomItWasTold)
{
    RecordingSession session;
    Avshim_Parameters& parameters = session.Parameters();
    // Without a size asked first there is no room it could trust.
    Chunk unasked(4096);
    EXPECT_EQ(parameters.GetChunk(AAX_cControlsChunkID, unasked.Get()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    Chunk controls = Save(parameters, AAX_cControlsChunkID);
    EXPECT_STREQ(reinterpret_cast<const char*>(controls.Get()->fName), "Complete Controls State");
    EXPECT_EQ(parameters.UpdateParameterNormalizedValue("3", 0.75, AAX_eUpdateSource_Parameter), AAX_SUCCESS);
    EXPECT_EQ(parameters.SetChunk(AAX_cControlsChunkID, controls.Get()), AAX_SUCCESS);
    session.Pump();
    double value = -1.0;
    parameters.GetParameterNormalizedValue("3", &value);
    EXPECT_DOUBLE_EQ(value, 0.0);
    session.Render(0);
    EXPECT_FLOAT_EQ(session.Output(1)[0], 0.125f);
}

TEST(AvshimChunks, WithoutAPluginThePluginChunkIsEmptyAndHarmless)
{
    auto* parameters = new Avshim_Parameters([](Avshim_Parameters&) { return std::unique_ptr<IFakeHost>(); });
    parameters->Initialize(nullptr);
    std::uint32_t size = 9;
    EXPECT_EQ(parameters->GetChunkSize(kKyv1, &size), AAX_SUCCESS);
    EXPECT_EQ(size, 0u);
    Chunk chunk(100);
    chunk.Data()[0] = 0x5A;
    EXPECT_EQ(parameters->GetChunk(kKyv1, chunk.Get()), AAX_SUCCESS);
    EXPECT_EQ(chunk.Get()->fSize, 100);
    EXPECT_EQ(chunk.Data()[0], 0x5A);
    EXPECT_EQ(parameters->SetChunk(kKyv1, chunk.Get()), AAX_SUCCESS);
    parameters->Release();
}

// A plug-in whose state fails (it throws) gave the host an empty chunk, or
// its unwritten one, as success: a project saved then lost the plug-in's
// state without a sign. The host is told, and the chunk stays as it was.
TEST(AvshimChunks, APluginStateThatFailsIsReportedAsAFailure)
{
    struct Case
    {
        const char* mName;
        bool mSizeThrows;
        bool mStateThrows;
        AAX_Result mSizeResult;
        AAX_Result mChunkResult;
    };
    const Case cases[] = {
        // No room was asked for: the chunk is refused as any of that size.
        {"the size query fails", true, false, AAX_ERROR_PLUGIN_FAILED, AAX_ERROR_INCORRECT_CHUNK_SIZE},
        {"writing the state fails", false, true, AAX_SUCCESS, AAX_ERROR_PLUGIN_FAILED},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        avshimtest::FakeHostDouble::Options options;
        options.mSizeThrows = test.mSizeThrows;
        options.mStateThrows = test.mStateThrows;
        avshimtest::Instance instance(options);
        std::uint32_t size = 7;
        EXPECT_EQ(instance.Parameters().GetChunkSize(kKyv1, &size), test.mSizeResult);
        EXPECT_EQ(size, test.mSizeThrows ? 0u : 60u);
        Chunk chunk(60);
        chunk.Data()[0] = 0x5A;
        EXPECT_EQ(instance.Parameters().GetChunk(kKyv1, chunk.Get()), test.mChunkResult);
        EXPECT_EQ(chunk.Get()->fSize, 60);
        EXPECT_EQ(chunk.Data()[0], 0x5A);
    }
}

// Under ThreadSanitizer too: the restoring flag and the count of blocks in flight.
TEST(AvshimChunks, RestoresDuringRenderingNeverMeetARunningBlock)
{
    RecordingSession session;
    auto insideSetState = reinterpret_cast<int (*)()>(
        ::dlsym(::dlopen(RECORDING_BUNDLE "/Contents/x86_64-linux/KYV V.so", RTLD_NOW | RTLD_NOLOAD),
                "KyvRecordingBlocksInsideSetState"));
    ASSERT_NE(insideSetState, nullptr);
    const int before = insideSetState();
    Chunk saved = Save(session.Parameters(), kKyv1);
    std::atomic<bool> done{false};
    std::atomic<int> stale{0}, silent{0}, played{0};
    std::thread audio([&] {
        for (int block = 0; !done.load(); ++block)
        {
            session.FillOutputs(9.0f);
            session.Render(block);
            const std::vector<float>& out = session.Output(0);
            if (std::all_of(out.begin(), out.end(), [](float inSample) { return inSample == 0.0f; }))
                ++silent;
            else if (std::all_of(out.begin(), out.end(), [](float inSample) { return inSample == 0.125f; }))
                ++played;
            else
                ++stale;
        }
    });
    // Restores among blocks that play.
    while (played.load() < 5)
        std::this_thread::yield();
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(session.Parameters().SetChunk(kKyv1, saved.Get()), AAX_SUCCESS);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    done = true;
    audio.join();
    EXPECT_EQ(insideSetState() - before, 0);
    EXPECT_EQ(stale.load(), 0);
    EXPECT_GT(played.load(), 0);
    std::printf("blocks played %d, skipped as silence %d\n", played.load(), silent.load());
}

// A block that never ends (the plug-in stuck inside it) keeps the chunk from
// being applied under it: the restore is said as asked, refused as a failure
// once the wait is over, the plug-in keeps its state, and the instance plays
// again. Before, the refusal came as "unimplemented" with no line of the
// restore asked.
TEST(AvshimChunks, AChunkRefusedBehindARunningBlockIsAFailureAndSaidAsAsked)
{
    RecordingSession session;
    session.Host().SetControllerParameter(3, 0.25);
    Chunk saved = Save(session.Parameters(), kKyv1);
    session.Host().SetControllerParameter(3, 0.75);
    LogLevelScope level("parameters", kLogInfo);
    // The render callback's own entry: the block is counted in flight.
    ASSERT_TRUE(session.Parameters().BeginBlock());
    EXPECT_EQ(session.Parameters().SetChunk(kKyv1, saved.Get()), AAX_ERROR_PLUGIN_FAILED);
    session.Parameters().EndBlock();
    const std::string asked = "Avshim_Parameters::SetChunk IN " + std::to_string(static_cast<std::uint32_t>(kKyv1)) +
                              " size = " + std::to_string(saved.Get()->fSize);
    EXPECT_TRUE(level.mLog.Contains(asked)) << level.mLog.All();
    EXPECT_TRUE(level.mLog.Contains("refused: a block still runs after 2000 ms")) << level.mLog.All();
    EXPECT_FALSE(session.Parameters().IsRestoring());
    EXPECT_DOUBLE_EQ(PluginValue(session, 3), 0.75);
    // With the block over, the same chunk is applied.
    EXPECT_EQ(session.Parameters().SetChunk(kKyv1, saved.Get()), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(PluginValue(session, 3), 0.25);
}
