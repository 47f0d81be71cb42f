// Script verbs of kyvui for the preset views: a Save As popup shown for a
// preset with a listener that prints what it hears, and presets dragged
// onto a drop zone from a stand-in preset list.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <istream>
#include <ostream>
#include <string>

namespace kyvui
{
// "saveas POPUP NAME PACK SUBTYPE" (quoted words) and "dragpresets ZONE
// PATH[;PATH...]". False when the verb is not one of these.
bool PresetScriptVerb(const std::string& inVerb, juce::Component& ioComponent, std::istream& ioIn, std::ostream& ioOut);
} // namespace kyvui
