#include "Samples/AudioSampleArchive.h"

#include "portablearchive/portable_binary_iarchive.hpp"
#include "portablearchive/portable_binary_oarchive.hpp"

#include <boost/serialization/binary_object.hpp>
#include <boost/serialization/tracking.hpp>

#include <algorithm>
#include <cstring>
#include <streambuf>

// Records are values: never tracked, so the archive holds no object ids.
BOOST_CLASS_TRACKING(Vorlake::JuceVorlakeLib::ISamplesManager::AudioSample, boost::serialization::track_never)

namespace Vorlake::JuceVorlakeLib
{

template <class Archive>
void ISamplesManager::AudioSample::serialize(Archive& ioArchive, const unsigned int /*inVersion*/)
{
    // Raw bytes, no count: a read that ends early keeps the bytes it got.
    auto text = boost::serialization::make_binary_object(mPath.mText, sizeof(mPath.mText));
    ioArchive& text;
    ioArchive& mPath.mLength;
    ioArchive& mKind;
    ioArchive& mFolderIndex;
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
// (8 bytes), the path bytes, then the kind and the folder index (4 bytes
// each), little-endian. Read as a failed archive, every sample of a preset
// or project saved by those builds would be lost at its load.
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
    result.mSample.mFolderIndex = ReadLittleEndian<std::int32_t>(inBytes, end + 4);
    return result;
}

// Stream buffers straight over the record's bytes: a string stream would cost
// more than the record itself (its construction alone). A write that finds no
// memory is a failed write, as in a string stream: the archive then raises its
// output-stream error.
class StringOutBuffer : public std::streambuf
{
public:
    explicit StringOutBuffer(std::string& ioText) : mText(ioText) {}

protected:
    std::streamsize xsputn(const char* inData, std::streamsize inCount) override
    {
        try
        {
            mText.append(inData, static_cast<std::size_t>(inCount));
        }
        catch (const std::exception&)
        {
            return 0;
        }
        return inCount;
    }
    int_type overflow(int_type inChar) override
    {
        if (traits_type::eq_int_type(inChar, traits_type::eof()))
            return traits_type::not_eof(inChar);
        try
        {
            mText.push_back(traits_type::to_char_type(inChar));
        }
        catch (const std::exception&)
        {
            return traits_type::eof();
        }
        return inChar;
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

// A stored length is trusted by every reader that builds a string from the
// path and its length: it is cut to the path (255 at most, and not past the
// first zero), and the last byte is always a zero.
void CutLengthToPath(AudioSampleReadResult& ioResult)
{
    FixedString256& path = ioResult.mSample.mPath;
    path.mText[sizeof(path.mText) - 1] = '\0';
    const auto text = static_cast<std::int64_t>(std::strlen(path.mText));
    const std::int64_t length = std::clamp<std::int64_t>(path.mLength, 0, text);
    if (length != path.mLength)
    {
        ioResult.mLengthCut = true;
        ioResult.mStoredLength = path.mLength;
        path.mLength = length;
    }
}

} // namespace

FixedString256& FixedString256::operator=(std::string_view inText)
{
    std::memset(mText, 0, sizeof(mText));
    std::size_t length = std::min<std::size_t>(inText.size(), sizeof(mText) - 1);
    if (const void* zero = std::memchr(inText.data(), 0, length))
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - inText.data());
    std::memcpy(mText, inText.data(), length);
    mLength = static_cast<std::int64_t>(length);
    return *this;
}

AudioSample::AudioSample(std::string_view inPath, std::int32_t inKind) : mKind(inKind)
{
    mPath = inPath;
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
    CutLengthToPath(result);
    return result;
}

} // namespace Vorlake::JuceVorlakeLib
