// The product's UI builder: the wrapper's builder with the product's name;
// widgets of the product that do not exist yet are built as placeholders by
// the library.
#pragma once

#include "GUI/JucedUIBuilder.h"

namespace Vorlake::KYV
{

class KYVUIBuilder : public WrapperLib::JucedUIBuilder
{
public:
    using JucedUIBuilder::JucedUIBuilder;

protected:
    std::string GetProductName() const override { return "KYV V"; }
    // The product's own widgets, by tag; every other tag is the library's.
    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override;
};

} // namespace Vorlake::KYV
