// The attribute readers the drawables share: each looks prefix + name up on
// the node, then on the style node, and answers nothing when it is absent.
#pragma once

#include "DeclarativeUI/BasicShared.h"

#include "basictools/XmlTools.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DrawableReading
{

// The largest finite float, the bound of every float attribute of a drawable.
inline constexpr float kMaxFloat = 3.40282347e38f;

// An arithmetic expression over the double constants; a value above the
// maximum throws "attribute NAME too big: ..." with the name without prefix.
std::optional<float> ReadFloat(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                               const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared);
std::optional<int> ReadInt(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                           const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared);
// "0", "1", "false", "true" or a constant naming one.
std::optional<bool> ReadBool(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                             const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared);
// The value with the string constants expanded.
std::optional<std::string> ReadText(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                    const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared);
// Named colours, constants and colour expressions.
std::optional<juce::Colour> ReadColour(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                       const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared);

} // namespace Vorlake::JuceVorlakeLib::DrawableReading

#include "DeclarativeUI/AttributesTable.h"

#include <functional>

namespace Vorlake::JuceVorlakeLib
{
struct Gradient;
}

namespace Vorlake::JuceVorlakeLib::DrawableRows
{
using DeclarativeUI::AttributeAccessor;
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributesTable;
using DeclarativeUI::AttributeValue;

// A writable row whose getter and setter work on the holder as a D (a holder
// of another class throws std::bad_cast).
template <class D>
void Add(AttributesTable& ioTable, std::string_view inName, AttributeKind inKind, AttributeValue inDefault,
         std::function<AttributeValue(const D&)> inGetter, std::function<void(D&, const AttributeValue&)> inSetter,
         std::function<AttributeValue(const std::string&, const std::string&)> inParser = {},
         std::uint32_t inFlags = AttributeAccessor::kWritable)
{
    AttributeAccessor accessor;
    accessor.mKind = inKind;
    accessor.mDefault = std::move(inDefault);
    accessor.mGetter = [get = std::move(inGetter)](const AttributesHolder& inHolder) {
        return get(dynamic_cast<const D&>(inHolder));
    };
    accessor.mSetter = [set = std::move(inSetter)](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        set(dynamic_cast<D&>(ioHolder), inValue);
    };
    accessor.mParser = std::move(inParser);
    accessor.mFlags = inFlags;
    ioTable.AddAttribute(inName) = std::move(accessor);
}

// Every row of a part's table under a prefix. Each call looks the part's row up
// by name again; a row missing by then throws std::bad_function_call.
template <class D, class Part>
void Import(AttributesTable& ioTable, std::string_view inPrefix, const AttributesTable& inPartTable,
            const Part& (*inPart)(const D&))
{
    for (const auto& [name, row] : inPartTable.GetMap())
    {
        AttributeAccessor accessor;
        accessor.mKind = row.mKind;
        accessor.mDefault = row.mDefault;
        accessor.mParser = row.mParser;
        accessor.mFlags = row.mFlags;
        accessor.mGetter = [name = name, inPart](const AttributesHolder& inHolder) {
            const Part& part = inPart(dynamic_cast<const D&>(inHolder));
            const AttributeAccessor* found = part.GetAttributes().Find(name);
            if (found == nullptr || !found->mGetter)
                throw std::bad_function_call();
            return found->mGetter(part);
        };
        accessor.mSetter = [name = name, inPart](AttributesHolder& ioHolder, const AttributeValue& inValue) {
            Part& part = const_cast<Part&>(inPart(dynamic_cast<const D&>(ioHolder)));
            const AttributeAccessor* found = part.GetAttributes().Find(name);
            if (found == nullptr || !found->mSetter)
                throw std::bad_function_call();
            found->mSetter(part, inValue);
        };
        ioTable.AddAttribute(std::string(inPrefix) + name) = std::move(accessor);
    }
}

// The five rows of a drawable's gradient (gradient-size, gradient-type,
// mirror-gradient, gradient-color, gradient-direction) under a prefix. The
// getters read the effective gradient; the setters change one field of the
// drawable's own gradient (a copy of the effective one when it had none),
// without repaint.
void AddGradientGroup(AttributesTable& ioTable, std::string_view inPrefix,
                      std::function<const Gradient&(const AttributesHolder&)> inEffective,
                      std::function<Gradient&(AttributesHolder&)> inOwn);

} // namespace Vorlake::JuceVorlakeLib::DrawableRows
