// The NEON kernel: eight positions a turn, as the AVX2 kernel takes them,
// in two registers of four 32-bit lanes, the values and their text made in
// the lanes.
#include "values_neon.h"

#include "divide.h"
#include "values.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#ifdef PARITYGEN_ARM_KERNELS

#include <arm_neon.h>

namespace {

// Eight positions a turn, lanes 0 to 3 of the first register and 4 to 7 of
// the second, lane k at position k of the turn: every lane keeps the parity
// of its index.  Turns overlap: the values of the next turn are made while
// the text of this one is.
constexpr int lanes = 8;
constexpr int halves = 2;

// As in the AVX2 kernel: lane tallies flushed after this many turns.
constexpr std::int64_t flush_turns = 256;

constexpr std::uint64_t turn_draws = 3 * std::uint64_t{lanes};

// The stream's steps from the state before a turn to each lane's draws a,
// b and c: draws 3k + 1, 3k + 2 and 3k + 3 of the turn's 24.
struct starts {
    std::array<std::array<std::uint32_t, lanes>, 3> mul{};
    std::array<std::array<std::uint32_t, lanes>, 3> add{};
};

constexpr starts lane_starts = [] {
    starts s;
    for (std::size_t d = 0; d < 3; ++d) {
        for (std::size_t k = 0; k < lanes; ++k) {
            const leap l = leap_of(3 * k + d + 1);
            s.mul[d][k] = l.mul;
            s.add[d][k] = l.add;
        }
    }
    return s;
}();

// n / 10^4 for each 16-bit n below by10000.below, as (n / 2) / 5000: n / 2
// is below 2^15, where the signed doubling multiply-high, NEON's one
// multiply-high of 16-bit lanes, takes it, and (n / 2) * 26844 >> 27 is
// n / 2 / 5000 over that range.
constexpr std::int16_t half_by5000 = 26844;
constexpr int half_by5000_shift = 27 - 15;
static_assert([] {
    for (std::uint32_t n = 0; n < by10000.below; ++n)
        if ((n / 2 * half_by5000 * 2 >> 16 >> half_by5000_shift) != n / 10000)
            return false;
    return true;
}());

// n / 100 for n below 10^4 and n / 10 for n below 100 by the same
// multiply-high: it doubles, so the multipliers of divide.h shift one less.
constexpr std::int16_t div100_half = static_cast<std::int16_t>(by100.mul);
constexpr int div100_shift = by100.shift - 15;
static_assert(by10.shift == 16 && by10.mul % 2 == 0);
constexpr std::int16_t div10_half = static_cast<std::int16_t>(by10.mul / 2);

// A constant the compiler may not take apart or rebuild inside the loop.
template <class V>
PG_NEON inline V opaque(V v)
{
#if defined(__GNUC__)
    __asm__("" : "+w"(v));
#endif
    return v;
}

PG_NEON inline uint32x4_t splat(std::uint32_t v)
{
    return opaque(vdupq_n_u32(v));
}

// The 32-bit lanes hi << 16 | lo.
PG_NEON inline uint32x4_t splat2(int hi, int lo)
{
    return splat(static_cast<std::uint32_t>(hi) << 16 | (static_cast<std::uint32_t>(lo) & 0xffff));
}

PG_NEON inline uint16x8_t u16(uint32x4_t v)
{
    return vreinterpretq_u16_u32(v);
}

PG_NEON inline int16x8_t s16(uint32x4_t v)
{
    return vreinterpretq_s16_u32(v);
}

PG_NEON inline uint32x4_t u32(int16x8_t v)
{
    return vreinterpretq_u32_s16(v);
}

PG_NEON inline uint32x4_t u32(uint16x8_t v)
{
    return vreinterpretq_u32_u16(v);
}

// The 32-bit lanes hi << 16 | lo, left to the compiler.
PG_NEON inline uint32x4_t pair(int hi, int lo)
{
    return vdupq_n_u32(static_cast<std::uint32_t>(hi) << 16 | (static_cast<std::uint32_t>(lo) & 0xffff));
}

// Every constant of the loop, made once before it.
struct constants {
    uint32x4_t mul, add;             // the stream's 24 steps
    uint32x4_t draw;                 // a draw's 15 bits in each half
    uint32x4_t inv3, threefold_max;  // c mod 3 = 0
    uint32x4_t one_or_two, one, odd; // the parity step
    int16x8_t div5000;               // the value's halves
    uint32x4_t wrap;
    int16x8_t hi_bound;      // the his that put_turn_portable takes
    uint16x8_t nine;         // hi >= 10, hi / 100 >= 10
    uint16x8_t minus_three;  // less a one-digit hi's leading zeros
    uint16x8_t six;          // and its slot's length
    int16x8_t div100, div10; // four-digit groups into two, two into bytes
    uint16x8_t times100, tens_out;
    uint8x16_t digit, spaces; // bytes and text
};

// j is the first position of the turns.  The multipliers are kept from the
// compiler; the rest, most of them a NEON immediate, it may rebuild in the
// loop, which costs no more than a register it lacks.
PG_NEON inline constants make_constants(std::int64_t j)
{
    constexpr leap by24 = leap_of(turn_draws);
    const std::uint32_t o0 = j % 2 == 0 ? 0 : 1;
    const std::uint32_t o1 = 1 - o0;
    const std::uint32_t odd[4] = {o0, o1, o0, o1};
    const std::uint32_t one_or_two[4] = {1 + o0, 1 + o1, 1 + o0, 1 + o1};
    return {
        .mul = splat(by24.mul),
        .add = splat(by24.add),
        .draw = pair(0x7fff, 0x7fff),
        .inv3 = splat2(static_cast<int>(inverse3_twice), 0),
        .threefold_max = pair(0xffff / 3, 0xffff),
        .one_or_two = vld1q_u32(one_or_two),
        .one = vdupq_n_u32(1),
        .odd = vld1q_u32(odd),
        .div5000 = opaque(vdupq_n_s16(half_by5000)),
        .wrap = splat(0x10000 - 10000),
        .hi_bound = s16(pair(-22770, 0x7fff)),
        .nine = vdupq_n_u16(9),
        .minus_three = vdupq_n_u16(static_cast<std::uint16_t>(-3)),
        .six = vdupq_n_u16(6),
        .div100 = opaque(vdupq_n_s16(div100_half)),
        .div10 = opaque(vdupq_n_s16(div10_half)),
        .times100 = vdupq_n_u16(100),
        .tens_out = opaque(vdupq_n_u16(static_cast<std::uint16_t>(-2559))),
        .digit = vdupq_n_u8(0x10),
        .spaces = vdupq_n_u8(' '),
    };
}

// The state before each lane's draw a, b and c, a register a half.
struct streams {
    uint32x4_t a[halves], b[halves], c[halves];
};

PG_NEON inline uint32x4_t first_states(std::uint32_t s0, std::size_t d, std::size_t h)
{
    const uint32x4_t mul = vld1q_u32(lane_starts.mul[d].data() + 4 * h);
    const uint32x4_t add = vld1q_u32(lane_starts.add[d].data() + 4 * h);
    return vmlaq_u32(add, vdupq_n_u32(s0), mul);
}

PG_NEON inline streams first_streams(std::uint32_t s0)
{
    streams s;
    for (int h = 0; h < halves; ++h) {
        const auto at = static_cast<std::size_t>(h);
        s.a[h] = first_states(s0, 0, at);
        s.b[h] = first_states(s0, 1, at);
        s.c[h] = first_states(s0, 2, at);
    }
    return s;
}

// The next turn's: chains of a multiply and an add each, side by side.  Not
// a multiply-add, which overwrites its addend, so that each would cost a
// copy of the constant: the product is kept from the compiler, which would
// fuse the two.
PG_NEON inline uint32x4_t step(const constants &kc, uint32x4_t s)
{
    return vaddq_u32(opaque(vmulq_u32(s, kc.mul)), kc.add);
}

PG_NEON inline void advance(const constants &kc, streams &s)
{
    for (int h = 0; h < halves; ++h) {
        s.a[h] = step(kc, s.a[h]);
        s.b[h] = step(kc, s.b[h]);
        s.c[h] = step(kc, s.c[h]);
    }
}

// Each lane's draws a and b as a << 16 | b: a draw is bits 16 to 30 of its
// state, so a stays where it is and b's upper half is shifted in below it.
PG_NEON inline uint32x4_t pair_of(const constants &kc, uint32x4_t sa, uint32x4_t sb)
{
    return vandq_u32(vsriq_n_u32(sa, sb, 16), kc.draw);
}

// All ones in the lanes whose c mod 3 = 0: the upper 16 bits of c's state
// times twice the inverse of 3, as the AVX2 kernel tests it.
PG_NEON inline uint32x4_t threefold_of(const constants &kc, uint32x4_t sc)
{
    return vcleq_u32(u32(vmulq_u16(u16(sc), u16(kc.inv3))), kc.threefold_max);
}

// The value as hi << 16 | lo, made as the AVX2 kernel makes it: the parity
// step and the bump on b, then both halves divided by 10^4 at once and the
// quotients times 2^16 - 10^4 added, which carries b's into hi.
PG_NEON inline uint32x4_t value_of(const constants &kc, uint32x4_t ab, uint32x4_t bumped)
{
    uint32x4_t x = veorq_u32(vorrq_u32(vaddq_u32(ab, kc.one_or_two), kc.one), kc.odd);
    x = vsubq_u32(x, bumped);
    const int16x8_t half = vreinterpretq_s16_u16(vshrq_n_u16(u16(x), 1));
    const uint16x8_t q = vshrq_n_u16(vreinterpretq_u16_s16(vqdmulhq_s16(half, kc.div5000)), half_by5000_shift);
    return vmlaq_u32(x, u32(q), kc.wrap);
}

// Whether a lane of the turn has a hi outside 1 ... 9999, by the AVX2
// kernel's signed compare.
PG_NEON inline bool needs_portable(const constants &kc, const uint32x4_t v[halves])
{
    const uint16x8_t out0 = vcgtq_s16(vaddq_s16(s16(v[0]), s16(kc.draw)), kc.hi_bound);
    const uint16x8_t out1 = vcgtq_s16(vaddq_s16(s16(v[1]), s16(kc.draw)), kc.hi_bound);
    const uint16x8_t out = vorrq_u16(out0, out1);
#if defined(__aarch64__)
    return vmaxvq_u16(out) != 0;
#else
    const uint32x2_t o = vorr_u32(vget_low_u32(u32(out)), vget_high_u32(u32(out)));
    return vget_lane_u32(vpmax_u32(o, o), 0) != 0;
#endif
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

// The slots of two values, from their two-digit groups in 16-bit lanes lo /
// 100, lo mod 100, hi / 100, hi mod 100, one value a 64-bit lane, and each
// one's shift to the right, less 8 bits a leading zero, in the low byte of
// its 64-bit lane; the AVX2 kernel's slots (see there) in 128 bits.
PG_NEON inline void slots(const constants &kc, uint16x8_t pair, uint64x2_t shift, uint8x16_t &first, uint8x16_t &second)
{
    const uint16x8_t t = vreinterpretq_u16_u32(vrev64q_u32(vreinterpretq_u32_u16(pair)));
    const uint16x8_t tens = vreinterpretq_u16_s16(vqdmulhq_s16(vreinterpretq_s16_u16(t), kc.div10));
    const uint16x8_t d = vmlaq_u16(vshlq_n_u16(t, 8), tens, kc.tens_out);
    const uint8x16_t text = vorrq_u8(vreinterpretq_u8_u16(d), kc.digit);
    const uint8x16_t word =
        veorq_u8(vreinterpretq_u8_u64(vshlq_u64(vreinterpretq_u64_u8(text), vreinterpretq_s64_u64(shift))), kc.spaces);
    first = vcombine_u8(vget_low_u8(word), vget_low_u8(kc.spaces));
    second = vextq_u8(word, kc.spaces, 8);
}

// A slot at p + at; returns where the next one goes, len after it.
PG_NEON inline std::uint32_t store(char *p, std::uint32_t at, uint8x16_t slot, std::uint32_t len)
{
    vst1q_u8(reinterpret_cast<std::uint8_t *>(p + at), slot);
    return at + len;
}

// The four slots of half h at p + at, from its quotients by 100 and
// remainders, and the shifts and lengths of the turn's eight values; returns
// where the next one goes.  A template, as a lane's number must be a
// constant.
template <int h>
PG_NEON inline std::uint32_t put_half(const constants &kc, char *p, std::uint32_t at, uint16x8_t q, uint16x8_t rest,
                                      uint16x8_t shifts, uint16x8_t length)
{
    // Each value's shift in the low byte of a 64-bit lane.
    const uint32x4x2_t by = vzipq_u32(u32(shifts), u32(shifts));
    const uint16x8x2_t groups = vzipq_u16(q, rest);
    uint8x16_t slot[4];
    slots(kc, groups.val[0], vreinterpretq_u64_u32(by.val[0]), slot[0], slot[1]);
    slots(kc, groups.val[1], vreinterpretq_u64_u32(by.val[1]), slot[2], slot[3]);
    at = store(p, at, slot[0], vgetq_lane_u16(length, 4 * h));
    at = store(p, at, slot[1], vgetq_lane_u16(length, 4 * h + 1));
    at = store(p, at, slot[2], vgetq_lane_u16(length, 4 * h + 2));
    return store(p, at, slot[3], vgetq_lane_u16(length, 4 * h + 3));
}

// The text of a turn's eight values, hi being 1 ... 9999, each followed by
// a space; returns its end.  The lengths are found for the eight at once,
// from their his and his quotients by 100 gathered in 16-bit lanes: the
// digits of hi but one, as a negative count, are -1 for each of hi >= 10,
// hi / 100 >= 1 and hi / 100 >= 10, each compare with a NEON immediate.  A
// slot's length is 9 less the leading zeros, 6 less that count.
PG_NEON inline char *put_turn(const constants &kc, char *p, const uint32x4_t v[halves])
{
    uint16x8_t q[halves];
    uint16x8_t rest[halves];
    for (int h = 0; h < halves; ++h) {
        q[h] = vshrq_n_u16(vreinterpretq_u16_s16(vqdmulhq_s16(s16(v[h]), kc.div100)), div100_shift);
        rest[h] = vmlsq_u16(u16(v[h]), q[h], kc.times100);
    }
    const uint16x8_t hi = vuzpq_u16(u16(v[0]), u16(v[1])).val[1];
    const uint16x8_t hq = vuzpq_u16(q[0], q[1]).val[1];
    const uint16x8_t minus_extra =
        vaddq_u16(vaddq_u16(vcgtq_u16(hi, kc.nine), vtstq_u16(hq, hq)), vcgtq_u16(hq, kc.nine));
    // 8 bits a leading zero, negative: a right shift.
    const uint16x8_t shift = vshlq_n_u16(vsubq_u16(kc.minus_three, minus_extra), 3);
    const uint16x8_t length = vsubq_u16(kc.six, minus_extra);
    const uint16x8x2_t shifts = vzipq_u16(shift, shift);
    std::uint32_t at = put_half<0>(kc, p, 0, q[0], rest[0], shifts.val[0], length);
    at = put_half<1>(kc, p, at, q[1], rest[1], shifts.val[1], length);
    return p + at;
}

// Adds n turns, at most flush_turns, to the tallies: a lane's misplaced
// values are its turns less its bumps, as in the AVX2 kernel.
PG_NEON inline void flush_tallies(tally &t, std::int64_t j, std::int64_t n, const uint32x4_t bumps[halves])
{
    std::uint32_t m[lanes];
    vst1q_u32(m, bumps[0]);
    vst1q_u32(m + 4, bumps[1]);
    for (int e = 0; e < lanes; ++e)
        t.miss[misplaced(j + e)] += n - m[e];
}

// A turn's values and its mask of c mod 3 = 0, from the streams, which move
// on to the next turn.
struct turn {
    uint32x4_t v[halves], bumped[halves];
};

PG_NEON inline turn next_turn(const constants &kc, streams &s)
{
    turn t;
    for (int h = 0; h < halves; ++h) {
        const uint32x4_t ab = pair_of(kc, s.a[h], s.b[h]);
        t.bumped[h] = threefold_of(kc, s.c[h]);
        t.v[h] = value_of(kc, ab, t.bumped[h]);
    }
    advance(kc, s);
    return t;
}

} // namespace

// The whole turns by the lanes, the rest by the portable path, each turn's
// values made before the text of the turn before it.
PG_NEON char *put_values_neon(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t)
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
        uint32x4_t bumps[halves] = {vdupq_n_u32(0), vdupq_n_u32(0)};
        for (std::int64_t k = done; k < last;) {
            for (; k < last && !needs_portable(kc, now.v); ++k) {
                const turn ahead = next_turn(kc, s);
                for (int h = 0; h < halves; ++h)
                    bumps[h] = vsubq_u32(bumps[h], now.bumped[h]);
                p = put_turn(kc, p, now.v);
                now = ahead;
            }
            if (k < last) [[unlikely]] {
                const turn ahead = next_turn(kc, s);
                for (int h = 0; h < halves; ++h)
                    bumps[h] = vsubq_u32(bumps[h], now.bumped[h]);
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
