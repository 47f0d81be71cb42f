// SPDX-License-Identifier: GPL-3.0-or-later
// Test harness: loads the built engine module with dlopen, exactly as the
// plug-in does, and drives processors through the processor interface.
#pragma once

#include "kyv/ProcessorInterface.h"

#include <dlfcn.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kyvtest
{

namespace VP = Vorlake::Processor;

// Opens a shared library, finds its factory function by name, and offers helpers to run the
// processors that come out of it and record the results. BlockDriver holds queued MIDI events
// until the next block, passes them with its own buffers to ProcessV5, then appends the rendered
// samples to growing output vectors that tests compare. RecordingHandler keeps logged text the
// same way. The module's destructor closes the library, so an EngineModule has to outlive
// everything created through Entry().
class EngineModule
{
public:
    explicit EngineModule(const char* inPath = KYV_PROCESSOR_MODULE)
    {
        // RTLD_NOW resolves every function reference at load, so a missing one throws here and not
        // at some later call; RTLD_LOCAL keeps the module's symbols from satisfying lookups by
        // other libraries.
        mHandle = dlopen(inPath, RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            throw std::runtime_error(std::string("cannot load engine module: ") + dlerror());
        // A library without this symbol does not throw: dlsym gives null and Entry() then returns
        // null.
        mEntry = reinterpret_cast<VP::GetProcessorFactoryFn>(dlsym(mHandle, VP::kGetProcessorFactoryName));
    }
    ~EngineModule()
    {
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    // A copy would close the same handle a second time.
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    VP::GetProcessorFactoryFn Entry() const { return mEntry; }
    void* Symbol(const char* inName) const { return dlsym(mHandle, inName); }

    // The three identification strings that follow the interface pointer.
    static std::string FactoryString(const VP::IProcessorFactory* f, int k)
    {
        // The strings are fixed 256-byte fields after the object's first pointer: with 8-byte
        // pointers, k = 2 starts at byte 8 + 512 = 520. strnlen stops at the field's end even
        // without a terminator.
        const char* base = reinterpret_cast<const char*>(f) + sizeof(void*) + 256 * k;
        return std::string(base, strnlen(base, 256));
    }

private:
    void* mHandle = nullptr;
    VP::GetProcessorFactoryFn mEntry = nullptr;
};

// Records what a processor logs through its handler.
class RecordingHandler final : public VP::IProcessorHandler
{
public:
    void OnEngineLog(const char* inText, int inKind) override
    {
        mMessages.emplace_back(inText);
        mKinds.push_back(inKind);
    }
    void DumpData(const void*, int) override {}
    std::vector<std::string> mMessages;
    std::vector<int> mKinds;
};

struct ProcessorDeleter
{
    void operator()(VP::IProcessor* p) const { delete p; }
};
using ProcessorPtr = std::unique_ptr<VP::IProcessor, ProcessorDeleter>;

// Flushes denormals for the scope, as the plug-in does around engine calls.
class DenormalGuard
{
public:
    // 0x8040 sets flush-to-zero (0x8000) and denormals-are-zero (0x0040), leaving the other
    // control bits as they were. The register belongs to the thread, so the destructor must run on
    // the same one.
    DenormalGuard() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(mSaved); }

private:
    unsigned mSaved;
};

// Drives ProcessV5 with 32-sample stereo blocks and MIDI events.
class BlockDriver
{
public:
    explicit BlockDriver(VP::IProcessor_V5* inProcessor) : mProcessor(inProcessor)
    {
        mChannels[0] = mLeft;
        mChannels[1] = mRight;
        mDataChannels[0] = mScope;
    }

    void NoteOn(int inNote, int inVelocity, int inOffset = 0) { Add(0x90, inNote, inVelocity, inOffset); }
    void NoteOff(int inNote, int inOffset = 0) { Add(0x80, inNote, 0, inOffset); }
    void Add(int inStatus, int inData1, int inData2, int inOffset, uint64_t inKind = VP::kMidiEventKindShort)
    {
        mEvents.push_back({static_cast<uint8_t>(inStatus), static_cast<uint8_t>(inData1), static_cast<uint8_t>(inData2),
                           0, inOffset, inKind});
    }

    // Renders one block; appends its samples to the recorded output.
    bool Block(int inSampleCount = 32, int inChannels = 2)
    {
        DenormalGuard guard;
        VP::VorlakeProcessData data{};
        data.mOutputs = mChannels;
        data.mOutputChannelCount = inChannels;
        data.mSampleCount = inSampleCount;
        data.mMidiEventCount = static_cast<int>(mEvents.size());
        data.mMidiEvents = mEvents.empty() ? nullptr : mEvents.data();
        data.mDataOutputs = mDataChannels;
        data.mDataOutputCount = 1;
        data.mTempo = mTempo;
        data.mPlaying = mPlaying;
        // Four 0xFF bytes form a NaN, which equals nothing, so a sample left unwritten fails a
        // later equality check.
        std::memset(mLeft, 0xFF, sizeof mLeft); // the engine must write every sample
        std::memset(mRight, 0xFF, sizeof mRight);
        const bool ok = mProcessor->ProcessV5(&data);
        // Clearing after the call delivers each queued event exactly once.
        mEvents.clear();
        // The buffers hold 64 samples, which is also the largest block a caller may ask for.
        for (int i = 0; i < inSampleCount && i < 64; ++i)
        {
            mOutLeft.push_back(mLeft[i]);
            mOutRight.push_back(mRight[i]);
        }
        return ok;
    }

    // Events queued beforehand all go into the first of these blocks.
    void Blocks(int inCount)
    {
        for (int i = 0; i < inCount; ++i)
            Block();
    }

    float mTempo = 120.0f;
    uint8_t mPlaying = 0;
    std::vector<float> mOutLeft, mOutRight;
    float mLeft[64] = {}, mRight[64] = {}, mScope[64] = {};

private:
    VP::IProcessor_V5* mProcessor;
    float* mChannels[2];
    float* mDataChannels[1];
    std::vector<VP::VorlakeMIDIPacket> mEvents;
};

} // namespace kyvtest
