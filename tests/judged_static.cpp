// A solution whose static array passes the tests' data limit: it dies in
// its start, before it reads anything.
#include <cstdio>

namespace {
// Volatile, so that no compiler drops an array whose elements it can see.
volatile char array[std::size_t{200} << 20];
} // namespace

int main()
{
    array[sizeof array - 1] = 1;
    std::puts("2");
    return array[0];
}
