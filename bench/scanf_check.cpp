// What a user would write in ten minutes to check a folder of cases, to
// measure paritycheck's small cases against: the folder listed with
// readdir, each .N.in read with fscanf (the length, then the values), its
// answer worked out and compared with the number fscanf reads from .N.out,
// and a line a case, ok or not.  No order, no care for a malformed file
// beyond calling it not ok.
//   scanf_check FOLDER
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The least number of swaps the values of the input file give, or -2 if
// it cannot be read as a length and that many values.
long long answer_of(const char *name)
{
    std::FILE *f = std::fopen(name, "r");
    if (f == nullptr)
        return -2;
    long long m = 0;
    long long miss[2] = {0, 0};
    bool ok = std::fscanf(f, "%lld", &m) == 1;
    for (long long j = 0; ok && j < m; ++j) {
        long long x = 0;
        ok = std::fscanf(f, "%lld", &x) == 1;
        if ((x & 1) != (j & 1))
            ++miss[j & 1];
    }
    std::fclose(f);
    if (!ok)
        return -2;
    return miss[0] == miss[1] ? miss[0] : -1;
}

bool answer_in(const char *name, long long &a)
{
    std::FILE *f = std::fopen(name, "r");
    if (f == nullptr)
        return false;
    const bool ok = std::fscanf(f, "%lld", &a) == 1;
    std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: scanf_check FOLDER\n", stderr);
        return 2;
    }
    DIR *d = opendir(argv[1]);
    if (d == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    int status = 0;
    while (const dirent *e = readdir(d)) {
        const std::size_t n = std::strlen(e->d_name);
        if (e->d_name[0] != '.' || n < 4 || std::strcmp(e->d_name + n - 3, ".in") != 0)
            continue;
        const std::string in = folder + e->d_name;
        const std::string out = in.substr(0, in.size() - 3) + ".out";
        long long a = 0;
        const long long want = answer_of(in.c_str());
        const bool ok = want != -2 && answer_in(out.c_str(), a) && a == want;
        std::printf("%s: %s\n", e->d_name, ok ? "ok" : "not ok");
        if (!ok)
            status = 1;
    }
    closedir(d);
    return status;
}
