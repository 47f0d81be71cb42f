// Per-class descriptions of the attributes that drawables and widgets expose by
// name, and the interface of an object that has such attributes.
#pragma once

#include "DeclarativeUI/AttributeValue.h"
#include "DeclarativeUI/RegistryEntry.h"

#include <tsl/robin_map.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class AttributesHolder;

// Attribute names hash like signal and slot names (64-bit FNV-1a).
using AttributeNameHash = RegistryNameHash;

struct AttributeAccessor
{
    // May be written by name from outside (attribute slots refuse the others
    // as read only).
    static constexpr std::uint32_t kWritable = 1;
    // Left out by AttributesHolder::CopyAttributesFrom.
    static constexpr std::uint32_t kNotCopied = 2;
    // An image attribute declared by AttributesTable::AddImageAttribute.
    static constexpr std::uint32_t kImage = 4;

    AttributeKind mKind = AttributeKind::Bool;
    AttributeValue mDefault;
    std::function<AttributeValue(const AttributesHolder&)> mGetter;
    std::function<void(AttributesHolder&, const AttributeValue&)> mSetter;
    // (text, text) -> value; may be empty.
    std::function<AttributeValue(const std::string&, const std::string&)> mParser;
    std::uint32_t mFlags = 0;
};

class AttributesTable
{
public:
    using Map = tsl::robin_map<std::string, AttributeAccessor, AttributeNameHash, std::equal_to<>>;

    explicit AttributesTable(std::string inName = {}) : mName(std::move(inName)) {}

    // The accessor under the name, inserted empty when absent.
    AttributeAccessor& AddAttribute(std::string_view inName);
    // The accessor of that name, or null.
    const AttributeAccessor* Find(std::string_view inName) const;

    // Makes the attribute a constant of the value: every holder reads it, writes
    // are ignored, copies leave it out. Replaces any accessor of that name.
    AttributesTable& SetAttributeValue(std::string_view inName, const AttributeValue& inValue);
    // Declares the image attribute of that name: a SmartComponent reads the
    // image's resource path and loads the image from a path ("NO_IMAGE" clears).
    AttributesTable& AddImageAttribute(std::string_view inName);

    const std::string& GetName() const { return mName; }
    const Map& GetMap() const { return mAttributes; }

private:
    std::string mName;
    Map mAttributes;
};

// An object with named attributes described by a (per-class, shared) table.
class AttributesHolder
{
public:
    virtual ~AttributesHolder() = default;
    virtual const AttributesTable& GetAttributes() const = 0;

    // Copies every attribute value of another holder that differs from this
    // holder's, attribute by attribute; with different tables, by name and only
    // between accessors of the same kind. Getter and setter errors propagate
    // (values already written stay written).
    void CopyAttributesFrom(const AttributesHolder& inOther);
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
