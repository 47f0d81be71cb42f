// The factory entries of the routing widgets.
#include "widgets/routing/CableJacks.h"
#include "widgets/routing/CableManager.h"
#include "widgets/routing/EffectPedals.h"
#include "widgets/routing/ModuleManager.h"
#include "widgets/routing/StackableCables.h"
#include "widgets/routing/Stomps.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// The strings are the tag names under which UIBuilder finds these creators, so renaming one breaks
// the layouts that use it.
void RegisterRoutingWidgets()
{
    // Adapts a three-argument Create to the four-argument creator form, leaving the bool reference
    // untouched. The function pointer is captured by value because the returned lambda is used
    // after this function has ended.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("cableinput", creator(&CableInput::Create));
    UIBuilder::RegisterWidgetCreator("cableoutput", creator(&CableOutput::Create));
    UIBuilder::RegisterWidgetCreator("cablemanager", creator(&CableManager::Create));
    UIBuilder::RegisterWidgetCreator("effect-pedals", creator(&EffectPedals::Create));
    UIBuilder::RegisterWidgetCreator("stomps", creator(&Stomps::Create));
    // StompCable::Create takes no builder, so the shared adapter does not fit and this entry drops
    // that argument itself.
    UIBuilder::RegisterWidgetCreator("stomp-cable", [](UIBuilder&, const XmlNode& inNode, const std::string& inTitle,
                                                       bool&) { return StompCable::Create(inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("modulemanager", creator(&ModuleManager::Create));
    UIBuilder::RegisterWidgetCreator("stackable_cableinput", creator(&StackableCableInput::Create));
    UIBuilder::RegisterWidgetCreator("stackable_cableoutput", creator(&StackableCableOutput::Create));
}

} // namespace Vorlake::JuceVorlakeLib
