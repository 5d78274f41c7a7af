#include "expect.h"

namespace {

// As --expect takes them, in the order of judged.
const char *const options[] = {"accepted",      "wrong-answer",          "time-limit-exceeded",
                               "runtime-error", "memory-limit-exceeded", "output-limit-exceeded"};
const char *const names[verdicts] = {"accepted",      "wrong answer",          "time limit exceeded",
                                     "runtime error", "memory limit exceeded", "output limit exceeded",
                                     "not run"};

} // namespace

int expected_verdict(const std::string &name)
{
    for (int k = 0; k < static_cast<int>(std::size(options)); ++k)
        if (name == options[k])
            return k;
    return -1;
}

const char *verdict_name(judged v)
{
    return names[static_cast<int>(v)];
}

judged result_of(const std::vector<judged> &got, std::size_t &first)
{
    for (first = 0; first < got.size(); ++first)
        if (got[first] != judged::accepted)
            return got[first];
    return judged::accepted;
}

std::string expected_words(judged want, const std::vector<judged> &got, const std::vector<std::string> &files,
                           bool &met)
{
    std::size_t first = 0;
    const judged is = result_of(got, first);
    // No case at all is no result: the folder's own fault, never a match.
    met = is == want && !got.empty();
    std::string s = std::string("expected ") + verdict_name(want) + ": ";
    if (got.empty())
        return s + "no case to tell";
    if (met)
        return s + "so it is" + (is == judged::accepted ? "" : " (first at " + files[first] + ")");
    return s + "it got " + verdict_name(is) + (is == judged::accepted ? "" : " at " + files[first]);
}

bool finishes_all(const solution &s, const limits &l, const std::vector<timed_case> &cases, bool &finishes,
                  std::string &trouble)
{
    finishes = true;
    const next_fn next = [&](std::size_t i) { return cases[i].path.c_str(); };
    const done_fn done = [&](std::size_t i, const outcome &o) {
        std::string words;
        if (judge(o, l, cases[i].answer, words) == judged::time)
            finishes = false;
    };
    return run_all(s, l, 1, cases.size(), next, done, trouble);
}
