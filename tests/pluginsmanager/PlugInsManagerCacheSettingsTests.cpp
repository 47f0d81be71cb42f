// The engine cache settings read from an "engine_cache" element.
#include "PlugInsManagerTestSupport.h"

#include "Params/ProcessorDescriptors.h"
#include "VorlakeProcessor/EngineCacheSettings.h"
#include "basictools/XmlTools.h"

namespace
{
using namespace pluginsmanagertest;

// Each test passes an XML string to Read, which parses it and hands the root element to
// EngineCache::Create; an exception thrown there reaches the test. The document is destroyed when
// Read returns, so the tests look at the settings only after their XML is gone. Instrument names
// are resolved through the ProcessorDescriptors singleton, which the fixture fills before each
// test and destroys after it. The last test carries the parsed settings on into a PlugInsManager.
WL::EngineCache Read(const std::string& inXml)
{
    std::unique_ptr<XmlDocument> document = ParseXmlString(inXml, true);
    return WL::EngineCache::Create(document->first_node());
}

class CacheSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starting from an empty singleton keeps the ids fixed: Main is added first and gets 0, Fx
        // gets 1, the key the tests look up.
        WL::ProcessorDescriptors::DestroyInstance();
        WL::ProcessorDescriptors::GetInstance()->Add(".\\main.dll", "Main", true);
        WL::ProcessorDescriptors::GetInstance()->Add(".\\fx.dll", "Fx", false);
    }
    void TearDown() override { WL::ProcessorDescriptors::DestroyInstance(); }
};

TEST_F(CacheSettings, ReadsLimitsAndTransitionKinds)
{
    // The two Fx entries merge: the second has only min_count, so the minimum rises from 1 to 2
    // while the maximum stays 3.
    const WL::EngineCache cache = Read(R"(<engine_cache max_count="6" smooth_transition="true"
        wait_for_async_load="1"><instrument name="Fx" min_count="1" max_count="3"/>
        <instrument name="Fx" min_count="2"/></engine_cache>)");
    EXPECT_EQ(cache.mMaxCount, 6u);
    EXPECT_EQ(cache.mTransitionKind, WL::kPresetTransitionAuto);
    EXPECT_TRUE(cache.mWaitForAsyncLoad);
    ASSERT_EQ(cache.mInstanceLimits.count(1), 1u);
    EXPECT_EQ(cache.mInstanceLimits.at(1).mMinCount, 2u);
    EXPECT_EQ(cache.mInstanceLimits.at(1).mMaxCount, 3u);

    // The kind counts only while smooth_transition is true; without it even an unknown name gives
    // None instead of an exception.
    const std::pair<const char*, std::int32_t> kinds[] = {
        {R"(smooth_transition="true" transition_kind="play_both")", WL::kPresetTransitionPlayBoth},
        {R"(smooth_transition="true" transition_kind="switch_at_first_note")", WL::kPresetTransitionSwitchAtFirstNote},
        {R"(transition_kind="bogus")", WL::kPresetTransitionNone},
        {R"(smooth_transition="false" transition_kind="play_both")", WL::kPresetTransitionNone},
    };
    for (const auto& [attributes, kind] : kinds)
        EXPECT_EQ(Read(std::string("<engine_cache max_count=\"1\" ") + attributes + "/>").mTransitionKind, kind)
            << attributes;
}

TEST_F(CacheSettings, RefusesBrokenElements)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<engine_cache/>)", "Attribute (max_count) required not defined"},
        {R"(<engine_cache max_count="x"/>)", "invalid number"},
        {R"(<engine_cache max_count="1"><instrument name="Nope"/></engine_cache>)",
         "Instrument name 'Nope' not linked to an audio processor."},
        {R"(<engine_cache max_count="1" smooth_transition="true" transition_kind="slow"/>)",
         "EngineCache: unknown preset transition kind: \"slow\""},
    };
    for (const auto& [xml, message] : cases)
    {
        try
        {
            Read(xml);
            // Reached only if Read did not throw; the failure is recorded and the remaining cases
            // still run.
            ADD_FAILURE() << xml;
        }
        catch (const std::exception& e)
        {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST_F(CacheSettings, ManagerTakesTheSettings)
{
    WL::PlugInsManager manager;
    manager.ApplyEngineCacheSettings(Read(R"(<engine_cache max_count="5" smooth_transition="true"
        transition_kind="play_both"><instrument name="Fx" min_count="1" max_count="2"/></engine_cache>)"));
    EXPECT_EQ(manager.GetCapacity(), 5u);
    EXPECT_EQ(manager.GetTransitionKind(), WL::kPresetTransitionPlayBoth);
    // Limits are held per processor: Fx has its own 2, while Main falls back to 4, not to the
    // cache's max_count of 5.
    EXPECT_EQ(manager.GetInstanceLimits(1).mMaxCount, 2u);
    EXPECT_EQ(manager.GetInstanceLimits(0).mMaxCount, 4u); // not configured
}

} // namespace
