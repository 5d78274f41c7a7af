// The shell on Windows, which has no SIGPIPE: a writer whose reader has
// gone is told so by the failed write alone.
#include "help.h"
#include "shell.h"
#include "shell_platform.h"

#include <cerrno>
#include <cstdlib>

#include <windows.h>

bool asks_for_help(std::string_view word)
{
    return word == "--help" || word == "/?";
}

// No signal asks it: a failed write says it.
bool stdout_reader_gone()
{
    return false;
}

// A pipe whose reader has closed it refuses a write as "being closed"
// (ERROR_NO_DATA), which not every C runtime maps to EPIPE: the system's
// own code of the failed write is asked too.
bool reader_gone(int err)
{
    return err == EPIPE || _doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE;
}

void end_as_broken_pipe(int status)
{
    std::_Exit(status);
}
