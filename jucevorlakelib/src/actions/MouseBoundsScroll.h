// The "mouseboundsscroll" action: while a point of an editor is dragged near
// the left or right edge of the visible window, scrolls the wide time ruler
// (and the editor under it) every 33 ms so that the point stays inside, and
// shifts the point's drag origin by as much so that it stays under the mouse.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class TimeRuler;
namespace DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace DeclarativeUI
namespace Envelopes
{
class IMouseBoundsScrollComp;
}

class MouseBoundsScroll : public DeclarativeUI::ISmartComponentListener, private juce::Timer
{
public:
    static constexpr int kIntervalMs = 33;

    static std::unique_ptr<MouseBoundsScroll> Create(const XmlNode& inNode, const std::string& inTitle,
                                                     DeclarativeUI::SShared& ioShared);
    MouseBoundsScroll(const std::string& inTitle, TimeRuler* inRuler, DeclarativeUI::SmartComponent* inDragged);
    ~MouseBoundsScroll() override;

    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // One scroll step (the timer runs it; tests step it themselves).
    void Step();
    bool IsRunning() const { return isTimerRunning(); }
    int GetScrollDelta() const { return mScrollDelta; }

private:
    void timerCallback() override { Step(); }
    // The scroll that keeps the dragged point inside the window.
    int ComputeDelta() const;

    TimeRuler* mTimeRuler = nullptr;
    Envelopes::IMouseBoundsScrollComp* mScrollComp = nullptr;
    DeclarativeUI::SmartComponent* mDraggedComp = nullptr;
    int mScrollDelta = 0;
    bool mInStep = false;
};

} // namespace Vorlake::JuceVorlakeLib
