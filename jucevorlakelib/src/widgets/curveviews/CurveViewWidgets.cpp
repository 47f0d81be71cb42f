/*
 * Binds five XML widget names to the static Create functions of their classes, wrapping each one
 * so that it fits the callback shape the UI builder's registry takes.
 */
#include "widgets/curveviews/CurveViewWidgets.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/curveviews/CurveSmallView.h"
#include "widgets/curveviews/DistortionScreen.h"
#include "widgets/curveviews/GraduationComponent.h"
#include "widgets/curveviews/MultiBandEQ.h"
#include "widgets/curveviews/SyncedTimeRuler.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

void RegisterCurveViewWidgets()
{
    // The registry's callback has a fourth argument that the Create functions do not take. This
    // adapter drops it and copies the function pointer into the returned lambda, so nothing refers
    // back to this call.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("curve-small-view", creator(&CurveSmallView::Create));
    UIBuilder::RegisterWidgetCreator("distortion-screen", creator(&DistortionScreen::Create));
    UIBuilder::RegisterWidgetCreator("graduation", creator(&GraduationComponent::Create));
    UIBuilder::RegisterWidgetCreator("multibandeq", creator(&MultiBandEQ::Create));
    UIBuilder::RegisterWidgetCreator("syncedtimeruler", creator(&SyncedTimeRuler::Create));
}
} // namespace Vorlake::JuceVorlakeLib
