// The inner loop of a case: each value drawn, tallied and written, at a cost
// close to that of the bytes themselves.
#pragma once

#include "answer.h"
#include "fmt.h"
#include "gen.h"
#include "rng.h"

#include <cstdint>

// The most bytes one value takes: nine digits and a space.
constexpr std::int64_t value_room = 10;

// Writes the values of positions j ... stop - 1 at p, each followed by a
// space, tallying them in t, and returns the end of the text; p must have
// room for (stop - j) * value_room bytes.  The stream and the tallies
// are copied into locals meanwhile: the text written through p could alias
// them, and the compiler would keep them in memory.
inline char *put_values(char *p, std::int64_t j, std::int64_t stop, rng &r, tally &t)
{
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
