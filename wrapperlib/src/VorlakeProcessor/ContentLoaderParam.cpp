// The param element: attributes into a ParamDescriptor, and the value mapping
// declarations (attributes, value tables, versioned mapping children).
#include "VorlakeProcessor/ContentLoader.h"
#include "VorlakeProcessor/ContentLoaderVersions.h"

#include "Params/HostDetector.h"
#include "Samples/ISamplesManager.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/TextEncoding.h"
#include "basictools/Version.h"
#include "basictools/XmlReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Vorlake::WrapperLib
{
namespace
{

// The attribute names a param element may carry, in table order.
enum ParamAttribute : std::size_t
{
    // Values are implicit and start at 0, so an enumerator inserted in the middle shifts all that
    // follow. Its text must go in at the same place in kParamAttributeNames, otherwise each later
    // attribute is read under its neighbour's name.
    kName,
    kDisplayName,
    kShortDisplayName,
    kGroupName,
    kParentGroupName,
    kTextDesc,
    kProcessorInstance,
    kProcessorParamName,
    kUnit,
    kResetable,
    kResetValNorm,
    kDefaultValNorm,
    kDefaultValNormEval,
    kDefaultValMapped,
    kDefaultItem,
    kMidiAssignable,
    kMidiPrefixName,
    kAttrMappable,
    kMappingParam,
    kNbMapping,
    kMappedSlot,
    kAttrMapAssignable,
    kIsMappingParam,
    // The six roles from here to kIsMappingMaxValueParam must stay contiguous and in this order.
    // ReadParamNode walks them as a numeric range and gives them mapping flag bits 3 to 8 by
    // position, so kIsMappingTotalValueParam, the fourth, lands on bit 6.
    kIsMappingAmountParam,
    kIsMappingAmountEnvParam,
    kIsMappingBaseValueParam,
    kIsMappingTotalValueParam,
    kIsMappingMinValueParam,
    kIsMappingMaxValueParam,
    kMappableParam,
    kMappingIndex,
    kIsMacroNameParam,
    kIgnoreOnLoad,
    kResetOnLoad,
    kNotSetModified,
    kSendAtEndLoading,
    kSingleId,
    kEngineListener,
    kCanLoseMessage,
    kStream,
    kOptimizeSave,
    kOptimizeLoad,
    kOptimizeSaveLoad,
    kHideOnMono,
    kDataSize,
    kVariableSize,
    kDataInitVal,
    kDataInitType,
    kVstNoFlag,
    kBypass,
    kAutomatable,
    kMidiCC,
    kIsMeterValue,
    kIsProgramChange,
    kSavedInState,
    kSavedInPreset,
    kSavedInPrefFile,
    kSavedInPresetIfUserChangeMacro,
    kTransmittedToProcessor,
    kUpdatePresetChangeFromEngine,
    kHistoryIgnoreFromUI,
    kHistoryIgnoreFromProcessor,
    kIsFileIndexer,
    kIndexerMaxPathsCount,
    kIsAudioSampleObject,
    kDefaultSamplePath,
    kIsAudioSamplePath,
    kRpnScaleFactor,
    kRealtimeMidi,
    kMapping,
    kMappingMin,
    kMappingMax,
    kMappingPrecision,
    kMappingPrecisionFinetune,
    kMappingFlipped,
    kMappingTable,
    kAttrParamTransferTarget,
    kPreprocessor,
    kAttrSharedByPreAndProcessor,
    kSendToPreproDuringTransition,
    kTriggerTransition,
    kKeptOnLoad,
    // Serves both as the size of the tables and as the "unknown name" answer of Find, so it has to
    // stay last.
    kParamAttributeCount
};

// Indexed by ParamAttribute. A surplus name fails to compile, but a forgotten one does not: the
// array is padded with empty views at its end and the names after the gap are off by one.
constexpr std::array<std::string_view, kParamAttributeCount> kParamAttributeNames = {
    "name",
    "display_name",
    "short_display_name",
    "group_name",
    "parent_group_name",
    "text_desc",
    "processor_instance",
    "processor_paramname",
    "unit",
    "resetable",
    "resetvalnorm",
    "defaultvalnorm",
    "defaultvalnormeval",
    "defaultvalmapped",
    "default_item",
    "midiassignable",
    "midiprefixname",
    "mappable",
    "mapping_param",
    "nb_mapping",
    "mapped_slot",
    "map_assignable",
    "is_mapping_param",
    "is_mapping_amount_param",
    "is_mapping_amount_env_param",
    "is_mapping_basevalue_param",
    "is_mapping_totalvalue_param",
    "is_mapping_minvalue_param",
    "is_mapping_maxvalue_param",
    "mappable_param",
    "mapping_index",
    "is_macro_name_param",
    "ignoreonload",
    "resetonload",
    "notsetmodified",
    "sendatendloading",
    "singleid",
    "enginelistener",
    "can-lose-message-from-processor",
    "stream",
    "optimizesave",
    "optimizeload",
    "optimizesaveload",
    "hide-on-mono",
    "datasize",
    "variablesize",
    "datainitval",
    "datainittype",
    "vstnoflag",
    "bypass",
    "automatable",
    "midicc",
    "ismetervalue",
    "isprogramchange",
    "savedinstate",
    "savedinpreset",
    "savedinpreffile",
    "savedinpresetifuserchangemacro",
    "transmittedtoprocessor",
    "updatepresetchangefromengine",
    "historyignorefromUI",
    "historyignorefromprocessor",
    "is_file_indexer",
    "indexer_max_paths_count",
    "is_audio_sample_object",
    "default_sample_path",
    "is_audio_sample_path",
    "rpnscalefactor",
    "realtimemidi",
    "mapping",
    "mapping-min",
    "mapping-max",
    "mapping-precision",
    "mapping-precision-finetune",
    "mapping-flipped",
    "mapping-table",
    "param-transfer-target",
    "preprocessor",
    "shared_by_pre_and_processor",
    "send_to_prepro_during_transition",
    "trigger_transition",
    "keptonload",
};

// Name -> position, built once.
class ParamNodeAttributeTable
{
public:
    // A function-local static is initialised once even when several threads load descriptions at
    // the same time. After that the table is only read, so lookups need no lock.
    static const ParamNodeAttributeTable& Get()
    {
        static const ParamNodeAttributeTable table;
        return table;
    }
    // The position of a name, or kParamAttributeCount.
    std::size_t Find(std::string_view inName) const
    {
        // A miss is an ordinary result here, because elements may carry attributes this table
        // doesn't know. Callers have to compare the result with kParamAttributeCount before using
        // it as an index.
        const auto it = mIndex.find(inName);
        return it == mIndex.end() ? kParamAttributeCount : it->second;
    }

private:
    ParamNodeAttributeTable()
    {
        mIndex.reserve(kParamAttributeCount);
        for (std::size_t i = 0; i < kParamAttributeCount; ++i)
            mIndex.emplace(kParamAttributeNames[i], i);
    }
    // The keys are views into the string literals of kParamAttributeNames, which live as long as
    // the program, so no text is copied and no key can dangle.
    std::unordered_map<std::string_view, std::size_t> mIndex;
};

// The attributes of one param element, one slot per known name (the last
// occurrence of a repeated name wins).
class AttributeSlots
{
public:
    // One pass over the attribute list replaces a name search per known attribute. The slots keep
    // pointers into the parsed XML, so this object must not outlive the document.
    explicit AttributeSlots(const XmlNode* inNode)
    {
        // A std::array of raw pointers starts out uninitialised. Without the fill, Has would
        // report attributes that the element doesn't carry.
        mSlots.fill(nullptr);
        const ParamNodeAttributeTable& table = ParamNodeAttributeTable::Get();
        for (const XmlAttribute* attribute = inNode->first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute())
        {
            const std::size_t slot = table.Find(std::string_view(attribute->name(), attribute->name_size()));
            // Names outside the table are skipped without an error, so a misspelt attribute simply
            // has no effect.
            if (slot < kParamAttributeCount)
                mSlots[slot] = attribute;
        }
    }
    // Yields null for an attribute the element doesn't have. Check with Has before passing the
    // result on.
    const XmlAttribute* operator[](std::size_t inSlot) const { return mSlots[inSlot]; }
    bool Has(std::size_t inSlot) const { return mSlots[inSlot] != nullptr; }
    // An absent attribute and one written as "" both read as an empty view. Code that has to tell
    // them apart asks Has first.
    std::string_view Text(std::size_t inSlot) const
    {
        return mSlots[inSlot] != nullptr ? XmlValue(mSlots[inSlot]) : std::string_view();
    }
    // The order is positional and has to match the kMappingAttr indexes that ReadMappingAttributes
    // uses, as well as the kNames list in ReadMappingAttributesOfNode.
    MappingAttributeSet MappingSet() const
    {
        return {mSlots[kMapping],
                mSlots[kMappingMin],
                mSlots[kMappingMax],
                mSlots[kMappingPrecision],
                mSlots[kMappingPrecisionFinetune],
                mSlots[kMappingFlipped],
                mSlots[kMappingTable]};
    }

private:
    std::array<const XmlAttribute*, kParamAttributeCount> mSlots;
};

// Writes the bit in both directions, so an attribute set to "0" clears a flag that the descriptor
// has on by default. inBit has to be below 32.
void SetBit(std::uint32_t& ioFlags, unsigned inBit, bool inValue)
{
    if (inValue)
        ioFlags |= 1u << inBit;
    else
        ioFlags &= ~(1u << inBit);
}

// Only builds the text and doesn't throw. That lets callers put the parameter name in front of it.
std::string RequiredMissing(std::string_view inAttribute)
{
    return MakeMessage("Attribute (", inAttribute, ") required not defined");
}

// The C conversions the description format uses for some attributes. The
// C library's atof reads "0.5" as 0 once a host has set a decimal-comma
// LC_NUMERIC, which would change every default of the instrument: numbers are
// read as atof reads them in the C locale, whatever the process's locale.
// Whole numbers (singleid, mapped_slot, stream) are read by ParseIntLikeStoi,
// whose failures say "invalid stoi argument" / "stoi argument out of range"
// on every standard library, as the reading's error log reports them.
float CFloat(std::string_view inText)
{
    return static_cast<float>(ParseDoubleLikeStrtod(inText));
}
int CInt(std::string_view inText)
{
    // The view need not end with a zero byte, so it is copied into a string before atoi sees it.
    // Parsing stops at the first character that isn't a digit: "12abc" gives 12 and "abc" gives 0.
    return std::atoi(std::string(inText).c_str());
}

// A size or count attribute: refused (naming file, parameter and attribute)
// when it is negative, not a finite number, or above the limit.
std::int64_t CheckedCount(double inValue, std::string_view inAttribute, const std::string& inParam,
                          const ContentLoader::ParsingContext& inContext, double inLimit)
{
    // The limit is compared after truncation, so with a limit of 10 the value 10.9 passes and
    // becomes 10, while 11 throws. NaN and infinity are refused first because converting them to
    // an integer is undefined, and callers use the result as an allocation size or a count.
    if (!std::isfinite(inValue) || inValue < 0.0 || std::trunc(inValue) > inLimit)
        KYV_THROW(PathToGenericUtf8(inContext.mCurrentFile), ": parameter ", inParam, ": attribute ", inAttribute,
                  " = ", inValue, " is out of range (0 to ", static_cast<std::int64_t>(inLimit), ")");
    return static_cast<std::int64_t>(std::trunc(inValue));
}

} // namespace

// -- Mappings --------------------------------------------------------------------------------

std::optional<ParamMapping> ContentLoader::ReadMappingAttributes(const MappingAttributeSet& inAttributes,
                                                                 std::string_view inElementName,
                                                                 const std::string& inParamName,
                                                                 ParsingContext& ioContext)
{
    // Turns one set of mapping attributes into a mapping, either from a named table or from a kind
    // with a minimum and a maximum. The result is empty when none of those four is present;
    // precision and flipped alone don't declare a mapping. ReadParamMappings relies on that empty
    // result to go on and look for <mapping> children.
    const XmlAttribute* kind = inAttributes[kMappingAttrKind];
    const XmlAttribute* minimum = inAttributes[kMappingAttrMin];
    const XmlAttribute* maximum = inAttributes[kMappingAttrMax];
    const XmlAttribute* table = inAttributes[kMappingAttrTable];
    ParamMapping mapping;
    if (kind == nullptr && minimum == nullptr && maximum == nullptr)
    {
        if (table == nullptr)
            return std::nullopt;
        const std::string tableName(XmlValue(table));
        // A context without descriptors is treated like an unknown table name: both end in the
        // "not found" exception below.
        MappingTools::TablePotardMapping* custom =
            ioContext.mDescriptors != nullptr ? ioContext.mDescriptors->FindCustomMapping(tableName) : nullptr;
        if (custom == nullptr)
            KYV_THROW("mapping-table '", tableName, "' not found.");
        mapping.SetCustomMapping(custom);
        // A table brings its own range, which is why mapping-min and mapping-max are refused next
        // to mapping-table.
        mapping.mMin = custom->GetMinValue();
        mapping.mMax = custom->GetMaxValue();
    }
    else
    {
        if (table != nullptr)
            throw CException("mapping-table is not compatible with mapping, mapping-min, and mapping-max.", __FILE__,
                             __LINE__);
        // A range without a kind is enough: mapping-min="0" with mapping-max="10" is read as a
        // "linear" mapping.
        const std::string kindText = kind != nullptr ? std::string(XmlValue(kind)) : std::string("linear");
        // The loader, when there is one, decides how a kind text becomes a mapping. Otherwise the
        // text is parsed directly into the storage of the local mapping.
        if (ioContext.mLoader != nullptr)
            mapping = ioContext.mLoader->CreateParamMapping(kindText);
        else
        {
            ParsePotardMapping(mapping.mStorage, kindText);
            mapping.RebindCurrent();
        }
        // An absolute mapping needs no range, so both bounds may be missing, and any that are
        // given are left unread. This can only be tested once the kind has been parsed, because
        // the parsed mapping carries the flag.
        if (!mapping.mIsAbsolute)
        {
            const std::string prefix = inParamName.empty() ? std::string() : inParamName + ": ";
            if (minimum == nullptr)
                KYV_THROW(prefix, RequiredMissing("mapping-min"));
            if (maximum == nullptr)
                KYV_THROW(prefix, RequiredMissing("mapping-max"));
            // The bounds are arithmetic expressions, not plain numbers, and may use the constants
            // of the current context.
            mapping.mMin =
                static_cast<float>(ArithmeticExpression::Evaluate(XmlValue(minimum), ioContext.mArithmeticConstants));
            mapping.mMax =
                static_cast<float>(ArithmeticExpression::Evaluate(XmlValue(maximum), ioContext.mArithmeticConstants));
        }
    }
    if (const XmlAttribute* precision = inAttributes[kMappingAttrPrecision])
    {
        const int p = CInt(XmlValue(precision));
        // -1 stands for "no separate finetune precision". With mapping-precision="2" alone both
        // precisions become 2; adding mapping-precision-finetune="4" gives 2 and 4. Finetune is
        // only looked at when mapping-precision is present.
        int f = -1;
        if (const XmlAttribute* finetune = inAttributes[kMappingAttrFinetune])
            f = CInt(XmlValue(finetune));
        if (f == -1)
            f = p;
        mapping.mPrecision = p;
        mapping.mFinetunePrecision = f;
    }
    // Runs for table mappings too, since it comes after both branches. Without the attribute the
    // mapping keeps the direction it was created with.
    if (const XmlAttribute* flipped = inAttributes[kMappingAttrFlipped])
        mapping.mIsReversed = GetBoolAttribute(flipped, inElementName);
    return mapping;
}

std::optional<ParamMapping> ContentLoader::ReadMappingAttributesOfNode(const XmlNode* inNode, const std::string& inName,
                                                                       ParsingContext& ioContext)
{
    // Listed in the order of the kMappingAttr indexes, because the loop below stores each
    // attribute at the position of its name.
    static constexpr std::array<std::string_view, kMappingAttrCount> kNames = {
        "mapping",         "mapping-min",  "mapping-max", "mapping-precision", "mapping-precision-finetune",
        "mapping-flipped", "mapping-table"};
    // Used for <mapping> children, which go through a direct search by name instead of
    // AttributeSlots. The collected set then takes the same path as the attributes of a param, so
    // both forms obey the same rules.
    MappingAttributeSet attributes;
    for (std::size_t i = 0; i < kMappingAttrCount; ++i)
        attributes[i] = FindXmlAttribute(inNode, kNames[i]);
    return ReadMappingAttributes(attributes, XmlName(inNode), inName, ioContext);
}

namespace
{

} // namespace

void ContentLoader::ReadParamMappings(const XmlNode* inNode, const MappingAttributeSet& inAttributes,
                                      ParamDescriptor& ioDescriptor, ParsingContext& ioContext)
{
    // A param declares its mapping in one of two ways: by attributes on the element itself, or by
    // <mapping> children that each carry a version. Attributes are tried first and exclude the
    // children. With neither, the descriptor keeps the mapping it already has.
    const std::string& name = ioDescriptor.mName;
    if (std::optional<ParamMapping> mapping = ReadMappingAttributes(inAttributes, XmlName(inNode), name, ioContext))
    {
        ioDescriptor.mMapping = *mapping;
        // The children are searched only to refuse them; otherwise they would be ignored without a
        // sign. The 7 is the length of "mapping", which rapidxml takes next to the name.
        for (const XmlNode* child = inNode->first_node("mapping", 7); child != nullptr;
             child = child->next_sibling("mapping", 7))
            if (child->type() == rapidxml::node_element)
                KYV_THROW(name, ": can't have <mapping> child node if the param already has mapping attributes");
        return;
    }
    bool any = false;
    for (const XmlNode* child = inNode->first_node("mapping", 7); child != nullptr;
         child = child->next_sibling("mapping", 7))
    {
        if (child->type() != rapidxml::node_element)
            continue;
        // The version is mandatory on a child, as it is what tells several mappings of the same
        // parameter apart.
        const XmlAttribute* version = FindXmlAttribute(child, "version");
        if (version == nullptr)
            KYV_THROW(name, ": ", RequiredMissing("version"));
        VersionedDescriptor entry;
        entry.mVersion = ReadDescriptionVersion(XmlValue(version), ioContext);
        std::optional<ParamMapping> mapping = ReadMappingAttributesOfNode(child, name, ioContext);
        if (!mapping)
            KYV_THROW(name, ": missing mapping info in <mapping> child node.");
        entry.mMapping = *mapping;
        // Comparing with the last entry is enough, because the list is built in ascending order.
        // Versions 1.0, 1.2, 1.1 throw at the third child, while a repeated version is accepted
        // since only a lower one is refused.
        if (!ioDescriptor.mVersionedMappings.empty() &&
            IsVersionLower(entry.mVersion, ioDescriptor.mVersionedMappings.back().mVersion))
            throw CException("Versionned mappings must be ordered by version number", __FILE__, __LINE__);
        ioDescriptor.mVersionedMappings.push_back(std::move(entry));
        any = true;
    }
    // The last entry has the highest version, thanks to the order check above, so it becomes the
    // mapping in use. ReadParamNode later converts defaultvalmapped with it.
    if (any)
        ioDescriptor.mMapping = ioDescriptor.mVersionedMappings.back().mMapping;
}

// -- Param node -------------------------------------------------------------------------------

void ContentLoader::ReadParamNode(ParamDescriptor& outDescriptor, const XmlNode* inNode, ParsingContext& ioContext,
                                  bool inVstMode, const std::string&, const BlockContext& inBlock,
                                  const std::string& inMainProcessorName, bool inAllowAssignableInternalParam,
                                  bool inMidiAssignableByDefault)
{
    // Starting from a fresh descriptor keeps values of an earlier use from leaking in. The
    // sections below depend on their order, as several test flags or fields set by a previous one.
    // When a check throws, outDescriptor is left with whatever was read up to that point.
    outDescriptor = ParamDescriptor();
    ParamDescriptor& d = outDescriptor;
    const AttributeSlots slots(inNode);

    // Name, display names, groups.
    if (!slots.Has(kName))
        throw CException(RequiredMissing("name"), __FILE__, __LINE__);
    const std::string rawName(slots.Text(kName));
    d.mName = rawName;
    // With the block prefix "osc1" and the name "gain" this gives "osc1_gain", or "osc1gain" when
    // the block has no separator. An empty name takes the prefix alone, with no trailing
    // underscore.
    if (!inBlock.mNamePrefix.empty())
        d.mName =
            rawName.empty() ? inBlock.mNamePrefix : inBlock.mNamePrefix + (inBlock.mSeparator ? "_" : "") + rawName;
    // This is a reference to d.mName, not a copy, and the lambdas and error messages below use it.
    // d.mName must therefore stay unchanged from here on.
    const std::string& fullName = d.mName;
    const std::string separator = inBlock.mSeparator ? "_" : "";
    // The lambdas hand the slot on without a null test, so each use is guarded by Has. constBoolOf
    // differs from boolOf in that it also receives the arithmetic constants of the context.
    auto boolOf = [&](std::size_t inSlot) { return GetBoolAttribute(slots[inSlot], fullName); };
    auto constBoolOf = [&](std::size_t inSlot) {
        return GetBoolAttributeWithConstants(slots[inSlot], fullName, ioContext.mArithmeticConstants);
    };
    auto expressionOf = [&](std::size_t inSlot) {
        return ArithmeticExpression::Evaluate(slots.Text(inSlot), ioContext.mArithmeticConstants);
    };
    auto indexedOf = [&](std::size_t inSlot, int inOffset) {
        return ResolveBlockIndexes(slots.Text(inSlot), fullName, inOffset);
    };

    // The fallback is the name as written, without the block's name prefix; the display prefix is
    // added separately. "Osc 1" and "Gain" become "Osc 1 Gain". The short display name gets no
    // prefix.
    std::string display = slots.Has(kDisplayName) ? indexedOf(kDisplayName, 0) : rawName;
    if (!inBlock.mDisplayPrefix.empty())
        display = display.empty() ? inBlock.mDisplayPrefix : inBlock.mDisplayPrefix + " " + display;
    d.mDisplayName = std::move(display);
    if (slots.Has(kShortDisplayName))
        d.mShortDisplayName = indexedOf(kShortDisplayName, 0);
    d.mParentGroupName = std::string(slots.Text(kParentGroupName));
    d.mGroupName = std::string(slots.Text(kGroupName));
    // Tests for empty text, not for a missing attribute, so group_name="" also inherits the group
    // of the enclosing block.
    if (d.mParentGroupName.empty())
        d.mParentGroupName = inBlock.mParentGroup;
    if (d.mGroupName.empty())
        d.mGroupName = inBlock.mGroup;
    if (slots.Has(kTextDesc))
        d.mTextDesc = std::string(slots.Text(kTextDesc));

    // Processor.
    std::string instance = inMainProcessorName;
    // An instance on the element wins over the main processor. The attribute is required only when
    // the caller gives no main processor.
    if (slots.Has(kProcessorInstance))
        instance = std::string(slots.Text(kProcessorInstance));
    else if (inMainProcessorName.empty())
        throw CException(RequiredMissing("processor_instance"), __FILE__, __LINE__);
    const ProcessorDescriptor& processor = ProcessorDescriptors::GetInstance()->FindByInstanceName(instance);
    // A failed lookup shows as a descriptor with an empty instance name, so it must be tested
    // before the id is taken.
    if (processor.mProcessorInstanceName.empty())
        KYV_THROW("Processor name not defined ", instance);
    d.mProcessorIdx = processor.mProcessorId;

    // Transmission and the engine-side name.
    if (slots.Has(kTransmittedToProcessor) && !boolOf(kTransmittedToProcessor))
        d.mTransmission = kNotSentToEngine;
    else
    {
        // Without processor_paramname the engine sees the full name, block prefix included.
        if (!slots.Has(kProcessorParamName))
            d.mProcessorParamName = d.mName;
        else
        {
            const std::string value(slots.Text(kProcessorParamName));
            // The block's processor prefix comes first, then its name prefix unless mNoPrefix is
            // set, and otherwise the value stands alone. With the processor prefix "voice", the
            // value "gain" and a separator, the engine name is "voice_gain".
            if (!inBlock.mProcessorPrefix.empty())
                d.mProcessorParamName =
                    value.empty() ? inBlock.mProcessorPrefix : inBlock.mProcessorPrefix + separator + value;
            else if (!inBlock.mNoPrefix && !inBlock.mNamePrefix.empty())
                d.mProcessorParamName = value.empty() ? inBlock.mNamePrefix : inBlock.mNamePrefix + separator + value;
            else
                d.mProcessorParamName = value;
        }
        if (slots.Has(kUpdatePresetChangeFromEngine))
            d.mUpdatePresetChangeFromEngine = boolOf(kUpdatePresetChangeFromEngine);
    }
    if (slots.Has(kPreprocessor))
    {
        // The mere presence of the attribute triggers this check, so preprocessor="0" on a
        // parameter that isn't transmitted also throws.
        if (d.mTransmission == kNotSentToEngine)
            KYV_THROW(fullName, ": `preprocessor` param MUST have transmittedtoprocessor=\"1\"");
        if (boolOf(kPreprocessor))
            d.mTransmission = kSentToPreProcessor;
    }
    if (slots.Has(kAttrSharedByPreAndProcessor))
    {
        if (d.mTransmission == kNotSentToEngine)
            KYV_THROW(fullName, ": `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\"");
        if (boolOf(kAttrSharedByPreAndProcessor))
        {
            // Depends on the preprocessor attribute having been handled just above, since that is
            // what sets kSentToPreProcessor.
            if (d.mTransmission == kSentToPreProcessor)
                KYV_THROW(fullName, ": `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive");
            d.mTransmission = kSharedByPreAndProcessor;
        }
    }
    if (slots.Has(kSendToPreproDuringTransition) && boolOf(kSendToPreproDuringTransition))
    {
        // Needs the final transmission mode, so it has to follow the two attributes that can
        // change it. Unlike those, a "0" here is accepted for every parameter.
        if (d.mTransmission != kSentToPreProcessor && d.mTransmission != kSharedByPreAndProcessor)
            KYV_THROW(fullName, ": `send_to_prepro_during_transition=\"1\"` requires to have `preprocessor=\"1\"` or "
                                "`shared_by_pre_and_processor=\"1\"`");
        d.mSendToPreproDuringTransition = true;
    }
    if (slots.Has(kTriggerTransition) && boolOf(kTriggerTransition))
    {
        if (d.mTransmission == kNotSentToEngine)
            KYV_THROW(fullName, ": `trigger_transition=\"1\"` requires to be sent to processor or preprocessor");
        d.mTriggerTransition = true;
    }

    // Data parameters and item lists.
    const std::string dataType = slots.Has(kDataInitType) ? std::string(slots.Text(kDataInitType)) : "float";
    // Called only for string and datasize parameters. The transmission mode must be settled before
    // it runs, because a variable size is refused for anything sent to the engine.
    auto readVariableSize = [&]() {
        if (slots.Has(kVariableSize) && boolOf(kVariableSize))
        {
            if (d.mTransmission != kNotSentToEngine)
                KYV_THROW(fullName, ": variablesize param MUST have transmittedtoprocessor=\"0\"");
            d.mFlags |= kParamVariableSize;
        }
    };
    if (dataType == "string")
    {
        if (inVstMode)
            KYV_THROW("Param Data not allowed in vst params ", fullName);
        // A string parameter takes its size from its text, with no terminating zero added and
        // without reading datasize. No datainitval means an empty default.
        const std::string_view text = slots.Text(kDataInitVal);
        d.mDefaultValue.SetData(text.data(), text.size());
        readVariableSize();
    }
    else if (slots.Has(kDataSize))
    {
        if (inVstMode)
            KYV_THROW("Param Data not allowed in vst params ", fullName);
        // The size is an expression, checked against the limit before the buffer is allocated, so
        // a wrong description throws a message naming the parameter instead of requesting a huge
        // block.
        const auto size = static_cast<std::size_t>(
            CheckedCount(expressionOf(kDataSize), "datasize", fullName, ioContext, kMaxDescriptionDataSize));
        // Filled with zeros, which remain the default when datainitval is absent.
        std::vector<std::uint8_t> buffer(size, 0);
        if (slots.Has(kDataInitVal))
        {
            const std::string initValue(slots.Text(kDataInitVal));
            if (dataType == "float")
            {
                // The value is repeated over the whole buffer: datasize 8 with "0.5" stores two
                // floats of 0.5. A size that isn't a multiple of 4 would make the last copy run
                // past the end.
                if (size % 4 != 0)
                    KYV_THROW(fullName, ": When using datainitval, the datasize should be a multiple of ", "4");
                const float value = CFloat(initValue);
                for (std::size_t i = 0; i < size; i += 4)
                    std::memcpy(buffer.data() + i, &value, 4);
            }
            else if (dataType == "byte")
            {
                // One value fills all bytes. The range is checked before the cast, which would
                // otherwise wrap 256 to 0.
                const int value = std::atoi(initValue.c_str());
                if (value < 0 || value > 255)
                    KYV_THROW(fullName, ": byte datainitval must be between 0 and 255.");
                std::fill(buffer.begin(), buffer.end(), static_cast<std::uint8_t>(value));
            }
            else if (dataType == "bytes")
            {
                std::vector<std::string> runs;
                SplitString(initValue, runs, ",", false);
                // One value per byte is required, so datasize 3 goes with "1,2,3". The equality
                // also keeps the index in the loop below inside the buffer.
                if (runs.size() != size)
                    KYV_THROW(fullName,
                              ": you need to provide as many values as there are bytes in the data. Expected `", size,
                              "` but found `", runs.size(), "`");
                for (std::size_t i = 0; i < runs.size(); ++i)
                {
                    const int value = std::atoi(runs[i].c_str());
                    if (value < 0 || value > 255)
                        KYV_THROW(fullName, ": bytes datainitval must be between 0 and 255.");
                    buffer[i] = static_cast<std::uint8_t>(value);
                }
            }
            else
                KYV_THROW(fullName, ": unknown value `", dataType, "` for attribute `", "datainittype", "`");
        }
        d.mDefaultValue.SetData(buffer.data(), buffer.size());
        readVariableSize();
    }
    else if (inNode->first_node("item", 4) != nullptr || inNode->first_node("item_list", 9) != nullptr)
        ReadParamItems(inNode, ioContext, d);

    if (slots.Has(kSingleId))
    {
        // The block index offset is -1 here, while the other indexed attributes of this method
        // pass 0.
        d.mSingleId = ParseIntLikeStoi(indexedOf(kSingleId, -1));
    }

    // MIDI assignment.
    if (inVstMode || inAllowAssignableInternalParam)
    {
        // With no attribute and a default of true, the flag stays as the fresh descriptor has it.
        if (slots.Has(kMidiAssignable))
            SetBit(d.mFlags, 16, boolOf(kMidiAssignable));
        else if (!inMidiAssignableByDefault)
            d.mFlags &= ~kParamMidiAssignable;
    }
    else
    {
        // An internal parameter may not carry the attribute at all, so midiassignable="0" is
        // refused as well.
        if (slots.Has(kMidiAssignable))
            KYV_THROW("An internal parameter cannot be midiassignable : ", fullName);
        d.mFlags &= ~kParamMidiAssignable;
    }
    if (slots.Has(kMidiPrefixName))
        d.mMidiPrefixName = std::string(slots.Text(kMidiPrefixName));

    // Macro and modulation mapping roles.
    if (slots.Has(kAttrMappable))
    {
        // mapping_param is required as soon as mappable is present, even with the value "0".
        SetBit(d.mMappingFlags, 0, boolOf(kAttrMappable));
        if (!slots.Has(kMappingParam))
            throw CException(RequiredMissing("mapping_param"), __FILE__, __LINE__);
        d.mMappingParam = indexedOf(kMappingParam, 0);
        if (slots.Has(kNbMapping))
            d.mNbMapping = static_cast<std::uint64_t>(
                CheckedCount(expressionOf(kNbMapping), "nb_mapping", fullName, ioContext, kMaxGeneratedItems));
        if (slots.Has(kMappedSlot))
            d.mMappedSlot = ParseIntLikeStoi(indexedOf(kMappedSlot, 0));
        // A mappable parameter is assignable unless map_assignable says otherwise.
        SetBit(d.mMappingFlags, 1, slots.Has(kAttrMapAssignable) ? boolOf(kAttrMapAssignable) : true);
    }
    if (slots.Has(kIsMappingParam))
    {
        SetBit(d.mMappingFlags, 2, boolOf(kIsMappingParam));
        if ((d.mMappingFlags & kMappingParameter) != 0)
        {
            // A mapping parameter is stored in both state and preset by default, and its value is
            // a 4-byte integer starting at -1. That replaces any default read earlier; the storage
            // attributes further down can still change the two flags.
            d.mFlags |= kParamSavedInState | kParamSavedInPreset;
            const std::int32_t none = -1;
            d.mDefaultValue.SetData(&none, 4);
        }
        if (!slots.Has(kMappableParam))
            throw CException(RequiredMissing("mappable_param"), __FILE__, __LINE__);
        d.mMappableParam = indexedOf(kMappableParam, 0);
    }
    // Slot and bit advance together, from is_mapping_amount_param on bit 3 to
    // is_mapping_maxvalue_param on bit 8. Each attribute present requires mappable_param and
    // mapping_index, whatever its value.
    for (std::size_t slot = kIsMappingAmountParam, bit = 3; slot <= kIsMappingMaxValueParam; ++slot, ++bit)
    {
        if (!slots.Has(slot))
            continue;
        const bool value = boolOf(slot);
        SetBit(d.mMappingFlags, static_cast<unsigned>(bit), value);
        // Works only because is_mapping_param was handled before the loop and has already set its
        // bit.
        if (value && (d.mMappingFlags & kMappingParameter) != 0)
            KYV_THROW("Param ", fullName, " can't have ", "is_mapping_param", " and ", kParamAttributeNames[slot],
                      " at the same time.");
        if (!slots.Has(kMappableParam))
            throw CException(RequiredMissing("mappable_param"), __FILE__, __LINE__);
        d.mMappableParam = indexedOf(kMappableParam, 0);
        if (!slots.Has(kMappingIndex))
            throw CException(RequiredMissing("mapping_index"), __FILE__, __LINE__);
        // Block indexes are resolved first and the resulting text is then evaluated as an
        // expression. The cast drops any fraction.
        d.mMappingIndex = static_cast<std::int32_t>(
            ArithmeticExpression::Evaluate(indexedOf(kMappingIndex, 0), ioContext.mArithmeticConstants));
    }
    if (slots.Has(kIsMacroNameParam))
    {
        SetBit(d.mMappingFlags, 9, boolOf(kIsMacroNameParam));
        if ((d.mMappingFlags & kMacroNameParameter) != 0)
        {
            if ((d.mMappingFlags & (kMappingParameter | kMappingAmountParameter)) != 0)
                KYV_THROW("Param ", fullName, " can't have ", "is_macro_name_param", " and ", "is_mapping_param",
                          " or ", "is_mapping_amount_param", " at the same time.");
            // Must run before the default value section, which may store a float. At this point a
            // non-float default shows that the parameter was declared as data.
            if (d.mDefaultValue.IsFloat())
                KYV_THROW("Parameter with ", "is_macro_name_param", " must be a data parameter. ",
                          "(requires attribute ", "datasize", ")");
        }
    }

    // Has to come before the default value, because defaultvalmapped is converted through
    // d.mMapping.
    ReadParamMappings(inNode, slots.MappingSet(), d, ioContext);

    // Default value.
    if (slots.Has(kDefaultValNorm) && slots.Has(kDefaultValNormEval))
        KYV_THROW("Param ", fullName, ": can't have both defaultvalnorm and defaultvalnormeval.");
    if ((slots.Has(kDefaultValNorm) || slots.Has(kDefaultValNormEval)) && slots.Has(kDefaultValMapped))
        KYV_THROW("Param ", fullName, ": can't have both defaultvalnorm and defaultvalmapped.");
    std::optional<float> defaultValue;
    if (slots.Has(kDefaultValNorm))
        defaultValue = CFloat(slots.Text(kDefaultValNorm));
    else if (slots.Has(kDefaultValNormEval))
        defaultValue = static_cast<float>(expressionOf(kDefaultValNormEval));
    else if (slots.Has(kDefaultValMapped))
        defaultValue = d.mMapping.ToNormalized(CFloat(slots.Text(kDefaultValMapped)));
    if (defaultValue)
    {
        // The default also becomes the reset value. resetvalnorm is read after this, so an
        // explicit reset value wins.
        d.mDefaultValue = *defaultValue;
        d.mResetValueNorm = *defaultValue;
    }
    if (slots.Has(kResetable))
        d.mResetable = boolOf(kResetable);
    if (slots.Has(kResetValNorm))
        d.mResetValueNorm = CFloat(slots.Text(kResetValNorm));

    // Host flags.
    int flagCount = 0;
    // These five count by presence, whatever their value: bypass together with midicc gives 2 and
    // throws. automatable counts only when it reads as 1.
    for (const std::size_t slot : {kIsProgramChange, kIsMeterValue, kMidiCC, kBypass, kVstNoFlag})
        flagCount += slots.Has(slot) ? 1 : 0;
    if (slots.Has(kAutomatable) && CInt(slots.Text(kAutomatable)) == 1)
        ++flagCount;
    if (flagCount > 1)
        KYV_THROW("Attributes ", "vstnoflag", ", ", "bypass", ", ", "automatable", ", ", "midicc", ", and ",
                  "isprogramchange", " are exclusive.");
    if (!inVstMode)
    {
        // The count also serves here, since an internal parameter may have none of these
        // attributes.
        if (flagCount > 0)
            KYV_THROW("Internal parameter ", fullName, " can't have vst flags.");
        d.mVstFlags = kVstNoFlags;
    }
    if (slots.Has(kVstNoFlag))
    {
        // Only the exact text "1" is accepted, as leaving the attribute out is the way to say no.
        if (slots.Text(kVstNoFlag) != "1")
            throw CException("Useless parameters vstnoflag", __FILE__, __LINE__);
        d.mVstFlags = kVstNoFlags;
    }
    if (slots.Has(kBypass))
    {
        if (slots.Text(kBypass) != "1")
            throw CException("Useless parameters bypass", __FILE__, __LINE__);
        d.mVstFlags = kVstAutomatableBypass;
    }
    if (slots.Has(kAutomatable))
    {
        const auto value = static_cast<std::int64_t>(expressionOf(kAutomatable));
        if (value != 0)
            CLog::Write("description", kLogNotice, "Useless parameters CanAutomate for param ", fullName);
        else if (HostDetector::DetectHost() == HostDetector::kStudioOne)
            d.mVstFlags &= ~kVstCanAutomate;
        else
            d.mVstFlags = kVstReadOnly;
    }
    if (slots.Has(kMidiCC))
    {
        if (slots.Text(kMidiCC) == "0")
            throw CException("Useless parameters IsMidiCCHelper", __FILE__, __LINE__);
        d.mVstFlags = kVstMidiCCHelper;
    }
    if (slots.Has(kIsMeterValue))
    {
        if (slots.Text(kIsMeterValue) == "0")
            throw CException("Useless parameters metervalue", __FILE__, __LINE__);
        d.mVstFlags = kVstMeterValue;
        // A meter shows a value coming from processing, so by default it neither marks the preset
        // as modified nor is saved. savedinstate and savedinpreset are read later and can turn
        // saving back on.
        d.mFlags = (d.mFlags | kParamNoPresetModified) & ~(kParamSavedInState | kParamSavedInPreset);
    }
    if (slots.Has(kIsProgramChange) && boolOf(kIsProgramChange))
        d.mVstFlags = kVstProgramChange;

    if (slots.Has(kUnit))
        d.mUnit = slots.Text(kUnit) == "noUnit" ? std::string() : std::string(slots.Text(kUnit));

    // Storage flags.
    if (slots.Has(kSavedInPrefFile))
    {
        // A preference value belongs to no preset, so turning it on also removes it from state and
        // preset. Turning it off clears only its own bit and leaves the others alone.
        if (constBoolOf(kSavedInPrefFile))
            d.mFlags = (d.mFlags | kParamSavedInPrefFile | kParamNoPresetModified) &
                       ~(kParamSavedInState | kParamSavedInPreset);
        else
            d.mFlags &= ~kParamSavedInPrefFile;
    }
    if (slots.Has(kNotSetModified))
    {
        if (constBoolOf(kNotSetModified))
            d.mFlags = (d.mFlags | kParamNoPresetModified) & ~(kParamSavedInState | kParamSavedInPreset);
        else
            d.mFlags &= ~kParamNoPresetModified;
    }
    // These come after the meter, preference and notsetmodified rules, so an explicit attribute
    // overrides what those have implied. With savedinpreffile="1" and savedinstate="1" the
    // parameter is in both places.
    const std::pair<std::size_t, unsigned> constBits[] = {{kSavedInState, 0},
                                                          {kSavedInPreset, 1},
                                                          {kSavedInPresetIfUserChangeMacro, 15},
                                                          {kHistoryIgnoreFromUI, 13},
                                                          {kHistoryIgnoreFromProcessor, 14}};
    for (const auto& [slot, bit] : constBits)
        if (slots.Has(slot))
            SetBit(d.mFlags, bit, constBoolOf(slot));
    if (slots.Has(kIgnoreOnLoad))
        SetBit(d.mFlags, 4, boolOf(kIgnoreOnLoad));
    if (slots.Has(kResetOnLoad))
        SetBit(d.mFlags, 8, boolOf(kResetOnLoad));
    // The description is where the three lists of kept parameters come from
    // (the preset load carries their live values over): without an attribute
    // for them the lists stay empty and a load loses every such live value. A
    // value misspelt is refused: ignored, it would drop its parameter from the
    // lists without a sign.
    if (slots.Has(kKeptOnLoad))
    {
        const std::string_view kept = slots.Text(kKeptOnLoad);
        // The comparison is exact and case-sensitive, so "Always" is refused.
        if (kept == "unchangedflag")
            d.mKeptOnLoad = KeptOnLoad::kUnchangedFlag;
        else if (kept == "always")
            d.mKeptOnLoad = KeptOnLoad::kAlways;
        else if (kept == "outsidestate")
            d.mKeptOnLoad = KeptOnLoad::kOutsideState;
        else
            KYV_THROW(PathToGenericUtf8(ioContext.mCurrentFile), ": parameter ", fullName, ": keptonload is \"", kept,
                      "\"; it must be \"unchangedflag\", \"always\" or \"outsidestate\".");
    }
    if (slots.Has(kEngineListener))
        d.mEngineListener = boolOf(kEngineListener);
    if (slots.Has(kCanLoseMessage))
        d.mCanLoseMessageFromProcessor = boolOf(kCanLoseMessage);

    // Save and load optimisation.
    const bool ignoredOnLoad = (d.mFlags & kParamIgnoredOnLoad) != 0;
    if (slots.Has(kOptimizeSaveLoad))
    {
        // The combined attribute stands for both single ones, so mixing them would leave it
        // unclear which value counts.
        if (slots.Has(kOptimizeSave) || slots.Has(kOptimizeLoad))
            KYV_THROW(fullName, ": Can't have ", slots.Has(kOptimizeSave) ? "optimizesave" : "optimizeload", " if ",
                      "optimizesaveload", " is present.");
        if (ignoredOnLoad)
            KYV_THROW(fullName, ": Can't have ", "optimizeload", " and ", "ignoreonload", " on a parameter.");
        const bool value = boolOf(kOptimizeSaveLoad);
        // Bit 10 is the save side and bit 11 the load side, the same bits the separate attributes
        // write below.
        SetBit(d.mFlags, 10, value);
        SetBit(d.mFlags, 11, value);
    }
    else
    {
        if (slots.Has(kOptimizeSave))
            SetBit(d.mFlags, 10, boolOf(kOptimizeSave));
        if (slots.Has(kOptimizeLoad))
        {
            // Refused even for optimizeload="0", as the check comes before the value is read.
            if (ignoredOnLoad)
                KYV_THROW(fullName, ": Can't have ", "optimizeload", " and ", "ignoreonload", " on a parameter.");
            SetBit(d.mFlags, 11, boolOf(kOptimizeLoad));
        }
    }
    if (slots.Has(kStream))
    {
        d.mIsStream = true;
        // The id must be a whole number; text that isn't one throws instead of becoming stream 0.
        d.mStreamId = ParseIntLikeStoi(slots.Text(kStream));
    }
    if (slots.Has(kHideOnMono))
        SetBit(d.mFlags, 12, boolOf(kHideOnMono));

    // Audio samples.
    if (slots.Has(kIsAudioSampleObject) && boolOf(kIsAudioSampleObject))
    {
        const JuceVorlakeLib::ISamplesManager::AudioSample sample =
            slots.Has(kDefaultSamplePath)
                ? JuceVorlakeLib::ISamplesManager::AudioSample(slots.Text(kDefaultSamplePath), 0)
                : JuceVorlakeLib::ISamplesManager::AudioSample("", -1);
        // The default is the serialised form of a sample, whose length depends on the path. That
        // is why the variable size flag is set and why transmission to the engine is refused, the
        // same rule readVariableSize applies.
        const std::string bytes = JuceVorlakeLib::ISamplesManager::SerializeAudioSample(sample);
        d.mFlags |= kParamAudioSampleObject | kParamVariableSize;
        if (d.mTransmission != kNotSentToEngine)
            KYV_THROW(fullName,
                      ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"");
        d.mDefaultValue.SetData(bytes.data(), bytes.size());
    }
    else if (slots.Has(kIsAudioSamplePath) && boolOf(kIsAudioSamplePath))
    {
        if (slots.Has(kDefaultSamplePath))
            KYV_THROW(fullName,
                      ": default_sample_path must be on the audio_sample_object, not on the audio_sample_path.");
        d.mFlags |= kParamAudioSamplePath;
        d.mDefaultValue.SetData(nullptr, 260);
    }

    if (slots.Has(kRpnScaleFactor))
    {
        const float factor = CFloat(slots.Text(kRpnScaleFactor));
        // A factor of 0 is ignored and the descriptor keeps its own.
        if (factor != 0.f)
            d.mRpnScaleFactor = factor;
    }
    if (slots.Has(kRealtimeMidi))
        SetBit(d.mFlags, 17, constBoolOf(kRealtimeMidi));
    if (slots.Has(kAttrParamTransferTarget))
        SetBit(d.mFlags, 18, constBoolOf(kAttrParamTransferTarget));
}

} // namespace Vorlake::WrapperLib
