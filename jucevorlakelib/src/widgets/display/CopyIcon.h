// A small round copy/paste target of a group (one per operator, say). The copy
// selector action drives every icon of its group through the "UpdateStatus"
// slot and SetCopyState: the icon's colours tell idle, selected, hovered or
// copy source, its tooltip switches between copy, paste and cancel, it can
// show only while it is the copy source, and it pulses when asked.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class CopyIcon : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    enum Status
    {
        kIdle = 0,
        kSelected = 1,
        kHovered = 2,
        kCopySource = 3,
    };
    static constexpr const char* kCancelTooltip = "Cancel Copy/Paste";

    CopyIcon(const std::string& inName, int inIndex, bool inHoverEnabled, bool inShowOnCopy);
    ~CopyIcon() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // Red, green and blue times 1 / 1.3, truncated; alpha kept.
    static juce::Colour Dimmed(juce::Colour inColour);

    // The slot "UpdateStatus": only the item whose number is index - 1.
    void UpdateStatus(int inItem, int inStatus);
    void SetCopyState(int inState);
    void UpdateColours();
    // Three ramps toward the active colours, then back (the copy selector asks).
    void StartPulse();

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void timerCallback() override;

    int GetStatus() const { return mStatus; }
    int GetCopyState() const { return mCopyState; }
    int GetIndex() const { return mIndex; }
    juce::Colour GetCurrentForeground() const { return mCurrentForeground; }
    juce::Colour GetCurrentBackground() const { return mCurrentBackground; }
    juce::Colour GetShownForeground() const { return mShownForeground; }
    juce::Colour GetShownBackground() const { return mShownBackground; }

    juce::Colour mDefaultColour{0x00000000u};
    juce::Colour mSelectedColour{0x00000000u};
    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mDefaultCircleColour{0x00000000u};
    juce::Colour mActiveCircleColour{0x00000000u};
    juce::Colour mPulseCircleColour{0x00000000u};
    bool mOwnStyle = false;
    std::string mCopyTooltip;
    std::string mPasteTooltip;

private:
    void Apply(juce::Colour inForeground, juce::Colour inBackground);
    // The hover look's own background colour, else the drawables' default
    // (transparent black): never the colour the normal look shows now.
    juce::Colour HoverColour() const;

    int mIndex;
    bool mHoverEnabled;
    bool mShowOnCopy;
    int mStatus = kIdle;
    int mCopyState = 0;
    juce::Colour mCurrentForeground;
    juce::Colour mCurrentBackground;
    juce::Colour mShownForeground;
    juce::Colour mShownBackground;
    bool mPulse = false;
    int mPulseStep = 0;
    int mPulseCount = 0;
};

void RegisterCopyIconWidget();

} // namespace Vorlake::JuceVorlakeLib
