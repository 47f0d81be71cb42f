// Values between the host and the engine. The host side is normalised over a
// descriptor's items; the engine side over the values the engine accepts for
// the parameter (its value count; 0 means "as many as the descriptor has items").
#include "VorlakeProcessor/PlugInHandler.h"

#include "Params/ParameterDescriptors.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::WrapperLib
{

// Passes the value on exactly as given; the scaling between host and engine is done by the two
// Scale methods, not here. Before initialisation, or without a processor, nothing is sent and the
// result is false.
bool PlugInHandler::SetParameterValue(const ParamDescriptor& inDescriptor, float inValue, std::int32_t)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->SetParameterValue(inDescriptor.mEngineParamIdx, inValue);
}

// Goes from the host's value to an item index, from there to the engine's integer, and back to a
// normalised value over the engine's count. With item values 0, 2, 5 and an engine count of 6,
// index 1 becomes engine value 2 out of 6. Parameters that are no list pass through unchanged.
bool PlugInHandler::ScaleParamValueToIProcessor(const ParamDescriptor& desc, float inValue,
                                                std::int32_t inProcessorValueNb, float& outValue)
{
    // Set before any check, so a caller that gets false still holds the unscaled host value.
    outValue = inValue;
    if (!desc.mIsList)
        return true;
    const ItemList& items = desc.GetItemList();
    const auto itemCount = static_cast<std::int64_t>(items.mNames.size());
    const std::int64_t index = ItemOfNormalised(itemCount, inValue);

    std::int64_t engineInt = index;
    if (!items.mIsIdentity)
    {
        // The values may be fewer than the names that gave the index, so the index is checked
        // against the list it is about to read.
        if (index >= static_cast<std::int64_t>(items.mValues.size()))
        {
            CLog::Write("parameters", kLogError, "wrong value to map", "\n", "[LOG] ## ", "desc_value_mapped", " = ",
                        index, "\n", "[LOG] ## ", "processor_values_size", " = ", items.mValues.size());
            return false;
        }
        engineInt = items.mValues[static_cast<std::size_t>(index)];
    }
    const std::int64_t count = inProcessorValueNb != 0 ? inProcessorValueNb : itemCount;
    // The unsigned comparison covers both ends at once: an engine value of -1 turns into
    // 4294967295 and fails like one that is too large.
    if (static_cast<std::uint32_t>(engineInt) < static_cast<std::uint32_t>(count))
    {
        outValue = NormalisedOfItem(engineInt, count);
        return true;
    }
    CLog::Write("parameters", kLogError, KYV_LOG_HERE, "wrong value to map", "\n", "[LOG] ## ", "desc.mName", " = ",
                desc.mName, "\n", "[LOG] ## ", "desc_value_mapped", " = ", engineInt, "\n", "[LOG] ## ",
                "inProcessorValueNb", " = ", inProcessorValueNb);
    return false;
}

float PlugInHandler::ScaleIProcessorValueToParam(const ParamDescriptor& inDesc, float inValue,
                                                 std::int32_t inProcessorValueNb)
{
    if (!inDesc.mIsList)
        return inValue;
    const ItemList& items = inDesc.GetItemList();
    const auto itemCount = static_cast<std::int64_t>(items.mNames.size());
    const std::int64_t count = inProcessorValueNb != 0 ? inProcessorValueNb : itemCount;
    const std::int64_t engineInt = ItemOfNormalised(count, inValue);

    // The item values decide, whatever the identity flag says (identity values
    // are the indexes themselves).
    const auto found = std::find(items.mValues.begin(), items.mValues.end(), engineInt);
    // The search stops at the first match, so when several items share one engine value the host
    // is shown the first of them.
    if (found != items.mValues.end())
    {
        const auto position = static_cast<std::int64_t>(found - items.mValues.begin());
        // The position is spread over the gaps between items: position 1 of 3 gives 1 / 2 = 0.5. A
        // single item has no gap, and 0 / 0 would not be a number.
        return itemCount - 1 == 0 ? 0.0f : static_cast<float>(position) / static_cast<float>(itemCount - 1);
    }
    CLog::Write("parameters", kLogError, KYV_LOG_HERE, "wrong value to map", "\n", "[LOG] ## ", "inDesc.mName", " = ",
                inDesc.mName, "\n", "[LOG] ## ", "processor_values_size", " = ", items.mValues.size(), "\n",
                "[LOG] ## ", "processor_int", " = ", engineInt, "\n", "[LOG] ## ", "inProcessorValueNb", " = ",
                inProcessorValueNb);
    return 0.0f;
}

bool PlugInHandler::CreateParameterPacket(const ParamDescriptor& inDescriptor, float inValue,
                                          ParameterChange& outPacket)
{
    const std::uint32_t id = inDescriptor.mEngineParamIdx;
    // The id and offset are written before the checks, whereas mValue is written only on success;
    // after a false result the packet must not be used.
    outPacket.mId = static_cast<std::int32_t>(id);
    outPacket.mSampleOffset = 0;
    if (!mInitialized)
    {
        CLog::Write("internal", kLogError, " The Pluginhandler is not initialized ", KYV_LOG_HERE);
        return false;
    }
    const ParameterInfoTable& infos = GetParameterInfos(inDescriptor.mTransmission.Load());
    const auto entry = infos.find(id);
    if (entry == infos.end())
    {
        CLog::Write("internal", kLogError, KYV_LOG_HERE, "processor param id ", id, " (", inDescriptor.mName,
                    ") not found on audio engine (map size is ", infos.size(), ") '", mName, "'");
        return false;
    }
    if (entry->second.mName[0] == '\0')
    {
        CLog::Write("process", kLogError, KYV_LOG_HERE, "error paramid unknown");
        return false;
    }
    float value = inValue;
    // The engine's step count serves as its value count. A failed mapping is only logged: value
    // then still equals inValue, and the packet is completed with it.
    if (!ScaleParamValueToIProcessor(inDescriptor, inValue, entry->second.mStepCount, value))
        CLog::Write("parameters", kLogError, KYV_LOG_HERE, "couldnot map");
    outPacket.mValue = value;
    return true;
}

} // namespace Vorlake::WrapperLib
