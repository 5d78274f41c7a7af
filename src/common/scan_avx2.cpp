// The classifier of scan.h with AVX2: 64 bytes in two loads and a few
// compares, and the prefix parity of a block in one carry-less multiply.
#include "scan_avx2.h"

#ifdef PARITYGEN_X86_KERNELS

// Compiled function by function for what scan_avx2.h declares, as the
// generator's kernel is, and run only where the processor has all of it.
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#define PG_SCAN PG_TARGET(SCAN_AVX2_TARGET)

namespace {

PG_SCAN inline std::uint32_t bits(__m256i v)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

// Bytes from lo to lo + n, unsigned: c - lo is at most n.
PG_SCAN inline __m256i within(__m256i c, char lo, char n)
{
    const __m256i d = _mm256_sub_epi8(c, _mm256_set1_epi8(lo));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(n)), d);
}

PG_SCAN inline void classify32(const unsigned char *p, std::uint32_t out[4])
{
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    out[0] = bits(within(c, '0', 9));
    out[1] = bits(_mm256_or_si256(_mm256_cmpeq_epi8(c, _mm256_set1_epi8(' ')), within(c, '\t', 4)));
    out[2] = bits(_mm256_slli_epi16(c, 7));
    out[3] = bits(_mm256_cmpeq_epi8(c, _mm256_set1_epi8('0')));
}

// x times all ones without carries: bit i is the parity of bits 0 to i.
PG_SCAN inline std::uint64_t prefix_clmul(std::uint64_t x)
{
    const __m128i ones = _mm_set1_epi8(-1);
    const __m128i v = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), ones, 0);
    std::uint64_t r;
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&r), v);
    return r;
}

} // namespace

PG_SCAN void scan_blocks_avx2(scan_carry &b, const unsigned char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 64) {
        std::uint32_t lo[4];
        std::uint32_t hi[4];
        classify32(p + i, lo);
        classify32(p + i + 32, hi);
        auto join = [&](int k) { return std::uint64_t{lo[k]} | std::uint64_t{hi[k]} << 32; };
        scan_block<prefix_clmul>(b, {join(0), join(1), join(2), join(3)});
    }
}

#endif
