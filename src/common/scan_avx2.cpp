// The classifier of scan.h with AVX2: 64 bytes in two loads and a few
// compares, and the prefix parity of a block in one carry-less multiply.
#include "scan_avx2.h"
#include "scan_x86.h"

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

// 32 bytes' digits, bytes that are digits or white space, odd bytes and
// '0' bytes.
struct classes32 {
    std::uint32_t digit, plain, odd, zero;
};

PG_SCAN inline classes32 classify32(const unsigned char *p)
{
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i digit = within(c, '0', 9);
    const __m256i space = _mm256_or_si256(_mm256_cmpeq_epi8(c, _mm256_set1_epi8(' ')), within(c, '\t', 4));
    return {bits(digit), bits(_mm256_or_si256(digit, space)), bits(_mm256_slli_epi16(c, 7)),
            bits(_mm256_cmpeq_epi8(c, _mm256_set1_epi8('0')))};
}

} // namespace

PG_SCAN void scan_blocks_avx2(scan_carry &b, const unsigned char *p, std::size_t n)
{
    // The carry in a local, as in the portable loop: the bytes may alias it.
    scan_carry c = b;
    block_sums s;
    __m128i runs = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += 64) {
        const classes32 lo = classify32(p + i);
        const classes32 hi = classify32(p + i + 32);
        const auto join = [](std::uint32_t l, std::uint32_t h) { return std::uint64_t{l} | std::uint64_t{h} << 32; };
        const std::uint64_t d = join(lo.digit, hi.digit);
        add_runs(runs, d);
        add_block<prefix_clmul, false>(c, s, d, join(lo.odd, hi.odd) & d, join(lo.zero, hi.zero),
                                       join(lo.plain, hi.plain));
    }
    s.other |= any_runs(runs) ? 1 : 0;
    add_sums(c, s);
    b = c;
}

#endif
