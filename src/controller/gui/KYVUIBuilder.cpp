#include "controller/gui/KYVUIBuilder.h"
#include "controller/gui/envelopes/EnvelopeWidgets.h"

#include "widgets/meters/VuMeter.h"

#include "basictools/Exception.h"

#include <string_view>

namespace Vorlake::KYV
{
using JuceVorlakeLib::DeclarativeUI::SmartComponent;

std::unique_ptr<SmartComponent> KYVUIBuilder::CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle)
{
    const std::string_view tag(inNode.name(), inNode.name_size());
    if (IsEnvelopeWidgetTag(tag))
    {
        if (inNode.first_attribute("title") == nullptr)
            KYV_THROW("Attribute (", "title", ") required not defined");
        return CreateEnvelopeWidget(*this, inNode, inTitle);
    }
    if (tag != "kyvvumeter")
        return JucedUIBuilder::CreateCustomComponent(inNode, inTitle);
    if (inNode.first_attribute("title") == nullptr)
        KYV_THROW("Attribute (", "title", ") required not defined");
    return JuceVorlakeLib::KyvVuMeter::Create(*this, inNode, inTitle);
}

} // namespace Vorlake::KYV
