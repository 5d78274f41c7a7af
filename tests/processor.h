// What this processor runs, asked of the processor itself rather than of a
// program's table of paths, so that a path missing where it should run
// fails its test instead of skipping it.  The builds have the kernels under
// the programs' own conditions, PARITYGEN_X86_KERNELS and
// PARITYGEN_ARM_KERNELS.
#pragma once

#include "cpu.h"

#if defined(PARITYGEN_ARM_KERNELS) && !defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#if defined(PARITYGEN_X86_KERNELS) && defined(_MSC_VER)
#include <intrin.h>
#include <windows.h>
#ifndef PF_AVX2_INSTRUCTIONS_AVAILABLE
#define PF_AVX2_INSTRUCTIONS_AVAILABLE 40
#endif
#endif

inline bool processor_runs_avx2()
{
#if !defined(PARITYGEN_X86_KERNELS)
    return false;
#elif defined(_MSC_VER)
    // Visual C++ and clang-cl: the system's word, which counts its saving
    // of the 256-bit registers too.
    return IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != 0;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#endif
}

inline bool processor_runs_clmul()
{
#if !defined(PARITYGEN_X86_KERNELS)
    return false;
#elif defined(_MSC_VER)
    int r[4];
    __cpuid(r, 1);
    return ((r[2] >> 1) & 1) != 0;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") != 0;
#endif
}

// Every 64-bit ARM processor has NEON; a 32-bit one says so to the kernel,
// which passes it on in the auxiliary vector.
inline bool processor_runs_neon()
{
#if !defined(PARITYGEN_ARM_KERNELS)
    return false;
#elif defined(__aarch64__)
    return true;
#else
    return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#endif
}
