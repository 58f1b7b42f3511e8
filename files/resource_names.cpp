/*
 * Rewrites resource names: converts slashes, folds case, and splits a name into folder, stem and
 * extension.
 */
#include "files/resource_names.h"

#include <cctype>

namespace qor {

void to_slashes(char* s) {
    for (; *s; s++)
        if (*s == '\\') *s = '/';
}

std::string to_slashes(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string upper(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

NameParts split_name(const std::string& name) {
    NameParts p;
    size_t slash = name.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    p.dir = name.substr(0, start);
    // The dot is searched for in the last component only: "v1.0/ship" gives stem "ship" and no
    // extension.
    size_t dot = name.find('.', start);
    if (dot == std::string::npos) {
        p.stem = name.substr(start);
    } else {
        p.stem = name.substr(start, dot - start);
        p.ext = name.substr(dot);
    }
    return p;
}

}  // namespace qor
