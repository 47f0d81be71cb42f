// The reading driver, processors, constants and includes, item list and value
// table definitions, and the walk over the parameter tree.
#include "VorlakeProcessor/ContentLoader.h"

#include "VST3/ReservedParams.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/TextEncoding.h"
#include "basictools/XmlReader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>

namespace Vorlake::WrapperLib
{
namespace
{

// The reserved controller parameters and their controller numbers.
struct ReservedController
{
    const char* mName;
    std::int32_t mController;
};
// ReadParameterNodes hands these pairs to AddMidiChannelParams in this order, once the vst list of
// the file has been read. Numbers up to 127 are plain MIDI controller numbers; 128 and 129 lie
// beyond that range and are the codes the VST 3 SDK uses for aftertouch and pitch bend.
constexpr ReservedController kReservedControllers[] = {
    {"VST3_PitchBend", 129},         {"VST3_AfterTouch", 128},        {"VST3_CtrlSustainOnOff", 64},
    {"VST3_CtrlSustenutoOnOff", 66}, {"VST3_CtrlSoftPedalOnOff", 67}, {"VST3_CtrlExpression", 11},
    {"VST3_CtrlModWheel", 1},        {"VST3_CtrlBreath", 2},          {"VST3_CtrlAllNotesOff", 123},
    {"VST3_CtrlAllSoundsOff", 120},  {"VST3_CtrlOmniModeOff", 124},   {"VST3_CtrlOmniModeOn", 125},
    {"VST3_CtrlPolyModeOnOff", 126}, {"VST3_CtrlPolyModeOn", 127},
};

// The sibling walks use rapidxml's unfiltered next_sibling(), which also returns text and other
// non-element nodes, so they test this before looking at a name.
bool IsElement(const XmlNode* inNode)
{
    return inNode->type() == rapidxml::node_element;
}

bool NameIs(const XmlNode* inNode, std::string_view inName)
{
    return XmlName(inNode) == inName;
}

// The first element child of that name, or null.
const XmlNode* FirstChild(const XmlNode* inNode, std::string_view inName)
{
    // Looks at direct children and goes no deeper: an element that stands inside an "if" or in an
    // included file is not found from here.
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (IsElement(child) && NameIs(child, inName))
            return child;
    return nullptr;
}

// The first element of a document (its document element), or null.
const XmlNode* DocumentElement(const XmlRapidDocument& inDocument)
{
    for (const XmlNode* child = inDocument.first_node(); child != nullptr; child = child->next_sibling())
        if (IsElement(child))
            return child;
    return nullptr;
}

// An absent attribute and an empty one give the same empty string. Where the difference matters,
// callers use FindXmlAttribute and test for null, or GetRequiredAttribute.
std::string AttributeText(const XmlNode* inNode, std::string_view inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
}

std::string FileNameOf(const std::string& inPath)
{
    // Both separators count, whatever the platform: "res/a\\b.xml" gives "b.xml". A name without a
    // separator is returned whole.
    const auto pos = inPath.find_last_of("/\\");
    return pos == std::string::npos ? inPath : inPath.substr(pos + 1);
}

// Switches the current file to an included one (recording it as being read)
// for the lifetime of the scope.
class IncludeScope
{
public:
    // Open the scope after LoadIncludedXml, not before: that call resolves the file name against
    // the folder of the including file and looks for the new path in the chain, so both must still
    // describe the including file. mSaved is copied in the initializer list, before the body
    // overwrites mCurrentFile.
    IncludeScope(ContentLoader::ParsingContext& ioContext, const std::filesystem::path& inCanonicalPath)
        : mContext(ioContext), mSaved(ioContext.mCurrentFile)
    {
        mContext.mCurrentFile = inCanonicalPath;
        mContext.mIncludeChain.push_back(inCanonicalPath);
    }
    // Runs during exception unwinding as well, so an error deep in an include leaves the chain and
    // the current file matching. Scopes nest like the calls that open them, which is why pop_back
    // removes the entry this scope pushed.
    ~IncludeScope()
    {
        mContext.mIncludeChain.pop_back();
        mContext.mCurrentFile = mSaved;
    }
    // A copy would pop the chain a second time and take away the entry of an outer include.
    IncludeScope(const IncludeScope&) = delete;
    IncludeScope& operator=(const IncludeScope&) = delete;

private:
    ContentLoader::ParsingContext& mContext;
    std::filesystem::path mSaved;
};

// Readings that run at the same time must not fill the same instrument, and at
// most one of them may register processors.
class ReadingRegistry
{
public:
    // The local static is built on the first call, and the language guarantees that simultaneous
    // first calls build it once, so all loaders in the process share one registry.
    static ReadingRegistry& Get()
    {
        static ReadingRegistry registry;
        return registry;
    }
    // Empty when the reading may start, else why it may not.
    std::string Enter(std::uint32_t inInstrumentId, bool inReadsProcessors)
    {
        // Both tests come before either record is made, and all of it happens under one lock. A
        // refusal therefore changes nothing: if instrument 3 is registering processors and
        // instrument 7 asks to do the same, 7 is turned away and is not left behind in
        // mInstruments.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mInstruments.count(inInstrumentId) != 0)
            return MakeMessage("instrument ", inInstrumentId, " is being filled by another reading");
        if (inReadsProcessors && mProcessorReading)
            return "another reading is registering processors";
        mInstruments.insert(inInstrumentId);
        if (inReadsProcessors)
            mProcessorReading = true;
        return {};
    }
    // To be called solely for a reading that Enter let in, with the same arguments. A refused
    // reading that called it would erase the record of the one still running.
    void Leave(std::uint32_t inInstrumentId, bool inReadsProcessors)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mInstruments.erase(inInstrumentId);
        if (inReadsProcessors)
            mProcessorReading = false;
    }

private:
    std::mutex mMutex;
    std::set<std::uint32_t> mInstruments;
    bool mProcessorReading = false;
};

// Ties an entry in ReadingRegistry to a scope. The owner has to look at Refusal() before it goes
// on: a refused ticket is still a valid object, and what marks it as refused is the text it holds.
class ReadingTicket
{
public:
    ReadingTicket(std::uint32_t inInstrumentId, bool inReadsProcessors)
        : mInstrumentId(inInstrumentId), mReadsProcessors(inReadsProcessors)
    {
        mRefusal = ReadingRegistry::Get().Enter(inInstrumentId, inReadsProcessors);
    }
    ~ReadingTicket()
    {
        // A refused ticket holds nothing in the registry, so it must not call Leave; that would
        // release the reading that caused the refusal.
        if (mRefusal.empty())
            ReadingRegistry::Get().Leave(mInstrumentId, mReadsProcessors);
    }
    // Two copies would both leave the registry, and the second could remove the entry of a later
    // reading.
    ReadingTicket(const ReadingTicket&) = delete;
    ReadingTicket& operator=(const ReadingTicket&) = delete;
    const std::string& Refusal() const { return mRefusal; }

private:
    std::uint32_t mInstrumentId;
    bool mReadsProcessors;
    std::string mRefusal;
};

constexpr const char* kReadContentLocation = "Vorlake::WrapperLib::ContentLoader::ReadContent";

// Used for error texts. The stream prints up to six significant digits without padding zeros, so
// 2.5 reads "2.5" where std::to_string gives "2.500000", and infinities and NaN come out as words.
std::string DescribeNumber(double inValue)
{
    std::ostringstream stream;
    stream << inValue;
    return stream.str();
}

} // namespace

// -- Shared helpers ----------------------------------------------------------------------

bool FindNameContaining(std::string_view inName, const StringConstantMap& inConstants, std::string& outName)
{
    // Containment is tested in both directions, and equal names contain each other: "GAIN"
    // conflicts with "GAIN_MAX" whichever was defined first, and with a second "GAIN". An empty
    // name would match the first entry, but ParseConstants refuses empty names earlier. outName is
    // left untouched when nothing matches.
    for (const auto& [name, value] : inConstants)
    {
        if (name.find(inName) != std::string::npos || inName.find(name) != std::string_view::npos)
        {
            outName = name;
            return true;
        }
    }
    return false;
}

// The engine modules are loaded and run in the host's process: a description
// file (a resource a user can edit or replace) must not make the plug-in load
// a library from anywhere on disk, so the folder stays relative and below the
// engine folder and the library name is a plain file name.
std::string MakeProcessorModulePath(std::string_view inLibPath64, std::string_view inLibName)
{
    // Two forms count as absolute: a leading slash of either kind, which also covers network
    // paths, and a colon in second place. The latter catches "C:\\x" as well as the drive-relative
    // "C:x".
    const bool absolute = (!inLibPath64.empty() && (inLibPath64.front() == '/' || inLibPath64.front() == '\\')) ||
                          (inLibPath64.size() >= 2 && inLibPath64[1] == ':');
    bool parentStep = false;
    std::vector<std::string_view> parts;
    SplitStringViews(inLibPath64, parts, "/\\");
    // The comparison is made on whole parts between separators, so "v1..2/fx" passes while
    // "fx/../x" is refused.
    for (const std::string_view part : parts)
        parentStep = parentStep || part == "..";
    if (absolute || parentStep)
        KYV_THROW("Processor folder must lie inside the engine folder (no absolute path, no '..'): libpath64 = ",
                  inLibPath64);
    // "." and ".." are names of folders and not of files. The colon is refused with the separators
    // because Windows reads it as the end of a drive letter or the start of a stream name.
    if (inLibName.empty() || inLibName == "." || inLibName == ".." ||
        inLibName.find_first_of("/\\:") != std::string_view::npos)
        KYV_THROW("Processor library name must be a plain file name: libname = ", inLibName);
    // The folder keeps its own separators and the rest is appended: "x64/fx" with "Reverb" becomes
    // "x64/fx\\Reverb.dll".
    std::string path(inLibPath64);
    path += '\\';
    path += inLibName;
    path += ".dll";
    return path;
}

// -- Construction --------------------------------------------------------------------------

ContentLoader::ParsingContext::ParsingContext(InstrumentParamDesc* inDescriptors, ContentLoader* inLoader)
    : mDescriptors(inDescriptors), mLoader(inLoader)
{
    mNamedItemLists.max_load_factor(1.0f);
    mNamedItemLists.rehash(8);
}

ContentLoader::ParsingContext::~ParsingContext() = default;

ContentLoader::ParametersParsingHelper::ParametersParsingHelper(InstrumentParamDesc* inDescriptors, bool inVstMode,
                                                                bool inReadProcessors,
                                                                bool inAllowAssignableInternalParam,
                                                                bool inMidiAssignableByDefault)
    : mDescriptors(inDescriptors), mVstMode(inVstMode), mReadProcessors(inReadProcessors),
      mAllowAssignableInternalParam(inAllowAssignableInternalParam), mMidiAssignableByDefault(inMidiAssignableByDefault)
{
    mParamCounts.max_load_factor(1.0f);
}

ContentLoader::ParametersParsingHelper::~ParametersParsingHelper() = default;

// Does nothing here. ReadAndInsertParamsTags calls it after ReadParamNode has filled the
// descriptor and before InsertParsedDescriptor moves it into the list, so a change made to the
// descriptor at this point still reaches the stored parameter.
void ContentLoader::ParametersParsingHelper::OnParameterRead(ParamDescriptor&, const XmlNode*) {}

// Stores a finished descriptor in the list that mVstMode selects and gives it its id. The id is
// the position in that list, so the order of the calls, which is the order of the nodes in the
// file, decides the ids.
void ContentLoader::ParametersParsingHelper::InsertParsedDescriptor(ParamDescriptor&& ioDescriptor)
{
    if (ioDescriptor.mDisplayName.empty())
        ioDescriptor.mDisplayName = ioDescriptor.mName;
    if (mVstMode)
    {
        // Automatable parameters must form an unbroken run at the head of the vst list. With A
        // automatable, B not and C automatable, A and B are stored, B clears mAllAutomatableSoFar,
        // and C is refused. The parameter dump in ReadParameterNodes relies on this when it stops
        // at the first one that is not automatable.
        const bool automatable = (ioDescriptor.mVstFlags & kVstCanAutomate) != 0;
        if (!mAllAutomatableSoFar && automatable)
            KYV_THROW("Parameter ", ioDescriptor.mName,
                      " can't be automatable because the previous parameter  is non automatable.");
        if (!automatable)
            mAllAutomatableSoFar = false;
        // Take the size before the add, since it is the index the new entry will get: the first
        // parameter gets 0.
        const auto id = static_cast<std::uint32_t>(mDescriptors->mVstParamDescriptors.size());
        mDescriptors->AddDescriptor(mDescriptors->mVstParamDescriptors, std::move(ioDescriptor), id);
    }
    else
    {
        // The same index rule as for vst parameters, with kInternalParamFlag set on top, so that
        // the internal parameter at index 2 and the vst parameter at index 2 have different ids.
        const auto id = static_cast<std::uint32_t>(mDescriptors->mInternalParamDescriptors.size()) | kInternalParamFlag;
        mDescriptors->AddDescriptor(mDescriptors->mInternalParamDescriptors, std::move(ioDescriptor), id);
    }
}

// The context merely stores the pointer to this loader, so passing it before construction has
// ended does no harm. The descriptors found here are those known at this moment; ReadContent sets
// the context's pointer again after it has added the instrument.
ContentLoader::ContentLoader(std::uint32_t inInstrumentId, bool inReadProcessors,
                             std::vector<std::string> inMidiControllerNames)
    : mInstrumentId(inInstrumentId), mReadProcessors(inReadProcessors),
      mMidiControllerNames(std::move(inMidiControllerNames)),
      mContext(InstrumentParamDescArray::GetInstance()->Find(inInstrumentId), this)
{
}

ContentLoader::~ContentLoader() = default;

ParamMapping ContentLoader::CreateParamMapping(std::string_view inMappingName)
{
    ParamMapping mapping;
    ParsePotardMapping(mapping.mStorage, inMappingName);
    mapping.RebindCurrent();
    return mapping;
}

// Does nothing here. ReadContent calls it once the constants, item lists and mapping tables of the
// main file are in the context and before the first parameter is read. Lists and tables from
// xmlfile_parameters includes are not there yet, as they are defined during the walk.
void ContentLoader::OnDefinitionsRead(ParsingContext&) {}

// Does nothing here. It receives the table after the constants node of the main file, with the
// files it includes, has been read, and before item lists, mapping tables and parameters. A
// constant added here can be used by nbblock, firstblock and "if"; a later definition of the same
// name is an error unless it has ignore-if-exists="1".
void ContentLoader::OnConstantsRead(ConstantTable&) {}

// The caller owns the returned object, and ReadParameterNodes puts it in a unique_ptr at once. One
// helper serves both lists: it is made in vst mode and switched to internal mode between them.
ContentLoader::ParametersParsingHelper*
ContentLoader::CreateParametersParsingHelper(InstrumentParamDesc* inDescriptors, bool inVstMode, bool inReadProcessors,
                                             bool inAllowAssignableInternalParam, bool inMidiAssignableByDefault)
{
    return new ParametersParsingHelper(inDescriptors, inVstMode, inReadProcessors, inAllowAssignableInternalParam,
                                       inMidiAssignableByDefault);
}

// -- Reading driver ------------------------------------------------------------------------

int ContentLoader::ReadContent(const std::string& inArgument)
{
    // Kept in the loader because it is needed much deeper, where the tree walk passes it to
    // ReadParamNode for each parameter.
    mReadArgument = inArgument;
    mContext.mCurrentFile = std::filesystem::path(mFile);
    CTiming timing("Read Parameter XML " + FileNameOf(mFile), kLogInfo, "timing");
    InstrumentParamDescArray::GetInstance()->Add(mInstrumentId);

    if (mFile.empty())
    {
        CLog::Write("description", kLogNotice, "[XML] File not initialized, unlock and exit.");
        return kReadFailed;
    }
    CLog::Write("description", kLogNotice, "Parsing processor contents file ", mFile);

    // Lives until the function returns, so the claim also covers the check of the mandatory
    // parameters, and each return path gives it back without further code.
    ReadingTicket ticket(mInstrumentId, mReadProcessors);
    if (!ticket.Refusal().empty())
    {
        CLog::Write("description", kLogError, "[XML] Error on parse file ", mFile, " : reading refused, ",
                    ticket.Refusal());
        return kReadFailed;
    }

    try
    {
        InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Get(mInstrumentId);
        std::unique_ptr<XmlDocument> document;
        const std::filesystem::path path(mFile);
        // Looks among the top-level nodes of the document; 8 is the length of "rootnode". A file
        // that cannot be loaded leaves mRootNode unset by this step and so ends in the same error
        // as a file without that node.
        if (CreateXmlDocumentFromFile(path, document))
            mRootNode = document->first_node("rootnode", 8);
        if (mRootNode == nullptr)
            KYV_THROW("Node (", "rootnode", ") required not defined ");
        std::error_code error;
        // The chain starts with the main file itself, so an include that leads back to it is found
        // as a cycle. The path is made canonical because LoadIncludedXml compares canonical paths.
        mContext.mIncludeChain.assign(1, std::filesystem::weakly_canonical(path, error));

        int major = 0, minor = 0, bugfix = 0;
        GetVersionAttribute(mRootNode, major, minor, bugfix);
        // These three name the reading function as their location, so the
        // logged line does not depend on where the sources were built.
        if (major > 127)
            throw CException("Version major should be inferior to 127", kReadContentLocation, __LINE__);
        if (minor > 127)
            throw CException("Version minor should be inferior to 127", kReadContentLocation, __LINE__);
        if (bugfix > 127)
            throw CException("Version bugfix should be inferior to 127", kReadContentLocation, __LINE__);
        // A negative part would wrap round in the byte it is stored in and
        // pass for a high version.
        if (major < 0 || minor < 0 || bugfix < 0)
            KYV_THROW("Version parts can't be negative: ", major, ".", minor, ".", bugfix);
        // The checks above leave values from 0 to 127, so none of these casts changes a number.
        descriptors.mVersion = {static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor),
                                static_cast<std::uint8_t>(bugfix)};
        descriptors.mInstrumentVersionGenerated = AttributeText(mRootNode, "instrument_version_generated");
        descriptors.mResourcesVersion = AttributeText(mRootNode, "resources_version");
        // For this flag and the two after it, an absent attribute leaves the member as it was, so
        // the loader's own setting stands and is not reset to false.
        if (const XmlAttribute* attribute = FindXmlAttribute(mRootNode, "meridox_params"))
            mMeridoxParams = GetBoolAttribute(attribute, "rootnode");
        if (const XmlAttribute* attribute = FindXmlAttribute(mRootNode, "allow-assignable-internal-param"))
            mAllowAssignableInternalParam = GetBoolAttribute(attribute, "rootnode");
        if (const XmlAttribute* attribute = FindXmlAttribute(mRootNode, "midi-assignable-by-default"))
            mMidiAssignableByDefault = GetBoolAttribute(attribute, "rootnode");

        // Processors.
        const XmlNode* firstProcessor = nullptr;
        const XmlNode* lastProcessor = nullptr;
        for (const XmlNode* child = mRootNode->first_node(); child != nullptr; child = child->next_sibling())
            if (IsElement(child) && NameIs(child, "processor"))
            {
                if (firstProcessor == nullptr)
                    firstProcessor = child;
                lastProcessor = child;
            }
        // First and last being the same node means exactly one processor. The nodes are counted
        // even when mReadProcessors is false, because the choice of the main processor below
        // depends on it.
        const bool single = firstProcessor != nullptr && firstProcessor == lastProcessor;
        if (mReadProcessors)
            for (const XmlNode* child = firstProcessor; child != nullptr; child = child->next_sibling())
                if (IsElement(child) && NameIs(child, "processor"))
                    ReadProcessorNode(child, single);
        ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
        // A lone processor is the main one by name, whatever its is_main says, and the name comes
        // straight from the file. It is therefore available in a reading that registers no
        // processors.
        if (single)
            mMainProcessorName = GetRequiredAttribute(firstProcessor, "instance");
        else
        {
            // With no processor node or with several, the process-wide registry decides: the first
            // entry marked as main wins. If there is none, the error is logged and the default
            // entry's name is used, so the reading goes on.
            const ProcessorDescriptor* main = nullptr;
            for (const ProcessorDescriptor& entry : processors.GetEntries())
                if (entry.mIsMain != 0)
                {
                    main = &entry;
                    break;
                }
            if (main == nullptr)
            {
                CLog::Write("description", kLogError, "ProcessorDescriptors: main processor not found.");
                main = &processors.GetDefault();
            }
            mMainProcessorName = main->mProcessorInstanceName;
        }

        mContext.mArithmeticConstants.Clear();
        // ParseConstants has already logged what it could not read; throwing turns its false into
        // the common failure path below.
        if (!ParseConstants(mRootNode, mContext))
            throw CException("[Param XML] Couldn't parse constants node.", __FILE__, __LINE__);
        OnConstantsRead(mContext.mArithmeticConstants);

        // The constructor took this pointer before the instrument was added by this reading, so it
        // is renewed here, ahead of DefineMappingTables, which stores its tables through it.
        mContext.mDescriptors = &descriptors;
        // Definitions come before the parameters because blocks look up their name lists by name
        // while they are being read. The true empties the lists of an earlier reading; included
        // files pass false and add to these.
        DefineItemLists(mRootNode, mContext, true);
        DefineMappingTables(mRootNode, mContext);
        OnDefinitionsRead(mContext);
        ReadParameterNodes();
        // The document is local to this block and owns the nodes, so the pointer into it is
        // dropped before the document goes.
        mRootNode = nullptr;
        mContext.mIncludeChain.clear();
    }
    catch (const std::exception& error)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse file ", mFile, " : ", error.what());
        mRootNode = nullptr;
        mContext.mIncludeChain.clear();
        mContext.mIncludedDocuments.clear();
        return kReadFailed;
    }
    catch (...)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse file ", mFile);
        mRootNode = nullptr;
        mContext.mIncludeChain.clear();
        mContext.mIncludedDocuments.clear();
        return kReadFailed;
    }

    CLog::Write("description", kLogInfo, "[XML] Check Internal Params Mandatory.");
    if (!CheckVorlakeMandatoryParameterDescriptors())
    {
        CLog::Write("description", kLogNotice, "[XML] CheckVorlakeMandatoryParameterDescriptors failed, exit.", mFile);
        return kReadFailed;
    }
    // Included documents are kept up to this point because the counting pass and the reading pass
    // both walk their nodes.
    mContext.mIncludedDocuments.clear();
    return kReadOk;
}

void ContentLoader::ReadParameterNodes()
{
    const XmlNode* vst = FirstChild(mRootNode, "vst");
    if (vst == nullptr)
        KYV_THROW("Node (", "vst", ") required not defined ");
    // The search can start behind the node just found, since FirstChild returned the first one.
    // Both the vst and the internal node are checked in this way before any parameter is counted
    // or stored.
    for (const XmlNode* other = vst->next_sibling(); other != nullptr; other = other->next_sibling())
        if (IsElement(other) && NameIs(other, "vst"))
            throw CException("Only one vst node is allowed", __FILE__, __LINE__);
    const XmlNode* internal = FirstChild(mRootNode, "internal");
    if (internal == nullptr)
        KYV_THROW("Node (", "internal", ") required not defined ");
    for (const XmlNode* other = internal->next_sibling(); other != nullptr; other = other->next_sibling())
        if (IsElement(other) && NameIs(other, "internal"))
            throw CException("Only one internal node is allowed", __FILE__, __LINE__);

    InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Get(mInstrumentId);
    std::unique_ptr<ParametersParsingHelper> helper(CreateParametersParsingHelper(
        &descriptors, true, mReadProcessors, mAllowAssignableInternalParam, mMidiAssignableByDefault));
    helper->mMainProcessorName = mMainProcessorName;

    // The counting pass comes first for both lists. Besides the sizes it brings in the constants
    // of the files included through xmlfile_parameters, which the reading pass expects to find.
    // The reserved counts are added so that the lists have room for what is appended after the
    // file's own parameters.
    const std::size_t vstCount =
        CountParameters(vst, *helper) + (mReadProcessors ? kReservedVstParamsWithHelpers : kReservedVstParams);
    const std::size_t internalCount = CountParameters(internal, *helper) + kReservedInternalParams;
    // Totals and not increments: the lists may already hold entries, so their present size is
    // added to the new count.
    descriptors.Reserve(descriptors.mVstParamDescriptors.size() + vstCount,
                        descriptors.mInternalParamDescriptors.size() + internalCount);

    ReadParameterList(vst, mContext, *helper, mReadArgument);

    // The text can be long, so it is built only if it will be logged. The loop may stop at the
    // first parameter that is not automatable because InsertParsedDescriptor lets none follow it.
    if (mReadProcessors && CLog::IsActive() && CLog::GetInstance()->IsEnabled("parameters", kLogInfo))
    {
        std::string dump = "VST Parameters:\n";
        for (std::size_t i = 0; i < descriptors.mVstParamDescriptors.size(); ++i)
        {
            const ParamDescriptor& descriptor = descriptors.mVstParamDescriptors[i];
            if ((descriptor.mVstFlags & kVstCanAutomate) == 0)
                break;
            dump += std::to_string(i) + ": " + descriptor.mDisplayName + "\n";
        }
        CLog::Write("parameters", kLogInfo, dump);
    }

    // Runs after the file's own vst parameters: ids are list positions, so anything appended from
    // here on cannot shift theirs.
    for (const ReservedController& reserved : kReservedControllers)
        descriptors.AddMidiChannelParams(reserved.mName, reserved.mController);

    CLog::Write("description", kLogInfo, "[XML] Init Vst Reserved parameters.");
    AddReservedVstParameters(*helper, mReadProcessors);
    CLog::Write("description", kLogInfo, "[XML] Init Vst Reserved parameters done.");

    // From here on the helper stores into the internal list and ReadParamNode is told that it
    // reads internal parameters. The switch must come after AddReservedVstParameters, which uses
    // the same helper and has to find it in vst mode.
    helper->mAllAutomatableSoFar = true;
    helper->mVstMode = false;
    ReadParameterList(internal, mContext, *helper, mReadArgument);
    AddReservedInternalParameters(*helper);
}

// -- Processors ------------------------------------------------------------------------------

void ContentLoader::ReadProcessorNode(const XmlNode* inNode, bool inSingle)
{
    const std::string instance = GetRequiredAttribute(inNode, "instance");
    const std::string libName = GetRequiredAttribute(inNode, "libname");
    // The attribute has to be present although its value is not used; the module path is built
    // from libpath64.
    GetRequiredAttribute(inNode, "libpath");
    const std::string libPath64 = GetRequiredAttribute(inNode, "libpath64");
    // Built before anything is registered, so a refused folder or library name throws and leaves
    // no entry for this processor.
    const std::string modulePath = MakeProcessorModulePath(libPath64, libName);
    // A lone processor counts as main unless is_main says otherwise; among several, a processor
    // without the attribute is not main.
    bool isMain = inSingle;
    if (const XmlAttribute* attribute = FindXmlAttribute(inNode, "is_main"))
        isMain = GetBoolAttribute(attribute, "processor");
    ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    // The comparison covers the whole process-wide registry, so a name registered by an earlier
    // reading counts as a duplicate too.
    for (const ProcessorDescriptor& entry : processors.GetEntries())
        if (entry.mProcessorInstanceName == instance)
            KYV_THROW("Duplicate processor name ", instance);
    // A failed add is logged and the reading continues, in contrast to the duplicate above, which
    // ends it.
    if (!processors.Add(modulePath, instance, isMain))
        CLog::Write("description", kLogError, "processor descriptor could not be added", "\n[LOG] ## ", "instance_name",
                    " = ", instance);
    CLog::Write("description", kLogInfo, "Processor : id=", instance, ", name=", modulePath);
}

// -- Constants and includes ------------------------------------------------------------------

bool ContentLoader::ParseConstants(const XmlNode* inRoot, ParsingContext& ioContext)
{
    // A file without a constants node is valid and counts as success.
    const XmlNode* constants = FirstChild(inRoot, "constants");
    if (constants == nullptr)
        return true;
    for (const XmlNode* child = constants->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        if (NameIs(child, "xmlfile"))
        {
            std::filesystem::path canonical;
            XmlDocument& document = LoadIncludedXml(child, ioContext, canonical);
            // From here on, file names inside the included file are resolved against its own
            // folder. The scope ends with this loop step, so the next sibling is read as part of
            // the outer file again.
            IncludeScope scope(ioContext, canonical);
            // The included file needs its own constants node below its document element. What it
            // defines goes into the same tables, so the siblings that follow can use it.
            ParseConstants(DocumentElement(document), ioContext);
            continue;
        }
        const std::string name = GetRequiredAttribute(child, "name");
        // Such a name would read as a number or a minus sign inside an expression. The cast is
        // needed because isdigit is undefined for negative values, which a plain char can have for
        // bytes above 127.
        if (name.empty() || name.front() == '-' || std::isdigit(static_cast<unsigned char>(name.front())) != 0)
            KYV_THROW("Constants can't begin with a '-' or a number: ", name);
        // Just the exact text "1" switches this on; "true" does not.
        const bool ignoreIfExists = AttributeText(child, "ignore-if-exists") == "1";
        if (NameIs(child, "double"))
        {
            // Tested before the value is looked at, so the expression of a skipped constant is
            // never evaluated and cannot fail.
            if (ignoreIfExists && ioContext.mArithmeticConstants.Contains(name))
                continue;
            const std::string value = GetRequiredAttribute(child, "value");
            // The value may use constants that are already defined, not ones that follow: after a
            // = 2, b = "a*3" gives 6, while the reverse order fails to find a.
            const double number = ArithmeticExpression::Evaluate(value, ioContext.mArithmeticConstants);
            // The first token must span the whole name, otherwise an expression could not refer to
            // it: for "a+b" the token ends at the plus sign, after 1 of 3 characters.
            if (ArithmeticExpression::NextToken(name).second != name.size())
                KYV_THROW("Invalid arithmetic constant name \"", name,
                          "\": contains reserved characters ( ()*/\\%+-<>=!&|)");
            if (!ioContext.mArithmeticConstants.Set(name, number))
                KYV_THROW("Arithmetic constant \"", name, "\" already exists !");
        }
        else if (NameIs(child, "string"))
        {
            if (ignoreIfExists && ioContext.mStringConstants.count(name) != 0)
                continue;
            const std::string value = GetRequiredAttribute(child, "value");
            std::string resolved = ResolveStringConstant(value, ioContext.mStringConstants);
            std::string conflict;
            // An identical name is a conflict as well, so the emplace below always inserts.
            if (FindNameContaining(name, ioContext.mStringConstants, conflict))
                KYV_THROW("Conflict in constant names (one is a substring of the other): ", name, " vs ", conflict,
                          " ");
            ioContext.mStringConstants.emplace(name, std::move(resolved));
        }
        else
        {
            CLog::Write("gui", kLogError, KYV_LOG_HERE,
                        "[XML] Constants Node not supported in param xml: ", XmlName(child), " title = ", name);
            return false;
        }
    }
    return true;
}

XmlDocument& ContentLoader::LoadIncludedXml(const XmlNode* inInclude, ParsingContext& ioContext,
                                            std::filesystem::path& outCanonicalPath)
{
    const std::string fileName = GetRequiredAttribute(inInclude, "filename");
    // On Windows a path made from a plain string is read in the system code page. The char8_t
    // string marks the bytes as UTF-8, so names with accents are found on each platform.
    const std::u8string utf8Name(fileName.begin(), fileName.end());
    // Relative to the file that holds the include, not to the main file: "sub/b.xml" in
    // "res/a.xml" is "res/sub/b.xml". If the given name is absolute, the path operator drops the
    // folder and uses the name alone.
    const std::filesystem::path path = ioContext.mCurrentFile.parent_path() / std::filesystem::path(utf8Name);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        KYV_THROW("xml file '", PathToGenericUtf8(path), "' not found.");
    // One file must have one spelling: "x/../b.xml" and "b.xml" become the same path here, which
    // both the cycle test and the document cache need.
    outCanonicalPath = std::filesystem::canonical(path, error);
    if (error)
        outCanonicalPath = std::filesystem::absolute(path, error);

    // Has to come before the cache lookup, which would hand out the document again and let the
    // include recurse without end. With a.xml including b.xml, which includes a.xml, the message
    // reads "a.xml -> b.xml -> a.xml", with full paths. Including one file twice side by side is
    // no cycle, because its scope has ended by then.
    for (std::size_t i = 0; i < ioContext.mIncludeChain.size(); ++i)
        if (ioContext.mIncludeChain[i] == outCanonicalPath)
        {
            std::string chain;
            for (std::size_t j = i; j < ioContext.mIncludeChain.size(); ++j)
                chain += PathToGenericUtf8(ioContext.mIncludeChain[j]) + " -> ";
            KYV_THROW("Include cycle: ", chain, PathToGenericUtf8(outCanonicalPath));
        }

    // Each file is parsed once per reading. The counting and reading passes so see the same nodes
    // at the same addresses, and the returned reference stays valid while the map grows, as the
    // document itself is held by pointer.
    auto found = ioContext.mIncludedDocuments.find(outCanonicalPath);
    if (found == ioContext.mIncludedDocuments.end())
    {
        std::unique_ptr<XmlDocument> document;
        if (!CreateXmlDocumentFromFile(outCanonicalPath, document))
            KYV_THROW("Failed to parse xml file '", PathToGenericUtf8(path), "'");
        // Refused here so that callers can use the result of DocumentElement without a null test.
        if (DocumentElement(*document) == nullptr)
            KYV_THROW("xml file '", PathToGenericUtf8(path), "' has no root node.");
        found = ioContext.mIncludedDocuments.emplace(outCanonicalPath, std::move(document)).first;
    }
    return *found->second;
}

bool ContentLoader::EvaluateIfNode(const XmlNode* inNode, ParsingContext& ioContext)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, "constant");
    if (attribute == nullptr)
        KYV_THROW("if", ": ", "Attribute (", "constant", ") required not defined");
    // String constants are put in as text first, then the result is evaluated as arithmetic.
    const std::string text = ResolveStringConstant(std::string(XmlValue(attribute)), ioContext.mStringConstants);
    // The fraction is cut off before the comparison: 1.9 counts as 1, and 0.4 and -0.4 count as 0.
    // Values such as 2, and NaN, which equals nothing, end in the exception below.
    const double value = std::trunc(ArithmeticExpression::Evaluate(text, ioContext.mArithmeticConstants));
    if (value == 1.0)
        return true;
    if (value == 0.0)
        return false;
    throw CException("<if>: constant must evaluate to 0 or 1.", __FILE__, __LINE__);
}

// -- Item list and value table definitions -----------------------------------------------------

void ContentLoader::DefineItemLists(const XmlNode* inRoot, ParsingContext& ioContext, bool inClear)
{
    if (inClear)
        ioContext.mNamedItemLists.clear();
    for (const XmlNode* child = inRoot->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child) || !NameIs(child, "item_list"))
            continue;
        const std::string name = GetRequiredAttribute(child, "name");
        // Names are unique over the main file and the files it includes. A file that defines item
        // lists can therefore be walked through xmlfile_parameters just once, since a second walk
        // would define them again.
        if (ioContext.mNamedItemLists.count(name) != 0)
            KYV_THROW("Duplicated Item List name ", name);
        ItemList* list = ReadUnversionnedItemList(child, ioContext, name, false);
        ioContext.mNamedItemLists.emplace(name, list);
    }
}

void ContentLoader::DefineMappingTables(const XmlNode* inRoot, ParsingContext& ioContext)
{
    for (const XmlNode* child = inRoot->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child) || !NameIs(child, "mapping-table"))
            continue;
        const std::string name = GetRequiredAttribute(child, "name");
        const std::string values = GetRequiredAttribute(child, "values");
        std::vector<float> points;
        const char* text = values.c_str();
        while (*text != '\0')
        {
            // The "f" is skipped like a separator so that values may be written as C++ literals:
            // "0.5f, 1.0f" gives 0.5 and 1.
            if (*text == ',' || *text == ' ' || *text == '\t' || *text == 'f')
            {
                ++text;
                continue;
            }
            // As strtof in the C locale, whatever locale the host set.
            std::size_t consumed = 0;
            const float value = ParseFloatLikeStrtof(text, &consumed);
            // Besides reporting the bad text, this guarantees that the loop moves on: past this
            // point at least one character has been consumed.
            if (consumed == 0)
                KYV_THROW("mapping-table '", name, "': Can't convert value to float: ", text);
            points.push_back(value);
            text += consumed;
        }
        // The points are parsed even when there is no descriptor to store them in, so a bad table
        // is still reported.
        if (ioContext.mDescriptors != nullptr)
        {
            auto table = std::make_unique<MappingTools::TablePotardMapping>(std::move(points));
            ioContext.mDescriptors->AddCustomMapping(name, std::move(table));
        }
    }
}

// -- Parameter tree ----------------------------------------------------------------------------

namespace
{

// nbblock of a block: 1 when absent; refused when negative, not finite or absurd.
std::int64_t ReadBlockCount(const XmlNode* inBlock, const std::string& inName,
                            const ContentLoader::ParsingContext& inContext)
{
    const XmlAttribute* attribute = FindXmlAttribute(inBlock, "nbblock");
    if (attribute == nullptr)
        return 1;
    // The value may be an expression over the constants. Its fraction is cut off below: 2.9 gives
    // two repetitions, and 0.5 gives none, which is allowed and makes the block contribute
    // nothing.
    const double value = ArithmeticExpression::Evaluate(XmlValue(attribute), inContext.mArithmeticConstants);
    // Infinity and NaN are tested first, as a conversion to an integer has no defined result for
    // them.
    if (!std::isfinite(value) || std::trunc(value) > kMaxBlockRepetitions)
        KYV_THROW("Bad nbblock in block ", inName, ": ", DescribeNumber(value), " (attribute nbblock, at most ",
                  kMaxBlockRepetitions, ", in ", PathToGenericUtf8(inContext.mCurrentFile), ")");
    const auto count = static_cast<std::int64_t>(std::trunc(value));
    if (count < 0)
        KYV_THROW("Bad nbblock in block ", inName, ": ", count);
    return count;
}

} // namespace

// Counts what ReadAndInsertParamsTags will add below a node, without storing any parameter. It
// goes over the children once per kind and starts with the includes, since their constants may be
// used by the nbblock of a block or by an "if" that stands before them in the file.
std::size_t ContentLoader::CountParameters(const XmlNode* inNode, ParametersParsingHelper& ioHelper)
{
    std::size_t total = 0;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child) || !NameIs(child, "xmlfile_parameters"))
            continue;
        std::filesystem::path canonical;
        XmlDocument& document = LoadIncludedXml(child, mContext, canonical);
        IncludeScope scope(mContext, canonical);
        const XmlNode* root = DocumentElement(document);
        // The constants of these included files are parsed in this pass alone. The reading pass
        // finds them defined, and parsing them again there would be refused as a duplicate unless
        // they carry ignore-if-exists="1".
        ParseConstants(root, mContext);
        total += CountParameters(root, ioHelper);
    }
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child) || !NameIs(child, "block"))
            continue;
        // Needed for messages only, so a missing name passes here; ReadBlock is where it is
        // required.
        const std::string name = AttributeText(child, "name");
        const std::int64_t count = ReadBlockCount(child, name, mContext);
        const std::size_t each = CountParameters(child, ioHelper);
        // Nested blocks multiply their counts: each nbblock within its limit
        // could still overflow the total, which sizes the descriptor lists,
        // and the walk would then add parameters without end.
        if (each != 0 && static_cast<std::size_t>(count) > kMaxDescriptionParameters / each)
            KYV_THROW("Bad nbblock in block ", name, ": ", count, " (", count, " repetitions of ", each,
                      " parameters pass the limit of ", kMaxDescriptionParameters, " parameters, in ",
                      PathToGenericUtf8(mContext.mCurrentFile), ")");
        // The check above divides instead of multiplying, so it cannot overflow itself. Were the
        // limit 1000 with 30 parameters per repetition, 1000 / 30 gives 33: 33 repetitions pass
        // with 990, and 34 are refused. A block without parameters skips the division by zero and
        // adds 0.
        total += static_cast<std::size_t>(count) * each;
    }
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (IsElement(child) && NameIs(child, "param"))
            ++total;
    // An "if" that is false is not entered, so files included inside it are not loaded and their
    // constants stay undefined.
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (IsElement(child) && NameIs(child, "if") && EvaluateIfNode(child, mContext))
            total += CountParameters(child, ioHelper);
    // Stored under the address of the node, which holds for the whole reading because the
    // documents are kept. A node counted again replaces its earlier figure.
    ioHelper.mParamCounts[inNode] = total;
    return total;
}

void ContentLoader::ReadParameterList(const XmlNode* inNode, ParsingContext&, ParametersParsingHelper& ioHelper,
                                      const std::string&)
{
    // The top level starts with an empty context: no name, display, processor or group prefix.
    ReadAndInsertParamsTags(inNode, ioHelper, BlockContext{});
}

void ContentLoader::ReadAndInsertParamsTags(const XmlNode* inNode, ParametersParsingHelper& ioHelper,
                                            const BlockContext& inContext)
{
    if (CLog::IsActive() && CLog::GetInstance()->IsEnabled("description", kLogInfo))
        CLog::Write("description", kLogInfo, "ReadAndInsertParamsTags ", XmlName(inNode),
                    ", inBlockNodeName:", inContext.mNamePrefix);
    // Children are taken in document order, unlike in CountParameters, because that order sets the
    // parameter ids. Definitions that this walk has no use for are passed over, and an unknown
    // element is an error, so a misspelt node does not go unnoticed.
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        const std::string_view name = XmlName(child);
        if (name == "if")
        {
            // The context is passed on unchanged: an "if" adds nothing to names or groups.
            if (EvaluateIfNode(child, mContext))
                ReadAndInsertParamsTags(child, ioHelper, inContext);
        }
        else if (name == "param")
        {
            ParamDescriptor descriptor;
            ReadParamNode(descriptor, child, mContext, ioHelper.mVstMode, mReadArgument, inContext,
                          ioHelper.mMainProcessorName, ioHelper.mAllowAssignableInternalParam,
                          ioHelper.mMidiAssignableByDefault);
            if (descriptor.mName == "PluginEnabled")
                CLog::Write("description", kLogWarning,
                            "Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider "
                            "removing it.");
            ioHelper.OnParameterRead(descriptor, child);
            ioHelper.InsertParsedDescriptor(std::move(descriptor));
        }
        else if (name == "block")
            ReadBlock(child, ioHelper, inContext);
        else if (name == "xmlfile_parameters")
        {
            std::filesystem::path canonical;
            XmlDocument& document = LoadIncludedXml(child, mContext, canonical);
            IncludeScope scope(mContext, canonical);
            const XmlNode* root = DocumentElement(document);
            // The lists and tables of the included file are defined before its parameters, which
            // may refer to them. The false keeps the lists defined so far.
            DefineItemLists(root, mContext, false);
            DefineMappingTables(root, mContext);
            // The included parameters get the context of the place of the include, so inside a
            // block they carry its prefixes.
            ReadAndInsertParamsTags(root, ioHelper, inContext);
        }
        else if (name == "constants" || name == "item_list" || name == "mapping-table")
            continue;
        else
            KYV_THROW("Node not enabled ", name, " under parent ", XmlName(inNode));
    }
}

void ContentLoader::ReadBlock(const XmlNode* inBlock, ParametersParsingHelper& ioHelper, const BlockContext& inParent)
{
    const std::string name = GetRequiredAttribute(inBlock, "name");
    const XmlAttribute* displayName = FindXmlAttribute(inBlock, "display_name");
    const XmlAttribute* parentGroupName = FindXmlAttribute(inBlock, "parent_group_name");
    const XmlAttribute* groupName = FindXmlAttribute(inBlock, "group_name");
    const std::int64_t count = ReadBlockCount(inBlock, name, mContext);
    std::int64_t first = 1;
    if (const XmlAttribute* attribute = FindXmlAttribute(inBlock, "firstblock"))
    {
        const double value = ArithmeticExpression::Evaluate(XmlValue(attribute), mContext.mArithmeticConstants);
        // Bounded so that the repetition numbers (firstblock + i) stay far
        // from overflowing.
        if (!std::isfinite(value) || std::fabs(value) > 1e9)
            KYV_THROW("Bad firstblock in block ", name, ": ", DescribeNumber(value), " (in ",
                      PathToGenericUtf8(mContext.mCurrentFile), ")");
        first = static_cast<std::int64_t>(std::trunc(value));
    }
    bool underscore = true;
    if (const XmlAttribute* attribute = FindXmlAttribute(inBlock, "underscore"))
        underscore = GetBoolAttribute(attribute, name);
    // The separator goes between this block's full name and the names below it. An unnamed block
    // that exists for grouping needs care: inside "A" its full name is already "A_", so with one
    // repetition the separator is turned off, and a nested block "Env" becomes "A_Env" and not
    // "A__Env". With several repetitions the full name ends in a number and the separator is kept:
    // "A_1_Env".
    bool separator = underscore;
    if (name.empty() && (groupName != nullptr || parentGroupName != nullptr))
        separator = count == 1 ? false : underscore;
    bool noPrefix = false;
    if (const XmlAttribute* attribute = FindXmlAttribute(inBlock, "block_procname_no_prefix"))
        noPrefix = GetBoolAttribute(attribute, name);
    // Both stay null without their attribute. The loop reads entry i for each i below count with
    // no check of its own, which is why the count is handed to FindBlockNameList along with the
    // name of the list.
    const ItemList* nameList = nullptr;
    const ItemList* displayNameList = nullptr;
    if (const XmlAttribute* attribute = FindXmlAttribute(inBlock, "name_list"))
        nameList =
            &FindBlockNameList(mContext, name, static_cast<std::size_t>(count), std::string(XmlValue(attribute)));
    if (const XmlAttribute* attribute = FindXmlAttribute(inBlock, "display_name_list"))
        displayNameList =
            &FindBlockNameList(mContext, name, static_cast<std::size_t>(count), std::string(XmlValue(attribute)));
    const std::string procName = AttributeText(inBlock, "block_procname");

    for (std::int64_t i = 0; i < count; ++i)
    {
        // k numbers the override attributes and starts at 1 whatever firstblock says. indexText
        // follows firstblock and is empty for a single repetition. With name "Osc", nbblock 3 and
        // firstblock 0 the names are Osc0, Osc1 and Osc2, yet the first is overridden by
        // block1_name; with nbblock 1 the name is plain "Osc".
        const std::string k = std::to_string(i + 1);
        const std::string indexText = count == 1 ? std::string() : std::to_string(i + first);
        // The most specific source wins: the attribute for this repetition, then the name list,
        // then the block name with its index.
        std::string repetitionName;
        if (const XmlAttribute* attribute = FindXmlAttribute(inBlock, "block" + k + "_name"))
            repetitionName = std::string(XmlValue(attribute));
        else if (nameList != nullptr)
            repetitionName = nameList->mNames[static_cast<std::size_t>(i)];
        else
            repetitionName = name + indexText;
        const std::string fullName = inParent.mNamePrefix.empty()
                                         ? repetitionName
                                         : inParent.mNamePrefix + (inParent.mSeparator ? "_" : "") + repetitionName;

        std::string display;
        if (const XmlAttribute* attribute = FindXmlAttribute(inBlock, "block" + k + "_displayname"))
            display = ResolveBlockIndexes(XmlValue(attribute), fullName, 0);
        else if (displayNameList != nullptr)
            display = displayNameList->mNames[static_cast<std::size_t>(i)];
        else if (displayName != nullptr)
        {
            display = ResolveBlockIndexes(XmlValue(displayName), fullName, 0);
            // An empty display name gets no index, so that it stays empty and the block adds
            // nothing to the display prefix below.
            if (!display.empty())
                display += indexText;
        }
        else
            display = repetitionName;

        BlockContext content;
        content.mNamePrefix = fullName;
        if (display.empty())
            content.mDisplayPrefix = inParent.mDisplayPrefix;
        else if (inParent.mDisplayPrefix.empty())
            content.mDisplayPrefix = display;
        else
            content.mDisplayPrefix = inParent.mDisplayPrefix + (inParent.mSeparator ? " " : "") + display;
        std::string procFirst = inParent.mProcessorPrefix.empty()
                                    ? std::string()
                                    : inParent.mProcessorPrefix + (inParent.mSeparator ? "_" : "");
        // Uses the running number even where the repetition has a name of its own: with
        // block_procname "osc", the second of several repetitions from 1 ends in "osc2" although
        // block2_name may say "Sub".
        content.mProcessorPrefix = procFirst + (procName.empty() ? std::string() : procName + indexText);
        content.mSeparator = separator;
        content.mNoPrefix = noPrefix;

        // Groups need a name even when the display name was left empty on purpose, hence the
        // fallback.
        const std::string& label = display.empty() ? repetitionName : display;
        const std::string& outer = inParent.mParentGroup;
        const std::string& inner = inParent.mGroup;
        // Chooses a two-level group. With no group attributes, Voice > Osc1 > Env gives (Voice,
        // none), then (Voice, Osc1), and Env stays in (Voice, Osc1): the outermost block sets the
        // parent group, the next one the group, and deeper ones inherit both unless they have a
        // group_name.
        if (parentGroupName != nullptr)
        {
            content.mParentGroup = std::string(XmlValue(parentGroupName));
            content.mGroup = groupName != nullptr ? ResolveBlockIndexes(XmlValue(groupName), fullName, 0) : label;
            // An empty parent_group_name asks for a single level: inside the parent group "Voice",
            // a block labelled "Osc1" gets the parent group "Voice Osc1" and no group below it.
            if (content.mParentGroup.empty())
            {
                content.mParentGroup = (outer.empty() ? std::string() : outer + " ") + content.mGroup;
                content.mGroup.clear();
            }
        }
        else if (!outer.empty())
        {
            content.mParentGroup = outer;
            content.mGroup = groupName != nullptr ? ResolveBlockIndexes(XmlValue(groupName), fullName, 0)
                                                  : (inner.empty() ? label : inner);
        }
        else
        {
            content.mParentGroup = groupName != nullptr ? ResolveBlockIndexes(XmlValue(groupName), fullName, 0) : label;
            content.mGroup = inner;
        }
        // The same child nodes are walked again for each repetition; the context is what makes the
        // parameters differ.
        ReadAndInsertParamsTags(inBlock, ioHelper, content);
    }
}

// Replaces each "IDX_" reference with the number that follows the named block in the full name.
// For "Voice2_Osc3", "Part IDX_Voice IDX_Osc" becomes "Part 2 3"; inOffset is added to each
// number.
std::string ContentLoader::ResolveBlockIndexes(std::string_view inText, std::string_view inFullName, int inOffset)
{
    std::string result(inText);
    std::size_t position = 0;
    while (true)
    {
        const std::size_t reference = result.find("IDX_", position);
        if (reference == std::string::npos)
            break;
        const std::size_t start = reference + 4;
        // A block name ends at an underscore, a space, the next reference or the end of the text,
        // so "IDX_OscIDX_Env" holds two references. npos is the largest value of its type, which
        // makes the comparison below right when one of the searches finds nothing.
        std::size_t end = result.find_first_of("_ ", start);
        const std::size_t nextReference = result.find("IDX_", start);
        if (nextReference < end)
            end = nextReference;
        if (end == std::string::npos)
            end = result.size();
        const std::string block = result.substr(start, end - start);
        if (block.empty())
            KYV_THROW("Empty block name in '", inText, "' for parameter ", inFullName);
        // An occurrence counts if a digit comes right after it; others are passed over. For "Osc"
        // in "OscMix_Osc2" the first hit is followed by "M", so the search moves on to the second
        // and yields 2. If several qualify, the leftmost is used.
        std::size_t found = inFullName.find(block);
        while (found != std::string_view::npos &&
               !(found + block.size() < inFullName.size() &&
                 std::isdigit(static_cast<unsigned char>(inFullName[found + block.size()])) != 0))
            found = inFullName.find(block, found + 1);
        if (found == std::string_view::npos)
            KYV_THROW("Couldn't find idx in block ", block, " for parameter ", inFullName);
        std::size_t digitsEnd = found + block.size();
        while (digitsEnd < inFullName.size() && std::isdigit(static_cast<unsigned char>(inFullName[digitsEnd])) != 0)
            ++digitsEnd;
        const std::string digits(inFullName.substr(found + block.size(), digitsEnd - found - block.size()));
        long long number = 0;
        try
        {
            // There is at least one digit, as the search above demanded it, so what can fail here
            // is a number too long for the type. It ends in the same message as one above
            // INT32_MAX. Leading zeros are lost: "Osc07" gives 7.
            number = std::stoll(digits);
        }
        catch (const std::exception&)
        {
            KYV_THROW("Bad block index for parameter ", inFullName, ": ", digits);
        }
        if (number > INT32_MAX)
            KYV_THROW("Bad block index for parameter ", inFullName, ": ", digits);
        const std::string replacement = std::to_string(number + inOffset);
        result.replace(reference, 4 + block.size(), replacement);
        // Continues behind the inserted number, so replaced text is not searched again and the
        // loop comes to an end.
        position = reference + replacement.size();
    }
    return result;
}

} // namespace Vorlake::WrapperLib
