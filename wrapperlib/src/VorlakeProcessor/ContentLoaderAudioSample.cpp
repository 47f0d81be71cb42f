#include "VorlakeProcessor/ContentLoaderAudioSample.h"

#include <algorithm>
#include <cstring>

namespace Vorlake::WrapperLib
{
namespace
{

template <typename T>
void AppendLittleEndian(std::string& ioBytes, T inValue)
{
    auto value = static_cast<std::uint64_t>(inValue);
    for (std::size_t i = 0; i < sizeof(T); ++i)
    {
        ioBytes.push_back(static_cast<char>(value & 0xFF));
        value >>= 8;
    }
}

template <typename T>
T ReadLittleEndian(std::string_view inBytes, std::size_t inAt)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(inBytes[inAt + i])) << (8 * i);
    return static_cast<T>(value);
}

constexpr std::string_view kHeader = "KYVSMP";
constexpr std::size_t kPathAt = kHeader.size() + 2 + 8;

} // namespace

ISamplesManager::AudioSample::AudioSample(std::string_view inPath, std::int32_t inFirst) : mFirst(inFirst)
{
    const std::size_t length = std::min<std::size_t>(inPath.size(), 255);
    std::memcpy(mPath, inPath.data(), length);
    mPathLength = static_cast<std::int64_t>(length);
}

std::string ISamplesManager::SerializeAudioSample(const AudioSample& inSample)
{
    std::string bytes = "KYVSMP";
    AppendLittleEndian<std::uint16_t>(bytes, 1);
    AppendLittleEndian<std::int64_t>(bytes, inSample.mPathLength);
    bytes.append(inSample.mPath, static_cast<std::size_t>(inSample.mPathLength));
    AppendLittleEndian<std::int32_t>(bytes, inSample.mFirst);
    AppendLittleEndian<std::int32_t>(bytes, inSample.mSecond);
    return bytes;
}

std::optional<ISamplesManager::AudioSample> ISamplesManager::DeserializeAudioSample(std::string_view inBytes)
{
    if (inBytes.size() < kPathAt + 8 || inBytes.substr(0, kHeader.size()) != kHeader)
        return std::nullopt;
    const auto length = ReadLittleEndian<std::int64_t>(inBytes, kHeader.size() + 2);
    if (length < 0 || length > 255 || inBytes.size() < kPathAt + static_cast<std::size_t>(length) + 8)
        return std::nullopt;
    const std::size_t end = kPathAt + static_cast<std::size_t>(length);
    AudioSample sample(inBytes.substr(kPathAt, static_cast<std::size_t>(length)),
                       ReadLittleEndian<std::int32_t>(inBytes, end));
    sample.mSecond = ReadLittleEndian<std::int32_t>(inBytes, end + 4);
    return sample;
}

} // namespace Vorlake::WrapperLib
