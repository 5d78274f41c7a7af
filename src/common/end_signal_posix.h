// Ending a program as a signal at its default action ends it, so that the
// shell sees the status it would have without our handlers.  POSIX.
#pragma once

#include <csignal>
#include <pthread.h>
#include <unistd.h>

// The signal is made fatal again and unblocked first, as the program may
// have caught, ignored or blocked it; status is the exit where the system
// does not end the program at once.
[[noreturn]] inline void end_by_signal(int sig, int status)
{
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(status);
}
