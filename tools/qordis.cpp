// qordis: lists a compiled program file as assembler source.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/command_line.h"
#include "runtime/program_header.h"
#include "tools/asm/disassembler.h"
#include "tools/asm/file_io.h"

using namespace qor::asmtool;

namespace {

const char* const USAGE =
    "usage: qordis PROGRAM [-o OUTPUT]\n"
    "Lists PROGRAM as source that qorasm assembles back to the same file\n"
    "(to standard output unless -o is given).\n";

// Hands the usage text to qor::usage_error and returns its status.
int usage() { return qor::usage_error(USAGE); }

}  // namespace

int main(int argc, char** argv) {
    // Shared options are handled first; main returns their status when standard_options says so.
    if (int status; qor::standard_options(argc, argv, "qordis", USAGE, status)) return status;
    std::string input, output;
    for (int i = 1; i < argc; i++) {
        // -o needs a following argument; otherwise it, any other option and a second input all end
        // in usage.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
        else if (argv[i][0] == '-' || !input.empty()) return usage();
        else input = argv[i];
    }
    if (input.empty()) return usage();

    std::vector<uint8_t> file;
    std::vector<int32_t> image;
    std::string error;
    // Short-circuit: a file that cannot be read is not parsed, and both failures share one message
    // form.
    if (!read_file(input, file, error) || !qor::parse_program_file(file, image, error)) {
        std::fprintf(stderr, "qordis: %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    std::string listing = disassemble(image);
    if (output.empty()) {
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        // Output errors surface at fflush, so its result decides the exit status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!write_file(output, listing.data(), listing.size(), error)) {
        std::fprintf(stderr, "qordis: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
