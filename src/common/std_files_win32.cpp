#include "std_files.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>

void open_std_files()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1)
            continue;
        // The lowest free descriptor is fd itself, as on POSIX.
        const int got = _open("NUL", (fd == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
        if (got >= 0 && got != fd)
            _close(got);
    }
}

void buffer_stdout()
{
    // The buffer outlives every write: stdout is flushed after main.
    static char block[1 << 16];
    if (_isatty(1) == 0)
        std::setvbuf(stdout, block, _IOFBF, sizeof block);
}
