// The folder layer: a folder's cases listed in case-number order, the
// names a temporary answer goes by, the folder part of a name, and a held
// folder read whatever becomes of its name.
#include "folder.h"
#include "run_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

class Folder : public Scratch {};

// A row a case, its two names in it, in case-number order whatever the
// listing's; other names are no cases, and a temporary answer is seen.
TEST_F(Folder, ListsCasesInOrder)
{
    for (const char *name : {".11.out", ".-2.in", ".10.in", ".11.in", ".3.out", ".010.in", "x.in", ".10.in.bak"})
        spit(work / name, "1");
    fs::create_directory(work / ".12.in");
    folder f = open_folder(".", false);
    ASSERT_FALSE(list_cases(f));
    std::string rows;
    const char *kind[] = {"-", "plain", "look"};
    for (const case_files &c : f.cases)
        rows += std::to_string(c.n) + " " + kind[static_cast<int>(c.in)] + " " + kind[static_cast<int>(c.out)] + "; ";
#ifdef _WIN32
    // Every name is looked at there: a listing does not tell a FIFO.
    EXPECT_EQ(rows, "-2 look -; 3 - look; 10 look -; 11 look look; 12 look -; ");
#else
    EXPECT_EQ(rows, "-2 plain -; 3 - plain; 10 plain -; 11 plain plain; 12 look -; ");
#endif
    EXPECT_FALSE(f.temporary);
    spit(work / ".3.out.0123456789abcdef.tmp", "");
    ASSERT_FALSE(list_cases(f));
    EXPECT_TRUE(f.temporary);
    EXPECT_EQ(f.cases.size(), 5u);
}

// Read as it is listed, each row keeps what its own files hold: an ok
// input's count and answer, any other input's verdict, an answer's number;
// what is no input or number is left to be read in its turn.
TEST_F(Folder, ReadAsListedKeepsEachCasesOwn)
{
    for (const auto &[name, bytes] : {std::pair{".1.in", "2\n1 2\n"},
                                      {".1.out", "1\n"},
                                      {".2.in", "1\n7\n"},
                                      {".2.out", "x\n"},
                                      {".3.in", "3\n1 2"},
                                      {".4.out", "-1\n"},
                                      {".5.in", "x\n"}})
        spit(work / name, bytes);
    folder f = open_folder(".", false);
    ASSERT_FALSE(list_cases(f, true));
    std::string rows;
    for (const case_files &c : f.cases) {
        verdict v;
        rows += std::to_string(c.n) + ":";
        if (read_as_listed(f, c, v))
            rows += v.ok ? " ok " + std::to_string(v.values) + " " + std::to_string(v.answer)
                         : std::string(v.cut ? " cut" : " malformed");
        if (c.out_read)
            rows += " answer " + std::to_string(c.written);
        rows += "; ";
    }
#ifdef _WIN32
    // Every name is looked at there, in its turn.
    EXPECT_EQ(rows, "1:; 2:; 3:; 4:; 5:; ");
#else
    EXPECT_EQ(rows, "1: ok 2 1 answer 1; 2: ok 1 -1; 3: cut; 4: answer -1; 5: malformed; ");
#endif
    ASSERT_FALSE(list_cases(f));
    EXPECT_TRUE(f.odd.empty());
    EXPECT_FALSE(
        std::any_of(f.cases.begin(), f.cases.end(), [](const case_files &c) { return c.in_read || c.out_read; }));
}

TEST(TemporaryAnswer, OnlyTheNamesWriteGives)
{
    const std::string part = "0123456789abcdef";
    EXPECT_EQ(temporary_answer(".10.out", part), ".10.out." + part + ".tmp");
    EXPECT_TRUE(is_temporary_answer(".10.out." + part + ".tmp"));
    EXPECT_TRUE(is_temporary_answer(".-7.out." + part + ".tmp"));
    for (const std::string &name :
         {std::string(".10.out.0123456789ABCDEF.tmp"), std::string(".10.out.0123456789abcde.tmp"),
          std::string(".10.out.0123456789abcdef0.tmp"), ".10.in." + part + ".tmp", ".010.out." + part + ".tmp",
          ".10.out" + part + ".tmp", ".10.out." + part, "x.10.out." + part + ".tmp", std::string(".10.out.4242.tmp")})
        EXPECT_FALSE(is_temporary_answer(name)) << name;
}

// The folder a named file is in, as the user would write it.
TEST(FolderPart, AsTyped)
{
    struct row {
        const char *name, *dir;
    };
    const row table[] = {
        {".10.in", "."},    {"a/.10.in", "a"},  {"a//.10.in", "a"},     {"/.10.in", "/"},   {"../w/a/.10.in", "../w/a"},
#ifdef _WIN32
        {"a\\.10.in", "a"}, {"C:.10.in", "C:"}, {"C:\\.10.in", "C:\\"}, {"\\.10.in", "\\"}, {"C:\\t\\.10.in", "C:\\t"},
#endif
    };
    for (const row &r : table) {
        EXPECT_EQ(folder_part(r.name), r.dir) << r.name;
        const std::string name = r.name;
        EXPECT_EQ(name.substr(own_part(name)), ".10.in") << r.name;
    }
}

// A held folder's cases are read in it, whatever its name comes to name:
// renamed (where the system lets a held folder be renamed) and another put
// in its place.
TEST_F(Folder, HeldFolderIsTheOneRead)
{
    fs::create_directory(work / "a");
    spit(work / "a" / ".10.in", "1\n5\n");
    folder f = open_folder("a", true);
    ASSERT_NE(f.at, no_folder);
    std::error_code ec;
    fs::rename(work / "a", work / "b", ec);
    if (!ec) {
        fs::create_directory(work / "a");
        spit(work / "a" / ".10.in", "2\n1 2\n");
    }
    std::string name;
    case_file_name(f, name, 10, ".in");
    verdict v;
    int err = 0;
    ASSERT_EQ(read_case_input(f.at, own_name(f, name), listed::look, v, err), found::file) << err;
    EXPECT_EQ(v.values, 1);
    EXPECT_EQ(v.answer, -1);
}

#ifndef _WIN32
// A name the listing gave as a plain file may be anything by the time it is
// opened: a FIFO is let go without waiting for a writer, a link is followed
// only after a look, and a plain file is read whole at any size.
TEST_F(Folder, ListedPlainIsAskedWhatItIsAfter)
{
    std::string many = "30000\n";
    for (int k = 0; k < 30000; ++k)
        many += "1234567 ";
    many += "\n";
    spit(work / "file", "1\n5\n");
    spit(work / "answer", "-1\n");
    ASSERT_EQ(mkfifo((work / "fifo").c_str(), 0600), 0);
    fs::create_directory(work / "dir");
    fs::create_symlink("file", work / "to_file");
    fs::create_symlink("answer", work / "to_answer");
    fs::create_symlink("fifo", work / "to_fifo");
    spit(work / "empty", "");
    spit(work / "many", many);
    folder f = open_folder(".", false);
    struct row {
        const char *name;
        found in, out;
    };
    for (const row &r :
         {row{"fifo", found::not_plain, found::not_plain}, row{"dir", found::not_plain, found::not_plain},
          row{"to_fifo", found::not_plain, found::not_plain}, row{"to_file", found::file, found::file},
          row{"to_answer", found::file, found::file}, row{"empty", found::file, found::file},
          row{"many", found::file, found::file}, row{"gone", found::unread, found::none}}) {
        verdict v;
        int err = 0;
        EXPECT_EQ(read_case_input(f.at, r.name, listed::plain, v, err), r.in) << r.name;
        answer_text a;
        std::string shown;
        EXPECT_EQ(read_answer_file(f.at, r.name, listed::plain, a, &shown, err), r.out) << r.name;
    }
    verdict v;
    int err = 0;
    ASSERT_EQ(read_case_input(f.at, "many", listed::plain, v, err), found::file);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.values, 30000);
    ASSERT_EQ(read_case_input(f.at, "to_file", listed::plain, v, err), found::file);
    EXPECT_EQ(v.values, 1);
    EXPECT_EQ(v.answer, -1);
    answer_text a;
    ASSERT_EQ(read_answer_file(f.at, "to_answer", listed::plain, a, nullptr, err), found::file);
    EXPECT_EQ(a.is, answer_text::kind::number);
    EXPECT_EQ(a.v, -1);
}
#endif

} // namespace
