// The two checksums an export needs: SHA-1, for the version-5 uuid a
// package is named by, and the CRC-32 every zip entry carries.  Both take
// the bytes in pieces of any size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sha1 {
    std::array<std::uint32_t, 5> h{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    unsigned char block[64] = {};
    std::size_t held = 0;    // bytes of block in use
    std::uint64_t bytes = 0; // fed so far
};

void feed(sha1 &s, const void *p, std::size_t n);
inline void feed(sha1 &s, std::string_view t)
{
    feed(s, t.data(), t.size());
}

// The 20-byte digest; s is spent.
std::array<unsigned char, 20> finish(sha1 &s);

// The CRC-32 of zip (and of gzip, PNG): reflected, polynomial 0xedb88320,
// from crc, which is 0 before the first piece.
std::uint32_t crc32(std::uint32_t crc, const void *p, std::size_t n);

// A version-5 uuid, in its usual lower-case form: the SHA-1 of the
// namespace's 16 bytes and name, as RFC 9562 makes it.
std::string uuid5(const std::array<unsigned char, 16> &space, std::string_view name);

// The 16 bytes of a uuid in its usual form, if text is one.
bool uuid_bytes(std::string_view text, std::array<unsigned char, 16> &out);
