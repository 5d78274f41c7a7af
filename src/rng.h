// The Windows C runtime's rand(), reproduced so that every build draws the
// same stream: a Linux build then writes byte for byte what a Windows build
// writes.  The host's own rand() is never called.
#pragma once

#include <cstdint>

// The largest draw, the runtime's RAND_MAX.
constexpr std::int64_t draw_max = 32767;

// The runtime's unseeded generator starts from state 1.
struct rng {
    std::uint32_t state = 1;
};

// One draw, 0 ... 32767: bits 16 to 30 of the next state of the runtime's
// linear congruential recurrence (modulo 2^32, by unsigned wrap-around).
inline std::int64_t draw(rng &r)
{
    r.state = r.state * 214013u + 2531011u;
    return (r.state >> 16) & 0x7fff;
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
    constexpr std::uint32_t a1 = 214013u, c1 = 2531011u;
    constexpr std::uint32_t a2 = a1 * a1, c2 = a1 * c1 + c1;
    constexpr std::uint32_t a3 = a2 * a1, c3 = a1 * c2 + c1;
    std::uint32_t s = r.state;
    std::uint32_t s1 = s * a1 + c1, s2 = s * a2 + c2, s3 = s * a3 + c3;
    r.state = s3;
    return {{(s1 >> 16) & 0x7fff, (s2 >> 16) & 0x7fff, (s3 >> 16) & 0x7fff}};
}
