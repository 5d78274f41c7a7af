#include "stale.h"

#include "case_name.h"
#include "files.h"

#include <algorithm>

stale find_stale()
{
    stale s;
    const std::error_code ec = list_folder(no_folder, [&s](std::string_view name, bool /*plain*/) {
        std::int64_t n;
        if (case_number(name, ".out", n))
            s.cases.push_back(n);
    });
    if (ec) {
        s.unknown = true;
        s.cases.clear();
    }
    std::sort(s.cases.begin(), s.cases.end());
    return s;
}

bool has_stale(stale &s, std::int64_t i)
{
    if (s.unknown)
        return true;
    while (s.next < s.cases.size() && s.cases[s.next] < i)
        ++s.next;
    return s.next < s.cases.size() && s.cases[s.next] == i;
}
