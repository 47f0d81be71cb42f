// A fixed panel for per-voice dispersion values: a combo box chooses the
// target (a discrete selection parameter), one slider per voice edits the
// floats of that target's data parameter, optional LEDs show the voices, and
// three buttons reset the values, export every target to a text file and
// import them back.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/sliders/ISlider.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class Button;
class Combobox;
class Led;
class DispersionPanel;

class DispersionSlider : public IUncontrolledSlider
{
public:
    DispersionSlider(const std::string& inName, DispersionPanel& ioPanel);
    float GetValue() override { return mStored; }
    void SetValue(float inValue) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;

private:
    float mStored = 0.0f;
    DispersionPanel& mPanel;
};

class DispersionPanel : public DeclarativeUI::SmartComponent,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kSelectionName = "Dispersion_ParameterSelection";
    // Answers the export (save) and import (open) choosers with a path, or
    // nothing when dismissed; null restores the toolkit's chooser.
    using FileChooserProvider = std::function<std::optional<std::string>(const std::string& inTitle, bool inSave)>;
    static void SetFileChooserProvider(FileChooserProvider inProvider);

    DispersionPanel(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                    const std::vector<int>& inParamIds, int inVoices);
    ~DispersionPanel() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // Writes the sliders' values into the selected target (unless applying).
    void SliderChanged();
    bool IsApplying() const { return mApplying; }
    int GetSelectedTarget();
    // "NAME : v, v, ..." per target, six decimals.
    std::string ExportText();
    // Applies the lines of a text; a line with a piece that is no number
    // refuses the whole text (no target is written) and gives false with a
    // message naming the line. A name without values writes an empty list.
    bool ImportText(const std::string& inText, std::string& outError);
    void ExportValues();
    void ImportValues();
    const std::string& GetLastImportError() const { return mLastImportError; }

    const std::vector<DispersionSlider*>& GetSliders() const { return mSliders; }
    std::size_t GetLedCount() const { return mLeds.size(); }
    Button& GetResetButton() { return *mResetButton; }

private:
    std::vector<float> ReadTarget(int inPosition);
    void WriteTarget(int inPosition, const std::vector<float>& inValues);

    std::vector<int> mParamIds;
    std::vector<std::string> mParamNames;
    int mTargetCount = 0;
    int mVoices;
    // Owned by the named-child records once the children are loaded; until
    // then by mUnadopted, so a failed build frees them.
    std::vector<DispersionSlider*> mSliders;
    std::vector<Led*> mLeds;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mUnadopted;
    std::unique_ptr<Combobox> mSelection;
    std::unique_ptr<Button> mResetButton;
    std::unique_ptr<Button> mExportButton;
    std::unique_ptr<Button> mImportButton;
    bool mApplying = false;
    std::string mLastImportError;
};

void RegisterDispersionPanelWidget();

} // namespace Vorlake::JuceVorlakeLib
