// The cases paritycheck judges: one named input file, or every case of a
// folder, each said in exactly one line on standard output, whatever
// becomes of it, and counted once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class judged { ok, unfinished, wrong, malformed, alone, unread };

// What the cases and folders gave: the cases by verdict, the cases whose
// answer --write could not put in place (counted by verdict too), and the
// folders that could not be read or held no case.
struct tally_of_verdicts {
    std::array<std::int64_t, 6> of{}; // by judged
    std::int64_t unwritten = 0;
    std::int64_t unread_folders = 0;
    std::int64_t empty_folders = 0;
};

// Who takes each case's line in place of standard output: its name as it
// is, the words after "NAME: ", and its verdict.  None (nullptr) prints
// the lines.
using case_taker = void (*)(std::string_view name, std::string_view words, judged j);
void take_cases(case_taker t);

// Every case of folder dir, in case-number order; named says its names are
// shown behind the folder's.  write puts the right answer in place where it
// is missing or wrong.  A folder that cannot be read, or holds no case, is
// said on standard error; so is, without write (whose own lock it would
// find), a run writing in it now, before its first line.
void check_folder(const std::string &dir, bool named, bool write, tally_of_verdicts &c);

// Whether a run writes in folder dir now: asked of the system only where
// the folder shows one (shows_one: an input file without an answer file
// beside it, the case a run writes from the moment it begins).  Reading
// Linux's table of locks waits until every processor has passed a quiet
// point, some tens of milliseconds (16 to 29 ms here, against 25 ms to read
// a case of 10^7 values), which a finished folder would pay for nothing.
bool run_now(const std::string &dir, bool shows_one);

// Whether the folder dir holds what a run leaves while it writes there: an
// input file with no answer file beside it, or a temporary answer file of
// a --write.  For the folders a check does not list itself, and for
// --write, before it takes its locks.
bool shows_a_run(const std::string &dir);

// Says on standard error that a run writes in folder dir now.
void say_run(const std::string &dir);

// The input file name, with its answer file beside it.
void check_file(const std::string &name, bool write, tally_of_verdicts &c);
