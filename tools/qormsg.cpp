// qormsg: appends the message-text block to the runtime.
//
//   qormsg --append RUNTIME TEXTS OUTPUT   copy RUNTIME to OUTPUT and append
//                                          the enciphered block made of TEXTS
//   qormsg --plain ...                     the same, block left as plain text
//
// Lines of the text file may end in LF; they are stored with CR LF, since
// a comment or an unterminated text runs to the next carriage return.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/command_line.h"
#include "runtime/messages.h"

namespace {

bool read_file(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string with_crlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

const char* const USAGE =
    "usage: qormsg --append|--plain RUNTIME TEXTS OUTPUT\n"
    "Copies RUNTIME to OUTPUT and appends the message block made of TEXTS.\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status; qor::standard_options(argc, argv, "qormsg", USAGE, status)) return status;
    if (argc != 5 || (std::strcmp(argv[1], "--append") != 0 && std::strcmp(argv[1], "--plain") != 0))
        return qor::usage_error(USAGE);
    std::string runtime, texts;
    if (!read_file(argv[2], runtime)) {
        std::fprintf(stderr, "qormsg: cannot read %s\n", argv[2]);
        return 1;
    }
    if (!read_file(argv[3], texts)) {
        std::fprintf(stderr, "qormsg: cannot read %s\n", argv[3]);
        return 1;
    }
    bool encipher = std::strcmp(argv[1], "--append") == 0;
    std::vector<uint8_t> block = qor::make_message_block(with_crlf(texts), encipher);
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out.write(runtime.data(), std::streamsize(runtime.size()));
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "qormsg: cannot write %s\n", argv[4]);
        return 1;
    }
    chmod(argv[4], 0755);
    return 0;
}
