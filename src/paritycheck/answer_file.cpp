#include "answer_file.h"

#include "files.h"
#include "guard.h"
#include "report.h"

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// The answer file's bytes between white space, for a message: all of them,
// or the first and last few of a long run.
std::string answer_bytes(in_file f, const answer_text &a)
{
    const std::int64_t size = a.end - a.start;
    constexpr std::int64_t end = shown_whole / 2;
    std::string text(static_cast<std::size_t>(size > shown_whole ? shown_whole : size), '\0');
    int err = 0;
    if (size > shown_whole) {
        if (read_in(f, text.data(), end, a.start, err) != end ||
            read_in(f, text.data() + end, end, a.end - end, err) != end)
            text.clear();
    } else if (size > 0 && read_in(f, text.data(), text.size(), a.start, err) != size) {
        text.clear();
    }
    const std::string shown = shown_word(text, size);
    if (a.more)
        return "'" + shown + "' (more than " + std::to_string(size) + " characters)";
    return quoted(shown, size);
}

} // namespace

std::string read_answer(const std::string &name, answer_text &a, std::string &shown, folder_handle at, std::size_t own)
{
    in_file f;
    int err = 0;
    const file_kind k = open_in(name.c_str() + own, f, err, at);
    if (k == file_kind::none)
        return {}; // a = none
    if (k != file_kind::plain)
        return cannot("read", name, err);
    answer_reader r;
    char buf[4096];
    std::int64_t got;
    while ((got = read_in(f, buf, sizeof buf, r.pos, err)) > 0) {
        const std::int64_t off = r.pos;
        if (!feed_answer(r, buf, static_cast<std::size_t>(got)) || at_end(f, off, got, sizeof buf)) {
            got = 0;
            break;
        }
    }
    a = finish_answer(r);
    shown = a.is == answer_text::kind::bad ? answer_bytes(f, a) : std::to_string(a.v);
    close_in(f);
    return got < 0 ? cannot("read", name, err) : std::string();
}

std::string unforeseen_part()
{
    static std::random_device source;
    const std::uint64_t r = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(r));
    return hex;
}

std::string put_answer(const std::string &out, std::int64_t v, std::string (*pick)())
{
    guard_files();
    // A name is tried only where nothing stands: whatever another user put
    // in the folder is never opened, written or followed.  A name taken is
    // someone's, so another is tried; a hundred taken in a row means
    // something else is wrong, and the last refusal is the reason.
    std::string temp;
    std::FILE *f = nullptr;
    for (int tries = 0; tries < 100 && !f; ++tries) {
        temp = out + "." + pick() + ".tmp";
        errno = 0;
        f = create_new(temp.c_str());
        if (!f && errno != EEXIST)
            break;
    }
    if (!f) {
        const int err = errno;
        drop_case(); // a stream that could not be made leaves its file
        return cannot("create", temp, err);
    }
    // Unbuffered, so that a failed write is named as one, not at the close.
    // The first step that fails is the one named; a failure to close is a
    // failure to write, and nothing is renamed after either.
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::string text = std::to_string(v);
    const char *failed = nullptr;
    int err = 0;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
        failed = "write", err = errno;
    errno = 0;
    if (close_file(f, case_step::none) != 0 && !failed)
        failed = "close", err = errno;
    if (!failed && (err = replace_file(temp.c_str(), out.c_str())) != 0)
        failed = "replace";
    drop_case();
    if (!failed)
        return {};
    return cannot(failed, std::string(failed) == "replace" ? out : temp, err);
}

std::string put_answer(const std::string &out, std::int64_t v)
{
    return put_answer(out, v, unforeseen_part);
}
