// The response screen of the multi-mode filter of second-order sections:
// low-pass, high-pass, band-pass, notch and all-pass at 12, 24 and 36 dB per
// octave, and one-pole low-pass and high-pass. All-pass modes draw a phase.
#pragma once

#include "widgets/filterScreen/IFilterScreen.h"

#include <map>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class MultiModeBiquadScreen : public IFilterScreen
{
public:
    enum : int
    {
        kType = 4,
        kFamily = 5,
        kSlope = 6
    };
    MultiModeBiquadScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                          const DeclarativeUI::ParametersAttributes& inRecord, bool inWithQ, bool inSlotModeOnly);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    static const std::map<std::string, int>& ModeNames();

    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) override;
    void OnScreenParamChanged(int inParamId, bool& ioChanged) override;

    // Throws "Unknown filter mode NAME" for a name that is not a mode.
    void SetModeByName(const std::string& inName);
    bool SetModeIndex(int inIndex);
    int GetMode() const { return mMode; }
    int GetFamily() const { return mFamily; }
    int GetSlope() const { return mSlope; }

private:
    int mMode = 1;
    int mFamily = 0;
    int mSlope = 0;
    MappingTools::ParamMapping mQMapping{0.5f, 15.0f, MappingTools::kMappingExp, 5.0f};
    bool mWithQ = false;
    bool mSlotModeOnly = false;
};

void RegisterFilterScreenWidgets();
} // namespace Vorlake::JuceVorlakeLib
