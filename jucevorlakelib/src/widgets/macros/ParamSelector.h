// The "param-selector" widget: shows the name of the parameter one mapping
// slot of a macro drives, with a small arrow at its right edge, and offers the
// selectable destinations of the mapping page in a popup menu grouped by
// part, plus "-" (none) and "Assign" (the mapping-assign mode for this slot).
// A selector without mapping index that stands for a macro, or for a
// parameter mapped into one, opens the macro panel on that macro instead.
#pragma once

#include "DeclarativeUI/SignalSignatures.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/macros/MacroWidgetModel.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class BuilderShared;
}

struct ParamSelectorConfig
{
    // Alpha, red and green 255, blue 0: the arrow takes the text colour.
    static constexpr juce::uint32 kNoColour = 0xFFFFFF00u;

    std::string mParamName;
    bool mShowPopup = true;
    std::int32_t mMappingIndex = -1;
    std::int32_t mIndirection = 0;
    bool mShowPrefix = true;
    juce::uint32 mArrowColour = kNoColour;
    DeclarativeUI::SmartComponent* mRootView = nullptr;
};

class ParamSelector : public DeclarativeUI::SmartComponent
{
public:
    static std::unique_ptr<ParamSelector> Create(const XmlNode& inNode, const std::string& inName,
                                                 IMacroWidgetModel& ioModel, DeclarativeUI::BuilderShared& ioShared);
    ParamSelector(const std::string& inName, IMacroWidgetModel& ioModel, ParamSelectorConfig inConfig);
    ~ParamSelector() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintDebugFrame(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    // Shows "-" and maps nothing.
    void Reset();

    const ParamSelectorConfig& GetConfig() const { return mConfig; }
    const juce::Path& GetArrow() const { return mArrow; }
    DeclarativeUI::SignalOf<void(int)>& GetParamDefinedSignal() { return mSetParamDefined; }
    DeclarativeUI::SignalOf<void(int)>& GetAssociatedMacroDefinedSignal() { return mSetAssociatedMacroDefined; }
    DeclarativeUI::SignalOf<void(int)>& GetBipolarSignal() { return mSetBipolar; }
    DeclarativeUI::SignalOf<void(int)>& GetStepsSignal() { return mSetNbDiscretizationSteps; }
    // The indicators of what the mapped target is: centred (bipolar) and
    // its number of steps (0: continuous, hidden).
    void ShowBipolar(bool inShow) { mSetBipolar(inShow ? 1 : 0); }
    void ShowSteps(int inSteps) { mSetNbDiscretizationSteps(inSteps); }

private:
    // Opens the macro panel on the macro the selector stands for; false when none.
    bool OpenMacroOfParam();

    IMacroWidgetModel& mModel;
    ParamSelectorConfig mConfig;
    juce::Path mArrow;
    DeclarativeUI::SignalOf<void(int)> mSetParamDefined;
    DeclarativeUI::SignalOf<void(int)> mSetAssociatedMacroDefined;
    DeclarativeUI::SignalOf<void(int)> mSetNbDiscretizationSteps;
    DeclarativeUI::SignalOf<void(int)> mSetBipolar;
    DeclarativeUI::SignalOf<void(int)> mEnableClick;
};

} // namespace Vorlake::JuceVorlakeLib
