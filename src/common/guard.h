// The unfinished case, and what becomes of it when the run is cut short.
//
// A case is unfinished from the moment it is the run's own until every byte
// of its answer file is written.  If the run fails or is interrupted
// meanwhile (by a signal that ends a program, listed in stop_signals.h; the
// console's Ctrl+C, Ctrl+Break and close), the plain files under the case's
// two names go, so neither name holds half a case; a directory, link or
// device under a name stays.
//
// A case whose names hold an earlier run's pair becomes the run's own only
// once its input file is open for writing, and then from the moment before
// the earlier answer file is removed: a case refused its input file, or
// interrupted before that, leaves the earlier pair exactly as it was, and one
// interrupted after it leaves neither file of the pair.  Only a SIGKILL
// between the removal and the end of the case can leave the earlier input
// without its answer (unfinished, to a checker), never beside an answer it
// was not written with.  A case whose input's name holds nothing, and whose
// answer's no earlier answer, becomes the run's own as its input file is
// created.
//
// An interruption at any moment removes a case that is not whole and never
// one that is: on POSIX the handler runs between two steps of the program,
// which are ordered for that (guard_posix.cpp); on Windows it runs on a
// thread of its own, and a lock makes each step that begins or finishes a
// case one with its file operation (guard_win32.cpp).
#pragma once

#include "files.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Installs the handlers, before anything is read, so that an interruption
// at any moment ends as one.  A signal ignored when the program started
// stays ignored, so nohup keeps working.  On POSIX, a file-size limit and a
// reader that left a case file's pipe no longer end the program: the write
// fails, and the failure is reported like a full disk.  A reader that left
// standard output ends it as SIGPIPE does, once the unfinished case is
// removed.
void guard_cases();

// Installs the handlers, for a program whose unfinished work is one file at
// a time, a temporary one to be renamed into place (create_new).
void guard_files();

// Removes name (in the held folder at, if one) if it is a plain file, never
// a directory, link, FIFO or device, whose removal could reach past the
// name.  Returns 0, or the system's reason why a plain file under the name
// could not be removed.
int remove_plain(const char *name, folder_handle at = no_folder);

// What closing a file does to the case: the closing of its answer file
// finishes it.
enum class case_step { none, finishes_case };

// A file a case is written into: a descriptor, on Windows a handle.
using case_file = std::intptr_t;
inline constexpr case_file no_file = -1;

// What begin_case did: the input file, open, or the step that failed
// ("create", "remove" or "empty"), whether on the answer's name (only a
// removal is), and the system's reason.
struct begun {
    case_file h = no_file;
    const char *failed_to = nullptr;
    bool on_answer = false;
    int err = 0;
};

// Begins the case whose files are named in and out, in binary mode, once
// the one before has ended: the guard keeps its own copy of the names.
// Where stale says no earlier answer file stands under out, the input file
// is created where nothing stands under its name, in one call; otherwise,
// and where something does stand there, the input file is opened for
// writing without emptying it (or created), then an earlier answer file
// under out is removed where stale says one may stand, then the input file
// is emptied.  A refused opening or removal leaves the case never begun and
// the earlier pair as it was; a failure to empty leaves it begun, for
// drop_case.
begun begin_case(const char *in, const char *out, bool stale);

// Creates or empties name for writing in binary mode, as fopen(name, "wb")
// does; no step of the case.  On failure, no_file, and errno holds the
// reason.
case_file create(const char *name);

// Writes the n bytes at p, all of them; false on failure, with errno the
// reason.
bool write_all(case_file h, const char *p, std::size_t n);

// Creates name (in the held folder at, if one, which stays held until the
// file is finished) for writing in binary mode, where nothing at all stands
// under it (a link is never followed), with the mode the umask leaves of
// 0666, and makes it the unfinished file: it is the guard's to remove only
// once it is ours, so a name refused is never removed.  On failure, errno
// holds the reason, EEXIST where something stands there.
std::FILE *create_new(const char *name, folder_handle at = no_folder);

// Closes f, as fclose does, or h, and takes the step with it.  A failed
// close finishes nothing: the case is left for drop_case.
int close_file(std::FILE *f, case_step s);
int close_file(case_file h, case_step s);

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
