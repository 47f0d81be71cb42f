// The row of active-filter chips above the preset results: an entry list fed
// by the active filters model, one chip per filter in force; a click on a chip
// removes its own filter (chips of equal text are told apart by position).
#pragma once

#include "PresetBrowser/SmartFilledComponent.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class ActiveFiltersModel;

class ActiveFiltersComponent : public SimpleFilledComponent
{
public:
    static constexpr const char* kAccessibilityDescription =
        ": Active filter, press Enter to remove it or arrow keys to navigate through other active filters.";

    ActiveFiltersComponent(const std::string& inName, const SmartFilledSettings& inSettings);
    ~ActiveFiltersComponent() override;

    // The tag "activefilterscomponent": created without a model.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The model whose chips the row shows (null: none); the row becomes the
    // model's component and shows its chips at once.
    void SetModel(ActiveFiltersModel* inModel);
    ActiveFiltersModel* GetModel() const { return mModel; }

    // Every chip is a filter in force.
    bool IsEntrySelected(const std::string& /*inName*/) const override { return true; }
    void OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool inSelected,
                          bool inMatching) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnFocusGained(DeclarativeUI::SmartComponent* inComponent) override;
    void OnFocusLost(DeclarativeUI::SmartComponent* inComponent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    // The row named "Active Filters" shows the chips of the build's preset browser.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

private:
    class ChipRow;
    // Hands the keyboard focus on to the search field beside the row, its
    // text selected when asked.
    void FocusSearchBar(bool inSelectAll);
    // The text colour of a chip (or the extra element) in both states.
    static void SetChipTextColour(EditableButton& ioElement, juce::uint32 inColour);

    std::unique_ptr<ChipRow> mRow;
    ActiveFiltersModel* mModel = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib
