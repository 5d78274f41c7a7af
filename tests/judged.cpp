// The solutions parityjudge's tests judge, one program for all, the first
// argument saying which: each reads the case on standard input as a
// solution does and then behaves as its name says.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::int64_t length = 0;
// Odd values at even positions, even ones at odd positions; and the same
// with positions counted from 1, as a mistaken solution counts them.
std::int64_t x = 0, y = 0, x1 = 0, y1 = 0;

// n calls deep, each with a frame of about 100 bytes that the compiler
// cannot leave out.
volatile std::uintptr_t seen = 0;

int recurse(int n)
{
    volatile char frame[64];
    frame[0] = 0;
    // Its address taken, the frame is one of each call's own.
    seen = reinterpret_cast<std::uintptr_t>(frame);
    if (n == 0)
        return 0;
    const int below = recurse(n - 1);
    return below + 1 + frame[0];
}

// The right answer, from the values on standard input.
std::int64_t solve()
{
    std::int64_t v = 0;
    if (std::scanf("%" SCNd64, &length) != 1)
        return -2;
    for (std::int64_t j = 0; j < length && std::scanf("%" SCNd64, &v) == 1; ++j) {
        x += j % 2 == 0 && v % 2 == 1;
        y += j % 2 == 1 && v % 2 == 0;
        x1 += (j + 1) % 2 == 0 && v % 2 == 1;
        y1 += (j + 1) % 2 == 1 && v % 2 == 0;
    }
    return x == y ? x : -1;
}

// The usual wrong answers, each as its own solution would print it.
bool mistaken(const std::string &how)
{
    static const struct {
        const char *how;
        std::int64_t (*answer)();
    } mistakes[] = {
        {"minus-one", [] { return std::int64_t{-1}; }},
        {"zero", [] { return std::int64_t{0}; }},
        {"unchecked", [] { return x; }},
        {"every", [] { return x + y; }},
        {"larger", [] { return std::max(x, y); }},
        {"from-one", [] { return x1 == y1 ? x1 : -1; }},
    };
    for (const auto &m : mistakes)
        if (how == m.how) {
            std::printf("%" PRId64 "\n", m.answer());
            return true;
        }
    return false;
}

// Spins for ms of CPU time.
void burn(int ms)
{
    const std::clock_t until = std::clock() + static_cast<std::clock_t>(ms) * CLOCKS_PER_SEC / 1000;
    volatile std::uint64_t k = 0;
    while (std::clock() < until)
        k = k + 1;
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int process_id()
{
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

// A child that sleeps with standard output open, its number in file.
void leave_child(const char *self, const char *file)
{
#ifdef _WIN32
    std::string line = std::string("\"") + self + "\" sleep";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        std::exit(9);
    std::ofstream(file) << pi.dwProcessId << "\n";
#else
    (void)self;
    const pid_t pid = fork();
    if (pid == 0) {
        pause(30000);
        _exit(0);
    }
    std::ofstream(file) << pid << "\n";
#endif
}

} // namespace

int main(int argc, char **argv)
{
    const std::string how = argc > 1 ? argv[1] : "right";
    if (how == "sleep") {
        pause(60000);
        return 0;
    }
    if (how == "log" && argc > 2) {
        // Its input kept, appended to the file argv[2], then answered.
        std::string in;
        for (int c; (c = std::getchar()) != EOF;)
            in += static_cast<char>(c);
        std::ofstream(argv[2], std::ios::app | std::ios::binary) << in << "\n";
        std::istringstream values(in);
        std::int64_t n = 0, v = 0;
        values >> n;
        for (std::int64_t j = 0; j < n && values >> v; ++j) {
            x += j % 2 == 0 && v % 2 == 1;
            y += j % 2 == 1 && v % 2 == 0;
        }
        std::printf("%" PRId64 "\n", x == y ? x : -1);
        return 0;
    }
    const std::int64_t a = solve();
    if (mistaken(how))
        return 0;
    // Right, but for a crash on an array longer than 5, or a spin past 3.
    if ((how == "crash-past-5" && length > 5) || (how == "spin-past-3" && length > 3)) {
        if (how == "crash-past-5")
            std::abort();
        volatile std::uint64_t k = 0;
        for (;;)
            k = k + 1;
    }
    if (how == "burn" && argc > 2)
        burn(std::atoi(argv[2]));
    if (how == "crash-past-5" || how == "spin-past-3" || how == "burn") {
        std::printf("%" PRId64 "\n", a);
        return 0;
    }
    if (how == "right" || how == "crlf" || how == "slow" || how == "mark" || how == "close" || how == "nap") {
        if (how == "slow")
            pause(static_cast<int>(40 * (3 - length % 4)));
        if (how == "nap")
            pause(800);
        if (how == "mark" && argc > 2)
            std::ofstream(argv[2], std::ios::app | std::ios::binary) << "ran\n";
        std::printf(how == "crlf" ? "\r\n  %" PRId64 "\r\n" : "%" PRId64 "\n", a);
        if (how == "close") {
            std::fclose(stdout);
            pause(200);
        }
        return 0;
    }
    if (how == "wrong")
        std::printf("12345\n");
    else if (how == "word")
        std::printf("answer: %" PRId64 "\n", a);
    else if (how == "far")
        std::printf("%" PRId64 "%s3\n", a, std::string(10000, ' ').c_str());
    else if (how == "two")
        std::printf("%" PRId64 " %" PRId64 "\n", a, a);
    else if (how == "exit3") {
        std::fprintf(stderr, "bad input\nand more\n");
        return 3;
    } else if (how == "segv") {
        std::fflush(stdout);
#ifdef _WIN32
        // An access violation, as a null pointer's write is on Windows.
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
#else
        std::raise(SIGSEGV);
#endif
    } else if (how == "spin") {
        // Named by the clock as well: in a PID namespace of its own every
        // run has the same number.
        if (argc > 2)
            std::ofstream(std::string(argv[2]) + "/" + std::to_string(process_id()) + "-" +
                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))
                << "\n";
        volatile std::uint64_t k = 0;
        for (;;)
            k = k + 1;
    } else if (how == "child") {
        leave_child(argv[0], argc > 2 ? argv[2] : "child");
        std::printf("%" PRId64 "\n", a);
    } else if (how == "hog") {
        // Touched, so that it is resident; past 512 MiB a system that sets
        // no limit is taken to have none.
        std::vector<std::unique_ptr<char[]>> held;
        for (int mib = 0; mib < 512; ++mib) {
            held.emplace_back(new char[1 << 20]);
            std::memset(held.back().get(), 1, 1 << 20);
        }
        std::printf("%" PRId64 "\n", a);
    } else if (how == "flood") {
        static const char text[] = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 ";
        while (std::fwrite(text, 1, sizeof text - 1, stdout) == sizeof text - 1) {
        }
    } else if (how == "abort") {
        std::fflush(stdout);
        std::abort();
    } else if (how == "term") {
        std::raise(SIGTERM);
    } else if (how == "throw") {
        throw std::runtime_error("no answer for this array");
    } else if (how == "deep") {
        // About 100 MiB of stack, 10^6 calls deep.
        std::printf("%" PRId64 "\n", a + recurse(1000000) - 1000000);
#ifndef _WIN32
    } else if (how == "xcpu") {
        std::raise(SIGXCPU);
    } else if (how == "join") {
        // Into the group of the process that started it, then a wait.
        setpgid(0, getpgid(getppid()));
        pause(60000);
    } else if (how == "setsid" || how == "double") {
        // A child that leaves the session, or a grandchild whose parent has
        // gone, sleeping on: the answer is right.
        if (fork() == 0) {
            if (how == "setsid")
                setsid();
            else if (fork() != 0)
                _exit(0);
            pause(60000);
            _exit(0);
        }
        std::printf("%" PRId64 "\n", a);
    } else if (how == "hang" && argc > 2) {
        // Every way of leaving the run at once, and no answer: a child in
        // a session of its own, an orphaned grandchild, itself asleep; its
        // mark in the folder argv[2] once they are all there.
        if (fork() == 0) {
            setsid();
            pause(60000);
            _exit(0);
        }
        if (fork() == 0) {
            if (fork() == 0)
                pause(60000);
            _exit(0);
        }
        std::ofstream(std::string(argv[2]) + "/" + std::to_string(process_id()) + "-" +
                      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))
            << "\n";
        pause(60000);
    } else if (how == "stack") {
        // The stack's limit cannot be raised past what the judge allows.
        rlimit r{RLIM_INFINITY, RLIM_INFINITY};
        std::printf("%" PRId64 "\n", setrlimit(RLIMIT_STACK, &r) == 0 ? -5 : a);
    } else if (how == "map" && argc > 2) {
        // A large file mapped and read through: its pages are resident, but
        // they are the file's, not the solution's data.
        const int fd = open(argv[2], O_RDONLY);
        struct stat st {};
        fstat(fd, &st);
        const auto n = static_cast<std::size_t>(st.st_size);
        const auto *m = static_cast<const volatile char *>(mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0));
        std::int64_t sum = 0;
        for (std::size_t k = 0; m != MAP_FAILED && k < n; k += 4096)
            sum += m[k];
        std::printf("%" PRId64 "\n", a + sum);
    } else if (how == "tree" && argc > 2) {
        // Folders inside folders, deeper than the judge has descriptors.
        for (int k = std::atoi(argv[2]); k > 0; --k)
            if (mkdir("d", 0700) != 0 || chdir("d") != 0)
                return 9;
        std::printf("%" PRId64 "\n", a);
    } else if (how == "alloc" || how == "survive") {
        // One allocation of 200 MiB, over the tests' 64 MiB limit: a
        // solution that ends on its refusal, and one that goes on without.
        void *volatile big = std::malloc(std::size_t{200} << 20);
        if (big == nullptr && how == "alloc") {
            std::fputs("out of memory\n", stderr);
            return 1;
        }
        std::free(big);
        std::printf("%" PRId64 "\n", a);
    } else if (how == "shared") {
        // 200 MiB of shared memory, touched, which the data limit does not
        // bound.
        const std::size_t n = std::size_t{200} << 20;
        auto *m = static_cast<char *>(mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        if (m != MAP_FAILED)
            std::memset(m, 1, n);
        std::printf("%" PRId64 "\n", a);
    } else if (how == "unfolder") {
        // Its own folder removed, empty.
        char here[4096];
        if (getcwd(here, sizeof here) == nullptr || chdir("/") != 0 || rmdir(here) != 0)
            return 9;
        std::printf("%" PRId64 "\n", a);
#endif
    } else if (how == "files") {
        // What a solution may leave in its folder: files, folders, a link to
        // the test case (argv[2]) and a folder it may not enter.
        namespace fs = std::filesystem;
        fs::create_directories("sub/deeper");
        std::ofstream("a.txt") << "a\n";
        std::ofstream("sub/deeper/b.txt") << "b\n";
        if (argc > 2) {
            std::error_code ec;
            fs::create_symlink(argv[2], "link", ec);
            fs::create_directory_symlink(fs::path(argv[2]).parent_path(), "folder_link", ec);
        }
#ifndef _WIN32
        mkdir("shut", 0700);
        std::ofstream("shut/c.txt") << "c\n";
        chmod("shut", 0);
#endif
        std::printf("%" PRId64 "\n", a);
    }
    return 0;
}
