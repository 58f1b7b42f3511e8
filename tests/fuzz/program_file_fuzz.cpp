// Program files are outside input: the reader and the header checks must
// turn any bytes into either an image or a refusal, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/image_layout.h"
#include "runtime/loader.h"
#include "runtime/program_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    std::vector<int32_t> image;
    std::string error;
    if (qor::parse_program_file(file, image, error) && image.size() >= size_t(qor::HEADER_WORDS)) {
        int64_t words = 0;
        int32_t rec = 0;
        qor::check_header(image.data(), words, rec);
    }
    return 0;
}
