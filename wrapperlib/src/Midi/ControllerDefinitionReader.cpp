/*
 * Turns the controller and standalone elements of a parsed XML document into plain records,
 * refusing bad input by throwing with a message that mostly names the controller.
 * ParseControllerElements reads ports and settings of a controller first, appends the record to
 * the caller's vector, then has its actions parsed into the stored record. Every action takes one
 * path: type text to number, version check against a rule table, a fresh record, then the
 * trigger's own attributes and children. Callers fill the parameter id before that last step,
 * because its checks depend on it. The remaining functions read standalone port settings, split
 * name lists and tidy exception texts.
 */
#include "ControllerDefinitionReader.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Vorlake::WrapperLib
{

namespace
{

// What each type accepts: its protocol versions (bit v-1), whether it reads
// "version" at all, whether it takes "onvalue"/"senddiscreteval" and items.
struct ActionTypeRules
{
    // A mask of 0b110 accepts versions 2 and 3 but not 1. It is consulted only when mReadsVersion
    // is set.
    unsigned mVersions;
    bool mReadsVersion;
    bool mTakesOnValue;
    // True also makes items mandatory: a trigger of such a type must carry an itemid attribute or
    // a list of item children.
    bool mTakesItems;
};

// Indexed directly by the type number, so the rows must stay in enum order and a new type needs
// its row at the matching place.
constexpr ActionTypeRules kTypeRules[kActionTypeCount] = {
    {0b011, true, true, true},    // set_value
    {0b011, true, true, true},    // set_led
    {0b010, true, true, true},    // set_led_color
    {0b110, true, false, false},  // lcd
    {0b000, false, false, false}, // send_current_values
    {0b111, false, true, true},   // rpn
    {0b111, false, true, true},   // nrpn
    {0b010, true, true, true},    // set_value_wide
    {0b110, true, false, true},   // set_led_color_string
    {0b100, true, true, true},    // connect
    {0b100, true, true, true},    // set_property
    {0b100, true, false, false},  // soft_connect
};

// Where the numbers and messages of one controller come from.
struct ControllerScope
{
    // Both members are references, so a scope must not outlive the context or the name string it
    // was built from.
    const ControllerReadContext& mContext;
    const std::string& mName;
};

// A null attribute becomes an empty string. The copy also gives the number conversions the
// terminating zero they rely on, which a string_view doesn't promise.
std::string Text(const XmlAttribute* inAttribute)
{
    return inAttribute == nullptr ? std::string() : std::string(XmlValue(inAttribute));
}

// Only absence is refused; an attribute that is present but empty comes back as an empty string
// for the caller to judge.
std::string RequiredAttribute(const XmlNode* inNode, std::string_view inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    if (attribute == nullptr)
        KYV_THROW("Attribute (", inName, ") required not defined");
    return Text(attribute);
}

// The standard conversions (leading blanks skipped, trailing text ignored);
// a text without digits or out of range is refused naming file, controller,
// attribute and value: the bare conversion error ("stoul") named none of
// them, and the author of a refused file had no sign of what to mend.
[[noreturn]] void ThrowBadNumber(const ControllerScope& inScope, std::string_view inAttribute, std::string_view inValue)
{
    KYV_THROW(inScope.mContext.mFilePath, ": ", inScope.mName, ": bad number in attribute '", inAttribute, "': '",
              inValue, "'");
}

// Reads base 10 only, so "010" is 10 here but 8 in ToInteger, and "0x10" stops at the x and gives
// 0.
std::uint32_t ToUnsigned(const ControllerScope& inScope, std::string_view inAttribute, const std::string& inText)
{
    const char* begin = inText.c_str();
    // Blanks are skipped by hand so that the minus test below looks at the first significant
    // character.
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')
        ++begin;
    char* end = nullptr;
    // strtoull sets errno on failure but doesn't clear it on success, so a stale ERANGE from an
    // earlier call would refuse a good number.
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 10);
    // strtoull accepts a minus sign and wraps the result, which could land within range, hence the
    // explicit test for it. No digits at all leaves end equal to begin.
    if (end == begin || errno == ERANGE || *begin == '-' || value > UINT32_MAX)
        ThrowBadNumber(inScope, inAttribute, inText);
    return static_cast<std::uint32_t>(value);
}

// Base 0 lets the prefix choose the radix: "10" is 10, "0x10" is 16 and "010" is 8. Values are
// parsed wide and then compared with the 32-bit limits, so 2147483648 is refused instead of
// wrapping to a negative number.
std::int32_t ToInteger(const ControllerScope& inScope, std::string_view inAttribute, const std::string& inText)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(inText.c_str(), &end, 0);
    if (end == inText.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        ThrowBadNumber(inScope, inAttribute, inText);
    return static_cast<std::int32_t>(value);
}

// The default applies only when the attribute is absent; a text that is present goes to
// ParseBoolAttribute, with the element and attribute names passed along.
bool ReadBool(const XmlNode* inNode, std::string_view inName, bool inDefault)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute == nullptr ? inDefault : ParseBoolAttribute(XmlValue(attribute), XmlName(inNode), inName);
}

// Keeps "not given" apart from "given as false", which the flags and the standalone conflict
// checks depend on.
std::optional<bool> ReadOptionalBool(const XmlNode* inNode, std::string_view inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    if (attribute == nullptr)
        return std::nullopt;
    return ParseBoolAttribute(XmlValue(attribute), XmlName(inNode), inName);
}

// Walks the whole attribute list because one element may repeat a name; a plain lookup could not
// tell one occurrence from two.
int CountAttributes(const XmlNode* inNode, std::string_view inName)
{
    int count = 0;
    for (const XmlAttribute* a = inNode->first_attribute(); a != nullptr; a = a->next_attribute())
        if (std::string_view(a->name(), a->name_size()) == inName)
            ++count;
    return count;
}

// Values keep document order, which matters because output names and input names are paired by
// position.
std::vector<std::string> AllAttributeValues(const XmlNode* inNode, std::string_view inName)
{
    std::vector<std::string> values;
    for (const XmlAttribute* a = inNode->first_attribute(); a != nullptr; a = a->next_attribute())
        if (std::string_view(a->name(), a->name_size()) == inName)
            values.push_back(Text(a));
    return values;
}

// Visits direct children in document order. An exception thrown by the visitor ends the walk, so
// later siblings are not read.
template <typename Visit>
void ForEachChild(const XmlNode* inNode, const char* inName, Visit inVisit)
{
    for (const XmlNode* child = inNode->first_node(inName); child != nullptr; child = child->next_sibling(inName))
        inVisit(child);
}

// Without a lookup the result is not discrete and has zero value names: the item and value count
// checks are then skipped, while senddiscreteval is refused for lack of names.
ControllerParamInfo ParamInfoOf(const ControllerReadContext& inContext, std::int32_t inParamId)
{
    return inContext.mParamLookup ? inContext.mParamLookup(inParamId) : ControllerParamInfo{};
}

// Parsed once for each action or actions element; in a group the same values seed the record of
// each child trigger.
struct ParsedType
{
    std::int64_t mType;
    std::string mTypeText;
    // -1 when the element has no subcommandid attribute.
    std::int32_t mSubCommandId;
};

ParsedType ParseActionType(const ControllerScope& inScope, const XmlNode* inNode)
{
    const std::string type = RequiredAttribute(inNode, "type");
    // Stays -1 when no name matches exactly, and that is refused below, so a returned number is a
    // valid index into the rule table.
    std::int64_t number = -1;
    for (std::size_t i = 0; i < kControllerActionTypeNames.size(); ++i)
        if (kControllerActionTypeNames[i] == type)
            number = static_cast<std::int64_t>(i);
    if (number < 0)
        KYV_THROW(inScope.mName, ": Unknown midi message type '", type, "'");
    std::int32_t subCommand = -1;
    if (const XmlAttribute* attribute = FindXmlAttribute(inNode, "subcommandid"))
        subCommand = ToInteger(inScope, "subcommandid", Text(attribute));
    return {number, type, subCommand};
}

// Returns the version to store. For lcd, whose mask is 0b110, version 2 tests bit 1 and passes,
// while version 1 tests bit 0 and is refused.
std::int32_t CheckActionVersion(const ControllerScope& inScope, const XmlNode* inNode, const ParsedType& inType)
{
    const ActionTypeRules& rules = kTypeRules[inType.mType];
    // These types are stored with version 1, and a version attribute on the element is not looked
    // at.
    if (!rules.mReadsVersion)
        return 1;
    const std::string text = RequiredAttribute(inNode, "version");
    // A negative number converts, wrapped, to a value above every version.
    const std::size_t digits = text.find_first_not_of(" \t\n\r");
    // "-1" is caught here and becomes UINT32_MAX, so it gets the version message below. A lone "-"
    // has no digit after it and is left to ToUnsigned, which reports a bad number.
    const bool negative = digits != std::string::npos && text[digits] == '-' && digits + 1 < text.size() &&
                          std::isdigit(static_cast<unsigned char>(text[digits + 1])) != 0;
    const std::uint32_t version = negative ? UINT32_MAX : ToUnsigned(inScope, "version", text);
    if (version < 1 || version > static_cast<std::uint32_t>(kProtocolVersionCount))
        KYV_THROW(inScope.mName, ": Bad version for action node: '", text, "'. Max version is ", kProtocolVersionCount);
    // The shift depends on the range check above: versions 1 to 3 shift by 0 to 2, whereas version
    // 0 would wrap the subtraction and shift by far too much.
    if ((rules.mVersions & (1u << (version - 1))) == 0)
        KYV_THROW(inScope.mName, ": Action '", inType.mTypeText, "' not supported by protocol version ", version);
    return static_cast<std::int32_t>(version);
}

// outName receives the attribute text so that callers can use it in their own messages. Without a
// resolver every name counts as unknown.
std::int32_t ResolveParamAttribute(const ControllerScope& inScope, const XmlNode* inNode, std::string& outName)
{
    outName = RequiredAttribute(inNode, "param");
    const std::uint32_t id = inScope.mContext.mResolver ? inScope.mContext.mResolver(outName) : UINT32_MAX;
    // Refusing the all-bits-set id also keeps -1 free in mParamId, where it means that the action
    // has no parameter.
    if (id == UINT32_MAX)
        KYV_THROW(inScope.mName, ": bad parameter name: ", outName);
    return static_cast<std::int32_t>(id);
}

// Appends exactly one entry to mItems or throws, so the list length equals the number of children
// read and can be compared with a value count afterwards.
void ParseActionItem(const ControllerScope& inScope, const XmlNode* inItem, ControllerAction& ioAction)
{
    const XmlAttribute* itemId = FindXmlAttribute(inItem, "itemid");
    const XmlAttribute* allOff = FindXmlAttribute(inItem, "all_items_off");
    // The two null tests are equal when both attributes are present or both are missing, and
    // either case is refused.
    if ((itemId == nullptr) == (allOff == nullptr))
        KYV_THROW(inScope.mName,
                  ": must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)");
    if (itemId != nullptr)
    {
        const std::string text = Text(itemId);
        std::uint32_t id = 0;
        try
        {
            id = ToUnsigned(inScope, "itemid", text);
        }
        catch (const CException&)
        {
            KYV_THROW(inScope.mName, ": Bad itemid: ", text);
        }
        // Zero is reserved in mItems as the marker pushed for all_items_off, so a real item may
        // not use it.
        if (id == 0)
            KYV_THROW(inScope.mName,
                      ": cannot have itemid=0. You must use all_items_off='1' (all others items are off)");
        ioAction.mItems.push_back(static_cast<std::int32_t>(id));
        return;
    }
    // Compared as literal text, not parsed as a boolean: only "1" is accepted.
    if (XmlValue(allOff) != "1")
        KYV_THROW(inScope.mName, ": noitem=1 is the only syntax enabled with attribute all_items_off");
    ioAction.mItems.push_back(0);
}

// Fills the fields of one action from its trigger element; type, version and
// sub-command id are already stored. inParamName is empty for triggers
// without parameter (init, on_close, control).
void ParseActionElement(const ControllerScope& inScope, const XmlNode* inNode, ControllerAction& ioAction,
                        const std::string& inTypeText, const std::string& inParamName)
{
    // mType must already hold a number from ParseActionType, since it indexes the table unchecked.
    const ActionTypeRules& rules = kTypeRules[ioAction.mType];
    const std::string& name = inScope.mName;

    // 1. onvalue
    if (const XmlAttribute* onValue = FindXmlAttribute(inNode, "onvalue"))
    {
        if (!rules.mTakesOnValue)
            KYV_THROW(name, ": ", inTypeText, ": can't have 'onvalue' attribute.");
        const std::string text = Text(onValue);
        std::int32_t value = 0;
        try
        {
            value = ToInteger(inScope, "onvalue", text);
        }
        catch (const CException&)
        {
            KYV_THROW(name, ": Bad onvalue: ", text);
        }
        // The range is that of a seven-bit MIDI data value. Excluding negatives also keeps -1 as
        // the "not given" mark that the next step tests.
        if (value < 0 || value > 127)
            KYV_THROW(name, ": onvalue must be between 0 and 127.");
        ioAction.mOnValue = value;
    }

    // 2. senddiscreteval
    if (ReadBool(inNode, "senddiscreteval", false))
    {
        // Reached only when senddiscreteval is true; a false value is accepted on any type.
        if (!rules.mTakesOnValue)
            KYV_THROW(name, ": ", inTypeText, ": can't have 'onvalue' attribute.");
        if (ioAction.mOnValue >= 0)
            KYV_THROW(name, ": can't have both 'onvalue' and 'senddiscreteval'.");
        // Init, on_close and control triggers arrive with mParamId at -1 and are refused here, so
        // parameter triggers must have their id stored before this call.
        if (ioAction.mParamId == -1)
            KYV_THROW(name, ": 'senddiscreteval' needs a param.");
        const ControllerParamInfo info = ParamInfoOf(inScope.mContext, ioAction.mParamId);
        if (info.mValueNameCount == 0)
            KYV_THROW(name, ": 'senddiscreteval' needs a param with value names: ", inParamName, " has none.");
        ioAction.mDiscreteValueCount = static_cast<std::int32_t>(info.mValueNameCount);
    }

    // 3. transmit flags
    if (ReadBool(inNode, "onlyfromcc", false))
    {
        // Presence counts, not value: onlyfromcc="1" together with transmitfromcc="0" is refused
        // too. An onlyfromcc that is false behaves as if absent.
        if (FindXmlAttribute(inNode, "transmitfromcc") || FindXmlAttribute(inNode, "transmitfromrpn") ||
            FindXmlAttribute(inNode, "transmitfromother"))
            KYV_THROW(name, ": onlyfromcc can't be used with transmitfromcc, transmitfromrpn or transmitfromother.");
        ioAction.mTransmitFromCC = true;
        ioAction.mTransmitFromRPN = false;
        ioAction.mTransmitFromOther = false;
    }
    else
    {
        // The current field values serve as defaults, so an absent attribute keeps what the record
        // held on entry.
        ioAction.mTransmitFromCC = ReadBool(inNode, "transmitfromcc", ioAction.mTransmitFromCC);
        ioAction.mTransmitFromRPN = ReadBool(inNode, "transmitfromrpn", ioAction.mTransmitFromRPN);
        ioAction.mTransmitFromOther = ReadBool(inNode, "transmitfromother", ioAction.mTransmitFromOther);
    }

    // 4. onlyifchanged, async
    ioAction.mOnlyIfChanged = ReadBool(inNode, "onlyifchanged", ioAction.mOnlyIfChanged);
    // As with onlyifchanged, the value already in the record is the default, which lets a caller
    // preset it before this call.
    ioAction.mAsync = ReadBool(inNode, "async", ioAction.mAsync);

    // 5. items
    const XmlAttribute* itemId = FindXmlAttribute(inNode, "itemid");
    const XmlNode* firstItem = inNode->first_node("item");
    const XmlNode* firstMultiple = inNode->first_node("multiple_item");
    // Only used to word the item errors; an empty parameter name stands for any trigger without
    // parameter, control and on_close included.
    const std::string where = inParamName.empty() ? std::string("init ") : "param " + inParamName;
    if (rules.mTakesItems)
    {
        if (itemId != nullptr)
        {
            if (firstItem != nullptr || firstMultiple != nullptr)
                KYV_THROW(name, ": action on ", where, ": can't have an itemid attribute and a list of items'");
            const std::string text = Text(itemId);
            try
            {
                // A single id goes to mItemId and mItems stays empty. Zero is accepted here,
                // unlike in an item child.
                ioAction.mItemId = static_cast<std::int32_t>(ToUnsigned(inScope, "itemid", text));
            }
            catch (const CException&)
            {
                KYV_THROW(name, ": Bad itemid: ", text);
            }
        }
        else if (firstItem != nullptr)
        {
            ForEachChild(inNode, "item", [&](const XmlNode* inItem) { ParseActionItem(inScope, inItem, ioAction); });
            if (ioAction.mParamId != -1)
            {
                // A discrete parameter needs one item per value name, the all_items_off entry
                // included: four value names call for four item children. The check has to follow
                // the loop, once the list is complete.
                const ControllerParamInfo info = ParamInfoOf(inScope.mContext, ioAction.mParamId);
                if (info.mDiscrete && ioAction.mItems.size() != info.mValueNameCount)
                    KYV_THROW(name, ": nb items (", ioAction.mItems.size(), ") MUST BE EQUAL to param nb items (",
                              info.mValueNameCount, ")");
            }
        }
        else if (firstMultiple != nullptr)
        {
            ForEachChild(inNode, "multiple_item",
                         [&](const XmlNode* inItem) { ParseActionItem(inScope, inItem, ioAction); });
            // This form is not compared with the number of value names; the flag tells later users
            // of the record which kind of list mItems holds.
            ioAction.mUseMultipleItems = true;
        }
        else
            KYV_THROW(name, ": action on ", where, ": must have either an itemid attribute or a list of items'");
    }
    else if (itemId != nullptr || firstItem != nullptr || firstMultiple != nullptr)
        KYV_THROW(name, ": ", inTypeText, " action can't have an itemid attribute or a list of items.'");

    // 6. index
    if (const XmlAttribute* index = FindXmlAttribute(inNode, "index"))
    {
        // Concerns an index on the trigger itself. One given on the enclosing actions element is
        // stored beforehand by the caller, and this one replaces it.
        if (ioAction.mType != kActionSetProperty)
            KYV_THROW(name, ": action ", inTypeText, " does not support 'index' attribute");
        // Only the low byte is kept: 300 becomes 44 and -1 becomes 255.
        ioAction.mIndex = static_cast<std::uint8_t>(ToInteger(inScope, "index", Text(index)) & 0xFF);
    }

    // 7. value children
    if (inNode->first_node("value") != nullptr)
    {
        // Tests the attribute on the element, not mParamId.
        if (FindXmlAttribute(inNode, "param") == nullptr)
            KYV_THROW(name, ": action ", inTypeText, " on param - missing parameter attribute.");
        if (ioAction.mType != kActionSetLedColorString)
            KYV_THROW(name, ": action ", inTypeText, " don't support group values.");
        ForEachChild(inNode, "value", [&](const XmlNode* inValue) {
            const XmlAttribute* string = FindXmlAttribute(inValue, "string");
            if (string == nullptr)
                KYV_THROW(name, ": action ", inTypeText, "value node only support string values for now.'");
            std::string text = Text(string);
            // A lower-case "0x" prefix marks raw bytes written as hex pairs: "0x4142" is stored as
            // the two characters "AB". Any other text is stored unchanged.
            if (text.rfind("0x", 0) == 0)
            {
                std::string bytes;
                const std::string digits = text.substr(2);
                // An odd number of digits fails at once, and the loop is then never entered.
                bool good = digits.size() % 2 == 0;
                for (std::size_t i = 0; good && i < digits.size(); i += 2)
                {
                    char* end = nullptr;
                    const std::string pair = digits.substr(i, 2);
                    const long byte = std::strtol(pair.c_str(), &end, 16);
                    // Both characters of the pair must be consumed; in "4G" the conversion stops
                    // after one, which ends the loop.
                    good = end == pair.c_str() + 2;
                    bytes.push_back(static_cast<char>(byte));
                }
                // A malformed text becomes an empty string but is still pushed, so the number of
                // values keeps matching the number of value children.
                text = good ? bytes : std::string();
            }
            ioAction.mValues.push_back(std::move(text));
        });
        // The id can be -1 even though a param attribute is present, because an action that also
        // has init or on_close never resolves it. The count check is skipped then.
        if (ioAction.mParamId != -1)
        {
            const ControllerParamInfo info = ParamInfoOf(inScope.mContext, ioAction.mParamId);
            if (info.mDiscrete && ioAction.mValues.size() != info.mValueNameCount)
                KYV_THROW(name, ": Param values nb items (", ioAction.mValues.size(),
                          ") MUST BE EQUAL to param (id=", ioAction.mParamId, ", itemid=", ioAction.mItemId,
                          ") nb items (", info.mValueNameCount, ")");
        }
    }
}

// Fields that depend on the trigger keep their defaults, such as -1 for parameter and control,
// until the caller sets them.
ControllerAction FreshAction(const ParsedType& inType, std::int32_t inVersion)
{
    ControllerAction action;
    action.mType = inType.mType;
    action.mVersion = inVersion;
    action.mSubCommandId = inType.mSubCommandId;
    return action;
}

// Takes the message from the caller because single actions and groups word it differently. Only
// init triggers go through this check.
void RefuseAtInit(const ControllerScope& inScope, const ParsedType& inType, const char* inMessage)
{
    if (inType.mType == kActionLcd || inType.mType == kActionSoftConnect)
        KYV_THROW(inScope.mName, inMessage);
}

// Single actions are read first, then groups, then flags, whatever their order in the document.
// Init and on_close actions from single elements therefore precede those from groups in their
// vectors.
void ParseControllerActions(const ControllerScope& inScope, const XmlNode* inNode, ControllerDefinition& ioDefinition)
{
    const std::string& name = inScope.mName;
    ForEachChild(inNode, "action", [&](const XmlNode* inAction) {
        const ParsedType type = ParseActionType(inScope, inAction);
        const std::int32_t version = CheckActionVersion(inScope, inAction, type);
        // The attribute's presence decides, not its value, and the first match wins: init before
        // on_close before param.
        if (FindXmlAttribute(inAction, "init") != nullptr)
        {
            RefuseAtInit(inScope, type, ": lcd or soft_connect action can't be done at init.");
            ioDefinition.mInitActions.push_back(FreshAction(type, version));
            // The record is filled in place through back(), which stays valid because parsing a
            // trigger adds nothing to this vector.
            ParseActionElement(inScope, inAction, ioDefinition.mInitActions.back(), type.mTypeText, {});
        }
        else if (FindXmlAttribute(inAction, "on_close") != nullptr)
        {
            ioDefinition.mOnCloseActions.push_back(FreshAction(type, version));
            ParseActionElement(inScope, inAction, ioDefinition.mOnCloseActions.back(), type.mTypeText, {});
        }
        else if (FindXmlAttribute(inAction, "param") != nullptr)
        {
            std::string paramName;
            const std::int32_t id = ResolveParamAttribute(inScope, inAction, paramName);
            // try_emplace leaves an existing entry untouched and reports it. Ids are compared, not
            // names, so two names resolving to one id clash as well.
            const auto [it, inserted] = ioDefinition.mParamActions.try_emplace(id, FreshAction(type, version));
            if (!inserted)
                KYV_THROW(name, ": param ", paramName, " has been assigned twice.");
            // Must precede the parse below, which uses the id for senddiscreteval and for the item
            // and value counts.
            it->second.mParamId = id;
            ParseActionElement(inScope, inAction, it->second, type.mTypeText, paramName);
        }
        else
            KYV_THROW("  ", name,
                      ": single action node requires \"init\" \"on_close\" or \"param\" attribute.\n"
                      "  Did you mean \"actions\" instead of \"action\" ?\n");
    });

    ForEachChild(inNode, "actions", [&](const XmlNode* inGroup) {
        const ParsedType type = ParseActionType(inScope, inGroup);
        const std::int32_t version = CheckActionVersion(inScope, inGroup, type);
        // Parameter and control triggers of a group without index get 255, whereas a single action
        // keeps the record's default of 0.
        std::uint32_t groupIndex = 255;
        if (const XmlAttribute* index = FindXmlAttribute(inGroup, "index"))
            groupIndex = ToUnsigned(inScope, "index", Text(index));
        if (FindXmlAttribute(inGroup, "init") || FindXmlAttribute(inGroup, "on_close") ||
            FindXmlAttribute(inGroup, "param"))
            KYV_THROW("  ", name,
                      ": actions node can't have \"init\" \"on_close\" or \"param\" attribute (must be child "
                      "nodes).\n  Did you mean \"action\" instead of \"actions\" ?\n");
        ForEachChild(inGroup, "param", [&](const XmlNode* inChild) {
            std::string paramName;
            const std::int32_t id = ResolveParamAttribute(inScope, inChild, paramName);
            // The map is shared with single actions, so a parameter bound by either form can't be
            // bound again by the other.
            const auto [it, inserted] = ioDefinition.mParamActions.try_emplace(id, FreshAction(type, version));
            if (!inserted)
                KYV_THROW(name, ": paramid ", id, " have been assigned two times.");
            // Stored before the trigger is parsed so that its own index can still override it.
            // Only the low byte survives: 260 becomes 4.
            it->second.mIndex = static_cast<std::uint8_t>(groupIndex & 0xFF);
            it->second.mParamId = id;
            ParseActionElement(inScope, inChild, it->second, type.mTypeText, paramName);
        });
        ForEachChild(inGroup, "control", [&](const XmlNode* inChild) {
            const std::string expression = RequiredAttribute(inChild, "control");
            // The control number may be written as an expression; the constant table is empty, so
            // no named constants are supplied.
            const double evaluated = ArithmeticExpression::Evaluate(expression, ConstantTable{});
            // Must come before the cast: converting a NaN, an infinity or a value beyond the
            // 32-bit range to an integer is undefined behaviour.
            if (!std::isfinite(evaluated) || evaluated < INT32_MIN || evaluated > INT32_MAX)
                ThrowBadNumber(inScope, "control", expression);
            // The fraction is cut towards zero, so 20.9 and 20 both give key 20 and the second of
            // them is refused as a duplicate.
            const auto control = static_cast<std::int32_t>(evaluated);
            const auto [it, inserted] = ioDefinition.mControlActions.try_emplace(control, FreshAction(type, version));
            if (!inserted)
                KYV_THROW(name, ": cc ", control, " has been assigned twice.");
            ControllerAction& action = it->second;
            action.mIndex = static_cast<std::uint8_t>(groupIndex & 0xFF);
            action.mParamId = -1;
            action.mControl = control;
            // Controls start with change filtering on, unlike other triggers. Set before the
            // parse, it remains a default that onlyifchanged="0" can switch off.
            action.mOnlyIfChanged = true;
            ParseActionElement(inScope, inChild, action, type.mTypeText, {});
        });
        ForEachChild(inGroup, "init", [&](const XmlNode* inChild) {
            RefuseAtInit(inScope, type, ": lcd, display_value or soft_connect action can't be done at init.");
            // The group index is not copied to init or on_close children; their mIndex stays 0
            // unless the child carries an index itself.
            ioDefinition.mInitActions.push_back(FreshAction(type, version));
            ParseActionElement(inScope, inChild, ioDefinition.mInitActions.back(), type.mTypeText, {});
        });
        ForEachChild(inGroup, "on_close", [&](const XmlNode* inChild) {
            ioDefinition.mOnCloseActions.push_back(FreshAction(type, version));
            ParseActionElement(inScope, inChild, ioDefinition.mOnCloseActions.back(), type.mTypeText, {});
        });
    });

    ForEachChild(inNode, "flags", [&](const XmlNode* inFlags) {
        // The position in the name table is the bit number: lock_in_category is entry 3 and sets
        // the value 8. Reordering that table changes the meaning of mFlags.
        for (std::size_t bit = 0; bit < kControllerFlagNames.size(); ++bit)
            if (const std::optional<bool> on = ReadOptionalBool(inFlags, kControllerFlagNames[bit]))
            {
                // An absent attribute leaves its bit alone, while an explicit false clears it, so
                // a later flags element can undo an earlier one.
                if (*on)
                    ioDefinition.mFlags |= 1u << bit;
                else
                    ioDefinition.mFlags &= ~(1u << bit);
            }
    });
}

} // namespace

// Empty pieces are dropped and blanks are kept: "A,,B" yields "A" and "B", while "A, B" yields "A"
// and " B".
std::vector<std::string> SplitControllerNameList(std::string_view inText)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // start may equal the size after a trailing comma, or for an empty text; the search then finds
    // no comma, nothing is added and the loop breaks.
    while (start <= inText.size())
    {
        const std::size_t comma = inText.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? inText.size() : comma;
        if (end > start)
            names.emplace_back(inText.substr(start, end - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return names;
}

// Shortens an exception text for display. "bad port (Reader.cpp:12)" becomes "bad port ", with the
// blank before the bracket left in place.
std::string RefusalText(const std::exception& inError)
{
    std::string text = inError.what();
    // CException ends its message with "(FILE:LINE)".
    if (!text.empty() && text.back() == ')')
    {
        const std::size_t open = text.rfind('(');
        const std::size_t colon = text.rfind(':');
        // Cuts only when the last colon lies inside the last bracket and nothing but digits, at
        // least one, stands between it and the closing bracket. A message ending in "(a:b)" or
        // "(3)" is kept whole.
        if (open != std::string::npos && colon != std::string::npos && colon > open && colon + 1 < text.size() - 1 &&
            text.find_first_not_of("0123456789", colon + 1) == text.size() - 1)
            text.erase(open);
    }
    return text;
}

// inOpenAllInputs supplies the default for opening all inputs; both openallports and openallinputs
// on the standalone element take precedence over it. Either pointer may be null.
StandaloneSettings ParseStandaloneElement(const XmlNode* inStandalone, const XmlAttribute* inOpenAllInputs)
{
    StandaloneSettings settings;
    const bool openAllInputsDefault =
        inOpenAllInputs != nullptr &&
        ParseBoolAttribute(XmlValue(inOpenAllInputs), "defaultcontroller", "standaloneopenallinputs");
    settings.mOpenAllInputs = openAllInputsDefault;
    // Without the element only the inputs default counts; outputs stay closed and the name lists
    // empty.
    if (inStandalone == nullptr)
        return settings;
    const std::optional<bool> enable = ReadOptionalBool(inStandalone, "enablemidioutput");
    const std::optional<bool> all = ReadOptionalBool(inStandalone, "openallports");
    const std::optional<bool> inputs = ReadOptionalBool(inStandalone, "openallinputs");
    const std::optional<bool> outputs = ReadOptionalBool(inStandalone, "openalloutputs");
    // Refused on presence alone, so openallports="0" beside openallinputs="1" is an error too.
    if (all && (inputs || outputs))
        KYV_THROW("<standalone> node : Can't use both openallports and (openallinputs or openalloutputs)");
    // Only an explicit enablemidioutput="0" conflicts. When it is absent, opening all outputs
    // switches MIDI output on further down.
    if (outputs.value_or(false) && enable.has_value() && !*enable)
        KYV_THROW("<standalone> node : openalloutputs=\"1\" and enablemidioutput=\"0\" are incompatible.");
    settings.mEnableMidiOutput = enable.value_or(false);
    if (all)
        settings.mOpenAllInputs = settings.mOpenAllOutputs = *all;
    else
    {
        settings.mOpenAllInputs = inputs.value_or(openAllInputsDefault);
        settings.mOpenAllOutputs = outputs.value_or(false);
    }
    // Applies however mOpenAllOutputs was set, whether through openallports or openalloutputs.
    if (settings.mOpenAllOutputs)
        settings.mEnableMidiOutput = true;
    // A missing attribute and an empty one both give an empty list.
    const auto list = [inStandalone](const char* inName) {
        const XmlAttribute* attribute = FindXmlAttribute(inStandalone, inName);
        return attribute == nullptr ? std::vector<std::string>() : SplitControllerNameList(XmlValue(attribute));
    };
    settings.mMidiInputs = list("midiinputs");
    settings.mMidiOutputs = list("midioutputs");
    settings.mExcludedMidiInputs = list("excludedmidiinputs");
    settings.mExcludedMidiOutputs = list("excludedmidioutputs");
    return settings;
}

// Appends to ioControllers and leaves existing entries in place. If an action is refused, its
// controller is already in the vector, filled up to that point.
void ParseControllerElements(const ControllerReadContext& inContext, const XmlNode* inRoot,
                             std::vector<ControllerDefinition>& ioControllers)
{
    const std::string& file = inContext.mFilePath;
    ForEachChild(inRoot, "controller", [&](const XmlNode* inNode) {
        ControllerDefinition definition;
        definition.mName = RequiredAttribute(inNode, "name");
        const std::string& name = definition.mName;
        const ControllerScope scope{inContext, name};
        if (FindXmlAttribute(inNode, "outputname") != nullptr)
            KYV_THROW(file, ": ", name,
                      " : outputname is not supported on the main <controller> node. Please use one <device> node "
                      "per inputname/outputname pair.");
        definition.mSubstr = ReadBool(inNode, "substr", false);
        if (const XmlAttribute* a = FindXmlAttribute(inNode, "patchid_setvalues"))
            definition.mPatchIdSetValues = ToInteger(scope, "patchid_setvalues", Text(a));
        if (const XmlAttribute* a = FindXmlAttribute(inNode, "patchid_global"))
            definition.mPatchIdGlobal = ToInteger(scope, "patchid_global", Text(a));
        // The attribute may be repeated on one element, one port name each. Names from device
        // children are appended after these.
        definition.mOutputNames = AllAttributeValues(inNode, "midiname");
        if (FindXmlAttribute(inNode, "inputname") == nullptr)
            definition.mInputNames = definition.mOutputNames;
        else
            definition.mInputNames = AllAttributeValues(inNode, "inputname");
        // Checked before the devices are read; each device then adds one name to both lists, so
        // equal length and pairing by index are preserved.
        if (definition.mInputNames.size() != definition.mOutputNames.size())
            KYV_THROW(file, ": ", name,
                      " : there must be as much midi input names as output names.(or don't give any input name to "
                      "use the same as output).");

        ForEachChild(inNode, "device", [&](const XmlNode* inDevice) {
            if (CountAttributes(inDevice, "outputname") > 1 || CountAttributes(inDevice, "inputname") > 1 ||
                CountAttributes(inDevice, "midiname") > 1)
                KYV_THROW(file, ": ", name, " : device node can have only 1 input name and 1 output name.");
            const XmlAttribute* output = FindXmlAttribute(inDevice, "outputname");
            const XmlAttribute* input = FindXmlAttribute(inDevice, "inputname");
            const XmlAttribute* both = FindXmlAttribute(inDevice, "midiname");
            // Leaves two accepted forms: outputname with inputname, or midiname alone. A lone
            // outputname fails the second test, midiname with inputname the third, and none of
            // them or outputname with midiname the first.
            if ((output == nullptr) == (both == nullptr) || (output != nullptr && input == nullptr) ||
                (both != nullptr && input != nullptr))
                KYV_THROW(file, ": ", name,
                          " : In device nodes, you must give both outputname and inputname, or just midiname by "
                          "itself.");
            const std::string outputName = Text(output != nullptr ? output : both);
            if (outputName.empty())
                KYV_THROW(file, ": ", name, " : output name required in device node.");
            definition.mOutputNames.push_back(outputName);
            // With midiname alone, the same text names both directions.
            definition.mInputNames.push_back(output != nullptr ? Text(input) : outputName);
        });
        if (definition.mOutputNames.empty())
            KYV_THROW(file, ": ", name,
                      " : You must give at least 1 output name (the prefered way is to have a <device> node for "
                      "each outputname + inputname).");

        definition.mOpenOutput = ReadBool(inNode, "openoutput", true);
        definition.mSynth = ReadBool(inNode, "synth", false);
        definition.mSleepBetweenMessages = ReadBool(inNode, "sleep_between_messages", true);
        if (const XmlAttribute* forward = FindXmlAttribute(inNode, "midiforward"))
        {
            // Compared as exact text; "1" and "all" mean the same, and an absent attribute leaves
            // the default of 0.
            const std::string_view value = XmlValue(forward);
            if (value == "0")
                definition.mMidiForward = 0;
            else if (value == "1" || value == "all")
                definition.mMidiForward = 1;
            else if (value == "parts")
                definition.mMidiForward = 2;
            else
                KYV_THROW(file, ": midiforward: expected (0/1/all/parts), got '", value, "'.");
        }

        ioControllers.push_back(std::move(definition));
        // The local definition has been moved from, so the name and scope built on it must not be
        // used any more; a new scope refers to the stored name. The reference holds because
        // parsing actions adds no controllers.
        ControllerDefinition& stored = ioControllers.back();
        ParseControllerActions(ControllerScope{inContext, stored.mName}, inNode, stored);
    });
}

} // namespace Vorlake::WrapperLib
