#include "GUI/AAXJucedBaseView.h"

#include "VST3/BaseController.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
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

AAXJucedBaseView::~AAXJucedBaseView()
{
    // The controller keeps the root for the next view: a listener left on it
    // would be called once this view is gone.
    ListenToRoot(nullptr);
}

// The AAX shell is a module of its own that loads this one at run time: a type
// cast of the view there needs this class and its type information, which
// modules loaded apart do not share, so the cast can answer null; then no
// gesture would ever reach the host and nothing would say so. The sink is handed out through the interface query, which crosses the
// module boundary by interface id.
Steinberg::tresult PLUGIN_API AAXJucedBaseView::queryInterface(const Steinberg::TUID inIid, void** outObject)
{
    QUERY_INTERFACE(inIid, outObject, Steinberg::IAAXHostNotifier::iid, Steinberg::IAAXHostNotifier)
    return JucedBaseView::queryInterface(inIid, outObject);
}

void AAXJucedBaseView::ListenToRoot(JucedViewComp* inRoot)
{
    if (mListenedRoot != nullptr)
        mListenedRoot->removeMouseListener(this);
    mListenedRoot = inRoot;
    if (inRoot != nullptr)
        inRoot->addMouseListener(this, true);
}

void AAXJucedBaseView::mouseDown(const juce::MouseEvent& inEvent)
{
    // The view's component handling is for clicks on the view itself: a
    // control's click heard as the root's listener is the control's alone.
    if (inEvent.eventComponent == this)
        JucedBaseView::mouseDown(inEvent);
    NotifyParameterGesture(inEvent, Vorlake::IAAXHost::kMouseDown);
}

void AAXJucedBaseView::mouseUp(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        JucedBaseView::mouseUp(inEvent);
    NotifyParameterGesture(inEvent, Vorlake::IAAXHost::kMouseUp);
}

void AAXJucedBaseView::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        JucedBaseView::mouseDrag(inEvent);
    NotifyParameterGesture(inEvent, Vorlake::IAAXHost::kMouseDrag);
}

void AAXJucedBaseView::NotifyParameterGesture(const juce::MouseEvent& inEvent,
                                              Vorlake::IAAXHost::Gesture inGesture) const
{
    if (GetAAXHost() == nullptr)
        return;
    const auto* control = dynamic_cast<const JuceVorlakeLib::DeclarativeUI::IViewControlled*>(inEvent.eventComponent);
    // A control bound to no parameter has no id to give (asking for one
    // writes an error line per mouse event).
    if (control == nullptr || !control->HasController())
        return;
    const int id = control->GetParamIdFromIdx(std::size_t{0});
    // Only ids the host was given: an internal or another slot's id names no
    // parameter of the AAX host's, and a mouse event for a parameter it never
    // heard of is one that hosts refuse, assert on or record as garbage.
    if (id < 0 || !BaseController::IsHostParamId(static_cast<std::uint32_t>(id)))
        return;
    NotifyGesture(static_cast<std::uint32_t>(id), inGesture);
}

} // namespace Vorlake::WrapperLib
