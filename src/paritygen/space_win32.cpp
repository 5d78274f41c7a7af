#include "space.h"

#include <cstdint>
#include <limits>

#include <windows.h>

std::int64_t free_space()
{
    // The bytes free to this user, under a quota too.
    ULARGE_INTEGER mine;
    if (!GetDiskFreeSpaceExW(L".", &mine, nullptr, nullptr))
        return -1;
    return mine.QuadPart > static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(mine.QuadPart);
}
