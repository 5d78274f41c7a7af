// The guard on POSIX: the handler runs between two steps of the program, so
// the steps are ordered for it.
#include "guard.h"

#include "guard_platform.h"

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// A case can pass 2 GiB.  With a 32-bit off_t the C library opens the files
// without large-file support and a write there fails, "File too large"; the
// build asks for a 64-bit one (_FILE_OFFSET_BITS=64), and a build without it
// stops here.
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits: build with _FILE_OFFSET_BITS=64");

namespace {

// The signals whose default action ends the run, and that a user or the
// system sends to end it: Ctrl+C and Ctrl+\, kill, a closed terminal,
// timers, a soft CPU limit, a program's own.  SIGPIPE and SIGXFSZ are
// ignored instead, so the write fails and says why.
const int stop_signals[] = {
    SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
#if defined(SIGPOLL)
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
};

// Removes the unfinished case, then lets the signal end the program as it
// would have without us, so the shell sees the usual status.
extern "C" void on_signal(int sig)
{
    int saved = errno;
    remove_case();
    std::signal(sig, SIG_DFL);
    // Blocked until the handler returns, and then fatal.
    std::raise(sig);
    errno = saved;
}

} // namespace

// lstat and unlink are safe in a signal handler.  A name lstat cannot reach
// holds no plain file to remove.
int remove_plain(const char *name)
{
    struct stat st {};
    if (lstat(name, &st) != 0 || !S_ISREG(st.st_mode) || unlink(name) == 0)
        return 0;
    return errno == ENOENT ? 0 : errno;
}

void install_handlers()
{
    // A write past the file-size limit or into a pipe nobody reads fails
    // with EFBIG or EPIPE instead, and the case is removed and reported.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    // One handler at a time, whichever signals come.
    sigemptyset(&sa.sa_mask);
    for (int sig : stop_signals)
        sigaddset(&sa.sa_mask, sig);
    for (int sig : stop_signals) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler != SIG_IGN)
            sigaction(sig, &sa, nullptr);
    }
}

// The case begins before its input file is opened, so that a signal at any
// moment of the opening finds the file and removes it; one that comes before
// the file is emptied removes an earlier run's files of the case, which the
// run was about to replace.  Nothing is blocked: steps cost no system calls
// beyond the file's own, and a wait in the opening (a FIFO under the name)
// can still be interrupted.
std::FILE *create(const char *name, case_step s)
{
    const bool first = s == case_step::begins_case;
    if (first)
        unfinished = 1;
    std::FILE *f = std::fopen(name, "wb");
    if (!f && first) {
        int err = errno;
        unfinished = 0; // never begun: an earlier run's files stay as they were
        errno = err;
    }
    return f;
}

// The case ends before its answer file is closed: every byte has been
// written by then (the stream is unbuffered, and emptied before this), so
// the case is whole on disk, and a signal during the close leaves it.  A
// failed close takes the case back, for the caller to remove.
int close_file(std::FILE *f, case_step s)
{
    const bool last = s == case_step::finishes_case;
    if (last)
        unfinished = 0;
    int rc = std::fclose(f);
    if (rc != 0 && last) {
        int err = errno;
        unfinished = 1;
        errno = err;
    }
    return rc;
}

left_over drop_case()
{
    return remove_case();
}

// A read that a signal cut short is tried again by the reader, and a signal
// that ends the run ends it in its handler: nothing to wait for.
void input_ended() {}
