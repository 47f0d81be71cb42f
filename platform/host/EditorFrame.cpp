#include "platform/host/EditorFrame.h"

#include <X11/Xlib.h>

namespace kyvhost
{

using namespace Steinberg;

tresult PLUGIN_API EditorFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr || newSize->getWidth() <= 0 || newSize->getHeight() <= 0)
        return kInvalidArgument;
    if (mDisplay != nullptr)
    {
        XResizeWindow(mDisplay, mWindow, unsigned(newSize->getWidth()), unsigned(newSize->getHeight()));
        XSync(mDisplay, False);
    }
    return view->onSize(newSize);
}

tresult PLUGIN_API EditorFrame::queryInterface(const TUID iid, void** obj)
{
    if (obj && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    {
        mLoop.addRef();
        *obj = static_cast<Linux::IRunLoop*>(&mLoop);
        return kResultOk;
    }
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    return FObject::queryInterface(iid, obj);
}

} // namespace kyvhost
