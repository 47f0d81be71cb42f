// The audio-sample record that an audio-sample object parameter holds (its
// default value, presets, host state and undo keep it), and its byte form: one
// portable binary archive of the record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

struct ISamplesManager
{
    struct AudioSample
    {
        // The empty record: no path, both values -1.
        AudioSample() = default;
        // The path is kept as at most 255 characters, the rest zero.
        AudioSample(std::string_view inPath, std::int32_t inFirst);

        // Written in this order: the 256 path bytes raw, then the three integers.
        template <class Archive>
        void serialize(Archive& ioArchive, const unsigned int /*inVersion*/);

        char mPath[256] = {};
        std::int64_t mPathLength = 0;
        std::int32_t mFirst = -1;
        std::int32_t mSecond = -1;
    };

    // The record as one archive (290 bytes for any path of up to 255 characters
    // with one-byte values).
    static std::string SerializeAudioSample(const AudioSample& inSample);
    // The record back from its bytes; never throws. Empty bytes, or bytes that
    // begin with a zero, give the empty record silently. Bytes that are no
    // record are logged ("[AudioSample]: Unable to deserialize audio sample
    // data...") and give what was read before the fault, or the empty record
    // when the path itself is unusable. Records of the earlier "KYVSMP" form
    // are still read.
    static AudioSample DeserializeAudioSample(std::string_view inBytes);
};

} // namespace Vorlake::WrapperLib
