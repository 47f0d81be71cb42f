// The VST 2 state reader the plug-in uses when a host hands it a state saved
// by a VST 2 build (StateChunk.cpp): opaque programs and banks with and
// without the wrapper header, banks of parameter programs, and bytes that are
// not a VST 2 state.
#include <gtest/gtest.h>

#include "platform/vst3/memorystream.h"
#include "platform/vst3/vst2persistence.h"

#include <cstring>
#include <vector>

using namespace Steinberg;

namespace
{

constexpr std::int32_t kUniqueId = ('K' << 24) | ('y' << 16) | ('v' << 8) | '1';

std::vector<char> be32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
void append(std::vector<char>& out, const std::vector<char>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}
void tag(std::vector<char>& out, const char* fourCC)
{
    out.insert(out.end(), fourCC, fourCC + 4);
}

// A 'CcnK' 'FxCk' program of parameter values, as a VST 2 host writes it.
std::vector<char> fxProgram(const char* name, const std::vector<float>& values)
{
    std::vector<char> b;
    tag(b, "CcnK");
    append(b, be32(std::uint32_t(20 + 28 + 4 * values.size())));
    tag(b, "FxCk");
    append(b, be32(1));
    append(b, be32(std::uint32_t(kUniqueId)));
    append(b, be32(3));
    append(b, be32(std::uint32_t(values.size())));
    char padded[28] = {};
    std::strncpy(padded, name, 27);
    b.insert(b.end(), padded, padded + 28);
    for (float v : values)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        append(b, be32(bits));
    }
    return b;
}

std::optional<VST3::Vst2xState> read(std::vector<char> bytes, VST3::Vst2xLoadOptions options = {})
{
    IPtr<MemoryStream> stream = owned(new MemoryStream(bytes.data(), TSize(bytes.size())));
    return VST3::tryVst2StateLoad(*stream, options);
}

} // namespace

TEST(Vst2Persistence, OpaqueProgramsAndBanksRoundTripWithOrWithoutWrapperHeader)
{
    VST3::Vst2xState state;
    state.fxUniqueID = kUniqueId;
    state.fxVersion = 7;
    state.currentProgram = 2;
    state.isBypassed = true;
    state.chunk = {'2', '2', ' ', 's', 'e', 'r'};
    VST3::Vst2xProgram program;
    program.name = "Init";
    state.programs.push_back(program);
    for (bool bank : {false, true})
    {
        for (bool header : {false, true})
        {
            IPtr<MemoryStream> stream = owned(new MemoryStream);
            ASSERT_TRUE(VST3::writeVst2State(state, *stream, header, bank));
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            const auto loaded = VST3::tryVst2StateLoad(*stream);
            ASSERT_TRUE(loaded.has_value()) << "bank " << bank << ", header " << header;
            EXPECT_EQ(loaded->chunk, state.chunk);
            EXPECT_EQ(loaded->fxUniqueID, kUniqueId);
            EXPECT_EQ(loaded->fxVersion, 7);
            EXPECT_EQ(loaded->isBank, bank);
            // Only the wrapper header carries the bypass state.
            EXPECT_EQ(loaded->isBypassed, header);
            if (bank)
                EXPECT_EQ(loaded->currentProgram, 2);
            else
                EXPECT_EQ(loaded->programs.at(0).name, "Init");
        }
    }
}

TEST(Vst2Persistence, ReadsBanksOfParameterProgramsUnlessAskedForTheHeaderOnly)
{
    std::vector<char> b;
    tag(b, "CcnK");
    const auto one = fxProgram("One", {0.25f, 0.5f});
    const auto two = fxProgram("Two", {1.0f, 0.0f});
    append(b, be32(std::uint32_t(20 + 128 + one.size() + two.size())));
    tag(b, "FxBk");
    append(b, be32(1));
    append(b, be32(std::uint32_t(kUniqueId)));
    append(b, be32(3));
    append(b, be32(2));        // programs
    append(b, be32(1));        // current program
    b.insert(b.end(), 124, 0); // reserved
    append(b, one);
    append(b, two);

    const auto loaded = read(b);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->isBank);
    EXPECT_EQ(loaded->currentProgram, 1);
    ASSERT_EQ(loaded->programs.size(), 2u);
    EXPECT_EQ(loaded->programs[1].name, "Two");
    EXPECT_EQ(loaded->programs[0].values, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_TRUE(loaded->chunk.empty());

    const auto headerOnly = read(b, VST3::Vst2xLoadOptions{false});
    ASSERT_TRUE(headerOnly.has_value());
    EXPECT_TRUE(headerOnly->programs.empty());
    EXPECT_EQ(headerOnly->fxUniqueID, kUniqueId);
}

TEST(Vst2Persistence, OtherBytesAreNotAVst2StateAndCutShortOnesCarryNoChunk)
{
    VST3::Vst2xState state;
    state.chunk.assign(100, 'x');
    IPtr<MemoryStream> full = owned(new MemoryStream);
    ASSERT_TRUE(VST3::writeVst2State(state, *full, true, true));
    const std::vector<char> bytes(full->getData(), full->getData() + full->getSize());

    EXPECT_FALSE(read({'2', '2', ' ', 's', 'e', 'r', 'i', 'a', 'l', 'i', 'z', 'a', 't', 'i', 'o', 'n'}));
    EXPECT_FALSE(read({}));
    EXPECT_FALSE(read({'C', 'c', 'n'}));

    // A state that starts as one but is cut short is still one (so that it is
    // not taken for something else), without a chunk to restore from.
    const struct
    {
        const char* name;
        std::size_t keep;
    } cuts[] = {
        {"wrapper header alone", 16},
        {"inside the bank header", 40},
        {"inside the chunk", bytes.size() - 10},
    };
    for (const auto& cut : cuts)
    {
        const auto loaded = read(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut.keep)));
        ASSERT_TRUE(loaded.has_value()) << cut.name;
        EXPECT_TRUE(loaded->chunk.empty()) << cut.name;
    }
}
