// The part of the guard that every platform shares: its copy of the case's
// names, the state the handler reads, and the case's removal.
#include "guard.h"

#include "guard_platform.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace {

// The handler's own copy, so that nothing the program rewrites between
// cases is what it reads.  As long as a path the system takes.
char in_name[4096];
char out_name[4096];
// The folder the names are in, where the program holds one; else the
// current folder.
folder_handle names_at = no_folder;

} // namespace

volatile std::sig_atomic_t unfinished = no_case;

left_over remove_case()
{
    left_over l;
    if (unfinished == creating) {
        if (const int err = remove_empty(in_name))
            l = {in_name, err};
    } else if (unfinished == own_case) {
        for (const char *name : {in_name, out_name}) {
            const int err = remove_plain(name, names_at);
            if (err != 0 && l.name == nullptr)
                l = {name, err};
        }
    }
    unfinished = no_case;
    return l;
}

bool hold_names(const char *in, const char *out)
{
    assert(unfinished == no_case);
    const std::size_t a = std::strlen(in);
    const std::size_t b = std::strlen(out);
    if (a >= sizeof in_name || b >= sizeof out_name) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(in_name, in, a + 1);
    std::memcpy(out_name, out, b + 1);
    names_at = no_folder;
    return true;
}

void guard_cases()
{
    install_handlers();
}

void guard_files()
{
    static bool installed = false;
    if (!installed)
        install_handlers();
    installed = true;
}

void case_folder(folder_handle at)
{
    names_at = at;
}
