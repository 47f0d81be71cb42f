// Whether a widget makes the value text of a parameter its own way.
#pragma once

#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class IViewControlled;

// The text of the view's GetValueText when the widget makes its own; nothing
// when it leaves the text to the base's normalised value.
std::optional<std::string> GetOwnValueText(IViewControlled& ioView, int inParamId);
// Called by a widget's GetValueText that formats the value as the parameter
// does (no display mapping or precision of its own): the binding then shows
// the parameter's own text instead.
void LeaveValueTextToParameter();

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
