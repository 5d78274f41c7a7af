// How strong a folder is: six usual wrong answers of the exercise, each
// judged on every case from the case's tallies alone, nothing run.
//
// x is the count of odd values at even positions, y of even values at odd
// positions (positions from 0), n the length; the answer is x when x = y,
// else -1.
#pragma once

#include "answer.h"

#include <cstdint>
#include <span>

struct mistake {
    const char *name;
    std::int64_t (*answer)(std::int64_t n, std::int64_t x, std::int64_t y);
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
