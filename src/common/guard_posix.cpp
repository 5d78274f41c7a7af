// The guard on POSIX: the handler runs between two steps of the program, so
// the steps are ordered for it.
#include "guard.h"

#include "guard_platform.h"
#include "shell.h"
#include "stop_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// A case can pass 2 GiB.  With a 32-bit off_t the C library opens the files
// without large-file support and a write there fails, "File too large"; the
// build asks for a 64-bit one (_FILE_OFFSET_BITS=64), and a build without it
// stops here.
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits: build with _FILE_OFFSET_BITS=64");

namespace {

// Removes the unfinished case, then lets the signal end the program as it
// would have without us, so the shell sees the usual status.
extern "C" void on_signal(int sig)
{
    int saved = errno;
    // A SIGPIPE for a case's FIFO whose reader has gone ends nothing: the
    // write fails with EPIPE and is reported like a full disk.  Standard
    // output's ends the program as it ends any writer.
    if (sig == SIGPIPE && !stdout_reader_gone()) {
        errno = saved;
        return;
    }
    remove_case();
    std::signal(sig, SIG_DFL);
    // Blocked until the handler returns, and then fatal.
    std::raise(sig);
    errno = saved;
}

// Opens a descriptor as a binary stream, or closes it and keeps the reason.
std::FILE *stream_of(int fd)
{
    std::FILE *f = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!f && fd >= 0) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

begun refused(const char *step, int err, bool on_answer = false)
{
    return {no_file, step, on_answer, err};
}

// Opening it for writing asks whether the user may write it, before
// anything of the earlier pair is touched.
begun begin_over(const char *in, const char *out, bool stale)
{
    int fd = open(in, O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        return refused("create", errno);
    unfinished = own_case;
    if (const int err = stale ? remove_plain(out) : 0) {
        unfinished = no_case; // never begun: the earlier pair stays as it was
        if (fd >= 0)
            close(fd);
        return refused("remove", err, true);
    }
    if (fd < 0 && (fd = open(in, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0) {
        const int err = errno;
        unfinished = no_case; // no file of ours under the name
        return refused("create", err);
    }
    if (ftruncate(fd, 0) != 0) {
        const int err = errno;
        // What is no plain file (a FIFO, a terminal) has nothing to empty,
        // as O_TRUNC leaves it.
        struct stat st {};
        if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
            close(fd);
            return refused("empty", err);
        }
    }
    return {fd, nullptr, false, 0};
}

} // namespace

// fstatat and unlinkat are safe in a signal handler.  A name fstatat cannot
// reach holds no plain file to remove.
int remove_plain(const char *name, folder_handle at)
{
    const int fd = at == no_folder ? AT_FDCWD : static_cast<int>(at);
    struct stat st {};
    if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || unlinkat(fd, name, 0) == 0)
        return 0;
    return errno == ENOENT ? 0 : errno;
}

int remove_empty(const char *name)
{
    struct stat st {};
    if (lstat(name, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 || unlink(name) == 0)
        return 0;
    return errno == ENOENT ? 0 : errno;
}

void install_handlers()
{
    // A write past the file-size limit fails with EFBIG instead, and the
    // case is removed and reported; SIGPIPE is on_signal's to sort out.
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    // One handler at a time, whichever signals come.
    sigemptyset(&sa.sa_mask);
    for (int sig : stop_signals)
        sigaddset(&sa.sa_mask, sig);
    sigaddset(&sa.sa_mask, SIGPIPE);
    const auto catch_one = [&sa](int sig) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler != SIG_IGN)
            sigaction(sig, &sa, nullptr);
    };
    for (int sig : stop_signals)
        catch_one(sig);
    catch_one(SIGPIPE);
}

// Nothing is blocked here: the steps cost no system calls beyond the files'
// own, and a wait in an opening (a FIFO under the input's name) can still be
// interrupted.  A case with nothing under its input's name and no earlier
// answer, the common one, takes one exclusive create: a handler that comes
// as it returns, before the program can say it succeeded, finds the state
// creating and removes the input only if it is an empty plain file, the one
// just made (or, in the moment a create that failed takes, one an earlier
// run left as empty as that, and no case).  Anything under the name makes the create fail
// and leaves the case to begin as over an earlier pair: from just before the
// earlier answer goes, so that a signal during the removal removes the whole
// pair, and from just before an input file of its own is created.
begun begin_case(const char *in, const char *out, bool stale)
{
    // No case is unfinished here, so no handler reads the names.
    if (!hold_names(in, out))
        return refused("create", errno);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!stale) {
        unfinished = creating;
        const int fd = open(in, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        unfinished = fd >= 0 ? own_case : no_case;
        if (fd >= 0)
            return {fd, nullptr, false, 0};
    }
    return begin_over(in, out, stale);
}

case_file create(const char *name)
{
    return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool write_all(case_file h, const char *p, std::size_t n)
{
    const int fd = static_cast<int>(h);
    while (n != 0) {
        const ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// The stop signals are held back from just before the file is created until
// it is named the unfinished one: a signal meanwhile then finds the file the
// guard's, and a name refused is never the guard's.  No wait is possible in
// between: an exclusive create opens no FIFO.
std::FILE *create_new(const char *name, folder_handle at)
{
    sigset_t stop;
    sigset_t was;
    sigemptyset(&stop);
    for (int sig : stop_signals)
        sigaddset(&stop, sig);
    sigprocmask(SIG_BLOCK, &stop, &was);
    const int fd = hold_names(name, name) ? openat(at == no_folder ? AT_FDCWD : static_cast<int>(at), name,
                                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)
                                          : -1;
    const int err = errno;
    if (fd >= 0) {
        case_folder(at);
        unfinished = own_case;
    }
    sigprocmask(SIG_SETMASK, &was, nullptr);
    errno = err;
    return stream_of(fd);
}

// The case ends before its answer file is closed: every byte has been
// written by then (the stream is unbuffered, and emptied before this), so
// the case is whole on disk, and a signal during the close leaves it.  A
// failed close takes the case back, for the caller to remove.
namespace {

template <class Close>
int close_step(case_step s, Close &&how)
{
    const bool last = s == case_step::finishes_case;
    if (last)
        unfinished = no_case;
    const int rc = how();
    if (rc != 0 && last) {
        const int err = errno;
        unfinished = own_case;
        errno = err;
    }
    return rc;
}

} // namespace

int close_file(std::FILE *f, case_step s)
{
    return close_step(s, [f] { return std::fclose(f); });
}

// A close that a signal cuts short has closed the descriptor all the same
// (Linux): it is not tried again.
int close_file(case_file h, case_step s)
{
    return close_step(s, [h] { return close(static_cast<int>(h)); });
}

left_over drop_case()
{
    return remove_case();
}

// A read that a signal cut short is tried again by the reader, and a signal
// that ends the run ends it in its handler: nothing to wait for.
void input_ended() {}
