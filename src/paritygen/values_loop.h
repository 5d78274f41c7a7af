// A case's values, written a buffer at a time on the fastest path this
// processor runs: the portable one (values.h) or a vector kernel, a file
// each (values_avx2.cpp).  Every path writes the same bytes and tallies as the
// portable one; the fastest is chosen once, at start.
#pragma once

#include "answer.h"
#include "out.h"
#include "rng.h"

#include <cstdint>
#include <span>

// A put_values: the same contract and the same results.
using put_fn = char *(*)(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t);

struct path {
    const char *name;
    put_fn put;
};

// The paths this processor runs, the portable one first, the fastest last.
std::span<const path> paths();

// Writes the m values of a case into o on the fastest path, a buffer at a
// time, tallying them in t.  False after a failed write, the reason in o.
bool write_values(out &o, std::int64_t m, rng &r, tally &t);
