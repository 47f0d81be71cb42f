// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesis core: 32 voice slots of six operators with their envelopes,
// note allocation (poly, unison, mono), portamento, pitch bend, tuning and the
// per-frame rendering at the internal rate. Fixed arrays only: nothing here
// allocates after construction.
#pragma once

#include "engine/Envelopes.h"
#include "engine/Tuning.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Oskelund::KyvSynth
{

constexpr double kInternalRate = 49094.8;
constexpr int kVoiceCount = 32;
constexpr int kResetPitch = 11944;
constexpr float kVoiceMix = 8.496094e-6f;
// Control ticks come when the 32-bit control clock wraps.
constexpr uint32_t kControlStep = 32547905;

// An operator's place in the algorithm, one bit each (operators render from
// 6 down to 1).
enum AlgorithmFlag : int
{
    kAlgFreshInput = 1,  // no later operator modulates it: its input starts from 0
    kAlgTakesBus = 2,    // modulated by several operators: takes their summed bus
    kAlgLoopEntry = 4,   // the feedback loop's output enters its input
    kAlgCarrier = 8,     // heard
    kAlgLoopSource = 16, // its output goes round the feedback loop
    kAlgFeedsBus = 32,   // adds its output to the bus of a shared target
};

struct Lfo
{
    double mSyncPhase = 0.0;
    double mSyncIncrement = 0.0;
    uint8_t mSync = 0;
    uint8_t mWrap = 0;
    uint8_t mDelayOn = 0;
    uint8_t mRetrig = 0;
    int mDelayCounter = 0;
    int mDelayIncrement = 0;
    int mDelayLevel = 0;
    uint16_t mPhase = 0;
    int mRateIncrement = 0;
    int mWave = 0;
    int mOutput = 0;
    int mHeld = 0;
    float mAmount = 1.0f;

    void SetRateStep(int r);
    void SetDelayStep(int c);
    // One control tick; inSyncValue is the 16-bit synchronised phase value.
    void Step(int16_t inSyncValue);
    int Signed() const { return static_cast<int8_t>(static_cast<uint8_t>(mOutput)); }
};

// Settings of one operator shared by all voices.
struct OperatorParams
{
    int feedbackDivisor = 0;
    bool bypass = false;
    EnvParams env;
    int levelModulation = 0;
    int ampModSens = 0;
    const uint16_t* wave = nullptr;
    bool polarity = false;
    int filterMode = 1; // bits 0-1: 1 low-pass, 2 band-pass, 3 high-pass; bit 2: on
    int pan = 32768;
    int coarse = 0;
    int fine = 0;
    int fixedPitch = 0;
    int pitchModOffset = 0;
    bool retrig = false;
    bool fixed = false;
    bool muted = true;
    bool pitchEnvBypass = false;
    int pitch = 0;  // bit 0: fixed
    int detune = 0; // bits 0-3 magnitude, bit 4 downwards
    int lsBreakPoint = 0;
    int lsDepthL = 0;
    int lsDepthR = 0;
    int lsCurveL = 0;
    int lsCurveR = 0;
    int lsMode = 0;
    int outputLevel = 0;
    int8_t lsTable[2][128] = {};
    int velocityWord = 15 << 8;
    float filterFreq = 0.1f;
    float filterQ = 0.5f;
    bool filterKbd = false;
};

// Per voice and operator.
struct OperatorVoice
{
    KyvAmpEnv kyv;
    AdsrAmpEnv adsr;
    MsegAmpEnv mseg;
    int feedback[2] = {0, 0};
    double s1 = 0.0, s2 = 0.0;
    double g = 0.0, k = 2.0, h = 1.0;
    int levelTarget = 4095;
    double levelSmoothed = 4095.0;
    // Inputs of the last phase increment computed (pitch, detune, key pitch, offset).
    int incrementKey[4] = {-1, -1, -1, -1};
    // Envelope epoch and key pitch of the classic envelope's last step.
    uint32_t kyvEpoch = 0xFFFFFFFFu;
    int kyvKeyPitch = -1;
    // While its classic envelope is owed steps (see Voice::lazyOps): the
    // first frame whose step it has not taken.
    uint32_t envFrame = 0;

    // The operator's filter (mode 1 low-pass, 2 band-pass, 3 high-pass) on
    // one sample, before the clamp to 16 bits (see Clamped).
    __attribute__((always_inline)) double Filter(int inMode, int inSignal)
    {
        const double u = inSignal;
        const double hp = (u - (g + k) * s1 - s2) * h;
        const double a1 = g * hp;
        const double bp = s1 + a1;
        s1 = a1 + bp;
        const double b1 = g * bp;
        const double lp = s2 + b1;
        s2 = b1 + lp;
        return inMode == 1 ? lp : (inMode == 2 ? bp : hp);
    }
    static int Clamped(double inFiltered) { return static_cast<int>(std::clamp(inFiltered, -32768.0, 32767.0)); }

    EnvState& Env(int inKind)
    {
        return inKind == kEnvAdsr ? static_cast<EnvState&>(adsr)
                                  : (inKind == kEnvMseg ? static_cast<EnvState&>(mseg) : kyv);
    }
};

struct Voice
{
    int keyState = 0; // bit 1 key down, bit 0 sustained
    int note = 0;
    int scalingPitch = 0;
    int velocity = 0;
    int soundState = 0; // bit 0 envelopes running, bit 1 rendered
    // Phase and phase increment of each operator, side by side so that one
    // frame's advance is two vector additions (lanes 6 and 7 stay 0).
    alignas(16) uint32_t phase[8] = {};
    alignas(16) uint32_t increment[8] = {};
    OperatorVoice op[6];
    KyvPitchEnv kyvPitch;
    AdsrPitchEnv adsrPitch;
    MsegPitchEnv msegPitch;
    int globalFeedback[2] = {0, 0};
    int pitchWithEnv = 0;
    int pitchWithoutEnv = 0;
    int currentPitch = kResetPitch;
    int targetPitch = kResetPitch;
    int referencePitch = kResetPitch;
    int tuningOffset = 0;
    // Inputs the six phase increments were last checked against (leader's
    // pitch with and without envelope, pitch modulation, voice pitch offset,
    // operator pitch settings stamp): while they hold, the increments do too.
    int incrementInputs[5] = {-1, -1, -1, -1, -1};
    // Frame count the phases are current at: a slot that is not rendered
    // catches up in one step when it is next rendered, restarted or takes new
    // increments, instead of turning every frame.
    uint32_t phaseFrame = 0;
    // Envelope epoch at which every envelope of the voice was found holding.
    uint32_t holdingEpoch = 0xFFFFFFFFu;
    // Operators (bit k) whose classic envelope is not stepped while nothing
    // hears it: it moves between stages 1-4 or holds in 6, so it runs for
    // sure until an event and only its running matters to the sound. It
    // takes the steps it owes in one go before anything reads or changes it.
    uint8_t lazyOps = 0;
    // Envelope epoch and operator settings stamp at which the voice, not
    // stepping, was last found to stay rendered: while both hold, the
    // envelopes that run are the same, and so is the answer.
    uint32_t renderedEpoch = 0xFFFFFFFFu;
    uint32_t renderedStamp = 0xFFFFFFFFu;
    // While every envelope holds or runs on in one attenuation (see
    // VoiceEngine::SteadySpan): for how many more frames they do from frame
    // steadyFrom on, with the envelope epoch, frame settings and pitch they
    // were found with, and the moving operators' steps.
    int steadyFrames = 0;
    uint32_t steadyFrom = 0, steadyEpoch = 0, steadyStamp = 0;
    int steadyPitch = 0;
    unsigned steadyMoves = 0;
    int steadyStep[6] = {};

    EnvState& PitchEnv(int inKind)
    {
        return inKind == kEnvAdsr ? static_cast<EnvState&>(adsrPitch)
                                  : (inKind == kEnvMseg ? static_cast<EnvState&>(msegPitch) : kyvPitch);
    }
};

// What the span render of a voice heard through one holding carrier alone
// needs of that carrier (see VoiceEngine::SoloOperator).
struct SoloCarrier
{
    const uint16_t* wave = nullptr;
    const uint16_t* X = nullptr; // the exponent table
    const uint16_t* E = nullptr; // its steps (Tables::ExponentStep)
    int att4 = 0;                // the attenuation x 4 (not clamped)
    int gainLeft = 0, gainRight = 0;
    bool polarity = false;
};

class VoiceEngine
{
public:
    // inMts may be null: no microtuning.
    explicit VoiceEngine(mts::Client* inMts);
    ~VoiceEngine();
    VoiceEngine(const VoiceEngine&) = delete;
    VoiceEngine& operator=(const VoiceEngine&) = delete;

    // --- notes
    int NoteOn(int inNote, int inVelocity);
    void NoteOff(int inNote);
    void ResetVoices(bool inHard);
    void ReleaseSustained();
    void RetriggerEnvelopes();
    // Clears the held-note ring and its cursor.
    void ClearNoteState();
    // Adds one internal frame of all voices.
    void RenderFrame(float& ioLeft, float& ioRight)
    {
        if (mControlClock >= kControlStep && Quiet())
        {
            // Nothing sounds or moves before the next control tick: only the
            // clocks run (and the frame adds +0, as a full one would).
            mControlClock += kControlStep;
            ++mFrameCount;
            ioLeft += 0.0f;
            ioRight += 0.0f;
            return;
        }
        RenderFullFrame(ioLeft, ioRight);
    }
    // Adds inCount internal frames (interleaved left, right) of all voices,
    // exactly as inCount calls of RenderFrame would: between control ticks
    // each voice renders the whole span one operator at a time.
    void RenderFrames(float* ioFrames, int inCount);
    // Whether the span kernels use the CPU's vector extensions (on where the
    // CPU has them). Returns the previous choice; tests turn them off to
    // check the plain form. Not for the audio thread.
    static bool SetVectorKernels(bool inOn);
    // With the vector kernels on, whether the operator kernels take sixteen
    // frames at a time where the CPU has AVX-512 (on there by default;
    // otherwise eight with AVX2). Returns the previous choice; not for the
    // audio thread.
    static bool SetWideKernels(bool inOn);

    // --- settings
    bool SetOperatorParam(int inOp, unsigned inPos, float v);
    bool SetEnvelopeParam(int inSlot, unsigned inPos, float v);
    void SetAlgorithm(const uint8_t inMasks[7]);
    void SetLevelScaleData(int inOp, const uint8_t* inBlock);
    void SetGlobalFeedback(int inDivisor)
    {
        mOperatorFramesStale = mOperatorFramesStale || inDivisor != mGlobalFeedbackDivisor;
        mGlobalFeedbackDivisor = inDivisor;
    }
    void SetTranspose(int inTranspose);
    void SetMasterTuning(int inUnits) { mMasterTuning = inUnits; }
    void SetMono(bool inMono);
    void SetPolyphony(int inPolyphony);
    void SetUnisonCount(int inCount);
    void SetUnisonDetune(float v);
    void SetUnisonSpread(double inSpread);
    void SetPitchBendRange(int r) { mBendRange = r; }
    void SetPitchBendStep(int s) { mBendStep = s; }
    void SetPitchBend(int inPosition);
    void SetPortamentoRate(int inRate) { mPortaRate = inRate; }
    void SetPortamento(bool on) { mPortaSwitch = on; }
    void SetPortamentoPedal(bool down);
    void SetGlissando(bool on) { mGlissando = on; }
    void SetVelocityRange(bool on) { mVelocityRange = on; }
    void SetDac(bool on);
    void SetSustain(bool down) { mSustainDown = down; }
    void SetPitchEnvAmount(float a) { mPitchEnvAmount = a; }
    void SetTempo(float inTempo) { mTempo = inTempo; }
    void SetPmDepth(int d) { mPmDepth = d; }
    void SetAmDepth(int d) { mAmDepth = d; }
    void SetPmSensitivity(int s) { mPmSensitivity = s; }
    void SetModulationLevel(int inLevel)
    {
        mOperatorFramesStale = mOperatorFramesStale || inLevel != mModulationLevel;
        mModulationLevel = inLevel;
    }
    void SetOperatorLevelModulation(int inOp, int inLevel)
    {
        mOps[inOp].levelModulation = inLevel;
        mOperatorFramesStale = true;
    }
    void SetOperatorPan(int inOp, int inPan)
    {
        mOps[inOp].pan = inPan;
        mOperatorFramesStale = true;
    }
    Lfo& GetLfo(int k) { return mLfo[k]; }
    // Modulation matrix: an operator's pitch offset (pitch units) and the
    // rate multipliers its envelopes use when modulated (free, synchronised).
    void SetOperatorPitchModOffset(int inOp, int inOffset)
    {
        mOps[inOp].pitchModOffset = inOffset;
        UpdateOperatorPitch(inOp);
    }
    void SetModulatedRateMultipliers(int inOp, double inRateMul, double inSyncRateMul)
    {
        EnvelopesTouched();
        mOps[inOp].env.rateMulMod = inRateMul;
        mOps[inOp].env.syncRateMulMod = inSyncRateMul;
    }

    // --- state
    bool IsMonoAllocation() const { return mMono || mPolyphony == 1 || mUnison > 16; }
    bool IsMono() const { return mMono; }
    int Polyphony() const { return mPolyphony; }
    int UnisonCount() const { return mUnison; }
    int GroupCount() const;
    int SlotsInUse() const;
    int KeyedSlots() const;
    int Transpose() const { return mTranspose; }
    int MasterTuning() const { return mMasterTuning; }
    int BendValue() const { return mBendValue; }
    int PitchModulation() const { return mPitchModulation; }
    int PortamentoRate() const { return mPortaRate; }
    bool Sustained() const { return mSustainDown; }
    int UnisonDetuneStep() const { return mUnisonDetuneStep; }
    int UnisonPanStep() const { return mUnisonPanStep; }
    int UnisonLevelCompensation() const { return mUnisonLevelCompensation; }
    int CarrierCountMinusOne() const { return mCarrierCountMinusOne; }
    bool NoFeedbackLoop() const { return mNoFeedback; }
    const uint8_t* AlgorithmFlags() const { return mAlgFlags; }
    const OperatorParams& Operator(int k) const { return mOps[k]; }
    const EnvParams& EnvelopeParams(int slot) const;
    // (Envelopes brought up to date: not for the audio thread.)
    const Voice& VoiceAt(int i) const { return const_cast<VoiceEngine*>(this)->VoiceAt(i); }
    Voice& VoiceAt(int i)
    {
        SettleEnvelopes(mVoices[i], 0x3F);
        return mVoices[i];
    }
    int DisplayedVoice() const { return mDisplayedVoice; }
    void SetDisplayedVoice(int v) { mDisplayedVoice = v; }
    int MonoNote() const { return mMonoNote; }
    int MonoKeyCount() const { return mMonoKeys; }
    bool HasTuningMaster() const { return mTuning.HasMaster(); }
    Tuning& TuningSource() { return mTuning; }
    // Transport start: LFOs restart and looping synchronised envelopes restart their loop.
    void TransportStarted();
    // Envelope of the selected kind shown for slot 0-8 (voice envelopes for
    // 0-6, global followers for 7-8).
    const EnvState& DisplayEnvelope(int inSlot, int inVoice);
    // Frequencies in Hz of the six operators of the shown voice (0 when silent).
    bool OscilloscopeFrequencies(float outHz[6]);
    // Level scaling value of an operator at a scaling pitch.
    int LevelScalingValue(int inOp, int inScalingPitch) const;

    // Pitch of a key position (0-127).
    static int KeyPitch(int c);
    int KeyPosition(int inNote) const;

private:
    int PolyNoteOn(int n, int p, int t, int b);
    int MonoNoteOn(int n, int p, int t, int b);
    // One of the mono voices starts at pitch p (key position c, tuning
    // offset t, velocity attenuation b).
    void StartMonoVoice(int inSlot, int c, int p, int t, int b, bool inResetPhases);
    void StartVoice(int inSlot, int inKey, int inPitch, bool inApplyPitch, int inVelocityAttenuation,
                    bool inResetPhases);
    void ReleaseVoice(int inSlot);
    void ReleaseEnvelopes(int inSlot);
    void ApplySoundingPitch(Voice& v, int inPitch);
    void Glide(Voice& v);
    void MovePitch(Voice& v, int inPitch, bool inJump);
    bool NoGlide() const;
    bool JumpsOnMove() const;
    EnvState& Follower(int inSlot);
    void FollowersNoteOn(int inOwner);
    void FollowersNoteOff();
    void FollowersReset(bool inHard);
    void UpdateOutputLevel(Voice& v, int inOp);
    void UpdateOutputLevelsAll(int inOp);
    void UpdateOperatorPitch(int inOp);
    void OperatorPitchChanged();
    void UpdateFilter(Voice& v, int inOp, int inKey);
    void UpdateFiltersAll(int inOp);
    void RebuildLevelScaleCurves(int inOp);
    void ResetPhases(Voice& v);
    // Brings the phases of a slot to the current frame (slots out of use do
    // not turn).
    void SettlePhases(Voice& v);
    void SetSoundState(Voice& v, int inState);
    // After an allocation setting changed.
    void UpdateSlotsInUse();
    int SlotOf(const Voice& v) const { return static_cast<int>(&v - mVoices); }
    void UpdateFollowerKinds();
    // Any change that can move an envelope (notes, levels, envelope or
    // allocation settings) ends every voice's holding state.
    // Lazy envelopes take the steps they owe first, with the inputs those
    // steps had.
    void EnvelopesTouched()
    {
        SettleAllEnvelopes();
        ++mEnvelopeEpoch;
    }
    // Brings the lazy envelopes of operators inOps (bits) of a voice up to
    // the current frame; the voice then steps its envelopes again.
    void SettleEnvelopes(Voice& v, unsigned inOps)
    {
        if ((v.lazyOps & inOps) != 0)
            TakeOwedSteps(v, inOps & v.lazyOps);
    }
    void TakeOwedSteps(Voice& v, unsigned inOps);
    void SettleAllEnvelopes()
    {
        if (mLazySlots != 0)
            ForEachLazySlot();
    }
    void ForEachLazySlot();
    void RestartLfos();
    void StepLevelsAndEnvelopes(Voice& v);
    EnvParams& SlotParams(int inSlot);
    int DetunedPitch(const OperatorParams& op, int y) const;
    uint32_t PhaseIncrement(const OperatorParams& op, int y, int a, int b) const;
    // Mono voices move to key position c (glide or jump) and refilter.
    void RetargetMonoVoices(int c);
    uint32_t CachedIncrement(OperatorVoice& ov, uint32_t& ioIncrement, const OperatorParams& op, int y, int a,
                             int b) const;
    // Per-frame settings of one operator, the same for every voice.
    struct OperatorFrame
    {
        const uint16_t* wave;
        int64_t panLeft; // gains for a voice without pan offset
        int64_t panRight;
        int flags;
        int levelModulation;
        int ampAttenuation;
        int feedbackDivisor;
        int filterMode;
        int pan;
        int kind;
        bool bypassed;
        bool carrier;
        bool classic;
        bool polarity;
        bool modulationPath;
        bool unheard;
        // The envelope level from which on the modulation step is silent.
        int quietFrom;
    };
    void PrepareOperatorFrames();
    void RefreshIncrements(Voice& v, const Voice& inLeader, int inPitchOffset);
    void AdvancePhases(Voice& v, const Voice& inLeader, int inPitchOffset, int inPitchModulation, int inStamp);
    template <bool kPlain, bool kSkips>
    void RenderVoice(Voice& v, int inPanOffset, int& outLeft, int& outRight);
    void SlotsInUseChanged(uint32_t inMask);
    // No slot sounds, no follower, LFO or smoothing moves between control ticks.
    bool Quiet() const
    {
        return ((mRenderedSlots | mEnvelopeSlots) & mInUseMask) == 0 && mTurningSlots == mInUseMask &&
               !mRecheckIncrements && mAmSettled && (mAdsrFollowers | mMsegFollowers) == 0 &&
               mPitchEnvParams.kind == kEnvClassic && !mLfo[0].mSync && !mLfo[1].mSync;
    }
    void RenderFullFrame(float& ioLeft, float& ioRight) { FinishFullFrame(StartFullFrame(), ioLeft, ioRight); }
    // A frame's clocks and, on a control tick, the control work (LFOs,
    // glides, pitch modulation): everything the frame does before its
    // amplitude modulation and envelope steps. Returns the slots in use at
    // its start.
    int StartFullFrame();
    // The rest of the frame started: amplitude modulation, envelope steps,
    // slot and increment changes, the voices' sound.
    void FinishFullFrame(int inUse, float& ioLeft, float& ioRight);
    // Longest span rendered in one go (the stack buffers' size).
    static constexpr int kMaxSpan = 64;
    // Frames from now up to the next control tick (0 when this frame is one).
    int FramesBeforeTick() const
    {
        return mControlClock < kControlStep ? 0 : static_cast<int>((0xFFFFFFFFu - mControlClock) / kControlStep) + 1;
    }
    // Renders inCount frames, none of them a control tick, with the frame
    // settings fixed (no allocation or increment change pending, amplitude
    // modulation settled). inStarted: the first frame is a control tick
    // whose StartFullFrame has run (its clocks and control work are done).
    void RenderSpan(float* ioFrames, int inCount, bool inStarted = false);
    // With filters, a span renders only voices that stay rendered whatever
    // their filters give (a filter can only keep a voice sounding longer):
    // none whose envelopes move or whose running envelopes alone would not
    // keep it rendered.
    bool FilteredVoicesSpan();
    // The per-frame work of a span that does not touch the voices' sound:
    // synchronised LFO phases, pitch envelopes of another kind, followers.
    void StepSpanClocks(int inCount);
    // Operators (bit k) whose envelopes run.
    unsigned RunningOperators(Voice& v) const;
    // Whether a voice still renders with these operators' envelopes running
    // (the status the frame kernel finds at the end of a frame).
    bool StillRendered(unsigned inRunning) const;
    // Steps a voice's envelopes through a span, recording the levels of
    // each frame; returns how many of the first inCount frames render before
    // the voice falls silent (outStops set when it does).
    // outSteady: every operator's attenuation stays the same all span (the
    // voice renders as a holding one from levels[k][0]; the other levels
    // may not be set).
    // inKept: what TakeSteadyFrames found (not kSteadyTaken).
    int StepSpanEnvelopes(Voice& v, int inCount, int inRendered, int (*levels)[kMaxSpan], bool& outStops,
                          bool& outSteady, int inKept);
    // What StepClassicSpan found: the attenuation moves (levels set for
    // every frame), or it stays (levels set, or levels[0] only).
    enum SpanLevels
    {
        kMoving,
        kSteady,
        kSteadyFirstOnly
    };
    // One classic envelope through a span: the first frame it holds and
    // the first frame after whose step it has stopped (inCount: none).
    // Returns a SpanLevels.
    int StepClassicSpan(Voice& v, int inOp, int inCount, int* levels, int& outHoldFrom, int& outStopAt);
    // A voice whose classic envelopes (none lazy) all hold or keep their
    // attenuation through the span, in one go: it takes their steps, sets
    // levels[k][0] and returns true, or changes nothing but levels and
    // returns false.
    bool SteadySpan(Voice& v, int inCount, int (*levels)[kMaxSpan]);
    // Whether two levels of operator inOp's envelope give the kernels the
    // same attenuation with the frame settings in force.
    bool SameAttenuation(int inOp, int inLevelA, int inLevelB) const;
    // After a steady span of inCount frames: for how many frames the moving
    // operators (bits) of v keep their runs and attenuations from its end,
    // kept with v.
    void KeepSteadyFrames(Voice& v, unsigned inMoves, int inCount);
    // The span the kept frames cover, in one go (kSteadyTaken); or they end
    // inside it (kSteadyEnds) or say nothing of it (kSteadyUnknown).
    enum SteadyFramesFound
    {
        kSteadyTaken,
        kSteadyEnds,
        kSteadyUnknown
    };
    int TakeSteadyFrames(Voice& v, int inCount, int inRendered, int (*levels)[kMaxSpan]);
    // Renders one voice over inCount frames, each operator over the span;
    // levels[k] holds operator k's envelope level for each frame, or for
    // the first only when inConstant. kSkips: some operator is unheard;
    // kFilters: some operator is filtered.
    // inTopInput, when not null: operator 6 has rendered (RenderLoopLanes)
    // and left this as the input.
    template <bool kSkips, bool kFilters>
    void RenderVoiceSpan(Voice& v, int inPanOffset, int inCount, const int (*levels)[kMaxSpan], bool inConstant,
                         int* ioLeft, int* ioRight, const int* inTopInput);
    // RenderVoiceSpan for the operator settings in force.
    void RenderVoiceSpanOf(Voice& v, int inPanOffset, int inCount, const int (*levels)[kMaxSpan], bool inConstant,
                           int* ioLeft, int* ioRight, const int* inTopInput);
    // The one operator of a holding voice (levels[k][0], no pan offset)
    // whose sound reaches the output, when every other one adds exactly
    // nothing to it (skipped as unheard or quiet, or a silent carrier) and
    // it is a carrier with no input, feedback, loop or bus: the voice's
    // span is that carrier's alone (RenderSolo). -1 otherwise.
    int SoloOperator(const int (*levels)[kMaxSpan]) const;
    // A span whose only voice is such a one (found at an earlier span), in
    // one go; false (nothing done) for any other.
    bool RenderSoloSpan(float* io, int inCount);
    // Voices (inCount of slots inSlots, at pan offsets inPans, at most 8)
    // whose operator 6 is a loop of one without feedback of its own
    // (mLoopLanes): that loop for all of them at once, then each voice's
    // other operators, then inFinish as RenderSpan does. inLevels: each
    // moving voice's levels per frame (RenderVoiceSpan's levels), or null
    // for holding voices.
    template <typename Finish>
    void RenderLoopLanes(const int* inSlots, const int* inPans, int inCount, int inFrames, Finish& inFinish,
                         const int (*inLevels)[6][kMaxSpan]);
    void RecheckIdleIncrements(int inUse);
    void ComputePitchModulation();
    void ComputeAmTarget();
    int SlotKey(int inSlot) const;
    void EnvSlotChanged(int inSlot, EnvChange inChange, int inDetail);

    const uint16_t* mExp = nullptr;
    const int8_t (*mDetune)[43] = nullptr;
    uint32_t mControlClock = 0;
    float mTempo = 120.0f;
    Lfo mLfo[2];
    bool mMono = false;
    int mPolyphony = 1;
    int mUnison = 1;
    Voice mVoices[kVoiceCount];
    EnvParams mPitchEnvParams;
    EnvParams mModEnvParams[2];
    KyvPitchEnv mFollowKyv[9];
    AdsrPitchEnv mFollowAdsr[9];
    MsegPitchEnv mFollowMseg[9];
    OperatorParams mOps[6];
    uint8_t mAlgFlags[6] = {};
    int mCarrierCountMinusOne = 0;
    bool mNoFeedback = true;
    int mGlobalFeedbackDivisor = 0;
    int mUnisonDetuneStep = 0;
    int mUnisonPanStep = 0;
    int mUnisonLevelCompensation = 0;
    int mAmDepth = 0;
    int mPmDepth = 0;
    int mPmSensitivity = 0;
    double mAmTarget = 1.0;
    double mAm1 = 1.0, mAm2 = 1.0;
    int mAmAttenuation = 0;
    int mPitchModulation = 0;
    int mModulationLevel = 0;
    uint8_t mHeld[32] = {};
    int mRingCursor = 0;
    uint8_t mAllocation = 0;
    int mMonoKeys = 0;
    int mMonoNote = 0;
    bool mHighPriority = false;
    bool mMonoSustained = false;
    bool mSustainDown = false;
    int mLastPolyPitch = 0;
    int mPortaRate = 255;
    bool mPortaSwitch = false;
    bool mPortaPedal = false;
    bool mGlissando = false;
    bool mVelocityRange = false;
    int mTranspose = 24;
    int mMasterTuning = 0;
    float mPitchEnvAmount = 0.0f;
    int mBendValue = 0;
    int mBendRange = 0;
    int mBendStep = 0;
    bool mDac = false;
    float mUnisonDetuneAmount = 0.0f;
    double mUnisonSpread = 0.0;
    Tuning mTuning;
    int mFollowerOwner = 0;
    int mDisplayedVoice = -1;
    int mShownVoice = -1;
    bool mHalf = false;
    int mLastVelocityAttenuation = 8;
    OperatorFrame mFrameOps[6] = {};
    int mFrameCompensation = 0;
    bool mPlainNetwork = false;
    bool mAnyUnheard = false;
    // Each operator can render a whole span before the next (those in a
    // feedback loop across operators frame by frame): no filter inside such
    // a loop or on a bypassed operator.
    bool mSpanNetwork = false;
    // Operators (bit k) with a filter.
    unsigned mFilteredOps = 0;
    // A voice with all six envelopes running stays rendered (not when every
    // carrier is bypassed).
    bool mRenderedWhileAllRun = true;
    // Every operator's envelope is classic (set for each span).
    bool mSpanClassic = true;
    // Operators (bit k) a span skips while their attenuation silences them
    // (see PrepareOperatorFrames).
    unsigned mQuietSkippable = 0;
    // Operator 6 is a loop of one, unbypassed, unfiltered, without feedback
    // of its own or a bus, at a global feedback divisor of 0 or at least 3:
    // holding voices render it eight at a time.
    bool mLoopLanes = false;
    // The operator frame settings need rebuilding (an operator, envelope kind,
    // algorithm, unison or amplitude-modulation change).
    bool mOperatorFramesStale = true;
    // Changes with the operator pitch settings (pitch, detune, envelope bypass).
    int mOpPitchStamp = 0;
    bool mAmSettled = false;
    // Slots by sound state (bit i: slot i), so that silent slots cost nothing
    // per frame.
    uint32_t mEnvelopeSlots = 0; // envelopes running
    uint32_t mRenderedSlots = 0; // rendered
    uint32_t mTurningSlots = 0;  // in use as the frame loop last saw them
    uint32_t mInUseMask = 0;     // in use by the current settings
    int mInUseCount = 0;
    uint32_t mFrameCount = 0;
    uint32_t mEnvelopeEpoch = 0;
    // Slots with lazy envelopes (bit i: slot i).
    uint32_t mLazySlots = 0;
    // Unheard operators of the current frame settings (bit k).
    unsigned mUnheardOps = 0;
    // Changes with every rebuild of the operator frame settings.
    uint32_t mFrameOpsStamp = 0;
    // Set when the inputs of silent slots' phase increments may have moved
    // (control tick, note start, unison or operator pitch change).
    bool mRecheckIncrements = true;
    // Follower slots (bit s) by envelope kind.
    uint32_t mAdsrFollowers = 0;
    uint32_t mMsegFollowers = 0;
    uint32_t mClassicFollowers = 0x1FF;
    // The operator a lone holding voice (slot mSoloSlot) is heard through
    // alone (see SoloOperator), or -1, as found at this envelope epoch and
    // operator settings stamp, and that carrier's settings then.
    int mSoloSlot = -1;
    int mSoloOp = -1;
    uint32_t mSoloEpoch = 0xFFFFFFFFu, mSoloStamp = 0xFFFFFFFFu;
    SoloCarrier mSolo;
};

} // namespace Oskelund::KyvSynth
