// What the guard's shared part (guard.cpp) and each platform's part
// (guard_posix.cpp, guard_win32.cpp) give each other.
#pragma once

#include "guard.h"

#include <csignal>

// What the handler finds of the case, in unfinished.
enum : int {
    no_case = 0,
    // The input file is being created exclusively and may be the run's: a
    // plain file still empty under the input's name is one the run made
    // (an exclusive create that failed made none), and nothing else is.
    creating = 1,
    // Both names' plain files are the run's.
    own_case = 2,
};

// Set while a case is unfinished; read by the handler.
extern volatile std::sig_atomic_t unfinished;

// The unfinished case's plain files go, if there is one; anything else
// under its names stays.  Returns the first that could not be removed.
// Safe in a signal handler.
left_over remove_case();

// Copies the names remove_case removes into the guard's own buffers; false
// (and errno ENAMETOOLONG) where one does not fit.  Called only where no
// handler can read them: while unfinished is no_case, or with the handler
// kept out.  Each platform orders the copy before the state that makes it
// read.
bool hold_names(const char *in, const char *out);

// Removes name if it is a plain file that holds no byte.  As remove_plain.
int remove_empty(const char *name);

// The held folder the case's names are in (no_folder: the current one);
// set where no handler can run meanwhile.
void case_folder(folder_handle at);

// Each platform's: makes the handlers that call remove_case.
void install_handlers();
