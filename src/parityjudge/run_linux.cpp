// The runs on Linux.  Each solution is started by a clone that shares the
// judge's memory until it execs (CLONE_VM | CLONE_VFORK, the way posix_spawn
// is made), so that no copy of the judge is ever made, and so that the child
// can set what posix_spawn cannot: its limits and its death with the judge.
// One thread, the judge's first, waits on every run at once and takes every
// signal.  The children are started on it, or with --jobs on starter
// threads, which live until the last run is reaped: the death signal
// follows the thread that made the child, so no thread that ends sooner
// may make one.
#include "run.h"

#include "report.h"
#include "stop_signals.h"

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace {

// What the clone's child is given, all made before it starts: between the
// clone and the exec it shares the judge's memory, so it may call nothing
// that takes a lock or allocates.
struct start {
    const char *path;
    char *const *argv;
    int in, out, err, report, dir;
    pid_t parent;
    rlimit cpu, data, core;
    const sigset_t *reset; // the signals not at their default action here
};

// A descriptor closed, if open.
void shut(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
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
    if (setpgid(0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        err = errno;
    // A judge that died before the line above sends no signal: its child
    // has been given to another parent.
    if (err == 0 && getppid() != s.parent)
        _exit(127);
    if (err == 0 && (dup2(s.in, 0) < 0 || dup2(s.out, 1) < 0 || dup2(s.err, 2) < 0 || fchdir(s.dir) != 0 ||
                     setrlimit(RLIMIT_CPU, &s.cpu) != 0 || setrlimit(RLIMIT_DATA, &s.data) != 0 ||
                     setrlimit(RLIMIT_CORE, &s.core) != 0))
        err = errno;
    if (err == 0) {
        // Every descriptor of the judge's is close-on-exec, but those it was
        // given by whoever started it need not be; a kernel without the call
        // leaves them.
        syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(s.path, s.argv, environ);
        err = errno;
    }
    // The report pipe tells the judge why; its end of it sees nothing at all
    // once the exec has closed this one.
    ssize_t w;
    do
        w = write(s.report, &err, sizeof err);
    while (w < 0 && errno == EINTR);
    _exit(127);
}

// A run under way.
struct job {
    std::size_t index = 0;
    pid_t pid = -1;
    int pidfd = -1, out = -1, err = -1, dir = -1;
    std::string dir_name;
    clockid_t clock{};
    bool has_clock = false;
    timespec began{};
    double check_at = 0; // seconds after began when its limits are next looked at
    bool stopped = false;
    outcome o;
    // While a starter thread starts it: what the child is given, the read
    // end of its report pipe, and what the start gave.
    start s{};
    int report = -1, why = 0;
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

// Empties the folder open as fd, never following a link: a link is
// removed, not what it names.  False, with errno, at the first failure.
bool empty_folder(int fd)
{
    // The solution may have taken its own rights away.
    fchmod(fd, 0700);
    std::vector<std::string> names;
    const int list = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *d = list < 0 ? nullptr : fdopendir(list);
    if (d == nullptr) {
        if (list >= 0)
            close(list);
        return false;
    }
    while (const dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    closedir(d);
    for (const auto &name : names) {
        if (unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT)
            continue;
        if (errno != EISDIR && errno != EPERM)
            return false;
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int sub = openat(fd, name.c_str(), flags);
        if (sub < 0 && errno == EACCES && fchmodat(fd, name.c_str(), 0700, AT_SYMLINK_NOFOLLOW) == 0)
            sub = openat(fd, name.c_str(), flags);
        if (sub < 0)
            return false;
        const bool emptied = empty_folder(sub);
        const int saved = errno;
        close(sub);
        errno = saved;
        if (!emptied || (unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT))
            return false;
    }
    return true;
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

// Starts the child s describes; its error, if it could not be run, comes
// through the report pipe, whose far end the exec closes.
pid_t spawn(start &s, int report, int &err, std::vector<unsigned char> &stack)
{
    // No handler of the judge's may run in the child while it shares the
    // judge's memory: every signal waits until the child has reset them.
    sigset_t all;
    sigset_t was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    // The stack grows down on every processor Linux runs this on.
    const pid_t pid = clone(child, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &s);
    err = errno;
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    shut(s.report);
    if (pid < 0)
        return pid;
    ssize_t got;
    do
        got = read(report, &err, sizeof err);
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
        const pid_t pid = spawn(j->s, j->report, why, stack);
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

class runs {
public:
    runs(const solution &s, const limits &l, int at_once)
        : lim(l), start_threads(at_once > 1 ? std::min(at_once, 8) : 0)
    {
        for (const auto &a : s.args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        path = s.path;
        root = temp_root();
    }

    bool begin(std::string &trouble)
    {
        if (!start_threads.ready()) {
            trouble = cannot("make", "a pipe", errno);
            return false;
        }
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
    std::string path, root;
    std::vector<char *> argv;
    sigset_t reset{};
    // Held by pointer: a starter thread writes to a job while others are
    // added.
    std::vector<std::unique_ptr<job>> jobs;
    starters start_threads;

    bool finish(job &j, std::string &trouble);
    bool started(job &j, std::string &trouble);
    bool wait_any(std::vector<pollfd> &fds, std::vector<std::size_t> &first, std::string &trouble);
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
    if (make_folder(j, root, trouble) && (input = open(in, O_RDONLY | O_CLOEXEC)) < 0)
        trouble = cannot("read", in, errno);
    if (trouble.empty() && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0))
        trouble = cannot("make", "a pipe", errno);
    j.out = out[0];
    j.err = err[0];
    if (!trouble.empty()) {
        for (int *fd : {&input, &out[1], &err[1], &report[0], &report[1]})
            shut(*fd);
        j.stopped = true;
        jobs.push_back(std::move(owned));
        stop_all();
        return false;
    }
    const auto cpu = static_cast<rlim_t>(std::ceil(lim.cpu));
    const auto data = static_cast<rlim_t>(lim.memory);
    j.s = {path.c_str(), argv.data(), input,          out[1],       err[1], report[1],
           j.dir,        getpid(),    {cpu, cpu + 1}, {data, data}, {0, 0}, &reset};
    j.report = report[0];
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
    for (int *fd : {&j.s.in, &j.s.out, &j.s.err, &j.report})
        shut(*fd);
    if (j.pid < 0 || j.why != 0) {
        trouble = cannot(j.pid < 0 ? "start" : "run", argv[0], j.why);
        j.stopped = true;
        return false;
    }
    fcntl(j.out, F_SETFL, O_NONBLOCK);
    fcntl(j.err, F_SETFL, O_NONBLOCK);
    j.pidfd = static_cast<int>(syscall(SYS_pidfd_open, j.pid, 0));
    j.has_clock = clock_getcpuclockid(j.pid, &j.clock) == 0;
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

// What the pipes hold now, without waiting: standard output up to the
// limit and a byte more, standard error up to its first line ended.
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
            kill(-j.pid, SIGKILL);
            shut(j.out);
        }
    }
    while (j.err >= 0) {
        const std::size_t got = ready(j.err, buf, sizeof buf);
        if (got == 0)
            break;
        const bool ended = j.o.err.find('\n') != std::string::npos;
        if (!ended && j.o.err.size() < 200)
            j.o.err.append(buf, std::min(got, 200 - j.o.err.size()));
    }
}

bool runs::finish(job &j, std::string &trouble)
{
    // The leader is not reaped yet, so its group's number is still its own:
    // whatever is left of the group goes first.
    kill(-j.pid, SIGKILL);
    int status = 0;
    rusage ru{};
    while (wait4(j.pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    // What the leader wrote is in the pipes; a child it left behind may hold
    // them open, and is not waited for.
    take(j, lim);
    shut(j.out);
    shut(j.err);
    shut(j.pidfd);
    outcome &o = j.o;
    o.err = o.err.substr(0, o.err.find('\n'));
    if (!o.err.empty() && o.err.back() == '\r')
        o.err.pop_back();
    o.cpu = seconds(ru.ru_utime) + seconds(ru.ru_stime);
    o.peak = static_cast<std::int64_t>(ru.ru_maxrss) * 1024;
    if (!j.stopped) {
        if (WIFEXITED(status)) {
            o.how = outcome::end::exited;
            o.code = WEXITSTATUS(status);
        } else {
            o.how = outcome::end::signalled;
            o.code = WTERMSIG(status);
            // The CPU limit's own signal, or the kill that follows it.
            if (o.code == SIGXCPU || (o.code == SIGKILL && o.cpu >= std::ceil(lim.cpu)))
                o.how = outcome::end::cpu;
        }
    }
    if (o.how == outcome::end::exited && o.cpu > lim.cpu)
        o.how = outcome::end::cpu;
    const bool emptied = empty_folder(j.dir);
    int why = errno;
    shut(j.dir);
    if (emptied && rmdir(j.dir_name.c_str()) != 0)
        why = errno;
    else if (emptied)
        return true;
    trouble = cannot("remove", j.dir_name, why);
    return false;
}

double cpu_of(const job &j)
{
    timespec used{};
    if (!j.has_clock || clock_gettime(j.clock, &used) != 0)
        return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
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
        kill(-j.pid, SIGKILL);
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
            kill(-j.pid, SIGKILL);
            int status;
            while (waitpid(j.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        shut(j.out);
        shut(j.err);
        shut(j.pidfd);
        if (j.dir >= 0)
            empty_folder(j.dir);
        shut(j.dir);
        if (!j.dir_name.empty())
            rmdir(j.dir_name.c_str());
    }
    jobs.clear();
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

} // namespace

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
