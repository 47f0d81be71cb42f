// The "function-generator" action: writes a periodic waveform into a
// parameter, one value per timer tick; a second parameter may set the period.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class FunctionGenerator : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Slots,
                          private juce::Timer
{
public:
    enum Type
    {
        Square,
        Linear,
        Exponential,
        Sine,
        Cosine,
        PureSine,
        PureCosine,
        Random
    };
    struct Settings
    {
        int mFunctionTime = 0;
        int mIncrementTime = 0;
        int mMaxTime = 10000;
        int mType = Square;
        bool mReverse = false;
        float mMinimum = 0.0f;
        float mMaximum = 1.0f;
    };

    static Settings ReadSettings(const XmlNode& inNode);
    static std::unique_ptr<FunctionGenerator> Create(const XmlNode& inNode, const std::string& inTitle,
                                                     DeclarativeUI::SShared& ioShared,
                                                     DeclarativeUI::IViewControllerGenerator* inGenerator);

    FunctionGenerator(const std::string& inTitle, const Settings& inSettings,
                      DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    ~FunctionGenerator() override;

    void UpdateViewFromModel(int /*inParamId*/) override {}
    // One timer step (the timer calls it; tests step it themselves).
    void Tick();

    float GetValue() const { return mValue; }
    int GetTicksPerPeriod() const { return mTicks; }

private:
    void timerCallback() override { Tick(); }
    // The period from the second parameter, between the increment and the maximum time.
    void ReadPeriod();

    float mValue = 0.0f;
    int mTick = 0;
    Settings mSettings;
    int mTicks = 0;
    int mCurrentType = Square;
    std::vector<int> mParamIds;
};

} // namespace Vorlake::JuceVorlakeLib
