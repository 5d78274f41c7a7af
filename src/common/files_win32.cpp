// The files on Windows, where rename does not replace a file that exists.
#include "files.h"

#include "errno_win32.h"
#include "files_win32.h"

#include <cerrno>

#include <windows.h>

namespace {

// The handle, kept as an integer by the header that every platform shares.
HANDLE handle_of(in_file f)
{
    return reinterpret_cast<HANDLE>(f.h); // NOLINT(performance-no-int-to-ptr)
}

// What a handle opened for no access says stands under name: such a
// handle reads nothing and waits for nothing, so a pipe or a device is
// looked at, never opened for reading.
file_kind kind_by_handle(const char *name, int &err)
{
    HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
            return file_kind::none;
        err = errno_of(e);
        return file_kind::other;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool plain = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(h);
    return plain ? file_kind::plain : file_kind::other;
}

// A held folder: its handle, and its name, which the files in it are
// reached by.
struct held {
    HANDLE h;
    std::string dir;
};

held *held_of(folder_handle at)
{
    return reinterpret_cast<held *>(at); // NOLINT(performance-no-int-to-ptr)
}

} // namespace

// Without FILE_SHARE_DELETE the folder cannot be renamed or removed while
// it is held (nor can a folder above it, which holds an open handle below
// it): its name goes on naming the folder the run read.  List access, for
// a handle without any access has no share mode checked against it.
folder_handle hold_folder(const char *dir, bool &readable, int &err)
{
    err = 0;
    HANDLE h = CreateFileA(dir, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    readable = h != INVALID_HANDLE_VALUE;
    if (!readable) {
        err = errno_of(GetLastError());
        return no_folder;
    }
    return reinterpret_cast<folder_handle>(new held{h, dir});
}

void let_go(folder_handle d)
{
    if (d == no_folder)
        return;
    CloseHandle(held_of(d)->h);
    delete held_of(d);
}

HANDLE handle_of(folder_handle at)
{
    return at == no_folder ? INVALID_HANDLE_VALUE : held_of(at)->h;
}

std::string name_in(folder_handle at, const char *name)
{
    return at == no_folder ? std::string(name) : in_folder(held_of(at)->dir, name);
}

bool is_folder(const char *name)
{
    const DWORD a = GetFileAttributesA(name);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::size_t own_part(const std::string &name)
{
    const std::size_t k = name.find_last_of("/\\");
    if (k != std::string::npos)
        return k + 1;
    // "C:x" is x in the drive's current folder.
    return name.size() >= 2 && name[1] == ':' ? 2 : 0;
}

std::string folder_part(const std::string &name)
{
    const std::size_t own = own_part(name);
    if (own == 0)
        return ".";
    if (own == 2 && name[1] == ':')
        return name.substr(0, 2);
    const std::size_t end = name.find_last_not_of("/\\", own - 1);
    // \x and C:\x are in the root, which keeps its separator.
    if (end == std::string::npos || (end == 1 && name[1] == ':'))
        return name.substr(0, own);
    return name.substr(0, end + 1);
}

file_kind file_kind_of(const char *name, int &err, folder_handle at)
{
    const std::string whole = name_in(at, name);
    const char *path = whole.c_str();
    err = 0;
    const DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
            return file_kind::none;
        // Wine refuses the attributes of a FIFO or a socket (error 87).
        return kind_by_handle(path, err);
    }
    if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return file_kind::other;
    // A link shows its own attributes, and a device may look like a file:
    // what they lead to is asked of a handle.
    if ((a & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
        return kind_by_handle(path, err);
    return file_kind::plain;
}

file_kind open_in(const char *name, in_file &f, int &err, folder_handle at)
{
    err = 0;
    HANDLE h =
        CreateFileA(name_in(at, name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        err = errno_of(e);
        return err == ENOENT ? file_kind::none : file_kind::other;
    }
    // A device or a pipe under the name.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return file_kind::other;
    }
    f.h = reinterpret_cast<std::intptr_t>(h);
    LARGE_INTEGER s;
    f.size = GetFileSizeEx(h, &s) ? s.QuadPart : -1;
    return file_kind::plain;
}

file_kind open_listed(const char *name, in_file &f, int &err, folder_handle at)
{
    // Every name is looked at here (list_folder): none comes unlooked.
    return open_in(name, f, err, at);
}

bool plain_file(in_file &f)
{
    const HANDLE h = handle_of(f);
    LARGE_INTEGER s;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &s))
        return false;
    f.size = s.QuadPart;
    return true;
}

std::int64_t read_in(in_file f, char *buf, std::size_t n, std::int64_t off, int &err)
{
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(off);
    o.OffsetHigh = static_cast<DWORD>(off >> 32);
    DWORD got = 0;
    if (ReadFile(handle_of(f), buf, static_cast<DWORD>(n), &got, &o))
        return got;
    const DWORD e = GetLastError();
    if (e == ERROR_HANDLE_EOF)
        return 0;
    err = errno_of(e);
    return -1;
}

void close_in(in_file f)
{
    CloseHandle(handle_of(f));
}

std::error_code list_folder(folder_handle at, const std::function<void(std::string_view, bool)> &each)
{
    WIN32_FIND_DATAA e{};
    HANDLE d = FindFirstFileExA(name_in(at, "*").c_str(), FindExInfoBasic, &e, FindExSearchNameMatch, nullptr, 0);
    if (d == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        // An empty folder's listing has nothing to find, "." and ".." aside
        // where the folder is a drive's root.
        if (why == ERROR_FILE_NOT_FOUND)
            return {};
        return {errno_of(why), std::generic_category()};
    }
    DWORD why = 0;
    // A FIFO under Wine lists with a plain file's attributes, and a link or a
    // device may be anything: every name is looked at before it is opened.
    do
        each(e.cFileName, false);
    while (FindNextFileA(d, &e) || (why = GetLastError()) != ERROR_NO_MORE_FILES);
    FindClose(d);
    return why == ERROR_NO_MORE_FILES ? std::error_code() : std::error_code(errno_of(why), std::generic_category());
}

std::string in_folder(const std::string &dir, const std::string &name)
{
    // "C:" is the drive's current folder, which "C:.10.in" names a file
    // of; "C:\.10.in" would be one of its root.
    const bool drive = dir.size() == 2 && dir[1] == ':';
    if (dir.empty() || drive || dir.back() == '/' || dir.back() == '\\')
        return dir + name;
    const auto k = dir.find_last_of("/\\");
    return dir + (k == std::string::npos ? '\\' : dir[k]) + name;
}

int replace_file(const char *from, const char *to, folder_handle at)
{
    return MoveFileExA(name_in(at, from).c_str(), name_in(at, to).c_str(), MOVEFILE_REPLACE_EXISTING)
               ? 0
               : errno_of(GetLastError());
}

unsigned long process_id()
{
    return GetCurrentProcessId();
}
