// Memory stream, parameter change queues and event lists.
#include <gtest/gtest.h>

#include "platform/vst3/eventlist.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/parameterchanges.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(MemoryStream, ReadWriteSeekTell)
{
    // owned() takes over the reference that new created, so the stream is deleted when the IPtr
    // leaves scope.
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    char text[] = "abcdef";
    // Starting at -1 makes sure that a call which never writes the count cannot pass the checks
    // below.
    int32 done = -1;
    EXPECT_EQ(stream->write(text, 6, &done), kResultOk);
    EXPECT_EQ(done, 6);
    int64 pos = -1;
    EXPECT_EQ(stream->tell(&pos), kResultOk);
    EXPECT_EQ(pos, 6);

    struct SeekCase
    {
        int64 offset;
        int32 mode;
        tresult result;
        int64 position;
    };
    // The cases run in order on one six-byte stream, and each starts where the last one ended.
    // From 2, one step forward gives 3; two back from the end gives 6 - 2 = 4. Five back from 4
    // would be -1, so it is refused and the position stays 4, as it does for the unknown mode 7.
    // Position 10 is past the end and still allowed. The last case rewinds to 0 for the read
    // below.
    const SeekCase seeks[] = {
        {2, IBStream::kIBSeekSet, kResultOk, 2},
        {1, IBStream::kIBSeekCur, kResultOk, 3},
        {-2, IBStream::kIBSeekEnd, kResultOk, 4},
        {-5, IBStream::kIBSeekCur, kInvalidArgument, 4},
        {0, 7, kInvalidArgument, 4},
        {10, IBStream::kIBSeekSet, kResultOk, 10},
        {0, IBStream::kIBSeekSet, kResultOk, 0},
    };
    for (const auto& c : seeks)
    {
        int64 result = -1;
        EXPECT_EQ(stream->seek(c.offset, c.mode, &result), c.result) << c.offset << " mode " << c.mode;
        stream->tell(&pos);
        EXPECT_EQ(pos, c.position) << c.offset << " mode " << c.mode;
    }

    char buffer[8] = {};
    // Only six of the eight zeroed bytes are filled, so the buffer stays terminated for the string
    // comparison.
    EXPECT_EQ(stream->read(buffer, 8, &done), kResultOk);
    EXPECT_EQ(done, 6); // short read at the end
    EXPECT_STREQ(buffer, "abcdef");
    // Reading at the end is a success with a count of 0, not an error.
    EXPECT_EQ(stream->read(buffer, 1, &done), kResultOk);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stream->read(buffer, -1, &done), kInvalidArgument);

    // Writing after a seek past the end fills the gap with zeros.
    stream->seek(8, IBStream::kIBSeekSet, nullptr);
    // Two bytes written at position 8 make the size 10: six old bytes, zeros at 6 and 7, then 'a'
    // and 'b'.
    EXPECT_EQ(stream->write(text, 2, &done), kResultOk);
    EXPECT_EQ(stream->getSize(), 10);
    EXPECT_EQ(stream->getData()[6], 0);
    EXPECT_EQ(stream->getData()[7], 0);
    EXPECT_EQ(stream->getData()[9], 'b');

    int64 size = 0;
    // Shrinking cuts the ten bytes to three; a negative size is refused.
    EXPECT_EQ(stream->setStreamSize(3), kResultOk);
    EXPECT_EQ(stream->getStreamSize(size), kResultOk);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(stream->setStreamSize(-1), kInvalidArgument);
}

TEST(MemoryStream, InterfacesShareOneReferenceCount)
{
    // A raw pointer is used because the test drops each reference by hand. The object starts with
    // a count of 1 and the two successful queries raise it to 3.
    auto* stream = new MemoryStream("xyz", 3);
    void* obj = nullptr;
    ASSERT_EQ(stream->queryInterface(ISizeableStream::iid, &obj), kResultOk);
    auto* sizeable = static_cast<ISizeableStream*>(obj);
    ASSERT_EQ(stream->queryInterface(FUnknown::iid, &obj), kResultOk);
    auto* unknown = static_cast<FUnknown*>(obj);
    EXPECT_EQ(stream->getRefCount(), 3);
    // A refused query must also clear the output, which still holds the pointer from the query
    // before.
    EXPECT_EQ(stream->queryInterface(IParamValueQueue::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    int64 size = 0;
    sizeable->getStreamSize(size);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(sizeable->release(), 2u);
    EXPECT_EQ(unknown->release(), 1u);
    EXPECT_EQ(static_cast<IBStream*>(stream)->release(), 0u); // deleted here; ASan checks the rest
}

TEST(ParameterChanges, QueuesKeepPointsInOffsetOrderAndAreReused)
{
    IPtr<ParameterChanges> changes = owned(new ParameterChanges(2));
    int32 index = -1;
    // The queue belongs to the container, so the test does not release it.
    IParamValueQueue* gain = changes->addParameterData(7, index);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes->addParameterData(7, index), gain); // same id, same queue
    EXPECT_EQ(index, 0);

    gain->addPoint(100, 0.5, index);
    // Offset 10 arrives after 100 but sorts before it, so its index is 0 and the older point moves
    // to 1.
    gain->addPoint(10, 0.1, index);
    EXPECT_EQ(index, 0);
    gain->addPoint(100, 0.7, index); // same offset replaces
    EXPECT_EQ(index, 1);
    ASSERT_EQ(gain->getPointCount(), 2);
    int32 offset = 0;
    double value = 0;
    EXPECT_EQ(gain->getPoint(0, offset, value), kResultTrue);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(gain->getPoint(1, offset, value), kResultTrue);
    EXPECT_EQ(offset, 100);
    EXPECT_EQ(value, 0.7);
    EXPECT_EQ(gain->getPoint(2, offset, value), kResultFalse);
    EXPECT_EQ(gain->getPoint(-1, offset, value), kResultFalse);

    for (ParamID id : {8u, 9u, 10u})
        changes->addParameterData(id, index); // grows past the reserve
    // Id 7 and the three new ids make four queues, in the order they were added, so id 10 sits at
    // index 3.
    EXPECT_EQ(changes->getParameterCount(), 4);
    EXPECT_EQ(changes->getParameterData(3)->getParameterId(), 10u);
    EXPECT_EQ(changes->getParameterData(4), nullptr);

    // Clearing resets the count but keeps the queue objects, which is why the old pointer can be
    // compared below.
    changes->clearQueue();
    EXPECT_EQ(changes->getParameterCount(), 0);
    EXPECT_EQ(changes->getParameterData(0), nullptr);
    IParamValueQueue* reused = changes->addParameterData(42, index);
    EXPECT_EQ(reused, gain); // the storage is reused, emptied and renamed
    EXPECT_EQ(reused->getParameterId(), 42u);
    EXPECT_EQ(reused->getPointCount(), 0);
}

TEST(EventList, AddGetAndBoundedSize)
{
    // The capacity is fixed at 2: a third event is refused and the count stays 2.
    IPtr<EventList> list = owned(new EventList(2));
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.sampleOffset = 5;
    e.noteOn = {1, 60, 0.f, 0.5f, 0, -1};
    EXPECT_EQ(list->addEvent(e), kResultOk);
    e.type = Event::kNoteOffEvent;
    // The members come in a different order here: velocity is third in a note-off but fourth in a
    // note-on.
    e.noteOff = {1, 60, 0.f, -1, 0.f};
    EXPECT_EQ(list->addEvent(e), kResultOk);
    EXPECT_EQ(list->addEvent(e), kOutOfMemory);
    EXPECT_EQ(list->getEventCount(), 2);

    Event got{};
    // The list keeps its own copy of each event: the first is still a note-on although e was
    // overwritten with a note-off afterwards.
    EXPECT_EQ(list->getEvent(0, got), kResultOk);
    EXPECT_EQ(got.type, Event::kNoteOnEvent);
    EXPECT_EQ(got.noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(got.noteOn.velocity, 0.5f);
    EXPECT_EQ(got.sampleOffset, 5);
    EXPECT_EQ(list->getEvent(2, got), kInvalidArgument);
    EXPECT_EQ(list->getEvent(-1, got), kInvalidArgument);

    const uint8 sysex[] = {0xF0, 0x7E, 0xF7};
    list->clear();
    e.type = Event::kDataEvent;
    e.data = {3, DataEvent::kMidiSysEx, sysex};
    EXPECT_EQ(list->addEvent(e), kResultOk);
    EXPECT_EQ(list->getEvent(0, got), kResultOk);
    // Only the pointer to the bytes is copied, not the bytes themselves, so whoever adds a data
    // event must keep its buffer alive as long as the event is read.
    EXPECT_EQ(got.data.bytes, sysex);
    EXPECT_EQ(got.data.size, 3u);
}
