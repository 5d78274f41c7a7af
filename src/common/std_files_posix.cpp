#include "std_files.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

void open_std_files()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free descriptor is fd itself: every lower one is open.
        // Where even the null device cannot be opened there is nothing
        // better to do than to go on.
        const int got = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (got >= 0 && got != fd)
            close(got);
    }
}

void buffer_stdout()
{
    // The buffer outlives every write: stdout is flushed after main.
    static char block[1 << 16];
    if (isatty(1) == 0)
        std::setvbuf(stdout, block, _IOFBF, sizeof block);
}
