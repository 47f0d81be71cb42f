// Item lists: on parameters (step by step, by reference, versioned), as root
// definitions, generated from/to ranges, and as block name lists.
#include "VorlakeProcessor/ContentLoader.h"
#include "VorlakeProcessor/ContentLoaderVersions.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/TextEncoding.h"
#include "basictools/Version.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr std::size_t kMaxItemTextLength = 256;

bool IsElementNamed(const XmlNode* inNode, std::string_view inName)
{
    return inNode->type() == rapidxml::node_element && XmlName(inNode) == inName;
}

ItemList* NewItemList(ContentLoader::ParsingContext& ioContext)
{
    if (ioContext.mDescriptors == nullptr)
        KYV_THROW("Item lists need a descriptor set");
    return ioContext.mDescriptors->AddItemList();
}

ItemList* FindNamedList(const ContentLoader::ParsingContext& inContext, const std::string& inListName)
{
    const auto found = inContext.mNamedItemLists.find(inListName);
    if (found == inContext.mNamedItemLists.end())
        KYV_THROW("Item List ", inListName, " not existing");
    return found->second;
}

std::int64_t NextCounter(const ItemList& inList, std::int64_t inDefault)
{
    return inList.mValues.empty() ? inDefault : static_cast<std::int64_t>(inList.mValues.back()) + 1;
}

// A number attribute of a range item: a finite value inside the limits, else
// an error naming file, list and attribute. Outside them the cut to a 32-bit
// integer is undefined behaviour (any item numbers, or a crash under a
// trapping build), and a from or step near the float limit makes items of
// infinite value, which the host is then handed as text and values.
double RangeValue(const XmlAttribute* inAttribute, std::string_view inAttributeName, const std::string& inName,
                  const ContentLoader::ParsingContext& inContext, double inLow, double inHigh)
{
    const double value = ArithmeticExpression::Evaluate(XmlValue(inAttribute), inContext.mArithmeticConstants);
    if (!std::isfinite(value) || value < inLow || value > inHigh)
        KYV_THROW(PathToGenericUtf8(inContext.mCurrentFile), ": parameter ", inName, ": attribute ", inAttributeName,
                  " = ", value, " is out of range (", inLow, " to ", inHigh, ")");
    return value;
}

// The item number a default_item expression names: truncated toward zero to
// a 32-bit integer, so that the error names it as the whole number it is
// ("1234567", not the "1.23457e+06" of the double). A value no 32-bit integer
// holds (NaN among them) becomes the lowest one, as the x86 conversion
// instruction gives it, and so names no item.
std::int32_t TruncateToInt32(double inValue)
{
    constexpr double kLow = static_cast<double>(std::numeric_limits<std::int32_t>::min()) - 1.0;
    constexpr double kHigh = static_cast<double>(std::numeric_limits<std::int32_t>::max()) + 1.0;
    if (!(inValue > kLow && inValue < kHigh))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(inValue);
}

std::string FormatFloat(float inValue)
{
    std::ostringstream stream;
    stream << inValue;
    return stream.str();
}

} // namespace

// -- Reading list bodies ---------------------------------------------------------------------

namespace
{

struct ListBodyReader
{
    ContentLoader::ParsingContext& mContext;
    const std::string& mName;
    bool mTransmitted;
    ItemList& mList;
    std::int64_t mCounter = 0;

    void Read(const XmlNode* inNode,
              ItemList* (*inRange)(ItemList*, const XmlNode*, const std::string&, ContentLoader::ParsingContext&,
                                   std::int64_t&),
              bool (*inIf)(const XmlNode*, ContentLoader::ParsingContext&))
    {
        for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string_view element = XmlName(child);
            if (element == "if")
            {
                if (inIf(child, mContext))
                    Read(child, inRange, inIf);
            }
            else if (element == "item_list")
            {
                if (FindXmlAttribute(child, "version") != nullptr)
                    KYV_THROW(mName, ": can't have versionned item_list inside another item_list.");
                const ItemList* named = FindNamedList(mContext, GetRequiredAttribute(child, "name"));
                mList.Append(*named);
                mCounter = NextCounter(mList, 0);
            }
            else if (element == "item" && FindXmlAttribute(child, "from") != nullptr)
                inRange(&mList, child, mName, mContext, mCounter);
            else if (element == "item")
                ReadItem(child, element);
        }
    }

    void ReadItem(const XmlNode* inItem, std::string_view inElement)
    {
        std::string text = GetRequiredAttribute(inItem, "text");
        if (text.size() > kMaxItemTextLength)
            KYV_THROW("Item too long ", text);
        mList.mNames.push_back(std::move(text));
        const XmlAttribute* processorValue = FindXmlAttribute(inItem, "processorvalue");
        std::int32_t value = 0;
        if (processorValue != nullptr)
        {
            mList.mIsIdentity = false;
            // As atof in the C locale, whatever locale the host set.
            const double v = ParseDoubleLikeStrtod(XmlValue(processorValue));
            const bool whole = std::isfinite(v) && v >= std::numeric_limits<std::int32_t>::min() &&
                               v <= std::numeric_limits<std::int32_t>::max() && v == std::trunc(v);
            if (!whole)
            {
                CLog::Write("description", kLogError, "Node ", inElement, " in ", mName,
                            " uses a non int discrete value, the items should be mapped to int values for the "
                            "processor");
                KYV_THROW(mName,
                          " uses a non int discrete value, the items should be mapped to int values for the processor");
            }
            value = static_cast<std::int32_t>(v);
        }
        else
        {
            value = static_cast<std::int32_t>(mCounter);
            if (!mList.mIsIdentity)
            {
                CLog::Write("description", kLogError, "Node ", inElement, " in ", mName,
                            " uses item without specifying the value for the processor\nIf you prefer to have "
                            "automatic values use just never set the processor value for any of the items and values "
                            "will be starting at zero like an enumeration ");
                if (mTransmitted)
                    KYV_THROW("Attribute (", "processorvalue", ") required not defined");
            }
        }
        mList.mValues.push_back(value);
        ++mCounter;
    }
};

} // namespace

ItemList* ContentLoader::ReadUnversionnedItemList(const XmlNode* inNode, ParsingContext& ioContext,
                                                  const std::string& inName, bool inTransmitted)
{
    std::size_t childCount = 0;
    const XmlNode* onlyChild = nullptr;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
        {
            ++childCount;
            onlyChild = child;
        }
    if (childCount == 1)
    {
        if (IsElementNamed(onlyChild, "item_list"))
            return FindNamedList(ioContext, GetRequiredAttribute(onlyChild, "name"));
        if (FindXmlAttribute(onlyChild, "from") != nullptr)
        {
            std::int64_t counter = 0;
            return GetPrecomputedFromToList(nullptr, onlyChild, inName, ioContext, counter);
        }
    }
    ItemList* list = NewItemList(ioContext);
    list->mNames.reserve(childCount);
    list->mValues.reserve(childCount);
    ListBodyReader reader{ioContext, inName, inTransmitted, *list};
    reader.Read(inNode, &ContentLoader::GetPrecomputedFromToList, &ContentLoader::EvaluateIfNode);
    return list;
}

void ContentLoader::ReadVersionedItemList(ParsingContext& ioContext, ParamDescriptor& ioDescriptor,
                                          const XmlNode* inItemList)
{
    ItemList* list = FindNamedList(ioContext, GetRequiredAttribute(inItemList, "name"));
    const std::string versionText = GetRequiredAttribute(inItemList, "version");
    if (ioDescriptor.mVersionedMappings.capacity() < 3)
        ioDescriptor.mVersionedMappings.reserve(3);
    VersionedDescriptor entry;
    entry.mVersion = ReadDescriptionVersion(versionText, ioContext);
    if (!ioDescriptor.mVersionedMappings.empty() &&
        IsVersionLower(entry.mVersion, ioDescriptor.mVersionedMappings.back().mVersion))
        throw CException("Versionned item lists must be ordered by version number", __FILE__, __LINE__);
    entry.mItemList = list;
    ioDescriptor.mVersionedMappings.push_back(std::move(entry));
    ioDescriptor.mItemList = list;
}

void ContentLoader::ReadParamItems(const XmlNode* inNode, ParsingContext& ioContext, ParamDescriptor& ioDescriptor)
{
    const std::string& name = ioDescriptor.mName;
    ioDescriptor.mIsList = true;
    ioDescriptor.mItemList = nullptr;
    ioDescriptor.mVersionedMappings.clear();

    bool versioned = false;
    bool normal = false;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (XmlName(child) == "item_list" && FindXmlAttribute(child, "version") != nullptr)
            versioned = true;
        else
            normal = true;
    }
    if (versioned && normal)
        KYV_THROW(name, ": can't have versionned item_list and normal items in the same param.");
    if (versioned)
    {
        for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
            if (IsElementNamed(child, "item_list"))
                ReadVersionedItemList(ioContext, ioDescriptor, child);
    }
    else
        ioDescriptor.mItemList =
            ReadUnversionnedItemList(inNode, ioContext, name, ioDescriptor.mTransmission != kNotSentToEngine);

    const std::size_t count = ioDescriptor.GetItemList().mNames.size();
    const XmlAttribute* defaultItem = FindXmlAttribute(inNode, "default_item");
    if (defaultItem != nullptr && count > 0)
    {
        const std::int32_t index =
            TruncateToInt32(ArithmeticExpression::Evaluate(XmlValue(defaultItem), ioContext.mArithmeticConstants));
        if (index < 0 || static_cast<std::size_t>(index) >= count)
            KYV_THROW(name, ": default_item ", index, " invalid. Parameter has ", count, " discrete values.");
        const float normalised = NormalisedOfItem(index, count);
        ioDescriptor.mDefaultValue = normalised;
        ioDescriptor.mResetValueNorm = normalised;
    }
    else
        ioDescriptor.mDefaultValue = 0.f;
}

// -- Generated ranges --------------------------------------------------------------------------

ItemList* ContentLoader::GetPrecomputedFromToList(ItemList* ioTarget, const XmlNode* inItem, const std::string& inName,
                                                  ParsingContext& ioContext, std::int64_t& ioCounter)
{
    const XmlAttribute* fromAttribute = FindXmlAttribute(inItem, "from");
    const XmlAttribute* toAttribute = FindXmlAttribute(inItem, "to");
    const XmlAttribute* nbAttribute = FindXmlAttribute(inItem, "nb");
    const XmlAttribute* stepAttribute = FindXmlAttribute(inItem, "step");
    const XmlAttribute* textAttribute = FindXmlAttribute(inItem, "text");
    if (fromAttribute == nullptr)
        throw CException("Internal error in GetPrecomputedFromToList.", __FILE__, __LINE__);

    constexpr double kIntLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kIntHigh = std::numeric_limits<std::int32_t>::max();
    std::string key = "__From";
    std::int32_t first = 0, last = 0;
    double from = 0.0, step = 1.0;
    std::uint64_t count = 0;
    bool wholeMode = false;
    if (toAttribute != nullptr)
    {
        if (nbAttribute != nullptr)
            KYV_THROW(inName, ": 'to' and 'nb' are mutually exclusive.");
        if (stepAttribute != nullptr)
            KYV_THROW(inName, ": 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.");
        first = static_cast<std::int32_t>(RangeValue(fromAttribute, "from", inName, ioContext, kIntLow, kIntHigh));
        last = static_cast<std::int32_t>(RangeValue(toAttribute, "to", inName, ioContext, kIntLow, kIntHigh));
        const double span = std::fabs(static_cast<double>(last) - static_cast<double>(first)) + 1.0;
        if (span > kMaxGeneratedItems)
            KYV_THROW(PathToGenericUtf8(ioContext.mCurrentFile), ": parameter ", inName, ": attributes from = ", first,
                      " and to = ", last, " give ", span, " items (at most ", kMaxGeneratedItems, ")");
        key += std::to_string(first) + "_To" + std::to_string(last);
    }
    else if (nbAttribute != nullptr)
    {
        from = static_cast<float>(RangeValue(fromAttribute, "from", inName, ioContext, -1e30, 1e30));
        if (stepAttribute != nullptr)
            step = RangeValue(stepAttribute, "step", inName, ioContext, -1e30, 1e30);
        count = static_cast<std::uint64_t>(RangeValue(nbAttribute, "nb", inName, ioContext, 0.0, kMaxGeneratedItems));
        // Whole-number keys only for values a 32-bit integer holds: a larger one
        // would be cut and two different lists would share one cache entry.
        wholeMode = step == std::trunc(step) && from == std::trunc(from) && std::fabs(step) <= kIntHigh &&
                    std::fabs(from) <= kIntHigh;
        if (wholeMode)
            key += std::to_string(static_cast<std::int32_t>(from)) + "_Step" +
                   std::to_string(static_cast<std::int32_t>(step)) + "_Nb" +
                   std::to_string(static_cast<std::int32_t>(count));
        else
            // "%f" as in the C locale whatever the host's (the key is a list name).
            key += FormatFixed(from) + "_Step" + FormatFixed(step) + "_Nb" + std::to_string(count);
    }
    const std::string prefix = textAttribute != nullptr ? std::string(XmlValue(textAttribute)) : std::string();
    if (!prefix.empty())
        key += "_" + prefix;

    ItemList* list = ioTarget;
    const auto cached = ioContext.mNamedItemLists.find(key);
    if (cached != ioContext.mNamedItemLists.end())
    {
        if (ioTarget == nullptr)
        {
            ioCounter = NextCounter(*cached->second, ioCounter);
            return cached->second;
        }
        ioTarget->Append(*cached->second);
        ioCounter = NextCounter(*ioTarget, ioCounter);
        return ioTarget;
    }
    if (toAttribute == nullptr && nbAttribute == nullptr)
        KYV_THROW(inName, ": 'from' requires 'to' or 'nb'.");
    if (list == nullptr)
    {
        list = NewItemList(ioContext);
        ioContext.mNamedItemLists.emplace(key, list);
    }

    std::int64_t value = ioCounter;
    if (const XmlAttribute* firstValue = FindXmlAttribute(inItem, "first-processor-value"))
        value = std::atoi(std::string(XmlValue(firstValue)).c_str());
    if (toAttribute != nullptr)
    {
        const std::int64_t direction = last >= first ? 1 : -1;
        for (std::int64_t i = first;; i += direction)
        {
            list->mNames.push_back(prefix + std::to_string(i));
            list->mValues.push_back(static_cast<std::int32_t>(value++));
            if (i == last)
                break;
        }
    }
    else
    {
        double x = from;
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const double shown = wholeMode ? std::trunc(x) : x;
            list->mNames.push_back(prefix + FormatFloat(static_cast<float>(shown)));
            list->mValues.push_back(static_cast<std::int32_t>(value++));
            x += step;
        }
    }
    ioCounter = value;
    return list;
}

const ItemList& ContentLoader::FindBlockNameList(const ParsingContext& inContext, const std::string& inBlockName,
                                                 std::size_t inExpected, const std::string& inListName)
{
    const auto found = inContext.mNamedItemLists.find(inListName);
    if (found == inContext.mNamedItemLists.end())
        KYV_THROW("can't find item_list ", inListName, " for block ", inBlockName);
    if (found->second->mNames.size() != inExpected)
        KYV_THROW("item_list ", inListName, " has ", found->second->mNames.size(), " values but block ", inBlockName,
                  " expects ", inExpected);
    return *found->second;
}

} // namespace Vorlake::WrapperLib
