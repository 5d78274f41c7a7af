// The expected answer: the least number of swaps that leaves every element
// with the parity of its position, tallied while the values go by.
#pragma once

#include <cstdint>

// miss[p] counts the positions holding a value of parity p where the other
// parity belongs.
struct tally {
    std::int64_t miss[2] = {0, 0};
};

// Positions and values are never negative, so a parity is the low bit.  This
// runs for every value: no branch, and constant indices, so that a local
// tally lives in registers.
inline void add(tally &t, std::int64_t j, std::int64_t x)
{
    t.miss[x & 1] += (x ^ j) & 1;
}

// Each swap of a misplaced even value with a misplaced odd one mends two
// positions, so equal counts are the answer; unequal counts mean the array
// holds the wrong number of even values and no swaps can mend it.
inline std::int64_t answer(const tally &t)
{
    return t.miss[0] == t.miss[1] ? t.miss[0] : -1;
}
