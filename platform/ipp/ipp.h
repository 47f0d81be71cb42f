// The signal-processing primitives the product uses, under the names and
// conventions of the performance-primitives interface: 64-byte aligned
// allocation, vector copy/zero/set, and the forward real FFT of 32-bit floats
// into the packed CCS layout (size / 2 + 1 complex bins, real and imaginary
// parts interleaved, from 0 Hz to the Nyquist frequency).
//
// The FFT runs on FFTW. A set-up record made by ippsFFTInit_R_32f lives in the
// caller's set-up memory and refers to a plan shared by every
// set-up record of the same order, so freeing that memory with ippsFree is all
// the clean-up a caller does. Transforms may run concurrently on different work
// buffers with one set-up record.
#pragma once

#include <cstdint>

extern "C"
{

    typedef unsigned char Ipp8u;
    typedef float Ipp32f;
    typedef double Ipp64f;
    typedef int IppStatus;

    typedef struct
    {
        Ipp32f re;
        Ipp32f im;
    } Ipp32fc;

    // Opaque set-up record of a real FFT of one order.
    struct IppsFFTSpec_R_32f;
    typedef struct IppsFFTSpec_R_32f IppsFFTSpec_R_32f;

    typedef enum
    {
        ippAlgHintNone = 0,
        ippAlgHintFast = 1,
        ippAlgHintAccurate = 2
    } IppHintAlgorithm;

    // Normalisation flags of the FFT.
    enum
    {
        IPP_FFT_DIV_FWD_BY_N = 1, // forward divided by N, inverse unscaled
        IPP_FFT_DIV_INV_BY_N = 2, // forward unscaled, inverse divided by N
        IPP_FFT_DIV_BY_SQRTN = 4, // both divided by sqrt(N)
        IPP_FFT_NODIV_BY_ANY = 8  // neither scaled
    };

    // Status codes (0 is success, negative values are errors).
    enum
    {
        ippStsNoErr = 0,
        ippStsSizeErr = -6,
        ippStsNullPtrErr = -8,
        ippStsMemAllocErr = -9,
        ippStsContextMatchErr = -13,
        ippStsFftOrderErr = -15,
        ippStsFftFlagErr = -16
    };

    // Largest FFT order the layer sets up (2^27 points).
    enum
    {
        kIppMaxFftOrder = 27
    };

    // -- Memory: 64-byte aligned blocks, freed with ippsFree -------------------------
    // A length of 0 or below gives null.
    Ipp8u* ippsMalloc_8u(int len);
    Ipp32f* ippsMalloc_32f(int len);
    Ipp32fc* ippsMalloc_32fc(int len);
    void ippsFree(void* ptr);

    // -- Vectors -----------------------------------------------------------------------
    // Null pointers give ippStsNullPtrErr, a length of 0 or below ippStsSizeErr.
    IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
    IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
    IppStatus ippsCopy_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, int len);
    IppStatus ippsZero_8u(Ipp8u* pDst, int len);
    IppStatus ippsZero_32f(Ipp32f* pDst, int len);
    IppStatus ippsZero_32fc(Ipp32fc* pDst, int len);
    IppStatus ippsSet_8u(Ipp8u val, Ipp8u* pDst, int len);
    IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len);

    // -- Real FFT ------------------------------------------------------------------------
    // Sizes in bytes of the set-up memory, of the buffer needed only while
    // initialising (may be 0), and of the work buffer of each transform.
    IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm hint, int* pSpecSize, int* pSpecBufferSize,
                                   int* pBufferSize);
    // Builds the set-up record inside pSpec (at least pSpecSize bytes) and stores
    // its address in *ppFFTSpec.
    IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint, Ipp8u* pSpec,
                                Ipp8u* pSpecBuffer);
    // Forward transform of 2^order real samples into 2^order + 2 floats in CCS
    // layout. pBuffer is a work buffer of the size given by ippsFFTGetSize_R_32f
    // (null is accepted: the layer then uses memory of its own).
    IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec,
                                    Ipp8u* pBuffer);

} // extern "C"
