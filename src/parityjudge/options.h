// parityjudge's command line: options, then the command to judge, its
// arguments passed as they are, as timeout(1) takes them.
#pragma once

#include "run.h"

#include <cstdint>
#include <string>
#include <vector>

struct options {
    std::string tests = ".";
    bool named = false; // --tests given
    std::vector<std::int64_t> cases;
    limits lim;
    int jobs = 1;
    bool mistakes = false;
    // --stress: arrays drawn from seed, each up to max_length values of 1
    // to max_value, the first failure shrunk and, with keep, kept.
    bool stress = false;
    std::int64_t runs = 1000;
    std::uint64_t seed = 0;
    bool seeded = false; // --seed given
    std::int64_t max_length = 20;
    std::int64_t max_value = 100000002;
    bool keep = false;
    // --time-limit-from: the accepted solutions the time limit is measured on.
    std::vector<std::string> time_from;
    // --expect: the verdict the solution is to get, "" for none.
    std::string expect;
    bool json = false; // --format json: one JSON document in place of the lines
    std::vector<std::string> command;
};

enum class asked { judge, help, version, wrong };

// The options of args; why says what is wrong.
asked parse(const std::vector<std::string> &args, options &o, std::string &why);

extern const char usage[];
