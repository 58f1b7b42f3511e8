#include "runtime/loader.h"

#include <SDL.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "input/input.h"
#include "input/scripted_events.h"
#include "runtime/command_line.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/program_header.h"
#include "runtime/scheduler.h"
#include "runtime/source_map.h"
#include "runtime/startup.h"
#include "runtime/test_controls.h"
#include "runtime/trace_settings.h"
#include "video/video.h"

namespace qor {

char qorpath[4097];
char exebin[255];
int64_t datastartpos = 0;

namespace {

constexpr const char* BANNER = "Qorvane Run time library - version " QORVANE_VERSION " - https://www.qorvane.org";

const char* const USAGE =
    "usage: qorvane GAME.qor [ARGUMENTS...]\n"
    "Runs a compiled game (made from its source by qorasm); up to ten\n"
    "arguments reach the game, the file's own name first. A runtime with a\n"
    "game appended to it (qorbundle) passes every argument to the game.\n"
    "Environment: QORVANE_SPLASH_MS, QORVANE_CLOCK=virtual, QORVANE_MAX_FRAMES,\n"
    "QORVANE_SHOT, QORVANE_EVENTS, QORVANE_TRACE; see docs/reference.md.\n";

// The system's own lines go to standard output; what follows them for the
// person at the command line goes to standard error, after them.
void print_usage_hint() {
    std::fflush(stdout);
    std::fputs("usage: qorvane GAME.qor [ARGUMENTS...]\n", stderr);
}

// A source file handed to the runtime by mistake: text without NUL bytes.
bool looks_like_text(FILE* f) {
    unsigned char buf[512];
    if (std::fseek(f, 0, SEEK_SET) != 0) return false;
    size_t n = std::fread(buf, 1, sizeof buf, f);
    if (n == 0) return false;
    for (size_t i = 0; i < n; i++)
        if (buf[i] == 0 || (buf[i] < 32 && buf[i] != '\n' && buf[i] != '\r' && buf[i] != '\t')) return false;
    return true;
}
// Largest image we accept: far beyond any real game, and small enough
// that every word index fits comfortably in a signed 32-bit word.
constexpr int64_t MAX_IMAGE_WORDS = int64_t(1) << 28;
constexpr int64_t MAX_LOCAL_WORDS = int64_t(1) << 20;

// The program file being loaded, for the line that names it on errors.
std::string loading;

[[noreturn]] void damaged(const char* what) {
    std::printf("Error: The program file is damaged: %s.\n", what);
    std::fflush(stdout);
    if (!loading.empty()) std::fprintf(stderr, "qorvane: %s cannot be loaded\n", loading.c_str());
    qor_exit(26);
}

// SDL 1.2 gives up on the first subsystem that fails; a machine without
// a sound device (or display) should still get the others.
void init_sdl() {
    if (SDL_Init(0xFFFF) == 0) return;
    const Uint32 parts[] = {SDL_INIT_TIMER, SDL_INIT_VIDEO, SDL_INIT_AUDIO, SDL_INIT_JOYSTICK, SDL_INIT_CDROM};
    for (Uint32 p : parts) SDL_InitSubSystem(p);
}

// The runtime's own file. argv[0] is not a usable path when the runtime
// was found through PATH, or after moving into "resources".
std::string own_executable(const char* argv0) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = '\0';
        return buf;
    }
    return argv0 ? argv0 : "";
}

bool read_at(FILE* f, long pos, void* out, size_t n) {
    return std::fseek(f, pos, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

}  // namespace

const char* check_header(const int32_t h[10], int64_t& image_words_out, int32_t& record_words_out) {
    int64_t priv = h[H_PRIVATE_COUNT], pub = h[H_PUBLIC_COUNT];
    if (priv < 0 || pub < 0) return "a negative count of local words";
    if (pub < FIXED_LOCAL_WORDS) return "fewer public local words than every process needs";
    if (pub + priv > MAX_LOCAL_WORDS) return "an absurd number of local words";
    int64_t rec = record_words(pub, priv);
    int64_t area = h[H_PROCESS_AREA];
    if (area < FIRST_PROGRAM_WORD || area > MAX_IMAGE_WORDS) return "the process area lies outside the image";
    area += (area & 1) ? 0 : 1;  // start-up makes it odd
    int64_t words = image_words(area, rec, h[H_MAX_PROCESSES]);
    if (words > MAX_IMAGE_WORDS) return "it asks for more memory than any game needs";
    if (area + 2 * rec > words - 2) return "there is no room for the first processes";
    int64_t tmpl = h[H_LOCAL_TEMPLATE];
    if (tmpl < HEADER_WORDS || tmpl + pub > h[H_PROCESS_AREA])
        return "the local template lies outside the image";
    int64_t start = h[H_START_IP];
    if (start < HEADER_WORDS || start >= h[H_PROCESS_AREA]) return "the start address lies outside the program";
    int64_t bytes = uint32_t(h[H_IMAGE_BYTES]);
    if (bytes > (words - H_IMAGE_BYTES) * 4) return "its image is larger than the memory its header provides";
    image_words_out = words;
    record_words_out = int32_t(rec);
    return nullptr;
}

void copy_game_arguments(int argc, char** argv) {
    int n = argc - 1;
    if (n < 0) n = 0;
    if (n > 10) n = 10;
    mem[G_arg_count] = n;
    // The texts share 1032 bytes. The last word is kept as an empty
    // string: an argument that does not fit is cut short, and arguments
    // after the area is full point at that empty string.
    int64_t first = int64_t(imem_max) + ARGS_AREA_OFFSET;
    int64_t empty_word = first + ARGS_AREA_WORDS - 1;
    int64_t usable_end = empty_word * 4;
    mem[empty_word] = 0;
    int64_t w = first;
    for (int i = 0; i < 10; i++) {
        if (i >= n) {
            mem[G_args + i] = 0;
            continue;
        }
        if (w * 4 >= usable_end) {
            mem[G_args + i] = int32_t(empty_word);
            continue;
        }
        mem[G_args + i] = int32_t(w);
        size_t room = size_t(usable_end - w * 4) - 1;
        size_t len = std::strlen(argv[1 + i]);
        if (len > room) len = room;
        std::memcpy(memb + w * 4, argv[1 + i], len);
        memb[w * 4 + int64_t(len)] = 0;
        w += int64_t(len + 4) / 4;
    }
}

int qor_main(int argc, char** argv) {
    setenv("SDL_VIDEO_WINDOW_POS", "center", 1);
    std::atexit(SDL_Quit);
    read_test_controls();
    init_sdl();
    if (const char* events = events_path()) {
        // A script with a bad line would drive the game wrongly: refuse it.
        std::string error;
        if (!load_scripted_events(events, error)) {
            std::printf("Error: QORVANE_EVENTS: %s\n", error.c_str());
            qor_exit(26);
        }
    }
    read_trace_settings();
    std::remove(DEBUG_LOG);
    if (!getcwd(qorpath, sizeof qorpath)) qorpath[0] = '\0';

    std::string self = own_executable(argv[0]);
    Trailer trailer;
    bool embedded = false;
    long file_length = 0;
    if (FILE* f = std::fopen(self.c_str(), "rb")) {
        uint8_t tail[TRAILER_BYTES];
        if (std::fseek(f, 0, SEEK_END) == 0 && (file_length = std::ftell(f)) >= TRAILER_BYTES &&
            read_at(f, file_length - TRAILER_BYTES, tail, TRAILER_BYTES))
            embedded = parse_trailer(tail, trailer);
        std::fclose(f);
    }

    std::string program;
    if (embedded) {
        if (argc == 1 && chdir("resources") != 0) {
            // No "resources" folder: the game's files are where we are.
        }
        program = self;
    } else if (argc > 1 && is_standard_option(argv[1])) {
        // Only a plain runtime answers these: a bundled game gets them.
        qor_exit(answer_standard_option(argv[1], "qorvane", USAGE));
    } else if (argc > 1) {
        program = argv[1];
    } else {
        std::printf("%s\nError: Needs a QOR executable to load.\n", BANNER);
        print_usage_hint();
        qor_exit(26);
    }
    vga_an = 320;
    vga_al = 200;
    ireloj = 100.0 / 24;
    max_saltos = 0;

    FILE* f = std::fopen(program.c_str(), "rb");
    if (!f) {
        int why = errno;
        std::printf("Error: Needs a QOR executable to load!\n");
        std::fflush(stdout);
        std::fprintf(stderr, "qorvane: %s: %s\n", program.c_str(), std::strerror(why));
        print_usage_hint();
        qor_exit(26);
    }
    inicializa_textos(self.c_str());
    loading = program;

    long length = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    long start = 0, program_length = length;
    if (embedded) {
        start = length - long(trailer.program_bytes) - long(trailer.data_bytes) - TRAILER_BYTES;
        program_length = long(trailer.program_bytes);
        if (start < 0) damaged("the appended program's trailer gives lengths beyond the file");
        if (trailer.data_bytes != 0) {
            datastartpos = start + long(trailer.program_bytes);
            std::snprintf(exebin, sizeof exebin, "%s", self.c_str());
        }
    }
    note_program_source(program.c_str(), embedded, start, program_length);
    uint8_t kind;
    if (!read_at(f, start + KIND_BYTE_OFFSET, &kind, 1)) damaged("it is too short to hold a header");
    long h = header_offset_for_kind(kind);
    if (h == -1) {
        std::fclose(f);
        qor_exit(26);
    }
    if (h == -2) {
        std::printf("Unknown qor code, aborting\n");
        std::fflush(stdout);
        if (!embedded && looks_like_text(f))
            std::fprintf(stderr, "qorvane: %s is text, not a compiled program; assemble it first: qorasm %s -o game.qor\n",
                         program.c_str(), program.c_str());
        else
            std::fprintf(stderr, "qorvane: %s is not a compiled program\n", program.c_str());
        if (!embedded) print_usage_hint();
        std::fclose(f);
        qor_exit(26);
    }
    uint8_t raw[40];
    if (program_length < h + 40 || !read_at(f, start + h, raw, sizeof raw))
        damaged("it is too short to hold its ten header words");
    int32_t header[HEADER_WORDS];
    for (int i = 0; i < HEADER_WORDS; i++) header[i] = int32_t(read_le32(raw + 4 * i));
    // Only the kind bits matter for these checks; the flags come out later.
    int64_t words = 0;
    int32_t rec = 0;
    if (const char* problem = check_header(header, words, rec)) damaged(problem);

    if (!allocate_memory(int32_t(words))) exer(1);
    iloc_len = rec;
    std::memcpy(mem, header, sizeof header);

    long body_length = program_length - h - 40;
    std::vector<uint8_t> body;
    body.resize(size_t(body_length));
    if (body_length > 0 && !read_at(f, start + h + 40, body.data(), body.size()))
        damaged("it ends before its compressed image");
    std::fclose(f);
    uLongf dest = uint32_t(header[H_IMAGE_BYTES]);
    int z = uncompress(memb + 36, &dest, body.data(), uLong(body.size()));
    if (z == Z_MEM_ERROR) exer(1);
    if (z != Z_OK) damaged("its compressed image cannot be read");
    body.clear();
    body.shrink_to_fit();

    if (mem[0] & int32_t(FLAG_TRACE)) {
        trace_program = 1;
        mem[0] -= int32_t(FLAG_TRACE);
    }
    if (mem[0] & int32_t(FLAG_IGNORE_ERRORS)) {
        ignore_errors = 1;
        mem[0] -= int32_t(FLAG_IGNORE_ERRORS);
    }
    copy_game_arguments(argc, argv);
    if (uint32_t(mem[0]) > 1) {
        std::printf("Error: Needs a QOR executable to load.\n");
        qor_exit(26);
    }
    start_trace();
    kbdInit();
    open_joystick();
    interprete();
    qor_exit(26);
}

}  // namespace qor
