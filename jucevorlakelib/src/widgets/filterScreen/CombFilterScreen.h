// The response screen of the comb filter: the power response of a
// feed-forward (y = x + g x[n - D]) or feedback (y = x + g y[n - D]) comb
// whose delay is one period of the comb frequency. Horizontal drags move
// the comb frequency, vertical drags the gain.
#pragma once

#include "widgets/filterScreen/FilterFamilyScreens.h"

namespace Vorlake::JuceVorlakeLib
{

class CombFilterScreen : public FamilyFilterScreen
{
public:
    enum : int
    {
        kFreq = 4,
        kFreqCont,
        kGain,
        kGainCont,
        kFeedFwd
    };
    CombFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const DeclarativeUI::ParametersAttributes& inRecord, bool inWithQ);
    ~CombFilterScreen() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) override;
    void OnScreenParamChanged(int inParamId, bool& ioChanged) override;
    int GetHorizontalDragParamId() override { return HasRole(kFreqCont) ? Role(kFreqCont) : -1; }
    int GetVerticalDragParamId() override { return HasRole(kGainCont) ? Role(kGainCont) : -1; }

    float GetCombFrequency() const { return mFrequency; }
    float GetGain() const { return mGain; }
    bool IsFeedForward() const { return mFeedForward; }

private:
    MappingTools::ParamMapping MappingOf(int inControlRole, int inRole);

    MappingTools::ParamMapping mFrequencyMapping;
    MappingTools::ParamMapping mGainMapping;
    float mFrequency = 0.0f;
    float mGain = 0.0f;
    bool mWithQ = false;
    bool mFeedForward = false;
};

void RegisterCombFilterScreen();

} // namespace Vorlake::JuceVorlakeLib
