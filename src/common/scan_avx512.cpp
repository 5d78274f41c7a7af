// The classifier of scan.h with AVX-512BW: 64 bytes in one load, and each
// mask straight from a compare of the 64, with no gathering of bits; the
// prefix parity of a block in one carry-less multiply; the words too long
// of eight blocks at once, in the lanes of one register, where each
// block's chain of shifts and ands held the loop back (15.5 against 23.5
// GB/s in cache, on one processor).
#include "scan_avx512.h"
#include "scan_x86.h"

#ifdef PARITYGEN_X86_KERNELS

// Compiled function by function for what scan_avx512.h declares, and run
// only where the processor has all of it.
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#define PG_SCAN PG_TARGET(SCAN_AVX512_TARGET)

#include <algorithm>

namespace {

// Eight blocks' digits, one a 64-bit lane, shifted and and-ed as long_runs
// takes them: the runs of digits of eight blocks found at once.
struct lanes8 {
    __m512i v;
};

PG_SCAN inline lanes8 operator>>(lanes8 x, int n)
{
    // The zero-masking forms, whose unmasked twins g++ 12 warns of.
    return {_mm512_maskz_srli_epi64(0xff, x.v, static_cast<unsigned>(n))};
}

PG_SCAN inline lanes8 operator&(lanes8 x, lanes8 y)
{
    return {_mm512_and_si512(x.v, y.v)};
}

PG_SCAN inline lanes8 &operator&=(lanes8 &x, lanes8 y)
{
    return x = x & y;
}

} // namespace

PG_SCAN void scan_blocks_avx512(scan_carry &b, const unsigned char *p, std::size_t n)
{
    const __m512i zero = _mm512_set1_epi8('0');
    const __m512i nine = _mm512_set1_epi8(9);
    const __m512i tab = _mm512_set1_epi8('\t');
    const __m512i four = _mm512_set1_epi8(4);
    const __m512i space = _mm512_set1_epi8(' ');
    const __m512i one = _mm512_set1_epi8(1);
    // The carry in a local, as in the portable loop: the bytes may alias it.
    scan_carry c = b;
    block_sums s;
    __m512i runs = _mm512_setzero_si512();
    __mmask8 across = 0;
    alignas(64) std::uint64_t digits[8];
    for (std::size_t i = 0; i < n;) {
        const std::size_t blocks = std::min<std::size_t>((n - i) / 64, 8);
        for (std::size_t k = 0; k < blocks; ++k, i += 64) {
            const __m512i v = _mm512_loadu_si512(p + i);
            // Unsigned, a byte less the first of a range is past its last
            // unless within it.
            const __mmask64 digit = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, zero), nine);
            const __mmask64 white =
                _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, tab), four) | _mm512_cmpeq_epi8_mask(v, space);
            const __mmask64 odd = _mm512_mask_test_epi8_mask(digit, v, one);
            const __mmask64 zeros = _mm512_mask_cmpeq_epi8_mask(digit, v, zero);
            // The digits in a general register once: g++ would move the mask
            // register there again for each use.
            std::uint64_t d = digit;
#if defined(__GNUC__)
            __asm__("" : "+r"(d));
#endif
            digits[k] = d;
            add_block<prefix_clmul, false, false>(c, s, d, odd, zeros, d | white);
        }
        for (std::size_t k = blocks; k < 8; ++k)
            digits[k] = 0;
        // The word across two blocks, as long_across finds it, for the
        // eight: each block's lowest not-digit bit against the tail of the
        // block before, the first's the carry's.
        const __m512i d = _mm512_load_si512(digits);
        const __m512i nd = _mm512_ternarylogic_epi64(d, d, d, 0x55); // not d
        const __m512i low = _mm512_and_si512(nd, _mm512_sub_epi64(_mm512_setzero_si512(), nd));
        const __m512i tails = _mm512_maskz_srli_epi64(0xff, nd, 64 - long_word);
        const __m512i before =
            _mm512_maskz_alignr_epi64(0xff, tails, _mm512_set1_epi64(static_cast<long long>(c.tail)), 7);
        across |= _mm512_cmpgt_epu64_mask(low, before);
        c.tail = ~digits[blocks - 1] >> (64 - long_word);
        runs = _mm512_or_si512(runs, long_runs(lanes8{d}).v);
    }
    s.other |= (_mm512_test_epi64_mask(runs, runs) | across) != 0 ? 1 : 0;
    add_sums(c, s);
    b = c;
}

#endif
