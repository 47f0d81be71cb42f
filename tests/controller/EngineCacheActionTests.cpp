// Slot 0's engine_cache settings reach the engine host when processing is set up.
#include "ControllerTestSupport.h"

#include "../wrapperlib/ParamsTestSupport.h"

#include "VST3/BaseController.h"
#include "VST3/EngineHost.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "actions/EngineCacheAction.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

class CacheController : public Vorlake::KYV::KYVController
{
public:
    explicit CacheController(const std::string& inActions)
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        mActionsXML = inActions;
    }
    EngineHost& Engines() { return *dynamic_cast<EngineHost*>(GetEngineHost()); }
};

TEST(EngineCacheAction, SlotZeroSettingsConfigureTheEngineHost)
{
    const std::string folder = controllertest::IsolatedHome() + "/cache";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/KYV V_actions.xml";
    std::ofstream(path) << R"(<rootnode>
  <engine_cache max_count="2" smooth_transition="true" wait_for_async_load="1"/>
  <engine_cache max_count="7" smooth_transition="true" transition_kind="play_both"/>
</rootnode>)";
    auto host = owned(new Vst::HostApplication("Test Host"));
    auto controller = owned(new CacheController(path));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    // The later element replaced the earlier one.
    const auto* action = dynamic_cast<const EngineCacheAction*>(controller->GetSlotActions(0).mEngineCache.get());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetSettings().mMaxCount, 7u);
    PlugInsManager* manager = controller->Engines().FindPlugInsManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetCapacity(), 7u);
    EXPECT_EQ(manager->GetTransitionKind(), kPresetTransitionPlayBoth);
    EXPECT_FALSE(manager->GetWaitForAsyncLoad());
    controller->terminate();
}

// The configuration's wait for engines that load in the background reaches
// the mixer's control record with every block the host processes.
TEST(EngineCacheAction, TheWaitForBackgroundLoadsReachesEveryBlock)
{
    for (const bool wait : {true, false})
    {
        SCOPED_TRACE(wait ? "wait" : "no wait");
        const std::string folder = controllertest::IsolatedHome() + (wait ? "/cache-wait" : "/cache-nowait");
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/KYV V_actions.xml";
        std::ofstream(path) << "<rootnode>\n  <engine_cache max_count=\"2\" smooth_transition=\"true\" "
                            << "wait_for_async_load=\"" << (wait ? 1 : 0) << "\"/>\n</rootnode>\n";
        auto host = owned(new Vst::HostApplication("Test Host"));
        auto controller = owned(new CacheController(path));
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        ASSERT_EQ(controller->Engines().FindPlugInsManager()->GetWaitForAsyncLoad(), wait);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.0};
        ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
        ASSERT_EQ(controller->setActive(true), kResultOk);
        controller->GetAudio().mRecord.mWaitForAsyncLoad = wait ? 0 : 1;
        std::vector<float> left(256), right(256);
        float* channels[] = {left.data(), right.data()};
        Vst::AudioBusBuffers output{};
        output.numChannels = 2;
        output.channelBuffers32 = channels;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = 256;
        data.numOutputs = 1;
        data.outputs = &output;
        EXPECT_EQ(controller->process(data), kResultOk);
        EXPECT_EQ(controller->GetAudio().mRecord.mWaitForAsyncLoad, wait ? 1 : 0);
        controller->setActive(false);
        controller->terminate();
    }
}

// The numbers of an actions file's engine_cache are expressions over its
// constants, its flags may name constants, and its instrument children may
// come from a template.
TEST(EngineCacheAction, NumbersAndFlagsTakeTheFileConstantsAndTemplates)
{
    const std::string folder = controllertest::IsolatedHome() + "/cache-constants";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/KYV V_actions.xml";
    std::ofstream(path) << R"(<rootnode syntax_version="2">
  <constants><double name="N" value="3"/><double name="Smooth" value="1"/></constants>
  <engine_cache max_count="2*N" smooth_transition="Smooth" transition_kind="play_both" wait_for_async_load="Smooth">
    <for src="I" in="1"><instrument name="kyvProcessor" min_count="I" max_count="N+I"/></for>
  </engine_cache>
</rootnode>)";
    auto host = owned(new Vst::HostApplication("Test Host"));
    auto controller = owned(new CacheController(path));
    paramstest::LogLines log;
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk) << log.All();
    const auto* action = dynamic_cast<const EngineCacheAction*>(controller->GetSlotActions(0).mEngineCache.get());
    ASSERT_NE(action, nullptr);
    const EngineCache& settings = action->GetSettings();
    EXPECT_EQ(settings.mMaxCount, 6u);
    EXPECT_EQ(settings.mTransitionKind, kPresetTransitionPlayBoth);
    EXPECT_TRUE(settings.mWaitForAsyncLoad);
    ASSERT_EQ(settings.mInstanceLimits.size(), 1u);
    EXPECT_EQ(settings.mInstanceLimits.begin()->second.mMinCount, 1u);
    EXPECT_EQ(settings.mInstanceLimits.begin()->second.mMaxCount, 4u);
    controller->terminate();
}

} // namespace
