// What the guard's shared part (guard.cpp) and each platform's part
// (guard_posix.cpp, guard_win32.cpp) give each other.
#pragma once

#include "guard.h"

#include <csignal>

// Set while a case is unfinished; read by the handler.
extern volatile std::sig_atomic_t unfinished;

// The unfinished case's plain files go, if there is one; anything else
// under its names stays.  Returns the first that could not be removed.
// Safe in a signal handler.
left_over remove_case();

// The names remove_case removes; set where no handler can run meanwhile.
void name_case(const char *in, const char *out);

// The case's input file's name, or its answer file's.
const char *case_name(bool answer);

// The held folder the case's names are in (no_folder: the current one);
// set where no handler can run meanwhile.
void case_folder(folder_handle at);

// Each platform's: makes the handlers that call remove_case.
void install_handlers();
