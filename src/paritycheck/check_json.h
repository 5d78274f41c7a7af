// paritycheck's --format json: the cases' lines taken as they come, then
// one JSON document on standard output in their place.
#pragma once

#include "cases.h"

#include <cstdint>
#include <string>

// From now on each case's line is kept for the document, not printed.
void take_lines_as_json();

// The document: the cases, the counts, the status, and what became of an
// export: where it went, or why nothing was (both "" where none was
// asked).  The shell's end says where standard output could not take it.
void print_json(const tally_of_verdicts &c, std::int64_t cases, int status, const std::string &exported,
                const std::string &not_exported);
