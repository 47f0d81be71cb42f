// The tutorial editor's look: the product's own, unchanged; each editor panel
// that colours its buttons owns one, so the window never shares the editor
// view's instance.
#pragma once

#include "ALookAndFeel.h"

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
class TELookAndFeel : public ALookAndFeel
{
public:
    TELookAndFeel() : ALookAndFeel(OwnInstance{}) {}
};
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
