#include "space.h"

#include <cstdint>
#include <limits>

#include <sys/statvfs.h>

disk_space free_space()
{
    struct statvfs s {};
    if (statvfs(".", &s) != 0)
        return {};
    // The blocks free to a user who is not root, not those kept for root.
    const auto bytes = static_cast<unsigned long long>(s.f_bavail) * s.f_frsize;
    const auto most = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    return {bytes > most ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(bytes),
            static_cast<std::int64_t>(s.f_frsize)};
}
