#include "end_signal_posix.h"
#include "export_platform.h"
#include "stop_signals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t noted = 0;

void note(int sig)
{
    noted = sig;
}

} // namespace

void note_stops()
{
    for (int sig : stop_signals) {
        struct sigaction was {};
        sigaction(sig, nullptr, &was);
        if (was.sa_handler == SIG_IGN)
            continue;
        struct sigaction a {};
        a.sa_handler = note;
        sigemptyset(&a.sa_mask);
        sigaction(sig, &a, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

bool stop_asked()
{
    return noted != 0;
}

void end_as_stopped()
{
    const int sig = noted;
    end_by_signal(sig, 128 + sig);
}

std::FILE *create_exclusive(const char *name)
{
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE *f = fdopen(fd, "wb");
    if (!f) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

place_kind kind_of_place(const char *name, int &err)
{
    struct stat st {};
    err = lstat(name, &st) == 0 ? 0 : errno;
    if (err != 0)
        return err == ENOENT ? place_kind::none : place_kind::unknown;
    return S_ISDIR(st.st_mode) ? place_kind::folder : place_kind::other;
}

int make_folder(const char *name)
{
    return mkdir(name, 0777) == 0 ? 0 : errno;
}

int remove_name(const char *name, bool folder)
{
    return (folder ? rmdir(name) : unlink(name)) == 0 ? 0 : errno;
}

int place_new(const char *from, const char *to, bool folder)
{
    // rename takes the place of an empty folder, and of nothing else a
    // folder may replace; a file would replace any file, so it is linked,
    // which refuses a name that is taken.
    if (folder)
        return rename(from, to) == 0 ? 0 : errno;
    if (link(from, to) == 0)
        return unlink(from) == 0 ? 0 : errno;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV)
        return errno;
    // A file system without hard links: looked at, then renamed.
    if (access(to, F_OK) == 0 || errno != ENOENT)
        return EEXIST;
    return rename(from, to) == 0 ? 0 : errno;
}
