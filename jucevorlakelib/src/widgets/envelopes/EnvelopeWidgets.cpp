/*
 * Puts the envelope and curve editors into the UI builder's widget factory, first by calling the
 * registration functions of the separate editors and then by registering the two regen drawing
 * variants here, each under two tags.
 */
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
    // The tag table knows both spellings of these tags.
    for (const char* tag : {"regenmultisegment", "regen-drawing_multisegment"})
        UIBuilder::RegisterWidgetCreator(
            tag, [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
                return MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>::Create(inNode, inTitle, ioBuilder);
            });
    // Both tags run the same creator, so a node opens the same editor under either spelling. The
    // editor type handed to the template is what differs from the pair above.
    for (const char* tag : {"regenloopablemultisegment", "regen-drawing_loopablemultisegment"})
        UIBuilder::RegisterWidgetCreator(
            tag, [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
                return MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>::Create(inNode, inTitle, ioBuilder);
            });
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
