// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/kyvProcessor.h"

#include "engine/Tables.h"
#include "platform/mts/MtsClient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace Oskelund::KyvSynth
{
namespace
{

using namespace Params;

// Picked by Choice(v, 8) in the kPitchModSens applier, so the number of entries and the step count
// in that call have to change together.
constexpr int kPitchModSensTable[8] = {0, 10, 20, 33, 55, 92, 153, 255};

// Turns a 0..1 control into a gain with a double exponential, steep at the bottom and flat at the
// top. 0 gives 0.0001 (-80 dB), 0.5 about 1.78 and 1 about 15.85 (+24 dB); unity lies near 0.4376.
// The result is above zero even at 0, so a closed mix is very quiet rather than muted.
double MixGain(float v)
{
    return std::exp(3.390458969917448 - 12.60079934189363 * std::exp(-3.0 * v));
}

// A count of 0 yields true, which lets SetData accept a level-scale block without points.
bool AllFinite(const float* values, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

} // namespace

// Uses the process-wide tuning client; the other constructor takes the client from its caller.
kyvProcessor::kyvProcessor() : kyvProcessor(&mts::Client::Shared()) {}

// The voice engine and the effect chain must exist before the matrix is bound and before
// SetSampleRate runs, since both steps use them. SetSampleRate does its full set-up only for a
// rate that differs from mSampleRate.
kyvProcessor::kyvProcessor(mts::Client* inMts)
{
    // In field order: parameter count, 2 outputs, no inputs, 1 data stream, block size, record
    // version. The parameter count stays 0 until Initialize fills it in.
    mInfoV3 = {0, 2, 0, 1, kBlockSize, 3};
    mInfoV4 = {0, 2, 0, 1, kBlockSize, 4, 0};
    mInfoV5 = {0, 2, 0, 1, kBlockSize, 5, 0, 0};
    // Index -1 marks an entry without a parameter. Readers go by mOutputBlockCount, not by this
    // mark.
    for (auto& block : mOutputBlocks)
        block = {-1, 0, 0, nullptr};
    mVoices = std::make_unique<VoiceEngine>(inMts);
    mEffects = std::make_unique<EffectChain>();
    // The bindings are raw pointers into this object and its two engines, so the processor has to
    // stay at one address while the matrix is in use.
    ModulationBindings b;
    b.values = mValues;
    b.voices = mVoices.get();
    b.outputVolume = &mOutputVolume;
    b.opLevel = mOpLevel;
    b.pan = mPan;
    b.modLevel = &mModLevel;
    b.modLevelInput = &mModLevelInput;
    b.sequencer = &mSeq;
    b.arpeggiator = &mArp;
    b.effects = mEffects.get();
    b.tempo = &mTempo;
    b.lastNote = &mLastNote;
    b.lastKeyPosition = &mLastKeyPosition;
    b.lastVelocity = &mLastVelocity;
    b.maxPressure = &mMaxPressure;
    mMatrix.Bind(b);
    const float rate = 44100.0f;
    SetSampleRate(&rate);
}

kyvProcessor::~kyvProcessor() = default;

// The wanted version is ignored and the newest of the three records filled here is returned. The
// cast relies on Info_V5 starting with the same fields as Info. The record is a member, so the
// pointer is good for as long as the processor lives.
const VP::Info* kyvProcessor::GetInfo(int)
{
    return reinterpret_cast<const VP::Info*>(&mInfoV5);
}

// Refuses the untyped block operation; rendering goes through ProcessV5.
bool kyvProcessor::Process(void*)
{
    return false;
}

// Keeps the handler so that SetSampleRate can report a refused rate, and enters the parameter
// count in all three records. It does not touch the sample rate or the stored values.
bool kyvProcessor::Initialize(VP::IProcessorHandler* inHandler, void*, bool)
{
    mHandler = inHandler;
    mInfoV3.mParameterNumber = mInfoV4.mParameterNumber = mInfoV5.mParameterNumber = GetParameterCount();
    return Reset();
}

bool kyvProcessor::Terminate()
{
    return Reserved3();
}

bool kyvProcessor::GetParameterInfo(unsigned inIndex, VP::ParameterInfo* outInfo)
{
    return Params::FillParameterInfo(inIndex, outInfo);
}

bool kyvProcessor::GetParameterValue(unsigned inIndex, float* outValue)
{
    // A null place to write to is refused rather than written through.
    if (inIndex >= kValueCount || outValue == nullptr)
        return false;
    // Asked from the voice engine at the moment of the call, so the answer does not depend on what
    // mValues holds at this index.
    if (inIndex == kMtsHasMaster)
        *outValue = mVoices->HasTuningMaster() ? 1.0f : 0.0f;
    else
        *outValue = mValues[inIndex];
    return true;
}

// Clamps the value, applies it and then stores it. The order matters: appliers find the previous
// value still in mValues, and a value that an applier refuses leaves the store unchanged.
bool kyvProcessor::SetParameterValue(unsigned inIndex, float inValue)
{
    if (inIndex >= kValueCount)
        return false;
    // NaN and values below 0 become 0, values above 1 become 1.
    float v = inValue >= 0.0f ? (inValue <= 1.0f ? inValue : 1.0f) : 0.0f;
    // An unchanged value costs nothing, except for kAllNotesOff, which is a trigger: sending the
    // same value twice has to act twice.
    if (v == mValues[inIndex] && inIndex != kAllNotesOff)
        return true;
    if (!Apply(inIndex, v))
        return false;
    mValues[inIndex] = v;
    return true;
}

// Sets these smoothers to fixed values without consulting mValues, and leaves voices, arpeggiator
// and sequencer alone. The fixed noise seed makes the noise sequence repeat from one reset to the
// next.
bool kyvProcessor::Reset()
{
    for (auto& s : mOpLevel)
        s.Jump(1.0);
    for (auto& s : mPan)
        s.Jump(0.5);
    mOutputVolume.Jump(1.0);
    mFxMix1.Jump(0.5);
    mFxMix2.Jump(0.5);
    mMasterVol.Jump(1.0);
    mNoiseSeed = 0x20160926;
    return true;
}

// Changing the rate stops all notes, hands the new rate to every stage and then applies every
// stored value again, because increments and coefficients derived from those values depend on the
// rate. A refused rate returns before anything has changed.
bool kyvProcessor::SetSampleRate(const float* inRate)
{
    if (inRate == nullptr)
        return false;
    const float rate = *inRate;
    // Refuses NaN, infinities and rates outside what the delay lines and the
    // rate converter are sized for.
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate))
    {
        if (mHandler != nullptr)
            mHandler->OnEngineLog(kInvalidSampleRateMessage, 2);
        return false;
    }
    // Setting the same rate again is a success without side effects, so sounding notes carry on.
    if (rate == mSampleRate)
        return true;
    mOutputUpdateAccumulator = 0;
    mArp.Clear();
    mArp.mRandom = 1;
    mSeq.ResetTiming();
    // The constant is 60 times 2^32, so the 32-bit accumulator in ProcessV5 wraps 60 times a
    // second. At 48000 Hz this gives 5368709 per sample, or 171798688 per block of 32, which wraps
    // after about 25 blocks. The lower bound of 1 keeps the accumulator moving.
    mOutputUpdateIncrement = std::max<uint32_t>(1, static_cast<uint32_t>(257698037760.0 / rate));
    mSampleRate = rate;
    mModLevel.SetRate(ParamSmoother::kFastRate, rate);
    for (auto& s : mOpLevel)
        s.SetRate(ParamSmoother::kFastRate, rate);
    mOutputVolume.SetRate(ParamSmoother::kFastRate, rate);
    mUnisonDetune.SetRate(ParamSmoother::kSlowRate, rate);
    for (auto& s : mPan)
        s.SetRate(ParamSmoother::kSlowRate, rate);
    mFxMix1.SetRate(ParamSmoother::kSlowRate, rate);
    mFxMix2.SetRate(ParamSmoother::kSlowRate, rate);
    mMasterVol.SetRate(ParamSmoother::kSlowRate, rate);
    // Notes are dropped before the converter, output stage and effects take the new rate, so no
    // voice runs on across the change.
    mVoices->ClearNoteState();
    mVoices->ResetVoices(true);
    mRateConverter.SetSampleRate(rate);
    SetupOutputStage();
    mEffects->SetSampleRate(rate);
    mOutputVolume.Snap();
    mFxMix1.Snap();
    mFxMix2.Snap();
    mMasterVol.Snap();
    // Queues the address of mSampleRate, not a copy, so the host reads whatever rate is current
    // when it looks.
    SetOutputBlock(static_cast<int>(kOscopeSampleRate), kOscopeSampleRateSize, &mSampleRate);
    // Runs after all stages know the rate. Since each value is applied over itself, the
    // destination applier sees no change and releases nothing, and the arpeggiator switch returns
    // early. The kAllNotesOff applier ignores its value, so this pass also queues the
    // all-notes-off messages.
    for (unsigned i = 0; i < kValueCount; ++i)
        Apply(i, mValues[i]);
    // Settled after the loop because the loop has just set the targets of modulation level, pan
    // and detune.
    mModLevel.Settle();
    for (auto& s : mOpLevel)
        s.Settle();
    mUnisonDetune.Settle();
    for (auto& s : mPan)
        s.Settle();
    return true;
}

// Keeps at most one pending entry per parameter: a second call for the same index overwrites the
// first. Just the pointer is kept, so inData must outlive the host's read; callers pass members of
// this object.
void kyvProcessor::SetOutputBlock(int inIndex, uint64_t inSize, const void* inData)
{
    for (int i = 0; i < mOutputBlockCount; ++i)
    {
        if (mOutputBlocks[i].mIndex == inIndex)
        {
            mOutputBlocks[i].mSize = inSize;
            mOutputBlocks[i].mData = inData;
            return;
        }
    }
    // With the table full, a new index is dropped, while indices already pending can still be
    // updated.
    if (mOutputBlockCount < kOutputBlockCapacity)
        mOutputBlocks[mOutputBlockCount++] = {inIndex, 0, inSize, inData};
}

// Reports no data at all; either pointer may be null.
bool kyvProcessor::GetOutputData(void** outData, int* outCount)
{
    if (outData != nullptr)
        *outData = nullptr;
    if (outCount != nullptr)
        *outCount = 0;
    return true;
}

bool kyvProcessor::GetOutputParameterChanges(const VP::OutputDataBlock** outEntries, int* outCount)
{
    // Without both places to write to nothing is handed out, and the entries
    // stay pending for a call that can take them.
    if (outEntries == nullptr || outCount == nullptr)
        return false;
    *outEntries = mOutputBlockCount > 0 ? mOutputBlocks : nullptr;
    *outCount = mOutputBlockCount;
    // Marks the entries as taken, yet the host still holds a pointer into mOutputBlocks. It has to
    // read them before the next SetOutputBlock, which starts filling again from entry 0.
    mOutputBlockCount = 0;
    return true;
}

bool kyvProcessor::GetOutputMidiEvents(const VP::VorlakeMIDIPacket** outEvents, int* outCount)
{
    // As above: the events stay pending for a call that can take them.
    if (outEvents == nullptr || outCount == nullptr)
        return false;
    *outEvents = mMidiOutCount > 0 ? mMidiOut : nullptr;
    *outCount = mMidiOutCount;
    // As with the output blocks, the array handed out is reused for the next events, so the host
    // has to read it first.
    mMidiOutCount = 0;
    return true;
}

// ---------------------------------------------------------------- data blocks

bool kyvProcessor::GetData(unsigned inIndex, void* outBuffer, unsigned* ioSize)
{
    // Serves the data parameters, kFirstData up to kParamCount; the plain values are read through
    // GetParameterValue.
    if (inIndex < kFirstData || inIndex >= kParamCount || outBuffer == nullptr || ioSize == nullptr)
        return false;
    // The size has to match exactly. It is not written back, so a caller with a wrong size learns
    // nothing but the refusal.
    if (*ioSize != DataSize(inIndex))
        return false;
    // The chain leans on the index order: apart from kAlgMatrix, whatever lies below kOscopeFreq
    // counts as a level-scale block. The last branch answers the oscilloscope stream with zeros,
    // as its samples travel through mDataOutputs in ProcessV5.
    if (inIndex == kAlgMatrix)
        std::memcpy(outBuffer, mAlgMatrix, kAlgMatrixSize);
    else if (inIndex < kOscopeFreq)
        std::memcpy(outBuffer, mLevelScaleData[inIndex - kOpLevelScaleData], kLevelScaleDataSize);
    else if (inIndex == kOscopeFreq)
        std::memcpy(outBuffer, mOscopeFreq, kOscopeFreqSize);
    else if (inIndex == kOscopeSampleRate)
        std::memcpy(outBuffer, &mSampleRate, kOscopeSampleRateSize);
    else
        std::memset(outBuffer, 0, kOscopeStreamSize);
    return true;
}

bool kyvProcessor::SetData(int inIndex, const void* inBuffer, const int* inSize)
{
    // The limits are cast to int rather than the index to unsigned, so a negative index is refused
    // instead of turning into a huge one.
    if (inIndex < static_cast<int>(kFirstData) || inIndex >= static_cast<int>(kParamCount) || inSize == nullptr ||
        inBuffer == nullptr)
        return false;
    const auto index = static_cast<unsigned>(inIndex);
    // The sign is tested before the cast for the same reason.
    if (*inSize < 0 || static_cast<unsigned>(*inSize) != DataSize(index))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(inBuffer);
    if (index == kAlgMatrix)
    {
        std::memcpy(mAlgMatrix, bytes, kAlgMatrixSize);
        // The bytes are joined with the lowest first, independent of the machine's byte order. The
        // shift holds for at most 8 bytes.
        uint64_t stream = 0;
        for (unsigned i = 0; i < kAlgMatrixSize; ++i)
            stream |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        // Seven masks of six bits each lie back to back, 42 bits in all, and so cross byte
        // borders. A first byte of 0x41 with zeros after it gives mask 0 = 1 (its low six bits)
        // and mask 1 = 1 (its bit 6).
        uint8_t masks[7];
        for (int k = 0; k < 7; ++k)
            masks[k] = static_cast<uint8_t>((stream >> (6 * k)) & 0x3F);
        mVoices->SetAlgorithm(masks);
        return true;
    }
    if (index < kOscopeFreq)
    {
        // Host state and presets are outside input: the point count must fit
        // the arrays and every value in use must be a finite number.
        uint32_t n;
        // Block layout: the point count at byte 0, 32 x values at 4, 32 y values at 132 and 31
        // curve values at 260, one for each gap between neighbouring points. The copies avoid any
        // demand on the alignment of the host's buffer.
        float x[32], y[32], c[31];
        std::memcpy(&n, bytes, 4);
        std::memcpy(x, bytes + 4, sizeof x);
        std::memcpy(y, bytes + 132, sizeof y);
        std::memcpy(c, bytes + 260, sizeof c);
        if (n > 32)
            return false;
        // Just the entries in use are checked. Entries past the count may hold anything and are
        // stored along with the rest, so readers must respect the count.
        if (!AllFinite(x, n) || !AllFinite(y, n) || (n > 1 && !AllFinite(c, n - 1)))
            return false;
        const unsigned op = index - kOpLevelScaleData;
        // Stored after all checks, so a refused block leaves the previous curve in place. The
        // voice engine is given the stored copy, not the host's buffer, which may vanish after the
        // call.
        std::memcpy(mLevelScaleData[op], bytes, kLevelScaleDataSize);
        mVoices->SetLevelScaleData(static_cast<int>(op), mLevelScaleData[op]);
        return true;
    }
    return true; // display blocks: accepted and ignored
}

// ---------------------------------------------------------------- appliers

void kyvProcessor::FillAllNotesOff()
{
    MidiOut().FillAllNotesOff();
}

// The arpeggiator is cleared together with the voices: with its keys left in place, its next step
// could start notes again.
void kyvProcessor::ApplyAllNotesOff()
{
    FillAllNotesOff();
    mArp.Clear();
    mVoices->ClearNoteState();
    mVoices->ResetVoices(true);
}

bool kyvProcessor::PortamentoUsesMono() const
{
    return mVoices->IsMonoAllocation();
}

// Takes everything from mValues and mTempo rather than from arguments. That suits the tempo change
// in ProcessV5, but an applier has to put its new value into mValues before calling.
void kyvProcessor::UpdateSequencerRate()
{
    mSeq.SetRate(Switch(mValues[kSeqSync]), mValues[kSeqRate], mValues[kSeqRatio], mTempo);
}

void kyvProcessor::UpdateArpRate()
{
    mArp.SetRate(Switch(mValues[kArpSync]), mValues[kArpRate], mValues[kArpRatio], mTempo);
}

// How each stored value reaches the engine: one applier per range of
// indices, in index order. Values outside every range are stored only
// (controllers the voice engine reads, macros, microtuning mode).
const kyvProcessor::ApplierRange* kyvProcessor::Appliers(std::size_t& outCount)
{
    using P = kyvProcessor;
    // Both ends of a range are inclusive. An applier gets the processor, the parameter index and
    // the clamped value; returning false makes SetParameterValue refuse the change. A new range
    // has to be inserted at its place in index order, or the check below the table stops the
    // build.
    static constexpr ApplierRange kTable[] = {
        {kFeedback, kFeedback,
         [](P& p, unsigned, float v) {
             // The result falls as the control rises: just above 0 it is near 512, at 0.5 it is 45
             // and at 1 it is 4. Zero needs its own case because the formula would give 512 there
             // instead of 0.
             p.mVoices->SetGlobalFeedback(v == 0.0f ? 0 : static_cast<int>(std::exp2(9.0 - 7.0 * v)));
             return true;
         }},
        {kLfoStart, kLfo1PmDepth - 1,
         [](P& p, unsigned i, float v) {
             // The quotient selects the LFO and the remainder the parameter within it; operators,
             // envelopes and effect slots are addressed the same way.
             Lfo& l = p.mVoices->GetLfo(static_cast<int>((i - kLfoStart) / kLfoSize));
             switch ((i - kLfoStart) % kLfoSize)
             {
                 case kLfoWave:
                     l.mWave = Choice(v, 6);
                     break;
                 case kLfoRate:
                     l.SetRateStep(Choice(v, 100));
                     break;
                 case kLfoRatio:
                     l.mSyncIncrement = LfoSyncIncrement(v);
                     break;
                 case kLfoDelay:
                     l.SetDelayStep(Choice(v, 100));
                     break;
                 case kLfoRetrig:
                     l.mRetrig = Switch(v);
                     break;
                 case kLfoSync:
                     l.mSync = Switch(v);
                     break;
                 default:
                     break; // phase: a display value
             }
             return true;
         }},
        {kLfo1PmDepth, kLfo1AmDepth,
         [](P& p, unsigned i, float v) {
             // Integer scaling that stretches step 99 to 255 (99 * 165 / 64 = 255.2). The
             // multiplication has to come first, since 165 / 64 alone would round down to 2.
             const int depth = Choice(v, 100) * 165 / 64;
             if (i == kLfo1PmDepth)
                 p.mVoices->SetPmDepth(depth);
             else
                 p.mVoices->SetAmDepth(depth);
             return true;
         }},
        {kPitchModSens, kPitchModSens,
         [](P& p, unsigned, float v) {
             p.mVoices->SetPmSensitivity(kPitchModSensTable[Choice(v, 8)]);
             return true;
         }},
        {kOpStart, kPitchEnvAmount - 1,
         [](P& p, unsigned i, float v) {
             const int op = static_cast<int>((i - kOpStart) / kOpSize);
             const unsigned pos = (i - kOpStart) % kOpSize;
             // Pan is kept out of the voice engine's parameters so that it glides: StepSmoothers
             // passes the smoothed value on frame by frame.
             if (pos == kOpCarrierPan)
             {
                 p.mPan[op].SetTarget(v);
                 return true;
             }
             return p.mVoices->SetOperatorParam(op, pos, v);
         }},
        {kPitchEnvAmount, kPitchEnvAmount,
         [](P& p, unsigned, float v) {
             p.mVoices->SetPitchEnvAmount(v);
             return true;
         }},
        {kPitchEnvStart, kModSourceStart - 1,
         [](P& p, unsigned i, float v) {
             // Envelopes of this range are numbered from 6 in the voice engine, the same numbering
             // that PublishDisplayValues walks from 0 to 8.
             return p.mVoices->SetEnvelopeParam(static_cast<int>((i - kPitchEnvStart) / kEnvSize) + 6,
                                                (i - kPitchEnvStart) % kEnvSize, v);
         }},
        {kModDestStart, kModAmountStart - 1,
         [](P& p, unsigned i, float v) {
             // A row leaving its destination gives it back its unmodulated value.
             const int old = Choice(p.mValues[i], ModulationMatrix::kDestinationCount);
             // Depends on mValues still holding the old destination, as SetParameterValue stores
             // after applying. Destination 0 has nothing to give back.
             if (old != 0 && Choice(v, ModulationMatrix::kDestinationCount) != old)
                 p.mMatrix.ReleaseDestination(old);
             return true;
         }},
        {kModLevel, kModLevel,
         [](P& p, unsigned, float v) {
             // An input of 0.5 leaves the knob as it is; the sum is clamped and then spread over
             // -1..1. A knob at 0.7 gives 0.4 with input 0.5, and the full 1 with input 0.9, where
             // the sum of 1.1 is cut to 1.
             p.mModLevel.SetTarget(2.0 * std::clamp(v + p.mModLevelInput - 0.5, 0.0, 1.0) - 1.0);
             return true;
         }},
        {kSeqSync, kSeqRatio,
         [](P& p, unsigned i, float v) {
             // UpdateSequencerRate reads the store, so the new value is lent to it for the call.
             // The old one goes back afterwards and the final store is left to SetParameterValue.
             const float old = p.mValues[i];
             p.mValues[i] = v;
             p.UpdateSequencerRate();
             p.mValues[i] = old;
             return true;
         }},
        {kSeqMode, kSeqMode,
         [](P& p, unsigned, float v) {
             p.mSeq.SetMode(Choice(v, 4));
             return true;
         }},
        {kSeqFreeRun, kSeqFreeRun,
         [](P& p, unsigned, float v) {
             p.mSeq.SetFreeRun(Switch(v));
             return true;
         }},
        {kSeqSteps, kSeqSteps,
         [](P& p, unsigned, float v) {
             p.mSeq.SetStepCountValue(v);
             return true;
         }},
        {kSeqValueStart, kSeqRampStart - 1,
         [](P& p, unsigned i, float v) {
             p.mSeq.SetStepValue(static_cast<int>(i - kSeqValueStart), v);
             return true;
         }},
        {kSeqRampStart, kSeqState - 1,
         [](P& p, unsigned i, float v) {
             // One range covers both flag blocks; this works because the gate flags follow
             // directly after the ramp flags in index order.
             const bool ramp = i < kSeqGateStart;
             const auto step = static_cast<int>(i - (ramp ? kSeqRampStart : kSeqGateStart));
             p.mSeq.SetStepFlag(step, ramp ? StepSequencer::kRamp : StepSequencer::kGate, Switch(v));
             return true;
         }},
        {kArp, kArp, [](P& p, unsigned, float v) { return p.ApplyArpeggiatorSwitch(Switch(v)); }},
        {kArpHold, kArpHold,
         [](P& p, unsigned, float v) {
             p.mArp.mHold = Switch(v);
             // Switching hold off lets go of the keys that just the hold was keeping.
             if (!p.mArp.mHold)
                 p.mArp.DropHoldLatched();
             return true;
         }},
        {kArpSync, kArpRatio,
         [](P& p, unsigned i, float v) {
             // The new value is lent to the store for the call, as in the sequencer range.
             const float old = p.mValues[i];
             p.mValues[i] = v;
             p.UpdateArpRate();
             p.mValues[i] = old;
             return true;
         }},
        {kArpMode, kArpMode,
         [](P& p, unsigned, float v) {
             p.mArp.SetMode(Choice(v, 6));
             return true;
         }},
        {kArpOctave, kArpOctave,
         [](P& p, unsigned, float v) {
             p.mArp.SetOctaveCountValue(v);
             return true;
         }},
        {kKeyTranspose, kKeyTranspose,
         [](P& p, unsigned, float v) {
             p.mVoices->SetTranspose(Choice(v, 49));
             return true;
         }},
        {kTuning, kTuning,
         [](P& p, unsigned, float v) {
             p.mVoices->SetMasterTuning(Choice(v, 128) * 4);
             return true;
         }},
        {kMonoMode, kMonoMode,
         [](P& p, unsigned, float v) {
             // Mono and poly each have their own portamento switch, and the switch appliers ignore
             // the one not in use. A change of allocation therefore has to fetch the stored switch
             // of the new mode here.
             const bool mono = Switch(v);
             p.mVoices->SetMono(mono);
             p.mVoices->SetPortamento(Switch(p.mValues[mono ? kPortaMono : kPortaPoly]));
             return true;
         }},
        {kNumPoly, kNumPoly,
         [](P& p, unsigned, float v) {
             // Gives 1 to 32 voices: 0 yields 1, 0.5 yields 17, and 1 would yield 33 without the
             // cap. The unison count below works alike.
             p.mVoices->SetPolyphony(std::min(static_cast<int>(32 * v) + 1, 32));
             return true;
         }},
        {kNumUnison, kNumUnison,
         [](P& p, unsigned, float v) {
             p.mVoices->SetUnisonCount(std::min(static_cast<int>(32 * v) + 1, 32));
             return true;
         }},
        {kUnisonDetune, kUnisonDetune,
         [](P& p, unsigned, float v) {
             // The setting goes to the engine at once, while the spread follows through the
             // smoother that StepSmoothers advances.
             p.mVoices->SetUnisonDetune(v);
             p.mUnisonDetune.SetTarget(v);
             return true;
         }},
        {kPitchBendRange, kPitchBendRange,
         [](P& p, unsigned, float v) {
             p.mVoices->SetPitchBendRange(Choice(v, 25));
             return true;
         }},
        {kPitchBendStep, kPitchBendStep,
         [](P& p, unsigned, float v) {
             p.mVoices->SetPitchBendStep(Choice(v, 25));
             return true;
         }},
        {kPortaMono, kPortaPoly,
         [](P& p, unsigned i, float v) {
             // Only the switch of the allocation in use acts now.
             if (p.PortamentoUsesMono() == (i == kPortaMono))
                 p.mVoices->SetPortamento(Switch(v));
             return true;
         }},
        {kPortaGliss, kPortaGliss,
         [](P& p, unsigned, float v) {
             p.mVoices->SetGlissando(Switch(v));
             return true;
         }},
        {kPortaTime, kPortaTime,
         [](P& p, unsigned, float v) {
             // The table is read backwards, so the lowest setting takes entry 99 and step 99 takes
             // entry 0.
             p.mVoices->SetPortamentoRate(Tables::kRate[99 - Choice(v, 100)]);
             return true;
         }},
        {kDacMode, kDacMode,
         [](P& p, unsigned, float v) {
             p.mVoices->SetDac(Switch(v));
             return true;
         }},
        {kFxMode, kFxMode,
         [](P& p, unsigned, float v) {
             // The mixes snap just on the change from serial to parallel, so that the parallel
             // paths start at their set levels. Setting parallel again leaves a running glide
             // alone.
             const bool parallel = Switch(v);
             if (parallel && !p.mFxParallel)
             {
                 p.mFxMix1.Snap();
                 p.mFxMix2.Snap();
             }
             p.mFxParallel = parallel;
             return true;
         }},
        {kFxStart, kFxMix1 - 1,
         [](P& p, unsigned i, float v) {
             return p.mEffects->Set((i - kFxStart) / kFxSize, (i - kFxStart) % kFxSize, v);
         }},
        {kFxMix1, kFxMix1,
         [](P& p, unsigned, float v) {
             p.mFxMix1.SetTarget(MixGain(v));
             return true;
         }},
        {kFxMix2, kFxMix2,
         [](P& p, unsigned, float v) {
             p.mFxMix2.SetTarget(MixGain(v));
             return true;
         }},
        {kMasterVol, kMasterVol,
         [](P& p, unsigned, float v) {
             p.mMasterVol.SetTarget(MixGain(v));
             return true;
         }},
        {kVelocityRange, kVelocityRange,
         [](P& p, unsigned, float v) {
             p.mVoices->SetVelocityRange(Switch(v));
             return true;
         }},
        {kPitchBend, kPitchBend,
         [](P& p, unsigned, float v) {
             p.mVoices->SetPitchBend(Choice(v, 128));
             return true;
         }},
        {kSustainPedal, kSustainPedal, [](P& p, unsigned, float v) { return p.ApplySustainPedal(Switch(v)); }},
        {kPortaPedal, kPortaPedal,
         [](P& p, unsigned, float v) {
             p.mVoices->SetPortamentoPedal(Switch(v));
             return true;
         }},
        {kPresetLoading, kPanic,
         [](P& p, unsigned, float v) {
             // Acts when switched on; switching off is merely stored. Besides the notes it empties
             // the output filters, the converter history and the effects, so no tail of the old
             // sound remains in them.
             if (Switch(v))
             {
                 p.ClearOutputStage();
                 p.mRateConverter.ClearHistory();
                 p.mEffects->Reset();
                 p.ApplyAllNotesOff();
             }
             return true;
         }},
        {kAllNotesOff, kAllNotesOff,
         [](P& p, unsigned, float) {
             p.ApplyAllNotesOff();
             return true;
         }},
    };
    // Apply finds a range by binary search, which gives wrong answers on an unsorted or
    // overlapping table, so the order is proved at compile time. Gaps between ranges are allowed.
    static_assert(
        [] {
            for (std::size_t k = 0; k < std::size(kTable); ++k)
                if (kTable[k].last < kTable[k].first || (k > 0 && kTable[k].first <= kTable[k - 1].last))
                    return false;
            return true;
        }(),
        "applier ranges must be ordered and apart");
    outCount = std::size(kTable);
    return kTable;
}

// Finds the first range that starts beyond the index, then tests whether the one before it reaches
// that far. With ranges 2-4 and 7-9, index 8 lands in the second, while index 5 falls in the gap
// and counts as stored only, which is still a success.
bool kyvProcessor::Apply(unsigned i, float v)
{
    std::size_t count = 0;
    const ApplierRange* table = Appliers(count);
    const ApplierRange* end = table + count;
    const ApplierRange* r =
        std::upper_bound(table, end, i, [](unsigned index, const ApplierRange& e) { return index < e.first; });
    if (r != table && i <= (r - 1)->last)
        return (r - 1)->apply(*this, i, v);
    return i < kValueCount;
}

// Hands the held keys over between the voices and the arpeggiator. The early return for an
// unchanged switch keeps the re-apply pass of SetSampleRate from restarting the pattern.
bool kyvProcessor::ApplyArpeggiatorSwitch(bool on)
{
    if (on == mArp.mOn)
        return true;
    mArp.mOn = on;
    if (!on)
    {
        // Latched keys go first, then the note the arpeggio is sounding is released through the
        // sink.
        mArp.DropHoldLatched();
        ArpVoiceSink sink = ArpSink();
        mArp.ReleaseArpeggio(sink);
        return true;
    }
    // Keys are recorded in the arpeggiator even while it is off (see HandleMidiEvent), so keys
    // already down start the pattern straight away. The notes they started directly are then
    // silenced.
    if (mArp.mCount > 0)
        mArp.Restart();
    FillAllNotesOff();
    mVoices->ClearNoteState();
    mVoices->ResetVoices(true);
    // While the arpeggiator runs, ApplySustainPedal no longer tells the voices about the pedal. A
    // pedal that is down has to be lifted from them here, or they would keep holding notes.
    if (mArp.mSustain)
    {
        mVoices->SetSustain(false);
        mVoices->ReleaseSustained();
    }
    return true;
}

// The pedal state lives in the arpeggiator whatever the mode; the voices hear of it just while the
// arpeggiator is off.
bool kyvProcessor::ApplySustainPedal(bool down)
{
    const bool wasDown = mArp.mSustain;
    mArp.mSustain = down;
    if (!mArp.mOn)
    {
        mVoices->SetSustain(down);
        // Sustained notes end on the change from down to up, so a repeated "up" does nothing to
        // the voices.
        if (wasDown && !down)
            mVoices->ReleaseSustained();
    }
    if (!down && mArp.mSustainLatched > 0)
        mArp.DropSustainLatched();
    return true;
}

// Advances each moving smoother by one internal frame and passes its value to the voices. Idle
// ones are skipped, as the voice engine already has their last value.
void kyvProcessor::StepSmoothers()
{
    VoiceEngine& ve = *mVoices;
    if (!mModLevel.IsIdle())
    {
        const double w = mModLevel.Step();
        // The table position runs 0..99 with w for positive values, and backwards for negative
        // ones: w = 0.5 gives 49.5, halfway between entries 49 and 50, and w = -0.25 gives 74.25.
        const float x = static_cast<float>(w >= 0 ? 99.0 * std::fabs(w) : 99.0 * (1.0 - std::fabs(w)));
        int i = std::clamp(static_cast<int>(x), 0, 99);
        const double a = x - i;
        // Position 99 has no upper neighbour, and reading entry 100 would leave the table. The
        // fraction is 0 there, so entry 99 counts in full.
        const double f = i <= 98 ? Tables::kOutputLevel[i] * (1 - a) + Tables::kOutputLevel[i + 1] * a
                                 : Tables::kOutputLevel[99] * (1 - a);
        // The sign tells the two directions apart: a positive w passes the distance below 127 as a
        // negative number, a negative w the level itself as a positive one. Both are scaled by
        // 2^19.
        ve.SetModulationLevel(w >= 0 ? -static_cast<int>((127.0 - f) * 524288.0) : static_cast<int>(f * 524288.0));
    }
    for (int k = 0; k < 6; ++k)
    {
        if (!mOpLevel[k].IsIdle())
        {
            // The gain becomes a logarithmic attenuation in which each halving adds 2^22: 1 gives
            // 0, 0.5 gives 4194304 and 0.25 gives 8388608. The threshold is about 2^-16, where the
            // scale would reach 2^26; from there down the value is held one below that, which also
            // keeps the logarithm away from 0.
            const double w = mOpLevel[k].Step();
            ve.SetOperatorLevelModulation(
                k, w > 1.5258792844982597e-5 ? static_cast<int>(0.5 - 6051101.580780743 * std::log(w)) : 0x3FFFFFF);
        }
        if (!mPan[k].IsIdle())
            ve.SetOperatorPan(k, static_cast<int>(65536.0 * mPan[k].Step() + 0.5));
    }
    if (!mUnisonDetune.IsIdle())
        ve.SetUnisonSpread(mUnisonDetune.Step());
}

// Has to name the same smoothers as StepSmoothers. One missing here could stand still in the
// middle of a glide, because RenderFrames then takes the path that does not step them. Output
// volume, effect mixes and master volume are absent as they advance at the host rate.
bool kyvProcessor::AnySmootherMoving() const
{
    bool moving = !mModLevel.IsIdle() || !mUnisonDetune.IsIdle();
    for (int k = 0; k < 6; ++k)
        moving = moving || !mOpLevel[k].IsIdle() || !mPan[k].IsIdle();
    return moving;
}

void kyvProcessor::RenderInternalFrame(float& outLeft, float& outRight)
{
    RenderFrame(outLeft, outRight, true);
}

// The order within a frame counts: sequencer and arpeggiator act first, so that a gate or a new
// note sounds in this very frame, and the smoothers step last, so their new values take hold from
// the next one.
void kyvProcessor::RenderFrame(float& outLeft, float& outRight, bool inSmoothing)
{
    // The voice engine is given zeroed outputs; RenderFrames does the same before its block calls.
    outLeft = outRight = 0.0f;
    mSeq.Tick();
    if (mSeq.GateBegins() && !Switch(mValues[kSeqBypass]))
        mVoices->RetriggerEnvelopes();
    if (mArp.mOn)
    {
        ArpVoiceSink sink = ArpSink();
        mArp.Step(sink);
    }
    mVoices->RenderFrame(outLeft, outRight);
    if (inSmoothing)
        StepSmoothers();
}

void kyvProcessor::RenderFrames(float* outFrames, int inCount, bool inSmoothing)
{
    // Smoothers and arpeggiator change the voices between frames, so with either active the block
    // goes frame by frame.
    if (inSmoothing || mArp.mOn)
    {
        for (int f = 0; f < inCount; ++f)
            RenderFrame(outFrames[2 * f], outFrames[2 * f + 1], inSmoothing);
        return;
    }
    // The sequencer runs ahead of the voices up to its next gate (it reads
    // nothing they change); the voices render up to it in one go and the
    // gate's frame on its own, after the retrigger.
    const bool gates = !Switch(mValues[kSeqBypass]);
    int f = 0;
    while (f < inCount)
    {
        int g = f;
        bool gate = false;
        // On a gate the loop ends with g at the gate's frame, which has been ticked and zeroed but
        // not rendered. With 8 frames and a gate at frame 3, frames 0 to 2 are rendered as a
        // block, frame 3 after the retrigger, and the next pass starts at 4.
        for (; g < inCount; ++g)
        {
            outFrames[2 * g] = outFrames[2 * g + 1] = 0.0f;
            mSeq.Tick();
            if (mSeq.GateBegins() && gates)
            {
                gate = true;
                break;
            }
        }
        // The count is 0 when the gate falls on the first frame of the pass.
        mVoices->RenderFrames(outFrames + 2 * f, g - f);
        if (gate)
        {
            mVoices->RetriggerEnvelopes();
            mVoices->RenderFrame(outFrames[2 * g], outFrames[2 * g + 1]);
            ++g;
        }
        f = g;
    }
}

// Updates the modulation sources, the arpeggiator's key list and, while the arpeggiator is off,
// the voices. Anything but a well-formed short message is ignored; the limit of 127 also keeps the
// note number inside mPressure.
void kyvProcessor::HandleMidiEvent(const VP::VorlakeMIDIPacket& e)
{
    if (e.mKind != VP::kMidiEventKindShort || !(e.mStatus & 0x80) || e.mData1 > 127 || e.mData2 > 127)
        return;
    // The channel bits are dropped, so every MIDI channel plays the same instrument.
    const int type = e.mStatus & 0xF0;
    const int note = e.mData1;
    // A note-on with velocity 0 is a note-off in MIDI and falls through to the next branch.
    if (type == 0x90 && e.mData2 > 0)
    {
        mLastNote = note;
        // Key position is 0 at note 60, -1 at note 0 and 1 at note 127, with a different slope on
        // each side. Velocity maps 1..127 to 0..1.
        mLastKeyPosition = note > 60 ? (note - 60) / 67.0f : note / 60.0f - 1.0f;
        mLastVelocity = (e.mData2 - 1) / 126.0f;
        if (!mArp.mOn)
        {
            const int slot = mVoices->NoteOn(note, e.mData2);
            // A negative slot means that no voice was taken, and the display stays with the
            // earlier one.
            if (slot >= 0)
                mDisplayVoice = slot;
        }
        // Recorded with the arpeggiator off as well, so that switching it on later finds the keys
        // that are down.
        mArp.Add(note, e.mData2);
        // Counted after the note has been added, so 1 means the first key of a phrase. It restarts
        // the sequencer; further keys played on top do not.
        const int held = mArp.mOn ? mArp.mCount : mVoices->KeyedSlots();
        if (!mSeq.FreeRun() && held == 1)
            mSeq.Restart();
    }
    else if (type == 0x80 || type == 0x90)
    {
        if (!mArp.mOn)
            mVoices->NoteOff(note);
        mArp.Remove(note);
    }
    else if (type == 0xA0)
    {
        const float pressure = e.mData2 / 127.0f;
        const float old = mPressure[note];
        // Polyphonic key pressure. The maximum is kept up to date without a scan unless the key
        // that held it is let up.
        mPressure[note] = pressure;
        mLastNote = note;
        if (pressure >= mMaxPressure)
        {
            mMaxPressure = pressure;
        }
        else if (old >= mMaxPressure)
        {
            // With two keys at 0.8 and 0.5, lowering the first to 0.2 brings the maximum down to
            // 0.5.
            mMaxPressure = 0.0f;
            for (float p : mPressure)
                mMaxPressure = std::max(mMaxPressure, p);
        }
    }
}

// Works out the coefficients from mSampleRate, which must be set beforehand. It covers the noise
// shaping, the DC blocker, the low-pass and the hum.
void kyvProcessor::SetupOutputStage()
{
    const double fs = mSampleRate;
    constexpr double pi = 3.141592653589793;
    // White noise spreads its power up to half the rate, so the amplitude grows with the square
    // root of the rate to keep the level per hertz equal: at 176400 Hz it is doubled.
    mNoiseAmplitude = std::sqrt(fs / 44100.0);
    // Each exponent is 2 pi times a corner frequency: 30 Hz for the DC blocker, 13 kHz for the
    // output low-pass and 1.5 kHz for the noise low-pass.
    mDcPole = std::exp(-188.49555921538757 / fs);
    mLowK = 1.0 - std::exp(-81681.40899333463 / fs);
    mNoiseC = 1.0 - std::exp(-9424.77796076938 / fs);
    // The hum runs 100 cycles a second, one cycle every 480 samples at 48000 Hz.
    mHumStep = 100.0 / fs;
    {
        // The 0.49 limit keeps the centre below half the rate; here it takes effect below about
        // 33.7 kHz, in the shelf below about 40.8 kHz. The peak leaves low frequencies at unity
        // and lifts its centre by l / k = 2.5, about 8 dB.
        const double w = 2 * pi * std::min(16500.0 / fs, 0.49);
        const double s = std::sin(w), co = std::cos(w);
        const double k = 0.22360679774997896 * s, l = 0.5590169943749475 * s;
        const double n = 1.0 + k;
        mPeakB[0] = (1 + l) / n;
        mPeakB[1] = -2 * co / n;
        mPeakB[2] = (1 - l) / n;
        mPeakA[0] = -2 * co / n;
        mPeakA[1] = (1 - k) / n;
    }
    {
        const double w = 2 * pi * std::min(20000.0 / fs, 0.49);
        const double s = std::sin(w), co = std::cos(w);
        // A high shelf: gain 1 at DC, falling to 1/4 (about -12 dB) at half the rate.
        const double a0 = 1.5 + 0.5 * co + s;
        mShelfB[0] = (1.5 - 0.5 * co + s) / 2 / a0;
        mShelfB[1] = (0.5 - 1.5 * co) / a0;
        mShelfB[2] = (1.5 - 0.5 * co - s) / 2 / a0;
        mShelfA[0] = (-1 - 3 * co) / a0;
        mShelfA[1] = (1.5 + 0.5 * co - s) / a0;
    }
    // Old filter states do not fit the new coefficients.
    ClearOutputStage();
}

// Clears the filter memories but leaves the hum phase and the noise seed running.
void kyvProcessor::ClearOutputStage()
{
    mNoise1 = mNoise2 = 0.0;
    mPeakState[0] = mPeakState[1] = mShelfState[0] = mShelfState[1] = 0.0;
    for (int c = 0; c < 2; ++c)
        mDcIn[c] = mDcOut[c] = mLow1[c] = mLow2[c] = 0.0;
}

// Runs the block in place through DC blocker, two low-pass steps and output volume. True means
// that the noise and hum were held back in outFloor, left channel first and right channel from
// kBlockSize on, and that the caller has to add them after the effects. On false the block is
// complete and outFloor is not to be read.
bool kyvProcessor::RunOutputStage(float* ioL, float* ioR, double* outFloor)
{
    const bool dac = Switch(mValues[kDacMode]);
    // The noise and hum join the block here, before the effects, which shape
    // them with the rest. One exception: a block in which the engine is
    // silent while a slot holds an effect that stops on silence (chorus,
    // digital delay, reverb, compressor). Such an effect stops only on exact
    // zeros, and with the floor in its input it would never stop: an idle
    // instance would then cost five times the 300 instructions per output
    // sample an idle engine is allowed, in every idle instance of a project,
    // which is what makes a host's audio thread miss its deadline (dropouts).
    // In those blocks the floor (about -85 dBFS) joins after the effects
    // instead, which let it through unshaped.
    const bool split = !dac && mEffects->HasStoppableSlot();
    // The filter states in locals for the block: stores to the outputs would
    // otherwise make the compiler reload every member each sample.
    uint32_t seed = mNoiseSeed;
    double noise1 = mNoise1, noise2 = mNoise2;
    double peak0 = mPeakState[0], peak1 = mPeakState[1], shelf0 = mShelfState[0], shelf1 = mShelfState[1];
    double hum = mHumPhase;
    const double noiseAmplitude = mNoiseAmplitude, noiseC = mNoiseC, humStep = mHumStep;
    const double pA0 = mPeakA[0], pA1 = mPeakA[1], pB0 = mPeakB[0], pB1 = mPeakB[1], pB2 = mPeakB[2];
    const double sA0 = mShelfA[0], sA1 = mShelfA[1], sB0 = mShelfB[0], sB1 = mShelfB[1], sB2 = mShelfB[2];
    // Left and right side by side: the same operations in the same order on
    // each lane as one channel at a time.
    __m128d dcIn = _mm_loadu_pd(mDcIn), dcOut = _mm_loadu_pd(mDcOut);
    __m128d low1 = _mm_loadu_pd(mLow1), low2 = _mm_loadu_pd(mLow2);
    // The factor (1 + pole) / 2 gives the DC blocker unity gain at half the rate.
    const __m128d dcPole = _mm_set1_pd(mDcPole), dcGain = _mm_set1_pd((1.0 + mDcPole) / 2.0);
    const __m128d lowK = _mm_set1_pd(mLowK);
    // Read once for the block; an idle volume is taken as a constant instead of being stepped.
    const bool gliding = !mOutputVolume.IsIdle();
    const double still = mOutputVolume.mCurrent;
    for (int i = 0; i < kBlockSize; ++i)
    {
        double q = 0.0;
        // In DAC mode q stays 0 and the noise filters keep their states, while the hum phase below
        // moves on.
        if (!dac)
        {
            seed = static_cast<uint32_t>(NextRandomState(static_cast<int32_t>(seed)));
            // Centres the random state on zero before scaling: state 1 gives -1 and state
            // 1073741825 gives 0.
            const double r = ((seed - 1.0) * (1.0 / 1073741824.0) - 1.0) * noiseAmplitude;
            noise1 += noiseC * (r - noise1);
            noise2 += noiseC * (noise1 - noise2);
            // Adding half of the twice-smoothed noise raises the low end by up to one half.
            const double x = r + 0.5 * noise2;
            const double u = x - pA0 * peak0 - pA1 * peak1;
            const double y = pB0 * u + pB1 * peak0 + pB2 * peak1;
            peak1 = peak0;
            peak0 = u;
            const double u2 = y - sA0 * shelf0 - sA1 * shelf1;
            const double shelf = sB0 * u2 + sB1 * shelf0 + sB2 * shelf1;
            shelf1 = shelf0;
            shelf0 = u2;
            const double g = hum;
            // The hum is a cubic proportional to g(1 - g)(1 - 2g). It is 0 at phase 0, 0.5 and 1,
            // so the wrap makes no step, and its two halves cancel, so it adds no DC.
            q = 3.625e-5 * shelf + 0.0003896455436157677 * g * g * g - 0.0005844683154236515 * g * g +
                0.00019482277180788384 * g;
        }
        // The phase stays in [0, 1): one subtraction is the floor.
        hum += humStep;
        if (hum >= 1.0)
            hum -= 1.0;
        const __m128d gain = _mm_set1_pd(gliding ? mOutputVolume.Step() : still);
        const __m128d x = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(ioL + i), _mm_load_ss(ioR + i)));
        // DC blocker: the scaled difference to the previous input plus the decaying previous
        // output.
        const __m128d h = _mm_add_pd(_mm_mul_pd(dcGain, _mm_sub_pd(x, dcIn)), _mm_mul_pd(dcPole, dcOut));
        dcIn = x;
        dcOut = h;
        low1 = _mm_add_pd(low1, _mm_mul_pd(lowK, _mm_sub_pd(h, low1)));
        low2 = _mm_add_pd(low2, _mm_mul_pd(lowK, _mm_sub_pd(low1, low2)));
        // The signal enters with its sign turned. The floor path below has to use the same sign
        // and gain for its difference to come out right.
        __m128 out = _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_set1_pd(q), low2), gain));
        if (split)
        {
            // The signal and the floor apart, until the block shows whether
            // the engine is silent. What the noise and hum add is the
            // difference between the full output and the signal alone, exact
            // in doubles: added back, it gives the full output to the bit.
            const __m128 signal = _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_setzero_pd(), low2), gain));
            const __m128d floor = _mm_sub_pd(_mm_cvtps_pd(out), _mm_cvtps_pd(signal));
            // Low lane to the left half, high lane to the right half, the layout that
            // AddOutputFloor walks.
            _mm_storel_pd(outFloor + i, floor);
            _mm_storeh_pd(outFloor + kBlockSize + i, floor);
            out = signal;
        }
        _mm_store_ss(ioL + i, out);
        _mm_store_ss(ioR + i, _mm_shuffle_ps(out, out, 1));
    }
    mNoiseSeed = seed;
    mNoise1 = noise1;
    mNoise2 = noise2;
    mPeakState[0] = peak0;
    mPeakState[1] = peak1;
    mShelfState[0] = shelf0;
    mShelfState[1] = shelf1;
    mHumPhase = hum;
    _mm_storeu_pd(mDcIn, dcIn);
    _mm_storeu_pd(mDcOut, dcOut);
    _mm_storeu_pd(mLow1, low1);
    _mm_storeu_pd(mLow2, low2);
    // Without the split the noise and hum, if there are any, are already in the block.
    if (!split)
        return false;
    // A sounding block takes its floor now, before the effects.
    if (!EffectSlot::Silent(ioL, ioR))
    {
        AddOutputFloor(ioL, ioR, outFloor, nullptr);
        return false;
    }
    return true;
}

// Adds the floor written by RunOutputStage. A null inMixSum means unit scaling; otherwise both
// channels share the same per-sample factors.
void kyvProcessor::AddOutputFloor(float* ioL, float* ioR, const double* inFloor, const double* inMixSum)
{
    // Two samples a step: float to double, the sum, back to float.
    for (float* io : {ioL, ioR})
    {
        // Stepping by two needs an even kBlockSize.
        for (int i = 0; i < kBlockSize; i += 2)
        {
            const __m128d x = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(io + i))));
            __m128d floor = _mm_loadu_pd(inFloor + i);
            // In parallel routing the floor runs through both paths, and the
            // two mixes scale it with the rest of the block.
            if (inMixSum != nullptr)
                floor = _mm_mul_pd(floor, _mm_loadu_pd(inMixSum + i));
            _mm_storel_pi(reinterpret_cast<__m64*>(io + i), _mm_cvtpd_ps(_mm_add_pd(x, floor)));
        }
        // Moves on from the left channel's half to the right channel's.
        inFloor += kBlockSize;
    }
}

// Writes straight into mValues without Apply, as display values have no effect on the sound.
void kyvProcessor::PublishValueIfChanged(unsigned inIndex, float inValue)
{
    if (mValues[inIndex] != inValue)
        mValues[inIndex] = inValue;
}

// Copies LFO phases, envelope states, sequencer step and oscilloscope frequencies to where the
// host can read them.
void kyvProcessor::PublishDisplayValues()
{
    VoiceEngine& ve = *mVoices;
    for (int k = 0; k < 2; ++k)
    {
        // A free phase of 0 is shown as 0.5, 0x8000 as 0 and 0xC000 as 0.25.
        const Lfo& l = ve.GetLfo(k);
        // The free phase is shown half a cycle on, wrapped into 0..1: a stored
        // value below 0 would leave the parameter's normalised range.
        const double phase = l.mSync ? l.mSyncPhase : ((l.mPhase - 0x8000) & 0xFFFF) / 65536.0;
        PublishValueIfChanged(LfoIndex(static_cast<unsigned>(k), kLfoPhase), static_cast<float>(phase));
    }
    // With no voice to show, the envelope values stay as last published.
    if (mDisplayVoice >= 0)
    {
        bool anyActive = false;
        for (int s = 0; s < 9; ++s)
        {
            const EnvParams& p = ve.EnvelopeParams(s);
            const EnvState& env = ve.DisplayEnvelope(s, mDisplayVoice);
            const int state = env.GetState();
            const float pos = state == 0 ? 0.0f : static_cast<float>(env.GetPosition());
            anyActive = anyActive || state != 0;
            unsigned stateIndex, posIndex;
            float stateValue;
            // Each envelope kind has its own pair of display parameters. The first two show the
            // state in fifths, the last in sixteenths.
            if (p.kind == kEnvClassic)
            {
                stateIndex = kEnvKyvState;
                posIndex = kEnvKyvPos;
                stateValue = 0.2f * state;
            }
            else if (p.kind == kEnvAdsr)
            {
                stateIndex = kEnvAdsrState;
                posIndex = kEnvAdsrPos;
                stateValue = 0.2f * state;
            }
            else
            {
                stateIndex = p.msegSync ? kEnvMsegSyncState : kEnvMsegState;
                posIndex = p.msegSync ? kEnvMsegSyncPos : kEnvMsegPos;
                stateValue = state / 16.0f;
            }
            PublishValueIfChanged(EnvIndex(static_cast<unsigned>(s), stateIndex), stateValue);
            PublishValueIfChanged(EnvIndex(static_cast<unsigned>(s), posIndex), pos);
        }
        // Let go after publishing, so the idle state of all nine envelopes still reaches the
        // display once.
        if (!anyActive)
            mDisplayVoice = -1;
    }
    PublishValueIfChanged(kSeqState, mSeq.mStep / 32.0f);
    float hz[6];
    ve.OscilloscopeFrequencies(hz);
    // Compared first, so that a block is queued for the host just when a frequency has changed.
    if (std::memcmp(hz, mOscopeFreq, sizeof hz) != 0)
    {
        std::memcpy(mOscopeFreq, hz, sizeof hz);
        SetOutputBlock(static_cast<int>(kOscopeFreq), kOscopeFreqSize, mOscopeFreq);
    }
}

// Tempo and transport are handled even for a block that cannot be rendered, and the display clock
// advances then as well. Every path returns true.
bool kyvProcessor::ProcessV5(VP::VorlakeProcessData* ioData)
{
    if (ioData == nullptr)
        return true;
    VP::VorlakeProcessData& d = *ioData;
    // 1. tempo. A zero, negative or non-finite tempo from the host is not
    // stored: the synchronised rates divide by it and would become infinite.
    if (d.mTempo > 0.0f && std::isfinite(d.mTempo) && d.mTempo != mTempo)
    {
        // The voices are told of any new tempo; arpeggiator and sequencer rates are recomputed
        // just when they are synchronised.
        mTempo = d.mTempo;
        mVoices->SetTempo(mTempo);
        if (Switch(mValues[kArpSync]))
            UpdateArpRate();
        if (Switch(mValues[kSeqSync]))
            UpdateSequencerRate();
    }
    // 2. transport
    const bool playing = d.mPlaying != 0;
    if (playing != mPlaying)
    {
        mPlaying = playing;
        // Starting the transport restarts sequencer and arpeggiator; stopping it merely records
        // the state.
        if (playing)
        {
            mSeq.Restart();
            mArp.Restart();
            mVoices->TransportStarted();
        }
    }
    uint32_t accumulatorStep;
    const bool usable = d.mOutputs != nullptr && d.mOutputChannelCount == 2 && d.mSampleCount == kBlockSize &&
                        d.mOutputs[0] != nullptr && d.mOutputs[1] != nullptr;
    if (!usable)
    {
        // 3. a block the engine cannot render: silence everywhere it can write.
        const auto samples = static_cast<size_t>(std::max(0, d.mSampleCount));
        if (d.mOutputs != nullptr)
            for (int ch = 0; ch < d.mOutputChannelCount; ++ch)
                if (d.mOutputs[ch] != nullptr)
                    std::memset(d.mOutputs[ch], 0, sizeof(float) * samples);
        if (d.mDataOutputs != nullptr)
            for (int b = 0; b < d.mDataOutputCount; ++b)
                if (d.mDataOutputs[b] != nullptr)
                    std::memset(d.mDataOutputs[b], 0, sizeof(float) * samples);
        // A block of 0 samples gives a step of 0, which the display clock further down replaces by
        // its largest step.
        accumulatorStep = mOutputUpdateIncrement * static_cast<uint32_t>(samples);
    }
    else
    {
        // 4-6. render the internal frames the converter asks for, applying
        // each MIDI event at the frame nearest after its offset.
        mMatrix.Update();
        float* frames = nullptr;
        // The number of internal frames depends on the rate converter; the frames are interleaved
        // left and right.
        const int n = mRateConverter.PrepareBlock(&frames);
        const int count = d.mMidiEvents != nullptr ? std::max(0, d.mMidiEventCount) : 0;
        int cursor = 0;
        int f = 0;
        // Only the matrix and parameter changes between blocks start a
        // smoother: idle at the block's start, they stay idle through it.
        const bool smoothing = AnySmootherMoving();
        while (f < n)
        {
            // Events are taken in list order and a later one waits behind its predecessor, so the
            // list should be sorted by offset.
            while (cursor < count && d.mMidiEvents[cursor].mSampleOffset <= f * kBlockSize / n)
                HandleMidiEvent(d.mMidiEvents[cursor++]);
            int e = n;
            if (cursor < count)
            {
                const int offset = d.mMidiEvents[cursor].mSampleOffset;
                // Rounds up to the first frame at or after the event. With n = 40 and offset 10
                // this is (400 + 31) / 32 = 13, and frame 13 maps back to offset 10, so the event
                // is taken there.
                e = std::min((n * offset + kBlockSize - 1) / kBlockSize, n);
            }
            // At least one frame per pass, or the loop might not end.
            e = std::max(e, f + 1);
            RenderFrames(frames + 2 * f, e - f, smoothing);
            f = e;
        }
        // Takes events that round up to the end of the block, such as offset 31 with n = 20, and
        // any offset beyond it. They sound from the next block on.
        while (cursor < count)
            HandleMidiEvent(d.mMidiEvents[cursor++]);
        if (mFrameTap != nullptr)
            mFrameTap(mFrameTapContext, frames, n);
        // 7. to the host rate
        float left[kBlockSize] = {};
        float right[kBlockSize] = {};
        mRateConverter.Convert(left, right, n);
        // 8. oscilloscope stream
        if (d.mDataOutputs != nullptr)
        {
            // The stream is the mono average before output stage, effects and master volume. With
            // any other number of streams all of them are cleared.
            if (d.mDataOutputCount == 1 && d.mDataOutputs[0] != nullptr)
            {
                for (int i = 0; i < kBlockSize; ++i)
                    d.mDataOutputs[0][i] = (left[i] + right[i]) / 2;
            }
            else
            {
                for (int b = 0; b < d.mDataOutputCount; ++b)
                    if (d.mDataOutputs[b] != nullptr)
                        std::memset(d.mDataOutputs[b], 0, sizeof(float) * kBlockSize);
            }
        }
        // 9-11. output stage (with the analog floor), effects, master volume;
        // the floor of a silent block before stopping effects joins after them
        double floor[2 * kBlockSize];
        // Neither array is initialised: floor holds values just when analog is true, and mixSum is
        // requested and read just when scaled is true.
        double mixSum[kBlockSize];
        const bool analog = RunOutputStage(left, right, floor);
        // In serial routing the floor is added unscaled, so no mix sum is needed.
        const bool scaled = analog && mFxParallel;
        mEffects->Process(left, right, mTempo, mFxParallel, mFxMix1, mFxMix2, scaled ? mixSum : nullptr);
        if (analog)
            AddOutputFloor(left, right, floor, scaled ? mixSum : nullptr);
        mEffects->PublishMeters(mValues);
        if (mMasterVol.IsIdle())
        {
            // An idle smoother gives the same gain every sample.
            const auto g = static_cast<float>(mMasterVol.mCurrent);
            for (int i = 0; i < kBlockSize; ++i)
            {
                d.mOutputs[0][i] = left[i] * g;
                d.mOutputs[1][i] = right[i] * g;
            }
        }
        else
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                // One step per sample serves both channels; stepping for each would double the
                // speed of the glide and shift the balance.
                const auto g = static_cast<float>(mMasterVol.Step());
                d.mOutputs[0][i] = left[i] * g;
                d.mOutputs[1][i] = right[i] * g;
            }
        }
        accumulatorStep = mOutputUpdateIncrement * static_cast<uint32_t>(kBlockSize);
    }
    // 12. display values about 60 times a second
    const uint32_t step = accumulatorStep == 0 ? 0xFFFFFFFFu : accumulatorStep;
    mOutputUpdateAccumulator += step;
    // The sum is no larger than the step just added if the counter wrapped, or if it stood at 0,
    // which makes the first block after a rate change publish at once. With the largest step the
    // test holds for any counter value.
    if (mOutputUpdateAccumulator <= step)
        PublishDisplayValues();
    return true;
}

} // namespace Oskelund::KyvSynth
