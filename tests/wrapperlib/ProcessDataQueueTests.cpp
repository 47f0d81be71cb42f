// The queues between the user interface and the processing threads: the output
// message arena, feedback rings, user-interface pushes, output values with
// their overflow flag, the 20 ms drain and the release of data blocks.
#include "processdata_test_support.h"

#include <juce_events/juce_events.h>

#include <numeric>
#include <stdexcept>

using namespace pdtest;

// -- Output message arena ---------------------------------------------------------------

TEST(MessageOutputQueue, LargeMessagesTakeHeapBlocksAndArenaOnlyOnesAreDropped)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    std::vector<std::uint8_t> big(8193, 7);
    EXPECT_EQ(queue->Push(1, big.data(), big.size(), false), MessageOutputQueue::PushResult::kPushed);
    EXPECT_EQ(queue->Push(2, big.data(), big.size(), true), MessageOutputQueue::PushResult::kNoArenaRoom);
    std::vector<std::uint8_t> limit(8192, 9);
    EXPECT_EQ(queue->Push(3, limit.data(), limit.size(), true), MessageOutputQueue::PushResult::kPushed);

    OutputMessage message;
    // Messages come out in push order, and the refused one left no entry: id 1 is followed
    // directly by id 3. Each popped message is released before the next Pop, which the queue
    // requires.
    ASSERT_TRUE(queue->Pop(message));
    EXPECT_EQ(message.mParamId, 1);
    EXPECT_FALSE(message.mInArena);
    // The flag and the address are checked separately: the flag tells the reader which kind of
    // block it holds, the address shows where the bytes really are.
    EXPECT_FALSE(queue->IsInArena(message.mData));
    EXPECT_EQ(message.mData[8192], 7);
    queue->Release(message);
    ASSERT_TRUE(queue->Pop(message));
    EXPECT_EQ(message.mParamId, 3);
    EXPECT_TRUE(message.mInArena);
    EXPECT_EQ(message.mData[8191], 9);
    queue->Release(message);
    EXPECT_FALSE(queue->Pop(message));
}

TEST(MessageOutputQueue, WriterWrapsToTheStartOnceTheReaderReleased)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    // Nine messages of 4096 bytes end at 9 * 4096 = 36864. The ninth starts at 32768 and is still
    // placed in sequence; the tenth starts from 36864 and is placed at 0 instead, so the writer
    // then stands at 4096.
    std::vector<std::uint8_t> block(4096);
    std::uint8_t tag = 0;
    // 36 KB of messages, each released by the reader before the next one.
    for (int i = 0; i < 9; ++i)
    {
        std::fill(block.begin(), block.end(), ++tag);
        ASSERT_EQ(queue->Push(i, block.data(), block.size(), true), MessageOutputQueue::PushResult::kPushed);
        OutputMessage message;
        ASSERT_TRUE(queue->Pop(message));
        EXPECT_TRUE(message.mInArena);
        EXPECT_EQ(message.mData[4095], tag);
        // Without this release the space would still count as unread, and the tenth push could not
        // reuse the start of the arena.
        queue->Release(message);
    }
    EXPECT_EQ(queue->GetWriterPosition(), 36864u); // past the wrap limit
    std::fill(block.begin(), block.end(), ++tag);
    ASSERT_EQ(queue->Push(9, block.data(), block.size(), true), MessageOutputQueue::PushResult::kPushed);
    EXPECT_EQ(queue->GetWriterPosition(), 4096u); // wrapped
    OutputMessage message;
    ASSERT_TRUE(queue->Pop(message));
    EXPECT_TRUE(message.mInArena);
    EXPECT_EQ(message.mData[0], tag);
    queue->Release(message);
}

TEST(MessageOutputQueue, ArenaNeverOverwritesUnreadMessages)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    std::vector<std::uint8_t> block(8000);
    // Fill the arena without reading: later messages fall back to the heap,
    // arena-only ones are dropped, and every queued message keeps its bytes.
    int pushed = 0;
    for (int i = 0; i < 20; ++i)
    {
        std::fill(block.begin(), block.end(), static_cast<std::uint8_t>(i));
        // Even ids are arena-only and odd ids may use the heap, so the run mixes both kinds of
        // storage. Only accepted pushes are counted, to be matched against what is read back.
        if (queue->Push(i, block.data(), block.size(), (i % 2) == 0) == MessageOutputQueue::PushResult::kPushed)
            ++pushed;
    }
    EXPECT_LT(pushed, 20);
    OutputMessage message;
    int seen = 0;
    while (queue->Pop(message))
    {
        // Every message was filled with its own id, so a wrong first or last byte means that a
        // later push wrote over an unread block. Checking both ends also catches a partial
        // overlap.
        EXPECT_EQ(message.mData[0], static_cast<std::uint8_t>(message.mParamId));
        EXPECT_EQ(message.mData[7999], static_cast<std::uint8_t>(message.mParamId));
        queue->Release(message);
        ++seen;
    }
    // An accepted message must come out exactly once; a refused one must leave no entry behind.
    EXPECT_EQ(seen, pushed);
}

TEST(MessageOutputQueue, MisuseThrowsLogicErrors)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    const std::uint8_t bytes[16] = {};
    // Two messages are queued so that the second Pop has something to return; the exception
    // therefore comes from the unreleased first message and not from an empty queue.
    queue->Push(1, bytes, sizeof bytes, true);
    queue->Push(2, bytes, sizeof bytes, true);
    OutputMessage first;
    OutputMessage second;
    ASSERT_TRUE(queue->Pop(first));
    // The second message is taken before the first was given back.
    try
    {
        queue->Pop(second);
        FAIL() << "no exception";
    }
    catch (const std::logic_error& inError)
    {
        EXPECT_STREQ(inError.what(), "forgot to free");
    }
    // The copy must be taken before the release, because Release clears the message it is given.
    // The copy still refers to the freed block and gives "double free", while the cleared original
    // refers to nothing and gives "invalid free".
    OutputMessage copy = first;
    queue->Release(first);
    try
    {
        queue->Release(copy);
        FAIL() << "no exception";
    }
    catch (const std::logic_error& inError)
    {
        EXPECT_STREQ(inError.what(), "double free");
    }
    try
    {
        queue->Release(first); // cleared by the first release
        FAIL() << "no exception";
    }
    catch (const std::logic_error& inError)
    {
        EXPECT_STREQ(inError.what(), "invalid free");
    }
}

// -- Feedback rings --------------------------------------------------------------------

TEST(FeedbackRing, HoldsCapacityMinusOneAndWraps)
{
    FeedbackRing ring(8);
    std::vector<float> in(10);
    std::iota(in.begin(), in.end(), 1.0f);
    // With capacity 8, one place stays empty to tell a full ring from an empty one, so 7 of the 10
    // samples (1 to 7) go in and the return value reports the short write.
    EXPECT_EQ(ring.Write(in.data(), 10), 7u); // never overwrites unread samples
    std::vector<float> out(10, 0.0f);
    EXPECT_EQ(ring.Read(out.data(), 5), 5u);
    EXPECT_EQ(out[4], 5.0f);
    // Samples 6 and 7 are still unread, so 5 places are free and all 4 samples fit. Writing starts
    // at the last place, index 7, and goes on at indices 0 to 2; the read then gives 6, 7, 1, 2,
    // 3, 4.
    EXPECT_EQ(ring.Write(in.data(), 4), 4u); // wraps at the end
    EXPECT_EQ(ring.Read(out.data(), 10), 6u);
    EXPECT_EQ((std::vector<float>(out.begin(), out.begin() + 6)), (std::vector<float>{6, 7, 1, 2, 3, 4}));
    EXPECT_EQ(ring.Read(out.data(), 10), 0u);
}

TEST_F(ProcessDataFixture, SlotBufferCountSizesRingsForTheRate)
{
    mManager->SetSlotBufferCount(1, 2, 48000.0f);
    ASSERT_EQ(mManager->GetFeedbackStreamCount(1), 2u);
    FeedbackStream* stream = mManager->GetFeedbackStream(1, 1);
    ASSERT_NE(stream, nullptr);
    // The ring holds a fifth of a second plus the one place that stays empty: 48000 / 5 + 1 =
    // 9601, and at 44100 it is 44100 / 5 + 1 = 8821.
    EXPECT_EQ(stream->mRing->GetCapacity(), 9601u);
    // The ring's address serves as its identity: adding a third stream at the same rate must not
    // replace the rings of the existing ones, or their unread samples would be lost.
    const FeedbackRing* before = stream->mRing.get();
    mManager->SetSlotBufferCount(1, 3, 48000.0f); // same rate: rings kept
    EXPECT_EQ(mManager->GetFeedbackStream(1, 1)->mRing.get(), before);
    mManager->SetSlotBufferCount(1, 1, 44100.0f);
    EXPECT_EQ(mManager->GetFeedbackStreamCount(1), 1u);
    EXPECT_EQ(mManager->GetFeedbackStream(1, 0)->mRing->GetCapacity(), 8821u);
}

TEST_F(ProcessDataFixture, RemovedStreamsLeaveTheDisplayRegistry)
{
    mManager->SetSlotBufferCount(1, 2, 48000.0f);
    FeedbackStream* kept = mManager->GetFeedbackStream(1, 0);
    FeedbackStream* removed = mManager->GetFeedbackStream(1, 1);
    Vorlake::DisplayStreams::Publish(kept);
    Vorlake::DisplayStreams::Publish(removed);
    // The address is taken while the stream still exists. After the count is lowered, only this
    // number is used and the pointer is left alone.
    const std::uint64_t removedAddress = Vorlake::DisplayStreams::AddressOf(removed);
    mManager->SetSlotBufferCount(1, 1, 48000.0f);
    // A display holding the old address finds nothing to read.
    EXPECT_FALSE(Vorlake::DisplayStreams::IsPublished(removedAddress));
    EXPECT_TRUE(Vorlake::DisplayStreams::IsPublished(Vorlake::DisplayStreams::AddressOf(kept)));
    float sample = 0.0f;
    Vorlake::DisplayStreams::ReadResult result;
    EXPECT_FALSE(Vorlake::DisplayStreams::Read(removedAddress, &sample, 1, result));
    // A successful read and a count of zero are different answers: true says the stream was found
    // and its rate is valid, and the count says that no samples were waiting. The removed stream
    // gives false instead.
    EXPECT_TRUE(Vorlake::DisplayStreams::Read(Vorlake::DisplayStreams::AddressOf(kept), &sample, 1, result));
    EXPECT_EQ(result.mSampleRate, 48000.0f);
    EXPECT_EQ(result.mCount, 0u);
}

// -- User-interface pushes --------------------------------------------------------------

TEST_F(ProcessDataFixture, KeyboardNotesBecomeMidiForTheirSlots)
{
    // The offset from the first key is the MIDI note number, and the value scales to velocity:
    // offset 60 with 1.0 becomes 0x90, 60, 127. An id without a slot argument reaches the queue of
    // every slot.
    EXPECT_TRUE(Push(Internal(kKeyboardNote1 + 60), 1.0f));
    EXPECT_TRUE(Push(Internal(kKeyboardNote1 + 61), 0.0f));
    for (std::uint32_t slot = 0; slot < ProcessDataManager::kSlotCount; ++slot)
    {
        SCOPED_TRACE(slot);
        auto& queue = mManager->GetSlotQueues(slot).mKeyboardMidiQueue;
        EngineMidiPacket packet{};
        ASSERT_TRUE(queue.Pop(packet));
        EXPECT_EQ(packet.mStatus, 0x90);
        EXPECT_EQ(packet.mData1, 60);
        EXPECT_EQ(packet.mData2, 127);
        // Popping both packets here also leaves each slot's queue empty, which the slot-2 check
        // further down relies on.
        ASSERT_TRUE(queue.Pop(packet));
        EXPECT_EQ(packet.mStatus, 0x80); // value 0: note-off with velocity 0
        EXPECT_EQ(packet.mData1, 61);
        EXPECT_EQ(packet.mData2, 0);
        EXPECT_EQ(packet.mKind, VP::kMidiEventKindShort);
    }
    // A slot-2 keyboard note reaches only slot 2.
    mController.mInstruments[2] = kInstrument;
    mManager->InitSlot(2);
    EXPECT_TRUE(Push(Internal(kKeyboardNote1 + 5, 2), 0.5f));
    EXPECT_TRUE(mManager->GetSlotQueues(0).mKeyboardMidiQueue.Empty());
    EXPECT_EQ(mManager->GetSlotQueues(2).mKeyboardMidiQueue.ReadAvailable(), 1u);
}

TEST_F(ProcessDataFixture, FloatEditGoesStraightToAnIdleEngine)
{
    // With processing off there is no coming block to pick up queued edits, so the push calls the
    // handler at once. The handler receives the engine's id, not the plug-in's, and the input
    // queue has to stay empty or the edit would be applied a second time later.
    mController.mProcessing = false;
    EXPECT_TRUE(Push(kVolume, 0.25f));
    ASSERT_EQ(mHandler.mDirectValues.size(), 1u);
    EXPECT_EQ(mHandler.mDirectValues[0].mId, static_cast<std::int32_t>(EngineIdOf(kVolume)));
    EXPECT_FLOAT_EQ(mHandler.mDirectValues[0].mValue, 0.25f);
    EXPECT_TRUE(mManager->GetSlotQueues(0).mParamInputQueue.Empty());

    // Data too goes directly.
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kWave, bytes, sizeof bytes));
    ASSERT_EQ(mHandler.mDirectData.size(), 1u);
    EXPECT_EQ(mHandler.mDirectData[0].second[7], 8);
    EXPECT_TRUE(mManager->GetSlotQueues(0).mMessageInputQueue.Empty());
}

TEST_F(ProcessDataFixture, EditsWhileProcessingReachTheNextBlock)
{
    EXPECT_TRUE(Push(kVolume, 0.75f));
    EXPECT_TRUE(Push(kCutoff, 0.5f));
    const std::uint8_t bytes[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    EXPECT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kWave, bytes, sizeof bytes));
    // While processing runs, the handler must not be called from the pushing thread; the edits
    // wait in the slot's queues until the next set-up moves them into the record.
    EXPECT_TRUE(mHandler.mDirectValues.empty());

    HostBlock host;
    ASSERT_TRUE(mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true));
    const auto changes = Changes(mRecord);
    ASSERT_EQ(changes.size(), 3u); // the cutoff's twin engine parameter too
    // Changes keep the order in which they were pushed, and a twin follows its own parameter
    // directly: volume, cutoff, then engine parameter 111 with the cutoff's value.
    EXPECT_EQ(changes[0], std::make_pair(static_cast<std::int32_t>(EngineIdOf(kVolume)), 0.75f));
    EXPECT_EQ(changes[1], std::make_pair(static_cast<std::int32_t>(EngineIdOf(kCutoff)), 0.5f));
    EXPECT_EQ(changes[2], std::make_pair(111, 0.5f));
    ASSERT_EQ(mRecord.mDataMessageCount, 1u);
    EXPECT_EQ(mRecord.mDataMessages[0].mId, EngineIdOf(kWave));
    EXPECT_EQ(static_cast<const std::uint8_t*>(mRecord.mDataMessages[0].mBuffer)[0], 9);
    EXPECT_NE(mRecord.mDataMessages[0].mBuffer, bytes); // a copy
    // Tear-down ends the record's use of the copy but does not free it. It puts the block on the
    // release queue, so that memory is freed on the user-interface thread.
    EXPECT_TRUE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true));
    // The copy is released by the next tick on the user-interface thread.
    EXPECT_EQ(mManager->GetSlotQueues(0).mMessageReleaseQueue.ReadAvailable(), 1u);
    mManager->timerCallback();
    EXPECT_TRUE(mManager->GetSlotQueues(0).mMessageReleaseQueue.Empty());
}

TEST_F(ProcessDataFixture, EditForAnotherInstrumentIsDropped)
{
    // The push itself succeeds, since the instrument is compared only when the block is set up.
    // There the handler reports 26, which differs from the instrument the edit was made for, and
    // the change is discarded with a log line.
    EXPECT_TRUE(Push(kVolume, 0.75f));
    FakeHandler otherInstrument(26);
    paramstest::LogLines log;
    HostBlock host;
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &otherInstrument, true);
    EXPECT_EQ(mRecord.mParameterChangeCount, 0u);
    EXPECT_EQ(log.Count(" GUI pushed an internal parameter for the wrong instrument"), 1u);
}

TEST_F(ProcessDataFixture, RefusedPushesLogWhy)
{
    struct Case
    {
        const char* mName;
        std::uint32_t mId;
        std::size_t mSize;
        // The expected return value is kept apart from the log line because the two do not go
        // together: the controller-side parameter is logged as not handled and still returns true.
        bool mResult;
        const char* mLine;
    };
    const std::uint8_t bytes[32] = {};
    const Case cases[] = {
        {"slot out of range", 5 * kSlotStride + 1, 4, false, "out of range param id "},
        {"no descriptor", kVstCount + 10, 4, false,
         "message could not be delivered because descriptor does not exist for param "},
        {"controller-side, not a key", Internal(kEchoed), 4, true, "this message is not handled yet for param Echoed"},
        {"data too large", kWave, 9, false, "message and data size are not coherent for param Wave"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        paramstest::LogLines log;
        CLog::GetInstance()->SetCategoryLevel("internal", kLogDebug);
        EXPECT_EQ(mManager->PushParamDataToProcessorFromUIThread(static_cast<std::int32_t>(c.mId), bytes, c.mSize),
                  c.mResult);
        EXPECT_EQ(log.Count(c.mLine), 1u) << log.All();
    }
    // A variable-size data parameter takes any size.
    EXPECT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kBlob, bytes, sizeof bytes));
}

TEST_F(ProcessDataFixture, FullInputQueuesRefuseAndReleaseTheCopy)
{
    auto& queues = mManager->GetSlotQueues(0);
    // The queue takes exactly its stated capacity; the push after that returns false and leaves
    // the queued edits as they are.
    for (std::size_t i = 0; i < SlotQueues::kParamInputCapacity; ++i)
        ASSERT_TRUE(Push(kVolume, 0.1f));
    {
        paramstest::LogLines log;
        EXPECT_FALSE(Push(kVolume, 0.2f));
        EXPECT_EQ(log.Count(" Push failed in mParamInputQueue for param Volume"), 1u);
    }
    const std::uint8_t bytes[8] = {};
    for (std::size_t i = 0; i < SlotQueues::kMessageInputCapacity; ++i)
        ASSERT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kWave, bytes, sizeof bytes));
    paramstest::LogLines log;
    EXPECT_FALSE(mManager->PushParamDataToProcessorFromUIThread(kWave, bytes, sizeof bytes));
    // The log line ties the refusal to the full queue, as distinct from the limit on data blocks
    // held, which can also make a push return false.
    EXPECT_EQ(log.Count(" Push failed in mMessageInputQueue for param Wave"), 1u);
    // Emptying the queues frees every pending copy (checked by the sanitizer build).
    mManager->FreeQueues(0, true);
    EXPECT_TRUE(queues.mMessageInputQueue.Empty());
    EXPECT_TRUE(queues.mParamInputQueue.Empty());
}

// -- Output values, overflow flag and the timer ------------------------------------------

TEST_F(ProcessDataFixture, OutputOverflowStopsReportsUntilTheNextTick)
{
    HostBlock host;
    // Plays one whole block: set-up, the engine's reported values, then tear-down, which moves the
    // values to the output queue. Values can only be written after set-up, and tear-down's result
    // is true even when the queue had no room.
    auto report = [&](std::uint32_t inCount) {
        mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
        for (std::uint32_t i = 0; i < inCount; ++i)
            mRecord.mOutputParameterChanges[i] = {static_cast<std::int32_t>(EngineIdOf(kVolume)), 0, 0.5f};
        mRecord.mOutputParameterChangeCount = inCount;
        return mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
    };
    // 4096 values fill the queue to the last place without raising the flag; it takes a value that
    // does not fit to raise it.
    ASSERT_TRUE(report(4096));
    EXPECT_FALSE(mManager->GetOutputOverflow(0));
    {
        paramstest::LogLines log;
        ASSERT_TRUE(report(1));
        EXPECT_TRUE(mManager->GetOutputOverflow(0));
        EXPECT_EQ(log.Count("No more space available in the parameter output queue"), 1u);
        ASSERT_TRUE(report(1)); // nothing more is tried while the flag is up
        EXPECT_EQ(log.Count("No more space available in the parameter output queue"), 1u);
    }
    // Each tick delivers at most 512 values; the flag clears after the drain.
    mManager->timerCallback();
    EXPECT_EQ(mController.mReceived.size(), 512u);
    // The flag is down again although 4096 - 512 = 3584 values still wait, so reporting resumes as
    // soon as one tick has made room.
    EXPECT_FALSE(mManager->GetOutputOverflow(0));
    EXPECT_EQ(mController.mReceived[0].mSource, kValueSourceEngine);
    EXPECT_EQ(mController.mReceived[0].mParamId, kVolume);
    // The controller is told to apply once for the whole batch of 512, not once for each value.
    EXPECT_EQ(mController.mApplyCount, 1);
    for (int tick = 0; tick < 7; ++tick)
        mManager->timerCallback();
    // One tick and seven more deliver 8 * 512 = 4096 values. The two values reported during the
    // overflow are not among them: they were dropped, not postponed.
    EXPECT_EQ(mController.mReceived.size(), 4096u);
}

TEST_F(ProcessDataFixture, EngineMessagesReachTheUserInterfaceFiveHundredTwelvePerTick)
{
    // 600 engine messages in one block: the first 512 are forwarded, once logged.
    std::vector<VP::OutputDataBlock> blocks(600);
    // All payloads are created at full size up front, because the blocks keep raw pointers into
    // them and a growing vector would move them.
    std::vector<std::array<std::uint8_t, 8>> payloads(600);
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        payloads[i].fill(static_cast<std::uint8_t>(i));
        blocks[i] = {static_cast<int>(EngineIdOf(kWave)), 0, payloads[i].size(), payloads[i].data()};
    }
    HostBlock host;
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
    mRecord.mEngineOutputMessages = blocks.data();
    mRecord.mEngineOutputMessageCount = 600;
    {
        paramstest::LogLines log;
        ASSERT_TRUE(mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true));
        EXPECT_EQ(log.Count("overflow too many output messages"), 1u);
    }
    // The count is reset by tear-down even though 88 of the 600 messages were not forwarded, so
    // the rest is not carried into the next block.
    EXPECT_EQ(mRecord.mEngineOutputMessageCount, 0u);
    EXPECT_EQ(mManager->GetSlotQueues(0).mMessageOutputQueue.ReadAvailable(), 512u);
    // The payloads are copies: the engine may reuse its buffers at once.
    for (auto& payload : payloads)
        payload.fill(0xEE);
    mManager->timerCallback();
    ASSERT_EQ(mController.mReceived.size(), 512u);
    std::size_t size = 0;
    const std::uint8_t* data = mController.mReceived[300].mValue.GetData(size);
    EXPECT_EQ(size, 8u);
    // Payload i is filled with i modulo 256, so message 300 carries 44. Reading 0xEE here would
    // mean that the queue had kept the engine's pointer instead of the bytes.
    EXPECT_EQ(data[0], 300 % 256);
    EXPECT_EQ(mController.mReceived[300].mParamId, kWave);
}

// A controller during whose delivery the engine keeps sending messages.
class BusyEngineController : public FakeController
{
public:
    // Records the value first, then pushes a new message into the queue that is being drained at
    // that moment. The counter is what ends this: each pushed message is delivered later and comes
    // back here, so without it the queue would never run empty.
    void SetParamValueFromSource(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue) override
    {
        FakeController::SetParamValueFromSource(inSource, inParamId, inValue);
        if (mQueue != nullptr && mExtra > 0)
        {
            const std::uint8_t bytes[4] = {};
            mQueue->Push(static_cast<std::int32_t>(kWave + kSlotStride), bytes, sizeof bytes, false);
            --mExtra;
        }
    }
    // Not owned. While it is null the class behaves like its base.
    MessageOutputQueue* mQueue = nullptr;
    int mExtra = 0;
};

TEST_F(ProcessDataFixture, TimerLogsWhenMoreMessagesWaitThanOneTickTakes)
{
    // Declared before the manager so that it is destroyed after it; the manager holds a pointer to
    // it.
    BusyEngineController controller;
    ProcessDataManager manager;
    manager.SetUp(&controller, &mSlots);
    auto& queue = manager.GetSlotQueues(1).mMessageOutputQueue;
    controller.mQueue = &queue;
    const std::uint8_t bytes[4] = {};
    // Exactly one tick's worth: all 512 are delivered and nothing is left, so no warning is due.
    // The ids carry one slot stride, which makes them slot 1 parameters like the queue they are
    // put on.
    for (int i = 0; i < 512; ++i)
        queue.Push(kWave + kSlotStride, bytes, sizeof bytes, false);
    paramstest::LogLines log;
    manager.timerCallback();
    EXPECT_EQ(log.Count("too many messages pushed on mMessageOutputQueue by audioengine"), 0u);
    for (int i = 0; i < 512; ++i)
        queue.Push(kWave + kSlotStride, bytes, sizeof bytes, false);
    controller.mExtra = 1; // one more arrives while the tick delivers
    manager.timerCallback();
    EXPECT_EQ(log.Count("too many messages pushed on mMessageOutputQueue by audioengine"), 1u);
    // 512 + 1 messages against a limit of 512 leave one behind. It is not lost, and the next tick
    // takes it.
    EXPECT_EQ(queue.ReadAvailable(), 1u);
    manager.timerCallback();
    EXPECT_EQ(queue.ReadAvailable(), 0u);
}

TEST_F(ProcessDataFixture, SlotThreeQueuesAreNeverDrainedByTheTimer)
{
    // The value goes straight onto the queue of slot index 3, without a process block, so only the
    // timer's choice of slots decides whether it arrives.
    ASSERT_TRUE(mManager->AddParameterPacketOnOutputQueue({kVolume, 0, 0.5f}, 3));
    mManager->timerCallback();
    EXPECT_TRUE(mController.mReceived.empty());
    EXPECT_FALSE(mManager->GetSlotQueues(3).mParamOutputQueue.Empty());
}

TEST_F(ProcessDataFixture, DataBlocksStayValidUntilTheirBlockEnds)
{
    // Blocks pushed while the timer runs between process calls: a block's data
    // is freed only after the block that consumed it was torn down.
    HostBlock host;
    const std::uint8_t bytes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Several rounds matter: from the second on, the tick in mid-block finds the previous round's
    // block on the release queue and frees it, while the current one must survive.
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kWave, bytes, sizeof bytes));
        mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
        ASSERT_EQ(mRecord.mDataMessageCount, 1u);
        const auto* data = static_cast<const std::uint8_t*>(mRecord.mDataMessages[0].mBuffer);
        mManager->timerCallback(); // a tick in the middle of the block
        EXPECT_EQ(data[7], 1);     // still owned by the record (the sanitizer build checks the read)
        mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
        EXPECT_EQ(mRecord.mDataMessageCount, 0u);
    }
    mManager->timerCallback();
    EXPECT_TRUE(mManager->GetSlotQueues(0).mMessageReleaseQueue.Empty());
}

TEST_F(ProcessDataFixture, ConsumedBlocksWaitWhenTheReleaseQueueIsFull)
{
    // The timer does not run for a long time: consumed blocks beyond the release
    // queue's capacity are kept and handed over later, never freed on the
    // processing thread and never lost.
    HostBlock host;
    const std::uint8_t bytes[8] = {};
    auto& queues = mManager->GetSlotQueues(0);
    for (int round = 0; round < 3; ++round)
    {
        for (std::size_t i = 0; i < 2000; ++i)
            ASSERT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kWave, bytes, sizeof bytes));
        // One set-up takes all 2000 waiting blocks into the record, which empties the input queue
        // for the next round.
        mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
        mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
    }
    EXPECT_EQ(queues.mMessageReleaseQueue.ReadAvailable(), SlotQueues::kMessageReleaseCapacity);
    // Every block is accounted for: of the 6000 consumed, the release queue holds its capacity and
    // the remainder is counted here. The subtraction is unsigned, so the test needs a capacity of
    // at most 6000.
    EXPECT_EQ(queues.mUnreleasedCount, 6000u - SlotQueues::kMessageReleaseCapacity);
    mManager->timerCallback();
    // The tick has emptied the release queue, but the remainder can only be handed over from the
    // processing side. A block without any new data is enough to do that, and a second tick then
    // frees what it handed over.
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
    mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
    EXPECT_EQ(queues.mUnreleasedCount, 0u);
    mManager->timerCallback();
    EXPECT_TRUE(queues.mMessageReleaseQueue.Empty());
}

TEST_F(ProcessDataFixture, DataBlocksBeyondWhatCanBeHandedBackAreRefusedNotLost)
{
    // Without a timer tick nothing is freed: the user-interface thread may hold
    // only as many blocks as the processing thread can hand back, so none is
    // ever dropped on the processing side.
    HostBlock host;
    const std::uint8_t bytes[8] = {};
    auto& queues = mManager->GetSlotQueues(0);
    std::size_t accepted = 0;
    for (int round = 0; round < 3; ++round)
    {
        // 12000 pushes are tried in all, more than may be held, so refusals are expected and only
        // the accepted ones are counted.
        for (std::size_t i = 0; i < 4000; ++i)
            if (mManager->PushParamDataToProcessorFromUIThread(kWave, bytes, sizeof bytes))
                ++accepted;
        mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
        mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
    }
    EXPECT_EQ(accepted, SlotQueues::kMaxDataBlocksHeld);
    // Each accepted block is either on the release queue or waiting for a place there; a smaller
    // sum would mean that one was dropped.
    EXPECT_EQ(queues.mMessageReleaseQueue.ReadAvailable() + queues.mUnreleasedCount, accepted);

    // Tick, block, tick: the first tick frees the queued blocks, the block hands over the waiting
    // ones, and the second tick frees those.
    mManager->timerCallback();
    mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
    mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
    mManager->timerCallback();
    EXPECT_EQ(queues.mUnreleasedCount, 0u);
    EXPECT_TRUE(queues.mMessageReleaseQueue.Empty());
    // Freeing blocks gives the user-interface thread its allowance back; otherwise the limit, once
    // reached, would refuse data for good.
    EXPECT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kWave, bytes, sizeof bytes));
}

// A manager made without a controller (a tool, this test) brings up the
// message thread its own timer needs, and the timer ticks.
TEST(ProcessDataManagerAlone, ItsTimerTicksWithoutAController)
{
    struct CountingManager : ProcessDataManager
    {
        // Replaces the drain, so the test looks at the timer alone. A plain int is enough, because
        // JUCE calls timers on the message thread, which is the thread that runs the loop below.
        void timerCallback() override { ++mTicks; }
        int mTicks = 0;
    };
    CountingManager manager;
    // This lookup does not create the message manager, so a non-null result shows that it existed
    // before the test asked for it.
    ASSERT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "no message thread";
    // The timer can only fire while messages are dispatched. The loop does so in steps of 10 ms
    // and stops at the first tick, so it ends early in the normal case and gives up after about
    // ten seconds.
    for (int i = 0; i < 1000 && manager.mTicks == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_GT(manager.mTicks, 0);
}
