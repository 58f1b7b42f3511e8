// Command-line conventions shared by the runtime and every tool:
//   --help      the usage on standard output, status 0;
//   --version   one line "NAME (Qorvane) VERSION" on standard output, status 0;
//   wrong arguments: the usage on standard error, status 2;
//   errors about a file name the file on standard error (each tool's own).
#pragma once

#include <cstdio>
#include <cstring>

namespace qor {

// The version of the runtime library and of the tools shipped with it.
#define QORVANE_VERSION "2.02a"

constexpr int USAGE_STATUS = 2;

// True when `arg` asks for help or for the version.
inline bool is_standard_option(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--version") == 0;
}

// Prints what a standard option asks for; returns the exit status.
inline int answer_standard_option(const char* arg, const char* program, const char* usage) {
    if (std::strcmp(arg, "--version") == 0)
        std::printf("%s (Qorvane) %s\n", program, QORVANE_VERSION);
    else
        std::fputs(usage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Looks for --help or --version among the arguments. Returns true, with
// the exit status in `status`, when the program has answered and should end.
inline bool standard_options(int argc, char** argv, const char* program, const char* usage, int& status) {
    for (int i = 1; i < argc; i++) {
        if (is_standard_option(argv[i])) {
            status = answer_standard_option(argv[i], program, usage);
            return true;
        }
    }
    return false;
}

// Wrong arguments: the usage on standard error.
inline int usage_error(const char* usage) {
    std::fputs(usage, stderr);
    return USAGE_STATUS;
}

}  // namespace qor
