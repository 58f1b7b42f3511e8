#include "tools/asm/assembler.h"

#include <algorithm>

#include "tools/asm/assembler_impl.h"

namespace qor::asmtool {

void Assembler::run(std::vector<int32_t>& image) {
    declare_symbols();
    check_form();
    layout();
    // Emitting after layout errors still finds the unknown names and bad
    // values of other lines; only a runaway size makes it pointless.
    if (too_large_) return;
    emit();
    check_consts();
    // The flow checks read label and entry addresses: only a clean image
    // has them all.
    if (options_.checks && diags_.empty()) check_blocks();
    image = std::move(image_);
}

bool assemble(const std::string& source, std::vector<int32_t>& image, Diagnostics& errors) {
    return assemble(source, image, errors, AsmOptions{}, nullptr);
}

bool assemble(const std::string& source, std::vector<int32_t>& image, Diagnostics& diags,
              const AsmOptions& options, LineMap* map) {
    Diagnostics found;
    SourceProgram program;
    parse_source(source, program, found);
    Assembler(program, found, options, map).run(image);
    bool ok = std::none_of(found.begin(), found.end(), [](const Diagnostic& d) { return !d.warning; });
    diags.insert(diags.end(), found.begin(), found.end());
    if (ok) return true;
    image.clear();
    if (map) *map = LineMap{};
    return false;
}

}  // namespace qor::asmtool
