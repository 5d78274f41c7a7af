#include "judge.h"

#include "check.h"
#include "number.h"
#include "report.h"

#include <cstdio>

namespace {

constexpr std::size_t half_shown = shown_whole / 2;
constexpr std::size_t kept_head = 4096;

// The output between white space, quoted for a message as a word is.
std::string shown_output(const printed_kept &out)
{
    const std::int64_t n = out.length();
    const std::string bytes = n > shown_whole
                                  ? out.head.substr(0, half_shown) + out.end.substr(out.end.size() - half_shown)
                                  : out.head.substr(0, static_cast<std::size_t>(n));
    return quoted(shown_word(bytes, n), n);
}

// A line of standard error, whole, its bytes shown as every name is.
std::string shown_line(const std::string &line)
{
    std::string shown;
    for (const char c : line)
        show(shown, static_cast<unsigned char>(c));
    return "'" + shown + "'";
}

// An exit status as its system writes it: Windows' exception codes, such
// as an access violation's 0xC0000005, in hex.
std::string status_text(int code)
{
    if (code >= 0 && code <= 255)
        return std::to_string(code);
    char s[16];
    std::snprintf(s, sizeof s, "0x%08X", static_cast<unsigned>(code));
    return s;
}

std::string mib(std::int64_t bytes)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    return s;
}

} // namespace

void printed_kept::take(const char *buf, std::size_t n)
{
    // Once the head is full, only the end counts: the chunk's last byte
    // that is not white space, and what follows it.
    if (head.size() >= kept_head && first >= 0) {
        std::size_t k = n;
        while (k > 0 && is_space(static_cast<unsigned char>(buf[k - 1])))
            --k;
        if (k > 0) {
            const std::size_t from = k > 2 * half_shown ? k - 2 * half_shown : 0;
            end = from > 0 ? std::string(buf + from, k - from) : end + spaces + std::string(buf, k);
            if (end.size() > 2 * half_shown)
                end.erase(0, end.size() - 2 * half_shown);
            last = bytes + static_cast<std::int64_t>(k) - 1;
            spaces.clear();
        }
        const std::size_t after = std::min(n - k, 2 * half_shown);
        spaces.append(buf + n - after, after);
        if (spaces.size() > 2 * half_shown)
            spaces.erase(0, spaces.size() - half_shown);
        bytes += static_cast<std::int64_t>(n);
        return;
    }
    for (std::size_t k = 0; k < n; ++k, ++bytes) {
        const char c = buf[k];
        if (is_space(static_cast<unsigned char>(c))) {
            if (first >= 0) {
                spaces += c;
                if (spaces.size() > 2 * half_shown)
                    spaces.erase(0, spaces.size() - half_shown);
            }
        } else {
            if (first < 0)
                first = bytes;
            last = bytes;
            end += spaces;
            end += c;
            spaces.clear();
            if (end.size() > 2 * half_shown)
                end.erase(0, end.size() - half_shown);
        }
        if (first >= 0 && head.size() < kept_head)
            head += c;
    }
}

printed read_printed(const printed_kept &out)
{
    // More than the bytes kept is no number: no integer is written so long.
    if (out.length() > static_cast<std::int64_t>(out.head.size()))
        return {printed::kind::other, 0};
    answer_reader r;
    feed_answer(r, out.head.data(), static_cast<std::size_t>(out.length()));
    const answer_text a = finish_answer(r);
    if (r.words == 0)
        return {};
    if (a.is == answer_text::kind::number)
        return {printed::kind::number, a.v};
    return {printed::kind::other, 0};
}

std::string printed_words(const printed_kept &out)
{
    const printed p = read_printed(out);
    return p.is == printed::kind::nothing  ? std::string("nothing")
           : p.is == printed::kind::number ? std::to_string(p.v)
                                           : shown_output(out);
}

std::string secs(double s)
{
    char t[32];
    std::snprintf(t, sizeof t, "%.3f s", s);
    return t;
}

judged judge(const outcome &o, const limits &l, std::int64_t answer, std::string &words)
{
    // The time and, where the system tells it, the peak of memory.
    const std::string cpu = secs(o.cpu);
    const std::string figures = o.peak >= 0 ? cpu + ", " + mib(o.peak) : cpu;
    const bool failed = o.how == outcome::end::signalled || (o.how == outcome::end::exited && o.code != 0);
    // The data limit bounds memory: a program it stops at its start did not
    // fit.  A peak alone decides nothing, as it counts the pages of files
    // mapped to be read.
    const std::string limit = std::to_string(l.memory >> 20) + " MiB";
    if (o.unfit) {
        words = "memory limit exceeded: its data does not fit in " + limit + ", " + figures;
        return judged::memory;
    }
    if (o.shared > 0) {
        words = "memory limit exceeded: a shared mapping of " + mib(o.shared) + " passes " + limit + ", " + figures;
        return judged::memory;
    }
    // A program whose call for memory the limit refused ends on it as it
    // will: a run that then fails failed for memory.
    if (failed && o.refused) {
        words = "memory limit exceeded: an allocation past " + limit + " was refused, " + figures;
        return judged::memory;
    }
    switch (o.how) {
    case outcome::end::cpu:
        words = "time limit exceeded: stopped after " + figures;
        return judged::time;
    case outcome::end::wall:
        words = "time limit exceeded: still running after " + secs(wall_bound(l)) + " (" + cpu + " of CPU)";
        return judged::time;
    case outcome::end::output:
        words = "output limit exceeded: more than " + std::to_string(l.output >> 20) + " MiB";
        return judged::output;
    case outcome::end::signalled:
    case outcome::end::exited:
        break;
    }
    if (failed) {
        words = "runtime error: " +
                (o.how == outcome::end::exited ? "exit status " + status_text(o.code)
                                               : "killed by " + signal_name(o.code)) +
                ", " + figures;
        // The line that names what went wrong is a traceback's or an
        // exception's last, shown whole: the run keeps 200 bytes of it.
        if (!o.err.empty())
            words += "; standard error: " + shown_line(o.err);
        return judged::runtime;
    }
    const printed p = read_printed(o.out);
    if (p.is == printed::kind::number && p.v == answer) {
        words = "accepted, " + figures;
        return judged::accepted;
    }
    words = "wrong answer: printed " + printed_words(o.out) + ", the values give " + std::to_string(answer) + ", " +
            figures;
    return judged::wrong;
}

std::string summary(const std::int64_t (&of)[verdicts], const std::string &slowest, double slowest_cpu)
{
    static const char *const names[verdicts] = {"accepted",      "wrong answer",          "time limit exceeded",
                                                "runtime error", "memory limit exceeded", "output limit exceeded",
                                                "not run"};
    std::int64_t all = 0;
    for (const std::int64_t n : of)
        all += n;
    std::string s = std::to_string(all) + (all == 1 ? " case:" : " cases:");
    for (int k = 0; k < verdicts; ++k)
        s += std::string(k == 0 ? " " : ", ") + std::to_string(of[k]) + " " + names[k];
    if (!slowest.empty())
        s += "; slowest " + slowest + ", " + secs(slowest_cpu);
    return s;
}
