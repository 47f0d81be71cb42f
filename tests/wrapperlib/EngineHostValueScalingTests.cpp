// Values between host and engine: continuous values, item lists with and
// without their own values, engine value counts, and the parameter packets.
#include "../enginehost/EngineHostTestSupport.h"

#include "Params/ParameterDescriptors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginehosttest;
using Vorlake::WrapperLib::ItemList;
using Vorlake::WrapperLib::ParamDescriptor;
using Vorlake::WrapperLib::PlugInHandler;

namespace
{
// Keeps an item list together with the descriptor that points to it, so both live equally long.
// The descriptor holds the address of this object's own mItems: a copied or moved object would
// still point to the list of its source. Build it in place.
struct ListDescriptor
{
    ListDescriptor(std::vector<std::string> inNames, std::vector<std::int32_t> inValues, bool inIdentity)
    {
        mItems.mNames = std::move(inNames);
        mItems.mValues = std::move(inValues);
        // True says that the item values equal their indexes, as in {0, 1, 2, 3}.
        mItems.mIsIdentity = inIdentity;
        mDescriptor.mName = "Mode";
        mDescriptor.mIsList = true;
        mDescriptor.mItemList = &mItems;
    }
    ItemList mItems;
    ParamDescriptor mDescriptor;
};

ListDescriptor FourItems()
{
    // Returned as an unnamed temporary, which C++17 constructs directly in the caller's variable.
    // No move takes place, so the pointer to mItems stays right; a named local would not have that
    // guarantee.
    return ListDescriptor({"a", "b", "c", "d"}, {0, 1, 2, 3}, true);
}
} // namespace

TEST(EngineHostValueScaling, ContinuousValuesPassUnchanged)
{
    ParamDescriptor continuous;
    // Values outside 0 to 1 are included because a continuous value is not clamped in either
    // direction. The count of 7 on the way back has no effect.
    for (float value : {-0.5f, 0.0f, 0.3f, 1.0f, 1.7f})
    {
        // A start value outside the tested range reveals an output that was never written.
        float out = -9.0f;
        EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(continuous, value, 0, out));
        EXPECT_EQ(out, value);
        EXPECT_EQ(PlugInHandler::ScaleIProcessorValueToParam(continuous, value, 7), value);
    }
}

TEST(EngineHostValueScaling, ItemIndexesToTheEngineGrid)
{
    ListDescriptor list = FourItems();
    struct Case
    {
        float mHost;
        // The number of values the engine accepts; 0 means it gives none, and the number of items
        // is used instead.
        std::int32_t mCount;
        float mEngine;
    };
    // The host range is split into equal parts, one per item: 0.24 * 4 = 0.96 gives item 0, 0.25 *
    // 4 gives item 1, and 1.0 * 4 = 4 is held at item 3. The engine value is the index divided by
    // the count less one, so item 3 gives 3 / 3 without a count and 3 / 7 with a count of 8.
    const std::vector<Case> cases = {
        {0.0f, 0, 0.0f},
        {0.24f, 0, 0.0f},
        {0.25f, 0, 1.0f / 3.0f},
        {0.99f, 0, 1.0f},
        {1.0f, 0, 1.0f},
        {-0.1f, 0, 0.0f},
        {1.0f, 8, 3.0f / 7.0f},
        {0.5f, 8, 2.0f / 7.0f},
        // NaN selects the first item: the engine gets an item's value, never NaN.
        {std::nanf(""), 0, 0.0f},
        {std::nanf(""), 8, 0.0f},
    };
    for (const Case& c : cases)
    {
        float out = -9.0f;
        EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(list.mDescriptor, c.mHost, c.mCount, out)) << c.mHost;
        EXPECT_FLOAT_EQ(out, c.mEngine) << c.mHost << " count " << c.mCount;
    }
    // The way back multiplies first: 3/7 * 7 is index 3, and 3 / (4 - 1) gives the host 1.0.
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(list.mDescriptor, 3.0f / 7.0f, 8), 1.0f);
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(list.mDescriptor, 1.0f / 3.0f, 0), 1.0f / 3.0f);

    LogLines log;
    // 6/7 * 7 is index 6, past the four items. The host gets 0, and the log names the values that
    // led there.
    EXPECT_EQ(PlugInHandler::ScaleIProcessorValueToParam(list.mDescriptor, 6.0f / 7.0f, 8), 0.0f);
    const std::string line = log.Find("wrong value to map");
    EXPECT_NE(line.find("[LOG] ## inDesc.mName = Mode"), std::string::npos) << line;
    EXPECT_NE(line.find("[LOG] ## processor_values_size = 4"), std::string::npos) << line;
    EXPECT_NE(line.find("[LOG] ## processor_int = 6"), std::string::npos) << line;
    EXPECT_NE(line.find("[LOG] ## inProcessorValueNb = 8"), std::string::npos) << line;
    EXPECT_NE(line.find("parameters"), std::string::npos) << line;
}

TEST(EngineHostValueScaling, ItemsWithTheirOwnValuesRoundTrip)
{
    // The values have gaps, so index and engine value differ. Host 0.5 selects item 1, whose value
    // 5 goes out as 5 / (8 - 1). On the way back 5 is looked up in the values, found at position
    // 1, and becomes 1 / (3 - 1) = 0.5.
    ListDescriptor list({"low", "mid", "high"}, {0, 5, 7}, false);
    float engine = -1.0f;
    EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(list.mDescriptor, 0.5f, 8, engine));
    EXPECT_FLOAT_EQ(engine, 5.0f / 7.0f);
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(list.mDescriptor, engine, 8), 0.5f);
    for (float host : {0.0f, 0.5f, 1.0f})
    {
        ASSERT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(list.mDescriptor, host, 8, engine));
        EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(list.mDescriptor, engine, 8), host);
    }

    // An engine count below an item's value refuses it and keeps the host value.
    LogLines log;
    // A count of 6 allows 0 to 5, but the last item's value is 7.
    EXPECT_FALSE(PlugInHandler::ScaleParamValueToIProcessor(list.mDescriptor, 1.0f, 6, engine));
    EXPECT_EQ(engine, 1.0f);
    const std::string line = log.Find("wrong value to map");
    EXPECT_NE(line.find("[LOG] ## desc_value_mapped = 7"), std::string::npos) << line;
    EXPECT_NE(line.find("[LOG] ## inProcessorValueNb = 6"), std::string::npos) << line;

    // Fewer values than items.
    ListDescriptor shortValues({"a", "b", "c"}, {4}, false);
    // 0.9 * 3 selects index 2, while the list holds a single value. The log then shows the index
    // itself, 2, as the mapped value.
    EXPECT_FALSE(PlugInHandler::ScaleParamValueToIProcessor(shortValues.mDescriptor, 0.9f, 8, engine));
    EXPECT_NE(log.Find("[LOG] ## desc_value_mapped = 2").find("processor_values_size = 1"), std::string::npos);
}

TEST(EngineHostValueScaling, DegenerateLists)
{
    ListDescriptor single({"only"}, {0}, true);
    // With one item, or a count of one, the divisor count - 1 would be zero. Both directions
    // answer 0 instead, whatever the host value.
    for (std::int32_t count : {0, 1})
    {
        float engine = -1.0f;
        EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(single.mDescriptor, 0.7f, count, engine));
        EXPECT_EQ(engine, 0.0f);
        EXPECT_EQ(PlugInHandler::ScaleIProcessorValueToParam(single.mDescriptor, 0.7f, count), 0.0f);
    }

    // Marked as a list but without items. Without an engine count there is no grid at all, so the
    // call fails and passes the host value through; with a count of 5 it succeeds with 0 and logs
    // nothing more.
    ParamDescriptor noList;
    noList.mIsList = true;
    LogLines log;
    float engine = -1.0f;
    EXPECT_FALSE(PlugInHandler::ScaleParamValueToIProcessor(noList, 0.4f, 0, engine));
    EXPECT_EQ(engine, 0.4f);
    EXPECT_EQ(log.Count("wrong value to map"), 1u);
    EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(noList, 0.4f, 5, engine));
    EXPECT_EQ(engine, 0.0f);
}

// The steps share one handler and one log, and the order counts: the first packet is asked for
// before InitProcessor, and the log counts include what earlier steps wrote.
TEST(EngineHostParameterPacket, PacketsAndTheirFailures)
{
    FixtureJournal calls;
    FixtureFactory factory("Fixture", FixtureConfig{}, &calls);
    PlugInHandler handler("Fixture", 25, &factory, nullptr);
    ListDescriptor mode = FourItems();
    mode.mDescriptor.mEngineParamIdx = 1;

    LogLines log;
    // Values no successful call would give, so the checks below show which fields were written.
    WL::ParameterChange packet{-5, -5, -5.0f};
    EXPECT_FALSE(handler.CreateParameterPacket(mode.mDescriptor, 0.5f, packet));
    // The id and the offset are filled in even when the call fails; the return value alone tells
    // whether the packet may be used.
    EXPECT_EQ(packet.mId, 1);
    EXPECT_EQ(packet.mSampleOffset, 0);
    EXPECT_NE(log.Find(" The Pluginhandler is not initialized ").find("internal"), std::string::npos);

    ASSERT_TRUE(handler.InitProcessor(false));
    // Engine parameter 1 ("Mode") accepts 4 values.
    EXPECT_TRUE(handler.CreateParameterPacket(mode.mDescriptor, 0.5f, packet));
    // Host 0.5 selects item 2 of 4, and with 4 engine values that is 2 / 3.
    EXPECT_FLOAT_EQ(packet.mValue, 2.0f / 3.0f);

    ParamDescriptor unknown;
    unknown.mName = "Ghost";
    unknown.mEngineParamIdx = 9;
    // Reset, since the previous packet already had an offset of 0 and would hide a missing write.
    packet = {-5, -5, -5.0f};
    EXPECT_FALSE(handler.CreateParameterPacket(unknown, 0.5f, packet));
    EXPECT_EQ(packet.mId, 9);
    EXPECT_EQ(packet.mSampleOffset, 0);
    EXPECT_EQ(log.Count("processor param id 9 (Ghost) not found on audio engine (map size is 3) 'Fixture'"), 1u);

    // A value that cannot be mapped still goes out, unscaled.
    ListDescriptor odd({"a", "b"}, {3, 9}, false);
    odd.mDescriptor.mEngineParamIdx = 1;
    EXPECT_TRUE(handler.CreateParameterPacket(odd.mDescriptor, 1.0f, packet));
    EXPECT_EQ(packet.mValue, 1.0f);
    EXPECT_EQ(log.Count("couldnot map"), 1u);

    // Continuous parameter: the value as it is; the descriptor forwarder sets it.
    ParamDescriptor gain;
    gain.mName = "Gain";
    gain.mEngineParamIdx = 0;
    EXPECT_TRUE(handler.CreateParameterPacket(gain, 0.3f, packet));
    EXPECT_EQ(packet.mValue, 0.3f);
    // Reading the value back from the handler shows that it took effect, while
    // CreateParameterPacket only fills a packet.
    EXPECT_TRUE(handler.SetParameterValue(gain, 0.6f, 0));
    float value = 0.0f;
    EXPECT_TRUE(handler.GetParameterValue(0, &value));
    EXPECT_EQ(value, 0.6f);

    // An engine entry without a name is no parameter to send to.
    FixtureConfig unnamed;
    // The second entry exists but has an empty name, so index 1 is within range and is refused for
    // the name alone.
    unnamed.mNames = {"Gain", ""};
    FixtureFactory unnamedFactory("Unnamed", unnamed, &calls);
    PlugInHandler unnamedHandler("Unnamed", 25, &unnamedFactory, nullptr);
    ASSERT_TRUE(unnamedHandler.InitProcessor(false));
    gain.mEngineParamIdx = 1;
    EXPECT_FALSE(unnamedHandler.CreateParameterPacket(gain, 0.3f, packet));
    const std::string line = log.Find("error paramid unknown");
    EXPECT_NE(line.find("process"), std::string::npos) << line;
    EXPECT_NE(line.find("[CreateParameterPacket] "), std::string::npos) << line;
}
