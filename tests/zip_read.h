// A zip archive of stored entries read back as any reader reads it, for
// the tests: from the end of the central directory (its ZIP64 records
// where it says so) to each entry's local header and bytes.
#pragma once

#include "digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct read_entry {
    std::string name, data;
    bool crc_right = false;
};

// A little-endian field; the archives the tests read are small.
inline std::size_t le(const std::string &z, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int k = bytes; k-- > 0;)
        v = v << 8 | static_cast<unsigned char>(z.at(at + static_cast<std::size_t>(k)));
    return static_cast<std::size_t>(v);
}

inline std::vector<read_entry> unzipped(const std::string &z)
{
    std::size_t end = z.rfind(std::string("PK\5\6", 4));
    std::size_t count = le(z, end + 10, 2);
    std::size_t start = le(z, end + 16, 4);
    if (count == 0xffff || start == 0xffffffff) {
        const std::size_t locator = end - 20;
        EXPECT_EQ(le(z, locator, 4), 0x07064b50U);
        const std::size_t end64 = le(z, locator + 8, 8);
        EXPECT_EQ(le(z, end64, 4), 0x06064b50U);
        count = le(z, end64 + 32, 8);
        start = le(z, end64 + 48, 8);
    }
    std::vector<read_entry> out;
    std::size_t at = start;
    for (std::size_t k = 0; k < count; ++k) {
        EXPECT_EQ(le(z, at, 4), 0x02014b50U);
        const std::uint32_t crc = static_cast<std::uint32_t>(le(z, at + 16, 4));
        std::size_t size = le(z, at + 24, 4);
        std::size_t offset = le(z, at + 42, 4);
        const std::size_t name_n = le(z, at + 28, 2), extra_n = le(z, at + 30, 2), comment_n = le(z, at + 32, 2);
        read_entry e;
        e.name = z.substr(at + 46, name_n);
        std::size_t x = at + 46 + name_n;
        if (extra_n > 0 && le(z, x, 2) == 1) {
            std::size_t f = x + 4;
            if (size == 0xffffffff) {
                size = le(z, f, 8);
                f += 16;
            }
            if (offset == 0xffffffff)
                offset = le(z, f, 8);
        }
        EXPECT_EQ(le(z, offset, 4), 0x04034b50U) << e.name;
        EXPECT_EQ(le(z, offset + 8, 2), 0U) << "stored";
        const std::size_t data = offset + 30 + le(z, offset + 26, 2) + le(z, offset + 28, 2);
        e.data = z.substr(data, size);
        e.crc_right = crc32(0, e.data.data(), e.data.size()) == crc;
        out.push_back(e);
        at = x + extra_n + comment_n;
    }
    return out;
}
