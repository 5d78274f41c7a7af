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
    for (; j < stop; ++j) {
        std::int64_t x = next_value(j, draw3(s));
        add(u, j, x);
        p = put_dec(p, static_cast<std::uint32_t>(x));
        *p++ = ' ';
    }
    r = s;
    t = u;
    return p;
}
