/*
 * Writes 32-bit float WAV files piece by piece and reads WAV files back into per-channel vectors.
 * A writer first puts down a header for zero frames, then interleaves each appended block behind
 * it while counting frames, and at the end overwrites the header with the real sizes. That works
 * because the header has the same length whatever the count. The one-call writer checks its input
 * and then drives the same three steps, while the reader walks the chunks of a file held whole in
 * memory.
 */
#include "platform/host/WavFile.h"

#include <cstdint>
#include <cstring>

#include "platform/host/HostError.h"

namespace kyvhost
{

namespace
{
void put32(std::vector<char>& out, uint32_t v)
{
    // Least significant byte first, as RIFF requires: 0x01020304 goes out as 04 03 02 01, whatever
    // the byte order of the machine.
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::vector<char>& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
void putTag(std::vector<char>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
uint32_t get32(const std::vector<char>& b, size_t p)
{
    // The casts through uint8_t matter where char is signed: without them a byte of 0x80 or more
    // would sign-extend and set the higher bits of the result.
    return uint32_t(uint8_t(b[p])) | (uint32_t(uint8_t(b[p + 1])) << 8) | (uint32_t(uint8_t(b[p + 2])) << 16) |
           (uint32_t(uint8_t(b[p + 3])) << 24);
}
uint16_t get16(const std::vector<char>& b, size_t p)
{
    return uint16_t(uint8_t(b[p]) | (uint8_t(b[p + 1]) << 8));
}
} // namespace

namespace
{
// The largest data chunk a RIFF size field can describe with the header.
constexpr uint64_t kMaxDataBytes = 0xFFFFFF00ull;
} // namespace

WavWriter::WavWriter(const std::string& path, int channels, double sampleRate)
    : mFile(path), mChannels(channels), mSampleRate(sampleRate)
{
    if (channels <= 0)
        throw HostError("Cannot write " + path + ": no audio channels");
    writeHeader(0, false);
}

// The fixed part is 58 bytes long, so the samples start at byte 58 and the rewrite at offset 0
// stops just short of them. A field added here must be present in both calls.
void WavWriter::writeHeader(uint64_t frames, bool atStart)
{
    // Counted in 64 bits, and narrowed to the 32-bit size fields only below. append() keeps the
    // total within kMaxDataBytes, so nothing is cut off.
    const uint64_t dataBytes = frames * uint64_t(mChannels) * 4u;
    std::vector<char> out;
    putTag(out, "RIFF");
    // Everything after this field counts: 50 bytes of header plus the data. 100 stereo frames make
    // 800 data bytes and a RIFF size of 850.
    put32(out, uint32_t(4 + (8 + 18) + (8 + 4) + (8 + dataBytes)));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 18);
    put16(out, 3); // IEEE float
    put16(out, uint16_t(mChannels));
    put32(out, uint32_t(mSampleRate));
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 4 = 384000.
    put32(out, uint32_t(mSampleRate) * uint32_t(mChannels) * 4u);
    put16(out, uint16_t(mChannels * 4));
    put16(out, 32);
    put16(out, 0);
    putTag(out, "fact");
    put32(out, 4);
    put32(out, uint32_t(frames));
    putTag(out, "data");
    put32(out, uint32_t(dataBytes));
    if (atStart)
        mFile.writeAt(0, out.data(), out.size());
    else
        mFile.write(out.data(), out.size());
}

void WavWriter::append(const float* const* channels, size_t frames)
{
    // Tests the total including this block before anything is written, so a refused block leaves
    // both the file and the frame count as they were.
    if ((mFrames + frames) * uint64_t(mChannels) * 4u > kMaxDataBytes)
        throw HostError("Cannot write " + mFile.path() + ": the audio is too long for a WAV file");
    // The buffer is a member so that its memory is reused from block to block.
    mInterleaved.resize(frames * size_t(mChannels) * 4u);
    char* at = mInterleaved.data();
    // Frame by frame, one sample of each channel in turn: L0 R0 L1 R1 for stereo. The float bytes
    // are copied in machine order, which is the order WAV wants on a little-endian machine.
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < mChannels; ++c, at += 4)
            std::memcpy(at, &channels[c][f], 4);
    mFile.write(mInterleaved.data(), mInterleaved.size());
    mFrames += frames;
}

void WavWriter::finish()
{
    writeHeader(mFrames, true);
    mFile.commit();
}

void writeFloatWav(const std::string& path, const WavData& data)
{
    // These checks come before the writer exists, because constructing it already creates the
    // output.
    if (data.channels <= 0 || int(data.samples.size()) != data.channels)
        throw HostError("Cannot write " + path + ": no audio channels");
    const size_t frames = data.samples[0].size();
    for (const auto& channel : data.samples)
        if (channel.size() != frames)
            throw HostError("Cannot write " + path + ": channels of different lengths");
    WavWriter writer(path, data.channels, data.sampleRate);
    std::vector<const float*> channels;
    for (const auto& channel : data.samples)
        channels.push_back(channel.data());
    writer.append(channels.data(), frames);
    writer.finish();
}

WavData readWav(const std::string& path)
{
    const std::vector<char> b = readWholeFile(path, "WAV file");
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw HostError("WAV file " + path + ": not a RIFF WAVE file");
    WavData out;
    int format = 0;
    int bits = 0;
    size_t p = 12;
    while (p + 8 <= b.size())
    {
        const uint32_t size = get32(b, p + 4);
        const size_t body = p + 8;
        // Compared by subtraction, which cannot wrap: the loop condition guarantees that body is
        // at most the file size.
        if (size > b.size() - body)
            throw HostError("WAV file " + path + ": chunk runs past the end");
        if (std::memcmp(b.data() + p, "fmt ", 4) == 0 && size >= 16)
        {
            format = get16(b, body);
            out.channels = get16(b, body + 2);
            out.sampleRate = get32(b, body + 4);
            bits = get16(b, body + 14);
        }
        else if (std::memcmp(b.data() + p, "data", 4) == 0)
        {
            // Also keeps the frame division below from dividing by zero when no usable format
            // chunk came first.
            if (out.channels <= 0)
                throw HostError("WAV file " + path + ": data before format");
            const int bytesPerSample = bits / 8;
            if (!((format == 3 && bits == 32) || (format == 1 && bits == 16)))
                throw HostError("WAV file " + path + ": only 32-bit float and 16-bit PCM are read");
            // Rounds down, so a trailing partial frame is ignored: 10 bytes of 16-bit stereo give
            // 2 frames and 2 unused bytes.
            const size_t frames = size / size_t(bytesPerSample * out.channels);
            out.samples.assign(size_t(out.channels), std::vector<float>(frames));
            for (size_t f = 0; f < frames; ++f)
                for (int c = 0; c < out.channels; ++c)
                {
                    const size_t at = body + (f * size_t(out.channels) + size_t(c)) * size_t(bytesPerSample);
                    float v;
                    if (format == 3)
                        std::memcpy(&v, b.data() + at, 4);
                    else
                        v = float(int16_t(get16(b, at))) / 32768.0f;
                    out.samples[size_t(c)][f] = v;
                }
            return out;
        }
        // Chunks start at even offsets, so an odd one is followed by a pad byte that its size
        // leaves out: a size of 5 advances by 8 + 5 + 1 = 14.
        p = body + size + (size & 1);
    }
    throw HostError("WAV file " + path + ": no data chunk");
}

} // namespace kyvhost
