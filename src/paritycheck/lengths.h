// The lengths a problem allows: --lengths MIN-MAX makes a case whose length
// is outside them malformed, as a package's input validator would find it.
// The generator itself writes any length, and a check without the option
// takes any.
#pragma once

#include "check.h"
#include "files.h"

#include <cstdint>
#include <string>
#include <string_view>

struct length_bounds {
    bool set = false;
    std::int64_t min = 0, max = 0;
};

// MIN-MAX, two decimal numbers (MIN may have a sign: -5-10), MIN <= MAX.
bool read_bounds(std::string_view text, length_bounds &b);

// "1-200000", as a message shows them.
std::string bounds_text(const length_bounds &b);

// The bounds every check from now on takes.
void keep_lengths(const length_bounds &b);

// Makes v, the well-formed verdict of the input file f, malformed where
// its length is outside the bounds kept: "the length 0 is outside
// 1-200000", at the length's place in the file.
void bound_length(in_file f, verdict &v);
