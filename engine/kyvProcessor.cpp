// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/kyvProcessor.h"

#include "engine/Tables.h"
#include "platform/mts/MtsClient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Oskelund::KyvSynth {
namespace {

using namespace Params;

constexpr double kSyncUnit = 8.486981649108798e-8;   // bars per internal frame and beat per minute
constexpr double kLfoSyncUnit = 8.4869816491088e-8;
constexpr int kPitchModSensTable[8] = {0, 10, 20, 33, 55, 92, 153, 255};
constexpr double kLfoRatioDivisors[9] = {2, 3, 4, 6, 8, 12, 16, 24, 32};
constexpr double kSeqRatioDivisors[9] = {32, 24, 16, 12, 8, 6, 4, 3, 2};
constexpr int kArpStepsPerBar[10] = {1, 2, 4, 6, 8, 12, 16, 24, 32, 64};

double MixGain(float v) { return std::exp(3.390458969917448 - 12.60079934189363 * std::exp(-3.0 * v)); }

bool AllFinite(const float* values, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

} // namespace

kyvProcessor::kyvProcessor() : kyvProcessor(&mts::Client::Shared()) {}

kyvProcessor::kyvProcessor(mts::Client* inMts)
{
    mInfoV3 = {0, 2, 0, 1, kBlockSize, 3};
    mInfoV4 = {0, 2, 0, 1, kBlockSize, 4, 0};
    mInfoV5 = {0, 2, 0, 1, kBlockSize, 5, 0, 0};
    for (auto& block : mOutputBlocks)
        block = {-1, 0, 0, nullptr};
    mVoices = std::make_unique<VoiceEngine>(inMts);
    const float rate = 44100.0f;
    SetSampleRate(&rate);
}

kyvProcessor::~kyvProcessor() = default;

const VP::Info* kyvProcessor::GetInfo(int) { return reinterpret_cast<const VP::Info*>(&mInfoV5); }

bool kyvProcessor::Process(void*) { return false; }

bool kyvProcessor::Initialize(VP::IProcessorHandler* inHandler, void*, bool)
{
    mHandler = inHandler;
    mInfoV3.mParameterNumber = mInfoV4.mParameterNumber = mInfoV5.mParameterNumber = GetParameterCount();
    return Reset();
}

bool kyvProcessor::Terminate() { return Reserved3(); }

bool kyvProcessor::GetParameterInfo(unsigned inIndex, VP::ParameterInfo* outInfo)
{
    return Params::FillParameterInfo(inIndex, outInfo);
}

bool kyvProcessor::GetParameterValue(unsigned inIndex, float* outValue)
{
    if (inIndex >= kValueCount || outValue == nullptr)
        return false;
    if (inIndex == kMtsHasMaster)
        *outValue = mVoices->HasTuningMaster() ? 1.0f : 0.0f;
    else
        *outValue = mValues[inIndex];
    return true;
}

bool kyvProcessor::SetParameterValue(unsigned inIndex, float inValue)
{
    if (inIndex >= kValueCount)
        return false;
    // NaN and values below 0 become 0, values above 1 become 1.
    float v = inValue >= 0.0f ? (inValue <= 1.0f ? inValue : 1.0f) : 0.0f;
    if (v == mValues[inIndex] && inIndex != kAllNotesOff)
        return true;
    if (!Apply(inIndex, v))
        return false;
    mValues[inIndex] = v;
    return true;
}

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

bool kyvProcessor::SetSampleRate(const float* inRate)
{
    if (inRate == nullptr)
        return false;
    const float rate = *inRate;
    // Refuses NaN, infinities and rates outside what the delay lines and the
    // rate converter are sized for.
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate)) {
        if (mHandler != nullptr)
            mHandler->LogMessage(kInvalidSampleRateMessage, 2);
        return false;
    }
    if (rate == mSampleRate)
        return true;
    mOutputUpdateAccumulator = 0;
    mArp.mPhase = 0.0;
    mArp.mIndex = -1;
    mArp.mOctave = 0;
    mArp.mCount = mArp.mHoldLatched = mArp.mSustainLatched = 0;
    mArp.mRandom = 1;
    mSeq.mPhase = 0.0;
    mSeq.mRandom = 0x19780824;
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
    mVoices->ClearNoteState();
    mVoices->ResetVoices(true);
    mOutputVolume.Snap();
    mFxMix1.Snap();
    mFxMix2.Snap();
    mMasterVol.Snap();
    SetOutputBlock(static_cast<int>(kOscopeSampleRate), kOscopeSampleRateSize, &mSampleRate);
    for (unsigned i = 0; i < kValueCount; ++i)
        Apply(i, mValues[i]);
    mModLevel.Settle();
    for (auto& s : mOpLevel)
        s.Settle();
    mUnisonDetune.Settle();
    for (auto& s : mPan)
        s.Settle();
    return true;
}

void kyvProcessor::SetOutputBlock(int inIndex, uint64_t inSize, const void* inData)
{
    for (int i = 0; i < mOutputBlockCount; ++i) {
        if (mOutputBlocks[i].mIndex == inIndex) {
            mOutputBlocks[i].mSize = inSize;
            mOutputBlocks[i].mData = inData;
            return;
        }
    }
    if (mOutputBlockCount < kOutputBlockCapacity)
        mOutputBlocks[mOutputBlockCount++] = {inIndex, 0, inSize, inData};
}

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
    if (outEntries == nullptr || outCount == nullptr)
        return false;
    *outEntries = mOutputBlockCount > 0 ? mOutputBlocks : nullptr;
    *outCount = mOutputBlockCount;
    mOutputBlockCount = 0;
    return true;
}

bool kyvProcessor::GetOutputMidiEvents(const VP::VorlakeMIDIPacket** outEvents, int* outCount)
{
    if (outEvents == nullptr || outCount == nullptr)
        return false;
    *outEvents = mMidiOutCount > 0 ? mMidiOut : nullptr;
    *outCount = mMidiOutCount;
    mMidiOutCount = 0;
    return true;
}

// ---------------------------------------------------------------- data blocks

bool kyvProcessor::GetData(unsigned inIndex, void* outBuffer, unsigned* ioSize)
{
    if (inIndex < kFirstData || inIndex >= kParamCount || outBuffer == nullptr || ioSize == nullptr)
        return false;
    if (*ioSize != DataSize(inIndex))
        return false;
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
    if (inIndex < static_cast<int>(kFirstData) || inIndex >= static_cast<int>(kParamCount) || inSize == nullptr ||
        inBuffer == nullptr)
        return false;
    const auto index = static_cast<unsigned>(inIndex);
    if (*inSize < 0 || static_cast<unsigned>(*inSize) != DataSize(index))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(inBuffer);
    if (index == kAlgMatrix) {
        std::memcpy(mAlgMatrix, bytes, kAlgMatrixSize);
        uint64_t stream = 0;
        for (unsigned i = 0; i < kAlgMatrixSize; ++i)
            stream |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        uint8_t masks[7];
        for (int k = 0; k < 7; ++k)
            masks[k] = static_cast<uint8_t>((stream >> (6 * k)) & 0x3F);
        mVoices->SetAlgorithm(masks);
        return true;
    }
    if (index < kOscopeFreq) {
        // Host state and presets are outside input: the point count must fit
        // the arrays and every value in use must be a finite number.
        uint32_t n;
        float x[32], y[32], c[31];
        std::memcpy(&n, bytes, 4);
        std::memcpy(x, bytes + 4, sizeof x);
        std::memcpy(y, bytes + 132, sizeof y);
        std::memcpy(c, bytes + 260, sizeof c);
        if (n > 32)
            return false;
        if (!AllFinite(x, n) || !AllFinite(y, n) || (n > 1 && !AllFinite(c, n - 1)))
            return false;
        const unsigned op = index - kOpLevelScaleData;
        std::memcpy(mLevelScaleData[op], bytes, kLevelScaleDataSize);
        mVoices->SetLevelScaleData(static_cast<int>(op), mLevelScaleData[op]);
        return true;
    }
    return true;   // display blocks: accepted and ignored
}

// ---------------------------------------------------------------- appliers

void kyvProcessor::FillAllNotesOff()
{
    for (int k = 0; k < kMidiOutCapacity; ++k)
        mMidiOut[k] = {0x90, static_cast<uint8_t>(k), 0, 0, 0, VP::kMidiEventKindShort};
    mMidiOutCount = kMidiOutCapacity;
}

void kyvProcessor::ApplyAllNotesOff()
{
    FillAllNotesOff();
    mArp.mCount = mArp.mHoldLatched = mArp.mSustainLatched = 0;
    mArp.mNoteToRelease = -1;
    mArp.mCurrentNote = -1;
    mVoices->ClearNoteState();
    mVoices->ResetVoices(true);
}

bool kyvProcessor::PortamentoUsesMono() const { return mVoices->IsMonoAllocation(); }

void kyvProcessor::UpdateSequencerRate()
{
    if (Switch(mValues[kSeqSync])) {
        const int a = Choice(mValues[kSeqRatio], 17);
        const double bars = a > 8 ? a - 8 : 1.0 / kSeqRatioDivisors[a];
        mSeq.mIncrement = mTempo * kSyncUnit / bars;
    } else {
        const double r = mValues[kSeqRate];
        mSeq.mIncrement = 2.0368755957861117e-5 / (0.01 + (1.0 - std::exp(-3.0 * r)) * 10.513433007947647);
    }
}

void kyvProcessor::UpdateArpRate()
{
    if (Switch(mValues[kArpSync])) {
        const int a = std::min(static_cast<int>(10 * mValues[kArpRatio]) + 1, 10);
        mArp.mIncrement = mTempo * kArpStepsPerBar[a - 1] * kSyncUnit;
    } else {
        const double r = mValues[kArpRate];
        mArp.mIncrement = (std::exp(3.0 * r) - 1.0) * 5.33510854020769e-5 + 2.0368755957861118e-7;
    }
}

void kyvProcessor::ReleaseArpNotes()
{
    if (mArp.mCurrentNote >= 0 && mArp.mCurrentNote < 127)
        mVoices->NoteOff(mArp.mCurrentNote);
    mArp.mCurrentNote = -1;
    if (mArp.mSustain)
        mVoices->SetSustain(true);
}

bool kyvProcessor::Apply(unsigned i, float v)
{
    VoiceEngine& ve = *mVoices;
    if (i == kFeedback) {
        ve.SetGlobalFeedback(v == 0.0f ? 0 : static_cast<int>(std::exp2(9.0 - 7.0 * v)));
        return true;
    }
    if (i < kLfo1PmDepth) {
        Lfo& l = ve.GetLfo(static_cast<int>((i - kLfoStart) / kLfoSize));
        switch ((i - kLfoStart) % kLfoSize) {
        case kLfoWave: l.mWave = Choice(v, 6); break;
        case kLfoRate: l.SetRateStep(Choice(v, 100)); break;
        case kLfoRatio: {
            const int b = Choice(v, 17);
            const double bars = b < 8 ? 8 - b : 1.0 / kLfoRatioDivisors[b - 8];
            l.mSyncIncrement = kLfoSyncUnit / bars;
            break;
        }
        case kLfoDelay: l.SetDelayStep(Choice(v, 100)); break;
        case kLfoRetrig: l.mRetrig = Switch(v); break;
        case kLfoSync: l.mSync = Switch(v); break;
        default: break;   // phase: a display value
        }
        return true;
    }
    if (i == kLfo1PmDepth || i == kLfo1AmDepth) {
        const int depth = Choice(v, 100) * 165 / 64;
        if (i == kLfo1PmDepth)
            ve.SetPmDepth(depth);
        else
            ve.SetAmDepth(depth);
        return true;
    }
    if (i == kPitchModSens) {
        ve.SetPmSensitivity(kPitchModSensTable[Choice(v, 8)]);
        return true;
    }
    if (i < kPitchEnvAmount) {
        const int op = static_cast<int>((i - kOpStart) / kOpSize);
        const unsigned pos = (i - kOpStart) % kOpSize;
        if (pos == kOpCarrierPan) {
            mPan[op].SetTarget(v);
            return true;
        }
        return ve.SetOperatorParam(op, pos, v);
    }
    if (i == kPitchEnvAmount) {
        ve.SetPitchEnvAmount(v);
        return true;
    }
    if (i < kModSourceStart)
        return ve.SetEnvelopeParam(static_cast<int>((i - kPitchEnvStart) / kEnvSize) + 6, (i - kPitchEnvStart) % kEnvSize, v);
    if (i < kModLevel)
        return true;   // modulation matrix selections and amounts are read per block
    if (i == kModLevel) {
        mModLevel.SetTarget(2.0 * std::clamp(v + mModLevelInput - 0.5, 0.0, 1.0) - 1.0);
        return true;
    }
    if (i >= kSeqSync && i <= kSeqRatio) {
        const float old = mValues[i];
        mValues[i] = v;
        UpdateSequencerRate();
        mValues[i] = old;
        return true;
    }
    if (i == kSeqMode) {
        const int mode = Choice(v, 4);
        int flags = (mSeq.mFlags & ~3) | mode;
        if (mode == 1)
            flags |= 1 << 4;
        else if (mode == 0)
            flags &= ~(1 << 4);
        mSeq.mFlags = flags;
        return true;
    }
    if (i == kSeqFreeRun) {
        mSeq.mFlags = Switch(v) ? (mSeq.mFlags | 4) : (mSeq.mFlags & ~4);
        return true;
    }
    if (i == kSeqSteps) {
        mSeq.mStepCount = Choice(v, 31) + 2;
        return true;
    }
    if (i >= kSeqValueStart && i < kSeqRampStart) {
        mSeq.mValues[i - kSeqValueStart] = v;
        return true;
    }
    if (i >= kSeqRampStart && i < kSeqState) {
        const bool ramp = i < kSeqGateStart;
        const unsigned step = i - (ramp ? kSeqRampStart : kSeqGateStart);
        const uint8_t bit = ramp ? 1 : 2;
        mSeq.mStepFlags[step] = static_cast<uint8_t>(Switch(v) ? (mSeq.mStepFlags[step] | bit) : (mSeq.mStepFlags[step] & ~bit));
        return true;
    }
    if (i == kSeqBypass || i == kSeqState)
        return true;
    if (i == kArp) {
        const bool on = Switch(v);
        if (on == mArp.mOn)
            return true;
        mArp.mOn = on;
        if (!on) {
            ReleaseArpNotes();
        } else {
            if (mArp.mCount > 0) {
                mArp.mPhase = 0.0;
                mArp.mIndex = -1;
                mArp.mOctave = 0;
                mArp.mDown = mArp.mMode == 2;
            }
            FillAllNotesOff();
            ve.ClearNoteState();
            ve.ResetVoices(true);
            if (mArp.mSustain) {
                ve.SetSustain(false);
                ve.ReleaseSustained();
            }
        }
        return true;
    }
    if (i == kArpHold) {
        mArp.mHold = Switch(v);
        return true;
    }
    if (i >= kArpSync && i <= kArpRatio) {
        const float old = mValues[i];
        mValues[i] = v;
        UpdateArpRate();
        mValues[i] = old;
        return true;
    }
    if (i == kArpMode) {
        mArp.mMode = Choice(v, 6);
        if (mArp.mMode <= 1)
            mArp.mDown = 0;
        else if (mArp.mMode == 2)
            mArp.mDown = 1;
        return true;
    }
    if (i == kArpOctave) {
        mArp.mOctaveCount = std::min(static_cast<int>(5 * v) + 1, 5);
        return true;
    }
    switch (i) {
    case kKeyTranspose: ve.SetTranspose(Choice(v, 49)); return true;
    case kTuning: ve.SetMasterTuning(Choice(v, 128) * 4); return true;
    case kMonoMode: {
        const bool mono = Switch(v);
        ve.SetMono(mono);
        ve.SetPortamento(Switch(mValues[mono ? kPortaMono : kPortaPoly]));
        return true;
    }
    case kNumPoly: ve.SetPolyphony(std::min(static_cast<int>(32 * v) + 1, 32)); return true;
    case kNumUnison: ve.SetUnisonCount(std::min(static_cast<int>(32 * v) + 1, 32)); return true;
    case kUnisonDetune:
        ve.SetUnisonDetune(v);
        mUnisonDetune.SetTarget(v);
        return true;
    case kPitchBendRange: ve.SetPitchBendRange(Choice(v, 25)); return true;
    case kPitchBendStep: ve.SetPitchBendStep(Choice(v, 25)); return true;
    case kPortaMono:
        if (PortamentoUsesMono())
            ve.SetPortamento(Switch(v));
        return true;
    case kPortaPoly:
        if (!PortamentoUsesMono())
            ve.SetPortamento(Switch(v));
        return true;
    case kPortaGliss: ve.SetGlissando(Switch(v)); return true;
    case kPortaTime: ve.SetPortamentoRate(Tables::kRate[99 - Choice(v, 100)]); return true;
    case kDacMode: ve.SetDac(Switch(v)); return true;
    case kFxMode: {
        const bool parallel = Switch(v);
        if (parallel && !mFxParallel) {
            mFxMix1.Snap();
            mFxMix2.Snap();
        }
        mFxParallel = parallel;
        return true;
    }
    case kFxMix1: mFxMix1.SetTarget(MixGain(v)); return true;
    case kFxMix2: mFxMix2.SetTarget(MixGain(v)); return true;
    case kMasterVol: mMasterVol.SetTarget(MixGain(v)); return true;
    case kVelocityRange: ve.SetVelocityRange(Switch(v)); return true;
    case kPitchBend: ve.SetPitchBend(Choice(v, 128)); return true;
    case kSustainPedal: {
        const bool down = Switch(v);
        const bool wasDown = mArp.mSustain;
        mArp.mSustain = down;
        if (!mArp.mOn) {
            ve.SetSustain(down);
            if (wasDown && !down)
                ve.ReleaseSustained();
        }
        return true;
    }
    case kPortaPedal: ve.SetPortamentoPedal(Switch(v)); return true;
    case kPresetLoading:
    case kPanic:
        if (Switch(v))
            ApplyAllNotesOff();
        return true;
    case kAllNotesOff: ApplyAllNotesOff(); return true;
    default: break;
    }
    // Effect slots, controllers read by the voice engine, macros, microtuning mode.
    return i < kValueCount;
}

void kyvProcessor::StepSmoothers()
{
    VoiceEngine& ve = *mVoices;
    if (!mModLevel.IsIdle()) {
        const double w = mModLevel.Step();
        const float x = static_cast<float>(w >= 0 ? 99.0 * std::fabs(w) : 99.0 * (1.0 - std::fabs(w)));
        int i = std::clamp(static_cast<int>(x), 0, 99);
        const double a = x - i;
        const double f = i <= 98 ? Tables::kOutputLevel[i] * (1 - a) + Tables::kOutputLevel[i + 1] * a
                                 : Tables::kOutputLevel[99] * (1 - a);
        ve.SetModulationLevel(w >= 0 ? -static_cast<int>((127.0 - f) * 524288.0) : static_cast<int>(f * 524288.0));
    }
    for (int k = 0; k < 6; ++k) {
        if (!mOpLevel[k].IsIdle()) {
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

void kyvProcessor::RenderInternalFrame(float& outLeft, float& outRight)
{
    outLeft = outRight = 0.0f;
    mVoices->RenderFrame(outLeft, outRight);
    StepSmoothers();
}

bool kyvProcessor::ProcessV5(VP::VorlakeProcessData* ioData)
{
    if (ioData == nullptr)
        return true;
    if (ioData->mTempo > 0.0f && std::isfinite(ioData->mTempo) && ioData->mTempo != mTempo) {
        mTempo = ioData->mTempo;
        mVoices->SetTempo(mTempo);
        if (Switch(mValues[kArpSync]))
            UpdateArpRate();
        if (Switch(mValues[kSeqSync]))
            UpdateSequencerRate();
    }
    const bool playing = ioData->mPlaying != 0;
    if (playing != mPlaying)
        mPlaying = playing;
    const int samples = std::max(0, ioData->mSampleCount);
    if (ioData->mOutputs != nullptr) {
        for (int ch = 0; ch < ioData->mOutputChannelCount; ++ch)
            if (ioData->mOutputs[ch] != nullptr)
                std::memset(ioData->mOutputs[ch], 0, sizeof(float) * static_cast<size_t>(samples));
    }
    if (ioData->mDataOutputs != nullptr) {
        for (int b = 0; b < ioData->mDataOutputCount; ++b)
            if (ioData->mDataOutputs[b] != nullptr)
                std::memset(ioData->mDataOutputs[b], 0, sizeof(float) * static_cast<size_t>(samples));
    }
    const uint32_t step = mOutputUpdateIncrement * static_cast<uint32_t>(samples);
    mOutputUpdateAccumulator += step == 0 ? 0xFFFFFFFFu : step;
    return true;
}

} // namespace Oskelund::KyvSynth
