#include "time_limit.h"

#include "judge.h"
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Runs s on the cases picked, times each, in order; false with trouble,
// or when a run is not accepted, said in trouble too.
bool time_runs(const solution &s, const std::string &name, const std::vector<timed_case> &cases,
               const std::vector<std::size_t> &picked, const limits &l, std::vector<double> &cpu, std::string &trouble)
{
    cpu.assign(picked.size(), 0);
    std::string refused;
    const next_fn next = [&](std::size_t i) { return cases[picked[i]].path.c_str(); };
    const done_fn done = [&](std::size_t i, const outcome &o) {
        std::string words;
        if (judge(o, l, cases[picked[i]].answer, words) != judged::accepted && refused.empty())
            refused = shown_name(name) + " is not an accepted solution: " + cases[picked[i]].name + ": " + words;
        cpu[i] = o.cpu;
    };
    if (!run_all(s, l, 1, picked.size(), next, done, trouble))
        return false;
    trouble = refused;
    return refused.empty();
}

std::string figure(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%g", v);
    return s;
}

} // namespace

double limit_step(double slowest)
{
    // A hair below each step still counts as within it: a time read in
    // microseconds, doubled, should not pass 0.25 by rounding alone.
    const double want = 2 * slowest - 1e-9;
    for (const double step : {0.1, 0.2, 0.25, 0.5})
        if (want <= step)
            return step;
    return std::ceil(want);
}

namespace {

// The slowest case of one solution, and whose.
struct slowest {
    double cpu = -1;
    std::string name, by;
};

// Times program on every case, then its three slowest twice more, and
// keeps its slowest in worst where it is slower.
bool time_program(const std::string &program, const std::vector<timed_case> &cases, const limits &l, slowest &worst,
                  std::string &trouble)
{
    solution s{"", {program}};
    int err = 0;
    if (!find_command(program, s.path, err)) {
        trouble = cannot("run", program, err);
        return false;
    }
    std::vector<std::size_t> all(cases.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        all[k] = k;
    std::vector<double> once;
    if (!time_runs(s, program, cases, all, l, once, trouble))
        return false;
    // One run's time is the machine's as much as the solution's.
    std::sort(all.begin(), all.end(), [&](std::size_t a, std::size_t b) { return once[a] > once[b]; });
    all.resize(std::min<std::size_t>(all.size(), 3));
    std::vector<std::size_t> again;
    for (const std::size_t k : all)
        again.insert(again.end(), {k, k});
    std::vector<double> more;
    if (!time_runs(s, program, cases, again, l, more, trouble))
        return false;
    for (std::size_t k = 0; k < all.size(); ++k) {
        double t[3] = {once[all[k]], more[2 * k], more[2 * k + 1]};
        std::sort(t, t + 3);
        if (t[1] > worst.cpu)
            worst = {t[1], cases[all[k]].name, program};
    }
    return true;
}

} // namespace

bool measure_limit(const std::vector<std::string> &programs, const std::vector<timed_case> &cases, const limits &l,
                   double &limit, std::string &line, std::string &trouble)
{
    slowest worst;
    for (const std::string &program : programs)
        if (!time_program(program, cases, l, worst, trouble))
            return false;
    if (worst.name.empty()) {
        trouble = "no case to time the solutions on";
        return false;
    }
    limit = limit_step(worst.cpu);
    line = "time limit: " + figure(limit) + " s (the slowest accepted case, " + worst.name + " by " +
           shown_name(worst.by) + ", takes " + secs(worst.cpu);
    if (worst.cpu > 0) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.1f", limit / worst.cpu);
        line += std::string(": ") + ratio + " times within it";
    }
    line += ")";
    return true;
}
