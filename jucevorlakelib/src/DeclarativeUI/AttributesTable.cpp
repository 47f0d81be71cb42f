#include "DeclarativeUI/AttributesTable.h"

#include "DeclarativeUI/SmartComponent.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

AttributeAccessor& AttributesTable::AddAttribute(std::string_view inName)
{
    auto it = mAttributes.find(inName);
    if (it == mAttributes.end())
        it = mAttributes.emplace(std::string(inName), AttributeAccessor()).first;
    return it.value();
}

const AttributeAccessor* AttributesTable::Find(std::string_view inName) const
{
    const auto it = mAttributes.find(inName);
    return it == mAttributes.end() ? nullptr : &it->second;
}

AttributesTable& AttributesTable::SetAttributeValue(std::string_view inName, const AttributeValue& inValue)
{
    AttributeAccessor accessor;
    accessor.mKind = inValue.GetKind();
    accessor.mDefault = inValue;
    accessor.mGetter = [inValue](const AttributesHolder&) { return inValue; };
    accessor.mSetter = [](AttributesHolder&, const AttributeValue&) {};
    accessor.mFlags = AttributeAccessor::kWritable | AttributeAccessor::kNotCopied;
    AddAttribute(inName) = std::move(accessor);
    return *this;
}

AttributesTable& AttributesTable::AddImageAttribute(std::string_view inName)
{
    const std::string name(inName);
    AttributeAccessor accessor;
    accessor.mKind = AttributeKind::String;
    accessor.mDefault = AttributeValue(std::string());
    accessor.mGetter = [name](const AttributesHolder& inHolder) {
        return AttributeValue(static_cast<const SmartComponent&>(inHolder).GetNamedImagePath(name));
    };
    accessor.mSetter = [name](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        static_cast<SmartComponent&>(ioHolder).LoadNamedImage(name, static_cast<const std::string&>(inValue), 1);
    };
    accessor.mFlags = AttributeAccessor::kImage;
    AddAttribute(inName) = std::move(accessor);
    return *this;
}

namespace
{
void CopyOne(const AttributeAccessor& inSource, const AttributeAccessor& inTarget, const AttributesHolder& inFrom,
             AttributesHolder& ioTo)
{
    const AttributeValue from = inSource.mGetter(inFrom);
    const AttributeValue current = inTarget.mGetter(ioTo);
    if (from.GetKind() == current.GetKind() && current == from)
        return;
    inTarget.mSetter(ioTo, from);
}
} // namespace

void AttributesHolder::CopyAttributesFrom(const AttributesHolder& inOther)
{
    const AttributesTable& mine = GetAttributes();
    const AttributesTable& theirs = inOther.GetAttributes();
    for (const auto& [name, accessor] : mine.GetMap())
    {
        if ((accessor.mFlags & AttributeAccessor::kNotCopied) != 0)
            continue;
        if (&mine == &theirs)
        {
            CopyOne(accessor, accessor, inOther, *this);
            continue;
        }
        const AttributeAccessor* source = theirs.Find(name);
        if (source == nullptr || source->mKind != accessor.mKind)
            continue;
        CopyOne(*source, accessor, inOther, *this);
    }
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
