// The declarations must match what VST 3 hosts on 64-bit Linux compiled against:
// record sizes and offsets, interface ids as bytes, and the order of virtual methods.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/vst3/vst3.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

static_assert(sizeof(TUID) == 16);
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(sizeof(BusInfo) == 276);
static_assert(sizeof(RoutingInfo) == 12);
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, processContext) == 72);
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, frameRate) == 96);
static_assert(sizeof(Event) == 48);
static_assert(offsetof(Event, type) == 18);
static_assert(offsetof(Event, noteOn) == 24);
static_assert(sizeof(NoteOnEvent) == 20);
static_assert(sizeof(NoteOffEvent) == 16);
static_assert(sizeof(DataEvent) == 16);
static_assert(sizeof(UnitInfo) == 268);
static_assert(sizeof(ProgramListInfo) == 264);
static_assert(sizeof(ViewRect) == 16);

TEST(BinaryLayout, InterfaceIdsAreLaidOutMostSignificantByteFirst)
{
    const unsigned char funknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(FUnknown::iid.getBytes(), funknown, 16), 0);
    const unsigned char component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                         0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    EXPECT_EQ(std::memcmp(IComponent::iid.getBytes(), component, 16), 0);
    EXPECT_EQ(IEditController::iid.getLong1(), 0xDCD7BBE3u);
    EXPECT_EQ(IAudioProcessor::iid.getLong4(), 0x9AAEC33Du);
}

TEST(BinaryLayout, FuidPrintsInTheHostDisplayForm)
{
    // The first four bytes read as one 32-bit number, the next two pairs as 16-bit
    // numbers (little-endian machine), the last eight bytes one by one.
    FUID cid(reinterpret_cast<const char*>("lroVVASIKyv1Proc"));
    EXPECT_EQ(cid.toString(), "566F726C415649534B79763150726F63");
    EXPECT_EQ(cid.toRegistryString(), "{566F726C-4156-4953-4B79-763150726F63}");
    FUID back;
    ASSERT_TRUE(back.fromString("566F726C415649534B79763150726F63"));
    EXPECT_EQ(back, cid);
    // The compatibility interface id prints in the familiar registry order.
    EXPECT_EQ(FUID(reinterpret_cast<const char*>("\x6A\x4B\xFD\x4A\xD7\x35\x40\xC2\xA5\xC3\x14\x14\xFB\x7D\x15\xE6"))
                  .toString(),
              "4AFD4B6A35D7C240A5C31414FB7D15E6");
    for (const char* bad : {"", "566F726C", "566F726C415649534B79763150726F6G", "566F726C415649534B79763150726F6300"})
        EXPECT_FALSE(back.fromString(bad)) << bad;
    EXPECT_EQ(back, cid);
}

namespace
{

// A stream implemented as a plain table of function pointers in the order hosts
// expect, called through our declaration: catches a wrong method order.
struct RawStream
{
    void** vtable;
    int calls[7] = {};
};
int rawIndex(void* self, int index)
{
    static_cast<RawStream*>(self)->calls[index]++;
    return index;
}
tresult rawQuery(void* self, const TUID, void**)
{
    return rawIndex(self, 0);
}
uint32 rawAddRef(void* self)
{
    return uint32(rawIndex(self, 1));
}
uint32 rawRelease(void* self)
{
    return uint32(rawIndex(self, 2));
}
tresult rawRead(void* self, void*, int32, int32*)
{
    return rawIndex(self, 3);
}
tresult rawWrite(void* self, void*, int32, int32*)
{
    return rawIndex(self, 4);
}
tresult rawSeek(void* self, int64, int32, int64*)
{
    return rawIndex(self, 5);
}
tresult rawTell(void* self, int64*)
{
    return rawIndex(self, 6);
}

// The raw object is not a C++ object of the interface type, which is the point;
// keep the sanitizer's dynamic type check out of these calls.
__attribute__((no_sanitize_undefined)) void callEveryMethod(IBStream* stream)
{
    void* obj = nullptr;
    int64 pos = 0;
    char byte = 0;
    EXPECT_EQ(stream->queryInterface(IBStream::iid, &obj), 0);
    EXPECT_EQ(stream->addRef(), 1u);
    EXPECT_EQ(stream->release(), 2u);
    EXPECT_EQ(stream->read(&byte, 1, nullptr), 3);
    EXPECT_EQ(stream->write(&byte, 1, nullptr), 4);
    EXPECT_EQ(stream->seek(0, IBStream::kIBSeekSet, nullptr), 5);
    EXPECT_EQ(stream->tell(&pos), 6);
}

} // namespace

TEST(BinaryLayout, StreamMethodsAreCalledInHostOrder)
{
    void* table[] = {reinterpret_cast<void*>(&rawQuery),   reinterpret_cast<void*>(&rawAddRef),
                     reinterpret_cast<void*>(&rawRelease), reinterpret_cast<void*>(&rawRead),
                     reinterpret_cast<void*>(&rawWrite),   reinterpret_cast<void*>(&rawSeek),
                     reinterpret_cast<void*>(&rawTell)};
    RawStream raw{table};
    callEveryMethod(reinterpret_cast<IBStream*>(&raw));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(raw.calls[i], 1) << i;
}
