// Prints the skeleton of docs/reference.md's tables: one line (or heading)
// per instruction, built-in, global word, record field and process word,
// ready to be described by hand. `reference_tests` says which are missing.
#include <cstdio>

#include "tests/docs/reference_entries.h"

int main() {
    const char* const titles[] = {"Instructions", "Built-ins", "Global words", "Record fields", "Process words"};
    int last = -1;
    for (const refdoc::Entry& e : refdoc::expected_entries()) {
        if (int(e.kind) != last) {
            last = int(e.kind);
            std::printf("\n## %s\n\n", titles[last]);
        }
        std::printf("%s\n", refdoc::skeleton(e).c_str());
    }
    return 0;
}
