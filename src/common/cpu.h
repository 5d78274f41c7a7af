// The processor checks, one place for every program's kernels: whether a
// build has the x86 kernels, and whether this processor and its system run
// the instructions they take.
#pragma once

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
