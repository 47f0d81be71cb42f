// The editor's hidden pages, built one at a time while the user leaves the
// editor alone: a page is built when first shown, which makes the first visit
// of each page a frame or three late. Once the editor has been open a moment,
// this builds the pages still waiting, one per tick, so that a later visit
// only switches. It waits while a mouse button is held (a drag in progress)
// and while the view is not on screen, and stops when no page waits.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class UIBuilder;

class IdlePageBuilder final : private juce::Timer
{
public:
    // The first page waits this long after the start (the editor's first
    // frames and the user's first look), the next ones this long each.
    static constexpr int kFirstDelayMs = 600;
    static constexpr int kNextDelayMs = 30;

    IdlePageBuilder(UIBuilder& ioBuilder, juce::Component& inView);
    ~IdlePageBuilder() override;

    // Whether a page may be built now: by default while the view is on
    // screen and no mouse button is held (tests replace it).
    void SetReadyQuery(std::function<bool()> inReady) { mReady = std::move(inReady); }
    // One tick's work, as the timer does it: false once no page waits.
    bool BuildOne();
    bool IsRunning() const { return isTimerRunning(); }

private:
    void timerCallback() override;

    UIBuilder& mBuilder;
    juce::Component::SafePointer<juce::Component> mView;
    std::function<bool()> mReady;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
