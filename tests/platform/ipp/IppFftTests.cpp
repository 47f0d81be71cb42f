/*
 * Checks the ipps memory, vector and FFT functions, and the RealFft class that wraps a transform's
 * set-up. Expected spectra come from sines whose peak bin is known and from a direct transform
 * computed in double precision. Spectra are interleaved real and imaginary floats for bins 0 to N
 * / 2, so an output buffer needs N + 2 floats for N samples. The raw calls go in a fixed order:
 * ask for the sizes, allocate, initialise, transform, free.
 */
#include "basictools/FFT.h"
#include "platform/ipp/ipp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

using Vorlake::RealFft;

namespace
{

// inBin is the number of periods in the whole buffer. A whole number, such as 20 in 512 samples,
// puts all the energy into that one bin.
std::vector<float> Sine(std::size_t inSize, double inBin, double inPhase = 0.0)
{
    std::vector<float> samples(inSize);
    for (std::size_t i = 0; i < inSize; ++i)
        samples[i] = static_cast<float>(
            std::sin(2.0 * std::numbers::pi * inBin * static_cast<double>(i) / static_cast<double>(inSize) + inPhase));
    return samples;
}

float Magnitude(const std::vector<float>& inSpectrum, std::size_t inBin)
{
    return std::hypot(inSpectrum[2 * inBin], inSpectrum[2 * inBin + 1]);
}

// Looks at bins 0 to inSize / 2 inclusive, so the spectrum must hold inSize + 2 floats. On a tie
// the lowest bin wins.
std::size_t PeakBin(const std::vector<float>& inSpectrum, std::size_t inSize)
{
    std::size_t peak = 0;
    for (std::size_t bin = 1; bin <= inSize / 2; ++bin)
    {
        if (Magnitude(inSpectrum, bin) > Magnitude(inSpectrum, peak))
            peak = bin;
    }
    return peak;
}

} // namespace

TEST(IppMemory, BlocksAreAlignedAndEmptyLengthsGiveNull)
{
    // Most of these lengths are no multiple of 64 bytes in size, so alignment cannot come from the
    // length alone.
    for (int length : {1, 3, 64, 1000})
    {
        Ipp8u* bytes = ippsMalloc_8u(length);
        Ipp32f* floats = ippsMalloc_32f(length);
        Ipp32fc* complexes = ippsMalloc_32fc(length);
        ASSERT_NE(bytes, nullptr);
        ASSERT_NE(floats, nullptr);
        ASSERT_NE(complexes, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(floats) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(complexes) % 64, 0u);
        ippsFree(bytes);
        ippsFree(floats);
        ippsFree(complexes);
    }
    EXPECT_EQ(ippsMalloc_8u(0), nullptr);
    EXPECT_EQ(ippsMalloc_32f(-5), nullptr);
    ippsFree(nullptr);
}

TEST(IppVectors, CopyZeroAndSet)
{
    std::vector<float> source{1.0f, 2.0f, 3.0f, 4.0f};
    // The -1 marks floats that a call must not touch: copying 3 of the 4 has to leave the last one
    // as it is.
    std::vector<float> target(4, -1.0f);
    EXPECT_EQ(ippsCopy_32f(source.data(), target.data(), 3), ippStsNoErr);
    EXPECT_EQ(target, (std::vector<float>{1.0f, 2.0f, 3.0f, -1.0f}));
    EXPECT_EQ(ippsSet_32f(0.5f, target.data(), 2), ippStsNoErr);
    EXPECT_EQ(target, (std::vector<float>{0.5f, 0.5f, 3.0f, -1.0f}));
    EXPECT_EQ(ippsZero_32f(target.data() + 1, 3), ippStsNoErr);
    EXPECT_EQ(target, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f}));

    std::vector<Ipp8u> bytes(5, 9);
    EXPECT_EQ(ippsSet_8u(7, bytes.data(), 5), ippStsNoErr);
    EXPECT_EQ(ippsZero_8u(bytes.data(), 2), ippStsNoErr);
    EXPECT_EQ(bytes, (std::vector<Ipp8u>{0, 0, 7, 7, 7}));

    std::vector<Ipp32fc> complexes(2, Ipp32fc{1.0f, 2.0f});
    EXPECT_EQ(ippsZero_32fc(complexes.data(), 1), ippStsNoErr);
    EXPECT_EQ(complexes[0].re, 0.0f);
    EXPECT_EQ(complexes[1].im, 2.0f);

    // Overlapping copies move correctly.
    EXPECT_EQ(ippsCopy_32f(source.data(), source.data() + 1, 3), ippStsNoErr);
    // A plain copy from front to back would read values it had just overwritten and give 1, 1, 1,
    // 1.
    EXPECT_EQ(source, (std::vector<float>{1.0f, 1.0f, 2.0f, 3.0f}));

    EXPECT_EQ(ippsCopy_32f(nullptr, target.data(), 1), ippStsNullPtrErr);
    EXPECT_EQ(ippsZero_32f(target.data(), 0), ippStsSizeErr);
    EXPECT_EQ(ippsSet_32f(1.0f, nullptr, 1), ippStsNullPtrErr);
}

TEST(IppFft, SizesAndSetUpRefuseBadArguments)
{
    int spec = 0, init = 0, work = 0;
    EXPECT_EQ(ippsFFTGetSize_R_32f(10, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, &spec, &init, &work), ippStsNoErr);
    EXPECT_GT(spec, 0);
    EXPECT_GE(init, 0);
    // Order 10 means 1024 samples, and the work buffer must have room for a full spectrum of 1024
    // + 2 floats, 4104 bytes.
    EXPECT_GE(work, static_cast<int>(1026 * sizeof(float)));
    EXPECT_EQ(ippsFFTGetSize_R_32f(-1, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, &spec, &init, &work), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(kIppMaxFftOrder + 1, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, &spec, &init, &work),
              ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, 3, ippAlgHintFast, &spec, &init, &work), ippStsFftFlagErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, nullptr, &init, &work), ippStsNullPtrErr);

    IppsFFTSpec_R_32f* result = nullptr;
    // The memory for the set-up is the caller's to provide; without it the call fails instead of
    // allocating its own.
    EXPECT_EQ(ippsFFTInit_R_32f(&result, 4, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, nullptr, nullptr), ippStsNullPtrErr);

    // A transform with memory that holds no set-up record is refused.
    std::vector<Ipp8u> garbage(256, 0xAB);
    // Both buffers have the right sizes for order 4 (16 samples, 16 + 2 floats), so the set-up
    // record is the only thing wrong with the call.
    std::vector<float> in(16), out(18);
    EXPECT_EQ(
        ippsFFTFwd_RToCCS_32f(in.data(), out.data(), reinterpret_cast<IppsFFTSpec_R_32f*>(garbage.data()), nullptr),
        ippStsContextMatchErr);
}

TEST(IppFft, SineAtBinKPeaksAtBinKUnscaled)
{
    struct Case
    {
        std::uint64_t mSize;
        std::size_t mBin;
    };
    // The bins stay strictly between 0 and N / 2, where a sine shows up in the imaginary part; 511
    // of 1024 is the last one below Nyquist.
    for (const Case& c : {Case{1024, 1}, Case{1024, 37}, Case{1024, 511}, Case{256, 10}, Case{4096, 1000}, Case{8, 2}})
    {
        SCOPED_TRACE(testing::Message() << "size " << c.mSize << " bin " << c.mBin);
        RealFft fft;
        ASSERT_TRUE(fft.Init(c.mSize));
        const std::vector<float> samples = Sine(c.mSize, static_cast<double>(c.mBin));
        // Filled with a value no result here has, so the zeros expected below for DC and Nyquist
        // must have been written by the transform.
        std::vector<float> spectrum(c.mSize + 2, -99.0f);
        ASSERT_EQ(fft.Forward(samples.data(), spectrum.data()), ippStsNoErr);
        EXPECT_EQ(PeakBin(spectrum, c.mSize), c.mBin);
        // Forward unscaled: a unit sine has magnitude N / 2 at its bin, all of it
        // imaginary (-N / 2 for a sine starting at phase 0).
        const float half = static_cast<float>(c.mSize) / 2.0f;
        // For 1024 samples this is -512, with a tolerance of about 0.05 that grows with the size.
        EXPECT_NEAR(spectrum[2 * c.mBin + 1], -half, half * 1e-4f);
        EXPECT_NEAR(spectrum[2 * c.mBin], 0.0f, half * 1e-4f);
        // The DC and Nyquist bins have no imaginary part.
        EXPECT_EQ(spectrum[1], 0.0f);
        EXPECT_EQ(spectrum[c.mSize + 1], 0.0f);
    }
}

TEST(IppFft, MatchesADirectTransformAndTheScalingFlags)
{
    constexpr int kOrder = 6;
    constexpr std::size_t kSize = std::size_t{1} << kOrder;
    // The fixed seed gives the same samples in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> values(-1.0f, 1.0f);
    std::vector<float> samples(kSize);
    for (float& sample : samples)
        sample = values(random);

    // The reference is the plain sum over all samples for each bin, kept in double so that its own
    // rounding stays far below the 1e-3 allowed.
    std::vector<std::complex<double>> expected(kSize / 2 + 1);
    for (std::size_t bin = 0; bin <= kSize / 2; ++bin)
        for (std::size_t i = 0; i < kSize; ++i)
            expected[bin] += static_cast<double>(samples[i]) *
                             std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(bin * i) / kSize);

    struct Case
    {
        int mFlag;
        double mScale;
    };
    // Only the forward direction is run, so the flag that divides the inverse must leave the
    // result unscaled. With 64 samples the other two factors are 1/64 and 1/8.
    for (const Case& c : {Case{IPP_FFT_DIV_INV_BY_N, 1.0}, Case{IPP_FFT_NODIV_BY_ANY, 1.0},
                          Case{IPP_FFT_DIV_FWD_BY_N, 1.0 / kSize}, Case{IPP_FFT_DIV_BY_SQRTN, 1.0 / std::sqrt(64.0)}})
    {
        SCOPED_TRACE(testing::Message() << "flag " << c.mFlag);
        int specSize = 0, initSize = 0, workSize = 0;
        ASSERT_EQ(ippsFFTGetSize_R_32f(kOrder, c.mFlag, ippAlgHintFast, &specSize, &initSize, &workSize), ippStsNoErr);
        Ipp8u* specMemory = ippsMalloc_8u(specSize);
        Ipp8u* work = ippsMalloc_8u(workSize);
        // Init sets this pointer for the record it builds in specMemory, so that block must stay
        // allocated until the last transform has run.
        IppsFFTSpec_R_32f* spec = nullptr;
        ASSERT_EQ(ippsFFTInit_R_32f(&spec, kOrder, c.mFlag, ippAlgHintFast, specMemory, nullptr), ippStsNoErr);
        std::vector<float> out(kSize + 2);
        ASSERT_EQ(ippsFFTFwd_RToCCS_32f(samples.data(), out.data(), spec, work), ippStsNoErr);
        for (std::size_t bin = 0; bin <= kSize / 2; ++bin)
        {
            EXPECT_NEAR(out[2 * bin], expected[bin].real() * c.mScale, 1e-3) << "bin " << bin;
            EXPECT_NEAR(out[2 * bin + 1], expected[bin].imag() * c.mScale, 1e-3) << "bin " << bin;
        }
        // In place (input and output in one buffer) gives the same spectrum.
        std::vector<float> inPlace(kSize + 2);
        // Only the first 64 floats are input; the buffer has two more because the spectrum written
        // over it is longer than the samples.
        std::copy(samples.begin(), samples.end(), inPlace.begin());
        ASSERT_EQ(ippsFFTFwd_RToCCS_32f(inPlace.data(), inPlace.data(), spec, work), ippStsNoErr);
        for (std::size_t i = 0; i < kSize + 2; ++i)
            EXPECT_FLOAT_EQ(inPlace[i], out[i]) << "float " << i;
        ippsFree(work);
        ippsFree(specMemory);
    }
}

// One object goes through its states in turn: empty, ready, set up again, failed, ready once more
// and moved from. The order matters, since each step checks what is left of the one before.
TEST(RealFftSetUp, SizesOrdersAndReuse)
{
    RealFft fft;
    EXPECT_EQ(fft.GetSize(), 0u);
    EXPECT_EQ(fft.GetSpec(), nullptr);
    EXPECT_EQ(fft.GetWorkBuffer(), nullptr);

    ASSERT_TRUE(fft.Init(1024));
    EXPECT_EQ(fft.GetOrder(), 10);
    EXPECT_EQ(fft.GetFftSize(), 1024u);
    const IppsFFTSpec_R_32f* spec = fft.GetSpec();
    Ipp8u* work = fft.GetWorkBuffer();
    ASSERT_TRUE(fft.Init(1024));
    // Asking for the size already set up keeps the same memory, so pointers taken earlier remain
    // valid.
    EXPECT_EQ(fft.GetSpec(), spec);
    EXPECT_EQ(fft.GetWorkBuffer(), work);

    // Not a power of two: the largest power of two below, visible to the caller.
    ASSERT_TRUE(fft.Init(1000));
    EXPECT_EQ(fft.GetOrder(), 9);
    // GetSize reports the size asked for and GetFftSize the one transformed: 1000 gives order 9,
    // so 512 samples are read and 514 floats written.
    EXPECT_EQ(fft.GetSize(), 1000u);
    EXPECT_EQ(fft.GetFftSize(), 512u);
    const std::vector<float> samples = Sine(512, 20);
    std::vector<float> spectrum(512 + 4);
    ASSERT_EQ(fft.Forward(samples.data(), spectrum.data()), ippStsNoErr);
    EXPECT_EQ(PeakBin(spectrum, 512), 20u);

    // Sizes that cannot be set up leave the object empty and say so.
    for (std::uint64_t bad : {std::uint64_t{0}, std::uint64_t{1} << (kIppMaxFftOrder + 1)})
    {
        // The object was ready for 1000 before the first bad size, so a failed Init also has to
        // drop the earlier set-up; Forward then returns an error status.
        EXPECT_FALSE(fft.Init(bad));
        EXPECT_FALSE(fft.IsReady());
        EXPECT_EQ(fft.GetSize(), 0u);
        EXPECT_EQ(fft.GetFftSize(), 0u);
        EXPECT_EQ(fft.Forward(samples.data(), spectrum.data()), ippStsContextMatchErr);
    }
    // 1 is 2 to the power 0, the smallest size accepted, and it also shows that the object can be
    // set up again after a failure.
    ASSERT_TRUE(fft.Init(1));
    EXPECT_EQ(fft.GetOrder(), 0);

    // Moving hands the set-up over.
    ASSERT_TRUE(fft.Init(64));
    RealFft moved(std::move(fft));
    EXPECT_TRUE(moved.IsReady());
    EXPECT_FALSE(fft.IsReady()); // NOLINT(bugprone-use-after-move): moved-from state is defined
    RealFft never;               // destroyed without set-up: frees nothing
}
