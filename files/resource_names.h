// The forms of a resource name: games write names with either slash, with
// or without folders, in any case; the lookups reduce them in fixed ways.
#pragma once

#include <string>

namespace qor {

// Every backslash becomes a slash, in place.
void to_slashes(char* s);
std::string to_slashes(const std::string& s);

std::string upper(std::string s);
std::string lower(std::string s);

// A name split as the lookups see it: `dir` up to and including the last
// slash, `stem` the last component up to its first dot, `ext` the rest of
// it from that dot on (".fpg", or empty). "a.b.c" has stem "a", ext ".b.c".
struct NameParts {
    std::string dir, stem, ext;
    std::string file() const { return stem + ext; }     // "Ship.fpg"
    std::string ext_word() const { return ext.empty() ? std::string() : ext.substr(1); }  // "fpg"
};
NameParts split_name(const std::string& name);

}  // namespace qor
