// qorpack: builds and lists packfiles.
//
//   qorpack GAME.qor OUT.pak FILE...   pack the FILEs for the program GAME.qor
//   qorpack --list OUT.pak             list a packfile and check its entries
//
// Each file becomes the entry named by its file name and extension in
// upper case (gfx/Ship.fpg -> SHIP.FPG), which is how the runtime looks
// names up, whatever folder the game gives. Exit status 0 on success, 1 on
// any error, 2 on wrong arguments.
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "files/packfile_format.h"
#include "runtime/command_line.h"
#include "runtime/program_header.h"
#include "tools/asm/file_io.h"

namespace {

using qor::asmtool::read_file;
using qor::asmtool::write_file;

const char* const USAGE =
    "usage: qorpack GAME.qor OUT.pak FILE...\n"
    "       qorpack --list OUT.pak\n"
    "Packs the FILEs for the program GAME.qor, or lists and checks a packfile.\n";

int usage() { return qor::usage_error(USAGE); }

// Returns 1 so callers can return it as the exit status for any error.
int fail(const std::string& message) {
    std::fprintf(stderr, "qorpack: %s\n", message.c_str());
    return 1;
}

// One file to pack: packed holds its zlib data, and unpacked holds its original size, which is
// checked to be at most INT32_MAX before it is stored.
struct Input {
    std::string path, entry;
    std::vector<uint8_t> packed;
    uint32_t unpacked = 0;
};

// Every input is named, checked and compressed before anything is written, so an error leaves no
// packfile. The output is the header, then one directory entry per file, then the files' data in
// the same order.
int pack(const char* game, const char* out_path, int nfiles, char** files) {
    std::vector<uint8_t> bytes;
    std::vector<int32_t> image;
    std::string error;
    if (!read_file(game, bytes, error)) return fail(std::string("cannot read ") + game + ": " + error);
    if (!qor::parse_program_file(bytes, image, error)) return fail(std::string(game) + ": " + error);
    uint32_t identity = qor::program_identity(image.data());

    std::vector<Input> inputs;
    std::map<std::string, std::string> taken;  // entry -> the file that took it
    for (int i = 0; i < nfiles; i++) {
        Input in;
        in.path = files[i];
        in.entry = qor::pack_entry_name(in.path);
        if (in.entry.empty()) return fail(in.path + ": no file name to make an entry of");
        if (!qor::pack_name_fits(in.entry))
            return fail(in.path + ": the entry name " + in.entry + " is " + std::to_string(in.entry.size()) +
                        " characters; an entry holds at most " + std::to_string(qor::PACK_NAME_BYTES - 1));
        // A second file whose name becomes the same entry is refused, and the message names the
        // first file that took it.
        auto [it, fresh] = taken.emplace(in.entry, in.path);
        if (!fresh) return fail(it->second + " and " + in.path + " both become the entry " + in.entry);
        // Compares the path strings as given.
        if (in.path == out_path) return fail(in.path + " is the packfile being written");
        // bytes is reused: it held the program and now holds this input.
        if (!read_file(in.path, bytes, error)) return fail("cannot read " + in.path + ": " + error);
        // The runtime treats an empty entry as an error and reads at most
        // 2 GiB into one buffer.
        if (bytes.empty()) return fail(in.path + " is empty; the runtime cannot load an empty entry");
        if (bytes.size() > size_t(INT32_MAX)) return fail(in.path + " is larger than 2 GiB");
        in.unpacked = uint32_t(bytes.size());
        // compressBound gives zlib's worst-case size for the buffer; after compress2 at level 9
        // the buffer is cut to the size actually produced.
        uLongf n = compressBound(uLong(bytes.size()));
        in.packed.resize(n);
        if (compress2(in.packed.data(), &n, bytes.data(), uLong(bytes.size()), 9) != Z_OK)
            return fail("cannot compress " + in.path);
        in.packed.resize(n);
        inputs.push_back(std::move(in));
    }

    qor::PackHeader h;
    // The same identity in all three places: an unused 0 could match some
    // other program whose identity happens to be 0.
    h.identity[0] = h.identity[1] = h.identity[2] = identity;
    h.count = int32_t(inputs.size());
    std::vector<uint8_t> out;
    qor::put_pack_header(out, h);
    // Data starts right after the header and the full directory. The offset is 64-bit so the sum
    // cannot wrap before the 4 GiB check.
    uint64_t offset = qor::PACK_HEADER_BYTES + qor::PACK_ENTRY_BYTES * inputs.size();
    for (const Input& in : inputs) {
        // The end of each entry's data must fit the 32-bit offset fields.
        if (offset + in.packed.size() > UINT32_MAX) return fail("the packfile would pass 4 GiB");
        qor::PackEntry e;
        // The terminating zero is copied too; pack_name_fits already made sure the name and its
        // terminator fit.
        std::memcpy(e.name, in.entry.c_str(), in.entry.size() + 1);
        e.data_offset = uint32_t(offset);
        e.packed_length = uint32_t(in.packed.size());
        e.unpacked_length = in.unpacked;
        qor::put_pack_entry(out, e);
        offset += in.packed.size();
    }
    // Data is appended in directory order, which makes the offsets computed above match.
    for (const Input& in : inputs) out.insert(out.end(), in.packed.begin(), in.packed.end());
    if (!write_file(out_path, out.data(), out.size(), error))
        return fail(std::string("cannot write ") + out_path + ": " + error);
    return 0;
}

// The header, the entry count and the directory bounds are all checked before any entry is read.
// Then every entry is listed, and the run fails only if a live entry is damaged.
int list(const char* path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_file(path, bytes, error)) return fail(std::string("cannot read ") + path + ": " + error);
    qor::PackHeader h;
    if (bytes.size() < qor::PACK_HEADER_BYTES || !qor::read_pack_header(bytes.data(), h))
        return fail(std::string(path) + ": not a packfile");
    if (h.count <= 0) return fail(std::string(path) + ": entry count " + std::to_string(h.count) + " is not above 0");
    // Done in 64 bits so that a huge count from a damaged header cannot overflow the bound.
    uint64_t dir_end = qor::PACK_HEADER_BYTES + uint64_t(h.count) * qor::PACK_ENTRY_BYTES;
    if (dir_end > bytes.size())
        return fail(std::string(path) + ": its directory of " + std::to_string(h.count) + " entries runs past the end");

    std::printf("program identity:");
    for (int i = 0; i < 3; i++)
        if (i == 0 || (h.identity[i] != h.identity[0] && h.identity[i] != h.identity[1]))
            std::printf(" %08x", h.identity[i]);
    std::printf("\n%10s %10s  %s\n", "size", "packed", "name");
    int damaged = 0;
    for (int32_t i = 0; i < h.count; i++) {
        qor::PackEntry e = qor::read_pack_entry(bytes.data() + qor::PACK_HEADER_BYTES, size_t(i));
        // A deleted entry has a zero first name byte; its remaining name bytes are printed after a
        // '?'.
        bool deleted = e.name[0] == '\0';
        // Entries are checked as the runtime would read them.
        const char* problem = nullptr;
        // The first problem found is reported. Unpacking is tried only once the sizes are
        // plausible, so the buffer is at most INT32_MAX bytes and within ZLIB_MAX_RATIO of the
        // packed length.
        if (uint64_t(e.data_offset) + e.packed_length > bytes.size()) {
            problem = "data past the end of the file";
        } else if (e.unpacked_length == 0) {
            problem = "empty";
        } else if (uint64_t(e.unpacked_length) > uint64_t(e.packed_length) * qor::ZLIB_MAX_RATIO ||
                   e.unpacked_length > uint32_t(INT32_MAX)) {
            problem = "impossible unpacked size";
        } else {
            std::vector<uint8_t> data(e.unpacked_length);
            if (!qor::unpack_entry(bytes.data() + e.data_offset, e.packed_length, data.data(), e.unpacked_length))
                problem = "data do not unpack";
        }
        std::string name = deleted ? std::string(e.name + 1) : std::string(e.name);
        std::printf("%10u %10u  %s%s%s%s\n", e.unpacked_length, e.packed_length, deleted ? "?" : "", name.c_str(),
                    deleted ? " (deleted)" : "", problem ? (std::string(" DAMAGED: ") + problem).c_str() : "");
        // Problems in deleted entries are shown but do not fail the run.
        if (problem && !deleted) damaged++;
    }
    std::printf("%d %s\n", h.count, h.count == 1 ? "entry" : "entries");
    if (damaged) return fail(std::string(path) + ": " + std::to_string(damaged) + " damaged entries");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status; qor::standard_options(argc, argv, "qorpack", USAGE, status)) return status;
    // "--list" needs exactly one path; anything else is taken as a pack run.
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return list(argv[2]);
    // A pack run needs GAME, OUT and at least one FILE, and a first argument starting with '-' is
    // a usage error rather than a program name.
    if (argc < 4 || argv[1][0] == '-') return usage();
    return pack(argv[1], argv[2], argc - 3, argv + 3);
}
