// The folder lock on Windows: a mutex named after the folder's identity,
// which the system lets go when the process ends, however it ends.  A
// path would not do: one folder reached by two paths that the system does
// not unify (a share by its UNC path and by a drive letter) would be two.
#include "lock_win32.h"
#include "lock.h"

#include "errno_win32.h"
#include "files_win32.h"

#include <cstdio>

#include <windows.h>

namespace {

// The identity of the folder h is open on.
bool identity_of(HANDLE h, std::string &id, int &err)
{
    // The 128-bit file ID where the system has it (ReFS needs all of it),
    // else the volume serial and the 64-bit file index.
    char text[64];
    FILE_ID_INFO full{};
    BY_HANDLE_FILE_INFORMATION info{};
    bool told = true;
    if (GetFileInformationByHandleEx(h, FileIdInfo, &full, sizeof full)) {
        std::snprintf(text, sizeof text, "%016llx-", static_cast<unsigned long long>(full.VolumeSerialNumber));
        id = text;
        for (unsigned char b : full.FileId.Identifier) {
            std::snprintf(text, sizeof text, "%02x", b);
            id += text;
        }
    } else if (GetFileInformationByHandle(h, &info)) {
        std::snprintf(text, sizeof text, "%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                      static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
        id = text;
    } else {
        err = errno_of(GetLastError());
        told = false;
    }
    return told;
}

// Local\ keeps the lock within the session, as a folder's runs are; the
// identity holds no backslash, which CreateMutexW would refuse there.
std::wstring mutex_name(const std::string &id)
{
    return L"Local\\paritygen-folder-" + std::wstring(id.begin(), id.end());
}

lock_state lock_named(const std::wstring &name, int &err)
{
    HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!m) {
        err = errno_of(GetLastError());
        return lock_state::unlocked;
    }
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
        err = errno_of(GetLastError());
        CloseHandle(m);
        return lock_state::unlocked;
    }
}

bool busy_named(const std::wstring &name)
{
    // The mutex lives while a run holds it open, which is its whole run.
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!m)
        return false;
    CloseHandle(m);
    return true;
}

} // namespace

bool folder_identity(const char *dir, std::string &id, int &err)
{
    HANDLE h = CreateFileA(dir, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = errno_of(GetLastError());
        return false;
    }
    const bool told = identity_of(h, id, err);
    CloseHandle(h);
    return told;
}

bool folder_identity(folder_handle at, std::string &id, int &err)
{
    if (at == no_folder)
        return folder_identity(".", id, err);
    return identity_of(handle_of(at), id, err);
}

bool folder_mutex_name(const char *dir, std::wstring &name, int &err)
{
    std::string id;
    if (!folder_identity(dir, id, err))
        return false;
    name = mutex_name(id);
    return true;
}

lock_state lock_folder(const char *dir, int &err)
{
    err = 0;
    std::wstring name;
    if (!folder_mutex_name(dir, name, err))
        return lock_state::unlocked;
    return lock_named(name, err);
}

lock_state lock_folder(folder_handle at, int &err)
{
    err = 0;
    std::string id;
    if (!folder_identity(at, id, err))
        return lock_state::unlocked;
    return lock_named(mutex_name(id), err);
}

bool folder_busy(const char *dir)
{
    int err = 0;
    std::wstring name;
    return folder_mutex_name(dir, name, err) && busy_named(name);
}

bool folder_busy(folder_handle at)
{
    int err = 0;
    std::string id;
    return folder_identity(at, id, err) && busy_named(mutex_name(id));
}
