// The "component-flasher" action: blends a colour attribute of each listed
// component toward a flash colour, holds it and blends it back, one step per
// timer tick.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SmartComponent;
class SShared;
} // namespace DeclarativeUI

struct ComponentFlasherAttributes
{
    juce::Colour mColour{0xFFFFFFFFu};
    float mAlpha = 1.0f;
    std::uint32_t mFadeInSteps = 0;
    std::uint32_t mHoldSteps = 0;
    std::uint32_t mFadeOutSteps = 1;
    std::uint32_t mRefreshRate = 20;
    std::uint32_t mCurrentStep = 0;
    // 0 fade in, 1 hold, 2 fade out.
    std::int32_t mPhase = 0;
    bool mRefreshColourOnFlash = true;
};

class ComponentFlasher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         private juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    struct Entry
    {
        std::string mAttribute;
        juce::Colour mFlashColour;
        float mFlashAlpha = 1.0f;
        juce::Colour mBaseColour;
        juce::Colour mLastColour;
        bool mActive = false;
    };

    static std::unique_ptr<ComponentFlasher> Create(const XmlNode& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);

    ComponentFlasher(const std::string& inName, const ComponentFlasherAttributes& inAttributes);
    ~ComponentFlasher() override;

    void AddComponent(DeclarativeUI::SmartComponent* inComponent, const std::string& inAttribute,
                      juce::Colour inFlashColour, float inFlashAlpha);
    void Flash();
    void Finish();
    // One timer step (the timer calls it; tests step it themselves).
    void Tick();
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    const std::map<DeclarativeUI::SmartComponent*, Entry>& GetEntries() const { return mEntries; }
    bool IsRunning() const { return isTimerRunning(); }

private:
    void timerCallback() override { Tick(); }
    void Paint(DeclarativeUI::SmartComponent* inComponent, Entry& ioEntry, float inStrength);

    std::map<DeclarativeUI::SmartComponent*, Entry> mEntries;
};

} // namespace Vorlake::JuceVorlakeLib
