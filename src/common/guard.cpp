// The part of the guard that every platform shares: the case's names, the
// flag that says one is unfinished, and its removal.
#include "guard.h"

#include "guard_platform.h"

#include <initializer_list>

namespace {

const char *in_name = nullptr;
const char *out_name = nullptr;
folder_handle names_at = no_folder;

} // namespace

volatile std::sig_atomic_t unfinished = 0;

left_over remove_case()
{
    left_over l;
    if (unfinished) {
        for (const char *name : {in_name, out_name}) {
            const int err = remove_plain(name, names_at);
            if (err != 0 && l.name == nullptr)
                l = {name, err};
        }
    }
    unfinished = 0;
    return l;
}

void guard_case(const char *in, const char *out)
{
    name_case(in, out);
    install_handlers();
}

void guard_files()
{
    static bool installed = false;
    if (!installed)
        install_handlers();
    installed = true;
}

void name_case(const char *in, const char *out)
{
    in_name = in;
    out_name = out;
}

void case_folder(folder_handle at)
{
    names_at = at;
}

const char *case_name(bool answer)
{
    return answer ? out_name : in_name;
}
