#include "check_json.h"

#include "json.h"

#include <cstdio>

namespace {

const char *const verdict_names[] = {"ok", "unfinished", "wrong answer", "malformed", "answer alone", "not read"};

json doc;

void take(std::string_view name, std::string_view words, judged j)
{
    open_object(doc);
    key(doc, "file");
    string(doc, name);
    key(doc, "verdict");
    string(doc, verdict_names[static_cast<std::size_t>(j)]);
    key(doc, "words");
    string(doc, words);
    close(doc);
}

} // namespace

void take_lines_as_json()
{
    open_object(doc);
    key(doc, "cases");
    open_array(doc);
    take_cases(take);
}

void print_json(const tally_of_verdicts &c, std::int64_t cases, int status, const std::string &exported,
                const std::string &not_exported)
{
    close(doc);
    key(doc, "counts");
    open_object(doc);
    key(doc, "cases");
    number(doc, cases);
    for (std::size_t k = 0; k < c.of.size(); ++k) {
        key(doc, verdict_names[k]);
        number(doc, c.of[k]);
    }
    close(doc);
    if (!exported.empty()) {
        key(doc, "exported");
        string(doc, exported);
    }
    if (!not_exported.empty()) {
        key(doc, "nothing exported");
        string(doc, not_exported);
    }
    key(doc, "status");
    number(doc, std::int64_t{status});
    close(doc);
    doc.text += '\n';
    std::fwrite(doc.text.data(), 1, doc.text.size(), stdout);
}
