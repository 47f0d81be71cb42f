// Two small display widgets: the parameter label shows one parameter's value
// as an integer of a fixed range followed by a unit, and the spinner turns the
// glyph of its text at a constant speed while it spins and is shown.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class ParamLabel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ParamLabel(const std::string& inName, const std::string& inUnit, int inMinValue, int inMaxValue,
               DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void UpdateViewFromModel(int inParamId) override;
    void UpdateAfterChildrenLoading() override { ShowValue(); }
    // (int)((max - min) * value + min) in single precision, a blank and the unit.
    static std::string FormatValue(float inNormalized, int inMinValue, int inMaxValue, const std::string& inUnit);

private:
    void ShowValue();

    int mParamId;
    std::string mUnit;
    int mMinValue;
    int mMaxValue;
};

class Spinner : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr int kTickMs = 20;

    Spinner(const std::string& inName, float inPeriodSeconds);
    ~Spinner() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SetSpinning(bool inOn);
    bool IsSpinning() const { return mSpinning; }
    double GetAngularStep() const { return mAngularStep; }
    float GetAngle() const;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    bool mSpinning = true;
    double mAngularStep;
};

void RegisterParamLabelWidgets();

} // namespace Vorlake::JuceVorlakeLib
