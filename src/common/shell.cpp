// The shell's shared part: the start, the answers, the end.
#include "shell.h"

#include "guard.h"
#include "help.h"
#include "report.h"
#include "shell_platform.h"
#include "std_files.h"

#include <cerrno>
#include <cstdio>
#include <new>

namespace {

// The program running, set once before its work begins.
const program *self = nullptr;

// The reason the first flush_line that failed was given.
int first_failure = 0;

// Standard output flushed and checked once, at the end, whatever was said
// before: a failure of any earlier write left its mark on the stream.  The
// reason is the first failed flush's; where no flush failed but a write
// within the C library did, that reason is gone, and the line says none.
int close_stdout(int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return status;
    const int err = first_failure != 0 ? first_failure : errno;
    if (reader_gone(err)) {
        // As an ending signal does: the unfinished case goes first.
        drop_case();
        end_as_broken_pipe(self->trouble);
    }
    report(cannot("write", "standard output", err));
    return self->trouble;
}

} // namespace

int run_program(const program &p, int argc, char **argv, int (*work)(int argc, char **argv))
{
    // Before anything else is opened, so that nothing lands on one of them.
    open_std_files();
    report_as(p.name);
    self = &p;
    if (p.buffered)
        buffer_stdout();
    int status = 0;
    try {
        status = work(argc, argv);
    } catch (const std::bad_alloc &) {
        // What was being written goes, as on any failure; what was said
        // stays said.  The message is short enough to need no memory.
        drop_case();
        std::fflush(stdout);
        report("out of memory");
        return p.trouble;
    }
    return close_stdout(status);
}

shell_ask shell_word(std::string_view word)
{
    if (asks_for_help(word) || (self->options && word == "-h"))
        return shell_ask::help;
    return word == "--version" ? shell_ask::version : shell_ask::nothing;
}

int answer(shell_ask a)
{
    if (a == shell_ask::help)
        std::fputs(self->usage, stdout);
    else
        std::puts(self->version);
    return 0;
}

void flush_line()
{
    if (std::fflush(stdout) != 0 && first_failure == 0)
        first_failure = errno;
}

int wrong_usage(const std::string &why)
{
    report(why);
    std::fprintf(stderr, "Try '%s --help'.\n", self->name);
    return self->trouble;
}
