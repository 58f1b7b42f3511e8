// Whole-file reading and writing for the command-line tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::asmtool {

bool read_file(const std::string& path, std::vector<uint8_t>& out, std::string& error);
bool write_file(const std::string& path, const void* data, size_t size, std::string& error);

}  // namespace qor::asmtool
