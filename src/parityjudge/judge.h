// What a run says of a case: its output read as an answer, held against the
// answer the values give, and the verdict line's words.
#pragma once

#include "run.h"

#include <cstdint>
#include <string>

// The verdicts, in the summary's order.
enum class judged { accepted, wrong, time, runtime, memory, output, not_run };
constexpr int verdicts = 7;

// What a solution printed: its white-space-separated words are exactly one
// integer, as the programs read a number, or not.
struct printed {
    enum class kind { nothing, number, other } is = kind::nothing;
    std::int64_t v = 0;
};

printed read_printed(const printed_kept &out);

// What a solution printed, for a line: "nothing", the number, or its
// words quoted.
std::string printed_words(const printed_kept &out);

// The verdict on case's run o, given the answer its values give, and the
// words after the case's name in its line.
judged judge(const outcome &o, const limits &l, std::int64_t answer, std::string &words);

// A time in seconds as the lines show it: "0.012 s".
std::string secs(double s);

// The summary of the counts by verdict, and the slowest case if one ran.
std::string summary(const std::int64_t (&of)[verdicts], const std::string &slowest, double slowest_cpu);
