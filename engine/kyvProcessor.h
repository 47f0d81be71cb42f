// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's one concrete processor: stored parameter values, data blocks,
// smoothed values, the voice engine and the output lists handed to the host.
#pragma once

#include "engine/Arpeggiator.h"
#include "engine/Modulation.h"
#include "engine/ParamSmoother.h"
#include "engine/ParamTable.h"
#include "engine/RateConverter.h"
#include "engine/StepSequencer.h"
#include "engine/VoiceEngine.h"
#include "engine/effects/EffectChain.h"
#include "kyv/ProcessorInterface.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Oskelund::KyvSynth
{

namespace VP = Vorlake::Processor;

// Supported host sample rates. The largest delay lines are sized for the top.
constexpr float kMinSampleRate = 8000.0f;
constexpr float kMaxSampleRate = 384000.0f;
constexpr int kBlockSize = 32;
constexpr int kMidiOutCapacity = 128;
constexpr int kOutputBlockCapacity = 2;

constexpr const char* kInvalidSampleRateMessage = "## KYV V Processor - Invalid sample rate.";

using SequencerState = StepSequencer;
using ArpeggiatorState = Arpeggiator;

class kyvProcessor final : public VP::IProcessor_V5
{
public:
    kyvProcessor();
    // With an explicit microtuning client (null: none); the default uses the shared one.
    explicit kyvProcessor(mts::Client* inMts);
    ~kyvProcessor() override;
    kyvProcessor(const kyvProcessor&) = delete;
    kyvProcessor& operator=(const kyvProcessor&) = delete;

    // IProcessor
    const VP::Info* GetInfo(int inWantedVersion) override;
    bool Process(void* inData) override;
    bool SetSampleRate(const float* inRate) override;
    bool Initialize(VP::IProcessorHandler* inHandler, void* inContext, bool inFlag) override;
    bool Terminate() override;
    bool Reserved1() override { return true; }
    bool Reserved2() override { return true; }
    bool GetParameterValue(unsigned inIndex, float* outValue) override;
    bool SetParameterValue(unsigned inIndex, float inValue) override;
    bool GetData(unsigned inIndex, void* outBuffer, unsigned* ioSize) override;
    bool SetData(int inIndex, const void* inBuffer, const int* inSize) override;
    bool GetParameterInfo(unsigned inIndex, VP::ParameterInfo* outInfo) override;
    // IProcessor_V2
    int GetInterfaceVersion() override { return 5; }
    int GetParameterCount() override { return static_cast<int>(Params::kParamCount); }
    bool ProcessV2(void*) override { return false; }
    bool SendMidiEvent(const VP::VorlakeMIDIPacket*) override { return true; }
    bool Reset() override;
    bool Reserved3() override { return true; }
    bool Reserved4() override { return false; }
    // IProcessor_V3
    bool BeginParameterChanges() override { return true; }
    bool EndParameterChanges() override { return true; }
    bool GetOutputData(void** outData, int* outCount) override;
    bool GetOutputParameterChanges(const VP::OutputDataBlock** outEntries, int* outCount) override;
    bool GetOutputMidiEvents(const VP::VorlakeMIDIPacket** outEvents, int* outCount) override;
    int GetBlockSize(float) override { return mInfoV3.mBlockSize; }
    bool ProcessV3(void*) override { return false; }
    // IProcessor_V4 / V5
    bool ProcessV5(VP::VorlakeProcessData* ioData) override;
    int GetLatencySamples() override { return mInfoV5.mBlockSize + GetExtraLatency(); }
    int GetExtraLatency() override { return 0; }

    // Engine-side access (effects, tests, benchmarks).
    float StoredValue(unsigned inIndex) const { return inIndex < Params::kValueCount ? mValues[inIndex] : 0.0f; }
    // Writes a display value back (meters, states); no applier runs.
    void PublishValue(unsigned inIndex, float inValue)
    {
        if (inIndex < Params::kValueCount)
            mValues[inIndex] = inValue;
    }
    float SampleRate() const { return mSampleRate; }
    float Tempo() const { return mTempo; }
    VoiceEngine& Voices() { return *mVoices; }
    const VoiceEngine& Voices() const { return *mVoices; }
    const ParamSmoother& MasterVolume() const { return mMasterVol; }
    const ParamSmoother& FxMix(int k) const { return k == 0 ? mFxMix1 : mFxMix2; }
    const ParamSmoother& OutputVolume() const { return mOutputVolume; }
    bool ParallelEffects() const { return mFxParallel; }
    uint32_t OutputUpdateIncrement() const { return mOutputUpdateIncrement; }
    const SequencerState& Sequencer() const { return mSeq; }
    const ArpeggiatorState& Arpeggiator() const { return mArp; }

    // Renders one frame at the internal rate (voices only); exposed for tests.
    void RenderInternalFrame(float& outLeft, float& outRight);
    // Applies one MIDI event as the block renderer does.
    void HandleMidiEvent(const VP::VorlakeMIDIPacket& inEvent);
    EffectChain& Effects() { return *mEffects; }
    const RateConverter& Converter() const { return mRateConverter; }
    // Called once per rendered block with the internal-rate frames (interleaved
    // stereo) before rate conversion: lets tests compare the voice stage bit
    // for bit. Null: none.
    using FrameTap = void (*)(void* inContext, const float* inFrames, int inCount);
    void SetFrameTap(FrameTap inTap, void* inContext)
    {
        mFrameTap = inTap;
        mFrameTapContext = inContext;
    }

private:
    bool Apply(unsigned inIndex, float v);
    // A range of stored values [first, last] and what applies one of them.
    struct ApplierRange
    {
        unsigned first;
        unsigned last;
        bool (*apply)(kyvProcessor& p, unsigned inIndex, float v);
    };
    static const ApplierRange* Appliers(std::size_t& outCount);
    bool ApplyArpeggiatorSwitch(bool inOn);
    bool ApplySustainPedal(bool inDown);
    void ApplyAllNotesOff();
    void FillAllNotesOff();
    void StepSmoothers();
    bool AnySmootherMoving() const;
    // One internal frame; smoothers are stepped when inSmoothing.
    void RenderFrame(float& outLeft, float& outRight, bool inSmoothing);
    // inCount frames (interleaved stereo), as inCount RenderFrame calls: without
    // smoothers or arpeggiator the voices render the frames between two
    // sequencer gates as one span.
    void RenderFrames(float* outFrames, int inCount, bool inSmoothing);
    void UpdateSequencerRate();
    void UpdateArpRate();
    void SetOutputBlock(int inIndex, uint64_t inSize, const void* inData);
    bool PortamentoUsesMono() const;
    MidiOutList MidiOut() { return {mMidiOut, mMidiOutCount, kMidiOutCapacity}; }
    ArpVoiceSink ArpSink() { return {*mVoices, MidiOut(), mDisplayVoice}; }
    void SetupOutputStage();
    void ClearOutputStage();
    // Runs the output stage over the block into ioL/ioR, the analog noise
    // and hum included. Only when the clean output is off, the engine's
    // block is silent and a slot holds an effect that stops on silence do
    // ioL/ioR get the signal without them and outFloor what they add to each
    // sample (32 left, then 32 right); it then returns true: the floor is to
    // be added after the effects.
    bool RunOutputStage(float* ioL, float* ioR, double* outFloor);
    // Adds the analog noise floor of RunOutputStage to a block, each frame
    // scaled by inMixSum when given (parallel routing).
    static void AddOutputFloor(float* ioL, float* ioR, const double* inFloor, const double* inMixSum);
    void PublishDisplayValues();
    void PublishValueIfChanged(unsigned inIndex, float inValue);

    // 1. the handler (the information records are members of the interfaces)
    VP::IProcessorHandler* mHandler = nullptr;
    // 2. stored normalised values
    float mValues[Params::kValueCount] = {};
    // 3. output data blocks
    VP::OutputDataBlock mOutputBlocks[kOutputBlockCapacity]{};
    int mOutputBlockCount = 0;
    // 4. MIDI output
    VP::VorlakeMIDIPacket mMidiOut[kMidiOutCapacity]{};
    int mMidiOutCount = 0;
    // 5. arpeggiator and sequencer, tempo, transport, rate
    ArpeggiatorState mArp;
    SequencerState mSeq;
    float mTempo = 120.0f;
    bool mPlaying = false;
    float mSampleRate = 0.0f;
    double mModLevelInput = 0.5;
    // 6. fourteen smoothers
    ParamSmoother mModLevel;
    ParamSmoother mOpLevel[6];
    ParamSmoother mUnisonDetune;
    ParamSmoother mPan[6];
    // 7. voice engine (LFOs live inside it)
    std::unique_ptr<VoiceEngine> mVoices;
    // 8. internal-rate converter
    RateConverter mRateConverter;
    // 9. output stage: noise, hum, DC blockers, lowpasses, volume
    uint32_t mNoiseSeed = 0x20160926;
    double mNoiseAmplitude = 1.0;
    double mNoise1 = 0.0, mNoise2 = 0.0;
    double mPeakState[2] = {}, mShelfState[2] = {};
    double mHumPhase = 0.0;
    double mDcIn[2] = {}, mDcOut[2] = {};
    double mLow1[2] = {}, mLow2[2] = {};
    double mDcPole = 0.0, mLowK = 0.0, mNoiseC = 0.0, mHumStep = 0.0;
    double mPeakB[3] = {}, mPeakA[2] = {}, mShelfB[3] = {}, mShelfA[2] = {};
    ParamSmoother mOutputVolume;
    // 10. effect slots
    std::unique_ptr<EffectChain> mEffects;
    // 11. effect routing and mixes
    bool mFxParallel = false;
    ParamSmoother mFxMix1;
    ParamSmoother mFxMix2;
    ParamSmoother mMasterVol;
    // 12. raw data blocks
    uint8_t mAlgMatrix[Params::kAlgMatrixSize] = {};
    uint8_t mLevelScaleData[6][Params::kLevelScaleDataSize] = {};
    float mOscopeFreq[6] = {};
    // display output stage
    uint32_t mOutputUpdateAccumulator = 0;
    uint32_t mOutputUpdateIncrement = 1;
    // note input for the modulation sources
    int mLastNote = 60;
    float mLastKeyPosition = 0.0f;
    float mLastVelocity = 0.0f;
    float mPressure[128] = {};
    float mMaxPressure = 0.0f;
    int mDisplayVoice = -1;
    // modulation matrix, bound to the members above
    ModulationMatrix mMatrix;
    FrameTap mFrameTap = nullptr;
    void* mFrameTapContext = nullptr;
};

} // namespace Oskelund::KyvSynth
