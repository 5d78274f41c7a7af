// A case's answer file as paritycheck reads it, and as --write puts a new
// one in its place.
#pragma once

#include "check.h"

#include <cstdint>
#include <string>

// Reads the answer file name into a, and what it holds as a message shows
// it into shown (its number, or its bytes quoted).  False, with the line on
// standard error, when it cannot be read.  A missing file is kind none.
bool read_answer(const std::string &name, answer_text &a, std::string &shown);

// Puts answer v in the place of the answer file out: written whole under a
// name of its own in the same folder, then renamed over it, so that the
// answer file is always whole; an interruption removes the temporary file.
// Returns why it could not be put there ("cannot ..."), or nothing.
std::string put_answer(const std::string &out, std::int64_t v);
