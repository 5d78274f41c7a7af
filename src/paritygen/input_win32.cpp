#include "input.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// Text mode would end a file at its first 0x1A byte and drop its CRs, so a
// file or pipe is read as bytes, as everywhere else.  A console keeps its
// text mode, where Ctrl+Z and Enter end the input.  GetConsoleMode tells a
// console; _isatty would take NUL for one too.
input stdin_input()
{
    const int fd = _fileno(stdin);
    DWORD mode = 0;
    if (fd >= 0) {
        // The C runtime gives the handle as an intptr_t.
        auto *h = reinterpret_cast<HANDLE>(_get_osfhandle(fd)); // NOLINT(performance-no-int-to-ptr)
        if (h != INVALID_HANDLE_VALUE && !GetConsoleMode(h, &mode))
            _setmode(fd, _O_BINARY);
    }
    input in;
    in.f = stdin;
    return in;
}
