// What the envelope panel manager and the envelope tabbed group share: their
// parameter list, their components found below the editor's root, and the
// binding of one of their parameters.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// Components are held weakly: a panel deleted before the action is skipped.
using ComponentRef = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;

namespace EnvelopeSwitching
{
// The node's parameter list; a node naming only "param" gives that one.
std::vector<int> ParamsOf(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle);
// The component of that name anywhere below the editor's root, or null.
DeclarativeUI::SmartComponent* FindBelowRoot(DeclarativeUI::UIBuilder& ioBuilder, const std::string& inName);
// Opens (OpenComponent) or closes (CloseComponent) a component that still exists.
void SetOpen(const ComponentRef& inComponent, bool inOpen);
DeclarativeUI::IBoundParameterController* ControllerOf(DeclarativeUI::IViewControlled& ioView, int inParamId);
} // namespace EnvelopeSwitching

} // namespace Vorlake::JuceVorlakeLib
