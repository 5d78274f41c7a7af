// The value at one position of a case's array.
#pragma once

#include "rng.h"

#include <cstdint>

// Takes exactly three draws, a, b, then c, from `next` (any callable giving
// one draw of 0 ... draw_max), and returns a value in 1 ... 100,000,002 whose
// parity differs from position j's, except about one time in three
// (c mod 3 = 0), when it matches.  Statements, not function arguments, fix
// the order of the draws.
template <class Draw>
inline std::int64_t next_value(std::int64_t j, Draw &&next)
{
    std::int64_t a = next();
    std::int64_t b = next();
    // (a * 10000 + b) mod 10^8, in 64-bit arithmetic.  With draws below
    // 2^15 the sum is below 4 * 10^8, so two conditional subtractions give
    // the remainder without the cost of a division.
    static_assert(draw_max * 10000 + draw_max < 400000000);
    std::int64_t x = a * 10000 + b;
    if (x >= 200000000)
        x -= 200000000;
    if (x >= 100000000)
        x -= 100000000;
    x += 2;
    if (((x ^ j) & 1) == 0) // same parity; both are never negative
        --x;
    if (next() % 3 == 0)
        ++x;
    return x;
}
