#include "out.h"

#include <cerrno>

namespace {

// Keeps what failed and the system's reason.  The C library need not set
// errno when a stream fails; then there is no reason to give.
bool note_failure(out &o, const char *what)
{
    o.failed_to = what;
    o.err = errno;
    return false;
}

} // namespace

namespace {

bool opened(out &o, const char *failed_to)
{
    return o.h != no_file || note_failure(o, failed_to);
}

void start(out &o, const char *name)
{
    o.name = name;
    o.n = 0;
    o.failed_to = nullptr;
    o.err = 0;
    errno = 0;
}

} // namespace

bool open_out(out &o, const char *name)
{
    start(o, name);
    o.h = create(name);
    return opened(o, "create");
}

bool begin_out(out &o, const char *in, const char *out_name, bool stale)
{
    const begun b = begin_case(in, out_name, stale);
    start(o, b.on_answer ? out_name : in);
    o.h = b.h;
    errno = b.err;
    return opened(o, b.failed_to);
}

bool flush_out(out &o)
{
    errno = 0;
    if (o.n != 0 && !write_all(o.h, o.buf, o.n))
        return note_failure(o, "write");
    o.n = 0;
    return true;
}

bool close_out(out &o, case_step s)
{
    // A file whose bytes did not all go is left open for discard: closing it
    // here could finish a case that is not whole.
    if (!flush_out(o))
        return false;
    errno = 0;
    const int rc = close_file(o.h, s);
    o.h = no_file;
    if (rc != 0)
        return note_failure(o, "close");
    return true;
}

left_over discard(out &o)
{
    if (o.h != no_file)
        close_file(o.h, case_step::none);
    o.h = no_file;
    return drop_case();
}

bool write_given(out &o, std::span<const std::int64_t> values)
{
    if (!write_num(o, static_cast<std::int64_t>(values.size())) || !write_str(o, "\r\n", 2))
        return false;
    for (const std::int64_t v : values)
        if (!write_num(o, v) || !write_str(o, " ", 1))
            return false;
    return true;
}
