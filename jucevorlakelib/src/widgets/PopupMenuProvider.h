// Popup menus of the widgets are modal: the widget waits for the choice. The
// provider that answers can be replaced, so that tests and the UI probe give
// the choice instead of a person.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Vorlake::JuceVorlakeLib
{

// Answers a menu with the chosen item id, 0 when dismissed.
using PopupMenuProvider = std::function<int(const juce::PopupMenu&, const juce::PopupMenu::Options&)>;

// Null restores the toolkit's modal menu.
void SetPopupMenuProvider(PopupMenuProvider inProvider);

// Shows the menu modally (or asks the injected provider) and returns the
// chosen item id, 0 when nothing was chosen. A menu that would run past the
// editor's window (a row's menu low in a list) is moved inside it, where a
// user can reach its items and the host's window shows them.
int ShowPopupMenu(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions);

} // namespace Vorlake::JuceVorlakeLib
