// libFuzzer target of the audio-sample record reader (the portable binary
// archive under it): any input gives a record whose path a C-string reader can
// use safely, and a record read without a fault writes and reads back the same.
#include "VorlakeProcessor/AudioSampleArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace Vorlake::WrapperLib;

namespace
{
void CheckPath(const ISamplesManager::AudioSample& inSample)
{
    if (inSample.mPathLength < 0 || inSample.mPathLength > 255)
        std::abort();
    if (std::memchr(inSample.mPath, 0, sizeof(inSample.mPath)) == nullptr)
        std::abort();
}

bool Same(const ISamplesManager::AudioSample& inA, const ISamplesManager::AudioSample& inB)
{
    return std::memcmp(inA.mPath, inB.mPath, sizeof(inA.mPath)) == 0 && inA.mPathLength == inB.mPathLength &&
           inA.mFirst == inB.mFirst && inA.mSecond == inB.mSecond;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view bytes(reinterpret_cast<const char*>(inData), inSize);
    for (const unsigned int flags : {0u, 1u})
    {
        const AudioSampleReadResult read = ReadAudioSampleArchive(bytes, flags);
        CheckPath(read.mSample);
        if (read.mFailure != AudioSampleReadResult::Failure::kNone)
            continue;
        const AudioSampleReadResult again = ReadAudioSampleArchive(WriteAudioSampleArchive(read.mSample));
        if (again.mFailure != AudioSampleReadResult::Failure::kNone || !Same(again.mSample, read.mSample))
            std::abort();
    }
    return 0;
}
