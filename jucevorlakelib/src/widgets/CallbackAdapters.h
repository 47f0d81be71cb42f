// A toolkit timer and a mouse listener that call stored callables, for a
// widget or feature that wants timed or mouse-driven steps without deriving
// a class of its own for each.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Vorlake::JuceVorlakeLib
{

// A juce::Timer whose ticks call mCallback (nothing while it is empty).
class Timer : public juce::Timer
{
public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    // The callable goes first: a tick the toolkit delivers while the timer
    // stops finds nothing to call into the owner being destroyed.
    ~Timer() override
    {
        mCallback = nullptr;
        stopTimer();
    }

    void timerCallback() override
    {
        if (mCallback)
            mCallback();
    }

    std::function<void()> mCallback;
};

// A juce::MouseListener that forwards enter, exit, down, drag and up to the
// matching callable (nothing while it is empty); the other events do nothing.
class MouseListener : public juce::MouseListener
{
public:
    using Callback = std::function<void(const juce::MouseEvent&)>;

    void mouseMove(const juce::MouseEvent& /*inEvent*/) override {}
    void mouseEnter(const juce::MouseEvent& inEvent) override { Call(mOnMouseEnter, inEvent); }
    void mouseExit(const juce::MouseEvent& inEvent) override { Call(mOnMouseExit, inEvent); }
    void mouseDown(const juce::MouseEvent& inEvent) override { Call(mOnMouseDown, inEvent); }
    void mouseDrag(const juce::MouseEvent& inEvent) override { Call(mOnMouseDrag, inEvent); }
    void mouseUp(const juce::MouseEvent& inEvent) override { Call(mOnMouseUp, inEvent); }
    void mouseDoubleClick(const juce::MouseEvent& /*inEvent*/) override {}
    void mouseWheelMove(const juce::MouseEvent& /*inEvent*/, const juce::MouseWheelDetails& /*inWheel*/) override {}
    void mouseMagnify(const juce::MouseEvent& /*inEvent*/, float /*inScale*/) override {}

    Callback mOnMouseEnter;
    Callback mOnMouseExit;
    Callback mOnMouseDown;
    Callback mOnMouseDrag;
    Callback mOnMouseUp;

private:
    static void Call(const Callback& inCallback, const juce::MouseEvent& inEvent)
    {
        if (inCallback)
            inCallback(inEvent);
    }
};

} // namespace Vorlake::JuceVorlakeLib
