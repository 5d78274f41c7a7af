// A JSON document built in a string, for the programs' --format json: the
// commas and nesting kept by the writer, the text of every string made
// valid whatever bytes it came from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct json {
    std::string text;
    std::string closers;    // of each open array or object, innermost last
    bool first = true;      // the innermost has no member yet
    bool after_key = false; // a member's name is written, its value is due
};

// An object or array begun, or the innermost one ended.
void open_object(json &j);
void open_array(json &j);
void close(json &j); // the innermost, '}' or ']'

// A member's name, inside an object; its value comes next.
void key(json &j, std::string_view name);

// Values, as array elements or after key.  A string's bytes go in as they
// are where they are UTF-8 (JSON's own escapes for '"', '\' and the
// controls); a byte that is not part of UTF-8 becomes the four characters
// \xNN, as the lines show it, since JSON has no way to hold the byte.
void string(json &j, std::string_view bytes);
void number(json &j, std::int64_t v);
// A figure with decimals places after the point: 0.012 for seconds.
void number(json &j, double v, int decimals);
void boolean(json &j, bool v);
void null(json &j);

// The same string rule alone: the bytes quoted onto the end of out.  Also
// what a YAML document's double-quoted string takes.
void add_json_string(std::string &out, std::string_view bytes);
