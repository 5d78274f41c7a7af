// The parts an export is built from: SHA-1 and the uuid it names a package
// by, the CRC-32 and the zip archive read back entry by entry (here and by
// unzip where it is installed), and the JSON writer.
#include "digest.h"
#include "json.h"
#include "run_files.h"
#include "zip.h"
#include "zip_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string hex(const std::array<unsigned char, 20> &d)
{
    std::string h;
    char b[3];
    for (unsigned char c : d) {
        std::snprintf(b, sizeof b, "%02x", c);
        h += b;
    }
    return h;
}

std::string sha1_of(const std::string &s, std::size_t piece)
{
    sha1 h;
    for (std::size_t k = 0; k < s.size(); k += piece)
        feed(h, std::string_view(s).substr(k, piece));
    return hex(finish(h));
}

TEST(Digest, Sha1GivesTheStandardsVectorsInPiecesOfAnySize)
{
    const struct {
        std::string in, digest;
    } rows[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto &r : rows)
        for (std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{1} << 20})
            EXPECT_EQ(sha1_of(r.in, piece), r.digest) << r.in.size() << " bytes in pieces of " << piece;
}

// The CRC a bit at a time, as the polynomial defines it.
std::uint32_t crc_by_bits(const std::string &s)
{
    std::uint32_t c = 0xffffffff;
    for (const char ch : s) {
        c ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320 ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

TEST(Digest, Crc32AndUuid5GiveTheKnownValues)
{
    EXPECT_EQ(crc32(0, "123456789", 9), 0xcbf43926U);
    // Every length and start around the eight bytes taken at once.
    std::string bytes;
    for (int k = 0; k < 300; ++k)
        bytes += static_cast<char>(k * 37 + k / 7);
    for (std::size_t start = 0; start < 9; ++start)
        for (std::size_t n = 0; start + n <= bytes.size(); n += 7) {
            const std::string s = bytes.substr(start, n);
            ASSERT_EQ(crc32(0, s.data(), s.size()), crc_by_bits(s)) << start << " " << n;
        }
    EXPECT_EQ(crc32(crc32(0, "1234", 4), "56789", 5), 0xcbf43926U);
    EXPECT_EQ(crc32(0, "", 0), 0U);
    std::array<unsigned char, 16> dns{};
    ASSERT_TRUE(uuid_bytes("6ba7b810-9dad-11d1-80b4-00c04fd430c8", dns));
    EXPECT_EQ(uuid5(dns, "python.org"), "886313e1-3b8a-5372-9b90-0c9aee199e5d");
    std::array<unsigned char, 16> b{};
    for (const char *bad : {"", "6ba7b810-9dad-11d1-80b4-00c04fd430c", "6ba7b810x9dad-11d1-80b4-00c04fd430c8",
                            "6ba7b810-9dad-11d1-80b4-00c04fd430cg"})
        EXPECT_FALSE(uuid_bytes(bad, b)) << bad;
}

class Zip : public Scratch {};

// Writes the entries into a zip at path, ZIP64 records from zip64_at on.
void write_zip(const fs::path &path, const std::vector<std::pair<std::string, std::string>> &entries,
               std::uint64_t zip64_at)
{
    zip_writer z;
    z.zip64_at = zip64_at;
    z.f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(z.f, nullptr);
    for (const auto &[name, data] : entries) {
        ASSERT_TRUE(zip_begin(z, name, data.size()));
        // In two pieces, the CRC carried from the first to the second.
        ASSERT_TRUE(zip_write(z, data.data(), data.size() / 2));
        ASSERT_TRUE(zip_write(z, data.data() + data.size() / 2, data.size() - data.size() / 2));
        ASSERT_TRUE(zip_end(z));
    }
    ASSERT_TRUE(zip_finish(z));
    ASSERT_EQ(std::fclose(z.f), 0);
}

bool have_unzip()
{
#ifdef _WIN32
    return false;
#else
    return std::system("command -v unzip >/dev/null 2>&1") == 0;
#endif
}

TEST_F(Zip, ReadsBackEveryEntryWithAndWithoutZip64AndUnzipAgrees)
{
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"data/secret/1.in", "3\n1 2 3 \n"}, {"data/secret/1.ans", "1\n"}, {"empty", ""}, {"problem.yaml", "x: 1\n"}};
    for (const std::uint64_t at : {std::uint64_t{0xffffffff}, std::uint64_t{0}}) {
        SCOPED_TRACE(at == 0 ? "every record ZIP64" : "no ZIP64");
        const fs::path p = work / "t.zip";
        write_zip(p, entries, at);
        const std::string z = slurp(p);
        const std::vector<read_entry> back = unzipped(z);
        ASSERT_EQ(back.size(), entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            EXPECT_EQ(back[k].name, entries[k].first);
            EXPECT_EQ(back[k].data, entries[k].second);
            EXPECT_TRUE(back[k].crc_right) << back[k].name;
        }
        // The same entries make the same bytes.
        write_zip(work / "again.zip", entries, at);
        EXPECT_EQ(slurp(work / "again.zip"), z);
        if (have_unzip()) {
            EXPECT_EQ(std::system(("unzip -tq " + quote(p) + " >/dev/null").c_str()), 0);
            EXPECT_EQ(std::system(("unzip -qo " + quote(p) + " -d " + quote(work / "out")).c_str()), 0);
            EXPECT_EQ(slurp(work / "out/data/secret/1.in"), entries[0].second);
        }
    }
}

TEST_F(Zip, MoreEntriesThanSixteenBitsCountTakeTheZip64End)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int k = 0; k < 70000; ++k)
        entries.emplace_back("f" + std::to_string(k), std::to_string(k));
    const fs::path p = work / "many.zip";
    write_zip(p, entries, 0xffffffff);
    const std::vector<read_entry> back = unzipped(slurp(p));
    ASSERT_EQ(back.size(), entries.size());
    EXPECT_EQ(back.back().name, "f69999");
    EXPECT_EQ(back.back().data, "69999");
    if (have_unzip()) {
        EXPECT_EQ(std::system(("unzip -tq " + quote(p) + " >/dev/null").c_str()), 0);
    }
}

TEST(Json, NestsWithCommasAndEscapesWhatIsNotUtf8)
{
    json j;
    open_object(j);
    key(j, "cases");
    open_array(j);
    open_object(j);
    key(j, "file");
    string(j, "a\"b\\c\n\x01\x7f");
    key(j, "n");
    number(j, std::int64_t{-3});
    close(j);
    open_object(j);
    close(j);
    string(j, "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
    string(j, "\x80 \xc3 \xed\xa0\x80 \xc0\xaf \xf4\x90\x80\x80");
    close(j);
    key(j, "s");
    number(j, 0.0125, 3);
    key(j, "t");
    boolean(j, true);
    key(j, "u");
    null(j);
    close(j);
    EXPECT_EQ(j.text, R"({"cases":[{"file":"a\"b\\c\n\u0001\u007f","n":-3},{},"é € 😀",)"
                      R"("\\x80 \\xc3 \\xed\\xa0\\x80 \\xc0\\xaf \\xf4\\x90\\x80\\x80"],"s":0.013,"t":true,"u":null})");
}

} // namespace
