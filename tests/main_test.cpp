// The built program, run end to end in a scratch directory.
#include "answer.h"
#include "gen.h"
#include "rng.h"
#include "run_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;
#endif

namespace fs = std::filesystem;

namespace {

using tree = std::map<std::string, std::string>;

// The typical run, 2 then 5 then 1, byte for byte: CR LF after the length,
// a space after every value, no line break in the answer file.
const tree typical = {
    {".10.in", "5\r\n428469 65019170 14809359 44645706 32826829 "},
    {".10.out", "-1"},
    {".11.in", "1\r\n4912997 "},
    {".11.out", "-1"},
};

// A run of paritygen in a scratch folder (run_files.h).
class Run : public Scratch {
protected:
    // Runs the program with the given standard input; on POSIX, pre is a
    // shell fragment run first (a limit, a trap) and in may name another
    // file for standard input.
    result run(const std::string &input, const std::string &pre = "", const fs::path &in = {})
    {
        return run_with(command(), input, pre, in);
    }

    // Everything in work/: a file's bytes, or what else stands there.
    tree files() const
    {
        tree t;
        for (const auto &e : fs::directory_iterator(work)) {
            auto name = e.path().filename().string();
            if (e.is_symlink())
                t[name] = "<link>";
            else if (e.is_fifo())
                t[name] = "<fifo>";
            else if (e.is_directory())
                t[name] = "<dir>";
            else
                t[name] = slurp(e.path());
        }
        return t;
    }

public:
    // The program run: the one built beside the tests, or a copy.
    static fs::path &program()
    {
        static fs::path p = beside() / PARITYGEN_NAME;
        return p;
    }

    // Words in front of the program that run it as another user; none by
    // default.
    static std::vector<std::string> &as_user()
    {
        static std::vector<std::string> w;
        return w;
    }

    static std::vector<std::string> words() { return program_words(program(), as_user()); }

    static std::string command() { return command_of(words()); }
};

// A failure is reported in one line on standard error, nothing on standard
// output, and status 1.
void expect_failure(const result &r, const std::string &line)
{
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST_F(Run, TypicalRunWritesTheExactBytes)
{
    result r = run("2\n5\n1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), typical);
}

TEST_F(Run, SameInputSameFilesRunAfterRun)
{
    ASSERT_EQ(run("3 3 2 4").status, 0);
    tree first = files();
    EXPECT_EQ(first.at(".11.out"), "1");
    ASSERT_EQ(run("3 3 2 4").status, 0);
    EXPECT_EQ(files(), first);
}

// The files of the cases of these lengths, from case 10 on: built here a
// value at a time from the generator and the tallies, with std::to_string
// for the text.
tree cases(const std::vector<std::int64_t> &lengths)
{
    rng r;
    tree want;
    int i = 10;
    for (std::int64_t m : lengths) {
        tally t;
        std::string text = std::to_string(m) + "\r\n";
        for (std::int64_t j = 0; j < m; ++j) {
            std::int64_t x = next_value(j, [&r] { return draw(r); });
            add(t, j, x);
            text += std::to_string(x) + " ";
        }
        want["." + std::to_string(i) + ".in"] = text;
        want["." + std::to_string(i) + ".out"] = std::to_string(answer(t));
        ++i;
    }
    return want;
}

// A case many buffers long, then a short one.
TEST_F(Run, LongCasesSpanManyBuffers)
{
    ASSERT_EQ(run("2 100003 7").status, 0);
    EXPECT_EQ(files(), cases({100003, 7}));
}

TEST_F(Run, OverwritesWhatIsThere)
{
    spit(work / ".10.in", std::string(100000, 'x'));
    spit(work / ".11.out", "stale");
    ASSERT_EQ(run("2 5 1").status, 0);
    EXPECT_EQ(files(), typical);
}

// An answer file left by an earlier run goes with the case it belonged to,
// so the folder never holds half a case; the cases never reached stay.
TEST_F(Run, AbandonedCaseTakesAStaleAnswerFileAlong)
{
    ASSERT_EQ(run("3 5 1 2").status, 0);
    tree want = cases({7});
    want[".12.in"] = files().at(".12.in");
    want[".12.out"] = files().at(".12.out");
    expect_failure(run("3 7 abc"),
                   "paritygen: case 11: expected an array length, found 'abc', which is not a number\n");
    EXPECT_EQ(files(), want);
}

struct clean {
    const char *input;
    tree want;
    friend std::ostream &operator<<(std::ostream &os, const clean &c) { return os << '"' << c.input << '"'; }
};

class Inputs : public Run, public testing::WithParamInterface<clean> {};

TEST_P(Inputs, WriteTheseFiles)
{
    result r = run(GetParam().input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(files(), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Inputs,
    testing::Values(
        // no count, a first word that is plainly none, or a count that asks for
        // nothing: no files
        clean{"", {}}, clean{" \r\n\t", {}}, clean{"0", {}}, clean{"-3 5", {}}, clean{"many 5", {}},
        clean{"three 5", {}}, clean{"+ 5", {}}, clean{"- 5", {}}, clean{"+x 5", {}},
        clean{"1 0", {{".10.in", "0\r\n"}, {".10.out", "0"}}}, clean{"1 -4", {{".10.in", "-4\r\n"}, {".10.out", "0"}}},
        // the length is written back in plain decimal; 7 values mend in 3 swaps
        clean{"1 +007",
              {{".10.in", "7\r\n428469 65019170 14809359 44645706 32826829 4912996 48275438 "}, {".10.out", "3"}}},
        // what follows the last length needed is never read
        clean{"1 1 garbage", {{".10.in", "1\r\n428469 "}, {".10.out", "-1"}}},
        clean{"1 1 1O", {{".10.in", "1\r\n428469 "}, {".10.out", "-1"}}}, clean{"2\r\n5\r\n1\r\n", typical},
        clean{"2 5 1", typical}, clean{"+2 05 1", typical}));

struct broken {
    std::string input;
    std::string line;
    tree left;
    friend std::ostream &operator<<(std::ostream &os, const broken &b)
    {
        return os << testing::PrintToString(b.input.substr(0, 40));
    }
};

class Bad : public Run, public testing::WithParamInterface<broken> {};

TEST_P(Bad, StopsWithEveryFinishedCaseWhole)
{
    expect_failure(run(GetParam().input), GetParam().line);
    EXPECT_EQ(files(), GetParam().left);
}

const tree first_case = {{".10.in", typical.at(".10.in")}, {".10.out", "-1"}};

// Words that begin like a number and are none, as a typo makes them: each
// fails the case it is the length of, or, as the count, the run before any
// file is made.
std::vector<broken> typos()
{
    std::vector<broken> v;
    for (std::string w : {"1O", "10.5", "5x", "1e3", "0x10", "-3abc", "+5+", "99999999999999999999x"}) {
        v.push_back({"2 5 " + w,
                     "paritygen: case 11: expected an array length, found '" + w + "', which is not a number\n",
                     first_case});
        v.push_back({w + " 5", "paritygen: expected a case count, found '" + w + "', which is not a number\n", {}});
    }
    // A long word shows its ends and its length.
    v.push_back({"2 5 " + std::string(1000000, '0') + "x9",
                 "paritygen: case 11: expected an array length, found '0000000000000000...00000000000000x9' "
                 "(1000002 characters), which is not a number\n",
                 first_case});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Typos, Bad, testing::ValuesIn(typos()));

INSTANTIATE_TEST_SUITE_P(
    Table, Bad,
    testing::Values(
        broken{"2 5 abc", "paritygen: case 11: expected an array length, found 'abc', which is not a number\n",
               first_case},
        broken{"2 5", "paritygen: case 11: expected an array length, found end of input\n", first_case},
        broken{"2 5 \n  ", "paritygen: case 11: expected an array length, found end of input\n", first_case},
        broken{"2 5 99999999999999999999",
               "paritygen: case 11: expected an array length, found '99999999999999999999', which is out of "
               "range\n",
               first_case},
        broken{"99999999999999999999 1", "paritygen: case count '99999999999999999999' is out of range\n", {}},
        // the last case number would be one past the largest 64-bit value
        broken{"9223372036854775799 1",
               "paritygen: case count 9223372036854775799 is too large: the last case number would pass "
               "9223372036854775807\n",
               {}},
        // one less is a count the program takes: it goes on to ask for case 10's length
        broken{"9223372036854775798", "paritygen: case 10: expected an array length, found end of input\n", {}}));

// A name taken by something that is no plain file: a directory, which cannot
// be opened for writing, or a link to /dev/full, a disk that is full.  It was
// there before the program and stays; the rest of the unfinished case goes.
struct taken {
    const char *name;
    const char *what; // "<dir>" or "<link>"
    const char *input;
    const char *line;
    friend std::ostream &operator<<(std::ostream &os, const taken &t) { return os << t.name << " " << t.what; }
};

class Taken : public Run, public testing::WithParamInterface<taken> {};

TEST_P(Taken, StopsAndLeavesItAsItWas)
{
    const taken &t = GetParam();
    // An answer an earlier run left stays where the input file's name
    // cannot be written: the case is refused before it begins.
    const bool earlier = std::string(t.name) == ".11.in";
    if (earlier)
        spit(work / ".11.out", "stale");
    if (std::string(t.what) == "<dir>")
        fs::create_directory(work / t.name);
    else
        fs::create_symlink("/dev/full", work / t.name);
    expect_failure(run(t.input), t.line);
    tree want = first_case;
    want[t.name] = t.what;
    if (earlier && want[t.name] == "<dir>")
        want[".11.out"] = "stale";
    EXPECT_EQ(files(), want);
}

const taken taken_names[] = {
    {".11.in", "<dir>", "2 5 1", "paritygen: cannot create .11.in: "},
    {".11.out", "<dir>", "2 5 1", "paritygen: cannot create .11.out: "},
#ifndef _WIN32
    {".11.in", "<link>", "3 5 100000 1", "paritygen: cannot write .11.in: No space left on device\n"},
    {".11.out", "<link>", "2 5 1", "paritygen: cannot write .11.out: No space left on device\n"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Table, Taken, testing::ValuesIn(taken_names));

#ifndef _WIN32
// A write that fails halfway through a large input file: past the file-size
// limit, with SIGXFSZ left as the shell had it, write() fails with EFBIG
// instead of the signal killing the program.
TEST_F(Run, WriteFailsInTheMiddleOfALargeFile)
{
    spit(work / ".11.out", "stale");
    expect_failure(run("2 5 3000000", "ulimit -f 4096; "), "paritygen: cannot write .11.in: File too large\n");
    EXPECT_EQ(files(), first_case);
}

// A FIFO under a case's name whose reader leaves: the write fails with EPIPE
// instead of SIGPIPE ending the program without a word.
TEST_F(Run, ReaderOfAFifoLeaves)
{
    spit(work / ".11.out", "stale");
    ASSERT_EQ(mkfifo((work / ".11.in").c_str(), 0644), 0);
    expect_failure(run("2 5 100000", "(head -c 1 .11.in >/dev/null &); "),
                   "paritygen: cannot write .11.in: Broken pipe\n");
    tree want = first_case;
    want[".11.in"] = "<fifo>";
    EXPECT_EQ(files(), want);
}

#ifndef _WIN32
// A standard descriptor the caller closed is never taken by a file of ours:
// a closed standard input is named as what it is, and a run with its
// standard output and error closed writes what it writes with them open.
TEST_F(Run, ClosedStandardDescriptors)
{
    int rc = std::system((command() + " <&- 2> " + quote(io / "stderr")).c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    EXPECT_EQ(slurp(io / "stderr"), "paritygen: cannot read standard input: Bad file descriptor\n");
    EXPECT_EQ(files(), tree{});
    spit(io / "stdin", "2 5 1");
    rc = std::system((command() + " < " + quote(io / "stdin") + " >&- 2>&-").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    EXPECT_EQ(files(), typical);
}

// A length the disk cannot hold fails before a value is written, with the
// case's need and the free space, and takes its case along; the cases
// before it stay.  In a 1 MiB tmpfs, where the test may mount one: a length
// whose values would fit at two bytes each but do not at their real
// lengths, and one past any disk, whose need is estimated.
TEST_F(Run, LengthTheDiskCannotHold)
{
    if (std::system(("mount -t tmpfs -o size=1m tmpfs " + quote(work) + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no 1 MiB tmpfs can be mounted here (root may mount one)";
    fs::current_path(work); // into the mount
    const result near = run("2 5 200000");
    const tree near_left = files();
    const result far = run("2 5 9223372036854775807");
    const tree far_left = files();
    const auto free = fs::space(work).available;
    fs::current_path(top);
    EXPECT_EQ(std::system(("umount " + quote(work)).c_str()), 0);
    const std::string line = "paritygen: case 11: the length 200000 cannot fit: its files need ";
    expect_failure(near, line);
    const std::string tail = " bytes of the disk, which has " + std::to_string(free) + " free\n";
    ASSERT_GT(near.err.size(), line.size() + tail.size());
    EXPECT_EQ(near.err.substr(near.err.size() - tail.size()), tail);
    EXPECT_GT(std::stoull(near.err.substr(line.size())), free);
    expect_failure(far, "paritygen: case 11: the length 9223372036854775807 cannot fit: its files need about ");
    EXPECT_NE(far.err.find(" bytes of the disk (within 0.1 %), which has " + std::to_string(free) + " free\n"),
              std::string::npos)
        << far.err;
    const tree first = {{".10.in", typical.at(".10.in")}, {".10.out", typical.at(".10.out")}};
    EXPECT_EQ(near_left, first);
    EXPECT_EQ(far_left, first);
}
#endif

TEST_F(Run, UnreadableStandardInput)
{
    expect_failure(run("", "", io), "paritygen: cannot read standard input: Is a directory\n");
    EXPECT_EQ(files(), tree{});
}

// The lengths typed one at a time: each input file is there, empty, while
// its length is awaited, and every finished case is whole by then.
TEST_F(Run, LengthsTypedOneAtATime)
{
    // An earlier run's answer of case 11, gone before its input file is
    // touched.
    spit(work / ".11.out", "stale");
    auto wait_for = [this](const char *name) {
        for (int k = 0; k < 2000 && !fs::exists(work / name); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(work / name);
    };
    std::string cmd = command() + " > " + quote(io / "stdout") + " 2> " + quote(io / "stderr");
    std::FILE *p = popen(cmd.c_str(), "w");
    ASSERT_NE(p, nullptr);

    std::fputs("2\n", p);
    std::fflush(p);
    ASSERT_TRUE(wait_for(".10.in"));
    EXPECT_EQ(files(), (tree{{".10.in", ""}, {".11.out", "stale"}}));

    std::fputs("5\n", p);
    std::fflush(p);
    ASSERT_TRUE(wait_for(".11.in"));
    EXPECT_EQ(files(), (tree{{".10.in", typical.at(".10.in")}, {".10.out", "-1"}, {".11.in", ""}}));

    std::fputs("1\n", p);
    int rc = pclose(p);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
    EXPECT_EQ(files(), typical);
    EXPECT_EQ(slurp(io / "stdout") + slurp(io / "stderr"), "");
}

// Waits until the file holds at least size bytes; false if that takes more
// than half a minute.
bool wait_size(const fs::path &p, std::uintmax_t size)
{
    for (int k = 0; k < 30000; ++k) {
        std::error_code ec;
        std::uintmax_t n = fs::file_size(p, ec);
        if (!ec && n >= size)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Status as the shell reports it: 128 and the signal's number for a program
// the signal ended.
int shell_status(int rc)
{
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
}

// The program running with standard input from a pipe of ours.
class Live : public Run {
protected:
    int feed = -1;
    pid_t pid = -1;

    // Starts the program directly, not through a shell, so that a signal
    // sent to pid reaches the program itself, with the arguments given; its
    // output goes to io/.
    void start(const std::vector<std::string> &more = {})
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        // An emulator's process is the program's, and signals reach it.
        std::vector<std::string> args = words();
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string out = (io / "stdout").string(), err = (io / "stderr").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[0]);
        feed = fds[1];
        ASSERT_EQ(rc, 0);
    }

    void type(const std::string &text) { ASSERT_EQ(write(feed, text.data(), text.size()), ssize_t(text.size())); }

    // Closes standard input and waits for the program to end.
    int finish()
    {
        close(feed);
        feed = -1;
        int rc = 0;
        waitpid(pid, &rc, 0);
        pid = -1;
        return shell_status(rc);
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            finish();
        }
        Run::TearDown();
    }
};

// Cut short while case `at` is unfinished, by a signal.
struct cut {
    int sig;
    const char *input;
    std::uintmax_t size; // how much of case at's input file to wait for
    std::vector<std::int64_t> finished;
    friend std::ostream &operator<<(std::ostream &os, const cut &c)
    {
        return os << strsignal(c.sig) << " after " << c.size << " bytes";
    }
};

class Cut : public Live, public testing::WithParamInterface<cut> {};

// The unfinished case goes, an answer file an earlier run left under its
// name included; the finished cases and those never reached stay whole, and
// the program ends the way the signal ends it.
TEST_P(Cut, LeavesExactlyTheFinishedCases)
{
    const cut &c = GetParam();
    std::string at = std::to_string(10 + c.finished.size());
    std::string next = std::to_string(11 + c.finished.size());
    spit(work / ("." + at + ".out"), "stale");
    spit(work / ("." + next + ".in"), "not reached");
    tree want = cases(c.finished);
    want["." + next + ".in"] = "not reached";

    start();
    type(c.input);
    ASSERT_TRUE(wait_size(work / ("." + at + ".in"), c.size));
    kill(pid, c.sig);
    EXPECT_EQ(finish(), 128 + c.sig);
    EXPECT_EQ(files(), want);
    EXPECT_EQ(slurp(io / "stdout"), "");
}

// Every signal that ends a program and that a user or the system sends to
// end a run, each while the third length is awaited, its input file there
// and empty, and in the middle of a large input file, long before its end.
std::vector<cut> cuts()
{
    std::vector<cut> v;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO}) {
        v.push_back({sig, "3\n4\n2\n", 0, {4, 2}});
        v.push_back({sig, "2 5 1000000000\n", 1 << 20, {5}});
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Table, Cut, testing::ValuesIn(cuts()));

// A second run in the folder of one that is running stops before it reads
// or touches anything, and the first goes on unharmed.
TEST_F(Live, SecondRunInTheFolderStopsAtOnce)
{
    start();
    type("2 5 ");
    ASSERT_TRUE(wait_size(work / ".11.in", 0));
    const tree during = files();
    expect_failure(run("1 3"), "paritygen: another run is writing in this folder\n");
    EXPECT_EQ(files(), during);
    type("1 ");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(files(), typical);
    // The lock goes with the run.
    EXPECT_EQ(run("2 5 1").status, 0);
}

// As nohup and a shell's trap '' leave them: the run goes on.
TEST_F(Live, SignalsIgnoredAtStartStayIgnored)
{
    struct sigaction ign {};
    struct sigaction was_int {};
    struct sigaction was_hup {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ign, &was_int);
    sigaction(SIGHUP, &ign, &was_hup);
    start();
    sigaction(SIGINT, &was_int, nullptr);
    sigaction(SIGHUP, &was_hup, nullptr);

    type("2 5 ");
    ASSERT_TRUE(wait_size(work / ".11.in", 0));
    kill(pid, SIGINT);
    kill(pid, SIGHUP);
    type("1 ");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(files(), typical);
}

// Runs the program as a user whom permissions stop: the tests' own, or,
// when they run as root, whom nothing stops, nobody, from a copy of the
// program that nobody can reach.
class Unprivileged : public Live {
protected:
    fs::path was;

    void SetUp() override
    {
        Live::SetUp();
        if (geteuid() != 0)
            return;
        was = program();
        fs::copy_file(was, top / was.filename());
        fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        program() = top / was.filename();
        as_user() = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        ASSERT_EQ(chown(work.c_str(), 65534, 65534), 0);
    }

    void TearDown() override
    {
        fs::permissions(work, fs::perms::owner_all);
        if (!was.empty()) {
            program() = was;
            as_user().clear();
        }
        Live::TearDown();
    }

    // The folder as it is when a user has made it read-only.
    void read_only() { fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec); }
};

// An earlier run's pair stays whole when the case cannot be begun: an input
// file the user may write whose answer cannot be removed (a read-only
// folder), or an input file the user may not write, which is found before
// the answer is touched.
TEST_F(Unprivileged, EarlierPairKeptWholeWhenTheCaseIsRefused)
{
    const tree old = {{".10.in", "1\r\n7 "}, {".10.out", "-1"}};
    for (const auto &[name, bytes] : old) {
        spit(work / name, bytes);
        ASSERT_EQ(chown((work / name).c_str(), geteuid() == 0 ? 65534 : geteuid(), geteuid() == 0 ? 65534 : getegid()),
                  0);
    }
    fs::permissions(work / ".10.in", fs::perms::owner_read | fs::perms::owner_write);
    read_only();
    expect_failure(run("1 5"), "paritygen: cannot remove .10.out: Permission denied\n");
    EXPECT_EQ(files(), old);

    fs::permissions(work, fs::perms::owner_all);
    fs::permissions(work / ".10.in", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    expect_failure(run("1 5"), "paritygen: cannot create .10.in: Permission denied\n");
    EXPECT_EQ(files(), old);
}

// A folder the user may write in but not list cannot be locked: the run
// goes on without the lock, and without knowing which earlier answers
// there are.
TEST_F(Unprivileged, FolderThatCannotBeListed)
{
    spit(work / ".11.out", "stale");
    fs::permissions(work, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                              fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec);
    result r = run("2 5 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    fs::permissions(work, fs::perms::owner_all);
    EXPECT_EQ(files(), typical);
}

// The folder made read-only while case 11 awaits its length: its answer
// file cannot be created nor its input file removed, and the one line says
// both.
TEST_F(Unprivileged, FolderMadeReadOnlyMidRun)
{
    start();
    type("2 5 ");
    ASSERT_TRUE(wait_size(work / ".11.in", 0));
    read_only();
    type("1 ");
    EXPECT_EQ(finish(), 1);
    EXPECT_EQ(slurp(io / "stderr"),
              "paritygen: cannot create .11.out: Permission denied; cannot remove .11.in: Permission denied\n");
    tree want = first_case;
    want[".11.in"] = typical.at(".11.in");
    EXPECT_EQ(files(), want);
}
#endif

// The command line: --help or --version alone answers at once, reading
// nothing and making no file; any other argument is ignored, and the run
// writes its files as it would without.
struct arguments {
    const char *args;
    const char *starts; // standard output's first words; none for a run
};

class Arguments : public Run, public testing::WithParamInterface<arguments> {};

TEST_P(Arguments, AnswerAtOnceOrAreIgnored)
{
    const arguments &a = GetParam();
    const result r = run_with(command() + " " + a.args, "2 5 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (a.starts) {
        EXPECT_EQ(r.out.rfind(a.starts, 0), 0u) << r.out;
        EXPECT_EQ(files(), tree{});
    } else {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(files(), typical);
    }
}

// "/?" is Windows' word for help, and elsewhere just another argument.
#ifdef _WIN32
const char *const slash_help = "Usage: paritygen ";
#else
const char *const slash_help = nullptr;
#endif

INSTANTIATE_TEST_SUITE_P(Table, Arguments,
                         testing::Values(arguments{"--help", "Usage: paritygen "},
                                         arguments{"--version", "paritygen " PARITYGEN_VERSION "\n"},
                                         arguments{"x", nullptr}, arguments{"--help --version", nullptr},
                                         arguments{"-h", nullptr}, arguments{"--help=1", nullptr},
                                         arguments{"\"/?\"", slash_help}));

#ifndef _WIN32
// With standard input a terminal or a pipe that never ends, --help does
// not wait for it.
TEST_F(Live, HelpWaitsForNoInput)
{
    start({"--help"});
    int rc = 0;
    pid_t ended = 0;
    for (int k = 0; k < 10000 && ended == 0; ++k) {
        ended = waitpid(pid, &rc, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ended, pid) << "--help waits for standard input";
    pid = -1;
    EXPECT_EQ(shell_status(rc), 0);
    EXPECT_EQ(slurp(io / "stdout").rfind("Usage: paritygen ", 0), 0u);
    EXPECT_EQ(files(), tree{});
}
#endif

// Standard input as Windows tools save it: Notepad's "UTF-8 with BOM" and
// "Unicode", PowerShell 5's > and Out-File (UTF-16LE, CR LF).  The mark at
// the start says how the text is encoded; the numbers it holds are read.
struct saved {
    std::string input;
    const char *line; // the failure's message; none for a clean run
    tree want;
    friend std::ostream &operator<<(std::ostream &os, const saved &s) { return os << testing::PrintToString(s.input); }
};

// Every byte of the text as one UTF-16 unit, behind the mark.
std::string utf16(const std::string &text, bool little)
{
    std::string s = little ? "\xff\xfe" : "\xfe\xff";
    for (char c : text)
        s += little ? std::string{c, '\0'} : std::string{'\0', c};
    return s;
}

class Saved : public Run, public testing::WithParamInterface<saved> {};

TEST_P(Saved, ReadsTheNumbersItHolds)
{
    const saved &s = GetParam();
    result r = run(s.input);
    if (s.line) {
        expect_failure(r, s.line);
    } else {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
    }
    EXPECT_EQ(files(), s.want);
}

const std::string bom = "\xef\xbb\xbf";
const char *const wide_count = "paritygen: expected a case count, found '\\x00': the input looks like UTF-16 without a "
                               "byte-order mark; save it as UTF-8 or with a mark\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Saved,
    testing::Values(
        saved{bom + "2\r\n5\r\n1\r\n", nullptr, typical}, saved{utf16("2\r\n5\r\n1\r\n", true), nullptr, typical},
        saved{utf16("2 5 1", false), nullptr, typical},
        // behind a mark a word is still no count
        saved{bom + "many 5", nullptr, {}}, saved{utf16("many 5", true), nullptr, {}},
        // a mark that breaks off is no mark, and its bytes are a word
        saved{"\xef\xbb\x35 1 1", nullptr, {}}, saved{"\xff\x35 1 1", nullptr, {}},
        // UTF-16 outside ASCII, and a last byte without its other half
        saved{utf16("2 5 \xe9", true),
              "paritygen: case 11: expected an array length, found '\\u00e9', which is not a number\n", first_case},
        saved{utf16("2 5 ", true) + "1",
              "paritygen: case 11: expected an array length, found '\\x31', which is not a number\n", first_case},
        // a file is read as bytes on every platform: 0x1a is a character, not
        // the end that a Windows text stream makes of it
        saved{"1\r\n\x1a", "paritygen: case 10: expected an array length, found '\\x1a', which is not a number\n", {}},
        saved{"2 5 \x1a 1", "paritygen: case 11: expected an array length, found '\\x1a', which is not a number\n",
              first_case},
        // UTF-16 without its mark: a NUL where its characters' high halves are
        saved{utf16("2\r\n5\r\n1\r\n", true).substr(2), wide_count, {}},
        saved{utf16("2 5 1", false).substr(2), wide_count, {}},
        saved{"2 5\r\n" + utf16("1\r\n", true).substr(2),
              "paritygen: case 11: expected an array length, found '\\x00': the input looks like UTF-16 without a "
              "byte-order mark; save it as UTF-8 or with a mark\n",
              first_case}));

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
    // SIGQUIT and SIGXCPU dump a core where the program runs: none in the
    // folders the tests compare.
    const struct rlimit none {
    };
    setrlimit(RLIMIT_CORE, &none);
#endif
    // The program is built beside the tests.
    beside() = fs::absolute(fs::path(argv[0])).parent_path();
    if (!fs::exists(beside() / PARITYGEN_NAME)) {
        std::fprintf(stderr, "no program at %s\n", (beside() / PARITYGEN_NAME).string().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
