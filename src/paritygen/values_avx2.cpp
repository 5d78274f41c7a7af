// The AVX2 kernel: eight positions a turn, one in each 32-bit lane of a
// 256-bit register, the values and their text made in the lanes.
#include "values_avx2.h"

#include "divide.h"
#include "values.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#ifdef PARITYGEN_X86_KERNELS

// Compiled function by function for what values_avx2.h declares: the rest
// of the program keeps the platform's baseline (the 32-bit Windows build
// runs on processors without even SSE2), and the processor is asked before
// the path is taken.
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#define PG_AVX2 PG_TARGET(VALUES_AVX2_TARGET)

namespace {

// Eight positions a turn, one in each 32-bit lane of a 256-bit register.
// Turns overlap: the values of the next turn are made while the text of
// this one is, both in chains of a few multiplies.
constexpr int lanes = 8;

// Lane tallies are flushed into the 64-bit ones after this many turns: a
// lane counts at most one a turn, far below 2^32 however long the case, and
// the tests' lengths cross a flush.
constexpr std::int64_t flush_turns = 256;

// A turn's draws: three for each lane.
constexpr std::uint64_t turn_draws = 3 * std::uint64_t{lanes};
static_assert(turn_draws == 24);

// The position each lane takes within a turn.  In this order the unpacks
// of the text (put_turn) give the values 0 to 3 in one register and 4 to 7
// in the other, each in text order, without a move across the register's
// halves; every lane keeps the parity of its index.
constexpr std::array<int, lanes> lane_position = {0, 1, 4, 5, 2, 3, 6, 7};
static_assert([] {
    for (int k = 0; k < lanes; ++k)
        if (lane_position[static_cast<std::size_t>(lane_position[static_cast<std::size_t>(k)])] != k)
            return false;
    return true;
}());

// The stream's steps from the state before a turn to each lane's draws:
// the lane at position i takes draws 3i + 1, 3i + 2 and 3i + 3 of the
// turn's 24, its a, b and c.
struct starts {
    std::array<std::array<std::uint32_t, lanes>, 3> mul{};
    std::array<std::array<std::uint32_t, lanes>, 3> add{};
};

constexpr starts lane_starts = [] {
    starts s;
    for (std::size_t d = 0; d < 3; ++d) {
        for (int k = 0; k < lanes; ++k) {
            const auto i = static_cast<std::uint64_t>(lane_position[static_cast<std::size_t>(k)]);
            const leap l = leap_of(3 * i + d + 1);
            s.mul[d][static_cast<std::size_t>(k)] = l.mul;
            s.add[d][static_cast<std::size_t>(k)] = l.add;
        }
    }
    return s;
}();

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

PG_AVX2 inline __m256i splat8(char v)
{
    return opaque(_mm256_set1_epi8(v));
}

// The 32-bit lanes hi << 16 | lo.
PG_AVX2 inline __m256i splat2(int hi, int lo)
{
    return splat(static_cast<std::uint32_t>(hi) << 16 | (static_cast<std::uint32_t>(lo) & 0xffff));
}

// Every constant of the loop, made once before it.
struct constants {
    __m256i mul, add;                // the stream's 24 steps
    __m256i draw;                    // a draw's 15 bits in each half
    __m256i inv3, threefold_max;     // c mod 3 = 0
    __m256i one_or_two, one, odd;    // the parity step
    __m256i div10000, wrap;          // the value's halves
    __m256i hi_bound;                // the his that put_turn_portable takes
    __m256i ten, hundred, thousand;  // hi >= 10, 100, 1000
    __m256i most_zeros;              // a one-digit hi's leading zeros, 3
    __m256i least_length;            // and its slot's length, 6
    __m256i div100, times100, div10; // four-digit groups into two, two into bytes
    __m256i tens_out, digit, spaces; // bytes and text
};

// j is the first position of the turns.
PG_AVX2 inline constants make_constants(std::int64_t j)
{
    constexpr leap by24 = leap_of(turn_draws);
    // Lanes whose position is odd: every other one, from the first or the second.
    const int o0 = j % 2 == 0 ? 0 : 1;
    const int o1 = 1 - o0;
    return {
        .mul = splat(by24.mul),
        .add = splat(by24.add),
        .draw = splat2(0x7fff, 0x7fff),
        .inv3 = splat2(static_cast<int>(inverse3_twice), 0),
        .threefold_max = splat2(0xffff / 3, 0xffff),
        .one_or_two = opaque(_mm256_set_epi32(1 + o1, 1 + o0, 1 + o1, 1 + o0, 1 + o1, 1 + o0, 1 + o1, 1 + o0)),
        .one = splat(1),
        .odd = opaque(_mm256_set_epi32(o1, o0, o1, o0, o1, o0, o1, o0)),
        .div10000 = splat2(static_cast<int>(by10000.mul), static_cast<int>(by10000.mul)),
        .wrap = splat(0x10000 - 10000),
        .hi_bound = splat2(-22770, 0x7fff),
        .ten = splat2(9, 0xffff),
        .hundred = splat2(99, 0xffff),
        .thousand = splat2(999, 0xffff),
        .most_zeros = splat(3),
        .least_length = splat(6),
        .div100 = splat2(static_cast<int>(by100.mul), static_cast<int>(by100.mul)),
        .times100 = splat2(100, 100),
        .div10 = splat2(static_cast<int>(by10.mul), static_cast<int>(by10.mul)),
        .tens_out = splat2(-2559, -2559),
        .digit = splat8(0x10),
        .spaces = splat8(' '),
    };
}

// The state before each lane's draw a, b and c.
struct streams {
    __m256i a, b, c;
};

PG_AVX2 inline __m256i first_states(std::uint32_t s0, std::size_t d)
{
    const __m256i mul = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lane_starts.mul[d].data()));
    const __m256i add = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lane_starts.add[d].data()));
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(s0)), mul), add);
}

PG_AVX2 inline streams first_streams(std::uint32_t s0)
{
    return {first_states(s0, 0), first_states(s0, 1), first_states(s0, 2)};
}

// The next turn's: three chains of one multiply each, side by side.
PG_AVX2 inline void advance(const constants &kc, streams &s)
{
    s.a = _mm256_add_epi32(_mm256_mullo_epi32(s.a, kc.mul), kc.add);
    s.b = _mm256_add_epi32(_mm256_mullo_epi32(s.b, kc.mul), kc.add);
    s.c = _mm256_add_epi32(_mm256_mullo_epi32(s.c, kc.mul), kc.add);
}

// n / d in every 16-bit lane, each n below d.below, mul being d.mul in every
// 16-bit lane: the high half of n * d.mul is n * d.mul >> 16.  A template,
// so that the shift is the constant the instruction takes.
template <divide d>
PG_AVX2 inline __m256i quotients(__m256i n, __m256i mul)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(n, mul), d.shift - 16);
}

// Each lane's draws a and b as a << 16 | b: a draw is bits 16 to 30 of its
// state, so a stays where it is and b comes down.
PG_AVX2 inline __m256i pair_of(const constants &kc, const streams &s)
{
    return _mm256_and_si256(_mm256_blend_epi16(_mm256_srli_epi32(s.b, 16), s.a, 0xaa), kc.draw);
}

// All ones in the lanes whose c mod 3 = 0.  The multiply takes the upper 16
// bits of c's state, c with bit 31 above it, times twice the inverse of 3:
// the doubling drops bit 31, and 2c is a multiple of 3 just when c is, which
// maps it onto 0 ... 21844 (divide.h).  The lower half becomes 0.
PG_AVX2 inline __m256i threefold_of(const constants &kc, __m256i sc)
{
    const __m256i x = _mm256_mullo_epi16(sc, kc.inv3);
    return _mm256_cmpeq_epi32(_mm256_min_epu32(x, kc.threefold_max), x);
}

// The value (a * 10^4 + b) mod 10^8 + 2, less 1 at the position's parity,
// plus 1 where c mod 3 = 0, as hi << 16 | lo: its upper and lower four
// digits, what the text needs.  ab is a << 16 | b, bumped the mask of the
// lanes whose c mod 3 = 0.
//
// The changes go to b first, so that the division carries them into hi:
// b + 1 + odd, then bit 0 set and, where the position is odd, taken off
// again, is the least number from b + 1 on whose parity is not the
// position's (the parity of the value is b's, 10^4 being even), and the
// bump follows; b stays below 32771, where by10000 holds.  Then one
// multiply-high and shift divides both halves by 10^4, and adding the
// quotients times 2^16 - 10^4 takes 10^4 from each half for its quotient and
// carries b's into the upper half: hi = a mod 10^4 + b / 10^4, left
// unreduced.  A hi of 10^4 or more is a raw value of 10^8 or more, or a
// value of nine digits; put_turn_portable writes them, and the hi of 0 too.
PG_AVX2 inline __m256i value_of(const constants &kc, __m256i ab, __m256i bumped)
{
    __m256i x = _mm256_xor_si256(_mm256_or_si256(_mm256_add_epi32(ab, kc.one_or_two), kc.one), kc.odd);
    x = _mm256_sub_epi32(x, bumped);
    const __m256i q = quotients<by10000>(x, kc.div10000);
    return _mm256_add_epi32(x, _mm256_mullo_epi32(q, kc.wrap));
}

// Whether a value of the eight has a hi outside 1 ... 9999.  Adding 0x7fff
// in 16 bits takes 1 ... 9999 to the least signed numbers, up to -22770, and
// 0 and 10^4 ... above it; the lower halves become, as signed numbers, at
// most 0x7fff, which the compare never passes.
PG_AVX2 inline bool needs_portable(const constants &kc, __m256i v)
{
    const __m256i w = _mm256_add_epi16(v, kc.draw);
    return _mm256_movemask_epi8(_mm256_cmpgt_epi16(w, kc.hi_bound)) != 0;
}

// The eight values of a turn whose hi is outside 1 ... 9999, written by the
// portable path from the stream's state before the turn; j is the turn's
// first position.  The lanes count their bumps themselves.
inline char *put_turn_portable(char *p, std::int64_t j, std::uint32_t state)
{
    rng r{state};
    tally dropped;
    return put_values(p, p + values_room(lanes), j, j + lanes, r, dropped);
}

// The digits of hi but one, as a negative count: -1 for each of hi >= 10,
// hi >= 100 and hi >= 1000.  hi is 1 ... 9999, so its eight digits have 3
// less leading zeros than that; lo being below 2^16 decides no compare.
PG_AVX2 inline __m256i minus_extra_digits(const constants &kc, __m256i v)
{
    const __m256i z1 = _mm256_cmpgt_epi32(v, kc.ten);
    const __m256i z2 = _mm256_cmpgt_epi32(v, kc.hundred);
    const __m256i z3 = _mm256_cmpgt_epi32(v, kc.thousand);
    return _mm256_add_epi32(_mm256_add_epi32(z1, z2), z3);
}

// The slots of four values, from their two-digit groups, in 16-bit lanes
// lo / 100, lo mod 100, hi / 100, hi mod 100, one value a 64-bit lane, and
// each one's shift, 8 bits a leading zero: first gets the values of the
// register's first 64-bit lane in each half, second the others.
//
// A swap of the 32-bit halves puts hi first.  A lane's t < 100 becomes the
// bytes t / 10, t mod 10, as (t << 8) - 2559 (t / 10) is t mod 10 << 8 +
// t / 10: one value's eight digits in each 64-bit lane, most significant
// first in memory.  A slot is the digits without their leading zeros, then
// a space, in 16 bytes: the shift drops the zeros, and the bytes it leaves
// behind, 0, become spaces by an exclusive or of 0x20 on each byte, which
// 0x10 or-ed in before makes '0' ... '9' of the digits; a value of eight
// digits takes its space from the slot's second half.
PG_AVX2 inline void slots(const constants &kc, __m256i pair, __m256i shift, __m256i &first, __m256i &second)
{
    const __m256i t = _mm256_shuffle_epi32(pair, 0xb1);
    const __m256i tens = quotients<by10>(t, kc.div10);
    const __m256i d = _mm256_add_epi16(_mm256_slli_epi16(t, 8), _mm256_mullo_epi16(tens, kc.tens_out));
    const __m256i text = _mm256_or_si256(d, kc.digit);
    const __m256i word = _mm256_xor_si256(_mm256_srlv_epi64(text, shift), kc.spaces);
    first = _mm256_unpacklo_epi64(word, kc.spaces);
    second = _mm256_unpackhi_epi64(word, kc.spaces);
}

// A slot at p + at; returns where the next one goes, skip being less its
// length.
PG_AVX2 inline std::uint32_t store(char *p, std::uint32_t at, __m128i slot, std::uint32_t skip)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + at), slot);
    return at - skip;
}

// The text of a turn's eight values, hi being 1 ... 9999, each followed by a
// space; returns its end.  The unpacks of the quotients and remainders by
// 100 give each value's groups lo first, and the values of lanes 0 1 | 4 5,
// positions 0 1 | 2 3, in the one and the rest in the other.  A slot's
// length is 9 less the leading zeros, 6 less minus_extra_digits.
PG_AVX2 inline char *put_turn(const constants &kc, char *p, __m256i v)
{
    const __m256i q = quotients<by100>(v, kc.div100);
    const __m256i rest = _mm256_sub_epi16(v, _mm256_mullo_epi16(q, kc.times100));
    const __m256i minus_extra = minus_extra_digits(kc, v);
    const __m256i shift = _mm256_slli_epi32(_mm256_add_epi32(minus_extra, kc.most_zeros), 3);
    alignas(32) std::uint32_t skip[lanes];
    _mm256_store_si256(reinterpret_cast<__m256i *>(skip), _mm256_sub_epi32(minus_extra, kc.least_length));
    const __m256i zero = _mm256_setzero_si256();
    __m256i first[2];
    __m256i second[2];
    slots(kc, _mm256_unpacklo_epi16(q, rest), _mm256_unpacklo_epi32(shift, zero), first[0], second[0]);
    slots(kc, _mm256_unpackhi_epi16(q, rest), _mm256_unpackhi_epi32(shift, zero), first[1], second[1]);
    // In text order: the i-th value's lane is lane_position[i], the order
    // being its own inverse.
    std::uint32_t at = 0;
    at = store(p, at, _mm256_castsi256_si128(first[0]), skip[lane_position[0]]);
    at = store(p, at, _mm256_castsi256_si128(second[0]), skip[lane_position[1]]);
    at = store(p, at, _mm256_extracti128_si256(first[0], 1), skip[lane_position[2]]);
    at = store(p, at, _mm256_extracti128_si256(second[0], 1), skip[lane_position[3]]);
    at = store(p, at, _mm256_castsi256_si128(first[1]), skip[lane_position[4]]);
    at = store(p, at, _mm256_castsi256_si128(second[1]), skip[lane_position[5]]);
    at = store(p, at, _mm256_extracti128_si256(first[1], 1), skip[lane_position[6]]);
    at = store(p, at, _mm256_extracti128_si256(second[1], 1), skip[lane_position[7]]);
    return p + at;
}

// Adds n turns, at most flush_turns, to the tallies.  After the parity step every
// value's parity is the other one than its position's, and only the + 1 of
// c mod 3 = 0 makes them match: a lane's misplaced values are its turns less
// its bumps, which is what it counts.
PG_AVX2 inline void flush_tallies(tally &t, std::int64_t j, std::int64_t n, __m256i bumps)
{
    alignas(32) std::uint32_t m[lanes];
    _mm256_store_si256(reinterpret_cast<__m256i *>(m), bumps);
    for (int e = 0; e < lanes; ++e)
        t.miss[misplaced(j + e)] += n - m[e];
}

// A turn's values and its mask of c mod 3 = 0, from the streams, which move
// on to the next turn.
struct turn {
    __m256i v, bumped;
};

PG_AVX2 inline turn next_turn(const constants &kc, streams &s)
{
    const __m256i ab = pair_of(kc, s);
    const __m256i bumped = threefold_of(kc, s.c);
    advance(kc, s);
    return {value_of(kc, ab, bumped), bumped};
}

} // namespace

// The whole turns by the lanes, the rest by the portable path.  Each turn's
// values are made before the text of the turn before it is, so that the
// multiplies of one overlap the other's.
PG_AVX2 char *put_values_avx2(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t)
{
    assert(j <= until && values_room(until - j) <= end - p);
    const std::int64_t turns = (until - j) / lanes;
    if (turns == 0)
        return put_values(p, end, j, until, r, t);

    const constants kc = make_constants(j);
    streams s = first_streams(r.state);
    turn now = next_turn(kc, s);
    tally u = t;
    for (std::int64_t done = 0; done < turns;) {
        const std::int64_t last = done + std::min(turns - done, flush_turns);
        __m256i bumps = _mm256_setzero_si256();
        // The rare turns leave the inner loop, which then makes no call
        // and keeps everything in registers.
        for (std::int64_t k = done; k < last;) {
            for (; k < last && !needs_portable(kc, now.v); ++k) {
                const turn ahead = next_turn(kc, s);
                bumps = _mm256_sub_epi32(bumps, now.bumped);
                p = put_turn(kc, p, now.v);
                now = ahead;
            }
            if (k < last) [[unlikely]] {
                const turn ahead = next_turn(kc, s);
                bumps = _mm256_sub_epi32(bumps, now.bumped);
                p = put_turn_portable(p, j + k * lanes,
                                      apply(leap_of(turn_draws * static_cast<std::uint64_t>(k)), r.state));
                now = ahead;
                ++k;
            }
        }
        flush_tallies(u, j, last - done, bumps);
        done = last;
    }
    rng rest{apply(leap_of(turn_draws * static_cast<std::uint64_t>(turns)), r.state)};
    p = put_values(p, end, j + turns * lanes, until, rest, u);
    r = rest;
    t = u;
    return p;
}

#endif
