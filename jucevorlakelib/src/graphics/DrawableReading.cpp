/*
 * Reads XML attributes into optionals, so that a drawable can tell an attribute that was not
 * written from one set to zero, false or empty text. Each reader finds the attribute by name and
 * prefix on the node or its style node, then converts it with the constants in BasicShared.
 * AddGradientGroup serves attribute access on live objects instead: it fills a table with getters
 * that read the effective gradient and setters that write the holder's own one.
 */
#include "graphics/DrawableReading.h"

#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include <limits>

namespace Vorlake::JuceVorlakeLib::DrawableReading
{
namespace XMLUtils = DeclarativeUI::XMLUtils;

namespace
{
// Shared by ReadFloat and ReadInt, which differ only in the type and the largest value they pass.
// The attribute's text is evaluated with the numeric constants first and converted to T
// afterwards, so both accept whatever expressions Evaluate does.
template <typename T>
std::optional<T> ReadNumber(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                            const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared, T inMaximum)
{
    const XmlAttribute* attribute = XMLUtils::GetPrefixedAttribute(inName, inPrefix, inNode, inStyleNode);
    if (attribute == nullptr)
        return std::nullopt;
    return XMLUtils::Detail::ConvertWithMax<T>(inName, XMLUtils::Detail::Evaluate(attribute, inShared.mDoubleConstants),
                                               inMaximum, nullptr);
}
} // namespace

std::optional<float> ReadFloat(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                               const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared)
{
    return ReadNumber<float>(inName, inPrefix, inNode, inStyleNode, inShared, kMaxFloat);
}

std::optional<int> ReadInt(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                           const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared)
{
    return ReadNumber<int>(inName, inPrefix, inNode, inStyleNode, inShared, std::numeric_limits<int>::max());
}

std::optional<bool> ReadBool(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                             const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared)
{
    const XmlAttribute* attribute = XMLUtils::GetPrefixedAttribute(inName, inPrefix, inNode, inStyleNode);
    if (attribute == nullptr)
        return std::nullopt;
    // The node's name serves as context for the parser. inNode is dereferenced here even when the
    // attribute came from the style node, so it must not be null whenever the attribute can be
    // found.
    const std::string_view context(inNode->name(), inNode->name_size());
    return XMLUtils::ParseBoolAttributeWithConstants(attribute, context, inShared.mDoubleConstants,
                                                     inShared.mStringConstants, inShared.UsesBraceSyntax());
}

std::optional<std::string> ReadText(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                    const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared)
{
    const XmlAttribute* attribute = XMLUtils::GetPrefixedAttribute(inName, inPrefix, inNode, inStyleNode);
    if (attribute == nullptr)
        return std::nullopt;
    // A present attribute gives a value even if its text is empty; only an absent one gives
    // nullopt.
    return inShared.ExpandConstants(std::string(XmlValue(attribute)));
}

std::optional<juce::Colour> ReadColour(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                       const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared)
{
    const XmlAttribute* attribute = XMLUtils::GetPrefixedAttribute(inName, inPrefix, inNode, inStyleNode);
    if (attribute == nullptr)
        return std::nullopt;
    return AColour::ColourFromAttribute(attribute, inShared);
}

} // namespace Vorlake::JuceVorlakeLib::DrawableReading

#include "graphics/Gradient.h"

namespace Vorlake::JuceVorlakeLib::DrawableRows
{

// Registers five attributes under the prefix; with "bg-" the first is "bg-gradient-size".
// inEffective and inOwn pick the gradient out of a holder at each access, so one table can serve
// many holders. The defaults are only recorded in the accessors: no gradient is touched here.
void AddGradientGroup(AttributesTable& ioTable, std::string_view inPrefix,
                      std::function<const Gradient&(const AttributesHolder&)> inEffective,
                      std::function<Gradient&(AttributesHolder&)> inOwn)
{
    const std::string prefix(inPrefix);
    // This helper may capture by reference because it runs only within this call. The getter and
    // setter it builds stay in the table afterwards, so they hold their own copies of inEffective
    // and inOwn and take over inGet and inSet by move.
    const auto add = [&](const char* inName, AttributeKind inKind, AttributeValue inDefault,
                         std::function<AttributeValue(const Gradient&)> inGet,
                         std::function<void(Gradient&, const AttributeValue&)> inSet) {
        AttributeAccessor accessor;
        accessor.mKind = inKind;
        accessor.mDefault = std::move(inDefault);
        accessor.mGetter = [inEffective, get = std::move(inGet)](const AttributesHolder& inHolder) {
            return get(inEffective(inHolder));
        };
        // inOwn is called twice, once to copy and once to store, so both calls have to return the
        // same gradient for the holder.
        accessor.mSetter = [inOwn, set = std::move(inSet)](AttributesHolder& ioHolder, const AttributeValue& inValue) {
            // Changed on a copy, so that a value of the wrong kind leaves the
            // gradient's fields as they were.
            Gradient changed = inOwn(ioHolder);
            set(changed, inValue);
            inOwn(ioHolder) = std::move(changed);
        };
        accessor.mFlags = AttributeAccessor::kWritable;
        // The accessor is moved into the table, so its kind, default, functions and flags must all
        // be set before this.
        ioTable.AddAttribute(prefix + inName) = std::move(accessor);
    };
    // The table handles the size as a double while the gradient stores a float, so a written value
    // may read back slightly rounded.
    add(
        "gradient-size", AttributeKind::Double, 1.0, [](const Gradient& inG) { return AttributeValue(inG.mSize); },
        [](Gradient& ioG, const AttributeValue& inV) { ioG.mSize = static_cast<float>(inV); });
    add(
        "gradient-type", AttributeKind::Int, 0, [](const Gradient& inG) { return AttributeValue(inG.mType); },
        [](Gradient& ioG, const AttributeValue& inV) { ioG.mType = static_cast<int>(inV); });
    add(
        "mirror-gradient", AttributeKind::Bool, false, [](const Gradient& inG) { return AttributeValue(inG.mMirror); },
        [](Gradient& ioG, const AttributeValue& inV) { ioG.mMirror = static_cast<bool>(inV); });
    // The stops travel as one text: the getter writes the list out and the setter replaces the
    // whole list with the parsed one, so a single stop cannot be changed alone.
    add(
        "gradient-color", AttributeKind::String, std::string(),
        [](const Gradient& inG) { return AttributeValue(inG.StopsText()); },
        [](Gradient& ioG, const AttributeValue& inV) {
            ioG.mStops = Gradient::ReadColourStops(static_cast<const std::string&>(inV), nullptr);
        });
    // A direction is kept as four coordinates, not as the word. The parsed array holds start x,
    // start y, end x and end y in that order, and the getter derives its text from the gradient
    // again.
    add(
        "gradient-direction", AttributeKind::String, std::string("down"),
        [](const Gradient& inG) { return AttributeValue(inG.DirectionText()); },
        [](Gradient& ioG, const AttributeValue& inV) {
            const auto direction = Gradient::ReadDirection(static_cast<const std::string&>(inV), "");
            ioG.mX0 = direction[0];
            ioG.mY0 = direction[1];
            ioG.mX1 = direction[2];
            ioG.mY1 = direction[3];
        });
}

} // namespace Vorlake::JuceVorlakeLib::DrawableRows
