// Handlers of an engine module with a pre-processor: id routing, values and
// data held back while a handler does not own the shared pre-processor, and
// their hand-over framed by "PresetLoading".
#include "PlugInsManagerTestSupport.h"

#include "Params/ParameterDescriptors.h"
#include "VorlakeProcessor/MultiPlugInHandler.h"

namespace
{
using namespace pluginsmanagertest;

struct PrePair : ::testing::Test
{
    FixtureJournal mJournal;
    WL::ProcessorFactoryPair mFactories = MakeFactories(mJournal, {"A", "B", "C"}, {"PresetLoading", "Drive", "Wave"});
    std::unique_ptr<WL::PrePlugInHandler> mPre;

    std::unique_ptr<WL::PlugInHandler> Create()
    {
        auto handler = WL::CreatePlugInHandler("Main", 25, mFactories, mPre, nullptr);
        EXPECT_TRUE(handler->InitProcessor(false) || !handler->IsPreProcessorActive());
        return handler;
    }
    std::vector<std::string> PreCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : mJournal.Calls())
            if (call.rfind("Pre:", 0) == 0)
                calls.push_back(call);
        return calls;
    }
};

WL::ParamDescriptor PreDescriptor(std::uint32_t inId)
{
    WL::ParamDescriptor descriptor;
    descriptor.mTransmission = WL::kTargetPreProcessor;
    descriptor.mEngineParamIdx = inId;
    return descriptor;
}

TEST(PlugInHandlerCreation, WithoutPreProcessorFactoryGivesAPlainHandler)
{
    FixtureJournal journal;
    const WL::ProcessorFactoryPair factories = MakeFactories(journal, {"A"});
    std::unique_ptr<WL::PrePlugInHandler> pre;
    auto handler = WL::CreatePlugInHandler("Main", 25, factories, pre, nullptr);
    EXPECT_EQ(dynamic_cast<WL::MultiPlugInHandler*>(handler.get()), nullptr);
    EXPECT_EQ(pre, nullptr);
    ASSERT_TRUE(handler->InitProcessor(false));
    EXPECT_FALSE(handler->IsPreProcessorActive());
    WL::EngineProcessData record;
    EXPECT_FALSE(handler->ProcessPreProcessor(record));
}

TEST_F(PrePair, FirstHandlerOwnsTheSharedPreProcessorAndIdsFollowTheProcessors)
{
    auto first = Create();
    auto* multi = dynamic_cast<WL::MultiPlugInHandler*>(first.get());
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(mPre, nullptr);
    EXPECT_TRUE(multi->IsPreProcessorActive());
    EXPECT_EQ(mPre->GetParameterIdOffset(), 3u);
    EXPECT_EQ(mPre->FindParameterId("Drive"), 4u);
    EXPECT_EQ(multi->FindPreProcessorParameterId("Wave"), 5u);
    EXPECT_TRUE(multi->IsPreProcessorParameter(4));
    EXPECT_FALSE(multi->IsPreProcessorParameter(2));

    // Id 4 reaches the pre-processor as its engine id 1, id 2 the processor.
    EXPECT_TRUE(multi->SetParameterValue(PreDescriptor(4), 0.25f, 0));
    WL::ParamDescriptor own;
    own.mEngineParamIdx = 2;
    EXPECT_TRUE(multi->SetParameterValue(own, 0.5f, 0));
    const std::vector<std::string> calls = mJournal.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Pre:Drive=0.25"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Main:C=0.50"), calls.end());

    // A second handler shares it, stays inactive and initialises only its processor.
    auto second = Create();
    auto* other = dynamic_cast<WL::MultiPlugInHandler*>(second.get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetPreHandler(), mPre.get());
    EXPECT_FALSE(other->IsPreProcessorActive());
    EXPECT_FALSE(other->FindPreProcessorParameterId("Drive"));
    float value = 0.0f;
    EXPECT_TRUE(other->GetParameterValue(4, &value)); // reads work while inactive
    EXPECT_FLOAT_EQ(value, 0.25f);
    // Terminating an inactive handler ends its own processor and reports false.
    EXPECT_FALSE(other->Terminate());
    EXPECT_TRUE(multi->Terminate());
}

TEST_F(PrePair, InactiveHandlerHoldsValuesAndCopiedDataUntilActivated)
{
    auto first = Create();
    auto second = Create();
    auto* other = dynamic_cast<WL::MultiPlugInHandler*>(second.get());
    ASSERT_NE(other, nullptr);
    const std::size_t before = PreCalls().size();

    for (float value : {0.1f, 0.2f, 0.3f})
        EXPECT_TRUE(other->SetParameterValue(PreDescriptor(4), value, 0));
    EXPECT_EQ(other->GetDeferredValueCount(), 1u);
    std::string buffer = "wave";
    const std::int32_t size = 4;
    EXPECT_TRUE(other->SetData(5, buffer.data(), &size));
    // The sender's buffer is reused (or freed) right after its block.
    buffer = "XXXX";
    EXPECT_EQ(PreCalls().size(), before);

    // A transition-time descriptor goes through at once and drops the held value.
    WL::ParamDescriptor urgent = PreDescriptor(4);
    urgent.mSendToPreproDuringTransition = true;
    EXPECT_TRUE(other->SetParameterValue(urgent, 0.9f, 0));
    EXPECT_EQ(other->GetDeferredValueCount(), 0u);
    EXPECT_TRUE(other->SetParameterValue(PreDescriptor(4), 0.3f, 0));

    first->ActivatePreProcessor(false);
    other->ActivatePreProcessor(true);
    const std::vector<std::string> calls = PreCalls();
    const std::vector<std::string> sent(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"Pre:Drive=0.90", "Pre:PresetLoading=1.00", "Pre:Drive=0.30",
                                              "Pre:SetData 2 4 wave", "Pre:PresetLoading=0.00"}));
    EXPECT_EQ(other->GetDeferredValueCount(), 0u);
    EXPECT_EQ(other->GetDeferredDataCount(), 0u);
}

// The end of a main-slot exchange: the new engine takes the pre-processor over
// with what it held back, and the replaced one holds back from then on.
TEST_F(PrePair, HandOverMovesThePreProcessorToTheNewEngine)
{
    auto previous = Create();
    auto next = Create();
    EXPECT_TRUE(next->SetParameterValue(PreDescriptor(4), 0.7f, 0));
    const std::size_t before = PreCalls().size();

    WL::HandOverPreProcessor(next.get(), previous.get());
    EXPECT_TRUE(next->IsPreProcessorActive());
    EXPECT_FALSE(previous->IsPreProcessorActive());
    std::vector<std::string> calls = PreCalls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
              (std::vector<std::string>{"Pre:PresetLoading=1.00", "Pre:Drive=0.70", "Pre:PresetLoading=0.00"}));

    // The replaced engine (kept in the engine cache) no longer reaches it.
    EXPECT_TRUE(previous->SetParameterValue(PreDescriptor(4), 0.1f, 0));
    EXPECT_EQ(PreCalls().size(), calls.size());
    EXPECT_TRUE(next->SetParameterValue(PreDescriptor(4), 0.2f, 0));
    EXPECT_EQ(PreCalls().back(), "Pre:Drive=0.20");

    // Plain handlers and empty entries are left as they are.
    FixtureJournal journal;
    const WL::ProcessorFactoryPair plain = MakeFactories(journal, {"A"});
    std::unique_ptr<WL::PrePlugInHandler> none;
    auto single = WL::CreatePlugInHandler("Main", 25, plain, none, nullptr);
    WL::HandOverPreProcessor(single.get(), nullptr);
    EXPECT_FALSE(single->IsPreProcessorActive());
}

TEST_F(PrePair, SharedDescriptorNeedsBothEngines)
{
    auto first = Create();
    WL::ParamDescriptor shared;
    shared.mTransmission = WL::kTargetBoth;
    shared.mEngineParamIdx = 1;
    shared.mSecondEngineParamIdx = 4;
    EXPECT_TRUE(first->SetParameterValue(shared, 0.5f, 0));
    shared.mSecondEngineParamIdx = 9; // not a pre-processor parameter
    EXPECT_FALSE(first->SetParameterValue(shared, 0.5f, 0));
}

// Taking the pre handler away leaves the active flag as it was: the calls that
// would go to the pre-processor then answer false instead of reaching through
// an empty pointer, and the processor's own parameters still work.
TEST_F(PrePair, ActiveHandlerWithoutPreHandlerRefusesPreProcessorCalls)
{
    auto first = Create();
    auto* multi = dynamic_cast<WL::MultiPlugInHandler*>(first.get());
    ASSERT_NE(multi, nullptr);
    multi->SetPreProcessorHandler(nullptr);
    ASSERT_TRUE(multi->IsPreProcessorActive());

    EXPECT_FALSE(multi->SetParameterValue(PreDescriptor(4), 0.5f, 0));
    WL::ParamDescriptor shared = PreDescriptor(1);
    shared.mTransmission = WL::kTargetBoth;
    shared.mSecondEngineParamIdx = 4;
    EXPECT_FALSE(multi->SetParameterValue(shared, 0.5f, 0));
    EXPECT_FALSE(multi->SendParameterChange(WL::ParameterChange{4, 0, 0.5f}));
    const std::int32_t size = 4;
    EXPECT_FALSE(multi->SetData(5, "wave", &size));
    WL::EngineProcessData record;
    EXPECT_FALSE(multi->ProcessPreProcessor(record));

    WL::ParamDescriptor own;
    own.mEngineParamIdx = 2;
    EXPECT_TRUE(multi->SetParameterValue(own, 0.5f, 0));
    const std::vector<std::string> calls = mJournal.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Main:C=0.50"), calls.end());
    // The shared descriptor still set the processor's own parameter B.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Main:B=0.50"), calls.end());
}

TEST(PlugInHandlerCreation, PreProcessorTableIsEmptyWithoutPreHandler)
{
    FixtureJournal journal;
    const WL::ProcessorFactoryPair factories = MakeFactories(journal, {"A"}, {"Drive"});
    WL::MultiPlugInHandler handler("Main", 25, factories.mProcessorFactory.get(), nullptr);
    ASSERT_TRUE(handler.InitProcessor(false));
    EXPECT_TRUE(handler.GetParameterInfos(WL::kTargetPreProcessor).empty());
    EXPECT_EQ(handler.GetParameterInfos(WL::kTargetProcessor).size(), 1u);
    EXPECT_EQ(handler.GetPreProcessorValueCount(1), 0u);
}

} // namespace
