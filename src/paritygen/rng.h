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

// n steps of the recurrence at once: it is affine, state * mul + add, and
// so is any number of its steps composed, which squaring finds in log2(n)
// turns.  Lets a lane or a test start anywhere in the stream.
struct leap {
    std::uint32_t mul = 1;
    std::uint32_t add = 0;
};

constexpr leap leap_of(std::uint64_t n)
{
    leap all;                    // the steps taken so far: none
    leap step{lcg_mul, lcg_add}; // 2^k steps
    for (; n != 0; n >>= 1) {
        if (n & 1)
            all = {all.mul * step.mul, step.mul * all.add + step.add};
        step = {step.mul * step.mul, step.mul * step.add + step.add};
    }
    return all;
}

constexpr std::uint32_t apply(leap l, std::uint32_t state)
{
    return state * l.mul + l.add;
}
