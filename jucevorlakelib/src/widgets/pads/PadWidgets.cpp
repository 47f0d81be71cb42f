/*
 * Connects the widget names used in the interface description to the Create functions of the pad
 * classes, so RegisterPadWidgets must run before a builder meets one of these names.
 */
#include "widgets/pads/PadWidgets.h"

#include "widgets/pads/Matrix.h"
#include "widgets/pads/VocalFilterXY.h"
#include "widgets/pads/XYPad.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

void RegisterPadWidgets()
{
    // Adapts a three-argument Create to the four-argument creator signature; the children flag is
    // left as the builder set it.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("xypad", creator(&XYPad::Create));
    UIBuilder::RegisterWidgetCreator("xyparameterpin", creator(&XYParameterPin::Create));
    UIBuilder::RegisterWidgetCreator("vocalfilter", creator(&VocalFilterComponentXY::Create));
    UIBuilder::RegisterWidgetCreator("matrixline", creator(&MatrixLine::Create));
    UIBuilder::RegisterWidgetCreator("matrixhighlight", creator(&MatrixHighlight::Create));
}

} // namespace Vorlake::JuceVorlakeLib
