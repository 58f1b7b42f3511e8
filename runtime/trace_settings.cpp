/*
 * Reads the trace variables in two steps that share the file-scope state. read_trace_settings runs
 * at start-up. It resets that state, checks the address range and process filter, and opens the
 * trace file; any bad value ends the run with status 26. start_trace runs once the program is
 * loaded. It turns a block name into a type code through the line map, hands the file to
 * trace_begin and switches nucleo_exec_run to the traced loop. When no file was opened,
 * start_trace does nothing.
 */
#include "runtime/trace_settings.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/interpreter.h"
#include "runtime/source_map.h"
#include "runtime/tracer.h"
#include "runtime/type_names.h"

namespace qor {

namespace {

// This holds the open trace file from read_trace_settings until start_trace hands it on and clears
// it.
FILE* file = nullptr;
const char* path = nullptr;
const char* process_text = nullptr;  // the filter as given, for messages
TraceFilter filter;

// Empty counts as not set, as for the other variables.
const char* variable(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// stdout is flushed first, so earlier output comes before the message.
[[noreturn]] void refuse(const char* name, const char* value, const char* why) {
    std::fflush(stdout);
    std::fprintf(stderr, "qorvane: %s=%s: %s\n", name, value, why);
    qor_exit(26);
}

// Decimal digits only, the whole text, at most `limit`.
bool parse_number(const char* first, const char* end, int64_t limit, int64_t& out) {
    if (first == end) return false;
    int64_t v = 0;
    for (const char* c = first; c != end; c++) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
        v = v * 10 + (*c - '0');
        if (v > limit) return false;
    }
    out = v;
    return true;
}

}  // namespace

// The text is split at the first dash, so "1597-1640" gives 1597 and 1640. "-5", "5-" and "10-5"
// are refused, while "7-7" covers one address.
const char* parse_trace_range(const char* text, int64_t& from, int64_t& to) {
    const char* dash = std::strchr(text, '-');
    const char* end = text + std::strlen(text);
    int64_t a = 0, b = 0;
    if (!dash || !parse_number(text, dash, INT32_MAX, a) || !parse_number(dash + 1, end, INT32_MAX, b))
        return "not a range FROM-TO of word addresses (such as 1597-1640)";
    if (a > b) return "the range ends before it starts";
    from = a;
    to = b;
    return nullptr;
}

// A leading digit means the whole text must be a decimal number from 1 to INT32_MAX, so "0" and
// "12ab" are refused. Anything else must be a name, and -1 marks it for lookup in start_trace.
const char* parse_trace_process(const char* text, int32_t& code) {
    const char* end = text + std::strlen(text);
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        int64_t v = 0;
        if (!parse_number(text, end, INT32_MAX, v) || v == 0) return "not a type code (1 or more) or a block name";
        code = int32_t(v);
        return nullptr;
    }
    // A name as the assembler takes it: letters, digits and underscores.
    for (const char* c = text; c != end; c++)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return "not a type code (1 or more) or a block name";
    code = -1;
    return nullptr;
}

// The filter variables are checked even without QORVANE_TRACE, so a bad value still stops the run;
// a value that is only unused draws a warning.
void read_trace_settings() {
    file = nullptr;
    filter = TraceFilter{};
    path = variable("QORVANE_TRACE");
    if (const char* range = variable("QORVANE_TRACE_ADDRESS"))
        if (const char* why = parse_trace_range(range, filter.from, filter.to))
            refuse("QORVANE_TRACE_ADDRESS", range, why);
    process_text = variable("QORVANE_TRACE_PROCESS");
    if (process_text)
        if (const char* why = parse_trace_process(process_text, filter.type))
            refuse("QORVANE_TRACE_PROCESS", process_text, why);
    if (!path) {
        for (const char* name : {"QORVANE_TRACE_PROCESS", "QORVANE_TRACE_ADDRESS"})
            if (variable(name)) std::fprintf(stderr, "qorvane: %s has no effect without QORVANE_TRACE\n", name);
        return;
    }
    // Opened now, where the runtime started (a bundle moves into its
    // folder of resources later), so that a bad path stops it at once.
    file = std::fopen(path, "w");
    if (!file) {
        char why[160];
        std::snprintf(why, sizeof why, "cannot write the trace there: %s", std::strerror(errno));
        refuse("QORVANE_TRACE", path, why);
    }
}

// A name filter needs the line map, and a negative code from type_code_named means no block has
// that name. Clearing file makes a second call do nothing.
void start_trace() {
    if (!file) return;
    if (process_text && filter.type < 0) {
        if (!source_map_present())
            refuse("QORVANE_TRACE_PROCESS", process_text,
                   "the program has no line map to look the name up in; give the type code");
        read_type_names();
        filter.type = type_code_named(process_text);
        if (filter.type < 0) refuse("QORVANE_TRACE_PROCESS", process_text, "no block of that name in the line map");
    }
    trace_begin(file, path, filter);
    file = nullptr;
    nucleo_exec_run = nucleo_exec_traced;
}

}  // namespace qor
