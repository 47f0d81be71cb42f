/*
 * Stores what the host tells the view about its parent window, size and frame, and calls the
 * subclass hooks once the window pointer has been updated.
 */
#include "platform/vst3/pluginview.h"

namespace Steinberg
{

CPluginView::CPluginView(const ViewRect* r)
{
    if (r)
        rect = *r;
}

CPluginView::~CPluginView() = default;

tresult PLUGIN_API CPluginView::isPlatformTypeSupported(FIDString)
{
    return kNotImplemented;
}

tresult PLUGIN_API CPluginView::attached(void* parent, FIDString)
{
    // Set before the hook runs, so attachedToParent can already use getSystemWindow.
    systemWindow = parent;
    attachedToParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::removed()
{
    // Cleared before the hook, so inside removedFromParent isAttached is false and getSystemWindow
    // returns null. A subclass that needs the window for its cleanup must keep its own copy.
    systemWindow = nullptr;
    removedFromParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::getSize(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    *size = rect;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    // Takes over the host's size as it is, without checking it against any limits.
    rect = *newSize;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::setFrame(IPlugFrame* frame)
{
    plugFrame = frame;
    return kResultTrue;
}

} // namespace Steinberg
