// The processor checks, one place for every program's kernels: whether a
// build has the x86 or the ARM kernels, the instructions each kernel is
// built with, and which of them this processor and its system run; and how
// many processors the process may run on.
#pragma once

#include <cstdint>
#include <string_view>

// The processors this process may run on, at least 1: those its affinity
// mask allows (taskset, a container's or a job's limits), not the machine's
// count, so that a run allowed one starts no second thread.
int cpu_allowed();

// A set of instruction families, one bit each.
using cpu_set = std::uint32_t;

namespace isa {
inline constexpr cpu_set avx2 = 1 << 0; // and the system saves the 256-bit registers
inline constexpr cpu_set pclmul = 1 << 1;
inline constexpr cpu_set popcnt = 1 << 2;
inline constexpr cpu_set bmi = 1 << 3;
inline constexpr cpu_set bmi2 = 1 << 4;
inline constexpr cpu_set lzcnt = 1 << 5;
inline constexpr cpu_set avx512f = 1 << 6; // and the system saves the 512-bit and mask registers
inline constexpr cpu_set avx512bw = 1 << 7;
inline constexpr cpu_set avx512vbmi = 1 << 8;
inline constexpr cpu_set neon = 1 << 9; // and the system saves its registers
} // namespace isa

// The families a compiler's target list names ("avx2,pclmul", in GCC's and
// clang's spelling), with those the compiler takes along with each: the
// code of a function built for "avx2" may hold POPCNT, which AVX2 does not
// imply on every processor, so that a kernel's check asks for it too.  A
// name it does not know stops the build.
consteval cpu_set target_set(std::string_view list)
{
    cpu_set s = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (name == "avx2")
            s |= isa::avx2 | isa::popcnt;
        else if (name == "avx512f")
            s |= isa::avx512f | isa::avx2 | isa::popcnt;
        else if (name == "avx512bw")
            s |= isa::avx512bw | isa::avx512f | isa::avx2 | isa::popcnt;
        else if (name == "avx512vbmi")
            s |= isa::avx512vbmi | isa::avx512bw | isa::avx512f | isa::avx2 | isa::popcnt;
        else if (name == "pclmul")
            s |= isa::pclmul;
        else if (name == "popcnt")
            s |= isa::popcnt;
        else if (name == "bmi")
            s |= isa::bmi;
        else if (name == "bmi2")
            s |= isa::bmi2;
        else if (name == "lzcnt")
            s |= isa::lzcnt;
        else if (name == "fpu=neon")
            s |= isa::neon;
        else
            throw "a target the processor checks do not know";
    }
    return s;
}

// The families this processor and its system run, asked once.
cpu_set cpu_features();

// Whether this processor runs all of need.
inline bool cpu_runs(cpu_set need)
{
    return (need & ~cpu_features()) == 0;
}

// A function built for the target list t, which the compiler takes function
// by function; Visual C++ takes the intrinsics in any function, without one.
#if defined(_MSC_VER) && !defined(__clang__)
#define PG_TARGET(t)
#else
#define PG_TARGET(t) __attribute__((target(t)))
#endif

// The x86 kernels are built for x86, where the compiler takes their
// intrinsics function by function; a build with PARITYGEN_PORTABLE has the
// portable paths alone, for measuring them against the kernels.
#if !defined(PARITYGEN_PORTABLE) && (defined(__x86_64__) || defined(__i386__) || defined(_M_IX86) || defined(_M_X64))
#define PARITYGEN_X86_KERNELS 1
#endif

// The NEON kernels are built for 64-bit ARM, where NEON is always there,
// and for 32-bit ARM Linux, where the processor is asked first (a Cortex-R5
// or a Tegra 2 has none) and g++ takes NEON function by function; clang
// takes it only for a whole build made for NEON.
#if !defined(PARITYGEN_PORTABLE) &&                                                                                    \
    (defined(__aarch64__) || (defined(__arm__) && defined(__linux__) && (defined(__ARM_NEON) || !defined(__clang__))))
#define PARITYGEN_ARM_KERNELS 1
#endif

#ifdef PARITYGEN_ARM_KERNELS
// What a NEON kernel's functions are built with, and what its check asks
// for: 32-bit ARM takes NEON function by function, and runs it only where
// the processor has it; 64-bit ARM, and a build made for NEON, have it in
// every function, and every such processor has it.
#define NEON_TARGET "fpu=neon"
#if defined(__aarch64__) || defined(__ARM_NEON)
#define PG_NEON
#else
#define PG_NEON PG_TARGET(NEON_TARGET)
#endif
#endif
