// One cycle of a basic oscillator or LFO shape (sine, triangle, rising and
// falling saw, square) chosen by the "WaveForm" parameter and shifted by the
// "Phase" parameter, drawn with a glowing stroke and a translucent fill over
// a horizontal and an optional vertical centre axis.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class WaveformDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum WaveType
    {
        kSine = 0,
        kTriangle = 1,
        kRisingSaw = 2,
        kFallingSaw = 3,
        kSquare = 4
    };

    // Throws std::runtime_error when the two lists differ in length.
    WaveformDisplay(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                    const std::vector<int>& inParamIds, const std::vector<std::string>& inParamNames);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The curve's values at inWidth points of one cycle (empty for a type
    // outside the five shapes).
    static std::vector<float> ComputeSamples(int inWaveType, int inWidth, float inPhase, bool inCentered);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // Ids without a role are not this widget's: they are ignored.
    void UpdateViewFromModel(int inParamId) override;

    int GetWaveType() const { return mWaveType; }
    float GetPhase() const { return mPhase; }
    int GetReferenceHeight() const { return mReferenceHeight; }
    bool IsCentered() const { return mCentered; }

private:
    std::map<int, std::string> mRoles;
    float mPhase = 0.0f;
    int mWaveType = kSine;
    juce::Colour mAxisColour{0xFF000000u};
    juce::Colour mWaveColour{0xFF7F0000u};
    bool mCentered = true;
    int mReferenceHeight = 0;
};

void RegisterWaveformDisplayWidget();

} // namespace Vorlake::JuceVorlakeLib
