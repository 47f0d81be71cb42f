/*
 * Binds XML widget names to the functions that build the curve widgets, by handing UIBuilder one
 * creator for each name. RegisterCurveWidgets has to run before the builder can find these
 * creators.
 */
#include "widgets/curves/Histogram.h"
#include "widgets/curves/Ribbon.h"
#include "widgets/curves/VelocityCurveEditor.h"
#include "widgets/velmora1/BrowsableVelocityEditor.h"
#include "widgets/velmora1/DeprecatedVelocityCurveEditor.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::UIBuilder;

void RegisterCurveWidgets()
{
    // Adapts a three-argument Create function to the four-argument creator form and leaves the
    // bool reference untouched. inCreate is captured by value, so the returned lambda outlives
    // this function.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("histogram", creator(&Histogram::Create));
    UIBuilder::RegisterWidgetCreator("basiccurveeditor", creator(&BasicCurveEditor::Create));
    // The piano instrument's own GUI keeps its older editor.
    UIBuilder::RegisterWidgetCreator("velocitycurveeditor", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle, bool& /*ioChildren*/) {
        // Both conditions must hold: slot index 0 gets VelocityCurveEditor even for Velmora. The
        // lambda's return type is deduced, so both Create functions must return the same type.
        if (ioBuilder.GetShared().mSlotIndex != 0 && ioBuilder.GetInstrumentName() == "Velmora")
            return DeprecatedVelocityCurveEditor::Create(ioBuilder, inNode, inTitle);
        return VelocityCurveEditor::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("browsablevelocityeditor", creator(&BrowsableVelocityEditor::Create));
    UIBuilder::RegisterWidgetCreator("ribbon", creator(&Ribbon::Create));
    UIBuilder::RegisterWidgetCreator("modulation-curve", creator(&ModulationCurve::Create));
}

} // namespace Vorlake::JuceVorlakeLib
