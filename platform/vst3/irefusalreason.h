// Why the plug-in refused a host call. A VST 3 call answers only a result
// code; a host that asks for this interface can tell its user the reason the
// plug-in's log holds (a state that is damaged, too large, nested too deep).
#pragma once

#include "platform/vst3/funknown.h"

namespace kyv
{

class IRefusalReason : public Steinberg::FUnknown
{
public:
    // Copies the reason of the last call this thread made that the plug-in
    // refused, UTF-8 and zero-terminated, cut to size bytes, and forgets it.
    // kResultFalse (and an empty text) when nothing was refused since.
    virtual Steinberg::tresult PLUGIN_API getLastRefusal(Steinberg::char8* text, Steinberg::int32 size) = 0;
    static constexpr Steinberg::FUID iid{0x4B595652, 0x45465553, 0x9A3C51E2, 0x7D08B14F};

protected:
    ~IRefusalReason() = default;
};

} // namespace kyv
