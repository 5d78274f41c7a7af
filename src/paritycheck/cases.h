// The cases paritycheck judges: one named input file, or every case of a
// folder, each said in its line on standard output and counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum class judged { ok, unfinished, wrong, malformed, alone, unread };

// How many cases got each verdict, by judged.
using tally_of_verdicts = std::array<std::int64_t, 6>;

// Every case of folder dir, in case-number order; named says its names are
// shown behind the folder's.  write puts the right answer in place where it
// is missing or wrong.  False, said, when the folder cannot be read.
bool check_folder(const std::string &dir, bool named, bool write, tally_of_verdicts &c);

// The input file name, with its answer file beside it.  False, said, when
// it cannot be read.
bool check_file(const std::string &name, bool write, tally_of_verdicts &c);
