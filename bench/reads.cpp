// The floors of paritycheck: the bytes of the named files read and nothing
// else done with them, each file opened, read in 64 KiB read() calls from
// the page cache, and closed.  Prints a byte count, so that nothing reads
// in vain.
//   reads FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv)
{
    static char buf[1 << 16];
    unsigned long long total = 0;
    for (int k = 1; k < argc; ++k) {
        const int fd = open(argv[k], O_RDONLY);
        if (fd < 0) {
            std::perror(argv[k]);
            return 1;
        }
        ssize_t got;
        while ((got = read(fd, buf, sizeof buf)) > 0)
            total += static_cast<unsigned long long>(got) + static_cast<unsigned char>(buf[0]);
        close(fd);
    }
    std::printf("%llu\n", total);
    return 0;
}
