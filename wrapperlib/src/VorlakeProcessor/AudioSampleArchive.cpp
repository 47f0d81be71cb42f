#include "VorlakeProcessor/AudioSampleArchive.h"

#include "portablearchive/portable_binary_iarchive.hpp"
#include "portablearchive/portable_binary_oarchive.hpp"

#include <boost/serialization/binary_object.hpp>
#include <boost/serialization/tracking.hpp>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <streambuf>

// Records are values: never tracked, so the archive holds no object ids.
BOOST_CLASS_TRACKING(Vorlake::WrapperLib::ISamplesManager::AudioSample, boost::serialization::track_never)

namespace Vorlake::WrapperLib
{

template <class Archive>
void ISamplesManager::AudioSample::serialize(Archive& ioArchive, const unsigned int /*inVersion*/)
{
    // Raw bytes, no count: a read that ends early keeps the bytes it got.
    auto path = boost::serialization::make_binary_object(mPath, sizeof(mPath));
    ioArchive& path;
    ioArchive& mPathLength;
    ioArchive& mFirst;
    ioArchive& mSecond;
}

namespace
{

using AudioSample = ISamplesManager::AudioSample;

constexpr std::string_view kLegacyHeader = "KYVSMP";

template <typename T>
T ReadLittleEndian(std::string_view inBytes, std::size_t inAt)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(inBytes[inAt + i])) << (8 * i);
    return static_cast<T>(value);
}

// The form earlier builds wrote: "KYVSMP", a 2-byte version, the path length
// (8 bytes), the path bytes, then the two values (4 bytes each), little-endian.
AudioSampleReadResult ReadLegacy(std::string_view inBytes)
{
    AudioSampleReadResult result;
    result.mLegacy = true;
    constexpr std::size_t lengthAt = kLegacyHeader.size() + 2;
    constexpr std::size_t pathAt = lengthAt + 8;
    const auto length = inBytes.size() >= pathAt ? ReadLittleEndian<std::int64_t>(inBytes, lengthAt) : -1;
    if (length < 0 || length > 255 || inBytes.size() < pathAt + static_cast<std::size_t>(length) + 8)
    {
        result.mFailure = AudioSampleReadResult::Failure::kStandard;
        result.mMessage = "not a complete sample record of the earlier form";
        return result;
    }
    const std::size_t end = pathAt + static_cast<std::size_t>(length);
    result.mSample = AudioSample(inBytes.substr(pathAt, static_cast<std::size_t>(length)),
                                 ReadLittleEndian<std::int32_t>(inBytes, end));
    result.mSample.mSecond = ReadLittleEndian<std::int32_t>(inBytes, end + 4);
    return result;
}

// Stream buffers straight over the record's bytes: a string stream would cost
// more than the record itself (its construction alone).
class StringOutBuffer : public std::streambuf
{
public:
    explicit StringOutBuffer(std::string& ioText) : mText(ioText) {}

protected:
    std::streamsize xsputn(const char* inData, std::streamsize inCount) override
    {
        mText.append(inData, static_cast<std::size_t>(inCount));
        return inCount;
    }
    int_type overflow(int_type inChar) override
    {
        if (!traits_type::eq_int_type(inChar, traits_type::eof()))
            mText.push_back(traits_type::to_char_type(inChar));
        return traits_type::not_eof(inChar);
    }

private:
    std::string& mText;
};

class ViewInBuffer : public std::streambuf
{
public:
    explicit ViewInBuffer(std::string_view inBytes)
    {
        // The get area is only read from.
        char* begin = const_cast<char*>(inBytes.data());
        setg(begin, begin, begin + inBytes.size());
    }
};

// Whether a string built from the record's path and length stays inside the
// path: the length is 0 to 255 and a terminating zero is there.
const char* PathFault(const AudioSample& inSample)
{
    if (inSample.mPathLength < 0 || inSample.mPathLength > 255)
        return "the path length is outside 0..255";
    if (std::memchr(inSample.mPath, 0, sizeof(inSample.mPath)) == nullptr)
        return "the path has no terminating zero";
    return nullptr;
}

} // namespace

AudioSample::AudioSample(std::string_view inPath, std::int32_t inFirst) : mFirst(inFirst)
{
    std::size_t length = std::min<std::size_t>(inPath.size(), 255);
    // A path ends at its first zero, as a C string would.
    if (const void* zero = std::memchr(inPath.data(), 0, length))
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - inPath.data());
    std::memcpy(mPath, inPath.data(), length);
    mPathLength = static_cast<std::int64_t>(length);
}

std::string WriteAudioSampleArchive(const AudioSample& inSample, unsigned int inFlags)
{
    std::string bytes;
    bytes.reserve(300);
    StringOutBuffer buffer(bytes);
    {
        portable_binary_oarchive archive(buffer, inFlags);
        archive << inSample;
    }
    return bytes;
}

AudioSampleReadResult ReadAudioSampleArchive(std::string_view inBytes, unsigned int inFlags)
{
    AudioSampleReadResult result;
    // No archive with a header begins with 0 (its first byte is the size of
    // the signature's length): such bytes stand for "no sample".
    if (inBytes.empty() || ((inFlags & no_header) == 0 && inBytes.front() == 0))
        return result;
    if (inBytes.substr(0, kLegacyHeader.size()) == kLegacyHeader)
        return ReadLegacy(inBytes);
    try
    {
        ViewInBuffer buffer(inBytes);
        portable_binary_iarchive archive(buffer, inFlags);
        archive >> result.mSample;
    }
    catch (const boost::archive::archive_exception& error)
    {
        result.mFailure = AudioSampleReadResult::Failure::kArchive;
        result.mMessage = error.what();
    }
    catch (const std::exception& error)
    {
        result.mFailure = AudioSampleReadResult::Failure::kStandard;
        result.mMessage = error.what();
    }
    catch (...)
    {
        result.mFailure = AudioSampleReadResult::Failure::kOther;
    }
    if (const char* fault = PathFault(result.mSample))
    {
        // A record that would make a reader of its path run past the path is
        // refused as a whole.
        result.mSample = AudioSample();
        result.mFailure = AudioSampleReadResult::Failure::kStandard;
        result.mMessage = fault;
    }
    else if (result.mFailure == AudioSampleReadResult::Failure::kNone)
    {
        std::memset(result.mSample.mPath + result.mSample.mPathLength, 0,
                    sizeof(result.mSample.mPath) - static_cast<std::size_t>(result.mSample.mPathLength));
    }
    return result;
}

} // namespace Vorlake::WrapperLib
