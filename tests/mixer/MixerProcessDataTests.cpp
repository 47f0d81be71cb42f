// The slot mixer with a set-up ProcessDataManager: MIDI for current and
// previous engines during smooth transitions, parameters delivered to engines
// that wait, engine inputs, statistics and the other per-block services.
#include "../wrapperlib/processdata_test_support.h"
#include "MixerTestSupport.h"

#include "basictools/PerfLogger.h"

#include <gtest/gtest.h>

namespace
{
using namespace mixertest;
using Packet = Vorlake::Processor::VorlakeMIDIPacket;

// One slot with a current engine that writes 0.1 and a previous engine that writes 1.0, so a
// single output sample tells which of them sounded and at what level. The mixer finds the current
// engine through mSlots, the data manager finds it through mEngineSlots and mAdapter; both paths
// must end at the same object.
class MixerWithData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parameter descriptors live in a singleton that TearDown destroys, so each test
        // registers them anew before the data manager is set up.
        pdtest::RegisterInstrument();
        mSlots = std::make_unique<FakeSlots>(1);
        mSlots->mPrevious[0] = std::make_unique<ConstantEngine>(1.0f);
        mEngineSlots.mHandlers[0] = &mAdapter;
        // The adapter gets a pointer to an engine that mSlots owns, so mSlots has to be built
        // before this step.
        mAdapter.SetHandler(&Current());
        mManager = std::make_unique<WL::ProcessDataManager>();
        mManager->SetUp(&mController, &mEngineSlots);
        mManager->InitSlot(0);
        mMixer = std::make_unique<WL::PlugInsMixer>(*mSlots, mManager.get());
        mMixer->SetSampleRate(48000.0f);
    }
    void TearDown() override
    {
        // The mixer was given a raw pointer to the manager, so it goes first.
        mMixer.reset();
        mManager.reset();
        WL::InstrumentParamDescArray::DestroyInstance();
    }
    ConstantEngine& Current() { return mSlots->Engine(0); }
    ConstantEngine& Previous() { return *mSlots->mPrevious[0]; }

    bool Process(pdtest::HostBlock& ioHost) { return mMixer->Process(ioHost.mData, mTransition); }

    static std::vector<std::pair<int, int>> NotesOf(const std::vector<Packet>& inPackets)
    {
        // {status kind, note}: 0x90 on, 0x80 off
        std::vector<std::pair<int, int>> notes;
        for (const Packet& packet : inPackets)
        {
            // The low four bits hold the MIDI channel and are dropped: 0x93 becomes 0x90.
            const int kind = packet.mStatus & 0xF0;
            // A note-on with velocity 0 means note-off in MIDI, so {0x90, 60, 0} is listed as
            // {0x80, 60}.
            notes.emplace_back(kind == 0x90 && packet.mData2 == 0 ? 0x80 : kind, packet.mData1);
        }
        return notes;
    }

    pdtest::FakeController mController;
    pdtest::FakeEngineSlots mEngineSlots;
    WL::PlugInHandlerAdapter mAdapter;
    std::unique_ptr<FakeSlots> mSlots;
    std::unique_ptr<WL::ProcessDataManager> mManager;
    std::unique_ptr<WL::PlugInsMixer> mMixer;
    WL::PresetTransitionState mTransition;
};

using Notes = std::vector<std::pair<int, int>>;

TEST_F(MixerWithData, CurrentEngineGetsTheHostsNotes)
{
    pdtest::HostBlock host(64);
    host.AddNote(true, 60, 0.8f, 3);
    host.AddNote(false, 60, 0.0f, 40);
    ASSERT_TRUE(Process(host));
    EXPECT_EQ(NotesOf(Current().mLastMidi), (Notes{{0x90, 60}, {0x80, 60}}));
    // The offset inside the block survives the way from the host event to the engine.
    EXPECT_EQ(Current().mLastMidi[0].mSampleOffset, 3);
    // A previous engine is present, but without a transition it must not run.
    EXPECT_EQ(Previous().mBlocks.load(), 0);
}

TEST_F(MixerWithData, SwitchAtFirstNoteDefersTheNoteAndFadesThePreviousEngine)
{
    // Kind 1 switches at the first note. Slot state 1 lets only the previous engine sound, state 2
    // lets both sound. The switch is requested up front here, so this block already starts the
    // fade.
    mTransition.mTransitionKind = 1;
    mTransition.mSlotState = {1, 0, 0};
    mTransition.mFirstSlope = 0.001f;
    mTransition.mSwitchRequest = 1;

    // Only the previous engine sounds; the first note is kept for the new one.
    pdtest::HostBlock first(64);
    first.AddNote(true, 62, 0.8f);
    ASSERT_TRUE(Process(first));
    // The waiting engine is not rendered at all, so its note has to be kept until the block in
    // which it first runs.
    EXPECT_EQ(Current().mBlocks.load(), 0);
    EXPECT_EQ(Previous().mBlocks.load(), 1);
    EXPECT_TRUE(Previous().mMidi.empty()) << "the note belongs to the new engine";
    EXPECT_EQ(mTransition.mFadeMode[0], 1);
    EXPECT_FLOAT_EQ(mTransition.mFadeLevel[0], 1.0f);
    // The request is used up by the block that starts the fade; left at 1, it would ask for the
    // switch again.
    EXPECT_EQ(mTransition.mSwitchRequest, 0);
    // The slope is the loss of gain per sample: from level 1.0, sample 10 is at 1.0 - 0.01 = 0.99.
    // The fade thus takes effect in the very block that started it.
    EXPECT_NEAR(first.mOut[0][10], 1.0f - 0.001f * 10.0f, 1e-6f) << "the previous engine fades in the host output";

    // The controller lets both sound: the new engine plays the kept note, the
    // previous one is heard from its own buffer, still fading.
    mTransition.mSlotState = {2, 0, 0};
    // The test sets the level in place of the controller. A value other than 1.0 shows that the
    // mixer starts each block's ramp from the level in the transition state.
    mTransition.mFadeLevel[0] = 0.5f;
    pdtest::HostBlock second(64);
    ASSERT_TRUE(Process(second));
    // The second block carries no events of its own, so note 62 can only be the one kept from the
    // first block.
    EXPECT_EQ(NotesOf(Current().mLastMidi), (Notes{{0x90, 62}}));
    EXPECT_TRUE(Previous().mMidi.empty());
    // The current engine adds its 0.1 unfaded; the previous one is at 0.5 - 0.01 = 0.49 at sample
    // 10, which makes 0.59.
    EXPECT_NEAR(second.mOut[0][10], 0.1f + 0.5f - 0.001f * 10.0f, 1e-6f);
    EXPECT_NEAR(second.mOut[1][10], 0.1f + 0.5f - 0.001f * 10.0f, 1e-6f);
}

TEST_F(MixerWithData, PlayBothPromotesOnTheFirstNote)
{
    // Kind 2 plays both engines. Here the first note moves the slot from state 1 to state 2
    // without a switch request.
    mTransition.mTransitionKind = 2;
    mTransition.mSlotState = {1, 0, 0};
    pdtest::HostBlock first(32);
    first.AddNote(true, 64, 0.8f);
    ASSERT_TRUE(Process(first));
    EXPECT_TRUE(Previous().mMidi.empty());
    EXPECT_EQ(mTransition.mSlotState[0], 2) << "both engines sound from the next block on";
    // The promotion is applied and cleared within the same block, so the flag does not reach the
    // next one.
    EXPECT_EQ(mTransition.mPromote, 0);

    pdtest::HostBlock second(32);
    ASSERT_TRUE(Process(second));
    // The slot changed state only at the end of the first block, so the note that caused it is
    // delivered one block later.
    EXPECT_EQ(NotesOf(Current().mLastMidi), (Notes{{0x90, 64}}));
}

TEST_F(MixerWithData, PlayBothGivesThePreviousEngineOnlyNoteOffsAndFadesWhenItsNotesEnd)
{
    mTransition.mTransitionKind = 2;
    mTransition.mSlotState = {2, 0, 0};
    // Two 64-bit words cover the 128 notes: note 60 is bit 60 of the first word, note 64 is bit 0
    // of the second. mHeldNoteCount has to match the number of bits set.
    mTransition.mHeldNoteMask = {std::uint64_t{1} << 60, std::uint64_t{1} << (64 - 64)};
    mTransition.mHeldNoteCount = 2;

    pdtest::HostBlock first(32);
    first.AddNote(false, 60, 0.0f);
    first.AddNote(true, 67, 0.8f);
    first.AddNote(false, 70, 0.0f); // never held by the previous engine
    ASSERT_TRUE(Process(first));
    EXPECT_EQ(NotesOf(Current().mLastMidi), (Notes{{0x80, 60}, {0x90, 67}, {0x80, 70}}));
    // The note-off for 70 is passed on although the note was not held, but it must not lower the
    // count: 2 becomes 1 through note 60 alone.
    EXPECT_EQ(NotesOf(Previous().mLastMidi), (Notes{{0x80, 60}, {0x80, 70}}));
    EXPECT_EQ(mTransition.mHeldNoteCount, 1);
    EXPECT_EQ(mTransition.mHeldNoteMask[0], 0u);
    // Note 64 is still held, so the previous engine goes on at full level.
    EXPECT_EQ(mTransition.mFadeMode[0], 0);

    // A note-on with velocity 0 ends a note too.
    mTransition.mSwitchRequest = 1;
    pdtest::HostBlock second(32);
    // This releases the last held note; the count reaches 0 and the fade begins in the same block.
    second.AddNote(true, 64, 0.0f);
    ASSERT_TRUE(Process(second));
    EXPECT_EQ(mTransition.mHeldNoteCount, 0);
    EXPECT_EQ(mTransition.mFadeMode[0], 2) << "the previous engine fades with the second slope";
    EXPECT_FLOAT_EQ(mTransition.mFadeLevel[0], 1.0f);
    EXPECT_EQ(mTransition.mSwitchRequest, 0);
}

TEST_F(MixerWithData, WaitingEngineGetsHostParametersAndData)
{
    Current().AddParameter(pdtest::EngineIdOf(pdtest::kVolume), "Volume");
    Current().AddParameter(pdtest::EngineIdOf(pdtest::kWave), "Wave");
    // SendParameterChange of the engine double returns true for a trigger id, which is how a
    // parameter change can ask for the switch.
    Current().AddTransitionTrigger(pdtest::EngineIdOf(pdtest::kVolume));
    mTransition.mTransitionKind = 1;
    mTransition.mSlotState = {1, 0, 0};
    const std::uint8_t wave[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The data is queued on the manager here and reaches the engine inside the next Process call.
    ASSERT_TRUE(mManager->PushParamDataToProcessorFromUIThread(pdtest::kWave, wave, sizeof wave));

    pdtest::HostBlock host(32);
    host.AddChange(pdtest::kVolume, 0, 0.25);
    ASSERT_TRUE(Process(host));
    EXPECT_EQ(Current().mBlocks.load(), 0) << "the new engine waits";
    ASSERT_EQ(Current().mSent.size(), 1u);
    EXPECT_EQ(Current().mSent[0].mId, static_cast<std::int32_t>(pdtest::EngineIdOf(pdtest::kVolume)));
    ASSERT_EQ(Current().mData.size(), 1u);
    EXPECT_EQ(Current().mData[0].first, pdtest::EngineIdOf(pdtest::kWave));
    EXPECT_EQ(Current().mData[0].second, std::vector<std::uint8_t>(wave, wave + 8));
    // The trigger asked for the switch, which started the previous engine's fade.
    EXPECT_EQ(mTransition.mSwitchRequest, 0);
    EXPECT_EQ(mTransition.mFadeMode[0], 1);
    // The slot lock is taken to deliver parameters even though the engine does not render, and it
    // has to be free again afterwards.
    EXPECT_EQ(mSlots->mLocks[0].load(), 0u);
    // The data block goes back to the user interface thread for release.
    mManager->timerCallback();
}

TEST_F(MixerWithData, BlocksWithoutSamplesStillDeliverParameters)
{
    Current().AddParameter(pdtest::EngineIdOf(pdtest::kVolume), "Volume");
    Current().AddTransitionTrigger(pdtest::EngineIdOf(pdtest::kVolume));
    // No samples and no output buses: nothing can be rendered, yet the parameter change in the
    // block must not be lost.
    pdtest::HostBlock host(0);
    host.mData.numOutputs = 0;
    host.mData.outputs = nullptr;
    host.AddChange(pdtest::kVolume, 0, 0.75);
    ASSERT_TRUE(Process(host));
    EXPECT_EQ(Current().mBlocks.load(), 0);
    ASSERT_EQ(Current().mSent.size(), 1u);
    EXPECT_EQ(Current().mSent[0].mId, static_cast<std::int32_t>(pdtest::EngineIdOf(pdtest::kVolume)));
    // The trigger raised the request, and it stays at 1 because no slot is in a transition that
    // could use it up.
    EXPECT_EQ(mTransition.mSwitchRequest, 1);
    EXPECT_EQ(mSlots->mLocks[0].load(), 0u);

    // A paused slot is left alone.
    mSlots->mLocks[0] = 2;
    // The same host data is offered again, so an unchanged count of sent parameters shows that the
    // lock word 2 kept the mixer away from the engine.
    EXPECT_EQ(mMixer->PushParametersWithoutAudio(host.mData, mTransition), 0);
    EXPECT_EQ(Current().mSent.size(), 1u);
}

TEST_F(MixerWithData, WaitingEngineThatLoadsIsNotReadyWhenTheControllerWaitsForIt)
{
    // The background-load question is put to engines of generation 7, so the info version has to
    // match the engine that SetLoading creates.
    Current().Info().mInfoVersion = 7;
    Current().SetLoading(true);
    mTransition.mTransitionKind = 2;
    mTransition.mSlotState = {1, 0, 0};
    for (std::uint8_t wait : {0, 1})
    {
        mTransition.mWaitForAsyncLoad = wait;
        pdtest::HostBlock host(32);
        ASSERT_TRUE(Process(host));
        EXPECT_EQ(mTransition.mAsyncLoading[0], 1);
        // A loading engine still counts as ready unless the controller waits for it: wait 0 gives
        // ready 1, wait 1 gives ready 0. The loading flag is 1 in both cases.
        EXPECT_EQ(mTransition.mReady[0], wait != 0 ? 0 : 1);
    }
    // The idle engine's background load moved on one step per block.
    EXPECT_EQ(Current().mLoadingEngine->mLoadSteps, 2);
    // Held by the user interface: neither ready nor loading, and not stepped.
    mSlots->mLocks[0] = 2;
    pdtest::HostBlock held(32);
    ASSERT_TRUE(Process(held));
    EXPECT_EQ(mTransition.mReady[0], 0);
    EXPECT_EQ(mTransition.mAsyncLoading[0], 0);
    // Still the 2 steps of the two loop passes: an engine whose lock is held elsewhere must not be
    // touched, not even to advance its load.
    EXPECT_EQ(Current().mLoadingEngine->mLoadSteps, 2);

    // A finished load is not stepped any more.
    mSlots->mLocks[0] = 0;
    Current().SetLoading(false);
    pdtest::HostBlock done(32);
    ASSERT_TRUE(Process(done));
    EXPECT_EQ(mTransition.mAsyncLoading[0], 0);
    EXPECT_EQ(Current().mLoadingEngine->mLoadSteps, 2);
}

TEST_F(MixerWithData, EnginesGetInputsAuxInputsAndSlotMidiOutputsTheyAskFor)
{
    struct InputCase
    {
        const char* mName;
        int mVersion;
        int mInputs;
        int mAux;
        int mSlotMidiOutputs;
        int mExpectedInputs;
        int mExpectedAux;
        std::uint32_t mExpectedSlotMidiOutputs;
    };
    // The cases share one engine and run in this order on purpose, since the last one relies on
    // the count that the second left behind.
    const InputCase cases[] = {
        {"main inputs", 5, 2, 0, 0, 2, 0, 0},
        {"aux only: the host's first bus is the aux input", 5, 0, 2, 2, 0, 2, 2},
        // Older engines get the host's inputs but no aux inputs; they know no
        // slot MIDI outputs, whose count stays as the newer engine before left it.
        {"version 3", 3, 0, 2, 0, 2, 0, 2},
    };
    for (const InputCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Current().Info().mInfoVersion = c.mVersion;
        Current().Info().mInputChannelCount = c.mInputs;
        Current().Info().mAuxInputCount = c.mAux;
        Current().Info().mSlotMidiOutputCount = c.mSlotMidiOutputs;
        // One input bus with two channels.
        pdtest::HostBlock host(32, 2);
        ASSERT_TRUE(Process(host));
        EXPECT_EQ(Current().mInputCount, c.mExpectedInputs);
        EXPECT_EQ(Current().mAuxCount, c.mExpectedAux);
        EXPECT_EQ(Current().mSlotMidiOutputCount, c.mExpectedSlotMidiOutputs);
        if (c.mExpectedInputs > 0)
        {
            // The addresses are compared, not the samples: the engine reads the host's own input
            // buffers, without a copy in between.
            EXPECT_EQ(Current().mInputs[0], host.mIn[0].data());
        }
        if (c.mExpectedAux > 0)
        {
            // The second aux input is the second channel of that same host bus.
            EXPECT_EQ(Current().mAuxInputs[1], host.mIn[1].data());
        }
    }
}

// A statistics queue that keeps its records. mFull makes push fail without storing anything, as a
// queue without room would; mEnabled lets a test switch the recording off.
class CollectingSink : public WL::StatisticsSink
{
public:
    bool enabled() const override { return mEnabled; }
    bool push(const Record& inRecord) override
    {
        if (mFull)
            return false;
        mRecords.push_back(inRecord);
        return true;
    }
    bool mEnabled = true;
    bool mFull = false;
    std::vector<Record> mRecords;
};

TEST_F(MixerWithData, StatisticsRecordPerBlockAndOneWarningWhenTheQueueIsFull)
{
    CollectingSink sink;
    mMixer->SetStatisticsSink(&sink);
    pdtest::HostBlock host(64, 2);
    ASSERT_TRUE(Process(host));
    ASSERT_EQ(sink.mRecords.size(), 1u);
    const auto& record = sink.mRecords[0];
    EXPECT_EQ(record.mSampleCount, 64);
    // Buses are counted, not channels: two channels in one bus give 1.
    EXPECT_EQ(record.mInputBusCount, 1);
    EXPECT_FLOAT_EQ(record.mSampleRate, 48000.0f);
    EXPECT_GT(record.mElapsedMilliseconds, 0.0f);
    EXPECT_GT(record.mMicrosecondsPerSample[0], 0.0f) << "slot 0 ran";
    EXPECT_EQ(record.mMicrosecondsPerSample[3], 0.0f) << "no previous engine ran";

    sink.mEnabled = false;
    ASSERT_TRUE(Process(host));
    // A disabled sink gets no record, so the one from the first block remains the only one.
    EXPECT_EQ(sink.mRecords.size(), 1u);

    sink.mEnabled = true;
    sink.mFull = true;
    const std::vector<std::string> lines = ProcessLogLines([&] {
        // Three blocks in a row fail to push. Each must still succeed as audio, and together they
        // may log the warning at most once.
        for (int block = 0; block < 3; ++block)
            EXPECT_TRUE(Process(host));
    });
    // Once per process: an earlier test of this process may have given it already.
    EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& inLine) {
                                return inLine.find("PlugInsMixer: Statistics queue is full.") != std::string::npos;
                            }),
              1);
}

TEST_F(MixerWithData, MidiControllersAreMarkedUnreceivedWhenTheTransportStarts)
{
    using Steinberg::Vst::ProcessContext;
    auto controllers = std::make_unique<WL::MidiControllerInputState>();
    mMixer->SetMidiControllerInputState(controllers.get());
    ProcessContext context{};
    context.sampleRate = 48000.0;
    auto run = [&](bool inPlaying, std::int32_t inMode) {
        context.state = inPlaying ? ProcessContext::kPlaying : 0;
        // The block is new for each call, while the context is shared and has to outlive the call
        // since the block only points to it.
        pdtest::HostBlock host(32);
        host.mData.processContext = &context;
        host.mData.processMode = inMode;
        ASSERT_TRUE(Process(host));
    };
    const auto dirty = [&] {
        // One entry in each of two tables, far apart, so that a reset which covers only part of
        // the state is noticed.
        controllers->mTables[0][5] = {0.5f, 0.25f, 3};
        controllers->mTables[1][2079] = {0.1f, 0.2f, 1};
    };
    const auto isReset = [&] {
        // A value of -1 marks a controller as not received, which a normal value of 0 could not
        // express.
        return controllers->mTables[0][5].mValue == -1.0f && controllers->mTables[0][5].mCount == 0 &&
               controllers->mTables[1][2079].mPrevious == -1.0f;
    };
    dirty();
    run(false, Steinberg::Vst::kRealtime);
    EXPECT_FALSE(isReset()) << "stopped: nothing happens";
    run(true, Steinberg::Vst::kRealtime);
    EXPECT_TRUE(isReset());
    // The flag remembers that this start was handled; it keeps the next playing block from wiping
    // values that arrived since.
    EXPECT_EQ(controllers->mResetDone, 1);
    dirty();
    run(true, Steinberg::Vst::kRealtime);
    EXPECT_FALSE(isReset()) << "once per start of the transport";
    run(false, Steinberg::Vst::kRealtime);
    // Stopping clears the flag, which arms the reset for the next start.
    EXPECT_EQ(controllers->mResetDone, 0);
    run(false, Steinberg::Vst::kOffline);
    EXPECT_TRUE(isReset()) << "an offline render starts like the transport";
}

TEST_F(MixerWithData, SampleRateResetsEveryHandler)
{
    // SetUp has already set a sample rate and so may have reset both engines; only the difference
    // from here on counts.
    const int before = Current().mResets;
    const int previousBefore = Previous().mResets;
    mMixer->SetSampleRate(96000.0f);
    EXPECT_EQ(Current().mResets, before + 1);
    EXPECT_EQ(Previous().mResets, previousBefore + 1);
    ASSERT_NE(mMixer->GetPerfMeasure(), nullptr);
    EXPECT_EQ(mMixer->GetPerfMeasure()->GetColumnCount(), 13u);
    EXPECT_EQ(mMixer->GetPerfMeasure()->GetColumn(7).mName, "audio wait");
}

} // namespace
