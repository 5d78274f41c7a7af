// What the shell's shared part (shell.cpp) asks of each platform's
// (shell_posix.cpp, shell_win32.cpp).
#pragma once

// Whether a write to standard output that failed with errno value err
// failed because its reader has gone.
bool reader_gone(int err);

// Ends the program as a writer whose reader has gone is ended: on POSIX by
// SIGPIPE at its default action, on Windows, which has no such signal, with
// the status given.  Nothing is said.
[[noreturn]] void end_as_broken_pipe(int status);
