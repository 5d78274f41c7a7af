// The value at one position of a case's array.
#pragma once

#include <cstdint>

// Takes exactly three draws, a, b, then c, from `next` (any callable giving
// one draw), and returns a value in 1 ... 100,000,002 whose parity differs
// from position j's, except about one time in three (c mod 3 = 0), when it
// matches.  Statements, not function arguments, fix the order of the draws.
template <class Draw>
inline std::int64_t next_value(std::int64_t j, Draw &&next)
{
    std::int64_t a = next();
    std::int64_t b = next();
    std::int64_t x = (a * 10000 + b) % 100000000 + 2;
    if (((x ^ j) & 1) == 0) // same parity; both are never negative
        --x;
    if (next() % 3 == 0)
        ++x;
    return x;
}
