/*
 * Reports changes of the visible area to registered listeners and holds the scroll bars at a
 * chosen part of their edge. The setters, a resize, a changed area and a bar moved by the toolkit
 * all end in PlaceBars, which applies the stored placements. Listeners are kept as plain pointers,
 * so they must unregister before they are destroyed.
 */
#include "widgets/zoomable/VorlakeViewport.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
VorlakeViewport::VorlakeViewport(const juce::String& inName) : juce::Viewport(inName)
{
    getVerticalScrollBar().addComponentListener(&mBarWatcher);
    getHorizontalScrollBar().addComponentListener(&mBarWatcher);
}

VorlakeViewport::~VorlakeViewport()
{
    // The watcher is a member and dies before the base class's bars, which would otherwise keep a
    // dangling pointer to it.
    getVerticalScrollBar().removeComponentListener(&mBarWatcher);
    getHorizontalScrollBar().removeComponentListener(&mBarWatcher);
}

void VorlakeViewport::AddViewportListener(IListener* inListener)
{
    if (inListener != nullptr && std::find(mListeners.begin(), mListeners.end(), inListener) == mListeners.end())
        mListeners.push_back(inListener);
}

void VorlakeViewport::RemoveViewportListener(IListener* inListener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), inListener), mListeners.end());
}

void VorlakeViewport::SetVerticalBarPlacement(std::optional<BarPlacement> inPlacement)
{
    mVerticalPlacement = inPlacement;
    // An empty placement moves nothing here: the bar keeps its bounds until the toolkit lays it
    // out again.
    PlaceBars();
}

void VorlakeViewport::SetHorizontalBarPlacement(std::optional<BarPlacement> inPlacement)
{
    mHorizontalPlacement = inPlacement;
    PlaceBars();
}

void VorlakeViewport::visibleAreaChanged(const juce::Rectangle<int>& inNewArea)
{
    PlaceBars();
    // A listener may remove itself while it is told.
    const std::vector<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->OnViewportAreaChanged(inNewArea);
}

void VorlakeViewport::resized()
{
    // The base lays the bars out along the full edge, so the placement has to follow it.
    juce::Viewport::resized();
    PlaceBars();
}

void VorlakeViewport::PlaceBars()
{
    // Placing a bar moves it, which comes back here.
    if (mPlacing)
        return;
    const juce::ScopedValueSetter<bool> placing(mPlacing, true);
    if (mVerticalPlacement)
    {
        juce::ScrollBar& bar = getVerticalScrollBar();
        // Only the position along the edge changes. A start of 40 and length of 260 cover y 40 to
        // 300; a negative length becomes 0.
        bar.setBounds(bar.getX(), mVerticalPlacement->mStart, bar.getWidth(), std::max(0, mVerticalPlacement->mLength));
    }
    if (mHorizontalPlacement)
    {
        juce::ScrollBar& bar = getHorizontalScrollBar();
        bar.setBounds(mHorizontalPlacement->mStart, bar.getY(), std::max(0, mHorizontalPlacement->mLength),
                      bar.getHeight());
    }
}
} // namespace Vorlake::JuceVorlakeLib
