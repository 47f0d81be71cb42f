// The audio streams the engine host publishes for display: a stream
// parameter's data block holds an address, and only an address published
// here is ever followed. An address nobody published (a stale or a forged
// block) leaves the widget unbound.
#pragma once

#include <cstddef>

namespace Vorlake::JuceVorlakeLib
{
class IStreamSource
{
public:
    virtual ~IStreamSource() = default;
    virtual float GetSampleRate() const = 0;
    // Copies up to inMaximum samples; returns how many. Never waits for the
    // audio thread.
    virtual std::size_t Read(float* outSamples, std::size_t inMaximum) = 0;
};

namespace PublishedStreams
{
// The host publishes a stream under the address its stream parameters carry
// and withdraws it before the stream goes.
void Publish(const void* inAddress, IStreamSource* inSource);
void Withdraw(const void* inAddress);
// The published source of that address, or null.
IStreamSource* Find(const void* inAddress);
} // namespace PublishedStreams
} // namespace Vorlake::JuceVorlakeLib
