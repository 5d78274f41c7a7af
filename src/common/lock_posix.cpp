// The folder lock on POSIX: flock on a descriptor of the folder, kept open
// until the process ends.
#include "lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

lock_state lock_folder(const char *dir)
{
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lock_state::unlocked;
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return lock_state::held; // fd stays open: closing it would let go
    // Anything but "already locked" (NFS, which wants a file open for
    // writing, say) means no lock to be had here.
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? lock_state::busy : lock_state::unlocked;
}
