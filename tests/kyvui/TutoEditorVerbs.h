// Script verbs of kyvui for the tutorial editor: the zone picker's zones and
// render scale, the viewport scrolled under it, and a tutorial editor
// controller over the built GUI (its listener) driven by verbs.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class UIBuilder;
}

namespace kyvui
{
//   render-scale S          every component of the GUI renders at scale S
//   zones PICKER            prints the picker's zones (id, area, scaledArea)
//   viewy ZOOMABLE Y        scrolls a zoomable component to vertical position Y
//   tuto-open PATH          the controller (made on first use) loads the file
//   tuto-new / tuto-select ID / tuto-delete ID / tuto-save
//   tuto-mode N / tuto-key K   the edit mode and the selected switch key
//   tuto-spell TEXT         spell-checks the text, printing the warnings
//   tuto-show               prints the controller's state
// False when the verb is not one of these.
bool TutoEditorVerb(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const std::string& inVerb,
                    std::istream& ioIn, std::ostream& ioOut);
// Ends the controller before the GUI goes.
void EndTutoEditorSession();
} // namespace kyvui
