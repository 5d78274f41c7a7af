// parityjudge run end to end: a table of small solutions (judged.cpp), each
// with its verdict, the runs leaving nothing behind; the folder's cases and
// the command's name; --mistakes held against a plain reference; --stress
// finding, shrinking and keeping the usual mistakes; --expect and
// --time-limit-from.
#include "out.h"
#include "run_files.h"
#include "values_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// The times and peaks of a line, which change from run to run, as T and M.
std::string steady(const std::string &s)
{
    return std::regex_replace(std::regex_replace(s, std::regex(R"(\d+\.\d{3} s)"), "T s"), std::regex(R"(\d+\.\d MiB)"),
                              "M MiB");
}

// A line as this system's judge shows it: Wine tells no job's peak, so
// there a line has no memory figure.
std::string as_here(std::string line)
{
#ifdef _WIN32
    for (std::size_t at; (at = line.find(", M MiB")) != std::string::npos;)
        line.erase(at, 7);
#endif
    return line;
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> contents(const fs::path &dir)
{
    std::map<std::string, std::string> m;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            m[fs::relative(e.path(), dir).string()] = slurp(e.path());
    return m;
}

[[maybe_unused]] bool running(int pid)
{
#ifdef _WIN32
    (void)pid;
    return false;
#else
    // A zombie has ended: only its entry is left for its parent.
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
#endif
}

// The processes whose command line holds word, zombies left out: a run's
// processes are found by a path they were given, the same seen from any
// PID namespace.
int processes_with(const std::string &word, bool kill_them = false)
{
    int n = 0;
#ifdef _WIN32
    (void)word;
    (void)kill_them;
#else
    for (const auto &e : fs::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") == std::string::npos && running(std::stoi(pid)) &&
            slurp(e.path() / "cmdline").find(word) != std::string::npos) {
            ++n;
            if (kill_them)
                kill(std::stoi(pid), SIGKILL);
        }
    }
#endif
    return n;
}

// Kills the processes whose command line holds word.
[[maybe_unused]] void kill_with(const std::string &word)
{
    processes_with(word, true);
}

class Judge : public Scratch {
protected:
    fs::path tests, temp;
    std::string temp_was;
    bool had_temp = false;

    void SetUp() override
    {
        Scratch::SetUp();
        tests = top / "tests";
        temp = top / "tmp";
        fs::create_directories(tests);
        fs::create_directories(temp);
        // The runs' folders are made here, to be seen gone.
        const char *was = std::getenv(temp_variable);
        had_temp = was != nullptr;
        temp_was = had_temp ? was : "";
        set_temp(temp.string());
    }

#ifdef _WIN32
    static constexpr const char *temp_variable = "TMP";
    static void set_temp(const std::string &v)
    {
        _putenv_s(temp_variable, v.c_str());
    }
#else
    static constexpr const char *temp_variable = "TMPDIR";
    static void set_temp(const std::string &v)
    {
        setenv(temp_variable, v.c_str(), 1);
    }
#endif

    // The solutions' program, through the emulator of a cross-build, as
    // the judge built for that processor runs in it: the judge starts the
    // emulator, a program of this machine, by its name.
    static std::string judged()
    {
        return command_of(program_words(beside() / JUDGED_NAME));
    }

    result judge(const std::string &args)
    {
        return run_with(command_of(program_words(beside() / PARITYJUDGE_NAME)) + " " + args, "");
    }

    // Judges with the tests' own limits, short ones, on the folder tests.
    result judge_tests(const std::string &args)
    {
        return judge("--time-limit 0.3 --memory-limit 64 --tests " + quote(tests) + " " + args);
    }

    void put(std::int64_t n, const std::string &in)
    {
        spit(tests / ("." + std::to_string(n) + ".in"), in);
    }

    // Whether solutions built for this machine start under the judge: one
    // built for another processor needs the system to know its emulator,
    // and under qemu-user, which takes a clone only as a thread's or a
    // fork's, the judge cannot make the helper that holds a run (nor could
    // a solution started through qemu run under a data limit, which its
    // code buffer passes).  Any other failure is the judge's, and fails the
    // tests.
    bool can_run()
    {
        put(1, "1 2");
        const result r = judge_tests(judged() + " right");
        fs::remove(tests / ".1.in");
#ifdef PARITYGEN_EMULATOR
        if (r.err.find("cannot start a run: Invalid argument") != std::string::npos)
            return false;
#endif
        return r.err.find("Exec format error") == std::string::npos;
    }

    void TearDown() override
    {
        EXPECT_TRUE(fs::is_empty(temp)) << "a run's folder was left in " << temp;
#ifdef _WIN32
        set_temp(temp_was);
#else
        if (had_temp)
            set_temp(temp_was);
        else
            unsetenv(temp_variable);
#endif
        Scratch::TearDown();
    }
};

struct solution_case {
    const char *how;
    const char *line; // after ".10.in: ", times and peaks steadied
};

class Solutions : public Judge, public testing::WithParamInterface<solution_case> {};

// Five values: x = 2 odd ones at even positions, y = 2 even ones at odd
// ones, so the answer is 2.
const char case_text[] = "5\r\n1 2 3 4 6 ";

TEST_P(Solutions, GetTheirVerdictAndLeaveNothingBehind)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    const solution_case &c = GetParam();
    put(10, case_text);
    const auto bytes = contents(tests);
    std::string args = judged() + " " + c.how;
    if (std::string(c.how) == "child")
        args += " " + quote(top / "child");
    if (std::string(c.how) == "files")
        args += " " + quote(tests / ".10.in");
    const result r = judge_tests(args);
    const bool accepted = std::string(c.line).rfind("accepted", 0) == 0;
    std::istringstream lines(steady(r.out));
    std::string line, sum;
    std::getline(lines, line);
    std::getline(lines, sum);
#ifdef _WIN32
    // Wine counts no CPU time: there only the wall clock stops a spin.
    if (std::string(c.how) == "spin" && line == ".10.in: time limit exceeded: still running after T s (T s of CPU)")
        line = ".10.in: time limit exceeded: stopped after T s";
#endif
#ifdef PARITYGEN_EMULATOR
    // The emulator says on the solution's standard error that a signal
    // ended it, and the judge shows that first line.
    if (line.rfind(std::string(".10.in: ") + c.line + "; standard error: 'qemu: ", 0) == 0)
        line = std::string(".10.in: ") + c.line;
#endif
    EXPECT_EQ(as_here(line), as_here(std::string(".10.in: ") + c.line)) << c.how;
    EXPECT_EQ(sum.rfind(accepted ? "1 case: 1 accepted, " : "1 case: 0 accepted, ", 0), 0U) << sum;
    EXPECT_EQ(r.status, accepted ? 0 : 1) << r.err;
    EXPECT_EQ(contents(tests), bytes);
    // Nothing of the run is left once its line is out.
    EXPECT_EQ(processes_with(top.string()), 0) << c.how << ": a process of the run outlived its verdict";
}

const solution_case solutions[] = {
    {"right", "accepted, T s, M MiB"},
    {"crlf", "accepted, T s, M MiB"},
    {"close", "accepted, T s, M MiB"},
    {"files", "accepted, T s, M MiB"},
    {"child", "accepted, T s, M MiB"},
    {"wrong", "wrong answer: printed 12345, the values give 2, T s, M MiB"},
    {"word", "wrong answer: printed 'answer: 2', the values give 2, T s, M MiB"},
    {"two", "wrong answer: printed '2 2', the values give 2, T s, M MiB"},
    {"far",
     "wrong answer: printed '2               ...               3' (10002 characters), the values give 2, T s, M MiB"},
    {"nothing", "wrong answer: printed nothing, the values give 2, T s, M MiB"},
    {"exit3", "runtime error: exit status 3, T s, M MiB; standard error: 'and more'"},
#ifdef _WIN32
    {"segv", "runtime error: exit status 0xC0000005, T s, M MiB"},
#else
    {"segv", "runtime error: killed by SIGSEGV, T s, M MiB"},
    {"hog", "memory limit exceeded: an allocation past 64 MiB was refused, T s, M MiB"},
#endif
    {"spin", "time limit exceeded: stopped after T s, M MiB"},
    {"sleep", "time limit exceeded: still running after T s (T s of CPU)"},
    {"flood", "output limit exceeded: more than 1 MiB"},
};

INSTANTIATE_TEST_SUITE_P(Table, Solutions, testing::ValuesIn(solutions),
                         [](const testing::TestParamInfo<solution_case> &i) { return std::string(i.param.how); });

#ifndef _WIN32
// Solutions that try to outlive their run, or whose limits and folder are
// not the usual: each gets its verdict within the wall bound and a second,
// and leaves nothing of its run.
struct held_case {
    const char *how;  // the solution's words after the program
    const char *opts; // the judge's options besides the tests' own
    const char *line; // after ".10.in: ", times and peaks steadied
};

class Held : public Judge, public testing::WithParamInterface<held_case> {};

TEST_P(Held, EndsWithinTheBoundAndLeavesNothing)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    const held_case &c = GetParam();
    put(10, case_text);
    std::string how = c.how;
    std::string pre;
    if (how == "map") {
        // 96 MiB of a file, more than the data limit, read through a mapping.
        std::filesystem::resize_file((spit(top / "big", ""), top / "big"), std::uintmax_t{96} << 20);
        how += " " + quote(top / "big");
    } else if (how == "tree") {
        // Deeper than the judge has descriptors.
        pre = "ulimit -n 64; ";
        how += " 300";
    }
    std::string command = judged() + " " + how;
    if (how == "static")
        command = command_of(program_words(beside() / JUDGED_STATIC_NAME));
    else if (how == "wrapper")
        command = "sh -c '\"$0\" sleep & \"$0\" right' " + judged();
    const auto began = std::chrono::steady_clock::now();
    const result r =
        run_with(pre + command_of(program_words(beside() / PARITYJUDGE_NAME)) +
                     " --time-limit 0.3 --memory-limit 64 --tests " + quote(tests) + " " + c.opts + " " + command,
                 "");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::istringstream lines(steady(r.out));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, std::string(".10.in: ") + c.line) << c.how << r.err;
    EXPECT_LT(took, 1.3 + 1) << c.how;
    EXPECT_EQ(r.status, std::string(c.line).rfind("accepted", 0) == 0 ? 0 : 1) << r.err;
    EXPECT_EQ(processes_with(top.string()), 0) << c.how << ": a process of the run outlived its verdict";
}

// The last line an uncaught exception leaves on standard error, as the
// standard library the tests and their solutions are built with says it.
#ifdef _LIBCPP_VERSION
#define UNCAUGHT "libc++abi: terminating with uncaught exception of type std::runtime_error: no answer for this array"
#else
#define UNCAUGHT "  what():  no answer for this array"
#endif

INSTANTIATE_TEST_SUITE_P(
    Table, Held,
    testing::Values(
        held_case{"join", "", "time limit exceeded: still running after T s (T s of CPU)"},
        held_case{"setsid", "", "accepted, T s, M MiB"}, held_case{"double", "", "accepted, T s, M MiB"},
        held_case{"wrapper", "", "accepted, T s, M MiB"},
        held_case{"abort", "", "runtime error: killed by SIGABRT, T s, M MiB"},
        held_case{"term", "", "runtime error: killed by SIGTERM, T s, M MiB"},
        held_case{"throw", "", "runtime error: killed by SIGABRT, T s, M MiB; standard error: '" UNCAUGHT "'"},
        held_case{"xcpu", "", "runtime error: killed by SIGXCPU, T s, M MiB"},
        held_case{"stack", "", "accepted, T s, M MiB"}, held_case{"deep", "--memory-limit 256", "accepted, T s, M MiB"},
        held_case{"map", "", "accepted, T s, M MiB"},
        held_case{"static", "", "memory limit exceeded: its data does not fit in 64 MiB, T s, M MiB"},
        held_case{"alloc", "", "memory limit exceeded: an allocation past 64 MiB was refused, T s, M MiB"},
        held_case{"survive", "", "accepted, T s, M MiB"},
        held_case{"shared", "", "memory limit exceeded: a shared mapping of M MiB passes 64 MiB, T s, M MiB"},
        held_case{"tree", "", "accepted, T s, M MiB"}, held_case{"unfolder", "", "accepted, T s, M MiB"},
        held_case{"flood", "--output-limit 256", "output limit exceeded: more than 256 MiB"}),
    [](const testing::TestParamInfo<held_case> &i) { return std::string(i.param.how); });

// A stop is the user's: Ctrl+Z stops the solutions with the judge and a
// continue resumes both; after a SIGSTOP, which the judge cannot catch,
// the time it was stopped does not count toward a run's wall bound.
TEST_F(Judge, StopsWithItsRuns)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    put(10, case_text);
    const std::string mark = (top / "napping").string();
    const std::string start = command_of(program_words(beside() / PARITYJUDGE_NAME)) + " --time-limit 0.3 --tests " +
                              quote(tests) + " " + judged() + " nap " + quote(mark) + " & p=$!; sleep 0.3; ";
    // Stopped for longer than the wall bound while the solution naps.
    // In braces, so that the streams the test reads are the judge's.
    const result stopped = run_with("{ " + start + "kill -STOP $p; sleep 1.5; kill -CONT $p; wait $p; }", "");
    EXPECT_EQ(steady(stopped.out).substr(0, 29), ".10.in: accepted, T s, M MiB\n") << stopped.err;
    // The judge's state and the solution's while the judge is stopped,
    // then its verdict.  Where the tests' process group is orphaned (as a
    // job's may be where they run), the system discards the stop the judge
    // takes itself after stopping its runs: then the solution must run on
    // with it, as it must stop with a judge that stops.
    const fs::path state_file = top / "state";
    const result suspended = run_with(
        "{ " + start + "kill -TSTP $p; sleep 0.3; { ps -o stat= -p $p; ps -e -o stat=,comm=,args= | awk -v m='nap " +
            mark + "' '$2 == \"" + fs::path(JUDGED_NAME).stem().string() + "\" && index($0, m) { print $1 }'; } > " +
            quote(state_file) + "; kill -CONT $p; wait $p; }",
        "");
    const std::string states = slurp(state_file);
    const auto stopped_at = [&](std::size_t k) { return k < states.size() && (states[k] == 't' || states[k] == 'T'); };
    const std::size_t second = states.find('\n');
    EXPECT_NE(second, std::string::npos) << states;
    EXPECT_EQ(stopped_at(second + 1), stopped_at(0)) << "the judge's state, then the solution's: " << states;
    EXPECT_EQ(steady(suspended.out).substr(0, 29), ".10.in: accepted, T s, M MiB\n") << suspended.err;
}

// Killed by SIGKILL while four runs go on, each of which has left its
// session and orphaned a grandchild: in namespaces every process of every
// run ends with the judge; held by process groups, the runs' first
// processes do, as the man page says.
TEST_F(Judge, TakesEveryRunAlongWhenKilled)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    for (int n = 10; n < 14; ++n)
        put(n, case_text);
    const fs::path marks = top / "marks";
    fs::create_directories(marks);
    const std::string judge_line = command_of(program_words(beside() / PARITYJUDGE_NAME));
    const bool namespaces = judge("--version").out.find("in PID namespaces") != std::string::npos;
    const result r = run_with(judge_line + " --jobs 4 --time-limit 30 --tests " + quote(tests) + " " + judged() +
                                  " hang " + quote(marks) + " & p=$!; n=0; while [ $(ls " + quote(marks) +
                                  " | wc -l) -lt 4 ] && [ $n -lt 1000 ]; do n=$((n+1)); sleep 0.01; done; kill -9 $p",
                              "");
    ASSERT_EQ(std::distance(fs::directory_iterator(marks), fs::directory_iterator()), 4) << r.err;
    // Without namespaces the processes that left a run's group outlive the
    // judge: only the runs' first processes, named by their marks, count.
    std::vector<int> first;
    for (const auto &e : fs::directory_iterator(marks))
        first.push_back(std::stoi(e.path().filename().string()));
    const auto left = [&] {
        if (namespaces)
            return processes_with(marks.string());
        int n = 0;
        for (const int pid : first)
            n += running(pid);
        return n;
    };
    // The kernel ends them as the judge goes; that may take a moment.
    for (int k = 0; k < 100 && left() > 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(left(), 0) << "processes of the runs outlived the judge";
    // What escaped the judge without namespaces, and the folders a judge
    // killed could not remove, cleared for the next tests.
    kill_with(marks.string());
    for (const auto &e : fs::directory_iterator(temp))
        fs::remove_all(e.path());
}
#endif

TEST_F(Judge, KeepsTheLinesInCaseNumberOrderWithJobs)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    // The later a case of this folder, the sooner its slow solution ends.
    for (int n = 10; n < 18; ++n)
        put(n, std::to_string(n % 4) + "\n" + std::string("1 2 3 ").substr(0, static_cast<std::size_t>(n % 4) * 2));
    const result one = judge_tests(judged() + " slow");
    const result four = judge_tests("--jobs 4 " + judged() + " slow");
    // The slowest of such quick runs is any of them.
    const auto lines_of = [](const result &r) { return steady(r.out).substr(0, steady(r.out).find("; slowest")); };
    EXPECT_EQ(lines_of(four), lines_of(one));
    EXPECT_EQ(four.status, 0) << four.out << four.err;
    std::istringstream lines(four.out);
    std::string line;
    for (int n = 10; n < 18; ++n) {
        std::getline(lines, line);
        EXPECT_EQ(line.rfind("." + std::to_string(n) + ".in: accepted", 0), 0U) << line;
    }
}

// A case whose CPU time is near the limit is run again alone when runs go
// side by side, and that run decides; one far from it is not.
TEST_F(Judge, RunsACaseNearTheLimitAgainAlone)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
#ifdef _WIN32
    GTEST_SKIP() << "Wine counts no CPU time";
#endif
    for (int n = 10; n < 13; ++n)
        put(n, case_text);
    const result near = judge_tests("--jobs 3 " + judged() + " burn 270");
    EXPECT_EQ(steady(near.out).substr(0, steady(near.out).find("\n3 cases")),
              ".10.in: accepted, T s, M MiB (again alone)\n"
              ".11.in: accepted, T s, M MiB (again alone)\n"
              ".12.in: accepted, T s, M MiB (again alone)")
        << near.err;
    const result one = judge_tests(judged() + " burn 270");
    EXPECT_EQ(one.out.find("again alone"), std::string::npos) << one.out;
    const result far = judge_tests("--jobs 3 " + judged() + " right");
    EXPECT_EQ(far.out.find("again alone"), std::string::npos) << far.out;
}

TEST_F(Judge, RunsNoMalformedCaseAndJudgesByTheValuesNotTheAnswerFile)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    put(10, case_text);
    spit(tests / ".10.out", "3");
    put(11, "3\r\n1 2 ");
    put(12, "1\r\n1 ");
    spit(tests / ".13.out", "-1");
    put(14, "2\r\nx ");
    const result r = judge_tests(judged() + " mark " + quote(top / "ran"));
    // The slowest of such quick runs is any of them.
    EXPECT_EQ(as_here(steady(r.out).substr(0, steady(r.out).find("; slowest"))),
              as_here(".10.in: accepted, T s, M MiB (.10.out is wrong: it holds 3)\n"
                      ".11.in: not run: unfinished: no answer file, and the input ends after 2 of 3 values\n"
                      ".12.in: accepted, T s, M MiB\n"
                      ".14.in: not run: malformed: 'x' is not part of a number (line 2, byte 4)\n"
                      "4 cases: 2 accepted, 0 wrong answer, 0 time limit exceeded, 0 runtime error, 0 memory limit "
                      "exceeded, 0 output limit exceeded, 2 not run"));
    EXPECT_EQ(slurp(top / "ran"), "ran\nran\n");
    EXPECT_EQ(r.status, 1);
    const result only = judge_tests("--case 12 " + judged() + " right");
    EXPECT_EQ(as_here(steady(only.out)).rfind(as_here(".12.in: accepted, T s, M MiB\n1 case:"), 0), 0U) << only.out;
}

TEST_F(Judge, FindsTheCommandWhereItWasStarted)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    put(10, case_text);
    fs::create_directories(work / "bin");
    const fs::path exe = fs::path(JUDGED_NAME).extension();
#ifdef PARITYGEN_EMULATOR
    // A program of this machine under the name: a script that starts the
    // solution through the emulator.
    spit(work / "bin" / "sol", "#!/bin/sh\nexec " + judged() + " \"$@\"\n");
    fs::permissions(work / "bin" / "sol", fs::perms::owner_all);
#else
    fs::copy_file(beside() / JUDGED_NAME, work / "bin" / ("sol" + exe.string()));
#endif
    for (const std::string &name : {std::string("./bin/sol"), std::string("../work/bin/sol")}) {
        const result r = judge_tests(name + exe.string() + " right");
        EXPECT_EQ(as_here(steady(r.out)).rfind(as_here(".10.in: accepted, T s, M MiB\n"), 0), 0U) << name << r.err;
    }
#ifndef _WIN32
    const result path =
        run_with("PATH=\"" + (work / "bin").string() + ":$PATH\" " +
                     command_of(program_words(beside() / PARITYJUDGE_NAME)) + " --tests " + quote(tests) + " sol right",
                 "");
    EXPECT_EQ(as_here(steady(path.out)).rfind(as_here(".10.in: accepted, T s, M MiB\n"), 0), 0U) << path.err;
#endif
}

#ifndef _WIN32
TEST_F(Judge, RunsScriptsAndArgumentsAsTheUserMeantThem)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    put(10, case_text);
    // A script without "#!" runs with sh, as a shell runs it; one whose
    // interpreter is missing is said so.
    spit(work / "plain", "exec " + judged() + " right\n");
    spit(work / "lost", "#!/no/such/interpreter\nexit 0\n");
    for (const char *name : {"plain", "lost"})
        fs::permissions(work / name, fs::perms::owner_all);
    const result plain = judge_tests("./plain");
    EXPECT_EQ(steady(plain.out).substr(0, 29), ".10.in: accepted, T s, M MiB\n") << plain.err;
    const result lost = judge_tests("./lost");
    EXPECT_EQ(lost.status, 2);
    EXPECT_EQ(lost.err, "parityjudge: cannot run ./lost: its interpreter /no/such/interpreter does not exist\n");
    // A file named from where the judge was started is found from the
    // run's own folder.
    const result relative = judge_tests("sh plain");
    EXPECT_EQ(steady(relative.out).substr(0, 29), ".10.in: accepted, T s, M MiB\n") << relative.err;
    // A case is named as its line names it, and by any number a file can
    // have.
    put(-1, case_text);
    const result named = judge_tests("--case .10.in --case -1 ./plain");
    EXPECT_EQ(steady(named.out).substr(0, 66), ".-1.in: accepted, T s, M MiB\n.10.in: accepted, T s, M MiB\n2 cases:")
        << named.err;
}
#endif

struct trouble_case {
    const char *args;
    int status;
    const char *err; // what it says, after the program's name
};

class Trouble : public Judge, public testing::WithParamInterface<trouble_case> {};

TEST_P(Trouble, IsSaidOnce)
{
    const trouble_case &c = GetParam();
    const result r = judge(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, std::string("parityjudge: ") + c.err + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Trouble,
    testing::Values(
        trouble_case{"./no-such-solution", 2, "cannot run ./no-such-solution: No such file or directory"},
        trouble_case{"--jobs 0 x", 2, "'0' is not a value for --jobs (1 to 256)\nTry 'parityjudge --help'."},
        trouble_case{"--time-limit -1 x", 2,
                     "'-1' is not a value for --time-limit (0.001 to 86400)\nTry 'parityjudge --help'."},
        trouble_case{"--time-limit 100000 x", 2,
                     "'100000' is not a value for --time-limit (0.001 to 86400)\nTry 'parityjudge --help'."},
        trouble_case{"--fast x", 2, "unknown option '--fast'\nTry 'parityjudge --help'."},
        trouble_case{"--format xml x", 2,
                     "'xml' is not a value for --format (lines or json)\nTry 'parityjudge --help'."},
        trouble_case{"--format json --mistakes", 2,
                     "--format json is for the runs of a COMMAND, not --mistakes, --time-limit-from or --expect\n"
                     "Try 'parityjudge --help'."},
        // A value is shown, never obeyed: a terminal's control bytes escaped.
        trouble_case{"--jobs \"1\x1b[2J\" x", 2,
                     "'1\\x1b[2J' is not a value for --jobs (1 to 256)\nTry 'parityjudge --help'."},
        trouble_case{"", 2, "no COMMAND to judge\nTry 'parityjudge --help'."},
        trouble_case{"--mistakes x", 2, "--mistakes runs nothing, so it takes no COMMAND\nTry 'parityjudge --help'."},
        trouble_case{"--case 10 --mistakes", 2, "no case 10 in this folder"},
        trouble_case{"--mistakes", 1, "no test cases in this folder (files named .N.in and .N.out)"},
        trouble_case{"--keep x", 2,
                     "--keep keeps what --stress finds, so it needs --stress\nTry 'parityjudge --help'."},
        trouble_case{"--stress --case 10 x", 2,
                     "--stress runs no case of the folder, so it takes no --case, --time-limit-from or --expect\n"
                     "Try 'parityjudge --help'."},
        trouble_case{"--expect fast x", 2, "'fast' is not a value for --expect\nTry 'parityjudge --help'."},
        trouble_case{"--stress --max-value 1 x", 2,
                     "'1' is not a value for --max-value (2 to 2305843009213693951)\nTry 'parityjudge --help'."},
        trouble_case{"--time-limit-from ./no-such-solution", 2,
                     "cannot run ./no-such-solution: No such file or directory"}));

TEST_F(Judge, AnswersHelpAndVersionAtOnce)
{
    for (const char *help : {"--help", "-h"}) {
        const result r = judge(help);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage: parityjudge [OPTION]... [--] COMMAND [ARG]...\n", 0), 0U) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const result v = judge("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("parityjudge (paritygen) ", 0), 0U) << v.out;
}

// The seven mistakes as a student writes them, position by position, and
// the lines they give a folder.
std::string reference_mistakes(const std::vector<std::vector<int>> &cases, bool &all_caught)
{
    const char *names[] = {"answers -1 always",
                           "answers 0 always",
                           "answers the odd values at even positions, unchecked",
                           "answers every misplaced value",
                           "answers the larger count",
                           "counts positions from 1",
                           "answers -1 to every array longer than "};
    int caught[7] = {}, first[7] = {};
    int longest = -1, longest_at = 0;
    std::size_t most = 0;
    for (const std::vector<int> &a : cases)
        most = std::max(most, a.size());
    const int cut = static_cast<int>(most / 10);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const std::vector<int> &a = cases[c];
        int odd_at_even = 0, even_at_odd = 0, from_one[2] = {};
        for (std::size_t j = 0; j < a.size(); ++j) {
            odd_at_even += j % 2 == 0 && a[j] % 2 == 1;
            even_at_odd += j % 2 == 1 && a[j] % 2 == 0;
            const std::size_t p = j + 1;
            if (a[j] % 2 != static_cast<int>(p % 2))
                ++from_one[a[j] % 2];
        }
        const int right = odd_at_even == even_at_odd ? odd_at_even : -1;
        const int wrong[7] = {-1,
                              0,
                              odd_at_even,
                              odd_at_even + even_at_odd,
                              std::max(odd_at_even, even_at_odd),
                              from_one[0] == from_one[1] ? from_one[0] : -1,
                              static_cast<int>(a.size()) > cut ? -1 : right};
        for (int k = 0; k < 7; ++k)
            if (wrong[k] != right && caught[k]++ == 0)
                first[k] = 10 + static_cast<int>(c);
        if (right != -1 && static_cast<int>(a.size()) >= longest) {
            longest = static_cast<int>(a.size());
            longest_at = 10 + static_cast<int>(c);
        }
    }
    std::string s;
    all_caught = true;
    for (int k = 0; k < 7; ++k) {
        s += names[k];
        if (k == 6)
            s += std::to_string(cut);
        if (caught[k] == 0) {
            s += ": let through by every case\n";
            all_caught = false;
        } else {
            s += ": caught by " + std::to_string(caught[k]) + (caught[k] == 1 ? " case" : " cases") + ", the first ." +
                 std::to_string(first[k]) + ".in\n";
        }
    }
    if (longest < 0)
        return s + "every answer is -1: a solution answering -1 always passes every case\n";
    return s + "the longest case whose answer is not -1 has " + std::to_string(longest) +
           (longest == 1 ? " value" : " values") + " (." + std::to_string(longest_at) +
           ".in): a solution answering -1 to every longer array passes every case\n";
}

TEST_F(Judge, MistakesAreCaughtAndLetThroughAsAPlainReferenceSays)
{
    // Folders built to let each mistake through and to catch it, then
    // random ones.
    std::vector<std::vector<std::vector<int>>> folders = {
        {{1}},              // -1: every mistake but -1 always is caught...
        {{2}},              // 0
        {{1, 2}},           // 1: -1 and 0 caught, the rest let through but positions from 1
        {{2, 1}, {1, 1}},   // 0 and -1
        {{}, {2, 1, 4, 3}}, // 0 twice
    };
    // Solvable only where short: -1 past a tenth of the longest goes through;
    // a long case whose answer is 0 catches it.
    std::vector<int> alternating(30);
    for (std::size_t j = 0; j < alternating.size(); ++j)
        alternating[j] = j % 2 == 0 ? 2 : 1;
    folders.push_back({{2, 1}, std::vector<int>(30, 1)});
    folders.push_back({{2, 1}, std::vector<int>(30, 1), alternating});
    std::mt19937 rng(28);
    for (int f = 0; f < 60; ++f) {
        std::vector<std::vector<int>> cases(1 + rng() % 4);
        for (auto &a : cases) {
            a.resize(rng() % 7);
            for (int &v : a)
                v = 1 + static_cast<int>(rng() % 9);
        }
        folders.push_back(cases);
    }
    for (std::size_t f = 0; f < folders.size(); ++f) {
        fs::remove_all(tests);
        fs::create_directories(tests);
        for (std::size_t c = 0; c < folders[f].size(); ++c) {
            std::string text = std::to_string(folders[f][c].size()) + "\r\n";
            for (const int v : folders[f][c])
                text += std::to_string(v) + " ";
            put(10 + static_cast<std::int64_t>(c), text);
        }
        bool all_caught = false;
        const std::string want = reference_mistakes(folders[f], all_caught);
        const result r = judge("--mistakes --tests " + quote(tests));
        EXPECT_EQ(r.out, want) << "folder " << f;
        EXPECT_EQ(r.status, all_caught ? 0 : 1) << "folder " << f;
    }
}

// A line of a run's output, from 0.
std::string line_of(const std::string &out, int k)
{
    std::istringstream lines(out);
    std::string line;
    for (int i = 0; i <= k; ++i)
        std::getline(lines, line);
    return line;
}

struct mistaken_case {
    const char *how;
    const char *failed; // the failure line, up to " after"
};

class Mistaken : public Judge, public testing::WithParamInterface<mistaken_case> {};

// Each usual wrong answer, found at a fixed seed within the default 1,000
// runs and shrunk to the smallest array it fails on: the empty one for -1
// always (its answer is 0), one value for the rest, where deleting alone
// stops at "2 2".
TEST_P(Mistaken, IsFoundAndShrunkToOneValueAtMost)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    for (const char *seed : {"1", "2", "3"}) {
        const result r = judge_tests(std::string("--stress --seed ") + seed + " " + judged() + " " + GetParam().how);
        EXPECT_EQ(line_of(r.out, 0), std::string("seed ") + seed);
        const std::string failed = line_of(r.out, 1);
        EXPECT_TRUE(std::regex_match(
            failed,
            std::regex(GetParam().failed + std::string(R"( after \d+ runs?; shrunk from \d+ values? in \d+ runs?)"))))
            << GetParam().how << " at seed " << seed << ": " << failed;
        EXPECT_EQ(r.status, 1) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mistaken,
    testing::Values(
        mistaken_case{"minus-one", R"(failed on 0 values \(the values give 0; printed -1\))"},
        mistaken_case{"zero", R"(failed on 1 value: 1 \(the values give -1; printed 0\))"},
        mistaken_case{"unchecked", R"(failed on 1 value: 1 \(the values give -1; printed 1\))"},
        mistaken_case{"every", R"(failed on 1 value: 1 \(the values give -1; printed 1\))"},
        mistaken_case{"larger", R"(failed on 1 value: 1 \(the values give -1; printed 1\))"},
        mistaken_case{
            "from-one",
            R"(failed on 1 value: (1 \(the values give -1; printed 0\)|2 \(the values give 0; printed -1\)))"}),
    [](const testing::TestParamInfo<mistaken_case> &i) {
        std::string name = i.param.how;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST_F(Judge, StressPassesARightSolutionAndLeavesNothingBehind)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    const result r = judge_tests("--stress --runs 10000 --jobs 4 " + judged() + " right");
    EXPECT_EQ(line_of(r.out, 1), "passed 10000 runs of arrays of 0 to 20 values") << r.err;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::is_empty(tests));
}

// A crash past 5 values shrinks to 6 values, each made 1, still a crash;
// a time-out past 3 to 4 values, by length alone.
TEST_F(Judge, StressShrinksACrashAndATimeOutAsThemselves)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    const result crash = judge_tests("--stress --seed 5 " + judged() + " crash-past-5");
    EXPECT_EQ(line_of(crash.out, 1).rfind("failed on 6 values: 1 1 1 1 1 1 (runtime error: ", 0), 0U) << crash.out;
    EXPECT_EQ(crash.status, 1);
    const result spin = judge_tests("--stress --seed 5 " + judged() + " spin-past-3");
    const std::string line = line_of(spin.out, 1);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(failed on 4 values: (\d+ ){3}\d+ \(time limit exceeded: .*)")))
        << line;
    EXPECT_EQ(spin.status, 1);
}

// What the arrays of a seed are: the same again from it, others from
// another; 0 to L values of 1 to 100,000,002, at least two in five
// solvable, and unsolvable both ways.
TEST_F(Judge, StressDrawsTheSameArraysFromASeed)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    const auto logged = [&](const std::string &seed) {
        fs::remove(top / "log");
        const result r = judge_tests("--stress --runs 300 --max-length 12 --seed " + seed + " " + judged() + " log " +
                                     quote(top / "log"));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return slurp(top / "log");
    };
    const std::string once = logged("42");
    EXPECT_EQ(logged("42"), once);
    EXPECT_NE(logged("43"), once);
    std::istringstream in(once);
    int arrays = 0, solvable = 0, more_odd = 0, more_even = 0;
    std::int64_t n = 0;
    while (in >> n) {
        ++arrays;
        EXPECT_TRUE(n >= 0 && n <= 12) << n;
        std::int64_t x = 0, y = 0, v = 0;
        for (std::int64_t j = 0; j < n && in >> v; ++j) {
            EXPECT_TRUE(v >= 1 && v <= 100000002) << v;
            x += j % 2 == 0 && v % 2 == 1;
            y += j % 2 == 1 && v % 2 == 0;
        }
        solvable += x == y;
        more_odd += x > y;
        more_even += x < y;
    }
    EXPECT_EQ(arrays, 300);
    EXPECT_GE(solvable * 5, arrays * 2);
    EXPECT_GT(more_odd, arrays / 8);
    EXPECT_GT(more_even, arrays / 8);
}

// The generator's writer of given values writes a case the generator drew
// byte for byte.
TEST(Keep, GivenValuesAreWrittenAsTheGeneratorWritesItsOwn)
{
    const std::string drawn = testing::TempDir() + "parityjudge_test_drawn." + std::to_string(std::random_device{}());
    const std::string given = drawn + ".given";
    auto o = std::make_unique<out>();
    const std::int64_t m = 1000;
    rng r;
    tally t;
    ASSERT_TRUE(open_out(*o, drawn.c_str()) && write_num(*o, m) && write_str(*o, "\r\n", 2) &&
                write_values(*o, m, r, t) && close_out(*o, case_step::none));
    std::istringstream in(slurp(drawn));
    std::int64_t n = 0;
    in >> n;
    std::vector<std::int64_t> values(static_cast<std::size_t>(n));
    for (std::int64_t &v : values)
        in >> v;
    ASSERT_TRUE(open_out(*o, given.c_str()) && write_given(*o, values) && close_out(*o, case_step::none));
    EXPECT_EQ(slurp(given), slurp(drawn));
    std::remove(drawn.c_str());
    std::remove(given.c_str());
}

// The shrunk array kept as the next case: the bytes the generator's writer
// makes, an answer paritycheck calls ok, and a case the judge then fails
// the solution on.
TEST_F(Judge, StressKeepsTheShrunkArrayAsTheNextCase)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    const result first = judge_tests("--stress --keep --seed 9 " + judged() + " larger");
    EXPECT_EQ(line_of(first.out, 2), "kept as .10.in in " + tests.string()) << first.out << first.err;
    EXPECT_EQ(first.status, 1);
    put(14, "2\r\n1 2 ");
    const result second = judge_tests("--stress --keep --seed 9 " + judged() + " zero");
    EXPECT_EQ(line_of(second.out, 2), "kept as .15.in in " + tests.string()) << second.out << second.err;
    for (const char *kept : {".10", ".15"}) {
        auto o = std::make_unique<out>();
        const std::string want = (top / "want").string();
        const std::int64_t one[] = {1};
        ASSERT_TRUE(open_out(*o, want.c_str()) && write_given(*o, one) && close_out(*o, case_step::none));
        EXPECT_EQ(slurp(tests / (std::string(kept) + ".in")), slurp(want)) << kept;
        EXPECT_EQ(slurp(tests / (std::string(kept) + ".out")), "-1") << kept;
    }
    const result check = run_with(command_of(program_words(beside() / PARITYCHECK_NAME)) + " " + quote(tests), "");
    EXPECT_NE(check.out.find(".10.in: ok, 1 value, answer -1\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(".15.in: ok, 1 value, answer -1\n"), std::string::npos) << check.out;
    const result judged_now = judge_tests("--case 10 " + judged() + " larger");
    EXPECT_EQ(as_here(steady(line_of(judged_now.out, 0))),
              as_here(".10.in: wrong answer: printed 1, the values give -1, T s, M MiB"));
}

// --stress --format json: what the lines of the same seed say, as one
// document: nothing failed for a right solution; for a wrong one the array
// it failed on, one it still fails, shrunk to what the lines show, and the
// case kept.
TEST_F(Judge, StressJsonSaysWhatTheLinesSay)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    const result right = judge_tests("--stress --runs 50 --seed 3 --format json " + judged() + " right");
    EXPECT_EQ(right.out, "{\"seed\":3,\"runs\":50,\"failed\":null,\"shrunk\":null,\"verdict\":null,\"words\":null,"
                         "\"shrink_runs\":null,\"kept\":null,\"status\":0}\n");
    EXPECT_EQ(right.status, 0);
    const result lines = judge_tests("--stress --seed 9 " + judged() + " larger");
    std::smatch l;
    const std::string failed = line_of(lines.out, 1);
    ASSERT_TRUE(std::regex_match(
        failed, l,
        std::regex(R"(failed on 1 value: 1 \((.*)\) after (\d+) runs?; shrunk from (\d+) values? in (\d+) runs?)")))
        << failed;
    const result doc = judge_tests("--stress --keep --seed 9 --format json " + judged() + " larger");
    EXPECT_EQ(doc.status, 1) << doc.err;
    std::smatch d;
    ASSERT_TRUE(std::regex_match(doc.out, d,
                                 std::regex(R"x(\{"seed":9,"runs":(\d+),"failed":\[([\d,]+)\],"shrunk":\[1\],)x"
                                            R"x("verdict":"wrong answer","words":"(.*)","shrink_runs":(\d+),)x"
                                            R"x("kept":"\.10\.in","status":1\}\n)x")))
        << doc.out;
    EXPECT_EQ(d[1], l[2]);
    EXPECT_EQ(d[3], l[1]);
    EXPECT_EQ(d[4], l[4]);
    std::string values = d[2];
    std::replace(values.begin(), values.end(), ',', ' ');
    EXPECT_EQ(static_cast<std::size_t>(std::count(values.begin(), values.end(), ' ')) + 1, std::stoul(l[3]));
    EXPECT_EQ(slurp(tests / ".10.out"), "-1");
    put(20, l[3].str() + "\r\n" + values + " ");
    const result again = judge_tests("--case 20 " + judged() + " larger");
    EXPECT_EQ(line_of(again.out, 0).rfind(".20.in: wrong answer: ", 0), 0U) << again.out;
}

struct expect_case {
    const char *how, *verdict;
    int status;
    const char *words; // the summary's last
};

class Expected : public Judge, public testing::WithParamInterface<expect_case> {};

TEST_P(Expected, EndsTheSummaryAndGivesTheStatus)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    const expect_case &c = GetParam();
    put(10, case_text);
    put(11, "1\r\n1 ");
    const result r = judge_tests(std::string("--expect ") + c.verdict + " " + judged() + " " + c.how);
    const std::string sum = line_of(r.out, 2);
    const std::string tail = std::string("; ") + c.words;
    EXPECT_TRUE(sum.size() > tail.size() && sum.substr(sum.size() - tail.size()) == tail) << sum;
    EXPECT_EQ(r.status, c.status) << r.err;
}

const expect_case expectations[] = {
    expect_case{"right", "accepted", 0, "expected accepted: so it is"},
    expect_case{"right", "wrong-answer", 1, "expected wrong answer: it got accepted"},
    expect_case{"wrong", "wrong-answer", 0, "expected wrong answer: so it is (first at .10.in)"},
    expect_case{"wrong", "accepted", 1, "expected accepted: it got wrong answer at .10.in"},
    expect_case{"exit3", "runtime-error", 0, "expected runtime error: so it is (first at .10.in)"},
    expect_case{"exit3", "wrong-answer", 1, "expected wrong answer: it got runtime error at .10.in"},
    expect_case{"spin", "time-limit-exceeded", 0, "expected time limit exceeded: so it is (first at .10.in)"},
    expect_case{"spin", "runtime-error", 1, "expected runtime error: it got time limit exceeded at .10.in"},
#ifndef _WIN32
    // 0.36 s of CPU: over the limit of 0.3 s, within 1.5 times it.  Wine
    // counts no CPU time, so nothing is near a CPU limit there.
    expect_case{"burn 360", "time-limit-exceeded", 1,
                "expected time limit exceeded: so it is (first at .10.in), but it finishes every case within "
                "1.5 times the limit: sensitive to the time limit"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Table, Expected, testing::ValuesIn(expectations),
                         [](const testing::TestParamInfo<expect_case> &i) {
                             std::string name = std::string(i.param.how) + "_" + i.param.verdict;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

#ifndef _WIN32
// A solution of 0.2 s of CPU a case: the limit twice that, rounded up to
// the next step, 0.5 s; then the command judged under it.
TEST_F(Judge, TimeLimitIsMeasuredOnAnAcceptedSolution)
{
    if (!can_run())
        GTEST_SKIP() << "solutions built for this processor do not start here";
    put(10, case_text);
    put(11, "1\r\n1 ");
    put(12, "0\r\n");
    const fs::path sol = work / "sol";
    spit(sol, "#!/bin/sh\nexec " + judged() + " burn 200\n");
    fs::permissions(sol, fs::perms::owner_all);
    const result r =
        judge("--tests " + quote(tests) + " --time-limit-from ./sol --expect accepted " + judged() + " burn 300");
    EXPECT_TRUE(std::regex_match(
        line_of(r.out, 0), std::regex(R"(time limit: 0\.5 s \(the slowest accepted case, \.1[012]\.in by \./sol, )"
                                      R"(takes 0\.2\d\d s: 2\.\d times within it\))")))
        << r.out << r.err;
    EXPECT_EQ(steady(line_of(r.out, 1)), ".10.in: accepted, T s, M MiB");
    EXPECT_EQ(r.status, 0);
    const result alone = judge("--tests " + quote(tests) + " --time-limit-from ./sol");
    EXPECT_EQ(alone.out.find('\n'), alone.out.size() - 1) << alone.out;
    EXPECT_EQ(alone.status, 0);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    beside() = fs::absolute(fs::path(argv[0])).parent_path();
    for (const char *name : {PARITYJUDGE_NAME, JUDGED_NAME, PARITYCHECK_NAME})
        if (!fs::exists(beside() / name)) {
            std::fprintf(stderr, "no program at %s\n", (beside() / name).string().c_str());
            return 1;
        }
    return RUN_ALL_TESTS();
}
