#include "runtime/errors.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/input.h"
#include "library/builtin_names.h"
#include "runtime/interpreter.h"
#include "runtime/loader.h"
#include "runtime/messages.h"
#include "runtime/source_map.h"
#include "runtime/tracer.h"
#include "video/video.h"

namespace qor {

int32_t v_function = 0;
int32_t ignore_errors = 0;
int32_t trace_program = 0;
int32_t omitidos[128];
int32_t nomitidos = 0;

void (*qor_exit_handler)(int status) = nullptr;

void qor_exit(int status) {
    // The trace first: whatever happens on the way out, it is complete.
    finish_trace();
    if (qor_exit_handler) qor_exit_handler(status);
    write_exit_shot();
    rvmode();
    kbdReset();
    if (qorpath[0] && chdir(qorpath) != 0) {
        // Nothing sensible remains to be done about it on the way out.
    }
    std::fflush(stdout);
    std::exit(status);
}

void exer(int n) {
    static const char* const texts[] = {
        nullptr,
        "Out of memory!",
        "Too many process!",
        "Stack overflow!",
        "DLL not found!",
        "System font file missed!",
        "System graphic file missed!",
    };
    if (n != 0) {
        const char* t = (n >= 1 && n <= 6) ? texts[n] : "Internal error!";
        std::printf("Error: %s", t);
    }
    qor_exit(26);
}

void e(int n) {
    if (v_function == -1) return;
    for (int i = 0; i < nomitidos; i++)
        if (omitidos[i] == n) return;
    if (ignore_errors == 1) return;
    const char* name = builtin_info(v_function).name;
    const char* text = message_text(n);
    // Every number of our error table has a text; an unknown number (or a
    // runtime whose message block is missing) still names the error.
    // The built-in's CALLB is the instruction before `ip`.
    char where[512];
    describe_code_address(int64_t(ip) - 1, where, sizeof where);
    std::printf("Error %d (%s) %s%s\n\n", n, name ? name : "?", text ? text : "(no message text)", where);
    qor_exit(26);
}

namespace {

// The word a fault line names: "... (NAME at word N).", or -1.
int64_t fault_word(const char* text) {
    const char* at = std::strstr(text, " at word ");
    if (!at) return -1;
    while (const char* next = std::strstr(at + 1, " at word ")) at = next;
    long long word;
    int used = 0;
    if (std::sscanf(at, " at word %lld).%n", &word, &used) != 1 || used == 0 || at[used] != '\0') return -1;
    return word;
}

}  // namespace

void fatal_message(const char* fmt, ...) {
    // Formatted first, so that the fault's word can be read back from it.
    // A fixed buffer rather than the heap: the way out may not return here
    // to free anything (fault lines are short, a longer one is cut).
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    char where[512] = "";
    if (int64_t word = fault_word(text); word >= 0) describe_code_address(word, where, sizeof where);
    std::printf("Error: %s%s\n", text, where);
    qor_exit(26);
}

void bi_ignore_error() {
    int32_t n = pila[sp];
    bool present = false;
    for (int i = 0; i < nomitidos; i++)
        if (omitidos[i] == n) present = true;
    if (nomitidos >= 127) {
        e(168);
    } else if (!present) {
        omitidos[nomitidos++] = n;
    }
    pila[sp] = 0;
}

void debug_text(const char* s) {
    if (FILE* f = std::fopen(DEBUG_LOG, "a")) {
        std::fprintf(f, "%s\n", s);
        std::fclose(f);
    }
}

void debug_number(int n) {
    if (FILE* f = std::fopen(DEBUG_LOG, "a")) {
        std::fprintf(f, "%d\n", n);
        std::fclose(f);
    }
}

}  // namespace qor
