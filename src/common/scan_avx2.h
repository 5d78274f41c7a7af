// The AVX2 classifier of the fast reader (scan_avx2.cpp), a row of the
// table in scan.cpp: 64 bytes a block in two loads and a few compares.  Run
// only where cpu_has_avx2() and cpu_has_pclmul().
#pragma once

#include "cpu.h"
#include "scan.h"

#include <cstddef>

#ifdef PARITYGEN_X86_KERNELS
void scan_blocks_avx2(scan_carry &b, const unsigned char *p, std::size_t n);
#endif
