// What the x86 classifiers share, built for the AVX2 classifier's
// instructions, which the AVX-512 one's include: g++ inlines a function
// built for some instructions only into one built for all of them.
#pragma once

#include "scan_avx2.h"

#ifdef PARITYGEN_X86_KERNELS

#include <immintrin.h>

#include <cstdint>

#define PG_X86_SHARED PG_TARGET(SCAN_AVX2_TARGET)

// x times all ones without carries: bit i is the parity of bits 0 to i.
PG_X86_SHARED inline std::uint64_t prefix_clmul(std::uint64_t x)
{
    const __m128i ones = _mm_set1_epi8(-1);
    const __m128i v = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), ones, 0);
    std::uint64_t r;
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&r), v);
    return r;
}

// A vector register's low 64 bits, shifted and and-ed as long_runs takes
// them: the runs of digits of a block found on the vector ports, beside the
// general registers' work, which they held back on their own.
struct lane {
    __m128i v;
};

PG_X86_SHARED inline lane operator>>(lane x, int n)
{
    return {_mm_srli_epi64(x.v, n)};
}

PG_X86_SHARED inline lane operator&(lane x, lane y)
{
    return {_mm_and_si128(x.v, y.v)};
}

PG_X86_SHARED inline lane &operator&=(lane &x, lane y)
{
    return x = x & y;
}

// The runs of long_word digits in the block whose digits are d, added to
// those of the blocks before in runs.
PG_X86_SHARED inline void add_runs(__m128i &runs, std::uint64_t d)
{
    runs = _mm_or_si128(runs, long_runs(lane{_mm_set_epi64x(0, static_cast<long long>(d))}).v);
}

// Whether any block had such a run.
PG_X86_SHARED inline bool any_runs(__m128i runs)
{
    return _mm_testz_si128(runs, runs) == 0;
}

#endif
