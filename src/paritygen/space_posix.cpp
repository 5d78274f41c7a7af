#include "space.h"

#include <cstdint>
#include <limits>

#include <sys/statvfs.h>

std::int64_t free_space()
{
    struct statvfs s {};
    if (statvfs(".", &s) != 0)
        return -1;
    // The blocks free to a user who is not root, not those kept for root.
    const auto bytes = static_cast<unsigned long long>(s.f_bavail) * s.f_frsize;
    return bytes > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(bytes);
}
