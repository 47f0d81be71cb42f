/*
 * Builds waiting pages from a timer: each tick goes through BuildOne, whose result decides whether
 * the timer goes on.
 */
#include "DeclarativeUI/Builder/IdlePageBuilder.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

IdlePageBuilder::IdlePageBuilder(UIBuilder& ioBuilder, juce::Component& inView) : mBuilder(ioBuilder), mView(&inView)
{
    // The view can be deleted first; the safe pointer then reads null.
    mReady = [this] {
        return mView != nullptr && mView->isShowing() && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    };
    if (mBuilder.GetDeferredPageCount() > 0)
        startTimer(kFirstDelayMs);
}

IdlePageBuilder::~IdlePageBuilder()
{
    stopTimer();
}

bool IdlePageBuilder::BuildOne()
{
    if (mBuilder.GetDeferredPageCount() == 0 || mView == nullptr)
        return false;
    // True although nothing was built: the page still waits, so the timer must keep asking.
    if (mReady && !mReady())
        return true;
    mBuilder.BuildNextDeferredPage();
    return mBuilder.GetDeferredPageCount() > 0;
}

void IdlePageBuilder::timerCallback()
{
    if (!BuildOne())
        stopTimer();
    else if (getTimerInterval() != kNextDelayMs)
        startTimer(kNextDelayMs);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
