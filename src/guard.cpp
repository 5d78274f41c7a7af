#include "guard.h"

#include <cerrno>
#include <csignal>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char *in_name = nullptr;
const char *out_name = nullptr;
// Set while a case is unfinished; read by the handler.
volatile std::sig_atomic_t begun = 0;

// Removes name if it is a plain file; each platform has its own.
void remove_plain(const char *name);

// The unfinished case's plain files go; anything else under its names stays.
void remove_case()
{
    if (begun) {
        remove_plain(in_name);
        remove_plain(out_name);
    }
    begun = 0;
}

#ifdef _WIN32

// The handler runs on a thread of its own while the main thread may be
// writing or reading.  The main thread holds the lock across every step that
// begins or finishes a case; the handler takes it and never lets it go.
SRWLOCK lock = SRWLOCK_INIT;

// Only a plain file goes: not a directory, and not a link or junction, whose
// removal could reach past the name.
void remove_plain(const char *name)
{
    DWORD a = GetFileAttributesA(name);
    if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
        DeleteFileA(name);
}

BOOL WINAPI stop(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    AcquireSRWLockExclusive(&lock);
    // The case files are opened shareable for deletion, so they can be
    // removed while the main thread still holds them open; the system
    // removes them for good as the process ends and the handles close.
    remove_case();
    // Not ExitProcess: that would run the C library's exit work, which may
    // wait on a stream lock the main thread holds, mid-read, forever.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

// The C library's reason for a system error, as fopen would give it.
int reason(DWORD e)
{
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return EINVAL;
    default:
        return EIO;
    }
}

} // namespace

void guard_case(const char *in, const char *out)
{
    in_name = in;
    out_name = out;
    // A Ctrl+C that the process was started to ignore never reaches a
    // handler; the system checks that before calling any.
    SetConsoleCtrlHandler(stop, TRUE);
}

std::FILE *create(const char *name)
{
    AcquireSRWLockExclusive(&lock);
    HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::FILE *f = nullptr;
    int err = 0;
    if (h == INVALID_HANDLE_VALUE) {
        err = reason(GetLastError());
    } else {
        if (name == in_name)
            begun = 1;
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        if (fd == -1) {
            err = errno;
            CloseHandle(h);
        } else if (!(f = _fdopen(fd, "wb"))) {
            err = errno;
            _close(fd);
        }
    }
    ReleaseSRWLockExclusive(&lock);
    errno = err;
    return f;
}

int close_file(std::FILE *f, const char *name)
{
    AcquireSRWLockExclusive(&lock);
    int rc = std::fclose(f);
    int err = errno;
    if (rc == 0 && name == out_name)
        begun = 0;
    ReleaseSRWLockExclusive(&lock);
    errno = err;
    return rc;
}

void drop_case()
{
    AcquireSRWLockExclusive(&lock);
    remove_case();
    ReleaseSRWLockExclusive(&lock);
}

#else

// The signals that end a run early.
const int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Only a plain file goes, never a directory, link or device that stood under
// the name.  lstat and unlink are safe in a signal handler.
void remove_plain(const char *name)
{
    struct stat st {};
    if (lstat(name, &st) == 0 && S_ISREG(st.st_mode))
        unlink(name);
}

// Removes the unfinished case, then lets the signal end the program as it
// would have without us, so the shell sees the usual status.
extern "C" void stop(int sig)
{
    int saved = errno;
    remove_case();
    std::signal(sig, SIG_DFL);
    // Blocked until the handler returns, and then fatal.
    std::raise(sig);
    errno = saved;
}

} // namespace

void guard_case(const char *in, const char *out)
{
    in_name = in;
    out_name = out;
    struct sigaction sa {};
    sa.sa_handler = stop;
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
std::FILE *create(const char *name)
{
    bool first = name == in_name;
    if (first)
        begun = 1;
    std::FILE *f = std::fopen(name, "wb");
    if (!f && first) {
        int err = errno;
        begun = 0; // never begun: an earlier run's files stay as they were
        errno = err;
    }
    return f;
}

// The case ends before its answer file is closed: every byte has been
// written by then (the stream is unbuffered, and emptied before this), so
// the case is whole on disk, and a signal during the close leaves it.  A
// failed close takes the case back, for the caller to remove.
int close_file(std::FILE *f, const char *name)
{
    bool last = name == out_name;
    if (last)
        begun = 0;
    int rc = std::fclose(f);
    if (rc != 0 && last) {
        int err = errno;
        begun = 1;
        errno = err;
    }
    return rc;
}

void drop_case()
{
    remove_case();
}

#endif
