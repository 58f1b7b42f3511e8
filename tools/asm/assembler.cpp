#include "tools/asm/assembler.h"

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
    image = std::move(image_);
}

bool assemble(const std::string& source, std::vector<int32_t>& image, Diagnostics& errors) {
    size_t before = errors.size();
    SourceProgram program;
    parse_source(source, program, errors);
    Assembler(program, errors).run(image);
    if (errors.size() == before) return true;
    image.clear();
    return false;
}

}  // namespace qor::asmtool
