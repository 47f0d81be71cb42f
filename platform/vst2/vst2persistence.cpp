/*
 * Turns the bytes of a VST 2 program or bank into a Vst2xState and back. Loading goes through a
 * Reader that knows how many bytes the stream has left, so each size or count found in the data is
 * checked against them before it is used. Saving goes through a Writer that remembers the first
 * failure, which lets the caller write all fields in order and test the result once. Both carry a
 * sticky ok flag, and a failed load puts the stream back where it started.
 */
#include "platform/vst2/vst2persistence.h"

#include <cstring>

namespace Steinberg {
namespace Vst {

namespace {

// Packs the first letter into the highest byte, so a tag compares equal to a big-endian integer
// read from the stream: 'VstW' is 0x56737457. The uint8 casts keep a negative char from spreading
// its sign into the other letters.
constexpr int32 fourCC(char a, char b, char c, char d) {
    return int32((uint32(uint8(a)) << 24) | (uint32(uint8(b)) << 16) | (uint32(uint8(c)) << 8) | uint32(uint8(d)));
}
constexpr int32 kVstW = fourCC('V', 's', 't', 'W');
constexpr int32 kCcnK = fourCC('C', 'c', 'n', 'K');
constexpr int32 kFxCk = fourCC('F', 'x', 'C', 'k');
constexpr int32 kFPCh = fourCC('F', 'P', 'C', 'h');
constexpr int32 kFxBk = fourCC('F', 'x', 'B', 'k');
constexpr int32 kFBCh = fourCC('F', 'B', 'C', 'h');
constexpr int32 kProgramNameSize = 28;
constexpr int32 kBankFutureSize = 128;  // current program (version 2) and reserved bytes

// Reads big-endian values with a bound on the bytes the stream has left.
class Reader {
public:
    // Measures the rest of the stream by seeking to its end and back. If a step fails, ok is false
    // and remaining is 0, so later reads are refused.
    explicit Reader(IBStream& s) : stream(s) {
        int64 start = 0, end = 0;
        ok = s.tell(&start) == kResultOk && s.seek(0, IBStream::kIBSeekEnd, &end) == kResultOk &&
             s.seek(start, IBStream::kIBSeekSet, nullptr) == kResultOk && end >= start;
        remaining = ok ? end - start : 0;
    }
    // The bound is checked before the stream is touched, and a short read counts as failure. Once
    // ok is false it stays false.
    bool bytes(void* out, int64 count) {
        if (!ok || count < 0 || count > remaining) return ok = false;
        int32 done = 0;
        if (count > 0 && (stream.read(out, int32(count), &done) != kResultOk || done != count)) return ok = false;
        remaining -= count;
        return true;
    }
    bool i32(int32& v) {
        uint8 b[4];
        if (!bytes(b, 4)) return false;
        v = int32((uint32(b[0]) << 24) | (uint32(b[1]) << 16) | (uint32(b[2]) << 8) | uint32(b[3]));
        return true;
    }
    // The four bytes are a float's bit pattern, so they are copied and not converted: 0x3F800000
    // becomes 1.0.
    bool f32(float& v) {
        int32 bits = 0;
        if (!i32(bits)) return false;
        std::memcpy(&v, &bits, 4);
        return true;
    }
    bool skip(int64 count) {
        if (!ok || count < 0 || count > remaining) return ok = false;
        if (stream.seek(count, IBStream::kIBSeekCur, nullptr) != kResultOk) return ok = false;
        remaining -= count;
        return true;
    }
    // i32() has taken 4 off remaining; that is given back along with the stream position, so the
    // next read sees the same bytes.
    bool peek(int32& v) {
        int64 pos = 0;
        if (!ok || stream.tell(&pos) != kResultOk || !i32(v)) return false;
        remaining += 4;
        return stream.seek(pos, IBStream::kIBSeekSet, nullptr) == kResultOk;
    }
    int64 left() const { return remaining; }
    bool ok = false;

private:
    IBStream& stream;
    int64 remaining = 0;
};

// The size is compared with what is left before the resize, so a damaged size can't cause a huge
// allocation. A size of 0 gives an empty chunk and succeeds.
bool readChunk(Reader& r, std::vector<int8>& chunk) {
    int32 size = 0;
    if (!r.i32(size) || size < 0 || size > r.left()) return false;
    chunk.resize(size_t(size));
    return r.bytes(chunk.data(), size);
}

// One 'CcnK' program, positioned after its 'CcnK' and byte size.
bool readProgram(Reader& r, int32 magic, Vst2xProgram& program) {
    int32 version = 0, count = 0;
    if (!r.i32(version) || !r.i32(program.fxUniqueID) || !r.i32(program.fxVersion) || !r.i32(count)) return false;
    // One byte longer than the stored field and zeroed, so a name that fills all 28 bytes is still
    // terminated.
    char name[kProgramNameSize + 1] = {};
    if (!r.bytes(name, kProgramNameSize)) return false;
    program.name = name;
    if (magic == kFPCh) return readChunk(r, program.chunk);
    // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits
    // and pass the check.
    if (count < 0 || int64(count) * 4 > r.left()) return false;
    program.values.resize(size_t(count));
    for (float& v : program.values)
        if (!r.f32(v)) return false;
    return true;
}

class Writer {
public:
    explicit Writer(IBStream& s) : stream(s) {}
    bool bytes(const void* data, int32 count) {
        int32 done = 0;
        // After a failure the stream.write call is skipped, so nothing more is written and w.ok at
        // the end speaks for the whole sequence.
        return ok = ok && (count == 0 || (stream.write(const_cast<void*>(data), count, &done) == kResultOk && done == count));
    }
    bool i32(int32 v) {
        const uint8 b[4] = {uint8(uint32(v) >> 24), uint8(uint32(v) >> 16), uint8(uint32(v) >> 8), uint8(v)};
        return bytes(b, 4);
    }
    bool ok = true;

private:
    IBStream& stream;
};

}  // namespace

std::optional<Vst2xState> tryVst2StateLoad(IBStream& stream, std::optional<Vst2xLoadOptions> options) {
    int64 start = 0;
    if (stream.tell(&start) != kResultOk) return std::nullopt;
    auto fail = [&]() -> std::optional<Vst2xState> {
        stream.seek(start, IBStream::kIBSeekSet, nullptr);
        return std::nullopt;
    };
    Reader r(stream);
    Vst2xState state;
    int32 magic = 0;
    if (!r.peek(magic)) return fail();
    if (magic == kVstW) {
        int32 size = 0, version = 0, bypass = 0;
        // The size covers the version and bypass fields, hence at least 8. Anything beyond them is
        // skipped: a size of 20 skips 12 bytes.
        if (!r.i32(magic) || !r.i32(size) || size < 8 || !r.i32(version) || !r.i32(bypass) || !r.skip(size - 8))
            return fail();
        if (version != 1 && !(options && options->ignoreWrapperVersion)) return fail();
        state.isBypassed = bypass != 0;
        state.hasWrapperHeader = true;
    }
    int32 byteSize = 0, fxMagic = 0;
    if (!r.i32(magic) || magic != kCcnK || !r.i32(byteSize) || !r.peek(fxMagic)) return fail();
    if (!r.i32(fxMagic)) return fail();
    if (fxMagic == kFxCk || fxMagic == kFPCh) {
        Vst2xProgram program;
        if (!readProgram(r, fxMagic, program)) return fail();
        // The ids and chunk are copied up to the state so a caller reads the same fields for a
        // program and a bank. This has to come before the move below, which empties program.
        state.fxUniqueID = program.fxUniqueID;
        state.fxVersion = program.fxVersion;
        state.chunk = program.chunk;
        state.programs.push_back(std::move(program));
        return state;
    }
    if (fxMagic != kFxBk && fxMagic != kFBCh) return fail();
    int32 version = 0, count = 0;
    if (!r.i32(version) || !r.i32(state.fxUniqueID) || !r.i32(state.fxVersion) || !r.i32(count) || count < 0)
        return fail();
    // Both branches consume 128 bytes: version 2 uses the first 4 for the current program and
    // leaves 124 reserved.
    if (version >= 2) {
        if (!r.i32(state.currentProgram) || !r.skip(kBankFutureSize - 4)) return fail();
    } else if (!r.skip(kBankFutureSize)) {
        return fail();
    }
    if (fxMagic == kFBCh) {
        if (!readChunk(r, state.chunk)) return fail();
        return state;
    }
    // Each program brings its own header and may be of either kind. Nothing is reserved from
    // count, so an inflated count simply fails at the first program that isn't there.
    for (int32 i = 0; i < count; ++i) {
        int32 programMagic = 0;
        Vst2xProgram program;
        if (!r.i32(magic) || magic != kCcnK || !r.i32(byteSize) || !r.i32(programMagic) ||
            (programMagic != kFxCk && programMagic != kFPCh) || !readProgram(r, programMagic, program))
            return fail();
        state.programs.push_back(std::move(program));
    }
    return state;
}

bool writeVst2State(IBStream& stream, const Vst2xState& state, bool asBank, bool withWrapperHeader) {
    Writer w(stream);
    if (withWrapperHeader) {
        w.i32(kVstW);
        w.i32(8);
        w.i32(1);
        w.i32(state.isBypassed ? 1 : 0);
    }
    const int32 chunkSize = int32(state.chunk.size());
    w.i32(kCcnK);
    if (asBank) {
        // Bytes that follow this field: five integers, the 128-byte block, the chunk size and the
        // chunk. A 100-byte chunk gives 20 + 128 + 4 + 100 = 252. It must change with the fields
        // written below.
        w.i32(4 * 5 + kBankFutureSize + 4 + chunkSize);
        w.i32(kFBCh);
        w.i32(2);
        w.i32(state.fxUniqueID);
        w.i32(state.fxVersion);
        w.i32(int32(std::max<size_t>(state.programs.size(), 1)));
        w.i32(state.currentProgram);
        char future[kBankFutureSize - 4] = {};
        w.bytes(future, sizeof future);
    } else {
        // The same sum with the name in place of the block: a 100-byte chunk gives 20 + 28 + 4 +
        // 100 = 152.
        w.i32(4 * 5 + kProgramNameSize + 4 + chunkSize);
        w.i32(kFPCh);
        w.i32(1);
        w.i32(state.fxUniqueID);
        w.i32(state.fxVersion);
        w.i32(1);
        // Zeroed first, and at most 27 characters are copied, so the field ends in a zero and
        // carries no stray bytes.
        char name[kProgramNameSize] = {};
        if (!state.programs.empty())
            std::strncpy(name, state.programs[0].name.c_str(), kProgramNameSize - 1);
        w.bytes(name, kProgramNameSize);
    }
    w.i32(chunkSize);
    w.bytes(state.chunk.data(), chunkSize);
    return w.ok;
}

}  // namespace Vst
}  // namespace Steinberg
