// The floors of paritycheck: the bytes of the named files read and nothing
// else done with them, each file opened, read in 64 KiB read() calls from
// the page cache, and closed; a folder named stands for every file in it,
// as many as paritycheck finds in a folder, more than a command line holds.
// Prints a byte count, so that nothing reads in vain.
//   reads FILE|FOLDER...
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

char buf[1 << 16];
unsigned long long total = 0;

bool read_file(const char *name)
{
    const int fd = open(name, O_RDONLY);
    if (fd < 0) {
        std::perror(name);
        return false;
    }
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0)
        total += static_cast<unsigned long long>(got) + static_cast<unsigned char>(buf[0]);
    close(fd);
    return true;
}

bool read_folder(DIR *d, const std::string &folder)
{
    while (const dirent *e = readdir(d))
        if (e->d_type == DT_REG && !read_file((folder + "/" + e->d_name).c_str()))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    for (int k = 1; k < argc; ++k) {
        DIR *d = opendir(argv[k]);
        const bool ok = d != nullptr ? read_folder(d, argv[k]) : read_file(argv[k]);
        if (d != nullptr)
            closedir(d);
        if (!ok)
            return 1;
    }
    std::printf("%llu\n", total);
    return 0;
}
