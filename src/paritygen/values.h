// The inner loop of a case: each value drawn, tallied and written, at a cost
// close to that of the bytes themselves.  This is the portable path, the
// reference for the vector kernels (values_avx2.cpp, values_neon.cpp, chosen
// by the table in values_loop.cpp) and their fallback.
#pragma once

#include "answer.h"
#include "digits.h"
#include "gen.h"
#include "rng.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

// The most bytes one value takes: nine digits and a space.
constexpr std::int64_t longest_value = 10;

// The bytes past the end of its text that a put_values may overwrite: a
// vector path stores each value as a whole 16-byte slot.
constexpr std::int64_t spill = 16;

// The room put_values needs for n values.
constexpr std::int64_t values_room(std::int64_t n)
{
    return n * longest_value + spill;
}

// How many values fit in bytes of room, at least one if it holds values_room(1).
constexpr std::int64_t values_fit(std::size_t bytes)
{
    return (static_cast<std::int64_t>(bytes) - spill) / longest_value;
}

// The next three draws, in order, for one position.  Each of the three
// states is reached from the current one directly (the recurrence composed
// with itself), so the multiplications run side by side rather than each
// waiting for the one before: the same draws, in a third of the time.
struct position_draws {
    std::int64_t d[3];
    int k = 0;
    std::int64_t operator()() { return d[k++]; }
};

inline position_draws draw3(rng &r)
{
    constexpr leap by1 = leap_of(1);
    constexpr leap by2 = leap_of(2);
    constexpr leap by3 = leap_of(3);
    std::uint32_t s = r.state;
    r.state = apply(by3, s);
    return {{draw_of(apply(by1, s)), draw_of(apply(by2, s)), draw_of(r.state)}};
}

// One step of the stream acting on the state doubled (mod 2^32), the form
// put_values keeps it in.  A draw, bits 16 to 30 of the state, is then its
// top 15 bits, one shift away and no mask.  The bit lost, bit 31, never
// reaches a lower one, so the doubled state steps by the same multiplier,
// the increment doubled.
constexpr leap doubled(leap l)
{
    return {l.mul, 2 * l.add};
}

// Whether the draw in the top 15 bits of a doubled state s is a multiple of
// 3.  The draw is the whole part of s / 2^17, so it is a multiple of 3
// exactly when the fraction of s / (3 * 2^17) is below a third, and then it
// is below a third by at least 2^-17 / 3.  s times 2^64 / (3 * 2^17) rounded
// up is that fraction in 64 bits, too large by less than 2^-33: one
// multiplication instead of a shift and a multiplication.
constexpr bool threefold_top(std::uint32_t s)
{
    return std::uint64_t{s} * 0x2aaaaaaaaaab <= 0x5555555555555555;
}

// A value as two halves in one word, the high one in the top 32 bits, each
// below 4 * 10^4, brought below 10^4 as decimal digits need them: each
// half's quotient by 10^4 (0 ... 3) goes into the half above, and the top
// half's falls off the word, which takes the value mod 10^8.  n * 107375 >>
// 30 is n / 10^4 for every n < 130,000 (the constant is 2^30 / 10^4 rounded
// up), and for n < 40,000 the product stays below 2^32, within its half;
// the quotients times 2^32 - 10^4 take 10^4 from each half and add one to
// the half above.
constexpr std::uint64_t carry(std::uint64_t w)
{
    std::uint64_t q = (w * 107375 >> 30) & 0x0000000300000003;
    return w + q * ((std::uint64_t{1} << 32) - 10000);
}

// The value of a position of the given parity written the plain way, from
// the doubled state after the position.  The state before comes back by the
// inverse of the multiplier (odd, so it has one mod 2^32); its low 31 bits
// are all the draws depend on.
inline char *put_plain(char *p, int parity, std::uint32_t s)
{
    constexpr leap by3 = leap_of(3);
    constexpr std::uint32_t inverse = 0x396e19ed;
    static_assert(by3.mul * inverse == 1);
    rng r{(s - 2 * by3.add) * inverse / 2};
    return put_dec(p, static_cast<std::uint32_t>(next_value(parity, draw3(r))));
}

// Writes the values of positions j ... until - 1 at p, each followed by a
// space, tallying them in t, and returns the end of the text; p ... end must
// hold values_room(until - j) bytes.  A value is made as the two halves of
// its digits: a * 10^4 + b is a in the high half and b in the low one, the
// changes of parity and the bump are made on the low half, and one carry
// gives both halves below 10^4 and the remainder mod 10^8.
inline char *put_values(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t)
{
    assert(j <= until && values_room(until - j) <= end - p);
    (void)end;
    constexpr leap by1 = doubled(leap_of(1));
    constexpr leap by2 = doubled(leap_of(2));
    constexpr leap by3 = doubled(leap_of(3));
    const std::int64_t n = until - j;
    std::uint32_t s = r.state * 2;
    // The tallies are copied into locals meanwhile: the text written through
    // p could alias them, and the compiler would keep them in memory.
    tally u = t;
    auto one = [&](int parity) {
        // The position's three draws, each state reached from the one before
        // the position directly, so the multiplications run side by side.
        std::uint32_t sa = apply(by1, s);
        std::uint32_t sb = apply(by2, s);
        s = apply(by3, s);
        // raw + 2 less 1 where its parity is the position's: raw + 1 made
        // odd at an even position, raw + 2 made even at an odd one.  The low
        // half, below 2^15 + 3, has room for it, and its parity is the
        // value's, 10^4 being even.
        std::uint64_t w = (std::uint64_t{sa >> 17} << 32) + (sb >> 17) + (parity == 0 ? 1 : 2);
        if (parity == 0)
            w |= 1;
        else
            w &= ~std::uint64_t{1};
        // A position is misplaced exactly when it is not bumped: its value's
        // parity was made to differ from the position's, and only a bump
        // makes them match.
        bool bump = threefold_top(s);
        w += bump;
        u.miss[misplaced(parity)] += !bump;
        w = carry(w);
        // Seven or eight digits, as 99 values in 100 have.  The rest are
        // written the plain way: those of fewer digits (12 in 10^3), of nine,
        // and those where (a mod 10^4) * 10^4 + b passes 10^8 (1 in 10^4),
        // from which the carry took 10^8 too little.
        // The space is written in each branch rather than once after them:
        // where the branches met, g++ kept p in memory for the rare one.
        std::uint32_t hi = static_cast<std::uint32_t>(w >> 32);
        if (hi - 100 < 9900) [[likely]] {
            p = put_halves(p, hi, static_cast<std::uint32_t>(w));
            *p++ = ' ';
        } else {
            p = put_plain(p, parity, s);
            *p++ = ' ';
        }
    };
    // Two positions a turn, an even one and the odd one after it, so that
    // the parity of each is a constant and the parity tests fold away.
    if (j < until && j % 2 != 0) {
        one(1);
        ++j;
    }
    for (std::int64_t k = (until - j) / 2; k > 0; --k) {
        one(0);
        one(1);
    }
    if ((until - j) % 2 != 0)
        one(0);
    // The doubled state has lost the state's top bit: the state itself is
    // the one three steps a position on, in a few squarings.
    r.state = apply(leap_of(3 * static_cast<std::uint64_t>(n)), r.state);
    t = u;
    return p;
}
