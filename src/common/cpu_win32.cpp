#include "cpu.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include <windows.h>

int cpu_allowed()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(static_cast<std::uintptr_t>(process));
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}
