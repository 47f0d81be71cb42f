// An on/off button that can also be a modulation destination: in assign
// mode its clicks toggle an on/off modulation amount instead of its own
// value and it shows the amount with a coloured fill; an optional feedback
// parameter tells whether an assigned source controls it, which disables it
// outside assign mode and shows dedicated images.
#pragma once

#include "widgets/Button.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/features/SliderFeatures.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class ModulableButton : public ButtonControlled, public ModulationManagerDest
{
public:
    static constexpr juce::uint32 kDefaultModColour = 0xFFE88723u;

    // inParamIds: the button's own value, the modulation amount, then the
    // optional feedback. Throws CException for a list that does not fit.
    ModulableButton(const std::string& inName, bool inIsToggle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                    const std::vector<int>& inParamIds);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void SetModColour(juce::Colour inColour) { mModColour = inColour; }
    void SetAssignMode(bool inOn);
    bool IsAssignMode() const { return mAssignMode; }
    bool HasFeedback() const { return mHasFeedback; }
    int GetFeedbackState() const { return mFeedbackState; }
    // The tooltip lines: the button's value (or the feedback's reading) and,
    // in assign mode, the modulation amount.
    void GetParamsInfo(std::vector<DeclarativeUI::ParamTooltipInfo>& ioList) override;

    // The modulation manager's side.
    void SetDestinationIndex(std::uint64_t /*inIndex*/) override {}
    int GetAmountParamIndex() const override { return 1; }
    int GetActivatedParamIndex() const override { return -1; }
    int GetAssignedParamIndex() const override { return -1; }
    void SetModulationMode(bool inActive) override { SetAssignMode(inActive); }
    float GetNeutralAmount() const override { return 0.0f; }

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    void ToggleModAmount();
    float ModAmount();
    void ApplyEnablement();

    int mAmountParam = -1;
    int mFeedbackParam = -1;
    bool mPressConsumed = false;
    bool mAssignMode = false;
    bool mHasFeedback = false;
    juce::Colour mModColour{kDefaultModColour};
    int mFeedbackState = 0;
    DeclarativeUI::SignalOf<void(int)> mHasModulation;
};

} // namespace Vorlake::JuceVorlakeLib
