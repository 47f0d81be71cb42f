/*
 * Turns the index ranges of replace nodes into a flat list of alias sets, then runs a callback
 * over the content once per set. ReplaceNodeGetListOfAliasMap collects the node and its groups and
 * lets ReadReplace append the sets of each range. ApplyReplaceNode walks that list, writes each
 * set into the shared constants and hands out the children of the set's node. The constants are
 * the channel to the callback: it sees the current set through ioShared, so they must be written
 * before it is called. The sets hold pointers into the XML tree, which has to outlive them.
 */
#include "DeclarativeUI/ReplaceNodes.h"

#include "DeclarativeUI/BasicShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cctype>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// Aliases are applied in name order, and each result is stored before the next value is expanded,
// so a later value that refers to an earlier alias gets its new text. If a name is missing, the
// exception leaves the aliases before it already changed.
void AliasMap::ApplyToStringConstants(std::map<std::string, std::string>& ioStringConstants, bool inBraceSyntax) const
{
    for (const auto& [name, value] : mAliases)
    {
        const auto it = ioStringConstants.find(name);
        if (it == ioStringConstants.end())
            KYV_THROW("Constant ", name, " has not been defined in string constants");
        it->second = inBraceSyntax ? ExpandStringConstants(value, ioStringConstants)
                                   : ResolveStringConstant(value, ioStringConstants);
    }
}

namespace
{
// Exactly one character counts, so "a" is a letter while "ab" and the empty text are not. The cast
// keeps negative char values out of std::isalpha, where they would be undefined behaviour.
bool IsLetter(std::string_view inText)
{
    return inText.size() == 1 && std::isalpha(static_cast<unsigned char>(inText[0])) != 0;
}

// A letter's position in the alphabet (a and A are 0).
int LetterIndex(char inLetter)
{
    return std::tolower(static_cast<unsigned char>(inLetter)) - 'a';
}

// One aliased value: a number, or a letter of the alphabet in a case.
struct AliasMode
{
    bool mLetters = false;
    bool mUpper = false;

    // In letter mode the value is an offset from 'A' or 'a': 2 gives "C" or "c". The caller has to
    // keep it within 0 to 25, as nothing is checked here.
    std::string Write(long long inValue) const
    {
        if (!mLetters)
            return std::to_string(inValue);
        return std::string(1, static_cast<char>((mUpper ? 'A' : 'a') + inValue));
    }
};

// A missing bound counts as 0, so to="3" without a from covers the four indices 0 to 3. A present
// one may be an arithmetic expression over the double constants.
int EvaluateBound(const XmlNode* inNode, const char* inName, const BasicShared& inShared)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    if (attribute == nullptr)
        return 0;
    return TruncateToInt(inName, ArithmeticExpression::Evaluate(XmlValue(attribute), inShared.mDoubleConstants));
}

// A further alias, from a numbered srcN attribute, that runs alongside the main one. Its value at
// index i is i + mOffset, written in its own mode, so letters can accompany a numeric range.
struct ExtraAlias
{
    std::string mName;
    long long mOffset = 0;
    AliasMode mMode;
};

// Appends the sets of one replace node: one per index and item child, or one per index when there
// are no items. Sets of earlier replace nodes stay in ioList untouched.
void ReadReplace(const XmlNode* inReplace, const XmlNode* inGroup, const BasicShared& inShared,
                 std::vector<AliasMap>& ioList)
{
    const XmlAttribute* fromAttribute = FindXmlAttribute(inReplace, "from");
    const XmlAttribute* toAttribute = FindXmlAttribute(inReplace, "to");
    AliasMode mode;
    long long from = 0;
    long long to = 0;
    // Letter mode needs both bounds to be single letters; with from="a" and to="5" both are
    // evaluated as expressions instead. The case of the from letter decides the output, so "a" to
    // "D" writes a, b, c, d.
    if (fromAttribute && toAttribute && IsLetter(XmlValue(fromAttribute)) && IsLetter(XmlValue(toAttribute)))
    {
        mode.mLetters = true;
        mode.mUpper = std::isupper(static_cast<unsigned char>(XmlValue(fromAttribute)[0])) != 0;
        from = LetterIndex(XmlValue(fromAttribute)[0]);
        to = LetterIndex(XmlValue(toAttribute)[0]);
    }
    else
    {
        from = EvaluateBound(inReplace, "from", inShared);
        to = EvaluateBound(inReplace, "to", inShared);
    }
    // The loop below counts upwards over an inclusive range whichever bound is larger. Equal
    // bounds give one index.
    const long long low = std::min(from, to);
    const long long high = std::max(from, to);

    std::vector<ExtraAlias> extras;
    // Numbering starts at src2 and stops at the first gap: with src2 and src4 but no src3, src4 is
    // not read.
    for (int n = 2;; ++n)
    {
        const std::string suffix = std::to_string(n);
        const XmlAttribute* src = FindXmlAttribute(inReplace, "src" + suffix);
        if (src == nullptr)
            break;
        ExtraAlias extra;
        extra.mName = std::string(XmlValue(src));
        // Without a fromN the alias is numeric and starts at 0. A letter start is checked against
        // the whole range here, before a set is built: for 1 to 4, "w" (22) reaches 25 and passes,
        // while "x" (23) would reach 26 and throws.
        const XmlAttribute* start = FindXmlAttribute(inReplace, "from" + suffix);
        long long first = 0;
        if (start != nullptr && IsLetter(XmlValue(start)))
        {
            extra.mMode.mLetters = true;
            extra.mMode.mUpper = std::isupper(static_cast<unsigned char>(XmlValue(start)[0])) != 0;
            first = LetterIndex(XmlValue(start)[0]);
            // Extra aliases take i + offset for every index i of the range, so
            // they cover first + (low - from) .. first + (high - from).
            if (first + (high - from) > 25)
                KYV_THROW("Can't use letters in array node because it would go after Z.");
            // This can trip only when from is greater than to, since otherwise low equals from and
            // the sum is first itself. From 3 down to 1 with "b" gives 1 + (1 - 3) = -1 and
            // throws.
            if (first + (low - from) < 0)
                KYV_THROW("Can't use letters in array node because it would go before A.");
        }
        else if (start != nullptr)
            first = TruncateToInt("from" + suffix,
                                  ArithmeticExpression::Evaluate(XmlValue(start), inShared.mDoubleConstants));
        // Storing the distance to the main range makes the value a plain addition later. With
        // from="1" and from2="10" the offset is 9, so index 1 writes 10 and index 4 writes 13.
        extra.mOffset = first - from;
        extras.push_back(std::move(extra));
    }
    std::sort(extras.begin(), extras.end(), [](const auto& a, const auto& b) { return a.mName < b.mName; });

    const XmlAttribute* src = FindXmlAttribute(inReplace, "src");
    const std::string srcName = src ? std::string(XmlValue(src)) : std::string();
    for (long long i = low; i <= high; ++i)
    {
        std::map<std::string, std::string> aliases;
        // A descending range is mirrored here: from 3 to 1, the indices 1, 2, 3 write 3, 2, 1.
        // Without a src there is no main alias, yet the range still determines how many sets are
        // made.
        if (!srcName.empty())
            aliases[srcName] = mode.Write(from <= to ? i : from + to - i);
        for (const ExtraAlias& extra : extras)
            aliases[extra.mName] = extra.mMode.Write(i + extra.mOffset);

        bool anyItem = false;
        // The items of one index share the aliases map, so an alias set by one item is still
        // present for the next unless that item overwrites it.
        for (const XmlNode* item = inReplace->first_node("item"); item != nullptr; item = item->next_sibling("item"))
        {
            anyItem = true;
            for (int n = 1;; ++n)
            {
                const std::string suffix = n == 1 ? std::string() : std::to_string(n);
                const XmlAttribute* itemSrc = FindXmlAttribute(item, "src" + suffix);
                // The first pair has no suffix and is not allowed to end the loop, so an item
                // without src reaches the required read below. From src2 on, a missing source ends
                // the list.
                if (n > 1 && itemSrc == nullptr)
                    break;
                const std::string itemSrcName = XMLUtils::GetRequiredStringAttribute("src" + suffix, item, nullptr);
                const std::string dest = XMLUtils::GetRequiredStringAttribute("dest" + suffix, item, nullptr);
                // Against this set's aliases only, not the file's constants.
                aliases[itemSrcName] = inShared.UsesBraceSyntax() ? ExpandStringConstants(dest, aliases)
                                                                  : ResolveStringConstant(dest, aliases);
            }
            ioList.push_back(AliasMap{aliases, inGroup});
            CLog::Write("gui", kLogNotice, "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ",
                        XMLUtils::GetStringAttribute("src", item, nullptr, ""),
                        " Dest = ", XMLUtils::GetStringAttribute("dest", item, nullptr, ""));
        }
        if (!anyItem)
        {
            ioList.push_back(AliasMap{std::move(aliases), inGroup});
            CLog::Write("gui", kLogNotice,
                        "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ", srcName, " Dest = ", i);
        }
    }
}
} // namespace

std::vector<AliasMap> ReplaceNodeGetListOfAliasMap(const XmlNode* inNode, const BasicShared& inShared)
{
    // The node itself comes first, so sets from its direct replace children precede those of its
    // groups, which follow in document order.
    std::vector<const XmlNode*> groups{inNode};
    bool seenGroup = false;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (XmlName(child) == "group")
        {
            seenGroup = true;
            groups.push_back(child);
        }
        else if (seenGroup)
            KYV_THROW("Group failed in ", XmlName(inNode),
                      ": as soon as there is a group, we cant have different children - move it to a group wihtout "
                      "replace");
    }
    std::vector<AliasMap> list;
    for (const XmlNode* group : groups)
    {
        const XmlNode* replace = group->first_node("replace");
        if (replace == nullptr)
        {
            // Content without a replace still needs one pass, so it gets a set with no aliases,
            // which changes no constant.
            list.push_back(AliasMap{{}, group});
            continue;
        }
        // Several replace nodes add up and are not combined: without items, ranges 1 to 3 and 1 to
        // 2 give 3 + 2 = 5 sets, not 6.
        for (; replace != nullptr; replace = replace->next_sibling("replace"))
            ReadReplace(replace, group, inShared, list);
    }
    CLog::Write("gui", kLogNotice, "[XML] Array - Duplicate node ", list.size(), " times.");
    return list;
}

void ApplyReplaceNode(const XmlNode* inNode, BasicShared& ioShared, std::string_view inChildName,
                      const std::function<void(const XmlNode&)>& inCallback, bool inUpdateDoubles)
{
    // The whole list is built before the first set is applied, so range bounds are evaluated with
    // the constants as they were on entry, not with values left by an earlier set.
    for (const AliasMap& set : ReplaceNodeGetListOfAliasMap(inNode, ioShared))
    {
        set.ApplyToStringConstants(ioShared.mStringConstants, ioShared.UsesBraceSyntax());
        if (inUpdateDoubles)
            for (const auto& [name, value] : set.mAliases)
            {
                double number = 0.0;
                // The set's own text is tested, not the expanded constant. A value that is not
                // entirely a number is passed over, and the double constant of that name keeps
                // what it had.
                if (ReadWholeNumber(value, number))
                    ioShared.mDoubleConstants.Assign(name, number);
            }
        for (const XmlNode* child = set.mGroupNode->first_node(); child != nullptr; child = child->next_sibling())
        {
            // Text and other non-element nodes are dropped before names are compared, and replace
            // nodes describe the repetition and are not content.
            if (child->type() != rapidxml::node_element || XmlName(child) == "replace")
                continue;
            if (!inChildName.empty() && XmlName(child) != inChildName)
                continue;
            inCallback(*child);
        }
    }
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
