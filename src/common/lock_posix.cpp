// The folder lock on POSIX: flock on a descriptor of the folder, kept open
// until the process ends.  flock holds on the inode, so every name of the
// folder, a bind mount's included, finds one lock.
#include "lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

lock_state lock_folder(const char *dir, int &err)
{
    err = 0;
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return lock_state::unlocked;
    }
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return lock_state::held; // fd stays open: closing it would let go
    // Anything but "already locked" (NFS, which wants a file open for
    // writing, say) means no lock to be had here.
    const bool busy = errno == EWOULDBLOCK;
    err = busy ? 0 : errno;
    close(fd);
    return busy ? lock_state::busy : lock_state::unlocked;
}

bool folder_identity(const char *dir, std::string &id, int &err)
{
    struct stat st {};
    if (stat(dir, &st) != 0) {
        err = errno;
        return false;
    }
    id = std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
    return true;
}

#ifdef __linux__
bool folder_busy(const char *dir)
{
    struct stat st {};
    if (stat(dir, &st) != 0)
        return false;
    std::FILE *f = std::fopen("/proc/locks", "re");
    if (!f)
        return false;
    // A lock's line names what it locks as the device, major:minor in hex,
    // then the inode: "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF".
    bool busy = false;
    char line[512];
    while (!busy && std::fgets(line, sizeof line, f)) {
        char *rest = nullptr;
        for (char *w = strtok_r(line, " \t\n", &rest); w && !busy; w = strtok_r(nullptr, " \t\n", &rest)) {
            unsigned maj = 0;
            unsigned min = 0;
            unsigned long long ino = 0;
            int end = 0;
            busy = std::sscanf(w, "%x:%x:%llu%n", &maj, &min, &ino, &end) == 3 && w[end] == '\0' &&
                   maj == major(st.st_dev) && min == minor(st.st_dev) && ino == st.st_ino;
        }
    }
    std::fclose(f);
    return busy;
}
#else
bool folder_busy(const char *)
{
    return false;
}
#endif
