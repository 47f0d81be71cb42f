// The one entry through which every slider node of a GUI file is created: it
// works out the view and the type and picks the composed slider of that pair.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/sliders/ISlider.h"

#include <memory>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

// Node names that are sliders besides "slider" and "softbar".
bool IsSliderNodeName(std::string_view inName);

// Throws "ISlider: view unknown:'V'" or "ISlider: slider unknown. view:'V',
// type='T'" when no slider has that view (and type).
std::unique_ptr<ISlider> CreateSlider(const XmlNode& inNode, const std::string& inName,
                                      DeclarativeUI::IViewControllerGenerator* inGenerator,
                                      DeclarativeUI::SShared& ioShared);

// The dispatch roots; null when no slider has that combination.
std::unique_ptr<ISlider> CreatePlainSlider(std::string_view inView, std::string_view inType, const XmlNode& inNode,
                                           const std::string& inName,
                                           DeclarativeUI::IViewControllerGenerator* inGenerator,
                                           DeclarativeUI::SShared& ioShared);
std::unique_ptr<ISlider> CreateFeatureSliderByView(std::string_view inView, std::string_view inType,
                                                   const XmlNode& inNode, const std::string& inName,
                                                   DeclarativeUI::IViewControllerGenerator* inGenerator,
                                                   DeclarativeUI::SShared& ioShared);
std::unique_ptr<ISlider> CreateISliderByType(std::string_view inType, const XmlNode& inNode, const std::string& inName,
                                             DeclarativeUI::IViewControllerGenerator* inGenerator,
                                             DeclarativeUI::SShared& ioShared);

// Every (view, type) pair, in dispatch order (for tools and tests).
std::vector<std::pair<std::string, std::string>> ListSliderPairs();

// Registers the slider nodes with the UI builder.
void RegisterComposedSliderWidgets();

} // namespace Vorlake::JuceVorlakeLib
