/*
 * Runs a table of file names through case_number with the suffix .in, checking whether each is
 * taken and which number it yields.
 */
#include "case_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// n counts only where is_case is true; the refused rows carry 0 as a filler.
struct named {
    const char *name;
    bool is_case;
    std::int64_t n;
};

// A case's number only as %d writes it: every other spelling of the same
// number is some other file.
TEST(CaseName, TakesTheNumberOnlyAsTheGeneratorWritesIt)
{
    const named table[] = {
        {".10.in", true, 10},
        {".0.in", true, 0},
        {".-3.in", true, -3},
        {".9223372036854775807.in", true, INT64_MAX},
        {".-9223372036854775808.in", true, INT64_MIN},
        {".-0.in", false, 0},
        {".00.in", false, 0},
        {".010.in", false, 0},
        {".-010.in", false, 0},
        {".+4.in", false, 0},
        {". 4.in", false, 0},
        {".9223372036854775808.in", false, 0},
        {".-.in", false, 0},
        {"..in", false, 0},
        {".in", false, 0},
        {"10.in", false, 0},
        {".10.in.bak", false, 0},
        {".10.out", false, 0},
        {".1x.in", false, 0},
    };
    for (const named &t : table) {
        // No accepted row holds -1, so a call that returns true without setting n fails the
        // comparison below.
        std::int64_t n = -1;
        EXPECT_EQ(case_number(t.name, ".in", n), t.is_case) << t.name;
        if (t.is_case) {
            EXPECT_EQ(n, t.n) << t.name;
        }
    }
}

} // namespace
