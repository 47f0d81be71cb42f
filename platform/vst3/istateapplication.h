// Whether the plug-in is still applying a state the host handed it.
// setState answers at once and the plug-in applies the state later, on its
// message thread and its preset loader's thread. A host that renders offline
// right after restoring a project works its run loop until the answer is no:
// otherwise its first blocks (or, on a loaded machine, the whole render) play
// the sound the plug-in had before, or the silence of a load in progress.
#pragma once

#include "platform/vst3/funknown.h"

namespace kyv
{

class IStateApplication : public Steinberg::FUnknown
{
public:
    // kResultTrue while a state handed to setState is not yet applied (or the
    // preset load it started is still running), kResultFalse once it is.
    virtual Steinberg::tresult PLUGIN_API isApplyingState() = 0;
    static constexpr Steinberg::FUID iid{0x4B595653, 0x54415445, 0x8E21C4A7, 0x3B95D60C};

protected:
    ~IStateApplication() = default;
};

} // namespace kyv
