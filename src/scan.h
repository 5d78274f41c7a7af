// An input file read to its verdict in one pass, a fixed amount of memory
// whatever its size.
#pragma once

#include "check.h"
#include "files.h"

// The verdict on the file f; false, with the reason in err, when it cannot
// be read.
bool read_input(in_file f, verdict &v, int &err);
