// The runs on Linux.  Each run is held by a helper: a clone of the judge
// that shares its memory and runs no program of its own (CLONE_VM, as a
// thread, with a stack of the run's), the first process of a PID namespace
// of its own.  It starts the solution by a clone that shares the memory
// until it execs (CLONE_VM, the way posix_spawn is made), so that no copy
// of the judge is ever made, reaps whatever the solution
// leaves, and writes how the solution ended where the judge reads it once
// the helper is reaped.  When the helper ends, or the judge dies and takes
// the helper with it, the kernel ends every process of the namespace: no
// process a solution starts outlives its verdict.  The solution is not the
// namespace's first process itself: that one's own default-action signals
// are ignored, and orphans would become its zombies.  Where the system
// refuses namespaces, the helper holds the run by a process group and
// takes in its orphans as a child subreaper, and the judge, a subreaper
// too, takes in those of a helper it killed.
//
// The helper shares the judge's memory while both run, so it calls only
// what takes no lock and allocates nothing, and it shares the thread-local
// data of the thread that made it (errno among them): helpers are made
// only on starter threads, which do nothing else.  One thread, the judge's
// first, waits on every run at once and takes every signal.  The starter
// threads live until the last run is reaped: the death signal follows the
// thread that made the child, so no thread that ends sooner may make one.
//
// The solution, and every process it starts, is traced from before its
// exec to its exit: the stop at its exit gives its own peak of resident
// memory (VmHWM), where its rusage would count the judge's, whose memory
// it shared until the exec; and a filter it inherits from the starter
// thread stops it at the calls for memory the data limit may refuse, whose
// results tell a refusal.
#include "run.h"

#include "end_signal_posix.h"
#include "report.h"
#include "shell.h"
#include "stop_signals.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// A clone that runs on a stack of the judge's making is no thread the
// address sanitizer knows: its checks of the stack are left out there,
// which would only warn of a stack they do not know.
#if defined(__SANITIZE_ADDRESS__)
#define NO_STACK_CHECK [[gnu::no_sanitize_address]]
#else
#define NO_STACK_CHECK
#endif

// The processors whose calls for memory the runs watch, and their mmap.
#if defined(__x86_64__)
#define WATCH_ARCH AUDIT_ARCH_X86_64
#define WATCH_MMAP SYS_mmap
#elif defined(__i386__)
#define WATCH_ARCH AUDIT_ARCH_I386
#define WATCH_MMAP SYS_mmap2
#elif defined(__aarch64__)
#define WATCH_ARCH AUDIT_ARCH_AARCH64
#define WATCH_MMAP SYS_mmap
#elif defined(__arm__) && defined(__ARMEL__)
#define WATCH_ARCH AUDIT_ARCH_ARM
#define WATCH_MMAP SYS_mmap2
#endif
#ifdef WATCH_MMAP
constexpr std::uint64_t watched_map = WATCH_MMAP;
#else
constexpr std::uint64_t watched_map = ~std::uint64_t{0};
#endif

namespace {

// How the runs are held, chosen once.
struct holding {
    bool namespaces = false;
    bool own_users = false; // a user namespace beside the PID one
    bool traced = false;    // a run's solution can be traced from its helper
    std::string why;        // why not in namespaces
};

// A run's helper: what it is given, all made before it starts, and what it
// tells, read by the judge once it is reaped.
struct hold {
    // Given.
    const char *path;
    char *const *argv, *const *sh_argv; // the solution's, and for sh
    rlimit cpu, data, stack_limit;
    int in, out, err, dir, alive;
    bool group;                    // held by a process group, not a namespace
    const char *uid_map, *gid_map; // with a user namespace of its own
    const sigset_t *reset;         // the signals not at their default action in the judge
    bool filtered;                 // its calls for memory watched, by a filter it inherits
    const cpu_set_t *allowed;      // the processors the judge may use
    // Set once the helper traces the solution, which waits for it.
    std::atomic<int> go{0};
    // Told: the solution's number as the judge sees it, once started.
    std::atomic<pid_t> held{0};
    int err_no = 0;           // why the solution could not be run; 0 when it was
    int status = 0;           // its wait status
    std::int64_t hwm = -1;    // its own peak of resident memory, in bytes
    bool refused = false;     // a call for memory the data limit refused
    std::uint64_t shared = 0; // a shared mapping over the limit, its bytes, which ended the process that asked
    rusage ru{};              // its rusage, and that of the children it waited for
    // The stacks, the helper's and its child's until the exec.
    unsigned char stack[1 << 15] = {};
    unsigned char child_stack[1 << 14] = {};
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

// Reads the file path into buf, ended by a NUL; the bytes read.
std::size_t get_file(const char *path, char *buf, std::size_t n)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    ssize_t got = fd < 0 ? 0 : read(fd, buf, n - 1);
    if (fd >= 0)
        close(fd);
    got = got < 0 ? 0 : got;
    buf[got] = '\0';
    return static_cast<std::size_t>(got);
}

// The first process /proc/thread-self/children lists: the helper's own
// first child, numbered as the judge sees it.
pid_t first_child()
{
    char buf[64];
    get_file("/proc/thread-self/children", buf, sizeof buf);
    return static_cast<pid_t>(std::strtol(buf, nullptr, 10));
}

// "/proc/PID/status" written into buf without allocating.
void status_path(pid_t pid, char (&buf)[48])
{
    char digits[16];
    int n = 0;
    for (auto v = static_cast<unsigned>(pid); n == 0 || v != 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    std::strcpy(buf, "/proc/");
    char *at = buf + 6;
    while (n > 0)
        *at++ = digits[--n];
    std::strcpy(at, "/status");
}

// The solution's own peak of resident memory, from its status at its exit
// stop; -1 where it cannot be read.
std::int64_t peak_of(pid_t pid)
{
    char path[48];
    status_path(pid, path);
    char buf[4096];
    get_file(path, buf, sizeof buf);
    const char *at = std::strstr(buf, "VmHWM:");
    if (at == nullptr)
        return -1;
    return static_cast<std::int64_t>(std::strtoll(at + 6, nullptr, 10)) * 1024;
}

// A child's wait until its parent lets it go, and the letting go: a flag
// in the memory both share, and a futex on it.
NO_STACK_CHECK void wait_for_go(std::atomic<int> &go)
{
    while (go.load() == 0)
        syscall(SYS_futex, &go, FUTEX_WAIT, 0, nullptr, nullptr, 0);
}

NO_STACK_CHECK void let_go(std::atomic<int> &go)
{
    go.store(1);
    syscall(SYS_futex, &go, FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

// The solution's start, on the child stack: between the clone and the exec
// it shares the judge's memory.
NO_STACK_CHECK int solution_child(void *p)
{
    auto &h = *static_cast<hold *>(p);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(h.reset, sig) == 1)
            sigaction(sig, &dfl, nullptr);
    const rlimit core{0, 0};
    // Its own group, which a kill at a limit takes whole; its death with
    // the helper; and its limits.
    if (setpgid(0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || setrlimit(RLIMIT_CPU, &h.cpu) != 0 ||
        setrlimit(RLIMIT_DATA, &h.data) != 0 || setrlimit(RLIMIT_STACK, &h.stack_limit) != 0 ||
        setrlimit(RLIMIT_CORE, &core) != 0) {
        h.err_no = errno;
        _exit(127);
    }
    // The helper traces it before it runs a call the filter it inherited
    // watches: a watched call with no tracer would fail with ENOSYS.
    wait_for_go(h.go);
    if (h.err_no != 0)
        _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(h.path, h.argv, environ);
    // A file the system cannot run is a script without "#!", which a shell
    // runs with sh.
    if (errno == ENOEXEC)
        execve("/bin/sh", h.sh_argv, environ);
    h.err_no = errno;
    _exit(127);
}

// Kills and reaps every child of the helper until it has none: what the
// solution left behind came to it, its subreaper.
void reap_all()
{
    for (;;) {
        char buf[4096];
        get_file("/proc/thread-self/children", buf, sizeof buf);
        for (char *at = buf, *end = nullptr;; at = end) {
            const auto pid = static_cast<pid_t>(std::strtol(at, &end, 10));
            if (end == at)
                break;
            kill(pid, SIGKILL);
        }
        // A process of the run is traced: killed, it stops at its exit
        // until it is let go.
        int st = 0;
        const pid_t w = wait4(-1, &st, __WALL, nullptr);
        if (w < 0 && errno == ECHILD)
            return;
        if (w > 0 && WIFSTOPPED(st))
            ptrace(PTRACE_CONT, w, nullptr, 0);
    }
}

// A watched call for memory at its start (the filter's stop): a shared
// anonymous mapping over the limit ends the process that asks for it, as
// the data limit bounds no shared memory; any other goes on to its end,
// where its result is seen.
void watched_call(hold &h, pid_t w)
{
    __ptrace_syscall_info call{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, w, sizeof call, &call) > 0 && call.op == PTRACE_SYSCALL_INFO_SECCOMP &&
        call.seccomp.nr == watched_map) {
        const std::uint64_t flags = call.seccomp.args[3];
        const std::uint64_t length = call.seccomp.args[1];
        if ((flags & MAP_SHARED) != 0 && (flags & MAP_ANONYMOUS) != 0 && length > h.data.rlim_cur) {
            h.shared = length;
            kill(w, SIGKILL);
            return;
        }
    }
    ptrace(PTRACE_SYSCALL, w, nullptr, 0);
}

// A watched call's end: refused for memory, as the data limit refuses.
void watched_end(hold &h, pid_t w)
{
    __ptrace_syscall_info call{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, w, sizeof call, &call) > 0 && call.op == PTRACE_SYSCALL_INFO_EXIT &&
        call.exit.is_error != 0 && call.exit.rval == -ENOMEM)
        h.refused = true;
    ptrace(PTRACE_CONT, w, nullptr, 0);
}

// Waits for the solution, pid, to end, reaping the orphans that come to
// the helper meanwhile and answering the stops of it and of every process
// it starts, which are traced with it: the one at its exit, where its peak
// is read; a watched call for memory; a signal one is sent, which goes on
// to it; and a stop of its group, which stays until it is continued.
void wait_solution(hold &h, pid_t pid)
{
    for (;;) {
        int st = 0;
        rusage ru{};
        const pid_t w = wait4(-1, &st, __WALL, &ru);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return;
        if (!WIFSTOPPED(st)) {
            if (w != pid)
                continue;
            h.status = st;
            h.ru = ru;
            return;
        }
        const int event = st >> 16;
        const int sig = WSTOPSIG(st);
        if (sig == (SIGTRAP | 0x80)) {
            watched_end(h, w);
        } else if (event == PTRACE_EVENT_SECCOMP) {
            watched_call(h, w);
        } else if (event == PTRACE_EVENT_EXIT) {
            if (w == pid)
                h.hwm = peak_of(h.held.load());
            ptrace(PTRACE_CONT, w, nullptr, 0);
        } else if (event == PTRACE_EVENT_STOP) {
            // A stop of its group waits for a SIGCONT, which stops it once
            // more to be let go; a process just started stops so too, with
            // SIGTRAP.
            const bool group_stop = sig == SIGSTOP || sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
            // What the solution starts may go anywhere, as the solution
            // itself will: only its own end is waited for where it runs.
            if (!group_stop && w != pid)
                sched_setaffinity(w, sizeof *h.allowed, h.allowed);
            ptrace(group_stop ? PTRACE_LISTEN : PTRACE_CONT, w, nullptr, 0);
        } else if (event != 0) {
            // A fork, a vfork or a clone: the new process is traced too.
            ptrace(PTRACE_CONT, w, nullptr, 0);
        } else {
            ptrace(PTRACE_CONT, w, nullptr, sig);
        }
    }
}

// The helper: the first process of the run's namespaces, or the holder of
// its process group.
NO_STACK_CHECK int helper(void *p)
{
    auto &h = *static_cast<hold *>(p);
    // In a user namespace of its own the helper has no ids until it maps
    // its own: files the solution makes would have no owner.
    if (h.uid_map != nullptr &&
        (!put_file("/proc/self/setgroups", "deny") || !put_file("/proc/self/uid_map", h.uid_map) ||
         !put_file("/proc/self/gid_map", h.gid_map))) {
        h.err_no = errno != 0 ? errno : EPERM;
        _exit(0);
    }
    // The helper dies with the judge; a judge that died before this line
    // sent no signal, but its end of the alive pipe is closed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (dup2(h.in, 0) < 0 || dup2(h.out, 1) < 0 || dup2(h.err, 2) < 0 || fchdir(h.dir) != 0 || dup2(h.alive, 3) < 0) {
        h.err_no = errno;
        _exit(0);
    }
    // Of the judge's descriptors, copied with its table, none is the
    // helper's but these.
    syscall(SYS_close_range, 4U, ~0U, 0U);
    fcntl(3, F_SETFD, FD_CLOEXEC);
    pollfd judge{3, POLLIN, 0};
    if (poll(&judge, 1, 0) != 0)
        _exit(0);
    if (h.group)
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The run starts on the processor the helper starts on, the helper
    // with it: each stop of a short run then wakes the helper where both
    // are, not on a processor asleep, which a virtual machine takes tens
    // of microseconds to wake.  The judge lets a run that goes on longer
    // go anywhere (release).
    if (const int here = sched_getcpu(); here >= 0 && here < CPU_SETSIZE) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(here, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    // The solution's start waits to be traced: no CLONE_VFORK, which would
    // hold the helper until the exec.  Until then it shares this memory,
    // on its own stack, and the thread-local data, errno among them: the
    // helper makes no call that fails meanwhile but a ptrace, whose errno
    // nothing reads.
    const pid_t pid = clone(solution_child, h.child_stack + sizeof h.child_stack, CLONE_VM | SIGCHLD, &h);
    if (pid < 0) {
        h.err_no = errno;
        _exit(0);
    }
    h.held.store(h.group ? pid : first_child());
    // Traced, where the system allows it, for the stop at its exit and
    // for the calls for memory the filter watches, in every process it
    // starts too.  One not traced tells its peak by its rusage alone.
    constexpr long options = PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL | PTRACE_O_TRACESECCOMP | PTRACE_O_TRACESYSGOOD |
                             PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE;
    // Where the runs are filtered, a solution that cannot be traced is
    // not run.
    if (ptrace(PTRACE_SEIZE, pid, nullptr, options) != 0 && h.filtered)
        h.err_no = errno;
    let_go(h.go);
    wait_solution(h, pid);
    if (h.group) {
        kill(-pid, SIGKILL);
        reap_all();
    }
    // In a namespace the kernel now ends whatever is left of the run.
    _exit(0);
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

constexpr int gone = -2;

// Removes the entry name of the folder open as fd, when it can be at once
// (gone); else opens it, a folder that is not empty, to be emptied first.
// -1, with errno, when it can be neither.
int remove_entry(int fd, const std::string &name)
{
    if (unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT)
        return gone;
    if (errno != EISDIR)
        return -1;
    if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return gone;
    if (errno != ENOTEMPTY && errno != EEXIST)
        return -1;
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int sub = openat(fd, name.c_str(), flags);
    if (sub < 0 && errno == EACCES && fchmodat(fd, name.c_str(), 0700, 0) == 0)
        sub = openat(fd, name.c_str(), flags);
    return sub;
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
            const int sub = remove_entry(fd, name);
            if (sub == gone)
                continue;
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

// Signals that end the judge (stop_signals.h): each stops the runs and
// removes their folders first, from the loop, told through a pipe.
constexpr const auto &ending = stop_signals;

int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t caught = 0;
// A stop asked of the judge (Ctrl+Z), and a continue after any stop.
volatile std::sig_atomic_t to_stop = 0, continued = 0;

void on_signal(int sig)
{
    // A SIGPIPE for a pipe of the judge's own ends nothing: its write
    // fails, said like any other.  Standard output's ends the judge as it
    // ends a writer whose reader has gone, once its runs are stopped.
    const int saved = errno;
    if (sig == SIGPIPE && !stdout_reader_gone()) {
        errno = saved;
        return;
    }
    if (sig == SIGTSTP)
        to_stop = 1;
    else if (sig == SIGCONT)
        continued = 1;
    else
        caught = sig;
    const char c = 0;
    if (write(signal_pipe[1], &c, 1) < 0) {
        // Full: a byte is already there to wake the loop.
    }
    errno = saved;
}

// The handlers, once; a signal ignored when the judge started stays
// ignored, as under nohup.  reset gets every signal not at its default
// action, for the children.
bool catch_signals(sigset_t &reset, std::string &trouble)
{
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        trouble = cannot("make", "a pipe", errno);
        return false;
    }
    const auto catch_one = [](int sig) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            return;
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigfillset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    };
    for (const int sig : ending)
        catch_one(sig);
    catch_one(SIGPIPE);
    // A stop is the user's: the solutions stop with the judge, and go on
    // with it.
    catch_one(SIGTSTP);
    catch_one(SIGCONT);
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

// The bytes of writable memory an ELF program's own segments take at its
// start (its data and bss), which the data limit bounds: a program whose
// segments pass the limit dies in its exec, before it runs at all.  0 for
// any file that is not such a program of this machine's byte order.
template <class header, class segment>
std::uint64_t segments_of(int fd)
{
    header eh{};
    if (pread(fd, &eh, sizeof eh, 0) != static_cast<ssize_t>(sizeof eh) || eh.e_phentsize != sizeof(segment))
        return 0;
    std::uint64_t sum = 0;
    for (unsigned k = 0; k < eh.e_phnum; ++k) {
        segment ph{};
        const auto at = static_cast<off_t>(eh.e_phoff + k * sizeof ph);
        if (pread(fd, &ph, sizeof ph, at) != static_cast<ssize_t>(sizeof ph))
            return 0;
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W) != 0)
            sum += ph.p_memsz;
    }
    return sum;
}

std::uint64_t writable_segments(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    unsigned char id[EI_NIDENT] = {};
    std::uint64_t sum = 0;
    constexpr unsigned char own = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (pread(fd, id, sizeof id, 0) == static_cast<ssize_t>(sizeof id) && std::memcmp(id, ELFMAG, SELFMAG) == 0 &&
        id[EI_DATA] == own)
        sum = id[EI_CLASS] == ELFCLASS64   ? segments_of<Elf64_Ehdr, Elf64_Phdr>(fd)
              : id[EI_CLASS] == ELFCLASS32 ? segments_of<Elf32_Ehdr, Elf32_Phdr>(fd)
                                           : 0;
    close(fd);
    return sum;
}

// A run goes on one processor this long at most; then the system may
// move it, and what it starts from then on, where it will.
constexpr double held_for = 0.01;

// A run under way.
struct job {
    std::size_t index = 0;
    double release_at = held_for; // seconds after began when it is let off its processor, once
    pid_t pid = -1;               // the helper's
    pid_t held = -1;              // the solution's, once known
    int pidfd = -1, held_fd = -1, out = -1, err = -1, dir = -1;
    std::string dir_name;
    clockid_t clock{};
    bool has_clock = false;
    timespec began{};
    double check_at = 0; // seconds after began when its limits are next looked at
    bool stopped = false;
    double cpu = 0;         // the solution's CPU time when last looked at
    std::int64_t peak = -1; // its peak when it was killed
    std::string line;       // the line of standard error under way
    outcome o;
    // What the helper is given and tells.  While a starter thread starts it:
    // the error of the start, and whether it has ended.
    std::unique_ptr<hold> h;
    int why = 0, flags = 0;
    bool pending = false, started = false;
};

// Starts the helper h describes, with the clone flags given besides.
pid_t spawn(hold &h, int flags, int &err)
{
    // No handler of the judge's may run in the helper, which shares the
    // judge's memory: it keeps every signal blocked, and the solution's
    // start resets them before it unblocks them.
    sigset_t all;
    sigset_t was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    // The stack grows down on every processor Linux runs this on.
    const pid_t pid = clone(helper, h.stack + sizeof h.stack, CLONE_VM | SIGCHLD | flags, &h);
    err = errno;
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    return pid;
}

// The threads that start the helpers: at least one, as a helper shares the
// thread-local data of the thread that made it, and the judge's first
// thread has its own use for errno.  Each lives as long as the runs, as the
// death signal that takes a helper down with the judge follows the thread
// that made it.
class starters {
public:
    // Up to n threads, each made when a start is posted and fewer run.
    explicit starters(int n) : wanted(static_cast<std::size_t>(n))
    {
        if (pipe2(done, O_CLOEXEC | O_NONBLOCK) != 0)
            done[0] = done[1] = -1;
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

    // The filter every thread takes before its first start, and every run
    // from it: made once a thread, not once a run, as each takes tens of
    // microseconds to build.  The thread itself makes no call it watches.
    void filter_with(const sock_fprog *f) { filter = f; }

    // Readable when a start has ended.
    int fd() const { return done[0]; }

    // Starts j on a starter thread.  A thread the system cannot make is
    // memory it has not got for the thread's stack: with none, j's start
    // has failed and the judge is out of memory.
    void post(job *j)
    {
        {
            const std::lock_guard<std::mutex> hold(m);
            queue.push_back(j);
        }
        if (threads.size() < wanted) {
            try {
                threads.emplace_back([this] { serve(); });
            } catch (const std::system_error &) {
                if (threads.empty()) {
                    const std::lock_guard<std::mutex> hold(m);
                    queue.clear();
                    j->why = EAGAIN;
                    j->started = true;
                    throw std::bad_alloc();
                }
            }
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
    std::size_t wanted;
    int done[2] = {-1, -1};
    bool quit = false;
    const sock_fprog *filter = nullptr;

    void serve()
    {
        // Signals are the loop's, on the judge's first thread.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, nullptr);
        if (filter != nullptr && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, filter);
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
            int why = 0;
            const pid_t pid = spawn(*j->h, j->flags, why);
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
    }
};

// The child that tries how runs are held: once traced (or not), its ids
// mapped (maps: the user's and the group's, the first null without a user
// namespace), or status 1.
struct probe {
    const char *maps[2];
    std::atomic<int> go{0};
    unsigned char stack[1 << 14] = {};
};

NO_STACK_CHECK int probe_child(void *p)
{
    auto &pr = *static_cast<probe *>(p);
    wait_for_go(pr.go);
    if (pr.maps[0] != nullptr &&
        (!put_file("/proc/self/setgroups", "deny") || !put_file("/proc/self/uid_map", pr.maps[0]) ||
         !put_file("/proc/self/gid_map", pr.maps[1])))
        _exit(1);
    _exit(0);
}

// Starts a child as a run's helper is started, with the clone flags given,
// and tries to trace it, as a helper traces its solution (a judge itself
// traced, as under strace, cannot be; nor one that Yama's ptrace_scope
// keeps from it).  Whether the child mapped its ids, or the reason the
// clone failed in why.
bool try_child(int flags, const char *uid_map, const char *gid_map, bool &traced, std::string &why)
{
    probe pr{{uid_map, gid_map}};
    const pid_t pid = clone(probe_child, pr.stack + sizeof pr.stack, CLONE_VM | SIGCHLD | flags, &pr);
    if (pid < 0) {
        why = std::strerror(errno);
        return false;
    }
    traced = ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_EXITKILL) == 0;
    let_go(pr.go);
    int status = 0;
    for (;;) {
        const pid_t w = waitpid(pid, &status, __WALL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w == pid && WIFSTOPPED(status)) {
            ptrace(PTRACE_CONT, pid, nullptr, 0);
            continue;
        }
        break;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether a run can be held in namespaces here, and its solution traced:
// a child is started as a run's helper is, and must map its ids.  Asked
// once.
const holding &how_held()
{
    static const holding h = [] {
        holding got;
        std::string why;
        const char *asked = std::getenv("PARITYJUDGE_HOLD");
        if (asked == nullptr || std::strcmp(asked, "group") != 0) {
            // Root makes a PID namespace without a user namespace; anyone
            // else needs one beside it.
            got.own_users = geteuid() != 0;
            static char uid_map[64];
            static char gid_map[64];
            std::snprintf(uid_map, sizeof uid_map, "%u %u 1\n", geteuid(), geteuid());
            std::snprintf(gid_map, sizeof gid_map, "%u %u 1\n", getegid(), getegid());
            const int flags = CLONE_NEWPID | (got.own_users ? CLONE_NEWUSER : 0);
            got.namespaces = try_child(flags, got.own_users ? uid_map : nullptr, gid_map, got.traced, why);
            if (!got.namespaces)
                got.why = why.empty() ? "its user namespace cannot map the user's ids" : why;
        } else {
            got.why = "PARITYJUDGE_HOLD=group";
        }
        if (!got.namespaces) {
            got.own_users = false;
            try_child(0, nullptr, nullptr, got.traced, why);
        }
        return got;
    }();
    return h;
}

// The calls for memory the data limit may refuse, watched: a private
// writable mapping, or a shared anonymous one, of 1 MiB or more, memory
// of that much made writable, and a mapping grown to that much.  Smaller
// ones are left alone, as the stops cost: glibc's malloc, refused by brk,
// asks for 1 MiB at least by mmap before it gives up.  Empty where this
// processor's calls are not known.
std::vector<sock_filter> memory_filter()
{
#ifndef WATCH_ARCH
    return {};
#else
    // The low half of argument k, then the high half: these processors
    // are little-endian.
    constexpr auto low = [](std::uint32_t k) { return std::uint32_t{offsetof(seccomp_data, args)} + 8 * k; };
    constexpr std::uint32_t mib = 1 << 20;
    const auto load = [](std::uint32_t at) { return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at); };
    const auto jump = [](std::uint16_t op, std::uint32_t k, std::uint8_t yes, std::uint8_t no) {
        return sock_filter BPF_JUMP(BPF_JMP | op | BPF_K, k, yes, no);
    };
    // Each jump counts the instructions it passes: to trace is at 21, to
    // allow at 22.
    return {
        load(offsetof(seccomp_data, arch)),                       // 0
        jump(BPF_JEQ, WATCH_ARCH, 0, 20),                         // 1: another processor's calls
        load(offsetof(seccomp_data, nr)),                         // 2
        jump(BPF_JEQ, WATCH_MMAP, 4, 0),                          // 3
        jump(BPF_JEQ, SYS_mremap, 12, 0),                         // 4
        jump(BPF_JEQ, SYS_mprotect, 0, 16),                       // 5
        load(low(2)),                                             // 6: mprotect's protection
        jump(BPF_JSET, PROT_WRITE, 5, 14),                        // 7
        load(low(3)),                                             // 8: mmap's flags
        jump(BPF_JSET, MAP_SHARED, 2, 0),                         // 9
        load(low(2)),                                             // 10: a private one's protection
        jump(BPF_JSET, PROT_WRITE, 1, 10),                        // 11
        jump(BPF_JSET, MAP_ANONYMOUS, 0, 9),                      // 12: a shared one: anonymous?
        load(low(1) + 4),                                         // 13: the length, of mmap or mprotect
        jump(BPF_JEQ, 0, 0, 6),                                   // 14
        load(low(1)),                                             // 15
        jump(BPF_JGE, mib, 4, 5),                                 // 16
        load(low(2) + 4),                                         // 17: mremap's new length
        jump(BPF_JEQ, 0, 0, 2),                                   // 18
        load(low(2)),                                             // 19
        jump(BPF_JGE, mib, 0, 1),                                 // 20
        sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE), // 21
        sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW), // 22
    };
#endif
}

class runs {
public:
    runs(const solution &s, const limits &l, int at_once) : lim(l), start_threads(std::clamp(at_once, 1, 8))
    {
        const holding &h = how_held();
        flags = h.namespaces ? CLONE_NEWPID | (h.own_users ? CLONE_NEWUSER : 0) : 0;
        group = !h.namespaces;
        path = s.path;
        for (const auto &a : s.args)
            argv.push_back(const_cast<char *>(a.c_str()));
        if (argv.empty())
            argv.push_back(path.data());
        argv.push_back(nullptr);
        sh_argv = {const_cast<char *>("/bin/sh"), path.data()};
        sh_argv.insert(sh_argv.end(), argv.begin() + 1, argv.end());
        if (h.own_users) {
            std::snprintf(uid_map, sizeof uid_map, "%u %u 1\n", geteuid(), geteuid());
            std::snprintf(gid_map, sizeof gid_map, "%u %u 1\n", getegid(), getegid());
        }
        own_users = h.own_users;
        // The stack may grow to half the limit, and a solution may raise
        // that to the whole of it: glibc sizes every thread's stack from the
        // soft limit, which at the limit itself would leave no room for a
        // thread's.
        const auto memory = static_cast<rlim_t>(lim.memory);
        stack = {std::max(memory / 2, std::min(memory, rlim_t{8} << 20)), memory};
        unfit = writable_segments(path) > memory;
        root = temp_root();
        if (h.traced)
            filter = memory_filter();
        watched = {static_cast<unsigned short>(filter.size()), filter.data()};
        start_threads.filter_with(filter.empty() ? nullptr : &watched);
        // The processors a run goes back to once it is let go.
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
    }

    runs(const runs &) = delete;
    runs &operator=(const runs &) = delete;

    // Memory that runs out on the way stops the runs and removes their
    // folders too, as the judge's every other ending does.
    ~runs()
    {
        stop_all();
        shut(alive[0]);
        shut(alive[1]);
    }

    bool begin(std::string &trouble)
    {
        if (!start_threads.ready() || pipe2(alive, O_CLOEXEC) != 0) {
            trouble = cannot("make", "a pipe", errno);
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
    std::string path, root;
    std::vector<char *> argv, sh_argv;
    rlimit stack{};
    int flags = 0;
    int alive[2] = {-1, -1};
    bool own_users = false, group = false;
    bool unfit = false; // the program's own data passes the limit
    char uid_map[64] = {}, gid_map[64] = {};
    sigset_t reset{};
    std::vector<sock_filter> filter;
    sock_fprog watched{};
    cpu_set_t allowed{}; // the processors the judge may use
    // Held by pointer: a starter thread writes to a job while others are
    // added.
    std::vector<std::unique_ptr<job>> jobs;
    starters start_threads;

    bool finish(job &j, std::string &trouble);
    static bool started(job &j, std::string &trouble);
    void suspend();
    void skip(double gap);
    void release(job &j);
    void signal_runs(int sig);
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
    if (make_folder(j, root, trouble) && (input = open(in, O_RDONLY | O_CLOEXEC)) < 0)
        trouble = cannot("read", in, errno);
    if (trouble.empty() && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0))
        trouble = cannot("make", "a pipe", errno);
    j.out = out[0];
    j.err = err[0];
    if (!trouble.empty()) {
        for (int *fd : {&input, &out[1], &err[1]})
            shut(*fd);
        j.stopped = true;
        jobs.push_back(std::move(owned));
        stop_all();
        return false;
    }
    const auto cpu = static_cast<rlim_t>(std::ceil(lim.cpu));
    const auto data = static_cast<rlim_t>(lim.memory);
    j.h.reset(new hold{path.c_str(),
                       argv.data(),
                       sh_argv.data(),
                       {cpu, cpu + 1},
                       {data, data},
                       stack,
                       input,
                       out[1],
                       err[1],
                       j.dir,
                       alive[0],
                       group,
                       own_users ? uid_map : nullptr,
                       gid_map,
                       &reset,
                       !filter.empty(),
                       &allowed});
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

// Takes in a job whose start has ended: the helper's ends of the pipes
// closed, and the run watched from now on.  False, said, when it could not
// be started.
bool runs::started(job &j, std::string &trouble)
{
    // The helper reads its own copies of these, which it has had since the
    // clone, from the hold: the judge's are closed by their numbers alone.
    j.pending = false;
    for (const int fd : {j.h->in, j.h->out, j.h->err})
        close(fd);
    if (j.pid < 0) {
        trouble = cannot("start", "a run", j.why);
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

// The solution's process, once its helper has told it, and its pidfd and
// CPU clock.
bool find_held(job &j)
{
    if (j.held > 0)
        return true;
    const pid_t pid = j.h->held.load();
    if (pid <= 0)
        return false;
    j.held = pid;
    j.held_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    j.has_clock = clock_getcpuclockid(pid, &j.clock) == 0;
    return true;
}

// Kills the run: the solution by its pidfd and its group, so that its
// helper tells how far it got and, in a namespace, ends the rest; the
// helper too, by its pidfd, where the solution is not known or the run is
// to go wholly.  The solution's peak is read first, as a kill ends it
// without an exit stop.
void halt(job &j, bool wholly = false)
{
    if (find_held(j)) {
        if (j.peak < 0)
            j.peak = peak_of(j.held);
        kill(-j.held, SIGKILL);
        if (j.held_fd >= 0 && syscall(SYS_pidfd_send_signal, j.held_fd, SIGKILL, nullptr, 0) == 0 && !wholly)
            return;
    }
    if (j.pidfd < 0 || syscall(SYS_pidfd_send_signal, j.pidfd, SIGKILL, nullptr, 0) != 0)
        kill(j.pid, SIGKILL);
}

// What the pipes hold now, without waiting: of standard output what
// judging it needs, up to the limit and a byte more, and of standard error the last line that is not
// empty, up to 200 bytes of it.
void take(job &j, const limits &lim)
{
    char buf[65536];
    while (j.out >= 0) {
        const std::size_t got = ready(j.out, buf, sizeof buf);
        if (got == 0)
            break;
        // Judged as it comes, up to the limit; a byte past it ends the run.
        const auto room = static_cast<std::size_t>(lim.output + 1 - j.o.out.bytes);
        j.o.out.take(buf, std::min(room, got));
        if (j.o.out.bytes > lim.output) {
            j.o.how = outcome::end::output;
            j.stopped = true;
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
            } else if (j.line.size() < 200) {
                j.line += buf[k];
            }
        }
    }
}

// How a run that no limit stopped ended, from its wait status.
void ended_as(outcome &o, int status, bool unfit, const limits &lim)
{
    if (WIFEXITED(status)) {
        o.how = outcome::end::exited;
        o.code = WEXITSTATUS(status);
        return;
    }
    o.how = outcome::end::signalled;
    o.code = WTERMSIG(status);
    o.unfit = unfit;
    // The CPU limit's own signal, or the kill that follows it; a SIGXCPU
    // the solution raised itself, before the limit, is its own failure.
    if ((o.code == SIGXCPU || o.code == SIGKILL) && o.cpu >= std::ceil(lim.cpu) - 0.01)
        o.how = outcome::end::cpu;
}

bool runs::finish(job &j, std::string &trouble)
{
    int status = 0;
    while (waitpid(j.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const hold &h = *j.h;
    // A helper that was killed leaves its orphans to the judge.
    const bool told = WIFEXITED(status);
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
    if (!o.err.empty() && o.err.back() == '\r')
        o.err.pop_back();
    o.wall = since(j.began);
    o.cpu = told ? seconds(h.ru.ru_utime) + seconds(h.ru.ru_stime) : j.cpu;
    o.peak = h.hwm >= 0 ? h.hwm : j.peak >= 0 ? j.peak : static_cast<std::int64_t>(h.ru.ru_maxrss) * 1024;
    o.refused = h.refused;
    o.shared = static_cast<std::int64_t>(h.shared);
    if (told && h.err_no != 0) {
        trouble = cannot("run", argv[0], h.err_no);
        shut(j.dir);
        remove_folder(j.dir_name);
        return false;
    }
    if (!j.stopped)
        ended_as(o, h.status, unfit, lim);
    if (o.how == outcome::end::exited && o.cpu > lim.cpu)
        o.how = outcome::end::cpu;
    shut(j.dir);
    if (const int why = remove_folder(j.dir_name); why != 0)
        o.left = j.dir_name + " could not be removed: " + std::strerror(why);
    return true;
}

void runs::release(job &j)
{
    const double now = since(j.began);
    if (now < j.release_at)
        return;
    // A solution its helper has not yet told is looked for again soon.
    if (!find_held(j)) {
        j.release_at = now + 0.001;
        return;
    }
    j.release_at = HUGE_VAL;
    sched_setaffinity(j.held, sizeof allowed, &allowed);
}

double cpu_of(job &j)
{
    timespec used{};
    if (!find_held(j) || !j.has_clock || clock_gettime(j.clock, &used) != 0)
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
            wait = std::min(wait, std::min(j.check_at, j.release_at) - since(j.began));
        // Without a pidfd nothing else tells of its end.
        if (j.pidfd < 0 && !j.pending)
            wait = std::min(wait, 0.01);
    }
    // Looked at every tenth of a second at least while runs go on: a
    // SIGSTOP of the judge shows as a wait that lasted longer.
    if (!jobs.empty())
        wait = std::min(wait, 0.1);
    const int ms = static_cast<int>(std::ceil(std::max(wait, 0.0) * 1000));
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    if (poll(fds.data(), fds.size(), ms) < 0 && errno != EINTR) {
        trouble = cannot("wait for", "the runs", errno);
        return false;
    }
    // The flags say what came; the bytes only woke the wait.
    if (fds[0].revents != 0) {
        char buf[64];
        while (read(signal_pipe[0], buf, sizeof buf) > 0) {
        }
    }
    if (to_stop != 0)
        suspend();
    if (continued != 0) {
        continued = 0;
        // The judge was stopped (SIGSTOP, which it cannot catch) for at
        // least this long past its wait: no run's wall clock counts it.
        skip(since(before) - ms / 1000.0);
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
            release(j);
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
        for (int *fd : {&j.out, &j.err, &j.pidfd, &j.held_fd, &j.dir})
            shut(*fd);
        if (!j.dir_name.empty())
            remove_folder(j.dir_name);
    }
    jobs.clear();
    if (group)
        sweep();
}

// Sends sig to every solution and its group.
void runs::signal_runs(int sig)
{
    for (auto &p : jobs) {
        job &j = *p;
        if (j.pending || !find_held(j))
            continue;
        kill(-j.held, sig);
        if (j.held_fd < 0 || syscall(SYS_pidfd_send_signal, j.held_fd, sig, nullptr, 0) != 0)
            kill(j.held, sig);
    }
}

// Stops the solutions and then the judge, as a stop asked of it would
// have; once continued, continues them, the time stopped not counted.
void runs::suspend()
{
    to_stop = 0;
    signal_runs(SIGSTOP);
    timespec began{};
    clock_gettime(CLOCK_MONOTONIC, &began);
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(SIGTSTP);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
    continued = 0;
    skip(since(began));
    signal_runs(SIGCONT);
}

// Moves every run's start later by gap seconds.
void runs::skip(double gap)
{
    if (gap <= 0)
        return;
    const auto ns = static_cast<long long>(gap * 1e9);
    for (auto &p : jobs) {
        timespec &t = p->began;
        const long long at = static_cast<long long>(t.tv_nsec) + ns % 1000000000;
        t.tv_sec += static_cast<time_t>(ns / 1000000000 + at / 1000000000);
        t.tv_nsec = static_cast<long>(at % 1000000000);
    }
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

// Ends the judge as the signal caught would have, once its runs are gone
// and before_dying has been called.
[[noreturn]] void die(runs &r, const std::function<void()> &before_dying)
{
    const int sig = caught;
    r.stop_all();
    if (before_dying)
        before_dying();
    end_by_signal(sig, 128 + sig);
}

} // namespace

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
             std::string &trouble, const std::function<void()> &before_dying)
{
    runs r(s, l, jobs);
    if (!r.begin(trouble))
        return false;
    // Said once, where it runs the weaker way.
    static bool said = false;
    if (count > 0 && (!how_held().namespaces || !how_held().traced) && !said) {
        report(runs_held());
        said = true;
    }
    for (std::size_t i = 0; i < count || r.running() > 0;) {
        if (caught != 0)
            die(r, before_dying);
        while (i < count && r.running() < static_cast<std::size_t>(jobs)) {
            const char *in = next(i);
            if (caught != 0)
                die(r, before_dying);
            if (in != nullptr && !r.launch(i, in, trouble))
                return false;
            ++i;
        }
        if (r.running() > 0 && !r.step(done, trouble))
            return false;
    }
    if (caught != 0)
        die(r, before_dying);
    return true;
}

bool is_terminal_stderr()
{
    return isatty(2) == 1;
}

std::string missing_interpreter(const std::string &path)
{
    char head[256] = {};
    get_file(path.c_str(), head, sizeof head);
    if (head[0] != '#' || head[1] != '!')
        return "";
    std::string line(head + 2, std::strcspn(head + 2, "\n"));
    const std::size_t from = line.find_first_not_of(" \t");
    if (from == std::string::npos)
        return "";
    const std::string interpreter = line.substr(from, line.find_first_of(" \t\r", from) - from);
    return access(interpreter.c_str(), X_OK) == 0 ? "" : interpreter;
}

std::string runs_held()
{
    const holding &h = how_held();
    const std::string traced =
        h.traced ? "" : "; solutions not traced, as the system refuses it: peaks from rusage, refusals not seen";
    if (h.namespaces)
        return std::string("runs held in PID namespaces") + (h.own_users ? ", each with a user namespace" : "") +
               traced;
    return "runs held by their process groups, as the system refuses PID namespaces (" + h.why +
           "): what leaves a run's group outlives a judge killed by SIGKILL" + traced;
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
memory_input::~memory_input()
{
    if (held >= 0)
        close(static_cast<int>(held));
}

bool memory_input::hold(const std::string &bytes, int &err)
{
    const int fd = memfd_create("parityjudge-input", MFD_CLOEXEC);
    held = fd;
    if (fd < 0) {
        err = errno;
        return false;
    }
    name = "/proc/self/fd/" + std::to_string(fd);
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            err = put < 0 ? errno : EIO;
            return false;
        }
        at += static_cast<std::size_t>(put);
    }
    return true;
}

int caught_signal()
{
    return caught;
}
