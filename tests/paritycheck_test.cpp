// paritycheck run end to end on folders paritygen writes, before and after
// hand edits; each expected line comes from the plain readers of
// check_ref.h.
#include "check_ref.h"
#include "lock.h"
#include "report.h"
#include "run_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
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

// The line the plain readers give the case n of folder dir, its names
// written behind prefix; ok tells whether it is an ok one.
std::string judged(const fs::path &dir, const std::string &prefix, std::int64_t n, bool &ok)
{
    const std::string in = "." + std::to_string(n) + ".in", out = "." + std::to_string(n) + ".out";
    ok = false;
    if (!fs::exists(dir / in))
        return prefix + out + ": answer without an input file";
    const verdict v = ref::input(slurp(dir / in));
    if (!v.ok)
        return prefix + in + ": malformed: " + v.what + " (line " + std::to_string(v.line) + ", byte " +
               std::to_string(v.byte) + ")";
    const std::string text = fs::exists(dir / out) ? slurp(dir / out) : "";
    const answer_text a = ref::answer(text);
    if (a.is == answer_text::kind::none)
        return prefix + in + ": unfinished: no answer file";
    if (a.is == answer_text::kind::bad) {
        const auto held = text.substr(static_cast<std::size_t>(a.start), static_cast<std::size_t>(a.end - a.start));
        const auto size = static_cast<std::int64_t>(held.size());
        return prefix + in + ": malformed answer: " + out + " holds " +
               quoted(shown_word(size > 32 ? held.substr(0, 16) + held.substr(held.size() - 16) : held, size), size);
    }
    if (a.v != v.answer)
        return prefix + in + ": wrong answer: " + out + " holds " + std::to_string(a.v) + ", the values give " +
               std::to_string(v.answer);
    ok = true;
    return prefix + in + ": ok, " + std::to_string(v.values) + (v.values == 1 ? " value" : " values") + ", answer " +
           std::to_string(v.answer);
}

// What paritycheck should print for the cases ns of folder dir, and its
// status.  A malformed answer counts as malformed.
std::string report(const fs::path &dir, const std::vector<std::int64_t> &ns, int &status)
{
    std::string s;
    std::map<std::string, int> count;
    for (std::int64_t n : ns) {
        bool good;
        const std::string line = judged(dir, "", n, good);
        s += line + "\n";
        const std::string rest = line.substr(line.find(": ") + 2);
        for (const char *kind : {"ok", "unfinished", "wrong answer", "malformed", "answer without"})
            count[kind] += rest.rfind(kind, 0) == 0;
    }
    s += std::to_string(ns.size()) + " cases: " + std::to_string(count["ok"]) + " ok, " +
         std::to_string(count["unfinished"]) + " unfinished, " + std::to_string(count["wrong answer"]) +
         " wrong answer, " + std::to_string(count["malformed"]) + " malformed, " +
         std::to_string(count["answer without"]) + " answer alone\n";
    status = count["ok"] == static_cast<int>(ns.size()) ? 0 : 1;
    return s;
}

std::vector<std::int64_t> range(std::int64_t from, std::int64_t to)
{
    std::vector<std::int64_t> v;
    for (std::int64_t n = from; n <= to; ++n)
        v.push_back(n);
    return v;
}

// Thirty cases, then the edits a problem setter makes by hand, each with
// the verdict it must get; then --write mends all but the malformed.
TEST_F(Check, ThirtyCasesHandEditedThenWritten)
{
    std::string input = "30";
    for (int m = 1; m <= 30; ++m)
        input += " " + std::to_string(m * 7 % 23);
    generate(input);
    result r = check();
    int status;
    EXPECT_EQ(r.out, report(work, range(10, 39), status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");

    // another array under a stale answer, an input cut, an answer removed,
    // an answer alone, a zero value, LF line ends, a final line break
    spit(at(11, ".in"), slurp(at(11, ".out")) == "0" ? "1\r\n3 " : "2\r\n2 1 ");
    const std::string cut = slurp(at(12, ".in"));
    spit(at(12, ".in"), cut.substr(0, cut.size() / 2));
    fs::remove(at(13, ".out"));
    spit(at(50, ".out"), "2");
    std::string zero = slurp(at(14, ".in"));
    zero.replace(zero.find('\n') + 1, zero.find(' ') - zero.find('\n') - 1, "0");
    spit(at(14, ".in"), zero);
    std::string lf = slurp(at(15, ".in"));
    lf.erase(lf.find('\r'), 1);
    spit(at(15, ".in"), lf);
    spit(at(16, ".in"), slurp(at(16, ".in")) + "\r\n");
    std::vector<std::int64_t> ns = range(10, 39);
    ns.push_back(50);
    const std::string edited = report(work, ns, status);
    for (const char *want : {".11.in: wrong answer: ", ".12.in: malformed: the first line says ", ".13.in: unfinished",
                             ".14.in: malformed: value 1 is 0, not a positive number", ".15.in: ok", ".16.in: ok",
                             ".50.out: answer without an input file"})
        EXPECT_NE(edited.find(want), std::string::npos) << want << " in\n" << edited;
    r = check();
    EXPECT_EQ(r.out, edited);
    EXPECT_EQ(r.status, 1);

    r = check("--write");
    EXPECT_NE(r.out.find(".11.in: answer written, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(".13.in: answer written, " + std::to_string(ref::input(slurp(at(13, ".in"))).answer) +
                         " (was none)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // Only the malformed ones and the answer alone are left, and no
    // temporary file.
    r = check();
    EXPECT_EQ(r.out, report(work, ns, status));
    std::string left;
    for (const auto &line : {".12.in: malformed", ".14.in: malformed", ".50.out: answer"})
        left += r.out.find(line) != std::string::npos ? "" : line;
    EXPECT_EQ(left, "");
    EXPECT_NE(r.out.find("31 cases: 28 ok, 0 unfinished, 0 wrong answer, 2 malformed, 1 answer alone"),
              std::string::npos);
    const auto files = std::distance(fs::directory_iterator(work), fs::directory_iterator());
    EXPECT_EQ(files, 61);
}

// Every folder paritygen writes checks ok; a changed byte in an input is
// judged as the plain reader judges it.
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
        int status;
        result r = check();
        EXPECT_EQ(r.out, report(work, range(10, 10 + n - 1), status));
        EXPECT_EQ(r.status, 0);

        const std::string bytes = "0123456789 \r\n\t+-x\0\xff";
        for (int k = 10; k < 10 + n; ++k) {
            std::string s = slurp(at(k, ".in"));
            s[rng() % s.size()] = bytes[rng() % (bytes.size() + 1)];
            spit(at(k, ".in"), s);
        }
        r = check();
        EXPECT_EQ(r.out, report(work, range(10, 10 + n - 1), status));
        EXPECT_EQ(r.status, status);
    }
}

// One line on standard error, nothing on standard output, status 2.
void expect_trouble(const result &r, const std::string &line)
{
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, line);
}

TEST_F(Check, Options)
{
    result r = check("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: paritycheck ", 0), 0u) << r.out;
    r = check("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("paritycheck (paritygen) ", 0), 0u) << r.out;
    expect_trouble(check("--bogus"), "paritycheck: unknown option '--bogus'; 'paritycheck --help' shows the usage\n");
    expect_trouble(check("-w"), "paritycheck: unknown option '-w'; 'paritycheck --help' shows the usage\n");
    expect_trouble(check("notes.txt"), "paritycheck: 'notes.txt' is neither a folder nor an input file NAME.in; "
                                       "'paritycheck --help' shows the usage\n");
    r = check("-- --write.in");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("paritycheck: cannot read --write.in: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "0 cases: 0 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone\n");
    r = check();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 cases: 0 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone\n");
}

// Named files and folders: their names as given, the answer beside each
// input; names that are no case names are not cases.
TEST_F(Check, NamedFilesAndFolders)
{
    fs::create_directories(work / "a");
    fs::current_path(work / "a");
    generate("2 3 4");
    fs::current_path(work);
    spit(work / "a" / ".011.in", "x");
    spit(work / "a" / ".+12.in", "x");
    spit(work / "a" / ".12.in.bak", "x");
    spit(work / "own.in", "1\n2\n");
    spit(work / "own.out", "0");
    result r = check("a/.11.in own.in a");
    bool ok;
    EXPECT_EQ(r.out, judged(work / "a", "a/", 11, ok) + "\nown.in: ok, 1 value, answer 0\n" +
                         judged(work / "a", "a/", 10, ok) + "\n" + judged(work / "a", "a/", 11, ok) +
                         "\n4 cases: 4 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone\n");
    EXPECT_EQ(r.status, 0);
}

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

// Runs a command as a user whom permissions stop: the tests' own, or, as
// root, nobody, who owns the folder.
std::string unprivileged(const fs::path &folder)
{
    if (geteuid() != 0)
        return "";
    EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    return "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
}

// A folder that cannot be locked (one that may be written but not read) is
// written in all the same, and said once.
TEST_F(Check, WriteThatCannotLockSaysSo)
{
    generate("2 5 1");
    spit(at(10, ".out"), "7");
    spit(at(11, ".out"), "7");
    const std::string as = unprivileged(work);
    fs::permissions(work, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                              fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec);
    const result r = run_with(as + checker() + " --write .10.in .11.in", "");
    fs::permissions(work, fs::perms::owner_all);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "paritycheck: cannot lock this folder (Permission denied); a run writing in it at the same "
                     "time could leave a wrong pair\n");
    EXPECT_EQ(slurp(at(10, ".out")), "-1");
    EXPECT_EQ(slurp(at(11, ".out")), "-1");
}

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
