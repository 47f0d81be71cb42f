#include "platform/host/WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/host/HostError.h"

namespace kyvhost {

namespace {
void put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::vector<char>& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
uint32_t get32(const std::vector<char>& b, size_t p) {
    return uint32_t(uint8_t(b[p])) | (uint32_t(uint8_t(b[p + 1])) << 8) | (uint32_t(uint8_t(b[p + 2])) << 16) |
           (uint32_t(uint8_t(b[p + 3])) << 24);
}
uint16_t get16(const std::vector<char>& b, size_t p) { return uint16_t(uint8_t(b[p]) | (uint8_t(b[p + 1]) << 8)); }
}  // namespace

void writeFloatWav(const std::string& path, const WavData& data) {
    if (data.channels <= 0 || int(data.samples.size()) != data.channels)
        throw HostError("Cannot write " + path + ": no audio channels");
    const size_t frames = data.samples[0].size();
    const uint64_t dataBytes = uint64_t(frames) * uint64_t(data.channels) * 4u;
    if (dataBytes > 0xFFFFFF00ull) throw HostError("Cannot write " + path + ": the audio is too long for a WAV file");
    std::vector<char> out;
    out.reserve(size_t(dataBytes) + 64);
    putTag(out, "RIFF");
    put32(out, uint32_t(4 + (8 + 18) + (8 + 4) + (8 + dataBytes)));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 18);
    put16(out, 3);  // IEEE float
    put16(out, uint16_t(data.channels));
    put32(out, uint32_t(data.sampleRate));
    put32(out, uint32_t(data.sampleRate) * uint32_t(data.channels) * 4u);
    put16(out, uint16_t(data.channels * 4));
    put16(out, 32);
    put16(out, 0);
    putTag(out, "fact");
    put32(out, 4);
    put32(out, uint32_t(frames));
    putTag(out, "data");
    put32(out, uint32_t(dataBytes));
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < data.channels; ++c) {
            const float v = f < data.samples[size_t(c)].size() ? data.samples[size_t(c)][f] : 0.0f;
            char bytes[4];
            std::memcpy(bytes, &v, 4);
            out.insert(out.end(), bytes, bytes + 4);
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw HostError("Cannot create " + path);
    file.write(out.data(), std::streamsize(out.size()));
    if (!file) throw HostError("Cannot write " + path);
}

WavData readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostError("Cannot open WAV file " + path);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw HostError("WAV file " + path + ": not a RIFF WAVE file");
    WavData out;
    int format = 0;
    int bits = 0;
    size_t p = 12;
    while (p + 8 <= b.size()) {
        const uint32_t size = get32(b, p + 4);
        const size_t body = p + 8;
        if (size > b.size() - body) throw HostError("WAV file " + path + ": chunk runs past the end");
        if (std::memcmp(b.data() + p, "fmt ", 4) == 0 && size >= 16) {
            format = get16(b, body);
            out.channels = get16(b, body + 2);
            out.sampleRate = get32(b, body + 4);
            bits = get16(b, body + 14);
        } else if (std::memcmp(b.data() + p, "data", 4) == 0) {
            if (out.channels <= 0) throw HostError("WAV file " + path + ": data before format");
            const int bytesPerSample = bits / 8;
            if (!((format == 3 && bits == 32) || (format == 1 && bits == 16)))
                throw HostError("WAV file " + path + ": only 32-bit float and 16-bit PCM are read");
            const size_t frames = size / size_t(bytesPerSample * out.channels);
            out.samples.assign(size_t(out.channels), std::vector<float>(frames));
            for (size_t f = 0; f < frames; ++f)
                for (int c = 0; c < out.channels; ++c) {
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
        p = body + size + (size & 1);
    }
    throw HostError("WAV file " + path + ": no data chunk");
}

}  // namespace kyvhost
