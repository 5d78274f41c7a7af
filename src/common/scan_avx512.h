// The AVX-512 classifier of the fast reader (scan_avx512.cpp), a row of the
// table in scan.cpp: 64 bytes a block in one load, each mask one compare
// into a mask register.
#pragma once

#include "cpu.h"
#include "scan.h"

#include <cstddef>

#ifdef PARITYGEN_X86_KERNELS
// What its functions are built with, and so what it runs only where the
// processor has: AVX-512BW's byte compares, and the AVX2 classifier's
// scalar instructions for the rest.
#define SCAN_AVX512_TARGET "avx512bw,pclmul,popcnt,bmi,bmi2,lzcnt"
inline constexpr cpu_set scan_avx512_needs = target_set(SCAN_AVX512_TARGET);

void scan_blocks_avx512(scan_carry &b, const unsigned char *p, std::size_t n);
#endif
