// The editor window interface and the host frame around it.
#pragma once

#include "platform/vst3/funknown.h"

namespace Steinberg
{

// right and bottom lie just outside the area: ViewRect(10, 20, 410, 320) is 400 wide and 300 high.
// Nothing orders the edges, so swapped ones give a negative size.
struct ViewRect
{
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;
    ViewRect() = default;
    ViewRect(int32 l, int32 t, int32 r, int32 b) : left(l), top(t), right(r), bottom(b) {}
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

// Platform window types.
constexpr FIDString kPlatformTypeHWND = "HWND";
constexpr FIDString kPlatformTypeHIView = "HIView";
constexpr FIDString kPlatformTypeNSView = "NSView";
constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Declared ahead because the view and its frame refer to each other: setFrame takes a frame, and
// resizeView takes a view.
class IPlugFrame;

class IPlugView : public FUnknown
{
public:
    virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;
    // type says how to read the untyped parent, for instance as a window handle for
    // kPlatformTypeHWND, so a wrong pair would be cast to the wrong thing. removed ends what this
    // call starts.
    virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;
    virtual tresult PLUGIN_API removed() = 0;
    virtual tresult PLUGIN_API onWheel(float distance) = 0;
    virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;
    virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;
    virtual tresult PLUGIN_API onFocus(TBool state) = 0;
    virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult PLUGIN_API canResize() = 0;
    // The rectangle is both question and answer: the view may change it to the nearest size it
    // accepts.
    virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;
    static constexpr FUID iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};

protected:
    ~IPlugView() = default;
};

class IPlugFrame : public FUnknown
{
public:
    // The request runs from the plug-in to the host. The host resizes its window and then reports
    // the size to the view through onSize.
    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
    static constexpr FUID iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};

protected:
    ~IPlugFrame() = default;
};

class IPlugViewContentScaleSupport : public FUnknown
{
public:
    using ScaleFactor = float;
    // A factor of 1.5 asks for content drawn at 150 percent. It is a separate interface, so a host
    // has to query the view for it.
    virtual tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) = 0;
    static constexpr FUID iid{0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F};

protected:
    ~IPlugViewContentScaleSupport() = default;
};

} // namespace Steinberg
