#include "VorlakeProcessor/ContentLoaderAudioSample.h"

#include "VorlakeProcessor/AudioSampleArchive.h"
#include "basictools/Log.h"

#include <atomic>

namespace Vorlake::WrapperLib
{

std::string ISamplesManager::SerializeAudioSample(const AudioSample& inSample)
{
    return WriteAudioSampleArchive(inSample);
}

ISamplesManager::AudioSample ISamplesManager::DeserializeAudioSample(std::string_view inBytes)
{
    AudioSampleReadResult result = ReadAudioSampleArchive(inBytes);
    using Failure = AudioSampleReadResult::Failure;
    switch (result.mFailure)
    {
        case Failure::kNone:
            break;
        case Failure::kArchive:
            CLog::Write("parameters", kLogError,
                        "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", result.mMessage);
            break;
        case Failure::kStandard:
            CLog::Write("parameters", kLogError,
                        "[AudioSample]: Unable to deserialize audio sample data with error : ", result.mMessage);
            break;
        case Failure::kOther:
            CLog::Write("parameters", kLogError, "[AudioSample]: Unable to deserialize audio sample data");
            break;
    }
    static std::atomic<bool> sLegacyLogged{false};
    if (result.mLegacy && result.mFailure == Failure::kNone && !sLegacyLogged.exchange(true))
        CLog::Write("parameters", kLogInfo,
                    "[AudioSample]: read a sample record of the earlier \"KYVSMP\" form; it is written anew as an "
                    "archive when saved");
    return result.mSample;
}

} // namespace Vorlake::WrapperLib
