/*
 * Maps an XML tag to the envelope or keyboard-scaling widget it stands for and builds that widget
 * from the node.
 */
#include "controller/gui/envelopes/EnvelopeWidgets.h"

#include "controller/gui/envelopes/KyvClassicEnvelope.h"
#include "controller/gui/envelopes/KyvDadsr.h"
#include "controller/gui/envelopes/KyvMultiSegmentEnvelope.h"
#include "controller/gui/envelopes/KyvNoteCurveEditor.h"
#include "controller/gui/envelopes/KyvPointsVeil.h"

#include "widgets/envelopes/EnvelopeSupport.h"

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib::DeclarativeUI;

// This list and the chain of tests in CreateEnvelopeWidget must name the same tags: one accepted
// here but not handled there would yield a null widget.
bool IsEnvelopeWidgetTag(std::string_view inTag)
{
    return inTag == "kyvmultisegment" || inTag == "syncedkyvmultisegment" || inTag == "kyvnotecurveeditor" ||
           inTag == "kyvoriginallvlscl" || inTag == "kyvdadsr" || inTag == "kyvclassicenv" || inTag == "kyvpointsveil";
}

std::unique_ptr<SmartComponent> CreateEnvelopeWidget(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    // The view is built from pointer and length, since rapidxml names need not end in a null
    // character.
    const std::string_view tag(inNode.name(), inNode.name_size());
    if (tag == "kyvmultisegment")
        return JuceVorlakeLib::Envelopes::CreateFromXml<KyvMultiSegmentEnvelope>(ioBuilder, inNode, inName);
    if (tag == "syncedkyvmultisegment")
        return JuceVorlakeLib::Envelopes::CreateFromXml<SyncedKyvMultiSegmentEnvelope>(ioBuilder, inNode, inName);
    if (tag == "kyvnotecurveeditor")
        return JuceVorlakeLib::Envelopes::CreateFromXml<KyvNoteCurveEditor>(ioBuilder, inNode, inName);
    if (tag == "kyvoriginallvlscl")
    {
        // This widget takes its parameter ids straight from the node's record and needs no titles,
        // so it is constructed here without a factory of its own.
        const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, ioBuilder.GetShared());
        return std::make_unique<KyvOriginalLevelScaling>(inName, &ioBuilder, record.mParamIds);
    }
    if (tag == "kyvdadsr")
        return KyvDadsr::Create(ioBuilder, inNode, inName);
    if (tag == "kyvclassicenv")
        return KyvClassicEnvelope::Create(ioBuilder, inNode, inName);
    if (tag == "kyvpointsveil")
        return KyvPointsVeil::Create(ioBuilder, inNode, inName);
    // Reached for unknown tags only; the caller has to test for null.
    return nullptr;
}

} // namespace Vorlake::KYV
