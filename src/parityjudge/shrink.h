// A failing array made as small as it will go while the solution still
// fails on it the same way: fewer values first, then smaller ones, the
// passes repeated until none makes it smaller, each candidate judged by
// running the solution on it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Whether the solution fails on the values as it failed on the first
// array: 1 it does, 0 it does not, -1 trouble (the run could not be made),
// which ends the shrinking.
using fails_fn = std::function<int(const std::vector<std::int64_t> &)>;

struct shrunk {
    std::vector<std::int64_t> values;
    std::int64_t runs = 0; // candidates run
    bool trouble = false;
};

// Shrinks values, running at most budget candidates.  With lengths_only
// the values themselves are left as they are: a time-out costs the whole
// limit a run, and a value's size seldom decides it.
shrunk shrink(std::vector<std::int64_t> values, bool lengths_only, std::int64_t budget, const fails_fn &fails);
