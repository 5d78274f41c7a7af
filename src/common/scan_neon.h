// The NEON classifier of the fast reader (scan_neon.cpp), a row of the
// table in scan.cpp: 64 bytes a block in one interleaving load and a few
// compares.  Run only where cpu_has_neon().
#pragma once

#include "cpu.h"
#include "scan.h"

#include <cstddef>

#ifdef PARITYGEN_ARM_KERNELS
void scan_blocks_neon(scan_carry &b, const unsigned char *p, std::size_t n);
#endif
