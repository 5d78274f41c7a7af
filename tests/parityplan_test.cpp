// The planner against paritygen's own generator, and parityplan run end to
// end: its table, paritygen's folder from its output, and paritycheck's
// reading of that folder agree case by case.
#include "answer.h"
#include "gen.h"
#include "plan.h"
#include "rng.h"
#include "run_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The answers paritygen writes for these lengths: every value drawn by
// next_value from one stream and tallied case by case.
std::vector<std::int64_t> generated_answers(const std::vector<planned> &cases)
{
    rng r;
    const auto next = [&r] { return draw(r); };
    std::vector<std::int64_t> answers;
    for (const planned &c : cases) {
        tally t;
        for (std::int64_t j = 0; j < c.length; ++j)
            add(t, j, next_value(j, next));
        answers.push_back(answer(t));
    }
    return answers;
}

TEST(Walk, AdvanceIsSoManySteps)
{
    for (const std::int64_t from : {0, 1, 2, 3, 5})
        for (const std::int64_t n : {0, 1, 3, 4, 5, 7, 8, 1001}) {
            walker a;
            for (std::int64_t k = 0; k < from; ++k)
                a.step();
            walker b = a;
            a.advance(n);
            for (std::int64_t k = 0; k < n; ++k)
                b.step();
            EXPECT_EQ(a.r.state, b.r.state) << from << " " << n;
            EXPECT_EQ(a.k, b.k);
            EXPECT_EQ(a.level, b.level) << from << " " << n;
            EXPECT_EQ(a.misplaced, b.misplaced) << from << " " << n;
        }
}

TEST(Window, WithinAPercentOfTheLength)
{
    struct row {
        std::int64_t n, within, lo, hi;
    } rows[] = {
        {0, 10000, 0, 0},
        {9, 10000, 9, 9},
        {10, 10000, 9, 11},
        {1000000, 10000, 900000, 1100000},
        {1000000, 0, 1000000, 1000000},
        {1000, 2500, 975, 1025},
        {1000, 100000, 0, 2000},
        {INT64_MAX, 10000, INT64_MAX - INT64_MAX / 10, INT64_MAX},
    };
    for (const row &r : rows) {
        bounds b;
        b.within = r.within;
        const window w = window_of(r.n, b);
        EXPECT_EQ(w.lo, r.lo) << r.n;
        EXPECT_EQ(w.hi, r.hi) << r.n;
    }
}

// Each planned case as asked, each answer as paritygen's values give it,
// and what the plan shows of it: spacers where it needs them.
TEST(Plan, EveryCaseAsAskedAndAsGenerated)
{
    const bounds b;
    struct row {
        std::vector<ask> plan;
        bool spacers; // whether it needs one
    } rows[] = {
        {{{0, asked::exact}, {-4, asked::exact}, {5, asked::exact}, {0, asked::solvable}}, false},
        {{{1000, asked::unsolvable}, {1000, asked::solvable}}, false},
        // A window of one length, 7, that is solvable where it starts.
        {{{2, asked::solvable}, {7, asked::unsolvable}, {1, asked::unsolvable}, {3, asked::exact}}, true},
        // The stream's first 1,000 values are unsolvable near any length:
        // a spacer moves the start.
        {{{1000, asked::solvable}, {100000, asked::solvable}, {100000, asked::unsolvable}}, true},
        {{{10, asked::exact}, {1000000, asked::solvable}, {1000000, asked::solvable}, {1, asked::solvable}}, true},
    };
    for (const row &r : rows) {
        const std::vector<planned> cases = make_plan(r.plan, b);
        const std::vector<std::int64_t> answers = generated_answers(cases);
        std::size_t asked_at = 0, spacers = 0;
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const planned &c = cases[k];
            EXPECT_TRUE(c.met);
            EXPECT_EQ(c.answer, answers[k]) << "case " << k;
            if (c.wanted.kind == asked::spacer) {
                ++spacers;
                EXPECT_GE(c.length, 1);
                EXPECT_LE(c.length, spacer_most(cases[k + 1].wanted.length, b));
                continue;
            }
            const ask &a = r.plan[asked_at++];
            EXPECT_EQ(c.wanted.kind, a.kind);
            EXPECT_EQ(c.wanted.length, a.length);
            if (a.kind == asked::exact) {
                EXPECT_EQ(c.length, a.length);
                continue;
            }
            const window w = window_of(a.length, b);
            EXPECT_GE(c.length, w.lo);
            EXPECT_LE(c.length, w.hi);
            EXPECT_EQ(c.answer == -1, a.kind == asked::unsolvable) << "case " << k;
        }
        EXPECT_EQ(asked_at, r.plan.size());
        EXPECT_EQ(spacers > 0, r.spacers);
    }
}

// Where no length near the one asked does, the last flexible case before
// it moves first, by another length of its own that is as it was asked,
// and the exact cases between move with it; a spacer comes only after.
TEST(Plan, MovesTheCaseBeforeBeforeAddingASpacer)
{
    const bounds b;
    struct row {
        std::vector<ask> plan;
        std::size_t cases; // with a spacer, one more than asked
        std::int64_t first;
    } rows[] = {
        // After exactly 100 values, no length near 1,000 is solvable.
        {{{100, asked::exact}, {1000, asked::solvable}}, 3, 100},
        // 100 is unsolvable too, and 105 is the nearest that moves the next.
        {{{100, asked::unsolvable}, {1000, asked::solvable}}, 2, 105},
        // With a case of one value between, 104.
        {{{100, asked::unsolvable}, {1, asked::exact}, {1000, asked::solvable}}, 3, 104},
        // A length below 0 draws nothing: as if there were none between.
        {{{100, asked::unsolvable}, {-5, asked::exact}, {1000, asked::solvable}}, 3, 105},
    };
    for (const row &r : rows) {
        const std::vector<planned> cases = make_plan(r.plan, b);
        ASSERT_EQ(cases.size(), r.cases);
        EXPECT_EQ(cases[0].length, r.first);
        EXPECT_EQ(cases[0].answer, -1);
        EXPECT_EQ(cases[1].wanted.kind, r.cases > r.plan.size() ? asked::spacer : r.plan[1].kind);
        EXPECT_NE(cases.back().answer, -1);
        const std::vector<std::int64_t> answers = generated_answers(cases);
        for (std::size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(cases[k].answer, answers[k]) << k;
    }
}

TEST(Plan, ACaseThatCannotBeMetIsSaidAndTheRestPlanned)
{
    const bounds b;
    // A case of no values is solvable; of one odd value never solvable,
    // and the window of 1 is 1 alone.
    const std::vector<ask> plan = {{0, asked::unsolvable}, {5, asked::exact}, {100, asked::solvable}};
    const std::vector<planned> cases = make_plan(plan, b);
    EXPECT_FALSE(cases[0].met);
    EXPECT_EQ(cases[0].length, 0);
    for (std::size_t k = 1; k < cases.size(); ++k)
        EXPECT_TRUE(cases[k].met);
}

// Runs of parityplan, and of paritygen and paritycheck on its output, in a
// scratch folder.
class Run : public Scratch {
protected:
    result run(const std::string &prog, const std::string &args, const std::string &input)
    {
        return run_with(command_of(program_words(beside() / prog)) + " " + args, input);
    }
};

// The table's rows: name, length, answer.
struct table_row {
    std::string name;
    std::int64_t length, answer;
    std::string asked;
};

std::vector<table_row> rows_of(const std::string &table)
{
    std::vector<table_row> rows;
    std::istringstream in(table);
    std::string line;
    const std::regex row(R"((\.\d+\.in) +(-?\d+) +(-?\d+)  (.*))");
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, row))
            rows.push_back({m[1], std::stoll(m[2]), std::stoll(m[3]), m[4]});
    return rows;
}

TEST_F(Run, TheTableIsWhatParitycheckReadsInTheFolderParitygenWrites)
{
    const std::string plan = "9\n0\n-3\n1 unsolvable\n2 solvable\n\n1000 solvable\n100000 solvable\r\n"
                             "1000000 solvable\n5 unsolvable\n1000000 unsolvable\n";
    const result planned = run(PARITYPLAN_NAME, "", plan);
    ASSERT_EQ(planned.status, 0) << planned.err;
    const result table = run(PARITYPLAN_NAME, "--table", plan);
    ASSERT_EQ(table.status, 0);
    EXPECT_EQ(table.out, planned.err);
    const std::vector<table_row> rows = rows_of(table.out);
    // The lengths printed are the table's, after their count.
    std::istringstream lengths(planned.out);
    std::size_t count = 0;
    lengths >> count;
    ASSERT_EQ(count, rows.size());
    std::int64_t spacers = 0, spaced = 0;
    std::string asks;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const table_row &r = rows[k];
        std::int64_t m = 0;
        lengths >> m;
        EXPECT_EQ(m, r.length);
        if (k + 1 < rows.size() && r.asked == "spacer before " + rows[k + 1].name) {
            ++spacers;
            spaced += r.length;
        } else {
            asks += r.asked + "\n";
        }
    }
    EXPECT_EQ(asks, "0\n-3\n1 unsolvable\n2 solvable\n1000 solvable\n100000 solvable\n1000000 solvable\n"
                    "5 unsolvable\n1000000 unsolvable\n");
    EXPECT_GT(spacers, 0);
    EXPECT_NE(table.out.find(std::to_string(rows.size()) + " cases, " + std::to_string(spacers) + " spacers of " +
                             std::to_string(spaced) + " values\n"),
              std::string::npos)
        << table.out;

    ASSERT_EQ(run(PARITYGEN_NAME, "", planned.out).status, 0);
    const result checked = run(PARITYCHECK_NAME, "", "");
    ASSERT_EQ(checked.status, 0) << checked.out;
    std::string expected;
    for (const table_row &r : rows)
        expected += r.name + ": ok, " + std::to_string(std::max<std::int64_t>(r.length, 0)) +
                    (r.length == 1 ? " value" : " values") + ", answer " + std::to_string(r.answer) + "\n";
    EXPECT_EQ(checked.out.substr(0, expected.size()), expected);
}

TEST_F(Run, ACaseThatCannotBeMetPrintsNothingOnStandardOutput)
{
    for (const char *args : {"", "--table"}) {
        const result r = run(PARITYPLAN_NAME, args, "3\n10\n0 unsolvable\n4 solvable\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "parityplan: line 3: 0 unsolvable cannot be met: no length within 10% of it gives -1, "
                         "nor does one after another length of the flexible case before it or a spacer of up to 1000 "
                         "values\n");
    }
}

TEST_F(Run, AWrongPlanOrCommandLineIsTrouble)
{
    struct row {
        const char *args, *plan, *err;
    } rows[] = {
        {"", "", "the plan is empty: it begins with the number of cases"},
        {"", "two\n1\n", "line 1: expected the number of cases, found 'two'"},
        {"", "-1\n", "line 1: expected the number of cases, found '-1'"},
        {"", "2\n1\n", "the plan says 2 cases and has 1 lines of them"},
        {"", "1\n1\n2\n", "the plan says 1 case and has 2 lines of them"},
        {"", "1\n1x\n", "line 2: expected a length, found '1x'"},
        {"", "1\n\n9223372036854775808\n", "line 3: expected a length, found '9223372036854775808'"},
        {"", "1\n5 odd\n", "line 2: a length is followed by 'solvable', 'unsolvable' or nothing, not 'odd'"},
        {"", "1\n-5 solvable\n", "line 2: a length asked solvable is 0 or more"},
        {"--within 101", "0\n",
         "'101' is not a value for --within (a percent from 0 to 100)\nTry 'parityplan --help'."},
        {"--within=1.2345", "0\n",
         "'1.2345' is not a value for --within (a percent from 0 to 100)\nTry 'parityplan --help'."},
        {"--within", "0\n", "option --within needs a value\nTry 'parityplan --help'."},
        {"--tabel", "0\n", "unknown option '--tabel'\nTry 'parityplan --help'."},
        {"plan.txt", "0\n",
         "unexpected argument 'plan.txt': the plan is read from standard input\nTry 'parityplan --help'."},
    };
    for (const row &r : rows) {
        const result got = run(PARITYPLAN_NAME, r.args, r.plan);
        EXPECT_EQ(got.status, 2) << r.plan;
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, std::string("parityplan: ") + r.err + "\n");
    }
}

TEST_F(Run, WithinNarrowsTheWindow)
{
    const result r = run(PARITYPLAN_NAME, "--table --within 0", "2\n1000 solvable\n1000 unsolvable\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<table_row> rows = rows_of(r.out);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2].length, 1000);
    EXPECT_NE(rows[rows.size() - 2].answer, -1);
    EXPECT_EQ(rows.back().length, 1000);
    EXPECT_EQ(rows.back().answer, -1);
}

TEST_F(Run, HelpAndVersion)
{
    const result help = run(PARITYPLAN_NAME, "--help", "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: parityplan", 0), 0u);
    const result version = run(PARITYPLAN_NAME, "--version", "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "parityplan (paritygen) " PARITYGEN_VERSION "\n");
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    beside() = fs::absolute(fs::path(argv[0])).parent_path();
    for (const char *name : {PARITYPLAN_NAME, PARITYGEN_NAME, PARITYCHECK_NAME})
        if (!fs::exists(beside() / name)) {
            std::fprintf(stderr, "no program at %s\n", (beside() / name).string().c_str());
            return 1;
        }
    return RUN_ALL_TESTS();
}
