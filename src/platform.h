// What each platform's file (guard_posix.cpp, guard_win32.cpp) gives the
// rest of the program beside the guard.
#pragma once

// Has standard input read as bytes, as every platform reads a file or pipe,
// so that a 0x1A byte is a character and not the end.  A Windows console
// keeps its text mode, where Ctrl+Z and Enter end the input; elsewhere this
// does nothing.
void stdin_as_bytes();
