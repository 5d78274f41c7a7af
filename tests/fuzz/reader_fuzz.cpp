// libFuzzer target for the standard-input reader: arbitrary bytes, read as
// numbers until the reader says stop, each checked against an independent
// reading of the same bytes built on std::from_chars.
#include "reader.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool blank(char c)
{
    return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// What one read should give at s[at...], and where the next read starts.
token expected(const std::string &s, std::size_t &at)
{
    token t;
    while (at < s.size() && blank(s[at]))
        ++at;
    if (at == s.size()) {
        t.kind = got::end;
        return t;
    }
    std::size_t start = at;
    // from_chars takes a minus sign but not a plus.
    if (s[at] == '+' || s[at] == '-')
        ++at;
    if (at == s.size() || !digit(s[at])) {
        t.kind = got::word;
        return t;
    }
    std::size_t from = s[start] == '+' ? start + 1 : start;
    auto r = std::from_chars(s.data() + from, s.data() + s.size(), t.v);
    at = static_cast<std::size_t>(r.ptr - s.data());
    t.kind = r.ec == std::errc::result_out_of_range ? got::range : got::num;
    return t;
}

[[noreturn]] void mismatch(const char *what, const token &want, const token &got_)
{
    std::fprintf(stderr, "mismatch on %s: want kind %d value %lld, got kind %d value %lld\n", what,
                 static_cast<int>(want.kind), static_cast<long long>(want.v), static_cast<int>(got_.kind),
                 static_cast<long long>(got_.v));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string s(reinterpret_cast<const char *>(data), size);
    std::FILE *in = fmemopen(s.empty() ? nullptr : s.data(), s.size(), "r");
    if (!in)
        return 0;
    input r{in};
    std::size_t at = 0;
    for (;;) {
        token want = expected(s, at);
        token got_ = read_num(r);
        if (got_.kind != want.kind)
            mismatch("kind", want, got_);
        if (want.kind != got::num)
            break;
        if (got_.v != want.v)
            mismatch("value", want, got_);
        if (got_.text.size() > 40)
            mismatch("text length", want, got_);
    }
    std::fclose(in);
    return 0;
}
