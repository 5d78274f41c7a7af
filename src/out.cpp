/*
 * Moves bytes from the buffer to disk: open_out resets the state, flush_out empties the buffer,
 * close_out writes the rest, and discard drops unwritten bytes and the file.
 */
#include "out.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

bool open_out(out &o, const char *name)
{
    o.name = name;
    o.n = 0;
    o.err = 0;
    o.f = std::fopen(name, "wb");
    o.made = o.f != nullptr;
    if (!o.f) {
        o.err = errno;
        return false;
    }
    // Our buffer is the only one; the stream's own would copy every byte twice.
    std::setvbuf(o.f, nullptr, _IONBF, 0);
    return true;
}

bool flush_out(out &o)
{
    if (o.n != 0 && std::fwrite(o.buf, 1, o.n, o.f) != o.n) {
        o.err = errno;
        return false;
    }
    o.n = 0;
    return true;
}

bool close_out(out &o)
{
    bool ok = flush_out(o);
    // Closes even after a failed flush, whose errno is then kept.
    if (std::fclose(o.f) != 0 && ok) {
        o.err = errno;
        ok = false;
    }
    // Null keeps a later discard from closing the stream twice.
    o.f = nullptr;
    return ok;
}

void discard(out &o)
{
    if (o.f)
        std::fclose(o.f);
    o.f = nullptr;
    if (o.made)
        drop(o.name);
    o.made = false;
}

void drop(const char *name)
{
    std::error_code ec;
    // symlink_status does not follow links, so a link or device under this name stays.
    if (std::filesystem::symlink_status(name, ec).type() == std::filesystem::file_type::regular)
        std::remove(name);
}
