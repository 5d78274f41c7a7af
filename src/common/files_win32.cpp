// The files on Windows, where rename does not replace a file that exists.
#include "files.h"

#include "errno_win32.h"

#include <cerrno>
#include <filesystem>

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

} // namespace

// Names are opened whole here.
folder_handle hold_folder(const char * /*dir*/)
{
    return no_folder;
}

void let_go(folder_handle /*d*/) {}

file_kind file_kind_of(const char *name, int &err, folder_handle /*at*/)
{
    err = 0;
    const DWORD a = GetFileAttributesA(name);
    if (a == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
            return file_kind::none;
        // Wine refuses the attributes of a FIFO or a socket (error 87).
        return kind_by_handle(name, err);
    }
    if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return file_kind::other;
    // A link shows its own attributes, and a device may look like a file:
    // what they lead to is asked of a handle.
    if ((a & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
        return kind_by_handle(name, err);
    return file_kind::plain;
}

file_kind open_in(const char *name, in_file &f, int &err, folder_handle /*at*/)
{
    err = 0;
    HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

std::error_code list_folder(const std::string &dir, const std::function<void(std::string_view, bool)> &each)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        const bool plain = !it->is_symlink(type_ec) && it->is_regular_file(type_ec);
        each(it->path().filename().string(), plain);
    }
    return ec;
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

int replace_file(const char *from, const char *to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : errno_of(GetLastError());
}

unsigned long process_id()
{
    return GetCurrentProcessId();
}
