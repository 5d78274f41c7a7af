// The cases paritycheck judges: one named input file, or every case of a
// folder, each said in exactly one line on standard output, whatever
// becomes of it, and counted once.
#pragma once

#include "folder.h"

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

// Every case of folder f, listed now, in case-number order.  write puts
// the right answer in place where it is missing or wrong.  A folder that
// cannot be read, or holds no case, is said on standard error; so is,
// without write (whose own lock it would find), a run writing in it now,
// before its first line.
void check_folder(folder &f, bool write, tally_of_verdicts &c);

// Says on standard error that a run writes in folder f now.
void say_run(const folder &f);

// The input file name of folder f, with its answer file beside it.
void check_file(const folder &f, const std::string &name, bool write, tally_of_verdicts &c);

// Where the tests ask for it, waits before the first case is read.
void pause_for_tests();
