// The creator shared by the product's widgets that find their parameters by
// title (a view's "rate1", a display's "coarse"): the widget gets the
// parameter list with the titles the XML gave them, then the common binding.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SShared.h"

#include <memory>
#include <string>

namespace Vorlake::KYV
{

template <class Widget>
std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
CreateTitledWidget(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                   const std::string& inName)
{
    JuceVorlakeLib::DeclarativeUI::SShared& shared = ioBuilder.GetShared();
    const JuceVorlakeLib::DeclarativeUI::ParametersAttributes record =
        JuceVorlakeLib::DeclarativeUI::ReadParametersAttributes(&inNode, inName, shared);
    auto widget = std::make_unique<Widget>(inName, &ioBuilder, record.mParamIds, record.mTitles);
    JuceVorlakeLib::DeclarativeUI::FinishParameterWidget(inNode, inName, shared, record, *widget, *widget, false);
    return widget;
}

} // namespace Vorlake::KYV
