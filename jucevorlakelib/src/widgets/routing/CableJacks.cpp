/*
 * Builds the two kinds of jack from their XML nodes. An input resolves its parameter attributes to
 * one routing parameter and then reads its item indices. An output needs its target text before it
 * can be constructed, so that is read first and a node without it yields no component. Indices and
 * cable colour may come from the node's style, but the target is taken from the node alone.
 */
#include "widgets/routing/CableJacks.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/XmlTools.h"

#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

std::unique_ptr<SmartComponent> CableInput::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto input = std::make_unique<CableInput>(inName);
    // A single id wins over a list; from a list only the first is used, and an empty one leaves
    // -1.
    input->mParamId =
        record.mParamId != -1 ? record.mParamId : (record.mParamIds.empty() ? -1 : record.mParamIds.front());
    input->ReadIndices(inNode, style);
    return input;
}

void CableInput::ReadIndices(const XmlNode& inNode, const XmlNode* inStyle)
{
    // An absent attribute keeps the default of -1, while text that is not a number becomes 0
    // through atoi.
    if (const XmlAttribute* none = XMLUtils::GetAttribute("none-index", &inNode, inStyle))
        mNoneIndex = std::atoi(std::string(XmlValue(none)).c_str());
    if (const XmlAttribute* bypass = XMLUtils::GetAttribute("bypass-index", &inNode, inStyle))
        mBypassIndex = std::atoi(std::string(XmlValue(bypass)).c_str());
}

std::string CableOutput::ReadOutTarget(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    // The target is the output's whole identity: without it the manager could
    // not place the output, so the node is refused here, naming the jack.
    const XmlAttribute* target = FindXmlAttribute(&inNode, "out-target");
    if (target == nullptr)
        KYV_THROW("Cable output ", inName, ": Attribute (out-target) required not defined");
    return ioBuilder.GetShared().ExpandConstants(std::string(XmlValue(target)));
}

std::unique_ptr<SmartComponent> CableOutput::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                    const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    auto output = std::make_unique<CableOutput>(inName, ReadOutTarget(ioBuilder, inNode, inName));
    // Without this attribute the cable colour stays at its default, which is fully transparent.
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("cable-color", &inNode, style))
        output->SetCableColour(AColour::ColourFromAttribute(colour, shared));
    return output;
}

} // namespace Vorlake::JuceVorlakeLib
