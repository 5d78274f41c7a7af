// The AVX2 kernel of the values (values_avx2.cpp), a row of the table in
// values_loop.cpp: put_values' contract and results, eight positions a
// turn.
#pragma once

#include "answer.h"
#include "cpu.h"
#include "rng.h"

#include <cstdint>

#ifdef PARITYGEN_X86_KERNELS
// What its functions are built with, and so what it runs only where the
// processor has.
#define VALUES_AVX2_TARGET "avx2"
inline constexpr cpu_set values_avx2_needs = target_set(VALUES_AVX2_TARGET);

char *put_values_avx2(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t);
#endif
