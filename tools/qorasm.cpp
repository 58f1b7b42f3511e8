// qorasm: assembles a source file into a compiled program file.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/command_line.h"
#include "runtime/program_header.h"
#include "tools/asm/assembler.h"
#include "tools/asm/file_io.h"

using namespace qor::asmtool;

namespace {

// Built when asked: the names of the checks come from another file.
std::string usage_text() {
    return std::string(
               "usage: qorasm SOURCE [-o OUTPUT] [-Werror]\n"
               "Assembles SOURCE into a program file (default: SOURCE with the extension .qor)\n"
               "and writes its line map beside it (OUTPUT.map).\n"
               "  -Werror  treat warnings as errors\n"
               "Checks can be silenced in the source with '.allow NAME, ...'\n"
               "(") + check_names() + ").\n";
}

// Hands the text to qor::usage_error and returns the status it gives.
int usage() { return qor::usage_error(usage_text().c_str()); }

// game.qasm -> game.qor; a name without an extension gets one.
std::string default_output(const std::string& source) {
    // A dot counts only after the last slash: "game.qasm" gives "game.qor", and "dir.v/game" gives
    // "dir.v/game.qor".
    size_t dot = source.rfind('.');
    size_t slash = source.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return source + ".qor";
    return source.substr(0, dot) + ".qor";
}

}  // namespace

int main(int argc, char** argv) {
    // When standard_options returns true, main exits at once with the status it set.
    if (int status; qor::standard_options(argc, argv, "qorasm", usage_text().c_str(), status)) return status;
    std::string source, output;
    AsmOptions options;
    options.checks = true;
    for (int i = 1; i < argc; i++) {
        // An -o with nothing after it falls to the next test and is refused as an option, as is a
        // second source name.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
        else if (std::strcmp(argv[i], "-Werror") == 0) options.warnings_as_errors = true;
        else if (argv[i][0] == '-' || !source.empty()) return usage();
        else source = argv[i];
    }
    if (source.empty()) return usage();
    if (output.empty()) output = default_output(source);
    // Only the strings are compared; this catches a source already named .qor, since
    // default_output("game.qor") is "game.qor".
    if (output == source) {
        std::fprintf(stderr, "qorasm: %s: the output would replace the source; give -o\n", source.c_str());
        return 1;
    }

    std::vector<uint8_t> text;
    std::string error;
    if (!read_file(source, text, error)) {
        std::fprintf(stderr, "qorasm: %s: %s\n", source.c_str(), error.c_str());
        return 1;
    }
    std::vector<int32_t> image;
    Diagnostics diags;
    LineMap map;
    bool ok = assemble(std::string(text.begin(), text.end()), image, diags, options, &map);
    // Printed before ok is checked, so a failed assembly still lists its errors and a successful
    // one its warnings.
    std::fputs(format_diagnostics(source, diags).c_str(), stderr);  // warnings too
    if (!ok) return 1;
    std::vector<uint8_t> file;
    if (!qor::build_program_file(image, file)) {
        std::fprintf(stderr, "qorasm: %s: compression failed\n", output.c_str());
        return 1;
    }
    if (!write_file(output, file.data(), file.size(), error)) {
        std::fprintf(stderr, "qorasm: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    // The map is given the finished file's bytes before it is formatted.
    describe_program_file(map, file);
    std::string map_text = format_line_map(map, source);
    // game.qor gives game.qor.map, the name qorbundle looks for beside a game.
    std::string map_file = output + ".map";
    // The program file is already written when this fails; the status is still 1.
    if (!write_file(map_file, reinterpret_cast<const uint8_t*>(map_text.data()), map_text.size(), error)) {
        std::fprintf(stderr, "qorasm: %s: %s\n", map_file.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
