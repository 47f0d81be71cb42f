// A typed attribute value as it travels between XML, slots, the widget editor
// and the attribute tables of drawables and widgets.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// The declared type of an attribute.
enum class AttributeKind : std::uint8_t
{
    Bool = 0,
    Int = 1,
    Unsigned = 2,
    Double = 3,
    String = 4,
    Colour = 5,
};

class AttributeValue
{
public:
    // Tags in storage order. A text reference points to a text owned elsewhere
    // (typically a process-wide constant) and behaves exactly like an owned text.
    enum Tag : std::uint8_t
    {
        BoolTag = 0,
        SignedTag = 1,
        UnsignedTag = 2,
        DoubleTag = 3,
        TextTag = 4,
        TextReferenceTag = 5,
        ColourTag = 6,
    };

    AttributeValue() : mValue(false) {}
    AttributeValue(bool inValue) : mValue(inValue) {}
    AttributeValue(int inValue) : mValue(static_cast<std::int64_t>(inValue)) {}
    AttributeValue(std::int64_t inValue) : mValue(inValue) {}
    AttributeValue(unsigned inValue) : mValue(static_cast<std::uint64_t>(inValue)) {}
    AttributeValue(std::uint64_t inValue) : mValue(inValue) {}
    AttributeValue(float inValue) : mValue(static_cast<double>(inValue)) {}
    AttributeValue(double inValue) : mValue(inValue) {}
    AttributeValue(std::string inValue) : mValue(std::move(inValue)) {}
    AttributeValue(const char* inValue) : mValue(std::string(inValue)) {}
    // Not owned: the text must outlive every copy of the value.
    AttributeValue(const std::string* inReference) : mValue(inReference) {}
    AttributeValue(juce::Colour inValue) : mValue(inValue) {}

    Tag GetTag() const { return static_cast<Tag>(mValue.index()); }
    // The attribute kind of the stored value (both text tags give String).
    AttributeKind GetKind() const;
    bool IsText() const { return GetTag() == TextTag || GetTag() == TextReferenceTag; }

    // Conversions; a kind that does not convert throws std::invalid_argument, a
    // value that does not fit std::out_of_range. The messages show the value.
    explicit operator bool() const;
    operator std::int64_t() const;
    operator std::uint64_t() const;
    operator double() const;
    operator const std::string&() const;
    operator std::string_view() const;
    operator juce::Colour() const;
    operator int() const;
    operator unsigned() const;
    operator float() const;

    // By the kind of the left value: the right one converted to that kind is
    // equal (doubles: neither below nor above, so NaN equals anything).
    bool operator==(const AttributeValue& inOther) const;

private:
    // How the value is written in messages.
    std::string Describe() const;
    const std::string& Text() const;

    std::variant<bool, std::int64_t, std::uint64_t, double, std::string, const std::string*, juce::Colour> mValue;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
