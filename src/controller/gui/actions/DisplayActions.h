// Small display helpers of the product's editor, declared in the GUI XML:
// - HoveredWaveformDisplay: while the mouse is over an item of a pop-up list,
//   a stepped parameter takes that item's value (a waveform preview follows
//   it), and 0 again when the mouse leaves;
// - PanDisabler: a per-operator bit mask writes six pan parameters and tells
//   the XML whether pan is enabled for the selected operator ("EnablePan");
// - PseudoDisabler: the children of a container beyond a count given by a
//   stepped parameter are painted in their disable colour, without really
//   being disabled.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class SmartComponent;
class UIBuilder;
} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI

namespace Vorlake::KYV
{

class HoveredWaveformDisplay : public JuceVorlakeLib::DeclarativeUI::IViewControlled,
                               public JuceVorlakeLib::DeclarativeUI::ISmartComponentListener
{
public:
    HoveredWaveformDisplay(const std::string& inName,
                           JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    static std::unique_ptr<HoveredWaveformDisplay> Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder,
                                                          const XmlNode& inNode, const std::string& inName);

    void UpdateViewFromModel(int /*inParamId*/) override {}
    void OnMouseEnter(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                      const juce::MouseEvent& inEvent) override;
    void OnMouseExit(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                     const juce::MouseEvent& inEvent) override;
    bool CanChangeVisibility(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent, bool inVisible) override;
    void OnSmartComponentDeleted(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent) override;

    std::size_t GetItemCount() const { return mItems.size(); }

private:
    void SetValue(float inValue);

    float mItemCountPlusOne = 1.0f;
    std::vector<JuceVorlakeLib::DeclarativeUI::SmartComponent*> mItems;
};

class PanDisabler : public JuceVorlakeLib::DeclarativeUI::ISmartComponentListener,
                    public JuceVorlakeLib::DeclarativeUI::IViewControlled,
                    public JuceVorlakeLib::DeclarativeUI::Signals
{
public:
    static constexpr std::size_t kOperators = 6;

    // inParamIds: the selected operator (stepped), the pan mask (a data
    // parameter, bit i for operator i + 1), then the pans of operators 1 to 6.
    PanDisabler(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                const std::vector<int>& inParamIds);

    void UpdateViewFromModel(int inParamId) override;

    const std::array<std::uint8_t, kOperators>& GetPanFlags() const { return mPanFlags; }
    std::int64_t GetCurrentOperator() const { return mCurrentOperator; }

private:
    std::array<std::uint8_t, kOperators> mPanFlags{};
    std::int64_t mCurrentOperator = 1;
    std::vector<int> mParamIds;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mEnablePan;
};

class PseudoDisabler : public JuceVorlakeLib::DeclarativeUI::IViewControlled,
                       public JuceVorlakeLib::DeclarativeUI::ISmartComponentListener,
                       public JuceVorlakeLib::DeclarativeUI::Slots
{
public:
    PseudoDisabler(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                   int inParamId);
    static std::unique_ptr<PseudoDisabler> Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder,
                                                  const XmlNode& inNode, const std::string& inName);

    void UpdateViewFromModel(int inParamId) override;
    void OnSmartComponentDeleted(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent) override;
    // Tints the children from the parameter's item index + 2 on.
    void ApplyToChildren();

private:
    std::vector<JuceVorlakeLib::DeclarativeUI::SmartComponent*> mChildren;
};

} // namespace Vorlake::KYV
