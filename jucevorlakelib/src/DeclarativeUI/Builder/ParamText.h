// Writing a text value to a bound parameter: the browsers' selections and
// other widgets that publish a name or a path through a parameter.
#pragma once

#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class IViewControlled;

// Sets the parameter of that id from a text through the view's controller:
// a data parameter takes the text and its terminating zero (cut at a
// character boundary to fit the block), a discrete one the value of that
// name, any other a normalised number; other texts are logged and ignored.
void SetParamValueFromText(IViewControlled& ioView, int inParamId, const std::string& inText, bool inNotify);

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
