// The AVX2 kernel of the values (values_avx2.cpp), a row of the table in
// values_loop.cpp: put_values' contract and results, eight positions a
// turn.  Run only where cpu_has_avx2().
#pragma once

#include "answer.h"
#include "cpu.h"
#include "rng.h"

#include <cstdint>

#ifdef PARITYGEN_X86_KERNELS
char *put_values_avx2(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t);
#endif
