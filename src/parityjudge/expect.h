// The verdict a solution is expected to get, and what the summary then
// says: a suite of solutions, each with its verdict, checked in CI, so that
// a change to the cases that lets a wrong one through is seen.
#pragma once

#include "judge.h"
#include "time_limit.h"

#include <string>
#include <vector>

// The verdict an --expect value names ("wrong-answer"), -1 for none.
int expected_verdict(const std::string &name);

// The solution's result: accepted when every case is, else the verdict of
// the first case, in case-number order, that is not; at its index first.
judged result_of(const std::vector<judged> &got, std::size_t &first);

// The summary's last words for the result against want ("expected wrong
// answer: so it is (first at .13.in)"); met says whether it is.  files are
// the cases' input names.
std::string expected_words(judged want, const std::vector<judged> &got, const std::vector<std::string> &files,
                           bool &met);

// The words a verdict has in the lines: "time limit exceeded".
const char *verdict_name(judged v);

// Runs s on the cases alone under l (a time limit raised): finishes says
// whether none ran out of time.  False, with trouble, when the runs could
// not be made.
bool finishes_all(const solution &s, const limits &l, const std::vector<timed_case> &cases, bool &finishes,
                  std::string &trouble);
