// Not an interface of the plug-in API: our own host asks an editor view for
// it to read the window back only once a frame drawn after its last input is
// on the screen. An editor that draws through OpenGL presents frames on its
// own thread, after anything the host may otherwise already have read.
#pragma once

#include "platform/vst3/funknown.h"

namespace Steinberg
{

class IEditorFrames : public FUnknown
{
public:
    // The frames the editor has begun to draw since it was attached; each one
    // begins after the previous one was presented. kResultFalse while the
    // editor draws in software (its window is then current after the host's
    // events have been handled).
    virtual tresult PLUGIN_API getFramesBegun(uint64* outCount) = 0;
    // Asks for one more frame; kResultFalse while the editor draws in software.
    virtual tresult PLUGIN_API requestFrame() = 0;
    static constexpr FUID iid{0x3B0E7D21, 0x5C4A4F88, 0x9E61A2D4, 0x07F3C915};

protected:
    ~IEditorFrames() = default;
};

} // namespace Steinberg
