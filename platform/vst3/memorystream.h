// A growable in-memory IBStream.
#pragma once

#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ibstream.h"

namespace Steinberg
{

class MemoryStream : public FObject, public IBStream, public ISizeableStream
{
public:
    MemoryStream() = default;
    // A stream holding a copy of the given bytes, positioned at the start.
    MemoryStream(const void* data, TSize size);
    ~MemoryStream() override = default;

    // Reads up to numBytes from the position; reading at or past the end reads 0
    // bytes and succeeds. Negative counts are refused.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    // Writes at the position, growing the stream (a gap after a seek past the end
    // is filled with zeros).
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    // Seek before the start is refused; seeking past the end is allowed.
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override;
    tresult PLUGIN_API tell(int64* pos) override;
    tresult PLUGIN_API getStreamSize(int64& size) override;
    tresult PLUGIN_API setStreamSize(int64 size) override;

    const char8* getData() const { return bytes.data(); }
    TSize getSize() const { return TSize(bytes.size()); }
    const std::vector<char8>& getBytes() const { return bytes; }
    void clear()
    {
        bytes.clear();
        cursor = 0;
    }

    DEFINE_INTERFACES
    DEF_INTERFACE(IBStream)
    DEF_INTERFACE(ISizeableStream)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::vector<char8> bytes;
    int64 cursor = 0;
};

} // namespace Steinberg
