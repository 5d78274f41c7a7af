// What the guard's shared part (guard.cpp) and each platform's part
// (guard_posix.cpp, guard_win32.cpp) give each other.
#pragma once

#include <csignal>

// Set while a case is unfinished; read by the handler.
extern volatile std::sig_atomic_t begun;

// The unfinished case's plain files go, if a case is begun; anything else
// under its names stays.  Safe in a signal handler.
void remove_case();

// Each platform's: removes name if it is a plain file, never a directory,
// link or device, whose removal could reach past the name.
void remove_plain(const char *name);

// Each platform's: makes the handlers that call remove_case.
void install_handlers();
