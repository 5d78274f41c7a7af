// One solution run on one case's input, many at once, by each platform's
// own calls (run_linux.cpp, run_win32.cpp).  The run is kept in hand, not
// shut in: the solution runs as the user, with the user's rights, and
// every process it starts ends with its run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct limits {
    double cpu = 2;                                // seconds of CPU time, user and system
    std::int64_t memory = std::int64_t{256} << 20; // bytes of data
    std::int64_t output = std::int64_t{1} << 20;   // bytes of standard output
};

// A solution that sleeps or waits uses no CPU time: the wall clock stops it
// at twice its CPU limit, and never less than a second more.
inline double wall_bound(const limits &l)
{
    return l.cpu * 2 > l.cpu + 1 ? l.cpu * 2 : l.cpu + 1;
}

// Of a run's standard output, what judging it needs, taken as it comes:
// from its first byte that is not white space, up to 4 KiB (no integer is
// written longer); the 16 bytes that end at its last byte that is not
// white space; where those two are, and the bytes it wrote in all.
struct printed_kept {
    std::string head, end, spaces; // spaces: the last 16 bytes of white space after end
    std::int64_t first = -1, last = -1, bytes = 0;

    void take(const char *buf, std::size_t n); // in judge.cpp
    std::int64_t length() const { return first < 0 ? 0 : last - first + 1; }
};

// How a run ended.
struct outcome {
    enum class end { exited, signalled, cpu, wall, output } how = end::exited;
    int code = 0;            // the exit status, or the signal that ended it
    double cpu = 0;          // seconds of CPU time it and the children it waited for used
    double wall = 0;         // seconds from its start to its end
    std::int64_t peak = -1;  // its peak resident memory in bytes, -1 where the system does not tell
    bool unfit = false;      // it died in its start, its data over the limit
    bool refused = false;    // the limit refused a call of it for memory
    std::int64_t shared = 0; // the bytes of a shared mapping over the limit, which ended the process that asked
    printed_kept out;        // what judging its standard output needs
    std::string err;         // the last line of its standard error that is not empty
    std::string left;        // where its folder could not be removed: the folder and why
};

// The program to run: path, absolute, and its arguments, the first its name
// as typed.
struct solution {
    std::string path;
    std::vector<std::string> args;
};

// Finds name as a shell finds a command: a name with a separator from the
// current folder, any other along PATH.  Gives the absolute path, or the
// reason it cannot be run in err.
bool find_command(const std::string &name, std::string &path, int &err);

// The input file of case i, or null when it is not to be run.
using next_fn = std::function<const char *(std::size_t)>;
// Case i has been run.
using done_fn = std::function<void(std::size_t, const outcome &)>;

// Runs s on the cases 0 to count - 1 in turn, each with its input file as
// standard input, in an empty folder of its own that goes with it, at most
// jobs at once.  Calls done in the order the runs end.  False, with the
// message in trouble, when the solution cannot be started or a folder
// cannot be made; the runs under way are then stopped.  A folder that
// cannot be removed is said in the outcome.  A
// signal that ends the program stops the runs, removes their folders and
// then ends it as that signal would have.
// before_dying, when given, is called then, once the runs are gone.
bool run_all(const solution &s, const limits &l, int jobs, std::size_t count, const next_fn &next, const done_fn &done,
             std::string &trouble, const std::function<void()> &before_dying = {});

// Whether standard error is a terminal, where a progress line is shown.
bool is_terminal_stderr();

// The interpreter a script names on its "#!" line, where it does not
// exist; empty for any other file.
std::string missing_interpreter(const std::string &path);

// How the runs are held here, for --version: "in PID namespaces", or by
// what and why not.
std::string runs_held();

// Bytes that a run takes as its input file by name, held in memory: on
// Linux a memory file, named through /proc/self/fd; on Windows a temporary
// file the system keeps in its cache and removes once the last handle to it
// is closed.  No file on disk a run, where many runs each need an input.
class memory_input {
public:
    memory_input() = default;
    memory_input(const memory_input &) = delete;
    memory_input &operator=(const memory_input &) = delete;
    ~memory_input();

    // Holds bytes; false, with the system's reason in err.
    bool hold(const std::string &bytes, int &err);
    // The name a run opens it by.
    const char *path() const { return name.c_str(); }

private:
    std::intptr_t held = -1; // a descriptor; on Windows a HANDLE
    std::string name;
};

// A signal that ends the program, caught by the runs' handler after the
// last run_all returned and not yet acted on, or 0: what comes after the
// runs installs its own handlers, then raises it again.  On Windows the
// console's handler acts on its own, and this gives 0.
int caught_signal();

// Where the system can tell it, the name of a signal ("SIGSEGV").
std::string signal_name(int sig);
