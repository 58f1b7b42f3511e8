// save and load: whole blocks of program-image words to and from a file.
#include <cstdio>
#include <string>

#include "files/game_text.h"
#include "files/open_files.h"
#include "files/resource.h"
#include "files/resource_names.h"
#include "files/safe_write.h"
#include "files/save_files.h"
#include "files/write_guard.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/memory.h"

namespace qor {

void bi_save() {
    int32_t first = arg(1), count = arg(2);
    int32_t u = file_unit();
    // Beyond the rule on `first` + count, the bytes themselves (count units
    // of u bytes) must lie in the image: a large unit or a negative count
    // would otherwise send words from outside it to the file.
    int64_t end_byte = int64_t(first) * 4 + int64_t(u) * count;
    if (first < 9 || int64_t(first) + count > imem_max || count < 0 || end_byte > (int64_t(imem_max) + 1) * 4) {
        result(0);
        e(122);
        return;
    }
    game_text_to_slashes(arg(0));
    std::string name = game_text(arg(0));
    const std::vector<std::string> forms = save_file_paths(name);
    const uint8_t* data = memb + int64_t(first) * 4;
    size_t size = size_t(int64_t(u) * count);
    for (const std::string& path : forms) {
        WriteCheck c = check_write(path, true);
        if (c == WriteCheck::absent) continue;
        if (c == WriteCheck::refused) break;
        WriteOutcome w = write_whole_file(path.c_str(), data, size);
        if (w == WriteOutcome::cannot_create) continue;
        std::snprintf(full, sizeof full, "%s", path.c_str());
        if (w == WriteOutcome::failed) {
            // A short write is no save: the game must not think it is.
            result(0);
            e(124);
        }
        return;
    }
    full[0] = '\0';
    result(0);
}

void bi_load() {
    int32_t first = arg(1);
    int32_t u = file_unit();
    if (!data_range_ok(first, first)) {
        result(0);
        e(125);
        return;
    }
    std::string name = game_text(arg(0));
    std::printf("loading data from: %s\n", name.c_str());
    game_text_to_slashes(arg(0));
    FILE* f = qor_open_file(name.c_str());
    if (!f) {
        std::printf("not found\n");
        result(0);
        return;
    }
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (length < 0 || !data_range_ok(first, int64_t(first) + length / 4)) {
        std::fclose(f);
        result(0);
        e(125);
        return;
    }
    // A tail shorter than a word is not read.
    size_t units = size_t(length / 4 * 4) / size_t(u);
    size_t got = std::fread(memb + int64_t(first) * 4, size_t(u), units, f);
    std::fclose(f);
    if (got < units) e(127);
}

}  // namespace qor
