// The floor of parityjudge: the plainest loop that runs a solution on each
// input named, the file as its standard input, and reads what it prints,
// one run after another.  posix_spawn, as the judge starts without copying
// itself; nothing kept, nothing judged.
//   spawns SOLUTION FILE...
#include <cstdio>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv)
{
    for (int k = 2; k < argc; ++k) {
        int out[2];
        const int in = open(argv[k], O_RDONLY | O_CLOEXEC);
        if (in < 0 || pipe2(out, O_CLOEXEC) != 0)
            return 1;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in, 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        char *args[] = {argv[1], nullptr};
        pid_t pid;
        if (posix_spawn(&pid, argv[1], &fa, nullptr, args, environ) != 0)
            return 1;
        posix_spawn_file_actions_destroy(&fa);
        close(in);
        close(out[1]);
        char buf[4096];
        while (read(out[0], buf, sizeof buf) > 0) {
        }
        close(out[0]);
        int status;
        waitpid(pid, &status, 0);
    }
    return 0;
}
