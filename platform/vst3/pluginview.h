// Base of plug-in editor views: keeps the size, the parent window and the host frame.
#pragma once

#include "platform/vst3/fobject.h"
#include "platform/vst3/iplugview.h"

namespace Steinberg
{

// Usable as it stands only for bookkeeping: isPlatformTypeSupported answers kNotImplemented, so a
// subclass has to override it to accept a window type, and use the two hooks to build and remove
// its content.
class CPluginView : public FObject, public IPlugView
{
public:
    explicit CPluginView(const ViewRect* rect = nullptr);
    ~CPluginView() override;

    const ViewRect& getRect() const { return rect; }
    // Changes the stored size only; the host frame is not told.
    void setRect(const ViewRect& r) { rect = r; }
    // Derived from the window pointer, so a view attached with a null parent counts as detached.
    bool isAttached() const { return systemWindow != nullptr; }
    void* getSystemWindow() const { return systemWindow; }
    IPlugFrame* getFrame() const { return plugFrame; }

    virtual void attachedToParent() {}
    virtual void removedFromParent() {}

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    // Wheel, key and focus events are answered with kResultFalse, meaning not handled; a subclass
    // overrides those it wants to use.
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* size) override;
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    tresult PLUGIN_API onFocus(TBool) override { return kResultFalse; }
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override;
    tresult PLUGIN_API canResize() override { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultFalse; }

    // IPlugView is answered here and other interface ids are passed on to FObject, which also does
    // the reference counting.
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugView)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

protected:
    ViewRect rect;
    void* systemWindow = nullptr;
    IPlugFrame* plugFrame = nullptr; // not owned, as hosts expect
};

} // namespace Steinberg
