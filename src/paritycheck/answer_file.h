// A case's answer file as --write puts a new one in its place.
#pragma once

#include "files.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Puts answer v in the place of the answer file out: written whole to a
// new file of its own in the same folder, out.RANDOM.tmp, then renamed over
// it, so that the answer file is always whole; an interruption removes the
// temporary file.  In the held folder at, if it is one, both are reached by
// out's part from own on, their own names there.  Returns why it could not
// be put there ("cannot ..."), or nothing.
std::string put_answer(const std::string &out, std::int64_t v, folder_handle at = no_folder, std::size_t own = 0);

// The same with the part of the temporary name between out and ".tmp" from
// pick, another each call; the tests foretell it through this.
std::string put_answer(const std::string &out, std::int64_t v, std::string (*pick)(), folder_handle at = no_folder,
                       std::size_t own = 0);

// 16 hex digits from the system's random source: nobody can foretell them,
// so nobody can have put anything under the name beforehand.
std::string unforeseen_part();
