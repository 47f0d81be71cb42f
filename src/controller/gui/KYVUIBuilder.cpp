/*
 * Turns nodes of the editor's XML into the product's own widgets and actions, chosen by tag name.
 * This builder comes in through CreateCustomComponent and CreateCustomAction, which pass
 * themselves to the static functions; these keep no state, so another builder can call them
 * directly. Each creation expands the title first and then hands node and title to the class that
 * fits the tag. The two tag predicates repeat the names tested in the creation functions, so a new
 * tag must be added in both places.
 */
#include "controller/gui/KYVUIBuilder.h"

#include "controller/gui/ProductParams.h"
#include "controller/gui/actions/CurrentPresetLink.h"
#include "controller/gui/actions/DisplayActions.h"
#include "controller/gui/actions/ModDestManager.h"
#include "controller/gui/envelopes/EnvelopeWidgets.h"
#include "controller/gui/widgets/AlgorithmViewer.h"
#include "controller/gui/widgets/OperatorFrequency.h"
#include "widgets/meters/VuMeter.h"

#include "DeclarativeUI/SShared.h"

#include "basictools/Exception.h"

#include <string_view>

namespace Vorlake::KYV
{
using JuceVorlakeLib::DeclarativeUI::ISmartComponentListener;
using JuceVorlakeLib::DeclarativeUI::SmartComponent;
using JuceVorlakeLib::DeclarativeUI::UIBuilder;

namespace
{
// The node's "title" with the build's constants expanded; required.
std::string TitleOf(UIBuilder& ioBuilder, const XmlNode& inNode)
{
    const XmlAttribute* title = inNode.first_attribute("title");
    if (title == nullptr)
        KYV_THROW("Attribute (", "title", ") required not defined");
    return ioBuilder.GetShared().ExpandBase(std::string(XmlValue(title)));
}
} // namespace

std::unique_ptr<SmartComponent> KYVUIBuilder::CreateProductComponent(UIBuilder& ioBuilder, const XmlNode& inNode)
{
    // The view takes the node's own name length, so the comparisons below do not rely on a
    // terminating zero in the parsed text.
    const std::string_view tag(inNode.name(), inNode.name_size());
    const std::string title = TitleOf(ioBuilder, inNode);
    if (tag == "algorithm-viewer")
        return AlgorithmViewer::Create(ioBuilder, inNode, title);
    if (tag == "operator")
        return Operator::Create(ioBuilder, inNode, title);
    if (tag == "operator-frequency")
        return OperatorFrequency::Create(ioBuilder, inNode, title);
    if (tag == "kyvvumeter")
        return JuceVorlakeLib::KyvVuMeter::Create(ioBuilder, inNode, title);
    // IsProductComponentTag asks the same function, so the envelope tags need no list of their own
    // in either place.
    if (IsEnvelopeWidgetTag(tag))
        return CreateEnvelopeWidget(ioBuilder, inNode, title);
    return nullptr;
}

std::unique_ptr<ISmartComponentListener> KYVUIBuilder::CreateProductAction(UIBuilder& ioBuilder, const XmlNode& inNode)
{
    const std::string_view tag(inNode.name(), inNode.name_size());
    const std::string title = TitleOf(ioBuilder, inNode);
    if (tag == "moddestmanager")
        return ModDestManager::Create(ioBuilder, inNode, title);
    if (tag == "hoveredwaveformdisplay")
        return HoveredWaveformDisplay::Create(ioBuilder, inNode, title);
    if (tag == "pandisabler")
    {
        // PanDisabler needs the whole ordered list, because the position of an id decides its
        // role. A node that gives only a single parameter 7 yields {7}: a selected operator
        // without mask or pans.
        const auto record =
            JuceVorlakeLib::DeclarativeUI::ReadParametersAttributes(&inNode, title, ioBuilder.GetShared());
        return std::make_unique<PanDisabler>(title, &ioBuilder, ParamListOf(record));
    }
    if (tag == "pseudodisabler")
        return PseudoDisabler::Create(ioBuilder, inNode, title);
    if (tag == "currentpresetlink")
        return CurrentPresetLink::Create(ioBuilder, inNode, title);
    return nullptr;
}

bool KYVUIBuilder::IsProductComponentTag(std::string_view inTag)
{
    return inTag == "algorithm-viewer" || inTag == "operator" || inTag == "operator-frequency" ||
           inTag == "kyvvumeter" || IsEnvelopeWidgetTag(inTag);
}

bool KYVUIBuilder::IsProductActionTag(std::string_view inTag)
{
    return inTag == "moddestmanager" || inTag == "hoveredwaveformdisplay" || inTag == "pandisabler" ||
           inTag == "pseudodisabler" || inTag == "currentpresetlink";
}

std::unique_ptr<SmartComponent> KYVUIBuilder::CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle)
{
    // The wrapper tries first, so a tag known to both makes the wrapper's component. Only the
    // wrapper receives inTitle; the product's path reads the title from the node again.
    if (std::unique_ptr<SmartComponent> wrapper = JucedUIBuilder::CreateCustomComponent(inNode, inTitle))
        return wrapper;
    return CreateProductComponent(*this, inNode);
}

std::unique_ptr<ISmartComponentListener> KYVUIBuilder::CreateCustomAction(const XmlNode& inNode,
                                                                          const std::string& /*inTitle*/)
{
    // Unlike components, actions are not offered to the wrapper first, which matches
    // IsCustomActionTag asking only the product's list.
    return CreateProductAction(*this, inNode);
}

} // namespace Vorlake::KYV
