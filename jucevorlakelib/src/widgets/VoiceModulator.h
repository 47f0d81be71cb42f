// A container that flashes one of its children when a bound parameter
// changes: the child's foreground takes the active colour for 300 ms. With
// one parameter its value picks the child; with a list of parameters each
// one is the gate of its own child (a value of exactly 1 lights it).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class VoiceModulator : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kFlashMs = 300;

    VoiceModulator(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                   const std::vector<int>& inParamIds, bool inListMode, juce::Colour inActiveColour);
    ~VoiceModulator() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void timerCallback() override;

    void Highlight(int inIndex);
    void Unhighlight(int inIndex);
    void UpdateGate(int inParamId);

    bool IsLit(int inIndex) const;
    int GetCurrentIndex() const { return mCurrentIndex; }
    bool IsListMode() const { return mListMode; }
    juce::Colour GetActiveColour() const { return mActiveColour; }

private:
    // The child index of a count taken as unsigned, modulo the children.
    int ChildIndex(int inValue) const;

    juce::Colour mActiveColour;
    juce::Colour mSavedColour;
    int mFirstParamId = 0;
    bool mListMode;
    int mCurrentIndex = -1;
    std::vector<bool> mLit;
};

void RegisterVoiceModulatorWidget();

} // namespace Vorlake::JuceVorlakeLib
