// A host's stream that only reads forward: no seek, no tell (some hosts hand
// states over in such streams).
#pragma once

#include "platform/vst3/fobject.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace testsupport
{

// Serves a byte string it owns from front to back. Each read copies the next bytes and moves mAt
// on past them; write, seek and tell answer kNotImplemented, so a reader gets the bytes once and
// cannot go back.
class ForwardOnlyStream : public Steinberg::FObject, public Steinberg::IBStream
{
public:
    explicit ForwardOnlyStream(std::string inBytes) : mBytes(std::move(inBytes)) {}
    Steinberg::tresult PLUGIN_API read(void* outBuffer, Steinberg::int32 inCount, Steinberg::int32* outRead) override
    {
        const auto count = static_cast<std::size_t>(std::max<Steinberg::int32>(0, inCount));
        // Limited to what is left, so mAt never passes the end and the subtraction cannot wrap.
        // With 10 bytes and mAt at 8, a request for 4 copies 2; the next copies 0 and still
        // returns kResultOk, so the end shows only in outRead.
        const std::size_t taken = std::min(count, mBytes.size() - mAt);
        std::memcpy(outBuffer, mBytes.data() + mAt, taken);
        mAt += taken;
        if (outRead != nullptr)
            *outRead = static_cast<Steinberg::int32>(taken);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64, Steinberg::int32, Steinberg::int64*) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64*) override { return Steinberg::kNotImplemented; }

    DEFINE_INTERFACES
    DEF_INTERFACE(IBStream)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::string mBytes;
    std::size_t mAt = 0;
};

} // namespace testsupport
