// The NEON kernel of the values (values_neon.cpp), a row of the table in
// values_loop.cpp: put_values' contract and results, eight positions a turn
// in two registers of four lanes.
#pragma once

#include "answer.h"
#include "cpu.h"
#include "rng.h"

#include <cstdint>

#ifdef PARITYGEN_ARM_KERNELS
// Built with PG_NEON, and so run only where the processor has NEON.
inline constexpr cpu_set values_neon_needs = target_set(NEON_TARGET);

char *put_values_neon(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t);
#endif
