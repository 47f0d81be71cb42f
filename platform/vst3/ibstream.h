// Byte streams that hosts hand to plug-ins for state and program data.
#pragma once

#include "platform/vst3/funknown.h"

namespace Steinberg
{

class IBStream : public FUnknown
{
public:
    enum IStreamSeekMode
    {
        kIBSeekSet = 0,
        kIBSeekCur,
        kIBSeekEnd
    };

    // The result code and the byte count are separate answers: a caller that needs to notice a
    // short read passes numBytesRead and compares it with numBytes.
    virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
    virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
    // pos is signed because it is an offset from the place mode selects: -8 with kIBSeekEnd means
    // eight bytes before the end.
    virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    virtual tresult PLUGIN_API tell(int64* pos) = 0;
    static constexpr FUID iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};

protected:
    // Protected, so nobody can delete a stream through this interface; it is given up with
    // release.
    ~IBStream() = default;
};

class ISizeableStream : public FUnknown
{
public:
    virtual tresult PLUGIN_API getStreamSize(int64& size) = 0;
    virtual tresult PLUGIN_API setStreamSize(int64 size) = 0;
    static constexpr FUID iid{0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F};

protected:
    ~ISizeableStream() = default;
};

} // namespace Steinberg
