#include "mistakes.h"

#include <algorithm>

namespace {

std::int64_t minus_one(std::int64_t /*n*/, std::int64_t /*x*/, std::int64_t /*y*/, std::int64_t /*cut*/)
{
    return -1;
}

std::int64_t zero(std::int64_t /*n*/, std::int64_t /*x*/, std::int64_t /*y*/, std::int64_t /*cut*/)
{
    return 0;
}

std::int64_t unchecked(std::int64_t /*n*/, std::int64_t x, std::int64_t /*y*/, std::int64_t /*cut*/)
{
    return x;
}

std::int64_t every(std::int64_t /*n*/, std::int64_t x, std::int64_t y, std::int64_t /*cut*/)
{
    return x + y;
}

std::int64_t larger(std::int64_t /*n*/, std::int64_t x, std::int64_t y, std::int64_t /*cut*/)
{
    return std::max(x, y);
}

// Taken from 1, every position's parity flips: the values it calls
// misplaced are the even ones at even positions, (n + 1) / 2 - x of them,
// and the odd ones at odd positions, n / 2 - y.
std::int64_t from_one(std::int64_t n, std::int64_t x, std::int64_t y, std::int64_t /*cut*/)
{
    const std::int64_t even = (n + 1) / 2 - x;
    const std::int64_t odd = n / 2 - y;
    return even == odd ? even : -1;
}

// Right up to cut values, -1 past them: written for the short arrays a
// setter tried by hand.
std::int64_t short_only(std::int64_t n, std::int64_t x, std::int64_t y, std::int64_t cut)
{
    return n > cut || x != y ? -1 : x;
}

const mistake table[] = {
    {"answers -1 always", minus_one},
    {"answers 0 always", zero},
    {"answers the odd values at even positions, unchecked", unchecked},
    {"answers every misplaced value", every},
    {"answers the larger count", larger},
    {"counts positions from 1", from_one},
    {"answers -1 to every array longer than ", short_only, true},
};

} // namespace

std::span<const mistake> mistakes()
{
    return table;
}
