// Stress testing: the solution run on many small random arrays instead of
// the folder's cases, judged as a case is, the first array it fails on
// shrunk to a smallest one it fails the same way, and, asked, kept as the
// folder's next case.  The generator's own arrays are mostly unsolvable, so
// a folder of them lets through a solution wrong only on solvable ones;
// these are solvable two times in four.
#pragma once

#include "options.h"

#include <cstdint>
#include <string>
#include <vector>

// The arrays' own generator, splitmix64: the same arrays from a seed on
// every platform, apart from the rand stream of the cases.
struct draws {
    std::uint64_t s;

    std::uint64_t next()
    {
        std::uint64_t z = s += 0x9e3779b97f4a7c15;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }

    // 0 ... n - 1, n > 0, each as likely: the draws below 2^64 mod n,
    // which would favour the low remainders, are drawn again.
    std::int64_t below(std::int64_t n)
    {
        const auto m = static_cast<std::uint64_t>(n);
        const std::uint64_t skip = (0 - m) % m;
        std::uint64_t x = next();
        while (x < skip)
            x = next();
        return static_cast<std::int64_t>(x % m);
    }
};

// An array of 0 to max_length values of 1 to max_value (2 at least): half
// of them solvable, with answers of 0 up to half the length; a quarter with
// more odd values at even positions than even ones at odd positions, a
// quarter with fewer.
std::vector<std::int64_t> draw_array(draws &r, std::int64_t max_length, std::int64_t max_value);

// The array as a case's input file holds it: the length, CR LF, each value
// with a space after it.
std::string input_text(const std::vector<std::int64_t> &values);

// The answer the values give.
std::int64_t answer_of(const std::vector<std::int64_t> &values);

// parityjudge --stress: the status, 0 when every array passed, 1 when one
// failed, 2 for trouble (said).
int stress(const options &o, const std::string &path);
