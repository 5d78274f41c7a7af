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
    bool json = false; // --format json: one JSON document in place of the lines
    std::vector<std::string> command;
};

enum class asked { judge, help, version, wrong };

// The options of args; why says what is wrong.
asked parse(const std::vector<std::string> &args, options &o, std::string &why);

extern const char usage[];
