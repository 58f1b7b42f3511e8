// qorbundle: makes one executable of the runtime, a game and its resources.
//
//   qorbundle GAME.qor [--data RESOURCES.zip] -o OUTPUT [--runtime PATH]
//
// OUTPUT is a copy of the runtime (by default the qorvane next to the
// tools' build folder) followed by the program file, the zip archive when
// one is given, and the 10-byte trailer that gives both lengths. Run
// without arguments, OUTPUT plays the game; its resources come from the
// appended archive when they are not found on disk. Exit status 0 on
// success, 1 on any error, 2 on wrong arguments.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/command_line.h"
#include "runtime/messages.h"
#include "runtime/program_header.h"
#include "tools/asm/file_io.h"

namespace {

using qor::asmtool::read_file;
using qor::asmtool::write_file;

const char* const USAGE =
    "usage: qorbundle GAME.qor [--data RESOURCES.zip] -o OUTPUT [--runtime PATH]\n"
    "Writes OUTPUT: a copy of the runtime followed by GAME.qor and the zip archive.\n";

int usage() { return qor::usage_error(USAGE); }

int fail(const std::string& message) {
    std::fprintf(stderr, "qorbundle: %s\n", message.c_str());
    return 1;
}

// <build>/tools/qorbundle -> <build>/qorvane
std::string default_runtime() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "qorvane";
    self[n] = '\0';
    std::string dir(self);
    dir.erase(dir.rfind('/'));
    return dir + "/../qorvane";
}

// The end-of-central-directory record lies in the last 64 KiB + 22 bytes.
bool looks_like_zip(const std::vector<uint8_t>& z) {
    if (z.size() < 22) return false;
    size_t lowest = z.size() > 65557 ? z.size() - 65557 : 0;
    for (size_t at = z.size() - 22 + 1; at-- > lowest;)
        if (z[at] == 'P' && z[at + 1] == 'K' && z[at + 2] == 5 && z[at + 3] == 6) return true;
    return false;
}

bool has_message_block(const std::vector<uint8_t>& rt) {
    if (rt.size() < 8) return false;
    uint32_t len = qor::read_le32(rt.data() + rt.size() - 4);
    if (len < 4 || len > rt.size() - 4) return false;
    return std::memcmp(rt.data() + rt.size() - 4 - len, qor::CIPHER_MAGIC, 4) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status; qor::standard_options(argc, argv, "qorbundle", USAGE, status)) return status;
    std::string game, data, output, runtime;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "-o" && has_value) {
            output = argv[++i];
        } else if (a == "--data" && has_value) {
            data = argv[++i];
        } else if (a == "--runtime" && has_value) {
            runtime = argv[++i];
        } else if (a[0] != '-' && game.empty()) {
            game = a;
        } else {
            return usage();
        }
    }
    if (game.empty() || output.empty()) return usage();
    if (runtime.empty()) runtime = default_runtime();

    std::vector<uint8_t> rt, prog, zip;
    std::string error;
    if (!read_file(runtime, rt, error)) return fail("cannot read the runtime " + runtime + ": " + error);
    uint8_t tail[qor::TRAILER_BYTES];
    qor::Trailer old;
    if (rt.size() >= sizeof tail) {
        std::memcpy(tail, rt.data() + rt.size() - sizeof tail, sizeof tail);
        if (qor::parse_trailer(tail, old)) return fail(runtime + " already carries a game; give the plain runtime");
    }
    if (!has_message_block(rt))
        std::fprintf(stderr, "qorbundle: warning: %s has no message block; run-time errors will lack their texts\n",
                     runtime.c_str());

    if (!read_file(game, prog, error)) return fail("cannot read " + game + ": " + error);
    std::vector<int32_t> image;
    if (!qor::parse_program_file(prog, image, error)) return fail(game + ": " + error);
    if (!data.empty()) {
        if (!read_file(data, zip, error)) return fail("cannot read " + data + ": " + error);
        if (!looks_like_zip(zip)) return fail(data + " is not a zip archive");
    }
    if (prog.size() > UINT32_MAX || zip.size() > UINT32_MAX) return fail("the game or its data pass 4 GiB");

    qor::Trailer t;
    t.program_bytes = uint32_t(prog.size());
    t.data_bytes = uint32_t(zip.size());
    std::vector<uint8_t> out = std::move(rt);
    out.insert(out.end(), prog.begin(), prog.end());
    out.insert(out.end(), zip.begin(), zip.end());
    qor::append_trailer(out, t);
    if (!write_file(output, out.data(), out.size(), error)) return fail("cannot write " + output + ": " + error);
    if (chmod(output.c_str(), 0755) != 0) return fail("cannot make " + output + " executable");
    return 0;
}
