// The classifier of scan.h with AVX2: 64 bytes in two loads and a few
// compares.  Only this file is built for AVX2, and it runs only where the
// processor has it.
#include "scan.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)

#include <immintrin.h>

#define PG_HALF __attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt")))

namespace {

PG_HALF inline std::uint32_t bits(__m256i v)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

// Bytes from lo to lo + n, unsigned: c - lo is at most n.
PG_HALF inline __m256i within(__m256i c, char lo, char n)
{
    const __m256i d = _mm256_sub_epi8(c, _mm256_set1_epi8(lo));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(n)), d);
}

PG_HALF inline void half(const unsigned char *p, std::uint32_t out[4])
{
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    out[0] = bits(within(c, '0', 9));
    out[1] = bits(_mm256_or_si256(_mm256_cmpeq_epi8(c, _mm256_set1_epi8(' ')), within(c, '\t', 4)));
    out[2] = bits(_mm256_slli_epi16(c, 7));
    out[3] = bits(_mm256_cmpeq_epi8(c, _mm256_set1_epi8('0')));
}

} // namespace

#define PG_TARGET __attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt")))

PG_TARGET void blocks_avx2(blocks &b, const unsigned char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 64) {
        std::uint32_t lo[4];
        std::uint32_t hi[4];
        half(p + i, lo);
        half(p + i + 32, hi);
        auto join = [&](int k) { return std::uint64_t{lo[k]} | std::uint64_t{hi[k]} << 32; };
        step(b, {join(0), join(1), join(2), join(3)});
    }
}

#endif
