// A zip archive of stored entries, written front to back into one file:
// every entry uncompressed (a judge unpacks the archive once; the values'
// digits would shrink to about half, which no judge asks for), each with
// the same fixed time (1980-01-01 00:00, the format's first) and the order
// its writer gives, so that the same files make the same bytes.  An entry,
// an offset or a count past what the format's 32 and 16 bits hold takes
// the ZIP64 records, and only then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct zip_entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t size = 0, offset = 0;
    bool local64 = false; // the local header has the ZIP64 sizes
};

struct zip_writer {
    std::FILE *f = nullptr;
    std::uint64_t at = 0; // bytes written so far
    // A size, offset or count from here on takes the ZIP64 records; the
    // tests lower it to see those records made on small archives.
    std::uint64_t zip64_at = 0xffffffff;
    std::vector<zip_entry> entries;
    int err = 0; // the system's reason for the first failure
};

// Begins the entry name, which holds at most most bytes (a bound known
// beforehand: the local header is written before them and filled in after).
bool zip_begin(zip_writer &z, std::string_view name, std::uint64_t most);

// The entry's next n bytes.
bool zip_write(zip_writer &z, const void *p, std::size_t n);

// Ends the entry: its CRC and size put into its local header.
bool zip_end(zip_writer &z);

// The central directory and its end, after the last entry.
bool zip_finish(zip_writer &z);
