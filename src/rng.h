// The Windows C runtime's rand(), reproduced so that every build draws the
// same stream: a Linux build then writes byte for byte what a Windows build
// writes.  The host's own rand() is never called.
#pragma once

#include <cstdint>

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
