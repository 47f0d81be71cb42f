// The byte form of the audio-sample record without any logging, so that the
// reader can be exercised alone (tests, fuzzing). ISamplesManager's helpers
// are these plus their log lines.
#pragma once

#include "VorlakeProcessor/ContentLoaderAudioSample.h"

#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

struct AudioSampleReadResult
{
    enum class Failure
    {
        kNone,
        // The archive refused the bytes (its own or the serialization library's exception).
        kArchive,
        // Any other standard exception, or a record whose path cannot be used.
        kStandard,
        // Anything else that was thrown.
        kOther
    };

    ISamplesManager::AudioSample mSample;
    Failure mFailure = Failure::kNone;
    // The exception's text for a failure.
    std::string mMessage;
    // The bytes were a record of the earlier "KYVSMP" form.
    bool mLegacy = false;
};

// One archive holding the record, written with the given archive flags.
std::string WriteAudioSampleArchive(const ISamplesManager::AudioSample& inSample, unsigned int inFlags = 0);
// The record read back from its bytes (flags as for the writer). Never throws.
AudioSampleReadResult ReadAudioSampleArchive(std::string_view inBytes, unsigned int inFlags = 0);

} // namespace Vorlake::WrapperLib
