/*
 * Registers six widget names with UIBuilder, each tied to the static Create function of one sample
 * widget. A single adapter gives those functions the signature the registry expects, so a further
 * widget needs one more line here and a Create with the same three arguments.
 */
#include "widgets/samples/SamplePanels.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/samples/FeedbackTracer.h"
#include "widgets/samples/SampleMarker.h"
#include "widgets/samples/SampleViewers.h"
#include "widgets/samples/SampleWaveformViewer.h"
#include "widgets/samples/ZoomRuler.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

void RegisterSamplePanelWidgets()
{
    // Drops the children flag, so a creator registered here can neither read nor change it.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("sampleviewer", creator(&ISampleViewer::Create<SampleViewer>));
    UIBuilder::RegisterWidgetCreator("discretesampleviewer", creator(&ISampleViewer::Create<DiscreteSampleViewer>));
    UIBuilder::RegisterWidgetCreator("samplewaveformviewer", creator(&SampleWaveformViewer::Create));
    UIBuilder::RegisterWidgetCreator("samplemarker", creator(&SampleMarker::Create));
    UIBuilder::RegisterWidgetCreator("zoomruler", creator(&ZoomRuler::Create));
    UIBuilder::RegisterWidgetCreator("feedbacktracer", creator(&FeedbackTracer::Create));
}
} // namespace Vorlake::JuceVorlakeLib
