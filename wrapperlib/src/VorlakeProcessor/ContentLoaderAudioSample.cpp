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

} // namespace Vorlake::WrapperLib
