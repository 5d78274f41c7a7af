// A time limit measured on accepted solutions, by the usual rule: at least
// twice the slowest accepted case, rounded up to a step a setter would
// choose.
#pragma once

#include "run.h"

#include <cstdint>
#include <string>
#include <vector>

// A case to time: its input file, its name for the line, its answer.
struct timed_case {
    std::string path, name;
    std::int64_t answer = 0;
};

// The smallest of 0.1 s, 0.2 s, 0.25 s, 0.5 s, then whole seconds, that
// is at least twice slowest.
double limit_step(double slowest);

// Runs each program (one word, found as a command is) on every case alone
// under the limits l, then its three slowest cases twice more, a case
// taking the median of its three; gives the limit for the slowest case of
// them all and the line that says it.  False, with trouble, when a program
// cannot be run or is not accepted on every case.
bool measure_limit(const std::vector<std::string> &programs, const std::vector<timed_case> &cases, const limits &l,
                   double &limit, std::string &line, std::string &trouble);
