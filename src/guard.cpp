// The part of the guard that every platform shares: the case's names, the
// flag that says it is begun, and its removal.
#include "guard.h"

#include "guard_platform.h"

namespace {

const char *in_name = nullptr;
const char *out_name = nullptr;

} // namespace

volatile std::sig_atomic_t begun = 0;

void remove_case()
{
    if (begun) {
        remove_plain(in_name);
        remove_plain(out_name);
    }
    begun = 0;
}

void guard_case(const char *in, const char *out)
{
    in_name = in;
    out_name = out;
    install_handlers();
}
