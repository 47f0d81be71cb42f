// The product's envelope and keyboard-scaling widgets by tag, for the
// product's UI builder (and for the tests and benchmarks, which build them
// against a parameter model of their own).
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <memory>
#include <string>
#include <string_view>

namespace Vorlake::KYV
{

// "kyvmultisegment", "syncedkyvmultisegment", "kyvnotecurveeditor",
// "kyvoriginallvlscl", "kyvdadsr" and "kyvclassicenv" (letter case counts).
bool IsEnvelopeWidgetTag(std::string_view inTag);

// The widget of one of those tags, named inName; null for any other tag.
std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
CreateEnvelopeWidget(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                     const std::string& inName);

} // namespace Vorlake::KYV
