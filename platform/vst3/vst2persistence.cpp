#include "platform/vst3/vst2persistence.h"

#include <cstring>

namespace VST3
{
namespace
{

using Steinberg::IBStream;
using Steinberg::int32;

constexpr std::uint32_t fourCC(const char (&text)[5])
{
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

constexpr std::uint32_t kWrapperMagic = fourCC("VstW");
constexpr std::uint32_t kChunkMagic = fourCC("CcnK");
constexpr std::uint32_t kProgramValues = fourCC("FxCk");
constexpr std::uint32_t kProgramChunk = fourCC("FPCh");
constexpr std::uint32_t kBankValues = fourCC("FxBk");
constexpr std::uint32_t kBankChunk = fourCC("FBCh");
constexpr size_t kProgramNameSize = 28;
constexpr size_t kBankFutureSize = 124;
// Programs or values beyond this are not a state anyone wrote.
constexpr std::uint32_t kMaxCount = 1u << 20;

// Big-endian reads over a byte block; every read checks the bytes left.
class Reader
{
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes(bytes) {}
    bool u32(std::uint32_t& out)
    {
        if (left() < 4)
            return false;
        out = (std::uint32_t(bytes[pos]) << 24) | (std::uint32_t(bytes[pos + 1]) << 16) |
              (std::uint32_t(bytes[pos + 2]) << 8) | std::uint32_t(bytes[pos + 3]);
        pos += 4;
        return true;
    }
    bool i32(std::int32_t& out)
    {
        std::uint32_t value = 0;
        if (!u32(value))
            return false;
        out = std::int32_t(value);
        return true;
    }
    bool peek32(std::uint32_t& out)
    {
        const size_t at = pos;
        const bool ok = u32(out);
        pos = at;
        return ok;
    }
    bool skip(size_t n)
    {
        if (left() < n)
            return false;
        pos += n;
        return true;
    }
    bool text(size_t n, std::string& out)
    {
        if (left() < n)
            return false;
        const char* start = reinterpret_cast<const char*>(bytes.data() + pos);
        out.assign(start, strnlen(start, n));
        pos += n;
        return true;
    }
    bool block(size_t n, std::vector<std::int8_t>& out)
    {
        if (left() < n)
            return false;
        out.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + n));
        pos += n;
        return true;
    }
    size_t left() const { return bytes.size() - pos; }

private:
    const std::vector<std::uint8_t>& bytes;
    size_t pos = 0;
};

bool readAll(IBStream& stream, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::uint8_t buffer[4096];
    for (;;)
    {
        int32 got = 0;
        if (stream.read(buffer, int32(sizeof buffer), &got) != Steinberg::kResultOk || got <= 0)
            break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return true;
}

// One 'FxCk' or 'FPCh' program after its 'CcnK' magic; false when cut short.
bool readProgram(Reader& r, std::uint32_t fxMagic, Vst2xProgram& program, Vst2xState& state)
{
    std::uint32_t byteSize = 0, version = 0, count = 0;
    if (!r.u32(byteSize) || !r.u32(fxMagic) || !r.u32(version) || !r.i32(state.fxUniqueID) || !r.i32(state.fxVersion) ||
        !r.u32(count) || !r.text(kProgramNameSize, program.name))
        return false;
    if (fxMagic == kProgramChunk)
    {
        std::uint32_t chunkSize = 0;
        return r.u32(chunkSize) && r.block(chunkSize, program.chunk);
    }
    if (fxMagic != kProgramValues || count > kMaxCount || r.left() / 4 < count)
        return false;
    program.values.resize(count);
    for (float& value : program.values)
    {
        std::uint32_t bits = 0;
        r.u32(bits);
        std::memcpy(&value, &bits, sizeof value);
    }
    return true;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

} // namespace

std::optional<Vst2xState> tryVst2StateLoad(IBStream& stream, Vst2xLoadOptions options)
{
    std::vector<std::uint8_t> bytes;
    readAll(stream, bytes);
    Reader r(bytes);
    Vst2xState state;
    std::uint32_t magic = 0;
    if (!r.peek32(magic))
        return std::nullopt;
    bool recognised = false;
    if (magic == kWrapperMagic)
    {
        recognised = true;
        std::uint32_t headerSize = 0, version = 0, bypass = 0;
        r.u32(magic);
        if (!r.u32(headerSize) || headerSize < 8 || !r.u32(version) || !r.u32(bypass) || !r.skip(headerSize - 8))
            return state;
        state.isBypassed = bypass != 0;
        if (!r.peek32(magic))
            return state;
    }
    if (magic != kChunkMagic)
        return recognised ? std::optional<Vst2xState>(state) : std::nullopt;
    r.u32(magic);

    // Look at the fx magic without consuming the size in front of it.
    Reader probe = r;
    std::uint32_t byteSize = 0, fxMagic = 0;
    if (!probe.u32(byteSize) || !probe.u32(fxMagic))
        return state;

    if (fxMagic == kProgramValues || fxMagic == kProgramChunk)
    {
        Vst2xProgram program;
        if (!readProgram(r, fxMagic, program, state))
            return state;
        state.chunk = std::move(program.chunk);
        state.programs.push_back(std::move(program));
        return state;
    }
    if (fxMagic != kBankValues && fxMagic != kBankChunk)
        return state;
    state.isBank = true;
    std::uint32_t version = 0, numPrograms = 0;
    if (!r.u32(byteSize) || !r.u32(fxMagic) || !r.u32(version) || !r.i32(state.fxUniqueID) || !r.i32(state.fxVersion) ||
        !r.u32(numPrograms) || !r.i32(state.currentProgram) || !r.skip(kBankFutureSize))
        return state;
    if (fxMagic == kBankChunk)
    {
        std::uint32_t chunkSize = 0;
        std::vector<std::int8_t> chunk;
        if (r.u32(chunkSize) && r.block(chunkSize, chunk))
            state.chunk = std::move(chunk);
        return state;
    }
    if (!options.loadProgramData || numPrograms > kMaxCount)
        return state;
    for (std::uint32_t i = 0; i < numPrograms; ++i)
    {
        Vst2xProgram program;
        std::uint32_t programMagic = 0;
        if (!r.u32(programMagic) || programMagic != kChunkMagic)
            break;
        Reader programProbe = r;
        std::uint32_t size = 0, programFx = 0;
        if (!programProbe.u32(size) || !programProbe.u32(programFx))
            break;
        Vst2xState programState;
        if (!readProgram(r, programFx, program, programState))
            break;
        state.programs.push_back(std::move(program));
    }
    return state;
}

bool writeVst2State(const Vst2xState& state, IBStream& stream, bool writeWrapperHeader, bool asBank)
{
    std::vector<std::uint8_t> out;
    if (writeWrapperHeader)
    {
        put32(out, kWrapperMagic);
        put32(out, 8);
        put32(out, 1);
        put32(out, state.isBypassed ? 1 : 0);
    }
    const bool withChunk = !state.chunk.empty();
    const Vst2xProgram empty;
    const Vst2xProgram& first = state.programs.empty() ? empty : state.programs.front();
    std::vector<std::uint8_t> body;
    if (asBank)
    {
        put32(body, withChunk ? kBankChunk : kBankValues);
        put32(body, 2);
        put32(body, std::uint32_t(state.fxUniqueID));
        put32(body, std::uint32_t(state.fxVersion));
        put32(body, withChunk ? 1u : 0u);
        put32(body, std::uint32_t(state.currentProgram));
        body.insert(body.end(), kBankFutureSize, 0);
    }
    else
    {
        put32(body, withChunk ? kProgramChunk : kProgramValues);
        put32(body, 1);
        put32(body, std::uint32_t(state.fxUniqueID));
        put32(body, std::uint32_t(state.fxVersion));
        put32(body, std::uint32_t(withChunk ? 1 : first.values.size()));
        std::string name = first.name.substr(0, kProgramNameSize - 1);
        name.resize(kProgramNameSize, '\0');
        body.insert(body.end(), name.begin(), name.end());
    }
    if (withChunk)
    {
        put32(body, std::uint32_t(state.chunk.size()));
        body.insert(body.end(), state.chunk.begin(), state.chunk.end());
    }
    else if (!asBank)
    {
        for (float value : first.values)
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            put32(body, bits);
        }
    }
    put32(out, kChunkMagic);
    put32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    int32 written = 0;
    return stream.write(out.data(), int32(out.size()), &written) == Steinberg::kResultOk &&
           written == int32(out.size());
}

} // namespace VST3
