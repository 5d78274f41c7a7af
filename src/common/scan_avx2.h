// The AVX2 classifier of the fast reader (scan_avx2.cpp), a row of the
// table in scan.cpp: 64 bytes a block in two loads and a few compares.
#pragma once

#include "cpu.h"
#include "scan.h"

#include <cstddef>

#ifdef PARITYGEN_X86_KERNELS
// What its functions are built with, and so what it runs only where the
// processor has.
#define SCAN_AVX2_TARGET "avx2,pclmul,popcnt,bmi,bmi2,lzcnt"
inline constexpr cpu_set scan_avx2_needs = target_set(SCAN_AVX2_TARGET);

void scan_blocks_avx2(scan_carry &b, const unsigned char *p, std::size_t n);
#endif
