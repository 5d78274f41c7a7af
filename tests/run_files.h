// What the end-to-end tests share: a scratch folder a test, a file's bytes
// read and written whole, and the programs built beside the tests, run
// through the shell with what they printed and their status.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

inline std::string slurp(const std::filesystem::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void spit(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

struct result {
    int status = -1;
    std::string out, err;
};

// The folder the test programs run from, where the programs they test are
// built too; set by each test program's main.
inline std::filesystem::path &beside()
{
    static std::filesystem::path p;
    return p;
}

inline std::string quote(const std::filesystem::path &p)
{
    return "\"" + p.string() + "\"";
}

// The words that start the program prog, after the words before (another
// user's, say): through the emulator when it is built for another
// processor.
inline std::vector<std::string> program_words(const std::filesystem::path &prog, std::vector<std::string> before = {})
{
#ifdef PARITYGEN_EMULATOR
    for (const char *e : {PARITYGEN_EMULATOR})
        before.emplace_back(e);
#endif
    before.push_back(prog.string());
    return before;
}

// The same as a shell's command, each word quoted.
inline std::string command_of(const std::vector<std::string> &words)
{
    std::string c;
    for (const auto &w : words)
        c += (c.empty() ? "" : " ") + quote(w);
    return c;
}

// Text as the tests compare it: a text stream's CR LF line ends (standard
// output and error on Windows) as LF.
inline std::string lf_lines(std::string s)
{
    for (auto k = s.find("\r\n"); k != std::string::npos; k = s.find("\r\n", k))
        s.erase(k, 1);
    return s;
}

// Runs the shell command cmd with its standard input from the file in and
// its output and error into files in the folder io.  On POSIX, pre is a
// shell fragment run first (a limit, a trap); the status of a run a signal
// ended is 128 and the signal, as a shell gives it.
inline result run_command(const std::string &cmd, const std::filesystem::path &in, const std::filesystem::path &io,
                          const std::string &pre = "")
{
    const std::string line = cmd + " < " + quote(in) + " > " + quote(io / "stdout") + " 2> " + quote(io / "stderr");
    result r;
#ifdef _WIN32
    (void)pre;
    // cmd.exe strips the outermost quotes of the whole line.
    r.status = std::system(("\"" + line + "\"").c_str());
#else
    const int rc = std::system((pre + line).c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
#endif
    r.out = lf_lines(slurp(io / "stdout"));
    r.err = lf_lines(slurp(io / "stderr"));
    return r;
}

// Each test gets a folder of its own, top, removed after it; the programs
// run in top/work, the current folder meanwhile, and their standard streams
// are files in top/io.
class Scratch : public testing::Test {
protected:
    std::filesystem::path top, work, io, before;

    void SetUp() override
    {
        std::random_device rd;
        top =
            std::filesystem::temp_directory_path() / ("paritygen-test-" + std::to_string(rd()) + std::to_string(rd()));
        work = top / "work";
        io = top / "io";
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(io);
        before = std::filesystem::current_path();
        std::filesystem::current_path(work);
    }

    // Runs cmd with input as its standard input, unless in names another
    // file for it.
    result run_with(const std::string &cmd, const std::string &input, const std::string &pre = "",
                    const std::filesystem::path &in = {})
    {
        spit(io / "stdin", input);
        return run_command(cmd, in.empty() ? io / "stdin" : in, io, pre);
    }

    void TearDown() override
    {
        std::filesystem::current_path(before);
        std::error_code ec;
        std::filesystem::remove_all(top, ec);
    }
};
