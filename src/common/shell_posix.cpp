// The shell on POSIX: a reader that has left standard output, and the end
// SIGPIPE gives a writer then.
#include "end_signal_posix.h"
#include "help.h"
#include "shell.h"
#include "shell_platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

bool asks_for_help(std::string_view word)
{
    return word == "--help";
}

// A pipe's writing end whose every reader has gone polls as an error; a
// socket whose peer has gone as a hang-up.  fstat and poll are safe in a
// signal handler.
bool stdout_reader_gone()
{
    struct stat st {};
    if (fstat(1, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        return false;
    pollfd p{1, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

bool reader_gone(int err)
{
    return err == EPIPE || stdout_reader_gone();
}

// The program may have ignored SIGPIPE, or blocked it, so that its other
// writes fail instead: end_by_signal makes it fatal again first.
void end_as_broken_pipe(int status)
{
    end_by_signal(SIGPIPE, status);
}
