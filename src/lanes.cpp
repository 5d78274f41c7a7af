#include "lanes.h"

#include "divide.h"
#include "values.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

// The vector path is x86 only, and compiled for AVX2 function by function:
// the rest of the program keeps the platform's baseline (the 32-bit Windows
// build runs on processors without even SSE2), and the processor is asked
// before the path is taken.  A build with PARITYGEN_PORTABLE has the
// portable path alone, for measuring it against the lanes.
#if !defined(PARITYGEN_PORTABLE) && (defined(__x86_64__) || defined(__i386__) || defined(_M_IX86) || defined(_M_X64))
#define PG_LANES 1
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
// Visual C++ takes the AVX2 intrinsics in any function, without /arch.
#define PG_AVX2
#else
#define PG_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace {

#ifdef PG_LANES

// Eight positions a turn, one in each 32-bit lane of a 256-bit register:
// 14.5 instructions a value (callgrind), 4 of them each value's store and
// step, which wider lanes keep.  Sixteen lanes (AVX-512) ran a buffer 11 %
// faster alone (27.6 against 31.1 us) but the whole program no faster (128
// against 124 ms for 10^7 values, medians of 11), and valgrind, which counts
// the instructions, runs no AVX-512.
constexpr int lanes = 8;

// Lane tallies are flushed into the 64-bit ones after this many turns: a
// lane counts at most one a turn, far below 2^32 however long the case, and
// the tests' lengths cross a flush.
constexpr std::int64_t block = 256;

// The stream's steps from the state before a turn to each lane's first draw:
// lane k takes draws 3k + 1, 3k + 2 and 3k + 3 of the turn's 24.
struct starts {
    std::array<std::uint32_t, lanes> mul{};
    std::array<std::uint32_t, lanes> add{};
};

constexpr starts lane_starts = [] {
    starts s;
    for (int k = 0; k < lanes; ++k) {
        leap l = leap_of(3 * static_cast<std::uint64_t>(k) + 1);
        s.mul[static_cast<std::size_t>(k)] = l.mul;
        s.add[static_cast<std::size_t>(k)] = l.add;
    }
    return s;
}();

bool has_avx2()
{
#if defined(_MSC_VER) && !defined(__clang__)
    // AVX2 needs the processor's word (leaf 7) and the system's: the OS must
    // save the 256-bit registers (XCR0 bits 1 and 2), which it declares
    // through OSXSAVE and _xgetbv.
    int r[4];
    __cpuid(r, 0);
    if (r[0] < 7)
        return false;
    __cpuid(r, 1);
    const bool osxsave = ((r[2] >> 27) & 1) != 0;
    const bool avx = ((r[2] >> 28) & 1) != 0;
    if (!osxsave || !avx || (_xgetbv(0) & 6) != 6)
        return false;
    __cpuidex(r, 7, 0);
    return ((r[1] >> 5) & 1) != 0;
#else
    // The compiler's check asks the system's word too.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#endif
}

// A constant the compiler may not take apart: GCC turns some multiplies by
// a constant into runs of shifts and adds, and rebuilds splatted constants
// inside the loop rather than keep them, both costing instructions.
PG_AVX2 inline __m256i opaque(__m256i v)
{
#if defined(__GNUC__)
    __asm__("" : "+x"(v));
#endif
    return v;
}

PG_AVX2 inline __m256i splat(std::uint32_t v)
{
    return opaque(_mm256_set1_epi32(static_cast<int>(v)));
}

PG_AVX2 inline __m256i splat16(int v)
{
    return opaque(_mm256_set1_epi16(static_cast<short>(v)));
}

PG_AVX2 inline __m256i splat8(char v)
{
    return opaque(_mm256_set1_epi8(v));
}

// The 64-bit number hi * 2^32 + lo in each 64-bit lane.
PG_AVX2 inline __m256i splat64(int lo, int hi = 0)
{
    return opaque(_mm256_set_epi32(hi, lo, hi, lo, hi, lo, hi, lo));
}

// A turn's draws: three for each lane.
constexpr std::uint64_t turn_draws = 3 * std::uint64_t{lanes};
static_assert(turn_draws == 24);

// Every constant of the loop, made once before it.
struct constants {
    __m256i odd;                                    // each lane's position parity
    __m256i mul1, add1, mul2, add2, mul24, add24;   // the stream's 1, 2 and 24 steps
    __m256i low15;                                  // a draw's bits
    __m256i one, ten4, ten4_1;                      // the value's halves
    __m256i div10000, div100, div10;                // the multipliers of by10000, by100, by10
    __m256i inv3, third;                            // c mod 3 = 0
    __m256i hundred, tens_out;                      // four-digit groups into two, two into bytes
    __m256i spaces, eights, digit0, one64, lengths; // slots
};

// j is the first position of the turns.
PG_AVX2 inline constants make_constants(std::int64_t j)
{
    constexpr leap by1 = leap_of(1);
    constexpr leap by2 = leap_of(2);
    constexpr leap by24 = leap_of(turn_draws);
    return {
        opaque(j % 2 == 0 ? _mm256_set_epi32(1, 0, 1, 0, 1, 0, 1, 0) : _mm256_set_epi32(0, 1, 0, 1, 0, 1, 0, 1)),
        splat(by1.mul),
        splat(by1.add),
        splat(by2.mul),
        splat(by2.add),
        splat(by24.mul),
        splat(by24.add),
        splat(0x7fff),
        splat(1),
        splat(10000),
        splat(9999),
        splat16(static_cast<int>(by10000.mul)),
        splat16(static_cast<int>(by100.mul)),
        splat16(static_cast<int>(by10.mul)),
        splat(inverse3),
        splat(0xffff / 3),
        splat16(100),
        splat16(-2559),
        splat8(' '),
        splat8(8),
        splat8('0'),
        splat64(1),
        splat64(0x01010101, 0x02010101),
    };
}

// The state before each lane's first draw of the turn that starts at s0.
PG_AVX2 inline __m256i first_states(std::uint32_t s0)
{
    const __m256i mul = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lane_starts.mul.data()));
    const __m256i add = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lane_starts.add.data()));
    return _mm256_add_epi32(_mm256_mullo_epi32(splat(s0), mul), add);
}

PG_AVX2 inline __m256i advance(__m256i s, __m256i mul, __m256i add)
{
    return _mm256_add_epi32(_mm256_mullo_epi32(s, mul), add);
}

PG_AVX2 inline __m256i lane_draws(const constants &kc, __m256i s)
{
    return _mm256_and_si256(_mm256_srli_epi32(s, 16), kc.low15);
}

struct draws {
    __m256i a, b, c;
};

// Each lane's three draws of this turn, from the state s before the first;
// s moves on to the next turn's.  The second and third states come from the
// first directly, so the three multiplies run side by side.
PG_AVX2 inline draws next_draws(const constants &kc, __m256i &s)
{
    const __m256i s2 = advance(s, kc.mul1, kc.add1);
    const __m256i s3 = advance(s, kc.mul2, kc.add2);
    const draws d = {lane_draws(kc, s), lane_draws(kc, s2), lane_draws(kc, s3)};
    s = advance(s, kc.mul24, kc.add24);
    return d;
}

// A value as its upper and lower four digits, and whether c mod 3 = 0
// bumped it (1 or 0).
struct halves {
    __m256i hi, lo, bump;
};

// n / d in every 16-bit lane, each n below d.below, mul being d.mul in every
// 16-bit lane: the high half of n * d.mul is n * d.mul >> 16.  A 32-bit lane
// whose upper half is 0 keeps it 0.  A template, so that the shift is the
// constant the instruction takes.
template <divide d>
PG_AVX2 inline __m256i quotients(__m256i n, __m256i mul)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(n, mul), d.shift - 16);
}

// The same values as next_value, for eight positions.  The value
// (a * 10^4 + b) mod 10^8 + 2 is kept as its upper and lower four digits,
// hi = (a + b / 10^4) mod 10^4 and lo = b mod 10^4, which is what the text
// needs and what 16-bit lanes hold: a and b are below 2^15.  The value's
// parity is lo's, 10^4 being even; the changes of one or two that follow
// bring lo to at most 10^4 + 2, and a carry into hi makes the value nine
// digits long, which only 100,000,000 ... 100,000,002 are.
PG_AVX2 inline halves values_of(const constants &kc, const draws &d)
{
    // hi and lo of the base value, before the + 2.
    const __m256i qb = quotients<by10000>(d.b, kc.div10000);
    __m256i lo = _mm256_sub_epi32(d.b, _mm256_mullo_epi16(qb, kc.ten4));
    __m256i hi = _mm256_add_epi32(d.a, qb);
    hi = _mm256_sub_epi32(hi, _mm256_mullo_epi16(quotients<by10000>(hi, kc.div10000), kc.ten4));

    // + 2, then - 1 if the parity is the position's: + 1 + mismatch.
    const __m256i one = kc.one;
    lo = _mm256_add_epi32(lo, _mm256_add_epi32(one, _mm256_and_si256(_mm256_xor_si256(lo, kc.odd), one)));
    // + 1 if c mod 3 = 0; the compare in the upper halves always holds, and
    // the and keeps bit 0 only.
    const __m256i c3 = _mm256_mullo_epi16(d.c, kc.inv3);
    const __m256i bump = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_min_epu16(c3, kc.third), c3), one);
    lo = _mm256_add_epi32(lo, bump);
    // The carry from lo into hi.
    const __m256i carry = _mm256_cmpgt_epi32(lo, kc.ten4_1);
    lo = _mm256_sub_epi32(lo, _mm256_and_si256(carry, kc.ten4));
    hi = _mm256_sub_epi32(hi, carry);
    return {hi, lo, bump};
}

// Whether a value of the eight has nine digits: 9 of the first 4 * 10^8
// positions.
PG_AVX2 inline bool any_nine(const constants &kc, const halves &v)
{
    return _mm256_movemask_epi8(_mm256_cmpgt_epi32(v.hi, kc.ten4_1)) != 0;
}

// The eight values one at a time, the way the portable path writes them,
// for the turns that hold a nine-digit value.
PG_AVX2 inline char *put_rare(char *p, const halves &v)
{
    alignas(32) std::uint32_t his[lanes];
    alignas(32) std::uint32_t los[lanes];
    _mm256_store_si256(reinterpret_cast<__m256i *>(his), v.hi);
    _mm256_store_si256(reinterpret_cast<__m256i *>(los), v.lo);
    for (int e = 0; e < lanes; ++e) {
        p = put_dec(p, his[e] * 10000 + los[e]);
        *p++ = ' ';
    }
    return p;
}

// The 16-byte slots of the values whose digits d holds, one value in each
// 64-bit lane: eight digits as the numbers 0 ... 9, most significant first
// in memory, of a value of at least 1, so that at least one is not 0.  Each
// slot holds the digits without leading zeros, then a space; len gets each
// slot's length, 9 less the leading zeros.
//
// The leading zeros: a zero digit compares to 0xff, adding one turns the run
// of 0xff at the lane's start into 0x00 and carries into the first digit
// that is not zero, so the run is where the compare gave 0xff and the sum
// does not.  A sum of absolute differences adds up the bytes of each lane:
// 8 for each byte of the run is the shift that drops them, and 1 for each
// byte after the run, 2 for the last, is the slot's length.  The shift leaves
// 0 bytes behind, and or-ing in a space (0x20) turns them into spaces and
// leaves the digits be, '0' ... '9' all having that bit; a value of eight
// digits takes its space from the slot's second half.
PG_AVX2 inline void slots(const constants &kc, __m256i d, __m256i &first, __m256i &second, __m256i &len)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i z = _mm256_cmpeq_epi8(d, zero);
    const __m256i run = _mm256_andnot_si256(_mm256_add_epi64(z, kc.one64), z);
    const __m256i shift = _mm256_sad_epu8(_mm256_and_si256(run, kc.eights), zero);
    len = _mm256_sad_epu8(_mm256_andnot_si256(run, kc.lengths), zero);
    const __m256i text = _mm256_or_si256(d, kc.digit0);
    const __m256i word = _mm256_or_si256(_mm256_srlv_epi64(text, shift), kc.spaces);
    first = _mm256_unpacklo_epi64(word, kc.spaces);
    second = _mm256_unpackhi_epi64(word, kc.spaces);
}

PG_AVX2 inline char *store(char *p, __m128i slot, std::uint64_t len)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), slot);
    return p + static_cast<std::size_t>(len);
}

// The text of eight values of at most eight digits, each followed by a
// space, stored slot by slot; returns its end.
PG_AVX2 inline char *put_eight(const constants &kc, char *p, const halves &v)
{
    // Four 16-bit lanes of two digits each a value, in text order:
    // hi / 100, hi mod 100, lo / 100, lo mod 100.  Within each half of the
    // register, the low unpack takes its first two values, the high one the
    // other two.
    const __m256i four = _mm256_or_si256(v.hi, _mm256_slli_epi32(v.lo, 16));
    const __m256i q = quotients<by100>(four, kc.div100);
    const __m256i rest = _mm256_sub_epi16(four, _mm256_mullo_epi16(q, kc.hundred));
    const __m256i pair[2] = {_mm256_unpacklo_epi16(q, rest), _mm256_unpackhi_epi16(q, rest)};
    __m256i first[2];
    __m256i second[2];
    alignas(32) std::uint64_t len[2][4];
    for (int h = 0; h < 2; ++h) {
        // t < 100 into the bytes t / 10, t mod 10: (t << 8) - 2559 (t / 10)
        // is t mod 10 << 8 + t / 10.
        const __m256i tens = quotients<by10>(pair[h], kc.div10);
        const __m256i d = _mm256_add_epi16(_mm256_slli_epi16(pair[h], 8), _mm256_mullo_epi16(tens, kc.tens_out));
        __m256i n8;
        slots(kc, d, first[h], second[h], n8);
        _mm256_store_si256(reinterpret_cast<__m256i *>(len[h]), n8);
    }
    // Values 0 1 | 4 5 are in the first pair, 2 3 | 6 7 in the second.
    p = store(p, _mm256_castsi256_si128(first[0]), len[0][0]);
    p = store(p, _mm256_castsi256_si128(second[0]), len[0][1]);
    p = store(p, _mm256_castsi256_si128(first[1]), len[1][0]);
    p = store(p, _mm256_castsi256_si128(second[1]), len[1][1]);
    p = store(p, _mm256_extracti128_si256(first[0], 1), len[0][2]);
    p = store(p, _mm256_extracti128_si256(second[0], 1), len[0][3]);
    p = store(p, _mm256_extracti128_si256(first[1], 1), len[1][2]);
    p = store(p, _mm256_extracti128_si256(second[1], 1), len[1][3]);
    return p;
}

// Adds a block of n turns to the tallies.  After the + 2 and the parity step
// every value's parity is the other one than its position's, and only the
// + 1 of c mod 3 = 0 makes them match: a lane's misplaced values are its
// turns less its bumps, which is what it counts.
PG_AVX2 inline void add_block(tally &t, std::int64_t j, std::int64_t n, __m256i bumps)
{
    alignas(32) std::uint32_t m[lanes];
    _mm256_store_si256(reinterpret_cast<__m256i *>(m), bumps);
    for (int e = 0; e < lanes; ++e)
        t.miss[misplaced(j + e)] += n - m[e];
}

// The whole turns by the lanes, the rest by the portable path.
PG_AVX2 char *put_avx2(char *p, const char *end, std::int64_t j, std::int64_t stop, rng &r, tally &t)
{
    assert(j <= stop && values_room(stop - j) <= end - p);
    const std::int64_t turns = (stop - j) / lanes;
    if (turns == 0)
        return put_values(p, end, j, stop, r, t);

    const constants kc = make_constants(j);
    __m256i s = first_states(r.state);
    tally u = t;
    for (std::int64_t left = turns; left > 0;) {
        const std::int64_t n = left < block ? left : block;
        left -= n;
        __m256i bumps = _mm256_setzero_si256();
        for (std::int64_t k = 0; k < n; ++k) {
            const halves v = values_of(kc, next_draws(kc, s));
            bumps = _mm256_add_epi32(bumps, v.bump);
            if (any_nine(kc, v)) [[unlikely]]
                p = put_rare(p, v);
            else
                p = put_eight(kc, p, v);
        }
        add_block(u, j, n, bumps);
    }
    rng rest{apply(leap_of(turn_draws * static_cast<std::uint64_t>(turns)), r.state)};
    p = put_values(p, end, j + turns * lanes, stop, rest, u);
    r = rest;
    t = u;
    return p;
}

#endif

const path portable = {"portable", put_values};

} // namespace

std::span<const path> paths()
{
#ifdef PG_LANES
    static const path all[] = {portable, {"avx2", put_avx2}};
    static const std::size_t n = has_avx2() ? 2 : 1;
    return {all, n};
#else
    static const path all[] = {portable};
    return all;
#endif
}

bool write_values(out &o, std::int64_t m, rng &r, tally &t)
{
    static const put_fn put = paths().back().put;
    for (std::int64_t j = 0; j < m;) {
        std::size_t have;
        char *p = room(o, values_room(1), have);
        if (!p)
            return false;
        const std::int64_t stop = j + std::min(m - j, values_fit(have));
        wrote(o, put(p, p + have, j, stop, r, t));
        j = stop;
    }
    return true;
}
