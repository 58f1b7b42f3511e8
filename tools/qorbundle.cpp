// qorbundle: makes one executable of the runtime, a game and its resources.
//
//   qorbundle GAME.qor [--data RESOURCES.zip] -o OUTPUT [--runtime PATH]
//             [--map FILE | --no-map]
//
// OUTPUT is a copy of the runtime (by default the qorvane next to the
// tools' build folder) followed by the program file, the zip archive when
// one is given, and the 10-byte trailer that gives both lengths. The
// program's line map (GAME.qor.map, as qorasm writes it, or --map FILE)
// goes at the end of the program part when there is one, so that error
// lines name source lines; --no-map leaves it out. Run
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
#include "runtime/source_map.h"
#include "tools/asm/file_io.h"

namespace {

using qor::asmtool::read_file;
using qor::asmtool::write_file;

const char* const USAGE =
    "usage: qorbundle GAME.qor [--data RESOURCES.zip] -o OUTPUT [--runtime PATH] [--map FILE | --no-map]\n"
    "Writes OUTPUT: a copy of the runtime followed by GAME.qor (with its line map,\n"
    "GAME.qor.map or --map FILE, unless --no-map) and the zip archive.\n";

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
    std::string game, data, output, runtime, map;
    bool no_map = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "-o" && has_value) {
            output = argv[++i];
        } else if (a == "--data" && has_value) {
            data = argv[++i];
        } else if (a == "--runtime" && has_value) {
            runtime = argv[++i];
        } else if (a == "--map" && has_value) {
            map = argv[++i];
        } else if (a == "--no-map") {
            no_map = true;
        } else if (a[0] != '-' && game.empty()) {
            game = a;
        } else {
            return usage();
        }
    }
    if (game.empty() || output.empty() || (no_map && !map.empty())) return usage();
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
    // The map is optional: one beside the game is taken when it is there,
    // one named with --map must be readable.
    std::vector<uint8_t> map_text;
    if (!no_map) {
        bool named = !map.empty();
        if (!named) map = game + ".map";
        if (!read_file(map, map_text, error)) {
            if (named) return fail("cannot read " + map + ": " + error);
            map_text.clear();
        } else if (map_text.size() < 14 || std::memcmp(map_text.data(), "qorvane-map 1\n", 14) != 0) {
            return fail(map + " is not a line map");
        }
    }
    if (!map_text.empty()) {
        uint32_t m = uint32_t(map_text.size());
        prog.insert(prog.end(), map_text.begin(), map_text.end());
        for (int k = 0; k < 4; k++) prog.push_back(uint8_t(m >> (8 * k)));
        prog.insert(prog.end(), qor::MAP_TAG, qor::MAP_TAG + 4);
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
