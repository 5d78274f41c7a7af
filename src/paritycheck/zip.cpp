#include "zip.h"

#include "digest.h"

#include <algorithm>
#include <cerrno>

namespace {

// The fixed time of every entry, in the DOS form: 1980-01-01 00:00:00.
constexpr std::uint16_t dos_time = 0;
constexpr std::uint16_t dos_date = (0 << 9) | (1 << 5) | 1;
// Made by Unix (3), so that the mode below is read; version 4.5 of the
// format where ZIP64 is used, else 2.0.
constexpr std::uint16_t made_by = 3 << 8 | 45;
constexpr std::uint16_t version(bool zip64)
{
    return zip64 ? 45 : 20;
}
// A plain file readable by all, writable by its owner: 0100644.
constexpr std::uint32_t unix_mode = 0100644U << 16;
constexpr std::uint32_t full32 = 0xffffffff;

void put16(std::string &b, std::uint32_t v)
{
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string &b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

void put64(std::string &b, std::uint64_t v)
{
    put32(b, static_cast<std::uint32_t>(v));
    put32(b, static_cast<std::uint32_t>(v >> 32));
}

bool out(zip_writer &z, const void *p, std::size_t n)
{
    if (z.err != 0)
        return false;
    if (n > 0 && std::fwrite(p, 1, n, z.f) != n) {
        z.err = errno != 0 ? errno : EIO;
        return false;
    }
    z.at += n;
    return true;
}

bool out(zip_writer &z, const std::string &b)
{
    return out(z, b.data(), b.size());
}

int seek_to(std::FILE *f, std::uint64_t off)
{
#ifdef _WIN32
    return _fseeki64(f, static_cast<__int64>(off), SEEK_SET);
#else
    return fseeko(f, static_cast<off_t>(off), SEEK_SET);
#endif
}

// Writes b at offset off of the file, then goes back to its end.
bool patch(zip_writer &z, std::uint64_t off, const std::string &b)
{
    if (z.err != 0)
        return false;
    if (seek_to(z.f, off) != 0 || std::fwrite(b.data(), 1, b.size(), z.f) != b.size() || seek_to(z.f, z.at) != 0) {
        z.err = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

std::uint32_t low32(std::uint64_t v, bool big)
{
    return big ? full32 : static_cast<std::uint32_t>(v);
}

} // namespace

bool zip_begin(zip_writer &z, std::string_view name, std::uint64_t most)
{
    zip_entry e;
    e.name = name;
    e.offset = z.at;
    e.local64 = most >= z.zip64_at;
    std::string b;
    put32(b, 0x04034b50);
    put16(b, version(e.local64));
    put16(b, 0); // flags: sizes in the header, ASCII names
    put16(b, 0); // stored
    put16(b, dos_time);
    put16(b, dos_date);
    put32(b, 0); // CRC, sizes: filled in at the end
    put32(b, e.local64 ? full32 : 0);
    put32(b, e.local64 ? full32 : 0);
    put16(b, static_cast<std::uint32_t>(name.size()));
    put16(b, e.local64 ? 20 : 0);
    b.append(name);
    if (e.local64) {
        put16(b, 1); // the ZIP64 extra field: both sizes
        put16(b, 16);
        put64(b, 0);
        put64(b, 0);
    }
    z.entries.push_back(std::move(e));
    return out(z, b);
}

bool zip_write(zip_writer &z, const void *p, std::size_t n)
{
    zip_entry &e = z.entries.back();
    e.crc = crc32(e.crc, p, n);
    e.size += n;
    return out(z, p, n);
}

bool zip_end(zip_writer &z)
{
    const zip_entry &e = z.entries.back();
    std::string b;
    put32(b, e.crc);
    if (!e.local64) {
        put32(b, static_cast<std::uint32_t>(e.size));
        put32(b, static_cast<std::uint32_t>(e.size));
        return patch(z, e.offset + 14, b);
    }
    if (!patch(z, e.offset + 14, b))
        return false;
    b.clear();
    put64(b, e.size);
    put64(b, e.size);
    return patch(z, e.offset + 30 + e.name.size() + 4, b);
}

namespace {

// The entry's record in the central directory.
std::string central_record(const zip_entry &e, std::uint64_t zip64_at)
{
    const bool big_size = e.size >= zip64_at;
    const bool big_offset = e.offset >= zip64_at;
    const std::uint32_t extra = (big_size ? 16 : 0) + (big_offset ? 8 : 0);
    std::string b;
    put32(b, 0x02014b50);
    put16(b, made_by);
    put16(b, version(extra > 0 || e.local64));
    put16(b, 0);
    put16(b, 0);
    put16(b, dos_time);
    put16(b, dos_date);
    put32(b, e.crc);
    put32(b, low32(e.size, big_size));
    put32(b, low32(e.size, big_size));
    put16(b, static_cast<std::uint32_t>(e.name.size()));
    put16(b, extra > 0 ? extra + 4 : 0);
    put16(b, 0); // no comment
    put16(b, 0); // disk 0
    put16(b, 0); // internal attributes
    put32(b, unix_mode);
    put32(b, low32(e.offset, big_offset));
    b.append(e.name);
    if (extra > 0) {
        put16(b, 1);
        put16(b, extra);
        if (big_size) {
            put64(b, e.size);
            put64(b, e.size);
        }
        if (big_offset)
            put64(b, e.offset);
    }
    return b;
}

// The end of the central directory of count entries, size bytes from
// start; its ZIP64 records first where any figure needs them (end64: where
// those begin).
std::string end_records(std::uint64_t count, std::uint64_t size, std::uint64_t start, std::uint64_t end64,
                        std::uint64_t zip64_at)
{
    const bool big = count >= std::min<std::uint64_t>(zip64_at, 0xffff) || size >= zip64_at || start >= zip64_at;
    std::string b;
    if (big) {
        put32(b, 0x06064b50);
        put64(b, 44);
        put16(b, made_by);
        put16(b, version(true));
        put32(b, 0);
        put32(b, 0);
        put64(b, count);
        put64(b, count);
        put64(b, size);
        put64(b, start);
        put32(b, 0x07064b50); // and where it is
        put32(b, 0);
        put64(b, end64);
        put32(b, 1);
    }
    put32(b, 0x06054b50);
    put16(b, 0);
    put16(b, 0);
    put16(b, big ? 0xffff : static_cast<std::uint32_t>(count));
    put16(b, big ? 0xffff : static_cast<std::uint32_t>(count));
    put32(b, low32(size, big));
    put32(b, low32(start, big));
    put16(b, 0);
    return b;
}

} // namespace

bool zip_finish(zip_writer &z)
{
    const std::uint64_t start = z.at;
    for (const zip_entry &e : z.entries)
        if (!out(z, central_record(e, z.zip64_at)))
            return false;
    return out(z, end_records(z.entries.size(), z.at - start, start, z.at, z.zip64_at));
}
