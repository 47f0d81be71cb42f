// Lookups by instrument id, slot-qualified parameter ids and names, and the
// parameter names file.
#include "Params/InstrumentTable.h"
#include "Params/ParameterDescriptors.h"

#include "basictools/Log.h"
#include "basictools/XmlPrinter.h"
#include "basictools/XmlTools.h"

#include <rapidxml/rapidxml.hpp>

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{
// The registry's set of a registered instrument, else null (no log, no throw).
const InstrumentParamDesc* Registered(std::uint32_t inInstrumentId)
{
    return InstrumentParamDescArray::GetInstance()->Find(inInstrumentId);
}
} // namespace

bool InstrumentParamDescProxy::GetSlotIdFromParamId(std::uint32_t inParamId, std::uint32_t& outSlot) const
{
    outSlot = GetSlotOfParamId(inParamId);
    if (outSlot < mSlotNb)
        return true;
    CLog::Write("internal", kLogError, KYV_LOG_HERE, "out of range slot id ", "\n[LOG] ## outSlotId = ", outSlot,
                "\n[LOG] ## mSlotNb = ", mSlotNb);
    return false;
}

const ParamDescriptor& InstrumentParamDescProxy::GetDescriptorFromParamId(std::uint32_t inParamId,
                                                                          std::uint32_t inInstrumentId) const
{
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    if (slot < mSlotNb)
        return GetParamDescriptor(*this, inInstrumentId, ParamId(inParamId).FlaggedIndex());
    CLog::Write("internal", kLogError, "out of range param id ", inParamId, ". Deduced slot id :", slot);
    return mDefaultDescriptor;
}

std::size_t GetNbVstParams(std::uint32_t inInstrumentId)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    return set != nullptr ? set->mVstParamDescriptors.size() : 0;
}

std::size_t GetNbInternalParams(std::uint32_t inInstrumentId)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    return set != nullptr ? set->mInternalParamDescriptors.size() : 0;
}

std::uint32_t GetFirstMIDICCHelperVstIndexOf(std::uint32_t inInstrumentId)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    return set != nullptr ? set->GetFirstMIDICCHelperVstIndex() : static_cast<std::uint32_t>(-1);
}

bool IsMidiCCHelperParamId(std::uint32_t inFirstHelper, std::uint32_t inId)
{
    return inFirstHelper <= inId && std::uint64_t(inId) < std::uint64_t(inFirstHelper) + kMidiHelperCount;
}

const ParamDescriptor& GetParamDescriptor(const InstrumentParamDescProxy& inProxy, std::uint32_t inInstrumentId,
                                          std::uint32_t inDescriptorId)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    return set != nullptr ? set->GetDescriptor(inDescriptorId) : inProxy.GetDefaultDescriptor();
}

std::pair<std::uint32_t, bool> FindParamIdByName(std::uint32_t inInstrumentId, std::string_view inName)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    if (set == nullptr)
        return {0, false};
    return set->FindDescriptorByName(inName);
}

std::pair<std::uint32_t, bool> FindSlotParamIdByName(std::uint32_t inInstrumentId, std::uint32_t inSlot,
                                                     std::string_view inName)
{
    auto result = FindParamIdByName(inInstrumentId, inName);
    if (result.second)
        result.first = ParamId::FromFlaggedIndex(inSlot, result.first).Raw();
    return result;
}

std::pair<std::uint32_t, bool> ResolveParamIdFromString(std::uint32_t inInstrumentId, std::string_view inText)
{
    constexpr std::string_view kPrefix = "_Slot";
    std::uint32_t slot = 0;
    std::string_view name = inText;
    if (inText.substr(0, kPrefix.size()) == kPrefix)
    {
        const char* first = inText.data() + kPrefix.size();
        const char* last = inText.data() + inText.size();
        std::uint32_t number = 0;
        const auto [end, error] = std::from_chars(first, last, number);
        // Only slots the plug-in has count as a slot number (a larger one is
        // "out of range": the whole text is the name). An id of a slot 3 or
        // more would reach the listener maps, which exist for three slots
        // only, and from slot 4295 on the product wraps round into an id of
        // another parameter of slot 0.
        if (error == std::errc() && end != first && end != last && *end == '_' && number < kMaxSlotCount)
        {
            slot = number;
            name = std::string_view(end + 1, static_cast<std::size_t>(last - end - 1));
        }
    }
    return FindSlotParamIdByName(inInstrumentId, slot, name);
}

std::string MakeSlotParamName(std::uint32_t inSlot, std::string_view inName)
{
    if (inSlot == 0)
        return std::string(inName);
    return "_Slot" + std::to_string(inSlot) + "_" + std::string(inName);
}

bool IsParamIndexOutOfRange(std::uint32_t inInstrumentId, std::uint32_t inIndex, bool inIsVst)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    if (set == nullptr)
        return true;
    const std::size_t count = inIsVst ? set->mVstParamDescriptors.size() : set->mInternalParamDescriptors.size();
    if (inIndex < count)
        return false;
    CLog::Write("parameters", kLogError,
                inIsVst ? "InstrumentParamDescProxy: out of range vst param index "
                        : "InstrumentParamDescProxy: out of range internal param index ",
                "\n[LOG] ## inSlotParamIdx = ", inIndex,
                "\n[LOG] ## inInstrumentId = ", GetInstrumentTableName(inInstrumentId));
    return true;
}

bool GetParamIdFromEngineParamIndex(std::uint32_t inInstrumentId, std::uint32_t inSlot, std::uint32_t inEngineIdx,
                                    std::uint32_t& outId)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    if (set == nullptr)
        return false;
    const auto it = set->mEngineParamToDescriptor.find(inEngineIdx);
    if (it == set->mEngineParamToDescriptor.end())
        return false;
    const std::uint32_t descriptorId = it->second;
    const bool isInternal = (descriptorId & kInternalParamFlag) != 0;
    const std::uint32_t index = descriptorId & ~kInternalParamFlag;
    if (IsParamIndexOutOfRange(inInstrumentId, index, !isInternal))
    {
        outId = 0xFFFFFFFFu;
        return false;
    }
    outId = ParamId::Compose(inSlot, index, isInternal).Raw();
    return true;
}

std::optional<std::uint32_t> GetMidiControllerParam(std::uint32_t inInstrumentId, std::int32_t inController,
                                                    std::int32_t inChannel)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    if (set == nullptr)
        return std::nullopt;
    const auto it = set->mMidiControllerParams.find(inController);
    if (it == set->mMidiControllerParams.end() || it->second.empty())
        return std::nullopt;
    const auto& entries = it->second;
    std::size_t element = 0;
    if (inChannel != 17 && inChannel >= 0 && static_cast<std::size_t>(inChannel) + 1 < entries.size())
        element = static_cast<std::size_t>(inChannel) + 1;
    return entries[element];
}

std::optional<std::int32_t> GetMidiControllerOfParam(std::uint32_t inInstrumentId, std::uint32_t inDescriptorId)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    if (set == nullptr)
        return std::nullopt;
    for (const auto& [controller, entries] : set->mMidiControllerParams)
        for (const std::optional<std::uint32_t>& entry : entries)
            if (entry == inDescriptorId)
                return controller;
    return std::nullopt;
}

int GetChannelControllerParam(std::uint32_t inInstrumentId, std::int32_t inChannelKey, std::int32_t inController,
                              std::uint32_t& outId)
{
    const InstrumentParamDesc* set = Registered(inInstrumentId);
    if (set == nullptr)
        return 1;
    const auto it = set->mChannelControllerParams.find({inChannelKey, inController});
    if (it == set->mChannelControllerParams.end())
        return 1;
    outId = it->second;
    return 0;
}

namespace
{
// One "<param name=".." display_name=".."/>" line, escaped by the XML printer:
// a name with a quote, "<" or "&" written as it is would make the whole names
// file unreadable as XML.
void WriteParamLine(std::ostream& ioStream, const ParamDescriptor& inDescriptor)
{
    rapidxml::xml_document<char> document;
    rapidxml::xml_node<char>* node = document.allocate_node(rapidxml::node_element, "param");
    node->append_attribute(
        document.allocate_attribute("name", inDescriptor.mName.c_str(), 0, inDescriptor.mName.size()));
    node->append_attribute(document.allocate_attribute("display_name", inDescriptor.mDisplayName.c_str(), 0,
                                                       inDescriptor.mDisplayName.size()));
    std::string line;
    PrintXmlNode(line, node, 0);
    ioStream << line;
}
} // namespace

bool DumpParamNames(std::uint32_t inInstrumentId, const std::filesystem::path& inPath)
{
    const InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Get(inInstrumentId);
    std::ostringstream file;
    try
    {
        file << "<rootnode>\n<vst>\n";
        for (const ParamDescriptor& descriptor : set.mVstParamDescriptors)
            if (descriptor.mVstFlags != kVstMidiCCHelper)
                WriteParamLine(file, descriptor);
        file << "</vst>\n<internal>\n";
        for (const ParamDescriptor& descriptor : set.mInternalParamDescriptors)
            WriteParamLine(file, descriptor);
        file << "</internal>\n</rootnode>\n\n";
    }
    catch (const std::exception& e)
    {
        // A name that is not valid UTF-8 cannot be written as XML.
        CLog::Write("parameters", kLogError, "DumpParamNames: cannot write ", inPath, ": ", e.what());
        return false;
    }
    return WriteFileAtomically(inPath, file.str());
}

} // namespace Vorlake::WrapperLib
