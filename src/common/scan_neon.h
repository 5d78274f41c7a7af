// The NEON classifier of the fast reader (scan_neon.cpp), a row of the
// table in scan.cpp: 64 bytes a block in one interleaving load and a few
// compares.
#pragma once

#include "cpu.h"
#include "scan.h"

#include <cstddef>

#ifdef PARITYGEN_ARM_KERNELS
// Built with PG_NEON, and so run only where the processor has NEON.
inline constexpr cpu_set scan_neon_needs = target_set(NEON_TARGET);

void scan_blocks_neon(scan_carry &b, const unsigned char *p, std::size_t n);
#endif
