// The inner loop of a case: each value drawn, tallied and written, at a cost
// close to that of the bytes themselves.  This is the portable path, the
// reference for the vector paths beside it (lanes.h) and their fallback.
#pragma once

#include "answer.h"
#include "fmt.h"
#include "gen.h"
#include "rng.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

// The most bytes one value takes: nine digits and a space.
constexpr std::int64_t longest_value = 10;

// The bytes past the end of its text that a put_values may overwrite: a
// vector path stores each value as a whole 16-byte slot.
constexpr std::int64_t spill = 16;

// The room put_values needs for n values.
constexpr std::int64_t values_room(std::int64_t n)
{
    return n * longest_value + spill;
}

// How many values fit in bytes of room, at least one if it holds values_room(1).
constexpr std::int64_t values_fit(std::size_t bytes)
{
    return (static_cast<std::int64_t>(bytes) - spill) / longest_value;
}

// The next three draws, in order, for one position.  Each of the three
// states is reached from the current one directly (the recurrence composed
// with itself), so the multiplications run side by side rather than each
// waiting for the one before: the same draws, in a third of the time.
struct three {
    std::int64_t d[3];
    int k = 0;
    std::int64_t operator()() { return d[k++]; }
};

inline three draw3(rng &r)
{
    constexpr leap by1 = leap_of(1);
    constexpr leap by2 = leap_of(2);
    constexpr leap by3 = leap_of(3);
    std::uint32_t s = r.state;
    r.state = apply(by3, s);
    return {{draw_of(apply(by1, s)), draw_of(apply(by2, s)), draw_of(r.state)}};
}

// Writes the values of positions j ... stop - 1 at p, each followed by a
// space, tallying them in t, and returns the end of the text; p ... end must
// hold values_room(stop - j) bytes.  The stream and the tallies are copied
// into locals meanwhile: the text written through p could alias them, and
// the compiler would keep them in memory.
inline char *put_values(char *p, const char *end, std::int64_t j, std::int64_t stop, rng &r, tally &t)
{
    assert(j <= stop && values_room(stop - j) <= end - p);
    (void)end;
    rng s = r;
    tally u = t;
    auto one = [&](std::int64_t i) {
        std::int64_t x = next_value(i, draw3(s));
        add(u, i, x);
        p = put_dec(p, static_cast<std::uint32_t>(x));
        *p++ = ' ';
    };
    // Two positions a turn, an even one and the odd one after it: the parity
    // of each is then known to the compiler, and the parity tests fold away.
    if (j < stop && j % 2 != 0)
        one(j++);
    for (; j + 1 < stop; j += 2) {
        std::int64_t even = j & ~std::int64_t{1}; // j itself, as the compiler can see
        one(even);
        one(even + 1);
    }
    if (j < stop)
        one(j);
    r = s;
    t = u;
    return p;
}
