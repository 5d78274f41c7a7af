// The expected answer: the least number of swaps that leaves every element
// with the parity of its position, tallied while the values go by.
#pragma once

#include <cstdint>

// miss[p] counts the positions holding a value of parity p where the other
// parity belongs.
struct tally {
    std::int64_t miss[2] = {0, 0};

    friend bool operator==(const tally &, const tally &) = default;
};

// Which tally a misplaced value at position j counts in: an even position
// misses an odd value (miss[1]), an odd one an even value (miss[0]).
constexpr int misplaced(std::int64_t j)
{
    return (j & 1) == 0 ? 1 : 0;
}

// Positions and values are never negative, so a parity is the low bit.  The
// test is on the position, which alternates, so that the branch is always
// foreseen, and the tally then grows by the value's low bit or its
// complement, without a branch on the value.
inline void add(tally &t, std::int64_t j, std::int64_t x)
{
    if ((j & 1) == 0)
        t.miss[misplaced(0)] += x & 1;
    else
        t.miss[misplaced(1)] += ~x & 1;
}

// Each swap of a misplaced even value with a misplaced odd one mends two
// positions, so equal counts are the answer; unequal counts mean the array
// holds the wrong number of even values and no swaps can mend it.
inline std::int64_t answer(const tally &t)
{
    return t.miss[0] == t.miss[1] ? t.miss[0] : -1;
}
