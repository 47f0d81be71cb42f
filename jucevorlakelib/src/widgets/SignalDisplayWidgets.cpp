/*
 * Fills the widget factory with the creators of the meters, spectra, zoomable views and LFO
 * screen. Each registered name is looked up through UIBuilder, so RegisterSignalDisplayWidgets has
 * to run before a layout using these names is built. The filter screens register through two
 * functions of their own, called last.
 */
#include "widgets/SignalDisplayWidgets.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/filterScreen/FilterFamilyScreens.h"
#include "widgets/filterScreen/MultiModeBiquadScreen.h"
#include "widgets/lfo/LfoShapeScreen.h"
#include "widgets/meters/SoftVuMeter.h"
#include "widgets/meters/VuMeter.h"
#include "widgets/meters/VuMeterViews.h"
#include "widgets/spectrum/EQSpectrum.h"
#include "widgets/spectrum/Spectrum.h"
#include "widgets/zoomable/ZoomableComponent.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

void RegisterSignalDisplayWidgets()
{
    // Adapts a three-argument Create to the four-argument creator signature. The bool reference is
    // dropped unchanged, and inCreate is captured by value because the returned lambda outlives
    // this call.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("softvumeter", creator(&SoftVuMeter::Create));
    UIBuilder::RegisterWidgetCreator("imagevumeter", creator(&ImageVuMeter::Create));
    UIBuilder::RegisterWidgetCreator("vumeter", creator(&VuMeter::Create));
    UIBuilder::RegisterWidgetCreator("spectrum", creator(&Spectrum::Create));
    UIBuilder::RegisterWidgetCreator("eq_spectrum", creator(&EQSpectrum::Create));
    UIBuilder::RegisterWidgetCreator("zoomablecomponent", creator(&ZoomableComponent::Create));
    UIBuilder::RegisterWidgetCreator("zoomableheader", creator(&ZoomableHeader::Create));
    UIBuilder::RegisterWidgetCreator("lfoscreen", creator(&LfoShapeScreen::Create));
    RegisterFilterScreenWidgets();
    RegisterFilterFamilyScreens();
}
} // namespace Vorlake::JuceVorlakeLib
