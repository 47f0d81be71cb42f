#include "widgets/envelopes/EnvelopeWidgets.h"

#include "widgets/envelopes/ADSREnvelope.h"
#include "widgets/envelopes/FunctionEditor.h"
#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "widgets/envelopes/MsegRegenDrawingFeature.h"
#include "widgets/envelopes/NoteCurveEditor.h"

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using DeclarativeUI::UIBuilder;

void RegisterEnvelopeWidgets()
{
    RegisterMultiSegmentWidgets();
    RegisterLoopableWidgets();
    RegisterNoteCurveWidget();
    RegisterADSRWidget();
    RegisterFunctionEditorWidget();
    UIBuilder::RegisterWidgetCreator("regenmultisegment", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle, bool& /*ioChildren*/) {
        return MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>::Create(inNode, inTitle, ioBuilder);
    });
    UIBuilder::RegisterWidgetCreator("regenloopablemultisegment", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                     const std::string& inTitle, bool& /*ioChildren*/) {
        return MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>::Create(inNode, inTitle, ioBuilder);
    });
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
