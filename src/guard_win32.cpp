// The guard on Windows: the handler runs on a thread of its own while the
// main thread may be writing or reading.  The main thread holds a lock across
// every step that begins or finishes a case; the handler takes it and never
// lets it go.
#include "guard.h"

#include "guard_platform.h"
#include "platform.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Needs no setup, so no call can find it uninitialised.
SRWLOCK lock = SRWLOCK_INIT;

// Set by the handler before anything else, for input_ended.
volatile LONG stopping = 0;

BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    InterlockedExchange(&stopping, 1);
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
int errno_of(DWORD e)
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

// Not a directory, and not a link or junction either.
int remove_plain(const char *name)
{
    DWORD a = GetFileAttributesA(name);
    if (a == INVALID_FILE_ATTRIBUTES || (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return 0;
    if (DeleteFileA(name))
        return 0;
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? 0 : errno_of(e);
}

// A Ctrl+C that the process was started to ignore never reaches a handler;
// the system checks that before calling any.
void install_handlers()
{
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

// The case begins once its input file is open, in one piece with the
// opening: the handler sees either no file and no case, or both.
std::FILE *create(const char *name, step s)
{
    AcquireSRWLockExclusive(&lock);
    HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::FILE *f = nullptr;
    int err = 0;
    if (h == INVALID_HANDLE_VALUE) {
        err = errno_of(GetLastError());
    } else {
        if (s == step::begins_case)
            unfinished = 1;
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

// The case is finished once its answer file is closed, in one piece with
// the closing.
int close_file(std::FILE *f, step s)
{
    AcquireSRWLockExclusive(&lock);
    int rc = std::fclose(f);
    int err = errno;
    if (rc == 0 && s == step::finishes_case)
        unfinished = 0;
    ReleaseSRWLockExclusive(&lock);
    errno = err;
    return rc;
}

left_over drop_case()
{
    AcquireSRWLockExclusive(&lock);
    const left_over l = remove_case();
    ReleaseSRWLockExclusive(&lock);
    return l;
}

// The handler's thread starts a moment after the read returns; 100 ms is
// many times what that takes.  Once it has begun, it ends the process.
void input_ended()
{
    DWORD mode;
    if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode))
        return;
    for (int k = 0; k < 10 && !stopping; ++k)
        Sleep(10);
    while (stopping)
        Sleep(INFINITE);
}

// Text mode would end a file at its first 0x1A byte and drop its CRs.
// GetConsoleMode tells a console; _isatty would take NUL for one too.
void stdin_as_bytes()
{
    int fd = _fileno(stdin);
    DWORD mode = 0;
    if (fd >= 0) {
        // The C runtime gives the handle as an intptr_t.
        auto *h = reinterpret_cast<HANDLE>(_get_osfhandle(fd)); // NOLINT(performance-no-int-to-ptr)
        if (h != INVALID_HANDLE_VALUE && !GetConsoleMode(h, &mode))
            _setmode(fd, _O_BINARY);
    }
}
