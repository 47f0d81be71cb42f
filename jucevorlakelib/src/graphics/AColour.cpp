/*
 * Turns the colour texts of XML attributes into juce::Colour values and keeps a table of named
 * look-and-feel colours. An attribute's text passes through GetRequiredColourAttribute or
 * GetOptionalColourAttribute to ColourFromAttribute and on to ParseColourExpression, which takes
 * mixes and alpha forms apart and tries constants before literal colours. These static functions
 * work from the BasicShared context they are handed and do not touch the table, which GetColour
 * reads and SetColour changes. Text that no step recognises ends in an exception, so callers of
 * the attribute functions have no failure value to check.
 */
#include "graphics/AColour.h"

#include "DeclarativeUI/BasicShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/NumberText.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

std::optional<juce::Colour> AColour::ParseColourText(std::string_view inText)
{
    const juce::String text(inText.data(), inText.size());
    const juce::Colour white(0xFFFFFFFFu);
    // An unknown name is answered with the default passed in, so a white result is ambiguous: it
    // means either not found or the name white itself. The separate comparison with "white" below
    // settles that case.
    const juce::Colour named = juce::Colours::findColourForName(text, white);
    if (named != white)
        return named;
    if (inText == "white")
        return white;
    // The prefix goes before the digits are counted, so that "0x112233" is measured as six digits
    // and not as eight characters.
    std::string_view digits = inText;
    if (digits.starts_with("#"))
        digits.remove_prefix(1);
    else if (digits.size() >= 2 && (digits.starts_with("0x") || digits.starts_with("0X")))
        digits.remove_prefix(2);
    // Exactly six or eight digits pass; a short form such as "#FFF" gives nothing. The digit check
    // also lets the loop below convert without testing each character again.
    if ((digits.size() != 6 && digits.size() != 8) ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return std::nullopt;
    std::uint32_t value = 0;
    // Digits sort below letters in ASCII, so c <= '9' separates the two, and | 0x20 folds capitals
    // to small letters: 'B' becomes 'b' and counts as 11. Eight digits fill the 32 bits exactly,
    // so nothing overflows.
    for (const char c : digits)
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    // Six digits carry no alpha and would come out fully transparent: "#1A2B3C" reads as
    // 0x001A2B3C and becomes 0xFF1A2B3C here. With eight digits the first pair is the alpha.
    if (digits.size() == 6)
        value |= 0xFF000000u;
    return juce::Colour(value);
}

juce::Colour AColour::ColourFromText(std::string_view inText)
{
    if (const std::optional<juce::Colour> colour = ParseColourText(inText))
        return *colour;
    KYV_THROW("Attribute color malformed ", inText);
}

std::optional<juce::Colour> AColour::FindColourConstant(const DeclarativeUI::BasicShared& inContext,
                                                        std::string_view inText)
{
    std::string_view name = inText;
    // The wrapping is cut off by length: "${AB}" has five characters, so substr(2, 2) leaves AB,
    // and "{AB}" has four, so substr(1, 2) does the same. Text without both ends of a wrapping is
    // looked up as it stands.
    if (name.size() >= 3 && name.starts_with("${") && name.ends_with("}"))
        name = name.substr(2, name.size() - 3);
    else if (name.size() >= 2 && name.starts_with("{") && name.ends_with("}"))
        name = name.substr(1, name.size() - 2);
    const auto it = inContext.mColourConstants.find(name);
    if (it == inContext.mColourConstants.end())
        return std::nullopt;
    return juce::Colour(it->second);
}

// Values are written alpha first, so scrollbar-bg and sc-hover start out fully transparent. A new
// name has to be entered here, because SetColour refuses names that the table lacks.
AColour::AColour()
    : mNamedColours{{"combobox-text", juce::Colour(0xFFFFFFFFu)},
                    {"combobox-bg", juce::Colour(0xFF050505u)},
                    {"popupmenu-bg", juce::Colour(0xFF2E3033u)},
                    {"popupmenu-active-bg", juce::Colour(0xFF1B1C1Fu)},
                    {"popupmenu-text", juce::Colour(0xFFF0F0F0u)},
                    {"popupmenu-active-text", juce::Colour(0xFFFFFFFFu)},
                    {"popupmenu-separator-color", juce::Colour(0xFFF0F0F0u)},
                    {"popupmenu-header-color", juce::Colour(0xFFF0F0F0u)},
                    {"scrollbar-bg", juce::Colour(0x00FFFFFFu)},
                    {"scrollbar-thumb", juce::Colour(0xFF878584u)},
                    {"label-passive", juce::Colour(0xFF7AACDEu)},
                    {"label-active-blue", juce::Colour(0xFFBFDFFFu)},
                    {"label-active-orange", juce::Colour(0xFFFF9900u)},
                    {"bg-darkblue", juce::Colour(0xFF0F1D2Au)},
                    {"spark-darkgrey", juce::Colour(0xFF1A1A1Au)},
                    {"spark-grey", juce::Colour(0xFFD1D1D1u)},
                    {"spark-blue", juce::Colour(0xFF008FF7u)},
                    {"sc-default-text", juce::Colour(0xFF000000u)},
                    {"sc-hover", juce::Colour(0x00FFFFFFu)},
                    {"window-bg", juce::Colour(0xFF27272Du)},
                    {"window-title-text", juce::Colour(0xFFB3B3B3u)},
                    {"window-title-text-inactive", juce::Colour(0xFFB3B3B3u)},
                    {"window-title-bg", juce::Colour(0xFF111015u)}}
{
}

juce::Colour AColour::GetColour(const std::string& inName) const
{
    const auto it = mNamedColours.find(inName);
    if (it != mNamedColours.end())
        return it->second;
    CLog::Write("gui", kLogError, KYV_LOG_HERE, "Colour ", inName, " not found.");
    return juce::Colour(0xFFFF0000u);
}

void AColour::SetColour(const std::string& inName, juce::Colour inColour)
{
    // A find is used because operator[] would add the unknown name to the table instead of letting
    // it be refused.
    const auto it = mNamedColours.find(inName);
    if (it == mNamedColours.end())
        KYV_THROW("Colour ", inName, " not defined.");
    it->second = inColour;
}

juce::Colour AColour::ColourFromAttribute(const XmlAttribute* inAttribute, const DeclarativeUI::BasicShared& inContext)
{
    // GetOptionalColourAttribute deals with a missing attribute before it calls this, so null here
    // is a caller's error and not a matter of the XML content.
    if (inAttribute == nullptr)
        KYV_THROW("Attribute color empty - should be tested before calling function");
    return ParseColourExpression(inContext, std::string(XmlValue(inAttribute)));
}

juce::Colour AColour::GetRequiredColourAttribute(std::string_view inName, const XmlNode* inNode,
                                                 const XmlNode* inStyleNode,
                                                 const DeclarativeUI::BasicShared& inContext, std::string_view inOwner)
{
    const XmlAttribute* attribute = DeclarativeUI::XMLUtils::GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
        DeclarativeUI::XMLUtils::ThrowRequiredAttribute(inName, inOwner);
    return ColourFromAttribute(attribute, inContext);
}

juce::Colour AColour::GetOptionalColourAttribute(std::string_view inName, const XmlNode* inNode,
                                                 const XmlNode* inStyleNode, juce::Colour inDefault,
                                                 const DeclarativeUI::BasicShared& inContext)
{
    const XmlAttribute* attribute = DeclarativeUI::XMLUtils::GetAttribute(inName, inNode, inStyleNode);
    // The default covers an absent attribute only. One that is present but empty or malformed
    // still throws from ParseColourExpression.
    return attribute == nullptr ? inDefault : ColourFromAttribute(attribute, inContext);
}

namespace
{
// A number written in a colour text ("50", "0.5x"): the leading number; a
// text that does not start with one, or whose number is beyond the float
// range either way, is refused with the matching stof message, and "nan"
// reads as 0 so that clamping gives a defined result.
float ReadColourNumber(std::string_view inText)
{
    float value = 0.0f;
    std::size_t consumed = 0;
    // The consumed length is not looked at afterwards, which is why trailing characters after the
    // number are accepted.
    const std::errc read = NumberTextDetail::ReadFloating(inText, value, consumed);
    if (read == std::errc::result_out_of_range)
        throw std::out_of_range("stof argument out of range");
    if (read != std::errc())
        throw std::invalid_argument("invalid stof argument");
    return std::isnan(value) ? 0.0f : value;
}
} // namespace

// The forms are tried in a fixed order: mix, then NAME/alpha, then constants, then literal
// colours. Mix has to come before the slash test, so that in mix(A/50,B,0.5) the slash reaches the
// recursive call for A/50 instead of splitting the whole text.
juce::Colour AColour::ParseColourExpression(const DeclarativeUI::BasicShared& inContext, const std::string& inText)
{
    if (inText.empty())
        KYV_THROW("Attribute color empty");
    if (inText.find("mix") != std::string::npos)
    {
        // The first group is greedy, so the text splits at its last two commas:
        // mix(mix(a,b,0.5),c,0.25) gives mix(a,b,0.5), c and 0.25. No space may stand before the
        // amount. Being static, the expression is compiled once.
        static const std::regex kMix(R"(mix\((.*),(.*),([+-]?([0-9]*[.])?[0-9]+)\))", std::regex::ECMAScript);
        std::smatch match;
        if (!std::regex_match(inText, match, kMix))
            KYV_THROW("Attribute color malformed ", inText,
                      ". Expecting color formated as mix(colorA,colorB,amountOfB).");
        const juce::Colour a = ParseColourExpression(inContext, match[1].str());
        const juce::Colour b = ParseColourExpression(inContext, match[2].str());
        // The pattern admits a sign and values above one, so the amount is limited here: -0.2
        // gives pure a and 1.7 gives pure b.
        const float amount = std::clamp(ReadColourNumber(match[3].str()), 0.0f, 1.0f);
        return a.interpolatedWith(b, amount);
    }
    if (inText.find('/') != std::string::npos)
    {
        std::vector<std::string> pieces;
        SplitString(inText, pieces, "/", false);
        if (pieces.size() != 2)
            KYV_THROW("Attribute color malformed ", inText, ". Expecting color formated as COLOR_NAME/alpha_value.");
        // Only constants can stand before the slash; a toolkit name or hexadecimal text is not
        // tried. The name is looked up as written first and after expansion second.
        std::optional<juce::Colour> colour = FindColourConstant(inContext, pieces[0]);
        if (!colour)
            colour = FindColourConstant(inContext, inContext.ExpandBase(pieces[0]));
        if (!colour)
            KYV_THROW(pieces[0], " is not a valid color constant name.");
        const float percent = std::clamp(ReadColourNumber(pieces[1]), 0.0f, 100.0f);
        // The percentage scales the constant's own alpha and does not replace it: a constant with
        // alpha 200 and "/50" ends at 200 * 50 * 0.01 = 100.
        const float alpha = static_cast<float>(colour->getAlpha()) * percent * 0.01f;
        return colour->withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(alpha))));
    }
    // Constants come before literals, so a constant that shares its name with a toolkit colour
    // wins over it.
    if (const auto colour = FindColourConstant(inContext, inText))
        return *colour;
    const std::string resolved = inContext.ExpandBase(inText);
    if (const auto colour = FindColourConstant(inContext, resolved))
        return *colour;
    if (const auto colour = ParseColourText(inText))
        return *colour;
    // The last attempt throws on failure, and its message then shows the expanded text rather than
    // the one written in the XML.
    return ColourFromText(resolved);
}

} // namespace Vorlake::JuceVorlakeLib
