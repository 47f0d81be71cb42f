// An on/off rhythm pattern over the toggle buttons below the editor, kept in
// one data parameter ("pattern": length byte, then one byte per step) with
// a discrete "length" parameter whose value names are the allowed lengths.
// Steps at or beyond the length are disabled.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Button;
namespace DeclarativeUI
{
class UIBuilder;
}

class RhythmicPatternEditor : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::ViewControlledWithParamList,
                              public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::size_t kBlockSize = 65;
    static constexpr std::size_t kWrittenSize = 17;

    RhythmicPatternEditor(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                          const DeclarativeUI::ParametersAttributes& inRecord);
    ~RhythmicPatternEditor() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    const std::array<std::uint8_t, kBlockSize>& GetBlock() const { return mBlock; }
    const std::vector<Button*>& GetButtons() const { return mButtons; }

private:
    void WritePattern();
    // Steps below inLength take clicks; the others are disabled.
    void EnableStepsInside(std::uint8_t inLength);

    std::vector<Button*> mButtons;
    std::vector<std::uint8_t> mLengthChoices;
    std::array<std::uint8_t, kBlockSize> mBlock{};
};

} // namespace Vorlake::JuceVorlakeLib
