// A label for texts that may be wider than it: while the mouse is over a label
// whose text does not fit, the text slides left until its end shows, rests,
// and (by default) slides back; when the mouse leaves, the text is back at its
// start at once.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class AutoScrollLabel : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    explicit AutoScrollLabel(const std::string& inName);
    ~AutoScrollLabel() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // "scroll-period" (10 to 1000 ms), "scroll-delay" (0 to 2000 ms) and
    // "reverse-scroll"; a value out of range keeps the current one and is logged.
    void ReadScrollAttributes(const XmlNode& inNode, const XmlNode* inStyleNode,
                              const DeclarativeUI::BasicShared& inShared);
    // The text's width with a space on each side, against the label's width.
    void MeasureText();
    void StartScrolling();
    void SetTextOffset(float inOffset);

    bool TextOverflows() const { return mTextOverflows; }
    float GetTextWidth() const { return mTextWidth; }
    float GetScrollDelay() const { return mScrollDelay; }
    float GetScrollPeriod() const { return mScrollPeriod; }
    bool GetReverseScroll() const { return mReverseScroll; }
    float GetDuration() const { return mDuration; }
    float GetOffset() const { return mOffset; }
    float GetElapsed() const { return mElapsed; }

    void SetText(const std::string& inText) override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    // One animation step: the text moves one pixel per period.
    void timerCallback() override;

private:
    bool mTextOverflows = false;
    float mTextWidth = 0.0f;
    float mScrollDelay = 500.0f;
    float mScrollPeriod = 60.0f;
    bool mReverseScroll = true;
    float mDuration = 0.0f;
    float mOverflow = 0.0f;
    float mElapsed = 0.0f;
    float mOffset = 0.0f;
    float mDirection = 0.0f;
};

} // namespace Vorlake::JuceVorlakeLib
