// libFuzzer target of the audio-sample record reader (the portable binary
// archive under it): any input gives a record whose path a C-string reader can
// use safely, and a record read without a fault writes and reads back the same.
#include "Samples/AudioSampleArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
void CheckPath(const ISamplesManager::AudioSample& inSample)
{
    const FixedString256& path = inSample.mPath;
    if (path.mLength < 0 || path.mLength > 255 || path.mText[255] != 0)
        std::abort();
    if (static_cast<std::size_t>(path.mLength) > std::strlen(path.mText))
        std::abort();
}

bool Same(const ISamplesManager::AudioSample& inA, const ISamplesManager::AudioSample& inB)
{
    return std::memcmp(inA.mPath.mText, inB.mPath.mText, sizeof(inA.mPath.mText)) == 0 &&
           inA.mPath.mLength == inB.mPath.mLength && inA.mKind == inB.mKind && inA.mFolderIndex == inB.mFolderIndex;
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
