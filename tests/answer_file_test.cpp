// --write's temporary file, through the seam that picks its names: a name
// where anything stands is never opened, written, followed or removed, and
// another is tried.
#include "answer_file.h"
#include "run_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The names a test foretells: "a" first, then "b", "c", ...
int picked = 0;

std::string in_turn()
{
    return std::string(1, static_cast<char>('a' + picked++));
}

std::string always_a()
{
    return "a";
}

class PutAnswer : public Scratch {
protected:
    void SetUp() override
    {
        Scratch::SetUp();
        picked = 0;
        spit(work / ".10.out", "7");
        spit(top / "victim", "victim's bytes");
    }

    // Everything in work but the answer file, with its kind or bytes, in
    // the order of the names.
    std::string others() const
    {
        std::set<std::string> seen;
        for (const auto &e : fs::directory_iterator(work)) {
            const std::string name = e.path().filename().string();
            if (name != ".10.out")
                seen.insert(name + (e.is_symlink() ? " link" : e.is_directory() ? " dir" : " " + slurp(e.path())));
        }
        std::string s;
        for (const auto &line : seen)
            s += line + ";";
        return s;
    }
};

// A plain file and a directory: each stays as it was under its name, and
// the answer goes under the next.
TEST_F(PutAnswer, TakenNameIsLeftAndAnotherTried)
{
    spit(work / ".10.out.a.tmp", "someone's");
    fs::create_directory(work / ".10.out.b.tmp");
    EXPECT_EQ(put_answer(".10.out", -1, in_turn), "");
    EXPECT_EQ(slurp(work / ".10.out"), "-1");
    EXPECT_EQ(others(), ".10.out.a.tmp someone's;.10.out.b.tmp dir;");
    EXPECT_EQ(picked, 3);
}

// A link to a file outside the folder is neither followed nor removed.
TEST_F(PutAnswer, LinkIsNeitherFollowedNorRemoved)
{
    std::error_code ec;
    fs::create_symlink(top / "victim", work / ".10.out.a.tmp", ec);
    if (ec)
        GTEST_SKIP() << "no symbolic link can be made here: " << ec.message();
    EXPECT_EQ(put_answer(".10.out", 3, in_turn), "");
    EXPECT_EQ(slurp(work / ".10.out"), "3");
    EXPECT_EQ(slurp(top / "victim"), "victim's bytes");
    EXPECT_EQ(others(), ".10.out.a.tmp link;");
}

// Every name taken: the last refusal is the reason, and nothing changes.
TEST_F(PutAnswer, EveryNameTaken)
{
    spit(work / ".10.out.a.tmp", "someone's");
    EXPECT_EQ(put_answer(".10.out", -1, always_a), "cannot create .10.out.a.tmp: File exists");
    EXPECT_EQ(slurp(work / ".10.out"), "7");
    EXPECT_EQ(others(), ".10.out.a.tmp someone's;");
}

// Names planted by planted.sh before the test began, in the current folder:
// a link to a file outside it at the first name, a FIFO at the second.  The
// answer goes under the third, on every platform.
TEST(PutAnswerPlanted, ByTheShell)
{
    if (std::getenv("PARITYGEN_PLANTED") == nullptr)
        GTEST_SKIP() << "planted.sh runs this";
    picked = 0;
    EXPECT_EQ(put_answer(".10.out", -1, in_turn), "");
    EXPECT_EQ(picked, 3);
    EXPECT_EQ(slurp(".10.out"), "-1");
    EXPECT_EQ(slurp("../victim"), "victim's bytes");
}

// The names are not foretold: two in a row differ.
TEST(UnforeseenPart, SixteenHexDigitsThatDiffer)
{
    const std::string a = unforeseen_part(), b = unforeseen_part();
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

} // namespace
