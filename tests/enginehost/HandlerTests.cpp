// PlugInHandler: initialisation and parameter tables, information versions and
// processing kinds, processing set-up, termination, engine callbacks.
#include "EngineHostTestSupport.h"
#include "Performance/PerformanceManagerImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace enginehosttest;

namespace
{
// A fixture factory together with the journal it writes to. Members are built in declaration order
// and destroyed in reverse, so mLog has to stay above mFactory: the factory is given its address
// and must not outlive it. A handler made here gets the factory's address in turn, so declare the
// handler after its Engine.
struct Engine
{
    explicit Engine(FixtureConfig inConfig = {}) : mFactory("Fixture", std::move(inConfig), &mLog) {}
    std::unique_ptr<WL::PlugInHandler> MakeHandler(const char* inName = "Fixture")
    {
        // The fourth argument is where the async loading test passes its performance manager;
        // handlers from this helper run without one.
        return std::make_unique<WL::PlugInHandler>(inName, 25, &mFactory, nullptr);
    }
    FixtureJournal mLog;
    FixtureFactory mFactory;
};
} // namespace

TEST(PlugInHandlerInit, TablesByIdAndNameWithOffset)
{
    Engine engine;
    auto handler = engine.MakeHandler();
    ASSERT_TRUE(handler->InitProcessor(false));
    EXPECT_TRUE(handler->IsInitialized());
    const auto& infos = handler->GetParameterInfos(0);
    // The default fixture has Gain, Mode and Cutoff under the ids 0, 1 and 2. Many later tests
    // count on these three and on the four steps of Mode.
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_STREQ(infos.at(1).mName, "Mode");
    EXPECT_EQ(infos.at(1).mStepCount, 4);
    EXPECT_EQ(handler->FindParameterId("Cutoff"), 2u);
    EXPECT_FALSE(handler->FindParameterId("Nope"));
    // The four steps of Mode are enough to make this false, whatever the other parameters are.
    EXPECT_FALSE(handler->AllContinuous());
    EXPECT_EQ(handler->GetParameterValueCount(1), 4u);
    // A count of 0 has two meanings: parameter 0 exists but is continuous, while id 77 does not
    // exist. A caller cannot tell them apart by the count.
    EXPECT_EQ(handler->GetParameterValueCount(0), 0u);
    EXPECT_EQ(handler->GetParameterValueCount(77), 0u);
    // The engine got this handler and its rebufferizer as block context.
    auto* processor = static_cast<FixtureProcessor*>(handler->GetProcessor());
    EXPECT_EQ(processor->Handler(), handler.get());
    EXPECT_EQ(processor->Context(), &handler->GetRebufferizer());

    // Another table with an id offset: ids k..k+n-1.
    WL::ParameterInfoTable infosWithOffset;
    WL::ParameterIdTable idsWithOffset;
    WL::Rebufferizer rebufferizer;
    // Init fills the tables and the rebufferizer passed to it, so one engine can be read into a
    // second set of tables. The offset is added to the engine's own id, so Mode goes from 1 to
    // 101, and the rebufferizer remembers the same offset.
    ASSERT_TRUE(handler->Init(handler->GetProcessor(), rebufferizer, 100, false, infosWithOffset, idsWithOffset));
    EXPECT_EQ(idsWithOffset.at("Gain"), 100u);
    EXPECT_EQ(idsWithOffset.at("Cutoff"), 102u);
    EXPECT_EQ(infosWithOffset.count(101), 1u);
    EXPECT_EQ(rebufferizer.GetParameterIdOffset(), 100u);
}

TEST(PlugInHandlerInit, AllContinuousEngine)
{
    FixtureConfig config;
    // A step count of 0 marks a continuous parameter. Mode loses its four steps here, so its value
    // count falls from 4 to 0 and the all-continuous flag can become true.
    config.mStepCounts = {0, 0, 0};
    Engine engine(config);
    auto handler = engine.MakeHandler();
    // A new handler has both flags clear until Init reads the parameters.
    EXPECT_FALSE(handler->AllContinuous());
    EXPECT_FALSE(handler->IsInitialized());
    ASSERT_TRUE(handler->InitProcessor(false));
    EXPECT_TRUE(handler->AllContinuous());
    EXPECT_EQ(handler->GetParameterValueCount(1), 0u);
}

TEST(PlugInHandlerInit, DuplicateIdKeepsTheLaterRecord)
{
    LogLines log;
    FixtureConfig config;
    // Mode and Cutoff share id 1. The info table is keyed by id, so three parameters leave two
    // entries and Cutoff, read last, replaces Mode. The name table still holds both names: looking
    // up Mode gives id 1, and id 1 then leads to the record of Cutoff.
    config.mIds = {0, 1, 1};
    Engine engine(config);
    auto handler = engine.MakeHandler();
    ASSERT_TRUE(handler->InitProcessor(false));
    EXPECT_EQ(handler->GetParameterInfos(0).size(), 2u);
    EXPECT_STREQ(handler->GetParameterInfos(0).at(1).mName, "Cutoff");
    EXPECT_EQ(handler->FindParameterId("Mode"), 1u);
    // A duplicate id costs one log line and initialisation still succeeds. A duplicate name is
    // treated more strictly: it makes InitProcessor throw, as the module loading tests show.
    EXPECT_EQ(log.Count("Duplicate param id: 1 for param: Cutoff, idx: 2"), 1u);
}

TEST(PlugInHandlerInit, FailuresAndTheirLines)
{
    // mResult is expected both from InitProcessor and from IsInitialized afterwards, so a failed
    // start must not leave the flag set.
    struct Case
    {
        const char* mWhat;
        FixtureConfig mConfig;
        bool mResult;
        const char* mLine;
    };
    FixtureConfig initFails;
    initFails.mInitializeResult = false;
    FixtureConfig unreadable;
    // Index 1 is the second parameter, so the failure comes after the first record has already
    // been read.
    unreadable.mUnreadableIndex = 1;
    FixtureConfig empty;
    // Names and step counts describe the same parameters by index, so they are emptied together.
    empty.mNames.clear();
    empty.mStepCounts.clear();
    // The last case differs from the others: having no parameters is logged as an error, yet the
    // handler counts as initialised.
    const std::vector<Case> cases = {
        {"initialize fails", initFails, false, "Processor init failed"},
        {"unreadable info", unreadable, false, "ERROR : Processor Parameters info can not be accessed for idx 1"},
        {"no parameters", empty, true, "ERROR : inProcessor.GetInfo().mParameterNumber empty !"},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own collector, so a line from an earlier case cannot satisfy the
        // search.
        LogLines log;
        Engine engine(c.mConfig);
        auto handler = engine.MakeHandler();
        EXPECT_EQ(handler->InitProcessor(false), c.mResult) << c.mWhat;
        EXPECT_EQ(handler->IsInitialized(), c.mResult) << c.mWhat;
        const std::string line = log.Find(c.mLine);
        EXPECT_FALSE(line.empty()) << c.mWhat;
        EXPECT_NE(line.find("error"), std::string::npos) << line;
        if (std::string(c.mWhat) == "no parameters")
        {
            // This line must also quote the failed condition and its source file. The text stops
            // at the colon, so what follows it may change without breaking the test.
            EXPECT_NE(line.find("Condition failed  => inProcessor.GetInfo().mParameterNumber != 0\nin file : "
                                "PlugInHandler.cpp:"),
                      std::string::npos)
                << line;
        }
    }

    LogLines log;
    // A handler may be built without a factory. It then has no processor, and InitProcessor
    // reports that with false and a log line.
    WL::PlugInHandler noProcessor("None", 25, nullptr, nullptr);
    EXPECT_EQ(noProcessor.GetProcessor(), nullptr);
    EXPECT_FALSE(noProcessor.InitProcessor(false));
    EXPECT_EQ(log.Count("Processor has not been initialized"), 1u);
}

TEST(PlugInHandlerInit, InformationVersionGivesTheProcessingKind)
{
    // mFeedback is the expected number of feedback streams; mKind is the processing kind that
    // decides which engine operation Process will use.
    struct Case
    {
        int mVersion;
        bool mLegacy;
        int mKind;
        int mFeedback;
    };
    // Versions 2 to 5 become the kind of the same number, with one feedback stream. Version 1, a
    // legacy start and the versions 7 and 10 fall back to kind 0 without feedback. The generation
    // is left at its default here; the later-generations test sets both generation and version to
    // 7 and does get kind 7.
    const std::vector<Case> cases = {
        {5, false, 5, 1}, {5, true, 0, 0},  {4, false, 4, 1}, {3, false, 3, 1},
        {2, false, 2, 1}, {1, false, 0, 0}, {7, false, 0, 0}, {10, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        FixtureConfig config;
        config.mInfoVersion = c.mVersion;
        Engine engine(config);
        auto handler = engine.MakeHandler();
        ASSERT_TRUE(handler->InitProcessor(c.mLegacy));
        EXPECT_EQ(handler->GetProcessingKind(), c.mKind) << c.mVersion << " legacy " << c.mLegacy;
        EXPECT_EQ(handler->GetFeedbackStreamCount(), static_cast<std::uint32_t>(c.mFeedback)) << c.mVersion;
        EXPECT_EQ(handler->GetInfo().mOutputChannelCount, 2);
        // The same range is expected for every version in the table. Engines of generations 6 to 8
        // also show it, even when they are configured with another one.
        EXPECT_EQ(handler->GetInfo().mMinSampleRate, 44100.0f);
        EXPECT_EQ(handler->GetInfo().mMaxSampleRate, 384000.0f);
    }
}

TEST(PlugInHandlerSetUp, BlockSizeAndSampleRate)
{
    const float rate = 48000.0f;
    {
        LogLines log;
        Engine engine;
        auto handler = engine.MakeHandler();
        // Set-up needs the engine's information, so before InitProcessor it is refused and logged.
        // The same call succeeds once the handler is initialised.
        EXPECT_FALSE(handler->SetUpProcessing(&rate));
        EXPECT_EQ(log.Count("PlugInHandler : audio engine not yet initialized"), 1u);
        ASSERT_TRUE(handler->InitProcessor(false));
        EXPECT_TRUE(handler->SetUpProcessing(&rate));
        // The default fixture asks for blocks of 32 samples; the other sample counts in these
        // tests, such as two blocks for 64 host samples, follow from it.
        EXPECT_EQ(log.Count("Changed rebufferized buffer size to 32 samples"), 1u);
        EXPECT_EQ(log.Count("SetUpProcessing to audio engine, samplerate=48000"), 1u);
        EXPECT_EQ(handler->GetRebufferizer().GetBlockSize(), 32);
    }
    // The upper limit is exclusive: 4095 is the largest size accepted and 4096 is already refused,
    // so "bigger than" in the log line covers equality too. At the other end, 0 is refused with a
    // line of its own.
    for (int size : {4095, 4096, 0})
    {
        LogLines log;
        FixtureConfig config;
        config.mBlockSize = size;
        Engine engine(config);
        auto handler = engine.MakeHandler();
        ASSERT_TRUE(handler->InitProcessor(false));
        EXPECT_EQ(handler->SetUpProcessing(&rate), size == 4095) << size;
        if (size == 4096)
        {
            EXPECT_EQ(log.Count("New buffer size (4096) is bigger than max allowed (4096)"), 1u);
            EXPECT_EQ(handler->GetInfo().mBlockSize, 4096); // kept in the info for kinds 4 and later
        }
        if (size == 0)
        {
            // A block of no samples is refused rather than looping forever.
            EXPECT_EQ(log.Count("New buffer size (0) is not valid"), 1u);
            // Initialisation succeeded and only the set-up failed, so a caller that ignores that
            // result can still get this far. Process has to return false by itself.
            HostRecord host;
            host.Begin(64);
            EXPECT_FALSE(handler->Process(host.mData));
        }
    }
    {
        // Legacy engines skip the block size step.
        LogLines log;
        Engine engine;
        auto handler = engine.MakeHandler();
        // The legacy start gives kind 0, which hands the host block straight to the engine's
        // Process. That is why no block size line is logged and the journal ends with that call.
        ASSERT_TRUE(handler->InitProcessor(true));
        EXPECT_TRUE(handler->SetUpProcessing(&rate));
        EXPECT_EQ(log.Count("Changed rebufferized buffer size"), 0u);
        HostRecord host;
        host.Begin(64);
        EXPECT_TRUE(handler->Process(host.mData));
        EXPECT_EQ(engine.mLog.mCalls.back(), "Process");
    }
}

TEST(PlugInHandlerSetUp, StandaloneBufferSize)
{
    Engine engine;
    auto handler = engine.MakeHandler();
    ASSERT_TRUE(handler->InitProcessor(false));
    // The same exclusive limit as for engine blocks applies here, and a refused size leaves the
    // stored value unset. Clearing the size with nullopt counts as a success.
    EXPECT_FALSE(handler->SetStandaloneBufferSize(4096));
    EXPECT_FALSE(handler->GetRebufferizer().GetStandaloneBufferSize());
    EXPECT_TRUE(handler->SetStandaloneBufferSize(512));
    EXPECT_EQ(handler->GetRebufferizer().GetStandaloneBufferSize(), 512);
    EXPECT_TRUE(handler->SetStandaloneBufferSize(std::nullopt));
    EXPECT_FALSE(handler->GetRebufferizer().GetStandaloneBufferSize());
}

TEST(PlugInHandlerLifecycle, TerminateAndDestruction)
{
    LogLines log;
    // The engine lives outside the inner scopes, so its journal can still be read after each
    // handler is gone.
    Engine engine;
    {
        auto handler = engine.MakeHandler("First");
        ASSERT_TRUE(handler->InitProcessor(false));
        // A successful Terminate clears the flag and empties the parameter tables. The second call
        // finds the handler uninitialised and is refused with a log line.
        EXPECT_TRUE(handler->Terminate());
        EXPECT_FALSE(handler->IsInitialized());
        EXPECT_TRUE(handler->GetParameterInfos(0).empty());
        EXPECT_FALSE(handler->Terminate());
        EXPECT_EQ(log.Count("ERROR : Handler is not initialized, always call initialize first"), 1u);
    }
    // The destructor calls Terminate only for a handler that is still initialised. This one was
    // terminated by hand, so the line is absent and destroying the processor is all that is left.
    EXPECT_EQ(log.Count("Dtor (call terminate)"), 0u);
    EXPECT_EQ(engine.mLog.mCalls.back(), "Destroy");

    // Emptied so that the exact list compared below comes from the second handler alone.
    engine.mLog.mCalls.clear();
    {
        auto handler = engine.MakeHandler("Second");
        ASSERT_TRUE(handler->InitProcessor(false));
    }
    EXPECT_EQ(log.Count("Dtor (call terminate) for plugins Second..."), 1u);
    // Order matters here: the engine must be told to terminate before its processor is destroyed.
    EXPECT_EQ(engine.mLog.mCalls, (std::vector<std::string>{"Create", "Initialize", "Terminate", "Destroy"}));

    // A refusing engine keeps the handler initialised with its tables.
    FixtureConfig config;
    // When the engine refuses to terminate, the handler must not drop its state: the flag stays
    // set and all three parameters stay readable.
    config.mTerminateResult = false;
    Engine stubborn(config);
    auto handler = stubborn.MakeHandler();
    ASSERT_TRUE(handler->InitProcessor(false));
    EXPECT_FALSE(handler->Terminate());
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_EQ(handler->GetParameterInfos(0).size(), 3u);
}

TEST(PlugInHandlerForwarding, OnlyAnInitialisedHandlerReachesTheEngine)
{
    Engine engine;
    auto handler = engine.MakeHandler();
    float value = -1.0f;
    // Sizes are passed by pointer. The 3 covers the letters of "abc" without the terminator, and
    // the journal entry further down shows id, size and content in that order.
    const std::int32_t size = 3;
    std::uint32_t readSize = 4;
    // Before InitProcessor, reading and changing parameters, data transfer and Process all have to
    // return false.
    EXPECT_FALSE(handler->GetParameterValue(0, &value));
    EXPECT_FALSE(handler->SetData(5, "abc", &size));
    EXPECT_FALSE(handler->GetData(5, &value, &readSize));
    EXPECT_FALSE(handler->SendParameterChange({0, 0, 0.5f}));
    HostRecord host;
    host.Begin(32);
    EXPECT_FALSE(handler->Process(host.mData));

    ASSERT_TRUE(handler->InitProcessor(false));
    // Only parameter 2 is registered as a trigger. Its change returns true, while the change of
    // parameter 0 on the same initialised handler returns false, so false alone does not mean that
    // the handler is uninitialised.
    handler->AddTransitionTrigger(2);
    EXPECT_FALSE(handler->SendParameterChange({0, 0, 0.25f}));
    EXPECT_TRUE(handler->SendParameterChange({2, 0, 0.75f}));
    // Reading the value back shows that the change reached the engine. The float 0.75 is exact, so
    // a plain comparison is enough.
    EXPECT_TRUE(handler->GetParameterValue(2, &value));
    EXPECT_EQ(value, 0.75f);
    EXPECT_TRUE(handler->SetData(5, "abc", &size));
    EXPECT_EQ(engine.mLog.mCalls.back(), "SetData 5 3 abc");

    handler->SetSharedParameter(7, 1);
    EXPECT_EQ(handler->GetSharedParameters().at(7), 1u);
    // This handler has no pre-processor, so each of these queries gives a neutral answer: false,
    // no id or a count of 0. Gain and id 1 do exist in the processor, which shows that the two
    // sets of parameters are kept apart.
    EXPECT_FALSE(handler->IsPreProcessorActive());
    EXPECT_FALSE(handler->IsPreProcessorParameter(1));
    EXPECT_FALSE(handler->FindPreProcessorParameterId("Gain"));
    EXPECT_EQ(handler->GetPreProcessorValueCount(1), 0u);
    EXPECT_FALSE(handler->ProcessPreProcessor(host.mData));
    EXPECT_FALSE(handler->PollAsyncLoading());
}

TEST(PlugInHandlerCallbacks, EngineLogLevelsAndDumps)
{
    LogLines log;
    Engine engine;
    auto handler = engine.MakeHandler();
    // Level 1 is logged as a warning and level 2 as an error. Level 0 and the unknown level 7 both
    // become a notice, so an unexpected level does not lose the message.
    handler->OnEngineLog("engine warns", 1);
    handler->OnEngineLog("engine fails", 2);
    handler->OnEngineLog("engine talks", 0);
    handler->OnEngineLog("engine mumbles", 7);
    const std::vector<std::pair<std::string, std::string>> expected = {{"engine warns", "warning"},
                                                                       {"engine fails", "error"},
                                                                       {"engine talks", "notice"},
                                                                       {"engine mumbles", "notice"}};
    for (const auto& [text, level] : expected)
    {
        // Find gives an empty text when nothing matches, so a missing line fails both checks
        // below.
        const std::string line = log.Find(text);
        EXPECT_NE(line.find("external"), std::string::npos) << line;
        EXPECT_NE(line.find(level), std::string::npos) << line;
    }

    const char* base = std::getenv("KYV_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(base != nullptr ? base : "/tmp") / "enginehost_dump";
    // Files from an earlier run are removed first, because the test expects exactly one file in
    // the folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    // The dump file lands in the current directory, so the test moves into its own folder for the
    // call. The current directory belongs to the whole process, so it is restored at once, before
    // an ASSERT could leave the test early.
    std::filesystem::current_path(dir);
    handler->DumpData("", 0);
    std::filesystem::current_path(previous);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.find(' '), std::string::npos);
    EXPECT_EQ(files[0].extension(), ".dumplog");
    // With a second argument of 0 the file is still created and named in the log, but it stays
    // empty.
    EXPECT_EQ(std::filesystem::file_size(files[0]), 0u);
    EXPECT_EQ(log.Count("Dump data in file " + name), 1u);
}

TEST(PlugInHandlerProcess, EachKindCallsItsEngineOperation)
{
    struct Case
    {
        int mVersion;
        const char* mCall; // the last call the engine saw
        bool mResult;
        std::size_t mBlocks; // blocks that reached ProcessV5
    };
    // With blocks of 32 samples, the 64 host samples give two engine blocks. Kinds 4 and 5 are
    // checked by the blocks the journal recorded, the others by the name of the call, since only
    // the former reach ProcessV5.
    const std::vector<Case> cases = {
        {1, "Process", true, 0}, {2, "ProcessV2", true, 0}, {3, "ProcessV3", true, 0},
        {4, "", true, 2},        {5, "", true, 2},
    };
    const float rate = 48000.0f;
    for (const Case& c : cases)
    {
        FixtureConfig config;
        config.mInfoVersion = c.mVersion;
        Engine engine(config);
        auto handler = engine.MakeHandler();
        ASSERT_TRUE(handler->InitProcessor(false));
        ASSERT_TRUE(handler->SetUpProcessing(&rate));
        // Drops the entries from creation and set-up, so the count below covers Process alone.
        engine.mLog.mCalls.clear();
        // The version 1 engine has no feedback stream, so its host record gets no feedback buffer;
        // the later ones get one.
        HostRecord host(2, 2, c.mVersion >= 2 ? 1 : 0);
        host.Begin(64);
        EXPECT_EQ(handler->Process(host.mData), c.mResult) << c.mVersion;
        EXPECT_EQ(engine.mLog.mBlocks.size(), c.mBlocks) << c.mVersion;
        if (c.mCall[0] != '\0')
        {
            ASSERT_FALSE(engine.mLog.mCalls.empty()) << c.mVersion;
            EXPECT_EQ(engine.mLog.mCalls.back(), c.mCall) << c.mVersion;
            // Rebufferized kinds run two engine blocks; the direct kind runs one call.
            const auto calls = std::count(engine.mLog.mCalls.begin(), engine.mLog.mCalls.end(), c.mCall);
            // 64 samples in blocks of 32 make two calls of ProcessV2 or ProcessV3. Version 1 gets
            // all 64 samples in one call.
            EXPECT_EQ(calls, c.mVersion >= 2 ? 2 : 1) << c.mVersion;
        }
    }
}

// Engines of interface generations 6 to 9: their own record gives the info
// (slot MIDI outputs; the sample-rate range only from version 9), the host
// writes its block size back into it, and blocks go through ProcessV6 (kinds
// 6 and 7) or ProcessV8 (kinds 8 and 9) and come out as the engine rendered
// them.
TEST(PlugInHandlerLaterGenerations, InfoRecordBlocksAndRenderThroughTheHost)
{
    struct Case
    {
        int mGeneration;
        const char* mCall;
        bool mRates; // the engine's own sample-rate range reaches the handler
    };
    const std::vector<Case> cases = {
        {6, "ProcessV6", false}, {7, "ProcessV6", false}, {8, "ProcessV8", false}, {9, "ProcessV8", true}};
    const float rate = 48000.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("generation " + std::to_string(c.mGeneration));
        FixtureConfig config;
        // Both fields are needed: version 7 with the default generation gives kind 0, as the
        // information version test shows.
        config.mGeneration = c.mGeneration;
        config.mInfoVersion = c.mGeneration;
        config.mSlotMidiOutputs = 3;
        // This range differs at both ends from the 44100 to 384000 reported otherwise, so the
        // checks can tell whose values reached the handler.
        config.mMinSampleRate = 22050.0f;
        config.mMaxSampleRate = 96000.0f;
        config.mBlockSize = 16;
        Engine engine(config);
        auto handler = engine.MakeHandler();
        ASSERT_TRUE(handler->InitProcessor(false));
        EXPECT_EQ(handler->GetProcessingKind(), c.mGeneration);
        const WL::Info_V6& info = handler->GetInfo();
        EXPECT_EQ(info.mParameterNumber, 3);
        EXPECT_EQ(info.mSlotMidiOutputCount, 3);
        EXPECT_EQ(info.mDataOutputStreamCount, 1);
        EXPECT_EQ(info.mMinSampleRate, c.mRates ? 22050.0f : 44100.0f);
        EXPECT_EQ(info.mMaxSampleRate, c.mRates ? 96000.0f : 384000.0f);

        // The engine now runs at another block size: the handler's info goes
        // back into the engine's own record.
        auto* engineRecord = dynamic_cast<VP::IProcessor_V6*>(handler->GetProcessor());
        ASSERT_NE(engineRecord, nullptr);
        ASSERT_NE(engineRecord->mInfoV6, nullptr);
        // Overwrites two fields to see which of them the set-up writes. The block size must return
        // from 0 to 16 for all four generations. The rate of 1.0 must become 22050 for version 9
        // and stay 1.0 for the rest.
        engineRecord->mInfoV6->mBlockSize = 0;
        engineRecord->mInfoV6->mMinSampleRate = 1.0f;
        ASSERT_TRUE(handler->SetUpProcessing(&rate));
        EXPECT_EQ(engineRecord->mInfoV6->mBlockSize, 16);
        EXPECT_EQ(engineRecord->mInfoV6->mInfoVersion, c.mGeneration);
        EXPECT_EQ(engineRecord->mInfoV6->mSlotMidiOutputCount, 3);
        // Only version 9 publishes the floats as well.
        EXPECT_EQ(engineRecord->mInfoV6->mMinSampleRate, c.mRates ? 22050.0f : 1.0f);

        // A ramp through host blocks of uneven sizes comes out one engine
        // block late (the rebufferizer's latency), every engine block through
        // the generation's operation.
        engine.mLog.mCalls.clear();
        HostRecord host;
        std::vector<float> ramp(256);
        // The ramp starts at 1/256 rather than 0, so its first sample differs from silence, and
        // each sample has its own value, so a shift by one would show.
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i + 1) / 256.0f;
        // One round of the pattern is 112 samples. Two rounds make 224, and Render shortens the
        // next block from 40 to 32 to end at 256. The sizes are mostly no multiple of 16, so
        // engine blocks span host blocks.
        const std::vector<float> out = Render(*handler, host, ramp, {40, 7, 64, 1}, {}, 256);
        // The first 16 samples are the latency and are not compared; out[16] must equal ramp[0].
        for (std::size_t i = 16; i < out.size(); ++i)
            ASSERT_FLOAT_EQ(out[i], ramp[i - 16]) << i;
        const auto calls = std::count(engine.mLog.mCalls.begin(), engine.mLog.mCalls.end(), c.mCall);
        EXPECT_EQ(static_cast<std::size_t>(calls), engine.mLog.mBlocks.size());
        // 240 ramp samples have come out by now, which takes 15 engine blocks of 16. Whether the
        // sixteenth has run as well is left open.
        EXPECT_GE(engine.mLog.mBlocks.size(), 15u);
    }
}

// A background load of a generation 7 engine and later is timed from the block
// that sees it start to the block that sees it end; generation 6 is never asked.
TEST(PlugInHandlerLaterGenerations, AsyncLoadingIsTimedIntoTheLogAndThePerformanceView)
{
    using Vorlake::JuceVorlakeLib::Performance::PerformanceManagerImpl;
    LogLines log;
    PerformanceManagerImpl performance(PerformanceManagerImpl::Sampling::Manual);
    FixtureConfig config;
    config.mGeneration = 8;
    config.mInfoVersion = 8;
    FixtureJournal journal;
    FixtureFactory factory("Loader", config, &journal);
    // The Engine helper passes no performance manager, so this test builds the parts itself. The
    // handler is declared last and so destroyed first, while the factory, the journal and the
    // manager still exist.
    WL::PlugInHandler handler("Loader", 25, &factory, &performance);
    ASSERT_TRUE(handler.InitProcessor(false));
    auto* engine = dynamic_cast<kyvtest::FixtureProcessorV8*>(handler.GetProcessor());
    ASSERT_NE(engine, nullptr);

    EXPECT_FALSE(handler.PollAsyncLoading());
    // The test plays the background load by switching this flag. The change to true starts the
    // timing at the next poll, a repeated true only continues it, and the change back to false
    // ends it and reports the duration.
    engine->mLoading = true;
    EXPECT_TRUE(handler.PollAsyncLoading());
    EXPECT_TRUE(handler.PollAsyncLoading());
    // sleep_for waits at least the time given, so 20 ms is a firm lower bound for the measured
    // duration. There is no upper bound, as a busy machine may take longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine->mLoading = false;
    EXPECT_FALSE(handler.PollAsyncLoading());
    const std::string line = log.Find("Loader: async load duration: ");
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find(" ms."), std::string::npos) << line;
    std::string unit;
    float duration = -1.0f;
    // The data point has the same name as the log line up to its colon, so the two have to be
    // changed together.
    ASSERT_TRUE(performance.GetNamedDataPoint("Loader: async load duration", unit, duration));
    EXPECT_EQ(unit, "ms");
    EXPECT_GE(duration, 20.0f);
    EXPECT_EQ(log.Count("async load duration"), 1u) << "one line per load";

    FixtureConfig sixth = config;
    sixth.mGeneration = 6;
    sixth.mInfoVersion = 6;
    Engine other(sixth);
    auto early = other.MakeHandler();
    ASSERT_TRUE(early->InitProcessor(false));
    EXPECT_FALSE(early->PollAsyncLoading());
}

// An engine of generation 5 finds the block size of the set-up in its own
// record too (its latency and information are read from there).
TEST(PlugInHandlerSetUp, TheFifthGenerationRecordGetsTheBlockSize)
{
    for (int version : {4, 5})
    {
        FixtureConfig config;
        config.mInfoVersion = version;
        // 24 is not the default of 32, so finding it in the record proves that it came from this
        // configuration.
        config.mBlockSize = 24;
        Engine engine(config);
        auto handler = engine.MakeHandler();
        ASSERT_TRUE(handler->InitProcessor(false));
        // The fixture offers the generation 5 interface for both versions, and that interface
        // holds a record for version 4 and one for version 5. The version decides which of them is
        // filled; the other must keep a block size of 0.
        auto* v5 = dynamic_cast<VP::IProcessor_V5*>(handler->GetProcessor());
        ASSERT_NE(v5, nullptr);
        const float rate = 48000.0f;
        ASSERT_TRUE(handler->SetUpProcessing(&rate));
        const int published = version == 4 ? v5->mInfoV4.mBlockSize : v5->mInfoV5.mBlockSize;
        EXPECT_EQ(published, 24) << version;
        EXPECT_EQ(version == 4 ? v5->mInfoV4.mInfoVersion : v5->mInfoV5.mInfoVersion, version);
        EXPECT_EQ(version == 4 ? v5->mInfoV5.mBlockSize : v5->mInfoV4.mBlockSize, 0) << "only its own record";
    }
}
