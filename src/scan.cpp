#include "scan.h"

#include <memory>

namespace {

// The size of a read: the same as a plain copy's, which it is measured
// against.
constexpr std::size_t piece = 1 << 16;

} // namespace

bool read_input(in_file f, verdict &v, int &err)
{
    const auto buf = std::make_unique<char[]>(piece);
    reader r;
    std::int64_t off = 0;
    for (;;) {
        const std::int64_t got = read_in(f, buf.get(), piece, off, err);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        off += got;
        if (!feed(r, buf.get(), static_cast<std::size_t>(got)))
            break;
    }
    v = finish(r);
    return true;
}
