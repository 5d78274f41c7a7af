// The bound of a case's input file against the free space: never above what
// the file takes, exact at its edge, and free of overflow at the largest
// length.
#include "space.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

std::int64_t asked = 0;
std::int64_t free_bytes = 0;

std::int64_t fake_free()
{
    ++asked;
    return free_bytes;
}

struct row {
    std::int64_t m, line, free;
    const char *why; // "" where the case may go on
    bool asks;       // whether the free space is asked for
};

TEST(CannotFit, Table)
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const row rows[] = {
        // small cases, and what writes no values, never ask
        {0, 3, 0, "", false},
        {-5, 4, 0, "", false},
        {(1 << 19) - 4, 8, 0, "", false},
        // past 1 MiB the system is asked; the bound at its edge fits
        {1 << 20, 9, 2 * (1 << 20) + 9, "", true},
        {1 << 20, 9, 2 * (1 << 20) + 8,
         "the length 1048576 cannot fit: its values alone need at least 2097152 bytes and the disk has 2097160 free",
         true},
        // where the system cannot tell, the run goes on
        {1 << 30, 12, -1, "", true},
        {most, 21, 16777216,
         "the length 9223372036854775807 cannot fit: its values alone need at least 18446744073709551614 bytes "
         "and the disk has 16777216 free",
         true},
        {most, 21, most,
         "the length 9223372036854775807 cannot fit: its values alone need at least 18446744073709551614 bytes "
         "and the disk has 9223372036854775807 free",
         true},
    };
    for (const row &r : rows) {
        asked = 0;
        free_bytes = r.free;
        EXPECT_EQ(cannot_fit(r.m, r.line, fake_free), r.why) << r.m;
        EXPECT_EQ(asked, r.asks ? 1 : 0) << r.m;
    }
}

} // namespace
