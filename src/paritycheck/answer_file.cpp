#include "answer_file.h"

#include "files.h"
#include "folder.h"
#include "guard.h"
#include "report.h"

#include <cerrno>
#include <cstdio>
#include <random>

std::string unforeseen_part()
{
    static std::random_device source;
    const std::uint64_t r = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(r));
    return hex;
}

std::string put_answer(const std::string &out, std::int64_t v, std::string (*pick)(), folder_handle at, std::size_t own)
{
    guard_files();
    // A name is tried only where nothing stands: whatever another user put
    // in the folder is never opened, written or followed.  A name taken is
    // someone's, so another is tried; a hundred taken in a row means
    // something else is wrong, and the last refusal is the reason.
    std::string temp;
    std::FILE *f = nullptr;
    for (int tries = 0; tries < 100 && !f; ++tries) {
        temp = temporary_answer(out, pick());
        errno = 0;
        f = create_new(temp.c_str() + own, at);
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
    if (!failed && (err = replace_file(temp.c_str() + own, out.c_str() + own, at)) != 0)
        failed = "replace";
    drop_case();
    if (!failed)
        return {};
    return cannot(failed, std::string(failed) == "replace" ? out : temp, err);
}

std::string put_answer(const std::string &out, std::int64_t v, folder_handle at, std::size_t own)
{
    return put_answer(out, v, unforeseen_part, at, own);
}
