// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time CPU feature checks for the vector kernels: the modules are built
// for plain x86-64 and take the AVX2 forms only where the CPU has them.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define KYV_VECTOR_KERNEL 1
#else
#define KYV_VECTOR_KERNEL 0
#endif

namespace Oskelund::KyvSynth
{

inline bool CpuHasAvx2()
{
#if KYV_VECTOR_KERNEL
    // Safe before the library's constructors have run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// AVX-512 with the double- and quadword forms (for the sixteen-lane kernels).
inline bool CpuHasAvx512()
{
#if KYV_VECTOR_KERNEL
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#else
    return false;
#endif
}

// Sets a vector kernel switch (on only where the CPU has AVX2); returns its
// previous value.
inline bool SetVectorSwitch(bool& ioSwitch, bool inOn)
{
    const bool was = ioSwitch;
    ioSwitch = inOn && CpuHasAvx2();
    return was;
}

} // namespace Oskelund::KyvSynth
