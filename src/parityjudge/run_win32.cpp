// The runs on Windows.  Each solution is created suspended, put in a job
// object of its own and then resumed: the job kills the whole tree when it
// is closed (and so when the judge dies), holds the memory limit, and
// counts the CPU time of every process in it.  A job's own CPU limit counts
// user time alone, so both are polled instead.  Each run has a thread of
// its own, and each of its pipes a reader: anonymous pipes cannot be waited
// on.  Under Wine, job objects kill the tree but hold no limit and count no
// time: there the times are 0.000 and only the wall clock stops a spinning
// solution.
#include "run.h"

#include "errno_win32.h"
#include "report.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::atomic<bool> caught{false};
HANDLE wake = nullptr;    // set when a run ends or Ctrl+C comes
HANDLE cleaned = nullptr; // set once the runs are stopped after Ctrl+C

// Ctrl+C, Ctrl+Break, the console closed: the runs are stopped and their
// folders removed first, then the judge ends with the status of a Ctrl+C.
// Not ExitProcess, which would run the C library's exit work while the
// loop's thread is still in it.
BOOL WINAPI on_console(DWORD /*event*/)
{
    caught = true;
    SetEvent(wake);
    WaitForSingleObject(cleaned, 10000);
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

// Only one process is created at a time, so that none inherits another
// run's pipes: its handles are inheritable only meanwhile.
std::mutex creating;

std::wstring wide(const std::string &s)
{
    return fs::path(s).wstring();
}

// An argument as the C runtime splits a command line.
void append_quoted(std::wstring &line, const std::wstring &a)
{
    if (!line.empty())
        line += L' ';
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += a;
        return;
    }
    line += L'"';
    std::size_t slashes = 0;
    for (const wchar_t c : a) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        line += c;
    }
    line.append(slashes * 2, L'\\');
    line += L'"';
}

// Removes the folder and all it holds, never following a link or junction:
// the link itself goes.
bool remove_tree(const std::wstring &dir)
{
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = d.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring p = dir + L"\\" + name;
            SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL & ~FILE_ATTRIBUTE_READONLY);
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                DeleteFileW(p.c_str());
            else if ((d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                RemoveDirectoryW(p.c_str());
            else
                remove_tree(p);
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    return RemoveDirectoryW(dir.c_str()) != 0;
}

struct reader {
    HANDLE pipe = nullptr;
    std::string text;
    std::size_t keep = 0;   // bytes kept; the rest is read and dropped
    bool last_line = false; // text is the last line that is not empty, up to keep bytes
    HANDLE job = nullptr;   // stopped when more than keep comes, if set
    bool over = false;
    std::string line; // with last_line, the line under way
};

// Takes n bytes into the last line that is not empty.
void take_line(reader &r, const char *buf, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k) {
        if (buf[k] == '\n') {
            if (!r.line.empty() && r.line != "\r")
                r.text = r.line;
            r.line.clear();
        } else if (r.line.size() < r.keep) {
            r.line += buf[k];
        }
    }
}

DWORD WINAPI read_pipe(void *p)
{
    auto &r = *static_cast<reader *>(p);
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(r.pipe, buf, sizeof buf, &got, nullptr) && got > 0) {
        if (r.last_line) {
            take_line(r, buf, got);
            continue;
        }
        const std::size_t room = r.keep + 1 - std::min(r.keep + 1, r.text.size());
        r.text.append(buf, std::min<std::size_t>(room, got));
        if (r.job != nullptr && r.text.size() > r.keep) {
            r.over = true;
            TerminateJobObject(r.job, 1);
            break;
        }
    }
    if (r.last_line && !r.line.empty() && r.line != "\r")
        r.text = r.line;
    return 0;
}

double job_cpu(HANDLE job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION a{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &a, sizeof a, nullptr))
        return 0;
    return static_cast<double>(a.TotalUserTime.QuadPart + a.TotalKernelTime.QuadPart) / 1e7;
}

std::wstring temp_root()
{
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    std::wstring root(buf, n);
    while (!root.empty() && (root.back() == L'\\' || root.back() == L'/'))
        root.pop_back();
    return root;
}

struct run {
    const solution *s = nullptr;
    const limits *lim = nullptr;
    std::size_t index = 0;
    std::string input;
    outcome o;
    std::string trouble;
    HANDLE thread = nullptr;
};

std::string failure(const char *what, const std::string &name)
{
    return cannot(what, name, errno_of(GetLastError()));
}

// A fresh empty folder under the temporary folder, or empty, said.
std::wstring make_folder(std::string &trouble)
{
    std::random_device rd;
    const std::wstring root = temp_root();
    for (int tries = 0; tries < 100; ++tries) {
        std::wstring d = root + L"\\parityjudge-" + std::to_wstring(rd()) + std::to_wstring(rd());
        if (CreateDirectoryW(d.c_str(), nullptr))
            return d;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    trouble = failure("make a folder in", fs::path(root).string());
    return {};
}

// What one run holds.
struct held {
    HANDLE in = nullptr, out_r = nullptr, out_w = nullptr, err_r = nullptr, err_w = nullptr, job = nullptr;
    HANDLE port = nullptr; // the job's messages: a commit its limit refused among them
    PROCESS_INFORMATION pi{};
};

// The run's job: the tree killed when it is closed, the memory limit, and
// the port its messages come to.
bool make_job(run &r, held &h)
{
    h.job = CreateJobObjectW(nullptr, nullptr);
    if (h.job == nullptr) {
        r.trouble = failure("make", "a job object");
        return false;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION x{};
    x.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                         JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    x.ProcessMemoryLimit = static_cast<SIZE_T>(std::min<std::int64_t>(r.lim->memory, SIZE_MAX / 2));
    SetInformationJobObject(h.job, JobObjectExtendedLimitInformation, &x, sizeof x);
    h.port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (h.port != nullptr) {
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT to{h.job, h.port};
        SetInformationJobObject(h.job, JobObjectAssociateCompletionPortInformation, &to, sizeof to);
    }
    return true;
}

// What the job tells of its memory: its peak, and whether its limit refused
// a process's commit.
void job_memory(const held &h, outcome &o)
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION x{};
    if (QueryInformationJobObject(h.job, JobObjectExtendedLimitInformation, &x, sizeof x, nullptr) &&
        x.PeakProcessMemoryUsed > 0)
        o.peak = static_cast<std::int64_t>(x.PeakProcessMemoryUsed);
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED ov = nullptr;
    while (h.port != nullptr && GetQueuedCompletionStatus(h.port, &message, &key, &ov, 0))
        o.refused = o.refused || message == JOB_OBJECT_MSG_PROCESS_MEMORY_LIMIT;
}

// The solution created suspended in folder dir, in a job of its own.
bool start_one(run &r, const std::wstring &dir, held &h)
{
    h.in = CreateFileW(wide(r.input).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (h.in == INVALID_HANDLE_VALUE) {
        h.in = nullptr;
        r.trouble = failure("read", r.input);
        return false;
    }
    if (!CreatePipe(&h.out_r, &h.out_w, nullptr, 0) || !CreatePipe(&h.err_r, &h.err_w, nullptr, 0)) {
        r.trouble = failure("make", "a pipe");
        return false;
    }
    if (!make_job(r, h))
        return false;
    std::wstring line;
    for (const auto &a : r.s->args)
        append_quoted(line, wide(a));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = h.in;
    si.hStdOutput = h.out_w;
    si.hStdError = h.err_w;
    bool made = false;
    {
        const std::lock_guard<std::mutex> one(creating);
        for (HANDLE c : {h.in, h.out_w, h.err_w})
            SetHandleInformation(c, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        made = CreateProcessW(wide(r.s->path).c_str(), line.data(), nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr, dir.c_str(), &si, &h.pi) != 0;
        if (!made)
            r.trouble = failure("run", r.s->args[0]);
        // Closed at once: another run's process must not inherit them.
        for (HANDLE *c : {&h.in, &h.out_w, &h.err_w}) {
            CloseHandle(*c);
            *c = nullptr;
        }
    }
    if (made && !AssignProcessToJobObject(h.job, h.pi.hProcess)) {
        r.trouble = failure("run", r.s->args[0]);
        TerminateProcess(h.pi.hProcess, 1);
        return false;
    }
    return made;
}

// Runs it to its end or a limit, and reads what it printed.
void wait_one(run &r, held &h)
{
    const limits &lim = *r.lim;
    reader out{h.out_r, {}, static_cast<std::size_t>(lim.output), false, h.job, false, {}};
    reader err{h.err_r, {}, 200, true, nullptr, false, {}};
    HANDLE readers[2] = {CreateThread(nullptr, 0, read_pipe, &out, 0, nullptr),
                         CreateThread(nullptr, 0, read_pipe, &err, 0, nullptr)};
    const auto began = std::chrono::steady_clock::now();
    ResumeThread(h.pi.hThread);
    while (WaitForSingleObject(h.pi.hProcess, 20) != WAIT_OBJECT_0) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        const bool cpu_over = job_cpu(h.job) > lim.cpu;
        if (cpu_over || wall > wall_bound(lim) || caught) {
            r.o.how = cpu_over ? outcome::end::cpu : outcome::end::wall;
            TerminateJobObject(h.job, 1);
            WaitForSingleObject(h.pi.hProcess, INFINITE);
            break;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(h.pi.hProcess, &code);
    r.o.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    r.o.cpu = job_cpu(h.job);
    job_memory(h, r.o);
    // What is left of the tree goes, and with it the pipes' other ends; a
    // process that left the job may still hold one, and is not waited for
    // long.
    const bool stopped = r.o.how != outcome::end::exited;
    TerminateJobObject(h.job, 1);
    if (WaitForMultipleObjects(2, readers, TRUE, 1000) == WAIT_TIMEOUT)
        for (HANDLE t : readers)
            CancelSynchronousIo(t);
    WaitForMultipleObjects(2, readers, TRUE, INFINITE);
    for (HANDLE t : readers)
        CloseHandle(t);
    if (out.over)
        r.o.how = outcome::end::output;
    else if (!stopped)
        r.o.code = static_cast<int>(code);
    if (r.o.how == outcome::end::exited && r.o.cpu > lim.cpu)
        r.o.how = outcome::end::cpu;
    r.o.out.take(out.text.data(), std::min(out.text.size(), static_cast<std::size_t>(lim.output)));
    r.o.err = err.text;
    if (!r.o.err.empty() && r.o.err.back() == '\r')
        r.o.err.pop_back();
}

// One case's run, start to end, its folder removed after it.
void run_one(run &r)
{
    const std::wstring dir = make_folder(r.trouble);
    if (dir.empty())
        return;
    held h;
    if (start_one(r, dir, h))
        wait_one(r, h);
    for (HANDLE c : {h.in, h.out_w, h.err_w, h.out_r, h.err_r, h.pi.hProcess, h.pi.hThread, h.job, h.port})
        if (c != nullptr)
            CloseHandle(c);
    if (!remove_tree(dir) && r.trouble.empty())
        r.trouble = failure("remove", fs::path(dir).string());
}

DWORD WINAPI run_thread(void *p)
{
    run_one(*static_cast<run *>(p));
    SetEvent(wake);
    return 0;
}

} // namespace

bool find_command(const std::string &name, std::string &path, int &err)
{
    std::error_code ec;
    // A name as typed, then with .exe, as the command interpreter tries it.
    const auto found = [&](const fs::path &p) {
        for (const fs::path &c : {p, fs::path(p).concat(".exe")})
            if (fs::is_regular_file(c, ec)) {
                path = fs::absolute(c, ec).string();
                return true;
            }
        return false;
    };
    const fs::path p = fs::path(name);
    if (name.find_first_of("/\\:") != std::string::npos) {
        if (found(p))
            return true;
        err = ENOENT;
        return false;
    }
    if (found(fs::current_path(ec) / p))
        return true;
    const char *list = std::getenv("PATH");
    std::string dirs = list != nullptr ? list : "";
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t semi = std::min(dirs.find(';', at), dirs.size());
        const std::string dir = dirs.substr(at, semi - at);
        if (!dir.empty() && found(fs::path(dir) / p))
            return true;
        at = semi + 1;
    }
    err = ENOENT;
    return false;
}

bool run_all(const solution &s, const limits &l, int jobs, std::size_t count, const next_fn &next, const done_fn &done,
             std::string &trouble, const std::function<void()> &before_dying)
{
    if (wake == nullptr) {
        wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        cleaned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        SetConsoleCtrlHandler(on_console, TRUE);
    }
    std::vector<run *> active;
    bool failed = false;
    for (std::size_t i = 0; (i < count && !failed && !caught) || !active.empty();) {
        while (i < count && !failed && !caught && active.size() < static_cast<std::size_t>(jobs)) {
            const char *in = next(i);
            if (in != nullptr) {
                auto *r = new run{&s, &l, i, in, {}, {}, nullptr};
                r->thread = CreateThread(nullptr, 0, run_thread, r, 0, nullptr);
                active.push_back(r);
            }
            ++i;
        }
        if (active.empty())
            continue;
        WaitForSingleObject(wake, 100);
        for (std::size_t k = 0; k < active.size();) {
            run *r = active[k];
            if (WaitForSingleObject(r->thread, 0) != WAIT_OBJECT_0) {
                ++k;
                continue;
            }
            CloseHandle(r->thread);
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(k));
            if (!r->trouble.empty() && !failed) {
                trouble = r->trouble;
                failed = true;
                caught = true; // the others stop too
            } else if (!failed && !caught) {
                // A run that Ctrl+C stopped is judged by no line.
                done(r->index, r->o);
            }
            delete r;
        }
    }
    if (caught && !failed) {
        // Ctrl+C: the runs are gone; the console handler ends the judge.
        if (before_dying)
            before_dying();
        SetEvent(cleaned);
        Sleep(INFINITE);
    }
    return !failed;
}

std::string runs_held()
{
    return "runs held in job objects";
}

bool is_terminal_stderr()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::string missing_interpreter(const std::string & /*path*/)
{
    return "";
}

std::string signal_name(int sig)
{
    return "signal " + std::to_string(sig);
}

memory_input::~memory_input()
{
    if (held != -1)
        CloseHandle(reinterpret_cast<HANDLE>(held)); // NOLINT(performance-no-int-to-ptr)
}

bool memory_input::hold(const std::string &bytes, int &err)
{
    std::random_device rd;
    const std::wstring root = temp_root();
    HANDLE h = INVALID_HANDLE_VALUE;
    std::wstring w;
    for (int tries = 0; tries < 100 && h == INVALID_HANDLE_VALUE; ++tries) {
        w = root + L"\\parityjudge-input-" + std::to_wstring(rd()) + std::to_wstring(rd());
        // The run opens it by name while this handle holds it, so every
        // sharing is allowed; it goes with the last handle closed.
        h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        err = errno_of(GetLastError());
        return false;
    }
    held = reinterpret_cast<std::intptr_t>(h);
    name = fs::path(w).string();
    for (std::size_t at = 0; at < bytes.size();) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
        DWORD put = 0;
        if (!WriteFile(h, bytes.data() + at, part, &put, nullptr) || put == 0) {
            err = errno_of(GetLastError());
            return false;
        }
        at += put;
    }
    return true;
}

int caught_signal()
{
    return 0;
}
