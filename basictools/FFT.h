// The set-up of a forward real-to-complex FFT of 32-bit floats: the transform
// set-up record and its work buffer for one transform size. Owners (the
// spectrum displays) re-create it when their analysis size changes and run the
// transform with ippsFFTFwd_RToCCS_32f (or Forward): the input holds
// GetFftSize() floats, the output GetFftSize() + 2 floats, that is
// GetFftSize() / 2 + 1 complex bins from 0 Hz to the Nyquist frequency. The
// forward transform is not scaled (IPP_FFT_DIV_INV_BY_N).
//
// Header-only so that only its users link the ipp target.
#pragma once

#include "platform/ipp/ipp.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace Vorlake
{

class RealFft
{
public:
    RealFft() = default;
    ~RealFft() { Release(); }
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;
    RealFft(RealFft&& ioOther) noexcept { Swap(ioOther); }
    RealFft& operator=(RealFft&& ioOther) noexcept
    {
        if (this != &ioOther)
        {
            Release();
            Swap(ioOther);
        }
        return *this;
    }

    // Sets the object up for a transform of inSize samples; the same size again
    // keeps the existing set-up. Sizes are powers of two: another size gets the
    // transform of the largest power of two not above it (GetFftSize tells which,
    // GetSize keeps the value given). Returns false, leaving the object not set
    // up, for the size 0, a size above 2^kIppMaxFftOrder, or a failed
    // allocation or set-up.
    bool Init(std::uint64_t inSize)
    {
        if (inSize == mSize && mSpec != nullptr)
            return true;
        Release();
        if (inSize == 0)
            return false;
        const int order = static_cast<int>(std::bit_width(inSize)) - 1;
        if (order > kIppMaxFftOrder)
            return false;

        int specSize = 0;
        int initBufferSize = 0;
        int workSize = 0;
        if (ippsFFTGetSize_R_32f(order, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, &specSize, &initBufferSize, &workSize) !=
            ippStsNoErr)
            return false;
        mSpecMemory = ippsMalloc_8u(specSize);
        Ipp8u* initBuffer = initBufferSize > 0 ? ippsMalloc_8u(initBufferSize) : nullptr;
        mWorkBuffer = workSize > 0 ? ippsMalloc_8u(workSize) : nullptr;
        const bool allocated = mSpecMemory != nullptr && (initBufferSize <= 0 || initBuffer != nullptr) &&
                               (workSize <= 0 || mWorkBuffer != nullptr);
        IppsFFTSpec_R_32f* spec = nullptr;
        const bool ready = allocated && ippsFFTInit_R_32f(&spec, order, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast,
                                                          mSpecMemory, initBuffer) == ippStsNoErr;
        ippsFree(initBuffer);
        if (!ready || spec == nullptr)
        {
            Release();
            return false;
        }
        mSpec = spec;
        mSize = inSize;
        mOrder = order;
        return true;
    }

    // The size given to Init (0 when not set up).
    std::uint64_t GetSize() const { return mSize; }
    // The number of samples the transform takes (0 when not set up).
    std::uint64_t GetFftSize() const { return mSpec != nullptr ? std::uint64_t{1} << mOrder : 0; }
    // Base-2 logarithm of GetFftSize (-1 when not set up).
    int GetOrder() const { return mSpec != nullptr ? mOrder : -1; }
    bool IsReady() const { return mSpec != nullptr; }

    const IppsFFTSpec_R_32f* GetSpec() const { return mSpec; }
    Ipp8u* GetWorkBuffer() const { return mWorkBuffer; }

    // Forward transform of GetFftSize() samples into GetFftSize() + 2 floats.
    // Not thread-safe per object (the work buffer is shared).
    IppStatus Forward(const Ipp32f* inSamples, Ipp32f* outSpectrum) const
    {
        if (mSpec == nullptr)
            return ippStsContextMatchErr;
        return ippsFFTFwd_RToCCS_32f(inSamples, outSpectrum, mSpec, mWorkBuffer);
    }

private:
    void Release()
    {
        mSize = 0;
        mSpec = nullptr;
        mOrder = -1;
        ippsFree(mSpecMemory);
        mSpecMemory = nullptr;
        ippsFree(mWorkBuffer);
        mWorkBuffer = nullptr;
    }

    void Swap(RealFft& ioOther) noexcept
    {
        std::swap(mSize, ioOther.mSize);
        std::swap(mSpec, ioOther.mSpec);
        std::swap(mSpecMemory, ioOther.mSpecMemory);
        std::swap(mWorkBuffer, ioOther.mWorkBuffer);
        std::swap(mOrder, ioOther.mOrder);
    }

    std::uint64_t mSize = 0;
    IppsFFTSpec_R_32f* mSpec = nullptr;
    Ipp8u* mSpecMemory = nullptr;
    Ipp8u* mWorkBuffer = nullptr;
    int mOrder = -1;
};

} // namespace Vorlake
