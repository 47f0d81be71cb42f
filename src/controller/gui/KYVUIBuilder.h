// The product's UI builder: the wrapper's builder with the product's name and
// the widgets and actions that only this synthesizer has, created by tag.
#pragma once

#include "GUI/JucedUIBuilder.h"

namespace Vorlake::KYV
{

class KYVUIBuilder : public WrapperLib::JucedUIBuilder
{
public:
    using JucedUIBuilder::JucedUIBuilder;

    // The product's widgets and actions by tag (letter case counts), for any
    // builder: this one, and builders over a parameter model in tests and
    // tools. Null for a tag that is not the product's; a node without
    // "title" throws, whatever its tag.
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    CreateProductComponent(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode);
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::ISmartComponentListener>
    CreateProductAction(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode);
    // The tags those two make.
    static bool IsProductComponentTag(std::string_view inTag);
    static bool IsProductActionTag(std::string_view inTag);

protected:
    std::string GetProductName() const override { return "KYV V"; }
    // The wrapper's tags first, then the product's.
    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override;
    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::ISmartComponentListener>
    CreateCustomAction(const XmlNode& inNode, const std::string& inTitle) override;
    bool IsCustomComponentTag(std::string_view inTag) const override
    {
        return JucedUIBuilder::IsCustomComponentTag(inTag) || IsProductComponentTag(inTag);
    }
    bool IsCustomActionTag(std::string_view inTag) const override { return IsProductActionTag(inTag); }
};

} // namespace Vorlake::KYV
