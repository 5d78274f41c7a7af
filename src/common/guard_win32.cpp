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
int remove_plain(const char *own, folder_handle at)
{
    const std::string whole = name_in(at, own);
    const char *name = whole.c_str();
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

// Each step in one piece with its file operation, as guard.h orders them.
begun begin_case_locked(bool stale)
{
    const char *in = case_name(false);
    const char *out = case_name(true);
    HANDLE h = open_for_writing(in, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
        return {nullptr, "create", in, errno_of(GetLastError())};
    unfinished = 1;
    if (const int err = stale ? remove_plain(out) : 0) {
        unfinished = 0; // never begun: the earlier pair stays as it was
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        return {nullptr, "remove", out, err};
    }
    if (h == INVALID_HANDLE_VALUE) {
        h = open_for_writing(in, CREATE_ALWAYS);
        if (h == INVALID_HANDLE_VALUE) {
            unfinished = 0; // no file of ours under the name
            return {nullptr, "create", in, errno_of(GetLastError())};
        }
    } else if (!SetEndOfFile(h)) { // at its start, just opened
        const int err = errno_of(GetLastError());
        CloseHandle(h);
        return {nullptr, "empty", in, err};
    }
    int err = 0;
    std::FILE *f = stream_of(h, err);
    if (!f)
        return {nullptr, "create", in, err};
    return {f, nullptr, in, 0};
}

} // namespace

begun begin_case(bool stale)
{
    AcquireSRWLockExclusive(&step_lock);
    const begun b = begin_case_locked(stale);
    ReleaseSRWLockExclusive(&step_lock);
    return b;
}

std::FILE *create(const char *name)
{
    HANDLE h = open_for_writing(name, CREATE_ALWAYS);
    int err = 0;
    std::FILE *f = h == INVALID_HANDLE_VALUE ? nullptr : stream_of(h, err);
    errno = h == INVALID_HANDLE_VALUE ? errno_of(GetLastError()) : err;
    return f;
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
    } else {
        name_case(name, name);
        case_folder(at);
        unfinished = 1;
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
        unfinished = 0;
    ReleaseSRWLockExclusive(&step_lock);
    errno = err;
    return rc;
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
