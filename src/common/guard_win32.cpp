// The guard on Windows: the handler runs on a thread of its own while the
// main thread may be writing or reading.  The main thread holds a lock across
// every step that begins or finishes a case; the handler takes it and never
// lets it go.
#include "guard.h"

#include "errno_win32.h"
#include "files_win32.h"
#include "guard_platform.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Needs no setup, so no call can find it uninitialised.
SRWLOCK step_lock = SRWLOCK_INIT;

// Set by the handler before anything else, for input_ended.
volatile LONG stopping = 0;

BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    InterlockedExchange(&stopping, 1);
    AcquireSRWLockExclusive(&step_lock);
    // The case files are opened shareable for deletion, so they can be
    // removed while the main thread still holds them open; the system
    // removes them for good as the process ends and the handles close.
    remove_case();
    // Not ExitProcess: that would run the C library's exit work, which may
    // wait on a stream lock the main thread holds, mid-read, forever.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

} // namespace

// Not a directory, and not a link or junction either.
int remove_plain(const char *name, folder_handle at)
{
    const std::string whole = name_in(at, name);
    const char *path = whole.c_str();
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES || (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return 0;
    if (DeleteFileA(path))
        return 0;
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? 0 : errno_of(e);
}

// The state creating is never set here: the handler waits for the step
// lock, and a case begins within it.  Kept for the shared part.
int remove_empty(const char *name)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &d) || d.nFileSizeHigh != 0 || d.nFileSizeLow != 0)
        return 0;
    return remove_plain(name);
}

// A Ctrl+C that the process was started to ignore never reaches a handler;
// the system checks that before calling any.
void install_handlers()
{
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

namespace {

// A handle as a binary stream, or closed, with the reason kept.
std::FILE *stream_of(HANDLE h, int &err)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd == -1) {
        err = errno;
        CloseHandle(h);
        return nullptr;
    }
    std::FILE *f = _fdopen(fd, "wb");
    if (!f) {
        err = errno;
        _close(fd);
    }
    return f;
}

HANDLE open_for_writing(const char *name, DWORD how)
{
    return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, how,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

begun refused(const char *step, int err, bool on_answer = false)
{
    return {no_file, step, on_answer, err};
}

begun begun_with(HANDLE h)
{
    return {reinterpret_cast<case_file>(h), nullptr, false, 0};
}

// Over something under the input's name, as guard.h orders the steps.
begun begin_over(const char *in, const char *out, bool stale)
{
    HANDLE h = open_for_writing(in, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
        return refused("create", errno_of(GetLastError()));
    unfinished = own_case;
    if (const int err = stale ? remove_plain(out) : 0) {
        unfinished = no_case; // never begun: the earlier pair stays as it was
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        return refused("remove", err, true);
    }
    if (h == INVALID_HANDLE_VALUE) {
        h = open_for_writing(in, CREATE_ALWAYS);
        if (h == INVALID_HANDLE_VALUE) {
            unfinished = no_case; // no file of ours under the name
            return refused("create", errno_of(GetLastError()));
        }
    } else if (!SetEndOfFile(h)) { // at its start, just opened
        const int err = errno_of(GetLastError());
        CloseHandle(h);
        return refused("empty", err);
    }
    return begun_with(h);
}

// Each step in one piece with its file operation: the handler waits for the
// lock, so it finds the case before the step or after it.  CREATE_NEW makes
// the common new file in one call; anything under the name makes it fail.
begun begin_case_locked(const char *in, const char *out, bool stale)
{
    if (!hold_names(in, out))
        return refused("create", errno);
    if (!stale) {
        HANDLE h = open_for_writing(in, CREATE_NEW);
        if (h != INVALID_HANDLE_VALUE) {
            unfinished = own_case;
            return begun_with(h);
        }
    }
    return begin_over(in, out, stale);
}

} // namespace

begun begin_case(const char *in, const char *out, bool stale)
{
    AcquireSRWLockExclusive(&step_lock);
    const begun b = begin_case_locked(in, out, stale);
    ReleaseSRWLockExclusive(&step_lock);
    return b;
}

case_file create(const char *name)
{
    HANDLE h = open_for_writing(name, CREATE_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return no_file;
    }
    return reinterpret_cast<case_file>(h);
}

bool write_all(case_file h, const char *p, std::size_t n)
{
    while (n != 0) {
        // WriteFile takes at most 4 GiB less one byte a call.
        const DWORD ask = n < 0x40000000 ? static_cast<DWORD>(n) : 0x40000000;
        DWORD wrote = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(h), p, ask, &wrote, nullptr)) { // NOLINT(performance-no-int-to-ptr)
            errno = errno_of(GetLastError());
            return false;
        }
        if (wrote == 0) {
            errno = ENOSPC;
            return false;
        }
        p += wrote;
        n -= wrote;
    }
    return true;
}

// CREATE_NEW fails where anything stands under the name, a link or a
// junction included, and never follows one.
std::FILE *create_new(const char *name, folder_handle at)
{
    AcquireSRWLockExclusive(&step_lock);
    HANDLE h = open_for_writing(name_in(at, name).c_str(), CREATE_NEW);
    std::FILE *f = nullptr;
    int err = 0;
    if (h == INVALID_HANDLE_VALUE) {
        err = errno_of(GetLastError());
    } else if (!hold_names(name, name)) {
        err = errno;
        CloseHandle(h);
        DeleteFileA(name_in(at, name).c_str());
    } else {
        case_folder(at);
        unfinished = own_case;
        f = stream_of(h, err);
    }
    ReleaseSRWLockExclusive(&step_lock);
    errno = err;
    return f;
}

// The case is finished once its answer file is closed, in one piece with
// the closing.
int close_file(std::FILE *f, case_step s)
{
    AcquireSRWLockExclusive(&step_lock);
    int rc = std::fclose(f);
    int err = errno;
    if (rc == 0 && s == case_step::finishes_case)
        unfinished = no_case;
    ReleaseSRWLockExclusive(&step_lock);
    errno = err;
    return rc;
}

int close_file(case_file h, case_step s)
{
    AcquireSRWLockExclusive(&step_lock);
    const bool closed = CloseHandle(reinterpret_cast<HANDLE>(h)); // NOLINT(performance-no-int-to-ptr)
    const int err = closed ? 0 : errno_of(GetLastError());
    if (closed && s == case_step::finishes_case)
        unfinished = no_case;
    ReleaseSRWLockExclusive(&step_lock);
    errno = err;
    return closed ? 0 : -1;
}

left_over drop_case()
{
    AcquireSRWLockExclusive(&step_lock);
    const left_over l = remove_case();
    ReleaseSRWLockExclusive(&step_lock);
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
