// The shell every program of ours runs in, so that each starts, answers
// --help and --version, says a wrong command line and ends the same way:
// the standard descriptors made safe before anything else is opened, out
// of memory said as a failure of its own, standard output flushed and
// checked once at the end, and a reader that has left it ending the
// program quietly, as SIGPIPE ends a pipeline's writer.  A program's main
// is one call of run_program.
#pragma once

#include <string>
#include <string_view>

// What the shell knows of a program.
struct program {
    const char *name;    // the first word of every message
    const char *version; // the line --version prints
    const char *usage;   // the text --help prints
    int trouble;         // the status of a failure: 2, or paritygen's 1
    // Whether it reads options: then -h is --help too.  A program that
    // takes none answers only --help (and on Windows /?) and --version.
    bool options = true;
    // Standard output in large blocks where it is no terminal, for a
    // program that says a line a case (buffer_stdout).
    bool buffered = false;
};

// Runs work(argc, argv) as program p, after the standard descriptors are
// opened, and gives the status for main to return: work's, or p.trouble
// where memory ran out or standard output could not take what was said.
// A standard output whose reader has gone ends the program there, as
// SIGPIPE does on POSIX (status 141 to a shell), with no word, after the
// unfinished case goes as on any ending signal.
int run_program(const program &p, int argc, char **argv, int (*work)(int argc, char **argv));

// What a word of the command line asks of the shell.
enum class shell_ask { nothing, help, version };
shell_ask shell_word(std::string_view word);

// Prints the usage or the version line; the status 0 to end with.  The
// shell's end reports a standard output that could not take it.
int answer(shell_ask a);

// A command line that is wrong: why, on standard error, then "Try 'PROG
// --help'."; the trouble status to end with.
int wrong_usage(const std::string &why);

// Standard output flushed now, for a program that keeps each line as it
// says it.  A failure is said once, at the end, with this one's reason.
void flush_line();

// Whether standard output is a pipe or socket whose reader has gone.  Safe
// in a signal handler: a judge told SIGPIPE asks it whether the signal is
// for standard output or for a pipe of its own.
bool stdout_reader_gone();
