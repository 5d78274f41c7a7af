// The shell the programs share, end to end: each program asked for its
// usage, its version, -h, a wrong option and its own work, with standard
// output a full disk and closed, says the same things the same way; and a
// reader that has left standard output ends each quietly, as SIGPIPE ends
// a writer, with nothing of its work left half done.
#include "run_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

struct a_program {
    const char *name;
    const char *file;
    int trouble;      // its status for a failure
    bool options;     // whether it reads options: -h, an unknown one
    const char *work; // the arguments of a run that prints on standard output
                      // from no standard input, if it has one
};

const a_program programs[] = {
    {"paritygen", PARITYGEN_NAME, 1, false, ""},
    {"paritycheck", PARITYCHECK_NAME, 2, true, ""},
    {"parityjudge", PARITYJUDGE_NAME, 2, true, "--mistakes"},
    {"parityplan", PARITYPLAN_NAME, 2, true, nullptr},
};

class Shell : public Scratch {
protected:
    // Runs p with args, its standard input empty, its standard output as
    // out says (a redirection of the shell's), its standard error a file.
    result run(const a_program &p, const std::string &args, const std::string &out)
    {
        spit(io / "stdin", "");
        const std::string line = command_of(program_words(beside() / p.file)) + " " + args + " < " +
                                 quote(io / "stdin") + " " + out + " 2> " + quote(io / "stderr");
        result r;
#ifdef _WIN32
        // cmd.exe strips the outermost quotes of the whole line.
        r.status = std::system(("\"" + line + "\"").c_str());
#else
        const int rc = std::system(line.c_str());
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
#endif
        r.err = lf_lines(slurp(io / "stderr"));
        return r;
    }
};

#ifndef _WIN32

// Standard output on a full disk, and closed: what each word gives is the
// same but for the system's reason.
TEST_F(Shell, SaysAFailingStandardOutputOnceInOneShape)
{
    const struct {
        const char *redirect, *reason;
    } sinks[] = {{"> /dev/full", std::strerror(ENOSPC)}, {">&-", std::strerror(EBADF)}};
    for (const a_program &p : programs) {
        const std::string name = p.name;
        const std::string failed = name + ": cannot write standard output: ";
        for (const auto &sink : sinks) {
            const std::string unwritten = failed + sink.reason + "\n";
            struct {
                std::string args;
                int status;
                std::string err;
            } rows[] = {
                {"--help", p.trouble, unwritten},
                {"--version", p.trouble, unwritten},
                // paritygen takes no options: a run of no cases, which
                // prints nothing.
                {"-h", p.options ? p.trouble : 0, p.options ? unwritten : ""},
                {"--bogus", p.options ? 2 : 0,
                 p.options ? name + ": unknown option '--bogus'\nTry '" + name + " --help'.\n" : ""},
            };
            for (const auto &row : rows) {
                const result r = run(p, row.args, sink.redirect);
                EXPECT_EQ(r.status, row.status) << name << " " << row.args << " " << sink.redirect;
                EXPECT_EQ(r.err, row.err) << name << " " << row.args << " " << sink.redirect;
            }
            if (p.work == nullptr || !p.options)
                continue;
            // The work's own lines, each flushed as it is said or all at
            // the end: the trouble outweighs what they say, and its line
            // comes last, with the reason.
            const result r = run(p, p.work, sink.redirect);
            EXPECT_EQ(r.status, 2) << name << " " << sink.redirect;
            ASSERT_GE(r.err.size(), unwritten.size()) << r.err;
            EXPECT_EQ(r.err.substr(r.err.size() - unwritten.size()), unwritten) << name << " " << sink.redirect;
        }
    }
}

// Runs words with standard output a pipe whose reader has gone, standard
// input empty, standard error into a file; the status as a shell gives it.
result run_unread(const std::vector<std::string> &words, const fs::path &err, const std::string &temp = "")
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    close(fds[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || e < 0 || dup2(in, 0) < 0 || dup2(fds[1], 1) < 0 || dup2(e, 2) < 0)
            _exit(126);
        std::signal(SIGPIPE, SIG_DFL);
        if (!temp.empty())
            setenv("TMPDIR", temp.c_str(), 1);
        std::vector<char *> argv;
        for (const auto &w : words)
            argv.push_back(const_cast<char *>(w.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    int rc = 0;
    waitpid(pid, &rc, 0);
    result r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    r.err = slurp(err);
    return r;
}

std::vector<std::string> words_of(const char *file, const std::vector<std::string> &args)
{
    std::vector<std::string> w = program_words(beside() / file);
    w.insert(w.end(), args.begin(), args.end());
    return w;
}

TEST_F(Shell, ReaderThatLeftEndsEachProgramAsSigpipe)
{
    spit(io / "lengths", "3\n3\n5\n4\n");
    ASSERT_EQ(run_command(command_of(program_words(beside() / PARITYGEN_NAME)), io / "lengths", io).status, 0);
    const struct {
        const char *file;
        std::vector<std::string> args;
    } rows[] = {
        {PARITYGEN_NAME, {"--help"}}, {PARITYCHECK_NAME, {"--version"}},  {PARITYCHECK_NAME, {}},
        {PARITYJUDGE_NAME, {"-h"}},   {PARITYJUDGE_NAME, {"--mistakes"}}, {PARITYPLAN_NAME, {"--version"}},
    };
    for (const auto &row : rows) {
        const result r = run_unread(words_of(row.file, row.args), io / "stderr");
        EXPECT_EQ(r.status, 128 + SIGPIPE) << row.file << " " << (row.args.empty() ? "" : row.args[0]);
        EXPECT_EQ(r.err, "") << row.file;
    }
}

// --write's answers each stay as they were or are written whole, and the
// writing stops once the lines find no reader: no temporary answer is left,
// what was written is right, and the cases past the first full block of
// lines (64 KiB, some 1,800 cases) are left as they were.
TEST_F(Shell, ReaderThatLeftStopsTheWritingEachAnswerOldOrWhole)
{
    const int cases = 5000;
    std::string lengths = std::to_string(cases) + "\n";
    for (int k = 0; k < cases; ++k)
        lengths += "1\n";
    spit(io / "lengths", lengths);
    ASSERT_EQ(run_command(command_of(program_words(beside() / PARITYGEN_NAME)), io / "lengths", io).status, 0);
    std::vector<std::string> right;
    for (int n = 10; n < cases + 10; ++n) {
        const fs::path out = work / ("." + std::to_string(n) + ".out");
        right.push_back(slurp(out));
        spit(out, "7\r\n");
    }
    const result r = run_unread(words_of(PARITYCHECK_NAME, {"--write"}), io / "stderr");
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(r.err, "");
    int written = 0;
    int old = 0;
    for (int n = 10; n < cases + 10; ++n) {
        const std::string now = slurp(work / ("." + std::to_string(n) + ".out"));
        written += now == right[static_cast<std::size_t>(n - 10)];
        old += now == "7\r\n";
    }
    EXPECT_EQ(written + old, cases);
    EXPECT_GT(written, 0);
    EXPECT_GT(old, 0) << "the writing went on after the reader had gone";
    EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 2 * cases);
}

// The judge's first line finds no reader: it ends there, its runs stopped
// and their folders gone, and starts no other (judged.cpp's "mark" notes
// each run in a file).
TEST_F(Shell, ReaderThatLeftStopsTheJudge)
{
#ifdef PARITYGEN_EMULATOR
    GTEST_SKIP() << "under qemu-user the judge cannot make the helper that holds a run";
#endif
    for (int n = 10; n < 13; ++n)
        spit(work / ("." + std::to_string(n) + ".in"), "3\r\n1 2 3 ");
    fs::create_directories(top / "tmp");
    std::vector<std::string> args;
    for (const auto &w : program_words(beside() / JUDGED_NAME))
        args.push_back(w);
    args.emplace_back("mark");
    args.push_back((io / "runs").string());
    const result r = run_unread(words_of(PARITYJUDGE_NAME, args), io / "stderr", (top / "tmp").string());
    if (r.err.find("Exec format error") != std::string::npos)
        GTEST_SKIP() << "solutions built for this processor do not start here";
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(slurp(io / "runs"), "ran\n");
    EXPECT_TRUE(fs::is_empty(top / "tmp")) << "a run's folder was left";
}

// Memory that runs out is said as a failure of its own, the runs stopped
// and their folders removed: the judge's first run has its folder when the
// thread that starts it needs a stack (glibc's size, the stack limit)
// larger than the judge's address space.  An emulator or a sanitizer
// reserves more than that space at start.
TEST_F(Shell, OutOfMemoryIsSaidAndTheRunsCleanedUp)
{
#if defined(PARITYGEN_EMULATOR) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address space cannot be limited here";
#else
    spit(work / ".10.in", "3\r\n1 2 3 ");
    fs::create_directories(top / "tmp");
    const result r =
        run_with("TMPDIR=" + quote(top / "tmp") + " " + command_of(program_words(beside() / PARITYJUDGE_NAME)) + " " +
                     command_of(program_words(beside() / JUDGED_NAME)) + " right",
                 "", "ulimit -v 400000; ulimit -s 1000000; ");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "parityjudge: out of memory\n");
    EXPECT_TRUE(fs::is_empty(top / "tmp")) << "a run's folder was left";
#endif
}

#else

// /? is Windows' word for help, for every program.
TEST_F(Shell, SlashQuestionMarkAsksForHelp)
{
    for (const a_program &p : programs) {
        const result r = run(p, "/?", "> " + quote(io / "stdout"));
        EXPECT_EQ(r.status, 0) << p.name;
        EXPECT_EQ(slurp(io / "stdout").rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << p.name;
    }
}

#endif

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    beside() = fs::absolute(fs::path(argv[0])).parent_path();
    return RUN_ALL_TESTS();
}
