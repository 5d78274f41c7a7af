#include "errno_win32.h"
#include "export_platform.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

std::atomic<bool> noted{false};

// Runs on a thread of its own: the export sees the mark between two
// writes, removes what it made and ends.  A closed console, a logoff or a
// shutdown ends the process as soon as the handler returns, so there the
// handler waits for the export's own end.
BOOL WINAPI note(DWORD event)
{
    noted = true;
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

} // namespace

void note_stops()
{
    SetConsoleCtrlHandler(note, TRUE);
}

bool stop_asked()
{
    return noted;
}

void end_as_stopped()
{
    // What a console program that Ctrl+C ends returns.
    ExitProcess(0xC000013AU);
}

std::FILE *create_exclusive(const char *name)
{
    const int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE *f = _fdopen(fd, "wb");
    if (!f) {
        const int err = errno;
        _close(fd);
        errno = err;
    }
    return f;
}

place_kind kind_of_place(const char *name, int &err)
{
    err = 0;
    const DWORD a = GetFileAttributesA(name);
    if (a == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
            return place_kind::none;
        err = errno_of(e);
        return place_kind::unknown;
    }
    // A junction or a symbolic link is no folder of its own.
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return place_kind::other;
    return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? place_kind::folder : place_kind::other;
}

int make_folder(const char *name)
{
    return CreateDirectoryA(name, nullptr) ? 0 : errno_of(GetLastError());
}

int remove_name(const char *name, bool folder)
{
    return (folder ? RemoveDirectoryA(name) : DeleteFileA(name)) ? 0 : errno_of(GetLastError());
}

int place_new(const char *from, const char *to, bool folder)
{
    // MoveFileEx without MOVEFILE_REPLACE_EXISTING refuses a name that is
    // taken; an empty folder there goes first.
    if (folder)
        RemoveDirectoryA(to);
    return MoveFileExA(from, to, 0) ? 0 : errno_of(GetLastError());
}
