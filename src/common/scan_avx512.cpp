// The classifier of scan.h with AVX-512BW: 64 bytes in one load, and each
// mask straight from a compare of the 64, with no gathering of bits; the
// prefix parity of a block in one carry-less multiply.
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
    __m128i runs = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += 64) {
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
        add_runs(runs, d);
        add_block<prefix_clmul, false>(c, s, d, odd, zeros, d | white);
    }
    s.other |= any_runs(runs) ? 1 : 0;
    add_sums(c, s);
    b = c;
}

#endif
