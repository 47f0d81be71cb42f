// The stream buffers that the engine host hands to display widgets (the
// oscilloscope, spectra, tracers) through stream parameters. A stream
// parameter's data block holds an address; a widget may only use an address
// that the host published here and has not withdrawn, so a stale, forged or
// restored value never gets dereferenced.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorlake
{
// What a display reads of one stream: its rate and its samples.
class IDisplayStream
{
public:
    virtual ~IDisplayStream() = default;
    // Samples per second; 0 or less while the stream has no rate.
    virtual float GetStreamSampleRate() const = 0;
    // Copies up to inMaximum of the oldest samples; returns how many. Takes
    // the stream's own busy flag; never blocks the writer.
    virtual std::size_t ReadStream(float* outDestination, std::size_t inMaximum) = 0;
};

namespace DisplayStreams
{
// The address a stream parameter carries for this stream.
std::uint64_t AddressOf(const IDisplayStream* inStream);
// Host side. A stream is withdrawn before it is destroyed.
void Publish(IDisplayStream* inStream);
void Withdraw(IDisplayStream* inStream);
bool IsPublished(std::uint64_t inAddress);

// Display side: reads the stream at that address when it is published
// (withdrawal waits for a read in progress). False for any other address.
struct ReadResult
{
    std::size_t mCount = 0;
    float mSampleRate = 0.0f;
};
bool Read(std::uint64_t inAddress, float* outDestination, std::size_t inMaximum, ReadResult& outResult);
bool GetSampleRate(std::uint64_t inAddress, float& outSampleRate);
} // namespace DisplayStreams
} // namespace Vorlake
