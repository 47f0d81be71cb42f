// Whether the plug-in is still filling its preset catalogue (the database the
// browser lists). An instance starts the pass beside its start-up, or follows
// another instance's pass on the shared file; a host (or a test) that reads
// the catalogue after a start works its run loop until the answer is no,
// instead of guessing a time that a loaded machine outlasts.
#pragma once

#include "platform/vst3/funknown.h"

namespace kyv
{

class IPresetCatalogue : public Steinberg::FUnknown
{
public:
    // kResultTrue while this instance's pass runs (or is not yet taken on the
    // message thread), or another instance's pass it follows has not ended.
    virtual Steinberg::tresult PLUGIN_API isFillingPresetCatalogue() = 0;
    static constexpr Steinberg::FUID iid{0x4B595643, 0x4154414C, 0x9D3E51B2, 0x6C07A4E8};

protected:
    ~IPresetCatalogue() = default;
};

} // namespace kyv
