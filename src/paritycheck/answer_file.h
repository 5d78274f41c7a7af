// A case's answer file as paritycheck reads it, and as --write puts a new
// one in its place.
#pragma once

#include "check.h"
#include "files.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the answer file name into a, and what it holds as a message shows
// it into shown (its number, or its bytes quoted).  Returns why it cannot
// be read ("cannot ..."), or nothing.  A missing file is kind none.  In
// the folder at, if it is one, the file is opened by name's part from own
// on, its own name there.
std::string read_answer(const std::string &name, answer_text &a, std::string &shown, folder_handle at = no_folder,
                        std::size_t own = 0);

// Puts answer v in the place of the answer file out: written whole to a
// new file of its own in the same folder, out.RANDOM.tmp, then renamed over
// it, so that the answer file is always whole; an interruption removes the
// temporary file.  Returns why it could not be put there ("cannot ..."), or
// nothing.
std::string put_answer(const std::string &out, std::int64_t v);

// The same with the part of the temporary name between out and ".tmp" from
// pick, another each call; the tests foretell it through this.
std::string put_answer(const std::string &out, std::int64_t v, std::string (*pick)());

// 16 hex digits from the system's random source: nobody can foretell them,
// so nobody can have put anything under the name beforehand.
std::string unforeseen_part();
