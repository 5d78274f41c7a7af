// How strong a folder is: seven usual wrong answers of the exercise, each
// judged on every case from the case's tallies alone, nothing run.
//
// x is the count of odd values at even positions, y of even values at odd
// positions (positions from 0), n the length; the answer is x when x = y,
// else -1.  cut is a tenth of the length of the folder's longest case: the
// generator's long arrays are almost never solvable, so a solution that
// gives up on long ones passes a folder whose only solvable cases are short.
#pragma once

#include "answer.h"

#include <cstdint>
#include <span>

struct mistake {
    const char *name; // with cut after it, where it says "than"
    std::int64_t (*answer)(std::int64_t n, std::int64_t x, std::int64_t y, std::int64_t cut);
    bool names_cut = false;
};

// In the order their lines are printed.
std::span<const mistake> mistakes();

inline std::int64_t odd_at_even(const tally &t)
{
    return t.miss[1];
}

inline std::int64_t even_at_odd(const tally &t)
{
    return t.miss[0];
}
