// One path's run over positions j ... j + len - 1, for comparing paths.
#pragma once

#include "values.h"
#include "values_loop.h"

#include <cstdint>
#include <string>
#include <vector>

struct path_run {
    std::string text;
    tally t;
    std::uint32_t state;
};

// From the given state, the tallies starting from t, which carry over from
// buffer to buffer.
inline path_run by(put_fn put, std::uint32_t state, std::int64_t j, std::int64_t len, tally t = {})
{
    std::vector<char> buf(static_cast<std::size_t>(values_room(len)));
    rng r{state};
    char *end = put(buf.data(), buf.data() + buf.size(), j, j + len, r, t);
    return {std::string(buf.data(), end), t, r.state};
}
