// The write floor: the bytes of one file written from a hot buffer straight
// into a fresh file, in write() calls of CHUNK bytes (64 KiB unless told),
// with nothing to compute.  No program that writes those bytes can do better
// than the system lets this one do.
//   floor FILE BYTES [CHUNK]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: floor FILE BYTES [CHUNK]\n");
        return 2;
    }
    unsigned long long left = std::strtoull(argv[2], nullptr, 10);
    std::size_t chunk = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : std::size_t{1} << 16;
    std::vector<char> buf(chunk, '7'); // touched, so the pages are there
    int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    while (left > 0) {
        std::size_t n = left < chunk ? static_cast<std::size_t>(left) : chunk;
        ssize_t w = write(fd, buf.data(), n);
        if (w <= 0) {
            std::perror(argv[1]);
            return 1;
        }
        left -= static_cast<unsigned long long>(w);
    }
    if (close(fd) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
