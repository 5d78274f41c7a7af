#include "input.h"

#include <cstdio>

// A file, pipe or terminal is read as bytes already.
input stdin_input()
{
    input in;
    in.f = stdin;
    return in;
}
