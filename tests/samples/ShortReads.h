// The sound-file library's frame reads, while one of these lives, give at
// most a set number of frames in all: a file cut short while it is read.
#pragma once

#include "sndfile_wrapper.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace kyvtest
{

class ShortReads
{
public:
    explicit ShortReads(sf_count_t inFrames)
        : mApi(Vorlake::SndfileWrapper::GetApi()), mOriginal(mApi.sf_readf_float.GetFunction())
    {
        mApi.sf_readf_float.Bind([this, inFrames](SNDFILE* inHandle, float* outBuffer, sf_count_t inAsked) {
            const sf_count_t ask = std::min<sf_count_t>(inAsked, inFrames - mGiven);
            const sf_count_t got = ask > 0 ? mOriginal(inHandle, outBuffer, ask) : 0;
            mGiven += got;
            return got;
        });
    }
    ~ShortReads() { mApi.sf_readf_float.Bind(mOriginal); }
    ShortReads(const ShortReads&) = delete;
    ShortReads& operator=(const ShortReads&) = delete;

private:
    using Function = std::decay_t<decltype(std::declval<Vorlake::SndfileApi&>().sf_readf_float.GetFunction())>;
    Vorlake::SndfileApi& mApi;
    const Function mOriginal;
    sf_count_t mGiven = 0;
};

} // namespace kyvtest
