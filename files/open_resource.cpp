// qor_open_file: the plain-file name forms, then the zip archive.
#include <cstdio>
#include <cstring>
#include <string>

#include "files/resource.h"
#include "files/regular_file.h"
#include "files/resource_names.h"
#include "runtime/progress.h"

namespace qor {

char full[FULL_PATH_BYTES];

namespace {

void set_full(const std::string& path) {
    std::snprintf(full, sizeof full, "%s", path.c_str());
}

// `own` is the caller's text when it may be changed: its backslashes
// become slashes after the name has been reported as given.
FILE* open_resource(const char* name, char* own) {
    full[0] = '\0';
    if (!name || !*name) return nullptr;
    progress("trying to load [%s]\n", name);
    if (own) to_slashes(own);
    std::string whole = to_slashes(std::string(name));
    if (whole.size() > MAX_RESOURCE_NAME) return nullptr;

    NameParts p = split_name(whole);
    std::string ext = p.ext_word();
    // "fpg/" + the whole name; with no extension that is the name again.
    std::string in_ext_dir = ext.empty() ? whole : ext + (whole[0] == '/' ? "" : "/") + whole;
    std::string file = p.file();
    std::string file_in_ext_dir = ext.empty() ? p.stem : ext + "/" + file;
    const std::string forms[] = {
        whole, in_ext_dir, upper(in_ext_dir), file, upper(file), lower(file), file_in_ext_dir, lower(file_in_ext_dir),
    };
    for (size_t i = 0; i < std::size(forms); i++) {
        // Forms often coincide ("ship.fpg" is its own lower case); one try
        // per distinct path is enough.
        bool tried = false;
        for (size_t j = 0; j < i && !tried; j++) tried = forms[j] == forms[i];
        if (tried) continue;
        if (FILE* f = open_regular_file(forms[i].c_str())) {
            set_full(forms[i]);
            return f;
        }
    }
    if (FILE* f = memz_open_file(whole.c_str())) {
        // The member was found by this name; there is no path on disk.
        set_full(whole);
        return f;
    }
    progress("failed to load %s\n", forms[std::size(forms) - 1].c_str());
    full[0] = '\0';
    return nullptr;
}

}  // namespace

FILE* qor_open_file(const char* name) { return open_resource(name, nullptr); }
FILE* qor_open_file(char* name) { return open_resource(name, name); }

}  // namespace qor
