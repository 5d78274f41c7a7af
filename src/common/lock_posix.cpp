// The folder lock on POSIX: flock on a descriptor of the folder, kept open
// until the process ends, and the mark beside it.  flock holds on the inode,
// so every name of the folder, a bind mount's included, finds one lock.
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

namespace {

// Where the mark is: the bytes "paritygn" read as a number.
constexpr off_t mark_at = 0x706172697479676e;

// The mark on fd, the folder's locked description.  Shared, so that a look
// that finds it never stands in anyone's way.  Where the system has no
// record locks on a folder, the flock still keeps two runs apart, and a
// look finds no run.
void mark(int fd)
{
#ifdef F_OFD_SETLK
    struct flock l {};
    l.l_type = F_RDLCK;
    l.l_whence = SEEK_SET;
    l.l_start = mark_at;
    l.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &l);
#else
    (void)fd;
#endif
}

lock_state lock_fd(int fd, int &err)
{
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        mark(fd);
        return lock_state::held; // fd stays open: closing it would let go
    }
    // Anything but "already locked" (NFS, which wants a file open for
    // writing, say) means no lock to be had here.
    const bool busy = errno == EWOULDBLOCK;
    err = busy ? 0 : errno;
    close(fd);
    return busy ? lock_state::busy : lock_state::unlocked;
}

std::string identity(const struct stat &st)
{
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

#ifdef __linux__
// Whether Linux's table of locks holds the mark on the folder st is.
bool marked(const struct stat &st)
{
    std::FILE *f = std::fopen("/proc/locks", "re");
    if (!f)
        return false;
    // "1: OFDLCK ADVISORY  READ -1 08:01:1234 8097879402240108398 8097879402240108398";
    // a waiter's line has "->" after its number, and no mark is waited for.
    bool found = false;
    char line[512];
    while (!found && std::fgets(line, sizeof line, f)) {
        char kind[16];
        char type[16];
        unsigned maj = 0;
        unsigned min = 0;
        unsigned long long ino = 0;
        long long start = 0;
        found =
            std::sscanf(line, "%*d: %15s %*s %15s %*s %x:%x:%llu %lld", kind, type, &maj, &min, &ino, &start) == 6 &&
            std::strcmp(kind, "OFDLCK") == 0 && std::strcmp(type, "READ") == 0 && start == mark_at &&
            maj == major(st.st_dev) && min == minor(st.st_dev) && ino == st.st_ino;
    }
    std::fclose(f);
    return found;
}
#else
bool marked(const struct stat &)
{
    return false;
}
#endif

} // namespace

lock_state lock_folder(const char *dir, int &err)
{
    err = 0;
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return lock_state::unlocked;
    }
    return lock_fd(fd, err);
}

lock_state lock_folder(folder_handle at, int &err)
{
    err = 0;
    // A copy shares the held descriptor's open description, which the locks
    // are on, and outlives it.
    const int fd = at == no_folder ? open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                   : fcntl(static_cast<int>(at), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        err = errno;
        return lock_state::unlocked;
    }
    return lock_fd(fd, err);
}

bool folder_identity(const char *dir, std::string &id, int &err)
{
    struct stat st {};
    if (stat(dir, &st) != 0) {
        err = errno;
        return false;
    }
    id = identity(st);
    return true;
}

bool folder_identity(folder_handle at, std::string &id, int &err)
{
    struct stat st {};
    if ((at == no_folder ? stat(".", &st) : fstat(static_cast<int>(at), &st)) != 0) {
        err = errno;
        return false;
    }
    id = identity(st);
    return true;
}

bool folder_busy(const char *dir)
{
    struct stat st {};
    return stat(dir, &st) == 0 && marked(st);
}

bool folder_busy(folder_handle at)
{
    struct stat st {};
    return (at == no_folder ? stat(".", &st) : fstat(static_cast<int>(at), &st)) == 0 && marked(st);
}
