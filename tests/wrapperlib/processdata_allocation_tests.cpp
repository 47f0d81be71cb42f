// The audio thread allocates and frees nothing once set up: host parameter
// changes (with MIDI controller helpers and macro targets), user-interface
// edits and data blocks, keyboard notes, host MIDI in and out, engine values,
// engine messages that fit the arena, feedback audio and the keyboard echo.
// Allocations are counted only on the thread that asks for it.
#include "processdata_test_support.h"

#include <cstdlib>
#include <new>
#include <thread>

namespace
{

thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gReleases{0};

void* Allocate(std::size_t inSize)
{
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(inSize != 0 ? inSize : 1))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t inSize, std::align_val_t inAlign)
{
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(inAlign);
    const std::size_t size = (inSize + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size != 0 ? size : align))
        return p;
    throw std::bad_alloc();
}

void Release(void* inPointer) noexcept
{
    if (tCounting && inPointer != nullptr)
        gReleases.fetch_add(1, std::memory_order_relaxed);
    std::free(inPointer);
}

// Counts the allocations of the current thread while it exists.
struct CountThisThread
{
    CountThisThread()
    {
        gAllocations = 0;
        gReleases = 0;
        tCounting = true;
    }
    ~CountThisThread() { tCounting = false; }
};

} // namespace

void* operator new(std::size_t inSize) { return Allocate(inSize); }
void* operator new[](std::size_t inSize) { return Allocate(inSize); }
void* operator new(std::size_t inSize, std::align_val_t inAlign) { return AllocateAligned(inSize, inAlign); }
void* operator new[](std::size_t inSize, std::align_val_t inAlign) { return AllocateAligned(inSize, inAlign); }
void operator delete(void* inPointer) noexcept { Release(inPointer); }
void operator delete[](void* inPointer) noexcept { Release(inPointer); }
void operator delete(void* inPointer, std::size_t) noexcept { Release(inPointer); }
void operator delete[](void* inPointer, std::size_t) noexcept { Release(inPointer); }
void operator delete(void* inPointer, std::align_val_t) noexcept { Release(inPointer); }
void operator delete[](void* inPointer, std::align_val_t) noexcept { Release(inPointer); }
void operator delete(void* inPointer, std::size_t, std::align_val_t) noexcept { Release(inPointer); }
void operator delete[](void* inPointer, std::size_t, std::align_val_t) noexcept { Release(inPointer); }

using namespace pdtest;

TEST_F(ProcessDataFixture, AudioThreadNeitherAllocatesNorFreesOnceSetUp)
{
    // The counter sees what a counting thread allocates and frees.
    std::thread([] {
        CountThisThread count;
        delete new int(1);
        EXPECT_EQ(gAllocations.load(), 1);
        EXPECT_EQ(gReleases.load(), 1);
    }).join();

    mController.mOutputMidi.mEnabled = true;
    mController.mOutputMidi.mMode = 1;
    mController.mMapping.AddMapping(kMacro, kVolume, 0.1f);
    mController.mMapping.AddMapping(kMacro, kCutoff, 0.0f);
    const std::uint32_t helper = kFirstHelper + 7;
    mController.mMidiConfig.SetAssignment(7, 0, {static_cast<std::int32_t>(kCutoff), true, 0.0f, 1.0f, 0, false});
    mHandler.mFeedbackCount = 1;
    mManager->SetSlotBufferCount(0, 1, 48000.0f);

    std::array<std::uint8_t, 256> engineBytes{};
    const VP::OutputDataBlock engineMessage{static_cast<int>(EngineIdOf(kWave)), 0, engineBytes.size(),
                                            engineBytes.data()};
    HostBlock host(64, 2);
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // Edits from the user interface (this thread) before each block.
    auto edit = [&](int inBlock) {
        ASSERT_TRUE(Push(kVolume, 0.5f));
        ASSERT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kWave, data, sizeof data));
        ASSERT_TRUE(Push(Internal(kKeyboardNote1 + static_cast<std::uint32_t>(inBlock % 128)), 0.8f));
    };
    // One block on the audio thread; host inputs are refilled by the host
    // (here before counting starts for the block).
    long allocations = 0;
    long releases = 0;
    auto block = [&](int inBlock, bool inCount) {
        host.mChanges.clearQueue();
        host.AddChange(kVolume, 0, 0.25);
        host.AddChange(kMacro, 0, 0.5);
        host.AddChange(kMacro, 8, 0.6);
        host.AddChange(helper, 4, 0.3);
        host.AddChange(kAllNotesOff, 0, 1.0);
        host.mEvents.clear();
        host.AddNote(true, 60, 1.0f, 2);
        host.AddNote(false, 60, 0.0f, 40);
        host.mOutEvents.clear();
        std::thread audio([&] {
            std::unique_ptr<CountThisThread> count;
            if (inCount)
                count = std::make_unique<CountThisThread>();
            mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
            std::int32_t state = kTransitionNone;
            mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
            mRecord.mOutputParameterChanges[0] = {static_cast<std::int32_t>(EngineIdOf(kVolume)), 0, 0.5f};
            mRecord.mOutputParameterChangeCount = 1;
            mRecord.mEngineOutputMessages = &engineMessage;
            mRecord.mEngineOutputMessageCount = 1;
            mRecord.mOutputMidiEvents[0] = {0x90, 61, 100, 0, 3, VP::kMidiEventKindShort};
            mRecord.mOutputMidiEventCount = 1;
            mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
            if (inCount)
            {
                allocations += gAllocations.load();
                releases += gReleases.load();
                count.reset(); // the counter object itself is freed uncounted
            }
        });
        audio.join();
        (void)inBlock;
    };

    edit(0);
    block(0, false); // the first block may set things up
    mManager->timerCallback();
    for (int i = 1; i < 200; ++i)
    {
        edit(i);
        block(i, true);
        if (i % 4 == 0)
            mManager->timerCallback();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(releases, 0);
    // The blocks did their work.
    EXPECT_GT(mController.mReceivedCount, 0);
    EXPECT_GT(host.mOutEvents.getEventCount(), 0);
}
