// paritycheck run end to end on folders paritygen writes, before and after
// hand edits, each line the literal one expected; where the bytes are
// random, the plain readers of check_ref.h say which kind of line.
#include "check_ref.h"
#include "lock.h"
#include "report.h"
#include "run_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Runs of paritycheck, and of paritygen to write the folders it checks, in
// a scratch folder (run_files.h).
class Check : public Scratch {
protected:
    result check(const std::string &args = "", const std::string &input = "")
    {
        return run_with(command_of(program_words(beside() / PARITYCHECK_NAME)) + " " + args, input);
    }

    void generate(const std::string &input)
    {
        ASSERT_EQ(run_with(command_of(program_words(beside() / PARITYGEN_NAME)), input).status, 0);
    }

    fs::path at(std::int64_t n, const char *ext) const { return work / ("." + std::to_string(n) + ext); }
};

// What joins a folder's name to its cases' where the user typed no
// separator: the system's own.
#ifdef _WIN32
const std::string sep = "\\";
#else
const std::string sep = "/";
#endif

// A case as a table gives it: its files' bytes (none: no file), and the
// lines a check and a --write say of it.
struct case_row {
    std::int64_t n;
    const char *in, *out;
    std::string checked, written;
};

std::string bytes(const char *s)
{
    return s;
}

const std::string bom = "\xef\xbb\xbf";

// Every kind of line a case gets, from the folder as paritygen leaves it,
// a run stopped at every place it can stop, and the edits a problem setter
// makes by hand.
const case_row verdicts[] = {
    {10, "2\r\n1 2 ", "1", ".10.in: ok, 2 values, answer 1", ".10.in: ok, 2 values, answer 1"},
    {11, "2\r\n1 2 ", "0", ".11.in: wrong answer: .11.out holds 0, the values give 1",
     ".11.in: answer written, 1 (was 0)"},
    {12, "1\r\n4 ", nullptr, ".12.in: unfinished: no answer file", ".12.in: answer written, 0 (was none)"},
    {13, "1\r\n4 ", "", ".13.in: unfinished: no answer file", ".13.in: answer written, 0 (was none)"},
    // where a run stops: before its length, in it, after it, in a value,
    // after one
    {14, "", nullptr, ".14.in: unfinished: no answer file, and the input holds no length yet",
     ".14.in: unfinished: no answer file, and the input holds no length yet; no answer written to an unfinished "
     "input"},
    {15, "3000", nullptr, ".15.in: unfinished: no answer file, and the input ends after 0 of 3000 values",
     ".15.in: unfinished: no answer file, and the input ends after 0 of 3000 values; no answer written to an "
     "unfinished input"},
    {16, "3\r\n", "", ".16.in: unfinished: no answer file, and the input ends after 0 of 3 values",
     ".16.in: unfinished: no answer file, and the input ends after 0 of 3 values; no answer written to an "
     "unfinished input"},
    {17, "3\r\n5 1", nullptr, ".17.in: unfinished: no answer file, and the input ends after 2 of 3 values",
     ".17.in: unfinished: no answer file, and the input ends after 2 of 3 values; no answer written to an "
     "unfinished input"},
    {18, "1", nullptr, ".18.in: unfinished: no answer file, and the input ends after 0 of 1 value",
     ".18.in: unfinished: no answer file, and the input ends after 0 of 1 value; no answer written to an "
     "unfinished input"},
    // cut beside an answer: an edit or a copy broke it
    {19, "3\r\n5 1 ", "1", ".19.in: malformed: the first line says 3 values and the file ends after 2 (line 2, byte 8)",
     ".19.in: malformed: the first line says 3 values and the file ends after 2 (line 2, byte 8)"},
    {20, "", "0", ".20.in: malformed: the file holds no length (line 1, byte 1)",
     ".20.in: malformed: the file holds no length (line 1, byte 1)"},
    // words after the last value, a mark, a zero
    {21, "2\r\n1 2 x", nullptr, ".21.in: malformed: 'x' is not part of a number (line 2, byte 8)",
     ".21.in: malformed: 'x' is not part of a number (line 2, byte 8)"},
    {22, "2\r\n1 2 \x1a", "1", ".22.in: malformed: '\\x1a' is not part of a number (line 2, byte 8)",
     ".22.in: malformed: '\\x1a' is not part of a number (line 2, byte 8)"},
    {23, "2\r\n1 2 3 4 ", "1", ".23.in: malformed: more values than the first line's 2 (line 2, byte 8)",
     ".23.in: malformed: more values than the first line's 2 (line 2, byte 8)"},
    {24,
     "\xef\xbb\xbf"
     "1\r\n4 ",
     "0",
     ".24.in: malformed: the file starts with a UTF-8 byte-order mark, which a solution reading numbers does not "
     "expect (line 1, byte 1)",
     ".24.in: malformed: the file starts with a UTF-8 byte-order mark, which a solution reading numbers does not "
     "expect (line 1, byte 1)"},
    {25,
     "\xff\xfe"
     "1",
     nullptr,
     ".25.in: malformed: the file starts with a UTF-16 byte-order mark, which a solution reading numbers does not "
     "expect (line 1, byte 1)",
     ".25.in: malformed: the file starts with a UTF-16 byte-order mark, which a solution reading numbers does not "
     "expect (line 1, byte 1)"},
    {26, "2\r\n1 0 ", nullptr, ".26.in: malformed: value 2 is 0, not a positive number (line 2, byte 6)",
     ".26.in: malformed: value 2 is 0, not a positive number (line 2, byte 6)"},
    {27, "1\r\n4 ", "0 1", ".27.in: malformed answer: .27.out holds '0 1'", ".27.in: answer written, 0 (was '0 1')"},
    // as editors leave them: LF line ends, a line break at the end
    {28, "2\n2 1\n", "0", ".28.in: ok, 2 values, answer 0", ".28.in: ok, 2 values, answer 0"},
    {29, "2\r\n2 1 \r\n", "0", ".29.in: ok, 2 values, answer 0", ".29.in: ok, 2 values, answer 0"},
    {40, nullptr, "2", ".40.out: answer without an input file", ".40.out: answer without an input file"},
};

// Each case a line, the summary counting each once; --write mends what it
// can and writes nothing for what a run left unfinished; then every case it
// mended checks ok.
TEST_F(Check, EveryCaseGetsItsLine)
{
    for (const case_row &c : verdicts) {
        if (c.in)
            spit(at(c.n, ".in"), bytes(c.in));
        if (c.out)
            spit(at(c.n, ".out"), bytes(c.out));
    }
    std::string checked, written;
    for (const case_row &c : verdicts) {
        checked += c.checked + "\n";
        written += c.written + "\n";
    }
    result r = check();
    EXPECT_EQ(r.out,
              checked + "21 cases: 3 ok, 7 unfinished, 1 wrong answer, 9 malformed, 1 answer alone, 0 not read\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);

    r = check("--write");
    EXPECT_EQ(r.out,
              written + "21 cases: 7 ok, 5 unfinished, 0 wrong answer, 8 malformed, 1 answer alone, 0 not read\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    for (std::int64_t n : {14, 15, 17, 18, 21, 25, 26})
        EXPECT_FALSE(fs::exists(at(n, ".out"))) << n;

    r = check(".11.in .12.in .13.in .27.in");
    EXPECT_EQ(r.out, ".11.in: ok, 2 values, answer 1\n.12.in: ok, 1 value, answer 0\n.13.in: ok, 1 value, answer 0\n"
                     ".27.in: ok, 1 value, answer 0\n"
                     "4 cases: 4 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 0 not read\n");
    EXPECT_EQ(r.status, 0);
    // No temporary file is left.
    const auto files = std::distance(fs::directory_iterator(work), fs::directory_iterator());
    EXPECT_EQ(files, 20 + 14);
}

// The counts of a summary line, in order, and their sum.
std::vector<std::int64_t> counts_of(const std::string &summary, std::int64_t &sum)
{
    std::vector<std::int64_t> n;
    std::istringstream words(summary);
    for (std::string w; words >> w;)
        if (!w.empty() && w.find_first_not_of("0123456789") == std::string::npos)
            n.push_back(std::stoll(w));
    sum = 0;
    for (std::size_t k = 1; k < n.size(); ++k)
        sum += n[k];
    return n;
}

// Every folder paritygen writes checks ok; with a byte changed in each
// input, each case still gets one line, of the kind the plain reader
// gives, and the summary's counts add up to the cases.
TEST_F(Check, WrittenFoldersCheckOkAndChangedBytesAsThePlainReaderSays)
{
    std::mt19937 rng(20);
    for (int round = 0; round < 3; ++round) {
        for (const auto &e : fs::directory_iterator(work))
            fs::remove_all(e.path());
        const int n = 40;
        std::string input = std::to_string(n);
        for (int k = 0; k < n; ++k)
            input +=
                " " + std::to_string(rng() % 5 == 0 ? static_cast<int>(rng() % 3) - 1 : static_cast<int>(rng() % 300));
        generate(input);
        result r = check();
        EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
                  "40 cases: 40 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 0 not read\n");
        EXPECT_EQ(r.status, 0);

        const std::string changes = "0123456789 \r\n\t+-x\0\xff";
        for (int k = 10; k < 10 + n; ++k) {
            std::string s = slurp(at(k, ".in"));
            s[rng() % s.size()] = changes[rng() % (changes.size() + 1)];
            spit(at(k, ".in"), s);
        }
        r = check();
        std::istringstream lines(r.out);
        std::string line;
        std::int64_t ok = 0;
        for (int k = 10; k < 10 + n; ++k) {
            ASSERT_TRUE(std::getline(lines, line));
            const verdict v = ref::input(slurp(at(k, ".in")));
            const bool right = v.ok && ref::answer(slurp(at(k, ".out"))).v == v.answer;
            const std::string name = "." + std::to_string(k) + ".in: ";
            const std::string where = " (line " + std::to_string(v.line) + ", byte " + std::to_string(v.byte) + ")";
            ok += right;
            if (right)
                EXPECT_EQ(line.rfind(name + "ok, ", 0), 0u) << line;
            else if (v.ok)
                EXPECT_EQ(line.rfind(name + "wrong answer: ", 0), 0u) << line;
            else
                EXPECT_EQ(line, name + "malformed: " + v.what + where);
        }
        ASSERT_TRUE(std::getline(lines, line));
        std::int64_t sum;
        const std::vector<std::int64_t> counts = counts_of(line, sum);
        ASSERT_EQ(counts.size(), 7u) << line;
        EXPECT_EQ(counts[0], n);
        EXPECT_EQ(sum, n) << line;
        EXPECT_EQ(counts[1], ok) << line;
        EXPECT_EQ(r.status, ok == n ? 0 : 1);
        EXPECT_FALSE(std::getline(lines, line));
    }
}

// A folder with no case, or whose files are not named as cases are, is no
// success.
TEST_F(Check, NoCasesIsNoSuccess)
{
    const std::string none = "0 cases: 0 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 0 not read\n";
    result r = check();
    EXPECT_EQ(r.out, none);
    EXPECT_EQ(r.err, "paritycheck: no test cases in this folder (files named .N.in and .N.out)\n");
    EXPECT_EQ(r.status, 1);
    fs::create_directories(work / "t5");
    spit(work / "t5" / "1.in", "1\r\n4 ");
    spit(work / "t5" / "1.out", "0");
    r = check("t5");
    EXPECT_EQ(r.out, none);
    EXPECT_EQ(r.err, "paritycheck: no test cases in t5 (files named .N.in and .N.out)\n");
    EXPECT_EQ(r.status, 1);
    // Beside a folder of cases that are all ok, too.
    spit(work / ".10.in", "1\r\n4 ");
    spit(work / ".10.out", "0");
    r = check(". t5");
    EXPECT_EQ(r.out, "." + sep +
                         ".10.in: ok, 1 value, answer 0\n"
                         "1 case: 1 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 0 not read\n");
    EXPECT_EQ(r.status, 1);
}

// A file that has grown huge after its verdict was decided is judged at
// once, without reading on: an input well formed up to its last value, an
// answer file after its answer, each followed by gigabytes of a sparse
// file's zeros.
TEST_F(Check, AFileIsReadOnlyAsFarAsItsVerdict)
{
    constexpr std::uintmax_t huge = std::uintmax_t{4} << 30;
    spit(at(10, ".in"), "2\r\n1 2 ");
    fs::resize_file(at(10, ".in"), huge);
    spit(at(10, ".out"), "1");
    spit(at(11, ".in"), "1\r\n4 ");
    spit(at(11, ".out"), "0");
    fs::resize_file(at(11, ".out"), huge);
    std::string zeros;
    for (int k = 0; k < 16; ++k)
        zeros += "\\x00";
    const result r = check();
    EXPECT_EQ(r.out, ".10.in: malformed: '\\x00' is not part of a number (line 2, byte 8)\n"
                     ".11.in: malformed answer: .11.out holds '0" +
                         zeros.substr(4) + "..." + zeros +
                         "' (more than 65536 characters)\n"
                         "2 cases: 0 ok, 0 unfinished, 0 wrong answer, 2 malformed, 0 answer alone, 0 not read\n");
    EXPECT_EQ(r.status, 1);
}

// A run of paritygen waiting for a length holds the folder: the check says
// so first, and the case the run writes is unfinished.
TEST_F(Check, SaysWhenARunWritesInTheFolder)
{
    std::string cmd = command_of(program_words(beside() / PARITYGEN_NAME));
#ifdef _WIN32
    // cmd.exe strips the outermost quotes of the whole line.
    std::FILE *run = _popen(("\"" + cmd + "\"").c_str(), "w");
#else
    std::FILE *run = popen(cmd.c_str(), "w");
#endif
    ASSERT_NE(run, nullptr);
    std::fputs("2 1\n", run);
    std::fflush(run);
    for (int k = 0; k < 1000 && !fs::exists(at(11, ".in")); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const result r = check();
    std::fputs("1\n", run);
#ifdef _WIN32
    EXPECT_EQ(_pclose(run), 0);
#else
    EXPECT_EQ(pclose(run), 0);
#endif
    EXPECT_EQ(r.err, "paritycheck: a run is writing in this folder now; its last case may be unfinished\n");
    EXPECT_EQ(r.out, ".10.in: ok, 1 value, answer -1\n"
                     ".11.in: unfinished: no answer file, and the input holds no length yet\n"
                     "2 cases: 1 ok, 1 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 0 not read\n");
    EXPECT_EQ(r.status, 1);
    // Once the run has ended, nothing is said.
    EXPECT_EQ(check().err, "");
}

// What follows a wrong command line's line.
const std::string try_help = "Try 'paritycheck --help'.\n";

// One line on standard error (two for a wrong command line), nothing on
// standard output, status 2.
void expect_trouble(const result &r, const std::string &line)
{
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, line);
}

TEST_F(Check, Options)
{
    for (const char *help : {"--help", "-h", "--write -h"}) {
        const result r = check(help);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage: paritycheck ", 0), 0u) << help << ": " << r.out;
    }
#ifdef _WIN32
    EXPECT_EQ(check("/?").out.rfind("Usage: paritycheck ", 0), 0u);
#endif
    result r = check("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("paritycheck (paritygen) ", 0), 0u) << r.out;
    expect_trouble(check("--bogus"), "paritycheck: unknown option '--bogus'\n" + try_help);
    expect_trouble(check("-w"), "paritycheck: unknown option '-w'\n" + try_help);
    expect_trouble(check("notes.txt"),
                   "paritycheck: 'notes.txt' is neither a folder nor an input file NAME.in\n" + try_help);
    // A named input file that is not there is a case that cannot be read.
    r = check("-- --write.in");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "paritycheck: cannot read --write.in: No such file or directory\n");
    EXPECT_EQ(r.out, "--write.in: not read: cannot read --write.in: No such file or directory\n"
                     "1 case: 0 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 1 not read\n");
}

// Named files and folders: their names as given, the answer beside each
// input; names that are no case names are not cases.  A folder's name is
// joined to its cases' by the separator the user typed.
TEST_F(Check, NamedFilesAndFolders)
{
    fs::create_directories(work / "a");
    spit(work / "a" / ".10.in", "1\r\n3 ");
    spit(work / "a" / ".10.out", "-1");
    spit(work / "a" / ".11.in", "2\r\n1 2 ");
    spit(work / "a" / ".11.out", "1");
    spit(work / "a" / ".011.in", "x");
    spit(work / "a" / ".+12.in", "x");
    spit(work / "a" / ".12.in.bak", "x");
    spit(work / "own.in", "1\n2\n");
    spit(work / "own.out", "0");
    const std::string a10 = ".10.in: ok, 1 value, answer -1\n", a11 = ".11.in: ok, 2 values, answer 1\n";
    result r = check("a/.11.in own.in a");
    EXPECT_EQ(r.out, "a/" + a11 + "own.in: ok, 1 value, answer 0\na" + sep + a10 + "a" + sep + a11 +
                         "4 cases: 4 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 0 not read\n");
    EXPECT_EQ(r.status, 0);
    // The separator as typed, once.
    for (const std::string &dir :
         {std::string("a/"), std::string("../work/a"), "a" + sep, ".." + sep + "work" + sep + "a"}) {
        const std::string shown = dir.back() == '/' || dir.back() == '\\' ? dir : dir + dir.substr(2, 1);
        EXPECT_EQ(check(dir).out.rfind(shown + a10 + shown + a11, 0), 0u) << dir;
    }
}

#ifndef _WIN32
// No name can forge a line: its control bytes and the bytes that are no
// UTF-8 are shown as \xNN, in the lines and in the messages; UTF-8 text
// and spaces are shown as they are.
TEST_F(Check, NamesAreShownNeverObeyed)
{
    const std::string forged = "x\n.10.in: ok, 5 values, answer -1\nz", latin = "caf\xe9", utf8 = "caf\xc3\xa9 s";
    for (const std::string &dir : {forged, latin, utf8}) {
        fs::create_directories(work / dir);
        spit(work / dir / ".10.in", "1\r\n4 ");
        spit(work / dir / ".10.out", "0");
    }
    result r = check(quote(forged) + " " + quote(latin) + " " + quote(utf8));
    EXPECT_EQ(r.out, "x\\x0a.10.in: ok, 5 values, answer -1\\x0az/.10.in: ok, 1 value, answer 0\n"
                     "caf\\xe9/.10.in: ok, 1 value, answer 0\n"
                     "caf\xc3\xa9 s/.10.in: ok, 1 value, answer 0\n"
                     "3 cases: 3 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 0 not read\n");
    fs::remove(work / forged / ".10.in");
    fs::create_directories(work / forged / ".10.in");
    spit(work / "\x1b[2J.in", "1\r\n4 ");
    r = check(quote(forged) + " " + quote("\x1b[2J.in"));
    EXPECT_EQ(r.out, "x\\x0a.10.in: ok, 5 values, answer -1\\x0az/.10.in: not a plain file\n"
                     "\\x1b[2J.in: unfinished: no answer file\n"
                     "2 cases: 0 ok, 1 unfinished, 0 wrong answer, 1 malformed, 0 answer alone, 0 not read\n");
    expect_trouble(check(quote("a\nb")),
                   "paritycheck: 'a\\x0ab' is neither a folder nor an input file NAME.in\n" + try_help);
}
#endif

// Whatever stands under a case's name, the run ends with a verdict: a
// directory or FIFO is never opened, a binary file is malformed.
TEST_F(Check, NoPlainFileAndBinaryBytes)
{
    generate("3 1 1 1");
    fs::remove(at(10, ".in"));
    fs::create_directories(at(10, ".in"));
    std::string binary;
    for (int k = 0; k < 256; ++k)
        binary += static_cast<char>(k);
    spit(at(11, ".in"), binary);
    spit(at(11, ".out"), binary);
    fs::remove(at(12, ".out"));
    fs::create_directories(at(12, ".out"));
#ifndef _WIN32
    ASSERT_EQ(mkfifo(at(13, ".in").string().c_str(), 0600), 0);
#endif
    result r = check();
    EXPECT_EQ(r.out.find(".10.in: not a plain file\n"), 0u) << r.out;
    EXPECT_NE(r.out.find(".11.in: malformed: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(".12.out: not a plain file\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
    // --write leaves a directory under an answer's name as it is.
    r = check("--write");
    EXPECT_NE(r.out.find(".12.out: not a plain file\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_directory(at(12, ".out")));
}

// --write takes the folder's lock, as paritygen does; held by another
// process (this one), it fails before touching anything.
TEST_F(Check, WriteWaitsForNoOne)
{
    generate("2 3 4");
    fs::remove(at(10, ".out"));
    fs::create_directories(work / "sub");
    int err = 0;
    ASSERT_EQ(lock_folder(work.string().c_str(), err), lock_state::held);
    expect_trouble(check("--write"), "paritycheck: another run is writing in this folder\n");
    expect_trouble(check("--write sub ../work/.11.in"), "paritycheck: another run is writing in ../work\n");
    EXPECT_FALSE(fs::exists(at(10, ".out")));
    // Checking without writing takes no lock.
    EXPECT_EQ(check().status, 1);
    // In another folder it writes.
    fs::current_path(work / "sub");
    generate("1 2");
    fs::remove(work / "sub" / ".10.out");
    const result r = check("--write");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(work / "sub" / ".10.out"));
}

// One folder named two ways, or through a link, is checked once: its cases
// are shown behind the first name and counted once.
TEST_F(Check, FolderNamedTwiceIsCheckedOnce)
{
    fs::create_directories(work / "e3");
    spit(work / "e3" / ".10.in", "1\r\n3 ");
    spit(work / "e3" / ".10.out", "-1");
    spit(work / "e3" / ".11.in", "2\r\n1 2 ");
    spit(work / "e3" / ".11.out", "0");
    std::vector<std::string> twice = {"e3 e3/.", "e3 ./e3/", "e3 ../work/e3"};
#ifndef _WIN32
    // Wine makes no links.
    fs::create_directory_symlink("e3", work / "l");
    twice.emplace_back("e3 l");
#endif
    for (const std::string &args : twice) {
        const result r = check(args);
        EXPECT_EQ(r.out, "e3" + sep + ".10.in: ok, 1 value, answer -1\ne3" + sep +
                             ".11.in: wrong answer: .11.out holds 0, the values give 1\n"
                             "2 cases: 1 ok, 0 unfinished, 1 wrong answer, 0 malformed, 0 answer alone, 0 not read\n")
            << args;
        EXPECT_EQ(r.status, 1) << args;
    }
    const result w = check("--write e3 e3/.");
    EXPECT_EQ(w.err, "");
    EXPECT_NE(w.out.find("\n2 cases: 2 ok,"), std::string::npos) << w.out;
    EXPECT_EQ(slurp(work / "e3" / ".11.out"), "1");
}

#ifndef _WIN32
// Whatever stands at the temporary name --write picked before (".N.out.PID.tmp",
// the PID foretold by a shell that plants it and then becomes paritycheck)
// is never opened, written or followed: a link's target and a hard link's
// other name keep their bytes, a FIFO makes no one wait, and the answer is
// written all the same.
struct planted {
    const char *what;
    const char *plant; // a shell command, NAME the temporary name
    const char *left;  // what stands at the name after
};

// paritycheck as the shell starts it.
std::string checker()
{
    return command_of(program_words(beside() / PARITYCHECK_NAME));
}

class Planted : public Check, public testing::WithParamInterface<planted> {};

TEST_P(Planted, NeverWrittenThrough)
{
    const planted &p = GetParam();
    generate("1 5");
    spit(at(10, ".out"), "7");
    spit(top / "victim", "victim's bytes");
    std::string plant = p.plant;
    plant.replace(plant.find("NAME"), 4, ".10.out.$$.tmp");
    // A hang is a failure after 20 s, not a test that never ends.
    const result r = run_with("timeout 20 sh -c '" + plant + "; exec " + checker() + " --write'", "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(".10.in: answer written, -1 (was 7)\n", 0), 0u) << r.out;
    EXPECT_EQ(slurp(top / "victim"), "victim's bytes");
    EXPECT_FALSE(fs::is_symlink(at(10, ".out")));
    EXPECT_EQ(slurp(at(10, ".out")), "-1");
    std::string kinds;
    for (const auto &e : fs::directory_iterator(work)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            kinds += e.is_symlink() ? "link" : e.is_fifo() ? "fifo" : e.is_directory() ? "dir" : "file";
    }
    EXPECT_EQ(kinds, p.left);
}

INSTANTIATE_TEST_SUITE_P(Table, Planted,
                         testing::Values(planted{"LinkOut", "ln -s ../victim NAME", "link"},
                                         planted{"HardLink", "ln ../victim NAME", "file"},
                                         planted{"Fifo", "mkfifo NAME", "fifo"},
                                         planted{"Folder", "mkdir NAME", "dir"}),
                         [](const auto &row) { return std::string(row.param.what); });

// One folder named two ways is one folder to --write, which locks it once;
// a bind mount's second name too, where the test may make one.
TEST_F(Check, FolderNamedTwiceIsLockedOnce)
{
    fs::create_directories(work / "a");
    fs::current_path(work / "a");
    generate("1 5");
    spit(work / "a" / ".10.out", "7");
    fs::current_path(work);
    fs::create_directory_symlink("a", work / "l");
    const result r = check("--write a/.10.in l/.10.in");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(slurp(work / "a" / ".10.out"), "-1");

    fs::create_directories(work / "b");
    if (std::system("mount --bind a b 2>/dev/null") != 0)
        GTEST_SKIP() << "no bind mount can be made here (root may make one)";
    spit(work / "a" / ".10.out", "7");
    const result bound = check("--write a/.10.in b/.10.in");
    EXPECT_EQ(std::system("umount b"), 0);
    EXPECT_EQ(bound.err, "");
    EXPECT_EQ(bound.status, 0);
    EXPECT_EQ(slurp(work / "a" / ".10.out"), "-1");
}

#ifdef __linux__
// A folder renamed, or a link to it turned to another, while --write works
// in it: the answer lands in the folder it read and locked, and the folder
// now under the name is never touched.  The run waits, locked, before its
// first case until the test has made the swap.
struct swap {
    const char *what;
    bool link; // the run is given a link, which is turned to another folder
};

class Swapped : public Check, public testing::WithParamInterface<swap> {};

TEST_P(Swapped, AnswerLandsInTheFolderRead)
{
    const bool link = GetParam().link;
    for (const char *dir : {"a", "b"}) {
        fs::create_directories(work / dir);
        spit(work / dir / ".10.in", "1\r\n5 ");
        spit(work / dir / ".10.out", "7");
    }
    if (link)
        fs::create_directory_symlink("a", work / "l");
    const std::string cmd = "PARITYCHECK_TEST_WAIT_FOR='" + (work / "go").string() + "' " + checker() + " --write " +
                            (link ? "l" : "a") + " 2>&1";
    std::FILE *run = popen(cmd.c_str(), "r");
    ASSERT_NE(run, nullptr);
    for (int k = 0; k < 2000 && !folder_busy((work / "a").c_str()); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(folder_busy((work / "a").c_str()));
    fs::path read = work / "a", other = work / "b";
    if (link) {
        fs::remove(work / "l");
        fs::create_directory_symlink("b", work / "l");
    } else {
        fs::rename(work / "a", work / "read");
        fs::rename(work / "b", work / "a");
        read = work / "read";
        other = work / "a";
    }
    fs::create_directory(work / "go");
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, run))
        out += buf;
    EXPECT_EQ(pclose(run), 0) << out;
    EXPECT_NE(out.find(".10.in: answer written, -1 (was 7)\n"), std::string::npos) << out;
    EXPECT_EQ(slurp(read / ".10.out"), "-1");
    EXPECT_EQ(slurp(other / ".10.out"), "7");
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, Swapped, testing::Values(swap{"Renamed", false}, swap{"LinkRetargeted", true}),
                         [](const auto &row) { return std::string(row.param.what); });

// The live-run note is for our runs alone: another program's flock on the
// folder is none, and a --write's lock with its temporary answer in place,
// beside finished cases only, is one.
TEST_F(Check, RunNoteOnlyForOurLock)
{
    spit(at(10, ".in"), "1\r\n3 ");
    spit(at(10, ".out"), "-1");
    spit(at(11, ".in"), "2\r\n1 ");
    const int fd = open(work.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(check().err, "");
    close(fd);

    spit(at(11, ".in"), "1\r\n4 ");
    spit(at(11, ".out"), "0");
    spit(work / ".10.out.0123456789abcdef.tmp", "-");
    EXPECT_EQ(check().err, "");
    int err = 0;
    ASSERT_EQ(lock_folder(work.string().c_str(), err), lock_state::held);
    const result r = check();
    EXPECT_EQ(r.err, "paritycheck: a run is writing in this folder now; its last case may be unfinished\n");
    EXPECT_EQ(r.status, 0);
}
#endif

// paritycheck run as a user whom permissions stop: the tests' own, or, when
// they run as root, whom nothing stops, nobody, from a copy of the program
// that nobody can reach.
class Unprivileged : public Check {
protected:
    fs::path program = beside() / PARITYCHECK_NAME;
    std::vector<std::string> as;

    void SetUp() override
    {
        Check::SetUp();
        const auto reach = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(top, reach);
        fs::permissions(work, reach);
        if (geteuid() != 0)
            return;
        fs::copy_file(program, top / program.filename());
        program = top / program.filename();
        as = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }

    result check_as(const std::string &args)
    {
        return run_with(command_of(program_words(program, as)) + " " + args, "");
    }

    void three_cases()
    {
        spit(at(10, ".in"), "1\r\n4 ");
        spit(at(10, ".out"), "0");
        spit(at(11, ".in"), "2\r\n1 2 ");
        spit(at(11, ".out"), "1");
        spit(at(12, ".in"), "1\r\n3 ");
        spit(at(12, ".out"), "-1");
    }
};

// A file that cannot be read is a case with its line, counted as not read,
// and the run's status says that something could not be read.
TEST_F(Unprivileged, FilesThatCannotBeRead)
{
    three_cases();
    fs::permissions(at(10, ".in"), fs::perms::none);
    fs::permissions(at(11, ".out"), fs::perms::none);
    const result r = check_as("");
    EXPECT_EQ(r.out, ".10.in: not read: cannot read .10.in: Permission denied\n"
                     ".11.in: not read: cannot read .11.out: Permission denied\n"
                     ".12.in: ok, 1 value, answer -1\n"
                     "3 cases: 1 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 2 not read\n");
    EXPECT_EQ(r.err, "paritycheck: cannot read .10.in: Permission denied\n"
                     "paritycheck: cannot read .11.out: Permission denied\n");
    EXPECT_EQ(r.status, 2);
}

// A folder that cannot be locked (one that may be written but not read) is
// written in all the same, and said once.  As root the folder is nobody's,
// since permissions stop only its owner then.
TEST_F(Unprivileged, WriteThatCannotLockSaysSo)
{
    generate("2 5 1");
    spit(at(10, ".out"), "7");
    spit(at(11, ".out"), "7");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(work.c_str(), 65534, 65534), 0);
    }
    fs::permissions(work, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                              fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec);
    const result r = check_as("--write .10.in .11.in");
    fs::permissions(work, fs::perms::owner_all);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "paritycheck: cannot lock this folder (Permission denied); a run writing in it at the same "
                     "time could leave a wrong pair\n");
    EXPECT_EQ(slurp(at(10, ".out")), "-1");
    EXPECT_EQ(slurp(at(11, ".out")), "-1");
}

// A --write the folder refuses keeps the case's verdict, and its line
// says what was not written and why.
TEST_F(Unprivileged, WriteThatIsRefused)
{
    three_cases();
    spit(at(12, ".out"), "7");
    fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    result r = check_as("--write");
    fs::permissions(work, fs::perms::owner_all);
    // The temporary file's name is the run's own.
    const std::regex temp(R"(cannot create \.12\.out\.[^:]*\.tmp: )");
    r.out = std::regex_replace(r.out, temp, "cannot create .12.out.TEMP.tmp: ");
    r.err = std::regex_replace(r.err, temp, "cannot create .12.out.TEMP.tmp: ");
    EXPECT_EQ(r.out, ".10.in: ok, 1 value, answer 0\n.11.in: ok, 2 values, answer 1\n"
                     ".12.in: wrong answer: .12.out holds 7, the values give -1; not written: cannot create "
                     ".12.out.TEMP.tmp: Permission denied\n"
                     "3 cases: 2 ok, 0 unfinished, 1 wrong answer, 0 malformed, 0 answer alone, 0 not read\n");
    EXPECT_EQ(r.err, "paritycheck: cannot create .12.out.TEMP.tmp: Permission denied\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(slurp(at(12, ".out")), "7");
}
#endif

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    beside() = fs::absolute(fs::path(argv[0])).parent_path();
    for (const char *name : {PARITYGEN_NAME, PARITYCHECK_NAME})
        if (!fs::exists(beside() / name)) {
            std::fprintf(stderr, "no program at %s\n", (beside() / name).string().c_str());
            return 1;
        }
    return RUN_ALL_TESTS();
}
