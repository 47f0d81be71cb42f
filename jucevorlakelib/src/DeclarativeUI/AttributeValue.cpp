#include "DeclarativeUI/AttributeValue.h"

#include "basictools/StringUtils.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

std::string ColourText(juce::Colour inColour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%08X", static_cast<unsigned>(inColour.getARGB()));
    return buffer;
}

[[noreturn]] void TextError(const std::string& inText, const char* inTail)
{
    throw std::invalid_argument("std::string attribute '" + inText + "' " + inTail);
}
[[noreturn]] void ColourError(juce::Colour inColour, const char* inTail)
{
    throw std::invalid_argument("Colour attribute '" + ColourText(inColour) + "' " + inTail);
}
[[noreturn]] void RangeError(const std::string& inNumber, const char* inType)
{
    throw std::out_of_range("Attribute value '" + inNumber + "' doesn't fit in " + inType + ".");
}
} // namespace

AttributeKind AttributeValue::GetKind() const
{
    switch (GetTag())
    {
        case BoolTag:
            return AttributeKind::Bool;
        case SignedTag:
            return AttributeKind::Int;
        case UnsignedTag:
            return AttributeKind::Unsigned;
        case DoubleTag:
            return AttributeKind::Double;
        case TextTag:
        case TextReferenceTag:
            return AttributeKind::String;
        case ColourTag:
            break;
    }
    return AttributeKind::Colour;
}

const std::string& AttributeValue::Text() const
{
    if (const auto* text = std::get_if<std::string>(&mValue))
        return *text;
    return *std::get<const std::string*>(mValue);
}

std::string AttributeValue::Describe() const
{
    switch (GetTag())
    {
        case BoolTag:
            return std::get<bool>(mValue) ? "1" : "0";
        case SignedTag:
            return std::to_string(std::get<std::int64_t>(mValue));
        case UnsignedTag:
            return std::to_string(std::get<std::uint64_t>(mValue));
        case DoubleTag:
            return FormatFixed(std::get<double>(mValue));
        case TextTag:
        case TextReferenceTag:
            return Text();
        case ColourTag:
            break;
    }
    return ColourText(std::get<juce::Colour>(mValue));
}

AttributeValue::operator bool() const
{
    switch (GetTag())
    {
        case BoolTag:
            return std::get<bool>(mValue);
        case SignedTag:
            return std::get<std::int64_t>(mValue) != 0;
        case UnsignedTag:
            return std::get<std::uint64_t>(mValue) != 0;
        case DoubleTag:
        {
            const double v = std::get<double>(mValue);
            return v < 0.0 || v > 0.0;
        }
        case TextTag:
        case TextReferenceTag:
            TextError(Text(), "can't convert to bool.");
        case ColourTag:
            break;
    }
    ColourError(std::get<juce::Colour>(mValue), "can't convert to bool");
}

AttributeValue::operator std::int64_t() const
{
    switch (GetTag())
    {
        case BoolTag:
            return std::get<bool>(mValue) ? 1 : 0;
        case SignedTag:
            return std::get<std::int64_t>(mValue);
        case UnsignedTag:
        {
            const std::uint64_t v = std::get<std::uint64_t>(mValue);
            if (v >= (std::uint64_t{1} << 63))
                RangeError(Describe(), "an int64");
            return static_cast<std::int64_t>(v);
        }
        case DoubleTag:
        {
            const double v = std::get<double>(mValue);
            if (!(v >= -kTwoPow63 && v < kTwoPow63))
                RangeError(Describe(), "an int64");
            return static_cast<std::int64_t>(v);
        }
        case TextTag:
        case TextReferenceTag:
            TextError(Text(), "can't implicitly convert to int. Use ToInt()");
        case ColourTag:
            break;
    }
    ColourError(std::get<juce::Colour>(mValue), "can't convert to int");
}

AttributeValue::operator std::uint64_t() const
{
    switch (GetTag())
    {
        case BoolTag:
            return std::get<bool>(mValue) ? 1 : 0;
        case SignedTag:
        {
            const std::int64_t v = std::get<std::int64_t>(mValue);
            if (v < 0)
                RangeError(Describe(), "an uint64");
            return static_cast<std::uint64_t>(v);
        }
        case UnsignedTag:
            return std::get<std::uint64_t>(mValue);
        case DoubleTag:
        {
            const double v = std::get<double>(mValue);
            // Compared before truncation, so -0.5 is refused as -0.500000.
            if (!(v >= 0.0 && v < kTwoPow64))
                RangeError(Describe(), "an uint64");
            return static_cast<std::uint64_t>(v);
        }
        case TextTag:
        case TextReferenceTag:
            TextError(Text(), "can't implicitly convert to unsigned. Use ToUnsigned()");
        case ColourTag:
            break;
    }
    ColourError(std::get<juce::Colour>(mValue), "can't convert to int");
}

AttributeValue::operator double() const
{
    switch (GetTag())
    {
        case BoolTag:
            return std::get<bool>(mValue) ? 1.0 : 0.0;
        case SignedTag:
            return static_cast<double>(std::get<std::int64_t>(mValue));
        case UnsignedTag:
            return static_cast<double>(std::get<std::uint64_t>(mValue));
        case DoubleTag:
            return std::get<double>(mValue);
        case TextTag:
        case TextReferenceTag:
            TextError(Text(), "can't implicitly convert to double. Use ToDouble()");
        case ColourTag:
            break;
    }
    ColourError(std::get<juce::Colour>(mValue), "can't convert to double");
}

AttributeValue::operator const std::string&() const
{
    if (IsText())
        return Text();
    if (GetTag() == ColourTag)
        ColourError(std::get<juce::Colour>(mValue), "can't implicitly convert to string. Use ToString().");
    throw std::invalid_argument("Number attribute '" + Describe() +
                                "' can't implicitly convert to string. Use ToString().");
}

AttributeValue::operator std::string_view() const
{
    return static_cast<const std::string&>(*this);
}

AttributeValue::operator juce::Colour() const
{
    if (GetTag() == ColourTag)
        return std::get<juce::Colour>(mValue);
    if (IsText())
        TextError(Text(), "can't implicitly convert to Colour. Use ToColour()");
    throw std::invalid_argument("Number attribute '" + Describe() + "' can't convert to juce::Colour.");
}

AttributeValue::operator int() const
{
    const std::int64_t v = static_cast<std::int64_t>(*this);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        RangeError(std::to_string(v), "an int");
    return static_cast<int>(v);
}

AttributeValue::operator unsigned() const
{
    const std::uint64_t v = static_cast<std::uint64_t>(*this);
    if (v > std::numeric_limits<unsigned>::max())
        RangeError(std::to_string(v), "an unsigned");
    return static_cast<unsigned>(v);
}

AttributeValue::operator float() const
{
    const double v = static_cast<double>(*this);
    constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
    if (!(v >= -kLargest && v <= kLargest))
        RangeError(FormatFixed(v), "a float");
    return static_cast<float>(v);
}

bool AttributeValue::operator==(const AttributeValue& inOther) const
{
    switch (GetTag())
    {
        case BoolTag:
            return std::get<bool>(mValue) == static_cast<bool>(inOther);
        case SignedTag:
            return std::get<std::int64_t>(mValue) == static_cast<std::int64_t>(inOther);
        case UnsignedTag:
            return std::get<std::uint64_t>(mValue) == static_cast<std::uint64_t>(inOther);
        case DoubleTag:
        {
            const double left = std::get<double>(mValue);
            const double right = static_cast<double>(inOther);
            return !(right < left) && !(right > left);
        }
        case TextTag:
        case TextReferenceTag:
            return Text() == static_cast<const std::string&>(inOther);
        case ColourTag:
            break;
    }
    return std::get<juce::Colour>(mValue).getARGB() == static_cast<juce::Colour>(inOther).getARGB();
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
