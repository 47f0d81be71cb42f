#include "GUI/AAXJucedBaseView.h"

#include "VST3/BaseController.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "basictools/Log.h"

#include <utility>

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
    // A press still open is let go without its mouse-up: the shell may have
    // freed its sink before it releases the view, and a call into it from
    // here would then run on freed memory.
    if (mPressedComponent != nullptr)
        mPressedComponent->removeComponentListener(this);
    mPressedParam.reset();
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

void AAXJucedBaseView::NotifyParameterGesture(const juce::MouseEvent& inEvent, Vorlake::IAAXHost::Gesture inGesture)
{
    switch (inGesture)
    {
        case Vorlake::IAAXHost::kMouseDown:
            // The component the press went to: when the control deleted it in
            // its own mouseDown, the toolkit names the nearest parent left as
            // the event's component, whose control was never pressed and
            // would get no release.
            BeginPress(inEvent.source.getComponentUnderMouse(),
                       juce::Desktop::getInstance().getMouseButtonClickCounter());
            break;
        case Vorlake::IAAXHost::kMouseUp:
            EndPress();
            break;
        case Vorlake::IAAXHost::kMouseDrag:
            if (mPressedParam)
                NotifyGesture(*mPressedParam, Vorlake::IAAXHost::kMouseDrag);
            break;
    }
}

void AAXJucedBaseView::HostEditOpening()
{
    // Edits opened off the message thread come from no press of the editor.
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumDraggingMouseSources(); ++i)
        if (const juce::MouseInputSource* source = desktop.getDraggingMouseSource(i))
            if (juce::Component* pressed = source->getComponentUnderMouse();
                pressed != nullptr && mListenedRoot != nullptr &&
                (pressed == mListenedRoot.getComponent() || mListenedRoot->isParentOf(pressed)))
            {
                BeginPress(pressed, desktop.getMouseButtonClickCounter());
                return;
            }
}

void AAXJucedBaseView::BeginPress(juce::Component* inPressed, int inPressNumber)
{
    if (inPressNumber == mHandledPress)
        return;
    mHandledPress = inPressNumber;
    // A press whose release this view never heard (its component taken out
    // of the root while held) is closed first: two mouse-downs with one
    // mouse-up would leave the host's parameter pressed.
    EndPress();
    const std::optional<std::uint32_t> id = GestureParamOf(inPressed);
    if (!id)
        return;
    mPressedParam = id;
    mPressedComponent = inPressed;
    inPressed->addComponentListener(this);
    NotifyGesture(*id, Vorlake::IAAXHost::kMouseDown);
}

void AAXJucedBaseView::EndPress()
{
    if (mPressedComponent != nullptr)
        mPressedComponent->removeComponentListener(this);
    mPressedComponent = nullptr;
    if (const std::optional<std::uint32_t> id = std::exchange(mPressedParam, std::nullopt))
        NotifyGesture(*id, Vorlake::IAAXHost::kMouseUp);
}

void AAXJucedBaseView::componentBeingDeleted(juce::Component& inComponent)
{
    if (&inComponent == mPressedComponent.getComponent())
        EndPress();
}

std::optional<std::uint32_t> AAXJucedBaseView::GestureParamOf(juce::Component* inComponent) const
{
    // Every view the host has not released yet listens to the controller's
    // root: only its live editor speaks, or a second view alive on the same
    // root would report each gesture twice.
    if (GetAAXHost() == nullptr || GetController() == nullptr || GetController()->GetPlugView() != this)
        return std::nullopt;
    // The deepest component under the mouse may be a part of a control (its
    // label, thumb or icon), which is no IViewControlled itself: taken as it
    // is, a click on those parts would give the host no gesture at all. The
    // control is the first IViewControlled at or above it, within the root.
    const JuceVorlakeLib::DeclarativeUI::IViewControlled* control = nullptr;
    for (juce::Component* c = inComponent; c != nullptr && control == nullptr; c = c->getParentComponent())
    {
        if (mListenedRoot == nullptr || (c != mListenedRoot.getComponent() && !mListenedRoot->isParentOf(c)))
            return std::nullopt;
        control = dynamic_cast<const JuceVorlakeLib::DeclarativeUI::IViewControlled*>(c);
    }
    // A control bound to no parameter has no id to give (asking for one
    // writes an error line per mouse event).
    if (control == nullptr || !control->HasController())
        return std::nullopt;
    const int id = control->GetParamIdFromIdx(std::size_t{0});
    // Only ids the host was given: an internal or another slot's id names no
    // parameter of the AAX host's, and a mouse event for a parameter it never
    // heard of is one that hosts refuse, assert on or record as garbage.
    if (id < 0 || !BaseController::IsHostParamId(static_cast<std::uint32_t>(id)))
        return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

} // namespace Vorlake::WrapperLib
