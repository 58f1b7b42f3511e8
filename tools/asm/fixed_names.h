// The names every program has: words of the fixed global area and the
// fixed process-record words, for the assembler to resolve and the
// disassembler to print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor::asmtool {

struct FixedName {
    bool local = false;   // a process-record offset, else a global word index
    int32_t base = 0;     // first word
    int32_t words = 1;    // words covered by the name
    int32_t stride = 1;   // words per element when indexed (a record's width)
    bool has_fields = false;
};

bool find_fixed_name(std::string_view name, FixedName& out);

// Offset of `field` inside one record of `record`, or -1.
int32_t record_field_offset(std::string_view record, std::string_view field);

// An expression naming global word `word` ("timer[2]", "scroll[3].depth",
// "mouse+12"), or "" when the word has no name.
std::string global_word_name(int32_t word);

// Name of fixed process-record word `offset`, or nullptr.
const char* local_word_name(int32_t offset);

}  // namespace qor::asmtool
