// Attribute reading and attribute-table rows shared by the slider base, the
// views and the feature mix-ins.
#pragma once

#include "DeclarativeUI/AttributesTable.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include <juce_graphics/juce_graphics.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Vorlake::JuceVorlakeLib::SliderReading
{
using DeclarativeUI::AttributeAccessor;
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributesTable;
using DeclarativeUI::AttributeValue;
using DeclarativeUI::SShared;

// Lookups on the node, then on its style node.
struct Reader
{
    const XmlNode* mNode;
    const XmlNode* mStyle;
    SShared& mShared;

    Reader(const XmlNode& inNode, SShared& ioShared)
        : mNode(&inNode), mStyle(ioShared.GetStyleNode(&inNode)), mShared(ioShared)
    {
    }
    // Lookups on the node alone (a child element that is data, not a widget).
    static Reader NodeOnly(const XmlNode& inNode, SShared& ioShared)
    {
        Reader reader(inNode, ioShared);
        reader.mStyle = nullptr;
        return reader;
    }
    bool Has(std::string_view inName) const;
    float Float(std::string_view inName, float inDefault) const;
    int Int(std::string_view inName, int inDefault) const;
    double Double(std::string_view inName, double inDefault) const;
    bool Bool(std::string_view inName, bool inDefault) const;
    // The text with the constants expanded; nothing when absent.
    std::optional<std::string> Text(std::string_view inName) const;
    std::string Text(std::string_view inName, const std::string& inDefault) const;
    juce::Colour Colour(std::string_view inName, juce::Colour inDefault) const;
};

// "x,y" of a shadow offset, each an arithmetic expression (second item read
// first); an empty text is (0, 0). A text with fewer than two items is
// refused instead of reading a coordinate that is not there.
juce::Point<int> ParseShadowOffset(const std::string& inText);

// A copy of a table's rows under a new name.
AttributesTable CopyTable(const AttributesTable& inTable, std::string inName);

// An attribute value as a member's type.
template <typename T>
T FromValue(const AttributeValue& inValue)
{
    if constexpr (std::is_same_v<T, std::string>)
        return static_cast<const std::string&>(inValue);
    else
        return static_cast<T>(inValue);
}

// One row bound to a member of a holder class (found by a cross-cast, so mix-in
// rows work on any slider they are part of); the setter repaints the component
// when the value changed and inRepaint is set. Rows repaint by default: after
// the build they are written by the attribute slots ("SetAttributeStr", the
// "Set<Name>" slots), which only call the setter and repaint nothing. A row
// that only stored its value would leave the author who edits a colour or a
// size looking at the old widget, with no sign that the write took, until
// some other repaint happens to show it.
template <typename Holder, typename T, typename Access>
AttributeAccessor& AddRow(AttributesTable& ioTable, std::string_view inName, AttributeKind inKind, T inDefault,
                          Access inAccess, bool inRepaint = true)
{
    AttributeAccessor& row = ioTable.AddAttribute(inName);
    row.mKind = inKind;
    row.mDefault = AttributeValue(inDefault);
    row.mGetter = [inAccess](const AttributesHolder& inHolder) {
        auto& holder = const_cast<Holder&>(dynamic_cast<const Holder&>(inHolder));
        auto& field = inAccess(holder);
        // A text is handed out as a reference to the member, not a copy: its
        // readers compare or copy it at once, while the widget lives.
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>)
            return AttributeValue(&field);
        else
            return AttributeValue(static_cast<T>(field));
    };
    row.mSetter = [inAccess, inRepaint](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        auto& holder = dynamic_cast<Holder&>(ioHolder);
        auto& field = inAccess(holder);
        const auto value = static_cast<std::decay_t<decltype(field)>>(FromValue<T>(inValue));
        if (field == value)
            return;
        field = value;
        if (inRepaint)
            if (auto* component = dynamic_cast<juce::Component*>(&ioHolder))
                component->repaint();
    };
    row.mFlags = AttributeAccessor::kWritable;
    return row;
}

#define KYV_SLIDER_ROW(Holder, table, name, kind, T, def, member)                                                      \
    ::Vorlake::JuceVorlakeLib::SliderReading::AddRow<Holder, T>(                                                       \
        table, name, kind, def, [](Holder & h) -> auto& { return h.member; })

// A row whose setter only stores: the value shows at the next repaint, so a
// run of rows written together costs no repaint each.
#define KYV_SLIDER_STORE_ROW(Holder, table, name, kind, T, def, member)                                                \
    ::Vorlake::JuceVorlakeLib::SliderReading::AddRow<Holder, T>(                                                       \
        table, name, kind, def, [](Holder & h) -> auto& { return h.member; }, false)

} // namespace Vorlake::JuceVorlakeLib::SliderReading
