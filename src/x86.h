// The x86 vector kernels: whether a build has them, and whether this
// processor runs them.
#pragma once

// The AVX2 kernels are built for x86, where the compiler takes its
// intrinsics function by function; a build with PARITYGEN_PORTABLE has the
// portable paths alone, for measuring them against the kernels.
#if !defined(PARITYGEN_PORTABLE) && (defined(__x86_64__) || defined(__i386__) || defined(_M_IX86) || defined(_M_X64))
#define PARITYGEN_AVX2 1
#endif

#ifdef PARITYGEN_AVX2
// Whether the processor and the system run AVX2 (avx2.cpp).
bool has_avx2();
#endif
