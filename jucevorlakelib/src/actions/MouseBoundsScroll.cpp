#include "actions/MouseBoundsScroll.h"

#include "widgets/display/TimeRuler.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using Envelopes::DraggablePoint;
using Envelopes::IMouseBoundsScrollComp;

namespace
{
SmartComponent* FindComponent(SShared& ioShared, const std::string& inName)
{
    const auto found = ioShared.mComponents.find(inName);
    return found == ioShared.mComponents.end() ? nullptr : found->second;
}
} // namespace

std::unique_ptr<MouseBoundsScroll> MouseBoundsScroll::Create(const XmlNode& inNode, const std::string& inTitle,
                                                             SShared& ioShared)
{
    const std::string draggedName = XMLUtils::GetRequiredAttribute(ioShared, "dragged-comp", &inNode, nullptr);
    SmartComponent* dragged = FindComponent(ioShared, draggedName);
    if (dragged == nullptr)
        KYV_THROW("Dragged Comp ", draggedName, " not found for MouseBoundsScroll ", inTitle);
    if (dynamic_cast<IMouseBoundsScrollComp*>(dragged) == nullptr)
        KYV_THROW("Dragged Comp ", draggedName, " is not a IMouseDragAutoComp ");
    const std::string rulerName = XMLUtils::GetRequiredAttribute(ioShared, "time-ruler", &inNode, nullptr);
    SmartComponent* rulerComponent = FindComponent(ioShared, rulerName);
    if (rulerComponent == nullptr)
        KYV_THROW("TimeRuler ", rulerName, " not found for MouseBoundsScroll ", inTitle);
    auto* ruler = dynamic_cast<TimeRuler*>(rulerComponent);
    if (ruler == nullptr)
        KYV_THROW("TimerRuler ", rulerName, " is not a TimeRuler ");
    return std::make_unique<MouseBoundsScroll>(inTitle, ruler, dragged);
}

MouseBoundsScroll::MouseBoundsScroll(const std::string& inTitle, TimeRuler* inRuler, SmartComponent* inDragged)
    : ISmartComponentListener(inTitle), mTimeRuler(inRuler), mDraggedComp(inDragged)
{
    if (inDragged == nullptr)
        KYV_THROW("Dragged Comp  is NULL ");
    if (inRuler == nullptr)
        KYV_THROW("TimeRuler is NULL ", inTitle);
    mScrollComp = dynamic_cast<IMouseBoundsScrollComp*>(inDragged);
    if (mScrollComp == nullptr)
        KYV_THROW("Dragged Comp ", inDragged->getName().toStdString(), " is not a IMouseDragAutoComp ");
    mDraggedComp->AddListener(this);
}

MouseBoundsScroll::~MouseBoundsScroll()
{
    stopTimer();
    if (mDraggedComp != nullptr)
        mDraggedComp->RemoveListener(this);
}

int MouseBoundsScroll::ComputeDelta() const
{
    const auto* point =
        dynamic_cast<const DraggablePoint*>(mScrollComp->GetPointComponent(mScrollComp->GetLastDragIndex()));
    const int half = point != nullptr ? static_cast<int>(static_cast<float>(point->getWidth()) * 0.5f) : 0;
    const int rx = mTimeRuler->getX();
    const int x = mScrollComp->GetLastDragX() + rx;
    const int visible = mTimeRuler->GetReferenceWidth();
    const int width = mTimeRuler->getWidth();
    int want = 0;
    if (x < half)
        want = half - x;
    else if (x > visible - half)
        want = (visible - half) - x;
    // The ruler's left edge never comes right of the window's, its right edge
    // never left of the window's.
    if (want > -rx)
        return -rx;
    if (visible - want - rx > width)
        return visible - width - rx;
    return want;
}

void MouseBoundsScroll::Step()
{
    if (mScrollComp == nullptr || mTimeRuler == nullptr)
        return;
    mInStep = true;
    if (mScrollDelta != 0 && mScrollComp->GetLastDragIndex() != -1 && mScrollComp->GetLastDragEvent() != nullptr)
        if (auto* point =
                dynamic_cast<DraggablePoint*>(mScrollComp->GetPointComponent(mScrollComp->GetLastDragIndex())))
        {
            point->mMouseDownCentre.x -= mScrollDelta;
            const juce::MouseEvent replay = *mScrollComp->GetLastDragEvent();
            point->mouseDrag(replay);
        }
    const int delta = ComputeDelta();
    mScrollDelta = delta;
    if (delta != 0)
        mTimeRuler->Scroll(delta);
    mInStep = false;
}

void MouseBoundsScroll::OnMouseDrag(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    if (mScrollComp == nullptr || mTimeRuler == nullptr)
        return;
    if (!mInStep)
        Step();
    if (!isTimerRunning())
    {
        mScrollDelta = ComputeDelta();
        startTimer(kIntervalMs);
    }
}

void MouseBoundsScroll::OnMouseUp(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    stopTimer();
}

void MouseBoundsScroll::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent != mDraggedComp)
        return;
    mScrollComp = nullptr;
    mDraggedComp = nullptr;
}

} // namespace Vorlake::JuceVorlakeLib
