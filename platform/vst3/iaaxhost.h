// Not interfaces of the plug-in API: what an AAX shell hosting the plug-in and
// the plug-in's editor exchange. The shell hands its IAAXHost to a view that
// answers IAAXHostNotifier; the view then reports mouse gestures on parameter
// controls, which the shell turns into the AAX host's touch, drag and release.
#pragma once

#include "platform/vst3/funknown.h"

namespace Vorlake
{
class IAAXHost
{
public:
    enum Gesture : Steinberg::int32
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseDrag = 2,
    };
    // A gesture on the control of a parameter (its id, which is its index).
    virtual void CallAAXHost(Steinberg::int32 inParameterID, Steinberg::int32 inGesture) = 0;

protected:
    ~IAAXHost() = default;
};
} // namespace Vorlake

namespace Steinberg
{
class IAAXHostNotifier : public FUnknown
{
public:
    // The shell that hosts the view (null: none); not counted, it outlives the view.
    virtual tresult PLUGIN_API setAAXHost(Vorlake::IAAXHost* inHost) = 0;
    static constexpr FUID iid{0x7A1C4E90, 0x2B6D4F35, 0x8E0A91C7, 0x5D3F62B8};

protected:
    ~IAAXHostNotifier() = default;
};
} // namespace Steinberg
