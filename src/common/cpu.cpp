#include "cpu.h"

#ifdef PARITYGEN_X86_KERNELS

#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif

namespace {

struct regs {
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
};

#if defined(_MSC_VER) && !defined(__clang__)
regs cpuid(std::uint32_t leaf)
{
    int r[4];
    __cpuidex(r, static_cast<int>(leaf), 0);
    return {static_cast<std::uint32_t>(r[0]), static_cast<std::uint32_t>(r[1]), static_cast<std::uint32_t>(r[2]),
            static_cast<std::uint32_t>(r[3])};
}

// The highest leaf of leaf's range; a processor without CPUID has none.
std::uint32_t top_leaf(std::uint32_t leaf)
{
    return cpuid(leaf).a;
}

std::uint64_t saved_state()
{
    return _xgetbv(0);
}
#else
regs cpuid(std::uint32_t leaf)
{
    regs r;
    __cpuid_count(leaf, 0, r.a, r.b, r.c, r.d);
    return r;
}

std::uint32_t top_leaf(std::uint32_t leaf)
{
    return static_cast<std::uint32_t>(__get_cpuid_max(leaf, nullptr));
}

// XCR0, by its instruction: the function itself is built for the baseline.
std::uint64_t saved_state()
{
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
    return std::uint64_t{hi} << 32 | lo;
}
#endif

bool bit(std::uint32_t r, int i)
{
    return (r >> i & 1) != 0;
}

// The processor's words (leaves 1, 7 and 0x80000001) and the system's: the
// vector registers are usable only where the system saves them, which it
// declares through OSXSAVE and XCR0 (bits 1 and 2 for the 256-bit ones, 5
// to 7 for the 512-bit ones and the masks).
cpu_set x86_features()
{
    const std::uint32_t top = top_leaf(0);
    if (top == 0)
        return 0;
    const regs l1 = cpuid(1);
    const regs l7 = top >= 7 ? cpuid(7) : regs{};
    const regs e1 = top_leaf(0x80000000) >= 0x80000001 ? cpuid(0x80000001) : regs{};
    const std::uint64_t saved = bit(l1.c, 27) ? saved_state() : 0;
    const bool ymm = bit(l1.c, 28) && (saved & 0x6) == 0x6;
    const bool zmm = ymm && (saved & 0xe0) == 0xe0;
    cpu_set s = 0;
    s |= bit(l1.c, 1) ? isa::pclmul : 0;
    s |= bit(l1.c, 23) ? isa::popcnt : 0;
    s |= bit(l7.b, 3) ? isa::bmi : 0;
    s |= bit(l7.b, 8) ? isa::bmi2 : 0;
    s |= bit(e1.c, 5) ? isa::lzcnt : 0;
    s |= ymm && bit(l7.b, 5) ? isa::avx2 : 0;
    s |= zmm && bit(l7.b, 16) ? isa::avx512f : 0;
    s |= zmm && bit(l7.b, 30) ? isa::avx512bw : 0;
    s |= zmm && bit(l7.c, 1) ? isa::avx512vbmi : 0;
    return s;
}

} // namespace

#endif

#if defined(PARITYGEN_ARM_KERNELS) && !defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

cpu_set cpu_features()
{
    static const cpu_set have = [] {
        cpu_set s = 0;
#ifdef PARITYGEN_X86_KERNELS
        s |= x86_features();
#endif
#if defined(PARITYGEN_ARM_KERNELS) && defined(__aarch64__)
        s |= isa::neon;
#elif defined(PARITYGEN_ARM_KERNELS)
        // The kernel's word, which says what the system saves of the
        // registers too.
        s |= (getauxval(AT_HWCAP) & HWCAP_NEON) != 0 ? isa::neon : 0;
#endif
        return s;
    }();
    return have;
}
