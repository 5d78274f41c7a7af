// The Windows C runtime's rand(), reproduced so that every build draws the
// same stream: a Linux build then writes byte for byte what a Windows build
// writes.  The host's own rand() is never called.
#pragma once

#include <cstdint>

// The largest draw, the runtime's RAND_MAX.
constexpr std::int64_t draw_max = 32767;

// The runtime's linear congruential recurrence, modulo 2^32 by unsigned
// wrap-around: state = state * 214013 + 2531011.
constexpr std::uint32_t lcg_mul = 214013u;
constexpr std::uint32_t lcg_add = 2531011u;

// The runtime's unseeded generator starts from state 1.
struct rng {
    std::uint32_t state = 1;
};

// A draw is bits 16 to 30 of the new state: 0 ... 32767.
constexpr std::int64_t draw_of(std::uint32_t state)
{
    return (state >> 16) & 0x7fff;
}

// One draw.
inline std::int64_t draw(rng &r)
{
    r.state = r.state * lcg_mul + lcg_add;
    return draw_of(r.state);
}

// The next three draws, in order, for one position.  Each of the three
// states is reached from the current one directly (the recurrence composed
// with itself), so the multiplications run side by side rather than each
// waiting for the one before: the same draws, in a third of the time.
struct three {
    std::int64_t d[3];
    int k = 0;
    std::int64_t operator()() { return d[k++]; }
};

inline three draw3(rng &r)
{
    constexpr std::uint32_t mul2 = lcg_mul * lcg_mul;
    constexpr std::uint32_t add2 = lcg_mul * lcg_add + lcg_add;
    constexpr std::uint32_t mul3 = mul2 * lcg_mul;
    constexpr std::uint32_t add3 = lcg_mul * add2 + lcg_add;
    std::uint32_t s = r.state;
    std::uint32_t s1 = s * lcg_mul + lcg_add;
    std::uint32_t s2 = s * mul2 + add2;
    std::uint32_t s3 = s * mul3 + add3;
    r.state = s3;
    return {{draw_of(s1), draw_of(s2), draw_of(s3)}};
}
