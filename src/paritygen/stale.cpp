#include "stale.h"

#include "case_name.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

stale find_stale()
{
    stale s;
    std::error_code ec;
    for (fs::directory_iterator it(".", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::int64_t n;
        if (case_number(it->path().filename().string(), ".out", n))
            s.cases.push_back(n);
    }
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
