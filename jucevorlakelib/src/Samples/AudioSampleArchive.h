// The byte form of the audio-sample record without any logging, so that the
// reader can be exercised alone (tests, fuzzing). ISamplesManager's helpers
// are these plus their log lines.
#pragma once

#include "Samples/ISamplesManager.h"

#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

struct AudioSampleReadResult
{
    enum class Failure
    {
        kNone,
        // The archive refused the bytes (its own or the serialization library's exception).
        kArchive,
        // Any other standard exception, or bytes of the earlier form that are no record.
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
    // The stored path length did not fit the path (outside 0..255, or past the
    // path's first zero): it was cut to the path, and this is what was stored.
    bool mLengthCut = false;
    std::int64_t mStoredLength = 0;
};

// One archive holding the record, written with the given archive flags.
std::string WriteAudioSampleArchive(const ISamplesManager::AudioSample& inSample, unsigned int inFlags = 0);
// The record read back from its bytes (flags as for the writer). Never throws.
AudioSampleReadResult ReadAudioSampleArchive(std::string_view inBytes, unsigned int inFlags = 0);

} // namespace Vorlake::JuceVorlakeLib
