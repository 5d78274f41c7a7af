/*
 * Lists the current folder once for names such as .12.out, then answers case by case whether one
 * was there. The numbers are sorted because the lookup walks them with a cursor that moves only
 * forward.
 */
#include "stale.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The case number of an answer file's name, as the program writes it: no
// sign but a minus, no leading zero.
bool case_of(const std::string &name, std::int64_t &n)
{
    const std::string suffix = ".out";
    if (name.size() <= 1 + suffix.size() || name[0] != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const char *first = name.data() + 1;
    const char *last = name.data() + name.size() - suffix.size();
    auto [end, ec] = std::from_chars(first, last, n);
    // Writing the number back rejects other spellings: .007.out gives 7, which is not 007.
    return ec == std::errc{} && end == last && std::to_string(n) == std::string(first, last);
}

} // namespace

stale find_stale()
{
    stale s;
    std::error_code ec;
    for (fs::directory_iterator it(".", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::int64_t n;
        if (case_of(it->path().filename().string(), n))
            s.cases.push_back(n);
    }
    if (ec) {
        // A partial list could miss a file, so has_stale then says yes to every case.
        s.unknown = true;
        s.cases.clear();
    }
    std::sort(s.cases.begin(), s.cases.end());
    return s;
}

// i must not decrease from call to call; the same i may be asked again.
bool has_stale(stale &s, std::int64_t i)
{
    if (s.unknown)
        return true;
    while (s.next < s.cases.size() && s.cases[s.next] < i)
        ++s.next;
    return s.next < s.cases.size() && s.cases[s.next] == i;
}
