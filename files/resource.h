// Resource lookup: how every loader finds a file the game names. Three
// places are tried in order: the packfile (a compressed container in the
// working directory that belongs to the running game), a plain file under
// several forms of its name, and a zip archive (appended to the runtime
// with a bundled game, or "data.qor" in the working directory).
//
// A loader does:
//   1. if npackfiles > 0: n = read_packfile(name);
//        n > 0  -> the resource is packptr[0..n), the loader free()s it;
//        n == -2 -> out of memory (error 100); other n <= 0 except -1 ->
//        error 200; -1 -> go on;
//   2. FILE* f = qor_open_file(name); nullptr -> the resource is missing.
//
// Names are zero-terminated texts. The `char*` overloads also turn the
// backslashes of the caller's own text into slashes (a game sees its
// string changed, as it always has); the `const char*` ones leave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qor {

// Longest name looked up; longer names are never found.
constexpr size_t MAX_RESOURCE_NAME = 144;
// Room for the longest path tried: an extension folder (at most the whole
// name), a slash and the whole name, plus the terminating zero.
constexpr size_t FULL_PATH_BYTES = 2 * MAX_RESOURCE_NAME + 2;

// Path of the file last opened by qor_open_file (or by the file built-ins'
// fopen and save); empty after a failed search. Owned here, shared with
// the file built-ins.
extern char full[FULL_PATH_BYTES];

// The packfile in use: its absolute path (empty when none) and entry count
// (0 = no packfile). Set once at start-up by busca_packfile(); absolute so
// that a game that changes folder still reads and marks that file, never
// another of the same name.
constexpr size_t PACKFILE_NAME_BYTES = 4096;
extern char packfile[PACKFILE_NAME_BYTES];
extern int32_t npackfiles;

// Buffer of the entry last read by read_packfile; the caller owns it and
// releases it with std::free().
extern uint8_t* packptr;

// Buffer of the zip member last read by qorz_open_file; valid until the
// next zip read. memz_open_file hands it over to the stream it returns
// (closing the stream frees it) and leaves zipptr empty.
extern uint8_t* zipptr;

// Start-up: finds the packfile that belongs to the running program, and
// fixes the absolute path of "data.qor" in the working directory.
void busca_packfile();

// The zip archive "data.qor" of the game's folder as fixed at start-up
// ("data.qor" before that).
const char* data_archive_path();

// Reads a packfile entry into packptr. Returns its length (> 0), -1 when
// the name is not in the packfile (or it cannot be opened), -2 when memory
// runs out or the data do not decompress.
int32_t read_packfile(const char* name);
int32_t read_packfile(char* name);

// Opens a resource read-only: plain-file name forms, then the zip
// archive. nullptr when it is nowhere; `full` then is empty.
FILE* qor_open_file(const char* name);
FILE* qor_open_file(char* name);

// A read-only memory stream over a zip member, or nullptr. The member is
// looked up by file name and extension ("Ship.fpg"), then in the folder
// named after its extension ("fpg/ship.fpg"), ignoring case.
FILE* memz_open_file(const char* name);

// Reads the zip member `name` into zipptr; its length, or 0 when it is
// missing (a member of length 0 counts as missing).
int32_t qorz_open_file(const char* name);

// Marks the packfile entry of that name deleted (the file built-ins call
// it before writing a file of that name), so later lookups find the file
// written outside the packfile.
void packfile_del(const char* name);

}  // namespace qor
