// The folder layer: a folder's cases listed in case-number order, the
// names a temporary answer goes by, the folder part of a name, and a held
// folder read whatever becomes of its name.
#include "folder.h"
#include "run_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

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

} // namespace
