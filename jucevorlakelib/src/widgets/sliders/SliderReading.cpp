#include "widgets/sliders/SliderReading.h"

#include "graphics/DrawableReading.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <map>

namespace Vorlake::JuceVorlakeLib::SliderReading
{

bool Reader::Has(std::string_view inName) const
{
    return DeclarativeUI::XMLUtils::GetAttribute(inName, mNode, mStyle) != nullptr;
}

float Reader::Float(std::string_view inName, float inDefault) const
{
    return DeclarativeUI::XMLUtils::GetAttributeWithMax<float>(inName, mNode, mStyle, inDefault,
                                                               mShared.mDoubleConstants, FLT_MAX);
}

int Reader::Int(std::string_view inName, int inDefault) const
{
    return DeclarativeUI::XMLUtils::GetAttributeWithMax<int>(inName, mNode, mStyle, inDefault, mShared.mDoubleConstants,
                                                             INT_MAX);
}

double Reader::Double(std::string_view inName, double inDefault) const
{
    return DeclarativeUI::XMLUtils::GetAttributeWithMax<double>(inName, mNode, mStyle, inDefault,
                                                                mShared.mDoubleConstants, DBL_MAX);
}

bool Reader::Bool(std::string_view inName, bool inDefault) const
{
    return DrawableReading::ReadBool(inName, {}, mNode, mStyle, mShared).value_or(inDefault);
}

std::optional<std::string> Reader::Text(std::string_view inName) const
{
    return DrawableReading::ReadText(inName, {}, mNode, mStyle, mShared);
}

std::string Reader::Text(std::string_view inName, const std::string& inDefault) const
{
    return Text(inName).value_or(inDefault);
}

juce::Colour Reader::Colour(std::string_view inName, juce::Colour inDefault) const
{
    return DrawableReading::ReadColour(inName, {}, mNode, mStyle, mShared).value_or(inDefault);
}

juce::Point<int> ParseShadowOffset(const std::string& inText)
{
    if (inText.empty())
        return {0, 0};
    const std::size_t comma = inText.find(',');
    if (comma == std::string::npos)
        KYV_THROW("shadow-offset needs two items \"x,y\", got '", inText, "'");
    const std::string first = inText.substr(0, comma);
    std::string second = inText.substr(comma + 1);
    second = second.substr(0, second.find(','));
    const std::map<std::string, double> none;
    const double y = ArithmeticExpression::Evaluate(second, none);
    const double x = ArithmeticExpression::Evaluate(first, none);
    return {static_cast<int>(x), static_cast<int>(y)};
}

AttributesTable CopyTable(const AttributesTable& inTable, std::string inName)
{
    AttributesTable table(std::move(inName));
    for (const auto& [name, row] : inTable.GetMap())
        table.AddAttribute(name) = row;
    return table;
}

} // namespace Vorlake::JuceVorlakeLib::SliderReading
