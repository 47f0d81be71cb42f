// The audio-sample record that an audio-sample object parameter holds as its
// default value, and its byte form. Until the samples manager of the sample
// browsers exists this is the description reader's own minimal version of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

struct ISamplesManager
{
    struct AudioSample
    {
        // The path is kept as at most 255 characters, the rest zero.
        AudioSample(std::string_view inPath, std::int32_t inFirst);

        char mPath[256] = {};
        std::int64_t mPathLength = 0;
        std::int32_t mFirst = 0;
        std::int32_t mSecond = -1;
    };

    // The record as bytes: a little-endian header "KYVSMP" with version 1, then
    // the path length (8 bytes), the path bytes, and the two integers (4 bytes each).
    static std::string SerializeAudioSample(const AudioSample& inSample);
    // The record back from its byte form; none when the bytes are not one.
    static std::optional<AudioSample> DeserializeAudioSample(std::string_view inBytes);
};

} // namespace Vorlake::WrapperLib
