#include "cpu.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

int cpu_allowed()
{
#if defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(static_cast<std::uintptr_t>(process));
#elif defined(__linux__)
    // A set of CPU_SETSIZE (1024) processors; on a machine with more the call
    // fails, and the count below stands.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(CPU_COUNT(&set), 1);
#endif
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

#ifdef PARITYGEN_X86_KERNELS

#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#endif

bool cpu_has_avx2()
{
#if defined(_MSC_VER) && !defined(__clang__)
    // AVX2 needs the processor's word (leaf 7) and the system's: the OS must
    // save the 256-bit registers (XCR0 bits 1 and 2), which it declares
    // through OSXSAVE and _xgetbv.
    int r[4];
    __cpuid(r, 0);
    if (r[0] < 7)
        return false;
    __cpuid(r, 1);
    const bool osxsave = ((r[2] >> 27) & 1) != 0;
    const bool avx = ((r[2] >> 28) & 1) != 0;
    if (!osxsave || !avx || (_xgetbv(0) & 6) != 6)
        return false;
    __cpuidex(r, 7, 0);
    return ((r[1] >> 5) & 1) != 0;
#else
    // The compiler's check asks the system's word too.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#endif
}

bool cpu_has_pclmul()
{
#if defined(_MSC_VER) && !defined(__clang__)
    int r[4];
    __cpuid(r, 1);
    return ((r[2] >> 1) & 1) != 0;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") != 0;
#endif
}

#endif

#ifdef PARITYGEN_ARM_KERNELS

#if defined(__aarch64__)
bool cpu_has_neon()
{
    return true;
}
#else
#include <asm/hwcap.h>
#include <sys/auxv.h>

// The kernel's word, which says what the system saves of the registers too.
bool cpu_has_neon()
{
    return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
}
#endif

#endif
