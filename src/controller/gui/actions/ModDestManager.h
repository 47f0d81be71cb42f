// The modulation-destination page: a column of destination comboboxes, one
// per modulation slot, and a panel of editing zones. Pressing a combobox shows
// the zone of its destination (an operator with its coarse-pitch or envelope
// sub-zone, an LFO, or the sequencer resolution); the selector buttons of the
// panel switch zones by hand.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Button;
namespace DeclarativeUI
{
class SmartComponent;
class UIBuilder;
} // namespace DeclarativeUI
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::KYV
{

class ModDestManager : public JuceVorlakeLib::DeclarativeUI::ISmartComponentListener,
                       public JuceVorlakeLib::DeclarativeUI::IViewControlled
{
public:
    static constexpr int kOperators = 6;
    static constexpr int kLfos = 2;

    ModDestManager(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                   const std::vector<int>& inParamIds);
    static std::unique_ptr<ModDestManager> Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder,
                                                  const XmlNode& inNode, const std::string& inName);

    void UpdateViewFromModel(int /*inParamId*/) override {}
    void onSmartComponentClicked(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                                 const juce::MouseEvent& inEvent) override;
    void OnMouseDown(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                     const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent) override;

    // Shows the zone of the destination of combobox inIndex (what a press on
    // it does).
    void ShowDestinationOf(std::size_t inIndex);

private:
    using Zones = std::vector<JuceVorlakeLib::DeclarativeUI::SmartComponent*>;
    using Buttons = std::vector<JuceVorlakeLib::Button*>;

    void FindItems();
    void HideAll();
    void RepaintMain();

    std::vector<int> mParamIds;
    JuceVorlakeLib::DeclarativeUI::SmartComponent* mMainComponent = nullptr;
    Zones mComboboxes;
    Buttons mOpButtons;
    Buttons mLfoButtons;
    JuceVorlakeLib::Button* mSeqResButton = nullptr;
    Buttons mEnvButtons;
    Buttons mCoarseButtons;
    Zones mOpZones;
    Zones mLfoZones;
    JuceVorlakeLib::DeclarativeUI::SmartComponent* mSeqResZone = nullptr;
    Zones mEnvZones;
    Zones mCoarseZones;
    JuceVorlakeLib::DeclarativeUI::SmartComponent* mDestLabel = nullptr;
};

} // namespace Vorlake::KYV
