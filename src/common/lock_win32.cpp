// The folder lock on Windows: a mutex named after the folder's final path,
// which the system lets go when the process ends, however it ends.
#include "lock.h"

#include <cstdint>
#include <cwchar>
#include <string>

#include <windows.h>

namespace {

// The folder's path as the system resolves it, links and case included, so
// that every way of naming one folder gives one name.
bool final_path(const char *dir, std::wstring &path)
{
    HANDLE h = CreateFileA(dir, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    wchar_t buf[32768];
    const DWORD n = GetFinalPathNameByHandleW(h, buf, sizeof buf / sizeof buf[0], FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= sizeof buf / sizeof buf[0])
        return false;
    path.assign(buf, n);
    return true;
}

// The mutex's name: a backslash after the namespace's would make
// CreateMutexW fail, and a name past MAX_PATH is refused, so a long path
// goes as its 64-bit FNV-1a hash.
std::wstring mutex_name(std::wstring path)
{
    for (auto &c : path)
        if (c == L'\\')
            c = L'/';
    std::wstring name = L"Local\\paritygen-" + path;
    if (name.size() < MAX_PATH)
        return name;
    std::uint64_t h = 14695981039346656037ull;
    for (wchar_t c : path) {
        h ^= static_cast<std::uint16_t>(c);
        h *= 1099511628211ull;
    }
    wchar_t hex[17];
    std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(h));
    return L"Local\\paritygen-hash-" + std::wstring(hex);
}

} // namespace

lock_state lock_folder(const char *dir)
{
    std::wstring path;
    if (!final_path(dir, path))
        return lock_state::unlocked;
    HANDLE m = CreateMutexW(nullptr, FALSE, mutex_name(path).c_str());
    if (!m)
        return lock_state::unlocked;
    // An abandoned mutex is one whose holder ended without letting go: it
    // is ours now.  The handle stays open until the process ends.
    switch (WaitForSingleObject(m, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        return lock_state::held;
    case WAIT_TIMEOUT:
        CloseHandle(m);
        return lock_state::busy;
    default:
        CloseHandle(m);
        return lock_state::unlocked;
    }
}
