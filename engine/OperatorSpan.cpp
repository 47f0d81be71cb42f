// SPDX-License-Identifier: GPL-3.0-or-later
// The span render: between two control ticks nothing that sets a voice's
// pitch, its operator settings or the frame constants moves, so each voice
// renders a whole span one operator at a time, with every per-operator
// decision taken once per span instead of once per frame. The result is the
// frame render's to the bit: the same integer steps in the same order per
// operator, only regrouped.
#include "engine/CpuFeatures.h"
#include "engine/Tables.h"
#include "engine/VoiceEngine.h"
#include "engine/VoiceEngineShared.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if KYV_VECTOR_KERNEL
#include <immintrin.h>
#endif

namespace Oskelund::KyvSynth
{
namespace
{

bool gVectorKernels = CpuHasAvx2();
// With the vector kernels on: sixteen frames at a time where the CPU has AVX-512.
bool gWideKernels = CpuHasAvx512();

// One operator over a span. kConstant: the envelope level is the same for
// every frame (a holding voice). kCarrier: heard (panned into the voice's
// sum); otherwise its output becomes the next operator's input. kFeedback:
// feeds itself back (its modulation-path output, delayed a frame).
struct OperatorRun
{
    const uint16_t* X;
    const uint16_t* E; // the exponent steps (Tables::ExponentStep)
    const uint16_t* wave;
    const int* levels; // per frame, or levels[0] for all when constant
    int levelModulation;
    int modulationLevel;
    int ampAttenuation;
    int compensation;
    int feedbackDivisor;
    bool polarity;
    int64_t gainLeft, gainRight;
    uint32_t phase, increment;

    // att4: at most Tables::kSilentStep (see Audible).
    static int Step(const uint16_t* E, int m, int att4, bool keep)
    {
        const int e = E[m + att4];
        return keep ? e : -e - 1;
    }
    // An attenuation x 4 as Step reads it: from kSilentStep on every step is 0.
    static int Audible(int att4) { return std::min(att4, Tables::kSilentStep); }
    int ModAtt4(int w) const
    {
        const int64_t mod = (static_cast<int64_t>(modulationLevel) + w) / 16384;
        return 4 * std::clamp(static_cast<int>(mod) + ampAttenuation, 0, 4095);
    }
    // Carrier attenuation x 4, or -1 when the carrier is silent.
    int CarrierAtt4(int w) const
    {
        const unsigned q = (static_cast<unsigned>(w) >> 14) + static_cast<unsigned>(ampAttenuation);
        return q >= 4076 ? -1 : 4 * (compensation + static_cast<int>(q));
    }

    // The attenuations of a holding operator (its level the same all span).
    int modAtt = 0, carAtt = 0;
    void Hold()
    {
        const int w0 = levels[0] + levelModulation;
        modAtt = Audible(ModAtt4(w0));
        carAtt = CarrierAtt4(w0) < 0 ? -1 : Audible(CarrierAtt4(w0));
    }

    // Frame t with input in (its self-feedback added to it here): returns a
    // carrier's heard signal (added to left and right) or a modulator's
    // output. Needs Hold when kConstant.
    template <bool kConstant, bool kCarrier, bool kFeedback>
    int Frame(int t, int& in, int& fb0, int& fb1, int* left, int* right) const
    {
        constexpr bool kModPath = !kCarrier || kFeedback;
        if (kFeedback)
            in += fb0 + fb1;
        const int w = kConstant ? 0 : levels[t] + levelModulation;
        const uint32_t ph = phase + increment * static_cast<uint32_t>(t);
        const int index = static_cast<int>(((ph >> 20) + in / 2) & 0xFFF);
        const int entry = wave[index];
        const int m = entry & 0x3FFF;
        const bool keep = ((entry & 0xC000) != 0) == polarity;
        int fm = 0;
        if (kModPath)
            fm = Step(E, m, kConstant ? modAtt : Audible(ModAtt4(w)), keep);
        if (kFeedback)
        {
            fb0 = fb1;
            fb1 = fm / feedbackDivisor;
        }
        if (!kCarrier)
            return fm;
        const int att = kConstant ? carAtt : CarrierAtt4(w);
        const int signal = att < 0 ? 0 : Step(E, m, kConstant ? att : Audible(att), keep);
        left[t] += static_cast<int>(gainLeft * signal / 32768);
        right[t] += static_cast<int>(gainRight * signal / 32768);
        return signal;
    }

    // Frames t0 to n; a carrier also adds its signal to bus when that is
    // not null.
    template <bool kConstant, bool kCarrier, bool kFeedback>
    void Run(int t0, int n, int* input, int* feedback, int* left, int* right, int* bus)
    {
        if (kConstant)
            Hold();
        int fb0 = feedback[0], fb1 = feedback[1];
        for (int t = t0; t < n; ++t)
        {
            int in = input[t];
            const int signal = Frame<kConstant, kCarrier, kFeedback>(t, in, fb0, fb1, left, right);
            if (kCarrier)
            {
                if (bus != nullptr)
                    bus[t] += signal;
                input[t] = in;
            }
            else
            {
                input[t] = signal;
            }
        }
        if (kFeedback)
        {
            feedback[0] = fb0;
            feedback[1] = fb1;
        }
    }

    // Frames 0 to n of an operator that is a feedback loop of its own (the
    // loop's entry and source): each frame's input takes the loop's two last
    // values (loop[0], loop[1]), and its signal, divided by inDivisor (0: no
    // feedback), goes round the loop to the next frame. The one-frame
    // recurrence runs in registers; the frames of the operators above it are
    // in input (and in bus, which takes the signal, when not null).
    template <bool kConstant, bool kCarrier, bool kFeedback>
    void RunLoopOfOne(int n, int* input, int* feedback, int* loop, int inDivisor, int* left, int* right, int* bus)
    {
        if (kConstant)
            Hold();
        // A copy the stores to the frame buffers cannot touch: its fields
        // stay in registers.
        const OperatorRun r = *this;
        int fb0 = feedback[0], fb1 = feedback[1];
        int loop0 = loop[0], loop1 = loop[1];
        // (Signals are 16-bit.)
        const Divider divide(std::max(inDivisor, 1));
        for (int t = 0; t < n; ++t)
        {
            int in = input[t] + loop0 + loop1;
            const int signal = r.Frame<kConstant, kCarrier, kFeedback>(t, in, fb0, fb1, left, right);
            loop0 = loop1;
            loop1 = inDivisor != 0 ? divide(signal) : 0;
            if (bus != nullptr)
                bus[t] += signal;
            input[t] = kCarrier ? in : signal;
        }
        loop[0] = loop0;
        loop[1] = loop1;
        if (kFeedback)
        {
            feedback[0] = fb0;
            feedback[1] = fb1;
        }
    }
};

// RunLoopOfOne with its choices made at run time (once per voice and span).
void RunLoopOfOne(OperatorRun& r, bool inConstant, bool inCarrier, int n, int* input, int* feedback, int* loop,
                  int inDivisor, int* left, int* right, int* bus)
{
    using Kernel = void (OperatorRun::*)(int, int*, int*, int*, int, int*, int*, int*);
    static constexpr Kernel kKernels[8] = {
        &OperatorRun::RunLoopOfOne<false, false, false>, &OperatorRun::RunLoopOfOne<false, false, true>,
        &OperatorRun::RunLoopOfOne<false, true, false>,  &OperatorRun::RunLoopOfOne<false, true, true>,
        &OperatorRun::RunLoopOfOne<true, false, false>,  &OperatorRun::RunLoopOfOne<true, false, true>,
        &OperatorRun::RunLoopOfOne<true, true, false>,   &OperatorRun::RunLoopOfOne<true, true, true>};
    const Kernel k = kKernels[(inConstant ? 4 : 0) + (inCarrier ? 2 : 0) + (r.feedbackDivisor != 0 ? 1 : 0)];
    (r.*k)(n, input, feedback, loop, inDivisor, left, right, bus);
}

#if KYV_VECTOR_KERNEL
// Eight frames at a time with AVX2 (chosen at run time: the module is built
// for plain x86-64). The same integer steps as the frame loop, so the same
// bits; table entries come from 32-bit gathers (the tables are followed by
// more table data, so reading two bytes past the last entry is safe).
// The frames are rounded up to a multiple of 8 (the span buffers have room
// for it): the extra lanes compute values nothing reads.
#define KYV_AVX2 __attribute__((target("avx2")))

// x / 2^k rounded towards zero, as the integer division.
KYV_AVX2 inline __m256i DivideTowardsZero(__m256i x, int k)
{
    return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(_mm256_srai_epi32(x, 31), 32 - k)), k);
}

// The exponent step of eight samples: magnitudes m attenuated by att4,
// complemented where flip is set.
KYV_AVX2 inline __m256i ExponentStep(const int* X, __m256i m, __m256i att4, __m256i flip)
{
    const __m256i d = _mm256_add_epi32(m, att4);
    const __m256i index = _mm256_andnot_si256(d, _mm256_set1_epi32(1023));
    const __m256i x = _mm256_and_si256(_mm256_i32gather_epi32(X, index, 2), _mm256_set1_epi32(0xFFFF));
    // Entries are below 0x4000: shifts of 15 and more give 0, as the frame
    // loop's test does.
    const __m256i e = _mm256_srlv_epi32(_mm256_or_si256(x, _mm256_set1_epi32(0x4000)), _mm256_srli_epi32(d, 10));
    return _mm256_xor_si256(e, flip);
}

KYV_AVX2 inline void AddTo(int* out, __m256i v)
{
    auto* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_add_epi32(_mm256_loadu_si256(o), v));
}

// kZeroInput: the input is known to be all zero (an operator nothing
// modulates) and is not read.
template <bool kConstant, bool kCarrier, bool kZeroInput>
KYV_AVX2 void RunVector(const OperatorRun& r, int n, int* input, int* left, int* right, int* bus)
{
    const int n8 = (n + 7) & ~7;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i ph = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(r.phase)),
                                  _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(r.increment))));
    const __m256i inc8 = _mm256_set1_epi32(static_cast<int>(r.increment * 8u));
    const __m256i low12 = _mm256_set1_epi32(0xFFF), low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i low14 = _mm256_set1_epi32(0x3FFF), sign = _mm256_set1_epi32(0xC000);
    // Lanes whose entry keeps its sign flip to -e - 1 (= ~e): flip is all
    // ones where the entry's negative bit differs from the polarity.
    const __m256i flipUnless = _mm256_set1_epi32(r.polarity ? 0 : -1);
    const auto* wave = reinterpret_cast<const int*>(r.wave);
    const auto* X = reinterpret_cast<const int*>(r.X);
    const __m256i levelModulation = _mm256_set1_epi32(r.levelModulation);
    const __m256i modulationLevel = _mm256_set1_epi32(r.modulationLevel);
    const __m256i amp = _mm256_set1_epi32(r.ampAttenuation);
    const __m256i compensation = _mm256_set1_epi32(r.compensation);
    const __m256i gainLeft = _mm256_set1_epi32(static_cast<int>(r.gainLeft));
    const __m256i gainRight = _mm256_set1_epi32(static_cast<int>(r.gainRight));
    const int w0 = r.levels[0] + r.levelModulation;
    const __m256i att0 = _mm256_set1_epi32(kCarrier ? r.CarrierAtt4(w0) : r.ModAtt4(w0));
    for (int t = 0; t < n8; t += 8)
    {
        __m256i index = _mm256_srli_epi32(ph, 20);
        if (!kZeroInput)
        {
            const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + t));
            index = _mm256_add_epi32(index, DivideTowardsZero(in, 1));
        }
        index = _mm256_and_si256(index, low12);
        ph = _mm256_add_epi32(ph, inc8);
        const __m256i entry = _mm256_and_si256(_mm256_i32gather_epi32(wave, index, 2), low16);
        const __m256i m = _mm256_and_si256(entry, low14);
        const __m256i flip = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(entry, sign), zero), flipUnless);
        __m256i att4 = att0, silent = zero;
        if (!kConstant)
        {
            const __m256i w =
                _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.levels + t)), levelModulation);
            if (kCarrier)
            {
                const __m256i q = _mm256_add_epi32(_mm256_srli_epi32(w, 14), amp);
                silent = _mm256_cmpgt_epi32(q, _mm256_set1_epi32(4075));
                att4 = _mm256_slli_epi32(_mm256_add_epi32(compensation, q), 2);
            }
            else
            {
                const __m256i q = _mm256_add_epi32(DivideTowardsZero(_mm256_add_epi32(modulationLevel, w), 14), amp);
                att4 = _mm256_slli_epi32(_mm256_min_epi32(_mm256_max_epi32(q, zero), low12), 2);
            }
        }
        const __m256i signal = _mm256_andnot_si256(silent, ExponentStep(X, m, att4, flip));
        if (kCarrier)
        {
            AddTo(left + t, DivideTowardsZero(_mm256_mullo_epi32(signal, gainLeft), 15));
            AddTo(right + t, DivideTowardsZero(_mm256_mullo_epi32(signal, gainRight), 15));
            if (bus != nullptr)
                AddTo(bus + t, signal);
        }
        else
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(input + t), signal);
        }
    }
}

// Loops of one on the top operator of up to eight holding voices, one voice
// per lane, frame by frame: the one-frame recurrence of each voice is
// serial, but the voices are not. The steps of OperatorRun::RunLoopOfOne
// lane for lane (constant attenuation, no feedback of its own), so the
// same bits. out[8 t + lane] takes what the operator leaves as its input
// (a carrier's input, a modulator's output), heard[8 t + lane] a carrier's
// heard signal.
struct LoopLanes
{
    alignas(32) int phase[8];
    alignas(32) int increment[8];
    alignas(32) int att[8];    // attenuation x 4 (clamped as Step takes it)
    alignas(32) int silent[8]; // all ones for a silent carrier
    alignas(32) int loop[2][8];
};

// x / d as Divider takes it, with m = its multiplier (below 2^31: d >= 3).
KYV_AVX2 inline __m256i DivideBy(__m256i x, __m256i m)
{
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(x, m), 32);
    const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(x, 32), m);
    return _mm256_add_epi32(_mm256_blend_epi32(even, odd, 0xAA), _mm256_srli_epi32(x, 31));
}

// inLevels, when not null: each frame's envelope level (8 t + lane) for
// moving voices, attenuated as OperatorRun::Frame does (r: the operator's
// settings) in place of l.att and l.silent.
template <bool kMoving>
KYV_AVX2 void RunLoopLanes(LoopLanes& l, const uint16_t* inWave, const uint16_t* inE, bool inPolarity, bool inCarrier,
                           int inDivisor, int n, const int* inLevels, const OperatorRun& r, int* out, int* heard)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low12 = _mm256_set1_epi32(0xFFF), low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i low14 = _mm256_set1_epi32(0x3FFF), sign = _mm256_set1_epi32(0xC000);
    const __m256i flipUnless = _mm256_set1_epi32(inPolarity ? 0 : -1);
    const auto* wave = reinterpret_cast<const int*>(inWave);
    const auto* E = reinterpret_cast<const int*>(inE);
    __m256i ph = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.phase));
    const __m256i inc = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.increment));
    const __m256i holdAtt = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.att));
    const __m256i holdSilent = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.silent));
    __m256i loop0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.loop[0]));
    __m256i loop1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.loop[1]));
    const bool divides = inDivisor != 0;
    const __m256i m =
        _mm256_set1_epi32(divides ? static_cast<int>((int64_t{1} << 32) / std::max(inDivisor, 3) + 1) : 0);
    for (int t = 0; t < n; ++t)
    {
        __m256i att = holdAtt, silent = holdSilent;
        if (kMoving)
        {
            // RunVector's attenuations of a moving operator, clamped as Step takes them.
            const __m256i w = _mm256_add_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(inLevels + 8 * t)),
                                               _mm256_set1_epi32(r.levelModulation));
            const __m256i amp = _mm256_set1_epi32(r.ampAttenuation);
            __m256i att4;
            if (inCarrier)
            {
                const __m256i q = _mm256_add_epi32(_mm256_srli_epi32(w, 14), amp);
                silent = _mm256_cmpgt_epi32(q, _mm256_set1_epi32(4075));
                att4 = _mm256_slli_epi32(_mm256_add_epi32(_mm256_set1_epi32(r.compensation), q), 2);
            }
            else
            {
                const __m256i q = _mm256_add_epi32(
                    DivideTowardsZero(_mm256_add_epi32(_mm256_set1_epi32(r.modulationLevel), w), 14), amp);
                att4 = _mm256_slli_epi32(_mm256_min_epi32(_mm256_max_epi32(q, zero), low12), 2);
            }
            att = _mm256_min_epi32(att4, _mm256_set1_epi32(Tables::kSilentStep));
        }
        const __m256i in = _mm256_add_epi32(loop0, loop1);
        const __m256i index =
            _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(ph, 20), DivideTowardsZero(in, 1)), low12);
        ph = _mm256_add_epi32(ph, inc);
        const __m256i entry = _mm256_and_si256(_mm256_i32gather_epi32(wave, index, 2), low16);
        const __m256i flip = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(entry, sign), zero), flipUnless);
        const __m256i d = _mm256_add_epi32(_mm256_and_si256(entry, low14), att);
        __m256i signal = _mm256_xor_si256(_mm256_and_si256(_mm256_i32gather_epi32(E, d, 2), low16), flip);
        if (inCarrier)
            signal = _mm256_andnot_si256(silent, signal);
        loop0 = loop1;
        loop1 = divides ? DivideBy(signal, m) : zero;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * t), inCarrier ? in : signal);
        if (inCarrier)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(heard + 8 * t), signal);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(l.loop[0]), loop0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(l.loop[1]), loop1);
}

// Sixteen frames at a time with AVX-512 where the CPU has it: RunVector's
// steps lane for lane, so the same bits (frames rounded up to 16; the span
// buffers hold 64). (The masked forms of the shifts and gathers, with every
// lane on, keep the compiler from warning about the plain forms' undefined
// pass-through operand.)
#define KYV_AVX512 __attribute__((target("avx512f,avx512dq")))
constexpr __mmask16 kAll = 0xFFFF;

KYV_AVX512 inline __m512i ShiftRight(__m512i x, unsigned k)
{
    return _mm512_maskz_srli_epi32(kAll, x, k);
}

KYV_AVX512 inline __m512i ShiftRightSigned(__m512i x, unsigned k)
{
    return _mm512_maskz_srai_epi32(kAll, x, k);
}

KYV_AVX512 inline __m512i Gather(const int* base, __m512i index)
{
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, index, base, 2);
}

KYV_AVX512 inline __m512i DivideTowardsZero(__m512i x, unsigned k)
{
    return ShiftRightSigned(_mm512_add_epi32(x, ShiftRight(ShiftRightSigned(x, 31), 32 - k)), k);
}

KYV_AVX512 inline void AddTo(int* out, __m512i v)
{
    _mm512_storeu_si512(out, _mm512_add_epi32(_mm512_loadu_si512(out), v));
}

template <bool kConstant, bool kCarrier, bool kZeroInput>
KYV_AVX512 void RunWide(const OperatorRun& r, int n, int* input, int* left, int* right, int* bus)
{
    const int n16 = (n + 15) & ~15;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i ph = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(r.phase)),
                                  _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int>(r.increment))));
    const __m512i inc16 = _mm512_set1_epi32(static_cast<int>(r.increment * 16u));
    const __m512i low12 = _mm512_set1_epi32(0xFFF), low16 = _mm512_set1_epi32(0xFFFF);
    const __m512i low14 = _mm512_set1_epi32(0x3FFF), sign = _mm512_set1_epi32(0xC000);
    const __m512i low10 = _mm512_set1_epi32(1023), bit14 = _mm512_set1_epi32(0x4000);
    const __m512i flipUnless = _mm512_set1_epi32(r.polarity ? 0 : -1);
    const auto* wave = reinterpret_cast<const int*>(r.wave);
    const auto* X = reinterpret_cast<const int*>(r.X);
    const __m512i levelModulation = _mm512_set1_epi32(r.levelModulation);
    const __m512i modulationLevel = _mm512_set1_epi32(r.modulationLevel);
    const __m512i amp = _mm512_set1_epi32(r.ampAttenuation);
    const __m512i compensation = _mm512_set1_epi32(r.compensation);
    const __m512i gainLeft = _mm512_set1_epi32(static_cast<int>(r.gainLeft));
    const __m512i gainRight = _mm512_set1_epi32(static_cast<int>(r.gainRight));
    const int w0 = r.levels[0] + r.levelModulation;
    const __m512i att0 = _mm512_set1_epi32(kCarrier ? r.CarrierAtt4(w0) : r.ModAtt4(w0));
    for (int t = 0; t < n16; t += 16)
    {
        __m512i index = ShiftRight(ph, 20);
        if (!kZeroInput)
            index = _mm512_add_epi32(index, DivideTowardsZero(_mm512_loadu_si512(input + t), 1));
        index = _mm512_and_si512(index, low12);
        ph = _mm512_add_epi32(ph, inc16);
        const __m512i entry = _mm512_and_si512(Gather(wave, index), low16);
        const __m512i m = _mm512_and_si512(entry, low14);
        const __m512i flip = _mm512_xor_si512(
            _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(_mm512_and_si512(entry, sign), zero)), flipUnless);
        __m512i att4 = att0;
        __mmask16 heard = 0xFFFF;
        if (!kConstant)
        {
            const __m512i w = _mm512_add_epi32(_mm512_loadu_si512(r.levels + t), levelModulation);
            if (kCarrier)
            {
                const __m512i q = _mm512_add_epi32(ShiftRight(w, 14), amp);
                heard = _mm512_cmple_epi32_mask(q, _mm512_set1_epi32(4075));
                att4 = _mm512_maskz_slli_epi32(kAll, _mm512_add_epi32(compensation, q), 2);
            }
            else
            {
                const __m512i q = _mm512_add_epi32(DivideTowardsZero(_mm512_add_epi32(modulationLevel, w), 14), amp);
                att4 = _mm512_maskz_slli_epi32(
                    kAll, _mm512_maskz_min_epi32(kAll, _mm512_maskz_max_epi32(kAll, q, zero), low12), 2);
            }
        }
        const __m512i d = _mm512_add_epi32(m, att4);
        const __m512i x = _mm512_and_si512(Gather(X, _mm512_maskz_andnot_epi32(kAll, d, low10)), low16);
        const __m512i e = _mm512_maskz_srlv_epi32(kAll, _mm512_or_si512(x, bit14), ShiftRight(d, 10));
        const __m512i signal = _mm512_maskz_mov_epi32(heard, _mm512_xor_si512(e, flip));
        if (kCarrier)
        {
            AddTo(left + t, DivideTowardsZero(_mm512_mullo_epi32(signal, gainLeft), 15));
            AddTo(right + t, DivideTowardsZero(_mm512_mullo_epi32(signal, gainRight), 15));
            if (bus != nullptr)
                AddTo(bus + t, signal);
        }
        else
        {
            _mm512_storeu_si512(input + t, signal);
        }
    }
}
#undef KYV_AVX512

#endif

template <bool kConstant, bool kCarrier>
void RunWithoutFeedback(OperatorRun& r, int n, bool inZeroInput, int* input, int* feedback, int* left, int* right,
                        int* bus)
{
    // A silent carrier adds nothing anywhere.
    if (kConstant && kCarrier && r.CarrierAtt4(r.levels[0] + r.levelModulation) < 0)
        return;
#if KYV_VECTOR_KERNEL
    if (gVectorKernels)
    {
        if (gWideKernels)
        {
            if (inZeroInput)
                RunWide<kConstant, kCarrier, true>(r, n, input, left, right, bus);
            else
                RunWide<kConstant, kCarrier, false>(r, n, input, left, right, bus);
            return;
        }
        if (inZeroInput)
            RunVector<kConstant, kCarrier, true>(r, n, input, left, right, bus);
        else
            RunVector<kConstant, kCarrier, false>(r, n, input, left, right, bus);
        return;
    }
#else
    (void)inZeroInput;
#endif
    r.Run<kConstant, kCarrier, false>(0, n, input, feedback, left, right, bus);
}

template <bool kConstant>
__attribute__((always_inline)) inline void Dispatch(OperatorRun& r, bool inCarrier, int n, bool inZeroInput, int* input,
                                                    int* feedback, int* left, int* right, int* bus)
{
    // Feedback makes each frame depend on the last: frame by frame.
    if (inCarrier)
    {
        if (r.feedbackDivisor != 0)
            r.Run<kConstant, true, true>(0, n, input, feedback, left, right, bus);
        else
            RunWithoutFeedback<kConstant, true>(r, n, inZeroInput, input, feedback, left, right, bus);
    }
    else
    {
        if (r.feedbackDivisor != 0)
            r.Run<kConstant, false, true>(0, n, input, feedback, left, right, bus);
        else
            RunWithoutFeedback<kConstant, false>(r, n, inZeroInput, input, feedback, left, right, bus);
    }
}

// The settings every operator of a span shares.
OperatorRun StartRun(const uint16_t* X, int inModulationLevel, int inCompensation)
{
    OperatorRun r{};
    r.X = X;
    r.E = Tables::ExponentStep();
    r.modulationLevel = inModulationLevel;
    r.compensation = inCompensation;
    return r;
}

// Whether a modulator's attenuation silences every exponent step of a span
// (levels: per frame, or levels[0] for all when inConstant).
// (Out of line: the span loop keeps its own locals in registers.)
__attribute__((noinline)) bool AllFrom(const int* levels, int n, int inFrom)
{
    return std::all_of(levels, levels + n, [inFrom](int w) { return w >= inFrom; });
}

template <typename Frame>
bool QuietAllSpan(const Frame& op, const int* levels, int n, bool inConstant)
{
    // (A heard one fails at its first frame.)
    return levels[0] >= op.quietFrom && (inConstant || AllFrom(levels + 1, n - 1, op.quietFrom));
}

// Sets up r for an operator (op: its frame settings) of a voice: its
// settings, pan gains, levels, phase and increment.
template <typename Frame>
void Prepare(OperatorRun& r, const Frame& op, int inPanOffset, const int* levels, uint32_t inPhase,
             uint32_t inIncrement)
{
    const int64_t p = std::clamp(inPanOffset + op.pan, 0, 65536);
    r.wave = op.wave;
    r.levels = levels;
    r.levelModulation = op.levelModulation;
    r.ampAttenuation = op.ampAttenuation;
    r.feedbackDivisor = op.feedbackDivisor;
    r.polarity = op.polarity;
    r.gainLeft = 65536 - p;
    r.gainRight = p;
    r.phase = inPhase;
    r.increment = inIncrement;
}

// One frame of an operator inside a feedback loop across operators (see
// OperatorRun::Frame), chosen once per span.
using FrameStep = int (*)(const OperatorRun& r, int t, int& in, int* feedback, int* left, int* right);

template <bool kConstant, bool kCarrier, bool kFeedback>
int StepFrame(const OperatorRun& r, int t, int& in, int* feedback, int* left, int* right)
{
    return r.Frame<kConstant, kCarrier, kFeedback>(t, in, feedback[0], feedback[1], left, right);
}

FrameStep ChooseFrameStep(bool inConstant, bool inCarrier, bool inFeedback)
{
    static constexpr FrameStep kSteps[8] = {StepFrame<false, false, false>, StepFrame<false, false, true>,
                                            StepFrame<false, true, false>,  StepFrame<false, true, true>,
                                            StepFrame<true, false, false>,  StepFrame<true, false, true>,
                                            StepFrame<true, true, false>,   StepFrame<true, true, true>};
    return kSteps[(inConstant ? 4 : 0) + (inCarrier ? 2 : 0) + (inFeedback ? 1 : 0)];
}

// A filtered operator frame by frame: the filter sits between the operator
// and where its output goes (its self-feedback takes the unfiltered value).
// (Out of line: the span loop keeps its own locals in registers.)
template <int kFrames>
__attribute__((noinline)) void RunFiltered(OperatorRun& r, OperatorVoice& ov, int inMode, bool inConstant,
                                           bool inCarrier, int n, int* input, int* left, int* right, int* bus)
{
    // Where the unfiltered carrier signal goes: nowhere.
    int sink[kFrames] = {};
    if (inConstant)
        r.Hold();
    const FrameStep step = ChooseFrameStep(inConstant, inCarrier, r.feedbackDivisor != 0);
    for (int t = 0; t < n; ++t)
    {
        int in = input[t];
        const int signal = OperatorVoice::Clamped(ov.Filter(inMode, step(r, t, in, ov.feedback, sink, sink)));
        if (!inCarrier)
        {
            input[t] = signal;
            continue;
        }
        left[t] += static_cast<int>(r.gainLeft * signal / 32768);
        right[t] += static_cast<int>(r.gainRight * signal / 32768);
        if (bus != nullptr)
            bus[t] += signal;
        input[t] = in;
    }
}

// Adds a voice's frames to the span's sums: clamped and, without the clean
// output, quantised as the frame render does.
void MixVoicePlain(const int* left, const int* right, int n, bool dac, int* sumL, int* sumR)
{
    for (int t = 0; t < n; ++t)
    {
        int l = std::clamp(left[t], -65536, 65535);
        int r = std::clamp(right[t], -65536, 65535);
        if (!dac)
        {
            l = DacQuantise(l);
            r = DacQuantise(r);
        }
        sumL[t] += l;
        sumR[t] += r;
    }
}

#if KYV_VECTOR_KERNEL
// DacQuantise of eight samples of 17 bits.
KYV_AVX2 __attribute__((always_inline)) inline __m256i Quantise(__m256i s)
{
    // The highest set bit of |s| (s < 0: -s - 1) from the exponent of its
    // exact float value (0 gives -127); the bits below that minus 10 go, at
    // least the lowest.
    const __m256i a = _mm256_xor_si256(s, _mm256_srai_epi32(s, 31));
    const __m256i top =
        _mm256_sub_epi32(_mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(a)), 23), _mm256_set1_epi32(127));
    const __m256i bits = _mm256_max_epi32(_mm256_sub_epi32(top, _mm256_set1_epi32(10)), _mm256_set1_epi32(1));
    const __m256i mask = _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_sllv_epi32(_mm256_set1_epi32(1), bits));
    return _mm256_and_si256(s, mask);
}

KYV_AVX2 inline __m256i ClampAndQuantise(__m256i s, bool dac)
{
    s = _mm256_min_epi32(_mm256_max_epi32(s, _mm256_set1_epi32(-65536)), _mm256_set1_epi32(65535));
    if (dac)
        return s;
    return Quantise(s);
}

KYV_AVX2 inline void MixLane(const int* in, int* sum, __m256i live, bool dac)
{
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    AddTo(sum, _mm256_and_si256(ClampAndQuantise(s, dac), live));
}

KYV_AVX2 void MixVoiceVector(const int* left, const int* right, int n, bool dac, int* sumL, int* sumR)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int t = 0; t < n; t += 8)
    {
        // Lanes past the voice's last frame add nothing.
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - t), lanes);
        MixLane(left + t, sumL + t, live, dac);
        MixLane(right + t, sumR + t, live, dac);
    }
}

// Lane-major values (frame t of lane j at 8 t + j) as one row of n frames
// per lane: eight frames of all lanes a step by an 8 x 8 transposition.
template <int kRow>
KYV_AVX2 void SplitLanes(const int* inLanes, int n, int (*outRows)[kRow])
{
    int t = 0;
    for (; t + 8 <= n; t += 8)
    {
        __m256 r[8], u[8];
        for (int i = 0; i < 8; ++i)
            r[i] = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(inLanes + 8 * (t + i))));
        for (int i = 0; i < 8; i += 4)
        {
            const __m256 a = _mm256_unpacklo_ps(r[i], r[i + 1]), b = _mm256_unpackhi_ps(r[i], r[i + 1]);
            const __m256 c = _mm256_unpacklo_ps(r[i + 2], r[i + 3]), d = _mm256_unpackhi_ps(r[i + 2], r[i + 3]);
            u[i] = _mm256_shuffle_ps(a, c, 0x44);
            u[i + 1] = _mm256_shuffle_ps(a, c, 0xEE);
            u[i + 2] = _mm256_shuffle_ps(b, d, 0x44);
            u[i + 3] = _mm256_shuffle_ps(b, d, 0xEE);
        }
        for (int j = 0; j < 4; ++j)
        {
            _mm256_storeu_ps(reinterpret_cast<float*>(outRows[j] + t), _mm256_permute2f128_ps(u[j], u[j + 4], 0x20));
            _mm256_storeu_ps(reinterpret_cast<float*>(outRows[j + 4] + t),
                             _mm256_permute2f128_ps(u[j], u[j + 4], 0x31));
        }
    }
    for (; t < n; ++t)
        for (int j = 0; j < 8; ++j)
            outRows[j][t] = inLanes[8 * t + j];
}

// The span's sums into the interleaved frames at the mix gain, eight frames
// a step (each sample the same conversion, product and sum as one by one).
KYV_AVX2 int AddSumsVector(const int* sumL, const int* sumR, int n, float* io)
{
    const __m256 gain = _mm256_set1_ps(kVoiceMix);
    int t = 0;
    for (; t + 8 <= n; t += 8)
    {
        const __m256 l =
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sumL + t))), gain);
        const __m256 r =
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sumR + t))), gain);
        // Frames t to t + 3 in the low halves, t + 4 to t + 7 in the high.
        const __m256 lo = _mm256_unpacklo_ps(l, r), hi = _mm256_unpackhi_ps(l, r);
        float* out = io + 2 * t;
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), _mm256_permute2f128_ps(lo, hi, 0x20)));
        _mm256_storeu_ps(out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8), _mm256_permute2f128_ps(lo, hi, 0x31)));
    }
    return t;
}
// Adds eight frames of left and right into the interleaved frames at out;
// only the first inLive frames when fewer are left (the rest untouched).
// pairs: the frame of each float of a half (0, 0, 1, 1, 2, 2, 3, 3).
KYV_AVX2 inline void AddInterleaved(float* out, __m256 l, __m256 r, int inLive, __m256i pairs)
{
    // Frames 0 to 3 in the low halves, 4 to 7 in the high.
    const __m256 lo = _mm256_unpacklo_ps(l, r), hi = _mm256_unpackhi_ps(l, r);
    const __m256 first = _mm256_permute2f128_ps(lo, hi, 0x20), second = _mm256_permute2f128_ps(lo, hi, 0x31);
    if (inLive >= 8)
    {
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), first));
        _mm256_storeu_ps(out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8), second));
        return;
    }
    const __m256i live0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(inLive), pairs);
    const __m256i live1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(inLive - 4), pairs);
    _mm256_maskstore_ps(out, live0, _mm256_add_ps(_mm256_maskload_ps(out, live0), first));
    _mm256_maskstore_ps(out + 8, live1, _mm256_add_ps(_mm256_maskload_ps(out + 8, live1), second));
}

// The span's only voice straight into the interleaved frames: its sums
// would be its clamped and quantised frames (0 plus each), so each sample
// is the one MixVoiceVector and AddSumsVector give. Eight frames a step,
// the left side's conversion serving both where the two sides are the same
// (a centred voice); the last, partial step masked.
KYV_AVX2 void MixAloneVector(const int* left, const int* right, int n, bool dac, float* io)
{
    const __m256 gain = _mm256_set1_ps(kVoiceMix);
    const __m256i lanes = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    for (int t = 0; t < n; t += 8)
    {
        const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + t));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + t));
        const __m256 fl = _mm256_mul_ps(_mm256_cvtepi32_ps(ClampAndQuantise(l, dac)), gain);
        const __m256 fr = _mm256_testc_si256(_mm256_cmpeq_epi32(l, r), _mm256_set1_epi32(-1))
                              ? fl
                              : _mm256_mul_ps(_mm256_cvtepi32_ps(ClampAndQuantise(r, dac)), gain);
        // Frames past the span are not touched.
        AddInterleaved(io + 2 * t, fl, fr, n - t, lanes);
    }
}

// A constant carrier with no input as the span's only sound (see
// VoiceEngine::SoloOperator): RunVector's steps for it and MixAloneVector's
// for the frames it leaves, eight frames at a time without the frame
// buffers between. Its signal is 16 bits and its gains at most 2^16, so
// the clamp changes nothing. kCentred: both gains are 2^15, which leave
// the signal as it is, and the sides are the same.
template <bool kCentred>
KYV_AVX2 void SoloVector(const SoloCarrier& c, uint32_t inPhase, uint32_t inIncrement, int n, bool dac, float* io)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i pairs = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    __m256i ph = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(inPhase)),
                                  _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(inIncrement))));
    const __m256i inc8 = _mm256_set1_epi32(static_cast<int>(inIncrement * 8u));
    const __m256i low12 = _mm256_set1_epi32(0xFFF), low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i low14 = _mm256_set1_epi32(0x3FFF), sign = _mm256_set1_epi32(0xC000);
    const __m256i flipUnless = _mm256_set1_epi32(c.polarity ? 0 : -1);
    const auto* wave = reinterpret_cast<const int*>(c.wave);
    const auto* X = reinterpret_cast<const int*>(c.X);
    const __m256i gainLeft = _mm256_set1_epi32(c.gainLeft);
    const __m256i gainRight = _mm256_set1_epi32(c.gainRight);
    const __m256i att = _mm256_set1_epi32(c.att4);
    const __m256 gain = _mm256_set1_ps(kVoiceMix);
    for (int t = 0; t < n; t += 8)
    {
        const __m256i index = _mm256_and_si256(_mm256_srli_epi32(ph, 20), low12);
        ph = _mm256_add_epi32(ph, inc8);
        const __m256i entry = _mm256_and_si256(_mm256_i32gather_epi32(wave, index, 2), low16);
        const __m256i m = _mm256_and_si256(entry, low14);
        const __m256i flip = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(entry, sign), zero), flipUnless);
        const __m256i signal = ExponentStep(X, m, att, flip);
        const __m256i l = kCentred ? signal : DivideTowardsZero(_mm256_mullo_epi32(signal, gainLeft), 15);
        const __m256 fl = _mm256_mul_ps(_mm256_cvtepi32_ps(dac ? l : Quantise(l)), gain);
        __m256 fr = fl;
        if (!kCentred)
        {
            const __m256i r = DivideTowardsZero(_mm256_mullo_epi32(signal, gainRight), 15);
            fr = _mm256_mul_ps(_mm256_cvtepi32_ps(dac ? r : Quantise(r)), gain);
        }
        AddInterleaved(io + 2 * t, fl, fr, n - t, pairs);
    }
}
#undef KYV_AVX2
#endif

// SoloVector frame by frame: OperatorRun::Frame's steps for the carrier and
// MixAlonePlain's for its frames.
void SoloPlain(const SoloCarrier& c, uint32_t inPhase, uint32_t inIncrement, int n, bool dac, float* io)
{
    const int att4 = OperatorRun::Audible(c.att4);
    for (int t = 0; t < n; ++t)
    {
        const uint32_t ph = inPhase + inIncrement * static_cast<uint32_t>(t);
        const int entry = c.wave[(ph >> 20) & 0xFFF];
        const bool keep = ((entry & 0xC000) != 0) == c.polarity;
        const int signal = OperatorRun::Step(c.E, entry & 0x3FFF, att4, keep);
        int l = static_cast<int>(static_cast<int64_t>(c.gainLeft) * signal / 32768);
        int r = static_cast<int>(static_cast<int64_t>(c.gainRight) * signal / 32768);
        if (!dac)
        {
            l = DacQuantise(l);
            r = DacQuantise(r);
        }
        io[2 * t] += static_cast<float>(l) * kVoiceMix;
        io[2 * t + 1] += static_cast<float>(r) * kVoiceMix;
    }
}

void MixAlonePlain(const int* left, const int* right, int n, bool dac, float* io)
{
    for (int t = 0; t < n; ++t)
    {
        int l = std::clamp(left[t], -65536, 65535);
        int r = std::clamp(right[t], -65536, 65535);
        if (!dac)
        {
            l = DacQuantise(l);
            r = DacQuantise(r);
        }
        io[2 * t] += static_cast<float>(l) * kVoiceMix;
        io[2 * t + 1] += static_cast<float>(r) * kVoiceMix;
    }
}

void AddSums(const int* sumL, const int* sumR, int n, float* io)
{
    int t = 0;
#if KYV_VECTOR_KERNEL
    if (gVectorKernels)
        t = AddSumsVector(sumL, sumR, n, io);
#endif
    for (; t < n; ++t)
    {
        io[2 * t] += static_cast<float>(sumL[t]) * kVoiceMix;
        io[2 * t + 1] += static_cast<float>(sumR[t]) * kVoiceMix;
    }
}

void MixAlone(const int* left, const int* right, int n, bool dac, float* io)
{
#if KYV_VECTOR_KERNEL
    if (gVectorKernels)
    {
        MixAloneVector(left, right, n, dac, io);
        return;
    }
#endif
    MixAlonePlain(left, right, n, dac, io);
}

void MixVoice(const int* left, const int* right, int n, bool dac, int* sumL, int* sumR)
{
#if KYV_VECTOR_KERNEL
    if (gVectorKernels)
    {
        MixVoiceVector(left, right, n, dac, sumL, sumR);
        return;
    }
#endif
    MixVoicePlain(left, right, n, dac, sumL, sumR);
}

// Frames the kernels in use read and write for a span of n: whole groups of
// 16 or 8 (at most kMaxSpan, a multiple of 16).
int KernelFrames(int n)
{
    return gVectorKernels && gWideKernels ? (n + 15) & ~15 : (n + 7) & ~7;
}

// A two-frame history shifted n times with zeros coming in.
void ShiftInZeros(int* history, int n)
{
    history[0] = n >= 2 ? 0 : history[1];
    history[1] = 0;
}

} // namespace

bool VoiceEngine::SetVectorKernels(bool inOn)
{
    return SetVectorSwitch(gVectorKernels, inOn);
}

bool VoiceEngine::SetWideKernels(bool inOn)
{
    const bool was = gWideKernels;
    gWideKernels = inOn && CpuHasAvx512();
    return was;
}

void VoiceEngine::RenderFrames(float* io, int n)
{
    int f = 0;
    while (f < n)
    {
        int ahead = FramesBeforeTick();
        bool started = false;
        int inUse = 0;
        if (ahead == 0)
        {
            // A control tick: its control work, then the frame renders as the
            // first of a span where the settings allow one. The increments
            // a tick asks to check depend on no envelope step: they are
            // checked before the steps, not after them as the frame does.
            inUse = StartFullFrame();
            started = true;
            ahead = 1 + FramesBeforeTick();
            if (mRecheckIncrements && mAmSettled && mInUseMask == mTurningSlots)
            {
                mRecheckIncrements = false;
                RecheckIdleIncrements(inUse);
            }
        }
        bool span = ahead > 0 && mAmSettled && mInUseMask == mTurningSlots && !mRecheckIncrements;
        if (span && (mRenderedSlots & mInUseMask) != 0)
        {
            PrepareOperatorFrames();
            span = mSpanNetwork && (mFilteredOps == 0 || FilteredVoicesSpan());
        }
        if (!span)
        {
            if (started)
                FinishFullFrame(inUse, io[2 * f], io[2 * f + 1]);
            else
                RenderFrame(io[2 * f], io[2 * f + 1]);
            ++f;
            continue;
        }
        const int m = std::min({n - f, ahead, kMaxSpan});
        RenderSpan(io + 2 * f, m, started);
        f += m;
    }
}

void VoiceEngine::StepSpanClocks(int n)
{
    for (int k = 0; k < 2; ++k)
    {
        Lfo& l = mLfo[k];
        if (!l.mSync)
            continue;
        // Only the phase moves between ticks; the tick reads it.
        for (int t = 0; t < n; ++t)
        {
            const double inc = mTempo * l.mSyncIncrement;
            l.mSyncPhase = l.mSyncPhase + inc;
            if (!(l.mSyncPhase >= 0.0 && l.mSyncPhase < 1.0))
                l.mSyncPhase -= std::floor(l.mSyncPhase);
            if (l.mSyncPhase < inc)
                l.mWrap = 1;
        }
    }
    const double tempoFactor = mTempo / 960.0;
    const int pitchKind = mPitchEnvParams.kind;
    if (pitchKind != kEnvClassic)
    {
        // The pitch envelopes reach the voices' pitch at the next tick.
        for (int t = 0; t < n; ++t)
            for (int i = 0; i < mInUseCount; ++i)
                mVoices[i].PitchEnv(pitchKind).Step(mPitchEnvParams, mVoices[i].pitchWithoutEnv, tempoFactor, false);
    }
    if ((mAdsrFollowers | mMsegFollowers) != 0)
    {
        const int key = mVoices[mFollowerOwner].pitchWithoutEnv;
        for (int t = 0; t < n; ++t)
        {
            ForEachSlot(mAdsrFollowers, [&](int s) { mFollowAdsr[s].Step(SlotParams(s), key, tempoFactor, false); });
            ForEachSlot(mMsegFollowers, [&](int s) { mFollowMseg[s].Step(SlotParams(s), key, tempoFactor, false); });
        }
    }
}

bool VoiceEngine::FilteredVoicesSpan()
{
    bool all = true;
    ForEachSlot(mRenderedSlots & mInUseMask, [&](int i) {
        Voice& v = mVoices[i];
        all = all && !((v.soundState & 1) && v.holdingEpoch != mEnvelopeEpoch) && StillRendered(RunningOperators(v));
    });
    return all;
}

unsigned VoiceEngine::RunningOperators(Voice& v) const
{
    unsigned mask = 0;
    for (int k = 0; k < 6; ++k)
    {
        OperatorVoice& ov = v.op[k];
        const int kind = mOps[k].env.kind;
        if (kind == kEnvClassic ? ov.kyv.mStage != 0 : ov.Env(kind).IsRunning())
            mask |= 1u << k;
    }
    return mask;
}

bool VoiceEngine::StillRendered(unsigned running) const
{
    // The frame kernel's sound state without filters: a carrier keeps the
    // voice rendered while its envelope or one of the modulators above it
    // runs (a bypassed carrier only through its modulators).
    int status = 0;
    for (int k = 5; k >= 0; --k)
    {
        if (!(running >> k & 1))
            continue;
        const OperatorFrame& op = mFrameOps[k];
        if (!op.carrier)
        {
            status |= 4;
            continue;
        }
        if ((status & 4) || !op.bypassed)
            return true;
        status &= ~4;
    }
    return false;
}

__attribute__((always_inline)) inline bool VoiceEngine::SameAttenuation(int inOp, int inLevelA, int inLevelB) const
{
    // The carrier's attenuation takes the level's top bits, the modulator's
    // its sum with the modulation level divided towards zero (see
    // OperatorRun): each grows with the level, so two levels that give the
    // same as each other give it to every level between them too.
    const int64_t a = static_cast<int64_t>(inLevelA) + mFrameOps[inOp].levelModulation;
    const int64_t b = static_cast<int64_t>(inLevelB) + mFrameOps[inOp].levelModulation;
    // (Nothing below 0, the common case: the divisions are shifts.)
    // (Two numbers not below 0 have the same top bits when their bits past
    // the 14 lowest agree.)
    if ((a | b | mModulationLevel) >= 0)
        return ((a ^ b) | ((mModulationLevel + a) ^ (mModulationLevel + b))) < 16384;
    return (static_cast<uint32_t>(a) >> 14) == (static_cast<uint32_t>(b) >> 14) && (a < 0) == (b < 0) &&
           (mModulationLevel + a) / 16384 == (mModulationLevel + b) / 16384;
}

bool VoiceEngine::SteadySpan(Voice& v, int n, int (*levels)[kMaxSpan])
{
    if (mOperatorFramesStale)
        return false;
    // Each operator holds, or runs on through the span inside its segment
    // with its attenuation staying (see StepClassicSpan); nothing changes
    // before all six are known to.
    const int pitch = v.pitchWithEnv;
    int ends[6];
    unsigned moves = 0;
    // (The caller sets every level anew when this finds a change.)
    for (int k = 0; k < 6; ++k)
    {
        OperatorVoice& ov = v.op[k];
        const KyvAmpEnv& kyv = ov.kyv;
        if (kyv.mLevelChanged || kyv.mStage == 0 || ov.levelTarget != kyv.mOperatorLevel)
            return false;
        ends[k] = kyv.mCurrent;
        if (kyv.mStage != 4 && kyv.mStage < 6)
        {
            if (!(ov.kyvEpoch == mEnvelopeEpoch && ov.kyvKeyPitch == pitch) || kyv.PeekRunning(n, ends[k]) != n ||
                !SameAttenuation(k, kyv.mCurrent, ends[k]))
                return false;
            moves |= 1u << k;
        }
        levels[k][0] = ends[k];
    }
    ForEachSlot(moves, [&](int k) { v.op[k].kyv.TakeSteps(ends[k]); });
    v.holdingEpoch = moves == 0 ? mEnvelopeEpoch : mEnvelopeEpoch - 1;
    if (moves != 0)
        KeepSteadyFrames(v, moves, n);
    return true;
}

void VoiceEngine::KeepSteadyFrames(Voice& v, unsigned moves, int n)
{
    // (Where nothing is below 0 the kernels shift the sums by 14 bits: the
    // levels of one attenuation are those whose sums agree past the lowest
    // 14 bits; see SameAttenuation.)
    int64_t frames = mModulationLevel >= 0 ? 1 << 20 : 0;
    const int64_t ml = mModulationLevel;
    for (int k = 0; k < 6 && frames > 0; ++k)
    {
        if (!(moves >> k & 1))
            continue;
        const KyvAmpEnv& kyv = v.op[k].kyv;
        const int64_t lm = mFrameOps[k].levelModulation;
        const int64_t current = kyv.mCurrent, a = current + lm;
        int64_t step = 0, low = 0, high = -1;
        if (a < 0 || !kyv.RunRange(step, low, high) || step > (1 << 24) || step < -(1 << 24))
        {
            frames = 0;
            break;
        }
        const int64_t carrierLow = a & ~int64_t{16383}, modulatorLow = ((ml + a) & ~int64_t{16383}) - ml;
        low = std::max(low, std::max(carrierLow, modulatorLow) - lm);
        high = std::min(high, std::min(carrierLow, modulatorLow) + 16383 - lm);
        frames = std::min(frames, step > 0 ? (high - current) / step : (current - low) / -step);
        v.steadyStep[k] = static_cast<int>(step);
    }
    v.steadyFrames = static_cast<int>(std::max<int64_t>(frames, 0));
    v.steadyMoves = moves;
    v.steadyFrom = mFrameCount + static_cast<uint32_t>(n);
    v.steadyEpoch = mEnvelopeEpoch;
    v.steadyStamp = mFrameOpsStamp;
    v.steadyPitch = v.pitchWithEnv;
}

int VoiceEngine::TakeSteadyFrames(Voice& v, int n, int count, int (*levels)[kMaxSpan])
{
    // Nothing has touched the voice's envelopes since: no frame rendered
    // between (the frame count), no note, level or envelope setting (the
    // epoch), the same frame settings and pitch.
    if (v.steadyFrom != mFrameCount || count != n || v.steadyEpoch != mEnvelopeEpoch ||
        v.steadyStamp != mFrameOpsStamp || v.steadyPitch != v.pitchWithEnv || !mSpanClassic || mOperatorFramesStale)
        return kSteadyUnknown;
    if (v.steadyFrames < n)
        return kSteadyEnds;
    // (The steps that kept the frames set each moving envelope's target:
    // only the levels move.)
    const unsigned moves = v.steadyMoves;
    for (int k = 0; k < 6; ++k)
    {
        KyvAmpEnv& kyv = v.op[k].kyv;
        if (moves >> k & 1)
            kyv.mCurrent += n * v.steadyStep[k];
        levels[k][0] = kyv.mCurrent;
    }
    v.holdingEpoch = mEnvelopeEpoch - 1;
    v.steadyFrames -= n;
    v.steadyFrom += static_cast<uint32_t>(n);
    return kSteadyTaken;
}

// (Inlined: it runs for every moving operator of every voice each span.)
__attribute__((always_inline)) inline int VoiceEngine::StepClassicSpan(Voice& v, int k, int n, int* levels,
                                                                       int& outHoldFrom, int& outStopAt)
{
    const OperatorParams& op = mOps[k];
    OperatorVoice& ov = v.op[k];
    KyvAmpEnv& kyv = ov.kyv;
    const int pitch = v.pitchWithEnv;
    kyv.mOperatorLevel = ov.levelTarget;
    outHoldFrom = outStopAt = n;
    // A segment that runs through the whole span moves its level one way
    // only: when the attenuation at its end is the one before the span, it
    // is that all span, and the kernels render the operator as a holding
    // one (from levels[0]) to the same bits. Otherwise, where one run of
    // equal steps covers the span, its levels are that run's.
    int end = 0;
    if (!mOperatorFramesStale && ov.kyvEpoch == mEnvelopeEpoch && ov.kyvKeyPitch == pitch &&
        kyv.PeekWithin(n, end) == n)
    {
        if (SameAttenuation(k, kyv.mCurrent, end))
        {
            kyv.TakeSteps(end);
            levels[0] = end;
            return kSteadyFirstOnly;
        }
        kyv.TakeRun(n, end, levels);
        return kMoving;
    }
    int t = 0;
    for (; t < n; ++t)
    {
        if ((kyv.mStage == 4 || kyv.mStage >= 6) && !kyv.mLevelChanged)
        {
            outHoldFrom = t;
            break;
        }
        if (kyv.mStage == 0)
        {
            outStopAt = t;
            break;
        }
        if (ov.kyvEpoch == mEnvelopeEpoch && ov.kyvKeyPitch == pitch)
        {
            const int d = kyv.AdvanceWithin(n - t, levels + t);
            if (d > 0)
            {
                t += d - 1;
                continue;
            }
            kyv.StepUnchanged(op.env, pitch, true);
        }
        else
        {
            kyv.KyvAmpEnv::Step(op.env, pitch, mTempo / 960.0, true);
            ov.kyvEpoch = mEnvelopeEpoch;
            ov.kyvKeyPitch = pitch;
        }
        levels[t] = kyv.mCurrent;
        if (kyv.mStage == 0)
        {
            outStopAt = t;
            ++t;
            break;
        }
    }
    // Holding or stopped, it stays where it is.
    std::fill(levels + t, levels + n, kyv.mCurrent);
    // Holding or stopped from the first frame on: every level is the last.
    return outHoldFrom == 0 || outStopAt == 0 ? kSteady : kMoving;
}

void VoiceEngine::TakeOwedSteps(Voice& v, unsigned ops)
{
    const int pitch = v.pitchWithEnv;
    ForEachSlot(ops, [&](int k) {
        OperatorVoice& ov = v.op[k];
        KyvAmpEnv& kyv = ov.kyv;
        const EnvParams& p = mOps[k].env;
        kyv.mOperatorLevel = ov.levelTarget;
        // The steps the frame render would have taken, runs of equal steps
        // in closed form.
        uint32_t owed = mFrameCount - ov.envFrame;
        while (owed > 0 && kyv.mStage != 0 && !((kyv.mStage == 4 || kyv.mStage >= 6) && !kyv.mLevelChanged))
        {
            if (ov.kyvEpoch == mEnvelopeEpoch && ov.kyvKeyPitch == pitch)
            {
                const int d = kyv.SkipWithin(static_cast<int>(std::min<uint32_t>(owed, 1u << 30)));
                if (d > 0)
                {
                    owed -= static_cast<uint32_t>(d);
                    continue;
                }
                kyv.StepUnchanged(p, pitch, true);
            }
            else
            {
                kyv.KyvAmpEnv::Step(p, pitch, mTempo / 960.0, true);
                ov.kyvEpoch = mEnvelopeEpoch;
                ov.kyvKeyPitch = pitch;
            }
            --owed;
        }
    });
    v.lazyOps = static_cast<uint8_t>(v.lazyOps & ~ops);
    if (v.lazyOps == 0)
        mLazySlots &= ~(1u << SlotOf(v));
    // A settled envelope may be moving.
    v.holdingEpoch = mEnvelopeEpoch - 1;
}

void VoiceEngine::ForEachLazySlot()
{
    ForEachSlot(mLazySlots, [&](int i) { SettleEnvelopes(mVoices[i], 0x3F); });
}

int VoiceEngine::StepSpanEnvelopes(Voice& v, int n, int count, int (*levels)[kMaxSpan], bool& outStops, bool& outSteady,
                                   int kept)
{
    outSteady = false;
    bool classic = mSpanClassic;
    for (int k = 0; k < 6; ++k)
        classic = classic && v.op[k].levelSmoothed == v.op[k].levelTarget;
    // Operators whose envelope can go lazy: unheard with the frame settings
    // in force, and running for sure until an event.
    unsigned lazy = 0;
    if (classic && !mOperatorFramesStale)
        ForEachSlot(mUnheardOps, [&](int k) {
            const int stage = v.op[k].kyv.mStage;
            if (stage != 0 && stage != 5)
                lazy |= 1u << k;
        });
    SettleEnvelopes(v, ~lazy & 0x3F);
    if (!classic)
    {
        // Frame by frame, as the frame render.
        for (int t = 0; t < n; ++t)
        {
            if (v.soundState & 1)
                StepLevelsAndEnvelopes(v);
            if (t < count && !outStops)
            {
                for (int k = 0; k < 6; ++k)
                {
                    OperatorVoice& ov = v.op[k];
                    const int kind = mOps[k].env.kind;
                    levels[k][t] = kind == kEnvClassic ? ov.kyv.mCurrent : ov.Env(kind).GetLevel();
                }
                if (!StillRendered(RunningOperators(v)))
                {
                    count = t + 1;
                    outStops = true;
                }
            }
        }
        return count;
    }
    // (With every operator running the voice must stay rendered, as it may
    // not when every carrier is bypassed: the steps below find it stopping.)
    // (Where the kept frames end inside the span, some attenuation changes
    // in it: the one-pass look ahead would find so.)
    if (kept != kSteadyEnds && lazy == 0 && count == n && mRenderedWhileAllRun && SteadySpan(v, n, levels))
    {
        outSteady = true;
        return count;
    }
    // Every envelope classic at its level: the operators step on their own
    // through the span. A voice holds from the frame all of them hold and
    // stops stepping from the frame all of them have stopped (each of those
    // is for good until an event); until then it steps every frame.
    int holdFrom[6], stopAt[6];
    int allHold = 0, allStop = 0;
    // Operators whose attenuation stays all span, and those of them whose
    // levels past the first are not set.
    unsigned steady = 0, firstOnly = 0;
    for (int k = 0; k < 6; ++k)
    {
        if (lazy >> k & 1)
        {
            // It owes the steps from here on and runs all span; nothing
            // reads its levels.
            OperatorVoice& ov = v.op[k];
            if (!(v.lazyOps >> k & 1))
                ov.envFrame = mFrameCount;
            levels[k][0] = ov.kyv.mCurrent;
            steady |= 1u << k;
            firstOnly |= 1u << k;
            holdFrom[k] = 0;
            stopAt[k] = n;
            continue;
        }
        const int found = StepClassicSpan(v, k, n, levels[k], holdFrom[k], stopAt[k]);
        steady |= found != kMoving ? 1u << k : 0u;
        firstOnly |= found == kSteadyFirstOnly ? 1u << k : 0u;
        allHold = std::max(allHold, holdFrom[k]);
        allStop = std::max(allStop, stopAt[k]);
    }
    if (lazy != 0)
    {
        v.lazyOps = static_cast<uint8_t>(v.lazyOps | lazy);
        mLazySlots |= 1u << SlotOf(v);
    }
    v.holdingEpoch = allHold < n ? mEnvelopeEpoch : mEnvelopeEpoch - 1;
    if (allStop < n)
        SetSoundState(v, v.soundState & ~1);
    if (count > 0)
    {
        // The sound state changes only where an operator stops.
        auto runningAt = [&](int t) {
            unsigned mask = 0;
            for (int k = 0; k < 6; ++k)
                if (stopAt[k] > t)
                    mask |= 1u << k;
            return mask;
        };
        int first = count;
        if (!StillRendered(runningAt(0)))
            first = 0;
        for (int k = 0; k < 6; ++k)
            if (stopAt[k] < first && !StillRendered(runningAt(stopAt[k])))
                first = stopAt[k];
        if (first < count)
        {
            count = first + 1;
            outStops = true;
        }
    }
    outSteady = steady == 0x3F && count == n && !outStops;
    if (!outSteady && count > 0)
        ForEachSlot(firstOnly, [&](int k) { std::fill_n(levels[k] + 1, n - 1, levels[k][0]); });
    return count;
}

void VoiceEngine::RenderSpan(float* io, int n, bool inStarted)
{
    // (A started tick has taken its frame's clock step.)
    const int clocked = n - (inStarted ? 1 : 0);
    if (Quiet())
    {
        mControlClock += kControlStep * static_cast<uint32_t>(clocked);
        mFrameCount += static_cast<uint32_t>(n);
        for (int t = 0; t < 2 * n; ++t)
            io[t] += 0.0f;
        return;
    }
    // No tick inside: the clock does not wrap, as frame-by-frame addition would not.
    mControlClock += kControlStep * static_cast<uint32_t>(clocked);
    StepSpanClocks(clocked);
    // (Only where one voice sounds, and not where the choice found at this
    // epoch and stamp is that there is none.)
    const uint32_t sounding = (mRenderedSlots | mEnvelopeSlots) & mInUseMask;
    if ((sounding & (sounding - 1)) == 0 &&
        (mSoloOp >= 0 || mSoloEpoch != mEnvelopeEpoch || mSoloStamp != mFrameOpsStamp) && RenderSoloSpan(io, n))
    {
        mFrameCount += static_cast<uint32_t>(n);
        return;
    }
    mSpanClassic = true;
    for (int k = 0; k < 6; ++k)
        mSpanClassic = mSpanClassic && mOps[k].env.kind == kEnvClassic;
    const uint32_t inUseMask = mInUseMask;
    const uint32_t rendered = mRenderedSlots & inUseMask;
    const uint32_t stepped = mEnvelopeSlots & inUseMask;
    const int u = mUnison;
    const int panStep = mUnisonPanStep;
    const int detuneStep = mUnisonDetuneStep;
    const int pitchModulation = mPitchModulation;
    const bool dac = mDac;
    // At most 32 voices of 17 bits: int sums. The only voice of a span
    // goes into the frames without them (its first count frames; the rest
    // take the zero sums' +0).
    const uint32_t voices = rendered | stepped;
    const bool alone = voices != 0 && (voices & (voices - 1)) == 0;
    int aloneCount = 0;
    int sumL[kMaxSpan], sumR[kMaxSpan];
    if (!alone)
    {
        std::fill_n(sumL, kMaxSpan, 0);
        std::fill_n(sumR, kMaxSpan, 0);
    }
    // After a voice's operators: its phases on, its sound state, its sum.
    auto finish = [&](Voice& v, const int* left, const int* right, int count, bool stops) {
        for (int k = 0; k < 6; ++k)
            v.phase[k] += v.increment[k] * static_cast<uint32_t>(count);
        v.phaseFrame = mFrameCount + static_cast<uint32_t>(count);
        if (stops)
            SetSoundState(v, v.soundState & ~2);
        if (alone)
        {
            MixAlone(left, right, count, dac, io);
            aloneCount = count;
            return;
        }
        MixVoice(left, right, count, dac, sumL, sumR);
    };
    // Holding voices whose top operator is a loop of one render that loop
    // eight voices at a time after the others (the sums are integers: the
    // order does not count).
    const bool lanes = mLoopLanes && gVectorKernels;
    int laneVoices[kVoiceCount], lanePans[kVoiceCount];
    int laneCount = 0;
    // Moving voices go eight at a time with their levels.
    struct Moving
    {
        int slots[8], pans[8];
        int levels[8][6][kMaxSpan];
        int count = 0;
    } movingLanes;
    ForEachSlot(rendered | stepped, [&](int i) {
        Voice& v = mVoices[i];
        int count = (rendered >> i & 1) ? n : 0;
        bool stops = false;
        // Envelope levels of the rendered frames, after each frame's step
        // (the order of the frame render: every envelope steps, then every
        // voice renders).
        int levels[6][kMaxSpan];
        bool moving = (v.soundState & 1) && v.holdingEpoch != mEnvelopeEpoch;
        if (!moving)
        {
            // Nothing steps: the levels and the sound state stay as they are.
            if (count > 0)
            {
                for (int k = 0; k < 6; ++k)
                {
                    OperatorVoice& ov = v.op[k];
                    levels[k][0] = mFrameOps[k].classic ? ov.kyv.mCurrent : ov.Env(mFrameOps[k].kind).GetLevel();
                }
                if (v.renderedEpoch != mEnvelopeEpoch || v.renderedStamp != mFrameOpsStamp)
                {
                    if (!StillRendered(RunningOperators(v)))
                    {
                        count = 1;
                        stops = true;
                    }
                    else
                    {
                        v.renderedEpoch = mEnvelopeEpoch;
                        v.renderedStamp = mFrameOpsStamp;
                    }
                }
            }
        }
        else
        {
            // A voice whose attenuations all stay through the span renders
            // as a holding one.
            bool steady = false;
            const int kept = TakeSteadyFrames(v, n, count, levels);
            if (kept == kSteadyTaken)
                steady = true;
            else
                count = StepSpanEnvelopes(v, n, count, levels, stops, steady, kept);
            moving = !steady;
        }
        if (count == 0)
            return;
        if (moving)
        {
            // The vector kernels read whole groups of frames.
            for (int k = 0; k < 6; ++k)
                std::fill(levels[k] + count, levels[k] + KernelFrames(count), levels[k][count - 1]);
        }
        const int g = u == 1 ? i : i / u, j = i - g * u;
        const int pan = u >= 2 ? -((u - 1) * panStep / 2) + j * panStep : 0;
        const int pitchOffset = u >= 2 ? pitchModulation - (u - 1) * detuneStep / 2 + j * detuneStep : pitchModulation;
        if (v.phaseFrame != mFrameCount)
            SettlePhases(v);
        const Voice& leader = mVoices[g * u];
        const int b = static_cast<int16_t>(pitchOffset);
        const int* in = v.incrementInputs;
        if (in[0] != leader.pitchWithEnv || in[1] != leader.pitchWithoutEnv || in[2] != pitchModulation || in[3] != b ||
            in[4] != mOpPitchStamp)
            RefreshIncrements(v, leader, b);
        // (A quiet one costs nothing anyway.)
        if (lanes && !stops && count == n &&
            !((mQuietSkippable >> 5 & 1) && QuietAllSpan(mFrameOps[5], levels[5], n, !moving)))
        {
            if (!moving)
            {
                // (Its levels are read again then: nothing moves them.)
                laneVoices[laneCount] = i;
                lanePans[laneCount++] = pan;
                return;
            }
            Moving& m = movingLanes;
            for (int k = 0; k < 6; ++k)
                std::copy_n(levels[k], KernelFrames(n), m.levels[m.count][k]);
            m.slots[m.count] = i;
            m.pans[m.count++] = pan;
            if (m.count == 8)
            {
                RenderLoopLanes(m.slots, m.pans, 8, n, finish, m.levels);
                m.count = 0;
            }
            return;
        }
        int left[kMaxSpan], right[kMaxSpan];
        std::fill_n(left, KernelFrames(count), 0);
        std::fill_n(right, KernelFrames(count), 0);
        RenderVoiceSpanOf(v, pan, count, levels, !moving, left, right, nullptr);
        finish(v, left, right, count, stops);
    });
    for (int first = 0; first < laneCount; first += 8)
        RenderLoopLanes(laneVoices + first, lanePans + first, std::min(8, laneCount - first), n, finish, nullptr);
    if (movingLanes.count > 0)
        RenderLoopLanes(movingLanes.slots, movingLanes.pans, movingLanes.count, n, finish, movingLanes.levels);
    mFrameCount += static_cast<uint32_t>(n);
    if (!alone)
    {
        AddSums(sumL, sumR, n, io);
        return;
    }
    for (int t = 2 * aloneCount; t < 2 * n; ++t)
        io[t] += 0.0f;
}

int VoiceEngine::SoloOperator(const int (*levels)[kMaxSpan]) const
{
    // RenderVoiceSpan's choices for a holding voice, operator by operator,
    // with what it knows to be zero.
    if (mFilteredOps != 0)
        return -1;
    bool inputZero = true, busZero = true;
    int heard = -1;
    OperatorRun run = StartRun(mExp, mModulationLevel, mFrameCompensation);
    for (int k = 5; k >= 0; --k)
    {
        const OperatorFrame& op = mFrameOps[k];
        const int f = op.flags;
        const bool loopOfOne = (f & kAlgLoopEntry) && (f & kAlgLoopSource) && !op.bypassed;
        if ((f & kAlgLoopEntry) && !loopOfOne)
            return -1;
        if (f & kAlgFreshInput)
        {
            inputZero = true;
        }
        else if ((f & kAlgTakesBus) && !(busZero && inputZero))
        {
            inputZero = busZero;
            busZero = true;
        }
        if (op.unheard || ((mQuietSkippable >> k & 1) && levels[k][0] >= op.quietFrom))
        {
            inputZero = inputZero || !op.unheard;
            continue;
        }
        if (op.bypassed || loopOfOne || !op.carrier || op.feedbackDivisor != 0)
            return -1;
        Prepare(run, op, 0, levels[k], 0, 0);
        if (run.CarrierAtt4(levels[k][0] + op.levelModulation) < 0)
        {
            // A silent carrier adds nothing anywhere.
            busZero = busZero && !(f & kAlgFeedsBus);
            continue;
        }
        if (heard >= 0 || !inputZero || (f & kAlgFeedsBus))
            return -1;
        heard = k;
    }
    return heard;
}

bool VoiceEngine::RenderSoloSpan(float* io, int n)
{
    // One voice in use, holding, found rendered at this epoch and stamp (it
    // stays so: nothing it runs on moves).
    const uint32_t voices = (mRenderedSlots | mEnvelopeSlots) & mInUseMask;
    if (mUnison != 1 || voices == 0 || (voices & (voices - 1)) != 0 || (mRenderedSlots & voices) == 0)
        return false;
    const int slot = std::countr_zero(voices);
    Voice& v = mVoices[slot];
    if (((v.soundState & 1) && v.holdingEpoch != mEnvelopeEpoch) || v.renderedEpoch != mEnvelopeEpoch ||
        v.renderedStamp != mFrameOpsStamp)
        return false;
    if (mSoloSlot != slot || mSoloEpoch != mEnvelopeEpoch || mSoloStamp != mFrameOpsStamp)
    {
        // (The levels hold while the epoch does.)
        int levels[6][kMaxSpan];
        for (int k = 0; k < 6; ++k)
        {
            OperatorVoice& ov = v.op[k];
            levels[k][0] = mFrameOps[k].classic ? ov.kyv.mCurrent : ov.Env(mFrameOps[k].kind).GetLevel();
        }
        mSoloSlot = slot;
        mSoloEpoch = mEnvelopeEpoch;
        mSoloStamp = mFrameOpsStamp;
        mSoloOp = SoloOperator(levels);
        if (mSoloOp >= 0)
        {
            const int k = mSoloOp;
            OperatorRun run = StartRun(mExp, mModulationLevel, mFrameCompensation);
            Prepare(run, mFrameOps[k], 0, levels[k], 0, 0);
            mSolo.wave = run.wave;
            mSolo.X = run.X;
            mSolo.E = run.E;
            mSolo.att4 = run.CarrierAtt4(levels[k][0] + run.levelModulation);
            mSolo.gainLeft = static_cast<int>(run.gainLeft);
            mSolo.gainRight = static_cast<int>(run.gainRight);
            mSolo.polarity = run.polarity;
        }
    }
    if (mSoloOp < 0)
        return false;
    if (v.phaseFrame != mFrameCount)
        SettlePhases(v);
    const int* in = v.incrementInputs;
    const int b = static_cast<int16_t>(mPitchModulation);
    if (in[0] != v.pitchWithEnv || in[1] != v.pitchWithoutEnv || in[2] != mPitchModulation || in[3] != b ||
        in[4] != mOpPitchStamp)
        RefreshIncrements(v, v, b);
    const int k = mSoloOp;
#if KYV_VECTOR_KERNEL
    if (gVectorKernels)
    {
        if (mSolo.gainLeft == 32768 && mSolo.gainRight == 32768)
            SoloVector<true>(mSolo, v.phase[k], v.increment[k], n, mDac, io);
        else
            SoloVector<false>(mSolo, v.phase[k], v.increment[k], n, mDac, io);
    }
    else
#endif
        SoloPlain(mSolo, v.phase[k], v.increment[k], n, mDac, io);
    // What the full render leaves: every history shifted through n zeros,
    // the phases on.
    const uint32_t frames = static_cast<uint32_t>(n);
    for (int j = 0; j < 6; ++j)
        v.phase[j] += v.increment[j] * frames;
    if (n >= 2)
    {
        for (int j = 0; j < 6; ++j)
            v.op[j].feedback[0] = v.op[j].feedback[1] = 0;
        v.globalFeedback[0] = v.globalFeedback[1] = 0;
    }
    else
    {
        for (int j = 0; j < 6; ++j)
            ShiftInZeros(v.op[j].feedback, n);
        ShiftInZeros(v.globalFeedback, n);
    }
    v.phaseFrame = mFrameCount + frames;
    return true;
}

void VoiceEngine::RenderVoiceSpanOf(Voice& v, int pan, int count, const int (*levels)[kMaxSpan], bool constant,
                                    int* left, int* right, const int* inTopInput)
{
    switch ((mAnyUnheard ? 2 : 0) + (mFilteredOps != 0 ? 1 : 0))
    {
        case 0:
            RenderVoiceSpan<false, false>(v, pan, count, levels, constant, left, right, inTopInput);
            break;
        case 1:
            RenderVoiceSpan<false, true>(v, pan, count, levels, constant, left, right, inTopInput);
            break;
        case 2:
            RenderVoiceSpan<true, false>(v, pan, count, levels, constant, left, right, inTopInput);
            break;
        default:
            RenderVoiceSpan<true, true>(v, pan, count, levels, constant, left, right, inTopInput);
            break;
    }
}

template <typename Finish>
void VoiceEngine::RenderLoopLanes(const int* inSlots, const int* inPans, int inCount, int n, Finish& inFinish,
                                  const int (*inLevels)[6][kMaxSpan])
{
#if KYV_VECTOR_KERNEL
    const OperatorFrame& top = mFrameOps[5];
    LoopLanes l{};
    OperatorRun run = StartRun(mExp, mModulationLevel, mFrameCompensation);
    // Moving voices: each frame's level, lane by lane.
    alignas(32) int lanesLevels[8 * kMaxSpan];
    for (int lane = 0; lane < 8; ++lane)
    {
        // Lanes past the voices repeat the first; nothing reads them.
        const int from = lane < inCount ? lane : 0;
        Voice& v = mVoices[inSlots[from]];
        OperatorVoice& ov = v.op[5];
        int level = top.classic ? ov.kyv.mCurrent : ov.Env(top.kind).GetLevel();
        Prepare(run, top, 0, inLevels != nullptr ? inLevels[from][5] : &level, v.phase[5], v.increment[5]);
        l.phase[lane] = static_cast<int>(v.phase[5]);
        l.increment[lane] = static_cast<int>(v.increment[5]);
        l.loop[0][lane] = v.globalFeedback[0];
        l.loop[1][lane] = v.globalFeedback[1];
        if (inLevels != nullptr)
        {
            for (int t = 0; t < n; ++t)
                lanesLevels[8 * t + lane] = inLevels[from][5][t];
            continue;
        }
        run.Hold();
        l.att[lane] = top.carrier ? std::max(run.carAtt, 0) : run.modAtt;
        l.silent[lane] = top.carrier && run.carAtt < 0 ? -1 : 0;
    }
    alignas(32) int out[8 * kMaxSpan], heard[8 * kMaxSpan];
    if (inLevels != nullptr)
        RunLoopLanes<true>(l, top.wave, run.E, top.polarity, top.carrier, mGlobalFeedbackDivisor, n, lanesLevels, run,
                           out, heard);
    else
        RunLoopLanes<false>(l, top.wave, run.E, top.polarity, top.carrier, mGlobalFeedbackDivisor, n, nullptr, run, out,
                            heard);
    // Each voice's input to the operators below, and what it hears of the
    // top one when that is a carrier.
    int inputs[8][kMaxSpan], heardRows[8][kMaxSpan];
    SplitLanes(out, n, inputs);
    if (top.carrier)
        SplitLanes(heard, n, heardRows);
    for (int lane = 0; lane < inCount; ++lane)
    {
        Voice& v = mVoices[inSlots[lane]];
        v.globalFeedback[0] = l.loop[0][lane];
        v.globalFeedback[1] = l.loop[1][lane];
        ShiftInZeros(v.op[5].feedback, n);
        const int* input = inputs[lane];
        int left[kMaxSpan], right[kMaxSpan];
        std::fill_n(left, KernelFrames(n), 0);
        std::fill_n(right, KernelFrames(n), 0);
        if (top.carrier)
        {
            const int64_t p = std::clamp(inPans[lane] + top.pan, 0, 65536);
            for (int t = 0; t < n; ++t)
            {
                const int signal = heardRows[lane][t];
                left[t] += static_cast<int>((65536 - p) * signal / 32768);
                right[t] += static_cast<int>(p * signal / 32768);
            }
        }
        if (inLevels != nullptr)
        {
            RenderVoiceSpanOf(v, inPans[lane], n, inLevels[lane], false, left, right, input);
            inFinish(v, left, right, n, false);
            continue;
        }
        int levels[6][kMaxSpan];
        for (int k = 0; k < 6; ++k)
        {
            OperatorVoice& ov = v.op[k];
            levels[k][0] = mFrameOps[k].classic ? ov.kyv.mCurrent : ov.Env(mFrameOps[k].kind).GetLevel();
        }
        RenderVoiceSpanOf(v, inPans[lane], n, levels, true, left, right, input);
        inFinish(v, left, right, n, false);
    }
#else
    (void)inSlots, (void)inPans, (void)inCount, (void)n, (void)inFinish, (void)inLevels;
#endif
}

template <bool kSkips, bool kFilters>
void VoiceEngine::RenderVoiceSpan(Voice& v, int panOffset, int n, const int (*levels)[kMaxSpan], bool constant,
                                  int* left, int* right, const int* inTopInput)
{
    // The vector kernels work on whole groups of frames.
    const int whole = KernelFrames(n);
    int input[kMaxSpan], bus[kMaxSpan];
    std::fill_n(input, whole, 0);
    std::fill_n(bus, whole, 0);
    // Known to be all zero (no need to clear them again).
    bool inputZero = true, busZero = true;
    // The top operator rendered already (RenderLoopLanes): what it left as
    // the input.
    if (inTopInput != nullptr)
    {
        std::copy_n(inTopInput, n, input);
        inputZero = false;
    }
    double bypassGain = -1.0;
    OperatorRun run = StartRun(mExp, mModulationLevel, mFrameCompensation);
    for (int k = inTopInput != nullptr ? 4 : 5; k >= 0; --k)
    {
        const OperatorFrame& op = mFrameOps[k];
        const int f = op.flags;
        OperatorVoice& ov = v.op[k];
        // A loop of one operator (not bypassed) renders in this loop, with
        // its recurrence in a kernel of its own; a longer loop frame by frame.
        const bool loopOfOne = (f & kAlgLoopEntry) && (f & kAlgLoopSource) && !op.bypassed;
        if ((f & kAlgLoopEntry) && !loopOfOne)
        {
            // The operators from a feedback loop's entry (first) down to its
            // source feed each other within a frame: frame by frame through
            // all of them. Returns the source. (It captures none of the
            // locals the span loop keeps in registers, and only here.)
            const auto renderLoop =
                [ this, &v, panOffset, levels, input = +input, bus = +bus, left, right, n, constant ](int first)
                    __attribute__((noinline))
            {
                const OperatorRun base = StartRun(mExp, mModulationLevel, mFrameCompensation);
                double bypassGain = -1.0;
                int source = first;
                while (source > 0 && !(mFrameOps[source].flags & kAlgLoopSource))
                    --source;
                OperatorRun runs[6];
                FrameStep steps[6];
                for (int j = first; j >= source; --j)
                {
                    const OperatorFrame& op = mFrameOps[j];
                    runs[j] = base;
                    Prepare(runs[j], op, panOffset, levels[j], v.phase[j], v.increment[j]);
                    if (constant)
                        runs[j].Hold();
                    steps[j] = ChooseFrameStep(constant, op.carrier, op.feedbackDivisor != 0);
                }
                for (int t = 0; t < n; ++t)
                {
                    for (int j = first; j >= source; --j)
                    {
                        const OperatorFrame& op = mFrameOps[j];
                        const int f = op.flags;
                        OperatorVoice& ov = v.op[j];
                        if (f & kAlgFreshInput)
                        {
                            input[t] = 0;
                        }
                        else if (f & kAlgTakesBus)
                        {
                            input[t] = bus[t];
                            bus[t] = 0;
                        }
                        if (f & kAlgLoopEntry)
                            input[t] += v.globalFeedback[0] + v.globalFeedback[1];
                        if (kSkips && op.unheard)
                        {
                            ShiftInZeros(ov.feedback, 1);
                            continue;
                        }
                        int signal;
                        if (op.bypassed)
                        {
                            if (op.feedbackDivisor != 0)
                                input[t] += ov.feedback[0] + ov.feedback[1];
                            signal = input[t];
                            if (op.carrier)
                            {
                                if (bypassGain < 0)
                                    bypassGain = std::exp2(-mFrameCompensation / 256.0);
                                signal = static_cast<int>(input[t] * bypassGain);
                                left[t] += static_cast<int>(runs[j].gainLeft * signal / 32768);
                                right[t] += static_cast<int>(runs[j].gainRight * signal / 32768);
                            }
                        }
                        else
                        {
                            int in = input[t];
                            signal = steps[j](runs[j], t, in, ov.feedback, left, right);
                            input[t] = op.carrier ? in : signal;
                            if (!op.feedbackDivisor)
                                ShiftInZeros(ov.feedback, 1);
                        }
                        if (f & kAlgLoopSource)
                        {
                            v.globalFeedback[0] = v.globalFeedback[1];
                            v.globalFeedback[1] = mGlobalFeedbackDivisor != 0 ? signal / mGlobalFeedbackDivisor : 0;
                        }
                        if (f & kAlgFeedsBus)
                            bus[t] += signal;
                    }
                }
                return source;
            };
            k = renderLoop(k);
            inputZero = busZero = false;
            continue;
        }
        if (f & kAlgFreshInput)
        {
            if (!inputZero)
                std::fill_n(input, n, 0);
            inputZero = true;
        }
        else if ((f & kAlgTakesBus) && !(busZero && inputZero))
        {
            std::copy_n(bus, n, input);
            std::fill_n(bus, n, 0);
            inputZero = busZero;
            busZero = true;
        }
        if ((kSkips && op.unheard) || ((mQuietSkippable >> k & 1) && QuietAllSpan(op, levels[k], n, constant)))
        {
            // (A quiet one's output as 0: see PrepareOperatorFrames.)
            if (!(kSkips && op.unheard) && !inputZero)
                std::fill_n(input, n, 0);
            inputZero = inputZero || !(kSkips && op.unheard);
            ShiftInZeros(ov.feedback, n);
            if (loopOfOne)
                ShiftInZeros(v.globalFeedback, n);
            continue;
        }
        if (op.bypassed)
        {
            const int64_t p = std::clamp(panOffset + op.pan, 0, 65536);
            // The input passes (a heard one at the carriers' compensation);
            // the feedback history stands still.
            const int fb = op.feedbackDivisor != 0 ? ov.feedback[0] + ov.feedback[1] : 0;
            inputZero = inputZero && fb == 0;
            busZero = busZero && !(f & kAlgFeedsBus);
            if (op.carrier && bypassGain < 0)
                bypassGain = std::exp2(-mFrameCompensation / 256.0);
            for (int t = 0; t < n; ++t)
            {
                input[t] += fb;
                if (op.carrier)
                {
                    const int signal = static_cast<int>(input[t] * bypassGain);
                    left[t] += static_cast<int>((65536 - p) * signal / 32768);
                    right[t] += static_cast<int>(p * signal / 32768);
                    if (f & kAlgFeedsBus)
                        bus[t] += signal;
                }
                else if (f & kAlgFeedsBus)
                {
                    bus[t] += input[t];
                }
            }
            continue;
        }
        Prepare(run, op, panOffset, levels[k], v.phase[k], v.increment[k]);
        if (loopOfOne)
        {
            // (No filter: a span network has none where there is a loop.)
            RunLoopOfOne(run, constant, op.carrier, n, input, ov.feedback, v.globalFeedback, mGlobalFeedbackDivisor,
                         left, right, (f & kAlgFeedsBus) ? bus : nullptr);
            inputZero = false;
            busZero = busZero && !(f & kAlgFeedsBus);
            if (!op.feedbackDivisor)
                ShiftInZeros(ov.feedback, n);
            continue;
        }
        int* carrierBus = op.carrier && (f & kAlgFeedsBus) ? bus : nullptr;
        if (kFilters && (op.filterMode & 4))
            RunFiltered<kMaxSpan>(run, ov, op.filterMode & 3, constant, op.carrier, n, input, left, right, carrierBus);
        else if (constant)
            Dispatch<true>(run, op.carrier, n, inputZero, input, ov.feedback, left, right, carrierBus);
        else
            Dispatch<false>(run, op.carrier, n, inputZero, input, ov.feedback, left, right, carrierBus);
        // A carrier leaves its input as it was unless it adds its feedback.
        inputZero = inputZero && op.carrier && op.feedbackDivisor == 0;
        busZero = busZero && !(f & kAlgFeedsBus);
        if (!op.feedbackDivisor)
            ShiftInZeros(ov.feedback, n);
        if (!op.carrier && (f & kAlgFeedsBus))
            for (int t = 0; t < n; ++t)
                bus[t] += input[t];
    }
    if (mNoFeedback)
        ShiftInZeros(v.globalFeedback, n);
}

} // namespace Oskelund::KyvSynth
