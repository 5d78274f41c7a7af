// A solution whose static array passes the tests' data limit: it dies in
// its start, before it reads anything.
#include <cstdio>

namespace {
char array[std::size_t{200} << 20];
}

int main()
{
    array[sizeof array - 1] = 1;
    std::puts("2");
    return array[0];
}
