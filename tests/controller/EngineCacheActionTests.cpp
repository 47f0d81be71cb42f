// Slot 0's engine_cache settings reach the engine host when processing is set up.
#include "ControllerTestSupport.h"

#include "../wrapperlib/ParamsTestSupport.h"

#include "Remote/RemoteController.h"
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

// Runs the plug-in controller on an actions file the test has written, with the bundle's own
// resources for everything else. The path must be in place before initialize, since the tests read
// the parsed slot actions straight after that call.
class CacheController : public Vorlake::KYV::KYVController
{
public:
    explicit CacheController(const std::string& inActions)
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        // Assigned after InitResourceFiles, so the test's path stands whatever file names that
        // call has set.
        mActionsXML = inActions;
    }
    // Call it after initialize and only while the engine host is an EngineHost: the cast yields
    // null for any other type, and the result is dereferenced at once.
    EngineHost& Engines() { return *dynamic_cast<EngineHost*>(GetEngineHost()); }
};

// One realtime block of 256 samples into a stereo output.
struct OutputBlock
{
    // Chains the pointers the processor follows: mData.outputs to mOutput, mOutput to mChannels,
    // mChannels to the two sample vectors. The block must therefore outlive each process call that
    // is given mData.
    OutputBlock()
    {
        mOutput.numChannels = 2;
        mOutput.channelBuffers32 = mChannels;
        mData.processMode = Vst::kRealtime;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numSamples = 256;
        mData.numOutputs = 1;
        mData.outputs = &mOutput;
    }
    // A copy would carry pointers into the original's members, so copying is ruled out.
    OutputBlock(const OutputBlock&) = delete;
    OutputBlock& operator=(const OutputBlock&) = delete;

    // The vectors are declared before mChannels because its initializer takes their data(), and
    // members are initialized in declaration order. Their size has to match numSamples, and
    // resizing one later would leave a stale pointer in mChannels.
    std::vector<float> mLeft = std::vector<float>(256), mRight = std::vector<float>(256);
    float* mChannels[2] = {mLeft.data(), mRight.data()};
    Vst::AudioBusBuffers mOutput{};
    Vst::ProcessData mData;
};

// The two elements differ in each value that is checked, so the result tells replacement from
// merging: the capacity must be 7 rather than 2, and the wait asked for by the first element alone
// must not survive.
TEST(EngineCacheAction, SlotZeroSettingsConfigureTheEngineHost)
{
    const std::string folder = controllertest::IsolatedHome() + "/cache";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/KYV V_actions.xml";
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the controller opens it.
    std::ofstream(path) << R"(<rootnode>
  <engine_cache max_count="2" smooth_transition="true" wait_for_async_load="1"/>
  <engine_cache max_count="7" smooth_transition="true" transition_kind="play_both"/>
</rootnode>)";
    // Declared before the controller, so it is destroyed after it. owned() takes over the
    // reference the new object starts with and adds none.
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
    // The later element has no wait_for_async_load, so the value is false although the earlier one
    // says 1.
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
        // Each pass gets its own folder, so neither can pick up the file the other wrote.
        const std::string folder = controllertest::IsolatedHome() + (wait ? "/cache-wait" : "/cache-nowait");
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/KYV V_actions.xml";
        std::ofstream(path) << "<rootnode>\n  <engine_cache max_count=\"2\" smooth_transition=\"true\" "
                            << "wait_for_async_load=\"" << (wait ? 1 : 0) << "\"/>\n</rootnode>\n";
        auto host = owned(new Vst::HostApplication("Test Host"));
        auto controller = owned(new CacheController(path));
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        ASSERT_EQ(controller->Engines().FindPlugInsManager()->GetWaitForAsyncLoad(), wait);
        // The maximum block size of 256 matches the samples OutputBlock asks for. VST3 wants
        // setupProcessing before setActive(true), and both before process.
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.0};
        ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
        ASSERT_EQ(controller->setActive(true), kResultOk);
        // Plants the opposite of the expected value: with wait true the record is set to 0 and
        // must read 1 after the block. Without this, a value left from setup could pass even if
        // process never wrote it.
        controller->GetAudio().mRecord.mWaitForAsyncLoad = wait ? 0 : 1;
        OutputBlock block;
        EXPECT_EQ(controller->process(block.mData), kResultOk);
        EXPECT_EQ(controller->GetAudio().mRecord.mWaitForAsyncLoad, wait ? 1 : 0);
        controller->setActive(false);
        controller->terminate();
    }
}

// The console's smooth_preset_transition switches what the engine exchange of
// the audio path does, not only the engine host's setting: "on" takes the main
// slot's configuration (the automatic kind without one), "off" clears both.
TEST(EngineCacheAction, TheConsoleSwitchesTheTransitionOfTheEngineExchange)
{
    struct Case
    {
        const char* mName;
        const char* mCache; // the engine_cache element, or none
        // The kind the exchange has after activation, before any console line. It differs from
        // mKindWhenOn where the file asks for no transition: "no-transition" starts at none, and
        // "on" makes it automatic.
        std::int32_t mConfiguredKind;
        std::int32_t mKindWhenOn;
        bool mWaitWhenOn;
    } cases[] = {
        {"play-both",
         R"(<engine_cache max_count="2" smooth_transition="true" transition_kind="play_both" )"
         R"(wait_for_async_load="1"/>)",
         kPresetTransitionPlayBoth, kPresetTransitionPlayBoth, true},
        {"no-transition", R"(<engine_cache max_count="2"/>)", kPresetTransitionNone, kPresetTransitionAuto, false},
        {"no-cache", "", kPresetTransitionNone, kPresetTransitionAuto, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string folder = controllertest::IsolatedHome() + "/console-" + c.mName;
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/KYV V_actions.xml";
        // For "no-cache" the element is an empty text, so the root node has no children.
        std::ofstream(path) << "<rootnode>\n  " << c.mCache << "\n</rootnode>\n";
        auto host = owned(new Vst::HostApplication("Test Host"));
        auto controller = owned(new CacheController(path));
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.0};
        ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
        ASSERT_EQ(controller->setActive(true), kResultOk);
        PlugInsManager* manager = controller->Engines().FindPlugInsManager();
        ASSERT_NE(manager, nullptr);
        // Held by reference, so each step below reads the exchange's live state rather than a
        // snapshot.
        EngineSwapper& swapper = controller->GetAudio().mSwapper;
        ASSERT_EQ(swapper.GetTransitionMode(), c.mConfiguredKind);

        OutputBlock block;

        const auto console = controller->CreateRemoteController();
        // The steps build on each other, and each row gives the state expected after its line. The
        // first "off" clears the configured kind, so "on" has to bring it back. The refused "Off"
        // follows an "on", so a parser that ignored case would show up as a change to none.
        struct Step
        {
            const char* mLine;
            const char* mReply;
            std::int32_t mKind;
            bool mWait;
        } steps[] = {
            {"smooth_preset_transition off", "Successfully disabled smooth preset transition", kPresetTransitionNone,
             false},
            {"smooth_preset_transition on", "Successfully enabled smooth preset transition", c.mKindWhenOn,
             c.mWaitWhenOn},
            // A refused word changes nothing.
            {"smooth_preset_transition Off", "Error: invalid parameter, please use 'on' or 'off'", c.mKindWhenOn,
             c.mWaitWhenOn},
            {"smooth_preset_transition off", "Successfully disabled smooth preset transition", kPresetTransitionNone,
             false},
        };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.mLine);
            EXPECT_EQ(console->ExecuteLine(step.mLine), step.mReply);
            EXPECT_EQ(swapper.GetTransitionMode(), step.mKind);
            // The exchange and the manager hold the kind separately, so both are compared: a
            // switch reaching only one of them would fail here.
            EXPECT_EQ(manager->GetTransitionKind(), step.mKind);
            EXPECT_EQ(manager->GetWaitForAsyncLoad(), step.mWait);
            // The next block the host processes waits for background loads or not.
            EXPECT_EQ(controller->process(block.mData), kResultOk);
            EXPECT_EQ(controller->GetAudio().mRecord.mWaitForAsyncLoad, step.mWait ? 1 : 0);
        }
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
    // With N = 3, max_count "2*N" gives 6, and Smooth = 1 turns both flags on. The template runs
    // once with I = 1, so the instrument gets min_count 1 and max_count N+I = 4.
    std::ofstream(path) << R"(<rootnode syntax_version="2">
  <constants><double name="N" value="3"/><double name="Smooth" value="1"/></constants>
  <engine_cache max_count="2*N" smooth_transition="Smooth" transition_kind="play_both" wait_for_async_load="Smooth">
    <for src="I" in="1"><instrument name="kyvProcessor" min_count="I" max_count="N+I"/></for>
  </engine_cache>
</rootnode>)";
    auto host = owned(new Vst::HostApplication("Test Host"));
    auto controller = owned(new CacheController(path));
    // Created before initialize, so that its lines can be printed if the start fails.
    paramstest::LogLines log;
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk) << log.All();
    const auto* action = dynamic_cast<const EngineCacheAction*>(controller->GetSlotActions(0).mEngineCache.get());
    ASSERT_NE(action, nullptr);
    const EngineCache& settings = action->GetSettings();
    EXPECT_EQ(settings.mMaxCount, 6u);
    EXPECT_EQ(settings.mTransitionKind, kPresetTransitionPlayBoth);
    EXPECT_TRUE(settings.mWaitForAsyncLoad);
    // One pass of the template must leave exactly one limit. The assertion also guards begin()
    // below, which may not be dereferenced on an empty container.
    ASSERT_EQ(settings.mInstanceLimits.size(), 1u);
    EXPECT_EQ(settings.mInstanceLimits.begin()->second.mMinCount, 1u);
    EXPECT_EQ(settings.mInstanceLimits.begin()->second.mMaxCount, 4u);
    controller->terminate();
}

} // namespace
