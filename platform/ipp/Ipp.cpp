/*
 * Implements the small set of vector, memory and real-FFT calls on top of the C library and FFTW.
 * A caller asks for the sizes, supplies memory, has a set-up record built in it and then runs
 * transforms with that record. The record only borrows its plan from a process-wide cache with one
 * slot per order, which a mutex guards. Transforms take no lock and change nothing in the record,
 * so they can run side by side. Arguments are checked before any work, and failures come back as
 * status codes.
 */
#include "platform/ipp/ipp.h"

#include <fftw3.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Plain data placed in the caller's memory, with no destructor to run. The plan belongs to the
// cache and must not be destroyed through a record.
struct IppsFFTSpec_R_32f
{
    std::uint64_t mMagic;
    int mOrder;
    int mFlag;
    fftwf_plan mPlan;
    float mScale;
};

namespace
{

// posix_memalign needs a power of two that is a multiple of the pointer size. The same number is
// the slack added to the work buffer size.
constexpr std::size_t kAlignment = 64;
constexpr std::uint64_t kSpecMagic = 0x4B59565F46465452ull; // marks a set-up record made by ippsFFTInit_R_32f

// One FFTW plan per order, made on first use and shared by every set-up record
// of that order (the planner is not thread-safe; execution is). Plans are made
// with FFTW_UNALIGNED so that any input and output arrays may be used with
// them, and live until the module is unloaded.
class PlanCache
{
public:
    // Records that still point at these plans are unusable from here on, so no transform may run
    // during or after this.
    ~PlanCache()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (fftwf_plan& plan : mPlans)
        {
            if (plan != nullptr)
                fftwf_destroy_plan(plan);
            plan = nullptr;
        }
    }

    // The order is used as an index without a check, so callers must have limited it to
    // 0..kIppMaxFftOrder. The lock is held while planning, so threads that ask for a new order
    // together wait and then share one plan. A failed attempt leaves the slot null, and the next
    // call tries again.
    fftwf_plan Get(int inOrder)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        fftwf_plan& plan = mPlans[static_cast<std::size_t>(inOrder)];
        if (plan == nullptr)
        {
            // Fits an int up to the largest order: 1 << 27 is 134217728.
            const int size = 1 << inOrder;
            // These arrays serve only to describe the transform to the planner. They can be freed
            // at once because each execution passes its own arrays.
            float* in = fftwf_alloc_real(static_cast<std::size_t>(size));
            fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
            if (in != nullptr && out != nullptr)
                plan = fftwf_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE | FFTW_UNALIGNED | FFTW_PRESERVE_INPUT);
            fftwf_free(in);
            fftwf_free(out);
        }
        return plan;
    }

private:
    std::mutex mMutex;
    std::array<fftwf_plan, kIppMaxFftOrder + 1> mPlans{};
};

PlanCache& Plans()
{
    // Built on the first call, which C++ makes safe when several threads arrive together.
    static PlanCache cache;
    return cache;
}

// Rounds an address up to the alignment of T, which must be a power of two for the mask to work.
// With an alignment of 8, 0x1003 becomes 0x1008 and 0x1000 stays. The memory needs up to
// alignof(T) - 1 spare bytes.
template <typename T>
T* AlignUp(void* inPointer)
{
    const auto address = reinterpret_cast<std::uintptr_t>(inPointer);
    return reinterpret_cast<T*>((address + alignof(T) - 1) & ~(static_cast<std::uintptr_t>(alignof(T)) - 1));
}

bool ValidFlag(int inFlag)
{
    return inFlag == IPP_FFT_DIV_FWD_BY_N || inFlag == IPP_FFT_DIV_INV_BY_N || inFlag == IPP_FFT_DIV_BY_SQRTN ||
           inFlag == IPP_FFT_NODIV_BY_ANY;
}

void* AlignedAlloc(std::size_t inBytes)
{
    void* memory = nullptr;
    if (posix_memalign(&memory, kAlignment, inBytes) != 0)
        return nullptr;
    return memory;
}

template <typename T>
IppStatus CopyItems(const T* inSource, T* outDestination, int inLength)
{
    // The pointers are tested before the length, so a null pointer with length 0 reports
    // ippStsNullPtrErr.
    if (inSource == nullptr || outDestination == nullptr)
        return ippStsNullPtrErr;
    if (inLength <= 0)
        return ippStsSizeErr;
    // memmove rather than memcpy, so source and destination may overlap.
    std::memmove(outDestination, inSource, static_cast<std::size_t>(inLength) * sizeof(T));
    return ippStsNoErr;
}

template <typename T>
IppStatus SetItems(T inValue, T* outDestination, int inLength)
{
    if (outDestination == nullptr)
        return ippStsNullPtrErr;
    if (inLength <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < inLength; ++i)
        outDestination[i] = inValue;
    return ippStsNoErr;
}

} // namespace

extern "C"
{

    Ipp8u* ippsMalloc_8u(int len)
    {
        return len <= 0 ? nullptr : static_cast<Ipp8u*>(AlignedAlloc(static_cast<std::size_t>(len)));
    }

    Ipp32f* ippsMalloc_32f(int len)
    {
        // The length is widened before the multiplication: 600000000 floats take 2400000000 bytes,
        // more than an int holds.
        return len <= 0 ? nullptr : static_cast<Ipp32f*>(AlignedAlloc(static_cast<std::size_t>(len) * sizeof(Ipp32f)));
    }

    Ipp32fc* ippsMalloc_32fc(int len)
    {
        return len <= 0 ? nullptr
                        : static_cast<Ipp32fc*>(AlignedAlloc(static_cast<std::size_t>(len) * sizeof(Ipp32fc)));
    }

    void ippsFree(void* ptr)
    {
        // Memory from posix_memalign is released with plain free, and null is accepted.
        std::free(ptr);
    }

    IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len)
    {
        return CopyItems(pSrc, pDst, len);
    }

    IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
    {
        return CopyItems(pSrc, pDst, len);
    }

    IppStatus ippsCopy_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, int len)
    {
        return CopyItems(pSrc, pDst, len);
    }

    IppStatus ippsZero_8u(Ipp8u* pDst, int len)
    {
        return SetItems<Ipp8u>(0, pDst, len);
    }

    IppStatus ippsZero_32f(Ipp32f* pDst, int len)
    {
        return SetItems<Ipp32f>(0.0f, pDst, len);
    }

    IppStatus ippsZero_32fc(Ipp32fc* pDst, int len)
    {
        return SetItems<Ipp32fc>(Ipp32fc{0.0f, 0.0f}, pDst, len);
    }

    IppStatus ippsSet_8u(Ipp8u val, Ipp8u* pDst, int len)
    {
        return SetItems(val, pDst, len);
    }

    IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len)
    {
        return SetItems(val, pDst, len);
    }

    // The set-up size includes room for moving the record up to its alignment. For order 10 the
    // work buffer is (1024 + 2) * 4 + 64 = 4168 bytes, and even order 27 stays within an int. The
    // three outputs are written only when every check has passed.
    IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm /*hint*/, int* pSpecSize, int* pSpecBufferSize,
                                   int* pBufferSize)
    {
        if (pSpecSize == nullptr || pSpecBufferSize == nullptr || pBufferSize == nullptr)
            return ippStsNullPtrErr;
        if (order < 0 || order > kIppMaxFftOrder)
            return ippStsFftOrderErr;
        if (!ValidFlag(flag))
            return ippStsFftFlagErr;
        *pSpecSize = static_cast<int>(sizeof(IppsFFTSpec_R_32f) + alignof(IppsFFTSpec_R_32f));
        *pSpecBufferSize = 0;
        // Room for a copy of the input when a caller transforms in place.
        *pBufferSize = static_cast<int>(((std::size_t{1} << order) + 2) * sizeof(Ipp32f) + kAlignment);
        return ippStsNoErr;
    }

    IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm /*hint*/,
                                Ipp8u* pSpec, Ipp8u* /*pSpecBuffer*/)
    {
        if (ppFFTSpec == nullptr || pSpec == nullptr)
            return ippStsNullPtrErr;
        *ppFFTSpec = nullptr;
        if (order < 0 || order > kIppMaxFftOrder)
            return ippStsFftOrderErr;
        if (!ValidFlag(flag))
            return ippStsFftFlagErr;
        const fftwf_plan plan = Plans().Get(order);
        if (plan == nullptr)
            return ippStsMemAllocErr;

        // The record may start a few bytes into pSpec, so transforms need the returned pointer,
        // while ippsFree needs the address that was allocated.
        auto* spec = AlignUp<IppsFFTSpec_R_32f>(pSpec);
        spec->mMagic = kSpecMagic;
        spec->mOrder = order;
        spec->mFlag = flag;
        spec->mPlan = plan;
        const double size = static_cast<double>(std::size_t{1} << order);
        // Holds the forward factor only. For order 10 it is 1/1024 when dividing by N and 1/32
        // when dividing by the square root; the other two flags leave the forward transform
        // unscaled.
        spec->mScale = flag == IPP_FFT_DIV_FWD_BY_N   ? static_cast<float>(1.0 / size)
                       : flag == IPP_FFT_DIV_BY_SQRTN ? static_cast<float>(1.0 / std::sqrt(size))
                                                      : 1.0f;
        *ppFFTSpec = spec;
        return ippStsNoErr;
    }

    IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
    {
        if (pSrc == nullptr || pDst == nullptr || pFFTSpec == nullptr)
            return ippStsNullPtrErr;
        // Catches memory that was never initialised as a record before its plan is used.
        if (pFFTSpec->mMagic != kSpecMagic || pFFTSpec->mPlan == nullptr)
            return ippStsContextMatchErr;
        const std::size_t size = std::size_t{1} << pFFTSpec->mOrder;

        // The plan is out of place: an input overlapping the output is copied first.
        const Ipp32f* input = pSrc;
        std::vector<Ipp32f> ownCopy;
        // The input spans size floats and the output size + 2. For 8 points, an output starting 8
        // floats after the input is separate, while one starting 7 after it, or at the same
        // address, overlaps.
        const bool overlaps = pSrc < pDst + size + 2 && pDst < pSrc + size;
        if (overlaps)
        {
            Ipp32f* copy = nullptr;
            if (pBuffer != nullptr)
            {
                copy = AlignUp<Ipp32f>(pBuffer);
            }
            else
            {
                // Allocates during the transform, which happens only for overlapping arrays
                // without a work buffer. Time-critical callers avoid it by passing pBuffer.
                ownCopy.resize(size);
                copy = ownCopy.data();
            }
            std::memcpy(copy, pSrc, size * sizeof(Ipp32f));
            input = copy;
        }

        // Works for arrays of any alignment because the plan was made with FFTW_UNALIGNED.
        fftwf_execute_dft_r2c(pFFTSpec->mPlan, const_cast<Ipp32f*>(input), reinterpret_cast<fftwf_complex*>(pDst));
        if (pFFTSpec->mScale != 1.0f)
        {
            // Covers real and imaginary parts of all size / 2 + 1 bins: 10 floats for 8 points,
            // and 2 for a single point.
            for (std::size_t i = 0; i < 2 * (size / 2 + 1); ++i)
                pDst[i] *= pFFTSpec->mScale;
        }
        return ippStsNoErr;
    }

} // extern "C"
