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

// Our buffer is the only one; the stream's own would copy every byte twice.
bool opened(out &o, const char *failed_to)
{
    if (!o.f)
        return note_failure(o, failed_to);
    std::setvbuf(o.f, nullptr, _IONBF, 0);
    return true;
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
    o.f = create(name);
    return opened(o, "create");
}

bool begin_out(out &o, bool stale)
{
    const begun b = begin_case(stale);
    start(o, b.name);
    o.f = b.f;
    errno = b.err;
    return opened(o, b.failed_to);
}

bool flush_out(out &o)
{
    errno = 0;
    if (o.n != 0 && std::fwrite(o.buf, 1, o.n, o.f) != o.n)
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
    int rc = close_file(o.f, s);
    o.f = nullptr;
    if (rc != 0)
        return note_failure(o, "close");
    return true;
}

left_over discard(out &o)
{
    if (o.f)
        std::fclose(o.f);
    o.f = nullptr;
    return drop_case();
}
