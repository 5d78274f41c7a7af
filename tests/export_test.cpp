// paritycheck --export, --lengths and --format json run end to end on
// folders paritygen writes: every format's names and bytes against the
// folder, the zips read back, the exports refused, the documents literal.
#include "json.h"
#include "run_files.h"
#include "zip_read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Export : public Scratch {
protected:
    result check(const std::string &args)
    {
        return run_with(command_of(program_words(beside() / PARITYCHECK_NAME)) + " " + args, "");
    }

    // count cases in work, of lengths 0, 1, 2, 3, 0, ...
    void generate(int count)
    {
        std::string input = std::to_string(count);
        for (int k = 0; k < count; ++k)
            input += " " + std::to_string(k % 4);
        ASSERT_EQ(run_with(command_of(program_words(beside() / PARITYGEN_NAME)), input).status, 0);
    }

    std::string in(std::int64_t n) const { return slurp(work / ("." + std::to_string(n) + ".in")); }
    std::string out(std::int64_t n) const { return slurp(work / ("." + std::to_string(n) + ".out")); }

    // The package's files, name to bytes: a folder's walked, a zip's read.
    std::map<std::string, std::string> files_of(const fs::path &dest) const
    {
        std::map<std::string, std::string> f;
        if (dest.extension() == ".zip") {
            for (const read_entry &e : unzipped(slurp(dest))) {
                EXPECT_TRUE(e.crc_right) << e.name;
                f[e.name] = e.data;
            }
            return f;
        }
        for (const auto &e : fs::recursive_directory_iterator(dest))
            if (e.is_regular_file())
                f[fs::relative(e.path(), dest).generic_string()] = slurp(e.path());
        return f;
    }

    // Nothing left beside dest: no temporary package.
    void nothing_beside(const fs::path &dest) const
    {
        for (const auto &e : fs::directory_iterator(dest.parent_path()))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
};

std::string lf_ended(std::string s)
{
    std::string t;
    for (std::size_t k = 0; k < s.size(); ++k)
        if (s[k] != '\r' || k + 1 >= s.size() || s[k + 1] != '\n')
            t += s[k] == '\r' ? '\n' : s[k];
    if (!t.empty() && t.back() != '\n')
        t += '\n';
    return t;
}

std::string pad(std::int64_t v, int width)
{
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))), '0') + s;
}

// Each format's name of the case ranked k from 1 of count, numbered n.
struct format_row {
    const char *format, *dest;
    bool lf; // LF and a final line break by default
    std::string (*in)(std::int64_t k, std::int64_t n, std::int64_t count);
    std::string (*out)(std::int64_t k, std::int64_t n, std::int64_t count);
    std::vector<const char *> more; // the files beside the cases
};

int width(std::int64_t count)
{
    return static_cast<int>(std::to_string(count).size());
}

const format_row formats[] = {
    {"kattis",
     "pkg",
     true,
     [](auto k, auto, auto c) { return "data/secret/" + pad(k, width(c)) + ".in"; },
     [](auto k, auto, auto c) { return "data/secret/" + pad(k, width(c)) + ".ans"; },
     {"problem.yaml", "README"}},
    {"domjudge",
     "pkg.zip",
     true,
     [](auto k, auto, auto c) { return "data/secret/" + pad(k, width(c)) + ".in"; },
     [](auto k, auto, auto c) { return "data/secret/" + pad(k, width(c)) + ".ans"; },
     {"problem.yaml", "domjudge-problem.ini"}},
    {"polygon",
     "pkg",
     false,
     [](auto k, auto, auto) { return "tests/" + pad(k, 2); },
     [](auto k, auto, auto) { return "tests/" + pad(k, 2) + ".a"; },
     {"problem.xml", "README"}},
    {"cms",
     "pkg",
     false,
     [](auto k, auto, auto) { return "input/input" + std::to_string(k - 1) + ".txt"; },
     [](auto k, auto, auto) { return "output/output" + std::to_string(k - 1) + ".txt"; },
     {"task.yaml", "README"}},
    {"hackerrank",
     "pkg.zip",
     false,
     [](auto k, auto, auto c) { return "input" + pad(k - 1, std::max(3, width(c - 1))) + ".txt"; },
     [](auto k, auto, auto c) { return "output" + pad(k - 1, std::max(3, width(c - 1))) + ".txt"; },
     {}},
    {"plain",
     "pkg",
     false,
     [](auto, auto n, auto) { return std::to_string(n) + ".in"; },
     [](auto, auto n, auto) { return std::to_string(n) + ".out"; },
     {}},
};

TEST_F(Export, EveryFormatHoldsEveryCaseUnderItsNamesWithTheValuesAnswers)
{
    // The names that show the padding, literal.
    const struct {
        const char *format;
        int count;
        const char *first, *last;
    } names[] = {
        {"kattis", 1, "data/secret/1.in", "data/secret/1.ans"},
        {"kattis", 9, "data/secret/1.in", "data/secret/9.ans"},
        {"kattis", 10, "data/secret/01.in", "data/secret/10.ans"},
        {"kattis", 100, "data/secret/001.in", "data/secret/100.ans"},
        {"kattis", 1000, "data/secret/0001.in", "data/secret/1000.ans"},
        {"polygon", 100, "tests/01", "tests/100.a"},
        {"cms", 10, "input/input0.txt", "output/output9.txt"},
        {"hackerrank", 1000, "input000.txt", "output999.txt"},
        {"plain", 100, "10.in", "109.out"},
    };
    for (const int count : {1, 9, 10, 100, 1000}) {
        for (const auto &e : fs::directory_iterator(work))
            fs::remove(e.path());
        generate(count);
        for (const format_row &f : formats) {
            SCOPED_TRACE(std::string(f.format) + ", " + std::to_string(count) + " cases");
            const fs::path dest = top / f.format / f.dest;
            fs::remove_all(dest.parent_path());
            fs::create_directories(dest.parent_path());
            const result r = check("--export " + std::string(f.format) + " " + quote(dest));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_NE(r.out.find(std::to_string(count) + (count == 1 ? " case" : " cases") + " exported to "),
                      std::string::npos);
            const std::map<std::string, std::string> got = files_of(dest);
            EXPECT_EQ(got.size(), 2 * static_cast<std::size_t>(count) + f.more.size());
            for (const char *m : f.more)
                EXPECT_EQ(got.count(m), 1U) << m;
            for (std::int64_t k = 1; k <= count; ++k) {
                const std::int64_t n = k + 9;
                const auto i = got.find(f.in(k, n, count)), o = got.find(f.out(k, n, count));
                ASSERT_NE(i, got.end()) << f.in(k, n, count);
                ASSERT_NE(o, got.end()) << f.out(k, n, count);
                EXPECT_EQ(i->second, f.lf ? lf_ended(in(n)) : in(n)) << i->first;
                EXPECT_EQ(o->second, f.lf ? out(n) + "\n" : out(n)) << o->first;
            }
            for (const auto &row : names)
                if (row.count == count && f.format == std::string(row.format)) {
                    EXPECT_EQ(got.count(row.first), 1U) << row.first;
                    EXPECT_EQ(got.count(row.last), 1U) << row.last;
                }
            nothing_beside(dest);
        }
    }
}

TEST_F(Export, LineEndsAreTheFormatsUnlessAsked)
{
    generate(3);
    const struct {
        const char *format, *dest, *more, *in, *ans;
    } rows[] = {
        {"kattis", "k1", "", "k1/data/secret/2.in", "k1/data/secret/2.ans"},
        {"kattis", "k2", " --line-ends as-is", "k2/data/secret/2.in", "k2/data/secret/2.ans"},
        {"plain", "p1", "", "p1/11.in", "p1/11.out"},
        {"plain", "p2", " --line-ends lf", "p2/11.in", "p2/11.out"},
    };
    const bool lf[] = {true, false, false, true};
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].dest);
        const result r = check("--export " + std::string(rows[k].format) + " " + quote(top / rows[k].dest) +
                               rows[k].more + " -- " + quote(work));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string i = slurp(top / rows[k].in);
        EXPECT_EQ(i, lf[k] ? lf_ended(in(11)) : in(11));
        EXPECT_EQ(i.find('\r') == std::string::npos, lf[k]);
        EXPECT_EQ(slurp(top / rows[k].ans), lf[k] ? out(11) + "\n" : out(11));
    }
}

TEST_F(Export, TheDescriptionHoldsTheNameTheUuidAndTheLimits)
{
    generate(2);
    ASSERT_EQ(check("--export kattis " + quote(top / "abc") + " --time-limit 0.5 --memory-limit 512").status, 0);
    const std::string y = slurp(top / "abc/problem.yaml");
    const std::string uuid = y.substr(y.find("uuid: ") + 6, 36);
    EXPECT_EQ(y, "problem_format_version: 2025-09\nname: \"abc\"\nuuid: " + uuid +
                     "\nlimits:\n  time_limit: 0.5\n  memory: 512\n");
    EXPECT_EQ(uuid[14], '5') << "a version-5 uuid";
    // The same folder and name give the same uuid; another case, another.
    ASSERT_EQ(check("--export kattis " + quote(top / "x1" / "abc")).status, 2) << "no folder x1 to put it in";
    fs::create_directories(top / "x1");
    ASSERT_EQ(check("--export kattis " + quote(top / "x1" / "abc")).status, 0);
    EXPECT_EQ(slurp(top / "x1/abc/problem.yaml"),
              "problem_format_version: 2025-09\nname: \"abc\"\nuuid: " + uuid + "\n");
    spit(work / ".11.out", out(11) == "0" ? "0 " : out(11) + " ");
    ASSERT_EQ(check("--export kattis " + quote(top / "abc2") + " --name abc").status, 0);
    EXPECT_NE(slurp(top / "abc2/problem.yaml").find(uuid), std::string::npos)
        << "an answer file's spacing is no part of the case: its input and the answer its values give are";
    spit(work / ".10.in", "1\r\n4 ");
    spit(work / ".10.out", "0");
    ASSERT_EQ(check("--export kattis " + quote(top / "abc3") + " --name abc").status, 0);
    EXPECT_EQ(slurp(top / "abc3/problem.yaml").find(uuid), std::string::npos) << "another case, another uuid";
    fs::create_directories(top / "x2");
    ASSERT_EQ(check("--export kattis " + quote(top / "x2/abc") +
                    " --uuid 01234567-89ab-5def-8123-456789abcdef"
                    " --name \"A\\B\"")
                  .status,
              0);
    EXPECT_EQ(slurp(top / "x2/abc/problem.yaml"),
              "problem_format_version: 2025-09\nname: \"A\\\\B\"\nuuid: 01234567-89ab-5def-8123-456789abcdef\n");

    ASSERT_EQ(check("--export domjudge " + quote(top / "d.zip") + " --time-limit 2").status, 0);
    const std::map<std::string, std::string> d = files_of(top / "d.zip");
    EXPECT_EQ(d.at("domjudge-problem.ini"), "name = \"d\"\ntimelimit = 2\n");
    ASSERT_EQ(check("--export polygon " + quote(top / "p") + " --time-limit 0.25 --memory-limit 64").status, 0);
    const std::string x = slurp(top / "p/problem.xml");
    for (const char *part : {"<time-limit>250</time-limit>", "<memory-limit>67108864</memory-limit>",
                             "<test-count>2</test-count>", "<input-path-pattern>tests/%02d</input-path-pattern>",
                             "<answer-path-pattern>tests/%02d.a</answer-path-pattern>"})
        EXPECT_NE(x.find(part), std::string::npos) << part;
    ASSERT_EQ(check("--export cms " + quote(top / "c") + " --time-limit 1.5").status, 0);
    EXPECT_EQ(slurp(top / "c/task.yaml"), "name: \"c\"\ntitle: \"c\"\nn_input: 2\ntime_limit: 1.5\nmemory_limit: "
                                          "256\ninfile: \"\"\noutfile: \"\"\ntoken_mode: disabled\n");
}

TEST_F(Export, TheSameFolderMakesTheSameZip)
{
    generate(12);
    ASSERT_EQ(check("--export domjudge " + quote(top / "a.zip")).status, 0);
    fs::create_directories(top / "b");
    ASSERT_EQ(check("--export domjudge " + quote(top / "b/a.zip")).status, 0);
    EXPECT_EQ(slurp(top / "a.zip"), slurp(top / "b/a.zip"));
#ifndef _WIN32
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq " + quote(top / "a.zip") + " >/dev/null").c_str()), 0);
        const result l = run_with("unzip -Z1 " + quote(top / "a.zip"), "");
        EXPECT_EQ(l.out.substr(0, 37), "data/secret/01.in\ndata/secret/01.ans\n");
    }
#endif
}

TEST_F(Export, NothingIsExportedFromAFolderNotAllOkNorOverWhatStands)
{
    generate(3);
    spit(work / ".11.in", "2\r\n1 x ");
    const fs::path dest = top / "pkg";
    result r = check("--export kattis " + quote(dest));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(".11.in: malformed"), std::string::npos);
    EXPECT_NE(r.out.find("3 cases: 2 ok"), std::string::npos);
    EXPECT_EQ(r.err, "paritycheck: nothing exported: 1 case is not ok\n");
    EXPECT_FALSE(fs::exists(dest));
    nothing_beside(dest);

    spit(work / ".11.in", in(10));
    spit(work / ".11.out", out(10));
    // A file, a folder that holds something: refused, untouched, before
    // any case is read; an empty folder takes the package.
    spit(top / "file", "x");
    fs::create_directories(top / "full");
    spit(top / "full/keep", "k");
    fs::create_directories(top / "empty");
    const struct {
        std::string args;
        int status;
        std::string err;
    } rows[] = {
        {"--export plain " + quote(top / "file"), 2,
         "paritycheck: '" + (top / "file").string() +
             "' is there already and is not an empty folder; nothing exported\n"},
        {"--export plain " + quote(top / "full"), 2,
         "paritycheck: '" + (top / "full").string() +
             "' is there already and is not an empty folder; nothing exported\n"},
        {"--export hackerrank " + quote(top / "file"), 2,
         "paritycheck: a hackerrank package is a .zip file: '" + (top / "file").string() + "' does not end in .zip\n"},
        {"--export kattis " + quote(top / "My-Set"), 2,
         "paritycheck: a Kattis package's folder is named with lower-case letters and digits alone: 'My-Set' is not\n"},
        {"--export cms " + quote(top / "empty"), 0, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args);
        r = check(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        if (row.status == 2) {
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(slurp(top / "file"), "x");
    EXPECT_EQ(slurp(top / "full/keep"), "k");
    EXPECT_EQ(slurp(top / "empty/task.yaml").substr(0, 10), "name: \"emp");
    for (const char *bad :
         {"--export zip x", "--export plain", "--name n", "--export plain x --write", "--export plain x --time-limit 0",
          "--export plain x --line-ends crlf", "--export plain x --uuid 123", "--lengths 5-1", "--format xml"}) {
        SCOPED_TRACE(bad);
        r = check(bad);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("\nTry 'paritycheck --help'.\n"), std::string::npos) << r.err;
    }
}

TEST_F(Export, LengthsOutsideTheBoundsAreMalformed)
{
    generate(4); // lengths 0, 1, 2, 3
    const result r = check("--lengths 1-2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, ".10.in: malformed: the length 0 is outside 1-2 (line 1, byte 1)\n"
                     ".11.in: ok, 1 value, answer " +
                         out(11) +
                         "\n"
                         ".12.in: ok, 2 values, answer " +
                         out(12) +
                         "\n"
                         ".13.in: malformed: the length 3 is outside 1-2 (line 1, byte 1)\n"
                         "4 cases: 2 ok, 0 unfinished, 0 wrong answer, 2 malformed, 0 answer alone, 0 not read\n");
    spit(work / ".10.in", "  -4\r\n");
    EXPECT_NE(check("--lengths 1-2").out.find(".10.in: malformed: the length -4 is outside 1-2 (line 1, byte 3)"),
              std::string::npos);
    EXPECT_EQ(check("--lengths -4-3").status, 0);
    const result e = check("--lengths 1-3 --export plain " + quote(top / "p"));
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "paritycheck: nothing exported: 1 case is not ok\n");
    EXPECT_FALSE(fs::exists(top / "p"));
}

TEST_F(Export, JsonIsOneDocumentOfTheLines)
{
    generate(2);
    const std::string right = out(10), given = out(11);
    spit(work / ".11.out", "7");
    spit(work / ".12.out", "5");
    const result r = check("--format json");
    EXPECT_EQ(r.status, 1);
    const std::string w11 = ".11.out holds 7, the values give " + given;
    EXPECT_EQ(r.out,
              "{\"cases\":[{\"file\":\".10.in\",\"verdict\":\"ok\",\"words\":\"ok, 0 values, answer " + right +
                  "\"},{\"file\":\".11.in\",\"verdict\":\"wrong answer\",\"words\":\"wrong answer: " + w11 +
                  "\"},{\"file\":\".12.out\",\"verdict\":\"answer alone\",\"words\":\"answer without an input "
                  "file\"}],\"counts\":{\"cases\":3,\"ok\":1,\"unfinished\":0,\"wrong answer\":1,\"malformed\":0,"
                  "\"answer alone\":1,\"not read\":0},\"status\":1}\n");
    spit(work / ".11.out", given);
    fs::remove(work / ".12.out");
    const result e = check("--format json --export plain " + quote(top / "p"));
    EXPECT_EQ(e.status, 0);
    std::string place;
    add_json_string(place, (top / "p").string());
    EXPECT_NE(e.out.find(",\"exported\":" + place + ",\"status\":0}\n"), std::string::npos) << e.out;
#ifndef _WIN32
    // A folder's name that is not UTF-8, escaped as the lines show it.
    fs::create_directories(top / "d\xff");
    fs::copy_file(work / ".10.in", top / "d\xff/.10.in");
    fs::copy_file(work / ".10.out", top / "d\xff/.10.out");
    const result n = check("--format json " + quote(top / "d\xff"));
    EXPECT_NE(n.out.find("d\\\\xff/.10.in\""), std::string::npos) << n.out;
#endif
}

#ifndef _WIN32
// Whether a process of ours holds the folder dir open.
bool held_open(const fs::path &dir)
{
    std::error_code ec;
    for (const auto &p : fs::directory_iterator("/proc", ec))
        for (const auto &fd : fs::directory_iterator(p.path() / "fd", ec))
            if (fs::read_symlink(fd.path(), ec) == dir)
                return true;
    return false;
}

// A standard output that cannot take the lines: nothing is exported, and
// the status says the failure.
TEST_F(Export, NothingIsExportedWhereTheLinesAreLost)
{
    generate(2);
    const std::string cmd = command_of(program_words(beside() / PARITYCHECK_NAME)) + " --export plain " +
                            quote(top / "x") + " >/dev/full 2>" + quote(io / "err");
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(slurp(io / "err"), "paritycheck: nothing exported: standard output could not take the lines\n"
                                 "paritycheck: cannot write standard output: No space left on device\n");
    EXPECT_FALSE(fs::exists(top / "x"));
    nothing_beside(top / "x");
}

// The folder named is renamed while the export waits to read it, and
// another takes its name: the package holds the cases of the folder the
// check held from the start, none of the other's.
TEST_F(Export, AFolderRenamedUnderTheExportIsTheOneExported)
{
    fs::create_directories(top / "a");
    fs::create_directories(top / "b");
    spit(top / "a/.1.in", "1\r\n3 ");
    spit(top / "a/.1.out", "-1");
    spit(top / "b/.7.in", "1\r\n5 ");
    spit(top / "b/.7.out", "-1");
    const fs::path a = fs::canonical(top / "a");
    const std::string cmd = "PARITYCHECK_TEST_WAIT_FOR=" + quote(top / "go") + " " +
                            command_of(program_words(beside() / PARITYCHECK_NAME)) + " --export plain " +
                            quote(top / "pkg") + " " + quote(a) + " 2>&1";
    std::FILE *run = popen(cmd.c_str(), "r");
    ASSERT_NE(run, nullptr);
    for (int k = 0; k < 2000 && !held_open(a); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fs::rename(a, top / "read");
    fs::rename(top / "b", a);
    fs::create_directory(top / "go");
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, run))
        out += buf;
    EXPECT_EQ(pclose(run), 0) << out;
    const std::map<std::string, std::string> want = {{"1.in", "1\r\n3 "}, {"1.out", "-1"}};
    EXPECT_EQ(files_of(top / "pkg"), want) << out;
}
#endif

TEST_F(Export, TheKattisVerifierTakesTheExport)
{
#ifdef _WIN32
    GTEST_SKIP() << "verifyproblem runs on POSIX";
#else
    if (std::system("command -v verifyproblem >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "verifyproblem is not installed";
    generate(5);
    ASSERT_EQ(check("--export kattis " + quote(top / "parity")).status, 0);
    const result v = run_with("verifyproblem " + quote(top / "parity"), "");
    EXPECT_NE(v.out.find("tests"), std::string::npos) << v.out << v.err;
#endif
}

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
