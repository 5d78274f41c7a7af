// The signals whose default action ends a program, and that a user or the
// system sends to end it: Ctrl+C and Ctrl+\, kill, a closed terminal,
// timers, a soft CPU limit, a program's own.  Every program of ours cleans
// up on each of them (POSIX), then ends as the signal ends it.
#pragma once

#include <csignal>

inline constexpr int stop_signals[] = {
    SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
#if defined(SIGPOLL)
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
};
