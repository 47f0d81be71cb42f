/*
 * Implements a byte stream over a vector with one cursor shared by reading, writing and seeking.
 * The cursor is never negative but may lie beyond the end of the data, and each operation copes
 * with that: read finds nothing there, and write first extends the vector. Failures come back as
 * result codes, with allocation exceptions caught here.
 */
#include "platform/vst3/memorystream.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Steinberg
{

MemoryStream::MemoryStream(const void* data, TSize size)
{
    if (data && size > 0)
        bytes.assign(static_cast<const char8*>(data), static_cast<const char8*>(data) + size);
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    // With 10 bytes and the cursor at 8, a request for 5 yields 2. With the cursor at 12 the
    // difference is -2, which is raised to 0.
    const int64 available = std::max<int64>(0, int64(bytes.size()) - cursor);
    const int32 count = int32(std::min<int64>(available, numBytes));
    if (count > 0)
    {
        std::memcpy(buffer, bytes.data() + cursor, size_t(count));
        cursor += count;
    }
    if (numBytesRead)
        *numBytesRead = count;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    if (numBytes == 0)
        return kResultOk;
    // Tested by subtraction because cursor + numBytes could itself overflow, which is undefined
    // for signed integers.
    if (cursor > std::numeric_limits<int64>::max() - numBytes)
        return kInvalidArgument;
    const int64 end = cursor + numBytes;
    // A failed resize leaves the vector as it was, and the cursor moves only after the copy, so a
    // kOutOfMemory return leaves the stream unchanged.
    try
    {
        if (end > int64(bytes.size()))
            bytes.resize(size_t(end), 0);
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    catch (const std::length_error&)
    {
        return kOutOfMemory;
    }
    std::memcpy(bytes.data() + cursor, buffer, size_t(numBytes));
    cursor = end;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    switch (mode)
    {
        case kIBSeekSet:
            base = 0;
            break;
        case kIBSeekCur:
            base = cursor;
            break;
        case kIBSeekEnd:
            base = int64(bytes.size());
            break;
        default:
            return kInvalidArgument;
    }
    // Only a positive pos can overflow, as base is never negative. With 10 bytes, seeking -4 from
    // the end gives 6, while -11 gives -1 and is refused.
    if ((pos > 0 && base > std::numeric_limits<int64>::max() - pos) || base + pos < 0)
        return kInvalidArgument;
    cursor = base + pos;
    if (result)
        *result = cursor;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = cursor;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::getStreamSize(int64& size)
{
    size = int64(bytes.size());
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::setStreamSize(int64 size)
{
    if (size < 0)
        return kInvalidArgument;
    try
    {
        // The cursor is left alone, so after shrinking it may lie past the new end.
        bytes.resize(size_t(size), 0);
    }
    catch (const std::exception&)
    {
        return kOutOfMemory;
    }
    return kResultOk;
}

} // namespace Steinberg
