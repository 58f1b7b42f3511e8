// Thin stand-ins for the DOS library calls the rest of the runtime was
// written against: path splitting, case conversion, number to text and the
// directory search. They keep the old calling shapes so the callers stay
// simple; every buffer they write is the caller's and must be big enough.
#pragma once

#include <cstdint>

namespace qor {

// One entry found by the directory search.
constexpr int FIND_NAME_BYTES = 256;
constexpr uint8_t ATTR_DIRECTORY = 16;
struct find_t {
    uint8_t attrib;  // ATTR_DIRECTORY for a directory, 0 for a file
    char name[FIND_NAME_BYTES];
};

// `dir` gets everything up to and including the last slash; of the last
// component, `name` gets the text before its first dot and `ext` the rest
// from that dot on. `drive` is never written. Any output may be null;
// none may overlap `path`, and each needs room for the whole path.
void _splitpath(const char* path, char* drive, char* dir, char* name, char* ext);
// `to` = a + b + c + d (null parts count as empty).
void _makepath(char* to, const char* a, const char* b, const char* c, const char* d);
// Copies `from` into `to` (at most size - 1 bytes); always succeeds.
char* _fullpath(char* to, const char* from, int size);

char* strupr(char* s);
char* strlwr(char* s);
// Writes `value` in decimal whatever the radix; writes at most radix + 1
// bytes (one more for a negative value), the terminating zero included.
char* itoa(int32_t value, char* buffer, int radix);

// The directory search. It lists the working directory only, whatever
// path the mask holds: kind 0 gives the files whose lower-cased name
// matches the mask, kind 16 every directory when the mask holds a '*'.
// Both return 0 when an entry was found and 1 when the listing is done.
unsigned _dos_findfirst(const char* mask, unsigned kind, find_t* record);
unsigned _dos_findnext(find_t* record);

// No attributes or drives on this host: these report success and do nothing.
unsigned _dos_setfileattr(const char* path, unsigned attributes);
void _dos_setdrive(unsigned drive, unsigned* out);

// The directory-creation shim: reports the path and creates nothing.
void _mkdir(const char* path);

}  // namespace qor
