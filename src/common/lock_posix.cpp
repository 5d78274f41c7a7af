// The folder lock on POSIX: flock on a descriptor of the folder, kept open
// until the process ends.  flock holds on the inode, so every name of the
// folder, a bind mount's included, finds one lock.
#include "lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
