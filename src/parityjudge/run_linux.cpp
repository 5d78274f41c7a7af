// The runs on Linux.  Each run is started by a clone that shares the
// judge's memory until it execs (CLONE_VM | CLONE_VFORK, the way posix_spawn
// is made), so that no copy of the judge is ever made; what it execs is the
// judge's own program again, as a small helper that holds the run: in a PID
// namespace of its own, as its first process, it starts the solution,
// reaps whatever the solution leaves, and tells the judge how the solution
// ended.  When the helper ends, or the judge dies and takes the helper with
// it, the kernel ends every process of the namespace, so nothing a solution
// starts outlives its verdict.  The solution is not the namespace's first
// process itself: that one's own default-action signals are ignored, and
// orphans would become its zombies.  Where the system refuses namespaces the
// helper holds the run by a process group and takes in its orphans as a
// child subreaper, and the judge takes in those of a helper it killed.
//
// One thread, the judge's first, waits on every run at once and takes every
// signal.  The helpers are started on it, or with --jobs on starter
// threads, which live until the last run is reaped: the death signal
// follows the thread that made the child, so no thread that ends sooner
// may make one.
#include "run.h"

#include "report.h"
#include "stop_signals.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace {

// The name the helper is started under: the judge's program, run by that
// name, holds a run instead of judging (hold_run).
constexpr const char helper_name[] = "parityjudge-run";

// The helper's descriptors, besides the solution's standard ones: where it
// writes its report, and a pipe whose far end only the judge holds, which
// ends when the judge does.
constexpr int report_fd = 3;
constexpr int alive_fd = 4;

// What the helper tells the judge once the solution has ended.
struct helper_report {
    int err = 0;     // why the solution could not be run; 0 when it was
    int status = 0;  // its wait status
    int reached = 1; // 0 when it died in its exec, before it ran at all
    rusage ru{};     // its rusage, and that of the children it waited for
};

// How the runs are held, chosen once.
struct holding {
    bool namespaces = false;
    bool own_users = false; // a user namespace beside the PID one
    std::string why;        // why not in namespaces
};

// What the clone's child is given, all made before it starts: between the
// clone and the exec it shares the judge's memory, so it may call nothing
// that takes a lock or allocates.
struct start {
    int self;
    char *const *argv;
    int in, out, err, report, alive, dir, error;
    const char *uid_map, *gid_map; // with a user namespace of its own
    const sigset_t *reset;         // the signals not at their default action here
};

// A descriptor closed, if open.
void shut(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Writes text to the file path, as one write; false when it cannot.
bool put_file(const char *path, const char *text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto n = static_cast<ssize_t>(std::strlen(text));
    const bool done = write(fd, text, static_cast<std::size_t>(n)) == n;
    close(fd);
    return done;
}

int child(void *p)
{
    const start &s = *static_cast<const start *>(p);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(s.reset, sig) == 1)
            sigaction(sig, &dfl, nullptr);
    int err = 0;
    // In a user namespace of its own the child has no ids until it maps
    // its own: files it makes would have no owner.
    if (s.uid_map != nullptr &&
        (!put_file("/proc/self/setgroups", "deny") || !put_file("/proc/self/uid_map", s.uid_map) ||
         !put_file("/proc/self/gid_map", s.gid_map)))
        err = errno != 0 ? errno : EPERM;
    // The helper's own descriptors moved above those they are to replace.
    const int report = fcntl(s.report, F_DUPFD, 10);
    const int alive = fcntl(s.alive, F_DUPFD, 10);
    if (err == 0 &&
        (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || report < 0 || alive < 0 || dup2(s.in, 0) < 0 || dup2(s.out, 1) < 0 ||
         dup2(s.err, 2) < 0 || dup2(report, report_fd) < 0 || dup2(alive, alive_fd) < 0 || fchdir(s.dir) != 0))
        err = errno;
    if (err == 0) {
        // Every descriptor of the judge's is close-on-exec, but those it was
        // given by whoever started it need not be; a kernel without the call
        // leaves them.
        syscall(SYS_close_range, 5U, ~0U, CLOSE_RANGE_CLOEXEC);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        syscall(SYS_execveat, s.self, "", s.argv, environ, AT_EMPTY_PATH);
        err = errno;
    }
    // The error pipe tells the judge why; its end of it sees nothing at all
    // once the exec has closed this one.
    ssize_t w;
    do
        w = write(s.error, &err, sizeof err);
    while (w < 0 && errno == EINTR);
    _exit(127);
}

// A run under way.
struct job {
    std::size_t index = 0;
    pid_t pid = -1;  // the helper's
    pid_t held = -1; // the solution's, once found
    int pidfd = -1, held_fd = -1, out = -1, err = -1, dir = -1, report = -1;
    std::string dir_name;
    clockid_t clock{};
    bool has_clock = false;
    timespec began{};
    double check_at = 0; // seconds after began when its limits are next looked at
    bool stopped = false;
    double cpu = 0;   // the solution's CPU time when last looked at
    std::string line; // the line of standard error under way
    outcome o;
    // While a starter thread starts it: what the child is given, the read
    // end of its error pipe, and what the start gave.
    start s{};
    int error = -1, why = 0, flags = 0;
    bool pending = false, started = false;
};

// Signals that end the judge (stop_signals.h): each stops the runs and
// removes their folders first, from the loop, told through a pipe.
constexpr const auto &ending = stop_signals;

int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t caught = 0;

void on_signal(int sig)
{
    const int saved = errno;
    caught = sig;
    const char c = 0;
    if (write(signal_pipe[1], &c, 1) < 0) {
        // Full: a byte is already there to wake the loop.
    }
    errno = saved;
}

// The handlers, once; a signal ignored when the judge started stays
// ignored, as under nohup.  A reader that left standard output makes a
// write fail, said like any other.  reset gets every signal not at its
// default action, for the children.
bool catch_signals(sigset_t &reset, std::string &trouble)
{
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        trouble = cannot("make", "a pipe", errno);
        return false;
    }
    for (const int sig : ending) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigfillset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
    sigemptyset(&reset);
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction now {};
        if (sig != SIGKILL && sig != SIGSTOP && sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_DFL)
            sigaddset(&reset, sig);
    }
    return true;
}

double seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double since(const timespec &t)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - t.tv_sec) + static_cast<double>(now.tv_nsec - t.tv_nsec) / 1e9;
}

// The first entry of the folder open as fd other than "." and "..", in
// name; false when it has none, or with errno set when it cannot be read.
bool first_entry(int fd, std::string &name)
{
    errno = 0;
    const int list = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *d = list < 0 ? nullptr : fdopendir(list);
    if (d == nullptr) {
        if (list >= 0)
            close(list);
        return false;
    }
    // The copy shares the folder's offset, which the last listing left at
    // its end.
    rewinddir(d);
    bool found = false;
    while (const dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            name = e->d_name;
            found = true;
            break;
        }
    const int saved = errno;
    closedir(d);
    errno = saved;
    return found;
}

// Removes the folder path and all it holds, never following a link: a
// link is removed, not what it names.  One descriptor at a time, whatever
// the depth: the walk goes down into the first folder that is not empty
// and back up by "..", which nothing moves once every process of the run
// has ended.  A folder already gone counts as removed.  0, or the errno of
// the first failure.
int remove_folder(const std::string &path)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), flags);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    std::vector<std::string> down; // the names from path to fd
    std::string name;
    for (;;) {
        // The solution may have taken its own rights away.
        fchmod(fd, 0700);
        if (first_entry(fd, name)) {
            if (unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT)
                continue;
            if (errno != EISDIR)
                break;
            if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
                continue;
            if (errno != ENOTEMPTY && errno != EEXIST)
                break;
            int sub = openat(fd, name.c_str(), flags);
            if (sub < 0 && errno == EACCES && fchmodat(fd, name.c_str(), 0700, 0) == 0)
                sub = openat(fd, name.c_str(), flags);
            if (sub < 0)
                break;
            close(fd);
            fd = sub;
            down.push_back(name);
            continue;
        }
        if (errno != 0)
            break;
        if (down.empty()) {
            close(fd);
            return rmdir(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
        }
        const int up = openat(fd, "..", flags);
        if (up < 0)
            break;
        close(fd);
        fd = up;
        if (unlinkat(fd, down.back().c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            break;
        down.pop_back();
    }
    const int why = errno;
    close(fd);
    return why;
}

// The folder runs are made in: $TMPDIR, else /tmp.
std::string temp_root()
{
    const char *t = std::getenv("TMPDIR");
    std::string root = t != nullptr && *t != '\0' ? t : "/tmp";
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(root, ec);
    return ec ? root : p.string();
}

// Starts the child s describes, with the clone flags given besides; its
// error, if it could not exec the helper, comes through the error pipe,
// whose far end the exec closes.
pid_t spawn(start &s, int flags, int error, int &err, std::vector<unsigned char> &stack)
{
    // No handler of the judge's may run in the child while it shares the
    // judge's memory: every signal waits until the child has reset them.
    sigset_t all;
    sigset_t was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    // The stack grows down on every processor Linux runs this on.
    const pid_t pid = clone(child, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD | flags, &s);
    err = errno;
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    shut(s.error);
    if (pid < 0)
        return pid;
    ssize_t got;
    do
        got = read(error, &err, sizeof err);
    while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof err))
        err = 0;
    return pid;
}

// The threads that start the solutions.  A start waits until the child has
// exec'd, so that one thread alone would start the runs one at a time;
// each thread lives as long as the runs, as the death signal that takes a
// child down with the judge follows the thread that made the child.
class starters {
public:
    explicit starters(int n)
    {
        if (pipe2(done, O_CLOEXEC | O_NONBLOCK) != 0)
            done[0] = done[1] = -1;
        for (int k = 0; k < n; ++k)
            threads.emplace_back([this] { serve(); });
    }

    starters(const starters &) = delete;
    starters &operator=(const starters &) = delete;

    ~starters()
    {
        {
            const std::lock_guard<std::mutex> hold(m);
            quit = true;
        }
        wake.notify_all();
        for (auto &t : threads)
            t.join();
        shut(done[0]);
        shut(done[1]);
    }

    bool ready() const { return done[0] >= 0; }

    // Readable when a start has ended.
    int fd() const { return done[0]; }

    // Starts j on a starter thread, or at once on this one when there is
    // none: a run at a time gains nothing from another thread.
    void post(job *j)
    {
        if (threads.empty()) {
            start(j, own_stack);
            return;
        }
        {
            const std::lock_guard<std::mutex> hold(m);
            queue.push_back(j);
        }
        wake.notify_one();
    }

    // Whether j's start has ended; then its pid and why are set.
    bool ended(const job &j)
    {
        const std::lock_guard<std::mutex> hold(m);
        return j.started;
    }

private:
    std::mutex m;
    std::condition_variable wake;
    std::deque<job *> queue;
    std::vector<std::thread> threads;
    int done[2] = {-1, -1};
    bool quit = false;
    std::vector<unsigned char> own_stack = std::vector<unsigned char>(std::size_t{1} << 16);

    void start(job *j, std::vector<unsigned char> &stack)
    {
        int why = 0;
        const pid_t pid = spawn(j->s, j->flags, j->error, why, stack);
        {
            const std::lock_guard<std::mutex> hold(m);
            j->pid = pid;
            j->why = why;
            j->started = true;
        }
        const char c = 0;
        if (write(done[1], &c, 1) < 0) {
            // Full: the loop has a byte to wake it already.
        }
    }

    void serve()
    {
        // Signals are the loop's, on the judge's first thread.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, nullptr);
        std::vector<unsigned char> stack(std::size_t{1} << 16);
        for (;;) {
            job *j = nullptr;
            {
                std::unique_lock<std::mutex> hold(m);
                wake.wait(hold, [this] { return quit || !queue.empty(); });
                if (queue.empty())
                    return;
                j = queue.front();
                queue.pop_front();
            }
            start(j, stack);
        }
    }
};

// Whether a run can be held in namespaces here: a child is started in
// them, as a run's helper would be, and must map its ids.  Asked once.
const holding &how_held()
{
    static const holding h = [] {
        holding got;
        const char *asked = std::getenv("PARITYJUDGE_HOLD");
        if (asked != nullptr && std::strcmp(asked, "group") == 0) {
            got.why = "PARITYJUDGE_HOLD=group";
            return got;
        }
        // Root makes a PID namespace without a user namespace; anyone else
        // needs one beside it.
        got.own_users = geteuid() != 0;
        const int flags = CLONE_NEWPID | (got.own_users ? CLONE_NEWUSER : 0);
        static char uid_map[64];
        static char gid_map[64];
        std::snprintf(uid_map, sizeof uid_map, "%u %u 1\n", geteuid(), geteuid());
        std::snprintf(gid_map, sizeof gid_map, "%u %u 1\n", getegid(), getegid());
        struct probe {
            const char *uid_map, *gid_map;
        } pr{got.own_users ? uid_map : nullptr, gid_map};
        std::vector<unsigned char> stack(std::size_t{1} << 14);
        const pid_t pid = clone(
            [](void *p) -> int {
                const probe &q = *static_cast<const probe *>(p);
                if (q.uid_map != nullptr &&
                    (!put_file("/proc/self/setgroups", "deny") || !put_file("/proc/self/uid_map", q.uid_map) ||
                     !put_file("/proc/self/gid_map", q.gid_map)))
                    _exit(1);
                _exit(0);
            },
            stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD | flags, &pr);
        const int err = errno;
        int status = 0;
        if (pid < 0) {
            got.why = std::strerror(err);
        } else {
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            got.namespaces = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!got.namespaces)
                got.why = "its user namespace cannot map the user's ids";
        }
        return got;
    }();
    return h;
}

class runs {
public:
    runs(const solution &s, const limits &l, int at_once)
        : lim(l), start_threads(at_once > 1 ? std::min(at_once, 8) : 0)
    {
        const holding &h = how_held();
        flags = h.namespaces ? CLONE_NEWPID | (h.own_users ? CLONE_NEWUSER : 0) : 0;
        // The stack may grow to half the limit, and a solution may raise
        // that to the whole of it: glibc sizes every thread's stack from the
        // soft limit, so a soft limit at the limit itself would leave no
        // room for a thread.
        const auto stack = static_cast<rlim_t>(
            std::max<std::int64_t>(lim.memory / 2, std::min<std::int64_t>(lim.memory, std::int64_t{8} << 20)));
        words = {helper_name,
                 h.namespaces ? "ns" : "group",
                 std::to_string(static_cast<rlim_t>(std::ceil(lim.cpu))),
                 std::to_string(lim.memory),
                 std::to_string(stack),
                 std::to_string(lim.memory),
                 s.path};
        // Then its arguments, the first its name as typed.
        words.insert(words.end(), s.args.begin(), s.args.end());
        if (s.args.empty())
            words.push_back(s.path);
        for (const auto &w : words)
            argv.push_back(const_cast<char *>(w.c_str()));
        argv.push_back(nullptr);
        if (h.own_users) {
            std::snprintf(uid_map, sizeof uid_map, "%u %u 1\n", geteuid(), geteuid());
            std::snprintf(gid_map, sizeof gid_map, "%u %u 1\n", getegid(), getegid());
        }
        own_users = h.own_users;
        group = !h.namespaces;
        root = temp_root();
    }

    runs(const runs &) = delete;
    runs &operator=(const runs &) = delete;

    ~runs()
    {
        shut(self);
        shut(alive[0]);
        shut(alive[1]);
    }

    bool begin(std::string &trouble)
    {
        if (!start_threads.ready() || pipe2(alive, O_CLOEXEC) != 0) {
            trouble = cannot("make", "a pipe", errno);
            return false;
        }
        self = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (self < 0) {
            trouble = cannot("open", "/proc/self/exe", errno);
            return false;
        }
        if (group)
            prctl(PR_SET_CHILD_SUBREAPER, 1);
        return catch_signals(reset, trouble);
    }

    // Starts case index on the input file in.
    bool launch(std::size_t index, const char *in, std::string &trouble);
    // Waits until something happens, then ends every run that has ended.
    bool step(const done_fn &done, std::string &trouble);
    // Stops every run and removes its folder.
    void stop_all();
    std::size_t running() const { return jobs.size(); }

private:
    limits lim;
    std::string root;
    std::vector<std::string> words;
    std::vector<char *> argv;
    int flags = 0, self = -1;
    int alive[2] = {-1, -1};
    bool own_users = false, group = false;
    char uid_map[64] = {}, gid_map[64] = {};
    sigset_t reset{};
    // Held by pointer: a starter thread writes to a job while others are
    // added.
    std::vector<std::unique_ptr<job>> jobs;
    starters start_threads;

    bool finish(job &j, std::string &trouble);
    bool started(job &j, std::string &trouble);
    bool wait_any(std::vector<pollfd> &fds, std::vector<std::size_t> &first, std::string &trouble);
    void sweep();
};

// A fresh empty folder for job j under root, held open.
bool make_folder(job &j, const std::string &root, std::string &trouble)
{
    std::string name = root + "/parityjudge-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) {
        trouble = cannot("make a folder in", root, errno);
        return false;
    }
    j.dir_name = name;
    j.dir = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (j.dir < 0)
        trouble = cannot("open", name, errno);
    return j.dir >= 0;
}

bool runs::launch(std::size_t index, const char *in, std::string &trouble)
{
    auto owned = std::make_unique<job>();
    job &j = *owned;
    j.index = index;
    int input = -1;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int report[2] = {-1, -1};
    int error[2] = {-1, -1};
    if (make_folder(j, root, trouble) && (input = open(in, O_RDONLY | O_CLOEXEC)) < 0)
        trouble = cannot("read", in, errno);
    if (trouble.empty() && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0 ||
                            pipe2(error, O_CLOEXEC) != 0))
        trouble = cannot("make", "a pipe", errno);
    j.out = out[0];
    j.err = err[0];
    j.report = report[0];
    if (!trouble.empty()) {
        for (int *fd : {&input, &out[1], &err[1], &report[1], &error[0], &error[1]})
            shut(*fd);
        j.stopped = true;
        jobs.push_back(std::move(owned));
        stop_all();
        return false;
    }
    j.s = {self,      argv.data(), input, out[1],   err[1],
           report[1], alive[0],    j.dir, error[1], own_users ? uid_map : nullptr,
           gid_map,   &reset};
    j.error = error[0];
    j.flags = flags;
    j.pending = true;
    clock_gettime(CLOCK_MONOTONIC, &j.began);
    // No limit can be passed before this: CPU time grows no faster than
    // the clock.
    j.check_at = lim.cpu;
    jobs.push_back(std::move(owned));
    start_threads.post(&j);
    return true;
}

// Takes in a job whose start has ended: the child's ends of its pipes
// closed, and the run watched from now on.  False, said, when it could not
// be started.
bool runs::started(job &j, std::string &trouble)
{
    j.pending = false;
    for (int *fd : {&j.s.in, &j.s.out, &j.s.err, &j.s.report, &j.error})
        shut(*fd);
    if (j.pid < 0 || j.why != 0) {
        trouble = cannot(j.pid < 0 ? "start" : "run", j.pid < 0 ? std::string("a run") : helper_name, j.why);
        j.stopped = true;
        return false;
    }
    fcntl(j.out, F_SETFL, O_NONBLOCK);
    fcntl(j.err, F_SETFL, O_NONBLOCK);
    j.pidfd = static_cast<int>(syscall(SYS_pidfd_open, j.pid, 0));
    return true;
}

// The next bytes the pipe fd holds, without waiting: 0 when it holds none
// now, or when it has ended, and is then shut.
std::size_t ready(int &fd, char *buf, std::size_t n)
{
    ssize_t got;
    do
        got = read(fd, buf, n);
    while (got < 0 && errno == EINTR);
    if (got == 0)
        shut(fd);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Kills the run: its helper by its pidfd, which in a namespace takes every
// process of the run with it, and the solution's group.
// The solution's process, found among its helper's children, and its CPU
// clock; until found, none.
void find_held(job &j)
{
    const std::string list = "/proc/" + std::to_string(j.pid) + "/task/" + std::to_string(j.pid) + "/children";
    const int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buf[32] = {};
    const ssize_t got = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (got <= 0)
        return;
    j.held = static_cast<pid_t>(std::strtol(buf, nullptr, 10));
    if (j.held <= 0)
        return;
    j.held_fd = static_cast<int>(syscall(SYS_pidfd_open, j.held, 0));
    j.has_clock = clock_getcpuclockid(j.held, &j.clock) == 0;
}

// Kills the run: the solution by its pidfd and its group, so that its
// helper tells how far it got, and in a namespace ends the rest; the
// helper itself, by its pidfd, where the solution is not known (or is
// not to be waited for: wholly).
void halt(job &j, bool wholly = false)
{
    if (j.held > 0)
        kill(-j.held, SIGKILL);
    if (j.held_fd >= 0 && syscall(SYS_pidfd_send_signal, j.held_fd, SIGKILL, nullptr, 0) == 0 && !wholly)
        return;
    if (j.pidfd < 0 || syscall(SYS_pidfd_send_signal, j.pidfd, SIGKILL, nullptr, 0) != 0)
        kill(j.pid, SIGKILL);
}

// What the pipes hold now, without waiting: standard output up to the
// limit and a byte more, and of standard error the last line that is not
// empty, up to 200 bytes of it.
void take(job &j, const limits &lim)
{
    char buf[65536];
    while (j.out >= 0) {
        const std::size_t got = ready(j.out, buf, sizeof buf);
        if (got == 0)
            break;
        const auto room = static_cast<std::size_t>(lim.output + 1) - j.o.out.size();
        j.o.out.append(buf, std::min(room, got));
        if (static_cast<std::int64_t>(j.o.out.size()) > lim.output) {
            j.o.out.resize(static_cast<std::size_t>(lim.output));
            j.o.how = outcome::end::output;
            j.stopped = true;
            if (j.held_fd < 0)
                find_held(j);
            halt(j);
            shut(j.out);
        }
    }
    while (j.err >= 0) {
        const std::size_t got = ready(j.err, buf, sizeof buf);
        if (got == 0)
            break;
        for (std::size_t k = 0; k < got; ++k) {
            if (buf[k] == '\n') {
                if (!j.line.empty())
                    j.o.err = j.line;
                j.line.clear();
            } else if (j.line.size() < 200 && !(buf[k] == '\r' && k + 1 < got && buf[k + 1] == '\n')) {
                j.line += buf[k];
            }
        }
    }
}

bool runs::finish(job &j, std::string &trouble)
{
    int status = 0;
    while (waitpid(j.pid, &status, 0) < 0 && errno == EINTR) {
    }
    helper_report r;
    ssize_t got;
    do
        got = read(j.report, &r, sizeof r);
    while (got < 0 && errno == EINTR);
    const bool told = got == static_cast<ssize_t>(sizeof r);
    shut(j.report);
    // A helper that was killed leaves its orphans to the judge.
    if (group && (j.stopped || !told))
        sweep();
    // What the solution wrote is in the pipes; nothing of the run is left
    // to hold them open but, without a namespace, what escaped its group.
    take(j, lim);
    for (int *fd : {&j.out, &j.err, &j.pidfd, &j.held_fd})
        shut(*fd);
    outcome &o = j.o;
    if (!j.line.empty())
        o.err = j.line;
    if (o.err.size() > 1 && o.err.back() == '\r')
        o.err.pop_back();
    if (told) {
        o.cpu = seconds(r.ru.ru_utime) + seconds(r.ru.ru_stime);
        o.peak = static_cast<std::int64_t>(r.ru.ru_maxrss) * 1024;
    } else {
        o.cpu = j.cpu;
    }
    if (told && r.err != 0) {
        trouble = cannot("run", words[7], r.err);
        shut(j.dir);
        remove_folder(j.dir_name);
        return false;
    }
    if (!j.stopped) {
        const int st = told ? r.status : status;
        if (WIFEXITED(st)) {
            o.how = outcome::end::exited;
            o.code = WEXITSTATUS(st);
        } else {
            o.how = outcome::end::signalled;
            o.code = WTERMSIG(st);
            o.unfit = told && r.reached == 0;
            // The CPU limit's own signal, or the kill that follows it; a
            // SIGXCPU the solution raised itself before is its own failure.
            if ((o.code == SIGXCPU || o.code == SIGKILL) && o.cpu >= std::floor(lim.cpu) && o.cpu + 0.05 >= lim.cpu)
                o.how = outcome::end::cpu;
        }
    }
    if (o.how == outcome::end::exited && o.cpu > lim.cpu)
        o.how = outcome::end::cpu;
    shut(j.dir);
    if (const int why = remove_folder(j.dir_name); why != 0)
        o.left = j.dir_name + " could not be removed: " + std::strerror(why);
    return true;
}

double cpu_of(job &j)
{
    if (!j.has_clock)
        find_held(j);
    timespec used{};
    if (!j.has_clock || clock_gettime(j.clock, &used) != 0)
        return j.cpu;
    j.cpu = static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
    return j.cpu;
}

// Stops j if it is past a limit; else sets when to look again: its CPU
// time cannot grow faster than the clock, so not before it could pass one.
void watch(job &j, const limits &lim)
{
    const double wall = since(j.began);
    if (j.stopped || wall < j.check_at)
        return;
    const double cpu = cpu_of(j);
    if (cpu > lim.cpu || wall > wall_bound(lim)) {
        j.o.how = cpu > lim.cpu ? outcome::end::cpu : outcome::end::wall;
        j.stopped = true;
        halt(j);
        return;
    }
    j.check_at = wall + std::max(0.001, std::min(wall_bound(lim) - wall, lim.cpu - cpu));
}

// Waits until a pipe has something, a run ends, a start ends, a signal
// comes or a run could have passed a limit.  fds gets the starters' pipe,
// then each job's out, err and pidfd from first[k] on, where they are open
// and its start has ended.
bool runs::wait_any(std::vector<pollfd> &fds, std::vector<std::size_t> &first, std::string &trouble)
{
    fds = {{signal_pipe[0], POLLIN, 0}, {start_threads.fd(), POLLIN, 0}};
    double wait = 3600;
    for (const auto &p : jobs) {
        const job &j = *p;
        first.push_back(fds.size());
        for (const int fd : {j.out, j.err, j.pidfd})
            fds.push_back({j.pending ? -1 : fd, POLLIN, 0}); // poll leaves a negative one out
        if (!j.stopped && !j.pending)
            wait = std::min(wait, j.check_at - since(j.began));
        // Without a pidfd nothing else tells of its end.
        if (j.pidfd < 0 && !j.pending)
            wait = std::min(wait, 0.01);
    }
    const int ms = static_cast<int>(std::ceil(std::max(wait, 0.0) * 1000));
    if (poll(fds.data(), fds.size(), ms) < 0 && errno != EINTR) {
        trouble = cannot("wait for", "the runs", errno);
        return false;
    }
    if (fds[1].revents != 0) {
        char buf[64];
        while (read(start_threads.fd(), buf, sizeof buf) > 0) {
        }
    }
    return true;
}

bool runs::step(const done_fn &done, std::string &trouble)
{
    std::vector<pollfd> fds;
    std::vector<std::size_t> first;
    if (!wait_any(fds, first, trouble))
        return false;
    std::vector<std::unique_ptr<job>> over;
    for (std::size_t k = 0, i = 0; k < jobs.size(); ++i) {
        job &j = *jobs[k];
        if (j.pending) {
            if (start_threads.ended(j) && !started(j, trouble)) {
                stop_all();
                return false;
            }
            ++k;
            continue;
        }
        const pollfd *f = &fds[first[i]];
        if (f[0].revents != 0 || f[1].revents != 0)
            take(j, lim);
        siginfo_t si{};
        const bool ended = (j.pidfd < 0 || f[2].revents != 0) &&
                           waitid(P_PID, static_cast<id_t>(j.pid), &si, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                           si.si_pid != 0;
        if (!ended) {
            watch(j, lim);
            ++k;
            continue;
        }
        const bool removed = finish(j, trouble);
        over.push_back(std::move(jobs[k]));
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(k));
        if (!removed) {
            stop_all();
            return false;
        }
    }
    for (const auto &j : over)
        done(j->index, j->o);
    return true;
}

void runs::stop_all()
{
    for (auto &p : jobs) {
        job &j = *p;
        // A start under way ends soon: the child execs or fails.
        while (j.pending && !start_threads.ended(j))
            poll(nullptr, 0, 1);
        if (j.pending) {
            std::string ignored;
            started(j, ignored);
        }
        if (j.pid > 0) {
            halt(j, true);
            int status;
            while (waitpid(j.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        for (int *fd : {&j.out, &j.err, &j.pidfd, &j.held_fd, &j.report, &j.dir})
            shut(*fd);
        if (!j.dir_name.empty())
            remove_folder(j.dir_name);
    }
    jobs.clear();
    if (group)
        sweep();
}

// Kills and reaps every child of the judge's that is not a run's helper:
// without namespaces, what a killed helper left came back to the judge,
// its subreaper.  Found through each thread's list of children.
void runs::sweep()
{
    for (bool found = true; found;) {
        found = false;
        DIR *d = opendir("/proc/self/task");
        if (d == nullptr)
            return;
        std::vector<pid_t> orphans;
        while (const dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string list = std::string("/proc/self/task/") + e->d_name + "/children";
            const int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            std::string text;
            char buf[4096];
            ssize_t got;
            while ((got = read(fd, buf, sizeof buf)) > 0)
                text.append(buf, static_cast<std::size_t>(got));
            close(fd);
            for (const char *at = text.c_str(); *at != '\0';) {
                char *end = nullptr;
                const auto pid = static_cast<pid_t>(std::strtol(at, &end, 10));
                if (end == at)
                    break;
                at = end;
                const bool helper =
                    std::any_of(jobs.begin(), jobs.end(), [pid](const auto &j) { return j->pid == pid; });
                if (pid > 0 && !helper)
                    orphans.push_back(pid);
            }
        }
        closedir(d);
        for (const pid_t pid : orphans) {
            kill(pid, SIGKILL);
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            found = true;
        }
    }
}

// Ends the judge as the signal caught would have, once its runs are gone.
[[noreturn]] void die(runs &r)
{
    const int sig = caught;
    r.stop_all();
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// What the helper's clone child is given to start the solution.
struct solution_start {
    char *const *argv, *const *sh_argv;
    const char *path;
    rlimit cpu, data, stack, core;
    int err = 0; // set by the child when it cannot run the solution
};

int solution_child(void *p)
{
    auto &s = *static_cast<solution_start *>(p);
    // Its own group, which a kill at a limit takes whole; it dies with the
    // helper; and a stop at its exec tells the helper it got that far.
    if (setpgid(0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || setrlimit(RLIMIT_CPU, &s.cpu) != 0 ||
        setrlimit(RLIMIT_DATA, &s.data) != 0 || setrlimit(RLIMIT_STACK, &s.stack) != 0 ||
        setrlimit(RLIMIT_CORE, &s.core) != 0) {
        s.err = errno;
        _exit(127);
    }
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execve(s.path, s.argv, environ);
    // A file the system cannot run is a script without "#!", which a shell
    // runs with sh.
    if (errno == ENOEXEC)
        execve("/bin/sh", s.sh_argv, environ);
    s.err = errno;
    _exit(127);
}

// Kills and reaps every child of this process, listed by the kernel, until
// it has none: what the solution left behind came here, its subreaper.
void reap_all()
{
    const std::string list = "/proc/self/task/" + std::to_string(getpid()) + "/children";
    for (;;) {
        const int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
        char buf[4096];
        const ssize_t got = fd < 0 ? 0 : read(fd, buf, sizeof buf - 1);
        if (fd >= 0)
            close(fd);
        buf[got > 0 ? got : 0] = '\0';
        for (char *at = buf, *end = nullptr;; at = end) {
            const auto pid = static_cast<pid_t>(std::strtol(at, &end, 10));
            if (end == at)
                break;
            kill(pid, SIGKILL);
        }
        if (wait4(-1, nullptr, __WALL, nullptr) < 0 && errno == ECHILD)
            return;
    }
}

} // namespace

bool as_helper(int argc, char **argv, int &status)
{
    if (argc < 8 || std::strcmp(argv[0], helper_name) != 0)
        return false;
    status = 0;
    // The death signal once more, and the judge looked at after it: one that
    // died before it was set sent none.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    pollfd judge{alive_fd, POLLIN, 0};
    if (poll(&judge, 1, 0) != 0)
        _exit(0);
    const bool group = std::strcmp(argv[1], "group") == 0;
    if (group)
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    fcntl(report_fd, F_SETFD, FD_CLOEXEC);
    fcntl(alive_fd, F_SETFD, FD_CLOEXEC);
    const auto number = [](const char *s) { return static_cast<rlim_t>(std::strtoull(s, nullptr, 10)); };
    std::vector<char *> sh_argv = {const_cast<char *>("/bin/sh"), argv[6]};
    sh_argv.insert(sh_argv.end(), argv + 8, argv + argc);
    sh_argv.push_back(nullptr);
    solution_start s{argv + 7,
                     sh_argv.data(),
                     argv[6],
                     {number(argv[2]), number(argv[2]) + 1},
                     {number(argv[3]), number(argv[3])},
                     {number(argv[4]), number(argv[5])},
                     {0, 0}};
    std::vector<unsigned char> stack(std::size_t{1} << 16);
    helper_report r;
    const pid_t pid = clone(solution_child, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &s);
    if (pid < 0 || s.err != 0) {
        r.err = pid < 0 ? errno : s.err;
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    } else {
        // Its first stop is its exec's; one that dies before it died in
        // the exec, which a data limit the program does not fit makes fail.
        int st = 0;
        rusage ru{};
        while (wait4(pid, &st, __WALL, &ru) < 0 && errno == EINTR) {
        }
        bool ended = !WIFSTOPPED(st);
        if (ended) {
            r.reached = 0;
            r.status = st;
            r.ru = ru;
        } else {
            ptrace(PTRACE_DETACH, pid, nullptr, WSTOPSIG(st) == SIGTRAP ? 0 : WSTOPSIG(st));
        }
        // Orphans are reaped as they end, until the solution does.
        while (!ended) {
            const pid_t w = wait4(-1, &st, __WALL, &ru);
            if (w < 0 && errno != EINTR)
                break;
            if (w == pid) {
                r.status = st;
                r.ru = ru;
                ended = true;
            }
        }
    }
    if (group) {
        kill(-pid, SIGKILL);
        reap_all();
    }
    ssize_t w;
    do
        w = write(report_fd, &r, sizeof r);
    while (w < 0 && errno == EINTR);
    // In a namespace the kernel now ends what is left of the run.
    _exit(0);
}

void open_standard()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            _exit(2);
}

bool find_command(const std::string &name, std::string &path, int &err)
{
    namespace fs = std::filesystem;
    const auto runnable = [&err](const std::string &p) {
        struct stat st {};
        const bool there = stat(p.c_str(), &st) == 0;
        if (there && S_ISDIR(st.st_mode)) {
            err = EISDIR;
            return false;
        }
        if (there && access(p.c_str(), X_OK) == 0)
            return true;
        err = errno;
        return false;
    };
    std::error_code ec;
    if (name.find('/') != std::string::npos) {
        path = fs::absolute(name, ec).string();
        return !ec && runnable(path);
    }
    const char *list = std::getenv("PATH");
    const std::string dirs = list != nullptr ? list : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t at = 0;;) {
        const std::size_t colon = dirs.find(':', at);
        const std::string dir = dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        // An empty entry is the current folder.
        const std::string p = (dir.empty() ? "." : dir) + "/" + name;
        if (runnable(p)) {
            path = fs::absolute(p, ec).string();
            return !ec;
        }
        if (colon == std::string::npos)
            break;
        at = colon + 1;
    }
    err = ENOENT;
    return false;
}

bool run_all(const solution &s, const limits &l, int jobs, std::size_t count, const next_fn &next, const done_fn &done,
             std::string &trouble)
{
    runs r(s, l, jobs);
    if (!r.begin(trouble))
        return false;
    // Said once, where it runs the weaker way.
    if (count > 0 && !how_held().namespaces)
        report(runs_held());
    for (std::size_t i = 0; i < count || r.running() > 0;) {
        if (caught != 0)
            die(r);
        while (i < count && r.running() < static_cast<std::size_t>(jobs)) {
            const char *in = next(i);
            if (caught != 0)
                die(r);
            if (in != nullptr && !r.launch(i, in, trouble))
                return false;
            ++i;
        }
        if (r.running() > 0 && !r.step(done, trouble))
            return false;
    }
    if (caught != 0)
        die(r);
    return true;
}

std::string runs_held()
{
    const holding &h = how_held();
    if (h.namespaces)
        return std::string("runs held in PID namespaces") + (h.own_users ? ", each with a user namespace" : "");
    return "runs held by their process groups, as the system refuses PID namespaces (" + h.why +
           "): what leaves a run's group outlives a judge killed by SIGKILL";
}

std::string signal_name(int sig)
{
    static const struct {
        int sig;
        const char *name;
    } names[] = {{SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
                 {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
                 {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"},
                 {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"}, {SIGXCPU, "SIGXCPU"},
                 {SIGXFSZ, "SIGXFSZ"}, {SIGSYS, "SIGSYS"}};
    for (const auto &n : names)
        if (n.sig == sig)
            return n.name;
    return "signal " + std::to_string(sig);
}
