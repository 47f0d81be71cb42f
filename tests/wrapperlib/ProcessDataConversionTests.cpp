// Host block to engine record and back: audio buses, parameter changes with
// MIDI controller helpers and macro mappings, MIDI with engine transitions,
// engine outputs, feedback, MIDI to the host and the keyboard echo.
#include "processdata_test_support.h"

#include "VorlakeProcessor/PlugInHandler.h"

#include <cmath>
#include <set>

using namespace pdtest;

namespace
{

// Hands out a reference into the singleton description array, so a flag or count that a test sets
// through it is what the manager sees on its next lookup. Tests below use this to change a
// parameter's links, mapping flags or slot limits without building another instrument.
InstrumentParamDesc& Instrument()
{
    return InstrumentParamDescArray::GetInstance()->Get(kInstrument);
}

// Engine ids are a separate numbering from the plug-in's parameter indices. The cast matches the
// signed id in the change records, so expectations compare like with like.
std::int32_t Engine(std::uint32_t inVstIndex)
{
    return static_cast<std::int32_t>(EngineIdOf(inVstIndex));
}

} // namespace

// -- Audio ------------------------------------------------------------------------------

TEST_F(ProcessDataFixture, WideInputBusIsClampedToTwoChannels)
{
    HostBlock host(64, 3);
    paramstest::LogLines log;
    CLog::GetInstance()->SetCategoryLevel("process", kLogDebug);
    for (int block = 0; block < 2; ++block)
    {
        // SetUpAudio reads this field as the engine's wish and writes back the usable count, so it
        // has to be restored before each block. Otherwise the second pass would start from the
        // first one's result.
        mRecord.mInputChannelCount = 2; // what the engine declares
        mManager->SetUpAudio(host.mData, mRecord, &mHandler);
        EXPECT_EQ(mRecord.mInputChannelCount, 2);
        EXPECT_EQ(mRecord.mInputs[0], host.mIn[0].data());
        EXPECT_EQ(mRecord.mInputs[1], host.mIn[1].data());
    }
    EXPECT_EQ(log.Count("nb of channels not supported: 3"), 2u); // once per block
    EXPECT_EQ(mRecord.mSampleCount, 64);
    EXPECT_EQ(mRecord.mOutputChannelCount, 2);
    EXPECT_EQ(mRecord.mOutputs[1], host.mOut[1].data());
}

// SetUpAudio settles the channel counts from three things: the handler's kind, what the engine
// declared in the record, and the width of host bus 0. The auxiliary input gets the bus when the
// engine declares no main input.
TEST_F(ProcessDataFixture, InputBusesByEngineKindAndAuxiliaryMode)
{
    // The mEngine fields go into the record before the call; mInputs and mAux are the counts
    // expected in the same record fields afterwards.
    struct Case
    {
        const char* mName;
        int mKind;
        int mEngineInputs;
        int mEngineAux;
        int mHostChannels;
        int mInputs;
        int mAux;
    };
    // The result is the smaller of what the host offers and what the engine declares. A mono bus
    // against two declared inputs gives 1, and a four-channel bus against two declared auxiliary
    // inputs gives 2. Kind 0 gives 0 although both sides have two channels.
    const Case cases[] = {
        {"stereo input", 5, 2, 0, 2, 2, 0},
        {"mono input", 5, 2, 0, 1, 1, 0},
        {"engine kind 0 takes no input", 0, 2, 0, 2, 0, 0},
        {"auxiliary only: bus 0 feeds the auxiliary input", 5, 0, 2, 2, 0, 2},
        {"auxiliary only, wide bus", 5, 0, 2, 4, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        HostBlock host(32, c.mHostChannels);
        mHandler.mKind = c.mKind;
        mRecord.mInputChannelCount = c.mEngineInputs;
        mRecord.mAuxInputCount = c.mEngineAux;
        // The record is shared by the cases. Clearing both pointers keeps the auxiliary pointer
        // check below from passing on a pointer that an earlier case left behind.
        mRecord.mInputs = nullptr;
        mRecord.mAuxInputs = nullptr;
        mManager->SetUpAudio(host.mData, mRecord, &mHandler);
        EXPECT_EQ(mRecord.mInputChannelCount, c.mInputs);
        EXPECT_EQ(mRecord.mAuxInputCount, c.mAux);
        if (c.mAux > 0)
        {
            EXPECT_EQ(mRecord.mAuxInputs[0], host.mIn[0].data());
        }
    }
}

TEST_F(ProcessDataFixture, WithoutAnOutputBusTheEngineNeverGetsMoreChannelsThanPointers)
{
    // A host block with input buses and no output bus: the record keeps the
    // pointers it was given, so its counts may not go beyond them.
    struct Case
    {
        const char* mName;
        int mHostChannels;
        int mEngineInputs;
        int mEngineAux;
        bool mAuxPointers;
        int mInputs;
        int mAux;
    };
    // With three host channels and two declared inputs the count stops at 2, the length of the
    // pointer array. In the third case the host has channels and the engine wants two, but the
    // record has no auxiliary pointers, so the count must fall to 0 or the engine would index
    // through null.
    const Case cases[] = {
        {"wide main input", 3, 2, 0, true, 2, 0},
        {"stereo main input", 2, 2, 0, true, 2, 0},
        {"auxiliary only, no auxiliary pointers", 2, 0, 2, false, 0, 0},
        {"auxiliary only, wide bus", 4, 0, 2, true, 0, 2},
    };
    // Two entries each, which is the limit the expected counts must respect. The feedback buffers
    // merely supply valid addresses here; the test compares the arrays' own addresses and never
    // reads samples.
    std::array<const float*, 2> inputs{mHandler.mFeedback[0].data(), mHandler.mFeedback[1].data()};
    std::array<const float*, 2> aux{mHandler.mFeedback[0].data(), mHandler.mFeedback[1].data()};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        HostBlock host(32, c.mHostChannels);
        // The bus count and the bus pointer are cleared together, so the host block is consistent
        // in saying that it has no output bus.
        host.mData.numOutputs = 0;
        host.mData.outputs = nullptr;
        mHandler.mKind = 5;
        mRecord.mInputChannelCount = c.mEngineInputs;
        mRecord.mAuxInputCount = c.mEngineAux;
        mRecord.mInputs = inputs.data();
        mRecord.mAuxInputs = c.mAuxPointers ? aux.data() : nullptr;
        paramstest::LogLines log;
        CLog::GetInstance()->SetCategoryLevel("process", kLogDebug);
        mManager->SetUpAudio(host.mData, mRecord, &mHandler);
        EXPECT_EQ(log.Count("no output bus ..."), 1u);
        EXPECT_EQ(mRecord.mInputChannelCount, c.mInputs);
        EXPECT_EQ(mRecord.mAuxInputCount, c.mAux);
        EXPECT_EQ(mRecord.mInputs, inputs.data()); // the record keeps its pointers
    }
}

TEST_F(ProcessDataFixture, FeedbackBuffersComeFromTheHandlerAndReachTheRings)
{
    // The handler announces one stream, and SetSlotBufferCount below gives slot 0 one ring to
    // match. The two counts must agree for tear-down to copy samples, as the last part of this
    // test shows.
    mHandler.mFeedbackCount = 1;
    mHandler.mFeedback[0].fill(0.25f);
    mManager->SetSlotBufferCount(0, 1, 1000.0f); // ring of 201 floats
    HostBlock host(150);
    for (int block = 0; block < 2; ++block)
    {
        mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
        EXPECT_EQ(mRecord.mDataOutputCount, 1);
        EXPECT_EQ(mRecord.mDataOutputs, mHandler.GetFeedbackBuffers());
        mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
    }
    // Larger than the ring, so the read returns all that is stored. The 201-float ring yields at
    // most 200 samples: the first block writes 150, the second offers 150 but finds room for 50,
    // and 150 + 50 = 200.
    std::vector<float> out(400);
    // The second block only filled the free room: unread samples are kept.
    EXPECT_EQ(mManager->GetFeedbackStream(0, 0)->Read(out.data(), out.size()), 200u);
    EXPECT_EQ(out[199], 0.25f);

    // More engine streams than the slot holds: logged, nothing written.
    mHandler.mFeedbackCount = 2;
    paramstest::LogLines log;
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
    mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
    EXPECT_EQ(log.Count("Too many feedback streams in the engine"), 1u);
    // The read above emptied the ring, so 0 proves that the refused block wrote nothing at all,
    // not even the one stream that would have had a ring.
    EXPECT_EQ(mManager->GetFeedbackStream(0, 0)->Read(out.data(), out.size()), 0u);
}

// -- Parameter changes -----------------------------------------------------------------------

TEST_F(ProcessDataFixture, HostChangesBecomeEngineChangesWithTheirOffsets)
{
    HostBlock host;
    host.AddChange(kVolume, 0, 0.1);
    host.AddChange(kVolume, 17, 0.9);
    host.AddChange(kCutoff, 5, 0.4);
    ASSERT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true));
    // Three host points give four engine changes: two for the volume, then the cutoff's own entry
    // at index 2 and its twin at index 3. The twin carries the offset of the point it came from.
    ASSERT_EQ(mRecord.mParameterChangeCount, 4u);
    EXPECT_EQ(mRecord.mParameterChanges[1].mId, Engine(kVolume));
    EXPECT_EQ(mRecord.mParameterChanges[1].mSampleOffset, 17);
    EXPECT_FLOAT_EQ(mRecord.mParameterChanges[1].mValue, 0.9f);
    EXPECT_EQ(mRecord.mParameterChanges[3].mId, 111); // twin engine parameter
    EXPECT_EQ(mRecord.mParameterChanges[3].mSampleOffset, 5);
    // Both volume points pass through the mirror in order, so it ends on the later one, 0.9, and
    // not on the 0.1 at offset 0.
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kVolume), 0.9f);
}

TEST_F(ProcessDataFixture, AllNotesOffTriggersForOneBlock)
{
    HostBlock host;
    host.AddChange(kAllNotesOff, 12, 1.0);
    ASSERT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true));
    // One host point becomes a pair, 1 and then 0, at the same offset. The order matters: the
    // engine must see the rise before the fall, and the fall keeps the trigger from staying on
    // into later blocks.
    ASSERT_EQ(mRecord.mParameterChangeCount, 2u);
    EXPECT_EQ(mRecord.mParameterChanges[0].mId, Engine(kAllNotesOff));
    EXPECT_EQ(mRecord.mParameterChanges[0].mValue, 1.0f);
    EXPECT_EQ(mRecord.mParameterChanges[1].mValue, 0.0f);
    EXPECT_EQ(mRecord.mParameterChanges[0].mSampleOffset, 12);
    EXPECT_EQ(mRecord.mParameterChanges[1].mSampleOffset, 12);
}

// The return value tells a change that failed from one that is deliberately passed over: an
// unknown id or an unbound parameter gives false, another processor's parameter gives true. In
// each case the engine's list stays empty.
TEST_F(ProcessDataFixture, ChangesThatCannotBeForwardedAreReported)
{
    struct Case
    {
        const char* mName;
        std::uint32_t mId;
        bool mResult;
        // Null means that no log line is checked for the case.
        const char* mLine;
    };
    const Case cases[] = {
        {"unknown id", kVstCount + 3, false, "error paramid unknown"},
        // Located as every located line: the function's name leads the text.
        {"unbound", kUnbound, false,
         "[ProcessHostQueue] can't forward parameter Unbound as it was not connected to a processor param"},
        {"another processor's parameter is skipped", kOtherProcessor, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        HostBlock host;
        host.AddChange(c.mId, 0, 0.5);
        paramstest::LogLines log;
        EXPECT_EQ(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true), c.mResult);
        EXPECT_EQ(mRecord.mParameterChangeCount, 0u);
        if (c.mLine != nullptr)
        {
            EXPECT_EQ(log.Count(c.mLine), 1u) << log.All();
        }
    }
}

TEST_F(ProcessDataFixture, ControllerSideParametersUseTheirInverseOrEcho)
{
    HostBlock host;
    host.AddChange(Internal(kInverse), 3, 0.3);
    host.AddChange(Internal(kEchoed), 4, 0.6);
    ASSERT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true));
    // Two host changes, one engine change: the inverse parameter is turned into its master's
    // value, 1 - 0.3 = 0.7 on the volume, while the echoed one has no engine side and goes to the
    // slot's output queue instead.
    ASSERT_EQ(mRecord.mParameterChangeCount, 1u);
    EXPECT_EQ(mRecord.mParameterChanges[0].mId, Engine(kVolume));
    EXPECT_FLOAT_EQ(mRecord.mParameterChanges[0].mValue, 0.7f);
    ParamOutputPacket echoed;
    ASSERT_TRUE(mManager->GetSlotQueues(0).mParamOutputQueue.Pop(echoed));
    EXPECT_EQ(static_cast<std::uint32_t>(echoed.mParamId), Internal(kEchoed));
    EXPECT_FLOAT_EQ(echoed.mValue, 0.6f);
}

TEST_F(ProcessDataFixture, HandingAValueToAnInverseCountsAsSent)
{
    // The inverse is unbound: its own packet fails, the hand-off still succeeded.
    Instrument().GetDescriptor(Internal(kInverse)).mReversedLinkMasterId = static_cast<std::int32_t>(kUnbound);
    // Called directly, without a host block, to look at the return value alone. True here means
    // that the value was handed to the linked parameter; it doesn't promise an entry in the
    // record, as the zero count below shows.
    EXPECT_TRUE(
        mManager->SendParameterToEngine(mRecord, static_cast<std::int32_t>(Internal(kInverse)), 0.3f, 0, 0, &mHandler));
    EXPECT_EQ(mRecord.mParameterChangeCount, 0u);
    // A controller-side parameter with neither inverse nor echo is not sent;
    // listening to the engine's values is no echo.
    Instrument().GetDescriptor(Internal(kMidiChannel)).mEngineListener = true;
    EXPECT_FALSE(mManager->SendParameterToEngine(mRecord, static_cast<std::int32_t>(Internal(kMidiChannel)), 0.3f, 0, 0,
                                                 &mHandler));
}

TEST_F(ProcessDataFixture, AnotherSlotsParameterIsForwardedToItsThread)
{
    // The instrument is named before InitSlot runs, so slot 1 is set up with it. Without this step
    // slot 1 would have no instrument whose parameters could be addressed.
    mController.mInstruments[1] = kInstrument;
    mManager->InitSlot(1);
    FakeHandler slot1Handler;
    HostBlock host;
    // A parameter id carries its slot: slot number times kSlotStride plus the index within the
    // instrument. This one addresses the volume of slot 1 from a block that belongs to slot 0.
    host.AddChange(kSlotStride + kVolume, 9, 0.8);
    ASSERT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true));
    EXPECT_EQ(mRecord.mParameterChangeCount, 0u);

    ProcessDataWithBuffers slot1Record;
    HostBlock empty;
    // Slot 1's own set-up collects what slot 0 queued. Its host block is empty, so the single
    // change can't come from the host, and offset 9 and value 0.8 show that the queue carries the
    // whole point.
    ASSERT_TRUE(mManager->SetUpVorlakeProcessData(empty.mData, slot1Record, 1, &slot1Handler, true));
    ASSERT_EQ(slot1Record.mParameterChangeCount, 1u);
    EXPECT_EQ(slot1Record.mParameterChanges[0].mId, Engine(kVolume));
    EXPECT_EQ(slot1Record.mParameterChanges[0].mSampleOffset, 9);
    EXPECT_FLOAT_EQ(slot1Record.mParameterChanges[0].mValue, 0.8f);
}

// A main-slot-only parameter reaches slot 0's engine and never a part's.
TEST_F(ProcessDataFixture, AMainSlotOnlyParameterStaysOutOfAPartsBlock)
{
    mController.mInstruments[1] = kInstrument;
    mManager->InitSlot(1);
    Instrument().GetDescriptor(kVolume).mSlot0Only = true;
    FakeHandler slot1Handler;
    // Runs one host change through the slot it addresses, with a fresh record per call so that
    // earlier entries can't be counted. Set-up must return true even when the change is left out:
    // skipping it is no error.
    auto run = [&](std::uint32_t inSlot, std::uint32_t inId) {
        HostBlock host;
        host.AddChange(inSlot * kSlotStride + inId, 0, 0.3);
        ProcessDataWithBuffers record;
        EXPECT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, record, inSlot,
                                                      inSlot == 0 ? &mHandler : &slot1Handler, true));
        return Changes(record);
    };
    // Read before the runs, so the check doesn't depend on the parameter's default. A mirror that
    // took the 0.3 would show a value that the part's engine never received.
    const float partBefore = mManager->GetValueMirror().Get(kSlotStride + kVolume);
    EXPECT_EQ(run(0, kVolume).size(), 1u);
    EXPECT_TRUE(run(1, kVolume).empty());
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kSlotStride + kVolume), partBefore) << "mirror left alone";
    // With the flag cleared the same change on the same slot gets through, which shows that the
    // flag alone kept it out.
    Instrument().GetDescriptor(kVolume).mSlot0Only = false;
    EXPECT_EQ(run(1, kVolume).size(), 1u);
}

TEST_F(ProcessDataFixture, MidiControllerHelpersFollowTheirAssignments)
{
    // Controller 7 on channel 2 drives the volume between 0.2 and 0.6.
    const std::uint32_t helper = kFirstHelper + 2 * kMidiHelperControllers + 7;
    // Feeds one controller value through a whole set-up and returns the resulting changes. The
    // offline flag is written on each call, so an offline run doesn't leak into the next. The
    // volume's mirror value does carry over from run to run, and the relative and pick-up checks
    // below build on it.
    auto run = [&](double inValue, bool inOffline = false) {
        HostBlock host;
        host.AddChange(helper, 0, inValue);
        mRecord.mOffline = inOffline ? 1 : 0;
        mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
        return Changes(mRecord);
    };
    // The range is kept in 7-bit steps: 0.2 and 0.6 are 25 and 76.
    const float min = 25.0f / 127.0f;
    const float max = 76.0f / 127.0f;
    // The width is 51/127, so a controller at 0.5 lands at 25/127 + 25.5/127, about 0.398.
    // Expectations built from the plain 0.2 and 0.6 would miss by more than the float comparison
    // allows.
    const float range = max - min;
    const auto volume = static_cast<std::int32_t>(kVolume);
    SetMidiAssignment(mController.mMidiConfig, 7, 2, volume, 0.2f, 0.6f);
    auto changes = run(0.5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, Engine(kVolume));
    EXPECT_FLOAT_EQ(changes[0].second, min + 0.5f * range);

    // Relative: 64/127 keeps the value, 127/127 raises it by 63/127 of the range.
    SetMidiAssignment(mController.mMidiConfig, 7, 2, volume, 0.2f, 0.6f, 0, true);
    // The relative mode starts from the value that the absolute run above left, so the order of
    // these runs is part of the test.
    const float kept = min + 0.5f * range;
    EXPECT_FLOAT_EQ(run(64.0 / 127.0)[0].second, kept);
    // From 0.3976 the step adds 63/127 of 51/127, about 0.1992, which gives 0.5968. That is just
    // under the maximum of 0.5984, so this run shows the full step and the next, identical one
    // runs into the limit.
    EXPECT_FLOAT_EQ(run(1.0)[0].second, kept + 63.0f / 127.0f * range);
    EXPECT_FLOAT_EQ(run(1.0)[0].second, max); // clamped to the maximum

    // Relative in takeover mode 3: the mode reads the controller's two's
    // complement step first, so 127 steps down by one.
    SetMidiAssignment(mController.mMidiConfig, 7, 2, volume, 0.0f, 1.0f, 3, true);
    // The volume stands at the old maximum, 76/127. Taking off 63/127 leaves about 13/127, well
    // inside the new range of 0 to 1, so the lower limit can't hide the size of the step.
    const float before = mManager->GetValueMirror().Get(kVolume);
    EXPECT_FLOAT_EQ(run(1.0)[0].second, before - 63.0f / 127.0f);

    // Pick-up: a value far from the current one is not applied, except offline.
    SetMidiAssignment(mController.mMidiConfig, 7, 2, volume, 0.2f, 0.6f, 1);
    // The controller's 0 maps to 25/127 while the volume stands near 13/127 after the relative
    // step. That gap is enough for the change to be held back.
    EXPECT_TRUE(run(0.0).empty());
    // Same controller value and same assignment as above; the offline flag is the only difference,
    // and the value is applied at once.
    changes = run(0.0, true);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0].second, min);

    // No assignment, or assignments blocked: nothing.
    mController.mMidiBlocked = true;
    EXPECT_TRUE(run(0.5).empty());
    // Unblocked before the assignment is removed, so the second empty result is due to the missing
    // target, -1, and not to the block.
    mController.mMidiBlocked = false;
    SetMidiAssignment(mController.mMidiConfig, 7, 2, -1);
    EXPECT_TRUE(run(0.5).empty());
}

TEST_F(ProcessDataFixture, MacroTargetsAreWrittenForEveryPoint)
{
    // The last argument is added to the macro's value to give the target's. With points 0.5 and
    // 0.7 the volume gets 0.6 and 0.8, and the cutoff 0.4 and 0.6.
    mController.mMapping.AddMapping(kMacro, kVolume, 0.1f);
    mController.mMapping.AddMapping(kMacro, kCutoff, -0.1f);
    mController.mMapping.AddMapping(kMacro, kSlotStride + kVolume, 0.0f); // other slot: left out
    HostBlock host;
    host.AddChange(kMacro, 0, 0.5);
    host.AddChange(kMacro, 10, 0.7);
    ASSERT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true));
    // Point 0 of the macro, the reserved target entries (target i, point k at
    // i x points + k), then point 1 of the macro.
    ASSERT_EQ(mRecord.mParameterChangeCount, 6u);
    // Entries 1 to 4 are grouped by target and not by time: the volume's offset 10 comes before
    // the cutoff's first point. Two macro points plus two targets with two points each make the
    // six, so the cutoff gets one entry per point here, without the twin that a direct host change
    // adds.
    const ParameterChange* c = mRecord.mParameterChanges;
    EXPECT_EQ(c[0].mId, Engine(kMacro));
    EXPECT_EQ(c[1].mId, Engine(kVolume));
    EXPECT_FLOAT_EQ(c[1].mValue, 0.6f);
    EXPECT_EQ(c[2].mId, Engine(kVolume));
    EXPECT_EQ(c[2].mSampleOffset, 10);
    EXPECT_FLOAT_EQ(c[2].mValue, 0.8f);
    EXPECT_EQ(c[3].mId, Engine(kCutoff));
    EXPECT_FLOAT_EQ(c[3].mValue, 0.4f);
    EXPECT_FLOAT_EQ(c[4].mValue, 0.6f);
    EXPECT_EQ(c[5].mId, Engine(kMacro));
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kCutoff), 0.6f);

    // Tables published between blocks apply from the next block on.
    mController.mMapping.ClearMappings();
    // The same host block goes in again. With the mappings gone its two macro points are all that
    // is left, which shows that set-up doesn't keep using the earlier table.
    ASSERT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true));
    EXPECT_EQ(mRecord.mParameterChangeCount, 2u);
}

TEST_F(ProcessDataFixture, MacroTargetsThatDoNotFitAreLeftOutWhole)
{
    mController.mMapping.AddMapping(kMacro, kVolume, 0.0f);
    mController.mMapping.AddMapping(kMacro, kCutoff, 0.0f);
    // The number of pushes below is worked out for an empty record, so the lists are cleared
    // first.
    mRecord.ClearLists();
    HostBlock host;
    host.AddChange(kMacro, 0, 0.5);
    host.AddChange(kMacro, 1, 0.6);
    // Fill the record from the user interface so that only three entries remain.
    for (std::uint32_t i = 0; i < kMaxParameterChanges - 3; ++i)
        ASSERT_TRUE(Push(kVolume, 0.1f));
    paramstest::LogLines log;
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
    EXPECT_EQ(log.Count("too many param messages in input, overflow, mappable param Macro ignored"), 1u);
    // Three entries are free when the macro arrives. Its first point takes one, leaving two, but
    // two targets with two points need four, so none is written. The second macro point still
    // fits: max - 3 + 2 = max - 1. Writing just some targets would leave them out of step with
    // each other.
    EXPECT_EQ(mRecord.mParameterChangeCount, kMaxParameterChanges - 1); // both macro points, no targets
}

TEST_F(ProcessDataFixture, CyclicSingleMappingsStopInTheMirror)
{
    // Volume maps to Cutoff and Cutoff back to Volume, one mapping each.
    for (std::uint32_t index : {kVolume, kCutoff})
    {
        // Both parameters have to be marked mappable with a mapping count of one before the
        // propagation, so that the walk treats each as a single mapping and tries to follow it.
        ParamDescriptor& descriptor = Instrument().GetDescriptor(index);
        descriptor.mMappingFlags = kMappable;
        descriptor.mNbMapping = 1;
    }
    mController.mMapping.AddMapping(kVolume, kCutoff, 0.0f, true);
    mController.mMapping.AddMapping(kCutoff, kVolume, 0.0f, true);
    // Each link passes the value on unchanged, so the walk goes from Volume to Cutoff and would
    // come back to Volume for ever unless it notices the cycle. Returning at all is the main
    // check; equal values show that it went once round.
    mManager->PropagateValueToMirror(kVolume, 0.35f, 0); // returns
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kVolume), 0.35f);
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kCutoff), 0.35f);
}

// A single mapping with an amount gives its target the value it takes (the
// base added, here 0.2) and ends the walk; a direct link hands the value on.
TEST_F(ProcessDataFixture, ASingleMappingWithAnAmountMirrorsItsTargetsValue)
{
    for (std::uint32_t index : {kVolume, kCutoff})
    {
        ParamDescriptor& descriptor = Instrument().GetDescriptor(index);
        descriptor.mMappingFlags = kMappable;
        descriptor.mNbMapping = 1;
    }
    // The amount of 0.2 turns 0.35 into 0.55. Later 0.9 + 0.2 would be 1.1, which is cut to 1.0
    // because parameter values are normalized.
    mController.mMapping.AddMapping(kVolume, kCutoff, 0.2f);
    mController.mMapping.AddMapping(kCutoff, kUnbound, 0.0f, true);
    // Taken before the propagation. The direct link from Cutoff would carry the value here if the
    // walk went on past a mapping with an amount, so an unchanged value proves that it stopped.
    const float after = mManager->GetValueMirror().Get(kUnbound);
    mManager->PropagateValueToMirror(kVolume, 0.35f, 0);
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kVolume), 0.35f);
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kCutoff), 0.55f);
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kUnbound), after) << "the walk ends at the mapped target";
    mManager->PropagateValueToMirror(kVolume, 0.9f, 0);
    EXPECT_FLOAT_EQ(mManager->GetValueMirror().Get(kCutoff), 1.0f) << "within 0..1";
}

// -- MIDI in -----------------------------------------------------------------------------------

TEST(ProcessDataMidiConversion, HostEventsToEnginePackets)
{
    // The status is compared for every case, the data bytes just for events that convert. A
    // refused event may still leave its status behind, as the SysEx case with 0xF0 does.
    struct Case
    {
        const char* mName;
        Steinberg::Vst::Event mEvent;
        bool mResult;
        std::uint8_t mStatus;
        std::uint8_t mData1;
        std::uint8_t mData2;
        const char* mLine = nullptr;
    };
    // The offset is 7 and not 0, so a conversion that forgot to copy it would be noticed.
    auto noteOn = [](int inChannel, int inPitch, float inVelocity) {
        Steinberg::Vst::Event e{};
        e.type = Steinberg::Vst::Event::kNoteOnEvent;
        e.sampleOffset = 7;
        e.noteOn.channel = static_cast<Steinberg::int16>(inChannel);
        e.noteOn.pitch = static_cast<Steinberg::int16>(inPitch);
        e.noteOn.velocity = inVelocity;
        return e;
    };
    Steinberg::Vst::Event noteOff{};
    noteOff.type = Steinberg::Vst::Event::kNoteOffEvent;
    noteOff.noteOff.channel = 3;
    noteOff.noteOff.pitch = 64;
    noteOff.noteOff.velocity = 0.5f;
    Steinberg::Vst::Event pressure{};
    pressure.type = Steinberg::Vst::Event::kPolyPressureEvent;
    pressure.polyPressure.pitch = 60;
    pressure.polyPressure.pressure = 1.0f;
    // A data event holds a pointer to its bytes and no copy, so the arrays must outlive the events
    // that are built from them.
    static const std::uint8_t cc[3] = {0xB0, 7, 100};
    Steinberg::Vst::Event data{};
    data.type = Steinberg::Vst::Event::kDataEvent;
    data.data = {3, 1, cc};
    // Marked SysEx, a channel message's first byte still names the event.
    Steinberg::Vst::Event ccAsSysex{};
    ccAsSysex.type = Steinberg::Vst::Event::kDataEvent;
    ccAsSysex.data = {3, Steinberg::Vst::DataEvent::kMidiSysEx, cc};
    static const std::uint8_t dump[3] = {0xF0, 0x7E, 0xF7};
    Steinberg::Vst::Event sysex{};
    sysex.type = Steinberg::Vst::Event::kDataEvent;
    sysex.data = {3, Steinberg::Vst::DataEvent::kMidiSysEx, dump};
    // A note-on packed as raw bytes isn't turned into a note: data events are refused whatever
    // they contain, and the first byte just decides which log line appears.
    static const std::uint8_t noteByte[3] = {0x90, 60, 100};
    Steinberg::Vst::Event otherData{};
    otherData.type = Steinberg::Vst::Event::kDataEvent;
    otherData.data = {3, 1, noteByte};
    Steinberg::Vst::Event chord{};
    chord.type = Steinberg::Vst::Event::kChordEvent;

    // The status byte joins the message type and the channel: 0x90 with channel 1 gives 0x91, 0x80
    // with channel 3 gives 0x83. Velocities are scaled by 127 and cut, not rounded: 0.5 gives 63.5
    // and so 63.
    const Case cases[] = {
        {"note on", noteOn(1, 60, 1.0f), true, 0x91, 60, 127},
        {"note on, velocity truncated", noteOn(0, 61, 0.5f), true, 0x90, 61, 63},
        {"note off", noteOff, true, 0x83, 64, 63},
        {"poly pressure", pressure, true, 0xA0, 60, 127},
        {"controller data event", data, false, 0, 0, 0, "Receive CC event : ignored"},
        {"controller marked sysex", ccAsSysex, false, 0, 0, 0, "Receive CC event : ignored"},
        {"sysex", sysex, false, 0xF0, 0, 0, "Receive Sysex Data : ignored"},
        {"other data event", otherData, false, 0, 0, 0, "send data event not implemented"},
        {"chord", chord, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Zeroed for each case, so a status of 0 after a refused event means that the converter
        // left the field alone.
        EngineMidiPacket packet{};
        paramstest::LogLines log;
        CLog* logger = CLog::GetInstance();
        // The logger is shared by the whole process, so the level is saved and put back after the
        // conversion.
        const int level = logger->GetCategoryLevel("midi");
        logger->SetCategoryLevel("midi", kLogNotice);
        EXPECT_EQ(ProcessDataManager::SteinbergToVorlakeMIDIPacket(c.mEvent, packet), c.mResult);
        logger->SetCategoryLevel("midi", level);
        EXPECT_EQ(packet.mStatus, c.mStatus);
        if (c.mLine != nullptr)
        {
            EXPECT_EQ(log.Count(c.mLine), 1u) << log.All();
        }
        if (c.mResult)
        {
            EXPECT_EQ(packet.mData1, c.mData1);
            EXPECT_EQ(packet.mData2, c.mData2);
            EXPECT_EQ(packet.mKind, VP::kMidiEventKindShort);
            EXPECT_EQ(packet.mSampleOffset, c.mEvent.sampleOffset);
        }
    }
}

// More events in one block than the engine's list holds: no note-off is ever
// dropped (the note would sound to the end), the block says so once, and no
// event is converted (and logged) twice to find the note-offs.
TEST_F(ProcessDataFixture, TooManyHostEventsKeepEveryNoteOffAndEachBlockSaysSo)
{
    struct Case
    {
        const char* mLabel;
        int mNoteOns;   // note-ons first (surplus), then one note-off per played pitch
        int mPressures; // poly pressure events between them
    };
    // With the 80 note-offs the blocks hold 1280, 1180 and 680 events against a list of 1024. The
    // first two overflow and the third doesn't, which is where the final count of two reports
    // comes from.
    const Case cases[] = {
        {"note-ons and pressure before the note-offs", 900, 300},
        {"note-ons only", 1100, 0},
        {"within the list", 500, 100},
    };
    paramstest::LogLines log;
    const std::string report = "too many midi messages in input, overflow, some message are ignored";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        HostBlock host(256);
        for (int i = 0; i < c.mNoteOns; ++i)
            host.AddNote(true, 20 + i % 80, 0.5f, i * 128 / c.mNoteOns);
        for (int i = 0; i < c.mPressures; ++i)
        {
            Vst::Event event{};
            event.type = Vst::Event::kPolyPressureEvent;
            event.sampleOffset = 128;
            event.polyPressure = {0, static_cast<Steinberg::int16>(20 + i % 80), 0.5f, -1};
            host.mEvents.addEvent(event);
        }
        // Releases the 80 pitches from 20 to 99, which the note-ons above have each played at
        // least once. Note-ons lie at offsets 0 to 127, pressure at 128 and these at 200 to 239,
        // so the host's list is in time order and the surplus comes before the events that must
        // survive.
        for (int pitch = 20; pitch < 100; ++pitch)
            host.AddNote(false, pitch, 0.0f, 200 + (pitch - 20) / 2);
        const int total = c.mNoteOns + c.mPressures + 80;

        mRecord.ClearLists();
        std::int32_t state = kTransitionNone;
        // The log collects over all cases, so counts are taken before the call and compared as
        // differences.
        const std::size_t before = log.Count(report);
        const std::size_t offLinesBefore = log.Count(" send note OFF");
        CLog* logger = CLog::GetInstance();
        const int midiLevel = logger->GetCategoryLevel("midi");
        logger->SetCategoryLevel("midi", kLogNotice);
        mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
        logger->SetCategoryLevel("midi", midiLevel);
        EXPECT_EQ(log.Count(report), before + (total > 1024 ? 1u : 0u));
        // Each host event is converted, and its line written, once.
        EXPECT_EQ(log.Count(" send note OFF") - offLinesBefore, 80u);
        EXPECT_LE(mRecord.mMidiEventCount, 1024);
        // Without pressure events the list must be filled to the brim: 1180 events give exactly
        // 1024. With pressure events only the upper limit is checked.
        if (c.mPressures == 0)
        {
            EXPECT_EQ(mRecord.mMidiEventCount, std::min(total, 1024));
        }

        // What the engine plays: every note started in the block is stopped.
        std::set<int> sounding;
        // Dropping surplus events must not disturb the order of the rest, so each offset may equal
        // the one before it but never fall below it.
        int previousOffset = 0;
        for (int i = 0; i < mRecord.mMidiEventCount; ++i)
        {
            const auto& event = mRecord.mMidiEvents[i];
            EXPECT_GE(event.mSampleOffset, previousOffset) << "events out of order at " << i;
            previousOffset = event.mSampleOffset;
            // By MIDI convention a note-on with velocity 0 is a release, so it doesn't count as
            // starting a note. The set keeps one entry per pitch, so a single note-off ends a
            // pitch however often it was struck.
            if ((event.mStatus & 0xF0) == 0x90 && event.mData2 != 0)
                sounding.insert(event.mData1);
            else if ((event.mStatus & 0xF0) == 0x80)
                sounding.erase(event.mData1);
        }
        EXPECT_TRUE(sounding.empty()) << sounding.size() << " notes hang";
        // The manager's own list of held notes must agree with what the engine plays, also for
        // note-ons that didn't fit. A pitch left held here would carry over into the next case.
        for (int pitch = 20; pitch < 100; ++pitch)
            EXPECT_FALSE(mManager->IsNoteHeld(0, static_cast<std::uint8_t>(pitch))) << pitch;
    }
    EXPECT_EQ(log.Count(report), 2u);
    EXPECT_EQ(log.Count(report + " ("), 0u) << "the line is the text alone";
}

TEST_F(ProcessDataFixture, MidiChannelParameterSelectsOneChannel)
{
    // Sends the same pitch-per-channel pattern each time, so the pitches that come out name the
    // channels that were let through: 60 for channel 0, 61 for channel 1, 62 for channel 15.
    auto passed = [&](float inChannelValue) {
        mController.mValues[Internal(kMidiChannel)] = inChannelValue;
        HostBlock host;
        host.AddNote(true, 60, 1.0f, 0, 0);
        host.AddNote(true, 61, 1.0f, 0, 1);
        host.AddNote(true, 62, 1.0f, 0, 15);
        mRecord.ClearLists();
        std::int32_t state = kTransitionNone;
        mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
        std::vector<int> notes;
        for (int i = 0; i < mRecord.mMidiEventCount; ++i)
            notes.push_back(mRecord.mMidiEvents[i].mData1);
        return notes;
    };
    // The parameter moves in steps of 1/16, where step 0 lets all channels pass and step n selects
    // channel n - 1. The value 2/16 + 0.01 is 2.16 steps, so it still means step 2 and channel 1;
    // values needn't sit exactly on a step.
    EXPECT_EQ(passed(0.0f), (std::vector<int>{60, 61, 62}));
    EXPECT_EQ(passed(1.0f / 16.0f), (std::vector<int>{60}));
    EXPECT_EQ(passed(2.0f / 16.0f + 0.01f), (std::vector<int>{61}));
}

TEST_F(ProcessDataFixture, NoteOnAtSwitchTimeDefersEverythingUntilTheSwitch)
{
    HostBlock host;
    host.AddNote(true, 60, 1.0f, 5);
    host.AddNote(false, 50, 0.0f, 9);
    // The state goes in and comes back changed: the note-on moves it on to switching. The caller
    // has to pass the same variable to later calls for the transition to proceed.
    std::int32_t state = kTransitionSwitchAtNextNote;
    mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
    EXPECT_EQ(state, kTransitionSwitching);
    EXPECT_EQ(mRecord.mMidiEventCount, 0); // the note-on waits for the new engine
    EXPECT_EQ(mManager->GetSlotQueues(0).mDeferredMidiQueue.ReadAvailable(), 2u);
    // Held notes are counted when the host's events arrive, not when an engine plays them, so the
    // deferred 60 counts already. The release of 50, which was never struck, doesn't lower the
    // count.
    EXPECT_EQ(mManager->GetHeldNoteCount(0), 1);

    // Still switching: further events wait too, the deferred ones stay.
    mRecord.ClearLists();
    // The same host block again: two more events join the two waiting, which makes four. Replaying
    // the old ones now would give them to the engine that is about to go.
    mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
    EXPECT_EQ(mRecord.mMidiEventCount, 0);
    EXPECT_EQ(mManager->GetSlotQueues(0).mDeferredMidiQueue.ReadAvailable(), 4u);

    // Switched: everything replays in order at offset 0, then the new block's events.
    state = kTransitionNone;
    mRecord.ClearLists();
    // An empty host block, so the four events that come out can only be the deferred ones. Their
    // offsets 5 and 9 belonged to blocks that are over, hence 0 for each.
    HostBlock quiet;
    mManager->SetUpMidi(quiet.mData, &mHandler, mRecord, 0, state);
    ASSERT_EQ(mRecord.mMidiEventCount, 4);
    EXPECT_EQ(mRecord.mMidiEvents[0].mStatus, 0x90);
    EXPECT_EQ(mRecord.mMidiEvents[0].mData1, 60);
    EXPECT_EQ(mRecord.mMidiEvents[1].mStatus, 0x80);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mRecord.mMidiEvents[i].mSampleOffset, 0);
    EXPECT_TRUE(mManager->GetSlotQueues(0).mDeferredMidiQueue.Empty());
}

TEST_F(ProcessDataFixture, OldEngineGetsNoteOffsOnlyAndHeldNotesAreCounted)
{
    HostBlock host;
    host.AddNote(true, 60, 1.0f);
    host.AddNote(true, 60, 1.0f); // the same note twice counts once
    host.AddNote(true, 62, 1.0f);
    host.AddNote(false, 60, 0.0f);
    std::int32_t state = kTransitionNoteOffsOnly;
    mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
    // Three note-ons are withheld and one note-off passes. The count still follows all four
    // events: 60 is struck twice and released once, which must clear it, and 62 stays held.
    ASSERT_EQ(mRecord.mMidiEventCount, 1);
    EXPECT_EQ(mRecord.mMidiEvents[0].mStatus, 0x80);
    EXPECT_EQ(mManager->GetHeldNoteCount(0), 1);
    EXPECT_TRUE(mManager->IsNoteHeld(0, 62));
    EXPECT_FALSE(mManager->IsNoteHeld(0, 60));
}

TEST_F(ProcessDataFixture, KeyboardNotesReplayIntoTheEngine)
{
    // The keyboard parameter's position gives the pitch, here 48, and its value the velocity: 0.5
    // x 127 = 63.5, cut to 63. SetUpMidi takes these from the slot's queue, so no host event is
    // needed.
    ASSERT_TRUE(Push(Internal(kKeyboardNote1 + 48), 0.5f));
    HostBlock host;
    std::int32_t state = kTransitionNone;
    mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
    ASSERT_EQ(mRecord.mMidiEventCount, 1);
    EXPECT_EQ(mRecord.mMidiEvents[0].mData1, 48);
    EXPECT_EQ(mRecord.mMidiEvents[0].mData2, 63);

    // Slot 1 without an instrument gives its engine nothing (no transitions).
    ProcessDataWithBuffers slot1Record;
    mManager->SetUpMidi(host.mData, &mHandler, slot1Record, 1, state);
    EXPECT_EQ(slot1Record.mMidiEventCount, 0);
}

// A key tapped within one block (its note-on and note-off queued together)
// still sounds: the note-on plays in this block, the note-off and what
// follows it in the next; a note already playing is released at once.
TEST_F(ProcessDataFixture, AKeyTappedWithinOneBlockSoundsForABlock)
{
    ASSERT_TRUE(Push(Internal(kKeyboardNote1 + 60), 1.0f));
    ASSERT_TRUE(Push(Internal(kKeyboardNote1 + 60), 0.0f));
    ASSERT_TRUE(Push(Internal(kKeyboardNote1 + 62), 1.0f));
    HostBlock host;
    std::int32_t state = kTransitionNone;
    mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
    // Just the first note-on comes out. The press of 62 has no conflict of its own, but it was
    // queued after the held-back release of 60, and letting it overtake would change the order in
    // which the keys were played.
    ASSERT_EQ(mRecord.mMidiEventCount, 1);
    EXPECT_EQ(mRecord.mMidiEvents[0].mStatus & 0xF0, 0x90);
    EXPECT_EQ(mRecord.mMidiEvents[0].mData1, 60);

    ProcessDataWithBuffers next;
    // The queue now holds the release of 60, the press of 62 and this release of 62. The next
    // block plays the first two and stops at the third, since 62 started in that very block.
    ASSERT_TRUE(Push(Internal(kKeyboardNote1 + 62), 0.0f));
    mManager->SetUpMidi(host.mData, &mHandler, next, 0, state);
    ASSERT_EQ(next.mMidiEventCount, 2);
    EXPECT_EQ(next.mMidiEvents[0].mData1, 60) << "the tapped note's release";
    EXPECT_EQ(next.mMidiEvents[0].mStatus & 0xF0, 0x80);
    EXPECT_EQ(next.mMidiEvents[1].mData1, 62) << "then what followed it, in order";
    EXPECT_EQ(next.mMidiEvents[1].mStatus & 0xF0, 0x90);

    // 62 began in that block: its release waits one more.
    ProcessDataWithBuffers third;
    mManager->SetUpMidi(host.mData, &mHandler, third, 0, state);
    ASSERT_EQ(third.mMidiEventCount, 1);
    EXPECT_EQ(third.mMidiEvents[0].mData1, 62);
    EXPECT_EQ(third.mMidiEvents[0].mStatus & 0xF0, 0x80);
}

// -- Engine outputs back ------------------------------------------------------------------------

TEST_F(ProcessDataFixture, TearDownRefusesUnknownSlotsAndInstruments)
{
    HostBlock host;
    paramstest::LogLines log;
    // The slot is checked with an otherwise valid handler, and below the instrument with a valid
    // slot, so each refusal has one cause and its own log line.
    EXPECT_FALSE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 4, &mHandler, true));
    EXPECT_EQ(log.Count("Wrong slot id in TearDownVorlakeProcessData: 4"), 1u);
    FakeHandler unknown(77);
    EXPECT_FALSE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &unknown, true));
    EXPECT_EQ(log.Count("Wrong InstrumentId in TearDownVorlakeProcessData: "), 1u);
}

TEST_F(ProcessDataFixture, EngineValuesGoToTheUserInterfaceAndTheHardwareController)
{
    // The flag marks the cutoff for the hardware controller as well. The volume lacks it, so both
    // values reach the user interface but just one parameter is popped from the controller's queue
    // further down.
    Instrument().GetDescriptor(kCutoff).mFlags |= kParamRealTimeMidi;
    HostBlock host;
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
    mRecord.mOutputParameterChanges[0] = {Engine(kVolume), 3, 0.25f};
    mRecord.mOutputParameterChanges[1] = {Engine(kCutoff), 4, 0.75f};
    mRecord.mOutputParameterChanges[2] = {999, 0, 0.5f}; // no parameter: logged, skipped
    mRecord.mOutputParameterChangeCount = 3;
    paramstest::LogLines log;
    ASSERT_TRUE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true));
    EXPECT_EQ(log.Count("Audio Engine parameter not found on processor (ProcessorParamId =999)"), 1u);
    // Tear-down empties the list it has read, so the engine's values aren't reported a second time
    // with the next block.
    EXPECT_EQ(mRecord.mOutputParameterChangeCount, 0u);
    // Tear-down only queues the values; the timer callback takes them from the queue and delivers
    // them to the controller. It also leaves the queue empty, which the last check of this test
    // relies on.
    mManager->timerCallback();
    ASSERT_EQ(mController.mReceived.size(), 2u);
    EXPECT_EQ(mController.mReceived[1].mParamId, kCutoff);
    EXPECT_FLOAT_EQ(mController.mReceived[1].mValue.GetFloat(), 0.75f);
    MidiOutputParameterPacket packet;
    ASSERT_TRUE(mController.mOutputMidi.PopParameter(packet));
    EXPECT_EQ(packet.mParamId, static_cast<std::int32_t>(kCutoff));
    EXPECT_FALSE(mController.mOutputMidi.PopParameter(packet));
    EXPECT_TRUE(mController.mOutputMidi.IsWakeRequested());

    // A transition engine's outputs are not reported.
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
    mRecord.mOutputParameterChanges[0] = {Engine(kVolume), 0, 0.5f};
    mRecord.mOutputParameterChangeCount = 1;
    // The last argument is false for an engine that takes part in a transition. The call still
    // succeeds, but the value of 0.5 never enters the output queue.
    ASSERT_TRUE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, false));
    EXPECT_TRUE(mManager->GetSlotQueues(0).mParamOutputQueue.Empty());
}

TEST_F(ProcessDataFixture, MidiToTheHostFromEngineOrThrough)
{
    // Each packet carries status, two data bytes, a sample offset in the fifth place and the kind
    // last. The fourth has a kind other than the short one, so three events are expected from four
    // packets.
    std::array<EngineMidiPacket, 4> engineOut{};
    engineOut[0] = {0x92, 60, 127, 0, 3, VP::kMidiEventKindShort};
    engineOut[1] = {0xB2, 7, 100, 0, 4, VP::kMidiEventKindShort};
    engineOut[2] = {0xE2, 0, 64, 0, 5, VP::kMidiEventKindShort};
    engineOut[3] = {0xF0, 0, 0, 0, 6, 12}; // not sent
    // Plays one whole block in processing order. The engine's packets are written between set-up
    // and tear-down, where an engine would run, and the host's own note 40 on channel 5 is there
    // to tell MIDI through from engine output.
    auto run = [&](std::int32_t inGlobalMode, std::int32_t inSlotState) {
        auto& settings = mManager->GetMidiOutputSettings();
        settings.mGlobal.mModeOrState = inGlobalMode;
        settings.mSlots[0].mModeOrState = inSlotState;
        HostBlock host;
        host.AddNote(true, 40, 1.0f, 1, 5);
        mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
        std::int32_t state = kTransitionNone;
        mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
        std::copy(engineOut.begin(), engineOut.end(), mRecord.mOutputMidiEvents);
        mRecord.mOutputMidiEventCount = static_cast<std::uint32_t>(engineOut.size());
        mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
        std::vector<Steinberg::Vst::Event> events;
        for (Steinberg::int32 i = 0; i < host.mOutEvents.getEventCount(); ++i)
        {
            Steinberg::Vst::Event e{};
            host.mOutEvents.getEvent(i, e);
            events.push_back(e);
        }
        return events;
    };
    auto events = run(2, 1); // the engine's MIDI output
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, Steinberg::Vst::Event::kNoteOnEvent);
    EXPECT_EQ(events[0].noteOn.channel, 2);
    EXPECT_EQ(events[0].noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(events[0].noteOn.velocity, 1.0f);
    EXPECT_EQ(events[1].type, Steinberg::Vst::Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(events[1].midiCCOut.controlNumber, 7);
    EXPECT_EQ(events[1].midiCCOut.value, 100);
    // VST 3 has no separate pitch bend event; it travels as controller number 129 with the low
    // seven bits in value and the high seven in value2. The bytes 0 and 64 are the centre
    // position: 64 x 128 = 8192.
    EXPECT_EQ(events[2].midiCCOut.controlNumber, 129);
    EXPECT_EQ(events[2].midiCCOut.value2, 64);

    events = run(1, 1); // MIDI through: the host's own input
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].noteOn.pitch, 40);
    EXPECT_EQ(events[0].noteOn.channel, 5);
    EXPECT_EQ(events[0].sampleOffset, 1);

    EXPECT_TRUE(run(3, 1).empty()); // mode 3 sends nothing
    EXPECT_TRUE(run(0, 1).empty());
    EXPECT_TRUE(run(2, 2).empty()); // slot state 2 sends nothing
    mManager->GetMidiOutputSettings().mGlobal.mForceChannel = true;
    mManager->GetMidiOutputSettings().mGlobal.mChannel = 9;
    // run() rewrites the modes but leaves the forced channel alone, so the setting holds for this
    // call and replaces the engine's channel 2 with 9.
    events = run(2, 1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].noteOn.channel, 9);
}

TEST_F(ProcessDataFixture, PlayedNotesEchoToTheKeyboardAndTheHardwareController)
{
    mController.mOutputMidi.mOutputActive = true;
    mController.mOutputMidi.mMidiForwardMode = 1;
    HostBlock host;
    host.AddNote(true, 60, 1.0f);
    host.AddNote(false, 61, 0.0f);
    // A note-off with a release velocity is a note-off all the same.
    host.AddNote(false, 62, 64.0f / 127.0f);
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
    std::int32_t state = kTransitionNone;
    mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
    ASSERT_TRUE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true));
    // Keyed by parameter, so the comparison doesn't depend on the order in which the queue
    // delivers the echoes. It also fails if a key turns up that wasn't played.
    std::map<std::uint32_t, float> echoed;
    ParamOutputPacket packet;
    while (mManager->GetSlotQueues(0).mParamOutputQueue.Pop(packet))
        echoed[static_cast<std::uint32_t>(packet.mParamId)] = packet.mValue;
    EXPECT_EQ(echoed, (std::map<std::uint32_t, float>{{Internal(kKeyboardNote1 + 60), 1.0f},
                                                      {Internal(kKeyboardNote1 + 61), 0.0f},
                                                      {Internal(kKeyboardNote1 + 62), 0.0f}}));
    // The hardware controller's keys: 60 lit, 61 and 62 dark.
    std::map<std::int32_t, float> keys;
    MidiOutputParameterPacket key;
    while (mController.mOutputMidi.PopParameter(key))
        keys[key.mParamId] = key.mValue;
    EXPECT_EQ(keys, (std::map<std::int32_t, float>{{static_cast<std::int32_t>(Internal(kKeyboardNote1 + 60)), 1.0f},
                                                   {static_cast<std::int32_t>(Internal(kKeyboardNote1 + 61)), 0.0f},
                                                   {static_cast<std::int32_t>(Internal(kKeyboardNote1 + 62)), 0.0f}}));
    // Note on 60 at velocity 127 and notes off 61 and 62 (value 0, whatever
    // the release velocity), channel 0, packed status first.
    std::int32_t note = 0;
    ASSERT_TRUE(mController.mOutputMidi.PopNote(note));
    EXPECT_EQ(note, PackShortMidiMessage(0x90, 60, 127));
    ASSERT_TRUE(mController.mOutputMidi.PopNote(note));
    EXPECT_EQ(note, PackShortMidiMessage(0x80, 61, 0));
    ASSERT_TRUE(mController.mOutputMidi.PopNote(note));
    EXPECT_EQ(note, PackShortMidiMessage(0x80, 62, 0));
    EXPECT_FALSE(mController.mOutputMidi.PopNote(note));

    // A slot-1 note also lights the slot-0 keyboard parameter.
    mController.mInstruments[1] = kInstrument;
    mManager->InitSlot(1);
    ProcessDataWithBuffers slot1Record;
    HostBlock one;
    one.AddNote(true, 30, 1.0f);
    mManager->SetUpVorlakeProcessData(one.mData, slot1Record, 1, &mHandler, false);
    mManager->SetUpMidi(one.mData, &mHandler, slot1Record, 1, state);
    ASSERT_TRUE(mManager->TearDownVorlakeProcessData(slot1Record, one.mData, 1, &mHandler, true));
    // The map is used again, and entries left from slot 0 would spoil the exact comparison below.
    // Both new echoes are read from slot 1's queue, also the one that addresses slot 0's keyboard.
    echoed.clear();
    while (mManager->GetSlotQueues(1).mParamOutputQueue.Pop(packet))
        echoed[static_cast<std::uint32_t>(packet.mParamId)] = packet.mValue;
    EXPECT_EQ(echoed, (std::map<std::uint32_t, float>{{Internal(kKeyboardNote1 + 30, 1), 1.0f},
                                                      {Internal(kKeyboardNote1 + 30), 1.0f}}));
}

TEST_F(ProcessDataFixture, SlotZeroReloadSendsAllNotesOffToTheHardwareController)
{
    mController.mOutputMidi.mOutputActive = true;
    // The output settings are made before InitSlot, because the messages are sent from within that
    // call. No audio block is run in this test.
    mController.mOutputMidi.mMidiForwardMode = 2;
    mManager->InitSlot(0);
    // All notes off (controller 123) on channels 0 and 1, and the sender woken.
    std::int32_t note = 0;
    ASSERT_TRUE(mController.mOutputMidi.PopNote(note));
    EXPECT_EQ(note, PackShortMidiMessage(0xB0, 0x7B, 0));
    ASSERT_TRUE(mController.mOutputMidi.PopNote(note));
    EXPECT_EQ(note, PackShortMidiMessage(0xB1, 0x7B, 0));
    EXPECT_FALSE(mController.mOutputMidi.PopNote(note));
    EXPECT_TRUE(mController.mOutputMidi.IsWakeRequested());
}

TEST_F(ProcessDataFixture, EngineHostHandlersAreTakenAsTheyAre)
{
    // A handler without engine: kind 0 (no audio inputs), packets refused.
    PlugInHandler handler("no engine", static_cast<std::int32_t>(kInstrument), nullptr, nullptr);
    HostBlock host(32, 2);
    host.AddChange(kVolume, 0, 0.5);
    // Two inputs are declared so that the 0 expected below has to come from set-up and not from
    // the record's initial state.
    mRecord.mInputChannelCount = 2;
    paramstest::LogLines log;
    // Set-up reports success although the packet couldn't be made: the change is logged and left
    // out, and the block carries on. An unbound parameter, by contrast, makes set-up return false.
    EXPECT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &handler, true));
    EXPECT_EQ(mRecord.mInputChannelCount, 0);
    EXPECT_EQ(mRecord.mParameterChangeCount, 0u);
    EXPECT_EQ(log.Count("Failed to CreateParameterPacket for param :Volume"), 1u);
    EXPECT_TRUE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &handler, true));
    // Tear-down must turn a null handler away with false before it asks the handler for its
    // instrument.
    PlugInHandler* none = nullptr;
    EXPECT_FALSE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, none, true));
}
