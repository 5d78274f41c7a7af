// A checked folder's cases copied out as a judge takes them: under the
// format's names, with the answers the values give, and the files the
// format describes the problem by.  The package is built under a temporary
// name beside its place and renamed into it whole at the end, so that an
// export that fails or is interrupted leaves nothing at its place.
#pragma once

#include "folder.h"
#include "lengths.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class line_ends { as_format, as_is, lf };

struct export_options {
    std::string format;            // kattis, domjudge, polygon, cms, hackerrank, plain
    std::string dest;              // where the package goes
    std::string name;              // the problem's; "" for DEST's last component
    std::string uuid;              // "" for the one the name and cases give
    double time_limit = 0;         // seconds; 0 where none is given
    std::int64_t memory_limit = 0; // MiB; 0 where none is given
    line_ends ends = line_ends::as_format;
};

bool known_format(std::string_view format);

// Why the package cannot go to o.dest, or nothing: a place where anything
// stands but an empty folder (a zip format: anything at all), a zip
// format's place whose name does not end in ".zip", a Kattis package's
// folder named with more than lower-case letters and digits.
std::string refused_place(const export_options &o);

// Writes the package of the cases of folder dir, held and listed by the
// check, which found all of them ok.  Returns 0, or 2 once its reason is said on standard error; a stop
// signal meanwhile ends the program as it would, after the unfinished
// package is removed.
int export_cases(const folder &dir, const export_options &o);
