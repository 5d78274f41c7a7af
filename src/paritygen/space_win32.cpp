#include "space.h"

#include <cstdint>
#include <limits>

#include <windows.h>

disk_space free_space()
{
    // The bytes free to this user, under a quota too, and the cluster, in
    // which a file takes its room.
    ULARGE_INTEGER mine;
    DWORD sectors = 0;
    DWORD bytes = 0;
    DWORD clusters = 0;
    DWORD total = 0;
    if (!GetDiskFreeSpaceExW(L".", &mine, nullptr, nullptr) ||
        !GetDiskFreeSpaceW(nullptr, &sectors, &bytes, &clusters, &total))
        return {};
    const auto most = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
    return {mine.QuadPart > most ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(mine.QuadPart),
            static_cast<std::int64_t>(sectors) * bytes};
}
