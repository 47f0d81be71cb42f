#include "GUI/AAXJucedBaseView.h"

#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

void AAXHostNotifier::NotifyGesture(std::uint32_t inParameterID, Vorlake::IAAXHost::Gesture inGesture) const
{
    if (mHost == nullptr)
        return;
    CLog::Write("gui", kLogDebug, "AAX gesture ", static_cast<int>(inGesture), " on parameter ", inParameterID);
    mHost->CallAAXHost(static_cast<Steinberg::int32>(inParameterID), inGesture);
}

Steinberg::tresult PLUGIN_API AAXJucedBaseView::queryInterface(const Steinberg::TUID inIid, void** outObject)
{
    QUERY_INTERFACE(inIid, outObject, Steinberg::IAAXHostNotifier::iid, Steinberg::IAAXHostNotifier)
    return JucedBaseView::queryInterface(inIid, outObject);
}

} // namespace Vorlake::WrapperLib
