// The instrument description reader: turns an instrument description XML file
// (processors, constants, item lists, value tables and the vst and internal
// parameter trees) into the instrument's descriptor set and the engine
// processor registry.
#pragma once

#include "Params/ParameterDescriptors.h"
#include "Params/ProcessorDescriptors.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vorlake::WrapperLib
{

// Limits on counts a description may ask for. Beyond them a description is
// refused instead of allocating without bound.
inline constexpr double kMaxDescriptionDataSize = 16.0 * 1024.0 * 1024.0; // bytes of one data parameter
inline constexpr double kMaxGeneratedItems = 100000.0;                    // items of one from/to range
inline constexpr double kMaxBlockRepetitions = 100000.0;                  // nbblock
inline constexpr std::size_t kMaxDescriptionParameters = 100000;          // parameters of all repetitions of a block

// The seven attributes that declare a value mapping, in this order.
enum MappingAttribute : std::size_t
{
    kMappingAttrKind = 0,  // "mapping"
    kMappingAttrMin,       // "mapping-min"
    kMappingAttrMax,       // "mapping-max"
    kMappingAttrPrecision, // "mapping-precision"
    kMappingAttrFinetune,  // "mapping-precision-finetune"
    kMappingAttrFlipped,   // "mapping-flipped"
    kMappingAttrTable,     // "mapping-table"
    kMappingAttrCount,
};
using MappingAttributeSet = std::array<const XmlAttribute*, kMappingAttrCount>;

class ContentLoader : public Vorlake::MultiThreadLoader
{
public:
    // Per-file reading state.
    struct ParsingContext
    {
        ParsingContext(InstrumentParamDesc* inDescriptors, ContentLoader* inLoader);
        ~ParsingContext();
        ParsingContext(const ParsingContext&) = delete;
        ParsingContext& operator=(const ParsingContext&) = delete;

        std::unordered_map<std::string, ItemList*> mNamedItemLists;
        ConstantTable mArithmeticConstants;
        StringConstantMap mStringConstants;
        std::filesystem::path mCurrentFile;
        InstrumentParamDesc* mDescriptors = nullptr;
        ContentLoader* mLoader = nullptr;
        std::map<std::filesystem::path, std::unique_ptr<XmlDocument>> mIncludedDocuments;
        // Canonical paths of the files being read, outermost first: an include of
        // one of them is a cycle.
        std::vector<std::filesystem::path> mIncludeChain;
    };

    // What a level of the parameter tree hands to its children.
    struct BlockContext
    {
        std::string mNamePrefix;
        std::string mDisplayPrefix;
        std::string mProcessorPrefix;
        bool mSeparator = true;
        bool mNoPrefix = false;
        std::string mParentGroup;
        std::string mGroup;
    };

    // State of one reading of the vst and internal nodes.
    class ParametersParsingHelper
    {
    public:
        ParametersParsingHelper(InstrumentParamDesc* inDescriptors, bool inVstMode, bool inReadProcessors,
                                bool inAllowAssignableInternalParam, bool inMidiAssignableByDefault);
        virtual ~ParametersParsingHelper();
        // Called for every parsed param before it is added.
        virtual void OnParameterRead(ParamDescriptor& ioDescriptor, const XmlNode* inNode);

        // Gives the descriptor its index and adds it to the descriptor set.
        void InsertParsedDescriptor(ParamDescriptor&& ioDescriptor);

        InstrumentParamDesc* mDescriptors;
        std::unordered_map<const XmlNode*, std::size_t> mParamCounts;
        bool mVstMode;
        bool mReadProcessors;
        bool mAllAutomatableSoFar = true;
        bool mAllowAssignableInternalParam;
        bool mMidiAssignableByDefault;
        std::string mMainProcessorName;
    };

    ContentLoader(std::uint32_t inInstrumentId, bool inReadProcessors, std::vector<std::string> inMidiControllerNames);
    ~ContentLoader() override;
    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;

    // The loading job: 1 when the file was read and passed the mandatory check, else 2.
    int ReadContent(const std::string& inArgument) override;

    virtual ParamMapping CreateParamMapping(std::string_view inMappingName);
    virtual void OnDefinitionsRead(ParsingContext& ioContext);
    virtual void OnConstantsRead(ConstantTable& ioConstants);
    virtual ParametersParsingHelper* CreateParametersParsingHelper(InstrumentParamDesc* inDescriptors, bool inVstMode,
                                                                   bool inReadProcessors,
                                                                   bool inAllowAssignableInternalParam,
                                                                   bool inMidiAssignableByDefault);

    std::uint32_t GetInstrumentId() const { return mInstrumentId; }
    const std::string& GetMainProcessorName() const { return mMainProcessorName; }
    bool GetMeridoxParams() const { return mMeridoxParams; }

    // -- Mapping readers (also used for other elements than param) ---------------
    static std::optional<ParamMapping> ReadMappingAttributes(const MappingAttributeSet& inAttributes,
                                                             std::string_view inElementName,
                                                             const std::string& inParamName, ParsingContext& ioContext);
    static std::optional<ParamMapping> ReadMappingAttributesOfNode(const XmlNode* inNode, const std::string& inName,
                                                                   ParsingContext& ioContext);

    // -- Text helpers ------------------------------------------------------------------
    // Replaces every "IDX_" + block name by the number that follows that block's
    // name in the full name, plus the offset.
    static std::string ResolveBlockIndexes(std::string_view inText, std::string_view inFullName, int inOffset);

protected:
    friend class ContentLoaderAccess;

    // -- Document level --------------------------------------------------------------
    void ReadProcessorNode(const XmlNode* inNode, bool inSingle);
    bool ParseConstants(const XmlNode* inRoot, ParsingContext& ioContext);
    // Loads (once per reading) the file named by the include element's filename
    // attribute, relative to the current file; returns the document and its
    // canonical path. An include of a file being read throws the chain.
    XmlDocument& LoadIncludedXml(const XmlNode* inInclude, ParsingContext& ioContext,
                                 std::filesystem::path& outCanonicalPath);
    void DefineItemLists(const XmlNode* inRoot, ParsingContext& ioContext, bool inClear);
    void DefineMappingTables(const XmlNode* inRoot, ParsingContext& ioContext);
    void ReadParameterNodes();

    // -- Parameter tree ----------------------------------------------------------------
    std::size_t CountParameters(const XmlNode* inNode, ParametersParsingHelper& ioHelper);
    void ReadParameterList(const XmlNode* inNode, ParsingContext& ioContext, ParametersParsingHelper& ioHelper,
                           const std::string& inReadArgument);
    void ReadAndInsertParamsTags(const XmlNode* inNode, ParametersParsingHelper& ioHelper,
                                 const BlockContext& inContext);
    void ReadBlock(const XmlNode* inBlock, ParametersParsingHelper& ioHelper, const BlockContext& inParent);
    // The value (0 or 1) of an if node's constant.
    static bool EvaluateIfNode(const XmlNode* inNode, ParsingContext& ioContext);

    // -- Param node --------------------------------------------------------------------
    void ReadParamNode(ParamDescriptor& outDescriptor, const XmlNode* inNode, ParsingContext& ioContext, bool inVstMode,
                       const std::string& inReadArgument, const BlockContext& inBlock,
                       const std::string& inMainProcessorName, bool inAllowAssignableInternalParam,
                       bool inMidiAssignableByDefault);
    static void ReadParamMappings(const XmlNode* inNode, const MappingAttributeSet& inAttributes,
                                  ParamDescriptor& ioDescriptor, ParsingContext& ioContext);

    // -- Item lists ----------------------------------------------------------------------
    static void ReadParamItems(const XmlNode* inNode, ParsingContext& ioContext, ParamDescriptor& ioDescriptor);
    static ItemList* ReadUnversionnedItemList(const XmlNode* inNode, ParsingContext& ioContext,
                                              const std::string& inName, bool inTransmitted);
    static void ReadVersionedItemList(ParsingContext& ioContext, ParamDescriptor& ioDescriptor,
                                      const XmlNode* inItemList);
    static ItemList* GetPrecomputedFromToList(ItemList* ioTarget, const XmlNode* inItem, const std::string& inName,
                                              ParsingContext& ioContext, std::int64_t& ioCounter);
    static const ItemList& FindBlockNameList(const ParsingContext& inContext, const std::string& inBlockName,
                                             std::size_t inExpected, const std::string& inListName);

    // -- Automatically added and mandatory parameters ----------------------------------
    void AddReservedVstParameters(ParametersParsingHelper& ioHelper, bool inWithHelpers);
    void AddReservedInternalParameters(ParametersParsingHelper& ioHelper);
    bool CheckVorlakeMandatoryParameterDescriptors();

    std::uint32_t mInstrumentId;
    bool mReadProcessors;
    std::vector<std::string> mMidiControllerNames;
    ParsingContext mContext;
    const XmlNode* mRootNode = nullptr;
    std::string mReadArgument;
    std::string mMainProcessorName;
    bool mMeridoxParams = true;
    bool mAllowAssignableInternalParam = false;
    bool mMidiAssignableByDefault = true;
};

// The first key of the (ascending) map that contains the name or is contained
// in it; false when there is none.
bool FindNameContaining(std::string_view inName, const StringConstantMap& inConstants, std::string& outName);

// The engine module path of a processor node: libpath64 + "\\" + libname +
// ".dll". The folder is relative to the installation's engine folder: an empty
// libname, an absolute libpath64 or one with a ".." component throws CException.
std::string MakeProcessorModulePath(std::string_view inLibPath64, std::string_view inLibName);

} // namespace Vorlake::WrapperLib
