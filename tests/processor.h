// What this processor runs, asked of the processor itself by other means
// than cpu.cpp's, rather than of a program's table of paths, so that a
// path missing where it should run, or listed where it should not, fails
// its test instead of skipping it.  The builds have the kernels under the
// programs' own conditions, PARITYGEN_X86_KERNELS and PARITYGEN_ARM_KERNELS.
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
#ifndef PF_AVX512F_INSTRUCTIONS_AVAILABLE
#define PF_AVX512F_INSTRUCTIONS_AVAILABLE 41
#endif
#elif defined(PARITYGEN_X86_KERNELS)
#include <cpuid.h>
#endif

// The one family f.
inline bool processor_has(cpu_set f)
{
#if defined(PARITYGEN_X86_KERNELS) && defined(_MSC_VER)
    // Visual C++ and clang-cl: the system's word for the vector registers,
    // which counts its saving of them too; the processor's for the rest.
    int r1[4];
    int r7[4];
    int e1[4];
    __cpuidex(r1, 1, 0);
    __cpuidex(r7, 7, 0);
    __cpuidex(e1, static_cast<int>(0x80000001), 0);
    const auto bit = [](int r, int i) { return (r >> i & 1) != 0; };
    const bool zmm = IsProcessorFeaturePresent(PF_AVX512F_INSTRUCTIONS_AVAILABLE) != 0;
    switch (f) {
    case isa::avx2:
        return IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != 0;
    case isa::pclmul:
        return bit(r1[2], 1);
    case isa::popcnt:
        return bit(r1[2], 23);
    case isa::bmi:
        return bit(r7[1], 3);
    case isa::bmi2:
        return bit(r7[1], 8);
    case isa::lzcnt:
        return bit(e1[2], 5);
    case isa::avx512f:
        return zmm;
    case isa::avx512bw:
        return zmm && bit(r7[1], 30);
    case isa::avx512vbmi:
        return zmm && bit(r7[2], 1);
    default:
        return false;
    }
#elif defined(PARITYGEN_X86_KERNELS)
    // The compiler's checks, which ask the system's word too; lzcnt is not
    // among clang's.
    __builtin_cpu_init();
    switch (f) {
    case isa::avx2:
        return __builtin_cpu_supports("avx2") != 0;
    case isa::pclmul:
        return __builtin_cpu_supports("pclmul") != 0;
    case isa::popcnt:
        return __builtin_cpu_supports("popcnt") != 0;
    case isa::bmi:
        return __builtin_cpu_supports("bmi") != 0;
    case isa::bmi2:
        return __builtin_cpu_supports("bmi2") != 0;
    case isa::avx512f:
        return __builtin_cpu_supports("avx512f") != 0;
    case isa::avx512bw:
        return __builtin_cpu_supports("avx512bw") != 0;
    case isa::avx512vbmi:
        return __builtin_cpu_supports("avx512vbmi") != 0;
    case isa::lzcnt: {
        unsigned a = 0;
        unsigned b = 0;
        unsigned c = 0;
        unsigned d = 0;
        return __get_cpuid(0x80000001, &a, &b, &c, &d) != 0 && (c >> 5 & 1) != 0;
    }
    default:
        return false;
    }
#elif defined(PARITYGEN_ARM_KERNELS) && defined(__aarch64__)
    // Every 64-bit ARM processor has NEON.
    return f == isa::neon;
#elif defined(PARITYGEN_ARM_KERNELS)
    // A 32-bit one says so to the kernel, which passes it on in the
    // auxiliary vector.
    return f == isa::neon && (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#else
    (void)f;
    return false;
#endif
}

// Every family of need, each asked apart.
inline bool processor_runs(cpu_set need)
{
    for (cpu_set f = 1; f != 0; f <<= 1)
        if ((need & f) != 0 && !processor_has(f))
            return false;
    return true;
}
