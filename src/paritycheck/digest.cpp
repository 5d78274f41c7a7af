#include "digest.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t rotl(std::uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

void compress(sha1 &s, const unsigned char *b)
{
    std::uint32_t w[80];
    for (std::size_t t = 0; t < 16; ++t)
        w[t] = std::uint32_t{b[4 * t]} << 24 | std::uint32_t{b[4 * t + 1]} << 16 | std::uint32_t{b[4 * t + 2]} << 8 |
               std::uint32_t{b[4 * t + 3]};
    for (int t = 16; t < 80; ++t)
        w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    std::uint32_t a = s.h[0];
    std::uint32_t bb = s.h[1];
    std::uint32_t c = s.h[2];
    std::uint32_t d = s.h[3];
    std::uint32_t e = s.h[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (t < 20) {
            f = (bb & c) | (~bb & d);
            k = 0x5a827999;
        } else if (t < 40) {
            f = bb ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (t < 60) {
            f = (bb & c) | (bb & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = bb ^ c ^ d;
            k = 0xca62c1d6;
        }
        const std::uint32_t next = rotl(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotl(bb, 30);
        bb = a;
        a = next;
    }
    s.h[0] += a;
    s.h[1] += bb;
    s.h[2] += c;
    s.h[3] += d;
    s.h[4] += e;
}

// The tables of the CRC's remainders, made once: of[0] a byte's, and
// of[k] a byte's followed by k zero bytes, so that eight bytes take eight
// lookups that do not wait on each other (slicing by eight), where one
// byte at a time waits on the byte before.
struct crc_table {
    std::uint32_t of[8][256];
    crc_table()
    {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320 ^ (c >> 1) : c >> 1;
            of[0][n] = c;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t n = 0; n < 256; ++n)
                of[k][n] = (of[k - 1][n] >> 8) ^ of[0][of[k - 1][n] & 0xff];
    }
};

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void feed(sha1 &s, const void *p, std::size_t n)
{
    const auto *b = static_cast<const unsigned char *>(p);
    s.bytes += n;
    if (s.held > 0) {
        const std::size_t k = std::min(n, sizeof s.block - s.held);
        std::memcpy(s.block + s.held, b, k);
        s.held += k;
        b += k;
        n -= k;
        if (s.held < sizeof s.block)
            return;
        compress(s, s.block);
        s.held = 0;
    }
    for (; n >= 64; b += 64, n -= 64)
        compress(s, b);
    std::memcpy(s.block, b, n);
    s.held = n;
}

std::array<unsigned char, 20> finish(sha1 &s)
{
    const std::uint64_t bits = s.bytes * 8;
    const unsigned char one = 0x80;
    feed(s, &one, 1);
    const unsigned char zero = 0;
    while (s.held != 56)
        feed(s, &zero, 1);
    unsigned char length[8];
    for (int k = 0; k < 8; ++k)
        length[k] = static_cast<unsigned char>(bits >> (56 - 8 * k));
    feed(s, length, sizeof length);
    std::array<unsigned char, 20> out{};
    for (std::size_t k = 0; k < 20; ++k)
        out[k] = static_cast<unsigned char>(s.h[k / 4] >> (24 - 8 * (k % 4)));
    return out;
}

std::uint32_t crc32(std::uint32_t crc, const void *p, std::size_t n)
{
    static const crc_table table;
    const auto &t = table.of;
    const auto *b = static_cast<const unsigned char *>(p);
    crc = ~crc;
    for (; n >= 8; b += 8, n -= 8) {
        // The bytes as a little-endian word, whatever the machine's order.
        const std::uint32_t lo = crc ^ (std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                        std::uint32_t{b[3]} << 24);
        crc = t[7][lo & 0xff] ^ t[6][(lo >> 8) & 0xff] ^ t[5][(lo >> 16) & 0xff] ^ t[4][lo >> 24] ^ t[3][b[4]] ^
              t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
    }
    for (; n > 0; ++b, --n)
        crc = t[0][(crc ^ *b) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::string uuid5(const std::array<unsigned char, 16> &space, std::string_view name)
{
    sha1 s;
    feed(s, space.data(), space.size());
    feed(s, name);
    std::array<unsigned char, 20> d = finish(s);
    d[6] = static_cast<unsigned char>((d[6] & 0x0f) | 0x50); // version 5
    d[8] = static_cast<unsigned char>((d[8] & 0x3f) | 0x80); // the RFC's variant
    static const char digits[] = "0123456789abcdef";
    std::string u;
    for (std::size_t k = 0; k < 16; ++k) {
        if (k == 4 || k == 6 || k == 8 || k == 10)
            u += '-';
        u += digits[d[k] >> 4];
        u += digits[d[k] & 15];
    }
    return u;
}

bool uuid_bytes(std::string_view text, std::array<unsigned char, 16> &out)
{
    if (text.size() != 36)
        return false;
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return false;
            continue;
        }
        const int hi = hex_digit(text[i]);
        const int lo = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        out[k++] = static_cast<unsigned char>(hi << 4 | lo);
        ++i;
    }
    return k == 16;
}
