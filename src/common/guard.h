// The unfinished case, and what becomes of it when the run is cut short.
//
// A case is unfinished from the moment its input file is about to be created
// or emptied until every byte of its answer file is written.  If the run
// fails or is interrupted meanwhile (by a signal that ends a program, listed
// in guard_posix.cpp; the console's Ctrl+C, Ctrl+Break and close), the plain
// files under the case's two names go, an answer file left by an earlier run
// included, so neither name holds half a case; a directory, link or device
// under a name stays.  An
// interruption at any moment removes a case that is not whole and never one
// that is: on POSIX the handler runs between two steps of the program, which
// are ordered for that (guard_posix.cpp); on Windows it runs on a thread of
// its own, and a lock makes each step that begins or finishes a case one with
// its file operation (guard_win32.cpp).
#pragma once

#include <cstdio>

// Installs the handlers, before anything is read, so that an interruption
// at any moment ends as one; in and out are the buffers that hold the
// current case's names, rewritten only between cases.  A signal ignored when
// the program started stays ignored, so nohup keeps working.  On POSIX, a
// file-size limit and a reader that left a pipe no longer end the program:
// the write fails, and the failure is reported like a full disk.
void guard_case(const char *in, const char *out);

// For a program whose unfinished work is one file, a temporary one to be
// renamed into place: names it as guard_case names a case's two, and
// installs the handlers the first time.  Between cases only.
void guard_file(const char *name);

// Removes name if it is a plain file, never a directory, link, FIFO or
// device, whose removal could reach past the name.  Returns 0, or the
// system's reason why a plain file under the name could not be removed.
int remove_plain(const char *name);

// What opening or closing a file does to the case: the opening of its input
// file begins it, the closing of its answer file finishes it.
enum class case_step { none, begins_case, finishes_case };

// Creates or empties name for writing in binary mode, as fopen(name, "wb")
// does, and takes the step with it.  On failure, errno holds the reason and
// the case stays as it was.
std::FILE *create(const char *name, case_step s);

// Closes f, as fclose does, and takes the step with it.  A failed close
// finishes nothing: the case is left for drop_case.
int close_file(std::FILE *f, case_step s);

// A file of the unfinished case that could not be removed, and why.
struct left_over {
    const char *name = nullptr; // none
    int err = 0;
};

// Removes the unfinished case, if there is one, and ends it.  Its files must
// be closed, or at least not written any more.
left_over drop_case();

// To be called when standard input has ended or failed, before that is acted
// on.  On a Windows console, Ctrl+C cuts a read short as if the input had
// ended, and its handler runs on a thread of its own a moment later: this
// waits that moment, so that the run ends as an interruption, not as input
// that ended.  Elsewhere it returns at once.
void input_ended();
