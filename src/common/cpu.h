// The processor checks, one place for every program's kernels: whether a
// build has the x86 or the ARM kernels, and whether this processor and its
// system run the instructions they take; and how many processors the
// process may run on.
#pragma once

// The processors this process may run on, at least 1: those its affinity
// mask allows (taskset, a container's or a job's limits), not the machine's
// count, so that a run allowed one starts no second thread.
int cpu_allowed();

// The x86 kernels are built for x86, where the compiler takes their
// intrinsics function by function; a build with PARITYGEN_PORTABLE has the
// portable paths alone, for measuring them against the kernels.
#if !defined(PARITYGEN_PORTABLE) && (defined(__x86_64__) || defined(__i386__) || defined(_M_IX86) || defined(_M_X64))
#define PARITYGEN_X86_KERNELS 1
#endif

#ifdef PARITYGEN_X86_KERNELS
// AVX2, and the system saves the 256-bit registers.
bool cpu_has_avx2();
// The carry-less multiply, PCLMULQDQ.
bool cpu_has_pclmul();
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
// NEON, and the system saves its registers.
bool cpu_has_neon();

// What a NEON kernel's functions are built with: 32-bit ARM takes NEON
// function by function, and runs it only where the processor has it; 64-bit
// ARM, and a build made for NEON, have it in every function.
#if defined(__aarch64__) || defined(__ARM_NEON)
#define PG_NEON
#else
#define PG_NEON __attribute__((target("fpu=neon")))
#endif
#endif
