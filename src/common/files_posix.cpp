// The files on POSIX.
#include "files.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

folder_handle hold_folder(const char *dir, bool &readable, int &err)
{
    err = 0;
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    readable = fd >= 0;
    if (fd < 0) {
        err = errno;
#ifdef O_PATH
        // A folder the user may search but not read still has its files
        // reached through it: O_PATH asks for search alone.
        if (err == EACCES)
            fd = open(dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    }
    return fd < 0 ? no_folder : fd;
}

void let_go(folder_handle d)
{
    if (d != no_folder)
        close(static_cast<int>(d));
}

namespace {

int fd_of(folder_handle at)
{
    return at == no_folder ? AT_FDCWD : static_cast<int>(at);
}

} // namespace

file_kind file_kind_of(const char *name, int &err, folder_handle at)
{
    err = 0;
    struct stat st {};
    if (fstatat(fd_of(at), name, &st, 0) == 0)
        return S_ISREG(st.st_mode) ? file_kind::plain : file_kind::other;
    // A dangling link is no file either.
    if (errno == ENOENT)
        return file_kind::none;
    err = errno;
    return file_kind::other;
}

file_kind open_in(const char *name, in_file &f, int &err, folder_handle at)
{
    err = 0;
    // Not blocking: a FIFO swapped in since file_kind_of looked does not make us
    // wait for a writer; it is then found no plain file and let go.
    const int fd = openat(fd_of(at), name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? file_kind::none : file_kind::other;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return file_kind::other;
    }
    f.h = fd;
    f.size = st.st_size;
    return file_kind::plain;
}

std::int64_t read_in(in_file f, char *buf, std::size_t n, std::int64_t off, int &err)
{
    ssize_t got;
    do
        got = pread(static_cast<int>(f.h), buf, n, off);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        err = errno;
    return got;
}

void close_in(in_file f)
{
    close(static_cast<int>(f.h));
}

bool is_folder(const char *name)
{
    struct stat st {};
    return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

std::size_t own_part(const std::string &name)
{
    const std::size_t k = name.rfind('/');
    return k == std::string::npos ? 0 : k + 1;
}

std::string folder_part(const std::string &name)
{
    const std::size_t own = own_part(name);
    if (own == 0)
        return ".";
    // "/x" is in "/"; "a//x" in "a".
    const std::size_t end = name.find_last_not_of('/', own - 1);
    return end == std::string::npos ? "/" : name.substr(0, end + 1);
}

std::error_code list_folder(folder_handle at, const std::function<void(std::string_view, bool)> &each)
{
    // A descriptor of its own: closedir closes it, and the held one stays.
    const int fd = at == no_folder ? open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                   : fcntl(static_cast<int>(at), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return {errno, std::generic_category()};
    const std::unique_ptr<DIR, int (*)(DIR *)> d(fdopendir(fd), closedir);
    if (!d) {
        const int err = errno;
        close(fd);
        return {err, std::generic_category()};
    }
    // The copy shares the held one's place in the folder: from its start.
    rewinddir(d.get());
    for (;;) {
        errno = 0;
        const dirent *e = readdir(d.get());
        if (e == nullptr)
            return errno == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
        // DT_UNKNOWN, on file systems that do not say, is looked at too.
        each(e->d_name, e->d_type == DT_REG);
    }
}

std::string in_folder(const std::string &dir, const std::string &name)
{
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

int replace_file(const char *from, const char *to, folder_handle at)
{
    return renameat(fd_of(at), from, fd_of(at), to) == 0 ? 0 : errno;
}

unsigned long process_id()
{
    return static_cast<unsigned long>(getpid());
}
